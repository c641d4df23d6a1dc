// Adjustments of the mouse point before the tools use it: grid and shape
// snapping, the Shift constraints while creating and resizing, the drag axes, and
// the host's axis orientation for read-outs and events. All points are control
// pixels.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "control/CADMouse.h"
#include "control/PickIndex.h"
#include "shapes/Rectangle.h"

namespace {

// Marks "no correction found" among the candidate offsets.
constexpr int kNoOffset = 10000;

// The grid snap of one coordinate; a step of 0 or less (or not a number) has no
// grid to snap to, so the coordinate stays.
bool SnapToGrid(int& V, double Step, int SnapPixels) {
  if (!(Step > 0) || !std::isfinite(Step)) return false;
  const long double n = Round(static_cast<long double>(V) / Step);
  if (!(SnapPixels > std::fabs(static_cast<long double>(V) - n * Step))) return false;
  V = Round(n * Step);
  return true;
}

// The non-zero candidate of smallest magnitude, kNoOffset when none.
int SmallestOffset(std::initializer_list<int> Offsets) {
  int best = kNoOffset;
  for (int o : Offsets)
    if (o != 0 && std::abs(o) < std::abs(best)) best = o;
  return best;
}

// Where a shape's box must lie for one of its left or right edges to pull the point
// (X, Y) within Reach pixels: the column around X, and the rows between Y / 1.2 and
// Y / 0.8 (the scaled tolerance), each two pixels wider for the rounding of both.
TPickBox SnapArea(double X, int Reach, double Y) {
  const double a = Y / 1.2, b = Y / 0.8;
  return TPickBox{X - Reach - 2, std::min(a, b) - 2, X + Reach + 2, std::max(a, b) + 2};
}

}  // namespace

namespace cadmouse {

bool IsKindOf(const TMyShape* Shape, const char* ClassName) {
  if (!Shape) return false;
  for (const TClassInfo* c = &Shape->ClassInfo(); c; c = c->Parent())
    if (c->Name() == ClassName) return true;
  return false;
}

bool IsClass(const TMyShape* Shape, const char* ClassName) {
  return Shape && Shape->ClassInfo().Name() == ClassName;
}

TPoint RoundedScreenPoint(const TMyShape* Shape, int Index) {
  TMyPoint p;
  Shape->GetScreenPoint(Index, p);
  return MyPointToPoint(p);
}

}  // namespace cadmouse

using cadmouse::IsClass;
using cadmouse::IsKindOf;

bool TMyCAD::SnapPoint(int& X, int& Y) {
  const int sp = FSnapPixels;
  bool snapped = false;
  if (FSnap) {
    snapped |= SnapToGrid(X, FGridOperation->GridWidth(), sp);
    snapped |= SnapToGrid(Y, FGridOperation->GridHeight(), sp);
  }
  if (snapped || !FSnapShape) return snapped;

  int left = 0, right = 0, top = 0, bottom = 0;
  bool xHit = false, yHit = false;
  const double x = X, y = Y;
  // Each edge takes the last shape in list order that pulls it. The x edges can only
  // come from shapes whose box meets the column around x and the rows that inY lets
  // through (and the y edges likewise): the pick index lists those, in list order,
  // so that a drag over a large drawing does not look at every shape at every move.
  const auto pullX = [&](const TMyShape& s) {
    const TMyRect b = ShapeScreenBounds(s, FZoom);
    // The 0.8 and 1.2 scale the coordinates themselves: a tolerance that grows
    // with the distance from the origin.
    const bool inY = 0.8 * b.Top < y && y < 1.2 * b.Bottom;
    if (b.Left - sp < x && x < b.Left + sp && inY) xHit = true, left = Round(x - b.Left);
    if (b.Right - sp < x && x < b.Right + sp && inY) xHit = true, right = Round(x - b.Right);
  };
  const auto pullY = [&](const TMyShape& s) {
    const TMyRect b = ShapeScreenBounds(s, FZoom);
    const bool inX = 0.8 * b.Left < x && x < 1.2 * b.Right;
    if (b.Top - sp < y && y < b.Top + sp && inX) yHit = true, top = Round(y - b.Top);
    if (b.Bottom - sp < y && y < b.Bottom + sp && inX) yHit = true, bottom = Round(y - b.Bottom);
  };
  const auto takes = [&](const TMyShape* s) { return s && !s->HasParent() && s != ActiveShape; };
  if (const TPickIndex* index = CurrentPickIndex()) {
    // A pick box holds the screen box of the shape's points, with a margin.
    std::vector<int> candidates;
    index->CandidatesIn(SnapArea(x, sp, y), candidates);
    for (int i : candidates)
      if (const TMyShape* s = Shapes[size_t(i)].get(); takes(s)) pullX(*s);
    const TPickBox across = SnapArea(y, sp, x);
    index->CandidatesIn(TPickBox{across.Top, across.Left, across.Bottom, across.Right}, candidates);
    for (int i : candidates)
      if (const TMyShape* s = Shapes[size_t(i)].get(); takes(s)) pullY(*s);
  } else {
    for (const auto& s : Shapes) {
      if (!takes(s.get())) continue;
      pullX(*s);
      pullY(*s);
    }
  }
  const int ax = xHit ? SmallestOffset({left, right}) : kNoOffset;
  const int ay = yHit ? SmallestOffset({top, bottom}) : kNoOffset;
  if (ax != kNoOffset) X -= ax;
  if (ay != kNoOffset) Y -= ay;
  return xHit || yHit;
}

