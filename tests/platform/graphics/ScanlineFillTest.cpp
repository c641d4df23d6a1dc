// The canvas's own scanline fill against Qt's aliased fill: the same pixels for
// self-crossing polygons of any size, both fill rules, every transform the canvas
// uses, brushes, pen modes and clips, and in time proportional to the crossings.
#include "graphics/ScanlineFill.h"

#include "graphics/Canvas.h"
#include "graphics/OutlineCache.h"

#include <QPainterPathStroker>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

namespace {

using canvasdetail::FillByScanlines;
using canvasdetail::SetScanlineUse;
using canvasdetail::TDirectFill;
using canvasdetail::TFigure;
using canvasdetail::TScanlineUse;

// Chooses the scanline fill for one test and restores the default after it.
class TScanlineChoice {
 public:
  explicit TScanlineChoice(TScanlineUse use) { SetScanlineUse(use); }
  ~TScanlineChoice() { SetScanlineUse(TScanlineUse::WhenFaster); }
  TScanlineChoice(const TScanlineChoice&) = delete;
  TScanlineChoice& operator=(const TScanlineChoice&) = delete;
};

// Where two images differ first, for the failure message.
std::string FirstDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return "sizes differ";
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.pixel(x, y)) +
               " vs " + std::to_string(b.pixel(x, y));
  return "";
}

// A polygon of n random points within a box of side `side` around the origin, on
// whole units or on fractions of them.
QPolygonF RandomPolygon(QRandomGenerator& random, int n, double side, bool fractional) {
  QPolygonF poly;
  for (int i = 0; i < n; ++i) {
    double x = random.bounded(side) - side / 4, y = random.bounded(side) - side / 4;
    if (!fractional) x = std::floor(x), y = std::floor(y);
    // Now and then on a 128th, where rounding to the rasterizer's 64ths has to choose.
    if (fractional && random.bounded(4) == 0) x = std::floor(x * 128) / 128, y = std::floor(y * 128) / 128;
    poly << QPointF(x, y);
  }
  return poly;
}

QTransform RandomTransform(QRandomGenerator& random) {
  switch (random.bounded(4)) {
    case 0: return QTransform::fromTranslate(random.bounded(40) - 20, random.bounded(40) - 20);
    case 1: return QTransform::fromTranslate(random.bounded(40.0) - 20, random.bounded(40.0) - 20);
    case 2: {
      const double zoom = std::vector<double>{0.1, 0.25, 0.5, 0.75, 1.5, 2, 4, 8}[random.bounded(8)];
      return QTransform::fromScale(zoom, zoom) * QTransform::fromTranslate(random.bounded(10) - 5, 3);
    }
    default: {
      QTransform t;
      t.translate(60, 40);
      t.rotate(random.bounded(360.0));
      t.scale(0.5 + random.bounded(2.0), 0.5 + random.bounded(2.0));
      return t;
    }
  }
}

struct TFillCase {
  QPainterPath Path;
  QTransform Transform;
  QBrush Brush;
  QPainter::CompositionMode Mode = QPainter::CompositionMode_SourceOver;
  QPainterPath Clip;  // none when empty
};

// The case filled once by Qt and once by the scanlines (through the painter, or
// written directly where the fill allows), on a background of noise.
std::pair<QImage, QImage> FillBothWays(const TFillCase& c, bool direct, int w = 160, int h = 120) {
  QImage noise(w, h, QImage::Format_RGB32);
  QRandomGenerator random(7);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) noise.setPixel(x, y, random.generate() | 0xFF000000u);
  QImage expected = noise, actual = noise;
  {
    QPainter p(&expected);
    if (!c.Clip.isEmpty()) p.setClipPath(c.Clip);
    p.setCompositionMode(c.Mode);
    p.setTransform(c.Transform);
    p.fillPath(c.Path, c.Brush);
  }
  {
    QPainter p(&actual);
    if (!c.Clip.isEmpty()) p.setClipPath(c.Clip);
    p.setCompositionMode(c.Mode);
    p.setTransform(c.Transform);
    TDirectFill target;
    target.Bits = const_cast<uchar*>(actual.constBits());
    target.Stride = actual.bytesPerLine();
    target.Clip = actual.rect();
    target.Pixel = c.Brush.color().rgba();
    const TScanlineChoice always(TScanlineUse::Always);
    EXPECT_TRUE(FillByScanlines(p, TFigure(c.Path), c.Brush, direct ? &target : nullptr));
  }
  return {expected, actual};
}

QPainterPath PathOf(const QPolygonF& poly, Qt::FillRule rule) {
  QPainterPath path;
  path.setFillRule(rule);
  path.addPolygon(poly);
  return path;
}

