// Texts typed into the inspector's string rows, the string-list editor and the
// user-data editor are refused when they are longer than a drawing file keeps,
// with a message naming the field and its limit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <string>
#include <vector>

#include "../InspectorFixture.h"
#include "CadHost.h"
#include "CadPropEdit.h"
#include "CompInsp.h"
#include "InspEditors.h"
#include "PropList.h"
#include "USREdit.h"
#include "USRKeyAdd.h"
#include "components/Services.h"
#include "dialogs/StrsEdit.h"
#include "document/UserData.h"
#include "shapes/Rectangle.h"
#include "shapes/TextShape.h"

namespace {

// Appends n copies of a character that takes three bytes in UTF-8, so Chinese(85) is 255 bytes and
// Chinese(86) is 258, which puts multibyte text exactly at or just past the byte limit.
std::string Chinese(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "中";
  return s;
}

// A second box beside the inspected one.
struct Inspecting : TInspecting {
  // A 5-by-5 square at the origin, so there is a second shape to inspect beside rect when one
  // refused edit must leave two instances alone.
  TMyShape* other = cad.AddShapeOf<TMyRectangle>({{0, 0}, {5, 0}, {5, 5}, {0, 5}});
};

// The limit counts bytes, not characters: 86 Chinese characters (258 bytes) are refused while 85
// (255 bytes) pass, and 256 ASCII bytes are refused while 255 pass.
TEST(StoredTextEntry, TheInspectorRefusesAStringRowLongerThanTheFileKeeps) {
  Inspecting t;
  t.insp->SetInstance(t.rect);
  // Expanding the Font row makes the nested "Font.Name" row exist, so t.Row can find it.
  t.insp->Expand(t.Row("Font"));
  // Kept so the end can show that the refused 300-byte name never reached the shape's own font.
  const std::string fontName = t.rect->Font()->Name();
  struct Case {
    const char* Path;
    std::string Text;
    bool Refused;
  } cases[] = {
      {"Caption", std::string(300, 'c'), true},
      {"Caption", Chinese(86), true},  // 258 bytes
      {"Info", std::string(256, 'i'), true},
      {"Font.Name", std::string(300, 'f'), true},
      {"Caption", Chinese(85), false},  // 255 bytes: kept whole
      {"Info", std::string(255, 'i'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    const int row = t.Row(c.Path);
    ASSERT_GE(row, 0);
    // The row's text before the write, so a refused write can be shown to change nothing, not even
    // partly.
    const std::string before = t.insp->GetProperty(row)->GetAsString();
    if (!c.Refused) {
      t.insp->SetValue(row, c.Text);
      EXPECT_EQ(t.insp->GetProperty(t.Row(c.Path))->GetAsString(), c.Text);
      continue;
    }
    try {
      t.insp->SetValue(row, c.Text);
      // Reaching this line means SetValue took a text that is over the limit.
      ADD_FAILURE() << "taken";
    } catch (const EPropertyException& e) {
      // Only the byte count differs between fields; for Chinese(86) the message reads "this text
      // has 258 bytes."
      EXPECT_EQ(std::string(e.what()), "\"" + std::string(c.Path) + "\" takes at most 255 bytes (85 Chinese "
                "characters), as a drawing file keeps no more; this text has " + std::to_string(c.Text.size()) +
                " bytes.");
    }
    EXPECT_EQ(t.insp->GetProperty(row)->GetAsString(), before);
  }
  EXPECT_EQ(t.rect->Font()->Name(), fontName);
}

// Both shapes are inspected at once, so the refusal must reach neither caption.
TEST(StoredTextEntry, ATypedTextIsRefusedWithAMessageAndNoInstanceTakesIt) {
  Inspecting t;
  t.rect->SetCaption("one");
  t.other->SetCaption("two");
  t.insp->SetInstance(t.rect);
  t.insp->AddInstance(t.other);
  const int row = t.Row("Caption");
  ASSERT_GE(row, 0);
  t.insp->SetItemIndex(row);
  t.insp->SetEditText(std::string(300, 'x'));
  TMessageRecorder messages;
  // Enter in the value's edit, as a user presses it: the default handler shows why.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  // The key goes to the value's edit widget, so the inspector's own Enter handling runs and shows
  // one message instead of letting the exception out.
  QCoreApplication::sendEvent(t.insp->Edit(), &press);
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_NE(messages.Calls[0].Text.find("\"Caption\" takes at most 255 bytes"), std::string::npos);
  EXPECT_EQ(t.rect->Caption(), "one");
  EXPECT_EQ(t.other->Caption(), "two");
}

// The drawing's Hint is outside the limit, so 300 bytes are stored unchanged.
TEST(StoredTextEntry, TextsADrawingDoesNotKeepAreTakenWhole) {
  Inspecting t;
  t.insp->SetInstance(&t.cad.CAD());
  const int row = t.Row("Hint");
  ASSERT_GE(row, 0);
  t.insp->SetValue(row, std::string(300, 'h'));
  EXPECT_EQ(t.cad.CAD().Hint(), std::string(300, 'h'));
}

// Each list starts with one known line, so after the refusal it can be checked that the list still
// holds only that line.
TEST(StoredTextEntry, TheStringListEditorRefusesALongLineOfTheRowsProperty) {
  TCadHost cad;
  TMyText* text = cad.AddShapeOf<TMyText>({{10, 10}, {60, 10}, {60, 40}, {10, 40}});
  text->Lines()->Add("old");
  text->MultiInfo()->Add("old info");
  struct Case {
    const char* Row;
    TStrings* List;
    const char* Old;
  } cases[] = {{"Lines", text->Lines(), "old"}, {"MultiInfo", text->MultiInfo(), "old info"}};
  for (const Case& c : cases) {
    TPropertyList props;
    props.SetRoot(&cad.CAD());
    props.SetInstance(text);
    TProperty* p = props.FindProperty(c.Row);
    ASSERT_NE(p, nullptr) << c.Row;
    TMessageRecorder messages;
    std::vector<int> results;
    // The second line is Chinese(100), 300 bytes. OK is refused and the dialog stays open with
    // result 0. Cancel then closes it, so Execute returns false.
    TModalScript script{[&](QDialog& d) {
      auto& form = dynamic_cast<TfrmStrings&>(d);
      form.redStrings->setPlainText(QString::fromStdString("short\n" + Chinese(100)));
      form.btnOK->click();
      results.push_back(form.result());
      form.btnCancel->click();
      return form.result();
    }};
    TStringsPropertyEditor editor(p);
    EXPECT_FALSE(editor.Execute());
    EXPECT_EQ(results, std::vector<int>{0}) << c.Row;
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Line 2 of \"" + std::string(c.Row) +
                                                         "\" has 300 bytes; a drawing file keeps at most 255 bytes "
                                                         "(85 Chinese characters) of each line."});
    ASSERT_EQ(c.List->Count(), 1);
    EXPECT_EQ(c.List->Strings(0), c.Old);
  }
}

TEST(StoredTextEntry, TheUserDataEditorRefusesALongKeyOrValueAndStaysOpen) {
  struct Case {
    std::string Key, Value;
    const char* Field;
    // Bytes is the count the message must report. In the third case the two blanks on each side
    // are trimmed first, so 256 of the 260 typed bytes count.
    size_t Bytes;
  } cases[] = {
      {std::string(300, 'k'), "v", "Key", 300},
      {"k", Chinese(100), "Value", 300},
      {"k", "  " + std::string(256, 'v') + "  ", "Value", 256},  // counted without the blanks around it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Field);
    TUserData data;
    data.Add("a", "1");
    TMessageRecorder messages;
    std::vector<int> results;
    // The first handler answers the key/value form and clicks Add. The second answers the add form
    // that Add opens: it is refused once, then takes a pair of exactly 255 bytes each.
    TModalScript script{[](QDialog& d) {
                          auto& form = dynamic_cast<TUserKeyFrm&>(d);
                          form.btnAdd->click();
                          form.btnOK->click();
                          return form.result();
                        },
                        [&](QDialog& d) {
                          auto& add = dynamic_cast<TUserKeyAddFrm&>(d);
                          add.KeyEdit->setText(QString::fromStdString(c.Key));
                          add.ValueEdit->setText(QString::fromStdString(c.Value));
                          add.btnOK->click();
                          results.push_back(add.result());
                          // Shortened to what a drawing keeps, it is taken.
                          add.KeyEdit->setText(QString::fromStdString(std::string(255, 'k')));
                          add.ValueEdit->setText(QString::fromStdString(Chinese(85)));
                          add.btnOK->click();
                          return add.result();
                        }};
    EXPECT_TRUE(EditUserDataProperty(data));
    EXPECT_EQ(results, std::vector<int>{0});
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"\"" + std::string(c.Field) +
                                                         "\" takes at most 255 bytes (85 Chinese characters), as a "
                                                         "drawing file keeps no more; this text has " +
                                                         std::to_string(c.Bytes) + " bytes."});
    // The refused pair leaves no trace. Only the retyped pair, 255 'k's and Chinese(85), follows
    // the original "a"=1.
    EXPECT_EQ(data.Items, (TArrUserDataRecord{{"a", "1"}, {std::string(255, 'k'), Chinese(85)}}));
  }
}

}  // namespace
