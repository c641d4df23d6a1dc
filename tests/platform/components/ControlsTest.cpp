// Controls: mouse input normalised from Qt events, the persistent front image
// that XOR outlines are drawn on between paints, repaint requests, emulated cursor
// confinement, alignment, hints, drag and drop, ownership and the registry.
#include <QApplication>
#include <QBackingStore>
#include <QPaintEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/Controls.h"
#include "graphics/Graphics.h"
#include "AllocatedBytes.h"
#include "MouseDriver.h"
#include "components/Services.h"
#include "types/TypInfo.h"

namespace {

std::string ShiftText(TShiftState s) {
  static const char* names[] = {"Shift", "Alt", "Ctrl", "Left", "Right", "Middle", "Double"};
  std::string out;
  for (int i = ssShift; i <= ssDouble; ++i) {
    if (!s.Contains(TShiftStateItem(i))) continue;
    if (!out.empty()) out += ",";
    out += names[i];
  }
  return "{" + out + "}";
}

const char* ButtonText(TMouseButton b) { return b == mbLeft ? "L" : b == mbRight ? "R" : "M"; }

// A graphic control that paints itself white and logs what it receives.
class TProbe : public TGraphicControl {
 public:
  explicit TProbe(TComponent* owner = nullptr) : TGraphicControl(owner) {
    OnMouseDown = [this](TObject* sender, TMouseButton b, TShiftState s, int x, int y) {
      EXPECT_EQ(sender, this);
      Log.push_back(std::string("Down ") + ButtonText(b) + " " + ShiftText(s) + " " + Pos(x, y));
    };
    OnMouseMove = [this](TObject*, TShiftState s, int x, int y) {
      Log.push_back("Move " + ShiftText(s) + " " + Pos(x, y));
    };
    OnMouseUp = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
      Log.push_back(std::string("Up ") + ButtonText(b) + " " + ShiftText(s) + " " + Pos(x, y));
    };
    OnClick = [this](TObject*) { Log.push_back("Click"); };
    OnDblClick = [this](TObject*) { Log.push_back("DblClick"); };
    OnMouseEnter = [this](TObject*) { Log.push_back("Enter"); };
    OnMouseLeave = [this](TObject*) { Log.push_back("Leave"); };
  }
  std::vector<std::string> Log;
  int PaintCount = 0;
  int ResizeCount = 0;
  TSize SizeSeenByResize;
  QRegion Blitted;  // what the paint events asked for, since last emptied

 protected:
  void paintEvent(QPaintEvent* e) override {
    Blitted += e->region();
    TGraphicControl::paintEvent(e);
  }
  void Paint() override {
    ++PaintCount;
    EXPECT_TRUE(Painting());
    Canvas().Brush().SetStyle(bsSolid);
    Canvas().Brush().SetColor(clWhite);
    Canvas().FillRect(ClientRect());
  }
  void Resize() override {
    ++ResizeCount;
    SizeSeenByResize = TSize{Width(), Height()};
    TGraphicControl::Resize();
  }

 private:
  static std::string Pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
};

struct TMouseCase {
  const char* Name;
  std::function<void(TMouseDriver&, QWidget*)> Act;
  std::vector<std::string> Expected;
};

// Every test leaves the cursor free for the next one.
class ControlsTest : public ::testing::Test {
 protected:
  void TearDown() override { ClipCursor(nullptr); }
};

TEST_F(ControlsTest, QtMouseEventsBecomeTheClassLibrarysCallsWithShiftState) {
  const std::vector<TMouseCase> cases = {
      {"left click with Shift: the press carries its button, Click comes before MouseUp",
       [](TMouseDriver& m, QWidget* c) { m.Click(c, 10, 20, mbLeft, {ssShift}); },
       {"Down L {Shift,Left} 10,20", "Click", "Up L {Shift} 10,20"}},
      {"right click with Ctrl gives no Click",
       [](TMouseDriver& m, QWidget* c) { m.Click(c, 5, 6, mbRight, {ssCtrl}); },
       {"Down R {Ctrl,Right} 5,6", "Up R {Ctrl} 5,6"}},
      {"middle button with Alt",
       [](TMouseDriver& m, QWidget* c) { m.Click(c, 7, 8, mbMiddle, {ssAlt}); },
       {"Down M {Alt,Middle} 7,8", "Up M {Alt} 7,8"}},
      {"double click: DblClick, then the second press marked ssDouble, and no second Click",
       [](TMouseDriver& m, QWidget* c) { m.DoubleClick(c, 30, 40); },
       {"Down L {Left} 30,40", "Click", "Up L {} 30,40", "DblClick", "Down L {Left,Double} 30,40",
        "Up L {} 30,40"}},
      {"double click with Shift and Ctrl keeps both modifiers",
       [](TMouseDriver& m, QWidget* c) { m.DoubleClick(c, 1, 2, mbLeft, {ssShift, ssCtrl}); },
       {"Down L {Shift,Ctrl,Left} 1,2", "Click", "Up L {Shift,Ctrl} 1,2", "DblClick",
        "Down L {Shift,Ctrl,Left,Double} 1,2", "Up L {Shift,Ctrl} 1,2"}},
      {"right double click: the ssDouble press only",
       [](TMouseDriver& m, QWidget* c) { m.DoubleClick(c, 3, 3, mbRight); },
       {"Down R {Right} 3,3", "Up R {} 3,3", "Down R {Right,Double} 3,3", "Up R {} 3,3"}},
      {"moves without a button arrive (tracking is on)",
       [](TMouseDriver& m, QWidget* c) { m.Move(c, 50, 60, {ssShift}); },
       {"Move {Shift} 50,60"}},
      {"a drag carries the held button and ends with Click when released inside",
       [](TMouseDriver& m, QWidget* c) { m.Drag(c, {10, 10}, {40, 30}, 2, mbLeft, {ssCtrl}); },
       {"Down L {Ctrl,Left} 10,10", "Move {Ctrl,Left} 25,20", "Move {Ctrl,Left} 40,30", "Click",
        "Up L {Ctrl} 40,30"}},
      {"a release outside the control gives no Click, and positions outside pass through",
       [](TMouseDriver& m, QWidget* c) { m.Drag(c, {10, 10}, {-5, 250}, 1); },
       {"Down L {Left} 10,10", "Move {Left} -5,250", "Up L {} -5,250"}},
      {"the right edge is outside: a release at x = Width gives no Click",
       [](TMouseDriver& m, QWidget* c) { m.Drag(c, {10, 10}, {200, 10}, 1); },
       {"Down L {Left} 10,10", "Move {Left} 200,10", "Up L {} 200,10"}},
      {"left held while the right button clicks: both buttons in the state",
       [](TMouseDriver& m, QWidget* c) {
         m.Press(c, 1, 1, mbLeft);
         m.Click(c, 2, 2, mbRight);
         m.Release(c, 3, 3, mbLeft);
       },
       {"Down L {Left} 1,1", "Down R {Left,Right} 2,2", "Up R {Left} 2,2", "Click", "Up L {} 3,3"}},
      {"enter and leave",
       [](TMouseDriver& m, QWidget* c) {
         m.Enter(c, 1, 1);
         m.Leave(c);
       },
       {"Enter", "Leave"}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.Name);
    TProbe probe;
    probe.SetBounds(0, 0, 200, 100);
    TMouseDriver mouse;
    tc.Act(mouse, &probe);
    EXPECT_EQ(probe.Log, tc.Expected);
  }
}

TEST_F(ControlsTest, ControlStyleDecidesClicksAndDoubleClicks) {
  TProbe probe;
  probe.SetBounds(0, 0, 50, 50);
  probe.SetControlStyle(probe.ControlStyle() & ~ControlStyleBit(csDoubleClicks) & ~ControlStyleBit(csClickEvents));
  TMouseDriver mouse;
  mouse.DoubleClick(&probe, 4, 4);
  // Without csDoubleClicks the second press is an ordinary one; without
  // csClickEvents no Click or DblClick fires.
  EXPECT_EQ(probe.Log, (std::vector<std::string>{"Down L {Left} 4,4", "Up L {} 4,4", "Down L {Left} 4,4",
                                                 "Up L {} 4,4"}));
}

