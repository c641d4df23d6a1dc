#include "graphics/OutlineCache.h"

#include <QImage>
#include <QPainterPathStroker>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace canvasdetail {

namespace {

constexpr size_t Allocated(size_t n) { return AllocatedBytesOf(n); }

// Where a figure lands on the device, up to a shift by whole pixels: the linear part
// of the painter transform, the fraction of a pixel its origin falls on, and the
// render hints. Figures alike under equal placements fill the same pixels.
struct TPlacement {
  double M11 = 0, M12 = 0, M21 = 0, M22 = 0, Fx = 0, Fy = 0;
  int Hints = 0;
  friend bool operator==(const TPlacement&, const TPlacement&) = default;
};

// The pixels a filled outline covers under one placement, as runs along rows from
// the corner of its box, relative to the whole pixel its origin falls in. Painting
// them again is a few stores per row where filling the outline means rasterizing it
// anew. The runs follow their header in one allocation, so a repaint reads them
// from where it found the header.
struct TRunBlock {
  struct TRun {
    uint16_t Y, X, Len;
  };
  TPlacement Under;
  int Left = 0, Top = 0, Width = 0, Height = 0;  // the box the runs lie in
  uint32_t Count = 0;
  const TRun* Runs() const { return reinterpret_cast<const TRun*>(this + 1); }
  TRun* Runs() { return reinterpret_cast<TRun*>(this + 1); }
  size_t Bytes() const { return Allocated(sizeof(TRunBlock) + Count * sizeof(TRun)); }
};
static_assert(sizeof(TRunBlock) % alignof(TRunBlock::TRun) == 0);

struct TFreeRuns {
  void operator()(TRunBlock* block) const {
    block->~TRunBlock();
    ::operator delete(block);
  }
};
using TRunsPtr = std::unique_ptr<TRunBlock, TFreeRuns>;

TRunsPtr NewRunBlock(std::span<const TRunBlock::TRun> runs) {
  void* memory = ::operator new(sizeof(TRunBlock) + runs.size() * sizeof(TRunBlock::TRun));
  TRunsPtr block(new (memory) TRunBlock);
  block->Count = uint32_t(runs.size());
  std::copy(runs.begin(), runs.end(), block->Runs());
  return block;
}

// Sets where a block's runs lie and the placement they were made under.
void PlaceRuns(TRunBlock& block, const TPlacement& under, int64_t left, int64_t top, int64_t width, int64_t height) {
  block.Under = under;
  block.Left = int(left);
  block.Top = int(top);
  block.Width = int(width);
  block.Height = int(height);
}

TRunsPtr CopyOf(const TRunBlock& from) {
  TRunsPtr block = NewRunBlock(std::span(from.Runs(), from.Count));
  PlaceRuns(*block, from.Under, from.Left, from.Top, from.Width, from.Height);
  return block;
}

// Runs worked out for one fill, in a block the thread keeps for them: valid until
// the next are worked out. A figure filled once needs no block of its own.
const TRunBlock* ScratchBlock(const std::vector<TRunBlock::TRun>& runs, const TPlacement& under, int64_t left,
                              int64_t top, int64_t width, int64_t height) {
  thread_local TRunsPtr block;
  thread_local size_t room = 0;
  if (!block || room < runs.size()) {
    room = std::max(runs.size(), 2 * room);
    void* memory = ::operator new(sizeof(TRunBlock) + room * sizeof(TRunBlock::TRun));
    block.reset(new (memory) TRunBlock);
  }
  block->Count = uint32_t(runs.size());
  std::copy(runs.begin(), runs.end(), block->Runs());
  PlaceRuns(*block, under, left, top, width, height);
  return block.get();
}

// A mask of one format painted on again and again, all clear between figures: a
// fresh image and painter per figure cost more than the fill.
struct TMask {
  QImage Image;
  QPainter Painter;  // ends before the image goes
};

// The thread's mask of the given format, grown to at least w x h with its painter
// active; null when no memory is left for it.
TMask* Mask(QImage::Format format, int w, int h, double maxPixels) {
  thread_local TMask bytes, words;
  TMask& mask = format == QImage::Format_Alpha8 ? bytes : words;
  if (mask.Image.width() < w || mask.Image.height() < h) {
    if (mask.Painter.isActive()) mask.Painter.end();
    // Wide figures and tall ones would grow it far past the largest of them.
    int maskWidth = std::max(w, mask.Image.width()), maskHeight = std::max(h, mask.Image.height());
    if (double(maskWidth) * maskHeight > maxPixels) maskWidth = w, maskHeight = h;
    mask.Image = QImage(maskWidth, maskHeight, format);
    if (mask.Image.isNull()) return nullptr;
    mask.Image.fill(0);
  }
  if (!mask.Painter.isActive() && !mask.Painter.begin(&mask.Image)) return nullptr;
  return &mask;
}

// Reads the runs of inked pixels off the top-left w x h of a mask and clears them.
template <class TPixel>
void TakeRuns(TPixel* bits, qsizetype stride, int w, int h, std::vector<TRunBlock::TRun>& runs) {
  for (int y = 0; y < h; ++y) {
    TPixel* row = reinterpret_cast<TPixel*>(reinterpret_cast<uchar*>(bits) + y * stride);
    for (int x = 0; x < w;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < w && row[x]) ++x;
      runs.push_back({uint16_t(y), uint16_t(start), uint16_t(x - start)});
    }
    std::memset(row, 0, size_t(w) * sizeof(TPixel));
  }
}

