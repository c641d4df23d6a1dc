// Whole repaints after a change that moves no shape (the grid, the page's colour)
// or that changes one shape (the inspector): the picture is what a host's full
// Invalidate gives, and the shapes that did not change are not measured again.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "CadHost.h"
#include "CountingBox.h"
#include "RenderHelper.h"
#include "shapes/Rectangle.h"

namespace {

// A box that counts how often its paint reach is asked, which each measure of its
// paint box does.
class TReachCountingBox : public TCountingBox {
 public:
  using TCountingBox::TCountingBox;
  TPaintReach PaintReach() const override {
    ++Reached;
    return TCountingBox::PaintReach();
  }
  static inline uint64_t Reached = 0;
};

// What the control shows once it has painted what was asked (RenderControl would
// ask for a host's full Invalidate first).
QImage Painted(TMyCAD& cad) {
  cad.Update();
  return cad.FrontImage().copy();
}

struct ViewRepaintWork : ::testing::Test {
  static constexpr int kBystanders = 600;
  TCadHost host;
  TMyCAD& cad = host.CAD();
  TMyShape* edited = nullptr;

  ViewRepaintWork() {
    cad.SetBounds(0, 0, 800, 600);
    cad.GridOperation()->SetGridShow(false);
    for (int i = 0; i < kBystanders; ++i) {
      const float x = 10 + float(i % 40) * 19, y = 200 + float(i / 40) * 19;
      host.AddShape({{x, y}, {x + 12, y}, {x + 12, y + 12}, {x, y + 12}}, std::make_unique<TReachCountingBox>(&cad));
    }
    edited = host.AddShapeOf<TMyRectangle>({{100, 60}, {140, 60}, {140, 90}, {100, 90}});
    RenderControl(cad);  // the paint index holds every box
  }

  // The same drawing repainted after a host's full Invalidate.
  QImage FullRepaint() {
    cad.Invalidate();
    return RenderControl(cad);
  }
};

TEST_F(ViewRepaintWork, ChangesThatMoveNoShapeMeasureNoBox) {
  const struct {
    const char* what;
    std::function<void(TMyCAD&)> change;
  } cases[] = {
      {"grid shown", [](TMyCAD& c) { c.GridOperation()->SetGridShow(true); }},
      {"grid of lines", [](TMyCAD& c) { c.GridOperation()->SetGridType(gLine); }},
      {"page colour", [](TMyCAD& c) { c.SetColorOfBackGround(clYellow); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(cad);
    TReachCountingBox::Reached = 0;
    cad.InvalidateView();
    const QImage shown = Painted(cad);
    EXPECT_LT(TReachCountingBox::Reached, uint64_t(kBystanders / 10));
    EXPECT_EQ(shown, FullRepaint());
  }
}

TEST_F(ViewRepaintWork, OneShapeChangedIsMeasuredAloneAndFoundWhereItNowPaints) {
  // A caption far wider than the box: the shape now paints well beyond its old box.
  edited->SetInfo("WWWWWWWWWWWWWWWW");
  edited->InfoPos = edited->Centre;
  edited->Brush()->SetColor(clRed);
  TReachCountingBox::Reached = 0;
  cad.InvalidateShape(edited);
  const QImage shown = Painted(cad);
  EXPECT_LT(TReachCountingBox::Reached, uint64_t(kBystanders / 10));
  // A partial repaint of a strip beside the old box meets the caption there.
  const TRect strip = Rect(170, 60, 173, 90);
  ASSERT_LT(CountColor(shown, strip, clWhite), 3 * 30) << "the caption does not reach the strip";
  cad.Canvas().Brush().SetColor(clLime);
  cad.Canvas().FillRect(strip);
  cad.Canvas().IntersectClipRect(strip.Left, strip.Top, strip.Right, strip.Bottom);
  cad.InvalidateView();
  const QImage part = Painted(cad);
  cad.Canvas().SelectClipRgn(nullptr);
  EXPECT_EQ(Crop(part, strip), Crop(shown, strip));
  EXPECT_EQ(shown, FullRepaint());
}

TEST_F(ViewRepaintWork, AShapeNotInTheListRepaintsAsInvalidateDoes) {
  TMyRectangle stray(&cad);
  // A host moved a listed shape by its fields: Invalidate and the fallback find it.
  for (TMyPoint& p : edited->Points) p.X += 300;
  edited->Centre.X += 300;
  cad.InvalidateShape(&stray);
  const QImage shown = Painted(cad);
  EXPECT_EQ(shown, FullRepaint());
  EXPECT_EQ(PixelOf(shown, 420, 60), TColor(clBlack));
}

}  // namespace
