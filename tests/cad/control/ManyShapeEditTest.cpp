// Edits of many shapes at once (deleting a selection, undoing a paste or the
// deletion): the list comes out as the one-by-one edits leave it, and the work
// per shape left in the drawing stays bounded however many shapes go.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "CadHost.h"
#include "EditFixtures.h"
#include "shapes/Rectangle.h"

using namespace editfix;

namespace {

// A drawing of plain shapes, groups (some nested), link lines between shapes and
// groups with some ends free, and a few locked shapes, made the same for a seed.
// Returns the top-level shapes.
std::vector<TMyShape*> BuildMixedDrawing(TCadHost& host, unsigned seed) {
  TMyCAD& cad = host.CAD();
  std::mt19937 random(seed);
  const auto pick = [&](int n) { return int(random() % unsigned(n)); };
  std::vector<TMyShape*> top;
  for (int i = 0; i < 40; ++i) {
    const float x = float(i % 8) * 50, y = float(i / 8) * 50;
    TMyShape* s = host.AddShape({{x, y}, {x + 30, y}, {x + 30, y + 30}, {x, y + 30}});
    top.push_back(s);
  }
  // Groups of two or three shapes of the list, the group after its members.
  for (int g = 0; g < 6; ++g) {
    TMyShape* group = host.AddShape({{0, 0}, {400, 0}, {400, 300}, {0, 300}});
    std::vector<TMyShape*> members;
    for (int k = 0; k < 2 + g % 2 && top.size() > 3; ++k) {
      const int at = pick(int(top.size()));
      members.push_back(top[size_t(at)]);
      top.erase(top.begin() + at);
    }
    for (TMyShape* m : members) {
      m->ParentIndex = group->ListIndex;
      group->Children.push_back(static_cast<uint32_t>(m->ListIndex));
    }
    top.push_back(group);
  }
  // Link lines between any two top-level shapes, some with one end left free.
  for (int l = 0; l < 12; ++l) {
    auto* line = static_cast<TTestLinkLine*>(
        host.AddShape({{0, 0}, {10, 10}}, std::make_unique<TTestLinkLine>(&cad)));
    Attach(line, true, top[size_t(pick(int(top.size())))]);
    if (l % 4 != 3) Attach(line, false, top[size_t(pick(int(top.size())))]);
    top.push_back(line);
  }
  // Now and then a locked shape, which keeps the whole deletion from happening.
  if (seed % 4 == 0) cad.LockShape(top[size_t(pick(int(top.size())))], true);
  return top;
}

// Everything the list stores about its shapes, in list order.
std::vector<std::string> Describe(const TMyCAD& cad) {
  std::vector<std::string> out;
  for (const auto& s : cad.Shapes) {
    std::string d = s->Name() + " #" + std::to_string(s->Number) + " parent " + std::to_string(s->ParentIndex);
    for (uint32_t c : s->Children) d += " m" + std::to_string(c);
    for (uint32_t l : s->LinkLines) d += " l" + std::to_string(l);
    if (s->IsLinkLine())
      d += " ends " + std::to_string(s->LinkEndShapeIndex(true)) + "," + std::to_string(s->LinkEndShapeIndex(false));
    out.push_back(d);
  }
  return out;
}

// A deletion handler makes the control delete shape by shape; without one it deletes
// all at once. Both must leave the same drawing, and undo to the same drawing.
TEST(ManyShapeEdit, DeletingAllAtOnceLeavesWhatDeletingOneByOneLeaves) {
  int deletions = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    TCadHost oneByOne, atOnce;
    const std::vector<TMyShape*> topA = BuildMixedDrawing(oneByOne, seed);
    const std::vector<TMyShape*> topB = BuildMixedDrawing(atOnce, seed);
    ASSERT_EQ(Describe(oneByOne.CAD()), Describe(atOnce.CAD()));
    int events = 0;
    oneByOne.CAD().OnShapeDeleted = [&](TMyShape*) { ++events; };
    // Every third top-level shape, so that lines go with and without their ends.
    for (size_t i = seed % 3; i < topA.size(); i += 3) {
      oneByOne.CAD().SelectShape(topA[i]);
      atOnce.CAD().SelectShape(topB[i]);
    }
    atOnce.CAD().ActiveShape = atOnce.CAD().Selection.back();
    const bool deletedA = oneByOne.CAD().DeleteSelectedShapes();
    const bool deletedB = atOnce.CAD().DeleteSelectedShapes();
    ASSERT_EQ(deletedA, deletedB);
    deletions += deletedB ? 1 : 0;
    EXPECT_EQ(events > 0, deletedA);
    EXPECT_EQ(Describe(oneByOne.CAD()), Describe(atOnce.CAD()));
    ExpectConsistent(atOnce.CAD());
    EXPECT_EQ(oneByOne.CAD().GetSelectedCount(), atOnce.CAD().GetSelectedCount());
    if (deletedB) {
      EXPECT_TRUE(atOnce.CAD().Selection.empty());
      EXPECT_EQ(atOnce.CAD().ActiveShape, nullptr);
    }

    oneByOne.CAD().Undo();
    atOnce.CAD().Undo();
    EXPECT_EQ(Describe(oneByOne.CAD()), Describe(atOnce.CAD()));
    ExpectConsistent(atOnce.CAD());
  }
  EXPECT_GE(deletions, 6);
}

