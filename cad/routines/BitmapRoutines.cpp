#include "routines/BitmapRoutines.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <utility>

#include "graphics/Canvas.h"
#include "graphics/Jpeg.h"
#include "output/MetafileRender.h"
#include "io/Streams.h"
#include "io/SysUtils.h"
#include "io/TextUtils.h"

namespace {

bool FileExistsUtf8(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::u8path(name), ec);
}

std::string KindOf(const std::string& fileName) {
  std::string kind = fileName.size() >= 3 ? fileName.substr(fileName.size() - 3) : fileName;
  for (char& c : kind)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return kind;
}

// Draws a decoded picture on the bitmap the way a picture object is drawn: the
// bitmap takes the picture's size, 24 bits per pixel, white under transparent parts.
// The pixels are laid straight into the bitmap's rows: the one copy of the picture
// that loading makes.
void DrawPicture(TBitmap& bitmap, const QImage& decoded) {
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(decoded.width(), decoded.height());
  if (bitmap.Empty()) return;
  const bool direct = decoded.format() == QImage::Format_RGB32 || decoded.format() == QImage::Format_ARGB32 ||
                      decoded.format() == QImage::Format_ARGB32_Premultiplied;
  // Other formats (rare for icons and metafiles) are brought to premultiplied pixels first.
  const QImage picture = direct ? decoded : decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const bool opaque = picture.format() == QImage::Format_RGB32;
  const bool premultiplied = picture.format() == QImage::Format_ARGB32_Premultiplied;
  for (int y = 0; y < picture.height(); ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
    uint8_t* out = bitmap.ScanLine(y);
    for (int x = 0; x < picture.width(); ++x, out += 3) {
      const uint32_t p = in[x];
      uint32_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
      if (!opaque) {
        // Over white: c + (255 - a) for premultiplied colours, else c * a + 255 * (255 - a).
        const uint32_t a = p >> 24, rest = 255 - a;
        if (premultiplied) {
          b += rest, g += rest, r += rest;
        } else {
          b = (b * a + 255 * rest + 127) / 255, g = (g * a + 255 * rest + 127) / 255, r = (r * a + 255 * rest + 127) / 255;
        }
      }
      out[0] = uint8_t(std::min<uint32_t>(b, 255));
      out[1] = uint8_t(std::min<uint32_t>(g, 255));
      out[2] = uint8_t(std::min<uint32_t>(r, 255));
    }
  }
}

// Checks every picture of an icon file against the picture bound before any is decoded:
// the directory's sizes say little (0 stands for 256), so each entry's own header
// (PNG or bitmap, whose height counts the mask too) is read.
void CheckIconSize(const std::vector<uint8_t>& bytes) {
  auto le16 = [&](size_t at) { return uint32_t(bytes[at] | (bytes[at + 1] << 8)); };
  auto le32 = [&](size_t at) { return le16(at) | (le16(at + 2) << 16); };
  auto be32 = [&](size_t at) {
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
  };
  if (bytes.size() < 6) return;
  const uint32_t count = le16(4);
  for (uint32_t i = 0; i < count && 6 + 16 * size_t(i) + 16 <= bytes.size(); ++i) {
    const size_t entry = 6 + 16 * size_t(i);
    const uint32_t size = le32(entry + 8), offset = le32(entry + 12);
    if (offset >= bytes.size()) continue;
    // A PNG is known by its signature whatever size the directory gives the entry (the
    // decoder reads it whole), and its size is the one its header declares.
    const size_t inFile = bytes.size() - offset;
    if (inFile >= 4 && bytes[offset] == 0x89 && bytes[offset + 1] == 'P' && bytes[offset + 2] == 'N' &&
        bytes[offset + 3] == 'G') {
      if (inFile >= 24) CheckPictureSize(be32(offset + 16), be32(offset + 20));
      continue;
    }
    const size_t left = std::min<size_t>(size, inFile);
    if (left >= 12) {
      const uint32_t header = le32(offset);
      // Bitmap headers are 12 to 124 bytes; anything else is no bitmap to size.
      if (header == 12)
        CheckPictureSize(le16(offset + 4), le16(offset + 6) / 2);
      else if (header >= 16 && header <= 124)
        CheckPictureSize(int32_t(le32(offset + 4)), int32_t(le32(offset + 8)) / 2);
    }
  }
}

