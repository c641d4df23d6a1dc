// The press of the mouse tools: starts creating a shape, picks handles, the Info
// handle and shapes in the selection modes, and remembers where the interaction
// began. The move and the release carry it on.
#include <algorithm>
#include <numeric>

#include "control/CADMouse.h"
#include "control/PickIndex.h"
#include "routines/TextRoutines.h"

using cadmouse::IsClass;
using cadmouse::IsKindOf;
using cadmouse::RoundedScreenPoint;

void TMyCAD::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (InteractionMode == imIdle || Button != mbLeft) return;
  // Only creation takes the second press of a double click (it ends polylines).
  if (Shift.Contains(ssDouble) && InteractionMode != imCreate) return;

  AnchorPoint = CurrentPoint = Point(X, Y);
  ButtonDown = true;
  SelectedChild = nullptr;
  ClickThroughShape = nullptr;
  TCanvas& canvas = Canvas();

  if (InteractionMode == imCreate) {
    SetRubberBandStyle(canvas);
    ClearSelection();
    ReturnMode = FReturnToSelecting ? imSelect : imCreate;
    SnapPoint(X, Y);
    CurrentPoint = AnchorPoint = Point(X, Y);
    if (!ActiveShape) {
      PendingShape = CreateShapeByTool(FShapeTool);
      ActiveShape = PendingShape.get();
      // A tool whose shape class is not available draws nothing.
      if (!ActiveShape) return;
      ActiveShape->ListIndex = GetShapeCount();
      if (IsKindOf(ActiveShape, "TMyLinkLine"))
        AttachLinkLineEnd(ActiveShape, true, CurrentPoint);
      else if (IsClass(ActiveShape, "TMyLine"))
        AttachLineEnd(ActiveShape, true, CurrentPoint);
    }
    TMyShape* shape = ActiveShape;
    if (shape->GetPointCount() > 0) {
      // Polylines constrain the new segment, other shapes the extent from their start.
      const int ref = IsKindOf(shape, "TMyPolyLine") ? shape->GetPointCount() - 1 : 0;
      CreationShiftConstraint(Shift, shape, CurrentPoint, RoundedScreenPoint(shape, ref));
    }
    shape->AddPoint(CurrentPoint);
    CurrentPoint = Point(X, Y);
    if (shape->GetPointCount() > 0) AnchorPoint = RoundedScreenPoint(shape, shape->GetPointCount() - 1);
    if (IsKindOf(shape, "TMyBLine") && shape->GetPointCount() > 2) {
      SetReplaceLastPoint(shape, true);
      shape->DrawRubberBand(canvas, AnchorPoint, CurrentPoint);
      SetReplaceLastPoint(shape, false);
    } else if (IsKindOf(shape, "TMyPolyLine")) {
      shape->DrawRubberBand(canvas, AnchorPoint, CurrentPoint);
    }
    return;
  }

  if (InteractionMode != imSelect && InteractionMode != imRotateSelect && InteractionMode != imBrowse) return;

  SetRubberBandCanvas();
  ReturnMode = InteractionMode;
  // A change of selection repaints the areas of the shapes selected before and
  // after (their handles), now: the XOR outlines that the moves draw next must land
  // on the picture they will be erased from.
  const TArrMyShape selectedBefore = Selection;
  const auto repaintSelection = [&] {
    TArrMyShape both = selectedBefore;
    both.insert(both.end(), Selection.begin(), Selection.end());
    RepaintShapeAreas(both);
    Update();
  };

  // Handles of the selected shapes first.
  for (size_t i = 0; i < Selection.size(); ++i) {
    TMyShape* s = Selection[i];
    ActiveShape = s;
    if (!s || IsKindOf(s, "TMyFreeLine")) break;
    for (uint32_t index : s->Children) {
      TMyShape* member = GetShapeByIndex(static_cast<int>(index));
      if (member && member != s && member->PointInShape(canvas, AnchorPoint)) SelectedChild = member;
    }
    const int h = s->FindHandleAt(AnchorPoint);
    if (h < 0) {
      const bool hasInfo = !s->Info().empty() || s->MultiInfoCount() > 0;
      if (hasInfo && s->IsOnInfoHandle(AnchorPoint) && !s->Locked()) {
        AnchorPoint = Point(Round(s->InfoPos.X), Round(s->InfoPos.Y));
        if (InteractionMode == imSelect) InteractionMode = imMoveInfo;
        return;
      }
      continue;
    }
    // A link line's handles are route points, not corners to snap the anchor to.
    if (!IsKindOf(s, "TMyLinkLine") && h < 4) AnchorPoint = RoundedScreenPoint(s, h);
    if (InteractionMode == imSelect && FResizeEnable)
      InteractionMode = imResize;
    else if (InteractionMode == imRotateSelect && FRotateEnable && s->RotateEnable())
      InteractionMode = imRotate;
    return;
  }

  // A click on a selected shape.
  for (TMyShape* s : Selection) {
    if (!s || !HitTest(canvas, s, AnchorPoint)) continue;
    if (Shift.Contains(ssShift)) {
      DeselectShape(s);
      repaintSelection();
      return;
    }
    // A smaller shape lying inside the selected one is taken instead when the
    // release comes at the press point.
    TMyShape* selected = s;
    const TMyRect box = GetShapesScreenBounds(TArrMyShape{selected});
    const TPoint a = MyPointToPoint(TMyPoint{box.Left, box.Top});
    const TPoint b = MyPointToPoint(TMyPoint{box.Right, box.Bottom});
    // Only the shapes whose hit box holds the point can be hit: the index lists
    // them, taken here in list order as the scan of the whole list would.
    std::vector<int> order;
    if (const TPickIndex* index = CurrentPickIndex()) {
      index->Candidates(AnchorPoint.X, AnchorPoint.Y, order);
      std::reverse(order.begin(), order.end());
    } else {
      order.resize(Shapes.size());
      std::iota(order.begin(), order.end(), 0);
    }
    for (int i : order) {
      TMyShape* cand = Shapes[size_t(i)].get();
      if (!cand || cand == selected) continue;
      if (!HitTest(canvas, cand, AnchorPoint) || !ShapeInRect(a, b, cand)) continue;
      if (cand->ParentIndex >= 0 && cand->ParentIndex == selected->ListIndex) continue;
      if (cand->LayerId != CurrentLayerId && !FOperateAllLayer) continue;
      ClickThroughShape = cand->HasParent() ? GetShapeByIndex(cand->ParentIndex) : cand;
      if (!ClickThroughShape) ClickThroughShape = cand;
      break;
    }
    if (InteractionMode != imBrowse) InteractionMode = imMove;
    if (OnShapeSelected) OnShapeSelected(selected, selected);
    if (selected->OnClick) selected->OnClick(this);
    return;
  }

  if (!Selection.empty() && OnShapeSelected) OnShapeSelected(Selection.front(), nullptr);

  TMyShape* picked = FindShapeToPick(canvas, AnchorPoint);
  if (!picked) {
    // Empty space: the following moves draw a rubber band (on a fresh picture).
    ClearSelection();
    repaintSelection();
    return;
  }
  ActiveShape = picked;
  const bool junction = IsKindOf(picked, "TMyLineLinkLine");
  if (Shift.Contains(ssShift)) {
    SelectShape(picked);
    if (OnShapeSelected) OnShapeSelected(nullptr, picked);
    repaintSelection();
    return;
  }
  TMyShape* previous = Selection.empty() ? nullptr : Selection.front();
  if (!Selection.empty()) ClearSelection();
  SelectShape(picked);
  if (previous && !junction) {
    if (picked->OnClick) picked->OnClick(this);
    if (OnShapeSelected) OnShapeSelected(previous, picked);
  } else {
    if (OnShapeSelected) OnShapeSelected(previous, picked);
    if (picked->OnClick) picked->OnClick(this);
  }
  // Even a junction's picture is brought up to date now: the drag outlines that
  // follow are XOR drawn and would not survive a paint between two moves.
  repaintSelection();
  if (InteractionMode != imBrowse) InteractionMode = imMove;
}
