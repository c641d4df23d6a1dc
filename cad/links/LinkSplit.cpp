// Link-line branches: a junction placed on a link line, or the free end of a new
// link line dropped on one, cuts that line in two at the point of contact, and
// every piece ends at one junction so that moving the junction re-routes them all.
#include "control/CAD.h"
#include "links/LinkLine.h"
#include "links/LinkPoint.h"

namespace {

bool StrictlyBetween(long double V, long double A, long double B) {
  return (A < V && V < B) || (B < V && V < A);
}

// The piece cut off the end of Line takes over Line's end attachment. The end
// shape keeps listing Line when Line's start is attached to it as well, or it
// would stop listing a line that still ends at it.
void HandOverEnd(TMyLinkLine& Line, TMyLinkLine& Piece) {
  Piece.SetEndShapeIndex(Line.EndShapeIndex());
  Piece.SetEndLinkPointIndex(Line.EndLinkPointIndex());
  TMyShape* end = Piece.GetEndShape();
  if (!end) return;
  if (Line.StartShapeIndex() != Line.EndShapeIndex()) end->RemoveLinkLine(static_cast<uint32_t>(Line.ListIndex));
  end->AddLinkLine(static_cast<uint32_t>(Piece.ListIndex));
}

// Line ends at Q, at the junction's link point, from now on; the shape its end
// was attached to has been handed to the cut-off piece already.
void EndAtJunction(TMyLinkLine& Line, int SegmentIndex, TMyPoint Q, TMyShape& Junction) {
  Line.Points.resize(static_cast<size_t>(SegmentIndex) + 1);
  Line.AddMyPoint(Q);
  Line.SetEndShapeIndex(Junction.ListIndex);
  Line.SetEndLinkPointIndex(0);
  Junction.AddLinkLine(static_cast<uint32_t>(Line.ListIndex));
}

}  // namespace

int TMyCAD::FindLinkLineSegmentAt(TMyPoint& P, TMyLinkLine*& Line, TMyLinkLine* Except) {
  Line = nullptr;
  // The reach is HotSize taken in logical units.
  const long double h = HotSize();
  for (const auto& entry : Shapes) {
    auto* line = dynamic_cast<TMyLinkLine*>(entry.get());
    if (!line || line == Except) continue;
    for (int i = 0; i + 1 < line->GetPointCount(); ++i) {
      TMyPoint a, b;
      line->GetPoint(i, a);
      line->GetPoint(i + 1, b);
      if (TMyLinkLine::SegmentOrientation(a, b) == 2) {
        if (StrictlyBetween(P.Y, a.Y, b.Y) && a.X - h <= P.X && P.X <= a.X + h) {
          P.X = a.X;
          Line = line;
          return i;
        }
      } else if (StrictlyBetween(P.X, a.X, b.X) && a.Y - h <= P.Y && P.Y <= a.Y + h) {
        P.Y = a.Y;
        Line = line;
        return i;
      }
    }
  }
  return -1;
}

bool TMyCAD::SplitLinkLineAtJunction(TMyPoint P, TMyLinkLine* Line, TMyShape* Junction, int SegmentIndex) {
  // A cut needs a segment of a line of this drawing and a junction in it; anything
  // else would leave references to shapes outside the list.
  if (!Line || !Junction || GetShapeByIndex(Line->ListIndex) != Line || GetShapeByIndex(Junction->ListIndex) != Junction)
    return false;
  if (SegmentIndex < 0 || SegmentIndex + 1 >= Line->GetPointCount() || Layers.empty()) return false;
  SaveUndoStep(TArrMyShape{Line}, "ACT_CHANGE");
  TMyPoint q;
  Line->ToScreen(P, q);

  // The new piece is drawn like a new line of the control, not like the cut one.
  auto owned = std::make_unique<TMyLinkLine>(this);
  TMyLinkLine* piece = owned.get();
  piece->Number = NextShapeNumber;
  piece->ListIndex = GetShapeCount();
  piece->SetName("Shape" + std::to_string(piece->Number));
  piece->AddMyPoint(q);
  for (int i = SegmentIndex + 1; i < Line->GetPointCount(); ++i) {
    TMyPoint s;
    Line->GetScreenPoint(i, s);
    piece->AddMyPoint(s);
  }
  piece->SetStartShapeIndex(Junction->ListIndex);
  piece->SetStartLinkPointIndex(0);
  Junction->AddLinkLine(static_cast<uint32_t>(piece->ListIndex));
  HandOverEnd(*Line, *piece);
  std::unique_ptr<TMyShape> shape = std::move(owned);
  AddShape(shape, false, false);
  SaveUndoStep(TArrMyShape{piece}, "ACT_ADD");

  EndAtJunction(*Line, SegmentIndex, q, *Junction);
  return true;
}

int TMyCAD::SplitLinkLineAtLineEnd(TMyLinkLine* NewLine, TMyPoint P, int SegmentIndex, TMyLinkLine* Target) {
  if (SegmentIndex < 0) return 0;
  if (!NewLine || !Target || NewLine == Target || GetShapeByIndex(Target->ListIndex) != Target ||
      GetShapeByIndex(NewLine->ListIndex) != NewLine)
    return 0;
  if (SegmentIndex + 1 >= Target->GetPointCount() || Layers.empty()) return 0;
  TMyPoint q;
  Target->ToScreen(P, q);
  SaveUndoStep(TArrMyShape{Target}, "ACT_CHANGE");

  auto ownedPiece = std::make_unique<TMyLinkLine>(this);
  TMyLinkLine* piece = ownedPiece.get();
  piece->Number = NextShapeNumber;
  piece->ListIndex = GetShapeCount();
  piece->SetName("Shape" + std::to_string(piece->Number));
  piece->AddMyPoint(q);
  for (int i = SegmentIndex + 1; i < Target->GetPointCount(); ++i) {
    TMyPoint s;
    Target->GetScreenPoint(i, s);
    piece->AddMyPoint(s);
  }
  HandOverEnd(*Target, *piece);
  std::unique_ptr<TMyShape> shape = std::move(ownedPiece);
  AddShape(shape, false, false);
  SaveUndoStep(TArrMyShape{piece}, "ACT_ADD");

  auto ownedJunction = std::make_unique<TMyLineLinkLine>(this);
  TMyLineLinkLine* junction = ownedJunction.get();
  junction->Number = NextShapeNumber;
  junction->ListIndex = GetShapeCount();
  junction->SetName("Shape" + std::to_string(junction->Number));
  junction->AddPoint(TPoint{Round((long double)q.X), Round((long double)q.Y)});

  // A line ending elsewhere (a caller's line, not one just dropped free) lets go
  // of that shape first, unless its start holds on to it.
  if (TMyShape* old = NewLine->GetEndShape(); old && NewLine->StartShapeIndex() != NewLine->EndShapeIndex())
    old->RemoveLinkLine(static_cast<uint32_t>(NewLine->ListIndex));
  NewLine->SetEndShapeIndex(junction->ListIndex);
  NewLine->SetEndLinkPointIndex(0);
  shape = std::move(ownedJunction);
  AddShape(shape, false, false);
  junction->AddLinkLine(static_cast<uint32_t>(piece->ListIndex));
  SaveUndoStep(TArrMyShape{junction}, "ACT_ADD");

  piece->SetStartShapeIndex(junction->ListIndex);
  piece->SetStartLinkPointIndex(0);
  EndAtJunction(*Target, SegmentIndex, q, *junction);
  junction->AddLinkLine(static_cast<uint32_t>(NewLine->ListIndex));
  SaveUndoStep(TArrMyShape{NewLine}, "ACT_ADD");
  return 1;
}
