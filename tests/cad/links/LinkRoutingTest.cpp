// Routing of link lines: stubs off the end shapes, orthogonal legs, detours round
// blocks, re-routing after a move (whole or only next to the moved end),
// attaching an end under a point, and link lines added by code.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "CadHost.h"
#include "LinkFixtures.h"
#include "EditFixtures.h"
#include "shapes/Group.h"
#include "links/LinkLine.h"
#include "links/LinkPoint.h"
#include "shapes/Rectangle.h"

namespace {

using editfix::ExpectConsistent;

// Each test gets its own host at zoom 1 with snapping off, so every expected point below can be
// compared exactly with the numbers given to the calls.
class Routing : public ::testing::Test {
 protected:
  Routing() {
    cad().SetZoom(1);
    cad().SetSnap(false);
  }
  TMyCAD& cad() { return host.CAD(); }
  // Box adds a four-corner shape of type T, corners clockwise from the top left, and then sets its
  // link points; the link points are plain coordinates and are not checked against the outline.
  template <class T = TMyRectangle>
  TMyShape* Box(float l, float t, float r, float b, TArrMyPoint links = {}) {
    TMyShape* s = host.AddShape({{l, t}, {r, t}, {r, b}, {l, b}}, std::make_unique<T>(&cad()));
    s->LinkPoints = links;
    return s;
  }
  // A junction is an 8 by 8 square of the junction class centred on (x, y), with one link point at
  // the centre.
  TMyShape* Junction(float x, float y) {
    TMyShape* j = Box<TMyLineLinkLine>(x - 4, y - 4, x + 4, y + 4, {{x, y}});
    return j;
  }
  TMyLinkLine* NewLine() { return host.AddShapeOf<TMyLinkLine>({}); }
  // The start is tied first, then the end, each to the given link point index of its shape.
  void Attach(TMyLinkLine* l, TMyShape* start, int sp, TMyShape* end, int ep) {
    AttachLinkEnd(l, true, start, sp);
    AttachLinkEnd(l, false, end, ep);
  }
  TCadHost host;
};

TEST_F(Routing, LeavesAndEntersPerpendicularToTheNearestSides) {
  TMyShape* a = Box(0, 0, 100, 100, {{100, 50}});
  TMyShape* b = Box(300, 100, 400, 200, {{300, 150}});
  TMyLinkLine* l = NewLine();
  // Mode 4 from the right side of a at (100,50) to the left side of b at (300,150).
  cad().RouteLinkLine(cad().Canvas(), l, a, {100, 50}, b, {300, 150}, 4);
  // The route is a 25-unit stub out of each side (100+25=125 and 300-25=275), then a horizontal
  // leg to x=275 and a vertical one down to y=150; (275,150) is listed twice.
  EXPECT_EQ(l->Points, (TArrMyPoint{{100, 50}, {125, 50}, {275, 50}, {275, 150}, {275, 150}, {300, 150}}));
  // Centre is the midpoint of the two link points: ((100+300)/2, (50+150)/2) = (200,100).
  EXPECT_EQ(l->Centre, (TMyPoint{200, 100}));
  EXPECT_EQ(l->InfoPos, (TMyPoint{200, 160}));
  // Attached at both ends, the tidy pass drops the repeats and the stub's corner.
  Attach(l, a, 0, b, 0);
  // (125,50) lies on the straight run from (100,50) to (275,50), and the second (275,150) repeats
  // the first, so both are dropped and four points are left.
  l->TidyRoute();
  EXPECT_EQ(l->Points, (TArrMyPoint{{100, 50}, {275, 50}, {275, 150}, {300, 150}}));
}

// Modes 4, 1 and 3 run along x first, so the corner is (200,0); modes 0 and 2 run along y first,
// so the corner is (0,100).
TEST_F(Routing, ModeChoosesWhichAxisComesFirst) {
  struct Case {
    uint8_t mode;
    TMyPoint corner;
  } cases[] = {{4, {200, 0}}, {1, {200, 0}}, {3, {200, 0}}, {0, {0, 100}}, {2, {0, 100}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    TMyLinkLine* l = NewLine();
    // Both ends are free (no shapes), so no stubs are made and the route is the start, one corner
    // and the end repeated.
    cad().RouteLinkLine(cad().Canvas(), l, nullptr, {0, 0}, nullptr, {200, 100}, c.mode);
    EXPECT_EQ(l->Points, (TArrMyPoint{{0, 0}, c.corner, {200, 100}, {200, 100}}));
  }
}

TEST_F(Routing, JunctionsAreLeftInAnyDirectionWithoutStubs) {
  TMyShape* j1 = Junction(50, 50);
  TMyShape* j2 = Junction(250, 150);
  TMyLinkLine* l = NewLine();
  // Between two junctions the stub points fall on the link points instead of 25 units out, so
  // (50,50) appears twice and (250,150) three times.
  cad().RouteLinkLine(cad().Canvas(), l, j1, {50, 50}, j2, {250, 150}, 4);
  EXPECT_EQ(l->Points,
            (TArrMyPoint{{50, 50}, {50, 50}, {250, 50}, {250, 150}, {250, 150}, {250, 150}}));
}

TEST_F(Routing, FreeStyleMakesTheStraightLineOnly) {
  TMyShape* a = Box(0, 0, 100, 100, {{100, 50}});
  TMyLinkLine* l = NewLine();
  l->SetLinkLineDrawStyle(lldsFree);
  l->Centre = {1, 2};
  // In free style only the two link points are kept, and Centre keeps the (1,2) set above, so the
  // step that sets Centre is not run.
  cad().RouteLinkLine(cad().Canvas(), l, a, {100, 50}, nullptr, {300, 150}, 4);
  EXPECT_EQ(l->Points, (TArrMyPoint{{100, 50}, {300, 150}}));
  EXPECT_EQ(l->Centre, (TMyPoint{1, 2}));
}

TEST_F(Routing, StepsAroundABlockOnTheSideNearerTheLegsEnd) {
  // A TMyCombine shape is a block that legs must go round; it spans x 60..100 and y 80..120.
  Box<TMyCombine>(60, 80, 100, 120);
  TMyLinkLine* l = NewLine();
  // y=110 is 10 from the block's bottom and 30 from its top, so the detour goes down: it turns at
  // x=45 (15 before the left side at 60), runs at y=140 (20 below the bottom at 120), and comes
  // back to y=110 at the leg's end.
  cad().RouteLinkLine(cad().Canvas(), l, nullptr, {0, 110}, nullptr, {300, 110}, 4);
  EXPECT_EQ(l->Points,
            (TArrMyPoint{{0, 110}, {45, 110}, {45, 140}, {300, 140}, {300, 110}, {300, 110}}));
  // Nearer the top margin, the detour goes up.
  TMyLinkLine* up = NewLine();
  // y=90 is 10 from the top edge at 80, so the detour runs at y=60, 20 above it.
  cad().RouteLinkLine(cad().Canvas(), up, nullptr, {0, 90}, nullptr, {300, 90}, 4);
  // Checked first so that the index 2 read below stays in range.
  ASSERT_GE(up->Points.size(), 3u);
  EXPECT_EQ(up->Points[2], (TMyPoint{45, 60}));
}

// Both cases leave a straight leg: the end (80,110) lies inside the block, and in the other case
// the block at x 200..240 lies beyond the steps the walk probes.
TEST_F(Routing, NoDetourIntoTheBlockTheLegEndsInOrBeyondTheProbedSteps) {
  struct Case {
    const char* what;
    TMyRect block;
    TMyPoint end;
  } cases[] = {
      {"the leg ends inside the block", {60, 80, 100, 120}, {80, 110}},
      {"farther than ten steps of walking", {200, 80, 240, 120}, {300, 110}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case builds its own host so that only its own block is in the drawing; only the zoom is
    // set on it.
    TCadHost h;
    h.CAD().SetZoom(1);
    TMyRect r = c.block;
    h.AddShape({{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}},
               std::make_unique<TMyCombine>(&h.CAD()));
    TMyLinkLine* l = h.AddShapeOf<TMyLinkLine>({});
    h.CAD().RouteLinkLine(h.CAD().Canvas(), l, nullptr, {0, 110}, nullptr, c.end, 4);
    // Three points: the start, the end reached by a straight leg, and the end repeated.
    EXPECT_EQ(l->Points, (TArrMyPoint{{0, 110}, c.end, c.end}));
  }
}

// The block 60..100 by 80..120 grown by 10 is 50..110 by 70..130, with the left and top edges in
// and the right and bottom edges out: (50,70) and (109,129) hit, (110,100) and (80,130) miss on
// the open edges, (49,100) lies just outside, and (25,25) lies only in the plain box.
TEST_F(Routing, FindCombineAtUsesTheBoxGrownByTenHalfOpen) {
  TMyShape* block = Box<TMyCombine>(60, 80, 100, 120);
  Box(0, 0, 50, 50);  // a plain box is no block
  struct Case {
    TPoint p;
    bool inside;
  } cases[] = {{{50, 70}, true}, {{109, 129}, true}, {{110, 100}, false}, {{80, 130}, false}, {{49, 100}, false},
               {{25, 25}, false}};
  for (const Case& c : cases) EXPECT_EQ(cad().FindCombineAt(c.p), c.inside ? block : nullptr) << c.p.X << "," << c.p.Y;
}

TEST_F(Routing, UpdateRebuildsShortRoutesWholeEvenWhenShapedByHand) {
  TMyShape* a = Box(0, 0, 100, 100, {{100, 50}});
  TMyShape* b = Box(300, 100, 400, 200, {{300, 150}});
  TMyLinkLine* l = NewLine();
  Attach(l, a, 0, b, 0);
  // The hand-shaped route has only three points and no stubs.
  l->Points = {{100, 50}, {200, 50}, {300, 150}};
  l->FullRoute = false;
  // Updating from a rebuilds this short route whole and sets FullRoute again, giving the same six
  // points as a fresh route.
  cad().UpdateLinkLines(a);
  EXPECT_TRUE(l->FullRoute);
  EXPECT_EQ(l->Points, (TArrMyPoint{{100, 50}, {125, 50}, {275, 50}, {275, 150}, {275, 150}, {300, 150}}));
}

TEST_F(Routing, UpdateAfterAHandShapedRouteReplacesOnlyThePieceAtTheMovedEnd) {
  TMyShape* a = Box(0, 0, 100, 100, {{100, 50}});
  TMyShape* b = Box(300, 100, 400, 200, {{300, 150}});
  TMyLinkLine* l = NewLine();
  Attach(l, a, 0, b, 0);
  // The route is three stub points from a, these four hand-placed middle points, and b's link
  // point: eight in all.
  const TArrMyPoint middle = {{150, 50}, {150, 250}, {250, 250}, {250, 150}};
  l->Points = {{100, 50}, {125, 50}, {140, 50}};
  l->Points.insert(l->Points.end(), middle.begin(), middle.end());
  l->Points.push_back({300, 150});
  l->FullRoute = false;

  // The link point of a goes from (100,50) to (100,30).
  cad().MoveShapeTree(a, 0, -20);  // the start shape moves up
  cad().UpdateLinkLines(a);
  // FullRoute stays false: only the piece next to the moved start is rebuilt.
  EXPECT_FALSE(l->FullRoute);
  ASSERT_GE(l->Points.size(), middle.size() + 2);
  EXPECT_EQ(l->Points.front(), (TMyPoint{100, 30}));
  // The hand-made middle and the end stay.
  const TArrMyPoint tail(l->Points.end() - 5, l->Points.end());
  EXPECT_EQ(tail, (TArrMyPoint{{150, 50}, {150, 250}, {250, 250}, {250, 150}, {300, 150}}));

  const size_t before = l->Points.size();
  // Every point except the last three is recorded before b moves; these points must still lead the
  // route afterwards, so the update at b changes only the tail.
  const TArrMyPoint head(l->Points.begin(), l->Points.begin() + static_cast<long>(before - 3));
  // The link point of b goes from (300,150) to (300,190).
  cad().MoveShapeTree(b, 0, 40);  // the end shape moves down
  cad().UpdateLinkLines(b);
  EXPECT_EQ(l->Points.back(), (TMyPoint{300, 190}));
  ASSERT_GE(l->Points.size(), head.size());
  EXPECT_EQ(TArrMyPoint(l->Points.begin(), l->Points.begin() + static_cast<long>(head.size())), head);
}

TEST_F(Routing, UpdateOfAGroupReroutesTheLinesOfItsMembers) {
  TMyShape* member = Box(0, 0, 100, 100, {{100, 50}});
  TMyShape* group = Box<TMyGroup>(0, 0, 100, 100);
  // member is put inside group, so the line is attached to the member and not to the group itself.
  TCadHost::MakeGroup(group, {member});
  TMyShape* b = Box(300, 100, 400, 200, {{300, 150}});
  TMyLinkLine* l = NewLine();
  Attach(l, member, 0, b, 0);
  l->Points = {{0, 0}, {1, 1}};
  // The update is asked for the group, yet the nonsense two-point route on its member's line is
  // replaced by one between the two link points.
  cad().UpdateLinkLines(group);
  EXPECT_EQ(l->Points.front(), (TMyPoint{100, 50}));
  EXPECT_EQ(l->Points.back(), (TMyPoint{300, 150}));
  // Positions that name no link line are passed over.
  b->LinkLines.push_back(0);
  b->LinkLines.push_back(99);
  cad().UpdateLinkLines(b);
}

TEST_F(Routing, AttachLinkLineEndFollowsTheLinkPointUnderThePoint) {
  TMyShape* a = Box(0, 0, 100, 100, {{100, 50}});
  TMyShape* b = Box(300, 100, 400, 200, {{300, 150}});
  TMyLinkLine* l = NewLine();
  l->Points = {{100, 50}, {300, 150}};
  // The point lies on a's only link point, so the start is tied to shape a, link point 0.
  cad().AttachLinkLineEnd(l, true, TPoint{100, 50});
  EXPECT_EQ(l->StartShapeIndex(), a->ListIndex);
  EXPECT_EQ(l->StartLinkPointIndex(), 0);
  // a lists the line exactly once, by its list index.
  EXPECT_EQ(a->LinkLines, TMyShapeNo{uint32_t(l->ListIndex)});
  ExpectConsistent(cad());
  // Moved to another shape's link point: the former one forgets the line.
  cad().AttachLinkLineEnd(l, true, TPoint{300, 150});
  EXPECT_EQ(l->StartShapeIndex(), b->ListIndex);
  EXPECT_TRUE(a->LinkLines.empty());
  // Over no link point: the end comes free.
  cad().AttachLinkLineEnd(l, true, TPoint{200, 250});
  // A free end has -1 for both the shape index and the link point index.
  EXPECT_EQ(l->StartShapeIndex(), -1);
  EXPECT_EQ(l->StartLinkPointIndex(), -1);
  EXPECT_TRUE(b->LinkLines.empty());
  ExpectConsistent(cad());
  // The end works the same way.
  cad().AttachLinkLineEnd(l, false, TPoint{300, 150});
  EXPECT_EQ(l->EndShapeIndex(), b->ListIndex);
  ExpectConsistent(cad());
}

TEST_F(Routing, AddLinkLineByCodeChecksItsArgumentsAndRecordsOneStep) {
  TMyShape* a = Box(0, 0, 100, 100, {{100, 50}, {50, 100}});
  TMyShape* b = Box(300, 100, 400, 200, {{300, 150}});
  // foreign uses the same CAD but is never added, so it has no place in the shape list.
  TMyShape foreign(&cad());
  foreign.LinkPoints = {{1, 1}};
  struct Case {
    const char* what;
    TMyShape* s1;
    int i1;
    TMyShape* s2;
    int i2;
  } refused[] = {
      {"no first shape", nullptr, 0, b, 0},   {"no second shape", a, 0, nullptr, 0},
      {"index = count", a, 2, b, 0},          {"negative index", a, 0, b, -1},
      {"second index = count", a, 0, b, 1},   {"a shape outside the list", a, 0, &foreign, 0},
  };
  // Every refused call returns -1 and leaves the shape count, the undo store and ActiveShape
  // untouched; a has two link points, so index 2 is already out of range, and b has one, so its
  // index 1 is too.
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(cad().AddLinkLineByCode("L", c.s1, c.i1, c.s2, c.i2), -1);
    EXPECT_EQ(cad().GetShapeCount(), 2);
    EXPECT_TRUE(cad().UndoStore.empty());
    EXPECT_EQ(cad().ActiveShape, nullptr);
  }

  int added = 0;
  // Counts the calls of OnShapeAdded; a successful add must make exactly one.
  cad().OnShapeAdded = [&](TMyShape*&, int) { ++added; };
  // b is selected beforehand so that the check below shows the add replaces the selection with the
  // new line alone.
  cad().SelectShape(b);
  // The call returns the number the new line takes, which is NextShapeNumber as read before the
  // add.
  const int expected = cad().NextShapeNumber;
  EXPECT_EQ(cad().AddLinkLineByCode("Wire", a, 1, b, 0), expected);
  ASSERT_EQ(cad().GetShapeCount(), 3);
  auto* l = dynamic_cast<TMyLinkLine*>(cad().GetShapeByIndex(2));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Name(), "Wire");
  EXPECT_EQ(l->Number, expected);
  EXPECT_EQ(l->StartLinkPointIndex(), 1);
  // Link point 1 of a is (50,100), so the route starts there.
  EXPECT_EQ(l->Points.front(), (TMyPoint{50, 100}));
  EXPECT_EQ(l->Points.back(), (TMyPoint{300, 150}));
  EXPECT_EQ(cad().Selection, TArrMyShape{l});
  EXPECT_EQ(added, 1);
  // The add is one undo step with the action name ACT_ADD.
  ASSERT_EQ(editfix::StepsOf(cad()).size(), 1u);
  EXPECT_EQ(editfix::StepsOf(cad())[0].first, "ACT_ADD");
  EXPECT_EQ(cad().ActiveShape, nullptr);
  ExpectConsistent(cad());
}

TEST_F(Routing, AddLinkLineByCodeWithoutALayerLeavesNoListingBehind) {
  TMyShape* a = Box(0, 0, 100, 100, {{100, 50}});
  TMyShape* b = Box(300, 100, 400, 200, {{300, 150}});
  // With no layers the add fails, and neither end shape may keep the index of the line that was
  // never added.
  cad().Layers.clear();
  EXPECT_EQ(cad().AddLinkLineByCode("L", a, 0, b, 0), -1);
  EXPECT_EQ(cad().GetShapeCount(), 2);
  EXPECT_TRUE(a->LinkLines.empty());
  EXPECT_TRUE(b->LinkLines.empty());
  EXPECT_EQ(cad().ActiveShape, nullptr);
}

TEST_F(Routing, MovingAJunctionReroutesEveryLineEndingAtIt) {
  TMyShape* a = Box(0, 0, 100, 100, {{100, 50}});
  TMyShape* b = Box(300, 100, 400, 200, {{300, 150}});
  TMyShape* j = Junction(200, 100);
  TMyLinkLine* l1 = NewLine();
  TMyLinkLine* l2 = NewLine();
  Attach(l1, a, 0, j, 0);
  Attach(l2, j, 0, b, 0);
  // The junction's link point goes from (200,100) to (200,150); the line ending at it and the line
  // starting at it must both follow.
  cad().MoveShapeTree(j, 0, 50);
  cad().UpdateLinkLines(j);
  EXPECT_EQ(l1->Points.back(), (TMyPoint{200, 150}));
  EXPECT_EQ(l2->Points.front(), (TMyPoint{200, 150}));
  ExpectConsistent(cad());
}

// The route shows in XOR while it is made, but only where it can be seen: a control
// that is not shown draws nothing (and so takes no picture of itself to draw on),
// while a shown one still gets the band along the route.
TEST_F(Routing, TheRouteShowsAsABandOnlyOnAShownControl) {
  TMyShape* a = Box(0, 0, 100, 100, {{100, 50}});
  TMyShape* b = Box(300, 100, 400, 200, {{300, 150}});
  const TArrMyPoint route{{100, 50}, {125, 50}, {275, 50}, {275, 150}, {275, 150}, {300, 150}};
  TMyLinkLine* hidden = NewLine();
  cad().RouteLinkLine(cad().Canvas(), hidden, a, {100, 50}, b, {300, 150}, 4);
  EXPECT_EQ(hidden->Points, route);
  // While the control is hidden, routing draws nothing and no front picture is allocated.
  EXPECT_EQ(cad().FrontAllocations(), 0u);
  EXPECT_EQ(cad().FrontBytes(), 0u);
  // A line added by code on the hidden control: no band either.
  EXPECT_GE(cad().AddLinkLineByCode("", a, 0, b, 0), 0);
  EXPECT_EQ(cad().FrontBytes(), 0u);

  // Showing the control and running the event loop makes it paint, so the front picture exists
  // before the next route.
  cad().show();
  QApplication::processEvents();
  // A deep copy, so that drawing into the front picture afterwards cannot change the pixels kept
  // here.
  const QImage before = cad().FrontImage().copy();
  ASSERT_FALSE(before.isNull());
  TMyLinkLine* shown = NewLine();
  // Across an empty part of the page, where nothing was painted.
  cad().RouteLinkLine(cad().Canvas(), shown, nullptr, {20, 250}, nullptr, {380, 250}, 4);
  const QImage after = cad().FrontImage();
  // Pixels of the front picture sit at page position minus FrontOrigin; (200,250) lies on the
  // horizontal leg and (200,270) is 20 below it.
  const QPoint onLeg = QPoint(200, 250) - QPoint(cad().FrontOrigin().X, cad().FrontOrigin().Y);
  const QPoint offLeg = QPoint(200, 270) - QPoint(cad().FrontOrigin().X, cad().FrontOrigin().Y);
  // The XOR band changes the pixel on the leg and leaves the one 20 units away as it was.
  EXPECT_NE(after.pixel(onLeg), before.pixel(onLeg));
  EXPECT_EQ(after.pixel(offLeg), before.pixel(offLeg));
}

}  // namespace
