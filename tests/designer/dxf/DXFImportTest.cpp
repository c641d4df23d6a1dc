/*
 * Feeds DXF text built by the dxftest helpers through TImportHost and checks what lands in the CAD
 * control. It covers the mapping from extents to pixels, the shape class and points each entity
 * type becomes, layers, blocks, text decoding and the 255-byte limits. It also covers the errors
 * for damaged, binary or layerless input. Most tests call host.Import and compare its message with
 * "" or an error. A few call ImportDxfFile on a temporary file or build a TDXF2DImport directly to
 * read its counters and Report. Many end by calling SavesAndReloadsAlike on the resulting drawing.
 */
#include "DXFExportImport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "DxfTestFiles.h"
#include "graphics/Graphics.h"
#include "shapes/ElliArc.h"
#include "shapes/TextShape.h"

using namespace dxftest;

namespace {

constexpr double kPi = std::numbers::pi;

// Compares point i of s with (x, y) within tolerance. The ASSERT on the index stops only this
// helper, so the calling test goes on with the failure recorded.
void ExpectPoint(const TMyShape* s, int i, double x, double y, double tolerance = 1e-3) {
  ASSERT_LT(i, s->GetPointCount());
  EXPECT_NEAR(s->Points[static_cast<size_t>(i)].X, x, tolerance) << "point " << i;
  EXPECT_NEAR(s->Points[static_cast<size_t>(i)].Y, y, tolerance) << "point " << i;
}

// The shape's points are exactly these, in order.
void ExpectPoints(const TMyShape* s, std::initializer_list<std::pair<double, double>> points) {
  // The count is checked first so that a wrong number of points fails once here, not as a run of
  // shifted comparisons.
  ASSERT_EQ(s->GetPointCount(), static_cast<int>(points.size()));
  int i = 0;
  for (const auto& [x, y] : points) ExpectPoint(s, i++, x, y);
}

// True when no point of any shape is NaN or infinite. Used after inputs with huge or unreadable
// coordinates.
bool AllPointsFinite(TMyCAD& cad) {
  for (int i = 0; i < cad.GetShapeCount(); ++i)
    for (const TMyPoint& p : cad.GetShapeByIndex(i)->Points)
      if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return false;
  return true;
}

// Extents 0,0 to 100,50 spread over 1500 pixels each way with y turned downwards. So the line's
// first end (0, 50) becomes (0, 0) and its second end (100, 0) becomes (1500, 1500).
TEST(DxfImport, ExtentsFillTheControl) {
  TImportHost host;
  ASSERT_EQ(host.Import(File({Extents("0", "0", "100", "50"), Entities({Line(0, 50, 100, 0)})})), "");
  ASSERT_EQ(host.CAD().GetShapeCount(), 1);
  EXPECT_EQ(host.Shape(0)->ClassName(), "TMyLine");
  ExpectPoints(host.Shape(0), {{0, 0}, {1500, 1500}});
}

// With no extents section the scales are 1 and nothing is flipped, so (10, 20) stays (10, 20).
TEST(DxfImport, WithoutExtentsFileCoordinatesArePixels) {
  TImportHost host;
  ASSERT_EQ(host.Import(File({Entities({Line(10, 20, 30, 40)})})), "");
  EXPECT_FALSE(host.ExtentsFound);
  ExpectPoints(host.Shape(0), {{10, 20}, {30, 40}});
}

// One extents section and the mapping expected from it. Corners are text so that words, or values
// no number type holds, can be fed in. Found is the expected ExtentsFound.
struct TExtentCase {
  const char *X0, *Y0, *X1, *Y1;
  bool Found;
  float ScaleX, ScaleY, OffsetX, OffsetY;
};

class DxfExtents : public ::testing::TestWithParam<TExtentCase> {};

// Besides the mapping, a line from (-1e300, 1e300) to (1e300, -1e300) must come out with finite
// points whichever mapping applies.
TEST_P(DxfExtents, GiveAFiniteMapping) {
  const TExtentCase& c = GetParam();
  TImportHost host;
  ASSERT_EQ(host.Import(File({Extents(c.X0, c.Y0, c.X1, c.Y1),
                              Entities({Line(0, 0, 100, 50), Line(-1e300, 1e300, 1e300, -1e300)})})),
            "");
  EXPECT_EQ(host.ExtentsFound, c.Found);
  EXPECT_FLOAT_EQ(host.ScaleX, c.ScaleX);
  EXPECT_FLOAT_EQ(host.ScaleY, c.ScaleY);
  EXPECT_FLOAT_EQ(host.OffsetX, c.OffsetX);
  EXPECT_FLOAT_EQ(host.OffsetY, c.OffsetY);
  EXPECT_TRUE(AllPointsFinite(host.CAD()));
  EXPECT_TRUE(SavesAndReloadsAlike(host.CAD()));
}

// When extents are found, each scale is 1500 over the span, y negative, and the offsets are minus
// the least x and minus the greatest y. For 0,0 to 100,50: 1500 / 100 = 15, -1500 / 50 = -30,
// offsets 0 and -50.
INSTANTIATE_TEST_SUITE_P(
    Cases, DxfExtents,
    ::testing::Values(
        TExtentCase{"0", "0", "100", "50", true, 15, -30, 0, -50},
        // Corners in either order.
        TExtentCase{"100", "50", "0", "0", true, 15, -30, 0, -50},
        // A flat extent takes the other axis's scale; a point takes 1.
        TExtentCase{"0", "0", "0", "50", true, 30, -30, 0, -50},
        TExtentCase{"0", "0", "100", "0", true, 15, -15, 0, 0},
        TExtentCase{"5", "5", "5", "5", true, 1, -1, -5, -5},
        // A width too small for any single scale counts as flat.
        TExtentCase{"0", "0", "1e-40", "1", true, 1500, -1500, 0, -1},
        // The "no extents" markers and values no single holds: no mapping at all.
        TExtentCase{"1E20", "1E20", "-1E20", "-1E20", false, 1, 1, 0, 0},
        TExtentCase{"1e10", "1e10", "-1e10", "-1e10", false, 1, 1, 0, 0},
        TExtentCase{"0", "0", "1e39", "1", false, 1, 1, 0, 0},
        // Text where a number belongs reads as 0.
        TExtentCase{"nan", "0", "100", "inf", true, 15, -15, 0, 0}));

TEST(DxfImport, EntitiesLandOnTheirLayers) {
  TImportHost host;
  ASSERT_EQ(host.Import(File({Layers({"WALLS", "DOORS"}),
                              Entities({Line(0, 0, 1, 1, "WALLS"), Line(0, 0, 1, 1, "NOWHERE"),
                                        Line(0, 0, 1, 1, "DOORS"), Line(0, 0, 1, 1, "walls")})})),
            "");
  // Layer0 plus the two declared layers.
  EXPECT_EQ(host.CAD().GetLayerCount(), 3);
  ASSERT_EQ(host.CAD().GetShapeCount(), 4);
  EXPECT_EQ(host.LayerOf(host.Shape(0)), "WALLS");
  // An undeclared layer (names compare exactly) means the layer that is current.
  EXPECT_EQ(host.LayerOf(host.Shape(1)), "WALLS");
  EXPECT_EQ(host.LayerOf(host.Shape(2)), "DOORS");
  // walls differs from WALLS only in case, so it too falls to the current layer, which the DOORS
  // entity before it left as DOORS.
  EXPECT_EQ(host.LayerOf(host.Shape(3)), "DOORS");
}

TEST(DxfImport, LayersStopAtTheDrawingsLimit) {
  std::vector<std::string> names;
  std::string table = Pairs({{0, "TABLE"}, {2, "LAYER"}});
  // A layer table of 300 entries, L0 to L299, each with flags 0.
  for (int i = 0; i < 300; ++i) table += Pairs({{0, "LAYER"}, {2, "L" + std::to_string(i)}, {70, "0"}});
  table += Pairs({{0, "ENDTAB"}});
  TImportHost host;
  ASSERT_EQ(host.Import(File({Section("TABLES", table),
                              Entities({Line(0, 0, 1, 1, "L10"), Line(0, 0, 1, 1, "L299")})})),
            "");
  // "Layer0" and the first 254 of the file.
  EXPECT_EQ(host.CAD().Layers.size(), 255u);
  // L254 would be the 256th layer, so it and every later one are dropped. The entity on L299 then
  // falls to the current layer, L10, set by the entity before it.
  EXPECT_EQ(host.CAD().GetLayerIdByName("L254"), -1);
  EXPECT_EQ(host.LayerOf(host.Shape(0)), "L10");
  EXPECT_EQ(host.LayerOf(host.Shape(1)), "L10");
  EXPECT_TRUE(SavesAndReloadsAlike(host.CAD()));
}

// Start and End are the ARC's code 50 and 51 angles in degrees.
struct TArcCase {
  double Start, End;
  double MidAngle;  // degrees
};

class DxfArc : public ::testing::TestWithParam<TArcCase> {};

TEST_P(DxfArc, RunsThroughItsMiddle) {
  const TArcCase& c = GetParam();
  TImportHost host;
  ASSERT_EQ(host.Import(File({Entities({Entity("ARC", "0", {{10, "100"}, {20, "200"}, {40, "10"},
                                                            {50, std::to_string(c.Start)},
                                                            {51, std::to_string(c.End)}})})})),
            "");
  ASSERT_EQ(host.CAD().GetShapeCount(), 1);
  // dynamic_cast gives null for any other class, which the next assert catches.
  auto* arc = dynamic_cast<TMyElliArc*>(host.Shape(0));
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->ArcMode(), amCircle);
  const double d = kPi / 180;
  // Point 0 lies at the end angle, point 1 at the middle and point 2 at the start. Without extents
  // the file's units are pixels and y is not flipped.
  ExpectPoint(arc, 0, 100 + 10 * std::cos(c.End * d), 200 + 10 * std::sin(c.End * d));
  ExpectPoint(arc, 1, 100 + 10 * std::cos(c.MidAngle * d), 200 + 10 * std::sin(c.MidAngle * d));
  ExpectPoint(arc, 2, 100 + 10 * std::cos(c.Start * d), 200 + 10 * std::sin(c.Start * d));
}