TEST_F(ControlsTest, DisabledControlReceivesNoMouseInput) {
  TProbe probe;
  probe.SetBounds(0, 0, 50, 50);
  probe.SetEnabled(false);
  TMouseDriver mouse;
  mouse.Click(&probe, 4, 4);
  mouse.Move(&probe, 5, 5);
  EXPECT_TRUE(probe.Log.empty());
  probe.SetEnabled(true);
  mouse.Click(&probe, 4, 4);
  EXPECT_EQ(probe.Log.size(), 3u);
}

TEST_F(ControlsTest, DerivedControlDecidesWhereTheInheritedEventFires) {
  // As the drawing control does: its own work after the host's OnMouseDown.
  struct TDerived : TGraphicControl {
    std::vector<std::string> Log;
    TDerived() {
      OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Log.push_back("host"); };
    }
    void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
      TGraphicControl::MouseDown(b, s, x, y);
      Log.push_back("own");
    }
  } control;
  control.SetBounds(0, 0, 20, 20);
  TMouseDriver mouse;
  mouse.Press(&control, 1, 1);
  EXPECT_EQ(control.Log, (std::vector<std::string>{"host", "own"}));
}

// --- front image, XOR outlines and repaint requests ---------------------------

class ShownProbe : public ControlsTest {
 protected:
  void SetUp() override {
    host = std::make_unique<QWidget>();
    host->resize(300, 200);
    probe = new TProbe();
    probe->SetParent(host.get());
    probe->SetBounds(10, 10, 120, 80);
    host->show();
    QApplication::processEvents();
    // Drawn on between paints, as a drawing control is for its outlines: from then on
    // it keeps its picture in a front image (one paint of it now).
    probe->Canvas();
    QApplication::processEvents();
  }
  void TearDown() override {
    host.reset();  // frees the probe as its child
    ControlsTest::TearDown();
  }
  void DrawXorFrame() {
    TCanvas& c = probe->Canvas();
    c.Pen().SetMode(pmXor);
    c.Pen().SetColor(clWhite);
    c.Pen().SetStyle(psSolid);
    c.Brush().SetStyle(bsClear);
    c.Rectangle(20, 20, 60, 50);
  }
  std::unique_ptr<QWidget> host;
  TProbe* probe = nullptr;  // owned by host
};

TEST_F(ShownProbe, XorOutlineDrawnBetweenPaintsStaysOnScreenUntilDrawnAgain) {
  ASSERT_GE(probe->PaintCount, 1);
  const int paints = probe->PaintCount;
  DrawXorFrame();
  QApplication::processEvents();
  QImage screen = TMouseDriver::ScreenImage(probe);
  // White XOR white is black on the frame; inside and outside stay white.
  EXPECT_EQ(TMouseDriver::PixelAt(screen, 20, 20), clBlack);
  EXPECT_EQ(TMouseDriver::PixelAt(screen, 59, 35), clBlack);
  EXPECT_EQ(TMouseDriver::PixelAt(screen, 40, 35), clWhite);
  EXPECT_EQ(TMouseDriver::PixelAt(screen, 60, 35), clWhite);
  // Blitting the picture again (an expose) does not call Paint and keeps the outline.
  probe->update();
  QApplication::processEvents();
  screen = TMouseDriver::ScreenImage(probe);
  EXPECT_EQ(probe->PaintCount, paints);
  EXPECT_EQ(TMouseDriver::PixelAt(screen, 20, 20), clBlack);

  DrawXorFrame();
  QApplication::processEvents();
  screen = TMouseDriver::ScreenImage(probe);
  EXPECT_EQ(TMouseDriver::PixelAt(screen, 20, 20), clWhite);
  EXPECT_EQ(TMouseDriver::PixelAt(screen, 59, 35), clWhite);
  EXPECT_EQ(probe->PaintCount, paints);
}

TEST_F(ShownProbe, CanvasDrawingOutsidePaintSchedulesOnlyABlit) {
  const int paints = probe->PaintCount;
  DrawXorFrame();
  // The front image has the outline at once; the screen gets it at the next turn.
  EXPECT_EQ(TMouseDriver::PixelAt(TMouseDriver::FrontImage(probe), 20, 20), clBlack);
  QApplication::processEvents();
  EXPECT_EQ(probe->PaintCount, paints);
}

// A closed path of the points' polygon, for the path calls.
void OpenPolygonPath(TCanvas& c, const TPoint (&points)[3]) {
  c.BeginPath();
  c.Polygon(points, 3);
  c.EndPath();
}

TEST_F(ShownProbe, CanvasDrawingOutsidePaintBlitsOnlyWhatItTouched) {
  // Each call's own pixels, in control coordinates (right and bottom outside).
  struct TCase {
    const char* Name;
    std::function<void(TCanvas&)> Draw;
    TRect Touched;
  };
  const TPoint polyline[] = {{30, 12}, {70, 40}, {44, 25}};
  const TCase cases[] = {
      {"xor frame", [](TCanvas& c) { c.Rectangle(20, 20, 60, 50); }, Rect(20, 20, 60, 50)},
      {"line", [](TCanvas& c) { c.MoveTo(5, 70); c.LineTo(90, 73); }, Rect(5, 70, 90, 74)},
      {"polyline", [&](TCanvas& c) { c.Polyline(polyline, 3); }, Rect(30, 12, 70, 41)},
      {"ellipse", [](TCanvas& c) { c.Ellipse(80, 5, 110, 30); }, Rect(80, 5, 110, 30)},
      {"focus rectangle", [](TCanvas& c) { c.DrawFocusRect(Rect(3, 3, 13, 9)); }, Rect(3, 3, 13, 9)},
      {"stroked path", [&](TCanvas& c) { OpenPolygonPath(c, polyline); c.StrokePath(); }, Rect(30, 12, 70, 41)},
      {"filled path", [&](TCanvas& c) { OpenPolygonPath(c, polyline); c.FillPath(); }, Rect(30, 12, 70, 41)},
      {"stroked and filled path", [&](TCanvas& c) { OpenPolygonPath(c, polyline); c.StrokeAndFillPath(); },
       Rect(30, 12, 70, 41)},
      {"filled region", [&](TCanvas& c) { c.FillRgn(*CreatePolygonRgn(polyline, 3, WINDING), clBlack, bsSolid); },
       Rect(30, 12, 70, 41)},
      {"inverted region", [&](TCanvas& c) { c.InvertRgn(*CreatePolygonRgn(polyline, 3, WINDING)); },
       Rect(30, 12, 70, 41)},
  };
  for (const TCase& c : cases) {
    QApplication::processEvents();
    probe->Blitted = QRegion();
    const int paints = probe->PaintCount;
    TCanvas& canvas = probe->Canvas();
    canvas.Pen().SetMode(pmXor);
    canvas.Pen().SetColor(clWhite);
    canvas.Pen().SetWidth(1);
    canvas.Brush().SetStyle(bsClear);
    c.Draw(canvas);
    QApplication::processEvents();
    EXPECT_EQ(probe->PaintCount, paints) << c.Name;
    // All of the figure, and only a few pixels around it.
    const QRect touched(c.Touched.Left, c.Touched.Top, c.Touched.Right - c.Touched.Left, c.Touched.Bottom - c.Touched.Top);
    const QRect blitted = probe->Blitted.boundingRect();
    EXPECT_TRUE(blitted.contains(touched & probe->rect())) << c.Name;
    EXPECT_TRUE(touched.adjusted(-4, -4, 4, 4).contains(blitted)) << c.Name;
  }
}

