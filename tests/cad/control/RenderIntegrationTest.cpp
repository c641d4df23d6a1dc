// A whole drawing rendered by the control: several layers (one hidden), boxes
// filled with gradients (one of them flipped), a background colour and a centred
// background bitmap, the line grid and the handles of the selection. The pixels
// that the drawing rules fix are checked one by one; the click and rubber-band
// picks are checked against the same drawing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/Bitmap.h"
#include "CadHost.h"
#include "CadMouse.h"
#include "shapes/Rectangle.h"
#include "RenderHelper.h"
#include "io/Streams.h"

namespace {

const TColor kBack = RGB(250, 245, 230);
const TColor kBmpLeft = RGB(10, 200, 10);
const TColor kBmpRight = RGB(10, 10, 200);
const TColor kHot = clFuchsia;

// Ramp entry i between two colours, channel by channel, truncating toward zero.
TColor RampOf(TColor b, TColor e, int i) {
  auto ch = [&](int bc, int ec) { return bc + (i * (ec - bc)) / 255; };
  return RGB(ch(GetRValue(b), GetRValue(e)), ch(GetGValue(b), GetGValue(e)), ch(GetBValue(b), GetBValue(e)));
}

struct RenderIntegration : ::testing::Test {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  int top = -1, hidden = -1;
  TMyShape* a = nullptr;  // layer 0: horizontal black-to-white ramp over exactly 256 pixels
  TMyShape* e = nullptr;  // layer 0: solid green, partly under b
  TMyShape* b = nullptr;  // layer "Top": diagonal pattern at its own size, flipped horizontally
  TMyShape* c = nullptr;  // layer "Hidden": solid red

  TMyShape* Box(int l, int t, int r, int btm) {
    std::unique_ptr<TMyShape> s = cad.CreateShapeByClassName("TMyRectangle");
    return host.AddShape({{float(l), float(t)}, {float(r), float(t)}, {float(r), float(btm)}, {float(l), float(btm)}},
                         std::move(s));
  }

  void SetUp() override {
    cad.SetColorOfBackGround(kBack);
    cad.SetColorOfHot(kHot);
    TBitmap bk(100, 60, pf24bit);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 100; ++x) bk.SetPixel(x, y, x < 50 ? kBmpLeft : kBmpRight);
    cad.SetBkBitmap(&bk);
    ASSERT_EQ(cad.BkBitmapMode(), Center);

    a = Box(20, 20, 276, 80);
    a->Brush()->SetStyle(bsClear);
    a->SetColorBegin(clBlack);
    a->SetColorEnd(clWhite);
    a->SetGradientStyle(gsLinearV);
    e = Box(240, 120, 300, 180);
    e->Brush()->SetColor(clGreen);

    top = cad.AddLayer("Top", true);
    b = Box(260, 140, 388, 269);
    b->Brush()->SetStyle(bsClear);
    b->SetColorBegin(clWhite);
    b->SetColorEnd(clBlue);
    b->SetGradientStyle(gsDiagonalLF);
    b->SetIsFlipHorz(true);

    hidden = cad.AddLayer("Hidden", true);
    c = Box(30, 150, 110, 230);
    c->Brush()->SetColor(clRed);
    cad.HideLayer(hidden);
    cad.SetCurrentLayer(top);
    ASSERT_TRUE(a && e && b && c);
    ASSERT_EQ(top, 1);
    ASSERT_EQ(hidden, 2);
    ASSERT_EQ(b->LayerId, top);
    ASSERT_EQ(c->LayerId, hidden);
  }
  void TearDown() override { SetHandleFillColor(clLime); }

  // Counts the interior pixels of a box that differ from expected(x, y).
  template <class F>
  static int Mismatches(const QImage& img, int l, int t, int r, int btm, F expected) {
    int wrong = 0;
    for (int y = t; y < btm; ++y)
      for (int x = l; x < r; ++x)
        if (PixelOf(img, x, y) != expected(x, y)) ++wrong;
    return wrong;
  }
};

