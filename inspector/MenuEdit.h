// The menu editor: the sub-items of one menu item as a tree of copies that the
// user rearranges (buttons, drag and drop) and edits in an item inspector; OK
// replaces the edited item's sub-items with new items built from the tree.
#pragma once

#include <QDialog>
#include <QTreeWidget>
#include <memory>
#include <string>

#include "components/Components.h"
#include "ItemInspector.h"
#include "components/Menus.h"
#include "PropEdit.h"

class QPushButton;
class QSplitter;
class QTabBar;
class QTimer;

// Where a dragged node lands relative to the node under the pointer.
enum TMenuDropPosition : uint8_t { dpNone, dpBefore, dpInto, dpAfter };

class TfrmMenuEditor;

// The tree of the editor: nodes carry (and own) the menu items they show.
class TMenuTreeView : public QTreeWidget {
 public:
  explicit TMenuTreeView(TfrmMenuEditor& form);

  // The drop position for a pointer at y (viewport pixels) over target's row:
  // the upper third before it, the lower third after it, the middle into it.
  TMenuDropPosition DropPositionAt(QTreeWidgetItem* target, int y) const;
  // The node being dragged (set when a drag starts; tests may set it).
  QTreeWidgetItem* DragNode = nullptr;
  QTreeWidgetItem* DropTarget() const { return FDropTarget; }
  TMenuDropPosition DropPosition() const { return FDropPosition; }
  // One step of the automatic scrolling for a pointer at pos (viewport pixels):
  // scrolls one line toward a near edge; false when nothing moved.
  bool AutoScrollStep(QPoint pos);

 protected:
  void startDrag(Qt::DropActions actions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void SetMarker(QTreeWidgetItem* target, TMenuDropPosition position);
  TfrmMenuEditor& FForm;
  QTreeWidgetItem* FDropTarget = nullptr;
  TMenuDropPosition FDropPosition = dpNone;
  QPoint FLastPos;
  QTimer* FScrollTimer;
};

class TfrmMenuEditor : public QDialog {
 public:
  // Fills the tree with copies of Edited's sub-items (recursively).
  explicit TfrmMenuEditor(TMenuItem& Edited, const TItemInspectorFactory& Inspector = {},
                          QWidget* parent = nullptr);
  ~TfrmMenuEditor() override;

  TMenuTreeView* trvItems = nullptr;
  QSplitter* splMain = nullptr;
  QTabBar* tbcInspector = nullptr;
  QPushButton* btnNewItem = nullptr;
  QPushButton* btnNewSubitem = nullptr;
  QPushButton* btnDeleteItem = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  TItemInspector& cinItemProperties() { return *FInspector; }

  // The copy a node carries.
  static TMenuItem* ItemOf(QTreeWidgetItem* node);
  // New Item (Sub false) or New Subitem (Sub true); returns the new node.
  QTreeWidgetItem* NewItem(bool Sub);
  void DeleteItem();
  // Moves Dragged relative to Target; nothing for the node itself, a node inside
  // it, no target or dpNone.
  void DropNode(QTreeWidgetItem* Dragged, QTreeWidgetItem* Target, TMenuDropPosition Position);
  // Builds the new sub-items from the tree, checks their names against the
  // owner's components and only then swaps them in; on any failure Edited is left
  // as it was and the error is raised.
  void WriteBack();

 private:
  void FillTree(const TMenuItem& parent, QTreeWidgetItem* parentNode);
  void SelectionChanged();
  std::string UniqueNewName() const;

  TMenuItem& FEdited;
  // Owns the items made by the New buttons, which are named among its components.
  TComponent FComponents;
  std::unique_ptr<TItemInspector> FInspector;
};

// Runs the menu editor on Item's sub-items; true when OK replaced them.
bool EditMenuItems(TMenuItem& Item, const TItemInspectorFactory& Inspector = {});

// The menu editor on the menu item the property holds, with the pane of the
// inspector the property belongs to.
class TMenuPropertyEditor : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
  bool Execute() override;
};

// The 16 x 16 drop marker icons "TARGETTOP", "TARGETITEM" and "TARGETBOTTOM".
QPixmap DropMarkerIcon(TMenuDropPosition Position);
