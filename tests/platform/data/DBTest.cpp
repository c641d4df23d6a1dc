// The table components on real SQLite files in a temporary folder: creating and
// opening tables, the cursor with its Bof and Eof, the edit buffer, fields and
// blobs, names and values that must never change the SQL, and the failures a
// bad database file gives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "data/DB.h"

namespace {

// Each test works in its own temporary folder; File names a database inside it, data.db by
// default.
class Table : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  std::string File(const char* name = "data.db") const { return dir.filePath(name).toStdString(); }

  // A table "items" (Name of 10 characters, LastUpdate, Draw) in data.db.
  std::unique_ptr<TTable> MakeTable(const std::string& tableName = "items") {
    // Only sets up the definition; the file and table are made by CreateTable and read by Open.
    auto t = std::make_unique<TTable>();
    t->DatabaseName = File();
    t->TableName = tableName;
    t->FieldDefs = {{"Name", ftString, 10}, {"LastUpdate", ftDateTime, 0}, {"Draw", ftBlob, 0}};
    return t;
  }
  std::unique_ptr<TTable> OpenWith(const std::vector<std::string>& names) {
    auto t = MakeTable();
    // Creates the table only on first use, so several calls in one test share one table in
    // data.db.
    if (!t->Exists()) t->CreateTable();
    t->Open();
    for (const std::string& n : names) {
      t->Insert();
      t->FieldByName("Name")->SetAsString(n);
      t->Post();
    }
    // Leaves the cursor on the first record, whatever was inserted last.
    t->First();
    return t;
  }
};

// Turns each char into one byte, embedded zeros included.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST_F(Table, CreateMakesTheFileAndTheTableWithTypedFields) {
  auto t = MakeTable();
  EXPECT_FALSE(t->Exists());
  t->CreateTable();
  EXPECT_TRUE(QFile::exists(QString::fromStdString(File())));
  EXPECT_TRUE(t->Exists());
  // Creating a table that already exists throws rather than replacing it.
  EXPECT_THROW(t->CreateTable(), EDatabaseError);
  t->Open();
  ASSERT_EQ(t->FieldCount(), 3);
  EXPECT_EQ(t->Fields(0)->FieldName(), "Name");
  EXPECT_EQ(t->Fields(0)->DataType(), ftString);
  EXPECT_EQ(t->Fields(0)->Size(), 10);
  // Field lookup ignores case: "lastupdate" finds LastUpdate.
  EXPECT_EQ(t->FieldByName("lastupdate")->DataType(), ftDateTime);
  EXPECT_NE(dynamic_cast<TBlobField*>(t->FieldByName("Draw")), nullptr);
  EXPECT_THROW(t->FieldByName("Missing"), EDatabaseError);
  EXPECT_EQ(t->State(), dsBrowse);
  EXPECT_TRUE(t->Bof());
  EXPECT_TRUE(t->Eof());
  EXPECT_TRUE(t->IsEmpty());
  // An empty open table is at both Bof and Eof, with RecNo 0 and a null field.
  EXPECT_EQ(t->RecNo(), 0);
  EXPECT_TRUE(t->FieldByName("Name")->IsNull());
}

TEST_F(Table, MovesReportBofAndEofOnlyWhenAMoveFindsNoRecord) {
  auto t = OpenWith({"a", "b", "c"});
  struct Step {
    // A pointer to member lets every move run through the same three checks.
    void (TTable::*Move)();
    const char* name;
    bool bof, eof;
  } steps[] = {
      {&TTable::First, "a", true, false}, {&TTable::Prior, "a", true, false}, {&TTable::Next, "b", false, false},
      {&TTable::Next, "c", false, false}, {&TTable::Next, "c", false, true},  {&TTable::Prior, "b", false, false},
      {&TTable::Last, "c", false, true},  {&TTable::First, "a", true, false},
  };
  int i = 0;
  // Trace: First sets Bof on a; Prior there keeps a; Next past c keeps c and sets Eof; Last also
  // reports Eof and First reports Bof.
  for (const Step& s : steps) {
    (t.get()->*s.Move)();
    EXPECT_EQ(t->FieldByName("Name")->AsString(), s.name) << "step " << i;
    EXPECT_EQ(t->Bof(), s.bof) << "step " << i;
    EXPECT_EQ(t->Eof(), s.eof) << "step " << i;
    ++i;
  }
  EXPECT_EQ(t->RecordCount(), 3);
}

