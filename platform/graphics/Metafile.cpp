// The EMF recorder: a Qt paint engine that turns what QPainter is asked to draw
// into enhanced-metafile records. Coordinates are device pixels with the painter's
// transform applied; pens, brushes and fonts are re-created whenever they change,
// always under the same object slots (1 pen, 2 brush, 3 font).
#include "graphics/Metafile.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QTextItem>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "io/Streams.h"

namespace {

// Every pen, brush and font reuses one fixed handle slot, which is why each is deleted before
// being re-created and why the header declares four handles.
constexpr uint32_t kPenSlot = 1, kBrushSlot = 2, kFontSlot = 3;
// Stock objects, marked by the high bit; selecting one releases the slot's object so it can be
// deleted.
constexpr uint32_t kNullBrush = 0x80000005, kNullPen = 0x80000008, kSystemFont = 0x8000000D;
// All size and resolution answers, the frame sizes and the font pixel heights derive from this
// dpi.
constexpr int kReferenceDpi = 96;

// Builds EMF records in a little-endian byte buffer and counts each record that End closes.
class TRecords {
 public:
  void U32(uint32_t v) {
    // The least significant byte goes first: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) FBytes.push_back(uint8_t(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(uint32_t(v)); }
  void U16(uint16_t v) {
    FBytes.push_back(uint8_t(v));
    FBytes.push_back(uint8_t(v >> 8));
  }
  // Copies the float's bit pattern rather than converting its value.
  void F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    FBytes.insert(FBytes.end(), b, b + n);
  }
  // Starts a record; End fills in its size (padded to four bytes).
  size_t Begin(uint32_t type) {
    // The size field is written as 0 and patched by End, so every Begin must be closed by End on
    // the same offset.
    const size_t at = FBytes.size();
    U32(type);
    U32(0);
    return at;
  }
  void End(size_t at) {
    while (FBytes.size() % 4) FBytes.push_back(0);
    const uint32_t size = uint32_t(FBytes.size() - at);
    for (int i = 0; i < 4; ++i) FBytes[at + 4 + i] = uint8_t(size >> (8 * i));
    ++FCount;
  }
  // A 12-byte record: type, size and one value.
  void Simple(uint32_t type, uint32_t value) {
    const size_t at = Begin(type);
    U32(value);
    End(at);
  }
  // Writes QRect's right() and bottom(), which are inclusive.
  void Rect(const QRect& r) {
    I32(r.left());
    I32(r.top());
    I32(r.right());
    I32(r.bottom());
  }
  std::vector<uint8_t>& Data() { return FBytes; }
  int Count() const { return FCount; }

 private:
  std::vector<uint8_t> FBytes;
  int FCount = 0;
};

// Packs as 0x00BBGGRR: red 0x12, green 0x34 and blue 0x56 give 0x00563412.
uint32_t ColorRef(const QColor& c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }

// Rounds to the nearest integer and clamps to ±1e9, so huge coordinates stay inside int32.
int32_t Px(qreal v) { return int32_t(std::clamp<qreal>(std::nearbyint(v), -1e9, 1e9)); }

}  // namespace

// The paint device and engine in one object: the device hands out the engine and
// answers size and resolution questions as the 96 dpi reference screen.
class TMetafileCanvas::TRecorder : public TCanvasTarget, public QPaintDevice, public QPaintEngine {
 public:
  // A zero or negative size becomes 1 pixel; the two mode records open every recording.
  TRecorder(int w, int h) : QPaintEngine(QPaintEngine::AllFeatures), FWidth(std::max(1, w)), FHeight(std::max(1, h)) {
    FRecords.Simple(EMR_SETBKMODE, 1);  // transparent text background
    FRecords.Simple(EMR_SETTEXTALIGN, 24);  // Qt places text by its baseline
  }

  // TCanvasTarget
  QPaintDevice* BeginCanvasPaint() override { return this; }

