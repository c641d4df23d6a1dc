// TBitmap: sizes and pixel formats, the stored row layout, palettes, transparency,
// copies, BMP streams per format, and drawing through its canvas.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/Bitmap.h"
#include "graphics/Canvas.h"
#include "graphics/Graphics.h"
#include "graphics/Jpeg.h"
#include "io/Streams.h"
#include "io/SysUtils.h"
#include "AllocatedBytes.h"

namespace {

// Saves through SaveToStream into memory and returns the BMP bytes.
std::vector<uint8_t> SaveBytes(const TBitmap& bmp) {
  TMemoryStream stream;
  bmp.SaveToStream(stream);
  return stream.Bytes();
}

// Reads BMP bytes back through LoadFromStream.
void LoadBytes(TBitmap& bmp, const std::vector<uint8_t>& bytes) {
  TMemoryStream stream(bytes);
  bmp.LoadFromStream(stream);
}

// Every pixel format the loops cover; pfCustom is only checked as refused.
const TPixelFormat kFormats[] = {pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit};

// A picture with many colours, so conversions and round trips have work to do.
void PaintGradient(TBitmap& bmp) {
  // Multiplying by 37, 53 and 11 modulo 256 gives neighbours different colours; (2,1) is
  // RGB(74,53,22).
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) bmp.SetPixel(x, y, RGB(x * 37 % 256, y * 53 % 256, (x * y * 11) % 256));
}

}  // namespace

TEST(Bitmap, ANewBitmapIsAnEmpty32BitDeviceBitmap) {
  TBitmap bmp;
  EXPECT_EQ(bmp.PixelFormat(), pfDevice);
  // A new bitmap is pfDevice, stored at 32 bits per pixel.
  EXPECT_EQ(bmp.BitsPerPixel(), 32);
  EXPECT_TRUE(bmp.Empty());
  EXPECT_EQ(bmp.Width(), 0);
  EXPECT_EQ(bmp.Height(), 0);
  EXPECT_EQ(bmp.ClassName(), "TBitmap");
}

TEST(Bitmap, EmptyBitmapsAreAcceptedEverywhereWithoutPixels) {
  struct Case {
    int width, height;
  } sizes[] = {{0, 0}, {5, 0}, {0, 5}};
  for (const auto& size : sizes) {
    for (TPixelFormat format : kFormats) {
      SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " format " << int(format));
      TBitmap bmp(size.width, size.height, format);
      EXPECT_TRUE(bmp.Empty());
      EXPECT_TRUE(SaveBytes(bmp).empty()) << "an empty bitmap saves as no bytes";
      // There is no row, so ScanLine(0) throws, while Pixel reads clNone and ToImage gives a null
      // image.
      EXPECT_THROW(bmp.ScanLine(0), EInvalidOperation);
      EXPECT_EQ(bmp.Pixel(0, 0), clNone);
      EXPECT_TRUE(bmp.ToImage().isNull());
      EXPECT_EQ(bmp.TransparentColor(), clNone);
      bmp.SetPixel(0, 0, clRed);  // ignored
      bmp.Canvas().Brush().SetColor(clRed);
      bmp.Canvas().FillRect(Rect(0, 0, 10, 10));  // draws nowhere
      // Changing the format or copying an empty bitmap keeps it empty.
      bmp.SetPixelFormat(pf24bit);
      TBitmap copy;
      copy.Assign(bmp);
      EXPECT_TRUE(copy.Empty());
    }
  }
}

TEST(Bitmap, ScanLineOutsideTheRowsThrows) {
  TBitmap bmp(4, 3, pf24bit);
  // Rows run from 0 to Height-1, here 0 to 2, so 3 and -1 throw.
  EXPECT_NO_THROW(bmp.ScanLine(2));
  EXPECT_THROW(bmp.ScanLine(3), EInvalidOperation);
  EXPECT_THROW(bmp.ScanLine(-1), EInvalidOperation);
}

