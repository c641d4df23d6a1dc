// The link line itself: defaults, style switches, the record tail, copies, the
// tidy pass before painting, hops over crossing lines, and its ends staying in
// step with the shapes they are attached to through creation, moves, deletion,
// undo and loading.
#include <gtest/gtest.h>

#include "CadHost.h"
#include "LinkFixtures.h"
#include "CadMouse.h"
#include "DrawingFixtures.h"
#include "EditFixtures.h"
#include "links/LinkLine.h"
#include "shapes/Rectangle.h"
#include "RenderHelper.h"
#include "io/Streams.h"

namespace {

using editfix::ExpectConsistent;
using fixtures::TRecordValues;
using fixtures::WriteBaseRecord;

// Two boxes, each with one link point in the middle of the side facing the other.
class LinkLineFixture : public ::testing::Test {
 protected:
  // Snap is off and zoom is 1, so screen and drawing coordinates coincide and every expected point
  // below can be written as a plain drawing coordinate.
  LinkLineFixture() {
    cad().SetSnap(false);
    cad().SetZoom(1);
    // a is added first and b second, so a sits at list index 0 and b at index 1; the tests compare
    // end indexes with these numbers. Each link point is the middle of the side facing the other
    // box: (100,50) on a's right edge, (300,150) on b's left edge.
    a = Box(0, 0, 100, 100, {100, 50});
    b = Box(300, 100, 400, 200, {300, 150});
  }
  TMyCAD& cad() { return host.CAD(); }
  TMyShape* Box(float l, float t, float r, float bt, TMyPoint link) {
    // Corners go clockwise from the top-left; the rectangle's link points are then replaced by the
    // single one given.
    TMyShape* s = host.AddShape({{l, t}, {r, t}, {r, bt}, {l, bt}}, std::make_unique<TMyRectangle>(&cad()));
    s->LinkPoints = {link};
    return s;
  }
  // A line added by code with the given points, attached at the given ends.
  TMyLinkLine* Line(std::initializer_list<TMyPoint> pts, TMyShape* start = nullptr, TMyShape* end = nullptr) {
    TMyLinkLine* l = host.AddShapeOf<TMyLinkLine>(pts);
    // A null shape leaves that end free, which reads back as index -1.
    if (start) AttachLinkEnd(l, true, start);
    if (end) AttachLinkEnd(l, false, end);
    return l;
  }
  TCadHost host;
  TMyShape* a = nullptr;
  TMyShape* b = nullptr;
};

TEST(LinkLine, NewLineTakesTheControlsStyleAFullRouteAndHopRadius8) {
  // Both styles are tried, so a style copied from the control is told apart from a fixed default.
  for (TLinkLineDrawStyle style : {lldsHV, lldsFree}) {
    TCadHost host;
    host.CAD().SetLinkLineDrawStyle(style);
    TMyLinkLine line(&host.CAD());
    EXPECT_EQ(line.LinkLineDrawStyle(), style);
    EXPECT_TRUE(line.FullRoute);
    EXPECT_EQ(line.HopRadius, 8);
    EXPECT_EQ(line.StartShapeIndex(), -1);
    EXPECT_EQ(line.EndLinkPointIndex(), -1);
    EXPECT_TRUE(line.IsLinkLine());
  }
}

TEST(LinkLine, SegmentOrientationCountsTiesAsHorizontal) {
  struct Case {
    TMyPoint a, b;
    uint8_t expected;
  } cases[] = {{{0, 0}, {10, 0}, 1}, {{0, 0}, {0, 10}, 2}, {{0, 0}, {5, 5}, 1}, {{0, 0}, {4, -5}, 2}, {{3, 3}, {3, 3}, 1}};
  for (const Case& c : cases) EXPECT_EQ(TMyLinkLine::SegmentOrientation(c.a, c.b), c.expected);
}

TEST_F(LinkLineFixture, SwitchingToFreeKeepsTheEndsAndBackRoutesAgain) {
  TMyLinkLine* l = Line({{0, 0}, {50, 0}, {50, 80}, {120, 80}});
  // FullRoute is cleared first, so the later check shows that switching back to HV sets it again.
  l->FullRoute = false;
  l->SetLinkLineDrawStyle(lldsFree);
  EXPECT_EQ(l->Points, (TArrMyPoint{{0, 0}, {120, 80}}));
  l->SetLinkLineDrawStyle(lldsFree);  // same value: nothing
  EXPECT_EQ(l->Points.size(), 2u);
  l->SetLinkLineDrawStyle(lldsHV);
  EXPECT_TRUE(l->FullRoute);
  // A route from (0,0) to (120,80) differs in both X and Y, so an orthogonal route needs at least
  // one corner, hence three points or more.
  ASSERT_GE(l->Points.size(), 3u);
  EXPECT_EQ(l->Points.front(), (TMyPoint{0, 0}));
  EXPECT_EQ(l->Points.back(), (TMyPoint{120, 80}));
  // Every consecutive pair of points must share X or Y.
  for (size_t i = 0; i + 1 < l->Points.size(); ++i) {
    const TMyPoint p = l->Points[i], q = l->Points[i + 1];
    EXPECT_TRUE(p.X == q.X || p.Y == q.Y) << "segment " << i << " is not orthogonal";
  }
}

TEST_F(LinkLineFixture, SwitchingToHVRoutesBetweenTheAttachedLinkPoints) {
  cad().SetLinkLineDrawStyle(lldsFree);
  // The control's style is Free here, so the line keeps its two given points; those lie off the
  // link points, at (90,40) and (310,160).
  TMyLinkLine* l = Line({{90, 40}, {310, 160}}, a, b);
  l->SetLinkLineDrawStyle(lldsHV);
  // The ends snap onto the attached link points (100,50) and (300,150), and the route leaves each
  // of them horizontally by 25 before it turns.
  EXPECT_EQ(l->Points, (TArrMyPoint{{100, 50}, {125, 50}, {275, 50}, {275, 150}, {275, 150}, {300, 150}}));
}

TEST_F(LinkLineFixture, RecordTailHoldsTheEndsAndTheStyleAndFullRouteComesBack) {
  TMyLinkLine* l = Line({{100, 50}, {300, 150}}, a, b);
  l->SetLinkLineDrawStyle(lldsFree);
  l->FullRoute = false;
  l->HopRadius = 3;
  TMemoryStream withTail, lineOnly;
  l->WriteToStream(withTail);
  // The qualified call writes only the base line record, so the size difference is exactly the
  // link line's own tail.
  l->TMyLine::WriteToStream(lineOnly);
  // 17 bytes is the size of the tail the hand-built record in the next test writes: four 32-bit
  // end fields and one style byte.
  ASSERT_EQ(withTail.Size(), lineOnly.Size() + 17);
  const std::vector<uint8_t> tail(withTail.Bytes().end() - 17, withTail.Bytes().end());
  EXPECT_EQ(tail, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}));

  TMyLinkLine q(&cad());
  withTail.SetPosition(0);
  q.ReadFromStream(withTail);
  // Reading must consume the whole record, tail included.
  EXPECT_EQ(withTail.Position(), withTail.Size());
  EXPECT_EQ(q.StartShapeIndex(), 0);
  EXPECT_EQ(q.EndShapeIndex(), 1);
  EXPECT_EQ(q.EndLinkPointIndex(), 0);
  EXPECT_EQ(q.LinkLineDrawStyle(), lldsFree);
  // FullRoute and HopRadius were written as false and 3 but come back as true and 8, so neither is
  // part of the record.
  EXPECT_TRUE(q.FullRoute);
  EXPECT_EQ(q.HopRadius, 8);

  // A style byte beyond the known styles marks a damaged record.
  std::vector<uint8_t> bad = withTail.Bytes();
  ASSERT_FALSE(bad.empty());
  // The style is the record's last byte, so overwriting that byte alone exercises the range check.
  bad.back() = 7;
  TMemoryStream badStream(bad);
  EXPECT_THROW(q.ReadFromStream(badStream), EReadError);
}

