/*
 * Tests the control's clipboard. Copy clones each selected shape tree into ClipboardShapes and
 * writes to the system clipboard, which the fixture's TMemoryClipboard records. Paste adds
 * numbered, shifted and selected copies as one undo step, remapping group and link references
 * among the copies and dropping any reference to a shape that was not copied. Cut deletes only
 * when nothing selected is locked, and a paste that fails partway is taken back. TLinkLineStandIn
 * is registered under the link line's class name, so copy and paste treat it as a link line with
 * two ends.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "CadHost.h"
#include "MouseStandIns.h"
#include "shapes/Rectangle.h"
#include "components/Services.h"

namespace {

// A link line as far as the clipboard needs one: two ends, each the list position
// of a shape (-1 free) and a link-point index, copied by CopyFrom.
class TLinkLineStandIn : public TMyShape {
 public:
  using TMyShape::TMyShape;
  // The class info derives under the link line's class name, so shapes recreated through the
  // fixture's registration of that name come back as TLinkLineStandIn, which the link test then
  // finds with dynamic_cast.
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Derive<TLinkLineStandIn>("TMyLinkLine", TMyShape::StaticClassInfo());
    return info;
  }
  bool IsLinkLine() const override { return true; }
  // The start end is read from Start and the end from End, each a list position or -1.
  int32_t LinkEndShapeIndex(bool AtStart) const override { return AtStart ? Start : End; }
  void SetLinkEndShapeIndex(bool AtStart, int32_t Index) override { (AtStart ? Start : End) = Index; }
  // A freed end loses both its shape and its point, which is why a pasted line shows -1 for both
  // at an end whose shape stayed behind.
  void FreeLinkEnd(bool AtStart) override {
    (AtStart ? Start : End) = -1;
    (AtStart ? StartPoint : EndPoint) = -1;
  }
  // Ends are taken only from another TLinkLineStandIn; for any other source, only the base copy
  // applies.
  void CopyFrom(const TMyShape& Source) override {
    TMyShape::CopyFrom(Source);
    if (auto* s = dynamic_cast<const TLinkLineStandIn*>(&Source)) {
      Start = s->Start;
      End = s->End;
      StartPoint = s->StartPoint;
      EndPoint = s->EndPoint;
    }
  }
  int32_t Start = -1, End = -1, StartPoint = -1, EndPoint = -1;
};

class Clipboard : public testing::Test {
 protected:
  TCadHost host;
  TMyCAD& cad = host.CAD();
  // system records what the control puts on the clipboard, such as SetCount and the picture.
  TMemoryClipboard system;
  // The registration lives as long as the fixture, so it covers every copy and paste in a test.
  standin::TRegisteredClass linkLines{"TMyLinkLine", standin::Make<TLinkLineStandIn>};

  TMyShape* Box(float l, float t, float r, float b) { return host.AddShapeOf<TMyRectangle>({{l, t}, {r, t}, {r, b}, {l, b}}); }
  // Each given end goes on link point 0 and the line is added to that shape's LinkLines, so both
  // sides agree; a null shape leaves that end free.
  TLinkLineStandIn* Line(TMyShape* from, TMyShape* to) {
    auto* line = host.AddShapeOf<TLinkLineStandIn>({{0, 0}, {1, 1}});
    if (from) {
      line->Start = from->ListIndex;
      line->StartPoint = 0;
      from->AddLinkLine(static_cast<uint32_t>(line->ListIndex));
    }
    if (to) {
      line->End = to->ListIndex;
      line->EndPoint = 0;
      to->AddLinkLine(static_cast<uint32_t>(line->ListIndex));
    }
    return line;
  }
  std::vector<std::string> ClipboardClasses() const {
    std::vector<std::string> out;
    // Each entry looks like "TMyRectangle#5": class name, then shape number.
    for (const auto& c : cad.ClipboardShapes) out.push_back(c->ClassName() + "#" + std::to_string(c->Number));
    return out;
  }
};

TEST_F(Clipboard, CopyingNothingLeavesListAndSystemClipboardAlone) {
  TMyShape* a = Box(0, 0, 10, 10);
  cad.SelectShape(a);
  cad.CopyToClipboard();
  ASSERT_EQ(cad.GetClipboardCount(), 1);
  ASSERT_EQ(system.SetCount(), 1);
  cad.ClearSelection();
  // With nothing selected, copying changes neither the clipboard list nor the system clipboard.
  cad.CopyToClipboard();
  EXPECT_EQ(cad.GetClipboardCount(), 1);
  EXPECT_EQ(system.SetCount(), 1);
}

TEST_F(Clipboard, CopyClonesEachSelectedTreeDepthFirstKeepingItsReferences) {
  TMyShape* loose = Box(200, 200, 210, 210);
  TMyShape* a = Box(0, 0, 10, 10);
  TMyShape* b = Box(20, 0, 30, 10);
  TMyShape* c = Box(40, 0, 50, 10);
  TMyShape* inner = Box(20, 0, 50, 10);
  TMyShape* outer = Box(0, 0, 50, 10);
  TCadHost::MakeGroup(inner, {b, c});
  TCadHost::MakeGroup(outer, {a, inner});
  cad.SelectShape(outer);
  cad.SelectShape(loose);
  cad.CopyToClipboard();
  // Numbers follow creation order, loose 0 to outer 5. Each selected tree is cloned in selection
  // order, every group before its members: outer, a, inner, b, c, then loose.
  const std::vector<std::string> expected = {"TMyRectangle#5", "TMyRectangle#1", "TMyRectangle#4",
                                             "TMyRectangle#2", "TMyRectangle#3", "TMyRectangle#0"};
  EXPECT_EQ(ClipboardClasses(), expected);
  const TMyShape& clone = *cad.ClipboardShapes[2];  // the inner group
  // Clones keep the original list position, parent and member positions; remapping waits until
  // paste.
  EXPECT_EQ(clone.ListIndex, inner->ListIndex);
  EXPECT_EQ(clone.ParentIndex, outer->ListIndex);
  EXPECT_EQ(clone.Children, inner->Children);
  // The clones are the control's own copies, not the shapes of the drawing.
  for (const auto& k : cad.ClipboardShapes)
    EXPECT_EQ(std::find_if(cad.Shapes.begin(), cad.Shapes.end(), [&](const auto& s) { return s.get() == k.get(); }),
              cad.Shapes.end());
}

TEST_F(Clipboard, PictureCoversTheSelectionWithATwoPixelMargin) {
  const struct {
    double Zoom;
    float L, T, R, B;
  } cases[] = {{1.0, 10, 20, 110, 70}, {2.0, 5, 10, 55, 35}, {0.5, 20, 40, 220, 140}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Zoom);
    TCadHost h;
    TMemoryClipboard clip;
    h.CAD().SetZoom(c.Zoom);
    TMyShape* s = h.AddShapeOf<TMyRectangle>({{c.L, c.T}, {c.R, c.T}, {c.R, c.B}, {c.L, c.B}});
    s->Brush()->SetColor(clRed);
    h.CAD().SelectShape(s);
    h.CAD().CopyToClipboard();
    ASSERT_TRUE(clip.HasImage());
    // A two-pixel margin on each side turns 100 by 50 into 104 by 54.
    EXPECT_EQ(clip.Image().width(), 104);
    EXPECT_EQ(clip.Image().height(), 54);
    // The shape is drawn two pixels in from the picture's corner.
    EXPECT_EQ(clip.Image().pixelColor(50, 27), QColor(Qt::red));
  }
}

TEST_F(Clipboard, CopyingLeavesTheShapesExactlyWhereTheyWere) {
  // A zoom of 3 and fractional coordinates show that drawing the picture leaves no rounding in the
  // shapes.
  cad.SetZoom(3.0);
  TMyShape* s = host.AddShapeOf<TMyRectangle>({{0.1f, 0.7f}, {123.456f, 0.7f}, {123.456f, 77.77f}, {0.1f, 77.77f}});
  s->LinkPoints = {{1.3f, 9.9f}};
  s->InfoPos = {61.7f, 87.77f};
  const TArrMyPoint points = s->Points, links = s->LinkPoints;
  const TMyPoint info = s->InfoPos;
  cad.SelectShape(s);
  cad.CopyToClipboard();
  EXPECT_EQ(s->Points, points);
  EXPECT_EQ(s->LinkPoints, links);
  EXPECT_EQ(s->InfoPos, info);
}

TEST_F(Clipboard, CutDeletesOnlyWhenNothingSelectedIsLocked) {
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked);
    TCadHost h;
    TMemoryClipboard clip;
    TMyShape* a = h.AddShapeOf<TMyRectangle>({{0, 0}, {5, 0}, {5, 5}, {0, 5}});
    TMyShape* b = h.AddShapeOf<TMyRectangle>({{9, 0}, {15, 0}, {15, 5}, {9, 5}});
    b->SetLocked(locked);
    h.CAD().SelectShape(a);
    h.CAD().SelectShape(b);
    // When b is locked, cut returns false and deletes nothing, yet both shapes still reach the
    // clipboard.
    EXPECT_EQ(h.CAD().CutToClipboard(), !locked);
    EXPECT_EQ(h.CAD().GetClipboardCount(), 2);
    EXPECT_EQ(h.CAD().GetShapeCount(), locked ? 2 : 0);
  }
}

TEST_F(Clipboard, EachPasteMakesNewShiftedNamedSelectedShapesAsOneStep) {
  TMyShape* a = Box(0, 0, 10, 10);
  a->SetCaption("Door");
  TMyShape* b = Box(20, 0, 30, 10);
  // An empty caption is replaced on paste by the new shape's name.
  b->SetCaption("");
  int added = 0;
  cad.OnShapeAdded = [&](TMyShape*&, int) { ++added; };
  cad.SelectShape(a);
  cad.SelectShape(b);
  cad.CopyToClipboard();

  for (int paste = 0; paste < 2; ++paste) {
    SCOPED_TRACE(paste);
    cad.PasteFromClipboard();
    EXPECT_EQ(cad.GetShapeCount(), 2 + 2 * (paste + 1));
    EXPECT_EQ(added, 2 * (paste + 1));
    EXPECT_EQ(cad.GetClipboardCount(), 2);  // the list survives the paste
    ASSERT_EQ(cad.GetSelectedCount(), 2);
    for (int k = 0; k < 2; ++k) {
      // Paste 0 fills positions 2 and 3 and paste 1 fills 4 and 5; each shape's number equals its
      // position.
      TMyShape* s = cad.GetShapeByIndex(2 + 2 * paste + k);
      EXPECT_EQ(s->Number, 2 + 2 * paste + k);
      EXPECT_EQ(s->Name(), "Shape" + std::to_string(s->Number));
      EXPECT_NE(cad.IndexOfSelected(s), -1);
      EXPECT_EQ(s->LayerId, cad.CurrentLayerId);
    }
    // The last clone lands first: the copy of b, then the copy of a.
    TMyShape* copyOfB = cad.GetShapeByIndex(2 + 2 * paste);
    TMyShape* copyOfA = cad.GetShapeByIndex(3 + 2 * paste);
    // Every paste shifts the clipboard copies by 4 on each axis from their copied places rather
    // than from the last paste: a's (0,0) becomes (4,4) and b's (30,10) becomes (34,14).
    EXPECT_EQ(copyOfA->Points[0], (TMyPoint{4, 4}));
    EXPECT_EQ(copyOfB->Points[2], (TMyPoint{34, 14}));
    // The centre (5,5) moves to (9,9).
    EXPECT_EQ(copyOfA->Centre, (TMyPoint{9, 9}));
    EXPECT_EQ(copyOfA->Caption(), "Door");
    EXPECT_EQ(copyOfB->Caption(), copyOfB->Name());
  }
  // After two pastes the store holds four entries, and the newest carries step 1 and ACT_ADD.
  ASSERT_EQ(cad.UndoStore.size(), 4u);
  EXPECT_EQ(cad.UndoStore.back().Step, 1);
  EXPECT_EQ(cad.UndoStore.back().ActionName, "ACT_ADD");
}

TEST_F(Clipboard, PastedGroupIsATreeOfItsOwnAndUndoRemovesItWhole) {
  TMyShape* a = Box(0, 0, 10, 10);
  TMyShape* b = Box(20, 0, 30, 10);
  TMyShape* g = Box(0, 0, 30, 10);
  TCadHost::MakeGroup(g, {a, b});
  cad.SelectShape(g);
  cad.CopyToClipboard();
  cad.PasteFromClipboard();
  ASSERT_EQ(cad.GetShapeCount(), 6);
  // Clones g, a, b land at 5, 4, 3.
  TMyShape* ng = cad.GetShapeByIndex(5);
  // Member lists are remapped to the new positions, in clone order.
  EXPECT_EQ(ng->Children, (TMyShapeNo{4, 3}));
  EXPECT_EQ(cad.GetShapeByIndex(4)->ParentIndex, 5);
  EXPECT_EQ(cad.GetShapeByIndex(3)->ParentIndex, 5);
  // Only the new group is selected, not its members.
  EXPECT_EQ(cad.Selection, (TArrMyShape{ng}));
  EXPECT_EQ(g->Children, (TMyShapeNo{0, 1}));  // the original is untouched

  cad.Undo();
  EXPECT_EQ(cad.GetShapeCount(), 3);
}

TEST_F(Clipboard, PastingAGroupLeavesTheStyleOfOtherShapesAlone) {
  TMyShape* a = Box(0, 0, 10, 10);
  TMyShape* b = Box(20, 0, 30, 10);
  TMyShape* g = Box(0, 0, 30, 10);
  TCadHost::MakeGroup(g, {a, b});
  // Blue is set on the group alone; pasting must not write it onto the shapes at the copied
  // members' old positions.
  g->Pen()->SetColor(clBlue);
  cad.SelectShape(g);
  cad.CopyToClipboard();
  // The shapes at the group's old member positions now look otherwise.
  a->Pen()->SetColor(clRed);
  b->Pen()->SetColor(clRed);
  cad.PasteFromClipboard();
  EXPECT_EQ(a->Pen()->Color(), clRed);
  EXPECT_EQ(b->Pen()->Color(), clRed);
}

TEST_F(Clipboard, LinkLinesStayJoinedOnlyToShapesCopiedWithThem) {
  TMyShape* a = Box(0, 0, 10, 10);
  TMyShape* b = Box(50, 0, 60, 10);
  TLinkLineStandIn* line = Line(a, b);

  struct TCase {
    const char* Name;
    std::vector<TMyShape*> Selected;
  };
  for (const TCase& c : {TCase{"shape and line", {a, line}}, TCase{"shape alone", {a}}, TCase{"line alone", {line}}}) {
    SCOPED_TRACE(c.Name);
    // The count grows from case to case because each paste stays in the drawing.
    const int before = cad.GetShapeCount();
    cad.ClearSelection();
    for (TMyShape* s : c.Selected) cad.SelectShape(s);
    cad.CopyToClipboard();
    cad.PasteFromClipboard();
    ASSERT_EQ(cad.GetShapeCount(), before + static_cast<int>(c.Selected.size()));
    TMyShape* newShape = nullptr;
    TLinkLineStandIn* newLine = nullptr;
    // Only the shapes added by this paste are examined.
    for (int i = before; i < cad.GetShapeCount(); ++i) {
      TMyShape* s = cad.GetShapeByIndex(i);
      if (auto* l = dynamic_cast<TLinkLineStandIn*>(s))
        newLine = l;
      else
        newShape = s;
    }
    if (newShape && newLine) {
      EXPECT_EQ(newShape->LinkLines, (TMyShapeNo{uint32_t(newLine->ListIndex)}));
      EXPECT_EQ(newLine->Start, newShape->ListIndex);
      EXPECT_EQ(newLine->StartPoint, 0);
      EXPECT_EQ(newLine->End, -1);  // b was not copied
      EXPECT_EQ(newLine->EndPoint, -1);
    } else if (newShape) {
      EXPECT_TRUE(newShape->LinkLines.empty());
    } else {
      ASSERT_NE(newLine, nullptr);
      EXPECT_EQ(newLine->Start, -1);
      EXPECT_EQ(newLine->End, -1);
    }
  }
  // The originals keep their links.
  EXPECT_EQ(line->Start, a->ListIndex);
  EXPECT_EQ(line->End, b->ListIndex);
  EXPECT_EQ(a->LinkLines, (TMyShapeNo{uint32_t(line->ListIndex)}));
}

TEST_F(Clipboard, ReferenceToAShapeNotCopiedIsDroppedNotTiedToTheFirstShape) {
  // Shape 0 exists so that a reference mistaken for position 0 would show up as a membership or
  // parent link.
  Box(0, 0, 10, 10);  // position 0: must stay nobody's member or parent
  auto orphan = std::make_unique<TMyRectangle>(&cad);
  orphan->Points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // None of the clone's positions, parent or members refers to another clipboard shape.
  orphan->ListIndex = 5;
  orphan->ParentIndex = 9;
  orphan->Children = {7};
  cad.ClipboardShapes.push_back(std::move(orphan));
  cad.PasteFromClipboard();
  ASSERT_EQ(cad.GetShapeCount(), 2);
  TMyShape* pasted = cad.GetShapeByIndex(1);
  EXPECT_EQ(pasted->ParentIndex, -1);
  EXPECT_TRUE(pasted->Children.empty());
  EXPECT_EQ(cad.Selection, (TArrMyShape{pasted}));
}

TEST_F(Clipboard, CopiesTakeWhatCopyFromCopiesAndTheConstructorsValuesOfTheRest) {
  // Changing the control's settings before constructing fresh makes fresh carry them as the
  // defaults to compare against.
  cad.SetHotShow(false);
  cad.SetResizeEnable(false);
  TMyShape* a = Box(0, 0, 10, 10);
  a->SetVisible(false);
  a->SetHotShow(true);
  a->SetResizeEnable(true);
  a->SetRotateEnable(false);
  a->SetPenStyleJoinType(psjtMITER);
  a->SetPenStyleEndCapType(psectSQUARE);
  a->SetLogUse(true);
  a->SetLogHeight(33);
  a->SetInfo("kept");
  a->SetLocked(true);
  a->Pen()->SetColor(clRed);
  const TMyRectangle fresh(&cad);
  cad.SelectShape(a);
  cad.CopyToClipboard();
  cad.PasteFromClipboard();
  ASSERT_EQ(cad.GetClipboardCount(), 1);
  // Both the clipboard clone and the pasted shape are checked against fresh.
  for (TMyShape* copy : {cad.ClipboardShapes[0].get(), cad.GetShapeByIndex(1)}) {
    SCOPED_TRACE(copy == cad.ClipboardShapes[0].get() ? "clone" : "pasted");
    EXPECT_EQ(copy->Visible(), fresh.Visible());
    EXPECT_EQ(copy->HotShow(), fresh.HotShow());
    EXPECT_FALSE(copy->HotShow());  // the control's setting
    EXPECT_EQ(copy->ResizeEnable(), fresh.ResizeEnable());
    EXPECT_EQ(copy->RotateEnable(), fresh.RotateEnable());
    EXPECT_EQ(copy->PenStyleJoinType(), fresh.PenStyleJoinType());
    EXPECT_EQ(copy->PenStyleEndCapType(), fresh.PenStyleEndCapType());
    EXPECT_EQ(copy->LogUse(), fresh.LogUse());
    EXPECT_EQ(copy->LogHeight(), fresh.LogHeight());
    // What CopyFrom copies comes along.
    EXPECT_EQ(copy->Info(), "kept");
    EXPECT_TRUE(copy->Locked());
    EXPECT_EQ(copy->Pen()->Color(), clRed);
  }
}

TEST_F(Clipboard, PasteWithoutALayerAddsNothingAndRecordsNothing) {
  TMyShape* a = Box(0, 0, 10, 10);
  cad.SelectShape(a);
  cad.CopyToClipboard();
  cad.ClearShapes();
  // With no layer to place shapes on, the paste adds nothing, records no undo step, keeps the
  // clipboard and reports through the host's messages.
  cad.Layers.clear();
  cad.PasteFromClipboard();
  EXPECT_EQ(cad.GetShapeCount(), 0);
  EXPECT_TRUE(cad.UndoStore.empty());
  EXPECT_EQ(cad.GetClipboardCount(), 1);
  EXPECT_FALSE(host.Messages().Calls.empty());
}


TEST_F(Clipboard, APasteThatCannotBeFinishedIsTakenBackWhole) {
  TMyShape* a = Box(0, 0, 10, 10);
  TMyShape* b = Box(20, 0, 30, 10);
  TMyShape* group = Box(0, 0, 30, 10);
  TCadHost::MakeGroup(group, {a, b});
  TMyShape* other = Box(100, 100, 110, 110);
  cad.SelectShape(group);
  cad.CopyToClipboard();
  cad.ClearSelection();
  cad.SelectShape(other);
  // The one undo step recorded here lets the test show the failed paste adds none.
  cad.SaveUndoStep(TArrMyShape{other}, "ACT_CHANGE");
  const size_t shapes = cad.Shapes.size();
  const int32_t next = cad.NextShapeNumber;
  // A host whose handler fails on the second shape of the paste.
  int added = 0;
  cad.OnShapeAdded = [&](TMyShape*&, int) {
    // The second add throws, after one pasted shape is already in.
    if (++added == 2) throw EInvalidOperation("host failed");
  };
  EXPECT_THROW(cad.PasteFromClipboard(), EInvalidOperation);
  EXPECT_EQ(added, 2);
  // The exception leaves shapes, numbering, selection and undo store as they were before the
  // paste.
  EXPECT_EQ(cad.Shapes.size(), shapes);
  EXPECT_EQ(cad.NextShapeNumber, next);
  EXPECT_EQ(cad.Selection, TArrMyShape{other});
  EXPECT_EQ(cad.UndoStore.size(), 1u);
  // Positions stay continuous after the rollback.
  for (int i = 0; i < cad.GetShapeCount(); ++i) EXPECT_EQ(cad.GetShapeByIndex(i)->ListIndex, i);
  // Once the host copes, the same clipboard pastes whole.
  cad.OnShapeAdded = nullptr;
  cad.PasteFromClipboard();
  // The group and its two members are added, with one more undo step.
  EXPECT_EQ(cad.Shapes.size(), shapes + 3);
  EXPECT_EQ(cad.UndoStore.size(), 2u);
}

}  // namespace