TEST(Bitmap, ScanLineGivesTheStoredLayoutOfEachFormat) {
  struct Case {
    TPixelFormat format;
    TColor color;
    std::vector<uint8_t> row;  // first bytes of row 0 with the colour at x = 1, white around it
    int bytesPerLine;          // width 5
  } cases[] = {
      {pf1bit, clBlack, {0xB8}, 4},
      {pf4bit, clBlack, {0xF0, 0xFF}, 4},
      {pf8bit, clBlack, {15, 0, 15}, 8},
      {pf15bit, clRed, {0xFF, 0x7F, 0x00, 0x7C}, 12},
      {pf16bit, clRed, {0xFF, 0xFF, 0x00, 0xF8}, 12},
      {pf16bit, clLime, {0xFF, 0xFF, 0xE0, 0x07}, 12},
      {pf24bit, RGB(1, 2, 3), {255, 255, 255, 3, 2, 1}, 16},
      {pf32bit, RGB(1, 2, 3), {255, 255, 255, 255, 3, 2, 1, 255}, 20},
      {pfDevice, RGB(1, 2, 3), {255, 255, 255, 255, 3, 2, 1, 255}, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.format));
    TBitmap bmp(5, 2, c.format);
    bmp.SetPixel(1, 0, c.color);
    // At width 5 rows are padded to a multiple of four bytes: 1 bit uses 1 byte, padded to 4; 4
    // bits 3 to 4; 8 bits 5 to 8; 15 and 16 bits 10 to 12; 24 bits 15 to 16; 32 bits 20.
    EXPECT_EQ(bmp.BytesPerScanLine(), c.bytesPerLine);
    const uint8_t* row = bmp.ScanLine(0);
    // In the 1-bit row 0xB8 is bits 1,0,1,1,1 for white, black, white, white, white; 16-bit values
    // are little-endian, so 5-6-5 red 0xF800 shows as 00 F8; 24 and 32 bits store blue, green,
    // red, so RGB(1,2,3) appears as 3,2,1.
    EXPECT_EQ(std::vector<uint8_t>(row, row + c.row.size()), c.row);
    EXPECT_EQ(bmp.Pixel(1, 0), c.color);
    EXPECT_EQ(bmp.ScanLine(1) - bmp.ScanLine(0), c.bytesPerLine) << "row 0 is the top row, rows follow downwards";
  }
}

TEST(Bitmap, PixelsWrittenThroughScanLineReadBack) {
  TBitmap bmp(3, 2, pf24bit);
  uint8_t* row = bmp.ScanLine(1);
  // Three bytes per pixel puts x = 2 at bytes 6 to 8, in blue, green, red order, so the colour is
  // RGB(30,20,10).
  row[6] = 10;  // blue of x = 2
  row[7] = 20;
  row[8] = 30;
  EXPECT_EQ(bmp.Pixel(2, 1), RGB(30, 20, 10));
  EXPECT_EQ(bmp.ToImage().pixel(2, 1), qRgb(30, 20, 10));
}

TEST(Bitmap, ResizingKeepsTheTopLeftPixelsAndMakesNewOnesWhite) {
  for (TPixelFormat format : kFormats) {
    SCOPED_TRACE(int(format));
    TBitmap bmp(4, 3, format);
    EXPECT_EQ(bmp.Pixel(3, 2), clWhite) << "a new bitmap starts white";
    bmp.SetPixel(0, 0, clBlack);
    bmp.SetPixel(1, 1, clBlack);
    bmp.SetPixel(3, 2, clBlack);
    // Narrowing to 3 cuts column 3 and growing to 5 high adds white rows; the black at (3,2) is
    // lost.
    bmp.SetSize(3, 5);
    EXPECT_EQ(bmp.Width(), 3);
    EXPECT_EQ(bmp.Height(), 5);
    EXPECT_EQ(bmp.Pixel(0, 0), clBlack);
    EXPECT_EQ(bmp.Pixel(1, 1), clBlack);
    EXPECT_EQ(bmp.Pixel(2, 1), clWhite);
    EXPECT_EQ(bmp.Pixel(1, 4), clWhite);
    bmp.SetWidth(9);
    EXPECT_EQ(bmp.Pixel(1, 1), clBlack);
    EXPECT_EQ(bmp.Pixel(3, 2), clWhite) << "cut pixels do not come back";
    EXPECT_EQ(bmp.Pixel(8, 0), clWhite);
    // A negative height empties the bitmap.
    bmp.SetHeight(-3);
    EXPECT_TRUE(bmp.Empty());
  }
}

TEST(Bitmap, ThirtyTwoBitPixelsAreOpaqueWhetherNewSetOrPainted) {
  TBitmap bmp(3, 2, pf32bit);
  bmp.SetPixel(1, 0, clRed);
  bmp.Canvas().Brush().SetColor(clBlue);
  bmp.Canvas().FillRect(Rect(2, 1, 3, 2));
  // Byte 3 of each 4-byte pixel must be 0xFF whether the pixel is untouched, set or filled by the
  // canvas.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(bmp.ScanLine(y)[4 * x + 3], 0xFF) << x << "," << y;
  // So the file a viewer reads shows white where nothing was drawn.
  const auto saved = SaveBytes(bmp);
  QImage read;
  // Read back with Qt's own BMP reader, untouched pixels are opaque white and the set pixel opaque
  // red.
  ASSERT_TRUE(read.loadFromData(QByteArray(reinterpret_cast<const char*>(saved.data()), qsizetype(saved.size())), "BMP"));
  EXPECT_EQ(read.pixel(0, 0), qRgba(255, 255, 255, 255));
  EXPECT_EQ(read.pixel(1, 0), qRgba(255, 0, 0, 255));
}

