// The interpolating spline: the control-point solve, sampling, creation with its
// rubber band, outlines, handles, the hit test and where the point tool inserts.
#include "shapes/BLine.h"

#include <algorithm>
#include <cmath>

#include "control/CAD.h"
#include "shapes/CurveHitTest.h"
#include "routines/TextRoutines.h"

namespace {

// The room the control-point buffer always has: 100 points and the outer two.
constexpr size_t kBufferEntries = TMyBLine::kMaxPoints + 2;
// Two entered points closer than this are the same point (corner detection).
constexpr float kSamePoint = 1e-5f;

bool Near(TMyPoint A, TMyPoint B) { return std::fabs(A.X - B.X) < kSamePoint && std::fabs(A.Y - B.Y) < kSamePoint; }

void StrokePolyline(TCanvas& Canvas, const TArrPoint& Poly) {
  if (Poly.empty()) return;
  Canvas.MoveTo(Poly[0].X, Poly[0].Y);
  for (size_t i = 1; i < Poly.size(); ++i) Canvas.LineTo(Poly[i].X, Poly[i].Y);
}

}  // namespace

TMyBLine::TMyBLine(TMyCAD* ACAD) : TMyShape(ACAD), ControlPoints(kBufferEntries) {}
TMyBLine::~TMyBLine() = default;

const TClassInfo& TMyBLine::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TMyBLine::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TMyBLine>("TMyBLine", TMyShape::StaticClassInfo());
  return info;
}

// ---------------------------------------------------------------- the spline

void TMyBLine::AddControlPoint(TMyPoint P) {
  ++ControlPointCount;
  if (ControlPoints.size() < static_cast<size_t>(ControlPointCount) + 2) ControlPoints.resize(ControlPointCount + 2);
  ControlPoints[ControlPointCount] = P;
  UpdateOuterPoints();
}

namespace {

// The outer control points, C[0] and C[n + 1], of n entered ones.
void OuterPoints(std::vector<TMyPoint>& C, int n) {
  if (n < 2) return;
  C[0] = TMyPoint{2 * C[1].X - C[2].X, 2 * C[1].Y - C[2].Y};
  C[n + 1] = TMyPoint{2 * C[n].X - C[n - 1].X, 2 * C[n].Y - C[n - 1].Y};
}

// The control points of the spline through the n points in C[1..n].
void SolveInto(std::vector<TMyPoint>& ControlPoints, int n) {
  if (n < 1) return;
  // The system is tridiagonal (each inner row weighs its neighbours 1/6, itself
  // 2/3; the end rows and corners are unit rows), so elimination without pivoting
  // touches three diagonals only; the other entries stay zero throughout.
  std::vector<float> sub(n + 2, 0.0f), diag(n + 2, 0.0f), sup(n + 2, 0.0f);
  std::vector<TMyPoint> d(ControlPoints.begin(), ControlPoints.begin() + n + 2);
  diag[1] = 1;
  diag[n] = 1;
  for (int i = 2; i <= n - 1; ++i) {
    sub[i] = 0.16666667f;
    diag[i] = 0.6666667f;
    sup[i] = 0.16666667f;
  }
  // A point entered three times is a corner: its three control points are the point.
  for (int i = 2; i <= n - 1; ++i) {
    if (!Near(d[i], d[i - 1]) || !Near(d[i], d[i + 1])) continue;
    for (int r = i - 1; r <= i + 1; ++r) {
      sub[r] = 0;
      diag[r] = 1;
      sup[r] = 0;
    }
  }
  // Inner rows are diagonally dominant, so no pivot can vanish; a non-finite value
  // (points beyond the float range on screen) leaves the points themselves.
  for (int j = 1; j < n; ++j) {
    const int k = j + 1;
    if (diag[j] == 0 || !std::isfinite(diag[j])) return;
    const float c = sub[k] / diag[j];
    diag[k] = diag[k] - c * sup[j];
    sub[k] = sub[k] - c * diag[j];
    d[k].X = d[k].X - c * d[j].X;
    d[k].Y = d[k].Y - c * d[j].Y;
  }
  std::vector<TMyPoint> s(n + 2);
  s[n] = TMyPoint{d[n].X / diag[n], d[n].Y / diag[n]};
  for (int j = n - 1; j >= 1; --j)
    s[j] = TMyPoint{(d[j].X - sup[j] * s[j + 1].X) / diag[j], (d[j].Y - sup[j] * s[j + 1].Y) / diag[j]};
  for (int j = 1; j <= n; ++j)
    if (!std::isfinite(s[j].X) || !std::isfinite(s[j].Y)) return;
  for (int j = 1; j <= n; ++j) ControlPoints[j] = s[j];
  OuterPoints(ControlPoints, n);
}

}  // namespace

