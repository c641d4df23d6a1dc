// Hit testing of the curve shapes (arcs, poly-Beziers, splines), which paint
// their curves as polylines of integer screen points.
#pragma once

#include "routines/Geometry.h"

// The pixel distance within which a press on a curve's stroke hits it.
constexpr long double kCurveHitDistance = 10;

// Index k of the first piece of the polyline closer than Distance to P, -1 when
// none. Piece k runs from vertex k to vertex k + 1 (a lone vertex is a piece of
// its own), so a press between two samples far apart still finds the stroke.
// Fraction, when given, is where along the piece (0 ... 1) P lies nearest.
int FirstPieceWithin(const TArrPoint& Vertices, TPoint P, long double Distance, long double* Fraction = nullptr);

// The vertices of the flattened poly-Bezier through Points (1 + 3k points), in
// screen pixels; empty for any other count.
TArrPoint FlattenPolyBezier(const TArrPoint& Points);
