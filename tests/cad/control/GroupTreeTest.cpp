// Groups inside groups: the work of an edit grows with the tree it touches, not
// with how deeply its groups nest, and no edit makes a tree deeper than drawing
// files load, so every drawing that saves loads again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CadHost.h"
#include "CadMouse.h"
#include "RenderHelper.h"
#include "components/Services.h"
#include "document/SafeFile.h"
#include "document/StreamHelpers.h"
#include "io/Streams.h"
#include "links/LinkLine.h"
#include "shapes/Ellipse.h"
#include "shapes/Group.h"
#include "shapes/Rectangle.h"

namespace {

// Painting works out boxes of its own for what it paints; these tests hold the
// edits' own walks, so their control paints nothing.
class TUnpaintedCAD : public TMyCAD {
 public:
  using TMyCAD::TMyCAD;

 protected:
  void Paint() override {}
};

TCadHost::TMakeControl Unpainted() {
  return [] { return std::make_unique<TUnpaintedCAD>(nullptr); };
}

// The lookups by list position that F makes: how much of the drawing it walked.
template <class F>
uint64_t Work(const TMyCAD& cad, F&& f) {
  const uint64_t before = cad.PositionLookups();
  f();
  return cad.PositionLookups() - before;
}

// What an edit of a tree of n shapes may cost: a few lookups per shape. A walk that
// goes up from every shape it met, again and again, costs twice as much per level;
// one that walks the tree below each of its groups costs the tree times its depth.
uint64_t Budget(size_t n) { return 16 * n + 64; }

// How many levels of members lie below Shape.
int Height(const TMyCAD& cad, const TMyShape* s) {
  int h = 0;
  for (uint32_t c : s->Children) h = std::max(h, 1 + Height(cad, cad.GetShapeByIndex(static_cast<int>(c))));
  return h;
}

std::string Describe(TMyCAD& cad) {
  TMemoryStream out;
  EXPECT_TRUE(cad.SaveToStream(out));
  const std::vector<uint8_t> b = out.Bytes();
  return std::string(b.begin(), b.end());
}

// The shapes by number, each with its group and members by number, for a drawing
// that may not save: an undo brings shapes back in an order of its own.
std::string Snapshot(const TMyCAD& cad) {
  std::map<int32_t, std::string> byNumber;
  const auto number = [&](int64_t index) {
    const TMyShape* s = cad.GetShapeByIndex(static_cast<int>(index));
    return s ? std::to_string(s->Number) : std::string("-");
  };
  for (const auto& s : cad.Shapes) {
    std::string line = s->ClassName() + " in " + number(s->ParentIndex) + " [";
    for (uint32_t c : s->Children) line += number(c) + " ";
    line += "]";
    for (const TMyPoint& p : s->Points) line += " " + std::to_string(p.X) + "," + std::to_string(p.Y);
    byNumber[s->Number] = line;
  }
  std::string out;
  for (const auto& [n, line] : byNumber) out += std::to_string(n) + " " + line + "\n";
  return out;
}

// A rectangle grouped with one more ellipse again and again through the Group
// command, as a user nests groups; each grouping is held to the budget of the tree
// it makes. The top group.
TMyShape* NestByCommand(TMyCAD& cad, int levels) {
  int top = cad.AddShapeByCode(&cad, SpRectangle, "", {{10, 10}, {60, 10}, {60, 40}, {10, 40}}, 0, "");
  for (int level = 1; level <= levels; ++level) {
    const float x = 70 + float(level % 20) * 6;
    const int extra = cad.AddShapeByCode(&cad, SpEllipse, "", {{x, 50}, {x + 5, 50}, {x + 5, 55}, {x, 55}}, 0, "");
    cad.ClearSelection();
    cad.SelectShape(cad.GetShapeByNumber(top));
    cad.SelectShape(cad.GetShapeByNumber(extra));
    const uint64_t work = Work(cad, [&] { top = cad.GroupSelectedShapes(); });
    EXPECT_GE(top, 0) << "level " << level;
    // Stops at the first level that costs more, before the work doubles out of reach.
    if (work > Budget(cad.Shapes.size())) {
      ADD_FAILURE() << "grouping level " << level << " of " << cad.Shapes.size() << " shapes took " << work
                    << " lookups";
      return nullptr;
    }
  }
  return cad.GetShapeByNumber(top);
}

// The same tree made directly, level by level, with Levels groups above the rectangle.
TMyShape* NestDirectly(TCadHost& host, int levels) {
  TMyShape* top = host.AddShapeOf<TMyRectangle>({{10, 10}, {60, 10}, {60, 40}, {10, 40}});
  for (int level = 1; level <= levels; ++level) {
    const float x = 70 + float(level % 20) * 6;
    TMyShape* extra = host.AddShapeOf<TMyEllipse>({{x, 50}, {x + 5, 50}, {x + 5, 55}, {x, 55}});
    TMyShape* group = host.AddShapeOf<TMyGroup>({{10, 10}, {200, 10}, {200, 55}, {10, 55}});
    TCadHost::MakeGroup(group, {top, extra});
    top = group;
  }
  return top;
}

class GroupTree : public testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("grouptree-" + std::to_string(getpid()) + "-" +
                               testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string File(const char* name) const { return (dir / name).string(); }
};

TEST_F(GroupTree, FortyLevelsAreGroupedMovedCopiedPastedSavedAndLoadedInProportionToTheTree) {
  TCadHost host(Unpainted());
  TMyCAD& cad = host.CAD();
  const int levels = 40;
  TMyShape* top = NestByCommand(cad, levels);
  ASSERT_NE(top, nullptr);
  const int topNumber = top->Number;
  const size_t n = cad.Shapes.size();
  ASSERT_EQ(n, size_t(2 * levels + 1));
  ASSERT_EQ(Height(cad, top), levels);
  TMyShape* rectangle = cad.GetShapeByIndex(0);

  // Dragged with the mouse: the whole tree moves, as one undo step.
  cad.ClearSelection();
  TCadMouse mouse(cad, false);
  mouse.Tool(SpSelecting);
  const float x0 = rectangle->Points[0].X, y0 = rectangle->Points[0].Y;
  const uint64_t drag = Work(cad, [&] { mouse.Drag({30, 20}, {70, 60}); });
  EXPECT_LE(drag, Budget(n));
  ASSERT_EQ(cad.Selection, TArrMyShape{top});
  const float dx = rectangle->Points[0].X - x0, dy = rectangle->Points[0].Y - y0;
  EXPECT_NE(dx, 0.f);
  EXPECT_EQ(top->Points[0].X - 10, dx);
  EXPECT_EQ(top->Points[0].Y - 10, dy);

  // Moved by code.
  EXPECT_LE(Work(cad, [&] { cad.MoveShapeByCode(top, 5, 5); }), Budget(n));
  EXPECT_EQ(rectangle->Points[0].X - x0, dx + 5);

  // Copied and pasted: a second tree of forty levels, one undo step.
  EXPECT_LE(Work(cad, [&] {
              cad.CopyToClipboard();
              cad.PasteFromClipboard();
            }),
            Budget(n));
  ASSERT_EQ(cad.Shapes.size(), 2 * n);
  ASSERT_EQ(cad.Selection.size(), 1u);
  EXPECT_EQ(Height(cad, cad.Selection.front()), levels);
  EXPECT_EQ(cad.Selection.front()->ListIndex, int(2 * n - 1));
  ASSERT_GE(cad.UndoStore.size(), 2u);
  EXPECT_EQ(cad.UndoStore.back().ActionName, "ACT_ADD");
  EXPECT_NE(cad.UndoStore[cad.UndoStore.size() - 2].Step, cad.UndoStore.back().Step);

  // Undone, deleted and brought back.
  EXPECT_LE(Work(cad, [&] { cad.Undo(); }), Budget(2 * n));
  EXPECT_EQ(cad.Shapes.size(), n);
  cad.ClearSelection();
  cad.SelectShape(top);
  EXPECT_LE(Work(cad, [&] { EXPECT_TRUE(cad.DeleteSelectedShapes()); }), Budget(n));
  EXPECT_TRUE(cad.Shapes.empty());
  EXPECT_LE(Work(cad, [&] { cad.Undo(); }), Budget(n));
  ASSERT_EQ(cad.Shapes.size(), n);
  TMyShape* back = cad.GetShapeByNumber(topNumber);
  ASSERT_NE(back, nullptr);
  ASSERT_FALSE(back->HasParent());
  EXPECT_EQ(Height(cad, back), levels);

  // Saved, loaded and imported as a block.
  const std::string file = File("forty.qirn");
  uint64_t work = Work(cad, [&] { ASSERT_TRUE(cad.SaveToFile(file)); });
  EXPECT_LE(work, Budget(n));
  TCadHost loaded(Unpainted());
  work = Work(loaded.CAD(), [&] { ASSERT_TRUE(loaded.CAD().LoadFromFile(file)); });
  EXPECT_LE(work, Budget(n));
  EXPECT_EQ(Describe(loaded.CAD()), Describe(cad));
  TCadHost imported(Unpainted());
  work = Work(imported.CAD(), [&] { ASSERT_TRUE(imported.CAD().LoadBlockFromFile(file, 1)); });
  EXPECT_LE(work, Budget(n));
  ASSERT_EQ(imported.CAD().Shapes.size(), n);
  EXPECT_EQ(Height(imported.CAD(), imported.CAD().Selection.front()), levels);

  // Ungrouped level by level from the top, each in proportion to what is left.
  TMyShape* g = loaded.CAD().Shapes.back().get();
  for (int level = levels; level > levels - 3; --level) {
    TMyShape* inner = loaded.CAD().GetShapeByIndex(static_cast<int>(g->Children.front()));
    const int innerNumber = inner->Number;
    EXPECT_LE(Work(loaded.CAD(), [&] { loaded.CAD().UngroupShape(g, true); }), Budget(n));
    g = loaded.CAD().GetShapeByNumber(innerNumber);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Height(loaded.CAD(), g), level - 1);
  }
}

