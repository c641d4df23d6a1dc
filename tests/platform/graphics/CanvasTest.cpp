// The canvas checked pixel by pixel on small images. Text is checked by geometry
// only (extents and the boxes of inked pixels), never by glyph shapes.
#include "graphics/Canvas.h"

#include "graphics/Bitmap.h"
#include "graphics/CanvasDetail.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "AllocatedBytes.h"

namespace {

struct Surface {
  TQImageTarget target;
  TCanvas canvas;
  Surface(int w, int h) : target(w, h), canvas(&target) {}
  const QImage& Image() {
    canvas.ReleaseDevice();
    return target.Image();
  }
  TColor At(int x, int y) {
    QRgb p = Image().pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
  }
  // Pixels that are not white, as a picture: '#' for every inked pixel.
  std::vector<std::string> Picture() {
    const QImage& img = Image();
    std::vector<std::string> rows;
    for (int y = 0; y < img.height(); ++y) {
      std::string row;
      for (int x = 0; x < img.width(); ++x) row += (img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? '.' : '#';
      rows.push_back(row);
    }
    return rows;
  }
  // Box of the pixels that differ from white (inclusive), or empty.
  QRect Inked() { return InkedWhere([](QRgb p) { return (p & 0xFFFFFF) != 0xFFFFFF; }); }
  QRect InkedIn(TColor c) {
    QRgb want = qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF;
    return InkedWhere([want](QRgb p) { return (p & 0xFFFFFF) == want; });
  }
  template <class F>
  QRect InkedWhere(F test) {
    const QImage& img = Image();
    QRect box;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (test(img.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
  }
  int Count(TColor c) {
    const QImage& img = Image();
    QRgb want = qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == want;
    return n;
  }
};

void Noise(QImage& img) {
  QRandomGenerator rng(42);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, 0xFF000000u | (rng.generate() & 0xFFFFFF));
}

bool AllOpaque(const QImage& img) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(img.pixel(x, y)) != 0xFF) return false;
  return true;
}

// Counts painter openings and closings.
class CountingTarget : public TQImageTarget {
 public:
  CountingTarget() : TQImageTarget(20, 20) {}
  QPaintDevice* BeginCanvasPaint() override {
    ++Begins;
    return TQImageTarget::BeginCanvasPaint();
  }
  void EndCanvasPaint() override { ++Ends; }
  int Begins = 0, Ends = 0;
};

}  // namespace

TEST(CanvasTest, OpensTheDeviceLazilyAndReleasesIt) {
  CountingTarget target;
  {
    TCanvas canvas(&target);
    canvas.Pen().SetColor(clRed);
    canvas.Brush().SetStyle(bsClear);
    canvas.SetViewportOrg(2, 2);
    canvas.TextExtent("abc");
    EXPECT_EQ(target.Begins, 0);
    canvas.MoveTo(0, 0);
    canvas.LineTo(5, 0);
    canvas.LineTo(5, 5);
    EXPECT_EQ(target.Begins, 1);
    EXPECT_TRUE(canvas.HandleAllocated());
    canvas.ReleaseDevice();
    EXPECT_EQ(target.Ends, 1);
    EXPECT_FALSE(canvas.HandleAllocated());
    // State survives a release: the viewport origin still applies.
    canvas.LineTo(5, 8);
    EXPECT_EQ(target.Begins, 2);
    const QImage& img = target.Image();
    EXPECT_EQ(img.pixel(7, 2), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(7, 9), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(7, 10), qRgb(255, 255, 255));
  }
  EXPECT_EQ(target.Ends, 2);  // the destructor released the open painter
}

TEST(CanvasTest, EmptyTargetDrawsNothing) {
  TQImageTarget target(0, 0);
  TCanvas canvas(&target);
  canvas.Rectangle(0, 0, 10, 10);
  canvas.TextOut(0, 0, "x");
  EXPECT_EQ(canvas.Pixel(0, 0), clNone);
  EXPECT_FALSE(canvas.HandleAllocated());
}

TEST(CanvasTest, RectangleKeepsInsideRightAndBottomEdges) {
  Surface s(12, 10);
  s.canvas.Brush().SetColor(clRed);
  s.canvas.Rectangle(2, 2, 8, 6);
  std::vector<std::string> want = {
      "............",  //
      "............",  //
      "..######....",  //
      "..######....",  //
      "..######....",  //
      "..######....",  //
      "............",  //
  };
  std::vector<std::string> got = s.Picture();
  for (size_t y = 0; y < want.size(); ++y) EXPECT_EQ(got[y], want[y]) << "row " << y;
  EXPECT_EQ(s.At(2, 2), clBlack);
  EXPECT_EQ(s.At(7, 5), clBlack);
  EXPECT_EQ(s.At(3, 3), clRed);
  EXPECT_EQ(s.At(6, 4), clRed);
  EXPECT_EQ(s.Count(clRed), 4 * 2);
}

TEST(CanvasTest, NullPenFillsOnePixelLessEachWay) {
  Surface s(12, 10);
  s.canvas.Pen().SetStyle(psClear);
  s.canvas.Brush().SetColor(clBlue);
  s.canvas.Rectangle(2, 2, 8, 6);
  EXPECT_EQ(s.InkedIn(clBlue), QRect(QPoint(2, 2), QPoint(6, 4)));
  EXPECT_EQ(s.Inked(), s.InkedIn(clBlue));
}

TEST(CanvasTest, FillAndFrameRectUseTheBrushOnly) {
  Surface s(12, 10);
  s.canvas.Pen().SetColor(clLime);
  s.canvas.Brush().SetColor(clRed);
  s.canvas.FillRect(Rect(1, 1, 5, 4));
  EXPECT_EQ(s.InkedIn(clRed), QRect(QPoint(1, 1), QPoint(4, 3)));
  s.canvas.Brush().SetColor(clBlue);
  s.canvas.FrameRect(Rect(6, 1, 11, 8));
  EXPECT_EQ(s.InkedIn(clBlue), QRect(QPoint(6, 1), QPoint(10, 7)));
  EXPECT_EQ(s.At(8, 4), clWhite);
  EXPECT_EQ(s.Count(clBlue), 5 * 2 + 5 * 2);
  EXPECT_EQ(s.Count(clLime), 0);
  // A clear brush fills nothing.
  s.canvas.Brush().SetStyle(bsClear);
  s.canvas.FillRect(Rect(0, 0, 12, 10));
  EXPECT_EQ(s.Count(clBlue), 20);
}

TEST(CanvasTest, EllipseAndPolygonBounds) {
  Surface s(30, 20);
  s.canvas.Ellipse(2, 3, 14, 11);
  EXPECT_EQ(s.Inked(), QRect(QPoint(2, 3), QPoint(13, 10)));

  Surface p(30, 20);
  p.canvas.Pen().SetStyle(psClear);
  p.canvas.Brush().SetColor(clBlack);
  p.canvas.Polygon({{2, 2}, {8, 2}, {8, 6}, {2, 6}});
  EXPECT_EQ(p.Inked(), QRect(QPoint(2, 2), QPoint(7, 5)));
  // With a pen the outline runs through the vertices themselves.
  Surface q(30, 20);
  q.canvas.Polygon({{2, 2}, {8, 2}, {8, 6}, {2, 6}});
  EXPECT_EQ(q.Inked(), QRect(QPoint(2, 2), QPoint(8, 6)));
}

TEST(CanvasTest, LineToLeavesOutTheLastPixel) {
  struct Case {
    int x0, y0, x1, y1;
  } cases[] = {{2, 5, 12, 5}, {12, 5, 2, 5}, {5, 1, 5, 11}, {5, 11, 5, 1}, {1, 1, 11, 11}, {11, 1, 1, 11}, {2, 3, 13, 8}};
  for (const Case& c : cases) {
    Surface s(16, 14);
    s.canvas.MoveTo(c.x0, c.y0);
    s.canvas.LineTo(c.x1, c.y1);
    EXPECT_EQ(s.At(c.x0, c.y0), clBlack) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    EXPECT_EQ(s.At(c.x1, c.y1), clWhite) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    EXPECT_EQ(s.Count(clBlack), std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0)));
    EXPECT_EQ(s.canvas.PenPos(), Point(c.x1, c.y1));
  }
}

