/*
 * Checks the page setup form against a CAD control held by a test host, with a message recorder
 * standing in for message boxes and a script answering file dialogs. The fixture builds the host,
 * then the form bound to the host's control, and reaches the control's grid object directly. Most
 * tests set a field the way a user does and then read the control, or set the control and read the
 * fields after the form is shown. The bitmap tests load fixture files through the form's buttons
 * and its picture, and check how the form handles a load that fails.
 */
#include "SetupUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "CadHost.h"
#include "MouseDriver.h"
#include "io/TextUtils.h"
#include "control/Grid.h"

namespace {

// This file is expected to load as a 24-bit bitmap 127 pixels wide; the next one is expected to
// make the loader throw.
const std::string kGoodBmp = FIXTURES_DIR "/bmpsuite/g/rgb24.bmp";
const std::string kBadBmp = FIXTURES_DIR "/bmpsuite/b/badbitcount.bmp";

// Members are initialised in declaration order, so Host must come first: CAD and Messages refer
// into it, Frm is built on &CAD, and Grid is taken from CAD. Moving Frm above CAD would hand the
// form a reference that is not yet bound.
class SetupFrmTest : public ::testing::Test {
 protected:
  TCadHost Host;
  TMyCAD& CAD = Host.CAD();
  TMessageRecorder& Messages = Host.Messages();
  TSetupFrm Frm{&CAD};
  TGridObject& Grid = *CAD.GridOperation();

