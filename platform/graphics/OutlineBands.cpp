#include "graphics/OutlineBands.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "graphics/OutlineCache.h"

namespace canvasdetail::outlines {

namespace {

// One figure of lines between whole units, its points in order from the one it
// moves to; at(i) gives the i-th.
template <class TAt>
bool FigureBevelsLikeRoundJoins(int count, TAt at) {
  double ux = 0, uy = 0, firstX = 0, firstY = 0;  // the last line's direction and the figure's first
  bool hasLine = false, hasFirst = false;
  auto turn = [&](double dx, double dy) {
    const double length = std::sqrt(dx * dx + dy * dy);
    const double vx = dx / length, vy = dy / length;
    if (!hasFirst) {
      firstX = vx, firstY = vy;
      hasFirst = true;
    }
    const bool sharp = hasLine && (ux + vx) * (ux + vx) + (uy + vy) * (uy + vy) < 1.0 / 16;
    ux = vx, uy = vy;
    hasLine = true;
    return !sharp;
  };
  QPointF before;
  for (int i = 0; i < count; ++i) {
    const QPointF e = at(i);
    if (e.x() != std::trunc(e.x()) || e.y() != std::trunc(e.y()) || std::abs(e.x()) > 1e9 || std::abs(e.y()) > 1e9)
      return false;
    if (i > 0 && e != before && !turn(e.x() - before.x(), e.y() - before.y())) return false;
    before = e;
  }
  // A figure ending on its first point also turns there.
  const QPointF first = count > 0 ? at(0) : QPointF();
  return !(count > 1 && hasFirst && before.x() == first.x() && before.y() == first.y() && !turn(firstX, firstY));
}

// Calls figure(count, at) for each figure of a path of straight lines; false when
// one does, or for a path with curves.
template <class TEach>
bool EachFigureOfLines(const QPainterPath& path, TEach figure) {
  const int n = path.elementCount();
  for (int i = 0; i < n; ++i) {
    const QPainterPath::ElementType type = path.elementAt(i).type;
    if (type != QPainterPath::MoveToElement && type != QPainterPath::LineToElement) return false;
  }
  for (int start = 0; start < n;) {
    int end = start + 1;
    while (end < n && path.elementAt(end).type != QPainterPath::MoveToElement) ++end;
    if (!figure(end - start, [&path, start](int i) { return QPointF(path.elementAt(start + i)); })) return false;
    start = end;
  }
  return true;
}

// std::hypot of whole numbers below 128 in size from a table it made: the
// library's hypot is not always the rounded square root, so only its own values
// give the stroker's points.
double Hypot(double x, double y) {
  constexpr int kSide = 128;
  static const std::vector<double> table = [] {
    std::vector<double> t(size_t(kSide) * kSide);
    for (int a = 0; a < kSide; ++a)
      for (int b = 0; b < kSide; ++b) t[size_t(a) * kSide + size_t(b)] = std::hypot(double(a), double(b));
    return t;
  }();
  const double ax = std::abs(x), ay = std::abs(y);
  if (ax < kSide && ay < kSide && ax == std::trunc(ax) && ay == std::trunc(ay))
    return table[size_t(ax) * kSide + size_t(ay)];
  return std::hypot(x, y);
}

// Whether the turn from the short cut (from prev's end to next's start) to prev is
// more than a right angle counterclockwise, as QLineF::angleTo measures it: clear
// cases by the signs of a cross and a dot product, those near the edges by angleTo.
bool TurnsPastRightAngle(const QLineF& prev, const QLineF& next) {
  const QLineF shortCut(prev.p2(), next.p1());
  const double sx = shortCut.dx(), sy = -shortCut.dy(), px = prev.dx(), py = -prev.dy();
  const double cross = sx * py - sy * px, dot = sx * px + sy * py;
  const double margin = (std::abs(sx) + std::abs(sy)) * (std::abs(px) + std::abs(py)) * 1e-6;
  if (margin > 0 && std::isfinite(margin) && std::abs(cross) > margin && std::abs(dot) > margin)
    return !(cross > 0 && dot > 0);
  const qreal angle = shortCut.angleTo(prev);
  return angle > 90 && !qFuzzyCompare(angle, qreal(90));
}

// The stroker's walk along one side of a closed figure and back along the other:
// each line moved half a unit to its left, a bevel (or the corner point, where the
// moved lines cross) between them. The points go into one polygon per side, left
// out where the path's lineTo would leave them out.
class TBevelStroke {
 public:
  explicit TBevelStroke(QPainterPath& out) : FOut(out) {}

