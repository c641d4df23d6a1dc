// The drawing helpers that the shape classes' Draw and DrawHotPoints share: handle
// markers, link-point marks and the hover mark, the Info text, the filled outline
// with its gradient, and the pen, text and canvas presets of a shape.
#include <algorithm>
#include <cmath>

#include "graphics/Bitmap.h"
#include "routines/BitmapRoutines.h"
#include "control/CAD.h"
#include "graphics/Printers.h"
#include "shapes/Gradient.h"
#include "shapes/Shape.h"
#include "shapes/TextShape.h"
#include "routines/TextRoutines.h"

namespace {

// True when the object is of the named shape class or derives from it; the
// painting base knows the classes that need special treatment only by name.
bool IsOfClass(const TObject& Object, const char* Name) {
  for (const TClassInfo* c = &Object.ClassInfo(); c; c = c->Parent())
    if (c->Name() == Name) return true;
  return false;
}

TColor GreyOf(TColor Color) {
  const TColor c = ColorToRGB(Color);
  const int g = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
  return RGB(g, g, g);
}

// The hover mark itself, with no regard to the shape's lock: erasing a mark must
// draw exactly what was drawn, even if the shape was locked in between.
void DrawHoverMarkAt(TCanvas& Canvas, TMyPoint P) {
  SetHandleStyle(Canvas);
  Canvas.Pen().SetWidth(2);
  Canvas.Pen().SetColor(clRed);
  Canvas.Pen().SetMode(pmNotXor);
  Canvas.Brush().SetStyle(bsClear);
  Canvas.Rectangle(Round(P.X - 5.0L), Round(P.Y - 5.0L), Round(P.X + 5.0L), Round(P.Y + 5.0L));
}

}  // namespace

// ---- free presets ----

void SetHandleStyle(TCanvas& Canvas) {
  Canvas.Pen().SetWidth(1);
  Canvas.Pen().SetColor(clBlack);
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Pen().SetMode(pmCopy);
  Canvas.Brush().SetColor(HandleFillColor());
  Canvas.Brush().SetStyle(bsSolid);
}

void SetLockedHandleStyle(TCanvas& Canvas) {
  SetHandleStyle(Canvas);
  Canvas.Brush().SetColor(clGray);
}

void DrawLinkMark(TCanvas& Canvas, TMyPoint P) {
  SetHandleStyle(Canvas);
  Canvas.Pen().SetMode(pmCopy);
  Canvas.Pen().SetColor(clBlue);
  Canvas.MoveTo(Round(P.X - 2.5L), Round(P.Y - 2.5L));
  Canvas.LineTo(Round(P.X + 2.5L), Round(P.Y + 2.5L));
  Canvas.MoveTo(Round(P.X + 2.5L), Round(P.Y - 2.5L));
  Canvas.LineTo(Round(P.X - 2.5L), Round(P.Y + 2.5L));
}

bool IsPrinterCanvas(const TCanvas& Canvas) {
  TPrinter* p = Printer();
  return p && &p->Canvas() == &Canvas;
}

// ---- handles and marks ----

void TMyShape::DrawHandle(TCanvas& Canvas, TMyPoint P) {
  if (!FHotShow) return;
  const int hot = FCAD ? FCAD->HotSize() : 4;
  const int h = ParentIndex >= 0 ? hot >> 1 : hot;
  const TRect box{Round(P.X - (long double)h), Round(P.Y - (long double)h), Round(P.X + (long double)h),
                  Round(P.Y + (long double)h)};
  if (FLocked) {
    SetLockedHandleStyle(Canvas);
    Canvas.Rectangle(box);
    return;
  }
  SetHandleStyle(Canvas);
  const uint8_t mode = FCAD ? uint8_t(FCAD->InteractionMode) : uint8_t(imIdle);
  if (mode == imRotateSelect || mode == imRotate) {
    if (!FRotateEnable) return;
    // A top-level shape shows a circular rotation handle; a member a small square.
    if (ParentIndex < 0)
      Canvas.Ellipse(box);
    else
      Canvas.Rectangle(box);
    return;
  }
  Canvas.Rectangle(box);
}

void TMyShape::DrawLinkPoints(TCanvas& Canvas) {
  if (!FCAD || !FCAD->HotShow() || !FCAD->ShowHotLink()) return;
  for (int i = 0; i < GetLinkPointCount(); ++i) {
    TMyPoint s;
    GetScreenLinkPoint(i, s);
    DrawLinkMark(Canvas, s);
  }
}

