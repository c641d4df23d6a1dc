// Tables of a database file: fields, a table with a cursor and an edit buffer,
// and the data source that links a table to the controls showing it. Over
// Qt SQL's SQLite driver; every value reaches SQL as a bound parameter, and the
// few names SQL needs (table and columns) are quoted and checked to exist.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/Components.h"
#include "components/Controls.h"
#include "io/Streams.h"
#include "io/SysUtils.h"

class EDatabaseError : public Exception {
 public:
  explicit EDatabaseError(const std::string& message) : Exception(message) {}
};

enum TFieldType : uint8_t { ftUnknown, ftString, ftInteger, ftFloat, ftDateTime, ftBlob };
enum TDataSetState : uint8_t { dsInactive, dsBrowse, dsEdit, dsInsert };

// A column: name, type and, for strings, the most characters it holds (0: any).
struct TFieldDef {
  std::string Name;
  TFieldType DataType = ftString;
  int Size = 0;
};

class TTable;

// One column of the table's current record. Reads and writes go to the table's
// record buffer; writes are allowed only while the table edits or inserts.
class TField {
 public:
  TField(TTable* DataSet, int Index, TFieldDef Def);
  virtual ~TField() = default;
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  const std::string& FieldName() const { return FDef.Name; }
  TFieldType DataType() const { return FDef.DataType; }
  int Size() const { return FDef.Size; }
  TTable* DataSet() const { return FDataSet; }
  bool IsNull() const;
  void Clear();

  // Date and time as "yyyy-mm-dd hh:nn:ss"; blobs as their bytes.
  std::string AsString() const;
  // EDatabaseError for a text longer than the field's Size in characters:
  // nothing is cut silently.
  void SetAsString(const std::string& Value);
  // An invalid date and time for a null field or text that is none.
  QDateTime AsDateTime() const;
  void SetAsDateTime(const QDateTime& Value);

 protected:
  const QVariant& Value() const;
  void SetValue(const QVariant& Value);

 private:
  TTable* FDataSet;
  int FIndex;
  TFieldDef FDef;
};

class TBlobField : public TField {
 public:
  using TField::TField;
  int64_t BlobSize() const;
  // Replaces the value by the stream's whole contents.
  void LoadFromStream(TStream& Stream);
  // Writes the value at the stream's position.
  void SaveToStream(TStream& Stream) const;
};

class TDataSource;

using TDataSetNotifyEvent = std::function<void(TTable* DataSet)>;

// A table of a SQLite database file, read in row order. The cursor stands on
// one record; Insert and Edit fill a buffer that Post writes and Cancel drops.
class TTable : public TComponent {
 public:
  explicit TTable(TComponent* AOwner = nullptr);
  ~TTable() override;

  // The database file; a relative name is taken from the working folder.
  std::string DatabaseName;
  std::string TableName;
  // Columns for CreateTable.
  std::vector<TFieldDef> FieldDefs;
  // A read-only table opens a file that cannot be written and refuses edits.
  bool ReadOnly = false;
  TDataSetNotifyEvent AfterOpen;

  // Whether the table exists in the database file (false when the file does not).
  bool Exists() const;
  // Creates the database file when there is none and the table from FieldDefs;
  // EDatabaseError when the table exists already or the file cannot take it.
  void CreateTable();

  // EDatabaseError, with the table left closed, for a missing file, a file that
  // is not a database, a file that cannot be written (unless ReadOnly) and a
  // missing table. Stands on the first record.
  void Open();
  void Close();
  bool Active() const { return FState != dsInactive; }
  void SetActive(bool Value) { Value ? Open() : Close(); }
  TDataSetState State() const { return FState; }
  bool CanModify() const { return Active() && !ReadOnly; }

  // Moves; a move in edit or insert state posts a changed record first and
  // drops an unchanged one. Bof and Eof report a move that found no record.
  void First();
  void Prior();
  void Next();
  void Last();
  bool Bof() const { return FBof; }
  bool Eof() const { return FEof; }
  bool IsEmpty() const { return FRowIds.empty(); }
  int RecordCount() const { return static_cast<int>(FRowIds.size()); }
  // 1-based position of the current record; 0 when there is none.
  int RecNo() const { return FIndex + 1; }

  void Insert();
  // Edits the current record; on an empty table it inserts.
  void Edit();
  void Post();
  void Cancel();
  // Deletes the current record (drops the new one in insert state); the next
  // record becomes current, or the previous one after the last.
  void Delete();
  // Reads the rows again, staying on the current record while it exists.
  void Refresh();
  // Posts or cancels a pending edit, as a move does.
  void CheckBrowseMode();
  bool Modified() const { return FModified; }

  int FieldCount() const { return static_cast<int>(FFields.size()); }
  TField* Fields(int Index) const;
  TField* FindField(const std::string& Name) const;
  // EDatabaseError when the table has no such field.
  TField* FieldByName(const std::string& Name) const;

 private:
  friend class TField;
  friend class TDataSource;

  struct TConnection;
  std::unique_ptr<TConnection> FConnection;
  std::vector<std::unique_ptr<TField>> FFields;
  std::vector<int64_t> FRowIds;
  std::vector<QVariant> FBuffer;
  int FIndex = -1;
  TDataSetState FState = dsInactive;
  bool FBof = true;
  bool FEof = true;
  bool FModified = false;
  std::vector<TDataSource*> FSources;

  void Connect(bool MustExist);
  void Disconnect();
  void CheckActive() const;
  void CheckCanModify() const;
  void ReadFields();
  void ReadRowIds();
  void ReadRecord();
  void SetState(TDataSetState Value);
  void MoveTo(int Index);
  void DataChanged();
  [[noreturn]] void Fail(const std::string& Message) const;
};

// Links controls to a table: a control keeps a data link on the source and is
// told when the table opens, moves, changes its data or its state.
class TDataLink {
 public:
  TDataLink() = default;
  virtual ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* Value);
  TTable* DataSet() const;
  bool Active() const;
  bool Editing() const;

  // Called on any change of the table: open, close, moves, posts, state.
  virtual void DataSetChanged() {}

 private:
  TDataSource* FDataSource = nullptr;
};

class TDataSource : public TComponent {
 public:
  explicit TDataSource(TComponent* AOwner = nullptr);
  ~TDataSource() override;

  TTable* DataSet() const { return FDataSet; }
  void SetDataSet(TTable* Value);
  TNotifyEvent OnDataChange;

 private:
  friend class TTable;
  friend class TDataLink;
  TTable* FDataSet = nullptr;
  std::vector<TDataLink*> FLinks;
  void Notify();
};
