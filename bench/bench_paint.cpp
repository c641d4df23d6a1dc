// Painting a drawing of 10,000 small closed shapes through the control's pipeline
// (off-screen render of the whole control, culling, fill and outline per shape)
// against Qt drawing the same polygons straight onto an image.
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

#include "BenchCommon.h"
#include "control/CAD.h"

namespace {

constexpr int kShapes = 10000;
constexpr int kWidth = 1000;
constexpr int kHeight = 800;

// A filled and outlined quadrilateral, painted the way the box shapes paint.
class TBenchShape : public TMyShape {
 public:
  using TMyShape::TMyShape;
  // Prepares the canvas before building the outline, then fills and outlines it in one call. Each
  // point goes through the shape's screen mapping, as box shapes do.
  void Draw(TCanvas& Canvas) override {
    PrepareCanvas(Canvas);
    TArrPoint outline;
    outline.reserve(Points.size());
    for (int i = 0; i < GetPointCount(); ++i) {
      TMyPoint p;
      GetScreenPoint(i, p);
      outline.push_back(MyPointToPoint(p));
    }
    FillOutline(Canvas, outline, static_cast<int>(outline.size()), true);
  }
};

// Deterministic positions spread over the control.
std::vector<TMyPoint> Corners(int i) {
  // Taking the modulo by the size less 20 keeps each 15 x 12 box inside the control. For example,
  // i = 30 gives x = 1110 % 980 = 130 and y = 1590 % 780 = 30.
  const float x = float((i * 37) % (kWidth - 20));
  const float y = float((i * 53) % (kHeight - 20));
  return {{x, y}, {x + 15, y}, {x + 15, y + 12}, {x, y + 12}};
}

struct TDrawing {
  std::unique_ptr<TMyCAD> CAD;
  TDrawing() {
    CAD = std::make_unique<TMyCAD>(nullptr);
    CAD->SetBounds(0, 0, kWidth, kHeight);
    // With no grid, each render costs only the shapes and background.
    CAD->GridOperation()->SetGridType(gNone);
    for (int i = 0; i < kShapes; ++i) {
      std::unique_ptr<TMyShape> s = std::make_unique<TBenchShape>(CAD.get());
      for (const TMyPoint& p : Corners(i)) s->Points.push_back(p);
      s->Brush()->SetColor(RGB(i % 256, 128, 200));
      // The index matches the shape's position in the list.
      s->ListIndex = i;
      CAD->AddShape(s);
    }
  }
};

void BM_PaintShapes(benchmark::State& state) {
  // The drawing is built before the timed loop, so setting up 10,000 shapes is not measured.
  TDrawing d;
  for (auto _ : state) {
    // The clip rectangle covers the whole control, so every shape passes culling and is painted.
    d.CAD->RenderClipRect(Rect(0, 0, kWidth, kHeight));
    benchmark::DoNotOptimize(d.CAD->OffscreenBitmap->ScanLine(0));
  }
  state.SetItemsProcessed(state.iterations() * kShapes);
}

void BM_QPainterReference(benchmark::State& state) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  std::vector<QPolygon> polygons;
  for (int i = 0; i < kShapes; ++i) {
    QPolygon poly;
    for (const TMyPoint& p : Corners(i)) poly << QPoint(int(p.X), int(p.Y));
    polygons.push_back(poly);
  }
  for (auto _ : state) {
    // Clearing in every iteration matches the render, which repaints its background each time.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    for (int i = 0; i < kShapes; ++i) {
      p.setBrush(QColor(200, 128, i % 256));
      p.drawPolygon(polygons[i]);
    }
    // Ending the painter finishes all drawing before the bits are read.
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetItemsProcessed(state.iterations() * kShapes);
}

BENCHMARK(BM_PaintShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterReference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform lets the benchmark run without a display, and the application exists
  // before any control is made.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return bench::RunWithRatios(argc, argv, {{"BM_PaintShapes", "BM_QPainterReference"}});
}
