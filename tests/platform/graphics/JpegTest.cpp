// TJPEGImage: encoding bitmaps, decoding to 24-bit bitmaps, keeping loaded bytes,
// and refusing damaged or hostile data with EInvalidGraphic.
#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "graphics/Bitmap.h"
#include "graphics/Graphics.h"
#include "graphics/Jpeg.h"
#include "io/Streams.h"
#include "io/SysUtils.h"

namespace {

// 16 x 16 in four flat quarters, which JPEG keeps close at any sane quality.
TBitmap& Quarters(TBitmap& bmp) {
  bmp.SetPixelFormat(pf24bit);
  bmp.SetSize(16, 16);
  const TColor colors[] = {clRed, clLime, clBlue, clWhite};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) bmp.SetPixel(x, y, colors[(y / 8) * 2 + x / 8]);
  return bmp;
}

std::vector<uint8_t> Encoded(int quality = 90) {
  TBitmap bmp;
  TJPEGImage jpeg;
  jpeg.SetCompressionQuality(quality);
  jpeg.Assign(Quarters(bmp));
  TMemoryStream out;
  jpeg.SaveToStream(out);
  return out.Bytes();
}

bool Near(TColor a, TColor b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Offset of the frame header's height field (after FFC0/FFC2 marker and length, precision).
size_t FrameSizeOffset(const std::vector<uint8_t>& jpeg) {
  for (size_t i = 0; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) return i + 5;
  return 0;
}

}  // namespace

TEST(Jpeg, EncodesABitmapAndDecodesItBackAs24Bit) {
  const auto bytes = Encoded();
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);

  TJPEGImage jpeg;
  TMemoryStream in(bytes);
  jpeg.LoadFromStream(in);
  EXPECT_EQ(jpeg.Width(), 16);
  EXPECT_EQ(jpeg.Height(), 16);
  EXPECT_EQ(in.Position(), int64_t(bytes.size()));

  TBitmap bmp(3, 3, pf8bit);
  jpeg.AssignTo(bmp);
  EXPECT_EQ(bmp.PixelFormat(), pf24bit);
  EXPECT_EQ(bmp.Width(), 16);
  EXPECT_TRUE(Near(bmp.Pixel(3, 3), clRed, 24));
  EXPECT_TRUE(Near(bmp.Pixel(12, 3), clLime, 24));
  EXPECT_TRUE(Near(bmp.Pixel(3, 12), clBlue, 24));
  EXPECT_TRUE(Near(bmp.Pixel(12, 12), clWhite, 24));

  TBitmap viaAssign;
  viaAssign.Assign(jpeg);
  EXPECT_EQ(viaAssign.ToImage(), bmp.ToImage());
  const QImage image = jpeg.ToImage();
  EXPECT_EQ(image.format(), QImage::Format_BGR888);
  EXPECT_EQ(image.pixel(12, 12), bmp.ToImage().pixel(12, 12));
}

TEST(Jpeg, QualityIsClampedAndDecidesTheEncoding) {
  TJPEGImage jpeg;
  EXPECT_EQ(jpeg.CompressionQuality(), 90);
  jpeg.SetCompressionQuality(0);
  EXPECT_EQ(jpeg.CompressionQuality(), 1);
  jpeg.SetCompressionQuality(500);
  EXPECT_EQ(jpeg.CompressionQuality(), 100);
  EXPECT_LT(Encoded(5).size(), Encoded(100).size());

  // Changing the quality after Assign re-encodes.
  TBitmap bmp;
  jpeg.Assign(Quarters(bmp));
  jpeg.SetCompressionQuality(5);
  TMemoryStream low;
  jpeg.SaveToStream(low);
  EXPECT_EQ(low.Bytes(), Encoded(5));
}

TEST(Jpeg, LoadedBytesAreSavedUnchanged) {
  const auto bytes = Encoded(70);
  TJPEGImage jpeg;
  jpeg.LoadFromBytes(bytes.data(), bytes.size());
  jpeg.SetCompressionQuality(10);  // no new encoding of a loaded picture
  TMemoryStream out;
  jpeg.SaveToStream(out);
  EXPECT_EQ(out.Bytes(), bytes);

  TJPEGImage copy;
  copy.Assign(jpeg);
  TMemoryStream copied;
  copy.SaveToStream(copied);
  EXPECT_EQ(copied.Bytes(), bytes);
  TPen pen;
  EXPECT_THROW(copy.Assign(pen), EConvertError);
}

