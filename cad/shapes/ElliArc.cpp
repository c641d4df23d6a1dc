// The elliptic and circular arc: its two curve routines, creation by three
// presses, outlines, handles, hit test and the two-byte record tail.
#include "shapes/ElliArc.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "control/CAD.h"
#include "shapes/CurveHitTest.h"
#include "document/StreamHelpers.h"
#include "io/Streams.h"
#include "routines/TextRoutines.h"

namespace {

// The full turn and the quarter turn as the arc routine has always used them.
constexpr long double kTurn = 6.28319L;
constexpr double kQuarter = 1.570795;
// Samples of one pass around a circle, at most. Below this the sample spacing is
// the fixed arc length of the step table; only circles hundreds of thousands of
// pixels across (nearly straight arcs at high zoom) get coarser samples instead
// of millions of points.
constexpr long double kMaxArcSamples = 65536;
// The same bound for the samples of the quarter ellipse.
constexpr int kMaxEllipseSamples = 65536;

TPoint RoundPoint(long double X, long double Y) { return TPoint{Round(X), Round(Y)}; }

bool InHalfOpenSquare(TPoint P, TPoint C, int h) {
  return P.X >= (long double)C.X - h && P.Y >= (long double)C.Y - h && P.X < (long double)C.X + h &&
         P.Y < (long double)C.Y + h;
}

// How far past the device a curve is drawn as it is: beyond any pen's joins and
// caps (a miter reaches ten half widths), so that cutting off the rest changes no
// pixel, while a circle of a huge radius leaves only a few segments to stroke.
constexpr int64_t kDeviceReach = 1 << 15;

// The device's pixels and the reach around them; false where nothing is cut
// (vector devices keep what lies beyond their page, turned or scaled canvases).
bool NearDevice(TCanvas& Canvas, int PenWidth, TRect& Near) {
  TRect device;
  if (!Canvas.DeviceBounds(device)) return false;
  const int64_t reach = kDeviceReach + 10 * int64_t(std::clamp(PenWidth, 0, 1 << 24));
  const auto clamped = [](int64_t v) {
    return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  };
  Near = TRect{clamped(device.Left - reach), clamped(device.Top - reach), clamped(device.Right + reach),
               clamped(device.Bottom + reach)};
  return true;
}

void StrokeRun(TCanvas& Canvas, const TArrPoint& Poly) {
  if (Poly.empty()) return;
  Canvas.MoveTo(Poly[0].X, Poly[0].Y);
  for (size_t i = 1; i < Poly.size(); ++i) Canvas.LineTo(Poly[i].X, Poly[i].Y);
}

// Dashes run on along the whole line: a dashed pen strokes every segment, so that
// the pattern keeps its place.
void StrokePolyline(TCanvas& Canvas, const TArrPoint& Poly) {
  const TPenStyle style = Canvas.Pen().Style();
  const bool dashed = style != psSolid && style != psInsideFrame && style != psClear;
  TRect near;
  if (dashed || Poly.size() < 2 || !NearDevice(Canvas, Canvas.Pen().Width(), near)) {
    StrokeRun(Canvas, Poly);
    return;
  }
  for (const TArrPoint& run : PolylineRunsNear(Poly, near)) StrokeRun(Canvas, run);
}

// Round() for a sample, without its slow way to the saturated ends: on a circle
// of a huge radius most samples lie beyond the int range.
int RoundSample(double V) {
  if (std::fabs(V) < 2147483647.0) return Round(V);
  return V > 0 ? std::numeric_limits<int>::max() : V < 0 ? std::numeric_limits<int>::min() : 0;
}

// One run of samples around the circle from angle Start to angle End (clockwise
// on the screen); true when a sample after the first lies within 5 pixels of P2
// in both axes.
bool SamplePass(long double Start, long double End, long double Step, long double R, long double CX, long double CY,
                TPoint P2, TArrPoint& Out) {
  Out.clear();
  if (End < Start) End += kTurn;
  long double count = std::nearbyint((End - Start) / Step + 0.5L);
  // Start and end at the same angle: the whole circle.
  if (count == 0) count = std::nearbyint(kTurn / Step + 0.5L);
  if (count > kMaxArcSamples) {
    Step = Step * count / kMaxArcSamples;
    count = kMaxArcSamples;
  }
  const int n = static_cast<int>(count);
  Out.reserve(n + 4);
  bool meets = false;
  double theta = static_cast<double>(Start);
  // Double precision and the fast rounding: this runs per sample of every paint.
  const double r = static_cast<double>(R), cx = static_cast<double>(CX), cy = static_cast<double>(CY);
  for (int k = 0; k < n; ++k) {
    if (k > 0) theta += static_cast<double>(Step);
    const TPoint p{RoundSample(r * std::cos(theta) + cx), RoundSample(r * std::sin(theta) + cy)};
    if (k >= 1 && std::abs(int64_t(p.X) - P2.X) < 5 && std::abs(int64_t(p.Y) - P2.Y) < 5) meets = true;
    Out.push_back(p);
  }
  return meets;
}

}  // namespace

