#include "routines/Geometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <new>

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kTwoPi = 2 * kPi;
constexpr long double kHalfPi = kPi / 2;
// The stored angle is compared with 2pi as a float, so that an angle holding exactly
// float(2pi) counts as a full turn and is left alone rather than reduced to 1.7e-7.
constexpr float kTwoPiF = static_cast<float>(kTwoPi);
// Up to this many turns an angle is reduced one turn at a time, which keeps the exact
// float results of step-by-step reduction; beyond it the steps would take too long or,
// from about 1.3e8 on, no longer change the float at all.
constexpr long double kMaxStepwise = 65536 * kTwoPi;

int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// Sine and cosine of an arrow's half angle: a drawing's arrows share one, and the
// back points between them take none.
void HalfAngleSinCos(long double HalfAngle, long double& sine, long double& cosine) {
  if (HalfAngle == 0) {
    sine = 0, cosine = 1;
    return;
  }
  thread_local long double lastAngle = 0, lastSine = 0, lastCosine = 1;
  if (HalfAngle != lastAngle) {
    SinCos(HalfAngle, lastSine, lastCosine);
    lastAngle = HalfAngle;
  }
  sine = lastSine, cosine = lastCosine;
}

// Shared by the arrow routines: HalfAngle 0 gives the back point twice.
// The wings lie at a = t - HalfAngle and b = t + HalfAngle, t = |atan(dx / dy)|
// the line's angle from the vertical. Every line end takes these, each paint, so
// their sines and cosines come from those of t (1 / sqrt(1 + s^2) and s times it,
// s = |dx / dy|) and of the half angle by the sum formulas: no reduction of an
// angle. In extended precision they differ from the sines of the angles worked out
// in the last bits only, far below the floats the points are kept in.
void ArrowPoints(TMyPoint Tip, TMyPoint Base, long double Length, long double HalfAngle, TMyRect& W) {
  long double sinT = 1, cosT = 0;  // horizontal, as are lines of coordinates beyond the finite
  if (Tip.Y != Base.Y) {
    const long double slope = (static_cast<long double>(Tip.X) - Base.X) / (static_cast<long double>(Tip.Y) - Base.Y);
    if (std::isfinite(slope)) {
      const long double s = std::fabs(slope);
      cosT = 1 / std::sqrt(1 + s * s);
      sinT = s * cosT;
    }
  }
  long double sinH, cosH;
  HalfAngleSinCos(HalfAngle, sinH, cosH);
  const long double sinA = sinT * cosH - cosT * sinH, cosA = cosT * cosH + sinT * sinH;
  const long double sinB = sinT * cosH + cosT * sinH, cosB = cosT * cosH - sinT * sinH;
  const bool right = Tip.X > Base.X;
  const bool below = Tip.Y > Base.Y;
  const auto wingX = [&](long double sine) { return right ? Tip.X - Length * sine : Tip.X + Length * sine; };
  const auto wingY = [&](long double cosine) { return below ? Tip.Y - Length * cosine : Tip.Y + Length * cosine; };
  W.Left = static_cast<float>(wingX(sinA));
  W.Top = static_cast<float>(wingY(cosA));
  W.Right = static_cast<float>(wingX(sinB));
  W.Bottom = static_cast<float>(wingY(cosB));
}

}  // namespace

// ---- Conversions and small helpers -------------------------------------------------

TMyPoint MyPoint(float X, float Y) { return TMyPoint{X, Y}; }

TPoint MyPointToPoint(TMyPoint P) { return TPoint{Round(P.X), Round(P.Y)}; }

TMyPoint PointToMyPoint(TPoint P) { return TMyPoint{static_cast<float>(P.X), static_cast<float>(P.Y)}; }

TRect MyRectToRect(const TMyRect& R) { return TRect{Round(R.Left), Round(R.Top), Round(R.Right), Round(R.Bottom)}; }

TRect RectFromPoints(TPoint A, TPoint B) {
  return TRect{std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)};
}

