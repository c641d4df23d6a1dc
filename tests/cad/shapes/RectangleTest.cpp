/*
 * Tests the box shape: how it is made from two presses, where its side points and centre are under
 * rotation, how its handles are hit, drawn and used to resize it, and the size and area texts it
 * reports in each unit. They also cover painting, point hit testing, copying and creation by class
 * name. Each test builds its own TCadHost, so zoom, units, interaction mode and the handle
 * settings never carry over between tests. Boxes are placed through AddBox in their own, unturned
 * frame and then turned about their centre. Expected values are written in that frame and mapped
 * into the drawing with Turn.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <ostream>

#include "CadHost.h"
#include "shapes/Rectangle.h"
#include "RenderHelper.h"
#include "routines/TextRoutines.h"

namespace {

// Float pi, so that expected angles are computed in the same precision as the shape's float Angle.
constexpr float kPiF = std::numbers::pi_v<float>;
using TCorners = std::array<TMyPoint, 4>;

// The 50 x 30 box most tests use: corner 0 at (10, 10), corner 2 at (60, 40).
const TCorners kBox = {TMyPoint{10, 10}, TMyPoint{60, 10}, TMyPoint{60, 40}, TMyPoint{10, 40}};
// Midpoint of kBox: ((10 + 60) / 2, (10 + 40) / 2) = (35, 25). AddBox turns boxes about this
// point, so an own-frame point maps to the drawing as Turn(p, kBoxCentre, angle).
const TMyPoint kBoxCentre{35, 25};

// Returns p rotated about c by a, as RotateMyPoint computes it into its third argument.
TMyPoint Turn(TMyPoint p, TMyPoint c, float a) {
  TMyPoint r;
  RotateMyPoint(p, c, r, a);
  return r;
}

// A box in the drawing with the given own-frame corners, turned by Angle about
// their centre.
TMyRectangle* AddBox(TCadHost& host, const TCorners& corners = kBox, float angle = 0) {
  // The host takes the unique_ptr and returns the placed shape. The cast holds because the object
  // passed in is a TMyRectangle.
  auto* box = static_cast<TMyRectangle*>(
      host.AddShape({corners[0], corners[1], corners[2], corners[3]}, std::make_unique<TMyRectangle>(&host.CAD())));
  // An angle of 0 skips Rotate, so unturned boxes keep their exact corners; the checks with zero
  // tolerance rely on this.
  if (angle != 0) {
    TMyPoint c;
    box->GetCentre(c);
    box->Rotate(c, angle);
  }
  return box;
}

// The default tolerance of 2e-3 absorbs float error from turning and turning back. Unturned cases
// pass a tighter one, and the message names the point, its index and the axis.
void ExpectNear(TMyPoint actual, TMyPoint expected, const char* what, int index, float tol = 2e-3f) {
  EXPECT_NEAR(actual.X, expected.X, tol) << what << " " << index << " x";
  EXPECT_NEAR(actual.Y, expected.Y, tol) << what << " " << index << " y";
}

// ---------------------------------------------------------------- creation

TEST(Rectangle, TwoPressesMakeTheFourCornersInOrder) {
  // One row per case: the zoom, the two screen presses and the four logical corners expected.
  struct Case {
    double Zoom;
    TPoint First, Second;
    TCorners Expected;
  };
  // Presses are in screen pixels and divided by the zoom. In the third case (20, 20) and (120, 80)
  // at zoom 2 give (10, 10) and (60, 40), which is kBox. In the second case corner 1 takes the
  // second press's x and the first press's y.
  const Case cases[] = {
      {1, {10, 10}, {60, 40}, kBox},
      // Dragged up and to the left: corner 0 stays the first press.
      {1, {60, 40}, {10, 10}, {TMyPoint{60, 40}, TMyPoint{10, 40}, TMyPoint{10, 10}, TMyPoint{60, 10}}},
      {2, {20, 20}, {120, 80}, kBox},
  };
  for (const Case& c : cases) {
    TCadHost host;
    host.CAD().SetZoom(c.Zoom);
    TMyRectangle box(&host.CAD());
    box.AddPoint(c.First);
    EXPECT_FALSE(box.IsCreationComplete(mbLeft, c.First));
    box.AddPoint(c.Second);
    ASSERT_EQ(box.GetPointCount(), 4);
    EXPECT_TRUE(box.IsCreationComplete(mbLeft, c.Second));
    // With no rotation involved, the corners must match to 1e-6.
    for (int i = 0; i < 4; ++i) ExpectNear(box.Points[i], c.Expected[i], "corner", i, 1e-6f);
    // Later presses change nothing.
    box.AddPoint(TPoint{300, 300});
    EXPECT_EQ(box.GetPointCount(), 4);
  }
}

// A second press sharing x or y with the first would give a box of zero width or height. Such
// presses are dropped and the box keeps its single point. A diagonal press then completes all four
// corners.
TEST(Rectangle, SecondPressOnTheSameRowOrColumnLeavesTheBoxPending) {
  TCadHost host;
  TMyRectangle box(&host.CAD());
  box.AddPoint(TPoint{10, 10});
  box.AddPoint(TPoint{10, 40});  // same column
  box.AddPoint(TPoint{70, 10});  // same row
  EXPECT_EQ(box.GetPointCount(), 1);
  EXPECT_FALSE(box.IsCreationComplete(mbLeft, TPoint{70, 10}));
  box.AddPoint(TPoint{60, 40});
  EXPECT_EQ(box.GetPointCount(), 4);
}

// ---------------------------------------------------------------- points and centre

TEST(Rectangle, SidePointsAreMidpointsInTheOwnFrameAndOtherIndexesTheTurnedOrigin) {
  // For each angle, including a negative one and a quarter turn, the side points are the own-frame
  // edge midpoints turned about the centre.
  for (float angle : {0.0f, 0.7f, kPiF / 2, -2.0f}) {
    TCadHost host;
    TMyRectangle* box = AddBox(host, kBox, angle);
    // Indexes 4 to 7 are the midpoints of the top, right, bottom and left sides, taken from kBox's
    // corners.
    const TMyPoint own[4] = {{35, 10}, {60, 25}, {35, 40}, {10, 25}};
    for (int i = 0; i < 4; ++i) {
      TMyPoint p;
      box->GetPoint(4 + i, p);
      ExpectNear(p, Turn(own[i], kBoxCentre, angle), "side point", 4 + i);
    }
    TMyPoint c;
    box->GetCentre(c);
    // The centre is the turn's pivot, so it stays (35, 25) at every angle.
    ExpectNear(c, kBoxCentre, "centre", 0);
    // Indexes outside 0 to 7 yield the own-frame origin (0, 0) turned about the centre; at angle 0
    // that is (0, 0) itself.
    for (int index : {-1, 8, 100}) {
      TMyPoint p;
      box->GetPoint(index, p);
      ExpectNear(p, Turn(TMyPoint{0, 0}, kBoxCentre, angle), "other index", index);
    }
  }
}

TEST(Rectangle, ScreenCentreFollowsTheZoom) {
  TCadHost host;
  host.CAD().SetZoom(2);
  TMyRectangle* box = AddBox(host);
  box->Centre = TMyPoint{0, 0};  // the box's centre is computed, not the stored one
  TMyPoint c;
  box->GetScreenCentre(c);
  // The centre is computed from the corners as (35, 25) and scaled by zoom 2 to (70, 50).
  ExpectNear(c, TMyPoint{70, 50}, "screen centre", 0, 1e-6f);
}

// ---------------------------------------------------------------- handles

TEST(Rectangle, HandleHitTestFollowsTheSideHandleSwitchesAndTheRotationModes) {
  // Handle screen positions of kBox at zoom 1: 0 (10,10) 1 (60,10) 2 (60,40)
  // 3 (10,40) 4 (35,10) 5 (60,25) 6 (35,40) 7 (10,25); HotSize 4.
  const TPoint at[8] = {{10, 10}, {60, 10}, {60, 40}, {10, 40}, {35, 10}, {60, 25}, {35, 40}, {10, 25}};
  // Each row holds ShowSideHot, ShowVerticalSideHot, ShowHorizontalSideHot, the control's
  // interaction mode, and which of handles 0 to 7 can be hit.
  struct Case {
    bool Side, Vert, Horz;
    uint8_t Mode;
    bool Shown[8];
  };
  // The vertical switch hides the top and bottom side handles 4 and 6, and the horizontal one
  // hides 5 and 7. Turning ShowSideHot off, or either rotation mode, hides all four side handles.
  // Corners stay in every row, and resize mode keeps the side handles.
  const Case cases[] = {
      {true, true, true, imIdle, {1, 1, 1, 1, 1, 1, 1, 1}},
      {false, true, true, imIdle, {1, 1, 1, 1, 0, 0, 0, 0}},
      {true, false, true, imIdle, {1, 1, 1, 1, 0, 1, 0, 1}},
      {true, true, false, imResize, {1, 1, 1, 1, 1, 0, 1, 0}},
      {true, true, true, imRotateSelect, {1, 1, 1, 1, 0, 0, 0, 0}},
      {true, true, true, imRotate, {1, 1, 1, 1, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    TCadHost host;
    host.CAD().InteractionMode = c.Mode;
    TMyRectangle* box = AddBox(host);
    box->SetShowSideHot(c.Side);
    box->SetShowVerticalSideHot(c.Vert);
    box->SetShowHorizontalSideHot(c.Horz);
    for (int h = 0; h < 8; ++h) {
      const int found = box->FindHandleAt(at[h]);
      EXPECT_EQ(found, c.Shown[h] ? h : -1) << "handle " << h << " mode " << int(c.Mode);
      // FindHandleAt also stores its result in HandleIndex, including -1 for a miss.
      EXPECT_EQ(box->HandleIndex, found);
    }
  }
}

TEST(Rectangle, HandleBoxIncludesLeftAndTopEdgesOnly) {
  TCadHost host;
  TMyRectangle* box = AddBox(host);
  struct Case {
    TPoint P;
    int Handle;
  };
  // Corner 0 at (10, 10), HotSize 4: x and y from 6 to 13.
  const Case cases[] = {{{6, 6}, 0}, {{13, 13}, 0}, {{14, 10}, -1}, {{10, 14}, -1}, {{5, 10}, -1}, {{20, 20}, -1}};
  // (14, 10) and (10, 14) sit one past the reach on the right and below, so the reach is
  // half-open. (5, 10) is one short on the left.
  for (const Case& c : cases) EXPECT_EQ(box->FindHandleAt(c.P), c.Handle) << c.P.X << "," << c.P.Y;
}

// In a 4 x 4 box every handle lies within 4 pixels of (11, 11). When reaches overlap, the last
// matching index is returned.
TEST(Rectangle, InATinyBoxTheHighestHandleWins) {
  TCadHost host;
  TMyRectangle* box = AddBox(host, {TMyPoint{10, 10}, TMyPoint{14, 10}, TMyPoint{14, 14}, TMyPoint{10, 14}});
  // (11, 11) is within reach of every handle; the side handle 7 comes last.
  EXPECT_EQ(box->FindHandleAt(TPoint{11, 11}), 7);
  box->SetShowHorizontalSideHot(false);
  // With handles 5 and 7 hidden, 6 is the highest index still in reach.
  EXPECT_EQ(box->FindHandleAt(TPoint{11, 11}), 6);
}

TEST(Rectangle, CursorsOverHandles) {
  TCadHost host;
  TMyRectangle* box = AddBox(host, kBox, kPiF / 2);  // the side cursors ignore rotation
  struct Case {
    int Handle;
    TCursor Cursor;
  };
  // Top and bottom side handles give the north-south cursor, and left and right give west-east.
  // The probes come from GetPoint and are rounded, so they hit the turned handle positions.
  const Case cases[] = {{4, crSizeNS}, {6, crSizeNS}, {5, crSizeWE}, {7, crSizeWE}};
  for (const Case& c : cases) {
    TMyPoint p;
    box->GetPoint(c.Handle, p);
    EXPECT_EQ(box->GetCursorAt(Round(p.X), Round(p.Y)), c.Cursor) << c.Handle;
  }
  TCadHost flat;
  TMyRectangle* upright = AddBox(flat);
  // Corners by their side of the stored centre (35, 25).
  EXPECT_EQ(upright->GetCursorAt(10, 10), crSizeNWSE);
  EXPECT_EQ(upright->GetCursorAt(60, 10), crSizeNESW);
  EXPECT_EQ(upright->GetCursorAt(60, 40), crSizeNWSE);
  EXPECT_EQ(upright->GetCursorAt(10, 40), crSizeNESW);
  // A point away from every handle gives the cross cursor and leaves no grabbed handle.
  EXPECT_EQ(upright->GetCursorAt(200, 200), crCross);
  EXPECT_EQ(upright->HandleIndex, -1);
}

// The control's HotShow overrides the box's own: in the last row the box's HotShow is true, yet no
// handle is drawn.
TEST(Rectangle, HotPointsShowTheHandlesThatApply) {
  const TPoint at[8] = {{10, 10}, {60, 10}, {60, 40}, {10, 40}, {35, 10}, {60, 25}, {35, 40}, {10, 25}};
  struct Case {
    bool ControlHotShow, Side, Vert;
    uint8_t Mode;
    bool Shown[8];
  };
  const Case cases[] = {
      {true, true, true, imIdle, {1, 1, 1, 1, 1, 1, 1, 1}},
      {true, true, false, imIdle, {1, 1, 1, 1, 0, 1, 0, 1}},
      {true, false, true, imIdle, {1, 1, 1, 1, 0, 0, 0, 0}},
      {false, true, true, imIdle, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    TCadHost host;
    host.CAD().SetHotShow(c.ControlHotShow);
    host.CAD().InteractionMode = c.Mode;
    TMyRectangle* box = AddBox(host);
    box->SetHotShow(true);
    box->SetShowSideHot(c.Side);
    box->SetShowVerticalSideHot(c.Vert);
    // A handle counts as drawn when the pixel at its centre has the program-wide handle fill
    // colour.
    const QImage image = RenderOnCanvas(100, 60, [&](TCanvas& canvas) { box->DrawHotPoints(canvas); });
    for (int h = 0; h < 8; ++h)
      EXPECT_EQ(PixelOf(image, at[h].X, at[h].Y) == ColorToRGB(HandleFillColor()), c.Shown[h]) << "handle " << h;
  }
}

// ---------------------------------------------------------------- resize by handle

struct ResizeCase {
  int Handle;
  TMyPoint Target;  // in the box's own frame, logical units
  bool Accepted;
  TCorners Expected;  // own frame; ignored when refused
};

// Lets parameterised failures name the handle and the target.
std::ostream& operator<<(std::ostream& os, const ResizeCase& c) {
  return os << "handle " << c.Handle << " to (" << c.Target.X << ", " << c.Target.Y << ")";
}

// kRefused fills the Accepted column of refused rows; kUnchanged fills their Expected, which those
// rows do not check.
constexpr bool kRefused = false;
const TCorners kUnchanged = kBox;

// kBox is (10, 10) - (60, 40). The grabbed corner may go anywhere on its own side of
// the opposite corner in both axes; a side handle is judged by its table corner in
// both axes but moves its side along one axis only.
const ResizeCase kResizeCases[] = {
    {0, {30, 20}, true, {TMyPoint{30, 20}, TMyPoint{60, 20}, TMyPoint{60, 40}, TMyPoint{30, 40}}},
    {0, {0, 0}, true, {TMyPoint{0, 0}, TMyPoint{60, 0}, TMyPoint{60, 40}, TMyPoint{0, 40}}},
    {0, {70, 20}, kRefused, kUnchanged},
    {0, {30, 45}, kRefused, kUnchanged},
    {1, {80, 0}, true, {TMyPoint{10, 0}, TMyPoint{80, 0}, TMyPoint{80, 40}, TMyPoint{10, 40}}},
    {1, {5, 20}, kRefused, kUnchanged},
    {1, {50, 45}, kRefused, kUnchanged},
    {2, {70, 50}, true, {TMyPoint{10, 10}, TMyPoint{70, 10}, TMyPoint{70, 50}, TMyPoint{10, 50}}},
    {2, {30, 20}, true, {TMyPoint{10, 10}, TMyPoint{30, 10}, TMyPoint{30, 20}, TMyPoint{10, 20}}},
    {2, {40, 5}, kRefused, kUnchanged},
    {3, {0, 55}, true, {TMyPoint{0, 10}, TMyPoint{60, 10}, TMyPoint{60, 55}, TMyPoint{0, 55}}},
    {3, {65, 30}, kRefused, kUnchanged},
    {4, {20, 20}, true, {TMyPoint{10, 20}, TMyPoint{60, 20}, TMyPoint{60, 40}, TMyPoint{10, 40}}},
    {4, {35, 0}, true, {TMyPoint{10, 0}, TMyPoint{60, 0}, TMyPoint{60, 40}, TMyPoint{10, 40}}},
    {4, {100, 20}, kRefused, kUnchanged},  // beyond the right side, though only y moves
    {4, {35, 45}, kRefused, kUnchanged},
    {5, {80, 30}, true, {TMyPoint{10, 10}, TMyPoint{80, 10}, TMyPoint{80, 40}, TMyPoint{10, 40}}},
    {5, {5, 25}, kRefused, kUnchanged},
    {5, {40, 50}, kRefused, kUnchanged},  // below the bottom, though only x moves
    {6, {20, 60}, true, {TMyPoint{10, 10}, TMyPoint{60, 10}, TMyPoint{60, 60}, TMyPoint{10, 60}}},
    {6, {0, 60}, kRefused, kUnchanged},  // left of the left side
    {6, {35, 5}, kRefused, kUnchanged},
    {7, {0, 25}, true, {TMyPoint{0, 10}, TMyPoint{60, 10}, TMyPoint{60, 40}, TMyPoint{0, 40}}},
    {7, {65, 25}, kRefused, kUnchanged},
};

// The parameters are a table row, the box's angle and the zoom: 24 rows x 6 angles x 2 zooms gives
// 288 runs of each test below.
class RectangleResize : public ::testing::TestWithParam<std::tuple<ResizeCase, float, double>> {};

TEST_P(RectangleResize, MovesTheGrabbedHandleInTheOwnFrameOrRefuses) {
  const auto& [c, angle, zoom] = GetParam();
  TCadHost host;
  host.CAD().SetZoom(zoom);
  TMyRectangle* box = AddBox(host, kBox, angle);
  TCorners before;
  for (int i = 0; i < 4; ++i) before[i] = box->Points[i];
  box->HandleIndex = c.Handle;
  // The own-frame target is turned into the drawing and then scaled by the zoom, because
  // ResizeByHandle receives screen coordinates. The first point is placed far away; the
  // expectations depend only on the second.
  const TMyPoint t = Turn(c.Target, kBoxCentre, angle);
  box->ResizeByHandle(TMyPoint{-999, -999},
                      TMyPoint{static_cast<float>(t.X * zoom), static_cast<float>(t.Y * zoom)});
  for (int i = 0; i < 4; ++i) {
    // A refused target must leave every corner where it was before the call.
    const TMyPoint expected = c.Accepted ? Turn(c.Expected[i], kBoxCentre, angle) : before[i];
    ExpectNear(box->Points[i], expected, "corner", i);
  }
  // Accepted or refused, the stored centre is the middle of the corners' box.
  TMyPoint mid;
  box->GetBoundsPoint(4, mid);
  ExpectNear(box->Centre, mid, "centre", 0, 1e-5f);
  // The turn and turn back for the own-frame bounds leave the angle as it was.
  float a = box->Angle(), b = angle;
  // Both angles are normalised and compared modulo 2 pi, so a stored -pi matches the kPiF
  // parameter.
  NormalizeAngle(a);
  NormalizeAngle(b);
  EXPECT_NEAR(std::remainder(a - b, 2 * kPiF), 0, 1e-5f);
}

// Previewing a resize must never move the corners. It draws an outline only for targets the resize
// would accept.
TEST_P(RectangleResize, PreviewDrawsTheMovedOutlineOrNothing) {
  const auto& [c, angle, zoom] = GetParam();
  TCadHost host;
  host.CAD().SetZoom(zoom);
  TMyRectangle* box = AddBox(host, kBox, angle);
  box->HandleIndex = c.Handle;
  TCorners before;
  for (int i = 0; i < 4; ++i) before[i] = box->Points[i];
  const TMyPoint t = Turn(c.Target, kBoxCentre, angle);
  // DrawResizeOutline takes whole pixels, so the scaled target is rounded.
  const TPoint to{Round(t.X * zoom), Round(t.Y * zoom)};
  const QImage preview = RenderOnCanvas(400, 400, [&](TCanvas& canvas) {
    canvas.Pen().SetColor(clBlack);
    // Offsetting the viewport by 150 keeps outlines that reach left of or above the origin inside
    // the 400 x 400 image.
    canvas.SetViewportOrg(150, 150);
    box->DrawResizeOutline(canvas, TPoint{0, 0}, to);
  });
  for (int i = 0; i < 4; ++i) ExpectNear(box->Points[i], before[i], "untouched corner", i, 1e-3f);
  const int ink = CountColor(preview, TRect{0, 0, 400, 400}, clBlack);
  if (!c.Accepted) {
    EXPECT_EQ(ink, 0);
    return;
  }
  // The outline passes through every corner of the resized box.
  box->ResizeByHandle(TMyPoint{}, TMyPoint{static_cast<float>(to.X), static_cast<float>(to.Y)});
  EXPECT_GT(ink, 0);
  for (int i = 0; i < 4; ++i) {
    const int x = Round(box->Points[i].X * zoom) + 150, y = Round(box->Points[i].Y * zoom) + 150;
    int near = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) near += PixelOf(preview, x + dx, y + dy) == clBlack;
    EXPECT_GT(near, 0) << "corner " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RectangleResize,
                         ::testing::Combine(::testing::ValuesIn(kResizeCases),
                                            ::testing::Values(0.0f, kPiF / 6, kPiF / 2, 3 * kPiF / 4, kPiF,
                                                              -kPiF / 3),
                                            ::testing::Values(1.0, 2.0)));

// A target exactly on the opposite border collapses the box to zero width or height and is still
// accepted. For example, handle 0 moved to x = 60 gives a width of 0.
TEST(Rectangle, ResizeAcceptsTheOppositeBorderItself) {
  // Exact borders only where the turn is exact (no rotation).
  const ResizeCase cases[] = {
      {0, {60, 20}, true, {TMyPoint{60, 20}, TMyPoint{60, 20}, TMyPoint{60, 40}, TMyPoint{60, 40}}},
      {5, {10, 25}, true, {TMyPoint{10, 10}, TMyPoint{10, 10}, TMyPoint{10, 40}, TMyPoint{10, 40}}},
      {6, {35, 10}, true, {TMyPoint{10, 10}, TMyPoint{60, 10}, TMyPoint{60, 10}, TMyPoint{10, 10}}},
  };
  for (const ResizeCase& c : cases) {
    TCadHost host;
    TMyRectangle* box = AddBox(host);
    box->HandleIndex = c.Handle;
    box->ResizeByHandle(TMyPoint{}, c.Target);
    for (int i = 0; i < 4; ++i) ExpectNear(box->Points[i], c.Expected[i], "corner", i, 1e-6f);
  }
}

TEST(Rectangle, ResizeWithoutAGrabbedHandleChangesNothing) {
  TCadHost host;
  TMyRectangle* box = AddBox(host);
  // HandleIndex -1 means no handle is grabbed. The corners must stay bit-exact and the preview
  // must draw nothing.
  box->HandleIndex = -1;
  box->ResizeByHandle(TMyPoint{}, TMyPoint{200, 200});
  for (int i = 0; i < 4; ++i) ExpectNear(box->Points[i], kBox[i], "corner", i, 0);
  const QImage image = RenderOnCanvas(100, 100, [&](TCanvas& canvas) {
    canvas.Pen().SetColor(clBlack);
    box->DrawResizeOutline(canvas, TPoint{}, TPoint{30, 30});
  });
  EXPECT_EQ(CountColor(image, TRect{0, 0, 100, 100}, clBlack), 0);
}

// ---------------------------------------------------------------- outlines

TEST(Rectangle, DragAndRotateOutlinesFollowTheCorners) {
  TCadHost host;
  TMyRectangle* box = AddBox(host);
  const QImage drag = RenderOnCanvas(120, 100, [&](TCanvas& canvas) {
    canvas.Pen().SetColor(clBlack);
    // The shift is the second point minus the first, (25 - 5, 15 - 5) = (20, 10), so kBox is drawn
    // from (30, 20) to (80, 50).
    box->DrawDragOutline(canvas, TPoint{5, 5}, TPoint{25, 15});  // shifted by (20, 10)
  });
  // The closed outline from (30, 20) to (80, 50).
  EXPECT_EQ(PixelOf(drag, 30, 20), clBlack);
  EXPECT_EQ(PixelOf(drag, 55, 20), clBlack);
  EXPECT_EQ(PixelOf(drag, 80, 35), clBlack);
  EXPECT_EQ(PixelOf(drag, 30, 35), clBlack);
  // The middle of the shifted box stays white, so the outline is not filled.
  EXPECT_EQ(PixelOf(drag, 55, 35), clWhite);
  const QImage turned = RenderOnCanvas(120, 100, [&](TCanvas& canvas) {
    canvas.Pen().SetColor(clBlack);
    box->DrawRotateOutline(canvas, kBoxCentre, kPiF / 2);
  });
  // A quarter turn about (35, 25): the box now spans x 20..50 and y 0..50.
  EXPECT_EQ(PixelOf(turned, 20, 25), clBlack);
  EXPECT_EQ(PixelOf(turned, 50, 25), clBlack);
  EXPECT_EQ(PixelOf(turned, 35, 0), clBlack);
  // (10, 25) lies left of the turned span 20 to 50.
  EXPECT_EQ(PixelOf(turned, 10, 25), clWhite);
}

// ---------------------------------------------------------------- texts

TEST(Rectangle, SizeTextInEachUnit) {
  struct Case {
    TUnits Unit;
    double Ratio, Zoom;
    TPoint P1, P2;
    const char* Text;
  };
  // Screen lengths are divided by the zoom and multiplied by the ratio. With ratio 2 and zoom 4,
  // 100 / 4 x 2 = 50. At 96 pixels per inch, 96 pixels are 25.4 mm, and ratio 10 makes 254 mm,
  // shown as 2.54 dm. The order of the two points does not matter.
  const Case cases[] = {
      {pixel, 1, 1, {0, 0}, {100, 50}, "m=   100.00 pixel(s)\rn=    50.00pixel(s)"},
      {pixel, 1, 1, {100, 50}, {0, 0}, "m=   100.00 pixel(s)\rn=    50.00pixel(s)"},
      {pixel, 2, 4, {0, 0}, {100, 50}, "m=    50.00 pixel(s)\rn=    25.00pixel(s)"},
      {mm, 1, 1, {0, 0}, {96, 192}, "m=    25.40 mm\rn=    50.80mm"},
      {cm, 1, 1, {0, 0}, {96, 192}, "m=     2.54 cm\rn=     5.08cm"},
      {dm, 10, 1, {0, 0}, {96, 192}, "m=     2.54 dm\rn=     5.08dm"},
      {m, 1000, 1, {0, 0}, {96, 192}, "m=    25.40 m\rn=    50.80m"},
      {inch, 1, 1, {0, 0}, {96, 48}, "m=     1.00 in\rn=     0.50in"},
  };
  for (const Case& c : cases) {
    TCadHost host;
    host.CAD().SetTheUNIT(c.Unit);
    host.CAD().SetRatio(c.Ratio);
    host.CAD().SetZoom(c.Zoom);
    TMyRectangle box(&host.CAD());
    std::string text;
    box.GetMeasureText(c.P1, c.P2, text);
    EXPECT_EQ(text, c.Text);
  }
}

TEST(Rectangle, AreaTextInEachUnitIsStoredAsInfo) {
  struct Case {
    TUnits Unit;
    double Ratio;
    const char* Text;
  };
  // A 96 x 48 box: half a square inch at 96 pixels per inch and ratio 1.
  const Case cases[] = {
      {pixel, 1, "Area=  4608.00pixel(s)2"}, {pixel, 2, "Area= 18432.00pixel(s)2"},
      {mm, 1, "Area=   322.58mm2"},          {cm, 1, "Area=     3.23cm2"},
      {dm, 10, "Area=     3.23dm2"},         {m, 1000, "Area=   322.58m2"},
      {inch, 1, "Area=     0.50inch2"},
  };
  for (const Case& c : cases) {
    TCadHost host;
    host.CAD().SetTheUNIT(c.Unit);
    host.CAD().SetRatio(c.Ratio);
    // The turn of 0.4 shows that the area comes from the own-frame sides (96 x 48), not from the
    // turned bounds.
    TMyRectangle* box = AddBox(host, {TMyPoint{0, 0}, TMyPoint{96, 0}, TMyPoint{96, 48}, TMyPoint{0, 48}}, 0.4f);
    std::string text;
    box->UpdateInfo(text);
    EXPECT_EQ(text, c.Text);
    EXPECT_EQ(box->Info(), c.Text);
  }
}

// ---------------------------------------------------------------- painting and hit test

TEST(Rectangle, PaintsItsFilledOutlineAndInfoText) {
  TCadHost host;
  TMyRectangle* box = AddBox(host);
  box->Brush()->SetColor(clYellow);
  box->Brush()->SetStyle(bsSolid);
  box->Pen()->SetColor(clBlue);
  // Inside at (35, 25) the fill colour shows, on the left side at x = 10 the pen colour, and
  // outside at x = 70 the white background.
  const QImage image = RenderShape(*box, 100, 80);
  EXPECT_EQ(PixelOf(image, 35, 25), clYellow);
  EXPECT_EQ(PixelOf(image, 10, 25), clBlue);
  EXPECT_EQ(PixelOf(image, 70, 25), clWhite);
}

TEST(Rectangle, PointInShapeCoversTheTurnedBox) {
  TCadHost host;
  TMyRectangle* box = AddBox(host, kBox, kPiF / 2);  // now x 20..50, y 0..50
  TQImageTarget target(10, 10);
  TCanvas canvas(&target);
  EXPECT_TRUE(box->PointInShape(canvas, TPoint{35, 25}));
  // (25, 3) lies inside the turned box but above the original one, whose top is at y 10.
  EXPECT_TRUE(box->PointInShape(canvas, TPoint{25, 3}));
  // (15, 25) lies inside the original kBox but left of the turned one.
  EXPECT_FALSE(box->PointInShape(canvas, TPoint{15, 25}));
  EXPECT_FALSE(box->PointInShape(canvas, TPoint{55, 25}));
}

// ---------------------------------------------------------------- copies and registry

TEST(Rectangle, CopyKeepsTheSideHandleSettings) {
  TCadHost host;
  TMyRectangle* source = AddBox(host, kBox, 0.5f);
  source->SetAssociateSideResizing(true);
  source->SetShowSideHot(false);
  source->SetShowHorizontalSideHot(false);
  source->SetShowVerticalSideHot(false);
  TMyRectangle copy(&host.CAD());
  // The copy carries all four side-handle flags, the angle and the exact corners.
  copy.CopyFrom(*source);
  EXPECT_TRUE(copy.AssociateSideResizing());
  EXPECT_FALSE(copy.ShowSideHot());
  EXPECT_FALSE(copy.ShowHorizontalSideHot());
  EXPECT_FALSE(copy.ShowVerticalSideHot());
  EXPECT_EQ(copy.Angle(), source->Angle());
  for (int i = 0; i < 4; ++i) ExpectNear(copy.Points[i], source->Points[i], "corner", i, 0);
  // From a shape outside the box family the settings stay the constructor's.
  TMyShape plain(&host.CAD());
  TMyRectangle other(&host.CAD());
  // A source outside the box family has no such flags, so the constructor's values remain:
  // AssociateSideResizing false and ShowSideHot true.
  other.CopyFrom(plain);
  EXPECT_FALSE(other.AssociateSideResizing());
  EXPECT_TRUE(other.ShowSideHot());
  // A copy onto itself changes nothing.
  source->CopyFrom(*source);
  EXPECT_TRUE(source->AssociateSideResizing());
}

TEST(Rectangle, IsMadeByClassNameWithItsPublishedFlags) {
  TCadHost host;
  std::unique_ptr<TMyShape> shape = host.CAD().CreateShapeByClassName("TMyRectangle");
  ASSERT_NE(dynamic_cast<TMyRectangle*>(shape.get()), nullptr);
  EXPECT_EQ(shape->ClassName(), "TMyRectangle");
  auto* box = static_cast<TMyRectangle*>(shape.get());
  // Made by the factory, the box has the constructor's flags: AssociateSideResizing off and the
  // three side-handle switches on.
  EXPECT_FALSE(box->AssociateSideResizing());
  EXPECT_TRUE(box->ShowSideHot());
  EXPECT_TRUE(box->ShowHorizontalSideHot());
  EXPECT_TRUE(box->ShowVerticalSideHot());
  // The four flags must also be registered in the class's run-time property info.
  const TClassInfo& info = box->ClassInfo();
  const char* names[] = {"AssociateSideResizing", "ShowSideHot", "ShowHorizontalSideHot", "ShowVerticalSideHot"};
  for (const char* name : names) EXPECT_NE(info.GetPropInfo(name), nullptr) << name;
}

}  // namespace
