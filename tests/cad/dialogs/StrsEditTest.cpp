/*
 * Checks the string list editor dialog TfrmStrings: its layout, the line counter label that
 * follows the memo, the Clear, OK and Cancel buttons, and a byte limit on each line that is
 * enforced when OK is pressed. Key presses go straight to widgets as events. EditStringsDialog is
 * driven through TModalScript, whose callback stands in for the user while the modal dialog is
 * open and whose Titles records the dialogs it saw. TMessageRecorder captures the messages shown,
 * so a refused OK must explain itself and an accepted one must stay silent.
 */
#include <gtest/gtest.h>

#include <cctype>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QCoreApplication>
#include <QKeyEvent>

#include "io/Classes.h"
#include "components/Services.h"
#include "dialogs/StrsEdit.h"

namespace {

std::string Caption(const QLabel* label) { return label->text().toStdString(); }

// Types into a widget through key events, as a user would; '\n' presses Return.
void Type(QWidget* widget, const std::string& text) {
  for (char c : text) {
    // Callers pass only lowercase letters and '\n': the key code is Key_A plus the letter's offset
    // from 'a', so 'c' gives Key_A + 2. The memo inserts the event's text, and Return carries
    // "\r".
    const int key = c == '\n' ? Qt::Key_Return : Qt::Key_A + (c - 'a');
    const QString t = c == '\n' ? QString("\r") : QString(QChar(c));
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, t);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, t);
    // sendEvent delivers synchronously, so the memo has taken the text before Type returns and the
    // counter can be checked at once.
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
  }
}

TEST(StringsDialog, HasTheCaptionsButtonsAndPlacesOfTheForm) {
  TfrmStrings form;
  EXPECT_EQ(form.windowTitle().toStdString(), "String List Editor");
  EXPECT_EQ(form.size(), QSize(413, 261));
  EXPECT_EQ(Caption(form.lblCount), "0 lines");
  EXPECT_EQ(form.lblCount->pos(), QPoint(8, 4));
  EXPECT_EQ(form.redStrings->geometry(), QRect(8, 24, 393, 193));
  EXPECT_EQ(form.btnOK->text().toStdString(), "OK");
  EXPECT_EQ(form.btnCancel->text().toStdString(), "Cancel");
  EXPECT_EQ(form.btnClear->text().toStdString(), "&Clear");
  EXPECT_TRUE(form.btnOK->isDefault());
  EXPECT_EQ(form.font().pixelSize(), 11);
  // One row at the bottom, "&Clear", "OK", "Cancel" from left to right.
  EXPECT_EQ(form.btnClear->y(), form.btnOK->y());
  EXPECT_EQ(form.btnOK->y(), form.btnCancel->y());
  // The buttons' top edge lies below the memo's bottom edge, so the row sits beneath the memo and
  // not beside it.
  EXPECT_GT(form.btnOK->y(), form.redStrings->geometry().bottom());
  EXPECT_LT(form.btnClear->x(), form.btnOK->x());
  EXPECT_LT(form.btnOK->x(), form.btnCancel->x());
  // Clear comes first in the tab order.
  EXPECT_EQ(form.btnClear->nextInFocusChain(), form.btnOK);
}

TEST(StringsDialog, CounterFollowsEveryChangeOfTheMemo) {
  struct Case {
    const char* Text;
    const char* Counter;
  };
  // A trailing newline adds no line, so "one\n" counts 1 and "one\n\n" counts 2. A lone "\n" is
  // one empty line, while the empty memo counts 0 rather than the single empty block a text
  // document holds.
  const Case cases[] = {
      {"", "0 lines"},          {"one", "1 line"},           {"one\n", "1 line"},
      {"one\ntwo", "2 lines"},  {"one\n\n", "2 lines"},      {"\n", "1 line"},
      {"a\nb\nc\nd", "4 lines"},
  };
  TfrmStrings form;
  for (const Case& c : cases) {
    form.redStrings->setPlainText(QString::fromUtf8(c.Text));
    EXPECT_EQ(Caption(form.lblCount), c.Counter) << '"' << c.Text << '"';
    // std::stoi reads the leading number of the expected counter, so "2 lines" gives 2, which ties
    // GetStrings().Count() to the label.
    EXPECT_EQ(form.GetStrings().Count(), std::stoi(c.Counter));
  }
}