void TMyShape::DrawInfoHandle(TCanvas& Canvas, TMyPoint P) {
  if (IsOfClass(*this, "TMyText")) return;
  if (FInfo.empty() && MultiInfoCount() == 0) return;
  const long double h = FCAD ? FCAD->HotSize() : 4;
  const TPoint diamond[4] = {{Round(P.X - h), Round((long double)P.Y)},
                             {Round((long double)P.X), Round(P.Y - h)},
                             {Round(P.X + h), Round((long double)P.Y)},
                             {Round((long double)P.X), Round(P.Y + h)}};
  Canvas.Polygon(diamond, 4);
}

void TMyShape::DrawInfoHandle(TCanvas& Canvas) {
  const long double z = Zoom();
  DrawInfoHandle(Canvas, TMyPoint{static_cast<float>(InfoPos.X * z), static_cast<float>(InfoPos.Y * z)});
}

bool TMyShape::IsOnInfoHandle(TPoint P) const {
  const int h = FCAD ? FCAD->HotSize() : 4;
  const long double z = Zoom();
  const int cx = Round(InfoPos.X * z);
  const int cy = Round(InfoPos.Y * z);
  return P.X >= cx - h && P.X < cx + h && P.Y >= cy - h && P.Y < cy + h;
}

void TMyShape::DrawHoverMark(TCanvas& Canvas, TMyPoint P) {
  if (FLocked) return;
  DrawHoverMarkAt(Canvas, P);
}

int TMyShape::LinkPointAt(TMyPoint P) const {
  const int px = Round((long double)P.X);
  const int py = Round((long double)P.Y);
  for (int i = 0; i < GetLinkPointCount(); ++i) {
    TMyPoint at;
    GetScreenLinkPoint(i, at);
    const int sx = Round((long double)at.X);
    const int sy = Round((long double)at.Y);
    if (px >= sx - 5 && px < sx + 5 && py >= sy - 5 && py < sy + 5) return i;
  }
  return -1;
}

int TMyShape::HighlightLinkPointAt(TMyPoint P) {
  const int found = LinkPointAt(P);
  TMyPoint at;
  if (found >= 0) GetScreenLinkPoint(found, at);
  if (!FCAD) return found;
  TMyCAD& cad = *FCAD;
  // The mark on screen is the one the control's fields describe: it stays when the
  // same point of the same shape is still under the mouse.
  if (found >= 0 && found == cad.HoverLinkPointIndex && cad.HoverLinkPointShape == this) return found;
  // A locked shape gets no mark; whatever mark is shown goes either way.
  const bool mark = found >= 0 && !FLocked;
  if (mark) DrawHoverMarkAt(cad.Canvas(), at);
  if (cad.HoverLinkPointIndex >= 0 && cad.HoverLinkPointShape) {
    TMyPoint old;
    cad.HoverLinkPointShape->GetScreenLinkPoint(cad.HoverLinkPointIndex, old);
    DrawHoverMarkAt(cad.Canvas(), old);
  }
  cad.HoverLinkPointShape = mark ? this : nullptr;
  cad.HoverLinkPointIndex = mark ? found : -1;
  return found;
}

void TMyShape::DrawSegment(TCanvas& Canvas, TMyPoint A, TMyPoint B) {
  Canvas.MoveTo(Round((long double)A.X), Round((long double)A.Y));
  Canvas.LineTo(Round((long double)B.X), Round((long double)B.Y));
}

// ---- the Info text ----

void TMyShape::DrawInfoText(TCanvas& Canvas) {
  // Most shapes show no caption: nothing is worked out for them.
  if (!FCaptionShow || (FInfo.empty() && MultiInfoCount() == 0)) return;
  const long double z = Zoom();
  const long double cx = Round(InfoPos.X * z);
  const long double cy = Round(InfoPos.Y * z);
  if (!FInfo.empty()) {
    TSize size;
    MeasureRotatedText(Canvas, FInfo, *FFont, 0, static_cast<double>(z), size);
    DrawRotatedText(Canvas, Round(cx - size.cx / 2.0L), Round(cy - size.cy / 2.0L), FInfo, *FFont, 0,
                    static_cast<double>(z));
    return;
  }
  const int count = MultiInfoCount();
  std::vector<TSize> sizes(count);
  long double width = 0, height = 0;
  for (int i = 0; i < count; ++i) {
    MeasureRotatedText(Canvas, FMultiInfo->Strings(i), *FFont, 0, static_cast<double>(z), sizes[i]);
    width = std::max<long double>(width, sizes[i].cx);
    height += sizes[i].cy;
  }
  // Lines are spaced by the height of the last one, as the block was measured.
  const int step = sizes.back().cy;
  const int left = Round(cx - width / 2);
  const int top = Round(cy - height / 2);
  for (int i = 0; i < count; ++i) {
    int x = left;
    if (FMultiInfoAlignment == taRightJustify)
      x = left + static_cast<int>(width - sizes[i].cx);
    else if (FMultiInfoAlignment == taCenter)
      x = left + Round((width - sizes[i].cx) / 2);
    DrawRotatedText(Canvas, x, top + i * step, FMultiInfo->Strings(i), *FFont, 0, static_cast<double>(z));
  }
}

