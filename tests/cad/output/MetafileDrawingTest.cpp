// Metafile pictures that are cheap to convert but costly to draw: a few edges
// crossing every row of a large picture, thousands of figures over all of it. The
// drawing runs in the converter's child under its bound, so each is answered (shown,
// or refused saying why) within the bound of its size instead of after a minute.
#include <gtest/gtest.h>

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "output/MetafileRender.h"
#include "MetafileSamples.h"
#include "io/SysUtils.h"

namespace {

constexpr int kSide = 2048;

// A placeable metafile of kSide pixels a side (96 units to the inch) that fills with
// a dark brush and draws the given records.
std::vector<uint8_t> WmfOf(const std::vector<uint8_t>& records) {
  MetafileBytes w;
  w.u32(0x9AC6CDD7u);
  w.u16(0);
  for (int v : {0, 0, kSide, kSide}) w.u16(uint16_t(v));
  w.u16(96);
  w.u32(0);
  uint16_t sum = 0;
  for (size_t i = 0; i < 20; i += 2) sum ^= uint16_t(w.b[i] | (w.b[i + 1] << 8));
  w.u16(sum);
  MetafileBytes body;
  body.u32(5), body.u16(0x020B), body.u16(0), body.u16(0);                          // window origin
  body.u32(5), body.u16(0x020C), body.u16(uint16_t(kSide)), body.u16(uint16_t(kSide));  // window extent
  body.u32(7), body.u16(0x02FC), body.u16(0), body.u32(0x00400000), body.u16(0);       // a solid brush
  body.u32(4), body.u16(0x012D), body.u16(0);                                        // selected
  body.b.insert(body.b.end(), records.begin(), records.end());
  body.u32(3), body.u16(0);  // end of file
  w.u16(1);
  w.u16(9);
  w.u16(0x0300);
  w.u32(uint32_t(9 + body.b.size() / 2));
  w.u16(1);
  uint32_t largest = 0;  // the largest record, in words
  for (size_t at = 0; at + 4 <= body.b.size();) {
    const uint32_t words = uint32_t(body.b[at] | body.b[at + 1] << 8 | body.b[at + 2] << 16 | body.b[at + 3] << 24);
    largest = std::max(largest, words);
    at += size_t(words) * 2;
  }
  w.u32(largest);
  w.u16(0);
  w.b.insert(w.b.end(), body.b.begin(), body.b.end());
  return w.b;
}

// One polygon whose points zigzag from the top of the picture to its bottom.
std::vector<uint8_t> WmfZigzag(int Points) {
  MetafileBytes r;
  r.u32(uint32_t(4 + 2 * Points));
  r.u16(0x0324);
  r.u16(uint16_t(Points));
  for (int i = 0; i < Points; ++i) {
    r.u16(uint16_t(i * (kSide - 1) / (Points - 1)));
    r.u16(uint16_t(i % 2 ? kSide : 0));
  }
  return WmfOf(r.b);
}

std::vector<uint8_t> EmfZigzag(int Points) {
  MetafileBytes r;
  r.u32(86);  // a polygon of 16-bit points
  r.u32(uint32_t(28 + 4 * Points));
  for (int32_t v : {0, 0, kSide, kSide}) r.i32(v);
  r.u32(uint32_t(Points));
  for (int i = 0; i < Points; ++i) {
    r.u16(uint16_t(i * (kSide - 1) / (Points - 1)));
    r.u16(uint16_t(i % 2 ? kSide : 0));
  }
  return EmfOf({r.b}, kSide);
}

// Count records of one kind over the whole picture, after a brush of the hatch given
// (or solid) and a pen of the width given are selected.
std::vector<uint8_t> EmfOfFullFigures(uint32_t Type, int Count, uint32_t Hatch, int32_t PenWidth) {
  MetafileBytes r;
  r.u32(39), r.u32(24), r.u32(1), r.u32(Hatch == ~0u ? 0 : 2), r.u32(0x00804000), r.u32(Hatch == ~0u ? 0 : Hatch);
  r.u32(37), r.u32(12), r.u32(1);                                          // the brush selected
  r.u32(38), r.u32(28), r.u32(2), r.u32(0), r.i32(PenWidth), r.i32(0), r.u32(0x000000FF);
  r.u32(37), r.u32(12), r.u32(2);                                          // the pen selected
  for (int i = 0; i < Count; ++i) {
    if (Type == 54) {  // a line across the picture: move there, then the line
      r.u32(27), r.u32(16), r.i32(0), r.i32(i % kSide);
      r.u32(54), r.u32(16), r.i32(kSide), r.i32(kSide - i % kSide);
    } else {
      r.u32(Type), r.u32(24);
      for (int32_t v : {0, 0, kSide, kSide}) r.i32(v);
    }
  }
  return EmfOf({r.b}, kSide, 3);
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each took Qt's SVG renderer between 7 and 87 seconds of this process's time. Now
// each is drawn, or refused for its time, within about its bound of a second; the
// bounds checked leave room for slow machines and the sanitizers.
TEST(MetafileDrawing, PicturesCostlyToDrawAreAnsweredWithinTheBoundOfTheirSize) {
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
  } cases[] = {
      {"500-point zigzag, hostile file", FileBytes(std::string(FIXTURES_DIR) + "/hostile/wmf_zigzag_poly_500.wmf")},
      {"50-point zigzag", WmfZigzag(50)},
      {"200-point zigzag of 16-bit points", EmfZigzag(200)},
      {"10,000 rectangles", EmfOfFullFigures(43, 10000, ~0u, 1)},
      {"10,000 ellipses", EmfOfFullFigures(42, 10000, ~0u, 1)},
      {"10,000 hatched rectangles", EmfOfFullFigures(43, 10000, 5, 1)},
      {"10,000 wide-pen lines", EmfOfFullFigures(54, 10000, ~0u, 40)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_GT(c.Bytes.size(), 200u);
    const int bound = ConverterTimeBoundMs(c.Bytes.size());
    EXPECT_LT(bound, 1100);
    const double cpu = CpuSeconds(), wall = WallSeconds();
    try {
      TMetafileInfo info;
      const QImage image = RenderMetafile(c.Bytes, &info);
      EXPECT_EQ(image.size(), QSize(kSide, kSide));
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(std::string(e.what()), "Metafile takes longer than " + std::to_string(bound) + " ms to convert and draw");
      EXPECT_TRUE(LastConverterRun().OverTime);
    }
    EXPECT_EQ(LastConverterRun().TimeBoundMs, bound);
    EXPECT_LT(WallSeconds() - wall, 4.0);
    EXPECT_LT(CpuSeconds() - cpu, 1.0);  // of this process: the drawing is the child's
  }
}

// Drawn in the child, a picture comes back with the pixels the SVG renderer gives
// for the converter's output here.
TEST(MetafileDrawing, APictureDrawnInTheChildHasTheRenderersPixels) {
  for (const auto& bytes : {SmallEmf(), SmallEmf(true), SmallWmf(), EmfZigzag(6)}) {
    TMetafileInfo info;
    const QImage image = RenderMetafile(bytes, &info);
    QSvgRenderer renderer(QByteArray::fromStdString(MetafileToSvg(bytes, info)));
    ASSERT_TRUE(renderer.isValid());
    QImage expected(info.Width, info.Height, QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter painter(&expected);
    renderer.render(&painter, QRectF(0, 0, info.Width, info.Height));
    painter.end();
    EXPECT_EQ(image, expected);
  }
}

}  // namespace
