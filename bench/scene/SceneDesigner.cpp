// The sparse drawing in the designer's own host: our control in the designer's
// TScrollBox at 1920 x 1080, placed as the designer places it after a zoom, against
// a QGraphicsView of the same size over the same items. A zoom step to a zoom not
// shown before, a scroll by 40 pixels and a move of a rectangle joined by a link
// line, each driven as a user drives it and timed until Qt has delivered its paints;
// after each step both windows are checked by their pixels, and at each case's zoom
// the two sides' pictures are checked against each other. Building the drawing by
// code is timed on our side alone.
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <string>
#include <tuple>

#include "scene/SceneDesigner.h"
#include "scene/SceneDrawing.h"
#include "scene/ScenePictures.h"
#include "scene/SceneSparse.h"
#include "scene/SceneViews.h"

namespace scene {

namespace {

// 100%, where about 3000 shapes show in the window.
constexpr double kHostZoom = 1.0;
// A zoom step goes from kHostZoom to about the designer's zoom in by band (x 1.2).
constexpr double kHostStepZoom = 1.2;
constexpr int kScrollStep = 40;
constexpr int kMoveStep = 7;  // pixels each way of one move
constexpr int kRectGrip = 8;  // pixels left of a rectangle's centre where a move presses

// Runs body and delivers the paints it causes; the seconds it took, into the
// iteration's time. Checks that it made the window paint.
template <class V, class F>
double TimeSteps(benchmark::State& state, V& view, F&& body) {
  const int before = view.Paints();
  const double start = CpuSeconds();
  body();
  Flush();
  const double seconds = CpuSeconds() - start;
  if (view.Paints() == before) state.SkipWithError("the step caused no paint event");
  return seconds;
}

// After each timed step, untimed: what the window shows must be what a repaint of
// the whole window shows (no pixel left over from before the step, none missed),
// and must differ from what it showed after the step before. Counters: the most
// pixels a step left differing from the repaint, and the steps that changed nothing.
class TPictureCheck {
 public:
  // A check that the steps change the window unless they repaint the same picture.
  explicit TPictureCheck(const char* counter = "stale_px", bool changes = true)
      : FCounter(counter), FChanges(changes) {}

  template <class V>
  void After(benchmark::State& state, V& view) {
    const QImage shown = ScreenPixels(view.Window());
    view.RepaintAll();
    const QImage repainted = ScreenPixels(view.Window());
    if (shown.isNull() || repainted.isNull()) {
      state.SkipWithError("the window's pixels could not be read");
      return;
    }
    FStale = std::max(FStale, DifferentPixels(shown, repainted));
    FPixels = int64_t(shown.width()) * shown.height();
    if (FChanges && !FLast.isNull() && DifferentPixels(shown, FLast) == 0) ++FUnchanged;
    FLast = repainted;
  }

  // A step that changed nothing, or left more than a thousandth of the window
  // wrong, fails the case; a few pixels wrong are reported.
  void Report(benchmark::State& state) const {
    state.counters[FCounter] = double(FStale);
    if (FUnchanged > 0) state.SkipWithError("a step did not change the window's pixels");
    if (FPixels > 0 && FStale * 1000 > FPixels) {
      const std::string why = "a step left pixels a repaint does not show (" + std::string(FCounter) + " " +
                              std::to_string(FStale) + ")";
      state.SkipWithError(why.c_str());
    }
  }

