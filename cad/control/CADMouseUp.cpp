// The release of the mouse tools: completes a shape being created, selects by
// rubber band or by click-through, and applies a move, resize, rotation, Info
// move, node edit or whole-drawing drag to the model, with its undo step, the
// Modified flag and the finishing events.
#include "control/CADMouse.h"
#include "links/LinkLine.h"
#include "shapes/Rectangle.h"

using cadmouse::IsClass;
using cadmouse::IsKindOf;
using cadmouse::RoundedScreenPoint;

namespace {

bool IsPolyLineKind(const TMyShape* S) { return IsKindOf(S, "TMyPolyLine"); }
bool IsPolygonKind(const TMyShape* S) { return IsKindOf(S, "TMyPolygon"); }
bool IsBLineKind(const TMyShape* S) { return IsKindOf(S, "TMyBLine"); }

}  // namespace

void TMyCAD::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!ButtonDown) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    return;
  }
  // Where the moves last drew the drag outlines.
  const TPoint traced = CurrentPoint;
  CurrentPoint = Point(X, Y);
  const bool atPress = CurrentPoint == AnchorPoint;

  if (SelectedChild) {
    if (atPress) {
      // A click on a member of a selected group picks that member on its own.
      TMyShape* child = SelectedChild;
      bool accept = true;
      if (OnChildShapeSelected) OnChildShapeSelected(child, accept);
      if (accept) {
        ActiveShape = child;
        ClearSelection();
        SelectShape(child);
        SelectedChild = child;
      } else {
        SelectedChild = nullptr;
      }
      ButtonDown = false;
      ReleaseCursorClip();
      DrawSelectionHandles();
      InteractionMode = ReturnMode;
      RequestRepaint();
      TGraphicControl::MouseUp(Button, Shift, X, Y);
      return;
    }
    SelectedChild = nullptr;
  }

  if (ClickThroughShape && atPress) {
    TMyShape* previous = ActiveShape;
    TMyShape* through = ClickThroughShape;
    ClearSelection();
    SelectShape(through);
    ButtonDown = false;
    ReleaseCursorClip();
    // Back to the tool's own mode: browsing or rotating stays what the tool says.
    InteractionMode = ReturnMode;
    DrawSelectionHandles();
    RequestRepaint();
    if (OnShapeSelected) OnShapeSelected(previous, through);
    if (through->OnClick) through->OnClick(this);
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    return;
  }

  switch (InteractionMode) {
    case imCreate:
      if (Button == mbLeft) CompleteCreation(Button, Shift);
      break;

    case imSelect:
    case imRotateSelect:
      SelectShapesInRect(AnchorPoint, CurrentPoint);
      DrawSelectionHandles();
      RequestRepaint();
      break;

    case imResize: {
      Modified = true;
      TMyShape* shape = ActiveShape;
      if (FShapeTool != SpLinkLine) SnapPoint(CurrentPoint);
      if (!shape) {
        InteractionMode = ReturnMode;
        break;
      }
      SaveUndoStep(TArrMyShape{shape}, "ACT_CHANGE");
      auto* box = dynamic_cast<TMyRectangle*>(shape);
      const bool sideHandle = box && shape->HandleIndex >= 4 && shape->HandleIndex <= 7;
      TMyPoint from;
      if (IsKindOf(shape, "TMyLinkLine"))
        from = PointToMyPoint(AnchorPoint);
      else
        shape->GetScreenPoint(sideHandle ? shape->HandleIndex - 4 : shape->HandleIndex, from);
      ResizeShiftConstraint(Shift, shape, CurrentPoint, AnchorPoint);
      ResizeShapeByHandle(shape, from, PointToMyPoint(CurrentPoint));
      if (OnShapeMouseResized) {
        // The handler sees and answers in the host's axis orientation.
        const TPoint resizedTo = CurrentPoint;
        CurrentPoint = ToXYMode(CurrentPoint);
        const TPoint q = CurrentPoint;
        OnShapeMouseResized(shape, ToXYMode(AnchorPoint), CurrentPoint);
        // The handler may have changed any shape, blocks the route avoids included.
        ShapesChanged();
        if (box) {
          ResizeShapeByHandle(shape, PointToMyPoint(resizedTo), PointToMyPoint(AnchorPoint));
          if (sideHandle && !box->AssociateSideResizing()) CurrentPoint = q;
          CurrentPoint = ToXYMode(CurrentPoint);
          ResizeShapeByHandle(shape, PointToMyPoint(AnchorPoint), PointToMyPoint(CurrentPoint));
        } else {
          CurrentPoint = resizedTo;
        }
      }
      UpdateLinkLines(shape);
      if (OnShapeMouseResizeFinished) OnShapeMouseResizeFinished(shape, AnchorPoint, CurrentPoint);
      InteractionMode = ReturnMode;
      RequestRepaint();
      break;
    }

    case imMove: {
      Modified = true;
      // The last drag outlines lie where the selection's box was shifted to by the moves.
      std::vector<TRect> outlines;
      if (FDragTrace && !Selection.empty()) {
        const TRect box = MyRectToRect(GetShapesScreenBounds(Selection));
        const int reach = static_cast<int>(HandleReach()) + 2;
        const int ox = traced.X - AnchorPoint.X, oy = traced.Y - AnchorPoint.Y;
        outlines.push_back(::Rect(box.Left + ox - reach, box.Top + oy - reach, box.Right + ox + reach,
                                  box.Bottom + oy + reach));
      }
      ApplyDragMode(AnchorPoint, CurrentPoint);
      TArrMyShape moved;
      float dx = static_cast<float>(CurrentPoint.X - AnchorPoint.X);
      float dy = static_cast<float>(CurrentPoint.Y - AnchorPoint.Y);
      if (dx != 0 || dy != 0) {
        if (FSnap || FSnapShape) {
          const TRect box = MyRectToRect(GetShapesScreenBounds(Selection));
          const int ox = CurrentPoint.X - AnchorPoint.X, oy = CurrentPoint.Y - AnchorPoint.Y;
          SnapRectMove(::Rect(box.Left + ox, box.Top + oy, box.Right + ox, box.Bottom + oy), CurrentPoint.X,
                       CurrentPoint.Y);
          // The drag axes hold whatever the snap proposed.
          ApplyDragMode(AnchorPoint, CurrentPoint);
          dx = static_cast<float>(CurrentPoint.X - AnchorPoint.X);
          dy = static_cast<float>(CurrentPoint.Y - AnchorPoint.Y);
        }
        moved = Selection;
        SaveUndoStep(moved, "ACT_CHANGE");
        for (TMyShape* s : moved) MoveShapeTree(s, dx, dy);
        // Every moved block is in place before the first line steps around blocks.
        if (const TArrMyShape blocks = TreesWithBlocks(*this, moved); !blocks.empty()) TreesMoved(blocks);
        for (TMyShape* s : moved) UpdateLinkLines(s);
        if (OnShapeMouseDragged) {
          const TPoint movedTo = CurrentPoint;
          CurrentPoint = ToXYMode(CurrentPoint);
          const TPoint q = CurrentPoint;
          OnShapeMouseDragged(ActiveShape, ToXYMode(AnchorPoint), CurrentPoint);
          const bool changed = CurrentPoint != q;
          // The handler's point is in the host's orientation: back to control pixels.
          CurrentPoint = ToXYMode(CurrentPoint);
          if (changed) {
            ShapesChanged();  // the handler may have changed any shape
            const double ex = CurrentPoint.X - movedTo.X, ey = CurrentPoint.Y - movedTo.Y;
            for (TMyShape* s : moved) {
              MoveShapeTree(s, ex, ey);
              UpdateLinkLines(s);
            }
          }
        }
      }
      InteractionMode = ReturnMode;
      // Only the old and new places of what moved (link lines included) and the outlines;
      // a host's handler may have changed any shape.
      if (moved.empty() || OnShapeMouseDragged)
        ShapesChanged();
      else
        TreesMoved(moved);
      RepaintChangedShapes(outlines);
      break;
    }

    case imMoveInfo:
      Modified = true;
      if (ActiveShape) {
        const double z = FZoom;
        ActiveShape->InfoPos = TMyPoint{static_cast<float>(CurrentPoint.X / z), static_cast<float>(CurrentPoint.Y / z)};
      }
      InteractionMode = ReturnMode;
      RequestRepaint();
      break;

    case imRotate: {
      Modified = true;
      TMyShape* shape = ActiveShape;
      if (shape) {
        SaveUndoStep(TArrMyShape{shape}, "ACT_CHANGE");
        TMyPoint c, screenCentre;
        shape->GetCentre(c);
        screenCentre = TMyPoint{static_cast<float>(c.X * FZoom), static_cast<float>(c.Y * FZoom)};
        const double angle =
            shape->GetRotateAngle(PointToMyPoint(AnchorPoint), PointToMyPoint(CurrentPoint), screenCentre, true);
        RotateShape(shape, c, angle);
        UpdateLinkLines(shape);
        if (OnShapeMouseRotated) {
          TPoint to = ToXYMode(CurrentPoint);
          OnShapeMouseRotated(shape, ToXYMode(AnchorPoint), to);
        }
      }
      InteractionMode = ReturnMode;
      RequestRepaint();
      break;
    }

    case imRemoveNode:
      RemoveNodeAtPress();
      break;

    case imAddNode:
      AddNodeAtRelease();
      break;

    case imDragWhole: {
      Modified = true;
      ApplyDragMode(AnchorPoint, CurrentPoint);
      const double dx = CurrentPoint.X - AnchorPoint.X, dy = CurrentPoint.Y - AnchorPoint.Y;
      if (dx != 0 || dy != 0) {
        TArrMyShape shapes;
        if (FOperateAllLayer) {
          for (const auto& s : Shapes) shapes.push_back(s.get());
        } else {
          GetLayerTopShapes(CurrentLayerId, shapes);
        }
        std::erase_if(shapes, [](TMyShape* s) { return !s || s->HasParent(); });
        for (TMyShape* s : shapes) MoveShapeTree(s, dx, dy);
        if (const TArrMyShape blocks = TreesWithBlocks(*this, shapes); !blocks.empty()) TreesMoved(blocks);
        for (TMyShape* s : shapes) UpdateLinkLines(s);
        if (OnWholeDragged) OnWholeDragged();
      }
      RequestRepaint();
      break;
    }

    default:
      break;
  }

  ButtonDown = false;
  ReleaseCursorClip();
  TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TMyCAD::CompleteCreation(TMouseButton Button, TShiftState Shift) {
  Modified = true;
  if (FShapeTool != SpLinkLine) SnapPoint(CurrentPoint);
  if (!ActiveShape) return;
  CreationShiftConstraint(Shift, ActiveShape, CurrentPoint, AnchorPoint);
  if (!ActiveShape->IsCreationComplete(Button, CurrentPoint)) return;  // the next press adds to it

  TMyShape* shape = ActiveShape;
  shape->ListIndex = GetShapeCount();
  shape->Number = NextShapeNumber;
  shape->SetName("Shape" + std::to_string(shape->Number));
  ReleaseCursorClip();
  if (!FDisableTextInput) AskTextLines(shape);
  NormalizeTextBox(shape);
  if (PendingShape.get() != ActiveShape || !AddShape(PendingShape, false, false)) {
    // Without a layer the shape cannot join the drawing: it is given up.
    PendingShape.reset();
    ActiveShape = nullptr;
    return;
  }
  ClearSelection();
  SelectShape(shape);
  shape->FinishCreation(AnchorPoint, CurrentPoint);
  if (OnShapeAdded) OnShapeAdded(ActiveShape, GetShapeCount());
  if (ActiveShape) {
    if (IsClass(ActiveShape, "TMyLine") && IsLineJoinedAtBothEnds(ActiveShape))
      JoinLinkedLines(ActiveShape);
    else
      SaveUndoStep(TArrMyShape{ActiveShape}, "ACT_ADD");
  }
  ActiveShape = nullptr;
  if (FReturnToSelecting) {
    if (OnActionToolToSelecting) OnActionToolToSelecting();
    InteractionMode = ReturnMode;
    FShapeTool = SpSelecting;  // stored without the setter: the mode is already set
  }
  RequestRepaint();
}