TMyShape::TTextReach TMyShape::TextWidthReach(const std::string& Line, int FontSize, int CharacterExtra) {
  // A tab moves on to the next stop, at most this many pixels on at any zoom.
  constexpr double kTabStop = 80;
  const double bytes = double(Line.size());
  const double tabs = double(std::count(Line.begin(), Line.end(), '\t'));
  return {bytes * 1.25 * std::abs(FontSize), bytes * (2.0 + std::abs(CharacterExtra)) + tabs * kTabStop};
}

TMyShape::TTextReach TMyShape::TextLineReach(int FontSize) { return {1.5 * std::abs(FontSize), 2.0}; }

// ---- the filled outline ----

void TMyShape::GetGradientOrigin(TMyPoint& P) const {
  if (!IsOfClass(*this, "TMyPolygon") || Points.empty()) {
    GetLeftTop(P);
    return;
  }
  // A polygon's gradient covers its own unrotated box: the points turned back by
  // the angle, their box, and the box's corners turned forward again.
  TArrMyPoint own(Points.size());
  for (size_t i = 0; i < Points.size(); ++i) RotateMyPoint(Points[i], Centre, own[i], -FAngle);
  const TMyRect r = MyPointsBounds(own);
  TArrMyPoint corners = {{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
  for (TMyPoint& c : corners) RotateMyPoint(c, Centre, c, FAngle);
  const TMyRect box = MyPointsBounds(corners);
  P = TMyPoint{box.Left, box.Top};
}

// Whether nothing the outline's fill and pen draw reaches the part of the canvas
// being painted: a shape that only its caption brings into a strip scrolled into
// view sets up neither. Canvases that cannot tell (metafiles), and printers, whose
// pens grow with the zoom, are drawn.
static bool OutlineMissesCanvas(TCanvas& Canvas, const TArrPoint& Points, int PenWidth) {
  if (IsPrinterCanvas(Canvas)) return false;
  // Half the pen each way, a miter's point up to the limit times the pen, and a
  // pixel or two for the rounding.
  const double width = std::max({1, PenWidth, Canvas.Pen().Width()});
  const int reach = int(std::ceil(std::min(1e6, width * std::max(1.0f, Canvas.GetMiterLimit())))) + 2;
  return Canvas.PointsMissClip(Points.data(), static_cast<int>(Points.size()), reach);
}

void TMyShape::FillOutline(TCanvas& Canvas, const TArrPoint& APoints, int Count, bool Fill) {
  Count = std::clamp(Count, 0, static_cast<int>(APoints.size()));
  if (OutlineMissesCanvas(Canvas, APoints, FPen->Width())) {
    // As the drawing would leave it.
    if (Fill && Count > 0) Canvas.SelectClipRgn(nullptr);
    return;
  }
  const bool gradient = FGradientStyle != gsNone && GradientBitmap && !GradientBitmap->Empty();
  if (Fill && Count > 0 && !gradient) {
    // A plain fill needs no region of its own: the canvas fills the points as the
    // region would hold them.
    Canvas.FillPolygonRgn(APoints.data(), Count, WINDING, *FBrush);
    Canvas.SelectClipRgn(nullptr);
  } else if (Fill && Count > 0) {
    std::unique_ptr<TRegion> region = CreatePolygonRgn(APoints.data(), Count, WINDING);
    const long double z = Zoom();
    const int w = Round(z * GetUnrotatedWidth());
    const int h = Round(z * GetUnrotatedHeight());
    // A shape without extent has nothing to show the gradient in.
    if (w > 0 && h > 0) {
      // A huge shape (or zoom) would need a bitmap no memory holds: the pattern is
      // then turned at a lower resolution and stretched, which looks the same for
      // a smooth gradient and keeps painting bounded.
      constexpr long double kMaxGradientPixels = 1 << 22;
      const long double area = (long double)w * h;
      const long double scale = area > kMaxGradientPixels ? std::sqrt(kMaxGradientPixels / area) : 1.0L;
      const int sw = std::max(1, Round(w * scale)), sh = std::max(1, Round(h * scale));
      // Kept with the other shapes' within one budget; past it, turned for this drawing only.
      TMyPoint origin;
      GetGradientOrigin(origin);
      Canvas.SelectClipRgn(region.get());
      const int x = Round(origin.X * z), y = Round(origin.Y * z);
      if (scale == 1.0L) {
        DrawTurnedGradient(Canvas, x, y, *GradientBitmap, sw, sh, FAngle);
      } else {
        const std::shared_ptr<const TBitmap> turned = TurnedGradient(*GradientBitmap, sw, sh, FAngle);
        const int right = Round((long double)x + turned->Width() / scale);
        const int bottom = Round((long double)y + turned->Height() / scale);
        StretchDrawBitmap(Canvas, Rect(x, y, right, bottom), *turned);
      }
    }
    Canvas.FillRgn(*region, *FBrush);
    Canvas.SelectClipRgn(nullptr);
  }
  std::optional<TExtPen> newPen;
  TExtPen* oldPen = nullptr;
  SelectGeometricPen(Canvas, FPen->Style(), FPen->Color(), FPen->Width(), newPen, oldPen);
  Canvas.BeginPath();
  Canvas.Polygon(APoints);
  Canvas.EndPath();
  Canvas.StrokePath();
  if (newPen) Canvas.SelectExtPen(oldPen);
}

// ---- pen, text and canvas presets ----

void TMyShape::SelectGeometricPen(TCanvas& Canvas, TPenStyle Style, TColor Color, int Width,
                                  std::optional<TExtPen>& NewPen, TExtPen*& OldPen) {
  if (!IsWindowsNT()) return;
  int width = Width;
  // Printer pixels are far smaller than screen pixels: the width follows the zoom.
  if (IsPrinterCanvas(Canvas)) width = std::max(1, Round(Zoom() * Width));
  const uint32_t style = PS_GEOMETRIC | PenJoinFlags[FPenStyleJoinType & 3] |
                         PenEndCapFlags[FPenStyleEndCapType & 3] | (static_cast<uint32_t>(Style) & PS_STYLE_MASK);
  NewPen = ExtPenOf(style, width, Color);
  OldPen = Canvas.SelectExtPen(NewPen ? &*NewPen : nullptr);
}

void TMyShape::DrawRotatedText(TCanvas& Canvas, int X, int Y, const std::string& Text, const TFont& AFont,
                               double AAngle, double Scale) {
  // Captions are drawn at every paint, the same few texts over and over: their
  // glyphs are rendered once and kept.
  DrawGlyphs(Canvas, X, Y, Text, AFont, AAngle, Scale);
  Canvas.SetBkMode(TRANSPARENT);
}

void TMyShape::MeasureRotatedText(TCanvas& Canvas, const std::string& Text, const TFont& AFont, double AAngle,
                                  double Scale, TSize& Size) {
  TextExtentRotated(Canvas, Text, AFont, AAngle, Scale, Size);
}

void TMyShape::PrepareCanvas(TCanvas& Canvas) {
  TPen& pen = Canvas.Pen();
  TBrush& brush = Canvas.Brush();
  if (!IsPrinterCanvas(Canvas)) {
    pen.SetColor(FPen->Color());
    pen.SetStyle(FPen->Style());
    pen.SetWidth(FPen->Width());
    pen.SetMode(pmCopy);
    brush.SetColor(FBrush->Color());
    brush.SetStyle(FBrush->Style());
    return;
  }
  brush.SetStyle(FBrush->Style());
  if (IsMonochromePrinter()) {
    pen.SetColor(GreyOf(FPen->Color()));
    brush.SetColor(GreyOf(FBrush->Color()));
  } else {
    pen.SetColor(FPen->Color());
    brush.SetColor(FBrush->Color());
  }
  // Giving a brush a colour makes it solid; a clear brush must stay clear.
  if (FBrush->Style() == bsClear) brush.SetStyle(bsClear);
  pen.SetStyle(FPen->Style());
  pen.SetWidth(FPen->Width());
  pen.SetMode(pmCopy);
  Canvas.SetBkColor(ColorToRGB(clWindow));
}

void TMyShape::PrepareArrowCanvas(TCanvas& Canvas) {
  Canvas.Font().Assign(*FFont);
  Canvas.Pen().SetColor(FPen->Color());
  Canvas.Pen().SetStyle(FPen->Style());
  Canvas.Pen().SetWidth(FPen->Width());
  Canvas.Pen().SetMode(pmCopy);
  Canvas.Brush().SetColor(FPen->Color());
  Canvas.Brush().SetStyle(bsSolid);
}