TEST_F(GroupTree, ADrawingOfTheDeepestNestingLoadsAndImportsAsABlock) {
  const std::string file = File("deepest.qirn");
  size_t n = 0;
  {
    TCadHost host(Unpainted());
    NestDirectly(host, kMaxGroupDepth);
    n = host.CAD().Shapes.size();
    ASSERT_TRUE(host.CAD().SaveToFile(file));
  }
  TCadHost loaded(Unpainted());
  ASSERT_TRUE(loaded.CAD().LoadFromFile(file));
  EXPECT_EQ(Height(loaded.CAD(), loaded.CAD().Shapes.back().get()), kMaxGroupDepth);

  TCadHost host(Unpainted());
  TMyCAD& cad = host.CAD();
  host.AddShapeOf<TMyRectangle>({{300, 200}, {320, 200}, {320, 220}, {300, 220}});
  const uint64_t work = Work(cad, [&] { ASSERT_TRUE(cad.LoadBlockFromFile(file, 0)); });
  EXPECT_LE(work, Budget(n));
  ASSERT_EQ(cad.Shapes.size(), n + 1);
  ASSERT_EQ(cad.Selection.size(), 1u);
  EXPECT_EQ(Height(cad, cad.Selection.front()), kMaxGroupDepth);
  EXPECT_EQ(cad.UndoStore.size(), 1u);
  // Dragged, copied, pasted and saved whole, and it loads again.
  TCadMouse mouse(cad, false);
  mouse.Tool(SpSelecting);
  cad.ClearSelection();
  EXPECT_LE(Work(cad, [&] { mouse.Drag({30, 20}, {40, 30}); }), Budget(n));
  EXPECT_LE(Work(cad, [&] {
              cad.CopyToClipboard();
              cad.PasteFromClipboard();
            }),
            Budget(n));
  EXPECT_EQ(cad.Shapes.size(), 2 * n + 1);
  TMemoryStream saved;
  ASSERT_TRUE(cad.SaveToStream(saved));
  TCadHost again;
  TMemoryStream in(saved.Bytes());
  EXPECT_TRUE(again.CAD().LoadFromStream(in));
  EXPECT_EQ(again.CAD().Shapes.size(), 2 * n + 1);
  // Undone: the paste, the drag, then the import.
  EXPECT_LE(Work(cad, [&] { cad.Undo(); }), Budget(2 * n));
  EXPECT_LE(Work(cad, [&] { cad.Undo(); }), Budget(n));
  EXPECT_LE(Work(cad, [&] { cad.Undo(); }), Budget(n));
  EXPECT_EQ(cad.Shapes.size(), 1u);
}

