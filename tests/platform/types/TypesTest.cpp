/*
 * Tests the rounding, colour and rectangle helpers from the types header with GoogleTest. The
 * rounding cases expect ties to go to the even neighbour, results past the int range to clamp to
 * its limits, and NaN to give zero. The double and float overloads are checked against the long
 * double result rather than against fixed numbers. The colour cases check system-colour lookup,
 * and the rectangle cases check that right and bottom edges fall outside.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "types/Types.h"

TEST(Types, RoundGoesHalfToEvenAndSaturates) {
  struct Case {
    long double in;
    int out;
  } cases[] = {{0.5L, 0}, {1.5L, 2}, {2.5L, 2}, {-0.5L, 0}, {-1.5L, -2}, {2.4999L, 2}, {-2.6L, -3},
               {1e30L, std::numeric_limits<int>::max()}, {-1e30L, std::numeric_limits<int>::min()},
               {std::numeric_limits<long double>::quiet_NaN(), 0}};
  // Printing the input as a double shows which case failed.
  for (const auto& c : cases) EXPECT_EQ(Round(c.in), c.out) << static_cast<double>(c.in);
  // Trunc drops the fraction toward zero, so -2.9 gives -2, not -3.
  EXPECT_EQ(Trunc(-2.9L), -2);
}

TEST(Types, RoundAgreesWithHalfToEvenRoundingAtTheEdgesOfItsFastRange) {
  // This is INT_MAX. edge + 0.5 would round to the even 2147483648, which is past int, so it
  // clamps. -edge - 0.5 rounds to the even -2147483648, which int can hold.
  const long double edge = 2147483647.0L;
  struct Case {
    long double in;
    int out;
  } cases[] = {{edge - 0.5L, 2147483646},  {edge - 0.25L, 2147483647}, {edge, 2147483647},
               {edge + 0.5L, 2147483647},  {-edge + 0.5L, -2147483646}, {-edge, -2147483647},
               {-edge - 0.5L, -2147483647 - 1}, {-edge - 1.0L, -2147483647 - 1}, {1e9L + 0.5L, 1000000000},
               {-1e9L - 1.5L, -1000000002}, {0.49999999999999994L, 0}, {-0.0L, 0},
               {std::numeric_limits<long double>::infinity(), std::numeric_limits<int>::max()}};
  for (const auto& c : cases) EXPECT_EQ(Round(c.in), c.out) << static_cast<double>(c.in);
  // Halves of every kind of magnitude go to the even neighbour.
  for (int k = -4000; k <= 4000; ++k) {
    const long double v = k * 1000.5L + 0.5L * (k % 2);
    // Under the default rounding mode, std::nearbyint rounds ties to even, so it serves as the
    // reference.
    const long double even = std::nearbyint(v);
    EXPECT_EQ(Round(v), static_cast<int>(even)) << static_cast<double>(v);
  }
}

// Doubles and floats take their own fast path: it gives what the long double one
// gives for the same value, at halves, at the edges of the range and beyond it.
TEST(Types, RoundOfDoublesAndFloatsAgreesWithTheLongDoubleRounding) {
  const double edge = 2147483647.0;
  const double values[] = {0.5,         1.5,          2.5,         -0.5,        -2.5,       2.4999,
                           -2.6,        edge - 0.5,   edge - 0.25, edge,        edge + 0.5, -edge + 0.5,
                           -edge,       -edge - 0.5,  -edge - 1.0, 1e30,        -1e30,      0.49999999999999994,
                           -0.0,        1e9 + 0.5,    -1e9 - 1.5,  std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  for (double v : values) {
    // NaN and both infinities go through both overloads too, so their clamped or zero results must
    // match.
    EXPECT_EQ(Round(v), Round(static_cast<long double>(v))) << v;
    // The cast can move a value, for example edge - 0.5 becomes 2147483648.0f. Each float is
    // compared with the long double rounding of that same float.
    const float f = static_cast<float>(v);
    EXPECT_EQ(Round(f), Round(static_cast<long double>(f))) << f;
  }
  for (int k = -4000; k <= 4000; ++k) {
    const double v = k * 1000.5 + 0.5 * (k % 2);
    EXPECT_EQ(Round(v), Round(static_cast<long double>(v))) << v;
  }
}

TEST(Types, ColorToRGBResolvesSystemColoursThroughTheClassicTable) {
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(212, 208, 200));
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  // An index past the classic table falls back to black.
  EXPECT_EQ(ColorToRGB(TColorFromBits(0x800000FFu)), clBlack);  // beyond the table
  EXPECT_EQ(GetRValue(RGB(1, 2, 3)), 1);
  EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
}

TEST(Types, RectHelpersExcludeRightAndBottomEdges) {
  TRect r = Rect(0, 0, 10, 10);
  EXPECT_TRUE(PtInRect(r, Point(9, 9)));
  EXPECT_FALSE(PtInRect(r, Point(10, 5)));
  TRect out;
  // These rectangles share only the edge x = 10, which neither includes, so they do not intersect.
  EXPECT_FALSE(IntersectRect(out, r, Rect(10, 0, 20, 10)));
  EXPECT_TRUE(IntersectRect(out, r, Rect(5, 5, 20, 20)));
  // The overlap is clipped to the smaller right and bottom edges, 10.
  EXPECT_EQ(out, Rect(5, 5, 10, 10));
}
