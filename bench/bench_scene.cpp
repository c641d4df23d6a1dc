// A large mixed drawing (gradient boxes, ellipses, lines with arrow heads, polygons
// and texts on a 1920 x 1080 view) built through the control's public calls, and
// the same primitives in a QGraphicsScene rendered into an image of the same size.
// Printed side by side: full and partial repaint and the shape under a point; then
// our own figures for saving, loading, undoing a move of 1000 shapes, and drawings
// of which a third are link lines (painting and building them by code).
#include <QApplication>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "BenchCommon.h"
#include "control/CAD.h"
#include "shapes/Line.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPartial = 200;  // side of the partial repaint, at the view's centre
constexpr int kQueries = 64;
constexpr int kMoved = 1000;

// One primitive of the mix, in view pixels; the kind cycles through the five.
struct TPrim {
  int Kind;  // 0 gradient box, 1 ellipse, 2 line with an arrow head, 3 polygon, 4 text
  float X, Y, W, H;
  unsigned Colour;
};

TPrim PrimAt(int i) {
  uint32_t h = static_cast<uint32_t>(i) * 2654435761u + 12345u;
  auto next = [&h] {
    h ^= h << 13, h ^= h >> 17, h ^= h << 5;
    return h;
  };
  TPrim p;
  p.Kind = i % 5;
  p.W = 10.0f + float(next() % 30);
  p.H = 8.0f + float(next() % 24);
  p.X = float(next() % unsigned(kWidth - 45));
  p.Y = float(next() % unsigned(kHeight - 35));
  p.Colour = next() & 0xFFFFFF;
  return p;
}

TArrMyPoint BoxPoints(const TPrim& p) {
  return {{p.X, p.Y}, {p.X + p.W, p.Y}, {p.X + p.W, p.Y + p.H}, {p.X, p.Y + p.H}};
}

TArrMyPoint TrianglePoints(const TPrim& p) {
  return {{p.X, p.Y + p.H}, {p.X + p.W / 2, p.Y}, {p.X + p.W, p.Y + p.H}};
}

std::string TextOf(int i) { return "T" + std::to_string(i % 1000); }

std::unique_ptr<TMyCAD> NewControl() {
  auto cad = std::make_unique<TMyCAD>(nullptr);
  cad->SetBounds(0, 0, kWidth, kHeight);
  cad->GridOperation()->SetGridType(gNone);
  cad->SetShowHotLink(false);
  return cad;
}

// The mixed drawing through AddShapeByCode, as a host program builds one.
std::unique_ptr<TMyCAD> BuildOurs(int count) {
  std::unique_ptr<TMyCAD> cad = NewControl();
  for (int i = 0; i < count; ++i) {
    const TPrim p = PrimAt(i);
    int number = -1;
    switch (p.Kind) {
      case 0:
      case 1:
        number = cad->AddShapeByCode(cad.get(), p.Kind == 0 ? SpRectangle : SpEllipse, "", BoxPoints(p), 0, "");
        break;
      case 2:
        number = cad->AddShapeByCode(cad.get(), SpLine, "", {{p.X, p.Y}, {p.X + p.W, p.Y + p.H}}, 0, "");
        break;
      case 3:
        number = cad->AddShapeByCode(cad.get(), SpPolygon, "", TrianglePoints(p), 0, "");
        break;
      default:
        number = cad->AddShapeByCode(cad.get(), SpText, "", BoxPoints(p), 0, TextOf(i));
        break;
    }
    TMyShape* s = cad->GetSelectedShape();
    if (number < 0 || !s) continue;
    s->Brush()->SetColor(TColor(p.Colour));
    if (p.Kind == 0) s->SetGradientStyle(gsLinearH);
    if (p.Kind == 2) static_cast<TMyLine*>(s)->SetArrowStyle(ARight);
  }
  cad->ClearSelection();
  cad->ClearUndo();
  return cad;
}

