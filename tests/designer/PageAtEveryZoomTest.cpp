// The designer's page at every zoom its tools reach, on the largest paper: wherever
// the scroll box is scrolled, what it shows of the control is painted, and the
// control keeps no more picture than the box shows.
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "DesignerFixture.h"

namespace {

class DesignerPageZoom : public DesignerTest {
 protected:
  DesignerPageZoom() { frm->ScrollBox1->setGeometry(73, 0, 756, 619); }

  // A page of the style at zoom 1, centred, with two filled boxes of 5 x 5 units
  // at its top-left and bottom-right corners.
  void StartPage(TPageStyle Style) {
    cad->ClearShapes();
    Boxes.clear();
    cad->SetZoom(1.0);
    cad->SetPageStyle(Style);
    frm->CentreDrawing();
    const int w = cad->Width(), h = cad->Height();
    for (TRect r : {Rect(1, 1, 6, 6), Rect(w - 6, h - 6, w - 1, h - 1)}) {
      const int n = AddRect(r.Left, r.Top, r.Right, r.Bottom);
      TMyShape* s = cad->GetShapeByNumber(n);
      s->Brush()->SetColor(clRed);
      s->Brush()->SetStyle(bsSolid);
      s->SetCaptionShow(false);  // a caption would spill beyond so small a box
      Boxes.push_back(r);
    }
    cad->DeselectAll();  // no handles: the page itself is looked at
  }

  // What the control must show at the control point (x, y), or clNone where the
  // edge of a box makes it depend on the pen.
  TColor Expected(int x, int y) const {
    const double z = cad->Zoom();
    for (const TRect& b : Boxes) {
      const double l = b.Left * z, t = b.Top * z, r = b.Right * z, bt = b.Bottom * z;
      const double pen = 0.6 * z + 2;  // the outline, as wide as the zoom, lies on the edge
      if (x > l - pen && x < r + pen && y > t - pen && y < bt + pen) {
        if (x > l + pen && x < r - pen && y > t + pen && y < bt - pen) return clRed;
        return clNone;
      }
    }
    const TGridObject& g = *cad->GridOperation();
    const double f = g.GridInZoom() ? z : 1.0;
    const int sx = int(g.GridWidth() * f), sy = int(g.GridHeight() * f);
    if (x % sx == 0 || y % sy == 0) return g.GridColor();
    return cad->ColorOfBackGround();
  }

  // The part of the control the box shows is painted: page colour and grid where
  // the page is, the boxes where they are.
  ::testing::AssertionResult ShowsThePage() {
    cad->Update();
    const QImage front = cad->FrontImage().copy();
    const TPoint o = cad->FrontOrigin();
    const QRect inBox = QRect(0, 0, frm->ScrollBox1->width(), frm->ScrollBox1->height()) & cad->geometry();
    if (QRect(QPoint(o.X, o.Y) + cad->pos(), front.size()) != inBox)
      return ::testing::AssertionFailure() << "the front image is not the part the box shows";
    int checked = 0;
    auto check = [&](int x, int y) -> bool {
      const TColor want = Expected(o.X + x, o.Y + y);
      if (want == clNone) return true;
      ++checked;
      return TMouseDriver::PixelAt(front, x, y) == want;
    };
    for (int y = 0; y < front.height(); y += 7)
      for (int x = 0; x < front.width(); ++x)
        if (!check(x, y)) return ::testing::AssertionFailure() << "row pixel " << o.X + x << "," << o.Y + y;
    for (int x = 0; x < front.width(); x += 7)
      for (int y = 0; y < front.height(); ++y)
        if (!check(x, y)) return ::testing::AssertionFailure() << "column pixel " << o.X + x << "," << o.Y + y;
    if (checked < front.width() * front.height() / 20) return ::testing::AssertionFailure() << "too little checked";
    return ::testing::AssertionSuccess();
  }

  // Scrolls the box to each corner in turn and checks the page there.
  void CheckCorners() {
    QScrollBar* h = frm->ScrollBox1->HorzScrollBar();
    QScrollBar* v = frm->ScrollBox1->VertScrollBar();
    ASSERT_GT(h->maximum(), 0);
    ASSERT_GT(v->maximum(), 0);
    for (bool right : {false, true})
      for (bool bottom : {false, true}) {
        h->setValue(right ? h->maximum() : 0);
        v->setValue(bottom ? v->maximum() : 0);
        EXPECT_EQ(cad->Left(), right ? frm->ScrollBox1->Width() - cad->Width() : 0);
        EXPECT_EQ(cad->Top(), bottom ? frm->ScrollBox1->Height() - cad->Height() : 0);
        EXPECT_TRUE(ShowsThePage()) << "zoom " << cad->Zoom() << (right ? " right" : " left")
                                    << (bottom ? " bottom" : " top");
      }
  }

  std::vector<TRect> Boxes;
};

}  // namespace

TEST_F(DesignerPageZoom, TheLargestPagesArePaintedAtEveryZoomInEveryCorner) {
  // B3 is the largest paper of the page setup, A0 the largest the control knows.
  for (TPageStyle style : {B3, A0}) {
    StartPage(style);
    CheckCorners();
    // Zoom in step by step up to the largest zoom the actions allow.
    for (double zoom = 2; zoom <= 64; zoom *= 2) {
      frm->zmZoomin->trigger();
      ASSERT_EQ(cad->Zoom(), zoom);
      CheckCorners();
    }
    // The zoom-in band goes on by a fifth per click, below the bound of 100.
    frm->ZoomIn->click();
    for (double zoom : {64 * 1.2, 64 * 1.2 * 1.2}) {
      frm->CentreDrawing();
      mouse.Click(cad, -cad->Left() + 300, -cad->Top() + 300);
      ASSERT_DOUBLE_EQ(cad->Zoom(), zoom);
      CheckCorners();
    }
    frm->SelectBtn->click();
  }
}

TEST_F(DesignerPageZoom, PanningAtTheLargestZoomPaintsWhatComesIntoView) {
  StartPage(A0);
  cad->SetZoom(64);
  frm->CentreDrawing();
  EXPECT_TRUE(ShowsThePage());
  // The hand tool drags the page; each step shows freshly painted page.
  frm->DragBtn->click();
  const int x = -cad->Left() + 400, y = -cad->Top() + 300;
  mouse.Press(cad, x, y);
  for (int step = 1; step <= 5; ++step) {
    mouse.Move(cad, x + 1 + step * 37, y - step * 23);
    EXPECT_TRUE(ShowsThePage()) << step;
  }
  mouse.Release(cad, x + 200, y - 120);
  EXPECT_TRUE(ShowsThePage());
}