TEST(Bitmap, SizesBeyondThePixelCapAreRefused) {
  TBitmap bmp(2, 2, pf24bit);
  // 65536 by 32768 is 2^31 pixels; the refusal throws EOutOfResources and the 2 by 2 size remains.
  EXPECT_THROW(bmp.SetSize(1 << 16, 1 << 15), EOutOfResources);
  EXPECT_EQ(bmp.Width(), 2);
}

TEST(Bitmap, FormatConversionsKeepColoursEachFormatCanHold) {
  const TColor colors[] = {clBlack, clWhite, clRed, clLime, clBlue};
  for (TPixelFormat from : kFormats) {
    for (TPixelFormat to : kFormats) {
      SCOPED_TRACE(testing::Message() << int(from) << " -> " << int(to));
      TBitmap bmp(5, 1, from);
      for (int x = 0; x < 5; ++x) bmp.SetPixel(x, 0, colors[x]);
      bmp.SetPixelFormat(to);
      EXPECT_EQ(bmp.PixelFormat(), to);
      for (int x = 0; x < 5; ++x) {
        // Two-colour bitmaps take the nearer of black and white.
        const bool mono = from == pf1bit || to == pf1bit;
        // Formats with more colours keep the five pure colours exactly; any pair involving 1 bit
        // maps everything but white to black.
        const TColor expected = mono ? (colors[x] == clWhite ? clWhite : clBlack) : colors[x];
        EXPECT_EQ(bmp.Pixel(x, 0), expected) << x;
      }
    }
  }
}

TEST(Bitmap, IndexedConversionsKeepAPaletteThatFits) {
  TBitmap bmp(3, 1, pf8bit);
  // Zeroing the indices first lets the three-entry palette be accepted, as a palette must cover
  // the indices in use.
  std::fill(bmp.ScanLine(0), bmp.ScanLine(0) + 3, 0);  // indices the short palette holds
  bmp.SetPalette({RGB(10, 20, 30), RGB(250, 200, 150), RGB(1, 2, 3)});
  bmp.ScanLine(0)[0] = 2;
  bmp.ScanLine(0)[1] = 1;
  // Going from 8 to 4 bits keeps the three entries and the indices: pixel 0 is 2 and pixel 1 is 1,
  // packed as 0x21.
  bmp.SetPixelFormat(pf4bit);
  EXPECT_EQ(bmp.PaletteCount(), 3);
  EXPECT_EQ(bmp.ScanLine(0)[0], 0x21) << "indices kept, packed high nibble first";
  EXPECT_EQ(bmp.Pixel(1, 0), RGB(250, 200, 150));

  bmp.SetPixelFormat(pf1bit);  // three colours do not fit in two
  // Each pixel takes the nearer of black and white: index 2, RGB(1,2,3), becomes black, and index
  // 1, RGB(250,200,150), white.
  EXPECT_EQ(bmp.Palette(), (std::vector<TColor>{clBlack, clWhite}));
  EXPECT_EQ(bmp.Pixel(0, 0), clBlack);
  EXPECT_EQ(bmp.Pixel(1, 0), clWhite);
}

TEST(Bitmap, PaletteAccessAndItsLimits) {
  TBitmap bmp(2, 1, pf8bit);
  // A fresh 8-bit bitmap has all 256 entries, a 4-bit one 16, and formats without a palette 0.
  EXPECT_EQ(bmp.PaletteCount(), 256);
  EXPECT_EQ(TBitmap(2, 1, pf4bit).PaletteCount(), 16);
  EXPECT_EQ(TBitmap(2, 1, pf24bit).PaletteCount(), 0);

  bmp.SetPixel(1, 0, clWhite);
  // Reads the index white was given, then recolours that entry; the pixel changes without being
  // written.
  const int index = bmp.ScanLine(0)[1];
  bmp.SetPaletteColor(index, clFuchsia);
  EXPECT_EQ(bmp.Pixel(1, 0), clFuchsia) << "pixels follow their palette entry";
  EXPECT_EQ(bmp.PaletteColor(index), clFuchsia);

  // Indices run from 0 to PaletteCount-1; a palette needs 1 to 256 entries covering every index in
  // use, and a 24-bit bitmap takes none.
  EXPECT_THROW(bmp.PaletteColor(256), EInvalidOperation);
  EXPECT_THROW(bmp.SetPaletteColor(-1, clRed), EInvalidOperation);
  EXPECT_THROW(bmp.SetPalette(std::vector<TColor>(257, clRed)), EInvalidOperation);
  EXPECT_THROW(bmp.SetPalette({}), EInvalidOperation);
  EXPECT_THROW(bmp.SetPalette({clRed, clBlue}), EInvalidOperation) << "pixel 1 uses index 15";
  EXPECT_EQ(bmp.PaletteColor(index), clFuchsia) << "a refused palette changes nothing";
  EXPECT_THROW(TBitmap(1, 1, pf24bit).SetPalette({clRed}), EInvalidOperation);
}

