// The database example, driven headless on a temporary SQLite file: the first
// start, insert and edit through the editor with exactly the bytes the drawing
// writes, navigation, records without a drawing or with a blob that is none,
// names that do not fit, and database files that cannot serve.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "MouseDriver.h"
#include "database/EditFrm.h"
#include "database/MainFrm.h"
#include "shapes/Image.h"

namespace {

using namespace qirndb;

// Serializes the drawing through SaveToStream and copies the stream's memory. Stored blobs are
// compared with these bytes one for one.
std::vector<uint8_t> DrawingBytes(TMyCAD& cad) {
  TMemoryStream stream;
  EXPECT_TRUE(cad.SaveToStream(stream));
  return {stream.Memory(), stream.Memory() + stream.Size()};
}

// A drawing of Count rectangles, as the editor would store it.
std::vector<uint8_t> DrawingOf(int Count) {
  TMyCAD cad;
  cad.SetBounds(0, 0, kCadWidth, kCadHeight);
  for (int i = 0; i < Count; ++i) {
    // Rectangles are 30 wide and 40 tall, placed 40 apart from x 20. For example, the second spans
    // x 60 to 90. The control is sized to kCadWidth × kCadHeight before drawing.
    const float x = 20 + 40 * i;
    cad.AddShapeByCode(&cad, SpRectangle, "",
                       {MyPoint(x, 20), MyPoint(x + 30, 20), MyPoint(x + 30, 60), MyPoint(x, 60)}, 0, "");
  }
  return DrawingBytes(cad);
}

// Adds an ellipse bounded by x to x+50 and y 30 to 80.
void AddBox(TMyCAD& cad, float x) {
  cad.AddShapeByCode(&cad, SpEllipse, "", {MyPoint(x, 30), MyPoint(x + 50, 30), MyPoint(x + 50, 80), MyPoint(x, 80)}, 0,
                     "");
}

struct TRow {
  std::string Name;
  // An empty optional stands for a null field, while an empty vector stands for a blob of zero
  // bytes. The tests treat the two differently.
  std::optional<std::vector<uint8_t>> Draw;  // none: a null field
  // Seeded rows carry the year 2001, so a later year shows that the program rewrote the date.
  QDateTime When = QDateTime(QDate(2001, 5, 6), QTime(7, 8, 9));
};

class Qirndb : public ::testing::Test {
 protected:
  // Only the globals are cleared here. The main and edit members are destroyed after this body
  // runs, so the globals never point at destroyed forms.
  ~Qirndb() override {
    MainForm = nullptr;
    EditForm = nullptr;
  }
  std::string Db() const { return dir.filePath("qirndb.db").toStdString(); }

