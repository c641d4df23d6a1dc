// Branching link lines: the search for the link-line segment under a point, the
// cut at a junction placed on a line, the cut where a new line's free end is
// dropped, and how both keep every end attachment and shape listing in step.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CadHost.h"
#include "LinkFixtures.h"
#include "CadMouse.h"
#include "shapes/Line.h"
#include "links/LinkLine.h"
#include "links/LinkPoint.h"
#include "shapes/Rectangle.h"

namespace {

using Strings = std::vector<std::string>;
using Points = std::vector<TMyPoint>;
using Indexes = std::vector<uint32_t>;

// Snapping is off so that found and cut points stay exactly where the tests put them.
struct LinkSplit : ::testing::Test {
  LinkSplit() { cad().SetSnap(false); }
  TMyCAD& cad() { return host.CAD(); }
  // Adds a link line through the given points with both ends free.
  TMyLinkLine* Line(std::initializer_list<TMyPoint> points) { return host.AddShapeOf<TMyLinkLine>(points); }
  // A box with one link point.
  TMyShape* Box(float l, float t, float r, float b, TMyPoint link) {
    TMyShape* s = host.AddShapeOf<TMyRectangle>({{l, t}, {r, t}, {r, b}, {l, b}});
    s->LinkPoints = {link};
    return s;
  }
  // A junction of side 8 centred on C.
  TMyShape* Junction(TMyPoint c) {
    TMyShape* j = host.AddShapeOf<TMyLineLinkLine>(
        {{c.X - 4, c.Y - 4}, {c.X + 4, c.Y - 4}, {c.X + 4, c.Y + 4}, {c.X - 4, c.Y + 4}});
    j->LinkPoints = {c};
    return j;
  }
  static void AttachEnd(TMyLinkLine* line, bool atStart, TMyShape* shape) { AttachLinkEnd(line, atStart, shape); }
  // One name per undo step: a record with the same Step as the record before it is skipped, so a
  // step holding several records shows only its first action name.
  Strings UndoActions() {
    Strings out;
    const auto& store = cad().UndoStore;
    for (size_t i = 0; i < store.size(); ++i)
      if (i == 0 || store[i].Step != store[i - 1].Step) out.push_back(store[i].ActionName);
    return out;
  }
  TMyLinkLine* LinkLineAt(int index) { return dynamic_cast<TMyLinkLine*>(cad().GetShapeByIndex(index)); }
  TCadHost host;
};

// Only the set of listed lines is checked, not their order, so both sides are sorted before the
// compare.
Indexes Sorted(Indexes v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The (shape index, link point index) of one end; a free end gives (-1,-1).
std::pair<int, int> StartOf(const TMyLinkLine* l) { return {l->StartShapeIndex(), l->StartLinkPointIndex()}; }
std::pair<int, int> EndOf(const TMyLinkLine* l) { return {l->EndShapeIndex(), l->EndLinkPointIndex()}; }

// ---------------------------------------------------------------- the segment search

TEST_F(LinkSplit, SegmentIsFoundWithinHotSizeAndStrictlyBetweenItsEnds) {
  cad().SetHotSize(4);
  // A vertical segment, a horizontal one, and one drawn against the axes.
  TMyLinkLine* line = Line({{100, 0}, {100, 200}, {300, 200}, {300, 100}});
  struct Case {
    TMyPoint P;
    int Segment;
    TMyPoint Moved;
  };
  // A hit needs the point within 4 of the segment and strictly between its ends: (104,50) still
  // hits and (105,50) misses; (103,0) and (302,100) lie level with the line's first and last
  // points and miss; (103,200) and (100.5,201) lie past the end of segment 0 but between the ends
  // of segment 1, so they hit segment 1.
  const Case cases[] = {
      {{103, 50}, 0, {100, 50}},   {{96, 50}, 0, {100, 50}},   {{104, 50}, 0, {100, 50}},
      {{105, 50}, -1, {105, 50}},  {{103, 0}, -1, {103, 0}},   {{103, 200}, 1, {103, 200}},
      {{150, 203}, 1, {150, 200}}, {{150, 196}, 1, {150, 200}}, {{150, 205}, -1, {150, 205}},
      {{100.5f, 201}, 1, {100.5f, 200}},  // beside the corner, along the second segment
      {{302, 150}, 2, {300, 150}}, {{302, 100}, -1, {302, 100}}, {{200, 100}, -1, {200, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.P.X << "," << c.P.Y);
    TMyPoint p = c.P;
    // found starts as a value that is no real line, so the check below shows the call writes it
    // every time, null on a miss.
    TMyLinkLine* found = reinterpret_cast<TMyLinkLine*>(1);
    EXPECT_EQ(cad().FindLinkLineSegmentAt(p, found, nullptr), c.Segment);
    EXPECT_EQ(found, c.Segment >= 0 ? line : nullptr);
    // On a hit the point is moved onto the segment, on a miss it is left alone.
    EXPECT_EQ(p.X, c.Moved.X);
    EXPECT_EQ(p.Y, c.Moved.Y);
  }
}

TEST_F(LinkSplit, ReachIsHotSizeInLogicalUnitsAtEveryZoom) {
  // At zoom 2 the reach stays 4 in drawing units: 3.5 from the line hits and 4.5 misses.
  cad().SetZoom(2);
  cad().SetHotSize(4);
  TMyLinkLine* line = Line({{100, 0}, {100, 200}});
  TMyPoint p{103.5f, 40};
  TMyLinkLine* found = nullptr;
  EXPECT_EQ(cad().FindLinkLineSegmentAt(p, found, nullptr), 0);
  EXPECT_EQ(found, line);
  p = TMyPoint{104.5f, 40};
  EXPECT_EQ(cad().FindLinkLineSegmentAt(p, found, nullptr), -1);
}

TEST_F(LinkSplit, FirstLinkLineInTheListWinsExceptIsSkippedOtherLinesAreIgnored) {
  // A plain line lies first in the list, right on the point's x, but it is not a link line and is
  // ignored.
  host.AddShapeOf<TMyLine>({{100, 0}, {100, 200}});
  TMyLinkLine* first = Line({{100, 0}, {100, 200}});
  TMyLinkLine* second = Line({{102, 0}, {102, 200}});
  // (101,50) is 1 from both link lines; the first in the list wins and the point moves to x=100.
  TMyPoint p{101, 50};
  TMyLinkLine* found = nullptr;
  EXPECT_EQ(cad().FindLinkLineSegmentAt(p, found, nullptr), 0);
  EXPECT_EQ(found, first);
  EXPECT_EQ(p.X, 100);
  p = TMyPoint{101, 50};
  // With first passed as the line to skip, second is found and the point moves to x=102.
  EXPECT_EQ(cad().FindLinkLineSegmentAt(p, found, first), 0);
  EXPECT_EQ(found, second);
  EXPECT_EQ(p.X, 102);
}

// ---------------------------------------------------------------- the cut at a junction

TEST_F(LinkSplit, JunctionCutsTheLineAndBothPiecesEndAtIt) {
  // The end of the line is on the box, so after the cut that attachment has to move to the piece.
  TMyLinkLine* line = Line({{0, 0}, {100, 0}, {100, 100}});
  TMyShape* box = Box(80, 100, 120, 140, {100, 100});
  AttachEnd(line, false, box);
  TMyShape* junction = Junction({50, 0});
  const int number = cad().NextShapeNumber;
  // Segment 0 is (0,0)-(100,0), and the junction sits at (50,0) on it.
  ASSERT_TRUE(cad().SplitLinkLineAtJunction(TMyPoint{50, 0}, line, junction, 0));

  ASSERT_EQ(cad().GetShapeCount(), 4);
  TMyLinkLine* piece = LinkLineAt(3);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(line->Points, (Points{{0, 0}, {50, 0}}));
  // The piece takes the cut point and every point after it, so it reaches the box; the cut line
  // keeps its points up to the cut.
  EXPECT_EQ(piece->Points, (Points{{50, 0}, {100, 0}, {100, 100}}));
  // The piece takes the next shape number, is named after it, and moves the counter on by one.
  EXPECT_EQ(piece->Number, number);
  EXPECT_EQ(piece->Name(), "Shape" + std::to_string(number));
  EXPECT_EQ(cad().NextShapeNumber, number + 1);
  EXPECT_EQ(StartOf(piece), std::make_pair(junction->ListIndex, 0));
  EXPECT_EQ(EndOf(piece), std::make_pair(box->ListIndex, 0));
  EXPECT_EQ(EndOf(line), std::make_pair(junction->ListIndex, 0));
  EXPECT_EQ(Sorted(junction->LinkLines), Sorted({uint32_t(line->ListIndex), uint32_t(piece->ListIndex)}));
  EXPECT_EQ(box->LinkLines, (Indexes{uint32_t(piece->ListIndex)}));
  // Two undo steps: the change to the cut line, then the add of the piece.
  EXPECT_EQ(UndoActions(), (Strings{"ACT_CHANGE", "ACT_ADD"}));
}

TEST_F(LinkSplit, CutAtZoomKeepsTheLogicalPlaces) {
  cad().SetZoom(2);
  TMyLinkLine* line = Line({{0, 0}, {0, 100}, {80, 100}});
  TMyShape* junction = Junction({0, 30});
  ASSERT_TRUE(cad().SplitLinkLineAtJunction(TMyPoint{0, 30}, line, junction, 0));
  // The cut points stay in drawing units at zoom 2: (0,30) is not scaled.
  EXPECT_EQ(line->Points, (Points{{0, 0}, {0, 30}}));
  EXPECT_EQ(LinkLineAt(2)->Points, (Points{{0, 30}, {0, 100}, {80, 100}}));
}

TEST_F(LinkSplit, NewPieceTakesTheControlsStyleNotTheCutLines) {
  TMyLinkLine* line = Line({{0, 0}, {100, 0}});
  TPen red;
  red.SetColor(clRed);
  red.SetWidth(4);
  line->SetPen(&red);
  line->SetLinkLineDrawStyle(lldsFree);
  cad().Pen()->SetColor(clBlue);
  cad().SetLinkLineDrawStyle(lldsHV);
  TMyShape* junction = Junction({50, 0});
  ASSERT_TRUE(cad().SplitLinkLineAtJunction(TMyPoint{50, 0}, line, junction, 0));
  TMyLinkLine* piece = LinkLineAt(2);
  // The piece gets the control's blue pen and its width, not the red pen 4 wide of the line it was
  // cut from.
  EXPECT_EQ(piece->Pen()->Color(), clBlue);
  EXPECT_EQ(piece->Pen()->Width(), cad().Pen()->Width());
  EXPECT_EQ(piece->LinkLineDrawStyle(), lldsHV);
}

TEST_F(LinkSplit, ShapeHoldingBothEndsStillListsTheCutLine) {
  // A loop from a box back to the same box: after the cut, the line's start is
  // still on the box, so the box must keep listing it beside the new piece.
  TMyShape* box = Box(0, 0, 40, 40, {40, 20});
  TMyLinkLine* line = Line({{40, 20}, {100, 20}, {100, 80}, {20, 80}, {20, 40}});
  AttachEnd(line, true, box);
  AttachEnd(line, false, box);
  TMyShape* junction = Junction({100, 50});
  // Segment 1 is (100,20)-(100,80), and the cut is at (100,50).
  ASSERT_TRUE(cad().SplitLinkLineAtJunction(TMyPoint{100, 50}, line, junction, 1));
  TMyLinkLine* piece = LinkLineAt(3);
  EXPECT_EQ(StartOf(line), std::make_pair(box->ListIndex, 0));
  EXPECT_EQ(EndOf(piece), std::make_pair(box->ListIndex, 0));
  EXPECT_EQ(Sorted(box->LinkLines), Sorted({uint32_t(line->ListIndex), uint32_t(piece->ListIndex)}));
}

TEST_F(LinkSplit, CutWithAnImpossibleSegmentOrShapeChangesNothing) {
  TMyLinkLine* line = Line({{0, 0}, {100, 0}});
  TMyShape* junction = Junction({50, 0});
  // outside is never added; its ListIndex of 7 points past the two shapes of the drawing.
  TMyLineLinkLine outside(&cad());
  outside.ListIndex = 7;
  struct Case {
    const char* Name;
    TMyLinkLine* Line;
    TMyShape* Junction;
    int Segment;
  };
  const Case cases[] = {
      {"negative segment", line, junction, -1},
      {"segment past the last point", line, junction, 1},
      {"no line", nullptr, junction, 0},
      {"no junction", line, nullptr, 0},
      {"junction outside the drawing", line, &outside, 0},
  };
  // Every case returns false and leaves the shape count, the line's points, the junction's list
  // and the undo store as they were; a two-point line has only segment 0.
  for (const Case& c : cases) {
    EXPECT_FALSE(cad().SplitLinkLineAtJunction(TMyPoint{50, 0}, c.Line, c.Junction, c.Segment)) << c.Name;
    EXPECT_EQ(cad().GetShapeCount(), 2) << c.Name;
    EXPECT_EQ(line->Points, (Points{{0, 0}, {100, 0}})) << c.Name;
    EXPECT_TRUE(junction->LinkLines.empty()) << c.Name;
    EXPECT_TRUE(cad().UndoStore.empty()) << c.Name;
  }
}

TEST_F(LinkSplit, JunctionDroppedBesideALineWithTheMouseSplitsItAndMovesOntoIt) {
  cad().SetHotSize(4);
  TMyLinkLine* line = Line({{100, 0}, {100, 200}});
  TCadMouse mouse(cad(), false);
  mouse.Tool(SpLineLinkLine);
  // The click is 3 from the line, within the hot size of 4, so the junction is moved onto it.
  mouse.Click({103, 60});
  ASSERT_EQ(cad().GetShapeCount(), 3);
  TMyShape* junction = cad().GetShapeByIndex(1);
  EXPECT_EQ(junction->ClassName(), "TMyLineLinkLine");
  // The junction's link point is pulled to (100,60) on the line, not left at the click.
  EXPECT_EQ(junction->LinkPoints, (Points{{100, 60}}));
  EXPECT_EQ(line->Points, (Points{{100, 0}, {100, 60}}));
  EXPECT_EQ(LinkLineAt(2)->Points, (Points{{100, 60}, {100, 200}}));
  // The junction lists both the cut line (0) and the new piece (2).
  EXPECT_EQ(Sorted(junction->LinkLines), (Indexes{0, 2}));
  // Three undo steps: the change to the cut line and two adds.
  EXPECT_EQ(UndoActions(), (Strings{"ACT_CHANGE", "ACT_ADD", "ACT_ADD"}));

  // Dropped away from every line, a junction stays where it is, alone.
  mouse.Tool(SpLineLinkLine);
  // 100 from the line and far beyond the hot size, so there is no cut.
  mouse.Click({200, 60});
  ASSERT_EQ(cad().GetShapeCount(), 4);
  EXPECT_TRUE(cad().GetShapeByIndex(3)->LinkLines.empty());
  EXPECT_EQ(cad().GetShapeByIndex(3)->LinkPoints, (Points{{200, 60}}));
}

// ---------------------------------------------------------------- the cut at a dropped line end

TEST_F(LinkSplit, DroppedLineEndMeetsBothPiecesAtANewJunction) {
  TMyShape* box = Box(80, 100, 120, 140, {100, 100});
  TMyLinkLine* target = Line({{0, 0}, {100, 0}, {100, 100}});
  AttachEnd(target, false, box);
  TMyLinkLine* dropped = Line({{50, 80}, {52, 2}});
  // The dropped end (52,2) is 2 above segment 0; the cut is made at (52,0) and the call returns 1.
  ASSERT_EQ(cad().SplitLinkLineAtLineEnd(dropped, TMyPoint{52, 0}, 0, target), 1);

  // box 0, target 1, dropped 2, then the piece 3 and the new junction 4.
  ASSERT_EQ(cad().GetShapeCount(), 5);
  TMyLinkLine* piece = LinkLineAt(3);
  TMyShape* junction = cad().GetShapeByIndex(4);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(junction->ClassName(), "TMyLineLinkLine");
  EXPECT_EQ(junction->Name(), "Shape" + std::to_string(junction->Number));
  // The piece is numbered first and the junction one after it.
  EXPECT_EQ(junction->Number, piece->Number + 1);
  EXPECT_EQ(junction->LinkPoints, (Points{{52, 0}}));
  EXPECT_EQ(target->Points, (Points{{0, 0}, {52, 0}}));
  EXPECT_EQ(piece->Points, (Points{{52, 0}, {100, 0}, {100, 100}}));
  // The dropped line keeps its own points: its end lies near the junction, not on it.
  EXPECT_EQ(dropped->Points, (Points{{50, 80}, {52, 2}}));
  EXPECT_EQ(EndOf(dropped), std::make_pair(4, 0));
  // The junction is tied at link point 0 to three lines: the dropped one and the target both end
  // there, and the piece starts there.
  EXPECT_EQ(EndOf(target), std::make_pair(4, 0));
  EXPECT_EQ(StartOf(piece), std::make_pair(4, 0));
  EXPECT_EQ(EndOf(piece), std::make_pair(box->ListIndex, 0));
  EXPECT_EQ(Sorted(junction->LinkLines), Sorted({uint32_t(piece->ListIndex), uint32_t(target->ListIndex),
                                                 uint32_t(dropped->ListIndex)}));
  EXPECT_EQ(box->LinkLines, (Indexes{uint32_t(piece->ListIndex)}));
  // Four undo steps: the change to the target, then three adds.
  EXPECT_EQ(UndoActions(), (Strings{"ACT_CHANGE", "ACT_ADD", "ACT_ADD", "ACT_ADD"}));
}

TEST_F(LinkSplit, DroppedLineEndWithoutASegmentOrOnItselfDoesNothing) {
  TMyLinkLine* target = Line({{0, 0}, {100, 0}});
  TMyLinkLine* dropped = Line({{50, 80}, {50, 2}});
  struct Case {
    const char* Name;
    TMyLinkLine* NewLine;
    int Segment;
    TMyLinkLine* Target;
  };
  const Case cases[] = {
      {"no segment", dropped, -1, target},
      {"segment past the last point", dropped, 1, target},
      {"no target", dropped, 0, nullptr},
      {"the line itself", dropped, 0, dropped},
  };
  // Every case returns 0 and leaves the shape count, the target's points and the dropped line's
  // free end as they were, with nothing in the undo store; a two-point target has only segment 0.
  for (const Case& c : cases) {
    EXPECT_EQ(cad().SplitLinkLineAtLineEnd(c.NewLine, TMyPoint{50, 0}, c.Segment, c.Target), 0) << c.Name;
    EXPECT_EQ(cad().GetShapeCount(), 2) << c.Name;
    EXPECT_EQ(target->Points, (Points{{0, 0}, {100, 0}})) << c.Name;
    EXPECT_EQ(EndOf(dropped), std::make_pair(-1, -1)) << c.Name;
    EXPECT_TRUE(cad().UndoStore.empty()) << c.Name;
  }
}

TEST_F(LinkSplit, LineAlreadyEndingAtAShapeLetsGoOfItWhenItsEndIsPutOnTheJunction) {
  TMyShape* box = Box(0, 60, 40, 100, {20, 60});
  TMyLinkLine* target = Line({{0, 0}, {100, 0}});
  TMyLinkLine* line = Line({{50, 80}, {50, 0}});
  AttachEnd(line, false, box);
  ASSERT_EQ(cad().SplitLinkLineAtLineEnd(line, TMyPoint{50, 0}, 0, target), 1);
  // The line's end moves from the box to the junction at index 4, so the box no longer lists it.
  EXPECT_TRUE(box->LinkLines.empty());
  EXPECT_EQ(EndOf(line), std::make_pair(4, 0));
}

}  // namespace