void TMyCAD::RemoveNodeAtPress() {
  if (Selection.size() != 1) return;
  TMyShape* shape = Selection.front();
  if (!shape) return;
  const bool polygon = IsPolygonKind(shape);
  if (!polygon && !IsPolyLineKind(shape) && !IsBLineKind(shape)) return;
  const int h = shape->FindHandleAt(AnchorPoint);
  if (h < 0 || h >= shape->GetPointCount()) return;
  int result;
  if (polygon) {
    // A polygon stores its closing point twice: four points make a triangle.
    if (shape->GetPointCount() <= 4) {
      result = -8;
    } else if (h == shape->GetPointCount() - 1) {
      result = -7;
    } else {
      result = h;
      SaveUndoStep(TArrMyShape{shape}, "ACT_CHANGE");
      DeleteMyPoint(h, shape->Points);
      if (h == 0) shape->Points.back() = shape->Points.front();
    }
  } else if (shape->GetPointCount() <= 2) {
    result = -8;
  } else {
    result = h;
    SaveUndoStep(TArrMyShape{shape}, "ACT_CHANGE");
    DeleteMyPoint(h, shape->Points);
  }
  RequestRepaint();
  if (OnNodeDeleted) OnNodeDeleted(shape, result);
}

void TMyCAD::AddNodeAtRelease() {
  const TArrMyShape shapes = Selection;
  for (TMyShape* shape : shapes) {
    if (!shape || !(IsPolygonKind(shape) || IsPolyLineKind(shape) || IsBLineKind(shape))) continue;
    int index = -1;
    if (!FindSegmentAt(shape, index, CurrentPoint) || index < 0) continue;
    SaveUndoStep(TArrMyShape{shape}, "ACT_CHANGE");
    const double z = FZoom;
    if (!InsertMyPoint(TMyPoint{static_cast<float>(CurrentPoint.X / z), static_cast<float>(CurrentPoint.Y / z)}, index,
                       shape->Points))
      continue;
    RequestRepaint();
    if (OnNodeAdded) OnNodeAdded(shape, index);
  }
}