// The runs come from Qt's own rasterizer filling the outline into a mask under the
// placement shifted by whole pixels, so they are the pixels the painter fills: its
// fill does not change under such a shift, on either side of the device's origin.
// Null where the figure is too large to keep as runs, or not filled pixel by pixel.
TRunsPtr MakeRuns(const QPainterPath& outline, const TPlacement& under, QPainter::RenderHints hints) {
  if (hints & QPainter::Antialiasing) return nullptr;  // coverage is not a yes or no per pixel
  const QTransform t(under.M11, under.M12, under.M21, under.M22, under.Fx, under.Fy);
  const QRectF box = t.mapRect(outline.controlPointRect());
  if (!std::isfinite(box.left()) || !std::isfinite(box.top()) || !std::isfinite(box.right()) ||
      !std::isfinite(box.bottom()))
    return nullptr;
  constexpr double kMaxSide = 16384, kMaxPixels = 1 << 22, kWideMaskPixels = 1 << 18;
  const double left = std::floor(box.left()) - 2, top = std::floor(box.top()) - 2;
  const double width = std::ceil(box.right()) + 2 - left, height = std::ceil(box.bottom()) + 2 - top;
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels || std::abs(left) > kMaxSide ||
      std::abs(top) > kMaxSide)
    return nullptr;
  const int w = int(width), h = int(height);
  // Qt fills 32-bit pixels many times faster than 8-bit ones, so figures of up to a
  // quarter million pixels go through a mask of those (1 MB at most); larger ones
  // through one of bytes, at a quarter of the memory.
  const bool wide = width * height > kWideMaskPixels;
  TMask* mask = wide ? Mask(QImage::Format_Alpha8, w, h, kMaxPixels)
                     : Mask(QImage::Format_ARGB32_Premultiplied, w, h, kWideMaskPixels);
  if (!mask) return nullptr;
  mask->Painter.setRenderHints(hints);
  mask->Painter.setTransform(t * QTransform::fromTranslate(-left, -top));
  mask->Painter.fillPath(outline, QColor(0, 0, 0));
  uchar* const bits = const_cast<uchar*>(mask->Image.constBits());
  const qsizetype stride = mask->Image.bytesPerLine();
  thread_local std::vector<TRunBlock::TRun> runs;
  runs.clear();
  if (wide)
    TakeRuns(reinterpret_cast<uint8_t*>(bits), stride, w, h, runs);
  else
    TakeRuns(reinterpret_cast<uint32_t*>(bits), stride, w, h, runs);
  TRunsPtr block = NewRunBlock(runs);
  PlaceRuns(*block, under, int64_t(left), int64_t(top), w, h);
  return block;
}

// The first run at or below row y. Rows hold about as many runs each, so the search
// starts where y falls in proportion and widens from there: a block read from memory
// not cached costs a few of its lines instead of those a halving search visits.
std::span<const TRunBlock::TRun>::iterator FirstRunOfRow(std::span<const TRunBlock::TRun> runs, int64_t y,
                                                         int64_t height) {
  const auto below = [y](const TRunBlock::TRun& r) { return r.Y < y; };
  const size_t n = runs.size();
  const size_t guess = height > 0 ? size_t(std::clamp<int64_t>(int64_t(n) * y / height, 0, int64_t(n))) : 0;
  // The run sought lies in [lo, hi]: the steps double away from the guess until they
  // pass it, then halve back.
  size_t lo = guess, hi = guess, step = 1;
  if (guess < n && below(runs[guess])) {
    lo = hi = guess + 1;
    while (hi < n && below(runs[hi])) {
      lo = hi + 1;
      hi = std::min(n, lo + step);
      step *= 2;
    }
  } else {
    while (lo > 0 && !below(runs[lo - 1])) {
      hi = lo - 1;
      lo = hi > step ? hi - step : 0;
      step *= 2;
    }
  }
  return std::partition_point(runs.begin() + lo, runs.begin() + hi, below);
}

// Writes the runs with their origin on the device pixel (ox, oy).
void WriteRuns(const TRunBlock& runs, int64_t ox, int64_t oy, const TDirectFill& target) {
  const QRect& clip = target.Clip;
  const int64_t left = ox + runs.Left, top = oy + runs.Top;
  const uint32_t pixel = target.Pixel;
  if (left >= clip.left() && top >= clip.top() && left + runs.Width <= int64_t(clip.right()) + 1 &&
      top + runs.Height <= int64_t(clip.bottom()) + 1) {
    // Wholly inside the clip, as most figures are: no run is cut. Runs are mostly
    // a few pixels long, written one by one.
    uchar* const corner = target.Bits + qsizetype(top) * target.Stride + 4 * qsizetype(left);
    for (const TRunBlock::TRun& r : std::span(runs.Runs(), runs.Count)) {
      uint32_t* to = reinterpret_cast<uint32_t*>(corner + qsizetype(r.Y) * target.Stride) + r.X;
      if (r.Len > 8) {
        std::fill_n(to, r.Len, pixel);
        continue;
      }
      for (int i = 0; i < r.Len; ++i) to[i] = pixel;
    }
    return;
  }
  if (left + runs.Width <= clip.left() || left > clip.right() || top + runs.Height <= clip.top() ||
      top > clip.bottom())
    return;
  // Runs go row by row from the top: a clip cutting the figure's rows (a strip
  // scrolled into view) starts at its first row and stops past its last.
  const std::span<const TRunBlock::TRun> all(runs.Runs(), runs.Count);
  const int64_t firstRow = int64_t(clip.top()) - top;
  auto from = all.begin();
  if (firstRow > 0) from = FirstRunOfRow(all, firstRow, runs.Height);
  for (const TRunBlock::TRun& r : std::span(from, all.end())) {
    const int64_t y = top + r.Y;
    if (y > clip.bottom()) break;
    const int64_t x0 = std::max<int64_t>(left + r.X, clip.left());
    const int64_t x1 = std::min<int64_t>(left + r.X + r.Len, int64_t(clip.right()) + 1);
    if (x0 >= x1) continue;
    uint32_t* line = reinterpret_cast<uint32_t*>(target.Bits + qsizetype(y) * target.Stride);
    std::fill(line + x0, line + x1, pixel);
  }
}

