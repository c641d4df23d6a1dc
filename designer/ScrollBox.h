// A scroll box in the desktop manner: its child keeps its own Left and Top inside
// the box (negative when it overhangs), and the scroll bars, shown while a child
// overhangs, move the child rather than a viewport.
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

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void childEvent(QChildEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QRect ChildrenExtent() const;
  void Scrolled(Qt::Orientation orientation, int value);

  QScrollBar* FHorz = nullptr;
  QScrollBar* FVert = nullptr;
  bool FUpdating = false;
};
