// TGraphicControl: the control that keeps its picture in a front image, repaints
// only what was invalidated (into the image, or straight into the window where it
// paints whole), and blits it in its paint event.
#include "components/Controls.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

// ---------------------------------------------------------------------------
// TGraphicControl

// The front image as a canvas target. Drawing outside Paint changes the picture on
// screen, so the widget is asked to blit again the part each call touched.
class TGraphicControl::TFrontTarget : public TQImageTarget {
 public:
  TFrontTarget(TGraphicControl& owner, QImage* image) : TQImageTarget(image), FOwner(owner) {}
  // The canvas that must stop drawing on the image before this one starts.
  void SetOther(TCanvas* other) { FOther = other; }
  // Drawing between paints on a control that has no image yet makes it.
  QPaintDevice* BeginCanvasPaint() override {
    if (!FOwner.FPainting && FOwner.FFront.isNull()) {
      // Whatever was shown went straight into the window: the image starts unpainted.
      FOwner.FStraight = false;
      FOwner.SyncFront();
    }
    if (FOther) FOther->ReleaseDevice();
    return TQImageTarget::BeginCanvasPaint();
  }
  bool FollowsDrawing() const override { return !FOwner.FPainting; }
  void CanvasDrew(const QRect* device) override {
    const QRect front = FOwner.FrontRect();
    if (!device) {
      FOwner.update(front);
      return;
    }
    const QRect touched = device->translated(FOwner.FFrontOrigin) & front;
    if (!touched.isEmpty()) FOwner.update(touched);
  }

 private:
  TGraphicControl& FOwner;
  TCanvas* FOther = nullptr;
};

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
  SetControlStyle(ControlStyle() | ControlStyleBit(csReplicatable));
  FTarget = std::make_unique<TFrontTarget>(*this, &FFront);
  FCanvas = std::make_unique<TCanvas>(FTarget.get());
  FPaintTarget = std::make_unique<TFrontTarget>(*this, &FFront);
  FPaintCanvas = std::make_unique<TCanvas>(FPaintTarget.get());
  FTarget->SetOther(FPaintCanvas.get());
  FPaintTarget->SetOther(FCanvas.get());
  setAttribute(Qt::WA_OpaquePaintEvent, true);
}

TGraphicControl::~TGraphicControl() {
  // The canvases let go of the image before the image and their targets go.
  ReleaseCanvases();
  FTarget->SetOther(nullptr);
  FPaintTarget->SetOther(nullptr);
  FPaintCanvas.reset();
  FPaintTarget.reset();
  FCanvas.reset();
  FTarget.reset();
}

const TClassInfo& TGraphicControl::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TGraphicControl>("TGraphicControl", TControl::StaticClassInfo());
  return info;
}
const TClassInfo& TGraphicControl::ClassInfo() const { return StaticClassInfo(); }

namespace {

QColor QColorOf(TColor c) {
  c = ColorToRGB(c);
  return QColor::fromRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

TCanvas& TGraphicControl::Canvas() {
  // Drawing between paints lands where the control is now shown; a control without
  // an image makes one only when something is drawn (measuring text needs none).
  if (!FPainting) {
    if (FStraight) LeaveStraight();
    else if (!FFront.isNull()) SyncFront();
  }
  return *FCanvas;
}

void TGraphicControl::LeaveStraight() {
  if (!FStraight || FPainting) return;
  FStraight = false;
  SyncFront();
  PaintFront();
}

QImage TGraphicControl::FrontImage() {
  LeaveStraight();
  SyncFront();
  ReleaseCanvases();
  return FFront.copy(ShownQRect().translated(-FFrontOrigin));
}

TPoint TGraphicControl::FrontOrigin() {
  LeaveStraight();
  SyncFront();
  const QRect shown = ShownQRect();
  return shown.isEmpty() ? Point(FFrontOrigin.x(), FFrontOrigin.y()) : Point(shown.left(), shown.top());
}

QSize TGraphicControl::FrontSizeFor(QSize visible) {
  const int w = std::clamp(visible.width(), 0, MaxFrontSide);
  int h = std::clamp(visible.height(), 0, MaxFrontSide);
  if (w > 0 && int64_t(w) * h > MaxFrontPixels) h = int(MaxFrontPixels / w);
  return QSize(w, h);
}

namespace {

// The same pixels as the other kind of rectangle: TRect's right and bottom lie one
// past the last pixel, QRect's on it.
TRect TRectOf(const QRect& r) { return Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }
QRect QRectOf(const TRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)); }

}  // namespace

