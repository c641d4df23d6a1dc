// The gradient pattern routines. Every pixel is a copy of one ramp entry: nothing
// is blended, so the patterns are exact integer functions of the pixel position.
#include "shapes/Gradient.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "graphics/Bitmap.h"
#include "graphics/Canvas.h"
#include "routines/BitmapRoutines.h"
#include "types/KeyHash.h"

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
// hashed into a key: shapes with like gradients share one turned bitmap, and a
// pattern changed in place is a new key.

// The hash of a pattern's pixels, kept by the bitmap's content stamp: a shape's
// pattern changes far less often than the shape is painted, and reading it whole
// for every paint costs more than the rest of finding its turned bitmap.
THashKey PatternHash(const TBitmap& Pattern) {
  struct TKept {
    uint64_t Stamp = 0;
    THashKey Hash;
  };
  thread_local std::vector<TKept> kept(1024);
  const uint64_t stamp = Pattern.ContentStamp();
  TKept& at = kept[size_t(stamp) & (kept.size() - 1)];
  if (at.Stamp == stamp) return at.Hash;
  THasher hasher;
  hasher.Add(uint64_t(uint32_t(Pattern.Width())) | uint64_t(uint32_t(Pattern.Height())) << 32);
  hasher.Add(uint64_t(Pattern.BitsPerPixel()));
  const size_t rowBytes = (size_t(Pattern.Width()) * size_t(Pattern.BitsPerPixel()) + 7) / 8;
  for (int y = 0; y < Pattern.Height(); ++y)
    hasher.AddBytes(reinterpret_cast<const char*>(Pattern.ScanLine(y)), rowBytes);
  at = TKept{stamp, hasher.Key()};
  return at.Hash;
}

THashKey KeyOf(const TBitmap& Pattern, int W, int H, float Angle, bool Strip) {
  const THashKey pattern = PatternHash(Pattern);
  THasher hasher;
  hasher.Add(pattern.A);
  hasher.Add(uint64_t(pattern.B) | uint64_t(Strip) << 32);
  hasher.Add(uint64_t(uint32_t(W)) | uint64_t(uint32_t(H)) << 32);
  hasher.Add(uint64_t(std::bit_cast<uint32_t>(Angle)));
  return hasher.Key();
}

class TTurnedGradients {
 public:
  // Strip: the first row or column alone of an unturned thin pattern.
  std::shared_ptr<const TBitmap> Get(TBitmap& Pattern, int W, int H, float Angle, bool Strip) {
    const THashKey key = KeyOf(Pattern, W, H, Angle, Strip);
    ++FClock;
    if (TSlot* slot = Find(key)) {
      slot->LastUse = FClock;
      return slot->Turned;
    }
    std::shared_ptr<const TBitmap> turned =
        Strip ? StretchedStrip(Pattern, W, H) : RotateBitmap(Pattern, W, H, -double(Angle), 0, 0);
    const size_t cost = CostOf(*turned);
    // One too large for a fair share is drawn and let go: a miss costs the drawing.
    if (cost > FBudget / 4) return turned;
    if (!Fits(cost)) Evict(cost);
    if (!Fits(cost)) return turned;
    Add(key, turned, cost);
    return turned;
  }

  size_t Cost() const { return FCost + SlotBytes(); }
  size_t Budget() const { return FBudget; }
  void SetBudget(size_t Bytes) {
    FBudget = Bytes;
    std::vector<TSlot>().swap(FSlots);
    FMask = FCount = FHand = 0;
    FCost = 0;
    FNextRound = 0;
  }

 private:
  // Entries live in the slots, probed in a row: a lookup reads one slot where a
  // table of nodes with a list in order of use reads and writes several.
  struct TSlot {
    THashKey Key;
    std::shared_ptr<const TBitmap> Turned;  // null: free
    size_t Cost = 0;
    uint64_t LastUse = 0;  // the lookup count when last asked for
  };
  // The turned bitmap and the shared count beside it.
  static size_t CostOf(const TBitmap& Bitmap) {
    return Allocated(sizeof(TBitmap)) + Allocated(32) +
           Allocated(size_t(Bitmap.BytesPerScanLine()) * size_t(Bitmap.Height()));
  }
  size_t SlotBytes() const { return FSlots.empty() ? 0 : Allocated(FSlots.size() * sizeof(TSlot)); }
  // Room for the table to grow by one step as well.
  bool Fits(size_t cost) const {
    return FCost + cost + 2 * std::max(SlotBytes(), Allocated(64 * sizeof(TSlot))) <= FBudget;
  }

