// Outlines of figures and the pixels they fill, kept between paints. A drawing
// repainted asks for the same outlines again, and making them (round joins above
// all) and rasterizing them is the larger part of painting a shape; the canvas
// fills every figure of its own through here.
#pragma once

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "graphics/CanvasDetail.h"

namespace canvasdetail {

// Fills a figure through the painter with its transform and clip: the figure
// itself when pen is null, else the outline the pen strokes around it, curves
// flattened within threshold. With direct given (the painter's device as pixels
// that a solid fill may be written into), pixels kept from an earlier fill of the
// same outline are written there instead of rasterizing it again.
void FillKeptOutline(QPainter& painter, const QPainterPath& figure, const QPen* pen, double threshold,
                     const QBrush& brush, const TDirectFill* direct);

}  // namespace canvasdetail
