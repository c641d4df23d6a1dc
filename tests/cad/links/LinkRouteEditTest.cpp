// Editing a link line's route by its handles: where the vertex and segment
// handles are, the cursors over them, the drag of an orthogonal route (segments
// stay horizontal or vertical, steps are bent in next to attached ends, dragged
// ends re-attach), the straight line's vertex drag, the markers and the preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CadHost.h"
#include "LinkFixtures.h"
#include "CadMouse.h"
#include "links/LinkLine.h"
#include "shapes/Rectangle.h"
#include "RenderHelper.h"

namespace {

using Points = std::vector<TMyPoint>;
using Indexes = std::vector<uint32_t>;

// One drawing with the grid snap off and handles of half-size 4.
struct Drawing {
  // HotSize 4 sets the handle box: a vertex at (0,20) is hit from (-4,16) to (3,23) but not at
  // (4,20), so the box reaches 4 pixels up and left but only 3 down and right.
  Drawing() {
    cad().SetSnap(false);
    cad().SetHotSize(4);
  }
  TMyCAD& cad() { return host.CAD(); }
  TMyLinkLine* Line(std::initializer_list<TMyPoint> points, TLinkLineDrawStyle style = lldsHV) {
    // A new line takes the control's style, so the style is set on the control before the line is
    // added.
    cad().SetLinkLineDrawStyle(style);
    return host.AddShapeOf<TMyLinkLine>(points);
  }
  TMyShape* Box(float l, float t, float r, float b, TMyPoint link) {
    TMyShape* s = host.AddShapeOf<TMyRectangle>({{l, t}, {r, t}, {r, b}, {l, b}});
    s->LinkPoints = {link};
    return s;
  }
  static void Attach(TMyLinkLine* line, bool atStart, TMyShape* shape) { AttachLinkEnd(line, atStart, shape); }
  // Grabs the handle under From and drags it to To, as the release does.
  static void Drag(TMyLinkLine* line, TPoint from, TPoint to) {
    // FindHandleAt stores the handle it finds in HandleIndex, and ResizeByHandle then drags that
    // handle; the ASSERT leaves only this helper, not the test.
    ASSERT_GE(line->FindHandleAt(from), 0);
    line->ResizeByHandle(PointToMyPoint(from), PointToMyPoint(to));
  }
  TCadHost host;
};

// The case tables below build a fresh Drawing f for each case instead of reusing the fixture's
// drawing.
struct RouteEdit : ::testing::Test, Drawing {};

// ---------------------------------------------------------------- handles and cursors

TEST(RouteEditMidpoint, LiesOnTheLineThroughTheFirstPoint) {
  struct Case {
    TMyPoint A, B, M;
  };
  const Case cases[] = {
      {{0, 0}, {100, 10}, {50, 0}},   {{100, 10}, {0, 0}, {50, 10}},  {{0, 0}, {10, 100}, {0, 50}},
      {{5, 100}, {0, 0}, {5, 50}},    {{0, 0}, {20, 20}, {10, 0}},  // equal spans count as horizontal
  };
  for (const Case& c : cases) {
    TMyPoint m;
    // The midpoint keeps the first point's coordinate on the segment's main axis: (0,0)-(100,10)
    // is horizontal (X span 100 > 10) and gives (50,0); reversed, it keeps Y 10 and gives (50,10).
    TMyLinkLine::SegmentMidpoint(c.A, c.B, m);
    EXPECT_EQ(m, c.M) << c.A.X << "," << c.A.Y << " - " << c.B.X << "," << c.B.Y;
  }
}

TEST_F(RouteEdit, VertexAndSegmentHandlesAndTheirCursors) {
  TMyLinkLine* line = Line({{0, 20}, {100, 20}, {100, 120}});
  struct Case {
    TPoint P;
    int Handle;
    TCursor Cursor;
  };
  // With 3 points, handles 0 to 2 are the vertices and 3 and 4 are the segments' middles. The
  // horizontal segment moves up and down (crSizeNS), the vertical one sideways (crSizeWE), and
  // (54,20) and (100,74) fall just outside those boxes.
  const Case cases[] = {
      {{0, 20}, 0, crSizeAll},    {{-4, 16}, 0, crSizeAll},  {{3, 23}, 0, crSizeAll},
      {{4, 20}, -1, crCross},     {{100, 20}, 1, crSizeAll}, {{100, 120}, 2, crSizeAll},
      {{50, 20}, 3, crSizeNS},    {{53, 17}, 3, crSizeNS},   {{100, 70}, 4, crSizeWE},
      {{54, 20}, -1, crCross},    {{100, 74}, -1, crCross},  {{200, 200}, -1, crCross},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.P.X << "," << c.P.Y);
    EXPECT_EQ(line->FindHandleAt(c.P), c.Handle);
    EXPECT_EQ(line->HandleIndex, c.Handle);
    EXPECT_EQ(line->GetCursorAt(c.P.X, c.P.Y), c.Cursor);
  }
}