TMyElliArc::TMyElliArc(TMyCAD* ACAD) : TMyShape(ACAD) {
  FArcStyle = asArc;
  if (ACAD) FArcMode = ACAD->ArcMode();
}

TMyElliArc::~TMyElliArc() = default;

const TClassInfo& TMyElliArc::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TMyElliArc::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TMyElliArc>("TMyElliArc", TMyShape::StaticClassInfo())
                                     .Property("ArcMode", &TMyElliArc::ArcMode, &TMyElliArc::SetArcMode)
                                     .Property("ArcStyle", &TMyElliArc::ArcStyle, &TMyElliArc::SetArcStyle, asArc);
  return info;
}

// ---------------------------------------------------------------- the curves

namespace {

// The circle-mode curve into Out, whose memory is kept by a caller that draws
// many (65536 samples a pass at most).
void CircularArcInto(const TMyElliArc::TArcPoints& Points, TArcStyle Style, bool* Closed, TArrPoint& Out) {
  if (Closed) *Closed = false;
  Out.clear();
  const TPoint P1 = Points[0], P2 = Points[1], P3 = Points[2];
  const int64_t x1 = P1.X, y1 = P1.Y, x2 = P2.X, y2 = P2.Y, x3 = P3.X, y3 = P3.Y;
  const TArrPoint segment{P1, P3};
  const auto straight = [&] { Out.assign(segment.begin(), segment.end()); };

  // Ends that coincide leave the circle to the first two points: the one whose
  // diameter they are, which runs from the first point through the second and
  // back. (The general formula has no circle for them and drew a dot.)
  const bool fullCircle = P1 == P3 && !(P1 == P2);
  if (!fullCircle) {
    if (x1 == x2 && x2 == x3) return straight();
    if (x1 != x2 && y1 == y2 && y2 == y3) return straight();
    const bool oneAxisShared = (x1 == x2 && x2 != x3) || (y1 == y2 && y2 != y3);
    // Points nearly on one line draw as the straight segment, unless the third is
    // still close to the second (the arc is then too small to judge).
    if (!oneAxisShared && !(std::abs(x3 - x2) < 5 && std::abs(y3 - y2) < 5)) {
      const long double dx = (long double)x2 - x1, dy = (long double)y2 - y1;
      if (std::fabs(dy) < std::fabs(dx)) {
        const long double y = y1 + (x3 - x1) * dy / dx;
        if (y - 3 <= y3 && y3 <= y + 3) return straight();
      } else {
        const long double x = x1 + (y3 - y1) * dx / dy;
        if (x - 3 <= x3 && x3 <= x + 3) return straight();
      }
    }
  }

  long double cx, cy;
  if (fullCircle) {
    cx = ((long double)x1 + x2) / 2;
    cy = ((long double)y1 + y2) / 2;
  } else {
    // Exact integers: the test for points on one line must not depend on rounding.
    const __int128 A = (__int128)x1 * x1 - (__int128)x2 * x2 + (__int128)y1 * y1 - (__int128)y2 * y2;
    const __int128 B = (__int128)x3 * x3 - (__int128)x2 * x2 + (__int128)y3 * y3 - (__int128)y2 * y2;
    const __int128 D = (__int128)(x1 - x2) * (y3 - y2) - (__int128)(x2 - x3) * (y2 - y1);
    // No circle through the points (the second on the first, the third on the
    // second, ...) and not a straight case either: there is no curve to draw.
    if (D == 0) return;
    const long double a = (long double)A, b = (long double)B, d = (long double)D;
    cx = (a * (y3 - y2) + b * (y2 - y1)) / (2 * d);
    cy = (a * (x2 - x3) + b * (x1 - x2)) / (2 * d);
  }
  const long double R = std::hypot((long double)x1 - cx, (long double)y1 - cy);
  if (!std::isfinite(R) || R <= 0) return straight();

  auto angleOf = [&](TPoint P) -> long double {
    if ((long double)P.X == cx) return (long double)P.Y > cy ? kQuarter : -kQuarter;
    return std::atan2((long double)P.Y - cy, (long double)P.X - cx);
  };
  const long double a1 = angleOf(P1), a3 = angleOf(P3);
  // Neighbouring samples lie 0.381, 1.524, 1.905 or 3.81 pixels apart on the circle.
  const long double s = R < 5.08L ? 0.015L : R < 7.62L ? 0.06L : R < 25.4L ? 0.075L : 0.15L;
  const long double step = 25.4L * s / R;
  if (!std::isfinite(step) || step <= 0) return straight();

  TArrPoint& poly = Out;
  bool first = SamplePass(a1, a3, step, R, cx, cy, P2, poly);
  if (!first) {
    thread_local TArrPoint other;
    if (SamplePass(a3, a1, step, R, cx, cy, P2, other)) {
      poly.swap(other);
    } else {
      // Only samples spread wider than the meeting window miss the second point:
      // the run is then chosen by the angle of the second point itself.
      long double span = a3 - a1, at2 = angleOf(P2) - a1;
      if (span < 0) span += kTurn;
      while (at2 < 0) at2 += kTurn;
      first = at2 <= span;
      if (!first) poly.swap(other);
    }
  }
  const bool sameAngle = a1 == a3;
  if (first || sameAngle) poly.push_back(P3);
  if (!first || sameAngle) poly.push_back(P1);
  if (poly.empty()) return straight();
  const TPoint start = poly.front();
  if (Style == asChord) {
    poly.push_back(start);
  } else if (Style == asSector) {
    poly.push_back(RoundPoint(cx, cy));
    poly.push_back(start);
  }
  if (Closed) *Closed = Style == asChord || Style == asSector;
}

}  // namespace