INSTANTIATE_TEST_SUITE_P(Angles, DxfArc,
                         ::testing::Values(TArcCase{350, 10, 0}, TArcCase{0, 90, 45}, TArcCase{90, 0, 225},
                                           TArcCase{180, 11.3, 275.65}, TArcCase{30, 30, 210}));

TEST(DxfImport, ArcsStayCircularWhateverTheControlsArcMode) {
  TImportHost host;
  host.CAD().SetArcMode(amEllipse);
  ASSERT_EQ(host.Import(File({Entities({Entity("ARC", "0", {{10, "0"}, {20, "0"}, {40, "5"}, {50, "0"}, {51, "90"}})})})),
            "");
  EXPECT_EQ(dynamic_cast<TMyElliArc*>(host.Shape(0))->ArcMode(), amCircle);
}

TEST(DxfImport, CirclesFollowEachAxisScale) {
  TImportHost host;
  // Twice as wide as high: x scales by 7.5, y by 15.
  ASSERT_EQ(host.Import(File({Extents("0", "0", "200", "100"),
                              Entities({Entity("CIRCLE", "0", {{10, "50"}, {20, "50"}, {40, "10"}})})})),
            "");
  const TMyShape* s = host.Shape(0);
  EXPECT_EQ(s->ClassName(), "TMyEllipse");
  // Radius 10 gives 2 × 10 × 7.5 = 150 wide and 2 × 10 × 15 = 300 high. A CIRCLE therefore becomes
  // a TMyEllipse whenever the axes scale differently.
  EXPECT_FLOAT_EQ(s->GetWidth(), 150);
  EXPECT_FLOAT_EQ(s->GetHeight(), 300);
  EXPECT_NE(s->GetWidth(), s->GetHeight());
}

TEST(DxfImport, WholeEllipsesOnlyTurnedToTheirMajorAxis) {
  // An ELLIPSE centred at (100, 100) with major axis (ax, ay), ratio 0.5, start parameter 0 and
  // end parameter end.
  auto ellipse = [](const std::string& ax, const std::string& ay, const std::string& end) {
    return Entity("ELLIPSE", "0",
                  {{10, "100"}, {20, "100"}, {11, ax}, {21, ay}, {40, "0.5"}, {41, "0"}, {42, end}});
  };
  TImportHost host;
  ASSERT_EQ(host.Import(File({Entities({ellipse("10", "0", "6.283185307179586"), ellipse("0", "10", "6.28318530718"),
                                        ellipse("10", "0", "3.14159"), ellipse("10", "0", "")})})),
            "");
  // Only the first two end at a whole turn, even though 6.28318530718 differs from 2π in later
  // digits. The half turn 3.14159 and the empty end, read as 0, are dropped.
  ASSERT_EQ(host.CAD().GetShapeCount(), 2);
  const TMyShape* flat = host.Shape(0);
  EXPECT_EQ(flat->ClassName(), "TMyEllipse");
  EXPECT_FLOAT_EQ(flat->Angle(), 0);
  // The major axis (10, 0) is 10 long, so the box is 20 wide and 0.5 × 20 = 10 high.
  EXPECT_FLOAT_EQ(flat->GetWidth(), 20);
  EXPECT_FLOAT_EQ(flat->GetHeight(), 10);
  // Major axis along y: the box turns a quarter, so it stands 10 wide and 20 high.
  const TMyShape* upright = host.Shape(1);
  EXPECT_NEAR(upright->Angle(), kPi / 2, 1e-5);
  EXPECT_NEAR(upright->GetWidth(), 10, 1e-3);
  EXPECT_NEAR(upright->GetHeight(), 20, 1e-3);
}

