// The image box: its picture and filter settings, the placeholder of a box still
// without a picture, painting the filtered picture scaled and turned into the box
// (bounded at any zoom), copies and the record tail.
#include "shapes/Image.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <list>
#include <functional>
#include <mutex>

#include "routines/BitmapRoutines.h"
#include "control/CAD.h"
#include "graphics/Canvas.h"
#include "document/StreamHelpers.h"
#include "io/Streams.h"
#include "io/SysUtils.h"

namespace {

bool InFilterRange(int32_t V) { return V >= -255 && V <= 255; }

// Colour of the bottom-left pixel, which stands for "transparent" when the
// transparent colour is left automatic.
TColor BottomLeftColor(const TBitmap& Bitmap) {
  if (Bitmap.Empty()) return clNone;
  return Bitmap.Pixel(0, Bitmap.Height() - 1);
}

// The part of a polygon inside R (Sutherland-Hodgman); a convex polygon stays
// convex, so its winding fill inside R is unchanged.
TArrPoint ClipPolygonToRect(const TArrPoint& Poly, const TRect& R) {
  struct P {
    long double X, Y;
  };
  std::vector<P> pts;
  for (const TPoint& p : Poly) pts.push_back(P{(long double)p.X, (long double)p.Y});
  // Each edge of R: inside test and the crossing of segment a-b with it.
  auto clip = [&](auto inside, auto cross) {
    std::vector<P> out;
    for (size_t i = 0; i < pts.size(); ++i) {
      const P a = pts[i], b = pts[(i + 1) % pts.size()];
      const bool ina = inside(a), inb = inside(b);
      if (ina) out.push_back(a);
      if (ina != inb) out.push_back(cross(a, b));
    }
    pts = std::move(out);
  };
  auto atX = [](P a, P b, long double x) { return P{x, a.Y + (b.Y - a.Y) * (x - a.X) / (b.X - a.X)}; };
  auto atY = [](P a, P b, long double y) { return P{a.X + (b.X - a.X) * (y - a.Y) / (b.Y - a.Y), y}; };
  const long double l = R.Left, t = R.Top, r = R.Right, bt = R.Bottom;
  clip([&](P p) { return p.X >= l; }, [&](P a, P b) { return atX(a, b, l); });
  clip([&](P p) { return p.X <= r; }, [&](P a, P b) { return atX(a, b, r); });
  clip([&](P p) { return p.Y >= t; }, [&](P a, P b) { return atY(a, b, t); });
  clip([&](P p) { return p.Y <= bt; }, [&](P a, P b) { return atY(a, b, bt); });
  TArrPoint result;
  for (const P& p : pts) result.push_back(TPoint{Round(p.X), Round(p.Y)});
  return result;
}

// What a filtered copy was made from: the picture's content, every setting that
// changes its pixels or its transparency, and where and how large it is drawn (the
// copy is made at the size it is shown).
struct TFilterKey {
  uint64_t Stamp;
  bool Gray, FlipHorz, FlipVert, Transparent;
  int32_t Contrast, Brightness;
  TColor Color;
  TTransparentMode Mode;
  TMyImage::TPlacement Placement{};
  bool operator==(const TFilterKey&) const = default;
};

std::atomic<uint64_t> FilteredPixelCount{0};

// The filters of an image shape, pixel by pixel on a 24-bit bitmap (flips are applied
// where the picture is sampled, not here).
void ApplyFilters(TBitmap& Bitmap, bool Gray, int32_t Contrast, int32_t Brightness) {
  if (Bitmap.Empty() || (!Gray && Contrast == 0 && Brightness == 0)) return;
  FilteredPixelCount.fetch_add(uint64_t(Bitmap.Width()) * uint64_t(Bitmap.Height()), std::memory_order_relaxed);
  GrayBitmap(Bitmap, Gray);
  ContrastBitmap(Bitmap, Contrast);
  BrightenBitmap(Bitmap, Brightness);
}

// The colour of pixel (x, y) of Source as its 24-bit form holds it.
void Pixel24(const TBitmap& Source, int x, int y, uint8_t* p) {
  if (Source.PixelFormat() == pf24bit) {
    const uint8_t* q = Source.ScanLine(y) + 3 * x;
    p[0] = q[0];
    p[1] = q[1];
    p[2] = q[2];
    return;
  }
  const TColor c = Source.Pixel(x, y);
  p[0] = GetBValue(c);
  p[1] = GetGValue(c);
  p[2] = GetRValue(c);
}

// The filtered copies of all image shapes, the most recently used first, within one
// budget; a copy that does not fit even alone is not kept.
class TFilteredCopies {
 public:
  // Never destroyed: shapes owned by objects with static lifetime drop their copies
  // at exit too.
  static TFilteredCopies& Instance() {
    static TFilteredCopies* copies = new TFilteredCopies;
    return *copies;
  }
  TBitmap* Find(const void* Owner, const TFilterKey& Key) {
    std::lock_guard lock(FMutex);
    for (auto it = FEntries.begin(); it != FEntries.end(); ++it) {
      if (it->Owner != Owner) continue;
      if (!(it->Key == Key)) return nullptr;
      FEntries.splice(FEntries.begin(), FEntries, it);
      return it->Copy.get();
    }
    return nullptr;
  }
  // Keeps Copy for Owner (replacing its earlier one) when it fits, and returns it;
  // else leaves Copy with the caller and returns null.
  TBitmap* Keep(const void* Owner, const TFilterKey& Key, std::unique_ptr<TBitmap>& Copy) {
    std::lock_guard lock(FMutex);
    DropLocked(Owner);
    const size_t bytes = size_t(Copy->BytesPerScanLine()) * size_t(Copy->Height());
    if (bytes > TMyImage::kFilteredCopiesBudget) return nullptr;
    while (FBytes + bytes > TMyImage::kFilteredCopiesBudget && !FEntries.empty()) {
      FBytes -= FEntries.back().Bytes;
      FEntries.pop_back();
    }
    FEntries.push_front(TEntry{Owner, Key, std::move(Copy), bytes});
    FBytes += bytes;
    return FEntries.front().Copy.get();
  }
  void Drop(const void* Owner) {
    std::lock_guard lock(FMutex);
    DropLocked(Owner);
  }
  size_t Bytes() {
    std::lock_guard lock(FMutex);
    return FBytes;
  }

