// The link-line example window, driven headless against the library its build
// writes: the four steps and their messages, the tabs that refuse clicks, the
// motion of the two blocks with the link line's ends staying on them, removal,
// and libraries that are missing or damaged.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTabBar>
#include <QTemporaryDir>
#include <cmath>

#include "DemoLibrary.h"
#include "MouseDriver.h"
#include "components/Services.h"
#include "linkline/Unit1.h"
#include "links/LinkLine.h"

namespace {

using namespace Brivane;

class BrivaneForm : public ::testing::Test {
 protected:
  // The form is constructed before this body runs, so the library file is written and named only
  // afterwards. The form is published through the global Form1, which the destructor clears.
  BrivaneForm() {
    library = dir.filePath(kDemoLibraryFileName).toStdString();
    EXPECT_TRUE(WriteDemoLibrary(library));
    form.LibraryFileName = library;
    Form1 = &form;
    form.show();
  }
  ~BrivaneForm() override { Form1 = nullptr; }

  TMyCAD& Cad() { return *form.MyCAD1; }
  int Page() const { return form.PageControl1->currentIndex(); }
  // Looks the shape up by name. The result is null both when no such shape exists and when that
  // shape is not a link line; the removal test relies on the null.
  TMyLinkLine* Link() { return dynamic_cast<TMyLinkLine*>(Cad().GetShapeByName("LinkLineShape")); }
  void WriteLibraryBytes(const QByteArray& bytes) {
    QFile file(QString::fromStdString(library));
    // A failed open ends only this helper, not the calling test, because gtest's fatal assertions
    // return from the function that holds them.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  QByteArray LibraryBytes() {
    QFile file(QString::fromStdString(library));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }
  // Steps one to three, up to the running timer.
  void RunToStepFour() {
    // Each action comes before its Next click, because Next refuses a step that is not done.
    form.Step1LoadShapes->click();
    form.Step1Next->click();
    form.Createlinkline->click();
    form.Step2Next->click();
    form.rotatemoveBtn->click();
    form.Step3Next->click();
  }
  // The screen point of a shape's link point Index.
  static TMyPoint LinkPointOf(TMyShape* Shape, int Index) {
    TMyPoint p;
    Shape->GetScreenLinkPoint(Index, p);
    return p;
  }

