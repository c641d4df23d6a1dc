// The database navigator as a widget over a real table: which buttons are
// enabled where, what each press does, the delete question, and the click
// event after the action.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data/DBCtrls.h"
#include "components/Services.h"

namespace {

// Each test gets a fresh SQLite file in a temporary folder with table "t" holding a, b and c, the
// cursor on a, and a navigator linked through a data source; members are destroyed in reverse
// order, so the navigator and source go before the table and the folder.
class Navigator : public ::testing::Test {
 protected:
  Navigator() {
    table.DatabaseName = dir.filePath("nav.db").toStdString();
    table.TableName = "t";
    table.FieldDefs = {{"Name", ftString, 20}};
    table.CreateTable();
    table.Open();
    for (const char* n : {"a", "b", "c"}) {
      table.Insert();
      table.FieldByName("Name")->SetAsString(n);
      table.Post();
    }
    table.First();
    source.SetDataSet(&table);
    nav.SetDataSource(&source);
    // Records each button the navigator reports after its action, so tests can tell which presses
    // actually ran.
    nav.OnClick = [this](TObject*, TNavigateBtn b) { clicks.push_back(b); };
  }
  std::string Enabled() const {
    std::string s;
    // One character per button in TNavigateBtn order, '1' for enabled, giving strings such as
    // "0011111001".
    for (int i = 0; i < kNavigateButtonCount; ++i) s += nav.Buttons(TNavigateBtn(i))->isEnabled() ? '1' : '0';
    return s;
  }
  std::string Name() const { return table.FieldByName("Name")->AsString(); }

  QTemporaryDir dir;
  TTable table;
  TDataSource source;
  TDBNavigator nav;
  std::vector<TNavigateBtn> clicks;
  TMessageRecorder messages;
};

TEST_F(Navigator, ButtonsFollowThePositionAndTheState) {
  // Order: first prior next last insert delete edit post cancel refresh.
  struct Step {
    TNavigateBtn press;
    const char* enabled;
    const char* name;
  } steps[] = {
      {nbFirst, "0011111001", "a"}, {nbNext, "1111111001", "b"},   {nbLast, "1100111001", "c"},
      {nbEdit, "1100110111", "c"},  {nbCancel, "1100111001", "c"}, {nbPrior, "1111111001", "b"},
      {nbInsert, "1111110111", ""}, {nbCancel, "1111111001", "b"}, {nbRefresh, "1111111001", "b"},
  };
  int i = 0;
  for (const Step& s : steps) {
    // Each press is checked against the enabled pattern and the current Name; Edit on c gives
    // "1100110111", so Edit turns off while Post and Cancel turn on, and Insert shows an empty
    // Name on the new record.
    nav.Buttons(s.press)->click();
    EXPECT_EQ(Enabled(), s.enabled) << "step " << i;
    EXPECT_EQ(Name(), s.name) << "step " << i;
    ++i;
  }
  // First is disabled on the first record: that press does nothing at all.
  const std::vector<TNavigateBtn> done{nbNext, nbLast, nbEdit, nbCancel, nbPrior, nbInsert, nbCancel, nbRefresh};
  EXPECT_EQ(clicks, done);
}

TEST_F(Navigator, EverythingIsDisabledWithoutAnOpenTable) {
  table.Close();
  // Closing the table turns every button off; reopening returns to the pattern for the first
  // record.
  EXPECT_EQ(Enabled(), "0000000000");
  table.Open();
  EXPECT_EQ(Enabled(), "0011111001");
  TDBNavigator unlinked;
  EXPECT_FALSE(unlinked.Buttons(nbNext)->isEnabled());
  // A navigator with no data source must take a direct BtnClick without throwing.
  unlinked.BtnClick(nbNext);  // nothing to move
}

TEST_F(Navigator, DeleteAsksFirstAndKeepsTheRecordOnCancel) {
  table.Next();
  messages.Answers = {mrCancel, mrOk};
  // The first answer, mrCancel, keeps all three records; the second, mrOk, deletes b and the
  // cursor moves on to c.
  nav.Buttons(nbDelete)->click();
  EXPECT_EQ(table.RecordCount(), 3);
  nav.Buttons(nbDelete)->click();
  EXPECT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(Name(), "c");
  ASSERT_EQ(messages.Calls.size(), 2u);
  EXPECT_EQ(messages.Calls[0].Text, "Delete record?");
  EXPECT_EQ(messages.Calls[0].DlgType, mtConfirmation);
  // With ConfirmDelete off the record goes without a further question, so the call count stays at
  // two.
  nav.ConfirmDelete = false;
  nav.Buttons(nbDelete)->click();
  EXPECT_EQ(table.RecordCount(), 1);
  EXPECT_EQ(messages.Calls.size(), 2u);
}

TEST_F(Navigator, ATableErrorReachesTheDefaultHandlerAndNoClickFollows) {
  table.Close();
  table.ReadOnly = false;
  // A button pressed through code on a closed table: the error is shown.
  nav.Buttons(nbNext)->setEnabled(true);
  // The forced press reaches the closed table; the error is reported through the message recorder
  // with text containing "closed", and OnClick is not raised.
  nav.Buttons(nbNext)->click();
  EXPECT_TRUE(clicks.empty());
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_NE(messages.Calls[0].Text.find("closed"), std::string::npos);
}

TEST_F(Navigator, HiddenButtonsLeaveTheRowToTheOthers) {
  nav.resize(240, 25);
  nav.SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbRefresh});
  EXPECT_TRUE(nav.Buttons(nbPost)->isHidden());
  EXPECT_TRUE(nav.Buttons(nbCancel)->isHidden());
  // 240 pixels over the eight visible buttons gives 30 each, so the eighth, Refresh, starts at
  // 210.
  EXPECT_EQ(nav.Buttons(nbFirst)->geometry(), QRect(0, 0, 30, 25));
  EXPECT_EQ(nav.Buttons(nbRefresh)->geometry(), QRect(210, 0, 30, 25));
  EXPECT_EQ(nav.Buttons(nbInsert)->toolTip().toStdString(), "Insert record");
}

TEST_F(Navigator, ASourceGoingFirstLeavesTheNavigatorUnlinked) {
  {
    TDataSource temporary;
    temporary.SetDataSet(&table);
    nav.SetDataSource(&temporary);
    EXPECT_TRUE(nav.Buttons(nbNext)->isEnabled());
  }
  // Destroying the source clears the navigator's link and disables its buttons.
  EXPECT_EQ(nav.DataSource(), nullptr);
  EXPECT_FALSE(nav.Buttons(nbNext)->isEnabled());
}

}  // namespace
