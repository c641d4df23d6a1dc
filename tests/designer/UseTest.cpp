// The designer as a user meets it: where the keyboard goes after a refused value,
// and what the page shows right after an option changes it.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <numbers>

#include "CADInspUnit.h"
#include "CompInsp.h"
#include "DesignerFixture.h"
#include "InspEditors.h"
#include "control/Grid.h"

namespace {

// Stands for the real box and the window manager: the box takes the activation,
// and when it closes the manager activates the main window.
class TBoxThatActivates : public TMessageRecorder {
 public:
  explicit TBoxThatActivates(QWidget* afterwards) : FAfterwards(afterwards) {}
  int MessageBox(const std::string& text, const std::string& caption, int flags) override {
    const int result = TMessageRecorder::MessageBox(text, caption, flags);
    FAfterwards->activateWindow();
    QApplication::setActiveWindow(FAfterwards);
    QApplication::processEvents();
    return result;
  }

 private:
  QWidget* FAfterwards;
};

void SendKey(int key, const QString& text = QString()) {
  QWidget* target = QApplication::focusWidget();
  ASSERT_NE(target, nullptr);
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
  QApplication::processEvents();
}

TEST_F(DesignerTest, AfterARefusedValueTheKeyboardIsBackInTheRowsEdit) {
  const int number = AddRect(40, 40, 200, 120);
  cad->SelectShapeByNumber(number, true);
  frm->wndInspector->trigger();
  frm->SyncInspector();
  TComponentInspector& insp = *CADInspFrm->ComponentInspector1;
  int row = -1;
  for (int i = 0; i < insp.ItemCount(); ++i)
    if (TProperty* p = insp.GetProperty(i); p && p->Name() == "Angle" && p->Level() == 0) row = i;
  ASSERT_GE(row, 0);
  CADInspFrm->activateWindow();
  QApplication::setActiveWindow(CADInspFrm);
  QApplication::processEvents();
  insp.SetItemIndex(row);
  insp.FocusEditor();
  ASSERT_EQ(QApplication::focusWidget(), insp.Edit());

  TBoxThatActivates box(frm);
  insp.Edit()->selectAll();
  for (char c : std::string("xyz")) SendKey(0, QString(QChar(c)));
  SendKey(Qt::Key_Return);
  ASSERT_EQ(box.Calls.size(), 1u) << "the refusal was shown";
  EXPECT_EQ(QApplication::activeWindow(), CADInspFrm);
  EXPECT_EQ(QApplication::focusWidget(), insp.Edit());
  // The keys that correct the text edit the row, not the drawing.
  SendKey(Qt::Key_Delete);
  SendKey(Qt::Key_Backspace, QString(QChar('\b')));
  EXPECT_EQ(cad->GetShapeCount(), 1) << "Delete reached the drawing";
  insp.Edit()->selectAll();
  for (char c : std::string("45")) SendKey(0, QString(QChar(c)));
  SendKey(Qt::Key_Return);
  EXPECT_EQ(box.Calls.size(), 1u);
  EXPECT_NEAR(cad->GetShapeByNumber(number)->Angle(), std::numbers::pi / 4, 1e-5);
}

// The number of pixels of the grid's colour on the page as it shows now.
int GridPixels(TMyCAD* cad) {
  cad->Update();
  const QImage front = cad->FrontImage();
  int count = 0;
  for (int y = 0; y < front.height(); ++y)
    for (int x = 0; x < front.width(); ++x)
      if (TMouseDriver::PixelAt(front, x, y) == clSilver) ++count;
  return count;
}

TEST_F(DesignerTest, TheGridOptionsShowOnThePageAtOnce) {
  ASSERT_TRUE(cad->isVisible());
  ASSERT_TRUE(cad->GridOperation()->GridShow());
  const int lines = GridPixels(cad);
  ASSERT_GT(lines, 0);
  frm->opToggleGrid->trigger();
  EXPECT_EQ(GridPixels(cad), 0) << "the hidden grid still shows";
  frm->opToggleGrid->trigger();
  EXPECT_EQ(GridPixels(cad), lines);
  frm->opPixelGrid->trigger();
  const int dots = GridPixels(cad);
  EXPECT_GT(dots, 0);
  EXPECT_LT(dots, lines) << "the dots did not replace the lines";
  frm->opLineGrid->trigger();
  EXPECT_EQ(GridPixels(cad), lines);
}

TEST_F(DesignerTest, AFlipShowsOnThePageAtOnce) {
  // A triangle-like polygon whose mirror image covers other pixels.
  const int number = cad->AddShapeByCode(cad, SpPolygon, "",
                                         {MyPoint(50, 50), MyPoint(250, 50), MyPoint(50, 150), MyPoint(50, 50)}, 0, "");
  cad->SelectShapeByNumber(number, true);
  cad->Update();
  const QImage before = cad->FrontImage().copy();
  frm->IsFlipVert->trigger();
  cad->Update();
  EXPECT_NE(cad->FrontImage(), before);
  const QImage flipped = cad->FrontImage().copy();
  frm->IsFlipHorz->trigger();
  cad->Update();
  EXPECT_NE(cad->FrontImage(), flipped);
}

}  // namespace