 private:
  struct TEntry {
    const void* Owner;
    TFilterKey Key;
    std::unique_ptr<TBitmap> Copy;
    size_t Bytes;
  };
  void DropLocked(const void* Owner) {
    for (auto it = FEntries.begin(); it != FEntries.end(); ++it) {
      if (it->Owner != Owner) continue;
      FBytes -= it->Bytes;
      FEntries.erase(it);
      return;
    }
  }
  std::mutex FMutex;
  std::list<TEntry> FEntries;
  size_t FBytes = 0;
};

}  // namespace

TMyImage::TMyImage(TMyCAD* ACAD) : TMyRectangle(ACAD), FBitmap(std::make_unique<TBitmap>()) {}
TMyImage::~TMyImage() { TFilteredCopies::Instance().Drop(this); }

size_t TMyImage::FilteredCopiesBytes() { return TFilteredCopies::Instance().Bytes(); }

uint64_t TMyImage::FilteredPixels() { return FilteredPixelCount.load(std::memory_order_relaxed); }

const TClassInfo& TMyImage::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TMyImage::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TMyImage>("TMyImage", TMyRectangle::StaticClassInfo())
          .Property("Bitmap", &TMyImage::Bitmap, &TMyImage::SetBitmap)
          .Property("Border", &TMyImage::Border, &TMyImage::SetBorder, false)
          .Property("Brightness", &TMyImage::Brightness, &TMyImage::SetBrightness, int32_t(0))
          .Property("Contrast", &TMyImage::Contrast, &TMyImage::SetContrast, int32_t(0))
          .Property("GrayScale", &TMyImage::GrayScale, &TMyImage::SetGrayScale, false)
          .Property("Transparent", &TMyImage::Transparent, &TMyImage::SetTransparent, false)
          .Property("TransparentColor", &TMyImage::TransparentColor, &TMyImage::SetTransparentColor, TypeInfoColor(),
                    clDefault)
          .Property("TransparentMode", &TMyImage::TransparentMode, &TMyImage::SetTransparentMode, tmAuto);
  return info;
}

