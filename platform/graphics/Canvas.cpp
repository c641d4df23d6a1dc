// TCanvas on QPainter. Two pixel rules carry the GDI look:
// - fills use the polygon at integer coordinates, and Qt's aliased fill takes a
//   pixel when its centre is inside, which leaves out right and bottom edges;
// - one-pixel (cosmetic) lines also run at integer coordinates with flat caps,
//   which leaves out the last pixel of every line, while wider strokes are shifted
//   by half a pixel so that they centre on the pixels the thin line would take.
//
// This file holds the device, the state, pens and brushes, and the transforms;
// the drawing calls live in CanvasDraw.cpp (their kept outlines in OutlineCache.cpp),
// pixels and images in CanvasImages.cpp, text in CanvasText.cpp, and paths, regions
// and clipping in CanvasPaths.cpp.
#include "graphics/Canvas.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

#include "graphics/Bitmap.h"
#include "graphics/CanvasDetail.h"
#include "graphics/ScanlineFill.h"

namespace canvasdetail {

QColor ToQColor(TColor c) {
  TColor rgb = ColorToRGB(c);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQRgb(QRgb p) { return RGB(qRed(p), qGreen(p), qBlue(p)); }

QString ToQString(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Dash lengths of one-pixel pens, in pixels; of geometric pens, in pen widths.
QVector<qreal> CosmeticDashes(uint32_t style) {
  switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
  }
}
QVector<qreal> GeometricDashes(uint32_t style) {
  switch (style) {
    case PS_DASH: return {3, 1};
    case PS_DOT: return {1, 1};
    case PS_DASHDOT: return {3, 1, 1, 1};
    case PS_DASHDOTDOT: return {3, 1, 1, 1, 1, 1};
    default: return {};
  }
}

QPainter::CompositionMode CompositionOfPenMode(TPenMode mode) {
  switch (mode) {
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    default: return QPainter::CompositionMode_SourceOver;  // copy, black, white
  }
}

TPoint ClampToPixelRange(TPoint p) {
  return TPoint{std::clamp(p.X, -kMaxPixelPosition, kMaxPixelPosition),
                std::clamp(p.Y, -kMaxPixelPosition, kMaxPixelPosition)};
}

QRectF RectOf(int l, int t, int r, int b) { return QRectF(QPointF(l, t), QPointF(r, b)); }

void Normalize(int& x1, int& y1, int& x2, int& y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
}

double TransformScale(const QTransform& t) { return std::sqrt(std::abs(t.determinant())); }

// Flattens one cubic segment into points after p0, within a fraction of a pixel.
void FlattenCubic(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p3,
                  std::vector<QPointF>& out, int depth) {
  auto distance = [](const QPointF& p, const QPointF& a, const QPointF& b) {
    QPointF d = b - a;
    double len = std::hypot(d.x(), d.y());
    if (len < 1e-9) return std::hypot(p.x() - a.x(), p.y() - a.y());
    return std::abs((p.x() - a.x()) * d.y() - (p.y() - a.y()) * d.x()) / len;
  };
  if (depth >= 12 || std::max(distance(c1, p0, p3), distance(c2, p0, p3)) <= 0.25) {
    out.push_back(p3);
    return;
  }
  QPointF p01 = (p0 + c1) / 2, p12 = (c1 + c2) / 2, p23 = (c2 + p3) / 2;
  QPointF p012 = (p01 + p12) / 2, p123 = (p12 + p23) / 2;
  QPointF mid = (p012 + p123) / 2;
  FlattenCubic(p0, p01, p012, mid, out, depth + 1);
  FlattenCubic(mid, p123, p23, p3, out, depth + 1);
}

// The miter wedges that turn a bevel-joined stroke into a mitered one, for the
// corners whose miter stays within the limit (miter length over line width).
// Returns false when no corner needs a bevel, so a plain miter join serves.
bool MiterWedges(const QPainterPath& path, double width, double limit, QPainterPath& wedges, bool& anyMiter) {
  bool anyBevel = false;
  anyMiter = false;
  for (const QPolygonF& poly : path.toSubpathPolygons()) {
    std::vector<QPointF> pts;
    for (const QPointF& p : poly)
      if (pts.empty() || std::hypot(p.x() - pts.back().x(), p.y() - pts.back().y()) > 1e-6) pts.push_back(p);
    bool closed = pts.size() > 2 && std::hypot(pts.front().x() - pts.back().x(), pts.front().y() - pts.back().y()) < 1e-6;
    if (closed) pts.pop_back();
    size_t n = pts.size();
    if (n < 3) continue;
    for (size_t i = 0; i < n; ++i) {
      if (!closed && (i == 0 || i == n - 1)) continue;
      QPointF prev = pts[(i + n - 1) % n], p = pts[i], next = pts[(i + 1) % n];
      QPointF d1 = p - prev, d2 = next - p;
      double l1 = std::hypot(d1.x(), d1.y()), l2 = std::hypot(d2.x(), d2.y());
      if (l1 < 1e-9 || l2 < 1e-9) continue;
      d1 /= l1;
      d2 /= l2;
      double cross = d1.x() * d2.y() - d1.y() * d2.x();
      if (std::abs(cross) < 1e-9 && QPointF::dotProduct(d1, d2) > 0) continue;  // straight on
      QPointF n1(-d1.y(), d1.x()), n2(-d2.y(), d2.x());
      QPointF sum = n1 + n2;
      double sumLen = std::hypot(sum.x(), sum.y());
      double ratio = sumLen < 1e-9 ? HUGE_VAL : 2.0 / sumLen;  // miter length / width
      if (ratio > limit) {
        anyBevel = true;
        continue;
      }
      anyMiter = true;
      double s = cross > 0 ? -1.0 : 1.0;
      QPointF a = p + n1 * (s * width / 2), b = p + n2 * (s * width / 2);
      QPointF tip = p + sum * (s * width / (sumLen * sumLen));
      QPolygonF wedge;
      wedge << p << a << tip << b << p;
      wedges.addPolygon(wedge);
      wedges.closeSubpath();
    }
  }
  return anyBevel;
}

}  // namespace canvasdetail

using namespace canvasdetail;

// ---------------------------------------------------------------------------
// TQImageTarget

TQImageTarget::TQImageTarget(int width, int height, QImage::Format format)
    : FOwn(std::max(0, width), std::max(0, height), format), FImage(&FOwn) {
  if (!FOwn.isNull()) FOwn.fill(Qt::white);
}

TQImageTarget::TQImageTarget(QImage* image) : FImage(image) {}

QPaintDevice* TQImageTarget::BeginCanvasPaint() { return FImage; }

// ---------------------------------------------------------------------------
// TCanvas: device and state

TCanvas::TCanvas(TCanvasTarget* target) : FTarget(target) {}

TCanvas::~TCanvas() { ReleaseDevice(); }

void TCanvas::ReleaseDevice() {
  if (!FPainter.isActive()) return;
  FPainter.end();
  FDevice = nullptr;
  FTransformSet = false;
  FClipApplied = false;
  FPainterLent = false;
  FComposition = QPainter::CompositionMode_SourceOver;
  if (FTarget) FTarget->EndCanvasPaint();
}

bool TCanvas::Begin() {
  if (FPainter.isActive()) return true;
  if (!FTarget) return false;
  QPaintDevice* device = FTarget->BeginCanvasPaint();
  if (!device || device->width() <= 0 || device->height() <= 0 || !FPainter.begin(device)) {
    FTarget->EndCanvasPaint();
    return false;
  }
  FDevice = device;
  FPainter.setRenderHint(QPainter::Antialiasing, false);
  FPainter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  FComposition = QPainter::CompositionMode_SourceOver;
  FTransformSet = false;
  FClipApplied = false;
  return true;
}

void TCanvas::EndOfCall() {
  if (FTarget && FTarget->FollowsDrawing()) FTarget->CanvasDrew(nullptr);
  if (OnChange) OnChange(this);
}

void TCanvas::EndOfCall(const QRectF& logical, bool stroked) {
  if (FTarget && FTarget->FollowsDrawing())
    EndOfDeviceCall(DeviceTransform().mapRect(logical), stroked ? StrokeReach(CurrentStroke()) : 1);
  if (OnChange) OnChange(this);
}

void TCanvas::EndOfCall(const TPoint* points, int count, bool stroked) {
  if (FTarget && FTarget->FollowsDrawing() && count > 0) {
    int left = points[0].X, right = left, top = points[0].Y, bottom = top;
    for (int i = 1; i < count; ++i) {
      left = std::min(left, points[i].X), right = std::max(right, points[i].X);
      top = std::min(top, points[i].Y), bottom = std::max(bottom, points[i].Y);
    }
    EndOfDeviceCall(DeviceTransform().mapRect(QRectF(QPointF(left, top), QPointF(right, bottom))),
                    stroked ? StrokeReach(CurrentStroke()) : 1);
  }
  if (OnChange) OnChange(this);
}

void TCanvas::EndOfDeviceCall(const QRectF& device, int reach) {
  // Reach and one more pixel for the rounding onto the grid; a box too far off for
  // whole pixels, or not finite, tells nothing.
  const double r = reach + 1.0, limit = kMaxPixelPosition;
  const double l = device.left() - r, t = device.top() - r, rr = device.right() + r, b = device.bottom() + r;
  if (!(l > -limit && t > -limit && rr < limit && b < limit)) {
    FTarget->CanvasDrew(nullptr);
    return;
  }
  const QRect box(QPoint(int(std::floor(l)), int(std::floor(t))), QPoint(int(std::ceil(rr)), int(std::ceil(b))));
  FTarget->CanvasDrew(&box);
}

QPainter* TCanvas::Painter() {
  if (!Begin()) return nullptr;
  UseClip();
  UseTransform(false);
  SetComposition(QPainter::CompositionMode_SourceOver);
  // The caller may change anything: the next call sets clip, transform and mode afresh.
  FPainterLent = true;
  // What the caller draws is not known here.
  if (FTarget->FollowsDrawing()) FTarget->CanvasDrew(nullptr);
  return &FPainter;
}

const QTransform& TCanvas::DeviceTransform() const {
  if (FXformValid) return FXform;
  QTransform t;
  if (FGraphicsMode == GM_ADVANCED) t = FWorld;
  if (FMapMode != MM_TEXT) {
    double ppi = FTarget ? FTarget->TargetPixelsPerInch() : 96;
    double unitsPerInch = 1;
    switch (FMapMode) {
      case MM_LOMETRIC: unitsPerInch = 254; break;
      case MM_HIMETRIC: unitsPerInch = 2540; break;
      case MM_LOENGLISH: unitsPerInch = 100; break;
      case MM_HIENGLISH: unitsPerInch = 1000; break;
      case MM_TWIPS: unitsPerInch = 1440; break;
      default: break;
    }
    double s = ppi / unitsPerInch;
    t = t * QTransform::fromScale(s, -s);
  }
  if (FViewportOrg.X != 0 || FViewportOrg.Y != 0) t = t * QTransform::fromTranslate(FViewportOrg.X, FViewportOrg.Y);
  FXform = t;
  FXformExact = t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
  FXformValid = true;
  return FXform;
}

void TCanvas::UseTransform(bool strokeOffset) {
  const QTransform& device = DeviceTransform();
  if (FTransformSet && strokeOffset == FTransformOffset && device == FTransformApplied) return;
  QTransform t = strokeOffset ? device * QTransform::fromTranslate(0.5, 0.5) : device;
  FPainter.setTransform(t);
  FTransformApplied = device;
  FTransformOffset = strokeOffset;
  FTransformSet = true;
}

void TCanvas::UseClip() {
  if (FPainterLent) {
    FPainterLent = false;
    FClipApplied = false;
    FTransformSet = false;
    FComposition = QPainter::CompositionMode_SourceOver;
    FPainter.setCompositionMode(FComposition);
  }
  if (FClipApplied) return;
  FPainter.setTransform(QTransform());
  FTransformSet = false;
  // On pixels a clip of whole pixels is given as a rectangle: the same pixels, and
  // images and fills under it take the painter's plain rectangle paths.
  const QPaintEngine* engine = FPainter.paintEngine();
  bool pixelRect = false;
  const QRect& rect = ClipPixels(pixelRect);
  const bool raster = engine && engine->type() == QPaintEngine::Raster;
  QRegion pixels;
  if (FHasClip && raster && pixelRect)
    FPainter.setClipRect(rect, Qt::ReplaceClip);
  else if (FHasClip && raster && RegionByScanlines(FClip, QRect(0, 0, FDevice->width(), FDevice->height()), pixels))
    FPainter.setClipRegion(pixels, Qt::ReplaceClip);  // a clip of many crossings per row, as its path would clip
  else if (FHasClip)
    FPainter.setClipPath(FClip, Qt::ReplaceClip);
  else
    FPainter.setClipping(false);
  FClipApplied = true;
}

void TCanvas::SetComposition(QPainter::CompositionMode mode) {
  if (mode == FComposition) return;
  FPainter.setCompositionMode(mode);
  FComposition = mode;
}

void TCanvas::SyncBackground() {
  if (FBrush.Generation() == FBrushGeneration) return;
  FBrushGeneration = FBrush.Generation();
  FBkColor = FBrush.Color();
  FBkMode = FBrush.Style() == bsSolid && !FBrush.Bitmap() ? OPAQUE : TRANSPARENT;
}

bool TCanvas::ApplyRop2() {
  if (FPen.Mode() == pmNop) return false;
  SetComposition(CompositionOfPenMode(FPen.Mode()));
  return true;
}

const TCanvas::TStroke& TCanvas::CurrentStroke() const {
  TStrokeKey key;
  key.PenGeneration = FPen.Generation();
  key.ExtPen = FExtPen;
  if (FExtPen) {
    key.ExtStyle = FExtPen->Style();
    key.ExtWidth = FExtPen->Width();
    key.ExtColor = FExtPen->Color();
  }
  key.Miter = FMiterLimit;
  if (!(key == FStrokeKey)) {
    FStroke = MakeStroke();
    FStrokeKey = key;
  }
  return FStroke;
}

TCanvas::TStroke TCanvas::MakeStroke() const {
  TStroke s;
  QColor color;
  uint32_t style;
  if (FExtPen) {
    style = FExtPen->PenStyle();
    color = ToQColor(FExtPen->Color());
    s.Geometric = FExtPen->IsGeometric();
    s.Width = s.Geometric ? std::max(1, FExtPen->Width()) : 1;
    s.Cosmetic = !s.Geometric;
    s.Join = FExtPen->Join();
    s.EndCap = FExtPen->EndCap();
  } else {
    style = FPen.Style();
    color = ToQColor(FPen.Color());
    s.Width = std::max(1, FPen.Width());
    s.Cosmetic = FPen.Width() <= 1;
  }
  if (style == PS_NULL) return s;
  if (FPen.Mode() == pmBlack) color = Qt::black;
  if (FPen.Mode() == pmWhite) color = Qt::white;
  s.None = false;
  s.Color = color;
  s.Style = style;
  s.InsideFrame = style == PS_INSIDEFRAME && !s.Cosmetic;
  s.MiterLimit = FMiterLimit;
  return s;
}

bool TCanvas::TStroke::Dashed() const {
  if (None || !(Cosmetic || Geometric)) return false;
  return Cosmetic ? !CosmeticDashes(Style).isEmpty() : !GeometricDashes(Style).isEmpty();
}

const QPen& TCanvas::TStroke::QtPen() const {
  if (FQtPen) return *FQtPen;
  if (None) return *(FQtPen = QPen());
  if (Cosmetic) {
    QPen pen(Color, 0);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    QVector<qreal> dashes = CosmeticDashes(Style);
    if (!dashes.isEmpty()) pen.setDashPattern(dashes);
    return *(FQtPen = pen);
  }
  QPen pen(Color, Width);
  ShapeWidePen(pen);
  return *(FQtPen = pen);
}

void TCanvas::TStroke::ShapeWidePen(QPen& pen) const {
  // Wide pens of the plain kind are solid with round ends and joins; a geometric
  // pen takes its own, with the miter limit for mitred joins (QPen's 2 otherwise).
  Qt::PenCapStyle cap = Qt::RoundCap;
  Qt::PenJoinStyle join = Qt::RoundJoin;
  qreal miter = 2;
  QVector<qreal> dashes;
  if (Geometric) {
    if (EndCap == PS_ENDCAP_SQUARE) cap = Qt::SquareCap;
    if (EndCap == PS_ENDCAP_FLAT) cap = Qt::FlatCap;
    if (Join == PS_JOIN_BEVEL) join = Qt::BevelJoin;
    if (Join == PS_JOIN_MITER) {
      join = Qt::MiterJoin;
      miter = MiterLimit;
    }
    dashes = GeometricDashes(Style);
  }
  // Each part is set only where it differs: a kept pen changes in place.
  if (pen.widthF() != qreal(Width)) pen.setWidthF(Width);
  if (pen.capStyle() != cap) pen.setCapStyle(cap);
  if (pen.joinStyle() != join) pen.setJoinStyle(join);
  if (pen.miterLimit() != miter) pen.setMiterLimit(miter);
  if (pen.isCosmetic()) pen.setCosmetic(false);
  if (dashes.isEmpty()) {
    if (pen.style() != Qt::SolidLine) pen.setStyle(Qt::SolidLine);
  } else if (pen.style() != Qt::CustomDashLine || pen.dashPattern() != dashes) {
    pen.setDashPattern(dashes);
  }
}

QColor TCanvas::BrushColour(const TBrush& brush) const {
  if (FPen.Mode() == pmBlack) return Qt::black;
  if (FPen.Mode() == pmWhite) return Qt::white;
  return ToQColor(brush.Color());
}

QBrush TCanvas::MakeBrush(const TBrush& brush) {
  if (brush.Bitmap() == nullptr && brush.Style() == bsClear) return Qt::NoBrush;
  if (brush.Bitmap()) {
    // A pattern bitmap tiles from the device origin, like the hatches.
    QImage pattern = brush.Bitmap()->ToImage();
    if (pattern.isNull()) return Qt::NoBrush;
    QBrush b(pattern.hasAlphaChannel() ? pattern.convertToFormat(QImage::Format_RGB32) : pattern);
    b.setTransform(DeviceTransform().inverted());
    return b;
  }
  const QColor color = BrushColour(brush);
  const uint8_t* pattern = brush.Bitmap() ? nullptr : HatchPattern(brush.Style());
  if (!pattern) return QBrush(color);
  // Hatches are 8 x 8 pixel patterns tied to the device grid, their gaps filled
  // with the background colour only in OPAQUE mode.
  QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
  QRgb on = color.rgba();
  QRgb off = FBkMode == OPAQUE ? ToQColor(FBkColor).rgba() : 0u;
  for (int y = 0; y < 8; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(tile.scanLine(y));
    for (int x = 0; x < 8; ++x) row[x] = (pattern[y] & (0x80 >> x)) ? on : off;
  }
  QBrush b(tile);
  b.setTransform(DeviceTransform().inverted());
  return b;
}

QBrush TCanvas::FillBrush(const TBrush& brush) {
  if (brush.Bitmap() || brush.Style() == bsClear || HatchPattern(brush.Style())) return MakeBrush(brush);
  // Unshared, the kept brush takes the colour in place; the copy handed out shares it.
  FSolidBrush.setColor(BrushColour(brush));
  return FSolidBrush;
}

QBrush TCanvas::CurrentBrush() {
  // A pattern bitmap may change its pixels without telling the brush: never cached.
  if (FBrush.Bitmap()) return MakeBrush(FBrush);
  TBrushKey key{FBrush.Generation(), FPen.Mode(), FBkMode, FBkColor};
  bool hatched = FBrush.Style() > bsClear;
  if (key == FBrushKey && (!hatched || FBrushXform == DeviceTransform())) return FBrushCache;
  FBrushCache = MakeBrush(FBrush);
  FBrushKey = key;
  FBrushXform = DeviceTransform();
  return FBrushCache;
}

// ---------------------------------------------------------------------------
// Modes

int TCanvas::SetBkMode(int mode) {
  SyncBackground();
  int old = FBkMode;
  if (mode == TRANSPARENT || mode == OPAQUE) FBkMode = mode;
  return old;
}

int TCanvas::GetBkMode() {
  SyncBackground();
  return FBkMode;
}

TColor TCanvas::SetBkColor(TColor color) {
  SyncBackground();
  TColor old = FBkColor;
  FBkColor = color;
  return old;
}

TColor TCanvas::GetBkColor() {
  SyncBackground();
  return FBkColor;
}

int TCanvas::SetPolyFillMode(int mode) {
  int old = FPolyFillMode;
  if (mode == ALTERNATE || mode == WINDING) FPolyFillMode = mode;
  return old;
}

int TCanvas::SetArcDirection(int direction) {
  int old = FArcDirection;
  if (direction == AD_COUNTERCLOCKWISE || direction == AD_CLOCKWISE) FArcDirection = direction;
  return old;
}

TExtPen* TCanvas::SelectExtPen(TExtPen* pen) {
  TExtPen* old = FExtPen;
  FExtPen = pen;
  return old;
}

bool TCanvas::SetMiterLimit(float limit, float* oldLimit) {
  if (oldLimit) *oldLimit = FMiterLimit;
  if (!(limit >= 1.0f)) return false;
  FMiterLimit = limit;
  return true;
}

// ---------------------------------------------------------------------------
// Transforms

int TCanvas::SetGraphicsMode(int mode) {
  if (mode != GM_COMPATIBLE && mode != GM_ADVANCED) return 0;
  // Back to the compatible mode only with an identity world transform.
  if (mode == GM_COMPATIBLE && !FWorld.isIdentity()) return 0;
  int old = FGraphicsMode;
  FGraphicsMode = mode;
  TransformChanged();
  return old;
}

bool TCanvas::SetWorldTransform(const XFORM& x) {
  if (FGraphicsMode != GM_ADVANCED) return false;
  FWorld = QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
  TransformChanged();
  return true;
}

bool TCanvas::ModifyWorldTransform(const XFORM* x, int mode) {
  if (FGraphicsMode != GM_ADVANCED) return false;
  TransformChanged();
  if (mode == MWT_IDENTITY) {
    FWorld.reset();
    return true;
  }
  if (!x) return false;
  QTransform m(x->eM11, x->eM12, x->eM21, x->eM22, x->eDx, x->eDy);
  if (mode == MWT_LEFTMULTIPLY)
    FWorld = m * FWorld;
  else if (mode == MWT_RIGHTMULTIPLY)
    FWorld = FWorld * m;
  else
    return false;
  return true;
}

bool TCanvas::GetWorldTransform(XFORM& x) const {
  x.eM11 = float(FWorld.m11());
  x.eM12 = float(FWorld.m12());
  x.eM21 = float(FWorld.m21());
  x.eM22 = float(FWorld.m22());
  x.eDx = float(FWorld.dx());
  x.eDy = float(FWorld.dy());
  return true;
}

int TCanvas::SetMapMode(int mode) {
  int old = FMapMode;
  if (mode >= MM_TEXT && mode <= MM_TWIPS) FMapMode = mode;
  TransformChanged();
  return old;
}

TPoint TCanvas::SetViewportOrg(int x, int y) {
  TPoint old = FViewportOrg;
  FViewportOrg = TPoint{x, y};
  TransformChanged();
  return old;
}

TPoint TCanvas::OffsetViewportOrg(int dx, int dy) {
  TPoint old = FViewportOrg;
  FViewportOrg = TPoint{old.X + dx, old.Y + dy};
  TransformChanged();
  return old;
}

TPoint TCanvas::LPtoDP(const TPoint& p) const {
  QPointF d = DeviceTransform().map(QPointF(p.X, p.Y));
  return TPoint{Round(d.x()), Round(d.y())};
}

TPoint TCanvas::DPtoLP(const TPoint& p) const {
  QPointF l = DeviceTransform().inverted().map(QPointF(p.X, p.Y));
  return TPoint{Round(l.x()), Round(l.y())};
}
