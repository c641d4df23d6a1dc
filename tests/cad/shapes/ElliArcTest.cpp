// The arc shape: the circular curve's straight cases, samples, pass choice and
// closing styles, the quarter ellipse, painting and fills, creation, handles, the
// hit test, flips, the centre and the record tail.
#include <gtest/gtest.h>

#include <time.h>

#include <cmath>
#include <memory>
#include <vector>

#include "CadHost.h"
#include "CadMouse.h"
#include "shapes/ElliArc.h"
#include "RenderHelper.h"
#include "io/Streams.h"
#include "io/SysUtils.h"

namespace {

using TArc = TMyElliArc::TArcPoints;

double Dist(TPoint A, long double X, long double Y) { return std::hypot((long double)A.X - X, (long double)A.Y - Y); }
double Dist(TPoint A, TPoint B) { return Dist(A, B.X, B.Y); }

// The least distance from P to a vertex of the polyline.
double NearestVertex(const TArrPoint& Poly, TPoint P) {
  double best = 1e300;
  for (const TPoint& v : Poly) best = std::min(best, Dist(v, P));
  return best;
}

TMyElliArc* AddArc(TCadHost& host, TMyPoint A, TMyPoint B, TMyPoint C, TArcMode Mode = amCircle,
                   TArcStyle Style = asArc) {
  auto arc = std::make_unique<TMyElliArc>(&host.CAD());
  arc->SetArcMode(Mode);
  arc->SetArcStyle(Style);
  return static_cast<TMyElliArc*>(host.AddShape({A, B, C}, std::move(arc)));
}

// ---------------------------------------------------------------- construction

TEST(ElliArc, TakesTheControlsArcModeAndStartsOpen) {
  TCadHost host;
  host.CAD().SetArcMode(amEllipse);
  std::unique_ptr<TMyShape> byTool = host.CAD().CreateShapeByTool(SpElliArc);
  auto* arc = dynamic_cast<TMyElliArc*>(byTool.get());
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->ArcMode(), amEllipse);
  EXPECT_EQ(arc->ArcStyle(), asArc);
  std::unique_ptr<TMyShape> byName = host.CAD().CreateShapeByClassName("TMyElliArc");
  ASSERT_NE(dynamic_cast<TMyElliArc*>(byName.get()), nullptr);
  EXPECT_NE(byName->ClassInfo().GetPropInfo("ArcMode"), nullptr);
  EXPECT_NE(byName->ClassInfo().GetPropInfo("ArcStyle"), nullptr);
  TMyElliArc hostless(nullptr);
  EXPECT_EQ(hostless.ArcMode(), amCircle);
}

// ---------------------------------------------------------------- the circular curve

TEST(ElliArc, PointsOnOrNearOneLineDrawTheSegmentBetweenTheEnds) {
  struct Case {
    TArc P;
    bool Straight;
  };
  const Case cases[] = {
      {{{{10, 10}, {10, 50}, {10, 90}}}, true},   // one vertical line
      {{{{10, 10}, {50, 10}, {90, 10}}}, true},   // one horizontal line
      // Flatter than 45 degrees: the line through the first two predicts y = 30.
      {{{{10, 10}, {50, 20}, {90, 33}}}, true},
      {{{{10, 10}, {50, 20}, {90, 27}}}, true},
      {{{{10, 10}, {50, 20}, {90, 34}}}, false},
      {{{{10, 10}, {50, 20}, {90, 26}}}, false},
      // Steeper: measured across x, predicted x = 30.
      {{{{10, 10}, {20, 50}, {33, 90}}}, true},
      {{{{10, 10}, {20, 50}, {34, 90}}}, false},
      {{{{10, 10}, {50, 20}, {53, 22}}}, false},  // third within 5 of the second: no test
      {{{{10, 10}, {10, 50}, {40, 90}}}, false},  // the first two share x only
  };
  for (const Case& c : cases) {
    const TArrPoint poly = TMyElliArc::CircularArcPolyline(c.P, asSector);
    EXPECT_EQ(poly == (TArrPoint{c.P[0], c.P[2]}), c.Straight) << c.P[2].X << "," << c.P[2].Y;
  }
}

