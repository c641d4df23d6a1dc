// Node editing with the mouse: removing and adding the points of polygons and
// polylines, with the events and undo steps each leaves behind.
#include <gtest/gtest.h>

#include "MouseStandIns.h"
#include "MouseToolsFixture.h"

namespace {

using namespace mousetools;

// Tests removing and adding the points of polygons and polylines with the mouse. Each test selects
// a shape, sets the point removing or adding tool, clicks, and then checks the control's events
// (mouse events filtered out), the points left, the undo store, Modified and InteractionMode.
// NodeEditing's Add adds a shape through the host and selects it, because the tools act on the
// selection. SegmentCAD replaces the segment lookup, so the adding test does not depend on hit
// testing along the line.
class NodeEditing : public MouseTools {
 protected:
  NodeEditing()
      : polygon("TMyPolygon", standin::Make<standin::TPolygon>),
        polyline("TMyPolyLine", standin::Make<standin::TPolyLine>) {}
  // Returns the added shape already selected, as the node tools act on the selected shape.
  TMyShape* Add(std::unique_ptr<TMyShape> s, std::initializer_list<TMyPoint> pts) {
    TMyShape* r = host.AddShape(pts, std::move(s));
    cad().SelectShape(r);
    return r;
  }
  standin::TRegisteredClass polygon, polyline;
};

TEST_F(NodeEditing, RemovingNodesReportsTheIndexOrWhyNot) {
  struct Case {
    bool isPolygon;
    std::vector<TMyPoint> points;
    TPoint press;
    int reported;
    size_t left;
  } cases[] = {
      {true, {{10, 10}, {100, 10}, {50, 80}, {10, 10}}, {100, 10}, -8, 4},                      // triangle
      {true, {{10, 10}, {100, 10}, {120, 60}, {50, 80}, {0, 50}, {10, 10}}, {0, 50}, 4, 5},     // a corner
      {false, {{10, 10}, {100, 10}}, {100, 10}, -8, 2},                                        // two points
      {false, {{10, 10}, {100, 10}, {100, 90}}, {100, 10}, 1, 2},                              // polyline
  };
  for (const Case& c : cases) {
    // A fresh host and mouse for each case, so the undo store and the event list start empty every
    // time.
    TCadHost h;
    TCadMouse m(h.CAD());
    TMyCAD& cad = h.CAD();
    std::unique_ptr<TMyShape> shape;
    if (c.isPolygon)
      shape = std::make_unique<standin::TPolygon>(&cad);
    else
      shape = std::make_unique<standin::TPolyLine>(&cad);
    // Added with no points and given the case's points afterwards, so AddShape never sees them.
    TMyShape* s = h.AddShape({}, std::move(shape));
    s->Points = c.points;
    cad.SelectShape(s);
    cad.SetShapeTool(SpPolylinePolygonPointRemoving);
    m.Click(c.press);
    Strings expected{"NodeDeleted(Shape0," + std::to_string(c.reported) + ")"};
    Strings events;
    // Only the control's own events are kept; events whose text starts with "Mouse" are dropped.
    for (const std::string& e : m.TakeEvents())
      if (e.rfind("Mouse", 0) != 0) events.push_back(e);
    EXPECT_EQ(events, expected);
    EXPECT_EQ(s->Points.size(), c.left);
    // A negative reported index goes with an untouched shape and no undo step; an accepted removal
    // leaves one step, and Modified stays false either way.
    EXPECT_EQ(cad.UndoStore.empty(), c.reported < 0);
    EXPECT_FALSE(cad.Modified);
    EXPECT_EQ(cad.InteractionMode, imRemoveNode);
  }
}

TEST_F(NodeEditing, PolygonKeepsItsClosingPoint) {
  TMyShape* s = Add(std::make_unique<standin::TPolygon>(&cad()), {});
  s->Points = {{10, 10}, {100, 10}, {120, 60}, {50, 80}, {0, 50}, {10, 10}};
  mouse.Tool(SpPolylinePolygonPointRemoving);
  // The closing point is refused (point 0 lies there too; the last handle found wins).
  mouse.Click({10, 10});
  EXPECT_EQ(ControlEvents(), (Strings{"NodeDeleted(Shape0,-7)"}));
  EXPECT_EQ(s->Points.size(), 6u);
  // Removing point 0 on its own makes the new point 0 the closing point too.
  s->Points.front() = TMyPoint{30, 30};
  mouse.Click({30, 30});
  EXPECT_EQ(ControlEvents(), (Strings{"NodeDeleted(Shape0,0)"}));
  ASSERT_EQ(s->Points.size(), 5u);
  EXPECT_EQ(s->Points.front(), (TMyPoint{100, 10}));
  EXPECT_EQ(s->Points.back(), s->Points.front());
}

TEST_F(NodeEditing, NothingHappensWithTwoSelectedOrAMissedHandle) {
  TMyShape* a = Add(std::make_unique<standin::TPolyLine>(&cad()), {{10, 10}, {100, 10}, {100, 90}});
  mouse.Tool(SpPolylinePolygonPointRemoving);
  mouse.Click({50, 50});
  EXPECT_TRUE(ControlEvents().empty());
  // With two shapes selected, a click right on a handle of the first one still does nothing.
  Add(std::make_unique<standin::TPolyLine>(&cad()), {{200, 10}, {300, 10}, {300, 90}});
  mouse.Click({100, 10});
  EXPECT_TRUE(ControlEvents().empty());
  EXPECT_EQ(a->Points.size(), 3u);
}

class SegmentCAD : public TMyCAD {
 public:
  // Always reports the last segment, at index point count minus 1, and succeeds for any point with
  // X above 0. For the two-point line that is index 1.
  bool FindSegmentAt(TMyShape* Shape, int& Index, TPoint P) override {
    Index = Shape->GetPointCount() - 1;
    return P.X > 0;
  }
};

TEST_F(NodeEditing, AddingANodeInsertsTheReleasePointBeforeTheSegmentEnd) {
  SegmentCAD segCad;
  segCad.SetBounds(0, 0, 400, 300);
  segCad.SetZoom(2.0);
  segCad.SetBounds(0, 0, 400, 300);
  TCadMouse m(segCad);
  std::unique_ptr<TMyShape> line = std::make_unique<standin::TPolyLine>(&segCad);
  line->Points = {{10, 10}, {100, 10}};
  line->SetName("Line");
  TMyShape* s = line.get();
  ASSERT_TRUE(segCad.AddShape(line));
  segCad.SelectShape(s);
  segCad.SetShapeTool(SpPolylinePolygonPointAdding);
  m.Click({120, 60});
  ASSERT_EQ(s->Points.size(), 3u);
  // The release at screen point (120,60) at zoom 2 becomes the logical point (60,30). It is
  // inserted at index 1, between the two original points.
  EXPECT_EQ(s->Points[1], (TMyPoint{60, 30}));  // the release point in logical units
  Strings events;
  for (const std::string& e : m.TakeEvents())
    if (e.rfind("Mouse", 0) != 0) events.push_back(e);
  EXPECT_EQ(events, (Strings{"NodeAdded(Line,1)"}));
  EXPECT_EQ(segCad.UndoStore.size(), 1u);
  EXPECT_FALSE(segCad.Modified);
  EXPECT_EQ(segCad.InteractionMode, imAddNode);
}

}  // namespace
