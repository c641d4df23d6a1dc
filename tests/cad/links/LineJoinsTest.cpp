// Joining lines end to end: the end-vertex search with its hover mark, which
// shapes take part, and the polyline that replaces two lines and the line drawn
// between them, with its undo steps.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CadHost.h"
#include "CadMouse.h"
#include "shapes/Line.h"
#include "shapes/PolyLine.h"
#include "RenderHelper.h"
#include "shapes/RuleLine.h"

namespace {

using Strings = std::vector<std::string>;

// One drawing: a host, the mouse, the grid snap off, the selection tool.
struct Session {
  // The mouse is built from host.CAD(), which works because host is declared before mouse and
  // members are constructed in declaration order; swapping the two declarations would hand the
  // mouse an unbuilt control.
  Session() : mouse(host.CAD(), false) {
    // With snap off, the points a drawn line gets are the clicked pixels themselves, which the
    // expected point lists below rely on.
    cad().SetSnap(false);
    cad().SetShapeTool(SpSelecting);
  }
  TMyCAD& cad() { return host.CAD(); }
  template <class T = TMyLine>
  T* Add(std::initializer_list<TMyPoint> points) {
    return host.AddShapeOf<T>(points);
  }
  // A line drawn as a user does: click, move, click.
  void DrawLine(TPoint from, TPoint to) {
    mouse.Tool(SpLine);
    mouse.Click(from);
    mouse.Move(to);
    mouse.Click(to);
  }
  // Names each undo step once: consecutive store entries with the same Step form one step, and the
  // first entry's ActionName stands for it, so a join reads ADD, DELETE, DELETE.
  Strings UndoActions() {
    Strings out;
    const auto& store = cad().UndoStore;
    for (size_t i = 0; i < store.size(); ++i)
      if (i == 0 || store[i].Step != store[i - 1].Step) out.push_back(store[i].ActionName);
    return out;
  }
  Strings ClassesInList() {
    Strings out;
    for (const auto& s : cad().Shapes) out.push_back(s->ClassName());
    return out;
  }
  TCadHost host;
  TCadMouse mouse;
};

// Table tests below build their own Session per case, so each case starts from an empty drawing
// rather than this fixture's.
struct LineJoins : ::testing::Test, Session {};

// Converts each vertex to its screen position and rounds it to a pixel, so results can be compared
// with clicked points whatever the zoom or axis mode.
std::vector<TPoint> ScreenPointsOf(const TMyShape* s) {
  std::vector<TPoint> out;
  for (int i = 0; i < s->GetPointCount(); ++i) {
    TMyPoint p;
    s->GetScreenPoint(i, p);
    out.push_back(MyPointToPoint(p));
  }
  return out;
}

// ---------------------------------------------------------------- the end search

TEST_F(LineJoins, EndVertexBoxIsHotSizeWideLeftTopInsideRightBottomOutside) {
  // With HotSize 4 the box around the end (50,50) covers 46..53 in each axis: 46 is inside, while
  // 54 on the right or bottom and 45 on the left are outside.
  cad().SetHotSize(4);
  TMyPolyLine* p = Add<TMyPolyLine>({{50, 50}, {100, 50}, {150, 80}});
  struct Case {
    TMyPoint P;
    int Expected;
  };
  // 53.4 rounds to 53 and is inside, while 53.6 rounds to 54 and is outside.
  const Case cases[] = {
      {{50, 50}, 0},    {{46, 46}, 0},     {{53, 53}, 0},   {{54, 50}, -1},  {{50, 54}, -1},
      {{45, 50}, -1},   {{53.4f, 50}, 0},  {{53.6f, 50}, -1},  // the mouse point is rounded first
      {{146, 76}, 2},   {{153, 83}, 2},    {{154, 80}, -1},
      {{100, 50}, -1},  // a middle vertex is never an end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(p->HighlightLineEndAt(c.P), c.Expected) << c.P.X << "," << c.P.Y;
  }
  // With HotSize 10 the box covers 40..59, so (59,59) still hits end 0.
  cad().SetHotSize(10);
  EXPECT_EQ(p->HighlightLineEndAt(TMyPoint{59, 59}), 0);
}

TEST_F(LineJoins, EndBoxFollowsTheZoom) {
  // At zoom 2 the end (60,20) shows at pixel (120,40), and the point passed is in screen pixels,
  // so (60,20) itself misses.
  cad().SetZoom(2);
  TMyLine* l = Add({{20, 20}, {60, 20}});
  EXPECT_EQ(l->HighlightLineEndAt(TMyPoint{120, 40}), 1);
  EXPECT_EQ(l->HighlightLineEndAt(TMyPoint{60, 20}), -1);
}

TEST_F(LineJoins, FirstVertexIsTestedBeforeTheLast) {
  // A short line has both ends under the mouse.
  TMyLine* l = Add({{50, 50}, {52, 50}});
  // Both ends lie within the hot size of (51,50); index 0 wins because the first vertex is tested
  // first.
  EXPECT_EQ(l->HighlightLineEndAt(TMyPoint{51, 50}), 0);
}

TEST_F(LineJoins, HoverMarkAppearsStaysAndGoesWithoutAGhost) {
  TMyLine* l = Add({{50, 50}, {150, 50}});
  const QImage clean = RenderControl(cad());
  EXPECT_EQ(l->HighlightLineEndAt(TMyPoint{151, 50}), 1);
  EXPECT_EQ(cad().HoverLinkPointShape, l);
  EXPECT_EQ(cad().HoverLinkPointIndex, 1);
  // A deep copy, so later marks drawn into the front image cannot change the saved picture.
  const QImage marked = cad().FrontImage().copy();
  EXPECT_NE(marked, clean);
  // Still over the same end: drawing it again would XOR it away.
  EXPECT_EQ(l->HighlightLineEndAt(TMyPoint{149, 51}), 1);
  EXPECT_EQ(cad().FrontImage(), marked);
  // Over the other end: only that end is marked now.
  EXPECT_EQ(l->HighlightLineEndAt(TMyPoint{50, 50}), 0);
  // Pixel (145,45) lies in the old mark at (150,50) and must be back to clean, while (45,45) lies
  // in the new mark at (50,50).
  EXPECT_EQ(PixelOf(cad().FrontImage(), 145, 45), PixelOf(clean, 145, 45));
  EXPECT_NE(PixelOf(cad().FrontImage(), 45, 45), PixelOf(clean, 45, 45));
  // A miss clears the remembered shape and index and erases the mark, leaving the image exactly as
  // rendered.
  EXPECT_EQ(l->HighlightLineEndAt(TMyPoint{100, 100}), -1);
  EXPECT_EQ(cad().HoverLinkPointShape, nullptr);
  EXPECT_EQ(cad().HoverLinkPointIndex, -1);
  EXPECT_EQ(cad().FrontImage(), clean);
}

TEST_F(LineJoins, HoverMarkMovesToAnotherLineWhoseEndHasTheSameIndex) {
  // The line under the mouse comes first in the list, so no miss of another line
  // clears the remembered mark in between: the shape itself must be compared.
  TMyLine* first = Add({{50, 50}, {150, 50}});
  TMyLine* second = Add({{50, 150}, {150, 150}});
  const QImage clean = RenderControl(cad());
  // Both marked ends have index 0, so only comparing the shape shows that the mark has moved; the
  // second line's mark must then be erased.
  EXPECT_EQ(second->HighlightLineEndAt(TMyPoint{50, 150}), 0);
  EXPECT_EQ(first->HighlightLineEndAt(TMyPoint{50, 50}), 0);
  EXPECT_EQ(cad().HoverLinkPointShape, first);
  EXPECT_NE(PixelOf(cad().FrontImage(), 45, 45), PixelOf(clean, 45, 45));
  // The second line's end at (50,150) is back to clean.
  EXPECT_EQ(PixelOf(cad().FrontImage(), 45, 145), PixelOf(clean, 45, 145));
}

TEST_F(LineJoins, LockedLineIsFoundWithoutAMarkAndOldMarksStillGo) {
  TMyLine* free = Add({{50, 50}, {150, 50}});
  TMyLine* locked = Add({{50, 150}, {150, 150}});
  locked->SetLocked(true);
  const QImage clean = RenderControl(cad());
  EXPECT_EQ(free->HighlightLineEndAt(TMyPoint{50, 50}), 0);
  // The locked line still reports its end index but gets no mark, and the free line's earlier mark
  // is removed all the same.
  EXPECT_EQ(locked->HighlightLineEndAt(TMyPoint{150, 150}), 1);
  EXPECT_EQ(cad().HoverLinkPointShape, nullptr);
  EXPECT_EQ(cad().HoverLinkPointIndex, -1);
  EXPECT_EQ(cad().FrontImage(), clean);
  int number = -1, vertex = -1;
  // The search that joins lines still finds the locked line's end.
  EXPECT_TRUE(cad().FindLineEndAt(number, vertex, Point(150, 150)));
  EXPECT_EQ(number, locked->Number);
  EXPECT_EQ(vertex, 1);
}

TEST_F(LineJoins, OnlyPlainLinesAndPolylinesAreCandidates) {
  struct Case {
    const char* Name;
    std::function<TMyShape*(Session&)> Make;
    bool Found;
  };
  // Each case's (150,50) is the last vertex of its shape; only TMyLine and TMyPolyLine should
  // report it.
  const Case cases[] = {
      {"TMyLine", [](Session& f) { return f.Add<TMyLine>({{50, 50}, {150, 50}}); }, true},
      {"TMyPolyLine", [](Session& f) { return f.Add<TMyPolyLine>({{50, 50}, {100, 90}, {150, 50}}); }, true},
      {"TMyFreeLine", [](Session& f) { return f.Add<TMyFreeLine>({{50, 50}, {100, 90}, {150, 50}}); }, false},
      {"TMyPolygon",
       [](Session& f) { return f.Add<TMyPolygon>({{50, 50}, {100, 90}, {150, 50}, {50, 50}}); }, false},
      {"TMyRuleLine", [](Session& f) { return f.Add<TMyRuleLine>({{50, 50}, {150, 50}}); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh session per case, so the shape under test is the only one in the list.
    Session f;
    TMyShape* s = c.Make(f);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->ClassName(), c.Name);
    // The -7 seeds show that a miss writes -1 to both outputs rather than leaving them untouched.
    int number = -7, vertex = -7;
    EXPECT_EQ(f.cad().FindLineEndAt(number, vertex, Point(150, 50)), c.Found);
    EXPECT_EQ(number, c.Found ? s->Number : -1);
    EXPECT_EQ(vertex, c.Found ? s->GetPointCount() - 1 : -1);
  }
}

TEST_F(LineJoins, SearchTakesTheFirstCandidateAndSkipsTheLineBeingDrawn) {
  TMyLine* a = Add({{50, 50}, {150, 50}});
  TMyLine* b = Add({{150, 50}, {150, 150}});
  int number = -1, vertex = -1;
  // (150,50) is a's last vertex and b's first; a comes first in the list, so a is found.
  ASSERT_TRUE(cad().FindLineEndAt(number, vertex, Point(150, 50)));
  EXPECT_EQ(number, a->Number);
  EXPECT_EQ(vertex, 1);
  // Marked as the shape being drawn, a is skipped and b's first vertex is found instead.
  cad().ActiveShape = a;
  ASSERT_TRUE(cad().FindLineEndAt(number, vertex, Point(150, 50)));
  EXPECT_EQ(number, b->Number);
  EXPECT_EQ(vertex, 0);
  cad().ActiveShape = nullptr;
}

TEST_F(LineJoins, AttachLineEndRecordsTheEndOrClearsIt) {
  TMyLine* a = Add({{50, 50}, {150, 50}});
  TMyLine drawn(&cad());
  // The seed of 9 shows that a hit overwrites both fields.
  drawn.StartLinkNumber = drawn.StartLinkVertex = 9;
  cad().AttachLineEnd(&drawn, true, Point(150, 50));
  EXPECT_EQ(drawn.StartLinkNumber, a->Number);
  EXPECT_EQ(drawn.StartLinkVertex, 1);
  // The bool picks Start or End fields; (51,49) is within the hot size of a's first vertex.
  cad().AttachLineEnd(&drawn, false, Point(51, 49));
  EXPECT_EQ(drawn.EndLinkNumber, a->Number);
  EXPECT_EQ(drawn.EndLinkVertex, 0);
  // A miss sets that end's number and vertex to -1.
  cad().AttachLineEnd(&drawn, true, Point(300, 250));
  EXPECT_EQ(drawn.StartLinkNumber, -1);
  EXPECT_EQ(drawn.StartLinkVertex, -1);
  EXPECT_EQ(drawn.EndLinkNumber, a->Number);  // the other end is left alone
}

// ---------------------------------------------------------------- joining with the mouse

TEST_F(LineJoins, LineBetweenTwoLineEndsBecomesOnePolyline) {
  struct Case {
    const char* Name;
    TPoint From, To;
    std::vector<TPoint> Expected;
  };
  // A runs (20,20)-(70,20), B (100,20)-(100,80).
  const Case cases[] = {
      {"last of A to first of B", {70, 20}, {100, 20}, {{20, 20}, {70, 20}, {100, 20}, {100, 80}}},
      {"first of A to first of B", {20, 20}, {100, 20}, {{70, 20}, {20, 20}, {100, 20}, {100, 80}}},
      {"last of A to last of B", {70, 20}, {100, 80}, {{20, 20}, {70, 20}, {100, 80}, {100, 20}}},
      // The mouse need only come within HotSize of an end.
      {"near the ends", {72, 18}, {98, 22}, {{20, 20}, {70, 20}, {100, 20}, {100, 80}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Session f;
    TMyLine* a = f.Add({{20, 20}, {70, 20}});
    TMyLine* b = f.Add({{100, 20}, {100, 80}});
    const int na = a->Number, nb = b->Number;
    f.DrawLine(c.From, c.To);
    // The two lines and the drawn line are all replaced by the single polyline.
    ASSERT_EQ(f.ClassesInList(), (Strings{"TMyPolyLine"}));
    EXPECT_EQ(ScreenPointsOf(f.cad().GetShapeByIndex(0)), c.Expected);
    EXPECT_EQ(f.cad().GetShapeByNumber(na), nullptr);
    EXPECT_EQ(f.cad().GetShapeByNumber(nb), nullptr);
    // One add step and two delete steps; the drawn line leaves no step of its own.
    EXPECT_EQ(f.UndoActions(), (Strings{"ACT_ADD", "ACT_DELETE", "ACT_DELETE"}));
    EXPECT_EQ(f.cad().ActiveShape, nullptr);
    EXPECT_TRUE(f.cad().Modified);
  }
}

TEST_F(LineJoins, UndoingTheJoinBringsBothLinesBackAndNothingOfTheDrawnLine) {
  TMyLine* a = Add({{20, 20}, {70, 20}});
  TMyLine* b = Add({{100, 20}, {100, 80}});
  const std::vector<TPoint> pa = ScreenPointsOf(a), pb = ScreenPointsOf(b);
  const int na = a->Number, nb = b->Number;
  DrawLine({70, 20}, {100, 20});
  ASSERT_EQ(cad().GetShapeCount(), 1);
  while (!cad().UndoStore.empty()) cad().Undo();
  ASSERT_EQ(ClassesInList(), (Strings{"TMyLine", "TMyLine"}));
  const TMyShape* ra = cad().GetShapeByNumber(na);
  const TMyShape* rb = cad().GetShapeByNumber(nb);
  ASSERT_NE(ra, nullptr);
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(ScreenPointsOf(ra), pa);
  EXPECT_EQ(ScreenPointsOf(rb), pb);
}

TEST_F(LineJoins, PolylineTakesTheControlsStyleNotThatOfTheJoinedLines) {
  TMyLine* a = Add({{20, 20}, {70, 20}});
  TMyLine* b = Add({{100, 20}, {100, 80}});
  TPen red;
  red.SetColor(clRed);
  red.SetWidth(5);
  a->SetPen(&red);
  b->SetPen(&red);
  // The polyline takes the control's pen (blue, width 2), not the red width-5 pen of the joined
  // lines.
  cad().Pen()->SetColor(clBlue);
  cad().Pen()->SetWidth(2);
  DrawLine({70, 20}, {100, 20});
  ASSERT_EQ(ClassesInList(), (Strings{"TMyPolyLine"}));
  const TMyShape* p = cad().GetShapeByIndex(0);
  EXPECT_EQ(p->Pen()->Color(), clBlue);
  EXPECT_EQ(p->Pen()->Width(), 2);
}

TEST_F(LineJoins, JoinKeepsTheScreenPlacesInEveryAxisOrientation) {
  // In every axis mode the joined polyline keeps the same screen places the lines had.
  for (TXYMode mode : {Mode0, Mode1, Mode2, Mode3}) {
    SCOPED_TRACE(int(mode));
    Session f;
    f.cad().SetXYMode(mode);
    f.Add({{20, 20}, {70, 20}});
    f.Add({{100, 20}, {100, 80}});
    f.DrawLine({70, 20}, {100, 20});
    ASSERT_EQ(f.ClassesInList(), (Strings{"TMyPolyLine"}));
    EXPECT_EQ(ScreenPointsOf(f.cad().GetShapeByIndex(0)),
              (std::vector<TPoint>{{20, 20}, {70, 20}, {100, 20}, {100, 80}}));
  }
}

TEST_F(LineJoins, PolylinesJoinWithAllTheirVertices) {
  Add<TMyPolyLine>({{20, 20}, {40, 60}, {70, 20}});
  Add<TMyPolyLine>({{200, 20}, {150, 60}, {100, 20}});
  // The first polyline is joined at its first vertex, so it is reversed; all middle vertices of
  // both are kept.
  DrawLine({20, 20}, {100, 20});
  ASSERT_EQ(ClassesInList(), (Strings{"TMyPolyLine"}));
  EXPECT_EQ(ScreenPointsOf(cad().GetShapeByIndex(0)),
            (std::vector<TPoint>{{70, 20}, {40, 60}, {20, 20}, {100, 20}, {150, 60}, {200, 20}}));
}

TEST_F(LineJoins, LinesThatDoNotJoinTwoDifferentLinesStayPlainLines) {
  struct Case {
    const char* Name;
    TPoint From, To;
  };
  // A polyline (20,20)-(60,80)-(100,20) and a line (200,20)-(250,20).
  const Case cases[] = {
      {"from one end of a polyline to its other", {20, 20}, {100, 20}},
      {"from an end into empty space", {100, 20}, {150, 150}},
      {"from empty space onto an end", {150, 150}, {200, 20}},
      {"from a middle vertex", {60, 80}, {200, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Session f;
    f.Add<TMyPolyLine>({{20, 20}, {60, 80}, {100, 20}});
    f.Add({{200, 20}, {250, 20}});
    f.DrawLine(c.From, c.To);
    // The drawn line stays a plain TMyLine appended after the two existing shapes, with only its
    // add step recorded.
    ASSERT_EQ(f.ClassesInList(), (Strings{"TMyPolyLine", "TMyLine", "TMyLine"}));
    EXPECT_EQ(ScreenPointsOf(f.cad().GetShapeByIndex(2)), (std::vector<TPoint>{c.From, c.To}));
    EXPECT_EQ(f.UndoActions(), (Strings{"ACT_ADD"}));
  }
}

TEST_F(LineJoins, JoinIsSkippedWhenAJoinedLineHasGone) {
  // Called by code with a stale number, the join must not throw away the drawn
  // line nor build a polyline from one side only.
  TMyLine* a = Add({{20, 20}, {70, 20}});
  TMyLine* line = Add({{70, 20}, {100, 20}});
  line->StartLinkNumber = a->Number;
  line->StartLinkVertex = 1;
  // 99 is the number of no shape in this drawing, so the end link points to nothing.
  line->EndLinkNumber = 99;
  line->EndLinkVertex = 0;
  EXPECT_FALSE(cad().IsLineJoinedAtBothEnds(line));
  // With one side missing, the join changes nothing and records no undo step.
  cad().JoinLinkedLines(line);
  EXPECT_EQ(ClassesInList(), (Strings{"TMyLine", "TMyLine"}));
  EXPECT_TRUE(cad().UndoStore.empty());
}

TEST_F(LineJoins, JoinedAtBothEndsNeedsTwoDifferentExistingLines) {
  TMyLine* a = Add({{20, 20}, {70, 20}});
  TMyLine* b = Add({{100, 20}, {100, 80}});
  TMyShape* box = host.AddShape({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  struct Case {
    int Start, End;
    bool Joined;
  };
  // Both ends must name existing lines and must name two different ones: -1, a repeated number, or
  // a number that belongs to the box each fail.
  const Case cases[] = {
      {a->Number, b->Number, true}, {a->Number, a->Number, false}, {-1, b->Number, false},
      {a->Number, -1, false},       {a->Number, box->Number, false},
  };
  for (const Case& c : cases) {
    TMyLine line(&cad());
    line.StartLinkNumber = c.Start;
    line.EndLinkNumber = c.End;
    line.StartLinkVertex = line.EndLinkVertex = 0;
    EXPECT_EQ(cad().IsLineJoinedAtBothEnds(&line), c.Joined) << c.Start << "->" << c.End;
  }
  // A shape that is not a line, with no links set, is not joined either.
  EXPECT_FALSE(cad().IsLineJoinedAtBothEnds(box));
}

}  // namespace
