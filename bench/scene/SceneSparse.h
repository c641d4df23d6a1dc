// The sparse drawing of the designer cases: a page larger than the window (11020 x
// 6020 pixels at 100k shapes, the same density at other sizes, so that about 3000
// shapes show in a 1920 x 1080 window at 100%), filled with cells of five shapes as
// a user draws them: two rectangles joined by a link line, an ellipse and a
// polyline. Made once in our control and once as Graphics View items, from the
// same cells, with solid fills on both sides, in three drawings that differ by
// their captions (TCaptions).
#pragma once

#include <QGraphicsItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPointF>
#include <QSize>

#include <memory>
#include <vector>

#include "control/CAD.h"

namespace scene {

constexpr int kShapesPerCell = 5;

// The captions a drawing gives its shapes: none; a short number centred in each
// rectangle (2 of 5 shapes); or longer labels below 3 of 10 shapes (every
// ellipse and every other polyline), as a diagram's labels.
enum TCaptions : int { kNoCaptions = 0, kCentred = 1, kLabels = 2 };
constexpr TCaptions kAllCaptions[] = {kNoCaptions, kCentred, kLabels};
// A word for each, for the cases' descriptions.
const char* CaptionsName(TCaptions captions);

// The page at zoom 1 for a drawing of count shapes.
QSize SparsePage(int count);

// An empty control of the sparse page's size at zoom 1, without grid or link marks.
std::unique_ptr<TMyCAD> NewSparseControl(int count);
// The drawing through AddShapeByCode and AddLinkLineByCode, as a host program builds
// one; cell c holds shapes 5c (left rectangle), 5c + 1 (right rectangle), 5c + 2 (their
// link line), 5c + 3 (ellipse) and 5c + 4 (polyline).
std::unique_ptr<TMyCAD> BuildSparseOurs(int count, TCaptions captions = kCentred);
// Shapes added to a control already sized for them (the part BuildSparseOurs times).
void AddSparseShapes(TMyCAD& cad, int count, TCaptions captions = kCentred);

// The same cells as Graphics View items. A rectangle's caption is a child of its
// item, so that moving the rectangle moves it; a link line is a path item whose
// route follows its rectangles (RouteLink).
struct TSparseQt {
  std::unique_ptr<QGraphicsScene> Scene;
  std::vector<QGraphicsRectItem*> Left, Right;  // per cell
  std::vector<QGraphicsPathItem*> Links;       // per cell
};
TSparseQt BuildSparseQt(int count, TCaptions captions = kCentred);
// The link line of cell c laid again between its rectangles where they are now:
// straight across when level, else across, down (or up) and across again.
void RouteLink(TSparseQt& d, int cell);

int CellCount(int count);

// Both sides' pictures of the window-sized part of the page's middle at a zoom: our
// control's RenderClipRect and the scene's render of the same part.
void SparsePictures(int count, TCaptions captions, double zoom, QImage& ours, QImage& theirs);

// Each drawing is built once per size and captions and shared by the cases; a case
// that changes one puts it back as it found it.
TMyCAD& SparseOurs(int count, TCaptions captions = kCentred);
TSparseQt& SparseTheirs(int count, TCaptions captions = kCentred);

}  // namespace scene