TEST(ElliArc, ArcRunsClockwiseFromTheFirstPointThroughTheSecondToTheThird) {
  // Circle about (100, 100) of radius 50, upper half from the left point.
  const TArc p{{{50, 100}, {100, 50}, {150, 100}}};
  const TArrPoint poly = TMyElliArc::CircularArcPolyline(p, asArc);
  ASSERT_GT(poly.size(), 3u);
  EXPECT_EQ(poly.front(), p[0]);
  EXPECT_EQ(poly.back(), p[2]);
  EXPECT_LE(NearestVertex(poly, p[1]), 2.0);
  for (const TPoint& v : poly) {
    EXPECT_NEAR(Dist(v, 100, 100), 50, 0.75) << v.X << "," << v.Y;
    EXPECT_LE(v.Y, 100);  // never the lower half
  }
  // Steps of 3.81 pixels: 42 samples over the half circle, then the end point.
  EXPECT_EQ(poly.size(), 43u);
}

TEST(ElliArc, WhenTheClockwiseRunMissesTheSecondPointTheArcRunsFromTheThirdBack) {
  // The same three points as above, ends exchanged: clockwise from the right point
  // runs through the lower half, which misses (100, 50).
  const TArc p{{{150, 100}, {100, 50}, {50, 100}}};
  const TArrPoint poly = TMyElliArc::CircularArcPolyline(p, asArc);
  EXPECT_EQ(poly.front(), p[2]);
  EXPECT_EQ(poly.back(), p[0]);
  EXPECT_LE(NearestVertex(poly, p[1]), 2.0);
  for (const TPoint& v : poly) EXPECT_LE(v.Y, 100);
}

TEST(ElliArc, SampleSpacingFollowsTheRadius) {
  struct Case {
    TArc P;
    size_t Samples;  // of the half circle
  };
  const Case cases[] = {
      {{{{96, 100}, {100, 96}, {104, 100}}}, 33},   // radius 4: 0.381 pixels apart
      {{{{94, 100}, {100, 94}, {106, 100}}}, 13},   // radius 6: 1.524
      {{{{90, 100}, {100, 90}, {110, 100}}}, 17},   // radius 10: 1.905
      {{{{50, 100}, {100, 50}, {150, 100}}}, 42},   // radius 50: 3.81
  };
  for (const Case& c : cases)
    EXPECT_EQ(TMyElliArc::CircularArcPolyline(c.P, asArc).size(), c.Samples + 1) << c.P[0].X;
}

TEST(ElliArc, ChordClosesAtTheStartAndSectorThroughTheCentre) {
  const TArc p{{{50, 100}, {100, 50}, {150, 100}}};
  const TArrPoint arc = TMyElliArc::CircularArcPolyline(p, asArc);
  bool closed = false;
  TArrPoint chord = TMyElliArc::CircularArcPolyline(p, asChord, &closed);
  EXPECT_TRUE(closed);
  ASSERT_EQ(chord.size(), arc.size() + 1);
  EXPECT_EQ(chord.back(), arc.front());
  TArrPoint sector = TMyElliArc::CircularArcPolyline(p, asSector, &closed);
  EXPECT_TRUE(closed);
  ASSERT_EQ(sector.size(), arc.size() + 2);
  EXPECT_EQ(sector[sector.size() - 2], (TPoint{100, 100}));
  EXPECT_EQ(sector.back(), arc.front());
  TMyElliArc::CircularArcPolyline(p, asArc, &closed);
  EXPECT_FALSE(closed);
}