QRect TGraphicControl::VisibleQRect() const {
  QRect r(0, 0, width(), height());
  // Each ancestor up to the window cuts what the control can show; positions are
  // summed in 64 bits, as widgets may stand millions of pixels off.
  int64_t dx = 0, dy = 0;
  const QWidget* w = this;
  while (!w->isWindow() && w->parentWidget() && !r.isEmpty()) {
    dx += w->x();
    dy += w->y();
    w = w->parentWidget();
    const int64_t left = std::clamp<int64_t>(-dx, INT_MIN / 2, INT_MAX / 2);
    const int64_t top = std::clamp<int64_t>(-dy, INT_MIN / 2, INT_MAX / 2);
    r &= QRect(int(left), int(top), w->width(), w->height());
  }
  if (r.isEmpty()) return QRect(r.topLeft(), QSize(0, 0));
  return QRect(r.topLeft(), FrontSizeFor(r.size()));
}

TRect TGraphicControl::VisibleRect() const {
  return TRectOf(VisibleQRect());
}

QRect TGraphicControl::FrontRectFor(const QRect& shown) const {
  if (shown.isEmpty()) return shown;
  // Per side: the margins where the control goes on, the shown part kept in the
  // middle, moved inward at the control's edges.
  auto span = [](int from, int length, int whole, int& start, int& size) {
    size = int(std::min<int64_t>(int64_t(length) + 2 * FrontMargin, std::max(whole, length)));
    const int64_t centred = int64_t(from) - (size - length) / 2;
    start = int(std::clamp<int64_t>(centred, std::min<int64_t>(0, from), std::max<int64_t>(int64_t(whole) - size, from)));
  };
  int left = 0, top = 0, w = 0, h = 0;
  span(shown.left(), shown.width(), width(), left, w);
  span(shown.top(), shown.height(), height(), top, h);
  if (w > MaxFrontSide || h > MaxFrontSide || int64_t(w) * h > MaxFrontPixels) return shown;
  return QRect(left, top, w, h);
}

std::unique_ptr<uint32_t[]> TGraphicControl::NewFrontPixels(size_t pixels) {
  // Not cleared: the pages are touched only where the image is filled or painted.
  return pixels ? std::make_unique_for_overwrite<uint32_t[]>(pixels) : nullptr;
}

void TGraphicControl::ReuseFront(QSize size) {
  const size_t pixels = size_t(std::max(0, size.width())) * size_t(std::max(0, size.height()));
  // Far fewer pixels than kept (a window made much smaller, the control scrolled
  // out of view) give the memory back.
  if (pixels > FStorePixels || pixels < FStorePixels / 4) {
    FFront = QImage();
    FStore = NewFrontPixels(pixels);
    FStorePixels = pixels;
    if (pixels) ++FFrontAllocations;
  }
  FFront = pixels ? QImage(reinterpret_cast<uchar*>(FStore.get()), size.width(), size.height(),
                           qsizetype(size.width()) * sizeof(uint32_t), QImage::Format_RGB32)
                  : QImage();
}