  // Writes rows into the example's table, made as the program makes it.
  void Seed(const std::vector<TRow>& rows) {
    TTable t;
    t.DatabaseName = Db();
    t.TableName = kTableName;
    t.FieldDefs = {{"Name", ftString, kNameLength}, {"LastUpdate", ftDateTime, 0}, {"Draw", ftBlob, 0}};
    // The table is created only when missing, so rows can be seeded before Start and the program
    // then opens an existing table.
    if (!t.Exists()) t.CreateTable();
    t.Open();
    for (const TRow& r : rows) {
      t.Insert();
      t.FieldByName("Name")->SetAsString(r.Name);
      t.FieldByName("LastUpdate")->SetAsDateTime(r.When);
      // Only rows with a value load a blob. An empty vector still loads and gives a zero-byte
      // blob, which stays distinct from null.
      if (r.Draw) {
        TMemoryStream s(*r.Draw);
        static_cast<TBlobField*>(t.FieldByName("Draw"))->LoadFromStream(s);
      }
      t.Post();
    }
  }
  // The rows as stored: name, date and the Draw bytes (none for null).
  std::vector<TRow> Stored() {
    TTable t;
    t.DatabaseName = Db();
    t.TableName = kTableName;
    // A separate read-only table on the same file is used, so the check reads the file rather than
    // the program's own table object.
    t.ReadOnly = true;
    t.Open();
    std::vector<TRow> rows;
    for (t.First(); !t.Eof(); t.Next()) {
      TRow r{t.FieldByName("Name")->AsString(), std::nullopt, t.FieldByName("LastUpdate")->AsDateTime()};
      if (!t.FieldByName("Draw")->IsNull()) {
        TMemoryStream s;
        static_cast<TBlobField*>(t.FieldByName("Draw"))->SaveToStream(s);
        r.Draw = std::vector<uint8_t>(s.Memory(), s.Memory() + s.Size());
      }
      rows.push_back(r);
    }
    return rows;
  }
  void Start() {
    // The main form is built on the database path before the editor. Both are then published
    // through the globals MainForm and EditForm.
    main = std::make_unique<TMainForm>(Db());
    edit = std::make_unique<TEditForm>();
    MainForm = main.get();
    EditForm = edit.get();
  }
  void Press(TNavigateBtn b) {
    // Pressing a disabled button fails the helper, so a test never presses what a user could not.
    ASSERT_TRUE(main->DBNavigator1->Buttons(b)->isEnabled()) << int(b);
    main->DBNavigator1->Buttons(b)->click();
  }
  // Runs the editor that the next press opens: Work edits it, then OK.
  void EditWith(TNavigateBtn b, std::function<void()> Work) {
    // The script runs while the modal editor is open: it calls Work, then clicks OK. If OK did not
    // accept, for example because the name was refused, Cancel closes the dialog so that the press
    // returns.
    TModalScript script{[this, Work](QDialog& d) {
      Work();
      edit->bbtnOK->click();
      if (d.result() != QDialog::Accepted) edit->bbtnCancel->click();
      return d.result();
    }};
    Press(b);
    // Each press must open exactly one dialog, and its title must be Edit.
    EXPECT_EQ(script.Titles, std::vector<std::string>{"Edit"});
  }
  std::string Shown() const { return main->edtName->text().toStdString(); }
  int ShownShapes() const { return main->MyCAD1->GetShapeCount(); }