TEST(ElliArc, ThreePointsWithoutACircleDrawNoCurve) {
  // These pass the straight-case tests but have no circle (a zero determinant):
  // no outline, no fill, no hit along the would-be segment.
  const TArc cases[] = {
      {{{10, 10}, {10, 10}, {90, 50}}},  // the second on the first
      {{{10, 10}, {90, 50}, {90, 50}}},  // the third on the second
      {{{10, 10}, {90, 50}, {92, 51}}},  // near the second, on the line
  };
  for (const TArc& p : cases) {
    SCOPED_TRACE(testing::Message() << p[1].X << "," << p[2].X);
    bool closed = true;
    EXPECT_TRUE(TMyElliArc::CircularArcPolyline(p, asSector, &closed).empty());
    EXPECT_FALSE(closed);
    TCadHost host;
    TMyElliArc* arc = AddArc(host, PointToMyPoint(p[0]), PointToMyPoint(p[1]), PointToMyPoint(p[2]));
    arc->SetArcStyle(asChord);
    arc->Brush()->SetColor(clRed);
    const QImage image = RenderShape(*arc, 120, 80);
    EXPECT_EQ(CountColor(image, TRect{0, 0, 120, 80}, clWhite), 120 * 80);
    TQImageTarget target(1, 1);
    TCanvas canvas(&target);
    EXPECT_FALSE(arc->PointInShape(canvas, TPoint{50, 30}));
    EXPECT_FALSE(arc->PointInShape(canvas, p[0]));
  }
}

TEST(ElliArc, EndsOnTheSamePointGiveTheFullCircleThroughTheSecond) {
  const TArc p{{{50, 100}, {150, 100}, {50, 100}}};
  const TArrPoint arc = TMyElliArc::CircularArcPolyline(p, asArc);
  ASSERT_GT(arc.size(), 80u);
  EXPECT_EQ(arc.front(), p[0]);
  EXPECT_EQ(arc.back(), p[0]);
  EXPECT_LE(NearestVertex(arc, p[1]), 2.0);
  int above = 0, below = 0;
  for (const TPoint& v : arc) {
    EXPECT_NEAR(Dist(v, 100, 100), 50, 0.75);
    above += v.Y < 90;
    below += v.Y > 110;
  }
  EXPECT_GT(above, 10);
  EXPECT_GT(below, 10);
  const TArrPoint sector = TMyElliArc::CircularArcPolyline(p, asSector);
  EXPECT_EQ(sector[sector.size() - 2], (TPoint{100, 100}));
  EXPECT_EQ(TMyElliArc::CircleCentre({50, 100}, {150, 100}, {50, 100}), (TMyPoint{100, 100}));
}

TEST(ElliArc, NearlyStraightHugeArcStaysBounded) {
  // A radius of about 1.25e9 pixels: the long way round would take billions of
  // samples; the curve is still the short run through the second point.
  const TArc p{{{0, 0}, {100000, 4}, {200000, 0}}};
  const TArrPoint poly = TMyElliArc::CircularArcPolyline(p, asArc);
  ASSERT_GT(poly.size(), 2u);
  EXPECT_LE(poly.size(), 65536u + 4);
  EXPECT_LE(Dist(poly.front(), p[2]), 1.5);
  EXPECT_EQ(poly.back(), p[0]);
  for (const TPoint& v : poly) EXPECT_GE(v.Y, -1);
}

// ---------------------------------------------------------------- the quarter ellipse

TEST(ElliArc, EllipticCurveStartsAtTheFirstPassesTheSecondAndEndsAtTheThird) {
  const TArc p{{{20, 100}, {49, 49}, {120, 20}}};
  const TArrPoint poly = TMyElliArc::EllipticArcPolyline(p);
  ASSERT_GT(poly.size(), 10u);
  EXPECT_EQ(poly.front(), p[0]);
  EXPECT_EQ(poly.back(), p[2]);
  EXPECT_LE(NearestVertex(poly, p[1]), 2.0);
  // The last sample lies one step past the end point, next to it.
  EXPECT_LE(Dist(poly[poly.size() - 2], p[2]), 4.0);
}

TEST(ElliArc, EllipticCurveWithVanishingCoefficientsStillEnds) {
  // All three points at the origin make the sample count round to zero.
  const TArc p{{{0, 0}, {0, 0}, {0, 0}}};
  const TArrPoint poly = TMyElliArc::EllipticArcPolyline(p);
  ASSERT_GE(poly.size(), 3u);
  for (const TPoint& v : poly) EXPECT_EQ(v, (TPoint{0, 0}));
}