// A paint measures the boxes of a tree once per shape too: a group's box holds its
// members', and is made from theirs instead of walking its tree again.
TEST_F(GroupTree, APaintOfTheDeepestNestingMeasuresEachShapeOnce) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TMyShape* top = NestDirectly(host, 256);
  const size_t n = cad.Shapes.size();
  TMyShape* rectangle = cad.GetShapeByIndex(0);
  // Every box worked out, as after a host's Invalidate.
  QImage image;
  EXPECT_LE(Work(cad, [&] { image = RenderControl(cad); }), Budget(n));
  EXPECT_EQ(PixelOf(image, 30, 10), clBlack);  // the rectangle's top edge
  // Moved by code: the next paint moves the whole tree in its index.
  cad.MoveShapeByCode(top, 0, 20);
  EXPECT_LE(Work(cad, [&] { cad.Update(); }), Budget(n));
  image = cad.FrontImage().copy();
  EXPECT_EQ(rectangle->Points[0].Y, 30.f);
  EXPECT_EQ(PixelOf(image, 30, 30), clBlack);
  EXPECT_EQ(PixelOf(image, 30, 10), clWhite);
}

// A style set on a group reaches every shape of its tree, each once. A member used
// to hand on each pen, brush and font change it took, walking its own tree again for
// every one: twice the work at each level down, so that a group sixteen levels deep
// cost tens of thousands of walks and forty levels hung the program. The last tree
// is one a host made far deeper than files load.
TEST_F(GroupTree, AStyleSetOnTheTopGroupReachesEveryShapeOnceAtAnyDepth) {
  struct Change {
    const char* what;
    std::function<void(TMyShape&)> set;
    std::function<bool(const TMyShape&)> taken;
  };
  const std::vector<Change> changes = {
      {"pen colour", [](TMyShape& s) { s.Pen()->SetColor(clRed); }, [](const TMyShape& s) { return s.Pen()->Color() == clRed; }},
      {"brush colour", [](TMyShape& s) { s.Brush()->SetColor(clBlue); },
       [](const TMyShape& s) { return s.Brush()->Color() == clBlue; }},
      {"font size", [](TMyShape& s) { s.Font()->SetSize(20); }, [](const TMyShape& s) { return s.Font()->Size() == 20; }},
      {"gradient colour", [](TMyShape& s) { s.SetColorBegin(clLime); },
       [](const TMyShape& s) { return s.ColorBegin() == clLime; }},
  };
  for (const int levels : {16, 20 * kMaxGroupDepth}) {
    TCadHost host(Unpainted());
    TMyCAD& cad = host.CAD();
    TMyShape* top = NestDirectly(host, levels);
    const size_t n = cad.Shapes.size();
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(change.what) + " at " + std::to_string(levels) + " levels");
      ASSERT_LE(Work(cad, [&] { change.set(*top); }), Budget(n));
      size_t taken = 0;
      for (const auto& s : cad.Shapes) taken += change.taken(*s) ? 1 : 0;
      EXPECT_EQ(taken, n);
    }
  }
}

