// Raster routines of the drawing library: loading a picture file for an image
// shape, and turning, mirroring and filtering 24-bit bitmaps (gradient fills and
// image shapes work on 24-bit copies).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "graphics/Bitmap.h"

// Loads a BMP, ICO, JPEG (.jpg/.jpeg), WMF or EMF file, chosen by the last three
// characters of the name. A BMP keeps its own pixel format; the others are drawn on
// a 24-bit bitmap. A missing file gives a 32 x 32 red cross; any other extension
// raises EAssertionFailed; an unreadable BMP, JPEG or metafile raises the stream or
// graphic error; an icon that gives no picture raises EInvalidGraphic naming why.
std::unique_ptr<TBitmap> LoadImageAsBitmap(const std::string& FileName);

// Stretches Source onto W x H pixels and turns it by Angle (radians; positive turns
// counter-clockwise on the screen) about its centre moved by (OffX, OffY). The new
// 24-bit bitmap keeps Source's transparency settings (mode fixed).
std::unique_ptr<TBitmap> RotateBitmap(TBitmap& Source, int W, int H, double Angle, int OffX, int OffY);

// A pattern one pixel high (or wide), as the linear gradients are, stretched over a
// W x H box gives every row (column) the pixels of the first. IsStretchedStrip tells
// whether Source is such a pattern for the box; StretchedStrip makes that first row
// (W x 1) or column (1 x H) as RotateBitmap stretches it, with its transparency.
// StripIsRow: whether that strip is the first row (else the first column).
bool IsStretchedStrip(const TBitmap& Source, int W, int H);
bool StripIsRow(const TBitmap& Source, int H);
std::unique_ptr<TBitmap> StretchedStrip(TBitmap& Source, int W, int H);

// Lays out the part (Left, Top, W x H) of such a box from its strip, 3 bytes a
// pixel: From(i) gives the strip's row i, To(y) where the part's row y goes.
template <class TFrom, class TTo>
void LayOutStrip(bool Row, int Left, int Top, int W, int H, TFrom From, TTo To) {
  for (int y = 0; y < H; ++y) {
    uint8_t* line = To(y);
    if (Row) {
      std::memcpy(line, From(0) + 3 * size_t(Left), size_t(3) * size_t(W));
      continue;
    }
    const uint8_t* pixel = From(Top + y);
    for (int x = 0; x < W; ++x) std::memcpy(line + 3 * x, pixel, 3);
  }
}

void FlipBitmap(TBitmap& Bitmap, bool Horz, bool Vert);
void GrayBitmap(TBitmap& Bitmap, bool Gray);
void ContrastBitmap(TBitmap& Bitmap, int Contrast);
void BrightenBitmap(TBitmap& Bitmap, int Brightness);

constexpr int ClampByte(int V) { return V < 0 ? 0 : (V > 255 ? 255 : V); }

// Geometric pens exist on every system this library runs on.
constexpr bool IsWindowsNT() { return true; }
