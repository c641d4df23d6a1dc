// The gradient pattern routines. Every pixel is a copy of one ramp entry: nothing
// is blended, so the patterns are exact integer functions of the pixel position.
#include "shapes/Gradient.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/Bitmap.h"

namespace {

// Sizes the bitmap and writes every row through direct row access. Index(x, y) gives the ramp entry of a pixel.
template <class F>
void FillPattern(TBitmap& Bitmap, const TGradientRamp& Ramp, int Width, int Height, F Index) {
  if (Bitmap.PixelFormat() != pf24bit) Bitmap.SetPixelFormat(pf24bit);
  Bitmap.SetSize(Width, Height);
  // Rows follow one another at the scan-line stride.
  uint8_t* const first = Bitmap.ScanLine(0);
  const int64_t stride = Bitmap.BytesPerScanLine();
  for (int y = 0; y < Height; ++y) {
    uint8_t* row = first + y * stride;
    for (int x = 0; x < Width; ++x) {
      int i = Index(x, y);
      // The formulas stay inside the ramp; the clamp only guards against a slip.
      i = i < 0 ? 0 : (i > 255 ? 255 : i);
      std::memcpy(row + 3 * x, Ramp[i].data(), 3);
    }
  }
}

// Distance of a column (or row) from the centre of a 362-pixel axis, whose centre
// spans the two middle pixels 180 and 181.
constexpr int Mid362(int v) { return v <= 180 ? 180 - v : v - 181; }

// The radial patterns: the distance in pixels from the centre is the ramp index.
// Squared distances per axis are computed once; only the root is taken per pixel.
template <class DX, class DY>
void Radial(const TGradientRamp& Ramp, TBitmap& Bitmap, int Width, int Height, DX Dx, DY Dy) {
  std::vector<int> sx(Width), sy(Height);
  for (int x = 0; x < Width; ++x) sx[x] = Dx(x) * Dx(x);
  for (int y = 0; y < Height; ++y) sy[y] = Dy(y) * Dy(y);
  // A square root of an integer is never exactly halfway between two integers,
  // so rounding to nearest needs no tie rule.
  FillPattern(Bitmap, Ramp, Width, Height,
              [&](int x, int y) { return static_cast<int>(std::lround(std::sqrt(double(sx[x] + sy[y])))); });
}

void RadialC(const TGradientRamp& R, TBitmap& B) {
  Radial(R, B, 362, 362, Mid362, [](int y) { return 180 - y; });
}
void RadialT(const TGradientRamp& R, TBitmap& B) {
  Radial(R, B, 362, 181, Mid362, [](int y) { return y; });
}
void RadialB(const TGradientRamp& R, TBitmap& B) {
  Radial(R, B, 362, 181, Mid362, [](int y) { return 180 - y; });
}
void RadialL(const TGradientRamp& R, TBitmap& B) {
  Radial(R, B, 181, 362, [](int x) { return x; }, Mid362);
}
void RadialR(const TGradientRamp& R, TBitmap& B) {
  Radial(R, B, 181, 362, [](int x) { return 180 - x; }, Mid362);
}
void RadialTL(const TGradientRamp& R, TBitmap& B) {
  Radial(R, B, 181, 181, [](int x) { return x; }, [](int y) { return y; });
}
void RadialTR(const TGradientRamp& R, TBitmap& B) {
  Radial(R, B, 181, 181, [](int x) { return 180 - x; }, [](int y) { return y; });
}
void RadialBL(const TGradientRamp& R, TBitmap& B) {
  Radial(R, B, 181, 181, [](int x) { return x; }, [](int y) { return 180 - y; });
}
void RadialBR(const TGradientRamp& R, TBitmap& B) {
  Radial(R, B, 181, 181, [](int x) { return 180 - x; }, [](int y) { return 180 - y; });
}

void LinearH(const TGradientRamp& R, TBitmap& B) {
  FillPattern(B, R, 1, 256, [](int, int y) { return y; });
}
void LinearV(const TGradientRamp& R, TBitmap& B) {
  FillPattern(B, R, 256, 1, [](int x, int) { return x; });
}
void ReflectedH(const TGradientRamp& R, TBitmap& B) {
  FillPattern(B, R, 1, 512, [](int, int y) { return y <= 255 ? 255 - y : y - 256; });
}
void ReflectedV(const TGradientRamp& R, TBitmap& B) {
  FillPattern(B, R, 512, 1, [](int x, int) { return x <= 255 ? 255 - x : x - 256; });
}

void DiagonalLF(const TGradientRamp& R, TBitmap& B) {
  FillPattern(B, R, 128, 129, [](int x, int y) { return y - x + 127; });
}
void DiagonalLB(const TGradientRamp& R, TBitmap& B) {
  FillPattern(B, R, 128, 129, [](int x, int y) { return x + y; });
}
void DiagonalRF(const TGradientRamp& R, TBitmap& B) {
  FillPattern(B, R, 256, 256, [](int x, int y) { return std::abs(x - y); });
}
void DiagonalRB(const TGradientRamp& R, TBitmap& B) {
  FillPattern(B, R, 256, 256, [](int x, int y) { return std::abs(x + y - 255); });
}

void ArrowL(const TGradientRamp& R, TBitmap& B) {
  FillPattern(B, R, 129, 256, [](int x, int y) { return y <= 127 ? 255 - x - y : y - x; });
}
void ArrowR(const TGradientRamp& R, TBitmap& B) {
  FillPattern(B, R, 129, 256, [](int x, int y) { return y <= 127 ? x - y + 127 : x + y - 128; });
}
void ArrowU(const TGradientRamp& R, TBitmap& B) {
  FillPattern(B, R, 256, 129, [](int x, int y) { return x <= 127 ? 255 - x - y : x - y; });
}
void ArrowD(const TGradientRamp& R, TBitmap& B) {
  FillPattern(B, R, 256, 129, [](int x, int y) { return x <= 127 ? y - x + 127 : x + y - 128; });
}

void Diamond(const TGradientRamp& R, TBitmap& B) {
  FillPattern(B, R, 256, 256, [](int x, int y) {
    if (y <= 127) return x <= 127 ? 255 - x - y : x - y;
    return x <= 127 ? y - x : x + y - 255;
  });
}
void Butterfly(const TGradientRamp& R, TBitmap& B) {
  FillPattern(B, R, 256, 256, [](int x, int y) {
    if (y <= 127) return x <= 127 ? x - y + 128 : 383 - x - y;
    return x <= 127 ? x + y - 128 : y - x + 128;
  });
}

void NoPattern(const TGradientRamp&, TBitmap&) {}

}  // namespace

const TGradientPattern GradientPatterns[gsNone + 1] = {
    RadialC,    RadialT,    RadialB,    RadialL,    RadialR,    RadialTL, RadialTR,  RadialBL,
    RadialBR,   LinearH,    LinearV,    ReflectedH, ReflectedV, DiagonalLF, DiagonalLB, DiagonalRF,
    DiagonalRB, ArrowL,     ArrowR,     ArrowU,     ArrowD,     Diamond,  Butterfly, NoPattern};

void PaintGradientPattern(TGradientStyle Style, const TGradientRamp& Ramp, TBitmap& Bitmap) {
  if (Style <= gsNone) GradientPatterns[Style](Ramp, Bitmap);
}
