/*
 * Keeps a bitmap's pixels as DIB data of 1 to 32 bits behind a shared pointer, copied only when a
 * shared copy is written (WritableDib). Every conversion between layouts passes through 0x00RRGGBB
 * colours, with nearest-colour lookup for indexed formats. Each change takes a new content stamp
 * from one counter for all bitmaps. Canvas drawing runs between BeginCanvasPaint and
 * EndCanvasPaint: 24- and 32-bit rows are painted where they lie, other formats through a 32-bit
 * copy written back at the end. Readers call ReleaseCanvas first, so open drawing is in the DIB
 * before they look.
 */
#include "graphics/Bitmap.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>

#include "graphics/Canvas.h"
#include "graphics/Jpeg.h"
#include "io/Streams.h"
#include "io/SysUtils.h"
#include "types/TypInfo.h"

namespace {

// 15- and 16-bit formats both store 16 bits per pixel and differ only in Is565; every other
// format, pfDevice included, falls to 32.
int BitCountOf(TPixelFormat format) {
  switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;
  }
}

// The inverse: a 16-bit DIB reads as pf16bit only with 565 masks, and any bit count not listed
// reads as 32-bit.
TPixelFormat FormatOf(const TDibData& dib) {
  switch (dib.BitCount) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16: return dib.Is565 ? pf16bit : pf15bit;
    case 24: return pf24bit;
    default: return pf32bit;
  }
}

