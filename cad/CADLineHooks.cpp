// First, minimal bodies of the line-family operations that the mouse tools call
// while lines, link lines, polylines and B-splines are drawn and edited. The line
// classes replace them (delete the body here then); until then a tool that needs
// them creates or edits nothing of that kind.
#include "CAD.h"
#include "Line.h"

void TMyCAD::AttachLinkLineEnd(TMyShape* Line, bool AtStart, TPoint P) {}

void TMyCAD::SetLinkLineEnd(TMyShape* Line, int ShapeIndex, int PointIndex) {}

void TMyCAD::AttachLineEnd(TMyShape* Line, bool AtStart, TPoint P) {}

bool TMyCAD::FindLineEndAt(int& ShapeRef, int& PointIndex, TPoint P) {
  ShapeRef = -1;
  PointIndex = -1;
  return false;
}

bool TMyCAD::IsLineJoinedAtBothEnds(TMyShape* Line) { return false; }

void TMyCAD::JoinLinkedLines(TMyShape* Line) {}

bool TMyCAD::FindSegmentAt(TMyShape* Shape, int& Index, TPoint P) {
  Index = -1;
  // Polylines and polygons insert in front of the second point of the segment hit.
  if (auto* line = dynamic_cast<TMyLine*>(Shape)) return line->FindSegmentAt(Index, P);
  return false;
}

void TMyCAD::SetReplaceLastPoint(TMyShape* Shape, bool Value) {}