TEST(ScanlineFill, RandomSelfCrossingPolygonsFillQtsPixels) {
  QRandomGenerator random(20240);
  for (int round = 0; round < 600; ++round) {
    const bool fractional = round % 2 == 1;
    const int n = 3 + int(random.bounded(round % 3 == 0 ? 200 : 12));
    TFillCase c;
    c.Path = PathOf(RandomPolygon(random, n, 200, fractional), round % 4 < 2 ? Qt::OddEvenFill : Qt::WindingFill);
    c.Transform = RandomTransform(random);
    c.Brush = QBrush(QColor::fromRgb(random.generate() | 0xFF000000u));
    const auto [expected, actual] = FillBothWays(c, round % 5 != 0);
    ASSERT_EQ(expected, actual) << "round " << round << ": " << FirstDifference(expected, actual);
  }
}

// Several figures in one path (as PolyPolygon, regions and paths give them), with
// open ones that the fill closes.
TEST(ScanlineFill, PathsOfSeveralFiguresFillQtsPixels) {
  QRandomGenerator random(99);
  for (int round = 0; round < 200; ++round) {
    TFillCase c;
    c.Path.setFillRule(round % 2 ? Qt::WindingFill : Qt::OddEvenFill);
    const int figures = 1 + int(random.bounded(5));
    for (int f = 0; f < figures; ++f) {
      const QPolygonF poly = RandomPolygon(random, 3 + int(random.bounded(40)), 180, round % 3 == 0);
      c.Path.addPolygon(poly);
      if (random.bounded(2)) c.Path.closeSubpath();
    }
    c.Transform = RandomTransform(random);
    c.Brush = QBrush(Qt::darkGreen);
    const auto [expected, actual] = FillBothWays(c, round % 2 == 0);
    ASSERT_EQ(expected, actual) << "round " << round << ": " << FirstDifference(expected, actual);
  }
}

// What the painter adds to a fill: patterned brushes tied to the device, raster
// operations of the pen modes, clips of any shape, and positions left of and above
// the device.
TEST(ScanlineFill, BrushesModesAndClipsFillQtsPixels) {
  QRandomGenerator random(5);
  QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) tile.setPixel(x, y, (x + y) % 3 == 0 ? 0xFF102030u : 0u);
  QPainterPath ellipse;
  ellipse.addEllipse(QRectF(20.5, 10, 110, 90));
  for (int round = 0; round < 240; ++round) {
    TFillCase c;
    c.Path = PathOf(RandomPolygon(random, 3 + int(random.bounded(60)), 220, round % 2 == 0),
                    round % 3 ? Qt::OddEvenFill : Qt::WindingFill);
    c.Transform = RandomTransform(random);
    switch (round % 4) {
      case 0: c.Brush = QBrush(Qt::red); break;
      case 1: {
        c.Brush = QBrush(tile);
        c.Brush.setTransform(c.Transform.inverted());  // as the canvas ties hatches to the device
        break;
      }
      case 2: c.Brush = QBrush(Qt::blue, Qt::DiagCrossPattern); break;
      default: c.Brush = QBrush(QColor(0, 0, 255, 128)); break;
    }
    if (round % 5 == 1) c.Mode = QPainter::RasterOp_SourceXorDestination;
    if (round % 5 == 2) c.Mode = QPainter::RasterOp_NotSourceXorDestination;
    if (round % 3 == 1) c.Clip = ellipse;
    const auto [expected, actual] = FillBothWays(c, false);
    ASSERT_EQ(expected, actual) << "round " << round << ": " << FirstDifference(expected, actual);
  }
}

}  // namespace

namespace {

// Points half way between two of the rasterizer's 64ths, on both sides of the
// origin: their rounding moves the slopes of the edges into the picture.
TEST(ScanlineFill, PositionsBetweenTheRasterizersStepsRoundAsItsOwn) {
  QRandomGenerator random(3);
  for (int round = 0; round < 300; ++round) {
    QPolygonF poly;
    for (int i = 0; i < 24; ++i) {
      const double x = (int(random.bounded(40000)) - 8000) / 128.0 + 1 / 128.0;
      const double y = (int(random.bounded(20000)) - 8000) / 128.0 + 1 / 128.0;
      poly << QPointF(i % 2 ? x : -x / 8, y);
    }
    TFillCase c;
    c.Path = PathOf(poly, Qt::OddEvenFill);
    c.Brush = QBrush(Qt::black);
    const auto [expected, actual] = FillBothWays(c, true);
    ASSERT_EQ(expected, actual) << "round " << round << ": " << FirstDifference(expected, actual);
  }
}

}  // namespace