TArrPoint TMyElliArc::CircularArcPolyline(const TArcPoints& Points, TArcStyle Style, bool* Closed) {
  TArrPoint poly;
  CircularArcInto(Points, Style, Closed, poly);
  return poly;
}

TArrPoint TMyElliArc::EllipticArcPolyline(const TArcPoints& Points) {
  const long double x1 = Points[0].X, y1 = Points[0].Y, x2 = Points[1].X, y2 = Points[1].Y;
  const long double x3 = Points[2].X, y3 = Points[2].Y;
  const long double lx = 3.414L * x3 - 4.828L * x2 + 2.414L * x1, ly = 3.414L * y3 - 4.828L * y2 + 2.414L * y1;
  const long double mx = -1.414L * x3 + 4.828L * x2 - 3.414L * x1, my = -1.414L * y3 + 4.828L * y2 - 3.414L * y1;
  // The sample count grows with the size of the far coefficient; a coefficient
  // near zero would give no samples and an undefined step: one sample at least.
  int r = Round(std::sqrt(100 * std::sqrt(lx * lx + ly * ly)));
  r = std::clamp(r, 1, kMaxEllipseSamples);
  const long double t = 1.0L / r;
  TArrPoint poly;
  poly.reserve(r + 3);
  poly.push_back(Points[0]);
  for (int k = 1; k <= r + 1; ++k) {
    const long double u = k * t, q = u * u + 1;
    poly.push_back(RoundPoint((lx * u * u + mx * u + x1) / q, (ly * u * u + my * u + y1) / q));
  }
  poly.push_back(Points[2]);
  return poly;
}

void TMyElliArc::DrawCircularArc(TCanvas& Canvas, const TArcPoints& Points, bool Fill) {
  bool closed = false;
  // Kept between paints: fresh memory for tens of thousands of samples per arc
  // costs more in page faults than the samples themselves.
  thread_local TArrPoint poly;
  CircularArcInto(Points, FArcStyle, &closed, poly);
  if (Fill && closed) {
    // Painted directly, under the outline the caller strokes. A region is laid out
    // over its whole extent: only the part near the device is filled.
    TRect near;
    const TArrPoint part = NearDevice(Canvas, Canvas.Pen().Width(), near) ? PolygonPartInRect(poly, near) : poly;
    if (part.size() >= 3)
      if (std::unique_ptr<TRegion> region = CreatePolygonRgn(part, ALTERNATE)) Canvas.FillRgn(*region, *Brush());
  }
  StrokePolyline(Canvas, poly);
}

