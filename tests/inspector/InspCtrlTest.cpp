/*
 * Drives the inspector control with simulated mouse, key, clipboard, input-method and
 * drag-and-drop input. It checks row selection, splitter dragging, when a value is written back to
 * the inspected object, and how the drop-down, up-down button and check-box editors behave. Most
 * tests build a SampleHost, whose tree host puts an inspector over a named TSample, then select a
 * row by property name, focus the editor and count the host's writes. The OnValidateChar tests
 * show that typing, Ctrl+V and Shift+Insert pastes, input-method commits and drops all ask the
 * handler for each character and beep once for each refusal. The last tests cover an empty
 * inspector and how the row height follows the font.
 */
#include "InspCtrl.h"

#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>

#include <QScrollBar>

#include "CadHost.h"
#include "InspectorFixture.h"
#include "MouseDriver.h"
#include "PropListFixtures.h"
#include "shapes/Rectangle.h"

namespace {

// Wraps a TSample named Sample1 in a tree host of the given client size. form is declared before
// sample, so it already exists when sample is created with a pointer to it, and the name is set
// before the host is built on the sample.
struct SampleHost {
  TSampleForm form;
  TSample* sample = new TSample(&form);
  std::unique_ptr<TTreeHost> host;
  explicit SampleHost(int width = 300, int height = 200) {
    sample->SetName("Sample1");
    host = std::make_unique<TTreeHost>(sample, &form, width, height);
  }
  TSteppingInspector& Insp() { return *host->inspector; }
};

}  // namespace

TEST(InspCtrl, RowsMirrorTheShapesAndTheControlsProperties) {
  TCadHost cad;
  TMyShape* shape = cad.AddShapeOf<TMyRectangle>({{10, 10}, {60, 10}, {60, 40}, {10, 40}});
  // The same checks run for a rectangle shape and for the CAD control itself, so both kinds of
  // instance are covered.
  for (TObject* instance : {static_cast<TObject*>(shape), static_cast<TObject*>(&cad.CAD())}) {
    TTreeHost host(instance, &cad.CAD());
    // Each inspector row must match one entry of the host's property list, in order and by name,
    // and a fresh inspector has row 0 both selected and current.
    ASSERT_EQ(host.inspector->ItemCount(), host.list.Count());
    for (int i = 0; i < host.list.Count(); ++i) EXPECT_EQ(host.inspector->ItemText(i), host.list.Items(i)->Name());
    EXPECT_EQ(host.inspector->ItemIndex(), 0);
    EXPECT_EQ(host.inspector->CurrentRow(), 0);
  }
}

TEST(InspCtrl, SplitterDragClampsWhileCodeStoresAsked) {
  // Tall enough for every row, so that no scroll bar narrows the client area.
  struct Case {
    int width, dragTo, expected;
  } cases[] = {{300, 10, 32}, {100, 90, 52}, {300, 150, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dragTo);
    SampleHost h(c.width, 400);
    ASSERT_EQ(h.Insp().ClientWidth(), c.width);
    TMouseDriver mouse;
    // Pressing at x 100 on the first row grabs the splitter, and the mouse mode changes
    // accordingly.
    mouse.Press(&h.Insp(), 100, 5);
    EXPECT_EQ(h.Insp().MouseMode(), 2);
    mouse.Move(&h.Insp(), c.dragTo, 5);
    EXPECT_EQ(h.Insp().SplitterDragX(), c.expected);
    mouse.Release(&h.Insp(), c.dragTo, 5);
    EXPECT_EQ(h.Insp().Splitter(), c.expected);
    EXPECT_EQ(h.Insp().MouseMode(), 0);
  }
  // Setting the splitter from code skips the drag clamp: 10 is stored as asked, though a drag to
  // 10 gives 32.
  SampleHost h;
  h.Insp().SetSplitter(10);
  EXPECT_EQ(h.Insp().Splitter(), 10);
}

