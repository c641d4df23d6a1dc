// Leaving a row by Tab or Shift+Tab: the typed text is checked on the way out,
// as when the row is left any other way.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "InspectorFixture.h"
#include "PropListFixtures.h"

namespace {

TEST(InspectorTab, LeavingARowByTabChecksItsText) {
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool forward;
  } cases[] = {{"Tab", Qt::Key_Tab, Qt::NoModifier, true}, {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMessageRecorder messages;
    TSampleForm form;
    auto* sample = new TSample(&form);
    sample->SetName("Sample1");
    // Widgets on both sides of the inspector in the window's Tab order.
    auto* before = new QLineEdit();
    TTreeHost host(sample, &form);
    before->setParent(&host.window);
    before->setGeometry(0, 205, 100, 20);
    before->show();
    auto* after = new QLineEdit(&host.window);
    after->setGeometry(110, 205, 100, 20);
    after->show();
    QWidget::setTabOrder(before, host.inspector);
    QWidget::setTabOrder(host.inspector->Edit(), after);
    TSteppingInspector& insp = *host.inspector;
    host.Select("Count");
    insp.FocusEditor();
    ASSERT_EQ(QApplication::focusWidget(), insp.Edit());
    const std::string stored = insp.GetValue(insp.CurrentRow());

    insp.Edit()->selectAll();
    host.Type("xyz");
    host.Key(c.key, c.modifiers);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Invalid property value."}));
    EXPECT_EQ(insp.Edit()->text().toStdString(), stored) << "the row shows a value not stored";
    EXPECT_EQ(QApplication::focusWidget(), insp.Edit());
    EXPECT_EQ(insp.GetValue(insp.CurrentRow()), stored);

    // Taken: stored, and the keyboard moves on; the control does not hand it back.
    insp.Edit()->selectAll();
    host.Type("42");
    host.Key(c.key, c.modifiers);
    EXPECT_EQ(sample->Count(), 42);
    EXPECT_EQ(messages.Calls.size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), c.forward ? after : before);

    // Untouched text is not written again on the way out.
    const int writes = host.writes;
    insp.FocusEditor();
    host.Key(c.key, c.modifiers);
    EXPECT_EQ(host.writes, writes);
  }
}

}  // namespace