TEST_F(Table, PostWritesTheBufferAndCancelDropsIt) {
  auto t = OpenWith({"a", "b"});
  t->Next();
  t->Edit();
  EXPECT_EQ(t->State(), dsEdit);
  t->FieldByName("Name")->SetAsString("changed");
  // Cancel drops the buffered change and the field reads b again.
  t->Cancel();
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "b");
  t->Edit();
  t->FieldByName("Name")->SetAsString("B2");
  const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 7));
  t->FieldByName("LastUpdate")->SetAsDateTime(when);
  t->Post();
  EXPECT_EQ(t->State(), dsBrowse);
  // RecNo counts from 1, so b, the second record, is 2.
  EXPECT_EQ(t->RecNo(), 2);
  // Read back through another table on the same file.
  auto other = MakeTable();
  other->Open();
  other->Last();
  EXPECT_EQ(other->FieldByName("Name")->AsString(), "B2");
  EXPECT_EQ(other->FieldByName("LastUpdate")->AsDateTime(), when);
  // The date-time also reads back as text in the form year-month-day hours:minutes:seconds.
  EXPECT_EQ(other->FieldByName("LastUpdate")->AsString(), "2024-02-29 13:45:07");
  EXPECT_EQ(other->RecordCount(), 2);
}

TEST_F(Table, WritesOutsideEditOrInsertAreRefused) {
  auto t = OpenWith({"a"});
  // In browse state both a field write and a Post throw.
  EXPECT_THROW(t->FieldByName("Name")->SetAsString("x"), EDatabaseError);
  EXPECT_THROW(t->Post(), EDatabaseError);
  t->Close();
  // After Close even a field lookup throws.
  EXPECT_THROW(t->FieldByName("Name"), EDatabaseError);
  EXPECT_THROW(t->Next(), EDatabaseError);
}

TEST_F(Table, AMoveWhileEditingPostsAChangeAndDropsAnUntouchedInsert) {
  auto t = OpenWith({"a", "b"});
  t->Edit();
  t->FieldByName("Name")->SetAsString("a2");
  // Moving while editing posts the change and returns to browse state.
  t->Next();
  EXPECT_EQ(t->State(), dsBrowse);
  t->First();
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "a2");
  t->Insert();
  // An insert with no field set is dropped by the move, so the count stays 2.
  t->Last();
  EXPECT_EQ(t->RecordCount(), 2);
  // Edit on an empty table starts a new record.
  auto empty = MakeTable("blank");
  empty->CreateTable();
  empty->Open();
  // Edit with no current record switches to insert state.
  empty->Edit();
  EXPECT_EQ(empty->State(), dsInsert);
}

TEST_F(Table, InsertAddsARecordAndStandsOnIt) {
  auto t = OpenWith({"a", "b"});
  t->First();
  t->Insert();
  EXPECT_TRUE(t->FieldByName("Name")->IsNull());
  t->FieldByName("Name")->SetAsString("new");
  t->Post();
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "new");
  EXPECT_EQ(t->RecordCount(), 3);
  // The new record is counted as the third, RecNo 3, though it was inserted while on the first.
  EXPECT_EQ(t->RecNo(), 3);
}

