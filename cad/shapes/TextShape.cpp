// The text box: layout of its lines in the box's own frame, character wrapping,
// hollow glyphs, the centred Info text with its mirrored forms, flips, fitting the
// box to the text, copies and the record tail.
#include "shapes/TextShape.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <unordered_map>

#include "control/CAD.h"
#include "io/Classes.h"
#include "document/StreamHelpers.h"
#include "routines/TextRoutines.h"
#include "io/TextUtils.h"

namespace {

constexpr float kPiF = std::numbers::pi_v<float>;

TMyPoint Turned(TMyPoint P, TMyPoint C, float Angle) {
  TMyPoint r;
  RotateMyPoint(P, C, r, Angle);
  return r;
}

// Byte length of the UTF-8 character starting at S[I]; a stray byte counts as one
// character, so broken text still splits without loss.
size_t CharLength(const std::string& S, size_t I) {
  const auto b = static_cast<unsigned char>(S[I]);
  size_t n = 1;
  if (b >= 0xF0 && b < 0xF8)
    n = 4;
  else if (b >= 0xE0)
    n = b < 0xF0 ? 3 : 1;
  else if (b >= 0xC0)
    n = 2;
  if (I + n > S.size()) return 1;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(S[I + k]) & 0xC0) != 0x80) return 1;
  return n;
}

// The stored form of a line ends at its first NUL, as the text of an edit control would.
std::string UpToNul(const std::string& S) {
  const size_t n = S.find('\0');
  return n == std::string::npos ? S : S.substr(0, n);
}

// Quarter turns (0-3) when Angle is a whole number of them, else -1.
int QuarterTurnsOf(double Angle) {
  const double q = Angle / (std::numbers::pi / 2);
  const double r = std::round(q);
  if (std::abs(q - r) > 1e-6) return -1;
  return static_cast<int>(((static_cast<long long>(r) % 4) + 4) % 4);
}

// What one allocation of n bytes takes from the C library's allocator: its header
// and the rounding to 16 bytes.
constexpr size_t Allocated(size_t n) { return n == 0 ? 0 : std::max<size_t>(32, (n + 8 + 15) & ~size_t(15)); }

// The part of the rendered glyphs that holds ink, and where it lies in them: the
// clear pixels around it leave a picture as it was, and need not be drawn over it.
struct TKeptGlyphs {
  QImage Inked;
  QPoint At;
};

// The smallest part of an image that holds every pixel that is not all zero.
TKeptGlyphs InkedPart(const QImage& image) {
  int left = image.width(), right = -1, top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    int x = 0;
    while (x < image.width() && row[x] == 0) ++x;
    if (x == image.width()) continue;
    int last = image.width() - 1;
    while (row[last] == 0) --last;
    left = std::min(left, x), right = std::max(right, last);
    top = std::min(top, y), bottom = y;
  }
  if (right < left) return {};
  const QRect inked(QPoint(left, top), QPoint(right, bottom));
  return {inked == image.rect() ? image : image.copy(inked), inked.topLeft()};
}

// Rendered glyphs of upright text on image canvases, by font, spacing, text,
// colour, visible part, turn and mirroring, within a budget of the bytes the
// allocator gives them. Dropped whole when full: simple, and a drawing repaints
// them anew.
struct TGlyphCache {
  std::unordered_map<std::string, TKeptGlyphs> Images;
  size_t ImageBytes = 0;  // of the entries, without the table's buckets
  size_t Budget = kKeptGlyphBudget;
  size_t Renders = 0;  // texts rendered into glyph images, ever
  std::string Key;     // reused between calls
  size_t Cost() const { return ImageBytes + Allocated(Images.bucket_count() * sizeof(void*)); }
};

TGlyphCache& GlyphCache() {
  thread_local TGlyphCache cache;
  return cache;
}

}  // namespace