TEST(Bitmap, EveryFormatRoundTripsThroughBmpBytes) {
  for (TPixelFormat format : kFormats) {
    SCOPED_TRACE(int(format));
    TBitmap bmp(7, 5, pf24bit);
    PaintGradient(bmp);
    bmp.SetPixelFormat(format);
    const auto saved = SaveBytes(bmp);
    TBitmap loaded;
    LoadBytes(loaded, saved);
    // pfDevice saves as 32 bits, so it loads back as pf32bit.
    EXPECT_EQ(loaded.PixelFormat(), format == pfDevice ? pf32bit : format);
    // Saving the loaded bitmap must reproduce the same bytes, and its pixels must match.
    EXPECT_EQ(SaveBytes(loaded), saved);
    EXPECT_EQ(loaded.ToImage(), bmp.ToImage());
  }
}

TEST(Bitmap, IndicesBeyondAShortPaletteStillSaveAReadableFile) {
  TBitmap bmp(4, 1, pf4bit);
  bmp.ScanLine(0)[0] = bmp.ScanLine(0)[1] = 0;  // indices the short palette holds
  bmp.SetPalette({clRed, clBlue, clLime});
  // Byte 1 holds pixels 2 and 3, high nibble first, so pixel 2 keeps index 0 and pixel 3 gets 15.
  bmp.ScanLine(0)[1] = 0x0F;  // index 15, which the palette lacks
  EXPECT_EQ(bmp.Pixel(3, 0), clBlack);
  const auto saved = SaveBytes(bmp);
  TBitmap loaded;
  LoadBytes(loaded, saved);
  // Loading gives a 16-entry palette; index 15 still reads black and index 0 red.
  EXPECT_EQ(loaded.PaletteCount(), 16);
  EXPECT_EQ(loaded.Pixel(3, 0), clBlack);
  EXPECT_EQ(loaded.Pixel(0, 0), clRed);
  EXPECT_EQ(SaveBytes(loaded), saved);
}

TEST(Bitmap, TransparentColourFollowsTheModeAndTheBottomLeftPixel) {
  TBitmap bmp(3, 2, pf24bit);
  // The bottom-left pixel of a 3 by 2 bitmap is (0,1).
  bmp.SetPixel(0, 1, clRed);
  EXPECT_FALSE(bmp.Transparent());
  EXPECT_EQ(bmp.TransparentMode(), tmAuto);
  EXPECT_EQ(bmp.TransparentColor(), clRed) << "bottom-left pixel";
  bmp.SetPixel(0, 1, clBlue);
  EXPECT_EQ(bmp.TransparentColor(), clBlue);

  // Setting a colour switches the mode to tmFixed.
  bmp.SetTransparentColor(clLime);
  EXPECT_EQ(bmp.TransparentMode(), tmFixed);
  EXPECT_EQ(bmp.TransparentColor(), clLime);
  bmp.SetTransparentColor(clWindow);
  EXPECT_EQ(bmp.TransparentColor(), clWhite) << "system colours resolve";

  bmp.SetTransparentMode(tmAuto);
  EXPECT_EQ(bmp.TransparentColor(), clBlue);
  bmp.SetTransparentMode(tmFixed);  // pins the colour in effect
  bmp.SetPixel(0, 1, clYellow);
  EXPECT_EQ(bmp.TransparentColor(), clBlue);
  // clDefault returns to tmAuto, which reads the bottom-left pixel, now yellow.
  bmp.SetTransparentColor(clDefault);
  EXPECT_EQ(bmp.TransparentMode(), tmAuto);
  EXPECT_EQ(bmp.TransparentColor(), clYellow);
}

