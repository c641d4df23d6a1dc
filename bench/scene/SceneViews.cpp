#include "scene/SceneViews.h"

#include "scene/SceneDrawing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScrollBar>

namespace scene {

void Flush() {
  // A scene change reaches its view through a queued call, which posts the update
  // request, which paints: a few rounds deliver what each round posts.
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

TPaintCounter::TPaintCounter(QWidget* widget) { widget->installEventFilter(this); }

bool TPaintCounter::eventFilter(QObject*, QEvent* e) {
  if (e->type() == QEvent::Paint) ++FCount;
  return false;
}

namespace {

void CentreBars(QAbstractScrollArea& area) {
  for (QScrollBar* bar : {area.horizontalScrollBar(), area.verticalScrollBar()})
    bar->setValue((bar->minimum() + bar->maximum()) / 2);
}

void MoveBars(QAbstractScrollArea& area, int dx, int dy) {
  if (dx) area.horizontalScrollBar()->setValue(area.horizontalScrollBar()->value() + dx);
  if (dy) area.verticalScrollBar()->setValue(area.verticalScrollBar()->value() + dy);
}

void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  const QPointF local(at);
  const QPointF global(w->mapToGlobal(at));
  QMouseEvent e(type, local, local, global, button, held, Qt::NoModifier, QPointingDevice::primaryPointingDevice());
  QCoreApplication::sendEvent(w, &e);
}

}  // namespace

TOurView::TOurView(TMyCAD& cad) : FCAD(cad), FPaints(&cad) {
  FArea.resize(kViewWidth, kViewHeight);
  FArea.setWidget(&cad);
  // As in the designer's scroll box: the control paints every pixel itself.
  cad.setAutoFillBackground(false);
  FArea.show();
  Flush();
}

TOurView::~TOurView() {
  FArea.takeWidget();
  FCAD.setParent(nullptr);
  FCAD.hide();
  FCAD.SetZoom(1.0);
  FCAD.move(0, 0);
  Flush();
}

void TOurView::SetZoom(double zoom) {
  FCAD.SetZoom(zoom);
  Centre();
}

void TOurView::Settle(double zoom) {
  SetZoom(zoom);
  Flush();
  for (int i = 0; i < 2; ++i) {
    FCAD.Invalidate();
    Flush();
  }
}

void TOurView::Centre() { CentreBars(FArea); }

void TOurView::ScrollBy(int dx, int dy) { MoveBars(FArea, dx, dy); }

QPoint TOurView::ToControl(QPoint viewport) const { return FCAD.mapFrom(FArea.viewport(), viewport); }

QSize TOurView::Visible() const { return FArea.viewport()->size(); }

void TOurView::Drag(QPoint from, QPoint to) {
  SendMouse(&FCAD, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  SendMouse(&FCAD, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  SendMouse(&FCAD, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void TOurView::Click(QPoint at) {
  SendMouse(&FCAD, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  SendMouse(&FCAD, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

namespace {

// The control's own region invalidate, where it has one (it may be declared by the
// drawing control or only by its base class).
template <class C>
concept RegionInvalidate = requires(C& c, const TRect& r) { c.Invalidate(r); };

}  // namespace

// A template, so that the branch the control lacks is never compiled.
template <class Control, class Base>
bool InvalidateRegionOf(Control& cad, const TRect& r) {
  if constexpr (RegionInvalidate<Control>) {
    cad.Invalidate(r);
    return true;
  } else if constexpr (RegionInvalidate<Base>) {
    static_cast<Base&>(cad).Invalidate(r);
    return true;
  } else {
    cad.Invalidate();
    return false;
  }
}

bool InvalidateRegion(TMyCAD& cad, const TRect& r) { return InvalidateRegionOf<TMyCAD, TGraphicControl>(cad, r); }

TQtView::TQtView(QGraphicsScene* scene) : FPaints(FView.viewport()) {
  FView.resize(kViewWidth, kViewHeight);
  FView.setRenderHints(QtRenderHints());
  FView.setScene(scene);
  FView.show();
  Flush();
}

TQtView::~TQtView() {
  FView.setScene(nullptr);
  FView.hide();
  Flush();
}

void TQtView::SetZoom(double zoom) {
  FView.setTransform(QTransform::fromScale(zoom, zoom));
  Centre();
}

void TQtView::Settle(double zoom) {
  SetZoom(zoom);
  Flush();
  for (int i = 0; i < 2; ++i) {
    FView.viewport()->update();
    Flush();
  }
}

void TQtView::Centre() { FView.centerOn(FView.sceneRect().center()); }

void TQtView::ScrollBy(int dx, int dy) { MoveBars(FView, dx, dy); }

QSize TQtView::Visible() const { return FView.viewport()->size(); }

QRectF TQtView::ToScene(QRect viewport) const { return FView.mapToScene(viewport).boundingRect(); }

}  // namespace scene