namespace {

// A painter set to render glyphs of Font in Colour, smoothed where the font asks for it.
void SetUpGlyphPainter(QPainter& p, const QFont& Font, const TLogFont& Lf, QRgb Colour) {
  p.setRenderHint(QPainter::TextAntialiasing, Lf.Quality == ANTIALIASED_QUALITY);
  p.setFont(Font);
  p.setPen(QColor::fromRgb(Colour & 0xFF, (Colour >> 8) & 0xFF, (Colour >> 16) & 0xFF));
}

// Text turned by other than quarter turns, rendered apart about its own corner and
// laid on the picture at whole pixels. Drawn straight onto the picture its edges
// come out a shade differently by where the picture's origin lies, and a strip of
// a scroll would not match the whole. False where it cannot be done so.
bool DrawTurnedGlyphs(TCanvas& Canvas, int X, int Y, const std::string& Text, const TFont& Font, double Angle,
                      double Scale) {
  if (Canvas.InPath() || Canvas.GetTextAlign() != (TA_LEFT | TA_TOP) || Text.empty()) return false;
  QPainter* painter = Canvas.Painter();
  if (!painter || painter->device()->devType() != QInternal::Image ||
      painter->transform().type() > QTransform::TxTranslate)
    return false;
  Canvas.Font().SetColor(Font.Color());
  const TLogFont lf = RotatedLogFont(Canvas, Font, Angle, Scale, true);
  Canvas.Font().SetLogFont(lf);
  const QFont qfont = Canvas.TextFont();
  const QString s = ToQString(Text);
  const QFontMetrics fm(qfont);
  const QRectF cell(0, 0, fm.horizontalAdvance(s), fm.ascent() + fm.descent());
  const QRectF ink = cell.united(QRectF(fm.boundingRect(s)).translated(0, fm.ascent()));
  QTransform turn;
  turn.rotate(-lf.Escapement / 10.0);
  const QRect box = turn.mapRect(ink).toAlignedRect().adjusted(-2, -2, 2, 2);
  // A huge text (a large font at a high zoom) is drawn straight on.
  constexpr int64_t kMostPixels = 1 << 22;
  if (box.isEmpty() || int64_t(box.width()) * box.height() > kMostPixels) return false;
  QImage rendered(box.size(), QImage::Format_ARGB32_Premultiplied);
  if (rendered.isNull()) return false;
  rendered.fill(Qt::transparent);
  {
    QPainter p(&rendered);
    SetUpGlyphPainter(p, qfont, lf, ColorToRGB(Font.Color()));
    p.setTransform(turn * QTransform::fromTranslate(-box.left(), -box.top()));
    p.drawText(QPointF(0, fm.ascent()), s);
  }
  // Only the part on the picture is laid: Qt blends an image that it has to cut
  // itself a shade differently.
  const QRect target(QPoint(X + box.left(), Y + box.top()), box.size());
  const QRect device = painter->transform().inverted().mapRect(QRect(0, 0, painter->device()->width(), painter->device()->height()));
  const QRect shown = target & device;
  if (!shown.isEmpty()) painter->drawImage(shown.topLeft(), rendered, shown.translated(-target.topLeft()));
  Canvas.SetBkMode(TRANSPARENT);
  return true;
}

}  // namespace

