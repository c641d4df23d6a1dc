// Outlines of figures and the pixels they fill, kept between paints. A drawing
// repainted asks for the same outlines again, and making them (round joins above
// all) and rasterizing them is the larger part of painting a shape; the canvas
// fills every figure of its own through here.
#pragma once

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cstddef>
#include <cstdint>

#include "graphics/CanvasDetail.h"

namespace canvasdetail {

// A figure to fill or stroke: a path, or one polygon whose repeated points are left
// out (as PolygonPath takes it), whose path is made only when what was kept of it
// does not serve. A polygon of whole units is known again by its points.
class TFigure {
 public:
  TFigure(const QPainterPath& path) : FPath(&path) {}  // NOLINT(google-explicit-constructor): a path is a figure
  TFigure(const QPointF* points, int count, bool closed, Qt::FillRule rule);
  const QPainterPath& Path() const;
  // The polygon's points when they are whole units that its path holds unchanged.
  bool KeyedByPoints() const { return FKeyedByPoints; }
  const QPointF* Points() const { return FPoints; }
  int Count() const { return FCount; }
  bool Closed() const { return FClosed; }
  Qt::FillRule Rule() const { return FRule; }

 private:
  const QPainterPath* FPath = nullptr;  // null: the polygon
  const QPointF* FPoints = nullptr;
  int FCount = 0;
  bool FClosed = false, FKeyedByPoints = false;
  Qt::FillRule FRule = Qt::OddEvenFill;
  mutable QPainterPath FMade;
  mutable bool FIsMade = false;
};

// Fills a figure through the painter with its transform and clip: the figure
// itself when pen is null, else the outline the pen strokes around it, curves
// flattened within threshold. With direct given (the painter's device as pixels
// that a solid fill may be written into), pixels kept from an earlier fill of the
// same outline are written there instead of rasterizing it again.
void FillKeptOutline(QPainter& painter, const TFigure& figure, const QPen* pen, double threshold,
                     const QBrush& brush, const TDirectFill* direct);

// The outline QPainterPathStroker makes, element for element, around a figure of
// closed straight lines for a solid pen one unit wide with bevel joins, made without
// the angles its joins measure; false (out untouched) for a figure with an open or
// curved part.
bool StrokeClosedLinesBevelled(const QPainterPath& figure, QPainterPath& out);

// Bytes the allocator gives to the kept outlines, runs and their table at most.
constexpr size_t kKeptOutlineBudget = size_t(192) << 20;

// For tests: what the cache holds by its own count of allocated bytes, its budget,
// and how many outlines (of which with thin pens' bevels), runs, thin pens'
// bands and fills of polygons (these two without outlines) it has made.
struct TKeptOutlineStats {
  size_t Bytes = 0, Budget = 0, Entries = 0;
  uint64_t OutlinesMade = 0, BevelledOutlines = 0, RunsMade = 0, BandsMade = 0, FillsMade = 0;
};
TKeptOutlineStats KeptOutlineStats();
// A budget of its own for a test; also lets every kept outline go.
void SetKeptOutlineBudget(size_t bytes);

}  // namespace canvasdetail