TEST(DxfImport, SolidCornersGoRoundTheQuadrilateral) {
  TImportHost host;
  ASSERT_EQ(host.Import(File({Entities(
                {Entity("SOLID", "0", {{10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {12, "0"}, {22, "10"}, {13, "10"}, {23, "10"}}),
                 Entity("SOLID", "0", {{10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {12, "0"}, {22, "10"}})})})),
            "");
  ASSERT_EQ(host.CAD().GetShapeCount(), 2);
  const TMyShape* quad = host.Shape(0);
  EXPECT_EQ(quad->ClassName(), "TMyPolygon");
  // Corners (0, 10) and (10, 10) from codes 12 and 13 are taken in the other order, so the outline
  // goes round rather than crossing itself. It closes on its first corner.
  ExpectPoints(quad, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  // Without a fourth corner the solid becomes a closed triangle.
  ExpectPoints(host.Shape(1), {{0, 0}, {10, 0}, {0, 10}, {0, 0}});
}

TEST(DxfImport, DimensionsBecomeFivePointPolylines) {
  TImportHost host;
  ASSERT_EQ(host.Import(File({Entities({Entity("DIMENSION", "0",
                                               {{10, "50"}, {20, "30"}, {11, "25"}, {21, "31"}, {13, "0"},
                                                {23, "0"}, {14, "50"}, {24, "0"}})})})),
            "");
  const TMyShape* s = host.Shape(0);
  EXPECT_EQ(s->ClassName(), "TMyPolyLine");
  // The outline runs from code 13's (0, 0) up to height 30 from code 20, passes x 25 from code 11
  // and reaches code 14's (50, 0). Code 21's 31 is not used for the middle point.
  ExpectPoints(s, {{0, 0}, {0, 30}, {25, 30}, {50, 30}, {50, 0}});
}

// Builds a POLYLINE with the given flags and one VERTEX per entry, the n-th at (10n, 20n). An
// empty bulge leaves out code 42, vflags -1 leaves out code 70, and seqend false leaves out
// SEQEND.
std::string Polyline(int flags, const std::vector<std::pair<std::string, int>>& vertices, bool seqend = true) {
  std::string s = Entity("POLYLINE", "0", {{66, "1"}, {10, "0"}, {20, "0"}, {70, std::to_string(flags)}});
  int x = 0;
  for (const auto& [bulge, vflags] : vertices) {
    TPairs p = {{10, std::to_string(x)}, {20, std::to_string(x * 2)}};
    if (!bulge.empty()) p.push_back({42, bulge});
    if (vflags >= 0) p.push_back({70, std::to_string(vflags)});
    s += Entity("VERTEX", "0", p);
    x += 10;
  }
  if (seqend) s += Entity("SEQEND", "0", {});
  return s;
}

TEST(DxfImport, PolylinesTakeTheirVertices) {
  TImportHost host;
  ASSERT_EQ(host.Import(File({Entities({Polyline(0, {{"", -1}, {"", -1}, {"", -1}}),
                                        Polyline(1, {{"", -1}, {"", -1}, {"", -1}}), Polyline(0, {})})})),
            "");
  ASSERT_EQ(host.CAD().GetShapeCount(), 3);
  const TMyShape* open = host.Shape(0);
  EXPECT_EQ(open->ClassName(), "TMyPolyLine");
  ASSERT_EQ(open->GetPointCount(), 3);
  ExpectPoint(open, 2, 20, 40);
  // Closed: the first vertex once more at the end.
  const TMyShape* closed = host.Shape(1);
  ASSERT_EQ(closed->GetPointCount(), 4);
  EXPECT_EQ(closed->Points[3], closed->Points[0]);
  // A polyline with no vertices still arrives, as a shape with no points.
  EXPECT_EQ(host.Shape(2)->GetPointCount(), 0);
  EXPECT_TRUE(SavesAndReloadsAlike(host.CAD()));
}

// What names the case and Flags is the POLYLINE's code 70. KeptX lists, in order, the x of each
// point expected, with vertices at x 0, 10, 20 and so on.
struct TFitCase {
  const char* What;
  int Flags;
  std::vector<int> VertexFlags;  // -1: the vertex has no flags of its own
  std::vector<float> KeptX;
};

class DxfFittedPolyline : public ::testing::TestWithParam<TFitCase> {};

TEST_P(DxfFittedPolyline, KeepsThePointsOnTheCurve) {
  const TFitCase& c = GetParam();
  std::vector<std::pair<std::string, int>> vertices;
  for (int f : c.VertexFlags) vertices.push_back({"", f});
  TImportHost host;
  ASSERT_EQ(host.Import(File({Entities({Polyline(c.Flags, vertices)})})), "") << c.What;
  ASSERT_EQ(host.CAD().GetShapeCount(), 1) << c.What;
  std::vector<float> xs;
  for (const TMyPoint& p : host.Shape(0)->Points) xs.push_back(p.X);
  EXPECT_EQ(xs, c.KeptX) << c.What;
}

// Vertices flagged 16 are dropped when others remain, so {16, 8, 8, 16} at x 0 to 30 keeps 10 and
// 20. Closed (flags 5), the kept 20, 30 and 40 get 20 again at the end. When every vertex has 16
// all are kept. A vertex without code 70 counts as 0 and stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, DxfFittedPolyline,
    ::testing::Values(
        TFitCase{"spline fit: frame points dropped", 4, {16, 8, 8, 16}, {10, 20}},
        TFitCase{"spline fit, closed: back to its first point", 5, {16, 16, 8, 8, 8}, {20, 30, 40, 20}},
        TFitCase{"curve fit: the vertices and the fitted ones", 2, {0, 1, 0, 1, 0}, {0, 10, 20, 30, 40}},
        TFitCase{"spline fit without fitted points keeps its frame", 4, {16, 16, 16}, {0, 10, 20}},
        TFitCase{"a vertex without flags has none", 4, {16, -1, 16}, {10}}));

TEST(DxfImport, APolylineWithoutSeqendEndsTheImport) {
  const std::string cases[] = {
      File({Entities({Line(0, 0, 1, 1), Polyline(0, {{"", -1}, {"", -1}}, false), Line(0, 0, 1, 1)})}),
      // The file ends inside the polyline.
      Pairs({{0, "SECTION"}, {2, "ENTITIES"}}) + Line(0, 0, 1, 1) + Polyline(0, {{"", -1}}, false),
      Pairs({{0, "SECTION"}, {2, "ENTITIES"}}) + Line(0, 0, 1, 1) + Entity("POLYLINE", "0", {{66, "1"}})};
  for (const std::string& text : cases) {
    TImportHost host;
    // Each case stops with this message. In the first case the LINE after the polyline is not
    // read.
    EXPECT_EQ(host.Import(text), "Invalid DXF file.");
    // What came before stays.
    EXPECT_EQ(host.CAD().GetShapeCount(), 1);
    EXPECT_TRUE(SavesAndReloadsAlike(host.CAD()));
  }
}

// Every point after the first and before the last lies on the circle of the arc.
void ExpectOnArc(const TMyShape* s, int from, int to, double cx, double cy, double r) {
  // Points from through to, both included, are measured against the circle of radius r about (cx,
  // cy).
  for (int i = from; i <= to; ++i) {
    const TMyPoint& p = s->Points[static_cast<size_t>(i)];
    EXPECT_NEAR(std::hypot(p.X - cx, p.Y - cy), r, 1e-3) << "point " << i;
  }
}

TEST(DxfImport, LightweightPolylinesKeepEveryVertexAndTheirBulges) {
  const std::string square = Entity("LWPOLYLINE", "0",
                                    {{90, "4"}, {70, "1"}, {10, "0"}, {20, "0"}, {10, "10"}, {20, "0"},
                                     {10, "10"}, {20, "10"}, {10, "0"}, {20, "10"}});
  // A half circle counterclockwise from (0, 0) to (10, 0), then a straight leg.
  const std::string bulged = Entity("LWPOLYLINE", "0",
                                    {{90, "3"}, {70, "0"}, {10, "0"}, {20, "0"}, {42, "1"}, {10, "10"},
                                     {20, "0"}, {10, "10"}, {20, "10"}});
  // The closing segment carries the last vertex's bulge.
  const std::string closedBulge = Entity("LWPOLYLINE", "0",
                                         {{90, "2"}, {70, "1"}, {10, "0"}, {20, "0"}, {10, "10"},
                                          {20, "0"}, {42, "-1"}});
  TImportHost host;
  ASSERT_EQ(host.Import(File({Entities({square, bulged, closedBulge})})), "");
  ASSERT_EQ(host.CAD().GetShapeCount(), 3);

  const TMyShape* s = host.Shape(0);
  EXPECT_EQ(s->ClassName(), "TMyPolyLine");
  // Four vertices and flag 70 = 1 close the square: five points, the last a copy of the first.
  ASSERT_EQ(s->GetPointCount(), 5);
  ExpectPoint(s, 2, 10, 10);
  EXPECT_EQ(s->Points[4], s->Points[0]);

  const TMyShape* b = host.Shape(1);
  // A half circle of radius 5 pixels in five chords: 4 points between the two ends.
  ASSERT_EQ(b->GetPointCount(), 7);
  ExpectPoint(b, 0, 0, 0);
  ExpectPoint(b, 5, 10, 0);
  ExpectPoint(b, 6, 10, 10);
  ExpectOnArc(b, 1, 4, 5, 0, 5);
  // Counterclockwise with y up: the arc passes below the chord.
  for (int i = 1; i <= 4; ++i) EXPECT_LT(b->Points[size_t(i)].Y, 0) << i;
  // The first inner point is a fifth of the half turn from (0, 0): (5 - 5 cos(π/5), -5 sin(π/5)).
  ExpectPoint(b, 1, 5 - 5 * std::cos(kPi / 5), -5 * std::sin(kPi / 5));

  const TMyShape* c = host.Shape(2);
  // A straight leg to (10, 0), then the closing half circle's four inner points, then the closing
  // point: 7 in all.
  ASSERT_EQ(c->GetPointCount(), 7);
  ExpectPoint(c, 1, 10, 0);
  ExpectOnArc(c, 2, 5, 5, 0, 5);
  // Clockwise from (10, 0) back to (0, 0), below as well.
  for (int i = 2; i <= 5; ++i) EXPECT_LT(c->Points[size_t(i)].Y, 0) << i;
  EXPECT_EQ(c->Points[6], c->Points[0]);
}

TEST(DxfImport, PolylineVertexBulgesAreTheirOwn) {
  // The second vertex has no bulge of its own: its segment stays straight.
  TImportHost host;
  ASSERT_EQ(host.Import(File({Entities({Polyline(0, {{"1", -1}, {"", -1}, {"", -1}})})})), "");
  const TMyShape* s = host.Shape(0);
  // Vertices (0,0), (10,20), (20,40); a half circle between the first two only,
  // of radius 11.2 pixels: eight chords.
  ASSERT_EQ(s->GetPointCount(), 3 + 7);
  ExpectPoint(s, 8, 10, 20);
  ExpectPoint(s, 9, 20, 40);
  // The half circle is centred on (5, 10), the midpoint of (0, 0) and (10, 20), with radius √(5² +
  // 10²) ≈ 11.18.
  ExpectOnArc(s, 1, 7, 5, 10, std::hypot(5, 10));
}

// An LWPOLYLINE of Count vertices along x, Step apart, each bulged into a half circle.
std::string BulgedPolyline(int Count, double Step) {
  // Every vertex carries bulge 1. The polyline is open, so the last vertex's bulge draws nothing
  // and Count vertices give Count - 1 half circles.
  TPairs p = {{90, std::to_string(Count)}, {70, "0"}};
  for (int i = 0; i < Count; ++i) {
    p.push_back({10, std::to_string(i * Step)});
    p.push_back({20, "0"});
    p.push_back({42, "1"});
  }
  return Entity("LWPOLYLINE", "0", p);
}

TEST(DxfImport, ArcsTakeThePointsTheirSizeOnTheDrawingNeeds) {
  struct Case {
    const char* what;
    double step;     // the chord: twice the radius, in pixels
    size_t between;  // points between the two ends of each half circle
  } cases[] = {
      {"half a pixel across: a straight chord", 0.5, 0},
      {"10 pixels across", 10, 4},
      {"100 pixels across", 100, 15},
      {"2000 pixels across: 5-degree steps", 2000, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TImportHost host;
    ASSERT_EQ(host.Import(File({Entities({BulgedPolyline(2, c.step)})})), "");
    ASSERT_EQ(host.CAD().GetShapeCount(), 1);
    const TMyShape* s = host.Shape(0);
    ASSERT_EQ(size_t(s->GetPointCount()), 2 + c.between);
    // No chord strays more than a quarter pixel from the arc, unless 5-degree
    // steps are reached first.
    const double r = c.step / 2, chords = double(c.between + 1);
    // At 2000 pixels the 36 chords come from the 5-degree limit, so the quarter-pixel bound is not
    // checked. With no inner point there is nothing to check either.
    if (c.between > 0 && c.between < 35) {
      // This is the gap r(1 - cos(θ/2)) of a chord spanning θ = π / chords. At 10 pixels it is 5 ×
      // (1 - cos(π/10)) ≈ 0.245; at 100 pixels it is 50 × (1 - cos(π/32)) ≈ 0.241.
      EXPECT_LE(r * (1 - std::cos(kPi / chords / 2)), 0.25);
    }
    // Each half circle is centred at (step / 2, 0), halfway along its chord.
    ExpectOnArc(s, 1, int(c.between), c.step / 2, 0, r);
  }
  // Imported at zoom 0.25, an arc 25 pixels across on the screen is 100 across
  // on the drawing.
  TImportHost zoomed;
  zoomed.CAD().SetZoom(0.25);
  ASSERT_EQ(zoomed.Import(File({Entities({BulgedPolyline(2, 25)})})), "");
  EXPECT_EQ(zoomed.Shape(0)->GetPointCount(), 2 + 15);
}

TEST(DxfImport, AFileOfManyBulgesCostsAboutThePointsItHolds) {
  // 20 000 vertices, each a half circle 2000 pixels across: 36 points each at
  // the finest, 720 000 in all, from a file of about a megabyte.
  const int count = 20000;
  TImportHost host;
  ASSERT_EQ(host.Import(File({Entities({BulgedPolyline(count, 2000), Line(0, 0, 1, 1)})})), "");
  ASSERT_EQ(host.CAD().GetShapeCount(), 2);
  const TMyShape* s = host.Shape(0);
  // At 35 inner points each the 20 000 arcs would give over 700 000 points. Instead the shape
  // keeps between 4 × count and 5 × count + 1.
  EXPECT_LE(size_t(s->GetPointCount()), size_t(count) * 5 + 1);
  EXPECT_GE(size_t(s->GetPointCount()), size_t(count) * 4);
  // A short polyline keeps every point its arcs ask for.
  TImportHost small;
  ASSERT_EQ(small.Import(File({Entities({BulgedPolyline(40, 2000)})})), "");
  // 40 vertices give 39 half circles, each with the 35 inner points of 5-degree steps: 40 + 39 ×
  // 35 = 1405.
  EXPECT_EQ(small.Shape(0)->GetPointCount(), 40 + 39 * 35);
}

TEST(DxfImport, MeshesAreSkippedAndZeroExtentsCountAsNone) {
  // A polyface mesh: two vertices and a face record (its position 0, 0).
  const std::string polyface = Entity("POLYLINE", "0", {{66, "1"}, {70, "64"}, {71, "2"}, {72, "1"}}) +
                               Entity("VERTEX", "0", {{10, "5"}, {20, "5"}, {70, "192"}}) +
                               Entity("VERTEX", "0", {{10, "9"}, {20, "5"}, {70, "192"}}) +
                               Entity("VERTEX", "0", {{10, "0"}, {20, "0"}, {70, "128"}, {71, "1"}, {72, "2"}}) +
                               Entity("SEQEND", "0", {});
  const std::string mesh = Entity("POLYLINE", "0", {{66, "1"}, {70, "16"}, {71, "2"}, {72, "2"}}) +
                           Entity("VERTEX", "0", {{10, "1"}, {20, "1"}, {70, "64"}}) + Entity("SEQEND", "0", {});
  TImportHost host;
  ASSERT_EQ(host.Import(File({Extents("0", "0", "0", "0"), Entities({polyface, mesh, Line(10, 20, 30, 40)})})), "");
  // Extents 0,0 to 0,0 count as none, unlike 5,5 to 5,5, which maps with scale 1.
  EXPECT_FALSE(host.ExtentsFound);
  // The POLYLINE with flags 64 and the one with flags 16 add nothing, so the LINE is the only
  // shape.
  ASSERT_EQ(host.CAD().GetShapeCount(), 1);
  EXPECT_EQ(host.Shape(0)->ClassName(), "TMyLine");
  // Without a mapping the file's coordinates are pixels, inside the drawing.
  ExpectPoints(host.Shape(0), {{10, 20}, {30, 40}});
}

TEST(DxfImport, TextsTakeTheImportersFontAndTheirTurn) {
  const std::string text = Entity("TEXT", "0", {{10, "10"}, {20, "20"}, {40, "99"}, {1, "Hello"}, {50, "90"}});
  {
    TImportHost host;
    ASSERT_EQ(host.Import(File({Entities({text, Entity("TEXT", "0", {{10, "10"}, {20, "20"}, {1, "Flat"}})})})), "");
    auto* t = dynamic_cast<TMyText*>(host.Shape(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Info(), "Hello");
    // The TEXT's height of 99 does not set the size: the font is the importer's, size 8.
    EXPECT_EQ(t->Font()->Size(), 8);
    // Without extents y points down as in the file, so the file's turn is kept.
    EXPECT_NEAR(t->Angle(), kPi / 2, 1e-6);
    auto* flat = dynamic_cast<TMyText*>(host.Shape(1));
    ExpectPoint(flat, 0, 10, 20);
    // The text without code 50 lies flat at its insertion point, wider than high.
    EXPECT_GT(flat->GetWidth(), flat->GetHeight());
    EXPECT_GT(flat->GetHeight(), 5);
  }
  {
    // With extents the y axis turns downwards, and with it the sense of turning.
    TImportHost host;
    ASSERT_EQ(host.Import(File({Extents("0", "0", "1500", "1500"), Entities({text})})), "");
    EXPECT_NEAR(host.Shape(0)->Angle(), -kPi / 2, 1e-6);
  }
}

// CodePage goes into $DWGCODEPAGE and Version into $ACADVER. Raw is code 1 as the file holds it;
// Utf8 is what Info() must return.
struct TTextCase {
  const char* CodePage;  // "" for none
  const char* Version;
  std::string Raw;
  std::string Utf8;
};

class DxfTextEncoding : public ::testing::TestWithParam<TTextCase> {};

TEST_P(DxfTextEncoding, BecomesUtf8) {
  const TTextCase& c = GetParam();
  TPairs header = {{9, "$ACADVER"}, {1, c.Version}};
  if (*c.CodePage) header.insert(header.end(), {{9, "$DWGCODEPAGE"}, {3, c.CodePage}});
  TImportHost host;
  ASSERT_EQ(host.Import(File({Section("HEADER", Pairs(header)),
                              Entities({Entity("TEXT", "0", {{10, "0"}, {20, "0"}, {1, c.Raw}})})})),
            "");
  EXPECT_EQ(host.Shape(0)->Info(), c.Utf8) << c.CodePage << " " << c.Version;
}

// Without a code page, text already in UTF-8 is kept and the single byte in caf\xE9 still comes
// out as café. A \U+ with four hexadecimal digits, either case, becomes its character. A byte the
// page cannot decode becomes U+FFFD while its neighbours stay. An unknown page leaves plain text
// as it is.
INSTANTIATE_TEST_SUITE_P(
    Pages, DxfTextEncoding,
    ::testing::Values(TTextCase{"ANSI_936", "AC1009", "\xD6\xD0\xCE\xC4", "中文"},
                      TTextCase{"ANSI_1252", "AC1009", "caf\xE9", "café"},
                      TTextCase{"ANSI_1251", "AC1015", "\xCF\xF0\xE8", "При"},
                      TTextCase{"DOS850", "AC1009", "\x82", "é"},
                      TTextCase{"", "AC1009", "caf\xE9", "café"},
                      TTextCase{"", "AC1009", "caf\xC3\xA9", "café"},
                      // From AC1021 on texts are UTF-8 whatever the code page says.
                      TTextCase{"ANSI_1252", "AC1021", "caf\xC3\xA9", "café"},
                      TTextCase{"ANSI_1252", "AC1009", "\\U+4E2D\\U+6587 \\U+00e9", "中文 é"},
                      // Not escapes: short, not hexadecimal, a NUL, a surrogate half.
                      TTextCase{"ANSI_1252", "AC1009", "\\U+4E2 \\U+XYZW \\U+0000 \\U+D800",
                                "\\U+4E2 \\U+XYZW \\U+0000 \\U+D800"},
                      // A byte GBK cannot decode.
                      TTextCase{"ANSI_936", "AC1009", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
                      TTextCase{"ANSI_99999", "AC1009", "plain", "plain"}));

TEST(DxfImport, LayerNamesAreDecodedAlike) {
  TImportHost host;
  ASSERT_EQ(host.Import(File({Section("HEADER", Pairs({{9, "$DWGCODEPAGE"}, {3, "ANSI_936"}})),
                              Layers({"\xB2\xE3"}), Entities({Line(0, 0, 1, 1, "Layer0"), Line(0, 0, 1, 1, "\xB2\xE3")})})),
            "");
  EXPECT_EQ(host.LayerOf(host.Shape(0)), "Layer0");
  // The layer table's name and the entity's layer code are decoded with the same page, so the
  // entity finds its layer.
  EXPECT_EQ(host.LayerOf(host.Shape(1)), "层");
}

// Wraps entities in BLOCK and ENDBLK with the given name, code 70 flags and base point (0, 0).
std::string Block(const std::string& name, int flags, const std::string& entities) {
  return Entity("BLOCK", "0", {{2, name}, {70, std::to_string(flags)}, {10, "0"}, {20, "0"}}) + entities +
         Entity("ENDBLK", "0", {});
}

TEST(DxfImport, TakesTheFirstBlockThatDrawsSomething) {
  const std::string blocks =
      Section("BLOCKS", Block("$MODEL_SPACE", 0, "") + Block("*U1", 1, Line(0, 0, 9, 9)) +
                            Block("XREF", 4, Line(0, 0, 9, 9)) +
                            Block("B1", 0,
                                  Entity("INSERT", "0", {{2, "B2"}}) + Line(1, 2, 3, 4, "A") +
                                      Entity("CIRCLE", "B", {{10, "5"}, {20, "5"}, {40, "1"}})) +
                            Block("B2", 0, Line(7, 7, 8, 8)));
  TImportHost host;
  ASSERT_EQ(host.Import(File({Layers({"A", "B"}), blocks,
                              Entities({Entity("INSERT", "0", {{2, "B1"}}), Line(0, 0, 1, 1, "A")})})),
            "");
  // $MODEL_SPACE draws nothing, and *U1 (flags 1) and XREF (flags 4) are passed over, so B1 is
  // taken. Its LINE and CIRCLE arrive, but its INSERT of B2 is not followed, so B2's line at (7,
  // 7) never appears.
  ASSERT_EQ(host.CAD().GetShapeCount(), 3);
  EXPECT_EQ(host.Shape(0)->ClassName(), "TMyLine");
  ExpectPoint(host.Shape(0), 0, 1, 2);
  // Each block shape keeps its own entity's layer.
  EXPECT_EQ(host.LayerOf(host.Shape(0)), "A");
  EXPECT_EQ(host.Shape(1)->ClassName(), "TMyEllipse");
  EXPECT_EQ(host.LayerOf(host.Shape(1)), "B");
  // Then the entities: the INSERT draws nothing.
  ExpectPoint(host.Shape(2), 1, 1, 1);
}

TEST(DxfImport, BlocksThatInsertEachOtherEndQuietly) {
  const std::string blocks = Section("BLOCKS", Block("A", 0, Entity("INSERT", "0", {{2, "B"}})) +
                                                   Block("B", 0, Entity("INSERT", "0", {{2, "A"}})) +
                                                   Block("C", 0, Entity("INSERT", "0", {{2, "C"}})));
  TImportHost host;
  ASSERT_EQ(host.Import(File({blocks, Entities({Entity("INSERT", "0", {{2, "A"}}), Entity("INSERT", "0", {{2, "C"}})})})),
            "");
  // A and B insert each other and C inserts itself. The import still succeeds, with no shapes,
  // since no block draws anything.
  EXPECT_EQ(host.CAD().GetShapeCount(), 0);
}

TEST(DxfImport, ABlockWithoutEndblkStopsAtTheEndOfItsSection) {
  const std::string blocks =
      Section("BLOCKS", Entity("BLOCK", "0", {{2, "B"}, {70, "0"}}) + Line(1, 1, 2, 2));
  TImportHost host;
  ASSERT_EQ(host.Import(File({blocks, Entities({Line(5, 5, 6, 6)})})), "");
  // The block without ENDBLK ends where its section does, so its line at (1, 1) comes first, then
  // the entity at (5, 5).
  ASSERT_EQ(host.CAD().GetShapeCount(), 2);
  ExpectPoint(host.Shape(0), 0, 1, 1);
  ExpectPoint(host.Shape(1), 0, 5, 5);
}

TEST(DxfImport, ShapesAreAddedLikeTheControlsOwn) {
  TImportHost host;
  int added = 0;
  host.CAD().OnShapeAdded = [&added](TMyShape*&, int) { ++added; };
  // One shape is added beforehand, so the imported ones must carry on from index 1.
  host.AddShapeOf<TMyShape>({{0, 0}});
  ASSERT_EQ(host.Import(File({Entities({Line(10, 20, 30, 60), Line(0, 0, 4, 4)})})), "");
  ASSERT_EQ(host.CAD().GetShapeCount(), 3);
  for (int i = 1; i < 3; ++i) {
    const TMyShape* s = host.Shape(i);
    EXPECT_EQ(s->ListIndex, i);
    EXPECT_EQ(s->Number, i);
    EXPECT_EQ(s->Name(), "Shape" + std::to_string(i));
    EXPECT_EQ(s->ParentIndex, -1);
  }
  EXPECT_EQ(host.CAD().NextShapeNumber, 3);
  // A line's centre is the midpoint of its ends: (10, 20) and (30, 60) give (20, 40).
  EXPECT_EQ(host.Shape(1)->Centre, (TMyPoint{20, 40}));
  EXPECT_EQ(host.Shape(1)->InfoPos, (TMyPoint{20, 70}));
  // No undo step, no event, no change of the modified flag.
  EXPECT_EQ(added, 0);
  EXPECT_TRUE(host.CAD().UndoStore.empty());
  EXPECT_FALSE(host.CAD().Modified);
}

TEST(DxfImport, ImportingTwiceAddsTheShapesTwice) {
  const std::string file = File({Layers({"A"}), Entities({Line(0, 0, 1, 1, "A")})});
  TImportHost host;
  ASSERT_EQ(host.Import(file), "");
  ASSERT_EQ(host.Import(file), "");
  EXPECT_EQ(host.CAD().GetShapeCount(), 2);
  // Layer A is found again, not added twice: the count stays at Layer0 plus A.
  EXPECT_EQ(host.CAD().GetLayerCount(), 2);
  // Numbering goes on, so the second copy is named Shape1.
  EXPECT_EQ(host.Shape(1)->Name(), "Shape1");
}

TEST(DxfImport, ABinaryFileIsRefusedBeforeAnythingIsRead) {
  TImportHost host;
  host.AddShapeOf<TMyShape>({{0, 0}});
  // A binary header followed by a section, as raw bytes. The explicit length of 22 keeps the
  // embedded NUL.
  const std::string binary = std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "\0\0SECTION\0\2\0HEADER\0";
  EXPECT_EQ(host.Import(binary), kBinaryDxfFile);
  // The shape added beforehand and the single layer are left as they were.
  EXPECT_EQ(host.CAD().GetShapeCount(), 1);
  EXPECT_EQ(host.CAD().GetLayerCount(), 1);
}

TEST(DxfImport, DamagedFilesEndWithAnError) {
  TImportHost host;
  // The first section is read, then a line that is not a group code breaks the file. The error
  // returns with the one shape read so far, and the full file after it is never reached.
  EXPECT_EQ(host.Import(Section("ENTITIES", Line(0, 0, 1, 1)) + "not a code\nx\n" + File({Entities({Line(0, 0, 1, 1)})})),
            "Invalid DXF file.");
  EXPECT_EQ(host.CAD().GetShapeCount(), 1);
}

TEST(DxfImport, SectionsEndWhereTheNextBegins) {
  // An empty table section and an entity section without ENDSEC.
  TImportHost host;
  ASSERT_EQ(host.Import(File({Section("TABLES", ""), Section("CLASSES", Pairs({{0, "CLASS"}, {1, "X"}})),
                              Pairs({{0, "SECTION"}, {2, "ENTITIES"}}) + Line(0, 0, 1, 1),
                              Section("ENTITIES", Line(2, 2, 3, 3)),
                              Section("OBJECTS", Line(4, 4, 5, 5))})),
            "");
  // TABLES and CLASSES add nothing, and the ENTITIES section without ENDSEC stops at the next
  // SECTION. The LINE inside OBJECTS is not drawn, which leaves (0, 0) and (2, 2).
  ASSERT_EQ(host.CAD().GetShapeCount(), 2);
  ExpectPoint(host.Shape(1), 0, 2, 2);
}

TEST(DxfImport, SkipsWhatItDoesNotDraw) {
  TImportHost host;
  ASSERT_EQ(host.Import(File({Entities({Entity("POINT", "0", {{10, "1"}, {20, "1"}}), Entity("MTEXT", "0", {{1, "x"}}),
                                        Entity("VERTEX", "0", {{10, "1"}}), Entity("SEQEND", "0", {}),
                                        Entity("line", "0", {{10, "1"}}), Entity("3DFACE", "0", {{10, "1"}})})})),
            "");
  // Names compare exactly, so a lowercase line is skipped like POINT, MTEXT and 3DFACE. A VERTEX
  // or SEQEND outside a polyline is skipped too.
  EXPECT_EQ(host.CAD().GetShapeCount(), 0);
}

TEST(DxfImport, WithoutALayerNothingIsAdded) {
  TImportHost host;
  host.CAD().DeleteAllLayers();
  // With every layer deleted the import returns kNoLayerForDxf, and no message call is recorded.
  EXPECT_EQ(host.Import(File({Entities({Line(0, 0, 1, 1)})})), kNoLayerForDxf);
  EXPECT_EQ(host.CAD().GetShapeCount(), 0);
  EXPECT_TRUE(host.Messages().Calls.empty());
}

// A file with every entity type, layers, blocks and a header.
std::string RichFile() {
  // The header adds ANSI_936 to the extents, and the TEXT mixes page bytes with a \U+ escape. The
  // closed LWPOLYLINE bulges its first segment only.
  return File({Extents("0", "0", "100", "100", {{9, "$DWGCODEPAGE"}, {3, "ANSI_936"}}), Layers({"A", "B"}),
               Section("BLOCKS", Block("B1", 0, Line(1, 2, 3, 4, "A"))),
               Entities({Line(0, 0, 50, 50, "A"),
                         Entity("ARC", "B", {{10, "50"}, {20, "50"}, {40, "10"}, {50, "0"}, {51, "270"}}),
                         Entity("CIRCLE", "A", {{10, "20"}, {20, "20"}, {40, "5"}}),
                         Entity("ELLIPSE", "A", {{10, "50"}, {20, "50"}, {11, "10"}, {21, "10"}, {40, "0.5"}, {41, "0"}, {42, "6.283185307179586"}}),
                         Entity("SOLID", "B", {{10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {12, "0"}, {22, "10"}, {13, "10"}, {23, "10"}}),
                         Entity("DIMENSION", "0", {{10, "50"}, {20, "30"}, {11, "25"}, {13, "0"}, {14, "50"}}),
                         Polyline(1, {{"0.5", -1}, {"", -1}, {"", -1}}),
                         Entity("LWPOLYLINE", "B", {{70, "1"}, {10, "0"}, {20, "0"}, {42, "1"}, {10, "10"}, {20, "0"}}),
                         Entity("TEXT", "A", {{10, "5"}, {20, "5"}, {1, "\xD6\xD0 \\U+6587"}, {50, "30"}})})});
}

TEST(DxfImport, EveryTypeOfTheFormatArrives) {
  TImportHost host;
  ASSERT_EQ(host.Import(RichFile()), "");
  // The lines include B1's block line, and the ellipses are the CIRCLE and the ELLIPSE. The
  // DIMENSION, POLYLINE and LWPOLYLINE give the polylines, and the SOLID gives the polygon.
  const std::map<std::string, int> expected = {{"TMyLine", 2},    {"TMyElliArc", 1}, {"TMyEllipse", 2},
                                               {"TMyPolygon", 1}, {"TMyPolyLine", 3}, {"TMyText", 1}};
  EXPECT_EQ(host.CountByClass(), expected);
  EXPECT_TRUE(SavesAndReloadsAlike(host.CAD()));
}

TEST(DxfImport, AFileCutAnywhereLeavesASoundDrawing) {
  const std::string full = RichFile();
  // Every 13th prefix of the file, the empty one first, must end with no message or
  // kInvalidDxfFile, with finite points and a drawing that passes SavesAndReloadsAlike.
  for (size_t cut = 0; cut < full.size(); cut += 13) {
    TImportHost host;
    const std::string message = host.Import(full.substr(0, cut));
    EXPECT_TRUE(message.empty() || message == kInvalidDxfFile) << "cut at " << cut << ": " << message;
    EXPECT_TRUE(AllPointsFinite(host.CAD())) << "cut at " << cut;
    ASSERT_TRUE(SavesAndReloadsAlike(host.CAD())) << "cut at " << cut;
  }
}

TEST(DxfImport, TheEntryPointReportsWhatWentWrong) {
  TImportHost host;
  std::string message = "stale";
  EXPECT_FALSE(ImportDxfFile(host.CAD(), "/nonexistent/none.dxf", message));
  // A missing file fails and replaces the stale message with one of its own.
  EXPECT_FALSE(message.empty());

  const std::string path = ::testing::TempDir() + "dxf_entry_point.dxf";
  {
    std::ofstream out(path, std::ios::binary);
    out << File({Entities({Line(0, 0, 1, 1)})});
  }
  EXPECT_TRUE(ImportDxfFile(host.CAD(), path, message));
  // Success clears the message left by the failure.
  EXPECT_EQ(message, "");
  EXPECT_EQ(host.CAD().GetShapeCount(), 1);
  {
    std::ofstream out(path, std::ios::binary);
    // The same path now holds a section whose polyline has no SEQEND.
    out << Section("ENTITIES", Polyline(0, {{"", -1}}, false)) + Pairs({{0, "EOF"}});
  }
  EXPECT_FALSE(ImportDxfFile(host.CAD(), path, message));
  EXPECT_EQ(message, "Invalid DXF file.");
  std::remove(path.c_str());
}

// n copies of one three-byte character, for building expected texts.
std::string Chinese(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "中";
  return s;
}

TEST(DxfImport, TextsAndLayerNamesLongerThanADrawingKeepsAreShortenedAndReported) {
  const std::string longLayer = std::string(300, 'L');
  const std::string gbk = [] {  // 100 characters of GBK: 200 bytes in the file, 300 once UTF-8
    std::string s;
    for (int i = 0; i < 100; ++i) s += "\xD6\xD0";
    return s;
  }();
  TImportHost host;
  // The importer is built directly so that its counters and Report can be read after Import.
  TDXF2DImport importer(
      TDxfBytes{File({Section("HEADER", Pairs({{9, "$DWGCODEPAGE"}, {3, "ANSI_936"}})), Layers({longLayer}),
                      Entities({Entity("TEXT", longLayer, {{10, "0"}, {20, "0"}, {1, std::string(300, 'x')}}),
                                Entity("TEXT", "0", {{10, "0"}, {20, "0"}, {1, "a" + gbk}}),
                                Entity("TEXT", "0", {{10, "0"}, {20, "0"}, {1, std::string(255, 'y')}})})})},
      &host.CAD());
  importer.Import();
  ASSERT_EQ(host.CAD().GetShapeCount(), 3);
  EXPECT_EQ(host.Shape(0)->Info(), std::string(255, 'x'));
  EXPECT_EQ(host.Shape(1)->Info(), "a" + Chinese(84));  // 253 bytes: no half character
  // Exactly 255 bytes fits, so only the x text and the gbk text count as shortened.
  EXPECT_EQ(host.Shape(2)->Info(), std::string(255, 'y'));
  // The layer keeps what a drawing keeps of its name, and its entities find it.
  EXPECT_EQ(host.LayerOf(host.Shape(0)), std::string(255, 'L'));
  EXPECT_EQ(importer.TextsShortened, 2);
  EXPECT_EQ(importer.LayerNamesShortened, 1);
  EXPECT_EQ(importer.Report(),
            "2 texts of the DXF file were longer than a drawing keeps and shortened to 255 bytes (85 Chinese "
            "characters).\n1 layer name was longer than a drawing keeps and shortened to 255 bytes (85 Chinese "
            "characters).");
  // Nothing is left for the save to cut.
  host.Messages().Calls.clear();
  EXPECT_TRUE(SavesAndReloadsAlike(host.CAD()));
  EXPECT_TRUE(host.Messages().Calls.empty());

  TImportHost plain;
  TDXF2DImport fits(TDxfBytes{File({Entities({Line(0, 0, 1, 1)})})}, &plain.CAD());
  fits.Import();
  // With nothing shortened the report is empty.
  EXPECT_EQ(fits.Report(), "");
}

TEST(DxfImport, AHugeTextValueCostsWhatADrawingKeepsOfIt) {
  const std::string path = ::testing::TempDir() + "dxf_huge_text.dxf";
  {
    std::ofstream out(path, std::ios::binary);
    // The code 1 line is written by hand, followed by 24 blocks of 1 MiB of x with no line break,
    // so the value is 24 MiB long.
    out << Pairs({{0, "SECTION"}, {2, "ENTITIES"}, {0, "TEXT"}, {8, "0"}, {10, "5"}, {20, "5"}}) << "  1\n";
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 24; ++i) out << block;
    out << "\n" << Line(1, 2, 3, 4) << Pairs({{0, "ENDSEC"}, {0, "EOF"}});
  }
  TImportHost host;
  std::string message, report;
  // The fourth argument receives the shortening report.
  EXPECT_TRUE(ImportDxfFile(host.CAD(), path, message, &report));
  EXPECT_EQ(message, "");
  ASSERT_EQ(host.CAD().GetShapeCount(), 2);
  EXPECT_EQ(host.Shape(0)->Info(), std::string(255, 'x'));
  // The LINE after the huge value is still read.
  EXPECT_EQ(host.Shape(1)->ClassName(), "TMyLine");
  EXPECT_EQ(report,
            "1 text of the DXF file was longer than a drawing keeps and shortened to 255 bytes (85 Chinese "
            "characters).");
  std::remove(path.c_str());
}

}  // namespace