void DrawGlyphs(TCanvas& Canvas, int X, int Y, const std::string& Text, const TFont& Font, double Angle,
                double Scale, bool MirrorLeftRight, bool MirrorTopBottom, TSize Cell) {
  const int quarters = QuarterTurnsOf(Angle);
  if (quarters < 0 && !MirrorLeftRight && !MirrorTopBottom &&
      DrawTurnedGlyphs(Canvas, X, Y, Text, Font, Angle, Scale))
    return;
  QPainter* painter = nullptr;
  if (quarters >= 0 && !Canvas.InPath() && Canvas.GetTextAlign() == (TA_LEFT | TA_TOP) && !Text.empty()) {
    painter = Canvas.Painter();
    if (painter && (painter->device()->devType() != QInternal::Image ||
                    painter->transform().type() > QTransform::TxTranslate))
      painter = nullptr;
  }
  if (!painter) {
    const bool mirrored = MirrorLeftRight || MirrorTopBottom;
    XFORM saved;
    int savedMode = 0;
    if (mirrored) {
      Canvas.GetWorldTransform(saved);
      savedMode = Canvas.SetGraphicsMode(GM_ADVANCED);
      // Into the text's own frame at its corner, mirrored within the cell, and back.
      const double degrees = Angle * 180.0 / std::numbers::pi;
      QTransform t;
      t.translate(X, Y);
      t.rotate(degrees);
      if (MirrorLeftRight) {
        t.translate(Cell.cx, 0);
        t.scale(-1, 1);
      } else {
        t.translate(0, Cell.cy);
        t.scale(1, -1);
      }
      t.rotate(-degrees);
      t.translate(-X, -Y);
      const XFORM mirror{static_cast<float>(t.m11()), static_cast<float>(t.m12()), static_cast<float>(t.m21()),
                         static_cast<float>(t.m22()), static_cast<float>(t.dx()),  static_cast<float>(t.dy())};
      Canvas.ModifyWorldTransform(&mirror, MWT_LEFTMULTIPLY);
    }
    TextOutRotated(Canvas, X, Y, Text, Font, Angle, Scale);
    if (mirrored) {
      Canvas.SetWorldTransform(saved);
      if (savedMode != 0) Canvas.SetGraphicsMode(savedMode);
    }
    return;
  }
  // The upright glyphs, in the font and spacing the canvas would use.
  Canvas.Font().SetColor(Font.Color());
  const TLogFont lf = RotatedLogFont(Canvas, Font, 0, Scale, true);
  Canvas.Font().SetLogFont(lf);
  TGlyphCache& cache = GlyphCache();
  std::string& key = cache.Key;
  key.clear();
  auto put = [&key](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
  AppendFontKey(key, lf, Canvas.Font().Pitch(), Canvas.GetTextCharacterExtra());
  key += Text;
  // The cell as the canvas measures it (and keeps, by font and text).
  const TSize cell = Canvas.TextExtent(Text);
  const int w = cell.cx, h = cell.cy;
  if (w <= 0 || h <= 0) return;
  // Upright cell -> canvas: mirrored within the cell, turned clockwise about the
  // cell's corner (X, Y), which moves the cell's top-left.
  int left = X, top = Y;
  switch (quarters) {
    case 1: left = X - h; break;
    case 2: left = X - w; top = Y - h; break;
    case 3: top = Y - w; break;
    default: break;
  }
  const QTransform turn = QTransform(MirrorLeftRight ? -1 : 1, 0, 0, MirrorTopBottom ? -1 : 1, MirrorLeftRight ? w : 0,
                                     MirrorTopBottom ? h : 0) *
                          QTransform().rotate(90.0 * quarters);
  const QRectF turnedCell = turn.mapRect(QRectF(0, 0, w, h));
  const QTransform toCanvas = turn * QTransform::fromTranslate(left - turnedCell.left(), top - turnedCell.top());
  // Only the part of the cell that lands on the picture, within the clip, is
  // rendered: a huge font would otherwise need an image of the whole text. A cell
  // of ordinary size is rendered whole, so that the strips of a scroll and other
  // partial paints crossing it find it kept.
  // A caption's cell is small: it is drawn whole, and the picture's edges and clip
  // cut it, without working out what of it shows.
  constexpr int64_t kWholeCellPixels = 1 << 16;
  const size_t keyed = key.size();
  auto drawPart = [&](const QRect& part) {
    key.resize(keyed);
    // The rendered glyphs are kept: a drawing repainted unchanged shows the same ones.
    const QRgb colour = ColorToRGB(Font.Color());
    put(colour), put(part.left()), put(part.top()), put(part.width()), put(part.height()), put(quarters);
    put(MirrorLeftRight), put(MirrorTopBottom);
    TKeptGlyphs glyphs;
    if (auto kept = cache.Images.find(key); kept != cache.Images.end()) {
      glyphs = kept->second;
    } else {
      QImage rendered(part.size(), QImage::Format_ARGB32_Premultiplied);
      if (rendered.isNull()) return;
      rendered.fill(Qt::transparent);
      ++cache.Renders;
      // The font and spacing the canvas measured the cell in.
      const QFont qfont = Canvas.TextFont();
      {
        QPainter p(&rendered);
        SetUpGlyphPainter(p, qfont, lf, colour);
        p.translate(-part.left(), -part.top());
        p.drawText(QPointF(0, QFontMetrics(qfont).ascent()), ToQString(Text));
      }
      if (MirrorLeftRight || MirrorTopBottom) rendered = rendered.mirrored(MirrorLeftRight, MirrorTopBottom);
      if (quarters != 0) rendered = rendered.transformed(QTransform().rotate(90.0 * quarters));
      glyphs = InkedPart(rendered);
      // The pixels, the image's own header, the table's node and a key too long to
      // sit in the node.
      using TNode = std::pair<const std::string, TKeptGlyphs>;
      constexpr size_t kImageHeader = 192;
      const size_t bytes = Allocated(size_t(glyphs.Inked.sizeInBytes())) + Allocated(kImageHeader) +
                           Allocated(sizeof(TNode) + 2 * sizeof(void*)) + (key.size() > 15 ? Allocated(key.size() + 1) : 0);
      if (bytes <= cache.Budget / 16) {
        // Room for the table to double as well.
        if (cache.ImageBytes + bytes + 2 * Allocated((cache.Images.bucket_count() + 1) * sizeof(void*)) > cache.Budget) {
          cache.Images = {};
          cache.ImageBytes = 0;
        }
        cache.Images.emplace(key, glyphs);
        cache.ImageBytes += bytes;
      }
    }
    if (!glyphs.Inked.isNull())
      painter->drawImage(toCanvas.mapRect(QRectF(part)).toRect().topLeft() + glyphs.At, glyphs.Inked);
  };
  const QRect whole(0, 0, w, h);
  if (int64_t(w) * h <= kWholeCellPixels) return drawPart(whole);
  QRectF shown = painter->transform().inverted().mapRect(
      QRectF(0, 0, painter->device()->width(), painter->device()->height()));
  if (painter->hasClipping()) shown &= painter->clipBoundingRect();
  const QRect wanted = toCanvas.inverted().mapRect(shown).toAlignedRect() & whole;
  // Glyphs cut by the edge of the image they are rendered in come out a shade
  // differently: the cell is rendered in tiles of its own, each always alike, so
  // that a pixel shows the same whatever area is painted.
  constexpr int kTile = 256;
  for (int top = wanted.top() / kTile * kTile; top <= wanted.bottom(); top += kTile)
    for (int left = wanted.left() / kTile * kTile; left <= wanted.right(); left += kTile)
      drawPart(QRect(left, top, kTile, kTile) & whole);
}

size_t KeptGlyphBytes() { return GlyphCache().Cost(); }
size_t GlyphRenders() { return GlyphCache().Renders; }
void SetKeptGlyphBudget(size_t Bytes) {
  TGlyphCache& cache = GlyphCache();
  cache.Budget = Bytes;
  cache.Images = {};
  cache.ImageBytes = 0;
}

namespace {

// The first K in [From, Count] for which TooWide(K) holds, Count + 1 when none
// does. Prefixes only widen as they grow, so the search gallops from Hint and then
// halves the bracket: a few measures per piece instead of one per character.
size_t FirstTooWide(size_t From, size_t Count, size_t Hint, const std::function<bool(size_t)>& TooWide) {
  if (From > Count) return Count + 1;
  size_t fits = From - 1;   // every K up to here fits (or lies before From)
  size_t wide = Count + 1;  // the answer is at most this
  const size_t probe = std::clamp(Hint, From, Count);
  size_t step = 1;
  if (TooWide(probe)) {
    wide = probe;
    while (wide - fits > 1) {
      const size_t t = wide - fits > step ? wide - step : fits + 1;
      if (!TooWide(t)) {
        fits = t;
        break;
      }
      wide = t;
      step *= 2;
    }
  } else {
    fits = probe;
    while (fits < Count) {
      const size_t t = std::min(fits + step, Count);
      if (TooWide(t)) {
        wide = t;
        break;
      }
      fits = t;
      step *= 2;
    }
    if (wide == Count + 1) return wide;
  }
  while (wide - fits > 1) {
    const size_t mid = fits + (wide - fits) / 2;
    if (TooWide(mid)) wide = mid;
    else fits = mid;
  }
  return wide;
}

}  // namespace

std::vector<std::string> WrapTextLine(const std::string& Line, int BoxW,
                                      const std::function<int(const std::string&)>& Measure) {
  // Byte offsets of the character boundaries: Bounds[i] starts character i.
  std::vector<size_t> bounds;
  for (size_t i = 0; i < Line.size(); i += CharLength(Line, i)) bounds.push_back(i);
  const size_t count = bounds.size();
  bounds.push_back(Line.size());

  std::vector<std::string> out;
  size_t start = 0;  // first character of the current text
  size_t from = 1;   // the shortest prefix to try
  // The first piece is guessed from the width of the whole line, each further one
  // from the piece before.
  const int whole = Measure(Line);
  size_t hint = whole > 0 && BoxW > 0 ? size_t(double(count) * BoxW / whole) + 1 : 1;
  for (;;) {
    const size_t left = count - start;
    auto tooWide = [&](size_t k) {
      return Measure(Line.substr(bounds[start], bounds[start + k] - bounds[start])) > BoxW;
    };
    const size_t k = FirstTooWide(from, left, hint, tooWide);
    if (k > left) {
      // The prefix took in the whole rest: it is the last piece.
      out.push_back(Line.substr(bounds[start]));
      break;
    }
    out.push_back(Line.substr(bounds[start], bounds[start + k - 1] - bounds[start]));
    start += k - 1;
    // After a lone rejected character the next piece takes two, so it moves on.
    from = k >= 2 ? 1 : 2;
    hint = std::max<size_t>(k, 1);
  }
  return out;
}

TMyText::TMyText(TMyCAD* ACAD) : TMyRectangle(ACAD), FLines(std::make_unique<TStringList>()) {
  // The lines are edited in place (the inspector's list editor among others): the
  // drawing shows every change at once.
  FLines->OnChange = [this](TObject*) { RepaintHost(); };
}
TMyText::~TMyText() = default;

const TClassInfo& TMyText::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TMyText::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TMyText>("TMyText", TMyRectangle::StaticClassInfo())
                                     .Property("CharacterSpace", &TMyText::CharacterSpace,
                                               &TMyText::SetCharacterSpace, int16_t(0))
                                     .Property("HAlignment", &TMyText::HAlignment, &TMyText::SetHAlignment, taCenter)
                                     .Property("IsBorder", &TMyText::IsBorder, &TMyText::SetIsBorder, false)
                                     .Property("IsSolid", &TMyText::IsSolid, &TMyText::SetIsSolid, true)
                                     .Property("Lines", &TMyText::Lines, &TMyText::SetLines)
                                     .Property("VAlignment", &TMyText::VAlignment, &TMyText::SetVAlignment, vaMiddle)
                                     .Property("WordWrap", &TMyText::WordWrap, &TMyText::SetWordWrap, false);
  return info;
}

