#include "ScrollBoxBar.h"

#include <QHoverEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <algorithm>

TScrollBoxBar::TScrollBoxBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

QStyle::SubControl TScrollBoxBar::PartAt(const QPoint& at) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  option.subControls = QStyle::SC_All;
  return style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, at, this);
}

void TScrollBoxBar::PaintOptions(QStyleOptionSlider& option) const {
  initStyleOption(&option);
  option.subControls = QStyle::SC_All;
  if (FPressed != QStyle::SC_None) {
    option.activeSubControls = FPressed;
    if (!FPointerOutside) option.state |= QStyle::State_Sunken;
  } else {
    option.activeSubControls = FHovered;
  }
}

bool TScrollBoxBar::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
      FHovered = PartAt(static_cast<QHoverEvent*>(e)->position().toPoint());
      break;
    case QEvent::HoverLeave:
      FHovered = QStyle::SC_None;
      break;
    default:
      break;
  }
  return QScrollBar::event(e);
}

void TScrollBoxBar::mousePressEvent(QMouseEvent* e) {
  // The presses a QScrollBar takes: on a bar with a range, with no other button
  // down, the left button (or the middle one where the style moves the slider there).
  const bool middleJumps = style()->styleHint(QStyle::SH_ScrollBar_MiddleClickAbsolutePosition, nullptr, this);
  const bool taken = maximum() != minimum() && !(e->buttons() & ~e->button()) &&
                     (e->button() == Qt::LeftButton || (middleJumps && e->button() == Qt::MiddleButton));
  if (taken) {
    FPressed = PartAt(e->position().toPoint());
    FPointerOutside = false;
  }
  QScrollBar::mousePressEvent(e);
  // A press on the groove that the style turns into a jump drags the slider.
  if (taken && isSliderDown()) FPressed = QStyle::SC_ScrollBarSlider;
}

void TScrollBoxBar::mouseReleaseEvent(QMouseEvent* e) {
  if (FPressed != QStyle::SC_None && !(e->buttons() & ~e->button())) {
    FPressed = QStyle::SC_None;
    FPointerOutside = false;
  }
  QScrollBar::mouseReleaseEvent(e);
}

void TScrollBoxBar::mouseMoveEvent(QMouseEvent* e) {
  if (FPressed != QStyle::SC_None && FPressed != QStyle::SC_ScrollBarSlider)
    FPointerOutside = PartAt(e->position().toPoint()) != FPressed;
  QScrollBar::mouseMoveEvent(e);
}

void TScrollBoxBar::hideEvent(QHideEvent* e) {
  FPressed = QStyle::SC_None;
  FPointerOutside = false;
  QScrollBar::hideEvent(e);
}

void TScrollBoxBar::paintEvent(QPaintEvent* e) {
  QStyleOptionSlider option;
  PaintOptions(option);
  QPainter painter(this);
  const qreal ratio = devicePixelRatio();
  const int rows = std::max(1, int(BandRows / ratio));
  // Only the style whose bands are known to join without a seam is painted in
  // pieces: another may draw a line whose end moves by a pixel once the line is cut.
  if (height() <= rows || style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    return;
  }
  // Each band is drawn whole into its own image, moved up to its rows, so that the
  // style's own clips stay as they are and only the image's rows take ink. The image
  // starts transparent: what the style leaves unpainted stays as it was on screen.
  const QSize band(width(), rows);
  if (FBand.size() != band * ratio || FBand.devicePixelRatio() != ratio) {
    FBand = QImage(band * ratio, QImage::Format_ARGB32_Premultiplied);
    FBand.setDevicePixelRatio(ratio);
  }
  const QRect asked = e->rect() & rect();
  for (int top = asked.top() - asked.top() % rows; top <= asked.bottom(); top += rows) {
    FBand.fill(Qt::transparent);
    {
      QPainter piece(&FBand);
      piece.translate(0, -top);
      style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &piece, this);
    }
    const int shown = std::min(rows, height() - top);
    painter.drawImage(QRect(0, top, width(), shown), FBand, QRect(QPoint(0, 0), QSize(width(), shown) * ratio));
  }
}
