// The kept outlines and pixel runs behind the canvas's figures: found again after
// a move by whole pixels, the same pixels as Qt's stroker for thin pens, and
// within their budget by what the allocator hands out.
#include "graphics/OutlineCache.h"

#include "graphics/Canvas.h"

#include <QPainterPathStroker>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "AllocatedBytes.h"

namespace {

using canvasdetail::KeptOutlineStats;
using canvasdetail::TKeptOutlineStats;

// Strokes a closed or open figure with a geometric pen, on a canvas moved by
// (dx, dy), and returns the picture as 32-bit pixels.
QImage Stroke(const std::vector<TPoint>& pts, bool closed, uint32_t penStyle, int width, int dx, int dy,
              QImage::Format format = QImage::Format_RGB32, int w = 120, int h = 100) {
  TQImageTarget target(w, h, format);
  target.Image().fill(Qt::white);
  TCanvas canvas(&target);
  canvas.SetViewportOrg(dx, dy);
  auto pen = ExtCreatePen(PS_GEOMETRIC | penStyle, width, clBlack);
  canvas.SelectExtPen(pen.get());
  canvas.BeginPath();
  if (closed)
    canvas.Polygon(pts.data(), int(pts.size()));
  else
    canvas.Polyline(pts.data(), int(pts.size()));
  canvas.EndPath();
  canvas.StrokePath();
  canvas.SelectExtPen(nullptr);
  canvas.ReleaseDevice();
  return target.Image().convertToFormat(QImage::Format_RGB32);
}

// Fills a closed figure in blue without a pen, as Stroke paints it.
QImage Fill(const std::vector<TPoint>& pts, int dx, int dy, QImage::Format format = QImage::Format_RGB32, int w = 120,
            int h = 100) {
  TQImageTarget target(w, h, format);
  target.Image().fill(Qt::white);
  TCanvas canvas(&target);
  canvas.SetViewportOrg(dx, dy);
  canvas.Pen().SetStyle(psClear);
  canvas.Brush().SetColor(clBlue);
  canvas.Polygon(pts.data(), int(pts.size()));
  canvas.ReleaseDevice();
  return target.Image().convertToFormat(QImage::Format_RGB32);
}

// Fills a polygon region in blue as the shapes fill their insides, on a canvas
// moved by (dx, dy).
QImage FillRegion(const std::vector<TPoint>& pts, int fillMode, int dx, int dy, int w = 120, int h = 100) {
  TQImageTarget target(w, h, QImage::Format_RGB32);
  target.Image().fill(Qt::white);
  TCanvas canvas(&target);
  canvas.SetViewportOrg(dx, dy);
  canvas.FillRgn(*CreatePolygonRgn(pts, fillMode), clBlue);
  canvas.ReleaseDevice();
  return target.Image();
}

// The same stroke straight through Qt: the stroker's outline filled without
// antialiasing, with the pen centred on the pixels as the canvas centres it.
QImage StrokeByQt(const std::vector<TPoint>& pts, bool closed, Qt::PenJoinStyle join, Qt::PenCapStyle cap,
                  int dx, int dy, int w = 120, int h = 100) {
  QPainterPath path;
  QPolygonF poly;
  for (const TPoint& p : pts) poly << QPointF(p.X, p.Y);
  path.addPolygon(poly);
  if (closed) path.closeSubpath();
  QPen pen(Qt::black, 1);
  pen.setJoinStyle(join);
  pen.setCapStyle(cap);
  pen.setMiterLimit(10);
  QPainterPathStroker stroker(pen);
  stroker.setCurveThreshold(0.25);
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setTransform(QTransform::fromTranslate(dx + 0.5, dy + 0.5));
  painter.fillPath(stroker.createStroke(path), Qt::black);
  painter.end();
  return image;
}

std::vector<TPoint> RandomFigure(QRandomGenerator& rng, int kind) {
  std::vector<TPoint> pts;
  if (kind == 0) {
    // An ellipse as the shapes make it: points on the curve rounded to pixels.
    const double cx = rng.bounded(-20, 140), cy = rng.bounded(-20, 120);
    const double rx = 1 + rng.bounded(70), ry = 1 + rng.bounded(60);
    for (int k = 0; k < 73; ++k) {
      const double a = k * 2 * M_PI / 72;
      pts.push_back(TPoint{int(std::lround(cx + rx * std::cos(a))), int(std::lround(cy + ry * std::sin(a)))});
    }
  } else if (kind == 3) {
    // Lines turning straight back, or nearly, where a bevel would pass through the point.
    const int x = rng.bounded(-10, 110), y = rng.bounded(-10, 90);
    const int ex = rng.bounded(-60, 60), ey = rng.bounded(-60, 60);
    pts = {
        {x, y}, {x + ex, y + ey}, {x + int(rng.bounded(-1, 2)), y + int(rng.bounded(-1, 2))}, {x + ey / 3, y - ex / 3}};
  } else {
    // Lines of every slope and length, some far outside the picture.
    const int n = 2 + int(rng.bounded(7));
    const int reach = kind == 1 ? 140 : 2000;
    for (int k = 0; k < n; ++k)
      pts.push_back(TPoint{int(rng.bounded(-reach / 4, reach)), int(rng.bounded(-reach / 4, reach))});
  }
  return pts;
}

// A closed figure of whole pixels in or around a w x h picture: an ellipse as the
// shapes make it (large or small, turned or not), a box, a convex polygon with
// few long sides, or random points crossing over themselves.
std::vector<TPoint> ClosedFigure(QRandomGenerator& rng, int kind, int w, int h) {
  std::vector<TPoint> pts;
  if (kind <= 1) {
    const double cx = rng.bounded(-40, w + 40), cy = rng.bounded(-40, h + 40);
    const double rx = 2 + rng.bounded(kind ? 250 : 25), ry = 2 + rng.bounded(kind ? 200 : 25);
    const double turn = rng.bounded(4) == 0 ? rng.bounded(2 * M_PI) : 0;
    for (int k = 0; k < 73; ++k) {
      const double a = k * 2 * M_PI / 72, u = rx * std::cos(a), v = ry * std::sin(a);
      pts.push_back(TPoint{int(std::lround(cx + u * std::cos(turn) - v * std::sin(turn))),
                           int(std::lround(cy + u * std::sin(turn) + v * std::cos(turn)))});
    }
  } else if (kind == 2) {
    const int x = rng.bounded(-20, w), y = rng.bounded(-20, h), right = x + rng.bounded(80),
              bottom = y + rng.bounded(60);
    pts = {{x, y}, {right, y}, {right, bottom}, {x, bottom}, {x, y}};
  } else if (kind == 3) {
    const double cx = rng.bounded(w), cy = rng.bounded(h), r = 5 + rng.bounded(200);
    const int n = 3 + int(rng.bounded(6));
    for (int k = 0; k < n; ++k) {
      const double a = (k + rng.generateDouble() * 0.8) * 2 * M_PI / n;
      pts.push_back(TPoint{int(std::lround(cx + r * std::cos(a))), int(std::lround(cy + r * std::sin(a)))});
    }
  } else {
    const int n = 3 + int(rng.bounded(8));
    for (int k = 0; k < n; ++k) pts.push_back(TPoint{int(rng.bounded(-40, w + 40)), int(rng.bounded(-40, h + 40))});
  }
  return pts;
}

// The first pixels where two pictures differ, or nothing.
std::string Differences(const QImage& got, const QImage& expected) {
  std::string out;
  int listed = 0;
  for (int y = 0; y < got.height() && listed < 8; ++y)
    for (int x = 0; x < got.width() && listed < 8; ++x)
      if (got.pixel(x, y) != expected.pixel(x, y)) {
        out += "(" + std::to_string(x) + ", " + std::to_string(y) + ") ";
        ++listed;
      }
  return out;
}

std::string Describe(const std::vector<TPoint>& pts) {
  std::string out;
  for (const TPoint& p : pts) out += "(" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ")";
  return out;
}

}  // namespace