  // Destruction runs in reverse order: form first, then the recorder, then the temporary directory
  // with the library in it.
  QTemporaryDir dir;
  std::string library;
  TMessageRecorder messages;
  TForm1 form;
};

TEST_F(BrivaneForm, WindowHoldsTheStepsTheDrawingAndAStoppedTimer) {
  EXPECT_EQ(form.windowTitle().toStdString(), "Form1");
  // The layout is checked against fixed numbers. The timer is set to 50 ms but stays stopped until
  // step three. Direction, a global of the unit, starts at 1.
  EXPECT_EQ(form.size(), QSize(568, 512));
  EXPECT_EQ(form.font().family().toStdString(), "Arial Narrow");
  const char* pages[] = {"1.Load UserDefineShape", "2.Create Link line", "3.Rotate && Move", "4.Remove the link line"};
  ASSERT_EQ(form.PageControl1->count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(form.PageControl1->tabText(i).toStdString(), pages[i]);
  const std::pair<QPushButton*, const char*> buttons[] = {
      {form.Step1LoadShapes, "Load UserDefine Shapes"},
      {form.Step1Next, "Next"},
      {form.Createlinkline, "Create link line between them"},
      {form.rotatemoveBtn, "Rotate and move them"},
      {form.RemovetheLinkLine, "Remove LinkLine"},
  };
  for (const auto& [button, text] : buttons) EXPECT_EQ(button->text().toStdString(), text);
  EXPECT_EQ(form.PageControl2->tabPosition(), QTabWidget::East);
  EXPECT_EQ(form.PageControl2->tabText(0).toStdString(), "Show");
  EXPECT_EQ(form.PageControl2->tabText(1).toStdString(), "Help");
  EXPECT_FALSE(form.Memo1->toPlainText().isEmpty());
  EXPECT_EQ(Cad().Width(), 401);
  EXPECT_EQ(Cad().Height(), 299);
  EXPECT_EQ(Cad().ColorOfHot(), clGreen);
  EXPECT_EQ(Cad().PageWidth(), 106u);
  EXPECT_EQ(Cad().PageHeight(), 79u);
  EXPECT_EQ(Cad().PageStyle(), CustomerPage);
  EXPECT_EQ(form.Timer1->interval(), 50);
  EXPECT_FALSE(form.Timer1->isActive());
  EXPECT_EQ(Direction, 1);
  // Only the last 16 characters are compared, because the directory part of the path differs on
  // every run.
  EXPECT_EQ(form.LibraryFileName.substr(form.LibraryFileName.size() - 16), "/demolibqv.a.lib");
}

TEST_F(BrivaneForm, NextRefusesEachStepUntilItIsDone) {
  struct Step {
    QPushButton* next;
    QPushButton* doIt;
    const char* refusal;
    int page;
  } steps[] = {
      {form.Step1Next, form.Step1LoadShapes, "Please load shape first", 1},
      {form.Step2Next, form.Createlinkline, "Please create link line shape !", 2},
      {form.Step3Next, form.rotatemoveBtn, "Please press rotate and move button", 3},
  };
  // Steps run in order on one form. Each Next is first clicked with its step undone and must stay
  // on the page with exactly its refusal message. After the action is done, Next moves to page 1,
  // 2 or 3.
  for (const Step& s : steps) {
    const int page = Page();
    messages.Calls.clear();
    s.next->click();
    EXPECT_EQ(Page(), page);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{s.refusal});
    s.doIt->click();
    s.next->click();
    EXPECT_EQ(Page(), s.page);
  }
}

TEST_F(BrivaneForm, TabsRefuseClicksAndKeys) {
  QTabBar* tabs = form.PageControl1->tabBar();
  TMouseDriver mouse;
  for (int i = 1; i < 4; ++i) {
    // Tabs 1 to 3 are clicked at their centres, and Ctrl+Tab is then sent straight to the tab
    // widget. The page must stay 0 every time, so only the Next buttons move the wizard.
    mouse.Click(tabs, tabs->tabRect(i).center().x(), tabs->tabRect(i).center().y());
    EXPECT_EQ(Page(), 0);
  }
  QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
  QCoreApplication::sendEvent(form.PageControl1, &ctrlTab);
  EXPECT_EQ(Page(), 0);
}

TEST_F(BrivaneForm, LoadingPlacesBothBlocksOnceCentredWhereAsked) {
  form.Step1LoadShapes->click();
  ASSERT_NE(form.LogoShape, nullptr);
  ASSERT_NE(form.LinkedShape, nullptr);
  EXPECT_EQ(form.LogoShape->ClassName(), "TMyCombine");
  EXPECT_EQ(form.LinkedShape->ClassName(), "TMyCombine");
  EXPECT_EQ(form.LogoShape->GetLinkPointCount(), 3);
  EXPECT_EQ(form.LinkedShape->GetLinkPointCount(), 2);
  const struct {
    TMyShape* shape;
    float x, y;
  } centres[] = {{form.LogoShape, 200, 30}, {form.LinkedShape, 198, 200}};
  for (const auto& c : centres) {
    TMyPoint centre;
    // Bounds point 4 is read as the centre. The logo must sit at (200, 30) and the badge at (198,
    // 200), each within a pixel.
    c.shape->GetBoundsPoint(4, centre);
    EXPECT_NEAR(centre.X, c.x, 1.0);
    EXPECT_NEAR(centre.Y, c.y, 1.0);
  }
  const int count = Cad().GetShapeCount();
  // A second load must show only the already-loaded message and add no shapes.
  form.Step1LoadShapes->click();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Shape has been loaded!"});
  EXPECT_EQ(Cad().GetShapeCount(), count);
}

TEST_F(BrivaneForm, TheLinkLineJoinsTheFirstConnectionPointsOnce) {
  form.Step1LoadShapes->click();
  form.Createlinkline->click();
  TMyLinkLine* link = Link();
  ASSERT_NE(link, nullptr);
  // Both ends use link point 0. A second click must report, verbatim, that the link exists, and
  // must add nothing.
  EXPECT_EQ(link->StartShapeIndex(), form.LogoShape->ListIndex);
  EXPECT_EQ(link->StartLinkPointIndex(), 0);
  EXPECT_EQ(link->EndShapeIndex(), form.LinkedShape->ListIndex);
  EXPECT_EQ(link->EndLinkPointIndex(), 0);
  const int count = Cad().GetShapeCount();
  form.Createlinkline->click();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"LinkLine Shape gas been created!"});
  EXPECT_EQ(Cad().GetShapeCount(), count);
}

