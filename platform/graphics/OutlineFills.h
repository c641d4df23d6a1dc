// Polygons filled without a pen: their pixels worked out from their points, so
// that a fill at a new place or zoom needs neither an outline nor the rasterizer.
#pragma once

#include <QPointF>

#include <span>

#include "graphics/OutlineRuns.h"

namespace canvasdetail::outlines {

// The pixels Qt's rasterizer fills inside a polygon of whole units, without
// antialiasing, worked out as it works them out: an edge covers the rows whose
// centres lie below its top and at or above its bottom; where it crosses a row's
// centre follows from its top point and its slope, both in 16.16 fixed point (the
// slope cut toward zero); a pixel is inside past the crossings at or left of its
// centre. Null for a polygon too large. points are relative to the origin's pixel,
// on the pixels' corners.
const TRunBlock* PolygonFillRuns(std::span<const QPointF> points, Qt::FillRule rule, const TPlacement& under);

}  // namespace canvasdetail::outlines
