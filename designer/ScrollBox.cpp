#include "ScrollBox.h"

#include "ScrollBoxBar.h"

#include <QChildEvent>
#include <QEvent>
#include <QScrollBar>
#include <algorithm>

TScrollBox::TScrollBox(QWidget* parent) : QFrame(parent) {
  FHorz = new TScrollBoxBar(Qt::Horizontal, this);
  FVert = new TScrollBoxBar(Qt::Vertical, this);
  for (QScrollBar* bar : {FHorz, FVert}) {
    bar->setTracking(true);
    KeepOpaque(bar);
    bar->hide();
  }
  FCorner = new QWidget(this);
  FCorner->setAutoFillBackground(true);
  FCorner->hide();
  // Opaque, so that a scroll may move the pixels shown instead of painting them.
  setAutoFillBackground(true);
  FHorz->setSingleStep(59);
  FVert->setSingleStep(39);
  connect(FHorz, &QScrollBar::valueChanged, this, [this](int v) { Scrolled(Qt::Horizontal, v); });
  connect(FVert, &QScrollBar::valueChanged, this, [this](int v) { Scrolled(Qt::Vertical, v); });
}

void TScrollBox::KeepOpaque(QScrollBar* bar) {
  // A bar paints all of itself, so a repaint of it leaves the child beneath alone.
  // The style's polish clears the attribute, so it is set once polished.
  bar->ensurePolished();
  bar->setAttribute(Qt::WA_OpaquePaintEvent);
}

bool TScrollBox::IsOwnPart(const QObject* w) const { return w == FHorz || w == FVert || w == FCorner; }

QRect TScrollBox::ChildrenExtent() const {
  QRect extent;
  for (QObject* o : children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || IsOwnPart(w) || w->isHidden()) continue;
    extent = extent.united(w->geometry());
  }
  return extent;
}

void TScrollBox::UpdateBars() {
  if (FUpdating || !FHorz || !FVert || !FCorner) return;
  FUpdating = true;
  const QRect extent = ChildrenExtent();
  // The range covers the children and the box together; the value is how far the
  // box's left (top) edge lies right of (below) the extent's.
  auto setBar = [](QScrollBar* bar, int lo, int hi, int size) {
    const int from = std::min(lo, 0), to = std::max(hi, size);
    const bool needed = !(lo >= 0 && hi <= size);
    bar->setRange(0, needed ? to - from - size : 0);
    bar->setPageStep(std::max(1, size));
    bar->setValue(-from);
    bar->setVisible(needed);
  };
  if (extent.isEmpty()) {
    setBar(FHorz, 0, 0, width());
    setBar(FVert, 0, 0, height());
  } else {
    setBar(FHorz, extent.left(), extent.left() + extent.width(), width());
    setBar(FVert, extent.top(), extent.top() + extent.height(), height());
  }
  const int thick = FVert->sizeHint().width(), high = FHorz->sizeHint().height();
  // Whether a bar shows in the box, also while the box itself is still hidden.
  FHorz->setGeometry(0, height() - high, width() - (FVert->isHidden() ? 0 : thick), high);
  FVert->setGeometry(width() - thick, 0, thick, height() - (FHorz->isHidden() ? 0 : high));
  FCorner->setGeometry(width() - thick, height() - high, thick, high);
  FCorner->setVisible(!FHorz->isHidden() && !FVert->isHidden());
  KeepBarsOnTop();
  FUpdating = false;
}

void TScrollBox::KeepBarsOnTop() {
  const QObjectList& kids = children();
  const qsizetype lowest = std::min({kids.indexOf(FHorz), kids.indexOf(FVert), kids.indexOf(FCorner)});
  for (qsizetype i = lowest + 1; i < kids.size(); ++i) {
    auto* w = qobject_cast<QWidget*>(kids[i]);
    if (w && !IsOwnPart(w) && !w->isWindow()) {
      FHorz->raise();
      FVert->raise();
      FCorner->raise();
      return;
    }
  }
}

QRect TScrollBox::ClientArea() const {
  return QRect(0, 0, width() - (FVert->isHidden() ? 0 : FVert->width()),
               height() - (FHorz->isHidden() ? 0 : FHorz->height()));
}

void TScrollBox::ScrollBy(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  const bool wasUpdating = FUpdating;
  FUpdating = true;
  // A child that a bar overlaps would be painted wholly where it is moved to; it is
  // moved quietly instead, and the box moves the pixels it shows, which paints the
  // strip that comes into view only, as a scroll area's viewport does.
  for (QObject* o : children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || IsOwnPart(w) || w->isWindow()) continue;
    const bool quiet = !w->testAttribute(Qt::WA_UpdatesDisabled);
    if (quiet) w->setAttribute(Qt::WA_UpdatesDisabled, true);
    w->move(w->pos() + QPoint(dx, dy));
    if (quiet) w->setAttribute(Qt::WA_UpdatesDisabled, false);
  }
  scroll(dx, dy, ClientArea());
  FUpdating = wasUpdating;
  UpdateBars();
}

void TScrollBox::Scrolled(Qt::Orientation orientation, int value) {
  if (FUpdating || !FHorz || !FVert) return;
  const QRect extent = ChildrenExtent();
  if (extent.isEmpty()) return;
  const int from = orientation == Qt::Horizontal ? std::min(extent.left(), 0) : std::min(extent.top(), 0);
  const int shift = -from - value;
  if (shift == 0) return;
  if (orientation == Qt::Horizontal)
    ScrollBy(shift, 0);
  else
    ScrollBy(0, shift);
}

void TScrollBox::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  UpdateBars();
}

void TScrollBox::childEvent(QChildEvent* e) {
  QFrame::childEvent(e);
  if (e->added() && e->child()->isWidgetType()) e->child()->installEventFilter(this);
}

bool TScrollBox::eventFilter(QObject* watched, QEvent* e) {
  // A new style polishes the bar again before it tells it so.
  if (e->type() == QEvent::StyleChange && (watched == FHorz || watched == FVert))
    KeepOpaque(static_cast<QScrollBar*>(watched));
  if (!IsOwnPart(watched) &&
      (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show ||
       e->type() == QEvent::Hide))
    UpdateBars();
  return QFrame::eventFilter(watched, e);
}