void TGraphicControl::SyncFront() {
  const QRect shown = VisibleQRect();
  const QRect have = FrontRect();
  // The view moving inside the image, or nothing shown: the image stays.
  if (have.contains(shown) && (!shown.isEmpty() || have.isEmpty())) return;
  const QRect want = FrontRectFor(shown);
  if (want == have) return;
  ReleaseCanvases();
  // Only painted pixels are worth keeping: those still to be painted (all of them
  // after a zoom; the margins after a whole repaint) are not moved.
  const QRect keep = (QRegion(want & have) - FDirty).boundingRect();
  // Pixels that are not kept are left as they are: each is marked for painting
  // below, and a paint fills every pixel it paints before it is shown.
  if (want.size() == have.size() && !keep.isEmpty()) {
    // A scroll: the kept pixels move within the image row by row, in the order that
    // reads each row before it is written.
    const QPoint from = keep.topLeft() - have.topLeft(), to = keep.topLeft() - want.topLeft();
    const int width = keep.width(), height = keep.height();
    uchar* const bits = FFront.bits();
    const qsizetype stride = FFront.bytesPerLine();
    auto row = [&](int y) { return reinterpret_cast<uint32_t*>(bits + qsizetype(y) * stride); };
    const size_t bytes = size_t(width) * sizeof(uint32_t);
    if (to.y() <= from.y()) {
      for (int i = 0; i < height; ++i) std::memmove(row(to.y() + i) + to.x(), row(from.y() + i) + from.x(), bytes);
    } else {
      for (int i = height - 1; i >= 0; --i)
        std::memmove(row(to.y() + i) + to.x(), row(from.y() + i) + from.x(), bytes);
    }
  } else if (keep.isEmpty()) {
    // Nothing kept (a zoom, a jump, a new size): the pixels there are serve again.
    ReuseFront(want.size());
  } else {
    // A new size that keeps painted pixels: they are copied over into new ones.
    std::unique_ptr<uint32_t[]> store = NewFrontPixels(size_t(want.width()) * size_t(want.height()));
    QImage next(reinterpret_cast<uchar*>(store.get()), want.width(), want.height(),
                qsizetype(want.width()) * sizeof(uint32_t), QImage::Format_RGB32);
    {
      QPainter p(&next);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(keep.topLeft() - want.topLeft(), FFront, keep.translated(-have.topLeft()));
    }
    FFront = std::move(next);
    FStore = std::move(store);
    FStorePixels = size_t(want.width()) * size_t(want.height());
    ++FFrontAllocations;
  }
  // What was not kept comes into view unpainted.
  FDirty = (FDirty + (QRegion(want) - QRegion(keep))) & want;
  FFrontOrigin = want.topLeft();
  FCanvas->SetViewportOrg(-want.left(), -want.top());
}

void TGraphicControl::Invalidate() {
  // The image as it lies and where it will lie for what is shown now; nothing is
  // made here, as a control that is never shown needs no image.
  FDirty = QRegion(FrontRect()) + VisibleQRect();
  FInvalidatedSinceStrip = true;
  update();
}

void TGraphicControl::Invalidate(const TRect& Rect) {
  const int64_t l = std::min(Rect.Left, Rect.Right), r = std::max(Rect.Left, Rect.Right);
  const int64_t t = std::min(Rect.Top, Rect.Bottom), b = std::max(Rect.Top, Rect.Bottom);
  // What is beyond both is painted when it comes into the image.
  const QRect front = FrontRect().united(VisibleQRect());
  // Cut to the front first: the rectangle's own size may not fit an int.
  const int64_t cl = std::max<int64_t>(l, front.left()), cr = std::min<int64_t>(r, int64_t(front.left()) + front.width());
  const int64_t ct = std::max<int64_t>(t, front.top()), cb = std::min<int64_t>(b, int64_t(front.top()) + front.height());
  if (cl >= cr || ct >= cb) return;
  const QRect part(int(cl), int(ct), int(cr - cl), int(cb - ct));
  FDirty += part;
  update(part);
}

void TGraphicControl::Update() {
  if (!FStraight) {
    SyncFront();
    PaintFront();
  }
  TControl::Update();
}

namespace {

// The rectangles a partial paint renders: the box of the region unless that would
// paint much more than the region (two boxes far apart), then the region's own.
std::vector<QRect> PaintRectsOf(const QRegion& region) {
  const QRect box = region.boundingRect();
  if (region.rectCount() <= 1 || region.rectCount() > 16) return {box};
  int64_t area = 0;
  for (const QRect& r : region) area += int64_t(r.width()) * r.height();
  if (int64_t(box.width()) * box.height() <= 2 * area + 4096) return {box};
  return std::vector<QRect>(region.begin(), region.end());
}

}  // namespace

QRect TGraphicControl::AheadOf(const QRect& shown, const QRect& strip) {
  QRect ahead = strip;
  if (strip.top() == shown.top() && strip.bottom() == shown.bottom() && strip.width() < PaintAhead) {
    if (strip.left() == shown.left()) ahead.setLeft(strip.right() + 1 - PaintAhead);
    else if (strip.right() == shown.right()) ahead.setRight(strip.left() - 1 + PaintAhead);
  } else if (strip.left() == shown.left() && strip.right() == shown.right() && strip.height() < PaintAhead) {
    if (strip.top() == shown.top()) ahead.setTop(strip.bottom() + 1 - PaintAhead);
    else if (strip.bottom() == shown.bottom()) ahead.setBottom(strip.top() - 1 + PaintAhead);
  }
  return ahead;
}

