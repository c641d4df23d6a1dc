// TCanvas paths, regions and clipping.
#include "graphics/Canvas.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <span>

#include "graphics/Bitmap.h"
#include "graphics/CanvasDetail.h"
#include "graphics/OutlineCache.h"
#include "graphics/ScanlineFill.h"

using namespace canvasdetail;

// ---------------------------------------------------------------------------
// Paths

bool TCanvas::ResetPath(TPathState State) {
  // Shared by BeginPath and AbortPath: the points are dropped whatever state the path was in, so
  // beginning again discards an open or finished path, and the call always succeeds.
  FPath.clear();
  FPathState = State;
  FFigureOpen = false;
  return true;
}

bool TCanvas::BeginPath() { return ResetPath(TPathState::Open); }

bool TCanvas::EndPath() {
  // Only an open path can be ended; with no path or an already closed one, nothing changes and
  // false is returned.
  if (FPathState != TPathState::Open) return false;
  FPathState = TPathState::Closed;
  FFigureOpen = false;
  return true;
}

bool TCanvas::AbortPath() { return ResetPath(TPathState::None); }

bool TCanvas::CloseFigure() {
  // The close flag is OR'd onto the last point, so closing the same figure twice leaves one marked
  // point; an open path with no points yet refuses.
  if (FPathState != TPathState::Open || FPath.empty()) return false;
  FPath.back().Type |= PT_CLOSEFIGURE;
  FFigureOpen = false;
  return true;
}

// Hands the path over as one point list only when it is finished and StraightFigureEnd(0) reaches
// its last point; on false the path is left untouched, so a caller can still take it through
// TakeClosedPath.
bool TCanvas::TakeOnePolygon(QPointF shift, std::vector<QPointF>& points, bool& closed) {
  const size_t n = FPath.size();
  if (FPathState != TPathState::Closed || n == 0 || StraightFigureEnd(0) != n) return false;
  // Whether the polygon is closed is read from the flag on the last point only.
  closed = (FPath[n - 1].Type & PT_CLOSEFIGURE) != 0;
  points.resize(n);
  size_t kept = 0;
  // Runs of equal consecutive points collapse to one, e.g. A, A, B, B, A gives A, B, A; kept never
  // passes k, so writing into the same buffer is sound.
  for (size_t k = 0; k < n; ++k)
    if (k == 0 || FPath[k - 1].P != FPath[k].P) points[kept++] = FPath[k].P + shift;
  points.resize(kept);
  // A successful take consumes the path, leaving no path state.
  FPath.clear();
  FPathState = TPathState::None;
  return true;
}

bool TCanvas::TakeClosedPath(QPainterPath& device, QPointF shift) {
  // Fails without touching device when no finished path exists; otherwise the path is converted
  // with the shift applied and consumed.
  if (FPathState != TPathState::Closed) return false;
  device = PathAsQt(shift);
  FPath.clear();
  FPathState = TPathState::None;
  return true;
}

namespace {

// The box of points, for telling what a call drew.
QRectF BoundsOf(const std::vector<QPointF>& points) {
  // An empty list gives a null rectangle; (1,5) and (3,2) give left 1, top 2, right 3, bottom 5.
  if (points.empty()) return QRectF();
  double l = points[0].x(), r = l, t = points[0].y(), b = t;
  for (const QPointF& p : points) l = std::min(l, p.x()), r = std::max(r, p.x()), t = std::min(t, p.y()), b = std::max(b, p.y());
  return QRectF(QPointF(l, t), QPointF(r, b));
}

}  // namespace

void TCanvas::EndOfDeviceCall(const QPainterPath& device, int reach) {
  // The repaint box is forwarded only when the target follows drawing, while OnChange fires on
  // every call.
  if (FTarget && FTarget->FollowsDrawing()) EndOfDeviceCall(device.controlPointRect(), reach);
  if (OnChange) OnChange(this);
}

bool TCanvas::BeginPathDrawing() {
  // The result is ApplyRop2's; callers that get false have already consumed their path and still
  // report success.
  if (!Begin()) return false;
  SyncBackground();
  return ApplyRop2();
}

