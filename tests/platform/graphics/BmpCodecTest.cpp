// The BMP reader and writer: the conformance pictures of tests/fixtures/bmpsuite,
// hand-made files for the coding paths the suite does not reach, and hostile
// headers that must be refused without crashing or allocating what the file
// cannot back.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Bitmap.h"
#include "graphics/BmpCodec.h"
#include "ByteWriter.h"
#include "io/Streams.h"
#include "io/SysUtils.h"

namespace {

const std::string kSuite = std::string(FIXTURES_DIR) + "/bmpsuite/";

// A path that cannot be opened yields an empty vector rather than an exception, which is why
// callers assert that the bytes are not empty.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Writes the low size bytes of v little-endian at offset at, without bounds checks, so the vector
// must already hold at+size bytes. For example, SetLE(b, 2, 0x1234, 4) stores 34 12 00 00 into
// b[2..5].
void SetLE(std::vector<uint8_t>& bytes, size_t at, uint64_t v, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
}
// Reads size bytes little-endian from offset at; size must be 1 to 4 to fit the uint32_t result.
uint32_t GetLE(const std::vector<uint8_t>& bytes, size_t at, int size) {
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) v |= uint32_t(bytes[at + i]) << (8 * i);
  return v;
}

// A BMP file assembled field by field, for the cases the suite lacks.
struct TBmpLayout {
  // 12 selects the old three-field core header with 16-bit width and height; any other value
  // writes the Windows info header, cut or zero-padded to exactly this many bytes.
  uint32_t headerSize = 40;
  int32_t width = 2;
  // A negative height marks rows stored top row first; positive heights are bottom-up.
  int32_t height = 2;
  uint16_t planes = 1;
  uint16_t bitCount = 8;
  uint32_t compression = 0;
  uint32_t sizeImage = 0;
  // Pixels per metre; 2835 is about 72 dots per inch.
  int32_t xppm = 2835;
  int32_t yppm = 2835;
  // Zero leaves the palette length to the decoder's own rule for the bit count.
  uint32_t clrUsed = 0;
  std::vector<uint32_t> masks;  // inside headers of 52 bytes and more, else after the header
  std::vector<TColor> palette;
  std::vector<uint8_t> pixels;
  // When empty, Build writes the true total length; set it to forge a wrong size field.
  std::optional<uint32_t> fileSize;
  // When empty, Build points at the byte right after the palette; set it to forge a wrong pixel
  // offset.
  std::optional<uint32_t> offBits;
};

// Lays out the 14-byte file header, the info header, any masks, the palette and then the pixel
// bytes in that order, taking every field as given so that invalid files can be built as easily as
// valid ones.
std::vector<uint8_t> Build(const TBmpLayout& s) {
  ByteWriter info;
  if (s.headerSize == 12) {
    info.U32(12).U16(uint16_t(s.width)).U16(uint16_t(s.height)).U16(s.planes).U16(s.bitCount);
  } else {
    ByteWriter fields;
    fields.U32(s.headerSize).I32(s.width).I32(s.height).U16(s.planes).U16(s.bitCount);
    // The trailing zero is the important-colours count, the last field of the 40-byte header.
    fields.U32(s.compression).U32(s.sizeImage).I32(s.xppm).I32(s.yppm).U32(s.clrUsed).U32(0);
    // Headers of 52 bytes and larger carry up to four masks as part of the header itself.
    if (s.headerSize >= 52)
      for (size_t i = 0; i < 4 && i < s.masks.size(); ++i) fields.U32(s.masks[i]);
    // The header takes exactly its stated size: the fields cut short or zero-filled.
    const size_t kept = std::min<size_t>(fields.Size(), s.headerSize);
    // Fill zero-pads headers longer than the written fields, e.g. a 124-byte header gets 56 field
    // bytes and 68 zeros; a 20-byte header keeps only the first 20 bytes of the fields.
    info.Raw(fields.Bytes().data(), kept).Fill(s.headerSize - kept);
    // Only a 40-byte header has its masks appended after it, so for sizes 41 to 51 no masks are
    // written at all.
    if (s.headerSize == 40)
      for (uint32_t m : s.masks) info.U32(m);
  }
  for (TColor c : s.palette) {
    // Entries are stored blue, green, red; the info header adds a zero fourth byte per entry,
    // while the core header uses three-byte entries.
    info.U8(uint8_t(GetBValue(c))).U8(uint8_t(GetGValue(c))).U8(uint8_t(GetRValue(c)));
    if (s.headerSize != 12) info.U8(0);
  }
  // The pixel offset counts the 14-byte file header plus everything assembled into info, so pixels
  // start right after the palette.
  const uint32_t off = uint32_t(14 + info.Size());
  ByteWriter file;
  // The file header is the "BM" tag, the file size, four reserved zero bytes and the pixel offset.
  file.Raw(std::string("BM")).U32(s.fileSize.value_or(uint32_t(off + s.pixels.size()))).U32(0);
  file.U32(s.offBits.value_or(off)).Raw(info.Bytes().data(), info.Size()).Raw(s.pixels.data(), s.pixels.size());
  return file.Bytes();
}

