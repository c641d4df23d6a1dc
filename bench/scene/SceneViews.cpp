/*
 * Builds the on-screen windows the interactive cases drive, and gives them all one set of steps:
 * zoom, centre, scroll, repaint, count paints and send mouse input. Our control sits either in a
 * QScrollArea (TOurView) or in a TScrollBox (THostView), and the scene sits in a QGraphicsView
 * (TQtView). Every step ends in Flush, so the updates it posted have painted before the case
 * measures anything. The destructors unparent the control and return it to zoom 1 at 0,0, so the
 * next case finds it as built. ScreenPixels and DifferentPixels compare what the windows show, and
 * TDragSession undoes a drag case's changes to the control.
 */
#include "scene/SceneViews.h"

#include "scene/SceneDrawing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointingDevice>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace scene {

// Four rounds is a fixed bound: a chain of posts longer than four rounds is still pending when
// this returns.
void Flush() {
  // A scene change reaches its view through a queued call, which posts the update
  // request, which paints: a few rounds deliver what each round posts.
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

TPaintCounter::TPaintCounter(QWidget* widget) { widget->installEventFilter(this); }

bool TPaintCounter::eventFilter(QObject*, QEvent* e) {
  if (e->type() == QEvent::Paint) ++FCount;
  // Returning false lets the paint reach the widget, so counting never changes what is drawn.
  return false;
}

namespace {

void CentreBars(QAbstractScrollArea& area) {
  // Centres each bar's range with integer division: a range of 0 to 9001 gives 4500.
  for (QScrollBar* bar : {area.horizontalScrollBar(), area.verticalScrollBar()})
    bar->setValue((bar->minimum() + bar->maximum()) / 2);
}

// A move past either end stops at the bar's limit, because a scroll bar keeps its value within its
// range.
void MoveBars(QAbstractScrollArea& area, int dx, int dy) {
  if (dx) area.horizontalScrollBar()->setValue(area.horizontalScrollBar()->value() + dx);
  if (dy) area.verticalScrollBar()->setValue(area.verticalScrollBar()->value() + dy);
}

void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  const QPointF local(at);
  const QPointF global(w->mapToGlobal(at));
  // The event is sent, not posted, so the control has handled it by the time this returns.
  QMouseEvent e(type, local, local, global, button, held, Qt::NoModifier, QPointingDevice::primaryPointingDevice());
  QCoreApplication::sendEvent(w, &e);
}

}  // namespace

// The counter watches the control itself, so only the control's own paints are counted and not the
// scroll area's.
TOurView::TOurView(TMyCAD& cad) : FCAD(cad), FPaints(&cad) {
  FArea.resize(kViewWidth, kViewHeight);
  FArea.setWidget(&cad);
  // As in the designer's scroll box: the control paints every pixel itself.
  cad.setAutoFillBackground(false);
  FArea.show();
  Flush();
}