  // One side, points in walking order; false where it does not close.
  template <class TAt>
  bool Side(int count, TAt at) {
    const QPointF start = at(0);
    QPointF prev = start;
    bool first = true;
    QLineF startTangent;
    for (int i = 1; i < count; ++i) {
      const QPointF e = at(i);
      QLineF line(prev, e);
      if (line.p1() == line.p2()) continue;
      // Moved as normalVector() and setLength(0.5) move it.
      const QPointF n1 = line.p1(), n2 = n1 + QPointF(line.dy(), -line.dx());
      const double ndx = n2.x() - n1.x(), ndy = n2.y() - n1.y();
      const double length = Hypot(ndx, ndy);
      const QPointF m2 = length > 0 ? QPointF(n1.x() + 0.5 * (ndx / length), n1.y() + 0.5 * (ndy / length)) : n2;
      line.translate(m2.x() - n1.x(), m2.y() - n1.y());
      if (first) {
        MoveTo(line.p1());
        startTangent = line;
        first = false;
      } else {
        Join(prev, line);
      }
      LineTo(line.p2());
      prev = e;
    }
    if (first) return true;  // no line: nothing is drawn
    if (!qFuzzyCompare(start.x(), prev.x()) || !qFuzzyCompare(start.y(), prev.y())) return false;
    Join(prev, startTangent);
    return true;
  }

  // Both sides of one figure, points in order from the one it moves to; false
  // where it does not close.
  template <class TAt>
  bool Figure(int count, TAt at) {
    if (count < 2) return true;
    return Side(count, at) && Side(count, [&at, count](int i) { return at(count - 1 - i); });
  }

  void Finish() {
    if (!FFigure.isEmpty()) FOut.addPolygon(FFigure);
    FFigure.clear();
  }

 private:
  void MoveTo(QPointF p) {
    FBack2 = FBack1;
    FBack1 = p;
    Finish();
    FFigure.append(p);
  }
  void LineTo(QPointF p) {
    FBack2 = FBack1;
    FBack1 = p;
    if (p != FFigure.constLast()) FFigure.append(p);
  }
  // A flat join from the last line drawn to next, which turns at focal.
  void Join(QPointF focal, const QLineF& next) {
    if (FBack1 == next.p1()) return;
    const QLineF prev(FBack2, FBack1);
    if (prev.intersects(next, nullptr) == QLineF::BoundedIntersection || TurnsPastRightAngle(prev, next)) {
      LineTo(focal);
      LineTo(next.p1());
      return;
    }
    LineTo(next.p1());
  }

  QPainterPath& FOut;
  QPolygonF& FFigure = Scratch();  // kept between outlines: clearing it keeps its room
  QPointF FBack1, FBack2;          // the last two points drawn

  static QPolygonF& Scratch() {
    thread_local QPolygonF figure;
    figure.clear();
    return figure;
  }
};

// The bevelled outline that walk(sides) draws through a TBevelStroke, into out;
// false (out untouched) where walk does.
template <class TWalk>
bool StrokeBevelled(int elements, QPainterPath& out, TWalk walk) {
  QPainterPath stroke;
  stroke.setFillRule(Qt::WindingFill);
  stroke.reserve(2 * elements + 8);
  TBevelStroke sides(stroke);
  if (!walk(sides)) return false;
  sides.Finish();
  out = std::move(stroke);
  return true;
}

// Whether the stroker's outline fills the pixel of a point where a line of d1
// turns into one of d2, by at most a right angle. The joins' inner corner passes
// through the point itself, so the rasterizer's rounding decides it; within a
// unit of the point the outline holds nothing else, so Qt is asked, with the two
// lines alone; TurnFillsItsPoint keeps its answers.
// A white picture that Qt is asked to fill a few figures into, one after another,
// with its painter kept active: a new image and painter per question cost more
// than the fill. Only the top-left w x h part is used and made white again.
struct TAskCanvas {
  QImage Image;
  QPainter Painter;  // ends before the image goes

