// The gradient-fill example window, driven headless: its layout and stored
// settings, the rectangle made when it shows, and the style cycle of the timer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTabBar>

#include "gradient/Unit1.h"

namespace {

using namespace Tessaly;

// The fixture points the global Form1 at its form and shows it, because showing is what creates
// the rectangle. The destructor resets Form1 and DemoShape so neither keeps pointing at a form
// that has been destroyed.
class TessalyForm : public ::testing::Test {
 protected:
  TessalyForm() {
    Form1 = &form;
    form.show();
  }
  ~TessalyForm() override {
    Form1 = nullptr;
    DemoShape = nullptr;
  }
  // Constructed before the fixture's constructor body runs, so show() is called on a fully built
  // form.
  TForm1 form;
};

// Equal minimum and maximum sizes mean the window cannot be resized.
TEST_F(TessalyForm, WindowHoldsTheColourBoxesThePagesAndAStoppedTimer) {
  EXPECT_EQ(form.windowTitle().toStdString(), "GradientStyle demo");
  EXPECT_EQ(form.size(), QSize(467, 400));
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
  EXPECT_EQ(form.Label1->text().toStdString(), "Begin Color");
  EXPECT_EQ(form.Label2->text().toStdString(), "End Color");
  EXPECT_EQ(form.ColorBox1->Selected(), clNavy);
  EXPECT_EQ(form.ColorBox2->Selected(), clWhite);
  EXPECT_EQ(form.BitBtn1->text().toStdString(), "Demo now");
  EXPECT_EQ(form.PageControl1->tabPosition(), QTabWidget::East);
  ASSERT_EQ(form.PageControl1->count(), 2);
  EXPECT_EQ(form.PageControl1->tabText(0).toStdString(), "Show");
  EXPECT_EQ(form.PageControl1->tabText(1).toStdString(), "Help");
  EXPECT_EQ(form.MyCAD1->parentWidget(), form.TabSheet1);
  EXPECT_FALSE(form.Memo1->toPlainText().isEmpty());
  EXPECT_FALSE(form.Image1->pixmap().isNull());
  EXPECT_EQ(form.Timer1->interval(), 1500);
  EXPECT_FALSE(form.Timer1->isActive());
}

TEST_F(TessalyForm, ControlKeepsTheStoredSettings) {
  const TMyCAD& cad = *form.MyCAD1;
  EXPECT_EQ(cad.ColorOfBackGround(), clBtnFace);
  EXPECT_EQ(cad.ColorOfHot(), clGray);
  EXPECT_EQ(cad.Brush()->Style(), bsClear);
  EXPECT_FALSE(cad.GridOperation()->GridShow());
  EXPECT_EQ(cad.GridOperation()->GridType(), gLine);
  EXPECT_EQ(cad.PageStyle(), CustomerPage);
  EXPECT_EQ(cad.PageWidth(), 89u);
  EXPECT_EQ(cad.PageHeight(), 66u);
  EXPECT_EQ(cad.ShapeTool(), SpSelecting);
  EXPECT_EQ(cad.TheUNIT(), mm);
  EXPECT_EQ(cad.Zoom(), 1.0);
}

// After show() the control holds exactly one shape, named RectangleShape. DemoShape points at it,
// its style is still gsNone, nothing is selected, and the style counter already stands at 1.
TEST_F(TessalyForm, ShowingTheWindowMakesTheRectangleUnselected) {
  TMyCAD& cad = *form.MyCAD1;
  ASSERT_EQ(cad.GetShapeCount(), 1);
  ASSERT_EQ(DemoShape, cad.GetShapeByName("RectangleShape"));
  EXPECT_EQ(DemoShape->ClassName(), "TMyRectangle");
  const TArrMyPoint corners{MyPoint(90, 11), MyPoint(280, 11), MyPoint(280, 170), MyPoint(90, 170)};
  EXPECT_EQ(DemoShape->Points, corners);
  EXPECT_EQ(DemoShape->GradientStyle(), gsNone);
  EXPECT_EQ(cad.GetSelectedCount(), 0);
  EXPECT_EQ(StyleCounter, 1);
}

// Each call to Timer1Timer sets the style to the counter and then advances it. Ticks 1 to 23 give
// styles 1 to 23, tick 24 wraps round to 0, and tick 25 gives 1.
TEST_F(TessalyForm, TicksRunTheStylesFromOneToNoneThenFromTheFirst) {
  for (int tick = 1; tick <= 25; ++tick) {
    form.Timer1Timer();
    // 1..23 (gsNone), then 0, 1, ...
    const int expected = tick <= 23 ? tick : tick - 24;
    EXPECT_EQ(DemoShape->GradientStyle(), expected) << "tick " << tick;
  }
  // After the 25th tick the style is 1, the value named gsRadialT.
  EXPECT_EQ(DemoShape->GradientStyle(), gsRadialT);
}

// Changing a colour box does not touch the rectangle; the colours are read only at the next tick,
// which also leaves a non-empty gradient bitmap.
TEST_F(TessalyForm, TheColoursOfTheBoxesReachTheRectangleAtTheNextTick) {
  form.Timer1Timer();
  EXPECT_EQ(DemoShape->ColorBegin(), clNavy);
  EXPECT_EQ(DemoShape->ColorEnd(), clWhite);
  form.ColorBox1->SetSelected(clRed);
  form.ColorBox2->SetSelected(clYellow);
  EXPECT_EQ(DemoShape->ColorBegin(), clNavy);
  form.Timer1Timer();
  EXPECT_EQ(DemoShape->ColorBegin(), clRed);
  EXPECT_EQ(DemoShape->ColorEnd(), clYellow);
  ASSERT_NE(DemoShape->GradientBitmap, nullptr);
  EXPECT_FALSE(DemoShape->GradientBitmap->Empty());
}

// A second click while the timer runs keeps the same timer id and interval, so the cycle is not
// restarted.
TEST_F(TessalyForm, DemoNowTwiceDoesNotRestartTheCycle) {
  form.BitBtn1->click();
  ASSERT_TRUE(form.Timer1->isActive());
  const int id = form.Timer1->timerId();
  form.BitBtn1->click();
  EXPECT_TRUE(form.Timer1->isActive());
  EXPECT_EQ(form.Timer1->timerId(), id);
  EXPECT_EQ(form.Timer1->interval(), 1500);
}

// With a 1 ms interval, events are processed for up to 5 seconds until the counter reaches 3. The
// style then lags the counter by one, as in the manual ticks.
TEST_F(TessalyForm, TheRunningTimerTicksTheStyles) {
  form.Timer1->setInterval(1);
  form.BitBtn1->click();
  QElapsedTimer waited;
  waited.start();
  while (StyleCounter < 3 && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_GE(StyleCounter, 3);
  EXPECT_EQ(DemoShape->GradientStyle(), StyleCounter - 1);
}

}  // namespace
