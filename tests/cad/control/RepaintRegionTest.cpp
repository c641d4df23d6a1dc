// Repainting only what changed: the index of boxes follows edits entry by entry,
// a moved shape repaints its old and new places, a selection change the handles'
// areas, and the picture always ends up as a full repaint would paint it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "CadHost.h"
#include "CadMouse.h"
#include "RenderHelper.h"
#include "control/PickIndex.h"
#include "shapes/Rectangle.h"

namespace {

// ---- the index ----

TKeptBox Box(const void* shape, double l, double t, double r, double b) {
  return TKeptBox{shape, TPickBox{l, t, r, b}, TKeptBox::kBox};
}

// What a query finds in an index that followed edits equals what a fresh index of
// the same entries finds.
void ExpectSameAnswers(const TPickIndex& kept, const std::vector<TKeptBox>& entries) {
  TPickIndex fresh;
  fresh.Assign(entries);
  std::vector<int> a, b;
  for (double x = -10; x <= 110; x += 7)
    for (double y = -10; y <= 110; y += 7) {
      kept.Candidates(x, y, a);
      fresh.Candidates(x, y, b);
      ASSERT_EQ(a, b) << x << "," << y;
      kept.CandidatesIn(TPickBox{x, y, x + 13, y + 9}, a);
      fresh.CandidatesIn(TPickBox{x, y, x + 13, y + 9}, b);
      ASSERT_EQ(a, b) << x << "," << y;
    }
}

TEST(KeptPickIndex, UpdatesMoveOnlyTheEntriesThatChanged) {
  int shapes[300];
  std::vector<TKeptBox> entries;
  for (int i = 0; i < 300; ++i) entries.push_back(Box(&shapes[i], i % 20 * 5, i / 20 * 6, i % 20 * 5 + 8, i / 20 * 6 + 8));
  TPickIndex index;
  index.Assign(entries);
  ExpectSameAnswers(index, entries);

  struct TEdit {
    const char* Name;
    std::function<void(std::vector<TKeptBox>&)> Apply;
    size_t ChangedPositions;  // 0: so much changed that the index is rebuilt
  };
  const TEdit edits[] = {
      {"one moved", [&](auto& e) { e[17].Box = TPickBox{50, 50, 60, 60}; }, 1},
      {"one everywhere", [&](auto& e) { e[40].Kind = TKeptBox::kEverywhere; }, 1},
      {"back in a box", [&](auto& e) { e[40].Kind = TKeptBox::kBox; }, 1},
      {"one nowhere", [&](auto& e) { e[41].Kind = TKeptBox::kNone; }, 1},
      {"another shape at a place", [&](auto& e) { e[42].Shape = &shapes[0]; }, 1},
      {"two added on top", [&](auto& e) { e.push_back(Box(&shapes[1], 1, 1, 2, 2)); e.push_back(Box(&shapes[2], 90, 90, 99, 99)); }, 2},
      {"the top one removed", [&](auto& e) { e.pop_back(); }, 1},
      {"nothing", [&](auto&) {}, 0 + 0},
      {"most moved", [&](auto& e) { for (auto& x : e) x.Box.Left -= 1; }, 0},
  };
  for (const TEdit& edit : edits) {
    edit.Apply(entries);
    std::vector<TKeptBox> changed;
    const bool followed = index.Update(entries, &changed);
    if (edit.ChangedPositions > 0 || std::string(edit.Name) == "nothing") {
      EXPECT_TRUE(followed) << edit.Name;
      EXPECT_EQ(changed.size(), 2 * edit.ChangedPositions) << edit.Name;  // old and new of each
    } else {
      EXPECT_FALSE(followed) << edit.Name;
    }
    ExpectSameAnswers(index, entries);
    for (size_t i = 0; i < entries.size(); ++i) ASSERT_EQ(index.Kept(static_cast<int>(i)), entries[i]) << edit.Name;
  }
}

TEST(KeptPickIndex, EntriesAtSomePositionsMayAppendShapesWithoutGaps) {
  int shapes[8];
  std::vector<TKeptBox> entries;
  for (int i = 0; i < 5; ++i) entries.push_back(Box(&shapes[i], i * 10, 0, i * 10 + 8, 8));
  TPickIndex index;
  index.Assign(entries);
  // A position beyond the next free one leaves a gap: refused, nothing changed.
  EXPECT_FALSE(index.UpdateAt({{1, Box(&shapes[1], 50, 50, 60, 60)}, {6, Box(&shapes[6], 0, 20, 5, 25)}}, nullptr));
  EXPECT_EQ(index.KeptCount(), 5u);
  EXPECT_EQ(index.Kept(1), entries[1]);
  // Two appended (given out of order) and one moved: the index answers as a fresh one.
  std::vector<TKeptBox> changed;
  entries[2].Box = TPickBox{70, 70, 80, 80};
  entries.push_back(Box(&shapes[5], 90, 90, 99, 99));
  entries.push_back(Box(&shapes[6], 1, 1, 2, 2));
  ASSERT_TRUE(index.UpdateAt({{6, entries[6]}, {2, entries[2]}, {5, entries[5]}}, &changed));
  EXPECT_EQ(index.KeptCount(), 7u);
  EXPECT_EQ(changed.size(), 6u);  // old and new of each
  ExpectSameAnswers(index, entries);
}

// ---- the control ----

// A box that counts how often it is drawn.
class TCountedBox : public TMyRectangle {
 public:
  using TMyRectangle::TMyRectangle;
  void Draw(TCanvas& Canvas) override {
    ++DrawCount;
    TMyRectangle::Draw(Canvas);
  }
  int DrawCount = 0;
};

struct RepaintRegion : ::testing::Test {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  std::vector<TCountedBox*> grid;

