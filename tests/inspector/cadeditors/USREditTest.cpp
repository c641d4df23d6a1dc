/*
 * Drives the user-data key/value editor and the string-list editor by scripting their modal
 * dialogs. Each case builds its data and queues TModalScript handlers, which answer the dialogs as
 * they open: the key/value form first, then each add form that its Add, Insert or Edit button
 * opens. It then calls EditUserDataProperty or EditStringsProperty and checks the returned bool,
 * the resulting pairs or lines, the messages caught by TMessageRecorder and the titles of the
 * dialogs that opened. Press, Type, Pairs and Select shorten the button clicks, the add-form
 * answers, the data setup and the row selection.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "CadPropEdit.h"
#include "components/Services.h"
#include "USREdit.h"
#include "USRKeyAdd.h"
#include "dialogs/StrsEdit.h"
#include "document/UserData.h"

namespace {

// Reads the result right after the click. A refused OK leaves the dialog open, so the result stays
// mrNone instead of becoming mrOk.
int Press(QDialog& dialog, QPushButton* button) {
  button->click();
  return dialog.result();
}

// Answers the add form with the given texts and OK.
TModalHandler Type(const std::string& key, const std::string& value) {
  // Captures key and value by copy, because the handler runs later, when the add form opens, after
  // Type's arguments are gone.
  return [=](QDialog& d) {
    auto& add = dynamic_cast<TUserKeyAddFrm&>(d);
    add.KeyEdit->setText(QString::fromStdString(key));
    add.ValueEdit->setText(QString::fromStdString(value));
    return Press(add, add.btnOK);
  };
}

TUserData Pairs(std::initializer_list<TUserDataRecord> pairs) {
  TUserData data;
  // Adds the pairs in the given order, and that order is the row order the editor form shows.
  for (const auto& p : pairs) data.Add(p.Key, p.Value);
  return data;
}

// A negative row clears the selection; this is how the "select first" message is reached.
void Select(TUserKeyFrm& form, int row) {
  if (row < 0) form.lvKeyValue->clearSelection();
  else form.lvKeyValue->selectRow(row);
}

TEST(UserDataEditor, FormsHaveTheirCaptionsAndControls) {
  TUserKeyFrm form;
  EXPECT_EQ(form.windowTitle().toStdString(), "Key and Value Editor");
  // The form has no close button, so OK and Cancel are the only ways out.
  EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(form.lvKeyValue->columnCount(), 2);
  EXPECT_EQ(form.lvKeyValue->horizontalHeaderItem(0)->text(), "Key");
  EXPECT_EQ(form.lvKeyValue->horizontalHeaderItem(1)->text(), "Value");
  EXPECT_EQ(form.lvKeyValue->columnWidth(0), 104);
  EXPECT_EQ(form.lvKeyValue->columnWidth(1), 104);
  EXPECT_TRUE(form.lvKeyValue->showGrid());
  EXPECT_EQ(form.lvKeyValue->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(form.lvKeyValue->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(form.lvKeyValue->x(), 0);
  const std::pair<QPushButton*, const char*> buttons[] = {{form.btnAdd, "Add"},     {form.btnInsert, "Insert"},
                                                          {form.btnEdit, "Edit"},   {form.btnDelete, "Delete"},
                                                          {form.btnOK, "OK"},       {form.btnCancel, "Cancel"}};
  for (const auto& [button, caption] : buttons) {
    EXPECT_EQ(button->text().toStdString(), caption);
    // Every button must lie right of the table's right edge.
    EXPECT_GT(button->x(), form.lvKeyValue->geometry().right()) << caption;
  }
  EXPECT_TRUE(form.btnOK->isDefault());

  TUserKeyAddFrm add;
  EXPECT_EQ(add.windowTitle().toStdString(), "Add key and value");
  EXPECT_EQ(add.lblKey->text(), "Key");
  EXPECT_EQ(add.lblValue->text(), "Value");
  EXPECT_TRUE(add.btnOK->isDefault());
  EXPECT_EQ(add.btnCancel->text(), "Cancel");
}

// Traced: a,b; Add appends c=3 with the blanks trimmed, giving a,b,c; with row 1 (b) selected,
// Insert puts x before it, giving a,x,b,c; Edit on row 0 gives A=one; row 2 is b again, and Delete
// removes it, leaving A,x,c.
TEST(UserDataEditor, AddInsertEditAndDeleteWorkOnTheRows) {
  TUserData data = Pairs({{"a", "1"}, {"b", "2"}});
  TModalScript script{[](QDialog& d) {
                        auto& form = dynamic_cast<TUserKeyFrm&>(d);
                        form.btnAdd->click();        // c=3 at the end, blanks trimmed
                        Select(form, 1);
                        form.btnInsert->click();     // x before b
                        Select(form, 0);
                        form.btnEdit->click();       // a becomes A=one
                        Select(form, 2);
                        form.btnDelete->click();     // b goes, no question
                        return Press(form, form.btnOK);
                      },
                      Type("  c  ", "  3 "), Type("x", "9"), [](QDialog& d) {
                        auto& add = dynamic_cast<TUserKeyAddFrm&>(d);
                        EXPECT_EQ(add.KeyEdit->text(), "a");
                        EXPECT_EQ(add.ValueEdit->text(), "1");
                        add.KeyEdit->setText("A");
                        add.ValueEdit->setText("one");
                        return Press(add, add.btnOK);
                      }};
  EXPECT_TRUE(EditUserDataProperty(data));
  EXPECT_EQ(data.Items, (TArrUserDataRecord{{"A", "one"}, {"x", "9"}, {"c", "3"}}));
  // Edit opens the same form, under the same title, as Add and Insert.
  EXPECT_EQ(script.Titles, (std::vector<std::string>{"Key and Value Editor", "Add key and value", "Add key and value",
                                                     "Add key and value"}));
}

// which picks Insert, Edit and Delete in turn. With nothing selected, each shows one message,
// opens no add form and leaves the single row.
TEST(UserDataEditor, WithoutASelectedRowInsertEditAndDeleteOnlyAsk) {
  for (int which = 0; which < 3; ++which) {
    TUserData data = Pairs({{"a", "1"}});
    TMessageRecorder messages;
    TModalScript script{[which](QDialog& d) {
      auto& form = dynamic_cast<TUserKeyFrm&>(d);
      Select(form, -1);
      QPushButton* buttons[] = {form.btnInsert, form.btnEdit, form.btnDelete};
      buttons[which]->click();
      EXPECT_EQ(form.lvKeyValue->rowCount(), 1);
      return Press(form, form.btnOK);
    }};
    EXPECT_TRUE(EditUserDataProperty(data));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Please select the Key/Value first."});
    EXPECT_EQ(script.Titles.size(), 1u) << "no add form opens";
    EXPECT_EQ(data.Items, (TArrUserDataRecord{{"a", "1"}}));
  }
}

// The changes made in the form (an added n=v, a cancelled edit, a delete) all go when the form is
// cancelled. The call returns false, and data keeps its two original pairs.
TEST(UserDataEditor, CancelAnywhereLeavesThePairsUntouched) {
  TUserData data = Pairs({{"a", "1"}, {"b", "2"}});
  TModalScript script{[](QDialog& d) {
                        auto& form = dynamic_cast<TUserKeyFrm&>(d);
                        form.btnAdd->click();
                        Select(form, 0);
                        form.btnEdit->click();  // cancelled: the row stays
                        EXPECT_EQ(form.Pairs(), (TArrUserDataRecord{{"a", "1"}, {"b", "2"}, {"n", "v"}}));
                        form.btnDelete->click();
                        return Press(form, form.btnCancel);
                      },
                      Type("n", "v"), [](QDialog& d) {
                        auto& add = dynamic_cast<TUserKeyAddFrm&>(d);
                        add.KeyEdit->setText("zzz");
                        return Press(add, add.btnCancel);
                      }};
  EXPECT_FALSE(EditUserDataProperty(data));
  EXPECT_EQ(data.Items, (TArrUserDataRecord{{"a", "1"}, {"b", "2"}}));
}

// " b " is trimmed to "b" and so collides with an existing key. In the edit case row 0 (a) is
// being edited and "b" belongs to row 1, so the key collides too. The first OK gives mrNone, then
// "fresh" is taken with mrOk. Edit replaces a in place, leaving fresh,b.
TEST(UserDataEditor, ADuplicateKeyIsRefusedAndTheAddFormStaysOpen) {
  struct Case {
    const char* Button;
    const char* Typed;  // refused first, then "fresh" is typed
  };
  const Case cases[] = {{"add", "a"}, {"add", " b "}, {"edit", "b"}};
  for (const Case& c : cases) {
    TUserData data = Pairs({{"a", "1"}, {"b", "2"}});
    TMessageRecorder messages;
    std::vector<int> results;
    TModalScript script{[&](QDialog& d) {
                          auto& form = dynamic_cast<TUserKeyFrm&>(d);
                          Select(form, 0);
                          (std::string(c.Button) == "add" ? form.btnAdd : form.btnEdit)->click();
                          return Press(form, form.btnOK);
                        },
                        [&](QDialog& d) {
                          auto& add = dynamic_cast<TUserKeyAddFrm&>(d);
                          add.KeyEdit->setText(c.Typed);
                          add.ValueEdit->setText("v");
                          results.push_back(Press(add, add.btnOK));
                          add.KeyEdit->setText("fresh");
                          results.push_back(Press(add, add.btnOK));
                          return add.result();
                        }};
    EXPECT_TRUE(EditUserDataProperty(data));
    EXPECT_EQ(results, (std::vector<int>{mrNone, mrOk})) << c.Typed;
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{cDuplicateKeyMessage});
    if (std::string(c.Button) == "add") EXPECT_EQ(data.Items, (TArrUserDataRecord{{"a", "1"}, {"b", "2"}, {"fresh", "v"}}));
    else EXPECT_EQ(data.Items, (TArrUserDataRecord{{"fresh", "v"}, {"b", "2"}}));
  }
}

// Editing a row back to its own key "a" is not a duplicate. A key of only spaces trims to an empty
// key, which is accepted without a message.
TEST(UserDataEditor, EditingARowMayKeepItsOwnKeyAndEmptyKeysAreValid) {
  TUserData data = Pairs({{"a", "1"}});
  TMessageRecorder messages;
  TModalScript script{[](QDialog& d) {
                        auto& form = dynamic_cast<TUserKeyFrm&>(d);
                        Select(form, 0);
                        form.btnEdit->click();
                        form.btnAdd->click();
                        return Press(form, form.btnOK);
                      },
                      Type("a", "2"), Type("   ", "empty")};
  EXPECT_TRUE(EditUserDataProperty(data));
  EXPECT_TRUE(messages.Calls.empty());
  EXPECT_EQ(data.Items, (TArrUserDataRecord{{"a", "2"}, {"", "empty"}}));
}

// The keys and values hold control bytes, bytes that are not valid UTF-8, a 100000-byte value, and
// a pair written as raw UTF-8 bytes. Only the value of row 1 is retyped, and every key must come
// back byte for byte.
TEST(UserDataEditor, PairsOfAnyBytesSurviveShowingAndEditing) {
  const std::string control = std::string("k\x01\t\x1f") + "end";
  const std::string invalid = "\xff\xfe bad \xc3";
  const std::string longValue(100000, 'v');
  TUserData data = Pairs({{control, "tab\there"}, {invalid, longValue}, {"\xe4\xb8\xad", "\xe6\x96\x87"}});
  TModalScript script{[](QDialog& d) {
                        auto& form = dynamic_cast<TUserKeyFrm&>(d);
                        // The third row's key cell shows its bytes decoded as UTF-8.
                        EXPECT_EQ(form.lvKeyValue->item(2, 0)->text(), QString::fromUtf8("\xe4\xb8\xad"));
                        Select(form, 1);
                        form.btnEdit->click();  // only the value changes; the key keeps its bytes
                        return Press(form, form.btnOK);
                      },
                      [](QDialog& d) {
                        auto& add = dynamic_cast<TUserKeyAddFrm&>(d);
                        add.ValueEdit->setText("short");
                        return Press(add, add.btnOK);
                      }};
  EXPECT_TRUE(EditUserDataProperty(data));
  EXPECT_EQ(data.Items, (TArrUserDataRecord{{control, "tab\there"}, {invalid, "short"}, {"\xe4\xb8\xad", "\xe6\x96\x87"}}));
}

// SetPairs fills the rows directly, bypassing the duplicate check. On OK the second "k" is
// dropped, and the first keeps its place ahead of "j".
TEST(UserDataEditor, OkWithRowsOfOneKeyKeepsTheFirst) {
  TUserData data;
  TModalScript script{[](QDialog& d) {
    auto& form = dynamic_cast<TUserKeyFrm&>(d);
    // Rows can hold one key twice when the data came in that way.
    form.SetPairs({{"k", "first"}, {"k", "second"}, {"j", "x"}});
    return Press(form, form.btnOK);
  }};
  EXPECT_TRUE(EditUserDataProperty(data));
  EXPECT_EQ(data.Items, (TArrUserDataRecord{{"k", "first"}, {"j", "x"}}));
}

// Only the space character is trimmed. Tabs and control bytes stay even at the ends, and a text of
// spaces alone becomes empty.
TEST(UserDataEditor, TrimBlanksRemovesSpacesOnly) {
  struct Case {
    const char* In;
    const char* Out;
  };
  const Case cases[] = {{"  a b  ", "a b"}, {"   ", ""}, {"", ""}, {"\tx\t", "\tx\t"}, {" \x01 ", "\x01"}};
  for (const Case& c : cases) EXPECT_EQ(TrimBlanks(c.In), c.Out) << c.In;
}

// Runs once with OK and once with Cancel. The "two" added inside the dialog reaches lines only on
// OK, and each run opens exactly one dialog.
TEST(StringsEditor, RunsTheStringListDialogAndCopiesLinesOnOkOnly) {
  for (bool confirm : {true, false}) {
    TStringList lines;
    lines.Add("one");
    TModalScript script{[confirm](QDialog& d) {
      auto& form = dynamic_cast<TfrmStrings&>(d);
      EXPECT_EQ(form.GetStrings().Count(), 1);
      form.GetStrings().Add("two");
      return Press(form, confirm ? form.btnOK : form.btnCancel);
    }};
    EXPECT_EQ(EditStringsProperty(lines), confirm);
    EXPECT_EQ(lines.Count(), confirm ? 2 : 1);
    EXPECT_EQ(script.Titles, std::vector<std::string>{"String List Editor"});
  }
}

}  // namespace