TEST(Jpeg, EmptyPicturesHaveNoPixelsAndSaveNothing) {
  TJPEGImage jpeg;
  EXPECT_TRUE(jpeg.Empty());
  TMemoryStream out;
  jpeg.SaveToStream(out);
  EXPECT_EQ(out.Size(), 0);
  EXPECT_TRUE(jpeg.ToImage().isNull());
  TBitmap bmp(4, 4, pf8bit);
  jpeg.AssignTo(bmp);
  EXPECT_TRUE(bmp.Empty());
  EXPECT_EQ(bmp.PixelFormat(), pf24bit);
  jpeg.Assign(TBitmap());
  EXPECT_TRUE(jpeg.Empty());
}

TEST(Jpeg, DamagedDataFailsCleanlyAndLeavesThePicture) {
  const auto good = Encoded();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"nothing", {}},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"a bitmap file", {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0}},
      {"start marker only", {0xFF, 0xD8}},
      {"headers without a frame", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(good.data(), good.size());
    EXPECT_THROW(jpeg.LoadFromBytes(c.bytes.data(), c.bytes.size()), EInvalidGraphic);
    EXPECT_EQ(jpeg.Width(), 16);
    TMemoryStream saved;
    jpeg.SaveToStream(saved);
    EXPECT_EQ(saved.Bytes(), good);
  }
  // Every cut: refused, or decoded in full from what is there; never a crash.
  for (size_t n = 0; n < good.size(); ++n) {
    TJPEGImage jpeg;
    try {
      jpeg.LoadFromBytes(good.data(), n);
      EXPECT_EQ(jpeg.ToImage().size(), QSize(16, 16)) << n;
    } catch (const EInvalidGraphic&) {
    }
  }
}

TEST(Jpeg, HugeFrameSizesAreRefusedBeforeDecoding) {
  auto bytes = Encoded();
  const size_t at = FrameSizeOffset(bytes);
  ASSERT_NE(at, 0u);
  struct Case {
    int width, height;
    bool refused;
  } cases[] = {
      {65000, 65000, true},  // beyond any cap
      {3000, 3000, true},    // beyond what a few hundred bytes can carry
      {1000, 1000, false},   // small enough to decode even from cut data
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    bytes[at] = uint8_t(c.height >> 8);
    bytes[at + 1] = uint8_t(c.height);
    bytes[at + 2] = uint8_t(c.width >> 8);
    bytes[at + 3] = uint8_t(c.width);
    TJPEGImage jpeg;
    if (c.refused) {
      EXPECT_THROW(jpeg.LoadFromBytes(bytes.data(), bytes.size()), EInvalidGraphic);
    } else {
      try {
        jpeg.LoadFromBytes(bytes.data(), bytes.size());
        EXPECT_EQ(jpeg.Width(), c.width);
      } catch (const EInvalidGraphic&) {
      }
    }
  }
}

// A progressive picture of 64 x 64 whose last scan is repeated until the file holds
// Scans scans, as the scan-flood attack builds them: every copy is decoded again
// over the whole picture.
std::vector<uint8_t> ProgressiveWithScans(int Scans, int* Written = nullptr) {
  TBitmap bmp(64, 64, pf24bit);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) bmp.SetPixel(x, y, RGB(x * 4, y * 4, (x ^ y) * 4));
  const QImage image = bmp.ToImage().convertToFormat(QImage::Format_RGB888);
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(tjCompress2(tj, image.constBits(), 64, int(image.bytesPerLine()), 64, TJPF_RGB, &out, &size, TJSAMP_420,
                        90, TJFLAG_PROGRESSIVE),
            0);
  std::vector<uint8_t> bytes(out, out + size);
  tjFree(out);
  tjDestroy(tj);
  const int own = TJPEGImage::CountScans(bytes.data(), bytes.size(), 1000);
  if (Written) *Written = own;
  size_t lastScan = 0;
  for (size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) lastScan = i;
  const std::vector<uint8_t> scan(bytes.begin() + long(lastScan), bytes.end() - 2);  // up to the end marker
  for (int n = own; n < Scans; ++n) bytes.insert(bytes.end() - 2, scan.begin(), scan.end());
  return bytes;
}

TEST(Jpeg, ProgressivePicturesOfTooManyScansAreRefused) {
  int written = 0;
  ProgressiveWithScans(0, &written);
  EXPECT_GE(written, 5);  // the encoder's own progressive script
  EXPECT_LE(written, 20);
  struct Case {
    int scans;
    bool refused;
  } cases[] = {{written, false}, {TJPEGImage::kMaxScans, false}, {TJPEGImage::kMaxScans + 1, true}, {10000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scans);
    const std::vector<uint8_t> bytes = ProgressiveWithScans(c.scans);
    EXPECT_EQ(TJPEGImage::CountScans(bytes.data(), bytes.size(), 100000), c.scans);
    TJPEGImage jpeg;
    if (c.refused) {
      try {
        jpeg.LoadFromBytes(bytes.data(), bytes.size());
        ADD_FAILURE() << "decoded";
      } catch (const EInvalidGraphic& e) {
        EXPECT_NE(std::string(e.what()).find("scans"), std::string::npos) << e.what();
      }
      EXPECT_TRUE(jpeg.Empty());
    } else {
      jpeg.LoadFromBytes(bytes.data(), bytes.size());
      EXPECT_EQ(jpeg.Width(), 64);
    }
  }
}