  // The painter on a white w x h part; null when no memory is left for it.
  QPainter* Clear(int w, int h) {
    if (Image.width() < w || Image.height() < h) {
      if (Painter.isActive()) Painter.end();
      Image = QImage(std::max(w, Image.width()), std::max(h, Image.height()), QImage::Format_RGB32);
      if (Image.isNull()) return nullptr;
    }
    if (!Painter.isActive() && !Painter.begin(&Image)) return nullptr;
    for (int y = 0; y < h; ++y) std::memset(Image.scanLine(y), 0xFF, size_t(w) * 4);
    return &Painter;
  }
  bool Inked(int x, int y) const { return reinterpret_cast<const uint32_t*>(Image.constScanLine(y))[x] != 0xFFFFFFFF; }
};

bool AskTurnFillsItsPoint(int64_t d1x, int64_t d1y, int64_t d2x, int64_t d2y) {
  QPainterPath lines;
  lines.moveTo(double(-d1x), double(-d1y));
  lines.lineTo(0, 0);
  lines.lineTo(double(d2x), double(d2y));
  QPen pen(Qt::black, 1);
  pen.setJoinStyle(Qt::BevelJoin);
  pen.setCapStyle(Qt::FlatCap);
  // Always 3 x 3, the lines cut at its edges.
  thread_local TAskCanvas canvas;
  QPainter* painter = canvas.Clear(3, 3);
  if (!painter) return false;
  painter->setTransform(QTransform::fromTranslate(1.5, 1.5));
  painter->fillPath(QPainterPathStroker(pen).createStroke(lines), Qt::black);
  return canvas.Inked(1, 1);
}

bool TurnFillsItsPoint(int64_t d1x, int64_t d1y, int64_t d2x, int64_t d2y) {
  // Short lines, as most are, in a table; the rest by their four numbers.
  constexpr int64_t kReach = 8, kSide = 2 * kReach + 1;
  if (std::max({std::abs(d1x), std::abs(d1y), std::abs(d2x), std::abs(d2y)}) <= kReach) {
    thread_local std::vector<int8_t> table(size_t(kSide * kSide * kSide * kSide), -1);
    int8_t& known =
        table[size_t((((d1x + kReach) * kSide + d1y + kReach) * kSide + d2x + kReach) * kSide + d2y + kReach)];
    if (known < 0) known = AskTurnFillsItsPoint(d1x, d1y, d2x, d2y);
    return known;
  }
  thread_local std::unordered_map<uint64_t, bool> known;
  const uint64_t key = uint64_t(uint16_t(d1x)) | uint64_t(uint16_t(d1y)) << 16 | uint64_t(uint16_t(d2x)) << 32 |
                       uint64_t(uint16_t(d2y)) << 48;
  if (const auto it = known.find(key); it != known.end()) return it->second;
  const bool filled = AskTurnFillsItsPoint(d1x, d1y, d2x, d2y);
  if (known.size() >= 1 << 16) known.clear();
  known.emplace(key, filled);
  return filled;
}

// Whether any point comes twice.
bool PassesAPointTwice(std::span<const std::pair<int64_t, int64_t>> at, int64_t minX, int64_t minY, int64_t w,
                       int64_t h) {
  if (w * h <= int64_t(1) << 20) {
    // A bit per pixel of the box, cleared again after.
    thread_local std::vector<uint64_t> seen;
    if (seen.size() < size_t(w * h + 63) / 64) seen.resize(size_t(w * h + 63) / 64);
    bool twice = false;
    size_t i = 0;
    for (; i < at.size(); ++i) {
      const uint64_t bit = uint64_t((at[i].second - minY) * w + (at[i].first - minX));
      uint64_t& word = seen[bit / 64];
      if (word >> (bit % 64) & 1) {
        twice = true;
        break;
      }
      word |= uint64_t(1) << (bit % 64);
    }
    for (size_t j = 0; j < i; ++j) seen[uint64_t((at[j].second - minY) * w + (at[j].first - minX)) / 64] = 0;
    return twice;
  }
  thread_local std::vector<uint64_t> sorted;
  sorted.clear();
  for (const auto& [x, y] : at) sorted.push_back(uint64_t(x - minX) << 32 | uint64_t(y - minY));
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

// Which centres the band of a line from a point by (dx, dy) decides by itself. Twice
// a centre's distance across the line, times its length, is |cross|: at most
// Inside it lies well within half a unit, at least Outside well beyond; between
// them it is near the band's edge, where the rasterizer's fixed point decides. That
// can move a centre by as much as kNear across the edge (the outline's points are
// rounded to a 64th of a pixel) and kNearPerRow more for each row along it (an
// edge's step from row to row is rounded to a 65536th and added up).
struct TBandLimits {
  static constexpr double kNear = 1.0 / 32, kNearPerRow = 1.0 / 65536;
  int64_t L2 = 0, Inside = 0, Outside = 0;
  double Length = 0, NearBand = 0;
  TBandLimits(int64_t dx, int64_t dy)
      : L2(dx * dx + dy * dy),
        Length(std::sqrt(double(L2))),
        NearBand(2 * (kNear + kNearPerRow * double(std::abs(dy) + 2)) * Length) {
    Inside = int64_t(std::floor((Length - NearBand) / 2));
    Outside = int64_t(std::ceil((Length + NearBand) / 2));
  }
};

// Whether the stroker's band around the line from (0, 0) to (dx, dy) fills the centre
// (rx, ry) near its edge, as Qt's rasterizer decides it; nullopt for a line too long
// to ask about. Only that line's edge passes near such a centre: every other edge of
// an outline lies half a unit or more away, or makes the centre near its own edge,
// so the band alone, drawn at the same fraction of a pixel, decides it. Qt is asked
// once per line for all of its centres near the edge, and the answers are kept.
class TNearEdgeAnswers {
 public:
  static constexpr int64_t kReach = 96;  // the longest line asked about, each way

  std::optional<bool> Filled(int64_t dx, int64_t dy, int64_t rx, int64_t ry) {
    if (std::abs(dx) > kReach || std::abs(dy) > kReach) return std::nullopt;
    if (const int answer = Find(KeyOf(dx, dy, rx, ry)); answer >= 0) return answer != 0;
    AskAbout(dx, dy);
    const int answer = Find(KeyOf(dx, dy, rx, ry));
    if (answer < 0) return std::nullopt;  // not a centre near the edge: the caller decides
    return answer != 0;
  }

 private:
  // Line and centre, each number offset to be positive, ten bits apiece.
  static uint64_t KeyOf(int64_t dx, int64_t dy, int64_t rx, int64_t ry) {
    constexpr int64_t kOffset = 512;
    return uint64_t(dx + kOffset) | uint64_t(dy + kOffset) << 10 | uint64_t(rx + kOffset) << 20 |
           uint64_t(ry + kOffset) << 30;
  }
  // A slot holds its key shifted up by one, the answer in bit 0, and bit 63 set.
  static constexpr uint64_t kUsed = uint64_t(1) << 63;
  static constexpr size_t kSlots = size_t(1) << 17;  // 1 MB

  size_t Home(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> 47) & (kSlots - 1); }

  int Find(uint64_t key) const {
    if (FSlots.empty()) return -1;
    for (size_t i = Home(key);; i = (i + 1) & (kSlots - 1)) {
      const uint64_t slot = FSlots[i];
      if (!slot) return -1;
      if ((slot & ~kUsed) >> 1 == key) return int(slot & 1);
    }
  }

  void Add(uint64_t key, bool filled) {
    size_t i = Home(key);
    while (FSlots[i]) i = (i + 1) & (kSlots - 1);
    FSlots[i] = kUsed | key << 1 | uint64_t(filled);
    ++FCount;
  }

  // Draws the band of the line through Qt's stroker and rasterizer, its start on a
  // pixel's centre as the canvas puts thin pens' points, and keeps what it fills at
  // each centre near its edge.
  void AskAbout(int64_t dx, int64_t dy) {
    const TBandLimits band(dx, dy);
    std::vector<std::pair<int64_t, int64_t>>& near = Near();
    near.clear();
    for (int64_t ry = std::min<int64_t>(0, dy); ry <= std::max<int64_t>(0, dy); ++ry)
      for (int64_t rx = std::min<int64_t>(0, dx); rx <= std::max<int64_t>(0, dx); ++rx) {
        const int64_t along = dx * rx + dy * ry, across = std::abs(dx * ry - dy * rx);
        if (along > 0 && along < band.L2 && across > band.Inside && across < band.Outside) near.emplace_back(rx, ry);
      }
    if (near.empty()) return;
    if (FSlots.empty() || (FCount + near.size()) * 4 > kSlots * 3) {
      FSlots.assign(kSlots, 0);
      FCount = 0;
    }
    constexpr int kMargin = 3;
    const int64_t ox = kMargin - std::min<int64_t>(0, dx), oy = kMargin - std::min<int64_t>(0, dy);
    QPainterPath line;
    line.moveTo(0, 0);
    line.lineTo(double(dx), double(dy));
    QPen pen(Qt::black, 1);
    pen.setCapStyle(Qt::FlatCap);
    // The band lies wholly inside the part asked for, whatever the picture's size.
    thread_local TAskCanvas canvas;
    QPainter* painter = canvas.Clear(int(std::abs(dx) + 2 * kMargin + 1), int(std::abs(dy) + 2 * kMargin + 1));
    if (!painter) return;
    painter->setTransform(QTransform::fromTranslate(double(ox) + 0.5, double(oy) + 0.5));
    painter->fillPath(QPainterPathStroker(pen).createStroke(line), Qt::black);
    for (const auto& [rx, ry] : near) Add(KeyOf(dx, dy, rx, ry), canvas.Inked(int(ox + rx), int(oy + ry)));
  }

  static std::vector<std::pair<int64_t, int64_t>>& Near() {
    thread_local std::vector<std::pair<int64_t, int64_t>> near;
    return near;
  }

  std::vector<uint64_t> FSlots;
  size_t FCount = 0;
};

// Whether a centre near the edge of the band of the line by (dx, dy), at (rx, ry)
// from its start, is filled; nullopt where Qt is not asked.
std::optional<bool> NearEdgeFilled(int64_t dx, int64_t dy, int64_t rx, int64_t ry) {
  thread_local TNearEdgeAnswers answers;
  return answers.Filled(dx, dy, rx, ry);
}

}  // namespace

bool BevelsLikeRoundJoins(const QPainterPath& path) {
  return EachFigureOfLines(path, [](int count, auto at) { return FigureBevelsLikeRoundJoins(count, at); });
}

bool PolygonBevelsLikeRoundJoins(std::span<const QPointF> points) {
  return FigureBevelsLikeRoundJoins(int(points.size()), [points](int i) { return points[size_t(i)]; });
}

bool StrokePolygonBevelled(std::span<const QPointF> points, QPainterPath& out) {
  const int count = int(points.size());
  auto at = [points](int i) { return points[size_t(i)]; };
  return StrokeBevelled(count, out, [&](TBevelStroke& sides) { return sides.Figure(count, at); });
}

const TRunBlock* ThinBandRuns(std::span<const QPointF> points, const TPlacement& under) {
  struct TSpan {
    int32_t Y, X0, X1;
  };
  thread_local std::vector<TSpan> spans;
  thread_local std::vector<std::pair<int64_t, int64_t>> at;
  spans.clear();
  at.clear();
  constexpr int64_t kMaxSide = 16384;
  int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (const QPointF& p : points) {
    const int64_t x = int64_t(p.x()), y = int64_t(p.y());
    if (!at.empty() && at.back() == std::pair(x, y)) continue;
    if (at.empty()) minX = maxX = x, minY = maxY = y;
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    if (maxX - minX >= kMaxSide || maxY - minY >= kMaxSide) return nullptr;
    at.emplace_back(x, y);
  }
  if (at.size() > 1 && at.back() == at.front()) at.pop_back();
  const size_t n = at.size();
  if (n < 3) return nullptr;
  if (PassesAPointTwice(at, minX, minY, maxX - minX + 1, maxY - minY + 1)) return nullptr;
  // The points: each turn by a right angle at most, its pixel as the stroker's.
  for (size_t i = 0; i < n; ++i) {
    const auto [px, py] = at[i == 0 ? n - 1 : i - 1];
    const auto [vx, vy] = at[i];
    const auto [nx, ny] = at[i + 1 == n ? 0 : i + 1];
    const int64_t d1x = vx - px, d1y = vy - py, d2x = nx - vx, d2y = ny - vy;
    if (d1x * d2x + d1y * d2y < 0) return nullptr;
    if (TurnFillsItsPoint(d1x, d1y, d2x, d2y))
      spans.push_back({int32_t(vy - minY), int32_t(vx - minX), int32_t(vx - minX)});
  }
  for (size_t i = 0; i < n; ++i) {
    const auto [ax, ay] = at[i];
    const auto [bx, by] = at[i + 1 == n ? 0 : i + 1];
    const int64_t dx = bx - ax, dy = by - ay;
    const TBandLimits band(dx, dy);
    const int64_t l2 = band.L2, inside = band.Inside, outside = band.Outside;
    const double length = band.Length, nearBand = band.NearBand;
    const int64_t left = std::min(ax, bx), right = std::max(ax, bx);
    // The band's middle moves by step along a row from one row to the next; half
    // is half its width along the row. Cut toward zero, the ends are a unit wider.
    const double step = dy != 0 ? double(dx) / double(dy) : 0;
    const double half = dy != 0 ? (length + nearBand) / (2 * std::abs(double(dy))) + 2 : 0;
    for (int64_t y = std::min(ay, by); y <= std::max(ay, by); ++y) {
      int64_t from = left, to = right;
      if (dy != 0) {
        const double mid = double(ax) + step * double(y - ay);
        from = std::max(from, int64_t(mid - half));
        to = std::min(to, int64_t(mid + half));
      }
      int64_t first = 0, last = -1;
      int64_t along = dx * (from - ax) + dy * (y - ay), cross = dx * (y - ay) - dy * (from - ax);
      for (int64_t x = from; x <= to; ++x, along += dx, cross -= dy) {
        // Centres beside a line's ends are a unit or more from it, but for the ends.
        if (along <= 0 || along >= l2) continue;
        const int64_t across = std::abs(cross);
        if (across > inside) {
          if (across >= outside) continue;
          // Near the edge: Qt decides, or the stroker for lines too long to ask about.
          const std::optional<bool> filled = NearEdgeFilled(dx, dy, x - ax, y - ay);
          if (!filled) return nullptr;
          if (!*filled) {
            // The row's band goes on past a centre left out: a span of its own.
            if (last >= first) spans.push_back({int32_t(y - minY), int32_t(first - minX), int32_t(last - minX)});
            first = 0, last = -1;
            continue;
          }
        }
        if (last < first) first = x;
        last = x;
      }
      if (last >= first) spans.push_back({int32_t(y - minY), int32_t(first - minX), int32_t(last - minX)});
    }
  }
  // Into rows (a few spans each), then along each row, joining those that touch.
  const size_t rows = size_t(maxY - minY + 1);
  thread_local std::vector<uint32_t> rowStart;
  thread_local std::vector<TSpan> byRow;
  rowStart.assign(rows + 1, 0);
  for (const TSpan& span : spans) ++rowStart[size_t(span.Y) + 1];
  for (size_t y = 0; y < rows; ++y) rowStart[y + 1] += rowStart[y];
  byRow.resize(spans.size());
  for (const TSpan& span : spans) byRow[rowStart[size_t(span.Y)]++] = span;  // each row's start moves to its end
  thread_local std::vector<TRunBlock::TRun> runs;
  runs.clear();
  for (size_t y = 0, i = 0; y < rows; ++y) {
    const auto row = byRow.begin() + ptrdiff_t(i), end = byRow.begin() + ptrdiff_t(rowStart[y]);
    std::sort(row, end, [](const TSpan& a, const TSpan& b) { return a.X0 < b.X0; });
    for (auto it = row; it != end;) {
      const int32_t x0 = it->X0;
      int32_t x1 = it->X1;
      for (++it; it != end && it->X0 <= x1 + 1; ++it) x1 = std::max(x1, it->X1);
      runs.push_back({uint16_t(y), uint16_t(x0), uint16_t(x1 - x0 + 1)});
    }
    i = rowStart[y];
  }
  return ScratchBlock(runs, under, minX, minY, maxX - minX + 1, maxY - minY + 1);
}

}  // namespace canvasdetail::outlines

namespace canvasdetail {

bool StrokeClosedLinesBevelled(const QPainterPath& figure, QPainterPath& out) {
  return outlines::StrokeBevelled(figure.elementCount(), out, [&figure](outlines::TBevelStroke& sides) {
    return outlines::EachFigureOfLines(figure, [&sides](int count, auto at) { return sides.Figure(count, at); });
  });
}

}  // namespace canvasdetail