QColor QtColour(unsigned c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// The same primitives as Graphics View items, in the same z-order.
std::unique_ptr<QGraphicsScene> BuildQt(int count) {
  auto scene = std::make_unique<QGraphicsScene>(0, 0, kWidth, kHeight);
  const QPen pen(Qt::black, 1);
  for (int i = 0; i < count; ++i) {
    const TPrim p = PrimAt(i);
    switch (p.Kind) {
      case 0: {
        QLinearGradient g(p.X, 0, p.X + p.W, 0);
        g.setColorAt(0, QtColour(p.Colour));
        g.setColorAt(1, Qt::white);
        scene->addRect(p.X, p.Y, p.W, p.H, pen, QBrush(g));
        break;
      }
      case 1:
        scene->addEllipse(p.X, p.Y, p.W, p.H, pen, QtColour(p.Colour));
        break;
      case 2: {
        const QLineF line(p.X, p.Y, p.X + p.W, p.Y + p.H);
        scene->addLine(line, pen);
        const QLineF back = QLineF(line.p2(), line.p1());
        QLineF a = back, b = back;
        a.setLength(10), b.setLength(10);
        a.setAngle(back.angle() + 15), b.setAngle(back.angle() - 15);
        scene->addPolygon(QPolygonF({line.p2(), a.p2(), b.p2()}), pen, QBrush(Qt::black));
        break;
      }
      case 3: {
        QPolygonF poly;
        for (const TMyPoint& q : TrianglePoints(p)) poly << QPointF(q.X, q.Y);
        scene->addPolygon(poly, pen, QtColour(p.Colour));
        break;
      }
      default: {
        scene->addRect(p.X, p.Y, p.W, p.H, pen, QtColour(p.Colour));
        QGraphicsSimpleTextItem* t = scene->addSimpleText(QString::fromStdString(TextOf(i)));
        t->setPos(p.X, p.Y);
        break;
      }
    }
  }
  return scene;
}

// Each drawing is built once per size and shared by the cases that read it.
TMyCAD& Ours(int count) {
  static std::map<int, std::unique_ptr<TMyCAD>> drawings;
  auto& d = drawings[count];
  if (!d) d = BuildOurs(count);
  return *d;
}

QGraphicsScene& Qt(int count) {
  static std::map<int, std::unique_ptr<QGraphicsScene>> scenes;
  auto& s = scenes[count];
  if (!s) s = BuildQt(count);
  return *s;
}

TRect PartialRect() {
  const int l = (kWidth - kPartial) / 2, t = (kHeight - kPartial) / 2;
  return Rect(l, t, l + kPartial, t + kPartial);
}

std::vector<TPoint> Queries() {
  std::vector<TPoint> q;
  for (int i = 0; i < kQueries; ++i) q.push_back(TPoint{(i * 617 + 31) % kWidth, (i * 379 + 17) % kHeight});
  return q;
}

// Every case reports the process's CPU time per iteration (manual time): other
// programs sharing the cores then stretch neither side of a ratio, and work Qt
// hands to its pool threads still counts.
double CpuSeconds() {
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

// ---- repaint ----

// Both sides paint before the timing: the figures are those of repainting an
// unchanged drawing, with whatever each side keeps between paints in place (ours
// keeps the pixels of each figure from its second paint on).
void BM_OursRepaint(benchmark::State& state) {
  TMyCAD& cad = Ours(int(state.range(0)));
  for (int i = 0; i < 2; ++i) cad.RenderClipRect(Rect(0, 0, kWidth, kHeight));
  TimeEach(state, [&] {
    cad.RenderClipRect(Rect(0, 0, kWidth, kHeight));
    benchmark::DoNotOptimize(cad.OffscreenBitmap->ScanLine(0));
  });
}

// The first paint of a drawing not painted before, as after opening a file: a zoom
// not used before gives every shape new screen coordinates.
void BM_OursFirstRepaint(benchmark::State& state) {
  TMyCAD& cad = Ours(int(state.range(0)));
  static double zoom = 1.0;
  for (auto _ : state) {
    zoom += 1.0 / 1024;
    cad.SetZoom(zoom);
    const double start = CpuSeconds();
    cad.RenderClipRect(Rect(0, 0, kWidth, kHeight));
    state.SetIterationTime(CpuSeconds() - start);
  }
  cad.SetZoom(1.0);
}

void RenderQt(QGraphicsScene& scene, QImage& image, const QRectF& source) {
  image.fill(Qt::white);
  QPainter painter(&image);
  scene.render(&painter, QRectF(0, 0, image.width(), image.height()), source);
  painter.end();
  benchmark::DoNotOptimize(image.constBits());
}

void BM_QtRepaint(benchmark::State& state) {
  QGraphicsScene& scene = Qt(int(state.range(0)));
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  RenderQt(scene, image, QRectF(0, 0, kWidth, kHeight));
  TimeEach(state, [&] { RenderQt(scene, image, QRectF(0, 0, kWidth, kHeight)); });
}

// As for the full repaint, the timed partial repaints are those of an unchanged
// drawing: ours paints twice before (the second builds the index of paint boxes
// and keeps the figures' pixels).
void BM_OursPartialRepaint(benchmark::State& state) {
  TMyCAD& cad = Ours(int(state.range(0)));
  for (int i = 0; i < 2; ++i) cad.RenderClipRect(PartialRect());
  TimeEach(state, [&] {
    cad.RenderClipRect(PartialRect());
    benchmark::DoNotOptimize(cad.OffscreenBitmap->ScanLine(0));
  });
}

void BM_QtPartialRepaint(benchmark::State& state) {
  QGraphicsScene& scene = Qt(int(state.range(0)));
  QImage image(kPartial, kPartial, QImage::Format_RGB32);
  const TRect r = PartialRect();
  RenderQt(scene, image, QRectF(r.Left, r.Top, kPartial, kPartial));
  TimeEach(state, [&] { RenderQt(scene, image, QRectF(r.Left, r.Top, kPartial, kPartial)); });
}

// ---- the shape under a point ----

// Each iteration asks both sides for the shape under each of the same 64 points.
// Both sides answer one question before the timing, so that the index each keeps
// (built lazily by either) is in place, as it is after the first click.

void BM_OursPick(benchmark::State& state) {
  TMyCAD& cad = Ours(int(state.range(0)));
  const std::vector<TPoint> q = Queries();
  benchmark::DoNotOptimize(cad.FindShapeToPick(cad.Canvas(), q.front()));
  TimeEach(state, [&] {
    for (const TPoint& p : q) benchmark::DoNotOptimize(cad.FindShapeToPick(cad.Canvas(), p));
  });
}

void BM_QtItemAt(benchmark::State& state) {
  QGraphicsScene& scene = Qt(int(state.range(0)));
  const std::vector<TPoint> q = Queries();
  benchmark::DoNotOptimize(scene.itemAt(QPointF(q.front().X, q.front().Y), QTransform()));
  TimeEach(state, [&] {
    for (const TPoint& p : q) benchmark::DoNotOptimize(scene.itemAt(QPointF(p.X, p.Y), QTransform()));
  });
}

// ---- saving, loading and undo ----

std::string TempFileName() { return "/tmp/bench_scene_" + std::to_string(getpid()) + ".drw"; }

void BM_OursSave(benchmark::State& state) {
  TMyCAD& cad = Ours(int(state.range(0)));
  TimeEach(state, [&] {
    TMemoryStream stream;
    cad.SaveToStream(stream);
    benchmark::DoNotOptimize(stream.Memory());
    state.counters["bytes"] = double(stream.Size());
  });
}

// Opening the drawing in an empty control; freeing a drawing already open is timed
// apart (BM_OursLoadOverOpen), since closing it is not part of reading the file.
void BM_OursLoad(benchmark::State& state) {
  const std::string name = TempFileName();
  Ours(int(state.range(0))).SaveToFile(name);
  for (auto _ : state) {
    std::unique_ptr<TMyCAD> cad = NewControl();
    const double start = CpuSeconds();
    if (!cad->LoadFromFile(name)) state.SkipWithError("the drawing did not load");
    state.SetIterationTime(CpuSeconds() - start);
  }
  std::remove(name.c_str());
}

void BM_OursLoadOverOpen(benchmark::State& state) {
  const std::string name = TempFileName();
  Ours(int(state.range(0))).SaveToFile(name);
  std::unique_ptr<TMyCAD> cad = NewControl();
  TimeEach(state, [&] {
    if (!cad->LoadFromFile(name)) state.SkipWithError("the drawing did not load");
  });
  std::remove(name.c_str());
}

// The floor for loading: the file's bytes read in one go and split at each
// record's class-name field, with no shape built.
void BM_ReadAndSplitRecords(benchmark::State& state) {
  const std::string name = TempFileName();
  Ours(int(state.range(0))).SaveToFile(name);
  TimeEach(state, [&] {
    std::ifstream in(name, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<size_t> starts;
    const char* data = bytes.data();
    for (size_t i = 0; i + 3 <= bytes.size(); ++i)
      if (data[i] == 'T' && data[i + 1] == 'M' && data[i + 2] == 'y') starts.push_back(i);
    benchmark::DoNotOptimize(starts.data());
  });
  std::remove(name.c_str());
}

void BM_OursUndoMove1000(benchmark::State& state) {
  TMyCAD& cad = Ours(int(state.range(0)));
  const int count = cad.GetShapeCount();
  for (auto _ : state) {
    TArrMyShape moved;
    for (int i = 0; i < kMoved; ++i) moved.push_back(cad.Shapes[size_t(i) * size_t(count) / kMoved].get());
    cad.SaveUndoStep(moved, "ACT_CHANGE");
    for (TMyShape* s : moved) cad.MoveShapeByCode(s, 5, 3);
    const double start = CpuSeconds();
    cad.Undo();
    state.SetIterationTime(CpuSeconds() - start);
  }
}

// ---- drawings with link lines ----

// Pairs of boxes joined by a link line: a third of the shapes are link lines.
std::unique_ptr<TMyCAD> BuildLinked(int count, bool withLines) {
  std::unique_ptr<TMyCAD> cad = NewControl();
  for (int i = 0; i + 3 <= count; i += 3) {
    const TPrim p = PrimAt(i);
    const float x = std::min(p.X, float(kWidth - 120));
    TMyShape* ends[2] = {};
    for (int k = 0; k < 2; ++k) {
      const float l = x + float(k) * 70;
      const TArrMyPoint box = {{l, p.Y}, {l + 30, p.Y}, {l + 30, p.Y + 20}, {l, p.Y + 20}};
      if (cad->AddShapeByCode(cad.get(), SpRectangle, "", box, 0, "") < 0) return cad;
      ends[k] = cad->GetSelectedShape();
      ends[k]->LinkPoints = {{l + 30, p.Y + 10}, {l, p.Y + 10}};
    }
    if (withLines) cad->AddLinkLineByCode("", ends[0], 0, ends[1], 1);
  }
  cad->ClearSelection();
  cad->ClearUndo();
  return cad;
}

TMyCAD& Linked(int count, bool withLines) {
  static std::map<std::pair<int, bool>, std::unique_ptr<TMyCAD>> drawings;
  auto& d = drawings[{count, withLines}];
  if (!d) d = BuildLinked(count, withLines);
  return *d;
}

void RepaintLinked(benchmark::State& state, bool withLines) {
  TMyCAD& cad = Linked(int(state.range(0)), withLines);
  for (int i = 0; i < 2; ++i) cad.RenderClipRect(Rect(0, 0, kWidth, kHeight));
  TimeEach(state, [&] {
    cad.RenderClipRect(Rect(0, 0, kWidth, kHeight));
    benchmark::DoNotOptimize(cad.OffscreenBitmap->ScanLine(0));
  });
}

void BM_OursRepaintLinked(benchmark::State& state) { RepaintLinked(state, true); }
void BM_OursRepaintUnlinked(benchmark::State& state) { RepaintLinked(state, false); }

void BM_OursBuildLinkedByCode(benchmark::State& state) {
  TimeEach(state, [&] { benchmark::DoNotOptimize(BuildLinked(int(state.range(0)), true)); });
}

#define SIZES Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()
BENCHMARK(BM_OursRepaint)->SIZES;
BENCHMARK(BM_QtRepaint)->SIZES;
BENCHMARK(BM_OursFirstRepaint)->SIZES;
BENCHMARK(BM_OursPartialRepaint)->SIZES;
BENCHMARK(BM_QtPartialRepaint)->SIZES;
BENCHMARK(BM_OursPick)->SIZES;
BENCHMARK(BM_QtItemAt)->SIZES;
BENCHMARK(BM_OursSave)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OursLoad)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OursLoadOverOpen)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ReadAndSplitRecords)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OursUndoMove1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OursRepaintUnlinked)->SIZES;
BENCHMARK(BM_OursRepaintLinked)->SIZES;
BENCHMARK(BM_OursBuildLinkedByCode)->SIZES->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return bench::RunWithRatios(argc, argv,
                              {{"BM_OursRepaint/10000/manual_time", "BM_QtRepaint/10000/manual_time"},
                               {"BM_OursFirstRepaint/10000/manual_time", "BM_QtRepaint/10000/manual_time"},
                               {"BM_OursFirstRepaint/100000/manual_time", "BM_QtRepaint/100000/manual_time"},
                               {"BM_OursRepaint/100000/manual_time", "BM_QtRepaint/100000/manual_time"},
                               {"BM_OursPartialRepaint/10000/manual_time", "BM_QtPartialRepaint/10000/manual_time"},
                               {"BM_OursPartialRepaint/100000/manual_time", "BM_QtPartialRepaint/100000/manual_time"},
                               {"BM_OursPick/10000/manual_time", "BM_QtItemAt/10000/manual_time"},
                               {"BM_OursPick/100000/manual_time", "BM_QtItemAt/100000/manual_time"},
                               {"BM_OursPick/100000/manual_time", "BM_OursPick/10000/manual_time"},
                               {"BM_OursLoad/100000/manual_time", "BM_ReadAndSplitRecords/100000/manual_time"},
                               {"BM_OursRepaintLinked/10000/manual_time", "BM_OursRepaintUnlinked/10000/manual_time"},
                               {"BM_OursRepaintLinked/100000/manual_time", "BM_OursRepaintUnlinked/100000/manual_time"}});
}
