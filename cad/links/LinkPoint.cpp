// Link points and junctions: creation by one press, their drawing and the record
// tail, and the junction's split of the link line it is dropped on.
#include "links/LinkPoint.h"

#include "control/CAD.h"
#include "links/LinkLine.h"
#include "io/Streams.h"

namespace {

// Rounds each coordinate through long double to the nearest whole pixel, giving the integer box
// corners used for ellipses.
TPoint RoundPoint(TMyPoint P) { return TPoint{Round((long double)P.X), Round((long double)P.Y)}; }

}  // namespace

// ---- TMyLinkPoint ----

TMyLinkPoint::TMyLinkPoint(TMyCAD* ACAD) : TMyRectangle(ACAD) {}

TMyLinkPoint::~TMyLinkPoint() = default;

const TClassInfo& TMyLinkPoint::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TMyLinkPoint::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TMyLinkPoint>("TMyLinkPoint", TMyRectangle::StaticClassInfo())
                                     .Property("Size", &TMyLinkPoint::Size, &TMyLinkPoint::SetSize);
  return info;
}

void TMyLinkPoint::DrawRubberBand(TCanvas& Canvas, TPoint FromPoint, TPoint) {
  Canvas.Ellipse(FromPoint.X, FromPoint.Y, FromPoint.X + FSize, FromPoint.Y + FSize);
}

void TMyLinkPoint::AddPoint(TPoint P) {
  if (!Points.empty()) return;
  // h is half the side in screen pixels. For example, Zoom 2 and FSize 8 give h = 8, so the
  // corners sit at P±8 and the square is 16 pixels wide.
  const long double h = Zoom() * FSize / 2.0L;
  const auto at = [&](long double x, long double y) {
    AddMyPoint(TMyPoint{static_cast<float>(x), static_cast<float>(y)});
  };
  // Corners go top-left, top-right, bottom-right, bottom-left, so points 0 and 2 are diagonal
  // opposites, as are points 1 and 3; Draw and the disc code rely on this order.
  at(P.X - h, P.Y - h);
  at(P.X + h, P.Y - h);
  at(P.X + h, P.Y + h);
  at(P.X - h, P.Y + h);
}

void TMyLinkPoint::Draw(TCanvas& Canvas) {
  PrepareCanvas(Canvas);
  Canvas.Brush().SetColor(Canvas.Pen().Color());
  Canvas.Brush().SetStyle(bsSolid);
  // The brush is set before this check, so a square with fewer than four points still leaves the
  // canvas prepared but draws nothing.
  if (GetPointCount() < 4) return;
  TMyPoint p[4];
  for (int i = 0; i < 4; ++i) GetScreenPoint(i, p[i]);
  DrawSegment(Canvas, p[0], p[2]);
  DrawSegment(Canvas, p[1], p[3]);
}

int TMyLinkPoint::FindHandleAt(TPoint) {
  HandleIndex = -1;
  return -1;
}

void TMyLinkPoint::WriteToStream(TStream& Stream) {
  TMyRectangle::WriteToStream(Stream);
  // One byte follows the rectangle's record; ReadFromStream must read it back in the same order.
  Stream.WriteUInt8(FSize);
}

void TMyLinkPoint::ReadFromStream(TStream& Stream) {
  TMyRectangle::ReadFromStream(Stream);
  FSize = Stream.ReadUInt8();
}

// ---- TMyLineLinkLine ----

TMyLineLinkLine::TMyLineLinkLine(TMyCAD* ACAD) : TMyLinkPoint(ACAD) {}

TMyLineLinkLine::~TMyLineLinkLine() = default;

const TClassInfo& TMyLineLinkLine::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TMyLineLinkLine::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TMyLineLinkLine>("TMyLineLinkLine", TMyLinkPoint::StaticClassInfo());
  return info;
}

void TMyLineLinkLine::AddPoint(TPoint P) {
  TMyLinkPoint::AddPoint(P);
  // The link point is set only once the square is complete. Assigning one element replaces any
  // earlier link point, so the junction keeps exactly one.
  if (GetPointCount() != 4) return;
  TMyPoint c;
  GetCentre(c);
  LinkPoints.assign(1, c);
}

void TMyLineLinkLine::FinishCreation(TPoint, TPoint) {
  TMyCAD* cad = CAD();
  if (!cad || GetPointCount() < 4) return;
  TMyPoint c;
  GetCentre(c);
  TMyLinkLine* line = nullptr;
  const int k = cad->FindLinkLineSegmentAt(c, line, nullptr);
  // A negative segment index or no line means the drop missed every link line, so the junction
  // stays where it was placed.
  if (k < 0 || !line) return;
  cad->SplitLinkLineAtJunction(c, line, this, k);
  // The square and its link point follow the point found on the segment.
  ClearPoints();
  // Points are cleared first because AddPoint ignores a press once points exist. The centre is
  // multiplied by the zoom because AddPoint takes screen units.
  const long double z = Zoom();
  AddPoint(TPoint{Round(c.X * z), Round(c.Y * z)});
}

void TMyLineLinkLine::DrawHotPoints(TCanvas& Canvas) {
  PrepareCanvas(Canvas);
  Canvas.Brush().SetColor(clLime);
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Pen().SetColor(clBlack);
  if (GetPointCount() < 4) return;
  TMyPoint a, b;
  GetScreenPoint(0, a);
  GetScreenPoint(2, b);
  const TPoint p = RoundPoint(a), q = RoundPoint(b);
  // The disc fills the box spanned by diagonal corners 0 and 2.
  Canvas.Ellipse(p.X, p.Y, q.X, q.Y);
}

void TMyLineLinkLine::Draw(TCanvas& Canvas) {
  PrepareCanvas(Canvas);
  Canvas.Brush().SetColor(Canvas.Pen().Color());
  Canvas.Brush().SetStyle(bsSolid);
  if (GetPointCount() < 4) return;
  TMyPoint a, b;
  GetScreenPoint(0, a);
  GetScreenPoint(2, b);
  const TPoint p = RoundPoint(a), q = RoundPoint(b);
  // This is the same disc as the hot point, but filled with the pen colour.
  Canvas.Ellipse(p.X, p.Y, q.X, q.Y);
}