// ---------------------------------------------------------------- painting

TEST(ElliArc, ChordAndSectorAreFilledUnderTheOutlineOtherwiseNothingIs) {
  struct Case {
    TArcMode Mode;
    TArcStyle Style;
    TArc P;
    bool Filled;
  };
  const TArc half{{{50, 100}, {100, 50}, {150, 100}}};
  const TArc straight{{{50, 100}, {100, 100}, {150, 100}}};
  const Case cases[] = {
      {amCircle, asArc, half, false},      {amCircle, asChord, half, true},
      {amCircle, asSector, half, true},    {amEllipse, asSector, half, false},
      {amCircle, asSector, straight, false},
  };
  for (const Case& c : cases) {
    TCadHost host;
    TMyElliArc* arc = AddArc(host, PointToMyPoint(c.P[0]), PointToMyPoint(c.P[1]), PointToMyPoint(c.P[2]), c.Mode,
                             c.Style);
    arc->Brush()->SetColor(clRed);
    arc->Brush()->SetStyle(bsSolid);
    const QImage image = RenderShape(*arc, 200, 160);
    EXPECT_EQ(PixelOf(image, 100, 80) == clRed, c.Filled) << int(c.Mode) << int(c.Style);
    EXPECT_EQ(PixelOf(image, 100, 130), clWhite);
    if (c.P[1].Y == 50) {
      EXPECT_EQ(PixelOf(image, 100, 50), clBlack) << "the outline lies over the fill";
    }
  }
}

// Arcs of a radius far beyond the device: what lies far outside is left out
// before the stroke, and what is seen is drawn exactly as the whole curve draws it.
TEST(ElliArc, AHugeArcStrokesOnlyWhatComesNearTheDeviceWithTheSamePixels) {
  const struct {
    const char* What;
    TArc P;
    TArcStyle Style;
    TPenStyle Pen;
  } cases[] = {
      // Radius of about 1e9 through the device, ends far beyond the 32-bit float range drawings hold.
      {"shallow arc", {{{-8000000, 80}, {200, 60}, {8000000, 80}}}, asArc, psSolid},
      {"circle crossing the corner", {{{-3000000, -3000000}, {150, 120}, {3000000, 3000000}}}, asArc, psSolid},
      {"sector", {{{-8000000, 200}, {200, 100}, {8000000, 200}}}, asSector, psSolid},
      {"dashed pen", {{{-8000000, 80}, {200, 60}, {8000000, 80}}}, asArc, psDash},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TCadHost host;
    TMyElliArc arc(&host.CAD());
    arc.SetArcStyle(c.Style);
    arc.Pen()->SetWidth(9);
    arc.Pen()->SetStyle(c.Pen);
    arc.Brush()->SetColor(clRed);
    arc.Brush()->SetStyle(bsSolid);
    TArrPoint stroked;
    std::vector<uint8_t> kinds;
    const QImage clipped = RenderOnCanvas(400, 300, [&](TCanvas& canvas) {
      canvas.Pen().SetWidth(9);
      canvas.Pen().SetStyle(c.Pen);
      canvas.BeginPath();
      arc.DrawCircularArc(canvas, c.P, true);
      canvas.EndPath();
      canvas.GetPath(stroked, kinds);
      canvas.StrokePath();
    });
    // The whole curve, stroked and filled as it comes.
    bool closed = false;
    const TArrPoint whole = TMyElliArc::CircularArcPolyline(c.P, c.Style, &closed);
    ASSERT_GT(whole.size(), 1000u);
    const QImage reference = RenderOnCanvas(400, 300, [&](TCanvas& canvas) {
      canvas.Pen().SetWidth(9);
      canvas.Pen().SetStyle(c.Pen);
      if (closed)
        if (auto region = CreatePolygonRgn(whole, ALTERNATE)) canvas.FillRgn(*region, *arc.Brush());
      canvas.BeginPath();
      canvas.MoveTo(whole[0].X, whole[0].Y);
      for (size_t i = 1; i < whole.size(); ++i) canvas.LineTo(whole[i].X, whole[i].Y);
      canvas.EndPath();
      canvas.StrokePath();
    });
    EXPECT_EQ(clipped, reference);
    EXPECT_GT(CountColor(clipped, TRect{0, 0, 400, 300}, clBlack), 400);
    if (c.Pen == psSolid) {
      EXPECT_LE(stroked.size(), whole.size() / 50) << "of " << whole.size();
    } else {
      EXPECT_EQ(stroked.size(), whole.size()) << "dashes keep their place along the whole line";
    }
  }
}

