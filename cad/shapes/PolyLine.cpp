// Polylines, free-hand lines and polygons: their completion rules, the free-hand
// line's box handles and hit area, and the polygon's fill, closing vertex and
// area read-out.
#include "shapes/PolyLine.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "control/CAD.h"
#include "components/Services.h"
#include "io/TextUtils.h"

namespace {

// Rounds each coordinate to the nearest whole pixel, going through long double first.
TPoint RoundPoint(TMyPoint P) { return TPoint{Round((long double)P.X), Round((long double)P.Y)}; }

// Falls back to 96 when there is no screen object or it reports a non-positive density, so the
// unit conversions below never divide by zero.
int ScreenPixelsPerInch() {
  const int ppi = Screen ? Screen->PixelsPerInch() : 96;
  return ppi > 0 ? ppi : 96;
}

// The polygon's pixels are counted on tiles of at most this size, so that a large
// polygon never needs one bitmap of its whole box.
constexpr int kAreaTile = 1024;
// Beyond this many pixels in the box, counting would take seconds while the outline
// adds a vanishing fraction to the area: the enclosed area is taken instead.
constexpr int64_t kMaxCountedPixels = int64_t(1) << 24;

// Paints the outline filled in black on white tiles and counts every pixel that is not white, so
// the fill and the one-pixel outline both count. Outline must already be relative to the box's top
// left, with the box Width by Height. For example, a Width of 2500 gives tile columns at 0, 1024
// and 2048, the last one 452 pixels wide.
int64_t CountDrawnPixels(const TArrPoint& Outline, int Width, int Height) {
  int64_t count = 0;
  for (int top = 0; top < Height; top += kAreaTile) {
    for (int left = 0; left < Width; left += kAreaTile) {
      // The last tile in each row and column is cut down to what remains of the box.
      const int w = std::min(kAreaTile, Width - left), h = std::min(kAreaTile, Height - top);
      QImage image(w, h, QImage::Format_RGB32);
      image.fill(Qt::white);
      {
        TQImageTarget target(&image);
        TCanvas canvas(&target);
        canvas.Pen().SetColor(clBlack);
        canvas.Pen().SetStyle(psSolid);
        canvas.Pen().SetWidth(1);
        canvas.Pen().SetMode(pmCopy);
        canvas.Brush().SetColor(clBlack);
        canvas.Brush().SetStyle(bsSolid);
        // Whole-pixel shifts leave the rasterised pixel set unchanged.
        TArrPoint shifted(Outline.size());
        for (size_t i = 0; i < Outline.size(); ++i)
          shifted[i] = TPoint{Outline[i].X - left, Outline[i].Y - top};
        canvas.Polygon(shifted);
        // The canvas gives the image back before the block ends and the target and canvas are
        // destroyed, so the scan below reads the finished painting.
        canvas.ReleaseDevice();
      }
      const QRgb white = qRgb(255, 255, 255);
      // Only the colour bits are compared: Format_RGB32 keeps its top byte at 0xFF, and that byte
      // is masked off on both sides.
      for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
          if ((row[x] & 0xFFFFFF) != (white & 0xFFFFFF)) ++count;
      }
    }
  }
  return count;
}

// Shoelace sum over the outline, wrapping back to the first point, so a repeated closing point
// adds a zero term. The absolute value makes the winding direction irrelevant, and an empty
// outline gives 0. For example, (0,0),(10,0),(10,10),(0,10) gives twice = 200, so 100. Unlike the
// pixel count, this leaves out the outline's own pixels.
int64_t EnclosedArea(const TArrPoint& Outline) {
  long double twice = 0;
  for (size_t i = 0; i < Outline.size(); ++i) {
    const TPoint a = Outline[i], b = Outline[(i + 1) % Outline.size()];
    twice += (long double)a.X * b.Y - (long double)b.X * a.Y;
  }
  return static_cast<int64_t>(std::llround(std::fabs(twice) / 2));
}

}  // namespace

