// TCanvas drawing calls: lines under the pixel rules described in Canvas.cpp,
// figures, rectangles, pixels and images.
#include "graphics/Canvas.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "graphics/Bitmap.h"
#include "graphics/CanvasDetail.h"
#include "graphics/OutlineCache.h"

using namespace canvasdetail;

// ---------------------------------------------------------------------------
// Whole-pixel rectangles

namespace {

// Rectangles of logical pixels moved by a whole-pixel shift onto the device.
void WriteRects(const QVector<QRect>& rects, QPoint shift, const TDirectFill& target) {
  const QRect& clip = target.Clip;
  for (const QRect& r : rects) {
    const int64_t left = std::max<int64_t>(int64_t(r.left()) + shift.x(), clip.left());
    const int64_t right = std::min<int64_t>(int64_t(r.right()) + shift.x(), clip.right());
    const int64_t top = std::max<int64_t>(int64_t(r.top()) + shift.y(), clip.top());
    const int64_t bottom = std::min<int64_t>(int64_t(r.bottom()) + shift.y(), clip.bottom());
    for (int64_t y = top; y <= bottom && left <= right; ++y) {
      uint32_t* line = reinterpret_cast<uint32_t*>(target.Bits + qsizetype(y) * target.Stride);
      std::fill(line + left, line + right + 1, target.Pixel);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Drawing primitives

void TCanvas::FillLogicalPath(const TFigure& figure, const QBrush& brush) {
  UseTransform(false);
  TDirectFill target;
  const bool direct = DirectFill(brush, target);
  FillKeptOutline(FPainter, figure, nullptr, 0, brush, direct ? &target : nullptr);
}

void TCanvas::StrokeLogicalPath(const TFigure& figure, const TStroke& stroke) {
  // Wide pens of round or bevel joins fill their kept outline, which a polygon
  // finds by its points; the other strokes need the path itself.
  if (!stroke.Cosmetic && !(stroke.Geometric && stroke.Join == PS_JOIN_MITER)) {
    UseBackground(stroke);
    StrokeWidePath(figure, stroke);
    return;
  }
  const QPainterPath& path = figure.Path();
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
      if (pts.size() == 1) pts.push_back(TPoint{pts[0].X + 1, pts[0].Y});  // a dot
      PixelLines(pts.data(), int(pts.size()), stroke, stroke.Style);
    }
    return;
  }
  // Every caller's gaps follow the canvas's background mode, not the last call's.
  UseBackground(stroke);
  if (stroke.Cosmetic) {
    UseTransform(false);
    FPainter.setPen(stroke.QtPen());
    FPainter.setBrush(Qt::NoBrush);
    FPainter.drawPath(path);
    return;
  }
  if (stroke.Geometric && stroke.Join == PS_JOIN_MITER) {
    // Qt clips long miters; GDI bevels them instead, corner by corner.
    QPainterPath wedges;
    bool anyMiter = false;
    bool anyBevel = MiterWedges(path, stroke.Width, FMiterLimit, wedges, anyMiter);
    if (anyBevel) {
      QPen bevel = stroke.QtPen();
      bevel.setJoinStyle(Qt::BevelJoin);
      if (!anyMiter) {
        StrokeWidePath(path, bevel);
        return;
      }
      QPainterPathStroker stroker(bevel);
      QPainterPath outline = stroker.createStroke(path).united(wedges);
      outline.setFillRule(Qt::WindingFill);
      UseTransform(true);
      FPainter.fillPath(outline, stroke.Color);
      return;
    }
  }
  // A mitred pen is stroked from the path, not through the figure's points, whose
  // quicker routes serve round and bevel joins.
  StrokeWidePath(TFigure(path), stroke);
}

// Qt's own stroking first trims the figure to the device, which moves where the
// sides of a joint meet: a corner pixel of a thin pen then comes and goes with the
// size of the bitmap, and partial repaints stop matching full ones. On pixels the
// outline is therefore made without regard to the device, and filled; vector
// devices (printers, metafiles) keep the line as a line with its pen.
void TCanvas::StrokeWidePath(const TFigure& figure, const QPen& pen) {
  UseTransform(true);
  const QPaintEngine* engine = FPainter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) {
    FPainter.setPen(pen);
    FPainter.setBrush(Qt::NoBrush);
    FPainter.drawPath(figure.Path());
    return;
  }
  FillWideOutline(figure, pen, pen.brush());
}

void TCanvas::StrokeWidePath(const TFigure& figure, const TStroke& stroke) {
  const QPaintEngine* engine = FPainter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return StrokeWidePath(figure, stroke.QtPen());
  UseTransform(true);
  FStrokeBrush.setColor(stroke.Color);
  FillWideOutline(figure, OutlinePen(stroke), FStrokeBrush);
}

void TCanvas::FillWideOutline(const TFigure& figure, const QPen& pen, const QBrush& colour) {
  // Curves are flattened as finely as the painter would at this scale.
  const double scale = TransformScale(DeviceTransform());
  // The stroker's own threshold where the scale gives none.
  const double threshold = scale > 0 ? 0.25 / scale : QPainterPathStroker().curveThreshold();
  auto fill = [&](const QPen& p, const QBrush& brush) {
    TDirectFill target;
    const bool direct = DirectFill(brush, target);
    FillKeptOutline(FPainter, figure, &p, threshold, brush, direct ? &target : nullptr);
  };
  // Dashes on an opaque background: the whole line in the background colour
  // first, the dashes over it, as the painter does it for a dashed pen.
  if (pen.style() != Qt::SolidLine && FPainter.backgroundMode() == Qt::OpaqueMode) {
    QPen solid = pen;
    solid.setStyle(Qt::SolidLine);
    fill(solid, FPainter.background());
  }
  fill(pen, colour);
}

const QPen& TCanvas::OutlinePen(const TStroke& stroke) {
  stroke.ShapeWidePen(FOutlinePen);
  return FOutlinePen;
}

bool canvasdetail::IsPixelRect(const QPainterPath& path, QRect& rect) {
  const int n = path.elementCount();
  if (n < 4 || n > 5) return false;
  const QRectF box = path.controlPointRect();
  if (box.left() != std::floor(box.left()) || box.top() != std::floor(box.top()) ||
      box.right() != std::floor(box.right()) || box.bottom() != std::floor(box.bottom()))
    return false;
  if (n == 5 && (path.elementAt(4).x != path.elementAt(0).x || path.elementAt(4).y != path.elementAt(0).y))
    return false;
  // Four different corners of the box joined by sides along the axes.
  int corners = 0;
  for (int i = 0; i < n; ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (i == 0 ? !e.isMoveTo() : !e.isLineTo()) return false;
    if (i == 4) break;
    if ((e.x != box.left() && e.x != box.right()) || (e.y != box.top() && e.y != box.bottom())) return false;
    const QPainterPath::Element next = path.elementAt((i + 1) % 4);
    if ((e.x != next.x) == (e.y != next.y)) return false;
    corners |= 1 << ((e.x == box.left() ? 0 : 1) + (e.y == box.top() ? 0 : 2));
  }
  if (corners != 15) return false;
  rect = QRect(QPoint(int(box.left()), int(box.top())), QPoint(int(box.right()) - 1, int(box.bottom()) - 1));
  return true;
}

bool TCanvas::DirectTarget(TDirectFill& target) {
  if (FComposition != QPainter::CompositionMode_SourceOver && FComposition != QPainter::CompositionMode_Source)
    return false;
  if (FPainter.opacity() != 1.0) return false;
  QImage* image = DeviceQImage();
  if (!image) return false;
  const QImage::Format format = image->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied)
    return false;
  target.Clip = image->rect();
  if (FPainter.hasClipping()) {
    bool pixelRect = false;
    const QRect& clip = ClipPixels(pixelRect);
    if (!FHasClip || !pixelRect) return false;
    target.Clip &= clip;
  }
  // The buffer the painter writes into; bits() could detach the image from it.
  target.Bits = const_cast<uchar*>(image->constBits());
  target.Stride = image->bytesPerLine();
  return true;
}

