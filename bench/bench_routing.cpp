// Re-routing the link lines of a drawing: 1000 link lines between 2000 boxes with
// 200 blocks scattered between them, every line re-routed through UpdateLinkLines
// (stubs, legs and the walk that looks for blocks in the way). The reference is
// the bare orthogonal route of each line (the two stubs and MakeOrthoSteps, the
// points written to the line) without any block search; the closing line prints
// our time divided by the reference's. Then building 20k and 100k shapes joined by
// link lines by code, against the same boxes without lines, and moving a linked box
// through the mouse in the 100k drawing, against moving a box without lines. Last,
// pasting and deleting 10k of its shapes, each with its undo.
#include <QApplication>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "BenchCommon.h"
#include "control/CAD.h"
#include "shapes/Group.h"
#include "links/LinkLine.h"
#include "shapes/Rectangle.h"

namespace {

constexpr int kBoxes = 2000;
constexpr int kBlocks = 200;
constexpr int kColumns = 50;  // boxes of 40 x 30 on an 80 x 60 pitch

template <class T>
TMyShape* Add(TMyCAD& cad, float l, float t, float r, float b) {
  std::unique_ptr<TMyShape> s = std::make_unique<T>(&cad);
  s->Points = {{l, t}, {r, t}, {r, b}, {l, b}};
  s->GetBoundsPoint(4, s->Centre);
  s->ListIndex = cad.GetShapeCount();
  s->Number = cad.NextShapeNumber;
  TMyShape* raw = s.get();
  cad.AddShape(s);
  return raw;
}

TMyCAD& Drawing() {
  static std::unique_ptr<TMyCAD> cad = [] {
    auto c = std::make_unique<TMyCAD>(nullptr);
    c->SetBounds(0, 0, 400, 300);
    std::vector<TMyShape*> boxes;
    for (int i = 0; i < kBoxes; ++i) {
      const float x = static_cast<float>((i % kColumns) * 80), y = static_cast<float>((i / kColumns) * 60);
      TMyShape* s = Add<TMyRectangle>(*c, x, y, x + 40, y + 30);
      s->LinkPoints = {{x + 40, y + 15}, {x, y + 15}};
      boxes.push_back(s);
    }
    for (int i = 0; i < kBlocks; ++i) {
      const float x = static_cast<float>((i * 7 % kColumns) * 80 + 50), y = static_cast<float>((i * 13 % 40) * 60 + 35);
      Add<TMyCombine>(*c, x, y, x + 20, y + 20);
    }
    // Each line joins a box to one two columns right and a row down.
    for (int i = 0; i + kColumns + 2 < kBoxes; i += 2) {
      TMyShape* a = boxes[static_cast<size_t>(i)];
      TMyShape* b = boxes[static_cast<size_t>(i + kColumns + 2)];
      std::unique_ptr<TMyShape> owned = std::make_unique<TMyLinkLine>(c.get());
      auto* line = static_cast<TMyLinkLine*>(owned.get());
      line->ListIndex = c->GetShapeCount();
      line->Number = c->NextShapeNumber;
      line->SetStartShapeIndex(a->ListIndex);
      line->SetStartLinkPointIndex(0);
      line->SetEndShapeIndex(b->ListIndex);
      line->SetEndLinkPointIndex(1);
      line->Points = {a->LinkPoints[0], b->LinkPoints[1]};
      a->AddLinkLine(static_cast<uint32_t>(line->ListIndex));
      b->AddLinkLine(static_cast<uint32_t>(line->ListIndex));
      c->AddShape(owned);
    }
    return c;
  }();
  return *cad;
}

// Reference: the stubs and the one or two legs between them, nothing looked for.
void PlainRoute(TMyCAD& cad, TMyLinkLine& line) {
  TMyPoint s, e, ss, es;
  line.GetStartPoint(s);
  line.GetEndPoint(e);
  line.GetSideStubPoint(line.GetStartShape(), s, ss);
  line.GetSideStubPoint(line.GetEndShape(), e, es);
  TArrDirAndPoints legs;
  MakeOrthoSteps(ss, es, legs, 4);
  line.ClearPoints();
  line.AddMyPoint(s);
  line.AddMyPoint(ss);
  for (const TDirAndPoint& leg : legs) line.AddMyPoint(leg.Point);
  line.AddMyPoint(es);
  line.AddMyPoint(e);
}

void BM_UpdateLinkLines(benchmark::State& state) {
  TMyCAD& cad = Drawing();
  for (auto _ : state)
    for (int i = 0; i < kBoxes; i += 2) cad.UpdateLinkLines(cad.GetShapeByIndex(i));
}

void BM_PlainOrthoRoutes(benchmark::State& state) {
  TMyCAD& cad = Drawing();
  for (auto _ : state)
    for (const auto& s : cad.Shapes)
      if (auto* line = dynamic_cast<TMyLinkLine*>(s.get())) PlainRoute(cad, *line);
}

BENCHMARK(BM_UpdateLinkLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainOrthoRoutes)->Unit(benchmark::kMillisecond);

// ---- building and moving linked shapes in a large drawing ----

// Pairs of boxes, built by code as a host builds them, each pair joined by a link
// line when Linked (a third of the shapes are then lines), with a block every 50
// pairs for the routes to look for; Count shapes in all.
std::unique_ptr<TMyCAD> BuildByCode(int Count, bool Linked) {
  auto c = std::make_unique<TMyCAD>(nullptr);
  c->SetBounds(0, 0, 1920, 1080);
  const int perPair = Linked ? 3 : 2;
  for (int i = 0; i * perPair < Count; ++i) {
    const float x = float(i % 120) * 90, y = float(i / 120) * 50;
    TMyShape* ends[2] = {};
    for (int k = 0; k < 2; ++k) {
      const float l = x + float(k) * 50;
      c->AddShapeByCode(c.get(), SpRectangle, "", {{l, y}, {l + 30, y}, {l + 30, y + 20}, {l, y + 20}}, 0, "");
      ends[k] = c->GetSelectedShape();
      ends[k]->LinkPoints = {{l + 30, y + 10}, {l, y + 10}};
    }
    if (Linked) c->AddLinkLineByCode("", ends[0], 0, ends[1], 1);
    if (i % 50 == 0) {
      std::unique_ptr<TMyShape> block = std::make_unique<TMyCombine>(c.get());
      block->Points = {{x + 35, y + 22}, {x + 45, y + 22}, {x + 45, y + 28}, {x + 35, y + 28}};
      block->ListIndex = c->GetShapeCount();
      block->Number = c->NextShapeNumber;
      c->AddShape(block);
      // A box without lines, the reference of the move.
      c->AddShapeByCode(c.get(), SpRectangle, "", {{x + 82, y}, {x + 88, y}, {x + 88, y + 20}, {x + 82, y + 20}}, 0, "");
    }
  }
  c->ClearSelection();
  return c;
}

void BM_BuildLinkedByCode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BuildByCode(int(state.range(0)), true));
}

