/*
 * Decodes JPEG bytes with libjpeg-turbo into tightly packed blue-green-red pixels, encodes such
 * pixels back, and keeps the compressed bytes beside the pixels. Loading checks the header's size
 * against the data length and counts scans before decoding. It then sets width, height, pixels and
 * the original bytes together, so a throw leaves the old picture in place. Saving writes the
 * cached bytes and calls Encode only when they were cleared, which happens after Assign from a
 * bitmap or after a quality change on self-encoded pixels. A short-lived THandle wraps each
 * library session and turns its errors into exceptions.
 */
#include "graphics/Jpeg.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>

#include "graphics/Bitmap.h"
#include "io/Streams.h"
#include "io/SysUtils.h"
#include "types/TypInfo.h"

namespace {

// One libjpeg-turbo handle for the length of one call.
class THandle {
 public:
  // Opens a decompressor or a compressor for the object's lifetime; a null handle from the library
  // becomes EOutOfResources, so later calls never get a null handle.
  explicit THandle(bool decompress) : FHandle(decompress ? tjInitDecompress() : tjInitCompress()) {
    if (!FHandle) throw EOutOfResources("Cannot start the JPEG library");
  }
  ~THandle() { tjDestroy(FHandle); }
  // Copying is deleted so exactly one destructor calls tjDestroy per handle.
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  // The implicit conversion lets the object be passed straight to the tj functions.
  operator tjhandle() const { return FHandle; }

  // Reads the library's message for this handle, so it must run while the handle still exists.
  [[noreturn]] void Fail() const { throw EInvalidGraphic(std::string("JPEG error: ") + tjGetErrorStr2(FHandle)); }
  // Warnings (damaged but decodable data) still give a complete picture.
  void Check(int result) const {
    // A non-zero result passes when its error code is TJERR_WARNING; any other failure throws
    // through Fail.
    if (result != 0 && tjGetErrorCode(FHandle) != TJERR_WARNING) Fail();
  }

 private:
  tjhandle FHandle;
};

}  // namespace

const TClassInfo& TJPEGImage::StaticClassInfo() {
  // Built once, on the first call, and shared by ClassInfo.
  static const TClassInfo info = TClassInfo::Derive<TJPEGImage>("TJPEGImage", TPersistent::StaticClassInfo());
  return info;
}

const TClassInfo& TJPEGImage::ClassInfo() const { return StaticClassInfo(); }

void TJPEGImage::SetCompressionQuality(int value) {
  // Example: 150 becomes 100 and 0 becomes 1; a clamped value equal to the current one changes
  // nothing.
  value = std::clamp(value, 1, 100);
  if (value == FCompressionQuality) return;
  FCompressionQuality = value;
  // Bytes loaded from a file stay, so they are still written back unchanged; only bytes made by
  // Encode are dropped, and the next save rebuilds them.
  if (FFromPixels) FData.clear();  // our own encoding is redone at the new quality
}

