// The print preview: the page rendered into a picture at a chosen scale inside a
// scroll box, and buttons that print all layers or the current layer. The main
// window's Print action renders the page itself (DrawPageToBitmap into
// PreviewBitmap() at zoom 1), sets PreviewScale to 1, calls LayoutPreview and
// ShowModal; ShowPageAtActualSize does those steps in one call.
//
// Printing goes to the program's printer (Printer()). While that is the PDF
// writer, each print first asks for the PDF file through the file dialog service.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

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
  // Shows the bitmap in the picture and places the picture in the scroll box:
  // centred along an axis where it is smaller than the box, at the start where
  // not; both scroll bars back at 0.
  void LayoutPreview();
  // The scale the scale box's item gives (the previous scale for none).
  double ScaleOfItem(int Index) const;
  // Renders all layers at the scale box's item and lays the picture out (the
  // scale box change and window resize).
  void ComboBox1Change();
  // The two print buttons; errors go to the application's error handler.
  void PrintAll();           // BitBtn2 "打印"
  void PrintCurrentLayer();  // BitBtn3 "打印当前图层"
  // The Print action's steps: page at zoom 1, PreviewScale 1, layout, modal show.
  int ShowPageAtActualSize();
  // Runs the window modally through the platform's modal service.
  int ShowModal();

  TMyCAD* CAD() const { return FCAD; }

  QComboBox* ComboBox1;  // scale box
  QPushButton* BitBtn3;  // print current layer
  QPushButton* BitBtn2;  // print
  QScrollArea* ScrollBox1;
  QLabel* Image1;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void PrintLayers(const std::vector<int>& LayerIds);

  TMyCAD* FCAD;
  std::unique_ptr<TBitmap> FBitmap;
  QWidget* FSheet;  // the scroll box's contents, holding the picture
};

// The program's one preview window; the program start creates it.
extern TPreviewFrm* PreviewFrm;