  RepaintRegion() {
    cad.GridOperation()->SetGridType(gNone);
    cad.SetSnap(false);
    // Ten by six small boxes of different colours, 40 px apart.
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 10; ++x) {
        const float l = x * 40 + 8, t = y * 48 + 8;
        auto* s = static_cast<TCountedBox*>(
            host.AddShape({{l, t}, {l + 20, t}, {l + 20, t + 20}, {l, t + 20}}, std::make_unique<TCountedBox>(&cad)));
        s->SetCaptionShow(false);
        s->Brush()->SetColor(TColor(0x102030 * (x + 1) + 0x0F0301 * y));
        grid.push_back(s);
      }
    // The first paint scans, the second builds the index that later paints follow.
    RenderControl(cad);
    RenderControl(cad);
    ResetCounts();
  }
  void ResetCounts() {
    for (TCountedBox* s : grid) s->DrawCount = 0;
  }
  // After a partial repaint the picture is the one a full repaint paints.
  void ExpectAsFullRepaint(const char* what) {
    cad.Update();
    const QImage partial = cad.FrontImage().copy();
    EXPECT_EQ(partial, RenderControl(cad)) << what;
  }
};

TEST_F(RepaintRegion, AShapeMovedByCodeRepaintsItsOldAndNewPlacesOnly) {
  for (int step = 0; step < 3; ++step) {
    cad.MoveShapeByCode(grid[11], 7, 5);
    cad.Update();
    EXPECT_EQ(grid[11]->DrawCount, 1) << step;
    EXPECT_EQ(grid.back()->DrawCount, 0) << step;  // far away: not painted
    EXPECT_EQ(grid[55]->DrawCount, 0) << step;
    ResetCounts();
    ExpectAsFullRepaint("move by code");
    ResetCounts();
  }
}

TEST_F(RepaintRegion, ADragReleaseRepaintsTheMovedShapeAndItsOutlinesOnly) {
  TCadMouse mouse(cad, false);
  mouse.Tool(SpSelecting);
  for (bool trace : {true, false}) {
    cad.SetDragTrace(trace);
    const TPoint from = Point(grid[12]->Points[0].X + 10, grid[12]->Points[0].Y + 10);
    mouse.Click(from);  // selects
    cad.Update();
    ResetCounts();
    mouse.Drag(from, Point(from.X + 13, from.Y + 9));
    cad.Update();
    EXPECT_EQ(grid[12]->Points[0].X, from.X - 10 + 13) << trace;
    EXPECT_GE(grid[12]->DrawCount, 1) << trace;
    EXPECT_EQ(grid.back()->DrawCount, 0) << trace;
    ExpectAsFullRepaint(trace ? "drag with outlines" : "drag");
    ResetCounts();
  }
}

TEST_F(RepaintRegion, ASelectionChangeRepaintsTheHandlesAreasOnly) {
  TCadMouse mouse(cad, false);
  mouse.Tool(SpSelecting);
  const TPoint a = Point(grid[0]->Points[0].X + 10, grid[0]->Points[0].Y + 10);
  const TPoint b = Point(grid[33]->Points[0].X + 10, grid[33]->Points[0].Y + 10);
  mouse.Click(a);
  ExpectAsFullRepaint("first selected");
  EXPECT_EQ(PixelOf(cad.FrontImage(), 8, 8), clLime);  // a handle of the first box
  ResetCounts();
  mouse.Click(b);
  cad.Update();
  EXPECT_EQ(grid.back()->DrawCount, 0);
  EXPECT_EQ(PixelOf(cad.FrontImage(), 8, 8), clBlack);  // its handle gone, its outline back
  ExpectAsFullRepaint("another selected");
  mouse.Click(Point(395, 295));  // empty space: nothing selected
  ExpectAsFullRepaint("none selected");
}

TEST_F(RepaintRegion, ShowingTheDrawingDifferentlyLeavesTheIndexAlone) {
  // Colours and layers shown repaint everything, but nothing of the shapes changed:
  // a partial repaint afterwards still culls through the index.
  cad.SetColorOfBackGround(clYellow);
  cad.HideLayer(0);
  cad.ShowLayer(0);
  ExpectAsFullRepaint("after view changes");
  ResetCounts();
  cad.Invalidate(Rect(0, 0, 30, 30));
  cad.Update();
  EXPECT_EQ(grid[0]->DrawCount, 1);
  EXPECT_EQ(grid.back()->DrawCount, 0);
}

}  // namespace
