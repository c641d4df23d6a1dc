// A shape joined by link lines, dragged with the mouse in a control much larger
// than the shapes: the control paints again only the old and new places of the
// shape and its lines, and the picture ends as a full repaint paints it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QRegion>

#include <memory>
#include <utility>
#include <vector>

#include "CadHost.h"
#include "CadMouse.h"
#include "LinkFixtures.h"
#include "RenderHelper.h"
#include "links/LinkLine.h"
#include "shapes/Rectangle.h"

namespace {

// A control that records the parts its paints cover, what its paint events show
// again on screen, and the repaints of all of it.
class TRecordingCAD : public TMyCAD {
 public:
  using TMyCAD::TMyCAD;
  void Invalidate() override {
    ++WholeRepaints;
    TMyCAD::Invalidate();
  }
  QRegion Painted;
  QRegion Shown;
  int WholeRepaints = 0;

 protected:
  void paintEvent(QPaintEvent* e) override {
    Shown += e->region();
    TMyCAD::paintEvent(e);
  }
  void Paint() override {
    const TRect r = Canvas().ClipRect();
    Painted += QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    TMyCAD::Paint();
  }
};

QRect BoxOf(const TMyCAD& cad, const TMyShape* s) {
  const TMyRect b = cad.GetShapesScreenBounds(TArrMyShape{const_cast<TMyShape*>(s)});
  return QRect(QPoint(int(b.Left), int(b.Top)), QPoint(int(b.Right), int(b.Bottom)));
}

struct LinkedMove : ::testing::Test {
  TCadHost host{[] { return std::make_unique<TRecordingCAD>(nullptr); }};
  TRecordingCAD& cad = static_cast<TRecordingCAD&>(host.CAD());
  TMyShape* moved = nullptr;
  std::vector<TMyShape*> others;
  std::vector<TMyLinkLine*> lines;

  LinkedMove() {
    cad.SetBounds(0, 0, 1600, 1200);
    cad.GridOperation()->SetGridType(gNone);
    cad.SetSnap(false);
    cad.SetZoom(1);
    const auto box = [&](float l, float t) {
      TMyShape* s = host.AddShapeOf<TMyRectangle>({{l, t}, {l + 40, t}, {l + 40, t + 30}, {l, t + 30}});
      s->LinkPoints = {{l + 40, t + 15}, {l, t + 15}};
      return s;
    };
    moved = box(100, 100);
    TMyShape* right = box(300, 160);
    TMyShape* below = box(60, 300);
    for (TMyShape* end : {right, below}) {
      TMyLinkLine* l = host.AddShapeOf<TMyLinkLine>({});
      AttachLinkEnd(l, true, moved, 0);
      AttachLinkEnd(l, false, end, 1);
      lines.push_back(l);
      cad.UpdateLinkLines(end);
    }
    // Shapes over the rest of the control, far from the move.
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 16; ++x)
        if (x >= 8 || y >= 6) others.push_back(box(float(x) * 100 + 20, float(y) * 110 + 40));
    cad.show();
    QApplication::processEvents();
  }
  void Forget() {
    QApplication::processEvents();
    cad.Painted = QRegion();
    cad.Shown = QRegion();
    cad.WholeRepaints = 0;
  }
};

int64_t AreaOf(const QRegion& r) {
  int64_t area = 0;
  for (const QRect& part : r) area += int64_t(part.width()) * part.height();
  return area;
}

TEST_F(LinkedMove, ADragRepaintsOnlyTheOldAndNewPlacesOfTheShapeAndItsLines) {
  TCadMouse mouse(cad, false);
  mouse.Tool(SpSelecting);
  for (bool trace : {true, false}) {
    SCOPED_TRACE(trace ? "with drag outlines" : "without");
    cad.SetDragTrace(trace);
    const QRect before = BoxOf(cad, moved) | BoxOf(cad, lines[0]) | BoxOf(cad, lines[1]);
    // Off the route that leaves to the left across the box.
    const TPoint from = Point(int(moved->Points[0].X) + 20, int(moved->Points[0].Y) + 6);
    mouse.Click(from);  // selects
    Forget();

    mouse.Drag(from, Point(from.X + 37, from.Y + 23));
    QApplication::processEvents();
    ASSERT_EQ(moved->Points[0].X, float(from.X - 20 + 37)) << "not moved";
    const QRect after = BoxOf(cad, moved) | BoxOf(cad, lines[0]) | BoxOf(cad, lines[1]);

    EXPECT_EQ(cad.WholeRepaints, 0);
    // Within the places the shape and its lines left and took, with what lines paint
    // beyond their points (arrow heads) and the handles around them.
    const int reach = cad.ArrowLength() + 4 + 3 * cad.HotSize() + 8 + 2;
    const QRect allowed = (before | after).adjusted(-reach, -reach, reach, reach);
    const std::pair<const char*, const QRegion*> regions[] = {{"painted", &cad.Painted}, {"shown again", &cad.Shown}};
    for (const auto& [what, r] : regions) {
      EXPECT_FALSE(r->isEmpty()) << what;
      EXPECT_TRUE(r->subtracted(allowed).isEmpty()) << what << " beyond " << allowed.x() << "," << allowed.y() << " "
                                                    << allowed.width() << "x" << allowed.height();
      EXPECT_LT(AreaOf(*r), int64_t(1600) * 1200 / 10) << what;
    }
    // What was painted is what a full repaint paints.
    const QImage partial = cad.FrontImage().copy();
    EXPECT_EQ(partial, RenderControl(cad));
    cad.Invalidate();
  }
}

}  // namespace