// Loads bytes into a bitmap through a stream, as drawing files do.
void LoadBytes(TBitmap& bmp, const std::vector<uint8_t>& bytes) {
  TMemoryStream stream(bytes);
  bmp.LoadFromStream(stream);
}

std::vector<uint8_t> SaveBytes(const TBitmap& bmp) {
  TMemoryStream stream;
  bmp.SaveToStream(stream);
  return stream.Bytes();
}

// Refused with one of the two errors a loader reports; anything else (another
// exception type, a crash, a sanitizer report) fails the test.
template <class F>
::testing::AssertionResult FailsCleanly(F&& load) {
  // Exceptions of any other type are not caught here and leave the helper, so the test framework
  // reports them as failures of the test.
  try {
    load();
  } catch (const EReadError&) {
    return ::testing::AssertionSuccess();
  } catch (const EInvalidGraphic&) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "was accepted";
}

// Every pixel of a as RGB within tolerance of b.
::testing::AssertionResult SamePixels(const QImage& a, const QImage& b, int tolerance = 0) {
  // Only the red, green and blue channels are compared, so differences in alpha are ignored. With
  // tolerance 1, channel values 0x7F and 0x80 still match.
  if (a.size() != b.size())
    return ::testing::AssertionFailure() << "sizes " << a.width() << "x" << a.height() << " and " << b.width()
                                         << "x" << b.height();
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
          std::abs(qBlue(p) - qBlue(q)) > tolerance)
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << (p & 0xFFFFFF)
                                             << " not " << (q & 0xFFFFFF);
    }
  return ::testing::AssertionSuccess();
}

struct TSuiteCase {
  const char* file;
  const char* reference;  // png in html/, the same picture
  // The pixel format the loader must report for the file, e.g. 5-5-5 rgb16.bmp gives pf15bit while
  // the 5-6-5 files give pf16bit.
  TPixelFormat format;
};

// Files in the suite's g/ folder, each paired with a reference picture in html/; several files
// share one reference because they code the same picture in different layouts.
const TSuiteCase kGood[] = {
    {"pal1.bmp", "pal1.png", pf1bit},          {"pal1bg.bmp", "pal1bg.png", pf1bit},
    {"pal1wb.bmp", "pal1.png", pf1bit},        {"pal4.bmp", "pal4.png", pf4bit},
    {"pal4rle.bmp", "pal4.png", pf4bit},       {"pal8-0.bmp", "pal8.png", pf8bit},
    {"pal8.bmp", "pal8.png", pf8bit},          {"pal8nonsquare.bmp", "pal8nonsquare-e.png", pf8bit},
    {"pal8os2.bmp", "pal8.png", pf8bit},       {"pal8rle.bmp", "pal8.png", pf8bit},
    {"pal8topdown.bmp", "pal8.png", pf8bit},   {"pal8v4.bmp", "pal8.png", pf8bit},
    {"pal8v5.bmp", "pal8.png", pf8bit},        {"pal8w124.bmp", "pal8w124.png", pf8bit},
    {"pal8w125.bmp", "pal8w125.png", pf8bit},  {"pal8w126.bmp", "pal8w126.png", pf8bit},
    {"rgb16-565.bmp", "rgb16-565.png", pf16bit}, {"rgb16-565pal.bmp", "rgb16-565.png", pf16bit},
    {"rgb16.bmp", "rgb16.png", pf15bit},       {"rgb24.bmp", "rgb24.png", pf24bit},
    {"rgb24pal.bmp", "rgb24.png", pf24bit},    {"rgb32.bmp", "rgb24.png", pf32bit},
    {"rgb32bf.bmp", "rgb24.png", pf32bit},
};