TEST(StringsDialog, TypingAndTheCallersLinesUpdateTheCounter) {
  TfrmStrings form;
  Type(form.redStrings, "first");
  EXPECT_EQ(Caption(form.lblCount), "1 line");
  Type(form.redStrings, "\nsecond");
  EXPECT_EQ(Caption(form.lblCount), "2 lines");
  TStringList given;
  given.Add("a");
  given.Add("");
  given.Add("c");
  // Changes made through GetStrings() rather than the memo also update the label, and the empty
  // middle line counts as a line.
  form.GetStrings().Assign(given);
  EXPECT_EQ(Caption(form.lblCount), "3 lines");
  EXPECT_TRUE(form.GetStrings().Equals(given));
  // After "a" is deleted the list is "", "c", so the empty line comes first and still counts.
  form.GetStrings().Delete(0);
  EXPECT_EQ(form.GetStrings().Strings(0), "");
  EXPECT_EQ(Caption(form.lblCount), "2 lines");
}

TEST(StringsDialog, OpensWithTheMemoFocusedSoTypingGoesIntoIt) {
  TfrmStrings form;
  form.show();
  form.activateWindow();
  // processEvents lets the show and the activation finish, so focus has reached the memo before it
  // is checked.
  QApplication::processEvents();
  EXPECT_EQ(form.focusWidget(), form.redStrings);
  // What a user types right away lands in the memo, a space included.
  QWidget* target = form.focusWidget() ? form.focusWidget() : &form;
  for (const char c : std::string("Order flow")) {
    // std::tolower gives 'O' the same key as 'o', while the event text keeps the capital, which is
    // what the memo inserts.
    const int key = c == ' ' ? Qt::Key_Space : Qt::Key_A + (std::tolower(c) - 'a');
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(c)));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(QChar(c)));
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
  }
  EXPECT_EQ(form.redStrings->toPlainText().toStdString(), "Order flow");
  EXPECT_EQ(form.result(), 0);  // still open: no button was pressed
  // Clear still leads the tab order.
  EXPECT_EQ(form.btnClear->nextInFocusChain(), form.btnOK);
}

TEST(StringsDialog, ClearRemovesAllLines) {
  TfrmStrings form;
  form.redStrings->setPlainText("a\nb");
  // click() runs the button's handler directly, with no event loop needed.
  form.btnClear->click();
  EXPECT_EQ(form.GetStrings().Count(), 0);
  EXPECT_EQ(Caption(form.lblCount), "0 lines");
}

TEST(StringsDialog, OkHandsTheTypedLinesBackAndCancelKeepsTheOldOnes) {
  TStringList lines;
  lines.Add("old");
  {
    // The callback runs in place of the user while the modal dialog is open, and its return value
    // is the dialog's answer.
    TModalScript script{[](QDialog& dialog) {
      auto& form = dynamic_cast<TfrmStrings&>(dialog);
      EXPECT_EQ(form.GetStrings().Strings(0), "old");
      form.redStrings->setPlainText("typed\nlines");
      form.btnCancel->click();
      return form.result();
    }};
    // Cancel reports false and leaves the caller's list alone even though the memo held new text.
    EXPECT_FALSE(EditStringsDialog(lines));
    EXPECT_EQ(script.Titles, std::vector<std::string>{"String List Editor"});
  }
  EXPECT_EQ(lines.Count(), 1);
  EXPECT_EQ(lines.Strings(0), "old");
  {
    TModalScript script{[](QDialog& dialog) {
      auto& form = dynamic_cast<TfrmStrings&>(dialog);
      form.redStrings->setPlainText("typed\nlines");
      form.btnOK->click();
      return form.result();
    }};
    // OK copies each memo line back into the caller's list and replaces the old contents.
    EXPECT_TRUE(EditStringsDialog(lines));
  }
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines.Strings(0), "typed");
  EXPECT_EQ(lines.Strings(1), "lines");
  // With no answer at all (nobody at the screen) the dialog counts as cancelled.
  TModalScript empty;
  EXPECT_FALSE(EditStringsDialog(lines));
  EXPECT_EQ(lines.Count(), 2);
}