// The processor time this thread has used: what other processes on a busy machine
// do does not count in it, as it does in the time on the clock.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A repaint of a hundred such arcs with a wide pen is a matter of milliseconds;
// the bound is only there to catch a return to stroking millions of points.
TEST(ElliArc, ARepaintOfAHundredHugeArcsStaysQuick) {
  TCadHost host;
  for (int i = 0; i < 100; ++i) {
    TMyElliArc* arc = AddArc(host, {-8000000.0f, float(2 * i)}, {200, float(2 * i - 20)}, {8000000.0f, float(2 * i)});
    ASSERT_NE(arc, nullptr);
    arc->Pen()->SetWidth(5);
  }
  const double start = ThreadSeconds();
  const QImage image = RenderControl(host.CAD());
  const double seconds = ThreadSeconds() - start;
  EXPECT_GT(CountColor(image, TRect{0, 0, 400, 300}, clBlack), 1000);
  EXPECT_LT(seconds, 15.0);
}

TEST(ElliArc, PaintsAtTheZoomedPositions) {
  TCadHost host;
  host.CAD().SetZoom(2);
  TMyElliArc* arc = AddArc(host, {25, 50}, {50, 25}, {75, 50});
  const QImage image = RenderShape(*arc, 200, 160);
  EXPECT_EQ(PixelOf(image, 100, 50), clBlack);   // the top of the circle at (50, 25) * 2
  EXPECT_EQ(PixelOf(image, 50, 25), clWhite);
}

// ---------------------------------------------------------------- creation

TEST(ElliArc, CompletionDropsRepeatedPressesAndEndsAtTheThirdPoint) {
  struct Case {
    TArrMyPoint Points;
    bool Complete;
    size_t After;
  };
  const TMyPoint A{10, 10}, B{60, 20}, C{90, 70};
  const Case cases[] = {
      {{A}, false, 1},       {{A, A}, false, 1}, {{A, B}, false, 2},
      {{A, B, B}, false, 2}, {{A, B, C}, true, 3}, {{A, B, TMyPoint{60, 30}}, true, 3},
  };
  TCadHost host;
  for (const Case& c : cases) {
    TMyElliArc arc(&host.CAD());
    arc.Points = c.Points;
    EXPECT_EQ(arc.IsCreationComplete(mbLeft, TPoint{0, 0}), c.Complete) << c.Points.size();
    EXPECT_EQ(arc.Points.size(), c.After);
  }
}

TEST(ElliArc, DrawnWithTheToolByThreeClicks) {
  TCadHost host;
  TCadMouse mouse(host.CAD());
  mouse.Tool(SpElliArc);
  mouse.Click({40, 100});
  mouse.Move({100, 40});
  mouse.Click({100, 40});
  mouse.Move({160, 100});
  EXPECT_EQ(host.CAD().GetShapeCount(), 0);
  mouse.Click({160, 100});
  ASSERT_EQ(host.CAD().GetShapeCount(), 1);
  auto* arc = dynamic_cast<TMyElliArc*>(host.CAD().GetShapeByIndex(0));
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->Points, (TArrMyPoint{{40, 100}, {100, 40}, {160, 100}}));
}

