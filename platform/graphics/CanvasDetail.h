// Helpers shared by the files that make up TCanvas (Canvas.cpp, CanvasDraw.cpp,
// CanvasImages.cpp, CanvasText.cpp, CanvasPaths.cpp, OutlineCache.cpp) and its
// regions (Graphics.cpp); not part of the platform's interface.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QVector>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "graphics/Graphics.h"
#include "types/KeyHash.h"

namespace canvasdetail {

QColor ToQColor(TColor c);
TColor FromQRgb(QRgb p);
QString ToQString(const std::string& s);

// Dash lengths of one-pixel pens, in pixels; of geometric pens, in pen widths.
QVector<qreal> CosmeticDashes(uint32_t style);
QVector<qreal> GeometricDashes(uint32_t style);

QPainter::CompositionMode CompositionOfPenMode(TPenMode mode);

// Pixel-exact drawing works on integer positions with a pixel's box and pen
// offsets added to them; positions beyond this distance from the origin, far off
// any picture, are drawn at it so that no such sum leaves the integer range.
constexpr int kMaxPixelPosition = 1 << 29;
TPoint ClampToPixelRange(TPoint p);

QRectF RectOf(int l, int t, int r, int b);
void Normalize(int& x1, int& y1, int& x2, int& y2);
double TransformScale(const QTransform& t);

// Flattens one cubic segment into points after p0, within a fraction of a pixel.
void FlattenCubic(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p3,
                  std::vector<QPointF>& out, int depth = 0);

// The miter wedges that turn a bevel-joined stroke into a mitered one, for the
// corners whose miter stays within the limit; false when no corner needs a bevel.
bool MiterWedges(const QPainterPath& path, double width, double limit, QPainterPath& wedges, bool& anyMiter);
// A rectangle of whole pixels, as a clip region's path holds it: the pixels it covers
// (right and bottom inclusive) in rect.
bool IsPixelRect(const QPainterPath& path, QRect& rect);

// The path of one polygon whose repeated points are left out: the points at once
// (as lineTo would add them, without its checks), closed back to the first or not.
QPainterPath PolygonPath(const QPointF* points, int count, bool closed, Qt::FillRule rule);

// The points a polygon region keeps of count points: none below three, and no
// point that repeats the one before (as lineTo would leave it out).
void PolygonRgnPoints(const TPoint* points, int count, std::vector<QPointF>& polygon);

// A 32-bit device image whose pixels a solid fill may be written into directly.
struct TDirectFill {
  uchar* Bits = nullptr;
  qsizetype Stride = 0;
  QRect Clip;  // device pixels that may be written
  uint32_t Pixel = 0;
};

// What one allocation of n bytes takes from the C library's allocator: its header
// and the rounding to 16 bytes. The caches count their bytes by it.
constexpr size_t AllocatedBytesOf(size_t n) { return n == 0 ? 0 : std::max<size_t>(32, (n + 8 + 15) & ~size_t(15)); }

// Text extents kept by font and text: bytes the allocator gives them at most, and
// for tests their own count and a budget of their own (which also drops them).
constexpr size_t kKeptTextExtentBudget = size_t(16) << 20;
size_t KeptTextExtentBytes();
void SetKeptTextExtentBudget(size_t bytes);

}  // namespace canvasdetail
