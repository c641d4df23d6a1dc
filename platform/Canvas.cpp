// TCanvas on QPainter. Two pixel rules carry the GDI look:
// - fills use the polygon at integer coordinates, and Qt's aliased fill takes a
//   pixel when its centre is inside, which leaves out right and bottom edges;
// - one-pixel (cosmetic) lines also run at integer coordinates with flat caps,
//   which leaves out the last pixel of every line, while wider strokes are shifted
//   by half a pixel so that they centre on the pixels the thin line would take.
#include "Canvas.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

#include "Bitmap.h"

namespace {

// The TColor goes through ColorToRGB before it is split into channels, and QColor(r, g, b) is
// fully opaque, so no colour made here carries alpha from the TColor.
QColor ToQColor(TColor c) {
  TColor rgb = ColorToRGB(c);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Only red, green and blue are kept, so a pixel read back from an image with alpha loses its
// alpha.
TColor FromQRgb(QRgb p) { return RGB(qRed(p), qGreen(p), qBlue(p)); }

// The explicit size means the text is decoded as UTF-8 without needing a terminator, and embedded
// zero bytes are kept.
QString ToQString(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Dash lengths of one-pixel pens, in pixels; of geometric pens, in pen widths.
QVector<qreal> CosmeticDashes(uint32_t style) {
  // The lists alternate on and off, starting with on. PixelLines counts the same numbers pixel by
  // pixel, and the Qt pen uses them when the transform is not pixel exact. For example, PS_DASH
  // repeats every 24 pixels: 18 lit, then 6 gap. Any other style, including PS_SOLID and
  // PS_INSIDEFRAME, returns an empty list and draws solid.
  switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
  }
}
// QPen dash patterns are measured in pen widths, so these are scaled by the pen. A 4-pixel
// PS_DASHDOT pen gives 12 on, 4 off, 4 on, 4 off.
QVector<qreal> GeometricDashes(uint32_t style) {
  switch (style) {
    case PS_DASH: return {3, 1};
    case PS_DOT: return {1, 1};
    case PS_DASHDOT: return {3, 1, 1, 1};
    case PS_DASHDOTDOT: return {3, 1, 1, 1, 1, 1};
    default: return {};
  }
}

// This is only reached through ApplyRop2, which has already turned away pmNop. pmBlack and pmWhite
// do not need a raster op, because MakeStroke and MakeBrush force the colour instead and the
// drawing is plain SourceOver.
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

// The rectangle is built from two corners, so right and bottom are outer edges rather than last
// pixels. RectOf(0, 0, 10, 5) is 10 by 5, and an aliased fill of it covers pixels 0..9 by 0..4.
QRectF RectOf(int l, int t, int r, int b) { return QRectF(QPointF(l, t), QPointF(r, b)); }

// Orders each pair so the callers can assume left <= right and top <= bottom. For example, (10, 5,
// 2, 8) becomes (2, 5, 10, 8).
void Normalize(int& x1, int& y1, int& x2, int& y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
}

// The square root of the absolute determinant is the mean of the two axis scales, and a y flip
// does not change it. fromScale(2, -2) has determinant -4 and gives a scale of 2.
double TransformScale(const QTransform& t) { return std::sqrt(std::abs(t.determinant())); }

// Flattens one cubic segment into points after p0, within a fraction of a pixel.
void FlattenCubic(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p3,
                  std::vector<QPointF>& out, int depth = 0) {
  // The distance from p to the infinite line through a and b is taken as the cross product divided
  // by the segment length. When a and b coincide, it falls back to the plain distance from p to a.
  auto distance = [](const QPointF& p, const QPointF& a, const QPointF& b) {
    QPointF d = b - a;
    double len = std::hypot(d.x(), d.y());
    if (len < 1e-9) return std::hypot(p.x() - a.x(), p.y() - a.y());
    return std::abs((p.x() - a.x()) * d.y() - (p.y() - a.y()) * d.x()) / len;
  };
  // The segment counts as flat once both control points lie within 0.25 of the chord, or after 12
  // halvings, which caps one curve at 4096 points. Only the end point is emitted, because p0 is
  // already the last point the caller holds.
  if (depth >= 12 || std::max(distance(c1, p0, p3), distance(c2, p0, p3)) <= 0.25) {
    out.push_back(p3);
    return;
  }
  // A de Casteljau split at t = 0.5. The left half is p0, p01, p012, mid and the right half is
  // mid, p123, p23, p3, so the points come out in order along the curve.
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
  // toSubpathPolygons flattens curves, so every figure is handled as a chain of straight corners.
  // A corner is either counted as a bevel (over the limit) or given a wedge. Straight-through
  // vertices produce neither.
  bool anyBevel = false;
  anyMiter = false;
  for (const QPolygonF& poly : path.toSubpathPolygons()) {
    std::vector<QPointF> pts;
    // Points closer than 1e-6 to the previous one are dropped, so no zero-length segment reaches
    // the direction maths below.
    for (const QPointF& p : poly)
      if (pts.empty() || std::hypot(p.x() - pts.back().x(), p.y() - pts.back().y()) > 1e-6) pts.push_back(p);
    // A figure whose last point returns to its first is closed. The repeat is dropped so that the
    // first vertex becomes an ordinary corner, while open figures skip their two end points
    // because those get caps, not joins.
    bool closed = pts.size() > 2 && std::hypot(pts.front().x() - pts.back().x(), pts.front().y() - pts.back().y()) < 1e-6;
    if (closed) pts.pop_back();
    size_t n = pts.size();
    // With fewer than three distinct points there is no corner to join.
    if (n < 3) continue;
    for (size_t i = 0; i < n; ++i) {
      if (!closed && (i == 0 || i == n - 1)) continue;
      QPointF prev = pts[(i + n - 1) % n], p = pts[i], next = pts[(i + 1) % n];
      QPointF d1 = p - prev, d2 = next - p;
      double l1 = std::hypot(d1.x(), d1.y()), l2 = std::hypot(d2.x(), d2.y());
      if (l1 < 1e-9 || l2 < 1e-9) continue;
      d1 /= l1;
      d2 /= l2;
      // The sign of the cross product gives the direction of the turn. Parallel directions with a
      // positive dot product run straight on. A full reversal makes the normals cancel, so sumLen
      // is 0 and the ratio becomes HUGE_VAL, which always bevels.
      double cross = d1.x() * d2.y() - d1.y() * d2.x();
      if (std::abs(cross) < 1e-9 && QPointF::dotProduct(d1, d2) > 0) continue;  // straight on
      // n1 and n2 are the unit normals of the incoming and outgoing segments. The miter ratio is 2
      // / |n1 + n2|: a right-angle corner has |n1 + n2| = 1.414 and a ratio of 1.414, so any limit
      // of at least that keeps it mitered.
      QPointF n1(-d1.y(), d1.x()), n2(-d2.y(), d2.x());
      QPointF sum = n1 + n2;
      double sumLen = std::hypot(sum.x(), sum.y());
      double ratio = sumLen < 1e-9 ? HUGE_VAL : 2.0 / sumLen;  // miter length / width
      if (ratio > limit) {
        anyBevel = true;
        continue;
      }
      anyMiter = true;
      // s chooses the side away from the turn, where the outer edges meet. With d1 = (1, 0) and d2
      // = (0, 1), the cross product is +1, n1 = (0, 1), and s = -1 puts the wedge on the
      // negative-normal side.
      double s = cross > 0 ? -1.0 : 1.0;
      // a and b are the outer edge corners at half width. The tip lies w / |sum| from p along sum.
      // For the right angle that is 0.707 w, the same as (w / 2) times 1.414.
      QPointF a = p + n1 * (s * width / 2), b = p + n2 * (s * width / 2);
      QPointF tip = p + sum * (s * width / (sumLen * sumLen));
      QPolygonF wedge;
      // The quadrilateral p, a, tip, b covers what a bevel join leaves out of the miter, so its
      // union with a bevel-joined outline yields the mitered corner.
      wedge << p << a << tip << b << p;
      wedges.addPolygon(wedge);
      wedges.closeSubpath();
    }
  }
  // The return value and anyMiter together tell the caller which of three cases it has: all
  // corners mitered, all beveled, or a mix that needs the wedges.
  return anyBevel;
}

}  // namespace

// ---------------------------------------------------------------------------
// TQImageTarget

TQImageTarget::TQImageTarget(int width, int height, QImage::Format format)
    : FOwn(std::max(0, width), std::max(0, height), format), FImage(&FOwn) {
  // Negative sizes are clamped to 0. A zero-sized image is null and left unfilled, and Begin
  // refuses it as a device. An image the target owns starts white.
  if (!FOwn.isNull()) FOwn.fill(Qt::white);
}

// The target keeps only the pointer, so the caller's image receives every drawing and stays the
// caller's to free.
TQImageTarget::TQImageTarget(QImage* image) : FImage(image) {}

// The same image is handed out for every painting session. Begin still checks it for null and for
// zero size.
QPaintDevice* TQImageTarget::BeginCanvasPaint() { return FImage; }

// ---------------------------------------------------------------------------
// TCanvas: device and state

TCanvas::TCanvas(TCanvasTarget* target) : FTarget(target) {}

// Ends any active painting so the target sees its EndCanvasPaint before the canvas goes away.
TCanvas::~TCanvas() { ReleaseDevice(); }

// The cached flags describe the painter session that is ending. They are reset here so that the
// next Begin applies clip, transform and composition afresh, and EndCanvasPaint closes the
// BeginCanvasPaint made in Begin.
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

// Every drawing call goes through here. Painting starts once and stays open until ReleaseDevice.
// On failure the target still gets EndCanvasPaint, which keeps its begin and end calls paired.
bool TCanvas::Begin() {
  if (FPainter.isActive()) return true;
  if (!FTarget) return false;
  QPaintDevice* device = FTarget->BeginCanvasPaint();
  if (!device || device->width() <= 0 || device->height() <= 0 || !FPainter.begin(device)) {
    FTarget->EndCanvasPaint();
    return false;
  }
  FDevice = device;
  // Aliased painting is what makes the pixel rules in the file header hold. Turning off smooth
  // pixmap scaling also makes stretched images pick whole source pixels.
  FPainter.setRenderHint(QPainter::Antialiasing, false);
  FPainter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  FComposition = QPainter::CompositionMode_SourceOver;
  FTransformSet = false;
  FClipApplied = false;
  return true;
}

// Drawing methods call this at their end to raise OnChange. Several early returns above their end
// skip it.
void TCanvas::EndOfCall() {
  if (OnChange) OnChange(this);
}

// The caller gets the painter with the canvas clip, the logical transform without the stroke
// offset, and SourceOver. It is null when Begin fails. FPainterLent makes the next UseClip discard
// every cached painter flag.
QPainter* TCanvas::Painter() {
  if (!Begin()) return nullptr;
  UseClip();
  UseTransform(false);
  SetComposition(QPainter::CompositionMode_SourceOver);
  // The caller may change anything: the next call sets clip, transform and mode afresh.
  FPainterLent = true;
  return &FPainter;
}

// The result is cached until FXformValid is cleared. The order is world (only in GM_ADVANCED),
// then the map-mode scale, then the viewport origin; with QTransform, t * s applies t first. At 96
// ppi, MM_LOMETRIC scales by 96 / 254 = 0.378, so logical (100, 100) becomes (37.8, -37.8) before
// the viewport shift.
const QTransform& TCanvas::DeviceTransform() const {
  if (FXformValid) return FXform;
  QTransform t;
  if (FGraphicsMode == GM_ADVANCED) t = FWorld;
  if (FMapMode != MM_TEXT) {
    // Without a target, 96 pixels per inch is assumed.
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
    // The negative y scale makes y grow upward in the metric map modes.
    t = t * QTransform::fromScale(s, -s);
  }
  if (FViewportOrg.X != 0 || FViewportOrg.Y != 0) t = t * QTransform::fromTranslate(FViewportOrg.X, FViewportOrg.Y);
  FXform = t;
  // Exact means no scale or rotation and a whole-pixel offset: MM_TEXT with viewport (3, 4) is
  // exact, MM_LOMETRIC is not. Only exact transforms take the pixel-by-pixel line routines.
  FXformExact = t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
  FXformValid = true;
  return FXform;
}

// The stroke offset is applied after the device transform, so it is always half a device pixel,
// whatever the logical scale. That is the header's rule for centring wide strokes. Code that sets
// the painter transform directly clears FTransformSet, which forces a reapply here.
void TCanvas::UseTransform(bool strokeOffset) {
  const QTransform& device = DeviceTransform();
  if (FTransformSet && strokeOffset == FTransformOffset && device == FTransformApplied) return;
  QTransform t = strokeOffset ? device * QTransform::fromTranslate(0.5, 0.5) : device;
  FPainter.setTransform(t);
  FTransformApplied = device;
  FTransformOffset = strokeOffset;
  FTransformSet = true;
}

// FClip is held in device coordinates, and Qt maps a clip path through the current transform. The
// transform is therefore reset to identity first and marked unset, so the next UseTransform
// restores it. A lent painter may have changed anything, so all cached flags are dropped and the
// mode is reset at once.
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
  if (FHasClip)
    FPainter.setClipPath(FClip, Qt::ReplaceClip);
  else
    FPainter.setClipping(false);
  FClipApplied = true;
}

