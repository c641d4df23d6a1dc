// Run blocks: the pixels a filled outline covers, kept as runs along rows, and
// the placement they were made under. The outline cache keeps them per figure; the
// thin pens' bands and the polygon fills work them out without an outline.
#pragma once

#include <QPainter>
#include <QPainterPath>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/CanvasDetail.h"

namespace canvasdetail::outlines {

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
  size_t Bytes() const { return AllocatedBytesOf(sizeof(TRunBlock) + Count * sizeof(TRun)); }
};
static_assert(sizeof(TRunBlock) % alignof(TRunBlock::TRun) == 0);

struct TFreeRuns {
  void operator()(TRunBlock* block) const {
    block->~TRunBlock();
    ::operator delete(block);
  }
};
using TRunsPtr = std::unique_ptr<TRunBlock, TFreeRuns>;

TRunsPtr CopyOf(const TRunBlock& from);

// Runs worked out for one fill, in a block the thread keeps for them: valid until
// the next are worked out. A figure filled once needs no block of its own.
const TRunBlock* ScratchBlock(const std::vector<TRunBlock::TRun>& runs, const TPlacement& under, int64_t left,
                              int64_t top, int64_t width, int64_t height);

// The runs come from Qt's own rasterizer filling the outline into a mask under the
// placement shifted by whole pixels, so they are the pixels the painter fills: its
// fill does not change under such a shift, on either side of the device's origin.
// Null where the figure is too large to keep as runs, or not filled pixel by pixel.
TRunsPtr MakeRuns(const QPainterPath& outline, const TPlacement& under, QPainter::RenderHints hints);

// Writes the runs with their origin on the device pixel (ox, oy).
void WriteRuns(const TRunBlock& runs, int64_t ox, int64_t oy, const TDirectFill& target);

}  // namespace canvasdetail::outlines