// The path is already in device units, so both the painter's and the brush's transforms are reset
// to identity; FTransformSet is cleared since the painter no longer holds the canvas transform.
void TCanvas::FillDevicePath(const QPainterPath& device) {
  QBrush brush = CurrentBrush();
  if (brush.style() == Qt::NoBrush) return;
  FPainter.setTransform(QTransform());
  FTransformSet = false;
  brush.setTransform(QTransform());
  TDirectFill target;
  const bool direct = DirectFill(brush, target);
  // The scanline filler is tried first, writing straight into the device's pixels when DirectFill
  // gives a target; the painter fills only when it declines.
  if (FillByScanlines(FPainter, TFigure(device), brush, direct ? &target : nullptr)) return;
  FPainter.fillPath(device, brush);
}

bool TCanvas::StrokePath() {
  if (FPathState != TPathState::Closed) return false;
  // The path is in device units: stroke it there, the pen scaled as the
  // transform would have scaled it. A device only moved from the logical units
  // (the common case) gives the logical path at once, as mapping it back would;
  // one figure of straight lines is then stroked from its points.
  const QTransform toLogical = DeviceTransform().inverted();
  // With a pure translation the logical path is the device path moved back, e.g. a device offset
  // of (10,20) maps device point (15,25) to logical (5,5).
  const bool shifted = toLogical.type() <= QTransform::TxTranslate;
  const QPointF shift = shifted ? QPointF(toLogical.dx(), toLogical.dy()) : QPointF();
  // The buffer is kept per thread and reused, so strokes in a row need not allocate it again.
  thread_local std::vector<QPointF> polygon;
  bool closed = false;
  const bool onePolygon = shifted && TakeOnePolygon(shift, polygon, closed);
  QPainterPath path;
  // TakeOnePolygon leaves the path in place when it refuses, so this fallback still finds it;
  // either way the path is consumed before drawing begins, even if nothing is then drawn.
  if (!onePolygon) TakeClosedPath(path, shift);
  if (!BeginPathDrawing()) return true;
  const TStroke& stroke = CurrentStroke();
  if (stroke.None) return true;
  // Drawing between paints shows again only the part the stroke reached.
  const QRectF bounds = onePolygon ? BoundsOf(polygon) : (shifted ? path : toLogical.map(path)).controlPointRect();
  // Only the point list is checked against the clip, widened by how far the pen reaches beyond the
  // line.
  if (onePolygon && PointsMissClip(polygon, StrokeReach(stroke))) {
    EndOfCall(bounds, true);
    return true;
  }
  UseClip();
  if (onePolygon)
    StrokeLogicalPath(TFigure(polygon.data(), int(polygon.size()), closed,
                              FPolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill),
                      stroke);
  else
    StrokeLogicalPath(shifted ? path : toLogical.map(path), stroke);
  EndOfCall(bounds, true);
  return true;
}

// False only when there is no finished path; once taken, the path is gone even if drawing cannot
// begin.
bool TCanvas::FillPath() {
  QPainterPath device;
  if (!TakeClosedPath(device)) return false;
  if (!BeginPathDrawing()) return true;
  UseClip();
  FillDevicePath(device);
  EndOfDeviceCall(device);
  return true;
}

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
    // Each figure is rebuilt: the previous one is closed when the next MoveTo starts it, and a
    // curve takes its two following elements, so a curve cut short at the end of the path is
    // dropped.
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
    // The repaint area is widened by the pen's reach; without a pen the default reach is used.
    EndOfDeviceCall(device, StrokeReach(stroke));
    return true;
  }
  EndOfDeviceCall(device);
  return true;
}

// Each Bezier triple becomes the line points from FlattenCubic, starting at the previous point;
// the close flag of the triple's last point moves to the last line point. A Bezier with no point
// before it or fewer than two after it is copied unchanged.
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
  QPen pen = stroke.QtPen();
  // A cosmetic pen widens by one device pixel; otherwise the logical width is scaled to device
  // units.
  double scale = TransformScale(DeviceTransform());
  pen.setWidthF(stroke.Cosmetic ? 1.0 : stroke.Width * scale);
  QPainterPathStroker stroker(pen);
  // simplified merges the overlaps that joins and crossings leave in the outline.
  QPainterPath widened = stroker.createStroke(PathAsQt()).simplified();
  FPath.clear();
  for (const QPolygonF& poly : widened.toSubpathPolygons()) {
    if (poly.size() < 2) continue;
    size_t start = FPath.size();
    int n = int(poly.size());
    // A polygon that repeats its first point drops the repeat, e.g. five points with first equal
    // to last become four: a MOVETO, three LINETOs, the last marked closed.
    if (n > 2 && poly.first() == poly.last()) --n;
    for (int i = 0; i < n; ++i) FPath.push_back({poly[i], i == 0 ? PT_MOVETO : PT_LINETO});
    if (FPath.size() > start + 1) FPath.back().Type |= PT_CLOSEFIGURE;
  }
  return true;
}