bool TCanvas::DirectFill(const QBrush& brush, TDirectFill& target) {
  return brush.style() == Qt::SolidPattern && DirectFill(brush.color(), target);
}

bool TCanvas::DirectFill(const QColor& colour, TDirectFill& target) {
  if (colour.alpha() != 255) return false;
  if (!DirectTarget(target)) return false;
  target.Pixel = colour.rgba();
  return true;
}

void TCanvas::UseBackground(const TStroke& stroke) {
  if (FBkMode == OPAQUE && stroke.Dashed()) {
    FPainter.setBackgroundMode(Qt::OpaqueMode);
    FPainter.setBackground(ToQColor(FBkColor));
  } else {
    FPainter.setBackgroundMode(Qt::TransparentMode);
  }
}

bool TCanvas::PixelExact() const {
  DeviceTransform();
  return FXformExact;
}

// Thin lines pixel by pixel: each segment leaves out its last pixel whichever way
// it runs, and dashes count pixels along the line, continuing from segment to
// segment. The pixels go out as runs in one call per colour.
void TCanvas::PixelLines(const TPoint* points, int count, const TStroke& stroke, uint32_t style) {
  thread_local QVector<QRect> on, off;
  on.clear();
  off.clear();
  QVector<qreal> dashes = CosmeticDashes(style);
  int dashIndex = 0;
  int dashLeft = dashes.isEmpty() ? 0 : int(dashes[0]);
  // The run being gathered, from (left, top) to (right, bottom) inclusive: a row
  // of pixels or a column, each pixel next to the last.
  int left = 0, top = 0, right = 0, bottom = 0;
  bool anyRun = false, runOn = true, runHorizontal = true;
  auto flush = [&]() {
    if (!anyRun) return;
    (runOn ? on : off).append(QRect(QPoint(left, top), QPoint(right, bottom)));
    anyRun = false;
  };
  auto plot = [&](int x, int y, bool isOn, bool horizontal) {
    if (anyRun && isOn == runOn && horizontal == runHorizontal) {
      if (horizontal && y == top && (x == right + 1 || x == left - 1)) {
        left = std::min(left, x), right = std::max(right, x);
        return;
      }
      if (!horizontal && x == left && (y == bottom + 1 || y == top - 1)) {
        top = std::min(top, y), bottom = std::max(bottom, y);
        return;
      }
    }
    flush();
    left = right = x;
    top = bottom = y;
    anyRun = true;
    runOn = isOn;
    runHorizontal = horizontal;
  };
  for (int i = 0; i + 1 < count; ++i) {
    const TPoint from = ClampToPixelRange(points[i]), to = ClampToPixelRange(points[i + 1]);
    int x0 = from.X, y0 = from.Y, x1 = to.X, y1 = to.Y;
    int64_t adx = std::abs(int64_t(x1) - x0), ady = std::abs(int64_t(y1) - y0);
    int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    bool xMajor = adx >= ady;
    int64_t n = std::max(adx, ady);
    int64_t twiceMinor = 2 * std::min(adx, ady);
    // The minor coordinate is the nearest to the ideal line, halves away from
    // the start: minor(k) = floor((2 k |minor| + n) / 2n), kept incrementally.
    int64_t error = n;
    int minor = 0;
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
      if (!dashes.isEmpty() && --dashLeft <= 0) {
        dashIndex = (dashIndex + 1) % int(dashes.size());
        dashLeft = int(dashes[dashIndex]);
      }
    }
  }
  flush();
  auto paint = [this](const QVector<QRect>& runs, const QColor& colour) {
    if (runs.isEmpty()) return;
    TDirectFill target;
    if (DirectFill(colour, target)) {
      // Only drawn under a whole-pixel shift.
      const QTransform& t = DeviceTransform();
      WriteRects(runs, QPoint(int(t.dx()), int(t.dy())), target);
      return;
    }
    UseTransform(false);
    FPainter.setPen(Qt::NoPen);
    FPainter.setBrush(colour);
    FPainter.drawRects(runs.constData(), int(runs.size()));
  };
  paint(on, stroke.Color);
  if (FBkMode == OPAQUE) paint(off, ToQColor(FBkColor));
}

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
  FFigureOpen = false;
}

