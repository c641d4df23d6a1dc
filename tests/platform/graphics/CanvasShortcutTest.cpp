// The canvas's shortcuts for shapes painted one after another give the pixels of
// the general calls: a polygon filled without a region of its own, and a clip
// dropped again when none was set since it was last dropped.
#include <gtest/gtest.h>

#include <QImage>
#include <QRandomGenerator>

#include <functional>
#include <memory>
#include <vector>

#include "graphics/Canvas.h"
#include "RenderHelper.h"

namespace {

QImage Drawn(int w, int h, const std::function<void(TCanvas&)>& draw) {
  return RenderOnCanvas(w, h, draw).convertToFormat(QImage::Format_RGB32);
}

TEST(CanvasShortcut, PolygonFilledWithoutARegionEqualsTheRegionsFill) {
  QRandomGenerator random(54);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    // Self-crossing figures, repeated points, points off the bitmap, a few points.
    const int count = 1 + int(random.bounded(12));
    std::vector<TPoint> points;
    for (int i = 0; i < count; ++i) {
      if (i > 0 && random.bounded(6) == 0) {
        points.push_back(points.back());
        continue;
      }
      points.push_back(TPoint{int(random.bounded(-20, 140)), int(random.bounded(-20, 110))});
    }
    const int mode = random.bounded(2) ? WINDING : ALTERNATE;
    const int dx = int(random.bounded(-7, 8)), dy = int(random.bounded(-7, 8));
    const bool clip = random.bounded(3) == 0;
    TBrush brush;
    brush.SetColor(TColor(random.bounded(0x1000000)));
    brush.SetStyle(random.bounded(8) == 0 ? bsDiagCross : bsSolid);
    auto setUp = [&](TCanvas& c) {
      c.SetViewportOrg(dx, dy);
      if (clip) c.IntersectClipRect(10, 5, 90, 70);
    };
    const QImage general = Drawn(120, 90, [&](TCanvas& c) {
      setUp(c);
      const std::unique_ptr<TRegion> region = CreatePolygonRgn(points.data(), count, mode);
      c.FillRgn(*region, brush);
    });
    const QImage shortcut = Drawn(120, 90, [&](TCanvas& c) {
      setUp(c);
      c.FillPolygonRgn(points.data(), count, mode, brush);
    });
    ASSERT_EQ(shortcut, general);
  }
}

TEST(CanvasShortcut, ASegmentOfAGeometricPenEqualsTheSamePolyline) {
  QRandomGenerator random(540);
  static const uint32_t joins[] = {PS_JOIN_ROUND, PS_JOIN_BEVEL, PS_JOIN_MITER};
  static const uint32_t caps[] = {PS_ENDCAP_ROUND, PS_ENDCAP_SQUARE, PS_ENDCAP_FLAT};
  static const uint32_t styles[] = {PS_SOLID, PS_DASH, PS_DOT};
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const TPoint a{int(random.bounded(-10, 110)), int(random.bounded(-10, 90))};
    const TPoint b = random.bounded(8) == 0 ? a : TPoint{int(random.bounded(-10, 110)), int(random.bounded(-10, 90))};
    const uint32_t style = PS_GEOMETRIC | joins[random.bounded(3)] | caps[random.bounded(3)] |
                           (random.bounded(4) ? PS_SOLID : styles[random.bounded(3)]);
    const int width = 1 + int(random.bounded(round % 3 ? 1 : 6));
    const TColor colour = TColor(random.bounded(0x1000000));
    const int dx = int(random.bounded(-5, 6)), dy = int(random.bounded(-5, 6));
    const bool clip = random.bounded(3) == 0;
    auto drawn = [&](bool segment) {
      return Drawn(120, 90, [&](TCanvas& c) {
        c.SetViewportOrg(dx, dy);
        if (clip) c.IntersectClipRect(10, 5, 90, 70);
        const std::unique_ptr<TExtPen> pen = ExtCreatePen(style, width, colour);
        TExtPen* old = c.SelectExtPen(pen.get());
        if (segment) {
          c.MoveTo(a.X, a.Y);
          c.LineTo(b.X, b.Y);
        } else {
          const TPoint points[2] = {a, b};
          c.Polyline(points, 2);
        }
        c.SelectExtPen(old);
      });
    };
    ASSERT_EQ(drawn(true), drawn(false));
  }
}