TEST_F(GroupTree, GroupingPastTheDepthFilesLoadIsRefusedAndEverythingThatSavesLoadsAgain) {
  TCadHost host(Unpainted());
  TMyCAD& cad = host.CAD();
  TMyShape* top = NestDirectly(host, kMaxGroupDepth - 1);
  // One level more is still what files load.
  const int extra = cad.AddShapeByCode(&cad, SpEllipse, "", {{5, 5}, {8, 5}, {8, 8}, {5, 8}}, 0, "");
  const int deepest = cad.GroupShapes({top, cad.GetShapeByNumber(extra)}, true);
  ASSERT_GE(deepest, 0);
  top = cad.GetShapeByNumber(deepest);
  EXPECT_EQ(Height(cad, top), kMaxGroupDepth);
  EXPECT_TRUE(host.Messages().Calls.empty());

  // The next level is refused with a message, and nothing changes.
  const int another = cad.AddShapeByCode(&cad, SpEllipse, "", {{9, 5}, {12, 5}, {12, 8}, {9, 8}}, 0, "");
  cad.ClearSelection();
  cad.SelectShape(top);
  cad.SelectShape(cad.GetShapeByNumber(another));
  const std::string before = Describe(cad);
  const size_t steps = cad.UndoStore.size();
  const TArrMyShape selected = cad.Selection;
  EXPECT_EQ(cad.GroupSelectedShapes(), -1);
  ASSERT_EQ(host.Messages().Texts().size(), 1u);
  EXPECT_NE(host.Messages().Texts().front().find(std::to_string(kMaxGroupDepth)), std::string::npos);
  EXPECT_EQ(Describe(cad), before);
  EXPECT_EQ(cad.UndoStore.size(), steps);
  EXPECT_EQ(cad.Selection, selected);

  // What is there saves and loads again, whole; so does a copy pasted beside it.
  cad.ClearSelection();
  cad.SelectShape(top);
  cad.CopyToClipboard();
  cad.PasteFromClipboard();
  ASSERT_EQ(cad.Selection.size(), 1u);
  EXPECT_EQ(Height(cad, cad.Selection.front()), kMaxGroupDepth);
  TMemoryStream saved;
  ASSERT_TRUE(cad.SaveToStream(saved));
  TCadHost again;
  TMemoryStream in(saved.Bytes());
  EXPECT_TRUE(again.CAD().LoadFromStream(in));
  EXPECT_EQ(Describe(again.CAD()), Describe(cad));
}

