#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "control/CAD.h"
#include "CadHost.h"
#include "components/Services.h"

namespace {

struct TLayerEvent {
  int Id;
  std::string Name;
  bool Visible;
  friend bool operator==(const TLayerEvent&, const TLayerEvent&) = default;
};

class LayersTest : public ::testing::Test {
 protected:
  LayersTest()
      : host([] { return std::make_unique<TCountingCAD>(nullptr); }),
        cad(static_cast<TCountingCAD*>(&host.CAD())) {
    cad->OnNewLayer = [this](int id, const std::string& name, bool visible) {
      added.push_back({id, name, visible});
    };
    cad->OnDeleteLayer = [this](int id, const std::string& name, bool visible) {
      deleted.push_back({id, name, visible});
    };
    cad->OnShapeDeleted = [this](TMyShape* s) { deletedShapes.push_back(s->Number); };
    cad->Repaints = 0;
  }
  // The control goes before the lists its event handlers write to.
  ~LayersTest() override { host.DestroyCAD(); }

  // A plain shape on the given layer (the current one when omitted).
  TMyShape* Add(std::initializer_list<TMyPoint> points, std::optional<int> layer = std::nullopt) {
    return host.AddShape(points, nullptr, layer);
  }
  static void Group(TMyShape* group, std::initializer_list<TMyShape*> members) {
    TCadHost::MakeGroup(group, members);
  }
  std::vector<int> LayerIds() const {
    std::vector<int> ids;
    for (const LayerRec& l : cad->Layers) ids.push_back(l.Id);
    return ids;
  }

