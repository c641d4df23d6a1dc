// A drawing saves only what opens again as it was: references between shapes that
// a host wrote itself and that loading would refuse or repair stop the save before
// anything is written, with a message that names what is wrong.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CadHost.h"
#include "DrawingFixtures.h"
#include "LinkFixtures.h"
#include "document/SafeFile.h"
#include "io/Streams.h"
#include "links/LinkLine.h"
#include "shapes/Ellipse.h"
#include "shapes/Group.h"
#include "shapes/Rectangle.h"

namespace {

// Two rectangles with a link point each joined by a link line, the rectangles in
// a group, that group and an ellipse in a second group.
struct TLinkedGroups {
  explicit TLinkedGroups(TCadHost& host) {
    a = host.AddShapeOf<TMyRectangle>({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    // The link point sits at the middle of the right edge, where the line's start lies.
    a->LinkPoints = {{20, 10}};
    b = host.AddShapeOf<TMyRectangle>({{60, 0}, {80, 0}, {80, 20}, {60, 20}});
    b->LinkPoints = {{60, 10}};
    line = host.AddShapeOf<TMyLinkLine>({{20, 10}, {60, 10}});
    // The start end goes on a's link point 0; the damage case that sets the start point index
    // expects the message to name Shape0.
    AttachLinkEnd(line, true, a, 0);
    AttachLinkEnd(line, false, b, 0);
    inner = host.AddShapeOf<TMyGroup>({{0, 0}, {80, 0}, {80, 20}, {0, 20}});
    TCadHost::MakeGroup(inner, {a, b});
    ellipse = host.AddShapeOf<TMyEllipse>({{0, 40}, {30, 40}, {30, 60}, {0, 60}});
    outer = host.AddShapeOf<TMyGroup>({{0, 0}, {80, 0}, {80, 60}, {0, 60}});
    TCadHost::MakeGroup(outer, {inner, ellipse});
    // Only the ellipse gets a name, so messages call it Oval and every other shape Shape followed
    // by its number.
    ellipse->SetName("Oval");
  }
  TMyShape* a;
  TMyShape* b;
  TMyLinkLine* line;
  TMyShape* inner;
  TMyShape* ellipse;
  TMyShape* outer;
};

// Holding file bytes in a string lets whole files be compared with ==.
std::string Bytes(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

std::string SaveBytes(TMyCAD& cad) {
  TMemoryStream out;
  // If the save fails, the check records the failure and the function still returns whatever was
  // written.
  EXPECT_TRUE(cad.SaveToStream(out));
  return Bytes(out.Bytes());
}

// Whether the file loads as sound into a fresh control.
bool LoadsSound(const std::vector<uint8_t>& bytes) {
  // A fresh host keeps the load from seeing any state of the host that saved.
  TCadHost other;
  TMemoryStream in(bytes);
  return other.CAD().LoadFromStream(in);
}

class BrokenReferencesSave : public testing::Test {
 protected:
  // The process id and test name keep concurrent runs and separate tests out of each other's
  // directories.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("broken-refs-" + std::to_string(getpid()) + "-" +
                               testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string File(const char* name) const { return (dir / name).string(); }
};

TEST_F(BrokenReferencesSave, ASoundDrawingWithGroupsAndLinkLinesOpensAsItWasSaved) {
  TCadHost host;
  TLinkedGroups d(host);
  const std::string file = File("sound.qirn");
  // A successful save clears Modified and posts no message.
  ASSERT_TRUE(host.CAD().SaveToFile(file));
  EXPECT_FALSE(host.CAD().Modified);
  EXPECT_TRUE(host.Messages().Texts().empty());
  TCadHost loaded;
  ASSERT_TRUE(loaded.CAD().LoadFromFile(file));
  // Saving the loaded drawing again gives the same bytes, so nothing was dropped or repaired on
  // load.
  EXPECT_TRUE(SaveBytes(loaded.CAD()) == SaveBytes(host.CAD()));
  const TMyShape* inner = loaded.CAD().GetShapeByIndex(3);
  // Position 3 is the inner group, whose members are a and b.
  EXPECT_EQ(inner->Children, (TMyShapeNo{0, 1}));
  EXPECT_EQ(loaded.CAD().GetShapeByIndex(0)->LinkLines, TMyShapeNo{2});
}

TEST_F(BrokenReferencesSave, ReferencesThatLoadingWouldNotKeepStopTheSaveWithAMessage) {
  struct Case {
    const char* what;
    std::function<void(TLinkedGroups&)> damage;
    const char* said;  // a part of the message
  } cases[] = {
      {"a member past the end of the list", [](TLinkedGroups& d) { d.inner->Children.push_back(99); },
       "Shape3 lists a member that is not in the drawing"},
      {"a group listing itself", [](TLinkedGroups& d) { d.inner->Children.push_back(3); },
       "Shape3 lists itself as its own member"},
      {"an attached link line past the end", [](TLinkedGroups& d) { d.a->LinkLines.push_back(50); },
       "Shape0 lists an attached link line that is not in the drawing"},
      {"a parent past the end", [](TLinkedGroups& d) { d.ellipse->ParentIndex = 77; },
       "the parent of Oval is not in the drawing"},
      {"a shape its own parent", [](TLinkedGroups& d) { d.ellipse->ParentIndex = 4; }, "Oval is its own parent"},
      {"a link line's end on a shape past the end", [](TLinkedGroups& d) { d.line->SetEndShapeIndex(40); },
       "an end of the link line Shape2 is attached to a shape that is not in the drawing"},
      {"a link line's end on itself", [](TLinkedGroups& d) { d.line->SetEndShapeIndex(2); },
       "attached to the line itself"},
      {"a link line's end on a link point the shape lacks",
       [](TLinkedGroups& d) { d.line->SetStartLinkPointIndex(5); }, "a link point that Shape0 does not have"},
      {"a link line's end on a shape that does not list it", [](TLinkedGroups& d) { d.b->LinkLines.clear(); },
       "Shape2 is attached to Shape1, which does not list it among its link lines"},
      {"a member of two groups", [](TLinkedGroups& d) { d.outer->Children.push_back(0); },
       "Shape0 is a member of two groups, Shape3 and Shape5"},
      {"a member listed twice by its group", [](TLinkedGroups& d) { d.inner->Children.push_back(1); },
       "Shape1 is listed twice as a member of Shape3"},
      {"groups holding each other", [](TLinkedGroups& d) { d.inner->Children.push_back(5); },
       "hold one another as members in a loop"},
      {"parents in a circle",
       [](TLinkedGroups& d) {
         // The ellipse's parent becomes the line while the line's parent is the ellipse, giving a
         // loop of two with no group involved.
         d.ellipse->ParentIndex = 2;
         d.line->ParentIndex = 4;
       },
       "lead round in a circle"},
      {"a shape number files do not hold", [](TLinkedGroups& d) { d.b->Number = -1; },
       "Shape1 has the number -1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case starts from a new host, so damage never carries over between cases.
    TCadHost host;
    TMyCAD& cad = host.CAD();
    TLinkedGroups d(host);
    const std::string file = File("drawing.qirn");
    // A sound file is written first so that a refused save can be shown to have left it byte for
    // byte as it was.
    ASSERT_TRUE(cad.SaveToFile(file));
    std::ifstream in(file, std::ios::binary);
    const std::string before{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    k.damage(d);
    // Written out anyway, the file would not open as the drawing is.
    EXPECT_FALSE(LoadsSound(fixtures::WriteShapesUnchecked(cad)));

    // Forcing Modified on shows that a refused save leaves it set.
    cad.Modified = true;
    EXPECT_FALSE(cad.SaveToFile(file));
    EXPECT_TRUE(cad.Modified);
    EXPECT_EQ(host.Messages().Texts().size(), 1u);
    // The empty guard avoids calling front on an empty list when the count check has already
    // failed.
    const std::string said = host.Messages().Texts().empty() ? "" : host.Messages().Texts().front();
    // An rfind starting at position zero checks that the message starts with this prefix.
    EXPECT_EQ(said.rfind("Error!The drawing was not saved: ", 0), 0u) << said;
    EXPECT_NE(said.find(k.said), std::string::npos) << said;
    EXPECT_NE(LastSafeFileError().find("drawing.qirn"), std::string::npos);
    std::ifstream again(file, std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()) == before);
    // Only the one drawing file remains, so the refused save left no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

    TMemoryStream out;
    // Saving to a stream is refused the same way, writes no bytes, and posts a second message.
    EXPECT_FALSE(cad.SaveToStream(out));
    EXPECT_EQ(out.Size(), 0);
    EXPECT_EQ(host.Messages().Texts().size(), 2u);
  }
}

// A host that emptied a place of the list gets a refusal, not a crash, and the
// drawing saves again once the place holds a shape.
TEST_F(BrokenReferencesSave, AnEmptyPlaceInTheShapeListStopsTheSave) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TLinkedGroups d(host);
  // Moving the ellipse out leaves an empty pointer at place 4 while the other shapes still refer
  // to it.
  std::unique_ptr<TMyShape> taken = std::move(cad.Shapes[4]);
  TMemoryStream out;
  EXPECT_FALSE(cad.SaveToStream(out));
  EXPECT_EQ(out.Size(), 0);
  ASSERT_EQ(host.Messages().Texts().size(), 1u);
  EXPECT_NE(host.Messages().Texts().front().find("place 4 of its shape list holds no shape"), std::string::npos)
      << host.Messages().Texts().front();
  // The stream used for the refused save is still empty, so the second save writes into it from
  // the start.
  cad.Shapes[4] = std::move(taken);
  EXPECT_TRUE(cad.SaveToStream(out));
}

// Layers a host added past what a file keeps stop the save rather than being left
// out of the file; as many as it keeps save and open again.
TEST_F(BrokenReferencesSave, MoreLayersThanAFileHoldsStopTheSave) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  host.AddShapeOf<TMyRectangle>({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  while (cad.Layers.size() < TMyCAD::MaxLayers) ASSERT_GE(cad.AddLayer("L" + std::to_string(cad.Layers.size()), true), 0);
  // A negative result from AddLayer means it refused a layer beyond MaxLayers.
  EXPECT_LT(cad.AddLayer("one more", true), 0);

  // Copying the last record bypasses AddLayer; a new Id keeps the layer count as the only thing
  // wrong.
  LayerRec extra = cad.Layers.back();
  extra.Name = "written by the host";
  extra.Id = cad.NextLayerId++;
  cad.Layers.push_back(extra);
  TMemoryStream out;
  EXPECT_FALSE(cad.SaveToStream(out));
  EXPECT_EQ(out.Size(), 0);
  ASSERT_EQ(host.Messages().Texts().size(), 1u);
  // The expected text counts one layer over the limit: 256 against 255.
  EXPECT_NE(host.Messages().Texts().front().find("it has 256 layers, and a drawing file holds no more than 255"),
            std::string::npos)
      << host.Messages().Texts().front();

  // With exactly MaxLayers layers, the drawing saves and loads back with every layer.
  cad.Layers.pop_back();
  TMemoryStream kept;
  ASSERT_TRUE(cad.SaveToStream(kept));
  TCadHost loaded;
  TMemoryStream in(kept.Bytes());
  ASSERT_TRUE(loaded.CAD().LoadFromStream(in));
  EXPECT_EQ(loaded.CAD().Layers.size(), TMyCAD::MaxLayers);
}

// Whatever a host writes into the references, a save succeeds exactly when the
// file it would write opens as it is, and then opens to the same drawing.
TEST_F(BrokenReferencesSave, ASaveSucceedsExactlyWhenTheFileOpensAsSaved) {
  // The fixed seed makes every round repeat identically from run to run.
  std::mt19937 random(20240611);
  // Both bounds are inclusive.
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  int refused = 0, saved = 0;
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    TCadHost host;
    TMyCAD& cad = host.CAD();
    TLinkedGroups d(host);
    // The drawing has six shapes, so n is 6.
    const int n = cad.GetShapeCount();
    for (int edits = pick(1, 2); edits > 0; --edits) {
      TMyShape* s = cad.GetShapeByIndex(pick(0, n - 1));
      switch (pick(0, 7)) {
        // pick can return n, one past the last position.
        case 0: s->Children.push_back(static_cast<uint32_t>(pick(0, n))); break;
        case 1: if (!s->Children.empty()) s->Children.pop_back(); break;
        // The range runs from -1, a free parent, to n, one past the end.
        case 2: s->ParentIndex = pick(-1, n); break;
        case 3: s->LinkLines.push_back(static_cast<uint32_t>(pick(0, n))); break;
        case 4: if (!s->LinkLines.empty()) s->LinkLines.erase(s->LinkLines.begin()); break;
        case 5: d.line->SetLinkEndShapeIndex(pick(0, 1) == 0, pick(-1, n)); break;
        // a and b each have one link point, so index 1 is out of range and -1 leaves the end
        // unattached.
        case 6: (pick(0, 1) ? d.line->SetStartLinkPointIndex(pick(-1, 1)) : d.line->SetEndLinkPointIndex(pick(-1, 1))); break;
        // Swapping the member lists leaves each group's members recording the wrong parent.
        case 7: std::swap(d.inner->Children, d.outer->Children); break;
      }
    }
    TMemoryStream out;
    const bool ok = cad.SaveToStream(out);
    // The save's outcome must match whether the same shapes, written unchecked, would load as
    // sound.
    EXPECT_EQ(ok, LoadsSound(fixtures::WriteShapesUnchecked(cad)));
    if (!ok) {
      EXPECT_EQ(out.Size(), 0);
      ++refused;
      continue;
    }
    ++saved;
    TCadHost loaded;
    TMemoryStream in(out.Bytes());
    ASSERT_TRUE(loaded.CAD().LoadFromStream(in));
    // A drawing that saved loads back and writes the same bytes again.
    EXPECT_TRUE(SaveBytes(loaded.CAD()) == Bytes(out.Bytes()));
  }
  // Both outcomes were met often enough to mean something.
  EXPECT_GT(refused, 50);
  // The rounds must include more than 50 refusals and more than 50 saves for the comparison to
  // mean something.
  EXPECT_GT(saved, 50);
}

}  // namespace