TEST(CanvasTest, LinesAtTheEdgesOfTheIntegerRangeDrawNothingHere) {
  // Far off the picture, where one more pixel would leave the integer range.
  const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
  struct Case {
    int x0, y0, x1, y1;
  } cases[] = {{big - 5, 3, big, 3}, {big, 3, big - 5, 3}, {3, big - 4, 3, big}, {small, 3, small + 5, 3},
               {3, small + 5, 3, small}, {big - 3, big - 3, big, big}, {small, small, small + 3, small + 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
    Surface s(16, 14);
    s.canvas.MoveTo(c.x0, c.y0);
    s.canvas.LineTo(c.x1, c.y1);
    const TPoint poly[3] = {Point(c.x0, c.y0), Point(c.x1, c.y1), Point(c.x0, c.y1)};
    s.canvas.Polyline(poly, 3);
    EXPECT_EQ(s.Count(clBlack), 0);
    EXPECT_EQ(s.canvas.PenPos(), Point(c.x1, c.y1));
  }
}

TEST(CanvasTest, XorTwiceRestoresEveryPixel) {
  using Draw = std::function<void(TCanvas&)>;
  std::vector<std::pair<const char*, Draw>> draws = {
      {"rubber band rectangle",
       [](TCanvas& c) {
         c.Brush().SetStyle(bsClear);
         c.Pen().SetColor(clWhite);
         c.Pen().SetStyle(psDot);
         c.Pen().SetMode(pmXor);
         c.Rectangle(3, 4, 37, 29);
       }},
      {"outline by LineTo",
       [](TCanvas& c) {
         c.Pen().SetMode(pmXor);
         c.Pen().SetColor(clWhite);
         c.MoveTo(2, 2);
         c.LineTo(30, 2);
         c.LineTo(30, 20);
         c.LineTo(2, 20);
         c.LineTo(2, 2);
       }},
      {"filled polygon and ellipse",
       [](TCanvas& c) {
         c.Pen().SetMode(pmXor);
         c.Pen().SetColor(clYellow);
         c.Brush().SetColor(clTeal);
         c.Polygon({{5, 5}, {35, 8}, {20, 28}});
         c.Ellipse(1, 1, 25, 17);
       }},
      {"wide pen polyline",
       [](TCanvas& c) {
         c.Pen().SetMode(pmXor);
         c.Pen().SetWidth(3);
         c.Pen().SetColor(clAqua);
         c.Polyline({{3, 3}, {35, 10}, {8, 27}, {30, 28}});
       }},
      {"not-xor hover mark",
       [](TCanvas& c) {
         c.Pen().SetWidth(2);
         c.Pen().SetColor(clRed);
         c.Pen().SetMode(pmNotXor);
         c.Brush().SetStyle(bsClear);
         c.Rectangle(10, 10, 20, 20);
       }},
      {"inverting pen", [](TCanvas& c) {
         c.Pen().SetMode(pmNot);
         c.Brush().SetStyle(bsClear);
         c.Ellipse(4, 4, 36, 26);
       }},
  };
  for (auto& [name, draw] : draws) {
    Surface s(40, 30);
    Noise(s.target.Image());
    QImage before = s.target.Image().copy();
    draw(s.canvas);
    EXPECT_NE(s.Image(), before) << name;
    EXPECT_TRUE(AllOpaque(s.Image())) << name;
    draw(s.canvas);
    EXPECT_EQ(s.Image(), before) << name;
    EXPECT_TRUE(AllOpaque(s.Image())) << name;
  }
}

TEST(CanvasTest, XorOutlineDrawsEveryCornerOnce) {
  Surface s(12, 10);
  s.canvas.Pen().SetMode(pmXor);
  s.canvas.Pen().SetColor(clWhite);  // white on white XORs to black
  s.canvas.Brush().SetStyle(bsClear);
  s.canvas.Rectangle(1, 1, 11, 9);
  EXPECT_EQ(s.Count(clBlack), 2 * 10 + 2 * 6);
  EXPECT_EQ(s.At(1, 1), clBlack);
  EXPECT_EQ(s.At(10, 8), clBlack);
}

TEST(CanvasTest, PenModes) {
  const TColor ground = RGB(0x80, 0x40, 0x20);
  const TColor pen = RGB(0xF0, 0x0F, 0xAA);
  struct Case {
    TPenMode mode;
    TColor expect;
  } cases[] = {
      {pmCopy, pen},
      {pmBlack, clBlack},
      {pmWhite, clWhite},
      {pmNop, ground},
      {pmNot, RGB(0x7F, 0xBF, 0xDF)},
      {pmXor, RGB(0x80 ^ 0xF0, 0x40 ^ 0x0F, 0x20 ^ 0xAA)},
      {pmNotXor, RGB(~(0x80 ^ 0xF0) & 0xFF, ~(0x40 ^ 0x0F) & 0xFF, ~(0x20 ^ 0xAA) & 0xFF)},
      {pmNotCopy, RGB(0x0F, 0xF0, 0x55)},
      {pmMerge, RGB(0xF0, 0x4F, 0xAA)},
      {pmMask, RGB(0x80, 0x00, 0x20)},
  };
  for (const Case& c : cases) {
    Surface s(10, 10);
    s.canvas.Brush().SetColor(ground);
    s.canvas.FillRect(Rect(0, 0, 10, 10));
    s.canvas.Pen().SetColor(pen);
    s.canvas.Pen().SetMode(c.mode);
    s.canvas.MoveTo(1, 5);
    s.canvas.LineTo(9, 5);
    EXPECT_EQ(s.At(4, 5), c.expect) << "mode " << int(c.mode);
    EXPECT_EQ(s.At(4, 4), ground) << "mode " << int(c.mode);
    EXPECT_TRUE(AllOpaque(s.Image()));
  }
}

TEST(CanvasTest, WidePensCentreOnTheLine) {
  Surface s(20, 12);
  s.canvas.Pen().SetWidth(3);
  s.canvas.MoveTo(5, 5);
  s.canvas.LineTo(15, 5);
  QRect ink = s.Inked();
  EXPECT_EQ(ink.top(), 4);
  EXPECT_EQ(ink.bottom(), 6);
  EXPECT_EQ(s.At(10, 4), clBlack);
  EXPECT_EQ(s.At(10, 6), clBlack);
}

TEST(CanvasTest, InsideFrameKeepsWidePensInsideTheBox) {
  for (int width : {2, 3, 4, 5}) {
    Surface inside(30, 30), centred(30, 30);
    for (auto* s : {&inside, &centred}) {
      s->canvas.Pen().SetWidth(width);
      s->canvas.Brush().SetStyle(bsClear);
    }
    inside.canvas.Pen().SetStyle(psInsideFrame);
    inside.canvas.Rectangle(5, 5, 25, 20);
    centred.canvas.Rectangle(5, 5, 25, 20);
    EXPECT_EQ(inside.Inked(), QRect(QPoint(5, 5), QPoint(24, 19))) << width;
    if (width % 2 == 1) {
      int h = width / 2;
      EXPECT_EQ(centred.Inked(), QRect(QPoint(5 - h, 5 - h), QPoint(24 + h, 19 + h))) << width;
    }
    Surface e(30, 30);
    e.canvas.Pen().SetWidth(width);
    e.canvas.Pen().SetStyle(psInsideFrame);
    e.canvas.Ellipse(5, 5, 25, 20);
    EXPECT_TRUE(QRect(QPoint(5, 5), QPoint(24, 19)).contains(e.Inked())) << width;
  }
}

TEST(CanvasTest, DashesOnlyForThinPensAndBackgroundFillsTheGaps) {
  Surface s(30, 6);
  s.canvas.Pen().SetStyle(psDot);
  s.canvas.Brush().SetStyle(bsClear);
  s.canvas.MoveTo(0, 1);
  s.canvas.LineTo(24, 1);
  EXPECT_EQ(s.Picture()[1], "###...###...###...###.........");
  // An opaque background (a solid brush) fills the gaps with the brush colour.
  s.canvas.Brush().SetColor(clRed);
  s.canvas.MoveTo(0, 3);
  s.canvas.LineTo(12, 3);
  EXPECT_EQ(s.At(1, 3), clBlack);
  EXPECT_EQ(s.At(4, 3), clRed);
  // Wide pens draw solid whatever their style.
  Surface w(30, 8);
  w.canvas.Pen().SetStyle(psDash);
  w.canvas.Pen().SetWidth(2);
  w.canvas.MoveTo(1, 4);
  w.canvas.LineTo(29, 4);
  for (int x = 2; x < 28; ++x) EXPECT_EQ(w.At(x, 4), clBlack) << x;
}

TEST(CanvasTest, HatchesAreDeviceAlignedAndHonourTheBackgroundMode) {
  Surface s(32, 16);
  s.canvas.Pen().SetStyle(psClear);
  s.canvas.Brush().SetColor(clBlue);
  s.canvas.Brush().SetStyle(bsHorizontal);
  s.canvas.Rectangle(0, 0, 33, 17);
  // One line every 8 rows, the same rows whatever the rectangle's origin.
  EXPECT_EQ(s.Count(clBlue), 2 * 32);
  s.canvas.Brush().SetColor(clRed);
  s.canvas.Brush().SetStyle(bsHorizontal);
  s.canvas.Rectangle(5, 1, 33, 17);
  EXPECT_EQ(s.Count(clRed), 2 * 27);
  EXPECT_EQ(s.Count(clBlue), 2 * 5);
  EXPECT_EQ(s.Count(clWhite), 32 * 16 - 64);
  // OPAQUE fills the gaps with the background colour.
  s.canvas.SetBkMode(OPAQUE);
  s.canvas.SetBkColor(clLime);
  s.canvas.FillRect(Rect(0, 0, 32, 16));
  EXPECT_EQ(s.Count(clLime), 32 * 14);
  EXPECT_EQ(s.Count(clRed), 64);
  for (TBrushStyle style : {bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross}) {
    Surface h(16, 16);
    h.canvas.Brush().SetColor(clBlack);
    h.canvas.Brush().SetStyle(style);
    h.canvas.FillRect(Rect(0, 0, 16, 16));
    int n = h.Count(clBlack);
    EXPECT_GT(n, 0) << int(style);
    EXPECT_LT(n, 16 * 16 / 2) << int(style);
  }
}

TEST(CanvasTest, BrushChangesResetTheBackgroundMode) {
  Surface s(4, 4);
  EXPECT_EQ(s.canvas.GetBkMode(), OPAQUE);
  s.canvas.Brush().SetStyle(bsClear);
  EXPECT_EQ(s.canvas.GetBkMode(), TRANSPARENT);
  s.canvas.SetBkMode(OPAQUE);
  EXPECT_EQ(s.canvas.GetBkMode(), OPAQUE);
  s.canvas.Brush().SetColor(clRed);
  EXPECT_EQ(s.canvas.GetBkMode(), OPAQUE);
  EXPECT_EQ(s.canvas.GetBkColor(), clRed);
}

TEST(CanvasTest, RegionFillFollowsTheFillRule) {
  std::vector<TPoint> star = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
  for (int mode : {ALTERNATE, WINDING}) {
    Surface s(100, 100);
    auto region = CreatePolygonRgn(star, mode);
    EXPECT_TRUE(s.canvas.FillRgn(*region, clBlack));
    EXPECT_EQ(s.At(50, 45), mode == WINDING ? clBlack : clWhite);
    EXPECT_EQ(s.At(50, 10), clBlack);
    // Every pixel filled is a pixel the region contains, and back.
    const QImage& img = s.Image();
    int mismatches = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        mismatches += ((img.pixel(x, y) & 0xFFFFFF) == 0) != PtInRegion(*region, x, y);
    EXPECT_EQ(mismatches, 0) << mode;
    // The same polygon drawn with Polygon and no pen fills the same pixels.
    Surface p(100, 100);
    p.canvas.SetPolyFillMode(mode);
    p.canvas.Pen().SetStyle(psClear);
    p.canvas.Brush().SetColor(clBlack);
    p.canvas.Polygon(star);
    EXPECT_EQ(p.Image(), s.Image()) << mode;
  }
}

TEST(CanvasTest, FrameRgnDrawsInsideTheRegion) {
  Surface s(20, 20);
  auto region = CreateRectRgn(2, 2, 12, 10);
  TBrush brush;
  brush.SetColor(clRed);
  s.canvas.FrameRgn(*region, brush, 2, 1);
  EXPECT_EQ(s.InkedIn(clRed), QRect(QPoint(2, 2), QPoint(11, 9)));
  EXPECT_EQ(s.At(3, 5), clRed);
  EXPECT_EQ(s.At(4, 5), clWhite);
  EXPECT_EQ(s.At(6, 2), clRed);
  EXPECT_EQ(s.At(6, 3), clWhite);
}

// The kind and box a clip reports are those of its region of pixels, whether the
// clip is a rectangle of whole pixels (told without rasterizing it) or not, and
// wherever it lies: beyond the window regions are rasterised in, it is cut as they are.
TEST(CanvasTest, ClipKindAndBoxAreThoseOfTheRegion) {
  const struct {
    TRect Clip;
    TPoint Origin;  // viewport origin
    bool Exclude;   // the rectangle is taken out of a clip of the whole surface
  } cases[] = {
      {Rect(2, 3, 9, 7), {0, 0}, false},
      {Rect(2, 3, 9, 7), {-5, 4}, false},
      {Rect(30, 30, 40, 40), {0, 0}, false},  // beyond the surface
      {Rect(4, 4, 4, 9), {0, 0}, false},      // no width
      {Rect(-40000, 5, -39990, 9), {0, 0}, false},
      {Rect(32760, 5, 32790, 9), {0, 0}, false},
      {Rect(-33000, -33000, 33000, 33000), {0, 0}, false},
      {Rect(5, 5, 10, 10), {0, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Clip.Left << "," << c.Clip.Top << "," << c.Clip.Right << ","
                                    << c.Clip.Bottom << (c.Exclude ? " excluded" : ""));
    Surface s(20, 20);
    s.canvas.SetViewportOrg(c.Origin.X, c.Origin.Y);
    const int kind = c.Exclude ? s.canvas.ExcludeClipRect(c.Clip.Left, c.Clip.Top, c.Clip.Right, c.Clip.Bottom)
                               : s.canvas.IntersectClipRect(c.Clip.Left, c.Clip.Top, c.Clip.Right, c.Clip.Bottom);
    // The same clip as a region in device pixels, worked out by rasterizing it.
    QPainterPath path;
    if (c.Exclude) {
      QPainterPath hole;
      hole.addRect(QRectF(c.Clip.Left, c.Clip.Top, c.Clip.Right - c.Clip.Left, c.Clip.Bottom - c.Clip.Top));
      path.addRect(QRectF(0, 0, 20, 20));
      path = path.subtracted(hole.translated(c.Origin.X, c.Origin.Y));
    } else {
      path.addRect(QRectF(c.Clip.Left + c.Origin.X, c.Clip.Top + c.Origin.Y, c.Clip.Right - c.Clip.Left,
                          c.Clip.Bottom - c.Clip.Top));
    }
    const TRegion region(path);
    EXPECT_EQ(kind, region.Kind());
    // The box is what of the clip lies on the surface.
    const QRect pixels = region.ToQRegion().boundingRect() & QRect(0, 0, 20, 20);
    TRect box;
    EXPECT_EQ(s.canvas.GetClipBox(box), pixels.isEmpty() ? NULLREGION : region.Kind());
    const TRect expected = pixels.isEmpty() ? TRect{} : Rect(pixels.left() - c.Origin.X, pixels.top() - c.Origin.Y,
                                                          pixels.right() + 1 - c.Origin.X, pixels.bottom() + 1 - c.Origin.Y);
    EXPECT_EQ(box, expected);
  }
}

// A paint's system clip holds under every clip selected during it, and taking the
// clipping away leaves it, as a window's update region does.
TEST(CanvasTest, TheSystemClipOutlastsTheClipsSelectedUnderIt) {
  Surface s(20, 20);
  s.canvas.SetViewportOrg(2, 1);
  const QRect part(4, 3, 9, 6);  // device pixels 4..12 x 3..8
  s.canvas.SetSystemClip(&part);
  EXPECT_EQ(s.canvas.ClipRect(), Rect(2, 2, 11, 8));
  auto region = CreateRectRgn(0, 0, 5, 20);  // device 2..6 across
  EXPECT_EQ(s.canvas.SelectClipRgn(region.get()), SIMPLEREGION);
  s.canvas.Brush().SetColor(clRed);
  s.canvas.FillRect(Rect(-5, -5, 30, 30));
  EXPECT_EQ(s.InkedIn(clRed), QRect(QPoint(4, 3), QPoint(6, 8)));
  EXPECT_EQ(s.canvas.SelectClipRgn(nullptr), SIMPLEREGION);
  s.canvas.Brush().SetColor(clBlue);
  s.canvas.FillRect(Rect(-5, -5, 30, 30));
  EXPECT_EQ(s.InkedIn(clBlue), QRect(QPoint(4, 3), QPoint(12, 8)));
  // Without it, the clipping goes again.
  s.canvas.SetSystemClip(nullptr);
  s.canvas.SelectClipRgn(nullptr);
  s.canvas.Brush().SetColor(clGreen);
  s.canvas.FillRect(Rect(-5, -5, 30, 30));
  EXPECT_EQ(s.Count(clGreen), 400);
}

TEST(CanvasTest, ClipRegionLimitsDrawing) {
  Surface s(20, 20);
  auto region = CreateRectRgn(5, 5, 15, 12);
  EXPECT_EQ(s.canvas.SelectClipRgn(region.get()), SIMPLEREGION);
  EXPECT_EQ(s.canvas.ClipRect(), Rect(5, 5, 15, 12));
  EXPECT_TRUE(s.canvas.PtVisible(5, 5));
  EXPECT_FALSE(s.canvas.PtVisible(15, 5));
  s.canvas.Brush().SetColor(clBlack);
  s.canvas.FillRect(Rect(0, 0, 20, 20));
  EXPECT_EQ(s.Inked(), QRect(QPoint(5, 5), QPoint(14, 11)));
  s.canvas.IntersectClipRect(0, 0, 8, 8);
  EXPECT_EQ(s.canvas.ClipRect(), Rect(5, 5, 8, 8));
  s.canvas.Brush().SetColor(clRed);
  s.canvas.FillRect(Rect(0, 0, 20, 20));
  EXPECT_EQ(s.InkedIn(clRed), QRect(QPoint(5, 5), QPoint(7, 7)));
  s.canvas.SelectClipRgn(nullptr);
  EXPECT_EQ(s.canvas.ClipRect(), Rect(0, 0, 20, 20));
  s.canvas.Brush().SetColor(clBlue);
  s.canvas.FillRect(Rect(0, 0, 20, 20));
  EXPECT_EQ(s.Count(clBlue), 400);

  // A polygon clip takes exactly the pixels its region holds.
  Surface p(40, 40);
  std::vector<TPoint> tri = {{3, 3}, {37, 10}, {12, 36}};
  auto poly = CreatePolygonRgn(tri, ALTERNATE);
  p.canvas.SelectClipRgn(poly.get());
  p.canvas.Brush().SetColor(clBlack);
  p.canvas.FillRect(Rect(0, 0, 40, 40));
  const QImage& img = p.Image();
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ((img.pixel(x, y) & 0xFFFFFF) == 0, PtInRegion(*poly, x, y)) << x << "," << y;
}

// A clip of whole pixels goes to the painter as a rectangle; what is drawn under it
// is what the same clip drawn as a figure (a rectangle with a point on one side)
// lets through, for images, fills and lines, also under a moved viewport.
TEST(CanvasTest, RectangleClipsPaintWhatTheSameFigureClipPaints) {
  QImage picture(30, 20, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x * 8, y * 12, (x * y) & 0xFF));
  for (const TPoint offset : {TPoint{0, 0}, TPoint{-3, 4}}) {
    std::vector<QImage> results;
    for (const bool figure : {false, true}) {
      Surface s(48, 40);
      s.canvas.SetViewportOrg(offset.X, offset.Y);
      std::vector<TPoint> corners = {{6, 5}, {31, 5}, {31, 27}, {6, 27}};
      if (figure) corners.insert(corners.begin() + 1, TPoint{18, 5});
      auto region = CreatePolygonRgn(corners, WINDING);
      const int kind = s.canvas.SelectClipRgn(region.get());
      if (!figure) {
        EXPECT_EQ(kind, SIMPLEREGION);
      }
      s.canvas.Draw(2, 1, picture);
      s.canvas.Brush().SetColor(clRed);
      s.canvas.Ellipse(20, 15, 44, 36);
      s.canvas.Pen().SetColor(clBlue);
      s.canvas.MoveTo(0, 39);
      s.canvas.LineTo(47, 0);
      results.push_back(s.Image().copy());
    }
    EXPECT_EQ(results[0], results[1]) << offset.X << "," << offset.Y;
  }
}

// 24- and 32-bit pictures copied unscaled onto 32-bit pixels are written in place;
// every byte must be the one Qt's painter writes (32-bit ones with whatever their
// alpha byte holds), under clips, moved viewports, parts of the picture and places
// partly off the device.
TEST(CanvasTest, PicturesCopiedInPlaceWriteThePaintersBytes) {
  QImage picture24(30, 20, QImage::Format_BGR888), picture32(30, 20, QImage::Format_RGB32);
  for (int y = 0; y < picture24.height(); ++y)
    for (int x = 0; x < picture24.width(); ++x) {
      picture24.setPixel(x, y, qRgb(x * 8, y * 12, (x * y) & 0xFF));
      reinterpret_cast<uint32_t*>(picture32.scanLine(y))[x] = uint32_t(x * y * 7) << 24 | qRgb(y * 12, x * 8, 77);
    }
  struct Case {
    TPoint Offset, At;
    TRect Clip, Part;  // an empty clip: none; an empty part: the whole picture
  };
  const Case cases[] = {{{0, 0}, {2, 1}, {}, {}},
                        {{-3, 4}, {5, 2}, {6, 5, 31, 27}, {}},
                        {{0, 0}, {-7, -5}, {}, {}},
                        {{2, 0}, {30, 28}, {0, 0, 40, 36}, {}},
                        {{1, -2}, {4, 6}, {8, 0, 20, 30}, {3, 2, 21, 15}}};
  for (const QImage* picture : {&picture24, &picture32}) {
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.At.X) + "," + std::to_string(c.At.Y) + " format " + std::to_string(format) +
                     " picture " + std::to_string(picture->depth()));
        TQImageTarget target(48, 40, format);
        target.Image().fill(0xFF336699u);
        QImage expected = target.Image().copy();
        {
          TCanvas canvas(&target);
          canvas.SetViewportOrg(c.Offset.X, c.Offset.Y);
          std::unique_ptr<TRegion> region;
          if (c.Clip.Right > c.Clip.Left) {
            region = CreateRectRgn(c.Clip.Left, c.Clip.Top, c.Clip.Right, c.Clip.Bottom);
            canvas.SelectClipRgn(region.get());
          }
          if (c.Part.Right > c.Part.Left) {
            const TRect part = c.Part;
            canvas.CopyRect(Rect(c.At.X, c.At.Y, c.At.X + part.Right - part.Left, c.At.Y + part.Bottom - part.Top),
                            *picture, part);
          } else {
            canvas.Draw(c.At.X, c.At.Y, *picture);
          }
          canvas.ReleaseDevice();
        }
        QPainter painter(&expected);
        // The viewport moves the clip region with what is drawn.
        painter.translate(c.Offset.X, c.Offset.Y);
        if (c.Clip.Right > c.Clip.Left)
          painter.setClipRect(QRect(QPoint(c.Clip.Left, c.Clip.Top), QPoint(c.Clip.Right - 1, c.Clip.Bottom - 1)));
        if (c.Part.Right > c.Part.Left)
          painter.drawImage(QPoint(c.At.X, c.At.Y), *picture,
                            QRect(QPoint(c.Part.Left, c.Part.Top), QPoint(c.Part.Right - 1, c.Part.Bottom - 1)));
        else
          painter.drawImage(QPoint(c.At.X, c.At.Y), *picture);
        painter.end();
        const size_t rowBytes = size_t(4 * expected.width());
        for (int y = 0; y < expected.height(); ++y)
          ASSERT_EQ(std::memcmp(target.Image().constScanLine(y), expected.constScanLine(y), rowBytes), 0)
              << "row " << y;
      }
    }
  }
}