// ---- properties ----

void TMyImage::SetBitmap(TBitmap* Value) {
  if (!Value) {
    FBitmap->Assign(nullptr);
    throw EInvalidOperation("No picture to show");
  }
  CheckPictureSize(Value->Width(), Value->Height());
  if (Value->PixelFormat() != pf24bit) Value->SetPixelFormat(pf24bit);
  if (Value != FBitmap.get()) FBitmap->Assign(*Value);
  // A picture that failed to load must not shrink the box to a point the user
  // could neither see nor grab; the placeholder keeps showing in the drawn box.
  if (FBitmap->Empty() || GetPointCount() < 4) return;
  const long double z = Zoom();
  const float w = static_cast<float>(FBitmap->Width() / z), h = static_cast<float>(FBitmap->Height() / z);
  const TMyPoint p0 = Points[0];
  Points[1] = TMyPoint{p0.X + w, p0.Y};
  Points[2] = TMyPoint{p0.X + w, p0.Y + h};
  Points[3] = TMyPoint{p0.X, p0.Y + h};
  GetBoundsPoint(4, Centre);
}

void TMyImage::SetBrightness(int32_t Value) {
  if (InFilterRange(Value)) FBrightness = Value;
}

void TMyImage::SetContrast(int32_t Value) {
  if (InFilterRange(Value)) FContrast = Value;
}

TColor TMyImage::TransparentColor() const {
  if (FTransparentColor != clDefault) return ColorToRGB(FTransparentColor);
  return BottomLeftColor(*FBitmap);
}

void TMyImage::SetTransparentColor(TColor Value) {
  if (Value == FTransparentColor) return;
  FTransparentMode = Value != clDefault ? tmFixed : tmAuto;
  FTransparentColor = Value;
}

void TMyImage::SetTransparentMode(TTransparentMode Value) {
  if (Value == FTransparentMode) return;
  if (Value == tmFixed)
    SetTransparentColor(TransparentColor());
  else
    SetTransparentColor(clDefault);
  // A colour and mode read from a file need not agree; the mode asked for wins.
  FTransparentMode = Value;
}

// ---- behaviour ----

void TMyImage::ResizeByHandle(TMyPoint FromPoint, TMyPoint ToPoint) { TMyRectangle::ResizeByHandle(FromPoint, ToPoint); }

void TMyImage::CopyFrom(const TMyShape& Source) {
  if (&Source == this) return;
  TMyRectangle::CopyFrom(Source);
  if (Source.ClassName() != "TMyImage") return;
  const auto* image = dynamic_cast<const TMyImage*>(&Source);
  if (!image) return;
  FBitmap->Assign(*image->FBitmap);
  FTransparent = image->FTransparent;
  FBorder = image->FBorder;
  FBrightness = image->FBrightness;
  FContrast = image->FContrast;
  FGrayScale = image->FGrayScale;
  FTransparentColor = image->FTransparentColor;
  FTransparentMode = image->FTransparentMode;
}

// ---- painting ----

std::unique_ptr<TBitmap> TMyImage::MakeFilteredCopy() const {
  auto copy = std::make_unique<TBitmap>();
  copy->Assign(*FBitmap);
  // A picture read from a file keeps its own format; the filters work on 24 bits.
  if (!copy->Empty() && copy->PixelFormat() != pf24bit) copy->SetPixelFormat(pf24bit);
  ApplyFilters(*copy, FGrayScale, FContrast, FBrightness);
  FlipBitmap(*copy, IsFlipHorz(), IsFlipVert());
  copy->SetTransparentColor(FTransparentColor);
  copy->SetTransparentMode(FTransparentMode);
  copy->SetTransparent(FTransparent);
  return copy;
}