  TSlot* Find(const THashKey& key) {
    if (FSlots.empty()) return nullptr;
    for (size_t i = size_t(key.A) & FMask;; i = (i + 1) & FMask) {
      if (!FSlots[i].Turned) return nullptr;
      if (FSlots[i].Key == key) return &FSlots[i];
    }
  }
  void Add(const THashKey& key, std::shared_ptr<const TBitmap> turned, size_t cost) {
    if ((FCount + 1) * 4 > FSlots.size() * 3) {
      std::vector<TSlot> old = std::exchange(FSlots, std::vector<TSlot>(FSlots.empty() ? 64 : 2 * FSlots.size()));
      FMask = FSlots.size() - 1;
      for (TSlot& s : old)
        if (s.Turned) Place(std::move(s));
    }
    Place(TSlot{key, std::move(turned), cost, FClock});
    ++FCount;
    FCost += cost;
  }
  void Place(TSlot&& slot) {
    size_t i = size_t(slot.Key.A) & FMask;
    while (FSlots[i].Turned) i = (i + 1) & FMask;
    FSlots[i] = std::move(slot);
  }
  void EraseAt(size_t i) {
    FCost -= FSlots[i].Cost;
    FSlots[i] = TSlot{};
    --FCount;
    // The slots after it that would no longer be reached from their home slot move up.
    for (size_t j = (i + 1) & FMask; FSlots[j].Turned; j = (j + 1) & FMask) {
      const size_t home = size_t(FSlots[j].Key.A) & FMask;
      const bool reached = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (reached) continue;
      FSlots[i] = std::move(FSlots[j]);
      i = j;
    }
  }
  // Lets go of gradients not asked for in the last two lookups per gradient, going
  // round the slots from where it last stopped, until cost fits. Gradients painted
  // in a cycle larger than the budget keep the ones kept: letting them go as they
  // age would miss on every one. The round is then not tried again before a
  // quarter of the gradients' lookups have passed.
  void Evict(size_t cost) {
    if (FClock < FNextRound || FSlots.empty()) return;
    for (size_t seen = 0; seen < FSlots.size() && !Fits(cost); ++seen) {
      FHand = (FHand + 1) & FMask;
      // An erase moves a later entry into this slot: look at it again.
      while (FSlots[FHand].Turned && FClock - FSlots[FHand].LastUse >= 2 * FCount) {
        EraseAt(FHand);
        if (Fits(cost)) return;
      }
    }
    if (!Fits(cost)) FNextRound = FClock + FCount / 4 + 1;
  }

  size_t FBudget = kTurnedGradientBudget;
  std::vector<TSlot> FSlots;
  size_t FMask = 0, FCount = 0;
  size_t FHand = 0;         // the slot the last round of evictions stopped at
  uint64_t FNextRound = 0;  // the lookup before which no round is tried
  size_t FCost = 0;         // of the bitmaps, without the slots
  uint64_t FClock = 0;      // lookups so far
};

TTurnedGradients& TurnedGradients() {
  thread_local TTurnedGradients cache;
  return cache;
}

}  // namespace

std::shared_ptr<const TBitmap> TurnedGradient(TBitmap& Pattern, int W, int H, float Angle) {
  return TurnedGradients().Get(Pattern, W, H, Angle, false);
}

void DrawTurnedGradient(TCanvas& Canvas, int X, int Y, TBitmap& Pattern, int W, int H, float Angle) {
  if (Angle != 0 || !IsStretchedStrip(Pattern, W, H)) {
    DrawBitmap(Canvas, X, Y, *TurnedGradient(Pattern, W, H, Angle));
    return;
  }
  // Only the first row (column) is kept, a thousandth of the box or less: the part
  // of the box on the device is laid out from it for each drawing, in a buffer kept
  // between drawings.
  const std::shared_ptr<const TBitmap> strip = TurnedGradients().Get(Pattern, W, H, Angle, true);
  int left = 0, top = 0, right = W, bottom = H;
  if (TRect device; Canvas.DeviceBounds(device)) {
    left = std::clamp(device.Left - X, 0, W), right = std::clamp(device.Right - X, left, W);
    top = std::clamp(device.Top - Y, 0, H), bottom = std::clamp(device.Bottom - Y, top, H);
  }
  const int w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0) return;
  const QImage from = strip->DrawingImage();
  const qsizetype stride = (qsizetype(w) * 3 + 3) & ~qsizetype(3);
  const size_t bytes = size_t(stride) * size_t(h);
  constexpr size_t kKeptBuffer = size_t(4) << 20;
  thread_local std::vector<uchar> kept;
  std::vector<uchar> own;
  std::vector<uchar>& buffer = bytes <= kKeptBuffer ? kept : own;
  if (buffer.size() < bytes) buffer.resize(bytes);
  LayOutStrip(
      StripIsRow(Pattern, H), left, top, w, h, [&from](int i) { return from.constScanLine(i); },
      [&buffer, stride](int y) { return buffer.data() + y * stride; });
  const QImage part(buffer.data(), w, h, stride, from.format());
  Canvas.Draw(X + left, Y + top, part, strip->Transparent() ? strip->TransparentColor() : clNone);
}

size_t TurnedGradientBytes() { return TurnedGradients().Cost(); }
size_t TurnedGradientBudget() { return TurnedGradients().Budget(); }
void SetTurnedGradientBudget(size_t Bytes) { TurnedGradients().SetBudget(Bytes); }
