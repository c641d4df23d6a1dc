#include "graphics/OutlineRuns.h"

#include "graphics/OutlineCache.h"
#include "graphics/ScanlineFill.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

namespace canvasdetail::outlines {

namespace {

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

}  // namespace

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
  const QBrush black(QColor(0, 0, 0));
  if (!FillByScanlines(mask->Painter, outline, black, nullptr)) mask->Painter.fillPath(outline, black);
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

}  // namespace canvasdetail::outlines