void TMyImage::DrawPlaceholder(TCanvas& Canvas, const TArrPoint& C) {
  Canvas.Pen().SetColor(clGray);
  Canvas.Pen().SetWidth(1);
  Canvas.MoveTo(C[0].X, C[0].Y);
  Canvas.LineTo(C[1].X, C[1].Y);
  Canvas.LineTo(C[2].X, C[2].Y);
  Canvas.LineTo(C[3].X, C[3].Y);
  Canvas.LineTo(C[0].X, C[0].Y);
  Canvas.MoveTo(C[0].X, C[0].Y);
  Canvas.LineTo(C[2].X, C[2].Y);
  Canvas.MoveTo(C[1].X, C[1].Y);
  Canvas.LineTo(C[3].X, C[3].Y);
}

bool TMyImage::ShowsStoredBitmap() const {
  return FBitmap->PixelFormat() == pf24bit && !FGrayScale && FContrast == 0 && FBrightness == 0 && !IsFlipHorz() &&
         !IsFlipVert();
}

TColor TMyImage::ShownTransparentColor() const {
  if (FTransparentMode == tmFixed && FTransparentColor != clDefault) return ColorToRGB(FTransparentColor);
  if (FBitmap->Empty()) return clNone;
  // The bottom-left pixel of the flipped, filtered picture: one pixel filtered alone.
  TBitmap corner(1, 1, pf24bit);
  Pixel24(*FBitmap, IsFlipHorz() ? FBitmap->Width() - 1 : 0, IsFlipVert() ? 0 : FBitmap->Height() - 1,
          corner.ScanLine(0));
  ApplyFilters(corner, FGrayScale, FContrast, FBrightness);
  return corner.Pixel(0, 0);
}

TBitmap& TMyImage::FilteredForPaint(std::unique_ptr<TBitmap>& Scratch, const TPlacement& Placement,
                                    const std::function<std::unique_ptr<TBitmap>()>& Make) {
  const TFilterKey key{FBitmap->ContentStamp(), FGrayScale,       IsFlipHorz(),     IsFlipVert(),
                       FTransparent,            FContrast,        FBrightness,      FTransparentColor,
                       FTransparentMode,        Placement};
  TFilteredCopies& copies = TFilteredCopies::Instance();
  if (TBitmap* kept = copies.Find(this, key)) return *kept;
  Scratch = Make();
  Scratch->SetTransparentColor(ShownTransparentColor());
  Scratch->SetTransparentMode(tmFixed);
  Scratch->SetTransparent(FTransparent);
  if (TBitmap* kept = copies.Keep(this, key, Scratch)) return *kept;
  return *Scratch;
}

