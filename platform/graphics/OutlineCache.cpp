#include "graphics/OutlineCache.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "graphics/OutlineBands.h"
#include "graphics/OutlineFills.h"
#include "graphics/OutlineRuns.h"
#include "graphics/OutlineSlots.h"
#include "graphics/ScanlineFill.h"

namespace canvasdetail {

namespace {

using namespace outlines;

constexpr size_t Allocated(size_t n) { return AllocatedBytesOf(n); }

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
    // The table is far larger than the processor's caches: the figure's mark, read
    // when nothing is kept for it, is asked for while its slot is looked up.
    AskForMark(key);
    TSlot* slot = nullptr;
    if (const size_t found = FEntries.IndexOf(key); found != TEntryTable::kNone) {
      slot = &FEntries.At(found);
      slot->LastUse = uint32_t(FClock);
      // Where the runs kept are not for this placement the entry is read next: both
      // are asked for at once rather than one after the other.
      __builtin_prefetch(slot->Entry.get());
      __builtin_prefetch(slot->Runs.get());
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
    if (!PolygonBevelsLikeRoundJoins(relative)) return false;
    ++FStats.BevelledOutlines;
    return StrokePolygonBevelled(relative, entry.Outline);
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
    uint64_t& slot = FSeen[MarkIndex(key)];
    if (slot == mark) return false;
    slot = mark;
    return true;
  }
  size_t MarkIndex(const THashKey& key) const { return size_t(key.A) & (FSeen.size() - 1); }
  void AskForMark(const THashKey& key) const {
    if (!FSeen.empty()) __builtin_prefetch(&FSeen[MarkIndex(key)]);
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
  // Crossings so many that the rasterizer would take longer than the scanlines.
  if (!pen && FillByScanlines(painter, figure, brush, direct)) return;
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
  // A pen's outline around a figure of many crossings crosses the rows as often.
  auto fill = [&](const QPainterPath& outline) {
    if (!FillByScanlines(painter, outline, brush, direct)) painter.fillPath(outline, brush);
  };
  if (!pen) {
    painter.fillPath(figure.Path(), brush);
  } else if (kept.Origin.isNull()) {
    fill(*kept.Outline);
  } else if (brush.style() == Qt::SolidPattern) {
    // The outline is relative to the figure's origin: filled there, then the
    // painter's own transform again (a plain colour does not move with it).
    painter.setTransform(QTransform::fromTranslate(kept.Origin.x(), kept.Origin.y()) * t);
    fill(*kept.Outline);
    painter.setTransform(t);
  } else {
    fill(kept.Outline->translated(kept.Origin));
  }
}

TKeptOutlineStats KeptOutlineStats() { return StrokeCache().Stats(); }
void SetKeptOutlineBudget(size_t bytes) { StrokeCache().SetBudget(bytes); }

}  // namespace canvasdetail
