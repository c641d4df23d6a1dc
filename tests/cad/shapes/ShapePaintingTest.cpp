// The shape painting helpers: handle markers, link and hover marks (with the
// control's hover record), the Info text and handle, the filled outline with its
// gradient, and the pen and canvas presets.
#include <gtest/gtest.h>

#include "CadHost.h"
#include "graphics/Printers.h"
#include "RenderHelper.h"
#include "routines/TextRoutines.h"
#include "shapes/TextShape.h"

namespace {

struct TPaintFixture : ::testing::Test {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TMyShape* Add(std::initializer_list<TMyPoint> points) {
    return host.AddShape(points, std::make_unique<TOutlineShape>(&cad));
  }
  void TearDown() override { SetHandleFillColor(clLime); }
};

const TColor kBg = clWhite;

}  // namespace

// ---- handles ----

TEST_F(TPaintFixture, HandleMarkers) {
  struct Case {
    const char* name;
    bool hotShow, locked, member, rotateEnable;
    uint8_t mode;
    int half;       // half size of the marker box, 0 for none
    TColor fill;
    bool round;     // a circle: the box corner stays background
  };
  const Case cases[] = {
      {"plain", true, false, false, true, imIdle, 4, clLime, false},
      {"no HotShow", false, false, false, true, imIdle, 0, kBg, false},
      {"locked", true, true, false, true, imIdle, 4, clGray, false},
      {"locked in rotation mode", true, true, false, false, imRotate, 4, clGray, false},
      {"member", true, false, true, true, imIdle, 2, clLime, false},
      {"rotation mode", true, false, false, true, imRotateSelect, 4, clLime, true},
      {"rotation mode, member", true, false, true, true, imRotate, 2, clLime, false},
      {"rotation mode, no rotation", true, false, false, false, imRotate, 0, kBg, false},
  };
  for (const Case& c : cases) {
    TMyShape* s = Add({{0, 0}, {10, 10}});
    s->SetHotShow(c.hotShow);
    s->SetRotateEnable(c.rotateEnable);
    if (c.locked) s->SetLocked(true);
    s->ParentIndex = c.member ? 0 : -1;
    cad.InteractionMode = c.mode;
    const QImage img = RenderOnCanvas(40, 40, [&](TCanvas& cv) { s->DrawHandle(cv, TMyPoint{20, 20}); });
    cad.InteractionMode = imIdle;
    if (c.half == 0) {
      EXPECT_EQ(CountColor(img, Rect(0, 0, 40, 40), kBg), 1600) << c.name;
      continue;
    }
    const int h = c.half;
    EXPECT_EQ(PixelOf(img, 20, 20), c.fill) << c.name;
    // The box runs from P - H to P + H, the right and bottom edges outside.
    EXPECT_EQ(PixelOf(img, 20 + h, 20), kBg) << c.name;
    EXPECT_EQ(PixelOf(img, 20, 20 + h), kBg) << c.name;
    EXPECT_EQ(PixelOf(img, 20 - h, 20), clBlack) << c.name;
    EXPECT_EQ(PixelOf(img, 20, 20 - h), clBlack) << c.name;
    EXPECT_EQ(PixelOf(img, 20 - h, 20 - h), c.round ? kBg : clBlack) << c.name;
  }
}

TEST_F(TPaintFixture, HandleColourIsProgramWide) {
  TCadHost other;
  other.CAD().SetColorOfHot(clFuchsia);
  TMyShape* s = Add({{0, 0}, {10, 10}});
  const QImage img = RenderOnCanvas(20, 20, [&](TCanvas& cv) { s->DrawHandle(cv, TMyPoint{10, 10}); });
  EXPECT_EQ(PixelOf(img, 10, 10), clFuchsia);
}

