// Fills of figures whose edges cross the rows many times. Qt's aliased rasterizer
// keeps the crossings of each row in a tree that the edges of such a figure turn
// into a list, so a row costs the square of its crossings: a zigzag of 2,000 edges
// over a 2048-px picture takes seconds. Here the crossings are kept in order from
// row to row, for time in proportion to their number, and each is worked out with
// the rasterizer's own fixed-point rules, so that the pixels are the ones it fills.
#pragma once

#include <QBrush>
#include <QPainter>
#include <QRegion>

#include <cstdint>

#include "graphics/CanvasDetail.h"

namespace canvasdetail {

class TFigure;

// When a fill goes through the scanlines here: where they are faster (the
// default), always where they can, or never (Qt's fill; for comparisons).
enum class TScanlineUse { WhenFaster, Always, Never };
void SetScanlineUse(TScanlineUse use);
TScanlineUse ScanlineUse();
// Fills done here so far, for tests.
uint64_t ScanlineFills();

// Fills the figure (each figure closed back to its start, curves flattened as the
// painter flattens them) with brush through the painter's transform, clip, composition mode and device, as
// painter.fillPath would fill it without antialiasing; with direct given, a solid
// fill writes its pixels there. False, drawing nothing, where the figure is left to
// Qt: antialiasing, perspective, positions past what the rasterizer's
// fixed point holds, or, unless told otherwise, few crossings per row.
bool FillByScanlines(QPainter& painter, const TFigure& figure, const QBrush& brush, const TDirectFill* direct);

// The pixels within bounds that a fill of the path (device pixels) covers, as a
// region, for a clip of many crossings per row: clipping to it clips as clipping to
// the path does. False where Qt is left to rasterize the path, as above.
bool RegionByScanlines(const QPainterPath& device, const QRect& bounds, QRegion& region);

}  // namespace canvasdetail