// Skips the painter call when the mode is unchanged. This cache stays valid only while every mode
// change goes through here or resets FComposition.
void TCanvas::SetComposition(QPainter::CompositionMode mode) {
  if (mode == FComposition) return;
  FPainter.setCompositionMode(mode);
  FComposition = mode;
}

// Whenever the brush generation changes, the background follows the brush: a solid brush with no
// bitmap makes OPAQUE with the brush colour, and anything else makes TRANSPARENT. Values set
// through SetBkMode or SetBkColor last until the brush changes next.
void TCanvas::SyncBackground() {
  if (FBrush.Generation() == FBrushGeneration) return;
  FBrushGeneration = FBrush.Generation();
  FBkColor = FBrush.Color();
  FBkMode = FBrush.Style() == bsSolid && !FBrush.Bitmap() ? OPAQUE : TRANSPARENT;
}

// pmNop draws nothing, so callers stop on false. Every other mode becomes the painter's
// composition for the fill and the stroke that follow.
bool TCanvas::ApplyRop2() {
  if (FPen.Mode() == pmNop) return false;
  SetComposition(CompositionOfPenMode(FPen.Mode()));
  return true;
}

// The selected ext pen is compared by its style, width and colour as well as its pointer, so
// changes made to the same object still rebuild the stroke. The returned reference is to the cache
// and is replaced by the next rebuild.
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

// A selected ext pen takes precedence over FPen. Cosmetic ext pens are always one pixel wide. A
// plain pen of width 0 or 1 is cosmetic, and a wider plain pen is neither cosmetic nor geometric.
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
  } else {
    style = FPen.Style();
    color = ToQColor(FPen.Color());
    s.Width = std::max(1, FPen.Width());
    s.Cosmetic = FPen.Width() <= 1;
  }
  // A null pen returns before None is cleared, so callers skip the stroke.
  if (style == PS_NULL) return s;
  if (FPen.Mode() == pmBlack) color = Qt::black;
  if (FPen.Mode() == pmWhite) color = Qt::white;
  s.None = false;
  s.Color = color;
  s.Style = style;
  // An inside frame only matters for wide pens. With a one-pixel pen the style has no dash list
  // and draws solid.
  s.InsideFrame = style == PS_INSIDEFRAME && !s.Cosmetic;
  // Zero width with flat caps is the header's one-pixel rule, and the miter join keeps corners
  // from rounding.
  if (s.Cosmetic) {
    QPen pen(color, 0);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    QVector<qreal> dashes = CosmeticDashes(style);
    if (!dashes.isEmpty()) pen.setDashPattern(dashes);
    s.QtPen = pen;
  } else if (s.Geometric) {
    QPen pen(color, s.Width);
    switch (FExtPen->EndCap()) {
      case PS_ENDCAP_SQUARE: pen.setCapStyle(Qt::SquareCap); break;
      case PS_ENDCAP_FLAT: pen.setCapStyle(Qt::FlatCap); break;
      default: pen.setCapStyle(Qt::RoundCap); break;
    }
    switch (s.Join) {
      case PS_JOIN_BEVEL: pen.setJoinStyle(Qt::BevelJoin); break;
      case PS_JOIN_MITER:
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setMiterLimit(FMiterLimit);
        break;
      default: pen.setJoinStyle(Qt::RoundJoin); break;
    }
    QVector<qreal> dashes = GeometricDashes(style);
    if (!dashes.isEmpty()) pen.setDashPattern(dashes);
    s.QtPen = pen;
  } else {
    // Wide pens of the plain kind are solid with round ends and joins.
    QPen pen(color, s.Width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    s.QtPen = pen;
  }
  return s;
}

// Tiles made here, whether bitmap or hatch, carry the inverse of the device transform. The painter
// applies the device transform to brushes as well, so the two cancel and the tile stays on device
// pixel (0, 0) whatever the logical origin or scale. Converting a bitmap to RGB32 makes its
// pattern opaque.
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
  QColor color = ToQColor(brush.Color());
  // pmBlack and pmWhite override brush colours just as they override pens.
  if (FPen.Mode() == pmBlack) color = Qt::black;
  if (FPen.Mode() == pmWhite) color = Qt::white;
  const uint8_t* pattern = brush.Bitmap() ? nullptr : HatchPattern(brush.Style());
  // Styles that HatchPattern returns no pattern for are filled as a plain colour.
  if (!pattern) return QBrush(color);
  // Hatches are 8 x 8 pixel patterns tied to the device grid, their gaps filled
  // with the background colour only in OPAQUE mode.
  QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
  // Each pattern byte is one row, and its high bit is the leftmost pixel: 0x81 lights x = 0 and x
  // = 7. In TRANSPARENT mode the gaps are 0, which is fully transparent, so the destination shows
  // through.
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

// The key holds everything MakeBrush reads besides the transform: the brush generation, the pen
// mode for black and white, and the background mode and colour for hatch gaps. Only hatched
// brushes depend on the transform, so a solid brush survives transform changes.
QBrush TCanvas::CurrentBrush() {
  // A pattern bitmap may change its pixels without telling the brush: never cached.
  if (FBrush.Bitmap()) return MakeBrush(FBrush);
  TBrushKey key{FBrush.Generation(), FPen.Mode(), FBkMode, FBkColor};
  // Styles after bsClear in the enum are taken as hatches.
  bool hatched = FBrush.Style() > bsClear;
  if (key == FBrushKey && (!hatched || FBrushXform == DeviceTransform())) return FBrushCache;
  FBrushCache = MakeBrush(FBrush);
  FBrushKey = key;
  FBrushXform = DeviceTransform();
  return FBrushCache;
}

// ---------------------------------------------------------------------------
// Drawing primitives

void TCanvas::FillLogicalPath(const QPainterPath& path, const QBrush& brush) {
  // Fills run without the half-pixel offset, so an aliased fill takes the pixels whose centres lie
  // inside. That is the header's fill rule.
  UseTransform(false);
  FPainter.fillPath(path, brush);
}