void TJPEGImage::LoadFromBytes(const uint8_t* data, size_t size) {
  // An empty buffer is refused before any handle is opened.
  if (size == 0) throw EInvalidGraphic("JPEG error: no data");
  THandle tj(true);
  int width = 0, height = 0, subsamp = 0, colorspace = 0;
  // A header that only warns (stray bytes before a marker) decodes like a scan that warns.
  tj.Check(tjDecompressHeader3(tj, data, static_cast<unsigned long>(size), &width, &height, &subsamp, &colorspace));
  if (width <= 0 || height <= 0) throw EInvalidGraphic("JPEG error: empty picture");
  const int64_t pixels = int64_t(width) * height;
  CheckPictureSize(width, height);
  // Example: an 8192 x 8192 header claims 67,108,864 pixels, above kFreePixels (4,194,304), so the
  // data must hold at least 67,108,864 / 2048 = 32,768 bytes. Pictures up to kFreePixels pass
  // whatever the data size.
  if (pixels > kFreePixels && pixels / kPixelsPerByte > int64_t(size))
    throw EInvalidGraphic("JPEG error: picture too large for its data");
  // CountScans stops at kMaxScans + 1, so the walk over a file with thousands of scans ends early.
  if (CountScans(data, size, kMaxScans) > kMaxScans)
    throw EInvalidGraphic("JPEG error: more than " + std::to_string(kMaxScans) + " scans");

  // Decoding fills local buffers only; the members change after every check and decode has passed.
  std::vector<uint8_t> bgr(size_t(pixels) * 3);
  if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) {
    // libjpeg gives CMYK only as CMYK; such files store it inverted (Adobe), so
    // each channel times K is the colour.
    std::vector<uint8_t> cmyk(size_t(pixels) * 4);
    tj.Check(tjDecompress2(tj, data, static_cast<unsigned long>(size), cmyk.data(), width, 0, height, TJPF_CMYK,
                           TJFLAG_LIMITSCANS));
    for (int64_t i = 0; i < pixels; ++i) {
      const uint8_t* s = &cmyk[size_t(i) * 4];
      uint8_t* d = &bgr[size_t(i) * 3];
      // Example: a pixel stored with Y 200 and K 128 gives blue 200 * 128 / 255 = 100. Each
      // product is at most 65,025, so int arithmetic cannot overflow.
      d[0] = uint8_t(s[2] * s[3] / 255);
      d[1] = uint8_t(s[1] * s[3] / 255);
      d[2] = uint8_t(s[0] * s[3] / 255);
    }
  } else {
    // A pitch of 0 means rows of width * 3 bytes, which matches the unpadded FPixels layout.
    tj.Check(tjDecompress2(tj, data, static_cast<unsigned long>(size), bgr.data(), width, 0, height, TJPF_BGR,
                           TJFLAG_LIMITSCANS));
  }
  FWidth = width;
  FHeight = height;
  FPixels = std::move(bgr);
  // The original bytes are kept so SaveToStream writes them back without re-encoding.
  FData.assign(data, data + size);
  FFromPixels = false;
}

int TJPEGImage::CountScans(const uint8_t* data, size_t size, int Limit) {
  // Data that does not begin with the start-of-image marker counts as zero scans and is left to
  // the decoder to reject.
  if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) return 0;
  auto isRestart = [](uint8_t m) { return m >= 0xD0 && m <= 0xD7; };
  int scans = 0;
  size_t i = 2;
  while (i + 1 < size) {
    // Bytes between segments are skipped as the decoder skips them, and so are
    // fill bytes before a marker.
    if (data[i] != 0xFF || data[i + 1] == 0xFF) {
      ++i;
      continue;
    }
    const uint8_t marker = data[i + 1];
    // i now points at the segment's two-byte big-endian length.
    i += 2;
    if (marker == 0xD9) break;  // end of image: the decoder reads no further
    if (marker == 0x00 || marker == 0x01 || isRestart(marker)) continue;  // no length follows
    if (i + 1 >= size) break;
    const size_t length = (size_t(data[i]) << 8) | data[i + 1];
    if (length < 2) break;
    // The length counts its own two bytes, so i lands just past the segment; for example, a
    // segment of length 67 with its length at i = 4 moves i to 71. Passing size ends the loop.
    i += length;
    if (marker != 0xDA) continue;
    // At most Limit + 1 is returned, which is enough for the caller to see that the limit was
    // passed.
    if (++scans > Limit) break;
    // The coded data of the scan runs to the next marker: neither a stuffed
    // 0xFF 0x00 nor a restart marker ends it.
    while (i + 1 < size && !(data[i] == 0xFF && data[i + 1] != 0x00 && data[i + 1] != 0xFF && !isRestart(data[i + 1])))
      ++i;
  }
  return scans;
}

void TJPEGImage::LoadFromStream(TStream& stream) {
  const int64_t remaining = stream.Remaining();
  // A negative Remaining becomes an empty buffer, which LoadFromBytes rejects as having no data.
  std::vector<uint8_t> bytes(size_t(std::max<int64_t>(remaining, 0)));
  stream.ReadBuffer(bytes.data(), int64_t(bytes.size()));
  LoadFromBytes(bytes.data(), bytes.size());
}

void TJPEGImage::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead);
  LoadFromStream(stream);
}