TEST(Bitmap, AssignMakesAnIndependentDeepCopy) {
  TBitmap source(4, 3, pf8bit);
  PaintGradient(source);
  source.SetTransparent(true);
  source.SetTransparentColor(clRed);
  TBitmap copy;
  copy.Assign(source);
  EXPECT_EQ(copy.PixelFormat(), pf8bit);
  EXPECT_EQ(copy.Palette(), source.Palette());
  // Equal bytes show pixels and palette copied; the transparency settings come across too.
  EXPECT_EQ(SaveBytes(copy), SaveBytes(source));
  EXPECT_TRUE(copy.Transparent());
  EXPECT_EQ(copy.TransparentMode(), tmFixed);
  EXPECT_EQ(copy.TransparentColor(), clRed);

  const TColor before = copy.Pixel(2, 2);
  // Changes to the source afterwards must not reach the copy.
  source.SetPixel(2, 2, before == clWhite ? clBlack : clWhite);
  source.SetPaletteColor(0, clAqua);
  EXPECT_EQ(copy.Pixel(2, 2), before);
  EXPECT_NE(copy.PaletteColor(0), clAqua);

  copy.Assign(copy);  // itself: nothing happens
  EXPECT_EQ(copy.Width(), 4);
  // Assigning null empties the bitmap but keeps its pixel format.
  copy.Assign(nullptr);
  EXPECT_TRUE(copy.Empty());
  EXPECT_EQ(copy.PixelFormat(), pf8bit);

  TPen pen;
  // A pen is not a picture, so Assign throws EConvertError.
  EXPECT_THROW(copy.Assign(pen), EConvertError);
}

TEST(Bitmap, FilesAreWrittenAndReadBack) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath("picture.bmp").toStdString();
  TBitmap bmp(6, 4, pf16bit);
  PaintGradient(bmp);
  bmp.SaveToFile(path);
  TBitmap loaded;
  loaded.LoadFromFile(path);
  EXPECT_EQ(loaded.PixelFormat(), pf16bit);
  EXPECT_EQ(loaded.ToImage(), bmp.ToImage());
  // Loading a file that does not exist throws EFOpenError.
  EXPECT_THROW(loaded.LoadFromFile(dir.filePath("missing.bmp").toStdString()), EFOpenError);
}

TEST(Bitmap, ImagesConvertInAndOut) {
  QImage image(3, 2, QImage::Format_ARGB32);
  image.fill(qRgba(10, 20, 30, 255));
  image.setPixel(2, 1, qRgba(200, 0, 100, 255));
  TBitmap bmp;
  bmp.FromImage(image, pf24bit);
  EXPECT_EQ(bmp.PixelFormat(), pf24bit);
  EXPECT_EQ(bmp.Pixel(2, 1), RGB(200, 0, 100));
  EXPECT_EQ(bmp.Pixel(0, 0), RGB(10, 20, 30));

  bmp.SetPixelFormat(pf32bit);
  const QImage out = bmp.ToImage();
  // pf32bit converts to Format_RGB32, which ignores the fourth byte.
  EXPECT_EQ(out.format(), QImage::Format_RGB32);
  EXPECT_EQ(out.pixel(2, 1), qRgb(200, 0, 100)) << "opaque, whatever the fourth byte holds";

  // A null image empties the bitmap but keeps the requested format.
  bmp.FromImage(QImage(), pf8bit);
  EXPECT_TRUE(bmp.Empty());
  EXPECT_EQ(bmp.PixelFormat(), pf8bit);
  // pfCustom is refused both by FromImage and by SetPixelFormat.
  EXPECT_THROW(bmp.FromImage(image, pfCustom), EInvalidOperation);
  EXPECT_THROW(bmp.SetPixelFormat(pfCustom), EInvalidOperation);
}

// What is worked out from a bitmap's pixels is kept by its content stamp: every
// change gives a new stamp, reading gives none, and no two bitmaps share one.
TEST(Bitmap, EveryChangeAndNoReadGivesANewContentStamp) {
  TBitmap bmp(8, 6, pf8bit);
  TBitmap other(8, 6, pf8bit);
  // Two bitmaps made the same way still get different stamps.
  EXPECT_NE(bmp.ContentStamp(), other.ContentStamp());
  // Neither reading nor a resize to the current size may move the stamp.
  const std::pair<const char*, std::function<void()>> reads[] = {
      {"read a row", [&] { (void)std::as_const(bmp).ScanLine(2); }},
      {"read a pixel", [&] { (void)bmp.Pixel(1, 1); }},
      {"drawing image", [&] { (void)bmp.DrawingImage(); }},
      {"saved", [&] { (void)SaveBytes(bmp); }},
      {"size kept", [&] { bmp.SetSize(8, 6); }},
  };
  for (const auto& [name, read] : reads) {
    const uint64_t before = bmp.ContentStamp();
    read();
    EXPECT_EQ(bmp.ContentStamp(), before) << name;
  }
  // Each change must move the stamp, and never onto the other bitmap's stamp.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"row written", [&] { bmp.ScanLine(1)[0] = 3; }},
      {"pixel set", [&] { bmp.SetPixel(2, 2, clRed); }},
      {"palette colour", [&] { bmp.SetPaletteColor(3, clBlue); }},
      {"palette", [&] { bmp.SetPalette(std::vector<TColor>(256, clGreen)); }},
      {"resized", [&] { bmp.SetSize(9, 6); }},
      {"format", [&] { bmp.SetPixelFormat(pf24bit); }},
      {"drawn on its canvas",
       [&] {
         bmp.Canvas().Brush().SetColor(clYellow);
         bmp.Canvas().FillRect(Rect(0, 0, 3, 3));
       }},
      {"read from a stream", [&] { LoadBytes(bmp, SaveBytes(other)); }},
      {"from an image", [&] { bmp.FromImage(QImage(4, 4, QImage::Format_RGB32), pf32bit); }},
  };
  for (const auto& [name, change] : changes) {
    const uint64_t before = bmp.ContentStamp();
    change();
    EXPECT_NE(bmp.ContentStamp(), before) << name;
    EXPECT_NE(bmp.ContentStamp(), other.ContentStamp()) << name;
  }
  // A copy shares the stamp with the pixels, until either side changes.
  bmp.Assign(other);
  EXPECT_EQ(bmp.ContentStamp(), other.ContentStamp());
  bmp.SetPixel(0, 0, clRed);
  EXPECT_NE(bmp.ContentStamp(), other.ContentStamp());
}