// One-pixel geometric pens draw their lines as bands instead of through the
// stroker; every pixel must still be the one the stroker's outline fills.
TEST(OutlineCacheTest, ThinPensFillTheStrokersPixels) {
  QRandomGenerator rng(20261213);
  struct Pen {
    uint32_t Style;
    Qt::PenJoinStyle Join;
    Qt::PenCapStyle Cap;
  };
  const Pen pens[] = {{PS_JOIN_ROUND | PS_ENDCAP_ROUND, Qt::RoundJoin, Qt::RoundCap},
                      {PS_JOIN_ROUND | PS_ENDCAP_FLAT, Qt::RoundJoin, Qt::FlatCap},
                      {PS_JOIN_BEVEL | PS_ENDCAP_SQUARE, Qt::BevelJoin, Qt::SquareCap},
                      {PS_JOIN_BEVEL | PS_ENDCAP_FLAT, Qt::BevelJoin, Qt::FlatCap}};
  int fast = 0, eligible = 0;  // figures that took the bands or the bevels, of those that could
  for (int figure = 0; figure < 1500; ++figure) {
    const TKeptOutlineStats before = KeptOutlineStats();
    const std::vector<TPoint> pts = RandomFigure(rng, figure % 4);
    const bool closed = figure % 4 != 3;
    const Pen& pen = pens[rng.bounded(int(std::size(pens)))];
    const int dx = int(rng.bounded(-30, 30)), dy = int(rng.bounded(-30, 30));
    const QImage expected = StrokeByQt(pts, closed, pen.Join, pen.Cap, dx, dy);
    // Painted, painted again (runs made), then from the runs, and on a picture whose
    // pixels are not written directly.
    for (int pass = 0; pass < 3; ++pass)
      ASSERT_EQ(Differences(Stroke(pts, closed, pen.Style, 1, dx, dy), expected), "")
          << "figure " << figure << " pass " << pass << ": " << Describe(pts);
    ASSERT_EQ(Differences(Stroke(pts, closed, pen.Style, 1, dx, dy, QImage::Format_RGB888), expected), "")
        << "figure " << figure << ": " << Describe(pts);
    const TKeptOutlineStats after = KeptOutlineStats();
    fast += after.BandsMade > before.BandsMade || after.BevelledOutlines > before.BevelledOutlines;
    // A figure wholly outside the picture is not drawn at all.
    const bool shows = expected != StrokeByQt({}, closed, pen.Join, pen.Cap, dx, dy);
    eligible += closed && pen.Join == Qt::RoundJoin && shows;
  }
  // Most closed figures with round joins that show took the bands or the bevels;
  // those turning straight back (many of the random ones) keep round joins.
  EXPECT_GT(fast, eligible / 2) << eligible;
}

