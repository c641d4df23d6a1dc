/*
 * Turns BMP files into TDibData (rows stored top-down, each padded to 4 bytes, with a palette for
 * indexed formats) and writes TDibData back as BMP files. ReadBmp reads the 14-byte file header
 * from a stream, uses its file size to read exactly one file, and hands the bytes to DecodeBmp.
 * DecodeBmp checks the headers, reads the bit-field masks and palette, and then takes one of three
 * paths: it decodes run-length data, expands unusual bit-field layouts to 32 bits, or copies the
 * rows, flipping them and zeroing their padding. EncodeBmp always writes a 40-byte info header
 * followed by bottom-up rows.
 */
#include "graphics/BmpCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "io/Streams.h"
#include "io/SysUtils.h"

namespace {

// These are the codes the info header's compression field may hold; any other code reaches the
// "unsupported compression" case in DecodeBmp.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitFields = 3;
constexpr uint32_t kBiAlphaBitFields = 6;

// Densities beyond this (about 25 000 dots per inch) only come from damaged headers.
constexpr int32_t kMaxPelsPerMeter = 1000000;

// Little-endian readers. I32 reinterprets the bits as signed, so a stored 0xFFFFFFFF height reads
// as -1, which means a top-down picture.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

// Little-endian writers that append to the output buffer.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

// The megapixel limit is kMaxLoadedPixels divided by 2^20, rounded down.
std::string TooLargeMessage(int64_t Width, int64_t Height) {
  return "The picture is too large: " + std::to_string(Width) + " x " + std::to_string(Height) + " pixels (at most " +
         std::to_string(kMaxLoadedPixels / (1 << 20)) + " megapixels)";
}

std::string TooLargeMessage(int64_t Pixels) {
  return "The picture is too large: " + std::to_string(Pixels) + " pixels (at most " +
         std::to_string(kMaxLoadedPixels / (1 << 20)) + " megapixels)";
}

// The sides are compared as absolute values, so a negative (top-down) height counts the same as a
// positive one. Pictures with too many pixels throw EInvalidGraphic.
void CheckPictureSize(int64_t Width, int64_t Height) {
  // Each side fits 32 bits in every header, so the product cannot overflow.
  Width = std::min<int64_t>(Width < 0 ? -Width : Width, int64_t(1) << 32);
  Height = std::min<int64_t>(Height < 0 ? -Height : Height, int64_t(1) << 32);
  if (Width * Height > kMaxLoadedPixels) throw EInvalidGraphic(TooLargeMessage(Width, Height));
}

namespace {

// Malformed content throws EInvalidGraphic. Bytes that run out throw EReadError. These are the two
// failures LoadFromStream passes on.
[[noreturn]] void Invalid(const char* why) { throw EInvalidGraphic(std::string("Bitmap image is not valid: ") + why); }
[[noreturn]] void Truncated() { throw EReadError("Stream read error"); }

// One colour channel of a bit-field pixel, scaled to 8 bits.
struct TChannel {
  uint32_t Mask = 0;
  int Shift = 0;
  int Bits = 0;

