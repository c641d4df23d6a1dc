/*
 * Tests of the undo history: how many steps the store keeps and drops, what SaveUndoStep records
 * for each action name, and what Undo gives back. Each test builds its own TCadHost, records steps
 * either directly or through edits such as deletes, flips, mouse drags and adds by code, then
 * calls Undo. The tests expect Undo to return the step number of the newest record left, or -1
 * once the store is empty. Restored shapes are checked for their list order, numbers, group links,
 * layer, style and the extra fields that only their stream record holds.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "AllocatedBytes.h"
#include "CadHost.h"
#include "CadMouse.h"
#include "EditFixtures.h"
#include "io/Streams.h"
#include "shapes/Rectangle.h"
#include "shapes/TextShape.h"

using namespace editfix;

namespace {

using TSteps = std::vector<std::pair<std::string, int>>;

// Records one "ACT_CHANGE" step per shape name given, making the shapes as needed.
void RecordSteps(TCadHost& host, int count) {
  // On a fresh host, shape i gets number i and its own one-shape step. The expected numbers in the
  // store tests rely on this.
  for (int i = 0; i < count; ++i) {
    TMyShape* s = host.AddShape({{float(i), 0}, {float(i) + 1, 1}});
    host.CAD().SaveUndoStep(TArrMyShape{s}, "ACT_CHANGE");
  }
}

// Each case keeps only the newest Held steps. For example, size 10 with 12 recordings drops shapes
// 0 and 1, so the oldest clone is number 2. Step numbers run from 0 again however many steps were
// dropped.
TEST(UndoStore, KeepsTheNewestStepsUpToItsSize) {
  const struct {
    int Size, Recorded, Held, OldestNumber;
  } cases[] = {{10, 12, 10, 2}, {10, 10, 10, 0}, {10, 9, 9, 0}, {1, 5, 1, 4}, {3, 3, 3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.Size << ", recorded " << c.Recorded);
    TCadHost host;
    TMyCAD& cad = host.CAD();
    // The size is a uint8_t, so 255 is the largest history.
    cad.SetUndoRedoSize(static_cast<uint8_t>(c.Size));
    RecordSteps(host, c.Recorded);
    ASSERT_EQ(static_cast<int>(cad.UndoStore.size()), c.Held);
    for (int i = 0; i < c.Held; ++i) {
      EXPECT_EQ(cad.UndoStore[i].Step, i);
      EXPECT_EQ(cad.UndoStore[i].Clone->Number, c.OldestNumber + i);
    }
  }
}

// Shapes 0 to 7 are recorded. Lowering the size to 3 keeps 5, 6 and 7. The next recording (shape
// 8) then drops 5, and the step numbers stay 0 to 2.
TEST(UndoStore, LoweredSizeIsEnforcedAtOnce) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  RecordSteps(host, 8);
  cad.SetUndoRedoSize(3);
  ASSERT_EQ(cad.UndoStore.size(), 3u);  // the oldest steps go as soon as the size drops
  EXPECT_EQ(cad.UndoStore[0].Clone->Number, 5);
  RecordSteps(host, 1);
  ASSERT_EQ(cad.UndoStore.size(), 3u);
  EXPECT_EQ(cad.UndoStore.back().Step, 2);
  // The newest three recordings: shapes 6, 7 and the one just made.
  EXPECT_EQ(cad.UndoStore[0].Clone->Number, 6);
  EXPECT_EQ(cad.UndoStore[2].Clone->Number, 8);
}

// The store is full at its default size of 10. A save with no shapes still drops the oldest step
// (shape 0), leaving 9 steps. The lower-case name, like an empty or unknown one, records nothing,
// so action names are matched case-sensitively.
TEST(UndoStore, FullStoreEvictsEvenWhenTheNewStepSavesNothing) {
  for (const char* action : {"", "ACT_NOTHING", "act_change"}) {
    SCOPED_TRACE(action);
    TCadHost host;
    TMyCAD& cad = host.CAD();
    RecordSteps(host, 10);
    cad.SaveUndoStep({}, "ACT_CHANGE");
    EXPECT_EQ(cad.UndoStore.size(), 9u);
    EXPECT_EQ(cad.UndoStore.front().Clone->Number, 1);
    cad.SaveUndoStep(TArrMyShape{cad.GetShapeByIndex(0)}, action);
    EXPECT_EQ(cad.UndoStore.size(), 9u);  // not full any more: nothing evicted, nothing saved
  }
}

// Size 0 empties the store, and later recordings are dropped. The three shapes stay in the
// drawing, since nothing can be undone.
TEST(UndoStore, SizeZeroSwitchesTheHistoryOff) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  RecordSteps(host, 2);
  cad.SetUndoRedoSize(0);
  EXPECT_TRUE(cad.UndoStore.empty());
  RecordSteps(host, 1);
  EXPECT_TRUE(cad.UndoStore.empty());
  EXPECT_EQ(cad.Undo(), -1);
  EXPECT_EQ(cad.GetShapeCount(), 3);
}

// Shapes are numbered 0 to 5 and named "Shape" plus their number, so the expected lists read as
// numbers. Delete and change save each passed shape followed by its whole member tree. Add saves
// only the passed shapes. The other actions save the subsets listed in the cases.
TEST(UndoStore, RecordsPerActionName) {
  // [0 a, 1 b, 2 inner(a, b), 3 c, 4 outer(inner, c), 5 d]
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TMyShape* a = host.AddShape({{0, 0}, {1, 1}});
  TMyShape* b = host.AddShape({{2, 2}, {3, 3}});
  TMyShape* inner = host.AddShape({{0, 0}, {3, 3}});
  TMyShape* c = host.AddShape({{5, 5}, {6, 6}});
  TMyShape* outer = host.AddShape({{0, 0}, {6, 6}});
  TMyShape* d = host.AddShape({{9, 9}, {10, 10}});
  TCadHost::MakeGroup(inner, {a, b});
  TCadHost::MakeGroup(outer, {inner, c});
  const struct {
    const char* Action;
    TArrMyShape Passed;
    std::vector<std::string> Saved;
  } cases[] = {
      // Last passed first, each followed by its members depth first.
      {"ACT_DELETE", {d, outer}, {"Shape4", "Shape2", "Shape0", "Shape1", "Shape3", "Shape5"}},
      {"ACT_CHANGE", {outer, d}, {"Shape5", "Shape4", "Shape2", "Shape0", "Shape1", "Shape3"}},
      {"ACT_ADD", {outer, d}, {"Shape5", "Shape4"}},
      {"ACT_GROUP", {outer, d}, {"Shape4"}},
      {"ACT_BRINGTOFRONT", {d, outer}, {"Shape5"}},
      {"ACT_SENDTOBACKBYSTEP", {d}, {"Shape5"}},
      // A top-level group with its direct members only; a nested group alone.
      {"ACT_UNGROUP", {outer}, {"Shape4", "Shape2", "Shape3"}},
      {"ACT_UNGROUP", {inner}, {"Shape2"}},
      // A shape passed twice, or reached as a member too, is saved once.
      {"ACT_CHANGE", {inner, a, inner}, {"Shape2", "Shape0", "Shape1"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Action);
    // Clearing before each case keeps earlier cases' records out of the comparison.
    cad.ClearUndo();
    cad.SaveUndoStep(k.Passed, k.Action);
    std::vector<std::string> saved;
    for (const TSavedShape& r : cad.UndoStore) {
      saved.push_back(r.ShapeName);
      EXPECT_EQ(r.ActionName, k.Action);
      // The record's number must match the live shape found by the record's name.
      EXPECT_EQ(r.Number, cad.GetShapeByName(r.ShapeName)->Number);
      // An add is taken back by number: its record keeps no clone.
      if (r.ActionName == "ACT_ADD") {
        EXPECT_EQ(r.Clone, nullptr);
      } else {
        ASSERT_NE(r.Clone, nullptr);
        EXPECT_EQ(r.Clone->Name(), r.ShapeName);
      }
    }
    EXPECT_EQ(saved, k.Saved);
  }
}

// The clone is taken at save time, so the later edits to the point and to the user data do not
// reach it. It keeps the user data but drops the link lines, and it is not added to the drawing
// (the count stays 1).
TEST(UndoStore, ClonesAreIndependentCopiesWithoutAttachments) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TMyShape* s = host.AddShape({{0, 0}, {10, 10}});
  s->AddLinkLine(3);
  s->UserData()->Add("k", "v");
  cad.SaveUndoStep(TArrMyShape{s}, "ACT_CHANGE");
  s->Points[0] = TMyPoint{5, 5};
  s->UserData()->Clear();
  const TMyShape& clone = *cad.UndoStore[0].Clone;
  EXPECT_NE(&clone, s);
  EXPECT_EQ(clone.Points[0], (TMyPoint{0, 0}));
  EXPECT_EQ(clone.UserData()->GetCount(), 1);
  EXPECT_TRUE(clone.LinkLines.empty());
  EXPECT_EQ(cad.GetShapeCount(), 1);
}

// Three steps are numbered 0 to 2. Each Undo removes the newest and returns the number of the step
// now newest: 1, then 0, then -1, and -1 again on an empty store.
TEST(Undo, EmptyStoreAndReturnValue) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  EXPECT_EQ(cad.Undo(), -1);
  RecordSteps(host, 3);
  EXPECT_EQ(cad.Undo(), 1);
  EXPECT_EQ(cad.Undo(), 0);
  EXPECT_EQ(cad.Undo(), -1);
  EXPECT_EQ(cad.Undo(), -1);
}

// b is locked after its add was recorded. Undoing that step leaves b in place but still removes
// the step, so 0 comes back. The next Undo removes a, leaving only Shape1.
TEST(Undo, AddIsTakenBackUnlessTheShapeWasLockedSince) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TMyShape* a = host.AddShape({{0, 0}, {1, 1}});
  TMyShape* b = host.AddShape({{0, 0}, {1, 1}});
  cad.SaveUndoStep(TArrMyShape{a}, "ACT_ADD");
  cad.SaveUndoStep(TArrMyShape{b}, "ACT_ADD");
  b->SetLocked(true);
  EXPECT_EQ(cad.Undo(), 0);
  EXPECT_EQ(cad.GetShapeCount(), 2);  // the locked shape stays, the step goes
  EXPECT_EQ(cad.Undo(), -1);
  EXPECT_EQ(NamesInOrder(cad), std::vector<std::string>{"Shape1"});
}

// The shapes are made while layer Other is current. Switching to layer 0 before the delete shows
// that restored shapes take their layer from the record, not from the current layer.
TEST(Undo, DeletionComesBackAsItWas) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  const int other = cad.AddLayer("Other", true);
  // [0 x, 1 a, 2 b, 3 inner(a, b), 4 c, 5 outer(inner, c)] on layer Other.
  host.AddShape({{90, 90}, {95, 95}});
  TMyShape* a = host.AddShape({{0, 0}, {1, 1}});
  TMyShape* b = host.AddShape({{2, 2}, {3, 3}});
  TMyShape* inner = host.AddShape({{0, 0}, {3, 3}});
  TMyShape* c = host.AddShape({{5, 5}, {6, 6}});
  TMyShape* outer = host.AddShape({{0, 0}, {6, 6}});
  TCadHost::MakeGroup(inner, {a, b});
  TCadHost::MakeGroup(outer, {inner, c});
  b->SetVisible(false);
  b->SetLogUse(true);
  b->SetLogWidth(77);
  b->SetLogHeight(66);
  b->SetHotShow(false);
  b->SetResizeEnable(false);
  b->SetRotateEnable(false);
  b->SetPenStyleJoinType(psjtMITER);
  b->SetPenStyleEndCapType(psectFLAT);
  b->SetCaption("kept");
  b->UserData()->Add("key", "value");
  cad.SetCurrentLayer(0);
  const int outerNumber = outer->Number;
  // Deleting outer with its members removes five shapes. Only x (Shape0) is left.
  ASSERT_TRUE(cad.DeleteShapeByNumber(outerNumber, true));
  ASSERT_EQ(cad.GetShapeCount(), 1);

  // The delete was the only step, so the store is empty afterwards and Undo returns -1.
  EXPECT_EQ(cad.Undo(), -1);
  ASSERT_EQ(cad.GetShapeCount(), 6);
  ExpectConsistent(cad);
  // Members come back before their groups, with their numbers and names.
  EXPECT_EQ(NamesInOrder(cad),
            (std::vector<std::string>{"Shape0", "Shape4", "Shape2", "Shape1", "Shape3", "Shape5"}));
  TMyShape* outer2 = cad.GetShapeByNumber(outerNumber);
  // Number 3 is inner and number 2 is b, as made above.
  TMyShape* inner2 = cad.GetShapeByNumber(3);
  TMyShape* b2 = cad.GetShapeByNumber(2);
  ASSERT_TRUE(outer2 && inner2 && b2);
  EXPECT_EQ(outer2->ParentIndex, -1);
  // Children and ParentIndex hold list indexes, not numbers. In the restored order, inner is at
  // index 4 and c at index 1, a is at index 3 and b at index 2, and outer is at index 5.
  EXPECT_EQ(outer2->Children, (TMyShapeNo{4, 1}));
  EXPECT_EQ(inner2->ParentIndex, 5);
  EXPECT_EQ(inner2->Children, (TMyShapeNo{3, 2}));
  // Back on their own layer, which still exists, with what their record keeps.
  for (int i = 1; i < 6; ++i) EXPECT_EQ(cad.GetShapeByIndex(i)->LayerId, other);
  EXPECT_FALSE(b2->Visible());
  EXPECT_TRUE(b2->LogUse());
  EXPECT_EQ(b2->LogWidth(), 77);
  EXPECT_EQ(b2->LogHeight(), 66);
  EXPECT_FALSE(b2->HotShow());
  EXPECT_FALSE(b2->ResizeEnable());
  EXPECT_FALSE(b2->RotateEnable());
  EXPECT_EQ(b2->PenStyleJoinType(), psjtMITER);
  EXPECT_EQ(b2->PenStyleEndCapType(), psectFLAT);
  EXPECT_EQ(b2->Caption(), "kept");
  EXPECT_EQ(b2->UserData()->Items, (TArrUserDataRecord{{"key", "value"}}));
  // Restoring keeps the original numbers and does not move the next number back.
  EXPECT_EQ(cad.NextShapeNumber, 6);
}

// A class whose record carries a value that its CopyFrom does not copy.
class TTailed : public TMyShape {
 public:
  using TMyShape::TMyShape;
  const TClassInfo& ClassInfo() const override { return StandInInfo("TMyEllipse"); }
  // Extra is written after the base record and read back in the same order in ReadFromStream.
  // Changing either one alone would misread the stream.
  void WriteToStream(TStream& Stream) override {
    TMyShape::WriteToStream(Stream);
    Stream.WriteInt32(Extra);
  }
  void ReadFromStream(TStream& Stream) override {
    TMyShape::ReadFromStream(Stream);
    Extra = Stream.ReadInt32();
  }
  int32_t Extra = 0;
};

std::unique_ptr<TMyShape> MakeTailed(TMyCAD* cad) { return std::make_unique<TTailed>(cad); }

// Extra travels only through the stream record. Getting 4242 back shows that undo rebuilds the
// shape from its record. Two MultiInfo lines, not four, show the record is read into a fresh shape
// only once.
TEST(Undo, DeletionKeepsWhatOnlyTheClassRecordHolds) {
  TFactoryOverride factory;
  factory.Set("TMyEllipse", MakeTailed);
  TCadHost host;
  TMyCAD& cad = host.CAD();
  auto* s = static_cast<TTailed*>(host.AddShape({{0, 0}, {10, 10}}, std::make_unique<TTailed>(&cad)));
  s->Extra = 4242;
  s->MultiInfo()->Add("one");
  s->MultiInfo()->Add("two");
  ASSERT_TRUE(cad.DeleteShapeByNumber(s->Number, true));
  cad.Undo();
  auto* back = dynamic_cast<TTailed*>(cad.GetShapeByIndex(0));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Extra, 4242);
  EXPECT_EQ(back->MultiInfo()->Count(), 2);  // read once, not appended twice
}

// The group is blue and its member red. Recording the group for change and for delete must not
// push the group's style onto the member. After both saves, the control must not be left in
// Loading mode and its FormatTag must read as expected.
TEST(UndoStore, SavingAGroupLeavesTheLiveMembersStyleAlone) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TMyShape* m = host.AddShape({{0, 0}, {1, 1}});
  TMyShape* g = host.AddShape({{0, 0}, {1, 1}});
  TCadHost::MakeGroup(g, {m});
  g->Pen()->SetColor(clBlue);
  m->Pen()->SetColor(clRed);
  m->Font()->SetColor(clRed);
  cad.SaveUndoStep(TArrMyShape{g}, "ACT_CHANGE");
  cad.SaveUndoStep(TArrMyShape{g}, "ACT_DELETE");
  EXPECT_EQ(m->Pen()->Color(), clRed);
  EXPECT_EQ(m->Font()->Color(), clRed);
  EXPECT_FALSE(cad.Loading);
  EXPECT_EQ(cad.FormatTag, "QV.j");
}

TEST(Undo, DeletionOfAShapeWhoseLayerWentComesBackOnTheCurrentLayer) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  const int other = cad.AddLayer("Other", true);
  TMyShape* s = host.AddShape({{0, 0}, {1, 1}});
  ASSERT_EQ(s->LayerId, other);
  ASSERT_TRUE(cad.DeleteShapeByNumber(s->Number, true));
  // The layer is erased straight from Layers after the delete, so the record points at a layer
  // that no longer exists.
  cad.Layers.erase(cad.Layers.begin() + cad.IndexOfLayerId(other));
  cad.CurrentLayerId = 0;
  cad.Undo();
  ASSERT_EQ(cad.GetShapeCount(), 1);
  EXPECT_EQ(cad.GetShapeByIndex(0)->LayerId, 0);
}

// The line joins a (start) and b (end). Deleting the line and b together clears a's link list.
// After undo, both ends of the line are left free (-1), and neither a nor the restored b lists the
// line.
TEST(Undo, DeletedLinkLinesComeBackWithFreeEnds) {
  TFactoryOverride factory;
  factory.Set("TMyLinkLine", MakeTestLinkLine);
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TMyShape* a = host.AddShape({{0, 0}, {10, 10}});
  TMyShape* b = host.AddShape({{50, 0}, {60, 10}});
  auto* line = static_cast<TTestLinkLine*>(host.AddShape({{10, 5}, {50, 5}}, std::make_unique<TTestLinkLine>(&cad)));
  Attach(line, true, a);
  Attach(line, false, b);
  cad.SelectShape(line);
  cad.SelectShape(b);
  ASSERT_TRUE(cad.DeleteSelectedShapes());
  ASSERT_EQ(cad.GetShapeCount(), 1);
  EXPECT_TRUE(a->LinkLines.empty());
  cad.Undo();
  ASSERT_EQ(cad.GetShapeCount(), 3);
  auto* back = dynamic_cast<TTestLinkLine*>(cad.GetShapeByNumber(2));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->StartShape, -1);
  EXPECT_EQ(back->StartPoint, -1);
  EXPECT_EQ(back->EndShape, -1);
  EXPECT_EQ(back->EndPoint, -1);
  EXPECT_TRUE(cad.GetShapeByNumber(1)->LinkLines.empty());
  EXPECT_TRUE(a->LinkLines.empty());
  ExpectConsistent(cad);
}

// Each flip of the group records its own step and also flips member m. Two undos take them back in
// reverse order, restoring the points and flip flags of both shapes.
TEST(Undo, ChangeRestoresShapesAndMembers) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TMyShape* m = host.AddShape({{0, 0}, {10, 0}, {10, 20}});
  TMyShape* g = host.AddShape({{0, 0}, {10, 0}, {10, 20}, {0, 20}});
  TCadHost::MakeGroup(g, {m});
  const TArrMyPoint mBefore = m->Points, gBefore = g->Points;
  cad.FlipShapeHorz(g);
  cad.FlipShapeVert(g);
  ASSERT_NE(m->Points, mBefore);
  ASSERT_TRUE(m->IsFlipHorz() && g->IsFlipVert());
  cad.Undo();
  cad.Undo();
  EXPECT_EQ(m->Points, mBefore);
  EXPECT_EQ(g->Points, gBefore);
  EXPECT_FALSE(m->IsFlipHorz() || m->IsFlipVert() || g->IsFlipHorz() || g->IsFlipVert());
}

// Clearing the drawing leaves every record pointing at a shape that is gone. Undo then drops the
// records and restores nothing, for each of these action names.
TEST(Undo, RecordsWhoseShapeIsGoneAreSkipped) {
  const char* actions[] = {"ACT_ADD", "ACT_CHANGE", "ACT_GROUP", "ACT_UNGROUP", "ACT_BRINGTOFRONT",
                           "ACT_BRINGTOFRONTBYSTEP", "ACT_SENDTOBACK", "ACT_SENDTOBACKBYSTEP"};
  for (const char* action : actions) {
    SCOPED_TRACE(action);
    TCadHost host;
    TMyCAD& cad = host.CAD();
    TMyShape* m = host.AddShape({{0, 0}, {1, 1}});
    TMyShape* g = host.AddShape({{0, 0}, {1, 1}});
    TCadHost::MakeGroup(g, {m});
    cad.SaveUndoStep(TArrMyShape{g}, action);
    cad.ClearShapes();
    EXPECT_EQ(cad.Undo(), -1);
    EXPECT_EQ(cad.GetShapeCount(), 0);
    EXPECT_TRUE(cad.UndoStore.empty());
  }
}

// Shape 0 has number 0 and s has number 1. After clearing, s comes back with number 1, and the
// next number becomes 2 so that later adds cannot reuse it.
TEST(Undo, RestoredNumbersStayUniqueAfterTheDrawingWasCleared) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  host.AddShape({{0, 0}, {1, 1}});
  TMyShape* s = host.AddShape({{0, 0}, {1, 1}});
  ASSERT_TRUE(cad.DeleteShapeByNumber(s->Number, true));
  cad.ClearShapes();
  cad.Undo();
  ASSERT_EQ(cad.GetShapeCount(), 1);
  EXPECT_EQ(cad.GetShapeByIndex(0)->Number, 1);
  EXPECT_EQ(cad.GetShapeByNumber(1), cad.GetShapeByIndex(0));
  EXPECT_EQ(cad.NextShapeNumber, 2);
}

// A shape's record as the drawing file keeps it: every style setting in one value.
std::vector<uint8_t> RecordOf(TMyShape& Shape) {
  TMemoryStream stream;
  Shape.WriteToStream(stream);
  return stream.Bytes();
}

TEST(Undo, MovedGroupComesBackWithEachMembersOwnStyle) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  // With snapping off, the drag moves the group by exactly the mouse offset, with no grid
  // rounding.
  cad.SetSnap(false);
  TCadMouse mouse(cad, false);
  auto* box = host.AddShapeOf<TMyRectangle>({{20, 20}, {120, 20}, {120, 80}, {20, 80}});
  box->SetColorBegin(clRed);
  box->SetColorEnd(clYellow);
  box->SetGradientStyle(gsRadialC);
  box->Pen()->SetColor(clBlue);
  box->Pen()->SetWidth(3);
  box->Brush()->SetColor(clLime);
  auto* text = host.AddShapeOf<TMyText>({{140, 20}, {240, 20}, {240, 60}, {140, 60}});
  text->Font()->SetName("Arial");
  text->Font()->SetSize(14);
  text->Font()->SetColor(clMaroon);
  text->Pen()->SetColor(clGreen);
  const int number = cad.GroupShapes(TArrMyShape{box, text}, false);
  TMyShape* group = cad.GetShapeByNumber(number);
  ASSERT_NE(group, nullptr);
  const std::vector<uint8_t> boxBefore = RecordOf(*box), textBefore = RecordOf(*text),
                             groupBefore = RecordOf(*group);

  cad.ClearSelection();
  mouse.Tool(SpSelecting);
  // The click at (70, 50) falls inside the box, a member, and selects the group. The drag then
  // moves it by (30, 40).
  mouse.Click({70, 50});
  mouse.Drag({70, 50}, {100, 90});
  ASSERT_NE(RecordOf(*box), boxBefore);  // the drag moved the members
  // The move must be recorded as one change step, so that a single Undo takes it back.
  ASSERT_EQ(cad.UndoStore.back().ActionName, "ACT_CHANGE");
  cad.Undo();

  EXPECT_EQ(RecordOf(*box), boxBefore);
  EXPECT_EQ(RecordOf(*text), textBefore);
  EXPECT_EQ(RecordOf(*group), groupBefore);
  EXPECT_EQ(box->GradientStyle(), gsRadialC);
  EXPECT_EQ(text->Font()->Color(), clMaroon);
  EXPECT_FALSE(cad.Loading);
  // Restyling the group by hand still reaches its members.
  group->Pen()->SetColor(clPurple);
  EXPECT_EQ(box->Pen()->Color(), clPurple);
}

TEST(Undo, ClearUndoEmptiesTheStore) {
  TCadHost host;
  RecordSteps(host, 4);
  host.CAD().ClearUndo();
  EXPECT_TRUE(host.CAD().UndoStore.empty());
  EXPECT_EQ(host.CAD().Undo(), -1);
}

// ---- adds by code ----

// A rectangle of the factory that counts how many it made, the copies of the undo
// history included (the history makes them through the factory).
int gRectanglesMade = 0;
// Tests that use this counter reset it to 0 first. Every shape the factory builds for the
// rectangle class adds one.
std::unique_ptr<TMyShape> MakeCountedRectangle(TMyCAD* cad) {
  ++gRectanglesMade;
  return std::make_unique<TMyRectangle>(cad);
}

// Boxes sit 10 units apart, 30 to a row, each 6 by 4. For example, i = 31 gives a box at (10, 10).
TArrMyPoint BoxAt(int i) {
  const float x = float(10 * (i % 30)), y = float(10 * (i / 30));
  return {{x, y}, {x + 6, y}, {x + 6, y + 4}, {x, y + 4}};
}

TEST(UndoOfAddsByCode, AnAddMakesNoCopyOfTheShape) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TFactoryOverride counted;
  counted.Set("TMyRectangle", &MakeCountedRectangle);
  gRectanglesMade = 0;
  for (int i = 0; i < 25; ++i) ASSERT_GE(cad.AddShapeByCode(&cad, SpRectangle, "", BoxAt(i), 0, ""), 0);
  // Each add builds exactly one rectangle, so the history made no copies through the factory.
  EXPECT_EQ(gRectanglesMade, 25);  // the shapes themselves, none for the history
  // At the default size, only the newest 10 of the 25 adds are held.
  EXPECT_EQ(cad.UndoStore.size(), 10u);
}

TEST(UndoOfAddsByCode, TheHistoryOfAddsHoldsNoShapeMemory) {
  // The byte count is only meaningful when the allocator reports allocated bytes.
  if (!AllocatorCountsBytes()) GTEST_SKIP() << "the sanitizer's allocator keeps its own books";
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.SetUndoRedoSize(255);
  for (int i = 0; i < 255; ++i) ASSERT_GE(cad.AddShapeByCode(&cad, SpRectangle, "", BoxAt(i), 0, ""), 0);
  ASSERT_EQ(cad.UndoStore.size(), 255u);
  // The bytes held with 255 add records are compared with the bytes held after clearing them.
  const long long held = static_cast<long long>(AllocatedBytes());
  cad.ClearUndo();
  // A copy per step would hold 255 rectangles with their pens, brushes and fonts.
  EXPECT_LT(held - static_cast<long long>(AllocatedBytes()), static_cast<long long>(sizeof(TMyRectangle)));
}

// Cells of two linked rectangles and an ellipse, added by code as a host builds a
// drawing; each undo takes back the newest add only, as far as the history reaches.
TEST(UndoOfAddsByCode, UndoTakesTheAddsBackOneAtATimeUpToTheLimit) {
  // Sizes 1, 10 and 255 cover a one-step history, the default, and the largest history a uint8_t
  // allows.
  for (int size : {1, 10, 255}) {
    SCOPED_TRACE(testing::Message() << "history of " << size);
    TCadHost host;
    TMyCAD& cad = host.CAD();
    cad.SetUndoRedoSize(static_cast<uint8_t>(size));
    int added = 0, deleted = 0;
    cad.OnShapeAdded = [&](TMyShape*&, int) { ++added; };
    cad.OnShapeDeleted = [&](TMyShape*) { ++deleted; };
    std::vector<int> numbers;
    // Each cycle adds four shapes, so at least size + 20 are added. For size 1 that is 24, so more
    // adds happen than the history can hold.
    for (int c = 0; static_cast<int>(numbers.size()) < size + 20; ++c) {
      TMyShape* ends[2] = {};
      for (int k = 0; k < 2; ++k) {
        numbers.push_back(cad.AddShapeByCode(&cad, SpRectangle, "", BoxAt(3 * c + k), 0, ""));
        ends[k] = cad.GetSelectedShape();
        // Each rectangle gets two link points, so the line can attach to point 0 of the first
        // rectangle and point 1 of the second.
        ends[k]->LinkPoints = {ends[k]->Points[1], ends[k]->Points[0]};
      }
      numbers.push_back(cad.AddLinkLineByCode("", ends[0], 0, ends[1], 1));
      numbers.push_back(cad.AddShapeByCode(&cad, SpEllipse, "", BoxAt(3 * c + 2), 0, ""));
    }
    const int total = static_cast<int>(numbers.size());
    ASSERT_EQ(added, total);
    // Adds by code number the shapes 0, 1, 2 and so on, in the order they are added.
    ASSERT_EQ(numbers, [&] {
      std::vector<int> v(static_cast<size_t>(total));
      std::iota(v.begin(), v.end(), 0);
      return v;
    }());
    for (int u = 0; u < size; ++u) {
      // After undo u, size - 1 - u steps remain, and the newest of them is numbered size - 2 - u.
      // For size 10 the returns go 8, 7, ... down to -1.
      EXPECT_EQ(cad.Undo(), size - 2 - u);
      ASSERT_EQ(cad.GetShapeCount(), total - 1 - u);
      // Only the newest shape goes each time: the shape now last in the list is the one added just
      // before it.
      EXPECT_EQ(cad.GetShapeByIndex(total - 2 - u)->Number, numbers[size_t(total - 2 - u)]);
      ExpectConsistent(cad);
    }
    // Each undo of an add deletes one shape and raises OnShapeDeleted once.
    EXPECT_EQ(deleted, size);
    EXPECT_EQ(cad.Undo(), -1);
    // Adds older than the history stay once it runs out. For size 1, 23 of the 24 shapes remain.
    EXPECT_EQ(cad.GetShapeCount(), total - size);
  }
}

}  // namespace
