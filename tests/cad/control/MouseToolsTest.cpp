// Scripted mouse sessions on the drawing control: creating, selecting, moving,
// resizing, rotating, the Info handle, click-through, rubber bands and dragging the
// whole drawing, with the events, labels, Modified flags and undo steps each
// leaves behind. Node editing is in MouseNodeEditTest.cpp.
#include <gtest/gtest.h>

#include <cmath>

#include <QPlainTextEdit>
#include <QPushButton>

#include "MouseToolsFixture.h"
#include "shapes/Group.h"
#include "MouseStandIns.h"
#include "shapes/Rectangle.h"
#include "components/Services.h"
#include "dialogs/StrsEdit.h"
#include "shapes/TextShape.h"

namespace {

using namespace mousetools;

// ---- creation ----

TEST_F(MouseTools, RectangleTakesTwoClicksAndReturnsToSelecting) {
  // Choosing a drawing tool switches the control to imCreate at once, before any press. The first
  // click only starts a shape in ActiveShape, and the shape list stays empty until the second
  // click completes it.
  mouse.Tool(SpRectangle);
  EXPECT_EQ(cad().InteractionMode, imCreate);
  mouse.Click({20, 20});
  // The first release marks the drawing although nothing joined it yet.
  EXPECT_TRUE(cad().Modified);
  EXPECT_EQ(cad().GetShapeCount(), 0);
  ASSERT_NE(cad().ActiveShape, nullptr);
  mouse.Move({120, 80});
  mouse.Click({120, 80});

  // Completing the box adds it to the list, selects it and clears ActiveShape. Because return to
  // selecting is on by default here, the tool also goes back to SpSelecting.
  ASSERT_EQ(cad().GetShapeCount(), 1);
  TMyShape* s = cad().GetShapeByIndex(0);
  EXPECT_EQ(s->ClassName(), "TMyRectangle");
  // The name, caption and number all come from NextShapeNumber. It starts at 0 in a fresh host and
  // ends at 1 once this first shape is added.
  EXPECT_EQ(s->Name(), "Shape0");
  EXPECT_EQ(s->Caption(), "Shape0");
  EXPECT_EQ(s->Number, 0);
  EXPECT_EQ(s->ListIndex, 0);
  EXPECT_EQ(cad().NextShapeNumber, 1);
  EXPECT_EQ(At(s, 0), Point(20, 20));
  EXPECT_EQ(At(s, 2), Point(120, 80));
  EXPECT_EQ(cad().Selection, TArrMyShape{s});
  EXPECT_EQ(cad().ActiveShape, nullptr);
  EXPECT_EQ(cad().InteractionMode, imSelect);
  EXPECT_EQ(cad().ShapeTool(), SpSelecting);
  EXPECT_FALSE(cad().ButtonDown);
  // The shape is completed on the second press, not on its release. ShapeAdded and ToolToSelecting
  // fall between that press's MouseDown and MouseUp, while the first click leaves only the host's
  // own two events.
  EXPECT_EQ(mouse.Events(), (Strings{"MouseDown(L,20,20)", "MouseUp(L,20,20)", "MouseDown(L,120,80)",
                                     "ShapeAdded(Shape0,1)", "ToolToSelecting", "MouseUp(L,120,80)"}));
  // The add is a single ACT_ADD step, and undoing it removes the shape from the list again.
  ASSERT_EQ(cad().UndoStore.size(), 1u);
  EXPECT_EQ(LastAction(), "ACT_ADD");
  cad().Undo();
  EXPECT_EQ(cad().GetShapeCount(), 0);
}

TEST_F(MouseTools, WithoutReturnToSelectingTheToolDrawsAgain) {
  // With return to selecting off, the tool stays SpRectangle and the mode stays imCreate. The
  // second DrawBox therefore starts a new shape at once. Each finished box becomes the whole
  // selection and adds its own undo step.
  cad().SetReturnToSelecting(false);
  mouse.Tool(SpRectangle);
  mouse.DrawBox({20, 20}, {60, 60});
  mouse.DrawBox({100, 100}, {150, 140});
  EXPECT_EQ(cad().GetShapeCount(), 2);
  EXPECT_EQ(cad().InteractionMode, imCreate);
  EXPECT_EQ(cad().ShapeTool(), SpRectangle);
  EXPECT_EQ(cad().GetShapeByIndex(1)->Name(), "Shape1");
  EXPECT_EQ(cad().Selection, TArrMyShape{cad().GetShapeByIndex(1)});
  EXPECT_EQ(cad().UndoStore.size(), 2u);
}

TEST_F(MouseTools, ShapeAddedHandlerThatDropsTheShapeSuppressesTheUndoStep) {
  // OnShapeAdded gets the shape pointer by reference. Setting it to null here still leaves the
  // shape in the drawing, but no undo step is recorded for it.
  cad().OnShapeAdded = [](TMyShape*& s, int) { s = nullptr; };
  mouse.Tool(SpRectangle);
  mouse.DrawBox({20, 20}, {60, 60});
  EXPECT_EQ(cad().GetShapeCount(), 1);
  EXPECT_TRUE(cad().UndoStore.empty());
}

TEST_F(MouseTools, CreationSnapsToTheGridAndSquaresWithShift) {
  cad().SetSnap(true);
  mouse.Tool(SpRectangle);
  // With snap on, each corner goes to its nearest grid point: (43,57) becomes (40,60) and (97,122)
  // becomes (100,120).
  mouse.DrawBox({43, 57}, {97, 122});
  TMyShape* s = cad().GetShapeByIndex(0);
  EXPECT_EQ(At(s, 0), Point(40, 60));
  EXPECT_EQ(At(s, 2), Point(100, 120));

  cad().SetSnap(false);
  mouse.Tool(SpRectangle);
  mouse.Click({10, 10});
  // Shift squares the box on the smaller travel. From (10,10) to (60,30) the travel is 50 across
  // and 20 down, so the far corner lands at (30,30).
  mouse.Move({60, 30}, {ssShift});
  mouse.Click({60, 30}, {ssShift});
  s = cad().GetShapeByIndex(1);
  EXPECT_EQ(At(s, 0), Point(10, 10));
  EXPECT_EQ(At(s, 2), Point(30, 30));
}

TEST_F(MouseTools, MeasureTextFollowsTheMouseWhileABoxIsDrawn) {
  TLabel value;
  cad().SetLabelValue(&value);
  mouse.Tool(SpRectangle);
  mouse.Click({20, 20});
  mouse.Move({116, 20});
  std::string expected;
  // The expected text comes from the active shape's own GetMeasureText for the same two points.
  // The test therefore checks only that the value label carries that text, not how it is
  // formatted.
  cad().ActiveShape->GetMeasureText(Point(20, 20), Point(116, 20), expected);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(value.Caption(), expected);
  cad().SetLabelValue(nullptr);
}

TEST_F(MouseTools, ChangingTheToolGivesUpAHalfDrawnShape) {
  mouse.Tool(SpRectangle);
  mouse.Click({20, 20});
  ASSERT_NE(cad().ActiveShape, nullptr);
  // Switching tools in the middle of a shape drops both ActiveShape and PendingShape, and nothing
  // reaches the shape list.
  mouse.Tool(SpEllipse);
  EXPECT_EQ(cad().ActiveShape, nullptr);
  EXPECT_EQ(cad().PendingShape, nullptr);
  EXPECT_EQ(cad().GetShapeCount(), 0);
}

TEST_F(MouseTools, ToolWithoutAShapeClassDrawsNothing) {
  // While none lives, TMyImage is registered with a null maker. The image tool then has no class
  // to build, and the drag must still end with the button released.
  standin::TRegisteredClass none("TMyImage", nullptr);
  mouse.Tool(SpImage);
  mouse.DrawBox({20, 20}, {60, 60});
  EXPECT_EQ(cad().GetShapeCount(), 0);
  EXPECT_FALSE(cad().ButtonDown);
}

TEST_F(MouseTools, TextBoxAsksItsLinesAndKeepsItsCornersInOrder) {
  // The script answers the next modal dialog with this lambda, filling the strings form and
  // returning mrOk. Titles records every dialog it answered.
  TModalScript script{[](QDialog& d) {
    auto& form = dynamic_cast<TfrmStrings&>(d);
    form.GetStrings().Add("first");
    form.GetStrings().Add("second");
    return mrOk;
  }};
  mouse.Tool(SpText);
  // Drawn from bottom right to top left.
  mouse.DrawBox({120, 80}, {20, 20});
  ASSERT_EQ(cad().GetShapeCount(), 1);
  auto* text = dynamic_cast<TMyText*>(cad().GetShapeByIndex(0));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(script.Titles.size(), 1u);
  ASSERT_EQ(text->Lines()->Count(), 2);
  EXPECT_EQ(text->Lines()->Strings(1), "second");
  // The four points are stored clockwise from the top left, whatever direction the box was dragged
  // in.
  EXPECT_EQ(At(text, 0), Point(20, 20));
  EXPECT_EQ(At(text, 1), Point(120, 20));
  EXPECT_EQ(At(text, 2), Point(120, 80));
  EXPECT_EQ(At(text, 3), Point(20, 80));
}

TEST_F(MouseTools, TextDialogCancelledOrDisabledLeavesNoLines) {
  {
    // Cancelling the dialog discards the line typed into it, but the text box itself is still
    // added.
    TModalScript script{[](QDialog& d) {
      dynamic_cast<TfrmStrings&>(d).GetStrings().Add("dropped");
      return mrCancel;
    }};
    mouse.Tool(SpText);
    mouse.DrawBox({20, 20}, {60, 60});
    EXPECT_EQ(script.Titles.size(), 1u);
  }
  {
    // Text input is disabled, so the Titles list stays empty only if no dialog was opened at all.
    // This second box is added with no lines as well.
    TModalScript script;
    cad().SetDisableTextInput(true);
    mouse.Tool(SpText);
    mouse.DrawBox({100, 100}, {160, 160});
    EXPECT_TRUE(script.Titles.empty());
  }
  ASSERT_EQ(cad().GetShapeCount(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(dynamic_cast<TMyText*>(cad().GetShapeByIndex(i))->Lines()->Count(), 0);
}

TEST_F(MouseTools, ATextBoxLineLongerThanADrawingKeepsIsRefusedAtEntry) {
  std::vector<int> results;
  // The first OK, with 300 characters, is refused: the dialog's result stays 0 and the host gets
  // one message naming the 300 bytes. The second OK, with 255 characters, closes the dialog with
  // that line kept.
  TModalScript script{[&results](QDialog& d) {
    auto& form = dynamic_cast<TfrmStrings&>(d);
    form.redStrings->setPlainText(QString::fromStdString(std::string(300, 'p')));
    form.btnOK->click();
    results.push_back(form.result());
    form.redStrings->setPlainText(QString::fromStdString(std::string(255, 'p')));
    form.btnOK->click();
    return form.result();
  }};
  mouse.Tool(SpText);
  mouse.DrawBox({20, 20}, {60, 60});
  EXPECT_EQ(results, std::vector<int>{0});
  ASSERT_EQ(host.Messages().Calls.size(), 1u);
  EXPECT_NE(host.Messages().Calls[0].Text.find("\"Lines\" has 300 bytes"), std::string::npos);
  auto* text = dynamic_cast<TMyText*>(cad().GetShapeByIndex(0));
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->Lines()->Count(), 1);
  EXPECT_EQ(text->Lines()->Strings(0).size(), 255u);
}

TEST_F(MouseTools, ShapeCompletedWithoutALayerIsGivenUp) {
  mouse.Tool(SpRectangle);
  mouse.Click({20, 20});
  // The layers are removed between the two clicks, so the completed shape has no layer to join. It
  // is given up, the button is released, and the host shows exactly one message.
  cad().Layers.clear();
  cad().CurrentLayerId = -1;
  mouse.Move({60, 60});
  mouse.Click({60, 60});
  EXPECT_EQ(cad().GetShapeCount(), 0);
  EXPECT_EQ(cad().ActiveShape, nullptr);
  EXPECT_EQ(cad().PendingShape, nullptr);
  EXPECT_FALSE(cad().ButtonDown);
  EXPECT_EQ(host.Messages().Calls.size(), 1u);
}

TEST_F(MouseTools, DoubleClickAddsTwoPointsWhileCreatingAndFinishesAPolyline) {
  // The first click adds one point. The double click then delivers two presses at (80,40), and
  // while creating each press adds a point. The second press also finishes the polyline, so it
  // ends with three points.
  standin::TRegisteredClass poly("TMyPolyLine", standin::Make<standin::TPolyLine>);
  mouse.Tool(SpPolyLine);
  mouse.Click({20, 20});
  mouse.Move({80, 40});
  mouse.DoubleClick({80, 40});
  ASSERT_EQ(cad().GetShapeCount(), 1);
  TMyShape* s = cad().GetShapeByIndex(0);
  EXPECT_EQ(s->ClassName(), "TMyPolyLine");
  EXPECT_EQ(s->GetPointCount(), 3);
}

TEST_F(MouseTools, ShiftConstrainsEachNewPolylineSegmentToAnAxis) {
  standin::TRegisteredClass poly("TMyPolyLine", standin::Make<standin::TPolyLine>);
  cad().SetReturnToSelecting(false);
  mouse.Tool(SpPolyLine);
  mouse.Click({20, 20});
  // Each Shift click keeps the new segment on the axis of its larger travel. From (20,20) to
  // (80,30), the 60 across beats the 10 down, giving (80,20).
  mouse.Click({80, 30}, {ssShift});
  // From (80,20) to (90,90), the 70 down beats the 10 across, giving (80,90).
  mouse.Click({90, 90}, {ssShift});
  mouse.DoubleClick({90, 90}, {ssShift});
  ASSERT_EQ(cad().GetShapeCount(), 1);
  TMyShape* s = cad().GetShapeByIndex(0);
  ASSERT_GE(s->GetPointCount(), 3);
  EXPECT_EQ(At(s, 1), Point(80, 20));
  EXPECT_EQ(At(s, 2), Point(80, 90));
}

// ---- selection by click ----

TEST_F(MouseTools, ClickSelectsWithEventsInOrderAndMarksModifiedWithoutUndo) {
  TMyShape* a = Box(20, 20, 100, 100);
  TMyShape* b = Box(200, 20, 280, 100);
  // Box registers each shape with WatchClicks, which is where the Click events come from.
  // Selection is reported as ShapeSelected with the old shape first and the new one second.
  mouse.Click({50, 50});
  EXPECT_EQ(cad().Selection, TArrMyShape{a});
  EXPECT_EQ(ControlEvents(), (Strings{"ShapeSelected(nil,Shape0)", "Click(Shape0)"}));
  // The release of the move that a click starts marks the drawing, but moves nothing.
  EXPECT_TRUE(cad().Modified);
  EXPECT_TRUE(cad().UndoStore.empty());
  EXPECT_EQ(cad().InteractionMode, imSelect);

  // Picking another shape first reports the old one leaving, then the click on the new shape, then
  // the new selection.
  mouse.Click({250, 50});
  EXPECT_EQ(cad().Selection, TArrMyShape{b});
  EXPECT_EQ(ControlEvents(), (Strings{"ShapeSelected(Shape0,nil)", "Click(Shape1)", "ShapeSelected(Shape0,Shape1)"}));

  // A click on the selected shape reports it twice and clicks it.
  mouse.Click({250, 50});
  EXPECT_EQ(ControlEvents(), (Strings{"ShapeSelected(Shape1,Shape1)", "Click(Shape1)"}));
}

TEST_F(MouseTools, PressOnEmptySpaceAnnouncesTheDeselection) {
  Box(20, 20, 100, 100);
  mouse.Click({50, 50});
  mouse.TakeEvents();
  cad().Modified = false;
  // On empty space only the deselection is announced. Modified stays false here, whereas a click
  // on a shape sets it through the release of its move.
  mouse.Click({300, 250});
  EXPECT_TRUE(cad().Selection.empty());
  EXPECT_EQ(ControlEvents(), (Strings{"ShapeSelected(Shape0,nil)"}));
  EXPECT_FALSE(cad().Modified);
}

TEST_F(MouseTools, ShiftClickTogglesWithoutDeselectingOthers) {
  TMyShape* a = Box(20, 20, 100, 100);
  TMyShape* b = Box(200, 20, 280, 100);
  mouse.Click({50, 50});
  mouse.TakeEvents();
  // Shift adds b without first reporting a's removal as a change. The ShapeSelected(Shape0,nil)
  // event seen here belongs to the press itself.
  mouse.Click({250, 50}, {ssShift});
  EXPECT_EQ(cad().Selection, (TArrMyShape{a, b}));
  EXPECT_EQ(ControlEvents(), (Strings{"ShapeSelected(Shape0,nil)", "ShapeSelected(nil,Shape1)"}));
  EXPECT_EQ(cad().InteractionMode, imSelect);
  // Shift on a selected shape deselects it, silently.
  mouse.Click({50, 50}, {ssShift});
  EXPECT_EQ(cad().Selection, TArrMyShape{b});
  EXPECT_TRUE(ControlEvents().empty());
}

TEST_F(MouseTools, RightButtonDoesNothingInAnyMode) {
  Box(20, 20, 100, 100);
  // For each tool, the mode is recorded first. A left drag is then checked to still work after a
  // right click.
  for (TDrawTool tool : {SpSelecting, SpRotateSelecting, SpRectangle, SpDragWhole, SpBrowse}) {
    mouse.Tool(tool);
    const uint8_t mode = cad().InteractionMode;
    mouse.Click({50, 50}, {}, mbRight);
    mouse.Drag({50, 50}, {80, 80});  // the left drag that follows still works
    // The tool is chosen again because the left drag may have ended its mode, for example by
    // finishing a rectangle and returning to selecting. The selection is cleared for the same
    // reason.
    mouse.Tool(tool);
    mouse.TakeEvents();
    cad().ClearSelection();
    mouse.Press({50, 50}, {}, mbRight);
    // A right press never sets ButtonDown, so the moves and the release that follow change neither
    // the mode nor the selection.
    EXPECT_FALSE(cad().ButtonDown) << int(tool);
    mouse.Move({70, 70});
    mouse.Release({70, 70}, {}, mbRight);
    EXPECT_EQ(cad().InteractionMode, mode) << int(tool);
    EXPECT_TRUE(cad().Selection.empty()) << int(tool);
    // Hovering aside, the control reports nothing.
    for (const std::string& e : ControlEvents())
      EXPECT_TRUE(e.rfind("Enter", 0) == 0 || e.rfind("Leave", 0) == 0) << e << " " << int(tool);
  }
}

TEST_F(MouseTools, DoubleClickInSelectModeSelectsOnTheFirstPressOnly) {
  Box(20, 20, 100, 100);
  // Only the first press of the double click selects and reports. The second press adds no event,
  // and the button ends up released.
  mouse.DoubleClick({50, 50});
  EXPECT_EQ(ControlEvents(), (Strings{"ShapeSelected(nil,Shape0)", "Click(Shape0)"}));
  EXPECT_FALSE(cad().ButtonDown);
}

TEST_F(MouseTools, BrowseSelectsButNeverMoves) {
  TMyShape* a = Box(20, 20, 100, 100);
  mouse.Tool(SpBrowse);
  // The browse tool enters imBrowse on the press. The moves that follow select a but leave its
  // points and the Modified flag untouched.
  mouse.Press({50, 50});
  EXPECT_EQ(cad().InteractionMode, imBrowse);
  mouse.Move({90, 90});
  mouse.Release({90, 90});
  EXPECT_EQ(cad().Selection, TArrMyShape{a});
  EXPECT_EQ(At(a, 0), Point(20, 20));
  EXPECT_FALSE(cad().Modified);
}

// ---- moving ----

TEST_F(MouseTools, DragMovesTheSelectionAsOneUndoStep) {
  TMyShape* a = Box(20, 20, 100, 100);
  TMyShape* b = Box(200, 20, 280, 100);
  mouse.Click({50, 50});
  mouse.Click({250, 50}, {ssShift});
  mouse.TakeEvents();
  cad().Modified = false;
  // Both boxes are selected, so one drag moves each by the total travel of (30,20): a goes from
  // (20,20) to (50,40) and b from (200,20) to (230,40).
  mouse.Press({50, 50});
  EXPECT_EQ(cad().InteractionMode, imMove);
  mouse.Move({60, 60});
  mouse.Move({80, 70});
  mouse.Release({80, 70});
  EXPECT_EQ(At(a, 0), Point(50, 40));
  EXPECT_EQ(At(b, 0), Point(230, 40));
  EXPECT_TRUE(cad().Modified);
  EXPECT_EQ(cad().InteractionMode, imSelect);
  // The undo store holds one entry per saved shape. Entries made by one interaction share a Step
  // number, which is how they undo together.
  ASSERT_EQ(cad().UndoStore.size(), 2u);  // one step, one saved shape each
  EXPECT_EQ(cad().UndoStore[0].Step, cad().UndoStore[1].Step);
  EXPECT_EQ(LastAction(), "ACT_CHANGE");
  Strings events = ControlEvents();
  ASSERT_FALSE(events.empty());
  // Dragged spans from the press point to the release point, not from the last intermediate move.
  EXPECT_EQ(events.back().rfind("Dragged(", 0), 0u);
  EXPECT_NE(events.back().find("(50,50)->(80,70)"), std::string::npos);
  cad().Undo();
  EXPECT_EQ(At(a, 0), Point(20, 20));
  EXPECT_EQ(At(b, 0), Point(200, 20));
}

TEST_F(MouseTools, MoveReleasedAtThePressPointRecordsNothingButMarksModified) {
  Box(20, 20, 100, 100);
  mouse.Click({50, 50});
  mouse.TakeEvents();
  cad().Modified = false;
  // A move released where it began still sets Modified. It records no undo step and raises no
  // Dragged event.
  mouse.Drag({50, 50}, {50, 50});
  EXPECT_TRUE(cad().Modified);
  EXPECT_TRUE(cad().UndoStore.empty());
  for (const std::string& e : ControlEvents()) EXPECT_EQ(e.find("Dragged"), std::string::npos) << e;
}

TEST_F(MouseTools, DragAxesHoldEvenWhenTheSnapWouldPullAcross) {
  struct Case {
    TDragMode mode;
    TPoint to;
  } cases[] = {{dgVert, {52, 85}}, {dgHorz, {87, 52}}};
  for (const Case& c : cases) {
    // TToolHost(true) turns snap on. Under dgVert only the vertical travel is applied, so x stays
    // at 22 even though a snap would pull it to the grid; dgHorz holds y the same way.
    TToolHost t(true);
    t.cad.SetDragMode(c.mode);
    // Left and top edges lie 2 pixels off the grid: a snap of the moved box pulls both.
    TMyShape* s = t.Box(22, 22, 62, 62);
    t.m.Click({40, 40});
    t.m.Drag({40, 40}, c.to);
    if (c.mode == dgVert) {
      EXPECT_EQ(At(s, 0).X, 22);
      EXPECT_NE(At(s, 0).Y, 22);
    } else {
      EXPECT_EQ(At(s, 0).Y, 22);
      EXPECT_NE(At(s, 0).X, 22);
    }
  }
}

TEST_F(MouseTools, MoveSnapsTheSelectionBoxToTheGrid) {
  cad().SetSnap(true);
  TMyShape* s = Box(20, 20, 60, 60);
  mouse.Click({40, 40});
  mouse.Drag({40, 40}, {62, 63});  // box would land at (42, 43): snaps to (40, 40)
  EXPECT_EQ(At(s, 0), Point(40, 40));
}

TEST_F(MouseTools, DraggedHandlerCorrectionsFollowTheAxisOrientation) {
  for (const TModeShift& c : kHandlerShifts) {
    TToolHost t;
    t.cad.SetXYMode(c.mode);
    TPoint from, seen;
    // The handler sees the press and release points in the host's axes, as given by ToXYMode. Its
    // correction is then turned back into control pixels. Under Mode2, for example, both axes
    // flip, so the box lands at (45,20) rather than (55,40).
    t.cad.OnShapeMouseDragged = [&](TMyShape*, TPoint f, TPoint& to) {
      from = f;
      seen = to;
      to.X += 5;
      to.Y += 10;
    };
    TMyShape* s = t.Box(20, 20, 60, 60);
    t.m.Click({40, 40});
    t.m.Drag({40, 40}, {70, 50});
    EXPECT_EQ(from, t.cad.ToXYMode(Point(40, 40))) << int(c.mode);
    EXPECT_EQ(seen, t.cad.ToXYMode(Point(70, 50))) << int(c.mode);
    EXPECT_EQ(At(s, 0), Point(50 + c.shift.X, 30 + c.shift.Y)) << int(c.mode);
  }
}

TEST_F(MouseTools, LockBoundConfinesTheCursorSoTheSelectionStaysInside) {
  cad().SetLockBound(true);
  Box(20, 30, 100, 100);
  mouse.Click({50, 50});
  mouse.Press({50, 50});
  mouse.Move({45, 45});
  // The clip rectangle is the range of cursor positions that keeps the whole box inside the 400 x
  // 300 control. It is given in screen coordinates, taken from ClientOrigin.
  ASSERT_TRUE(CursorClipped());
  TRect r;
  GetClipCursor(r);
  const TPoint o = cad().ClientOrigin();
  // Distances from the press point to the box: 30 left, 20 up, 50 right, 50 down.
  EXPECT_EQ(r.Left, o.X + 30);
  EXPECT_EQ(r.Top, o.Y + 20);
  EXPECT_EQ(r.Right, o.X + 400 - 50);
  EXPECT_EQ(r.Bottom, o.Y + 300 - 50);
  // A move past the left edge arrives clamped: the box stops at the border.
  mouse.Move({0, 45});
  mouse.Release({0, 45});
  EXPECT_FALSE(CursorClipped());
  // The move to x 0 arrives as x 30, the clip's left edge. The travel is therefore -20, and the
  // box's left edge goes from 20 to 0.
  EXPECT_EQ(At(cad().GetShapeByIndex(0), 0).X, 0);
}

TEST_F(MouseTools, CursorIsConfinedToTheControlWhileAButtonIsHeld) {
  // With no lock bound, a held button clips the cursor to the control's own client rectangle, and
  // the release lifts the clip again.
  mouse.Press({10, 10});
  mouse.Move({20, 20});
  ASSERT_TRUE(CursorClipped());
  TRect r;
  GetClipCursor(r);
  const TPoint o = cad().ClientOrigin();
  EXPECT_EQ(r, Rect(o.X, o.Y, o.X + 400, o.Y + 300));
  mouse.Release({20, 20});
  EXPECT_FALSE(CursorClipped());
}

// ---- resizing ----

TEST_F(MouseTools, CornerHandleResizesWithUndoAndEvents) {
  TMyShape* s = Box(100, 100, 200, 160);
  mouse.Click({150, 130});
  mouse.TakeEvents();
  cad().Modified = false;
  // The press is one pixel off the corner, yet it still grabs handle 2. AnchorPoint is set to the
  // handle's exact point, and the events report from that point.
  mouse.Press({201, 161});  // near handle 2
  EXPECT_EQ(cad().InteractionMode, imResize);
  EXPECT_EQ(cad().AnchorPoint, Point(200, 160));
  mouse.Move({230, 190});
  // The corner ends at the release point, not at the last move to (230,190). Corner 0 stays fixed.
  mouse.Release({240, 200});
  EXPECT_EQ(At(s, 2), Point(240, 200));
  EXPECT_EQ(At(s, 0), Point(100, 100));
  EXPECT_TRUE(cad().Modified);
  EXPECT_EQ(cad().InteractionMode, imSelect);
  EXPECT_EQ(LastAction(), "ACT_CHANGE");
  EXPECT_EQ(ControlEvents(), (Strings{"Resized(Shape0,(200,160)->(240,200))",
                                      "ResizeFinished(Shape0,(200,160)->(240,200))"}));
  cad().Undo();
  EXPECT_EQ(At(s, 2), Point(200, 160));
}

TEST_F(MouseTools, ResizeEnableOffKeepsTheSelectModeOnHandles) {
  cad().SetResizeEnable(false);
  TMyShape* s = Box(100, 100, 200, 160);
  mouse.Click({150, 130});
  mouse.TakeEvents();
  // With resizing disabled, a press on a handle stays in imSelect and starts a rubber band
  // instead.
  mouse.Press({200, 160});  // on handle 2
  EXPECT_EQ(cad().InteractionMode, imSelect);
  mouse.Move({230, 190});
  mouse.Release({240, 200});
  // A drag from the corner is a rubber band, not a resize: the box stays as it was.
  EXPECT_EQ(At(s, 0), Point(100, 100));
  EXPECT_EQ(At(s, 2), Point(200, 160));
  for (const std::string& e : ControlEvents()) EXPECT_EQ(e.find("Resize"), std::string::npos) << e;
}

TEST_F(MouseTools, ResizedHandlerCorrectionsFollowTheAxisOrientation) {
  for (const TModeShift& c : kHandlerShifts) {
    TToolHost t;
    t.cad.SetXYMode(c.mode);
    // Only the dragged corner 2 takes the correction, turned into pixels per orientation; corner 0
    // stays at (100,100) in every mode.
    t.cad.OnShapeMouseResized = [](TMyShape*, TPoint, TPoint& to) {
      to.X += 5;
      to.Y += 10;
    };
    TMyShape* s = t.Box(100, 100, 200, 160);
    t.m.Click({150, 130});
    t.m.Drag({200, 160}, {240, 200});
    EXPECT_EQ(At(s, 2), Point(240 + c.shift.X, 200 + c.shift.Y)) << int(c.mode);
    EXPECT_EQ(At(s, 0), Point(100, 100)) << int(c.mode);
  }
}

TEST_F(MouseTools, SideHandleIgnoresTheHandlerUnlessTheBoxAssociatesSides) {
  for (bool associate : {false, true}) {
    TToolHost t;
    TMyShape* s = t.Box(100, 100, 200, 160);
    // Handle 6 is the middle of the bottom side, at (150,160). OnShapeMouseResizing runs either
    // way, but the Resized handler's +10 on y lands only when side resizing is associated, giving
    // 190 rather than the mouse's 180.
    static_cast<TMyRectangle*>(s)->SetAssociateSideResizing(associate);
    int resizing = 0;
    t.cad.OnShapeMouseResizing = [&](TMyShape*, TPoint, TPoint& to) {
      ++resizing;
      to.Y += 10;
    };
    t.cad.OnShapeMouseResized = [](TMyShape*, TPoint, TPoint& to) { to.Y += 10; };
    t.m.Click({150, 130});
    t.m.Drag({150, 160}, {150, 180});  // handle 6: bottom side
    EXPECT_GT(resizing, 0);
    EXPECT_EQ(At(s, 2).Y, associate ? 190 : 180) << associate;
  }
}

TEST_F(MouseTools, ResizeSnapsTheReleasePoint) {
  cad().SetSnap(true);
  TMyShape* s = Box(100, 100, 200, 160);
  mouse.Click({150, 130});
  // The release point is snapped before it is applied: (241,198) becomes (240,200).
  mouse.Drag({200, 160}, {241, 198});
  EXPECT_EQ(At(s, 2), Point(240, 200));
}

TEST_F(MouseTools, GroupResizeScalesItsMembers) {
  TMyShape* a = Box(100, 100, 150, 150);
  TMyShape* b = Box(150, 150, 200, 200);
  ASSERT_GE(cad().GroupShapes(TArrMyShape{a, b}, false), 0);
  TMyShape* group = cad().GetShapeByIndex(2);
  ASSERT_NE(group, nullptr);
  mouse.Click({125, 125});
  ASSERT_EQ(cad().Selection, TArrMyShape{group});
  // The group's box is (100,100)-(200,200), with (100,100) fixed. The new x scale is 200/100 = 2
  // and the new y scale is 150/100 = 1.5, so a's far corner moves from (150,150) to (100+50*2,
  // 100+50*1.5) = (200,175).
  mouse.Drag({200, 200}, {300, 250});  // handle 2 of the group: doubles x, 1.5 y
  EXPECT_EQ(At(a, 0), Point(100, 100));
  EXPECT_EQ(At(a, 2), Point(200, 175));
  EXPECT_EQ(At(b, 2), Point(300, 250));
  EXPECT_EQ(At(group, 2), Point(300, 250));
}

TEST_F(MouseTools, ResizeCarriesTheInfoPositionAlong) {
  TMyShape* s = Box(100, 100, 200, 200);
  s->InfoPos = TMyPoint{150, 210};
  cad().ResizeShapeByHandle(s, TMyPoint{200, 200}, TMyPoint{300, 200});
  // Handle index unset: nothing moves.
  EXPECT_EQ(s->InfoPos, (TMyPoint{150, 210}));
  s->HandleIndex = 2;
  cad().ResizeShapeByHandle(s, TMyPoint{200, 200}, TMyPoint{300, 200});
  // The width goes from 100 to 200 with the left edge at 100 fixed. The Info x moves from 150 to
  // 100+50*2 = 200, and y stays at 210 because the height is unchanged.
  EXPECT_EQ(At(s, 2), Point(300, 200));
  // Left side fixed, width doubled: the Info point keeps its relative place.
  EXPECT_EQ(s->InfoPos, (TMyPoint{200, 210}));
  // A locked shape ignores the call even with a handle index set, so corner 2 stays at (300,200).
  s->SetLocked(true);
  s->HandleIndex = 2;
  cad().ResizeShapeByHandle(s, TMyPoint{300, 200}, TMyPoint{350, 250});
  EXPECT_EQ(At(s, 2), Point(300, 200));
}

// ---- rotating ----

TEST_F(MouseTools, RotateToolTurnsByTheDragAngleAboutTheCentre) {
  TMyShape* s = Box(100, 100, 200, 200);
  mouse.Tool(SpRotateSelecting);
  mouse.Click({150, 150});
  EXPECT_EQ(cad().InteractionMode, imRotateSelect);
  mouse.TakeEvents();
  // Pressing handle 1 in imRotateSelect starts imRotate. The angle is measured about the centre
  // (150,150) between the press and release vectors, (50,-50) and (50,50), which is a quarter
  // turn. The intermediate move does not count.
  mouse.Press({200, 100});  // handle 1
  EXPECT_EQ(cad().InteractionMode, imRotate);
  mouse.Move({220, 150});
  mouse.Release({200, 200});
  // A quarter turn clockwise: corner 0 goes where corner 1 was.
  EXPECT_EQ(At(s, 0), Point(200, 100));
  EXPECT_EQ(At(s, 2), Point(100, 200));
  EXPECT_NEAR(std::cos(s->Angle()), 0.0, 1e-5);
  EXPECT_EQ(cad().InteractionMode, imRotateSelect);
  EXPECT_EQ(LastAction(), "ACT_CHANGE");
  EXPECT_TRUE(cad().Modified);
  EXPECT_EQ(ControlEvents(), (Strings{"Rotated(Shape0,(200,100)->(200,200))"}));
}

TEST_F(MouseTools, RotateNeedsBothRotateEnables) {
  for (int which = 0; which < 2; ++which) {
    TCadHost h;
    // Each round builds a fresh host with recording off, so only one of the two switches is off at
    // a time.
    TCadMouse m(h.CAD(), false);
    TMyCAD& cad = h.CAD();
    cad.SetSnap(false);
    TMyShape* s = h.AddShape({{100, 100}, {200, 100}, {200, 200}, {100, 200}}, std::make_unique<TMyRectangle>(&cad));
    if (which == 0) cad.SetRotateEnable(false);
    else s->SetRotateEnable(false);
    cad.SetShapeTool(SpRotateSelecting);
    m.Click({150, 150});
    m.Press({200, 100});
    // With either switch off, the press on the handle leaves the control in imRotateSelect and
    // does not rotate.
    EXPECT_EQ(cad.InteractionMode, imRotateSelect) << which;
    m.Release({200, 100});
  }
}

// ---- the Info text ----

TEST_F(MouseTools, InfoHandleMovesTheInfoTextWithoutUndo) {
  TMyShape* s = Box(100, 100, 200, 160);
  s->SetInfo("note");
  s->InfoPos = TMyPoint{150, 170};
  mouse.Click({120, 120});
  cad().Modified = false;
  // A press near the Info point anchors on InfoPos itself, and the release point becomes the new
  // InfoPos. Modified is set, but no undo step is recorded and the box's points stay put.
  mouse.Press({151, 171});
  EXPECT_EQ(cad().InteractionMode, imMoveInfo);
  EXPECT_EQ(cad().AnchorPoint, Point(150, 170));
  mouse.Move({180, 200});
  mouse.Release({200, 220});
  EXPECT_EQ(s->InfoPos, (TMyPoint{200, 220}));
  EXPECT_TRUE(cad().Modified);
  EXPECT_TRUE(cad().UndoStore.empty());
  EXPECT_EQ(cad().InteractionMode, imSelect);
  EXPECT_EQ(At(s, 0), Point(100, 100));
}

// ---- group members and click-through ----

TEST_F(MouseTools, ClickOnAMemberOfTheSelectedGroupPicksTheMember) {
  for (bool accept : {true, false}) {
    TToolHost t(false, SpSelecting, true);
    TMyShape* a = t.Box(100, 100, 150, 150);
    TMyShape* b = t.Box(160, 100, 200, 150);
    ASSERT_GE(t.cad.GroupShapes(TArrMyShape{a, b}, false), 0);
    TMyShape* group = t.cad.GetShapeByIndex(2);
    t.m.Click({120, 120});
    ASSERT_EQ(t.cad.Selection, TArrMyShape{group});
    t.m.TakeEvents();
    // The handler is asked about the member under the click, and its ok decides whether that
    // member becomes SelectedChild. Either way the group stays the selection and the button is
    // released.
    t.cad.OnChildShapeSelected = [&](TMyShape* child, bool& ok) {
      EXPECT_EQ(child, b);
      ok = accept;
    };
    t.m.Click({180, 120});
    EXPECT_EQ(t.cad.Selection, TArrMyShape{group}) << accept;
    EXPECT_EQ(t.cad.SelectedChild, accept ? b : nullptr) << accept;
    EXPECT_EQ(t.cad.InteractionMode, imSelect);
    EXPECT_FALSE(t.cad.ButtonDown);
  }
}

TEST_F(MouseTools, ClickThroughPicksTheShapeInsideAndKeepsTheToolMode) {
  struct Case {
    TDrawTool tool;
    uint8_t mode;
  } cases[] = {{SpSelecting, imSelect}, {SpRotateSelecting, imRotateSelect}, {SpBrowse, imBrowse}};
  for (const Case& c : cases) {
    TToolHost t(false, c.tool, true);
    // The small box is added first, so it is Shape0 and the big one is Shape1. A click inside the
    // small box while the big one is selected passes the selection through to the small box. The
    // tool's own mode is kept.
    TMyShape* small = t.Box(120, 120, 160, 160);
    TMyShape* big = t.Box(100, 100, 200, 200);
    t.m.WatchClicks(small);
    t.m.WatchClicks(big);
    t.m.Click({110, 110});  // only the big box lies here
    ASSERT_EQ(t.cad.Selection, TArrMyShape{big}) << int(c.tool);
    t.m.TakeEvents();
    t.m.Click({140, 140});
    EXPECT_EQ(t.cad.Selection, TArrMyShape{small}) << int(c.tool);
    EXPECT_EQ(t.cad.InteractionMode, c.mode) << int(c.tool);
    EXPECT_EQ(t.cad.ShapeTool(), c.tool);
    Strings events;
    for (const std::string& e : t.m.TakeEvents())
      if (e.rfind("Mouse", 0) != 0) events.push_back(e);
    // The big box is first reported as re-selected and clicked. Only after that does the switch to
    // the small box follow.
    EXPECT_EQ(events, (Strings{"ShapeSelected(Shape1,Shape1)", "Click(Shape1)", "ShapeSelected(Shape1,Shape0)",
                               "Click(Shape0)"}))
        << int(c.tool);
  }
}

// ---- rubber band ----

TEST_F(MouseTools, RubberBandSelectsWhollyEnclosedTopLevelShapesOfTheLayer) {
  TMyShape* a = Box(20, 20, 60, 60);
  TMyShape* b = Box(80, 20, 120, 60);
  Box(100, 100, 300, 250);  // only partly inside
  TMyShape* m1 = Box(150, 20, 170, 40);
  TMyShape* m2 = Box(175, 20, 190, 40);
  ASSERT_GE(cad().GroupShapes(TArrMyShape{m1, m2}, false), 0);
  // The group comes after four boxes in the list, so it sits at index 5. The band picks it whole;
  // its members are never selected on their own.
  TMyShape* group = cad().GetShapeByIndex(5);
  const int other = cad().AddLayer("other", true);
  TMyShape* elsewhere = Box(30, 70, 50, 90);
  elsewhere->LayerId = other;
  cad().SetCurrentLayer(0);
  cad().SetOperateAllLayer(false);

  // The band (5,5)-(250,95) wholly holds a, b and the group's members, but not the large box. The
  // box on the other layer is skipped while OperateAllLayer is off. No events are raised and
  // Modified stays false.
  mouse.Drag({5, 5}, {250, 95});
  EXPECT_EQ(cad().Selection, (TArrMyShape{a, b, group}));
  EXPECT_TRUE(ControlEvents().empty());
  EXPECT_FALSE(cad().Modified);
  EXPECT_EQ(cad().InteractionMode, imSelect);

  cad().ClearSelection();
  cad().SetOperateAllLayer(true);
  mouse.Drag({5, 5}, {250, 95});
  // With OperateAllLayer on, the enclosed box on the other layer joins the selection.
  EXPECT_EQ(cad().Selection, (TArrMyShape{a, b, group, elsewhere}));
}

// ---- dragging the whole drawing ----

TEST_F(MouseTools, DragWholeMovesEveryTopLevelShapeWithoutUndo) {
  TMyShape* a = Box(20, 20, 60, 60);
  TMyShape* m1 = Box(150, 20, 170, 40);
  TMyShape* m2 = Box(175, 20, 190, 40);
  ASSERT_GE(cad().GroupShapes(TArrMyShape{m1, m2}, false), 0);
  mouse.Tool(SpDragWhole);
  // Every top-level shape moves by (10,5). Only the marker WholeDragged is reported; no undo step
  // is made, but Modified is set.
  mouse.Drag({200, 200}, {210, 205});
  EXPECT_EQ(At(a, 0), Point(30, 25));
  EXPECT_EQ(At(m1, 0), Point(160, 25));  // moved once, with its group
  EXPECT_EQ(At(m2, 0), Point(185, 25));
  EXPECT_EQ(ControlEvents(), (Strings{"WholeDragged"}));
  EXPECT_TRUE(cad().UndoStore.empty());
  EXPECT_TRUE(cad().Modified);
  EXPECT_EQ(cad().InteractionMode, imDragWhole);

  cad().Modified = false;
  // A drag with no travel raises no WholeDragged, yet it still marks the drawing.
  mouse.Drag({200, 200}, {200, 200});
  EXPECT_TRUE(ControlEvents().empty());
  EXPECT_TRUE(cad().Modified);
}

TEST_F(MouseTools, DragWholeFollowsTheDragAxes) {
  TMyShape* a = Box(20, 20, 60, 60);
  cad().SetDragMode(dgHorz);
  mouse.Tool(SpDragWhole);
  // Under dgHorz only the horizontal part of the (30,40) travel applies: x goes from 20 to 50 and
  // y stays at 20.
  mouse.Drag({200, 200}, {230, 240});
  EXPECT_EQ(At(a, 0), Point(50, 20));
}

// ---- hover, read-outs ----

TEST_F(MouseTools, HoverEntersTheNewShapeBeforeLeavingTheOld) {
  Box(20, 20, 100, 100);
  Box(200, 20, 280, 100);
  mouse.Move({50, 50});
  // A second move inside the same shape raises nothing more.
  mouse.Move({60, 60});
  EXPECT_EQ(ControlEvents(), (Strings{"Enter(Shape0)"}));
  mouse.Move({250, 50});
  // Moving to another shape raises Enter for the new one before Leave for the old one.
  EXPECT_EQ(ControlEvents(), (Strings{"Enter(Shape1)", "Leave(Shape0)"}));
  mouse.Move({350, 250});
  EXPECT_EQ(ControlEvents(), (Strings{"Leave(Shape1)"}));
  EXPECT_EQ(cad().HoverShape, nullptr);
}

TEST_F(MouseTools, HoverTakesTheShapeCaptionAsHint) {
  TMyShape* s = Box(20, 20, 100, 100);
  s->SetCaption("the box");
  cad().SetShowHint(true);
  // With ShowHint on, hovering over a shape sets the control's Hint to that shape's caption.
  mouse.Move({50, 50});
  EXPECT_EQ(cad().Hint(), "the box");
}

TEST_F(MouseTools, CoordinateLabelFollowsTheAxisModeInEveryActiveMode) {
  TLabel label;
  cad().SetLabelXY(&label);
  struct Case {
    TXYMode mode;
    const char* text;
  } cases[] = {{Mode0, "(10,30)"}, {Mode1, "(10,270)"}, {Mode2, "(390,270)"}, {Mode3, "(390,30)"}};
  for (const Case& c : cases) {
    cad().SetXYMode(c.mode);
    // The same control point is read out as the host sees it. Mode1 flips y to 300-30 = 270, Mode2
    // flips both axes to (390,270), and Mode3 flips only x.
    mouse.Move({10, 30});
    EXPECT_EQ(label.Caption(), c.text);
  }
  label.SetCaption("idle");
  // After SpClose, moves no longer update the coordinate label.
  mouse.Tool(SpClose);
  mouse.Move({20, 20});
  EXPECT_EQ(label.Caption(), "idle");
  cad().SetLabelXY(nullptr);
}

TEST_F(MouseTools, HostMouseEventsComeFirstOnPressAndMoveLastOnRelease) {
  Strings order;
  cad().OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    // OnMouseDown runs before the control selects anything, so it still sees 0 selected.
    order.push_back("host down, selected " + std::to_string(cad().GetSelectedCount()));
  };
  cad().OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
    // OnMouseUp runs after ButtonDown has already been cleared.
    order.push_back("host up, button " + std::string(cad().ButtonDown ? "down" : "up"));
  };
  Box(20, 20, 100, 100);
  mouse.Click({50, 50});
  EXPECT_EQ(order, (Strings{"host down, selected 0", "host up, button up"}));
}

}  // namespace