TEST_F(ShownProbe, InvalidateLeadsToExactlyOnePaintAtTheNextPaintEvent) {
  DrawXorFrame();
  const int paints = probe->PaintCount;
  probe->Invalidate();
  probe->Invalidate();
  EXPECT_EQ(probe->PaintCount, paints);  // a request, not a paint
  QApplication::processEvents();
  EXPECT_EQ(probe->PaintCount, paints + 1);
  // The paint replaced the outline.
  EXPECT_EQ(TMouseDriver::PixelAt(TMouseDriver::ScreenImage(probe), 20, 20), clWhite);
}

TEST_F(ShownProbe, RepaintPaintsBeforeReturning) {
  const int paints = probe->PaintCount;
  DrawXorFrame();
  probe->Repaint();
  EXPECT_EQ(probe->PaintCount, paints + 1);
  EXPECT_EQ(TMouseDriver::PixelAt(TMouseDriver::FrontImage(probe), 20, 20), clWhite);
  probe->Update();  // nothing pending
  EXPECT_EQ(probe->PaintCount, paints + 1);
}

TEST_F(ControlsTest, HiddenControlStillPaintsIntoItsFrontImageOnRepaint) {
  TProbe probe;
  probe.SetBounds(0, 0, 30, 20);
  probe.Repaint();
  EXPECT_EQ(probe.PaintCount, 1);
  const QImage& front = probe.FrontImage();
  ASSERT_EQ(front.size(), QSize(30, 20));
  EXPECT_EQ(TMouseDriver::PixelAt(front, 29, 19), clWhite);
}

TEST_F(ControlsTest, SizeChangesReachResizeAtOnceAndResizeTheFrontImage) {
  TProbe probe;
  EXPECT_EQ(probe.Width(), 0);
  EXPECT_EQ(probe.Height(), 0);
  int events = 0;
  probe.OnResize = [&](TObject*) { ++events; };
  probe.SetWidth(40);
  EXPECT_EQ(probe.ResizeCount, 1);
  EXPECT_EQ(events, 1);
  probe.SetHeight(25);
  EXPECT_EQ(probe.ResizeCount, 2);
  EXPECT_EQ(probe.SizeSeenByResize, (TSize{40, 25}));
  probe.SetLeft(7);  // a move is no resize
  probe.SetBounds(7, 0, 40, 25);
  EXPECT_EQ(probe.ResizeCount, 2);
  EXPECT_EQ(probe.BoundsRect(), Rect(7, 0, 47, 25));
  EXPECT_EQ(probe.ClientRect(), Rect(0, 0, 40, 25));
  EXPECT_EQ(probe.FrontImage().size(), QSize(40, 25));
  probe.SetWidth(-3);  // no negative sizes
  EXPECT_EQ(probe.Width(), 0);
}

// --- cursor position and confinement -------------------------------------------

TEST_F(ShownProbe, ConfinementClampsEveryDeliveredPositionAndTheCursorPosition) {
  const TPoint origin = probe->ClientOrigin();
  const TRect clip = Rect(origin.X + 10, origin.Y + 5, origin.X + 50, origin.Y + 40);
  ASSERT_TRUE(ClipCursor(&clip));
  EXPECT_TRUE(CursorClipped());
  TRect got;
  GetClipCursor(got);
  EXPECT_EQ(got, clip);

  struct TCase {
    QPoint Sent;
    QPoint Expected;
  };
  const TCase cases[] = {
      {{30, 20}, {30, 20}},    // inside: untouched
      {{0, 0}, {10, 5}},       // above-left: to the corner
      {{100, 70}, {49, 39}},   // below-right: right and bottom edges are outside
      {{-40, 20}, {10, 20}},   // outside the control too
      {{49, 39}, {49, 39}},    // last pixel inside
  };
  TMouseDriver mouse;
  for (const auto& tc : cases) {
    SCOPED_TRACE(std::to_string(tc.Sent.x()) + "," + std::to_string(tc.Sent.y()));
    probe->Log.clear();
    mouse.Move(probe, tc.Sent.x(), tc.Sent.y());
    const std::string expected = std::to_string(tc.Expected.x()) + "," + std::to_string(tc.Expected.y());
    EXPECT_EQ(probe->Log, (std::vector<std::string>{"Move {} " + expected}));
    TPoint cursor;
    GetCursorPos(cursor);
    EXPECT_EQ(cursor, probe->ClientToScreen(Point(tc.Expected.x(), tc.Expected.y())));
  }

  // Press and release are clamped as well.
  probe->Log.clear();
  mouse.Click(probe, 200, 200);
  EXPECT_EQ(probe->Log, (std::vector<std::string>{"Down L {Left} 49,39", "Click", "Up L {} 49,39"}));

  ASSERT_TRUE(ClipCursor(nullptr));
  EXPECT_FALSE(CursorClipped());
  probe->Log.clear();
  mouse.Move(probe, 100, 70);
  EXPECT_EQ(probe->Log, (std::vector<std::string>{"Move {} 100,70"}));
  GetClipCursor(got);
  EXPECT_EQ(got, Rect(0, 0, Screen->Width(), Screen->Height()));
}

TEST_F(ControlsTest, SetCursorPosAndANewConfinementMoveTheCursorInside) {
  SetCursorPos(500, 400);
  TPoint p;
  GetCursorPos(p);
  EXPECT_EQ(p, Point(500, 400));
  const TRect clip = Rect(0, 0, 100, 100);
  ClipCursor(&clip);
  GetCursorPos(p);
  EXPECT_EQ(p, Point(99, 99));
  SetCursorPos(-20, 50);
  GetCursorPos(p);
  EXPECT_EQ(p, Point(0, 50));
  // A rectangle given with its corners swapped still confines.
  const TRect swapped = Rect(60, 60, 20, 20);
  ClipCursor(&swapped);
  TRect got;
  GetClipCursor(got);
  EXPECT_EQ(got, Rect(20, 20, 60, 60));
  GetCursorPos(p);
  EXPECT_EQ(p, Point(20, 50));
}

TEST_F(ShownProbe, ClientAndScreenCoordinatesConvertBothWays) {
  const TPoint hostOrigin = [&] {
    QPoint g = host->mapToGlobal(QPoint(0, 0));
    return Point(g.x(), g.y());
  }();
  EXPECT_EQ(probe->ClientOrigin(), Point(hostOrigin.X + 10, hostOrigin.Y + 10));
  const TPoint p = Point(17, -3);
  EXPECT_EQ(probe->ScreenToClient(probe->ClientToScreen(p)), p);
  EXPECT_EQ(probe->ClientToScreen(p), Point(hostOrigin.X + 27, hostOrigin.Y + 7));
}

// --- alignment, visibility, hints, cursor ----------------------------------------

TEST_F(ControlsTest, AlignedControlsShareTheParentInTheClassLibrarysOrder) {
  QWidget host;
  host.resize(200, 100);
  host.show();  // a hidden widget reports its resizes only when shown
  auto* client = new TProbe();
  auto* top = new TProbe();
  auto* left = new TProbe();
  auto* bottom = new TProbe();
  auto* right = new TProbe();
  top->SetHeight(20);
  bottom->SetHeight(10);
  left->SetWidth(30);
  right->SetWidth(15);
  for (TProbe* c : {client, top, left, bottom, right}) c->SetParent(&host);
  client->SetAlign(alClient);
  top->SetAlign(alTop);
  left->SetAlign(alLeft);
  bottom->SetAlign(alBottom);
  right->SetAlign(alRight);
  EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 200, 20));
  EXPECT_EQ(bottom->BoundsRect(), Rect(0, 90, 200, 100));
  EXPECT_EQ(left->BoundsRect(), Rect(0, 20, 30, 90));
  EXPECT_EQ(right->BoundsRect(), Rect(185, 20, 200, 90));
  EXPECT_EQ(client->BoundsRect(), Rect(30, 20, 185, 90));
  EXPECT_EQ(client->FrontImage().size(), QSize(155, 70));

  host.resize(300, 150);  // the parent's resize re-aligns
  EXPECT_EQ(client->BoundsRect(), Rect(30, 20, 285, 140));
  EXPECT_EQ(right->BoundsRect(), Rect(285, 20, 300, 140));

  top->SetVisible(false);  // hidden controls take no room
  EXPECT_EQ(client->BoundsRect(), Rect(30, 0, 285, 140));
}

