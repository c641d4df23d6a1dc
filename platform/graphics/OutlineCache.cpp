#include "graphics/OutlineCache.h"

#include <QImage>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace canvasdetail {

namespace {

// The pixels a filled outline covers under one painter transform, as runs along
// rows from the corner of its box. Painting them again is a few stores per row
// where filling the outline means rasterizing it anew.
struct TFillRuns {
  struct TRun {
    uint16_t Y, X, Len;
  };
  bool Seen = false;    // filled once under Xform and Hints, without runs yet
  bool Made = false;    // runs made under Xform and Hints
  bool Usable = false;  // false: too large to keep; the outline is filled instead
  QTransform Xform;
  QPainter::RenderHints Hints;
  int Left = 0, Top = 0;
  std::vector<TRun> Runs;
  size_t Bytes() const { return Runs.capacity() * sizeof(TRun); }
};

// The runs come from Qt's own rasterizer filling the outline into a mask with the
// same transform shifted by whole pixels, so they are the pixels the painter fills.
void MakeRuns(const QPainterPath& outline, const QTransform& t, QPainter::RenderHints hints, TFillRuns& runs) {
  runs.Made = true;
  runs.Usable = false;
  runs.Xform = t;
  runs.Hints = hints;
  runs.Runs.clear();
  if (hints & QPainter::Antialiasing) return;  // coverage is not a yes or no per pixel
  const QRectF box = t.mapRect(outline.controlPointRect());
  if (!std::isfinite(box.left()) || !std::isfinite(box.top()) || !std::isfinite(box.right()) ||
      !std::isfinite(box.bottom()))
    return;
  constexpr double kMaxSide = 16384, kMaxPixels = 1 << 22, kMaxPosition = 1 << 24;
  const double left = std::floor(box.left()) - 2, top = std::floor(box.top()) - 2;
  const double width = std::ceil(box.right()) + 2 - left, height = std::ceil(box.bottom()) + 2 - top;
  // Shifted by whole pixels, a figure reaching left of or above the device would
  // change sign, and halves round differently on either side of zero.
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels || left < 0 || top < 0 ||
      left > kMaxPosition || top > kMaxPosition)
    return;
  const int w = int(width), h = int(height);
  // One mask painted on again and again: a fresh image and painter per figure cost
  // more than the fill. The mask is all clear between calls.
  struct TMask {
    QImage Image;
    QPainter Painter;  // ends before the image goes
  };
  thread_local TMask mask;
  if (mask.Image.width() < w || mask.Image.height() < h) {
    if (mask.Painter.isActive()) mask.Painter.end();
    mask.Image = QImage(std::max(w, mask.Image.width()), std::max(h, mask.Image.height()), QImage::Format_Alpha8);
    if (mask.Image.isNull()) return;
    mask.Image.fill(0);
  }
  if (!mask.Painter.isActive() && !mask.Painter.begin(&mask.Image)) return;
  mask.Painter.setRenderHints(hints);
  mask.Painter.setTransform(t * QTransform::fromTranslate(-left, -top));
  mask.Painter.fillPath(outline, QColor(0, 0, 0));
  uchar* const bits = const_cast<uchar*>(mask.Image.constBits());
  const qsizetype stride = mask.Image.bytesPerLine();
  for (int y = 0; y < h; ++y) {
    uchar* row = bits + y * stride;
    for (int x = 0; x < w;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < w && row[x]) ++x;
      runs.Runs.push_back({uint16_t(y), uint16_t(start), uint16_t(x - start)});
    }
    std::memset(row, 0, size_t(w));
  }
  runs.Runs.shrink_to_fit();
  runs.Left = int(left);
  runs.Top = int(top);
  runs.Usable = true;
}

void WriteRuns(const TFillRuns& runs, const TDirectFill& target) {
  const QRect& clip = target.Clip;
  for (const TFillRuns::TRun& r : runs.Runs) {
    const int y = runs.Top + r.Y;
    if (y < clip.top() || y > clip.bottom()) continue;
    const int x0 = std::max(runs.Left + r.X, clip.left());
    const int x1 = std::min(runs.Left + r.X + r.Len, clip.right() + 1);
    if (x0 >= x1) continue;
    uint32_t* line = reinterpret_cast<uint32_t*>(target.Bits + qsizetype(y) * target.Stride);
    std::fill(line + x0, line + x1, target.Pixel);
  }
}

