#include <gtest/gtest.h>

#include <cstring>

#include "output/MetafileRender.h"
#include "MetafileSamples.h"
#include "SysUtils.h"

namespace {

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