// There are three routes. A one-pixel pen on an exact transform goes through PixelLines. Other
// one-pixel pens use Qt's cosmetic pen. Wide pens are outlined, with miter corners over the limit
// beveled one by one.
void TCanvas::StrokeLogicalPath(const QPainterPath& path, const TStroke& stroke) {
  if (stroke.Cosmetic && PixelExact()) {
    // Figure by figure through the pixel lines, curves flattened first, so that
    // every vertex is drawn exactly once.
    std::vector<TPoint> pts;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
      pts.clear();
      for (const QPointF& p : poly) {
        TPoint q{Round(p.x()), Round(p.y())};
        if (pts.empty() || !(pts.back() == q)) pts.push_back(q);
      }
      // A figure that rounds to one point becomes a one-pixel step, which PixelLines draws as just
      // its start pixel: (5, 5) becomes (5, 5)-(6, 5) and lights (5, 5) only.
      if (pts.size() == 1) pts.push_back(TPoint{pts[0].X + 1, pts[0].Y});  // a dot
      PixelLines(pts.data(), int(pts.size()), stroke, stroke.Style);
    }
    return;
  }
  // Every caller's gaps follow the canvas's background mode, not the last call's.
  UseBackground(stroke);
  if (stroke.Cosmetic) {
    UseTransform(false);
    FPainter.setPen(stroke.QtPen);
    FPainter.setBrush(Qt::NoBrush);
    FPainter.drawPath(path);
    return;
  }
  // With no corner over the limit, control falls through to StrokeWidePath with Qt's own miter
  // join. If every corner is over the limit, the whole path is beveled. Only a mix needs the bevel
  // outline joined with the wedges.
  if (stroke.Geometric && stroke.Join == PS_JOIN_MITER) {
    // Qt clips long miters; GDI bevels them instead, corner by corner.
    QPainterPath wedges;
    bool anyMiter = false;
    bool anyBevel = MiterWedges(path, stroke.Width, FMiterLimit, wedges, anyMiter);
    if (anyBevel) {
      QPen bevel = stroke.QtPen;
      bevel.setJoinStyle(Qt::BevelJoin);
      if (!anyMiter) {
        StrokeWidePath(path, bevel);
        return;
      }
      QPainterPathStroker stroker(bevel);
      QPainterPath outline = stroker.createStroke(path).united(wedges);
      // The winding rule keeps areas where the joined outline overlaps itself filled, rather than
      // cancelling out as they would under odd-even.
      outline.setFillRule(Qt::WindingFill);
      UseTransform(true);
      FPainter.fillPath(outline, stroke.Color);
      return;
    }
  }
  StrokeWidePath(path, stroke.QtPen);
}

// Qt's own stroking first trims the figure to the device, which moves where the
// sides of a joint meet: a corner pixel of a thin pen then comes and goes with the
// size of the bitmap, and partial repaints stop matching full ones. On pixels the
// outline is therefore made without regard to the device, and filled; vector
// devices (printers, metafiles) keep the line as a line with its pen.
void TCanvas::StrokeWidePath(const QPainterPath& path, const QPen& pen) {
  // The half-pixel offset applies to both branches. On raster devices the pen's own brush fills
  // the outline, so the dash pattern, caps and joins all come from the QPainterPathStroker.
  UseTransform(true);
  const QPaintEngine* engine = FPainter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) {
    FPainter.setPen(pen);
    FPainter.setBrush(Qt::NoBrush);
    FPainter.drawPath(path);
    return;
  }
  // Curves are flattened as finely as the painter would at this scale.
  const double scale = TransformScale(DeviceTransform());
  auto outline = [&](const QPen& p) {
    QPainterPathStroker stroker(p);
    // The threshold is in logical units. Dividing by the scale keeps it at a quarter of a device
    // pixel: at scale 0.378 it is 0.66 logical units.
    if (scale > 0) stroker.setCurveThreshold(0.25 / scale);
    return stroker.createStroke(path);
  };
  // Dashes on an opaque background: the whole line in the background colour
  // first, the dashes over it, as the painter does it for a dashed pen.
  if (pen.style() != Qt::SolidLine && FPainter.backgroundMode() == Qt::OpaqueMode) {
    QPen solid = pen;
    solid.setStyle(Qt::SolidLine);
    // The painter's background was set by UseBackground before this call.
    FPainter.fillPath(outline(solid), FPainter.background());
  }
  FPainter.fillPath(outline(pen), pen.brush());
}

// Only patterned pens have gaps, so only they turn on the painter's opaque background. Solid pens
// and TRANSPARENT mode leave the background off.
void TCanvas::UseBackground(const TStroke& stroke) {
  if (FBkMode == OPAQUE && stroke.QtPen.style() != Qt::SolidLine) {
    FPainter.setBackgroundMode(Qt::OpaqueMode);
    FPainter.setBackground(ToQColor(FBkColor));
  } else {
    FPainter.setBackgroundMode(Qt::TransparentMode);
  }
}

// Calling DeviceTransform brings FXformExact up to date before it is read.
bool TCanvas::PixelExact() const {
  DeviceTransform();
  return FXformExact;
}

// Thin lines pixel by pixel: each segment leaves out its last pixel whichever way
// it runs, and dashes count pixels along the line, continuing from segment to
// segment. The pixels go out as runs in one call per colour.
void TCanvas::PixelLines(const TPoint* points, int count, const TStroke& stroke, uint32_t style) {
  // The thread-local buffers avoid reallocating on every call and are emptied on entry. The dash
  // position starts fresh with each call but carries from segment to segment within it.
  thread_local QVector<QRect> on, off;
  on.clear();
  off.clear();
  QVector<qreal> dashes = CosmeticDashes(style);
  int dashIndex = 0;
  int dashLeft = dashes.isEmpty() ? 0 : int(dashes[0]);
  QRect run;
  bool runOn = true, runHorizontal = true;
  auto flush = [&]() {
    if (run.isEmpty()) return;
    (runOn ? on : off).append(run);
    run = QRect();
  };
  // A pixel joins the current run only when its on or off state and its direction match and it
  // lies next to an end of the run along that direction. x-major segments build horizontal runs
  // and y-major segments build vertical ones.
  auto plot = [&](int x, int y, bool isOn, bool horizontal) {
    if (!run.isEmpty() && isOn == runOn && horizontal == runHorizontal) {
      if (horizontal && y == run.top() && (x == run.right() + 1 || x == run.left() - 1)) {
        run |= QRect(x, y, 1, 1);
        return;
      }
      if (!horizontal && x == run.left() && (y == run.bottom() + 1 || y == run.top() - 1)) {
        run |= QRect(x, y, 1, 1);
        return;
      }
    }
    flush();
    run = QRect(x, y, 1, 1);
    runOn = isOn;
    runHorizontal = horizontal;
  };
  for (int i = 0; i + 1 < count; ++i) {
    int x0 = points[i].X, y0 = points[i].Y, x1 = points[i + 1].X, y1 = points[i + 1].Y;
    // 64-bit differences keep the step counts from overflowing when the points lie far apart in
    // int range.
    int64_t adx = std::abs(int64_t(x1) - x0), ady = std::abs(int64_t(y1) - y0);
    int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    bool xMajor = adx >= ady;
    int64_t n = std::max(adx, ady);
    int64_t twiceMinor = 2 * std::min(adx, ady);
    // The minor coordinate is the nearest to the ideal line, halves away from
    // the start: minor(k) = floor((2 k |minor| + n) / 2n), kept incrementally.
    int64_t error = n;
    int minor = 0;
    // Only n pixels are plotted, so the segment's end point is left out. For example, (0, 0)-(4,
    // 1) has n = 4 and twiceMinor = 2, and lights (0, 0), (1, 0), (2, 1), (3, 1). That goes out as
    // two 2 by 1 runs.
    for (int64_t k = 0; k < n; ++k) {
      int x, y;
      if (xMajor) {
        x = int(x0 + sx * k);
        y = y0 + sy * minor;
      } else {
        y = int(y0 + sy * k);
        x = x0 + sx * minor;
      }
      error += twiceMinor;
      if (error >= 2 * n) {
        error -= 2 * n;
        ++minor;
      }
      bool isOn = dashes.isEmpty() || dashIndex % 2 == 0;
      plot(x, y, isOn, xMajor);
      // The count drops after each pixel. With PS_DOT {3, 3}, pixels 0-2 are on and 3-5 off, and
      // the pattern continues into the next segment.
      if (!dashes.isEmpty() && --dashLeft <= 0) {
        dashIndex = (dashIndex + 1) % int(dashes.size());
        dashLeft = int(dashes[dashIndex]);
      }
    }
  }
  flush();
  UseTransform(false);
  FPainter.setPen(Qt::NoPen);
  // The runs sit on whole pixels because the transform is an integer translation. On pixels take
  // the stroke colour under the current composition. Gaps are painted only in OPAQUE mode, and in
  // TRANSPARENT mode the destination stays as it was.
  if (!on.isEmpty()) {
    FPainter.setBrush(stroke.Color);
    FPainter.drawRects(on.constData(), int(on.size()));
  }
  if (!off.isEmpty() && FBkMode == OPAQUE) {
    FPainter.setBrush(ToQColor(FBkColor));
    FPainter.drawRects(off.constData(), int(off.size()));
  }
}

// The fill goes first and the stroke second, so the outline covers the fill's edge. pmNop skips
// both. An empty path skips its part, which is how an inside frame too small for its pen draws
// only the fill.
void TCanvas::DrawFigure(const QPainterPath& fillPath, const QPainterPath& strokePath, bool fill) {
  if (!Begin()) return;
  SyncBackground();
  if (!ApplyRop2()) return;
  UseClip();
  if (fill && !fillPath.isEmpty()) {
    QBrush brush = CurrentBrush();
    if (brush.style() != Qt::NoBrush) FillLogicalPath(fillPath, brush);
  }
  const TStroke& stroke = CurrentStroke();
  if (!stroke.None && !strokePath.isEmpty()) {
    UseBackground(stroke);
    StrokeLogicalPath(strokePath, stroke);
  }
}

