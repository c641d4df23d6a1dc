// The paint pipeline: grid phase and settings, background colour and bitmap,
// culling and partial repaints, layers and visibility, handles on the canvas, and
// painting that leaves the shapes' coordinates alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <utility>
#include <vector>

#include "CadHost.h"
#include "shapes/Ellipse.h"
#include "shapes/Line.h"
#include "shapes/PolyLine.h"
#include "shapes/Rectangle.h"
#include "RenderHelper.h"

namespace {

struct TPaint : ::testing::Test {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TOutlineShape* Add(std::initializer_list<TMyPoint> points) {
    return static_cast<TOutlineShape*>(host.AddShape(points, std::make_unique<TOutlineShape>(&cad)));
  }
  TGridObject& Grid() { return *cad.GridOperation(); }
  void NoGrid() { Grid().SetGridType(gNone); }
  void TearDown() override { SetHandleFillColor(clLime); }
};

// Columns of row y that hold colour c.
std::vector<int> ColumnsOf(const QImage& img, int y, TColor c) {
  std::vector<int> xs;
  for (int x = 0; x < img.width(); ++x)
    if (PixelOf(img, x, y) == c) xs.push_back(x);
  return xs;
}

std::vector<int> RowsOf(const QImage& img, int x, TColor c) {
  std::vector<int> ys;
  for (int y = 0; y < img.height(); ++y)
    if (PixelOf(img, x, y) == c) ys.push_back(y);
  return ys;
}

}  // namespace

// ---- grid ----

TEST_F(TPaint, GridPhaseOfAClipRenderMatchesAFullRender) {
  const TRect r = Rect(30, 50, 130, 150);
  const QImage part = RenderArea(cad, r);
  // round(1.5) = 2 and round(2.5) = 2: lines at bitmap 10, 30, ... (control 40, 60, ...).
  EXPECT_EQ(ColumnsOf(part, 5, clSilver), (std::vector<int>{10, 30, 50, 70, 90}));
  EXPECT_EQ(RowsOf(part, 5, clSilver), (std::vector<int>{10, 30, 50, 70, 90}));
  for (TGridType type : {gLine, gPixel}) {
    Grid().SetGridType(type);
    const QImage full = RenderArea(cad, Rect(0, 0, 400, 300));
    for (TRect clip : {r, Rect(7, 3, 391, 17), Rect(250, 150, 400, 300), Rect(11, 11, 12, 12)})
      EXPECT_EQ(RenderArea(cad, clip), Crop(full, clip)) << int(type) << " " << clip.Left << "," << clip.Top;
  }
}

TEST_F(TPaint, GridStepsAndZoom) {
  cad.SetZoom(2);
  QImage img = RenderArea(cad, Rect(0, 0, 100, 10));
  EXPECT_EQ(ColumnsOf(img, 5, clSilver), (std::vector<int>{0, 20, 40, 60, 80}));
  Grid().SetGridInZoom(true);
  img = RenderArea(cad, Rect(0, 0, 100, 10));
  EXPECT_EQ(ColumnsOf(img, 5, clSilver), (std::vector<int>{0, 40, 80}));
  Grid().SetGridWidth(12.5);  // 25 pixels: non-integral steps are rounded per line
  Grid().SetGridInZoom(false);
  img = RenderArea(cad, Rect(0, 0, 60, 10));
  EXPECT_EQ(ColumnsOf(img, 5, clSilver), (std::vector<int>{0, 12, 25, 38, 50}));
}

TEST_F(TPaint, GridPixelsAreSquaresAtTheNodes) {
  Grid().SetGridType(gPixel);
  Grid().SetGridColor(clRed);
  const QImage img = RenderArea(cad, Rect(0, 0, 50, 50));
  // Nodes at 0, 20, 40; each square from node - 1 to node + 1, right and bottom edges out.
  EXPECT_EQ(ColumnsOf(img, 20, clRed), (std::vector<int>{0, 19, 20, 39, 40}));
  EXPECT_EQ(RowsOf(img, 40, clRed), (std::vector<int>{0, 19, 20, 39, 40}));
  EXPECT_EQ(PixelOf(img, 10, 10), clWhite);
  EXPECT_EQ(PixelOf(img, 10, 20), clWhite);  // no lines between the nodes
}

TEST_F(TPaint, DegenerateGridsDrawNothingAndReturn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    TGridType type;
    double w, h;
    bool show;
  };
  const Case cases[] = {
      {gLine, 0, 20, true},   {gLine, 20, 0, true},  {gPixel, 0, 0, true},  {gLine, -20, 20, true},
      {gPixel, 20, -5, true}, {gLine, nan, 20, true}, {gLine, 20, inf, true}, {gPixel, 1e-9, 1e-9, true},
      {gLine, 20, 20, false}, {gNone, 20, 20, true},
  };
  for (const Case& c : cases) {
    Grid().SetGridType(c.type);
    Grid().SetGridWidth(c.w);
    Grid().SetGridHeight(c.h);
    Grid().SetGridShow(c.show);
    const QImage img = RenderArea(cad, Rect(0, 0, 400, 300));
    EXPECT_EQ(CountColor(img, Rect(0, 0, 400, 300), clWhite), 400 * 300) << int(c.type) << " " << c.w << " " << c.h;
  }
}