  explicit TChannel(uint32_t mask) : Mask(mask) {
    if (mask) {
      Shift = std::countr_zero(mask);
      Bits = std::popcount(mask);
    }
  }
  uint8_t Extract(uint32_t pixel) const {
    if (Bits == 0) return 0;
    uint32_t v = (pixel & Mask) >> Shift;
    // Wide channels keep their top 8 bits. Narrow ones are scaled with rounding: with 5 bits, 31
    // gives (31*255+15)/31 = 255 and 16 gives 4095/31 = 132.
    if (Bits >= 8) return uint8_t(v >> (Bits - 8));
    uint32_t max = (1u << Bits) - 1;
    return uint8_t((v * 255 + max / 2) / max);
  }
};

// Shifting out the trailing zeros leaves a run of ones, and a run of ones plus one shares no bits
// with it. For example, 0x07E0 becomes 0x3F, and 0x3F & 0x40 = 0. The mask 0x5 fails, because 5 &
// 6 = 4.
bool Contiguous(uint32_t mask) {
  if (mask == 0) return true;
  uint32_t m = mask >> std::countr_zero(mask);
  return (m & (m + 1)) == 0;
}

// Zero the bits after the last pixel of each row and the row's padding bytes, so
// that stored rows (and so saved files) never depend on what the source left there.
void ClearRowTail(uint8_t* row, int64_t width, int bitCount, int64_t stride) {
  // Example: width 3 at 4 bits gives 12 bits, so full = 1 and rest = 4. The code masks row[1] with
  // 0xF0 and then zeroes the remaining 2 bytes of the 4-byte stride.
  int64_t bits = width * bitCount;
  int64_t full = bits / 8;
  int rest = int(bits % 8);
  if (rest) {
    row[full] &= uint8_t(0xFF << (8 - rest));
    ++full;
  }
  if (full < stride) std::memset(row + full, 0, size_t(stride - full));
}

// The leftmost pixel sits in the high bit (1-bit) or the high nibble for even x (4-bit).
uint8_t IndexAt(const uint8_t* row, int64_t x, int bitCount) {
  switch (bitCount) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}

// A palette with all 2^bits entries fits every possible index, so the scan is skipped. Otherwise
// every pixel is checked and the first index beyond the palette throws.
void CheckIndices(const TDibData& dib) {
  if (dib.Palette.size() >= (size_t(1) << dib.BitCount)) return;
  const int64_t stride = dib.Stride();
  for (int64_t y = 0; y < dib.Height; ++y) {
    const uint8_t* row = dib.Bits.data() + y * stride;
    for (int64_t x = 0; x < dib.Width; ++x)
      if (IndexAt(row, x, dib.BitCount) >= dib.Palette.size()) Invalid("colour index beyond the palette");
  }
}

// Fields that a short (12 or 16-byte) info header lacks keep these defaults, so such files count
// as uncompressed.
struct THeader {
  uint32_t Size = 0;
  int64_t Width = 0;
  int64_t Height = 0;  // negative for top-down rows
  uint16_t Planes = 0;
  uint16_t BitCount = 0;
  uint32_t Compression = kBiRgb;
  uint32_t SizeImage = 0;
  int32_t XPelsPerMeter = 0;
  int32_t YPelsPerMeter = 0;
  uint32_t ClrUsed = 0;
  uint32_t RedMask = 0, GreenMask = 0, BlueMask = 0, AlphaMask = 0;
};

// out must already be sized and zero-filled. Pixels that are skipped by a delta or by an early end
// stay at index 0. put writes to row h-1-y because the file stores rows bottom-up.
void DecodeRle(const uint8_t* p, const uint8_t* end, TDibData& out) {
  const int bc = out.BitCount;
  const int64_t w = out.Width, h = out.Height, stride = out.Stride();
  const size_t palSize = out.Palette.size();
  int64_t x = 0, y = 0;  // y counts rows from the bottom, as the file stores them
  auto put = [&](uint8_t index) {
    if (index >= palSize) Invalid("colour index beyond the palette");
    uint8_t* row = out.Bits.data() + (h - 1 - y) * stride;
    if (bc == 8) {
      row[x] = index;
    } else if (x & 1) {
      row[x >> 1] = uint8_t((row[x >> 1] & 0xF0) | index);
    } else {
      row[x >> 1] = uint8_t((row[x >> 1] & 0x0F) | (index << 4));
    }
    ++x;
  };
  // A stream that ends without the end-of-bitmap code keeps what was decoded so far.
  while (end - p >= 2) {
    const uint8_t n = p[0], v = p[1];
    p += 2;
    if (n > 0) {
      // Bounds are checked for the whole run before any put, so put never writes past a row or
      // below the picture.
      if (y >= h || x + n > w) Invalid("run outside the picture");
      for (int i = 0; i < n; ++i) put(bc == 8 ? v : ((i & 1) ? (v & 0x0F) : (v >> 4)));
    } else if (v == 0) {  // end of line
      x = 0;
      // y may reach h after the last line's end code. Any run that follows is then rejected by the
      // y >= h check.
      if (++y > h) Invalid("line beyond the picture");
    } else if (v == 1) {  // end of bitmap
      break;
    } else if (v == 2) {  // delta
      if (end - p < 2) Invalid("delta cut short");
      x += p[0];
      y += p[1];
      p += 2;
      // A delta may land exactly on w or h; a later run from there is rejected.
      if (x > w || y > h) Invalid("delta outside the picture");
    } else {  // absolute run of v pixels, padded to a 16-bit boundary
      const int64_t bytes = bc == 8 ? v : (v + 1) / 2;
      if (end - p < bytes) Invalid("absolute run cut short");
      if (y >= h || x + v > w) Invalid("run outside the picture");
      for (int i = 0; i < v; ++i) put(bc == 8 ? p[i] : ((i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4)));
      // Absolute data is padded to an even byte count. For example, five 4-bit pixels take 3 bytes
      // and the code skips 4. The min stops p from passing end.
      p += std::min<int64_t>((bytes + 1) & ~int64_t(1), end - p);
    }
  }
}

// Each pixel becomes 32-bit blue-green-red-alpha in top-down rows. Without an alpha mask the
// fourth byte is 0.
void DecodeBitFields(const uint8_t* src, int64_t srcStride, bool topDown, const THeader& hd, TDibData& out) {
  const TChannel r(hd.RedMask), g(hd.GreenMask), b(hd.BlueMask), a(hd.AlphaMask);
  const int64_t w = out.Width, h = out.Height, stride = out.Stride();
  const int bytesPerPixel = hd.BitCount / 8;
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* s = src + (topDown ? y : h - 1 - y) * srcStride;
    uint8_t* d = out.Bits.data() + y * stride;
    for (int64_t x = 0; x < w; ++x, s += bytesPerPixel, d += 4) {
      const uint32_t px = bytesPerPixel == 2 ? U16(s) : U32(s);
      d[0] = b.Extract(px);
      d[1] = g.Extract(px);
      d[2] = r.Extract(px);
      d[3] = a.Extract(px);
    }
  }
}

}  // namespace