TEST_F(TPaintFixture, HandleCoordinatesRoundHalvesToEven) {
  TMyShape* s = Add({{0, 0}, {10, 10}});
  // 10.5 - 4 = 6.5 -> 6 and 10.5 + 4 = 14.5 -> 14: the border sits at x = 6.
  const QImage img = RenderOnCanvas(30, 30, [&](TCanvas& cv) { s->DrawHandle(cv, TMyPoint{10.5f, 10}); });
  EXPECT_EQ(PixelOf(img, 6, 10), clBlack);
  EXPECT_EQ(PixelOf(img, 5, 10), kBg);
  EXPECT_EQ(PixelOf(img, 13, 10), clBlack);
  EXPECT_EQ(PixelOf(img, 14, 10), kBg);
}

// ---- link marks ----

TEST_F(TPaintFixture, LinkMarkIsABlueX) {
  const QImage img = RenderOnCanvas(20, 20, [&](TCanvas& cv) { DrawLinkMark(cv, TMyPoint{10, 10}); });
  // 7.5 rounds to 8 and 12.5 to 12: lines (8,8)-(12,12) and (12,8)-(8,12), last pixels left out.
  for (TPoint p : {TPoint{8, 8}, TPoint{10, 10}, TPoint{11, 11}, TPoint{12, 8}, TPoint{9, 11}})
    EXPECT_EQ(PixelOf(img, p.X, p.Y), clBlue) << p.X << "," << p.Y;
  EXPECT_EQ(PixelOf(img, 12, 12), kBg);
  EXPECT_EQ(PixelOf(img, 10, 8), kBg);
}

TEST_F(TPaintFixture, LinkPointsOnlyWhenTheControlShowsThem) {
  TMyShape* s = Add({{0, 0}, {10, 10}});
  s->LinkPoints = {{5, 5}, {15, 5}};
  cad.SetZoom(2);
  struct Case {
    bool hotShow, showHotLink;
    int blue;
  };
  for (Case c : {Case{true, true, 2}, Case{false, true, 0}, Case{true, false, 0}}) {
    cad.SetHotShow(c.hotShow);
    cad.SetShowHotLink(c.showHotLink);
    const QImage img = RenderOnCanvas(40, 20, [&](TCanvas& cv) { s->DrawLinkPoints(cv); });
    const int marks = (PixelOf(img, 10, 10) == clBlue) + (PixelOf(img, 30, 10) == clBlue);
    EXPECT_EQ(marks, c.blue) << c.hotShow << c.showHotLink;
  }
}

// ---- hover marks ----

TEST_F(TPaintFixture, HoverMarkDrawnTwiceLeavesTheCanvas) {
  TMyShape* s = Add({{0, 0}, {10, 10}});
  const QImage once = RenderOnCanvas(30, 30, [&](TCanvas& cv) { s->DrawHoverMark(cv, TMyPoint{15, 15}); });
  EXPECT_EQ(PixelOf(once, 10, 15), clRed);  // not-XOR of red on white
  const QImage twice = RenderOnCanvas(30, 30, [&](TCanvas& cv) {
    s->DrawHoverMark(cv, TMyPoint{15, 15});
    s->DrawHoverMark(cv, TMyPoint{15, 15});
  });
  EXPECT_EQ(CountColor(twice, Rect(0, 0, 30, 30), kBg), 900);
  s->SetLocked(true);
  const QImage locked = RenderOnCanvas(30, 30, [&](TCanvas& cv) { s->DrawHoverMark(cv, TMyPoint{15, 15}); });
  EXPECT_EQ(CountColor(locked, Rect(0, 0, 30, 30), kBg), 900);
}