// The tables a bitmap gets when it becomes indexed and its old colours do not fit:
// black and white; the sixteen standard colours; those followed by a 6x6x6 colour
// cube and a grey ramp.
std::vector<TColor> StandardPalette(int bits) {
  if (bits == 1) return {clBlack, clWhite};
  std::vector<TColor> pal = {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clSilver,
                             clGray,  clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
  if (bits == 4) return pal;
  // The cube uses six levels per channel in steps of 51 (0 to 255); with the 16 colours and the 24
  // greys below, this makes 16 + 216 + 24 = 256 entries for 8 bits.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) pal.push_back(RGB(r * 51, g * 51, b * 51));
  // The greys run from 10 to 240 in steps of 10; black is already in the table.
  for (int i = 1; i <= 24; ++i) pal.push_back(RGB(i * 10, i * 10, i * 10));
  return pal;
}

// Channel values of 5 and 6 bits scaled to 0..255 with rounding; narrowing again by
// dropping the low bits gives back the same value.
inline uint8_t Widen5(uint32_t v) { return uint8_t((v * 255 + 15) / 31); }
// For example, 6-bit 32 widens to (8160 + 31) / 63 = 130, and 130 >> 2 is 32 again; 5-bit 31 and
// 6-bit 63 both widen to 255.
inline uint8_t Widen6(uint32_t v) { return uint8_t((v * 255 + 31) / 63); }

// Packs channels as 0x00RRGGBB, the one form all conversions here share.
inline uint32_t Rgb(int r, int g, int b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b); }
inline uint32_t RgbOf(TColor c) { return Rgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline TColor ColorOf(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// 1-bit pixels are stored most significant bit first, so x = 10 is bit 5 of byte 1; in 4-bit rows
// an even x is the high nibble.
inline uint8_t IndexAt(const uint8_t* row, int x, int bits) {
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}

// Only the pixel's own bits change, so neighbours sharing the byte keep theirs; in 1-bit rows any
// nonzero index sets the bit.
inline void SetIndexAt(uint8_t* row, int x, int bits, uint8_t index) {
  switch (bits) {
    case 1: {
      const uint8_t bit = uint8_t(0x80 >> (x & 7));
      row[x >> 3] = index ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
      break;
    }
    case 4:
      if (x & 1) row[x >> 1] = uint8_t((row[x >> 1] & 0xF0) | (index & 0x0F));
      else row[x >> 1] = uint8_t((row[x >> 1] & 0x0F) | (index << 4));
      break;
    default: row[x] = index;
  }
}

// 0x00RRGGBB of pixel x of a row; indices beyond a short palette read as black.
uint32_t PixelRgb(const TDibData& dib, const uint8_t* row, int x) {
  switch (dib.BitCount) {
    case 1:
    case 4:
    case 8: {
      const uint8_t i = IndexAt(row, x, dib.BitCount);
      return i < dib.Palette.size() ? RgbOf(dib.Palette[i]) : 0;
    }
    case 16: {
      // 16-bit words are little-endian; 565 takes red from bits 11 to 15, green from 5 to 10 and
      // blue from 0 to 4, while 555 ignores the top bit.
      const uint32_t w = uint32_t(row[2 * x]) | (uint32_t(row[2 * x + 1]) << 8);
      if (dib.Is565) return Rgb(Widen5(w >> 11), Widen6((w >> 5) & 0x3F), Widen5(w & 0x1F));
      return Rgb(Widen5((w >> 10) & 0x1F), Widen5((w >> 5) & 0x1F), Widen5(w & 0x1F));
    }
    // 24- and 32-bit rows hold blue, green and red in that byte order; the fourth byte of a 32-bit
    // pixel is not read.
    case 24: return Rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default: return Rgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
  }
}

// Nearest palette entry by squared distance (the first of equals), remembered per
// colour because pictures repeat few colours.
class TNearest {
 public:
  explicit TNearest(const std::vector<TColor>& palette) : FPalette(palette) {}
  // Stops scanning at the first distance of 0. An empty palette yields index 0. The cache holds
  // for as long as the referenced palette stays the same, so each instance serves a single pass
  // over one palette.
  uint8_t operator()(uint32_t rgb) {
    auto it = FCache.find(rgb);
    if (it != FCache.end()) return it->second;
    const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
    int best = 0, bestDist = INT32_MAX;
    for (size_t i = 0; i < FPalette.size() && bestDist; ++i) {
      const int dr = r - GetRValue(FPalette[i]), dg = g - GetGValue(FPalette[i]), db = b - GetBValue(FPalette[i]);
      const int d = dr * dr + dg * dg + db * db;
      if (d < bestDist) {
        bestDist = d;
        best = int(i);
      }
    }
    FCache.emplace(rgb, uint8_t(best));
    return uint8_t(best);
  }

 private:
  const std::vector<TColor>& FPalette;
  std::unordered_map<uint32_t, uint8_t> FCache;
};

// For 1-, 4- and 8-bit DIBs nearest must not be null; 16-bit narrowing drops low bits, the inverse
// of Widen5 and Widen6.
void SetPixelRgb(TDibData& dib, uint8_t* row, int x, uint32_t rgb, TNearest* nearest) {
  const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
  switch (dib.BitCount) {
    case 1:
    case 4:
    case 8: SetIndexAt(row, x, dib.BitCount, (*nearest)(rgb & 0xFFFFFF)); break;
    case 16: {
      const uint32_t w = dib.Is565 ? ((uint32_t(r >> 3) << 11) | (uint32_t(g >> 2) << 5) | uint32_t(b >> 3))
                                   : ((uint32_t(r >> 3) << 10) | (uint32_t(g >> 3) << 5) | uint32_t(b >> 3));
      row[2 * x] = uint8_t(w);
      row[2 * x + 1] = uint8_t(w >> 8);
      break;
    }
    case 24:
      row[3 * x] = uint8_t(b);
      row[3 * x + 1] = uint8_t(g);
      row[3 * x + 2] = uint8_t(r);
      break;
    default:
      row[4 * x] = uint8_t(b);
      row[4 * x + 1] = uint8_t(g);
      row[4 * x + 2] = uint8_t(r);
      row[4 * x + 3] = 0xFF;  // opaque, as the canvas paints and as viewers read 32-bit files
  }
}

// The Qt format that reads a DIB's rows where they lie (24 and 32 bits), else Invalid.
QImage::Format InPlaceFormat(const TDibData& dib) {
  // These two layouts let QImage wrap the rows directly; 16-bit and indexed DIBs return Invalid
  // and go through DibToImage.
  if (dib.BitCount == 32) return QImage::Format_RGB32;
  if (dib.BitCount == 24) return QImage::Format_BGR888;
  return QImage::Format_Invalid;
}

// Alpha is forced to 0xFF, so the image is opaque. A zero-size QImage is null too and would raise
// this error, so callers check Empty first.
QImage DibToImage(const TDibData& dib) {
  QImage img(dib.Width, dib.Height, QImage::Format_RGB32);
  if (img.isNull()) throw EOutOfResources("Out of memory for the bitmap image");
  const int64_t stride = dib.Stride();
  for (int y = 0; y < dib.Height; ++y) {
    const uint8_t* row = dib.Bits.data() + y * stride;
    auto* out = reinterpret_cast<uint32_t*>(img.scanLine(y));
    for (int x = 0; x < dib.Width; ++x) out[x] = 0xFF000000u | PixelRgb(dib, row, x);
  }
  return img;
}

// Writes the pixels of a 32-bit image into dib (same size). A pixel whose colour is
// still what dib holds keeps its stored value, so converting back and forth does
// not disturb palette indices or low bits that the image could not show.
void ImageToDib(const QImage& img, TDibData& dib) {
  // One nearest-colour cache serves the whole image, so each distinct colour is searched for once.
  TNearest nearest(dib.Palette);
  const int64_t stride = dib.Stride();
  for (int y = 0; y < dib.Height; ++y) {
    uint8_t* row = dib.Bits.data() + y * stride;
    const auto* in = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
    for (int x = 0; x < dib.Width; ++x) {
      const uint32_t rgb = in[x] & 0xFFFFFF;
      if (PixelRgb(dib, row, x) != rgb) SetPixelRgb(dib, row, x, rgb, &nearest);
    }
  }
}

// Whether a pixel holds an index at or beyond entries (by default the dib's own palette size).
bool IndicesBeyondPalette(const TDibData& dib, size_t entries) {
  // Returns early when the format has no palette or when entries cover all 2^bits indices (16 for
  // 4-bit), since then no index can reach past them.
  if (!dib.Indexed() || entries >= (size_t(1) << dib.BitCount)) return false;
  const int64_t stride = dib.Stride();
  for (int y = 0; y < dib.Height; ++y)
    for (int x = 0; x < dib.Width; ++x)
      if (IndexAt(dib.Bits.data() + y * stride, x, dib.BitCount) >= entries) return true;
  return false;
}
bool IndicesBeyondPalette(const TDibData& dib) { return IndicesBeyondPalette(dib, dib.Palette.size()); }

[[noreturn]] void BadScanLine() { throw EInvalidOperation("Scan line index out of range"); }

}  // namespace

const TClassInfo& TBitmap::StaticClassInfo() {
  // Registered once, as a class derived from TPersistent.
  static const TClassInfo info = TClassInfo::Derive<TBitmap>("TBitmap", TPersistent::StaticClassInfo());
  return info;
}

const TClassInfo& TBitmap::ClassInfo() const { return StaticClassInfo(); }

TBitmap::TBitmap() : FDib(std::make_shared<TDibData>()) {
  FDib->BitCount = 32;
  NewStamp();
}

TDibData& TBitmap::WritableDib() {
  // Copy-on-write: a DIB shared through Assign is copied before the first write, so the other
  // bitmap keeps its pixels. Every write path must come through here.
  if (FDib.use_count() > 1) FDib = std::make_shared<TDibData>(*FDib);
  return *FDib;
}

void TBitmap::NewStamp() {
  static std::atomic<uint64_t> last{0};
  // Stamps start at 1 and are unique across all bitmaps; relaxed ordering still hands each caller
  // a distinct value.
  FStamp = last.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint64_t TBitmap::ContentStamp() const {
  ReleaseCanvas();  // drawing still open changes the pixels when it closes
  return FStamp;
}

TBitmap::TBitmap(int width, int height, TPixelFormat format) : TBitmap() {
  // The format is set before the size, so SetSize builds rows in the final layout and takes white
  // from its palette.
  SetPixelFormat(format);
  SetSize(width, height);
}

TBitmap::~TBitmap() {
  // The canvas may still hold a painter on our pixels: close it while they exist.
  if (FCanvas) {
    FCanvas->ReleaseDevice();
    FCanvas.reset();
  }
}

// Const because readers call it too: it ends painting the canvas holds open, so the DIB holds the
// drawing before it is read or replaced.
void TBitmap::ReleaseCanvas() const {
  if (FCanvas) FCanvas->ReleaseDevice();
}

void TBitmap::SetDib(TDibData dib, TPixelFormat format) {
  ReleaseCanvas();
  // The bitmap takes a fresh, unshared DIB and a new stamp.
  FDib = std::make_shared<TDibData>(std::move(dib));
  FPixelFormat = format;
  NewStamp();
}

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // Negative sizes count as 0; an unchanged size returns without a new stamp.
  if (width == FDib->Width && height == FDib->Height) return;
  // The product is taken in 64 bits before anything is allocated, so for example 100000 x 100000
  // is caught rather than wrapping.
  if (int64_t(width) * height > kMaxBmpPixels) throw EOutOfResources("Not enough storage is available for the bitmap");
  ReleaseCanvas();
  TDibData dib;
  dib.Width = width;
  dib.Height = height;
  dib.BitCount = FDib->BitCount;
  dib.Is565 = FDib->Is565;
  dib.Palette = FDib->Palette;
  const int64_t stride = dib.Stride();
  dib.Bits.assign(size_t(stride * height), 0);
  // New pixels are white, as the platform's fresh bitmaps are: one white row is
  // made once and copied under the kept pixels of every row.
  std::vector<uint8_t> white(size_t(stride), 0);
  TNearest nearest(dib.Palette);
  for (int x = 0; x < width; ++x) SetPixelRgb(dib, white.data(), x, 0xFFFFFF, &nearest);
  const int keepRows = std::min(height, FDib->Height);
  const int keepWidth = std::min(width, FDib->Width);
  const int64_t keepBits = int64_t(keepWidth) * dib.BitCount;
  // A zero stride (width 0) skips the copy loop.
  for (int y = 0; y < height && stride > 0; ++y) {
    uint8_t* row = dib.Bits.data() + y * stride;
    std::memcpy(row, white.data(), size_t(stride));
    // Rows past the old height, and rows with no kept width, stay white.
    if (y >= keepRows || keepBits == 0) continue;
    const uint8_t* old = FDib->Bits.data() + y * FDib->Stride();
    std::memcpy(row, old, size_t(keepBits / 8));
    // For example, 4-bit with 3 kept pixels gives 12 bits: one whole byte is copied, then mask
    // 0xF0 takes pixel 2 from the old byte and the low nibble stays white.
    if (const int rest = int(keepBits % 8)) {  // a byte shared by kept and new pixels
      const uint8_t mask = uint8_t(0xFF << (8 - rest));
      row[keepBits / 8] = uint8_t((old[keepBits / 8] & mask) | (row[keepBits / 8] & ~mask));
    }
  }
  FDib = std::make_shared<TDibData>(std::move(dib));
  NewStamp();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == pfCustom) throw EInvalidOperation("A custom pixel format cannot be set");
  if (format == FPixelFormat) return;
  ReleaseCanvas();
  const int bits = BitCountOf(format);
  // A 16-bit layout is reused only when the 565 flag matches the requested format.
  if (bits == FDib->BitCount && (bits != 16 || FDib->Is565 == (format == pf16bit))) {
    FPixelFormat = format;  // pfDevice and pf32bit share one layout
    return;
  }
  TDibData dib;
  dib.Width = FDib->Width;
  dib.Height = FDib->Height;
  dib.BitCount = uint16_t(bits);
  dib.Is565 = format == pf16bit;
  // Indices are copied unchanged when the old palette fits the new depth: 1-bit to 4-bit keeps
  // them, but 8-bit with 256 entries to 4-bit goes through colours.
  const bool keepIndices = bits <= 8 && FDib->Indexed() && FDib->Palette.size() <= (size_t(1) << bits);
  if (bits <= 8) dib.Palette = keepIndices ? FDib->Palette : StandardPalette(bits);
  // An empty bitmap changes only its layout and palette, with no pixels to convert.
  if (!Empty()) {
    const int64_t stride = dib.Stride(), oldStride = FDib->Stride();
    dib.Bits.assign(size_t(stride * dib.Height), 0);
    TNearest nearest(dib.Palette);
    for (int y = 0; y < dib.Height; ++y) {
      const uint8_t* src = FDib->Bits.data() + y * oldStride;
      uint8_t* dst = dib.Bits.data() + y * stride;
      for (int x = 0; x < dib.Width; ++x) {
        if (keepIndices) {
          const uint8_t i = IndexAt(src, x, FDib->BitCount);
          // An index beyond the kept palette becomes 0; an index below its size always fits the
          // new depth.
          SetIndexAt(dst, x, bits, i < dib.Palette.size() ? i : 0);
        } else {
          SetPixelRgb(dib, dst, x, PixelRgb(*FDib, src, x), &nearest);
        }
      }
    }
  }
  FDib = std::make_shared<TDibData>(std::move(dib));
  FPixelFormat = format;
  NewStamp();
}