// Closed figures of whole pixels are filled from their bands where no centre is
// near a band's edge: large and small ellipses (turned or not, their points rounded
// as the shapes round them) and polygons with long sides, many of which fall back
// to the stroker, must all give the stroker's pixels.
TEST(OutlineCacheTest, ThinBandsFillTheStrokersPixels) {
  QRandomGenerator rng(20261214);
  constexpr int kW = 360, kH = 280;
  const uint64_t bandsBefore = KeptOutlineStats().BandsMade;
  constexpr int kFigures = 1200;
  for (int figure = 0; figure < kFigures; ++figure) {
    const std::vector<TPoint> pts = ClosedFigure(rng, figure % 4, kW, kH);
    const int dx = int(rng.bounded(-20, 20)), dy = int(rng.bounded(-20, 20));
    const QImage expected = StrokeByQt(pts, true, Qt::RoundJoin, Qt::RoundCap, dx, dy, kW, kH);
    ASSERT_EQ(Differences(Stroke(pts, true, PS_JOIN_ROUND | PS_ENDCAP_ROUND, 1, dx, dy, QImage::Format_RGB32, kW, kH),
                          expected),
              "")
        << "figure " << figure << ": " << Describe(pts);
  }
  // Most small figures and some large ones take the bands.
  EXPECT_GT(KeptOutlineStats().BandsMade - bandsBefore, uint64_t(kFigures / 4));
}

