// Our own reader and writer of the BMP file format, working on bytes. TBitmap keeps
// its pixels in the layout decoded here, so a bitmap saved, loaded and saved again
// gives the same bytes, which drawing files rely on for their bitmap blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "types/Types.h"

class TStream;

// Pixels as a device-independent bitmap keeps them: rows top-down, each row padded
// to a multiple of 4 bytes with zero bytes (and zero bits after the last pixel).
//   1, 4, 8 bits: palette indices, packed with the leftmost pixel in the high bits
//   16 bits: little-endian words, 5-5-5 (bit 15 unused) or 5-6-5 when Is565
//   24 bits: blue, green, red
//   32 bits: blue, green, red and a fourth byte kept as it came
struct TDibData {
  int32_t Width = 0;
  int32_t Height = 0;
  uint16_t BitCount = 0;
  bool Is565 = false;
  std::vector<TColor> Palette;  // indexed formats only; at most 1 << BitCount entries
  std::vector<uint8_t> Bits;    // DibStride(Width, BitCount) * Height bytes

  int64_t Stride() const;
  bool Indexed() const { return BitCount <= 8; }
};

// Bytes in one padded row.
int64_t DibStride(int64_t width, int bitCount);

// No bitmap in memory may hold more pixels than this.
constexpr int64_t kMaxBmpPixels = int64_t(1) << 28;

// The largest picture a drawing can sensibly show, and so the largest that any
// loader decodes (BMP, JPEG; in drawings, shape libraries and picture files):
// 32 megapixels, 8192 x 4096 or a 24-megapixel photograph with room to spare.
// Larger claims are refused before anything is allocated: at 4 bytes a pixel and
// a copy or two while loading they would cost gigabytes.
constexpr int64_t kMaxLoadedPixels = int64_t(1) << 25;

// The message of a refused picture, naming its size and the limit.
std::string TooLargeMessage(int64_t Width, int64_t Height);
// The same for a picture made of parts (a metafile's images) that hold Pixels together.
std::string TooLargeMessage(int64_t Pixels);
// Throws EInvalidGraphic with TooLargeMessage when a picture of Width x Height (signs
// ignored, as headers store a top-down picture with a negative height) is beyond
// kMaxLoadedPixels; every loader asks this before it decodes anything.
void CheckPictureSize(int64_t Width, int64_t Height);

// Decodes one BMP file held in data[0, size). The file header's size field must fit
// in size; the file ends there. Throws EReadError when the bytes end before the
// headers or the file do, EInvalidGraphic for anything malformed. Never allocates
// more than the file's bytes can justify.
TDibData DecodeBmp(const uint8_t* data, size_t size);

// Reads one BMP file from the stream's position and leaves the position right after
// it, as its file header's size field says; the size is checked against the bytes
// that remain before anything is read.
TDibData ReadBmp(TStream& stream);

// The file for dib: file header, 40-byte info header, bit-field masks for 5-6-5,
// palette for indexed formats, rows bottom-up, uncompressed. Empty (0 x 0, 0 x n)
// pictures give no bytes at all.
std::vector<uint8_t> EncodeBmp(const TDibData& dib);