TEST(InspCtrl, SplitterLineIsXoredWhileDragged) {
  SampleHost h;
  TMouseDriver mouse;
  // The screen is grabbed before and during the drag. The compared pixel lies 40 px below the
  // pointer, so the change comes from a line drawn at x 140 beyond the pointer's own row.
  const QImage before = TMouseDriver::ScreenImage(&h.Insp());
  mouse.Press(&h.Insp(), 100, 150);
  mouse.Move(&h.Insp(), 140, 150);
  const QImage during = TMouseDriver::ScreenImage(&h.Insp());
  EXPECT_NE(TMouseDriver::PixelAt(during, 140, 190), TMouseDriver::PixelAt(before, 140, 190));
  mouse.Release(&h.Insp(), 140, 150);
  // Releasing makes the dragged position the stored splitter.
  EXPECT_EQ(h.Insp().Splitter(), 140);
}

TEST(InspCtrl, ArrowKeysStopAtTheEnds) {
  SampleHost h;
  TCustomInspector& insp = h.Insp();
  const int last = insp.ItemCount() - 1;
  // Each case sets a start row, sends one key either to the edit (inEdit) or to the inspector, and
  // expects the row after it. Up on row 0 and Down on the last row stay put, Home in the edit
  // leaves row 3 while Home on the list goes to 0, and PageDown from 0 moves one page, capped at
  // the last row.
  struct Case {
    int start, key, expected;
    bool inEdit;
  } cases[] = {{0, Qt::Key_Up, 0, true},        {0, Qt::Key_Down, 1, true}, {last, Qt::Key_Down, last, true},
               {3, Qt::Key_Up, 2, true},        {3, Qt::Key_Home, 3, true}, {3, Qt::Key_Home, 0, false},
               {3, Qt::Key_End, last, false},   {0, Qt::Key_PageDown, std::min(last, h.Insp().VisibleRows() - 1), false}};
  for (const Case& c : cases) {
    insp.SetItemIndex(c.start);
    // Home and End move the caret of the edit; on the list itself they move the row.
    insp.FocusEditor();
    // Focus is on the edit in every case; only the target passed to Key differs between the edit
    // cases and the list cases.
    ASSERT_EQ(QApplication::focusWidget(), insp.Edit());
    h.host->Key(c.key, Qt::NoModifier, QString(), c.inEdit ? nullptr : &insp);
    EXPECT_EQ(insp.ItemIndex(), c.expected) << c.start << " key " << c.key;
    // The selected index and the current row must move together.
    EXPECT_EQ(insp.CurrentRow(), c.expected);
  }
}

TEST(InspCtrl, LettersOnTheListDoNotMoveTheSelection) {
  SampleHost h;
  h.Insp().SetItemIndex(2);
  // Printable keys sent to the list itself, here a letter and a digit, leave the selection on row
  // 2.
  h.host->Key(Qt::Key_T, Qt::NoModifier, "T", &h.Insp());
  h.host->Key(Qt::Key_5, Qt::NoModifier, "5", &h.Insp());
  EXPECT_EQ(h.Insp().ItemIndex(), 2);
}

TEST(InspCtrl, EnterWritesTypedTextOnceAndNotAnUnchangedValue) {
  SampleHost h;
  h.host->Select("Count");
  h.Insp().FocusEditor();
  // Return on the untouched value counts no write. Only after new text does Return write, exactly
  // once, and the edit then shows the stored value.
  h.host->Key(Qt::Key_Return);
  EXPECT_EQ(h.host->writes, 0) << "the value shown is not written again";
  h.Insp().Edit()->selectAll();
  h.host->Type("42");
  h.host->Key(Qt::Key_Return);
  EXPECT_EQ(h.sample->Count(), 42);
  EXPECT_EQ(h.host->writes, 1);
  EXPECT_EQ(h.Insp().Edit()->text().toStdString(), "42");
}

TEST(InspCtrl, EscRevertsTheEdit) {
  SampleHost h;
  h.host->Select("Text");
  h.Insp().FocusEditor();
  h.Insp().Edit()->selectAll();
  h.host->Type("zzz");
  // Escape restores the edit to the stored value without a write, and the sample keeps abc.
  h.host->Key(Qt::Key_Escape);
  EXPECT_EQ(h.Insp().Edit()->text().toStdString(), "abc");
  EXPECT_EQ(h.sample->Text(), "abc");
  EXPECT_EQ(h.host->writes, 0);
}

