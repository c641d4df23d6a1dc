// Basic value types shared by the whole platform layer: colours in the Windows
// layout that drawing files store, integer points and rectangles, and the one
// rounding rule (halves to even) that every conversion to pixels uses.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// 0x00BBGGRR for plain colours; 0x80000000 + n for system colour n.
using TColor = int32_t;

constexpr TColor TColorFromBits(uint32_t v) { return static_cast<TColor>(v); }
constexpr uint32_t TColorBits(TColor c) { return static_cast<uint32_t>(c); }
constexpr TColor RGB(int r, int g, int b) {
  return static_cast<TColor>((uint32_t(b & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(r & 0xFF));
}
constexpr int GetRValue(TColor c) { return int(TColorBits(c) & 0xFF); }
constexpr int GetGValue(TColor c) { return int((TColorBits(c) >> 8) & 0xFF); }
constexpr int GetBValue(TColor c) { return int((TColorBits(c) >> 16) & 0xFF); }

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr uint32_t clSystemColor = 0x80000000u;
constexpr TColor clScrollBar = TColorFromBits(clSystemColor | 0);
constexpr TColor clBackground = TColorFromBits(clSystemColor | 1);
constexpr TColor clActiveCaption = TColorFromBits(clSystemColor | 2);
constexpr TColor clInactiveCaption = TColorFromBits(clSystemColor | 3);
constexpr TColor clMenu = TColorFromBits(clSystemColor | 4);
constexpr TColor clWindow = TColorFromBits(clSystemColor | 5);
constexpr TColor clWindowFrame = TColorFromBits(clSystemColor | 6);
constexpr TColor clMenuText = TColorFromBits(clSystemColor | 7);
constexpr TColor clWindowText = TColorFromBits(clSystemColor | 8);
constexpr TColor clCaptionText = TColorFromBits(clSystemColor | 9);
constexpr TColor clActiveBorder = TColorFromBits(clSystemColor | 10);
constexpr TColor clInactiveBorder = TColorFromBits(clSystemColor | 11);
constexpr TColor clAppWorkSpace = TColorFromBits(clSystemColor | 12);
constexpr TColor clHighlight = TColorFromBits(clSystemColor | 13);
constexpr TColor clHighlightText = TColorFromBits(clSystemColor | 14);
constexpr TColor clBtnFace = TColorFromBits(clSystemColor | 15);
constexpr TColor clBtnShadow = TColorFromBits(clSystemColor | 16);
constexpr TColor clGrayText = TColorFromBits(clSystemColor | 17);
constexpr TColor clBtnText = TColorFromBits(clSystemColor | 18);
constexpr TColor clInactiveCaptionText = TColorFromBits(clSystemColor | 19);
constexpr TColor clBtnHighlight = TColorFromBits(clSystemColor | 20);
constexpr TColor cl3DDkShadow = TColorFromBits(clSystemColor | 21);
constexpr TColor cl3DLight = TColorFromBits(clSystemColor | 22);
constexpr TColor clInfoText = TColorFromBits(clSystemColor | 23);
constexpr TColor clInfoBk = TColorFromBits(clSystemColor | 24);
constexpr TColor clHotLight = TColorFromBits(clSystemColor | 26);
constexpr TColor clGradientActiveCaption = TColorFromBits(clSystemColor | 27);
constexpr TColor clGradientInactiveCaption = TColorFromBits(clSystemColor | 28);
constexpr TColor clMenuHighlight = TColorFromBits(clSystemColor | 29);
constexpr TColor clMenuBar = TColorFromBits(clSystemColor | 30);

// Resolves a system colour through the fixed classic table (so rendering does not
// depend on the desktop theme); clNone and clDefault give black; plain colours pass.
TColor ColorToRGB(TColor color);

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};
inline TPoint Point(int32_t x, int32_t y) { return TPoint{x, y}; }

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};
inline TRect Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return TRect{l, t, r, b}; }

struct TSize {
  int32_t cx = 0;
  int32_t cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// Rectangle helpers with the usual desktop semantics: right and bottom edges are outside.
bool PtInRect(const TRect& r, const TPoint& p);
bool IntersectRect(TRect& dst, const TRect& a, const TRect& b);  // false (and dst empty) when disjoint
bool UnionRect(TRect& dst, const TRect& a, const TRect& b);
bool IsRectEmpty(const TRect& r);
void OffsetRect(TRect& r, int dx, int dy);
void InflateRect(TRect& r, int dx, int dy);

// Nearest integer, halves to the even neighbour; NaN gives 0 and values beyond the
// int range saturate, so a stray coordinate can never trigger undefined behaviour.
int Round(long double v);
// Doubles and floats (most coordinates) round the same way without the slow long
// double unit: the conversion in the current mode (to even) is one instruction.
inline int Round(double v) {
  if (std::fabs(v) < 2147483647.0) {
#if defined(__SSE2__)
    return _mm_cvtsd_si32(_mm_set_sd(v));
#else
    return static_cast<int>(std::lrint(v));
#endif
  }
  return Round(static_cast<long double>(v));
}
inline int Round(float v) { return Round(static_cast<double>(v)); }
template <class T>
  requires std::is_integral_v<T>
int Round(T v) {
  return Round(static_cast<long double>(v));
}
// Towards zero, with the same saturation.
int Trunc(long double v);
// 64-bit variants for the few places that need the whole range.
int64_t Round64(long double v);
