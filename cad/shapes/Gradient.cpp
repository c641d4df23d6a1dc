// The gradient pattern routines. Every pixel is a copy of one ramp entry: nothing
// is blended, so the patterns are exact integer functions of the pixel position.
#include "shapes/Gradient.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <list>
#include <unordered_map>
#include <vector>

#include "graphics/Bitmap.h"
#include "routines/BitmapRoutines.h"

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

// ---------------------------------------------------------------------------
// Turned gradients, kept for all shapes within one budget

namespace {

// What one allocation of n bytes takes from the allocator: its header and the
// rounding to 16 bytes (the C library's allocator on this platform).
constexpr size_t Allocated(size_t n) { return n == 0 ? 0 : std::max<size_t>(32, (n + 8 + 15) & ~size_t(15)); }

// A pattern's pixels, the size it is stretched to and the angle it is turned by,
// hashed into 128 bits: shapes with like gradients share one turned bitmap, and a
// pattern changed in place is a new key.
struct TTurnedKey {
  uint64_t A = 0, B = 0;
  friend bool operator==(const TTurnedKey&, const TTurnedKey&) = default;
};
struct TTurnedKeyHash {
  size_t operator()(const TTurnedKey& k) const { return size_t(k.A); }
};

uint64_t Mix(uint64_t x, uint64_t m) {
  const unsigned __int128 p = static_cast<unsigned __int128>(x) * m;
  return uint64_t(p) ^ uint64_t(p >> 64);
}

TTurnedKey KeyOf(const TBitmap& Pattern, int W, int H, float Angle) {
  uint64_t a = 0x243F6A8885A308D3ull, b = 0x13198A2E03707344ull;
  auto add = [&](uint64_t v) {
    a = Mix(a ^ v, 0x9E3779B97F4A7C15ull);
    b = Mix(b + v, 0xC2B2AE3D27D4EB4Full);
  };
  add(uint64_t(uint32_t(Pattern.Width())) | uint64_t(uint32_t(Pattern.Height())) << 32);
  add(uint64_t(uint32_t(W)) | uint64_t(uint32_t(H)) << 32);
  add(uint64_t(std::bit_cast<uint32_t>(Angle)) | uint64_t(Pattern.BitsPerPixel()) << 32);
  const size_t rowBytes = (size_t(Pattern.Width()) * size_t(Pattern.BitsPerPixel()) + 7) / 8;
  for (int y = 0; y < Pattern.Height(); ++y) {
    const uint8_t* row = Pattern.ScanLine(y);
    size_t x = 0;
    // Four words at a time in two chains, then the rest byte by byte.
    for (; x + 32 <= rowBytes; x += 32) {
      uint64_t w[4];
      std::memcpy(w, row + x, sizeof w);
      a = Mix(a ^ w[0], 0x9E3779B97F4A7C15ull) + w[1];
      b = Mix(b + w[2], 0xC2B2AE3D27D4EB4Full) ^ w[3];
    }
    uint64_t tail = rowBytes - x;
    for (; x < rowBytes; ++x) tail = tail * 257 + row[x];
    add(tail);
  }
  return {Mix(a, 0xFF51AFD7ED558CCDull), Mix(b ^ (a >> 29), 0xC4CEB9FE1A85EC53ull)};
}

class TTurnedGradients {
 public:
  std::shared_ptr<const TBitmap> Get(TBitmap& Pattern, int W, int H, float Angle) {
    const TTurnedKey key = KeyOf(Pattern, W, H, Angle);
    ++FClock;
    if (auto it = FEntries.find(key); it != FEntries.end()) {
      it->second.LastUse = FClock;
      FOrder.splice(FOrder.end(), FOrder, it->second.Position);
      return it->second.Turned;
    }
    std::shared_ptr<const TBitmap> turned = RotateBitmap(Pattern, W, H, -double(Angle), 0, 0);
    const size_t cost = CostOf(*turned);
    // One too large for a fair share is drawn and let go: a miss costs the drawing.
    if (cost > FBudget / 4) return turned;
    while (FCost + cost + kTableCost * (FEntries.size() + 1) > FBudget && !FOrder.empty()) {
      auto oldest = FEntries.find(FOrder.front());
      // Gradients painted in a cycle larger than the budget: keep the ones kept.
      if (FClock - oldest->second.LastUse < 2 * FEntries.size()) return turned;
      FCost -= oldest->second.Cost;
      FOrder.pop_front();
      FEntries.erase(oldest);
    }
    if (FCost + cost + kTableCost * (FEntries.size() + 1) > FBudget) return turned;
    FOrder.push_back(key);
    FEntries.emplace(key, TEntry{turned, std::prev(FOrder.end()), cost, FClock});
    FCost += cost;
    return turned;
  }

  size_t Cost() const { return FCost + kTableCost * FEntries.size(); }
  size_t Budget() const { return FBudget; }
  void SetBudget(size_t Bytes) {
    FBudget = Bytes;
    FEntries.clear();
    FOrder.clear();
    FCost = 0;
  }

 private:
  struct TEntry {
    std::shared_ptr<const TBitmap> Turned;
    std::list<TTurnedKey>::iterator Position;
    size_t Cost = 0;
    uint64_t LastUse = 0;
  };
  // A table node, its bucket, its place in the order and the shared bitmap's count.
  static constexpr size_t kTableCost = Allocated(sizeof(TTurnedKey) + sizeof(TEntry) + 16) + 16 +
                                       Allocated(sizeof(TTurnedKey) + 16) + Allocated(32);
  static size_t CostOf(const TBitmap& Bitmap) {
    return Allocated(sizeof(TBitmap)) + Allocated(size_t(Bitmap.BytesPerScanLine()) * size_t(Bitmap.Height()));
  }

  size_t FBudget = kTurnedGradientBudget;
  std::unordered_map<TTurnedKey, TEntry, TTurnedKeyHash> FEntries;
  std::list<TTurnedKey> FOrder;  // least recently used first
  size_t FCost = 0;
  uint64_t FClock = 0;
};

TTurnedGradients& TurnedGradients() {
  thread_local TTurnedGradients cache;
  return cache;
}

}  // namespace

std::shared_ptr<const TBitmap> TurnedGradient(TBitmap& Pattern, int W, int H, float Angle) {
  return TurnedGradients().Get(Pattern, W, H, Angle);
}
size_t TurnedGradientBytes() { return TurnedGradients().Cost(); }
size_t TurnedGradientBudget() { return TurnedGradients().Budget(); }
void SetTurnedGradientBudget(size_t Bytes) { TurnedGradients().SetBudget(Bytes); }
