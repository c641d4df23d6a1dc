// The poly-Bezier: creation with automatic smooth joins, the handle drag that
// keeps joins smooth, painting through the platform's Bezier primitive, outlines
// and the hit test on the flattened curve.
#include "shapes/PolyBezier.h"

#include <cmath>

#include "control/CAD.h"
#include "shapes/CurveHitTest.h"

namespace {

TArrPoint RoundAll(const TArrMyPoint& Points) {
  TArrPoint out;
  out.reserve(Points.size());
  for (const TMyPoint& p : Points) out.push_back(MyPointToPoint(p));
  return out;
}

// The angle a drag from From to To sweeps about Centre. The rotation step of the
// control must not apply: the partner follows the control point exactly.
long double SweptAngle(TMyPoint From, TMyPoint To, TMyPoint Centre) {
  if (From == Centre) return 0;
  const long double a2 = To == Centre ? 0.0L : VectorAngle(To, Centre);
  return a2 - VectorAngle(From, Centre);
}

void OffsetBy(TMyPoint& P, long double DX, long double DY) {
  P = TMyPoint{static_cast<float>(P.X + DX), static_cast<float>(P.Y + DY)};
}

}  // namespace

TMyPolyBezier::TMyPolyBezier(TMyCAD* ACAD) : TMyShape(ACAD) {}
TMyPolyBezier::~TMyPolyBezier() = default;

const TClassInfo& TMyPolyBezier::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TMyPolyBezier::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TMyPolyBezier>("TMyPolyBezier", TMyShape::StaticClassInfo());
  return info;
}

void TMyPolyBezier::MidPoint(TMyPoint A, TMyPoint B, TMyPoint& M) {
  M = TMyPoint{static_cast<float>(A.X + ((long double)B.X - A.X) / 2),
               static_cast<float>(A.Y + ((long double)B.Y - A.Y) / 2)};
}

TArrMyPoint TMyPolyBezier::ScreenPoints() const {
  TArrMyPoint out(Points.size());
  for (int i = 0; i < GetPointCount(); ++i) GetScreenPoint(i, out[i]);
  return out;
}

TArrPoint TMyPolyBezier::RoundedScreenPoints() const { return RoundAll(ScreenPoints()); }

// ---------------------------------------------------------------- creation

void TMyPolyBezier::AddPoint(TPoint P) {
  AddMyPoint(PointToMyPoint(P));
  const int a = GetPointCount();
  if (a < 4 || (a - 4) % 3 != 0) return;
  // The band last drawn ended at this press: drawing it again erases it.
  TCanvas* canvas = CAD() ? &CAD()->Canvas() : nullptr;
  if (canvas) DrawRubberBand(*canvas, P, P);
  // The press becomes the first control point of the next segment; the segment
  // just finished ends midway between its second control point and the press.
  const TMyPoint press = Points[a - 1];
  Points.push_back(press);
  TMyPoint m;
  MidPoint(Points[a - 2], Points[a - 1], m);
  Points[a - 1] = m;
  if (canvas) DrawRubberBand(*canvas, P, P);
}

bool TMyPolyBezier::IsCreationComplete(TMouseButton, TPoint P) {
  if (GetPointCount() < 4) return false;
  TMyPoint last, before;
  GetScreenPoint(GetPointCount() - 1, last);
  GetScreenPoint(GetPointCount() - 2, before);
  if (last.X != before.X || last.Y != before.Y) return false;
  DeleteMyPoint(GetPointCount() - 1, Points);
  const int n = GetPointCount();
  if (n < 4) return false;
  while ((GetPointCount() - 1) % 3 != 0) AddMyPoint(PointToMyPoint(P));
  return true;
}

void TMyPolyBezier::DrawRubberBand(TCanvas& Canvas, TPoint, TPoint ToPoint) {
  TArrPoint pts = RoundedScreenPoints();
  const int c = static_cast<int>(pts.size());
  // Whole segments: 4 entries up to one point, 7 up to six, then 3 more per 3 points.
  const int q = (c - 4) / 3;
  const size_t length = static_cast<size_t>(3 * (q + 1) + 4);
  while (pts.size() < length) pts.push_back(ToPoint);
  Canvas.PolyBezier(pts);
}

// ---------------------------------------------------------------- outlines

void TMyPolyBezier::DrawDragOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) {
  const long double dx = (long double)ToPoint.X - FromPoint.X, dy = (long double)ToPoint.Y - FromPoint.Y;
  TArrMyPoint pts = ScreenPoints();
  TArrPoint out;
  out.reserve(pts.size());
  for (const TMyPoint& p : pts) out.push_back(TPoint{Round(p.X + dx), Round(p.Y + dy)});
  Canvas.PolyBezier(out);
}

void TMyPolyBezier::DrawRotateOutline(TCanvas& Canvas, TMyPoint ACentre, double AAngle) {
  TArrMyPoint pts = ScreenPoints();
  for (TMyPoint& p : pts) RotateMyPoint(p, ACentre, p, static_cast<float>(AAngle));
  Canvas.PolyBezier(RoundAll(pts));
}

