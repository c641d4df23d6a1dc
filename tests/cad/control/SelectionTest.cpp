#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/CAD.h"
#include "CadHost.h"
#include "components/Services.h"

namespace {

// Hit anywhere in the screen box of its points; counts how often it is asked.
class TBoxShape : public TMyShape {
 public:
  using TMyShape::TMyShape;
  bool PointInShape(TCanvas&, TPoint P) override {
    ++Calls;
    TMyPoint lt, rb;
    GetLeftTop(lt);
    GetRightBottom(rb);
    const double z = CAD()->Zoom();
    return P.X >= lt.X * z && P.X <= rb.X * z && P.Y >= lt.Y * z && P.Y <= rb.Y * z;
  }
  int Calls = 0;
};

// A class of its own whose hit area reaches far beyond its points.
class TWideShape : public TMyShape {
 public:
  using TMyShape::TMyShape;
  const TClassInfo& ClassInfo() const override {
    static const TClassInfo info = TClassInfo::Derive<TWideShape>("TWideShape", TMyShape::StaticClassInfo());
    return info;
  }
  bool PointInShape(TCanvas&, TPoint) override { return true; }
};

// Stands in for a junction point: the control prefers junctions under the mouse.
class TJunctionStub : public TBoxShape {
 public:
  using TBoxShape::TBoxShape;
  const TClassInfo& ClassInfo() const override {
    static const TClassInfo info =
        TClassInfo::Derive<TJunctionStub>("TMyLineLinkLine", TMyShape::StaticClassInfo());
    return info;
  }
};

class SelectionTest : public ::testing::Test {
 protected:
  SelectionTest()
      : host([] { return std::make_unique<TCountingCAD>(nullptr); }),
        cad(static_cast<TCountingCAD*>(&host.CAD())) {
    cad->OnShapeSelected = [this](TMyShape* last, TMyShape* now) { selected.push_back({last, now}); };
    cad->Repaints = 0;
  }
  // The control goes before the list its event handler writes to.
  ~SelectionTest() override { host.DestroyCAD(); }

  // A shape of class T with these points (logical units) on the given layer (the
  // current one when omitted).
  template <class T = TBoxShape>
  T* Add(std::initializer_list<TMyPoint> points, std::optional<int> layer = std::nullopt) {
    return host.AddShapeOf<T>(points, layer);
  }
  static void Group(TMyShape* group, std::initializer_list<TMyShape*> members) {
    TCadHost::MakeGroup(group, members);
  }
  TCanvas& Canvas() { return cad->Canvas(); }