void TMyBLine::UpdateOuterPoints() { OuterPoints(ControlPoints, ControlPointCount); }

void TMyBLine::SolveControlPoints() { SolveInto(ControlPoints, ControlPointCount); }

TMyShape::TPaintReach TMyBLine::PaintReach() const {
  // The curve swings past its points, but never past its control points (every
  // sample weighs them by shares of one), solved here from the points as a paint
  // solves them from the points on screen.
  const int n = GetPointCount();
  if (n < 2) return {};
  std::vector<TMyPoint> control(size_t(n) + 2);
  std::copy(Points.begin(), Points.begin() + n, control.begin() + 1);
  OuterPoints(control, n);
  SolveInto(control, n);
  TPaintReach reach;
  reach.Fixed = 2;  // samples are rounded to pixels
  reach.Extended = true;
  reach.Extent = MyPointsBounds(control);
  return reach;
}

TMyPoint TMyBLine::EvaluateCurve(float S) const {
  const int n = ControlPointCount;
  const float t = static_cast<float>(n - 1) * S;
  const int a = static_cast<int>(t);
  float x = 0, y = 0;
  for (int k = a - 2; k <= a + 3; ++k) {
    const float b = std::fabs(t - static_cast<float>(k - 1));
    if (b >= 2) continue;
    if (k < 0 || k > n + 1 || static_cast<size_t>(k) >= ControlPoints.size()) continue;
    float w;
    if (b >= 1) {
      const float u = 2 - b;
      w = u * u * u / 6;
    } else {
      w = 2.0f / 3.0f - b * b + b * b * b / 2;
    }
    x += w * ControlPoints[k].X;
    y += w * ControlPoints[k].Y;
  }
  return TMyPoint{x, y};
}

TArrPoint TMyBLine::SampleCurve() const {
  TArrPoint out;
  // One point has no outer control points: there is no curve to sample.
  if (ControlPointCount < 2) return out;
  out.reserve(kSampleSteps + 1);
  for (int i = 0; i <= kSampleSteps; ++i)
    out.push_back(MyPointToPoint(EvaluateCurve(static_cast<float>(i) / kSampleSteps)));
  return out;
}

void TMyBLine::DrawCurve(TCanvas& Canvas) { StrokePolyline(Canvas, SampleCurve()); }

TArrPoint TMyBLine::CurveThrough(const TArrMyPoint& List) {
  ControlPointCount = 0;
  for (const TMyPoint& p : List) AddControlPoint(p);
  if (ControlPointCount < 2) return {};
  SolveControlPoints();
  return SampleCurve();
}

TArrMyPoint TMyBLine::ScreenPoints() const {
  TArrMyPoint out(Points.size());
  for (int i = 0; i < GetPointCount(); ++i) GetScreenPoint(i, out[i]);
  return out;
}

// ---------------------------------------------------------------- creation

void TMyBLine::AddPoint(TPoint P) {
  if (GetPointCount() >= kMaxPoints) {
    // No room for another point: the press counts as the double click that ends
    // the curve.
    const TMyPoint last = Points.back();
    Points.push_back(last);
    return;
  }
  TMyShape::AddPoint(P);
}

bool TMyBLine::IsCreationComplete(TMouseButton, TPoint) {
  const int n = GetPointCount();
  if (n < 4) return false;
  TMyPoint last, before;
  GetScreenPoint(n - 1, last);
  GetScreenPoint(n - 2, before);
  if (last.X != before.X || last.Y != before.Y) return false;
  DeleteMyPoint(n - 1, Points);
  return true;
}

void TMyBLine::DrawRubberBand(TCanvas& Canvas, TPoint, TPoint ToPoint) {
  const int n = GetPointCount();
  if (n == 0) return;
  TArrMyPoint list = ScreenPoints();
  if (n == 1 && !ReplaceLastPoint) {
    DrawHandle(Canvas, list[0]);
    return;
  }
  // The band vanishes while the mouse shares an axis with the last fixed point.
  const int fixed = ReplaceLastPoint ? n - 2 : n - 1;
  if (fixed < 0) return;
  const TPoint f = MyPointToPoint(list[fixed]);
  if (ToPoint.X == f.X || ToPoint.Y == f.Y) return;
  for (const TMyPoint& p : list) DrawHandle(Canvas, p);
  SetRubberBandStyle(Canvas);
  const TMyPoint to = PointToMyPoint(ToPoint);
  if (ReplaceLastPoint)
    list.back() = to;
  else
    list.push_back(to);
  StrokePolyline(Canvas, CurveThrough(list));
}

// ---------------------------------------------------------------- outlines