// A host may write members deeper than files load: every edit still takes the
// whole tree, at one level past the bound and far beyond it.
TEST_F(GroupTree, EditsOfAHostsTreeDeeperThanFilesLoadTakeTheWholeTree) {
  for (const int levels : {kMaxGroupDepth + 1, 20 * kMaxGroupDepth}) {
    SCOPED_TRACE(std::to_string(levels) + " levels");
    TCadHost host(Unpainted());
    TMyCAD& cad = host.CAD();
    TMyShape* top = NestDirectly(host, levels);
    const int topNumber = top->Number;
    const size_t n = cad.Shapes.size();
    TMyShape* rectangle = cad.GetShapeByIndex(0);
    EXPECT_EQ(cad.GetTopGroup(rectangle), top);

    // Clicked on the rectangle: the top group is selected, and a drag moves it all.
    TCadMouse mouse(cad, false);
    mouse.Tool(SpSelecting);
    mouse.Click({30, 20});
    ASSERT_EQ(cad.Selection, TArrMyShape{top});
    const TMyPoint before = rectangle->Points[0];
    EXPECT_LE(Work(cad, [&] { mouse.Drag({30, 20}, {70, 60}); }), Budget(n));
    EXPECT_EQ(rectangle->Points[0].X - before.X, top->Points[0].X - 10);
    EXPECT_NE(rectangle->Points[0].X, before.X);
    EXPECT_EQ(rectangle->Points[0].Y - before.Y, top->Points[0].Y - 10);

    // Moved, turned, flipped and locked by code.
    const TMyPoint moved = rectangle->Points[0];
    cad.MoveShapeTree(top, 5, 7);
    EXPECT_EQ(rectangle->Points[0], (TMyPoint{moved.X + 5, moved.Y + 7}));
    const std::vector<TMyPoint> points = rectangle->Points;
    cad.FlipShapeHorz(top);
    EXPECT_NE(rectangle->Points, points);
    cad.RotateShape(top, TMyPoint{0, 0}, 0.5);
    EXPECT_NE(rectangle->Angle(), 0.f);
    cad.LockShape(top, true);
    EXPECT_TRUE(rectangle->Locked());
    cad.LockShape(top, false);
    EXPECT_FALSE(rectangle->Locked());

    // Deleted whole and brought back whole.
    const std::string drawn = Snapshot(cad);
    cad.ClearSelection();
    cad.SelectShape(top);
    EXPECT_LE(Work(cad, [&] { EXPECT_TRUE(cad.DeleteSelectedShapes()); }), Budget(n));
    EXPECT_TRUE(cad.Shapes.empty());
    cad.Undo();
    ASSERT_EQ(cad.Shapes.size(), n);
    EXPECT_EQ(Snapshot(cad), drawn);
    EXPECT_TRUE(cad.DeleteShapeByNumber(topNumber, false));
    EXPECT_TRUE(cad.Shapes.empty());
  }
}