// Reference: the same boxes without the lines.
void BM_BuildBoxesByCode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BuildByCode(int(state.range(0)), false));
}

// A box joined by a link line moved back and forth through press, move and release,
// with the repaint that follows, in a drawing of 100k shapes; the reference moves a
// box without lines the same way.
// CPU time of the process: other programs on the machine stretch no measurement.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

TMyCAD& LargeDrawing() {
  static std::unique_ptr<TMyCAD> cad = BuildByCode(100000, true);
  return *cad;
}

void MoveAndPaint(benchmark::State& state, bool Linked) {
  TMyCAD& c = LargeDrawing();
  c.SetSnap(false);
  c.SetShapeTool(SpSelecting);
  // A box in the window, with a line or without.
  TMyShape* s = nullptr;
  for (const auto& shape : c.Shapes)
    if (shape->ClassName() == "TMyRectangle" && shape->Points[0].Y >= 400 && shape->Points[0].X >= 400 &&
        shape->LinkLines.empty() == !Linked) {
      s = shape.get();
      break;
    }
  if (!s) {
    state.SkipWithError("the drawing is not as expected");
    return;
  }
  int dx = 7;
  for (auto _ : state) {
    const TPoint at = Point(int(s->Points[0].X) + 3, int(s->Points[0].Y) + 10);
    c.MouseDown(mbLeft, {}, at.X, at.Y);
    c.MouseMove({ssLeft}, at.X + dx, at.Y + 3);
    c.MouseUp(mbLeft, {}, at.X + dx, at.Y + 3);
    c.Update();
    dx = -dx;
  }
}