TRect InflateRectSafe(const TRect& R, int D) {
  const auto fits = [](int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
  };
  const int64_t d = D;
  if (!fits(int64_t{R.Left} - d) || !fits(int64_t{R.Top} - d) || !fits(int64_t{R.Right} + d) ||
      !fits(int64_t{R.Bottom} + d))
    return R;
  TRect out = R;
  InflateRect(out, D, D);
  return out;
}

void OffsetMyRect(TMyRect& R, long double DX, long double DY) {
  R.Left = static_cast<float>(R.Left + DX);
  R.Right = static_cast<float>(R.Right + DX);
  R.Top = static_cast<float>(R.Top + DY);
  R.Bottom = static_cast<float>(R.Bottom + DY);
}

void PointDelta(TPoint A, TPoint B, int& DX, int& DY) {
  DX = Wrap32(int64_t{B.X} - A.X);
  DY = Wrap32(int64_t{B.Y} - A.Y);
}

void PointDeltaF(TPoint A, TPoint B, float& DX, float& DY) {
  DX = static_cast<float>(int64_t{B.X} - A.X);
  DY = static_cast<float>(int64_t{B.Y} - A.Y);
}

void MyPointDelta(TMyPoint A, TMyPoint B, float& DX, float& DY) {
  DX = static_cast<float>(static_cast<long double>(B.X) - A.X);
  DY = static_cast<float>(static_cast<long double>(B.Y) - A.Y);
}