// Rounds a row's bits up to a multiple of 32. For example, width 3 at 24 bits gives (72+31)/32 = 3
// words, which is 12 bytes.
int64_t DibStride(int64_t width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

int64_t TDibData::Stride() const { return DibStride(Width, BitCount); }

TDibData DecodeBmp(const uint8_t* data, size_t size) {
  if (size < 14) Truncated();
  if (data[0] != 'B' || data[1] != 'M') Invalid("no bitmap signature");
  const uint32_t fileSize = U32(data + 2);
  const uint32_t offBits = U32(data + 10);
  if (fileSize > size) Truncated();
  if (fileSize < 14 + 12) Invalid("file size smaller than its headers");
  size = fileSize;  // the file ends where its header says, whatever follows

  THeader hd;
  hd.Size = U32(data + 14);
  switch (hd.Size) {
    case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124: break;
    default: Invalid("unknown info header size");
  }
  if (hd.Size > size - 14) Truncated();
  const uint8_t* ih = data + 14;
  // The 12-byte header holds unsigned 16-bit sides, so these pictures are never top-down.
  if (hd.Size == 12) {
    hd.Width = U16(ih + 4);
    hd.Height = U16(ih + 6);
    hd.Planes = U16(ih + 8);
    hd.BitCount = U16(ih + 10);
  } else {
    hd.Width = I32(ih + 4);
    hd.Height = I32(ih + 8);
    hd.Planes = U16(ih + 12);
    hd.BitCount = U16(ih + 14);
    if (hd.Size >= 40) {
      hd.Compression = U32(ih + 16);
      hd.SizeImage = U32(ih + 20);
      hd.XPelsPerMeter = I32(ih + 24);
      hd.YPelsPerMeter = I32(ih + 28);
      hd.ClrUsed = U32(ih + 32);
    }
  }

  if (hd.Planes != 1) Invalid("plane count is not 1");
  switch (hd.BitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: Invalid("unsupported bit count");
  }
  if (hd.Width <= 0) Invalid("width not positive");
  // A negative height marks top-down rows; zero and INT32_MIN are rejected.
  if (hd.Height == 0 || hd.Height == INT32_MIN) Invalid("height is zero");
  const bool topDown = hd.Height < 0;
  const int64_t width = hd.Width, height = topDown ? -hd.Height : hd.Height;
  CheckPictureSize(width, height);
  // The resolution is only checked here. It is not kept in the result, and EncodeBmp writes 0.
  if (hd.XPelsPerMeter < 0 || hd.XPelsPerMeter > kMaxPelsPerMeter || hd.YPelsPerMeter < 0 ||
      hd.YPelsPerMeter > kMaxPelsPerMeter)
    Invalid("resolution out of range");

  const bool bitFields = hd.Compression == kBiBitFields || hd.Compression == kBiAlphaBitFields;
  const bool rle = hd.Compression == kBiRle8 || hd.Compression == kBiRle4;
  switch (hd.Compression) {
    case kBiRgb: break;
    case kBiRle8: if (hd.BitCount != 8) Invalid("8-bit run-length coding needs 8 bits per pixel"); break;
    case kBiRle4: if (hd.BitCount != 4) Invalid("4-bit run-length coding needs 4 bits per pixel"); break;
    case kBiBitFields:
    case kBiAlphaBitFields:
      if (hd.BitCount != 16 && hd.BitCount != 32) Invalid("bit fields need 16 or 32 bits per pixel");
      // A 64-byte header cannot carry bit-field compression; such files are rejected.
      if (hd.Size == 64) Invalid("bit fields in an OS/2 header");
      break;
    default: Invalid("unsupported compression");
  }
  if (rle && topDown) Invalid("run-length coded rows cannot run top-down");

  // Bit-field masks sit inside the newer headers, or right after the 40-byte one.
  size_t tableStart = 14 + hd.Size;
  // When the masks follow a 40-byte header, tableStart moves past them. The palette and the pixel
  // offset check then start after the masks.
  if (bitFields) {
    if (hd.Size >= 52) {
      hd.RedMask = U32(ih + 40);
      hd.GreenMask = U32(ih + 44);
      hd.BlueMask = U32(ih + 48);
      if (hd.Size >= 56) hd.AlphaMask = U32(ih + 52);
    } else {
      const size_t maskBytes = hd.Compression == kBiAlphaBitFields ? 16 : 12;
      if (maskBytes > size - tableStart) Truncated();
      hd.RedMask = U32(data + tableStart);
      hd.GreenMask = U32(data + tableStart + 4);
      hd.BlueMask = U32(data + tableStart + 8);
      if (maskBytes == 16) hd.AlphaMask = U32(data + tableStart + 12);
      tableStart += maskBytes;
    }
    // Each mask must be a single run of bits that fits the pixel width and overlaps no other mask.
    // A zero mask is allowed.
    const uint32_t limit = hd.BitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    const uint32_t masks[4] = {hd.RedMask, hd.GreenMask, hd.BlueMask, hd.AlphaMask};
    for (int i = 0; i < 4; ++i) {
      if (!Contiguous(masks[i]) || (masks[i] & ~limit)) Invalid("bad bit-field mask");
      for (int j = 0; j < i; ++j)
        if (masks[i] & masks[j]) Invalid("overlapping bit-field masks");
    }
  }

  TDibData out;
  out.Width = int32_t(width);
  out.Height = int32_t(height);
  out.BitCount = hd.BitCount;

  if (hd.BitCount <= 8) {
    const uint32_t full = 1u << hd.BitCount;
    // In 12-byte headers each palette entry has 3 bytes; in the other headers it has 4. Both store
    // the colour as blue, green, red.
    const size_t entrySize = hd.Size == 12 ? 3 : 4;
    uint32_t count;
    if (hd.Size == 12) {
      // Old headers have no colour count: the table fills the room before the pixels.
      count = offBits > tableStart ? std::min<uint32_t>(full, uint32_t((offBits - tableStart) / 3)) : 0;
    } else {
      if (hd.ClrUsed > full) Invalid("palette larger than the bit count allows");
      // A colour count of 0 means a full table of 2^bits entries.
      count = hd.ClrUsed ? hd.ClrUsed : full;
    }
    if (count == 0) Invalid("no palette");
    if (count * entrySize > size - tableStart) Truncated();
    out.Palette.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = data + tableStart + i * entrySize;
      out.Palette[i] = RGB(e[2], e[1], e[0]);
    }
  }

  // The pixels must start after the headers and the table and inside the file, so at least one
  // byte of pixel data exists.
  if (offBits < tableStart || offBits >= size) Invalid("pixel offset outside the file");
  const int64_t avail = int64_t(size) - offBits;
  const uint8_t* pixels = data + offBits;
  if (hd.SizeImage > uint64_t(avail)) Invalid("image size beyond the file");

  if (rle) {
    // The coded data runs for SizeImage bytes, or to the end of the file when SizeImage is 0.
    const int64_t compressed = hd.SizeImage ? hd.SizeImage : avail;
    // Two bytes of runs give at most 255 pixels; a larger claim cannot be real.
    if (width * height > 128 * (compressed + 2)) Invalid("picture larger than its coded data");
    out.Bits.assign(size_t(out.Stride() * height), 0);
    DecodeRle(pixels, pixels + compressed, out);
    return out;
  }

  // Rows are bottom-up unless the height was negative.
  const int64_t srcStride = DibStride(width, hd.BitCount);
  if (srcStride * height > avail) Invalid("pixel data cut short");

  // Two 16-bit layouts keep their bytes: 5-5-5 and 5-6-5, with Is565 telling them apart. So does
  // the 32-bit 8-8-8 layout. Any other mask set is expanded to 32 bits.
  bool copyRows = true;
  if (bitFields) {
    const uint32_t r = hd.RedMask, g = hd.GreenMask, b = hd.BlueMask;
    if (hd.BitCount == 16 && r == 0x7C00 && g == 0x03E0 && b == 0x001F) {
      out.Is565 = false;
    } else if (hd.BitCount == 16 && r == 0xF800 && g == 0x07E0 && b == 0x001F) {
      out.Is565 = true;
    } else if (hd.BitCount == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF) {
      // the plain layout: the fourth byte is kept as it is
    } else {
      copyRows = false;
      out.BitCount = 32;
    }
  }

  const int64_t stride = out.Stride();
  out.Bits.assign(size_t(stride * height), 0);
  if (!copyRows) {
    DecodeBitFields(pixels, srcStride, topDown, hd, out);
    return out;
  }
  // BitCount is unchanged on this path, so stride equals srcStride. The row's tail is zeroed after
  // copying.
  for (int64_t y = 0; y < height; ++y) {
    uint8_t* row = out.Bits.data() + y * stride;
    std::memcpy(row, pixels + (topDown ? y : height - 1 - y) * srcStride, size_t(stride));
    ClearRowTail(row, width, hd.BitCount, stride);
  }
  if (out.Indexed()) CheckIndices(out);
  return out;
}

