// A large dense drawing (boxes, ellipses, lines with arrow heads, triangles and
// texts on a 1920 x 1080 page) built through the control's public calls, and the
// same primitives as Graphics View items (scene/SceneDrawing.h), drawing the same
// ink. Printed side by side: full, first and partial repaints (and the full repaint
// with gradient boxes) and the shape under a point; through the real control in a
// scroll area against a QGraphicsView (scene/SceneControl.cpp): a zoom step, a
// partial repaint, a drag step, scrolling and opening a file. A sparse drawing on a
// page larger than the window, with rectangles joined by link lines, in the
// designer's own scroll box (scene/SceneSparse.h, scene/SceneDesigner.cpp): a zoom
// step, scrolling, moving a linked rectangle, building by code. Peak memory of both
// drawings (scene/SceneMemory.cpp). Then our own figures for saving, loading,
// undoing a move of 1000 shapes, and drawings of which a third are link lines.
#include <QApplication>
#include <QDir>
#include <QImage>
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

#include "BenchCommon.h"
#include "control/CAD.h"
#include "scene/SceneDrawing.h"
#include "scene/SceneMemory.h"
#include "scene/SceneDesigner.h"
#include "scene/ScenePictures.h"
#include "scene/SceneSparse.h"

using namespace scene;

namespace {

constexpr int kPartial = 200;  // side of the partial repaint
constexpr int kQueries = 64;
constexpr int kMoved = 1000;

TRect PartialRect() {
  const int l = (kWidth - kPartial) / 2, t = (kHeight - kPartial) / 2;
  return Rect(l, t, l + kPartial, t + kPartial);
}

// The k-th partial repaint at a new spot, spread over the page.
TRect NewSpot(int k) {
  const int l = 13 + (k * 397) % (kWidth - kPartial - 20), t = 7 + (k * 211) % (kHeight - kPartial - 10);
  return Rect(l, t, l + kPartial, t + kPartial);
}

std::vector<TPoint> Queries() {
  std::vector<TPoint> q;
  for (int i = 0; i < kQueries; ++i) q.push_back(TPoint{(i * 617 + 31) % kWidth, (i * 379 + 17) % kHeight});
  return q;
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
// not used before gives every shape new screen coordinates. Both sides step through
// the same zooms (1 + k/1024), never the identity, which Qt paints by a faster path.
// Setting our zoom is timed with the paint, as the reference's transform is.
double FirstPaintZoom(int& k) { return 1.0 + ++k / 1024.0; }

void BM_OursFirstRepaint(benchmark::State& state) {
  TMyCAD& cad = Ours(int(state.range(0)));
  static int k = 0;
  for (auto _ : state) {
    const double zoom = FirstPaintZoom(k);
    const double start = CpuSeconds();
    cad.SetZoom(zoom);
    cad.RenderClipRect(Rect(0, 0, kWidth, kHeight));
    state.SetIterationTime(CpuSeconds() - start);
  }
  cad.SetZoom(1.0);
}

void RenderQt(QGraphicsScene& scene, QImage& image, const QRectF& source) {
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHints(QtRenderHints());
  scene.render(&painter, QRectF(0, 0, image.width(), image.height()), source);
  painter.end();
  benchmark::DoNotOptimize(image.constBits());
}

void BM_QtRepaint(benchmark::State& state) {
  QGraphicsScene& scene = *Theirs(int(state.range(0))).Scene;
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  RenderQt(scene, image, QRectF(0, 0, kWidth, kHeight));
  TimeEach(state, [&] { RenderQt(scene, image, QRectF(0, 0, kWidth, kHeight)); });
}

// The same with the boxes showing a gradient: ours keeps each box's turned gradient
// image, Qt fills a linear gradient anew.
void BM_OursRepaintGradients(benchmark::State& state) {
  TMyCAD& cad = Ours(int(state.range(0)), true);
  for (int i = 0; i < 2; ++i) cad.RenderClipRect(Rect(0, 0, kWidth, kHeight));
  TimeEach(state, [&] {
    cad.RenderClipRect(Rect(0, 0, kWidth, kHeight));
    benchmark::DoNotOptimize(cad.OffscreenBitmap->ScanLine(0));
  });
}

void BM_QtRepaintGradients(benchmark::State& state) {
  QGraphicsScene& scene = *Theirs(int(state.range(0)), true).Scene;
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  RenderQt(scene, image, QRectF(0, 0, kWidth, kHeight));
  TimeEach(state, [&] { RenderQt(scene, image, QRectF(0, 0, kWidth, kHeight)); });
}

void BM_QtFirstRepaint(benchmark::State& state) {
  QGraphicsScene& scene = *Theirs(int(state.range(0))).Scene;
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  static int k = 0;
  for (auto _ : state) {
    const double zoom = FirstPaintZoom(k);
    const double start = CpuSeconds();
    RenderQt(scene, image, QRectF(0, 0, kWidth / zoom, kHeight / zoom));
    state.SetIterationTime(CpuSeconds() - start);
  }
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
  QGraphicsScene& scene = *Theirs(int(state.range(0))).Scene;
  QImage image(kPartial, kPartial, QImage::Format_RGB32);
  const TRect r = PartialRect();
  RenderQt(scene, image, QRectF(r.Left, r.Top, kPartial, kPartial));
  TimeEach(state, [&] { RenderQt(scene, image, QRectF(r.Left, r.Top, kPartial, kPartial)); });
}

// A partial repaint at a spot not repainted before, after the whole drawing was
// painted twice at the same zoom (what a changed shape or an uncovered window asks).
void BM_OursPartialNewSpot(benchmark::State& state) {
  TMyCAD& cad = Ours(int(state.range(0)));
  for (int i = 0; i < 2; ++i) cad.RenderClipRect(Rect(0, 0, kWidth, kHeight));
  static int k = 0;
  for (auto _ : state) {
    const TRect r = NewSpot(k++);
    const double start = CpuSeconds();
    cad.RenderClipRect(r);
    state.SetIterationTime(CpuSeconds() - start);
  }
}

void BM_QtPartialNewSpot(benchmark::State& state) {
  QGraphicsScene& scene = *Theirs(int(state.range(0))).Scene;
  QImage image(kPartial, kPartial, QImage::Format_RGB32);
  RenderQt(scene, image, QRectF(0, 0, kWidth, kHeight));
  static int k = 0;
  for (auto _ : state) {
    const TRect r = NewSpot(k++);
    const double start = CpuSeconds();
    RenderQt(scene, image, QRectF(r.Left, r.Top, kPartial, kPartial));
    state.SetIterationTime(CpuSeconds() - start);
  }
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
  QGraphicsScene& scene = *Theirs(int(state.range(0))).Scene;
  const std::vector<TPoint> q = Queries();
  benchmark::DoNotOptimize(scene.itemAt(QPointF(q.front().X, q.front().Y), QTransform()));
  TimeEach(state, [&] {
    for (const TPoint& p : q) benchmark::DoNotOptimize(scene.itemAt(QPointF(p.X, p.Y), QTransform()));
  });
}

// ---- saving, loading and undo ----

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
  const std::string name = TempFileName("load");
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
  const std::string name = TempFileName("load");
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
  const std::string name = TempFileName("load");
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
BENCHMARK(BM_OursRepaintGradients)->SIZES;
BENCHMARK(BM_QtRepaintGradients)->SIZES;
BENCHMARK(BM_OursFirstRepaint)->SIZES;
BENCHMARK(BM_QtFirstRepaint)->SIZES;
BENCHMARK(BM_OursPartialRepaint)->SIZES;
BENCHMARK(BM_QtPartialRepaint)->SIZES;
BENCHMARK(BM_OursPartialNewSpot)->SIZES;
BENCHMARK(BM_QtPartialNewSpot)->SIZES;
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

// Paints a small drawing on both sides at two zooms and prints the share of pixels
// each inks and the share where the two pictures differ (edge pixels of slanted
// and round outlines and glyphs that the two rasterizers place apart), so that every run shows
// that both sides draw alike; with a directory, the pictures go there as well.
bool CompareSides(const QString& dir) {
  constexpr int kCount = 2000;
  std::unique_ptr<TMyCAD> cad = BuildOurs(kCount);
  TQtDrawing qt = BuildQt(kCount);
  if (!dir.isEmpty()) QDir().mkpath(dir);
  std::printf("both sides, %d shapes:", kCount);
  for (double zoom : {1.0, 2.5}) {
    cad->SetZoom(zoom);
    cad->RenderClipRect(Rect(0, 0, kWidth, kHeight));
    const QImage ours = cad->OffscreenBitmap->ToImage().convertToFormat(QImage::Format_RGB32);
    QImage theirs(kWidth, kHeight, QImage::Format_RGB32);
    RenderQt(*qt.Scene, theirs, QRectF(0, 0, kWidth / zoom, kHeight / zoom));
    int64_t oursInk = 0, theirInk = 0, differ = 0;
    for (int y = 0; y < kHeight; ++y) {
      const QRgb* a = reinterpret_cast<const QRgb*>(ours.constScanLine(y));
      const QRgb* b = reinterpret_cast<const QRgb*>(theirs.constScanLine(y));
      for (int x = 0; x < kWidth; ++x) {
        oursInk += (a[x] & 0xFFFFFF) != 0xFFFFFF;
        theirInk += (b[x] & 0xFFFFFF) != 0xFFFFFF;
        // Gradients are stepped differently on each side: a few levels are no difference.
        differ += std::abs(qRed(a[x]) - qRed(b[x])) > 8 || std::abs(qGreen(a[x]) - qGreen(b[x])) > 8 ||
                  std::abs(qBlue(a[x]) - qBlue(b[x])) > 8;
      }
    }
    const double all = double(kWidth) * kHeight / 100;
    std::printf(" at zoom %g ours inks %.2f%% of the pixels, QGV %.2f%%, %.2f%% differ by more than 8 levels;", zoom, double(oursInk) / all,
                double(theirInk) / all, double(differ) / all);
    if (!dir.isEmpty()) {
      const QString tag = QString::number(zoom);
      ours.save(dir + "/ours-" + tag + ".png");
      theirs.save(dir + "/qgv-" + tag + ".png");
    }
  }
  std::printf("\n");
  // The sparse drawing of the designer cases, checked as those cases check it (each
  // of them fails on its own when its sides differ).
  constexpr int kSparse = 20000;
  for (TCaptions captions : kAllCaptions) {
    std::printf("both sides, sparse, %s, %d shapes:", CaptionsName(captions), kSparse);
    for (double zoom : {1.0, 1.2, 2.0, 4.0}) {
      QImage ours, theirs;
      SparsePictures(kSparse, captions, zoom, ours, theirs);
      const TPictureMatch m = MatchPictures(ours, theirs);
      std::printf(" at zoom %g ours inks %.2f%% (edges %.2f%%), QGV %.2f%% (edges %.2f%%), %.2f%% differ%s%s;", zoom,
                  100 * m.OursInk, 100 * m.OursEdges, 100 * m.TheirInk, 100 * m.TheirEdges, 100 * m.Differ,
                  m.Alike ? "" : ": ", m.Why.c_str());
      if (!dir.isEmpty()) {
        const QString tag = QString::number(int(captions)) + "-" + QString::number(zoom);
        ours.save(dir + "/sparse-ours-" + tag + ".png");
        theirs.save(dir + "/sparse-qgv-" + tag + ".png");
      }
    }
    std::printf("\n");
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (IsMemoryChild(argc, argv)) return RunMemoryChild(argc, argv);
  if (argc == 2 && std::strncmp(argv[1], "--scene-images=", 15) == 0) return CompareSides(QString(argv[1] + 15)) ? 0 : 1;
  constexpr double kFirst = 1.0, kPartialGoal = 1.0, kZoomGoal = 1.0, kDragGoal = 2.0, kRepaintGoal = 0.8,
                   kScrollGoal = 1.0, kFileGoal = 1.0, kMemoryGoal = 1.1, kHostGoal = 1.0, kBuildLinear = 6.0,
                   kBuildSecond = 1.0, kOneSecond = 1000;  // ms, the unit of the cases
  std::vector<bench::TRatio> ratios = {{"BM_OursRepaint/10000/manual_time", "BM_QtRepaint/10000/manual_time", 2, kRepaintGoal, nullptr,
        "full repaint, unchanged drawing, 10k"},
       {"BM_OursRepaint/100000/manual_time", "BM_QtRepaint/100000/manual_time", 2, kRepaintGoal, nullptr,
        "full repaint, unchanged drawing, 100k"},
       {"BM_OursRepaintGradients/10000/manual_time", "BM_QtRepaintGradients/10000/manual_time", 2, 0, nullptr,
        "full repaint, unchanged drawing with gradient boxes, 10k"},
       {"BM_OursRepaintGradients/100000/manual_time", "BM_QtRepaintGradients/100000/manual_time", 2, 0, nullptr,
        "full repaint, unchanged drawing with gradient boxes, 100k"},
       {"BM_OursFirstRepaint/10000/manual_time", "BM_QtFirstRepaint/10000/manual_time", 2, kFirst, nullptr,
        "first paint at a new zoom with SetZoom, 10k"},
       {"BM_OursFirstRepaint/100000/manual_time", "BM_QtFirstRepaint/100000/manual_time", 2, kFirst, nullptr,
        "first paint at a new zoom with SetZoom, 100k"},
       {"BM_OursPartialNewSpot/10000/manual_time", "BM_QtPartialNewSpot/10000/manual_time", 2, kPartialGoal,
        nullptr, "partial repaint 200 x 200 at a new spot, 10k"},
       {"BM_OursPartialNewSpot/100000/manual_time", "BM_QtPartialNewSpot/100000/manual_time", 2, kPartialGoal,
        nullptr, "partial repaint 200 x 200 at a new spot, 100k"},
       {"BM_OursPartialRepaint/10000/manual_time", "BM_QtPartialRepaint/10000/manual_time", 2, 0, nullptr,
        "partial repaint 200 x 200 at the same spot, 10k"},
       {"BM_OursPartialRepaint/100000/manual_time", "BM_QtPartialRepaint/100000/manual_time", 2, 0, nullptr,
        "partial repaint 200 x 200 at the same spot, 100k"},
       {"BM_ZoomStepInTurns/10000/manual_time", "BM_ZoomStepInTurns/10000/manual_time", 2, 0, "ours_ms/qt_ms",
        "control: zoom step 2 -> a new zoom near 4, in turns, 10k"},
       {"BM_ZoomStepInTurns/100000/manual_time", "BM_ZoomStepInTurns/100000/manual_time", 2, kZoomGoal,
        "ours_ms/qt_ms", "control: zoom step 2 -> a new zoom near 4, in turns, 100k"},
       {"BM_PartialInViewInTurns/10000/manual_time", "BM_PartialInViewInTurns/10000/manual_time", 2, kPartialGoal,
        "ours_ms/qt_ms", "control: invalidate 200 x 200 at a new spot and paint, in turns, 10k"},
       {"BM_PartialInViewInTurns/100000/manual_time", "BM_PartialInViewInTurns/100000/manual_time", 2, kPartialGoal,
        "ours_ms/qt_ms", "control: invalidate 200 x 200 at a new spot and paint, in turns, 100k"},
       {"BM_OursDragStep/10000/manual_time", "BM_QtDragStep/10000/manual_time", 2, kDragGoal, nullptr,
        "control: drag step with release / changed region's repaint, 10k"},
       {"BM_OursDragStep/100000/manual_time", "BM_QtDragStep/100000/manual_time", 2, kDragGoal, nullptr,
        "control: drag step with release / changed region's repaint, 100k"},
       {"BM_ScrollInTurns/10000/manual_time", "BM_ScrollInTurns/10000/manual_time", 2, kScrollGoal,
        "ours_ms/qt_ms", "control: scroll by 1-50 px, both views in turns, 10k"},
       {"BM_ScrollInTurns/100000/manual_time", "BM_ScrollInTurns/100000/manual_time", 2, kScrollGoal,
        "ours_ms/qt_ms", "control: scroll by 1-50 px, both views in turns, 100k"},
       {"BM_OursFileToPicture/10000/manual_time", "BM_QtFileToPicture/10000/manual_time", 2, 0, nullptr,
        "control: file to first picture / scene build and first paint, 10k"},
       {"BM_OursFileToPicture/100000/manual_time", "BM_QtFileToPicture/100000/manual_time", 2, kFileGoal, nullptr,
        "control: file to first picture / scene build and first paint, 100k"},
       {"BM_OursPeakMemory/10000/iterations:1/repeats:1/manual_time",
        "BM_QtPeakMemory/10000/iterations:1/repeats:1/manual_time", 2, 0, "peak_MB",
        "peak memory after 20 repaints at 5 zooms, 10k"},
       {"BM_OursPeakMemory/100000/iterations:1/repeats:1/manual_time",
        "BM_QtPeakMemory/100000/iterations:1/repeats:1/manual_time", 2, kMemoryGoal, "peak_MB",
        "peak memory after 20 repaints at 5 zooms, 100k"},
       {"BM_OursHostMoveLinked/20000/manual_time", "BM_QtHostMoveLinked/20000/manual_time", 2, 0, nullptr,
        "designer host, sparse: move a linked rectangle / item moved and its link path laid again, 20k"},
       {"BM_OursHostMoveLinked/100000/manual_time", "BM_QtHostMoveLinked/100000/manual_time", 2, kHostGoal, nullptr,
        "designer host, sparse: move a linked rectangle / item moved and its link path laid again, 100k"},
       {"BM_OursHostPeakMemory/20000/iterations:1/repeats:1/manual_time",
        "BM_QtHostPeakMemory/20000/iterations:1/repeats:1/manual_time", 2, kMemoryGoal, "peak_MB",
        "designer host, sparse: peak memory after 20 repaints at 5 zooms, 20k"},
       {"BM_OursHostPeakMemory/100000/iterations:1/repeats:1/manual_time",
        "BM_QtHostPeakMemory/100000/iterations:1/repeats:1/manual_time", 2, kMemoryGoal, "peak_MB",
        "designer host, sparse: peak memory after 20 repaints at 5 zooms, 100k"},
       {"BM_OursBuildSparseByCode/20000/iterations:1/manual_time",
        "BM_QtBuildSparse/20000/iterations:1/manual_time", 2, kHostGoal, nullptr,
        "designer host, sparse: building by code / QGV's scene build, 20k"},
       {"BM_OursBuildSparseByCode/100000/iterations:1/manual_time",
        "BM_QtBuildSparse/100000/iterations:1/manual_time", 2, kHostGoal, nullptr,
        "designer host, sparse: building by code / QGV's scene build, 100k"},
       {"BM_OursBuildSparseByCode/100000/iterations:1/manual_time", nullptr, 2, kBuildSecond, nullptr,
        "seconds to build the sparse drawing's 100k linked shapes by code", kOneSecond},
       {"BM_OursBuildSparseByCode/100000/iterations:1/manual_time",
        "BM_OursBuildSparseByCode/20000/iterations:1/manual_time", 2, kBuildLinear, nullptr,
        "building by code, 100k / 20k: 5 when linear"},
       {"BM_OursPick/10000/manual_time", "BM_QtItemAt/10000/manual_time"},
       {"BM_OursPick/100000/manual_time", "BM_QtItemAt/100000/manual_time"},
       {"BM_OursPick/100000/manual_time", "BM_OursPick/10000/manual_time"},
       {"BM_OursLoad/100000/manual_time", "BM_ReadAndSplitRecords/100000/manual_time"},
       {"BM_OursRepaintLinked/10000/manual_time", "BM_OursRepaintUnlinked/10000/manual_time"},
       {"BM_OursRepaintLinked/100000/manual_time", "BM_OursRepaintUnlinked/100000/manual_time"}};
  for (const bench::TRatio& r : HostRatios()) ratios.push_back(r);
  return bench::RunWithRatios(argc, argv, ratios, [] { return CompareSides(QString()); }, PrintHostTable);
}