// Points are recorded in device coordinates, so later transform changes leave them where they were
// drawn. Each cubic contributes three PT_BEZIERTO points, two controls and an end, which PathAsQt
// reads back as triples.
void TCanvas::AddToPath(const QPainterPath& logical, bool closeEachFigure) {
  QTransform t = DeviceTransform();
  QPainterPath path = t.map(logical);
  int figureStart = -1;
  QPointF start;
  auto finishFigure = [&]() {
    if (figureStart < 0 || !closeEachFigure) return;
    // A closing line back to the start is implied by the close flag.
    if (int(FPath.size()) - figureStart > 2 && FPath.back().Type == PT_LINETO &&
        FPath.back().P == FPath[size_t(figureStart)].P)
      FPath.pop_back();
    if (int(FPath.size()) - figureStart > 1) FPath.back().Type |= PT_CLOSEFIGURE;
  };
  for (int i = 0; i < path.elementCount(); ++i) {
    QPainterPath::Element e = path.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        finishFigure();
        figureStart = int(FPath.size());
        start = QPointF(e.x, e.y);
        FPath.push_back({start, PT_MOVETO});
        break;
      case QPainterPath::LineToElement: FPath.push_back({QPointF(e.x, e.y), PT_LINETO}); break;
      case QPainterPath::CurveToElement: FPath.push_back({QPointF(e.x, e.y), PT_BEZIERTO}); break;
      case QPainterPath::CurveToDataElement: FPath.push_back({QPointF(e.x, e.y), PT_BEZIERTO}); break;
    }
  }
  finishFigure();
  // The next LineTo or PolyBezierTo then begins its own figure with a MOVETO.
  FFigureOpen = false;
}

// The fill rule comes from the poly fill mode when the path is converted, not when it was
// recorded. A PT_BEZIERTO without two points after it adds nothing.
QPainterPath TCanvas::PathAsQt() const {
  QPainterPath path;
  path.setFillRule(FPolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  for (size_t i = 0; i < FPath.size(); ++i) {
    const TPathPoint& p = FPath[i];
    uint8_t kind = p.Type & ~PT_CLOSEFIGURE;
    bool close = (p.Type & PT_CLOSEFIGURE) != 0;
    if (kind == PT_MOVETO) {
      path.moveTo(p.P);
    } else if (kind == PT_LINETO) {
      path.lineTo(p.P);
    } else if (kind == PT_BEZIERTO && i + 2 < FPath.size()) {
      path.cubicTo(p.P, FPath[i + 1].P, FPath[i + 2].P);
      i += 2;
      // A cubic's close flag sits on its end point, the third of the triple.
      close = (FPath[i].Type & PT_CLOSEFIGURE) != 0;
    }
    if (close) path.closeSubpath();
  }
  return path;
}

// Inside a path this also ends the open figure, so the next LineTo starts a new one from this
// position.
void TCanvas::MoveTo(int x, int y) {
  FPenPos = TPoint{x, y};
  FFigureOpen = false;
}

// Null means there is nothing to draw: no device, pmNop, or a null pen. The pointer refers to the
// stroke cache, so it holds only until the next rebuild.
const TCanvas::TStroke* TCanvas::BeginStroke() {
  if (!Begin()) return nullptr;
  SyncBackground();
  if (!ApplyRop2()) return nullptr;
  const TStroke& stroke = CurrentStroke();
  if (stroke.None) return nullptr;
  UseClip();
  return &stroke;
}

void TCanvas::LineTo(int x, int y) {
  // Inside a path the line is recorded in device units. A figure that is not yet open first gets a
  // MOVETO at the current position.
  if (InPath()) {
    QTransform t = DeviceTransform();
    if (!FFigureOpen) FPath.push_back({t.map(QPointF(FPenPos.X, FPenPos.Y)), PT_MOVETO});
    FPath.push_back({t.map(QPointF(x, y)), PT_LINETO});
    FFigureOpen = true;
    FPenPos = TPoint{x, y};
    return;
  }
  TPoint from = FPenPos;
  // The pen position moves even when nothing gets drawn.
  FPenPos = TPoint{x, y};
  const TStroke* pen = BeginStroke();
  if (!pen) return;
  const TStroke& stroke = *pen;
  // The end point is left out: LineTo from (0, 0) to (3, 0) lights (0, 0), (1, 0) and (2, 0).
  if (stroke.Cosmetic && PixelExact()) {
    TPoint line[2] = {from, TPoint{x, y}};
    PixelLines(line, 2, stroke, stroke.Style);
  } else if (stroke.Cosmetic) {
    UseBackground(stroke);
    UseTransform(false);
    FPainter.setPen(stroke.QtPen);
    FPainter.drawLine(QPointF(from.X, from.Y), QPointF(x, y));
  } else {
    QPainterPath path(QPointF(from.X, from.Y));
    path.lineTo(x, y);
    StrokeLogicalPath(path, stroke);
  }
  EndOfCall();
}

// A zero width or height draws nothing. The fill of the inner box covers pixels x1 to x2 - 2, and
// a one-pixel outline adds column x2 - 1, so Rectangle(0, 0, 10, 10) spans pixels 0..9 in each
// direction. With no pen it stays 9 by 9.
void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  Normalize(x1, y1, x2, y2);
  if (x2 == x1 || y2 == y1) return;
  // The outline runs on the pixels from (x1, y1) to (x2 - 1, y2 - 1).
  QRectF inner(QPointF(x1, y1), QPointF(x2 - 1, y2 - 1));
  if (InPath()) {
    QPainterPath p;
    p.addRect(inner);
    AddToPath(p, true);
    return;
  }
  if (!Begin()) return;
  SyncBackground();
  if (!ApplyRop2()) return;
  const TStroke& stroke = CurrentStroke();
  UseClip();
  // Qt's drawRect with a cosmetic pen puts the outline on the box's edge pixels and fills inside
  // it, which matches the pixel rules above.
  if (stroke.None || stroke.Cosmetic) {
    // One call for fill and thin outline: the fast path of rubber bands and grids.
    if (!stroke.None) UseBackground(stroke);
    UseTransform(false);
    FPainter.setPen(stroke.None ? QPen(Qt::NoPen) : stroke.QtPen);
    FPainter.setBrush(CurrentBrush());
    FPainter.drawRect(inner);
    EndOfCall();
    return;
  }
  QPainterPath fill;
  fill.addRect(inner);
  QPainterPath outline;
  // The frame is pulled in so that the wide stroke, shifted by half a pixel, keeps its outer edge
  // on the box. With w = 5 and a box of 0..10, the frame runs from 2 to 7, its centre at 2.5, and
  // the stroke covers 0 to 5 on the left. On the right it ends at 10.
  if (stroke.InsideFrame) {
    int w = stroke.Width;
    QRectF frame(QPointF(x1 + (w - 1) / 2, y1 + (w - 1) / 2), QPointF(x2 - 1 - w / 2, y2 - 1 - w / 2));
    // With w = 5 and a box of 0..4, the frame's right edge (1) is left of its left edge (2).
    if (frame.width() < 0 || frame.height() < 0) {
      // Narrower than the pen: the whole box takes the pen colour.
      QPainterPath box;
      box.addRect(RectOf(x1, y1, x2, y2));
      FillLogicalPath(box, stroke.Color);
      EndOfCall();
      return;
    }
    outline.addRect(frame);
  } else {
    outline.addRect(inner);
  }
  DrawFigure(fill, outline, true);
  EndOfCall();
}

// The ellipse is inscribed in the same inner box as Rectangle. Any pen that does not take the fast
// path below goes through DrawFigure, where a dashed one-pixel pen is drawn by PixelLines on the
// flattened outline.
void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  Normalize(x1, y1, x2, y2);
  if (x2 == x1 || y2 == y1) return;
  QRectF inner(QPointF(x1, y1), QPointF(x2 - 1, y2 - 1));
  QPainterPath fill;
  fill.addEllipse(inner);
  if (InPath()) {
    AddToPath(fill, true);
    return;
  }
  const TStroke& stroke = CurrentStroke();
  if (!stroke.None && stroke.Cosmetic && stroke.Style == PS_SOLID && PixelExact()) {
    // Qt's midpoint ellipse: symmetric, and on the box's outer pixels.
    if (!Begin()) return;
    SyncBackground();
    if (!ApplyRop2()) return;
    UseClip();
    UseTransform(false);
    FPainter.setPen(stroke.QtPen);
    FPainter.setBrush(CurrentBrush());
    FPainter.drawEllipse(inner);
    EndOfCall();
    return;
  }
  QPainterPath outline = fill;
  // When the pen is wider than the box, the outline is empty and DrawFigure draws only the fill.
  // Rectangle instead paints the whole box in the pen colour.
  if (!stroke.None && stroke.InsideFrame) {
    int w = stroke.Width;
    QRectF frame(QPointF(x1 + (w - 1) / 2, y1 + (w - 1) / 2), QPointF(x2 - 1 - w / 2, y2 - 1 - w / 2));
    outline = QPainterPath();
    if (frame.width() >= 0 && frame.height() >= 0) outline.addEllipse(frame);
  }
  DrawFigure(fill, outline, true);
  EndOfCall();
}