  QTemporaryDir dir;
  TMessageRecorder messages;
  std::unique_ptr<TMainForm> main;
  std::unique_ptr<TEditForm> edit;
};

TEST_F(Qirndb, FirstStartMakesTheTableAndLaysOutTheWindows) {
  Start();
  EXPECT_TRUE(QFile::exists(QString::fromStdString(Db())));
  ASSERT_TRUE(main->Table1->Active());
  EXPECT_TRUE(main->Table1->IsEmpty());
  // The first start must create the database file with an empty table of 50-character names and
  // show no messages.
  EXPECT_EQ(main->Table1->FieldByName("Name")->Size(), 50);
  EXPECT_TRUE(messages.Calls.empty());
  EXPECT_EQ(main->windowTitle().toStdString(), "QIRN database example");
  EXPECT_EQ(main->size(), QSize(500, 480));
  for (const auto& [label, text] :
       {std::pair{main->Label1, "Name"}, {main->Label2, "Last Update"}, {main->Label3, "Draw"}})
    EXPECT_EQ(label->text().toStdString(), text);
  EXPECT_FALSE(main->MyCAD1->Enabled());
  EXPECT_EQ(main->MyCAD1->PageWidth(), 100u);
  EXPECT_EQ(main->MyCAD1->PageHeight(), 64u);
  EXPECT_EQ(main->MyCAD1->PageStyle(), CustomerPage);
  EXPECT_EQ(edit->CADEdit->PageWidth(), 100u);
  EXPECT_EQ(edit->CADEdit->ColorOfHot(), clGray);
  const TNavButtonSet shown = main->DBNavigator1->VisibleButtons();
  for (TNavigateBtn b : {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbRefresh})
    EXPECT_TRUE(shown.Contains(b));
  EXPECT_FALSE(shown.Contains(nbPost));
  EXPECT_FALSE(shown.Contains(nbCancel));
  EXPECT_EQ(edit->windowTitle().toStdString(), "Edit");
  EXPECT_EQ(edit->bbtnOK->text().toStdString(), "OK");
  EXPECT_TRUE(edit->bbtnOK->isDefault());
  EXPECT_EQ(edit->bbtnCancel->text().toStdString(), "Cancel");
  EXPECT_EQ(edit->btnLoad->text().toStdString(), "&Load");
  EXPECT_EQ(edit->OpenDialog1.Filter, "QIRN文件(*.qirn)|*.qirn");
}

TEST_F(Qirndb, ToolButtonsSetTheToolsAndSelectingComesBackAfterAShape) {
  Start();
  const TDrawTool order[] = {SpLine,     SpRuleLine, SpSelecting, SpRotateSelecting, SpLineLinkLine,
                             SpLinkLine, SpPolyLine, SpPolygon,   SpRectangle,       SpEllipse,
                             SpText,     SpImage,    SpElliArc,   SpPolyBezier};
  // The tool buttons must map to the tools in exactly this order. Each click must set its tool and
  // leave its own button checked.
  ASSERT_EQ(edit->ToolButtons.size(), std::size(order));
  EXPECT_TRUE(edit->sbtnSelecting->isChecked());
  for (size_t i = 0; i < std::size(order); ++i) {
    EXPECT_EQ(edit->ToolButtons[i].second, order[i]);
    edit->ToolButtons[i].first->click();
    EXPECT_EQ(edit->CADEdit->ShapeTool(), order[i]);
    EXPECT_TRUE(edit->ToolButtons[i].first->isChecked());
  }
  edit->sbtnRectangle->click();
  TMouseDriver mouse;
  mouse.Click(edit->CADEdit, 40, 40);
  mouse.Move(edit->CADEdit, 120, 100);
  mouse.Click(edit->CADEdit, 120, 100);
  EXPECT_EQ(edit->CADEdit->GetShapeCount(), 1);
  // After a rectangle is drawn, the tool falls back to selecting and that button is checked again.
  // The cursor confinement left by the mouse input is released.
  EXPECT_EQ(edit->CADEdit->ShapeTool(), SpSelecting);
  EXPECT_TRUE(edit->sbtnSelecting->isChecked());
  ClipCursor(nullptr);
}

TEST_F(Qirndb, InsertStoresExactlyTheBytesTheDrawingWrites) {
  Start();
  std::vector<uint8_t> expected;
  EditWith(nbInsert, [&] {
    // Tag is 1 while the editor inserts and 0 while it edits, as these tests check.
    EXPECT_EQ(edit->CADEdit->Tag(), 1);
    EXPECT_EQ(edit->CADEdit->GetShapeCount(), 0);
    EXPECT_EQ(edit->edtName->text().toStdString(), "Please input the draw name.");
    AddBox(*edit->CADEdit, 20);
    AddBox(*edit->CADEdit, 120);
    edit->edtName->setText("Two shapes");
    // The reference bytes are taken after the edits and before OK, so they are exactly what the
    // save should store.
    expected = DrawingBytes(*edit->CADEdit);
  });
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Save success!"});
  const std::vector<TRow> rows = Stored();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Name, "Two shapes");
  ASSERT_TRUE(rows[0].Draw);
  EXPECT_EQ(*rows[0].Draw, expected);
  // The stored date must be within 60 seconds of now. The main window must show it formatted as
  // yyyy-MM-dd HH:mm:ss.
  EXPECT_LE(std::abs(rows[0].When.secsTo(QDateTime::currentDateTime())), 60);
  EXPECT_EQ(Shown(), "Two shapes");
  EXPECT_EQ(main->edtLastUpdate->text().toStdString(), rows[0].When.toString("yyyy-MM-dd HH:mm:ss").toStdString());
  EXPECT_EQ(ShownShapes(), 2);
}

TEST_F(Qirndb, InsertStartsEmptyEvenAfterAnotherDrawingWasEdited) {
  Seed({{"full", DrawingOf(3)}});
  Start();
  EditWith(nbEdit, [&] { EXPECT_EQ(edit->CADEdit->GetShapeCount(), 3); });
  EditWith(nbInsert, [&] {
    // After a three-shape record was edited, the insert editor must start empty rather than carry
    // that drawing over.
    EXPECT_EQ(edit->CADEdit->GetShapeCount(), 0);
    edit->edtName->setText("blank");
  });
  ASSERT_EQ(Stored().size(), 2u);
}

