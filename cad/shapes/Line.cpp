// The straight line: creation by two presses, vertex handles, the segment hit
// test, arrow heads, the length read-out and the record tail.
#include "shapes/Line.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "routines/BitmapRoutines.h"
#include "control/CAD.h"
#include "document/StreamHelpers.h"
#include "routines/TextRoutines.h"

namespace {

TPoint RoundPoint(TMyPoint P) { return TPoint{Round((long double)P.X), Round((long double)P.Y)}; }

// Left and top edges inside, right and bottom edges outside, as the platform's
// rectangles count them.
bool InHalfOpenRect(TPoint P, long double Left, long double Top, long double Right, long double Bottom) {
  return P.X >= Left && P.Y >= Top && P.X < Right && P.Y < Bottom;
}

}  // namespace

TMyLine::TMyLine(TMyCAD* ACAD) : TMyShape(ACAD) {
  if (ACAD) {
    FArrowAngle = ACAD->ArrowAngle();
    FArrowLength = ACAD->ArrowLength();
    FArrowOffset = ACAD->ArrowOffset();
    FArrowStyle = ACAD->ArrowStyle();
  }
}

TMyLine::~TMyLine() = default;

const TClassInfo& TMyLine::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TMyLine::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TMyLine>("TMyLine", TMyShape::StaticClassInfo())
                                     .Property("ArrowAngle", &TMyLine::ArrowAngle, &TMyLine::SetArrowAngle)
                                     .Property("ArrowLength", &TMyLine::ArrowLength, &TMyLine::SetArrowLength)
                                     .Property("ArrowOffset", &TMyLine::ArrowOffset, &TMyLine::SetArrowOffset)
                                     .Property("ArrowStyle", &TMyLine::ArrowStyle, &TMyLine::SetArrowStyle);
  return info;
}

// ---- small helpers ----

TMyPoint TMyLine::ScreenPointOf(int Index) const {
  TMyPoint p;
  GetScreenPoint(Index, p);
  return p;
}

TPoint TMyLine::RoundedScreenPoint(int Index) const { return RoundPoint(ScreenPointOf(Index)); }

void TMyLine::StoreFirstSegmentAngle() {
  if (GetPointCount() < 2) return;
  // The field only: the Angle setter would turn the line.
  float a = static_cast<float>(VectorAngle(ScreenPointOf(1), ScreenPointOf(0)));
  NormalizeAngle(a);
  StoreAngle(a);
}

// ---- creation ----

bool TMyLine::IsCreationComplete(TMouseButton, TPoint) { return GetPointCount() == 2; }

void TMyLine::FinishCreation(TPoint DownPoint, TPoint UpPoint) {
  TMyShape::FinishCreation(DownPoint, UpPoint);
  // Only plain lines join end to end; the rest of the family keeps its ends free.
  if (CAD() && ClassName() == "TMyLine") CAD()->AttachLineEnd(this, false, UpPoint);
}

void TMyLine::DrawRubberBand(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) {
  SetRubberBandStyle(Canvas);
  Canvas.MoveTo(FromPoint.X, FromPoint.Y);
  Canvas.LineTo(ToPoint.X, ToPoint.Y);
}

// ---- outlines ----

void TMyLine::DrawDragOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) {
  const long double dx = (long double)ToPoint.X - FromPoint.X, dy = (long double)ToPoint.Y - FromPoint.Y;
  for (int i = 0; i + 1 < GetPointCount(); ++i) {
    const TMyPoint a = ScreenPointOf(i), b = ScreenPointOf(i + 1);
    Canvas.MoveTo(Round(a.X + dx), Round(a.Y + dy));
    Canvas.LineTo(Round(b.X + dx), Round(b.Y + dy));
  }
}

void TMyLine::DrawRotateOutline(TCanvas& Canvas, TMyPoint ACentre, double AAngle) {
  TPoint previous{};
  for (int i = 0; i < GetPointCount(); ++i) {
    TMyPoint turned;
    RotateMyPoint(ScreenPointOf(i), ACentre, turned, static_cast<float>(AAngle));
    const TPoint p = RoundPoint(turned);
    if (i > 0) {
      Canvas.MoveTo(p.X, p.Y);
      Canvas.LineTo(previous.X, previous.Y);
    }
    previous = p;
  }
}