TEST_F(ControlsTest, VisibleOfAControlWithoutParentOpensNoWindow) {
  TProbe alone;
  EXPECT_TRUE(alone.Visible());
  EXPECT_FALSE(alone.isVisible());
  QWidget host;
  alone.SetParent(&host);
  host.show();
  EXPECT_TRUE(alone.isVisible());
  alone.SetVisible(false);
  EXPECT_FALSE(alone.isVisible());
  EXPECT_FALSE(alone.Visible());
  alone.SetParent(nullptr);
}

TEST_F(ControlsTest, HintIsTheTooltipOnlyWhileShowHintHolds) {
  TProbe parent;
  auto* child = new TProbe();
  child->SetParent(&parent);
  child->SetHint("Shape1");
  EXPECT_TRUE(child->ParentShowHint());
  EXPECT_FALSE(child->ShowHint());  // the parent shows no hints
  EXPECT_TRUE(child->toolTip().isEmpty());

  parent.SetShowHint(true);  // followed by the child through ParentShowHint
  EXPECT_TRUE(child->ShowHint());
  EXPECT_EQ(child->toolTip().toStdString(), "Shape1");

  child->SetShowHint(false);  // an own value ends following the parent
  EXPECT_FALSE(child->ParentShowHint());
  EXPECT_TRUE(child->toolTip().isEmpty());
  child->SetShowHint(true);
  child->SetHint("Other");
  EXPECT_EQ(child->toolTip().toStdString(), "Other");
}

TEST_F(ShownProbe, ActivateHintShowsTheHintAtOnce) {
  probe->SetShowHint(true);
  probe->SetHint("Rectangle 3");
  probe->ActivateHint(probe->ClientToScreen(Point(5, 5)));
  EXPECT_EQ(QToolTip::text().toStdString(), "Rectangle 3");
  probe->SetShowHint(false);
  probe->SetHint("Ellipse 4");
  probe->ActivateHint(probe->ClientToScreen(Point(5, 5)));
  EXPECT_NE(QToolTip::text().toStdString(), "Ellipse 4");
  QToolTip::hideText();
}

TEST_F(ControlsTest, CursorIdSelectsTheWidgetsCursor) {
  TProbe probe;
  probe.SetCursor(crCross);
  EXPECT_EQ(probe.Cursor(), crCross);
  EXPECT_EQ(probe.cursor().shape(), Qt::CrossCursor);
  probe.SetCursor(crNone);
  EXPECT_EQ(probe.cursor().shape(), Qt::BlankCursor);
}

// --- drag and drop ------------------------------------------------------------------

TEST_F(ControlsTest, DragFromOneControlDropsOnAnotherThatAccepts) {
  QWidget host;
  host.resize(300, 100);
  auto* source = new TProbe();
  auto* target = new TProbe();
  auto* refuser = new TProbe();
  source->SetParent(&host);
  target->SetParent(&host);
  refuser->SetParent(&host);
  source->SetBounds(0, 0, 100, 100);
  target->SetBounds(100, 0, 100, 100);
  refuser->SetBounds(200, 0, 100, 100);
  host.show();
  QApplication::processEvents();

  std::vector<std::string> log;
  source->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { source->BeginDrag(false); };
  source->OnStartDrag = [&](TObject*) { log.push_back("start"); };
  source->OnEndDrag = [&](TObject*, TObject* t, int x, int y) {
    log.push_back(std::string("end ") + (t == target ? "target" : t ? "other" : "none") + " " +
                  std::to_string(x) + "," + std::to_string(y));
  };
  const char* states[] = {"enter", "leave", "move"};
  target->OnDragOver = [&](TObject*, TObject* src, int x, int y, TDragState st, bool& accept) {
    EXPECT_TRUE(accept);  // a handler starts from acceptance
    EXPECT_EQ(src, source);
    log.push_back(std::string("over ") + states[st] + " " + std::to_string(x) + "," + std::to_string(y));
  };
  target->OnDragDrop = [&](TObject*, TObject* src, int x, int y) {
    EXPECT_EQ(src, source);
    log.push_back("drop " + std::to_string(x) + "," + std::to_string(y));
  };
  refuser->OnDragOver = [&](TObject*, TObject*, int, int, TDragState st, bool& accept) {
    accept = false;
    log.push_back(std::string("refuse ") + states[st]);
  };

  TMouseDriver mouse;
  // Within the threshold the press is still a click candidate, so no drag yet.
  mouse.Press(source, 10, 10);
  mouse.Move(source, 12, 11);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(source->Dragging());
  mouse.Move(source, 120, 20);  // over target (positions relative to the source)
  EXPECT_TRUE(source->Dragging());
  mouse.Move(source, 130, 25);
  mouse.Release(source, 130, 25);
  EXPECT_FALSE(source->Dragging());
  EXPECT_EQ(log, (std::vector<std::string>{"start", "over enter 20,20", "over move 30,25", "drop 30,25",
                                           "end target 30,25"}));

  // Dropped where the control refuses: no drop, the end reports no target.
  log.clear();
  mouse.Press(source, 10, 10);
  mouse.Move(source, 120, 20);
  mouse.Move(source, 250, 20);
  mouse.Release(source, 250, 20);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "over enter 20,20", "over leave 150,20", "refuse enter",
                                           "end none 0,0"}));
  // A plain click on the source is still a click.
  log.clear();
  source->Log.clear();
  mouse.Click(source, 50, 50);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(source->Log, (std::vector<std::string>{"Click", "Up L {} 50,50"}));
}

// --- ownership ----------------------------------------------------------------------

TEST_F(ControlsTest, OwnerFreesItsControlsAndTheParentForgetsThem) {
  auto owner = std::make_unique<TComponent>();
  QWidget host;
  QPointer<TProbe> a = new TProbe(owner.get());
  QPointer<TProbe> b = new TProbe(owner.get());
  a->SetParent(&host);
  b->SetParent(&host);
  ASSERT_EQ(owner->ComponentCount(), 2);
  owner.reset();
  EXPECT_TRUE(a.isNull());
  EXPECT_TRUE(b.isNull());
  EXPECT_TRUE(host.children().isEmpty());
}

TEST_F(ControlsTest, ParentFreesItsChildControlsAndTheOwnerForgetsThem) {
  TComponent owner;
  auto host = std::make_unique<QWidget>();
  auto* a = new TProbe(&owner);
  a->SetParent(host.get());
  auto* sub = new TComponent(a);  // owned by the control: goes with it
  sub->SetName("Sub");
  ASSERT_EQ(owner.ComponentCount(), 1);
  host.reset();
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST_F(ControlsTest, ControlThatIsBothOwnerAndParentOfAnotherFreesItOnce) {
  // Both paths point at the inner control; it must be destroyed exactly once,
  // whichever way the outer one goes. LeakSanitizer and ASan catch a miss.
  for (bool throughOwner : {false, true}) {
    SCOPED_TRACE(throughOwner ? "outer freed by its owner" : "outer freed directly");
    auto root = std::make_unique<TComponent>();
    auto* outer = new TProbe(root.get());
    QPointer<TProbe> inner = new TProbe(outer);
    inner->SetParent(outer);
    QPointer<TProbe> grandchild = new TProbe(inner);
    grandchild->SetParent(outer);  // parent and owner differ
    std::vector<std::string> notified;
    struct TWatcher : TComponent {
      std::vector<std::string>* Log;
      void Notification(TComponent* c, TOperation op) override {
        if (op == opRemove) Log->push_back(c->Name());
        TComponent::Notification(c, op);
      }
    } watcher;
    watcher.Log = &notified;
    inner->SetName("Inner");
    inner->FreeNotification(&watcher);
    if (throughOwner) {
      root.reset();
    } else {
      delete outer;
      EXPECT_EQ(root->ComponentCount(), 0);
    }
    EXPECT_TRUE(inner.isNull());
    EXPECT_TRUE(grandchild.isNull());
    EXPECT_EQ(notified, (std::vector<std::string>{"Inner"}));
  }
}

// --- registry -------------------------------------------------------------------------

class TPublishingControl : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info = PublishGraphicControlMembers(
        TClassInfo::Derive<TPublishingControl>("TPublishingControl", TGraphicControl::StaticClassInfo()));
    return info;
  }
};