TEST_F(RouteEdit, SegmentHandleWinsOverAVertexUnderTheSamePoint) {
  TMyLinkLine* line = Line({{20, 20}, {26, 20}, {26, 80}});
  // (22,20) is inside vertex 1's box at (26,20) and inside segment 0's box around (23,20); the
  // segment handle 3 wins.
  EXPECT_EQ(line->FindHandleAt(TPoint{22, 20}), 3);
}

TEST_F(RouteEdit, NoHandlesWhileTheRotateSelectToolIsActive) {
  TMyLinkLine* line = Line({{0, 20}, {100, 20}, {100, 120}});
  line->HandleIndex = 1;
  cad().SetShapeTool(SpRotateSelecting);
  for (TPoint p : {TPoint{0, 20}, TPoint{50, 20}, TPoint{100, 120}}) EXPECT_EQ(line->FindHandleAt(p), -1);
  // Under this tool the stored handle is also cleared, from 1 to -1.
  EXPECT_EQ(line->HandleIndex, -1);
}

TEST_F(RouteEdit, CursorOverAnotherLinkLineSignalsAJunctionOnlyWhileCreatingOrResizing) {
  TMyLinkLine* line = Line({{0, 20}, {100, 20}});
  Line({{200, 0}, {200, 200}});
  const std::pair<uint8_t, TCursor> cases[] = {
      {imCreate, TCursor(1)}, {imResize, TCursor(1)}, {imSelect, crCross}, {imMove, crCross}};
  for (auto [mode, cursor] : cases) {
    cad().InteractionMode = mode;
    // (202,100) is within the hot size of the other line at x 200, which gives cursor 1 in create
    // and resize modes; (150,150) is near no line.
    EXPECT_EQ(line->GetCursorAt(202, 100), cursor) << int(mode);
    EXPECT_EQ(line->GetCursorAt(150, 150), crCross) << int(mode);
  }
  cad().InteractionMode = imSelect;
}

// ---------------------------------------------------------------- dragging an orthogonal route

