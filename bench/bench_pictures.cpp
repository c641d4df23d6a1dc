// Pictures at their worst: a metafile that sends the converter into a loop, metafiles
// of a million records, one large picture given to a thousand image shapes, and
// eight large filtered pictures repainted. Each case runs once per iteration; under
// GNU time (--benchmark_filter=<case>) it gives the peak memory of that case too.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BenchCommon.h"
#include "control/CAD.h"
#include "output/MetafileRender.h"
#include "shapes/Image.h"

namespace {

// Size of the control in the image cases, and the rectangle every repaint asks for.
constexpr int kWidth = 1000;
constexpr int kHeight = 800;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector, since the
// stream yields nothing.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Appends v low byte first; for example, 0x1234 appends 0x34 and then 0x12.
void Le16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
// Builds on Le16 with the low half first, so 0x00010203 appends 03 02 01 00.
void Le32(std::vector<uint8_t>& b, uint32_t v) {
  Le16(b, uint16_t(v));
  Le16(b, uint16_t(v >> 16));
}

// A plain metafile of Count line records (a zigzag over the picture), or an enhanced one.
std::vector<uint8_t> ManyRecords(bool Emf, int Count) {
  std::vector<uint8_t> b;
  if (!Emf) {
    for (uint16_t v : {1, 9, 0x0300}) Le16(b, v);
    // The total size counts 16-bit words: 9 for the header written here, 5 for each line record
    // and 3 for the closing record. For Count = 2 that is 9 + 10 + 3 = 22 words, or 44 bytes.
    Le32(b, 9 + 5 * uint32_t(Count) + 3);
    Le16(b, 0);
    Le32(b, 5);
    Le16(b, 0);
    for (int i = 0; i < Count; ++i) {
      Le32(b, 5);
      Le16(b, 0x0213);  // line to (y, x)
      // y alternates between 0 and 1000 while x climbs by one, wrapping after 999; record 3, for
      // example, goes to (3, 1000).
      Le16(b, uint16_t(i % 2 ? 1000 : 0));
      Le16(b, uint16_t(i % 1000));
    }
    Le32(b, 3);
    Le16(b, 0);
    return b;
  }
  // The sizes are in bytes: a 108-byte header, 16 bytes for each line record and 20 for the
  // closing record, matching the size field each record carries.
  const uint32_t header = 108, size = header + 16 * uint32_t(Count) + 20;
  Le32(b, 1);
  Le32(b, header);
  // The record count, Count + 2, covers the header, the lines and the closing record.
  for (uint32_t v : {0u, 0u, 95u, 95u, 0u, 0u, 2540u, 2540u, 0x464D4520u, 0x10000u, size, uint32_t(Count) + 2})
    Le32(b, v);
  Le16(b, 1);
  Le16(b, 0);
  for (uint32_t v : {0u, 0u, 0u, 96u, 96u, 25u, 25u, 0u, 0u, 0u, 25400u, 25400u}) Le32(b, v);
  // x wraps after 95 and y alternates between 0 and 95.
  for (int i = 0; i < Count; ++i)
    for (uint32_t v : {54u, 16u, uint32_t(i % 96), i % 2 ? 95u : 0u}) Le32(b, v);  // line to (x, y)
  for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) Le32(b, v);
  return b;
}

std::vector<uint8_t> SmallEmf() { return ManyRecords(true, 10); }

// Only EInvalidGraphic is caught, so a picture the converter rejects still completes its
// iteration; any other exception propagates.
void Render(benchmark::State& state, const std::vector<uint8_t>& bytes) {
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(RenderMetafile(bytes).width());
    } catch (const EInvalidGraphic&) {
    }
  }
}

void BM_MetafileSmall(benchmark::State& state) { Render(state, SmallEmf()); }
void BM_MetafileLoops164(benchmark::State& state) {
  Render(state, FileBytes(std::string(BENCH_FIXTURES_DIR) + "/hostile/wmf_loops_164.wmf"));
}
void BM_MetafileMillionRecordsEmf(benchmark::State& state) { Render(state, ManyRecords(true, 1000000)); }
void BM_MetafileMillionRecordsWmf(benchmark::State& state) { Render(state, ManyRecords(false, 1000000)); }