// The output vectors are cleared first, so a path that is not finished yields empty vectors and
// -1; points come back in logical units, rounded.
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

int TCanvas::GetPath(TPoint* points, uint8_t* types, int count) {
  if (FPathState != TPathState::Closed) return -1;
  // A count of zero asks for the number of points; a smaller nonzero buffer fails with -1, and
  // either pointer may be null to skip that array.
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

std::unique_ptr<TRegion> TCanvas::PathToRegion() {
  QPainterPath device;
  if (!TakeClosedPath(device)) return nullptr;
  // The fill rule is copied from the device path so the region fills as the path did.
  QPainterPath logical = DeviceTransform().inverted().map(device);
  logical.setFillRule(device.fillRule());
  return std::make_unique<TRegion>(logical);
}

// ---------------------------------------------------------------------------
// Regions and clipping

bool TCanvas::FillRgn(const TRegion& region, const TBrush& brush) {
  // The region's own polygon is passed along; when it has none, the region's path is filled
  // instead.
  return FillRegionOrPolygon(&region, region.Polygon(), region.FillRule(), brush);
}

bool TCanvas::FillPolygonRgn(const TPoint* points, int count, int fillMode, const TBrush& brush) {
  const Qt::FillRule rule = fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
  // Kept by the thread, as the shapes fill one after another with no region of their own.
  thread_local std::vector<QPointF> polygon;
  canvasdetail::PolygonRgnPoints(points, count, polygon);
  // With no points, the call still goes through an empty region, so painting begins and ends as
  // for any fill.
  if (polygon.empty()) return FillRgn(TRegion(std::vector<QPointF>(), rule), brush);
  return FillRegionOrPolygon(nullptr, &polygon, rule, brush);
}

bool TCanvas::FillRegionOrPolygon(const TRegion* region, const std::vector<QPointF>* polygon, Qt::FillRule rule,
                                  const TBrush& brush) {
  // A polygon, when given, wins over the region, so region must be non-null whenever polygon is
  // null.
  if (!Begin()) return false;
  SyncBackground();
  UseClip();
  SetComposition(QPainter::CompositionMode_SourceOver);
  const QBrush b = FillBrush(brush);
  if (b.style() != Qt::NoBrush) {
    if (polygon) {
      // A polygon wholly outside the clip is not drawn, yet its box is still reported as drawn.
      if (PointsMissClip(*polygon, 1)) {
        EndOfCall(BoundsOf(*polygon), false);
        return true;
      }
      FillLogicalPath(TFigure(polygon->data(), int(polygon->size()), true, rule), b);
      EndOfCall(BoundsOf(*polygon), false);
      return true;
    }
    FillLogicalPath(region->Path(), b);
    EndOfCall(region->Path().controlPointRect(), false);
    return true;
  }
  // A brush that paints nothing still ends the call and reports success.
  EndOfCall();
  return true;
}

bool TCanvas::FillRgn(const TRegion& region, TColor color, TBrushStyle style) {
  TBrush brush;
  brush.SetColor(color);
  brush.SetStyle(style);
  return FillRgn(region, brush);
}

bool TCanvas::FrameRgn(const TRegion& region, const TBrush& brush, int width, int height) {
  QRegion r = region.ToQRegion();
  // inner keeps what stays inside when moved by the frame size in all four directions; for a 10 by
  // 10 square with width 2 and height 1, inner spans x 2 to 8 and y 1 to 9, and the frame is the
  // rest.
  QRegion inner = r & r.translated(width, 0) & r.translated(-width, 0) & r.translated(0, height) &
                  r.translated(0, -height);
  QPainterPath frame;
  frame.addRegion(r - inner);
  return FillRgn(TRegion(frame), brush);
}

bool TCanvas::InvertRgn(const TRegion& region) {
  if (!Begin()) return false;
  UseClip();
  // NotDestination ignores the source colour, so the black brush only sets which pixels are
  // inverted.
  SetComposition(QPainter::RasterOp_NotDestination);
  FillLogicalPath(region.Path(), Qt::black);
  EndOfCall(region.Path().controlPointRect(), false);
  return true;
}

namespace {

QPainterPath RectPath(const QRect& r) {
  QPainterPath path;
  // An empty rectangle gives an empty path; the width and height make the path cover the
  // rectangle's whole last column and row.
  if (!r.isEmpty()) path.addRect(QRectF(r.left(), r.top(), r.width(), r.height()));
  return path;
}

// a and b intersected; two rectangles of whole pixels give the rectangle they share.
QPainterPath Intersected(const QPainterPath& a, const QPainterPath& b) {
  QRect ra, rb;
  if (IsPixelRect(a, ra) && IsPixelRect(b, rb)) return RectPath(ra & rb);
  return a.intersected(b);
}

}  // namespace

QPainterPath TCanvas::WithinSystemClip(const QPainterPath& clip) const {
  return FSystemClip ? Intersected(clip, RectPath(*FSystemClip)) : clip;
}

void TCanvas::SetSystemClip(const QRect* device) {
  // A null rectangle removes the system clip but leaves the current clip as it is; a given one
  // narrows any clip already set, or becomes the clip.
  ClipChanged();
  FClipIsSystem = false;
  FSystemClip.reset();
  if (!device) return;
  FSystemClip = *device;
  FClip = FHasClip ? WithinSystemClip(FClip) : RectPath(*device);
  FHasClip = true;
}

int TCanvas::SelectClipRgn(const TRegion* region) {
  // NULLREGION is returned only for a system clip that is empty.
  const int none = FSystemClip && FSystemClip->isEmpty() ? NULLREGION : SIMPLEREGION;
  // Shapes drop their clip after every fill: when none was set since, the clip
  // stays as it is, and so does the painter's.
  if (!region && FClipIsSystem) return none;
  ClipChanged();
  if (!region) {
    // What is left is the system clip, if a paint set one.
    FHasClip = FSystemClip.has_value();
    FClip = FSystemClip ? RectPath(*FSystemClip) : QPainterPath();
    FClipIsSystem = true;
    return none;
  }
  FClipIsSystem = false;
  FHasClip = true;
  // The region is mapped to device units; Intersected can return a path from RectPath with the
  // default fill rule, so the region's rule is put back.
  FClip = DeviceTransform().map(region->Path());
  FClip.setFillRule(region->Path().fillRule());
  if (FSystemClip) {
    const Qt::FillRule rule = FClip.fillRule();
    FClip = WithinSystemClip(FClip);
    FClip.setFillRule(rule);
  }
  QRect device;
  return ClipKind(device);
}

int TCanvas::IntersectClipRect(int left, int top, int right, int bottom) {
  // Corners are ordered first, so a reversed rectangle clips as the normal one.
  Normalize(left, top, right, bottom);
  QPainterPath rect;
  rect.addRect(RectOf(left, top, right, bottom));
  rect = DeviceTransform().map(rect);
  FClip = FHasClip ? Intersected(FClip, rect) : rect;
  FHasClip = true;
  FClipIsSystem = false;
  ClipChanged();
  QRect device;
  return ClipKind(device);
}

int TCanvas::ExcludeClipRect(int left, int top, int right, int bottom) {
  Normalize(left, top, right, bottom);
  QPainterPath rect;
  rect.addRect(RectOf(left, top, right, bottom));
  rect = DeviceTransform().map(rect);
  QPainterPath base = FClip;
  // With no clip yet, the excluded rectangle is cut from the whole device, or from a square two
  // million units wide around the origin when painting cannot begin.
  if (!FHasClip) {
    base = QPainterPath();
    if (Begin())
      base.addRect(QRectF(0, 0, FDevice->width(), FDevice->height()));
    else
      base.addRect(QRectF(-1e6, -1e6, 2e6, 2e6));
  }
  FClip = base.subtracted(rect);
  FHasClip = true;
  FClipIsSystem = false;
  ClipChanged();
  QRect device;
  return ClipKind(device);
}

int TCanvas::GetClipBox(TRect& box) {
  QRect device;
  int kind = SIMPLEREGION;
  // With no clip the box is the device; an empty result zeroes box and gives NULLREGION.
  if (FHasClip) {
    kind = ClipKind(device);
    if (Begin()) device &= QRect(0, 0, FDevice->width(), FDevice->height());
  } else if (Begin()) {
    device = QRect(0, 0, FDevice->width(), FDevice->height());
  }
  if (device.isEmpty()) {
    box = TRect{};
    return NULLREGION;
  }
  // A device box (0,0,100,50) under a translation of (10,0) gives a logical box from (-10,0) to
  // (90,50).
  QRectF logical = DeviceTransform().inverted().mapRect(QRectF(device));
  box = TRect{Round(logical.left()), Round(logical.top()), Round(logical.right()), Round(logical.bottom())};
  return kind;
}

bool TCanvas::DeviceBounds(TRect& logical) {
  // False whenever the bounds cannot be given in whole logical units.
  if (!Begin()) return false;
  // Vector devices (printers, metafiles) keep what lies beyond their page.
  const QPaintEngine* engine = FPainter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return false;
  const QTransform& t = DeviceTransform();
  if (t.type() > QTransform::TxTranslate) return false;
  // Floor and ceil keep every touched pixel, e.g. an offset of 2.5 on a 100-pixel-wide device
  // gives left -3 and right 98.
  logical = TRect{int(std::floor(-t.dx())), int(std::floor(-t.dy())), int(std::ceil(FDevice->width() - t.dx())),
                  int(std::ceil(FDevice->height() - t.dy()))};
  return true;
}

TRect TCanvas::ClipRect() {
  TRect r;
  // The region kind is dropped; a null clip gives an all-zero rectangle.
  GetClipBox(r);
  return r;
}

int TCanvas::ClipKind(QRect& device) {
  bool pixelRect = false;
  const QRect& pixels = ClipPixels(pixelRect);
  // A rectangle of whole pixels that the rasterizing would not cut is its own
  // region: a paint sets one for each part it paints, and asks for it again.
  const QRect window(-kRegionPixelReach, -kRegionPixelReach, 2 * kRegionPixelReach, 2 * kRegionPixelReach);
  // A whole-pixel rectangle within the window is answered without building a region.
  if (pixelRect && window.contains(pixels)) {
    device = pixels;
    return SIMPLEREGION;
  }
  const TRegion clip(FClip);
  const TRect b = clip.Box();
  // The region's box has exclusive right and bottom edges while QRect's are inclusive: a box
  // 0,0,10,10 becomes a QRect of 10 by 10.
  device = QRect(QPoint(b.Left, b.Top), QPoint(b.Right - 1, b.Bottom - 1));
  return clip.Kind();
}

const QRect& TCanvas::ClipPixels(bool& isPixelRect) {
  // The answer is cached until FClipKnown is cleared; with no clip FClipRect is not recomputed and
  // isPixelRect is false.
  if (!FClipKnown) {
    FClipIsPixelRect = FHasClip && IsPixelRect(FClip, FClipRect);
    if (FHasClip && !FClipIsPixelRect) {
      // The pixels whose centres the clip takes lie within its box.
      const QRectF box = FClip.boundingRect();
      const double l = std::floor(box.left()), t = std::floor(box.top());
      // The box is floored, ceiled and clamped to a billion either way so the int conversion
      // cannot overflow; a box from (0.3,0.3) to (4.6,2.2) gives corners (0,0) and (5,3).
      FClipRect = box.isEmpty() ? QRect() : QRect(QPoint(int(std::max(l, -1e9)), int(std::max(t, -1e9))),
                                                  QPoint(int(std::min(std::ceil(box.right()), 1e9)),
                                                         int(std::min(std::ceil(box.bottom()), 1e9))));
    }
    FClipKnown = true;
  }
  isPixelRect = FClipIsPixelRect;
  return FClipRect;
}

bool TCanvas::MissesClip(double left, double top, double right, double bottom, int reach) {
  const QImage* image = DeviceQImage();
  // A device that is not an image, or a transform beyond translation, gives false, meaning the
  // shape may be drawn.
  if (!image) return false;
  const QTransform& t = DeviceTransform();
  if (t.type() > QTransform::TxTranslate) return false;
  QRect box = image->rect();
  if (FHasClip) {
    bool pixelRect = false;
    box &= ClipPixels(pixelRect);
  }
  if (box.isEmpty()) return true;
  // Pixels are taken by their centres: a pixel reached lies within reach of the box
  // moved onto the device, and one more covers the rounding of the move.
  const double r = reach + 1.0;
  // box.right() is the last pixel column inclusive, hence the added one; with reach 0 and no
  // offset, a shape ending at x -2 misses a box starting at 0.
  return right + t.dx() + r < box.left() || left + t.dx() - r > box.right() + 1.0 ||
         bottom + t.dy() + r < box.top() || top + t.dy() - r > box.bottom() + 1.0;
}

namespace {

double XOf(const TPoint& p) { return p.X; }
double YOf(const TPoint& p) { return p.Y; }
double XOf(const QPointF& p) { return p.x(); }
double YOf(const QPointF& p) { return p.y(); }

// The box around the points; false for none, or for any not finite.
template <class TPt>
bool BoxOfPoints(std::span<const TPt> points, double& left, double& top, double& right, double& bottom) {
  // The box still spans every point, but any infinite or NaN coordinate makes the result false so
  // no clip test rests on it.
  if (points.empty()) return false;
  left = right = XOf(points[0]);
  top = bottom = YOf(points[0]);
  bool finite = true;
  for (const TPt& p : points) {
    const double x = XOf(p), y = YOf(p);
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
    finite = finite && std::isfinite(x) && std::isfinite(y);
  }
  return finite;
}

}  // namespace

bool TCanvas::PointsMissClip(const TPoint* points, int count, int reach) {
  double left, top, right, bottom;
  // The count is checked first so no span is made over a null or negative range.
  return count > 0 && BoxOfPoints(std::span(points, size_t(count)), left, top, right, bottom) &&
         MissesClip(left, top, right, bottom, reach);
}

bool TCanvas::PointsMissClip(const std::vector<QPointF>& points, int reach) {
  double left, top, right, bottom;
  return BoxOfPoints(std::span(points), left, top, right, bottom) && MissesClip(left, top, right, bottom, reach);
}

// No pen reaches nothing and a cosmetic pen two pixels; otherwise the width times the factor,
// rounded up, plus two, capped at a million.
int TCanvas::StrokeReach(const TStroke& stroke) const {
  if (stroke.None) return 0;
  if (stroke.Cosmetic) return 2;
  // Half the width around the line, a square end's corner a little further, and a
  // miter's point up to the miter limit times the width.
  const double factor = stroke.Geometric && stroke.Join == PS_JOIN_MITER ? std::max(1.0f, FMiterLimit) : 1.0;
  // A geometric miter pen of width 3 with miter limit 10 reaches 32; with another join it reaches
  // 5.
  return int(std::min(1e6, std::ceil(stroke.Width * factor))) + 2;
}

bool TCanvas::RectVisible(const TRect& rect) {
  // Reversed corners are ordered; whenever MissesClip cannot decide, the rectangle counts as
  // visible.
  const double left = std::min(rect.Left, rect.Right), right = std::max(rect.Left, rect.Right);
  const double top = std::min(rect.Top, rect.Bottom), bottom = std::max(rect.Top, rect.Bottom);
  return !MissesClip(left, top, right, bottom, 0);
}

bool TCanvas::PtVisible(int x, int y) {
  QPointF d = DeviceTransform().map(QPointF(x, y));
  // The point is judged by the centre of its pixel, e.g. device point (3.7,-0.2) tests (3.5,-0.5),
  // which lies above the device.
  QPointF centre(std::floor(d.x()) + 0.5, std::floor(d.y()) + 0.5);
  if (FHasClip && !FClip.contains(centre)) return false;
  // Without a device to paint on, no point is visible.
  if (Begin()) return centre.x() >= 0 && centre.y() >= 0 && centre.x() < FDevice->width() && centre.y() < FDevice->height();
  return false;
}