// The stamp moves and the DIB is made unshared before the pointer is handed out. The pointer leads
// into the current DIB only; a call that replaces FDib (SetSize, SetPixelFormat, Assign, loading)
// leaves it on the old rows.
uint8_t* TBitmap::ScanLine(int row) {
  ReleaseCanvas();
  if (Empty() || row < 0 || row >= FDib->Height) BadScanLine();
  // The row is written through the pointer from here on.
  NewStamp();
  TDibData& dib = WritableDib();
  return dib.Bits.data() + int64_t(row) * dib.Stride();
}

// The const form neither copies nor stamps.
const uint8_t* TBitmap::ScanLine(int row) const {
  ReleaseCanvas();
  if (Empty() || row < 0 || row >= FDib->Height) BadScanLine();
  return FDib->Bits.data() + int64_t(row) * FDib->Stride();
}

TColor TBitmap::PaletteColor(int index) const {
  if (index < 0 || index >= PaletteCount()) throw EInvalidOperation("Palette index out of range");
  return FDib->Palette[size_t(index)];
}

// The index is checked against the current palette size; a shared DIB is copied before the entry
// changes.
void TBitmap::SetPaletteColor(int index, TColor color) {
  if (index < 0 || index >= PaletteCount()) throw EInvalidOperation("Palette index out of range");
  ReleaseCanvas();
  WritableDib().Palette[size_t(index)] = ColorToRGB(color);
  NewStamp();
}