size_t TCanvas::StraightFigureEnd(size_t start) const {
  if (FPath[start].Type != PT_MOVETO) return start;
  size_t end = start + 1;
  while (end < FPath.size() && FPath[end].Type == PT_LINETO) ++end;
  if (end < FPath.size() && FPath[end].Type == (PT_LINETO | PT_CLOSEFIGURE)) ++end;
  const bool figureEnds = end == FPath.size() || (FPath[end].Type & ~PT_CLOSEFIGURE) == PT_MOVETO;
  return end > start + 1 && figureEnds ? end : start;
}

QPainterPath TCanvas::PathAsQt(QPointF shift) const {
  QPainterPath path;
  path.setFillRule(FPolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  const bool moved = !shift.isNull();
  auto at = [&](const TPathPoint& p) { return moved ? QPointF(p.P.x() + shift.x(), p.P.y() + shift.y()) : p.P; };
  thread_local QPolygonF lines;  // kept between calls: clearing keeps its room
  for (size_t i = 0; i < FPath.size(); ++i) {
    const TPathPoint& p = FPath[i];
    uint8_t kind = p.Type & ~PT_CLOSEFIGURE;
    bool close = (p.Type & PT_CLOSEFIGURE) != 0;
    // A figure of straight lines goes in at once: the same elements as point by
    // point (lineTo leaves out repeated points), without the checks each lineTo makes.
    if (const size_t end = StraightFigureEnd(i); end > i) {
      lines.clear();
      for (size_t k = i; k < end; ++k)
        if (k == i || FPath[k - 1].P != FPath[k].P) lines.append(at(FPath[k]));
      path.addPolygon(lines);
      if (FPath[end - 1].Type & PT_CLOSEFIGURE) path.closeSubpath();
      i = end - 1;
      continue;
    }
    if (kind == PT_MOVETO) {
      path.moveTo(at(p));
    } else if (kind == PT_LINETO) {
      path.lineTo(at(p));
    } else if (kind == PT_BEZIERTO && i + 2 < FPath.size()) {
      path.cubicTo(at(p), at(FPath[i + 1]), at(FPath[i + 2]));
      i += 2;
      close = (FPath[i].Type & PT_CLOSEFIGURE) != 0;
    }
    if (close) path.closeSubpath();
  }
  return path;
}

void TCanvas::MoveTo(int x, int y) {
  FPenPos = TPoint{x, y};
  FFigureOpen = false;
}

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
  if (InPath()) {
    QTransform t = DeviceTransform();
    if (!FFigureOpen) FPath.push_back({t.map(QPointF(FPenPos.X, FPenPos.Y)), PT_MOVETO});
    FPath.push_back({t.map(QPointF(x, y)), PT_LINETO});
    FFigureOpen = true;
    FPenPos = TPoint{x, y};
    return;
  }
  TPoint from = FPenPos;
  FPenPos = TPoint{x, y};
  const TStroke* pen = BeginStroke();
  if (!pen) return;
  const TStroke& stroke = *pen;
  if (stroke.Cosmetic && PixelExact()) {
    TPoint line[2] = {from, TPoint{x, y}};
    PixelLines(line, 2, stroke, stroke.Style);
  } else if (stroke.Cosmetic) {
    UseBackground(stroke);
    UseTransform(false);
    FPainter.setPen(stroke.QtPen());
    FPainter.drawLine(QPointF(from.X, from.Y), QPointF(x, y));
  } else if (!(from == TPoint{x, y})) {
    // A segment is known by its two points: the outline kept for it is found by
    // them, and no path is made (lines of shapes are drawn segment by segment).
    const QPointF ends[2] = {QPointF(from.X, from.Y), QPointF(x, y)};
    StrokeLogicalPath(TFigure(ends, 2, false, Qt::OddEvenFill), stroke);
  } else {
    QPainterPath path(QPointF(from.X, from.Y));
    path.lineTo(x, y);
    StrokeLogicalPath(path, stroke);
  }
  const TPoint ends[2] = {from, TPoint{x, y}};
  EndOfCall(ends, 2, true);
}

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
  if (stroke.None || stroke.Cosmetic) {
    // One call for fill and thin outline: the fast path of rubber bands and grids.
    if (!stroke.None) UseBackground(stroke);
    UseTransform(false);
    FPainter.setPen(stroke.None ? QPen(Qt::NoPen) : stroke.QtPen());
    FPainter.setBrush(CurrentBrush());
    FPainter.drawRect(inner);
    EndOfCall(RectOf(x1, y1, x2, y2), true);
    return;
  }
  QPainterPath fill;
  fill.addRect(inner);
  QPainterPath outline;
  if (stroke.InsideFrame) {
    int w = stroke.Width;
    QRectF frame(QPointF(x1 + (w - 1) / 2, y1 + (w - 1) / 2), QPointF(x2 - 1 - w / 2, y2 - 1 - w / 2));
    if (frame.width() < 0 || frame.height() < 0) {
      // Narrower than the pen: the whole box takes the pen colour.
      QPainterPath box;
      box.addRect(RectOf(x1, y1, x2, y2));
      FillLogicalPath(box, stroke.Color);
      EndOfCall(RectOf(x1, y1, x2, y2), true);
      return;
    }
    outline.addRect(frame);
  } else {
    outline.addRect(inner);
  }
  DrawFigure(fill, outline, true);
  EndOfCall(RectOf(x1, y1, x2, y2), true);
}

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
    FPainter.setPen(stroke.QtPen());
    FPainter.setBrush(CurrentBrush());
    FPainter.drawEllipse(inner);
    EndOfCall(RectOf(x1, y1, x2, y2), true);
    return;
  }
  QPainterPath outline = fill;
  if (!stroke.None && stroke.InsideFrame) {
    int w = stroke.Width;
    QRectF frame(QPointF(x1 + (w - 1) / 2, y1 + (w - 1) / 2), QPointF(x2 - 1 - w / 2, y2 - 1 - w / 2));
    outline = QPainterPath();
    if (frame.width() >= 0 && frame.height() >= 0) outline.addEllipse(frame);
  }
  DrawFigure(fill, outline, true);
  EndOfCall(RectOf(x1, y1, x2, y2), true);
}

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
  EndOfCall(RectOf(x1, y1, x2, y2), true);
}