void TMyElliArc::DrawEllipticArc(TCanvas& Canvas, const TArcPoints& Points) {
  StrokePolyline(Canvas, EllipticArcPolyline(Points));
}

TMyShape::TPaintReach TMyElliArc::PaintReach() const {
  const int n = GetPointCount();
  if (n < 3) return {};
  const double x1 = Points[0].X, y1 = Points[0].Y, x2 = Points[1].X, y2 = Points[1].Y;
  const double x3 = Points[2].X, y3 = Points[2].Y;
  TPaintReach reach;
  reach.Extended = true;
  constexpr float kEverywhere = std::numeric_limits<float>::infinity();
  if (FArcMode == amEllipse) {
    // The curve's samples (up to twice its parameter's end) lie within the
    // triangle of its start, its start moved by the linear coefficient and the
    // quadratic one's end: a conic with positive weights keeps to its controls.
    const double mx = -1.414 * x3 + 4.828 * x2 - 3.414 * x1, my = -1.414 * y3 + 4.828 * y2 - 3.414 * y1;
    const double lx = 3.414 * x3 - 4.828 * x2 + 2.414 * x1, ly = 3.414 * y3 - 4.828 * y2 + 2.414 * y1;
    const TArrMyPoint controls = {Points[0], Points[2], TMyPoint{float(x1 + mx), float(y1 + my)},
                                  TMyPoint{float((4 * lx + 2 * mx + x1) / 5), float((4 * ly + 2 * my + y1) / 5)}};
    reach.Extent = MyPointsBounds(controls);
    reach.Fixed = 8;  // the points are rounded to pixels before the coefficients, which weigh them up to five times
    return reach;
  }
  // The circle through the points holds any arc of it, chords and sectors too. Its
  // centre moves by about (longest side)^2 / (twice the area) times the rounding of
  // the points to pixels; past a bound (points nearly on one line, or ends that meet)
  // the circle drawn cannot be told from these points: it may reach anywhere.
  const double d = (x1 - x2) * (y3 - y2) - (x2 - x3) * (y2 - y1);
  const double side = std::max({std::hypot(x1 - x2, y1 - y2), std::hypot(x3 - x2, y3 - y2), std::hypot(x1 - x3, y1 - y3)});
  const double spread = side * side / std::abs(d);
  constexpr double kMostSpread = 64;
  if (!(d != 0 && spread <= kMostSpread)) {
    reach.Extent = TMyRect{-kEverywhere, -kEverywhere, kEverywhere, kEverywhere};
    return reach;
  }
  const double a = (x1 * x1 - x2 * x2) + (y1 * y1 - y2 * y2), b = (x3 * x3 - x2 * x2) + (y3 * y3 - y2 * y2);
  const double cx = (a * (y3 - y2) + b * (y2 - y1)) / (2 * d), cy = (a * (x2 - x3) + b * (x1 - x2)) / (2 * d);
  const double r = std::hypot(x1 - cx, y1 - cy);
  reach.Extent = TMyRect{float(cx - r), float(cy - r), float(cx + r), float(cy + r)};
  reach.Fixed = 4 + 2 * spread;
  return reach;
}

TMyPoint TMyElliArc::CircleCentre(TMyPoint P1, TMyPoint P2, TMyPoint P3) {
  const long double x1 = P1.X, y1 = P1.Y, x2 = P2.X, y2 = P2.Y, x3 = P3.X, y3 = P3.Y;
  const long double A = (x1 * x1 - x2 * x2) + (y1 * y1 - y2 * y2);
  const long double B = (x3 * x3 - x2 * x2) + (y3 * y3 - y2 * y2);
  const long double D = (x1 - x2) * (y3 - y2) - (x2 - x3) * (y2 - y1);
  if (D != 0) {
    const long double cx = (A * (y3 - y2) + B * (y2 - y1)) / (2 * D);
    const long double cy = (A * (x2 - x3) + B * (x1 - x2)) / (2 * D);
    if (std::isfinite(cx) && std::isfinite(cy)) return TMyPoint{static_cast<float>(cx), static_cast<float>(cy)};
  }
  // Coinciding ends: the curve drawn is the circle on the first two points.
  if (P1 == P3 && !(P1 == P2)) return TMyPoint{static_cast<float>((x1 + x2) / 2), static_cast<float>((y1 + y2) / 2)};
  return TMyPoint{static_cast<float>((x1 + x3) / 2), static_cast<float>((y1 + y3) / 2)};
}

