// The print preview: the page rendered into a picture at a chosen scale inside a
// scroll box, and buttons that print all layers or the current layer. The main
// window's Print action renders the page itself (DrawPageToBitmap into
// PreviewBitmap() at zoom 1), sets PreviewScale to 1, calls LayoutPreview and
// ShowModal; ShowPageAtActualSize does those steps in one call.
#pragma once

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class TBitmap;
class TMyCAD;

class TPreviewFrm : public QDialog {
 public:
  // CAD: the drawing previewed and printed; it must outlive the window.
  explicit TPreviewFrm(TMyCAD* CAD, QWidget* Parent = nullptr);
  ~TPreviewFrm() override;

  // The scale of the last rendering.
  double PreviewScale = 1.0;

  // The picture's bitmap, which renderings draw into.
  TBitmap& PreviewBitmap();
  // Places the picture in the scroll box: centred along an axis where it is
  // smaller than the box, at the origin where not; scrolled to the start.
  void LayoutPreview();
  // Renders at the scale box's item (the scale box change and window resize).
  void ComboBox1Change();
  // The two print buttons.
  void PrintAll();           // BitBtn2 "打印"
  void PrintCurrentLayer();  // BitBtn3 "打印当前图层"
  // The Print action's steps: page at zoom 1, PreviewScale 1, layout, modal show.
  int ShowPageAtActualSize();
  // Runs the window modally through the platform's modal service.
  int ShowModal();

  TMyCAD* CAD() const { return FCAD; }

  QComboBox* ComboBox1;   // scale box
  QPushButton* BitBtn3;   // print current layer
  QPushButton* BitBtn2;   // print
  QScrollArea* ScrollBox1;
  QLabel* Image1;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  TMyCAD* FCAD;
  std::unique_ptr<TBitmap> FBitmap;
};

// The program's one preview window; the program start creates it.
extern TPreviewFrm* PreviewFrm;
