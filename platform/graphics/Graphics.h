// The drawing objects of the platform: pens, brushes, fonts, the extended
// (geometric) pen and regions. Their enumeration ordinals are stored in drawing
// files, so the values below are fixed.
#pragma once

#include <QFont>
#include <QPainterPath>
#include <QRegion>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "types/Object.h"
#include "types/TypInfo.h"
#include "types/Types.h"

class TBitmap;

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode : uint8_t {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
  pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
enum TBrushStyle : uint8_t {
  bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross
};
enum TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };
enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A set of font styles, one byte with bit n standing for style n (as files hold it).
class TFontStyles {
 public:
  constexpr TFontStyles() = default;
  constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
    for (TFontStyle s : styles) FBits = uint8_t(FBits | Bit(s));
  }
  static constexpr TFontStyles FromBits(uint8_t bits) {
    TFontStyles r;
    r.FBits = uint8_t(bits & 0x0F);
    return r;
  }
  constexpr uint8_t Bits() const { return FBits; }
  constexpr bool contains(TFontStyle s) const { return (FBits & Bit(s)) != 0; }
  constexpr bool empty() const { return FBits == 0; }
  constexpr TFontStyles& include(TFontStyle s) {
    FBits = uint8_t(FBits | Bit(s));
    return *this;
  }
  constexpr TFontStyles& exclude(TFontStyle s) {
    FBits = uint8_t(FBits & ~Bit(s));
    return *this;
  }
  friend constexpr TFontStyles operator+(TFontStyles a, TFontStyles b) { return FromBits(uint8_t(a.FBits | b.FBits)); }
  friend constexpr TFontStyles operator-(TFontStyles a, TFontStyles b) { return FromBits(uint8_t(a.FBits & ~b.FBits)); }
  friend constexpr TFontStyles operator*(TFontStyles a, TFontStyles b) { return FromBits(uint8_t(a.FBits & b.FBits)); }
  friend constexpr bool operator==(TFontStyles a, TFontStyles b) { return a.FBits == b.FBits; }

 private:
  static constexpr uint8_t Bit(TFontStyle s) { return uint8_t(1u << unsigned(s)); }
  uint8_t FBits = 0;
};

using TFontCharset = uint8_t;

DECLARE_ENUM_TYPEINFO(TPenStyle, "psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame")
DECLARE_ENUM_TYPEINFO(TPenMode, "pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                      "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask", "pmNotMask",
                      "pmXor", "pmNotXor")
DECLARE_ENUM_TYPEINFO(TBrushStyle, "bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal",
                      "bsCross", "bsDiagCross")
DECLARE_ENUM_TYPEINFO(TFontPitch, "fpDefault", "fpVariable", "fpFixed")
DECLARE_ENUM_TYPEINFO(TFontStyle, "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut")
namespace typinfo_detail {
template <>
struct SetBits<TFontStyles> {
  static uint64_t ToBits(const TFontStyles& s) { return s.Bits(); }
  static TFontStyles FromBits(int64_t v) { return TFontStyles::FromBits(uint8_t(v)); }
};
}  // namespace typinfo_detail
DECLARE_SET_TYPEINFO(TFontStyles, TFontStyle)
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;
constexpr TFontCharset MAC_CHARSET = 77;
constexpr TFontCharset SHIFTJIS_CHARSET = 128;
constexpr TFontCharset HANGEUL_CHARSET = 129;
constexpr TFontCharset JOHAB_CHARSET = 130;
constexpr TFontCharset GB2312_CHARSET = 134;
constexpr TFontCharset CHINESEBIG5_CHARSET = 136;
constexpr TFontCharset GREEK_CHARSET = 161;
constexpr TFontCharset TURKISH_CHARSET = 162;
constexpr TFontCharset VIETNAMESE_CHARSET = 163;
constexpr TFontCharset HEBREW_CHARSET = 177;
constexpr TFontCharset ARABIC_CHARSET = 178;
constexpr TFontCharset BALTIC_CHARSET = 186;
constexpr TFontCharset RUSSIAN_CHARSET = 204;
constexpr TFontCharset THAI_CHARSET = 222;
constexpr TFontCharset EASTEUROPE_CHARSET = 238;
constexpr TFontCharset OEM_CHARSET = 255;

// Font weights and qualities of a logical font.
constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr uint8_t DEFAULT_QUALITY = 0;
constexpr uint8_t NONANTIALIASED_QUALITY = 3;
constexpr uint8_t ANTIALIASED_QUALITY = 4;