TEST(ElliArc, EllipseRubberBandVanishesWhileTheMouseSharesAnAxisWithTheSecondPoint) {
  TCadHost host;
  TMyElliArc arc(&host.CAD());
  arc.SetArcMode(amEllipse);
  arc.SetHotShow(false);
  arc.Points = {{20, 100}, {60, 40}};
  auto band = [&](TPoint to) {
    return RenderOnCanvas(200, 160, [&](TCanvas& c) { arc.DrawRubberBand(c, TPoint{60, 40}, to); });
  };
  EXPECT_EQ(CountColor(band({60, 90}), TRect{0, 0, 200, 160}, clWhite), 200 * 160);
  EXPECT_EQ(CountColor(band({150, 40}), TRect{0, 0, 200, 160}, clWhite), 200 * 160);
  EXPECT_LT(CountColor(band({150, 20}), TRect{0, 0, 200, 160}, clWhite), 200 * 160);
}

// ---------------------------------------------------------------- handles, hit test

TEST(ElliArc, LastOverlappingHandleWinsAndSquaresAreHalfOpen) {
  TCadHost host;  // handle half-size 4
  TMyElliArc* arc = AddArc(host, {10, 10}, {14, 10}, {60, 60});
  EXPECT_EQ(arc->FindHandleAt(TPoint{12, 10}), 1);
  EXPECT_EQ(arc->FindHandleAt(TPoint{6, 6}), 0);
  EXPECT_EQ(arc->FindHandleAt(TPoint{18, 10}), -1);  // right edge outside
  EXPECT_EQ(arc->FindHandleAt(TPoint{64, 64}), -1);
  EXPECT_EQ(arc->FindHandleAt(TPoint{56, 56}), 2);
}

TEST(ElliArc, HitInsideTheTriangleOrNearTheCurve) {
  TCadHost host;
  TMyElliArc* arc = AddArc(host, {50, 100}, {100, 50}, {150, 100});
  TQImageTarget target(1, 1);
  TCanvas canvas(&target);
  EXPECT_TRUE(arc->PointInShape(canvas, TPoint{100, 90}));   // in the triangle, far from the curve
  EXPECT_TRUE(arc->PointInShape(canvas, TPoint{64, 60}));    // outside it, next to the curve
  EXPECT_FALSE(arc->PointInShape(canvas, TPoint{40, 40}));
  EXPECT_FALSE(arc->PointInShape(canvas, TPoint{100, 120}));
  // A straight arc is hit along its whole stroke, not only at its ends.
  TMyElliArc* flat = AddArc(host, {0, 200}, {150, 200}, {300, 200});
  EXPECT_TRUE(flat->PointInShape(canvas, TPoint{220, 204}));
}

TEST(ElliArc, DrawHotPointsShowsHandlesOnlyWithTheControlsHotShow) {
  TCadHost host;
  TMyElliArc* arc = AddArc(host, {50, 100}, {100, 50}, {150, 100});
  arc->SetInfo("arc");
  arc->InfoPos = TMyPoint{100, 130};
  for (bool show : {true, false}) {
    host.CAD().SetHotShow(show);
    const QImage image = RenderOnCanvas(200, 160, [&](TCanvas& c) { arc->DrawHotPoints(c); });
    EXPECT_EQ(PixelOf(image, 100, 50) != clWhite, show);
    EXPECT_LT(CountColor(image, TRect{95, 125, 106, 136}, clWhite), 11 * 11) << "the Info handle stays";
  }
}

// ---------------------------------------------------------------- geometry

TEST(ElliArc, CentreIsTheCircleCentreOrInEllipseModeTheStoredOne) {
  TCadHost host;
  host.CAD().SetZoom(2);
  TMyElliArc* arc = AddArc(host, {0, 0}, {10, 10}, {20, 0});
  TMyPoint c;
  arc->GetCentre(c);
  EXPECT_EQ(c, (TMyPoint{10, 0}));
  arc->GetScreenCentre(c);
  EXPECT_EQ(c, (TMyPoint{20, 0}));
  arc->Points = {{0, 0}, {10, 5}, {30, 15}};
  arc->GetCentre(c);
  EXPECT_EQ(c, (TMyPoint{15, 7.5f}));  // on one line: midpoint of the ends
  arc->SetArcMode(amEllipse);
  arc->Centre = TMyPoint{7, 8};
  arc->GetCentre(c);
  EXPECT_EQ(c, (TMyPoint{7, 8}));
}