void TMyLine::DrawResizeOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) {
  const int a = HandleIndex;
  if (a < 0 || a >= GetPointCount()) return;
  const long double dx = (long double)ToPoint.X - FromPoint.X, dy = (long double)ToPoint.Y - FromPoint.Y;
  const TMyPoint moved = ScreenPointOf(a);
  const TPoint m{Round(moved.X + dx), Round(moved.Y + dy)};
  if (a >= 1) {
    const TPoint q = RoundedScreenPoint(a - 1);
    Canvas.MoveTo(m.X, m.Y);
    Canvas.LineTo(q.X, q.Y);
  }
  if (a + 1 < GetPointCount()) {
    const TPoint q = RoundedScreenPoint(a + 1);
    Canvas.MoveTo(m.X, m.Y);
    Canvas.LineTo(q.X, q.Y);
  }
}

// ---- handles and resizing ----

void TMyLine::DrawHotPoints(TCanvas& Canvas) {
  if (!CAD() || !CAD()->HotShow()) return;
  for (int i = 0; i < GetPointCount(); ++i) DrawHandle(Canvas, ScreenPointOf(i));
  DrawInfoHandle(Canvas);
}

int TMyLine::FindHandleAt(TPoint P) {
  HandleIndex = -1;
  const int h = CAD() ? CAD()->HotSize() : 4;
  // Every vertex is tried and the last hit wins: on a closed polygon the press on
  // the start vertex grabs the repeated last point.
  for (int i = 0; i < GetPointCount(); ++i) {
    const TPoint s = RoundedScreenPoint(i);
    if (InHalfOpenRect(P, (long double)s.X - h, (long double)s.Y - h, (long double)s.X + h, (long double)s.Y + h))
      HandleIndex = i;
  }
  return HandleIndex;
}

void TMyLine::ResizeByHandle(TMyPoint FromPoint, TMyPoint ToPoint) {
  TMyShape::ResizeByHandle(FromPoint, ToPoint);
  OffsetPoint(HandleIndex, static_cast<float>((long double)ToPoint.X - FromPoint.X),
              static_cast<float>((long double)ToPoint.Y - FromPoint.Y));
  AfterVertexMoved();
  GetBoundsPoint(4, Centre);
}

// ---- hit testing ----

bool TMyLine::SegmentHit(TPoint A, TPoint B, TPoint P) {
  const long double x0 = A.X, y0 = A.Y, x1 = B.X, y1 = B.Y;
  const long double minX = std::min(x0, x1), maxX = std::max(x0, x1);
  const long double minY = std::min(y0, y1), maxY = std::max(y0, y1);
  if (A.X == B.X) return InHalfOpenRect(P, minX - 8, minY, maxX + 8, maxY);
  if (A.Y == B.Y) return InHalfOpenRect(P, minX, minY - 8, maxX, maxY + 8);
  if (!InHalfOpenRect(P, minX, minY, maxX, maxY)) return false;
  if (std::fabs(x1 - x0) > std::fabs(y1 - y0)) {
    const long double c = (y1 - y0) / (x1 - x0) * (P.X - x0) + y0;
    return c - 8 <= P.Y && P.Y <= c + 8;
  }
  // Steep segments, and those at exactly 45 degrees, are measured across x.
  const long double c = (x1 - x0) / (y1 - y0) * (P.Y - y0) + x0;
  return c - 8 <= P.X && P.X <= c + 8;
}

bool TMyLine::PointInShape(TCanvas&, TPoint P) {
  int index = -1;
  return FindSegmentAt(index, P);
}

bool TMyLine::FindSegmentAt(int& InsertIndex, TPoint P) {
  InsertIndex = -1;
  for (int i = 0; i + 1 < GetPointCount(); ++i) {
    if (!SegmentHit(RoundedScreenPoint(i), RoundedScreenPoint(i + 1), P)) continue;
    InsertIndex = i + 1;
    return true;
  }
  return false;
}

// ---- painting ----

void TMyLine::DrawSegments(TCanvas& Canvas) {
  std::optional<TExtPen> newPen;
  TExtPen* oldPen = nullptr;
  SelectGeometricPen(Canvas, Pen()->Style(), Pen()->Color(), Pen()->Width(), newPen, oldPen);
  for (int i = 0; i + 1 < GetPointCount(); ++i) DrawSegment(Canvas, ScreenPointOf(i), ScreenPointOf(i + 1));
  // Setting up the arrow canvas hands drawing back to the canvas pen; the
  // geometric pen is given up here so that it never outlives this call.
  if (newPen) Canvas.SelectExtPen(oldPen);
}

