// Picking a shape with the mouse among 100k boxes. The control's search (a quick
// check of each shape's screen box before the class's own region test) is measured
// against the plain loop that asks every pickable shape's own test from the top of
// the z-order down; the closing line prints our time divided by the loop's.
#include <QApplication>

#include <cstdio>
#include <memory>
#include <vector>

#include "BenchCommon.h"
#include "control/CAD.h"
#include "shapes/Rectangle.h"

namespace {

constexpr int kShapes = 100000;
constexpr int kColumns = 400;  // 400 x 250 boxes of 8 x 8 on a 10-unit pitch
constexpr int kQueries = 64;

// One drawing shared by both measurements.
TMyCAD& Drawing() {
  static std::unique_ptr<TMyCAD> cad = [] {
    auto c = std::make_unique<TMyCAD>(nullptr);
    c->SetBounds(0, 0, 400, 300);
    for (int i = 0; i < kShapes; ++i) {
      const float x = static_cast<float>((i % kColumns) * 10);
      const float y = static_cast<float>((i / kColumns) * 10);
      std::unique_ptr<TMyShape> s = std::make_unique<TMyRectangle>(c.get());
      s->Points = {{x, y}, {x + 8, y}, {x + 8, y + 8}, {x, y + 8}};
      s->GetBoundsPoint(4, s->Centre);
      s->ListIndex = c->GetShapeCount();
      s->Number = c->NextShapeNumber;
      c->AddShape(s);
    }
    return c;
  }();
  return *cad;
}

// Points spread over the drawing, some on boxes and some in the gaps between them.
std::vector<TPoint> Queries() {
  std::vector<TPoint> q;
  for (int i = 0; i < kQueries; ++i) q.push_back(TPoint{(i * 617) % 4000, (i * 379) % 2500});
  return q;
}

// Reference: the first shape from the top whose own test holds.
TMyShape* PlainLoopPick(TMyCAD& cad, TCanvas& canvas, TPoint p) {
  for (int i = cad.GetShapeCount() - 1; i >= 0; --i) {
    TMyShape* s = cad.Shapes[i].get();
    if (cad.IsShapePickable(s) && s->PointInShape(canvas, p)) return s;
  }
  return nullptr;
}

void BM_FindShapeToPick(benchmark::State& state) {
  TMyCAD& cad = Drawing();
  TCanvas& canvas = cad.Canvas();
  const std::vector<TPoint> q = Queries();
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cad.FindShapeToPick(canvas, q[k]));
    k = (k + 1) % q.size();
  }
}

void BM_PlainLoopPick(benchmark::State& state) {
  TMyCAD& cad = Drawing();
  TCanvas& canvas = cad.Canvas();
  const std::vector<TPoint> q = Queries();
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PlainLoopPick(cad, canvas, q[k]));
    k = (k + 1) % q.size();
  }
}

BENCHMARK(BM_FindShapeToPick);
BENCHMARK(BM_PlainLoopPick);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Both searches must pick the same shapes, or the comparison means nothing.
  const auto sameShapes = [] {
    TMyCAD& cad = Drawing();
    for (const TPoint& p : Queries()) {
      if (cad.FindShapeToPick(cad.Canvas(), p) != PlainLoopPick(cad, cad.Canvas(), p)) {
        std::fprintf(stderr, "the searches disagree at %d,%d\n", p.X, p.Y);
        return false;
      }
    }
    return true;
  };
  return bench::RunWithRatios(argc, argv, {{"BM_FindShapeToPick", "BM_PlainLoopPick", 4}}, sameShapes);
}