// Files in the suite's b/ folder, each of which the loader must refuse.
const char* const kBad[] = {"badbitcount.bmp", "badbitssize.bmp",    "baddens1.bmp",     "baddens2.bmp",
                            "badfilesize.bmp", "badheadersize.bmp",  "badpalettesize.bmp", "badplanes.bmp",
                            "badrle.bmp",      "badwidth.bmp",       "pal8badindex.bmp", "reallybig.bmp",
                            "rletopdown.bmp",  "shortfile.bmp"};

}  // namespace

TEST(BmpSuite, GoodFilesDecodeToTheirReferencePictures) {
  for (const auto& c : kGood) {
    SCOPED_TRACE(c.file);
    TBitmap bmp;
    // ASSERT ends the whole test, so the first file that fails to load hides any results for the
    // files after it.
    ASSERT_NO_THROW(bmp.LoadFromFile(kSuite + "g/" + c.file));
    EXPECT_EQ(bmp.PixelFormat(), c.format);
    QImage reference(QString::fromStdString(kSuite + "html/" + c.reference));
    ASSERT_FALSE(reference.isNull());
    // The reference pictures were made from exact colours; the files' palettes
    // round some channels to the neighbouring value. Direct colours match exactly.
    const int tolerance = bmp.PaletteCount() > 0 ? 1 : 0;
    // The reference is converted so both sides are read as plain 32-bit RGB before comparison.
    EXPECT_TRUE(SamePixels(bmp.ToImage(), reference.convertToFormat(QImage::Format_RGB32), tolerance));
  }
}

TEST(BmpSuite, BadFilesFailCleanlyAndLeaveTheBitmapAlone) {
  for (const char* name : kBad) {
    SCOPED_TRACE(name);
    // A non-empty bitmap with one red pixel, so any partial overwrite by a failed load shows up in
    // width, format or that pixel.
    TBitmap bmp(3, 2, pf24bit);
    bmp.SetPixel(1, 1, clRed);
    const auto bytes = ReadFileBytes(kSuite + "b/" + name);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(FailsCleanly([&] { LoadBytes(bmp, bytes); }));
    EXPECT_EQ(bmp.Width(), 3);
    EXPECT_EQ(bmp.PixelFormat(), pf24bit);
    EXPECT_EQ(bmp.Pixel(1, 1), clRed);
    // badfilesize.bmp is skipped because its only fault is the size field, which the patch below
    // would repair.
    if (std::string(name) != "badfilesize.bmp") {
      // With a file size that matches the bytes, the deeper checks must hold alone.
      auto patched = bytes;
      // Writing the real length into the size field at offset 2 removes the file-size check, so
      // the refusal must come from the file's actual defect.
      SetLE(patched, 2, patched.size(), 4);
      EXPECT_TRUE(FailsCleanly([&] { DecodeBmp(patched.data(), patched.size()); }));
    }
  }
}

TEST(BmpSuite, LoadSaveLoadSaveGivesTheSameBytesAndPixels) {
  for (const auto& c : kGood) {
    SCOPED_TRACE(c.file);
    TBitmap first, second;
    first.LoadFromFile(kSuite + "g/" + c.file);
    // Saving again after reloading must reproduce the same bytes, which makes the writer's output
    // stable under a round trip while format, palette and pixels survive it.
    const auto saved = SaveBytes(first);
    LoadBytes(second, saved);
    EXPECT_EQ(SaveBytes(second), saved);
    EXPECT_EQ(second.PixelFormat(), first.PixelFormat());
    EXPECT_EQ(second.Palette(), first.Palette());
    EXPECT_TRUE(SamePixels(second.ToImage(), first.ToImage()));
  }
}

TEST(BmpSuite, TruncatedFilesNeverCrash) {
  // Every prefix, once as it is (the file size field then overstates it) and once
  // with the size field cut to match, so the damage reaches the headers, palette
  // and coded rows themselves.
  for (const char* name : {"pal4rle.bmp", "pal8rle.bmp", "pal8os2.bmp", "pal8v5.bmp", "rgb16-565.bmp", "rgb32bf.bmp"}) {
    SCOPED_TRACE(name);
    const auto whole = ReadFileBytes(kSuite + "g/" + name);
    // Every proper prefix is tried, from the empty one up to one byte short of the whole file.
    for (size_t n = 0; n < whole.size(); ++n) {
      std::vector<uint8_t> prefix(whole.begin(), whole.begin() + n);
      ASSERT_TRUE(FailsCleanly([&] { DecodeBmp(prefix.data(), prefix.size()); })) << n;
      // Only prefixes of at least six bytes contain the whole four-byte size field at offset 2, so
      // only they can be patched.
      if (n >= 6) {
        SetLE(prefix, 2, n, 4);
        // A patched prefix may either be refused or load; when it loads, the pixel buffer must
        // have its full size.
        try {
          const TDibData dib = DecodeBmp(prefix.data(), prefix.size());
          EXPECT_EQ(int64_t(dib.Bits.size()), dib.Stride() * dib.Height);  // only cut run-length data loads
        } catch (const EReadError&) {
        } catch (const EInvalidGraphic&) {
        }
      }
    }
  }
}

