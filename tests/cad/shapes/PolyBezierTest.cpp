// The poly-Bezier shape: creation with automatic joins and its completion, the
// handle drag that keeps joins smooth, painting and fill, handles and tangents,
// and the hit test on the flattened curve.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "CadHost.h"
#include "CadMouse.h"
#include "shapes/PolyBezier.h"
#include "RenderHelper.h"

namespace {

// Straight-line distance between two logical points, used to check that a swung partner keeps its
// distance from the join.
float Length(TMyPoint A, TMyPoint B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

// The unique_ptr goes to the host, so the test keeps only a raw pointer; the static_cast is sound
// because the object was just made as a TMyPolyBezier.
TMyPolyBezier* AddCurve(TCadHost& host, std::initializer_list<TMyPoint> points) {
  return static_cast<TMyPolyBezier*>(host.AddShape(points, std::make_unique<TMyPolyBezier>(&host.CAD())));
}

TEST(PolyBezier, IsMadeByItsClassNameAndTool) {
  TCadHost host;
  EXPECT_NE(dynamic_cast<TMyPolyBezier*>(host.CAD().CreateShapeByClassName("TMyPolyBezier").get()), nullptr);
  EXPECT_NE(dynamic_cast<TMyPolyBezier*>(host.CAD().CreateShapeByTool(SpPolyBezier).get()), nullptr);
}

// ---------------------------------------------------------------- creation

TEST(PolyBezier, PressesThatCompleteASegmentPlaceItsEndMidwayToTheNextPress) {
  TCadHost host;
  TMyPolyBezier curve(&host.CAD());
  const TPoint p[] = {{10, 10}, {40, 80}, {80, 80}, {120, 10}, {160, 40}, {200, 100}};
  // The fourth press finishes the first segment: a join is inserted at (100, 45), midway between
  // the third press (80, 80) and the fourth (120, 10), and the fourth press stays as the next
  // control point.
  for (int i = 0; i < 4; ++i) curve.AddPoint(p[i]);
  EXPECT_EQ(curve.Points, (TArrMyPoint{{10, 10}, {40, 80}, {80, 80}, {100, 45}, {120, 10}}));
  curve.AddPoint(p[4]);
  // Press six finishes the second segment the same way: its end (180, 70) lies midway between
  // (160, 40) and (200, 100).
  curve.AddPoint(p[5]);
  EXPECT_EQ(curve.Points,
            (TArrMyPoint{{10, 10}, {40, 80}, {80, 80}, {100, 45}, {120, 10}, {160, 40}, {180, 70}, {200, 100}}));
}

TEST(PolyBezier, PressesAreTakenAtTheControlsZoom) {
  TCadHost host;
  // At zoom 2 the presses below are twice those of the previous test, so they must give the same
  // logical points.
  host.CAD().SetZoom(2);
  TMyPolyBezier curve(&host.CAD());
  for (TPoint p : {TPoint{20, 20}, TPoint{80, 160}, TPoint{160, 160}, TPoint{240, 20}}) curve.AddPoint(p);
  EXPECT_EQ(curve.Points, (TArrMyPoint{{10, 10}, {40, 80}, {80, 80}, {100, 45}, {120, 10}}));
}

TEST(PolyBezier, CompletionNeedsARepeatedPressAndFillsUpTheLastSegment) {
  struct Case {
    TArrMyPoint Points;
    bool Complete;
    TArrMyPoint After;
  };
  const TMyPoint A{10, 10}, B{40, 80}, C{80, 80}, M{100, 45}, D{120, 10}, R{7, 9};
  // R is the release position passed to IsCreationComplete. A trailing repeat is dropped even when
  // completion fails, as in the last case, and a stopped segment is padded with R until it has all
  // its points.
  const Case cases[] = {
      {{A, B, B}, false, {A, B, B}},                      // fewer than four
      {{A, B, C, D}, false, {A, B, C, D}},                // no repeat
      {{A, B, C, C, C}, true, {A, B, C, C}},              // repeat at the fourth press: one segment
      {{A, B, C, M, D, D}, true, {A, B, C, M, D, R, R}},  // stopped inside a segment: filled up
      {{A, A, A, A}, false, {A, A, A}},                   // too few left after the repeat
  };
  TCadHost host;
  for (const Case& c : cases) {
    TMyPolyBezier curve(&host.CAD());
    curve.Points = c.Points;
    EXPECT_EQ(curve.IsCreationComplete(mbLeft, TPoint{7, 9}), c.Complete) << c.Points.size();
    EXPECT_EQ(curve.Points, c.After) << c.Points.size();
  }
}

TEST(PolyBezier, DrawnWithTheToolAndFinishedByPressingTwiceAtOnePlace) {
  TCadHost host;
  TCadMouse mouse(host.CAD());
  mouse.Tool(SpPolyBezier);
  for (TPoint p : {TPoint{10, 10}, TPoint{40, 80}, TPoint{80, 80}, TPoint{120, 10}}) {
    mouse.Move(p);
    mouse.Click(p);
  }
  // Four presses give five points (one segment plus a started one), but nothing reaches the
  // control until completion.
  EXPECT_EQ(host.CAD().GetShapeCount(), 0);
  mouse.Click({120, 10});
  ASSERT_EQ(host.CAD().GetShapeCount(), 1);
  auto* curve = dynamic_cast<TMyPolyBezier*>(host.CAD().GetShapeByIndex(0));
  ASSERT_NE(curve, nullptr);
  // The second segment runs straight from the join to the release position.
  EXPECT_EQ(curve->Points,
            (TArrMyPoint{{10, 10}, {40, 80}, {80, 80}, {100, 45}, {120, 10}, {120, 10}, {120, 10}}));
}

TEST(PolyBezier, RubberBandEndsAtTheMouseForEveryPointCount) {
  TCadHost host;
  const TArrMyPoint all{{10, 10}, {40, 150}, {80, 150}, {100, 80}, {120, 10}, {150, 40}, {170, 100}, {180, 120}};
  // For every count, the preview must reach the mouse at (240, 180); ink is sought in a 15 x 10
  // box just up and left of it.
  for (size_t count : {1u, 2u, 3u, 5u, 6u, 8u}) {
    TMyPolyBezier curve(&host.CAD());
    curve.Points.assign(all.begin(), all.begin() + count);
    const QImage image = RenderOnCanvas(260, 200, [&](TCanvas& c) {
      c.Pen().SetColor(clBlack);
      curve.DrawRubberBand(c, TPoint{0, 0}, TPoint{240, 180});
    });
    int ink = 0;
    for (int y = 170; y < 180; ++y)
      for (int x = 225; x < 240; ++x) ink += PixelOf(image, x, y) != clWhite;
    EXPECT_GT(ink, 0) << count;
  }
}

// ---------------------------------------------------------------- dragging handles

TEST(PolyBezier, DraggingKeepsJoinsSmooth) {
  // Two segments joined at index 3: control points 2 and 4 on either side.
  const TArrMyPoint start{{0, 0}, {20, 60}, {40, 50}, {60, 50}, {80, 50}, {100, 60}, {120, 0}};
  struct Case {
    int Index;
    std::pair<int, int> Pair;
  };
  // For a join or its left control the pair is {2, 4}; dragging 4 gives {4, 2}. The first entry is
  // the dragged side and the second its partner. The curve ends and their outer controls return
  // {-1, -1}.
  const Case cases[] = {{0, {-1, -1}}, {1, {-1, -1}}, {2, {2, 4}}, {3, {2, 4}}, {4, {4, 2}}, {5, {-1, -1}},
                        {6, {-1, -1}}};
  for (const Case& c : cases) {
    TArrMyPoint pts = start;
    const int index = c.Index;
    const TMyPoint grabbedFrom = start[index];
    // Every drag takes its point 30 pixels down.
    EXPECT_EQ(TMyPolyBezier::ApplyHandleDrag(pts, index, grabbedFrom, TMyPoint{grabbedFrom.X, grabbedFrom.Y + 30}),
              c.Pair)
        << index;
    EXPECT_EQ(pts[index], (TMyPoint{grabbedFrom.X, grabbedFrom.Y + 30})) << index;
    for (int k = 0; k < 7; ++k) {
      // Dragging the join carries both neighbouring controls; dragging a control moves only its
      // partner across the join. Every other point must stay put.
      const bool moves = k == index || (index == 3 && (k == 2 || k == 4)) || (index == 2 && k == 4) ||
                         (index == 4 && k == 2);
      if (!moves) {
        EXPECT_EQ(pts[k], start[k]) << index << " moved " << k;
      }
    }
    if (index == 3) {
      // The join went 30 down, so control 2 follows by the same offset: (40, 50) becomes (40, 80).
      EXPECT_EQ(pts[2], (TMyPoint{40, 80}));
    }
  }
}

TEST(PolyBezier, PartnerSwingsAboutTheJoinByTheDraggedAngleKeepingItsDistance) {
  TArrMyPoint pts{{0, 0}, {20, 60}, {40, 50}, {60, 50}, {80, 50}, {100, 60}, {120, 0}};
  // Drag point 2 from (40, 50) to (60, 30): a quarter turn about the join (60, 50).
  TMyPolyBezier::ApplyHandleDrag(pts, 2, TMyPoint{40, 50}, TMyPoint{60, 30});
  EXPECT_EQ(pts[2], (TMyPoint{60, 30}));
  // The partner sat 20 to the right of the join at (80, 50); after a quarter turn it lands 20
  // below, at (60, 70).
  EXPECT_NEAR(pts[4].X, 60, 1e-3);
  EXPECT_NEAR(pts[4].Y, 70, 1e-3);
  EXPECT_NEAR(Length(pts[4], pts[3]), 20, 1e-3);
  // The control's rotation step does not round the swing.
  TCadHost host;
  host.CAD().SetRotateConstraintDegree(45);
  TMyPolyBezier* curve = AddCurve(host, {{0, 0}, {20, 60}, {40, 50}, {60, 50}, {80, 50}, {100, 60}, {120, 0}});
  curve->HandleIndex = 4;
  curve->ResizeByHandle(TMyPoint{80, 50}, TMyPoint{80, 60});
  // Point 4 moves from (80, 50) to (80, 60), about 26.6 degrees about the join (60, 50), which is
  // not a multiple of 45. The partner must still be exactly opposite, pi radians away.
  const float turned = std::atan2(curve->Points[4].Y - 50.0f, curve->Points[4].X - 60.0f);
  const float partner = std::atan2(curve->Points[2].Y - 50.0f, curve->Points[2].X - 60.0f);
  EXPECT_NEAR(std::fabs(std::remainder(partner - turned, 2 * 3.14159265f)), 3.14159265f, 1e-3);
  EXPECT_NEAR(Length(curve->Points[2], curve->Points[3]), 20, 1e-3);
}

TEST(PolyBezier, ResizeWritesLogicalPointsAndRecentres) {
  TCadHost host;
  host.CAD().SetZoom(2);
  TMyPolyBezier* curve = AddCurve(host, {{0, 0}, {10, 30}, {20, 30}, {30, 0}});
  curve->HandleIndex = 3;
  // At zoom 2 the screen end (100, 20) becomes logical (50, 10). Point 2 stays, because the end
  // point has no partner.
  curve->ResizeByHandle(TMyPoint{60, 0}, TMyPoint{100, 20});
  EXPECT_EQ(curve->Points[3], (TMyPoint{50, 10}));
  EXPECT_EQ(curve->Points[2], (TMyPoint{20, 30}));
  // The centre is the middle of the new bounding box: x runs from 0 to 50 and y from 0 to 30.
  EXPECT_EQ(curve->Centre, (TMyPoint{25, 15}));
}

// ---------------------------------------------------------------- painting

TEST(PolyBezier, FillClosesTheFigureUnlessTheBrushIsClearAndOddCountsPaintNothing) {
  struct Case {
    TBrushStyle Style;
    size_t Count;
    bool Fill;
    bool Outline;
  };
  // Four points make one whole segment. Five do not fit whole segments, so nothing is painted at
  // all.
  const Case cases[] = {{bsSolid, 4, true, true}, {bsClear, 4, false, true}, {bsSolid, 5, false, false}};
  for (const Case& c : cases) {
    TCadHost host;
    TMyPolyBezier* curve = AddCurve(host, {{20, 20}, {20, 120}, {120, 120}, {120, 20}, {140, 20}});
    curve->Points.resize(c.Count);
    curve->Brush()->SetColor(clRed);
    curve->Brush()->SetStyle(c.Style);
    const QImage image = RenderShape(*curve, 160, 140);
    // (70, 60) lies inside the closed cup. (70, 95) is the curve at its middle: with t = 0.5, y =
    // (20 + 360 + 360 + 20) / 8 = 95 and x = (20 + 60 + 360 + 120) / 8 = 70.
    EXPECT_EQ(PixelOf(image, 70, 60) == clRed, c.Fill) << c.Count << int(c.Style);
    EXPECT_EQ(PixelOf(image, 70, 95) == clBlack, c.Outline) << c.Count << int(c.Style);
  }
}

TEST(PolyBezier, HotPointsShowHandlesAndTangentsOnlyWithTheControlsHotShow) {
  TCadHost host;
  TMyPolyBezier* curve = AddCurve(host, {{0, 0}, {20, 60}, {40, 50}, {60, 50}, {80, 50}, {100, 60}, {120, 0}});
  curve->SetInfo("bez");
  curve->InfoPos = TMyPoint{60, 100};
  host.CAD().SetHotShow(true);
  QImage image = RenderOnCanvas(160, 140, [&](TCanvas& c) { curve->DrawHotPoints(c); });
  // (50, 50) lies between control 2 (40, 50) and the join (60, 50), so it is on the grey tangent
  // line.
  EXPECT_EQ(PixelOf(image, 50, 50), static_cast<TColor>(0x808080));  // the tangent through the join
  EXPECT_LT(CountColor(image, TRect{55, 95, 66, 106}, clWhite), 11 * 11);  // the Info handle
  host.CAD().SetHotShow(false);
  image = RenderOnCanvas(160, 140, [&](TCanvas& c) { curve->DrawHotPoints(c); });
  // With hot show off, nothing at all may be drawn.
  EXPECT_EQ(CountColor(image, TRect{0, 0, 160, 140}, clWhite), 160 * 140);
}

// ---------------------------------------------------------------- hit test

TEST(PolyBezier, HitNearTheCurveOnlyAndNeverOnAnIncompleteCurve) {
  TCadHost host;
  TMyPolyBezier* curve = AddCurve(host, {{20, 20}, {20, 120}, {120, 120}, {120, 20}});
  TQImageTarget target(1, 1);
  TCanvas canvas(&target);
  // (70, 97) is 2 pixels below the curve's midpoint (70, 95).
  EXPECT_TRUE(curve->PointInShape(canvas, TPoint{70, 97}));
  EXPECT_FALSE(curve->PointInShape(canvas, TPoint{70, 60}));   // inside the cup, away from the stroke
  EXPECT_FALSE(curve->PointInShape(canvas, TPoint{20, 120}));  // a control point off the curve
  // A straight segment flattens to its two ends; its middle still hits.
  TMyPolyBezier* flat = AddCurve(host, {{0, 200}, {100, 200}, {200, 200}, {300, 200}});
  // The press is 4 pixels off a straight segment whose inner points were dropped by flattening,
  // and it still hits.
  EXPECT_TRUE(flat->PointInShape(canvas, TPoint{150, 204}));
  flat->Points.resize(5, TMyPoint{300, 250});
  // Five points leave an incomplete segment, so even a press right on the line misses.
  EXPECT_FALSE(flat->PointInShape(canvas, TPoint{150, 200}));
}

TEST(PolyBezier, LastOverlappingHandleWins) {
  TCadHost host;
  TMyPolyBezier* curve = AddCurve(host, {{10, 10}, {14, 10}, {60, 60}, {80, 10}});
  // (12, 10) lies within the handles of both point 0 (10, 10) and point 1 (14, 10), and the later
  // index is returned.
  EXPECT_EQ(curve->FindHandleAt(TPoint{12, 10}), 1);
  EXPECT_EQ(curve->FindHandleAt(TPoint{6, 6}), 0);
  EXPECT_EQ(curve->FindHandleAt(TPoint{18, 10}), -1);
}

}  // namespace
