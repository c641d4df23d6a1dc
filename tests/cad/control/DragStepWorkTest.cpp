// The work of repeated drag steps (a press on the selected shape, one move, the
// release) in a drawing of many shapes: the shapes away from the dragged one are
// not looked at again at every step, whatever the zoom and the hovering between.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "AllocationCount.h"
#include "CadHost.h"
#include "CadMouse.h"
#include "CountingBox.h"
#include "shapes/Rectangle.h"

namespace {

TEST(DragStepWork, StepsAfterTheFirstDoNotLookAtTheShapesFarAway) {
  constexpr int kBystanders = 600;
  constexpr int kSteps = 20;
  constexpr int kStep = 7;  // pixels each way
  struct Case {
    const char* what;
    double zoom;
    bool hover;  // the mouse moves over the drawing with the button up between steps
  } cases[] = {{"at zoom 1", 1.0, false}, {"at zoom 2", 2.0, false}, {"hovering between steps", 1.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TCadHost host;
    TMyCAD& cad = host.CAD();
    TCadMouse mouse(cad, false);
    cad.SetSnap(false);
    cad.SetShapeTool(SpSelecting);
    for (int i = 0; i < kBystanders; ++i) {
      const float x = 200 + float(i % 40) * 12, y = 150 + float(i / 40) * 12;
      host.AddShape({{x, y}, {x + 8, y}, {x + 8, y + 8}, {x, y + 8}}, std::make_unique<TCountingBox>(&cad));
    }
    TMyShape* box = host.AddShapeOf<TMyRectangle>({{40, 40}, {70, 40}, {70, 60}, {40, 60}});
    ASSERT_NE(box, nullptr);
    cad.SetZoom(c.zoom);
    const auto centre = [&] {
      TMyPoint p;
      box->GetScreenCentre(p);
      return MyPointToPoint(p);
    };
    mouse.Click(centre());
    ASSERT_EQ(cad.GetSelectedShape(), box);

    TCountingBox::Asked = 0;
    int sign = 1;
    for (int step = 0; step < kSteps; ++step) {
      const TPoint from = centre(), to{from.X + sign * kStep, from.Y + sign * kStep};
      const TArrMyPoint before = box->Points;
      if (c.hover) mouse.Move(TPoint{from.X + 3, from.Y + 2});
      mouse.Drag(from, to, {}, 1);
      ASSERT_NE(box->Points, before) << "step " << step;
      ASSERT_EQ(cad.GetSelectedShape(), box) << "step " << step;
      sign = -sign;
    }
    // One pass over the drawing may make what serves the picks that follow; a pass
    // at every press would ask each shape once per step.
    EXPECT_LE(TCountingBox::Asked, uint64_t(2 * kBystanders));

    // The steps stay ordinary drags: the last one is undone by one step.
    const TArrMyPoint moved = box->Points;
    const int at = box->ListIndex;
    cad.Undo();
    const TMyShape* undone = cad.GetShapeByIndex(at);
    ASSERT_NE(undone, nullptr);
    ASSERT_EQ(undone->Points.size(), moved.size());
    const float back = float(sign * kStep) / float(c.zoom);  // the last step went -sign
    EXPECT_FLOAT_EQ(undone->Points[0].X, moved[0].X + back);
    EXPECT_FLOAT_EQ(undone->Points[0].Y, moved[0].Y + back);
  }
}

// With snapping to shapes, every move of a drag and its release look for shape edges
// near the dragged box's corners: only the shapes there are looked at, so a drag
// over a drawing of 1500 shapes allocates about as much as over one of 50.
TEST(DragStepWork, SnappingToShapesDoesNotGrowWithTheDrawing) {
  if (!AllocationsCounted()) GTEST_SKIP() << "operator new is not counted here";
  const auto dragAllocations = [](int bystanders) {
    TCadHost host;
    TMyCAD& cad = host.CAD();
    TCadMouse mouse(cad, false);
    cad.SetSnap(false);
    cad.SetSnapShape(true);
    cad.SetShapeTool(SpSelecting);
    for (int i = 0; i < bystanders; ++i) {
      const float x = 200 + float(i % 40) * 12, y = 150 + float(i / 40) * 12;
      host.AddShape({{x, y}, {x + 8, y}, {x + 8, y + 8}, {x, y + 8}}, std::make_unique<TCountingBox>(&cad));
    }
    // A box beside the dragged one, whose edges pull it.
    host.AddShapeOf<TMyRectangle>({{100, 30}, {130, 30}, {130, 70}, {100, 70}});
    TMyShape* box = host.AddShapeOf<TMyRectangle>({{40, 40}, {70, 40}, {70, 60}, {40, 60}});
    mouse.Click({55, 50});
    mouse.Drag({55, 50}, {60, 52});  // what serves the picks and snaps is made
    const uint64_t before = AllocationsOnThisThread();
    mouse.Drag({60, 52}, {82, 47}, {}, 6);
    const uint64_t made = AllocationsOnThisThread() - before;
    // The right edge came within reach of the other box's left edge and was pulled onto it.
    EXPECT_FLOAT_EQ(box->Points[1].X, 100) << bystanders << " shapes";
    return made;
  };
  const uint64_t few = dragAllocations(50), many = dragAllocations(1500);
  // The index over the shapes grows a level deeper; a look at each shape at every
  // move would make tens of thousands.
  EXPECT_LT(many, 2 * few) << few << " allocations among 50 shapes";
}

}  // namespace