// Ellipses as the shapes outline them, at zooms shown before and new ones: a centre
// lying near a band's edge, as one does in most of them, is settled as Qt's
// rasterizer settles it, so nearly every one is filled from its bands, with the
// stroker's pixels.
TEST(OutlineCacheTest, EllipsesAtAnyZoomFillTheStrokersPixelsFromTheirBands) {
  QRandomGenerator rng(20261216);
  constexpr int kW = 400, kH = 300;
  const double zooms[] = {1.0, 1.2, 1.2012, 2.0, 2.5, 3.3301, 4.0, 4.0039, 6.25};
  const TKeptOutlineStats before = KeptOutlineStats();
  int figures = 0;
  for (const double zoom : zooms) {
    for (int k = 0; k < 60; ++k, ++figures) {
      const double w = (10 + rng.bounded(30)) * zoom, h = (8 + rng.bounded(24)) * zoom;
      const double cx = rng.bounded(kW) + rng.generateDouble(), cy = rng.bounded(kH) + rng.generateDouble();
      std::vector<TPoint> pts;
      for (int i = 0; i < 73; ++i) {
        const double t = i * M_PI / 36;
        pts.push_back(TPoint{int(std::lround(cx + w / 2 * std::sin(t))), int(std::lround(cy + h / 2 * std::cos(t)))});
      }
      const QImage expected = StrokeByQt(pts, true, Qt::RoundJoin, Qt::RoundCap, 0, 0, kW, kH);
      ASSERT_EQ(Differences(Stroke(pts, true, PS_JOIN_ROUND | PS_ENDCAP_FLAT, 1, 0, 0, QImage::Format_RGB32, kW, kH),
                            expected),
                "")
          << "zoom " << zoom << ": " << Describe(pts);
    }
  }
  const TKeptOutlineStats after = KeptOutlineStats();
  EXPECT_GE(after.BandsMade - before.BandsMade, uint64_t(figures * 19 / 20))
      << "outlines made: " << after.OutlinesMade - before.OutlinesMade;
}

// Polygon regions of whole pixels, filled as the shapes fill theirs, are worked out
// as Qt's rasterizer works them out: the same pixels where a centre lies on an edge
// or a point, for either fill rule, at every position.
TEST(OutlineCacheTest, PolygonFillsAreTheRasterizersPixels) {
  QRandomGenerator rng(20261215);
  constexpr int kW = 300, kH = 220;
  const TKeptOutlineStats before = KeptOutlineStats();
  constexpr int kFigures = 2000;
  for (int figure = 0; figure < kFigures; ++figure) {
    const std::vector<TPoint> pts = ClosedFigure(rng, figure % 5, kW, kH);
    const bool winding = rng.bounded(2) != 0;
    const int dx = int(rng.bounded(-20, 20)), dy = int(rng.bounded(-20, 20));
    QImage expected(kW, kH, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
      QPainterPath path;
      QPolygonF poly;
      for (const TPoint& p : pts) poly << QPointF(p.X, p.Y);
      path.addPolygon(poly);
      path.closeSubpath();
      path.setFillRule(winding ? Qt::WindingFill : Qt::OddEvenFill);
      QPainter painter(&expected);
      painter.setTransform(QTransform::fromTranslate(dx, dy));
      painter.fillPath(path, QColor(0, 0, 255));
    }
    // Some are filled three times: worked out, kept, and from what was kept.
    for (int pass = 0; pass < (figure % 10 ? 1 : 3); ++pass) {
      ASSERT_EQ(Differences(FillRegion(pts, winding ? WINDING : ALTERNATE, dx, dy, kW, kH), expected), "")
          << "figure " << figure << " pass " << pass << (winding ? " winding: " : " alternate: ") << Describe(pts);
    }
  }
  // Each was worked out (or found again, for a box of a size seen before) without
  // going through the rasterizer.
  EXPECT_EQ(KeptOutlineStats().OutlinesMade, before.OutlinesMade);
  EXPECT_GT(KeptOutlineStats().FillsMade - before.FillsMade, uint64_t(kFigures * 9 / 10));
}