// A link line on the deepest member of a host's tree follows a move of the top
// group, however far below it that member lies.
TEST_F(GroupTree, ALinkLineOnTheDeepestMemberFollowsAMoveOfTheTopGroup) {
  TCadHost host(Unpainted());
  TMyCAD& cad = host.CAD();
  TMyShape* top = NestDirectly(host, 5 * kMaxGroupDepth);
  TMyShape* rectangle = cad.GetShapeByIndex(0);
  rectangle->LinkPoints = {{60, 25}};
  TMyShape* other = host.AddShapeOf<TMyRectangle>({{400, 300}, {450, 300}, {450, 340}, {400, 340}});
  other->LinkPoints = {{400, 320}};
  ASSERT_GE(cad.AddLinkLineByCode("Wire", rectangle, 0, other, 0), 0);
  auto* line = dynamic_cast<TMyLinkLine*>(cad.GetShapeByIndex(cad.GetShapeCount() - 1));
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->Points.front(), (TMyPoint{60, 25}));

  cad.MoveShapeByCode(top, 30, 40);
  EXPECT_EQ(rectangle->LinkPoints[0], (TMyPoint{90, 65}));
  EXPECT_EQ(line->Points.front(), (TMyPoint{90, 65}));
  EXPECT_EQ(line->Points.back(), (TMyPoint{400, 320}));
}

// A drawing saves only what opens again: a host's tree one level deeper than files
// load is refused with a message naming the bound, and the file keeps what it held.
TEST_F(GroupTree, AHostsTreeDeeperThanFilesLoadIsNotSavedAndTheFileStaysAsItWas) {
  TCadHost host(Unpainted());
  TMyCAD& cad = host.CAD();
  TMyShape* top = NestDirectly(host, kMaxGroupDepth);
  const std::string file = File("deep.qirn");
  ASSERT_TRUE(cad.SaveToFile(file));
  {
    TCadHost loaded(Unpainted());
    ASSERT_TRUE(loaded.CAD().LoadFromFile(file));
    EXPECT_EQ(Describe(loaded.CAD()), Describe(cad));
  }
  std::ifstream in(file, std::ios::binary);
  const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(saved.empty());

  TMyShape* group = host.AddShapeOf<TMyGroup>({{10, 10}, {200, 10}, {200, 55}, {10, 55}});
  TCadHost::MakeGroup(group, {top});
  cad.Modified = true;
  EXPECT_FALSE(cad.SaveToFile(file));
  ASSERT_EQ(host.Messages().Texts().size(), 1u);
  EXPECT_NE(host.Messages().Texts().front().find(std::to_string(kMaxGroupDepth)), std::string::npos);
  EXPECT_NE(LastSafeFileError().find("deep.qirn"), std::string::npos);
  EXPECT_TRUE(cad.Modified);
  std::ifstream again(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()), saved);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

  // Written to a stream, it writes nothing.
  TMemoryStream out;
  EXPECT_FALSE(cad.SaveToStream(out));
  EXPECT_EQ(out.Size(), 0);
  EXPECT_EQ(host.Messages().Texts().size(), 2u);
}

TEST_F(GroupTree, APasteOfTreesDeeperThanFilesLoadIsRefusedWholeWithAMessage) {
  TCadHost host(Unpainted());
  TMyCAD& cad = host.CAD();
  // Made by a host writing the members itself, past what the Group command allows.
  TMyShape* top = NestDirectly(host, kMaxGroupDepth + 1);
  cad.ClearSelection();
  cad.SelectShape(top);
  cad.CopyToClipboard();
  ASSERT_EQ(cad.GetClipboardCount(), cad.GetShapeCount());
  const size_t shapes = cad.Shapes.size();
  const int32_t next = cad.NextShapeNumber;
  cad.PasteFromClipboard();
  EXPECT_EQ(cad.Shapes.size(), shapes);
  EXPECT_EQ(cad.NextShapeNumber, next);
  EXPECT_EQ(cad.Selection, TArrMyShape{top});
  EXPECT_TRUE(cad.UndoStore.empty());
  EXPECT_EQ(host.Messages().Texts().size(), 1u);
}

}  // namespace