// The corner sizes are full ellipse diameters and are halved into radii: 20 by 10 gives radii of
// 10 and 5. For an inside frame, the diameters shrink by the pen width and are clamped at 0.
void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) {
  Normalize(x1, y1, x2, y2);
  if (x2 == x1 || y2 == y1) return;
  QRectF inner(QPointF(x1, y1), QPointF(x2 - 1, y2 - 1));
  QPainterPath fill;
  fill.addRoundedRect(inner, std::abs(cornerWidth) / 2.0, std::abs(cornerHeight) / 2.0);
  if (InPath()) {
    AddToPath(fill, true);
    return;
  }
  const TStroke& stroke = CurrentStroke();
  QPainterPath outline;
  outline.addRoundedRect(inner, std::abs(cornerWidth) / 2.0, std::abs(cornerHeight) / 2.0);
  if (!stroke.None && stroke.InsideFrame) {
    int w = stroke.Width;
    QRectF frame(QPointF(x1 + (w - 1) / 2, y1 + (w - 1) / 2), QPointF(x2 - 1 - w / 2, y2 - 1 - w / 2));
    outline = QPainterPath();
    if (frame.width() >= 0 && frame.height() >= 0)
      outline.addRoundedRect(frame, std::max(0.0, (std::abs(cornerWidth) - w) / 2.0),
                             std::max(0.0, (std::abs(cornerHeight) - w) / 2.0));
  }
  DrawFigure(fill, outline, true);
  EndOfCall();
}

// A single point is rejected. The figure is always closed, and the same path serves as fill and
// outline.
void TCanvas::Polygon(const TPoint* points, int count) {
  if (!points || count < 2) return;
  QPolygonF poly;
  poly.reserve(count);
  for (int i = 0; i < count; ++i) poly << QPointF(points[i].X, points[i].Y);
  QPainterPath path;
  path.setFillRule(FPolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  path.addPolygon(poly);
  path.closeSubpath();
  if (InPath()) {
    AddToPath(path, true);
    return;
  }
  DrawFigure(path, path, true);
  EndOfCall();
}

// Unlike Polygon, the figure stays open, both when drawn and when it is added to a path.
void TCanvas::Polyline(const TPoint* points, int count) {
  if (!points || count < 2) return;
  if (InPath()) {
    QPainterPath path(QPointF(points[0].X, points[0].Y));
    for (int i = 1; i < count; ++i) path.lineTo(points[i].X, points[i].Y);
    AddToPath(path, false);
    return;
  }
  const TStroke* pen = BeginStroke();
  if (!pen) return;
  const TStroke& stroke = *pen;
  if (stroke.Cosmetic && PixelExact()) {
    PixelLines(points, count, stroke, stroke.Style);
  } else if (stroke.Cosmetic) {
    UseBackground(stroke);
    // The thread-local buffer is resized to count on each call, so it is reused from one call to
    // the next.
    thread_local std::vector<QPoint> buffer;
    buffer.resize(size_t(count));
    for (int i = 0; i < count; ++i) buffer[size_t(i)] = QPoint(points[i].X, points[i].Y);
    UseTransform(false);
    FPainter.setPen(stroke.QtPen);
    FPainter.drawPolyline(buffer.data(), count);
  } else {
    QPainterPath path(QPointF(points[0].X, points[0].Y));
    for (int i = 1; i < count; ++i) path.lineTo(points[i].X, points[i].Y);
    StrokeLogicalPath(path, stroke);
  }
  EndOfCall();
}

// The count has to be 1 + 3k: seven points make two curves, and five are rejected. Only the stroke
// is drawn, and the pen position does not move.
void TCanvas::PolyBezier(const TPoint* points, int count) {
  if (!points || count < 4 || (count - 1) % 3 != 0) return;
  QPainterPath path(QPointF(points[0].X, points[0].Y));
  for (int i = 1; i + 2 < count; i += 3)
    path.cubicTo(QPointF(points[i].X, points[i].Y), QPointF(points[i + 1].X, points[i + 1].Y),
                 QPointF(points[i + 2].X, points[i + 2].Y));
  if (InPath()) {
    AddToPath(path, false);
    return;
  }
  DrawFigure(QPainterPath(), path, false);
  EndOfCall();
}

// The curves start at the pen position, so the count has to be a multiple of three, and the pen
// moves to the last point. Inside a path the points are pushed raw, three PT_BEZIERTO points per
// curve.
void TCanvas::PolyBezierTo(const TPoint* points, int count) {
  if (!points || count < 3 || count % 3 != 0) return;
  if (InPath()) {
    QTransform t = DeviceTransform();
    if (!FFigureOpen) FPath.push_back({t.map(QPointF(FPenPos.X, FPenPos.Y)), PT_MOVETO});
    for (int i = 0; i < count; ++i) FPath.push_back({t.map(QPointF(points[i].X, points[i].Y)), PT_BEZIERTO});
    FFigureOpen = true;
    FPenPos = points[count - 1];
    return;
  }
  QPainterPath path(QPointF(FPenPos.X, FPenPos.Y));
  for (int i = 0; i + 2 < count; i += 3)
    path.cubicTo(QPointF(points[i].X, points[i].Y), QPointF(points[i + 1].X, points[i + 1].Y),
                 QPointF(points[i + 2].X, points[i + 2].Y));
  FPenPos = points[count - 1];
  DrawFigure(QPainterPath(), path, false);
  EndOfCall();
}

// kind is 0 for Arc, 1 for Chord and 2 for Pie.
void TCanvas::ArcFigure(int kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Normalize(x1, y1, x2, y2);
  if (x2 == x1 || y2 == y1) return;
  QRectF box(QPointF(x1, y1), QPointF(x2 - 1, y2 - 1));
  QPointF c = box.center();
  // A box one pixel wide has a zero radius, and the 1e-9 floor keeps angleOf from dividing by
  // zero.
  double rx = std::max(box.width() / 2, 1e-9), ry = std::max(box.height() / 2, 1e-9);
  // Parametric angles of the two rays, counter-clockwise with y up as Qt counts them.
  auto angleOf = [&](int x, int y) {
    // Dividing by the radii maps the ray into the circle's space. The angle found there puts the
    // ellipse point on the ray from the centre through (x, y), whatever the box's proportions.
    return std::atan2(-(y - c.y()) / ry, (x - c.x()) / rx) * 180.0 / M_PI;
  };
  double a3 = angleOf(x3, y3), a4 = angleOf(x4, y4);
  double sweep;
  if (FArcDirection == AD_CLOCKWISE) {
    // A clockwise sweep ends up in [-360, 0) and a counter-clockwise one in (0, 360].
    // Counter-clockwise from 90 to 0 gives -90 + 360 = 270, while clockwise keeps -90. Equal
    // angles sweep a full turn.
    sweep = a4 - a3;
    while (sweep >= -1e-9) sweep -= 360;
    while (sweep < -360) sweep += 360;
  } else {
    sweep = a4 - a3;
    while (sweep <= 1e-9) sweep += 360;
    while (sweep > 360) sweep -= 360;
  }
  QPainterPath path;
  // A pie runs from the centre along the arc and back. A chord closes straight across the arc's
  // ends. An arc stays open and is never filled.
  if (kind == 2) {
    path.moveTo(c);
    path.arcTo(box, a3, sweep);
    path.closeSubpath();
  } else {
    path.arcMoveTo(box, a3);
    path.arcTo(box, a3, sweep);
    if (kind == 1) path.closeSubpath();
  }
  if (InPath()) {
    AddToPath(path, kind != 0);
    return;
  }
  DrawFigure(path, path, kind != 0);
  EndOfCall();
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  ArcFigure(0, x1, y1, x2, y2, x3, y3, x4, y4);
}
void TCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  ArcFigure(1, x1, y1, x2, y2, x3, y3, x4, y4);
}
void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  ArcFigure(2, x1, y1, x2, y2, x3, y3, x4, y4);
}

// Only the brush is used. The pen's ROP2 mode is ignored in favour of SourceOver, and the right
// and bottom edges are exclusive: FillRect of (0, 0, 10, 10) covers 100 pixels.
void TCanvas::FillRect(const TRect& r) {
  int l = r.Left, t = r.Top, rr = r.Right, b = r.Bottom;
  Normalize(l, t, rr, b);
  if (rr == l || b == t) return;
  if (!Begin()) return;
  SyncBackground();
  QBrush brush = CurrentBrush();
  if (brush.style() == Qt::NoBrush) return;
  UseClip();
  SetComposition(QPainter::CompositionMode_SourceOver);
  UseTransform(false);
  FPainter.fillRect(RectOf(l, t, rr, b), brush);
  EndOfCall();
}

// Uses the brush colour alone, not its hatch or bitmap. Under odd-even fill, the box inset by one
// pixel cuts a hole out of the full box, leaving a one-pixel ring. A box two pixels or less across
// has no hole.
void TCanvas::FrameRect(const TRect& r) {
  int l = r.Left, t = r.Top, rr = r.Right, b = r.Bottom;
  Normalize(l, t, rr, b);
  if (rr == l || b == t) return;
  if (!Begin()) return;
  SyncBackground();
  UseClip();
  SetComposition(QPainter::CompositionMode_SourceOver);
  QPainterPath ring;
  ring.setFillRule(Qt::OddEvenFill);
  ring.addRect(RectOf(l, t, rr, b));
  if (rr - l > 2 && b - t > 2) ring.addRect(RectOf(l + 1, t + 1, rr - 1, b - 1));
  FillLogicalPath(ring, QBrush(ToQColor(FBrush.Color())));
  EndOfCall();
}