// The bevelled outline of closed lines is the stroker's own, element for element,
// for figures of every size, with repeated points, lines turning back on
// themselves, points far out and several closed parts; open and curved figures are
// left to the stroker.
TEST(OutlineCacheTest, ClosedLinesAreBevelledAsTheStrokerBevelsThem) {
  QRandomGenerator rng(1213);
  QPen pen(Qt::black, 1);
  pen.setJoinStyle(Qt::BevelJoin);
  QPainterPathStroker stroker(pen);
  auto randomPart = [&](int kind) {
    QPolygonF part;
    if (kind == 0) {
      // An ellipse's outline rounded to whole units, sometimes turned.
      const double a = 1 + rng.bounded(400), b = 1 + rng.bounded(400);
      const double cx = rng.bounded(-1000, 1000), cy = rng.bounded(-1000, 1000);
      const double turn = rng.bounded(4) == 0 ? rng.bounded(360) * M_PI / 180 : 0;
      for (int i = 0; i < 73; ++i) {
        const double u = a * std::sin(i * M_PI / 36), v = b * std::cos(i * M_PI / 36);
        part << QPointF(std::round(cx + u * std::cos(turn) - v * std::sin(turn)),
                        std::round(cy + u * std::sin(turn) + v * std::cos(turn)));
      }
      return part;
    }
    static const int kReach[] = {0, 4, 30, 100000, 1000000000};  // by kind, 0 unused
    const int reach = kReach[kind];
    const int n = 2 + int(rng.bounded(kind == 3 ? 150 : 12));
    for (int i = 0; i < n; ++i) {
      if (i > 0 && rng.bounded(8) == 0) {
        part << part.back();
        continue;
      }
      part << QPointF(double(rng.bounded(-reach, reach + 1)), double(rng.bounded(-reach, reach + 1)));
    }
    return part;
  };
  for (int figure = 0; figure < 20000; ++figure) {
    QPainterPath path;
    for (int part = 0; part < 1 + (figure % 7 == 0); ++part) {
      path.addPolygon(randomPart(figure % 5));
      path.closeSubpath();
    }
    // The kept outlines are made relative to the figure's first point: small
    // coordinates keep the last bit of every offset.
    if (figure % 2) path.translate(-path.elementAt(0).x, -path.elementAt(0).y);
    QPainterPath ours;
    ASSERT_TRUE(canvasdetail::StrokeClosedLinesBevelled(path, ours)) << figure;
    const QPainterPath theirs = stroker.createStroke(path);
    ASSERT_EQ(ours.fillRule(), theirs.fillRule());
    ASSERT_EQ(ours.elementCount(), theirs.elementCount()) << figure;
    for (int i = 0; i < ours.elementCount(); ++i) {
      const QPainterPath::Element a = ours.elementAt(i), b = theirs.elementAt(i);
      ASSERT_TRUE(a.type == b.type && a.x == b.x && a.y == b.y) << "figure " << figure << " element " << i;
    }
  }
  QPainterPath open;
  open.addPolygon(QPolygonF({QPointF(0, 0), QPointF(5, 0), QPointF(5, 5)}));
  QPainterPath curved;
  curved.moveTo(0, 0);
  curved.cubicTo(5, 0, 5, 5, 0, 5);
  curved.closeSubpath();
  for (const QPainterPath& figure : {open, curved}) {
    QPainterPath out;
    out.lineTo(1, 1);
    EXPECT_FALSE(canvasdetail::StrokeClosedLinesBevelled(figure, out));
    EXPECT_EQ(out.elementCount(), 2);
  }
}

// A figure's outline and runs are kept relative to the whole pixel it starts in:
// moved by whole pixels (a scroll, a repaint at another spot, another copy of the
// shape), also partly off the top and left of the picture, it is neither stroked
// nor rasterized again, and paints the pixels a fresh stroke would.
TEST(OutlineCacheTest, FiguresMovedByWholePixelsReuseTheirOutlinesAndRuns) {
  struct Case {
    const char* Name;
    uint32_t Style;
    int Width;
    bool Filled;
  };
  const Case cases[] = {{"wide round pen", PS_JOIN_ROUND | PS_ENDCAP_ROUND, 5, false},
                        {"thin pen", PS_JOIN_ROUND | PS_ENDCAP_ROUND, 1, false},
                        {"mitered dashes", PS_JOIN_MITER | PS_ENDCAP_FLAT | PS_DASH, 3, false},
                        {"filled polygon", 0, 1, true}};
  // Unlike any other test's figure, so that its first paint is a miss.
  const int salt = 3 + int(QRandomGenerator::global()->bounded(17));
  const std::vector<TPoint> pts = {{20, 15}, {90 + salt, 25}, {70, 80}, {30 + salt, 60}, {12, 40}};
  const QPoint moves[] = {{0, 0}, {17, -4}, {-25, -30}, {-60, 12}, {31, 29}};
  for (const Case& c : cases) {
    auto paint = [&](QPoint move, QImage::Format format) {
      return c.Filled ? Fill(pts, move.x(), move.y(), format)
                      : Stroke(pts, true, c.Style, c.Width, move.x(), move.y(), format);
    };
    // The first fill strokes it, the second keeps its runs.
    paint(moves[0], QImage::Format_RGB32);
    paint(moves[0], QImage::Format_RGB32);
    for (const QPoint move : moves) {
      SCOPED_TRACE(std::string(c.Name) + " moved by " + std::to_string(move.x()) + ", " + std::to_string(move.y()));
      const auto before = KeptOutlineStats();
      const QImage fromRuns = paint(move, QImage::Format_RGB32);
      EXPECT_EQ(KeptOutlineStats().OutlinesMade, before.OutlinesMade);
      EXPECT_EQ(KeptOutlineStats().RunsMade, before.RunsMade);
      // On a 24-bit picture the outline is filled by the painter instead.
      EXPECT_EQ(fromRuns, paint(move, QImage::Format_RGB888));
    }
  }
}