// ---- background ----

TEST_F(TPaint, BackgroundColour) {
  NoGrid();
  cad.SetColorOfBackGround(clYellow);
  EXPECT_EQ(CountColor(RenderArea(cad, Rect(5, 5, 25, 25)), Rect(0, 0, 20, 20), clYellow), 400);
}

namespace {
// A bitmap whose pixel (x, y) encodes its own position.
std::unique_ptr<TBitmap> PositionBitmap(int w, int h) {
  auto b = std::make_unique<TBitmap>(w, h, pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->SetPixel(x, y, RGB(x, y, 200));
  return b;
}
}  // namespace

TEST_F(TPaint, BackgroundBitmapModes) {
  NoGrid();
  auto bk = PositionBitmap(30, 20);
  cad.SetBkBitmap(bk.get());
  struct Case {
    TBkBitmapMode mode;
    TPoint at;
    TColor expected;
  };
  const Case cases[] = {
      {LeftTop, {0, 0}, RGB(0, 0, 200)},      {LeftTop, {29, 19}, RGB(29, 19, 200)}, {LeftTop, {30, 5}, clWhite},
      // (400 - 30) div 2 = 185, (300 - 20) div 2 = 140.
      {Center, {185, 140}, RGB(0, 0, 200)},   {Center, {214, 159}, RGB(29, 19, 200)}, {Center, {184, 140}, clWhite},
      {Tiled, {0, 0}, RGB(0, 0, 200)},        {Tiled, {31, 22}, RGB(1, 2, 200)},   {Tiled, {399, 299}, RGB(9, 19, 200)},
      {Stretch, {0, 0}, RGB(0, 0, 200)},      {Stretch, {399, 299}, RGB(29, 19, 200)},
  };
  for (const Case& c : cases) {
    cad.SetBkBitmapMode(c.mode);
    const QImage full = RenderArea(cad, Rect(0, 0, 400, 300));
    EXPECT_EQ(PixelOf(full, c.at.X, c.at.Y), c.expected) << int(c.mode) << " " << c.at.X << "," << c.at.Y;
    // A partial render shows the same pixels in the same places.
    const TRect clip = Rect(17, 13, 233, 171);
    EXPECT_EQ(RenderArea(cad, clip), Crop(full, clip)) << int(c.mode);
  }
}

TEST_F(TPaint, CentredBitmapLargerThanTheControlShowsItsMiddle) {
  NoGrid();
  auto bk = PositionBitmap(500, 310);
  cad.SetBkBitmap(bk.get());
  cad.SetBkBitmapMode(Center);
  const QImage img = RenderArea(cad, Rect(0, 0, 400, 300));
  // cx = (400 - 500) div 2 = -50, cy = (300 - 310) div 2 = -5.
  EXPECT_EQ(PixelOf(img, 0, 0), RGB(50, 5, 200));
  EXPECT_EQ(PixelOf(img, 100, 100), RGB(150 % 256, 105, 200));
}

TEST_F(TPaint, TilesCoverTheTargetWhenAskedTo) {
  NoGrid();
  auto bk = PositionBitmap(30, 20);
  cad.SetBkBitmap(bk.get());
  cad.SetBkBitmapMode(Tiled);
  TBitmap page(700, 500, pf32bit);
  cad.FillBackground(page);
  cad.DrawBkBitmap(page, 0, false, 0);
  EXPECT_EQ(page.Pixel(650, 450), clWhite);  // only the control's area is tiled
  cad.DrawBkBitmap(page, 0, true, 0);
  EXPECT_EQ(page.Pixel(650, 450), RGB(20, 10, 200));
}

// Tiles of every size, the bitmap's own pixels in phase with the control's corner,
// in whole pictures and in parts that start between tiles; the control's area only.
TEST_F(TPaint, TiledBackgroundsShowEveryTileInPhase) {
  NoGrid();
  cad.SetBounds(0, 0, 333, 211);
  for (const auto& [w, h] : {std::pair{1, 1}, {3, 2}, {7, 5}, {30, 20}, {300, 2}, {2, 300}}) {
    auto bk = PositionBitmap(w, h);
    cad.SetBkBitmap(bk.get());
    cad.SetBkBitmapMode(Tiled);
    for (const TRect area : {Rect(0, 0, 333, 211), Rect(17, 9, 250, 180), Rect(101, 57, 104, 211)}) {
      const QImage got = RenderArea(cad, area);
      for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
          ASSERT_EQ(PixelOf(got, x - area.Left, y - area.Top), RGB(x % w, y % h, 200))
              << w << " x " << h << " at " << x << ", " << y << " of an area from " << area.Left << ", " << area.Top;
    }
  }
  // Asked to tile only the control's area, a larger page keeps its own colour beyond it.
  auto bk = PositionBitmap(3, 2);
  cad.SetBkBitmap(bk.get());
  TBitmap page(700, 500, pf32bit);
  cad.FillBackground(page);
  cad.DrawBkBitmap(page, 0, false, 0);
  EXPECT_EQ(page.Pixel(332, 210), RGB(332 % 3, 210 % 2, 200));
  EXPECT_EQ(page.Pixel(336, 100), clWhite);
  EXPECT_EQ(page.Pixel(100, 214), clWhite);
}

// ---- shapes ----

TEST_F(TPaint, PaintingNeverMovesTheShapes) {
  cad.SetZoom(1.37);
  TOutlineShape* s = Add({{10.1f, 20.3f}, {110.7f, 20.3f}, {60.2f, 90.9f}});
  s->LinkPoints = {{33.3f, 44.4f}};
  s->InfoPos = TMyPoint{12.34f, 56.78f};
  const TArrMyPoint points = s->Points, links = s->LinkPoints;
  const TMyPoint info = s->InfoPos, centre = s->Centre;
  for (int i = 0; i < 50; ++i) RenderArea(cad, Rect(i * 7 + 1, i * 3 + 2, i * 7 + 150, i * 3 + 99));
  EXPECT_EQ(s->Points, points);
  EXPECT_EQ(s->LinkPoints, links);
  EXPECT_EQ(s->InfoPos, info);
  EXPECT_EQ(s->Centre, centre);

  // A shape that fails while it is drawn leaves its coordinates and the canvas as they were.
  s->OnDraw = [] { throw std::runtime_error("draw failed"); };
  EXPECT_THROW(RenderArea(cad, Rect(13, 17, 213, 117)), std::runtime_error);
  EXPECT_EQ(s->Points, points);
  EXPECT_EQ(cad.OffscreenBitmap->Canvas().GetViewportOrg(), (TPoint{0, 0}));
  s->OnDraw = nullptr;
  EXPECT_EQ(RenderArea(cad, Rect(13, 17, 213, 117)), Crop(RenderArea(cad, Rect(0, 0, 400, 300)), Rect(13, 17, 213, 117)));
}

TEST_F(TPaint, PartialRepaintsLeaveNoHoles) {
  NoGrid();
  // A triangle whose edge crosses the corner of the repainted area, with none of
  // its points inside and smaller than the area.
  TOutlineShape* s = Add({{50, 150}, {150, 50}, {50, 50}});
  s->Brush()->SetColor(clBlue);
  // A shape whose Info text reaches into the area from below.
  TOutlineShape* t = Add({{300, 20}, {340, 20}, {340, 60}});
  t->InfoPos = TMyPoint{320, 105};
  t->SetInfo("Info text");
  const QImage full = RenderArea(cad, Rect(0, 0, 400, 300));
  for (TRect clip : {Rect(100, 100, 200, 200), Rect(280, 100, 360, 140)}) {
    const QImage part = RenderArea(cad, clip);
    EXPECT_LT(CountColor(part, Rect(0, 0, part.width(), part.height()), clWhite), part.width() * part.height());
    EXPECT_EQ(part, Crop(full, clip)) << clip.Left;
  }
  EXPECT_EQ(cad.PaintList, (TMyShapeNo{1}));
  // Through the control's own paint, limited to the area, the picture is the full one.
  RenderControl(cad);
  const QImage before = cad.FrontImage().copy();
  EXPECT_EQ(RenderControlPart(cad, Rect(100, 100, 200, 200)), before);
}

// A filled shape drawn in a part of the control leaves the pixels outside the part
// as they were, where a shape above it covers it: the part's clip holds for its
// outline and for every shape drawn after it.
TEST_F(TPaint, APartialPaintLeavesThePixelsOutsideItsPart) {
  NoGrid();
  TOutlineShape* below = Add({{50, 50}, {150, 50}, {150, 150}, {50, 150}});
  below->Brush()->SetColor(clBlue);
  below->Pen()->SetWidth(3);
  TOutlineShape* above = Add({{120, 20}, {250, 20}, {250, 250}, {120, 250}});
  above->Brush()->SetColor(clYellow);
  TOutlineShape* after = Add({{55, 55}, {70, 55}, {70, 70}});
  after->Brush()->SetColor(clRed);
  const QImage full = RenderControl(cad);
  for (const TRect part : {Rect(40, 40, 62, 62), Rect(45, 100, 60, 140)}) {
    // Paint something else where the part lies, then have the control paint the part.
    cad.Canvas().Brush().SetColor(clGreen);
    cad.Canvas().FillRect(part);
    cad.TGraphicControl::Invalidate(part);
    cad.Update();
    EXPECT_EQ(cad.FrontImage(), full) << part.Left << ", " << part.Top;
  }
}

// Scrolling paints thin strips: arrow heads and figures wholly outside a strip are
// left out, and every strip must still show what the whole picture shows there.
TEST_F(TPaint, StripsShowWhatTheWholePictureShows) {
  NoGrid();
  const TArrowStyle styles[] = {ADouble, ALeft, ARight};
  for (int i = 0; i < 12; ++i) {
    const float x = 20.0f + 29 * i, y = 30.0f + 17 * (i % 5);
    auto* line = static_cast<TMyLine*>(
        host.AddShape({{x, y}, {x + 40 - 7 * (i % 3), y + 150 - 40 * (i % 4)}}, std::make_unique<TMyLine>(&cad)));
    line->SetArrowStyle(styles[i % 3]);
    line->SetArrowLength(uint8_t(10 + 5 * i));
    line->SetArrowOffset(uint8_t(i % 4));
    line->Pen()->SetWidth(1 + i % 4);
  }
  Add({{40, 230}, {120, 210}, {90, 280}})->Brush()->SetColor(clBlue);
  const QImage full = RenderArea(cad, Rect(0, 0, 400, 300));
  for (int at = -3; at < 300; at += 7) {
    for (const TRect strip : {Rect(0, at, 400, at + 1 + at % 23), Rect(at, 0, at + 2 + at % 41, 300)}) {
      const TRect inside = Rect(std::max(0, strip.Left), std::max(0, strip.Top), std::min(400, strip.Right),
                                std::min(300, strip.Bottom));
      if (inside.Right <= inside.Left || inside.Bottom <= inside.Top) continue;
      ASSERT_EQ(RenderArea(cad, inside), Crop(full, inside)) << inside.Left << ", " << inside.Top;
    }
  }
}

// A line's own arrow length, a wide arrow angle and the zoom all spread the head
// sideways: strips that meet only a wing still draw it, at every zoom.
TEST(PaintArrowStrips, StripsShowWideLongAndZoomedArrowHeads) {
  struct TCase {
    double Zoom;
    int32_t Angle;
    uint8_t Length, Offset;
    int PenWidth;
  };
  const TCase cases[] = {
      {2, 45, 80, 0, 1},    // a zoomed head, wings far out to the side
      {3, 60, 60, 5, 2},    // zoomed further, behind an offset
      {1, 80, 200, 0, 1},   // a line's length far above the control's
      {0.5, 30, 255, 20, 6},  // the longest head the byte holds, zoomed out
  };
  // The index of where shapes paint is made at the zoom painted, or kept from a
  // paint at 100% before the zoom changed.
  for (const TCase& c : cases) for (const bool keptFromOtherZoom : {false, true}) {
    TCadHost host;
    TMyCAD& cad = host.CAD();
    cad.GridOperation()->SetGridType(gNone);
    cad.SetZoom(keptFromOtherZoom ? 1 : c.Zoom);
    // Lines across and down the picture, each pointing both ways.
    for (int i = 0; i < 4; ++i) {
      const float a = float((60 + 70 * i) / c.Zoom);
      const TMyPoint from = i % 2 ? TMyPoint{a, float(40 / c.Zoom)} : TMyPoint{float(40 / c.Zoom), a};
      const TMyPoint to = i % 2 ? TMyPoint{a, float(260 / c.Zoom)} : TMyPoint{float(360 / c.Zoom), a};
      auto* line = static_cast<TMyLine*>(host.AddShape({from, to}, std::make_unique<TMyLine>(&cad)));
      line->SetArrowStyle(ADouble);
      line->SetArrowAngle(c.Angle);
      line->SetArrowLength(c.Length);
      line->SetArrowOffset(c.Offset);
      line->Pen()->SetWidth(c.PenWidth);
    }
    if (keptFromOtherZoom) {
      RenderArea(cad, Rect(0, 0, 400, 300));
      cad.SetZoom(c.Zoom);
    }
    const QImage full = RenderArea(cad, Rect(0, 0, 400, 300));
    for (int at = 0; at < 300; at += 5) {
      for (const TRect strip : {Rect(0, at, 400, at + 3), Rect(at, 0, at + 3, 300)}) {
        ASSERT_EQ(RenderArea(cad, strip), Crop(full, strip))
            << "zoom " << c.Zoom << (keptFromOtherZoom ? " after 100%" : "") << ", angle " << c.Angle << ", strip at " << strip.Left << ", " << strip.Top;
      }
    }
  }
}

// A plain box is culled by its points and pen alone: wide pens, mitred corners of
// slanted and thin boxes, dashes and captions must still show whole in every strip.
TEST(PaintBoxStrips, StripsShowBoxesOfEveryPenJoinAndZoom) {
  const TPenStyleJoinType joins[] = {psjtROUND, psjtBEVEL, psjtMITER};
  for (const double zoom : {0.25, 1.0, 2.5}) {
    TCadHost host;
    TMyCAD& cad = host.CAD();
    cad.GridOperation()->SetGridType(gNone);
    cad.SetZoom(zoom);
    uint32_t h = 12345;
    auto next = [&h](int n) {
      h ^= h << 13, h ^= h >> 17, h ^= h << 5;
      return int(h % uint32_t(n));
    };
    for (int i = 0; i < 24; ++i) {
      // Corners anywhere near a spot of the picture: slanted, thin or crossed boxes.
      const float x = float((30 + 50 * (i % 7)) / zoom), y = float((30 + 60 * (i / 7)) / zoom);
      TArrMyPoint corners;
      for (int k = 0; k < 4; ++k)
        corners.push_back({x + float((next(60) - 20) / zoom), y + float((next(50) - 15) / zoom)});
      auto* box = static_cast<TMyRectangle*>(host.AddShape({corners[0], corners[1], corners[2], corners[3]},
                                                           std::make_unique<TMyRectangle>(&cad)));
      box->Pen()->SetWidth(1 + next(14));
      box->Pen()->SetStyle(next(3) == 0 ? psDash : psSolid);
      box->SetPenStyleJoinType(joins[i % 3]);
      box->Brush()->SetColor(TColor(0x203040 * (1 + i % 5)));
      if (i % 4 == 0) box->SetInfo("W" + std::to_string(i));
    }
    const QImage full = RenderArea(cad, Rect(0, 0, 400, 300));
    for (int at = 0; at < 300; at += 3) {
      for (const TRect strip : {Rect(0, at, 400, at + 2), Rect(at, 0, at + 2, 300)}) {
        ASSERT_EQ(RenderArea(cad, strip), Crop(full, strip))
            << "zoom " << zoom << ", strip at " << strip.Left << ", " << strip.Top;
      }
    }
  }
}

TEST_F(TPaint, CullingListsOnlyShapesNearTheArea) {
  Add({{0, 0}, {20, 20}, {0, 20}});
  Add({{300, 200}, {320, 220}, {300, 220}});
  TOutlineShape* member = Add({{5, 5}, {10, 10}, {5, 10}});
  TOutlineShape* group = Add({{0, 0}, {30, 30}, {0, 30}});
  TCadHost::MakeGroup(group, {member});
  RenderArea(cad, Rect(0, 0, 50, 50));
  EXPECT_EQ(cad.PaintList, (TMyShapeNo{0, 3}));  // members are painted through their group
  RenderArea(cad, Rect(0, 0, 400, 300));
  EXPECT_EQ(cad.PaintList, (TMyShapeNo{0, 1, 3}));
}

TEST_F(TPaint, HiddenLayersAndHiddenGroups) {
  NoGrid();
  TOutlineShape* a = Add({{10, 10}, {60, 10}, {60, 60}, {10, 60}});
  a->Brush()->SetColor(clRed);
  const int hidden = cad.AddLayer("hidden", false);
  ASSERT_GE(hidden, 0);
  TOutlineShape* b = Add({{100, 10}, {150, 10}, {150, 60}, {100, 60}});
  b->Brush()->SetColor(clRed);
  EXPECT_EQ(b->LayerId, hidden);
  cad.Selection = {a, b};
  const QImage img = RenderControl(cad);
  EXPECT_EQ(PixelOf(img, 30, 30), clRed);
  EXPECT_EQ(PixelOf(img, 120, 30), clWhite);
  EXPECT_EQ(PixelOf(img, 10, 10), clLime);   // a's handle
  EXPECT_EQ(PixelOf(img, 100, 10), clWhite);  // none for b on its hidden layer

  // A hidden group hides its members, whatever their own Visible.
  TOutlineShape* member = Add({{200, 100}, {250, 100}, {250, 150}, {200, 150}});
  member->LayerId = a->LayerId;
  member->Brush()->SetColor(clGreen);
  TOutlineShape* group = Add({{200, 100}, {250, 100}, {250, 150}, {200, 150}});
  group->LayerId = a->LayerId;
  group->Brush()->SetStyle(bsClear);
  TCadHost::MakeGroup(group, {member});
  cad.Selection.clear();
  EXPECT_EQ(PixelOf(RenderControl(cad), 225, 125), clGreen);
  group->SetVisible(false);
  EXPECT_EQ(PixelOf(RenderControl(cad), 225, 125), clWhite);
  EXPECT_EQ(member->DrawCount, 1);
}

TEST_F(TPaint, MembersAreDrawnBeforeTheirGroup) {
  std::vector<int> order;
  TOutlineShape* member = Add({{0, 0}, {10, 10}, {0, 10}});
  TOutlineShape* group = Add({{0, 0}, {10, 10}, {0, 10}});
  TCadHost::MakeGroup(group, {member});
  member->OnDraw = [&] { order.push_back(0); };
  group->OnDraw = [&] { order.push_back(1); };
  RenderArea(cad, Rect(0, 0, 100, 100));
  EXPECT_EQ(order, (std::vector<int>{0, 1}));
}

TEST_F(TPaint, LinkPointsAreDrawnOverEveryShape) {
  NoGrid();
  TOutlineShape* under = Add({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  under->LinkPoints = {{50, 50}};
  TOutlineShape* over = Add({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  over->Brush()->SetColor(clYellow);
  const QImage img = RenderArea(cad, Rect(0, 0, 200, 200));
  EXPECT_EQ(PixelOf(img, 50, 50), clBlue);
  cad.SetShowHotLink(false);
  EXPECT_EQ(PixelOf(RenderArea(cad, Rect(0, 0, 200, 200)), 50, 50), clYellow);
}

// ---- the control's paint ----

TEST_F(TPaint, HandlesGoOnTheCanvasNotIntoTheBitmap) {
  NoGrid();
  TOutlineShape* s = Add({{20, 20}, {80, 20}, {80, 80}, {20, 80}});
  cad.Selection = {s};
  const QImage img = RenderControl(cad);
  // (82, 82) lies inside the handle box at the corner (80, 80), outside the shape.
  EXPECT_EQ(PixelOf(img, 82, 82), clLime);
  EXPECT_EQ(PixelOf(RenderArea(cad, Rect(0, 0, 400, 300)), 82, 82), clWhite);
  cad.SetHotShow(false);
  EXPECT_EQ(PixelOf(RenderControl(cad), 82, 82), clWhite);
  // A selected child shows its handles instead of the selection's.
  cad.SetHotShow(true);
  TOutlineShape* child = Add({{200, 200}, {220, 200}, {220, 220}});
  cad.SelectedChild = child;
  const QImage withChild = RenderControl(cad);
  EXPECT_EQ(PixelOf(withChild, 222, 222), clLime);
  EXPECT_EQ(PixelOf(withChild, 82, 82), clWhite);
  cad.SelectedChild = nullptr;
}

// The control paints straight into the picture it shows: a paint of any part, of
// whatever size, takes no new image and leaves OffscreenBitmap to the hosts that
// ask for an area; and each part shows what a render of that area shows.
TEST_F(TPaint, PaintsOfPartsOfAnySizeRenderInPlace) {
  TOutlineShape* s = Add({{50, 150}, {150, 50}, {50, 50}});
  s->Brush()->SetColor(clBlue);
  Add({{200, 40}, {380, 40}, {380, 280}})->SetInfo("Info text");
  RenderControl(cad);
  const uint64_t images = cad.FrontAllocations();
  const QImage full = RenderArea(cad, Rect(0, 0, 400, 300));
  cad.OffscreenBitmap->SetSize(0, 0);
  // Strips as a scroll paints them, along each side, then a block and the whole.
  for (TRect part : {Rect(0, 0, 400, 40), Rect(0, 0, 40, 300), Rect(360, 0, 400, 300), Rect(0, 260, 400, 300),
                     Rect(90, 70, 310, 230), Rect(0, 0, 400, 300)}) {
    cad.TGraphicControl::Invalidate(part);
    cad.Update();
    EXPECT_EQ(cad.FrontAllocations(), images) << part.Left << "," << part.Top;
    EXPECT_TRUE(cad.OffscreenBitmap->Empty()) << part.Left << "," << part.Top;
    EXPECT_EQ(Crop(cad.FrontImage(), part), Crop(full, part)) << part.Left << "," << part.Top;
  }
}

// Rendering goes through a canvas of its own: the pen, brush and font that a host
// set on Canvas() for its rubber band are as it left them after a paint.
TEST_F(TPaint, APaintLeavesTheHostsCanvasSettingsAlone) {
  TOutlineShape* s = Add({{20, 20}, {180, 20}, {180, 120}});
  s->Pen()->SetColor(clRed);
  s->Pen()->SetWidth(3);
  s->Brush()->SetColor(clBlue);
  s->SetInfo("caption");
  TCanvas& c = cad.Canvas();
  c.Pen().SetMode(pmXor);
  c.Pen().SetStyle(psDot);
  c.Pen().SetColor(clWhite);
  c.Brush().SetStyle(bsClear);
  c.Font().SetHeight(-21);
  RenderControl(cad);
  EXPECT_EQ(c.Pen().Mode(), pmXor);
  EXPECT_EQ(c.Pen().Style(), psDot);
  EXPECT_EQ(c.Pen().Color(), clWhite);
  EXPECT_EQ(c.Pen().Width(), 1);
  EXPECT_EQ(c.Brush().Style(), bsClear);
  EXPECT_EQ(c.Font().Height(), -21);
}

TEST_F(TPaint, OnPaintFiresOnceAndCannotReenter) {
  int calls = 0;
  cad.OnPaint = [&](TObject* sender) {
    ++calls;
    EXPECT_EQ(sender, &cad);
    EXPECT_TRUE(cad.Busy);
    cad.Invalidate();
    cad.Update();  // a repaint asked for inside the paint does not run it
  };
  RenderControl(cad);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(cad.Busy);
}

TEST_F(TPaint, ARepaintKeepsTheHoverMarkItRecords) {
  NoGrid();
  TOutlineShape* s = Add({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  s->LinkPoints = {{50, 50}};
  const QImage clean = RenderControl(cad);
  s->HighlightLinkPointAt(TMyPoint{50, 50});
  const QImage marked = cad.FrontImage().copy();
  EXPECT_EQ(RenderControl(cad), marked);  // still on screen after the repaint
  s->HighlightLinkPointAt(TMyPoint{300, 300});
  EXPECT_EQ(cad.FrontImage(), clean);     // and the removal leaves no ghost
}

// ---- shapes far beyond any bitmap ----

TEST_F(TPaint, GradientShapesOfAnySizePaintWithoutRunningOutOfMemory) {
  // Fuzzing found a gradient box so large that its turned pattern needed more
  // memory than any machine has; painting it ended the program.
  NoGrid();
  TOutlineShape* huge = Add({{-2e6f, -2e6f}, {2e6f, -2e6f}, {2e6f, 2e6f}, {-2e6f, 2e6f}});
  huge->SetColorBegin(clRed);
  huge->SetColorEnd(clBlue);
  huge->SetGradientStyle(gsLinearH);
  huge->Brush()->SetStyle(bsClear);  // the brush would cover the gradient
  QImage image;
  ASSERT_NO_THROW(image = RenderControl(cad));
  // The visible window lies in the middle of the ramp: neither end colour, but filled.
  const TColor middle = PixelOf(image, 200, 150);
  EXPECT_NE(middle, clWhite);
  EXPECT_TRUE(host.Messages().Calls.empty());
}

// Shapes painted at zooms not shown before, and again at zooms shown, into the
// control's own bitmap (whose pixels fills may write directly, from outlines and
// runs worked out and kept) show what the same paint shows on a 24-bit picture,
// which every fill reaches through Qt's rasterizer alone.
TEST_F(TPaint, AtNewZoomsAndZoomsShownBeforeShapesShowTheRasterizersPixels) {
  NoGrid();
  uint32_t h = 20261217;
  auto next = [&h](uint32_t n) {
    h ^= h << 13, h ^= h >> 17, h ^= h << 5;
    return float(h % n);
  };
  for (int i = 0; i < 60; ++i) {
    const float x = next(330), y = next(240), w = 10 + next(60), hh = 8 + next(45);
    TMyShape* s = nullptr;
    switch (i % 4) {
      case 0:
        s = host.AddShapeOf<TMyEllipse>({{x, y}, {x + w, y}, {x + w, y + hh}, {x, y + hh}});
        if (i % 8 == 0) {
          TMyPoint c;
          s->GetCentre(c);
          s->Rotate(c, 0.1f * next(31));
        }
        break;
      case 1:
        s = host.AddShapeOf<TMyRectangle>({{x, y}, {x + w, y}, {x + w, y + hh}, {x, y + hh}});
        break;
      case 2:
        s = host.AddShapeOf<TMyPolygon>({{x, y + hh}, {x + w / 2, y}, {x + w, y + hh}});
        break;
      default:
        s = host.AddShapeOf<TMyLine>({{x, y}, {x + w, y + hh}});
        static_cast<TMyLine*>(s)->SetArrowStyle(ARight);
        break;
    }
    ASSERT_NE(s, nullptr);
    s->Brush()->SetColor(TColor(0x10000 * (i * 37 % 256) + 0x100 * (i * 91 % 256) + 0x40));
    s->SetHotShow(false);
  }
  for (const double zoom : {1.0, 1.2, 1.2011, 2.5, 4.0039, 3.3301, 1.2, 4.0039, 0.7}) {
    cad.SetZoom(zoom);
    for (const TRect r : {Rect(0, 0, 400, 300), Rect(173, 91, 573, 391)}) {
      const QImage kept = RenderArea(cad, r);
      TBitmap plain;
      plain.SetPixelFormat(pf24bit);
      plain.SetSize(r.Right - r.Left, r.Bottom - r.Top);
      cad.FillBackground(plain);
      cad.PaintShapes(plain.Canvas(), r);
      const QImage expected = plain.ToImage().convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(kept.convertToFormat(QImage::Format_RGB32), expected) << "zoom " << zoom << " at " << r.Left;
    }
  }
}

TEST(PaintHugeZoom, ZoomSizesTheControlByThePageAndPaintsABoundedSurface) {
  // A host may set any zoom: the control takes the page's pixel size (as far as a
  // widget can be that large), while what it paints into stays bounded.
  for (double zoom : {1e4, 1e9}) {
    TCadHost host;
    TMyCAD& cad = host.CAD();
    cad.SetPageStyle(A4);
    cad.GridOperation()->SetGridType(gNone);
    auto* box = host.AddShapeOf<TMyRectangle>({{-1, -1}, {2, -1}, {2, 2}, {-1, 2}});
    ASSERT_NE(box, nullptr);
    box->Brush()->SetColor(clRed);
    box->Brush()->SetStyle(bsSolid);
    cad.SetZoom(zoom);
    const auto pixels = [&](uint32_t mm) {
      return std::min(Round((long double)mm * zoom * 96 / 25.4L), QWIDGETSIZE_MAX);
    };
    EXPECT_EQ(cad.Width(), pixels(210)) << zoom;
    EXPECT_EQ(cad.Height(), pixels(297)) << zoom;
    EXPECT_EQ(cad.PageStyle(), A4);
    EXPECT_EQ(cad.PageWidth(), 210u);
    EXPECT_EQ(cad.PageHeight(), 297u);
    QImage image;
    ASSERT_NO_THROW(image = RenderControl(cad));
    EXPECT_LE(image.width(), TGraphicControl::MaxFrontSide);
    EXPECT_LE(image.height(), TGraphicControl::MaxFrontSide);
    EXPECT_LE(int64_t(image.width()) * image.height(), TGraphicControl::MaxFrontPixels);
    // The box from (-1, -1) to (2, 2) units covers the whole surface at either zoom.
    EXPECT_EQ(PixelOf(image, image.width() - 1, image.height() - 1), clRed) << zoom;
    EXPECT_TRUE(host.Messages().Calls.empty());
  }
}

TEST_F(TPaint, ShapesOfAThousandMillionUnitsFillAndHitTestBounded) {
  // Regions of such shapes would need masks far beyond any memory; filling,
  // clipping a gradient and hit-testing them must stay within the window shown.
  NoGrid();
  constexpr float big = 1e9f;
  constexpr float quarter = std::numbers::pi_v<float> / 4;
  struct TCase {
    const char* Name;
    bool Ellipse;
    float Angle;
    // Points tested, and whether each lies in the shape (an ellipse hit-tests by its box).
    std::vector<std::pair<TPoint, bool>> Hits;
  };
  const std::vector<TCase> cases = {
      {"box", false, 0,
       {{{200, 150}, true}, {{-900000000, -900000000}, true}, {{1100000000, 0}, false}, {{2000000000, 5}, false}}},
      {"turned box", false, quarter,
       {{{200, 150}, true}, {{-900000000, -900000000}, false}, {{1100000000, 0}, true}, {{2000000000, 5}, false}}},
      {"ellipse", true, 0, {{{200, 150}, true}, {{500000000, 0}, true}, {{2000000000, 5}, false}}},
  };
  for (const TCase& c : cases) {
    std::unique_ptr<TMyShape> made;
    if (c.Ellipse)
      made = std::make_unique<TMyEllipse>(&cad);
    else
      made = std::make_unique<TMyRectangle>(&cad);
    TMyShape* shape = host.AddShape({{-big, -big}, {big, -big}, {big, big}, {-big, big}}, std::move(made));
    ASSERT_NE(shape, nullptr);
    if (c.Angle != 0) shape->Rotate(TMyPoint{0, 0}, c.Angle);
    shape->Brush()->SetColor(clRed);
    shape->Brush()->SetStyle(bsSolid);
    QImage image;
    ASSERT_NO_THROW(image = RenderControl(cad));
    EXPECT_EQ(PixelOf(image, 200, 150), clRed) << c.Name;
    // The gradient is clipped to the shape's region.
    shape->SetColorBegin(clBlue);
    shape->SetColorEnd(clBlue);
    shape->SetGradientStyle(gsLinearH);
    shape->Brush()->SetStyle(bsClear);
    ASSERT_NO_THROW(image = RenderControl(cad));
    EXPECT_EQ(PixelOf(image, 200, 150), clBlue) << c.Name;
    for (const auto& [p, inside] : c.Hits)
      EXPECT_EQ(shape->PointInShape(cad.Canvas(), p), inside) << c.Name << " at " << p.X << "," << p.Y;
    cad.ClearShapes();
  }
  EXPECT_TRUE(host.Messages().Calls.empty());
}

TEST_F(TPaint, TilingAHugeControlCopiesOnlyTheTilesInView) {
  NoGrid();
  auto bk = PositionBitmap(2, 2);
  cad.SetBkBitmap(bk.get());
  cad.SetBkBitmapMode(Tiled);
  cad.SetZoom(1000);  // the control becomes hundreds of thousands of pixels wide
  ASSERT_GT(cad.Width(), 100000);
  // Copying every tile of the control would take hours; a view far inside it is
  // tiled with the same phase as at the origin.
  const QImage far = RenderArea(cad, Rect(90001, 70000, 90041, 70030));
  EXPECT_EQ(PixelOf(far, 0, 0), RGB(1, 0, 200));
  EXPECT_EQ(PixelOf(far, 1, 1), RGB(0, 1, 200));
}