void TBitmap::SetPalette(const std::vector<TColor>& palette) {
  if (!FDib->Indexed()) throw EInvalidOperation("The pixel format has no palette");
  if (palette.empty() || palette.size() > (size_t(1) << FDib->BitCount))
    throw EInvalidOperation("Palette size does not fit the pixel format");
  ReleaseCanvas();
  // Checked after ReleaseCanvas, so pending drawing counts: a 4-bit pixel with index 9 rejects a
  // new palette of 8 entries.
  if (IndicesBeyondPalette(*FDib, palette.size())) throw EInvalidOperation("Pixels use colours beyond the new palette");
  TDibData& dib = WritableDib();
  dib.Palette.clear();
  for (TColor c : palette) dib.Palette.push_back(ColorToRGB(c));
  NewStamp();
}

TColor TBitmap::Pixel(int x, int y) const {
  ReleaseCanvas();
  // Outside the bitmap this returns clNone rather than throwing.
  if (x < 0 || y < 0 || x >= FDib->Width || y >= FDib->Height) return clNone;
  return ColorOf(PixelRgb(*FDib, FDib->Bits.data() + int64_t(y) * FDib->Stride(), x));
}

void TBitmap::SetPixel(int x, int y, TColor color) {
  ReleaseCanvas();
  // Outside the bitmap the write is ignored; an indexed pixel gets the palette entry nearest the
  // colour.
  if (x < 0 || y < 0 || x >= FDib->Width || y >= FDib->Height) return;
  TDibData& dib = WritableDib();
  TNearest nearest(dib.Palette);
  SetPixelRgb(dib, dib.Bits.data() + int64_t(y) * dib.Stride(), x, RgbOf(ColorToRGB(color)), &nearest);
  NewStamp();
}

