// TMyImage: a bitmap shown inside a rotatable box. The picture is filtered when
// painted (grey scale, contrast, brightness, mirrored by the shape's flips),
// scaled to the box, turned with it and clipped to it, optionally with a
// transparent colour. The stored bitmap itself is never changed by painting.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "graphics/Bitmap.h"
#include "shapes/Rectangle.h"
#include "types/TypInfo.h"

DECLARE_ENUM_TYPEINFO(TTransparentMode, "tmAuto", "tmFixed")

class TMyImage : public TMyRectangle {
 public:
  explicit TMyImage(TMyCAD* ACAD);
  ~TMyImage() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // Largest working bitmap (pixels) a paint builds for the scaled, turned picture;
  // beyond it only the part of the box that can be seen is rendered.
  static constexpr int64_t kMaxWorkPixels = int64_t(1) << 24;

  // ---- published properties ----
  TBitmap* Bitmap() const { return FBitmap.get(); }
  // Converts Value to 24 bits per pixel in place (the caller's bitmap changes),
  // copies it, and makes the box axis-parallel from corner 0 with the picture's
  // size on screen. An empty picture leaves the box as it is. No bitmap empties
  // the stored one and throws EInvalidOperation, so callers report the failure.
  // A picture beyond kMaxLoadedPixels, which no drawing could load again, throws
  // EInvalidGraphic and changes nothing.
  void SetBitmap(TBitmap* Value);
  bool Border() const { return FBorder; }
  void SetBorder(bool Value) { FBorder = Value; }
  int32_t Brightness() const { return FBrightness; }
  // Values outside -255 ... 255 are ignored.
  void SetBrightness(int32_t Value);
  int32_t Contrast() const { return FContrast; }
  void SetContrast(int32_t Value);
  bool GrayScale() const { return FGrayScale; }
  void SetGrayScale(bool Value) { FGrayScale = Value; }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value) { FTransparent = Value; }
  // The colour in effect: the stored one as RGB, or for clDefault the colour of
  // the bitmap's bottom-left pixel (clNone for an empty bitmap).
  TColor TransparentColor() const;
  // clDefault selects tmAuto, any other colour tmFixed.
  void SetTransparentColor(TColor Value);
  // The stored value (clDefault while the mode is automatic), as files keep it.
  TColor StoredTransparentColor() const { return FTransparentColor; }
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  // tmFixed pins the colour in effect now; tmAuto goes back to clDefault.
  void SetTransparentMode(TTransparentMode Value);

  // ---- overrides ----
  void ResizeByHandle(TMyPoint FromPoint, TMyPoint ToPoint) override;
  // Copies picture and settings only from a source of exactly this class.
  void CopyFrom(const TMyShape& Source) override;
  void Draw(TCanvas& Canvas) override;
  void ReadFromStream(TStream& Stream) override;
  void WriteToStream(TStream& Stream) override;

  // The stored bitmap as painting shows it before scaling: a 24-bit copy with the
  // filters, the flips and the transparency settings applied.
  std::unique_ptr<TBitmap> MakeFilteredCopy() const;

  // Painting filters the picture at the size it is shown (stretched first, then
  // filtered) and keeps these copies of all image shapes within this many bytes, the
  // most recently painted first, so that a repaint does not filter again until the
  // picture, a filter, a flip or the shown size changes (for a picture beyond
  // kMaxWorkPixels on screen: the part in view). A picture needing no filter is
  // painted from the stored bitmap itself and keeps no copy.
  static constexpr size_t kFilteredCopiesBudget = size_t(256) << 20;
  // Bytes the kept copies hold now (for tests and diagnostics).
  static size_t FilteredCopiesBytes();
  // Pixels the filters have worked on so far, in every image shape (for tests and
  // diagnostics: a repaint that finds its copies adds nothing).
  static uint64_t FilteredPixels();
  // Where and how large a filtered copy is shown; a copy is kept for one placement.
  using TPlacement = std::array<long double, 12>;

 private:
  void DrawPlaceholder(TCanvas& Canvas, const TArrPoint& Corners);
  void DrawPicture(TCanvas& Canvas, const TArrPoint& Corners);
  // Renders the visible part of the scaled, turned picture straight from the stored
  // one (flipped and filtered) and draws it, with at most kMaxWorkPixels pixels
  // whatever the zoom.
  void DrawVisiblePart(TCanvas& Canvas, const TArrPoint& Corners);
  // Whether painting shows the stored bitmap as it is (24 bits, no filter, no flip).
  bool ShowsStoredBitmap() const;
  // The transparent colour in effect: the pinned one, or the bottom-left pixel of the
  // flipped, filtered picture.
  TColor ShownTransparentColor() const;
  // The filtered copy painting shows for Placement, kept from an earlier paint when
  // nothing changed, else made by Make (stretched, flipped, filtered) and given the
  // transparency in effect; Scratch holds it when it does not fit the budget.
  TBitmap& FilteredForPaint(std::unique_ptr<TBitmap>& Scratch, const TPlacement& Placement,
                            const std::function<std::unique_ptr<TBitmap>()>& Make);

  // The picture of the image shape read just before this one, when the picture block
  // at the stream's position holds exactly its bytes (the stream is then after the
  // block); else null, with the stream anywhere in the block.
  const TBitmap* SamePictureAsBefore(TStream& Stream) const;

  std::unique_ptr<TBitmap> FBitmap;
  bool FBorder = false;
  int32_t FBrightness = 0;
  int32_t FContrast = 0;
  bool FGrayScale = false;
  bool FTransparent = false;
  TColor FTransparentColor = clDefault;
  TTransparentMode FTransparentMode = tmAuto;
};
