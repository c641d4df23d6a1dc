// Snapping to the grid and to other shapes, the Shift constraints, the drag axes
// and the axis orientation of read-outs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "CadHost.h"
#include "MouseStandIns.h"
#include "shapes/Rectangle.h"

namespace {

class Snap : public ::testing::Test {
 protected:
  Snap() {
    cad().SetSnap(true);
    cad().SetSnapShape(false);
  }
  TMyCAD& cad() { return host.CAD(); }
  TMyShape* Box(float l, float t, float r, float b) {
    return host.AddShape({{l, t}, {r, t}, {r, b}, {l, b}}, std::make_unique<TMyRectangle>(&cad()));
  }
  TCadHost host;
};

TEST_F(Snap, GridSnapsOnlyWithinSnapPixelsAndRoundsHalvesToEven) {
  // 20-pixel grid, SnapPixels 4.
  struct Case {
    int in, out;
    bool snapped;
  } cases[] = {{43, 40, true}, {44, 44, false}, {57, 60, true}, {50, 50, false},
               {36, 36, false}, {37, 40, true},  {0, 0, true},   {-3, 0, true}};
  for (const Case& c : cases) {
    int x = c.in, y = c.in;
    EXPECT_EQ(cad().SnapPoint(x, y), c.snapped) << c.in;
    EXPECT_EQ(x, c.out) << c.in;
    EXPECT_EQ(y, c.out) << c.in;
  }
}

TEST_F(Snap, EachAxisUsesItsOwnGridStep) {
  cad().GridOperation()->SetGridWidth(20);
  cad().GridOperation()->SetGridHeight(30);
  int x = 62, y = 62;
  EXPECT_TRUE(cad().SnapPoint(x, y));
  EXPECT_EQ(x, 60);
  EXPECT_EQ(y, 60);
  x = 62, y = 88;
  cad().SnapPoint(x, y);
  EXPECT_EQ(y, 90);
}

TEST_F(Snap, GridStepOfZeroOrLessLeavesThatAxisUnsnapped) {
  for (double step : {0.0, -20.0, std::nan("")}) {
    cad().GridOperation()->SetGridWidth(step);
    cad().GridOperation()->SetGridHeight(20);
    int x = 43, y = 43;
    EXPECT_TRUE(cad().SnapPoint(x, y)) << step;
    EXPECT_EQ(x, 43) << step;
    EXPECT_EQ(y, 40) << step;
    cad().GridOperation()->SetGridWidth(20);
    cad().GridOperation()->SetGridHeight(step);
    x = 43, y = 43;
    cad().SnapPoint(x, y);
    EXPECT_EQ(x, 40) << step;
    EXPECT_EQ(y, 43) << step;
  }
}

TEST_F(Snap, NothingSnapsWithBothSnapsOff) {
  cad().SetSnap(false);
  Box(100, 100, 200, 150);
  int x = 43, y = 103;
  EXPECT_FALSE(cad().SnapPoint(x, y));
  EXPECT_EQ(x, 43);
  EXPECT_EQ(y, 103);
}

TEST_F(Snap, ShapeEdgesPullThePointWhenTheGridDoesNot) {
  cad().SetSnap(false);
  cad().SetSnapShape(true);
  Box(100, 100, 200, 150);
  struct Case {
    TPoint in, out;
    bool snapped;
  } cases[] = {
      {{103, 120}, {100, 120}, true},  // left edge, 3 px right of it
      {{198, 120}, {200, 120}, true},  // right edge
      {{150, 97}, {150, 100}, true},   // top edge
      {{150, 152}, {150, 150}, true},  // bottom edge
      {{102, 98}, {100, 100}, true},   // a corner pulls both ways
      {{104, 120}, {104, 120}, false}, // 4 px is not within reach
      {{103, 190}, {103, 190}, false}, // beyond 1.2 * bottom
      {{103, 79}, {103, 79}, false},   // above 0.8 * top
      {{103, 81}, {100, 81}, true},    // the tolerance scales the coordinate itself
  };
  for (const Case& c : cases) {
    int x = c.in.X, y = c.in.Y;
    EXPECT_EQ(cad().SnapPoint(x, y), c.snapped) << c.in.X << "," << c.in.Y;
    EXPECT_EQ(Point(x, y), c.out) << c.in.X << "," << c.in.Y;
  }
}

TEST_F(Snap, ShapeSnapSkipsTheActiveShapeAndGroupMembersAndIsNotTriedAfterAGridSnap) {
  cad().SetSnapShape(true);
  TMyShape* a = Box(101, 100, 200, 150);
  int x = 104, y = 121;  // no grid snap (4 from 100, 1 from 120 on y)
  // The grid snaps y: shapes are not tried, not even for x.
  EXPECT_TRUE(cad().SnapPoint(x, y));
  EXPECT_EQ(Point(x, y), Point(104, 120));

  cad().SetSnap(false);
  cad().ActiveShape = a;
  x = 103, y = 121;
  EXPECT_FALSE(cad().SnapPoint(x, y));
  cad().ActiveShape = nullptr;
  a->ParentIndex = 5;  // a member: only its group's box counts
  EXPECT_FALSE(cad().SnapPoint(x, y));
  a->ParentIndex = -1;
  EXPECT_TRUE(cad().SnapPoint(x, y));
  EXPECT_EQ(Point(x, y), Point(101, 121));
}

// The shape snap as a walk over the whole list: each edge takes the last shape in
// list order that pulls it, the smallest correction wins.
bool ScanSnapToShapes(TMyCAD& cad, int& X, int& Y) {
  const int sp = cad.SnapPixels();
  int left = 0, right = 0, top = 0, bottom = 0;
  bool xHit = false, yHit = false;
  const double x = X, y = Y;
  for (const auto& s : cad.Shapes) {
    if (!s || s->HasParent() || s.get() == cad.ActiveShape) continue;
    const TMyRect b = cad.GetShapesScreenBounds(TArrMyShape{s.get()});
    const bool inY = 0.8 * b.Top < y && y < 1.2 * b.Bottom;
    const bool inX = 0.8 * b.Left < x && x < 1.2 * b.Right;
    if (b.Left - sp < x && x < b.Left + sp && inY) xHit = true, left = Round(x - b.Left);
    if (b.Right - sp < x && x < b.Right + sp && inY) xHit = true, right = Round(x - b.Right);
    if (b.Top - sp < y && y < b.Top + sp && inX) yHit = true, top = Round(y - b.Top);
    if (b.Bottom - sp < y && y < b.Bottom + sp && inX) yHit = true, bottom = Round(y - b.Bottom);
  }
  const auto smallest = [](int a, int b) {
    int best = 10000;
    for (int o : {a, b})
      if (o != 0 && std::abs(o) < std::abs(best)) best = o;
    return best;
  };
  if (xHit && smallest(left, right) != 10000) X -= smallest(left, right);
  if (yHit && smallest(top, bottom) != 10000) Y -= smallest(top, bottom);
  return xHit || yHit;
}

TEST_F(Snap, ShapeSnapFindsWhatTheWalkOverTheListFindsThroughRandomDrawingsAndMoves) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    TCadHost local;
    TMyCAD& c = local.CAD();
    c.SetSnap(false);
    c.SetSnapShape(true);
    std::mt19937 random(seed);
    const auto between = [&](int lo, int hi) { return lo + int(random() % unsigned(hi - lo + 1)); };
    std::vector<TMyShape*> shapes;
    for (int i = 0; i < 240; ++i) {
      const float l = float(between(-300, 700)), t = float(between(-300, 500));
      const float r = l + float(between(0, 90)), b = t + float(between(0, 70));
      switch (i % 4) {
        case 0:  // a class of unknown reach: listed everywhere
          shapes.push_back(local.AddShape({{l, t}, {r, t}, {r, b}, {l, b}}));
          break;
        case 1:
          shapes.push_back(local.AddShape({{l, t}, {r, b}}, std::make_unique<standin::TLine>(&c)));
          break;
        default:
          shapes.push_back(local.AddShapeOf<TMyRectangle>({{l, t}, {r, t}, {r, b}, {l, b}}));
          break;
      }
    }
    // Groups whose members do not snap on their own.
    for (int g = 0; g < 8; ++g) {
      TMyShape* group = local.AddShapeOf<TMyRectangle>({{-20, -20}, {60, -20}, {60, 40}, {-20, 40}});
      TCadHost::MakeGroup(group, {shapes[size_t(8 * g + 2)], shapes[size_t(8 * g + 5)]});
    }
    c.SetZoom(std::array<double, 6>{1.0, 2.0, 0.5, 3.25, 1.5, 0.75}[seed - 1]);
    for (int k = 0; k < 1500; ++k) {
      TPoint p;
      if (k % 3 == 0) {
        p = Point(between(-400, 1600), between(-400, 1200));
      } else {
        // Near an edge of some shape, where the pulls are.
        const TMyRect b = c.GetShapesScreenBounds(TArrMyShape{shapes[size_t(between(0, int(shapes.size()) - 1))]});
        p = Point(Round(k % 2 ? b.Left : b.Right) + between(-5, 5), Round(k % 4 < 2 ? b.Top : b.Bottom) + between(-5, 5));
      }
      c.ActiveShape = k % 7 == 0 ? shapes[size_t(between(0, int(shapes.size()) - 1))] : nullptr;
      int x = p.X, y = p.Y, ex = p.X, ey = p.Y;
      const bool expected = ScanSnapToShapes(c, ex, ey);
      ASSERT_EQ(c.SnapPoint(x, y), expected) << "at " << p.X << "," << p.Y;
      ASSERT_EQ(Point(x, y), Point(ex, ey)) << "at " << p.X << "," << p.Y;
      // Now and then a shape is moved as the mouse or a host moves it.
      if (k % 50 == 49) {
        TMyShape* s = shapes[size_t(between(0, int(shapes.size()) - 1))];
        if (!s->HasParent()) c.MoveShapeByCode(s, between(-40, 40), between(-40, 40));
      }
    }
    c.ActiveShape = nullptr;
  }
}

