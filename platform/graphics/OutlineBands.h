// Thin pens: a solid pen one unit wide around lines between whole units, whose
// round joins fill the pixels bevels fill. Their outlines are made bevelled, and
// the pixels of their bands around closed polygons worked out without an outline.
#pragma once

#include <QPainterPath>
#include <QPen>
#include <QPointF>

#include <span>

#include "graphics/OutlineRuns.h"

namespace canvasdetail::outlines {

// A pen one unit wide on a figure of straight lines between whole units, drawn
// with their points on pixel centres, fills the centres inside the band of each
// line and at the points: a join reaches only half a pixel around its point, and
// no other centre lies that close. Round and bevel joins then fill the same
// pixels, and the stroker makes a bevel with a line where a round join takes arcs
// found by trigonometry and curves the rasterizer flattens. Where a line turns
// almost straight back, the bevel passes too near its point to be sure of it.
inline bool IsThinPen(const QPen& pen) {
  return pen.widthF() == 1 && !pen.isCosmetic() && pen.style() == Qt::SolidLine && pen.joinStyle() == Qt::RoundJoin;
}

// Whether every figure of a path of straight lines between whole units bevels as
// its round joins would; false for a path with curves.
bool BevelsLikeRoundJoins(const QPainterPath& path);

// The same for one closed polygon, its points in order, the first again at the end,
// and the bevelled outline the stroker makes around it, into out (untouched where
// it returns false).
bool PolygonBevelsLikeRoundJoins(std::span<const QPointF> points);
bool StrokePolygonBevelled(std::span<const QPointF> points, QPainterPath& out);

// The pixels a solid pen one unit wide fills around closed lines between whole
// units, drawn with their points on pixel centres, where no line turns by more
// than a right angle. The band of a line holds the centres strictly within half
// a unit of it: no centre lies exactly half a unit from such a line, and none but
// its ends lies within a unit of them, so the band decides every pixel but the
// points'; the stroker's outline, rounded to the rasterizer's fixed point, fills
// the same ones as long as no centre lies near a band's edge. Null where one does,
// where a point is passed twice or a line turns back further, or for a figure too
// large: the stroker decides those. points are relative to the origin's pixel.
const TRunBlock* ThinBandRuns(std::span<const QPointF> points, const TPlacement& under);

}  // namespace canvasdetail::outlines
