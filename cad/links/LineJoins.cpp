// Line-end joins: a plain line drawn from an end of one line (or polyline) to an
// end of another replaces all three by a single polyline. While the line tool is
// active the end under the mouse carries the hover mark, so the user sees where a
// join will happen before releasing.
#include "control/CAD.h"
#include "shapes/Line.h"

namespace {

// Only plain lines and open polylines have ends worth joining; free-hand strokes,
// polygons, rule lines and link lines are shapes of their own and stay apart.
bool IsJoinCandidate(const TMyShape* Shape) {
  if (!Shape) return false;
  const std::string& name = Shape->ClassName();
  return name == "TMyLine" || name == "TMyPolyLine";
}

}  // namespace

int TMyShape::HighlightLineEndAt(TMyPoint P) {
  const int px = Round((long double)P.X);
  const int py = Round((long double)P.Y);
  const int h = FCAD ? FCAD->HotSize() : 4;
  const int n = GetPointCount();
  int found = -1;
  TMyPoint at;
  // The first vertex wins over the last when both lie under the mouse.
  for (int i : {0, n - 1}) {
    if (i < 0 || found >= 0) continue;
    GetScreenPoint(i, at);
    const int sx = Round((long double)at.X);
    const int sy = Round((long double)at.Y);
    if (px >= sx - h && px < sx + h && py >= sy - h && py < sy + h) found = i;
  }
  if (!FCAD) return found;
  TMyCAD& cad = *FCAD;
  // The same end of the same shape is still marked: nothing to redraw. The shape
  // is compared too, or the mark would stay on another line whose end has the
  // same index.
  if (found >= 0 && found == cad.HoverLinkPointIndex && cad.HoverLinkPointShape == this) return found;
  // A locked line is still joined but shows no mark, and is not remembered as
  // marked: the remembered shape always describes what is on screen.
  const bool mark = found >= 0 && !FLocked;
  if (mark) DrawHoverMark(cad.Canvas(), at);
  if (cad.HoverLinkPointIndex >= 0 && cad.HoverLinkPointShape) {
    // The old mark is XORed away at the vertex of the shape that carries it.
    TMyPoint old;
    cad.HoverLinkPointShape->GetScreenPoint(cad.HoverLinkPointIndex, old);
    cad.HoverLinkPointShape->DrawHoverMark(cad.Canvas(), old);
  }
  cad.HoverLinkPointShape = mark ? this : nullptr;
  cad.HoverLinkPointIndex = mark ? found : -1;
  return found;
}

bool TMyCAD::FindLineEndAt(int& ShapeRef, int& PointIndex, TPoint P) {
  PointIndex = -1;
  const TMyPoint at = PointToMyPoint(P);
  for (const auto& entry : Shapes) {
    TMyShape* s = entry.get();
    // The line being drawn cannot join itself.
    if (s == ActiveShape || !IsJoinCandidate(s)) continue;
    PointIndex = s->HighlightLineEndAt(at);
    if (PointIndex >= 0) {
      ShapeRef = s->Number;
      return true;
    }
  }
  ShapeRef = -1;
  PointIndex = -1;
  return false;
}

void TMyCAD::AttachLineEnd(TMyShape* Line, bool AtStart, TPoint P) {
  auto* line = dynamic_cast<TMyLine*>(Line);
  if (!line) return;
  int number = -1, vertex = -1;
  FindLineEndAt(number, vertex, P);
  (AtStart ? line->StartLinkNumber : line->EndLinkNumber) = number;
  (AtStart ? line->StartLinkVertex : line->EndLinkVertex) = vertex;
}

bool TMyCAD::IsLineJoinedAtBothEnds(TMyShape* Line) {
  const auto* line = dynamic_cast<const TMyLine*>(Line);
  if (!line || line->StartLinkNumber < 0 || line->EndLinkNumber < 0) return false;
  // A line from one end of a polyline to its other end stays a line of its own.
  if (line->StartLinkNumber == line->EndLinkNumber) return false;
  // Both joined lines must still be there, or the join would lose the drawn line.
  return IsJoinCandidate(GetShapeByNumber(line->StartLinkNumber)) &&
         IsJoinCandidate(GetShapeByNumber(line->EndLinkNumber));
}

void TMyCAD::JoinLinkedLines(TMyShape* Line) {
  auto* line = dynamic_cast<TMyLine*>(Line);
  if (!IsLineJoinedAtBothEnds(line)) return;
  const int startNumber = line->StartLinkNumber;
  const int endNumber = line->EndLinkNumber;
  const int lineNumber = line->Number;
  const TMyShape* a = GetShapeByNumber(startNumber);
  const TMyShape* b = GetShapeByNumber(endNumber);

  // Both halves are collected so that the points run A ... joint, joint ... B.
  TArrMyPoint points;
  TMyPoint p;
  const int na = a->GetPointCount();
  for (int k = 0; k < na; ++k) {
    a->GetScreenPoint(line->StartLinkVertex != 0 ? k : na - 1 - k, p);
    points.push_back(p);
  }
  const int nb = b->GetPointCount();
  for (int k = 0; k < nb; ++k) {
    b->GetScreenPoint(line->EndLinkVertex != 0 ? nb - 1 - k : k, p);
    points.push_back(p);
  }
  // AddShapeByCode takes points in the axes the host shows; turning them into
  // those axes here gives the polyline exactly the screen places collected.
  const float w = static_cast<float>(Width()), h = static_cast<float>(Height());
  for (TMyPoint& q : points) {
    if (FXYMode == Mode2 || FXYMode == Mode3) q.X = w - q.X;
    if (FXYMode == Mode1 || FXYMode == Mode2) q.Y = h - q.Y;
  }
  if (AddShapeByCode(this, SpPolyLine, "Shape" + std::to_string(GetShapeCount()), points, 0, "") < 0) return;
  DeleteShapeByNumber(startNumber, true);
  DeleteShapeByNumber(endNumber, true);
  // The drawn line was never recorded as added, so its removal leaves no step either.
  DeleteShapeByNumber(lineNumber, false);
}