std::vector<std::string> Names(const std::vector<const TPropInfo*>& props) {
  std::vector<std::string> out;
  for (const TPropInfo* p : props) out.push_back(p->Name());
  return out;
}

TEST_F(ControlsTest, ControlsPublishTheBaseMembersAndDerivedControlsTheRest) {
  EXPECT_EQ(Names(TGraphicControl::StaticClassInfo().Properties()),
            (std::vector<std::string>{"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint"}));
  EXPECT_TRUE(TGraphicControl::StaticClassInfo().Events().empty());
  EXPECT_EQ(Names(TPublishingControl::StaticClassInfo().Properties()),
            (std::vector<std::string>{"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "Enabled",
                                      "ShowHint", "Visible"}));
  EXPECT_EQ(Names(TPublishingControl::StaticClassInfo().Events()),
            (std::vector<std::string>{"OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnMouseDown",
                                      "OnMouseMove", "OnMouseUp"}));
}

TEST_F(ControlsTest, PublishedMembersAreReachableThroughTheRegistry) {
  TPublishingControl control;
  SetOrdProp(&control, "Width", 64);
  SetOrdProp(&control, "Height", 32);
  EXPECT_EQ(control.FrontImage().size(), QSize(64, 32));
  SetPropValue(&control, "Cursor", "crCross");
  EXPECT_EQ(control.Cursor(), crCross);
  EXPECT_EQ(GetPropValue(&control, "Cursor"), "crCross");
  SetStrProp(&control, "Hint", "tip");
  EXPECT_EQ(control.Hint(), "tip");
  SetPropValue(&control, "Enabled", "False");
  EXPECT_FALSE(control.Enabled());
  EXPECT_TRUE(IsDefaultPropValue(&control, GetPropInfo(&control, "Visible")));
  EXPECT_EQ(GetPropInfo(&control, "OnMouseDown")->PropType().Name(), "TMouseEvent");

  int downs = 0;
  SetMethodProp(&control, "OnMouseDown",
                TMethod::Make(TMouseEvent([&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; })));
  SetOrdProp(&control, "Enabled", 1);
  TMouseDriver mouse;
  mouse.Press(&control, 3, 3);
  EXPECT_EQ(downs, 1);
  // A handler of another event type is refused.
  EXPECT_THROW(SetMethodProp(&control, "OnMouseDown", TMethod::Make(TNotifyEvent([](TObject*) {}))),
               EPropertyError);
}

TEST_F(ControlsTest, ExtremeBoundsThroughTheRegistryStayWithinAWidgetsRange) {
  // Every edge must stay a valid int, whatever a property editor writes.
  struct TCase {
    const char* Prop;
    int64_t Value;
  };
  const TCase cases[] = {{"Left", INT_MAX}, {"Top", INT_MAX}, {"Left", INT_MIN}, {"Top", INT_MIN},
                         {"Width", INT_MAX}, {"Height", INT_MAX}, {"Left", 2147483647}, {"Top", -2147483647}};
  for (const TCase& c : cases) {
    TPublishingControl control;
    control.SetBounds(5, 6, 40, 30);
    SetOrdProp(&control, c.Prop, c.Value);
    const TRect b = control.BoundsRect();
    EXPECT_EQ(b.Right - b.Left, control.Width()) << c.Prop << c.Value;
    EXPECT_EQ(b.Bottom - b.Top, control.Height()) << c.Prop << c.Value;
    EXPECT_LE(std::abs(int64_t(control.Left())), QWIDGETSIZE_MAX) << c.Prop << c.Value;
    EXPECT_LE(std::abs(int64_t(control.Top())), QWIDGETSIZE_MAX) << c.Prop << c.Value;
    // The far side of the range, as close to the value as a widget goes.
    const int64_t read = GetOrdProp(&control, c.Prop);
    EXPECT_EQ(read > 0, c.Value > 0) << c.Prop << c.Value;
    EXPECT_GE(std::abs(read), std::min<int64_t>(QWIDGETSIZE_MAX, std::abs(c.Value))) << c.Prop << c.Value;
  }
}

TEST_F(ControlsTest, ShiftStateHasTheClassLibrarysElementOrder) {
  const TTypeInfo& type = TypeInfoOf<TShiftState>();
  EXPECT_EQ(type.Kind(), tkSet);
  const TShiftState s{ssShift, ssCtrl, ssDouble};
  EXPECT_EQ(s.Bits(), 0b1000101);
  EXPECT_EQ(SetToString(type, s.Bits()), "ssShift,ssCtrl,ssDouble");
  EXPECT_EQ(s - TShiftState{ssCtrl}, (TShiftState{ssShift, ssDouble}));
  EXPECT_EQ((s * TShiftState{ssCtrl, ssAlt}), TShiftState{ssCtrl});
}

}  // namespace

// --- controls larger than any image -------------------------------------------------

TEST_F(ControlsTest, FrontImageStaysBoundedWhateverTheControlsSize) {
  // A host may size a control to millions of pixels (a drawing at a huge zoom):
  // the control keeps that size, for scrolling, but its front image is capped.
  constexpr int side = TGraphicControl::MaxFrontSide;
  constexpr int capped = int(TGraphicControl::MaxFrontPixels / side);
  struct TCase {
    int W, H;
    QSize Front;
  };
  const TCase cases[] = {
      {300, 200, {300, 200}},
      {side, 17, {side, 17}},
      {20000, 30, {side, 30}},
      {30, 1000000000, {30, side}},
      {11225197, 7937008, {side, capped}},
      {1000000000, 1000000000, {side, capped}},
  };
  TProbe probe;
  for (const TCase& c : cases) {
    probe.SetBounds(0, 0, c.W, c.H);
    EXPECT_EQ(probe.Width(), std::min(c.W, QWIDGETSIZE_MAX)) << c.W;
    EXPECT_EQ(probe.Height(), std::min(c.H, QWIDGETSIZE_MAX)) << c.H;
    probe.Repaint();
    const QImage& front = probe.FrontImage();
    ASSERT_EQ(front.size(), c.Front) << c.W << " x " << c.H;
    EXPECT_EQ(TMouseDriver::PixelAt(front, c.Front.width() - 1, c.Front.height() - 1), clWhite);
  }
  // Back to an ordinary size, the front image follows the control again.
  probe.SetBounds(0, 0, 50, 40);
  EXPECT_EQ(probe.FrontImage().size(), QSize(50, 40));
}

// --- the visible part of a control -----------------------------------------------

namespace {

// Paints 16-pixel blocks whose colour follows their control coordinates, and
// records the area of every paint.
class TCheckerProbe : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  static TColor ColorAt(int x, int y) { return (((x >> 4) + (y >> 4)) & 1) ? clNavy : clYellow; }
  std::vector<TRect> Painted;
  QRegion Blitted;  // what the paint events asked for, since last emptied

 protected:
  void paintEvent(QPaintEvent* e) override {
    Blitted += e->region();
    TGraphicControl::paintEvent(e);
  }
  void Paint() override {
    TCanvas& c = Canvas();
    const TRect r = c.ClipRect();
    Painted.push_back(r);
    c.Brush().SetStyle(bsSolid);
    for (int y = r.Top & ~15; y < r.Bottom; y += 16)
      for (int x = r.Left & ~15; x < r.Right; x += 16) {
        c.Brush().SetColor(ColorAt(x, y));
        c.FillRect(Rect(x, y, x + 16, y + 16));
      }
  }
};

