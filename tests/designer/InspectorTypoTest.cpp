// A value the inspector window refuses is reported once; the designer goes on and
// the row keeps the stored value, however the user leaves the row afterwards.
#include <QApplication>
#include <QKeyEvent>

#include "CADInspUnit.h"
#include "CompInsp.h"
#include "DesignerFixture.h"
#include "InspEditors.h"
#include "io/TextUtils.h"

namespace {

class InspectorTypoTest : public DesignerTest {
 protected:
  TComponentInspector& Insp() { return *CADInspFrm->ComponentInspector1; }
  int Row(const std::string& name) {
    for (int i = 0; i < Insp().ItemCount(); ++i)
      if (TProperty* p = Insp().GetProperty(i); p && p->Name() == name && p->Level() == 0) return i;
    return -1;
  }
  void Key(QWidget* target, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
  }
  void TypeInto(int row, const char* text) {
    Insp().SetItemIndex(row);
    Insp().FocusEditor();
    Insp().Edit()->selectAll();
    for (const char* c = text; *c; ++c) Key(Insp().Edit(), 0, QString(QChar(*c)));
  }
  // The user comes back to the inspector window: the window manager activates it
  // (which asks the main window to sync it), then the click lands on a row.
  void ClickRowAfterActivation(int row) {
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(CADInspFrm, &activate);
    const TRect r = Insp().ItemRect(row);
    mouse.Click(&Insp(), 20, (r.Top + r.Bottom) / 2);
    QApplication::processEvents();
  }
  int Refusals() const {
    int n = 0;
    for (const std::string& t : messages.Texts()) n += t == "Invalid property value.";
    return n;
  }
};

TEST_F(InspectorTypoTest, ATypoConfirmedWithEnterIsReportedOnceAndTheRowShowsTheStoredValue) {
  TMyShape* box = cad->GetShapeByNumber(AddRect(100, 100, 220, 180));
  cad->SelectShapeByNumber(box->Number, true);
  frm->wndInspector->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(CADInspFrm->isVisible());
  ASSERT_EQ(CADInspFrm->Instance(), box);
  const int row = Row("LogHeight");
  ASSERT_GE(row, 0);
  const std::string stored = Insp().GetValue(row);

  TypeInto(row, "abc");
  Key(Insp().Edit(), Qt::Key_Return);
  EXPECT_EQ(Refusals(), 1);
  ClickRowAfterActivation(row + 1);
  ClickRowAfterActivation(row);
  EXPECT_EQ(Refusals(), 1);
  EXPECT_EQ(Insp().GetValue(Row("LogHeight")), stored);
  EXPECT_EQ(FromQString(Insp().Edit()->text()), stored);
  EXPECT_TRUE(frm->isVisible());
}

TEST_F(InspectorTypoTest, ATypoLeftByClickingThePageIsReportedOnce) {
  cad->ClearSelection();
  frm->wndInspector->trigger();
  QApplication::processEvents();
  ASSERT_EQ(CADInspFrm->Instance(), cad);
  const int row = Row("CrossLine");
  ASSERT_GE(row, 0);
  const std::string stored = Insp().GetValue(row);

  TypeInto(row, "xyz");
  // A click on an empty spot of the page, then back to the inspector: coming
  // back points it at the control again, which offers the pending text once.
  mouse.Click(cad, 30, 30);
  ClickRowAfterActivation(row + 1);
  EXPECT_EQ(Refusals(), 1);
  ClickRowAfterActivation(row);
  EXPECT_EQ(Refusals(), 1);
  EXPECT_EQ(Insp().GetValue(Row("CrossLine")), stored);
  EXPECT_TRUE(frm->isVisible());
}

}  // namespace