// ---------------------------------------------------------------- TMyPolyLine

TMyPolyLine::TMyPolyLine(TMyCAD* ACAD) : TMyLine(ACAD) { SetArrowStyle(ANone); }
TMyPolyLine::~TMyPolyLine() = default;

const TClassInfo& TMyPolyLine::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TMyPolyLine::StaticClassInfo() {
  // Built once, on the first call, from TMyLine's class info under this class's name.
  static const TClassInfo info = TClassInfo::Derive<TMyPolyLine>("TMyPolyLine", TMyLine::StaticClassInfo());
  return info;
}

bool TMyPolyLine::IsCreationComplete(TMouseButton, TPoint) {
  const int n = GetPointCount();
  // At least two real vertices plus the repeat are needed. For example, presses A, B, B give n = 3
  // with the last two equal, so the last B is deleted and A, B remain.
  if (n < 3 || !(Points[n - 1] == Points[n - 2])) return false;
  // The second press of the double click added the vertex again.
  DeleteMyPoint(n - 1, Points);
  return true;
}

// ---------------------------------------------------------------- TMyFreeLine

TMyFreeLine::TMyFreeLine(TMyCAD* ACAD) : TMyPolyLine(ACAD) {}
TMyFreeLine::~TMyFreeLine() = default;

const TClassInfo& TMyFreeLine::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TMyFreeLine::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TMyFreeLine>("TMyFreeLine", TMyPolyLine::StaticClassInfo());
  return info;
}

// With a control, the control's screen bounds of this shape are used. Without one, the bounds of
// the raw stored points are used, with no zoom applied. The const_cast is there only to fit the
// shape list type.
TArrPoint TMyFreeLine::ScreenBoxCorners() const {
  TMyRect r{};
  if (CAD()) {
    r = CAD()->GetShapesScreenBounds(TArrMyShape{const_cast<TMyFreeLine*>(this)});
  } else {
    r = MyPointsBounds(Points);
  }
  const TRect b = MyRectToRect(r);
  return TArrPoint{{b.Left, b.Top}, {b.Right, b.Top}, {b.Right, b.Bottom}, {b.Left, b.Bottom}};
}

// A free-hand stroke is dragged as its box: the four corners are shifted by the whole-pixel drag
// delta and joined into a closed outline.
void TMyFreeLine::DrawDragOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) {
  const int dx = ToPoint.X - FromPoint.X, dy = ToPoint.Y - FromPoint.Y;
  TArrPoint c = ScreenBoxCorners();
  for (TPoint& p : c) p = TPoint{p.X + dx, p.Y + dy};
  Canvas.MoveTo(c[0].X, c[0].Y);
  for (int i = 1; i < 4; ++i) Canvas.LineTo(c[i].X, c[i].Y);
  Canvas.LineTo(c[0].X, c[0].Y);
}

// Only the red box is drawn: the stroke has no per-point handles and no Info handle. c[0] is the
// top left and c[2] the bottom right.
void TMyFreeLine::DrawHotPoints(TCanvas& Canvas) {
  if (!CAD() || !CAD()->HotShow()) return;
  const TArrPoint c = ScreenBoxCorners();
  Canvas.Brush().SetStyle(bsClear);
  Canvas.Pen().SetColor(clRed);
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Pen().SetWidth(1);
  Canvas.Pen().SetMode(pmCopy);
  Canvas.Rectangle(c[0].X, c[0].Y, c[2].X, c[2].Y);
}

// Only the newest piece, from the previous mouse position to the current one, is drawn. Earlier
// pieces are already on the canvas.
void TMyFreeLine::DrawRubberBand(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) {
  Canvas.Pen().Assign(*Pen());
  Canvas.MoveTo(FromPoint.X, FromPoint.Y);
  Canvas.LineTo(ToPoint.X, ToPoint.Y);
}

// Any stroke of two or more points is complete, whatever the button or position.
bool TMyFreeLine::IsCreationComplete(TMouseButton, TPoint) { return GetPointCount() >= 2; }