TEST(InspCtrl, AutoApplyFailureKeepsTheRowAndTheRejectedText) {
  SampleHost h;
  // With auto-apply on, leaving the row applies the typed text first.
  h.Insp().OnGetAutoApply = [](TObject*, int, bool& v) { v = true; };
  h.host->Select("Count");
  h.Insp().FocusEditor();
  h.Insp().Edit()->selectAll();
  h.host->Type("12x");
  const int row = h.Insp().ItemIndex();
  // 12x is not a number for Count, so the row change throws EPropertyException and is undone. The
  // same row stays selected and current, the rejected text stays in the edit, and Count keeps 0.
  EXPECT_THROW(h.Insp().SetItemIndex(row + 1), EPropertyException);
  EXPECT_EQ(h.Insp().ItemIndex(), row);
  EXPECT_EQ(h.Insp().CurrentRow(), row);
  EXPECT_EQ(h.Insp().Edit()->text().toStdString(), "12x");
  EXPECT_EQ(h.sample->Count(), 0);
  h.Insp().Edit()->selectAll();
  h.host->Type("7");
  // With valid text the same row change succeeds and writes 7.
  h.Insp().SetItemIndex(row + 1);
  EXPECT_EQ(h.sample->Count(), 7);
}

TEST(InspCtrl, ValidateCharRejectsWithABeep) {
  SampleHost h;
  TMessageRecorder messages;
  // Only digits pass, so for 4a2 the refused a is dropped with one beep, leaving 42.
  h.Insp().OnValidateChar = [](TObject*, int, char& key) { return key >= '0' && key <= '9'; };
  h.host->Select("Count");
  h.Insp().FocusEditor();
  h.Insp().Edit()->selectAll();
  h.host->Type("4a2");
  EXPECT_EQ(h.Insp().Edit()->text().toStdString(), "42");
  EXPECT_EQ(messages.BeepCount, 1);
}

TEST(InspCtrl, PastedTextPassesValidateCharAsIfTyped) {
  struct Case {
    const char* Clip;
    const char* Expected;
    int Beeps;
  };
  // Worked cases: each refused clip character costs one beep, so abc leaves an empty edit with
  // three beeps. A line break in the clip is removed without a beep, so 4\n2 gives 42 with none.
  const Case cases[] = {{"abc", "", 3}, {"1a2", "12", 1}, {"42", "42", 0}, {"4\n2", "42", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Clip);
    SampleHost h;
    TMessageRecorder messages;
    TMemoryClipboard clipboard;
    clipboard.SetText(c.Clip);
    std::vector<int> seen;
    h.Insp().OnValidateChar = [&](TObject*, int, char& key) {
      seen.push_back(key);
      // 0x16, the character Ctrl+V produces, must be allowed here, since the paste key itself is
      // checked before the clipboard text.
      return (key >= '0' && key <= '9') || key == 0x16;
    };
    h.host->Select("Count");
    h.Insp().FocusEditor();
    h.Insp().Edit()->clear();
    h.host->Key(Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)), h.Insp().Edit());
    EXPECT_EQ(h.Insp().Edit()->text().toStdString(), c.Expected);
    EXPECT_EQ(messages.BeepCount, c.Beeps);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0x16) << "the paste key itself is asked first";
  }
}

TEST(InspCtrl, ShiftInsertPastesThroughValidateChar) {
  SampleHost h;
  TMessageRecorder messages;
  TMemoryClipboard clipboard;
  clipboard.SetText("a1b2");
  std::string seen;
  h.Insp().OnValidateChar = [&](TObject*, int, char& key) {
    seen += key;
    return key >= '0' && key <= '9';
  };
  h.host->Select("Count");
  h.Insp().FocusEditor();
  h.Insp().Edit()->clear();
  // Shift+Insert brings no character of its own, so the handler sees only the four clipboard
  // characters and refuses a and b with two beeps.
  h.host->Key(Qt::Key_Insert, Qt::ShiftModifier, QString(), h.Insp().Edit());
  EXPECT_EQ(h.Insp().Edit()->text().toStdString(), "12");
  EXPECT_EQ(seen, "a1b2");
  EXPECT_EQ(messages.BeepCount, 2);
}