void TMyBLine::DrawDragOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) {
  const long double dx = (long double)ToPoint.X - FromPoint.X, dy = (long double)ToPoint.Y - FromPoint.Y;
  TArrMyPoint list = ScreenPoints();
  for (TMyPoint& p : list) p = TMyPoint{static_cast<float>(Round(p.X + dx)), static_cast<float>(Round(p.Y + dy))};
  StrokePolyline(Canvas, CurveThrough(list));
}

void TMyBLine::DrawRotateOutline(TCanvas& Canvas, TMyPoint ACentre, double AAngle) {
  TArrMyPoint list = ScreenPoints();
  for (TMyPoint& p : list) RotateMyPoint(p, ACentre, p, static_cast<float>(AAngle));
  StrokePolyline(Canvas, CurveThrough(list));
}

void TMyBLine::DrawResizeOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) {
  if (HandleIndex < 0 || HandleIndex >= GetPointCount()) return;
  TArrMyPoint list = ScreenPoints();
  TMyPoint& p = list[HandleIndex];
  p = TMyPoint{static_cast<float>(p.X + ((long double)ToPoint.X - FromPoint.X)),
               static_cast<float>(p.Y + ((long double)ToPoint.Y - FromPoint.Y))};
  StrokePolyline(Canvas, CurveThrough(list));
}

void TMyBLine::ResizeByHandle(TMyPoint FromPoint, TMyPoint ToPoint) {
  OffsetPoint(HandleIndex, static_cast<float>((long double)ToPoint.X - FromPoint.X),
              static_cast<float>((long double)ToPoint.Y - FromPoint.Y));
  GetBoundsPoint(4, Centre);
}

// ---------------------------------------------------------------- handles

void TMyBLine::DrawHotPoints(TCanvas& Canvas) {
  if (!CAD() || !CAD()->HotShow()) return;
  for (const TMyPoint& p : ScreenPoints()) DrawHandle(Canvas, p);
  DrawInfoHandle(Canvas);
}

int TMyBLine::FindHandleAt(TPoint P) {
  HandleIndex = -1;
  const long double h = CAD() ? CAD()->HotSize() : 4;
  const TArrMyPoint list = ScreenPoints();
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    const TPoint s = MyPointToPoint(list[i]);
    if (P.X >= s.X - h && P.Y >= s.Y - h && P.X < s.X + h && P.Y < s.Y + h) HandleIndex = i;
  }
  return HandleIndex;
}

// ---------------------------------------------------------------- painting and hit test

void TMyBLine::Draw(TCanvas& Canvas) {
  PrepareCanvas(Canvas);
  const TArrPoint curve = CurveThrough(ScreenPoints());
  if (!curve.empty()) {
    Canvas.BeginPath();
    std::optional<TExtPen> newPen;
    TExtPen* oldPen = nullptr;
    SelectGeometricPen(Canvas, Pen()->Style(), Pen()->Color(), Pen()->Width(), newPen, oldPen);
    StrokePolyline(Canvas, curve);
    Canvas.EndPath();
    Canvas.StrokePath();
    if (newPen) Canvas.SelectExtPen(oldPen);
  }
  DrawInfoText(Canvas);
}

bool TMyBLine::PointInShape(TCanvas&, TPoint P) {
  return FirstPieceWithin(CurveThrough(ScreenPoints()), P, kCurveHitDistance) >= 0;
}

namespace {

// Where along the sampled curve Q is first met: the first sample closer than the
// hit distance. A curve drawn so large that its samples lie far apart may pass Q
// between two of them; the place is then on the piece that passes it.
long double FirstPlaceNear(const TArrPoint& Curve, TMyPoint Q) {
  for (size_t k = 0; k < Curve.size(); ++k)
    if (MyPointDistance(PointToMyPoint(Curve[k]), Q) < kCurveHitDistance) return static_cast<long double>(k);
  long double along = 0;
  const int piece = FirstPieceWithin(Curve, MyPointToPoint(Q), kCurveHitDistance, &along);
  return piece < 0 ? -1 : piece + along;
}

}  // namespace

bool TMyBLine::FindSegmentAt(int& InsertIndex, TPoint P) {
  InsertIndex = -1;
  const int n = GetPointCount();
  const TArrMyPoint screen = ScreenPoints();
  const TArrPoint curve = CurveThrough(screen);
  if (curve.empty()) return false;
  if (n >= kMaxPoints) return true;
  // The click and every point are placed along the curve alike, so that a click
  // next to a point or at a corner lands on the right side of it.
  const long double click = FirstPlaceNear(curve, PointToMyPoint(P));
  if (click < 0) return true;
  for (int i = 0; i < n; ++i) {
    if (std::max<long double>(FirstPlaceNear(curve, screen[i]), 0) > click) {
      InsertIndex = i;
      break;
    }
  }
  return true;
}