void TJPEGImage::Encode() const {
  THandle tj(false);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  // Reads rows of FWidth * 3 bytes, subsamples chroma 4:2:0 and passes no flags; the library
  // allocates out.
  const int result = tjCompress2(tj, FPixels.data(), FWidth, 0, FHeight, TJPF_BGR, &out, &outSize, TJSAMP_420,
                                 FCompressionQuality, 0);
  if (result != 0) {
    // out may have been allocated before the failure, so it is freed first; the message is read
    // while tj still exists.
    tjFree(out);
    throw EInvalidGraphic(std::string("JPEG error: ") + tjGetErrorStr2(tj));
  }
  FData.assign(out, out + outSize);
  tjFree(out);
}

void TJPEGImage::SaveToStream(TStream& stream) const {
  if (Empty()) return;
  // FData is mutable, so a const save can fill the cache; later saves reuse it until Assign or
  // SetCompressionQuality clears it.
  if (FData.empty()) Encode();
  stream.WriteBuffer(FData.data(), int64_t(FData.size()));
}

void TJPEGImage::SaveToFile(const std::string& fileName) const {
  TMemoryStream memory;
  SaveToStream(memory);  // encode first, so a failure leaves the file alone
  TFileStream stream(fileName, fmCreate);
  stream.WriteBuffer(memory.Memory(), memory.Size());
  stream.Close();
}

void TJPEGImage::Assign(const TPersistent& source) {
  if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(&source)) {
    // Self-assignment returns early.
    if (jpeg == this) return;
    FWidth = jpeg->FWidth;
    FHeight = jpeg->FHeight;
    FCompressionQuality = jpeg->FCompressionQuality;
    FPixels = jpeg->FPixels;
    FData = jpeg->FData;
    FFromPixels = jpeg->FFromPixels;
    return;
  }
  if (const auto* bmp = dynamic_cast<const TBitmap*>(&source)) {
    const QImage img = bmp->ToImage();  // Format_RGB32, null when empty
    // A null image has width and height 0, which gives an empty buffer and an Empty picture.
    std::vector<uint8_t> bgr(size_t(img.width()) * size_t(img.height()) * 3);
    for (int y = 0; y < img.height(); ++y) {
      const auto* in = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
      uint8_t* d = bgr.data() + size_t(y) * size_t(img.width()) * 3;
      for (int x = 0; x < img.width(); ++x, d += 3) {
        // Format_RGB32 pixels are 0xffRRGGBB words, so the low byte is blue: 0xFF336699 gives the
        // bytes 0x99, 0x66, 0x33.
        d[0] = uint8_t(in[x]);
        d[1] = uint8_t(in[x] >> 8);
        d[2] = uint8_t(in[x] >> 16);
      }
    }
    FWidth = img.width();
    FHeight = img.height();
    FPixels = std::move(bgr);
    FData.clear();
    // Marking the pixels as self-encoded lets SetCompressionQuality drop the encoding and redo it.
    FFromPixels = true;
    return;
  }
  // Any other source type goes to the base class.
  TPersistent::Assign(source);
}

void TJPEGImage::AssignTo(TBitmap& bitmap) const {
  // Clears the bitmap, then sizes it as 24-bit, which is the same three-bytes-per-pixel layout
  // that FPixels holds.
  bitmap.Assign(nullptr);
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(FWidth, FHeight);
  const size_t rowBytes = size_t(FWidth) * 3;
  // Rows are copied one at a time through ScanLine, since the bitmap decides where each row
  // starts.
  for (int y = 0; y < FHeight; ++y) std::memcpy(bitmap.ScanLine(y), FPixels.data() + y * rowBytes, rowBytes);
}

QImage TJPEGImage::ToImage() const {
  if (Empty()) return QImage();
  // QImage rows are aligned to four bytes, so a width of 5 has 15 bytes of pixels in a 16-byte
  // line; hence the per-row copy from the unpadded buffer.
  QImage img(FWidth, FHeight, QImage::Format_BGR888);
  // A failed allocation gives a null image.
  if (img.isNull()) throw EOutOfResources("Out of memory for the JPEG image");
  const size_t rowBytes = size_t(FWidth) * 3;
  for (int y = 0; y < FHeight; ++y) std::memcpy(img.scanLine(y), FPixels.data() + y * rowBytes, rowBytes);
  return img;
}