TEST_F(RenderIntegration, GradientsFillTheirBoxesPixelForPixel) {
  const QImage img = RenderControl(cad);
  // a: the 256 x 1 ramp stretched only vertically, so column k of the box is R[k].
  EXPECT_EQ(Mismatches(img, 21, 21, 276, 80, [](int x, int) { return RampOf(clBlack, clWhite, x - 20); }), 0);
  EXPECT_EQ(PixelOf(img, 20, 50), clBlack);  // the outline
  EXPECT_EQ(PixelOf(img, 276, 50), clBlack);
  // b: the 128 x 129 diagonal pattern at its own size, mirrored by the flip, so
  // pixel (x, y) of the box is R[y - (127 - x) + 127] = R[x + y].
  EXPECT_EQ(Mismatches(img, 261, 141, 388, 269,
                       [](int x, int y) { return RampOf(clWhite, clBlue, (x - 260) + (y - 140)); }),
            0);
  // e lies under b; its uncovered part is solid green.
  EXPECT_EQ(PixelOf(img, 250, 130), clGreen);
  EXPECT_EQ(PixelOf(img, 280, 160), RampOf(clWhite, clBlue, 40));
}

TEST_F(RenderIntegration, BackgroundBitmapGridAndHiddenLayer) {
  const QImage img = RenderControl(cad);
  // The 100 x 60 bitmap is centred: (400 - 100) div 2 = 150, (300 - 60) div 2 = 120.
  EXPECT_EQ(PixelOf(img, 151, 121), kBmpLeft);
  EXPECT_EQ(PixelOf(img, 205, 125), kBmpRight);
  EXPECT_EQ(PixelOf(img, 239, 178), kBmpRight);
  EXPECT_EQ(PixelOf(img, 149, 121), kBack);
  EXPECT_EQ(PixelOf(img, 151, 119), kBack);
  EXPECT_EQ(PixelOf(img, 250, 185), kBack);
  // Grid lines every 20 pixels from the control's origin, over the bitmap too.
  for (int x = 0; x < 400; x += 20) EXPECT_EQ(PixelOf(img, x, 290), clSilver) << x;
  for (int y = 0; y < 300; y += 20) EXPECT_EQ(PixelOf(img, 10, y), clSilver) << y;
  EXPECT_EQ(PixelOf(img, 41, 251), kBack);
  EXPECT_EQ(PixelOf(img, 160, 130), clSilver);
  EXPECT_EQ(PixelOf(img, 170, 175), kBmpLeft);
  // Nothing of the shape on the hidden layer: the grid and the background show.
  EXPECT_EQ(PixelOf(img, 70, 190), kBack);
  EXPECT_EQ(PixelOf(img, 60, 190), clSilver);
  EXPECT_EQ(PixelOf(img, 30, 170), kBack);  // where its outline would be
  cad.ShowLayer(hidden);
  const QImage shown = RenderControl(cad);
  EXPECT_EQ(PixelOf(shown, 70, 190), clRed);
  EXPECT_EQ(PixelOf(shown, 30, 170), clBlack);
}

TEST_F(RenderIntegration, HandlesOfTheSelectionOnly) {
  cad.SelectShape(a);
  cad.SelectShape(c);  // on the hidden layer: no handles
  const QImage img = RenderControl(cad);
  // Corner 0 of a at (20, 20): a box of half size HotSize 4, black border, filled
  // with the handle colour.
  EXPECT_EQ(PixelOf(img, 16, 16), clBlack);
  EXPECT_EQ(PixelOf(img, 23, 23), clBlack);
  EXPECT_EQ(Mismatches(img, 17, 17, 23, 23, [](int, int) { return kHot; }), 0);
  EXPECT_EQ(PixelOf(img, 24, 24), RampOf(clBlack, clWhite, 4));
  // The side handle at the middle of the top side (148, 20) and corner 2 (276, 80).
  EXPECT_EQ(PixelOf(img, 145, 17), kHot);
  EXPECT_EQ(PixelOf(img, 278, 82), kHot);
  // c's corner (30, 150) shows nothing.
  EXPECT_EQ(PixelOf(img, 27, 147), kBack);
  EXPECT_EQ(PixelOf(img, 31, 151), kBack);
  // Handles are drawn on the control, not into the off-screen picture.
  EXPECT_EQ(PixelOf(RenderArea(cad, Rect(0, 0, 400, 300)), 17, 17), kBack);
}

TEST_F(RenderIntegration, PartialRendersMatchTheFullRender) {
  cad.SelectShape(b);
  const QImage full = RenderArea(cad, Rect(0, 0, 400, 300));
  EXPECT_EQ(PixelOf(full, 240, 120), clBlack);  // the outlines are part of the comparison
  for (TRect clip : {Rect(250, 130, 340, 220), Rect(15, 15, 35, 35), Rect(140, 110, 261, 191), Rect(1, 3, 399, 297),
                     Rect(387, 268, 400, 300)}) {
    SCOPED_TRACE(std::to_string(clip.Left) + "," + std::to_string(clip.Top));
    EXPECT_EQ(RenderArea(cad, clip), Crop(full, clip));
  }
  // Through the control's own paint, a repaint of a part leaves the same picture,
  // handles included.
  const QImage screen = RenderControl(cad);
  EXPECT_EQ(RenderControlPart(cad, Rect(250, 130, 340, 220)), screen);
}