TEST(CanvasTest, WorldTransformTurnsShapes) {
  Surface s(40, 40);
  EXPECT_FALSE(s.canvas.SetWorldTransform(XFORM{0, 1, -1, 0, 30, 5}));  // compatible mode refuses
  EXPECT_EQ(s.canvas.SetGraphicsMode(GM_ADVANCED), GM_COMPATIBLE);
  // A quarter turn clockwise on the screen, then moved right by 30.
  ASSERT_TRUE(s.canvas.SetWorldTransform(XFORM{0, 1, -1, 0, 30, 5}));
  s.canvas.Pen().SetStyle(psClear);
  s.canvas.Brush().SetColor(clBlack);
  s.canvas.Rectangle(0, 0, 21, 9);  // fills (0,0)-(20,8) exclusive: 20 x 8
  EXPECT_EQ(s.Inked(), QRect(22, 5, 8, 20));
  EXPECT_EQ(s.canvas.LPtoDP(Point(10, 0)), Point(30, 15));
  EXPECT_EQ(s.canvas.DPtoLP(Point(30, 15)), Point(10, 0));
  XFORM x;
  s.canvas.GetWorldTransform(x);
  EXPECT_EQ(x, (XFORM{0, 1, -1, 0, 30, 5}));
  EXPECT_EQ(s.canvas.SetGraphicsMode(GM_COMPATIBLE), 0);  // not with a turned world
  XFORM shift{1, 0, 0, 1, 1, 0};
  EXPECT_TRUE(s.canvas.ModifyWorldTransform(&shift, MWT_LEFTMULTIPLY));
  EXPECT_EQ(s.canvas.LPtoDP(Point(0, 0)), Point(30, 6));
  EXPECT_TRUE(s.canvas.ModifyWorldTransform(nullptr, MWT_IDENTITY));
  EXPECT_EQ(s.canvas.SetGraphicsMode(GM_COMPATIBLE), GM_ADVANCED);
}