TEST(InspCtrl, InputMethodTextPassesValidateCharCharacterByCharacter) {
  SampleHost h;
  TMessageRecorder messages;
  std::vector<std::string> seen;
  // Letters only: the digit and the Chinese character (first byte 0xE4) are refused.
  h.Insp().OnValidateChar = [&](TObject*, int, char& key) {
    seen.push_back(std::string(1, key));
    return (key >= 'a' && key <= 'z');
  };
  h.host->Select("Text");
  h.Insp().FocusEditor();
  h.Insp().Edit()->clear();
  // The text being composed shows without a check.
  QInputMethodEvent preedit(QString::fromUtf8("zhong"), {});
  QApplication::sendEvent(h.Insp().Edit(), &preedit);
  EXPECT_TRUE(seen.empty());
  // The commit replaces it; each committed character is checked.
  QInputMethodEvent commit;
  // Four characters are checked, the Chinese one counted as one. Refusing it and the digit gives
  // two beeps and leaves ab.
  commit.setCommitString(QString::fromUtf8("ab中1"));
  QApplication::sendEvent(h.Insp().Edit(), &commit);
  EXPECT_EQ(h.Insp().Edit()->text().toStdString(), "ab");
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(messages.BeepCount, 2);
  // Accepted, a Chinese commit goes in whole.
  h.Insp().OnValidateChar = nullptr;
  QInputMethodEvent chinese;
  chinese.setCommitString(QString::fromUtf8("中文"));
  QApplication::sendEvent(h.Insp().Edit(), &chinese);
  EXPECT_EQ(h.Insp().Edit()->text().toStdString(), "ab中文");
}

TEST(InspCtrl, DroppedTextPassesValidateChar) {
  SampleHost h;
  TMessageRecorder messages;
  h.Insp().OnValidateChar = [](TObject*, int, char& key) { return key >= '0' && key <= '9'; };
  h.host->Select("Count");
  h.Insp().FocusEditor();
  h.Insp().Edit()->clear();
  QMimeData data;
  // The drag must be accepted on enter before the drop is delivered. The drop then inserts only 7
  // and 8, beeping for x and y.
  data.setText("x7y8");
  const QPointF at(5, 5);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(h.Insp().Edit(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(h.Insp().Edit(), &drop);
  EXPECT_EQ(h.Insp().Edit()->text().toStdString(), "78");
  EXPECT_EQ(messages.BeepCount, 2);
}

TEST(InspCtrl, ControlCharactersPassValidateChar) {
  SampleHost h;
  TMessageRecorder messages;
  TMemoryClipboard clipboard;
  clipboard.SetText("9");
  // Refuses Backspace and the paste key: neither deletes nor pastes.
  h.Insp().OnValidateChar = [](TObject*, int, char& key) { return key != '\b' && key != 0x16; };
  h.host->Select("Count");
  h.Insp().FocusEditor();
  h.Insp().Edit()->setText("12");
  h.Insp().Edit()->end(false);
  // With the caret at the end of 12, a refused Backspace deletes nothing and a refused paste
  // inserts nothing, one beep each.
  h.host->Key(Qt::Key_Backspace, Qt::NoModifier, QString(QChar('\b')), h.Insp().Edit());
  h.host->Key(Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)), h.Insp().Edit());
  EXPECT_EQ(h.Insp().Edit()->text().toStdString(), "12");
  EXPECT_EQ(messages.BeepCount, 2);
  // Accepted, they work as usual.
  h.Insp().OnValidateChar = nullptr;
  h.host->Key(Qt::Key_Backspace, Qt::NoModifier, QString(QChar('\b')), h.Insp().Edit());
  h.host->Key(Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)), h.Insp().Edit());
  // Without a handler, Backspace removes the 2 and the paste appends the clipboard 9, giving 19.
  EXPECT_EQ(h.Insp().Edit()->text().toStdString(), "19");
}

