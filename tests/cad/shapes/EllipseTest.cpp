// The ellipse shape: its outline, painting, the outlines shown while it is drawn,
// dragged, resized and rotated, its area text, and that it keeps the box's hit
// test and record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include "CadHost.h"
#include "CadMouse.h"
#include "shapes/Ellipse.h"
#include "RenderHelper.h"
#include "io/Streams.h"

namespace {

constexpr float kPiF = std::numbers::pi_v<float>;

// An ellipse in the drawing over the box (l, t)-(r, b), turned by Angle about its centre.
TMyEllipse* AddEllipse(TCadHost& host, float l, float t, float r, float b, float angle = 0) {
  auto* e = static_cast<TMyEllipse*>(
      host.AddShape({{l, t}, {r, t}, {r, b}, {l, b}}, std::make_unique<TMyEllipse>(&host.CAD())));
  if (angle != 0) {
    TMyPoint c;
    e->GetCentre(c);
    e->Rotate(c, angle);
  }
  e->SetHotShow(false);
  return e;
}

TEST(Ellipse, IsABoxMadeByItsClassNameAndTool) {
  TCadHost host;
  std::unique_ptr<TMyShape> byName = host.CAD().CreateShapeByClassName("TMyEllipse");
  ASSERT_NE(dynamic_cast<TMyEllipse*>(byName.get()), nullptr);
  EXPECT_EQ(byName->ClassName(), "TMyEllipse");
  EXPECT_NE(byName->ClassInfo().GetPropInfo("ShowSideHot"), nullptr);
  std::unique_ptr<TMyShape> byTool = host.CAD().CreateShapeByTool(SpEllipse);
  EXPECT_NE(dynamic_cast<TMyEllipse*>(byTool.get()), nullptr);
}

TEST(Ellipse, DrawnWithTheToolByTwoClicksLikeABox) {
  TCadHost host;
  TCadMouse mouse(host.CAD());
  host.CAD().SetSnap(false);
  mouse.Tool(SpEllipse);
  mouse.DrawBox({20, 30}, {120, 80});
  ASSERT_EQ(host.CAD().GetShapeCount(), 1);
  TMyShape* s = host.CAD().GetShapeByIndex(0);
  EXPECT_EQ(s->ClassName(), "TMyEllipse");
  ASSERT_EQ(s->GetPointCount(), 4);
  EXPECT_EQ(MyPointToPoint(s->Points[0]), Point(20, 30));
  EXPECT_EQ(MyPointToPoint(s->Points[2]), Point(120, 80));
}

// ---------------------------------------------------------------- outline

TEST(Ellipse, OutlineHas73PointsAboutTheCentreTurnedWithTheShapeAndScaledByZoom) {
  struct Case {
    double Zoom;
    float Angle;
  };
  const Case cases[] = {{1, 0}, {2, 0}, {1, kPiF / 2}, {0.5, 0.3f}, {3, -1.1f}};
  for (const Case& c : cases) {
    TCadHost host;
    host.CAD().SetZoom(c.Zoom);
    // A 100 x 50 box about (60, 45).
    TMyEllipse* e = AddEllipse(host, 10, 20, 110, 70, c.Angle);
    const TArrMyPoint pts = e->GetScreenOutline();
    ASSERT_EQ(pts.size(), 73u);
    const double z = c.Zoom, a = 50 * z, b = 25 * z, cx = 60 * z, cy = 45 * z;
    const double ca = std::cos(c.Angle), sa = std::sin(c.Angle);
    for (int i : {0, 9, 18, 36, 54, 72}) {
      const double t = i * std::numbers::pi / 36;
      const double u = a * std::sin(t), v = b * std::cos(t);
      EXPECT_NEAR(pts[i].X, cx + u * ca - v * sa, 1e-2) << "zoom " << z << " angle " << c.Angle << " point " << i;
      EXPECT_NEAR(pts[i].Y, cy + u * sa + v * ca, 1e-2) << "zoom " << z << " angle " << c.Angle << " point " << i;
    }
    // The outline is closed: the last point repeats the first.
    EXPECT_NEAR(pts[72].X, pts[0].X, 1e-3);
    EXPECT_NEAR(pts[72].Y, pts[0].Y, 1e-3);
  }
}

// An unturned outline is worked out without the turn, and must be the very Singles
// the turned formula gives at angle 0 (extended precision throughout), so that its
// rounded pixels never move.
TEST(Ellipse, UnturnedOutlineIsTheTurnedFormulaAtAngleZeroToTheLastBit) {
  for (const double zoom : {1.0, 1.2011, 0.7, 4.0039}) {
    TCadHost host;
    host.CAD().SetZoom(zoom);
    TMyEllipse* e = AddEllipse(host, 10.3f, 20.7f, 47.9f, 51.1f);
    const TArrMyPoint pts = e->GetScreenOutline(0.25, -3.5);
    ASSERT_EQ(pts.size(), 73u);
    const long double z = zoom, a = (47.9f - 10.3f) / 2.0L * z, b = (51.1f - 20.7f) / 2.0L * z;
    TMyPoint c;
    e->GetScreenCentre(c);
    const long double cx = c.X + 0.25L, cy = c.Y - 3.5L, ca = 1, sa = 0;
    for (int i = 0; i < 73; ++i) {
      const long double t = i * std::numbers::pi_v<long double> / 36;
      const long double u = a * std::sin(t), v = b * std::cos(t);
      EXPECT_EQ(pts[size_t(i)].X, static_cast<float>(cx + u * ca - v * sa)) << "zoom " << zoom << " point " << i;
      EXPECT_EQ(pts[size_t(i)].Y, static_cast<float>(cy + u * sa + v * ca)) << "zoom " << zoom << " point " << i;
    }
  }
}

// ---------------------------------------------------------------- painting

TEST(Ellipse, PaintsTheFilledEllipseInsideItsBoxAtEveryZoom) {
  for (double zoom : {1.0, 2.0}) {
    TCadHost host;
    host.CAD().SetZoom(zoom);
    TMyEllipse* e = AddEllipse(host, 10, 10, 110, 60);
    e->Brush()->SetColor(clYellow);
    e->Brush()->SetStyle(bsSolid);
    e->Pen()->SetColor(clBlue);
    const QImage image = RenderShape(*e, 260, 160);
    auto at = [&](double x, double y) { return PixelOf(image, int(x * zoom), int(y * zoom)); };
    EXPECT_EQ(at(60, 35), clYellow) << zoom;                   // centre
    EXPECT_EQ(at(105, 35), clYellow) << zoom;                  // near the end of the long axis
    EXPECT_EQ(at(13, 13), clWhite) << zoom;                    // a corner of the box stays clear
    EXPECT_EQ(at(107, 57), clWhite) << zoom;
    EXPECT_EQ(at(115, 35), clWhite) << zoom;                   // outside the box
    EXPECT_EQ(PixelOf(image, int(60 * zoom), int(10 * zoom)), clBlue) << zoom;  // top of the outline
  }
}

TEST(Ellipse, PaintsTurnedWithTheShape) {
  TCadHost host;
  // A 100 x 20 box about (60, 50), turned upright.
  TMyEllipse* e = AddEllipse(host, 10, 40, 110, 60, kPiF / 2);
  e->Brush()->SetColor(clYellow);
  e->Brush()->SetStyle(bsSolid);
  const QImage image = RenderShape(*e, 120, 120);
  EXPECT_EQ(PixelOf(image, 60, 5), clYellow);
  EXPECT_EQ(PixelOf(image, 60, 95), clYellow);
  EXPECT_EQ(PixelOf(image, 20, 50), clWhite);
  EXPECT_EQ(PixelOf(image, 100, 50), clWhite);
}

// Painted again after each kind of change, an ellipse shows what a new ellipse in
// the same state shows: nothing of the outline its earlier paint worked out stays.
TEST(Ellipse, RepaintedAfterEachChangePaintsWhatAFreshOneInThatStatePaints) {
  TCadHost host;
  TMyEllipse* e = AddEllipse(host, 10, 10, 90, 50);
  const std::vector<std::function<void()>> changes = {
      [&] { e->MoveBy(7, 3); },
      [&] { e->Points[2].X += 20, e->Points[1].X += 20; },
      [&] {
        TMyPoint c;
        e->GetCentre(c);
        e->Rotate(c, 0.5f);
      },
      [&] { host.CAD().SetZoom(1.5); },
      [&] { e->Centre.X += 4; },
  };
  RenderShape(*e, 200, 160);
  for (size_t i = 0; i < changes.size(); ++i) {
    changes[i]();
    const QImage repainted = RenderShape(*e, 200, 160);
    TCadHost fresh;
    fresh.CAD().SetZoom(host.CAD().Zoom());
    const TArrMyPoint& p = e->Points;
    auto* copy = static_cast<TMyEllipse*>(
        fresh.AddShape({p[0], p[1], p[2], p[3]}, std::make_unique<TMyEllipse>(&fresh.CAD())));
    copy->Centre = e->Centre;
    copy->SetAngle(e->Angle());
    copy->Points = e->Points;
    copy->SetHotShow(false);
    EXPECT_EQ(repainted, RenderShape(*copy, 200, 160)) << "change " << i;
  }
}

TEST(Ellipse, WithoutCornersPaintsNothing) {
  TCadHost host;
  TMyEllipse e(&host.CAD());
  e.Brush()->SetColor(clYellow);
  e.Brush()->SetStyle(bsSolid);
  const QImage image = RenderShape(e, 40, 40);
  EXPECT_EQ(CountColor(image, Rect(0, 0, 40, 40), clWhite), 1600);
}

// ---------------------------------------------------------------- outlines while editing

TEST(Ellipse, DragOutlineIsTheShiftedEllipseWhileResizeAndRotateOutlinesAreTheBox) {
  TCadHost host;
  TMyEllipse* e = AddEllipse(host, 10, 10, 110, 60);  // centre (60, 35)
  auto render = [&](const std::function<void(TCanvas&)>& draw) {
    return RenderOnCanvas(200, 140, [&](TCanvas& canvas) {
      canvas.Pen().SetColor(clBlack);
      canvas.Brush().SetStyle(bsClear);
      draw(canvas);
    });
  };
  const QImage drag = render([&](TCanvas& c) { e->DrawDragOutline(c, TPoint{0, 0}, TPoint{20, 30}); });
  // Ends of the axes of the shifted ellipse, about (80, 65).
  EXPECT_EQ(PixelOf(drag, 80, 40), clBlack);
  EXPECT_EQ(PixelOf(drag, 80, 90), clBlack);
  EXPECT_EQ(PixelOf(drag, 30, 65), clBlack);
  EXPECT_EQ(PixelOf(drag, 130, 65), clBlack);
  EXPECT_EQ(PixelOf(drag, 31, 41), clWhite);  // the shifted box's corner is not drawn
  EXPECT_EQ(PixelOf(drag, 60, 35), clWhite);  // nor the unshifted ellipse

  const QImage turn = render([&](TCanvas& c) { e->DrawRotateOutline(c, TMyPoint{60, 35}, 0); });
  EXPECT_EQ(PixelOf(turn, 10, 10), clBlack);  // box corner
  EXPECT_EQ(PixelOf(turn, 110, 35), clBlack);

  e->HandleIndex = 2;
  const QImage resize = render([&](TCanvas& c) { e->DrawResizeOutline(c, TPoint{110, 60}, TPoint{130, 80}); });
  EXPECT_EQ(PixelOf(resize, 10, 10), clBlack);  // box corner kept
  EXPECT_EQ(PixelOf(resize, 130, 50), clBlack);  // the moved right side
}

TEST(Ellipse, RubberBandIsTheEllipseOfTheDraggedRectangle) {
  TCadHost host;
  TMyEllipse e(&host.CAD());
  const QImage image = RenderOnCanvas(120, 100, [&](TCanvas& canvas) {
    canvas.Pen().SetColor(clBlack);
    canvas.Brush().SetStyle(bsClear);
    e.DrawRubberBand(canvas, TPoint{10, 10}, TPoint{110, 70});
  });
  EXPECT_EQ(PixelOf(image, 60, 10), clBlack);
  EXPECT_EQ(PixelOf(image, 10, 40), clBlack);
  EXPECT_EQ(PixelOf(image, 12, 12), clWhite);
  EXPECT_EQ(PixelOf(image, 60, 40), clWhite);
}

// ---------------------------------------------------------------- hit test, texts, record

TEST(Ellipse, HitTestCoversTheWholeBoxCornersIncluded) {
  TCadHost host;
  TMyEllipse* e = AddEllipse(host, 10, 10, 110, 60);
  TQImageTarget target(10, 10);
  TCanvas canvas(&target);
  EXPECT_TRUE(e->PointInShape(canvas, TPoint{12, 12}));
  EXPECT_TRUE(e->PointInShape(canvas, TPoint{60, 35}));
  EXPECT_FALSE(e->PointInShape(canvas, TPoint{120, 35}));
}

TEST(Ellipse, AreaTextInEachUnitIsStoredAsInfo) {
  struct Case {
    TUnits Unit;
    double Ratio;
    const char* Text;
  };
  // A 100 x 50 box: semi-axes 50 and 25, 3926.99 square pixels at ratio 1.
  const Case cases[] = {
      {pixel, 1, "Area=  3926.99pixel(s)2"}, {pixel, 2, "Area= 15707.96pixel(s)2"},
      {mm, 1, "Area=   274.91mm2"},          {cm, 1, "Area=     2.75cm2"},
      {dm, 10, "Area=     2.75dm2"},         {m, 1000, "Area=   274.91m2"},
      {inch, 1, "Area=     0.43inch2"},
  };
  for (const Case& c : cases) {
    TCadHost host;
    host.CAD().SetTheUNIT(c.Unit);
    host.CAD().SetRatio(c.Ratio);
    host.CAD().SetZoom(3);  // the area is logical: the zoom does not enter
    TMyEllipse* e = AddEllipse(host, 0, 0, 100, 50, 0.7f);
    std::string text;
    e->UpdateInfo(text);
    EXPECT_EQ(text, c.Text);
    EXPECT_EQ(e->Info(), c.Text);
  }
}

TEST(Ellipse, RecordIsTheBoxRecordWithNoTail) {
  TCadHost host;
  TMyEllipse e(&host.CAD());
  TMyRectangle box(&host.CAD());
  for (TMyShape* s : {static_cast<TMyShape*>(&e), static_cast<TMyShape*>(&box)}) {
    s->Points = {{10, 10}, {110, 10}, {110, 60}, {10, 60}};
    s->Rotate(TMyPoint{60, 35}, 0.25f);
    s->SetInfo("Area");
  }
  TMemoryStream asEllipse, asBox;
  e.WriteToStream(asEllipse);
  box.WriteToStream(asBox);
  ASSERT_EQ(asEllipse.Size(), asBox.Size());
  EXPECT_EQ(0, std::memcmp(asEllipse.Memory(), asBox.Memory(), static_cast<size_t>(asBox.Size())));
  asEllipse.SetPosition(0);
  TMyEllipse back(&host.CAD());
  back.ReadFromStream(asEllipse);
  EXPECT_EQ(asEllipse.Position(), asEllipse.Size());
  EXPECT_FLOAT_EQ(back.Angle(), e.Angle());
  EXPECT_EQ(back.Points, e.Points);
}

}  // namespace