// XOR with white inverts pixels, so a second identical call restores them. The dots are chosen by
// the parity of device x + y, so they keep their places when the logical origin moves. The size is
// taken unscaled from the logical rectangle, and the box covers l to rr - 1.
void TCanvas::DrawFocusRect(const TRect& r) {
  int l = r.Left, t = r.Top, rr = r.Right, b = r.Bottom;
  Normalize(l, t, rr, b);
  if (rr - l < 1 || b - t < 1) return;
  if (!Begin()) return;
  UseClip();
  SetComposition(QPainter::RasterOp_SourceXorDestination);
  // Every other pixel of the border, counted on the device grid.
  QTransform t0 = DeviceTransform();
  QPoint origin = t0.map(QPoint(l, t));
  FPainter.setTransform(QTransform());
  FTransformSet = false;
  QRect box(origin, QSize(rr - l, b - t));
  QVector<QRect> dots;
  for (int x = box.left(); x <= box.right(); ++x) {
    if ((x + box.top()) % 2 == 0) dots << QRect(x, box.top(), 1, 1);
    // On a box one pixel tall, the bottom row is the top row and is not dotted twice. The same
    // holds for the right column of a box one pixel wide.
    if (box.bottom() != box.top() && (x + box.bottom()) % 2 == 0) dots << QRect(x, box.bottom(), 1, 1);
  }
  for (int y = box.top() + 1; y < box.bottom(); ++y) {
    if ((box.left() + y) % 2 == 0) dots << QRect(box.left(), y, 1, 1);
    if (box.right() != box.left() && (box.right() + y) % 2 == 0) dots << QRect(box.right(), y, 1, 1);
  }
  for (const QRect& d : dots) FPainter.fillRect(d, Qt::white);
  EndOfCall();
}

// ---------------------------------------------------------------------------
// Pixels and images

QImage* TCanvas::DeviceQImage() {
  // Returns null unless the device is a QImage, so reading pixels and copying from a canvas work
  // only on image targets.
  if (!Begin()) return nullptr;
  if (FDevice->devType() != QInternal::Image) return nullptr;
  return static_cast<QImage*>(FDevice);
}

TColor TCanvas::Pixel(int x, int y) {
  QImage* image = DeviceQImage();
  if (!image) return clNone;
  // toPoint rounds the mapped point to the nearest pixel. Outside the image the result is clNone.
  QPoint p = DeviceTransform().map(QPointF(x, y)).toPoint();
  if (!image->valid(p)) return clNone;
  return FromQRgb(image->pixel(p));
}

// Source composition replaces the pixel whatever the pen mode. The 1e-9 nudge keeps a mapped value
// like 4.9999999999, left by floating-point rounding, on pixel 5.
void TCanvas::SetPixel(int x, int y, TColor color) {
  if (!Begin()) return;
  UseClip();
  QPointF d = DeviceTransform().map(QPointF(x, y));
  FPainter.setTransform(QTransform());
  FTransformSet = false;
  SetComposition(QPainter::CompositionMode_Source);
  FPainter.fillRect(QRect(int(std::floor(d.x() + 1e-9)), int(std::floor(d.y() + 1e-9)), 1, 1), ToQColor(color));
  EndOfCall();
}

// Blackness, whiteness, destination invert and pattern copy never read the image, although a null
// image still stops them. Callers raise OnChange.
void TCanvas::DrawImageRop(const QRectF& dest, const QImage& image, const QRectF& source, TColor transparent) {
  if (image.isNull() || dest.isEmpty()) return;
  if (!Begin()) return;
  UseClip();
  UseTransform(false);
  switch (FCopyMode) {
    case cmBlackness:
    case cmWhiteness:
      SetComposition(QPainter::CompositionMode_SourceOver);
      FPainter.fillRect(dest, FCopyMode == cmBlackness ? Qt::black : Qt::white);
      return;
    case cmDstInvert:
      SetComposition(QPainter::RasterOp_NotDestination);
      FPainter.fillRect(dest, Qt::black);
      return;
    case cmPatCopy:
      SyncBackground();
      SetComposition(QPainter::CompositionMode_SourceOver);
      FPainter.fillRect(dest, CurrentBrush());
      return;
    default: break;
  }
  // Pixel copies ignore alpha, as blits on the desktop do.
  QImage src = image;
  if (src.hasAlphaChannel()) {
    // ARGB32 bytes are read again as RGB32, so the colour channels stay as stored rather than
    // being converted, and copy() detaches the result from the source buffer.
    if (src.format() == QImage::Format_ARGB32)
      src = QImage(src.constBits(), src.width(), src.height(), src.bytesPerLine(), QImage::Format_RGB32).copy();
    else
      src = src.convertToFormat(QImage::Format_RGB32);
  }
  // Pixels whose RGB matches the key get alpha 0, so SourceOver skips them. Both sides are
  // compared in the same QRgb layout with alpha masked off.
  if (transparent != clNone) {
    QRgb key = ToQColor(transparent).rgb() & 0xFFFFFF;
    src = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(src.scanLine(y));
      for (int x = 0; x < src.width(); ++x)
        if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
    }
  }
  // With alpha removed, SourceOver draws the image as a plain copy, apart from keyed pixels. Modes
  // not listed copy in the same way.
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  switch (FCopyMode) {
    case cmSrcInvert: mode = QPainter::RasterOp_SourceXorDestination; break;
    case cmSrcAnd: mode = QPainter::RasterOp_SourceAndDestination; break;
    case cmSrcPaint: mode = QPainter::RasterOp_SourceOrDestination; break;
    case cmNotSrcCopy: mode = QPainter::RasterOp_NotSource; break;
    case cmSrcErase: mode = QPainter::RasterOp_SourceAndNotDestination; break;
    case cmNotSrcErase: mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
    case cmMergePaint: mode = QPainter::RasterOp_NotSourceOrDestination; break;
    default: break;
  }
  SetComposition(mode);
  // When the two rectangles differ in size, drawImage stretches the source to the destination.
  FPainter.drawImage(dest, src, source);
}

void TCanvas::Draw(int x, int y, const QImage& image, TColor transparent) {
  DrawImageRop(QRectF(x, y, image.width(), image.height()), image, QRectF(image.rect()), transparent);
  EndOfCall();
}

void TCanvas::StretchDraw(const TRect& dest, const QImage& image, TColor transparent) {
  DrawImageRop(RectOf(dest.Left, dest.Top, dest.Right, dest.Bottom), image, QRectF(image.rect()), transparent);
  EndOfCall();
}

void TCanvas::CopyRect(const TRect& dest, const QImage& source, const TRect& sourceRect) {
  DrawImageRop(RectOf(dest.Left, dest.Top, dest.Right, dest.Bottom), source,
               RectOf(sourceRect.Left, sourceRect.Top, sourceRect.Right, sourceRect.Bottom), clNone);
  EndOfCall();
}

// The source rectangle goes through the source canvas's transform and is rounded to device pixels.
// A source whose device is not an image draws nothing.
void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect) {
  QImage* image = source.DeviceQImage();
  if (!image) return;
  QTransform t = source.DeviceTransform();
  QRect devRect = t.mapRect(RectOf(sourceRect.Left, sourceRect.Top, sourceRect.Right, sourceRect.Bottom)).toRect();
  QImage part = image->copy(devRect);  // a copy: source and destination may be one image
  DrawImageRop(RectOf(dest.Left, dest.Top, dest.Right, dest.Bottom), part, QRectF(part.rect()), clNone);
  EndOfCall();
}

// ---------------------------------------------------------------------------
// Text

QFont TCanvas::TextFont() {
  // The extra character spacing is added as absolute letter spacing after every character, and it
  // counts in horizontalAdvance.
  QFont f = FFont.ToQFont();
  if (FCharExtra != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, FCharExtra);
  return f;
}

// The escapement is stored in tenths of a degree: 900 becomes 90.
double TCanvas::Escapement() const { return FFont.GetLogFont().Escapement / 10.0; }

int TCanvas::SetTextCharacterExtra(int extra) {
  int old = FCharExtra;
  FCharExtra = extra;
  return old;
}

uint32_t TCanvas::SetTextAlign(uint32_t align) {
  uint32_t old = FTextAlign;
  FTextAlign = align;
  return old;
}

// The height is ascent plus descent, without leading. An empty string is 0 wide but still one line
// high.
TSize TCanvas::TextExtent(const std::string& text) {
  QFontMetrics fm(TextFont());
  QString s = ToQString(text);
  return TSize{s.isEmpty() ? 0 : fm.horizontalAdvance(s), fm.ascent() + fm.descent()};
}

// The bits under TA_CENTER decide the horizontal placement: all of them centre, TA_RIGHT alone
// aligns right, and anything else leaves the reference point on the left. A 101-pixel string
// centred gets dx = -50. For the vertical, baseline moves up by the ascent, bottom by the whole
// height, and top stays.
QPointF TCanvas::TextOrigin(const QFontMetrics& fm, int width) const {
  // The top-left corner of the cell relative to the reference point.
  int dx = 0, dy = 0;
  uint32_t h = FTextAlign & TA_CENTER;
  if (h == TA_CENTER)
    dx = -(width / 2);
  else if (h == TA_RIGHT)
    dx = -width;
  uint32_t v = FTextAlign & TA_BASELINE;
  if (v == TA_BASELINE)
    dy = -fm.ascent();
  else if (v == TA_BOTTOM)
    dy = -(fm.ascent() + fm.descent());
  return QPointF(dx, dy);
}