// Copies share their pixels until one side writes; then that side takes its own and
// the other keeps what it had. Reading never copies.
TEST(Bitmap, CopiesSharePixelsUntilEitherSideWrites) {
  // The 5 by 4 bitmap is destroyed at the end of the inner scope, so only the JPEG is left to
  // supply the "decoded JPEG" write.
  TJPEGImage jpeg;
  {
    TBitmap small(5, 4, pf24bit);
    jpeg.Assign(small);
  }
  const std::pair<const char*, std::function<void(TBitmap&)>> writes[] = {
      {"row written", [](TBitmap& b) { b.ScanLine(1)[0] ^= 0xFF; }},
      {"pixel set", [](TBitmap& b) { b.SetPixel(2, 2, b.Pixel(2, 2) == clBlack ? clWhite : clBlack); }},
      {"resized", [](TBitmap& b) { b.SetSize(9, 6); }},
      {"format", [](TBitmap& b) { b.SetPixelFormat(b.PixelFormat() == pf24bit ? pf8bit : pf24bit); }},
      {"drawn on its canvas",
       [](TBitmap& b) {
         b.Canvas().Brush().SetColor(clYellow);
         b.Canvas().FillRect(Rect(0, 0, 3, 3));
         // Releases the canvas after drawing; the next case leaves it open instead.
         b.Canvas().ReleaseDevice();
       }},
      {"canvas left open", [](TBitmap& b) { b.Canvas().SetPixel(1, 1, clFuchsia); }},
      {"read from a stream", [](TBitmap& b) { LoadBytes(b, SaveBytes(TBitmap(3, 3, pf4bit))); }},
      {"from an image", [](TBitmap& b) { b.FromImage(QImage(4, 4, QImage::Format_RGB32), pf32bit); }},
      {"decoded JPEG", [&](TBitmap& b) { b.Assign(jpeg); }},
      {"emptied", [](TBitmap& b) { b.Assign(nullptr); }},
  };
  // Each write is tried in both formats, on the copy and on the source.
  for (const TPixelFormat format : {pf24bit, pf8bit}) {
    for (const bool writeTheCopy : {true, false}) {
      for (const auto& [name, write] : writes) {
        SCOPED_TRACE(std::string(name) + (writeTheCopy ? ", copy written" : ", source written") +
                     (format == pf24bit ? ", 24 bits" : ", 8 bits"));
        TBitmap source(8, 6, format);
        PaintGradient(source);
        TBitmap copy;
        copy.Assign(source);
        EXPECT_TRUE(copy.SharesPixels());
        EXPECT_TRUE(source.SharesPixels());
        // Reads leave the pixels shared.
        (void)std::as_const(copy).ScanLine(3);
        (void)copy.Pixel(1, 1);
        (void)copy.DrawingImage();
        (void)copy.ToImage();
        (void)SaveBytes(copy);
        (void)copy.ContentStamp();
        EXPECT_TRUE(copy.SharesPixels());

        TBitmap& written = writeTheCopy ? copy : source;
        TBitmap& kept = writeTheCopy ? source : copy;
        // Takes the bytes and stamp of the side left alone before the write, to show it keeps
        // them.
        const std::vector<uint8_t> keptBytes = SaveBytes(kept);
        const uint64_t keptStamp = kept.ContentStamp();
        write(written);
        // After any write neither side shares, including the one not written.
        EXPECT_FALSE(kept.SharesPixels());
        EXPECT_FALSE(written.SharesPixels());
        // Closes a canvas left open by the write before the saved bytes are compared.
        written.Canvas().ReleaseDevice();
        EXPECT_EQ(SaveBytes(kept), keptBytes);
        EXPECT_EQ(kept.ContentStamp(), keptStamp);
        EXPECT_NE(written.ContentStamp(), keptStamp);
      }
    }
  }
  // Palette changes of an indexed copy.
  TBitmap source(4, 4, pf8bit);
  TBitmap copy;
  copy.Assign(source);
  // Palette changes also unshare; the source keeps its colours.
  copy.SetPaletteColor(0, clAqua);
  EXPECT_NE(source.PaletteColor(0), clAqua);
  copy.Assign(source);
  copy.SetPalette(std::vector<TColor>(256, clGreen));
  EXPECT_NE(source.PaletteColor(5), clGreen);
  // After the second copy was unshared by SetPalette, the source shares with nothing.
  EXPECT_FALSE(source.SharesPixels());
}

