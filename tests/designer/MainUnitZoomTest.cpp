// Zoom and panning of the designer's drawing: the zoom box, the zoom actions,
// the rubber-band zoom tools and the hand tool.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <cmath>

#include "DesignerFixture.h"

namespace {

class DesignerZoom : public DesignerTest {
 protected:
  // Every test starts from a 756 x 619 box, the sizes that the centring expectations below are
  // written against.
  DesignerZoom() { SetBox(756, 619); }
  // Only width and height vary; the box itself stays at x 73, y 0.
  void SetBox(int w, int h) { frm->ScrollBox1->setGeometry(73, 0, w, h); }
  std::string ZoomText() const { return frm->ZoomCmbBox->currentText().toStdString(); }
};

}  // namespace

// Indexes 0 to 7 of the zoom box give the listed zooms, and each change centres the control, e.g.
// the 650-wide page at zoom 1.0 gets Left (756 - 650) / 2 = 53.
TEST_F(DesignerZoom, ZoomBoxItemsSetTheZoomAndCentre) {
  const double zooms[] = {0.5, 0.75, 1.0, 1.1, 1.3, 2.0, 4.0, 8.0};
  for (int i = 0; i < 8; ++i) {
    frm->ZoomCmbBoxChange(i);
    EXPECT_EQ(cad->Zoom(), zooms[i]) << i;
    EXPECT_EQ(cad->Left(), (756 - cad->Width()) / 2) << i;
    EXPECT_EQ(cad->Top(), (619 - cad->Height()) / 2) << i;
  }
  // Any other index only centres.
  cad->SetLeft(3);
  // Index -1 keeps the zoom of 8.0 from the loop's last step but still replaces the Left of 3 set
  // above.
  frm->ZoomCmbBoxChange(-1);
  EXPECT_EQ(cad->Zoom(), 8.0);
  EXPECT_EQ(cad->Left(), (756 - cad->Width()) / 2);
}

