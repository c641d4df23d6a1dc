// A scroll box in the desktop manner: its child keeps its own Left and Top inside
// the box (negative when it overhangs), and the scroll bars, shown while a child
// overhangs, move the child rather than a viewport. A scroll moves the pixels shown
// along with the children, so only the strip that comes into view is painted.
#pragma once

#include <QFrame>

class QScrollBar;

class TScrollBox : public QFrame {
 public:
  explicit TScrollBox(QWidget* parent = nullptr);

  int Width() const { return width(); }
  int Height() const { return height(); }
  QScrollBar* HorzScrollBar() const { return FHorz; }
  QScrollBar* VertScrollBar() const { return FVert; }
  // Recomputes both bars from the children's places; runs by itself when a child
  // moves or changes size and when the box does.
  void UpdateBars();
  // Moves every child by (dx, dy) as the bars do, the pixels shown with them.
  void ScrollBy(int dx, int dy);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void childEvent(QChildEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QRect ChildrenExtent() const;
  // The part of the box that the bars leave to the children.
  QRect ClientArea() const;
  // Keeps the bars above every child, raising them only when a child came above,
  // as a raise repaints the bar.
  void KeepBarsOnTop();
  void Scrolled(Qt::Orientation orientation, int value);
  static void KeepOpaque(QScrollBar* bar);

  // Whether w is one of the box's own parts (the bars and the corner between them).
  bool IsOwnPart(const QObject* w) const;

  QScrollBar* FHorz = nullptr;
  QScrollBar* FVert = nullptr;
  // Fills the square between the two bars, so that no child shows there: a scroll
  // moves neither it nor what lies beneath it.
  QWidget* FCorner = nullptr;
  bool FUpdating = false;
};