// Runs are read off a mask of 32-bit pixels for figures up to a quarter million
// pixels and off one of bytes beyond; both must give the painter's pixels.
// A figure filled once (at a zoom passed through, while dragged) leaves nothing
// kept but a mark; its second fill keeps it, and the third paints what was kept.
TEST(OutlineCacheTest, AFigureIsKeptFromItsSecondFill) {
  const int salt = 5 + int(QRandomGenerator::global()->bounded(300));
  const std::vector<TPoint> pts = {{10, 12}, {60 + salt % 40, 8}, {95, 70}, {40, 90 - salt % 30}, {6, 50}};
  struct Case {
    const char* Name;
    std::function<QImage()> Paint;
  };
  const Case cases[] = {
      {"wide pen", [&] { return Stroke(pts, true, PS_JOIN_ROUND | PS_ENDCAP_ROUND, 3, salt % 17, 0); }},
      {"thin pen", [&] { return Stroke(pts, true, PS_JOIN_ROUND | PS_ENDCAP_ROUND, 1, 0, salt % 11); }},
      {"polygon region", [&] { return FillRegion(pts, WINDING, -(salt % 9), salt % 7); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TKeptOutlineStats first = KeptOutlineStats();
    const QImage once = c.Paint();
    EXPECT_EQ(KeptOutlineStats().Entries, first.Entries);
    EXPECT_EQ(c.Paint(), once);
    const TKeptOutlineStats second = KeptOutlineStats();
    EXPECT_EQ(second.Entries, first.Entries + 1);
    EXPECT_EQ(c.Paint(), once);
    const TKeptOutlineStats third = KeptOutlineStats();
    EXPECT_EQ(third.OutlinesMade + third.RunsMade + third.BandsMade + third.FillsMade,
              second.OutlinesMade + second.RunsMade + second.BandsMade + second.FillsMade);
  }
}

TEST(OutlineCacheTest, RunsOfSmallAndLargeFiguresAreThePaintersPixels) {
  const int salt = int(QRandomGenerator::global()->bounded(40));
  for (const int size : {300, 1400}) {
    SCOPED_TRACE("figure of " + std::to_string(size) + " pixels a side");
    const std::vector<TPoint> pts = {
        {5, 7}, {size - salt, 20}, {size, size * 2 / 3}, {size / 2 + salt, size - 3}, {12, size / 2}};
    const int w = size + 10, h = size + 10;
    auto paint = [&](bool filled, QImage::Format format) {
      return filled ? Fill(pts, 0, 0, format, w, h) : Stroke(pts, true, PS_JOIN_ROUND, 3, 0, 0, format, w, h);
    };
    for (const bool filled : {false, true}) {
      const QImage expected = paint(filled, QImage::Format_RGB888);
      paint(filled, QImage::Format_RGB32);
      const auto before = KeptOutlineStats();
      EXPECT_EQ(paint(filled, QImage::Format_RGB32), expected) << (filled ? "filled" : "stroked");
      EXPECT_EQ(KeptOutlineStats().RunsMade, before.RunsMade + 1);
      EXPECT_EQ(paint(filled, QImage::Format_RGB32), expected) << (filled ? "filled" : "stroked") << " from runs";
    }
  }
}

// A strip scrolled into view paints a figure cut by the strip's clip: from its
// kept runs, from runs worked out, or not at all when the figure lies wholly
// outside; every strip must show what the whole picture shows there.
TEST(OutlineCacheTest, FiguresCutByAStripAreThePicturesPixels) {
  QRandomGenerator rng(20261213);
  constexpr int kW = 160, kH = 130;
  auto paint = [&](const std::vector<TPoint>& pts, int kind, const QRect& strip) {
    TQImageTarget target(kW, kH, QImage::Format_RGB32);
    target.Image().fill(Qt::white);
    TCanvas canvas(&target);
    if (!strip.isNull())
      canvas.IntersectClipRect(strip.left(), strip.top(), strip.right() + 1, strip.bottom() + 1);
    if (kind == 0) {
      canvas.FillRgn(*CreatePolygonRgn(pts, WINDING), clBlue);
    } else {
      auto pen = ExtCreatePen(PS_GEOMETRIC | PS_JOIN_ROUND, kind == 1 ? 1 : 5, clBlack);
      canvas.SelectExtPen(pen.get());
      canvas.BeginPath();
      canvas.Polygon(pts.data(), int(pts.size()));
      canvas.EndPath();
      canvas.StrokePath();
      canvas.SelectExtPen(nullptr);
    }
    canvas.ReleaseDevice();
    return target.Image();
  };
  for (int figure = 0; figure < 150; ++figure) {
    const std::vector<TPoint> pts = ClosedFigure(rng, figure % 4, kW, kH);
    const int kind = figure % 3;  // a region filled, a thin pen, a wide pen
    const QImage whole = paint(pts, kind, QRect());
    paint(pts, kind, QRect());  // kept from here on
    for (int strip = 0; strip < 24; ++strip) {
      const bool rows = strip % 2 == 0;
      const int at = int(rng.bounded(-10, rows ? kH : kW)), size = 1 + int(rng.bounded(rows ? 30 : 50));
      const QRect cut = rows ? QRect(0, at, kW, size) : QRect(at, 0, size, kH);
      QImage expected(kW, kH, QImage::Format_RGB32);
      expected.fill(Qt::white);
      QPainter(&expected).drawImage(cut.topLeft(), whole, cut);
      ASSERT_EQ(Differences(paint(pts, kind, cut), expected), "")
          << "figure " << figure << " kind " << kind << " strip " << cut.x() << ", " << cut.y() << ", "
          << cut.width() << " x " << cut.height() << ": " << Describe(pts);
    }
  }
}

// The cache counts what the allocator gives it; filled with far more figures than
// its budget holds, the memory it keeps stays within that budget.
TEST(OutlineCacheTest, KeptOutlinesStayWithinTheirBudgetByAllocation) {
  if (!AllocatorCountsBytes()) GTEST_SKIP() << "the allocator does not count its bytes here";
  const size_t budget = size_t(4) << 20;
  canvasdetail::SetKeptOutlineBudget(budget);
  TQImageTarget target(400, 300);
  TCanvas canvas(&target);
  auto pen = ExtCreatePen(PS_GEOMETRIC | PS_JOIN_ROUND | PS_ENDCAP_ROUND, 3, clBlack);
  auto drawAll = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      // Figures of every size, each unlike the others.
      const int r = 5 + i % 120;
      std::vector<TPoint> pts;
      for (int k = 0; k < 24; ++k)
        pts.push_back(TPoint{200 + int(std::lround(r * std::cos(k * 0.2618 + i))),
                             150 + int(std::lround(r * std::sin(k * 0.2618) * (1 + i % 7) / 7))});
      canvas.SelectExtPen(pen.get());
      for (int pass = 0; pass < 3; ++pass) {  // kept runs come from the second fill
        canvas.BeginPath();
        canvas.Polygon(pts.data(), int(pts.size()));
        canvas.EndPath();
        canvas.StrokePath();
        canvas.Brush().SetColor(clYellow);
        canvas.Polygon(pts.data(), int(pts.size()));
      }
      canvas.SelectExtPen(nullptr);
    }
  };
  drawAll(0, 50);  // the painter, its mask and other one-time allocations
  const size_t before = AllocatedBytes();
  drawAll(50, 20000);
  const size_t grown = AllocatedBytes() - std::min(AllocatedBytes(), before);
  const auto stats = KeptOutlineStats();
  canvasdetail::SetKeptOutlineBudget(canvasdetail::kKeptOutlineBudget);
  EXPECT_LE(stats.Bytes, budget);
  EXPECT_GT(stats.Bytes, budget / 2) << "the test did not fill the cache";
  RecordProperty("AllocatedBytes", std::to_string(grown));
  RecordProperty("CountedBytes", std::to_string(stats.Bytes));
  EXPECT_LE(grown, budget + budget / 10) << "kept " << stats.Entries << " figures";
}