 private:
  const char* FCounter;
  bool FChanges;
  QImage FLast;
  int64_t FStale = 0, FPixels = 0;
  int FUnchanged = 0;
};

// Both sides' pictures checked after a turn. A check repaints and reads a whole
// window, which leaves the caches cold for what runs next: the side that steps first
// in the next turn is checked last, so that neither side always starts its step right
// after the other side's check.
template <class O, class Q>
void CheckBoth(benchmark::State& state, bool oursFirstNext, TPictureCheck& oursCheck, O& ours, TPictureCheck& qtCheck,
               Q& qt) {
  if (oursFirstNext) {
    qtCheck.After(state, qt);
    oursCheck.After(state, ours);
  } else {
    oursCheck.After(state, ours);
    qtCheck.After(state, qt);
  }
}

// ---- both sides draw the same drawing ----

// Both sides' pictures of the window's part at the page's middle, at each zoom a
// case shows, must show the same drawing: a case whose sides differ fails instead of
// giving a ratio. Each size and zoom is checked once a run, before the case's
// windows are made. Counters: each side's inked share and the share that differs, in
// per cent, at the worst zoom.
bool SidesAlike(benchmark::State& state, int count, TCaptions captions, std::initializer_list<double> zooms) {
  static std::map<std::tuple<int, int, double>, TPictureMatch> checked;
  double worst = -1;
  for (double zoom : zooms) {
    auto [at, fresh] = checked.try_emplace({count, captions, zoom});
    TPictureMatch& m = at->second;
    if (fresh) {
      QImage ours, theirs;
      SparsePictures(count, captions, zoom, ours, theirs);
      m = MatchPictures(ours, theirs);
    }
    if (m.Differ > worst) {
      worst = m.Differ;
      state.counters["ink_ours_pct"] = 100 * m.OursInk;
      state.counters["ink_qt_pct"] = 100 * m.TheirInk;
      state.counters["differ_pct"] = 100 * m.Differ;
    }
    if (!m.Alike) {
      const std::string why = "the two sides draw differently at zoom " + std::to_string(zoom) + ": " + m.Why;
      state.SkipWithError(why.c_str());
      return false;
    }
  }
  return true;
}

// ---- a zoom step to a zoom not shown before ----

// The zoom steps timed, from one zoom to another: to a zoom never shown before near
// a target (New), or back to a zoom shown before (Kept), where whatever a side
// keeps for a zoom may serve again.
struct THostZoomStep {
  double From, To;
  bool New;
};
constexpr THostZoomStep kHostZoomSteps[] = {
    {kHostZoom, kHostStepZoom, true}, {kHostZoom, 2.0, true}, {kHostZoom, 4.0, true},
    {kHostZoom, 2.0, false},          {2.0, 4.0, false},
};

// The k-th zoom near a target; the steps are counted over all runs (calibration and
// repetitions included), so no step lands on a zoom either side has shown.
double NewZoomNear(double target, int k) { return target * (1.0 + k / 1024.0); }

// Both windows on screen, each zoomed back to the step's first zoom untimed, then
// each timed on a step to the same zoom, in turns as the scroll case steps: a drift
// of the machine's speed falls on both alike, and the side that steps first after
// the pixel checks changes at every step. Counters: ours_ms and qt_ms per step.
void BM_HostZoomStepInTurns(benchmark::State& state) {
  const int count = int(state.range(0));
  const THostZoomStep step = kHostZoomSteps[state.range(1)];
  const auto captions = TCaptions(state.range(2));
  if (!SidesAlike(state, count, captions, {step.From, step.To})) return;
  THostView ours(SparseOurs(count, captions));
  TQtView qt(SparseTheirs(count, captions).Scene.get());
  // A kept zoom has been shown, painted whole, before the steps to it.
  if (!step.New) {
    ours.Settle(step.To);
    qt.Settle(step.To);
  }
  ours.Settle(step.From);
  qt.Settle(step.From);
  static int k = 0;
  int turn = 0;
  TInTurns turns;
  // Steps to a kept zoom show the same picture each time.
  TPictureCheck oursCheck("ours_stale_px", step.New), qtCheck("qt_stale_px", step.New);
  for (auto _ : state) {
    ours.SetZoom(step.From);
    qt.SetZoom(step.From);
    Flush();
    const double zoom = step.New ? NewZoomNear(step.To, ++k) : step.To;
    state.SetIterationTime(turns.Step(
        turn++ % 2 == 0, [&] { return TimeSteps(state, ours, [&] { ours.SetZoom(zoom); }); },
        [&] { return TimeSteps(state, qt, [&] { qt.SetZoom(zoom); }); }));
    CheckBoth(state, turn % 2 == 0, oursCheck, ours, qtCheck, qt);
  }
  turns.Report(state);
  oursCheck.Report(state);
  qtCheck.Report(state);
}

// ---- repainting the whole window ----

int MoveTarget(int count, TCaptions captions = kCentred);

// What changes before the whole window is painted again.
enum THostRepaint : int {
  kHostInvalidate = 0,  // nothing: a host's Invalidate (ours) / an update of the viewport (QGV)
  kHostGridToggle = 1,  // the grid shown and hidden by turns, as the designer's menu does
  kHostShapeEdit = 2,   // one rectangle's fill colour, as the inspector sets it
};

constexpr double kGridStep = 10;  // pixels at 100%, our grid's default
constexpr TColor kGridColour = clSilver;

// Both views in turns at 100%, each step a change and the whole window painted
// anew. Counters: ours_ms and qt_ms per step.
void BM_HostRepaintInTurns(benchmark::State& state) {
  const int count = int(state.range(0));
  const auto change = THostRepaint(state.range(1));
  const auto captions = TCaptions(state.range(2));
  if (!SidesAlike(state, count, captions, {kHostZoom})) return;
  TMyCAD& cad = SparseOurs(count, captions);
  TSparseQt& d = SparseTheirs(count, captions);
  const int cell = change == kHostShapeEdit ? MoveTarget(count, captions) : 0;
  if (cell < 0) {
    state.SkipWithError("no rectangle to change");
    return;
  }
  TMyShape& shape = *cad.Shapes[size_t(cell) * kShapesPerCell];
  QGraphicsRectItem& item = *d.Left[size_t(cell)];
  const TColor colour = shape.Brush()->Color();
  const QBrush brush = item.brush();
  TGridObject& grid = *cad.GridOperation();
  grid.SetGridType(gLine);
  grid.SetGridWidth(kGridStep);
  grid.SetGridHeight(kGridStep);
  grid.SetGridColor(kGridColour);
  grid.SetGridShow(false);
  THostView ours(cad);
  ours.Settle(kHostZoom);
  TQtView qt(d.Scene.get());
  qt.Settle(kHostZoom);
  int turn = 0;
  bool gridShown = false, edited = false;
  auto stepOurs = [&] {
    switch (change) {
      case kHostInvalidate: cad.Invalidate(); break;
      case kHostGridToggle:
        grid.SetGridShow(!grid.GridShow());
        cad.InvalidateView();
        break;
      case kHostShapeEdit:
        shape.Brush()->SetColor(shape.Brush()->Color() == colour ? clFuchsia : colour);
        cad.InvalidateShape(&shape);
        break;
    }
  };
  auto stepQt = [&] {
    switch (change) {
      case kHostInvalidate: qt.View().viewport()->update(); break;
      case kHostGridToggle:
        gridShown = !gridShown;
        qt.ShowGrid(gridShown ? kGridStep : 0, QColor(192, 192, 192));
        break;
      case kHostShapeEdit:
        edited = !edited;
        item.setBrush(edited ? QBrush(QColor(255, 0, 255)) : brush);
        qt.View().viewport()->update();
        break;
    }
  };
  TInTurns turns;
  TPictureCheck oursCheck("ours_stale_px", change != kHostInvalidate), qtCheck("qt_stale_px", change != kHostInvalidate);
  for (auto _ : state) {
    state.SetIterationTime(turns.Step(
        turn++ % 2 == 0, [&] { return TimeSteps(state, ours, stepOurs); },
        [&] { return TimeSteps(state, qt, stepQt); }));
    CheckBoth(state, turn % 2 == 0, oursCheck, ours, qtCheck, qt);
  }
  turns.Report(state);
  oursCheck.Report(state);
  qtCheck.Report(state);
  grid.SetGridShow(false);
  grid.SetGridType(gNone);
  shape.Brush()->SetColor(colour);
  item.setBrush(brush);
}

// ---- scrolling by 40 pixels ----

// The k-th scroll of a view: down and right by turns, turning back at the ends.
void HostScrollStep(QScrollBar* horizontal, QScrollBar* vertical, int k, int (&direction)[2], int& dx, int& dy) {
  QScrollBar* bar = k % 2 ? horizontal : vertical;
  int& dir = direction[k % 2];
  if (bar->value() + dir * kScrollStep > bar->maximum() || bar->value() + dir * kScrollStep < bar->minimum())
    dir = -dir;
  dx = k % 2 ? dir * kScrollStep : 0;
  dy = k % 2 ? 0 : dir * kScrollStep;
}

// Both windows on screen, stepped in turns, each step timed on its own, as
// BM_ScrollInTurns does: a drift of the machine's speed falls on both alike. The
// pixel checks leave the caches cold (about 0.7 ms of a 4 ms step) for the side
// that does not come right after its own check, so the two sides take the first turn
// by turns, each on a step down and a step across. Counters: ours_ms and qt_ms per step.
void BM_HostScrollInTurns(benchmark::State& state) {
  const int count = int(state.range(0));
  const double zoom = double(state.range(1)) / 100;
  const auto captions = TCaptions(state.range(2));
  if (!SidesAlike(state, count, captions, {zoom})) return;
  THostView ours(SparseOurs(count, captions));
  ours.Settle(zoom);
  TQtView qt(SparseTheirs(count, captions).Scene.get());
  qt.Settle(zoom);
  int k = 0, oursDirection[2] = {1, 1}, qtDirection[2] = {1, 1};
  TInTurns turns;
  TPictureCheck oursCheck("ours_stale_px"), qtCheck("qt_stale_px");
  auto step = [&](auto& view, QScrollBar* horizontal, QScrollBar* vertical, int (&direction)[2]) {
    int dx = 0, dy = 0;
    HostScrollStep(horizontal, vertical, k, direction, dx, dy);
    return TimeSteps(state, view, [&] { view.ScrollBy(dx, dy); });
  };
  auto stepOurs = [&] { return step(ours, ours.Box().HorzScrollBar(), ours.Box().VertScrollBar(), oursDirection); };
  auto stepQt = [&] { return step(qt, qt.View().horizontalScrollBar(), qt.View().verticalScrollBar(), qtDirection); };
  for (auto _ : state) {
    state.SetIterationTime(turns.Step(k / 2 % 2 == 0, stepOurs, stepQt));
    ++k;
    CheckBoth(state, k / 2 % 2 == 0, oursCheck, ours, qtCheck, qt);
  }
  turns.Report(state);
  oursCheck.Report(state);
  qtCheck.Report(state);
}

// ---- moving a rectangle joined by a link line ----

// The cell whose left rectangle lies nearest the window's middle at kHostZoom, and
// which our control finds on top there; -1 for none.
int MoveTarget(int count, TCaptions captions) {
  static std::map<std::pair<int, int>, int> targets;
  if (auto t = targets.find({count, captions}); t != targets.end()) return t->second;
  THostView view(SparseOurs(count, captions));
  view.SetZoom(kHostZoom);
  Flush();
  TMyCAD& cad = view.CAD();
  const QSize visible = view.Visible();
  const QPoint middle = view.ToControl(QPoint(visible.width() / 2, visible.height() / 2));
  int best = -1;
  double bestDistance = std::numeric_limits<double>::max();
  for (int c = 0; c < CellCount(count); ++c) {
    TMyShape& s = *cad.Shapes[size_t(c) * kShapesPerCell];
    TMyPoint centre;
    s.GetCentre(centre);
    const double distance = std::hypot(centre.X * kHostZoom - middle.x(), centre.Y * kHostZoom - middle.y());
    if (distance >= bestDistance) continue;
    const TPoint at{int(std::lround(centre.X * kHostZoom)) - kRectGrip, int(std::lround(centre.Y * kHostZoom))};
    if (cad.FindShapeToPick(cad.Canvas(), at) != &s) continue;
    best = c;
    bestDistance = distance;
  }
  return targets[{count, captions}] = best;
}

// Where the rectangle is pressed: left of its centre, where its caption's handle lies
// once it is selected (a press there drags the caption).
QPoint GripPoint(TMyShape& shape) { return ControlCentre(shape, kHostZoom) - QPoint(kRectGrip, 0); }

// With the selection tool, as the designer starts: a click selects the rectangle,
// then each step presses on it, moves by kMoveStep pixels each way and releases;
// the steps go to and fro.
void BM_OursHostMoveLinked(benchmark::State& state) {
  const int count = int(state.range(0));
  if (!SidesAlike(state, count, kCentred, {kHostZoom})) return;
  const int cell = MoveTarget(count);
  if (cell < 0) {
    state.SkipWithError("no rectangle to move");
    return;
  }
  THostView view(SparseOurs(count));
  view.Settle(kHostZoom);
  TMyCAD& cad = view.CAD();
  TMyShape& shape = *cad.Shapes[size_t(cell) * kShapesPerCell];
  TDragSession session(cad, shape);
  view.Click(GripPoint(shape));
  Flush();
  TPictureCheck check;
  int sign = 1;
  for (auto _ : state) {
    const QPoint from = GripPoint(shape), to = from + QPoint(sign * kMoveStep, sign * kMoveStep);
    const TArrMyPoint before = shape.Points;
    state.SetIterationTime(TimeSteps(state, view, [&] { view.Drag(from, to); }));
    if (shape.Points == before) state.SkipWithError("the drag did not move the rectangle");
    sign = -sign;
    cad.ClearUndo();
    check.After(state, view);
  }
  check.Report(state);
}

// The comparable work on the Graphics View side: the rectangle item (its caption
// with it) moved by the same step, its link line's path laid again to follow it, and
// the changed region repainted.
void BM_QtHostMoveLinked(benchmark::State& state) {
  const int count = int(state.range(0));
  if (!SidesAlike(state, count, kCentred, {kHostZoom})) return;
  const int cell = MoveTarget(count);
  if (cell < 0) {
    state.SkipWithError("no rectangle to move");
    return;
  }
  TSparseQt& d = SparseTheirs(count);
  QGraphicsRectItem* item = d.Left[size_t(cell)];
  const QPointF start = item->pos();
  TQtView view(d.Scene.get());
  view.Settle(kHostZoom);
  TPictureCheck check;
  double sign = 1;
  for (auto _ : state) {
    const double step = sign * kMoveStep / kHostZoom;
    state.SetIterationTime(TimeSteps(state, view, [&] {
      item->moveBy(step, step);
      RouteLink(d, cell);
    }));
    sign = -sign;
    check.After(state, view);
  }
  check.Report(state);
  item->setPos(start);
  RouteLink(d, cell);
}

// ---- building by code ----

// The Graphics View side: the scene and its items made from the same cells.
void BM_QtBuildSparse(benchmark::State& state) {
  const int count = int(state.range(0));
  for (auto _ : state) {
    const double start = CpuSeconds();
    TSparseQt d = BuildSparseQt(count);
    state.SetIterationTime(CpuSeconds() - start);
    if (d.Scene->items().size() < qsizetype(CellCount(count)) * kShapesPerCell) state.SkipWithError("items are missing");
  }
}

// The drawing's shapes and link lines added by code to an empty control of the page's
// size, as a host program builds a drawing.
void BM_OursBuildSparseByCode(benchmark::State& state) {
  const int count = int(state.range(0));
  for (auto _ : state) {
    std::unique_ptr<TMyCAD> cad = NewSparseControl(count);
    const double start = CpuSeconds();
    AddSparseShapes(*cad, count);
    state.SetIterationTime(CpuSeconds() - start);
    if (cad->GetShapeCount() != CellCount(count) * kShapesPerCell) state.SkipWithError("shapes were refused");
  }
}

}  // namespace

#define HOST_SIZES Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()
// Arguments: the shapes, the step of kHostZoomSteps, then the drawing's TCaptions.
BENCHMARK(BM_HostZoomStepInTurns)
    ->ArgsProduct({{20000, 100000}, {0, 1, 2, 3, 4}, {kNoCaptions, kCentred, kLabels}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
// Arguments: the shapes, the THostRepaint, then the drawing's TCaptions.
BENCHMARK(BM_HostRepaintInTurns)
    ->ArgsProduct({{20000, 100000}, {kHostInvalidate, kHostGridToggle, kHostShapeEdit}, {kNoCaptions, kCentred, kLabels}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
// Arguments: the shapes, the zoom in per cent, then the drawing's TCaptions.
BENCHMARK(BM_HostScrollInTurns)
    ->ArgsProduct({{20000, 100000}, {100, 200}, {kNoCaptions, kCentred, kLabels}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_OursHostMoveLinked)->HOST_SIZES;
BENCHMARK(BM_QtHostMoveLinked)->HOST_SIZES;
BENCHMARK(BM_OursBuildSparseByCode)->HOST_SIZES->Iterations(1);
BENCHMARK(BM_QtBuildSparse)->HOST_SIZES->Iterations(1);

}  // namespace scene

namespace scene {

namespace {

// A host case in turns: its name's start and arguments before the drawing's, a few
// words for the table, and whether it has a goal.
struct THostCase {
  const char* Name;
  const char* Args;
  const char* What;
  bool HasGoal = true;
};
constexpr THostCase kHostCases[] = {
    {"BM_HostZoomStepInTurns", "0", "zoom step 100% -> new zoom near 120%"},
    {"BM_HostZoomStepInTurns", "1", "zoom step 100% -> new zoom near 200%"},
    {"BM_HostZoomStepInTurns", "2", "zoom step 100% -> new zoom near 400%"},
    {"BM_HostZoomStepInTurns", "3", "zoom step to kept zoom 100% -> 200%"},
    {"BM_HostZoomStepInTurns", "4", "zoom step to kept zoom 200% -> 400%"},
    {"BM_HostScrollInTurns", "100", "scroll 40 px at 100%"},
    {"BM_HostScrollInTurns", "200", "scroll 40 px at 200%"},
    // After a host's Invalidate the control checks every shape's box, as a host may
    // have written shape fields: this grows with the drawing and is shown without a goal.
    {"BM_HostRepaintInTurns", "0", "whole window, host's Invalidate", false},
    {"BM_HostRepaintInTurns", "1", "whole window after grid toggle"},
    {"BM_HostRepaintInTurns", "2", "whole window after a shape's colour set"},
};
constexpr int kHostSizes[] = {20000, 100000};
// The goal on the machine measured: another machine of the kind read up to 0.17 worse.
constexpr double kHostTurnsGoal = 0.9;

// The names and descriptions the ratios point to, kept for the run.
const char* Kept(std::string text) {
  static std::deque<std::string> kept;
  return kept.emplace_back(std::move(text)).c_str();
}

bench::TRatio HostRatio(const THostCase& c, int size, TCaptions captions) {
  const std::string name = std::string(c.Name) + "/" + std::to_string(size) + "/" + c.Args + "/" +
                           std::to_string(int(captions)) + "/manual_time";
  const char* run = Kept(name);
  return bench::TRatio{run, run, 2, c.HasGoal ? kHostTurnsGoal : 0, "ours_ms/qt_ms",
                       Kept(std::string("designer host, ") + CaptionsName(captions) + ": " + c.What + ", in turns, " +
                            std::to_string(size / 1000) + "k")};
}

}  // namespace

std::vector<bench::TRatio> HostRatios() {
  std::vector<bench::TRatio> ratios;
  for (TCaptions captions : kAllCaptions)
    for (int size : kHostSizes)
      for (const THostCase& c : kHostCases) ratios.push_back(HostRatio(c, size, captions));
  return ratios;
}

void PrintHostTable(const bench::TRatioReporter& rep) {
  std::printf("\n| designer host, ours / QGV |");
  for (TCaptions captions : kAllCaptions)
    for (int size : kHostSizes) std::printf(" %s %dk |", CaptionsName(captions), size / 1000);
  std::printf(" goal |\n|---|");
  for (size_t i = 0; i < std::size(kAllCaptions) * std::size(kHostSizes); ++i) std::printf("---|");
  std::printf("---|\n");
  for (const THostCase& c : kHostCases) {
    std::printf("| %s |", c.What);
    for (TCaptions captions : kAllCaptions)
      for (int size : kHostSizes) {
        double x = 0;
        if (bench::RatioOf(rep, HostRatio(c, size, captions), x))
          std::printf(" %.2f |", x);
        else
          std::printf(" - |");
      }
    if (c.HasGoal)
      std::printf(" <= %.2f |\n", kHostTurnsGoal);
    else
      std::printf(" none |\n");
  }
}

}  // namespace scene