void TCanvas::Polygon(const TPoint* points, int count) {
  if (!points || count < 2) return;
  const QTransform& device = DeviceTransform();
  if (InPath() && device.type() < QTransform::TxProject) {
    // Straight into the path, as a closed figure goes there from a painter path:
    // the closing line is implied, so a last point on the first one is dropped
    // (kept when the figure would have no other).
    const size_t start = FPath.size();
    FPath.reserve(start + size_t(count));
    const bool shift = device.type() <= QTransform::TxTranslate;  // as map() works it out, inline
    for (int i = 0; i < count; ++i) {
      const QPointF p(points[i].X, points[i].Y);
      FPath.push_back({shift ? QPointF(p.x() + device.dx(), p.y() + device.dy()) : device.map(p),
                       uint8_t(i == 0 ? PT_MOVETO : PT_LINETO)});
    }
    if (count > 2 && points[count - 1] == points[0]) FPath.pop_back();
    FPath.back().Type |= PT_CLOSEFIGURE;
    FFigureOpen = false;
    return;
  }
  if (PointsMissClip(points, count, StrokeReach(CurrentStroke()))) {
    EndOfCall(points, count, true);
    return;
  }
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
  EndOfCall(points, count, true);
}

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
    thread_local std::vector<QPoint> buffer;
    buffer.resize(size_t(count));
    for (int i = 0; i < count; ++i) buffer[size_t(i)] = QPoint(points[i].X, points[i].Y);
    UseTransform(false);
    FPainter.setPen(stroke.QtPen());
    FPainter.drawPolyline(buffer.data(), count);
  } else {
    QPainterPath path(QPointF(points[0].X, points[0].Y));
    for (int i = 1; i < count; ++i) path.lineTo(points[i].X, points[i].Y);
    StrokeLogicalPath(path, stroke);
  }
  EndOfCall(points, count, true);
}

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
  EndOfCall(path.controlPointRect(), true);
}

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
  EndOfCall(path.controlPointRect(), true);
}