// The hit area is the whole bounding box, not the stroke itself. If the region cannot be built,
// this counts as a miss.
bool TMyFreeLine::PointInShape(TCanvas&, TPoint P) {
  const std::unique_ptr<TRegion> region = CreatePolygonRgn(ScreenBoxCorners(), ALTERNATE);
  return region && PtInRegion(*region, P.X, P.Y);
}

// ---------------------------------------------------------------- TMyPolygon

TMyPolygon::TMyPolygon(TMyCAD* ACAD) : TMyPolyLine(ACAD) {}
TMyPolygon::~TMyPolygon() = default;

const TClassInfo& TMyPolygon::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TMyPolygon::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TMyPolygon>("TMyPolygon", TMyPolyLine::StaticClassInfo());
  return info;
}

// One rounded screen point per stored point, the closing repeat included.
TArrPoint TMyPolygon::RoundedScreenPoints() const {
  TArrPoint pts;
  pts.reserve(Points.size());
  for (int i = 0; i < GetPointCount(); ++i) pts.push_back(RoundedScreenPoint(i));
  return pts;
}

void TMyPolygon::DrawHotPoints(TCanvas& Canvas) {
  if (!CAD() || !CAD()->HotShow()) return;
  // The repeated closing point shares the start vertex's handle.
  for (int i = 0; i + 1 < GetPointCount(); ++i) DrawHandle(Canvas, ScreenPointOf(i));
  // The Info handle is drawn after the vertex handles.
  DrawInfoHandle(Canvas);
}

bool TMyPolygon::IsCreationComplete(TMouseButton, TPoint P) {
  const int n = GetPointCount();
  if (n < 3) return false;
  // The catch distance is the control's hot size, or 4 without a control. A vertex counts as near
  // when both axis distances are strictly below it. For example, with h = 4, a start at (100,100)
  // and a release at (103,98), the polygon closes.
  const long double h = CAD() ? CAD()->HotSize() : 4;
  auto near = [&](int i) {
    const TMyPoint s = ScreenPointOf(i);
    return std::fabs(P.X - (long double)s.X) < h && std::fabs(P.Y - (long double)s.Y) < h;
  };
  if (!near(0) && !near(n - 2)) return false;
  // The press just added is overwritten with an exact copy of the first point, so the closing
  // vertex never drifts from the start.
  SetPoint(n - 1, Points[0]);
  return true;
}

void TMyPolygon::ResizeByHandle(TMyPoint FromPoint, TMyPoint ToPoint) {
  // The deltas are narrowed to float for OffsetPoint.
  const float dx = static_cast<float>((long double)ToPoint.X - FromPoint.X);
  const float dy = static_cast<float>((long double)ToPoint.Y - FromPoint.Y);
  const int a = HandleIndex, n = GetPointCount();
  OffsetPoint(a, dx, dy);
  // The closing point is the start vertex: both always move together.
  if (n > 1 && a == 0) OffsetPoint(n - 1, dx, dy);
  if (n > 1 && a == n - 1) OffsetPoint(0, dx, dy);
  // The centre is refreshed from the same bounds point that TMyRectangle::GetCentre reads.
  GetBoundsPoint(4, Centre);
}

void TMyPolygon::DrawResizeOutline(TCanvas& Canvas, TPoint FromPoint, TPoint ToPoint) {
  const int a = HandleIndex, n = GetPointCount();
  // A handle index outside the points draws nothing.
  if (a < 0 || a >= n) return;
  const long double dx = (long double)ToPoint.X - FromPoint.X, dy = (long double)ToPoint.Y - FromPoint.Y;
  auto moved = [&](int i) {
    const TMyPoint s = ScreenPointOf(i);
    // The dragged vertex's screen position is shifted by the drag delta and rounded to whole
    // pixels.
    return TPoint{Round(s.X + dx), Round(s.Y + dy)};
  };
  auto line = [&](TPoint from, int to) {
    const TPoint q = RoundedScreenPoint(to);
    Canvas.MoveTo(from.X, from.Y);
    Canvas.LineTo(q.X, q.Y);
  };
  // A moved start vertex shows both of its real neighbours.
  if (a >= 1) {
    line(moved(a), a - 1);
    // When the closing copy is dragged, a line from the moved start to point 1 is added, so both
    // real neighbours of the start vertex show.
    if (a == n - 1 && n > 1) line(moved(0), 1);
  }
  if (a + 1 < n) {
    line(moved(a), a + 1);
    // When the start is dragged, a line from the moved closing copy to point n - 2 is added.
    if (a == 0 && n > 1) line(moved(n - 1), n - 2);
  }
}