TEST_F(Qirndb, EditReplacesNameDateAndDrawingOfThatRecord) {
  Seed({{"first", DrawingOf(1)}, {"second", DrawingOf(2)}});
  Start();
  Press(nbNext);
  std::vector<uint8_t> expected;
  EditWith(nbEdit, [&] {
    EXPECT_EQ(edit->CADEdit->Tag(), 0);
    EXPECT_EQ(edit->edtName->text().toStdString(), "second");
    EXPECT_EQ(edit->CADEdit->GetShapeCount(), 2);
    AddBox(*edit->CADEdit, 200);
    edit->edtName->setText("second, changed");
    expected = DrawingBytes(*edit->CADEdit);
  });
  const std::vector<TRow> rows = Stored();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Name, "first");
  EXPECT_EQ(*rows[0].Draw, DrawingOf(1));
  // The first row must keep its seeded bytes and its 2001 date. The edited row must get the new
  // bytes and a later date.
  EXPECT_EQ(rows[0].When.date().year(), 2001);
  EXPECT_EQ(rows[1].Name, "second, changed");
  EXPECT_EQ(*rows[1].Draw, expected);
  EXPECT_GT(rows[1].When.date().year(), 2001);
  EXPECT_EQ(Shown(), "second, changed");
  EXPECT_EQ(ShownShapes(), 3);
}

TEST_F(Qirndb, NavigatorShowsEachRecordItMovesTo) {
  Seed({{"a", DrawingOf(1)}, {"b", DrawingOf(2)}, {"c", DrawingOf(3)}});
  Start();
  EXPECT_EQ(Shown(), "a");
  EXPECT_EQ(main->edtLastUpdate->text().toStdString(), "2001-05-06 07:08:09");
  // mrOk answers the delete confirmation. Deleting record a then shows b, the record after it, and
  // a refresh keeps the current position.
  messages.Answers = {mrOk};
  const struct {
    TNavigateBtn press;
    const char* name;
    int shapes;
  } steps[] = {{nbNext, "b", 2},    {nbLast, "c", 3},   {nbPrior, "b", 2}, {nbFirst, "a", 1},
               {nbRefresh, "a", 1}, {nbDelete, "b", 2}, {nbNext, "c", 3}};
  for (const auto& s : steps) {
    Press(s.press);
    EXPECT_EQ(Shown(), s.name);
    EXPECT_EQ(ShownShapes(), s.shapes) << s.name;
  }
  EXPECT_EQ(Stored().size(), 2u);
}

TEST_F(Qirndb, ARecordWithoutADrawingShowsAnEmptyOneAndEditsAnEmptyOne) {
  Seed({{"full", DrawingOf(2)}, {"null", std::nullopt}, {"zero", std::vector<uint8_t>{}}});
  Start();
  EXPECT_EQ(ShownShapes(), 2);
  EditWith(nbEdit, [&] { EXPECT_EQ(edit->CADEdit->GetShapeCount(), 2); });
  // A null field and a zero-byte blob must both show an empty drawing.
  for (const char* name : {"null", "zero"}) {
    Press(nbNext);
    EXPECT_EQ(Shown(), name);
    EXPECT_EQ(ShownShapes(), 0) << name;
  }
  // The editor shows the record's empty drawing, not the one edited before,
  // and OK stores that empty drawing into this record only.
  std::vector<uint8_t> expected;
  EditWith(nbEdit, [&] {
    EXPECT_EQ(edit->CADEdit->GetShapeCount(), 0);
    expected = DrawingBytes(*edit->CADEdit);
  });
  const std::vector<TRow> rows = Stored();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(*rows[0].Draw, DrawingOf(2));
  ASSERT_TRUE(rows[2].Draw);
  // OK writes a saved empty drawing into the zero-byte row only. Row 0 keeps its seeded bytes.
  EXPECT_EQ(*rows[2].Draw, expected);
  EXPECT_EQ(ShownShapes(), 0);
}

TEST_F(Qirndb, ABlobThatIsNoDrawingShowsAnEmptyOneAndIsLeftAlone) {
  const std::vector<uint8_t> good = DrawingOf(2);
  std::vector<uint8_t> huge = DrawingOf(1);
  // The shape count of the drawing is its last int before the first record:
  // overwrite the whole tail with 0xff so that every count is enormous.
  std::fill(huge.begin() + 230, huge.end(), 0xff);
  const std::vector<TRow> rows = {
      {"good", good},
      {"noise", std::vector<uint8_t>(700, 0x5a)},
      {"cut", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 218)},
      {"huge counts", huge},
  };
  Seed(rows);
  Start();
  EXPECT_EQ(ShownShapes(), 2);
  // Every damaged blob must show an empty drawing with exactly one message.
  for (size_t i = 1; i < rows.size(); ++i) {
    messages.Calls.clear();
    Press(nbNext);
    EXPECT_EQ(Shown(), rows[i].Name);
    EXPECT_EQ(ShownShapes(), 0) << rows[i].Name;
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"The drawing of this record cannot be read; an empty drawing is shown."})
        << rows[i].Name;
  }
  Press(nbFirst);
  EXPECT_EQ(ShownShapes(), 2);
  const std::vector<TRow> after = Stored();
  ASSERT_EQ(after.size(), rows.size());
  // Paging must never write anything back: after returning to the first record, every blob still
  // equals its seed.
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(after[i].Draw, rows[i].Draw) << rows[i].Name;
}

