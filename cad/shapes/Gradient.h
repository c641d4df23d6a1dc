// The two-colour gradient patterns of the shapes: 23 small 24-bit bitmaps, each
// painted from a 256-entry colour ramp by a fixed integer formula. Painting only
// stretches the finished pattern over the shape.
#pragma once

#include <cstddef>
#include <memory>

#include "CadTypes.h"
#include "shapes/Shape.h"

class TBitmap;
class TCanvas;

// Routines indexed by TGradientStyle; the entry of gsNone does nothing.
extern const TGradientPattern GradientPatterns[gsNone + 1];

// Sizes Bitmap (24 bits per pixel) to the pattern of Style and fills it from Ramp;
// gsNone and values outside the enumeration leave the bitmap as it is.
void PaintGradientPattern(TGradientStyle Style, const TGradientRamp& Ramp, TBitmap& Bitmap);

// Gradient patterns stretched to W x H and turned by -Angle for painting, kept for
// all shapes together within a budget of bytes as the allocator counts them; shapes
// with like gradients share one. Past the budget a pattern is turned for the one
// drawing and let go.
constexpr size_t kTurnedGradientBudget = size_t(64) << 20;
std::shared_ptr<const TBitmap> TurnedGradient(TBitmap& Pattern, int W, int H, float Angle);
// Draws the pattern stretched to W x H and turned by -Angle with its corner at
// (X, Y), as DrawBitmap draws TurnedGradient's bitmap; an unturned pattern one pixel
// high or wide keeps only its first row or column in the budget.
void DrawTurnedGradient(TCanvas& Canvas, int X, int Y, TBitmap& Pattern, int W, int H, float Angle);
// For tests: what the kept ones cost, the budget, and a budget of their own (which
// also lets every kept one go).
size_t TurnedGradientBytes();
size_t TurnedGradientBudget();
void SetTurnedGradientBudget(size_t Bytes);
