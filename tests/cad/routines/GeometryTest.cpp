// Points, angles, point arrays, line meeting points, arrow heads and route legs.
#include "routines/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The constants are kept in long double so that expected angles such as 7.0L - kTwoPi are worked
// out at higher precision and rounded to float only once, at the end.
constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kTwoPi = 2 * kPi;
// kTwoPiF is the float bound for NormalizeAngle: an angle whose magnitude equals it exactly is
// left alone, and anything past it must be reduced.
const float kTwoPiF = static_cast<float>(kTwoPi);
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Checks each coordinate on its own within tol and tags the failure with what, so that a failing
// row in a case table can be told apart.
void ExpectNear(TMyPoint expected, TMyPoint actual, double tol, const std::string& what) {
  EXPECT_NEAR(expected.X, actual.X, tol) << what;
  EXPECT_NEAR(expected.Y, actual.Y, tol) << what;
}

// ---- Conversions and small helpers -------------------------------------------------------

TEST(GeometryConversion, FloatToIntegerRoundsHalvesToEven) {
  // Halves round to even: 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0. Non-halves round to nearest:
  // 1.49 gives 1 and -1.51 gives -2. 1e20 and -1e20 clamp to the int32 limits instead of being
  // converted out of range.
  struct Case { TMyPoint p; TPoint expected; };
  const Case cases[] = {
      {{2.5f, 3.5f}, {2, 4}},
      {{-2.5f, -0.5f}, {-2, 0}},
      {{1.49f, -1.51f}, {1, -2}},
      {{1e20f, -1e20f}, {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, MyPointToPoint(c.p)) << c.p.X << "," << c.p.Y;
    // The same point is also passed as a zero-size rect, so MyRectToRect must round every field
    // exactly as MyPointToPoint rounds a coordinate.
    EXPECT_EQ((TRect{c.expected.X, c.expected.Y, c.expected.X, c.expected.Y}),
              MyRectToRect(TMyRect{c.p.X, c.p.Y, c.p.X, c.p.Y}));
  }
  // Fields are rounded one by one and never reordered: Bottom -2.5 becomes -2 and stays above Top
  // 2, while 0.5 gives 0, 1.5 gives 2 and 3.5 gives 4.
  EXPECT_EQ((TRect{0, 2, 4, -2}), MyRectToRect(TMyRect{0.5f, 1.5f, 3.5f, -2.5f}));
  EXPECT_EQ((TMyPoint{-7, 123456}), PointToMyPoint(TPoint{-7, 123456}));
  EXPECT_EQ((TMyPoint{1.5f, -2.25f}), MyPoint(1.5f, -2.25f));
}

TEST(GeometryConversion, RectFromPointsOrdersCorners) {
  // Left and Top take the smaller coordinates and Right and Bottom the larger ones, so swapping
  // the two arguments gives the same rect.
  EXPECT_EQ((TRect{1, 2, 5, 9}), RectFromPoints(TPoint{5, 2}, TPoint{1, 9}));
  EXPECT_EQ((TRect{1, 2, 5, 9}), RectFromPoints(TPoint{1, 9}, TPoint{5, 2}));
  // Equal points give a rect of zero size at that point.
  EXPECT_EQ((TRect{-3, -3, -3, -3}), RectFromPoints(TPoint{-3, -3}, TPoint{-3, -3}));
}

// InflateRectSafe moves Left and Top by -d and Right and Bottom by +d. The whole rect comes back
// unchanged as soon as any one of the four results would leave the int32 range.
TEST(GeometryConversion, InflateRectSafeLeavesRectWhenAFieldWouldOverflow) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case { TRect r; int d; TRect expected; };
  // For Left kMin + 2 with d 2 the result is exactly kMin and is allowed, but kMin + 1 would need
  // kMin - 1, so every field is left as given. With d = kMin, -d cannot be represented at all, so
  // nothing moves.
  const Case cases[] = {
      {{10, 20, 30, 40}, 3, {7, 17, 33, 43}},
      {{10, 20, 30, 40}, -5, {15, 25, 25, 35}},
      {{10, 20, 30, 40}, 0, {10, 20, 30, 40}},
      {{kMin + 2, 0, 10, 10}, 2, {kMin, -2, 12, 12}},
      {{kMin + 1, 0, 10, 10}, 2, {kMin + 1, 0, 10, 10}},
      {{0, 0, 10, kMax}, 1, {0, 0, 10, kMax}},
      {{0, 0, kMax, 10}, -1, {1, 1, kMax - 1, 9}},
      {{kMax, 0, 10, 10}, -1, {kMax, 0, 10, 10}},
      {{0, 0, 10, 10}, kMin, {0, 0, 10, 10}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, InflateRectSafe(c.r, c.d)) << c.r.Left << "," << c.r.Top << " d=" << c.d;
}

TEST(GeometryConversion, OffsetMyRectMovesBothEdges) {
  TMyRect r{1, 2, 3, 4};
  // The offsets come as long double. The results 11.5, 1.75, 13.5 and 3.75 are exact in float,
  // which is why EXPECT_EQ can compare them exactly.
  OffsetMyRect(r, 10.5L, -0.25L);
  EXPECT_EQ((TMyRect{11.5f, 1.75f, 13.5f, 3.75f}), r);
}

TEST(GeometryConversion, DeltasAreSecondMinusFirst) {
  int dx = 0, dy = 0;
  // Second minus first: (-2 - 3, 14 - 10) gives (-5, 4).
  PointDelta(TPoint{3, 10}, TPoint{-2, 14}, dx, dy);
  EXPECT_EQ(-5, dx);
  EXPECT_EQ(4, dy);
  // Extreme coordinates wrap as 32-bit integers instead of overflowing.
  PointDelta(TPoint{-1, std::numeric_limits<int32_t>::max()}, TPoint{std::numeric_limits<int32_t>::max(), -2}, dx,
             dy);
  // kMax - (-1) is 2^31 and comes back as kMin. -2 - kMax is -(2^31 + 1) and comes back as kMax.
  EXPECT_EQ(std::numeric_limits<int32_t>::min(), dx);
  EXPECT_EQ(std::numeric_limits<int32_t>::max(), dy);

  float fx = 0, fy = 0;
  PointDeltaF(TPoint{3, 10}, TPoint{-2, 14}, fx, fy);
  EXPECT_EQ(-5.0f, fx);
  EXPECT_EQ(4.0f, fy);
  // PointDeltaF has no wrap: kMax - kMin is 4294967295, which rounds to 2^32 as a float, and so
  // does the literal it is compared with.
  PointDeltaF(TPoint{std::numeric_limits<int32_t>::min(), 0}, TPoint{std::numeric_limits<int32_t>::max(), 0}, fx, fy);
  EXPECT_EQ(4294967295.0f, fx);  // the true difference, not a wrapped one

  // Float deltas of exactly representable values: -1 - 1.5 is -2.5 and 2.25 - 2 is 0.25.
  MyPointDelta(TMyPoint{1.5f, 2}, TMyPoint{-1, 2.25f}, fx, fy);
  EXPECT_EQ(-2.5f, fx);
  EXPECT_EQ(0.25f, fy);
}

TEST(GeometryConversion, MyPointDistance) {
  // A 3-4-5 triangle, measured in both directions to show the distance does not depend on argument
  // order.
  EXPECT_EQ(5.0f, MyPointDistance(TMyPoint{1, 1}, TMyPoint{4, 5}));
  EXPECT_EQ(5.0f, MyPointDistance(TMyPoint{4, 5}, TMyPoint{1, 1}));
  // Equal points give exactly zero.
  EXPECT_EQ(0.0f, MyPointDistance(TMyPoint{-7, 3}, TMyPoint{-7, 3}));
  // Squares beyond the float range still give the right distance.
  EXPECT_FLOAT_EQ(5e30f, MyPointDistance(TMyPoint{0, 0}, TMyPoint{3e30f, 4e30f}));
}

TEST(GeometryConversion, MyPointsBounds) {
  struct Case { TArrMyPoint points; TMyRect expected; };
  // An empty array gives the all-zero rect, and a single point gives a zero-size rect on that
  // point.
  const Case cases[] = {
      {{}, {0, 0, 0, 0}},
      {{{3, 4}}, {3, 4, 3, 4}},
      // Every coordinate negative: a search that started from zero would keep 0 as the maximum.
      {{{-5, -1}, {-2, -9}, {-7, -3}}, {-7, -9, -2, -1}},
      {{{10, 20}, {30, 5}, {15, 25}}, {10, 5, 30, 25}},
  };
  // Left and Top are the smallest X and Y of all points, and Right and Bottom the largest.
  for (const Case& c : cases) EXPECT_EQ(c.expected, MyPointsBounds(c.points)) << c.points.size() << " points";
}

TEST(GeometryConversion, IsValidPointIndex) {
  // Only indexes from 0 up to size - 1 are valid, so an empty array has none.
  const TArrMyPoint three{{0, 0}, {1, 1}, {2, 2}};
  EXPECT_FALSE(IsValidPointIndex(-1, three));
  EXPECT_TRUE(IsValidPointIndex(0, three));
  EXPECT_TRUE(IsValidPointIndex(2, three));
  EXPECT_FALSE(IsValidPointIndex(3, three));
  EXPECT_FALSE(IsValidPointIndex(0, TArrMyPoint{}));
}

TEST(GeometryConversion, QuadrantTestsIncludeTheBoundaries) {
  // Screen coordinates grow downward, so "above" means Y no greater than a.Y and "left" means X no
  // greater than a.X.
  const TMyPoint a{10, 20};
  struct Case { TMyPoint p; bool leftAbove, leftBelow, rightAbove, rightBelow; };
  // Boundaries count for both sides. A point on a itself is in all four quadrants, (10, 25) is
  // both left-below and right-below, and (5, 20) is both left-above and left-below.
  const Case cases[] = {
      {{5, 15}, true, false, false, false},
      {{5, 25}, false, true, false, false},
      {{15, 15}, false, false, true, false},
      {{15, 25}, false, false, false, true},
      {{10, 20}, true, true, true, true},
      {{10, 25}, false, true, false, true},
      {{5, 20}, true, true, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.leftAbove, IsLeftAbove(a, c.p)) << c.p.X << "," << c.p.Y;
    EXPECT_EQ(c.leftBelow, IsLeftBelow(a, c.p)) << c.p.X << "," << c.p.Y;
    EXPECT_EQ(c.rightAbove, IsRightAbove(a, c.p)) << c.p.X << "," << c.p.Y;
    EXPECT_EQ(c.rightBelow, IsRightBelow(a, c.p)) << c.p.X << "," << c.p.Y;
  }
}

// ---- Angles ---------------------------------------------------------------------------------

// Whole turns taken off one at a time, each result stored as a float: what ordinary angles
// must keep giving bit for bit, since stored drawings hold such angles.
float StepwiseNormalized(float a) {
  while (a > kTwoPiF) a = static_cast<float>(a - kTwoPi);
  while (a < -kTwoPiF) a = static_cast<float>(a + kTwoPi);
  // Angles of exactly plus or minus kTwoPiF fail both strict tests and come back unchanged. Each
  // loop pass rounds back to float before the next comparison.
  return a;
}

TEST(GeometryAngle, NormalizeAngleTakesOffWholeTurnsOneAtATime) {
  // The next float after kTwoPiF is the smallest input that must be reduced.
  const float justAbove = std::nextafter(kTwoPiF, kInf);
  struct Case { float in; float expected; };
  // 13 needs two turns taken off, with a float rounding after each one. Values already inside the
  // range, such as 3 and -6, stay as they are, and -0.0 must keep its sign.
  const Case cases[] = {
      {7.0f, static_cast<float>(7.0L - kTwoPi)},
      {-7.0f, static_cast<float>(-7.0L + kTwoPi)},
      {kTwoPiF, kTwoPiF},
      {-kTwoPiF, -kTwoPiF},
      {justAbove, static_cast<float>(justAbove - kTwoPi)},
      {13.0f, static_cast<float>(static_cast<float>(13.0L - kTwoPi) - kTwoPi)},
      {0.0f, 0.0f},
      {-0.0f, -0.0f},
      {3.0f, 3.0f},
      {-6.0f, -6.0f},
      // Far enough out that a remainder would differ from the stepwise result.
      {1000.0f, StepwiseNormalized(1000.0f)},
      {-12345.0f, StepwiseNormalized(-12345.0f)},
      {400000.0f, StepwiseNormalized(400000.0f)},
  };
  for (const Case& c : cases) {
    float a = c.in;
    NormalizeAngle(a);
    EXPECT_EQ(c.expected, a) << "angle " << c.in;
    // -0.0 == 0.0 is true, so only the sign-bit check would catch a negative zero turning
    // positive.
    EXPECT_EQ(std::signbit(c.expected), std::signbit(a)) << "angle " << c.in;
  }
}

TEST(GeometryAngle, NormalizeAngleEndsForHugeAndNonFiniteAngles) {
  // Beyond about 1e9 a float angle is too coarse for its direction to mean anything
  // (1e30 has a spacing of 7e22 radians), so only the range is checked there.
  struct Case { float in; bool directionMeaningful; };
  const Case cases[] = {
      {500000.0f, true}, {-500000.0f, true}, {2e8f, true}, {-1e9f, true},
      {1e30f, false}, {-1e30f, false},
      {std::numeric_limits<float>::max(), false}, {-std::numeric_limits<float>::max(), false},
  };
  for (const Case& c : cases) {
    float a = c.in;
    NormalizeAngle(a);
    // For every huge input the result must be finite, no larger in magnitude than kTwoPiF, and on
    // the same side of zero as the input.
    ASSERT_TRUE(std::isfinite(a)) << c.in;
    EXPECT_LE(std::fabs(a), kTwoPiF) << c.in;
    EXPECT_EQ(c.in < 0, a < 0) << c.in;  // stays on the side it came from, like the stepwise reduction
    if (c.directionMeaningful) {  // whole turns only
      // Cosine and sine are compared in long double to confirm that only whole turns were removed.
      EXPECT_NEAR(std::cos(static_cast<long double>(c.in)), std::cos(static_cast<long double>(a)), 1e-6) << c.in;
      EXPECT_NEAR(std::sin(static_cast<long double>(c.in)), std::sin(static_cast<long double>(a)), 1e-6) << c.in;
    }
    // A second call must leave the value as it is, because the first result already lies in range.
    const float once = a;
    NormalizeAngle(a);
    EXPECT_EQ(once, a) << c.in;
  }
  // NaN and both infinities cannot be reduced by subtracting turns, and each must come back as 0.
  for (float in : {kNaN, kInf, -kInf}) {
    float a = in;
    NormalizeAngle(a);
    EXPECT_EQ(0.0f, a) << in;
  }
}

TEST(GeometryAngle, RotateMyPointTurnsClockwiseOnScreen) {
  const float q = static_cast<float>(kPi / 2);
  const float h = static_cast<float>(kPi);
  struct Case { TMyPoint p, centre; float angle; TMyPoint expected; };
  // With Y pointing down, a positive angle carries +x toward +y. The point (15, 5) around centre
  // (5, 5) has offset (10, 0), which a quarter turn takes to (0, 10), giving (5, 15). A point on
  // the centre stays put at any angle.
  const Case cases[] = {
      {{10, 0}, {0, 0}, q, {0, 10}},  // a quarter turn from +x ends below the centre
      {{10, 0}, {0, 0}, -q, {0, -10}},
      {{10, 0}, {0, 0}, h, {-10, 0}},
      {{15, 5}, {5, 5}, q, {5, 15}},
      {{3, -4}, {1, 1}, 0, {3, -4}},
      {{3, 4}, {3, 4}, 1.234f, {3, 4}},
  };
  for (const Case& c : cases) {
    // Starting r at (99, 99) makes a result that was never written fail the check.
    TMyPoint r{99, 99};
    RotateMyPoint(c.p, c.centre, r, c.angle);
    ExpectNear(c.expected, r, 1e-5, "angle " + std::to_string(c.angle));
  }
  // The result may be written over the input point.
  TMyPoint p{10, 0};
  // Input and output alias here, so RotateMyPoint must read both coordinates of p before it writes
  // either one.
  RotateMyPoint(p, TMyPoint{0, 0}, p, q);
  ExpectNear(TMyPoint{0, 10}, p, 1e-5, "in place");
}

TEST(GeometryAngle, VectorAngleIsTheDirectionFromBToA) {
  struct Case { TMyPoint a, b; long double expected; };
  // The angle is that of A - B with Y pointing down, so (0, 5) is pi/2. For example, A (7, 14) and
  // B (10, 10) give the delta (-3, 4), which is pi - atan(4/3). Coincident points give pi/2.
  const Case cases[] = {
      {{5, 0}, {0, 0}, 0},
      {{5, 5}, {0, 0}, kPi / 4},
      {{0, 5}, {0, 0}, kPi / 2},  // straight down
      {{-5, 5}, {0, 0}, 3 * kPi / 4},
      {{-5, 0}, {0, 0}, kPi},
      {{-5, -5}, {0, 0}, 5 * kPi / 4},
      {{0, -5}, {0, 0}, 3 * kPi / 2},  // straight up
      {{5, -5}, {0, 0}, 7 * kPi / 4},
      {{3, 3}, {3, 3}, kPi / 2},       // no direction at all
      {{12, 8}, {10, 10}, 7 * kPi / 4},
      {{7, 14}, {10, 10}, kPi - std::atan(4.0L / 3.0L)},
  };
  for (const Case& c : cases) {
    const long double r = VectorAngle(c.a, c.b);
    EXPECT_NEAR(static_cast<double>(c.expected), static_cast<double>(r), 1e-12)
        << "A " << c.a.X << "," << c.a.Y << " B " << c.b.X << "," << c.b.Y;
    // Every case must land in [0, 2*pi), so directions above the X axis come out as 3*pi/2 or
    // 7*pi/4 and never as negative angles.
    EXPECT_GE(r, 0.0L);
    EXPECT_LT(r, kTwoPi);
  }
}

// ---- Point arrays ----------------------------------------------------------------------------

TEST(GeometryPointArray, AppendStoresLast) {
  TArrMyPoint pts;
  // Each append returns true and puts the point at the end.
  EXPECT_TRUE(AppendMyPoint(TMyPoint{1, 2}, pts));
  EXPECT_TRUE(AppendMyPoint(TMyPoint{3, 4}, pts));
  EXPECT_EQ((TArrMyPoint{{1, 2}, {3, 4}}), pts);
  // Appending one of the array's own points is safe across reallocation.
  pts.shrink_to_fit();
  EXPECT_TRUE(AppendMyPoint(pts[0], pts));
  EXPECT_EQ((TArrMyPoint{{1, 2}, {3, 4}, {1, 2}}), pts);
}

TEST(GeometryPointArray, InsertOnlyBeforeExistingPoints) {
  const TMyPoint n{9, 9};
  struct Case { TArrMyPoint before; int index; bool ok; TArrMyPoint after; };
  // Only indexes 0 to size - 1 are accepted, and the new point goes before the one at that index.
  // Index size is refused, and an empty array refuses every index. A refusal returns false and
  // leaves the array as it was.
  const Case cases[] = {
      {{{1, 1}}, 0, true, {{9, 9}, {1, 1}}},
      {{{1, 1}}, 1, false, {{1, 1}}},  // not behind the last point
      {{}, 0, false, {}},
      {{{1, 1}, {2, 2}}, -1, false, {{1, 1}, {2, 2}}},
      {{{1, 1}, {2, 2}, {3, 3}}, 1, true, {{1, 1}, {9, 9}, {2, 2}, {3, 3}}},
      {{{1, 1}, {2, 2}, {3, 3}}, 2, true, {{1, 1}, {2, 2}, {9, 9}, {3, 3}}},
  };
  for (const Case& c : cases) {
    TArrMyPoint pts = c.before;
    EXPECT_EQ(c.ok, InsertMyPoint(n, c.index, pts)) << c.before.size() << " points, index " << c.index;
    EXPECT_EQ(c.after, pts) << c.before.size() << " points, index " << c.index;
  }
  TArrMyPoint pts{{1, 1}, {2, 2}};
  pts.shrink_to_fit();
  // The value (2, 2) must be taken before the elements shift, or the shifted (1, 1) would be read
  // at pts[1].
  EXPECT_TRUE(InsertMyPoint(pts[1], 0, pts));
  EXPECT_EQ((TArrMyPoint{{2, 2}, {1, 1}, {2, 2}}), pts);
}

TEST(GeometryPointArray, DeleteIgnoresIndexOutside) {
  struct Case { TArrMyPoint before; int index; TArrMyPoint after; };
  // The point at the index is removed and later points move down one place. A negative or
  // too-large index, including any index on an empty array, changes nothing and reports nothing.
  const Case cases[] = {
      {{{1, 1}, {2, 2}, {3, 3}}, 2, {{1, 1}, {2, 2}}},
      {{{1, 1}, {2, 2}, {3, 3}}, 0, {{2, 2}, {3, 3}}},
      {{{1, 1}, {2, 2}, {3, 3}}, 1, {{1, 1}, {3, 3}}},
      {{{1, 1}, {2, 2}, {3, 3}}, 3, {{1, 1}, {2, 2}, {3, 3}}},
      {{{1, 1}, {2, 2}, {3, 3}}, -1, {{1, 1}, {2, 2}, {3, 3}}},
      {{}, 0, {}},
  };
  for (const Case& c : cases) {
    TArrMyPoint pts = c.before;
    DeleteMyPoint(c.index, pts);
    EXPECT_EQ(c.after, pts) << c.before.size() << " points, index " << c.index;
  }
}

// ---- Lines, arrows and routes ------------------------------------------------------------------

TEST(GeometryLines, IntersectLinesCases) {
  // Line 1 runs through P1 and P3, line 2 through P2 and P4.
  struct Case { const char* what; TMyPoint p1, p2, p3, p4, expected; };
  // When both lines are vertical, X is P1.X = 2 and Y is (9 - 1) / 2 = 4, half the extent rather
  // than the midpoint 5. When both are horizontal, X is (10 - 2) / 2 = 4 and Y is P1.Y = 3.
  // Parallel or identical oblique lines return P1. In the horizontal-meets-oblique case, y = 2
  // meets y = 2x at x = 1.
  const Case cases[] = {
      {"horizontal meets vertical", {0, 0}, {5, -5}, {10, 0}, {5, 5}, {5, 0}},
      {"line 1 vertical", {3, 0}, {0, 0}, {3, 10}, {10, 10}, {3, 3}},
      {"line 2 vertical", {0, 0}, {4, -1}, {10, 10}, {4, 1}, {4, 4}},
      // Degenerate cases give half the first line's extent, which box measurements rely on.
      {"both vertical", {2, 1}, {7, 0}, {2, 9}, {7, 4}, {2, 4}},
      {"both horizontal", {2, 3}, {0, 7}, {10, 3}, {5, 7}, {4, 3}},
      {"oblique cross", {0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 5}},
      {"horizontal meets oblique", {0, 2}, {0, 0}, {10, 2}, {4, 8}, {1, 2}},
      {"oblique meets horizontal", {0, 0}, {0, 2}, {4, 8}, {10, 2}, {1, 2}},
      {"parallel oblique", {1, 2}, {0, 5}, {11, 12}, {10, 15}, {1, 2}},
      {"same oblique line", {1, 1}, {3, 3}, {2, 2}, {4, 4}, {1, 1}},
  };
  for (const Case& c : cases) {
    // r is preset to (99, 99) so that a case which leaves r unwritten fails.
    TMyPoint r{99, 99};
    IntersectLines(c.p1, c.p2, c.p3, c.p4, r);
    ExpectNear(c.expected, r, 1e-5, c.what);
  }
}

TEST(GeometryLines, ArrowWingPointsLieBehindTheTip) {
  const float s = static_cast<float>(4 * std::sin(kPi / 3));  // 4 * sin(60 degrees)
  const float sixth = static_cast<float>(kPi / 6);
  const float quarter = static_cast<float>(kPi / 4);
  struct Case { const char* what; TMyPoint tip, base; uint8_t length; float half; TMyRect expected; };
  // The wings lie length back along the line from tip toward base, each turned half to one side.
  // For 30 degrees and length 4 that is 4 cos 30 = 4 sin 60 back and 2 sideways. For 45 degrees,
  // the wings of (10, 10) are (10, 6) and (6, 10). The cases do not fix which wing goes into
  // Left/Top and which into Right/Bottom in a way that follows one rule.
  const Case cases[] = {
      {"pointing right", {10, 0}, {0, 0}, 4, sixth, {10 - s, 2, 10 - s, -2}},
      {"pointing left", {0, 0}, {10, 0}, 4, sixth, {s, 2, s, -2}},
      {"pointing down", {0, 10}, {0, 0}, 4, sixth, {-2, 10 - s, 2, 10 - s}},
      {"pointing up", {0, 0}, {0, 10}, 4, sixth, {-2, s, 2, s}},
      {"down right", {10, 10}, {0, 0}, 4, quarter, {10, 6, 6, 10}},
      {"up left", {0, 0}, {10, 10}, 4, quarter, {0, 4, 4, 0}},
      {"zero length", {3, 7}, {0, 0}, 0, sixth, {3, 7, 3, 7}},
  };
  for (const Case& c : cases) {
    TMyRect w;
    ArrowWingPoints(c.tip, c.base, c.length, c.half, w);
    ExpectNear(TMyPoint{c.expected.Left, c.expected.Top}, TMyPoint{w.Left, w.Top}, 1e-5, c.what);
    ExpectNear(TMyPoint{c.expected.Right, c.expected.Bottom}, TMyPoint{w.Right, w.Bottom}, 1e-5, c.what);
  }
}

TEST(GeometryLines, ArrowBackPointsStepBackAlongTheLine) {
  struct Case { TMyPoint tip, base; int length; TMyPoint expected; };
  // Both corners of the rect get the same point, length back from the tip toward the base. For (6,
  // 8) toward (0, 0) with length 5, the unit step (0.6, 0.8) gives (3, 4). A length of 1000 goes
  // past the base to -990 and is not clamped.
  const Case cases[] = {
      {{10, 0}, {0, 0}, 4, {6, 0}},
      {{6, 8}, {0, 0}, 5, {3, 4}},
      {{0, 0}, {0, 10}, 3, {0, 3}},
      {{0, 0}, {-6, 8}, 5, {-3, 4}},
      {{10, 0}, {0, 0}, 1000, {-990, 0}},  // longer than a byte: no wrap-around here
  };
  for (const Case& c : cases) {
    TMyRect w;
    ArrowBackPoints(c.tip, c.base, c.length, w);
    ExpectNear(c.expected, TMyPoint{w.Left, w.Top}, 1e-5, "first");
    ExpectNear(c.expected, TMyPoint{w.Right, w.Bottom}, 1e-5, "second");
  }
}

TEST(GeometryLines, MakeOrthoStepsBuildsAxisParallelLegs) {
  using Legs = TArrDirAndPoints;
  struct Case { TMyPoint start, end; uint8_t mode; Legs expected; };
  // Modes 1, 3 and 4 run horizontal first and modes 0 and 2 vertical first, while any other mode,
  // such as 5 or 255, gives no legs. Each leg holds its direction and end point, with growing Y as
  // DirDown. When start and end share an X or a Y there is one leg, and when they are equal there
  // are none.
  const Case cases[] = {
      {{0, 0}, {10, 20}, 1, {{DirRight, {10, 0}}, {DirDown, {10, 20}}}},
      {{0, 0}, {10, 20}, 3, {{DirRight, {10, 0}}, {DirDown, {10, 20}}}},
      {{0, 0}, {10, 20}, 4, {{DirRight, {10, 0}}, {DirDown, {10, 20}}}},
      {{0, 0}, {10, 20}, 0, {{DirDown, {0, 20}}, {DirRight, {10, 20}}}},
      {{0, 0}, {10, 20}, 2, {{DirDown, {0, 20}}, {DirRight, {10, 20}}}},
      {{10, 20}, {0, 0}, 1, {{DirLeft, {0, 20}}, {DirUp, {0, 0}}}},
      {{10, 20}, {0, 0}, 0, {{DirUp, {10, 0}}, {DirLeft, {0, 0}}}},
      {{0, 0}, {0, 20}, 1, {{DirDown, {0, 20}}}},
      {{0, 0}, {0, -20}, 0, {{DirUp, {0, -20}}}},
      {{0, 5}, {10, 5}, 0, {{DirRight, {10, 5}}}},
      {{0, 5}, {-10, 5}, 4, {{DirLeft, {-10, 5}}}},
      {{3, 3}, {3, 3}, 1, {}},
      {{3, 3}, {3, 3}, 0, {}},
      {{0, 0}, {10, 20}, 5, {}},
      {{0, 0}, {10, 20}, 255, {}},
  };
  for (const Case& c : cases) {
    Legs steps{{DirUp, {77, 77}}};  // stale legs from an earlier route must go
    MakeOrthoSteps(c.start, c.end, steps, c.mode);
    EXPECT_EQ(c.expected, steps) << "from " << c.start.X << "," << c.start.Y << " to " << c.end.X << ","
                                 << c.end.Y << " mode " << int(c.mode);
  }
}

// Only segments that come into the rectangle are kept, with their own ends, in
// runs broken where a segment stays outside.
TEST(Geometry, PolylineRunsNearKeepWholeSegmentsThatMeetTheRectangle) {
  // Edges count as inside: "touching an edge" ends exactly on the corner (100, 100) and is kept.
  const TRect r{0, 0, 100, 100};
  const struct {
    const char* What;
    TArrPoint Poly;
    // Each run holds original polyline points in order. Segments are not clipped, so the
    // "crossing" run keeps its far ends at -1000 and 1000.
    std::vector<TArrPoint> Runs;
  } cases[] = {
      {"inside", {{10, 10}, {90, 10}, {90, 90}}, {{{10, 10}, {90, 10}, {90, 90}}}},
      {"a lone point inside", {{50, 50}}, {{{50, 50}}}},
      {"a lone point outside", {{500, 50}}, {}},
      {"wholly outside", {{200, 0}, {300, 50}, {200, 100}}, {}},
      {"crossing with both ends outside", {{-1000, 50}, {1000, 60}}, {{{-1000, 50}, {1000, 60}}}},
      {"past a corner", {{-10, 30}, {30, -10}}, {{{-10, 30}, {30, -10}}}},
      {"missing a corner", {{-10, 9}, {9, -10}}, {}},
      {"touching an edge", {{100, 200}, {100, 100}}, {{{100, 200}, {100, 100}}}},
      {"in, out and in again",
       {{50, 50}, {500, 50}, {500, 500}, {50, 500}, {50, 60}},
       {{{50, 50}, {500, 50}}, {{50, 500}, {50, 60}}}},
  };
  // EXPECT_EQ is given the actual value first here, and that only changes how a failure message
  // reads.
  for (const auto& c : cases) EXPECT_EQ(PolylineRunsNear(c.Poly, r), c.Runs) << c.What;
}

TEST(Geometry, PolygonPartInRectKeepsThePartInside) {
  const TRect r{0, 0, 100, 100};
  const TArrPoint inside{{10, 10}, {90, 10}, {50, 90}};
  // A polygon lying wholly inside comes back with the same vertices in the same order, and one
  // wholly outside comes back empty.
  EXPECT_EQ(PolygonPartInRect(inside, r), inside);
  EXPECT_TRUE(PolygonPartInRect({{200, 200}, {300, 200}, {250, 300}}, r).empty());
  // The cut may repeat a corner where two edges meet it: compared as vertex sets.
  const auto corners = [](TArrPoint poly) {
    // Sorting by X then Y and dropping repeats makes the check ignore the starting vertex, the
    // order and any corner the cut repeats.
    std::sort(poly.begin(), poly.end(), [](TPoint a, TPoint b) { return std::pair(a.X, a.Y) < std::pair(b.X, b.Y); });
    poly.erase(std::unique(poly.begin(), poly.end()), poly.end());
    return poly;
  };
  // A huge triangle over the whole rectangle becomes the rectangle.
  EXPECT_EQ(corners(PolygonPartInRect({{-100000000, -100000000}, {100000000, -100000000}, {0, 100000000}}, r)),
            (TArrPoint{{0, 0}, {0, 100}, {100, 0}, {100, 100}}));
  // Half of the rectangle under a diagonal edge: the triangle left of the diagonal.
  const TArrPoint half = PolygonPartInRect({{-50, -50}, {150, 150}, {-50, 150}}, r);
  // The triangle (-50, -50), (150, 150), (-50, 150) covers the region where y is at least x.
  // Inside the rect that is the triangle (0, 0), (0, 100), (100, 100). The size assert stops the
  // test before the vertex-set comparison if the cut collapsed below three points.
  ASSERT_GE(half.size(), 3u);
  EXPECT_EQ(corners(half), (TArrPoint{{0, 0}, {0, 100}, {100, 100}}));
}

}  // namespace