TStrings* TMyText::Lines() const { return FLines.get(); }

void TMyText::SetLines(const TStrings* Value) {
  if (Value && Value != FLines.get()) FLines->Assign(*Value);
}

// ---- copies ----

void TMyText::CopyFrom(const TMyShape& Source) {
  if (&Source == this) return;
  TMyRectangle::CopyFrom(Source);
  if (const auto* text = dynamic_cast<const TMyText*>(&Source)) {
    FIsBorder = text->FIsBorder;
    FIsSolid = text->FIsSolid;
    FLines->Assign(*text->FLines);
    FHAlignment = text->FHAlignment;
    FVAlignment = text->FVAlignment;
    // Stored in the file, so a paste or an undo must not lose it either.
    FWordWrap = text->FWordWrap;
  }
}

// ---- flips ----

void TMyText::FlipHorizontal() {
  TMyRectangle::FlipHorizontal();
  // Corner 0 stays where reading starts, so the lines move but are not mirrored.
  if (GetPointCount() >= 4) {
    std::swap(Points[0], Points[1]);
    std::swap(Points[2], Points[3]);
  }
  if (Angle() != 0) StoreAngle(Angle() + kPiF);
}

void TMyText::FlipVertical() {
  TMyRectangle::FlipVertical();
  if (GetPointCount() >= 4) {
    std::swap(Points[0], Points[3]);
    std::swap(Points[1], Points[2]);
  }
  if (Angle() != 0) StoreAngle(Angle() + 2 * kPiF);
}

