// The library window: one tab per open shape library, each showing the library's
// entries as 32 x 32 thumbnails with their names. Pressing an entry and dragging
// it out starts a drag whose source is the tab's TLibListView; the main window's
// drawing control accepts such a source and inserts the entry where it is dropped
// (the main window does the insertion, with the view's manager and selected
// caption). A modeless tool window that stays above its parent.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "components/Controls.h"

class QAction;
class QMenu;
class QPushButton;
class QScrollArea;
class QTabWidget;
class TLibManager;

// The icon view of one library: large icons arranged in rows, one item per entry.
// A press selects the item under the mouse and starts a drag (automatic drag mode).
class TLibListView : public TControl {
 public:
  struct TItem {
    std::string Caption;
    int ImageIndex = -1;
  };

  // Manager: the library this view shows; the tab that holds the view keeps it
  // alive for the view's whole life.
  explicit TLibListView(TLibManager* Manager, TComponent* AOwner = nullptr);
  ~TLibListView() override;

  TLibManager* Manager() const { return FManager; }
  // The image list: 32 x 32 thumbnails, indexed by the items' ImageIndex.
  std::vector<QImage> Images;
  std::vector<TItem> Items;

  // The selected item's index, -1 for none.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value);
  // The selected item's caption; empty when nothing is selected.
  std::string SelectedCaption() const;
  // The item whose cell holds the point (control coordinates), -1 for none.
  int ItemAt(int X, int Y) const;
  // Where item Index is drawn, in control coordinates.
  QRect ItemRect(int Index) const;
  // Items per row at the current width, and the height all rows need at a width.
  int ColumnCount() const;
  int NeededHeight(int ForWidth) const;

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  TLibManager* FManager;
  int FItemIndex = -1;
};

class TLibShowFrm : public QWidget {
 public:
  explicit TLibShowFrm(QWidget* Parent = nullptr);
  ~TLibShowFrm() override;

  // Opens the library file in a new tab (ignored when it is not a library; an
  // unreadable library gets an empty tab; a library already open is refused with
  // a message). The main window calls it from its Open Lib action.
  void OpenLibrary(const std::string& FileName);
  // Closes the active tab and its library (the tab pop-up's "Close").
  void CloseLib();

  // The library a drop inserts from, and the view last created, shown or dragged
  // from; null while no library is open.
  TLibManager* CurrentManager() const { return FCurrentManager; }
  TLibListView* CurrentListView() const { return FCurrentListView; }
  // Makes View (one of this window's views) current, and its library with it;
  // the main window calls it when a view is dropped onto the drawing.
  void SetCurrentListView(TLibListView* View);

  // The open libraries, in the order of their tabs; each tab owns its library.
  std::vector<TLibManager*> Managers() const;
  int TabCount() const;
  std::string TabCaption(int Index) const;
  TLibListView* ListViewOfTab(int Index) const;
  int ActiveTab() const;
  void SetActiveTab(int Index);

  QTabWidget* PageControl;
  QMenu* PopupMenu1;  // the tabs' pop-up menu
  QAction* CloseLibAction;  // its item "Close"
  QPushButton* CloseBtn;  // "关闭"

 private:
  class TLibSheet;
  TLibSheet* Sheet(int Index) const;
  void LibTabShow(int Index);
  // Thumbnails and items of the library's entries; true when a name starts with
  // a character beyond ASCII letters (Chinese names).
  static bool FillListView(TLibListView& View, TLibManager& Lib);

  TLibManager* FCurrentManager = nullptr;
  TLibListView* FCurrentListView = nullptr;
};

// The program's one library window; the program start creates it.
extern TLibShowFrm* LibShowFrm;