// Compression 1 is 8-bit run-length coding. Decoded rows come back top row first, so rows[2] is
// the bottom row, the first one coded. After the end of line, the cursor sits at the start of the
// middle row, and the delta moves it up to the top row, column 2. Pixels that no code reaches stay
// at index 0.
TEST(BmpDecode, RunLengthCodesDeltaEndOfLineAndEndOfBitmap) {
  // 6 x 3, rows stored bottom-up.
  TBmpLayout s;
  s.width = 6;
  s.height = 3;
  s.compression = 1;
  s.clrUsed = 5;
  s.palette = {clBlack, clRed, clLime, clBlue, clWhite};
  s.pixels = {3, 1,          // bottom row: 1 1 1
              0, 3, 2, 3, 4, 0,  // absolute run of 3 (2 3 4), padded to an even length
              0, 0,              // end of line
              0, 2, 2, 1,        // delta: 2 right, 1 up -> third row (top), column 2
              2, 4,              // 4 4
              0, 1};             // end of bitmap: the middle row stays 0
  const auto file = Build(s);
  const TDibData dib = DecodeBmp(file.data(), file.size());
  ASSERT_EQ(dib.BitCount, 8);
  const std::vector<std::vector<uint8_t>> rows = {{0, 0, 4, 4, 0, 0}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 2, 3, 4}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(dib.Bits[size_t(y * dib.Stride() + x)], rows[y][x]) << x << "," << y;
}

// Compression 2 is 4-bit run-length coding. A run of 5 with 0x12 alternates the two nibbles as 1 2
// 1 2 1, giving bottom bytes 12 12 10 00. In the top row, the absolute pixels 3 4 5 1 2 followed
// by the run of two 5s pack into 34 51 25 50, with the eighth nibble left at 0.
TEST(BmpDecode, FourBitRunsAlternateNibblesAndPadOddAbsoluteRuns) {
  TBmpLayout s;
  s.width = 7;
  s.height = 2;
  s.bitCount = 4;
  s.compression = 2;
  s.clrUsed = 6;
  s.palette = {clBlack, clRed, clLime, clBlue, clWhite, clYellow};
  s.pixels = {5, 0x12,                // 1 2 1 2 1
              0, 0,                   // end of line
              0, 5, 0x34, 0x51, 0x20, 0,  // absolute 5 pixels: 3 4 5 1 2 (three bytes, padded to four)
              2, 0x55,                    // 5 5
              0, 1};
  const auto file = Build(s);
  const TDibData dib = DecodeBmp(file.data(), file.size());
  ASSERT_EQ(dib.BitCount, 4);
  const uint8_t top[] = {0x34, 0x51, 0x25, 0x50}, bottom[] = {0x12, 0x12, 0x10, 0x00};
  EXPECT_EQ(0, std::memcmp(dib.Bits.data(), top, 4));
  EXPECT_EQ(0, std::memcmp(dib.Bits.data() + dib.Stride(), bottom, 4));
}