// Glyphs are placed on the baseline, one ascent below the cell's top. The translate-then-rotate
// matrix turns them about the reference point before moving them to (x, y). Because y grows
// downward, the negated angle turns a positive escapement counter-clockwise on screen. The cell is
// returned unrotated and relative to the reference point.
QPainterPath TCanvas::TextOutline(const QFont& font, int x, int y, const std::string& text, QRectF* cell) {
  QFontMetrics im(font);
  QString s = ToQString(text);
  int width = s.isEmpty() ? 0 : im.horizontalAdvance(s);
  QPointF origin = TextOrigin(im, width);
  if (cell) *cell = QRectF(origin, QSizeF(width, im.ascent() + im.descent()));
  QPainterPath glyphs;
  glyphs.addText(origin + QPointF(0, im.ascent()), font, s);
  QTransform local = QTransform::fromTranslate(x, y);
  local.rotate(-Escapement());
  return local.map(glyphs);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  QFont font = TextFont();
  if (InPath()) {
    // Inside a path the glyph outlines are recorded as closed figures.
    AddToPath(TextOutline(font, x, y, text, nullptr), true);
    return;
  }
  if (text.empty()) return;
  if (!Begin()) return;
  SyncBackground();
  UseClip();
  QString s = ToQString(text);
  QFontMetrics im(font);
  int width = im.horizontalAdvance(s);
  QPointF origin = TextOrigin(im, width);
  QTransform local = QTransform::fromTranslate(x, y);
  local.rotate(-Escapement());
  // local * DeviceTransform rotates about the reference point in logical units and then maps to
  // the device. FTransformSet is cleared so that the next UseTransform replaces this transform.
  FPainter.setTransform(local * DeviceTransform());
  FTransformSet = false;
  SetComposition(QPainter::CompositionMode_SourceOver);
  // In OPAQUE mode the background fills the text cell under the same rotation before the glyphs.
  // Text always uses SourceOver, whatever the pen mode.
  if (FBkMode == OPAQUE)
    FPainter.fillRect(QRectF(origin, QSizeF(width, im.ascent() + im.descent())), ToQColor(FBkColor));
  bool smooth = FFont.GetLogFont().Quality == ANTIALIASED_QUALITY;
  FPainter.setRenderHint(QPainter::TextAntialiasing, smooth);
  FPainter.setFont(font);
  FPainter.setPen(QPen(ToQColor(FFont.Color())));
  // The cell background is painted above, so the painter's own text background stays off.
  FPainter.setBackgroundMode(Qt::TransparentMode);
  FPainter.drawText(origin + QPointF(0, im.ascent()), s);
  EndOfCall();
}

// The clip is narrowed to r only for this call and restored afterwards, and FClipApplied is
// cleared so the next call reapplies the old clip. Unless the brush is bsClear, it fills r, and
// the text is drawn transparent over that fill.
void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
  bool hadClip = FHasClip;
  QPainterPath oldClip = FClip;
  IntersectClipRect(r.Left, r.Top, r.Right, r.Bottom);
  SyncBackground();
  int oldMode = FBkMode;
  if (FBrush.Style() != bsClear) {
    if (Begin()) {
      UseClip();
      SetComposition(QPainter::CompositionMode_SourceOver);
      UseTransform(false);
      FPainter.fillRect(RectOf(r.Left, r.Top, r.Right, r.Bottom), CurrentBrush());
    }
  }
  FBkMode = TRANSPARENT;
  TextOut(x, y, text);
  FBkMode = oldMode;
  FHasClip = hadClip;
  FClip = oldClip;
  FClipApplied = false;
}

// ---------------------------------------------------------------------------
// Modes

int TCanvas::SetBkMode(int mode) {
  // SyncBackground runs first, so a brush change not yet absorbed cannot overwrite the new mode
  // later. Other values are ignored, but the old mode is still returned.
  SyncBackground();
  int old = FBkMode;
  if (mode == TRANSPARENT || mode == OPAQUE) FBkMode = mode;
  return old;
}

int TCanvas::GetBkMode() {
  SyncBackground();
  return FBkMode;
}

// Syncing first keeps a pending brush change from replacing this colour on the next draw.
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
  // Values other than ALTERNATE and WINDING are ignored.
  if (mode == ALTERNATE || mode == WINDING) FPolyFillMode = mode;
  return old;
}

int TCanvas::SetArcDirection(int direction) {
  int old = FArcDirection;
  // Any other direction is ignored, and the previous one is returned.
  if (direction == AD_COUNTERCLOCKWISE || direction == AD_CLOCKWISE) FArcDirection = direction;
  return old;
}

// Only the pointer is kept, so the caller's pen has to stay alive while it is selected. Null goes
// back to FPen. The pointer is part of the stroke key, so the next stroke is rebuilt.
TExtPen* TCanvas::SelectExtPen(TExtPen* pen) {
  TExtPen* old = FExtPen;
  FExtPen = pen;
  return old;
}

bool TCanvas::SetMiterLimit(float limit, float* oldLimit) {
  if (oldLimit) *oldLimit = FMiterLimit;
  // Written this way, the test also rejects NaN. The old limit is reported even when the new one
  // is refused.
  if (!(limit >= 1.0f)) return false;
  FMiterLimit = limit;
  return true;
}

// ---------------------------------------------------------------------------
// Paths

bool TCanvas::ResetPath(TPathState State) {
  // Any recorded points are discarded, whichever state the path was in.
  FPath.clear();
  FPathState = State;
  FFigureOpen = false;
  return true;
}

bool TCanvas::BeginPath() { return ResetPath(TPathState::Open); }

// Only an open path can be ended. From then on the fill, stroke and query calls accept it.
bool TCanvas::EndPath() {
  if (FPathState != TPathState::Open) return false;
  FPathState = TPathState::Closed;
  FFigureOpen = false;
  return true;
}

bool TCanvas::AbortPath() { return ResetPath(TPathState::None); }

// The flag goes on the last recorded point. Clearing FFigureOpen makes the next LineTo start a
// fresh figure.
bool TCanvas::CloseFigure() {
  if (FPathState != TPathState::Open || FPath.empty()) return false;
  FPath.back().Type |= PT_CLOSEFIGURE;
  FFigureOpen = false;
  return true;
}

// The path is consumed here, so each EndPath allows a single stroke, fill or region call.
bool TCanvas::TakeClosedPath(QPainterPath& device) {
  if (FPathState != TPathState::Closed) return false;
  device = PathAsQt();
  FPath.clear();
  FPathState = TPathState::None;
  return true;
}

// The path has already been consumed by the time this fails, so the callers still return true.
bool TCanvas::BeginPathDrawing() {
  if (!Begin()) return false;
  SyncBackground();
  return ApplyRop2();
}

// The path is in device units, so the painter gets the identity transform. The brush's inverse
// device transform is cleared as well, which keeps hatches on the device grid.
void TCanvas::FillDevicePath(const QPainterPath& device) {
  QBrush brush = CurrentBrush();
  if (brush.style() == Qt::NoBrush) return;
  FPainter.setTransform(QTransform());
  FTransformSet = false;
  brush.setTransform(QTransform());
  FPainter.fillPath(device, brush);
}

// Mapping back to logical units lets StrokeLogicalPath apply the transform again, so the pen width
// scales and pixel-exact transforms still use PixelLines.
bool TCanvas::StrokePath() {
  QPainterPath device;
  if (!TakeClosedPath(device)) return false;
  if (!BeginPathDrawing()) return true;
  const TStroke& stroke = CurrentStroke();
  if (stroke.None) return true;
  UseClip();
  // The path is in device units: stroke it there, the pen scaled as the
  // transform would have scaled it.
  QTransform toLogical = DeviceTransform().inverted();
  QPainterPath logical = toLogical.map(device);
  StrokeLogicalPath(logical, stroke);
  EndOfCall();
  return true;
}

bool TCanvas::FillPath() {
  QPainterPath device;
  if (!TakeClosedPath(device)) return false;
  if (!BeginPathDrawing()) return true;
  UseClip();
  FillDevicePath(device);
  EndOfCall();
  return true;
}

// The rebuilt path closes every figure, including those recorded open. A polyline in the path
// therefore gets its closing edge, as the fill does.
bool TCanvas::StrokeAndFillPath() {
  QPainterPath device;
  if (!TakeClosedPath(device)) return false;
  if (!BeginPathDrawing()) return true;
  UseClip();
  FillDevicePath(device);
  const TStroke& stroke = CurrentStroke();
  if (!stroke.None) {
    // Stroking closes the figures that the fill closed.
    QPainterPath logical = DeviceTransform().inverted().map(device);
    QPainterPath figures;
    int start = -1;
    for (int i = 0; i < logical.elementCount(); ++i) {
      QPainterPath::Element e = logical.elementAt(i);
      if (e.type == QPainterPath::MoveToElement) {
        if (start >= 0) figures.closeSubpath();
        figures.moveTo(e.x, e.y);
        start = i;
      } else if (e.type == QPainterPath::LineToElement) {
        figures.lineTo(e.x, e.y);
      } else if (e.type == QPainterPath::CurveToElement && i + 2 < logical.elementCount()) {
        QPainterPath::Element c2 = logical.elementAt(i + 1), p3 = logical.elementAt(i + 2);
        figures.cubicTo(QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(p3.x, p3.y));
        i += 2;
      }
    }
    if (start >= 0) figures.closeSubpath();
    StrokeLogicalPath(figures, stroke);
  }
  EndOfCall();
  return true;
}

// Each cubic becomes line points from the point before it, within a quarter unit. Since FPath is
// in device units, that is a quarter of a device pixel. The end point's close flag moves to the
// last line point.
bool TCanvas::FlattenPath() {
  if (FPathState != TPathState::Closed) return false;
  std::vector<TPathPoint> flat;
  flat.reserve(FPath.size());
  for (size_t i = 0; i < FPath.size(); ++i) {
    const TPathPoint& p = FPath[i];
    uint8_t kind = p.Type & ~PT_CLOSEFIGURE;
    if (kind == PT_BEZIERTO && i + 2 < FPath.size() && !flat.empty()) {
      std::vector<QPointF> pts;
      FlattenCubic(flat.back().P, p.P, FPath[i + 1].P, FPath[i + 2].P, pts);
      uint8_t close = FPath[i + 2].Type & PT_CLOSEFIGURE;
      for (size_t k = 0; k < pts.size(); ++k)
        flat.push_back({pts[k], uint8_t(PT_LINETO | (k + 1 == pts.size() ? close : 0))});
      i += 2;
    } else {
      flat.push_back(p);
    }
  }
  FPath.swap(flat);
  return true;
}

