// Turning points is on the painting path of every rotated shape, and bounding boxes on
// the hit-testing path. Both are measured against Qt's own transform and rectangle code
// in the same run; the closing lines print our time divided by Qt's.
#include <QPointF>
#include <QPolygonF>
#include <QTransform>

#include <cmath>

#include "BenchCommon.h"
#include "routines/Geometry.h"

namespace {

constexpr int kPoints = 10000;
constexpr float kAngle = 0.7f;

TArrMyPoint MakePoints() {
  TArrMyPoint pts;
  pts.reserve(kPoints);
  for (int i = 0; i < kPoints; ++i)
    pts.push_back(MyPoint(static_cast<float>((i * 37) % 1000), static_cast<float>((i * 91) % 800)));
  return pts;
}

QPolygonF ToPolygon(const TArrMyPoint& pts) {
  QPolygonF poly;
  poly.reserve(static_cast<qsizetype>(pts.size()));
  for (const TMyPoint& p : pts) poly.append(QPointF(p.X, p.Y));
  return poly;
}

void BM_RotateMyPoint(benchmark::State& state) {
  const TArrMyPoint pts = MakePoints();
  TArrMyPoint out(pts.size());
  const TMyPoint centre = MyPoint(500, 400);
  for (auto _ : state) {
    for (size_t i = 0; i < pts.size(); ++i) RotateMyPoint(pts[i], centre, out[i], kAngle);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

// Reference: Qt maps each point through a rotation about the same centre.
void BM_QTransformRotate(benchmark::State& state) {
  const QPolygonF poly = ToPolygon(MakePoints());
  QPolygonF out(poly.size());
  QTransform t;
  t.translate(500, 400);
  t.rotateRadians(kAngle);
  t.translate(-500, -400);
  for (auto _ : state) {
    for (qsizetype i = 0; i < poly.size(); ++i) out[i] = t.map(poly[i]);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_MyPointsBounds(benchmark::State& state) {
  const TArrMyPoint pts = MakePoints();
  for (auto _ : state) benchmark::DoNotOptimize(MyPointsBounds(pts));
  state.SetItemsProcessed(state.iterations() * kPoints);
}

// Reference: Qt's bounding rectangle of the same points.
void BM_QPolygonBoundingRect(benchmark::State& state) {
  const QPolygonF poly = ToPolygon(MakePoints());
  for (auto _ : state) benchmark::DoNotOptimize(poly.boundingRect());
  state.SetItemsProcessed(state.iterations() * kPoints);
}

BENCHMARK(BM_RotateMyPoint);
BENCHMARK(BM_QTransformRotate);
BENCHMARK(BM_MyPointsBounds);
BENCHMARK(BM_QPolygonBoundingRect);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"BM_RotateMyPoint", "BM_QTransformRotate"},
                               {"BM_MyPointsBounds", "BM_QPolygonBoundingRect"}});
}