TEST(LinkLine, RecordsOlderThanQV5HaveNoStyleByte) {
  for (const char* tag : {"QV.4", "QV.5"}) {
    SCOPED_TRACE(tag);
    // Only the QV.5 record carries the style byte.
    const bool hasStyle = std::string(tag) == "QV.5";
    TCadHost host;
    // The control's style is set to Free, so a QV.4 line, which has no byte to read, keeps the
    // Free style it took from the control, while the QV.5 byte sets HV.
    host.CAD().SetLinkLineDrawStyle(lldsFree);
    ByteWriter w;
    TRecordValues v;
    v.Points = {{1, 2}, {3, 4}};
    WriteBaseRecord(w, v, tag);
    w.I32(10).U8(30).U8(0).U8(0);                  // the line's tail
    w.I32(-1).I32(-1).I32(-1).I32(-1);             // free ends
    if (hasStyle) w.U8(lldsHV);
    // The control's format tag tells the reader whether a style byte follows the four end fields.
    host.CAD().SetFormatTag(tag);
    TMyLinkLine line(&host.CAD());
    TMemoryStream s = w.Stream();
    line.ReadFromStream(s);
    // Landing exactly at the end proves no byte past the record was read for QV.4.
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_EQ(line.LinkLineDrawStyle(), hasStyle ? lldsHV : lldsFree);
  }
}

