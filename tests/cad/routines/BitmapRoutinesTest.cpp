#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "routines/BitmapRoutines.h"
#include "graphics/Canvas.h"
#include "graphics/Jpeg.h"
#include "HostilePictures.h"
#include "MetafileSamples.h"
#include "graphics/BmpCodec.h"
#include "io/SysUtils.h"
#include "io/TextUtils.h"

namespace {

class BitmapRoutines : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) { return FromQString(dir.filePath(ToQString(name))); }
  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(PathOf(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  QTemporaryDir dir;
};

std::unique_ptr<TBitmap> Solid24(int w, int h, TColor color) {
  auto b = std::make_unique<TBitmap>(w, h, pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->SetPixel(x, y, color);
  return b;
}

std::array<uint8_t, 3> Bgr(TBitmap& b, int x, int y) {
  const uint8_t* p = b.ScanLine(y) + 3 * x;
  return {p[0], p[1], p[2]};
}

}  // namespace

TEST_F(BitmapRoutines, LoadChoosesTheDecoderByTheLastThreeCharacters) {
  const std::string bmp = PathOf("a.Bmp");
  std::filesystem::copy_file(FIXTURES_DIR "/bmpsuite/g/pal8.bmp", bmp);
  auto fromBmp = LoadImageAsBitmap(bmp);
  EXPECT_EQ(fromBmp->PixelFormat(), pf8bit);  // a BMP keeps its own format
  EXPECT_EQ(fromBmp->Width(), 127);

  QImage photo(20, 10, QImage::Format_RGB32);
  photo.fill(QColor(0, 0, 255));
  TBitmap source;
  source.FromImage(photo, pf24bit);
  TJPEGImage jpeg;
  jpeg.Assign(source);
  jpeg.SaveToFile(PathOf("photo.jpeg"));
  auto fromJpeg = LoadImageAsBitmap(PathOf("photo.jpeg"));
  EXPECT_EQ(fromJpeg->PixelFormat(), pf24bit);
  EXPECT_EQ(fromJpeg->Width(), 20);
  EXPECT_EQ(fromJpeg->Height(), 10);
  EXPECT_GT(GetBValue(fromJpeg->Pixel(10, 5)), 200);

  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(QColor(255, 0, 0));
  ASSERT_TRUE(icon.save(dir.filePath("app.ico"), "ico"));
  auto fromIcon = LoadImageAsBitmap(PathOf("app.ico"));
  EXPECT_EQ(fromIcon->Width(), 16);
  EXPECT_EQ(fromIcon->PixelFormat(), pf24bit);
  EXPECT_EQ(fromIcon->Pixel(8, 8), clRed);

  WriteBytes("pic.emf", SmallEmf());
  auto fromEmf = LoadImageAsBitmap(PathOf("pic.emf"));
  EXPECT_EQ(fromEmf->Width(), 96);
  EXPECT_EQ(fromEmf->PixelFormat(), pf24bit);
  WriteBytes("pic.WMF", SmallWmf());
  EXPECT_EQ(LoadImageAsBitmap(PathOf("pic.WMF"))->Height(), 96);

  WriteBytes("drawing.gif", {'G', 'I', 'F'});
  EXPECT_THROW(LoadImageAsBitmap(PathOf("drawing.gif")), EAssertionFailed);
}

// An icon file with one picture, a PNG (which says its own size whatever the
// directory claims).
std::vector<uint8_t> IconOf(const std::vector<uint8_t>& png) {
  std::vector<uint8_t> ico{0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0};
  for (int s : {0, 8, 16, 24}) ico.push_back(uint8_t(png.size() >> s));
  for (int s : {0, 8, 16, 24}) ico.push_back(uint8_t(22u >> s));
  ico.insert(ico.end(), png.begin(), png.end());
  return ico;
}

// Qt's own limit on decoded pictures, raised (or lifted) for the time of a test.
class TQtAllocationLimit {
 public:
  explicit TQtAllocationLimit(int megabytes) : FSaved(QImageReader::allocationLimit()) {
    QImageReader::setAllocationLimit(megabytes);
  }
  ~TQtAllocationLimit() { QImageReader::setAllocationLimit(FSaved); }

 private:
  int FSaved;
};

// Icons are held to the one picture bound before they are decoded, whatever Qt's own
// limit allows: an icon that a drawing could not load again never becomes a bitmap.
TEST_F(BitmapRoutines, IconsBeyondThePictureBoundAreRefusedBeforeDecoding) {
  const TQtAllocationLimit unlimited(0);
  WriteBytes("huge.ico", IconOf(hostile::BlankPng(6000, 6000, 6)));
  std::string message;
  const int64_t grown = hostile::PeakResidentGrowth([&] {
    try {
      (void)LoadImageAsBitmap(PathOf("huge.ico"));
    } catch (const EInvalidGraphic& e) {
      message = e.what();
    }
  });
  EXPECT_EQ(message, TooLargeMessage(6000, 6000));
  // Decoded it would take 144 MB, and its bitmap another 108.
  if (grown >= 0) {
    EXPECT_LT(grown, 32 << 20);
  }
}

// An icon is refused naming the size its PNG declares, also when the directory
// gives the entry fewer bytes than the PNG's header takes; and a small PNG icon with
// such an entry is not mistaken for a bitmap of absurd size, but refused for the
// bytes its directory gives it.
TEST_F(BitmapRoutines, IconsAreRefusedNamingTheSizeTheirPngDeclares) {
  const TQtAllocationLimit unlimited(0);
  for (const uint32_t entrySize : {0u, 16u, 23u}) {
    SCOPED_TRACE(entrySize);
    std::vector<uint8_t> huge = IconOf(hostile::BlankPng(6000, 6000, 6));
    std::vector<uint8_t> small = IconOf(hostile::BlankPng(16, 16, 6));
    for (std::vector<uint8_t>* icon : {&huge, &small})
      for (int s = 0; s < 4; ++s) (*icon)[14 + s] = uint8_t(entrySize >> (8 * s));
    WriteBytes("huge.ico", huge);
    WriteBytes("small.ico", small);
    try {
      (void)LoadImageAsBitmap(PathOf("huge.ico"));
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(std::string(e.what()), TooLargeMessage(6000, 6000));
    }
    try {
      (void)LoadImageAsBitmap(PathOf("small.ico"));
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(std::string(e.what()), "Icon image is not valid: its directory gives its PNG picture " +
                                           std::to_string(entrySize) + " bytes, but the picture takes " +
                                           std::to_string(small.size() - 22));
    }
  }
}

// Loading lays the decoded picture into the bitmap once: at its peak it holds the
// decoded picture and the bitmap, no third copy.
TEST_F(BitmapRoutines, LoadingCopiesTheDecodedPictureOnce) {
  const int w = 4000, h = 3000;
  {
    TBitmap white(w, h, pf24bit);
    TJPEGImage jpeg;
    jpeg.SetCompressionQuality(10);
    jpeg.Assign(white);
    jpeg.SaveToFile(PathOf("photo.jpg"));
  }
  WriteBytes("icon.ico", IconOf(hostile::BlankPng(w, h, 6)));
  const struct {
    const char* Name;
    int64_t Decoded;  // bytes of the decoder's own picture
  } cases[] = {{"photo.jpg", int64_t(w) * h * 3}, {"icon.ico", int64_t(w) * h * 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TBitmap> loaded;
    const int64_t grown = hostile::PeakResidentGrowth([&] { loaded = LoadImageAsBitmap(PathOf(c.Name)); });
    ASSERT_EQ(loaded->Width(), w);
    ASSERT_EQ(loaded->Height(), h);
    EXPECT_EQ(loaded->PixelFormat(), pf24bit);
    const int64_t bitmap = int64_t(loaded->BytesPerScanLine()) * h;
    if (grown >= 0) {
      EXPECT_LT(grown, c.Decoded + bitmap + (12 << 20));
    }
    const uint8_t* row = loaded->ScanLine(h - 1);
    // The photo is white; the icon's clear pixels are laid on white.
    EXPECT_GT(row[3 * (w - 1)], 240);
  }
}

TEST_F(BitmapRoutines, MissingFileGivesARedCross) {
  auto cross = LoadImageAsBitmap(PathOf("nowhere.bmp"));
  ASSERT_EQ(cross->Width(), 32);
  ASSERT_EQ(cross->Height(), 32);
  EXPECT_EQ(cross->PixelFormat(), pf24bit);
  EXPECT_EQ(cross->Pixel(15, 15), clRed);  // where the diagonals cross
  EXPECT_EQ(cross->Pixel(2, 2), clRed);
  EXPECT_EQ(cross->Pixel(15, 2), clWhite);
}

TEST_F(BitmapRoutines, DamagedPicturesFailAsTheirKindSays) {
  WriteBytes("bad.jpg", {0xFF, 0xD8, 0xFF, 0x00, 0x01});
  EXPECT_THROW(LoadImageAsBitmap(PathOf("bad.jpg")), EInvalidGraphic);
  WriteBytes("bad.bmp", {'B', 'M', 1, 2, 3});
  EXPECT_ANY_THROW(LoadImageAsBitmap(PathOf("bad.bmp")));
  WriteBytes("bad.emf", {1, 0, 0, 0});
  EXPECT_THROW(LoadImageAsBitmap(PathOf("bad.emf")), EInvalidGraphic);
  WriteBytes("bad.ico", {0, 0, 1, 0, 9, 9, 9});
  EXPECT_THROW(LoadImageAsBitmap(PathOf("bad.ico")), EInvalidGraphic);
}

// An icon that gives no picture is refused, saying what is wrong with it, instead of
// becoming an empty picture; the same icon whole loads.
TEST_F(BitmapRoutines, IconsThatGiveNoPictureAreRefusedNamingWhy) {
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(QColor(255, 0, 0));
  ASSERT_TRUE(red.save(QDir(dir.path()).filePath("whole.ico"), "ico"));
  std::ifstream in(PathOf("whole.ico"), std::ios::binary);
  const std::vector<uint8_t> whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(whole.size(), 22u + 40 + 16 * 16 * 4 + 16 * 4);  // a 32-bit bitmap and its mask
  EXPECT_EQ(LoadImageAsBitmap(PathOf("whole.ico"))->Pixel(8, 8), clRed);

  const std::vector<uint8_t> png = IconOf(hostile::BlankPng(16, 16, 6));
  const auto cut = [](std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
  };
  std::vector<uint8_t> none = whole;
  none[4] = 0;
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
    std::string Why;
  } cases[] = {
      {"bitmap cut in its mask", cut(whole, whole.size() - 1),
       "its bitmap ends after " + std::to_string(whole.size() - 23) + " of the " + std::to_string(whole.size() - 22) +
           " bytes it needs"},
      {"bitmap cut in its header", cut(whole, 22 + 10), "its bitmap is cut short"},
      {"PNG cut", cut(png, png.size() - 5), "its PNG picture is cut short"},
      {"no picture listed", none, "its directory lists no picture"},
      {"picture beyond the end", cut(whole, 22), "its picture lies beyond the end of the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes("bad.ico", c.Bytes);
    try {
      (void)LoadImageAsBitmap(PathOf("bad.ico"));
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(std::string(e.what()), "Icon image is not valid: " + c.Why);
    }
  }
}

TEST(BitmapFilters, RotateStretchesAndTurns) {
  auto sourcePtr = Solid24(4, 2, clBlue);
  TBitmap& source = *sourcePtr;
  source.SetTransparentColor(clRed);
  source.SetTransparent(true);
  auto same = RotateBitmap(source, 10, 6, 0, 0, 0);
  EXPECT_EQ(same->Width(), 10);
  EXPECT_EQ(same->Height(), 6);
  EXPECT_EQ(same->Pixel(9, 5), clBlue);
  EXPECT_TRUE(same->Transparent());
  EXPECT_EQ(same->TransparentColor(), clRed);
  EXPECT_EQ(same->TransparentMode(), tmFixed);
  EXPECT_TRUE(source.Transparent());  // the caller's flag is back

  auto quarter = RotateBitmap(source, 10, 6, std::numbers::pi / 2, 0, 0);
  EXPECT_EQ(quarter->Width(), 6);
  EXPECT_EQ(quarter->Height(), 10);
  EXPECT_EQ(quarter->PixelFormat(), pf24bit);
  EXPECT_EQ(quarter->Pixel(3, 5), clBlue);

  TBitmap empty;
  EXPECT_TRUE(RotateBitmap(empty, 0, 0, 1.0, 0, 0)->Empty());
  EXPECT_TRUE(RotateBitmap(source, 0, 5, 1.0, 0, 0)->Empty());
}

// Patterns one pixel high or wide stretch one row or column and copy it; every
// pixel must be the one a stretch of the pattern over the whole box gives.
TEST(BitmapFilters, StretchedRowAndColumnPatternsMatchAWholeStretch) {
  QRandomGenerator rng(20261213);
  for (const bool row : {true, false}) {
    TBitmap pattern(row ? 256 : 1, row ? 1 : 256, pf24bit);
    for (int i = 0; i < 256; ++i)
      pattern.SetPixel(row ? i : 0, row ? 0 : i, RGB(uint8_t(i), uint8_t(255 - i), uint8_t(rng.bounded(256))));
    for (int k = 0; k < 60; ++k) {
      const int w = 1 + int(rng.bounded(k < 30 ? 40 : 700)), h = 1 + int(rng.bounded(k < 30 ? 40 : 700));
      SCOPED_TRACE((row ? "row " : "column ") + std::to_string(w) + " x " + std::to_string(h));
      TBitmap whole(w, h, pf24bit);
      TCanvas& canvas = whole.Canvas();
      canvas.Brush().SetColor(clWhite);
      canvas.FillRect(Rect(0, 0, w, h));
      StretchDrawBitmap(canvas, Rect(0, 0, w, h), pattern);
      canvas.ReleaseDevice();
      const auto stretched = RotateBitmap(pattern, w, h, 0, 0, 0);
      ASSERT_EQ(stretched->Width(), w);
      ASSERT_EQ(stretched->Height(), h);
      for (int y = 0; y < h; ++y)
        ASSERT_EQ(std::memcmp(stretched->ScanLine(y), whole.ScanLine(y), size_t(3 * w)), 0) << "row " << y;
    }
  }
}

TEST(BitmapFilters, FlipMirrorsRowsAndPixels) {
  auto bPtr = Solid24(3, 2, clWhite);
  TBitmap& b = *bPtr;
  b.SetPixel(0, 0, clRed);
  FlipBitmap(b, false, false);
  EXPECT_EQ(b.Pixel(0, 0), clRed);
  FlipBitmap(b, true, true);  // half a turn
  EXPECT_EQ(b.Pixel(2, 1), clRed);
  EXPECT_EQ(b.Pixel(0, 0), clWhite);
  FlipBitmap(b, true, false);
  EXPECT_EQ(b.Pixel(0, 1), clRed);
  EXPECT_EQ(b.PixelFormat(), pf24bit);
  TBitmap empty;
  FlipBitmap(empty, true, true);
  EXPECT_TRUE(empty.Empty());
}

TEST(BitmapFilters, GrayContrastAndBrightnessFollowTheirIntegerFormulas) {
  auto bPtr = Solid24(1, 1, clRed);
  TBitmap& b = *bPtr;
  GrayBitmap(b, false);
  EXPECT_EQ(b.Pixel(0, 0), clRed);
  GrayBitmap(b, true);
  EXPECT_EQ((Bgr(b, 0, 0)), (std::array<uint8_t, 3>{85, 85, 85}));

  // The extremes overshoot as the formula says, without overflowing.
  struct Case {
    int in, contrast, out;
  } contrast[] = {{200, 255, 255}, {50, 255, 0},   {127, 255, 127},          {200, -255, 127},
                  {50, -255, 127}, {130, 85, 131}, {200, 2147483647, 255}, {50, -2147483647, 255}};
  for (const auto& c : contrast) {
    auto p = Solid24(1, 1, RGB(c.in, c.in, c.in));
    ContrastBitmap(*p, c.contrast);
    EXPECT_EQ(Bgr(*p, 0, 0)[0], c.out) << c.in << " by " << c.contrast;
  }
  auto p = Solid24(2, 1, RGB(10, 100, 250));
  BrightenBitmap(*p, 10);
  EXPECT_EQ((Bgr(*p, 1, 0)), (std::array<uint8_t, 3>{255, 110, 20}));
  BrightenBitmap(*p, -2147483647);
  EXPECT_EQ((Bgr(*p, 0, 0)), (std::array<uint8_t, 3>{0, 0, 0}));

  TBitmap empty;  // nothing to touch, nothing touched
  GrayBitmap(empty, true);
  ContrastBitmap(empty, 50);
  BrightenBitmap(empty, 50);
  EXPECT_TRUE(empty.Empty());
  EXPECT_EQ(ClampByte(-1), 0);
  EXPECT_EQ(ClampByte(256), 255);
}
