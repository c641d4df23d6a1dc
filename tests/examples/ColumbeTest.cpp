// The minimal example window, driven headless: its layout, the stored settings of
// its drawing control, and the coordinate label under the four axis modes.
#include <gtest/gtest.h>

#include <QToolButton>

#include "MouseDriver.h"
#include "Unit1.h"

namespace {

class Columbe : public ::testing::Test {
 protected:
  // The form is published through the global Form1. On teardown, ClipCursor(nullptr) releases any
  // cursor confinement before the global is cleared, so none outlives the test.
  Columbe() { Form1 = &form; }
  ~Columbe() override {
    ClipCursor(nullptr);
    Form1 = nullptr;
  }
  TForm1 form;
  TMouseDriver mouse;
};

TEST_F(Columbe, WindowLaysOutTheControlLabelAndCornerButtons) {
  EXPECT_EQ(form.windowTitle().toStdString(), "Form1");
  EXPECT_EQ(form.width(), 696);
  EXPECT_EQ(form.height(), 480);
  TMyCAD& cad = *form.MyCAD1;
  // Rect takes corner coordinates, so the control spans 257 × 242 pixels from (160, 88).
  EXPECT_EQ(cad.BoundsRect(), Rect(160, 88, 160 + 257, 88 + 242));
  EXPECT_EQ(cad.LabelXY(), form.Label1);
  EXPECT_EQ(form.Label1->Caption(), "Label1");
  struct Button {
    QToolButton* button;
    const char* text;
    int x, y;
  } buttons[] = {{form.SpeedButton1, "Mode0", 100, 48},
                 {form.SpeedButton2, "Mode1", 100, 330},
                 {form.SpeedButton3, "Mode2", 417, 330},
                 {form.SpeedButton4, "Mode3", 417, 48}};
  // Each corner button is 60 × 40 pixels. The left pair sits at x 100 and the right pair at x 417,
  // which is the control's right edge. The top pair is at y 48 and the bottom pair at y 330, the
  // control's bottom edge.
  for (const Button& b : buttons) {
    EXPECT_EQ(b.button->text().toStdString(), b.text);
    EXPECT_EQ(b.button->geometry(), QRect(b.x, b.y, 60, 40)) << b.text;
  }
}

TEST_F(Columbe, ControlStartsSelectingWithTheStoredSettings) {
  TMyCAD& cad = *form.MyCAD1;
  EXPECT_EQ(cad.ShapeTool(), SpSelecting);
  EXPECT_EQ(cad.InteractionMode, imSelect);
  // Besides the default tool and mode, snapping and the return to selecting are on, the page is a
  // custom 68 × 64, and the grid is 20 pixels.
  EXPECT_EQ(cad.XYMode(), Mode0);
  EXPECT_TRUE(cad.Snap());
  EXPECT_TRUE(cad.ReturnToSelecting());
  EXPECT_EQ(cad.PageStyle(), CustomerPage);
  EXPECT_EQ(cad.PageWidth(), 68u);
  EXPECT_EQ(cad.PageHeight(), 64u);
  EXPECT_EQ(cad.GridOperation()->GridWidth(), 20);
  EXPECT_EQ(cad.ColorOfHot(), clGray);
  EXPECT_EQ(cad.TheUNIT(), mm);
  // The rest of what the window stores, whether or not it equals the control's default.
  EXPECT_EQ(cad.ArcMode(), amCircle);
  EXPECT_EQ(cad.ArrowAngle(), 10);
  EXPECT_EQ(cad.ArrowLength(), 30);
  EXPECT_EQ(cad.ArrowOffset(), 0);
  EXPECT_EQ(cad.ArrowStyle(), ANone);
  EXPECT_EQ(cad.BkBitmapMode(), Center);
  EXPECT_EQ(cad.ColorOfBackGround(), clWhite);
  EXPECT_EQ(cad.DragMode(), dgBoth);
  EXPECT_TRUE(cad.DragTrace());
  EXPECT_EQ(cad.GridOperation()->GridColor(), clSilver);
  EXPECT_EQ(cad.GridOperation()->GridHeight(), 20);
  EXPECT_EQ(cad.GridOperation()->GridPenSize(), 1);
  EXPECT_EQ(cad.GridOperation()->GridType(), gLine);
  EXPECT_TRUE(cad.LinklineAroundShape());
  EXPECT_FALSE(cad.LockBound());
  EXPECT_TRUE(cad.MouseEffect());
  EXPECT_TRUE(cad.OperateAllLayer());
  EXPECT_EQ(cad.PageFootAlignment(), taRightJustify);
  EXPECT_EQ(cad.PageOrientation(), poPortrait);
  EXPECT_EQ(cad.PenStyleJoinType(), psjtROUND);
  EXPECT_EQ(cad.PenStyleEndCapType(), psectROUND);
  EXPECT_TRUE(cad.PrintABorder());
  EXPECT_FALSE(cad.PrintBackground());
  EXPECT_EQ(cad.Ratio(), 1.0);
  EXPECT_TRUE(cad.ResizeEnable());
  EXPECT_EQ(cad.RotateConstraintDegree(), 0);
  EXPECT_TRUE(cad.RotateEnable());
  EXPECT_EQ(cad.Zoom(), 1.0);
}

TEST_F(Columbe, LabelFollowsTheMouseInTheChosenAxisMode) {
  TMyCAD& cad = *form.MyCAD1;
  // The control is 257 x 242 pixels.
  struct Case {
    QToolButton* button;
    TXYMode mode;
    const char* text;
  } cases[] = {{form.SpeedButton3, Mode2, "(247,212)"},
               {form.SpeedButton2, Mode1, "(10,212)"},
               {form.SpeedButton4, Mode3, "(247,30)"},
               {form.SpeedButton1, Mode0, "(10,30)"}};
  // Starts from the design caption, which the first button click alone must not change.
  std::string shown = "Label1";
  for (const Case& c : cases) {
    c.button->click();
    EXPECT_EQ(cad.XYMode(), c.mode);
    EXPECT_TRUE(c.button->isChecked());
    // The setter only stores: the label changes with the next move.
    EXPECT_EQ(form.Label1->Caption(), shown);
    mouse.Move(&cad, 10, 30);
    EXPECT_EQ(form.Label1->Caption(), c.text);
    shown = c.text;
  }
}

TEST_F(Columbe, UserDrawsABoxThenDragsItOntoTheGrid) {
  TMyCAD& cad = *form.MyCAD1;
  // Drawn with the box tool, back to selecting, then dragged; the 20-pixel grid
  // snaps the moved box's corner.
  cad.SetShapeTool(SpRectangle);
  mouse.Click(&cad, 40, 40);
  mouse.Move(&cad, 100, 80);
  mouse.Click(&cad, 100, 80);
  ASSERT_EQ(cad.GetShapeCount(), 1);
  EXPECT_EQ(cad.ShapeTool(), SpSelecting);
  TMyShape* box = cad.GetShapeByIndex(0);
  // The box is drawn from (40, 40) to (100, 80). The drag grabs it inside and moves it by (21,
  // 19), which would put its first corner at (61, 59); the 20-pixel grid snaps that to (60, 60),
  // and the move marks the drawing modified.
  mouse.Drag(&cad, QPoint(60, 60), QPoint(81, 79));
  EXPECT_EQ(MyPointToPoint(box->Points[0]), Point(60, 60));
  EXPECT_TRUE(cad.Modified);
}

}  // namespace
