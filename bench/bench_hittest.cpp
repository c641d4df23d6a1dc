// Picking a shape with the mouse among 100k boxes. The control's search (a quick
// check of each shape's screen box before the class's own region test) is measured
// against the plain loop that asks every pickable shape's own test from the top of
// the z-order down; the closing line prints our time divided by the loop's.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CAD.h"
#include "Rectangle.h"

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

// Keeps the time per iteration of every run so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) Times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> Times;
};

void PrintRatio(const RatioReporter& rep, const char* ours, const char* ref) {
  const auto a = rep.Times.find(ours), b = rep.Times.find(ref);
  if (a == rep.Times.end() || b == rep.Times.end() || b->second <= 0) return;
  std::printf("ratio %s / %s = %.4f\n", ours, ref, a->second / b->second);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Both searches must pick the same shapes, or the comparison means nothing.
  {
    TMyCAD& cad = Drawing();
    for (const TPoint& p : Queries()) {
      if (cad.FindShapeToPick(cad.Canvas(), p) != PlainLoopPick(cad, cad.Canvas(), p)) {
        std::fprintf(stderr, "the searches disagree at %d,%d\n", p.X, p.Y);
        return 1;
      }
    }
  }
  RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  PrintRatio(rep, "BM_FindShapeToPick", "BM_PlainLoopPick");
  benchmark::Shutdown();
  return 0;
}