void TMyImage::DrawPicture(TCanvas& Canvas, const TArrPoint& Corners) {
  const bool stored = ShowsStoredBitmap();
  if (stored) TFilteredCopies::Instance().Drop(this);  // a copy no longer needed
  const long double z = Zoom();
  const long double wz = GetUnrotatedWidth() * z, hz = GetUnrotatedHeight() * z;
  const int64_t W = Round64(wz), H = Round64(hz);
  if (W <= 0 || H <= 0) return;
  // Size of the stretched picture and of its turned form, before building either.
  const long double a = Angle();
  const long double c = std::fabs(std::cos(-a)), s = std::fabs(std::sin(-a));
  const long double nw = std::nearbyint(H * s + W * c), nh = std::nearbyint(W * s + H * c);
  const bool small = (long double)W * H <= kMaxWorkPixels && nw * nh <= kMaxWorkPixels;

  if (!small) {
    DrawVisiblePart(Canvas, Corners);
    return;
  }
  // A picture that needs no filter is stretched from the stored bitmap itself; the
  // others are stretched first and filtered at the size they are shown, and that
  // copy is kept between paints (the filters act on each pixel alone, so the order
  // does not change the pixels, and a large picture drawn small costs little).
  std::unique_ptr<TBitmap> scratch;
  TBitmap& shown = stored ? *FBitmap
                          : FilteredForPaint(scratch, TPlacement{0, (long double)W, (long double)H}, [&] {
                              std::unique_ptr<TBitmap> scaled = RotateBitmap(*FBitmap, int(W), int(H), 0, 0, 0);
                              FlipBitmap(*scaled, IsFlipHorz(), IsFlipVert());
                              ApplyFilters(*scaled, FGrayScale, FContrast, FBrightness);
                              return scaled;
                            });
  const TColor color = stored ? ShownTransparentColor() : shown.TransparentColor();
  const std::unique_ptr<TRegion> region = CreatePolygonRgn(Corners, WINDING);
  Canvas.SelectClipRgn(region.get());
  const std::unique_ptr<TBitmap> turned =
      RotateBitmap(shown, static_cast<int>(W), static_cast<int>(H), -Angle(), 0, 0);
  turned->SetTransparentColor(color);
  turned->SetTransparentMode(tmFixed);
  turned->SetTransparent(FTransparent);
  TMyPoint lt;
  GetLeftTop(lt);
  DrawBitmap(Canvas, Round(lt.X * z), Round(lt.Y * z), *turned);
  Canvas.SelectClipRgn(nullptr);
}

