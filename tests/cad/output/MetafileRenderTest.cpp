#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "output/MetafileRender.h"
#include "MetafileSamples.h"
#include "io/SysUtils.h"

namespace {

// Pixels darker than mid grey.
int DarkPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) ++n;
  return n;
}

}  // namespace

TEST(MetafileRender, EnhancedMetafileRendersAtItsFrameSize) {
  TMetafileInfo info;
  const QImage image = RenderMetafile(SmallEmf(), &info);
  EXPECT_EQ(info.Kind, mkEmf);
  EXPECT_EQ(image.width(), 96);
  EXPECT_EQ(image.height(), 96);
  EXPECT_GT(DarkPixels(image), 50);
}

TEST(MetafileRender, PlaceableMetafileRendersAtItsInchSize) {
  TMetafileInfo info;
  const QImage image = RenderMetafile(SmallWmf(), &info);
  EXPECT_EQ(info.Kind, mkWmf);
  EXPECT_EQ(image.width(), 96);
  EXPECT_EQ(image.height(), 96);
  EXPECT_GT(DarkPixels(image), 50);
}

TEST(MetafileRender, DamagedPicturesRaiseInvalidGraphic) {
  std::vector<std::vector<uint8_t>> bad;
  bad.push_back({});
  bad.push_back({1, 2, 3});
  auto emf = SmallEmf();
  emf.resize(60);  // cut inside the header
  bad.push_back(emf);
  emf = SmallEmf();
  emf[4] = 0xFF;  // header size beyond the file
  emf[5] = 0xFF;
  bad.push_back(emf);
  auto wmf = SmallWmf();
  wmf[22] = 7;  // neither memory nor disk metafile
  bad.push_back(wmf);
  for (const auto& bytes : bad) EXPECT_THROW(RenderMetafile(bytes), EInvalidGraphic);
}

TEST(MetafileRender, GarbageRecordsNeverCrashTheCaller) {
  // Valid headers followed by noise: the converter may give up or draw nothing,
  // but the caller only ever sees an image or EInvalidGraphic.
  for (unsigned seed = 1; seed <= 4; ++seed) {
    auto emf = SmallEmf();
    emf.resize(emf.size() + 256);
    unsigned s = seed;
    for (size_t i = 108; i < emf.size(); ++i) emf[i] = uint8_t((s = s * 1103515245u + 12345u) >> 16);
    try {
      (void)RenderMetafile(emf);
    } catch (const EInvalidGraphic&) {
    }
  }
}

TEST(MetafileRender, EnhancedMetafileWithClippingLoads) {
  // The clipping record makes the converter write a clipping path; the picture
  // must still parse and show its drawing.
  TMetafileInfo info;
  const QImage image = RenderMetafile(SmallEmf(true), &info);
  ASSERT_EQ(image.size(), QSize(96, 96));
  EXPECT_GT(DarkPixels(image.copy(0, 0, 48, 96)), 50);
  EXPECT_NE(MetafileToSvg(SmallEmf(true), info).find("clipPath"), std::string::npos);
}

TEST(MetafileRender, HugeHeaderSizesAreScaledDownToAPictureLimit) {
  // Tiny files whose headers claim enormous pictures: rendered scaled down, keeping
  // their shape, never at the claimed size.
  auto wmf = SmallWmf();
  for (size_t at : {10u, 12u}) wmf[at] = 0xFF, wmf[at + 1] = 0x7F;  // box to 32767
  wmf[14] = 1, wmf[15] = 0;  // one unit per inch
  uint16_t sum = 0;
  for (size_t i = 0; i < 20; i += 2) sum ^= uint16_t(wmf[i] | (wmf[i + 1] << 8));
  wmf[20] = uint8_t(sum), wmf[21] = uint8_t(sum >> 8);
  auto emf = SmallEmf();
  for (size_t at : {32u, 36u}) emf[at] = 0xFF, emf[at + 1] = 0xFF, emf[at + 2] = 0xFF, emf[at + 3] = 0x3F;
  auto wide = SmallEmf();
  for (size_t at : {32u}) wide[at] = 0xFF, wide[at + 1] = 0xFF, wide[at + 2] = 0xFF, wide[at + 3] = 0x3F;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    double aspect;
  } cases[] = {{"placeable metafile", wmf, 1.0}, {"enhanced metafile", emf, 1.0}, {"wide frame", wide, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMetafileInfo info;
    const QImage image = RenderMetafile(c.bytes, &info);
    EXPECT_EQ(image.size(), QSize(info.Width, info.Height));
    EXPECT_LE(int64_t(info.Width) * info.Height, kMetafileMaxPixels);
    EXPECT_GE(info.Width, 1);
    EXPECT_GE(info.Height, 1);
    if (c.aspect > 0) {
      EXPECT_EQ(info.Width, info.Height);
    }
    if (c.aspect == 0) {
      EXPECT_GT(info.Width, 10 * info.Height);
    }
  }
}

// The real-world metafiles of tests/fixtures/pictures all render.
TEST(MetafileRender, RealWorldMetafilesRender) {
  const std::string dir = std::string(FIXTURES_DIR) + "/pictures/";
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".emf" && ext != ".wmf") continue;
    ++seen;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TMetafileInfo info;
    QImage image;
    ASSERT_NO_THROW(image = RenderMetafile(bytes, &info));
    EXPECT_EQ(info.Kind, ext == ".emf" ? mkEmf : mkWmf);
    EXPECT_GT(image.width(), 8);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) drawn += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(drawn, image.width() * image.height() / 4);
  }
  EXPECT_EQ(seen, 2);
}