// A thousand copies of a large picture hold one set of pixels.
TEST(Bitmap, CopiesOfALargePictureTakeNoMemoryOfItsSize) {
  // Skipped when the allocator does not report its bytes.
  if (!AllocatorCountsBytes()) GTEST_SKIP() << "the sanitizer's allocator keeps its own books";
  TBitmap picture(1024, 1024, pf24bit);
  std::vector<std::unique_ptr<TBitmap>> copies;
  const size_t before = AllocatedBytes();
  for (int i = 0; i < 1000; ++i) {
    copies.push_back(std::make_unique<TBitmap>());
    // Odd i copies from the picture and even i from the first copy, so sharing through a copy of a
    // copy is counted too.
    copies.back()->Assign(i % 2 ? picture : *copies.front());
  }
  // 1024 by 1024 at 3 bytes is 3 MB; all thousand copies together must stay under 4 MB.
  EXPECT_LT(AllocatedBytes() - before, size_t(4) << 20);  // one copy would be 3 MB
  copies[7]->ScanLine(0)[0] = 1;
  // One write makes that copy take its own 3 MB, while the picture keeps its white 255 in that
  // byte.
  EXPECT_GE(AllocatedBytes() - before, size_t(3) << 20);
  EXPECT_EQ(picture.ScanLine(0)[0], 255);
}

