// Re-routing the link lines of a drawing: 1000 link lines between 2000 boxes with
// 200 blocks scattered between them, every line re-routed through UpdateLinkLines
// (stubs, legs and the walk that looks for blocks in the way). The reference is
// the bare orthogonal route of each line (the two stubs and MakeOrthoSteps, the
// points written to the line) without any block search; the closing line prints
// our time divided by the reference's.
#include <QApplication>

#include <cstdio>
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
  return bench::RunWithRatios(argc, argv, {{"BM_UpdateLinkLines", "BM_PlainOrthoRoutes"}}, sameEnds);
}