// Every 5th pixel of the front image shows the block pattern of its control point.
::testing::AssertionResult ShowsPattern(TCheckerProbe& probe) {
  const QImage front = probe.FrontImage().copy();
  const TPoint o = probe.FrontOrigin();
  for (int y = 0; y < front.height(); y += 5)
    for (int x = 0; x < front.width(); x += 5)
      if (TMouseDriver::PixelAt(front, x, y) != TCheckerProbe::ColorAt(o.X + x, o.Y + y))
        return ::testing::AssertionFailure() << "front pixel " << x << "," << y << " (control " << o.X + x << ","
                                             << o.Y + y << ")";
  return ::testing::AssertionSuccess();
}

class VisiblePart : public ControlsTest {
 protected:
  VisiblePart() {
    host.resize(300, 200);
    probe = new TCheckerProbe();  // owned by host
    probe->SetParent(&host);
  }
  static constexpr int kHuge = 5000000;

  struct TScrollCase {
    int Left, Top;
    std::vector<TRect> Strips;  // from the top down
  };
  // From the control at (-1000, -1000), painted, scrolls to each place in turn: what
  // is painted there are the strips, and the part shown shows the control's pattern.
  void ScrollThrough(const std::vector<TScrollCase>& cases) {
    probe->SetBounds(-1000, -1000, kHuge, kHuge);
    probe->Update();
    for (const TScrollCase& c : cases) {
      probe->SetBounds(c.Left, c.Top, kHuge, kHuge);
      probe->Painted.clear();
      probe->Update();
      std::vector<TRect> painted = probe->Painted;
      std::sort(painted.begin(), painted.end(), [](const TRect& a, const TRect& b) { return a.Top < b.Top; });
      EXPECT_EQ(painted, c.Strips) << c.Left << "," << c.Top;
      EXPECT_TRUE(ShowsPattern(*probe)) << c.Left << "," << c.Top;
      EXPECT_EQ(probe->FrontImage().size(), QSize(300, 200)) << c.Left << "," << c.Top;
    }
  }

  QWidget host;
  TCheckerProbe* probe;
};

}  // namespace

TEST_F(VisiblePart, AHugeControlKeepsAndPaintsOnlyWhatItsParentShows) {
  struct TCase {
    int Left, Top;
    TRect Visible;
  };
  const TCase cases[] = {
      {0, 0, Rect(0, 0, 300, 200)},
      {-2000000, -3000000, Rect(2000000, 3000000, 2000300, 3000200)},
      {300 - kHuge, 200 - kHuge, Rect(kHuge - 300, kHuge - 200, kHuge, kHuge)},  // the far corner
      {100, 50, Rect(0, 0, 200, 150)},                                             // partly inside the parent
      {400, 0, Rect(0, 0, 0, 0)},                                                  // wholly outside: nothing
  };
  for (const TCase& c : cases) {
    probe->SetBounds(c.Left, c.Top, kHuge, kHuge);
    probe->Painted.clear();
    probe->Update();
    EXPECT_EQ(probe->VisibleRect(), c.Visible) << c.Left;
    EXPECT_EQ(probe->FrontImage().size(), QSize(c.Visible.Right - c.Visible.Left, c.Visible.Bottom - c.Visible.Top))
        << c.Left;
    EXPECT_EQ(probe->FrontOrigin(), Point(c.Visible.Left, c.Visible.Top)) << c.Left;
    if (c.Visible.Right > c.Visible.Left) {
      EXPECT_EQ(probe->Painted, (std::vector<TRect>{c.Visible})) << c.Left;
    } else {
      EXPECT_TRUE(probe->Painted.empty()) << c.Left;
    }
    EXPECT_TRUE(ShowsPattern(*probe)) << c.Left;
  }
}

// A strip that comes into view along a whole edge is painted on beyond the edge to
// PaintAhead, so that the next steps the same way find their pixels painted.
constexpr int kAhead = TGraphicControl::PaintAhead;
constexpr int kMargin = TGraphicControl::FrontMargin;
static_assert(kMargin >= 2 * kAhead, "the steps below reach the image's edge in a strip no narrower than kAhead");

TEST_F(VisiblePart, ScrollingPaintsOnlyTheStripThatComesIntoViewAndWhatLiesJustBeyond) {
  ScrollThrough({
      {-1010, -1000, {Rect(1300, 1000, 1300 + kAhead, 1200)}},  // 10 px to the left: a strip on the right
      {-1010, -995, {Rect(1010, 1000 - kAhead, 1310, 1000)}},   // 5 px down: a strip at the top
      // The column on the right came in painted; rows 1195 to 1200, shown at first,
      // are still kept.
      {-1011, -1046, {Rect(1011, 1200, 1311, 1200 + kAhead)}},
      {-50000, -1046, {Rect(50000, 1046, 50300, 1246)}},  // a jump: everything shown is new
  });
}

TEST_F(VisiblePart, ScrollingBackOverWhatWasShownPaintsNothing) {
  ScrollThrough({
      {-1040, -1000, {Rect(1300, 1000, 1300 + kAhead, 1200)}},
      {-1000 - kAhead, -1000, {}},  // on over what was painted beyond the edge
      {-1000, -1000, {}},           // back: all of it kept
      {-1020, -1000, {}},
      // On to the image's edge in a step narrower than the window, painting what
      // comes into view, then past it.
      {-1000 - kMargin, -1000, {Rect(1300 + kAhead, 1000, 1300 + kMargin, 1200)}},
      {-1001 - kMargin, -1000, {Rect(1300 + kMargin, 1000, 1300 + kMargin + kAhead, 1200)}},
      // The image moved with its pixels, centred on the part then shown: of the
      // start, only the column it left behind is painted again, and on to the left.
      {-1000, -1000, {Rect(1001 - kAhead, 1000, 1001, 1200)}},
  });
}

// What is painted ahead of a strip is thrown away when the whole control is painted
// again before the next step: a strip that follows such a repaint, after a strip
// that did too, is painted alone; strips that follow each other are painted ahead.
TEST_F(VisiblePart, StripsBetweenWholeRepaintsAreNotPaintedAhead) {
  probe->SetBounds(-1000, -1000, kHuge, kHuge);
  probe->Update();
  struct TStep {
    int Left;
    bool RepaintedBefore;
    TRect Strip;
  };
  const TStep steps[] = {
      {-1010, true, Rect(1300, 1000, 1300 + kAhead, 1200)},  // the first strip, ahead
      {-1020, true, Rect(1310, 1000, 1320, 1200)},           // the ahead was thrown away
      {-1030, true, Rect(1320, 1000, 1330, 1200)},
      {-1040, false, Rect(1330, 1000, 1330 + kAhead, 1200)},  // strips in a row again
      {-1030 - kAhead, false, {}},                             // on over what was painted ahead
  };
  for (const TStep& s : steps) {
    if (s.RepaintedBefore) {
      probe->Invalidate();
      probe->Update();
    }
    probe->SetBounds(s.Left, -1000, kHuge, kHuge);
    probe->Painted.clear();
    probe->Update();
    const std::vector<TRect> expected = s.Strip.Right > s.Strip.Left ? std::vector<TRect>{s.Strip} : std::vector<TRect>{};
    EXPECT_EQ(probe->Painted, expected) << s.Left;
    EXPECT_TRUE(ShowsPattern(*probe)) << s.Left;
  }
}