  TCadHost host;
  TCountingCAD* cad;
  std::vector<std::pair<TMyShape*, TMyShape*>> selected;
};

// ---- the selection list ----

TEST_F(SelectionTest, SelectingAMemberSelectsTheOutermostGroupOnce) {
  TMyShape* member = Add({{0, 0}, {5, 5}});
  TMyShape* other = Add({{5, 5}, {10, 10}});
  TMyShape* inner = Add({{0, 0}, {10, 10}});
  TMyShape* outer = Add({{0, 0}, {20, 20}});
  Group(inner, {member, other});
  Group(outer, {inner});
  cad->SelectShape(member);
  cad->SelectShape(inner);
  cad->SelectShape(outer);
  cad->SelectShape(nullptr);
  EXPECT_EQ(cad->Selection, TArrMyShape{outer});
  EXPECT_TRUE(selected.empty());
  EXPECT_EQ(cad->Repaints, 0);
}

TEST_F(SelectionTest, DeselectKeepsTheOrderAndForgetsActiveAndChild) {
  TMyShape* a = Add({{0, 0}, {5, 5}});
  TMyShape* member = Add({{10, 10}, {15, 15}});
  TMyShape* group = Add({{10, 10}, {20, 20}});
  TMyShape* c = Add({{30, 30}, {40, 40}});
  Group(group, {member});
  for (TMyShape* s : {a, group, c}) cad->SelectShape(s);

  // Not selected: nothing changes, ActiveShape neither.
  cad->ActiveShape = member;
  cad->SelectedChild = member;
  cad->DeselectShape(member);
  EXPECT_EQ(cad->Selection, (TArrMyShape{a, group, c}));
  EXPECT_EQ(cad->ActiveShape, member);
  EXPECT_EQ(cad->SelectedChild, member);

  // The group goes, and with it the member shown on its own.
  cad->ActiveShape = group;
  cad->DeselectShape(group);
  EXPECT_EQ(cad->Selection, (TArrMyShape{a, c}));
  EXPECT_EQ(cad->ActiveShape, nullptr);
  EXPECT_EQ(cad->SelectedChild, nullptr);

  cad->ActiveShape = c;
  cad->DeselectShape(a);
  EXPECT_EQ(cad->ActiveShape, c);
  EXPECT_EQ(cad->Selection, TArrMyShape{c});
}

TEST_F(SelectionTest, ClearSelectionAndDeselectAll) {
  TMyShape* a = Add({{0, 0}, {5, 5}});
  TMyShape* b = Add({{0, 0}, {5, 5}});
  TMyShape* idle = Add({{0, 0}, {5, 5}});
  cad->SelectShape(a);
  cad->SelectShape(b);
  cad->ActiveShape = b;
  cad->ClearSelection();
  EXPECT_TRUE(cad->Selection.empty());
  EXPECT_EQ(cad->ActiveShape, nullptr);
  EXPECT_EQ(cad->Repaints, 0);

  // An active shape that is not selected stays active.
  cad->SelectShape(a);
  cad->ActiveShape = idle;
  cad->DeselectAll();
  EXPECT_TRUE(cad->Selection.empty());
  EXPECT_EQ(cad->ActiveShape, idle);
  EXPECT_EQ(cad->Repaints, 1);
}

TEST_F(SelectionTest, SelectShapeByNumberReportsThePreviousAndTheShapeItself) {
  TMyShape* a = Add({{0, 0}, {5, 5}});
  TMyShape* member = Add({{10, 10}, {15, 15}});
  TMyShape* group = Add({{10, 10}, {20, 20}});
  Group(group, {member});

  EXPECT_FALSE(cad->SelectShapeByNumber(99, true));
  EXPECT_TRUE(selected.empty());
  EXPECT_EQ(cad->Repaints, 0);

  ASSERT_TRUE(cad->SelectShapeByNumber(a->Number, false));
  ASSERT_TRUE(cad->SelectShapeByNumber(member->Number, false));
  EXPECT_EQ(cad->Selection, (TArrMyShape{a, group}));
  ASSERT_TRUE(cad->SelectShapeByNumber(member->Number, true));
  EXPECT_EQ(cad->Selection, TArrMyShape{group});
  const std::vector<std::pair<TMyShape*, TMyShape*>> expected = {{a, a}, {a, member}, {group, member}};
  EXPECT_EQ(selected, expected);
  EXPECT_EQ(cad->Repaints, 3);
}

TEST_F(SelectionTest, QueriesOfTheSelection) {
  TMyShape* a = Add({{0, 0}, {5, 5}});
  TMyShape* b = Add({{0, 0}, {5, 5}});
  EXPECT_EQ(cad->GetSelectedShape(), nullptr);
  cad->SelectShape(b);
  EXPECT_EQ(cad->GetSelectedShape(), b);
  cad->SelectShape(a);
  EXPECT_EQ(cad->GetSelectedShape(), nullptr);
  EXPECT_EQ(cad->GetSelectedCount(), 2);
  EXPECT_EQ(cad->CountSelected(), 2);
  EXPECT_EQ(cad->IndexOfSelected(b), 0);
  EXPECT_EQ(cad->IndexOfSelected(a), 1);
  EXPECT_EQ(cad->IndexOfSelected(nullptr), -1);
  TArrMyShape got{nullptr, nullptr, nullptr};
  cad->GetSelectedShapes(got);
  EXPECT_EQ(got, (TArrMyShape{b, a}));
}

// ---- hit tests ----

TEST_F(SelectionTest, HitTestAsksTheShapeAndItsDirectMembers) {
  TBoxShape* grandchild = Add({{100, 100}, {110, 110}});
  TBoxShape* member = Add({{50, 50}, {60, 60}});
  TBoxShape* inner = Add({{90, 90}, {120, 120}});
  TBoxShape* group = Add({{0, 0}, {20, 20}});
  Group(inner, {grandchild});
  Group(group, {member, inner});
  member->SetVisible(false);
  cad->SetZoom(2);

  const struct {
    TPoint P;
    bool Hit;
  } cases[] = {
      {{10, 10}, true},    // the group's own box
      {{110, 110}, true},  // a hidden member still counts
      {{190, 190}, true},  // the nested group's box, a direct member
      {{205, 205}, true},  // the grandchild lies inside it anyway
      {{230, 230}, true},
      {{250, 250}, false},
      {{70, 70}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(cad->HitTest(Canvas(), group, c.P), c.Hit) << c.P.X;
  // Only one level down: the grandchild alone is not asked through the group.
  grandchild->Points = {{140, 140}, {150, 150}};
  EXPECT_FALSE(cad->HitTest(Canvas(), group, {290, 290}));
  EXPECT_TRUE(cad->HitTest(Canvas(), grandchild, {290, 290}));

  group->SetVisible(false);
  EXPECT_FALSE(cad->HitTest(Canvas(), group, {10, 10}));
  EXPECT_FALSE(cad->HitTest(Canvas(), nullptr, {10, 10}));
}

// The control never judges a shape by a box of its own: each class's own test
// decides, the base class hitting nothing.
TEST_F(SelectionTest, HitTestCallsEachClassOwnTest) {
  TMyShape* base = Add<TMyShape>({{0, 0}, {100, 100}});
  TBoxShape* box = Add({{0, 0}, {100, 100}});
  TWideShape* wide = Add<TWideShape>({{0, 0}, {1, 1}});
  EXPECT_FALSE(cad->HitTest(Canvas(), base, {50, 50}));
  EXPECT_TRUE(cad->HitTest(Canvas(), box, {50, 50}));
  EXPECT_EQ(box->Calls, 1);
  EXPECT_FALSE(cad->HitTest(Canvas(), box, {150, 50}));
  EXPECT_EQ(box->Calls, 2);  // an unknown class is always asked
  EXPECT_TRUE(cad->HitTest(Canvas(), wide, {350, 280}));
}

// For the shape classes of the library, the quick box check before each class's
// own test must never change an answer. Classes not built into this library are
// skipped.
TEST_F(SelectionTest, QuickCheckAgreesWithEveryLibraryClass) {
  cad->SetZoom(1.5);
  // A coarse grid over and around the shape, and every pixel of two rows and two
  // columns across its edges.
  std::vector<TPoint> probes;
  for (int y = -10; y <= 230; y += 4)
    for (int x = -10; x <= 230; x += 4) probes.push_back({x, y});
  for (int v = -10; v <= 230; ++v) {
    for (int row : {90, 140}) probes.push_back({v, row});
    for (int column : {110, 160}) probes.push_back({column, v});
  }
  int tested = 0, hits = 0;
  for (const std::string& name : ShapeClassNames()) {
    std::unique_ptr<TMyShape> s = cad->CreateShapeByClassName(name);
    if (!s) continue;
    ++tested;
    s->Points = {{60.3f, 40.7f}, {130.6f, 60.2f}, {110.4f, 130.9f}, {50.2f, 110.5f}};
    s->GetBoundsPoint(4, s->Centre);
    for (const TPoint& p : probes) {
      const bool own = s->PointInShape(Canvas(), p);
      hits += own;
      ASSERT_EQ(cad->HitTest(Canvas(), s.get(), p), own) << name << " at " << p.X << "," << p.Y;
    }
  }
  if (tested == 0) GTEST_SKIP() << "no shape class is registered yet";
  EXPECT_GT(hits, 0);  // the comparison covered points on shapes, not only misses
}

TEST_F(SelectionTest, ShapeInRectUsesTheOutermostGroupsScreenBox) {
  TMyShape* member = Add({{12, 12}, {14, 14}});
  TMyShape* group = Add({{10, 10}, {20, 30}});
  Group(group, {member});
  cad->SetZoom(2);  // the group covers (20, 20)-(40, 60) on screen
  const struct {
    TPoint A, B;
    bool Inside;
  } cases[] = {
      {{20, 20}, {40, 60}, true},  // borders belong to the rectangle
      {{40, 60}, {20, 20}, true},  // corners in either order
      {{40, 20}, {20, 60}, true},
      {{21, 20}, {40, 60}, false},
      {{20, 21}, {40, 60}, false},
      {{20, 20}, {39, 60}, false},
      {{20, 20}, {40, 59}, false},
      {{0, 0}, {400, 300}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cad->ShapeInRect(c.A, c.B, group), c.Inside) << c.A.X << "," << c.A.Y << " " << c.B.X;
    EXPECT_EQ(cad->ShapeInRect(c.A, c.B, member), c.Inside);  // judged by its group
  }
  EXPECT_FALSE(cad->ShapeInRect({24, 24}, {28, 28}, member));
}

// ---- which shapes the mouse may pick ----

TEST_F(SelectionTest, PickableShapes) {
  cad->AddLayer("other", true);
  cad->AddLayer("hidden", false);
  cad->SetCurrentLayer(0);
  TMyShape* plain = Add({{0, 0}, {5, 5}}, 0);
  TMyShape* invisible = Add({{0, 0}, {5, 5}}, 0);
  invisible->SetVisible(false);
  TMyShape* member = Add({{0, 0}, {5, 5}}, 0);
  TMyShape* group = Add({{0, 0}, {5, 5}}, 0);
  Group(group, {member});
  TMyShape* onOther = Add({{0, 0}, {5, 5}}, 1);
  TMyShape* onHidden = Add({{0, 0}, {5, 5}}, 2);
  TMyShape* noLayer = Add({{0, 0}, {5, 5}}, 77);

  const struct {
    TMyShape* Shape;
    bool AllLayers, OwnLayerOnly;
  } cases[] = {
      {plain, true, true},        {invisible, false, false}, {member, false, false}, {group, true, true},
      {onOther, true, false},     {onHidden, false, false},  {noLayer, false, false},
  };
  for (const auto& c : cases) {
    cad->SetOperateAllLayer(true);
    EXPECT_EQ(cad->IsShapePickable(c.Shape), c.AllLayers) << c.Shape->Name();
    cad->SetOperateAllLayer(false);
    EXPECT_EQ(cad->IsShapePickable(c.Shape), c.OwnLayerOnly) << c.Shape->Name();
  }
  EXPECT_FALSE(cad->IsShapePickable(nullptr));
}

TEST_F(SelectionTest, ClickPicksTheTopmostUnselectedShape) {
  TBoxShape* bottom = Add({{0, 0}, {100, 100}});
  TBoxShape* middle = Add({{0, 0}, {100, 100}});
  TBoxShape* top = Add({{0, 0}, {50, 50}});
  EXPECT_EQ(cad->FindShapeToPick(Canvas(), {10, 10}), top);
  EXPECT_EQ(cad->FindShapeToPick(Canvas(), {80, 80}), middle);
  cad->SelectShape(middle);
  EXPECT_EQ(cad->FindShapeToPick(Canvas(), {80, 80}), bottom);
  middle->SetVisible(false);
  cad->ClearSelection();
  EXPECT_EQ(cad->FindShapeToPick(Canvas(), {80, 80}), bottom);
  EXPECT_EQ(cad->FindShapeToPick(Canvas(), {300, 280}), nullptr);
  // Shapes under the click on hidden or, when restricted, other layers are passed over.
  cad->AddLayer("hidden", false);
  bottom->LayerId = 1;
  EXPECT_EQ(cad->FindShapeToPick(Canvas(), {80, 80}), nullptr);
  cad->ShowLayer(1);
  cad->SetCurrentLayer(0);
  cad->SetOperateAllLayer(false);
  EXPECT_EQ(cad->FindShapeToPick(Canvas(), {80, 80}), nullptr);
  cad->SetOperateAllLayer(true);
  EXPECT_EQ(cad->FindShapeToPick(Canvas(), {80, 80}), bottom);
}

TEST_F(SelectionTest, ClickPrefersAJunctionBelowOtherShapes) {
  TJunctionStub* lower = Add<TJunctionStub>({{40, 40}, {48, 48}});
  TJunctionStub* upper = Add<TJunctionStub>({{44, 44}, {52, 52}});
  TBoxShape* cover = Add({{0, 0}, {100, 100}});
  EXPECT_EQ(cad->FindShapeToPick(Canvas(), {46, 46}), upper);
  EXPECT_EQ(cad->FindShapeToPick(Canvas(), {41, 41}), lower);
  EXPECT_EQ(cad->FindShapeToPick(Canvas(), {80, 80}), cover);
  // A junction that is a group member is no candidate of its own.
  TBoxShape* group = Add({{40, 40}, {48, 48}});
  Group(group, {lower});
  EXPECT_EQ(cad->FindShapeToPick(Canvas(), {41, 41}), group);
}

TEST_F(SelectionTest, RubberBandSelectsPickableShapesWhollyInside) {
  cad->AddLayer("other", true);
  cad->AddLayer("hidden", false);
  cad->SetCurrentLayer(0);
  TMyShape* a = Add({{10, 10}, {20, 20}}, 0);
  TMyShape* partly = Add({{90, 90}, {120, 120}}, 0);
  TMyShape* member = Add({{30, 30}, {40, 40}}, 0);
  TMyShape* group = Add({{30, 30}, {50, 50}}, 0);
  Group(group, {member});
  TMyShape* onOther = Add({{60, 60}, {70, 70}}, 1);
  TMyShape* onHidden = Add({{60, 10}, {70, 20}}, 2);
  TMyShape* invisible = Add({{5, 60}, {10, 70}}, 0);
  invisible->SetVisible(false);
  (void)partly;
  (void)onHidden;

  cad->SelectShapesInRect({100, 100}, {0, 0});
  EXPECT_EQ(cad->Selection, (TArrMyShape{a, group, onOther}));
  EXPECT_TRUE(selected.empty());
  EXPECT_EQ(cad->Repaints, 0);

  cad->ClearSelection();
  cad->SetOperateAllLayer(false);
  cad->SelectShapesInRect({0, 0}, {100, 100});
  EXPECT_EQ(cad->Selection, (TArrMyShape{a, group}));
}

// ---- link points under the cursor ----

class LinkPointSearch : public SelectionTest {
 protected:
  // A shape with one link point at (x, y), logical units.
  TMyShape* WithLinkPoint(float x, float y, std::optional<int> layer = std::nullopt) {
    TMyShape* s = Add({{x - 10, y - 10}, {x + 10, y + 10}}, layer);
    s->LinkPoints = {{x + 50, y + 50}, {x, y}};  // the second one is the one under test
    return s;
  }
  bool Find(TMyPoint p) { return cad->FindLinkPointAt(shapeIndex, pointIndex, p); }
  int shapeIndex = 99, pointIndex = 99;
};

TEST_F(LinkPointSearch, FirstShapeInListOrderWithAPointWithinReach) {
  Add({{0, 0}, {10, 10}});  // no link points at all
  WithLinkPoint(100, 100);
  WithLinkPoint(102, 102);
  const struct {
    TMyPoint P;
    int Shape, Point;
  } cases[] = {
      {{100, 100}, 1, 1},  {{104.4f, 95}, 1, 1},  // within reach of both: the lower one
      {{106, 106}, 2, 1},                        // only the upper one's
      {{150, 150}, 1, 0},  {{95, 95}, 1, 1},
      {{94.4f, 100}, -1, -1}, {{300, 10}, -1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Find(c.P), c.Shape >= 0) << c.P.X << "," << c.P.Y;
    EXPECT_EQ(shapeIndex, c.Shape) << c.P.X << "," << c.P.Y;
    EXPECT_EQ(pointIndex, c.Point) << c.P.X << "," << c.P.Y;
  }
  // Nothing under the cursor: no hover mark is left behind.
  EXPECT_EQ(cad->HoverLinkPointShape, nullptr);
  EXPECT_EQ(cad->HoverLinkPointIndex, -1);
}

TEST_F(LinkPointSearch, SelectedShapesCountOnlyWhenAlone) {
  TMyShape* a = WithLinkPoint(100, 100);
  TMyShape* b = WithLinkPoint(100, 100);
  TMyShape* c = WithLinkPoint(100, 100);
  cad->SelectShape(a);
  ASSERT_TRUE(Find({100, 100}));
  EXPECT_EQ(shapeIndex, 0);  // the one selected shape is a target too
  cad->SelectShape(b);
  ASSERT_TRUE(Find({100, 100}));
  EXPECT_EQ(shapeIndex, 2);
  cad->SelectShape(c);
  EXPECT_FALSE(Find({100, 100}));
  EXPECT_EQ(shapeIndex, -1);
  EXPECT_EQ(pointIndex, -1);
}

// What cannot be seen cannot be linked to.
TEST_F(LinkPointSearch, HiddenShapesAndLayersAreNoTargets) {
  cad->AddLayer("hidden", false);
  WithLinkPoint(100, 100, 1);
  TMyShape* invisible = WithLinkPoint(100, 100, 0);
  invisible->SetVisible(false);
  TMyShape* target = WithLinkPoint(100, 100, 0);
  ASSERT_TRUE(Find({100, 100}));
  EXPECT_EQ(shapeIndex, target->ListIndex);
  cad->ShowLayer(1);
  ASSERT_TRUE(Find({100, 100}));
  EXPECT_EQ(shapeIndex, 0);
}

}  // namespace
