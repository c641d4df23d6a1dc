// TBitmap: a picture in memory with a pixel format of its own (1, 4, 8, 15, 16, 24
// or 32 bits), direct row access, a canvas to draw on, and BMP streams read and
// written by our own codec, so that bitmaps stored inside drawing files come back
// byte for byte.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/BmpCodec.h"
#include "graphics/CanvasTarget.h"
#include "types/Object.h"
#include "types/Types.h"

class TCanvas;
class TStream;

enum TPixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode : uint8_t { tmAuto, tmFixed };

class TBitmap : public TPersistent, public TCanvasTarget {
 public:
  TBitmap();
  TBitmap(int width, int height, TPixelFormat format = pfDevice);
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  int Width() const { return FDib->Width; }
  int Height() const { return FDib->Height; }
  // Resizing keeps the overlapping top-left pixels; new pixels are white (the
  // nearest palette entry for indexed formats; 32-bit pixels opaque). Negative
  // sizes count as 0; more than kMaxBmpPixels pixels throws EOutOfResources.
  void SetWidth(int width) { SetSize(width, Height()); }
  void SetHeight(int height) { SetSize(Width(), height); }
  void SetSize(int width, int height);
  // No pixels at all (either side 0). Empty bitmaps save as no bytes.
  bool Empty() const { return FDib->Width <= 0 || FDib->Height <= 0; }

  // A new bitmap is pfDevice, which stores and saves 32-bit pixels. Changing the
  // format converts the pixels; indexed targets map colours to the nearest entry of
  // their palette (the old palette when it fits, else a standard one). pfCustom
  // cannot be set (EInvalidOperation).
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat format);
  int BitsPerPixel() const { return FDib->BitCount; }

  // Raw row access, row 0 at the top, in the stored layout: 1/4-bit packed indices
  // (leftmost pixel in the high bits), 8-bit indices, 16-bit little-endian words
  // (5-5-5 for pf15bit, 5-6-5 for pf16bit), 24-bit blue-green-red, 32-bit
  // blue-green-red-x. Any pending canvas drawing is finished first. A row outside
  // 0..Height-1 (every row of an empty bitmap) throws EInvalidOperation.
  uint8_t* ScanLine(int row);
  const uint8_t* ScanLine(int row) const;
  // Whether this bitmap shares its pixels with a copy (for tests and diagnostics).
  bool SharesPixels() const { return FDib.use_count() > 1; }
  // Bytes from one row to the next (rows are padded to 4 bytes).
  int BytesPerScanLine() const { return int(FDib->Stride()); }

  // Colour table of the indexed formats (empty for the others). A palette may hold
  // fewer entries than the bit count allows, as files do.
  const std::vector<TColor>& Palette() const { return FDib->Palette; }
  int PaletteCount() const { return int(FDib->Palette.size()); }
  TColor PaletteColor(int index) const;
  void SetPaletteColor(int index, TColor color);
  // 1 to 2^bits entries; throws EInvalidOperation when a pixel would be left with
  // an index beyond the new table, or for a format without a palette.
  void SetPalette(const std::vector<TColor>& palette);

  // The colour of one pixel (plain RGB); clNone outside the bitmap.
  TColor Pixel(int x, int y) const;
  // Sets one pixel; indexed formats take the nearest palette entry. Ignored outside.
  void SetPixel(int x, int y, TColor color);

  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value) { FTransparent = value; }
  // With tmAuto (stored colour clDefault) the colour of the bottom-left pixel, else
  // the stored colour as RGB. An empty bitmap in tmAuto reports clNone.
  TColor TransparentColor() const;
  // clDefault switches to tmAuto, any other colour to tmFixed.
  void SetTransparentColor(TColor value);
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  // tmFixed pins the colour in effect now; tmAuto goes back to clDefault.
  void SetTransparentMode(TTransparentMode value);

  // Copy of a TBitmap (pixels, format, palette, transparency), or the decoded
  // picture of a TJPEGImage; other sources throw EConvertError. Copies of a TBitmap
  // share their pixels until one of them is changed (row access, canvas drawing,
  // size, format, palette, pixels, loading), which then takes a copy of its own.
  // Sharing bitmaps may be used from different threads as separate bitmaps are.
  void Assign(const TPersistent& source) override;
  // Assigning no bitmap empties this one.
  void Assign(std::nullptr_t);

  // Reads one BMP file from the stream's position and leaves the position after it
  // (by the size in its file header). The bitmap takes the file's pixel format. On
  // failure (EReadError, EInvalidGraphic) the bitmap is unchanged.
  void LoadFromStream(TStream& stream);
  // Writes the bitmap as a BMP file; an empty bitmap writes nothing.
  void SaveToStream(TStream& stream) const;
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;

  // The canvas drawing on this bitmap; created on first use.
  TCanvas& Canvas();

  // A number that stands for the bitmap's pixels, format and palette as they are now:
  // any change (drawing on its canvas included) gives a new one, shared only by copies
  // that share the same pixels, so what is worked out from the pixels can be kept by it.
  uint64_t ContentStamp() const;

  // A displayable copy in QImage::Format_RGB32 (a null image for an empty bitmap).
  QImage ToImage() const;
  // The pixels for drawing at once: may share the bitmap's memory, so it must not
  // outlive the next change to the bitmap.
  QImage DrawingImage() const;
  // Takes the pixels of image, converted to format (alpha is dropped).
  void FromImage(const QImage& image, TPixelFormat format);

  // TCanvasTarget: 32 and 24-bit pixels are painted in place; the other formats are
  // painted on a 32-bit working image and converted back (to the nearest palette
  // entry for indexed formats) when the canvas releases. An empty bitmap offers no
  // device, so drawing on it does nothing.
  QPaintDevice* BeginCanvasPaint() override;
  void EndCanvasPaint() override;

 private:
  // Finishes canvas drawing so that FDib holds every pixel drawn so far.
  void ReleaseCanvas() const;
  void SetDib(TDibData dib, TPixelFormat format);
  void NewStamp();
  // Gives this bitmap pixels of its own before they are written, when a copy shares them.
  TDibData& WritableDib();

  std::shared_ptr<TDibData> FDib;
  uint64_t FStamp = 0;
  TPixelFormat FPixelFormat = pfDevice;
  bool FTransparent = false;
  TColor FTransparentColor = clDefault;
  TTransparentMode FTransparentMode = tmAuto;

  std::unique_ptr<TCanvas> FCanvas;
  bool FPainting = false;
  QImage FPaintImage;  // what the canvas paints on between Begin and EndCanvasPaint
  bool FPaintConverted = false;  // FPaintImage is a working copy, not FDib's bytes
};

// Draws bitmap with its top-left corner at (x, y); a transparent bitmap leaves its
// transparent colour unpainted. Empty bitmaps draw nothing.
void DrawBitmap(TCanvas& canvas, int x, int y, const TBitmap& bitmap);
// Draws bitmap stretched onto rect (right and bottom edges outside), with the same
// transparency rule.
void StretchDrawBitmap(TCanvas& canvas, const TRect& rect, const TBitmap& bitmap);