TEST_F(Qirndb, NamesLongerThanTheFieldAreRefusedBeforePosting) {
  Start();
  const struct {
    std::string name;
    bool stored;
  } cases[] = {
      {std::string(51, 'x'), false},
      {std::string(50, 'x'), true},
      {std::string("中") + std::string(49, 'y'), true},
      {std::string("中文") + std::string(49, 'y'), false},
  };
  // Counts the rows that should be stored by now, checked after every case.
  size_t count = 0;
  for (const auto& c : cases) {
    messages.Calls.clear();
    EditWith(nbInsert, [&] { edit->edtName->setText(QString::fromStdString(c.name)); });
    if (c.stored) {
      ++count;
      EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Save success!"});
      EXPECT_EQ(Stored().back().Name, c.name);
    } else {
      EXPECT_EQ(messages.Texts(), std::vector<std::string>{"The name may hold at most 50 characters."});
    }
    EXPECT_EQ(Stored().size(), count) << c.name;
  }
}

TEST_F(Qirndb, CancelEndsTheInsertSoDeleteDeletesTheShownRecord) {
  Seed({{"a", DrawingOf(1)}, {"b", DrawingOf(2)}});
  Start();
  // This script stays in place for the rest of the test and answers every editor with Cancel.
  TModalScript script{[this](QDialog& d) {
    edit->bbtnCancel->click();
    return d.result();
  }};
  Press(nbInsert);
  // A cancelled insert must leave the table browsing rather than inserting, so the delete that
  // follows targets the shown record a.
  EXPECT_EQ(main->Table1->State(), dsBrowse);
  EXPECT_TRUE(messages.Calls.empty());
  EXPECT_EQ(Shown(), "a");
  // Delete asks, then deletes the record shown.
  messages.Answers = {mrOk};
  Press(nbDelete);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Delete record?"});
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_EQ(Stored()[0].Name, "b");
  EXPECT_EQ(Shown(), "b");
  // A cancelled edit leaves the record as it was, and the table browsing.
  Press(nbEdit);
  EXPECT_EQ(main->Table1->State(), dsBrowse);
  EXPECT_EQ(Stored()[0].Name, "b");
}

TEST_F(Qirndb, EditingARecordTheEditorInsertedReplacesIt) {
  Start();
  EditWith(nbInsert, [&] {
    AddBox(*edit->CADEdit, 10);
    edit->edtName->setText("one");
  });
  ASSERT_EQ(Stored().size(), 1u);
  // Its drawing was stored while the editor inserted: with the Tag 1 in it.
  messages.Calls.clear();
  EditWith(nbEdit, [&] {
    EXPECT_EQ(edit->CADEdit->Tag(), 0);
    AddBox(*edit->CADEdit, 100);
    edit->edtName->setText("one, changed");
  });
  // OK must replace the single row the editor inserted rather than add a second one.
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Save success!"});
  const std::vector<TRow> rows = Stored();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Name, "one, changed");
  EXPECT_EQ(ShownShapes(), 2);
}

TEST_F(Qirndb, LoadKeepsTheEditorsModeAndSize) {
  Seed({{"a", DrawingOf(1)}});
  Start();
  const std::string file = dir.filePath("inserted.qirn").toStdString();
  {
    TMyCAD cad;
    cad.SetBounds(0, 0, 900, 700);
    cad.SetTag(1);
    AddBox(cad, 10);
    // The file is saved from a 900 × 700 control with Tag 1. Loading it into the edit session must
    // keep the editor's Tag 0 and its kCadWidth × kCadHeight size.
    ASSERT_TRUE(cad.SaveToFile(file));
  }
  TFileDialogScript dialogs;
  dialogs.Answers = {file};
  EditWith(nbEdit, [&] {
    edit->btnLoad->click();
    EXPECT_EQ(edit->CADEdit->GetShapeCount(), 1);
    EXPECT_EQ(edit->CADEdit->Tag(), 0);
    EXPECT_EQ(edit->CADEdit->Width(), kCadWidth);
    EXPECT_EQ(edit->CADEdit->Height(), kCadHeight);
  });
  ASSERT_EQ(Stored().size(), 1u);
}

