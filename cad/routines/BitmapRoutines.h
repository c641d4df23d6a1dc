// Raster routines of the drawing library: loading a picture file for an image
// shape, and turning, mirroring and filtering 24-bit bitmaps (gradient fills and
// image shapes work on 24-bit copies).
#pragma once

#include <memory>
#include <string>

#include "graphics/Bitmap.h"

// Loads a BMP, ICO, JPEG (.jpg/.jpeg), WMF or EMF file, chosen by the last three
// characters of the name. A BMP keeps its own pixel format; the others are drawn on
// a 24-bit bitmap. A missing file gives a 32 x 32 red cross; any other extension
// raises EAssertionFailed; an unreadable BMP, JPEG or metafile raises the stream or
// graphic error; an unreadable icon gives an empty bitmap.
std::unique_ptr<TBitmap> LoadImageAsBitmap(const std::string& FileName);

// Stretches Source onto W x H pixels and turns it by Angle (radians; positive turns
// counter-clockwise on the screen) about its centre moved by (OffX, OffY). The new
// 24-bit bitmap keeps Source's transparency settings (mode fixed).
std::unique_ptr<TBitmap> RotateBitmap(TBitmap& Source, int W, int H, double Angle, int OffX, int OffY);

// A pattern one pixel high (or wide), as the linear gradients are, stretched over a
// W x H box gives every row (column) the pixels of the first. IsStretchedStrip tells
// whether Source is such a pattern for the box; StretchedStrip makes that first row
// (W x 1) or column (1 x H) as RotateBitmap stretches it, with its transparency.
bool IsStretchedStrip(const TBitmap& Source, int W, int H);
std::unique_ptr<TBitmap> StretchedStrip(TBitmap& Source, int W, int H);

void FlipBitmap(TBitmap& Bitmap, bool Horz, bool Vert);
void GrayBitmap(TBitmap& Bitmap, bool Gray);
void ContrastBitmap(TBitmap& Bitmap, int Contrast);
void BrightenBitmap(TBitmap& Bitmap, int Brightness);

constexpr int ClampByte(int V) { return V < 0 ? 0 : (V > 255 ? 255 : V); }

// Geometric pens exist on every system this library runs on.
constexpr bool IsWindowsNT() { return true; }