  TCadHost host;
  TCountingCAD* cad;
  TMessageRecorder& messages = host.Messages();
  std::vector<TLayerEvent> added, deleted;
  std::vector<int> deletedShapes;
};

// ---- adding ----

TEST_F(LayersTest, AddLayerAppendsMakesCurrentAndAnnounces) {
  EXPECT_EQ(cad->AddLayer("A", false), 1);
  EXPECT_EQ(cad->CurrentLayerId, 1);
  EXPECT_EQ(cad->NextLayerId, 2);
  ASSERT_EQ(cad->GetLayerCount(), 2);
  EXPECT_EQ(cad->Layers[1].Name, "A");
  EXPECT_FALSE(cad->Layers[1].Visible);
  EXPECT_EQ(added, (std::vector<TLayerEvent>{{1, "A", false}}));
  // Names are compared exactly: another case is another name.
  EXPECT_EQ(cad->AddLayer("layer0", true), 2);
  EXPECT_EQ(cad->Repaints, 0);
}

TEST_F(LayersTest, AddLayerRefusesATakenName) {
  TMyShape* s = Add({{0, 0}, {10, 10}});
  cad->SelectShape(s);
  EXPECT_EQ(cad->AddLayer("Layer0", true), -1);
  EXPECT_EQ(cad->GetLayerCount(), 1);
  EXPECT_EQ(cad->NextLayerId, 1);
  EXPECT_EQ(cad->CurrentLayerId, 0);
  EXPECT_TRUE(added.empty());
  EXPECT_EQ(cad->GetSelectedCount(), 1);
}

// The count is stored as a byte: a 256th layer would wrap it to 0 and lose them all.
TEST_F(LayersTest, TwoHundredFiftySixthLayerIsRefused) {
  for (int i = 1; i < 255; ++i) ASSERT_EQ(cad->AddLayer("L" + std::to_string(i), true), i);
  EXPECT_EQ(cad->GetLayerCount(), 255);
  added.clear();
  EXPECT_EQ(cad->AddLayer("one too many", true), -1);
  EXPECT_EQ(cad->Layers.size(), 255u);
  EXPECT_EQ(cad->GetLayerCount(), 255);
  EXPECT_EQ(cad->NextLayerId, 255);
  EXPECT_EQ(cad->CurrentLayerId, 254);
  EXPECT_TRUE(added.empty());
  // Room again after a deletion; the id keeps counting on.
  ASSERT_TRUE(cad->DeleteLayer(3));
  EXPECT_EQ(cad->AddLayer("again", true), 255);
}

TEST_F(LayersTest, ExhaustedIdRangeRefusesInsteadOfWrapping) {
  cad->NextLayerId = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(cad->AddLayer("last", true), -1);
  EXPECT_EQ(cad->NextLayerId, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(cad->GetLayerCount(), 1);
}

// Ids above 255 are whole ids: layer 300 is not layer 44 (300 mod 256) in any lookup.
TEST_F(LayersTest, IdsAboveAByteAreNeverCut) {
  cad->NextLayerId = 44;
  ASSERT_EQ(cad->AddLayer("L44", true), 44);
  cad->NextLayerId = 300;
  ASSERT_EQ(cad->AddLayer("L300", true), 300);
  TMyShape* on44 = Add({{0, 0}, {10, 10}}, 44);
  TMyShape* on300 = Add({{20, 20}, {30, 30}}, 300);

  EXPECT_EQ(cad->IndexOfLayerId(300), 2);
  EXPECT_EQ(cad->IndexOfLayerId(44), 1);
  EXPECT_EQ(cad->IndexOfLayerId(300 + 256), -1);
  std::string name = "x";
  cad->GetLayerNameById(300, name);
  EXPECT_EQ(name, "L300");
  cad->GetLayerNameById(300 - 256, name);
  EXPECT_EQ(name, "L44");
  cad->GetLayerNameById(556, name);
  EXPECT_EQ(name, "");

  TArrMyShape top;
  cad->GetLayerTopShapes(300, top);
  EXPECT_EQ(top, TArrMyShape{on300});
  cad->GetLayerTopShapes(44, top);
  EXPECT_EQ(top, TArrMyShape{on44});

  cad->HideLayer(300);
  EXPECT_FALSE(cad->IsLayerVisible(300));
  EXPECT_TRUE(cad->IsLayerVisible(44));
  EXPECT_FALSE(cad->IsShapePickable(on300));
  EXPECT_TRUE(cad->IsShapePickable(on44));

  cad->SetCurrentLayer(300);
  EXPECT_EQ(cad->CurrentLayerId, 300);
  EXPECT_FALSE(cad->DeleteLayer(556));
  ASSERT_TRUE(cad->DeleteLayer(300));
  EXPECT_EQ(LayerIds(), (std::vector<int>{0, 44}));
  EXPECT_EQ(cad->GetShapeByNumber(on44->Number), on44);
  EXPECT_EQ(deletedShapes, std::vector<int>{1});
}

// ---- lookups ----

TEST_F(LayersTest, LookupsByIndexAndLastId) {
  cad->AddLayer("A", true);
  cad->AddLayer("B", true);
  const std::tuple<int, int> cases[] = {{-1, -1}, {0, 0}, {1, 1}, {2, 2}, {3, -1}, {1000, -1}};
  for (auto [index, id] : cases) EXPECT_EQ(cad->GetLayerIdByIndex(index), id) << index;
  EXPECT_EQ(cad->GetLastLayerId(), 2);
  cad->Layers.clear();
  EXPECT_EQ(cad->GetLastLayerId(), -1);
  EXPECT_EQ(cad->GetLayerIdByIndex(0), -1);
  EXPECT_FALSE(cad->IsLayerVisible(0));
}

TEST_F(LayersTest, RenameMakesDuplicatesAndNameLookupTakesTheLast) {
  cad->AddLayer("A", true);
  cad->AddLayer("B", true);
  added.clear();
  cad->RenameLayer("A", "B");  // no check that the new name is free
  EXPECT_EQ(cad->Layers[2].Name, "A");
  EXPECT_EQ(cad->GetLayerIdByName("A"), 2);
  EXPECT_EQ(cad->GetLayerIdByName("B"), -1);
  EXPECT_EQ(cad->GetLayerIdByName("a"), -1);
  // Every layer of the old name is renamed.
  cad->RenameLayer("C", "A");
  EXPECT_EQ(cad->Layers[1].Name, "C");
  EXPECT_EQ(cad->Layers[2].Name, "C");
  EXPECT_EQ(cad->Layers[0].Name, "Layer0");
  EXPECT_TRUE(added.empty());
  EXPECT_TRUE(deleted.empty());
  // Now the name is taken twice: AddLayer still refuses it.
  EXPECT_EQ(cad->AddLayer("C", true), -1);
}

// Duplicate ids only arise from damaged drawings; each lookup picks its documented end.
TEST_F(LayersTest, DuplicateIdsFirstOrLastMatch) {
  cad->Layers = {{"first", 5, false}, {"middle", 6, true}, {"last", 5, true}};
  EXPECT_EQ(cad->IndexOfLayerId(5), 2);
  std::string name;
  cad->GetLayerNameById(5, name);
  EXPECT_EQ(name, "last");
  EXPECT_FALSE(cad->IsLayerVisible(5));  // the first one's
  cad->ShowLayer(5);
  EXPECT_TRUE(cad->Layers[0].Visible);
  EXPECT_TRUE(cad->Layers[2].Visible);
  cad->HideLayer(5);
  EXPECT_FALSE(cad->Layers[0].Visible);
  EXPECT_FALSE(cad->Layers[2].Visible);
  EXPECT_TRUE(cad->Layers[1].Visible);
}

// ---- visibility and the current layer ----

TEST_F(LayersTest, HideAndShowRepaintEvenWhenNothingMatched) {
  cad->HideLayer(0);
  EXPECT_FALSE(cad->IsLayerVisible(0));
  EXPECT_EQ(cad->Repaints, 1);
  cad->ShowLayer(0);
  EXPECT_TRUE(cad->IsLayerVisible(0));
  EXPECT_EQ(cad->Repaints, 2);
  cad->HideLayer(99);
  cad->ShowLayer(99);
  EXPECT_EQ(cad->Repaints, 4);
  EXPECT_TRUE(cad->IsLayerVisible(0));
}

TEST_F(LayersTest, SetCurrentLayerClearsSelectionOnlyForAKnownId) {
  TMyShape* s = Add({{0, 0}, {10, 10}});
  cad->AddLayer("A", true);
  cad->SelectShape(s);
  cad->SetCurrentLayer(42);
  EXPECT_EQ(cad->CurrentLayerId, 1);
  EXPECT_EQ(cad->GetSelectedCount(), 1);
  cad->SetCurrentLayer(0);
  EXPECT_EQ(cad->CurrentLayerId, 0);
  EXPECT_EQ(cad->GetSelectedCount(), 0);
  EXPECT_EQ(cad->Repaints, 0);
}

TEST_F(LayersTest, LayerTopShapesInListOrderWithoutMembers) {
  cad->AddLayer("A", true);
  TMyShape* a = Add({{0, 0}, {10, 10}}, 1);
  TMyShape* other = Add({{0, 0}, {10, 10}}, 0);
  TMyShape* member = Add({{0, 0}, {5, 5}}, 1);
  TMyShape* group = Add({{0, 0}, {10, 10}}, 1);
  Group(group, {member});
  (void)other;
  TArrMyShape top{member};  // emptied first
  cad->GetLayerTopShapes(1, top);
  EXPECT_EQ(top, (TArrMyShape{a, group}));
  // Without a current layer the list stays empty, whatever the id.
  cad->CurrentLayerId = -1;
  cad->GetLayerTopShapes(1, top);
  EXPECT_TRUE(top.empty());
}

// ---- deleting ----

// Whichever layer goes, the first remaining one becomes current.
TEST_F(LayersTest, DeleteLayerMakesTheFirstRemainingCurrent) {
  const struct {
    int Current, Delete;
    std::vector<int> Left;
    int NewCurrent;
  } cases[] = {
      {0, 0, {1, 2}, 1},
      {0, 1, {0, 2}, 0},
      {2, 1, {0, 2}, 0},  // the deleted layer was not current
      {2, 2, {0, 1}, 0},
  };
  for (const auto& c : cases) {
    cad->Layers = {{"Layer0", 0, true}, {"A", 1, true}, {"B", 2, false}};
    cad->NextLayerId = 3;
    cad->CurrentLayerId = c.Current;
    deleted.clear();
    EXPECT_TRUE(cad->DeleteLayer(c.Delete));
    EXPECT_EQ(LayerIds(), c.Left);
    EXPECT_EQ(cad->CurrentLayerId, c.NewCurrent);
    EXPECT_EQ(cad->NextLayerId, 3);  // ids are not reused
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].Id, c.Delete);
  }
  EXPECT_EQ(deleted[0], (TLayerEvent{2, "B", false}));
}

