/*
 * Checks the polyline family, which is the polyline, the free-hand line and the closed polygon,
 * all driven through the TMyLine interface. The tests cover when creation completes and which
 * points remain, hit tests, handle and outline drawing, and how the polygon ties its start vertex
 * to the repeated last point. Polygon area is counted as rendered pixels, converted into each unit
 * and written as Info text; the tests check that measuring changes no geometry and that the
 * polygon writes the plain line record. The PolyLineMouse fixture drives the tools with simulated
 * presses and drags on a host control.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CadHost.h"
#include "CadMouse.h"
#include "shapes/PolyLine.h"
#include "RenderHelper.h"
#include "components/Services.h"
#include "io/Streams.h"

namespace {

// Anything not white counts as drawn, whatever its colour.
bool IsInk(const QImage& image, int x, int y) { return PixelOf(image, x, y) != clWhite; }

// The host takes ownership through the unique_ptr; the returned pointer is only a view of the
// added shape.
template <class T>
T* Add(TCadHost& host, std::initializer_list<TMyPoint> points) {
  return static_cast<T*>(host.AddShape(points, std::make_unique<T>(&host.CAD())));
}

// A closed triangle as the polygon stores it: the first point repeated at the end.
const std::initializer_list<TMyPoint> kTriangle = {{20, 20}, {120, 20}, {120, 120}, {20, 20}};

// ---------------------------------------------------------------- polyline

TEST(PolyLine, StartsWithoutHeadsButKeepsTheControlsOtherArrowValues) {
  TCadHost host;
  // The control is set to double heads, yet every shape in the family must start headless while
  // taking over the length and the offset.
  host.CAD().SetArrowStyle(ADouble);
  host.CAD().SetArrowLength(44);
  host.CAD().SetArrowOffset(2);
  TMyPolyLine poly(&host.CAD());
  TMyFreeLine free(&host.CAD());
  TMyPolygon polygon(&host.CAD());
  for (TMyLine* s : std::vector<TMyLine*>{&poly, &free, &polygon}) {
    EXPECT_EQ(s->ArrowStyle(), ANone) << s->ClassName();
    EXPECT_EQ(s->ArrowLength(), 44) << s->ClassName();
    EXPECT_EQ(s->ArrowOffset(), 2) << s->ClassName();
  }
}

TEST(PolyLine, CompletesWhenThePressRepeatsTheLastVertexAndDropsTheRepeat) {
  struct Case {
    TArrMyPoint Points;
    bool Complete;
    TArrMyPoint After;
  };
  const TMyPoint A{10, 10}, B{50, 10}, C{50, 60};
  // In the last case the third and fourth points differ by half a pixel, so they are not a repeat.
  // A lone vertex pressed twice also does not complete.
  const Case cases[] = {
      {{A, B, C, C}, true, {A, B, C}},
      {{A, B, B}, true, {A, B}},
      {{A, B, C}, false, {A, B, C}},
      {{A, A}, false, {A, A}},  // a single vertex pressed twice is not yet a line
      {{A, B, TMyPoint{50, 60.5f}, C}, false, {A, B, TMyPoint{50, 60.5f}, C}},
  };
  TCadHost host;
  for (const Case& c : cases) {
    TMyPolyLine poly(&host.CAD());
    poly.Points = c.Points;
    // The release position plays no part here: completion is decided from the stored points alone,
    // and a repeated last vertex is removed.
    EXPECT_EQ(poly.IsCreationComplete(mbLeft, TPoint{0, 0}), c.Complete) << c.Points.size();
    EXPECT_EQ(poly.Points, c.After) << c.Points.size();
  }
}

TEST(PolyLine, KeepsItsInfoWhenAskedToMeasure) {
  TCadHost host;
  TMyPolyLine poly(&host.CAD());
  poly.Points = {{0, 0}, {100, 0}};
  poly.SetInfo("label");
  std::string text;
  // Measuring a polyline leaves the text empty and keeps the user's label.
  poly.UpdateInfo(text);
  EXPECT_EQ(poly.Info(), "label");
  EXPECT_TRUE(text.empty());
}

// ---------------------------------------------------------------- free-hand line

TEST(FreeLine, IsCompleteFromTwoPoints) {
  TCadHost host;
  TMyFreeLine line(&host.CAD());
  line.Points = {{10, 10}};
  // One point is never enough. Two points complete the line even when they are identical.
  EXPECT_FALSE(line.IsCreationComplete(mbLeft, TPoint{10, 10}));
  line.Points.push_back(TMyPoint{10, 10});
  EXPECT_TRUE(line.IsCreationComplete(mbLeft, TPoint{10, 10}));
  EXPECT_EQ(line.GetPointCount(), 2);  // unlike a polyline, the repeat stays
}

TEST(FreeLine, IsHitAnywhereInsideItsBoundingBox) {
  TCadHost host;
  host.CAD().SetZoom(2);
  // Logical (10, 10) to (60, 50) doubles to the screen box (20, 20) to (120, 100). The box
  // includes its left and top edges but excludes its right and bottom edges, so (119, 99) hits
  // while x = 120 and y = 100 miss.
  auto* line = Add<TMyFreeLine>(host, {{10, 10}, {60, 12}, {60, 50}});  // screen box (20,20)-(120,100)
  TCanvas& canvas = host.CAD().Canvas();
  struct Case {
    TPoint P;
    bool Hit;
  } cases[] = {
      {{30, 90}, true},   // far from the stroke
      {{20, 20}, true},   // top-left corner
      {{119, 99}, true},
      {{120, 60}, false}, // right edge
      {{60, 100}, false}, // bottom edge
      {{19, 60}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(line->PointInShape(canvas, c.P), c.Hit) << c.P.X << "," << c.P.Y;
}

TEST(FreeLine, DrawsItsBoxAsHandleAndDragOutline) {
  TCadHost host;
  auto* line = Add<TMyFreeLine>(host, {{20, 20}, {60, 30}, {100, 80}});
  // The hot points are the red bounding box of the stroke, (20, 20) to (100, 80), with no vertex
  // handles.
  const QImage hot = RenderOnCanvas(200, 150, [&](TCanvas& c) { line->DrawHotPoints(c); });
  EXPECT_EQ(PixelOf(hot, 60, 20), clRed);  // top side of the box
  EXPECT_EQ(PixelOf(hot, 20, 50), clRed);  // left side
  EXPECT_EQ(PixelOf(hot, 60, 50), clWhite);  // clear inside
  EXPECT_NE(PixelOf(hot, 60, 30), HandleFillColor());  // no vertex handles

  host.CAD().SetHotShow(false);
  const QImage none = RenderOnCanvas(200, 150, [&](TCanvas& c) { line->DrawHotPoints(c); });
  EXPECT_EQ(CountColor(none, TRect{0, 0, 200, 150}, clWhite), 200 * 150);

  const QImage drag = RenderOnCanvas(200, 150, [&](TCanvas& c) {
    c.Pen().SetColor(clBlack);
    // The drag outline is the box moved by (10, 5): its top edge is at y = 25, right at x = 110,
    // bottom at y = 85 and left at x = 30.
    line->DrawDragOutline(c, TPoint{0, 0}, TPoint{10, 5});
  });
  EXPECT_TRUE(IsInk(drag, 60, 25));    // top side moved down 5
  EXPECT_TRUE(IsInk(drag, 110, 60));   // right side moved right 10
  EXPECT_TRUE(IsInk(drag, 60, 85));    // bottom side
  EXPECT_TRUE(IsInk(drag, 30, 60));    // left side
  EXPECT_FALSE(IsInk(drag, 60, 20));
}

TEST(FreeLine, StrokeIsDrawnInTheShapesOwnPen) {
  TCadHost host;
  TMyFreeLine line(&host.CAD());
  line.Pen()->SetColor(clBlue);
  line.Pen()->SetWidth(3);
  // On a canvas set up for XOR rubber bands, the stroke still lands in blue.
  const QImage image = RenderOnCanvas(100, 100, [&](TCanvas& c) {
    c.Pen().SetMode(pmXor);
    c.Pen().SetColor(clWhite);
    line.DrawRubberBand(c, TPoint{10, 50}, TPoint{90, 50});
  });
  EXPECT_EQ(PixelOf(image, 50, 50), clBlue);
  // A 3-pixel pen centred on y = 50 also covers y = 51.
  EXPECT_EQ(PixelOf(image, 50, 51), clBlue);  // three pixels wide
}

// ---------------------------------------------------------------- polygon

TEST(Polygon, ClosesOnItsStartOrOnADoubleClick) {
  TCadHost host;
  // With HotSize 4, a release at (23, 17) is 3 off in each axis and closes, while (24, 20) is 4
  // off and does not.
  host.CAD().SetHotSize(4);
  struct Case {
    const char* Name;
    TArrMyPoint Points;
    TPoint Release;
    bool Complete;
  };
  const Case cases[] = {
      {"release within HotSize - 1 of the start", {{20, 20}, {120, 20}, {120, 120}, {23, 17}}, {23, 17}, true},
      {"release exactly HotSize away from the start", {{20, 20}, {120, 20}, {120, 120}, {24, 20}}, {24, 20}, false},
      {"second press of a double click", {{20, 20}, {120, 20}, {120, 120}, {120, 120}}, {120, 120}, true},
      {"an ordinary new vertex", {{20, 20}, {120, 20}, {120, 120}, {60, 150}}, {60, 150}, false},
      {"too few points", {{20, 20}, {21, 21}}, {20, 20}, false},
  };
  for (const Case& c : cases) {
    TMyPolygon polygon(&host.CAD());
    polygon.Points = c.Points;
    EXPECT_EQ(polygon.IsCreationComplete(mbLeft, c.Release), c.Complete) << c.Name;
    // The point count does not change on completion: the last point is set to the start and not
    // appended.
    EXPECT_EQ(polygon.GetPointCount(), static_cast<int>(c.Points.size())) << c.Name;
    if (c.Complete) {
      EXPECT_EQ(polygon.Points.back(), polygon.Points.front()) << c.Name;
    } else {
      EXPECT_EQ(polygon.Points, c.Points) << c.Name;
    }
  }
}

TEST(Polygon, StartVertexAndItsRepeatMoveTogether) {
  TCadHost host;
  auto* polygon = Add<TMyPolygon>(host, kTriangle);
  // A press on the start vertex grabs the repeated last point.
  ASSERT_EQ(polygon->FindHandleAt(TPoint{20, 20}), 3);
  for (int handle : {3, 0}) {
    polygon->HandleIndex = handle;
    polygon->ResizeByHandle(TMyPoint{20, 20}, TMyPoint{10, 30});
    EXPECT_EQ(polygon->Points.front(), (TMyPoint{10, 30})) << handle;
    EXPECT_EQ(polygon->Points.back(), (TMyPoint{10, 30})) << handle;
    EXPECT_EQ(polygon->Points[1], (TMyPoint{120, 20}));
    // The drag is undone so that the next handle starts from the same triangle.
    polygon->ResizeByHandle(TMyPoint{10, 30}, TMyPoint{20, 20});
  }
  polygon->HandleIndex = 1;
  polygon->ResizeByHandle(TMyPoint{120, 20}, TMyPoint{140, 20});
  EXPECT_EQ(polygon->Points[1], (TMyPoint{140, 20}));
  EXPECT_EQ(polygon->Points.front(), (TMyPoint{20, 20}));
  // The new bounding box runs from 20 to 140 across and from 20 to 120 down, so its centre is (80,
  // 70).
  EXPECT_EQ(polygon->Centre, (TMyPoint{80, 70}));
}

TEST(Polygon, ResizeOutlineOfTheStartVertexShowsBothNeighbours) {
  TCadHost host;
  auto* polygon = Add<TMyPolygon>(host, kTriangle);
  for (int handle : {0, 3}) {
    polygon->HandleIndex = handle;
    const QImage image = RenderOnCanvas(200, 150, [&](TCanvas& c) {
      c.Pen().SetColor(clBlack);
      polygon->DrawResizeOutline(c, TPoint{20, 20}, TPoint{20, 60});
    });
    // (70, 40) is the midpoint from (20, 60) to vertex 1 (120, 20), and (70, 90) the midpoint to
    // vertex 2 (120, 120). Both must be drawn whichever of the two start indices is held.
    EXPECT_TRUE(IsInk(image, 70, 40)) << handle;   // to vertex 1 from (20, 60)
    EXPECT_TRUE(IsInk(image, 70, 90)) << handle;   // to vertex 2 from (20, 60)
    EXPECT_FALSE(IsInk(image, 70, 20)) << handle;  // the old edge is not drawn
  }
}

TEST(Polygon, HandlesSkipTheRepeatedPoint) {
  TCadHost host;
  auto* polygon = Add<TMyPolygon>(host, {{20, 20}, {120, 20}, {120, 120}, {20, 20}});
  polygon->Points.back() = TMyPoint{20, 100};  // a repeat that drifted off shows where it would be drawn
  const QImage image = RenderOnCanvas(200, 150, [&](TCanvas& c) { polygon->DrawHotPoints(c); });
  EXPECT_EQ(PixelOf(image, 20, 20), HandleFillColor());
  EXPECT_EQ(PixelOf(image, 120, 120), HandleFillColor());
  // No handle is drawn for the last point even when it has left the start.
  EXPECT_EQ(PixelOf(image, 20, 100), clWhite);
}

TEST(Polygon, PaintsFilledWithoutHeadsAndLeavesItsAngle) {
  TCadHost host;
  auto polygon = std::make_unique<TMyPolygon>(&host.CAD());
  polygon->SetAngle(0.5f);  // stored as is while the shape has no points
  polygon->Points = kTriangle;
  polygon->SetArrowStyle(ADouble);
  polygon->Pen()->SetColor(clBlack);
  polygon->Brush()->SetColor(clYellow);
  polygon->Brush()->SetStyle(bsSolid);
  const QImage image = RenderShape(*polygon, 200, 150);
  // The filled triangle lies above its diagonal from (20, 20) to (120, 120), that is, where y < x.
  EXPECT_EQ(PixelOf(image, 100, 40), clYellow);  // inside the triangle
  EXPECT_EQ(PixelOf(image, 40, 100), clWhite);   // beyond its diagonal
  EXPECT_EQ(PixelOf(image, 70, 20), clBlack);    // outline
  // Even though the style is ADouble, no head is painted at the start vertex.
  EXPECT_EQ(PixelOf(image, 30, 25), clYellow);   // no head at the start
  EXPECT_FLOAT_EQ(polygon->Angle(), 0.5f);
}

TEST(Polygon, IsHitInsideItsOutlineOnly) {
  TCadHost host;
  auto* polygon = Add<TMyPolygon>(host, kTriangle);
  TCanvas& canvas = host.CAD().Canvas();
  EXPECT_TRUE(polygon->PointInShape(canvas, TPoint{100, 40}));
  EXPECT_FALSE(polygon->PointInShape(canvas, TPoint{40, 100}));
  EXPECT_FALSE(polygon->PointInShape(canvas, TPoint{200, 200}));
  TMyPolygon empty(&host.CAD());
  // A polygon with no points is never hit.
  EXPECT_FALSE(empty.PointInShape(canvas, TPoint{0, 0}));
}

// ---------------------------------------------------------------- area

// A 96 x 96 square: 9216 pixels, one square inch at 96 pixels per inch.
const std::initializer_list<TMyPoint> kSquare = {{10, 10}, {106, 10}, {106, 106}, {10, 106}, {10, 10}};

TEST(Polygon, AreaTextInEveryUnit) {
  struct Case {
    TUnits Unit;
    double Ratio;
    std::string Text;
  } cases[] = {
      {pixel, 1, "Area=  9216.00pixel(s)2"},
      {pixel, 2, "Area= 36864.00pixel(s)2"},
      {inch, 1, "Area=     1.00inch2"},
      {mm, 1, "Area=   645.16mm2"},
      {cm, 1, "Area=     6.45cm2"},
      {dm, 1, "Area=     0.06dm2"},
      {m, 1, "Area=     0.00m2"},
  };
  for (const Case& c : cases) {
    TCadHost host;
    host.CAD().SetTheUNIT(c.Unit);
    host.CAD().SetRatio(c.Ratio);
    auto* polygon = Add<TMyPolygon>(host, kSquare);
    EXPECT_EQ(polygon->CountAreaPixels(), 9216);
    std::string text;
    polygon->UpdateInfo(text);
    EXPECT_EQ(text, c.Text);
    EXPECT_EQ(polygon->Info(), c.Text);
  }
}

TEST(Polygon, AreaCountsTheFillAndItsOutlineAtZoomOne) {
  TCadHost host;
  auto* polygon = Add<TMyPolygon>(host, {{0, 0}, {100, 0}, {100, 100}, {0, 0}});
  const int64_t count = polygon->CountAreaPixels();
  // Half the box plus the pixels of the diagonal and the top edge.
  EXPECT_GE(count, 5000);
  EXPECT_LE(count, 5200);
  for (double zoom : {0.5, 3.0}) {
    host.CAD().SetZoom(zoom);
    // The count is taken at zoom one, so changing the zoom must not change it.
    EXPECT_EQ(polygon->CountAreaPixels(), count) << zoom;
  }
  // Shapes without extent have no area.
  TMyPolygon flat(&host.CAD());
  flat.Points = {{0, 5}, {100, 5}, {0, 5}};
  // A polygon that folds back on one line has no area, and neither does one with no points.
  EXPECT_EQ(flat.CountAreaPixels(), 0);
  TMyPolygon none(&host.CAD());
  EXPECT_EQ(none.CountAreaPixels(), 0);
}

TEST(Polygon, AreaCountedInPiecesMatchesOneRenderingOfTheWholeBox) {
  TCadHost host;
  // Larger than one counting tile in both directions, with a diagonal across seams.
  auto* polygon = Add<TMyPolygon>(host, {{0, 0}, {1500, 0}, {1500, 1200}, {0, 0}});
  const QImage whole = RenderOnCanvas(1500, 1200, [](TCanvas& c) {
    c.Pen().SetColor(clBlack);
    c.Brush().SetColor(clBlack);
    c.Brush().SetStyle(bsSolid);
    c.Polygon(TArrPoint{{0, 0}, {1500, 0}, {1500, 1200}, {0, 0}});
  });
  // The reference is a single rendering of the whole 1500 x 1200 box, with every non-white pixel
  // counted.
  const int64_t drawn = int64_t(1500) * 1200 - CountColor(whole, TRect{0, 0, 1500, 1200}, clWhite);
  EXPECT_EQ(polygon->CountAreaPixels(), drawn);
}

TEST(Polygon, MeasuringLeavesThePointsExactlyAsTheyWere) {
  TCadHost host;
  auto* polygon = Add<TMyPolygon>(host, {{0.3f, 0.7f}, {1000000.1f, 3.3f}, {500.9f, 777.7f}, {0.3f, 0.7f}});
  polygon->LinkPoints = {{0.3f, 1000000.1f}};
  polygon->InfoPos = TMyPoint{0.1f, 1000000.3f};
  // The values mix fractions with magnitudes near a million, where a float keeps few fractional
  // digits, so any round trip through other coordinates would show here.
  const TArrMyPoint before = polygon->Points, links = polygon->LinkPoints;
  const TMyPoint info = polygon->InfoPos;
  std::string text;
  polygon->UpdateInfo(text);
  EXPECT_EQ(polygon->Points, before);
  EXPECT_EQ(polygon->LinkPoints, links);
  EXPECT_EQ(polygon->InfoPos, info);
}

TEST(Polygon, AreaOfAHugePolygonNeedsNoBitmapOfItsBox) {
  TCadHost host;
  host.CAD().SetTheUNIT(pixel);
  auto* polygon = Add<TMyPolygon>(host, {{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}, {0, 0}});
  // 10^10 pixels overflows 32 bits, so the count is held in int64_t.
  EXPECT_EQ(polygon->CountAreaPixels(), int64_t(100000) * 100000);
  std::string text;
  polygon->UpdateInfo(text);
  // The number is wider than the usual field, so no padding is left before it.
  EXPECT_EQ(text, "Area=10000000000.00pixel(s)2");
}

TEST(Polygon, RecordIsTheLineRecord) {
  TCadHost host;
  TMyPolygon polygon(&host.CAD());
  polygon.SetName("Polygon1");
  polygon.Points = kTriangle;
  polygon.SetArrowLength(77);
  TMemoryStream stream;
  polygon.WriteToStream(stream);
  TMyLine line(&host.CAD());
  line.SetName("Polygon1");
  line.Points = kTriangle;
  line.SetArrowLength(77);
  // The polygon record must match byte for byte a line record with no heads and the same name,
  // points and arrow length.
  line.SetArrowStyle(ANone);
  TMemoryStream expected;
  line.WriteToStream(expected);
  EXPECT_EQ(stream.Bytes(), expected.Bytes());

  stream.SetPosition(0);
  TMyPolygon back(&host.CAD());
  back.ReadFromStream(stream);
  EXPECT_EQ(back.Points, polygon.Points);
  EXPECT_EQ(back.ArrowLength(), 77);
  // Reading back must consume exactly the bytes that were written.
  EXPECT_EQ(stream.Remaining(), 0);
}

// ---------------------------------------------------------------- with the mouse

class PolyLineMouse : public ::testing::Test {
 protected:
  // Snapping is off so that presses land at exactly the given points, and the control returns to
  // selecting after each shape is made.
  PolyLineMouse() : mouse(host.CAD()) {
    cad().SetSnap(false);
    cad().SetReturnToSelecting(true);
  }
  TMyCAD& cad() { return host.CAD(); }
  // Returns null unless exactly one shape exists, which also catches a duplicate or a missing
  // shape.
  TMyShape* Only() { return cad().GetShapeCount() == 1 ? cad().GetShapeByIndex(0) : nullptr; }
  TCadHost host;
  TCadMouse mouse;
};

TEST_F(PolyLineMouse, DoubleClickEndsAPolylineWithoutADuplicateVertex) {
  struct Case {
    std::vector<TPoint> Clicks;
    TPoint DoubleClick;
    TArrMyPoint Expected;
  } cases[] = {
      {{{20, 20}, {80, 20}}, {80, 90}, {{20, 20}, {80, 20}, {80, 90}}},
      {{{20, 20}}, {80, 90}, {{20, 20}, {80, 90}}},
  };
  for (const Case& c : cases) {
    cad().ClearShapes();
    mouse.Tool(SpPolyLine);
    for (TPoint p : c.Clicks) {
      mouse.Move(p);
      mouse.Click(p);
    }
    mouse.Move(c.DoubleClick);
    // The double-click position becomes the last vertex once, not twice.
    mouse.DoubleClick(c.DoubleClick);
    TMyShape* s = Only();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ClassName(), "TMyPolyLine");
    EXPECT_EQ(s->Points, c.Expected);
  }
}

TEST_F(PolyLineMouse, ClickingNearTheStartClosesAPolygon) {
  mouse.Tool(SpPolygon);
  for (TPoint p : {TPoint{20, 20}, TPoint{120, 20}, TPoint{120, 120}}) {
    mouse.Move(p);
    mouse.Click(p);
  }
  EXPECT_EQ(cad().GetShapeCount(), 0);
  mouse.Move({22, 23});
  // (22, 23) is near enough to the start to close the polygon, which ends on the exact start (20,
  // 20) rather than the press position.
  mouse.Click({22, 23});
  TMyShape* s = Only();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->ClassName(), "TMyPolygon");
  EXPECT_EQ(s->Points, (TArrMyPoint{{20, 20}, {120, 20}, {120, 120}, {20, 20}}));
}

TEST_F(PolyLineMouse, DraggingDrawsAFreeHandStroke) {
  mouse.Tool(SpFreeLine);
  // The drag runs in four steps, and the stroke must start and end exactly at the drag ends.
  mouse.Drag({20, 20}, {100, 60}, {}, 4);
  TMyShape* s = Only();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->ClassName(), "TMyFreeLine");
  ASSERT_GE(s->GetPointCount(), 2);
  EXPECT_EQ(s->Points.front(), (TMyPoint{20, 20}));
  EXPECT_EQ(s->Points.back(), (TMyPoint{100, 60}));
}

}  // namespace
