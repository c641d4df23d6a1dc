#include "graphics/ScanlineFill.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QRect>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/OutlineCache.h"

namespace canvasdetail {

namespace {

std::atomic<TScanlineUse> Use{TScanlineUse::WhenFaster};
std::atomic<uint64_t> Fills{0};

// Positions are taken up to this many pixels from the origin: their 16.16 values,
// and the rasterizer's sums of them, then stay within 32 bits.
constexpr double kMaxPosition = 16384;

// An edge as the rasterizer keeps it: where it crosses the centre of its top row and
// the step to the next row, in 16.16 fixed point kept in 32 bits as it keeps them,
// and the rows whose centres it spans.
struct TEdge {
  uint32_t X;
  int32_t Slope;
  int32_t Top, Bottom;
  int32_t Winding;
};

// The rasterizer's conversion of a slope to 16.16: cut toward zero, and past the
// 32-bit range the value the processor's conversion gives for it.
int32_t SlopeToFixed(double slope) {
  const double v = slope * 65536.0;
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return int32_t(v);
}

// A product of two 16.16 values, as the rasterizer forms it in 64 bits and keeps 32.
uint32_t MultiplyFixed(int64_t a, int64_t b) { return uint32_t(uint64_t((a * b) >> 16)); }

// How far a flattened curve may stray from the true one, in the figure's own units:
// a quarter of a device pixel, by the larger scale of the transform, as the painter
// flattens the curves of what it fills.
double CurveThreshold(const QTransform& t) {
  double scale = 1;
  if (t.type() == QTransform::TxScale) {
    scale = std::max(std::abs(t.m11()), std::abs(t.m22()));
  } else if (t.type() > QTransform::TxScale) {
    // Rotated, then scaled when the columns differ more than the rows; the other way otherwise.
    const double x1 = t.m11() * t.m11() + t.m21() * t.m21(), y1 = t.m12() * t.m12() + t.m22() * t.m22();
    const double x2 = t.m11() * t.m11() + t.m12() * t.m12(), y2 = t.m21() * t.m21() + t.m22() * t.m22();
    scale = std::abs(x1 - y1) > std::abs(x2 - y2) ? std::sqrt(std::max(x1, y1)) : std::sqrt(std::max(x2, y2));
  }
  return scale == 0 ? 0.25 : 0.25 / scale;
}

// Adds the points a cubic curve from p[0] through p[1], p[2] to p[3] flattens into
// (p[0] left out), halving it until each part is within threshold of its chord, at
// most nine times, as the painter does before filling.
template <class F>
void FlattenCurve(const QPointF (&p)[4], double threshold, F&& add) {
  struct TCurve {
    double X1, Y1, X2, Y2, X3, Y3, X4, Y4;
  };
  TCurve curves[10];
  int levels[10];
  curves[0] = {p[0].x(), p[0].y(), p[1].x(), p[1].y(), p[2].x(), p[2].y(), p[3].x(), p[3].y()};
  levels[0] = 9;
  int top = 0;
  while (top >= 0) {
    TCurve& b = curves[top];
    const double y4y1 = b.Y4 - b.Y1, x4x1 = b.X4 - b.X1;
    double l = std::abs(x4x1) + std::abs(y4y1), d;
    if (l > 1.) {
      d = std::abs(x4x1 * (b.Y1 - b.Y2) - y4y1 * (b.X1 - b.X2)) + std::abs(x4x1 * (b.Y1 - b.Y3) - y4y1 * (b.X1 - b.X3));
    } else {
      d = std::abs(b.X1 - b.X2) + std::abs(b.Y1 - b.Y2) + std::abs(b.X1 - b.X3) + std::abs(b.Y1 - b.Y3);
      l = 1.;
    }
    if (d < threshold * l || levels[top] == 0) {
      add(b.X4, b.Y4);
      --top;
      continue;
    }
    // The first half goes on top of the stack, the second below it.
    const double x12 = (b.X1 + b.X2) * .5, y12 = (b.Y1 + b.Y2) * .5, x23 = (b.X2 + b.X3) * .5,
                 y23 = (b.Y2 + b.Y3) * .5, x34 = (b.X3 + b.X4) * .5, y34 = (b.Y3 + b.Y4) * .5;
    const double x123 = (x12 + x23) * .5, y123 = (y12 + y23) * .5, x234 = (x23 + x34) * .5, y234 = (y23 + y34) * .5;
    const double xm = (x123 + x234) * .5, ym = (y123 + y234) * .5;
    curves[top + 1] = {b.X1, b.Y1, x12, y12, x123, y123, xm, ym};
    curves[top] = {xm, ym, x234, y234, x34, y34, b.X4, b.Y4};
    levels[top + 1] = --levels[top];
    ++top;
  }
}

// The device points of the figure in 26.6 fixed point as the painter's outline
// holds them, figure by figure (starts gives where each begins), curves flattened as
// the painter flattens them; false for positions out of range.
bool DevicePoints(const TFigure& figure, const QTransform& t, std::vector<QPoint>& points,
                  std::vector<uint32_t>& starts) {
  points.clear();
  starts.clear();
  const QTransform::TransformationType type = t.type();
  const double m11 = t.m11(), m12 = t.m12(), m21 = t.m21(), m22 = t.m22(), dx = t.dx(), dy = t.dy();
  bool inRange = true;
  auto add = [&](double x, double y) {
    double px = x, py = y;
    if (type == QTransform::TxTranslate) {
      px = x + dx, py = y + dy;
    } else if (type == QTransform::TxScale) {
      px = m11 * x + dx, py = m22 * y + dy;
    } else if (type != QTransform::TxNone) {
      px = m11 * x + m21 * y + dx, py = m22 * y + m12 * x + dy;
    }
    if (!(std::abs(px) < kMaxPosition && std::abs(py) < kMaxPosition)) {
      inRange = false;
      return;
    }
    points.emplace_back(qRound(px * 64), qRound(py * 64));
  };
  if (figure.KeyedByPoints()) {
    starts.push_back(0);
    for (const QPointF& p : std::span(figure.Points(), size_t(figure.Count()))) add(p.x(), p.y());
    return inRange;
  }
  const QPainterPath& path = figure.Path();
  const int n = path.elementCount();
  const double threshold = CurveThreshold(t);
  QPointF last;
  for (int i = 0; i < n && inRange; ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isCurveTo()) {
      if (i + 2 >= n || i == 0) return false;
      const QPointF curve[4] = {last, e, path.elementAt(i + 1), path.elementAt(i + 2)};
      FlattenCurve(curve, threshold, add);
      last = curve[3];
      i += 2;
      continue;
    }
    if (e.type == QPainterPath::CurveToDataElement) return false;
    if (e.isMoveTo()) starts.push_back(uint32_t(points.size()));
    add(e.x, e.y);
    last = e;
  }
  return inRange;
}

// The edges between the points, each figure closed back to its start; the rows
// they span are cut to [top, bottom].
void MakeEdges(const std::vector<QPoint>& points, const std::vector<uint32_t>& starts, int top, int bottom,
               std::vector<TEdge>& edges) {
  edges.clear();
  for (size_t f = 0; f < starts.size(); ++f) {
    const size_t begin = starts[f], end = f + 1 < starts.size() ? starts[f + 1] : points.size();
    for (size_t i = begin; i < end; ++i) {
      QPoint a = points[i], b = points[i + 1 < end ? i + 1 : begin];
      int32_t winding = 1;
      if (a.y() > b.y()) {
        std::swap(a, b);
        winding = -1;
      }
      const int32_t first = std::max(top, (a.y() + 32) >> 6);
      const int32_t last = std::min(bottom, (b.y() - 32) >> 6);
      if (first > last) continue;
      const uint32_t ax = uint32_t(32768 + (int64_t(a.x()) << 10));
      if (b.x() == a.x()) {
        edges.push_back({ax, 0, first, last, winding});
        continue;
      }
      const int32_t slope = SlopeToFixed(double(b.x() - a.x()) / double(b.y() - a.y()));
      const int64_t at = (int64_t(first) << 16) + 32768 - (int64_t(a.y()) << 10);
      edges.push_back({ax + MultiplyFixed(slope, int32_t(uint32_t(at))), slope, first, last, winding});
    }
  }
  std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.Top < b.Top; });
}

