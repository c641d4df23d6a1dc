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

namespace {

// Measuring shapes the text anew each time; a drawing repainted measures the same
// texts in the same fonts again. Kept within a budget of the bytes the allocator
// gives to the table and its keys, and dropped whole when full.
struct TExtents {
  std::unordered_map<std::string, TSize> Sizes;
  std::string Key;
  size_t Bytes = 0;  // of the entries, without the table's buckets
  size_t Budget = kKeptTextExtentBudget;
  size_t Cost() const { return Bytes + AllocatedBytesOf(Sizes.bucket_count() * sizeof(void*)); }
};

TExtents& Extents() {
  thread_local TExtents extents;
  return extents;
}

}  // namespace

namespace canvasdetail {

size_t KeptTextExtentBytes() { return Extents().Cost(); }
void SetKeptTextExtentBudget(size_t bytes) {
  TExtents& extents = Extents();
  extents.Budget = bytes;
  extents.Sizes = {};
  extents.Bytes = 0;
}

}  // namespace canvasdetail

TSize TCanvas::TextExtent(const std::string& text) {
  TExtents& extents = Extents();
  const TLogFont lf = FFont.GetLogFont();
  std::string& key = extents.Key;
  key.clear();
  AppendFontKey(key, lf, FFont.Pitch(), FCharExtra);
  key += text;
  if (auto it = extents.Sizes.find(key); it != extents.Sizes.end()) return it->second;
  QFontMetrics fm(TextFont());
  QString s = ToQString(text);
  const TSize size{s.isEmpty() ? 0 : fm.horizontalAdvance(s), fm.ascent() + fm.descent()};
  // A node holds the key's characters in place up to 15 of them, beyond that apart.
  using TNode = std::pair<const std::string, TSize>;
  const size_t cost = AllocatedBytesOf(sizeof(TNode) + 2 * sizeof(void*)) +
                      (key.size() > 15 ? AllocatedBytesOf(key.size() + 1) : 0);
  if (cost > extents.Budget / 16) return size;
  // Room for the table to double as well.
  if (extents.Bytes + cost + 2 * AllocatedBytesOf((extents.Sizes.bucket_count() + 1) * sizeof(void*)) >
      extents.Budget) {
    extents.Sizes = {};
    extents.Bytes = 0;
  }
  extents.Sizes.emplace(key, size);
  extents.Bytes += cost;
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
  ClipChanged();
}