TEST_F(LayersTest, DeleteUnknownLayerFailsWithoutRepaint) {
  TMyShape* s = Add({{0, 0}, {10, 10}});
  cad->SelectShape(s);
  cad->ActiveShape = s;
  cad->Repaints = 0;
  EXPECT_FALSE(cad->DeleteLayer(7));
  EXPECT_EQ(cad->Repaints, 0);
  EXPECT_EQ(cad->GetLayerCount(), 1);
  EXPECT_EQ(cad->GetShapeCount(), 1);
  EXPECT_TRUE(deleted.empty());
  // The selection is given up before the layer is looked up.
  EXPECT_EQ(cad->GetSelectedCount(), 0);
  EXPECT_EQ(cad->ActiveShape, nullptr);
}

TEST_F(LayersTest, DeleteLayerTakesItsShapesAlong) {
  TMyShape* keep = Add({{0, 0}, {10, 10}});
  cad->AddLayer("A", true);
  TMyShape* a = Add({{0, 0}, {10, 10}});
  TMyShape* member = Add({{0, 0}, {5, 5}});
  TMyShape* group = Add({{0, 0}, {10, 10}});
  Group(group, {member});
  a->SetLocked(true);
  const int aNumber = a->Number, memberNumber = member->Number, groupNumber = group->Number;
  cad->SelectShape(a);
  cad->Repaints = 0;

  ASSERT_TRUE(cad->DeleteLayer(1));
  EXPECT_EQ(cad->GetShapeCount(), 1);
  EXPECT_EQ(cad->GetShapeByIndex(0), keep);
  EXPECT_EQ(keep->ListIndex, 0);
  EXPECT_EQ(cad->GetShapeByNumber(aNumber), nullptr);  // locked, and deleted all the same
  EXPECT_EQ(cad->GetShapeByNumber(memberNumber), nullptr);
  EXPECT_EQ(cad->GetShapeByNumber(groupNumber), nullptr);
  // One event for every top-level shape; the members go with their group.
  EXPECT_EQ(deletedShapes, (std::vector<int>{aNumber, groupNumber}));
  EXPECT_EQ(deleted, (std::vector<TLayerEvent>{{1, "A", true}}));
  EXPECT_EQ(cad->CurrentLayerId, 0);
  EXPECT_EQ(cad->GetSelectedCount(), 0);
  EXPECT_GE(cad->Repaints, 1);
}