void TGraphicControl::ReleaseCanvases() {
  FCanvas->ReleaseDevice();
  FPaintCanvas->ReleaseDevice();
}

void TGraphicControl::PreparePaintCanvas(const TRect& Box) {
  const TPoint origin = FCanvas->GetViewportOrg();
  FPaintCanvas->SetViewportOrg(origin.X, origin.Y);
  FPaintCanvas->SetSystemClip(nullptr);
  FPaintCanvas->SelectClipRgn(nullptr);
  // The part is the paint's own clip, as a window's update region is: a shape that
  // takes its clip away again (after a gradient, say) still paints there only. The
  // whole image needs none, and fills without a clip take Qt's quicker ways.
  const QRect device = QRectOf(Box).translated(origin.X, origin.Y);
  if (!device.contains(QRect(QPoint(0, 0), FFront.size()))) FPaintCanvas->SetSystemClip(&device);
  FPaintPart = QRectOf(Box) & FrontRect();
}

void TGraphicControl::FillPaintPart(const TRect& Box, TColor Color) {
  if (!FPainting) return;
  const QRect part = QRectOf(Box) & FPaintPart;
  if (part.isEmpty()) return;
  // Whatever a canvas drew before is in the pixels first.
  ReleaseCanvases();
  const uint32_t pixel = 0xFF000000u | (QColorOf(Color).rgb() & 0xFFFFFFu);
  const QRect at = part.translated(-FFrontOrigin);
  uchar* const bits = FFront.bits();
  const qsizetype stride = FFront.bytesPerLine();
  uchar* const first = bits + qsizetype(at.top()) * stride + qsizetype(at.left()) * sizeof(uint32_t);
  // White, the usual page, is one byte repeated (the alpha byte included): memset
  // fills it at the memory's pace, and whole rows in one go.
  const uchar byte = uchar(pixel);
  if (pixel == 0x01010101u * byte) {
    if (at.width() * qsizetype(sizeof(uint32_t)) == stride) {
      std::memset(first, byte, size_t(stride) * size_t(at.height()));
    } else {
      const size_t bytes = size_t(at.width()) * sizeof(uint32_t);
      for (int y = 0; y < at.height(); ++y) std::memset(first + y * stride, byte, bytes);
    }
    return;
  }
  for (int y = 0; y < at.height(); ++y) {
    uint32_t* line = reinterpret_cast<uint32_t*>(first + y * stride);
    std::fill(line, line + at.width(), pixel);
  }
}

void TGraphicControl::PaintFront() {
  if (FPainting || FDirty.isEmpty()) return;
  const QRect front = FrontRect();
  const QRect shown = ShownQRect();
  QRegion dirty = FDirty & shown;
  if (dirty.isEmpty()) return;
  // A strip scrolled in at an edge is painted a little beyond the edge too: the next
  // steps the same way then find their pixels painted, and each shape the strips
  // cross is set up once for several steps instead of at every one.
  if (dirty.rectCount() == 1 && !FPaintingStraight) {
    const QRect strip = dirty.boundingRect();
    const QRect ahead = AheadOf(shown, strip);
    if (ahead != strip) {
      // Strips that each follow a repaint of everything find nothing painted ahead.
      if (!FStripPainted || !FInvalidatedSinceStrip) dirty = FDirty & ahead;
      FStripPainted = true;
      FInvalidatedSinceStrip = false;
    }
  }
  FDirty -= dirty;
  FPainting = true;
  struct TReset {
    TGraphicControl& c;
    bool Clipped = false;
    ~TReset() {
      if (Clipped) c.FCanvas->SelectClipRgn(nullptr);
      c.FPaintCanvas->SetSystemClip(nullptr);
      c.ReleaseCanvases();
      c.FPainting = false;
    }
  } reset{*this};
  if (!HasStyle(csOpaque)) {
    ReleaseCanvases();
    QPainter p(&FFront);
    for (const QRect& r : dirty) p.fillRect(r.translated(-front.topLeft()), QColorOf(Color()));
  }
  if (dirty.rectCount() == 1 && dirty.boundingRect() == front) {
    // The whole picture: the canvas keeps whatever clip its user set, and only a
    // canvas without one is handed on to PaintCanvas.
    const TRect whole = TRectOf(front);
    FPaintPart = QRect();
    if (FCanvas->ClipRect() == whole) PreparePaintCanvas(whole);
    Paint();
    return;
  }
  for (const QRect& r : PaintRectsOf(dirty)) {
    reset.Clipped = true;
    FCanvas->IntersectClipRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    PreparePaintCanvas(TRectOf(r));
    Paint();
    FCanvas->SelectClipRgn(nullptr);
    reset.Clipped = false;
  }
}

