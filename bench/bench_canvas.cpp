// The canvas sits on every painting path: a paint of a drawing is thousands of small
// rectangles and polylines. Each case draws the same 10,000 figures through TCanvas
// and through a raw QPainter on the same kind of image, in the same run; the closing
// lines print our time divided by the raw painter's.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPoint>

#include <cstdlib>
#include <vector>

#include "BenchCommon.h"
#include "graphics/Canvas.h"

namespace {

constexpr int kFigures = 10000;
constexpr int kSize = 512;

struct TFigure {
  int x, y, w, h;
};

std::vector<TFigure> MakeFigures() {
  std::vector<TFigure> figs;
  figs.reserve(kFigures);
  for (int i = 0; i < kFigures; ++i)
    figs.push_back({(i * 37) % (kSize - 24), (i * 91) % (kSize - 24), 4 + (i * 7) % 20, 4 + (i * 13) % 20});
  return figs;
}

// Five-point zigzags of short segments in every direction.
std::vector<std::vector<TPoint>> MakePolylines() {
  std::vector<std::vector<TPoint>> lines;
  lines.reserve(kFigures);
  for (const TFigure& f : MakeFigures())
    lines.push_back({{f.x, f.y}, {f.x + f.w, f.y + 3}, {f.x + 2, f.y + f.h}, {f.x + f.w, f.y + f.h}, {f.x, f.y + 5}});
  return lines;
}

void BM_CanvasRectangles(benchmark::State& state) {
  const auto figs = MakeFigures();
  TQImageTarget target(kSize, kSize);
  TCanvas canvas(&target);
  canvas.Pen().SetColor(clNavy);
  canvas.Brush().SetColor(clYellow);
  for (auto _ : state) {
    for (const TFigure& f : figs) canvas.Rectangle(f.x, f.y, f.x + f.w, f.y + f.h);
    canvas.ReleaseDevice();
  }
  state.SetItemsProcessed(state.iterations() * kFigures);
}

// Reference: the same rectangles, pen and brush straight on a QPainter.
void BM_QPainterRectangles(benchmark::State& state) {
  const auto figs = MakeFigures();
  QImage image(kSize, kSize, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (auto _ : state) {
    QPainter p(&image);
    p.setPen(QPen(QColor(0, 0, 128), 0));
    p.setBrush(QColor(255, 255, 0));
    for (const TFigure& f : figs) p.drawRect(QRect(f.x, f.y, f.w - 1, f.h - 1));
  }
  state.SetItemsProcessed(state.iterations() * kFigures);
}

void BM_CanvasXorRubberBands(benchmark::State& state) {
  const auto figs = MakeFigures();
  TQImageTarget target(kSize, kSize);
  TCanvas canvas(&target);
  canvas.Brush().SetStyle(bsClear);
  canvas.Pen().SetColor(clWhite);
  canvas.Pen().SetStyle(psDot);
  canvas.Pen().SetMode(pmXor);
  for (auto _ : state) {
    for (const TFigure& f : figs) canvas.Rectangle(f.x, f.y, f.x + f.w, f.y + f.h);
    canvas.ReleaseDevice();
  }
  state.SetItemsProcessed(state.iterations() * kFigures);
}

// Reference: dotted XOR outlines through Qt's own dashed cosmetic pen.
void BM_QPainterXorRubberBands(benchmark::State& state) {
  const auto figs = MakeFigures();
  QImage image(kSize, kSize, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPen pen(Qt::white, 0);
  pen.setDashPattern({3, 3});
  for (auto _ : state) {
    QPainter p(&image);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (const TFigure& f : figs) p.drawRect(QRect(f.x, f.y, f.w - 1, f.h - 1));
  }
  state.SetItemsProcessed(state.iterations() * kFigures);
}

void BM_CanvasPolylines(benchmark::State& state) {
  const auto lines = MakePolylines();
  TQImageTarget target(kSize, kSize);
  TCanvas canvas(&target);
  canvas.Pen().SetColor(clMaroon);
  for (auto _ : state) {
    for (const auto& line : lines) canvas.Polyline(line);
    canvas.ReleaseDevice();
  }
  state.SetItemsProcessed(state.iterations() * kFigures);
}

// Reference: the same polylines through QPainter::drawPolyline.
void BM_QPainterPolylines(benchmark::State& state) {
  const auto lines = MakePolylines();
  std::vector<std::vector<QPoint>> qlines;
  for (const auto& line : lines) {
    std::vector<QPoint> q;
    for (const TPoint& p : line) q.emplace_back(p.X, p.Y);
    qlines.push_back(std::move(q));
  }
  QImage image(kSize, kSize, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (auto _ : state) {
    QPainter p(&image);
    QPen pen(QColor(128, 0, 0), 0);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    for (const auto& line : qlines) p.drawPolyline(line.data(), int(line.size()));
  }
  state.SetItemsProcessed(state.iterations() * kFigures);
}

// A filled polygon whose points zigzag from the top of a 2048-px page to its bottom
// and back: every edge crosses every row, where Qt's fill costs the square of the
// crossings per row. The canvas's own scanlines against QPainter's fill of the same
// polygon; the 2,000-point one only against its goal, Qt taking seconds for it.
constexpr int kPage = 2048;

std::vector<TPoint> MakeZigzag(int points) {
  std::vector<TPoint> zigzag;
  for (int i = 0; i < points; ++i) zigzag.push_back({i * (kPage - 1) / (points - 1), i % 2 ? kPage - 1 : 0});
  return zigzag;
}

void BM_CanvasZigzagFill(benchmark::State& state) {
  const auto zigzag = MakeZigzag(int(state.range(0)));
  TQImageTarget target(kPage, kPage);
  TCanvas canvas(&target);
  canvas.Pen().SetStyle(psClear);
  canvas.Brush().SetColor(clGreen);
  for (auto _ : state) {
    canvas.Polygon(zigzag);
    canvas.ReleaseDevice();
  }
}

// Reference: QPainter::drawPolygon, aliased and odd-even, on the same kind of image.
void BM_QPainterZigzagFill(benchmark::State& state) {
  std::vector<QPoint> zigzag;
  for (const TPoint& p : MakeZigzag(int(state.range(0)))) zigzag.emplace_back(p.X, p.Y);
  QImage image(kPage, kPage, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (auto _ : state) {
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 128, 0));
    p.drawPolygon(zigzag.data(), int(zigzag.size()), Qt::OddEvenFill);
  }
}

BENCHMARK(BM_CanvasZigzagFill)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterZigzagFill)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK(BM_CanvasRectangles);
BENCHMARK(BM_QPainterRectangles);
BENCHMARK(BM_CanvasXorRubberBands);
BENCHMARK(BM_QPainterXorRubberBands);
BENCHMARK(BM_CanvasPolylines);
BENCHMARK(BM_QPainterPolylines);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  return bench::RunWithRatios(argc, argv,
                              {{"BM_CanvasRectangles", "BM_QPainterRectangles"},
                               {"BM_CanvasXorRubberBands", "BM_QPainterXorRubberBands"},
                               {"BM_CanvasPolylines", "BM_QPainterPolylines"},
                               {"BM_CanvasZigzagFill/500", "BM_QPainterZigzagFill/500/iterations:2", 4},
                               {.Ours = "BM_CanvasZigzagFill/2000", .Reference = nullptr, .Goal = 1,
                                .What = "of the 50 ms goal", .Fixed = 50}});
}