TColor TBitmap::TransparentColor() const {
  // Without a set colour, the automatic one is the pixel at x 0 of the last row; an empty bitmap
  // has none.
  if (FTransparentColor != clDefault) return ColorToRGB(FTransparentColor);
  if (Empty()) return clNone;
  return Pixel(0, Height() - 1);
}

void TBitmap::SetTransparentColor(TColor value) {
  if (value == FTransparentColor) return;
  FTransparentColor = value;
  // Setting a colour makes the mode fixed, and clDefault makes it automatic.
  FTransparentMode = value == clDefault ? tmAuto : tmFixed;
}

void TBitmap::SetTransparentMode(TTransparentMode value) {
  if (value == FTransparentMode) return;
  // tmFixed freezes the current automatic colour, and any other mode clears it back to clDefault.
  if (value == tmFixed) SetTransparentColor(TransparentColor());
  else SetTransparentColor(clDefault);
  // Needed when SetTransparentColor returned early because the colour was unchanged, since then it
  // left the mode as it was.
  FTransparentMode = value;
}

void TBitmap::Assign(const TPersistent& source) {
  if (const auto* bmp = dynamic_cast<const TBitmap*>(&source)) {
    // Assigning a bitmap to itself changes nothing.
    if (bmp == this) return;
    bmp->ReleaseCanvas();
    ReleaseCanvas();
    // The pixels are shared, not copied: whichever side writes first takes its own.
    FDib = bmp->FDib;
    FPixelFormat = bmp->FPixelFormat;
    // The stamp is copied because the two bitmaps now show the same content.
    FStamp = bmp->FStamp;
    FTransparent = bmp->FTransparent;
    FTransparentColor = bmp->FTransparentColor;
    FTransparentMode = bmp->FTransparentMode;
    return;
  }
  if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(&source)) {
    jpeg->AssignTo(*this);
    return;
  }
  TPersistent::Assign(source);
}