// Why an icon gave no picture, for the message that refuses it: the decoder reads
// the first picture its directory lists, only as many bytes as the directory gives
// it, and says nothing of what it found wrong.
std::string IconFault(const std::vector<uint8_t>& bytes) {
  auto le16 = [&](size_t at) { return uint32_t(bytes[at] | (bytes[at + 1] << 8)); };
  auto le32 = [&](size_t at) { return le16(at) | (le16(at + 2) << 16); };
  auto be32 = [&](size_t at) {
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
  };
  if (bytes.size() < 6 || le16(0) != 0 || le16(2) != 1) return "the file is not an icon";
  if (le16(4) == 0) return "its directory lists no picture";
  if (bytes.size() < 22) return "its directory is cut short";
  const size_t size = le32(14), offset = le32(18);
  if (offset >= bytes.size()) return "its picture lies beyond the end of the file";
  const size_t inFile = bytes.size() - offset;
  if (inFile >= 8 && std::memcmp(&bytes[offset], "\x89PNG\r\n\x1a\n", 8) == 0) {
    // The PNG's length is where its chunks end (the last one named IEND).
    size_t end = offset + 8;
    bool complete = false;
    while (!complete && bytes.size() - end >= 12) {
      const uint64_t next = uint64_t(end) + 12 + be32(end);
      if (next > bytes.size()) break;
      complete = std::memcmp(&bytes[end + 4], "IEND", 4) == 0;
      end = size_t(next);
    }
    if (!complete) return "its PNG picture is cut short";
    if (size < end - offset)
      return "its directory gives its PNG picture " + std::to_string(size) + " bytes, but the picture takes " +
             std::to_string(end - offset);
    return "its PNG picture does not decode";
  }
  if (inFile < 16) return "its bitmap is cut short";
  const uint32_t header = le32(offset);
  if (header < 16 || header > 124 || header > inFile) return "its bitmap has no valid header";
  // The pixels, then a mask of one bit a pixel, each row padded to four bytes; the
  // header's height counts both.
  const uint64_t w = le32(offset + 4), h = uint64_t(std::abs(int64_t(int32_t(le32(offset + 8))))) / 2;
  const uint32_t bits = le16(offset + 14);
  const uint64_t colours = bits <= 8 ? (header >= 36 && le32(offset + 32) ? le32(offset + 32) : 1u << bits) : 0;
  const uint64_t needed = header + 4 * colours + h * ((w * bits + 31) / 32 * 4) + h * ((w + 31) / 32 * 4);
  if (inFile < needed)
    return "its bitmap ends after " + std::to_string(inFile) + " of the " + std::to_string(needed) + " bytes it needs";
  return "its bitmap does not decode";
}

std::vector<uint8_t> ReadWholeFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead);
  const int64_t size = file.Size();
  std::vector<uint8_t> bytes(size_t(std::max<int64_t>(size, 0)));
  if (!bytes.empty()) file.ReadBuffer(bytes.data(), int64_t(bytes.size()));
  return bytes;
}

void RedCross(TBitmap& bitmap) {
  bitmap.SetSize(32, 32);
  bitmap.SetPixelFormat(pf24bit);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().SetColor(clWhite);
  canvas.Brush().SetStyle(bsSolid);
  canvas.FillRect(Rect(0, 0, 32, 32));
  canvas.Pen().SetColor(clRed);
  canvas.Pen().SetWidth(3);
  canvas.MoveTo(2, 2);
  canvas.LineTo(29, 29);
  canvas.MoveTo(2, 29);
  canvas.LineTo(29, 2);
  canvas.ReleaseDevice();
}

// The filters are defined on 24-bit pixels; any other format is converted first.
bool Prepare24(TBitmap& bitmap) {
  if (bitmap.Empty()) return false;
  if (bitmap.PixelFormat() != pf24bit) bitmap.SetPixelFormat(pf24bit);
  return true;
}

int Clamp64(int64_t v) { return v < 0 ? 0 : (v > 255 ? 255 : int(v)); }

template <typename F>
void ForEachByte(TBitmap& bitmap, F f) {
  const int bytes = 3 * bitmap.Width();
  for (int y = 0; y < bitmap.Height(); ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int i = 0; i < bytes; ++i) row[i] = uint8_t(f(row[i]));
  }
}

}  // namespace