// Pen style flags of the extended pen (the low nibble is a TPenStyle ordinal).
constexpr uint32_t PS_SOLID = 0;
constexpr uint32_t PS_DASH = 1;
constexpr uint32_t PS_DOT = 2;
constexpr uint32_t PS_DASHDOT = 3;
constexpr uint32_t PS_DASHDOTDOT = 4;
constexpr uint32_t PS_NULL = 5;
constexpr uint32_t PS_INSIDEFRAME = 6;
constexpr uint32_t PS_STYLE_MASK = 0x0000000F;
constexpr uint32_t PS_ENDCAP_ROUND = 0x00000000;
constexpr uint32_t PS_ENDCAP_SQUARE = 0x00000100;
constexpr uint32_t PS_ENDCAP_FLAT = 0x00000200;
constexpr uint32_t PS_ENDCAP_MASK = 0x00000F00;
constexpr uint32_t PS_JOIN_ROUND = 0x00000000;
constexpr uint32_t PS_JOIN_BEVEL = 0x00001000;
constexpr uint32_t PS_JOIN_MITER = 0x00002000;
constexpr uint32_t PS_JOIN_MASK = 0x0000F000;
constexpr uint32_t PS_COSMETIC = 0x00000000;
constexpr uint32_t PS_GEOMETRIC = 0x00010000;
constexpr uint32_t PS_TYPE_MASK = 0x000F0000;

// Base of the three drawing objects: every change bumps a generation counter (a
// canvas compares it to know when to rebuild its painter state) and fires OnChange.
class TGraphicsObject : public TPersistent {
 public:
  std::function<void(TObject* sender)> OnChange;
  uint32_t Generation() const { return FGeneration; }

 protected:
  void Changed();

 private:
  uint32_t FGeneration = 1;
};

class TPen : public TGraphicsObject {
 public:
  TPen() = default;
  TPen(const TPen&) = delete;
  TPen& operator=(const TPen&) = delete;
  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();
  void Assign(const TPersistent& source) override;

  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  int Width() const { return FWidth; }
  void SetWidth(int value);  // negative widths are taken as 0 (cosmetic)
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle value);
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode value);

 private:
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
};

class TBrush : public TGraphicsObject {
 public:
  TBrush() = default;
  TBrush(const TBrush&) = delete;
  TBrush& operator=(const TBrush&) = delete;
  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();
  void Assign(const TPersistent& source) override;

  TColor Color() const { return FColor; }
  // A clear brush that is given a colour becomes solid.
  void SetColor(TColor value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle value);
  // Pattern bitmap (not owned; the caller keeps it alive while the brush uses it).
  // While set, fills tile it instead of using colour and style.
  TBitmap* Bitmap() const { return FBitmap; }
  void SetBitmap(TBitmap* value);

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  TBitmap* FBitmap = nullptr;
};

// The logical font record: how a font is asked for at the device level.
struct TLogFont {
  int32_t Height = 0;       // < 0: character (em) height in pixels; > 0: cell height
  int32_t Width = 0;        // average character width, 0 for the font's own
  int32_t Escapement = 0;   // tenths of a degree, counter-clockwise
  int32_t Orientation = 0;  // tenths of a degree (follows Escapement here)
  int32_t Weight = FW_NORMAL;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  TFontCharset CharSet = DEFAULT_CHARSET;
  uint8_t Quality = DEFAULT_QUALITY;
  uint8_t PitchAndFamily = 0;  // 0 default, 1 fixed, 2 variable
  std::string FaceName;
  friend bool operator==(const TLogFont&, const TLogFont&) = default;
};

class TFont : public TGraphicsObject {
 public:
  TFont();
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;
  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();
  void Assign(const TPersistent& source) override;

  // Pixels per inch that new fonts take (the screen's, 96 unless set).
  static int DefaultPixelsPerInch();
  static void SetDefaultPixelsPerInch(int value);

  std::string Name() const { return FName; }
  void SetName(const std::string& value);
  // Points; Height = -MulDiv(Size, PixelsPerInch, 72).
  int Size() const;
  void SetSize(int value);
  int Height() const { return FHeight; }
  void SetHeight(int value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);  // keeps a logical font set through SetLogFont
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles value);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch value);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset value);
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int value);  // keeps Height, so Size follows

  // The logical font the font draws with: built from the properties, or the one
  // given to SetLogFont until a property (other than Color) is set again.
  TLogFont GetLogFont() const;
  // Takes a logical font: escapement, width and quality come into force, and the
  // properties take its height, face, styles and character set.
  void SetLogFont(const TLogFont& logFont);
  bool HasLogFont() const { return FHasLogFont; }

  // The Qt font for the logical font, at the given pixels (not points); the face
  // falls back to installed families without asking the desktop.
  QFont ToQFont() const;

 private:
  void PropertyChanged();

  std::string FName = "MS Sans Serif";
  int FHeight = -11;
  TColor FColor = clWindowText;
  TFontStyles FStyle;
  TFontPitch FPitch = fpDefault;
  TFontCharset FCharset = DEFAULT_CHARSET;
  int FPixelsPerInch = 96;
  bool FHasLogFont = false;
  TLogFont FLogFont;
  mutable bool FQFontValid = false;
  mutable QFont FQFont;
};