TEST(CanvasTest, ViewportOriginMovesDrawingNotCoordinates) {
  Surface s(20, 20);
  s.canvas.SetViewportOrg(-10, -5);
  s.canvas.Pen().SetStyle(psClear);
  s.canvas.Brush().SetColor(clBlack);
  s.canvas.Rectangle(10, 5, 16, 10);
  EXPECT_EQ(s.Inked(), QRect(QPoint(0, 0), QPoint(4, 3)));
  s.canvas.SetPixel(12, 12, clRed);
  EXPECT_EQ(s.At(2, 7), clRed);
  EXPECT_EQ(s.canvas.Pixel(12, 12), clRed);
  EXPECT_EQ(s.canvas.ClipRect(), Rect(10, 5, 30, 25));
}

TEST(CanvasTest, PixelsReadAndWrite) {
  Surface s(5, 5);
  s.canvas.SetPixel(1, 2, RGB(1, 2, 3));
  EXPECT_EQ(s.canvas.Pixel(1, 2), RGB(1, 2, 3));
  EXPECT_EQ(s.canvas.Pixel(0, 0), clWhite);
  EXPECT_EQ(s.canvas.Pixel(5, 0), clNone);
  EXPECT_EQ(s.canvas.Pixel(-1, 0), clNone);
  s.canvas.Pen().SetMode(pmXor);  // pixels ignore the pen mode
  s.canvas.SetPixel(1, 2, clRed);
  EXPECT_EQ(s.At(1, 2), clRed);
}

TEST(CanvasTest, PathsCollectFiguresInsteadOfDrawing) {
  Surface s(30, 30);
  ASSERT_TRUE(s.canvas.BeginPath());
  EXPECT_TRUE(s.canvas.InPath());
  s.canvas.Rectangle(2, 2, 12, 10);
  s.canvas.MoveTo(20, 20);
  s.canvas.LineTo(25, 20);
  s.canvas.LineTo(25, 25);
  s.canvas.CloseFigure();
  ASSERT_TRUE(s.canvas.EndPath());
  EXPECT_EQ(s.Inked(), QRect());  // nothing drawn yet
  std::vector<TPoint> pts;
  std::vector<uint8_t> types;
  ASSERT_EQ(s.canvas.GetPath(pts, types), 7);
  EXPECT_EQ(pts, (std::vector<TPoint>{{2, 2}, {11, 2}, {11, 9}, {2, 9}, {20, 20}, {25, 20}, {25, 25}}));
  EXPECT_EQ(types, (std::vector<uint8_t>{PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE, PT_MOVETO,
                                          PT_LINETO, PT_LINETO | PT_CLOSEFIGURE}));
  EXPECT_EQ(s.canvas.GetPath(nullptr, nullptr, 0), 7);
  EXPECT_EQ(s.canvas.GetPath(pts.data(), types.data(), 3), -1);

  // Stroking the path draws what Rectangle with a clear brush draws.
  ASSERT_TRUE(s.canvas.StrokePath());
  EXPECT_FALSE(s.canvas.StrokePath());  // the path is gone
  Surface r(30, 30);
  r.canvas.Brush().SetStyle(bsClear);
  r.canvas.Rectangle(2, 2, 12, 10);
  r.canvas.MoveTo(20, 20);
  r.canvas.LineTo(25, 20);
  r.canvas.LineTo(25, 25);
  r.canvas.LineTo(20, 20);
  EXPECT_EQ(s.Picture(), r.Picture());
}