// Drops the pixels but keeps the bit depth, 565 flag and palette.
void TBitmap::Assign(std::nullptr_t) {
  TDibData dib;
  dib.BitCount = FDib->BitCount;
  dib.Is565 = FDib->Is565;
  dib.Palette = FDib->Palette;
  SetDib(std::move(dib), FPixelFormat);
}

void TBitmap::LoadFromStream(TStream& stream) {
  // The format follows the file's bit depth; if ReadBmp throws, the bitmap stays as it was.
  TDibData dib = ReadBmp(stream);
  const TPixelFormat format = FormatOf(dib);
  SetDib(std::move(dib), format);
}

void TBitmap::SaveToStream(TStream& stream) const {
  ReleaseCanvas();
  // An empty bitmap writes no bytes at all.
  if (Empty()) return;
  std::vector<uint8_t> bytes;
  if (IndicesBeyondPalette(*FDib)) {
    // Row access can store indices a short palette lacks; a full table keeps the
    // file readable.
    TDibData full = *FDib;
    // Missing entries are padded with black up to 2^bits, so every stored index has a colour.
    full.Palette.resize(size_t(1) << full.BitCount, clBlack);
    bytes = EncodeBmp(full);
  } else {
    bytes = EncodeBmp(*FDib);
  }
  stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

void TBitmap::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead);
  LoadFromStream(stream);
}

void TBitmap::SaveToFile(const std::string& fileName) const {
  TMemoryStream memory;
  SaveToStream(memory);  // encode first, so a failure leaves the file alone
  TFileStream stream(fileName, fmCreate);
  stream.WriteBuffer(memory.Memory(), memory.Size());
  stream.Close();
}

TCanvas& TBitmap::Canvas() {
  // The canvas is made on first use and owned by the bitmap until it is destroyed.
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>(this);
  return *FCanvas;
}