TEST_F(LinkLineFixture, CopyTakesEndsAndStyleButNotTheRouteState) {
  TMyLinkLine* l = Line({{100, 50}, {300, 150}}, a, b);
  l->SetLinkLineDrawStyle(lldsFree);
  l->FullRoute = false;
  TMyLinkLine copy(&cad());
  copy.CopyFrom(*l);
  EXPECT_EQ(copy.StartShapeIndex(), a->ListIndex);
  EXPECT_EQ(copy.EndShapeIndex(), b->ListIndex);
  EXPECT_EQ(copy.StartLinkPointIndex(), 0);
  EXPECT_EQ(copy.LinkLineDrawStyle(), lldsFree);
  EXPECT_EQ(copy.Points, l->Points);  // not re-routed by the copy
  // The source had FullRoute false; the copy still has true.
  EXPECT_TRUE(copy.FullRoute);
}

TEST_F(LinkLineFixture, TidyRouteCleansTheRouteBeforePainting) {
  struct Case {
    const char* what;
    TArrMyPoint before;
    bool startAttached, endAttached;
    TArrMyPoint after;
  } cases[] = {
      {"duplicates go", {{0, 0}, {0, 0}, {50, 0}}, false, false, {{0, 0}, {50, 0}}},
      {"free end straightened to the start's row", {{0, 0}, {100, 3}, {200, 6}}, false, false, {{0, 0}, {200, 0}}},
      {"attached last point keeps its place", {{0, 0}, {100, 3}, {200, 6}}, false, true, {{0, 6}, {200, 6}}},
      {"a column is straightened too", {{0, 0}, {4, 100}, {8, 200}}, false, false, {{0, 0}, {0, 200}}},
      {"real corners stay", {{0, 0}, {100, 0}, {100, 100}}, false, false, {{0, 0}, {100, 0}, {100, 100}}},
      {"both attached and at most 4 points: kept",
       {{100, 50}, {103, 50}, {103, 150}, {300, 150}}, true, true, {{100, 50}, {103, 50}, {103, 150}, {300, 150}}},
      {"both attached, straightened down to one segment: a Z through the middle",
       {{100, 50}, {150, 52}, {200, 54}, {250, 56}, {300, 58}}, true, true,
       {{100, 50}, {200, 50}, {200, 150}, {300, 150}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The ends attach to a (link point (100,50)) and to b (link point (300,150)) as each case
    // asks, and the case's points are then put in place.
    TMyLinkLine* l = Line({}, c.startAttached ? a : nullptr, c.endAttached ? b : nullptr);
    l->Points = c.before;
    // Worked case "free end straightened": (0,0) (100,3) (200,6) drifts only 6 in Y over 200 in X,
    // so it collapses to one row at the free start's Y 0; with the end attached it takes the end's
    // Y 6 instead.
    l->TidyRoute();
    EXPECT_EQ(l->Points, c.after);
  }
}

TEST_F(LinkLineFixture, TidyRouteOfAStraightAttachedLineIsAZUnlessItAlreadyJoinsTheLinkPoints) {
  // Taller than wide: the Z turns through the middle row.
  b->LinkPoints = {{120, 300}};
  TMyLinkLine* l = Line({{100, 50}, {102, 100}, {104, 150}, {106, 200}, {108, 300}}, a, b);
  l->TidyRoute();
  // Link points (100,50) and (120,300): dy 250 exceeds dx 20, so the Z turns through the middle
  // row, Y (50+300)/2 = 175.
  EXPECT_EQ(l->Points, (TArrMyPoint{{100, 50}, {100, 175}, {120, 175}, {120, 300}}));
  // Straightened onto the two link points exactly: the segment stays.
  b->LinkPoints = {{100, 300}};
  l->Points = {{100, 50}, {100, 100}, {104, 150}, {100, 200}, {100, 300}};
  l->TidyRoute();
  EXPECT_EQ(l->Points, (TArrMyPoint{{100, 50}, {100, 300}}));
  // A line whose stale index names no shape is left alone rather than read past the list.
  TMyLinkLine* stale = Line({{0, 0}, {10, 10}});
  // Start 0 names a real shape, while end 99 lies beyond the four shapes in the list.
  stale->SetStartShapeIndex(0);
  stale->SetEndShapeIndex(99);
  stale->TidyRoute();
  EXPECT_EQ(stale->Points, (TArrMyPoint{{0, 0}, {10, 10}}));
}

// ---- hops ----

class LinkLineHops : public LinkLineFixture {
 protected:
  LinkLineHops() {
    for (const auto& s : cad().Shapes) s->SetVisible(false);  // only the lines are painted
    // Every hop test crosses this row, y = 100, running from x 0 to x 200; the hop radius is the
    // default 8.
    horizontal = Line({{0, 100}, {200, 100}});
  }
  QImage Render() { return RenderControl(cad()); }
  TMyLinkLine* horizontal = nullptr;
};

TEST_F(LinkLineHops, HorizontalSegmentJumpsOverAVerticalLinkLine) {
  Line({{80, 50}, {80, 150}});
  const QImage on = Render();
  // 60 is more than 8 from the crossing at 80, so the row is drawn there.
  EXPECT_EQ(PixelOf(on, 60, 100), clBlack);
  EXPECT_NE(PixelOf(on, 75, 100), clBlack);   // the gap under the hop
  EXPECT_NE(PixelOf(on, 85, 100), clBlack);
  // 92 is 100 - 8, the top of an arc of radius 8 over the crossing.
  EXPECT_EQ(PixelOf(on, 80, 92), clBlack);    // the top of the half circle
  EXPECT_EQ(PixelOf(on, 80, 108), clBlack);   // the vertical line itself
  EXPECT_EQ(PixelOf(on, 120, 100), clBlack);
  // Vertical segments never hop: the vertical line is whole where it crosses.
  EXPECT_EQ(PixelOf(on, 80, 100), clBlack);
  // With cross lines off, no hop is drawn: the row runs straight through 75, and (76,93), which
  // lay on the arc, stays blank.
  cad().SetCrossLine(false);
  const QImage off = Render();
  EXPECT_EQ(PixelOf(off, 75, 100), clBlack);
  EXPECT_EQ(PixelOf(off, 80, 92), clBlack);   // the vertical line, no arc
  EXPECT_NE(PixelOf(off, 76, 93), clBlack);
}

TEST_F(LinkLineHops, NoHopWhereTheCrossingIsNotStrictOrTooNear) {
  struct Case {
    const char* what;
    TArrMyPoint vertical;
    // A vertical that ends on the row only touches it; a crossing counts only when the row lies
    // strictly between the vertical's ends.
    int gapX;  // where the gap of a hop would be
  } cases[] = {
      {"vertical ending on the row", {{80, 50}, {80, 100}}, 75},
      {"crossing 5 pixels from the right end", {{195, 50}, {195, 150}}, 190},
      {"crossing at the left end", {{0, 50}, {0, 150}}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The line starts empty and then gets its points; it is deleted after each case, so every case
    // paints a single vertical.
    TMyLinkLine* v = Line({});
    v->Points = c.vertical;
    EXPECT_EQ(PixelOf(Render(), c.gapX, 100), clBlack);
    cad().DeleteShapeByNumber(v->Number, false);
  }
}

TEST_F(LinkLineHops, ACrossingTooNearThePreviousHopIsCrossedStraight) {
  Line({{80, 50}, {80, 150}});
  // The second vertical is only 10 pixels to the right of the first one.
  Line({{90, 50}, {90, 150}});
  const QImage image = Render();
  EXPECT_NE(PixelOf(image, 75, 100), clBlack);  // the hop over x = 80
  EXPECT_EQ(PixelOf(image, 94, 100), clBlack);  // no second hop over x = 90
  EXPECT_EQ(PixelOf(image, 90, 92), clBlack);   // only the vertical line there
  EXPECT_NE(PixelOf(image, 93, 93), clBlack);
}

// ---- ends in step with the shapes they are attached to ----

TEST_F(LinkLineFixture, DrawnWithTheMouseBetweenTwoLinkPointsBothShapesListIt) {
  TCadMouse mouse(cad(), false);
  mouse.Tool(SpLinkLine);
  // The drag runs from a's link point to b's; the new line takes list index 2, and both shapes
  // list it.
  mouse.Drag(TPoint{100, 50}, TPoint{300, 150});
  ASSERT_EQ(cad().GetShapeCount(), 3);
  auto* l = dynamic_cast<TMyLinkLine*>(cad().GetShapeByIndex(2));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->StartShapeIndex(), 0);
  EXPECT_EQ(l->StartLinkPointIndex(), 0);
  EXPECT_EQ(l->EndShapeIndex(), 1);
  EXPECT_EQ(l->EndLinkPointIndex(), 0);
  EXPECT_EQ(a->LinkLines, TMyShapeNo{2});
  EXPECT_EQ(b->LinkLines, TMyShapeNo{2});
  EXPECT_EQ(l->Points.front(), (TMyPoint{100, 50}));
  EXPECT_EQ(l->Points.back(), (TMyPoint{300, 150}));
  ASSERT_FALSE(cad().UndoStore.empty());
  // Adding a line with the mouse leaves an ACT_ADD record in the undo store.
  EXPECT_EQ(cad().UndoStore.back().ActionName, "ACT_ADD");
  ExpectConsistent(cad());
}

TEST_F(LinkLineFixture, FreeEndsStayFreeAndAFreeLineIsCompletedByASecondPress) {
  cad().SetLinkLineDrawStyle(lldsFree);
  TCadMouse mouse(cad(), false);
  mouse.Tool(SpLinkLine);
  // (150,250) is on no link point, so the start stays free; with a single point the line is not
  // yet added.
  mouse.Click(TPoint{150, 250});
  EXPECT_EQ(cad().GetShapeCount(), 2);  // one point: still being drawn
  mouse.Click(TPoint{300, 150});
  ASSERT_EQ(cad().GetShapeCount(), 3);
  auto* l = dynamic_cast<TMyLinkLine*>(cad().GetShapeByIndex(2));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->StartShapeIndex(), -1);
  EXPECT_EQ(l->EndShapeIndex(), 1);
  EXPECT_EQ(l->Points, (TArrMyPoint{{150, 250}, {300, 150}}));
  EXPECT_TRUE(a->LinkLines.empty());
  ExpectConsistent(cad());
}

TEST_F(LinkLineFixture, ALineGivenUpWhileBeingDrawnLeavesNoListingBehind) {
  TCadMouse mouse(cad(), false);
  mouse.Tool(SpLinkLine);
  cad().SetLinkLineDrawStyle(lldsFree);
  mouse.Tool(SpLinkLine);
  mouse.Click(TPoint{100, 50});  // the start attaches to a's link point
  EXPECT_EQ(a->LinkLines, TMyShapeNo{2});
  mouse.Tool(SpRectangle);  // gives the half-drawn line up
  EXPECT_TRUE(a->LinkLines.empty());
  ExpectConsistent(cad());
}

TEST_F(LinkLineFixture, MovedOnItsOwnALineReattachesOrFreesItsEnds) {
  TMyLinkLine* l = Line({{100, 50}, {200, 50}, {200, 150}, {300, 150}}, a, b);
  // With the line itself selected, a move re-checks both of its ends against the link points.
  cad().SelectShape(l);
  // Off both link points: both ends come free and the shapes forget the line.
  l->MoveBy(0, 30);
  EXPECT_EQ(l->StartShapeIndex(), -1);
  EXPECT_EQ(l->EndShapeIndex(), -1);
  EXPECT_TRUE(a->LinkLines.empty());
  EXPECT_TRUE(b->LinkLines.empty());
  // Back onto them: attached again.
  l->MoveBy(0, -30);
  EXPECT_EQ(l->StartShapeIndex(), 0);
  EXPECT_EQ(l->EndShapeIndex(), 1);
  ExpectConsistent(cad());
  // Moved with another shape selected, the ends are left as they are.
  cad().SelectShape(a);
  l->MoveBy(0, 30);
  EXPECT_EQ(l->StartShapeIndex(), 0);
}

TEST_F(LinkLineFixture, BothEndsOnOneShapeKeepItsListingUntilBothAreFree) {
  a->LinkPoints = {{100, 50}, {50, 100}};
  TMyLinkLine* l = Line({{100, 50}, {150, 50}, {150, 100}, {50, 100}}, a, a);
  // The start stays on a's link point 0 at (100,50) while the end uses link point 1 at (50,100).
  l->SetEndLinkPointIndex(1);
  // (250,250) is on no link point, so the start end is freed.
  cad().AttachLinkLineEnd(l, true, TPoint{250, 250});  // the start comes free
  // a lists the line once, because the end still rests on it.
  EXPECT_EQ(a->LinkLines, TMyShapeNo{uint32_t(l->ListIndex)});  // the end still holds a
  ExpectConsistent(cad());
  cad().AttachLinkLineEnd(l, false, TPoint{250, 250});
  EXPECT_TRUE(a->LinkLines.empty());
}

TEST_F(LinkLineFixture, DeletingAnEndShapeFreesTheEndAndUndoRestoresAConsistentDrawing) {
  TMyLinkLine* l = Line({{100, 50}, {300, 150}}, a, b);
  cad().DeleteShapeByNumber(a->Number, true);
  EXPECT_EQ(l->StartShapeIndex(), -1);
  // The line's end index is updated to follow b's new place.
  EXPECT_EQ(l->EndShapeIndex(), 0);  // b moved down one place
  ExpectConsistent(cad());
  cad().Undo();
  EXPECT_EQ(cad().GetShapeCount(), 3);
  ExpectConsistent(cad());
}

TEST_F(LinkLineFixture, SavedAndLoadedTheEndsAndListingsAgree) {
  TMyLinkLine* l = Line({{100, 50}, {300, 150}}, a, b);
  // FullRoute is cleared before saving and comes back true after loading, since it is not in the
  // record.
  l->FullRoute = false;
  TMemoryStream s;
  ASSERT_TRUE(cad().SaveToStream(s));
  TCadHost other;
  s.SetPosition(0);
  ASSERT_TRUE(other.CAD().LoadFromStream(s));
  ASSERT_EQ(other.CAD().GetShapeCount(), 3);
  auto* loaded = dynamic_cast<TMyLinkLine*>(other.CAD().GetShapeByIndex(2));
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->FullRoute);
  EXPECT_EQ(loaded->StartShapeIndex(), 0);
  EXPECT_EQ(loaded->EndShapeIndex(), 1);
  ExpectConsistent(other.CAD());
}

