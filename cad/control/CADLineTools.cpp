// The line-family questions the mouse tools ask while polylines, polygons and
// B-splines are edited: where a new node goes, and whether the spline's rubber band
// replaces its last point. Each class answers for itself.
#include "shapes/BLine.h"
#include "control/CAD.h"
#include "shapes/Line.h"

bool TMyCAD::FindSegmentAt(TMyShape* Shape, int& Index, TPoint P) {
  Index = -1;
  // Polylines and polygons insert in front of the second point of the segment hit.
  if (auto* line = dynamic_cast<TMyLine*>(Shape)) return line->FindSegmentAt(Index, P);
  // B-splines insert in front of the first point beyond the press along the curve.
  if (auto* spline = dynamic_cast<TMyBLine*>(Shape)) return spline->FindSegmentAt(Index, P);
  return false;
}

void TMyCAD::SetReplaceLastPoint(TMyShape* Shape, bool Value) {
  if (auto* spline = dynamic_cast<TMyBLine*>(Shape)) spline->ReplaceLastPoint = Value;
}