TEST_F(RenderIntegration, AReloadedDrawingRendersTheSame) {
  const QImage before = RenderArea(cad, Rect(0, 0, 400, 300));
  TMemoryStream stream;
  ASSERT_TRUE(cad.SaveToStream(stream));
  TCadHost other;
  TMyCAD& copy = other.CAD();
  copy.SetColorOfHot(kHot);
  copy.SetColorOfBackGround(cad.ColorOfBackGround());
  copy.SetBkBitmap(cad.BkBitmap());
  ASSERT_TRUE(copy.LoadFromStream(stream));
  ASSERT_EQ(copy.GetShapeCount(), 4);
  EXPECT_FALSE(copy.IsLayerVisible(hidden));
  // The flipped shape's pattern is mirrored again after the read.
  EXPECT_EQ(RenderArea(copy, Rect(0, 0, 400, 300)), before);
}

// ---- picking ----

TEST_F(RenderIntegration, ClickPicksTheTopmostPickableShape) {
  TCanvas& canvas = cad.Canvas();
  EXPECT_EQ(cad.FindShapeToPick(canvas, TPoint{280, 160}), b);  // b lies over e
  EXPECT_EQ(cad.FindShapeToPick(canvas, TPoint{250, 130}), e);
  EXPECT_EQ(cad.FindShapeToPick(canvas, TPoint{100, 50}), a);
  EXPECT_EQ(cad.FindShapeToPick(canvas, TPoint{70, 190}), nullptr);  // hidden layer
  EXPECT_EQ(cad.FindShapeToPick(canvas, TPoint{10, 290}), nullptr);  // empty paper
  // An already selected shape is passed over for the one beneath it.
  cad.SelectShape(b);
  EXPECT_EQ(cad.FindShapeToPick(canvas, TPoint{280, 160}), e);
  cad.ClearSelection();
  // Only the current layer's shapes once OperateAllLayer is off.
  cad.SetOperateAllLayer(false);
  EXPECT_EQ(cad.FindShapeToPick(canvas, TPoint{250, 130}), nullptr);
  EXPECT_EQ(cad.FindShapeToPick(canvas, TPoint{280, 160}), b);
  // Hit tests themselves ignore layers but not the shape's own visibility.
  EXPECT_TRUE(cad.HitTest(canvas, c, TPoint{70, 190}));
  c->SetVisible(false);
  EXPECT_FALSE(cad.HitTest(canvas, c, TPoint{70, 190}));
}

TEST_F(RenderIntegration, RubberBandSelectsTheShapesWhollyInside) {
  struct Case {
    TPoint From, To;
    bool OperateAllLayer;
    std::vector<TMyShape*> Expected;
  };
  // Dragged with the mouse: each band starts on empty paper.
  const std::vector<Case> dragged = {
      {{5, 5}, {395, 295}, true, {a, e, b}},  // c lies on the hidden layer
      {{395, 295}, {5, 5}, true, {a, e, b}},  // dragged the other way round
      {{230, 110}, {310, 190}, true, {e}},    // b sticks out
      {{5, 5}, {395, 295}, false, {b}},       // the current layer only
  };
  TCadMouse mouse(cad, false);
  mouse.Tool(SpSelecting);
  for (const Case& k : dragged) {
    SCOPED_TRACE(std::to_string(k.From.X) + "," + std::to_string(k.From.Y) + " -> " + std::to_string(k.To.X) + "," +
                 std::to_string(k.To.Y));
    cad.SetOperateAllLayer(k.OperateAllLayer);
    cad.DeselectAll();
    mouse.Drag(k.From, k.To);
    EXPECT_EQ(cad.Selection, k.Expected);
  }
  // The band's borders count as inside.
  const std::vector<Case> exact = {
      {{20, 20}, {276, 80}, true, {a}},
      {{276, 80}, {20, 20}, true, {a}},
      {{21, 20}, {276, 80}, true, {}},
      {{20, 20}, {276, 79}, true, {}},
  };
  for (const Case& k : exact) {
    cad.SetOperateAllLayer(k.OperateAllLayer);
    cad.ClearSelection();
    cad.SelectShapesInRect(k.From, k.To);
    EXPECT_EQ(cad.Selection, k.Expected) << k.From.X << "," << k.From.Y << " -> " << k.To.X << "," << k.To.Y;
  }
}

}  // namespace