TEST_F(Qirndb, APostThatFindsNoRecordFailsWithAMessage) {
  Seed({{"a", DrawingOf(1)}});
  Start();
  EditWith(nbEdit, [&] {
    // Another program deletes the record while it is edited here.
    TTable other;
    // A second table on the same file deletes the only row while the editor is open, so the
    // program's post finds no row. The single message must contain both phrases, and the table
    // must return to browsing with nothing stored.
    other.DatabaseName = Db();
    other.TableName = kTableName;
    other.Open();
    other.Delete();
    other.Close();
    edit->edtName->setText("gone");
  });
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_NE(messages.Texts()[0].find("The record was not saved."), std::string::npos) << messages.Texts()[0];
  EXPECT_NE(messages.Texts()[0].find("no longer exists"), std::string::npos) << messages.Texts()[0];
  EXPECT_EQ(main->Table1->State(), dsBrowse);
  EXPECT_TRUE(Stored().empty());
}

TEST_F(Qirndb, HostileRecordsGetAMessageAndTheViewerKeepsItsSize) {
  // The page size follows the background colour after the 218-byte header.
  std::vector<uint8_t> hugePage = DrawingOf(1);
  for (int i = 0; i < 4; ++i) {
    // Writes 16384 and 4096 as little-endian 32-bit ints at offsets 222 and 226, right after the
    // 4-byte colour that follows the header.
    hugePage[222 + i] = uint8_t(16384 >> (8 * i));
    hugePage[226 + i] = uint8_t(4096 >> (8 * i));
  }
  std::vector<uint8_t> widePage;
  {
    TMyCAD cad;
    // Saved from a 1200 × 900 control, this drawing must still show its shape with no message. The
    // viewer keeps its own size in every step.
    cad.SetBounds(0, 0, 1200, 900);
    AddBox(cad, 10);
    widePage = DrawingBytes(cad);
  }
  Seed({{"good", DrawingOf(2)}, {"zero bytes", std::vector<uint8_t>{}}, {"huge page", hugePage},
        {"wide page", widePage}, {"good again", DrawingOf(3)}});
  ASSERT_TRUE(Stored()[1].Draw.has_value()) << "a blob of no bytes, not a null field";
  Start();
  const struct {
    const char* name;
    int shapes;
    const char* message;  // part of the one message shown; none for ""
  } steps[] = {{"zero bytes", 0, "empty (0 bytes)"},
               {"huge page", 0, "16384 x 4096 pixels"},
               {"wide page", 1, ""},
               {"good again", 3, ""}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    messages.Calls.clear();
    Press(nbNext);
    EXPECT_EQ(Shown(), s.name);
    EXPECT_EQ(ShownShapes(), s.shapes);
    // An empty message text means that no message may be shown at all.
    if (*s.message) {
      ASSERT_EQ(messages.Texts().size(), 1u);
      EXPECT_NE(messages.Texts()[0].find(s.message), std::string::npos) << messages.Texts()[0];
    } else {
      EXPECT_TRUE(messages.Calls.empty());
    }
    EXPECT_EQ(main->MyCAD1->Width(), kCadWidth);
    EXPECT_EQ(main->MyCAD1->Height(), kCadHeight);
  }
}

TEST_F(Qirndb, ADamagedTableIsReportedNotShownInPart) {
  // 20 records of a page each; then a page in the middle of the table is
  // overwritten, as a damaged disk would leave it.
  std::vector<TRow> rows;
  for (int i = 0; i < 20; ++i) rows.push_back({"row " + std::to_string(i), std::vector<uint8_t>(3000, uint8_t(i))});
  Seed(rows);
  {
    QFile file(QString::fromStdString(Db()));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The file must exceed 12 pages, so the page overwritten at offset 8 × 4096 lies inside the
    // data and not past its end.
    ASSERT_GT(file.size(), 12 * 4096);
    file.seek(8 * 4096);
    file.write(QByteArray(4096, '\xff'));
  }
  Start();
  // At start there must be exactly one message and the table must stay closed, so none of the rows
  // before the damage are shown.
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_NE(messages.Calls[0].Text.find("Cannot read the table"), std::string::npos) << messages.Calls[0].Text;
  EXPECT_FALSE(main->Table1->Active());
}

