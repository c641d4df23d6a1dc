// TCanvas pixels and images: single pixels, and bitmaps drawn with the copy mode's
// raster operation.
#include "graphics/Canvas.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

#include "graphics/CanvasDetail.h"

using namespace canvasdetail;

// ---------------------------------------------------------------------------
// Pixels and images

QImage* TCanvas::DeviceQImage() {
  if (!Begin()) return nullptr;
  if (FDevice->devType() != QInternal::Image) return nullptr;
  return static_cast<QImage*>(FDevice);
}

TColor TCanvas::Pixel(int x, int y) {
  QImage* image = DeviceQImage();
  if (!image) return clNone;
  QPoint p = DeviceTransform().map(QPointF(x, y)).toPoint();
  if (!image->valid(p)) return clNone;
  return FromQRgb(image->pixel(p));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  if (!Begin()) return;
  UseClip();
  QPointF d = DeviceTransform().map(QPointF(x, y));
  FPainter.setTransform(QTransform());
  FTransformSet = false;
  SetComposition(QPainter::CompositionMode_Source);
  FPainter.fillRect(QRect(int(std::floor(d.x() + 1e-9)), int(std::floor(d.y() + 1e-9)), 1, 1), ToQColor(color));
  EndOfCall(QRectF(x, y, 1, 1), false);
}

void TCanvas::DrawImageRop(const QRectF& dest, const QImage& image, const QRectF& source, TColor transparent) {
  if (image.isNull() || dest.isEmpty()) return;
  if (!Begin()) return;
  UseClip();
  UseTransform(false);
  switch (FCopyMode) {
    case cmBlackness:
    case cmWhiteness:
      SetComposition(QPainter::CompositionMode_SourceOver);
      FPainter.fillRect(dest, FCopyMode == cmBlackness ? Qt::black : Qt::white);
      return;
    case cmDstInvert:
      SetComposition(QPainter::RasterOp_NotDestination);
      FPainter.fillRect(dest, Qt::black);
      return;
    case cmPatCopy:
      SyncBackground();
      SetComposition(QPainter::CompositionMode_SourceOver);
      FPainter.fillRect(dest, CurrentBrush());
      return;
    default: break;
  }
  // Pixel copies ignore alpha, as blits on the desktop do.
  QImage src = image;
  if (src.hasAlphaChannel()) {
    if (src.format() == QImage::Format_ARGB32)
      src = QImage(src.constBits(), src.width(), src.height(), src.bytesPerLine(), QImage::Format_RGB32).copy();
    else
      src = src.convertToFormat(QImage::Format_RGB32);
  }
  if (transparent != clNone) {
    QRgb key = ToQColor(transparent).rgb() & 0xFFFFFF;
    src = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(src.scanLine(y));
      for (int x = 0; x < src.width(); ++x)
        if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
    }
  }
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  switch (FCopyMode) {
    case cmSrcInvert: mode = QPainter::RasterOp_SourceXorDestination; break;
    case cmSrcAnd: mode = QPainter::RasterOp_SourceAndDestination; break;
    case cmSrcPaint: mode = QPainter::RasterOp_SourceOrDestination; break;
    case cmNotSrcCopy: mode = QPainter::RasterOp_NotSource; break;
    case cmSrcErase: mode = QPainter::RasterOp_SourceAndNotDestination; break;
    case cmNotSrcErase: mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
    case cmMergePaint: mode = QPainter::RasterOp_NotSourceOrDestination; break;
    default: break;
  }
  SetComposition(mode);
  if (FCopyMode == cmSrcCopy && transparent == clNone && CopyPixelsDirect(dest, src, source)) return;
  FPainter.drawImage(dest, src, source);
}

