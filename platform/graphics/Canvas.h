// TCanvas: drawing with the desktop GDI's semantics on a QPainter. Painting is
// aliased; Rectangle and Ellipse keep inside their right and bottom edges, filled
// polygons leave those edges out, LineTo leaves out its last pixel, pen modes map
// to raster operations, and paths, regions, world transforms and rotated text
// behave as drawing code written for that GDI expects.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/CanvasTarget.h"
#include "graphics/Graphics.h"
#include "types/Object.h"
#include "types/Types.h"

namespace canvasdetail {
struct TDirectFill;
class TFigure;
}

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
// Graphics modes.
constexpr int GM_COMPATIBLE = 1;
constexpr int GM_ADVANCED = 2;
// Mapping modes (page units; the metric and English ones turn y upwards).
constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
// ModifyWorldTransform modes.
constexpr int MWT_IDENTITY = 1;
constexpr int MWT_LEFTMULTIPLY = 2;
constexpr int MWT_RIGHTMULTIPLY = 3;
// Arc directions.
constexpr int AD_COUNTERCLOCKWISE = 1;
constexpr int AD_CLOCKWISE = 2;
// Path point types.
constexpr uint8_t PT_CLOSEFIGURE = 1;
constexpr uint8_t PT_LINETO = 2;
constexpr uint8_t PT_BEZIERTO = 4;
constexpr uint8_t PT_MOVETO = 6;
// Text alignment (the horizontal and the vertical part combine).
constexpr uint32_t TA_LEFT = 0;
constexpr uint32_t TA_RIGHT = 2;
constexpr uint32_t TA_CENTER = 6;
constexpr uint32_t TA_TOP = 0;
constexpr uint32_t TA_BOTTOM = 8;
constexpr uint32_t TA_BASELINE = 24;
// Raster operations of CopyRect, Draw and StretchDraw.
using TCopyMode = uint32_t;
constexpr TCopyMode cmBlackness = 0x00000042;
constexpr TCopyMode cmDstInvert = 0x00550009;
constexpr TCopyMode cmMergeCopy = 0x00C000CA;
constexpr TCopyMode cmMergePaint = 0x00BB0226;
constexpr TCopyMode cmNotSrcCopy = 0x00330008;
constexpr TCopyMode cmNotSrcErase = 0x001100A6;
constexpr TCopyMode cmPatCopy = 0x00F00021;
constexpr TCopyMode cmPatInvert = 0x005A0049;
constexpr TCopyMode cmPatPaint = 0x00FB0A09;
constexpr TCopyMode cmSrcAnd = 0x008800C6;
constexpr TCopyMode cmSrcCopy = 0x00CC0020;
constexpr TCopyMode cmSrcErase = 0x00440328;
constexpr TCopyMode cmSrcInvert = 0x00660046;
constexpr TCopyMode cmSrcPaint = 0x00EE0086;
constexpr TCopyMode cmWhiteness = 0x00FF0062;

// An affine transform: x' = x*eM11 + y*eM21 + eDx, y' = x*eM12 + y*eM22 + eDy.
struct XFORM {
  float eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
  friend bool operator==(const XFORM&, const XFORM&) = default;
};

// A canvas target over a QImage: an image of its own or one the caller keeps.
class TQImageTarget : public TCanvasTarget {
 public:
  explicit TQImageTarget(int width = 0, int height = 0, QImage::Format format = QImage::Format_RGB32);
  explicit TQImageTarget(QImage* image);  // not owned; must outlive the target
  QPaintDevice* BeginCanvasPaint() override;
  QImage& Image() { return *FImage; }
  const QImage& Image() const { return *FImage; }

 private:
  QImage FOwn;
  QImage* FImage;
};

class TCanvas : public TPersistent {
 public:
  explicit TCanvas(TCanvasTarget* target);
  ~TCanvas() override;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TCanvasTarget* Target() const { return FTarget; }
  // Closes the painter and hands the device back (target->EndCanvasPaint). The
  // next drawing call opens it again; pens, transforms and clipping stay.
  void ReleaseDevice();
  bool HandleAllocated() const { return FPainter.isActive(); }
  // A stable identity for the canvas (there is no device handle).
  uintptr_t Handle() const { return reinterpret_cast<uintptr_t>(this); }
  // The open painter with the canvas's clip and transform, for drawing the canvas
  // does not offer; nullptr when the device cannot be painted on. Valid until the
  // next canvas call.
  QPainter* Painter();
  // The font, with the character extra as its spacing, that the canvas measures and
  // draws its text in, for text drawn through Painter().
  QFont TextFont();
  // Fired after every drawing call.
  std::function<void(TObject* sender)> OnChange;