// A plain box that counts how often the control asks whether it is a link line:
// every pass over the list that renumbers stored positions asks each shape once.
class TBystander : public TMyRectangle {
 public:
  using TMyRectangle::TMyRectangle;
  bool IsLinkLine() const override {
    ++Asked;
    return false;
  }
  static inline uint64_t Asked = 0;
};

// Bystander boxes and Count boxes to copy and paste, each pair of those joined by a
// link line made by code. Returns the boxes to copy with their lines.
std::vector<TMyShape*> BuildForPaste(TCadHost& host, int Bystanders, int Count) {
  TMyCAD& cad = host.CAD();
  for (int i = 0; i < Bystanders; ++i) {
    const float x = float(i % 20) * 40, y = float(i / 20) * 40;
    host.AddShape({{x, y}, {x + 20, y}, {x + 20, y + 20}, {x, y + 20}}, std::make_unique<TBystander>(&cad));
  }
  std::vector<TMyShape*> copied;
  for (int i = 0; i < Count; i += 2) {
    const float x = float(i % 20) * 40, y = 1000 + float(i / 20) * 40;
    TMyShape* ends[2] = {};
    for (int k = 0; k < 2; ++k) {
      const float l = x + float(k) * 30;
      cad.AddShapeByCode(&cad, SpRectangle, "", {{l, y}, {l + 20, y}, {l + 20, y + 20}, {l, y + 20}}, 0, "");
      ends[k] = cad.GetSelectedShape();
      ends[k]->LinkPoints = {{l + 20, y + 10}, {l, y + 10}};
      copied.push_back(ends[k]);
    }
    cad.AddLinkLineByCode("", ends[0], 0, ends[1], 1);
    copied.push_back(cad.GetSelectedShape());
  }
  cad.ClearSelection();
  return copied;
}

TEST(ManyShapeEdit, UndoingAPasteOrADeletionAsksEachOtherShapeABoundedNumberOfTimes) {
  constexpr int kBystanders = 100;
  struct Case {
    const char* what;
    int count;
  } cases[] = {{"few", 8}, {"many", 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TCadHost host;
    TMyCAD& cad = host.CAD();
    const std::vector<TMyShape*> copied = BuildForPaste(host, kBystanders, c.count);
    const int before = cad.GetShapeCount();
    cad.SelectShapes(copied);
    cad.CopyToClipboard();
    cad.PasteFromClipboard();
    ASSERT_EQ(cad.GetShapeCount(), before + int(copied.size()));
    ASSERT_EQ(cad.GetSelectedCount(), int(copied.size()));

    TBystander::Asked = 0;
    cad.Undo();
    EXPECT_EQ(cad.GetShapeCount(), before);
    ExpectConsistent(cad);
    EXPECT_LE(TBystander::Asked, uint64_t(2 * kBystanders)) << "undoing the paste";

    cad.SelectShapes(copied);
    TBystander::Asked = 0;
    ASSERT_TRUE(cad.DeleteSelectedShapes());
    EXPECT_EQ(cad.GetShapeCount(), before - int(copied.size()));
    ExpectConsistent(cad);
    EXPECT_LE(TBystander::Asked, uint64_t(2 * kBystanders)) << "deleting the selection";
  }
}

}  // namespace