// A 24- or 32-bit picture copied unscaled to whole pixels is its pixels written in
// place: Qt converts 24-bit pixels span by span, and hands pictures of many rows to
// its thread pool, which costs more than the copy. 32-bit pixels are copied as
// they are, alpha byte and all, as the painter copies them.
bool TCanvas::CopyPixelsDirect(const QRectF& dest, const QImage& image, const QRectF& source) {
  const QImage::Format format = image.format();
  if (format != QImage::Format_BGR888 && format != QImage::Format_RGB32) return false;
  if (dest.size() != source.size()) return false;
  const QTransform t = FPainter.transform();
  if (t.type() > QTransform::TxTranslate) return false;
  const QRectF placed = dest.translated(t.dx(), t.dy());
  const QRect pixels = placed.toRect();
  if (QRectF(pixels) != placed || QRectF(source.toRect()) != source || !image.rect().contains(source.toRect()))
    return false;
  TDirectFill target;
  if (!DirectTarget(target)) return false;
  // A picture lying in the device's own pixels is left to the painter.
  const uchar* first = image.constBits();
  if (first < target.Bits + DeviceQImage()->sizeInBytes() && target.Bits < first + image.sizeInBytes()) return false;
  const QRect drawn = pixels & target.Clip;
  if (drawn.isEmpty()) return true;
  const int sx = source.toRect().left() + drawn.left() - pixels.left();
  const int sy = source.toRect().top() + drawn.top() - pixels.top();
  for (int y = 0; y < drawn.height(); ++y) {
    uint32_t* to = reinterpret_cast<uint32_t*>(target.Bits + qsizetype(drawn.top() + y) * target.Stride) + drawn.left();
    if (format == QImage::Format_RGB32) {
      std::memcpy(to, image.constScanLine(sy + y) + 4 * qsizetype(sx), size_t(4) * size_t(drawn.width()));
      continue;
    }
    const uchar* from = image.constScanLine(sy + y) + 3 * sx;  // blue, green, red
    // Four bytes read at a pixel hold it in their low three, as the word the device
    // wants; the row's last pixel is read byte by byte, so nothing past it is read.
    const int last = drawn.width() - 1;
    for (int x = 0; x < last; ++x) {
      uint32_t bgrx;
      std::memcpy(&bgrx, from + 3 * x, sizeof bgrx);
      to[x] = 0xFF000000u | qFromLittleEndian(bgrx);
    }
    to[last] = 0xFF000000u | uint32_t(from[3 * last + 2]) << 16 | uint32_t(from[3 * last + 1]) << 8 | from[3 * last];
  }
  return true;
}

void TCanvas::Draw(int x, int y, const QImage& image, TColor transparent) {
  DrawImageRop(QRectF(x, y, image.width(), image.height()), image, QRectF(image.rect()), transparent);
  EndOfCall(QRectF(x, y, image.width(), image.height()), false);
}

void TCanvas::StretchDraw(const TRect& dest, const QImage& image, TColor transparent) {
  DrawImageRop(RectOf(dest.Left, dest.Top, dest.Right, dest.Bottom), image, QRectF(image.rect()), transparent);
  EndOfCall(RectOf(dest.Left, dest.Top, dest.Right, dest.Bottom), false);
}

void TCanvas::CopyRect(const TRect& dest, const QImage& source, const TRect& sourceRect) {
  DrawImageRop(RectOf(dest.Left, dest.Top, dest.Right, dest.Bottom), source,
               RectOf(sourceRect.Left, sourceRect.Top, sourceRect.Right, sourceRect.Bottom), clNone);
  EndOfCall(RectOf(dest.Left, dest.Top, dest.Right, dest.Bottom), false);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect) {
  QImage* image = source.DeviceQImage();
  if (!image) return;
  QTransform t = source.DeviceTransform();
  QRect devRect = t.mapRect(RectOf(sourceRect.Left, sourceRect.Top, sourceRect.Right, sourceRect.Bottom)).toRect();
  // The part is copied out where source and destination are one image; another
  // image's part of whole bytes per pixel and no colour table is drawn from where
  // it lies.
  const bool sameImage = DeviceQImage() && DeviceQImage()->constBits() == image->constBits();
  const bool inPlace =
      !sameImage && image->rect().contains(devRect) && image->depth() >= 16 && image->depth() % 8 == 0;
  const QImage part = inPlace ? QImage(image->constBits() + qsizetype(devRect.top()) * image->bytesPerLine() +
                                           qsizetype(devRect.left()) * (image->depth() / 8),
                                       devRect.width(), devRect.height(), image->bytesPerLine(), image->format())
                              : image->copy(devRect);
  DrawImageRop(RectOf(dest.Left, dest.Top, dest.Right, dest.Bottom), part, QRectF(part.rect()), clNone);
  EndOfCall(RectOf(dest.Left, dest.Top, dest.Right, dest.Bottom), false);
}