TEST(ElliArc, FlipsMirrorAndExchangeTheEnds) {
  TCadHost host;
  TMyElliArc* arc = AddArc(host, {20, 60}, {60, 20}, {100, 60}, amEllipse);
  arc->Centre = TMyPoint{60, 40};
  arc->FlipHorizontal();
  EXPECT_EQ(arc->Points, (TArrMyPoint{{20, 60}, {60, 20}, {100, 60}}));  // mirrored, then exchanged
  arc->Points = {{20, 60}, {50, 20}, {100, 50}};
  arc->FlipVertical();
  EXPECT_EQ(arc->Points, (TArrMyPoint{{100, 30}, {50, 60}, {20, 20}}));
  // The drawn curve is the mirror image: same vertex set, mirrored.
  const TArc before{{{20, 60}, {50, 20}, {100, 50}}};
  const TArrPoint a = TMyElliArc::EllipticArcPolyline(before);
  const TArrPoint b = TMyElliArc::EllipticArcPolyline(TArc{{{100, 30}, {50, 60}, {20, 20}}});
  ASSERT_GE(a.size(), 8u);
  ASSERT_GE(b.size(), 8u);
  for (const TPoint& v : a) EXPECT_LE(NearestVertex(b, TPoint{v.X, 80 - v.Y}), 1.5);
  for (const TPoint& v : b) EXPECT_LE(NearestVertex(a, TPoint{v.X, 80 - v.Y}), 1.5);
}

TEST(ElliArc, ResizeMovesTheGrabbedPointAndRecentres) {
  TCadHost host;
  host.CAD().SetZoom(2);
  TMyElliArc* arc = AddArc(host, {0, 0}, {10, 10}, {20, 0});
  arc->HandleIndex = 2;
  arc->ResizeByHandle(TMyPoint{40, 0}, TMyPoint{60, 20});
  EXPECT_EQ(arc->Points[2], (TMyPoint{30, 10}));
  EXPECT_EQ(arc->Centre, (TMyPoint{15, 5}));
}

// ---------------------------------------------------------------- copies and records

TEST(ElliArc, CopyTakesModeAndStyle) {
  TCadHost host;
  TMyElliArc a(&host.CAD()), b(&host.CAD());
  a.SetArcMode(amEllipse);
  a.SetArcStyle(asSector);
  a.Points = {{1, 2}, {3, 4}, {5, 6}};
  b.CopyFrom(a);
  EXPECT_EQ(b.ArcMode(), amEllipse);
  EXPECT_EQ(b.ArcStyle(), asSector);
  EXPECT_EQ(b.Points, a.Points);
}

TEST(ElliArc, RecordTailIsModeThenStyleAndBadValuesAreRefused) {
  TCadHost host;
  TMyElliArc arc(&host.CAD());
  TMyShape plain(&host.CAD());
  for (TMyShape* s : {static_cast<TMyShape*>(&arc), &plain}) s->Points = {{1, 2}, {30, 4}, {50, 60}};
  arc.SetArcMode(amEllipse);
  arc.SetArcStyle(asChord);
  TMemoryStream out, base;
  arc.WriteToStream(out);
  plain.WriteToStream(base);
  ASSERT_EQ(out.Size(), base.Size() + 2);
  EXPECT_EQ(out.Memory()[base.Size()], 1);
  EXPECT_EQ(out.Memory()[base.Size() + 1], 1);
  out.SetPosition(0);
  TMyElliArc back(&host.CAD());
  back.ReadFromStream(out);
  EXPECT_EQ(out.Position(), out.Size());
  EXPECT_EQ(back.ArcMode(), amEllipse);
  EXPECT_EQ(back.ArcStyle(), asChord);
  EXPECT_EQ(back.Points, arc.Points);

  for (int at : {0, 1}) {
    std::vector<uint8_t> bytes(out.Memory(), out.Memory() + out.Size());
    bytes[base.Size() + at] = 3;
    TMemoryStream bad;
    bad.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    bad.SetPosition(0);
    TMyElliArc refused(&host.CAD());
    EXPECT_THROW(refused.ReadFromStream(bad), EReadError) << at;
  }
}

}  // namespace