  // QPaintDevice
  QPaintEngine* paintEngine() const override { return const_cast<TRecorder*>(this); }
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return FWidth;
      case PdmHeight: return FHeight;
      // Example: 960 pixels at 96 dpi give 960 * 25.4 / 96 = 254 mm.
      case PdmWidthMM: return int(std::lround(FWidth * 25.4 / kReferenceDpi));
      case PdmHeightMM: return int(std::lround(FHeight * 25.4 / kReferenceDpi));
      case PdmNumColors: return 0;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return kReferenceDpi;
      case PdmDevicePixelRatio: return 1;
      // Reports devicePixelRatioFScale(), Qt's scaled form of the ratio 1 given above.
      case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
      default: return 0;
    }
  }

  // QPaintEngine
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }
  // Only the parts flagged dirty are copied; the pen, brush and font records are written lazily
  // when something is drawn.
  void updateState(const QPaintEngineState& state) override {
    const auto f = state.state();
    if (f & DirtyPen) FPen = state.pen();
    if (f & DirtyBrush) FBrush = state.brush();
    if (f & DirtyBrushOrigin) FBrushOrigin = state.brushOrigin();
    if (f & DirtyTransform) FTransform = state.transform();
    if (f & DirtyFont) FFont = state.font();
    // The clip is mapped with FTransform as updated above, so a transform change in the same
    // update applies first. When both are flagged, a clip path wins over a clip region.
    if (f & DirtyClipPath) {
      ClipTo(state.clipOperation(), FTransform.map(state.clipPath()));
    } else if (f & DirtyClipRegion) {
      QPainterPath path;
      path.addRegion(state.clipRegion());
      ClipTo(state.clipOperation(), FTransform.map(path));
    }
    // A bare on/off switch restores the kept path or falls back to the default clip.
    if ((f & DirtyClipEnabled) && !(f & (DirtyClipPath | DirtyClipRegion))) {
      // Switching clipping off keeps the clip for the next switch on.
      if (state.isClipEnabled() && FClipKept) SelectClip(FClipKeptPath);
      else if (!state.isClipEnabled()) SelectClip(std::nullopt);
    }
  }

  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    if (count <= 0) return;
    QPolygonF poly(count);
    for (int i = 0; i < count; ++i) poly[i] = points[i];
    // Polyline mode is stroked only, so the fill mode is left alone and the null brush selected;
    // WindingMode maps to 2 and odd-even to 1.
    const bool line = mode == PolylineMode;
    if (!line) SetFillMode(mode == WindingMode ? 2 : 1);
    Select(!line);
    Poly(line ? EMR_POLYLINE : EMR_POLYGON, FTransform.map(poly));
  }
  void drawPath(const QPainterPath& path) override {
    // toSubpathPolygons applies the transform, so the polygons are already in device pixels.
    const QList<QPolygonF> polys = path.toSubpathPolygons(FTransform);
    if (polys.isEmpty()) return;
    const bool fill = FBrush.style() != Qt::NoBrush;
    SetFillMode(path.fillRule() == Qt::WindingFill ? 2 : 1);
    // A single subpath, or any path drawn without fill, gives one record per subpath; unclosed
    // subpaths drawn without fill become polylines, so no closing edge appears.
    if (polys.size() == 1 || !fill) {
      Select(fill);
      for (const QPolygonF& p : polys) Poly(IsClosed(p) || fill ? EMR_POLYGON : EMR_POLYLINE, p);
      return;
    }
    // Several filled subpaths go into one EMR_POLYPOLYGON, so the fill rule cuts holes across all
    // of them.
    Select(true);
    PolyPolygon(polys);
  }
  void drawRects(const QRectF* rects, int count) override {
    for (int i = 0; i < count; ++i) {
      // EMR_RECTANGLE is axis-aligned, so under a rotating transform each rectangle goes through
      // drawPath instead.
      if (!FTransform.isRotating()) {
        Select(true);
        Box(EMR_RECTANGLE, FTransform.mapRect(rects[i]));
      } else {
        QPainterPath p;
        p.addRect(rects[i]);
        drawPath(p);
      }
    }
  }
  void drawEllipse(const QRectF& r) override {
    // EMR_ELLIPSE is axis-aligned as well, so a rotating transform sends the ellipse through
    // drawPath.
    if (FTransform.isRotating()) {
      QPainterPath p;
      p.addEllipse(r);
      drawPath(p);
      return;
    }
    Select(true);
    Box(EMR_ELLIPSE, FTransform.mapRect(r));
  }
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    const QString text = item.text();
    if (text.isEmpty()) return;
    SelectFont(item.font());
    // The text colour comes from the pen and is recorded only when it changes.
    if (FTextColor != FPen.color()) {
      FTextColor = FPen.color();
      FRecords.Simple(EMR_SETTEXTCOLOR, ColorRef(FTextColor));
    }
    const QPointF at = FTransform.map(p);
    const QFontMetricsF fm(item.font());
    const size_t rec = FRecords.Begin(EMR_EXTTEXTOUTW);
    // The box runs from the ascent above the baseline, is as wide as the text's advance and as
    // tall as the line, and is mapped to device pixels.
    const QRect bounds = FTransform.mapRect(QRectF(p.x(), p.y() - fm.ascent(), fm.horizontalAdvance(text), fm.height()))
                             .toAlignedRect();
    FRecords.Rect(bounds);
    FRecords.U32(1);  // compatible graphics mode
    FRecords.F32(0);
    FRecords.F32(0);
    const uint32_t n = uint32_t(text.size());
    // 76 is the size of the fixed part up to the string; the advances follow the UTF-16 string
    // rounded up to four bytes. Example: 3 characters take 6 bytes, rounded to 8, so offDx is 84.
    const uint32_t offString = 76, offDx = offString + ((n * 2 + 3) & ~3u);
    FRecords.I32(Px(at.x()));
    FRecords.I32(Px(at.y()));
    FRecords.U32(n);
    FRecords.U32(offString);
    FRecords.U32(0);  // no options, so no clipping rectangle applies
    FRecords.Rect(QRect(0, 0, 0, 0));
    FRecords.U32(offDx);
    for (QChar c : text) FRecords.U16(c.unicode());
    while ((FRecords.Data().size() - rec) % 4) FRecords.Data().push_back(0);
    // One rounded advance per character, taken from the font metrics without the painter's
    // transform.
    for (QChar c : text) FRecords.I32(Px(fm.horizontalAdvance(c)));
    FRecords.End(rec);
  }
  void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override {
    // The source rectangle is clipped to the image; nothing is drawn when no pixel remains.
    const QRect src = sr.toAlignedRect().intersected(image.rect());
    if (src.isEmpty()) return;
    // RGB32 gives four bytes per pixel, which matches the 32-bit header written below.
    const QImage part = image.copy(src).convertToFormat(QImage::Format_RGB32);
    const QRect dest = FTransform.mapRect(r).toAlignedRect();
    // Example: a 10 x 5 part needs 10 * 5 * 4 = 200 bytes.
    const uint32_t bitsSize = uint32_t(part.width()) * uint32_t(part.height()) * 4;
    const size_t rec = FRecords.Begin(EMR_STRETCHDIBITS);
    FRecords.Rect(dest);
    FRecords.I32(dest.left());
    FRecords.I32(dest.top());
    FRecords.I32(0);
    FRecords.I32(0);
    FRecords.I32(part.width());
    FRecords.I32(part.height());
    // The fixed part of the record is 80 bytes and the 40-byte header follows it, so the pixels
    // start at 120.
    FRecords.U32(80);  // bitmap header right after the fixed part
    FRecords.U32(40);
    FRecords.U32(120);
    FRecords.U32(bitsSize);
    FRecords.U32(0);           // DIB_RGB_COLORS
    FRecords.U32(0x00CC0020);  // SRCCOPY
    FRecords.I32(dest.width());
    FRecords.I32(dest.height());
    FRecords.U32(40);
    FRecords.I32(part.width());
    FRecords.I32(part.height());  // bottom-up rows
    FRecords.U16(1);
    FRecords.U16(32);
    // Compression, image size, both resolutions and both colour counts are zero: uncompressed
    // pixels and no palette.
    for (int i = 0; i < 6; ++i) FRecords.U32(0);
    // A positive height means bottom-up rows, so the last scan line is written first.
    for (int y = part.height() - 1; y >= 0; --y) FRecords.Bytes(part.constScanLine(y), size_t(part.width()) * 4);
    FRecords.End(rec);
  }
  void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
    drawImage(r, pm.toImage(), sr, Qt::AutoColor);
  }

  // The whole file: header, the records so far, end record.
  std::vector<uint8_t> Finish() {
    // The header is built in its own buffer so it can go first, even though its size fields depend
    // on records written during painting.
    TRecords head;
    const size_t at = head.Begin(EMR_HEADER);
    // Example: 960 pixels give a frame of 960 * 2540 / 96 = 25,400.
    head.Rect(QRect(0, 0, FWidth, FHeight));
    // The frame in hundredths of a millimetre.
    head.Rect(QRect(0, 0, int(std::lround(FWidth * 2540.0 / kReferenceDpi)),
                    int(std::lround(FHeight * 2540.0 / kReferenceDpi))));
    head.U32(0x464D4520);  // " EMF"
    head.U32(0x00010000);
    // Remembers where the file size and the record count go; both are known only after the end
    // record is appended.
    const size_t bytesAt = head.Data().size();
    head.U32(0);  // file size, filled in below
    head.U32(0);  // record count, likewise
    head.U16(4);  // object slots 1 to 3, plus the reserved slot 0
    head.U16(0);
    // The description length, description offset and palette entries are zero.
    head.U32(0);
    head.U32(0);
    head.U32(0);
    head.I32(1920);  // the reference screen in pixels and millimetres
    head.I32(1080);
    head.I32(508);
    head.I32(286);
    // The pixel-format size, its offset and the OpenGL flag are zero.
    head.U32(0);
    head.U32(0);
    head.U32(0);
    // The reference screen again, in micrometres.
    head.I32(508000);
    head.I32(286000);
    head.End(at);
    std::vector<uint8_t> out = head.Data();
    out.insert(out.end(), FRecords.Data().begin(), FRecords.Data().end());
    TRecords eof;
    const size_t e = eof.Begin(EMR_EOF);
    // No palette; the offset 16 and the size 20 describe the end record itself.
    eof.U32(0);
    eof.U32(16);
    eof.U32(20);
    eof.End(e);
    out.insert(out.end(), eof.Data().begin(), eof.Data().end());
    // FRecords does not count the header and the end record, hence the 2.
    FTotalRecords = 2 + FRecords.Count();
    auto put = [&](size_t pos, uint32_t v) {
      for (int i = 0; i < 4; ++i) out[pos + i] = uint8_t(v >> (8 * i));
    };
    put(bytesAt, uint32_t(out.size()));
    put(bytesAt + 4, uint32_t(FTotalRecords));
    // Bounds: the inclusive pixel box of the picture.
    put(8 + 8, uint32_t(FWidth - 1));
    put(8 + 12, uint32_t(FHeight - 1));
    return out;
  }
  // Zero until Finish has run.
  int TotalRecords() const { return FTotalRecords; }

 private:
  // True when the last point repeats the first; paths of two points never count.
  static bool IsClosed(const QPolygonF& p) { return p.size() > 2 && p.first() == p.last(); }

  // The painter's clip in device pixels; nullopt is no clip.
  void ClipTo(Qt::ClipOperation op, QPainterPath path) {
    // NoClip also forgets the kept path, so a later switch on restores nothing.
    if (op == Qt::NoClip) {
      FClipKept = false;
      SelectClip(std::nullopt);
      return;
    }
    // Intersecting with no recorded clip keeps the new path alone; the other operations replace
    // the clip.
    if (op == Qt::IntersectClip && FClip) path = FClip->intersected(path);
    FClipKept = true;
    FClipKeptPath = path;
    SelectClip(path);
  }
  // Records a clip change as a path bracket selected as the clip (RGN_COPY), or
  // the default clip (an empty region, RGN_COPY) when there is none.
  void SelectClip(const std::optional<QPainterPath>& clip) {
    constexpr uint32_t kRgnCopy = 5;
    // The same path, or no clip twice, records nothing.
    if (clip == FClip) return;
    FClip = clip;
    if (!clip) {
      const size_t at = FRecords.Begin(EMR_EXTSELECTCLIPRGN);
      FRecords.U32(0);
      FRecords.U32(kRgnCopy);
      FRecords.End(at);
      return;
    }
    // The fill mode is set before the path bracket because it decides which parts of the clip path
    // count as inside.
    SetFillMode(clip->fillRule() == Qt::WindingFill ? 2 : 1);
    FRecords.End(FRecords.Begin(EMR_BEGINPATH));
    // The clip is already in device pixels, so no transform is applied.
    const QList<QPolygonF> polys = clip->toSubpathPolygons();
    if (polys.size() == 1) {
      Poly(EMR_POLYGON, polys.front());
    } else if (!polys.isEmpty()) {
      PolyPolygon(polys);
    }
    FRecords.End(FRecords.Begin(EMR_ENDPATH));
    FRecords.Simple(EMR_SELECTCLIPPATH, kRgnCopy);
  }

  void SetFillMode(uint32_t mode) {
    // Only changes are recorded; the first call always writes, because FFillMode starts at 0.
    if (mode == FFillMode) return;
    FFillMode = mode;
    FRecords.Simple(EMR_SETPOLYFILLMODE, mode);
  }
  // Makes the recorded pen and brush those of the painter; an outline-only
  // figure gets the null brush.
  void Select(bool fill) {
    const bool noPen = FPen.style() == Qt::NoPen;
    uint32_t style = 0;
    // Maps Qt pen styles to the platform's numbers; custom dashes become dots, and solid or
    // unknown styles stay 0.
    switch (FPen.style()) {
      case Qt::DashLine: style = 1; break;
      case Qt::DotLine: style = 2; break;
      case Qt::DashDotLine: style = 3; break;
      case Qt::DashDotDotLine: style = 4; break;
      case Qt::CustomDashLine: style = 2; break;
      default: break;
    }
    int width = 0;
    // Cosmetic pens get width 0. Other pens scale by the transform's area factor: width 2 under a
    // uniform scale of 3 (determinant 9) becomes 6.
    if (!FPen.isCosmetic()) width = Px(FPen.widthF() * std::sqrt(std::abs(FTransform.determinant())));
    const std::vector<uint32_t> pen = noPen ? std::vector<uint32_t>{} : std::vector<uint32_t>{style, uint32_t(width),
                                                                                              ColorRef(FPen.color())};
    // The pen is compared by its recorded fields only, so changes to other pen properties record
    // nothing.
    if (pen != FLastPen || !FPenValid) {
      FPenValid = true;
      FLastPen = pen;
      // The slot's pen is deselected before it is deleted, since GDI does not delete a selected
      // object.
      FRecords.Simple(EMR_SELECTOBJECT, kNullPen);
      if (FPenMade) FRecords.Simple(EMR_DELETEOBJECT, kPenSlot);
      // A NoPen painter leaves the null pen selected and the slot empty.
      FPenMade = !noPen;
      if (!noPen) {
        const size_t at = FRecords.Begin(EMR_CREATEPEN);
        FRecords.U32(kPenSlot);
        FRecords.U32(style);
        FRecords.I32(width);
        FRecords.I32(0);
        FRecords.U32(ColorRef(FPen.color()));
        FRecords.End(at);
        FRecords.Simple(EMR_SELECTOBJECT, kPenSlot);
      }
    }
    std::vector<uint32_t> brush;
    // When fill is false or the brush is NoBrush, the brush stays empty, which selects the null
    // brush.
    if (fill && FBrush.style() != Qt::NoBrush) {
      uint32_t bstyle = 0, hatch = 0;
      switch (FBrush.style()) {
        case Qt::HorPattern: bstyle = 2, hatch = 0; break;
        case Qt::VerPattern: bstyle = 2, hatch = 1; break;
        case Qt::FDiagPattern: bstyle = 2, hatch = 2; break;
        case Qt::BDiagPattern: bstyle = 2, hatch = 3; break;
        case Qt::CrossPattern: bstyle = 2, hatch = 4; break;
        case Qt::DiagCrossPattern: bstyle = 2, hatch = 5; break;
        default: break;  // solid, textures and gradients: the brush colour
      }
      // Field order: style, colour, hatch.
      brush = {bstyle, ColorRef(FBrush.color()), hatch};
    }
    if (brush != FLastBrush || !FBrushValid) {
      FBrushValid = true;
      FLastBrush = brush;
      FRecords.Simple(EMR_SELECTOBJECT, kNullBrush);
      if (FBrushMade) FRecords.Simple(EMR_DELETEOBJECT, kBrushSlot);
      FBrushMade = !brush.empty();
      if (!brush.empty()) {
        const size_t at = FRecords.Begin(EMR_CREATEBRUSHINDIRECT);
        FRecords.U32(kBrushSlot);
        for (uint32_t v : brush) FRecords.U32(v);
        FRecords.End(at);
        FRecords.Simple(EMR_SELECTOBJECT, kBrushSlot);
      }
    }
  }
  void SelectFont(const QFont& font) {
    // Example: 12 points give 12 * 96 / 72 = 16 pixels.
    const qreal pixel = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * kReferenceDpi / 72.0;
    const qreal scale = std::sqrt(std::abs(FTransform.determinant()));
    // A negative height asks for the character height; it is at least 1 pixel.
    const int height = -std::max(1, Px(pixel * scale));
    // Escapement in tenths of a degree, counter-clockwise, from the painter's turn.
    const int esc = Px(-std::atan2(FTransform.m12(), FTransform.m11()) * 1800 / M_PI);
    // The key holds every value written into the font record, so an unchanged font under an
    // unchanged transform keeps the current slot.
    const QString key = font.family() + '|' + QString::number(height) + '|' + QString::number(esc) + '|' +
                        QString::number(font.weight()) + QString::number(font.italic()) +
                        QString::number(font.underline()) + QString::number(font.strikeOut());
    if (FFontMade && key == FFontKey) return;
    FFontKey = key;
    // The system font is selected first so the slot's font can be deleted.
    FRecords.Simple(EMR_SELECTOBJECT, kSystemFont);
    if (FFontMade) FRecords.Simple(EMR_DELETEOBJECT, kFontSlot);
    const size_t at = FRecords.Begin(EMR_EXTCREATEFONTINDIRECTW);
    FRecords.U32(kFontSlot);
    FRecords.I32(height);
    FRecords.I32(0);
    FRecords.I32(esc);
    FRecords.I32(esc);
    // Qt's weights run 100-900 like the platform's.
    FRecords.I32(std::clamp(int(font.weight()), 100, 900));
    const uint8_t flags[8] = {uint8_t(font.italic()), uint8_t(font.underline()), uint8_t(font.strikeOut()), 1, 0,
                              0, 0, 0};
    FRecords.Bytes(flags, 8);
    // 31 characters plus the terminator fill the 32 UTF-16 slots of the face name.
    const QString face = font.family().left(31);
    for (int i = 0; i < 32; ++i) FRecords.U16(i < face.size() ? face[i].unicode() : 0);
    FRecords.End(at);
    FRecords.Simple(EMR_SELECTOBJECT, kFontSlot);
    FFontMade = true;
  }
  void Poly(uint32_t type, const QPolygonF& p) {
    // An empty polygon writes nothing; otherwise the record holds the bounds, the point count and
    // the rounded points.
    if (p.isEmpty()) return;
    const size_t at = FRecords.Begin(type);
    FRecords.Rect(p.boundingRect().toAlignedRect());
    FRecords.U32(uint32_t(p.size()));
    for (const QPointF& q : p) FRecords.I32(Px(q.x())), FRecords.I32(Px(q.y()));
    FRecords.End(at);
  }
  void PolyPolygon(const QList<QPolygonF>& polys) {
    const size_t at = FRecords.Begin(EMR_POLYPOLYGON);
    QPolygonF all;
    for (const QPolygonF& p : polys) all += p;
    FRecords.Rect(all.boundingRect().toAlignedRect());
    // Holds the polygon count, the total point count, each polygon's count and then all points in
    // the same order.
    FRecords.U32(uint32_t(polys.size()));
    FRecords.U32(uint32_t(all.size()));
    for (const QPolygonF& p : polys) FRecords.U32(uint32_t(p.size()));
    for (const QPointF& q : all) FRecords.I32(Px(q.x())), FRecords.I32(Px(q.y()));
    FRecords.End(at);
  }
  // Qt's rectangles include their right and bottom edges, GDI's boxes do not.
  void Box(uint32_t type, const QRectF& r) {
    const size_t at = FRecords.Begin(type);
    FRecords.I32(Px(r.left()));
    FRecords.I32(Px(r.top()));
    FRecords.I32(Px(r.right()) + 1);
    FRecords.I32(Px(r.bottom()) + 1);
    FRecords.End(at);
  }

  int FWidth, FHeight;
  TRecords FRecords;
  QPen FPen;
  QBrush FBrush;
  QPointF FBrushOrigin;
  QTransform FTransform;
  QFont FFont;
  QColor FTextColor;
  std::vector<uint32_t> FLastPen, FLastBrush;
  // The Valid flags force the first Select to record; the Made flags tell whether a slot holds an
  // object that must be deleted before reuse.
  bool FPenValid = false, FBrushValid = false, FPenMade = false, FBrushMade = false, FFontMade = false;
  QString FFontKey;
  uint32_t FFillMode = 0;
  std::optional<QPainterPath> FClip;  // the clip recorded last
  QPainterPath FClipKeptPath;         // the painter's clip while clipping is off
  bool FClipKept = false;
  int FTotalRecords = 0;
};