// Checking the stream's remaining bytes before allocating limits the buffer to what the stream can
// supply. The stream ends exactly after the file's bytes, and DecodeBmp then ignores nothing
// beyond the file size.
TDibData ReadBmp(TStream& stream) {
  uint8_t head[14];
  stream.ReadBuffer(head, sizeof head);
  if (head[0] != 'B' || head[1] != 'M') Invalid("no bitmap signature");
  const uint32_t fileSize = U32(head + 2);
  if (fileSize < 14 + 12) Invalid("file size smaller than its headers");
  if (int64_t(fileSize) - 14 > stream.Remaining()) Truncated();
  std::vector<uint8_t> file(fileSize);
  std::memcpy(file.data(), head, sizeof head);
  stream.ReadBuffer(file.data() + sizeof head, int64_t(fileSize) - int64_t(sizeof head));
  return DecodeBmp(file.data(), file.size());
}

// An empty bitmap yields an empty vector. A 5-6-5 bitmap is written with bit-field masks; every
// other format is written uncompressed.
std::vector<uint8_t> EncodeBmp(const TDibData& dib) {
  std::vector<uint8_t> out;
  if (dib.Width <= 0 || dib.Height <= 0) return out;
  const bool bitFields = dib.BitCount == 16 && dib.Is565;
  const int64_t paletteCount = dib.Indexed() ? int64_t(dib.Palette.size()) : 0;
  const int64_t stride = dib.Stride();
  const int64_t imageSize = stride * dib.Height;
  // Example: an 8-bit bitmap with 256 colours puts its pixels at 14 + 40 + 1024 = 1078.
  const int64_t offBits = 14 + 40 + (bitFields ? 12 : 0) + 4 * paletteCount;
  const int64_t fileSize = offBits + imageSize;
  // The BMP file size field has only 32 bits, so larger output throws EWriteError.
  if (fileSize > int64_t(UINT32_MAX)) throw EWriteError("Bitmap too large for the BMP format");
  if (int64_t(dib.Bits.size()) < imageSize) throw EInvalidOperation("Bitmap pixel buffer too small");
  out.reserve(size_t(fileSize));

  out.push_back('B');
  out.push_back('M');
  Put32(out, uint32_t(fileSize));
  // The reserved field is written as 0.
  Put32(out, 0);
  Put32(out, uint32_t(offBits));

  Put32(out, 40);
  Put32(out, uint32_t(dib.Width));
  Put32(out, uint32_t(dib.Height));  // positive: rows bottom-up
  Put16(out, 1);
  Put16(out, dib.BitCount);
  Put32(out, bitFields ? kBiBitFields : kBiRgb);
  Put32(out, uint32_t(imageSize));
  Put32(out, 0);
  Put32(out, 0);
  // The palette's real length goes into the colour count, so a short palette reads back with the
  // same number of entries.
  Put32(out, uint32_t(paletteCount));
  Put32(out, 0);
  if (bitFields) {
    Put32(out, 0xF800);
    Put32(out, 0x07E0);
    Put32(out, 0x001F);
  }
  for (int64_t i = 0; i < paletteCount; ++i) {
    const TColor c = dib.Palette[size_t(i)];
    out.push_back(uint8_t(GetBValue(c)));
    out.push_back(uint8_t(GetGValue(c)));
    out.push_back(uint8_t(GetRValue(c)));
    out.push_back(0);
  }
  // Rows go out bottom-up. Each copied tail is zeroed again, so the bytes written never depend on
  // what the buffer held there.
  for (int64_t y = dib.Height - 1; y >= 0; --y) {
    const size_t at = out.size();
    const uint8_t* row = dib.Bits.data() + y * stride;
    out.insert(out.end(), row, row + stride);
    ClearRowTail(out.data() + at, dib.Width, dib.BitCount, stride);
  }
  return out;
}