bool TCanvas::WidenPath() {
  if (FPathState != TPathState::Closed) return false;
  const TStroke& stroke = CurrentStroke();
  if (stroke.None) return false;
  QPen pen = stroke.QtPen;
  double scale = TransformScale(DeviceTransform());
  pen.setWidthF(stroke.Cosmetic ? 1.0 : stroke.Width * scale);
  QPainterPathStroker stroker(pen);
  QPainterPath widened = stroker.createStroke(PathAsQt()).simplified();
  FPath.clear();
  for (const QPolygonF& poly : widened.toSubpathPolygons()) {
    if (poly.size() < 2) continue;
    size_t start = FPath.size();
    int n = int(poly.size());
    // The repeated closing point is dropped, because the close flag stands for that edge.
    if (n > 2 && poly.first() == poly.last()) --n;
    for (int i = 0; i < n; ++i) FPath.push_back({poly[i], i == 0 ? PT_MOVETO : PT_LINETO});
    if (FPath.size() > start + 1) FPath.back().Type |= PT_CLOSEFIGURE;
  }
  return true;
}

// Points come back in logical units, rounded with Round. The types are copied as recorded, close
// flags included.
int TCanvas::GetPath(std::vector<TPoint>& points, std::vector<uint8_t>& types) {
  points.clear();
  types.clear();
  if (FPathState != TPathState::Closed) return -1;
  QTransform toLogical = DeviceTransform().inverted();
  for (const TPathPoint& p : FPath) {
    QPointF l = toLogical.map(p.P);
    points.push_back(TPoint{Round(l.x()), Round(l.y())});
    types.push_back(p.Type);
  }
  return int(points.size());
}

// A count of 0 returns the number of points needed, and a smaller buffer returns -1. Either
// pointer may be null to skip that array.
int TCanvas::GetPath(TPoint* points, uint8_t* types, int count) {
  if (FPathState != TPathState::Closed) return -1;
  if (count == 0) return int(FPath.size());
  if (count < int(FPath.size())) return -1;
  std::vector<TPoint> pts;
  std::vector<uint8_t> tps;
  int n = GetPath(pts, tps);
  for (int i = 0; i < n; ++i) {
    if (points) points[i] = pts[size_t(i)];
    if (types) types[i] = tps[size_t(i)];
  }
  return n;
}

// The path is consumed, and the region is built in logical units with the path's fill rule.
std::unique_ptr<TRegion> TCanvas::PathToRegion() {
  QPainterPath device;
  if (!TakeClosedPath(device)) return nullptr;
  QPainterPath logical = DeviceTransform().inverted().map(device);
  logical.setFillRule(device.fillRule());
  return std::make_unique<TRegion>(logical);
}

// ---------------------------------------------------------------------------
// Regions and clipping

bool TCanvas::FillRgn(const TRegion& region, const TBrush& brush) {
  // The brush is the one passed in, yet MakeBrush still takes the pen mode's black or white
  // override and the canvas's background for hatch gaps. The fill is always SourceOver.
  if (!Begin()) return false;
  SyncBackground();
  UseClip();
  SetComposition(QPainter::CompositionMode_SourceOver);
  QBrush b = MakeBrush(brush);
  if (b.style() != Qt::NoBrush) FillLogicalPath(region.Path(), b);
  EndOfCall();
  return true;
}

bool TCanvas::FillRgn(const TRegion& region, TColor color, TBrushStyle style) {
  TBrush brush;
  brush.SetColor(color);
  brush.SetStyle(style);
  return FillRgn(region, brush);
}

// The inner part keeps the points whose shifts by width sideways and by height up and down all lie
// in the region. For a 10 by 10 square with width 2 and height 1, that is x 2..7 and y 1..8,
// leaving a frame two wide at the sides and one high at top and bottom.
bool TCanvas::FrameRgn(const TRegion& region, const TBrush& brush, int width, int height) {
  QRegion r = region.ToQRegion();
  QRegion inner = r & r.translated(width, 0) & r.translated(-width, 0) & r.translated(0, height) &
                  r.translated(0, -height);
  QPainterPath frame;
  frame.addRegion(r - inner);
  return FillRgn(TRegion(frame), brush);
}

// NotDestination inverts every pixel in the region, so the black brush only marks coverage.
bool TCanvas::InvertRgn(const TRegion& region) {
  if (!Begin()) return false;
  UseClip();
  SetComposition(QPainter::RasterOp_NotDestination);
  FillLogicalPath(region.Path(), Qt::black);
  EndOfCall();
  return true;
}

// The region is mapped with the transform in force now and kept in device units, so later
// transform changes do not move the clip. Null removes clipping.
int TCanvas::SelectClipRgn(const TRegion* region) {
  FClipApplied = false;
  if (!region) {
    FHasClip = false;
    FClip = QPainterPath();
    return SIMPLEREGION;
  }
  FHasClip = true;
  FClip = DeviceTransform().map(region->Path());
  FClip.setFillRule(region->Path().fillRule());
  return TRegion(FClip).Kind();
}

int TCanvas::IntersectClipRect(int left, int top, int right, int bottom) {
  Normalize(left, top, right, bottom);
  QPainterPath rect;
  rect.addRect(RectOf(left, top, right, bottom));
  rect = DeviceTransform().map(rect);
  // With no clip yet, the rectangle becomes the clip.
  FClip = FHasClip ? FClip.intersected(rect) : rect;
  FHasClip = true;
  FClipApplied = false;
  return TRegion(FClip).Kind();
}

int TCanvas::ExcludeClipRect(int left, int top, int right, int bottom) {
  Normalize(left, top, right, bottom);
  QPainterPath rect;
  rect.addRect(RectOf(left, top, right, bottom));
  rect = DeviceTransform().map(rect);
  QPainterPath base = FClip;
  // Without a clip, the exclusion is cut from the whole device. When there is no device, the base
  // is a 2e6 square centred on the device origin.
  if (!FHasClip) {
    base = QPainterPath();
    if (Begin())
      base.addRect(QRectF(0, 0, FDevice->width(), FDevice->height()));
    else
      base.addRect(QRectF(-1e6, -1e6, 2e6, 2e6));
  }
  FClip = base.subtracted(rect);
  FHasClip = true;
  FClipApplied = false;
  return TRegion(FClip).Kind();
}

int TCanvas::GetClipBox(TRect& box) {
  QRect device;
  int kind = SIMPLEREGION;
  if (FHasClip) {
    TRegion clip(FClip);
    TRect b = clip.Box();
    // The region box has exclusive right and bottom edges, and the QRect built from corners
    // includes both, hence the -1. It is trimmed to the device when one is available.
    device = QRect(QPoint(b.Left, b.Top), QPoint(b.Right - 1, b.Bottom - 1));
    kind = clip.Kind();
    if (Begin()) device &= QRect(0, 0, FDevice->width(), FDevice->height());
  } else if (Begin()) {
    device = QRect(0, 0, FDevice->width(), FDevice->height());
  }
  if (device.isEmpty()) {
    box = TRect{};
    return NULLREGION;
  }
  // QRectF of a QRect has exclusive edges again, so a 100 by 100 device under MM_TEXT reports (0,
  // 0, 100, 100).
  QRectF logical = DeviceTransform().inverted().mapRect(QRectF(device));
  box = TRect{Round(logical.left()), Round(logical.top()), Round(logical.right()), Round(logical.bottom())};
  return kind;
}

TRect TCanvas::ClipRect() {
  TRect r;
  GetClipBox(r);
  return r;
}

bool TCanvas::PtVisible(int x, int y) {
  QPointF d = DeviceTransform().map(QPointF(x, y));
  // The test uses the centre of the device pixel that contains the point, so logical (3, 4) under
  // MM_TEXT checks (3.5, 4.5). Without a device the answer is false.
  QPointF centre(std::floor(d.x()) + 0.5, std::floor(d.y()) + 0.5);
  if (FHasClip && !FClip.contains(centre)) return false;
  if (Begin()) return centre.x() >= 0 && centre.y() >= 0 && centre.x() < FDevice->width() && centre.y() < FDevice->height();
  return false;
}

// ---------------------------------------------------------------------------
// Transforms

int TCanvas::SetGraphicsMode(int mode) {
  // An invalid mode returns 0 and changes nothing. Otherwise the previous mode comes back.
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
  // XFORM and QTransform share the row-vector layout, so x' = x eM11 + y eM21 + eDx carries over
  // field for field.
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
  // Under this convention, the left factor applies first. MWT_LEFTMULTIPLY therefore runs the new
  // transform before the existing world transform.
  if (mode == MWT_LEFTMULTIPLY)
    FWorld = m * FWorld;
  else if (mode == MWT_RIGHTMULTIPLY)
    FWorld = FWorld * m;
  else
    return false;
  return true;
}

// The world transform is reported even in GM_COMPATIBLE, narrowed to float.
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
  // Values outside MM_TEXT to MM_TWIPS are ignored, but the previous mode is still returned.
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

// Goes through the full device transform. At 96 ppi under MM_LOMETRIC, (100, 100) maps to (37.8,
// -37.8) before rounding.
TPoint TCanvas::LPtoDP(const TPoint& p) const {
  QPointF d = DeviceTransform().map(QPointF(p.X, p.Y));
  return TPoint{Round(d.x()), Round(d.y())};
}

// Inverts the same transform, so a point taken to device units and back can differ by the rounding
// on each leg.
TPoint TCanvas::DPtoLP(const TPoint& p) const {
  QPointF l = DeviceTransform().inverted().map(QPointF(p.X, p.Y));
  return TPoint{Round(l.x()), Round(l.y())};
}
