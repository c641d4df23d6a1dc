// Distances to polylines and the flattening of Bezier chains for the curve shapes.
#include "shapes/CurveHitTest.h"

#include <cmath>

#include "graphics/Canvas.h"

namespace {

// Distance from P to the segment AB, and where along AB its nearest point lies.
long double SegmentDistance(TPoint A, TPoint B, TPoint P, long double& Fraction) {
  const long double dx = (long double)B.X - A.X, dy = (long double)B.Y - A.Y;
  const long double px = (long double)P.X - A.X, py = (long double)P.Y - A.Y;
  const long double len2 = dx * dx + dy * dy;
  Fraction = 0;
  if (len2 > 0) {
    Fraction = (px * dx + py * dy) / len2;
    if (Fraction < 0) Fraction = 0;
    if (Fraction > 1) Fraction = 1;
  }
  const long double ex = px - Fraction * dx, ey = py - Fraction * dy;
  return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

int FirstPieceWithin(const TArrPoint& Vertices, TPoint P, long double Distance, long double* Fraction) {
  const size_t n = Vertices.size();
  for (size_t k = 0; k < n; ++k) {
    const TPoint b = k + 1 < n ? Vertices[k + 1] : Vertices[k];
    long double f = 0;
    if (SegmentDistance(Vertices[k], b, P, f) < Distance) {
      if (Fraction) *Fraction = f;
      return static_cast<int>(k);
    }
  }
  return -1;
}

TArrPoint FlattenPolyBezier(const TArrPoint& Points) {
  TArrPoint out;
  if (Points.size() < 4 || (Points.size() - 1) % 3 != 0) return out;
  // The path is recorded on a scratch canvas of its own: a path on the caller's
  // canvas would replace any path it holds, and its transform would change the
  // flattening.
  TQImageTarget target(1, 1);
  TCanvas canvas(&target);
  canvas.BeginPath();
  canvas.PolyBezier(Points);
  canvas.EndPath();
  canvas.FlattenPath();
  std::vector<uint8_t> types;
  if (canvas.GetPath(out, types) <= 0) out.clear();
  canvas.AbortPath();
  return out;
}