void BM_MoveLinkedShape(benchmark::State& state) { MoveAndPaint(state, true); }
void BM_MoveUnlinkedShape(benchmark::State& state) { MoveAndPaint(state, false); }

// Selects the first Count shapes of the drawing (their groups).
void SelectFirst(TMyCAD& c, int Count) {
  c.ClearSelection();
  for (int i = 0; i < c.GetShapeCount() && c.GetSelectedCount() < Count; ++i) c.SelectShape(c.GetShapeByIndex(i));
}

// Times an edit and its undo in each iteration (Prepare runs untimed before them);
// the pair is the iteration's time, and each one's mean a counter. The undo must
// leave as many shapes as there were.
template <class TPrepare, class TEdit>
void TimeEditAndUndo(benchmark::State& state, TMyCAD& c, const char* EditName, TPrepare&& Prepare, TEdit&& Edit) {
  const int before = c.GetShapeCount();
  double edit = 0, undo = 0;
  for (auto _ : state) {
    Prepare();
    const double start = CpuSeconds();
    Edit();
    const double edited = CpuSeconds();
    c.Undo();
    const double undone = CpuSeconds();
    edit += edited - start;
    undo += undone - edited;
    state.SetIterationTime(undone - start);
    if (c.GetShapeCount() != before) state.SkipWithError("the undo did not give back the drawing's shapes");
  }
  state.counters[EditName] = 1000 * edit / double(state.iterations());
  state.counters["undo_ms"] = 1000 * undo / double(state.iterations());
}

// Pasting 10k copied shapes (boxes and the lines between them) into the 100k
// drawing, then undoing the paste, which leaves the drawing as it found it. Linear
// work costs about what building 10k shapes by code costs; a pass over the drawing
// per pasted shape, far more.
void BM_PasteAndUndo(benchmark::State& state) {
  TMyCAD& c = LargeDrawing();
  SelectFirst(c, int(state.range(0)));
  c.CopyToClipboard();
  c.ClearSelection();
  TimeEditAndUndo(state, c, "paste_ms", [] {}, [&c] { c.PasteFromClipboard(); });
}

// Deleting 10k selected shapes of a 100k drawing, then undoing the deletion (the
// shapes come back on top, their lines with free ends).
void BM_DeleteAndUndo(benchmark::State& state) {
  static std::unique_ptr<TMyCAD> cad = BuildByCode(100000, true);
  TMyCAD& c = *cad;
  const int count = int(state.range(0));
  TimeEditAndUndo(state, c, "delete_ms", [&] { SelectFirst(c, count); }, [&c] { c.DeleteSelectedShapes(); });
}

BENCHMARK(BM_BuildLinkedByCode)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BuildBoxesByCode)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MoveLinkedShape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveUnlinkedShape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteAndUndo)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_DeleteAndUndo)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Both must route every line from its start link point to its end link point.
  const auto sameEnds = [] {
    TMyCAD& cad = Drawing();
    for (int i = 0; i < kBoxes; i += 2) cad.UpdateLinkLines(cad.GetShapeByIndex(i));
    for (const auto& s : cad.Shapes) {
      auto* line = dynamic_cast<TMyLinkLine*>(s.get());
      if (!line) continue;
      TMyPoint a, b;
      line->GetStartPoint(a);
      line->GetEndPoint(b);
      if (line->GetPointCount() < 4 || line->Points.front() != a || line->Points.back() != b) {
        std::fprintf(stderr, "line %d is not routed between its link points\n", line->ListIndex);
        return false;
      }
    }
    return true;
  };
  return bench::RunWithRatios(argc, argv,
                              {{"BM_UpdateLinkLines", "BM_PlainOrthoRoutes"},
                               {"BM_BuildLinkedByCode/20000/iterations:1", "BM_BuildBoxesByCode/20000/iterations:1"},
                               {"BM_BuildLinkedByCode/100000/iterations:1", "BM_BuildBoxesByCode/100000/iterations:1"},
                               {"BM_BuildLinkedByCode/100000/iterations:1", "BM_BuildLinkedByCode/20000/iterations:1", 2,
                                6.0, nullptr,
                                "100k against 20k: linear is 5"},
                               {"BM_MoveLinkedShape", "BM_MoveUnlinkedShape"}},
                              sameEnds);
}