// A pen one unit wide on a figure of straight lines between whole units, drawn
// with their points on pixel centres, fills the centres inside the band of each
// line and at the points: a join reaches only half a pixel around its point, and
// no other centre lies that close. Round and bevel joins then fill the same
// pixels, and the stroker makes a bevel with a line where a round join takes arcs
// found by trigonometry and curves the rasterizer flattens. Where a line turns
// almost straight back, the bevel passes too near its point to be sure of it.
bool IsThinPen(const QPen& pen) {
  return pen.widthF() == 1 && !pen.isCosmetic() && pen.style() == Qt::SolidLine && pen.joinStyle() == Qt::RoundJoin;
}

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

bool BevelsLikeRoundJoins(const QPainterPath& path) {
  return EachFigureOfLines(path, [](int count, auto at) { return FigureBevelsLikeRoundJoins(count, at); });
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
bool AskTurnFillsItsPoint(int64_t d1x, int64_t d1y, int64_t d2x, int64_t d2y) {
  QPainterPath lines;
  lines.moveTo(double(-d1x), double(-d1y));
  lines.lineTo(0, 0);
  lines.lineTo(double(d2x), double(d2y));
  QPen pen(Qt::black, 1);
  pen.setJoinStyle(Qt::BevelJoin);
  pen.setCapStyle(Qt::FlatCap);
  QImage image(3, 3, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setTransform(QTransform::fromTranslate(1.5, 1.5));
  painter.fillPath(QPainterPathStroker(pen).createStroke(lines), Qt::black);
  painter.end();
  return image.pixel(1, 1) != QColor(Qt::white).rgb();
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

// The pixels a solid pen one unit wide fills around closed lines between whole
// units, drawn with their points on pixel centres, where no line turns by more
// than a right angle. The band of a line holds the centres strictly within half
// a unit of it: no centre lies exactly half a unit from such a line, and none but
// its ends lies within a unit of them, so the band decides every pixel but the
// points'; the stroker's outline, rounded to the rasterizer's fixed point, fills
// the same ones as long as no centre lies near a band's edge. Null where one does,
// where a point is passed twice or a line turns back further, or for a figure too
// large: the stroker decides those. points are relative to the origin's pixel.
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
  // How near to a band's edge, in units across it, the rasterizer's fixed point
  // could move a centre: the outline's points are rounded to a 64th of a pixel,
  // and an edge's step from row to row to a 65536th, added up along its rows.
  constexpr double kNear = 1.0 / 32, kNearPerRow = 1.0 / 65536;
  for (size_t i = 0; i < n; ++i) {
    const auto [ax, ay] = at[i];
    const auto [bx, by] = at[i + 1 == n ? 0 : i + 1];
    const int64_t dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    const double length = std::sqrt(double(l2));
    const double nearBand = 2 * (kNear + kNearPerRow * double(std::abs(dy) + 2)) * length;
    // Twice the distance across, times the length, is |cross|: at most inside
    // (well within half a unit), at least outside; between them is too near.
    const int64_t inside = int64_t(std::floor((length - nearBand) / 2));
    const int64_t outside = int64_t(std::ceil((length + nearBand) / 2));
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
        if (across > inside && across < outside) return nullptr;
        if (across > inside) continue;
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

// The pixels Qt's rasterizer fills inside a polygon of whole units, without
// antialiasing, worked out as it works them out: an edge covers the rows whose
// centres lie below its top and at or above its bottom; where it crosses a row's
// centre follows from its top point and its slope, both in 16.16 fixed point (the
// slope cut toward zero); a pixel is inside past the crossings at or left of its
// centre. Null for a polygon too large. points are relative to the origin's pixel,
// on the pixels' corners.
const TRunBlock* PolygonFillRuns(std::span<const QPointF> points, Qt::FillRule rule, const TPlacement& under) {
  struct TEdge {
    int64_t X, Slope;  // where it crosses its first row, and the step to the next, in 16.16
    int32_t Top, Bottom;
    int32_t Winding;
  };
  thread_local std::vector<TEdge> edges;
  thread_local std::vector<std::pair<int64_t, int32_t>> crossings;
  edges.clear();
  if (points.empty()) return nullptr;
  constexpr int64_t kMaxSide = 16384;
  int64_t minX = int64_t(points[0].x()), maxX = minX, minY = int64_t(points[0].y()), maxY = minY;
  for (const QPointF& p : points) {
    minX = std::min(minX, int64_t(p.x())), maxX = std::max(maxX, int64_t(p.x()));
    minY = std::min(minY, int64_t(p.y())), maxY = std::max(maxY, int64_t(p.y()));
  }
  if (maxX - minX >= kMaxSide || maxY - minY >= kMaxSide) return nullptr;
  for (size_t i = 0; i < points.size(); ++i) {
    const QPointF& from = points[i];
    const QPointF& to = points[(i + 1) % points.size()];
    // In 26.6 fixed point from the box's corner.
    int64_t ax = (int64_t(from.x()) - minX) * 64, ay = (int64_t(from.y()) - minY) * 64;
    int64_t bx = (int64_t(to.x()) - minX) * 64, by = (int64_t(to.y()) - minY) * 64;
    int32_t winding = 1;
    if (ay > by) {
      std::swap(ax, bx), std::swap(ay, by);
      winding = -1;
    }
    const int32_t top = int32_t((ay + 32) >> 6), bottom = int32_t((by - 32) >> 6);
    if (top > bottom) continue;
    const int64_t x = 32768 + (ax << 10);
    if (bx == ax) {
      edges.push_back({x, 0, top, bottom, winding});
      continue;
    }
    const int64_t slope = int64_t(double(bx - ax) / double(by - ay) * 65536.0);
    edges.push_back({x + ((slope * ((int64_t(top) << 16) + 32768 - (ay << 10))) >> 16), slope, top, bottom, winding});
  }
  std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.Top < b.Top; });
  thread_local std::vector<TRunBlock::TRun> runs;
  thread_local std::vector<size_t> active;
  runs.clear();
  active.clear();
  const int32_t rows = int32_t(maxY - minY + 1);
  const bool oddEven = rule == Qt::OddEvenFill;
  size_t next = 0;
  for (int32_t y = 0; y < rows; ++y) {
    while (next < edges.size() && edges[next].Top <= y) active.push_back(next++);
    std::erase_if(active, [y](size_t e) { return edges[e].Bottom < y; });
    if (active.empty()) continue;
    crossings.clear();
    for (const size_t e : active)
      crossings.emplace_back(edges[e].X + (y - edges[e].Top) * edges[e].Slope, edges[e].Winding);
    std::sort(crossings.begin(), crossings.end());
    int32_t winding = 0;
    int64_t from = 0;
    for (const auto& [x, w] : crossings) {
      const int64_t at = x >> 16;
      if ((oddEven ? winding & 1 : winding) != 0 && at > from) {
        if (!runs.empty() && runs.back().Y == y && runs.back().X + runs.back().Len == from)
          runs.back().Len = uint16_t(at - runs.back().X);
        else
          runs.push_back({uint16_t(y), uint16_t(from), uint16_t(at - from)});
      }
      winding += w;
      from = at;
    }
  }
  return ScratchBlock(runs, under, minX, minY, maxX - minX + 1, rows);
}

// Figures are kept by a key of the figure relative to its origin with its pen
// (THashKey): a figure is found without keeping or comparing its points.

// What is kept of a figure besides its runs.
struct TEntry {
  QPainterPath Outline;
  bool HasOutline = false;
  bool Seen = false;  // filled once under Under, without runs yet
  bool Made = false;  // runs made under Under: the slot holds them unless too large to keep
  bool NotDirect = false;  // its pixels are not worked out directly: the stroker or the rasterizer decides
  TPlacement Under;   // the last placement it was filled under
  size_t OutlineCost = 0;
};

// Entries by key in one array of slots probed in a row. A slot holds the key, when
// it was last asked for and the runs of its last placement, so that a figure
// repainted from its runs reads the slot and the runs and nothing else.
class TEntryTable {
 public:
  static constexpr size_t kNone = ~size_t(0);
  struct TSlot {
    uint64_t KeyA = 0;
    uint32_t KeyB = 0;
    uint32_t LastUse = 0;  // the lookup count when last asked for, modulo 2^32
    std::unique_ptr<TEntry> Entry;  // null: free
    TRunsPtr Runs;
  };

  size_t IndexOf(const THashKey& key) const {
    if (FSlots.empty()) return kNone;
    for (size_t i = size_t(key.A) & FMask;; i = (i + 1) & FMask) {
      if (!FSlots[i].Entry) return kNone;
      if (FSlots[i].KeyA == key.A && FSlots[i].KeyB == key.B) return i;
    }
  }
  // Adds entry under key, which the table does not hold.
  TSlot& Add(const THashKey& key, TEntry&& entry) {
    if ((FCount + 1) * 4 > FSlots.size() * 3) Grow();
    size_t i = size_t(key.A) & FMask;
    while (FSlots[i].Entry) i = (i + 1) & FMask;
    TSlot& slot = FSlots[i];
    slot.KeyA = key.A;
    slot.KeyB = key.B;
    slot.Entry = std::make_unique<TEntry>(std::move(entry));
    ++FCount;
    return slot;
  }
  // The slots, each free (no entry) or holding one; erasing at i may move a later
  // entry into slot i.
  size_t SlotCount() const { return FSlots.size(); }
  TSlot& At(size_t i) { return FSlots[i]; }
  void EraseAt(size_t i) {
    FSlots[i] = TSlot{};
    --FCount;
    // The slots after it that would no longer be reached from their home slot move up.
    for (size_t j = (i + 1) & FMask; FSlots[j].Entry; j = (j + 1) & FMask) {
      const size_t home = size_t(FSlots[j].KeyA) & FMask;
      const bool reached = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (reached) continue;
      FSlots[i] = std::move(FSlots[j]);
      i = j;
    }
  }
  size_t Size() const { return FCount; }
  // What the allocator gives to the slots; a grown table takes twice as much.
  size_t SlotBytes() const { return FSlots.empty() ? 0 : Allocated(FSlots.size() * sizeof(TSlot)); }
  void Clear() {
    std::vector<TSlot>().swap(FSlots);
    FMask = 0;
    FCount = 0;
  }

 private:
  void Grow() {
    const size_t n = FSlots.empty() ? 64 : FSlots.size() * 2;
    std::vector<TSlot> old = std::exchange(FSlots, std::vector<TSlot>(n));
    FMask = n - 1;
    for (TSlot& slot : old) {
      if (!slot.Entry) continue;
      size_t i = size_t(slot.KeyA) & FMask;
      while (FSlots[i].Entry) i = (i + 1) & FMask;
      FSlots[i] = std::move(slot);
    }
  }
  std::vector<TSlot> FSlots;
  size_t FMask = 0, FCount = 0;
};

// The outline Qt's stroker makes of a figure depends only on the figure, the pen's
// geometry and the flattening threshold, and not on where the figure lies: moved by
// whole units, its outline moves along. Figures are therefore kept relative to the
// whole unit their first point falls in, so a view scrolled or a part repainted at
// a new spot, and every copy of one shape, find what was made once. Figures filled
// as they are (no pen) keep their runs here too.
class TStrokeCache {
  using TSlot = TEntryTable::TSlot;

 public:
  // What a fill of the outline needs: its runs where asked for and possible, else
  // the outline itself, relative to Origin. Valid until the next call.
  struct TStroked {
    const TRunBlock* Runs = nullptr;
    const QPainterPath* Outline = nullptr;
    QPointF Origin;        // the figure's origin in its own units
    int64_t X = 0, Y = 0;  // the device pixel the runs start from
  };

  // pen: null fills the figure itself. t: the painter's transform; wantRuns: false
  // asks for the outline.
  TStroked Get(const TFigure& figure, const QPen* pen, double threshold, const QTransform& t, bool wantRuns,
               QPainter::RenderHints hints) {
    TStroked result;
    const bool byPoints = figure.KeyedByPoints();
    if (byPoints ? figure.Count() > 0 : figure.Path().elementCount() > 0) {
      const QPointF first = byPoints ? figure.Points()[0] : figure.Path().elementAt(0);
      const double ox = std::floor(first.x()), oy = std::floor(first.y());
      if (std::abs(ox) < 1e15 && std::abs(oy) < 1e15) result.Origin = QPointF(ox, oy);
    }
    TPlacement placement;
    bool placed = false;
    if (wantRuns) placed = Place(t, result.Origin, hints, placement, result.X, result.Y);
    // Figures with their points on pixel centres: thin pens may bevel their joins,
    // and their pixels may be worked out directly, as may those of fills with their
    // points on pixels' corners (as regions are filled).
    const double fx = t.dx() - std::floor(t.dx()), fy = t.dy() - std::floor(t.dy());
    const bool moved = t.type() <= QTransform::TxTranslate && !(hints & QPainter::Antialiasing);
    const bool thin = pen && IsThinPen(*pen) && moved && fx == 0.5 && fy == 0.5;
    const bool direct = placed && byPoints && (thin || (!pen && moved && fx == 0 && fy == 0));
    const THashKey key = MakeKey(figure, result.Origin, pen, threshold, thin);
    ++FClock;
    TSlot* slot = nullptr;
    if (const size_t found = FEntries.IndexOf(key); found != TEntryTable::kNone) {
      slot = &FEntries.At(found);
      slot->LastUse = uint32_t(FClock);
      if (placed && slot->Runs && slot->Runs->Under == placement) {
        result.Runs = slot->Runs.get();
        return result;
      }
      if (direct && !slot->Entry->NotDirect) {
        if (const TRunBlock* runs = DirectRunsOf(figure, result.Origin, placement, pen)) {
          result.Runs = FillDirect(*slot, *runs, placement);
          return result;
        }
        slot->Entry->NotDirect = true;
      }
      TEntry& entry = *slot->Entry;
      if (placed && entry.Made && entry.Under == placement) {  // too large for runs
        if (!entry.HasOutline) MakeOutline(entry, figure, result.Origin, pen, threshold, thin);
        result.Outline = &entry.Outline;
        return result;
      }
    } else {
      FScratch = TEntry{};
      const TRunBlock* runs = direct ? DirectRunsOf(figure, result.Origin, placement, pen) : nullptr;
      if (placed && FirstFill(key, placement)) {
        // Filled once (at a zoom passed through, while dragged): nothing is kept but
        // a mark that it was, so that a second fill keeps it.
        if (runs) {
          result.Runs = runs;
          return result;
        }
        MakeOutline(FScratch, figure, result.Origin, pen, threshold, thin);
        result.Outline = &FScratch.Outline;
        return result;
      }
      if (placed) {
        FScratch.Seen = true;
        FScratch.Under = placement;
      }
      if (runs) {
        slot = Keep(key);
        result.Runs = slot ? FillDirect(*slot, *runs, placement) : runs;
        return result;
      }
      FScratch.NotDirect = direct;
      MakeOutline(FScratch, figure, result.Origin, pen, threshold, thin);
      slot = Keep(key);
    }
    TEntry& entry = slot ? *slot->Entry : FScratch;
    if (!entry.HasOutline) MakeOutline(entry, figure, result.Origin, pen, threshold, thin);
    result.Outline = &entry.Outline;
    if (!placed || !slot) return result;
    // Runs pay off from the second fill under one placement: a figure filled only
    // once (while dragged, at a zoom passed through) is filled from its outline.
    if (FirstUnder(*slot, placement)) {
      // Only the key stays until then: outlines of a large drawing would not fit.
      FLent = DropOutline(entry);
      result.Outline = &FLent;
      return result;
    }
    entry.Made = true;
    SetRuns(*slot, MakeRuns(entry.Outline, placement, hints));
    ++FStats.RunsMade;
    if (!slot->Runs) return result;
    // Runs repaint it from now on; the outline is made again should the placement change.
    DropOutline(entry);
    result.Outline = nullptr;
    result.Runs = slot->Runs.get();
    return result;
  }

  TKeptOutlineStats Stats() const {
    TKeptOutlineStats stats = FStats;
    stats.Bytes = FCost + FEntries.SlotBytes() + SeenBytes();
    stats.Budget = FBudget;
    stats.Entries = FEntries.Size();
    return stats;
  }
  void SetBudget(size_t bytes) {
    FBudget = bytes;
    Clear();
  }
  void Clear() {
    FEntries.Clear();
    std::vector<uint64_t>().swap(FSeen);
    FHand = 0;
    FNextRound = 0;
    FScratch = TEntry{};
    FLent = QPainterPath();
    FCost = 0;
  }

 private:
  // An entry, allocated on its own (the slot is counted with the table).
  static constexpr size_t kNodeCost = Allocated(sizeof(TEntry));

  // Where the figure's origin lands under t: false when runs cannot be used.
  static bool Place(const QTransform& t, QPointF origin, QPainter::RenderHints hints, TPlacement& placement,
                    int64_t& x, int64_t& y) {
    if (t.type() > QTransform::TxRotate) return false;  // perspective
    const QPointF d = t.map(origin);
    const double fx = std::floor(d.x()), fy = std::floor(d.y());
    constexpr double kMaxPosition = 1 << 30;
    if (!(std::abs(fx) < kMaxPosition) || !(std::abs(fy) < kMaxPosition)) return false;
    placement = TPlacement{t.m11(), t.m12(), t.m21(), t.m22(), d.x() - fx, d.y() - fy, int(hints)};
    x = int64_t(fx);
    y = int64_t(fy);
    return true;
  }

  static THashKey MakeKey(const TFigure& figure, QPointF origin, const QPen* pen, double threshold, bool thin) {
    THasher h;
    h.Add(uint64_t(pen != nullptr) | uint64_t(thin) << 1);
    if (pen) {
      h.Add(threshold);
      h.Add(pen->widthF());
      h.Add(uint64_t(pen->style()) | uint64_t(pen->capStyle()) << 8 | uint64_t(pen->joinStyle()) << 16 |
            uint64_t(pen->isCosmetic()) << 24);
      h.Add(pen->miterLimit());
      h.Add(pen->dashOffset());
      if (pen->style() != Qt::SolidLine) {
        const QList<qreal> dashes = pen->dashPattern();
        h.Add(uint64_t(dashes.size()));
        for (qreal d : dashes) h.Add(d);
      }
    }
    if (figure.KeyedByPoints()) {
      // Its path follows from the points, whether it closes and the fill rule; the
      // top bit keeps these keys apart from those of paths.
      const int n = figure.Count();
      h.Add(uint64_t(1) << 63 | uint64_t(figure.Rule()) | uint64_t(figure.Closed()) << 4 | uint64_t(uint32_t(n)) << 8);
      // Whole units within 1e9 of the origin's: each pair fits one word.
      for (const QPointF& p : std::span(figure.Points(), size_t(n))) {
        const uint32_t x = uint32_t(int32_t(p.x() - origin.x())), y = uint32_t(int32_t(p.y() - origin.y()));
        h.Add(uint64_t(x) | uint64_t(y) << 32);
      }
      return h.Key();
    }
    const QPainterPath& path = figure.Path();
    const int n = path.elementCount();
    h.Add(uint64_t(path.fillRule()) | uint64_t(uint32_t(n)) << 8);
    for (int i = 0; i < n; ++i) {
      const QPainterPath::Element e = path.elementAt(i);
      h.Add(uint64_t(e.type));
      h.Add(e.x - origin.x());
      h.Add(e.y - origin.y());
    }
    return h.Key();
  }

  // A polygon's points relative to its origin, in a vector the thread keeps.
  static std::vector<QPointF>& RelativePoints(const TFigure& figure, QPointF origin) {
    thread_local std::vector<QPointF> relative;
    relative.clear();
    for (const QPointF& p : std::span(figure.Points(), size_t(figure.Count()))) relative.push_back(p - origin);
    return relative;
  }

  // A closed polygon of whole units with a thin pen whose joins may bevel is
  // stroked from its points, without making its path.
  bool MakeBevelledFromPoints(TEntry& entry, const TFigure& figure, QPointF origin) {
    if (!figure.KeyedByPoints() || !figure.Closed() || figure.Count() < 2) return false;
    // The points as the closed path has them, relative to the origin.
    std::vector<QPointF>& relative = RelativePoints(figure, origin);
    if (relative.back() != relative.front()) relative.push_back(relative.front());
    const int count = int(relative.size());
    auto at = [&relative](int i) { return relative[size_t(i)]; };
    if (!FigureBevelsLikeRoundJoins(count, at)) return false;
    ++FStats.BevelledOutlines;
    return StrokeBevelled(count, entry.Outline, [&](TBevelStroke& sides) { return sides.Figure(count, at); });
  }

  void MakeOutline(TEntry& entry, const TFigure& figure, QPointF origin, const QPen* pen, double threshold,
                   bool thin) {
    if (!pen) {
      const QPainterPath& path = figure.Path();
      entry.Outline = origin.isNull() ? path : path.translated(-origin);
    } else if (!thin || !MakeBevelledFromPoints(entry, figure, origin)) {
      const QPainterPath& path = figure.Path();
      const QPainterPath relative = origin.isNull() ? path : path.translated(-origin);
      QPen p = *pen;
      bool made = false;
      if (thin && BevelsLikeRoundJoins(relative)) {
        p.setJoinStyle(Qt::BevelJoin);
        ++FStats.BevelledOutlines;
        made = StrokeClosedLinesBevelled(relative, entry.Outline);
      }
      if (!made) {
        QPainterPathStroker stroker(p);
        stroker.setCurveThreshold(threshold);
        entry.Outline = stroker.createStroke(relative);
      }
    }
    ++FStats.OutlinesMade;
    entry.HasOutline = true;
    SetOutlineCost(entry);
  }

  // The runs of a thin pen's band around a closed polygon, or of a polygon filled
  // without a pen, worked out without an outline into the thread's block; null where
  // the stroker or the rasterizer has to decide.
  const TRunBlock* DirectRunsOf(const TFigure& figure, QPointF origin, const TPlacement& placement, const QPen* pen) {
    if (figure.Count() < 2 || (pen && !figure.Closed())) return nullptr;
    const std::vector<QPointF>& relative = RelativePoints(figure, origin);
    const TRunBlock* runs =
        pen ? ThinBandRuns(relative, placement) : PolygonFillRuns(relative, figure.Rule(), placement);
    if (runs) ++(pen ? FStats.BandsMade : FStats.FillsMade);
    return runs;
  }

  // Runs worked out again for a kept figure: kept from its second fill under one
  // placement on, as runs made through the rasterizer are.
  const TRunBlock* FillDirect(TSlot& slot, const TRunBlock& runs, const TPlacement& placement) {
    TEntry& entry = *slot.Entry;
    if (entry.HasOutline) DropOutline(entry);
    if (FirstUnder(slot, placement)) return &runs;
    entry.Made = true;
    SetRuns(slot, CopyOf(runs));
    return slot.Runs.get();
  }

  // Whether a kept figure is filled for the first time under placement; if so, it
  // is marked as filled once under it and what it kept for another goes.
  bool FirstUnder(TSlot& slot, const TPlacement& placement) {
    TEntry& entry = *slot.Entry;
    if (entry.Seen && entry.Under == placement) return false;
    SetRuns(slot, nullptr);
    entry.Seen = true;
    entry.Made = false;
    entry.Under = placement;
    return true;
  }

  // Whether a figure not kept is filled for the first time under placement, as far
  // as a table of marks (a slot per key, the last mark in it wins) remembers: a
  // mark lost costs one more fill before the figure is kept, one mistaken keeps it
  // from its first. The table takes a 128th of the budget.
  bool FirstFill(const THashKey& key, const TPlacement& placement) {
    if (FSeen.empty()) FSeen.assign(std::max<size_t>(64, std::bit_floor(FBudget / 1024)), 0);
    THasher h;
    h.Add(key.B | uint64_t(uint32_t(placement.Hints)) << 32);
    for (const double v : {placement.M11, placement.M12, placement.M21, placement.M22, placement.Fx, placement.Fy})
      h.Add(v);
    const uint64_t mark = h.Key().A | 1;
    uint64_t& slot = FSeen[size_t(key.A) & (FSeen.size() - 1)];
    if (slot == mark) return false;
    slot = mark;
    return true;
  }
  size_t SeenBytes() const { return FSeen.empty() ? 0 : Allocated(FSeen.size() * sizeof(uint64_t)); }
  // Whether an entry of cost fits, with room for the table to grow by one step.
  bool Fits(size_t cost) const { return FCost + cost + 2 * FEntries.SlotBytes() + SeenBytes() <= FBudget; }

  // Takes the outline out of the entry, which then costs only its key and runs.
  QPainterPath DropOutline(TEntry& entry) {
    QPainterPath outline = std::move(entry.Outline);
    entry.Outline = QPainterPath();
    entry.HasOutline = false;
    SetOutlineCost(entry);
    return outline;
  }

  // A kept path holds its elements (grown by doubling) and, once the raster engine
  // has filled it, a second copy of its points and their kinds.
  void SetOutlineCost(TEntry& entry) {
    const size_t n = entry.HasOutline ? size_t(entry.Outline.elementCount()) : 0;
    const size_t cost = entry.HasOutline ? Allocated(256) + Allocated(2 * n * sizeof(QPainterPath::Element)) +
                                               Allocated(n * 2 * sizeof(qreal)) + Allocated(n * sizeof(uint32_t))
                                         : 0;
    if (&entry != &FScratch) FCost = FCost - entry.OutlineCost + cost;
    entry.OutlineCost = cost;
  }

  void SetRuns(TSlot& slot, TRunsPtr runs) {
    FCost -= slot.Runs ? slot.Runs->Bytes() : 0;
    slot.Runs = std::move(runs);
    FCost += slot.Runs ? slot.Runs->Bytes() : 0;
  }

  static size_t CostOf(const TSlot& slot) {
    return kNodeCost + slot.Entry->OutlineCost + (slot.Runs ? slot.Runs->Bytes() : 0);
  }

  // The scratch entry kept under key, or null (the scratch entry stays) when it
  // costs too much or the kept ones are all still in use.
  TSlot* Keep(const THashKey& key) {
    const size_t cost = kNodeCost + FScratch.OutlineCost;
    if (cost > FBudget / 8) return nullptr;
    if (!Fits(cost)) Evict(cost);
    if (!Fits(cost)) return nullptr;
    TSlot& slot = FEntries.Add(key, std::move(FScratch));
    FScratch = TEntry{};
    slot.LastUse = uint32_t(FClock);
    FCost += cost;
    return &slot;
  }

  // Lets go of entries not asked for in the last two lookups per entry, going
  // round the slots from where it last stopped, until cost fits. A drawing larger
  // than the budget is painted in the same order every time: letting its outlines
  // go as they age would then miss on every one, so while all are still in use
  // they stay and new ones are not kept; the round is not tried again before a
  // quarter of the entries' lookups have passed.
  void Evict(size_t cost) {
    if (FClock < FNextRound) return;
    const size_t slotCount = FEntries.SlotCount();
    for (size_t seen = 0; seen < slotCount && !Fits(cost); ++seen) {
      FHand = (FHand + 1) % slotCount;
      // An erase moves a later entry into this slot: look at it again.
      for (TSlot* s = &FEntries.At(FHand); s->Entry; s = &FEntries.At(FHand)) {
        if (uint32_t(uint32_t(FClock) - s->LastUse) < 2 * FEntries.Size()) break;
        FCost -= CostOf(*s);
        FEntries.EraseAt(FHand);
        if (Fits(cost)) return;
      }
    }
    if (!Fits(cost)) FNextRound = FClock + FEntries.Size() / 4 + 1;
  }

  size_t FBudget = kKeptOutlineBudget;
  TEntryTable FEntries;
  std::vector<uint64_t> FSeen;  // marks of figures filled once, by key and placement
  size_t FHand = 0;           // the slot the last round of evictions stopped at
  uint64_t FNextRound = 0;    // the lookup before which no round is tried
  TEntry FScratch;
  QPainterPath FLent;  // an outline handed out whose entry no longer keeps it
  size_t FCost = 0;    // of the entries and their runs, without the table's slots
  TKeptOutlineStats FStats;
  uint64_t FClock = 0;  // lookups so far
};

TStrokeCache& StrokeCache() {
  thread_local TStrokeCache cache;
  return cache;
}

}  // namespace

TFigure::TFigure(const QPointF* points, int count, bool closed, Qt::FillRule rule)
    : FPoints(points), FCount(std::max(count, 0)), FClosed(closed), FRule(rule) {
  // Whole units far from the limits: a path holds them as they are, and no two
  // such points are close enough for closing the figure to merge them.
  FKeyedByPoints = true;
  for (const QPointF& p : std::span(FPoints, size_t(FCount))) {
    const double x = p.x(), y = p.y();
    if (!(std::abs(x) <= 1e9 && std::abs(y) <= 1e9) || x != double(int64_t(x)) || y != double(int64_t(y))) {
      FKeyedByPoints = false;
      break;
    }
  }
}

const QPainterPath& TFigure::Path() const {
  if (FPath) return *FPath;
  if (!FIsMade) {
    FMade = PolygonPath(FPoints, FCount, FClosed, FRule);
    FIsMade = true;
  }
  return FMade;
}

void FillKeptOutline(QPainter& painter, const TFigure& figure, const QPen* pen, double threshold,
                     const QBrush& brush, const TDirectFill* direct) {
  if (!pen && !direct) {
    painter.fillPath(figure.Path(), brush);
    return;
  }
  const QTransform t = painter.transform();
  const TStrokeCache::TStroked kept =
      StrokeCache().Get(figure, pen, threshold, t, direct != nullptr, painter.renderHints());
  if (kept.Runs) {
    WriteRuns(*kept.Runs, kept.X, kept.Y, *direct);
    return;
  }
  if (!pen) {
    painter.fillPath(figure.Path(), brush);
  } else if (kept.Origin.isNull()) {
    painter.fillPath(*kept.Outline, brush);
  } else if (brush.style() == Qt::SolidPattern) {
    // The outline is relative to the figure's origin: filled there, then the
    // painter's own transform again (a plain colour does not move with it).
    painter.setTransform(QTransform::fromTranslate(kept.Origin.x(), kept.Origin.y()) * t);
    painter.fillPath(*kept.Outline, brush);
    painter.setTransform(t);
  } else {
    painter.fillPath(kept.Outline->translated(kept.Origin), brush);
  }
}

bool StrokeClosedLinesBevelled(const QPainterPath& figure, QPainterPath& out) {
  return StrokeBevelled(figure.elementCount(), out, [&figure](TBevelStroke& sides) {
    return EachFigureOfLines(figure, [&sides](int count, auto at) { return sides.Figure(count, at); });
  });
}

TKeptOutlineStats KeptOutlineStats() { return StrokeCache().Stats(); }
void SetKeptOutlineBudget(size_t bytes) { StrokeCache().SetBudget(bytes); }

}  // namespace canvasdetail