std::unique_ptr<TBitmap> LoadImageAsBitmap(const std::string& FileName) {
  auto bitmap = std::make_unique<TBitmap>();
  if (!FileExistsUtf8(FileName)) {
    RedCross(*bitmap);
    return bitmap;
  }
  const std::string kind = KindOf(FileName);
  if (kind == "BMP") {
    bitmap->SetPixelFormat(pf24bit);
    bitmap->LoadFromFile(FileName);
  } else if (kind == "ICO") {
    // A picture too large to load is refused with the message every format gives,
    // and an icon that gives no picture with what is wrong with it, never as an
    // empty picture.
    const std::vector<uint8_t> bytes = ReadWholeFile(FileName);
    CheckIconSize(bytes);
    QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&raw);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    const QImage icon = reader.read();
    if (icon.isNull()) throw EInvalidGraphic("Icon image is not valid: " + IconFault(bytes));
    DrawPicture(*bitmap, icon);
  } else if (kind == "JPG" || kind == "PEG") {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(FileName);
    jpeg.AssignTo(*bitmap);
  } else if (kind == "WMF" || kind == "EMF") {
    DrawPicture(*bitmap, RenderMetafile(ReadWholeFile(FileName)));
  } else {
    throw EAssertionFailed("Assertion failure");
  }
  return bitmap;
}

namespace {

// Stretches Source over the box (0, 0, W, H) of Target, on white; what lies beyond
// Target's own pixels is left out.
void StretchOnWhite(TBitmap& Target, TBitmap& Source, int W, int H) {
  TCanvas& canvas = Target.Canvas();
  canvas.Brush().SetColor(clWhite);
  canvas.Brush().SetStyle(bsSolid);
  canvas.FillRect(Rect(0, 0, W, H));
  StretchDrawBitmap(canvas, Rect(0, 0, W, H), Source);
  canvas.ReleaseDevice();
}

}  // namespace

bool StripIsRow(const TBitmap& Source, int H) { return Source.Height() == 1 && H > 1; }

bool IsStretchedStrip(const TBitmap& Source, int W, int H) {
  const bool row = StripIsRow(Source, H), column = !row && Source.Width() == 1 && W > 1;
  return W > 0 && H > 0 && (row || column);
}

std::unique_ptr<TBitmap> StretchedStrip(TBitmap& Source, int W, int H) {
  const bool row = StripIsRow(Source, H);
  auto strip = std::make_unique<TBitmap>(row ? W : 1, row ? 1 : H, pf24bit);
  const bool savedTransparent = Source.Transparent();
  const TColor savedColor = Source.TransparentColor();
  Source.SetTransparent(false);
  // Stretched over the whole box on a device one row (column) deep: the pixels of
  // that row are those of the first row of the box.
  if (!strip->Empty()) StretchOnWhite(*strip, Source, W, H);
  Source.SetTransparent(savedTransparent);
  strip->SetTransparentColor(savedColor);
  strip->SetTransparentMode(tmFixed);
  strip->SetTransparent(savedTransparent);
  return strip;
}