std::pair<int, int> TMyPolyBezier::ApplyHandleDrag(TArrMyPoint& S, int i, TMyPoint From, TMyPoint To) {
  const int c = static_cast<int>(S.size());
  if (i < 0 || i >= c) return {-1, -1};
  const long double dx = (long double)To.X - From.X, dy = (long double)To.Y - From.Y;
  OffsetBy(S[i], dx, dy);
  if (i < 2 || i >= c - 2) return {-1, -1};
  switch (i % 3) {
    case 2: {  // before the join at i + 1: the control point after it swings along
      const float a = static_cast<float>(SweptAngle(From, To, S[i + 1]));
      RotateMyPoint(S[i + 2], S[i + 1], S[i + 2], a);
      return {i, i + 2};
    }
    case 1: {  // after the join at i - 1
      const float a = static_cast<float>(SweptAngle(From, To, S[i - 1]));
      RotateMyPoint(S[i - 2], S[i - 1], S[i - 2], a);
      return {i, i - 2};
    }
    default:  // a join carries both of its control points
      OffsetBy(S[i - 1], dx, dy);
      OffsetBy(S[i + 1], dx, dy);
      return {i - 1, i + 1};
  }
}

void TMyPolyBezier::ResizeByHandle(TMyPoint FromPoint, TMyPoint ToPoint) {
  if (HandleIndex < 0 || HandleIndex >= GetPointCount()) return;
  TArrMyPoint pts = ScreenPoints();
  ApplyHandleDrag(pts, HandleIndex, FromPoint, ToPoint);
  const TArrMyPoint before = ScreenPoints();
  for (int k = 0; k < GetPointCount(); ++k)
    if (!(pts[k] == before[k])) SetScreenPoint(k, pts[k]);
  GetBoundsPoint(4, Centre);
}

void TMyPolyBezier::DrawResizeOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) {
  if (HandleIndex < 0 || HandleIndex >= GetPointCount()) return;
  TArrMyPoint pts = ScreenPoints();
  const auto [a, b] = ApplyHandleDrag(pts, HandleIndex, PointToMyPoint(FromPoint), PointToMyPoint(ToPoint));
  if (a >= 0) {
    const TPoint p = MyPointToPoint(pts[a]), q = MyPointToPoint(pts[b]);
    Canvas.MoveTo(p.X, p.Y);
    Canvas.LineTo(q.X, q.Y);
  }
  Canvas.PolyBezier(RoundAll(pts));
}

// ---------------------------------------------------------------- handles

void TMyPolyBezier::DrawHotPoints(TCanvas& Canvas) {
  if (!CAD() || !CAD()->HotShow()) return;
  const TArrMyPoint pts = ScreenPoints();
  for (const TMyPoint& p : pts) DrawHandle(Canvas, p);
  const int c = static_cast<int>(pts.size());
  if (c > 4) {
    Canvas.Pen().SetColor(static_cast<TColor>(8421504));
    for (int i = 2; i < c - 2; i += 3) {
      const TPoint a = MyPointToPoint(pts[i]), b = MyPointToPoint(pts[i + 2]);
      Canvas.MoveTo(a.X, a.Y);
      Canvas.LineTo(b.X, b.Y);
    }
  }
  DrawInfoHandle(Canvas);
}

int TMyPolyBezier::FindHandleAt(TPoint P) {
  HandleIndex = -1;
  const long double h = CAD() ? CAD()->HotSize() : 4;
  const TArrPoint pts = RoundedScreenPoints();
  for (int i = 0; i < static_cast<int>(pts.size()); ++i) {
    const TPoint s = pts[i];
    if (P.X >= s.X - h && P.Y >= s.Y - h && P.X < s.X + h && P.Y < s.Y + h) HandleIndex = i;
  }
  return HandleIndex;
}

// ---------------------------------------------------------------- painting and hit test

void TMyPolyBezier::Draw(TCanvas& Canvas) {
  const TArrPoint pts = RoundedScreenPoints();
  PrepareCanvas(Canvas);
  Canvas.BeginPath();
  std::optional<TExtPen> newPen;
  TExtPen* oldPen = nullptr;
  SelectGeometricPen(Canvas, Pen()->Style(), Pen()->Color(), Pen()->Width(), newPen, oldPen);
  Canvas.PolyBezier(pts);
  Canvas.EndPath();
  if (Brush()->Style() == bsClear)
    Canvas.StrokePath();
  else
    Canvas.StrokeAndFillPath();
  if (newPen) Canvas.SelectExtPen(oldPen);
  DrawInfoText(Canvas);
}

bool TMyPolyBezier::PointInShape(TCanvas&, TPoint P) {
  return FirstPieceWithin(FlattenPolyBezier(RoundedScreenPoints()), P, kCurveHitDistance) >= 0;
}