// A locked member of an unlocked group would survive its group's deletion and be
// left in the drawing without group and without layer.
TEST_F(LayersTest, DeleteLayerUnlocksLockedMembersToo) {
  cad->AddLayer("A", true);
  TMyShape* member = Add({{0, 0}, {5, 5}});
  TMyShape* group = Add({{0, 0}, {10, 10}});
  Group(group, {member});
  cad->LockShape(member, true);
  ASSERT_TRUE(member->Locked());
  ASSERT_FALSE(group->Locked());
  ASSERT_TRUE(cad->DeleteLayer(1));
  EXPECT_EQ(cad->GetShapeCount(), 0);
  EXPECT_EQ(LayerIds(), std::vector<int>{0});
}

// When a shape of the layer cannot be deleted, the layer stays with it.
TEST_F(LayersTest, DeleteLayerKeepsTheLayerWhileAShapeRemains) {
  cad->AddLayer("A", true);
  TMyShape* a = Add({{0, 0}, {10, 10}});
  TMyShape* b = Add({{0, 0}, {10, 10}});
  // A handler that locks the other shape after the first deletion.
  cad->OnShapeDeleted = [&](TMyShape* s) {
    if (s == a) cad->LockShape(b, true);
  };
  EXPECT_FALSE(cad->DeleteLayer(1));
  EXPECT_EQ(LayerIds(), (std::vector<int>{0, 1}));
  EXPECT_EQ(cad->GetShapeCount(), 1);
  EXPECT_EQ(cad->GetShapeByIndex(0), b);
  EXPECT_TRUE(deleted.empty());
}

TEST_F(LayersTest, DeletingTheLastLayerLeavesNoCurrentLayer) {
  ASSERT_TRUE(cad->DeleteLayer(0));
  EXPECT_EQ(cad->GetLayerCount(), 0);
  EXPECT_EQ(cad->CurrentLayerId, -1);
  EXPECT_EQ(cad->NextLayerId, 1);
  // A shape now has nowhere to go.
  EXPECT_EQ(Add({{0, 0}, {1, 1}}), nullptr);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Error!There is no Layer!"});
  EXPECT_EQ(cad->AddLayer("fresh", true), 1);
}

TEST_F(LayersTest, DeleteAllLayersResetsTheIds) {
  cad->AddLayer("A", false);
  cad->AddLayer("B", true);
  Add({{0, 0}, {10, 10}});
  ASSERT_TRUE(cad->DeleteAllLayers());
  EXPECT_EQ(cad->GetLayerCount(), 0);
  EXPECT_EQ(cad->CurrentLayerId, -1);
  EXPECT_EQ(cad->NextLayerId, 0);
  EXPECT_EQ(cad->GetShapeCount(), 0);
  EXPECT_EQ(deleted, (std::vector<TLayerEvent>{{0, "Layer0", true}, {1, "A", false}, {2, "B", true}}));
  // Nothing left to delete is a success too.
  EXPECT_TRUE(cad->DeleteAllLayers());
  EXPECT_EQ(cad->AddLayer("Layer0", true), 0);
}

}  // namespace