float MyPointDistance(TMyPoint A, TMyPoint B) {
  const long double dx = static_cast<long double>(A.X) - B.X;
  const long double dy = static_cast<long double>(A.Y) - B.Y;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

TMyRect MyPointsBounds(const TArrMyPoint& Points) {
  if (Points.empty()) return TMyRect{};
  TMyRect r{Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
  for (const TMyPoint& p : Points) {
    if (p.X < r.Left) r.Left = p.X;
    if (p.X > r.Right) r.Right = p.X;
    if (p.Y < r.Top) r.Top = p.Y;
    if (p.Y > r.Bottom) r.Bottom = p.Y;
  }
  return r;
}

bool IsValidPointIndex(int Index, const TArrMyPoint& Points) {
  return Index >= 0 && static_cast<size_t>(Index) < Points.size();
}

bool IsLeftAbove(TMyPoint A, TMyPoint P) { return P.X <= A.X && P.Y <= A.Y; }
bool IsLeftBelow(TMyPoint A, TMyPoint P) { return P.X <= A.X && P.Y >= A.Y; }
bool IsRightAbove(TMyPoint A, TMyPoint P) { return P.X >= A.X && P.Y <= A.Y; }
bool IsRightBelow(TMyPoint A, TMyPoint P) { return P.X >= A.X && P.Y >= A.Y; }

// ---- Angles and rotation -------------------------------------------------------------

void NormalizeAngle(float& A) {
  if (!std::isfinite(A)) {
    A = 0;
    return;
  }
  if (std::fabs(static_cast<long double>(A)) > kMaxStepwise) {
    // fmod is exact and keeps the sign, so the result lies within (-2pi, 2pi).
    A = static_cast<float>(std::fmod(static_cast<long double>(A), kTwoPi));
    return;
  }
  while (A > kTwoPiF) A = static_cast<float>(A - kTwoPi);
  while (A < -kTwoPiF) A = static_cast<float>(A + kTwoPi);
}

void SinCos(long double x, long double& sine, long double& cosine) {
#if defined(__GLIBC__)
  sincosl(x, &sine, &cosine);
#else
  sine = std::sin(x);
  cosine = std::cos(x);
#endif
}

void RotateMyPoint(TMyPoint P, TMyPoint Centre, TMyPoint& R, float Angle) {
  const long double dx = static_cast<long double>(P.X) - Centre.X;
  const long double dy = static_cast<long double>(P.Y) - Centre.Y;
  // Shapes turn all their points by one angle in a row; the extended sine and cosine
  // dominate the cost, so the last pair is kept (keyed by the angle's exact bits).
  struct TTurn {
    uint32_t bits = 0;
    long double c = 1, s = 0;
  };
  thread_local TTurn last;
  long double c = 1, s = Angle;  // unturned (either zero): the sine is the angle itself
  if (Angle != 0) {
    const uint32_t bits = std::bit_cast<uint32_t>(Angle);
    if (bits != last.bits) {
      last.bits = bits;
      SinCos(Angle, last.s, last.c);
    }
    c = last.c;
    s = last.s;
  }
  R.X = static_cast<float>(Centre.X + c * dx - s * dy);
  R.Y = static_cast<float>(Centre.Y + s * dx + c * dy);
}

long double VectorAngle(TMyPoint A, TMyPoint B) {
  const long double dx = static_cast<long double>(A.X) - B.X;
  const long double dy = static_cast<long double>(A.Y) - B.Y;
  const long double r = dx == 0 ? kHalfPi : std::atan(dy / dx);
  const bool bRight = B.X > A.X;  // the vector points left
  const bool bBelow = B.Y > A.Y;  // the vector points up
  if (bRight && !bBelow) return r + kPi;
  if (bRight && bBelow) return std::fabs(r) + kPi;
  if (!bRight && bBelow) return kTwoPi - std::fabs(r);
  return r;
}

// ---- Point arrays ----------------------------------------------------------------------

bool AppendMyPoint(TMyPoint P, TArrMyPoint& Points) {
  try {
    Points.push_back(P);
    return true;
  } catch (const std::bad_alloc&) {
    return false;  // push_back leaves the array as it was
  }
}

bool InsertMyPoint(TMyPoint P, int Index, TArrMyPoint& Points) {
  if (!IsValidPointIndex(Index, Points)) return false;
  try {
    Points.insert(Points.begin() + Index, P);
    return true;
  } catch (const std::bad_alloc&) {
    return false;  // a failed reallocation leaves the array as it was
  }
}

void DeleteMyPoint(int Index, TArrMyPoint& Points) {
  if (!IsValidPointIndex(Index, Points)) return;
  Points.erase(Points.begin() + Index);
}

// ---- Lines, arrows and routes -------------------------------------------------------------

void IntersectLines(TMyPoint P1, TMyPoint P2, TMyPoint P3, TMyPoint P4, TMyPoint& R) {
  const long double x1 = P1.X, y1 = P1.Y, x2 = P2.X, y2 = P2.Y;
  const long double x3 = P3.X, y3 = P3.Y, x4 = P4.X, y4 = P4.Y;
  const bool vertical1 = x3 == x1;
  const bool vertical2 = x4 == x2;
  if (vertical1 && vertical2) {
    R = TMyPoint{P1.X, static_cast<float>((y3 - y1) / 2)};
    return;
  }
  if (vertical1) {
    const long double m2 = (y4 - y2) / (x4 - x2);
    R = TMyPoint{P1.X, static_cast<float>(y2 + m2 * (x1 - x2))};
    return;
  }
  const long double m1 = (y3 - y1) / (x3 - x1);
  if (vertical2) {
    R = TMyPoint{P2.X, static_cast<float>(y1 + m1 * (x2 - x1))};
    return;
  }
  if (y3 == y1 && y4 == y2) {
    R = TMyPoint{static_cast<float>((x3 - x1) / 2), P1.Y};
    return;
  }
  const long double m2 = (y4 - y2) / (x4 - x2);
  if (m1 == m2) {
    R = P1;  // parallel: no meeting point, so hand back a point of the first line
    return;
  }
  const long double rx = (m2 * x2 - y2 - m1 * x1 + y1) / (m2 - m1);
  R = TMyPoint{static_cast<float>(rx), static_cast<float>(y1 + m1 * (rx - x1))};
}

void ArrowWingPoints(TMyPoint Tip, TMyPoint Base, uint8_t Length, float HalfAngle, TMyRect& W) {
  ArrowPoints(Tip, Base, Length, HalfAngle, W);
}

void ArrowBackPoints(TMyPoint Tip, TMyPoint Base, int Length, TMyRect& W) {
  ArrowPoints(Tip, Base, Length, 0, W);
}

void MakeOrthoSteps(TMyPoint Start, TMyPoint End, TArrDirAndPoints& Steps, uint8_t Mode) {
  Steps.clear();
  const auto horizontal = [&](float y) {
    if (End.X != Start.X) Steps.push_back({End.X > Start.X ? DirRight : DirLeft, TMyPoint{End.X, y}});
  };
  const auto vertical = [&](float x) {
    if (End.Y != Start.Y) Steps.push_back({End.Y > Start.Y ? DirDown : DirUp, TMyPoint{x, End.Y}});
  };
  switch (Mode) {
    case 1:
    case 3:
    case 4:
      horizontal(Start.Y);
      vertical(End.X);
      break;
    case 0:
    case 2:
      vertical(Start.X);
      horizontal(End.Y);
      break;
    default:
      break;
  }
}

// ---- Curves far beyond the device ----

namespace {

bool Inside(const TPoint& P, const TRect& R) {
  return P.X >= R.Left && P.X <= R.Right && P.Y >= R.Top && P.Y <= R.Bottom;
}

bool AllInside(const TArrPoint& Poly, const TRect& R) {
  return std::all_of(Poly.begin(), Poly.end(), [&](const TPoint& p) { return Inside(p, R); });
}

// True when the segment A-B meets R (Liang-Barsky on the parameter of the segment).
bool SegmentMeetsRect(const TPoint& A, const TPoint& B, const TRect& R) {
  if (Inside(A, R) || Inside(B, R)) return true;
  const double dx = double(B.X) - A.X, dy = double(B.Y) - A.Y;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {double(A.X) - R.Left, double(R.Right) - A.X, double(A.Y) - R.Top, double(R.Bottom) - A.Y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

std::vector<TArrPoint> PolylineRunsNear(const TArrPoint& Poly, const TRect& R) {
  std::vector<TArrPoint> runs;
  if (Poly.empty()) return runs;
  if (AllInside(Poly, R)) {
    runs.push_back(Poly);
    return runs;
  }
  if (Poly.size() == 1) return runs;
  bool open = false;  // the last run ends at the segment before this one
  for (size_t i = 0; i + 1 < Poly.size(); ++i) {
    if (!SegmentMeetsRect(Poly[i], Poly[i + 1], R)) {
      open = false;
      continue;
    }
    if (!open) runs.push_back({Poly[i]});
    runs.back().push_back(Poly[i + 1]);
    open = true;
  }
  return runs;
}

TArrPoint PolygonPartInRect(const TArrPoint& Poly, const TRect& R) {
  if (AllInside(Poly, R)) return Poly;
  struct P {
    double X, Y;
  };
  std::vector<P> pts, next;
  pts.reserve(Poly.size());
  for (const TPoint& p : Poly) pts.push_back(P{double(p.X), double(p.Y)});
  // One edge of R at a time: Side gives a point's signed distance inside that edge.
  const auto cut = [&](auto Side) {
    next.clear();
    for (size_t i = 0; i < pts.size(); ++i) {
      const P a = pts[i], b = pts[(i + 1) % pts.size()];
      const double da = Side(a), db = Side(b);
      if (da >= 0) next.push_back(a);
      if ((da >= 0) != (db >= 0)) {
        const double t = da / (da - db);
        next.push_back(P{a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t});
      }
    }
    pts.swap(next);
  };
  cut([&](P p) { return p.X - R.Left; });
  cut([&](P p) { return R.Right - p.X; });
  cut([&](P p) { return p.Y - R.Top; });
  cut([&](P p) { return R.Bottom - p.Y; });
  TArrPoint out;
  out.reserve(pts.size());
  for (const P& p : pts) out.push_back(TPoint{Round(p.X), Round(p.Y)});
  return out;
}