// Shapes stroke one after another, each with a pen of its own: the canvas keeps one
// pen's shape and changes it in place, so a pen drawn after others must show as it
// does alone (no dashes, joins or miter limit left over from the pen before).
TEST(CanvasShortcut, PensOneAfterAnotherDrawAsEachAlone) {
  QRandomGenerator random(5400);
  static const uint32_t joins[] = {PS_JOIN_ROUND, PS_JOIN_BEVEL, PS_JOIN_MITER};
  static const uint32_t caps[] = {PS_ENDCAP_ROUND, PS_ENDCAP_SQUARE, PS_ENDCAP_FLAT};
  static const uint32_t styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
  const TColor background = clFuchsia;
  struct TStrokeCase {
    uint32_t Style;  // 0 for a plain pen
    int Width;
    TColor Colour;
    bool Transparent;  // the gaps of dashes show what lies beneath
    std::vector<TPoint> Points;
  };
  auto stroke = [](TCanvas& c, const TStrokeCase& k) {
    c.SetBkMode(k.Transparent ? TRANSPARENT : OPAQUE);
    c.SetBkColor(clWhite);
    if (k.Style == 0) {
      c.Pen().SetColor(k.Colour);
      c.Pen().SetWidth(k.Width);
      c.Polyline(k.Points.data(), int(k.Points.size()));
      return;
    }
    const std::unique_ptr<TExtPen> pen = ExtCreatePen(k.Style, k.Width, k.Colour);
    TExtPen* old = c.SelectExtPen(pen.get());
    c.Polyline(k.Points.data(), int(k.Points.size()));
    c.SelectExtPen(old);
  };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    std::vector<TStrokeCase> strokes(2 + random.bounded(5));
    for (size_t i = 0; i < strokes.size(); ++i) {
      TStrokeCase& k = strokes[i];
      k.Style = random.bounded(4) == 0 ? 0
                                       : PS_GEOMETRIC | joins[random.bounded(3)] | caps[random.bounded(3)] |
                                             styles[random.bounded(5)];
      k.Width = 2 + int(random.bounded(9));
      // A colour of its own, neither the background nor the gaps' white.
      k.Colour = TColor(0x102030 * (i + 1) & 0x7F7F7F);
      k.Transparent = random.bounded(2);
      for (int n = 2 + int(random.bounded(4)); n > 0; --n)
        k.Points.push_back(TPoint{int(random.bounded(-10, 130)), int(random.bounded(-10, 100))});
    }
    const QImage together = RenderOnCanvas(120, 90, [&](TCanvas& c) {
      for (const TStrokeCase& k : strokes) stroke(c, k);
    }, background).convertToFormat(QImage::Format_RGB32);
    // Each stroke alone on a fresh canvas, laid over the ones before where it inks.
    QImage expected(120, 90, QImage::Format_RGB32);
    expected.fill(QColor(255, 0, 255));
    for (const TStrokeCase& k : strokes) {
      const QImage alone =
          RenderOnCanvas(120, 90, [&](TCanvas& c) { stroke(c, k); }, background).convertToFormat(QImage::Format_RGB32);
      for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
          if (PixelOf(alone, x, y) != background) expected.setPixel(x, y, alone.pixel(x, y));
    }
    ASSERT_EQ(together, expected);
  }
}

TEST(CanvasShortcut, AClipSetAfterItWasDroppedIsDroppedAgain) {
  const TRect all = Rect(0, 0, 60, 40);
  const struct {
    const char* what;
    std::function<void(TCanvas&)> setClip;
  } cases[] = {
      {"a rectangle", [](TCanvas& c) { c.IntersectClipRect(5, 5, 20, 20); }},
      {"a rectangle left out", [](TCanvas& c) { c.ExcludeClipRect(5, 5, 20, 20); }},
      {"a region",
       [](TCanvas& c) {
         const std::unique_ptr<TRegion> r = CreateRectRgn(5, 5, 20, 20);
         c.SelectClipRgn(r.get());
       }},
      {"a text's rectangle over a clip",
       [](TCanvas& c) {
         c.IntersectClipRect(5, 5, 20, 20);
         c.TextRect(Rect(0, 0, 10, 10), 0, 0, "x");
       }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const QImage shown = Drawn(all.Right, all.Bottom, [&](TCanvas& c) {
      c.SelectClipRgn(nullptr);
      c.SelectClipRgn(nullptr);
      k.setClip(c);
      c.SelectClipRgn(nullptr);
      c.Brush().SetColor(clRed);
      c.FillRect(all);
    });
    for (const QPoint p : {QPoint(0, 0), QPoint(10, 10), QPoint(59, 39)})
      EXPECT_EQ(shown.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();
  }
}

}  // namespace
