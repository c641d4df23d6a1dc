// TJPEGImage: a JPEG picture, decoded and encoded with libjpeg-turbo. It keeps the
// compressed bytes it was loaded from (saving writes them back unchanged) and the
// decoded 24-bit pixels.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/BmpCodec.h"
#include "types/Object.h"

class TBitmap;
class TStream;

class TJPEGImage : public TPersistent {
 public:
  TJPEGImage() = default;
  TJPEGImage(const TJPEGImage&) = delete;
  TJPEGImage& operator=(const TJPEGImage&) = delete;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // No picture has more pixels than a drawing shows (kMaxLoadedPixels), and
  // pictures beyond kFreePixels must come with at least one byte of data per
  // kPixelsPerByte pixels; hostile headers that claim more are refused before
  // anything is decoded.
  static constexpr int64_t kMaxPixels = kMaxLoadedPixels;
  static constexpr int64_t kFreePixels = int64_t(1) << 22;
  static constexpr int64_t kPixelsPerByte = 2048;
  // Each scan of a progressive picture costs a pass over all its coefficients, so
  // a small file of thousands of scans takes minutes. Encoders write about ten
  // (at most a few dozen with optimised scripts); more are refused.
  static constexpr int kMaxScans = 100;

  // The number of scans (start-of-scan markers) in the JPEG data, walking the
  // marker segments and the coded data between them; stops counting past Limit.
  static int CountScans(const uint8_t* data, size_t size, int Limit);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }

  // 1..100 (values outside are clamped), 90 by default; used when pixels are
  // encoded, i.e. after Assign from a bitmap.
  int CompressionQuality() const { return FCompressionQuality; }
  void SetCompressionQuality(int value);

  // Reads the JPEG data from the stream's position to its end. Anything libjpeg
  // cannot decode gives EInvalidGraphic and leaves the picture unchanged.
  void LoadFromStream(TStream& stream);
  void LoadFromFile(const std::string& fileName);
  // Loads from bytes in memory (the same rules as LoadFromStream).
  void LoadFromBytes(const uint8_t* data, size_t size);
  // Writes the JPEG data: the bytes loaded, or the pixels encoded at
  // CompressionQuality. An empty picture writes nothing.
  void SaveToStream(TStream& stream) const;
  void SaveToFile(const std::string& fileName) const;

  // TJPEGImage copies another JPEG image; a TBitmap is taken as pixels to encode.
  void Assign(const TPersistent& source) override;
  // The decoded picture as a 24-bit bitmap (an empty bitmap for an empty picture).
  void AssignTo(TBitmap& bitmap) const;
  // The decoded picture in QImage::Format_BGR888 (null when empty).
  QImage ToImage() const;

 private:
  void Encode() const;

  int FWidth = 0;
  int FHeight = 0;
  int FCompressionQuality = 90;
  std::vector<uint8_t> FPixels;        // FWidth * FHeight pixels, blue-green-red, unpadded
  mutable std::vector<uint8_t> FData;  // the JPEG bytes; made on demand after Assign
  bool FFromPixels = false;            // FData is our own encoding of FPixels
};