TEST_F(BrivaneForm, TicksSwingTheLogoBetweenTheBordersAndTurnTheBadgeWithTheLinkFollowing) {
  RunToStepFour();
  ASSERT_EQ(Page(), 3);
  TMyShape* logo = form.LogoShape;
  TMyShape* badge = form.LinkedShape;
  TMyLinkLine* link = Link();
  ASSERT_NE(link, nullptr);
  TMyPoint lt0;
  logo->GetLeftTop(lt0);
  bool sawRight = false, sawLeft = false;
  const int width = Cad().Width();
  for (int tick = 1; tick <= 600; ++tick) {
    TMyPoint before;
    logo->GetLeftTop(before);
    // The timer slot is called directly 600 times instead of waiting for the timer, which keeps
    // the run deterministic. Each tick must move the logo's left edge by exactly 2 along x and
    // leave its y unchanged.
    form.Timer1Timer();
    TMyPoint lt, rb;
    logo->GetLeftTop(lt);
    logo->GetRightBottom(rb);
    ASSERT_NEAR(std::fabs(lt.X - before.X), 2.0, 1e-3) << "tick " << tick;
    ASSERT_FLOAT_EQ(lt.Y, lt0.Y) << "tick " << tick;
    // Right up to the control's width, left until more than 2 beyond the border.
    ASSERT_LE(rb.X, width + 1e-3) << "tick " << tick;
    ASSERT_GE(lt.X, -4 - 1e-3) << "tick " << tick;
    // These two flags prove the swing reached both turning points within the 600 ticks, not just
    // one of them.
    sawRight |= rb.X > width - 2;
    sawLeft |= lt.X < -2;
    // The link line's ends stay on the first connection points of both blocks.
    ASSERT_GE(link->GetPointCount(), 2);
    // After every tick, both ends of the link line must lie within a pixel of link point 0 of
    // their block.
    const TMyPoint start = LinkPointOf(logo, 0), end = LinkPointOf(badge, 0);
    TMyPoint first, last;
    link->GetScreenPoint(0, first);
    link->GetScreenPoint(link->GetPointCount() - 1, last);
    ASSERT_NEAR(first.X, start.X, 1.0) << "tick " << tick;
    ASSERT_NEAR(first.Y, start.Y, 1.0) << "tick " << tick;
    ASSERT_NEAR(last.X, end.X, 1.0) << "tick " << tick;
    ASSERT_NEAR(last.Y, end.Y, 1.0) << "tick " << tick;
  }
  EXPECT_TRUE(sawRight);
  EXPECT_TRUE(sawLeft);
  // 600 turns of 2 degrees: the badge has gone round three and a third times.
  const TMyPoint top = LinkPointOf(badge, 0);
  TMyPoint centre;
  badge->GetBoundsPoint(4, centre);
  // 600 ticks × 2 degrees = 1200 degrees, which is three full turns plus 120 degrees, or 2π/3. The
  // expected angle is therefore -π/2 + 2π/3, assuming the point starts straight up in screen
  // coordinates, where y grows downwards. The tolerance is 0.05 radians.
  EXPECT_NEAR(std::atan2(top.Y - centre.Y, top.X - centre.X), -M_PI / 2 + 2 * M_PI / 3, 0.05);
}