void TMyImage::DrawVisiblePart(TCanvas& Canvas, const TArrPoint& Corners) {
  if (FBitmap->Empty()) return;
  TRect box{Corners[0].X, Corners[0].Y, Corners[0].X, Corners[0].Y};
  for (const TPoint& p : Corners) {
    box.Left = std::min(box.Left, p.X);
    box.Top = std::min(box.Top, p.Y);
    box.Right = std::max(box.Right, p.X);
    box.Bottom = std::max(box.Bottom, p.Y);
  }
  // Only what the canvas can show is rendered; a canvas without a surface shows nothing.
  TRect clip;
  if (Canvas.GetClipBox(clip) == NULLREGION) return;
  box.Left = std::max(box.Left, clip.Left);
  box.Top = std::max(box.Top, clip.Top);
  box.Right = std::min(box.Right, clip.Right);
  box.Bottom = std::min(box.Bottom, clip.Bottom);
  const int64_t vw = int64_t(box.Right) - box.Left, vh = int64_t(box.Bottom) - box.Top;
  if (vw <= 0 || vh <= 0) return;
  // Beyond the budget (a huge device, or one without a size) the part is rendered
  // coarser and stretched onto its place.
  int64_t ow = vw, oh = vh;
  if (vw * vh > kMaxWorkPixels) {
    const long double k = std::sqrt((long double)kMaxWorkPixels / ((long double)vw * vh));
    ow = std::clamp<int64_t>(static_cast<int64_t>(vw * k), 1, kMaxWorkPixels);
    oh = std::clamp<int64_t>(static_cast<int64_t>(vh * k), 1, kMaxWorkPixels / ow);
  }

  const long double z = Zoom();
  const long double wz = GetUnrotatedWidth() * z, hz = GetUnrotatedHeight() * z;
  TMyPoint centre;
  GetScreenCentre(centre);
  const long double a = Angle();
  // Samples the picture for the part; a flip is taken where the pixel is read, so the
  // sampled pixels are those of the flipped picture.
  auto sample = [&] {
    const long double ca = std::cos(a), sa = std::sin(a);
    const TBitmap& source = *FBitmap;
    const int bw = source.Width(), bh = source.Height();
    const bool flipH = IsFlipHorz(), flipV = IsFlipVert();
    auto part = std::make_unique<TBitmap>(static_cast<int>(ow), static_cast<int>(oh), pf24bit);
    for (int j = 0; j < oh; ++j) {
      uint8_t* row = part->ScanLine(j);
      const long double y = box.Top + (j + 0.5L) * vh / oh - centre.Y;
      for (int i = 0; i < ow; ++i) {
        const long double x = box.Left + (i + 0.5L) * vw / ow - centre.X;
        // Back into the box's own frame, then onto the picture's pixels.
        const long double u = x * ca + y * sa + wz / 2, v = -x * sa + y * ca + hz / 2;
        const long double sx = std::floor(u * bw / wz), sy = std::floor(v * bh / hz);
        uint8_t* p = row + 3 * i;
        if (sx >= 0 && sx < bw && sy >= 0 && sy < bh) {
          const int px = flipH ? bw - 1 - static_cast<int>(sx) : static_cast<int>(sx);
          const int py = flipV ? bh - 1 - static_cast<int>(sy) : static_cast<int>(sy);
          Pixel24(source, px, py, p);
        } else {
          p[0] = p[1] = p[2] = 255;
        }
      }
    }
    return part;
  };
  // A filtered part is kept like a filtered picture: a repaint of the same view
  // samples and filters nothing again.
  std::unique_ptr<TBitmap> fresh;
  TColor color;
  TBitmap* part;
  if (ShowsStoredBitmap()) {
    fresh = sample();
    part = fresh.get();
    color = ShownTransparentColor();
  } else {
    const TPlacement placement{1, (long double)box.Left, (long double)box.Top, (long double)box.Right,
                               (long double)box.Bottom, (long double)ow, (long double)oh, wz, hz, centre.X,
                               centre.Y, a};
    part = &FilteredForPaint(fresh, placement, [&] {
      std::unique_ptr<TBitmap> sampled = sample();
      ApplyFilters(*sampled, FGrayScale, FContrast, FBrightness);
      return sampled;
    });
    color = part->TransparentColor();
  }
  // The part is drawn through a bitmap of its own, which shares the kept pixels.
  TBitmap shown;
  shown.Assign(*part);
  shown.SetTransparentColor(color);
  shown.SetTransparent(FTransparent);
  // The clip polygon is cut to the visible part too: a region is rasterised over
  // its whole extent, which at such zooms would be as huge as the picture.
  const TRect margin{box.Left - 2, box.Top - 2, box.Right + 2, box.Bottom + 2};
  const TArrPoint visible = ClipPolygonToRect(Corners, margin);
  if (visible.size() < 3) return;
  const std::unique_ptr<TRegion> region = CreatePolygonRgn(visible, WINDING);
  Canvas.SelectClipRgn(region.get());
  if (ow == vw && oh == vh)
    DrawBitmap(Canvas, box.Left, box.Top, shown);
  else
    StretchDrawBitmap(Canvas, box, shown);
  Canvas.SelectClipRgn(nullptr);
}

void TMyImage::Draw(TCanvas& Canvas) {
  PrepareCanvas(Canvas);
  if (GetPointCount() >= 4) {
    TArrPoint corners;
    for (int i = 0; i < 4; ++i) {
      TMyPoint p;
      GetScreenPoint(i, p);
      corners.push_back(TPoint{Round(p.X), Round(p.Y)});
    }
    if (FBitmap->Empty()) {
      DrawPlaceholder(Canvas, corners);
    } else {
      DrawPicture(Canvas, corners);
      if (FBorder) DrawBox(Canvas);
    }
  }
  DrawInfoText(Canvas);
}

// ---- record tail ----

