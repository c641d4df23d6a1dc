// The windows of the interactive cases, all 1920 x 1080 on screen: our control
// inside a scroll area or inside the designer's own scroll box, and a QGraphicsView
// over the same drawing. Both are driven as a user drives them (zoom, scroll bars,
// mouse), and their paint events run for real through Qt's backing store.
#pragma once

#include <QGraphicsView>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QScrollArea>

#include <cstdint>
#include <memory>

#include "ScrollBox.h"
#include "control/CAD.h"

namespace scene {

constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;

// Lets Qt deliver everything posted (scene changes, update requests, paints).
void Flush();

// Counts the paint events a widget receives.
class TPaintCounter : public QObject {
 public:
  explicit TPaintCounter(QWidget* widget);
  int Count() const { return FCount; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  int FCount = 0;
};

// Our control shown in a scroll area; the control goes back to being parentless
// and at zoom 1 when the view goes.
class TOurView {
 public:
  explicit TOurView(TMyCAD& cad);
  ~TOurView();
  TOurView(const TOurView&) = delete;
  TOurView& operator=(const TOurView&) = delete;

  TMyCAD& CAD() { return FCAD; }
  QScrollArea& Area() { return FArea; }
  // Through the control's Zoom property; the scroll bars then show the page's centre.
  void SetZoom(double zoom);
  // SetZoom, then the whole window painted twice more: the drawing has been on
  // screen a while, and whatever the control keeps between paints is in place.
  void Settle(double zoom);
  void Centre();
  // Moves the scroll bars by dx, dy pixels.
  void ScrollBy(int dx, int dy);
  // A point of the scroll area's viewport in control coordinates.
  QPoint ToControl(QPoint viewport) const;
  // The viewport's size.
  QSize Visible() const;
  int Paints() const { return FPaints.Count(); }
  // Repaints the whole control, as a window uncovered does.
  void RepaintAll();

  // Press, one move and release through the control's Qt mouse events, in control coordinates.
  void Drag(QPoint from, QPoint to);
  void Click(QPoint at);

 private:
  TMyCAD& FCAD;
  QScrollArea FArea;
  TPaintCounter FPaints;
};

// Our control in the designer's own host: a TScrollBox of the window's size holding
// the control, which it moves to scroll; after a zoom the control is placed as the
// designer's CentreDrawing places it. The control goes back to being parentless and
// at zoom 1 when the view goes.
class THostView {
 public:
  explicit THostView(TMyCAD& cad);
  ~THostView();
  THostView(const THostView&) = delete;
  THostView& operator=(const THostView&) = delete;

  TMyCAD& CAD() { return FCAD; }
  TScrollBox& Box() { return *FBox; }
  QWidget& Window() { return *FBox; }
  // Zoom through the control's Zoom property, then CentreDrawing.
  void SetZoom(double zoom);
  void Settle(double zoom);
  void Centre();
  // Moves a scroll bar of the box by dx or dy pixels, as a user does.
  void ScrollBy(int dx, int dy);
  // The control's pixel under a point of the box.
  QPoint ToControl(QPoint inBox) const { return inBox - FCAD.pos(); }
  QSize Visible() const;
  int Paints() const { return FPaints.Count(); }
  // Repaints the whole window, as a window uncovered does.
  void RepaintAll();
  void Drag(QPoint from, QPoint to);
  void Click(QPoint at);

 private:
  TMyCAD& FCAD;
  std::unique_ptr<TScrollBox> FBox;
  TPaintCounter FPaints;
};

// A shape's centre in control pixels at a zoom.
QPoint ControlCentre(TMyShape& s, double zoom);

// A drag case's hold on our control: the selection tool, as the designer starts
// with; when the case ends, the shape back where it was, the selection and the
// history cleared and the tool restored, for the cases that follow.
class TDragSession {
 public:
  TDragSession(TMyCAD& cad, TMyShape& shape);
  ~TDragSession();
  TDragSession(const TDragSession&) = delete;
  TDragSession& operator=(const TDragSession&) = delete;

 private:
  TMyCAD& FCAD;
  TMyShape& FShape;
  const TArrMyPoint FStart;
  const TDrawTool FTool;
  const uint8_t FMode;
};

// What a window shows on screen (the platform's own copy of its pixels).
QImage ScreenPixels(QWidget& window);
// How many pixels of two pictures of one size differ; all of them when the sizes differ.
int64_t DifferentPixels(const QImage& a, const QImage& b);

// Marks a rectangle of the control for repainting: the region's own invalidate
// where the control has one, else the whole control's.
bool InvalidateRegion(TMyCAD& cad, const TRect& r);

// A QGraphicsView that draws a grid of lines behind the items when asked, as a
// diagram program built on it would.
class TGridGraphicsView : public QGraphicsView {
 public:
  // Lines every Step scene units in Colour; 0 for none.
  double GridStep = 0;
  QColor GridColour;

 protected:
  void drawBackground(QPainter* painter, const QRectF& rect) override;
};

// A QGraphicsView of the same size over a scene, without antialiasing (as our canvas).
class TQtView {
 public:
  explicit TQtView(QGraphicsScene* scene);
  ~TQtView();
  TQtView(const TQtView&) = delete;
  TQtView& operator=(const TQtView&) = delete;

  QGraphicsView& View() { return FView; }
  QWidget& Window() { return FView; }
  // The grid shown or hidden (lines every step scene units), and the window repainted.
  void ShowGrid(double step, QColor colour);
  void SetZoom(double zoom);
  void Settle(double zoom);
  void Centre();
  void ScrollBy(int dx, int dy);
  QSize Visible() const;
  // A rectangle of the viewport in scene coordinates.
  QRectF ToScene(QRect viewport) const;
  int Paints() const { return FPaints.Count(); }
  void RepaintAll();

 private:
  TGridGraphicsView FView;
  TPaintCounter FPaints;
};

}  // namespace scene
