/*
 * Tests the editing operations of TMyCAD: adding shapes by code, deleting one shape or the
 * selection, aligning, z-order moves, flips and locks. Each test builds a fresh TCadHost, adds
 * shapes with host.AddShape (numbered and named ShapeN in the order added), and links them with
 * MakeGroup and Attach. It then calls one operation and checks the shape order, the stored
 * cross-indices, the events, and the undo steps read through StepsOf. ExpectConsistent checks
 * after every structural change that parents, children and link-line ends still agree.
 * TFactoryOverride makes AddShapeByCode build TStandIn objects that answer to the listed class
 * names.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "CadHost.h"
#include "EditFixtures.h"

using namespace editfix;

namespace {

// ---- AddShapeByCode ----

TArrMyPoint PointsOf(int n) {
  // Builds n points down a slope, each 10 right and 5 down from the last; PointsOf(3) gives
  // (10,20), (20,25), (30,30), and PointsOf(0) gives an empty list.
  TArrMyPoint pts;
  for (int i = 0; i < n; ++i) pts.push_back(TMyPoint{10.0f + 10 * i, 20.0f + 5 * i});
  return pts;
}

// Checks which point counts each tool accepts, and that an accepted tool builds the class named in
// the table.
TEST(EditAddShapeByCode, PointCountRuleAndClassByTool) {
  TFactoryOverride stands(
      {"TMyLine", "TMyRuleLine", "TMyPolyLine", "TMyRectangle", "TMyLineLinkLine", "TMyEllipse", "TMyText",
       "TMyPolygon", "TMyPolyBezier", "TMyElliArc", "TMyBLine", "TMyLinkLine", "TMyImage", "TMyFreeLine",
       "TMyLinkPoint"});
  // Rules the table pins down: SpLine and SpRuleLine take exactly 2 points; SpRectangle, SpEllipse
  // and SpText take exactly 4; SpPolyLine and SpPolygon take at least 2; SpLineLinkLine takes at
  // least 1; SpPolyBezier takes 1 plus a multiple of 3 (1, 4 and 7 pass, 0, 2, 3, 5 and 6 fail);
  // SpElliArc and SpBLine take 3.
  const struct {
    TDrawTool Tool;
    int Points;
    const char* Class;  // nullptr: refused
  } cases[] = {
      {SpLine, 2, "TMyLine"},          {SpLine, 1, nullptr},           {SpLine, 3, nullptr},
      {SpRuleLine, 2, "TMyRuleLine"},  {SpRuleLine, 3, nullptr},       {SpPolyLine, 1, nullptr},
      {SpPolyLine, 2, "TMyPolyLine"},  {SpPolyLine, 6, "TMyPolyLine"}, {SpRectangle, 3, nullptr},
      {SpRectangle, 4, "TMyRectangle"}, {SpRectangle, 5, nullptr},     {SpLineLinkLine, 0, nullptr},
      {SpLineLinkLine, 1, "TMyLineLinkLine"}, {SpLineLinkLine, 4, "TMyLineLinkLine"},
      {SpEllipse, 4, "TMyEllipse"},    {SpEllipse, 2, nullptr},        {SpText, 4, "TMyText"},
      {SpText, 3, nullptr},            {SpPolygon, 1, nullptr},        {SpPolygon, 2, "TMyPolygon"},
      {SpPolyBezier, 1, "TMyPolyBezier"}, {SpPolyBezier, 4, "TMyPolyBezier"}, {SpPolyBezier, 7, "TMyPolyBezier"},
      {SpPolyBezier, 2, nullptr},      {SpPolyBezier, 3, nullptr},     {SpPolyBezier, 5, nullptr},
      {SpPolyBezier, 6, nullptr},      {SpPolyBezier, 0, nullptr},     {SpElliArc, 3, "TMyElliArc"},
      {SpElliArc, 4, nullptr},         {SpBLine, 2, nullptr},          {SpBLine, 3, "TMyBLine"},
      // Tools that make no shape by code, whatever the points.
      {SpLinkLine, 2, nullptr},        {SpImage, 4, nullptr},          {SpFreeLine, 3, nullptr},
      {SpLinkPoint, 4, nullptr},       {SpSelecting, 4, nullptr},      {SpClose, 2, nullptr},
  };
  // A fresh host for each case keeps NextShapeNumber and the undo store at zero, so a refusal can
  // be shown to leave no trace.
  for (const auto& c : cases) {
    TCadHost host;
    TMyCAD& cad = host.CAD();
    int added = 0;
    // Counts OnShapeAdded calls; a refused add must not fire the handler.
    cad.OnShapeAdded = [&](TMyShape*&, int) { ++added; };
    const int number = cad.AddShapeByCode(&cad, c.Tool, "Made", PointsOf(c.Points), 0, "");
    SCOPED_TRACE(testing::Message() << "tool " << int(c.Tool) << " with " << c.Points << " points");
    // A refusal returns -1 and leaves everything untouched: no shape, no number used up, no undo
    // step, no event, and no ActiveShape.
    if (!c.Class) {
      EXPECT_EQ(number, -1);
      EXPECT_EQ(cad.GetShapeCount(), 0);
      EXPECT_EQ(cad.NextShapeNumber, 0);
      EXPECT_TRUE(cad.UndoStore.empty());
      EXPECT_EQ(added, 0);
      EXPECT_EQ(cad.ActiveShape, nullptr);
      continue;
    }
    // On an empty drawing the first accepted shape takes number 0.
    ASSERT_EQ(number, 0);
    ASSERT_EQ(cad.GetShapeCount(), 1);
    EXPECT_EQ(cad.GetShapeByIndex(0)->ClassName(), c.Class);
    EXPECT_EQ(added, 1);
  }
}

// Follows one accepted add through numbering, naming, layer, geometry, the event, the selection
// and the undo record.
TEST(EditAddShapeByCode, AddsSelectsAnnouncesAndRecords) {
  TFactoryOverride stands({"TMyRectangle"});
  TCadHost host;
  TMyCAD& cad = host.CAD();
  // This shape takes number 0, so the new one must get 1. Selecting it first shows that the add
  // replaces the selection instead of extending it.
  host.AddShape({{0, 0}, {5, 5}});
  cad.SelectShape(cad.GetShapeByIndex(0));
  // Passing true makes the new layer current; the added shape must take CurrentLayerId, not the
  // layer of the first shape.
  cad.AddLayer("Second", true);  // becomes current
  std::vector<std::pair<TMyShape*, int>> events;
  cad.OnShapeAdded = [&](TMyShape*& s, int count) { events.emplace_back(s, count); };

  // The last argument is the Info text; for a rectangle it is dropped.
  const int number =
      cad.AddShapeByCode(&cad, SpRectangle, "Box", {{10, 20}, {50, 20}, {50, 60}, {10, 60}}, 0, "ignored");
  ASSERT_EQ(number, 1);
  TMyShape* s = cad.GetShapeByIndex(1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Number, 1);
  EXPECT_EQ(s->ListIndex, 1);
  EXPECT_EQ(s->Name(), "Box");
  EXPECT_EQ(s->Caption(), "Box");
  EXPECT_EQ(s->Info(), "");  // only text shapes take the Info
  EXPECT_EQ(s->LayerId, cad.CurrentLayerId);
  EXPECT_EQ(cad.NextShapeNumber, 2);
  EXPECT_EQ(s->Points, (TArrMyPoint{{10, 20}, {50, 20}, {50, 60}, {10, 60}}));
  // Centre is the middle of the bounds: ((10+50)/2, (20+60)/2) = (30, 40). InfoPos sits 10 below
  // the bottom edge at 60.
  EXPECT_EQ(s->Centre, (TMyPoint{30, 40}));
  EXPECT_EQ(s->InfoPos, (TMyPoint{30, 70}));
  ASSERT_EQ(events.size(), 1u);
  // The event carries the new shape and the shape count after the add, which is 2.
  EXPECT_EQ(events[0], std::make_pair(s, 2));
  EXPECT_EQ(cad.Selection, TArrMyShape{s});
  EXPECT_EQ(cad.ActiveShape, s);
  // One ACT_ADD step recording shape number 1, yet the test expects Modified to stay false.
  EXPECT_EQ(StepsOf(cad), (std::vector<std::pair<std::string, int>>{{"ACT_ADD", 1}}));
  EXPECT_EQ(cad.UndoStore[0].Number, 1);
  EXPECT_FALSE(cad.Modified);
}

// The given points are screen values, turned into logical ones by the XY mode and the zoom.
TEST(EditAddShapeByCode, PointsFollowXYModeAndZoom) {
  TFactoryOverride stands({"TMyLine"});
  const struct {
    TXYMode Mode;
    double Zoom;
    TMyPoint Expected;  // logical
  } cases[] = {
      {Mode0, 1, {10, 20}}, {Mode1, 1, {10, 280}}, {Mode2, 1, {390, 280}}, {Mode3, 1, {390, 20}},
      {Mode0, 2, {5, 10}},
  };
  for (const auto& c : cases) {
    TCadHost host;
    TMyCAD& cad = host.CAD();
    cad.SetZoom(c.Zoom);
    // The 400 by 300 bounds set what the flipped modes measure from. Mode1 flips y (300-20=280),
    // Mode2 flips both (400-10=390, 280), Mode3 flips x only (390, 20), and zoom 2 halves (10,20)
    // to (5,10).
    cad.SetBounds(0, 0, 400, 300);
    cad.SetXYMode(c.Mode);
    ASSERT_EQ(cad.AddShapeByCode(&cad, SpLine, "L", {{10, 20}, {10, 20}}, 0, ""), 0);
    EXPECT_EQ(cad.GetShapeByIndex(0)->Points[0], c.Expected) << "mode " << int(c.Mode) << " zoom " << c.Zoom;
  }
}

// A drawing built by code keeps each shape's points without spare room: the points
// are taken in one allocation of their number, not grown by doubling.
TEST(EditAddShapeByCode, PointsHoldNoSpareRoom) {
  // The points must be stored with capacity equal to their count. Five points give six for a
  // polygon, because a polygon closes by repeating its first point.
  const TArrMyPoint five{{0, 0}, {10, 2}, {20, 0}, {30, 8}, {40, 0}};
  const struct {
    TDrawTool Tool;
    TArrMyPoint Given;
    size_t Held;
  } cases[] = {
      {SpPolyLine, five, 5}, {SpPolygon, five, 6}, {SpRectangle, {{0, 0}, {9, 0}, {9, 9}, {0, 9}}, 4},
      {SpBLine, {{0, 0}, {5, 5}, {10, 0}}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "tool " << int(c.Tool));
    TCadHost host;
    TMyCAD& cad = host.CAD();
    ASSERT_EQ(cad.AddShapeByCode(&cad, c.Tool, "", c.Given, 0, ""), 0);
    const TMyShape* s = cad.GetShapeByIndex(0);
    EXPECT_EQ(s->Points.size(), c.Held);
    // A capacity equal to the size means no spare room was reserved.
    EXPECT_EQ(s->Points.capacity(), c.Held);
  }
}

// Three cases that change what is given: the polygon closes, the junction is built through
// AddPoint, and the text keeps its Info.
TEST(EditAddShapeByCode, PolygonClosesAndJunctionGetsItsLinkPointCall) {
  TFactoryOverride stands({"TMyPolygon", "TMyLineLinkLine", "TMyText"});
  TCadHost host;
  TMyCAD& cad = host.CAD();
  ASSERT_EQ(cad.AddShapeByCode(&cad, SpPolygon, "P", {{1, 2}, {30, 4}, {5, 60}}, 0, ""), 0);
  // Three points come back as four, the first repeated at the end.
  EXPECT_EQ(cad.GetShapeByIndex(0)->Points, (TArrMyPoint{{1, 2}, {30, 4}, {5, 60}, {1, 2}}));

  ASSERT_EQ(cad.AddShapeByCode(&cad, SpLineLinkLine, "J", {{10.6f, 10.4f}, {30, 10}, {30, 30}, {10, 30}}, 0, ""), 1);
  auto* junction = dynamic_cast<TStandIn*>(cad.GetShapeByIndex(1));
  ASSERT_NE(junction, nullptr);
  EXPECT_EQ(junction->GetPointCount(), 4);
  ASSERT_EQ(junction->AddPointCalls.size(), 1u);
  EXPECT_EQ(junction->AddPointCalls[0], (TPoint{11, 10}));

  // Only text shapes take the Info argument, here "hello".
  ASSERT_EQ(cad.AddShapeByCode(&cad, SpText, "T", {{0, 0}, {9, 0}, {9, 9}, {0, 9}}, 0, "hello"), 2);
  EXPECT_EQ(cad.GetShapeByIndex(2)->Info(), "hello");
}

// A quarter turn about the centre (120, 100): (100,100), 20 to the left, goes to (120,80), and
// (140,100) goes to (120,120). Turning about the origin would put the points far from there.
TEST(EditAddShapeByCode, AngleTurnsAboutTheShapesOwnCentre) {
  TFactoryOverride stands({"TMyPolyLine"});
  TCadHost host;
  TMyCAD& cad = host.CAD();
  const float quarter = std::numbers::pi_v<float> / 2;
  ASSERT_EQ(cad.AddShapeByCode(&cad, SpPolyLine, "P", {{100, 100}, {140, 100}}, quarter, ""), 0);
  const TMyShape* s = cad.GetShapeByIndex(0);
  // Turned about (120, 100), not about the origin.
  EXPECT_NEAR(s->Points[0].X, 120, 1e-3);
  EXPECT_NEAR(s->Points[0].Y, 80, 1e-3);
  EXPECT_NEAR(s->Points[1].X, 120, 1e-3);
  EXPECT_NEAR(s->Points[1].Y, 120, 1e-3);
  // The angle is kept on the shape, and the centre stays where it was.
  EXPECT_FLOAT_EQ(s->Angle(), quarter);
  EXPECT_NEAR(s->Centre.X, 120, 1e-3);
  EXPECT_NEAR(s->Centre.Y, 100, 1e-3);
}

// Two ways an add can fail part way; neither may leave ActiveShape pointing at a shape that was
// never kept.
TEST(EditAddShapeByCode, RefusalsLeaveNoDanglingActiveShape) {
  TFactoryOverride stands({"TMyLine"});
  {
    TCadHost host;
    TMyCAD& cad = host.CAD();
    // With no layers and no current layer the add is refused with -1, and exactly one message is
    // shown through the host.
    cad.Layers.clear();
    cad.CurrentLayerId = -1;
    EXPECT_EQ(cad.AddShapeByCode(&cad, SpLine, "L", PointsOf(2), 0, ""), -1);
    EXPECT_EQ(cad.ActiveShape, nullptr);
    EXPECT_EQ(cad.GetShapeCount(), 0);
    EXPECT_EQ(host.Messages().Calls.size(), 1u);
  }
  {
    TCadHost host;
    TMyCAD& cad = host.CAD();
    // A name with spaces makes the call throw. Afterwards no shape is kept, ActiveShape is null,
    // and no number was used up.
    EXPECT_ANY_THROW(cad.AddShapeByCode(&cad, SpLine, "not a name", PointsOf(2), 0, ""));
    EXPECT_EQ(cad.ActiveShape, nullptr);
    EXPECT_EQ(cad.GetShapeCount(), 0);
    EXPECT_EQ(cad.NextShapeNumber, 0);
  }
}

// OnShapeAdded receives the shape pointer by reference, so a handler can swap it for another shape
// or clear it.
TEST(EditAddShapeByCode, HandlerMayReplaceOrDropTheShapeItIsHanded) {
  TFactoryOverride stands({"TMyLine"});
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TMyShape* first = host.AddShape({{0, 0}, {1, 1}});
  // Swapping in the first shape makes the call return that shape's number and makes it the active
  // shape.
  cad.OnShapeAdded = [&](TMyShape*& s, int) { s = first; };
  EXPECT_EQ(cad.AddShapeByCode(&cad, SpLine, "A", PointsOf(2), 0, ""), first->Number);
  EXPECT_EQ(cad.ActiveShape, first);
  // With the pointer cleared, the shape is still added. Its number is 2, because 0 went to the
  // first shape and 1 to A, and it becomes active under its own name.
  cad.OnShapeAdded = [&](TMyShape*& s, int) { s = nullptr; };
  const int number = cad.AddShapeByCode(&cad, SpLine, "B", PointsOf(2), 0, "");
  EXPECT_EQ(number, 2);
  ASSERT_NE(cad.ActiveShape, nullptr);
  EXPECT_EQ(cad.ActiveShape->Name(), "B");
}

// ---- deleting ----

// [0 G(members 1, 2), 1 A, 2 B, 3 R, 4 L: link line from R to G]
struct TGroupAndLine {
  TCadHost host;
  TMyShape *G, *A, *B, *R;
  TTestLinkLine* L;
  // Shapes are added first, so their numbers match their list positions. The group and the line's
  // ends are wired afterwards.
  TGroupAndLine() {
    G = host.AddShape({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
    A = host.AddShape({{0, 0}, {10, 10}});
    B = host.AddShape({{30, 30}, {40, 40}});
    R = host.AddShape({{100, 0}, {140, 40}});
    L = static_cast<TTestLinkLine*>(
        host.AddShape({{100, 20}, {40, 20}}, std::make_unique<TTestLinkLine>(&host.CAD())));
    TCadHost::MakeGroup(G, {A, B});
    // true attaches the line's start end and false its end end.
    Attach(L, true, R);
    Attach(L, false, G);
  }
};

// Deleting the group takes its two members with it: five shapes become R at 0 and L at 1. L's
// start is renumbered to R's new index, its end to G is cleared (EndShape and EndPoint both -1),
// and R's LinkLines now holds L's new index 1.
TEST(EditDelete, GroupGoesWithMembersAndEveryPositionIsRenumbered) {
  TGroupAndLine d;
  TMyCAD& cad = d.host.CAD();
  std::vector<TMyShape*> deleted;
  cad.OnShapeDeleted = [&](TMyShape* s) { deleted.push_back(s); };
  ASSERT_TRUE(cad.DeleteShapeByNumber(d.G->Number, true));
  // The delete event fires only for the shape asked for, not for its members.
  EXPECT_EQ(deleted, std::vector<TMyShape*>{d.G});  // once, for the shape asked for
  ASSERT_EQ(cad.GetShapeCount(), 2);
  EXPECT_EQ(cad.GetShapeByIndex(0), d.R);
  EXPECT_EQ(cad.GetShapeByIndex(1), d.L);
  EXPECT_EQ(d.L->StartShape, 0);
  EXPECT_EQ(d.L->EndShape, -1);
  EXPECT_EQ(d.L->EndPoint, -1);
  EXPECT_EQ(d.R->LinkLines, TMyShapeNo{1});
  ExpectConsistent(cad);
  // One step holding the group with its members.
  EXPECT_EQ(StepsOf(cad), (std::vector<std::pair<std::string, int>>{{"ACT_DELETE", 3}}));
}

// Deleting the line removes it from the LinkLines of both ends. Passing false records no undo
// step.
TEST(EditDelete, LinkLineLeavesTheListsOfItsEnds) {
  TGroupAndLine d;
  TMyCAD& cad = d.host.CAD();
  ASSERT_TRUE(cad.DeleteShapeByNumber(d.L->Number, false));
  EXPECT_TRUE(d.R->LinkLines.empty());
  EXPECT_TRUE(d.G->LinkLines.empty());
  EXPECT_TRUE(cad.UndoStore.empty());
  ExpectConsistent(cad);
}

// A nested group, a second layer and a link line, to check renumbering across all three kinds of
// index.
TEST(EditDelete, MiddleShapeOfNestedGroupsOnTwoLayers) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  const int second = cad.AddLayer("Second", true);
  // 0 a, 1 b, 2 inner(a, b), 3 c, 4 outer(inner, c), 5 x (other layer), 6 line x->c
  TMyShape* a = host.AddShape({{0, 0}, {1, 1}});
  TMyShape* b = host.AddShape({{2, 2}, {3, 3}});
  TMyShape* inner = host.AddShape({{0, 0}, {3, 3}});
  TMyShape* c = host.AddShape({{5, 5}, {6, 6}});
  TMyShape* outer = host.AddShape({{0, 0}, {6, 6}});
  TMyShape* x = host.AddShape({{50, 50}, {60, 60}});
  auto* line = static_cast<TTestLinkLine*>(host.AddShape({{50, 50}, {6, 6}}, std::make_unique<TTestLinkLine>(&cad)));
  x->LayerId = second;
  TCadHost::MakeGroup(inner, {a, b});
  TCadHost::MakeGroup(outer, {inner, c});
  Attach(line, true, x);
  Attach(line, false, c);

  // Deleting b, a member two deep, leaves its group with one member.
  ASSERT_TRUE(cad.DeleteShapeByNumber(b->Number, false));
  EXPECT_EQ(NamesInOrder(cad),
            (std::vector<std::string>{"Shape0", "Shape2", "Shape3", "Shape4", "Shape5", "Shape6"}));
  EXPECT_EQ(inner->Children, TMyShapeNo{0});
  EXPECT_EQ(outer->Children, (TMyShapeNo{1, 2}));
  EXPECT_EQ(a->ParentIndex, 1);
  EXPECT_EQ(c->ParentIndex, 3);
  EXPECT_EQ(line->StartShape, 4);
  EXPECT_EQ(line->EndShape, 2);
  EXPECT_EQ(x->LinkLines, TMyShapeNo{5});
  EXPECT_EQ(x->LayerId, second);
  ExpectConsistent(cad);

  // Deleting the outer group takes the whole tree; the line keeps a free end.
  ASSERT_TRUE(cad.DeleteShapeByNumber(outer->Number, false));
  EXPECT_EQ(NamesInOrder(cad), (std::vector<std::string>{"Shape5", "Shape6"}));
  EXPECT_EQ(line->StartShape, 0);
  EXPECT_EQ(line->EndShape, -1);
  ExpectConsistent(cad);
}

// A lock anywhere in the tree, on a leaf, on the inner group or on the outer group itself, refuses
// the whole delete: nothing removed, no event, no undo step.
TEST(EditDelete, ATreeHoldingALockedShapeIsKeptWhole) {
  // Which shape of [0 a, 1 b, 2 inner(a, b), 3 outer(inner)] is locked; the
  // outer group is the one deleted.
  for (int locked = 0; locked < 4; ++locked) {
    SCOPED_TRACE(locked);
    TCadHost host;
    TMyCAD& cad = host.CAD();
    TMyShape* a = host.AddShape({{0, 0}, {1, 1}});
    TMyShape* b = host.AddShape({{2, 2}, {3, 3}});
    TMyShape* inner = host.AddShape({{0, 0}, {3, 3}});
    TMyShape* outer = host.AddShape({{0, 0}, {3, 3}});
    TCadHost::MakeGroup(inner, {a, b});
    TCadHost::MakeGroup(outer, {inner});
    cad.GetShapeByIndex(locked)->SetLocked(true);
    int events = 0;
    cad.OnShapeDeleted = [&](TMyShape*) { ++events; };
    EXPECT_FALSE(cad.DeleteShapeByNumber(outer->Number, true));
    EXPECT_EQ(cad.GetShapeCount(), 4);
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(cad.UndoStore.empty());
    ExpectConsistent(cad);
  }
}

// An unknown number (7) and a negative one are refused, just as a locked shape is.
TEST(EditDelete, UnknownNumberAndLockedShapeAreRefused) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TMyShape* s = host.AddShape({{0, 0}, {1, 1}});
  EXPECT_FALSE(cad.DeleteShapeByNumber(7, true));
  EXPECT_FALSE(cad.DeleteShapeByNumber(-1, true));
  s->SetLocked(true);
  int events = 0;
  cad.OnShapeDeleted = [&](TMyShape*) { ++events; };
  EXPECT_FALSE(cad.DeleteShapeByNumber(s->Number, true));
  EXPECT_EQ(events, 0);
  EXPECT_EQ(cad.GetShapeCount(), 1);
  EXPECT_TRUE(cad.UndoStore.empty());
}

// Every control field that pointed at the deleted shape is cleared. The selection is emptied
// completely, including keep. keep stays at 0 because it lay below the deleted shape.
TEST(EditDelete, ControlForgetsEveryPointerToTheDeletedShape) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TMyShape* keep = host.AddShape({{0, 0}, {1, 1}});
  TMyShape* gone = host.AddShape({{5, 5}, {6, 6}});
  cad.SelectShape(keep);
  cad.SelectShape(gone);
  cad.ActiveShape = gone;
  cad.SelectedChild = gone;
  cad.HoverShape = gone;
  cad.ClickThroughShape = gone;
  cad.HoverLinkPointShape = gone;
  cad.HoverLinkPointIndex = 0;
  ASSERT_TRUE(cad.DeleteShapeByNumber(gone->Number, false));
  EXPECT_TRUE(cad.Selection.empty());
  EXPECT_EQ(cad.ActiveShape, nullptr);
  EXPECT_EQ(cad.SelectedChild, nullptr);
  EXPECT_EQ(cad.HoverShape, nullptr);
  EXPECT_EQ(cad.ClickThroughShape, nullptr);
  EXPECT_EQ(cad.HoverLinkPointShape, nullptr);
  EXPECT_EQ(cad.HoverLinkPointIndex, -1);
  EXPECT_EQ(keep->ListIndex, 0);
}

// [0 J1, 1 J2, 2 L1 J1->J2, 3 L2 J1->J2, 4 L3 J1->free]
struct TJunctions {
  TCadHost host;
  TMyShape *J1, *J2;
  TTestLinkLine *L1, *L2, *L3;
  TJunctions() {
    TMyCAD& cad = host.CAD();
    J1 = host.AddShape({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, std::make_unique<TStandIn>(&cad, "TMyLineLinkLine"));
    J2 = host.AddShape({{50, 0}, {60, 0}, {60, 10}, {50, 10}}, std::make_unique<TStandIn>(&cad, "TMyLineLinkLine"));
    L1 = AddLine();
    L2 = AddLine();
    L3 = AddLine();
    Attach(L1, true, J1);
    Attach(L1, false, J2);
    Attach(L2, true, J1);
    Attach(L2, false, J2);
    Attach(L3, true, J1);
  }
  // Each line is a TTestLinkLine with the same points; its ends are attached by the constructor
  // afterwards.
  TTestLinkLine* AddLine() {
    return static_cast<TTestLinkLine*>(host.AddShape({{5, 5}, {55, 5}}, std::make_unique<TTestLinkLine>(&host.CAD())));
  }
};

// Deleting J2 also takes L1 and L2, which end on it. L3 stays, since it touches only J1.
TEST(EditDeleteSelected, JunctionTakesItsLinkLinesInOneStep) {
  TJunctions d;
  TMyCAD& cad = d.host.CAD();
  cad.SelectShape(d.J2);
  std::vector<std::string> deleted;
  cad.OnShapeDeleted = [&](TMyShape* s) { deleted.push_back(s->Name()); };
  ASSERT_TRUE(cad.DeleteSelectedShapes());
  // Events come in list order: J2, then L1, then L2.
  EXPECT_EQ(deleted, (std::vector<std::string>{"Shape1", "Shape2", "Shape3"}));
  EXPECT_EQ(NamesInOrder(cad), (std::vector<std::string>{"Shape0", "Shape4"}));
  // J1's LinkLines now holds only L3, renumbered from 4 to 1.
  EXPECT_EQ(d.J1->LinkLines, TMyShapeNo{1});
  EXPECT_EQ(StepsOf(cad), (std::vector<std::pair<std::string, int>>{{"ACT_DELETE", 3}}));
  ExpectConsistent(cad);
  // One undo step holding three shapes brings all five back.
  EXPECT_EQ(cad.Undo(), -1);
  EXPECT_EQ(cad.GetShapeCount(), 5);
}

// L1 and L2 end on both selected junctions but are deleted and reported once each. L3 goes too,
// since it starts on J1.
TEST(EditDeleteSelected, LinesSharedByTwoSelectedJunctionsGoOnce) {
  TJunctions d;
  TMyCAD& cad = d.host.CAD();
  cad.SelectShape(d.J1);
  cad.SelectShape(d.J2);
  std::vector<std::string> deleted;
  cad.OnShapeDeleted = [&](TMyShape* s) { deleted.push_back(s->Name()); };
  ASSERT_TRUE(cad.DeleteSelectedShapes());
  // The free end of L3 is no obstacle.
  EXPECT_EQ(deleted, (std::vector<std::string>{"Shape0", "Shape1", "Shape2", "Shape3", "Shape4"}));
  EXPECT_EQ(cad.GetShapeCount(), 0);
  ASSERT_EQ(StepsOf(cad).size(), 1u);
  EXPECT_EQ(StepsOf(cad)[0].second, 5);
}

// Seven shapes: the five junction shapes plus the group and its member. Any of the three locks
// refuses the whole delete.
TEST(EditDeleteSelected, LockedShapeAnywhereKeepsEverything) {
  // Locked: a selected shape, a link line the junction would take along, a
  // member of a selected group.
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    TJunctions d;
    TMyCAD& cad = d.host.CAD();
    TMyShape* member = d.host.AddShape({{90, 90}, {95, 95}});
    TMyShape* group = d.host.AddShape({{90, 90}, {95, 95}});
    TCadHost::MakeGroup(group, {member});
    cad.SelectShape(d.J2);
    cad.SelectShape(group);
    (which == 0 ? d.J2 : which == 1 ? static_cast<TMyShape*>(d.L2) : member)->SetLocked(true);
    int events = 0;
    cad.OnShapeDeleted = [&](TMyShape*) { ++events; };
    EXPECT_FALSE(cad.DeleteSelectedShapes());
    EXPECT_EQ(cad.GetShapeCount(), 7);
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(cad.UndoStore.empty());
  }
}

// An exception thrown by OnShapeDeleted does not escape; the call reports false.
TEST(EditDeleteSelected, ExceptionFromAHandlerIsReportedAsFailure) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.SelectShape(host.AddShape({{0, 0}, {1, 1}}));
  cad.OnShapeDeleted = [](TMyShape*) { throw std::runtime_error("no"); };
  EXPECT_FALSE(cad.DeleteSelectedShapes());
}

// ---- aligning ----

TEST(EditAlign, SixOperationsAtZoomTwo) {
  // Shapes in logical units: a (10..30, 10..20), b (50..60, 40..80).
  const struct {
    void (TMyCAD::*Op)();
    const char* Name;
    TMyPoint A0, B0;  // first point of a and b afterwards
  } cases[] = {
      {&TMyCAD::AlignLeft, "left", {10, 10}, {10, 40}},
      {&TMyCAD::AlignRight, "right", {40, 10}, {50, 40}},
      {&TMyCAD::AlignTop, "top", {10, 10}, {50, 10}},
      {&TMyCAD::AlignBottom, "bottom", {10, 70}, {50, 40}},
      {&TMyCAD::AlignHorzCenter, "horz centre", {25, 10}, {30, 40}},
      {&TMyCAD::AlignVertCenter, "vert centre", {10, 40}, {50, 25}},
  };
  // Alignment uses the combined bounds, x 10..60 and y 10..80. Right moves a's right edge from 30
  // to 60, so its first x goes 10 to 40. Horz centre moves both centres to 35: a from 20 (x to 25)
  // and b from 55 (x to 30). Vert centre aims at 45: a's y goes to 40 and b's to 25.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TCadHost host;
    TMyCAD& cad = host.CAD();
    cad.SetZoom(2);
    TMyShape* a = host.AddShape({{10, 10}, {30, 20}});
    TMyShape* b = host.AddShape({{50, 40}, {60, 80}});
    cad.SelectShape(a);
    cad.SelectShape(b);
    (cad.*c.Op)();
    EXPECT_EQ(a->Points[0], c.A0);
    EXPECT_EQ(b->Points[0], c.B0);
    // The single ACT_CHANGE step holds both selected shapes, even when one of them does not move
    // (under left, a is already at 10).
    EXPECT_EQ(StepsOf(cad), (std::vector<std::pair<std::string, int>>{{"ACT_CHANGE", 2}}));
  }
}

// Aligning left moves the group to the anchor's 0, its member moves with it, and the locked shape
// keeps its place.
TEST(EditAlign, MembersFollowAndLockedShapesStay) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TMyShape* member = host.AddShape({{20, 20}, {30, 30}});
  TMyShape* group = host.AddShape({{20, 20}, {30, 30}});
  TMyShape* anchor = host.AddShape({{0, 50}, {5, 60}});
  TMyShape* locked = host.AddShape({{40, 0}, {50, 5}});
  TCadHost::MakeGroup(group, {member});
  locked->SetLocked(true);
  for (TMyShape* s : {group, anchor, locked}) cad.SelectShape(s);
  cad.AlignLeft();
  EXPECT_EQ(group->Points[0], (TMyPoint{0, 20}));
  EXPECT_EQ(member->Points[0], (TMyPoint{0, 20}));
  EXPECT_EQ(locked->Points[0], (TMyPoint{40, 0}));
}

// With no shape or one shape selected, every operation leaves the points as they were and records
// nothing.
TEST(EditAlign, FewerThanTwoSelectedShapesRecordNothing) {
  void (TMyCAD::*ops[])() = {&TMyCAD::AlignLeft,   &TMyCAD::AlignRight,      &TMyCAD::AlignTop,
                             &TMyCAD::AlignBottom, &TMyCAD::AlignHorzCenter, &TMyCAD::AlignVertCenter};
  for (int selected = 0; selected < 2; ++selected) {
    for (auto op : ops) {
      TCadHost host;
      TMyCAD& cad = host.CAD();
      TMyShape* s = host.AddShape({{10, 10}, {30, 20}});
      if (selected) cad.SelectShape(s);
      (cad.*op)();
      EXPECT_TRUE(cad.UndoStore.empty());
      EXPECT_EQ(s->Points[0], (TMyPoint{10, 10}));
    }
  }
}

// ---- z-order ----

// [0 m1, 1 m2, 2 G(m1, m2), 3 A, 4 B, 5 L: A->G]
struct TLayers3 {
  TCadHost host;
  TMyShape *m1, *m2, *G, *A, *B;
  TTestLinkLine* L;
  // Group members sit at 0 and 1 below their group. z-order moves use only the top-level shapes at
  // 2 to 5.
  TLayers3() {
    m1 = host.AddShape({{0, 0}, {1, 1}});
    m2 = host.AddShape({{2, 2}, {3, 3}});
    G = host.AddShape({{0, 0}, {3, 3}});
    A = host.AddShape({{10, 10}, {11, 11}});
    B = host.AddShape({{20, 20}, {21, 21}});
    L = static_cast<TTestLinkLine*>(
        host.AddShape({{10, 10}, {3, 3}}, std::make_unique<TTestLinkLine>(&host.CAD())));
    TCadHost::MakeGroup(G, {m1, m2});
    Attach(L, true, A);
    Attach(L, false, G);
  }
};

// Each case moves one shape, checks the new order, checks that the line's ends still resolve to A
// and G, checks that one step was recorded, then undoes and expects the exact old order back.
TEST(EditZOrder, MovesSwapEveryStoredPositionAndUndoReturnsToTheOldPlace) {
  const struct {
    const char* Name;
    void (TMyCAD::*Op)(TMyShape*, bool);
    int Shape;  // 2 G, 3 A, 4 B, 5 L
    std::vector<std::string> After;
    const char* Action;
  } cases[] = {
      {"front", &TMyCAD::BringShapeToFront, 2, {"Shape0", "Shape1", "Shape3", "Shape4", "Shape5", "Shape2"},
       "ACT_BRINGTOFRONT"},
      // From the middle: undo must not drop it to the very back.
      {"front from the middle", &TMyCAD::BringShapeToFront, 3,
       {"Shape0", "Shape1", "Shape2", "Shape4", "Shape5", "Shape3"}, "ACT_BRINGTOFRONT"},
      {"front by step", &TMyCAD::BringShapeToFrontByStep, 2,
       {"Shape0", "Shape1", "Shape3", "Shape2", "Shape4", "Shape5"}, "ACT_BRINGTOFRONTBYSTEP"},
      // Members take no part: the lowest top-level shape is the group at 2.
      {"back", &TMyCAD::SendShapeToBack, 4, {"Shape0", "Shape1", "Shape4", "Shape2", "Shape3", "Shape5"},
       "ACT_SENDTOBACK"},
      {"back by step", &TMyCAD::SendShapeToBackByStep, 4,
       {"Shape0", "Shape1", "Shape2", "Shape4", "Shape3", "Shape5"}, "ACT_SENDTOBACKBYSTEP"},
      {"line to back", &TMyCAD::SendShapeToBack, 5, {"Shape0", "Shape1", "Shape5", "Shape2", "Shape3", "Shape4"},
       "ACT_SENDTOBACK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TLayers3 d;
    TMyCAD& cad = d.host.CAD();
    const std::vector<std::string> before = NamesInOrder(cad);
    (cad.*c.Op)(cad.GetShapeByIndex(c.Shape), true);
    EXPECT_EQ(NamesInOrder(cad), c.After);
    ExpectConsistent(cad);
    // The line's end indices must follow A and G to their new positions.
    EXPECT_EQ(d.L->LinkEndShapeIndex(true), d.A->ListIndex);
    EXPECT_EQ(d.L->LinkEndShapeIndex(false), d.G->ListIndex);
    EXPECT_EQ(StepsOf(cad), (std::vector<std::pair<std::string, int>>{{c.Action, 1}}));
    // Undo must put the shape back where it was, so the middle case returns A to 3, not to the
    // back.
    cad.Undo();
    EXPECT_EQ(NamesInOrder(cad), before);
    ExpectConsistent(cad);
    EXPECT_TRUE(cad.UndoStore.empty());
  }
}

// Bringing G to the front leaves its members at 0 and 1; only their ParentIndex changes, to G's
// new position 5. Passing false records nothing.
TEST(EditZOrder, GroupMembersKeepTheirPositions) {
  TLayers3 d;
  TMyCAD& cad = d.host.CAD();
  cad.BringShapeToFront(d.G, false);
  EXPECT_EQ(d.m1->ListIndex, 0);
  EXPECT_EQ(d.m2->ListIndex, 1);
  EXPECT_EQ(d.m1->ParentIndex, 5);
  EXPECT_EQ(d.G->Children, (TMyShapeNo{0, 1}));
  EXPECT_TRUE(cad.UndoStore.empty());
}

// Moves that change nothing record nothing: L already in front, a member, G already lowest, and a
// null shape.
TEST(EditZOrder, NothingMovesNothingIsRecorded) {
  TLayers3 d;
  TMyCAD& cad = d.host.CAD();
  const std::vector<std::string> before = NamesInOrder(cad);
  cad.BringShapeToFront(d.L, true);        // already in front
  cad.BringShapeToFrontByStep(d.L, true);
  cad.SendShapeToBack(d.m1, true);         // a member takes no part
  cad.BringShapeToFront(d.m1, true);
  cad.SendShapeToBackByStep(d.G, true);    // the lowest top-level shape
  cad.SendShapeToBack(d.G, true);
  cad.BringShapeToFront(nullptr, true);
  cad.SendShapeToBackByStep(nullptr, true);
  EXPECT_EQ(NamesInOrder(cad), before);
  EXPECT_TRUE(cad.UndoStore.empty());
}

// ---- flips and locks ----

TEST(EditFlipAndLock, LinkLinesAreNotFlippedAndLocksReachMembers) {
  TLayers3 d;
  TMyCAD& cad = d.host.CAD();
  const TArrMyPoint before = d.L->Points;
  cad.FlipShapeHorz(d.L);
  cad.FlipShapeVert(d.L);
  cad.FlipShapeHorz(nullptr);
  EXPECT_EQ(d.L->Points, before);
  EXPECT_TRUE(cad.UndoStore.empty());

  // Locking the group locks its members too. The call returns true when locking and false when
  // unlocking, and neither is recorded for undo.
  EXPECT_TRUE(cad.LockShape(d.G, true));
  EXPECT_TRUE(d.G->Locked() && d.m1->Locked() && d.m2->Locked());
  EXPECT_FALSE(cad.LockShape(d.G, false));
  EXPECT_FALSE(d.G->Locked() || d.m1->Locked() || d.m2->Locked());
  EXPECT_TRUE(cad.UndoStore.empty());
}

}  // namespace