TEST_F(VisiblePart, OutlinesDrawnBetweenPaintsStayWhereTheyWereDrawn) {
  probe->SetBounds(-1000, -1000, kHuge, kHuge);
  probe->Update();
  auto band = [&] {
    TCanvas& c = probe->Canvas();
    c.Brush().SetStyle(bsClear);
    c.Pen().SetMode(pmXor);
    c.Pen().SetColor(clWhite);
    c.Rectangle(1050, 1040, 1120, 1110);  // control coordinates
  };
  band();
  EXPECT_FALSE(ShowsPattern(*probe));
  const QImage front = probe->FrontImage();
  EXPECT_NE(TMouseDriver::PixelAt(front, 50, 40), TCheckerProbe::ColorAt(1050, 1040));
  // Scrolled between the two strokes, the second still takes the first away.
  probe->SetBounds(-1007, -1003, kHuge, kHuge);
  band();
  probe->Painted.clear();
  probe->Update();  // only the strips that came into view
  EXPECT_EQ(probe->Painted.size(), 2u);
  EXPECT_TRUE(ShowsPattern(*probe));
}

TEST_F(VisiblePart, InvalidatingAPartPaintsThatPartOnly) {
  probe->SetBounds(-1000, -1000, kHuge, kHuge);
  probe->Update();
  struct TCase {
    std::vector<TRect> Invalid;
    std::vector<TRect> Painted;
  };
  const TCase cases[] = {
      {{Rect(1100, 1100, 1120, 1130)}, {Rect(1100, 1100, 1120, 1130)}},
      {{Rect(1120, 1130, 1100, 1100)}, {Rect(1100, 1100, 1120, 1130)}},  // corners in any order
      {{Rect(900, 1100, 1010, 1110)}, {Rect(1000, 1100, 1010, 1110)}},   // cut to the visible part
      {{Rect(0, 0, 500, 500), Rect(-5, 7, INT_MAX, INT_MAX)}, {Rect(1000, 1000, 1300, 1200)}},
      {{Rect(0, 0, 999, 999)}, {}},  // nothing visible to paint
      // Two boxes close together paint as one, far apart each on its own.
      {{Rect(1000, 1000, 1010, 1010), Rect(1012, 1000, 1020, 1010)}, {Rect(1000, 1000, 1020, 1010)}},
      {{Rect(1000, 1000, 1010, 1010), Rect(1280, 1190, 1290, 1200)},
       {Rect(1000, 1000, 1010, 1010), Rect(1280, 1190, 1290, 1200)}},
  };
  for (const TCase& c : cases) {
    probe->Painted.clear();
    for (const TRect& r : c.Invalid) probe->Invalidate(r);
    probe->Update();
    EXPECT_EQ(probe->Painted, c.Painted) << c.Invalid[0].Left;
    EXPECT_TRUE(ShowsPattern(*probe));
  }
}

TEST_F(VisiblePart, OnScreenTheVisiblePartIsPaintedAtAnyScroll) {
  host.show();
  for (QPoint at : {QPoint(0, 0), QPoint(-2000000, -3000000), QPoint(300 - kHuge, 200 - kHuge)}) {
    probe->SetBounds(at.x(), at.y(), kHuge, kHuge);
    QApplication::processEvents();
    const QImage shot = host.grab().toImage();
    for (QPoint p : {QPoint(0, 0), QPoint(150, 100), QPoint(299, 199), QPoint(17, 190)})
      EXPECT_EQ(TMouseDriver::PixelAt(shot, p.x(), p.y()), TCheckerProbe::ColorAt(p.x() - at.x(), p.y() - at.y()))
          << at.x() << ": " << p.x() << "," << p.y();
  }
}

TEST_F(VisiblePart, AnOutlineDrawnFarIntoAScrolledControlBlitsOnlyItsBox) {
  host.show();
  probe->SetBounds(-1000000, -2000000, kHuge, kHuge);
  QApplication::processEvents();
  probe->Blitted = QRegion();
  TCanvas& c = probe->Canvas();
  c.Brush().SetStyle(bsClear);
  c.Pen().SetMode(pmXor);
  c.Pen().SetColor(clWhite);
  c.Rectangle(1000050, 2000040, 1000120, 2000110);
  QApplication::processEvents();
  const QRect blitted = probe->Blitted.boundingRect();
  EXPECT_TRUE(blitted.contains(QRect(1000050, 2000040, 70, 70)));
  EXPECT_TRUE(QRect(1000046, 2000036, 78, 78).contains(blitted));
  const QImage shot = host.grab().toImage();
  EXPECT_NE(TMouseDriver::PixelAt(shot, 50, 40), TCheckerProbe::ColorAt(1000050, 2000040));
  EXPECT_EQ(TMouseDriver::PixelAt(shot, 51, 41), TCheckerProbe::ColorAt(1000051, 2000041));
}

// --- painting straight into the window -------------------------------------------

// Where the window's pixels differ from the probe's pattern, as a whole repaint
// would show it; checks every pixel the control shows.
::testing::AssertionResult WindowShowsPattern(QWidget& window, TCheckerProbe& probe) {
  auto* shown = dynamic_cast<QImage*>(window.backingStore()->paintDevice());
  if (!shown) return ::testing::AssertionFailure() << "the window has no image";
  const QRect control = QRect(probe.mapTo(&window, QPoint(0, 0)), probe.size()) & window.rect();
  for (int y = control.top(); y <= control.bottom(); ++y)
    for (int x = control.left(); x <= control.right(); ++x) {
      const QRgb p = shown->pixel(x, y);
      const QPoint at = probe.mapFrom(&window, QPoint(x, y));
      if (RGB(qRed(p), qGreen(p), qBlue(p)) != TCheckerProbe::ColorAt(at.x(), at.y()))
        return ::testing::AssertionFailure() << "window pixel " << x << "," << y;
    }
  return ::testing::AssertionSuccess();
}

// A shown control paints what its window asks for straight into the window's
// pixels, and keeps no picture of its own.
TEST_F(VisiblePart, AShownControlPaintsStraightIntoItsWindowWhatTheWindowAsks) {
  probe->SetBounds(-1000, -1000, kHuge, kHuge);
  host.show();
  QApplication::processEvents();
  EXPECT_EQ(probe->FrontBytes(), 0u);
  EXPECT_EQ(probe->FrontAllocations(), 0u);
  EXPECT_TRUE(WindowShowsPattern(host, *probe));
  // A part invalidated is painted there alone, and a grab of the window paints
  // into the grab's picture without the control keeping one afterwards.
  probe->Painted.clear();
  probe->Invalidate(Rect(1100, 1100, 1130, 1120));
  QApplication::processEvents();
  EXPECT_EQ(probe->Painted, (std::vector<TRect>{Rect(1100, 1100, 1130, 1120)}));
  EXPECT_TRUE(WindowShowsPattern(host, *probe));
  const QImage shot = host.grab().toImage();
  const QPoint o = probe->pos();
  EXPECT_EQ(TMouseDriver::PixelAt(shot, 150, 100), TCheckerProbe::ColorAt(150 - o.x(), 100 - o.y()));
  EXPECT_EQ(TMouseDriver::PixelAt(shot, 299, 199), TCheckerProbe::ColorAt(299 - o.x(), 199 - o.y()));
  EXPECT_EQ(probe->FrontBytes(), 0u);
}

// Drawing between paints needs the picture under it (an XOR outline takes itself
// away again): a control that painted straight into its window first takes a front
// image, painted once whole, and the outline goes over the picture.
TEST_F(VisiblePart, DrawnOnBetweenPaintsAControlPaintedStraightTakesItsPictureFirst) {
  probe->SetBounds(-1000, -1000, kHuge, kHuge);
  host.show();
  QApplication::processEvents();
  ASSERT_EQ(probe->FrontBytes(), 0u);
  probe->Painted.clear();
  auto band = [&] {
    TCanvas& c = probe->Canvas();
    c.Brush().SetStyle(bsClear);
    c.Pen().SetMode(pmXor);
    c.Pen().SetColor(clWhite);
    c.Rectangle(1050, 1040, 1120, 1110);
  };
  band();
  EXPECT_EQ(probe->Painted, (std::vector<TRect>{Rect(1000, 1000, 1300, 1200)}));
  EXPECT_GT(probe->FrontBytes(), 0u);
  QApplication::processEvents();
  EXPECT_EQ(probe->Painted.size(), 1u);  // the outline was blitted, not painted over
  EXPECT_FALSE(WindowShowsPattern(host, *probe));
  auto* shown = dynamic_cast<QImage*>(host.backingStore()->paintDevice());
  ASSERT_NE(shown, nullptr);
  const QPoint corner = probe->mapTo(&host, QPoint(1050, 1040));
  const QRgb p = shown->pixel(corner);
  EXPECT_NE(RGB(qRed(p), qGreen(p), qBlue(p)), TCheckerProbe::ColorAt(1050, 1040));
  band();
  QApplication::processEvents();
  EXPECT_TRUE(WindowShowsPattern(host, *probe));
  EXPECT_EQ(probe->Painted.size(), 1u);
}

