/*
 * Checks TMyCAD::LoadBlockFromFile, which merges the shapes, layers and settings of a saved
 * drawing file into the open drawing. Each test writes its bytes into its own temporary directory
 * through File, either from TDrawingValues with WriteDrawing or as raw or damaged bytes. The mode
 * argument decides where the block's shapes go: mode 0 puts them on the current layer, mode 1
 * matches block layers to drawing layers by position, and mode 2 keeps the stored ids. The tests
 * cover renumbering, the selection, the single undo step an import adds and how the file's
 * settings apply. A refused or failed import must leave the drawing, its undo history and its
 * flags unchanged.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "CadHost.h"
#include "DrawingFixtures.h"
#include "LinkFixtures.h"
#include "io/Streams.h"
#include "document/StreamHelpers.h"
#include "shapes/Rectangle.h"

using namespace fixtures;

namespace {

// The name, number and list index all follow number; the corners run from (l, t) to (r, b) on
// layer id layer.
TRecordValues Box(int32_t number, int32_t layer, float l, float t, float r, float b) {
  TRecordValues v;
  v.Name = "Shape" + std::to_string(number);
  v.Number = number;
  v.ListIndex = number;
  v.LayerId = layer;
  v.Points = {{l, t}, {r, t}, {r, b}, {l, b}};
  return v;
}

// A block file the loader must refuse, and whether the user is told why.
struct TDamagedBlock {
  const char* Name;
  std::vector<uint8_t> Bytes;
  // Set only by the too-deep case below, the one refusal that shows a message.
  bool Told = false;
};

// The drawing's file damaged after its settings: cut short, naming a member beyond
// the block, and holding a class no one knows (its first two shapes are altered).
std::vector<TDamagedBlock> DamagedCopies(const TDrawingValues& d) {
  std::vector<uint8_t> cut = WriteDrawing(d);
  // Dropping the last 10 bytes ends the file inside its shape data.
  cut.resize(cut.size() - 10);
  TDrawingValues badChild = d;
  // Child index 9 lies beyond the two shapes the block holds.
  badChild.Shapes[0].second.Children = {9};
  TDrawingValues unknownClass = d;
  unknownClass.Shapes[1].first = "TMyTeapot";
  return {{"cut short", cut}, {"member beyond the block", WriteDrawing(badChild)},
          {"unknown class", WriteDrawing(unknownClass)}};
}

class BlockLoad : public testing::Test {
 protected:
  TCadHost host;
  TMyCAD& cad = host.CAD();
  // The process id and the test name go into the directory name, so separate runs and tests do not
  // share files; TearDown removes the directory.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("blockload-" + std::to_string(getpid()) + "-" +
                               testing::UnitTest::GetInstance()->current_test_info()->name());

  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Writes in binary and returns the path; the default name means a later call in the same test
  // overwrites the earlier file.
  std::string File(const std::vector<uint8_t>& bytes, const std::string& name = "block.qirn") {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  std::string File(const TDrawingValues& d) { return File(WriteDrawing(d)); }

  // Adds a 5 x 5 rectangle at (l, t), an existing shape the import must leave alone.
  TMyShape* Existing(float l, float t) {
    return host.AddShapeOf<TMyRectangle>({{l, t}, {l + 5, t}, {l + 5, t + 5}, {l, t + 5}});
  }
};

TEST_F(BlockLoad, ModeZeroAddsTheShapesOnTheCurrentLayerAsOneSelectedStep) {
  Existing(0, 0);
  Existing(10, 0);
  cad.SaveUndoStep(TArrMyShape{cad.GetShapeByIndex(0)}, "ACT_CHANGE");
  const int second = cad.AddLayer("Second", true);
  TDrawingValues d;
  d.Layers = {{"Layer0", 0, 1}, {"Other", 7, 1}};
  d.Shapes = {{"TMyRectangle", Box(0, 0, 1, 2, 3, 4)}, {"TMyRectangle", Box(1, 7, 5, 6, 7, 8)}};

  // Mode 0 puts both block shapes, with layer ids 0 and 7, on the current layer, which the
  // AddLayer call above made "Second".
  ASSERT_TRUE(cad.LoadBlockFromFile(File(d), 0));
  ASSERT_EQ(cad.GetShapeCount(), 4);
  for (int i = 2; i < 4; ++i) {
    TMyShape* s = cad.GetShapeByIndex(i);
    EXPECT_EQ(s->LayerId, second);
    // Numbers and names continue after the two existing shapes, so the imports become 2 and 3,
    // Shape2 and Shape3, instead of the block's own 0 and 1.
    EXPECT_EQ(s->Number, i);
    EXPECT_EQ(s->Name(), "Shape" + std::to_string(i));
    EXPECT_NE(cad.IndexOfSelected(s), -1);
  }
  EXPECT_EQ(cad.GetShapeByIndex(2)->Points[0], (TMyPoint{1, 2}));  // in place, no shift
  EXPECT_EQ(cad.GetSelectedCount(), 2);
  EXPECT_TRUE(cad.ClipboardShapes.empty());
  EXPECT_TRUE(cad.Modified);
  EXPECT_EQ(cad.Zoom(), 1.0);
  // The store held a step before; now it holds only the import.
  ASSERT_EQ(cad.UndoStore.size(), 2u);
  EXPECT_EQ(cad.UndoStore.front().Step, 0);
  EXPECT_EQ(cad.UndoStore.back().Step, 0);
  EXPECT_EQ(cad.UndoStore.back().ActionName, "ACT_ADD");
  // A single Undo removes both imported shapes.
  cad.Undo();
  EXPECT_EQ(cad.GetShapeCount(), 2);
}

TEST_F(BlockLoad, ModeOneMatchesBlockLayersToDrawingLayersByPosition) {
  struct TCase {
    const char* Name;
    std::vector<std::string> DrawingLayers;  // beyond Layer0
    std::vector<TLayerValues> BlockLayers;
    int32_t ShapeLayer;
    // Expected: the name of the drawing layer the shape lands on, and the layers afterwards.
    std::string Lands;
    size_t LayersAfter;
  };
  // A block layer at a position the drawing lacks becomes a new layer named "Block" plus its name.
  // Where that position exists, the shape lands on the drawing's layer there. Id 300 matches
  // through its low byte 44 in one case, and matches a layer with id 300 itself in the next. With
  // no matching block layer, or with the new name taken, the shape goes to the current layer, the
  // last one added here.
  const TCase cases[] = {
      {"new layer for Doors", {}, {{"Layer0", 0, 1}, {"Doors", 3, 1}}, 3, "BlockDoors", 2},
      {"block Layer0 on drawing Layer0", {}, {{"Layer0", 0, 1}, {"Doors", 3, 1}}, 0, "Layer0", 2},
      {"position 1 exists", {"Walls"}, {{"Layer0", 0, 1}, {"Doors", 3, 1}}, 3, "Walls", 2},
      {"low byte of the shape's id", {"Walls"}, {{"Layer0", 0, 1}, {"Doors", 44, 1}}, 300, "Walls", 2},
      {"a layer id above 255 matches itself", {"Walls"}, {{"Layer0", 0, 1}, {"Doors", 300, 1}}, 300, "Walls", 2},
      {"no block layer: the current layer", {"Walls"}, {{"Layer0", 0, 1}}, 9, "Walls", 2},
      {"name in use: the current layer", {"BlockDoors"}, {{"Layer0", 0, 1}, {"A", 1, 1}, {"Doors", 3, 1}}, 3,
       "BlockDoors", 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCadHost h;
    TMyCAD& cad = h.CAD();
    for (const std::string& n : c.DrawingLayers) cad.AddLayer(n, true);
    int added = 0;
    cad.OnNewLayer = [&](int, const std::string&, bool) { ++added; };
    TDrawingValues d;
    d.Layers = c.BlockLayers;
    d.Shapes = {{"TMyRectangle", Box(0, c.ShapeLayer, 0, 0, 5, 5)}};
    ASSERT_TRUE(cad.LoadBlockFromFile(File(d), 1));
    EXPECT_EQ(cad.Layers.size(), c.LayersAfter);
    // Layers added by the import: the layers afterwards, less Layer0 and the case's own, so 2 - 1
    // - 0 = 1 for the new Doors layer.
    EXPECT_EQ(added, static_cast<int>(c.LayersAfter - 1 - c.DrawingLayers.size()));
    std::string lands;
    cad.GetLayerNameById(cad.GetShapeByIndex(0)->LayerId, lands);
    EXPECT_EQ(lands, c.Lands);
  }
}

TEST_F(BlockLoad, OtherModesKeepTheStoredLayerIds) {
  TDrawingValues d;
  d.Shapes = {{"TMyRectangle", Box(0, 5, 0, 0, 5, 5)}};
  // Mode 2 keeps the stored layer id 5 as written.
  ASSERT_TRUE(cad.LoadBlockFromFile(File(d), 2));
  EXPECT_EQ(cad.GetShapeByIndex(0)->LayerId, 5);
}

TEST_F(BlockLoad, GroupsOfTheBlockArriveAsGroupsAtTheirNewPlaces) {
  Existing(0, 0);
  TDrawingValues d;
  TRecordValues g = Box(0, 0, 0, 0, 20, 5), a = Box(1, 0, 0, 0, 5, 5), b = Box(2, 0, 15, 0, 20, 5);
  g.Children = {1, 2};
  a.ParentIndex = b.ParentIndex = 0;
  d.Shapes = {{"TMyGroup", g}, {"TMyRectangle", a}, {"TMyRectangle", b}};
  // The block's child indices 1, 2 and parent 0 become 2, 3 and 1 once they sit behind the
  // existing shape at index 0.
  ASSERT_TRUE(cad.LoadBlockFromFile(File(d), 0));
  ASSERT_EQ(cad.GetShapeCount(), 4);
  EXPECT_EQ(cad.GetShapeByIndex(1)->Children, (TMyShapeNo{2, 3}));
  EXPECT_EQ(cad.GetShapeByIndex(2)->ParentIndex, 1);
  EXPECT_EQ(cad.GetShapeByIndex(3)->ParentIndex, 1);
  // Only the group is selected, not its members.
  EXPECT_EQ(cad.Selection, (TArrMyShape{cad.GetShapeByIndex(1)}));
  cad.Undo();
  EXPECT_EQ(cad.GetShapeCount(), 1);
}

TEST_F(BlockLoad, SettingsOfTheFileReplaceTheDrawingsButTheControlNeverShrinks) {
  cad.UserData()->Add("keep", "1");
  cad.SetZoom(2.0);
  cad.SetBounds(0, 0, 400, 300);
  TDrawingValues d;
  d.Background = clYellow;
  d.Width = 100;
  d.Height = 900;
  d.UserData = {{"keep", "2"}, {"new", "3"}};
  d.ControlTag = 42;
  d.Ratio = 2.5;
  // Background, tag, ratio and height come from the file. Width stays 400 because the file's 100
  // is smaller than the control, and zoom returns to 1.0. User data merges: "keep" holds the
  // drawing's 1 and "new" is appended.
  ASSERT_TRUE(cad.LoadBlockFromFile(File(d), 0));
  EXPECT_EQ(cad.ColorOfBackGround(), clYellow);
  EXPECT_EQ(cad.Width(), 400);
  EXPECT_EQ(cad.Height(), 900);
  EXPECT_EQ(cad.Zoom(), 1.0);
  EXPECT_EQ(cad.Tag(), 42);
  EXPECT_EQ(cad.Ratio(), 2.5);
  ASSERT_EQ(cad.UserData()->Items.size(), 2u);
  EXPECT_EQ(cad.UserData()->Items[0].Value, "1");
  EXPECT_EQ(cad.UserData()->Items[1].Key, "new");
}

TEST_F(BlockLoad, TheDrawingsShapesKeepTheirNamesAndCaptions) {
  TMyShape* a = Existing(0, 0);
  a->SetCaption("");
  TMyShape* b = Existing(10, 0);
  b->SetCaption("Door");
  TDrawingValues good;
  good.Shapes = {{"TMyRectangle", Box(0, 0, 0, 0, 5, 5)}};
  std::vector<uint8_t> cut = WriteDrawing(good);
  cut.resize(cut.size() - 3);
  // The same checks run on a sound file and on one cut 3 bytes short.
  for (const auto& bytes : {WriteDrawing(good), cut}) {
    cad.LoadBlockFromFile(File(bytes), 0);
    EXPECT_EQ(a->Name(), "Shape0");
    EXPECT_EQ(a->Caption(), "");
    EXPECT_EQ(b->Name(), "Shape1");
    EXPECT_EQ(b->Caption(), "Door");
  }
}

TEST_F(BlockLoad, AFileThatIsRefusedOrDamagedAddsNothing) {
  Existing(0, 0);
  cad.SaveUndoStep(TArrMyShape{cad.GetShapeByIndex(0)}, "ACT_CHANGE");
  TDrawingValues d;
  d.Shapes = {{"TMyRectangle", Box(0, 0, 0, 0, 5, 5)}, {"TMyRectangle", Box(1, 0, 0, 0, 5, 5)}};
  // An empty drawing whose last four bytes are overwritten, so the shape count read there promises
  // more shapes than the file holds.
  std::vector<uint8_t> huge = WriteDrawing(TDrawingValues{});
  huge.resize(huge.size() - 4);
  for (uint8_t b : {0xFF, 0xFF, 0xFF, 0x7F}) huge.push_back(b);

  std::vector<TDamagedBlock> cases = DamagedCopies(d);
  cases.insert(cases.begin(), {"not a drawing", std::vector<uint8_t>(100, 'x')});
  cases.push_back({"shape count beyond the data", huge});
  for (const auto& c : cases) {
    // A refused import leaves the modified flag as it was, either way.
    for (bool modified : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.Name << (modified ? ", modified" : ", unmodified"));
      cad.Modified = modified;
      EXPECT_FALSE(cad.LoadBlockFromFile(File(c.Bytes), 0));
      EXPECT_EQ(cad.Modified, modified);
      EXPECT_EQ(cad.GetShapeCount(), 1);
      EXPECT_TRUE(cad.ClipboardShapes.empty());
      // Loading is cleared after each attempt, whether the import was refused or failed.
      EXPECT_FALSE(cad.Loading);
    }
  }
  // A refused or failed read leaves the undo history as it was.
  EXPECT_EQ(cad.UndoStore.size(), 1u);
}

TEST_F(BlockLoad, FileErrorsOfTheSignatureTestReachTheCaller) {
  // A missing file throws EFOpenError, and a short file of spaces throws EReadError; both come out
  // of LoadBlockFromFile rather than as a false return.
  EXPECT_THROW(cad.LoadBlockFromFile((dir / "missing.qirn").string(), 0), EFOpenError);
  EXPECT_THROW(cad.LoadBlockFromFile(File(std::vector<uint8_t>(20, ' ')), 0), EReadError);
  EXPECT_FALSE(cad.Modified);
}

TEST_F(BlockLoad, ADrawingWithoutLayersRefusesTheBlock) {
  cad.Layers.clear();
  TDrawingValues d;
  d.Shapes = {{"TMyRectangle", Box(0, 0, 0, 0, 5, 5)}};
  // With every layer cleared the block has nowhere to land, so it is refused with a message and
  // Modified stays false.
  EXPECT_FALSE(cad.LoadBlockFromFile(File(d), 0));
  EXPECT_EQ(cad.GetShapeCount(), 0);
  EXPECT_FALSE(cad.Modified);
  EXPECT_FALSE(host.Messages().Calls.empty());
}

// A drawing of a rectangle with one link point, a second rectangle and a link
// line from the first rectangle's link point, damaged by Damage, as a file holds it.
std::vector<uint8_t> LinkedDrawing(void (*Damage)(TMyCAD&)) {
  TCadHost source;
  TMyCAD& c = source.CAD();
  TMyShape* a = source.AddShapeOf<TMyRectangle>({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
  a->LinkPoints = {{20, 10}};
  source.AddShapeOf<TMyRectangle>({{60, 0}, {80, 0}, {80, 20}, {60, 20}});
  auto* line = source.AddShapeOf<TMyLinkLine>({{20, 10}, {60, 10}});
  // Ties one end of the line to link point 0 of rectangle a, which lists the line in its
  // LinkLines.
  AttachLinkEnd(line, true, a, 0);
  Damage(c);
  return WriteShapesUnchecked(c);
}

TEST_F(BlockLoad, BlocksPassTheReferenceChecksOfDrawings) {
  // A block loads exactly when the drawing loader takes the same file.
  struct Case {
    const char* what;
    void (*damage)(TMyCAD&);
    bool valid;
  } cases[] = {
      {"sound", [](TMyCAD&) {}, true},
      {"a link-line list naming a rectangle too", [](TMyCAD& c) { c.GetShapeByIndex(0)->LinkLines = {1, 2}; }, true},
      {"a link-line list naming a rectangle only", [](TMyCAD& c) { c.GetShapeByIndex(0)->LinkLines = {1}; }, false},
      {"a link line at a link point the shape lacks",
       [](TMyCAD& c) { static_cast<TMyLinkLine*>(c.GetShapeByIndex(2))->SetStartLinkPointIndex(1); }, false},
      {"a link line at link point 128",
       [](TMyCAD& c) { static_cast<TMyLinkLine*>(c.GetShapeByIndex(2))->SetStartLinkPointIndex(128); }, false},
      {"a link line the shape does not list", [](TMyCAD& c) { c.GetShapeByIndex(0)->LinkLines.clear(); }, false},
  };
  for (const Case& k : cases) {
    const std::vector<uint8_t> bytes = LinkedDrawing(k.damage);
    TCadHost other;
    TMemoryStream in(bytes);
    // The drawing loader's verdict on the same bytes is what every mode must match.
    ASSERT_EQ(other.CAD().LoadFromStream(in), k.valid) << k.what;
    for (uint8_t mode : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << k.what << ", mode " << int(mode));
      TCadHost h;
      TMyCAD& target = h.CAD();
      h.AddShapeOf<TMyRectangle>({{0, 0}, {5, 0}, {5, 5}, {0, 5}});
      EXPECT_EQ(target.LoadBlockFromFile(File(bytes), mode), k.valid);
      // A valid import adds its three shapes to the one already there; an invalid one adds none.
      EXPECT_EQ(target.GetShapeCount(), k.valid ? 4 : 1);
      EXPECT_EQ(target.GetClipboardCount(), 0);
      // Whatever the import left saves to a file that loads.
      TMemoryStream saved;
      ASSERT_TRUE(target.SaveToStream(saved));
      TCadHost again;
      TMemoryStream back(saved.Bytes());
      EXPECT_TRUE(again.CAD().LoadFromStream(back));
    }
  }
}


// The drawing as the user has it, written out (settings, background, user data,
// layers, shapes with their names and references), for comparing before and after.
std::vector<uint8_t> Saved(TMyCAD& cad) {
  TMemoryStream out;
  EXPECT_TRUE(cad.SaveToStream(out));
  return out.Bytes();
}

TEST_F(BlockLoad, AnImportThatFailsLeavesTheDrawingExactlyAsItWas) {
  // A block with settings of its own, a background of 37 x 23 pixels, layers, user
  // data and shapes, damaged after its settings in several ways.
  TDrawingValues d;
  d.Background = clYellow;
  d.Width = 900;
  d.Height = 800;
  d.BackgroundBmp = SmallBmp(37, 23);
  d.Ratio = 3.5;
  d.ControlTag = 42;
  d.UserData = {{"block", "1"}};
  d.Layers = {{"Layer0", 0, 1}, {"Doors", 3, 1}, {"Walls", 4, 1}};
  d.Shapes = {{"TMyRectangle", Box(0, 0, 1, 2, 3, 4)}, {"TMyRectangle", Box(1, 3, 5, 6, 7, 8)}};
  // Each shape a group of the one before: the first lies a level deeper than files load.
  TDrawingValues deep;
  deep.BackgroundBmp = SmallBmp(37, 23);
  // Levels run from 0 to kMaxGroupDepth + 1. Level n lists n - 1 as its child and n + 1 as its
  // parent, and only the top level has no parent.
  for (int level = 0; level <= kMaxGroupDepth + 1; ++level) {
    TRecordValues r = Box(level, 0, 0, 0, 5, 5);
    if (level > 0) r.Children = {uint32_t(level - 1)};
    if (level <= kMaxGroupDepth) r.ParentIndex = level + 1;
    deep.Shapes.emplace_back("TMyRectangle", r);
  }
  const std::vector<uint8_t> tooDeep = WriteDrawing(deep);
  std::vector<TDamagedBlock> cases = DamagedCopies(d);
  cases.push_back({"groups nested deeper than drawings load", tooDeep, true});

  // The drawing: its own background, layers, shapes (one with an empty caption),
  // user data, a selection, the clipboard, an undo step and a zoom.
  TMemoryClipboard system;
  TBitmap own(5, 4);
  cad.SetBkBitmap(&own);
  cad.SetColorOfBackGround(clAqua);
  cad.SetRatio(1.5);
  cad.UserData()->Add("own", "2");
  cad.AddLayer("Mine", true);
  TMyShape* a = Existing(0, 0);
  a->SetCaption("");
  TMyShape* b = Existing(10, 0);
  cad.SelectShape(b);
  cad.CopyToClipboard();
  cad.SaveUndoStep(TArrMyShape{a}, "ACT_CHANGE");
  cad.SetZoom(2.0);
  // The saved bytes cover what a file holds; the checks below add zoom, size, format tag,
  // selection, clipboard and undo store, which a save leaves out.
  const std::vector<uint8_t> before = Saved(cad);
  const int width = cad.Width(), height = cad.Height();
  const std::string tag = cad.FormatTag;
  for (const auto& c : cases) {
    for (uint8_t mode : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << c.Name << ", mode " << int(mode));
      // Reset before each attempt, so every mode and case is judged on its own.
      cad.Modified = false;
      host.Messages().Calls.clear();
      EXPECT_FALSE(cad.LoadBlockFromFile(File(c.Bytes), mode));
      EXPECT_FALSE(cad.Modified);
      ASSERT_EQ(host.Messages().Texts().size(), c.Told ? 1u : 0u);
      if (c.Told) {
        EXPECT_NE(host.Messages().Texts().front().find("256"), std::string::npos);
      }
      EXPECT_EQ(Saved(cad), before);
      EXPECT_EQ(cad.BkBitmap()->Width(), 5);
      EXPECT_EQ(cad.ColorOfBackGround(), clAqua);
      EXPECT_EQ(cad.GetLayerCount(), 2);
      EXPECT_EQ(cad.Zoom(), 2.0);
      EXPECT_EQ(cad.Width(), width);
      EXPECT_EQ(cad.Height(), height);
      EXPECT_EQ(cad.FormatTag, tag);
      EXPECT_EQ(a->Caption(), "");
      EXPECT_EQ(cad.Selection, TArrMyShape{b});
      EXPECT_EQ(cad.GetClipboardCount(), 1);
      ASSERT_EQ(cad.UndoStore.size(), 1u);
      EXPECT_EQ(cad.UndoStore[0].ActionName, "ACT_CHANGE");
      EXPECT_FALSE(cad.Loading);
    }
  }
  // The same block undamaged is taken whole.
  ASSERT_TRUE(cad.LoadBlockFromFile(File(d), 1));
  EXPECT_EQ(cad.BkBitmap()->Width(), 37);
  EXPECT_EQ(cad.GetShapeCount(), 4);
}

}  // namespace
