// The interpolating spline: the solve (through every point, zero end curvature,
// corners), sampling, creation and its rubber band, the point tool's insertion
// place, the hit test, handles, painting and the record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "shapes/BLine.h"
#include "CadHost.h"
#include "CadMouse.h"
#include "RenderHelper.h"
#include "io/Streams.h"

namespace {

// Distance between a device pixel and a drawing point, computed in double.
double Dist(TPoint A, TMyPoint B) { return std::hypot((double)A.X - B.X, (double)A.Y - B.Y); }

// Adds a spline with the given drawing points to the host's control, which takes the unique_ptr,
// and returns it as a TMyBLine.
TMyBLine* AddSpline(TCadHost& host, std::initializer_list<TMyPoint> points) {
  return static_cast<TMyBLine*>(host.AddShape(points, std::make_unique<TMyBLine>(&host.CAD())));
}

// The sample at which point Index of Count points lies.
size_t SampleOf(int Index, int Count) { return static_cast<size_t>(TMyBLine::kSampleSteps * Index / (Count - 1)); }

TEST(BLine, IsMadeByItsClassNameAndToolWithAnEmptyWorkingArea) {
  TCadHost host;
  auto byName = host.CAD().CreateShapeByClassName("TMyBLine");
  auto* spline = dynamic_cast<TMyBLine*>(byName.get());
  ASSERT_NE(spline, nullptr);
  EXPECT_EQ(spline->ControlPointCount, 0);
  EXPECT_FALSE(spline->ReplaceLastPoint);
  // The working area holds C[0] to C[n+1], so room for kMaxPoints (100, as the last point at x 297
  // = 99 * 3 shows) needs at least 102 entries.
  EXPECT_GE(spline->ControlPoints.size(), 102u);
  EXPECT_NE(dynamic_cast<TMyBLine*>(host.CAD().CreateShapeByTool(SpBLine).get()), nullptr);
}

// ---------------------------------------------------------------- the spline

TEST(BLine, CurvePassesThroughEveryPointFromTheFirstToTheLast) {
  // For each set, sample SampleOf(i, n) must lie within a pixel of point i; the 600 steps spread
  // evenly over the n-1 spans, so with 3 points point 1 falls on sample 300.
  const TArrMyPoint sets[] = {
      {{10, 10}, {110, 60}},
      {{10, 100}, {60, 20}, {120, 90}},
      {{10, 100}, {60, 20}, {120, 90}, {180, 30}, {240, 120}},
      {{10, 10}, {40, 10}, {40, 10}, {90, 60}},  // a point entered twice
  };
  TCadHost host;
  for (const TArrMyPoint& pts : sets) {
    TMyBLine spline(&host.CAD());
    const TArrPoint curve = spline.CurveThrough(pts);
    // The sample count is fixed at 601 whatever the number of points.
    ASSERT_EQ(curve.size(), 601u);
    const int n = static_cast<int>(pts.size());
    for (int i = 0; i < n; ++i) EXPECT_LE(Dist(curve[SampleOf(i, n)], pts[i]), 1.0) << n << " point " << i;
    // The end samples are exact, not just within a pixel.
    EXPECT_EQ(curve.front(), MyPointToPoint(pts.front()));
    EXPECT_EQ(curve.back(), MyPointToPoint(pts.back()));
  }
}

TEST(BLine, TwoPointsGiveTheStraightSegment) {
  TCadHost host;
  TMyBLine spline(&host.CAD());
  for (const TPoint& p : spline.CurveThrough({{10, 10}, {110, 60}})) {
    // The line from (10, 10) to (110, 60) is y = 10 + (x - 10) / 2; every sample stays on it
    // within a pixel and between the two ends.
    EXPECT_NEAR(p.Y, 10 + (p.X - 10) / 2.0, 1.0);
    EXPECT_GE(p.X, 10);
    EXPECT_LE(p.X, 110);
  }
}

TEST(BLine, EndsHaveZeroCurvature) {
  TCadHost host;
  TMyBLine spline(&host.CAD());
  spline.CurveThrough({{10, 100}, {60, 20}, {120, 90}, {180, 30}});
  const auto& C = spline.ControlPoints;
  const int n = spline.ControlPointCount;
  ASSERT_EQ(n, 4);
  // A zero second difference C[0] - 2*C[1] + C[2] puts C[0] at C[2] mirrored through C[1]; the
  // same holds at the far end with C[n-1], C[n] and C[n+1].
  EXPECT_NEAR(C[0].X - 2 * C[1].X + C[2].X, 0, 1e-3);
  EXPECT_NEAR(C[0].Y - 2 * C[1].Y + C[2].Y, 0, 1e-3);
  EXPECT_NEAR(C[n - 1].X - 2 * C[n].X + C[n + 1].X, 0, 1e-3);
  EXPECT_NEAR(C[n - 1].Y - 2 * C[n].Y + C[n + 1].Y, 0, 1e-3);
  // The end rows fix the ends: C1 and Cn are the first and last points.
  EXPECT_EQ(C[1], (TMyPoint{10, 100}));
  EXPECT_EQ(C[n], (TMyPoint{180, 30}));
}

TEST(BLine, APointEnteredThreeTimesIsACorner) {
  TCadHost host;
  TMyBLine spline(&host.CAD());
  const TMyPoint B{100, 20};
  // Three equal points in a row pin C[2], C[3] and C[4] to B, so the curve reaches B at sample
  // SampleOf(2, 5), which is 300 of 600 steps, and runs straight on either side.
  const TArrPoint curve = spline.CurveThrough({{10, 100}, B, B, B, {190, 100}});
  for (int k = 2; k <= 4; ++k) EXPECT_EQ(spline.ControlPoints[k], B) << k;
  const size_t corner = SampleOf(2, 5);
  EXPECT_EQ(curve[corner], MyPointToPoint(B));
  // Straight legs meet at the corner: up from the first point, down to the last.
  auto offLine = [](TPoint P, TMyPoint A, TMyPoint Z) {
    const double dx = Z.X - A.X, dy = Z.Y - A.Y;
    // Perpendicular distance from P to the line through A and Z: the cross product of P - A with Z
    // - A, divided by the length of Z - A.
    return std::fabs((P.X - A.X) * dy - (P.Y - A.Y) * dx) / std::hypot(dx, dy);
  };
  for (size_t k = 0; k <= corner; ++k) EXPECT_LE(offLine(curve[k], {10, 100}, B), 1.0) << k;
  for (size_t k = corner; k < curve.size(); ++k) EXPECT_LE(offLine(curve[k], B, {190, 100}), 1.0) << k;
}

TEST(BLine, RepeatedPointsAndLongCurvesSolveToFiniteCurves) {
  TCadHost host;
  TMyBLine spline(&host.CAD());
  TArrMyPoint many;
  // 150 points, more than kMaxPoints, with y wrapping through (i * 37) % 50.
  for (int i = 0; i < 150; ++i) many.push_back(TMyPoint{float(i * 3), float((i * 37) % 50)});
  const TArrMyPoint sets[] = {
      {{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}},
      {{0, 0}, {50, 50}, {50, 50}, {50, 50}, {50, 50}, {100, 0}},
      many,  // more points than the mouse gives a curve, as a file may hold
  };
  for (const TArrMyPoint& pts : sets) {
    const TArrPoint curve = spline.CurveThrough(pts);
    ASSERT_EQ(curve.size(), 601u);
    EXPECT_EQ(curve.back(), MyPointToPoint(pts.back()));
    // Every entry from C[0] to C[n+1] is checked, so a solve that divided by zero on the repeated
    // points would show up as NaN or infinity.
    for (int k = 0; k <= spline.ControlPointCount + 1; ++k) {
      EXPECT_TRUE(std::isfinite(spline.ControlPoints[k].X));
      EXPECT_TRUE(std::isfinite(spline.ControlPoints[k].Y));
    }
  }
}

TEST(BLine, FewerThanTwoPointsDrawNoCurve) {
  TCadHost host;
  TMyBLine* spline = AddSpline(host, {{50, 50}});
  // A single point leaves CurveThrough empty, so painting leaves all 10000 pixels white and the
  // hit test fails.
  EXPECT_TRUE(spline->CurveThrough({{50, 50}}).empty());
  const QImage image = RenderShape(*spline, 100, 100);
  EXPECT_EQ(CountColor(image, TRect{0, 0, 100, 100}, clWhite), 100 * 100);
  TQImageTarget target(1, 1);
  TCanvas canvas(&target);
  EXPECT_FALSE(spline->PointInShape(canvas, TPoint{50, 50}));
  int index = 7;
  // FindSegmentAt returns false and overwrites the 7 with -1.
  EXPECT_FALSE(spline->FindSegmentAt(index, TPoint{50, 50}));
  EXPECT_EQ(index, -1);
}

// ---------------------------------------------------------------- creation

TEST(BLine, CompletesOnARepeatedPressFromTheFourthPoint) {
  struct Case {
    TArrMyPoint Points;
    bool Complete;
    size_t After;
  };
  const TMyPoint A{10, 10}, B{50, 60}, C{90, 20};
  // With four points, a press repeating the last point completes the curve and drops the duplicate
  // (4 to 3); with three points a repeat is kept as a point; a one-pixel miss or a return to the
  // first point counts as a new point.
  const Case cases[] = {
      {{A, B, B}, false, 3},
      {{A, B, C, C}, true, 3},
      {{A, B, C, TMyPoint{90, 21}}, false, 4},
      {{A, B, C, A}, false, 4},
  };
  TCadHost host;
  for (const Case& c : cases) {
    TMyBLine spline(&host.CAD());
    spline.Points = c.Points;
    EXPECT_EQ(spline.IsCreationComplete(mbLeft, TPoint{0, 0}), c.Complete) << c.Points.size();
    EXPECT_EQ(spline.Points.size(), c.After);
  }
}

TEST(BLine, DrawnWithTheToolAndFinishedByAPressOnThePreviousPoint) {
  TCadHost host;
  TCadMouse mouse(host.CAD());
  mouse.Tool(SpBLine);
  // Each click follows a move to the same spot; four clicks add four points without ending the
  // curve.
  for (TPoint p : {TPoint{20, 150}, TPoint{80, 40}, TPoint{150, 120}, TPoint{220, 50}}) {
    mouse.Move(p);
    mouse.Click(p);
  }
  EXPECT_EQ(host.CAD().GetShapeCount(), 0);
  // A fifth click on (220, 50) repeats the last point and ends creation, leaving exactly the four
  // points and ReplaceLastPoint cleared.
  mouse.Click({220, 50});
  ASSERT_EQ(host.CAD().GetShapeCount(), 1);
  auto* spline = dynamic_cast<TMyBLine*>(host.CAD().GetShapeByIndex(0));
  ASSERT_NE(spline, nullptr);
  EXPECT_EQ(spline->Points, (TArrMyPoint{{20, 150}, {80, 40}, {150, 120}, {220, 50}}));
  EXPECT_FALSE(spline->ReplaceLastPoint);
}

TEST(BLine, APressBeyondTheMostPointsEndsTheCurve) {
  TCadHost host;
  TMyBLine spline(&host.CAD());
  // The last point added is i = 99, at (297, (99 * 7) % 40).
  for (int i = 0; i < TMyBLine::kMaxPoints; ++i) spline.AddPoint(TPoint{i * 3, (i * 7) % 40});
  ASSERT_EQ(spline.GetPointCount(), TMyBLine::kMaxPoints);
  // One more press ends creation, but the count stays at kMaxPoints and the last point is still
  // the 100th.
  spline.AddPoint(TPoint{390, 290});
  EXPECT_TRUE(spline.IsCreationComplete(mbLeft, TPoint{390, 290}));
  EXPECT_EQ(spline.GetPointCount(), TMyBLine::kMaxPoints);
  EXPECT_EQ(spline.Points.back(), (TMyPoint{297, (99 * 7) % 40}));
}

TEST(BLine, RubberBandAfterAPressRepeatsTheBandBeforeIt) {
  // The band drawn while the mouse was on the press point, and the band drawn with
  // that press replacing the mouse position, must be the same pixels: XOR erases.
  TCadHost host;
  // Hot points are turned off on the control and on both shapes, so only the band itself is drawn.
  host.CAD().SetHotShow(false);
  TMyBLine before(&host.CAD()), after(&host.CAD());
  before.SetHotShow(false);
  after.SetHotShow(false);
  before.Points = {{20, 150}, {80, 40}};
  after.Points = {{20, 150}, {80, 40}, {150, 120}};
  // after holds the press point as its last point with ReplaceLastPoint set, so the mouse position
  // takes that point's place; at the same position both renders must match.
  after.ReplaceLastPoint = true;
  auto band = [](TMyBLine& s, TPoint to) {
    return RenderOnCanvas(240, 200, [&](TCanvas& c) {
      c.Pen().SetColor(clBlack);
      s.DrawRubberBand(c, TPoint{0, 0}, to);
    });
  };
  const QImage a = band(before, {150, 120}), b = band(after, {150, 120});
  EXPECT_EQ(a, b);
  // The band must draw something, or the equality would hold with nothing drawn.
  EXPECT_LT(CountColor(a, TRect{0, 0, 240, 200}, clWhite), 240 * 200);
}

TEST(BLine, RubberBandVanishesWhileTheMouseSharesAnAxisWithTheLastPoint) {
  TCadHost host;
  TMyBLine spline(&host.CAD());
  spline.SetHotShow(false);
  spline.Points = {{20, 150}, {80, 40}};
  // (80, 120) shares x with the last point (80, 40) and (150, 40) shares y; in both cases the band
  // leaves every pixel white.
  for (TPoint to : {TPoint{80, 120}, TPoint{150, 40}}) {
    const QImage image = RenderOnCanvas(240, 200, [&](TCanvas& c) { spline.DrawRubberBand(c, TPoint{0, 0}, to); });
    EXPECT_EQ(CountColor(image, TRect{0, 0, 240, 200}, clWhite), 240 * 200) << to.X;
  }
  // One point shows only its handle.
  spline.SetHotShow(true);
  spline.Points = {{50, 50}};
  const QImage one = RenderOnCanvas(240, 200, [&](TCanvas& c) { spline.DrawRubberBand(c, TPoint{0, 0}, {150, 150}); });
  // (50, 46) lies in the handle square around (50, 50), while (100, 100), on the way to the mouse,
  // stays white.
  EXPECT_NE(PixelOf(one, 50, 46), clWhite);
  EXPECT_EQ(PixelOf(one, 100, 100), clWhite);
}

// ---------------------------------------------------------------- the point tool, hit test

TEST(BLine, NewPointGoesInFrontOfTheFirstPointBeyondThePress) {
  TCadHost host;
  TMyBLine* spline = AddSpline(host, {{20, 150}, {80, 40}, {150, 120}, {220, 50}});
  TMyBLine probe(&host.CAD());
  // The probe gives the same samples as the added spline, so curve[100], [300] and [500] lie
  // mid-way along the three spans of 200 samples each.
  const TArrPoint curve = probe.CurveThrough(spline->Points);
  struct Case {
    TPoint P;
    int Index;
  };
  // An index i means the new point goes in front of point i; -1 means no point follows the press.
  const Case cases[] = {
      {curve[100], 1},  // between the first and second points
      {curve[300], 2},
      {curve[500], 3},
      {TPoint{20, 20}, -1},  // away from the curve
  };
  for (const Case& c : cases) {
    // Starting at 99 shows the call wrote the index; it returns true in every case here, even away
    // from the curve, where the index is -1.
    int index = 99;
    EXPECT_TRUE(spline->FindSegmentAt(index, c.P));
    EXPECT_EQ(index, c.Index) << c.P.X << "," << c.P.Y;
  }
}

TEST(BLine, NewPointGoesByTheFirstSamplesNearTheClickAndNearEachPoint) {
  // Along the curve, a click and each point are placed by the first sample within
  // 10 pixels of them; the click goes in front of the first point placed later.
  const TArrMyPoint straight = {{0, 0}, {100, 0}, {200, 0}, {300, 0}};
  // Three copies of (200, 0) make a corner at indices 2 to 4.
  const TArrMyPoint corner = {{0, 0}, {100, 0}, {200, 0}, {200, 0}, {200, 0}, {200, 100}, {200, 200}};
  struct Case {
    const TArrMyPoint* Points;
    TPoint P;
    int Index;
  };
  const Case cases[] = {
      {&straight, {103, 0}, 2},   // just past a point: behind it
      {&straight, {108, 0}, 2},
      {&straight, {97, 0}, 1},    // just before it: in front of it
      {&straight, {100, 3}, 2},   // on a point: behind it (it is reached first)
      {&straight, {2, 0}, 1},     // at the first point
      {&straight, {150, 5}, 2},
      {&straight, {297, 0}, 3},
      {&straight, {303, 0}, -1},  // past the last point: nothing beyond it
      {&corner, {195, 2}, 2},     // before the triple point
      {&corner, {202, 10}, 5},    // past the corner: behind all three
      {&corner, {200, 0}, 5},
      {&corner, {150, 0}, 2},
      {&corner, {200, 150}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Points->size() << " points, click " << c.P.X << "," << c.P.Y);
    TCadHost host;
    TMyBLine spline(&host.CAD());
    spline.Points = *c.Points;
    int index = 99;
    EXPECT_TRUE(spline.FindSegmentAt(index, c.P));
    EXPECT_EQ(index, c.Index);
  }
}

TEST(BLine, PointToolInsertsThroughTheControl) {
  TCadHost host;
  TMyBLine* spline = AddSpline(host, {{20, 150}, {80, 40}, {150, 120}, {220, 50}});
  TMyBLine probe(&host.CAD());
  // Sample 300 is the middle of the second span, so the point-adding tool should insert at index
  // 2, at the clicked position in drawing units.
  const TPoint at = probe.CurveThrough(spline->Points)[300];
  host.CAD().SelectShape(spline);
  TCadMouse mouse(host.CAD());
  mouse.Tool(SpPolylinePolygonPointAdding);
  mouse.Click(at);
  ASSERT_EQ(spline->GetPointCount(), 5);
  EXPECT_EQ(spline->Points[2], PointToMyPoint(at));
}

TEST(BLine, LongCurvesAreHitBetweenFarApartSamples) {
  // At zoom 40 this curve is some 40000 pixels long: samples lie about 65 pixels
  // apart, yet a press on the stroke between two of them hits and inserts.
  TCadHost host;
  host.CAD().SetZoom(40);
  TMyBLine* spline = AddSpline(host, {{0, 5}, {500, 5}, {1000, 5}});
  TQImageTarget target(1, 1);
  TCanvas canvas(&target);
  // At zoom 40, point (500, 5) lies at pixel (20000, 200); 30 pixels past it lies on the next span
  // (index 2) and 30 before it on the one in front (index 1).
  const TPoint between{20000 + 30, 200};
  EXPECT_TRUE(spline->PointInShape(canvas, between));
  int index = -1;
  EXPECT_TRUE(spline->FindSegmentAt(index, between));
  EXPECT_EQ(index, 2);
  EXPECT_TRUE(spline->FindSegmentAt(index, TPoint{20000 - 30, 200}));
  EXPECT_EQ(index, 1);
}

TEST(BLine, AFullCurveTakesNoFurtherPointFromTheTool) {
  TCadHost host;
  TMyBLine spline(&host.CAD());
  // 100 points 4 units apart on y = 100; the press at (202, 100) lies between points 50 and 51,
  // yet a full curve takes no new point, so the index is -1 while the call still returns true.
  for (int i = 0; i < TMyBLine::kMaxPoints; ++i) spline.Points.push_back(TMyPoint{float(i * 4), 100});
  int index = 5;
  EXPECT_TRUE(spline.FindSegmentAt(index, TPoint{202, 100}));
  EXPECT_EQ(index, -1);
}

TEST(BLine, HitNearTheCurveOnly) {
  TCadHost host;
  TMyBLine* spline = AddSpline(host, {{20, 150}, {80, 40}, {150, 120}, {220, 50}});
  TQImageTarget target(1, 1);
  TCanvas canvas(&target);
  // (80, 45) is 5 pixels from the point (80, 40) on the curve, and (80, 70) is 30 away.
  EXPECT_TRUE(spline->PointInShape(canvas, TPoint{80, 45}));
  EXPECT_FALSE(spline->PointInShape(canvas, TPoint{80, 70}));
  EXPECT_FALSE(spline->PointInShape(canvas, TPoint{300, 250}));
}

// ---------------------------------------------------------------- handles, painting, record

TEST(BLine, HandlesAndResize) {
  TCadHost host;
  host.CAD().SetZoom(2);
  TMyBLine* spline = AddSpline(host, {{10, 10}, {12, 10}, {60, 60}});
  // At zoom 2, points 0 and 1 sit at pixels (20, 20) and (24, 20); (22, 20) lies in both squares,
  // (16, 16) only in the first, and (28, 20) is on the open right edge of the second.
  EXPECT_EQ(spline->FindHandleAt(TPoint{22, 20}), 1);  // both squares: the last wins
  EXPECT_EQ(spline->FindHandleAt(TPoint{16, 16}), 0);
  EXPECT_EQ(spline->FindHandleAt(TPoint{28, 20}), -1);
  spline->HandleIndex = 2;
  // The grabbed point moves by the screen difference over the zoom, (20, -20) / 2 = (10, -10),
  // taking (60, 60) to (70, 50); Centre becomes the middle of the bounds x 10..70 and y 10..50,
  // which is (40, 30).
  spline->ResizeByHandle(TMyPoint{120, 120}, TMyPoint{140, 100});
  EXPECT_EQ(spline->Points[2], (TMyPoint{70, 50}));
  EXPECT_EQ(spline->Centre, (TMyPoint{40, 30}));
}

TEST(BLine, DrawHotPointsNeedsTheControlsHotShow) {
  TCadHost host;
  TMyBLine* spline = AddSpline(host, {{20, 150}, {80, 40}, {150, 120}});
  spline->SetInfo("spline");
  spline->InfoPos = TMyPoint{100, 180};
  // With the control's HotShow off nothing is drawn, the Info handle included; with it on, the
  // handle around (80, 40) and the Info handle around (100, 180) appear.
  host.CAD().SetHotShow(false);
  QImage image = RenderOnCanvas(240, 200, [&](TCanvas& c) { spline->DrawHotPoints(c); });
  EXPECT_EQ(CountColor(image, TRect{0, 0, 240, 200}, clWhite), 240 * 200);
  host.CAD().SetHotShow(true);
  image = RenderOnCanvas(240, 200, [&](TCanvas& c) { spline->DrawHotPoints(c); });
  EXPECT_NE(PixelOf(image, 80, 37), clWhite);
  EXPECT_LT(CountColor(image, TRect{95, 175, 106, 186}, clWhite), 11 * 11);  // the Info handle
}

TEST(BLine, PaintsTheCurveThroughItsZoomedPoints) {
  TCadHost host;
  host.CAD().SetZoom(2);
  // Points are given at half their pixel positions; at zoom 2 they land on (20, 150), (80, 40),
  // (150, 120) and (220, 50), and black is sought in the 3x3 block around each of the first three.
  TMyBLine* spline = AddSpline(host, {{10, 75}, {40, 20}, {75, 60}, {110, 25}});
  const QImage image = RenderShape(*spline, 240, 200);
  for (TPoint p : {TPoint{20, 150}, TPoint{80, 40}, TPoint{150, 120}}) {
    int ink = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) ink += PixelOf(image, p.X + dx, p.Y + dy) == clBlack;
    EXPECT_GT(ink, 0) << p.X;
  }
  // (200, 180) is far from the curve and stays white.
  EXPECT_EQ(PixelOf(image, 200, 180), clWhite);
}

TEST(BLine, RecordIsTheBaseRecordAlone) {
  TCadHost host;
  TMyBLine spline(&host.CAD());
  TMyShape plain(&host.CAD());
  for (TMyShape* s : {static_cast<TMyShape*>(&spline), &plain}) s->Points = {{1, 2}, {30, 4}, {50, 60}};
  spline.CurveThrough({{0, 0}, {9, 9}});  // the working area is never stored
  TMemoryStream a, b;
  spline.WriteToStream(a);
  plain.WriteToStream(b);
  // The record must match a plain TMyShape with the same points, byte for byte.
  ASSERT_EQ(a.Size(), b.Size());
  EXPECT_EQ(0, std::memcmp(a.Memory(), b.Memory(), static_cast<size_t>(a.Size())));
  a.SetPosition(0);
  TMyBLine back(&host.CAD());
  back.ReadFromStream(a);
  // Reading back consumes the whole record and restores the points.
  EXPECT_EQ(a.Position(), a.Size());
  EXPECT_EQ(back.Points, spline.Points);
}

}  // namespace