// ---------------------------------------------------------------- helpers

TMyElliArc::TArcPoints TMyElliArc::ScreenArcPoints(long double DX, long double DY) const {
  TArcPoints pts{};
  const int n = GetPointCount();
  if (n == 0) return pts;
  for (int i = 0; i < 3; ++i) {
    TMyPoint s;
    GetScreenPoint(std::min(i, n - 1), s);
    pts[i] = RoundPoint(s.X + DX, s.Y + DY);
  }
  return pts;
}

void TMyElliArc::DrawCurve(TCanvas& Canvas, const TArcPoints& Points) {
  if (FArcMode == amEllipse)
    DrawEllipticArc(Canvas, Points);
  else
    DrawCircularArc(Canvas, Points, false);
}

TArrPoint TMyElliArc::CurvePolyline(const TArcPoints& Points) const {
  return FArcMode == amEllipse ? EllipticArcPolyline(Points) : CircularArcPolyline(Points, FArcStyle);
}

// ---------------------------------------------------------------- creation

bool TMyElliArc::IsCreationComplete(TMouseButton, TPoint) {
  const int n = GetPointCount();
  if (n == 2) {
    // A double click on the first point is not a second point.
    if (Points[1] == Points[0]) DeleteMyPoint(1, Points);
    return false;
  }
  if (n != 3) return false;
  if (!(Points[2] == Points[1])) return true;
  DeleteMyPoint(2, Points);
  return false;
}

void TMyElliArc::DrawRubberBand(TCanvas& Canvas, TPoint, TPoint ToPoint) {
  const int n = GetPointCount();
  if (n == 1) {
    TMyPoint p;
    GetScreenPoint(0, p);
    DrawHandle(Canvas, p);
    return;
  }
  if (n != 2) return;
  const TArcPoints fixed = ScreenArcPoints();
  if (FArcMode == amEllipse && (ToPoint.X == fixed[1].X || ToPoint.Y == fixed[1].Y)) return;
  for (int i = 0; i < 2; ++i) {
    TMyPoint p;
    GetScreenPoint(i, p);
    DrawHandle(Canvas, p);
  }
  SetRubberBandStyle(Canvas);
  try {
    DrawCurve(Canvas, TArcPoints{fixed[0], fixed[1], ToPoint});
  } catch (const std::exception&) {
    // A failed outline only leaves the band incomplete until the next move.
  }
}

// ---------------------------------------------------------------- outlines

void TMyElliArc::DrawDragOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) {
  if (Points.empty()) return;
  DrawCurve(Canvas, ScreenArcPoints((long double)ToPoint.X - FromPoint.X, (long double)ToPoint.Y - FromPoint.Y));
}

void TMyElliArc::DrawRotateOutline(TCanvas& Canvas, TMyPoint ACentre, double AAngle) {
  if (Points.empty()) return;
  SetRubberBandStyle(Canvas);
  TArcPoints pts{};
  const int n = GetPointCount();
  for (int i = 0; i < 3; ++i) {
    TMyPoint s, r;
    GetScreenPoint(std::min(i, n - 1), s);
    RotateMyPoint(s, ACentre, r, static_cast<float>(AAngle));
    pts[i] = MyPointToPoint(r);
  }
  DrawCurve(Canvas, pts);
}

void TMyElliArc::DrawResizeOutline(TCanvas& Canvas, TPoint, TPoint ToPoint) {
  const int n = GetPointCount();
  if (HandleIndex < 0 || HandleIndex >= n) return;
  TArcPoints pts = ScreenArcPoints();
  if (HandleIndex < 3) pts[HandleIndex] = ToPoint;
  DrawCurve(Canvas, pts);
}

// ---------------------------------------------------------------- handles