void TMyLine::DrawArrowHead(TCanvas& Canvas, TMyPoint Tip, TMyPoint From) {
  // The wing length goes over as a byte: longer wings wrap modulo 256.
  const uint8_t length = static_cast<uint8_t>(Round(Zoom() * FArrowLength));
  // Every point of the head lies within the offset and a wing of the tip: a head
  // wholly outside what is painted (a strip scrolled into view) is not worked out.
  const TExtPen* ext = Canvas.SelectedExtPen();
  const double pen = ext ? std::max(1, ext->Width()) * std::max(1.0, double(Canvas.GetMiterLimit()))
                         : std::max(1, Canvas.Pen().Width());
  const double reach = 2.0 + FArrowOffset + length + pen;
  if (std::isfinite(Tip.X) && std::isfinite(Tip.Y) && std::abs(Tip.X) < 1e9f && std::abs(Tip.Y) < 1e9f &&
      !Canvas.RectVisible(Rect(int(std::floor(Tip.X - reach)), int(std::floor(Tip.Y - reach)),
                               int(std::ceil(Tip.X + reach)), int(std::ceil(Tip.Y + reach)))))
    return;
  TMyRect back;
  ArrowBackPoints(Tip, From, FArrowOffset, back);
  const TMyPoint t{back.Left, back.Top};
  TMyRect wings;
  ArrowWingPoints(t, From, length, static_cast<float>(FArrowAngle * std::numbers::pi_v<long double> / 180), wings);
  const TPoint head[3] = {RoundPoint(t), RoundPoint(TMyPoint{wings.Left, wings.Top}),
                          RoundPoint(TMyPoint{wings.Right, wings.Bottom})};
  Canvas.Polygon(head, 3);
}

TMyShape::TPaintReach TMyLine::PaintReach() const {
  if (FArrowStyle != ALeft && FArrowStyle != ARight && FArrowStyle != ADouble) return {};
  // As DrawArrowHead bounds a head: the wing (zoomed, before the byte wraps it), the
  // offset, and the pen with a miter at the canvas's usual limit of ten.
  return {true, double(FArrowLength), 2.5 + FArrowOffset + 10.0 * std::max(1, BoxPenWidth())};
}

void TMyLine::Draw(TCanvas& Canvas) {
  PrepareCanvas(Canvas);
  DrawSegments(Canvas);
  const int n = GetPointCount();
  StoreFirstSegmentAngle();
  PrepareArrowCanvas(Canvas);
  if (n >= 2) {
    const bool last = FArrowStyle == ALeft || FArrowStyle == ADouble;
    const bool first = FArrowStyle == ARight || FArrowStyle == ADouble;
    if (last) DrawArrowHead(Canvas, ScreenPointOf(n - 1), ScreenPointOf(n - 2));
    if (first) DrawArrowHead(Canvas, ScreenPointOf(0), ScreenPointOf(1));
  }
  PrepareCanvas(Canvas);
  DrawInfoText(Canvas);
}

// ---- texts ----

void TMyLine::UpdateInfo(std::string& Text) {
  // Polylines, polygons and link lines have texts of their own (or none).
  const std::string name = ClassName();
  if (name != "TMyLine" && name != "TMyRuleLine") return;
  GetMeasureText(RoundedScreenPoint(0), RoundedScreenPoint(1), Text);
  SetInfo(Text);
}

// ---- copies and records ----

void TMyLine::CopyFrom(const TMyShape& Source) {
  if (&Source == this) return;
  TMyShape::CopyFrom(Source);
  if (const auto* line = dynamic_cast<const TMyLine*>(&Source)) {
    SetArrowLength(line->ArrowLength());
    SetArrowAngle(line->ArrowAngle());
    SetArrowStyle(line->ArrowStyle());
  }
}

void TMyLine::WriteToStream(TStream& Stream) {
  TMyShape::WriteToStream(Stream);
  Stream.WriteInt32(FArrowAngle);
  Stream.WriteUInt8(FArrowLength);
  Stream.WriteUInt8(FArrowOffset);
  Stream.WriteUInt8(FArrowStyle);
}

void TMyLine::ReadFromStream(TStream& Stream) {
  TMyShape::ReadFromStream(Stream);
  FArrowAngle = Stream.ReadInt32();
  FArrowLength = Stream.ReadUInt8();
  FArrowOffset = Stream.ReadUInt8();
  // An unknown style would select no drawing branch and fall outside the property's
  // range: the record is refused instead.
  FArrowStyle = static_cast<TArrowStyle>(ReadEnumByte(Stream, ADouble));
}