void TMyImage::WriteToStream(TStream& Stream) {
  // A picture grown in place beyond what a drawing loads is refused here, before
  // anything is written, rather than saved into a file that would not open again.
  if (int64_t(FBitmap->Width()) * FBitmap->Height() > kMaxLoadedPixels)
    throw EWriteError(TooLargeMessage(FBitmap->Width(), FBitmap->Height()));
  TMyRectangle::WriteToStream(Stream);
  if (!WriteBitmapBlock(Stream, FBitmap.get())) throw EWriteError("Stream write error");
  Stream.WriteInt32(FBrightness);
  Stream.WriteInt32(FContrast);
  Stream.WriteBool(FTransparent);
  Stream.WriteBool(FBorder);
  Stream.WriteBool(FGrayScale);
  Stream.WriteInt32(FTransparentColor);
  Stream.WriteInt32(static_cast<int32_t>(FTransparentMode));
}

const TBitmap* TMyImage::SamePictureAsBefore(TStream& Stream) const {
  if (!CAD()) return nullptr;
  // The image shape read last, among the last few shapes of the list.
  const TMyImage* previous = nullptr;
  const auto& shapes = CAD()->Shapes;
  for (size_t i = shapes.size(), seen = 0; i > 0 && seen < 64 && !previous; --i, ++seen)
    if (shapes[i - 1] && shapes[i - 1].get() != this && shapes[i - 1]->ClassName() == "TMyImage")
      previous = dynamic_cast<const TMyImage*>(shapes[i - 1].get());
  if (!previous || previous->FBitmap->Empty()) return nullptr;
  const TBitmap& known = *previous->FBitmap;
  const int64_t size = Stream.ReadInt64();
  if (size < 30 || size > Stream.Remaining()) return nullptr;
  // The block's own header first: a picture of another size or depth is read as usual.
  const std::string head = Stream.ReadBytes(30);
  auto le = [&](size_t at, int bytes) {
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | uint8_t(head[at + size_t(k)]);
    return v;
  };
  if (head[0] != 'B' || head[1] != 'M' || int32_t(le(18, 4)) != known.Width() ||
      std::abs(int32_t(le(22, 4))) != known.Height() || int(le(28, 2)) != known.BitsPerPixel())
    return nullptr;
  TMemoryStream encoded;
  known.SaveToStream(encoded);
  if (encoded.Size() != size) return nullptr;
  const std::string rest = Stream.ReadBytes(size - 30);
  const auto* bytes = reinterpret_cast<const char*>(encoded.Memory());
  if (std::memcmp(bytes, head.data(), 30) != 0 || std::memcmp(bytes + 30, rest.data(), rest.size()) != 0)
    return nullptr;
  return &known;
}

void TMyImage::ReadFromStream(TStream& Stream) {
  TMyRectangle::ReadFromStream(Stream);
  // One picture given to many image shapes is stored in each of them; read again, the
  // shapes share it once more instead of holding a copy each.
  const int64_t block = Stream.Position();
  const TBitmap* same = nullptr;
  try {
    same = SamePictureAsBefore(Stream);
  } catch (const EStreamError&) {
    same = nullptr;
  }
  std::unique_ptr<TBitmap> picture;
  if (!same) {
    Stream.SetPosition(block);
    if (!ReadBitmapBlock(Stream, picture)) throw EReadError("Stream read error");
  }
  if (same)
    FBitmap->Assign(*same);
  else if (picture)
    FBitmap->Assign(*picture);
  else
    FBitmap->Assign(nullptr);
  const TFormatVersion v = FormatVersionOf(CAD() ? CAD()->FormatTag : std::string(kNewestFormatTag));
  // Filters arrived with "QV.9", the transparent colour and its mode with "QV.i".
  if (v < fvQV9) return;
  FBrightness = Stream.ReadInt32();
  FContrast = Stream.ReadInt32();
  FTransparent = Stream.ReadBool();
  FBorder = Stream.ReadBool();
  FGrayScale = Stream.ReadBool();
  if (v < fvQVi) return;
  FTransparentColor = Stream.ReadInt32();
  // Only the low byte holds the mode; anything but its two values is damage.
  const uint32_t mode = static_cast<uint32_t>(Stream.ReadInt32()) & 0xFF;
  if (mode > tmFixed) throw EReadError("Stream read error");
  FTransparentMode = static_cast<TTransparentMode>(mode);
}