TEST_F(Qirndb, LoadReadsADrawingFileIntoTheEditor) {
  Start();
  const std::string file = dir.filePath("three.qirn").toStdString();
  {
    TMyCAD cad;
    AddBox(cad, 10);
    AddBox(cad, 70);
    AddBox(cad, 130);
    ASSERT_TRUE(cad.SaveToFile(file));
  }
  TFileDialogScript dialogs;
  dialogs.Answers = {file};
  edit->btnLoad->click();
  EXPECT_EQ(edit->CADEdit->GetShapeCount(), 3);
  ASSERT_EQ(dialogs.Requests.size(), 1u);
  // The load must open a single open dialog, not a save dialog, starting in the application
  // directory with the drawing filter.
  EXPECT_FALSE(dialogs.Requests[0].Save);
  EXPECT_EQ(dialogs.Requests[0].Options.InitialDir, QApplication::applicationDirPath().toStdString());
  EXPECT_EQ(dialogs.Requests[0].Options.Filter, "QIRN文件(*.qirn)|*.qirn");
}

TEST_F(Qirndb, ANewImageShapeAsksForItsPicture) {
  Start();
  TFileDialogScript dialogs;
  dialogs.Answers = {FIXTURES_DIR "/bmpsuite/g/rgb24.bmp"};
  // Drawing an image shape must open one file dialog. The fixture picture is 127 pixels wide, and
  // the shape's bitmap must carry that width.
  edit->sbtnImage->click();
  TMouseDriver mouse;
  mouse.Click(edit->CADEdit, 30, 30);
  mouse.Move(edit->CADEdit, 150, 120);
  mouse.Click(edit->CADEdit, 150, 120);
  ClipCursor(nullptr);
  ASSERT_EQ(edit->CADEdit->GetShapeCount(), 1);
  auto* image = dynamic_cast<TMyImage*>(edit->CADEdit->GetShapeByIndex(0));
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(dialogs.Requests.size(), 1u);
  ASSERT_NE(image->Bitmap(), nullptr);
  EXPECT_EQ(image->Bitmap()->Width(), 127);
}

TEST_F(Qirndb, ADatabaseThatCannotServeIsReportedAtStartAndLeftUnchanged) {
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"not a database",
       [](const std::string& f) {
         QFile file(QString::fromStdString(f));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write(QByteArray(4096, 'q'));
       }},
      {"no such table",
       [](const std::string& f) {
         TTable other;
         other.DatabaseName = f;
         other.TableName = "other";
         other.FieldDefs = {{"Name", ftString, 50}};
         other.CreateTable();
       }},
      {"other fields",
       [](const std::string& f) {
         TTable other;
         other.DatabaseName = f;
         other.TableName = kTableName;
         other.FieldDefs = {{"Name", ftString, 50}, {"Draw", ftString, 0}};
         other.CreateTable();
       }},
  };
  for (const auto& c : cases) {
    QFile::remove(QString::fromStdString(Db()));
    c.make(Db());
    QFile before(QString::fromStdString(Db()));
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    messages.Calls.clear();
    Start();
    // Each start must show one message box, leave the table closed and disable every navigator
    // button.
    ASSERT_EQ(messages.Calls.size(), 1u) << c.what;
    EXPECT_EQ(messages.Calls[0].Kind, TMessageRecorder::kMessageBox) << c.what;
    EXPECT_FALSE(main->Table1->Active()) << c.what;
    for (int b = 0; b < kNavigateButtonCount; ++b)
      EXPECT_FALSE(main->DBNavigator1->Buttons(TNavigateBtn(b))->isEnabled()) << c.what;
    // The forms are destroyed before the file is compared, so any write they make on close also
    // counts, and the bytes must equal those from before the start.
    main.reset();
    edit.reset();
    QFile after(QString::fromStdString(Db()));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes) << c.what;
  }
}

}  // namespace