TEST(InspCtrl, AKeyChangedByValidateCharIsTheKeyThatGoesIn) {
  SampleHost h;
  // Letters become capitals, '-' is swallowed silently (key 0), digits stay.
  h.Insp().OnValidateChar = [](TObject*, int, char& key) {
    if (key >= 'a' && key <= 'z') key = char(key - 'a' + 'A');
    if (key == '-') key = '\0';
    return true;
  };
  TMessageRecorder messages;
  h.host->Select("Text");
  h.Insp().FocusEditor();
  h.Insp().Edit()->selectAll();
  // Typing over the selected text: a and b come out as A and B, the dash becomes 0 and is dropped,
  // and 1 and c pass. The edit reads AB1C with no beep, since every call returned true.
  h.host->Type("ab-1c");
  EXPECT_EQ(h.Insp().Edit()->text().toStdString(), "AB1C");
  EXPECT_EQ(messages.BeepCount, 0);
}

TEST(InspCtrl, DropDownListPlacementAndSize) {
  SampleHost h;
  // A 1600 by 1000 screen leaves room below the row, so the list opens downward.
  Screen->SetSize(1600, 1000);
  h.host->Select("Color");
  h.Insp().DropDown();
  TInspectorPopup* popup = h.Insp().Popup();
  ASSERT_TRUE(popup->isVisible());
  EXPECT_GT(popup->Items().Count(), 8);
  // The list is eight rows plus two pixels high, with a scroll bar for the rest, and at least as
  // wide as the value column right of the splitter.
  EXPECT_EQ(popup->height(), 8 * popup->ItemHeight() + 2);
  EXPECT_TRUE(popup->HasScrollBar());
  EXPECT_GE(popup->width(), h.Insp().ClientWidth() - h.Insp().Splitter());
  const TRect r = h.Insp().ItemRect(h.Insp().CurrentRow());
  // Its top sits two pixels above the selected row's bottom in global coordinates, and the current
  // value clRed is highlighted.
  EXPECT_EQ(popup->y(), h.Insp().mapToGlobal(QPoint(0, r.Bottom - 2)).y());
  EXPECT_EQ(popup->Items()[popup->ItemIndex()], "clRed");
  popup->CloseUp(false);

  // Near the bottom of the screen it opens above the row.
  Screen->SetSize(1600, h.Insp().mapToGlobal(QPoint(0, r.Bottom)).y() + 20);
  // With only 20 px left under the row, eight rows cannot fit below, so the whole list ends above
  // the row's bottom.
  h.Insp().DropDown();
  EXPECT_LT(popup->y() + popup->height(), h.Insp().mapToGlobal(QPoint(0, r.Bottom)).y());
  popup->CloseUp(false);
  Screen->SetSize(0, 0);
}

TEST(InspCtrl, PopupWritesOnlyAnAcceptedChangedPick) {
  SampleHost h;
  std::vector<bool> editingFlags;
  // Records the editing flag of every change notification.
  h.Insp().OnChangeValue = [&](TObject*, int, bool editing, const std::string&) { editingFlags.push_back(editing); };
  h.host->Select("Mode");
  h.Insp().FocusEditor();
  // Esc closes without writing the highlighted entry.
  h.host->Key(Qt::Key_Down, Qt::AltModifier);
  // Alt+Down in the edit opens the list, and Down only moves the highlight, so Escape leaves Mode
  // at smFirst with no write.
  ASSERT_TRUE(h.Insp().Popup()->isVisible());
  h.host->Key(Qt::Key_Down);
  h.host->Key(Qt::Key_Escape);
  EXPECT_FALSE(h.Insp().Popup()->isVisible());
  EXPECT_EQ(h.sample->Mode(), smFirst);
  EXPECT_EQ(h.host->writes, 0);
  // Enter on the value already shown writes nothing either.
  h.host->Key(Qt::Key_Return, Qt::AltModifier);
  h.host->Key(Qt::Key_Return);
  EXPECT_EQ(h.host->writes, 0);
  // Enter on another entry writes it, and the edit reports the change as the user's.
  editingFlags.clear();
  // Two Downs from smFirst highlight smThird. Return writes it once, and the last OnChangeValue
  // call must report editing as true.
  h.host->Key(Qt::Key_Down, Qt::AltModifier);
  h.host->Key(Qt::Key_Down);
  h.host->Key(Qt::Key_Down);
  h.host->Key(Qt::Key_Return);
  EXPECT_EQ(h.sample->Mode(), smThird);
  EXPECT_EQ(h.host->writes, 1);
  ASSERT_FALSE(editingFlags.empty());
  EXPECT_TRUE(editingFlags.back());
}

