// The ellipse: its 73-point outline about the box centre, painting, the outlines
// shown while it is drawn and dragged, and the area text.
#include "shapes/Ellipse.h"

#include <cmath>
#include <numbers>

#include "control/CAD.h"

namespace {

TArrPoint Rounded(const TArrMyPoint& Pts) {
  TArrPoint out;
  out.reserve(Pts.size());
  for (const TMyPoint& p : Pts) out.push_back(TPoint{Round(p.X), Round(p.Y)});
  return out;
}

// The sine and cosine of each outline point's parameter, worked out once: the same
// values every outline computed for itself, without two long-double calls a point.
struct TUnitOutline {
  long double Sin[TMyEllipse::kOutlinePointCount], Cos[TMyEllipse::kOutlinePointCount];
  TUnitOutline() {
    for (int i = 0; i < TMyEllipse::kOutlinePointCount; ++i) {
      const long double t = i * std::numbers::pi_v<long double> / 36;
      Sin[i] = std::sin(t);
      Cos[i] = std::cos(t);
    }
  }
};

const TUnitOutline& UnitOutline() {
  static const TUnitOutline unit;
  return unit;
}

}  // namespace

TMyEllipse::TMyEllipse(TMyCAD* ACAD) : TMyRectangle(ACAD) {}
TMyEllipse::~TMyEllipse() = default;

const TClassInfo& TMyEllipse::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TMyEllipse::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TMyEllipse>("TMyEllipse", TMyRectangle::StaticClassInfo());
  return info;
}

// What an ellipse's outline is worked out from: its zoom, unturned size, screen
// centre and angle.
struct TOutlineBasis {
  long double Zoom, Width, Height;
  TMyPoint Centre;
  long double Angle;
};

// Calls put(x, y) for each outline point in screen pixels, the centre moved by
// (DX, DY), as Singles.
template <class TPut>
static void EachScreenOutlinePoint(const TOutlineBasis& e, double DX, double DY, TPut put) {
  const long double z = e.Zoom;
  const long double a = e.Width / 2.0L * z;
  const long double b = e.Height / 2.0L * z;
  const TMyPoint c = e.Centre;
  const long double cx = c.X + (long double)DX, cy = c.Y + (long double)DY;
  const long double A = e.Angle;
  const TUnitOutline& unit = UnitOutline();
  if (A == 0) {
    // Most ellipses are not turned: cx + u * 1 - v * 0 is cx + u exactly, and the
    // extended products would cost more than the outline.
    for (int i = 0; i < TMyEllipse::kOutlinePointCount; ++i)
      put(static_cast<float>(cx + a * unit.Sin[i]), static_cast<float>(cy + b * unit.Cos[i]));
    return;
  }
  long double ca = 1, sa = 0;
  SinCos(A, sa, ca);
  for (int i = 0; i < TMyEllipse::kOutlinePointCount; ++i) {
    const long double u = a * unit.Sin[i], v = b * unit.Cos[i];
    put(static_cast<float>(cx + u * ca - v * sa), static_cast<float>(cy + u * sa + v * ca));
  }
}

TOutlineBasis TMyEllipse::OutlineBasis() const {
  TOutlineBasis basis{Zoom(), GetUnrotatedWidth(), GetUnrotatedHeight(), {}, Angle()};
  GetScreenCentre(basis.Centre);
  return basis;
}

TArrMyPoint TMyEllipse::GetScreenOutline(double DX, double DY) const {
  TArrMyPoint pts;
  pts.reserve(kOutlinePointCount);
  EachScreenOutlinePoint(OutlineBasis(), DX, DY, [&pts](float x, float y) { pts.push_back(TMyPoint{x, y}); });
  return pts;
}

void TMyEllipse::DrawDragOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) {
  if (GetPointCount() < 4) return;
  const TArrPoint pts = Rounded(GetScreenOutline(ToPoint.X - FromPoint.X, ToPoint.Y - FromPoint.Y));
  // As a path, so the XOR rubber-band pen and brush touch every pixel once.
  Canvas.BeginPath();
  Canvas.MoveTo(pts[0].X, pts[0].Y);
  for (size_t i = 1; i < pts.size(); ++i) Canvas.LineTo(pts[i].X, pts[i].Y);
  Canvas.EndPath();
  Canvas.StrokeAndFillPath();
}

void TMyEllipse::DrawRubberBand(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) {
  Canvas.Ellipse(FromPoint.X, FromPoint.Y, ToPoint.X, ToPoint.Y);
}

const TArrPoint& TMyEllipse::PaintOutline() {
  TOutlineMemo& m = FOutlineMemo;
  const double zoom = Zoom();
  if (m.Outline.empty() || m.Points != Points || !(m.Centre == Centre) || m.Angle != Angle() || m.Zoom != zoom) {
    // Into the memo's own room: a zoom not shown before reworks every outline.
    m.Outline.clear();
    m.Outline.reserve(kOutlinePointCount);
    EachScreenOutlinePoint(OutlineBasis(), 0, 0, [&m](float x, float y) { m.Outline.push_back(TPoint{Round(x), Round(y)}); });
    m.Points = Points;
    m.Centre = Centre;
    m.Angle = Angle();
    m.Zoom = zoom;
  }
  return m.Outline;
}

TMyShape::TPaintReach TMyEllipse::PaintReach() const {
  // The outline lies around Centre with the unrotated size, turned by the angle; a
  // centre or an angle that does not match the points takes it beyond them.
  if (GetPointCount() < 4) return {};
  // Unturned and centred on its points' box, it is that box's inscribed ellipse.
  if (Angle() == 0) {
    const TMyRect r = MyPointsBounds(Points);
    if (std::abs(Centre.X - (r.Left + r.Right) / 2) <= 1e-3f && std::abs(Centre.Y - (r.Top + r.Bottom) / 2) <= 1e-3f) return {};
  }
  const double a = GetUnrotatedWidth() / 2.0, b = GetUnrotatedHeight() / 2.0;
  const double c = std::cos(double(Angle())), s = std::sin(double(Angle()));
  const double hx = std::sqrt(a * a * c * c + b * b * s * s), hy = std::sqrt(a * a * s * s + b * b * c * c);
  TPaintReach reach;
  reach.Fixed = 2;  // the outline's points are rounded to pixels
  reach.Extended = true;
  reach.Extent = TMyRect{float(Centre.X - hx), float(Centre.Y - hy), float(Centre.X + hx), float(Centre.Y + hy)};
  return reach;
}

void TMyEllipse::Draw(TCanvas& Canvas) {
  PrepareCanvas(Canvas);
  if (GetPointCount() >= 4) {
    const TArrPoint& pts = PaintOutline();
    FillOutline(Canvas, pts, static_cast<int>(pts.size()), true);
  }
  DrawInfoText(Canvas);
}

void TMyEllipse::UpdateInfo(std::string& Text) {
  const long double a = GetUnrotatedWidth() / 2.0L, b = GetUnrotatedHeight() / 2.0L;
  SetAreaInfo(std::numbers::pi_v<long double> * a * b, Text);
}