TEST(CanvasTest, FlattenPathTurnsBeziersIntoLines) {
  Surface s(120, 120);
  std::vector<TPoint> bezier = {{10, 100}, {10, 10}, {110, 10}, {110, 100}};
  s.canvas.BeginPath();
  s.canvas.PolyBezier(bezier);
  s.canvas.EndPath();
  std::vector<TPoint> pts;
  std::vector<uint8_t> types;
  ASSERT_EQ(s.canvas.GetPath(pts, types), 4);
  EXPECT_EQ(types, (std::vector<uint8_t>{PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO}));
  ASSERT_TRUE(s.canvas.FlattenPath());
  int n = s.canvas.GetPath(pts, types);
  ASSERT_GT(n, 10);
  EXPECT_EQ(types.front(), PT_MOVETO);
  for (int i = 1; i < n; ++i) EXPECT_EQ(types[size_t(i)], PT_LINETO);
  EXPECT_EQ(pts.front(), Point(10, 100));
  EXPECT_EQ(pts.back(), Point(110, 100));
  // Each point lies on the curve: its x gives t, its y must match.
  for (const TPoint& p : pts) {
    double best = 1e9;
    for (int k = 0; k <= 1000; ++k) {
      double t = k / 1000.0, u = 1 - t;
      double x = u * u * u * 10 + 3 * u * u * t * 10 + 3 * u * t * t * 110 + t * t * t * 110;
      double y = u * u * u * 100 + 3 * u * u * t * 10 + 3 * u * t * t * 10 + t * t * t * 100;
      best = std::min(best, std::hypot(x - p.X, y - p.Y));
    }
    EXPECT_LT(best, 1.0) << p.X << "," << p.Y;
  }
  // The apex of the curve (y = 32.5) is reached.
  int top = 1000;
  for (const TPoint& p : pts) top = std::min(top, int(p.Y));
  EXPECT_NEAR(top, 33, 1);
}

TEST(CanvasTest, FillPathAndPathToRegion) {
  Surface s(30, 30);
  s.canvas.BeginPath();
  s.canvas.Polygon({{2, 2}, {20, 2}, {20, 14}, {2, 14}});
  s.canvas.EndPath();
  s.canvas.Brush().SetColor(clRed);
  ASSERT_TRUE(s.canvas.FillPath());
  EXPECT_EQ(s.InkedIn(clRed), QRect(QPoint(2, 2), QPoint(19, 13)));
  EXPECT_EQ(s.Count(clBlack), 0);

  s.canvas.BeginPath();
  s.canvas.Ellipse(0, 0, 21, 21);
  s.canvas.EndPath();
  auto region = s.canvas.PathToRegion();
  ASSERT_TRUE(region);
  EXPECT_TRUE(PtInRegion(*region, 10, 10));
  EXPECT_FALSE(PtInRegion(*region, 1, 1));
  EXPECT_FALSE(s.canvas.GetPath(nullptr, nullptr, 0) >= 0);
}

TEST(CanvasTest, AbortPathDrawsNothing) {
  Surface s(20, 20);
  s.canvas.BeginPath();
  s.canvas.Rectangle(1, 1, 10, 10);
  EXPECT_TRUE(s.canvas.AbortPath());
  EXPECT_FALSE(s.canvas.InPath());
  EXPECT_FALSE(s.canvas.StrokePath());
  s.canvas.Rectangle(1, 1, 10, 10);
  EXPECT_FALSE(s.Inked().isEmpty());
}

TEST(CanvasTest, GeometricPenJoins) {
  // A right-angle corner: the miter fills the outer corner pixel, bevel and round do not.
  struct Case {
    uint32_t join;
    bool corner;
  } cases[] = {{PS_JOIN_MITER, true}, {PS_JOIN_BEVEL, false}, {PS_JOIN_ROUND, false}};
  for (const Case& c : cases) {
    Surface s(50, 50);
    auto pen = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | c.join, 9, clBlack);
    EXPECT_EQ(s.canvas.SelectExtPen(pen.get()), nullptr);
    s.canvas.BeginPath();
    s.canvas.MoveTo(10, 30);
    s.canvas.LineTo(30, 30);
    s.canvas.LineTo(30, 10);
    s.canvas.EndPath();
    s.canvas.StrokePath();
    EXPECT_EQ(s.canvas.SelectExtPen(nullptr), pen.get());
    EXPECT_EQ(s.At(34, 34) == clBlack, c.corner) << c.join;
    EXPECT_EQ(s.At(30, 34), clBlack) << c.join;
    EXPECT_EQ(s.At(34, 30), clBlack) << c.join;
    EXPECT_EQ(s.At(10, 30), clWhite) << c.join;  // flat cap ends at the point
    EXPECT_EQ(s.At(11, 30), clBlack) << c.join;
  }
}

// Outlines of stroked figures are kept between paints: a figure stroked again, or
// after other pens stroked the same figure, must paint exactly as it did the first
// time, and pens differing in any part of their geometry must not share outlines.
TEST(CanvasTest, StrokedFiguresRepaintIdenticallyWithEachPen) {
  const uint32_t pens[][2] = {{PS_JOIN_ROUND | PS_ENDCAP_ROUND, 1}, {PS_JOIN_ROUND | PS_ENDCAP_ROUND, 3},
                              {PS_JOIN_BEVEL | PS_ENDCAP_FLAT, 3},  {PS_JOIN_MITER | PS_ENDCAP_SQUARE, 3},
                              {PS_JOIN_ROUND | PS_ENDCAP_FLAT | PS_DASH, 3}, {PS_JOIN_ROUND | PS_ENDCAP_ROUND, 9},
                              {PS_JOIN_BEVEL | PS_ENDCAP_ROUND, 9}, {PS_JOIN_MITER | PS_ENDCAP_ROUND, 9}};
  // An offset no other test uses, so that the first stroke of each figure is made afresh.
  const int shift = 7 + int(QRandomGenerator::global()->bounded(1000)) % 5;
  for (int figure = 0; figure < 6; ++figure) {
    std::vector<TPoint> pts;
    for (int k = 0; k < 5 + figure; ++k) {
      const double a = k * 2.3 + figure * 0.7;
      pts.push_back(TPoint{50 + shift + int(std::lround(35 * std::cos(a))), 50 + int(std::lround(30 * std::sin(a)))});
    }
    auto render = [&](const uint32_t* pen) {
      Surface s(120, 100);
      auto p = ExtCreatePen(PS_GEOMETRIC | pen[0], int(pen[1]), clBlack);
      s.canvas.SelectExtPen(p.get());
      s.canvas.BeginPath();
      s.canvas.Polygon(pts.data(), int(pts.size()));
      s.canvas.EndPath();
      s.canvas.StrokePath();
      s.canvas.SelectExtPen(nullptr);
      return s.Image().copy();
    };
    std::vector<QImage> first;
    for (const auto& pen : pens) first.push_back(render(pen));
    for (size_t i = 0; i < std::size(pens); ++i) {
      EXPECT_EQ(render(pens[i]), first[i]) << "figure " << figure << " pen " << i;
      for (size_t j = 0; j < i; ++j) EXPECT_NE(first[i], first[j]) << "figure " << figure << " pens " << i << ", " << j;
    }
  }
}

// Strokes and fills repainted on 32-bit images are written as remembered pixel
// runs; on other images the painter fills the outline. Both must give the same
// pixels whatever the figure, pen, brush, transform or clip.
TEST(CanvasTest, FiguresWrittenAsRunsMatchThePaintersFill) {
  QRandomGenerator rng(20261212);
  const uint32_t joins[] = {PS_JOIN_ROUND, PS_JOIN_BEVEL, PS_JOIN_MITER};
  const uint32_t caps[] = {PS_ENDCAP_ROUND, PS_ENDCAP_FLAT, PS_ENDCAP_SQUARE};
  const uint32_t styles[] = {PS_SOLID, PS_SOLID, PS_DASH, PS_DOT};
  for (int figure = 0; figure < 600; ++figure) {
    // Stroked polygon, open polyline, ellipse, single line, filled polygon, region.
    const int kind = figure % 6;
    std::vector<TPoint> pts;
    const int n = kind == 3 ? 2 : 3 + int(rng.bounded(8));
    for (int k = 0; k < n; ++k) pts.push_back(TPoint{int(rng.bounded(-10, 130)), int(rng.bounded(-10, 110))});
    const uint32_t penStyle = PS_GEOMETRIC | joins[rng.bounded(3)] | caps[rng.bounded(3)] | styles[rng.bounded(4)];
    const int width = figure % 3 == 0 ? 1 : 1 + int(rng.bounded(7));
    const TColor colour = RGB(rng.bounded(256), rng.bounded(256), rng.bounded(256));
    const int transform = int(rng.bounded(4));  // none, viewport shift, scale, turn
    const double angle = rng.generateDouble() * 6.3, scale = 0.3 + rng.generateDouble() * 2.5;
    const int clip = int(rng.bounded(3));  // none, rectangle, ellipse
    const int clipLeft = int(rng.bounded(60)), clipTop = int(rng.bounded(50));
    const bool opaqueGaps = rng.bounded(2) == 1;
    const bool filled = rng.bounded(3) != 0, winding = rng.bounded(2) == 1;
    const TColor fillColour = RGB(rng.bounded(256), rng.bounded(256), rng.bounded(256));
    auto render = [&](QImage::Format format) {
      TQImageTarget target(120, 100, format);
      target.Image().fill(Qt::white);
      TCanvas canvas(&target);
      if (transform == 1) canvas.SetViewportOrg(7, -3);
      if (transform >= 2) {
        canvas.SetGraphicsMode(GM_ADVANCED);
        const float c = float(std::cos(angle) * scale), s = float(std::sin(angle) * scale);
        canvas.SetWorldTransform(transform == 2 ? XFORM{float(scale), 0, 0, float(scale), 3.5f, 1.25f}
                                                : XFORM{c, s, -s, c, 60, 50});
      }
      if (clip == 1) canvas.IntersectClipRect(clipLeft, clipTop, clipLeft + 50, clipTop + 40);
      std::unique_ptr<TRegion> ellipse;
      if (clip == 2) {
        ellipse = CreateEllipticRgn(clipLeft, clipTop, clipLeft + 60, clipTop + 50);
        canvas.SelectClipRgn(ellipse.get());
      }
      canvas.SetBkMode(opaqueGaps ? OPAQUE : TRANSPARENT);
      canvas.SetBkColor(clYellow);
      auto pen = ExtCreatePen(penStyle, width, colour);
      canvas.SelectExtPen(pen.get());
      canvas.Brush().SetColor(fillColour);
      canvas.Brush().SetStyle(filled ? bsSolid : bsClear);
      canvas.SetPolyFillMode(winding ? WINDING : ALTERNATE);
      if (kind == 2) {
        canvas.Ellipse(pts[0].X, pts[0].Y, pts[1].X, pts[1].Y);
      } else if (kind == 4) {
        canvas.Polygon(pts.data(), int(pts.size()));
      } else if (kind == 5) {
        auto region = CreatePolygonRgn(pts.data(), int(pts.size()), winding ? WINDING : ALTERNATE);
        canvas.FillRgn(*region, fillColour);
      } else {
        canvas.BeginPath();
        if (kind == 0)
          canvas.Polygon(pts.data(), int(pts.size()));
        else
          canvas.Polyline(pts.data(), int(pts.size()));
        canvas.EndPath();
        canvas.StrokePath();
      }
      canvas.SelectExtPen(nullptr);
      canvas.ReleaseDevice();
      return target.Image().convertToFormat(QImage::Format_RGB32);
    };
    // Runs are made at the second fill of a figure and used from the third on.
    const QImage painted = render(QImage::Format_RGB888);
    ASSERT_EQ(render(QImage::Format_RGB32), painted) << "figure " << figure;
    ASSERT_EQ(render(QImage::Format_ARGB32_Premultiplied), painted) << "figure " << figure << ", runs made";
    ASSERT_EQ(render(QImage::Format_RGB32), painted) << "figure " << figure << ", runs kept";
  }
}

