// The interactive cases: our control inside a 1920 x 1080 scroll area against a
// QGraphicsView of the same size over the same drawing, each step driven as a
// user drives it and timed until Qt has delivered the paints it causes.
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "scene/SceneDrawing.h"
#include "scene/SceneViews.h"

namespace scene {

namespace {

// The zoom at which the view is scrolled, dragged in and partly repainted: the page
// is then twice the window's size each way.
constexpr double kViewZoom = 2.0;
// A zoom step goes from kViewZoom to about kStepZoom.
constexpr double kStepZoom = 4.0;
constexpr int kSpot = 200;      // side of the partial repaint
constexpr int kDragStep = 7;    // pixels each way of one drag step

// Runs body and delivers the paints it causes; the seconds it took. Checks that it
// made the window paint.
template <class V, class F>
double PaintSeconds(benchmark::State& state, V& view, F&& body) {
  const int before = view.Paints();
  const double start = CpuSeconds();
  body();
  Flush();
  const double seconds = CpuSeconds() - start;
  if (view.Paints() == before) state.SkipWithError("the step caused no paint event");
  return seconds;
}

// Runs body timed as the iteration, then checks that it made the window paint.
template <class V, class F>
void TimedPaint(benchmark::State& state, V& view, F&& body) {
  state.SetIterationTime(PaintSeconds(state, view, std::forward<F>(body)));
}

// ---- a zoom step ----

// Each step zooms in from kViewZoom to a zoom not shown before (kStepZoom and a
// little more each time), centred on the page, so that nothing painted before fits;
// the zoom back out is not timed. The steps are counted over all runs (calibration
// and repetitions included), so that no step lands on a zoom shown.
double StepZoom(int k) { return kStepZoom * (1.0 + k / 1024.0); }

// Both views on screen, both zoomed back untimed, then each timed on the step to
// the same new zoom, in turns as BM_ScrollInTurns steps: a drift of the machine's
// speed between two separate runs, as large as the difference here, falls on both
// alike; the side that steps first changes at every step. Counters: ours_ms and
// qt_ms per step.
void BM_ZoomStepInTurns(benchmark::State& state) {
  TOurView ours(Ours(int(state.range(0))));
  TQtView qt(Theirs(int(state.range(0))).Scene.get());
  static int k = 0;
  int turn = 0;
  TInTurns turns;
  for (auto _ : state) {
    ours.SetZoom(kViewZoom);
    qt.SetZoom(kViewZoom);
    Flush();
    const double zoom = StepZoom(++k);
    state.SetIterationTime(turns.Step(
        turn++ % 2 == 0, [&] { return PaintSeconds(state, ours, [&] { ours.SetZoom(zoom); }); },
        [&] { return PaintSeconds(state, qt, [&] { qt.SetZoom(zoom); }); }));
  }
  turns.Report(state);
}

// ---- a partial repaint at a new spot ----

// The k-th 200 x 200 spot of the window: spread over it, never the same twice in a run.
QRect Spot(QSize visible, int k) {
  const int x = 37 + (k * 397) % std::max(1, visible.width() - kSpot - 40);
  const int y = 23 + (k * 211) % std::max(1, visible.height() - kSpot - 30);
  return QRect(x, y, kSpot, kSpot);
}

// Both windows on screen, each invalidating the same spot of its window and
// painting it, in turns as the zoom step goes: two separate runs drifted by more
// than the sides differ here. Counters: ours_ms and qt_ms per spot.
void BM_PartialInViewInTurns(benchmark::State& state) {
  TOurView ours(Ours(int(state.range(0))));
  ours.Settle(kViewZoom);
  TQtView qt(Theirs(int(state.range(0))).Scene.get());
  qt.Settle(kViewZoom);
  int k = 0, turn = 0;
  bool regional = true;
  TInTurns turns;
  auto stepOurs = [&] {
    const QRect spot = Spot(ours.Visible(), k);
    const QPoint tl = ours.ToControl(spot.topLeft());
    const TRect r = Rect(tl.x(), tl.y(), tl.x() + spot.width(), tl.y() + spot.height());
    return PaintSeconds(state, ours, [&] { regional = InvalidateRegion(ours.CAD(), r); });
  };
  auto stepQt = [&] {
    const QRectF r = qt.ToScene(Spot(qt.Visible(), k));
    return PaintSeconds(state, qt, [&] { qt.View().scene()->update(r); });
  };
  for (auto _ : state) {
    state.SetIterationTime(turns.Step(turn++ % 2 == 0, stepOurs, stepQt));
    ++k;
  }
  turns.Report(state);
  if (!regional) state.SetLabel("no region invalidate: the whole control");
}

// ---- a drag step with its release ----

// An ellipse of the drawing whose centre shows in the middle part of both windows
// (centred at kViewZoom) and which both sides find on top there; -1 for none.
int DragTarget(TOurView& ours, TQtView& qt, const TQtDrawing& items, int count) {
  const QSize vis = ours.Visible();
  for (int i = count - 1; i >= 0; --i) {
    const TPrim p = PrimAt(i);
    if (p.Kind != 1 || p.W < 30 || p.H < 24) continue;
    const QPointF c((p.X + p.W / 2) * kViewZoom, (p.Y + p.H / 2) * kViewZoom);
    const QPoint at = c.toPoint();
    const QPoint inView = at + ours.CAD().pos();
    if (inView.x() < 200 || inView.y() < 200 || inView.x() > vis.width() - 200 || inView.y() > vis.height() - 200)
      continue;
    if (ours.CAD().FindShapeToPick(ours.CAD().Canvas(), TPoint{at.x(), at.y()}) != ours.CAD().Shapes[size_t(i)].get())
      continue;
    const QPointF sceneAt(p.X + p.W / 2, p.Y + p.H / 2);
    if (qt.View().scene()->itemAt(sceneAt, qt.View().transform()) != items.Items[size_t(i)]) continue;
    return i;
  }
  return -1;
}

// Both cases look for the same target with both windows open, then time one side.
int FindDragTarget(int count) {
  static std::map<int, int> targets;
  if (auto t = targets.find(count); t != targets.end()) return t->second;
  TOurView ours(Ours(count));
  ours.SetZoom(kViewZoom);
  TQtView qt(Theirs(count).Scene.get());
  qt.SetZoom(kViewZoom);
  Flush();
  return targets[count] = DragTarget(ours, qt, Theirs(count), count);
}

// Press on the selected shape, one move of kDragStep pixels each way, release;
// the steps go to and fro.
void BM_OursDragStep(benchmark::State& state) {
  const int count = int(state.range(0));
  const int target = FindDragTarget(count);
  if (target < 0) {
    state.SkipWithError("no shape to drag");
    return;
  }
  TOurView view(Ours(count));
  view.Settle(kViewZoom);
  TMyCAD& cad = view.CAD();
  TMyShape& shape = *cad.Shapes[size_t(target)];
  Flush();
  // A click with the selection tool selects the shape.
  TDragSession session(cad, shape);
  view.Click(ControlCentre(shape, kViewZoom));
  Flush();
  int sign = 1;
  for (auto _ : state) {
    const QPoint from = ControlCentre(shape, kViewZoom), to = from + QPoint(sign * kDragStep, sign * kDragStep);
    const TArrMyPoint before = shape.Points;
    TimedPaint(state, view, [&] { view.Drag(from, to); });
    if (shape.Points == before) state.SkipWithError("the drag did not move the shape");
    sign = -sign;
    cad.ClearUndo();
  }
}

// The reference: the item moved by the same step and the changed region repainted.
void BM_QtDragStep(benchmark::State& state) {
  const int count = int(state.range(0));
  const int target = FindDragTarget(count);
  if (target < 0) {
    state.SkipWithError("no shape to drag");
    return;
  }
  TQtDrawing& d = Theirs(count);
  QGraphicsItem* item = d.Items[size_t(target)];
  const QPointF start = item->pos();
  TQtView view(d.Scene.get());
  view.Settle(kViewZoom);
  double sign = 1;
  for (auto _ : state) {
    const double step = sign * kDragStep / kViewZoom;
    TimedPaint(state, view, [&] { item->moveBy(step, step); });
    sign = -sign;
  }
  item->setPos(start);
}

// ---- scrolling ----

// The k-th scroll: 1 to 50 pixels, down and right by turns, turning back at the ends.
void ScrollStep(QAbstractScrollArea& area, int k, int (&direction)[2], int& dx, int& dy) {
  const int d = 1 + (k * 19) % 50;
  QScrollBar* bar = k % 2 ? area.horizontalScrollBar() : area.verticalScrollBar();
  int& dir = direction[k % 2];
  if (bar->value() + dir * d > bar->maximum() || bar->value() + dir * d < bar->minimum()) dir = -dir;
  dx = k % 2 ? dir * d : 0;
  dy = k % 2 ? 0 : dir * d;
}

// Both views on screen, stepped in turns (ours, then Qt's), each step timed on its
// own. Most of a step is the scroll bars' paint and the window's pixels moved, alike
// on both sides, so a drift of the machine's speed between two separate runs would
// outweigh the difference; in turns it falls on both alike. Counters: ours_ms and
// qt_ms per step.
void BM_ScrollInTurns(benchmark::State& state) {
  TOurView ours(Ours(int(state.range(0))));
  ours.Settle(kViewZoom);
  TQtView qt(Theirs(int(state.range(0))).Scene.get());
  qt.Settle(kViewZoom);
  int k = 0, oursDirection[2] = {1, 1}, qtDirection[2] = {1, 1};
  TInTurns turns;
  auto step = [&](auto& view, QAbstractScrollArea& area, int (&direction)[2]) {
    int dx = 0, dy = 0;
    ScrollStep(area, k, direction, dx, dy);
    return PaintSeconds(state, view, [&] { view.ScrollBy(dx, dy); });
  };
  auto stepOurs = [&] { return step(ours, ours.Area(), oursDirection); };
  auto stepQt = [&] { return step(qt, qt.View(), qtDirection); };
  for (auto _ : state) {
    state.SetIterationTime(turns.Step(true, stepOurs, stepQt));
    ++k;
  }
  turns.Report(state);
}

// ---- file to first picture ----

// Ours: an empty control already on screen opens the drawing file and shows it.
void BM_OursFileToPicture(benchmark::State& state) {
  const std::string name = TempFileName("open");
  if (!Ours(int(state.range(0))).SaveToFile(name)) {
    state.SkipWithError("the drawing was not saved");
    return;
  }
  for (auto _ : state) {
    std::unique_ptr<TMyCAD> cad = NewControl();
    {
      TOurView view(*cad);
      TimedPaint(state, view, [&] {
        if (!cad->LoadFromFile(name)) state.SkipWithError("the drawing did not load");
        view.Centre();
      });
    }
  }
  std::remove(name.c_str());
}

// The reference: a view already on screen gets a scene built from the same
// primitives and shows it.
void BM_QtFileToPicture(benchmark::State& state) {
  BuildQt(1);  // the text font is looked up once, untimed
  for (auto _ : state) {
    TQtDrawing d;
    {
      TQtView view(nullptr);
      TimedPaint(state, view, [&] {
        d = BuildQt(int(state.range(0)));
        view.View().setScene(d.Scene.get());
        view.Centre();
      });
    }
  }
}

}  // namespace

#define VIEW_SIZES Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()
BENCHMARK(BM_ZoomStepInTurns)->VIEW_SIZES;
BENCHMARK(BM_PartialInViewInTurns)->VIEW_SIZES;
BENCHMARK(BM_OursDragStep)->VIEW_SIZES;
BENCHMARK(BM_QtDragStep)->VIEW_SIZES;
BENCHMARK(BM_ScrollInTurns)->VIEW_SIZES;
BENCHMARK(BM_OursFileToPicture)->VIEW_SIZES;
BENCHMARK(BM_QtFileToPicture)->VIEW_SIZES;

}  // namespace scene