void TGraphicControl::BoundsChanged() {
  // What the control shows may depend on its size; the visible part is painted anew.
  Invalidate();
}

TGraphicControl::TStraightWay TGraphicControl::PaintStraight(QPaintEvent* e) {
  if (!FFront.isNull() || FPainting) return swNone;
  const QRect shown = VisibleQRect();
  // Nothing of the control shows: the paint fills the background, which needs no image.
  if (shown.isEmpty()) return swElsewhere;
  QPainter p(this);
  // Qt hands the paint a painter on the window's surface, placed for this control:
  // where that surface is a plain 32-bit image at one pixel per pixel and the whole
  // shown part lies in it, the control paints there itself.
  QPaintEngine* engine = p.paintEngine();
  QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  QBackingStore* const store = backingStore();
  // A paint into a picture of the control (a grab) is no paint of the window.
  if (!device || !store || store->paintDevice() != device) return swElsewhere;
  if (engine->type() != QPaintEngine::Raster || device->devType() != QInternal::Image) return swNone;
  auto* surface = static_cast<QImage*>(device);
  if (surface->format() != QImage::Format_RGB32 && surface->format() != QImage::Format_ARGB32_Premultiplied)
    return swNone;
  if (surface->devicePixelRatio() != 1.0) return swNone;
  const QTransform t = p.deviceTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::round(t.dx()) || t.dy() != std::round(t.dy()))
    return swNone;
  const QRect at = shown.translated(int(t.dx()), int(t.dy()));
  if (!surface->rect().contains(at)) return swNone;
  // A part beyond a capped shown part is left to the front image's way, which fills it.
  if (!(e->region() - QRegion(shown)).isEmpty()) return swNone;
  p.end();
  const qsizetype stride = surface->bytesPerLine();
  uchar* const first = surface->bits() + qsizetype(at.top()) * stride + qsizetype(at.left()) * qsizetype(sizeof(uint32_t));
  FFront = QImage(first, at.width(), at.height(), stride, surface->format());
  FFrontOrigin = shown.topLeft();
  FCanvas->SetViewportOrg(-shown.left(), -shown.top());
  FDirty = e->region() & shown;
  FStraight = true;
  FPaintingStraight = true;
  // The image over the window's pixels never outlives the paint, whatever Paint does.
  struct TEnd {
    TGraphicControl& c;
    ~TEnd() {
      c.FPaintingStraight = false;
      c.ReleaseCanvases();
      c.FFront = QImage();
      c.FDirty = QRegion();
    }
  } end{*this};
  PaintFront();
  return swPainted;
}

void TGraphicControl::DropFront() {
  ReleaseCanvases();
  FFront = QImage();
  FStore.reset();
  FStorePixels = 0;
  FDirty = QRegion();
}

void TGraphicControl::paintEvent(QPaintEvent* e) {
  const TStraightWay way = PaintStraight(e);
  if (way == swPainted) return;
  // A control painting straight into its window paints a grab through a front
  // image of its own, given up after it; a window it cannot paint into makes it keep one.
  const bool passing = way == swElsewhere && FStraight && FFront.isNull();
  if (way == swNone) FStraight = false;
  struct TDrop {
    TGraphicControl& c;
    bool Drop;
    ~TDrop() {
      if (Drop) c.DropFront();
    }
  } drop{*this, passing};
  SyncFront();
  PaintFront();
  ReleaseCanvases();
  QPainter p(this);
  const QRect asked = e->region().boundingRect() & FrontRect();
  if (!asked.isEmpty()) p.drawImage(asked.topLeft(), FFront, asked.translated(-FFrontOrigin));
  // The part of the control beyond a capped front image shows the background.
  const QRegion uncovered = e->region() - FrontRect();
  if (!uncovered.isEmpty()) {
    const QColor background = QColorOf(Color());
    for (const QRect& r : uncovered) p.fillRect(r, background);
  }
}