TEST(CanvasTest, MiterLimitTurnsSharpCornersIntoBevels) {
  // A corner of about 9.5 degrees: its miter is about 12 widths long.
  auto draw = [](float limit) {
    auto s = std::make_unique<Surface>(200, 60);
    auto pen = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER, 6, clBlack);
    s->canvas.SelectExtPen(pen.get());
    EXPECT_TRUE(s->canvas.SetMiterLimit(limit));
    s->canvas.Polyline({{10, 20}, {130, 30}, {10, 40}});
    s->canvas.SelectExtPen(nullptr);
    return s;
  };
  EXPECT_LT(draw(10)->Inked().right(), 140);
  EXPECT_GT(draw(20)->Inked().right(), 155);
  float old = 0;
  Surface s(4, 4);
  EXPECT_FLOAT_EQ(s.canvas.GetMiterLimit(), 10);
  s.canvas.SetMiterLimit(3, &old);
  EXPECT_FLOAT_EQ(old, 10);
  EXPECT_FALSE(s.canvas.SetMiterLimit(0.5f));
}

TEST(CanvasTest, ArcsRunCounterClockwiseByDefault) {
  Surface s(30, 30);
  // From the right end to the left end of the circle: the upper half.
  s.canvas.Arc(0, 0, 21, 21, 20, 10, 0, 11);
  QRect upper = s.Inked();
  EXPECT_LE(upper.bottom(), 11);
  EXPECT_LE(upper.top(), 1);
  EXPECT_GE(upper.width(), 19);
  Surface c(30, 30);
  EXPECT_EQ(c.canvas.SetArcDirection(AD_CLOCKWISE), AD_COUNTERCLOCKWISE);
  c.canvas.Arc(0, 0, 21, 21, 20, 10, 0, 11);
  EXPECT_GE(c.Inked().top(), 9);
  EXPECT_GE(c.Inked().bottom(), 19);
}

TEST(CanvasTest, PieAndChordFill) {
  Surface p(30, 30);
  p.canvas.Brush().SetColor(clRed);
  p.canvas.Pie(0, 0, 21, 21, 20, 10, 10, 0);  // the upper right quarter
  EXPECT_EQ(p.At(15, 5), clRed);
  EXPECT_EQ(p.At(5, 15), clWhite);
  EXPECT_EQ(p.At(5, 5), clWhite);
  Surface c(30, 30);
  c.canvas.Brush().SetColor(clRed);
  c.canvas.Chord(0, 0, 21, 21, 20, 10, 0, 10);  // the upper half
  EXPECT_EQ(c.At(10, 4), clRed);
  EXPECT_EQ(c.At(10, 16), clWhite);
  Surface r(30, 30);
  r.canvas.Brush().SetColor(clRed);
  r.canvas.RoundRect(2, 2, 22, 22, 10, 10);
  EXPECT_EQ(r.At(2, 2), clWhite);  // the corner is cut
  EXPECT_EQ(r.At(12, 12), clRed);
  EXPECT_EQ(r.Inked(), QRect(QPoint(2, 2), QPoint(21, 21)));
}

TEST(CanvasTest, DrawImagesWithTransparencyAndCopyModes) {
  QImage img(4, 4, QImage::Format_RGB32);
  img.fill(qRgb(255, 0, 0));
  img.setPixel(0, 0, qRgb(0, 255, 0));
  Surface s(20, 20);
  s.canvas.Draw(2, 2, img, clLime);
  EXPECT_EQ(s.At(2, 2), clWhite);
  EXPECT_EQ(s.At(3, 2), clRed);
  EXPECT_EQ(s.InkedIn(clRed), QRect(2, 2, 4, 4));
  s.canvas.StretchDraw(Rect(10, 10, 18, 18), img);
  EXPECT_EQ(s.InkedIn(clLime), QRect(10, 10, 2, 2));
  // A 32-bit image whose alpha bytes are zero still copies its colours.
  QImage argb(2, 2, QImage::Format_ARGB32);
  argb.fill(0x000000FF);
  s.canvas.Draw(0, 18, argb);
  EXPECT_EQ(s.At(0, 18), clBlue);
  // XOR copies undo themselves.
  QImage before = s.Image().copy();
  s.canvas.SetCopyMode(cmSrcInvert);
  s.canvas.Draw(1, 1, img);
  EXPECT_NE(s.Image(), before);
  s.canvas.Draw(1, 1, img);
  EXPECT_EQ(s.Image(), before);
}

TEST(CanvasTest, CopyRectBetweenCanvases) {
  Surface a(10, 10), b(10, 10);
  a.canvas.Brush().SetColor(clRed);
  a.canvas.FillRect(Rect(2, 2, 5, 5));
  b.canvas.CopyRect(Rect(0, 0, 4, 4), a.canvas, Rect(2, 2, 6, 6));
  EXPECT_EQ(b.InkedIn(clRed), QRect(0, 0, 3, 3));
  EXPECT_EQ(b.At(3, 3), clWhite);
  // Within one canvas.
  a.canvas.CopyRect(Rect(6, 6, 9, 9), a.canvas, Rect(2, 2, 5, 5));
  EXPECT_EQ(a.Count(clRed), 18);
}

TEST(CanvasTest, TextExtentGrowsWithCharacterExtra) {
  Surface s(300, 60);
  s.canvas.Font().SetName("Arial");
  s.canvas.Font().SetHeight(-20);
  TSize plain = s.canvas.TextExtent("ABCD");
  EXPECT_GT(plain.cx, 30);
  EXPECT_GE(plain.cy, 20);
  EXPECT_EQ(s.canvas.TextWidth("ABCD"), plain.cx);
  EXPECT_EQ(s.canvas.TextHeight("ABCD"), plain.cy);
  EXPECT_EQ(s.canvas.SetTextCharacterExtra(5), 0);
  TSize spaced = s.canvas.TextExtent("ABCD");
  EXPECT_EQ(spaced.cx, plain.cx + 4 * 5);
  EXPECT_EQ(spaced.cy, plain.cy);
  // The drawn text widens by the extra after each of the first three letters.
  s.canvas.Brush().SetStyle(bsClear);
  s.canvas.Font().SetColor(clBlack);
  s.canvas.TextOut(10, 5, "ABCD");
  QRect wide = s.Inked();
  Surface t(300, 60);
  t.canvas.Font().SetName("Arial");
  t.canvas.Font().SetHeight(-20);
  t.canvas.Font().SetColor(clBlack);
  t.canvas.Brush().SetStyle(bsClear);
  t.canvas.TextOut(10, 5, "ABCD");
  QRect narrow = t.Inked();
  EXPECT_NEAR(wide.width() - narrow.width(), 15, 1);
  EXPECT_EQ(wide.left(), narrow.left());
  // The ink sits inside the cell that starts at the reference point.
  EXPECT_GE(narrow.left(), 10);
  EXPECT_GE(narrow.top(), 5);
  EXPECT_LE(narrow.right(), 10 + plain.cx);
  EXPECT_LE(narrow.bottom(), 5 + plain.cy);
}