  TPen& Pen() { return FPen; }
  TBrush& Brush() { return FBrush; }
  TFont& Font() { return FFont; }
  void SetPen(const TPen& pen) { FPen.Assign(pen); }
  void SetBrush(const TBrush& brush) { FBrush.Assign(brush); }
  void SetFont(const TFont& font) { FFont.Assign(font); }
  TPoint PenPos() const { return FPenPos; }
  void SetPenPos(const TPoint& p) { MoveTo(p.X, p.Y); }
  TCopyMode CopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode mode) { FCopyMode = mode; }
  // The clipping box in logical units (GetClipBox).
  TRect ClipRect();
  // The pixels of a raster device in logical units, without rasterizing any clip:
  // false for other devices, or where the device is not only moved from the
  // logical units.
  bool DeviceBounds(TRect& logical);

  // Lines and shapes.
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void Ellipse(int x1, int y1, int x2, int y2);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  void RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight);
  void Polygon(const TPoint* points, int count);
  void Polygon(const std::vector<TPoint>& points) { Polygon(points.data(), int(points.size())); }
  void Polyline(const TPoint* points, int count);
  void Polyline(const std::vector<TPoint>& points) { Polyline(points.data(), int(points.size())); }
  // 1 + 3n points: a start point and n cubic segments.
  void PolyBezier(const TPoint* points, int count);
  void PolyBezier(const std::vector<TPoint>& points) { PolyBezier(points.data(), int(points.size())); }
  // Like PolyBezier, starting at the pen position and moving it to the last point.
  void PolyBezierTo(const TPoint* points, int count);
  // Ellipse parts in the box (x1, y1)-(x2, y2) from the ray through (x3, y3) to the
  // ray through (x4, y4), counter-clockwise unless SetArcDirection says otherwise.
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  // Fills with the brush, right and bottom edges left out; pen and pen mode unused.
  void FillRect(const TRect& r);
  // A one-pixel border inside r in the brush colour.
  void FrameRect(const TRect& r);
  // A dotted XOR rectangle: drawn twice, it disappears.
  void DrawFocusRect(const TRect& r);

  // Single pixels (Pixels[x, y]). Reading gives clNone off the image or where the
  // device cannot be read.
  TColor Pixel(int x, int y);
  void SetPixel(int x, int y, TColor color);

  // Images, with the copy mode; transparent is a colour left unpainted, clNone for none.
  void Draw(int x, int y, const QImage& image, TColor transparent = clNone);
  void StretchDraw(const TRect& dest, const QImage& image, TColor transparent = clNone);
  void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);
  void CopyRect(const TRect& dest, const QImage& source, const TRect& sourceRect);

  // Text. (x, y) is the top-left corner of the character cell unless SetTextAlign
  // says otherwise; a font with an escapement turns about that point.
  void TextOut(int x, int y, const std::string& text);
  // Text clipped to r; a solid brush fills r first.
  void TextRect(const TRect& r, int x, int y, const std::string& text);
  TSize TextExtent(const std::string& text);
  int TextWidth(const std::string& text) { return TextExtent(text).cx; }
  int TextHeight(const std::string& text) { return TextExtent(text).cy; }
  int SetTextCharacterExtra(int extra);  // returns the previous value
  int GetTextCharacterExtra() const { return FCharExtra; }
  uint32_t SetTextAlign(uint32_t align);  // returns the previous value
  uint32_t GetTextAlign() const { return FTextAlign; }

  // Background of text, dashed lines and hatches. Giving the canvas another brush
  // resets it: a solid brush means OPAQUE in the brush colour, others TRANSPARENT.
  int SetBkMode(int mode);
  int GetBkMode();
  TColor SetBkColor(TColor color);
  TColor GetBkColor();
  int SetPolyFillMode(int mode);
  int GetPolyFillMode() const { return FPolyFillMode; }
  int SetArcDirection(int direction);
  int GetArcDirection() const { return FArcDirection; }

  // Extended pens: the selected one strokes instead of Pen() until another is
  // selected; nullptr selects the canvas's own pen. Returns the previous one.
  TExtPen* SelectExtPen(TExtPen* pen);
  TExtPen* SelectedExtPen() const { return FExtPen; }
  bool SetMiterLimit(float limit, float* oldLimit = nullptr);
  float GetMiterLimit() const { return FMiterLimit; }

  // Paths. Between BeginPath and EndPath the line, shape and text calls add
  // figures instead of drawing.
  bool BeginPath();
  bool EndPath();
  bool AbortPath();
  bool CloseFigure();
  bool StrokePath();
  bool FillPath();
  bool StrokeAndFillPath();
  bool FlattenPath();
  bool WidenPath();
  bool InPath() const { return FPathState == TPathState::Open; }
  // The closed path's points in logical units and their PT_ types; -1 without one.
  int GetPath(std::vector<TPoint>& points, std::vector<uint8_t>& types);
  // The counting form: with count 0 returns the number of points, else fills up to
  // count entries and returns that many (-1 when count is too small).
  int GetPath(TPoint* points, uint8_t* types, int count);
  std::unique_ptr<TRegion> PathToRegion();

  // Regions, in logical units.
  bool FillRgn(const TRegion& region, const TBrush& brush);
  bool FillRgn(const TRegion& region, TColor color, TBrushStyle style = bsSolid);
  // FillRgn of CreatePolygonRgn(points, count, fillMode), without making the region.
  bool FillPolygonRgn(const TPoint* points, int count, int fillMode, const TBrush& brush);
  bool PaintRgn(const TRegion& region) { return FillRgn(region, FBrush); }
  bool FrameRgn(const TRegion& region, const TBrush& brush, int width, int height);
  bool InvertRgn(const TRegion& region);
  // nullptr removes the clipping; returns the kind of the new clip region.
  int SelectClipRgn(const TRegion* region);
  // The part of the device a paint may change (device pixels; nullptr for none), as
  // a window's update region: every clip selected while it holds lies within it,
  // and removing the clipping leaves it.
  void SetSystemClip(const QRect* device);
  int IntersectClipRect(int left, int top, int right, int bottom);
  int ExcludeClipRect(int left, int top, int right, int bottom);
  int GetClipBox(TRect& box);
  bool PtVisible(int x, int y);
  // Whether any part of the rectangle (logical units, right and bottom outside) may
  // show within the clip: false only when drawing there would change no pixel.
  bool RectVisible(const TRect& rect);
  // Whether a drawing through the points (logical units), reaching reach device
  // pixels beyond them, would change no pixel: false where the device cannot tell.
  bool PointsMissClip(const TPoint* points, int count, int reach);

  // Transforms: logical -> world transform (GM_ADVANCED only) -> mapping mode ->
  // viewport origin -> device pixels.
  int SetGraphicsMode(int mode);
  int GetGraphicsMode() const { return FGraphicsMode; }
  bool SetWorldTransform(const XFORM& xform);
  bool ModifyWorldTransform(const XFORM* xform, int mode);
  bool GetWorldTransform(XFORM& xform) const;
  int SetMapMode(int mode);
  int GetMapMode() const { return FMapMode; }
  TPoint SetViewportOrg(int x, int y);  // returns the previous origin
  TPoint GetViewportOrg() const { return FViewportOrg; }
  TPoint OffsetViewportOrg(int dx, int dy);
  // Logical <-> device conversions with the transforms in force.
  TPoint LPtoDP(const TPoint& p) const;
  TPoint DPtoLP(const TPoint& p) const;

 private:
  enum class TPathState { None, Open, Closed };
  struct TPathPoint {
    QPointF P;  // device units
    uint8_t Type;
  };
  struct TStroke {
    bool None = true;      // nothing to stroke
    bool Cosmetic = true;  // 1-pixel lines
    bool InsideFrame = false;
    bool Geometric = false;  // an extended geometric pen
    int Width = 1;
    QColor Color;
    uint32_t Join = PS_JOIN_ROUND;
    uint32_t Style = PS_SOLID;
    uint32_t EndCap = PS_ENDCAP_ROUND;  // of a geometric pen
    float MiterLimit = 10;
    // The pen as Qt strokes it, made when first asked for: thin solid lines are
    // drawn pixel by pixel without one, and a QPen costs two allocations.
    const QPen& QtPen() const;
    // Whether QtPen() strokes in dashes (its gaps take the background).
    bool Dashed() const;
    // Gives pen the shape (width, ends, joins, miter limit, dashes) QtPen() has for
    // a wide stroke, leaving its colour.
    void ShapeWidePen(QPen& pen) const;

   private:
    mutable std::optional<QPen> FQtPen;
  };

  bool Begin();
  // After a drawing call: tells a target that follows drawing which device pixels
  // the call may have changed, then fires OnChange. Without a box: any pixel.
  void EndOfCall();
  // The logical box, its sides reached by the pen when stroked.
  void EndOfCall(const QRectF& logical, bool stroked);
  void EndOfCall(const TPoint* points, int count, bool stroked);
  void EndOfDeviceCall(const QRectF& device, int reach);
  // EndOfCall for a figure drawn in device units, reach pixels beyond its path.
  void EndOfDeviceCall(const QPainterPath& device, int reach = 1);
  const QTransform& DeviceTransform() const;  // logical -> device
  void TransformChanged() { FXformValid = false; }
  const TStroke& CurrentStroke() const;
  TStroke MakeStroke() const;
  QBrush CurrentBrush();
  QBrush MakeBrush(const TBrush& brush);
  // A plain brush's colour as the pen's mode shows it.
  QColor BrushColour(const TBrush& brush) const;
  // MakeBrush for a shape's own brush: a plain colour reuses one brush, since
  // shapes fill one after another, each in a colour of its own.
  QBrush FillBrush(const TBrush& brush);
  bool ApplyRop2();  // false: pmNop, draw nothing
  // Prepares a stroke with the current pen; null when nothing is drawn (no device,
  // pmNop or a null pen), else the pen's stroke with the clip in place.
  const TStroke* BeginStroke();
  void SetComposition(QPainter::CompositionMode mode);
  void UseTransform(bool strokeOffset);
  void UseClip();
  void SyncBackground();
  void DrawFigure(const QPainterPath& fillPath, const QPainterPath& strokePath, bool fill);
  bool PixelExact() const;  // the device transform is a whole-pixel shift
  void PixelLines(const TPoint* points, int count, const TStroke& stroke, uint32_t style);
  void UseBackground(const TStroke& stroke);
  void StrokeLogicalPath(const canvasdetail::TFigure& figure, const TStroke& stroke);
  void StrokeWidePath(const canvasdetail::TFigure& figure, const QPen& pen);  // alike on bitmaps of any size
  // The same with the stroke's pen, whose outline on pixels is made and filled
  // without a QPen of the stroke's own (each costs allocations, and shapes stroke
  // one after another, each with a pen of its own).
  void StrokeWidePath(const canvasdetail::TFigure& figure, const TStroke& stroke);
  // A pen of the stroke's shape (width, ends, joins, dashes), in no set colour,
  // kept and changed in place.
  const QPen& OutlinePen(const TStroke& stroke);
  // On pixels: the outline of the pen's shape around the figure, filled with colour.
  void FillWideOutline(const canvasdetail::TFigure& figure, const QPen& pen, const QBrush& colour);
  void FillLogicalPath(const canvasdetail::TFigure& figure, const QBrush& brush);
  // The device's 32-bit pixels where they may be written directly, as the painter
  // would write opaque pixels: false for any other device, mode or clip.
  bool DirectTarget(canvasdetail::TDirectFill& target);
  // False unless the fill is an opaque colour copied onto a 32-bit image with no
  // clip or a whole-pixel rectangle: the cases where writing pixels equals painting.
  bool DirectFill(const QBrush& brush, canvasdetail::TDirectFill& target);
  bool DirectFill(const QColor& colour, canvasdetail::TDirectFill& target);
  bool CopyPixelsDirect(const QRectF& dest, const QImage& image, const QRectF& source);
  void DrawImageRop(const QRectF& dest, const QImage& image, const QRectF& source, TColor transparent);
  void AddToPath(const QPainterPath& logical, bool closeEachFigure);
  // The path with every point moved by shift (the device's own units by default).
  QPainterPath PathAsQt(QPointF shift = QPointF()) const;
  // Where the figure starting at FPath[start] ends when it is one of straight lines
  // (a move, lines, the last perhaps closing it) that goes into a path at once;
  // start itself otherwise.
  size_t StraightFigureEnd(size_t start) const;
  // Empties the path and leaves it in State; always true.
  bool ResetPath(TPathState State);
  // The closed path in device units moved by shift, emptied from the canvas: every
  // path operation consumes it, whether it draws or not. False when no path is closed.
  bool TakeClosedPath(QPainterPath& device, QPointF shift = QPointF());
  // The closed path as the points of its one figure of straight lines, moved by
  // shift and its repeated points left out, emptied from the canvas; false (and the
  // path kept) when it is not one such figure.
  bool TakeOnePolygon(QPointF shift, std::vector<QPointF>& points, bool& closed);
  bool BeginPathDrawing();  // false: nothing to draw on, or pmNop
  // FillRgn of a region, or of the polygon a polygon region keeps (region then unused).
  bool FillRegionOrPolygon(const TRegion* region, const std::vector<QPointF>* polygon, Qt::FillRule rule,
                           const TBrush& brush);
  void FillDevicePath(const QPainterPath& device);  // with the brush, no world transform
  double Escapement() const;
  QPainterPath TextOutline(const QFont& font, int x, int y, const std::string& text, QRectF* cell);
  QPointF TextOrigin(const QFontMetrics& fm, int width) const;
  QImage* DeviceQImage();
  // The clip as worked out once per clip: whether it is a rectangle of whole device
  // pixels, and that rectangle or the box of whole pixels around it.
  const QRect& ClipPixels(bool& isPixelRect);
  // The kind of the clip as a region, and its box of device pixels.
  int ClipKind(QRect& device);
  void ClipChanged() {
    FClipApplied = false;
    FClipKnown = false;
  }
  // Whether a drawing within the logical box, reaching reach device pixels beyond
  // it, misses every pixel it could change: an image's pixels within the clip.
  bool MissesClip(double left, double top, double right, double bottom, int reach);
  bool PointsMissClip(const std::vector<QPointF>& points, int reach);
  // How far past its points a figure's pixels may reach, stroked with stroke.
  int StrokeReach(const TStroke& stroke) const;
  void ArcFigure(int kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

  TCanvasTarget* FTarget;
  QPainter FPainter;
  QPaintDevice* FDevice = nullptr;
  bool FDeviceFailed = false;

  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TExtPen* FExtPen = nullptr;
  uint32_t FBrushGeneration = 0;  // brush generation that set the background
  TPoint FPenPos;
  TCopyMode FCopyMode = cmSrcCopy;

  int FBkMode = OPAQUE;
  TColor FBkColor = clWhite;
  int FPolyFillMode = ALTERNATE;
  int FArcDirection = AD_COUNTERCLOCKWISE;
  int FCharExtra = 0;
  uint32_t FTextAlign = TA_LEFT | TA_TOP;
  float FMiterLimit = 10.0f;

  int FGraphicsMode = GM_COMPATIBLE;
  QTransform FWorld;
  int FMapMode = MM_TEXT;
  TPoint FViewportOrg;

  // Clip in device units; empty optional path means none.
  bool FHasClip = false;
  QPainterPath FClip;
  std::optional<QRect> FSystemClip;
  // FHasClip and FClip are what SelectClipRgn(nullptr) makes of the system clip.
  bool FClipIsSystem = true;
  // The clip cut to the system clip, if any.
  QPainterPath WithinSystemClip(const QPainterPath& clip) const;
  bool FClipKnown = false;  // FClipRect and FClipIsPixelRect follow FClip
  bool FClipIsPixelRect = false;
  QRect FClipRect;

  TPathState FPathState = TPathState::None;
  std::vector<TPathPoint> FPath;
  bool FFigureOpen = false;  // the last figure takes LineTo without a new MoveTo

  // Derived state, rebuilt when what it depends on changes.
  mutable bool FXformValid = false;
  mutable QTransform FXform;
  mutable bool FXformExact = true;
  struct TStrokeKey {
    uint32_t PenGeneration = 0;
    const TExtPen* ExtPen = nullptr;
    uint32_t ExtStyle = 0;
    int ExtWidth = 0;
    TColor ExtColor = 0;
    float Miter = 0;
    friend bool operator==(const TStrokeKey&, const TStrokeKey&) = default;
  };
  mutable TStrokeKey FStrokeKey;
  mutable TStroke FStroke;
  struct TBrushKey {
    uint32_t BrushGeneration = 0;
    TPenMode Mode = pmCopy;
    int BkMode = 0;
    TColor BkColor = 0;
    friend bool operator==(const TBrushKey&, const TBrushKey&) = default;
  };
  TBrushKey FBrushKey;
  QTransform FBrushXform;
  QBrush FBrushCache;
  QBrush FSolidBrush{Qt::black, Qt::SolidPattern};
  QBrush FStrokeBrush{Qt::black, Qt::SolidPattern};  // a wide pen's colour, as FillBrush keeps its own
  QPen FOutlinePen;

  // Painter state cache.
  QPainter::CompositionMode FComposition = QPainter::CompositionMode_SourceOver;
  bool FTransformSet = false;
  bool FTransformOffset = false;
  QTransform FTransformApplied;
  bool FClipApplied = false;
  bool FPainterLent = false;  // Painter() handed it out: trust none of the above
};