TEST_F(Snap, RectMoveTakesTheSmallestCorrectionPerAxis) {
  // Left edge 42 is 2 off the grid, right edge 81 is 1 off: x moves by 1.
  int x = 50, y = 50;
  cad().SnapRectMove(Rect(42, 10, 81, 30), x, y);
  EXPECT_EQ(Point(x, y), Point(49, 50));
  // Bottom 58 is 2 above 60 (a negative correction), top 10 does not snap.
  x = 50, y = 50;
  cad().SnapRectMove(Rect(10, 10, 30, 58), x, y);
  EXPECT_EQ(Point(x, y), Point(50, 52));
  // Nothing near the grid: the point stays.
  x = 50, y = 50;
  cad().SnapRectMove(Rect(10, 10, 30, 30), x, y);
  EXPECT_EQ(Point(x, y), Point(50, 50));
}

TEST_F(Snap, BoxCreationWithShiftMakesASquareInTheMouseQuadrant) {
  auto box = std::make_unique<TMyRectangle>(&cad());
  cad().ActiveShape = box.get();
  struct Case {
    TPoint p, out;
  } cases[] = {{{60, 30}, {30, 30}}, {{10, 30}, {11, 11}}, {{-20, 0}, {0, 0}},
               {{30, 60}, {30, 30}}, {{10, 10}, {11, 11}}, {{0, 40}, {0, 20}}};
  for (const Case& c : cases) {
    TPoint p = c.p;
    cad().CreationShiftConstraint({ssShift}, box.get(), p, Point(10, 10));
    EXPECT_EQ(p, c.out) << c.p.X << "," << c.p.Y;
    p = c.p;
    cad().CreationShiftConstraint({}, box.get(), p, Point(10, 10));
    EXPECT_EQ(p, c.p) << "without Shift";
  }
  cad().ActiveShape = nullptr;
}

