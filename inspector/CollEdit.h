// The collection editor: the items of a collection in a multi-select list that
// the user adds to, deletes from and reorders (buttons or drag and drop), with
// the selected items in an item inspector. The collection changes while the
// editor is open; closing it keeps the changes.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <memory>
#include <vector>

#include "components/Collections.h"
#include "ItemInspector.h"
#include "PropEdit.h"

class QPushButton;
class QSplitter;
class TfrmCollectionEditor;

class TCollectionListBox : public QListWidget {
 public:
  explicit TCollectionListBox(TfrmCollectionEditor& form);
  // The row where the mouse was last pressed (-1 before any press).
  int PressRow = -1;
  // True while a drag of this list's own entries runs (set by startDrag alone).
  bool DragSource = false;

 protected:
  void startDrag(Qt::DropActions actions) override;
  void mousePressEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  TfrmCollectionEditor& FForm;
};

class TfrmCollectionEditor : public QDialog {
 public:
  // Lists the items whose class is exactly the collection's item class.
  explicit TfrmCollectionEditor(TCollection& Collection, const TItemInspectorFactory& Inspector = {},
                                QWidget* parent = nullptr);
  ~TfrmCollectionEditor() override;

  TCollectionListBox* lsbItems = nullptr;
  QSplitter* splMain = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnDelete = nullptr;
  QPushButton* btnUp = nullptr;
  QPushButton* btnDown = nullptr;
  QPushButton* btnClose = nullptr;
  TItemInspector& cinItemProperties() { return *FInspector; }

  TCollectionItem* ItemOfRow(int row) const;
  // The listed items in list order.
  std::vector<TCollectionItem*> ListedItems() const;
  // Selected rows in ascending order.
  std::vector<int> SelectedRows() const;
  void SelectRows(const std::vector<int>& rows);

  void Add();
  void DeleteSelected();
  void MoveUp();
  void MoveDown();
  // Drag and drop: the selected block moves onto the unselected row Target, to
  // start at it when moved upwards (Target before FromRow), else to end at it.
  void DragBlockTo(int Target, int FromRow);
  // Each listed item's index becomes its list position; texts are rebuilt.
  void Renumber();
  void SyncInspector();
  // Writes the pane's pending edit once, when the form closes.
  void ApplyOnClose();

 protected:
  void done(int result) override;

 private:
  // Moves the selected block so that it starts at Start among the other rows.
  void MoveBlock(int Start);
  void UpdateButtons();

  TCollection& FCollection;
  bool FClosed = false;
  QMetaObject::Connection FFocusWatch;
  std::unique_ptr<TItemInspector> FInspector;
};

// "%d - %s": an item's index in its collection and its display name.
std::string CollectionEntryText(const TCollectionItem& Item);

// Runs the collection editor; the collection is edited directly, so the result is
// always false (nothing for the caller to write).
bool EditCollection(TCollection& Collection, const TItemInspectorFactory& Inspector = {});

// The collection editor on the collection the property holds, with the pane of
// the inspector the property belongs to (customised by it). The collection is
// edited directly, so Execute answers false.
class TCollectionPropertyEditor : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
  bool Execute() override;
};