TEST(BitmapCanvas, XorDrawnTwiceRestoresTheBytes) {
  // Indexed formats beyond two colours are left out: their XOR runs on colours and
  // maps back to the nearest entry, which need not be the colour it started from.
  for (TPixelFormat format : {pfDevice, pf1bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
    SCOPED_TRACE(int(format));
    TBitmap bmp(20, 12, pf24bit);
    PaintGradient(bmp);
    bmp.SetPixelFormat(format);
    const auto before = SaveBytes(bmp);
    TCanvas& canvas = bmp.Canvas();
    // XOR with white flips every bit, so drawing the same shapes twice restores them.
    canvas.Pen().SetMode(pmXor);
    canvas.Pen().SetColor(clWhite);
    canvas.Brush().SetStyle(bsClear);
    canvas.MoveTo(1, 1);
    canvas.LineTo(18, 10);
    // The line and the outline overlap; bsClear leaves the inside unfilled.
    canvas.Rectangle(3, 2, 15, 9);
    EXPECT_NE(SaveBytes(bmp), before);
    canvas.MoveTo(1, 1);
    canvas.LineTo(18, 10);
    canvas.Rectangle(3, 2, 15, 9);
    EXPECT_EQ(SaveBytes(bmp), before);
  }
}

TEST(BitmapCanvas, DrawingShowsThroughRowAccessInEveryFormat) {
  for (TPixelFormat format : kFormats) {
    SCOPED_TRACE(int(format));
    TBitmap bmp(8, 6, format);
    // The byte at x = 0 of the untouched row 5, kept for comparison.
    const uint8_t blank = bmp.ScanLine(5)[0];
    bmp.Canvas().Brush().SetColor(clBlack);
    // Right and bottom edges are exclusive: Rect(2,1,5,4) fills x 2 to 4 and y 1 to 3.
    bmp.Canvas().FillRect(Rect(2, 1, 5, 4));
    EXPECT_EQ(bmp.Pixel(2, 1), clBlack);
    EXPECT_EQ(bmp.Pixel(4, 3), clBlack);
    EXPECT_EQ(bmp.Pixel(5, 3), clWhite) << "right edge left out";
    EXPECT_EQ(bmp.PixelFormat(), format);
    // Row access after more drawing sees it without an explicit release.
    bmp.Canvas().FillRect(Rect(0, 5, 1, 6));
    const uint8_t* row = bmp.ScanLine(5);
    EXPECT_NE(row[0], blank);
  }
}

TEST(BitmapCanvas, IndexedBitmapsTakeTheNearestPaletteEntry) {
  TBitmap bmp(4, 4, pf8bit);
  bmp.Canvas().Brush().SetColor(clBlack);  // so that every index fits the short palette
  bmp.Canvas().FillRect(Rect(0, 0, 4, 4));
  bmp.SetPalette({clBlack, clWhite, RGB(250, 0, 0)});
  bmp.Canvas().Brush().SetColor(clRed);
  bmp.Canvas().FillRect(Rect(0, 0, 2, 2));
  // Red maps to the nearest entry, RGB(250,0,0) at index 2; x = 2 lies outside the 2 by 2 fill and
  // keeps index 0.
  EXPECT_EQ(bmp.ScanLine(0)[0], 2);
  EXPECT_EQ(bmp.ScanLine(0)[2], 0);
  EXPECT_EQ(bmp.PaletteCount(), 3);
}

TEST(BitmapCanvas, ResizingOrDestroyingWithAnOpenCanvasIsSafe) {
  for (TPixelFormat format : {pf8bit, pf24bit, pf32bit}) {
    SCOPED_TRACE(int(format));
    auto bmp = std::make_unique<TBitmap>(4, 4, format);
    bmp->Canvas().Brush().SetColor(clBlack);
    bmp->Canvas().FillRect(Rect(0, 0, 4, 4));
    bmp->SetSize(10, 10);  // the pixels move; the canvas must let go first
    bmp->Canvas().FillRect(Rect(8, 8, 10, 10));
    EXPECT_EQ(bmp->Pixel(9, 9), clBlack);
    EXPECT_EQ(bmp->Pixel(3, 3), clBlack);
    EXPECT_EQ(bmp->Pixel(5, 5), clWhite);
    // A format change also replaces the pixels, and the canvas must draw onto the new ones.
    bmp->SetPixelFormat(format == pf24bit ? pf32bit : pf24bit);
    bmp->Canvas().FillRect(Rect(5, 5, 6, 6));
    EXPECT_EQ(bmp->Pixel(5, 5), clBlack);
    bmp->Canvas().MoveTo(0, 0);
    bmp->Canvas().LineTo(9, 0);  // left open on purpose
    // Destroying the bitmap with the line's canvas still open must not fail.
    bmp.reset();
  }
}

TEST(DrawBitmap, TransparentBitmapsLeaveTheirTransparentColourUnpainted) {
  TBitmap sprite(3, 3, pf24bit);
  sprite.Canvas().Brush().SetColor(clBlue);
  sprite.Canvas().FillRect(Rect(0, 0, 3, 3));
  sprite.SetPixel(1, 1, clRed);
  sprite.SetPixel(0, 2, clLime);  // bottom-left: the automatic transparent colour

  struct Case {
    bool transparent;
    TColor fixed;  // clDefault: automatic
    TColor atCorner, atCentre;
  } cases[] = {{false, clDefault, clLime, clRed},
               {true, clDefault, clWhite, clRed},
               {true, clRed, clLime, clWhite}};
  // Without transparency lime and red are painted; automatic transparency skips the lime corner so
  // white shows; a fixed red skips the centre.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.transparent << " " << c.fixed);
    sprite.SetTransparent(c.transparent);
    sprite.SetTransparentColor(c.fixed);
    TBitmap target(10, 10, pf24bit);
    target.Canvas().Brush().SetColor(clWhite);
    target.Canvas().FillRect(Rect(0, 0, 10, 10));
    // Sprite pixel (x,y) lands at (4+x,4+y): corner (0,2) at (4,6), centre (1,1) at (5,5), (2,0)
    // at (6,4); (7,7) lies outside.
    DrawBitmap(target.Canvas(), 4, 4, sprite);
    EXPECT_EQ(target.Pixel(4, 6), c.atCorner);
    EXPECT_EQ(target.Pixel(5, 5), c.atCentre);
    EXPECT_EQ(target.Pixel(6, 4), clBlue);
    EXPECT_EQ(target.Pixel(7, 7), clWhite);

    // Stretching 3 by 3 to 6 by 6 doubles each pixel: the corner covers (0..1,4..5), the centre
    // (2..3,2..3), and (2,0) covers (4..5,0..1).
    StretchDrawBitmap(target.Canvas(), Rect(0, 0, 6, 6), sprite);
    EXPECT_EQ(target.Pixel(0, 5), c.atCorner);
    EXPECT_EQ(target.Pixel(3, 3), c.atCentre);
    EXPECT_EQ(target.Pixel(5, 0), clBlue);
  }
  TBitmap target(4, 4, pf24bit);
  const auto before = SaveBytes(target);
  // An empty bitmap draws nothing, plainly or stretched.
  DrawBitmap(target.Canvas(), 0, 0, TBitmap());
  StretchDrawBitmap(target.Canvas(), Rect(0, 0, 4, 4), TBitmap());
  EXPECT_EQ(SaveBytes(target), before);
}