TEST(InspCtrl, PopupClickOutsideItsAreaDoesNotAccept) {
  SampleHost h;
  h.host->Select("Mode");
  h.Insp().DropDown();
  TInspectorPopup* popup = h.Insp().Popup();
  TMouseDriver mouse;
  // Rows start one pixel below the popup's top, so this press lands inside row 2. The release 30
  // px below the list closes it without taking that row.
  mouse.Press(popup, 5, 1 + popup->ItemHeight() * 2 + 3);
  mouse.Release(popup, 5, popup->height() + 30);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(h.sample->Mode(), smFirst);
  h.Insp().DropDown();
  // A full click inside row 1 picks smSecond and writes it.
  mouse.Click(popup, 5, 1 + popup->ItemHeight() + 3);
  EXPECT_EQ(h.sample->Mode(), smSecond);
}

TEST(InspCtrl, UpDownDragPutsTheSteppedValueInTheEditAndReleaseApplies) {
  SampleHost h;
  h.sample->SetCount(5);
  h.host->Select("Count");
  TInspectorButton* button = h.Insp().Button();
  ASSERT_TRUE(button->isVisible());
  EXPECT_EQ(button->ButtonType(), btUpDown);
  // Pressing the button's middle starts an up-down drag and changes the screen cursor.
  const int middle = button->height() / 2;
  TMouseDriver mouse;
  mouse.Press(button, 3, middle);
  EXPECT_TRUE(Screen->HasCursor(1));
  // Moving 10 px up raises 5 to 15 in the edit only. The sample keeps 5 until the release applies
  // 15.
  mouse.Move(button, 3, middle - 10);
  EXPECT_EQ(h.Insp().Edit()->text().toStdString(), "15");
  EXPECT_EQ(h.sample->Count(), 5);
  mouse.Release(button, 3, middle - 10);
  EXPECT_EQ(h.sample->Count(), 15);
}

TEST(InspCtrl, CheckBoxWritesOnlyAChange) {
  SampleHost h;
  // Check boxes are turned on and Styles is expanded so its fsItalic row shows a box. The first
  // click, from unchecked, writes fsItalic once.
  h.Insp().SetCheckBoxes(true);
  h.host->expanded.insert("Styles");
  h.host->Rebuild();
  h.host->Select("Styles.fsItalic");
  TInspectorCheckBox* box = h.Insp().CheckBox();
  ASSERT_TRUE(box->isVisible());
  EXPECT_FALSE(box->isChecked());
  box->click();
  EXPECT_EQ(h.sample->Styles(), (TFontStyles{fsItalic}));
  EXPECT_EQ(h.host->writes, 1);
  // The value changed behind the inspector: the click that agrees writes nothing.
  h.sample->SetStyles({});
  // The box still shows checked, so this click unchecks it to match the cleared styles, and no
  // second write follows.
  box->click();
  EXPECT_EQ(h.host->writes, 1);
}

