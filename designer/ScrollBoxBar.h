// The scroll box's bars. Qt's raster engine hands every fill of more than about a
// hundred rows to its thread pool in pieces; for a bar a few pixels wide that costs
// far more than the fill (most of a scroll step's CPU time on a small machine,
// where the box repaints a bar at every step). Under the Fusion style, Qt's own
// where no desktop sets another, the bar paints its length in bands of rows, each
// in an image of its own, so no fill is handed out; the pixels are those of a
// plain QScrollBar.
#pragma once

#include <QImage>
#include <QScrollBar>
#include <QStyle>

class QStyleOptionSlider;

class TScrollBoxBar final : public QScrollBar {
 public:
  explicit TScrollBoxBar(Qt::Orientation orientation, QWidget* parent = nullptr);

  // The most rows one piece of the bar is painted in.
  static constexpr int BandRows = 64;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  // The style's options as a QScrollBar paints them: every part, with the pressed
  // part (sunken while the pointer is on it) or else the hovered one active.
  void PaintOptions(QStyleOptionSlider& option) const;
  QStyle::SubControl PartAt(const QPoint& at) const;

  // What QScrollBar keeps to itself and paints by: the part pressed, whether the
  // pointer left it, and the part under the pointer.
  QStyle::SubControl FPressed = QStyle::SC_None;
  bool FPointerOutside = false;
  QStyle::SubControl FHovered = QStyle::SC_None;
  QImage FBand;
};