// A Down key sent to the box and a "5" typed into its line edit must both be dropped, leaving
// index 2, "100%" and zoom 1.0.
TEST_F(DesignerZoom, ZoomBoxSwallowsKeys) {
  QKeyEvent e(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(frm->ZoomCmbBox, &e);
  QKeyEvent t(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
  QApplication::sendEvent(frm->ZoomCmbBox->lineEdit(), &t);
  EXPECT_EQ(frm->ZoomCmbBox->currentIndex(), 2);
  EXPECT_EQ(ZoomText(), "100%");
  EXPECT_EQ(cad->Zoom(), 1.0);
}

// A case with no text is a refused step: 64 doubled or 50 doubled passes 64, and 0.02 halved falls
// below 0.02, so the zoom stays.
TEST_F(DesignerZoom, ZoomActionsDoubleAndHalveWithinTheirBounds) {
  struct Case {
    double from;
    bool in;
    double to;
    const char* text;
  } cases[] = {
      {1.0, true, 2.0, "200%"},  {32, true, 64, "6400%"},      {64, true, 64, nullptr},
      {50, true, 50, nullptr},   {1.0, false, 0.5, "50%"},     {0.04, false, 0.02, "2%"},
      {0.02, false, 0.02, nullptr},
  };
  for (const Case& c : cases) {
    cad->SetZoom(c.from);
    // The index is reset to 2 ("100%") before each trigger, so an unchanged text shows the action
    // did nothing, while a step that is made writes its own percentage and clears the index to -1.
    frm->ZoomCmbBox->setCurrentIndex(2);
    (c.in ? frm->zmZoomin : frm->zmZoomout)->trigger();
    EXPECT_EQ(cad->Zoom(), c.to) << c.from;
    EXPECT_EQ(ZoomText(), c.text ? c.text : "100%") << c.from;
    if (c.text) {
      EXPECT_EQ(frm->ZoomCmbBox->currentIndex(), -1) << c.from;
    }
  }
}

// At zoom 1 the page is 650 x 522, and the fit takes the smaller ratio, min(1.163, 1.186), so the
// width limits it and the text reads 116%.
TEST_F(DesignerZoom, NicefitFitsThePageIntoTheBox) {
  ASSERT_EQ(cad->Width(), 650);
  ASSERT_EQ(cad->Height(), 522);
  frm->Nicefit->trigger();
  EXPECT_DOUBLE_EQ(cad->Zoom(), std::min(756.0 / 650, 619.0 / 522));
  EXPECT_EQ(cad->Left(), (756 - cad->Width()) / 2);
  EXPECT_EQ(ZoomText(), std::to_string(int(std::lround(cad->Zoom() * 100))) + "%");
  // At another zoom the same fit comes out: the page size, not the zoom, counts.
  cad->SetZoom(3.0);
  frm->Nicefit->trigger();
  // Starting from zoom 3, the fit need only come within 0.01 of the exact ratio.
  EXPECT_NEAR(cad->Zoom(), std::min(756.0 / 650, 619.0 / 522), 0.01);
}

// A zero-width box, or a zero-width control, must leave the zoom unchanged and finite rather than
// divide by zero.
TEST_F(DesignerZoom, NicefitIgnoresAnEmptyBoxOrControl) {
  SetBox(0, 619);
  frm->Nicefit->trigger();
  EXPECT_EQ(cad->Zoom(), 1.0);
  SetBox(756, 619);
  cad->SetZoom(1.0);
  cad->SetWidth(0);
  const double zoom = cad->Zoom();
  frm->Nicefit->trigger();
  EXPECT_EQ(cad->Zoom(), zoom);
  EXPECT_TRUE(std::isfinite(cad->Zoom()));
}

TEST_F(DesignerZoom, BandZoomInAboutTheBandsMiddle) {
  SetBox(600, 400);
  // The band tool's press opens a band and sets the shape tool to SpClose, so no shape is drawn
  // while the band is open.
  frm->ZoomIn->click();
  mouse.Press(cad, 100, 100);
  EXPECT_TRUE(frm->BandActive);
  EXPECT_EQ(cad->ShapeTool(), SpClose);
  mouse.Move(cad, 150, 80);
  mouse.Move(cad, 201, 51);
  EXPECT_EQ(frm->BandEnd, Point(201, 51));
  mouse.Release(cad, 201, 51);
  EXPECT_FALSE(frm->BandActive);
  // Each band or plain click multiplies the zoom by 1.2, whatever the band's size.
  EXPECT_DOUBLE_EQ(cad->Zoom(), 1.2);
  // The middle (150, 76) goes to the box centre: 300 - 150 * 1.2 = 120 > 0 gives 0,
  // 200 - 76 * 1.2 = 108.8 gives 0.
  EXPECT_EQ(cad->Left(), 0);
  EXPECT_EQ(cad->Top(), 0);
  EXPECT_EQ(ZoomText(), "120%");
  // A click zooms about the click point.
  mouse.Click(cad, 500, 400);
  EXPECT_DOUBLE_EQ(cad->Zoom(), 1.44);
  EXPECT_EQ(cad->Left(), 300 - 600);  // 300 - 500 * 1.2
  EXPECT_EQ(cad->Top(), 200 - 480);   // 200 - 400 * 1.2
  EXPECT_EQ(cad->ShapeTool(), SpClose);
}

// The zoom-out band takes 0.8 of the zoom per use.
TEST_F(DesignerZoom, BandZoomOutAboutTheReleasePointAndCentresASmallControl) {
  frm->ZoomOut->click();
  mouse.Drag(cad, {10, 10}, {300, 200});
  EXPECT_DOUBLE_EQ(cad->Zoom(), 0.8);
  // The smaller control fits the box: it is centred.
  EXPECT_EQ(cad->Left(), (756 - cad->Width()) / 2);
  EXPECT_EQ(cad->Top(), (619 - cad->Height()) / 2);
  EXPECT_EQ(ZoomText(), "80%");
}

// 90 x 1.2 = 108 passes the in-band's bound and 0.012 x 0.8 = 0.0096 passes the out-band's, so
// both clicks leave the zoom and close the band.
TEST_F(DesignerZoom, BandsKeepToTheZoomActionsBounds) {
  cad->SetZoom(90);
  frm->ZoomIn->click();
  mouse.Click(cad, 10, 10);
  EXPECT_EQ(cad->Zoom(), 90);
  EXPECT_FALSE(frm->BandActive);
  cad->SetZoom(0.012);
  frm->ZoomOut->click();
  mouse.Click(cad, 1, 1);
  EXPECT_EQ(cad->Zoom(), 0.012);
}

TEST_F(DesignerZoom, HandToolMovesAnOverhangingControlWithinItsEdges) {
  SetBox(300, 200);
  frm->CentreDrawing();
  const int left = cad->Left(), top = cad->Top();  // -175, -161
  frm->DragBtn->click();
  mouse.Press(cad, 200, 200);
  EXPECT_TRUE(frm->BandActive);
  EXPECT_EQ(cad->ShapeTool(), SpClose);
  mouse.Move(cad, 230, 190);
  // The control follows the mouse by its change from the press: (230, 190) - (200, 200) = (+30,
  // -10).
  EXPECT_EQ(cad->Left(), left + 30);
  EXPECT_EQ(cad->Top(), top - 10);
  // Far to the right: the left edge stops at the box's left side.
  mouse.Move(cad, 900, 200);
  EXPECT_EQ(cad->Left(), 0);
  // Far up and left: the right and bottom edges stop at the box's sides.
  mouse.Move(cad, -2000, -2000);
  EXPECT_EQ(cad->Left(), 300 - cad->Width());
  EXPECT_EQ(cad->Top(), 200 - cad->Height());
  mouse.Release(cad, 0, 0);
  EXPECT_FALSE(frm->BandActive);
}

// At zoom 1 the page fits the full 756 x 619 box, so a drag of (200, 150) leaves it where centring
// put it.
TEST_F(DesignerZoom, HandToolLeavesAControlThatFits) {
  frm->CentreDrawing();
  const int left = cad->Left(), top = cad->Top();
  frm->DragBtn->click();
  mouse.Drag(cad, {100, 100}, {300, 250});
  EXPECT_EQ(cad->Left(), left);
  EXPECT_EQ(cad->Top(), top);
}
