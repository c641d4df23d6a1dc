// The search for blocks in the way of a route, which asks the control's pick index
// for the shapes near a point: it finds what a walk over the whole list finds, the
// routes stay as they were, and building a drawing of linked shapes by code visits
// each shape a bounded number of times however large the drawing grows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "CadHost.h"
#include "CountingBox.h"
#include "LinkFixtures.h"
#include "links/LinkLine.h"
#include "routines/Geometry.h"
#include "shapes/Group.h"
#include "shapes/Rectangle.h"

namespace {

// The block at P as the list itself tells: the first block in list order whose
// rounded screen box grown by 10 pixels holds P, left and top edges inside.
TMyShape* BlockByWalkingTheList(const TMyCAD& cad, TPoint P) {
  for (const auto& s : cad.Shapes) {
    if (!s || &s->ClassInfo() != &TMyCombine::StaticClassInfo()) continue;
    const TRect r = MyRectToRect(cad.GetShapesScreenBounds(TArrMyShape{s.get()}));
    if (P.X >= r.Left - 10 && P.Y >= r.Top - 10 && P.X < r.Right + 10 && P.Y < r.Bottom + 10) return s.get();
  }
  return nullptr;
}

TMyShape* AddBox(TCadHost& host, std::unique_ptr<TMyShape> shape, float l, float t, float r, float b) {
  return host.AddShape({{l, t}, {r, t}, {r, b}, {l, b}}, std::move(shape));
}

// The pixels around each block's edges where the grown box begins and ends (10 and
// 11 pixels out, and the half pixel the rounding moves), in both axes.
void ExpectSameBlocksAroundEdges(TMyCAD& cad, const char* what) {
  int compared = 0;
  for (const auto& s : cad.Shapes) {
    if (!s || &s->ClassInfo() != &TMyCombine::StaticClassInfo()) continue;
    const TRect r = MyRectToRect(cad.GetShapesScreenBounds(TArrMyShape{s.get()}));
    const auto nearEdges = [](int lo, int hi) {
      std::vector<int> v;
      for (int d = -12; d <= -8; ++d) v.push_back(lo + d);
      for (int d = -1; d <= 1; ++d) v.push_back(lo + d);
      v.push_back((lo + hi) / 2);
      for (int d = -1; d <= 1; ++d) v.push_back(hi + d);
      for (int d = 8; d <= 12; ++d) v.push_back(hi + d);
      return v;
    };
    for (int y : nearEdges(r.Top, r.Bottom))
      for (int x : nearEdges(r.Left, r.Right)) {
        ASSERT_EQ(cad.FindCombineAt(Point(x, y)), BlockByWalkingTheList(cad, Point(x, y)))
            << what << " at " << x << "," << y;
        ++compared;
      }
  }
  EXPECT_GT(compared, 5000) << what;
}

// Count shapes, two in three of them blocks: few enough blocks to be compared one by
// one, or so many that the search asks an index of their boxes.
void ExpectSameBlocksAsTheList(int count) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.SetZoom(1.37);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> place(0, 600), size(4, 60);
  std::vector<TMyShape*> blocks;
  // Blocks at fractional places (so rounding decides some edges), overlapping each
  // other and plain boxes, some of them far from the origin where floats are coarse.
  const auto addShapes = [&](int n) {
    for (int i = 0; i < n; ++i) {
      const float far = i % 10 == 9 ? 3.0e6f : 0.0f;
      const float l = place(random) + far + 0.25f * float(i % 4), t = place(random) + far;
      const bool block = i % 3 != 2;
      std::unique_ptr<TMyShape> shape;
      if (block)
        shape = std::make_unique<TMyCombine>(&cad);
      else
        shape = std::make_unique<TMyRectangle>(&cad);
      TMyShape* s = AddBox(host, std::move(shape), l, t, l + size(random), t + size(random));
      if (block) blocks.push_back(s);
    }
  };
  addShapes(count);
  // A block holding a member far outside its own box: only its own box counts.
  TMyShape* member = AddBox(host, std::make_unique<TMyRectangle>(&cad), 900, 900, 950, 950);
  TCadHost::MakeGroup(blocks[3], {member});
  // Twice: the first search of a drawing takes the blocks, the later ones keep them.
  ExpectSameBlocksAroundEdges(cad, "as built");
  ExpectSameBlocksAroundEdges(cad, "again");