// Multiplies and divides with the rounding of the desktop's MulDiv (halves away
// from zero); -1 when c is 0.
int MulDiv(int a, int b, int c);

// Maps a face name from the drawing's world (Windows families) to an installed
// family: the name itself when installed, else a DejaVu family of the same kind.
QString ResolveFontFamily(const std::string& faceName, TFontPitch pitch = fpDefault);
// Appends to key the bytes that decide how text measures and looks in the font the
// logical font and pitch make, with characterExtra pixels between characters: equal
// keys, equal text.
void AppendFontKey(std::string& key, const TLogFont& logFont, TFontPitch pitch, int characterExtra);

// The extended pen: cosmetic or geometric, with its own join, end cap and width.
class TExtPen {
 public:
  TExtPen(uint32_t style, int width, TColor color) : FStyle(style), FWidth(width), FColor(color) {}
  uint32_t Style() const { return FStyle; }
  int Width() const { return FWidth; }
  TColor Color() const { return FColor; }
  bool IsGeometric() const { return (FStyle & PS_TYPE_MASK) == PS_GEOMETRIC; }
  uint32_t PenStyle() const { return FStyle & PS_STYLE_MASK; }
  uint32_t EndCap() const { return FStyle & PS_ENDCAP_MASK; }
  uint32_t Join() const { return FStyle & PS_JOIN_MASK; }

 private:
  uint32_t FStyle;
  int FWidth;
  TColor FColor;
};

// Makes an extended pen; a cosmetic pen is always 1 pixel wide.
std::unique_ptr<TExtPen> ExtCreatePen(uint32_t style, int width, TColor color);
// The same pen held in place, for a caller that selects it only while it draws.
std::optional<TExtPen> ExtPenOf(uint32_t style, int width, TColor color);

// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;
// Region combination modes and results.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// How far from the origin a region's pixels reach, each way: a region is cut to
// the square within it when it is rasterised.
constexpr int kRegionPixelReach = 1 << 15;

// A region: a set of pixels described by an outline in logical units. Pixel (x, y)
// belongs to it when its centre lies inside, so polygon regions leave out their
// right and bottom edges exactly as polygon fills do.
class TRegion {
 public:
  TRegion() = default;
  explicit TRegion(QPainterPath path) : FPath(std::move(path)) {}
  // One closed polygon, its repeated points left out. Its path is made when first
  // asked for: a region made to be filled once is filled from its points.
  TRegion(std::vector<QPointF> polygon, Qt::FillRule rule);
  const QPainterPath& Path() const;
  Qt::FillRule FillRule() const { return FPath.fillRule(); }
  // The points of a region made as a polygon and not moved since; null otherwise.
  const std::vector<QPointF>* Polygon() const { return FPolygon.empty() ? nullptr : &FPolygon; }
  bool Contains(int x, int y) const;
  TRect Box() const;  // pixel bounds, empty when the region is
  bool IsEmpty() const;
  void Offset(int dx, int dy);
  int Kind() const;  // NULLREGION, SIMPLEREGION (one rectangle) or COMPLEXREGION
  // The pixels as a Qt region (in the region's own coordinates), rasterised once
  // with the same rule as fills, so that point tests agree with what FillRgn paints.
  const QRegion& ToQRegion() const;

 private:
  mutable QPainterPath FPath;
  mutable bool FPathMade = true;
  std::vector<QPointF> FPolygon;
  mutable bool FPixelsValid = false;
  mutable QRegion FPixels;
};

std::unique_ptr<TRegion> CreateRectRgn(int left, int top, int right, int bottom);
std::unique_ptr<TRegion> CreateEllipticRgn(int left, int top, int right, int bottom);
std::unique_ptr<TRegion> CreatePolygonRgn(const TPoint* points, int count, int fillMode);
std::unique_ptr<TRegion> CreatePolygonRgn(const std::vector<TPoint>& points, int fillMode);
bool PtInRegion(const TRegion& region, int x, int y);
// dest := a op b (dest may be a or b); returns the kind of the result.
int CombineRgn(TRegion& dest, const TRegion& a, const TRegion& b, int mode);
int GetRgnBox(const TRegion& region, TRect& box);
int OffsetRgn(TRegion& region, int dx, int dy);

// The 8 x 8 hatch pattern of a brush style (bit 7 of byte r is pixel (0, r));
// nullptr for bsSolid and bsClear.
const uint8_t* HatchPattern(TBrushStyle style);