TEST(CanvasTest, EscapementTurnsTextAboutItsOrigin) {
  struct Case {
    int escapement;
  } cases[] = {{-900}, {900}};
  for (const Case& c : cases) {
    Surface s(120, 120);
    s.canvas.Brush().SetStyle(bsClear);
    s.canvas.Font().SetColor(clBlack);
    TLogFont lf = s.canvas.Font().GetLogFont();
    lf.Height = -16;
    lf.FaceName = "Arial";
    lf.Escapement = lf.Orientation = c.escapement;
    s.canvas.Font().SetLogFont(lf);
    TSize size = s.canvas.TextExtent("Hello");
    s.canvas.TextOut(60, 60, "Hello");
    QRect ink = s.Inked();
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), ink.width()) << c.escapement;
    if (c.escapement < 0) {
      // Turned clockwise: the text runs downwards, its cell to the left of x.
      EXPECT_GE(ink.top(), 59);
      EXPECT_LE(ink.bottom(), 60 + size.cx);
      EXPECT_GT(ink.bottom(), 60 + size.cx / 2);
      EXPECT_LE(ink.right(), 60);
      EXPECT_GE(ink.left(), 60 - size.cy - 1);
    } else {
      EXPECT_LE(ink.bottom(), 60);
      EXPECT_GE(ink.top(), 60 - size.cx - 1);
      EXPECT_LT(ink.top(), 60 - size.cx / 2);
      EXPECT_GE(ink.left(), 59);
      EXPECT_LE(ink.right(), 60 + size.cy);
    }
  }
}

TEST(CanvasTest, OpaqueTextFillsItsCell) {
  Surface s(100, 40);
  s.canvas.Font().SetHeight(-14);
  s.canvas.Font().SetColor(clBlack);
  s.canvas.Brush().SetColor(clRed);  // solid brush: opaque in its colour
  TSize size = s.canvas.TextExtent("Mix");
  s.canvas.TextOut(5, 6, "Mix");
  EXPECT_EQ(s.InkedWhere([](QRgb p) { return (p & 0xFFFFFF) != 0xFFFFFF; }), QRect(5, 6, size.cx, size.cy));
  EXPECT_GT(s.Count(clRed), 0);
  Surface t(100, 40);
  t.canvas.Font().SetHeight(-14);
  t.canvas.SetBkMode(TRANSPARENT);
  t.canvas.TextOut(5, 6, "Mix");
  EXPECT_EQ(t.Count(clRed), 0);
  EXPECT_FALSE(t.Inked().isEmpty());
}

TEST(CanvasTest, HollowTextIsAPathOfGlyphOutlines) {
  Surface s(200, 60);
  s.canvas.Font().SetHeight(-30);
  s.canvas.Font().SetName("Arial");
  s.canvas.BeginPath();
  s.canvas.TextOut(10, 10, "OI");
  s.canvas.EndPath();
  EXPECT_TRUE(s.Inked().isEmpty());
  std::vector<TPoint> pts;
  std::vector<uint8_t> types;
  ASSERT_GT(s.canvas.GetPath(pts, types), 8);
  int closed = 0;
  for (uint8_t t : types) closed += (t & PT_CLOSEFIGURE) != 0;
  EXPECT_GE(closed, 3);  // the two rings of the O and the bar of the I
  TSize size = s.canvas.TextExtent("OI");
  s.canvas.StrokePath();
  QRect ink = s.Inked();
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.left(), 10);
  EXPECT_LE(ink.right(), 10 + size.cx);
  EXPECT_GE(ink.top(), 10);
  EXPECT_LE(ink.bottom(), 10 + size.cy);
  // Hollow: the middle of the I's bar is not inked.
  Surface solid(200, 60);
  solid.canvas.Font().SetHeight(-30);
  solid.canvas.Font().SetName("Arial");
  solid.canvas.SetBkMode(TRANSPARENT);
  solid.canvas.TextOut(10, 10, "OI");
  EXPECT_GT(solid.Count(clBlack), s.Count(clBlack));
}

TEST(CanvasTest, TextRectClipsToItsRectangle) {
  Surface s(100, 40);
  s.canvas.Font().SetHeight(-20);
  s.canvas.Brush().SetColor(clYellow);
  s.canvas.TextRect(Rect(10, 10, 30, 25), 12, 12, "WWWWWW");
  EXPECT_EQ(s.Inked(), QRect(QPoint(10, 10), QPoint(29, 24)));
  EXPECT_EQ(s.canvas.ClipRect(), Rect(0, 0, 100, 40));  // the clip is restored
}

TEST(CanvasTest, TextAlignMovesTheReferencePoint) {
  Surface s(200, 60);
  s.canvas.Font().SetHeight(-20);
  s.canvas.SetBkMode(OPAQUE);
  s.canvas.SetBkColor(clRed);
  TSize size = s.canvas.TextExtent("Abc");
  s.canvas.SetTextAlign(TA_RIGHT | TA_BOTTOM);
  s.canvas.TextOut(100, 50, "Abc");
  EXPECT_EQ(s.Inked(), QRect(100 - size.cx, 50 - size.cy, size.cx, size.cy));
}

TEST(CanvasTest, MappingModeLoEnglishTurnsYUp) {
  Surface s(100, 100);
  s.canvas.SetMapMode(MM_LOENGLISH);
  // 100 units are an inch: 96 pixels at the target's resolution, y upwards.
  EXPECT_EQ(s.canvas.LPtoDP(Point(100, -50)), Point(96, 48));
  s.canvas.SetMapMode(MM_TEXT);
  EXPECT_EQ(s.canvas.LPtoDP(Point(100, -50)), Point(100, -50));
}

TEST(CanvasTest, OnChangeFiresAfterDrawing) {
  Surface s(10, 10);
  int n = 0;
  s.canvas.OnChange = [&](TObject*) { ++n; };
  s.canvas.MoveTo(0, 0);
  s.canvas.Pen().SetColor(clRed);
  EXPECT_EQ(n, 0);
  s.canvas.LineTo(5, 5);
  s.canvas.Rectangle(1, 1, 4, 4);
  EXPECT_EQ(n, 2);
}

TEST(CanvasTest, PatternBitmapBrushTilesFromTheDeviceOrigin) {
  TBitmap pattern;
  pattern.SetPixelFormat(pf24bit);
  pattern.SetSize(2, 2);
  pattern.Canvas().SetPixel(0, 0, clRed);
  pattern.Canvas().SetPixel(1, 0, clBlue);
  pattern.Canvas().SetPixel(0, 1, clBlue);
  pattern.Canvas().SetPixel(1, 1, clRed);
  Surface s(10, 10);
  s.canvas.Brush().SetBitmap(&pattern);
  s.canvas.FillRect(Rect(1, 1, 9, 9));
  EXPECT_EQ(s.At(1, 1), clRed);
  EXPECT_EQ(s.At(2, 1), clBlue);
  EXPECT_EQ(s.At(1, 2), clBlue);
  EXPECT_EQ(s.At(0, 0), clWhite);
  EXPECT_EQ(s.Count(clRed), 32);
  s.canvas.Brush().SetBitmap(nullptr);
}

TEST(CanvasTest, PolygonOutlineDrawsEveryVertexOnce) {
  Surface s(30, 30);
  s.canvas.Pen().SetMode(pmXor);
  s.canvas.Pen().SetColor(clWhite);
  s.canvas.Brush().SetStyle(bsClear);
  std::vector<TPoint> poly = {{3, 3}, {25, 8}, {20, 25}, {8, 20}};
  s.canvas.Polygon(poly);
  for (const TPoint& p : poly) EXPECT_EQ(s.At(p.X, p.Y), clBlack) << p.X << "," << p.Y;
  // Each edge takes max(|dx|, |dy|) pixels, the vertex at its end belonging to the next.
  int expected = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const TPoint& a = poly[i];
    const TPoint& b = poly[(i + 1) % poly.size()];
    expected += std::max(std::abs(b.X - a.X), std::abs(b.Y - a.Y));
  }
  EXPECT_EQ(s.Count(clBlack), expected);
}

TEST(RegionPointTest, ATriangleWithVerticesOnItsBoxIsNoRectangle) {
  const std::vector<TPoint> triangle{{0, 0}, {100, 0}, {0, 100}};
  auto region = CreatePolygonRgn(triangle, ALTERNATE);
  EXPECT_TRUE(PtInRegion(*region, 10, 10));
  EXPECT_FALSE(PtInRegion(*region, 90, 90));  // outside the hypotenuse, inside the box
  const std::vector<TPoint> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  auto box = CreatePolygonRgn(square, ALTERNATE);
  EXPECT_TRUE(PtInRegion(*box, 90, 90));
  EXPECT_EQ(box->Kind(), SIMPLEREGION);
}

// ---- regions far larger than any device ----

TEST(CanvasTest, RegionsFarLargerThanAnyDeviceFillClipAndHitTestWithoutAPixelMask) {
  // A triangle two thousand million pixels across: a mask over its box would need
  // more memory than exists (the sanitizer build aborts on such a request).
  constexpr int big = 1000000000;
  const std::vector<TPoint> triangle = {{-big, -big}, {big, big}, {-big, big}};
  for (int mode : {ALTERNATE, WINDING}) {
    auto region = CreatePolygonRgn(triangle, mode);
    Surface filled(40, 40);
    EXPECT_TRUE(filled.canvas.FillRgn(*region, clBlack));
    Surface clipped(40, 40);
    EXPECT_EQ(clipped.canvas.SelectClipRgn(region.get()), COMPLEXREGION);
    clipped.canvas.Brush().SetColor(clBlack);
    clipped.canvas.FillRect(Rect(0, 0, 40, 40));
    EXPECT_EQ(clipped.Image(), filled.Image()) << mode;
    // Below the diagonal y = x is inside; pixels the diagonal runs through are ties.
    const QImage& img = filled.Image();
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        if (x == y) continue;
        ASSERT_EQ((img.pixel(x, y) & 0xFFFFFF) == 0, y > x) << x << "," << y;
        ASSERT_EQ(PtInRegion(*region, x, y), y > x) << x << "," << y;
      }
    // Far beyond any device the outline still answers.
    EXPECT_TRUE(PtInRegion(*region, -big + 10, big - 10));
    EXPECT_FALSE(PtInRegion(*region, big - 10, -big + 10));
    EXPECT_FALSE(PtInRegion(*region, 2 * (big / 2) + 5, 0));
    EXPECT_EQ(region->Kind(), COMPLEXREGION);
  }
}

