// The DXF export: file frame and handles, entities per shape class, coordinates in
// millimetres with y turned up, arc angles, and files that stay well formed for
// damaged or degenerate shapes.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

#include "CadHost.h"
#include "shapes/ElliArc.h"
#include "shapes/Ellipse.h"
#include "shapes/Group.h"
#include "shapes/Line.h"
#include "shapes/PolyBezier.h"
#include "shapes/PolyLine.h"
#include "shapes/Rectangle.h"
#include "shapes/RuleLine.h"
#include "shapes/TextShape.h"
#include "io/TextUtils.h"

namespace {

constexpr double k = 3.779527559055118;

struct TDxf : ::testing::Test {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  QTemporaryDir dir;

  void SetUp() override {
    cad.SetZoom(1.0);
    cad.SetBounds(0, 0, 300, 200);  // H = 200
  }
  std::vector<std::string> Export() {
    const std::string path = dir.filePath("out.dxf").toStdString();
    cad.ExportToDXF(path);
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const std::string text = f.readAll().toStdString();
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find("\r\n", at);
      EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
      if (end == std::string::npos) break;
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  // The entities between the section header and its end.
  static std::vector<std::string> Body(const std::vector<std::string>& all) {
    return std::vector<std::string>(all.begin() + 4, all.end() - 4);
  }
  static int CountType(const std::vector<std::string>& lines, const std::string& type) {
    int n = 0;
    for (size_t i = 0; i + 1 < lines.size(); i += 2)
      if (lines[i] == "0" && lines[i + 1] == type) ++n;
    return n;
  }
  // The values of one group code, in file order.
  static std::vector<double> Values(const std::vector<std::string>& lines, const std::string& code) {
    std::vector<double> v;
    for (size_t i = 0; i + 1 < lines.size(); i += 2)
      if (lines[i] == code) v.push_back(std::stod(lines[i + 1]));
    return v;
  }
  // Group codes are integers on the even lines; no value is "nan" or "inf".
  static void ExpectWellFormed(const std::vector<std::string>& lines) {
    ASSERT_EQ(lines.size() % 2, 0u);
    for (size_t i = 0; i < lines.size(); i += 2) {
      ASSERT_FALSE(lines[i].empty());
      EXPECT_EQ(lines[i].find_first_not_of("0123456789"), std::string::npos) << "line " << i << ": " << lines[i];
      const std::string& v = lines[i + 1];
      EXPECT_EQ(v.find("nan"), std::string::npos) << v;
      EXPECT_EQ(v.find("inf"), std::string::npos) << v;
      EXPECT_EQ(v.find("NAN"), std::string::npos) << v;
      EXPECT_EQ(v.find("INF"), std::string::npos) << v;
    }
  }
};

}  // namespace

TEST_F(TDxf, EmptyDrawingIsTheBareFrame) {
  EXPECT_EQ(Export(), (std::vector<std::string>{"0", "SECTION", "2", "ENTITIES", "0", "ENDSEC", "0", "EOF"}));
}

TEST_F(TDxf, LineInMillimetresWithYTurnedUp) {
  host.AddShapeOf<TMyLine>({{0, 0}, {100, 50}});
  const std::vector<std::string> body = Body(Export());
  EXPECT_EQ(body, (std::vector<std::string>{"0", "LINE", "5", "20", "8", "0", "10", FloatToStr(0.0L), "20",
                                            FloatToStr(200 / k), "30", "0.0", "11", FloatToStr(100 / k), "21",
                                            FloatToStr(150 / k), "31", "0.0"}));
  // The zoom changes the control's height, which y follows; x stays logical.
  cad.SetBounds(0, 0, 300, 400);
  const std::vector<double> y = Values(Export(), "20");
  ASSERT_EQ(y.size(), 1u);
  EXPECT_NEAR(y[0], 400 / k, 1e-9);
}

TEST_F(TDxf, RectangleIsAClosedPolylineWithRunningHandles) {
  host.AddShapeOf<TMyRectangle>({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  host.AddShapeOf<TMyLine>({{0, 0}, {5, 5}});
  const std::vector<std::string> body = Body(Export());
  EXPECT_EQ(CountType(body, "POLYLINE"), 1);
  EXPECT_EQ(CountType(body, "VERTEX"), 4);
  EXPECT_EQ(CountType(body, "SEQEND"), 1);
  std::vector<std::string> handles;
  for (size_t i = 0; i + 1 < body.size(); i += 2)
    if (body[i] == "5") handles.push_back(body[i + 1]);
  EXPECT_EQ(handles, (std::vector<std::string>{"20", "21", "22", "23", "24", "25", "26"}));
  EXPECT_EQ(body[14], "70");
  EXPECT_EQ(body[15], "1");  // closed
}

TEST_F(TDxf, WhichShapesWriteWhat) {
  const int hiddenLayer = cad.AddLayer("hidden", false);
  host.AddShapeOf<TMyRuleLine>({{0, 0}, {50, 0}});
  host.AddShapeOf<TMyFreeLine>({{0, 0}, {5, 5}, {9, 1}});
  TMyShape* poly = host.AddShapeOf<TMyPolyLine>({{0, 0}, {5, 5}, {9, 1}}, hiddenLayer);
  poly->SetVisible(false);
  auto* group = host.AddShapeOf<TMyGroup>({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
  auto* member = host.AddShapeOf<TMyLine>({{1, 1}, {2, 2}});
  TCadHost::MakeGroup(group, {member});
  const std::vector<std::string> body = Body(Export());
  // Two segments of the hidden polyline on a hidden layer, one grouped line.
  EXPECT_EQ(CountType(body, "LINE"), 3);
  EXPECT_EQ(CountType(body, "POLYLINE"), 0);
  EXPECT_EQ(body.size(), 3u * 18);
}

TEST_F(TDxf, ArcAnglesFollowTheDrawnDirection) {
  // Centre (100, 100), radius 50; angles counter-clockwise with y up.
  struct TCase {
    TMyPoint P1, P2, P3;
    double Start, End;
  } cases[] = {
      {{150, 100}, {100, 150}, {50, 100}, 180, 0},   // clockwise on screen through the bottom
      {{150, 100}, {100, 150}, {100, 50}, 90, 0},    // ends straight above the centre
      {{150, 100}, {100, 50}, {100, 150}, 0, 270},   // runs the other way, ends straight below
  };
  for (const TCase& c : cases) {
    double R, start, end;
    cad.GetDxfArcGeometry(c.P1, c.P2, c.P3, TMyPoint{100, 100}, R, start, end);
    EXPECT_NEAR(R, 50, 1e-9);
    EXPECT_NEAR(start, c.Start, 1e-9) << c.P3.X << "," << c.P3.Y;
    EXPECT_NEAR(end, c.End, 1e-9) << c.P3.X << "," << c.P3.Y;
  }
  auto* arc = host.AddShapeOf<TMyElliArc>({{150, 100}, {100, 150}, {100, 50}});
  arc->SetArcMode(amCircle);
  const std::vector<std::string> body = Body(Export());
  EXPECT_EQ(CountType(body, "ARC"), 1);
  EXPECT_NEAR(Values(body, "40")[0], 50 / k, 1e-9);
  EXPECT_NEAR(Values(body, "50")[0], 90, 1e-9);
  EXPECT_NEAR(Values(body, "51")[0], 0, 1e-9);
}

TEST_F(TDxf, EllipticArcSamplesRunOneStepPastBothEnds) {
  auto* arc = host.AddShapeOf<TMyElliArc>({{0, 100}, {0, 0}, {100, 0}});
  arc->SetArcMode(amEllipse);
  const std::vector<std::string> body = Body(Export());
  // l = (0 - 0 + 200, 100 - 0 + 0): r = rnd(sqrt(100 * sqrt(50000))) = 150.
  EXPECT_EQ(CountType(body, "VERTEX"), 151);
  const std::vector<double> xs = Values(body, "10");
  // The header's "10" comes first, then the vertices.
  ASSERT_EQ(xs.size(), 152u);
  EXPECT_GT(xs.back(), 100 / k);  // past P2
  const std::vector<double> ys = Values(body, "20");
  EXPECT_NEAR(ys[1], (200 - 99) / k, 1e-9);  // one step after P0, not P0 itself
}

TEST_F(TDxf, DegenerateCurvesStayWellFormedAndBounded) {
  auto* same = host.AddShapeOf<TMyElliArc>({{5, 5}, {5, 5}, {5, 5}});
  same->SetArcMode(amEllipse);
  auto* huge = host.AddShapeOf<TMyElliArc>({{0, 0}, {1e30f, 0}, {1e30f, 1e30f}});
  huge->SetArcMode(amEllipse);
  // A zero-width ellipse taller than it is wide, and one whose first corners coincide.
  host.AddShapeOf<TMyEllipse>({{50, 10}, {50, 90}, {50, 90}, {50, 10}});
  host.AddShapeOf<TMyEllipse>({{10, 10}, {10, 10}, {90, 40}, {10, 40}});
  const std::vector<std::string> all = Export();
  ExpectWellFormed(all);
  // 28 samples for the small arc, the huge one capped, 181 per ellipse.
  EXPECT_EQ(CountType(all, "VERTEX"), 28 + 20001 + 2 * 181);
}

TEST_F(TDxf, EllipseAsCircleOrSampledPolyline) {
  host.AddShapeOf<TMyEllipse>({{0, 0}, {40, 0}, {40, 40.3f}, {0, 40.3f}});
  auto* oval = host.AddShapeOf<TMyEllipse>({{0, 0}, {90, 0}, {90, 40}, {0, 40}});
  const std::vector<std::string> body = Body(Export());
  EXPECT_EQ(CountType(body, "CIRCLE"), 1);
  EXPECT_NEAR(Values(body, "40")[0], 20 / k, 1e-9);
  EXPECT_EQ(CountType(body, "VERTEX"), 181);
  TMyPoint c;
  oval->GetCentre(c);
  const std::vector<double> xs = Values(body, "10");
  // CIRCLE, POLYLINE start, then the vertices from the left end over and back.
  EXPECT_NEAR(xs[1], (c.X - 45) / k, 1e-9);
  EXPECT_NEAR(xs[2 + 90], (c.X + 45) / k, 1e-6);
  EXPECT_NEAR(xs.back(), (c.X - 45) / k, 1e-6);
}

TEST_F(TDxf, TextLinesAndInfo) {
  auto* text = host.AddShapeOf<TMyText>({{10, 10}, {110, 10}, {110, 60}, {10, 60}});
  TStringList lines;
  lines.Add("one");
  lines.Add("two");
  lines.Add("three");
  text->SetLines(&lines);
  std::vector<std::string> body = Body(Export());
  EXPECT_EQ(CountType(body, "TEXT"), 3);
  const std::vector<double> y = Values(body, "20");
  ASSERT_EQ(y.size(), 3u);
  EXPECT_NEAR(y[0], (200 - 60) / k, 1e-9);
  EXPECT_GT(y[1] - y[0], 0);
  EXPECT_NEAR(y[2] - y[1], y[1] - y[0], 1e-9);

  // One TEXT for the Info; a line break in it must not split the file's lines.
  text->SetInfo("first\r\nsecond");
  const std::vector<std::string> all = Export();
  ExpectWellFormed(all);
  body = Body(all);
  EXPECT_EQ(CountType(body, "TEXT"), 1);
  EXPECT_EQ(body.back(), "first  second");
}

TEST_F(TDxf, PolyBezierSamplesEachSegment) {
  host.AddShapeOf<TMyPolyBezier>({{0, 0}, {10, 0}, {20, 10}, {30, 10}, {40, 10}, {50, 0}, {60, 0}});
  const std::vector<std::string> body = Body(Export());
  EXPECT_EQ(CountType(body, "POLYLINE"), 1);
  EXPECT_EQ(CountType(body, "VERTEX"), 1 + 2 * 16);
  const std::vector<double> xs = Values(body, "10");
  EXPECT_NEAR(xs[1], 0, 1e-9);
  EXPECT_NEAR(xs.back(), 60 / k, 1e-9);
}