TEST_F(RouteEdit, DragsOfAFreeEndedRouteKeepEverySegmentOrthogonal) {
  struct Case {
    const char* Name;
    TPoint From, To;
    Points Expected;
  };
  // The route (0,0) (100,0) (100,100) (200,100), both ends free.
  const Case cases[] = {
      {"horizontal segment down", {50, 0}, {50, 20}, {{0, 20}, {100, 20}, {100, 100}, {200, 100}}},
      {"horizontal segment only across", {150, 100}, {170, 80}, {{0, 0}, {100, 0}, {100, 80}, {200, 80}}},
      {"vertical segment right", {100, 50}, {130, 40}, {{0, 0}, {130, 0}, {130, 100}, {200, 100}}},
      {"inner vertex", {100, 0}, {110, 20}, {{0, 20}, {110, 20}, {110, 100}, {200, 100}}},
      {"other inner vertex", {100, 100}, {90, 120}, {{0, 0}, {90, 0}, {90, 120}, {200, 120}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Drawing f;
    TMyLinkLine* line = f.Line({{0, 0}, {100, 0}, {100, 100}, {200, 100}});
    Drag(line, c.From, c.To);
    EXPECT_EQ(line->Points, c.Expected);
    // Any drag that changes the route clears FullRoute.
    EXPECT_FALSE(line->FullRoute);
    TMyPoint centre;
    line->GetBoundsPoint(4, centre);
    // Centre is recomputed to match bounds point 4 after the drag.
    EXPECT_EQ(line->Centre, centre);
  }
}

TEST_F(RouteEdit, DragNextToAnAttachedEndBendsInAStepAndKeepsTheStub) {
  struct Case {
    const char* Name;
    bool StartAttached, EndAttached;
    TPoint From, To;
    Points Expected;
  };
  // The route (0,0) (100,0) (100,100), start on a link point at (0,0), end at (100,100).
  const Case cases[] = {
      {"first segment: the quarter next to the start stays", true, false, {50, 0}, {50, 20},
       {{0, 0}, {25, 0}, {25, 20}, {100, 20}, {100, 100}}},
      {"last segment: the quarter next to the end stays", false, true, {100, 50}, {120, 50},
       {{0, 0}, {120, 0}, {120, 75}, {100, 75}, {100, 100}}},
      {"vertex 1: the first half of the start stub stays", true, false, {100, 0}, {120, 10},
       {{0, 0}, {50, 0}, {50, 10}, {120, 10}, {120, 100}}},
      {"vertex before the end: the half next to the end stays", false, true, {100, 0}, {120, 10},
       {{0, 10}, {120, 10}, {120, 50}, {100, 50}, {100, 100}}},
      {"vertex 1 between two attached ends", true, true, {100, 0}, {120, 10},
       {{0, 0}, {50, 0}, {50, 10}, {120, 10}, {120, 50}, {100, 50}, {100, 100}}},
      {"free ends: no step", false, false, {50, 0}, {50, 20}, {{0, 20}, {100, 20}, {100, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Drawing f;
    // The boxes put link points exactly at the route's two ends.
    TMyShape* a = f.Box(-40, -20, 0, 20, {0, 0});
    TMyShape* b = f.Box(80, 100, 120, 140, {100, 100});
    TMyLinkLine* line = f.Line({{0, 0}, {100, 0}, {100, 100}});
    if (c.StartAttached) Attach(line, true, a);
    if (c.EndAttached) Attach(line, false, b);
    Drag(line, c.From, c.To);
    EXPECT_EQ(line->Points, c.Expected);
  }
}

TEST_F(RouteEdit, DragThatMovesNothingKeepsTheFullRoute) {
  TMyLinkLine* line = Line({{0, 0}, {100, 0}, {100, 100}});
  // A drag that lands where it started changes nothing, so FullRoute stays true.
  Drag(line, {50, 0}, {50, 0});
  EXPECT_TRUE(line->FullRoute);
}

TEST_F(RouteEdit, DraggedEndAttachesToTheLinkPointItIsDroppedOnOrIsFreed) {
  TMyShape* a = Box(-40, -20, 0, 20, {0, 0});
  TMyShape* b = Box(200, 180, 240, 220, {200, 200});
  TMyLinkLine* line = Line({{0, 0}, {100, 0}, {100, 100}});
  Attach(line, true, a);
  // (202,199) lies within the hot size 4 of b's link point (200,200), so the start moves from a to
  // b.
  Drag(line, {0, 0}, {202, 199});
  EXPECT_EQ(line->StartShapeIndex(), b->ListIndex);
  EXPECT_EQ(line->StartLinkPointIndex(), 0);
  EXPECT_TRUE(a->LinkLines.empty());
  EXPECT_EQ(b->LinkLines, (Indexes{uint32_t(line->ListIndex)}));
  // The end vertex moves with the drag, and the route stays the one to re-route.
  EXPECT_TRUE(line->FullRoute);

  TMyPoint start;
  line->GetScreenPoint(0, start);
  // (300,280) is near no link point, so the start is freed.
  Drag(line, MyPointToPoint(start), {300, 280});
  EXPECT_EQ(line->StartShapeIndex(), -1);
  EXPECT_EQ(line->StartLinkPointIndex(), -1);
  EXPECT_TRUE(b->LinkLines.empty());

  // The end vertex dropped on a's link point (0,0) attaches the end to a.
  Drag(line, {100, 100}, {0, 0});
  EXPECT_EQ(line->EndShapeIndex(), a->ListIndex);
  EXPECT_EQ(a->LinkLines, (Indexes{uint32_t(line->ListIndex)}));
}

TEST_F(RouteEdit, DragAtZoomWorksInScreenUnits) {
  cad().SetZoom(2);
  TMyLinkLine* line = Line({{0, 0}, {100, 0}, {100, 100}});
  // At zoom 2 the screen point (100,0) is the middle (50,0) of the first segment, so this grabs
  // that segment handle; 40 screen pixels move it 20 drawing units down.
  Drag(line, {100, 0}, {100, 40});
  EXPECT_EQ(line->Points, (Points{{0, 20}, {100, 20}, {100, 100}}));
}

TEST_F(RouteEdit, HandleBeyondTheRouteChangesNothing) {
  TMyLinkLine* line = Line({{0, 0}, {100, 0}, {100, 100}});
  // Three points and two segments give handles 0 to 4, so -1, 5, 6 and 1000 name nothing.
  for (int h : {-1, 5, 6, 1000}) {
    line->HandleIndex = h;
    line->ResizeByHandle(TMyPoint{0, 0}, TMyPoint{30, 30});
    EXPECT_EQ(line->Points, (Points{{0, 0}, {100, 0}, {100, 100}})) << h;
  }
}

// ---------------------------------------------------------------- straight lines

TEST_F(RouteEdit, StraightLineMovesOnlyTheDraggedVertexAndIgnoresSegmentHandles) {
  TMyLinkLine* line = Line({{0, 0}, {100, 40}}, lldsFree);
  ASSERT_EQ(line->LinkLineDrawStyle(), lldsFree);
  Drag(line, {100, 40}, {120, 70});
  EXPECT_EQ(line->Points, (Points{{0, 0}, {120, 70}}));
  // The handle in the middle names a segment, which a straight line cannot move:
  // the point list must not be written past its end.
  Drag(line, {60, 35}, {80, 80});
  // With two points, handle 2 is the only segment.
  EXPECT_EQ(line->HandleIndex, 2);
  EXPECT_EQ(line->Points, (Points{{0, 0}, {120, 70}}));
}

// ---------------------------------------------------------------- markers and preview

TEST_F(RouteEdit, MarkersShowEndsCornersAndSegmentMiddles) {
  TMyLinkLine* line = Line({{20, 20}, {80, 20}, {80, 80}});
  const TColor fill = HandleFillColor();
  const QImage image = RenderOnCanvas(120, 120, [&](TCanvas& cv) { line->DrawHotPoints(cv); });
  // End markers are outlined squares.
  EXPECT_EQ(PixelOf(image, 16, 16), clBlack);
  EXPECT_EQ(PixelOf(image, 20, 20), fill);
  EXPECT_EQ(PixelOf(image, 80, 82), fill);
  EXPECT_EQ(PixelOf(image, 80, 83), clBlack);
  // Segment middles are squares without outline.
  EXPECT_EQ(PixelOf(image, 50, 20), fill);
  EXPECT_EQ(PixelOf(image, 46, 16), fill);
  EXPECT_EQ(PixelOf(image, 80, 50), fill);
  // Corners are diamonds: the corner of the box around them stays empty.
  EXPECT_EQ(PixelOf(image, 80, 20), fill);
  EXPECT_EQ(PixelOf(image, 83, 17), clWhite);
  EXPECT_EQ(PixelOf(image, 76, 16), clWhite);

  line->SetLocked(true);
  const QImage locked = RenderOnCanvas(120, 120, [&](TCanvas& cv) { line->DrawHotPoints(cv); });
  // A locked line draws its markers in gray.
  EXPECT_EQ(PixelOf(locked, 20, 20), clGray);
  EXPECT_EQ(PixelOf(locked, 50, 20), clGray);

  // A straight line marks its vertices only.
  TMyLinkLine* straight = Line({{20, 20}, {80, 80}}, lldsFree);
  const QImage free = RenderOnCanvas(120, 120, [&](TCanvas& cv) { straight->DrawHotPoints(cv); });
  EXPECT_EQ(PixelOf(free, 16, 16), clBlack);
  // The middle (50,50) of the straight segment gets no marker.
  EXPECT_EQ(PixelOf(free, 50, 50), clWhite);
}

TEST_F(RouteEdit, PreviewShowsTheRouteTheDragWillMake) {
  struct Case {
    const char* Name;
    TPoint From, To;
    std::vector<TPoint> Inked, Clear;
  };
  // The route (20,20) (100,20) (100,100) (180,100), ends free.
  const Case cases[] = {
      {"segment", {60, 20}, {60, 40}, {{60, 40}, {100, 60}, {100, 90}}, {{60, 20}}},
      {"vertex", {100, 20}, {120, 40}, {{60, 40}, {120, 70}}, {{60, 20}, {100, 60}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Drawing f;
    TMyLinkLine* line = f.Line({{20, 20}, {100, 20}, {100, 100}, {180, 100}});
    ASSERT_GE(line->FindHandleAt(c.From), 0);
    const QImage image = RenderOnCanvas(200, 200, [&](TCanvas& cv) {
      cv.Pen().SetColor(clBlack);
      // The preview is drawn in the canvas pen's colour, black here.
      line->DrawResizeOutline(cv, c.From, c.To);
    });
    for (TPoint p : c.Inked) EXPECT_EQ(PixelOf(image, p.X, p.Y), clBlack) << p.X << "," << p.Y;
    for (TPoint p : c.Clear) EXPECT_EQ(PixelOf(image, p.X, p.Y), clWhite) << p.X << "," << p.Y;
  }
}

// ---------------------------------------------------------------- with the mouse

TEST_F(RouteEdit, DraggingTheMiddleOfASegmentWithTheMouseMovesItAndRecordsAChange) {
  TMyLinkLine* line = Line({{20, 20}, {100, 20}, {100, 100}, {180, 100}});
  TCadMouse mouse(cad(), false);
  cad().SetShapeTool(SpSelecting);
  cad().SelectShape(line);
  // The drag starts on the middle of the first segment, a segment handle of the selected line.
  mouse.Drag({60, 20}, {60, 40});
  // The free start moves down with the segment to y 40.
  EXPECT_EQ(line->Points, (Points{{20, 40}, {100, 40}, {100, 100}, {180, 100}}));
  EXPECT_FALSE(line->FullRoute);
  ASSERT_FALSE(cad().UndoStore.empty());
  EXPECT_EQ(cad().UndoStore.back().ActionName, "ACT_CHANGE");
}

}  // namespace