void TMyText::UpdateInfo(std::string& Text) { Text = Info(); }

// ---- painting ----

std::vector<std::string> TMyText::GetLayoutLines(TCanvas& Canvas) {
  std::vector<std::string> lines;
  for (int i = 0; i < FLines->Count(); ++i) lines.push_back(FLines->Strings(i));
  if (!FWordWrap) return lines;
  const double z = Zoom();
  const double a = Angle();
  const int boxW = Round((long double)GetUnrotatedWidth() * z);
  auto measure = [&](const std::string& s) {
    TSize size;
    TextExtentRotated(Canvas, s, *Font(), a, z, size);
    return size.cx;
  };
  std::vector<std::string> wrapped;
  for (const std::string& line : lines) {
    if (measure(line) <= boxW) {
      wrapped.push_back(line);
      continue;
    }
    for (std::string& piece : WrapTextLine(line, boxW, measure)) wrapped.push_back(std::move(piece));
  }
  return wrapped;
}

void TMyText::Draw(TCanvas& Canvas) {
  PrepareCanvas(Canvas);
  if (FIsBorder) DrawBox(Canvas);
  if (GetPointCount() < 1) return;
  const long double z = Zoom();
  const float a = Angle();
  // The layout turns about the top group's centre; any centre gives the same
  // result, so a failed lookup falls back to the shape's own.
  TMyPoint C;
  try {
    if (CAD())
      CAD()->GetTopGroup(this)->GetScreenCentre(C);
    else
      GetScreenCentre(C);
  } catch (...) {
    GetScreenCentre(C);
  }
  TMyPoint p0;
  GetScreenPoint(0, p0);
  const TMyPoint P0 = Turned(p0, C, -a);
  const int boxW = Round((long double)GetUnrotatedWidth() * z);
  const int boxH = Round((long double)GetUnrotatedHeight() * z);

  if (!FIsSolid) Canvas.BeginPath();
  if (FLines->Count() > 0) {
    const std::vector<std::string> lines = GetLayoutLines(Canvas);
    const long double n = static_cast<long double>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      TSize size;
      TextExtentRotated(Canvas, lines[i], *Font(), a, static_cast<double>(z), size);
      const long double cx = size.cx, cy = size.cy;
      long double x = P0.X;
      if (FHAlignment == taRightJustify) x += boxW - cx;
      if (FHAlignment == taCenter) x += (boxW - cx) / 2;
      long double y = P0.Y;
      switch (FVAlignment) {
        case vaTop: y += i * cy; break;
        case vaMiddle: y += (boxH - n * cy) / 2 + i * cy; break;
        case vaBottom: y += boxH - (n - i) * cy; break;
      }
      const TMyPoint p = Turned(TMyPoint{static_cast<float>(x), static_cast<float>(y)}, C, a);
      DrawGlyphs(Canvas, Round(p.X), Round(p.Y), lines[i], *Font(), a, static_cast<double>(z));
    }
  } else {
    DrawInfoLine(Canvas, P0, C, boxW, boxH);
  }
  if (!FIsSolid) {
    Canvas.EndPath();
    Canvas.StrokePath();
  }
}