TEST_F(TPaintFixture, HoverMarkFollowsTheMouseAndGoesAway) {
  TMyShape* s = Add({{0, 0}, {100, 100}});
  s->LinkPoints = {{50, 50}, {80, 50}};
  const QImage clean = RenderControl(cad);
  EXPECT_EQ(s->HighlightLinkPointAt(TMyPoint{52, 48}), 0);
  EXPECT_EQ(cad.HoverLinkPointShape, s);
  EXPECT_EQ(cad.HoverLinkPointIndex, 0);
  EXPECT_NE(cad.FrontImage(), clean);
  // The same point again: nothing drawn, so the mark is not XORed away.
  const QImage marked = cad.FrontImage().copy();
  EXPECT_EQ(s->HighlightLinkPointAt(TMyPoint{50, 50}), 0);
  EXPECT_EQ(cad.FrontImage(), marked);
  // Straight to point 1: the mark at 0 goes, one appears at 1.
  EXPECT_EQ(s->HighlightLinkPointAt(TMyPoint{80, 54}), 1);
  EXPECT_EQ(cad.HoverLinkPointIndex, 1);
  EXPECT_EQ(PixelOf(cad.FrontImage(), 45, 50), PixelOf(clean, 45, 50));
  EXPECT_NE(PixelOf(cad.FrontImage(), 75, 50), PixelOf(clean, 75, 50));
  // The box is half open: 5 to the right is outside.
  EXPECT_EQ(s->HighlightLinkPointAt(TMyPoint{85, 50}), -1);
  EXPECT_EQ(cad.HoverLinkPointShape, nullptr);
  EXPECT_EQ(cad.HoverLinkPointIndex, -1);
  EXPECT_EQ(cad.FrontImage(), clean);
}

TEST_F(TPaintFixture, HoverMarkMovesBetweenShapesWithTheSameIndex) {
  TMyShape* a = Add({{0, 0}, {40, 40}});
  TMyShape* b = Add({{100, 0}, {140, 40}});
  a->LinkPoints = {{20, 20}};
  b->LinkPoints = {{120, 20}};
  const QImage clean = RenderControl(cad);
  a->HighlightLinkPointAt(TMyPoint{20, 20});
  EXPECT_EQ(b->HighlightLinkPointAt(TMyPoint{120, 20}), 0);
  EXPECT_EQ(cad.HoverLinkPointShape, b);
  EXPECT_EQ(PixelOf(cad.FrontImage(), 15, 20), PixelOf(clean, 15, 20));
  EXPECT_NE(PixelOf(cad.FrontImage(), 115, 20), PixelOf(clean, 115, 20));
}

TEST_F(TPaintFixture, LockedShapeGetsNoHoverMarkAndOldMarksStillGo) {
  TMyShape* a = Add({{0, 0}, {40, 40}});
  TMyShape* locked = Add({{100, 0}, {140, 40}});
  a->LinkPoints = {{20, 20}};
  locked->LinkPoints = {{120, 20}};
  locked->SetLocked(true);
  const QImage clean = RenderControl(cad);
  // Nothing drawn and nothing recorded on the locked shape.
  EXPECT_EQ(locked->HighlightLinkPointAt(TMyPoint{120, 20}), 0);
  EXPECT_EQ(cad.HoverLinkPointShape, nullptr);
  EXPECT_EQ(cad.HoverLinkPointIndex, -1);
  EXPECT_EQ(cad.FrontImage(), clean);
  // A mark put on before the shape was locked is still taken away.
  a->HighlightLinkPointAt(TMyPoint{20, 20});
  a->SetLocked(true);
  EXPECT_EQ(a->HighlightLinkPointAt(TMyPoint{300, 200}), -1);
  EXPECT_EQ(Crop(cad.FrontImage(), Rect(0, 0, 400, 300)), Crop(clean, Rect(0, 0, 400, 300)));
  // Moving from a marked shape onto the locked one removes the old mark too.
  a->SetLocked(false);
  a->HighlightLinkPointAt(TMyPoint{20, 20});
  locked->HighlightLinkPointAt(TMyPoint{120, 20});
  EXPECT_EQ(cad.HoverLinkPointShape, nullptr);
  EXPECT_EQ(Crop(cad.FrontImage(), Rect(0, 0, 400, 300)), Crop(clean, Rect(0, 0, 400, 300)));
}

// ---- Info handle ----