TEST_F(LinkLineFixture, CheckReferencesFreesEndsThatNameNothingAndRestoresMissingListings) {
  struct Case {
    const char* what;
    int32_t shape, point;
    bool ok;
    int32_t shapeAfter;
  } cases[] = {
      {"valid and listed", 0, 0, true, 0},
      {"beyond the list", 7, 0, false, -1},
      {"below -1", -5, 0, false, -1},
      {"the line itself", 2, 0, false, -1},
      {"no link point index", 0, -1, false, -1},
      {"link point the shape lacks", 0, 3, false, -1},
  };
  // A valid end is a shape index from 0 to 2 other than the line's own index 2, together with a
  // link point index that the shape has; a has only link point 0.
  TMyLinkLine* l = Line({{100, 50}, {300, 150}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The listing is put back before each case, so a missing listing is tested only at the end.
    a->LinkLines = {2};
    l->SetStartShapeIndex(c.shape);
    l->SetStartLinkPointIndex(c.point);
    EXPECT_EQ(l->CheckReferences(cad().GetShapeCount()), c.ok);
    EXPECT_EQ(l->StartShapeIndex(), c.shapeAfter);
    if (c.shapeAfter < 0) {
      EXPECT_EQ(l->StartLinkPointIndex(), -1);
    }
  }
  // An end whose shape does not list the line: the listing is put back.
  a->LinkLines.clear();
  l->SetStartShapeIndex(0);
  l->SetStartLinkPointIndex(0);
  // Putting the missing listing back still makes the check report false.
  EXPECT_FALSE(l->CheckReferences(cad().GetShapeCount()));
  EXPECT_EQ(a->LinkLines, TMyShapeNo{2});
}

}  // namespace