void TMetafile::SetSize(int width, int height) {
  // Negative sizes become 0; the recorder then raises 0 to 1 pixel.
  FWidth = std::max(0, width);
  FHeight = std::max(0, height);
}

void TMetafile::SaveToStream(TStream& stream) const {
  // An empty metafile writes nothing.
  if (!FBytes.empty()) stream.WriteBuffer(FBytes.data(), FBytes.size());
}

void TMetafile::SaveToFile(const std::string& fileName) const {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
  file.Close();
}

// The recorder is created first and passed in, so TCanvas gets its target even though base classes
// are initialised before FRecorder.
TMetafileCanvas::TMetafileCanvas(TMetafile& metafile)
    : TMetafileCanvas(metafile, std::make_unique<TRecorder>(metafile.Width(), metafile.Height())) {}

TMetafileCanvas::TMetafileCanvas(TMetafile& metafile, std::unique_ptr<TRecorder> recorder)
    : TCanvas(recorder.get()), FMetafile(metafile), FRecorder(std::move(recorder)) {}

TMetafileCanvas::~TMetafileCanvas() {
  // The painter must let go of the recorder before the recorder goes.
  ReleaseDevice();
  // The bytes and the count from this recording replace whatever the metafile held before.
  FMetafile.FBytes = FRecorder->Finish();
  FMetafile.FRecordCount = FRecorder->TotalRecords();
}