TEST(RegionPointTest, LargeRegionsKeepTheFillRuleAndTheirPixelsMatchThePointTest) {
  // The star of RegionFillFollowsTheFillRule, 6000 pixels across: too large for a
  // mask, so it is scan-converted as a polygon; its pixels and the point test must
  // agree everywhere but on the outline itself, under both fill rules.
  const std::vector<TPoint> base = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
  constexpr int k = 60;
  std::vector<TPoint> star;
  for (const TPoint& p : base) star.push_back(TPoint{p.X * k, p.Y * k});
  auto nearOutline = [&](int x, int y) {
    const double px = x + 0.5, py = y + 0.5;
    for (size_t i = 0; i < star.size(); ++i) {
      const TPoint& a = star[i];
      const TPoint& b = star[(i + 1) % star.size()];
      const double dx = b.X - a.X, dy = b.Y - a.Y;
      const double t = std::clamp(((px - a.X) * dx + (py - a.Y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
      if (std::hypot(a.X + t * dx - px, a.Y + t * dy - py) < 2.0) return true;
    }
    return false;
  };
  for (int mode : {ALTERNATE, WINDING}) {
    auto region = CreatePolygonRgn(star, mode);
    const QRegion& pixels = region->ToQRegion();
    EXPECT_EQ(pixels.contains(QPoint(50 * k, 45 * k)), mode == WINDING) << mode;
    EXPECT_EQ(PtInRegion(*region, 50 * k, 45 * k), mode == WINDING) << mode;
    EXPECT_TRUE(PtInRegion(*region, 50 * k, 10 * k));
    EXPECT_EQ(region->Kind(), COMPLEXREGION);
    // The box of the star, give or take the first rows of its sharp tips.
    const TRect box = region->Box();
    EXPECT_LE(std::abs(box.Left - 2 * k), 3);
    EXPECT_LE(std::abs(box.Right - 98 * k), 3);
    EXPECT_LE(std::abs(box.Top), 3);
    EXPECT_LE(std::abs(box.Bottom - 90 * k), 3);
    int compared = 0;
    for (int y = -37; y < 91 * k; y += 37)
      for (int x = -41; x < 99 * k; x += 41) {
        if (nearOutline(x, y)) continue;
        ++compared;
        ASSERT_EQ(pixels.contains(QPoint(x, y)), PtInRegion(*region, x, y)) << mode << ": " << x << "," << y;
      }
    EXPECT_GT(compared, 10000);
  }
}

// ---- wide and geometric strokes on targets of any size ----

TEST(CanvasTest, StrokesKeepTheirPixelsWhateverTheTargetSizeAndOrigin) {
  // A partial repaint draws the same figures into a smaller bitmap with the viewport
  // moved: where both show a pixel it must be the same. The first outline is a
  // shape's (a one-pixel geometric pen with round joins), whose corners once came
  // and went with the size of the bitmap; the others vary joins, widths and dashes.
  struct Stroke {
    const char* name;
    uint32_t extStyle;  // 0: the canvas's own pen of the given width
    int width;
    bool opaque;
  };
  const Stroke strokes[] = {
      {"geometric 1 round", PS_GEOMETRIC | PS_JOIN_ROUND | PS_ENDCAP_ROUND | PS_SOLID, 1, false},
      {"geometric 3 round", PS_GEOMETRIC | PS_JOIN_ROUND | PS_ENDCAP_ROUND | PS_SOLID, 3, false},
      {"geometric 2 bevel", PS_GEOMETRIC | PS_JOIN_BEVEL | PS_ENDCAP_FLAT | PS_SOLID, 2, false},
      {"geometric 1 dashed on opaque", PS_GEOMETRIC | PS_JOIN_ROUND | PS_ENDCAP_ROUND | PS_DASH, 1, true},
      {"plain pen 2", 0, 2, false},
  };
  struct Target {
    int w, h, dx, dy;  // size and viewport origin
  };
  const Target targets[] = {{261, 191, 0, 0},     {300, 200, 0, 0},    {121, 81, -140, -110}, {90, 90, -250, -130},
                            {61, 61, -240, -120}, {45, 45, -270, -150}, {399, 297, -1, -3},   {13, 32, -387, -268}};
  // The shape's box with a corner at (240, 120), a triangle with sloping edges and
  // an open line with a bend.
  const std::vector<TPoint> box = {{240, 120}, {300, 120}, {300, 180}, {240, 180}};
  const std::vector<TPoint> triangle = {{250, 130}, {330, 150}, {270, 200}};
  const std::vector<TPoint> bent = {{20, 20}, {276, 80}, {250, 160}};
  auto draw = [&](TCanvas& c, const Stroke& st, int dx, int dy) {
    c.SetViewportOrg(dx, dy);
    c.SetBkMode(st.opaque ? OPAQUE : TRANSPARENT);
    c.SetBkColor(clRed);
    std::unique_ptr<TExtPen> pen;
    if (st.extStyle) {
      pen = ExtCreatePen(st.extStyle, st.width, clBlack);
      c.SelectExtPen(pen.get());
    } else {
      c.Pen().SetWidth(st.width);
      c.Pen().SetColor(clBlack);
    }
    for (const auto* figure : {&box, &triangle}) {
      c.BeginPath();
      c.Polygon(*figure);
      c.EndPath();
      c.StrokePath();
    }
    c.Polyline(bent);
    c.SelectExtPen(nullptr);
  };
  for (const Stroke& st : strokes) {
    Surface full(400, 300);
    draw(full.canvas, st, 0, 0);
    const QImage& want = full.Image();
    ASSERT_EQ(full.At(240, 120), clBlack) << st.name;
    for (const Target& t : targets) {
      Surface part(t.w, t.h);
      draw(part.canvas, st, t.dx, t.dy);
      const QImage& got = part.Image();
      int wrong = 0;
      for (int y = 0; y < t.h; ++y)
        for (int x = 0; x < t.w; ++x)
          if ((got.pixel(x, y) & 0xFFFFFF) != (want.pixel(x - t.dx, y - t.dy) & 0xFFFFFF) && wrong++ < 5)
            ADD_FAILURE() << st.name << " on " << t.w << " x " << t.h << " at " << t.dx << "," << t.dy
                          << ": pixel " << x - t.dx << "," << y - t.dy;
      EXPECT_EQ(wrong, 0) << st.name << " on " << t.w << " x " << t.h << " at " << t.dx << "," << t.dy;
    }
  }
}

TEST(CanvasTest, GeometricDashesFillTheirGapsOnlyOnAnOpaqueBackground) {
  // A fresh canvas and a lone LineTo: the gaps follow the canvas's mode, whatever
  // state earlier calls left in the painter.
  for (int mode : {OPAQUE, TRANSPARENT}) {
    Surface s(40, 10);
    auto pen = ExtCreatePen(PS_GEOMETRIC | PS_JOIN_ROUND | PS_ENDCAP_FLAT | PS_DASH, 3, clBlack);
    s.canvas.SelectExtPen(pen.get());
    s.canvas.SetBkMode(mode);
    s.canvas.SetBkColor(clRed);
    s.canvas.MoveTo(2, 5);
    s.canvas.LineTo(38, 5);
    s.canvas.SelectExtPen(nullptr);
    int black = 0, red = 0, white = 0;
    for (int x = 3; x < 37; ++x) {
      const TColor c = s.At(x, 5);
      black += c == clBlack;
      red += c == clRed;
      white += c == clWhite;
    }
    EXPECT_GT(black, 0) << mode;
    EXPECT_EQ(black + red + white, 34) << mode;
    if (mode == OPAQUE) {
      EXPECT_GT(red, 0);
      EXPECT_EQ(white, 0);
    } else {
      EXPECT_GT(white, 0);
      EXPECT_EQ(red, 0);
    }
  }
}

// Text extents are kept by font and text; measured with far more and longer texts
// than their budget holds, they keep no more than it by the allocator's count.
TEST(CanvasTest, KeptTextExtentsStayWithinTheirBudgetByAllocation) {
  if (!AllocatorCountsBytes()) GTEST_SKIP() << "the allocator does not count its bytes here";
  const size_t budget = size_t(1) << 20;
  canvasdetail::SetKeptTextExtentBudget(budget);
  Surface s(10, 10);
  std::string text(40, 'a');
  s.canvas.TextExtent(text);
  const size_t before = AllocatedBytes();
  for (int i = 0; i < 30000; ++i) {
    // Texts of every length from short to long, each one new.
    text.assign(size_t(1 + i % 90), 'a');
    text += std::to_string(i);
    const TSize size = s.canvas.TextExtent(text);
    ASSERT_EQ(s.canvas.TextExtent(text).cx, size.cx);
  }
  const size_t grown = AllocatedBytes() - std::min(AllocatedBytes(), before);
  const size_t kept = canvasdetail::KeptTextExtentBytes();
  canvasdetail::SetKeptTextExtentBudget(canvasdetail::kKeptTextExtentBudget);
  EXPECT_LE(kept, budget);
  EXPECT_LE(grown, budget + budget / 10);
}