// n Chinese characters of three bytes each.
std::string Chinese(int n) {
  std::string s;
  // Each "中" is three bytes in UTF-8, so Chinese(85) is exactly 255 bytes and Chinese(100) is 300.
  for (int i = 0; i < n; ++i) s += "中";
  return s;
}

TEST(StringsDialog, ALineLongerThanADrawingKeepsIsRefusedAtOkWithAMessage) {
  struct Case {
    const char* Field;  // "" for the dialog's own start
    std::string Text;
    const char* Message;  // "" when OK goes through
    int CaretLine;
  };
  const std::string paragraph = Chinese(100);  // 300 bytes
  // The limit counts the bytes of each line, not its characters, so 255 bytes is 85 three-byte
  // characters. The message numbers lines from 1, while CaretLine is the zero-based block.
  const Case cases[] = {
      {"", "first\n" + paragraph + "\nlast",
       "Line 2 of \"Lines\" has 300 bytes; a drawing file keeps at most 255 bytes (85 Chinese characters) of each "
       "line.",
       1},
      {"MultiInfo", std::string(300, 'x'),
       "Line 1 of \"MultiInfo\" has 300 bytes; a drawing file keeps at most 255 bytes (85 Chinese characters) of "
       "each line.",
       0},
      // Each line counts on its own, not the list.
      {"", Chinese(85) + "\n" + Chinese(85) + "\n" + std::string(255, 'y'), "", 0},
  };
  for (const Case& c : cases) {
    TMessageRecorder messages;
    TfrmStrings form;
    // An empty Field keeps the limit and the field name "Lines" that the form starts with.
    if (*c.Field) form.SetLineLimit(c.Field, 255);
    form.redStrings->setPlainText(QString::fromStdString(c.Text));
    form.btnOK->click();
    if (!*c.Message) {
      EXPECT_EQ(form.result(), mrOk);
      EXPECT_TRUE(messages.Calls.empty());
      continue;
    }
    // Still open, told why, with the caret on the line to shorten.
    EXPECT_EQ(form.result(), 0) << c.Field;
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.Message});
    EXPECT_EQ(form.redStrings->textCursor().blockNumber(), c.CaretLine);
    // Shortened, it goes through.
    form.redStrings->setPlainText(QString::fromStdString(std::string(255, 'z')));
    form.btnOK->click();
    EXPECT_EQ(form.result(), mrOk);
  }
}

TEST(StringsDialog, TheLineLimitCanBeLiftedAndCancelIsNeverRefused) {
  TMessageRecorder messages;
  {
    TfrmStrings form;
    form.redStrings->setPlainText(QString::fromStdString(std::string(300, 'x')));
    form.btnCancel->click();
    EXPECT_EQ(form.result(), mrCancel);
  }
  {
    TfrmStrings form;
    // A limit of 0 lifts the check, so a 300-byte line is accepted at OK.
    form.SetLineLimit("", 0);
    form.redStrings->setPlainText(QString::fromStdString(std::string(300, 'x')));
    form.btnOK->click();
    EXPECT_EQ(form.result(), mrOk);
  }
  EXPECT_TRUE(messages.Calls.empty());
  // The dialog behind the text tool and the editors: the lines stay as they were.
  TStringList lines;
  lines.Add("old");
  TModalScript script{[](QDialog& dialog) {
    auto& form = dynamic_cast<TfrmStrings&>(dialog);
    form.redStrings->setPlainText(QString::fromStdString(std::string(256, 'x')));
    form.btnOK->click();
    return form.result();
  }};
  // A 256-byte line, one byte over the limit, keeps the dialog open after OK, so the script
  // returns result() 0. EditStringsDialog then reports false, leaves the lines as they were, and
  // exactly one message is shown.
  EXPECT_FALSE(EditStringsDialog(lines, "Lines", 255));
  EXPECT_EQ(lines.Strings(0), "old");
  EXPECT_EQ(messages.Calls.size(), 1u);
}

}  // namespace
