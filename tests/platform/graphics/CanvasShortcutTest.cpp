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
