/*
 * Exercises TMyLine against a live TCadHost: construction from the control's arrow settings,
 * published properties, the creation rule, hit and handle testing, resizing, outline drawing,
 * painted arrow heads, the measurement text, copying, stream records, the class factory and
 * drawing with a simulated mouse. Most tests build their own host so zoom, hot size and unit
 * changes stay local, and geometry checks render to a white image and probe single pixels for ink.
 * The anonymous namespace keeps the helpers and the PaintArrowLine fixture private to this file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "CadHost.h"
#include "CadMouse.h"
#include "shapes/Line.h"
#include "shapes/PolyLine.h"
#include "RenderHelper.h"
#include "shapes/RuleLine.h"
#include "io/Streams.h"

namespace {

// Float pi, so expected angles match the float value that Angle() returns.
constexpr float kPiF = std::numbers::pi_v<float>;

// AddShape takes ownership through the unique_ptr, so the returned pointer stays valid only while
// the host lives.
TMyLine* AddLine(TCadHost& host, std::initializer_list<TMyPoint> points) {
  return static_cast<TMyLine*>(host.AddShape(points, std::make_unique<TMyLine>(&host.CAD())));
}

// Any non-white pixel counts as ink, whatever colour or XOR result produced it.
bool IsInk(const QImage& image, int x, int y) { return PixelOf(image, x, y) != clWhite; }

// BytesOf and StreamOf convert a memory stream to and from a byte string so a record can be edited
// or cut before it is read back.
std::string BytesOf(const TMemoryStream& s) { return std::string(s.Bytes().begin(), s.Bytes().end()); }

TMemoryStream StreamOf(const std::string& bytes) { return TMemoryStream(std::vector<uint8_t>(bytes.begin(), bytes.end())); }

// ---------------------------------------------------------------- construction

TEST(Line, TakesTheControlsArrowSettingsAndStartsUnjoined) {
  // A new line copies the control's four arrow settings and marks both ends as unlinked with -1 in
  // every link field.
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.SetArrowAngle(25);
  cad.SetArrowLength(40);
  cad.SetArrowOffset(7);
  cad.SetArrowStyle(ADouble);
  TMyLine line(&cad);
  EXPECT_EQ(line.ArrowAngle(), 25);
  EXPECT_EQ(line.ArrowLength(), 40);
  EXPECT_EQ(line.ArrowOffset(), 7);
  EXPECT_EQ(line.ArrowStyle(), ADouble);
  EXPECT_EQ(line.StartLinkNumber, -1);
  EXPECT_EQ(line.StartLinkVertex, -1);
  EXPECT_EQ(line.EndLinkNumber, -1);
  EXPECT_EQ(line.EndLinkVertex, -1);
}

TEST(Line, PublishesTheArrowPropertiesAfterThoseOfTheShape) {
  // The base list must be an exact prefix of the line's list, so the four arrow properties are
  // appended and the inherited order is kept.
  std::vector<std::string> base, names;
  for (const TPropInfo* p : TMyShape::StaticClassInfo().GetPropList()) base.push_back(p->Name());
  for (const TPropInfo* p : TMyLine::StaticClassInfo().GetPropList()) names.push_back(p->Name());
  ASSERT_EQ(names.size(), base.size() + 4);
  EXPECT_TRUE(std::equal(base.begin(), base.end(), names.begin()));
  EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
            (std::vector<std::string>{"ArrowAngle", "ArrowLength", "ArrowOffset", "ArrowStyle"}));
}

TEST(Line, IsCompleteWithExactlyTwoPoints) {
  TCadHost host;
  TMyLine line(&host.CAD());
  // Only the case with two points (n == 2) may finish creation; zero, one and three points all
  // return false.
  const bool expected[] = {false, false, true, false};
  for (int n = 0; n < 4; ++n) {
    line.Points.assign(n, TMyPoint{float(n), 0});
    EXPECT_EQ(line.IsCreationComplete(mbLeft, TPoint{0, 0}), expected[n]) << n << " points";
  }
}

// ---------------------------------------------------------------- hit testing

TEST(Line, HitTestKeepsEightPixelsAroundEachSegment) {
  struct Case {
    TMyPoint A, B;
    TPoint P;
    bool Hit;
  };
  // The band is read from the cases, not derived: horizontally -8 and 7 hit while 8 misses. On the
  // flat oblique the line passes y = 25 at x = 50, so y = 30 (5 off) hits and y = 34 (9 off)
  // misses; on the steep one it passes x = 25 at y = 50, so x = 33 hits and 34 misses. Along the
  // segment the lower bound is included and the upper end excluded whichever way the line was
  // drawn.
  const Case cases[] = {
      // horizontal: 8 pixels above counts, 8 below does not, the right end is outside
      {{0, 0}, {100, 0}, {50, 7}, true},
      {{0, 0}, {100, 0}, {50, -8}, true},
      {{0, 0}, {100, 0}, {50, 8}, false},
      {{0, 0}, {100, 0}, {100, 0}, false},
      {{0, 0}, {100, 0}, {0, 0}, true},
      // the same drawn the other way round
      {{100, 0}, {0, 0}, {50, 7}, true},
      {{100, 0}, {0, 0}, {100, 0}, false},
      // vertical
      {{10, 0}, {10, 100}, {2, 50}, true},
      {{10, 0}, {10, 100}, {18, 50}, false},
      {{10, 0}, {10, 100}, {10, 100}, false},
      // flat oblique: measured across y, only inside the segment's box
      {{0, 0}, {100, 50}, {50, 30}, true},
      {{0, 0}, {100, 50}, {50, 34}, false},
      {{0, 0}, {100, 50}, {0, 0}, true},
      {{0, 0}, {100, 50}, {100, 50}, false},
      {{0, 0}, {100, 50}, {-3, 0}, false},
      // steep oblique and exactly 45 degrees: measured across x
      {{0, 0}, {50, 100}, {33, 50}, true},
      {{0, 0}, {50, 100}, {34, 50}, false},
      {{0, 0}, {100, 100}, {58, 50}, true},
      {{0, 0}, {100, 100}, {59, 50}, false},
      // a segment of no length hits nothing
      {{5, 5}, {5, 5}, {5, 5}, false},
  };
  TCadHost host;
  TCanvas& canvas = host.CAD().Canvas();
  for (const Case& c : cases) {
    TMyLine line(&host.CAD());
    line.Points = {c.A, c.B};
    EXPECT_EQ(line.PointInShape(canvas, c.P), c.Hit)
        << "(" << c.A.X << "," << c.A.Y << ")-(" << c.B.X << "," << c.B.Y << ") at " << c.P.X << "," << c.P.Y;
  }
}

TEST(Line, HitTestWorksInScreenPixelsAtEveryZoom) {
  TCadHost host;
  host.CAD().SetZoom(2);
  TMyLine line(&host.CAD());
  line.Points = {{0, 0}, {100, 0}};  // 200 pixels long on the screen
  TCanvas& canvas = host.CAD().Canvas();
  // At zoom 2 the segment spans screen x 0 to 200, so x = 150 is inside it and the 8-pixel band is
  // measured in screen pixels, not logical units.
  EXPECT_TRUE(line.PointInShape(canvas, TPoint{150, 7}));
  EXPECT_FALSE(line.PointInShape(canvas, TPoint{150, 8}));
  EXPECT_FALSE(line.PointInShape(canvas, TPoint{200, 0}));
}

TEST(Line, SegmentSearchGivesWhereANewNodeGoes) {
  TCadHost host;
  TMyLine line(&host.CAD());
  line.Points = {{0, 0}, {100, 0}, {100, 100}};
  TCanvas& canvas = host.CAD().Canvas();
  struct Case {
    TPoint P;
    bool Found;
    int Index;
  } cases[] = {
      {{50, 3}, true, 1},
      {{103, 50}, true, 2},  // the middle of the second segment
      // Both segments pass near the corner: the first one wins.
      {{99, 1}, true, 1},
      {{50, 50}, false, -1},
  };
  for (const Case& c : cases) {
    // Seeded with 42 so each case proves FindSegmentAt overwrites the index, with the insertion
    // position on success and -1 on a miss.
    int index = 42;
    EXPECT_EQ(line.FindSegmentAt(index, c.P), c.Found) << c.P.X << "," << c.P.Y;
    EXPECT_EQ(index, c.Index) << c.P.X << "," << c.P.Y;
    EXPECT_EQ(line.PointInShape(canvas, c.P), c.Found);
  }
  // A single point has no segment, so the search fails and still resets the index to -1.
  TMyLine single(&host.CAD());
  single.Points = {{10, 10}};
  int index = 3;
  EXPECT_FALSE(single.FindSegmentAt(index, TPoint{10, 10}));
  EXPECT_EQ(index, -1);
}

TEST(Line, HandleBoxIncludesLeftAndTopEdgesAndTheLastVertexWins) {
  TCadHost host;
  // With hot size 4 the box around a vertex at (50, 50) covers x and y from 46 to 53: the left and
  // top edges are inside, the right and bottom edges at 54 are outside.
  host.CAD().SetHotSize(4);
  TMyLine line(&host.CAD());
  line.Points = {{50, 50}, {100, 50}, {52, 50}};
  struct Case {
    TPoint P;
    int Handle;
  } cases[] = {
      {{46, 46}, 0},   // top-left corner of the box of vertex 0
      {{45, 50}, -1},  // just outside its left edge
      {{100, 54}, -1}, // bottom edge of vertex 1 is outside
      {{103, 53}, 1},
      {{51, 50}, 2},   // inside both boxes of vertices 0 and 2
      {{200, 200}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(line.FindHandleAt(c.P), c.Handle) << c.P.X << "," << c.P.Y;
    // FindHandleAt also stores its result in HandleIndex, which later resize calls read.
    EXPECT_EQ(line.HandleIndex, c.Handle);
  }
}

// ---------------------------------------------------------------- resizing

TEST(Line, GrabbedVertexFollowsTheMouseAndTheCentreIsRenewed) {
  TCadHost host;
  host.CAD().SetZoom(2);
  TMyLine* line = AddLine(host, {{10, 10}, {50, 10}, {50, 40}});
  line->HandleIndex = 1;
  line->ResizeByHandle(TMyPoint{100, 20}, TMyPoint{140, 60});  // +40, +40 screen = +20, +20 logical
  EXPECT_EQ(line->Points[0], (TMyPoint{10, 10}));
  EXPECT_EQ(line->Points[1], (TMyPoint{70, 30}));
  EXPECT_EQ(line->Points[2], (TMyPoint{50, 40}));
  // The centre is the middle of the bounding box of (10, 10), (70, 30), (50, 40): ((10 + 70) / 2,
  // (10 + 40) / 2) = (40, 25), not the mean of the points.
  EXPECT_EQ(line->Centre, (TMyPoint{40, 25}));
  // Without a grabbed handle nothing moves, but the centre still follows the points.
  line->HandleIndex = -1;
  line->Centre = TMyPoint{0, 0};
  // With HandleIndex at -1 the points stay put, yet the zeroed centre is recomputed to (40, 25).
  line->ResizeByHandle(TMyPoint{0, 0}, TMyPoint{10, 10});
  EXPECT_EQ(line->Points[1], (TMyPoint{70, 30}));
  EXPECT_EQ(line->Centre, (TMyPoint{40, 25}));
}

// ---------------------------------------------------------------- outlines

// Each outline is drawn in black on white; Ink lists pixels it must cover, Clear
// pixels it must leave alone.
TEST(Line, OutlinesFollowTheMouse) {
  TCadHost host;
  TMyLine line(&host.CAD());
  line.Points = {{20, 20}, {100, 20}, {100, 80}};
  struct Case {
    const char* Name;
    std::function<void(TCanvas&)> Draw;
    std::vector<TPoint> Ink, Clear;
  };
  // Dragging by (10, 30) moves the polyline to (30, 50), (110, 50), (110, 110), so (60, 50) and
  // (110, 80) get ink while the old positions stay clear. Moving vertex 1 to (100, 60) draws (20,
  // 20)-(100, 60) through (60, 40) and (100, 60)-(100, 80) through (100, 70).
  const std::vector<Case> cases = {
      {"drag by (10, 30)",
       [&](TCanvas& c) { line.DrawDragOutline(c, TPoint{0, 0}, TPoint{10, 30}); },
       {{60, 50}, {110, 80}},
       {{60, 20}, {100, 40}}},
      {"resize vertex 1 by (0, 40)",
       [&](TCanvas& c) {
         line.HandleIndex = 1;
         line.DrawResizeOutline(c, TPoint{100, 20}, TPoint{100, 60});
       },
       {{60, 40}, {100, 70}},
       {{60, 20}, {100, 30}}},
      {"resize the last vertex: only the segment before it",
       [&](TCanvas& c) {
         // The last vertex goes to (140, 80); only (100, 20)-(140, 80) is drawn, through (120,
         // 50), so the first segment's (60, 20) stays white.
         line.HandleIndex = 2;
         line.DrawResizeOutline(c, TPoint{100, 80}, TPoint{140, 80});
       },
       {{120, 50}},
       {{60, 20}, {100, 50}}},
      {"quarter turn about (100, 20)",
       [&](TCanvas& c) { line.DrawRotateOutline(c, TMyPoint{100, 20}, kPiF / 2); },
       {{100, 0}, {70, 20}},
       {{100, 60}, {20, 20}}},
  };
  // In the rotation case, turning a quarter turn about (100, 20) maps (100, 80) to (40, 20) and
  // (20, 20) to (100, -60), so ink lands at (70, 20) and (100, 0) and none at the unturned
  // positions.
  for (const Case& c : cases) {
    const QImage image = RenderOnCanvas(200, 150, [&](TCanvas& canvas) {
      canvas.Pen().SetColor(clBlack);
      canvas.Pen().SetMode(pmCopy);
      c.Draw(canvas);
    });
    for (TPoint p : c.Ink) EXPECT_TRUE(IsInk(image, p.X, p.Y)) << c.Name << " at " << p.X << "," << p.Y;
    for (TPoint p : c.Clear) EXPECT_FALSE(IsInk(image, p.X, p.Y)) << c.Name << " at " << p.X << "," << p.Y;
  }
}

TEST(Line, RubberBandIsADottedXorLineThatASecondDrawErases) {
  TCadHost host;
  TMyLine line(&host.CAD());
  // Counts inked pixels across one full row of the image.
  auto inkOnRow = [](const QImage& image, int y) {
    int n = 0;
    for (int x = 0; x < image.width(); ++x) n += IsInk(image, x, y) ? 1 : 0;
    return n;
  };
  const QImage once = RenderOnCanvas(200, 150, [&](TCanvas& c) {
    line.DrawRubberBand(c, TPoint{10, 100}, TPoint{150, 100});
  });
  // The band spans x 10 to 150, 141 pixels; between 40 and 139 inked pixels shows it is dotted,
  // and an empty row 99 shows it is one pixel thick.
  EXPECT_GE(inkOnRow(once, 100), 40);
  EXPECT_LT(inkOnRow(once, 100), 140);  // dotted
  EXPECT_EQ(inkOnRow(once, 99), 0);
  const QImage twice = RenderOnCanvas(200, 150, [&](TCanvas& c) {
    // Drawing the same band twice in XOR mode must restore every pixel to white.
    line.DrawRubberBand(c, TPoint{10, 100}, TPoint{150, 100});
    line.DrawRubberBand(c, TPoint{10, 100}, TPoint{150, 100});
  });
  EXPECT_EQ(inkOnRow(twice, 100), 0);
}

TEST(Line, HandlesAreDrawnOnlyWhenTheControlShowsThem) {
  TCadHost host;
  TMyLine line(&host.CAD());
  line.Points = {{20, 20}, {100, 20}, {100, 80}};
  for (bool show : {true, false}) {
    // The same three vertices are tested with handles shown and hidden, so only the control's flag
    // changes the outcome.
    host.CAD().SetHotShow(show);
    const QImage image = RenderOnCanvas(200, 150, [&](TCanvas& c) { line.DrawHotPoints(c); });
    for (TPoint p : {TPoint{20, 20}, TPoint{100, 20}, TPoint{100, 80}})
      EXPECT_EQ(PixelOf(image, p.X, p.Y), show ? HandleFillColor() : clWhite) << show;
  }
}

// ---------------------------------------------------------------- painting

TEST(Line, PaintingStoresTheDirectionOfTheFirstSegment) {
  struct Case {
    TMyPoint A, B;
    float Angle;
  } cases[] = {
      {{10, 0}, {0, 0}, kPiF},
      {{0, 0}, {0, 10}, kPiF / 2},
      {{0, 10}, {0, 0}, 3 * kPiF / 2},
      {{0, 0}, {10, 0}, 0},
      {{0, 0}, {10, 10}, kPiF / 4},
  };
  TCadHost host;
  for (const Case& c : cases) {
    TMyLine line(&host.CAD());
    // The third point is far off, so a wrong angle would show if anything beyond the first segment
    // were used.
    line.Points = {c.A, c.B, {500, 500}};
    RenderShape(line, 50, 50);
    // The angle lies in [0, 2π) with screen y growing downward: pointing down gives π/2 and
    // pointing up gives 3π/2 rather than -π/2.
    EXPECT_NEAR(line.Angle(), c.Angle, 1e-5) << c.B.X << "," << c.B.Y;
    // The points are not turned: the field is written, not the setter.
    EXPECT_EQ(line.Points[1], c.B);
  }
}

// A horizontal line whose last point lies at screen (180, 50), painted with its
// heads; wings at 30 degrees.
QImage PaintArrowLine(TCadHost& host, double zoom, TArrowStyle style, uint8_t length, uint8_t offset) {
  host.CAD().SetZoom(zoom);
  TMyLine line(&host.CAD());
  const float z = static_cast<float>(zoom);
  // Dividing by the zoom keeps the ends at screen (20, 50) and (180, 50) at every zoom, so pixel
  // probes stay valid.
  line.Points = {{20 / z, 50 / z}, {180 / z, 50 / z}};
  line.Pen()->SetColor(clBlack);
  line.SetArrowAngle(30);
  line.SetArrowLength(length);
  line.SetArrowOffset(offset);
  line.SetArrowStyle(style);
  return RenderShape(line, 200, 100);
}

TEST(Line, ArrowHeadsSitAtTheEndsTheStyleNames) {
  TCadHost host;
  struct Case {
    TArrowStyle Style;
    bool AtLast, AtFirst;
  } cases[] = {{ANone, false, false}, {ALeft, true, false}, {ARight, false, true}, {ADouble, true, true}};
  for (const Case& c : cases) {
    // With ALeft the head is drawn at the last point and with ARight at the first, as these
    // expectations state.
    const QImage image = PaintArrowLine(host, 1, c.Style, 30, 0);
    // 15 pixels behind a tip the head is about 17 pixels wide.
    EXPECT_EQ(IsInk(image, 165, 55), c.AtLast) << int(c.Style);
    EXPECT_EQ(IsInk(image, 35, 55), c.AtFirst) << int(c.Style);
  }
}

TEST(Line, ArrowOffsetPullsTheTipBackInScreenPixels) {
  TCadHost host;
  // Zoom 2 gives the same result as zoom 1, so the offset of 5 moves the tip 5 screen pixels back,
  // from 180 to 175, unscaled by zoom.
  for (double zoom : {1.0, 2.0}) {
    // 4 pixels behind the end the head is 4 pixels wide; pulled back 5 it ends before.
    EXPECT_TRUE(IsInk(PaintArrowLine(host, zoom, ALeft, 30, 0), 176, 51)) << zoom;
    EXPECT_FALSE(IsInk(PaintArrowLine(host, zoom, ALeft, 30, 5), 176, 51)) << zoom;
    EXPECT_TRUE(IsInk(PaintArrowLine(host, zoom, ALeft, 30, 5), 171, 51)) << zoom;
  }
}

TEST(Line, ArrowWingsScaleWithZoomAndWrapAt256Pixels) {
  TCadHost host;
  struct Case {
    double Zoom;
    bool ReachesBack50;  // wing length at least ~58 pixels
  } cases[] = {
      {1, false},   // 30 pixels
      {2, true},    // 60 pixels
      {10, false},  // 300 pixels wrap to 44
  };
  // Length is a uint8_t setting; the expectations show the wing length grows with zoom and the
  // screen length wraps once it passes 255.
  for (const Case& c : cases)
    EXPECT_EQ(IsInk(PaintArrowLine(host, c.Zoom, ALeft, 30, 0), 130, 55), c.ReachesBack50) << c.Zoom;
}

TEST(Line, ArrowOfAPolylinePointsAlongItsLastSegment) {
  TCadHost host;
  TMyLine line(&host.CAD());
  line.Points = {{20, 20}, {100, 20}, {100, 150}};
  line.Pen()->SetColor(clBlack);
  line.SetArrowAngle(30);
  line.SetArrowLength(30);
  line.SetArrowOffset(0);
  line.SetArrowStyle(ALeft);
  const QImage image = RenderShape(line, 200, 200);
  // The last segment runs down to (100, 150), so the wings trail upward beside it; (110, 150) lies
  // across the tip and stays white.
  EXPECT_TRUE(IsInk(image, 105, 138));   // beside the last segment, just behind the tip
  EXPECT_FALSE(IsInk(image, 110, 150));  // not across it
  EXPECT_FALSE(IsInk(image, 25, 25));    // nothing at the first point
}

// ---------------------------------------------------------------- texts

TEST(Line, OnlyLinesAndRuleLinesMeasureThemselves) {
  TCadHost host;
  // Pixel units keep the measured value equal to the logical length.
  host.CAD().SetTheUNIT(pixel);
  std::vector<std::unique_ptr<TMyLine>> shapes;
  shapes.push_back(std::make_unique<TMyLine>(&host.CAD()));
  shapes.push_back(std::make_unique<TMyRuleLine>(&host.CAD()));
  shapes.push_back(std::make_unique<TMyPolyLine>(&host.CAD()));
  shapes.push_back(std::make_unique<TMyFreeLine>(&host.CAD()));
  const bool measures[] = {true, true, false, false};
  for (size_t i = 0; i < shapes.size(); ++i) {
    TMyLine& s = *shapes[i];
    // The first segment (0, 0)-(30, 40) is 50 long; the expected text holds that length alone, not
    // the whole polyline.
    s.Points = {{0, 0}, {30, 40}, {100, 100}};
    s.SetInfo("kept");
    std::string text = "untouched";
    s.UpdateInfo(text);
    // The number is right-aligned in a field nine characters wide before the unit.
    const std::string expected = "       50 pixel(s)";
    EXPECT_EQ(text, measures[i] ? expected : "untouched") << s.ClassName();
    EXPECT_EQ(s.Info(), measures[i] ? expected : "kept") << s.ClassName();
  }
}

// ---------------------------------------------------------------- copies

TEST(Line, CopyTakesTheSourcesHeadsButTheControlsOffset) {
  TCadHost host;
  TMyCAD& cad = host.CAD();
  cad.SetArrowOffset(3);
  TMyLine source(&cad);
  source.Points = {{0, 0}, {10, 10}};
  source.SetArrowAngle(45);
  source.SetArrowLength(50);
  source.SetArrowOffset(9);
  source.SetArrowStyle(ARight);
  source.StartLinkNumber = 4;
  source.EndLinkVertex = 1;

  TMyLine copy(&cad);
  // Angle, length and style come from the source, but the offset comes from the control (3, not
  // 9), and both link fields are reset to -1.
  copy.CopyFrom(source);
  EXPECT_EQ(copy.ArrowAngle(), 45);
  EXPECT_EQ(copy.ArrowLength(), 50);
  EXPECT_EQ(copy.ArrowStyle(), ARight);
  EXPECT_EQ(copy.ArrowOffset(), 3);
  EXPECT_EQ(copy.StartLinkNumber, -1);
  EXPECT_EQ(copy.EndLinkVertex, -1);
  EXPECT_EQ(copy.Points, source.Points);

  // Undoing a change restores the model, not the heads.
  TMyLine restored(&cad);
  restored.SetArrowStyle(ADouble);
  restored.SetArrowAngle(12);
  // RestoreFrom copies the points but leaves the target's own style and angle in place.
  restored.RestoreFrom(source);
  EXPECT_EQ(restored.ArrowStyle(), ADouble);
  EXPECT_EQ(restored.ArrowAngle(), 12);
  EXPECT_EQ(restored.Points, source.Points);

  // Copying onto itself changes nothing.
  source.CopyFrom(source);
  EXPECT_EQ(source.ArrowOffset(), 9);
}

// ---------------------------------------------------------------- records

TEST(Line, RecordEndsWithTheArrowTailAndReadsBack) {
  TCadHost host;
  TMyLine line(&host.CAD());
  line.SetName("Line1");
  line.Points = {{1, 2}, {30, 40}};
  line.SetArrowAngle(-20);
  line.SetArrowLength(200);
  line.SetArrowOffset(6);
  line.SetArrowStyle(ARight);
  TMemoryStream stream;
  line.WriteToStream(stream);
  // The record ends with a fixed seven-byte tail written after the shape's data; the exact bytes
  // are compared below.
  const std::string bytes = BytesOf(stream);
  ASSERT_GE(bytes.size(), 7u);
  EXPECT_EQ(bytes.substr(bytes.size() - 7), std::string("\xEC\xFF\xFF\xFF\xC8\x06\x02", 7));

  TMemoryStream base;
  // Calling the base writer directly gives the record without the tail, so the two sizes differ by
  // exactly seven.
  static_cast<TMyShape&>(line).TMyShape::WriteToStream(base);
  EXPECT_EQ(base.Size() + 7, stream.Size());

  stream.SetPosition(0);
  TMyLine back(&host.CAD());
  back.ReadFromStream(stream);
  // Reading must consume the whole record, the tail included.
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(back.ArrowAngle(), -20);
  EXPECT_EQ(back.ArrowLength(), 200);
  EXPECT_EQ(back.ArrowOffset(), 6);
  EXPECT_EQ(back.ArrowStyle(), ARight);
  EXPECT_EQ(back.Points, line.Points);
}

TEST(Line, RecordWithAnUnknownArrowStyleIsRefused) {
  TCadHost host;
  TMyLine line(&host.CAD());
  line.SetName("Line1");
  TMemoryStream stream;
  line.WriteToStream(stream);
  std::string bytes = BytesOf(stream);
  // Overwrites the record's last byte with 4, a value the reader is expected to refuse.
  bytes.back() = '\x04';
  TMemoryStream bad = StreamOf(bytes);
  TMyLine back(&host.CAD());
  EXPECT_THROW(back.ReadFromStream(bad), EReadError);
  // A record cut inside the tail fails the same way.
  TMemoryStream cut = StreamOf(bytes.substr(0, bytes.size() - 3));
  EXPECT_THROW(back.ReadFromStream(cut), EReadError);
}

TEST(Line, FactoryMakesEachClassOfTheFamilyByName) {
  TCadHost host;
  for (const char* name : {"TMyLine", "TMyPolyLine", "TMyFreeLine", "TMyPolygon", "TMyRuleLine"}) {
    // Each family name must produce an object whose ClassName matches it and which is a TMyLine or
    // derives from it.
    std::unique_ptr<TMyShape> s = host.CAD().CreateShapeByClassName(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(s->ClassName(), name);
    EXPECT_NE(dynamic_cast<TMyLine*>(s.get()), nullptr) << name;
  }
}

// ---------------------------------------------------------------- with the mouse

class LineMouse : public ::testing::Test {
 protected:
  // Snap is off so clicked coordinates become points unchanged, and the tool returns to selecting
  // after a shape is made.
  LineMouse() : mouse(host.CAD()) {
    cad().SetSnap(false);
    cad().SetReturnToSelecting(true);
  }
  TMyCAD& cad() { return host.CAD(); }
  TCadHost host;
  TCadMouse mouse;
};

TEST_F(LineMouse, TwoClicksDrawALine) {
  mouse.Tool(SpLine);
  // The first click starts the line and the second, after a move, finishes it, since two points
  // complete creation.
  mouse.Click({20, 30});
  mouse.Move({120, 80});
  mouse.Click({120, 80});
  ASSERT_EQ(cad().GetShapeCount(), 1);
  auto* line = dynamic_cast<TMyLine*>(cad().GetShapeByIndex(0));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->ClassName(), "TMyLine");
  EXPECT_EQ(line->Points, (TArrMyPoint{{20, 30}, {120, 80}}));
  // The centre is the middle of (20, 30) and (120, 80).
  EXPECT_EQ(line->Centre, (TMyPoint{70, 55}));
}

TEST_F(LineMouse, NodeToolInsertsIntoTheSegmentUnderTheMouse) {
  // The polyline is selected first so the node tool has a shape to work on.
  auto* poly = static_cast<TMyPolyLine*>(
      host.AddShape({{20, 20}, {120, 20}, {120, 120}}, std::make_unique<TMyPolyLine>(&cad())));
  cad().SelectShape(poly);
  mouse.Tool(SpPolylinePolygonPointAdding);
  // (123, 70) lies 3 pixels off the segment (120, 20)-(120, 120), so the new node goes in at index
  // 2 with the clicked coordinates, not projected onto the segment.
  mouse.Click({123, 70});
  ASSERT_EQ(poly->GetPointCount(), 4);
  EXPECT_EQ(poly->Points[2], (TMyPoint{123, 70}));
  // A click away from the polyline adds nothing.
  mouse.Click({60, 90});
  EXPECT_EQ(poly->GetPointCount(), 4);
}

}  // namespace