// Whether Qt's fill costs more than the scanlines here: the square of the crossings
// per row against their number (with a margin for the writing of spans).
bool ManyCrossings(const std::vector<TEdge>& edges, int top, int bottom) {
  if (edges.size() < 32) return false;
  thread_local std::vector<int32_t> change;
  change.assign(size_t(bottom - top) + 2, 0);
  for (const TEdge& e : edges) {
    ++change[size_t(e.Top - top)];
    --change[size_t(e.Bottom - top) + 1];
  }
  int64_t count = 0, crossings = 0, squares = 0;
  for (size_t row = 0; row + 1 < change.size(); ++row) {
    count += change[row];
    crossings += count;
    squares += count * count;
  }
  return squares > 32 * crossings;
}

// Spans along rows, handed out to the device in batches.
class TSpanWriter {
 public:
  TSpanWriter(QPainter& painter, const QBrush& brush, const TDirectFill* direct, int left, int right)
      : FPainter(painter), FDirect(direct), FLeft(left), FRight(right) {
    if (FDirect) return;
    FTransform = painter.transform();
    FPen = painter.pen();
    FBrush = painter.brush();
    // The spans are device pixels; a patterned brush keeps its place on the device
    // by taking on the transform it would have been drawn through.
    QBrush b = brush;
    if (b.style() != Qt::SolidPattern && b.style() != Qt::NoBrush) b.setTransform(b.transform() * FTransform);
    painter.setTransform(QTransform());
    painter.setPen(Qt::NoPen);
    painter.setBrush(b);
  }
  ~TSpanWriter() {
    if (FDirect) return;
    Flush();
    FPainter.setTransform(FTransform);
    FPainter.setPen(FPen);
    FPainter.setBrush(FBrush);
  }
  TSpanWriter(const TSpanWriter&) = delete;
  TSpanWriter& operator=(const TSpanWriter&) = delete;

