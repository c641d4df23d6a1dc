// TCanvas text output: the font, alignment, extents and escapement.
#include "graphics/Canvas.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "graphics/Bitmap.h"
#include "graphics/CanvasDetail.h"

using namespace canvasdetail;

// ---------------------------------------------------------------------------
// Text

QFont TCanvas::TextFont() {
  QFont f = FFont.ToQFont();
  if (FCharExtra != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, FCharExtra);
  return f;
}

double TCanvas::Escapement() const { return FFont.GetLogFont().Escapement / 10.0; }

int TCanvas::SetTextCharacterExtra(int extra) {
  int old = FCharExtra;
  FCharExtra = extra;
  return old;
}

uint32_t TCanvas::SetTextAlign(uint32_t align) {
  uint32_t old = FTextAlign;
  FTextAlign = align;
  return old;
}

TSize TCanvas::TextExtent(const std::string& text) {
  // Measuring shapes the text anew each time; a drawing repainted measures the
  // same texts in the same fonts again. Dropped whole when full.
  struct TExtents {
    std::unordered_map<std::string, TSize> Sizes;
    std::string Key;
  };
  thread_local TExtents extents;
  constexpr size_t kMaxExtents = 200000;
  const TLogFont lf = FFont.GetLogFont();
  std::string& key = extents.Key;
  key.clear();
  AppendFontKey(key, lf, FFont.Pitch(), FCharExtra);
  key += text;
  if (auto it = extents.Sizes.find(key); it != extents.Sizes.end()) return it->second;
  QFontMetrics fm(TextFont());
  QString s = ToQString(text);
  const TSize size{s.isEmpty() ? 0 : fm.horizontalAdvance(s), fm.ascent() + fm.descent()};
  if (extents.Sizes.size() >= kMaxExtents) extents.Sizes.clear();
  extents.Sizes.emplace(key, size);
  return size;
}

QPointF TCanvas::TextOrigin(const QFontMetrics& fm, int width) const {
  // The top-left corner of the cell relative to the reference point.
  int dx = 0, dy = 0;
  uint32_t h = FTextAlign & TA_CENTER;
  if (h == TA_CENTER)
    dx = -(width / 2);
  else if (h == TA_RIGHT)
    dx = -width;
  uint32_t v = FTextAlign & TA_BASELINE;
  if (v == TA_BASELINE)
    dy = -fm.ascent();
  else if (v == TA_BOTTOM)
    dy = -(fm.ascent() + fm.descent());
  return QPointF(dx, dy);
}

QPainterPath TCanvas::TextOutline(const QFont& font, int x, int y, const std::string& text, QRectF* cell) {
  QFontMetrics im(font);
  QString s = ToQString(text);
  int width = s.isEmpty() ? 0 : im.horizontalAdvance(s);
  QPointF origin = TextOrigin(im, width);
  if (cell) *cell = QRectF(origin, QSizeF(width, im.ascent() + im.descent()));
  QPainterPath glyphs;
  glyphs.addText(origin + QPointF(0, im.ascent()), font, s);
  QTransform local = QTransform::fromTranslate(x, y);
  local.rotate(-Escapement());
  return local.map(glyphs);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  QFont font = TextFont();
  if (InPath()) {
    AddToPath(TextOutline(font, x, y, text, nullptr), true);
    return;
  }
  if (text.empty()) return;
  if (!Begin()) return;
  SyncBackground();
  UseClip();
  QString s = ToQString(text);
  QFontMetrics im(font);
  int width = im.horizontalAdvance(s);
  QPointF origin = TextOrigin(im, width);
  QTransform local = QTransform::fromTranslate(x, y);
  local.rotate(-Escapement());
  FPainter.setTransform(local * DeviceTransform());
  FTransformSet = false;
  SetComposition(QPainter::CompositionMode_SourceOver);
  if (FBkMode == OPAQUE)
    FPainter.fillRect(QRectF(origin, QSizeF(width, im.ascent() + im.descent())), ToQColor(FBkColor));
  bool smooth = FFont.GetLogFont().Quality == ANTIALIASED_QUALITY;
  FPainter.setRenderHint(QPainter::TextAntialiasing, smooth);
  FPainter.setFont(font);
  FPainter.setPen(QPen(ToQColor(FFont.Color())));
  FPainter.setBackgroundMode(Qt::TransparentMode);
  FPainter.drawText(origin + QPointF(0, im.ascent()), s);
  EndOfCall();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
  bool hadClip = FHasClip;
  QPainterPath oldClip = FClip;
  IntersectClipRect(r.Left, r.Top, r.Right, r.Bottom);
  SyncBackground();
  int oldMode = FBkMode;
  if (FBrush.Style() != bsClear) {
    if (Begin()) {
      UseClip();
      SetComposition(QPainter::CompositionMode_SourceOver);
      UseTransform(false);
      FPainter.fillRect(RectOf(r.Left, r.Top, r.Right, r.Bottom), CurrentBrush());
    }
  }
  FBkMode = TRANSPARENT;
  TextOut(x, y, text);
  FBkMode = oldMode;
  FHasClip = hadClip;
  FClip = oldClip;
  FClipApplied = false;
}
