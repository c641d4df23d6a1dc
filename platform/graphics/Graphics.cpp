// Pens, brushes, fonts, extended pens and regions.
#include "graphics/Graphics.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "graphics/CanvasDetail.h"
#include "graphics/FontNames.h"
#include "types/TypInfo.h"

// ---------------------------------------------------------------------------
// TGraphicsObject

void TGraphicsObject::Changed() {
  // The generation rises before the handler runs, so a handler that reads it sees the count that
  // includes this change.
  ++FGeneration;
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------
// TPen

const TClassInfo& TPen::StaticClassInfo() {
  // Published in the order the inspector lists them, with the declared defaults.
  static const TClassInfo info = TClassInfo::Derive<TPen>("TPen", TPersistent::StaticClassInfo())
                                     .Property("Color", &TPen::Color, &TPen::SetColor, TypeInfoColor(), clBlack)
                                     .Property("Mode", &TPen::Mode, &TPen::SetMode, pmCopy)
                                     .Property("Style", &TPen::Style, &TPen::SetStyle, psSolid)
                                     .Property("Width", &TPen::Width, &TPen::SetWidth, 1);
  return info;
}
const TClassInfo& TPen::ClassInfo() const { return StaticClassInfo(); }

// A TPen source copies all four fields and raises Changed once, even when every field already
// matches; assigning a pen to itself returns without Changed, and any other source goes to
// TPersistent::Assign.
void TPen::Assign(const TPersistent& source) {
  if (auto* pen = dynamic_cast<const TPen*>(&source)) {
    if (pen == this) return;
    FColor = pen->FColor;
    FWidth = pen->FWidth;
    FStyle = pen->FStyle;
    FMode = pen->FMode;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

// Equal values return early, so OnChange fires only for a real change; SetStyle and SetMode follow
// the same rule.
void TPen::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  Changed();
}

void TPen::SetWidth(int value) {
  // Negative widths clamp to 0 before the comparison, so SetWidth(-3) on a pen of width 0 changes
  // nothing and fires nothing.
  value = std::max(0, value);
  if (value == FWidth) return;
  FWidth = value;
  Changed();
}

void TPen::SetStyle(TPenStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  Changed();
}

void TPen::SetMode(TPenMode value) {
  if (value == FMode) return;
  FMode = value;
  Changed();
}

// ---------------------------------------------------------------------------
// TBrush

const TClassInfo& TBrush::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TBrush>("TBrush", TPersistent::StaticClassInfo())
                                     .Property("Color", &TBrush::Color, &TBrush::SetColor, TypeInfoColor(), clWhite)
                                     .Property("Style", &TBrush::Style, &TBrush::SetStyle, bsSolid);
  return info;
}
const TClassInfo& TBrush::ClassInfo() const { return StaticClassInfo(); }

// Same shape as TPen::Assign: a self-assignment returns quietly, and any TBrush source copies
// color, style and bitmap and then raises Changed once.
void TBrush::Assign(const TPersistent& source) {
  if (auto* brush = dynamic_cast<const TBrush*>(&source)) {
    if (brush == this) return;
    FColor = brush->FColor;
    FStyle = brush->FStyle;
    FBitmap = brush->FBitmap;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

void TBrush::SetColor(TColor value) {
  // Giving a clear brush a color makes it solid, and Changed then fires even when the color is
  // unchanged: a bsClear brush given its own color still becomes bsSolid.
  if (value == FColor && FStyle != bsClear) return;
  FColor = value;
  if (FStyle == bsClear) FStyle = bsSolid;
  Changed();
}

// Only the style changes here; setting bsClear keeps the color, so a later SetColor with that
// color still turns the brush solid again.
void TBrush::SetStyle(TBrushStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  Changed();
}

void TBrush::SetBitmap(TBitmap* value) {
  if (value == FBitmap) return;
  FBitmap = value;
  Changed();
}

// ---------------------------------------------------------------------------
// TFont

int MulDiv(int a, int b, int c) {
  // A zero divisor returns -1, the same value as an overflow, so callers cannot tell these two
  // cases apart.
  if (c == 0) return -1;
  // The product is taken in 64 bits so that a*b cannot overflow. Example: MulDiv(8, 96, 72) gives
  // (768 + 36) / 72 = 11, and MulDiv(-7, 1, 2) gives -(7 + 1) / 2 = -4.
  int64_t p = int64_t(a) * int64_t(b);
  bool negative = (p < 0) != (c < 0);
  int64_t n = p < 0 ? -p : p;
  int64_t d = c < 0 ? -int64_t(c) : int64_t(c);
  int64_t q = (n + d / 2) / d;  // halves away from zero
  if (q > INT32_MAX) return -1;
  return int(negative ? -q : q);
}

namespace {
// Process-wide, with no lock; the TFont constructor reads it, so a new value reaches only fonts
// created after it is set.
int GDefaultPixelsPerInch = 96;
}

int TFont::DefaultPixelsPerInch() { return GDefaultPixelsPerInch; }
// Zero or a negative value falls back to 96. Existing fonts keep their own resolution.
void TFont::SetDefaultPixelsPerInch(int value) { GDefaultPixelsPerInch = value > 0 ? value : 96; }

// A negative height means an em height in pixels; at 96 dpi the default 8 points gives -MulDiv(8,
// 96, 72) = -11.
TFont::TFont() : FPixelsPerInch(GDefaultPixelsPerInch) { FHeight = -MulDiv(8, FPixelsPerInch, 72); }

const TClassInfo& TFont::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TFont>("TFont", TPersistent::StaticClassInfo())
          .Property("Charset", &TFont::Charset, &TFont::SetCharset, TypeInfoFontCharset(), DEFAULT_CHARSET)
          .Property("Color", &TFont::Color, &TFont::SetColor, TypeInfoColor(), clWindowText)
          .Property("Height", &TFont::Height, &TFont::SetHeight)
          .Property("Name", &TFont::Name, &TFont::SetName, TypeInfoFontName())
          .Property("Pitch", &TFont::Pitch, &TFont::SetPitch, fpDefault)
          .Property("Size", &TFont::Size, &TFont::SetSize)
          .Stored(false)  // Height carries the size; storing both would disagree across resolutions
          .Property("Style", &TFont::Style, &TFont::SetStyle);
  return info;
}
const TClassInfo& TFont::ClassInfo() const { return StaticClassInfo(); }

// The log font and the FHasLogFont flag are copied along with the fields, so escapement, quality
// and width survive the copy; FQFontValid is cleared so that ToQFont rebuilds the font for this
// object.
void TFont::Assign(const TPersistent& source) {
  if (auto* font = dynamic_cast<const TFont*>(&source)) {
    if (font == this) return;
    FName = font->FName;
    // A font of another resolution keeps its point size, not its pixels.
    FHeight = font->FPixelsPerInch == FPixelsPerInch ? font->FHeight : -MulDiv(font->Size(), FPixelsPerInch, 72);
    FColor = font->FColor;
    FStyle = font->FStyle;
    FPitch = font->FPitch;
    FCharset = font->FCharset;
    FHasLogFont = font->FHasLogFont;
    FLogFont = font->FLogFont;
    FQFontValid = false;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

// Clearing FHasLogFont makes GetLogFont rebuild the log font from the fields, so log-font values
// the fields do not carry, such as escapement, quality and width, are lost after any of the
// setters that call this.
void TFont::PropertyChanged() {
  FHasLogFont = false;
  FQFontValid = false;
  Changed();
}

void TFont::SetName(const std::string& value) {
  // The extra !FHasLogFont test means that setting the current name still drops a log font set
  // earlier. The height, style, pitch and charset setters work the same way.
  if (value == FName && !FHasLogFont) return;
  FName = value;
  PropertyChanged();
}

// Rounded through MulDiv, with the sign flipped. Example: height -11 at 96 dpi gives 8, while a
// positive height of 16 gives -12.
int TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

void TFont::SetSize(int value) { SetHeight(-MulDiv(value, FPixelsPerInch, 72)); }

void TFont::SetHeight(int value) {
  if (value == FHeight && !FHasLogFont) return;
  FHeight = value;
  PropertyChanged();
}

// Color is not part of the log font or the QFont, so it calls Changed directly: the log font and
// the cached QFont both stay valid.
void TFont::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  Changed();
}

void TFont::SetStyle(TFontStyles value) {
  if (value == FStyle && !FHasLogFont) return;
  FStyle = value;
  PropertyChanged();
}

void TFont::SetPitch(TFontPitch value) {
  if (value == FPitch && !FHasLogFont) return;
  FPitch = value;
  PropertyChanged();
}

void TFont::SetCharset(TFontCharset value) {
  if (value == FCharset && !FHasLogFont) return;
  FCharset = value;
  PropertyChanged();
}

// FHeight is kept in pixels, so changing the resolution changes Size() but not the drawn font.
// Values of zero or below, and the current value, are ignored.
void TFont::SetPixelsPerInch(int value) {
  if (value <= 0 || value == FPixelsPerInch) return;
  FPixelsPerInch = value;
  Changed();
}

// Fields not set here (escapement, quality, width) keep their TLogFont defaults. The pitch codes 1
// and 2 are the same ones that SetLogFont decodes from the low two bits.
TLogFont TFont::GetLogFont() const {
  if (FHasLogFont) return FLogFont;
  TLogFont lf;
  lf.Height = FHeight;
  lf.Weight = FStyle.contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.Italic = FStyle.contains(fsItalic);
  lf.Underline = FStyle.contains(fsUnderline);
  lf.StrikeOut = FStyle.contains(fsStrikeOut);
  lf.CharSet = FCharset;
  lf.PitchAndFamily = FPitch == fpFixed ? 1 : FPitch == fpVariable ? 2 : 0;
  lf.FaceName = FName;
  return lf;
}

// The whole log font is kept and returned as it stands by GetLogFont until a property setter drops
// it. The fields are only derived from it, so a weight of 600 leaves fsBold off while GetLogFont
// still reports 600. There is no equality guard, so Changed always fires.
void TFont::SetLogFont(const TLogFont& logFont) {
  FLogFont = logFont;
  FHasLogFont = true;
  FHeight = logFont.Height;
  FName = logFont.FaceName;
  TFontStyles styles;
  if (logFont.Weight >= FW_BOLD) styles.include(fsBold);
  if (logFont.Italic) styles.include(fsItalic);
  if (logFont.Underline) styles.include(fsUnderline);
  if (logFont.StrikeOut) styles.include(fsStrikeOut);
  FStyle = styles;
  FCharset = logFont.CharSet;
  switch (logFont.PitchAndFamily & 3) {
    case 1: FPitch = fpFixed; break;
    case 2: FPitch = fpVariable; break;
    default: FPitch = fpDefault; break;
  }
  FQFontValid = false;
  Changed();
}

namespace {

std::string Lower(const std::string& s) {
  std::string r = s;
  // The cast to unsigned char keeps std::tolower defined for the high bytes of UTF-8 face names.
  for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

enum class TFaceKind { Sans, Serif, Mono };

// An exact lower-case name wins first, then fixed pitch, then parts of the name. So "Courier New"
// is Mono even with fpVariable, "Noto Serif" is Serif, a name with both "sans" and "serif" is
// Sans, and anything unmatched is Sans.
TFaceKind KindOfFace(const std::string& face, TFontPitch pitch) {
  static const std::map<std::string, TFaceKind> known = {
      {"ms sans serif", TFaceKind::Sans}, {"microsoft sans serif", TFaceKind::Sans},
      {"ms shell dlg", TFaceKind::Sans},  {"ms shell dlg 2", TFaceKind::Sans},
      {"arial", TFaceKind::Sans},         {"tahoma", TFaceKind::Sans},
      {"verdana", TFaceKind::Sans},       {"segoe ui", TFaceKind::Sans},
      {"helvetica", TFaceKind::Sans},     {"system", TFaceKind::Sans},
      {"small fonts", TFaceKind::Sans},   {"microsoft yahei", TFaceKind::Sans},
      {"simhei", TFaceKind::Sans},        {"\xe9\xbb\x91\xe4\xbd\x93", TFaceKind::Sans},  // HeiTi
      {"times new roman", TFaceKind::Serif}, {"times", TFaceKind::Serif},
      {"book antiqua", TFaceKind::Serif}, {"palatino linotype", TFaceKind::Serif},
      {"georgia", TFaceKind::Serif},      {"garamond", TFaceKind::Serif},
      {"ms serif", TFaceKind::Serif},     {"simsun", TFaceKind::Serif},
      {"nsimsun", TFaceKind::Serif},      {"\xe5\xae\x8b\xe4\xbd\x93", TFaceKind::Serif},  // SongTi
      {"courier new", TFaceKind::Mono},   {"courier", TFaceKind::Mono},
      {"lucida console", TFaceKind::Mono}, {"consolas", TFaceKind::Mono},
      {"fixedsys", TFaceKind::Mono},      {"terminal", TFaceKind::Mono},
  };
  std::string l = Lower(face);
  auto it = known.find(l);
  if (it != known.end()) return it->second;
  if (pitch == fpFixed) return TFaceKind::Mono;
  if (l.find("mono") != std::string::npos || l.find("courier") != std::string::npos ||
      l.find("console") != std::string::npos)
    return TFaceKind::Mono;
  if (l.find("sans") == std::string::npos &&
      (l.find("serif") != std::string::npos || l.find("times") != std::string::npos ||
       l.find("roman") != std::string::npos || l.find("antiqua") != std::string::npos))
    return TFaceKind::Serif;
  return TFaceKind::Sans;
}

}  // namespace

// Results are cached per face and pitch for the life of the process, including the DejaVu answer
// given when there is no qGuiApp or the family is not installed; the mutex guards the shared cache
// across threads.
QString ResolveFontFamily(const std::string& faceName, TFontPitch pitch) {
  static std::mutex lock;
  static std::map<std::pair<std::string, int>, QString> cache;
  std::lock_guard<std::mutex> guard(lock);
  auto key = std::make_pair(faceName, int(pitch));
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  QString family;
  QString asked = QString::fromUtf8(faceName.data(), qsizetype(faceName.size()));
  if (std::string standIn = FontStandIn(faceName); !standIn.empty()) asked = QString::fromStdString(standIn);
  // Only families that are really installed count: fontconfig's own aliases
  // would make the outcome depend on the machine's configuration.
  if (!asked.isEmpty() && qGuiApp && QFontDatabase::families().contains(asked, Qt::CaseInsensitive)) {
    family = asked;
  } else {
    switch (KindOfFace(faceName, pitch)) {
      case TFaceKind::Sans: family = QStringLiteral("DejaVu Sans"); break;
      case TFaceKind::Serif: family = QStringLiteral("DejaVu Serif"); break;
      case TFaceKind::Mono: family = QStringLiteral("DejaVu Sans Mono"); break;
    }
  }
  cache.emplace(key, family);
  return family;
}

// The raw bytes of each field are appended. The face name's length goes in before its bytes, so
// the text that TextExtent appends afterwards cannot blend into the name: face "A" with text "bc"
// and face "Ab" with text "c" give different keys.
void AppendFontKey(std::string& key, const TLogFont& logFont, TFontPitch pitch, int characterExtra) {
  auto put = [&key](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
  put(logFont.Height), put(logFont.Width), put(logFont.Weight), put(logFont.Italic), put(logFont.Underline);
  put(logFont.StrikeOut), put(logFont.CharSet), put(logFont.Quality), put(logFont.PitchAndFamily), put(pitch);
  put(characterExtra), put(logFont.FaceName.size());
  key += logFont.FaceName;
}

// The result is cached in FQFont until a change clears FQFontValid. Kerning is off and full
// hinting is on.
QFont TFont::ToQFont() const {
  if (FQFontValid) return FQFont;
  TLogFont lf = GetLogFont();
  QFont f(ResolveFontFamily(lf.FaceName, FPitch));
  f.setKerning(false);
  f.setStyleStrategy(lf.Quality == ANTIALIASED_QUALITY ? QFont::PreferAntialias : QFont::NoAntialias);
  f.setHintingPreference(QFont::PreferFullHinting);
  // A zero or negative weight means FW_NORMAL; any other weight is clamped to 1..1000 and passed
  // on as a Qt weight.
  int weight = lf.Weight <= 0 ? FW_NORMAL : std::clamp(lf.Weight, 1, 1000);
  f.setWeight(QFont::Weight(weight));
  f.setItalic(lf.Italic);
  f.setUnderline(lf.Underline);
  f.setStrikeOut(lf.StrikeOut);
  int pixels;
  if (lf.Height < 0) {
    pixels = -lf.Height;
  } else if (lf.Height == 0) {
    pixels = 12;  // the device's default character height
  } else {
    // A positive height asks for the whole cell: scale the em so that ascent
    // plus descent match it.
    QFont probe = f;
    probe.setPixelSize(100);
    QFontMetricsF fm(probe);
    qreal cell = fm.ascent() + fm.descent();
    pixels = cell > 0 ? Round(lf.Height * 100.0 / cell) : lf.Height;
  }
  f.setPixelSize(std::max(1, pixels));
  // The width becomes a stretch percentage of the average character width: a width of 6 over an
  // average of 8 gives a stretch of 75.
  if (lf.Width > 0) {
    QFontMetricsF fm(f);
    qreal average = fm.averageCharWidth();
    if (average > 0) f.setStretch(std::clamp(Round(100.0 * lf.Width / average), 1, 4000));
  }
  FQFont = f;
  FQFontValid = true;
  return f;
}

// ---------------------------------------------------------------------------
// Extended pens

std::optional<TExtPen> ExtPenOf(uint32_t style, int width, TColor color) {
  // Styles above PS_INSIDEFRAME are rejected. Cosmetic pens are forced to width 1 before the
  // negative test, so a cosmetic pen asked for width -5 is still accepted.
  bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
  if ((style & PS_STYLE_MASK) > PS_INSIDEFRAME) return std::nullopt;
  if (!geometric) width = 1;
  if (width < 0) return std::nullopt;
  return TExtPen(style, width, color);
}

// Null when ExtPenOf rejects the style or the width.
std::unique_ptr<TExtPen> ExtCreatePen(uint32_t style, int width, TColor color) {
  const std::optional<TExtPen> pen = ExtPenOf(style, width, color);
  return pen ? std::make_unique<TExtPen>(*pen) : nullptr;
}

// ---------------------------------------------------------------------------
// Regions

namespace {

// No device reaches beyond this many pixels from the origin: pixels outside never
// show, so fills, clips and point tests only work the region out inside it (four
// times the largest front image of a control).
constexpr double kRasterLimit = kRegionPixelReach;
// Up to this many pixels a region is rasterised through a mask, with exactly the
// rule of every other fill; a larger one is scan-converted as a polygon, so that
// a huge shape or zoom costs no more memory than its rows.
constexpr int64_t kMaskPixels = int64_t(1) << 22;

const QRectF& RasterWindow() {
  static const QRectF window(QPointF(-kRasterLimit, -kRasterLimit), QPointF(kRasterLimit, kRasterLimit));
  return window;
}

// The pixels the path's fill can touch inside the raster window, with a pixel of
// margin; empty when none.
QRect RasterBounds(const QPainterPath& path) {
  // Example: a box from (0.5, 0.5) to (3.2, 2) aligns to 4×2 pixels at (0, 0), and with the margin
  // it becomes 6×4 at (-1, -1).
  const QRectF b = path.boundingRect();
  const QRectF& w = RasterWindow();
  const double l = std::max(b.left(), w.left()), t = std::max(b.top(), w.top());
  const double r = std::min(b.right(), w.right()), btm = std::min(b.bottom(), w.bottom());
  // The negated test also returns empty when the bounds hold NaN, since every comparison with NaN
  // is false.
  if (!(l <= r && t <= btm)) return {};
  QRect bounds = QRectF(QPointF(l, t), QPointF(r, btm)).toAlignedRect().adjusted(-1, -1, 1, 1);
  return bounds.isEmpty() ? QRect() : bounds;
}

// Whether the path is too big for a mask (or reaches beyond the raster window).
bool IsLargePath(const QPainterPath& path) {
  // A path that reaches even slightly past the window counts as large however small it is;
  // otherwise the margin counts too, so a 2046×2046 path gives 2048×2048 = 1<<22 pixels and still
  // uses a mask.
  const QRectF b = path.boundingRect();
  const QRectF& w = RasterWindow();
  if (!(b.left() >= w.left() && b.top() >= w.top() && b.right() <= w.right() && b.bottom() <= w.bottom()))
    return true;
  const QRect r = RasterBounds(path);
  return int64_t(r.width()) * r.height() > kMaskPixels;
}

// The pixels of a large path inside the raster window, scan-converted row by row
// with the path's fill rule: a pixel belongs when its centre is inside. Qt's own
// polygon regions take seconds for tall shapes and give up beyond 100000 rows.
QRegion PolygonRegion(const QPainterPath& path) {
  // Downward edges add +1 to the winding and upward edges -1. Because each edge covers its centres
  // half-open, a vertex shared by two edges is crossed once.
  struct TEdge {
    double Top, Bottom, X, Slope;  // X at Top; the edge covers centres in [Top, Bottom)
    int Dir;
  };
  std::vector<TEdge> edges;
  for (const QPolygonF& sub : path.toSubpathPolygons()) {
    for (qsizetype i = 0; i < sub.size(); ++i) {
      const QPointF& a = sub[i];
      // The index wraps to the first point, so each subpath is closed here even if the path left
      // it open.
      const QPointF& b = sub[(i + 1) % sub.size()];
      // Horizontal edges never cross a row centre, and edges with non-finite coordinates are
      // dropped so they cannot poison the sort.
      if (!(a.y() != b.y()) || !std::isfinite(a.x() + a.y() + b.x() + b.y())) continue;
      const bool down = b.y() > a.y();
      const QPointF& top = down ? a : b;
      const QPointF& bottom = down ? b : a;
      edges.push_back({top.y(), bottom.y(), top.x(), (bottom.x() - top.x()) / (bottom.y() - top.y()), down ? 1 : -1});
    }
  }
  if (edges.empty()) return {};
  // Sorted by top, so the active list grows by walking the sorted edges forward once over all
  // rows.
  std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.Top < b.Top; });
  const QRect bounds = RasterBounds(path);
  const bool oddEven = path.fillRule() == Qt::OddEvenFill;
  const int limit = int(kRasterLimit);
  QVector<QRect> rects;
  std::vector<const TEdge*> active;
  std::vector<std::pair<double, int>> crossings;
  size_t next = 0;
  // Rows are limited to the raster window; y = limit - 1 is the last row whose pixels lie inside
  // it.
  for (int y = std::max(bounds.top(), -limit); y <= std::min(bounds.bottom(), limit - 1); ++y) {
    const double yc = y + 0.5;
    while (next < edges.size() && edges[next].Top <= yc) active.push_back(&edges[next++]);
    std::erase_if(active, [yc](const TEdge* e) { return e->Bottom <= yc; });
    crossings.clear();
    for (const TEdge* e : active)
      if (e->Top <= yc) crossings.emplace_back(e->X + (yc - e->Top) * e->Slope, e->Dir);
    std::sort(crossings.begin(), crossings.end());
    int winding = 0, count = 0;
    double start = 0;
    const qsizetype rowStart = rects.size();
    for (const auto& [x, dir] : crossings) {
      // The nonzero rule reads the winding sum and the odd-even rule reads the crossing count; a
      // span opens when a crossing makes the point inside and closes when it makes it outside.
      const bool was = oddEven ? (count & 1) != 0 : winding != 0;
      winding += dir;
      ++count;
      const bool is = oddEven ? (count & 1) != 0 : winding != 0;
      if (!was && is) start = x;
      if (was && !is) {
        // A pixel belongs when its centre x + 0.5 lies in [start, x). Example: a span from 2.3 to
        // 5.6 gives l = ceil(1.8) = 2 and r = ceil(5.1) = 6, so pixels 2 to 5.
        const double l = std::clamp(std::ceil(start - 0.5), double(-limit), double(limit));
        const double r = std::clamp(std::ceil(x - 0.5), double(-limit), double(limit));
        if (r <= l) continue;
        // Spans that touch within the row become one rectangle.
        if (rects.size() > rowStart && rects.last().right() + 1 >= int(l)) {
          rects.last().setRight(std::max(rects.last().right(), int(r) - 1));
        } else {
          rects.append(QRect(int(l), y, int(r - l), 1));
        }
      }
    }
  }
  QRegion region;
  // The rectangles come row by row in ascending y, and left to right within a row, which is the
  // order in which setRects receives them.
  region.setRects(rects.constData(), int(rects.size()));
  return region;
}

QRegion Rasterise(const QPainterPath& FPath) {
  if (FPath.isEmpty()) return {};
  const QRect bounds = RasterBounds(FPath);
  if (bounds.isEmpty()) return {};
  // A single axis-parallel rectangle needs no rasterising.
  if (FPath.elementCount() == 5 || FPath.elementCount() == 4) {
    QPolygonF poly = FPath.toFillPolygon();
    QRectF r = poly.boundingRect();
    bool rect = r.left() == std::floor(r.left()) && r.top() == std::floor(r.top()) &&
                r.right() == std::floor(r.right()) && r.bottom() == std::floor(r.bottom());
    // Every vertex a corner of the box and every edge axis-parallel: a triangle
    // with its vertices on the box's edges is no rectangle.
    for (qsizetype i = 0; i < poly.size(); ++i) {
      const QPointF& p = poly[i];
      const QPointF& q = poly[(i + 1) % poly.size()];
      if ((p.x() != r.left() && p.x() != r.right()) || (p.y() != r.top() && p.y() != r.bottom())) rect = false;
      if (p.x() != q.x() && p.y() != q.y()) rect = false;
    }
    if (rect) {
      r = r.intersected(RasterWindow());
      if (r.isEmpty()) return {};
      // Example: CreateRectRgn(0, 0, 10, 5) gives a 10×5 region covering pixel columns 0 to 9.
      return QRegion(QRect(int(r.left()), int(r.top()), int(r.width()), int(r.height())));
    }
  }
  if (IsLargePath(FPath)) return PolygonRegion(FPath);
  // Rasterise with the fill rule of every other fill, then read the rows back.
  QImage mask(bounds.size(), QImage::Format_ARGB32_Premultiplied);
  mask.fill(0);
  {
    QPainter p(&mask);
    // Translating moves bounds.topLeft() to the mask's (0, 0), and the rows read back add the
    // offset again.
    p.translate(-bounds.topLeft());
    p.fillPath(FPath, Qt::black);
  }
  QVector<QRect> rects;
  for (int y = 0; y < mask.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    int x = 0;
    while (x < mask.width()) {
      while (x < mask.width() && qAlpha(row[x]) == 0) ++x;
      int start = x;
      while (x < mask.width() && qAlpha(row[x]) != 0) ++x;
      // Each run of covered pixels becomes a rectangle one row high; runs in neighbouring rows are
      // not joined here.
      if (x > start) rects.append(QRect(bounds.left() + start, bounds.top() + y, x - start, 1));
    }
  }
  QRegion region;
  region.setRects(rects.constData(), int(rects.size()));
  return region;
}

}  // namespace

// A count of zero or below gives an empty path that still carries the rule. addPolygon copies the
// points into the path, so reusing the thread_local buffer on the next call leaves this path
// intact.
QPainterPath canvasdetail::PolygonPath(const QPointF* points, int count, bool closed, Qt::FillRule rule) {
  QPainterPath path;
  path.setFillRule(rule);
  if (count <= 0) return path;
  thread_local QPolygonF polygon;  // kept between calls: resizing keeps its room
  polygon.resize(count);
  std::copy(points, points + count, polygon.begin());
  path.addPolygon(polygon);
  if (closed) path.closeSubpath();
  return path;
}

// The path is built lazily by Path(). An empty polygon has nothing to build, so it is marked made
// with an empty path that keeps the rule.
TRegion::TRegion(std::vector<QPointF> polygon, Qt::FillRule rule) : FPathMade(false), FPolygon(std::move(polygon)) {
  FPath.setFillRule(rule);
  if (FPolygon.empty()) FPathMade = true;
}

const QPainterPath& TRegion::Path() const {
  if (!FPathMade) {
    FPath = canvasdetail::PolygonPath(FPolygon.data(), int(FPolygon.size()), true, FPath.fillRule());
    FPathMade = true;
  }
  return FPath;
}

// Small regions are answered from the same pixels that fills and clips use, so a point test agrees
// with what is drawn.
bool TRegion::Contains(int x, int y) const {
  // A large region is asked of its outline at the pixel's centre, which needs no
  // pixels at all and also answers beyond the raster window.
  if (IsLargePath(Path())) return FPath.contains(QPointF(x + 0.5, y + 0.5));
  return ToQRegion().contains(QPoint(x, y));
}

// Rasterised once and kept until Offset clears FPixelsValid.
const QRegion& TRegion::ToQRegion() const {
  if (!FPixelsValid) {
    FPixels = Rasterise(Path());
    FPixelsValid = true;
  }
  return FPixels;
}

// QRect's right and bottom are inclusive and TRect's are not, hence the +1: pixels 0 to 9 give
// Right 10.
TRect TRegion::Box() const {
  QRect r = ToQRegion().boundingRect();
  if (r.isEmpty()) return TRect{};
  return TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

bool TRegion::IsEmpty() const { return ToQRegion().isEmpty(); }

// Path() is called first to build the path from the polygon, so the translation applies to it.
// Clearing FPolygon means a later Path() never rebuilds from the old points, because FPathMade
// stays true.
void TRegion::Offset(int dx, int dy) {
  Path();
  FPolygon.clear();
  FPath.translate(dx, dy);
  // The pixels of a large region were cut to the raster window, which stays put.
  if (FPixelsValid && !IsLargePath(FPath)) FPixels.translate(dx, dy);
  else FPixelsValid = false;
}

// Counts the rectangles of the rasterised pixels, so whether a region reports as SIMPLEREGION
// depends on how those pixels were split.
int TRegion::Kind() const {
  const QRegion& r = ToQRegion();
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The corners are put in order first, so (10, 5, 0, 0) gives the same region as (0, 0, 10, 5).
std::unique_ptr<TRegion> CreateRectRgn(int left, int top, int right, int bottom) {
  QPainterPath path;
  path.addRect(QRectF(QPointF(std::min(left, right), std::min(top, bottom)),
                      QPointF(std::max(left, right), std::max(top, bottom))));
  return std::make_unique<TRegion>(path);
}

std::unique_ptr<TRegion> CreateEllipticRgn(int left, int top, int right, int bottom) {
  QPainterPath path;
  path.addEllipse(QRectF(QPointF(std::min(left, right), std::min(top, bottom)),
                         QPointF(std::max(left, right), std::max(top, bottom))));
  return std::make_unique<TRegion>(path);
}

// A null pointer or fewer than three points gives an empty polygon and so an empty region. Only
// consecutive repeats are dropped: {(0,0), (0,0), (4,0), (4,4)} keeps three points, and a last
// point equal to the first is kept.
void canvasdetail::PolygonRgnPoints(const TPoint* points, int count, std::vector<QPointF>& polygon) {
  polygon.clear();
  if (!points || count < 3) return;
  // Repeated points left out here, as lineTo would (addPolygon keeps them).
  polygon.resize(size_t(count));
  size_t kept = 0;
  for (int i = 0; i < count; ++i)
    if (i == 0 || !(points[i] == points[i - 1])) polygon[kept++] = QPointF(points[i].X, points[i].Y);
  polygon.resize(kept);
}

std::unique_ptr<TRegion> CreatePolygonRgn(const TPoint* points, int count, int fillMode) {
  // Any mode other than WINDING gives the odd-even rule.
  const Qt::FillRule rule = fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
  std::vector<QPointF> polygon;
  canvasdetail::PolygonRgnPoints(points, count, polygon);
  return std::make_unique<TRegion>(std::move(polygon), rule);
}

std::unique_ptr<TRegion> CreatePolygonRgn(const std::vector<TPoint>& points, int fillMode) {
  return CreatePolygonRgn(points.data(), int(points.size()), fillMode);
}

bool PtInRegion(const TRegion& region, int x, int y) { return region.Contains(x, y); }

// Both outlines are copied before dest is assigned, so dest may be a or b. The regions combine as
// outlines and are rasterised only when Kind is asked; an unknown mode returns RGN_ERROR and
// leaves dest untouched.
int CombineRgn(TRegion& dest, const TRegion& a, const TRegion& b, int mode) {
  QPainterPath pa = a.Path();
  QPainterPath pb = b.Path();
  QPainterPath result;
  switch (mode) {
    case RGN_AND: result = pa.intersected(pb); break;
    case RGN_OR: result = pa.united(pb); break;
    // XOR is built as the union of the two differences.
    case RGN_XOR: result = pa.subtracted(pb).united(pb.subtracted(pa)); break;
    case RGN_DIFF: result = pa.subtracted(pb); break;
    case RGN_COPY: result = pa; break;
    default: return RGN_ERROR;
  }
  dest = TRegion(result);
  return dest.Kind();
}

// An empty region gives an empty TRect with NULLREGION.
int GetRgnBox(const TRegion& region, TRect& box) {
  box = region.Box();
  return region.Kind();
}

int OffsetRgn(TRegion& region, int dx, int dy) {
  region.Offset(dx, dy);
  return region.Kind();
}

// Each row of eight bytes is one pattern, in the order of the styles from bsHorizontal to
// bsDiagCross; any style outside that range gives nullptr.
const uint8_t* HatchPattern(TBrushStyle style) {
  static const uint8_t patterns[6][8] = {
      {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // bsHorizontal
      {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10},  // bsVertical
      {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // bsFDiagonal: falls left to right
      {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // bsBDiagonal: rises left to right
      {0x10, 0x10, 0x10, 0xFF, 0x10, 0x10, 0x10, 0x10},  // bsCross
      {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // bsDiagCross
  };
  if (style < bsHorizontal || style > bsDiagCross) return nullptr;
  return patterns[style - bsHorizontal];
}
