// The database example's main window: the current record of the table
// "qirndb" with its name, the time of its last change and its drawing, and a
// navigator that moves through the table, deletes, inserts and edits.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "data/DB.h"
#include "data/DBCtrls.h"
#include "control/CAD.h"

namespace qirndb {

// The table's fields and the most characters a name holds.
constexpr const char* kTableName = "qirndb";
constexpr const char* kDatabaseFileName = "qirndb.db";
constexpr int kNameLength = 50;
// Both drawing controls: a page of 100 x 64 mm at 96 pixels per inch.
constexpr int kCadWidth = 378, kCadHeight = 242;

class TMainForm : public QWidget {
 public:
  // DatabaseName: the database file, "qirndb.db" in the working folder unless
  // a test gives another.
  explicit TMainForm(const std::string& DatabaseName = kDatabaseFileName, QWidget* parent = nullptr);
  ~TMainForm() override;

  QLabel* Image1;  // the banner
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLineEdit* edtName;
  QLineEdit* edtLastUpdate;
  QFrame* Panel1;
  TMyCAD* MyCAD1;
  TDBNavigator* DBNavigator1;
  TTable* Table1;
  TDataSource* DataSource1;

  void FormCreate();
  void FormDestroy();
  void Table1AfterOpen(TTable* DataSet);
  void DBNavigator1Click(TNavigateBtn Button);
  // Shows the current record. A record without a drawing shows an empty one; a
  // drawing that cannot be read shows an empty one and says so.
  void ShowRecord();
  // Shows the editor; when it is cancelled, ends the table's insert or edit.
  void RunEditor();

 private:
  TComponent FOwner;
};

// Name (text), LastUpdate (date and time) and Draw (blob) are there.
bool HasRecordFields(const TTable& Table);
// Messages of a record whose drawing is not shown.
constexpr const char* kUnreadableDrawingMessage =
    "The drawing of this record cannot be read; an empty drawing is shown.";
constexpr const char* kEmptyDrawingMessage =
    "The drawing of this record is empty (0 bytes); an empty drawing is shown.";
// The largest page a record's drawing may have to be shown: 16 megapixels, far
// beyond the 378 x 242 pixels the editor makes.
constexpr int64_t kMaxRecordPagePixels = int64_t(16) << 20;

// Reads the record's drawing into CAD, which keeps its size; a null field leaves
// CAD empty. A blob of no bytes, one that holds no drawing and a drawing whose
// page is too large leave CAD empty too, and return False after a message.
bool LoadRecordDrawing(TField* Draw, TMyCAD& CAD);

extern TMainForm* MainForm;

}  // namespace qirndb