void TMyPolygon::Draw(TCanvas& Canvas) {
  PrepareCanvas(Canvas);
  const TArrPoint pts = RoundedScreenPoints();
  // The stored points already end on the repeated start, so they are passed as they are to be
  // filled as a closed outline.
  if (!pts.empty()) FillOutline(Canvas, pts, static_cast<int>(pts.size()), true);
  DrawInfoText(Canvas);
}

bool TMyPolygon::PointInShape(TCanvas&, TPoint P) {
  if (Points.empty()) return false;
  // Fewer than one point returns early, so a region is only built from real points.
  const std::unique_ptr<TRegion> region = CreatePolygonRgn(RoundedScreenPoints(), ALTERNATE);
  return region && PtInRegion(*region, P.X, P.Y);
}

int64_t TMyPolygon::CountAreaPixels() const {
  if (Points.empty()) return 0;
  // Counted on a copy moved to the box's origin: moving the shape itself there and
  // back could leave its points off by a rounding step.
  TMyPoint lt;
  // Model points are used here, not screen points, so the count is taken at zoom 1.
  GetLeftTop(lt);
  TArrPoint outline;
  outline.reserve(Points.size());
  for (int i = 0; i < GetPointCount(); ++i) {
    TMyPoint p;
    GetPoint(i, p);
    outline.push_back(RoundPoint(TMyPoint{p.X - lt.X, p.Y - lt.Y}));
  }
  const int w = Round(GetWidth()), h = Round(GetHeight());
  // A box that rounds to no width or no height has no area.
  if (w <= 0 || h <= 0) return 0;
  // Beyond 2^24 pixels the shoelace area is used instead. For example, 5000 by 4000 (20,000,000
  // pixels) uses the shoelace sum, while 4096 by 4096 is exactly 2^24 and is still counted.
  if (int64_t(w) * h > kMaxCountedPixels) return EnclosedArea(outline);
  return CountDrawnPixels(outline, w, h);
}

void TMyPolygon::UpdateInfo(std::string& Text) {
  const long double count = static_cast<long double>(CountAreaPixels());
  const long double R = CAD() ? CAD()->Ratio() : 1.0;
  const long double p = ScreenPixelsPerInch();
  // The pixel count is scaled by the square of the ratio and divided by the square of the density.
  // For example, 9216 pixels at 96 ppi with ratio 1 give 1 inch2, so 645.16 mm2.
  const long double inch2 = R * R / (p * p) * count;
  const long double mm2 = inch2 * 25.4L * 25.4L;
  long double v = 0;
  const char* unit = "";
  // Without a control the unit defaults to millimetres. The pixel unit applies only the squared
  // ratio, with no density.
  switch (CAD() ? CAD()->TheUNIT() : mm) {
    case pixel: v = count * R * R; unit = "pixel(s)2"; break;
    case mm: v = mm2; unit = "mm2"; break;
    case cm: v = mm2 / 100; unit = "cm2"; break;
    case dm: v = mm2 / 10000; unit = "dm2"; break;
    case m: v = mm2 / 1000000; unit = "m2"; break;
    case inch: v = inch2; unit = "inch2"; break;
  }
  Text = "Area=" + FormatFixed(v, 9, 2) + unit;
  SetInfo(Text);
}