TMyShape::TPaintReach TMyText::PaintReach() const {
  // The lines run past the box as they are laid out (wider than it, more than fit,
  // aligned to either side, turned with it): they stay within the widest line and
  // the height of all lines around the box, whatever the alignment and the angle.
  const int size = Font()->Size();
  TTextReach width;
  auto widen = [&](const TTextReach& w) {
    width.Scaled = std::max(width.Scaled, w.Scaled);
    width.Fixed = std::max(width.Fixed, w.Fixed);
  };
  double lines = 1;
  if (FLines->Count() > 0) {
    lines = 0;
    for (int i = 0; i < FLines->Count(); ++i) {
      const std::string line = FLines->Strings(i);
      widen(TextWidthReach(line, size));
      // Wrapped, a line breaks into pieces of a byte at least.
      lines += FWordWrap ? std::max<double>(1, double(line.size())) : 1;
    }
  } else {
    widen(TextWidthReach(Info(), size, FCharacterSpace));
  }
  const TTextReach line = TextLineReach(size);
  const TTextReach height{lines * line.Scaled, lines * line.Fixed};
  // Unturned, with reading starting at the box's top left, the lines run past the
  // box only by what they take beyond its width and height.
  if (Angle() == 0 && GetPointCount() >= 4) {
    const TMyRect box = MyPointsBounds(Points);
    if (Points[0].X == box.Left && Points[0].Y == box.Top) {
      const double w = double(box.Right) - box.Left, h = double(box.Bottom) - box.Top;
      return {true, std::max({0.0, width.Scaled - w, height.Scaled - h}), std::max(width.Fixed, height.Fixed)};
    }
  }
  return {true, width.Scaled + height.Scaled, width.Fixed + height.Fixed};
}

