// The two-colour gradient patterns of the shapes: 23 small 24-bit bitmaps, each
// painted from a 256-entry colour ramp by a fixed integer formula. Painting only
// stretches the finished pattern over the shape.
#pragma once

#include "CadTypes.h"
#include "shapes/Shape.h"

class TBitmap;

// Routines indexed by TGradientStyle; the entry of gsNone does nothing.
extern const TGradientPattern GradientPatterns[gsNone + 1];

// Sizes Bitmap (24 bits per pixel) to the pattern of Style and fills it from Ramp;
// gsNone and values outside the enumeration leave the bitmap as it is.
void PaintGradientPattern(TGradientStyle Style, const TGradientRamp& Ramp, TBitmap& Bitmap);