void TMyElliArc::DrawHotPoints(TCanvas& Canvas) {
  if (CAD() && CAD()->HotShow()) {
    for (int i = 0; i < GetPointCount(); ++i) {
      TMyPoint p;
      GetScreenPoint(i, p);
      DrawHandle(Canvas, p);
    }
  }
  DrawInfoHandle(Canvas);
}

int TMyElliArc::FindHandleAt(TPoint P) {
  HandleIndex = -1;
  const int h = CAD() ? CAD()->HotSize() : 4;
  for (int i = 0; i < GetPointCount(); ++i) {
    TMyPoint s;
    GetScreenPoint(i, s);
    if (InHalfOpenSquare(P, MyPointToPoint(s), h)) HandleIndex = i;
  }
  return HandleIndex;
}

void TMyElliArc::ResizeByHandle(TMyPoint FromPoint, TMyPoint ToPoint) {
  OffsetPoint(HandleIndex, static_cast<float>((long double)ToPoint.X - FromPoint.X),
              static_cast<float>((long double)ToPoint.Y - FromPoint.Y));
  GetBoundsPoint(4, Centre);
}

// ---------------------------------------------------------------- geometry

void TMyElliArc::FlipHorizontal() {
  TMyShape::FlipHorizontal();
  if (GetPointCount() >= 3) std::swap(Points[0], Points[2]);
}

void TMyElliArc::FlipVertical() {
  TMyShape::FlipVertical();
  if (GetPointCount() >= 3) std::swap(Points[0], Points[2]);
}

void TMyElliArc::GetCentre(TMyPoint& P) const {
  const int n = GetPointCount();
  if (FArcMode == amEllipse || n == 0) {
    P = Centre;
    return;
  }
  P = CircleCentre(Points[0], Points[std::min(1, n - 1)], Points[std::min(2, n - 1)]);
}

void TMyElliArc::GetScreenCentre(TMyPoint& P) const {
  TMyPoint c;
  GetCentre(c);
  ToScreen(c, P);
}

// ---------------------------------------------------------------- painting and hit test

void TMyElliArc::Draw(TCanvas& Canvas) {
  PrepareCanvas(Canvas);
  if (!Points.empty()) {
    const TArcPoints pts = ScreenArcPoints();
    Canvas.BeginPath();
    std::optional<TExtPen> newPen;
    TExtPen* oldPen = nullptr;
    SelectGeometricPen(Canvas, Pen()->Style(), Pen()->Color(), Pen()->Width(), newPen, oldPen);
    if (FArcMode == amEllipse)
      DrawEllipticArc(Canvas, pts);
    else
      DrawCircularArc(Canvas, pts, true);
    Canvas.EndPath();
    Canvas.StrokePath();
    if (newPen) Canvas.SelectExtPen(oldPen);
  }
  DrawInfoText(Canvas);
}

bool TMyElliArc::PointInShape(TCanvas&, TPoint P) {
  if (Points.empty()) return false;
  TArrPoint corners;
  for (int i = 0; i < GetPointCount(); ++i) {
    TMyPoint s;
    GetScreenPoint(i, s);
    corners.push_back(MyPointToPoint(s));
  }
  const std::unique_ptr<TRegion> region = CreatePolygonRgn(corners, ALTERNATE);
  if (region && PtInRegion(*region, P.X, P.Y)) return true;
  return FirstPieceWithin(CurvePolyline(ScreenArcPoints()), P, kCurveHitDistance) >= 0;
}

// ---------------------------------------------------------------- copies and records

void TMyElliArc::CopyFrom(const TMyShape& Source) {
  if (&Source == this) return;
  TMyShape::CopyFrom(Source);
  if (const auto* arc = dynamic_cast<const TMyElliArc*>(&Source)) {
    FArcStyle = arc->ArcStyle();
    FArcMode = arc->ArcMode();
  }
}

void TMyElliArc::WriteToStream(TStream& Stream) {
  TMyShape::WriteToStream(Stream);
  Stream.WriteUInt8(FArcMode);
  Stream.WriteUInt8(FArcStyle);
}

void TMyElliArc::ReadFromStream(TStream& Stream) {
  TMyShape::ReadFromStream(Stream);
  // A value outside the enumeration would select no curve: the record is refused.
  FArcMode = static_cast<TArcMode>(ReadEnumByte(Stream, amEllipse));
  FArcStyle = static_cast<TArcStyle>(ReadEnumByte(Stream, asSector));
}
