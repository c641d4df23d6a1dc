/*
 * Tests grouping and ungrouping in the CAD control: creating both group classes by name, painting
 * a group, GroupShapes with its refusals and layer rules, UngroupShape, and undo of both. The
 * TFive and TNested fixtures build drawings through TCadHost. Each test then checks parent
 * indices, children lists, shape numbers, selection and recorded undo steps, and most finish with
 * ExpectConsistent over the whole drawing. Undo of a group dissolves it; undo of an ungroup
 * regroups the members under a fresh number and rewrites older undo records to that number.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "CadHost.h"
#include "EditFixtures.h"
#include "shapes/Group.h"
#include "RenderHelper.h"

using namespace editfix;

namespace {

TEST(GroupClasses, FactoryMakesBothGroupKinds) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  std::unique_ptr<TMyShape> g = cad.CreateShapeByClassName("TMyGroup");
  std::unique_ptr<TMyShape> c = cad.CreateShapeByClassName("TMyCombine");
  ASSERT_TRUE(g && c);
  EXPECT_EQ(g->ClassName(), "TMyGroup");
  EXPECT_EQ(c->ClassName(), "TMyCombine");
  // The class chain runs TMyCombine to TMyGroup to TMyRectangle, so a combine passes every group
  // check.
  EXPECT_TRUE(c->InheritsFrom(TMyGroup::StaticClassInfo()));
  EXPECT_TRUE(g->InheritsFrom(TMyRectangle::StaticClassInfo()));
  EXPECT_NE(dynamic_cast<TMyGroup*>(c.get()), nullptr);
}

TEST(GroupClasses, GroupPaintsNoBoxOfItsOwn) {
  // With a solid red brush and pen a box would show; a group draws only its
  // Info text, and here it has none to draw.
  for (const char* name : {"TMyGroup", "TMyCombine"}) {
    SCOPED_TRACE(name);
    TCadHost host;
    TMyCAD& cad = host.CAD();
    std::unique_ptr<TMyShape> g = cad.CreateShapeByClassName(name);
    g->Points = {{10, 10}, {50, 10}, {50, 40}, {10, 40}};
    g->GetBoundsPoint(4, g->Centre);
    g->Brush()->SetColor(clRed);
    g->Brush()->SetStyle(bsSolid);
    g->Pen()->SetColor(clRed);
    g->SetCaptionShow(false);
    const QImage image = RenderShape(*g, 60, 50);
    // Every one of the 60 * 50 = 3000 pixels must stay white, so not even one pixel of fill,
    // outline or caption may appear.
    EXPECT_EQ(CountColor(image, TRect{0, 0, 60, 50}, clWhite), 60 * 50);
  }
}

// Five shapes at 0..4, the fifth turned so its points are off-axis.
struct TFive {
  TCadHost host;
  std::vector<TMyShape*> s;
  TFive() {
    // Shape i spans x 10i..10i+5 and y 10..20; for example, shape 4 covers x 40..45. Shapes get
    // numbers 0..4, which leaves NextShapeNumber at 5.
    for (int i = 0; i < 5; ++i) s.push_back(host.AddShape({{10.0f * i, 10}, {10.0f * i + 5, 10}, {10.0f * i + 5, 20}}));
  }
};

TEST(GroupShapes, MembersInAscendingOrderGroupOnTopSelected) {
  TFive d;
  TMyCAD& cad = d.host.CAD();
  int added = 0, selected = 0;
  cad.OnShapeAdded = [&](TMyShape*&, int) { ++added; };
  cad.OnShapeSelected = [&](TMyShape*, TMyShape*) { ++selected; };
  cad.SelectShape(d.s[0]);
  // The members are passed out of order, but Children comes back sorted as {1, 3, 4}. The group
  // takes number 5, which is the NextShapeNumber before the call.
  const int number = cad.GroupShapes({d.s[4], d.s[1], d.s[3]}, true);
  ASSERT_EQ(number, 5);
  TMyShape* g = cad.GetShapeByIndex(5);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->ClassName(), "TMyGroup");
  EXPECT_EQ(g->Number, 5);
  EXPECT_EQ(g->Name(), "Shape5");
  EXPECT_EQ(g->ParentIndex, -1);
  EXPECT_EQ(g->Children, (TMyShapeNo{1, 3, 4}));
  for (int i : {1, 3, 4}) EXPECT_EQ(d.s[i]->ParentIndex, 5);
  EXPECT_EQ(d.s[0]->ParentIndex, -1);
  EXPECT_EQ(cad.NextShapeNumber, 6);
  // The axis-parallel box of the members' points, centre and Info position.
  EXPECT_EQ(g->Points, (TArrMyPoint{{10, 10}, {45, 10}, {45, 20}, {10, 20}}));
  EXPECT_EQ(g->Centre, (TMyPoint{27.5f, 15}));
  EXPECT_EQ(g->InfoPos, (TMyPoint{27.5f, 30}));
  // The group replaces the earlier selection of s0 without firing OnShapeAdded or OnShapeSelected.
  // The only trace is the single ACT_GROUP step, and Modified stays false.
  EXPECT_EQ(cad.Selection, TArrMyShape{g});
  EXPECT_EQ(cad.ActiveShape, g);
  EXPECT_EQ(added, 0);
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(StepsOf(cad), (std::vector<std::pair<std::string, int>>{{"ACT_GROUP", 1}}));
  EXPECT_FALSE(cad.Modified);
  ExpectConsistent(cad);
}

TEST(GroupShapes, BoxIsTheHullOfTurnedPointsInLogicalUnits) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.SetZoom(2);
  TMyShape* s = host.AddShape({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
  // The 20 x 10 box turned a quarter turn about (10, 5) becomes 10 wide and 20 tall. Zoom 2 does
  // not scale the group's box, so its points stay in logical units.
  s->SetAngle(std::numbers::pi_v<float> / 2);  // about (10, 5): now x 5..15, y -5..15
  ASSERT_GE(cad.GroupShapes({s}, false), 0);
  const TMyShape* g = cad.GetShapeByIndex(1);
  ASSERT_EQ(g->GetPointCount(), 4);
  EXPECT_NEAR(g->Points[0].X, 5, 1e-4);
  EXPECT_NEAR(g->Points[0].Y, -5, 1e-4);
  EXPECT_NEAR(g->Points[2].X, 15, 1e-4);
  EXPECT_NEAR(g->Points[2].Y, 15, 1e-4);
  EXPECT_FLOAT_EQ(g->Angle(), 0);
  EXPECT_TRUE(cad.UndoStore.empty());  // not asked to record
}

// Each case must return -1 and leave the count, the numbering, the selection, the undo store and
// every ParentIndex as they were.
TEST(GroupShapes, RefusedListsChangeNothing) {
  TCadHost foreign;
  TMyShape* elsewhere = foreign.AddShape({{0, 0}, {1, 1}});
  const struct {
    const char* Name;
    std::function<TArrMyShape(TFive&)> Make;
  } cases[] = {
      {"empty", [](TFive&) { return TArrMyShape{}; }},
      {"nil", [](TFive& d) { return TArrMyShape{d.s[0], nullptr}; }},
      {"twice", [](TFive& d) { return TArrMyShape{d.s[0], d.s[1], d.s[0]}; }},
      {"foreign", [&](TFive& d) { return TArrMyShape{d.s[0], elsewhere}; }},
      {"member",
       [](TFive& d) {
         // MakeGroup links s3 under s4 directly, so s3 already has a parent when it is passed in.
         TCadHost::MakeGroup(d.s[4], {d.s[3]});
         return TArrMyShape{d.s[0], d.s[3]};
       }},
      {"two layers",
       [](TFive& d) {
         d.s[1]->LayerId = d.host.CAD().AddLayer("Other", true);
         return TArrMyShape{d.s[0], d.s[1]};
       }},
      {"hidden",
       [](TFive& d) {
         d.s[2]->SetVisible(false);
         return TArrMyShape{d.s[0], d.s[2]};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TFive d;
    TMyCAD& cad = d.host.CAD();
    const TArrMyShape passed = c.Make(d);
    cad.SelectShape(d.s[0]);
    // The snapshot is taken after Make, so the links that a case sets up itself count as the state
    // to keep.
    const std::vector<int> parents = [&] {
      std::vector<int> p;
      for (TMyShape* s : d.s) p.push_back(s->ParentIndex);
      return p;
    }();
    EXPECT_EQ(cad.GroupShapes(passed, true), -1);
    EXPECT_EQ(cad.GetShapeCount(), 5);
    EXPECT_EQ(cad.NextShapeNumber, 5);
    EXPECT_EQ(cad.Selection, TArrMyShape{d.s[0]});
    EXPECT_TRUE(cad.UndoStore.empty());
    for (size_t i = 0; i < d.s.size(); ++i) EXPECT_EQ(d.s[i]->ParentIndex, parents[i]);
  }
}

TEST(GroupShapes, LayerRules) {
  // Shapes of one layer with a large id, other than the current one; locked and
  // single shapes are no obstacle; the group lies on the current layer.
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TMyShape* a = host.AddShape({{0, 0}, {1, 1}});
  TMyShape* b = host.AddShape({{2, 2}, {3, 3}});
  a->LayerId = b->LayerId = 300;
  b->SetLocked(true);
  // The return value is the new group's number; with shapes 0 and 1 present, it is 2.
  ASSERT_EQ(cad.GroupShapes({a, b}, false), 2);
  EXPECT_EQ(cad.GetShapeByIndex(2)->LayerId, cad.CurrentLayerId);
  cad.SelectShape(cad.GetShapeByIndex(2));
  // The single selected group is itself grouped into shape 3. Only this call records a step,
  // because the earlier call passed false.
  ASSERT_EQ(cad.GroupSelectedShapes(), 3);
  EXPECT_EQ(cad.GetShapeByIndex(3)->Children, TMyShapeNo{2});
  EXPECT_EQ(StepsOf(cad), (std::vector<std::pair<std::string, int>>{{"ACT_GROUP", 1}}));
  ExpectConsistent(cad);
}

// [0 a, 1 b, 2 inner(a, b), 3 c, 4 outer(inner, c)]
struct TNested {
  TCadHost host;
  TMyShape *a, *b, *inner, *c, *outer;
  TNested() {
    a = host.AddShape({{0, 0}, {1, 1}});
    b = host.AddShape({{2, 2}, {3, 3}});
    inner = host.AddShape({{0, 0}, {3, 3}}, std::make_unique<TMyGroup>(&host.CAD()));
    c = host.AddShape({{5, 5}, {6, 6}});
    outer = host.AddShape({{0, 0}, {6, 6}}, std::make_unique<TMyGroup>(&host.CAD()));
    // Links are made after all five shapes exist, so indices 0..4 match the layout in the comment
    // above.
    TCadHost::MakeGroup(inner, {a, b});
    TCadHost::MakeGroup(outer, {inner, c});
  }
};

TEST(UngroupShape, InnerGroupStaysWholeAndTopLevel) {
  TNested d;
  TMyCAD& cad = d.host.CAD();
  cad.SelectShape(d.outer);
  std::vector<TMyShape*> deleted;
  cad.OnShapeDeleted = [&](TMyShape* s) { deleted.push_back(s); };
  // Only the outer group is deleted. The remaining four shapes are renamed Shape0..Shape3 in list
  // order, inner keeps its members, and one ACT_UNGROUP step with count 3 is recorded.
  cad.UngroupShape(d.outer, true);
  EXPECT_EQ(deleted, std::vector<TMyShape*>{d.outer});
  EXPECT_EQ(NamesInOrder(cad), (std::vector<std::string>{"Shape0", "Shape1", "Shape2", "Shape3"}));
  EXPECT_EQ(d.inner->ParentIndex, -1);
  EXPECT_EQ(d.c->ParentIndex, -1);
  EXPECT_EQ(d.inner->Children, (TMyShapeNo{0, 1}));
  EXPECT_EQ(d.a->ParentIndex, 2);
  EXPECT_TRUE(cad.Selection.empty());
  EXPECT_FALSE(cad.Busy);
  EXPECT_EQ(StepsOf(cad), (std::vector<std::pair<std::string, int>>{{"ACT_UNGROUP", 3}}));
  ExpectConsistent(cad);
}

TEST(UngroupShape, LeavesAloneWhatItMustNotDissolve) {
  const struct {
    const char* Name;
    // A pointer to a member chooses which fixture shape a case tries to dissolve.
    TMyShape* TNested::*Shape;
    bool LockOuter;
  } cases[] = {
      {"locked group", &TNested::outer, true},
      {"nested group", &TNested::inner, false},
      {"shape without members", &TNested::c, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    TNested d;
    TMyCAD& cad = d.host.CAD();
    if (k.LockOuter) d.outer->SetLocked(true);
    cad.SelectShape(d.outer);
    int events = 0;
    cad.OnShapeDeleted = [&](TMyShape*) { ++events; };
    cad.UngroupShape(d.*k.Shape, true);
    // A null shape is passed as well; it must also change nothing.
    cad.UngroupShape(nullptr, true);
    EXPECT_EQ(cad.GetShapeCount(), 5);
    EXPECT_EQ(d.outer->Children, (TMyShapeNo{2, 3}));
    EXPECT_EQ(d.inner->ParentIndex, 4);
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(cad.UndoStore.empty());
    EXPECT_EQ(cad.Selection, TArrMyShape{d.outer});
  }
}

TEST(GroupUndo, GroupIsDissolvedAndUngroupIsRegroupedWithNameAndUserData) {
  TFive d;
  TMyCAD& cad = d.host.CAD();
  const int number = cad.GroupShapes({d.s[1], d.s[2]}, true);
  ASSERT_EQ(number, 5);
  // Undoing the recorded group dissolves it, and the ACT_GROUP step is consumed.
  cad.Undo();
  EXPECT_EQ(cad.GetShapeCount(), 5);
  EXPECT_EQ(d.s[1]->ParentIndex, -1);
  EXPECT_TRUE(cad.UndoStore.empty());

  // [0..4, 5 g(1, 2)] named and with user data; a change of g is recorded, then g dissolved.
  ASSERT_EQ(cad.GroupShapes({d.s[1], d.s[2]}, false), 6);
  TMyShape* g = cad.GetShapeByIndex(5);
  g->SetName("Named");
  g->UserData()->Add("k", "v");
  cad.SaveUndoStep(TArrMyShape{g}, "ACT_CHANGE");
  // The ACT_CHANGE step about g lies beneath the ungroup step, so the following Undo takes only
  // the ungroup.
  cad.UngroupShape(g, true);
  ASSERT_EQ(cad.GetShapeCount(), 5);
  cad.Undo();
  ASSERT_EQ(cad.GetShapeCount(), 6);
  TMyShape* again = cad.GetShapeByIndex(5);
  // The regrouped shape gets the next free number, 7, yet keeps the name and user data of the
  // dissolved group.
  EXPECT_EQ(again->Number, 7);
  EXPECT_EQ(again->Name(), "Named");
  EXPECT_EQ(again->UserData()->Items, (TArrUserDataRecord{{"k", "v"}}));
  EXPECT_EQ(again->Children, (TMyShapeNo{1, 2}));
  ExpectConsistent(cad);
  // The older step now names the new group: undoing it finds a shape to restore.
  ASSERT_EQ(cad.UndoStore.size(), 3u);  // the change: the group with its two members
  EXPECT_EQ(cad.UndoStore[0].Clone->Number, 7);
}

TEST(GroupUndo, RegroupRenumbersOlderRecordsByNumberNotByPosition) {
  TFive d;
  TMyCAD& cad = d.host.CAD();
  // A step about s4, whose list position (4) the group below takes after s4 goes.
  cad.SaveUndoStep(TArrMyShape{d.s[4]}, "ACT_CHANGE");
  ASSERT_TRUE(cad.DeleteShapeByNumber(4, false));
  // Numbers 0..4 are taken, so the group is number 5 even though only four shapes remain.
  ASSERT_EQ(cad.GroupShapes({d.s[0], d.s[1]}, false), 5);
  TMyShape* g = cad.GetShapeByIndex(4);
  ASSERT_EQ(g->ListIndex, 4);
  cad.UngroupShape(g, true);
  cad.Undo();
  ASSERT_EQ(cad.UndoStore.size(), 1u);
  EXPECT_EQ(cad.UndoStore[0].Clone->Number, 4);  // still s4's record
}

TEST(GroupUndo, RegroupedGroupIsTheOneAnOlderAddTakesBack) {
  TFive d;
  TMyCAD& cad = d.host.CAD();
  // The group came in by an add (a paste records it so), then was dissolved and regrouped.
  ASSERT_EQ(cad.GroupShapes({d.s[1], d.s[2]}, false), 5);
  // The ACT_ADD step records group 5. The regroup makes it shape 6, and the record's Number
  // follows to 6.
  cad.SaveUndoStep(TArrMyShape{cad.GetShapeByIndex(5)}, "ACT_ADD");
  cad.UngroupShape(cad.GetShapeByIndex(5), true);
  cad.Undo();
  ASSERT_NE(cad.GetShapeByNumber(6), nullptr);
  EXPECT_EQ(cad.UndoStore[0].Number, 6);
  // This second Undo takes back the add under the new number, removing shape 6 and emptying the
  // store.
  cad.Undo();
  EXPECT_EQ(cad.GetShapeByNumber(6), nullptr);  // the add is taken back, under its new number
  EXPECT_TRUE(cad.UndoStore.empty());
  ExpectConsistent(cad);
}

TEST(GroupUndo, RegroupRefusedLeavesMembersAlone) {
  TFive d;
  TMyCAD& cad = d.host.CAD();
  ASSERT_EQ(cad.GroupShapes({d.s[1], d.s[2]}, false), 5);
  cad.UngroupShape(cad.GetShapeByIndex(5), true);
  // Hiding a member after the ungroup makes the regroup inside Undo fail, so Undo returns -1 and
  // s1 keeps no parent.
  d.s[2]->SetVisible(false);  // a hidden shape cannot be grouped
  EXPECT_EQ(cad.Undo(), -1);
  EXPECT_EQ(cad.GetShapeCount(), 5);
  EXPECT_EQ(d.s[1]->ParentIndex, -1);
}

TEST(GroupUndo, DeletingNestedGroupsAndUndoRestoresTheTree) {
  TNested d;
  TMyCAD& cad = d.host.CAD();
  TMyShape* extra = d.host.AddShape({{50, 50}, {60, 60}});
  cad.SelectShape(extra);
  cad.SelectShape(d.outer);
  // Deleting the selected outer group also removes its members and nested members, which takes the
  // count from 6 to 0.
  ASSERT_TRUE(cad.DeleteSelectedShapes());
  ASSERT_EQ(cad.GetShapeCount(), 0);
  cad.Undo();
  ASSERT_EQ(cad.GetShapeCount(), 6);
  ExpectConsistent(cad);
  // The restored shapes keep their old numbers, 4 and 2, and the link between them is rebuilt by
  // list index.
  TMyShape* outer = cad.GetShapeByNumber(4);
  TMyShape* inner = cad.GetShapeByNumber(2);
  ASSERT_TRUE(outer && inner);
  EXPECT_EQ(outer->ClassName(), "TMyGroup");
  EXPECT_EQ(cad.GetShapeByIndex(static_cast<int>(inner->ParentIndex)), outer);
  EXPECT_EQ(inner->Children.size(), 2u);
  EXPECT_EQ(outer->Children.size(), 2u);
}

}  // namespace
