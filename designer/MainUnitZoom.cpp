// Zoom and panning: the zoom box, the zoom actions, the two rubber-band zoom
// tools and the hand tool. The drawing moves by moving the whole control inside
// the scroll box.
#include <QAction>
#include <QComboBox>
#include <QToolButton>
#include <cmath>

#include "MainUnit.h"
#include "io/TextUtils.h"

namespace {

// The zoom actions keep the zoom inside these bounds (both excluded).
constexpr double kMaxZoom = 100.0;
constexpr double kMinZoom = 0.01;

bool ZoomAllowed(double z) { return z < kMaxZoom && z > kMinZoom; }

}  // namespace

void TMainFrm::ShowZoomText() {
  // The text is written into the box without choosing an item.
  ZoomCmbBox->setCurrentIndex(-1);
  ZoomCmbBox->setEditText(QString::number(Round(MyCAD1->Zoom() * 100)) + "%");
}

void TMainFrm::ZoomCmbBoxChange(int ItemIndex) {
  static const double zooms[] = {0.5, 0.75, 1.0, 1.1, 1.3, 2.0, 4.0, 8.0};
  if (ItemIndex >= 0 && ItemIndex < 8) MyCAD1->SetZoom(zooms[ItemIndex]);
  CentreDrawing();
}

void TMainFrm::zmZoominExecute() {
  const double z = MyCAD1->Zoom() * 2;
  if (z >= kMaxZoom) return;
  MyCAD1->SetZoom(z);
  ShowZoomText();
  CentreDrawing();
}

void TMainFrm::zmZoomoutExecute() {
  const double z = MyCAD1->Zoom() / 2;
  if (z <= kMinZoom) return;
  MyCAD1->SetZoom(z);
  ShowZoomText();
  CentreDrawing();
}

void TMainFrm::NicefitExecute() {
  const double zoom = MyCAD1->Zoom();
  // Nothing to fit for an empty box or control: the quotients would be 0 or
  // infinite.
  if (ScrollBox1->Width() <= 0 || ScrollBox1->Height() <= 0 || MyCAD1->Width() <= 0 || MyCAD1->Height() <= 0 ||
      !(zoom > 0))
    return;
  const double a = ScrollBox1->Width() / (MyCAD1->Width() / zoom);
  const double b = ScrollBox1->Height() / (MyCAD1->Height() / zoom);
  MyCAD1->SetZoom(a >= b ? b : a);
  CentreDrawing();
  ShowZoomText();
}

// ---- the control's mouse events: zoom bands and the hand tool ----

void TMainFrm::MyCAD1MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (ZoomIn->isChecked() || ZoomOut->isChecked()) {
    TCanvas& c = MyCAD1->Canvas();
    c.Brush().SetStyle(bsClear);
    c.Pen().SetMode(pmXor);
    c.Pen().SetStyle(psDot);
    c.Pen().SetColor(clBlack);
    BandStart = BandEnd = Point(X, Y);
    BandActive = true;
    MyCAD1->SetShapeTool(SpClose);
  }
  if (DragBtn->isChecked()) {
    BandStart = BandEnd = Point(X, Y);
    BandActive = true;
    MyCAD1->SetShapeTool(SpClose);
  }
}

void TMainFrm::MyCAD1MouseMove(TShiftState Shift, int X, int Y) {
  if (!BandActive) return;
  if (ZoomIn->isChecked() || ZoomOut->isChecked()) {
    // In XOR mode the first rectangle takes the previous band away.
    TCanvas& c = MyCAD1->Canvas();
    c.Rectangle(BandStart.X, BandStart.Y, BandEnd.X, BandEnd.Y);
    c.Brush().SetStyle(bsClear);
    c.Pen().SetMode(pmXor);
    c.Pen().SetStyle(psDot);
    c.Pen().SetColor(clRed);
    BandEnd = Point(X, Y);
    c.Rectangle(BandStart.X, BandStart.Y, BandEnd.X, BandEnd.Y);
    return;
  }
  HandMove(X, Y);
}

void TMainFrm::HandMove(int X, int Y) {
  // The control moves only along an axis where it overhangs the box, and never so
  // far that one of its edges comes inside the box.
  auto pan = [](int pos, int size, int box, int delta) {
    if (!(pos + size > box || pos < 0)) return pos;
    if (delta < 0) return pos + size <= box ? pos : pos + size + delta < box ? box - size : pos + delta;
    return pos >= 0 ? pos : pos + delta > 0 ? 0 : pos + delta;
  };
  const int left = pan(MyCAD1->Left(), MyCAD1->Width(), ScrollBox1->Width(), X - BandStart.X);
  const int top = pan(MyCAD1->Top(), MyCAD1->Height(), ScrollBox1->Height(), Y - BandStart.Y);
  // Through the box, which moves the pixels shown with the control.
  ScrollBox1->ScrollBy(left - MyCAD1->Left(), top - MyCAD1->Top());
}

void TMainFrm::BandZoomRelease(int X, int Y, double Factor, bool AboutBandMiddle) {
  BandActive = false;
  TPoint p = Point(X, Y);
  if (AboutBandMiddle) p = Point(BandStart.X + (X - BandStart.X) / 2, BandStart.Y + (Y - BandStart.Y) / 2);
  // The bands keep to the zoom actions' bounds.
  const double z = MyCAD1->Zoom() * Factor;
  if (!ZoomAllowed(z)) return;
  MyCAD1->SetZoom(z);
  auto place = [Factor](int box, int control, int pos) {
    if (box >= control) return (box - control) / 2;
    const int r = Round(box / 2.0 - pos * Factor);
    return r <= 0 ? r : 0;
  };
  MyCAD1->SetLeft(place(ScrollBox1->Width(), MyCAD1->Width(), p.X));
  MyCAD1->SetTop(place(ScrollBox1->Height(), MyCAD1->Height(), p.Y));
  ShowZoomText();
}

void TMainFrm::MyCAD1MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (ZoomIn->isChecked())
    BandZoomRelease(X, Y, 1.2, true);
  else if (ZoomOut->isChecked())
    BandZoomRelease(X, Y, 0.8, false);
  else if (DragBtn->isChecked())
    BandActive = false;
  UpdateActions();
  SyncInspector();
  if (ShapeListChanged()) RepointInspector();
}
