// Reading and writing 1000 x 1000 24-bit BMP files with our codec, measured against
// Qt's own BMP reader and writer on the same bytes in the same run; the closing
// lines print our time divided by Qt's.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <vector>

#include "BenchCommon.h"
#include "graphics/Bitmap.h"
#include "graphics/BmpCodec.h"
#include "io/Streams.h"

namespace {

constexpr int kSide = 1000;

// Built once, on the first call, by a local static that outlives every case. The picture is saved
// through our own bitmap code, so every reader decodes the same bytes. Its three bytes per pixel
// follow x, y and x ^ y, so no two rows are alike.
const std::vector<uint8_t>& File24() {
  static const std::vector<uint8_t> bytes = [] {
    TBitmap bmp(kSide, kSide, pf24bit);
    for (int y = 0; y < kSide; ++y) {
      uint8_t* row = bmp.ScanLine(y);
      for (int x = 0; x < kSide; ++x) {
        row[3 * x] = uint8_t(x);
        row[3 * x + 1] = uint8_t(y);
        row[3 * x + 2] = uint8_t(x ^ y);
      }
    }
    TMemoryStream out;
    bmp.SaveToStream(out);
    return out.Bytes();
  }();
  return bytes;
}

// Decodes straight from memory, without a stream or a TBitmap. Its ratio against Qt's reader is
// printed next to the full load's.
void BM_DecodeBmp24(benchmark::State& state) {
  const auto& file = File24();
  for (auto _ : state) benchmark::DoNotOptimize(DecodeBmp(file.data(), file.size()));
  // Counting the file's size per iteration makes the report show input throughput.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

void BM_BitmapLoad24(benchmark::State& state) {
  const auto& file = File24();
  // Declared outside the loop, so its construction is not timed.
  TBitmap bmp;
  for (auto _ : state) {
    // A fresh stream in each iteration begins reading at the first byte.
    TBytesStream in(file.data(), int64_t(file.size()));
    bmp.LoadFromStream(in);
    benchmark::DoNotOptimize(bmp.ScanLine(0));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

// Reference: Qt's BMP reader on the same bytes.
void BM_QImageLoadBmp24(benchmark::State& state) {
  const auto& file = File24();
  // fromRawData wraps the bytes without copying them. That holds because the static vector
  // outlives the loop.
  const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
  for (auto _ : state) {
    QImage img;
    img.loadFromData(data, "BMP");
    benchmark::DoNotOptimize(img.constBits());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

void BM_BitmapSave24(benchmark::State& state) {
  const auto& file = File24();
  TBitmap bmp;
  // Loaded once, before timing starts, so that only the save is measured.
  TBytesStream in(file.data(), int64_t(file.size()));
  bmp.LoadFromStream(in);
  for (auto _ : state) {
    TMemoryStream out;
    bmp.SaveToStream(out);
    benchmark::DoNotOptimize(out.Memory());
  }
}

// Reference: Qt's BMP writer for the same picture.
void BM_QImageSaveBmp24(benchmark::State& state) {
  const auto& file = File24();
  QImage img;
  // Qt's image is made from the same file, so both writers encode one picture.
  img.loadFromData(QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())), "BMP");
  for (auto _ : state) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "BMP");
    benchmark::DoNotOptimize(out.constData());
  }
}

BENCHMARK(BM_DecodeBmp24);
BENCHMARK(BM_BitmapLoad24);
BENCHMARK(BM_QImageLoadBmp24);
BENCHMARK(BM_BitmapSave24);
BENCHMARK(BM_QImageSaveBmp24);

}  // namespace

int main(int argc, char** argv) {
  // Each pair must name the registered cases exactly, because the ratios are looked up by run
  // name. A pair with a filtered-out case prints no line.
  return bench::RunWithRatios(argc, argv,
                              {{"BM_DecodeBmp24", "BM_QImageLoadBmp24"},
                               {"BM_BitmapLoad24", "BM_QImageLoadBmp24"},
                               {"BM_BitmapSave24", "BM_QImageSaveBmp24"}});
}
