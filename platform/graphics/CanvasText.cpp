// TCanvas text output: the font, alignment, extents and escapement.
#include "graphics/Canvas.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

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
// texts in the same fonts again. Each extent is kept in a slot by a key of the
// font and the text, so a lookup reads one slot; kept within a budget of the bytes
// the allocator gives to the slots, and dropped whole when full.
class TExtents {
 public:
  const TSize* Find(const THashKey& key) const {
    if (FSlots.empty()) return nullptr;
    for (size_t i = size_t(key.A) & FMask;; i = (i + 1) & FMask) {
      const TSlot& slot = FSlots[i];
      if (!slot.Used) return nullptr;
      if (slot.A == key.A && slot.B == key.B) return &slot.Size;
    }
  }
  // Keeps size under key, which is not kept.
  void Add(const THashKey& key, TSize size) {
    if ((FCount + 1) * 4 > FSlots.size() * 3) {
      const size_t grown = FSlots.empty() ? 256 : 2 * FSlots.size();
      // The old slots and the new are both held while moving.
      if (AllocatedBytesOf(grown * sizeof(TSlot)) + Cost() > FBudget) {
        if (FSlots.empty()) return;
        std::fill(FSlots.begin(), FSlots.end(), TSlot{});
        FCount = 0;
      } else {
        std::vector<TSlot> old = std::exchange(FSlots, std::vector<TSlot>(grown));
        FMask = grown - 1;
        for (const TSlot& slot : old)
          if (slot.Used) Place(slot);
      }
    }
    Place(TSlot{key.A, key.B, true, size});
    ++FCount;
  }
  size_t Cost() const { return FSlots.empty() ? 0 : AllocatedBytesOf(FSlots.size() * sizeof(TSlot)); }
  void SetBudget(size_t bytes) {
    FBudget = bytes;
    std::vector<TSlot>().swap(FSlots);
    FMask = FCount = 0;
  }
  std::string KeyBytes;  // the last font and text asked for, hashed into the key

 private:
  struct TSlot {
    uint64_t A = 0;
    uint32_t B = 0;
    bool Used = false;
    TSize Size;
  };
  void Place(const TSlot& slot) {
    size_t i = size_t(slot.A) & FMask;
    while (FSlots[i].Used) i = (i + 1) & FMask;
    FSlots[i] = slot;
  }
  std::vector<TSlot> FSlots;
  size_t FMask = 0, FCount = 0;
  size_t FBudget = kKeptTextExtentBudget;
};

TExtents& Extents() {
  thread_local TExtents extents;
  return extents;
}

}  // namespace

namespace canvasdetail {

size_t KeptTextExtentBytes() { return Extents().Cost(); }
void SetKeptTextExtentBudget(size_t bytes) { Extents().SetBudget(bytes); }

}  // namespace canvasdetail

TSize TCanvas::TextExtent(const std::string& text) {
  TExtents& extents = Extents();
  std::string& bytes = extents.KeyBytes;
  bytes.clear();
  AppendFontKey(bytes, FFont.GetLogFont(), FFont.Pitch(), FCharExtra);
  bytes += text;
  THasher hasher;
  hasher.AddBytes(bytes.data(), bytes.size());
  const THashKey key = hasher.Key();
  if (const TSize* kept = extents.Find(key)) return *kept;
  QFontMetrics fm(TextFont());
  QString s = ToQString(text);
  const TSize size{s.isEmpty() ? 0 : fm.horizontalAdvance(s), fm.ascent() + fm.descent()};
  extents.Add(key, size);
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
  if (FTarget->FollowsDrawing()) {
    // The cell and the glyphs' ink, which may lean out of it.
    const QRectF cell(origin, QSizeF(width, im.ascent() + im.descent()));
    const QRectF ink = cell.united(QRectF(im.boundingRect(s)).translated(origin + QPointF(0, im.ascent())));
    EndOfDeviceCall((local * DeviceTransform()).mapRect(ink), 1);
  }
  if (OnChange) OnChange(this);
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
  bool hadClip = FHasClip, wasSystem = FClipIsSystem;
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
  FClipIsSystem = wasSystem;
  ClipChanged();
}