TEST_F(Snap, LineCreationWithShiftKeepsToAnAxisTiesHorizontal) {
  standin::TLine line(&cad());
  struct Case {
    TPoint p, out;
  } cases[] = {{{50, 20}, {50, 10}}, {{20, 50}, {10, 50}}, {{40, 40}, {40, 10}}, {{-30, 0}, {-30, 10}}};
  for (const Case& c : cases) {
    TPoint p = c.p;
    cad().CreationShiftConstraint({ssShift}, &line, p, Point(10, 10));
    EXPECT_EQ(p, c.out) << c.p.X << "," << c.p.Y;
  }
  // Shapes of no constrained family stay as they are.
  TMyShape plain(&cad());
  TPoint p = Point(50, 20);
  cad().CreationShiftConstraint({ssShift}, &plain, p, Point(10, 10));
  EXPECT_EQ(p, Point(50, 20));
}

TEST_F(Snap, ResizeWithShiftKeepsABoxSquareAlongItsOwnDiagonal) {
  TMyShape* box = Box(100, 100, 200, 160);
  struct Case {
    int handle;
    TPoint p, out;
  } cases[] = {
      {2, {230, 180}, {180, 180}},  // fixed corner 0 (100,100): the smaller extent wins
      {2, {150, 260}, {150, 150}},  // |dy| >= |dx|: y follows x
      {0, {60, 90}, {130, 90}},     // fixed corner 2 (200,160)
      {1, {260, 120}, {140, 120}},  // fixed corner 3 (100,160), e = -1
      {3, {80, 190}, {110, 190}},   // fixed corner 1 (200,100), e = -1
      {5, {230, 130}, {230, 130}},  // side handles are free
  };
  for (const Case& c : cases) {
    box->HandleIndex = c.handle;
    TPoint p = c.p;
    cad().ResizeShiftConstraint({ssShift}, box, p, Point(0, 0));
    EXPECT_EQ(p, c.out) << "handle " << c.handle;
  }
}

