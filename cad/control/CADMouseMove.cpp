// The move of the mouse tools: rubber bands and XOR outlines that follow the
// mouse between paints, hover tracking, the read-outs, and the confinement of
// the cursor while a button is held. Nothing in the drawing changes here.
#include <numeric>
#include <vector>

#include "control/CADMouse.h"
#include "control/PickIndex.h"
#include "shapes/Rectangle.h"
#include "routines/TextRoutines.h"

using cadmouse::IsKindOf;

// Each XOR outline below is drawn twice, once where it was to erase it and once at the new point,
// so CurrentPoint must always hold exactly the point of the last drawing; the button-held branches
// only run after MouseDown has set ButtonDown.
void TMyCAD::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (InteractionMode == imIdle) return;
  TCanvas& canvas = Canvas();

  // Free lines are left to the button-held branch further down, where they grow by one point per
  // move.
  if (InteractionMode == imCreate && !IsKindOf(ActiveShape, "TMyFreeLine")) {
    SetRubberBandStyle(canvas);
    if (FShapeTool == SpLine) {
      FindLineEndAt(FoundShapeRef, FoundPointIndex, Point(X, Y));
    } else if (FShapeTool == SpLinkLine) {
      int shapeIndex = -1, pointIndex = -1;
      FindLinkPointAt(shapeIndex, pointIndex, PointToMyPoint(Point(X, Y)));
      // When no link point lies under the mouse both indices stay -1 and are passed on as such.
      if (ActiveShape) SetLinkLineEnd(ActiveShape, shapeIndex, pointIndex);
    } else {
      SnapPoint(X, Y);
    }
    // Shapes are drawn by successive clicks: the band follows with the button up too.
    if (ActiveShape) {
      // The old band is erased before CurrentPoint moves, and the constraint is applied before the
      // redraw, so the next erase meets the constrained point it drew.
      ActiveShape->DrawRubberBand(canvas, AnchorPoint, CurrentPoint);
      CurrentPoint = Point(X, Y);
      CreationShiftConstraint(Shift, ActiveShape, CurrentPoint, AnchorPoint);
      ActiveShape->DrawRubberBand(canvas, AnchorPoint, CurrentPoint);
      std::string text;
      ActiveShape->GetMeasureText(AnchorPoint, CurrentPoint, text);
      ShowValueText(text);
    }
  }

  if (InteractionMode == imSelect || InteractionMode == imRotateSelect) {
    if (FMouseEffect) {
      for (TMyShape* s : Selection) {
        if (!s) continue;
        // The first selected shape whose cursor differs from crCross decides; otherwise the last
        // one asked leaves crCross.
        const TCursor cursor = s->GetCursorAt(X, Y);
        SetCursor(cursor);
        if (cursor != crCross) break;
      }
    }
    if (!ButtonDown) {
      // The topmost shape under the mouse: only those whose hit box holds the point
      // can be, and the index lists them from the top down as the walk down the list
      // would meet them.
      std::vector<int> order;
      // Without an index the scan falls back to every position from the top down, for three shapes
      // the order 2, 1, 0.
      if (const TPickIndex* index = CurrentPickIndex()) {
        index->Candidates(X, Y, order);
      } else {
        order.resize(Shapes.size());
        std::iota(order.rbegin(), order.rend(), 0);
      }
      TMyShape* hover = nullptr;
      for (auto it = order.begin(); it != order.end() && !hover; ++it) {
        TMyShape* s = Shapes[size_t(*it)].get();
        // Group members are skipped, so the hover reports the top shape that holds the point.
        if (s && !s->HasParent() && s->PointInShape(canvas, Point(X, Y))) hover = s;
      }
      UpdateHover(hover, hover != nullptr, Point(X, Y));
    }
  }

  ShowXYText(X, Y);
  if (!ButtonDown) return;

  const TPoint origin = ClientOrigin();
  // The rectangle carries the client width and height in its right and bottom fields: an origin of
  // (100,50) and a 400x300 control confine the cursor to (100,50)-(500,350).
  ClipCursorToRect(::Rect(origin.X, origin.Y, Width(), Height()), 0, false, 0);
  // Kept because the move branch overwrites CurrentPoint inside its loop while the erase of every
  // later shape still needs the old point.
  const TPoint previous = CurrentPoint;

  switch (InteractionMode) {
    case imCreate:
      // A free-hand line takes a point at every move.
      if (ActiveShape && IsKindOf(ActiveShape, "TMyFreeLine")) {
        ActiveShape->DrawRubberBand(canvas, AnchorPoint, CurrentPoint);
        CurrentPoint = Point(X, Y);
        ActiveShape->DrawRubberBand(canvas, AnchorPoint, CurrentPoint);
        ActiveShape->AddPoint(CurrentPoint);
        AnchorPoint = CurrentPoint;
      }
      break;

    case imSelect:
    case imRotateSelect:
      SetRubberBandCanvas();
      // The selection band is erased at the old corner and redrawn at the new one.
      canvas.Rectangle(AnchorPoint.X, AnchorPoint.Y, CurrentPoint.X, CurrentPoint.Y);
      CurrentPoint = Point(X, Y);
      canvas.Rectangle(AnchorPoint.X, AnchorPoint.Y, CurrentPoint.X, CurrentPoint.Y);
      break;

    case imResize: {
      TMyShape* shape = ActiveShape;
      if (!shape || shape->Locked() || !shape->ResizeEnable()) break;
      SetRubberBandStyle(canvas);
      shape->DrawResizeOutline(canvas, AnchorPoint, CurrentPoint);
      CurrentPoint = Point(X, Y);
      const bool linkLine = IsKindOf(shape, "TMyLinkLine");
      // Link line ends are not grid-snapped; they follow link points instead.
      if (!linkLine) SnapPoint(CurrentPoint);
      ResizeShiftConstraint(Shift, shape, CurrentPoint, AnchorPoint);
      if (OnShapeMouseResizing) {
        const TPoint q = ToXYMode(CurrentPoint);
        TPoint to = q;
        OnShapeMouseResizing(shape, ToXYMode(AnchorPoint), to);
        // A side handle of a box moves only its own side unless the box says otherwise.
        auto* box = dynamic_cast<TMyRectangle*>(shape);
        // Whatever the handler wrote into the target is dropped for the side handles 4 to 7 of a
        // box that does not associate its sides.
        if (box && shape->HandleIndex >= 4 && shape->HandleIndex <= 7 && !box->AssociateSideResizing()) to = q;
        CurrentPoint = ToXYMode(to);
      }
      shape->DrawResizeOutline(canvas, AnchorPoint, CurrentPoint);
      if (linkLine) {
        int shapeIndex = -1, pointIndex = -1;
        FindLinkPointAt(shapeIndex, pointIndex, PointToMyPoint(CurrentPoint));
      }
      std::string text;
      shape->GetMeasureText(AnchorPoint, CurrentPoint, text);
      ShowValueText(text);
      break;
    }

    case imMove: {
      const TRect box = MyRectToRect(GetShapesScreenBounds(Selection));
      // The snap tests the selection box shifted by the mouse travel: with the box's left at 10,
      // the anchor at 20 and the mouse at 25, the box is snapped as if its left were at 15, and X,
      // Y may be adjusted.
      if ((FSnap || FSnapShape) && (X != AnchorPoint.X || Y != AnchorPoint.Y)) {
        const int dx = X - AnchorPoint.X, dy = Y - AnchorPoint.Y;
        SnapRectMove(::Rect(box.Left + dx, box.Top + dy, box.Right + dx, box.Bottom + dy), X, Y);
      }
      if (FLockBound) {
        CurrentPoint = Point(X, Y);
        if (!Selection.empty() && ActiveShape && ActiveShape->HandleIndex == -1) {
          // The cursor keeps the grabbed selection's box inside the control.
          const int dl = AnchorPoint.X - box.Left, dt = AnchorPoint.Y - box.Top;
          const int dr = box.Right - AnchorPoint.X, db = box.Bottom - AnchorPoint.Y;
          const TRect r = ::Rect(origin.X + dl, origin.Y + dt, origin.X + Width() - dr, origin.Y + Height() - db);
          ClipCursor(&r);
        }
      }
      SetRubberBandStyle(canvas);
      // Every outline is erased where it was drawn and drawn at the new mouse point.
      TPoint next = Point(X, Y);
      // The drag mode may change the target point, which is used for the handler and for
      // CurrentPoint when no trace is drawn.
      ApplyDragMode(AnchorPoint, next);
      for (TMyShape* s : Selection) {
        // The erase uses previous, not CurrentPoint, which the first shape of the loop has already
        // moved on.
        if (FDragTrace) DrawDragOutline(canvas, s, AnchorPoint, previous);
        if (OnShapeMouseDragging) {
          TPoint to = ToXYMode(next);
          OnShapeMouseDragging(s, ToXYMode(AnchorPoint), to);
        }
        CurrentPoint = next;
        if (FDragTrace) {
          CurrentPoint = Point(X, Y);
          DrawDragOutline(canvas, s, AnchorPoint, CurrentPoint);
        }
      }
      // With nothing selected the loop never ran, so CurrentPoint is moved here on its own.
      if (Selection.empty()) CurrentPoint = FDragTrace ? Point(X, Y) : next;
      break;
    }

    case imMoveInfo:
      if (ActiveShape) {
        const TMyPoint info = ActiveShape->InfoPos;
        // The handle is drawn at InfoPos offset by the mouse travel; InfoPos itself is not changed
        // here.
        ActiveShape->DrawInfoHandle(canvas, TMyPoint{info.X + (CurrentPoint.X - AnchorPoint.X),
                                                     info.Y + (CurrentPoint.Y - AnchorPoint.Y)});
        CurrentPoint = Point(X, Y);
        ActiveShape->DrawInfoHandle(canvas, TMyPoint{info.X + (CurrentPoint.X - AnchorPoint.X),
                                                     info.Y + (CurrentPoint.Y - AnchorPoint.Y)});
      }
      break;

    case imRotate:
      if (ActiveShape) {
        TMyShape* shape = ActiveShape;
        TMyPoint centre;
        shape->GetScreenCentre(centre);
        SetRubberBandStyle(canvas);
        // The angle is computed for the old point so that the outline drawn last time is erased
        // exactly.
        const double before =
            shape->GetRotateAngle(PointToMyPoint(AnchorPoint), PointToMyPoint(CurrentPoint), centre, true);
        DrawRotateOutlineTree(canvas, shape, before, centre);
        CurrentPoint = Point(X, Y);
        if (OnShapeMouseRotating) {
          TPoint to = ToXYMode(CurrentPoint);
          OnShapeMouseRotating(shape, ToXYMode(AnchorPoint), to);
        }
        CurrentPoint = Point(X, Y);
        const double after =
            shape->GetRotateAngle(PointToMyPoint(AnchorPoint), PointToMyPoint(CurrentPoint), centre, true);
        DrawRotateOutlineTree(canvas, shape, after, centre);
      }
      break;

    case imDragWhole: {
      TArrMyShape shapes;
      // All shapes are outlined when operating on all layers, otherwise only the current layer's
      // top shapes; members are skipped either way.
      if (FOperateAllLayer) {
        for (const auto& s : Shapes) shapes.push_back(s.get());
      } else {
        GetLayerTopShapes(CurrentLayerId, shapes);
      }
      SetRubberBandStyle(canvas);
      TPoint next = Point(X, Y);
      ApplyDragMode(AnchorPoint, next);
      for (TMyShape* s : shapes) {
        if (!s || s->HasParent()) continue;
        DrawDragOutline(canvas, s, AnchorPoint, previous);
        DrawDragOutline(canvas, s, AnchorPoint, next);
      }
      CurrentPoint = next;
      break;
    }

    default:
      break;
  }
}