// The window's own pixels are the only picture of a shown control that nothing
// draws on between paints: showing it allocates about the window's pixels, not the
// window's and a front image's with its margins besides.
TEST_F(ControlsTest, AShownControlAllocatesNoPictureBesidesItsWindows) {
  if (!AllocatorCountsBytes()) GTEST_SKIP() << "the allocator keeps its own books";
  {
    // The platform's first window makes what every later one shares.
    QWidget first;
    first.resize(100, 100);
    first.show();
    QApplication::processEvents();
  }
  constexpr int kW = 1200, kH = 800;
  QWidget host;
  host.resize(kW, kH);
  auto* probe = new TProbe();  // owned by host
  probe->SetParent(&host);
  probe->SetBounds(-5000, -5000, 20000, 20000);
  const size_t before = AllocatedBytes();
  host.show();
  QApplication::processEvents();
  const size_t grown = AllocatedBytes() - std::min(before, AllocatedBytes());
  const size_t window = size_t(kW) * kH * sizeof(uint32_t);
  EXPECT_GE(probe->PaintCount, 1);
  EXPECT_LT(grown, window + window / 4) << grown << " bytes for a window of " << window;
}

TEST_F(ControlsTest, AControlSizedButNeverShownOrPaintedHoldsNoFrontImage) {
  QWidget host;
  host.resize(300, 200);
  auto* probe = new TProbe();  // owned by host once parented
  // Sized, invalidated and measured with before it has a parent, as a drawing is
  // built before it is hosted: nothing is drawn, so nothing is kept.
  probe->SetBounds(0, 0, 8000, 4000);
  probe->Invalidate();
  probe->Invalidate(Rect(10, 10, 500, 500));
  probe->Canvas().Font().SetHeight(-13);
  EXPECT_GT(probe->Canvas().TextWidth("measured"), 0);
  EXPECT_EQ(probe->FrontBytes(), 0u);
  probe->SetParent(&host);
  EXPECT_EQ(probe->FrontBytes(), 0u);
  EXPECT_EQ(probe->PaintCount, 0);
  // Shown, it paints straight into the window and still keeps nothing.
  host.show();
  QApplication::processEvents();
  EXPECT_GE(probe->PaintCount, 1);
  EXPECT_EQ(probe->FrontBytes(), 0u);
  // Drawn on between paints, it takes an image of what its parent shows and the
  // margins around it.
  probe->Canvas().Rectangle(1, 1, 5, 5);
  constexpr size_t kMargins = 2 * TGraphicControl::FrontMargin;
  EXPECT_GT(probe->FrontBytes(), 0u);
  EXPECT_LE(probe->FrontBytes(), (300 + kMargins) * (200 + kMargins) * sizeof(uint32_t));
  EXPECT_EQ(probe->FrontAllocations(), 1u);
}

TEST_F(VisiblePart, ZoomsAndJumpsAtAnUnchangedWindowReuseTheFrontImage) {
  host.show();
  probe->SetBounds(-1000, -1000, kHuge, kHuge);
  QApplication::processEvents();
  // Read between paints, the picture is kept in a front image from then on.
  probe->FrontImage();
  const uint64_t made = probe->FrontAllocations();
  const size_t bytes = probe->FrontBytes();
  ASSERT_EQ(made, 1u);
  // A zoom changes the control's size and place and paints it all again; a jump
  // shows a part far from the last. Smaller controls fit in the pixels kept.
  const QRect steps[] = {
      {-3000, -2000, kHuge / 2, kHuge / 2},  // zoom out, re-centred
      {-7000, -5000, kHuge, kHuge},          // zoom in
      {-900000, -40, kHuge, kHuge},          // a jump
      {-100, -80, 800, 600},                 // the control a little larger than the window
      {-1200, -1100, 3000, 2500},
  };
  for (const QRect& s : steps) {
    probe->SetBounds(s.x(), s.y(), s.width(), s.height());
    probe->Invalidate();
    QApplication::processEvents();
    EXPECT_EQ(probe->FrontAllocations(), made) << s.x();
    EXPECT_EQ(probe->FrontBytes(), bytes) << s.x();
    EXPECT_TRUE(ShowsPattern(*probe)) << s.x();
    const QImage shot = host.grab().toImage();
    EXPECT_EQ(TMouseDriver::PixelAt(shot, 150, 100), TCheckerProbe::ColorAt(150 - s.x(), 100 - s.y())) << s.x();
  }
}

namespace {

// Fills the part being painted, within FillBox, with FillColor straight into the
// front image.
class TFillProbe : public TGraphicControl {
 public:
  // Opaque: the base fills nothing first, so a pixel left unfilled keeps its colour.
  TFillProbe() : TGraphicControl(nullptr) { SetControlStyle(ControlStyle() | ControlStyleBit(csOpaque)); }
  TRect FillBox = Rect(-100000, -100000, 100000, 100000);
  TColor FillColor = clWhite;

 protected:
  void Paint() override { FillPaintPart(FillBox, FillColor); }
};

}  // namespace

// White goes by whole rows or by row pieces, other colours pixel by pixel: each
// fills exactly the part being painted, within the box it is given.
TEST_F(ControlsTest, FillingThePaintedPartSetsExactlyItsPixels) {
  TFillProbe probe;
  probe.SetBounds(0, 0, 100, 60);
  struct TStep {
    const char* Name;
    TColor Color;
    TRect Box, Invalidated;  // an empty Invalidated repaints the whole control
    TRect Filled;            // what must show Color; the rest keeps the step before's
  };
  const TRect all = Rect(0, 0, 100, 60), none = Rect(0, 0, 0, 0);
  const TStep steps[] = {
      {"all navy", clNavy, all, none, all},
      {"a white piece of some rows", clWhite, all, Rect(10, 5, 40, 25), Rect(10, 5, 40, 25)},
      {"all white", clWhite, all, none, all},
      {"a red box inside a whole repaint", clRed, Rect(20, 10, 30, 20), none, Rect(20, 10, 30, 20)},
      {"white beyond the piece painted", clWhite, Rect(0, 0, 100, 30), Rect(50, 20, 90, 50), Rect(50, 20, 90, 30)},
  };
  QImage before;
  for (const TStep& s : steps) {
    probe.FillColor = s.Color;
    probe.FillBox = s.Box;
    if (s.Invalidated.Right > s.Invalidated.Left)
      probe.Invalidate(s.Invalidated);
    else
      probe.Invalidate();
    probe.Update();
    const QImage front = probe.FrontImage();
    ASSERT_EQ(front.size(), QSize(100, 60)) << s.Name;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 100; ++x) {
        const bool filled = x >= s.Filled.Left && x < s.Filled.Right && y >= s.Filled.Top && y < s.Filled.Bottom;
        if (filled) {
          ASSERT_EQ(TMouseDriver::PixelAt(front, x, y), s.Color) << s.Name << " at " << x << "," << y;
        } else if (!before.isNull()) {
          ASSERT_EQ(front.pixel(x, y), before.pixel(x, y)) << s.Name << " at " << x << "," << y;
        }
      }
    before = front.copy();
  }
}