  // Blocks moved by the control: the search learns of them before it is asked.
  cad.MoveShapeByCode(blocks[0], 37.5, -12.25);
  cad.MoveShapeByCode(blocks[5], -200, 150);
  ExpectSameBlocksAroundEdges(cad, "after moves by code");
  cad.Selection = {blocks[1], blocks[2], blocks[6]};
  cad.AlignLeft();
  ExpectSameBlocksAroundEdges(cad, "after aligning");
  // Blocks added to a drawing whose blocks were taken already.
  addShapes(9);
  ExpectSameBlocksAroundEdges(cad, "after more blocks were added");
  cad.SetZoom(0.61);
  ExpectSameBlocksAroundEdges(cad, "at another zoom");
}

TEST(BlockSearch, FindsTheBlockTheListWouldGiveAtEveryPixelNearItsEdges) {
  {
    SCOPED_TRACE("few blocks");
    ExpectSameBlocksAsTheList(40);
  }
  {
    SCOPED_TRACE("many blocks");
    ExpectSameBlocksAsTheList(110);
  }
}

// ---- the routes ----

// A drawing with blocks between boxes joined by link lines, some lines passing just
// outside a block's reach, re-routed after the blocks and boxes move.
struct TRoutedDrawing {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  std::vector<TMyShape*> boxes, blocks;
  std::vector<TMyLinkLine*> lines;

  TRoutedDrawing() {
    cad.SetZoom(1.25);
    cad.SetSnap(false);
    for (int i = 0; i < 24; ++i) {
      const float x = float(i % 6) * 150 + 3.5f * float(i % 5), y = float(i / 6) * 110 + 2.25f * float(i % 3);
      TMyShape* b = AddBox(host, std::make_unique<TMyRectangle>(&cad), x, y, x + 40, y + 30);
      b->LinkPoints = {{x + 40, y + 15}, {x, y + 15}, {x + 20, y + 30}};
      boxes.push_back(b);
    }
    // Blocks in the gaps: on a route, 10 and 11 pixels beside one (at this zoom, in
    // logical units 8 and 8.8), and overlapping.
    const float spots[][4] = {{70, 5, 90, 25},      {200, 12.4f, 230, 40}, {355, 45, 380, 70},    {60, 130, 100, 160},
                              {500, 31.6f, 520, 50}, {230, 240, 260, 290}, {240, 250, 280, 300},  {640, 100, 700, 140},
                              {95, 340, 125, 360},   {420, 200, 445, 215}, {780, 20, 800, 44.8f}, {600, 300, 640, 345}};
    for (const auto& r : spots) blocks.push_back(AddBox(host, std::make_unique<TMyCombine>(&cad), r[0], r[1], r[2], r[3]));
    for (int i = 0; i + 7 < 24; ++i) {
      TMyLinkLine* l = host.AddShapeOf<TMyLinkLine>({});
      AttachLinkEnd(l, true, boxes[size_t(i)], i % 3);
      AttachLinkEnd(l, false, boxes[size_t(i + 7 - i % 2)], (i + 1) % 3);
      lines.push_back(l);
    }
  }
  void RerouteAll() {
    for (TMyShape* b : boxes) cad.UpdateLinkLines(b);
  }
};

// A digest of every point of every route, in order.
uint64_t RoutesDigest(const std::vector<TMyLinkLine*>& lines) {
  uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](const void* data, size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  };
  for (const TMyLinkLine* l : lines) {
    const uint32_t n = uint32_t(l->Points.size());
    mix(&n, sizeof n);
    for (const TMyPoint& p : l->Points) {
      mix(&p.X, sizeof p.X);
      mix(&p.Y, sizeof p.Y);
    }
  }
  return h;
}