TEST_F(Snap, ResizeWithShiftOfARotatedBoxWorksInItsOwnFrame) {
  TMyShape* box = Box(100, 100, 200, 200);
  box->SetAngle(static_cast<float>(M_PI / 2));  // a quarter turn about (150, 150)
  box->HandleIndex = 2;
  // The fixed corner 0 now lies at (200, 100). In the own frame the mouse at
  // (100, 250) is (250, 200), squared to (200, 200), which is (100, 200) on screen.
  TPoint p = Point(100, 250);
  cad().ResizeShiftConstraint({ssShift}, box, p, Point(0, 0));
  EXPECT_EQ(p, Point(100, 200));
}

TEST_F(Snap, ResizeWithShiftOfATwoPointLineKeepsToAnAxisFromTheFixedEnd) {
  auto line = std::make_unique<standin::TLine>(&cad());
  TMyShape* l = host.AddShape({{10, 10}, {100, 50}}, std::move(line));
  l->HandleIndex = 1;
  TPoint p = Point(80, 30);
  cad().CurrentPoint = p;
  cad().ResizeShiftConstraint({ssShift}, l, p, Point(0, 0));
  EXPECT_EQ(p, Point(80, 10));
  l->HandleIndex = 0;
  p = Point(110, 120);
  cad().CurrentPoint = p;
  cad().ResizeShiftConstraint({ssShift}, l, p, Point(0, 0));
  EXPECT_EQ(p, Point(100, 120));
}

TEST_F(Snap, DragModeRestrictsToItsAxis) {
  struct Case {
    TDragMode mode;
    TPoint out;
  } cases[] = {{dgBoth, {70, 90}}, {dgHorz, {70, 20}}, {dgVert, {10, 90}}};
  for (const Case& c : cases) {
    cad().SetDragMode(c.mode);
    TPoint p = Point(70, 90);
    cad().ApplyDragMode(Point(10, 20), p);
    EXPECT_EQ(p, c.out) << int(c.mode);
  }
}

TEST_F(Snap, AxisModesMirrorIntoTheControlAndBack) {
  // The host's control is 400 x 300.
  struct Case {
    TXYMode mode;
    TPoint out;
  } cases[] = {{Mode0, {10, 30}}, {Mode1, {10, 270}}, {Mode2, {390, 270}}, {Mode3, {390, 30}}};
  for (const Case& c : cases) {
    cad().SetXYMode(c.mode);
    const TPoint q = cad().ToXYMode(Point(10, 30));
    EXPECT_EQ(q, c.out) << int(c.mode);
    EXPECT_EQ(cad().ToXYMode(q), Point(10, 30)) << int(c.mode);
  }
}

}  // namespace