// Masks that match none of the stored formats are expanded into bytes of blue, green, red and
// alpha. For 4-4-4, the word 0x0A5F gives red 0xA, green 0x5 and blue 0xF, scaled to 170, 85 and
// 255. Compression 6 carries a fourth, alpha, mask. With 10-bit channels, the word 0x3FF003FF
// gives full red, zero green and full blue. Without an alpha mask, alpha is 0.
TEST(BmpDecode, BitFieldLayoutsNotStoredAsSuchBecome32Bit) {
  struct Case {
    const char* name;
    uint32_t headerSize;
    uint16_t bits;
    uint32_t compression;
    std::vector<uint32_t> masks;
    std::vector<uint8_t> pixel;  // one pixel, padded to 4 bytes
    int r, g, b, a;
  } cases[] = {
      {"4-4-4 words", 40, 16, 3, {0x0F00, 0x00F0, 0x000F}, {0x5F, 0x0A, 0, 0}, 170, 85, 255, 0},
      {"bgr in high bytes", 40, 32, 3, {0x0000FF00, 0x00FF0000, 0xFF000000}, {0, 1, 2, 3}, 1, 2, 3, 0},
      {"alpha mask after the header", 40, 32, 6, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {4, 3, 2, 0x80}, 2, 3, 4, 0x80},
      {"10-bit channels", 56, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF, 0}, {0xFF, 0x03, 0xF0, 0x3F}, 255, 0, 255, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBmpLayout s;
    s.headerSize = c.headerSize;
    s.width = 1;
    s.height = 1;
    s.bitCount = c.bits;
    s.compression = c.compression;
    s.masks = c.masks;
    s.pixels = c.pixel;
    const auto file = Build(s);
    const TDibData dib = DecodeBmp(file.data(), file.size());
    ASSERT_EQ(dib.BitCount, 32);
    EXPECT_EQ(dib.Bits[2], c.r);
    EXPECT_EQ(dib.Bits[1], c.g);
    EXPECT_EQ(dib.Bits[0], c.b);
    EXPECT_EQ(dib.Bits[3], c.a);
  }
}

// The 5-5-5, 5-6-5 and 8-8-8 masks are kept as stored 16- or 32-bit pixels, with Is565 telling the
// two 16-bit layouts apart, so the pixel bytes pass through unchanged.
TEST(BmpDecode, StandardMasksKeepTheStoredPixels) {
  struct Case {
    uint16_t bits;
    std::vector<uint32_t> masks;
    uint16_t stored;
    bool is565;
  } cases[] = {{16, {0x7C00, 0x03E0, 0x001F}, 16, false}, {16, {0xF800, 0x07E0, 0x001F}, 16, true},
               {32, {0xFF0000, 0xFF00, 0xFF}, 32, false}};
  for (const auto& c : cases) {
    TBmpLayout s;
    s.width = 1;
    s.height = 1;
    s.bitCount = c.bits;
    s.compression = 3;
    s.masks = c.masks;
    // One pixel padded to four bytes; for 16 bits only the first two bytes are the pixel.
    s.pixels = {0x12, 0xB4, 0x56, 0x78};
    const auto file = Build(s);
    const TDibData dib = DecodeBmp(file.data(), file.size());
    EXPECT_EQ(dib.BitCount, c.stored);
    EXPECT_EQ(dib.Is565, c.is565);
    EXPECT_EQ(dib.Bits[0], 0x12);
    EXPECT_EQ(dib.Bits[1], 0xB4);
    if (c.bits == 32) {
      EXPECT_EQ(dib.Bits[3], 0x78);  // the fourth byte is kept as stored
    }
  }
}

TEST(BmpDecode, OldHeaderTakesItsPaletteFromTheRoomBeforeThePixels) {
  TBmpLayout s;
  // In the core header, palette entries are three bytes and their count comes from the room up to
  // the pixel offset: (35 - 14 - 12) / 3 = 3 entries.
  s.headerSize = 12;
  s.width = 3;
  s.height = 1;
  s.palette = {clRed, clLime, clBlue};  // three entries of three bytes, not 256
  s.pixels = {2, 1, 0, 0};
  auto file = Build(s);
  TDibData dib = DecodeBmp(file.data(), file.size());
  EXPECT_EQ(dib.Palette, (std::vector<TColor>{clRed, clLime, clBlue}));
  EXPECT_EQ(dib.Bits[0], 2);

  // The last four bytes are the single padded row, so this overwrites the first pixel.
  file[file.size() - 4] = 3;  // an index the short table lacks
  EXPECT_TRUE(FailsCleanly([&] { DecodeBmp(file.data(), file.size()); }));
}