TEST(BlockSearch, RoutesAroundBlocksStayAsTheyWere) {
  TRoutedDrawing d;
  std::vector<uint64_t> digests;
  d.RerouteAll();
  digests.push_back(RoutesDigest(d.lines));
  // A block moved onto routes, and one away from them; then a box with its lines.
  d.cad.MoveShapeByCode(d.blocks[2], -40, 30);
  d.cad.MoveShapeByCode(d.blocks[7], 0, -80);
  d.RerouteAll();
  digests.push_back(RoutesDigest(d.lines));
  d.cad.MoveShapeByCode(d.boxes[8], 25, 14);
  digests.push_back(RoutesDigest(d.lines));
  // Around the detour margin instead of the straight re-plan.
  d.cad.SetLinklineAroundShape(false);
  d.RerouteAll();
  digests.push_back(RoutesDigest(d.lines));
  // The routes the list-walking search made (recorded from it).
  const std::vector<uint64_t> expected = {0xbbf451c358c9a2afull, 0x074833bd8c4730dfull, 0xd9d433cd6cb9e0e6ull,
                                         0x116eaabf5ad23804ull};
  EXPECT_EQ(digests, expected);
  // The lines did meet blocks: some routes have detours.
  size_t longest = 0;
  for (const TMyLinkLine* l : d.lines) longest = std::max(longest, l->Points.size());
  EXPECT_GT(longest, 6u);
}

// ---- building ----

// Pairs of boxes joined by a link line, built by code as a host builds them: every
// second box through AddShapeByCode, the other a counting box.
uint64_t ClassAsksToBuild(int pairs) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.SetZoom(1);
  // Blocks the routes have to look for.
  for (int i = 0; i < 8; ++i)
    AddBox(host, std::make_unique<TMyCombine>(&cad), float(i) * 960 + 70, 45, float(i) * 960 + 80, 60);
  TCountingBox::Asked = 0;
  for (int i = 0; i < pairs; ++i) {
    const float x = float(i % 100) * 240, y = float(i / 100) * 50;
    const int number = cad.AddShapeByCode(&cad, SpRectangle, "", {{x, y}, {x + 30, y}, {x + 30, y + 20}, {x, y + 20}}, 0, "");
    TMyShape* a = cad.GetSelectedShape();
    if (number < 0 || !a) return 0;
    a->LinkPoints = {{x + 30, y + 10}};
    auto counted = std::make_unique<TCountingBox>(&cad);
    TMyShape* b = AddBox(host, std::move(counted), x + 120, y + 5, x + 140, y + 25);
    b->LinkPoints = {{x + 120, y + 15}};
    if (cad.AddLinkLineByCode("", a, 0, b, 0) < 0) return 0;
  }
  return TCountingBox::Asked;
}

TEST(BlockSearch, BuildingLinkedShapesByCodeVisitsEachShapeABoundedNumberOfTimes) {
  // Five times the shapes: linear work is five times the asks, a walk over the list
  // per added line twenty-five times.
  const uint64_t small = ClassAsksToBuild(2000);
  const uint64_t large = ClassAsksToBuild(10000);
  ASSERT_GT(small, 0u);
  EXPECT_LT(double(large) / double(small), 6.0) << small << " " << large;
}

// With no block anywhere, routing has nothing to step around: adding linked boxes
// asks none of the drawing's shapes whether it is a block, however many there are.
TEST(BlockSearch, WithoutBlocksRoutingAsksNoShapeWhetherItIsABlock) {
  ASSERT_EQ(TMyCombine::LiveCount(), 0u) << "a block outlived its test";
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.SetZoom(1);
  std::vector<TMyShape*> boxes;
  for (int i = 0; i < 200; ++i) {
    const float x = float(i % 20) * 60, y = float(i / 20) * 40;
    TMyShape* b = AddBox(host, std::make_unique<TCountingBox>(&cad), x, y, x + 20, y + 20);
    b->LinkPoints = {{x + 20, y + 10}, {x, y + 10}};
    boxes.push_back(b);
  }
  TCountingBox::Asked = 0;
  // Enough lines that a search would first scan the list and then build the index.
  for (int row = 0; row < 10; ++row)
    ASSERT_GE(cad.AddLinkLineByCode("", boxes[size_t(row * 20)], 0, boxes[size_t(row * 20 + 5)], 1), 0);
  EXPECT_EQ(TCountingBox::Asked, 0u);
  {
    // One block, even outside the drawing, and the search looks again.
    TMyCombine block(&cad);
    ASSERT_GE(cad.AddLinkLineByCode("", boxes[6], 0, boxes[12], 1), 0);
    EXPECT_GT(TCountingBox::Asked, 0u);
  }
}

}  // namespace