void TMyText::DrawInfoLine(TCanvas& Canvas, TMyPoint P0, TMyPoint C, int BoxW, int BoxH) {
  const double z = Zoom();
  const float a = Angle();
  const int savedExtra = Canvas.SetTextCharacterExtra(FCharacterSpace);
  TSize size;
  TextExtentRotated(Canvas, Info(), *Font(), a, z, size);
  const long double x = P0.X + ((long double)BoxW - size.cx) / 2;
  const long double y = P0.Y + ((long double)BoxH - size.cy) / 2;
  const TMyPoint p = Turned(TMyPoint{static_cast<float>(x), static_cast<float>(y)}, C, a);
  const int nx = Round(p.X), ny = Round(p.Y);
  // A flipped Info text is mirrored in place: its own cell maps onto itself, in the
  // canvas's units, so screen and printer agree, and the canvas comes back as it was.
  DrawGlyphs(Canvas, nx, ny, Info(), *Font(), a, z, !IsFlipHorz() && IsFlipVert(), IsFlipHorz(), size);
  Canvas.SetTextCharacterExtra(savedExtra);
}

void TMyText::SizeToText(TCanvas& Canvas) {
  if (GetPointCount() < 4) return;
  const float a = Angle();
  // Corner 0 keeps its place: both turns go about the centre the box had.
  TMyPoint c;
  GetCentre(c);
  if (a != 0) Rotate(c, -a);
  TSize size;
  TextExtentRotated(Canvas, Info(), *Font(), a, 1.0, size);
  const TMyPoint p0 = Points[0];
  const float cx = static_cast<float>(size.cx), cy = static_cast<float>(size.cy);
  Points[1] = TMyPoint{p0.X + cx, p0.Y};
  Points[2] = TMyPoint{p0.X + cx, p0.Y + cy};
  Points[3] = TMyPoint{p0.X, p0.Y + cy};
  if (a != 0) Rotate(c, a);
  GetBoundsPoint(4, Centre);
}

// ---- record tail ----

void TMyText::WriteToStream(TStream& Stream) {
  TMyRectangle::WriteToStream(Stream);
  Stream.WriteBool(FIsBorder);
  Stream.WriteBool(FIsSolid);
  Stream.WriteInt32(FLines->Count());
  for (int i = 0; i < FLines->Count(); ++i) WriteCountedString(Stream, UpToNul(FLines->Strings(i)), "Lines");
  Stream.WriteUInt8(FVAlignment);
  Stream.WriteUInt8(FHAlignment);
  Stream.WriteBool(FWordWrap);
}

void TMyText::ReadFromStream(TStream& Stream) {
  TMyRectangle::ReadFromStream(Stream);
  FIsBorder = Stream.ReadBool();
  FIsSolid = Stream.ReadBool();
  const TFormatVersion v = FormatVersionOf(CAD() ? CAD()->FormatTag : std::string(kNewestFormatTag));
  // Lines, alignments and wrapping arrived with "QV.a"; older texts show their Info.
  if (v < fvQVa) return;
  const int32_t n = ReadCount(Stream, 4);
  std::vector<std::string> lines;
  for (int32_t i = 0; i < n; ++i) lines.push_back(ReadCountedString(Stream));
  FLines->BeginUpdate();
  for (const std::string& line : lines) FLines->Add(line);
  FLines->EndUpdate();
  FVAlignment = static_cast<TVAlignment>(ReadEnumByte(Stream, vaBottom));
  FHAlignment = static_cast<TAlignment>(ReadEnumByte(Stream, taCenter));
  FWordWrap = Stream.ReadBool();
}