TEST(BmpDecode, HostileHeadersAreRefused) {
  // A valid 4 x 2 two-colour picture with every pixel at index 1, so each case below breaks
  // exactly one thing.
  TBmpLayout base;
  base.width = 4;
  base.height = 2;
  base.palette = {clBlack, clWhite};
  base.clrUsed = 2;
  // Two rows of four 8-bit pixels are already multiples of four bytes, giving eight bytes with no
  // padding.
  base.pixels.assign(8, 1);
  struct Case {
    const char* name;
    void (*change)(TBmpLayout&);
  } cases[] = {
      {"planes", [](TBmpLayout& s) { s.planes = 2; }},
      {"bit count", [](TBmpLayout& s) { s.bitCount = 7; }},
      {"zero width", [](TBmpLayout& s) { s.width = 0; }},
      {"negative width", [](TBmpLayout& s) { s.width = -4; }},
      {"zero height", [](TBmpLayout& s) { s.height = 0; }},
      {"most negative height", [](TBmpLayout& s) { s.height = INT32_MIN; }},
      {"huge width, small data", [](TBmpLayout& s) { s.width = 0x7FFFFFFF; }},
      {"huge top-down height", [](TBmpLayout& s) { s.height = -0x7FFFFFFF; }},
      {"too many pixels even with data", [](TBmpLayout& s) { s.width = 1 << 15; s.height = 1 << 14; }},
      {"palette beyond 256", [](TBmpLayout& s) { s.clrUsed = 257; }},
      {"palette beyond the file", [](TBmpLayout& s) { s.clrUsed = 200; }},
      {"unknown compression", [](TBmpLayout& s) { s.compression = 4; }},
      {"run-length with 24 bits", [](TBmpLayout& s) { s.compression = 1; s.bitCount = 24; }},
      {"bit fields with 8 bits", [](TBmpLayout& s) { s.compression = 3; }},
      {"masks cut off", [](TBmpLayout& s) { s.bitCount = 16; s.compression = 3; s.palette.clear(); s.pixels.clear(); }},
      {"split mask", [](TBmpLayout& s) { s.bitCount = 32; s.compression = 3; s.palette.clear(); s.masks = {0xF0F, 0xF0, 0}; s.pixels.assign(32, 0); }},
      {"overlapping masks", [](TBmpLayout& s) { s.bitCount = 32; s.compression = 3; s.palette.clear(); s.masks = {0xFF, 0xFF0, 0}; s.pixels.assign(32, 0); }},
      {"16-bit mask past 16 bits", [](TBmpLayout& s) { s.bitCount = 16; s.compression = 3; s.palette.clear(); s.masks = {0x1F0000, 0x3E0, 0x1F}; s.pixels.assign(16, 0); }},
      {"header size 20", [](TBmpLayout& s) { s.headerSize = 20; }},
      {"file size below the headers", [](TBmpLayout& s) { s.fileSize = 20; }},
      {"file size beyond the bytes", [](TBmpLayout& s) { s.fileSize = 0xFFFFFFF0; }},
      {"pixels inside the headers", [](TBmpLayout& s) { s.offBits = 20; }},
      {"pixels beyond the file", [](TBmpLayout& s) { s.offBits = 1000; }},
      {"image size beyond the file", [](TBmpLayout& s) { s.sizeImage = 1000; }},
      {"negative density", [](TBmpLayout& s) { s.xppm = -1; }},
      {"absurd density", [](TBmpLayout& s) { s.yppm = 30000000; }},
      {"run-length top-down", [](TBmpLayout& s) { s.compression = 1; s.height = -2; s.palette.resize(256); s.clrUsed = 0; }},
      {"run-length claim beyond its data", [](TBmpLayout& s) { s.compression = 1; s.width = 10000; s.height = 10000; s.palette.resize(256); s.clrUsed = 0; s.pixels = {0, 1}; }},
      {"run past the row end", [](TBmpLayout& s) { s.compression = 1; s.palette.resize(256); s.clrUsed = 0; s.pixels = {5, 1, 0, 1}; }},
      {"run above the top row", [](TBmpLayout& s) { s.compression = 1; s.palette.resize(256); s.clrUsed = 0; s.pixels = {0, 0, 0, 0, 1, 1}; }},
      {"delta off the picture", [](TBmpLayout& s) { s.compression = 1; s.palette.resize(256); s.clrUsed = 0; s.pixels = {0, 2, 9, 0}; }},
      {"delta cut short", [](TBmpLayout& s) { s.compression = 1; s.palette.resize(256); s.clrUsed = 0; s.pixels = {0, 2, 1}; }},
      {"absolute run cut short", [](TBmpLayout& s) { s.compression = 1; s.palette.resize(256); s.clrUsed = 0; s.pixels = {0, 4, 1, 1}; }},
      {"run index beyond the palette", [](TBmpLayout& s) { s.compression = 1; s.pixels = {2, 9, 0, 1}; }},
      {"index beyond the palette", [](TBmpLayout& s) { s.pixels[0] = 2; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBmpLayout s = base;
    c.change(s);
    const auto file = Build(s);
    EXPECT_TRUE(FailsCleanly([&] { DecodeBmp(file.data(), file.size()); }));
  }
  // The unchanged base must decode, which shows each refusal comes from its own change.
  const auto file = Build(base);
  EXPECT_NO_THROW(DecodeBmp(file.data(), file.size()));  // the base itself is fine
}

// A run-length coded picture whose every pixel is coded: full runs of 255 along
// each row, as a hostile file packs 128 pixels into each byte.
TBmpLayout FullRuns(int32_t width, int32_t height) {
  TBmpLayout s;
  s.width = width;
  s.height = height;
  s.compression = 1;
  // A full table of 256 entries, so index 1 is always in range and only the size limit can refuse
  // the picture.
  s.palette.assign(256, clBlack);
  s.clrUsed = 0;
  std::vector<uint8_t> row;
  // For a width of 8192 this yields 32 runs of 255 and one of 32.
  for (int32_t left = width; left > 0; left -= 255) row.insert(row.end(), {uint8_t(std::min(left, 255)), 1});
  row.insert(row.end(), {0, 0});
  s.pixels.reserve(row.size() * size_t(height) + 2);
  for (int32_t y = 0; y < height; ++y) s.pixels.insert(s.pixels.end(), row.begin(), row.end());
  s.pixels.insert(s.pixels.end(), {0, 1});
  return s;
}

TEST(BmpDecode, PicturesBeyondWhatADrawingShowsAreRefusedBeforeDecoding) {
  // 8192 x 4096 is 33554432 pixels, the 32 megapixels named in the error message.
  EXPECT_EQ(kMaxLoadedPixels, 8192 * 4096);
  struct Case {
    const char* what;
    TBmpLayout layout;
    bool refused;
  } cases[] = {
      {"run-length at the limit", FullRuns(8192, 4096), false},
      {"run-length one row beyond", FullRuns(8192, 4097), true},
      {"run-length 16384 square from 2 MB", FullRuns(16384, 16384), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = Build(c.layout);
    if (!c.refused) {
      const TDibData dib = DecodeBmp(file.data(), file.size());
      // At 8 bits, rows of 8192 bytes need no padding, so the buffer is exactly one byte per
      // pixel.
      EXPECT_EQ(int64_t(dib.Bits.size()), int64_t(8192) * 4096);
      // The last byte being 1 shows that the final run was applied rather than left at zero.
      EXPECT_EQ(dib.Bits.back(), 1);
      continue;
    }
    // An EReadError would escape this block and fail the test, so the size refusal must be an
    // EInvalidGraphic.
    try {
      DecodeBmp(file.data(), file.size());
      ADD_FAILURE() << "decoded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("32 megapixels"), std::string::npos) << e.what();
    }
    // Through a bitmap, as drawings and libraries read their pictures: refused,
    // the bitmap unchanged.
    TBitmap bmp(3, 2, pf24bit);
    EXPECT_THROW(LoadBytes(bmp, file), EInvalidGraphic);
    EXPECT_EQ(bmp.Width(), 3);
  }
}

// For each pixel format, the saved file is checked against the bit count, compression and palette
// length the writer must choose; only pf16bit uses bit fields, and pfDevice is written as 32 bits.
TEST(BmpEncode, WritesFileHeaderInfoHeaderPaletteAndBottomUpRows) {
  struct Case {
    TPixelFormat format;
    uint16_t bits;
    uint32_t compression;
    uint32_t paletteEntries;
  } cases[] = {{pf1bit, 1, 0, 2},    {pf4bit, 4, 0, 16},  {pf8bit, 8, 0, 256},  {pf15bit, 16, 0, 0},
               {pf16bit, 16, 3, 0},  {pf24bit, 24, 0, 0}, {pf32bit, 32, 0, 0},  {pfDevice, 32, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.format));
    TBitmap bmp(5, 3, c.format);
    // Row 2 of 3 is the bottom row, which the file stores first.
    bmp.SetPixel(0, 2, clBlack);  // bottom-left, on white: first in the file
    const auto bytes = SaveBytes(bmp);
    // Bit-field files carry three four-byte masks after the 40-byte header.
    const uint32_t masks = c.compression == 3 ? 12 : 0;
    // For pf8bit, this is 54 + 4 x 256 = 1078 bytes.
    const uint32_t offBits = 54 + masks + 4 * c.paletteEntries;
    // Rows pad to four bytes, e.g. five 24-bit pixels take 15 bytes, stored as 16.
    const uint32_t stride = uint32_t(DibStride(5, c.bits));
    ASSERT_EQ(bytes.size(), offBits + 3 * stride);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(GetLE(bytes, 2, 4), bytes.size());
    EXPECT_EQ(GetLE(bytes, 6, 4), 0u);
    EXPECT_EQ(GetLE(bytes, 10, 4), offBits);
    EXPECT_EQ(GetLE(bytes, 14, 4), 40u);
    EXPECT_EQ(GetLE(bytes, 18, 4), 5u);
    EXPECT_EQ(GetLE(bytes, 22, 4), 3u);  // positive: bottom-up
    EXPECT_EQ(GetLE(bytes, 26, 2), 1u);
    EXPECT_EQ(GetLE(bytes, 28, 2), c.bits);
    EXPECT_EQ(GetLE(bytes, 30, 4), c.compression);
    EXPECT_EQ(GetLE(bytes, 34, 4), 3 * stride);
    EXPECT_EQ(GetLE(bytes, 46, 4), c.paletteEntries);
    if (masks) {
      EXPECT_EQ(GetLE(bytes, 54, 4), 0xF800u);
      EXPECT_EQ(GetLE(bytes, 58, 4), 0x07E0u);
      EXPECT_EQ(GetLE(bytes, 62, 4), 0x001Fu);
    }
    // Only the bottom row holds the black pixel, so the first row in the file must differ from the
    // next, and the two white rows must match.
    EXPECT_NE(bytes[offBits], bytes[offBits + stride]) << "bottom row first";
    EXPECT_EQ(bytes[offBits + stride], bytes[offBits + 2 * stride]);
  }
}

TEST(BmpEncode, EmptyPicturesWriteNothing) {
  TDibData dib;
  dib.BitCount = 24;
  // With only the bit count set, and again with a width but no height, the encoder returns no
  // bytes rather than a file without rows.
  EXPECT_TRUE(EncodeBmp(dib).empty());
  dib.Width = 10;
  EXPECT_TRUE(EncodeBmp(dib).empty());
}

TEST(BmpStream, LoadReadsOneFileAndStopsWhereItsHeaderSaysItEnds) {
  TBitmap a(3, 1, pf24bit), b(2, 2, pf8bit);
  a.SetPixel(2, 0, clRed);
  b.SetPixel(1, 1, clBlue);
  auto first = SaveBytes(a);
  // The size field is raised to cover these two bytes, so a loader that stops right after the rows
  // would misread the next file.
  first.insert(first.end(), {0xAA, 0xBB});  // bytes inside the file's stated size but after the rows
  SetLE(first, 2, first.size(), 4);
  const auto second = SaveBytes(b);
  TMemoryStream stream;
  stream.WriteBuffer(first.data(), int64_t(first.size()));
  stream.WriteBuffer(second.data(), int64_t(second.size()));
  // A marker after both files shows the second load did not read past its own stated end.
  stream.WriteUInt32(0xDEADBEEF);
  stream.SetPosition(0);

  TBitmap x, y;
  x.LoadFromStream(stream);
  EXPECT_EQ(stream.Position(), int64_t(first.size()));
  y.LoadFromStream(stream);
  EXPECT_EQ(stream.Position(), int64_t(first.size() + second.size()));
  EXPECT_EQ(stream.ReadUInt32(), 0xDEADBEEFu);
  EXPECT_EQ(x.Pixel(2, 0), clRed);
  EXPECT_EQ(y.Pixel(1, 1), clBlue);
  EXPECT_EQ(y.PixelFormat(), pf8bit);
}

TEST(BmpStream, ASizeBeyondTheStreamIsRefusedBeforeReading) {
  TBitmap a(2, 2, pf24bit);
  auto bytes = SaveBytes(a);
  // The stated size far exceeds the stream's bytes.
  SetLE(bytes, 2, 0x7FFFFFFF, 4);
  TMemoryStream stream(bytes);
  EXPECT_THROW(a.LoadFromStream(stream), EReadError);
  // Position 14 shows the loader checked the stated size against the remaining stream right after
  // the file header and read no further.
  EXPECT_EQ(stream.Position(), 14);  // only the file header was taken
}