TEST(Jpeg, ScanCountingSkipsStuffedBytesRestartsAndWhatFollowsTheEnd) {
  // Markers are counted only where the decoder would see them.
  const std::vector<uint8_t> bytes = {0xFF, 0xD8,                                  // start
                                      0xFF, 0xDA, 0x00, 0x03, 0x00,                // scan header
                                      0x12, 0xFF, 0x00, 0xFF, 0xD3, 0x34, 0xFF, 0xFF,  // stuffed, restart, fill
                                      0xFF, 0xDA, 0x00, 0x02,                      // second scan
                                      0xFF, 0xD9,                                  // end
                                      0xFF, 0xDA, 0x00, 0x02};                     // after the end: ignored
  EXPECT_EQ(TJPEGImage::CountScans(bytes.data(), bytes.size(), 100), 2);
  EXPECT_EQ(TJPEGImage::CountScans(bytes.data(), 5, 100), 0);
}

TEST(Jpeg, CmykPicturesDecodeToRgb) {
  // Inverted CMYK as such files store it: 255 is no ink, so (255, 0, 0, 255) is red.
  std::vector<uint8_t> cmyk(8 * 8 * 4);
  for (size_t i = 0; i < cmyk.size(); i += 4) {
    cmyk[i] = 255;
    cmyk[i + 1] = 0;
    cmyk[i + 2] = 0;
    cmyk[i + 3] = 255;
  }
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  ASSERT_EQ(tjCompress2(tj, cmyk.data(), 8, 0, 8, TJPF_CMYK, &out, &size, TJSAMP_444, 95, 0), 0);
  std::vector<uint8_t> bytes(out, out + size);
  tjFree(out);
  tjDestroy(tj);

  TJPEGImage jpeg;
  jpeg.LoadFromBytes(bytes.data(), bytes.size());
  TBitmap bmp;
  jpeg.AssignTo(bmp);
  EXPECT_TRUE(Near(bmp.Pixel(4, 4), clRed, 8)) << std::hex << bmp.Pixel(4, 4);
}

// The real-world pictures of tests/fixtures/pictures: every JPEG there is listed
// here with what the loader must make of it, so a file added without a verdict fails.
TEST(Jpeg, RealWorldFilesDecodeOrAreRefusedCleanly) {
  enum Verdict { Decodes, DecodesOrRefused };
  struct Case {
    const char* file;
    Verdict verdict;
    int width, height;
  };
  const Case cases[] = {
      {"libjpeg-turbo__testorig.jpg", Decodes, 227, 149},
      {"pillow__hopper.jpg", Decodes, 128, 128},
      {"pillow__hopper_gray.jpg", Decodes, 128, 128},
      {"pillow__pil_sample_cmyk.jpg", Decodes, 100, 100},
      // Junk bytes between two markers: the header read only warns.
      {"pillow__junk_jpeg_header.jpg", Decodes, 1024, 768},
      // Cut off inside the scans: what is there, or a clean refusal.
      {"pillow__truncated_jpeg.jpg", DecodesOrRefused, 100, 100},
  };
  const std::string dir = std::string(FIXTURES_DIR) + "/pictures/";
  std::set<std::string> seen;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".jpg") continue;
    seen.insert(name);
    const Case* c = nullptr;
    for (const Case& k : cases)
      if (name == k.file) c = &k;
    ASSERT_NE(c, nullptr) << name << " has no verdict";
    SCOPED_TRACE(name);
    TJPEGImage jpeg;
    try {
      jpeg.LoadFromFile(entry.path().string());
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(c->verdict, DecodesOrRefused) << e.what();
      continue;
    }
    EXPECT_GT(jpeg.Width(), 0);
    if (c->width) {
      EXPECT_EQ(QSize(jpeg.Width(), jpeg.Height()), QSize(c->width, c->height));
    }
    TBitmap bmp;
    jpeg.AssignTo(bmp);
    EXPECT_EQ(bmp.Width(), jpeg.Width());
  }
  EXPECT_EQ(seen.size(), std::size(cases));
}