TEST_F(BrivaneForm, RemoveStopsTheMotionDeletesTheLinkAndRepaints) {
  RunToStepFour();
  TMyLinkLine* link = Link();
  ASSERT_NE(link, nullptr);
  // The stretch between the blocks that only the link line covers.
  TArrMyShape only{link};
  const TMyRect box = Cad().GetShapesScreenBounds(only);
  // The link's screen box is widened by 3 pixels on the left and 4 on the right, and trimmed by 4
  // at the top and 4 at the bottom. This leaves out the blocks at the ends and keeps only the
  // line's middle; the height check makes sure enough of it is left.
  const QRect between(std::lround(box.Left) - 3, std::lround(box.Top) + 4, std::lround(box.Right - box.Left) + 7,
                      std::lround(box.Bottom - box.Top) - 8);
  ASSERT_GT(between.height(), 20);
  auto stretch = [&] { return Cad().FrontImage().copy(between).convertToFormat(QImage::Format_RGB888); };
  Cad().Repaint();
  const QImage withLink = stretch();
  const int count = Cad().GetShapeCount();
  form.RemovetheLinkLine->click();
  // Removal must stop the timer, delete the link line and lower the shape count by exactly one.
  EXPECT_FALSE(form.Timer1->isActive());
  EXPECT_EQ(Link(), nullptr);
  EXPECT_EQ(Cad().GetShapeCount(), count - 1);
  // The pending repaint alone brings the screen up to date.
  Cad().Update();
  const QImage shown = stretch();
  // Update alone must already show the change. A full Repaint afterwards must give the same
  // pixels, so nothing stale remains.
  EXPECT_NE(shown, withLink);
  Cad().Repaint();
  EXPECT_EQ(shown, stretch());
  // A second removal finds no link: the shape count is unchanged and no message is shown at all.
  form.RemovetheLinkLine->click();
  EXPECT_EQ(Cad().GetShapeCount(), count - 1);
  EXPECT_TRUE(messages.Calls.empty());
}

TEST_F(BrivaneForm, AMissingOrDamagedLibraryLeavesTheWizardOnItsFirstStep) {
  const QByteArray good = LibraryBytes();
  const struct {
    const char* what;
    QByteArray bytes;
    bool exists;
  } cases[] = {
      {"missing", {}, false},
      {"empty", QByteArray(), true},
      {"signature only", QByteArray("QIRNLIBX.j"), true},
      {"cut in the first entry", good.left(60), true},
      {"cut in the second entry", good.left(good.size() - 30), true},
      {"noise", QByteArray(500, '\x7f'), true},
      {"huge payload size",
       QByteArray("QIRNLIBX.j\x0b"
                  "companylogo\xff\xff\xff\x7f",
                  26),
       true},
  };
  for (const auto& c : cases) {
    if (c.exists)
      WriteLibraryBytes(c.bytes);
    else
      QFile::remove(QString::fromStdString(library));
    messages.Calls.clear();
    form.Step1LoadShapes->click();
    EXPECT_EQ(Cad().GetShapeCount(), 0) << c.what;
    EXPECT_EQ(form.LibManager, nullptr) << c.what;
    EXPECT_EQ(form.LogoShape, nullptr) << c.what;
    EXPECT_EQ(form.LinkedShape, nullptr) << c.what;
    form.Step1Next->click();
    EXPECT_EQ(Page(), 0) << c.what;
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Please load shape first"}) << c.what;
  }
  // The good library loads afterwards as if nothing had happened.
  WriteLibraryBytes(good);
  form.Step1LoadShapes->click();
  // The good library must load after every failure, which proves the failed loads left no state
  // that blocks it.
  EXPECT_NE(form.LibManager, nullptr);
  EXPECT_GT(Cad().GetShapeCount(), 0);
}

}  // namespace