  // Types a number into a spin field and commits it, as a user does.
  static void Type(QSpinBox* field, int value) {
    // The number goes in as text and interpretText commits it, so the spin box parses and limits
    // it the way it would a typed entry, and the form's value handlers then run.
    field->findChild<QLineEdit*>()->setText(QString::number(value));
    field->interpretText();
  }
  void SetGrid(double w, double h) {
    Grid.SetGridWidth(w);
    Grid.SetGridHeight(h);
  }
};

// These are the values the form is built with, before it is shown or reads anything from the
// control.
TEST_F(SetupFrmTest, FieldsStartWithTheirRangesAndValues) {
  EXPECT_EQ(FromQString(Frm.windowTitle()), "页面设置");
  EXPECT_EQ(Frm.size(), QSize(345, 510));
  struct Case {
    QSpinBox* field;
    int min, max, value;
  };
  const Case cases[] = {
      {Frm.SpinEdit5, 2, 40, 24}, {Frm.SpinEdit6, 2, 40, 24}, {Frm.SpinEdit7, 1, 20, 2}, {Frm.ratioEdit, 20, 400, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.field->minimum(), c.min) << FromQString(c.field->objectName());
    EXPECT_EQ(c.field->maximum(), c.max) << FromQString(c.field->objectName());
    EXPECT_EQ(c.field->value(), c.value) << FromQString(c.field->objectName());
  }
  EXPECT_TRUE(Frm.CheckBox3->isChecked());
  EXPECT_FALSE(Frm.CheckBox2->isChecked());
  EXPECT_FALSE(Frm.SpinEdit7->isEnabled());
  EXPECT_EQ(FromQString(Frm.ComboBox1->currentText()), "A4");
  EXPECT_EQ(Frm.ComboBox1->count(), 7);
  EXPECT_EQ(FromQString(Frm.ComboBox2->currentText()), "LeftTop");
  EXPECT_EQ(TColor(Frm.ColorBox1->currentData().toLongLong()), clWhite);
  EXPECT_EQ(FromQString(Frm.BitBtn1->text()), "加载");
  EXPECT_EQ(FromQString(Frm.BitBtn3->text()), "关闭");
}

// 12.4 rounds to 12 and 17.6 rounds to 18. The rounded values then go back into the grid, so the
// grid no longer holds its fractions.
TEST_F(SetupFrmTest, ShowReadsPageSizeAndRoundedGridIntoTheFields) {
  CAD.SetBounds(0, 0, 500, 420);
  SetGrid(12.4, 17.6);
  Frm.show();
  EXPECT_EQ(Frm.SpinEdit3->value(), CAD.Width());
  EXPECT_EQ(Frm.SpinEdit4->value(), CAD.Height());
  EXPECT_EQ(Frm.SpinEdit5->value(), 12);
  EXPECT_EQ(Frm.SpinEdit6->value(), 18);
  // Each field's handler stored its value back.
  EXPECT_EQ(Grid.GridWidth(), 12);
  EXPECT_EQ(Grid.GridHeight(), 18);
  Frm.close();
}

TEST_F(SetupFrmTest, ShowClampsAGridBeyondTheFieldsRangeAndStoresIt) {
  SetGrid(50, 40);
  Frm.SpinEdit5->setValue(40);  // already 40: only the show's own handler run stores it
  // A width of 50 is above the field's maximum of 40, so the field keeps 40, and that 40 is what
  // ends up in the grid.
  Frm.ReadFromControl();
  EXPECT_EQ(Frm.SpinEdit5->value(), 40);
  EXPECT_EQ(Grid.GridWidth(), 40);
}

TEST_F(SetupFrmTest, GridAndSnapFieldsActOnTheControl) {
  Type(Frm.SpinEdit5, 30);
  Type(Frm.SpinEdit6, 16);
  EXPECT_EQ(Grid.GridWidth(), 30);
  EXPECT_EQ(Grid.GridHeight(), 16);
  Frm.CheckBox3->setChecked(false);
  EXPECT_FALSE(Grid.GridShow());
  Frm.CheckBox2->setChecked(true);
  EXPECT_TRUE(CAD.Snap());
  EXPECT_TRUE(Frm.SpinEdit7->isEnabled());
  Type(Frm.SpinEdit7, 7);
  EXPECT_EQ(CAD.SnapPixels(), 7);
  Frm.CheckBox2->setChecked(false);
  EXPECT_FALSE(CAD.Snap());
  EXPECT_FALSE(Frm.SpinEdit7->isEnabled());
}

// Each case builds a fresh host and form, so the message list and the snap value of 5 start clean.
// The form refuses a value above either side of the grid. A value equal to the grid passes the
// form's check, but the control keeps its old 5.
TEST_F(SetupFrmTest, SnapPixelsAreCheckedAgainstTheGrid) {
  struct Case {
    double gridW, gridH;
    int typed;
    bool refused;     // "Pixels is too many!" and the field becomes 3
    int snapPixels;   // what the control then holds
  };
  const Case cases[] = {
      {40, 10, 12, true, 3},   // taller than the grid
      {10, 40, 11, true, 3},   // wider than the grid
      {10, 10, 10, false, 5},  // passes here, but the control wants less than the grid
      {10, 10, 9, false, 9},
  };
  for (const Case& c : cases) {
    TCadHost host;
    TSetupFrm frm(&host.CAD());
    host.CAD().GridOperation()->SetGridWidth(c.gridW);
    host.CAD().GridOperation()->SetGridHeight(c.gridH);
    host.CAD().SetSnapPixels(5);
    frm.CheckBox2->setChecked(true);
    Type(frm.SpinEdit7, c.typed);
    const std::vector<std::string> expected =
        c.refused ? std::vector<std::string>{"Pixels is too many!"} : std::vector<std::string>{};
    EXPECT_EQ(host.Messages().Texts(), expected) << c.typed;
    EXPECT_EQ(frm.SpinEdit7->value(), c.refused ? 3 : c.typed) << c.typed;
    EXPECT_EQ(host.CAD().SnapPixels(), c.snapPixels) << c.typed;
  }
}

TEST_F(SetupFrmTest, ResetToThreeIsCheckedAgainOnATinyGrid) {
  // On a 2 by 2 grid the fallback value of 3 is also too many, so the check runs a second time.
  SetGrid(2, 2);
  Frm.CheckBox2->setChecked(true);
  Type(Frm.SpinEdit7, 5);
  // 5 is refused, and so is the 3 put in its place; then the field rests.
  EXPECT_EQ(Messages.Texts(), (std::vector<std::string>{"Pixels is too many!", "Pixels is too many!"}));
  EXPECT_EQ(Frm.SpinEdit7->value(), 3);
}

TEST_F(SetupFrmTest, PaperSizesSetThePageAndFillTheSizeFields) {
  const std::pair<const char*, TPageStyle> cases[] = {{"A3", A3}, {"A5", A5}, {"B3", B3}, {"B4", B4}, {"B5", B5}, {"A4", A4}};
  CAD.SetZoom(0.5);
  for (const auto& [name, style] : cases) {
    // findText keeps each choice independent of the list order. A3 comes first, so even the final
    // A4 is a change of index that fires the handler.
    Frm.ComboBox1->setCurrentIndex(Frm.ComboBox1->findText(name));
    EXPECT_EQ(CAD.PageStyle(), style) << name;
    EXPECT_EQ(Frm.SpinEdit3->value(), CAD.Width()) << name;
    EXPECT_EQ(Frm.SpinEdit4->value(), CAD.Height()) << name;
  }
  // B4 is 257 x 364 mm, at zoom 0.5 and 96 pixels per inch.
  Frm.ComboBox1->setCurrentIndex(4);
  // 257 / 25.4 × 96 × 0.5 ≈ 485.7 gives 486, and 364 / 25.4 × 96 × 0.5 ≈ 687.9 gives 688.
  EXPECT_EQ(CAD.Width(), 486);
  EXPECT_EQ(CAD.Height(), 688);
}

TEST_F(SetupFrmTest, CustomerPageFollowsTheSizeFields) {
  // Index 0 is selected first, so that moving to index 6 is an actual change. Choosing 6 alone
  // leaves the page style as it was, until a size is typed.
  Frm.ComboBox1->setCurrentIndex(0);
  const TPageStyle before = CAD.PageStyle();
  Frm.ComboBox1->setCurrentIndex(6);
  EXPECT_EQ(CAD.PageStyle(), before);
  Type(Frm.SpinEdit3, 640);
  Type(Frm.SpinEdit4, 480);
  EXPECT_EQ(CAD.Width(), 640);
  EXPECT_EQ(CAD.Height(), 480);
  EXPECT_EQ(CAD.PageStyle(), CustomerPage);
}

TEST_F(SetupFrmTest, TypedPaperTextRefillsTheSizeFields) {
  CAD.SetBounds(0, 0, 300, 200);
  // A name that is not in the list changes no page; it only refills the size fields from the
  // control's current bounds.
  Frm.ComboBox1->setEditText("Letter");
  EXPECT_EQ(Frm.SpinEdit3->value(), 300);
  EXPECT_EQ(Frm.SpinEdit4->value(), 200);
}

TEST_F(SetupFrmTest, SizeFieldsAcceptOnlyOnePixelOrMore) {
  CAD.SetBounds(0, 0, 300, 200);
  // Both 0 and -25 are below the fields' minimum. The field and the control each end at 1 pixel or
  // more.
  for (int typed : {0, -25}) {
    Type(Frm.SpinEdit3, typed);
    Type(Frm.SpinEdit4, typed);
    EXPECT_GE(Frm.SpinEdit3->value(), 1) << typed;
    EXPECT_GE(CAD.Width(), 1) << typed;
    EXPECT_GE(CAD.Height(), 1) << typed;
  }
}

TEST_F(SetupFrmTest, ColourModeRatioAndUnitActOnTheControl) {
  Frm.ColorBox1->setCurrentIndex(Frm.ColorBox1->findText("Yellow"));
  EXPECT_EQ(CAD.ColorOfBackGround(), clYellow);
  const std::pair<int, TBkBitmapMode> modes[] = {{1, Center}, {2, Tiled}, {3, Stretch}, {0, LeftTop}};
  // Each loop ends on index 0, after other indices, so every step moves the combo to a different
  // index and fires its handler. Setting the index it already has would fire nothing.
  for (const auto& [index, mode] : modes) {
    Frm.ComboBox2->setCurrentIndex(index);
    EXPECT_EQ(CAD.BkBitmapMode(), mode) << index;
  }
  Type(Frm.ratioEdit, 250);
  EXPECT_EQ(CAD.Ratio(), 1.0);  // only the button applies the ratio
  Frm.SetRatioBtn->click();
  // The field holds a percentage, so 250 / 100 gives a ratio of 2.5.
  EXPECT_DOUBLE_EQ(CAD.Ratio(), 2.5);
  const std::pair<int, TUnits> units[] = {{1, mm}, {2, pixel}, {0, inch}};
  for (const auto& [index, unit] : units) {
    Frm.unitCmb->setCurrentIndex(index);
    EXPECT_EQ(CAD.TheUNIT(), unit) << index;
  }
}

TEST_F(SetupFrmTest, BackgroundBitmapLoadsFromTheDialogAndClears) {
  TFileDialogScript dialogs;
  dialogs.Answers = {kGoodBmp};
  Frm.BitBtn1->click();
  ASSERT_EQ(dialogs.Requests.size(), 1u);
  // The filter uses the pipe-separated form: a description, then the pattern.
  EXPECT_EQ(dialogs.Requests[0].Options.Filter, "Bitmaps (*.bmp)|*.bmp");
  ASSERT_FALSE(CAD.BkBitmap()->Empty());
  EXPECT_EQ(CAD.BkBitmap()->PixelFormat(), pf24bit);
  EXPECT_EQ(CAD.BkBitmap()->Width(), 127);
  ASSERT_FALSE(Frm.Image1->pixmap().isNull());
  Frm.BitBtn2->click();
  EXPECT_TRUE(CAD.BkBitmap()->Empty());
  EXPECT_FALSE(Frm.Image1->pixmap().isNull());  // the picture keeps the old bitmap
}

TEST_F(SetupFrmTest, ClickOnThePictureAlsoAsksForABitmap) {
  TFileDialogScript dialogs;  // cancelled
  Frm.show();
  TMouseDriver mouse;
  mouse.Click(Frm.Image1, 2, 2);
  EXPECT_EQ(dialogs.Requests.size(), 1u);
  EXPECT_TRUE(CAD.BkBitmap()->Empty());
  Frm.close();
}

TEST_F(SetupFrmTest, AnUnloadableBitmapReportsTheErrorAndKeepsTheBackground) {
  // This good load sets the width to 127, the value that must survive both failed loads below.
  Frm.LoadBackground(kGoodBmp);
  TFileDialogScript dialogs;
  dialogs.Answers = {kBadBmp, FIXTURES_DIR "/no-such-file.bmp"};
  Frm.BitBtn1->click();
  Frm.BitBtn1->click();
  // The bad file and the missing file each give one reported error, while the background stays as
  // it was.
  EXPECT_EQ(Messages.Calls.size(), 2u);  // the loader's errors, through the default handler
  EXPECT_EQ(CAD.BkBitmap()->Width(), 127);
  // Called directly rather than through the button, the same bad file throws instead of being
  // reported.
  EXPECT_THROW(Frm.LoadBackground(kBadBmp), std::exception);
}

}  // namespace

namespace {

TEST_F(SetupFrmTest, ShownWindowKeepsItsSizeAlsoWithALargePicture) {
  Frm.show();
  QApplication::processEvents();
  EXPECT_EQ(Frm.size(), QSize(345, 510));
  EXPECT_LE(Frm.minimumSizeHint().height(), 510);
  // A picture larger than its panel is shrunk into it, not the window grown round it.
  QImage big(900, 700, QImage::Format_RGB32);
  big.fill(Qt::blue);
  // 900 by 700 is larger than the whole 345 by 510 window.
  Frm.Image1->setPixmap(QPixmap::fromImage(big));
  QApplication::processEvents();
  EXPECT_EQ(Frm.size(), QSize(345, 510));
  Frm.close();
}

}  // namespace