TEST_F(Table, DeleteStandsOnTheNextRecordOrThePreviousAfterTheLast) {
  auto t = OpenWith({"a", "b", "c"});
  t->Next();
  // Deleting b moves onto c; deleting c, the last, moves back to a.
  t->Delete();
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "c");
  t->Delete();
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "a");
  t->Insert();
  t->Delete();  // drops the new record only
  EXPECT_EQ(t->RecordCount(), 1);
  // Deleting the only record left leaves Bof and Eof both true, and a further Delete throws.
  t->Delete();
  EXPECT_TRUE(t->IsEmpty());
  EXPECT_TRUE(t->Bof() && t->Eof());
  EXPECT_THROW(t->Delete(), EDatabaseError);
}

TEST_F(Table, RefreshSeesOtherWritersAndStaysOnTheRecord) {
  auto t = OpenWith({"a", "b"});
  t->Next();
  auto other = MakeTable();
  other->Open();
  other->Insert();
  other->FieldByName("Name")->SetAsString("c");
  other->Post();
  other->First();
  other->Delete();
  EXPECT_EQ(t->RecordCount(), 2);
  t->Refresh();
  EXPECT_EQ(t->RecordCount(), 2);
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "b");
  // The other table deleted a, so b, still current, is now the first record.
  EXPECT_EQ(t->RecNo(), 1);
}

TEST_F(Table, AStringLongerThanTheFieldIsRefusedNotCut) {
  auto t = OpenWith({});
  t->Insert();
  TField* name = t->FieldByName("Name");
  // Ten characters fit however many bytes they take.
  name->SetAsString("中文中文中文中文中文");
  EXPECT_EQ(name->AsString(), "中文中文中文中文中文");
  // Eleven ASCII characters exceed the size of 10; the write throws and the earlier value stays.
  EXPECT_THROW(name->SetAsString("abcdefghijk"), EDatabaseError);
  EXPECT_EQ(name->AsString(), "中文中文中文中文中文");
  t->Post();
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "中文中文中文中文中文");
}

TEST_F(Table, BlobsKeepEveryByteThroughStreams) {
  auto t = OpenWith({});
  // Built with an explicit length so the embedded zero bytes are kept, twelve bytes in all.
  const std::string bytes("\0\x01\xff\0drawing\0", 12);
  struct Case {
    std::string data;
  } cases[] = {{bytes}, {""}, {std::string(100000, '\xab')}};
  for (const Case& c : cases) {
    t->Insert();
    TMemoryStream in(Bytes(c.data));
    in.SetPosition(3);  // the whole stream is taken, wherever its position
    static_cast<TBlobField*>(t->FieldByName("Draw"))->LoadFromStream(in);
    t->Post();
  }
  t->First();
  for (const Case& c : cases) {
    auto* draw = static_cast<TBlobField*>(t->FieldByName("Draw"));
    // BlobSize gives the byte count, 0 for the empty case.
    EXPECT_EQ(draw->BlobSize(), static_cast<int64_t>(c.data.size()));
    TMemoryStream out;
    draw->SaveToStream(out);
    // Compared as a string, so every byte, zeros included, must match.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Memory()), out.Size()), c.data);
    t->Next();
  }
}

TEST_F(Table, NamesAndValuesNeverChangeTheStatements) {
  // A value that reads as SQL is stored as it is; a table name with quotes in it
  // is a name, not a statement.
  auto t = MakeTable("it\"ems; DROP TABLE x; --");
  // The field name holds a quote too, and a width of 60 fits the 25-character hostile value.
  t->FieldDefs = {{"Na\"me", ftString, 60}};
  t->CreateTable();
  t->Open();
  const std::string hostile = "'); DELETE FROM items; --";
  t->Insert();
  t->FieldByName("Na\"me")->SetAsString(hostile);
  t->Post();
  auto again = MakeTable("it\"ems; DROP TABLE x; --");
  again->Open();
  // Reopening by the same name finds one record with the value intact, so neither the names nor
  // the value ran as SQL.
  EXPECT_EQ(again->RecordCount(), 1);
  EXPECT_EQ(again->FieldByName("Na\"me")->AsString(), hostile);
}