namespace {

// Points that zigzag from the top of a page to its bottom and back, left to right:
// every edge crosses every row.
std::vector<TPoint> Zigzag(int points, int side) {
  std::vector<TPoint> zigzag;
  for (int i = 0; i < points; ++i) zigzag.push_back({int(int64_t(i) * (side - 1) / (points - 1)), i % 2 ? side - 1 : 0});
  return zigzag;
}

// Self-crossing polygons from a seed: random points over a picture of side pixels.
std::vector<TPoint> RandomPoints(QRandomGenerator& random, int count, int side) {
  std::vector<TPoint> points;
  for (int i = 0; i < count; ++i)
    points.push_back({int(random.bounded(side + 40)) - 20, int(random.bounded(side + 40)) - 20});
  return points;
}

// A canvas call drawing one polygon of many edges in some way the canvas fills.
struct TCanvasCase {
  const char* Name;
  void (*Draw)(TCanvas& canvas, const std::vector<TPoint>& points);
};

const TCanvasCase kCanvasCases[] = {
    {"polygon, alternate", [](TCanvas& c, const std::vector<TPoint>& p) { c.Polygon(p); }},
    {"polygon, winding",
     [](TCanvas& c, const std::vector<TPoint>& p) {
       c.SetPolyFillMode(WINDING);
       c.Polygon(p);
     }},
    {"polygon, no pen",
     [](TCanvas& c, const std::vector<TPoint>& p) {
       c.Pen().SetStyle(psClear);
       c.Polygon(p);
     }},
    {"xor pen mode",
     [](TCanvas& c, const std::vector<TPoint>& p) {
       c.Pen().SetMode(pmXor);
       c.Brush().SetColor(clYellow);
       c.Polygon(p);
     }},
    {"hatched brush",
     [](TCanvas& c, const std::vector<TPoint>& p) {
       c.Brush().SetStyle(bsDiagCross);
       c.SetViewportOrg(3, -5);
       c.Polygon(p);
     }},
    {"elliptic clip",
     [](TCanvas& c, const std::vector<TPoint>& p) {
       const auto clip = CreateEllipticRgn(10, 20, 170, 150);
       c.SelectClipRgn(clip.get());
       c.Polygon(p);
     }},
    {"rectangle clip",
     [](TCanvas& c, const std::vector<TPoint>& p) {
       c.IntersectClipRect(15, 7, 140, 120);
       c.Polygon(p);
     }},
    {"zoomed and rotated",
     [](TCanvas& c, const std::vector<TPoint>& p) {
       c.SetGraphicsMode(GM_ADVANCED);
       XFORM x;
       x.eM11 = 0.8f, x.eM12 = 0.35f, x.eM21 = -0.3f, x.eM22 = 1.25f, x.eDx = 20.25f, x.eDy = -7.5f;
       c.SetWorldTransform(x);
       c.Polygon(p);
     }},
    {"zoomed",
     [](TCanvas& c, const std::vector<TPoint>& p) {
       c.SetGraphicsMode(GM_ADVANCED);
       XFORM x;
       x.eM11 = x.eM22 = 1.75f;
       x.eDx = -31;
       c.SetWorldTransform(x);
       c.Polygon(p);
     }},
    {"clipped to the polygon",
     [](TCanvas& c, const std::vector<TPoint>& p) {
       const auto clip = CreatePolygonRgn(p, ALTERNATE);
       c.SelectClipRgn(clip.get());
       c.Brush().SetStyle(bsCross);
       c.Rectangle(-5, -5, 200, 200);
       c.Ellipse(20, 10, 150, 120);
       c.TextOut(30, 40, "clipped");
     }},
    {"polygon region",
     [](TCanvas& c, const std::vector<TPoint>& p) {
       const auto region = CreatePolygonRgn(p, WINDING);
       c.FillRgn(*region, clTeal);
     }},
    {"path stroked and filled",
     [](TCanvas& c, const std::vector<TPoint>& p) {
       c.BeginPath();
       c.Polygon(p);
       c.EndPath();
       c.StrokeAndFillPath();
     }},
    {"path filled, two figures",
     [](TCanvas& c, const std::vector<TPoint>& p) {
       c.BeginPath();
       c.Polygon(p.data(), int(p.size()) / 2);
       c.Polygon(p.data() + p.size() / 2, int(p.size() - p.size() / 2));
       c.EndPath();
       c.FillPath();
     }},
};

QImage DrawOnCanvas(const TCanvasCase& c, const std::vector<TPoint>& points, TScanlineUse use) {
  const TScanlineChoice choice(use);
  TQImageTarget target(180, 160);
  target.Image().fill(Qt::white);
  TCanvas canvas(&target);
  canvas.Pen().SetColor(clNavy);
  canvas.Brush().SetColor(clRed);
  c.Draw(canvas, points);
  canvas.ReleaseDevice();
  return target.Image();
}

// Every way the canvas fills a polygon paints the same pixels as through Qt's fill,
// for polygons with few and with many crossings per row.
TEST(ScanlineFillCanvas, EveryCanvasFillPaintsTheRasterizersPixels) {
  QRandomGenerator random(11);
  for (const TCanvasCase& c : kCanvasCases) {
    SCOPED_TRACE(c.Name);
    for (int round = 0; round < 12; ++round) {
      const std::vector<TPoint> points = round == 0 ? Zigzag(400, 180) : RandomPoints(random, 20 + 30 * round, 180);
      const uint64_t before = canvasdetail::ScanlineFills();
      const QImage expected = DrawOnCanvas(c, points, TScanlineUse::Never);
      const QImage actual = DrawOnCanvas(c, points, TScanlineUse::WhenFaster);
      ASSERT_EQ(expected, actual) << "round " << round << ": " << FirstDifference(expected, actual);
      if (round == 0) {
        EXPECT_GT(canvasdetail::ScanlineFills(), before) << "the zigzag went to Qt's fill";
      }
      const QImage always = DrawOnCanvas(c, points, TScanlineUse::Always);
      ASSERT_EQ(expected, always) << "round " << round << ": " << FirstDifference(expected, always);
    }
  }
}

// A figure of few crossings per row stays with Qt's fill, which is faster for it.
TEST(ScanlineFillCanvas, FiguresOfFewCrossingsStayWithQtsFill) {
  std::vector<TPoint> circle;
  for (int i = 0; i < 200; ++i)
    circle.push_back({90 + int(std::lround(80 * std::cos(i * 0.0314))), 80 + int(std::lround(70 * std::sin(i * 0.0314)))});
  const uint64_t before = canvasdetail::ScanlineFills();
  (void)DrawOnCanvas(kCanvasCases[0], circle, TScanlineUse::WhenFaster);
  EXPECT_EQ(canvasdetail::ScanlineFills(), before);
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The 2,000-point zigzag over a 2048-px page took Qt's fill seconds of processor time
// per paint; a bound far above the scanlines' own time, sanitizers included.
TEST(ScanlineFillCanvas, AZigzagOfTwoThousandPointsFillsWithinABoundOfProcessorTime) {
  const std::vector<TPoint> zigzag = Zigzag(2000, 2048);
  TQImageTarget target(2048, 2048);
  TCanvas canvas(&target);
  canvas.Brush().SetColor(clGreen);
  const double start = CpuSeconds();
  canvas.Polygon(zigzag);
  canvas.ReleaseDevice();
  EXPECT_LT(CpuSeconds() - start, 5.0);
}

}  // namespace

namespace {

// Curves are flattened as the painter flattens them before filling: random cubic
// paths, ellipses, and the outlines wide pens with round joins and ends stroke
// around zigzags, under every kind of transform.
TEST(ScanlineFill, CurvesAndPenOutlinesFillQtsPixels) {
  QRandomGenerator random(42);
  for (int round = 0; round < 300; ++round) {
    TFillCase c;
    c.Path.setFillRule(round % 2 ? Qt::WindingFill : Qt::OddEvenFill);
    const QPolygonF poly = RandomPolygon(random, 4 + int(random.bounded(30)), 180, round % 3 != 0);
    switch (round % 3) {
      case 0: {
        c.Path.moveTo(poly[0]);
        for (int i = 1; i + 2 < poly.size(); i += 3) c.Path.cubicTo(poly[i], poly[i + 1], poly[i + 2]);
        c.Path.lineTo(poly.back());
        break;
      }
      case 1:
        c.Path.addEllipse(QRectF(poly[0], poly[1]).normalized());
        c.Path.addRoundedRect(QRectF(poly[2], poly[3]).normalized(), 12, 7);
        break;
      default: {
        QPainterPath line;
        line.addPolygon(poly);
        QPainterPathStroker stroker;
        stroker.setWidth(1 + random.bounded(12));
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setCapStyle(round % 2 ? Qt::RoundCap : Qt::SquareCap);
        c.Path = stroker.createStroke(line);
        break;
      }
    }
    c.Transform = RandomTransform(random);
    c.Brush = QBrush(Qt::darkBlue);
    const auto [expected, actual] = FillBothWays(c, round % 2 == 0);
    ASSERT_EQ(expected, actual) << "round " << round << ": " << FirstDifference(expected, actual);
  }
}

}  // namespace