// A control of kWidth x kHeight holding Count image shapes given one Side x Side picture.
std::unique_ptr<TMyCAD> ImageDrawing(int Count, int Side, bool Filtered) {
  auto cad = std::make_unique<TMyCAD>(nullptr);
  cad->SetBounds(0, 0, kWidth, kHeight);
  auto picture = std::make_unique<TBitmap>(Side, Side, pf24bit);
  picture->Canvas().Brush().SetColor(RGB(200, 100, 50));
  picture->Canvas().FillRect(Rect(0, Side / 2, Side, Side));
  picture->Canvas().ReleaseDevice();
  for (int i = 0; i < Count; ++i) {
    // Shapes are 50 wide on a 20 pitch, so neighbours overlap. There are 40 per row and 30 rows
    // before the pattern repeats: i = 1205 gives x = 100 and y = 0, the same spot as i = 5.
    const float x = float(i % 40) * 20, y = float(i / 40 % 30) * 20;
    std::unique_ptr<TMyShape> shape = cad->CreateShapeByClassName("TMyImage", cad.get());
    for (const TMyPoint p : {TMyPoint{x, y}, TMyPoint{x + 50, y}, TMyPoint{x + 50, y + 50}, TMyPoint{x, y + 50}})
      shape->AddMyPoint(p);
    shape->GetBoundsPoint(4, shape->Centre);
    shape->ListIndex = cad->GetShapeCount();
    shape->Number = cad->NextShapeNumber;
    // The raw pointer is taken before AddShape, because the unique_ptr is handed to the control
    // and cannot be relied on afterwards.
    TMyShape* added = shape.get();
    cad->AddShape(shape);
    // Any shape that did not take the picture, or took it at another width, ends the run, so no
    // case measures a drawing built differently.
    if (!cad->SetImageBitmapByNumber(added->Number, picture.get()) ||
        static_cast<TMyImage*>(added)->Bitmap()->Width() != Side)
      std::abort();
    if (Filtered) {
      auto* image = static_cast<TMyImage*>(added);
      image->SetGrayScale(true);
      // The brightness differs for each shape, so no two filtered results are alike.
      image->SetBrightness(10 + i);
    }
  }
  return cad;
}

void BM_SharedPictureSetUp(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ImageDrawing(1000, 1024, false)->GetShapeCount());
}

void BM_SharedPicturePaint(benchmark::State& state) {
  std::unique_ptr<TMyCAD> cad = ImageDrawing(1000, 1024, false);
  for (auto _ : state) cad->RenderClipRect(Rect(0, 0, kWidth, kHeight));
}

void BM_SharedPictureSaveAndLoad(benchmark::State& state) {
  std::unique_ptr<TMyCAD> cad = ImageDrawing(state.range(0), 1024, false);
  // The name carries the argument, so the 100- and 1000-shape runs write separate files.
  const std::string name = "/tmp/bench_pictures_" + std::to_string(state.range(0)) + ".qirn";
  for (auto _ : state) {
    if (!cad->SaveToFile(name)) state.SkipWithError("save failed");
    // The size is reported in MiB, after dividing by 2^20.
    state.counters["file_MB"] = double(std::filesystem::file_size(name)) / (1 << 20);
    TMyCAD back(nullptr);
    back.SetBounds(0, 0, kWidth, kHeight);
    if (!back.LoadFromFile(name)) state.SkipWithError("load failed");
    state.counters["loaded"] = back.GetShapeCount();
  }
  std::remove(name.c_str());
}

void BM_FilteredRepaint(benchmark::State& state) {
  std::unique_ptr<TMyCAD> cad = ImageDrawing(8, 5792, true);
  cad->RenderClipRect(Rect(0, 0, kWidth, kHeight));  // the first paint filters
  for (auto _ : state) cad->RenderClipRect(Rect(0, 0, kWidth, kHeight));
}

void BM_UnfilteredRepaint(benchmark::State& state) {
  std::unique_ptr<TMyCAD> cad = ImageDrawing(8, 5792, false);
  // This untimed first paint mirrors the one in BM_FilteredRepaint, so both sides time only
  // repaints.
  cad->RenderClipRect(Rect(0, 0, kWidth, kHeight));
  for (auto _ : state) cad->RenderClipRect(Rect(0, 0, kWidth, kHeight));
}

BENCHMARK(BM_MetafileSmall)->Unit(benchmark::kMillisecond);
// Single iterations keep the heaviest inputs to one run, which also keeps the peak memory per case
// readable.
BENCHMARK(BM_MetafileLoops164)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MetafileMillionRecordsEmf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MetafileMillionRecordsWmf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SharedPictureSetUp)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SharedPicturePaint)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SharedPictureSaveAndLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(100)->Arg(1000);
BENCHMARK(BM_FilteredRepaint)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UnfilteredRepaint)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform must be set before QApplication is built, so the run needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Each ratio divides a case by its reference: the looping file by the small one, and the
  // filtered repaint by the unfiltered one.
  return bench::RunWithRatios(
      argc, argv,
      {{"BM_MetafileLoops164", "BM_MetafileSmall", 1, 0, nullptr, "a looping 164-byte file against a small one"},
       {"BM_FilteredRepaint", "BM_UnfilteredRepaint", 2, 0, nullptr, "eight filtered 5792^2 pictures, repaint"}});
}