TEST_F(TPaintFixture, InfoHandle) {
  TMyShape* s = Add({{0, 0}, {10, 10}});
  s->InfoPos = TMyPoint{20, 30};
  cad.SetZoom(2);
  struct Case {
    TPoint p;
    bool on;
  };
  // Centre (40, 60), half size 4: left and top edges inside, right and bottom outside.
  for (Case c : {Case{{36, 56}, true}, Case{{43, 63}, true}, Case{{44, 60}, false}, Case{{40, 64}, false},
                 Case{{35, 60}, false}})
    EXPECT_EQ(s->IsOnInfoHandle(c.p), c.on) << c.p.X << "," << c.p.Y;

  auto draw = [&] {
    return RenderOnCanvas(20, 20, [&](TCanvas& cv) {
      cv.Brush().SetColor(clRed);
      s->DrawInfoHandle(cv, TMyPoint{10, 10});
    });
  };
  EXPECT_EQ(PixelOf(draw(), 10, 10), kBg);  // no text, no handle
  s->MultiInfo()->Add("line");
  EXPECT_EQ(PixelOf(draw(), 10, 10), clRed);
  EXPECT_EQ(PixelOf(draw(), 7, 7), kBg);  // a diamond, not a box
}

// ---- Info text ----

namespace {
// Columns holding any non-background pixel in rows [top, bottom).
std::pair<int, int> InkColumns(const QImage& img, int top, int bottom) {
  int l = img.width(), r = -1;
  for (int y = std::max(0, top); y < std::min(img.height(), bottom); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (PixelOf(img, x, y) != kBg) l = std::min(l, x), r = std::max(r, x);
  return {l, r};
}
}  // namespace

TEST_F(TPaintFixture, InfoWinsOverMultiInfoAndCaptionShowHidesBoth) {
  TMyShape* only = Add({});
  only->InfoPos = TMyPoint{60, 30};
  only->SetInfo("A");
  TMyShape* both = Add({});
  both->InfoPos = TMyPoint{60, 30};
  both->SetInfo("A");
  both->MultiInfo()->Add("first line");
  both->MultiInfo()->Add("second line");
  auto draw = [](TMyShape* s) { return RenderOnCanvas(120, 60, [&](TCanvas& cv) { s->DrawInfoText(cv); }); };
  const QImage a = draw(only);
  EXPECT_LT(CountColor(a, Rect(0, 0, 120, 60), kBg), 120 * 60);
  EXPECT_EQ(draw(both), a);
  both->SetCaptionShow(false);
  EXPECT_EQ(CountColor(draw(both), Rect(0, 0, 120, 60), kBg), 120 * 60);
}

TEST_F(TPaintFixture, MultiInfoLinesAlignInTheirBlock) {
  TMyShape* s = Add({});
  s->InfoPos = TMyPoint{100, 50};
  s->Font()->SetSize(12);
  for (const char* line : {"HHH", "HHHHHHH", "HHHHH"}) s->MultiInfo()->Add(line);
  TSize size;
  TBitmap scratch(1, 1, pf32bit);
  s->MeasureRotatedText(scratch.Canvas(), "HHH", *s->Font(), 0, 1, size);
  const int g = size.cy;
  const int top = Round(50 - 3 * g / 2.0L);
  struct Case {
    TAlignment align;
    int which;  // 0 left edges, 1 right edges, 2 centres agree
  };
  for (Case c : {Case{taLeftJustify, 0}, Case{taRightJustify, 1}, Case{taCenter, 2}}) {
    s->SetMultiInfoAlignment(c.align);
    const QImage img = RenderOnCanvas(200, 100, [&](TCanvas& cv) { s->DrawInfoText(cv); });
    std::vector<std::pair<int, int>> ink;
    for (int i = 0; i < 3; ++i) ink.push_back(InkColumns(img, top + i * g, top + (i + 1) * g));
    for (int i = 1; i < 3; ++i) {
      ASSERT_GE(ink[i].second, 0);
      if (c.which == 0) {
        EXPECT_EQ(ink[i].first, ink[0].first) << int(c.align);
      }
      if (c.which == 1) {
        EXPECT_EQ(ink[i].second, ink[0].second) << int(c.align);
      }
      if (c.which == 2) {
        EXPECT_NEAR(ink[i].first + ink[i].second, ink[0].first + ink[0].second, 2) << int(c.align);
      }
    }
    // The widest line is centred on InfoPos.
    EXPECT_NEAR((ink[1].first + ink[1].second) / 2.0, 100, 2);
  }
}

// A caption is laid out and rendered once for its font, text and zoom; repaints at
// that zoom, and at it again after another, draw the kept glyphs.
TEST_F(TPaintFixture, ACaptionIsLaidOutOnceAcrossRepaintsAtOneZoom) {
  cad.AddShapeByCode(&cad, SpRectangle, "", {{20, 20}, {120, 20}, {120, 60}, {20, 60}}, 0, "");
  TMyShape* s = cad.GetSelectedShape();
  ASSERT_NE(s, nullptr);
  s->SetInfo("laid out once 5081");
  s->InfoPos = s->Centre;
  cad.ClearSelection();
  struct TStep {
    double Zoom;
    size_t Renders;  // new glyph renders over three repaints
  };
  for (const TStep step : {TStep{1.0, 1}, TStep{1.5, 1}, TStep{1.0, 0}, TStep{1.5, 0}}) {
    cad.SetZoom(step.Zoom);
    const size_t before = GlyphRenders();
    QImage first;
    for (int i = 0; i < 3; ++i) {
      const QImage shown = RenderControl(cad);
      if (i == 0) first = shown;
      EXPECT_EQ(shown, first) << "repaint " << i << " at zoom " << step.Zoom;
    }
    EXPECT_EQ(GlyphRenders() - before, step.Renders) << "at zoom " << step.Zoom;
    EXPECT_LT(CountColor(first, Rect(0, 0, first.width(), first.height()), clBlack), first.width() * first.height());
  }
}

// The kept glyphs of a caption are those the canvas draws for its text, where it draws them.
TEST_F(TPaintFixture, AKeptCaptionLooksAsTheCanvasDrawsItsText) {
  TMyShape* s = Add({});
  s->InfoPos = TMyPoint{70, 30};
  s->SetInfo("Gy 12");
  for (double zoom : {1.0, 1.7}) {
    cad.SetZoom(zoom);
    const QImage kept = RenderOnCanvas(160, 80, [&](TCanvas& cv) { s->DrawInfoText(cv); });
    const QImage drawn = RenderOnCanvas(160, 80, [&](TCanvas& cv) {
      TSize size;
      TextExtentRotated(cv, "Gy 12", *s->Font(), 0, zoom, size);
      const long double cx = Round(70 * (long double)zoom), cy = Round(30 * (long double)zoom);
      TextOutRotated(cv, Round(cx - size.cx / 2.0L), Round(cy - size.cy / 2.0L), "Gy 12", *s->Font(), 0, zoom);
    });
    int inked = 0, apart = 0;
    for (int y = 0; y < kept.height(); ++y)
      for (int x = 0; x < kept.width(); ++x) {
        const QRgb a = kept.pixel(x, y), b = drawn.pixel(x, y);
        inked += qGray(b) < 128;
        apart += std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 || std::abs(qBlue(a) - qBlue(b)) > 2;
      }
    EXPECT_GT(inked, 10) << "zoom " << zoom;
    EXPECT_EQ(apart, 0) << "zoom " << zoom;
  }
}

// ---- filled outline ----

TEST_F(TPaintFixture, OutlineWithoutGradientAndClearBrushIsOnlyTheOutline) {
  TMyShape* s = Add({{10, 10}, {50, 10}, {50, 50}, {10, 50}});
  s->Brush()->SetStyle(bsClear);
  const QImage img = RenderShape(*s, 60, 60);
  EXPECT_EQ(PixelOf(img, 30, 30), kBg);
  EXPECT_EQ(PixelOf(img, 10, 30), clBlack);
  EXPECT_EQ(PixelOf(img, 30, 10), clBlack);
}

TEST_F(TPaintFixture, GradientFillsExactlyThePolygon) {
  // A right triangle: its box is half outside the outline.
  TMyShape* s = Add({{0, 0}, {100, 0}, {0, 100}});
  s->Brush()->SetStyle(bsClear);
  s->Pen()->SetStyle(psClear);
  s->SetColorBegin(clRed);
  s->SetColorEnd(clRed);
  s->SetGradientStyle(gsLinearV);
  const QImage img = RenderShape(*s, 120, 120);
  EXPECT_EQ(PixelOf(img, 20, 20), clRed);
  EXPECT_EQ(PixelOf(img, 80, 80), kBg);   // inside the box, outside the triangle
  EXPECT_EQ(PixelOf(img, 110, 5), kBg);   // outside the box
  // Every pixel whose centre lies clearly inside the triangle shows the gradient,
  // every pixel clearly outside is untouched (the diagonal itself is left open).
  int wrong = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) {
      if (x + y == 99) continue;
      const bool inside = x < 100 && y < 100 && x + y < 99;
      if ((PixelOf(img, x, y) == clRed) != inside) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  // A solid brush covers the gradient.
  s->Brush()->SetColor(clBlue);
  EXPECT_EQ(PixelOf(RenderShape(*s, 120, 120), 20, 20), clBlue);
}

TEST_F(TPaintFixture, GradientSpansTheShapeAndFollowsItsAngle) {
  TMyShape* s = Add({{0, 0}, {200, 0}, {200, 100}, {0, 100}});
  s->Brush()->SetStyle(bsClear);
  s->Pen()->SetStyle(psClear);
  s->SetGradientStyle(gsLinearV);  // white on the left, black on the right
  const QImage flat = RenderShape(*s, 220, 120);
  EXPECT_GT(GetRValue(PixelOf(flat, 2, 50)), 250);
  EXPECT_LT(GetRValue(PixelOf(flat, 197, 50)), 5);
  EXPECT_NEAR(GetRValue(PixelOf(flat, 100, 50)), 128, 3);
  // At zoom 2 the pattern is stretched over twice the pixels.
  cad.SetZoom(2);
  const QImage zoomed = RenderShape(*s, 420, 220);
  EXPECT_LT(GetRValue(PixelOf(zoomed, 397, 100)), 5);
  EXPECT_NEAR(GetRValue(PixelOf(zoomed, 200, 100)), 128, 3);
}

TEST_F(TPaintFixture, OutlineIsStrokedWithTheShapesGeometricPen) {
  TMyShape* s = Add({{20, 20}, {80, 20}, {80, 80}, {20, 80}});
  s->Brush()->SetStyle(bsClear);
  s->Pen()->SetWidth(6);
  s->Pen()->SetColor(clNavy);
  s->SetPenStyleJoinType(psjtMITER);
  const QImage img = RenderShape(*s, 100, 100);
  // A 6-pixel pen about the outline, with mitred (square) corners.
  for (int y : {19, 20, 21}) EXPECT_EQ(PixelOf(img, 50, y), clNavy) << y;
  for (int y : {14, 25, 50}) EXPECT_EQ(PixelOf(img, 50, y), kBg) << y;
  EXPECT_EQ(PixelOf(img, 18, 18), clNavy);
  s->SetPenStyleJoinType(psjtBEVEL);  // the bevel cuts the corner off
  EXPECT_EQ(PixelOf(RenderShape(*s, 100, 100), 18, 18), kBg);
}

// ---- presets ----

TEST_F(TPaintFixture, GeometricPenIsSelectedAndGivenBack) {
  TMyShape* s = Add({{0, 0}, {10, 10}});
  s->SetPenStyleJoinType(psjtBEVEL);
  s->SetPenStyleEndCapType(psectFLAT);
  TBitmap b(10, 10, pf32bit);
  TExtPen previous(PS_COSMETIC, 1, clRed);
  b.Canvas().SelectExtPen(&previous);
  std::optional<TExtPen> newPen;
  TExtPen* oldPen = nullptr;
  s->SelectGeometricPen(b.Canvas(), psDash, clGreen, 5, newPen, oldPen);
  ASSERT_TRUE(newPen.has_value());
  EXPECT_EQ(oldPen, &previous);
  EXPECT_EQ(b.Canvas().SelectedExtPen(), &*newPen);
  EXPECT_TRUE(newPen->IsGeometric());
  EXPECT_EQ(newPen->Join(), PS_JOIN_BEVEL);
  EXPECT_EQ(newPen->EndCap(), PS_ENDCAP_FLAT);
  EXPECT_EQ(newPen->PenStyle(), PS_DASH);
  EXPECT_EQ(newPen->Width(), 5);
  EXPECT_EQ(newPen->Color(), clGreen);
  b.Canvas().SelectExtPen(nullptr);
}

TEST_F(TPaintFixture, PrepareCanvasOnScreenAndOnPrinters) {
  TMyShape* s = Add({{0, 0}, {10, 10}});
  s->Pen()->SetColor(clRed);
  s->Pen()->SetWidth(3);
  s->Pen()->SetStyle(psDot);
  s->Brush()->SetColor(clLime);
  s->Brush()->SetStyle(bsClear);
  TBitmap b(4, 4, pf32bit);
  b.Canvas().Pen().SetMode(pmXor);
  s->PrepareCanvas(b.Canvas());
  EXPECT_EQ(b.Canvas().Pen().Color(), clRed);
  EXPECT_EQ(b.Canvas().Pen().Width(), 3);
  EXPECT_EQ(b.Canvas().Pen().Style(), psDot);
  EXPECT_EQ(b.Canvas().Pen().Mode(), pmCopy);
  EXPECT_EQ(b.Canvas().Brush().Style(), bsClear);

  TPrinter* printer = Printer();
  const bool wasMono = printer->Monochrome();
  struct Case {
    bool mono;
    TColor pen, brush;
  };
  for (Case c : {Case{true, RGB(85, 85, 85), RGB(85, 85, 85)}, Case{false, clRed, clLime}}) {
    printer->SetMonochrome(c.mono);
    TCanvas& pc = printer->Canvas();
    s->PrepareCanvas(pc);
    EXPECT_EQ(pc.Pen().Color(), c.pen) << c.mono;
    EXPECT_EQ(pc.Brush().Color(), c.brush) << c.mono;
    EXPECT_EQ(pc.Brush().Style(), bsClear) << c.mono;  // colouring did not make it solid
    EXPECT_EQ(pc.Pen().Width(), 3);
    EXPECT_EQ(pc.GetBkColor(), ColorToRGB(clWindow));
  }
  printer->SetMonochrome(wasMono);
}

TEST_F(TPaintFixture, PrepareArrowCanvas) {
  TMyShape* s = Add({{0, 0}, {10, 10}});
  s->Pen()->SetColor(clMaroon);
  s->Pen()->SetWidth(2);
  s->Font()->SetSize(23);
  TBitmap b(4, 4, pf32bit);
  b.Canvas().Brush().SetStyle(bsClear);
  s->PrepareArrowCanvas(b.Canvas());
  EXPECT_EQ(b.Canvas().Font().Size(), 23);
  EXPECT_EQ(b.Canvas().Pen().Color(), clMaroon);
  EXPECT_EQ(b.Canvas().Pen().Width(), 2);
  EXPECT_EQ(b.Canvas().Brush().Color(), clMaroon);
  EXPECT_EQ(b.Canvas().Brush().Style(), bsSolid);
}