  // Pixels from..to-1 of row y.
  void Span(int y, int from, int to) {
    from = std::max(from, FLeft);
    to = std::min(to, FRight + 1);
    if (from >= to) return;
    if (FDirect) {
      uint32_t* line = reinterpret_cast<uint32_t*>(FDirect->Bits + qsizetype(y) * FDirect->Stride);
      std::fill(line + from, line + to, FDirect->Pixel);
      return;
    }
    FRects.append(QRect(from, y, to - from, 1));
    if (FRects.size() >= 4096) Flush();
  }

 private:
  void Flush() {
    if (FRects.isEmpty()) return;
    FPainter.drawRects(FRects.constData(), int(FRects.size()));
    FRects.clear();
  }

  QPainter& FPainter;
  const TDirectFill* FDirect;
  int FLeft, FRight;
  QTransform FTransform;
  QPen FPen;
  QBrush FBrush;
  QVector<QRect> FRects;
};

struct TActive {
  uint32_t X;
  int32_t Slope, Bottom, Winding;
  int32_t At() const { return int32_t(X) >> 16; }  // the pixel it crosses the row at
};

bool CrossesBefore(const TActive& a, const TActive& b) { return a.At() < b.At(); }

// Puts edges that have stepped to the next row back in the order of where they
// cross it. Between two rows few change places, and these are moved along one by
// one; where many do (edges crossing in a bundle), the rest is sorted instead, so
// that a row never costs more than a sort.
void KeepInOrder(std::vector<TActive>& active) {
  size_t moves = 0;
  const size_t budget = 4 * active.size() + 64;
  for (size_t i = 1; i < active.size(); ++i) {
    const TActive a = active[i];
    size_t j = i;
    for (; j > 0 && CrossesBefore(a, active[j - 1]); --j) active[j] = active[j - 1];
    active[j] = a;
    moves += i - j;
    if (moves > budget) {
      std::sort(active.begin(), active.end(), CrossesBefore);
      return;
    }
  }
}

// The rows top..bottom: the edges crossing each, kept in the order of where they
// cross it, and the spans between crossings inside by the fill rule.
template <class TSink>
void FillRows(const std::vector<TEdge>& edges, int top, int bottom, Qt::FillRule rule, TSink& out) {
  thread_local std::vector<TActive> active;
  active.clear();
  const int32_t mask = rule == Qt::OddEvenFill ? 1 : -1;
  size_t next = 0;
  for (int32_t y = top; y <= bottom; ++y) {
    // Edges starting on this row join the others in order.
    if (next < edges.size() && edges[next].Top == y) {
      const size_t joined = active.size();
      for (; next < edges.size() && edges[next].Top == y; ++next)
        active.push_back({edges[next].X, edges[next].Slope, edges[next].Bottom, edges[next].Winding});
      std::sort(active.begin() + ptrdiff_t(joined), active.end(), CrossesBefore);
      std::inplace_merge(active.begin(), active.begin() + ptrdiff_t(joined), active.end(), CrossesBefore);
    }
    if (active.empty()) {
      if (next == edges.size()) break;
      y = edges[next].Top - 1;
      continue;
    }
    // The row's spans: crossings at one pixel count together, as the rasterizer adds
    // their windings in one place.
    int32_t winding = 0, from = 0;
    for (size_t i = 0; i < active.size();) {
      const int32_t x = active[i].At();
      if ((winding & mask) != 0 && from < x) out.Span(y, from, x);
      for (; i < active.size() && active[i].At() == x; ++i) winding += active[i].Winding;
      from = x;
    }
    // On to the next row: ended edges leave, the others step.
    size_t kept = 0;
    for (const TActive& a : active) {
      if (a.Bottom <= y) continue;
      active[kept] = a;
      active[kept++].X += uint32_t(a.Slope);
    }
    active.resize(kept);
    KeepInOrder(active);
  }
}

}  // namespace

