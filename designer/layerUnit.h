// The layer window: a tree of the drawing control's layers (node i stands for the
// layer at position i of the control's list) with buttons to add, delete, show or
// hide layers and to refill the tree; a node renamed in place renames its layer,
// and selecting a node makes its layer the current one. A modeless tool window
// that stays above its parent (the main window).
#pragma once

#include <QWidget>
#include <string>

class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;
class TMyCAD;

class TLayerFrm : public QWidget {
 public:
  // CAD: the drawing whose layers the window shows and changes; it must outlive
  // the window. Parent: the window it stays above (may be null).
  explicit TLayerFrm(TMyCAD* CAD, QWidget* Parent = nullptr);
  ~TLayerFrm() override;

  // Refills the tree from the control's layers; the node of the current layer
  // becomes the selected one. The main window calls it after opening a drawing.
  void RefreshLayers();

  // The button handlers, callable directly.
  void NewLayerBtnClick();
  void DeleteLayerBtnClick();
  void ShowHideBtnClick();  // SpeedButton3
  // Renames the layer of node Index from its old text to NewText (an empty text
  // keeps the old name), as an in-place edit of the node does.
  void RenameNode(int Index, const std::string& NewText);

  TMyCAD* CAD() const { return FCAD; }

  QTreeWidget* LayerTreeView;
  QToolButton* DeleteLayerBtn;  // "删除"
  QToolButton* NewLayerBtn;     // "新建"
  QToolButton* SpeedButton3;    // "显示/隐藏图层"
  QToolButton* SpeedButton1;    // "关闭"
  QToolButton* SpeedButton2;    // refills the tree

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TMyCAD* FCAD;
  bool FFilling = false;  // tree changes made by RefreshLayers are not user edits
};

// The program's one layer window; the program start creates it.
extern TLayerFrm* LayerFrm;