TEST_F(Table, BadDatabaseFilesFailToOpenAndStayUnchanged) {
  // Each case prepares the file differently; none of them holds the items table.
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"missing file", [](const std::string&) {}},
      {"not a database",
       [](const std::string& f) {
         QFile file(QString::fromStdString(f));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write(QByteArray(3000, 'x'));
       }},
      {"empty file",
       [](const std::string& f) {
         QFile file(QString::fromStdString(f));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
       }},
      {"table missing",
       [](const std::string& f) {
         TTable other;
         other.DatabaseName = f;
         other.TableName = "other";
         other.FieldDefs = {{"x", ftInteger, 0}};
         other.CreateTable();
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    auto t = MakeTable();
    // Each case gets its own file, case0.db, case1.db and so on, so one case cannot affect the
    // next.
    t->DatabaseName = File(("case" + std::to_string(n++) + ".db").c_str());
    c.make(t->DatabaseName);
    QFile before(QString::fromStdString(t->DatabaseName));
    const bool existed = before.exists();
    QByteArray bytes;
    // Keeps the exact bytes so that, after the failed Open, the check can show the file was not
    // rewritten.
    if (existed && before.open(QIODevice::ReadOnly)) bytes = before.readAll();
    before.close();
    EXPECT_THROW(t->Open(), EDatabaseError) << c.what;
    EXPECT_FALSE(t->Active()) << c.what;
    // A missing file must not be created by the failed Open.
    EXPECT_EQ(QFile::exists(QString::fromStdString(t->DatabaseName)), existed) << c.what;
    if (existed) {
      QFile after(QString::fromStdString(t->DatabaseName));
      ASSERT_TRUE(after.open(QIODevice::ReadOnly));
      EXPECT_EQ(after.readAll(), bytes) << c.what;
    }
  }
}

TEST_F(Table, AReadOnlyFileOrTableRefusesChanges) {
  // Creates data.db with one record, a, before the read-only table opens it.
  OpenWith({"a"});
  auto t = MakeTable();
  t->ReadOnly = true;
  t->Open();
  // A ReadOnly table reports it cannot modify; Insert, Edit and Delete each throw, and the record
  // stays as it was.
  EXPECT_FALSE(t->CanModify());
  EXPECT_THROW(t->Insert(), EDatabaseError);
  EXPECT_THROW(t->Edit(), EDatabaseError);
  EXPECT_THROW(t->Delete(), EDatabaseError);
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "a");
  t->Close();
  // The superuser bypasses file permissions, so the last check would not hold.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
  // Owner-read-only makes data.db unwritable for a table that is not ReadOnly, and its Open
  // throws.
  QFile::setPermissions(QString::fromStdString(File()), QFileDevice::ReadOwner);
  auto writer = MakeTable();
  EXPECT_THROW(writer->Open(), EDatabaseError);
}

TEST_F(Table, DataSourceTellsItsLinksOfEveryChange) {
  // Counts the data-set change notifications the link receives.
  struct TCountingLink : TDataLink {
    int Count = 0;
    void DataSetChanged() override { ++Count; }
  };
  auto t = OpenWith({"a", "b"});
  TDataSource source;
  TCountingLink link;
  link.SetDataSource(&source);
  source.SetDataSet(t.get());
  int changes = 0;
  source.OnDataChange = [&](TObject*) { ++changes; };
  // Linking may already have notified, so only changes from here are counted.
  const int before = link.Count;
  t->Next();
  t->Edit();
  t->Cancel();
  // Next, Edit and Cancel each give one notification to the link and one OnDataChange.
  EXPECT_EQ(link.Count - before, 3);
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(link.Active());
  EXPECT_FALSE(link.Editing());
  // A table going away leaves the source without one.
  t.reset();
  EXPECT_EQ(source.DataSet(), nullptr);
  EXPECT_FALSE(link.Active());
}

}  // namespace
