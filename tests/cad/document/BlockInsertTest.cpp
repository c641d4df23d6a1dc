/*
 * Checks TMyCAD::AddUserDefineShape, which inserts a named entry from a TLibManager's library
 * stream at a screen point. Each test writes a library in memory with WriteLibrary, loads it into
 * manager.LibStream through Use, then calls Insert and inspects the shapes, their numbers, the
 * selection, the undo store and the OnShapeAdded count. An entry of one drawable shape arrives as
 * a single copy. An entry with connection points or several shapes arrives as a TMyCombine
 * container followed by copies of its members. Insert returns the number of the new shape or
 * container, or -1 when nothing was inserted.
 */
#include <gtest/gtest.h>

#include "CadHost.h"
#include "shapes/Group.h"
#include "document/LibManager.h"
#include "LibraryFixtures.h"

using namespace fixtures;

namespace {

class BlockInsert : public testing::Test {
 protected:
  TLinkPointRegistration linkPoints;
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TLibManager manager;
  // Counts OnShapeAdded calls, which shows there is one event for each insertion, however many
  // members it makes.
  int added = 0;

  void SetUp() override {
    cad.OnShapeAdded = [this](TMyShape*&, int) { ++added; };
  }
  // Clears the stream before writing, so entries from an earlier Use do not remain; version goes
  // to WriteLibrary as given.
  void Use(const std::vector<TLibEntry>& entries, char version = 'j') {
    const std::vector<uint8_t> bytes = WriteLibrary(version, entries);
    manager.LibStream->Clear();
    manager.LibStream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }
  int Insert(const std::string& name, int x, int y) { return cad.AddUserDefineShape(&manager, name, x, y, &cad); }
  // Bounds in screen coordinates, so expected rectangles are given at the control's zoom.
  TMyRect ScreenBox(TMyShape* s) { return cad.GetShapesScreenBounds(TArrMyShape{s}); }
};

TEST_F(BlockInsert, ASingleShapeArrivesAsACopyCentredOnThePoint) {
  TLibEntry e = Entry("Tank", 80, 40, {BoxShape("TMyEllipse", {0, 0}, {1, 1})});
  e.UserData = {{"volume", "10"}};
  Use({e});
  host.AddShapeOf<TMyShape>({{0, 0}, {1, 1}});
  // One shape already holds number 0, so the copy takes number 1 and NextShapeNumber advances to
  // 2.
  const int number = Insert("Tank", 300, 200);
  ASSERT_EQ(cad.GetShapeCount(), 2);
  TMyShape* s = cad.GetShapeByIndex(1);
  EXPECT_EQ(number, s->Number);
  EXPECT_EQ(s->Number, 1);
  EXPECT_EQ(cad.NextShapeNumber, 2);
  EXPECT_EQ(s->ClassName(), "TMyEllipse");
  EXPECT_EQ(s->CAD(), &cad);
  EXPECT_EQ(s->Name(), "Shape1");
  // An 80 x 40 entry centred on (300, 200) spans 260..340 across and 180..220 down.
  EXPECT_EQ(ScreenBox(s), (TMyRect{260, 180, 340, 220}));
  EXPECT_EQ(s->Centre, (TMyPoint{300, 200}));
  EXPECT_EQ(s->InfoPos, (TMyPoint{300, 230}));
  EXPECT_EQ(s->ListIndex, 1);
  EXPECT_EQ(s->LayerId, cad.CurrentLayerId);
  EXPECT_EQ(s->UserData()->Items, (TArrUserDataRecord{{"volume", "10"}}));
  // Only the copy is selected and one ACT_ADD undo step is stored, yet Modified stays false and no
  // shape is active.
  EXPECT_EQ(cad.Selection, (TArrMyShape{s}));
  EXPECT_EQ(added, 1);
  ASSERT_EQ(cad.UndoStore.size(), 1u);
  EXPECT_EQ(cad.UndoStore[0].ActionName, "ACT_ADD");
  EXPECT_EQ(cad.ActiveShape, nullptr);
  EXPECT_FALSE(cad.Modified);
}

TEST_F(BlockInsert, ConnectionPointsMakeACombineAroundCopiesOfTheShapes) {
  Use({Entry("Valve", 200, 100,
             {BoxShape("TMyRectangle", {0, 0}, {1, 1}), LinkPointShape({0, 0.5f}), LinkPointShape({1, 0.5f})})});
  // The returned number is the container's, 0 here, and the member takes 1.
  const int number = Insert("Valve", 200, 150);
  ASSERT_EQ(cad.GetShapeCount(), 2);
  auto* block = dynamic_cast<TMyCombine*>(cad.GetShapeByIndex(0));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(cad.NextShapeNumber, 2);  // the container's number and the member's
  TMyShape* member = cad.GetShapeByIndex(1);
  EXPECT_EQ(member->ClassName(), "TMyRectangle");
  EXPECT_EQ(member->Name(), "Shape1");
  EXPECT_EQ(member->Number, 1);
  EXPECT_EQ(member->ParentIndex, 0);
  EXPECT_EQ(block->Children, (TMyShapeNo{1}));
  // The 200 x 100 container centred on (200, 150) spans 100..300 across and 100..200 down.
  EXPECT_EQ(block->Points, (TArrMyPoint{{100, 100}, {300, 100}, {300, 200}, {100, 200}}));
  EXPECT_EQ(ScreenBox(member), ScreenBox(block));
  ASSERT_EQ(block->LinkPoints.size(), 2u);
  // Entry link point (0, 0.5) maps to the container's left edge at mid height, (100, 150); (1,
  // 0.5) maps to x 300.
  EXPECT_NEAR(block->LinkPoints[0].X, 100, 1e-3);
  EXPECT_NEAR(block->LinkPoints[0].Y, 150, 1e-3);
  EXPECT_NEAR(block->LinkPoints[1].X, 300, 1e-3);
  EXPECT_EQ(cad.Selection, (TArrMyShape{block}));
  EXPECT_EQ(added, 1);  // the members get no event

  // One undo step removes the container and its member together.
  cad.Undo();
  EXPECT_EQ(cad.GetShapeCount(), 0);
}

TEST_F(BlockInsert, CopiesTakeTheControlsSettingsWhereCopyFromCopiesNothing) {
  // The entry's records allow everything; a control that forbids handles,
  // resizing and turning gets blocks that do the same, whatever the library's
  // version, single shapes and containers with their members alike.
  cad.SetHotShow(false);
  cad.SetResizeEnable(false);
  cad.SetRotateEnable(false);
  TEntryShape box = BoxShape("TMyRectangle", {0, 0}, {1, 1});
  box.Record.HotShow = box.Record.ResizeEnable = box.Record.RotateEnable = true;
  box.Record.Visible = false;
  box.Record.Info = "kept";
  // A freshly built rectangle gives the default Visible, which the copies take instead of the
  // record's false.
  const TMyRectangle fresh(&cad);
  for (char version : {'j', 'a'}) {
    for (bool container : {false, true}) {
      SCOPED_TRACE(testing::Message() << version << (container ? " container" : " single"));
      std::vector<TEntryShape> shapes{box};
      if (container) shapes.push_back(LinkPointShape({0.5f, 0.5f}));
      Use({Entry("Box", 80, 40, shapes)}, version);
      // Cleared between runs, so each version and each kind of block starts at index 0.
      cad.ClearShapes();
      ASSERT_GE(Insert("Box", 200, 150), 0);
      ASSERT_EQ(cad.GetShapeCount(), container ? 2 : 1);
      for (int i = 0; i < cad.GetShapeCount(); ++i) {
        TMyShape* s = cad.GetShapeByIndex(i);
        EXPECT_FALSE(s->HotShow()) << i;
        EXPECT_FALSE(s->ResizeEnable()) << i;
        EXPECT_FALSE(s->RotateEnable()) << i;
        EXPECT_EQ(s->Visible(), fresh.Visible()) << i;
      }
      // The record's Info is kept; in the container case the drawable member sits at index 1,
      // behind the container.
      EXPECT_EQ(cad.GetShapeByIndex(container ? 1 : 0)->Info(), "kept");
    }
  }
}

TEST_F(BlockInsert, TheBlockKeepsItsLogicalSizeAndIsCentredOnScreenAtAnyZoom) {
  for (double zoom : {1.0, 2.0, 0.5}) {
    SCOPED_TRACE(zoom);
    // A new host for each zoom, so every insertion starts from an empty drawing.
    TCadHost h;
    h.CAD().SetZoom(zoom);
    Use({Entry("Tank", 80, 40, {BoxShape("TMyEllipse", {0, 0}, {1, 1}), BoxShape("TMyRectangle", {0, 0}, {1, 0.5f})})});
    h.CAD().AddUserDefineShape(&manager, "Tank", 300, 200, &h.CAD());
    TMyShape* block = h.CAD().GetShapeByIndex(0);
    const TMyRect logical = h.CAD().GetShapesBounds(TArrMyShape{block});
    // The logical size stays the entry's 80 x 40 at any zoom, while the centre on screen lands on
    // (300, 200).
    EXPECT_NEAR(logical.Right - logical.Left, 80, 1e-3);
    EXPECT_NEAR(logical.Bottom - logical.Top, 40, 1e-3);
    const TMyRect screen = h.CAD().GetShapesScreenBounds(TArrMyShape{block});
    EXPECT_NEAR((screen.Left + screen.Right) / 2, 300, 1e-3);
    EXPECT_NEAR((screen.Top + screen.Bottom) / 2, 200, 1e-3);
  }
}

TEST_F(BlockInsert, ShapesAwayFromTheEntryOriginAreStillCentredInsideTheirContainer) {
  // Logical bounds (10, 10)-(50, 30) of an entry 100 x 100.
  Use({Entry("Offset", 100, 100,
             {BoxShape("TMyRectangle", {0.1f, 0.1f}, {0.3f, 0.3f}), BoxShape("TMyEllipse", {0.3f, 0.1f}, {0.5f, 0.3f})})});
  Insert("Offset", 200, 100);
  ASSERT_EQ(cad.GetShapeCount(), 3);
  TMyShape* block = cad.GetShapeByIndex(0);
  const TMyRect box = ScreenBox(block);
  // The members' bounds (10, 10)-(50, 30) form a 40 x 20 box; centred on (200, 100), it gives left
  // 180 and top 90.
  EXPECT_NEAR(box.Left, 180, 1e-3);
  EXPECT_NEAR(box.Top, 90, 1e-3);
  const TMyRect members = cad.GetShapesBounds(TArrMyShape{cad.GetShapeByIndex(1), cad.GetShapeByIndex(2)});
  EXPECT_EQ(members, box);
}

TEST_F(BlockInsert, GroupsOfTheEntryAreNotCopiedAndTheEntrysReferencesAreDropped) {
  TEntryShape group = BoxShape("TMyGroup", {0, 0}, {1, 1});
  group.Record.Children = {1, 2};
  TEntryShape a = BoxShape("TMyRectangle", {0, 0}, {0.4f, 1});
  a.Record.ParentIndex = 0;
  a.Record.LinkLines = {0};
  TEntryShape b = BoxShape("TMyEllipse", {0.6f, 0}, {1, 1});
  b.Record.ParentIndex = 0;
  TEntryShape single = BoxShape("TMyRectangle", {0, 0}, {1, 1});
  single.Record.ParentIndex = 0;
  single.Record.Children = {0};
  single.Record.LinkLines = {0};
  // Children, ParentIndex and LinkLines in the records are indices into the entry, not into the
  // drawing.
  Use({Entry("Grouped", 100, 50, {group, a, b}), Entry("Single", 10, 10, {single})});

  TMyShape* existing = host.AddShapeOf<TMyShape>({{0, 0}, {1, 1}});
  // The existing shape holds index 0, so the group is dropped, the container lands at 1 and its
  // members at 2 and 3, with ParentIndex pointing at 1.
  Insert("Grouped", 100, 100);
  ASSERT_EQ(cad.GetShapeCount(), 4);
  TMyShape* block = cad.GetShapeByIndex(1);
  EXPECT_EQ(block->ClassName(), "TMyCombine");
  EXPECT_EQ(block->Children, (TMyShapeNo{2, 3}));
  EXPECT_EQ(cad.GetShapeByIndex(2)->ClassName(), "TMyRectangle");
  EXPECT_EQ(cad.GetShapeByIndex(3)->ClassName(), "TMyEllipse");
  for (int i = 2; i < 4; ++i) {
    EXPECT_EQ(cad.GetShapeByIndex(i)->ParentIndex, 1);
    EXPECT_TRUE(cad.GetShapeByIndex(i)->LinkLines.empty());
  }

  // A single shape's ParentIndex, Children and LinkLines from the entry are cleared rather than
  // left pointing into the drawing, and the shape already there is untouched.
  Insert("Single", 50, 50);
  TMyShape* copy = cad.GetShapeByIndex(4);
  EXPECT_EQ(copy->ParentIndex, -1);
  EXPECT_TRUE(copy->Children.empty());
  EXPECT_TRUE(copy->LinkLines.empty());
  EXPECT_EQ(cad.Selection, (TArrMyShape{copy}));
  EXPECT_EQ(existing->ParentIndex, -1);
  EXPECT_TRUE(existing->Children.empty());
}

TEST_F(BlockInsert, NothingIsInsertedForAnUnknownEmptyOrHomelessEntry) {
  Use({Entry("Empty", 10, 10, {}), Entry("Tank", 10, 10, {BoxShape("TMyEllipse", {0, 0}, {1, 1})})});
  EXPECT_EQ(Insert("Pump", 10, 10), -1);
  EXPECT_EQ(Insert("Empty", 10, 10), -1);
  EXPECT_EQ(cad.GetShapeCount(), 0);
  // Failed lookups use up no shape numbers.
  EXPECT_EQ(cad.NextShapeNumber, 0);

  // With no layers the copy has nowhere to go, so the insertion fails with a message, no undo step
  // and no event.
  cad.Layers.clear();
  EXPECT_EQ(Insert("Tank", 10, 10), -1);
  EXPECT_EQ(cad.GetShapeCount(), 0);
  EXPECT_FALSE(host.Messages().Calls.empty());
  EXPECT_TRUE(cad.UndoStore.empty());
  EXPECT_EQ(cad.ActiveShape, nullptr);
  EXPECT_EQ(added, 0);
}

TEST_F(BlockInsert, OnlyConnectionPointsMakeAnEmptyContainerAtThePoint) {
  Use({Entry("Port", 10, 10, {LinkPointShape({0.5f, 0.5f})})});
  Insert("Port", 40, 30);
  // A link point alone makes no members, yet a container still appears with an empty child list.
  ASSERT_EQ(cad.GetShapeCount(), 1);
  TMyShape* block = cad.GetShapeByIndex(0);
  EXPECT_EQ(block->ClassName(), "TMyCombine");
  EXPECT_TRUE(block->Children.empty());
  ASSERT_EQ(block->LinkPoints.size(), 1u);
  EXPECT_NEAR(block->LinkPoints[0].X, 45, 1e-3);
  EXPECT_NEAR(block->LinkPoints[0].Y, 35, 1e-3);
}

TEST_F(BlockInsert, ReadErrorsOfADamagedLibraryReachTheCallerWithoutChange) {
  // TMyTeapot is a class the reader does not know, so reading the entry throws EReadError out of
  // Insert and nothing is added.
  std::vector<uint8_t> bytes = WriteLibrary('j', {Entry("Tank", 10, 10, {BoxShape("TMyTeapot", {0, 0}, {1, 1})})});
  manager.LibStream->Clear();
  manager.LibStream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  EXPECT_THROW(Insert("Tank", 10, 10), EReadError);
  EXPECT_EQ(cad.GetShapeCount(), 0);
  EXPECT_EQ(cad.ActiveShape, nullptr);
}

}  // namespace