std::unique_ptr<TBitmap> RotateBitmap(TBitmap& Source, int W, int H, double Angle, int OffX, int OffY) {
  const TColor savedColor = Source.TransparentColor();
  const TTransparentMode savedMode = Source.TransparentMode();
  const bool savedTransparent = Source.Transparent();
  Source.SetTransparent(false);

  TBitmap work(std::max(W, 0), std::max(H, 0), pf24bit);
  if (!work.Empty() && IsStretchedStrip(Source, W, H)) {
    const std::unique_ptr<const TBitmap> strip = StretchedStrip(Source, W, H);
    LayOutStrip(
        StripIsRow(Source, H), 0, 0, W, H, [&strip](int i) { return strip->ScanLine(i); },
        [&work](int y) { return work.ScanLine(y); });
  } else if (!work.Empty()) {
    StretchOnWhite(work, Source, W, H);
  }
  Source.SetTransparent(savedTransparent);

  auto result = std::make_unique<TBitmap>();
  if (Angle == 0 || work.Empty()) {
    result->Assign(work);
  } else {
    const long double c = std::cos((long double)Angle), s = std::sin((long double)Angle);
    const int w = work.Width(), h = work.Height();
    const int nw = Round(std::fabs(h * s) + std::fabs(w * c));
    const int nh = Round(std::fabs(w * s) + std::fabs(h * c));
    result->SetPixelFormat(pf24bit);
    result->SetSize(std::max(nw, 0), std::max(nh, 0));
    const int cx = W / 2 + OffX, cy = H / 2 + OffY;
    const int ox = (nw - w) / 2 + cx, oy = (nh - h) / 2 + cy;
    for (int y = 0; y < result->Height(); ++y) {
      uint8_t* dst = result->ScanLine(y);
      const long double dy = 2.0L * (y - oy) + 1;
      for (int x = 0; x < result->Width(); ++x) {
        const long double dx = 2.0L * (x - ox) + 1;
        const int sx = (Round(dx * c - dy * s) - 1) / 2 + cx;
        const int sy = (Round(dx * s + dy * c) - 1) / 2 + cy;
        uint8_t* p = dst + 3 * x;
        if (sx >= 0 && sx < w && sy >= 0 && sy < h) {
          const uint8_t* src = work.ScanLine(sy) + 3 * sx;
          p[0] = src[0];
          p[1] = src[1];
          p[2] = src[2];
        } else {
          p[0] = p[1] = p[2] = 255;
        }
      }
    }
  }
  result->SetTransparentColor(savedColor);
  result->SetTransparentMode(tmFixed);
  result->SetTransparent(savedTransparent);
  (void)savedMode;  // the result's mode is always fixed
  return result;
}

void FlipBitmap(TBitmap& Bitmap, bool Horz, bool Vert) {
  if ((!Horz && !Vert) || Bitmap.Empty()) return;
  const int w = Bitmap.Width(), h = Bitmap.Height();
  const int bits = Bitmap.BitsPerPixel();
  TBitmap work(w, h, Bitmap.PixelFormat());
  if (!Bitmap.Palette().empty()) work.SetPalette(Bitmap.Palette());
  if (bits >= 8 && bits % 8 == 0) {
    const int size = bits / 8;
    for (int r = 0; r < h; ++r) {
      const uint8_t* src = std::as_const(Bitmap).ScanLine(Vert ? h - 1 - r : r);  // read only: no copy of shared pixels
      uint8_t* dst = work.ScanLine(r);
      for (int i = 0; i < w; ++i) {
        const int from = Horz ? w - 1 - i : i;
        std::copy(src + from * size, src + from * size + size, dst + i * size);
      }
    }
  } else {
    // Packed formats move pixel by pixel through the colour values.
    for (int r = 0; r < h; ++r)
      for (int i = 0; i < w; ++i) work.SetPixel(i, r, Bitmap.Pixel(Horz ? w - 1 - i : i, Vert ? h - 1 - r : r));
  }
  work.SetTransparent(Bitmap.Transparent());
  const TColor color = Bitmap.TransparentColor();
  const TTransparentMode mode = Bitmap.TransparentMode();
  Bitmap.Assign(work);
  Bitmap.SetTransparentMode(mode);
  if (mode == tmFixed) Bitmap.SetTransparentColor(color);
}

void GrayBitmap(TBitmap& Bitmap, bool Gray) {
  if (!Gray || !Prepare24(Bitmap)) return;
  for (int y = 0; y < Bitmap.Height(); ++y) {
    uint8_t* p = Bitmap.ScanLine(y);
    for (int x = 0; x < Bitmap.Width(); ++x, p += 3) p[0] = p[1] = p[2] = uint8_t((p[0] + p[1] + p[2]) / 3);
  }
}

void ContrastBitmap(TBitmap& Bitmap, int Contrast) {
  if (Contrast == 0 || !Prepare24(Bitmap)) return;
  // 64-bit intermediates: a contrast near the int range must not overflow.
  ForEachByte(Bitmap, [Contrast](int v) {
    const int64_t d = (int64_t(std::abs(127 - v)) * Contrast) / 255;
    return Clamp64(v > 127 ? v + d : v - d);
  });
}

void BrightenBitmap(TBitmap& Bitmap, int Brightness) {
  if (Brightness == 0 || !Prepare24(Bitmap)) return;
  ForEachByte(Bitmap, [Brightness](int v) { return Clamp64(int64_t(v) + Brightness); });
}