// The outline Qt's stroker makes of a figure depends only on the figure, the pen's
// geometry and the flattening threshold; a drawing repainted unchanged asks for the
// same outlines again, and making them (round joins above all) is the larger part
// of painting a shape. The key holds all of these exactly, byte for byte. Figures
// filled as they are (no pen) keep their runs here too.
class TStrokeCache {
 public:
  // What a fill of the outline needs: its runs under the painter's transform where
  // asked for and possible, else the outline itself. Valid until the next call.
  struct TStroked {
    const TFillRuns* Runs = nullptr;
    const QPainterPath* Outline = nullptr;
  };

  // pen: null fills the figure itself. runsUnder: the painter transform to give
  // runs for; null asks for the outline.
  TStroked Get(const QPainterPath& path, const QPen* pen, double threshold, const QTransform* runsUnder,
               QPainter::RenderHints hints) {
    MakeKey(path, pen, threshold);
    ++FClock;
    TEntry* entry;
    if (auto it = FEntries.find(FKey); it != FEntries.end()) {
      FOrder.splice(FOrder.end(), FOrder, it->second.Position);
      it->second.LastUse = FClock;
      entry = &it->second;
      if (runsUnder && entry->Runs.Made && entry->Runs.Xform == *runsUnder && entry->Runs.Hints == hints)
        return entry->Runs.Usable ? TStroked{&entry->Runs, nullptr} : TStroked{nullptr, &entry->Outline};
    } else {
      FScratch = TEntry{};
      MakeOutline(FScratch, path, pen, threshold);
      entry = Keep();
    }
    if (!entry->HasOutline) MakeOutline(*entry, path, pen, threshold);
    if (!runsUnder || entry == &FScratch) return {nullptr, &entry->Outline};
    // Runs pay off from the second fill under one transform: a figure filled only
    // once (while dragged, at a zoom passed through) is filled from its outline.
    TFillRuns& runs = entry->Runs;
    if (runs.Xform != *runsUnder || runs.Hints != hints || !runs.Seen) {
      runs = TFillRuns{};
      runs.Seen = true;
      runs.Xform = *runsUnder;
      runs.Hints = hints;
      // Only the key stays until then: outlines of a large drawing would not fit.
      FLent = DropOutline(*entry);
      return {nullptr, &FLent};
    }
    MakeRuns(entry->Outline, *runsUnder, hints, runs);
    if (!runs.Usable) return {nullptr, &entry->Outline};
    // Runs repaint it from now on; the outline is made again should the transform change.
    DropOutline(*entry);
    return {&runs, nullptr};
  }

 private:
  struct TEntry {
    QPainterPath Outline;
    bool HasOutline = false;
    TFillRuns Runs;  // for the last transform it was filled under
    std::list<const std::string*>::iterator Position;
    size_t Cost = 0;
    uint64_t LastUse = 0;  // the lookup count when last asked for
  };