void TMyCAD::SnapRectMove(const TRect& Rect, int& X, int& Y) {
  const TPoint corners[4] = {Point(Rect.Left, Rect.Top), Point(Rect.Left, Rect.Bottom), Point(Rect.Right, Rect.Top),
                             Point(Rect.Right, Rect.Bottom)};
  int ox[4] = {0, 0, 0, 0}, oy[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    int cx = corners[i].X, cy = corners[i].Y;
    if (SnapPoint(cx, cy)) {
      ox[i] = corners[i].X - cx;
      oy[i] = corners[i].Y - cy;
    }
  }
  // Each axis takes the corner that needs the smallest correction.
  const int ax = SmallestOffset({ox[0], ox[1], ox[2], ox[3]});
  const int ay = SmallestOffset({oy[0], oy[1], oy[2], oy[3]});
  if (ax != kNoOffset) X -= ax;
  if (ay != kNoOffset) Y -= ay;
}

void TMyCAD::CreationShiftConstraint(TShiftState Shift, TMyShape* Shape, TPoint& P, TPoint Ref) {
  if (!Shift.Contains(ssShift)) return;
  if (IsKindOf(Shape, "TMyLine")) {
    // Lines keep to the horizontal or the vertical; ties go horizontal.
    if (std::abs(P.X - Ref.X) >= std::abs(P.Y - Ref.Y))
      P.Y = Ref.Y;
    else
      P.X = Ref.X;
    return;
  }
  if (!IsKindOf(ActiveShape, "TMyRectangle")) return;
  // A box becomes a square with the smaller extent, in the quadrant of the mouse.
  if (P.X == Ref.X) P.X = Ref.X + 1;
  if (P.Y == Ref.Y) P.Y = Ref.Y + 1;
  const long double dx = static_cast<long double>(P.X) - Ref.X, dy = static_cast<long double>(P.Y) - Ref.Y;
  if (std::fabs(dy) >= std::fabs(dx))
    P.Y = Ref.Y + Round((dy < 0 ? -1 : 1) * std::fabs(dx));
  else
    P.X = Ref.X + Round((dx < 0 ? -1 : 1) * std::fabs(dy));
}

void TMyCAD::ResizeShiftConstraint(TShiftState Shift, TMyShape* Shape, TPoint& P, TPoint Ref) {
  if (!Shift.Contains(ssShift) || !Shape) return;
  if (IsKindOf(Shape, "TMyRectangle")) {
    const int h = Shape->HandleIndex;
    if (h < 0 || h > 3) return;  // side handles keep their own axis
    const int fixed = (h + 2) % 4;
    const long double e = (h == 0 || h == 2) ? 1 : -1;
    const float angle = Shape->Angle();
    TMyPoint centre, o, q;
    Shape->GetScreenCentre(centre);
    Shape->GetScreenPoint(fixed, o);
    RotateMyPoint(o, centre, o, -angle);
    RotateMyPoint(PointToMyPoint(P), centre, q, -angle);
    TPoint r = MyPointToPoint(q);
    const long double dx = r.X - static_cast<long double>(o.X), dy = r.Y - static_cast<long double>(o.Y);
    // The square follows the box's own diagonal through the fixed corner.
    if (std::fabs(dy) >= std::fabs(dx))
      r.Y = Round(e * dx + o.Y);
    else
      r.X = Round(e * dy + o.X);
    RotateMyPoint(PointToMyPoint(r), centre, q, angle);
    P = MyPointToPoint(q);
    return;
  }
  const std::string name = Shape->ClassName();
  if ((name == "TMyLine" || name == "TMyRuleLine") && Shape->GetPointCount() == 2) {
    int other;
    if (Shape->HandleIndex == 1)
      other = 0;
    else if (Shape->HandleIndex == 0)
      other = 1;
    else
      return;
    TMyPoint o;
    Shape->GetScreenPoint(other, o);
    // The horizontal extent is measured from the mouse point the control holds.
    if (std::fabs(CurrentPoint.X - static_cast<long double>(o.X)) >= std::fabs(P.Y - static_cast<long double>(o.Y)))
      P.Y = Round(o.Y);
    else
      P.X = Round(o.X);
  }
}

void TMyCAD::ApplyDragMode(TPoint Anchor, TPoint& P) const {
  if (FDragMode == dgHorz) P.Y = Anchor.Y;
  if (FDragMode == dgVert) P.X = Anchor.X;
}

void TMyCAD::ToXYMode(TPoint P, TPoint& Q) const {
  switch (FXYMode) {
    case Mode1: Q = Point(P.X, Height() - P.Y); break;
    case Mode2: Q = Point(Width() - P.X, Height() - P.Y); break;
    case Mode3: Q = Point(Width() - P.X, P.Y); break;
    default: Q = P; break;
  }
}

TPoint TMyCAD::ToXYMode(TPoint P) const {
  TPoint q;
  ToXYMode(P, q);
  return q;
}