TEST(InspCtrl, AClickRightOfTheCheckBoxIsForwardedOnceAndToggles) {
  SampleHost h;
  h.Insp().SetCheckBoxes(true);
  h.host->expanded.insert("Styles");
  h.host->Rebuild();
  h.host->Select("Styles.fsItalic");
  TInspectorCheckBox* box = h.Insp().CheckBox();
  ASSERT_TRUE(box->isVisible());
  const QRect cell = box->geometry();
  const QPoint right(cell.right() - 4, cell.center().y());
  ASSERT_GT(right.x() - cell.left(), 40) << "well right of the box itself";
  TMouseDriver mouse;
  // The release reaches the inspector, which hands it to the box under the pointer.
  mouse.Click(&h.Insp(), right.x(), right.y());
  EXPECT_EQ(h.sample->Styles(), (TFontStyles{fsItalic}));
  EXPECT_EQ(h.host->writes, 1);
  // After handing the click on, the inspector's ClickForwarded flag is cleared again.
  EXPECT_FALSE(h.Insp().ClickForwarded);
  // A click straight on the cell right of the box toggles it back.
  mouse.Click(box, right.x() - cell.left(), right.y() - cell.top());
  // The box coordinates are the inspector point minus the cell's top-left corner. That click
  // clears fsItalic as the second write.
  EXPECT_EQ(h.sample->Styles(), TFontStyles{});
  EXPECT_EQ(h.host->writes, 2);
}

TEST(InspCtrl, GlyphClickExpandsAndScrollsTheNewRowsIntoView) {
  // A 120 px high client shows few rows, so expanding Font pushes its new rows below the bottom.
  SampleHost h(300, 120);
  TCustomInspector& insp = h.Insp();
  const int fontRow = h.host->RowOf("Font");
  insp.SetItemIndex(fontRow);
  const int topBefore = insp.TopIndex();
  const TRect r = insp.ItemRect(fontRow);
  TMouseDriver mouse;
  // x 5 on the middle of the Font row hits its expand glyph.
  mouse.Click(&insp, 5, (r.Top + r.Bottom) / 2);
  ASSERT_GT(h.host->RowOf("Font.Size"), fontRow);
  const int added = h.host->list.FindProperty("Font")->PropertyList()->Count();
  // TopIndex must scroll just far enough that the last added row is the bottom visible row, and
  // never scroll back up. For example, with Font at row 4, 6 added rows and 7 visible rows, wanted
  // is 4 + 6 - 7 + 1 = 4.
  const int wanted = fontRow + added - insp.ClientHeight() / insp.ItemHeight() + 1;
  EXPECT_EQ(insp.TopIndex(), std::max(topBefore, wanted));
  // A double click left of the splitter collapses it again.
  insp.SetItemIndex(fontRow);
  const TRect again = insp.ItemRect(fontRow);
  // A double click at x 60, on the name side, collapses Font, so its Size row is gone.
  mouse.DoubleClick(&insp, 60, (again.Top + again.Bottom) / 2);
  EXPECT_EQ(h.host->RowOf("Font.Size"), -1);
}

TEST(InspCtrl, NoRowsPaintsOnlyTheBackground) {
  TCustomInspector insp;
  insp.SetBounds(0, 0, 200, 100);
  // With no rows, all placed editors are hidden.
  insp.SetItemCount(0);
  insp.PlaceEditors();
  EXPECT_FALSE(insp.Edit()->isVisible());
  EXPECT_FALSE(insp.Button()->isVisible());
  EXPECT_FALSE(insp.CheckBox()->isVisible());
  const QImage img = insp.RenderRows();
  // Every seventh pixel in each direction is sampled, and all must be the button face colour.
  for (int y = 0; y < img.height(); y += 7) {
    for (int x = 0; x < img.width(); x += 7) ASSERT_EQ(TMouseDriver::PixelAt(img, x, y), ColorToRGB(clBtnFace));
  }
}

TEST(InspCtrl, ItemHeightFollowsTheFont) {
  TCustomInspector insp;
  struct Case {
    int height, rows;
  } cases[] = {{-12, 18}, {-11, 16}, {13, 19}};
  for (const Case& c : cases) {
    insp.Font().SetHeight(c.height);
    EXPECT_EQ(insp.ItemHeight(), c.rows) << c.height;
  }
}