void SetScanlineUse(TScanlineUse use) { Use.store(use, std::memory_order_relaxed); }
TScanlineUse ScanlineUse() { return Use.load(std::memory_order_relaxed); }
uint64_t ScanlineFills() { return Fills.load(std::memory_order_relaxed); }

namespace {

// The edges of the figure under t on the rows within bounds, when the scanlines are
// to fill it (for use); false where Qt fills it.
bool ScanEdges(const TFigure& figure, const QTransform& t, const QRect& bounds, TScanlineUse use,
               std::vector<TEdge>& edges, int& top, int& bottom) {
  if (use == TScanlineUse::Never || t.type() == QTransform::TxProject) return false;
  // A figure with fewer edges than this is never worth it: its path is made and
  // filled faster than its points are looked at here.
  if (use == TScanlineUse::WhenFaster && (figure.KeyedByPoints() ? figure.Count() : figure.Path().elementCount()) < 32)
    return false;
  thread_local std::vector<QPoint> points;
  thread_local std::vector<uint32_t> starts;
  if (!DevicePoints(figure, t, points, starts) || points.empty()) return false;
  int minY = points[0].y(), maxY = minY;
  for (const QPoint& p : points) minY = std::min(minY, p.y()), maxY = std::max(maxY, p.y());
  top = std::max(bounds.top(), (minY + 32) >> 6);
  bottom = std::min(bounds.bottom(), (maxY - 32) >> 6);
  edges.clear();
  if (top > bottom) return true;
  MakeEdges(points, starts, top, bottom, edges);
  return use != TScanlineUse::WhenFaster || ManyCrossings(edges, top, bottom);
}

// Spans gathered as one-pixel-high rectangles in the order a region keeps them:
// by rows, then from the left, those that touch joined.
class TSpanRects {
 public:
  TSpanRects(QVector<QRect>& rects, int left, int right) : FRects(rects), FLeft(left), FRight(right) {}
  void Span(int y, int from, int to) {
    from = std::max(from, FLeft);
    to = std::min(to, FRight + 1);
    if (from >= to) return;
    if (!FRects.isEmpty() && FRects.back().top() == y && FRects.back().right() + 1 >= from) {
      FRects.back().setRight(to - 1);
      return;
    }
    FRects.append(QRect(from, y, to - from, 1));
  }

 private:
  QVector<QRect>& FRects;
  int FLeft, FRight;
};

}  // namespace

bool FillByScanlines(QPainter& painter, const TFigure& figure, const QBrush& brush, const TDirectFill* direct) {
  if (brush.style() == Qt::NoBrush) return false;
  if (painter.renderHints() & QPainter::Antialiasing) return false;
  const QPaintEngine* engine = painter.paintEngine();
  const QPaintDevice* device = painter.device();
  if (!engine || engine->type() != QPaintEngine::Raster || !device) return false;
  // The spans are worked out in the painter's coordinates, which are the device's pixels only at one to one.
  if (device->devicePixelRatio() != 1) return false;
  // Spans drawn on the device would move a pattern that starts elsewhere.
  if (!painter.brushOrigin().isNull()) return false;
  QRect rows(0, 0, device->width(), device->height());
  if (direct) rows &= direct->Clip;
  thread_local std::vector<TEdge> edges;
  int top = 0, bottom = 0;
  if (!ScanEdges(figure, painter.transform(), rows, ScanlineUse(), edges, top, bottom)) return false;
  Fills.fetch_add(1, std::memory_order_relaxed);
  if (edges.empty()) return true;
  TSpanWriter out(painter, brush, direct, rows.left(), rows.right());
  FillRows(edges, top, bottom, figure.KeyedByPoints() ? figure.Rule() : figure.Path().fillRule(), out);
  return true;
}

bool RegionByScanlines(const QPainterPath& device, const QRect& bounds, QRegion& region) {
  thread_local std::vector<TEdge> edges;
  int top = 0, bottom = 0;
  if (!ScanEdges(device, QTransform(), bounds, ScanlineUse(), edges, top, bottom)) return false;
  Fills.fetch_add(1, std::memory_order_relaxed);
  QVector<QRect> rects;
  TSpanRects out(rects, bounds.left(), bounds.right());
  if (!edges.empty()) FillRows(edges, top, bottom, device.fillRule(), out);
  region = QRegion();
  region.setRects(rects.constData(), int(rects.size()));
  return true;
}

}  // namespace canvasdetail