void TCanvas::ArcFigure(int kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Normalize(x1, y1, x2, y2);
  if (x2 == x1 || y2 == y1) return;
  QRectF box(QPointF(x1, y1), QPointF(x2 - 1, y2 - 1));
  QPointF c = box.center();
  double rx = std::max(box.width() / 2, 1e-9), ry = std::max(box.height() / 2, 1e-9);
  // Parametric angles of the two rays, counter-clockwise with y up as Qt counts them.
  auto angleOf = [&](int x, int y) {
    return std::atan2(-(y - c.y()) / ry, (x - c.x()) / rx) * 180.0 / M_PI;
  };
  double a3 = angleOf(x3, y3), a4 = angleOf(x4, y4);
  double sweep;
  if (FArcDirection == AD_CLOCKWISE) {
    sweep = a4 - a3;
    while (sweep >= -1e-9) sweep -= 360;
    while (sweep < -360) sweep += 360;
  } else {
    sweep = a4 - a3;
    while (sweep <= 1e-9) sweep += 360;
    while (sweep > 360) sweep -= 360;
  }
  QPainterPath path;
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
  EndOfCall(RectOf(x1, y1, x2, y2), true);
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
  EndOfCall(RectOf(l, t, rr, b), false);
}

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
  EndOfCall(RectOf(l, t, rr, b), false);
}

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
    if (box.bottom() != box.top() && (x + box.bottom()) % 2 == 0) dots << QRect(x, box.bottom(), 1, 1);
  }
  for (int y = box.top() + 1; y < box.bottom(); ++y) {
    if ((box.left() + y) % 2 == 0) dots << QRect(box.left(), y, 1, 1);
    if (box.right() != box.left() && (box.right() + y) % 2 == 0) dots << QRect(box.right(), y, 1, 1);
  }
  for (const QRect& d : dots) FPainter.fillRect(d, Qt::white);
  EndOfCall(RectOf(l, t, rr, b), false);
}