TOurView::~TOurView() {
  // Takes the control back before the area is destroyed; an area destroys the widget it holds, and
  // this control belongs to the shared drawing.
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

// The first Flush delivers the paint the zoom itself asked for, and each later round paints the
// whole control again.
void TOurView::Settle(double zoom) {
  SetZoom(zoom);
  Flush();
  for (int i = 0; i < 2; ++i) {
    FCAD.Invalidate();
    Flush();
  }
}

void TOurView::Centre() { CentreBars(FArea); }

void TOurView::RepaintAll() {
  // Every pixel painted again, as for a window uncovered, while the shapes are as
  // they were: the control's own Invalidate would also have every box compared anew.
  FCAD.TGraphicControl::Invalidate();
  Flush();
}

void TOurView::ScrollBy(int dx, int dy) { MoveBars(FArea, dx, dy); }

// Includes the control's current offset in the area, so the result follows the scroll bars'
// positions.
QPoint TOurView::ToControl(QPoint viewport) const { return FCAD.mapFrom(FArea.viewport(), viewport); }

QSize TOurView::Visible() const { return FArea.viewport()->size(); }

void TOurView::Drag(QPoint from, QPoint to) {
  SendMouse(&FCAD, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  // A single move, so the control sees the whole drag as one jump from press to release.
  SendMouse(&FCAD, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  SendMouse(&FCAD, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void TOurView::Click(QPoint at) {
  SendMouse(&FCAD, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  SendMouse(&FCAD, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

THostView::THostView(TMyCAD& cad) : FCAD(cad), FBox(std::make_unique<TScrollBox>()), FPaints(&cad) {
  // As the designer's main window makes its box: sunken, grey where no page is.
  FBox->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  QPalette palette = FBox->palette();
  palette.setColor(QPalette::Window, QColor(128, 128, 128));
  FBox->setPalette(palette);
  FBox->setAutoFillBackground(true);
  FBox->resize(kViewWidth, kViewHeight);
  cad.setAutoFillBackground(false);
  // A widget given a new parent is hidden, hence the show that follows.
  cad.setParent(FBox.get());
  cad.show();
  FBox->show();
  Centre();
  Flush();
}

THostView::~THostView() {
  FCAD.hide();
  // Unparented before the box goes, since destroying the box would otherwise destroy its child,
  // the shared control.
  FCAD.setParent(nullptr);
  FCAD.SetZoom(1.0);
  FCAD.move(0, 0);
  FBox.reset();
  Flush();
}

void THostView::SetZoom(double zoom) {
  FCAD.SetZoom(zoom);
  Centre();
}

void THostView::Settle(double zoom) {
  SetZoom(zoom);
  Flush();
  for (int i = 0; i < 2; ++i) RepaintAll();
}

void THostView::Centre() {
  // Half the difference can be negative: a control 11020 wide in a box 1920 wide sits at -4550,
  // with its middle in view.
  FCAD.SetLeft((FBox->Width() - FCAD.Width()) / 2);
  FCAD.SetTop((FBox->Height() - FCAD.Height()) / 2);
}

void THostView::ScrollBy(int dx, int dy) {
  if (dx) FBox->HorzScrollBar()->setValue(FBox->HorzScrollBar()->value() + dx);
  if (dy) FBox->VertScrollBar()->setValue(FBox->VertScrollBar()->value() + dy);
}

QSize THostView::Visible() const {
  const QScrollBar* h = FBox->HorzScrollBar();
  const QScrollBar* v = FBox->VertScrollBar();
  // A scroll bar takes its width from the window only while it shows.
  return QSize(FBox->width() - (v->isVisible() ? v->width() : 0), FBox->height() - (h->isVisible() ? h->height() : 0));
}

void THostView::RepaintAll() {
  // Every pixel painted again, as for a window uncovered, while the shapes are as
  // they were: the control's own Invalidate would also have every box compared anew.
  FCAD.TGraphicControl::Invalidate();
  Flush();
}

void THostView::Drag(QPoint from, QPoint to) {
  SendMouse(&FCAD, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  SendMouse(&FCAD, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  SendMouse(&FCAD, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void THostView::Click(QPoint at) {
  SendMouse(&FCAD, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  SendMouse(&FCAD, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

QImage ScreenPixels(QWidget& window) {
  QScreen* screen = window.screen();
  // Without a screen the result is a null image, whose size differs from any real picture, so
  // DifferentPixels then counts every pixel.
  if (!screen) return QImage();
  return screen->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

int64_t DifferentPixels(const QImage& a, const QImage& b) {
  // For example, 1920x1080 against 1900x1080 reports 2073600. Rows are read as 32-bit pixels, so
  // both pictures must be in such a format.
  if (a.size() != b.size() || a.format() != b.format()) return int64_t(std::max(a.width(), b.width())) * std::max(a.height(), b.height());
  int64_t differ = 0;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    // The mask ignores the top byte, so two pixels differing only in alpha count as the same.
    for (int x = 0; x < a.width(); ++x) differ += (p[x] & 0xFFFFFF) != (q[x] & 0xFFFFFF);
  }
  return differ;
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
    // Called through the base so that an Invalidate declared in the control without a region
    // cannot hide the base's region overload.
    static_cast<Base&>(cad).Invalidate(r);
    return true;
  } else {
    // No region invalidate exists here, so the whole control is marked, and false tells the caller
    // so.
    cad.Invalidate();
    return false;
  }
}

bool InvalidateRegion(TMyCAD& cad, const TRect& r) { return InvalidateRegionOf<TMyCAD, TGraphicControl>(cad, r); }

void TGridGraphicsView::drawBackground(QPainter* painter, const QRectF& rect) {
  QGraphicsView::drawBackground(painter, rect);
  if (GridStep <= 0) return;
  QPen pen(GridColour, 0);
  pen.setCosmetic(true);
  painter->setPen(pen);
  // Starting at a multiple of the step keeps the lines fixed to the scene's origin whatever part
  // is exposed: step 20 and left 53 start at 40.
  for (double x = std::floor(rect.left() / GridStep) * GridStep; x <= rect.right(); x += GridStep)
    painter->drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
  for (double y = std::floor(rect.top() / GridStep) * GridStep; y <= rect.bottom(); y += GridStep)
    painter->drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
}

void TQtView::ShowGrid(double step, QColor colour) {
  FView.GridStep = step;
  FView.GridColour = colour;
  // The background is drawn only while painting, so changing the grid needs a repaint to show.
  FView.viewport()->update();
}

// A graphics view paints on its viewport, so that is the widget whose paints are counted.
TQtView::TQtView(QGraphicsScene* scene) : FPaints(FView.viewport()) {
  FView.resize(kViewWidth, kViewHeight);
  FView.setRenderHints(QtRenderHints());
  FView.setScene(scene);
  FView.show();
  Flush();
}

TQtView::~TQtView() {
  // The scene belongs to the cached drawing, and is detached before this view goes.
  FView.setScene(nullptr);
  FView.hide();
  Flush();
}

void TQtView::SetZoom(double zoom) {
  // The transform is replaced, not multiplied, so a zoom is absolute: zoom 2 twice stays 2.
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

void TQtView::RepaintAll() {
  FView.viewport()->update();
  Flush();
}

void TQtView::Centre() { FView.centerOn(FView.sceneRect().center()); }

void TQtView::ScrollBy(int dx, int dy) { MoveBars(FView, dx, dy); }

QSize TQtView::Visible() const { return FView.viewport()->size(); }

QRectF TQtView::ToScene(QRect viewport) const { return FView.mapToScene(viewport).boundingRect(); }

QPoint ControlCentre(TMyShape& s, double zoom) {
  TMyPoint c;
  s.GetCentre(c);
  // Rounded to the nearest pixel: a centre at 12.25 at zoom 2 gives 25 (24.5 rounded away from
  // zero).
  return QPoint(int(std::lround(c.X * zoom)), int(std::lround(c.Y * zoom)));
}

TDragSession::TDragSession(TMyCAD& cad, TMyShape& shape)
    : FCAD(cad), FShape(shape), FStart(shape.Points), FTool(cad.ShapeTool()), FMode(cad.InteractionMode) {
  cad.SetShapeTool(SpSelecting);
}

TDragSession::~TDragSession() {
  // Moves the shape back by its first point's offset, which puts it back in full only when the
  // drag moved it without changing its shape.
  if (!FStart.empty() && FShape.Points != FStart)
    FCAD.MoveShapeByCode(&FShape, FStart[0].X - FShape.Points[0].X, FStart[0].Y - FShape.Points[0].Y);
  FCAD.ClearSelection();
  FCAD.ClearUndo();
  FCAD.SetShapeTool(FTool);
  // The mode is set last, so it ends as saved whatever the tool change did to it.
  FCAD.InteractionMode = FMode;
}

}  // namespace scene
