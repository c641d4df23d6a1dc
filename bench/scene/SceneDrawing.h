// The scene benchmark's dense drawing: a mix of boxes, ellipses, lines with an
// arrow head, triangles and texts on a 1920 x 1080 page, made twice from the same
// list of primitives, once in our control and once as Graphics View items, so
// that both sides draw the same ink: the same arrow heads, texts without boxes and
// without antialiasing. The boxes are filled solid, or (a case of their own, since
// each side keeps its gradients differently) show only a gradient.
#pragma once

#include <QFont>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPen>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <time.h>

#include "control/CAD.h"

namespace scene {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The arrow heads of both sides: 10 px wings at 15 degrees either side of the line.
constexpr int kArrowLength = 10;
constexpr int kArrowAngle = 15;

// One primitive of the mix, in page pixels at zoom 1; the kind cycles through the five.
struct TPrim {
  int Kind;  // 0 box, 1 ellipse, 2 line with an arrow head, 3 triangle, 4 text
  float X, Y, W, H;
  unsigned Colour;  // 0x00BBGGRR
};

TPrim PrimAt(int i);
std::string TextOf(int i);

// An empty control of the page's size at zoom 1, without grid or link marks.
std::unique_ptr<TMyCAD> NewControl();
// The drawing through AddShapeByCode, as a host program builds one: shape i is primitive i.
std::unique_ptr<TMyCAD> BuildOurs(int count, bool gradients = false);

// The same drawing as Graphics View items, in the same z-order. Items[i] is the
// item of primitive i (a line's, not its arrow head's).
struct TQtDrawing {
  std::unique_ptr<QGraphicsScene> Scene;
  std::vector<QGraphicsItem*> Items;
};
TQtDrawing BuildQt(int count, bool gradients = false);

// The font our text shapes and captions draw with at zoom 1, as a QFont.
const QFont& TextFont();

// The render hints of the Graphics View side: no antialiasing of figures (our
// canvas has none), text antialiasing as our texts have it.
QPainter::RenderHints QtRenderHints();
// The Graphics View items' pen: one device pixel wide at every zoom, as our 1-pixel
// pens, and of width 0, which Qt strokes by its quickest way; a cosmetic pen of
// width 1 draws the same pixels more slowly.
QPen HairPen();

// Each drawing is built once per size and shared by the cases that read it; a case
// that changes one puts it back as it found it.
TMyCAD& Ours(int count, bool gradients = false);
TQtDrawing& Theirs(int count, bool gradients = false);

// Every case reports the process's CPU time per iteration (manual time): other
// programs sharing the cores then stretch neither side of a ratio, and work Qt
// hands to its pool threads still counts.
inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

template <class F>
void TimeEach(benchmark::State& state, F&& body) {
  for (auto _ : state) {
    const double start = CpuSeconds();
    body();
    state.SetIterationTime(CpuSeconds() - start);
  }
}

// Both sides stepped once per iteration, each step timed on its own, so that a drift
// of the machine's speed over a run falls on both alike. Keeps each side's seconds
// for the ours_ms and qt_ms counters.
class TInTurns {
 public:
  // Runs both steps, ours first or Qt's; their seconds together.
  template <class O, class Q>
  double Step(bool oursFirst, O&& ours, Q&& qt) {
    double o = 0, q = 0;
    if (oursFirst) {
      o = ours();
      q = qt();
    } else {
      q = qt();
      o = ours();
    }
    FOurs += o;
    FQt += q;
    return o + q;
  }
  void Report(benchmark::State& state) const {
    state.counters["ours_ms"] = benchmark::Counter(1e3 * FOurs, benchmark::Counter::kAvgIterations);
    state.counters["qt_ms"] = benchmark::Counter(1e3 * FQt, benchmark::Counter::kAvgIterations);
  }

 private:
  double FOurs = 0, FQt = 0;
};

// A temporary drawing file of this process.
std::string TempFileName(const char* tag);

}  // namespace scene