QImage TBitmap::ToImage() const {
  ReleaseCanvas();
  if (Empty()) return QImage();
  return DibToImage(*FDib);
}

void TBitmap::FromImage(const QImage& image, TPixelFormat format) {
  // The format is checked before anything changes, so a bad format leaves the bitmap intact.
  if (format == pfCustom) throw EInvalidOperation("A custom pixel format cannot be set");
  TDibData dib;
  dib.BitCount = 32;
  if (!image.isNull()) {
    if (int64_t(image.width()) * image.height() > kMaxBmpPixels)
      throw EOutOfResources("Not enough storage is available for the bitmap");
    const QImage src = image.convertToFormat(QImage::Format_RGB32);
    dib.Width = src.width();
    dib.Height = src.height();
    const int64_t stride = dib.Stride();
    dib.Bits.resize(size_t(stride * dib.Height));
    for (int y = 0; y < dib.Height; ++y) {
      uint8_t* row = dib.Bits.data() + y * stride;
      std::memcpy(row, src.constScanLine(y), size_t(stride));
      for (int x = 0; x < dib.Width; ++x) row[4 * x + 3] = 0;  // as freshly made 32-bit pixels
    }
  }
  SetDib(std::move(dib), pf32bit);
  // The picture is first taken as 32-bit, then converted to the requested format; a null image
  // gives an empty bitmap of that format.
  SetPixelFormat(format);
}

QPaintDevice* TBitmap::BeginCanvasPaint() {
  // A nested begin returns the image already being painted.
  if (FPainting) return &FPaintImage;
  FPainting = true;
  NewStamp();
  if (Empty()) {
    // Nothing to paint on: the canvas then draws nothing and calls EndCanvasPaint.
    FPaintConverted = false;
    return nullptr;
  }
  TDibData& dib = WritableDib();
  if (const QImage::Format format = InPlaceFormat(dib); format != QImage::Format_Invalid) {
    // The QImage wraps the DIB's own bytes, so painting writes straight into the rows; WritableDib
    // above keeps a shared copy from being painted too.
    FPaintImage = QImage(dib.Bits.data(), dib.Width, dib.Height, qsizetype(dib.Stride()), format);
    FPaintConverted = false;
  } else {
    FPaintImage = DibToImage(dib);
    // Other formats paint on a 32-bit copy that EndCanvasPaint writes back.
    FPaintConverted = true;
  }
  return &FPaintImage;
}

void TBitmap::EndCanvasPaint() {
  // An end with no open painting is ignored.
  if (!FPainting) return;
  FPainting = false;
  // Only pixels whose colour changed are rewritten, so untouched indices and low bits survive.
  if (FPaintConverted) ImageToDib(FPaintImage, WritableDib());
  FPaintImage = QImage();
  NewStamp();
}

QImage TBitmap::DrawingImage() const {
  ReleaseCanvas();
  if (Empty()) return QImage();
  // 24- and 32-bit pixels are drawn from where they lie, without a copy.
  if (const QImage::Format format = InPlaceFormat(*FDib); format != QImage::Format_Invalid)
    return QImage(static_cast<const uchar*>(FDib->Bits.data()), FDib->Width, FDib->Height, qsizetype(FDib->Stride()),
                  format);
  return DibToImage(*FDib);
}

void DrawBitmap(TCanvas& canvas, int x, int y, const TBitmap& bitmap) {
  if (bitmap.Empty()) return;
  // The transparent colour goes to the canvas only when Transparent is set; otherwise clNone draws
  // every pixel.
  canvas.Draw(x, y, bitmap.DrawingImage(), bitmap.Transparent() ? bitmap.TransparentColor() : clNone);
}

void StretchDrawBitmap(TCanvas& canvas, const TRect& rect, const TBitmap& bitmap) {
  if (bitmap.Empty()) return;
  canvas.StretchDraw(rect, bitmap.DrawingImage(), bitmap.Transparent() ? bitmap.TransparentColor() : clNone);
}