  void MakeKey(const QPainterPath& path, const QPen* pen, double threshold) {
    std::string& key = FKey;
    key.clear();
    key.reserve(size_t(path.elementCount()) * 17 + 64);
    auto put = [&key](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    put(pen != nullptr);
    if (pen) {
      put(threshold);
      put(pen->widthF());
      put(int(pen->style()));
      put(int(pen->capStyle()));
      put(int(pen->joinStyle()));
      put(pen->miterLimit());
      put(pen->dashOffset());
      put(pen->isCosmetic());
      if (pen->style() != Qt::SolidLine) {
        const QList<qreal> dashes = pen->dashPattern();
        put(qsizetype(dashes.size()));
        for (qreal d : dashes) put(d);
      }
    }
    put(int(path.fillRule()));
    // Each element: a byte of its type and of which coordinates are whole numbers,
    // then each coordinate as a variable-length whole number or its 8 bytes. Most
    // figures lie on whole pixels: their keys are a quarter as long, and as exact.
    for (int i = 0; i < path.elementCount(); ++i) {
      const QPainterPath::Element e = path.elementAt(i);
      char element[1 + 2 * 10];
      size_t length = 1;
      uint8_t head = uint8_t(e.type);
      auto coordinate = [&](double v, uint8_t wholeFlag) {
        // -0.0 and whole numbers beyond 32 bits keep their bytes.
        if (v == std::trunc(v) && std::abs(v) < 2147483648.0 && !(v == 0 && std::signbit(v))) {
          head |= wholeFlag;
          const int64_t n = int64_t(v);
          uint64_t zigzag = (uint64_t(n) << 1) ^ uint64_t(n >> 63);
          do {
            element[length++] = char((zigzag & 0x7F) | (zigzag > 0x7F ? 0x80 : 0));
            zigzag >>= 7;
          } while (zigzag);
        } else {
          std::memcpy(element + length, &v, 8);
          length += 8;
        }
      };
      coordinate(e.x, 0x10);
      coordinate(e.y, 0x20);
      element[0] = char(head);
      key.append(element, length);
    }
  }

  void MakeOutline(TEntry& entry, const QPainterPath& path, const QPen* pen, double threshold) {
    if (pen) {
      QPainterPathStroker stroker(*pen);
      stroker.setCurveThreshold(threshold);
      entry.Outline = stroker.createStroke(path);
    } else {
      entry.Outline = path;
    }
    entry.HasOutline = true;
    Recost(entry);
  }

  // Takes the outline out of the entry, which then costs only its key and runs.
  QPainterPath DropOutline(TEntry& entry) {
    QPainterPath outline = std::move(entry.Outline);
    entry.Outline = QPainterPath();
    entry.HasOutline = false;
    Recost(entry);
    return outline;
  }

  void Recost(TEntry& entry) {
    const size_t cost = FKey.size() + 256 + entry.Runs.Bytes() +
                        (entry.HasOutline ? size_t(entry.Outline.elementCount()) * sizeof(QPainterPath::Element) : 0);
    if (&entry != &FScratch) FCost = FCost - entry.Cost + cost;
    entry.Cost = cost;
  }

  // The scratch entry kept under the current key, or the scratch entry itself when
  // it costs too much or the kept ones are all still in use.
  TEntry* Keep() {
    const size_t cost = FScratch.Cost;
    if (cost > kBudget / 8) return &FScratch;
    while (FCost + cost > kBudget && !FOrder.empty()) {
      auto oldest = FEntries.find(*FOrder.front());
      // A drawing larger than the budget is painted in the same order every time:
      // evicting the least recently used would then miss on every outline. While
      // the oldest outline is still in use the kept ones stay and this one is not kept.
      if (FClock - oldest->second.LastUse < 2 * FEntries.size()) return &FScratch;
      FCost -= oldest->second.Cost;
      FOrder.pop_front();
      FEntries.erase(oldest);
    }
    auto [it, added] = FEntries.emplace(FKey, std::move(FScratch));
    FOrder.push_back(&it->first);
    it->second.Position = std::prev(FOrder.end());
    it->second.LastUse = FClock;
    FCost += cost;
    return &it->second;
  }

  static constexpr size_t kBudget = size_t(192) << 20;  // bytes of keys, outlines and runs
  std::unordered_map<std::string, TEntry> FEntries;
  std::list<const std::string*> FOrder;  // least recently used first
  TEntry FScratch;
  QPainterPath FLent;  // an outline handed out whose entry no longer keeps it
  std::string FKey;
  size_t FCost = 0;
  uint64_t FClock = 0;  // lookups so far
};

TStrokeCache& StrokeCache() {
  thread_local TStrokeCache cache;
  return cache;
}

}  // namespace

void FillKeptOutline(QPainter& painter, const QPainterPath& figure, const QPen* pen, double threshold,
                     const QBrush& brush, const TDirectFill* direct) {
  if (!pen && !direct) {
    painter.fillPath(figure, brush);
    return;
  }
  const TStrokeCache::TStroked kept =
      StrokeCache().Get(figure, pen, threshold, direct ? &painter.transform() : nullptr, painter.renderHints());
  if (kept.Runs)
    WriteRuns(*kept.Runs, *direct);
  else
    painter.fillPath(*kept.Outline, brush);
}

}  // namespace canvasdetail

