/*
 * A single-table dataset over SQLite through Qt SQL. TTable opens a privately named connection,
 * reads the column list and the ordered rowids, and holds one record at a time in FBuffer, one
 * slot per TField in column order. Moving changes an index into the rowid list and re-reads that
 * row. Edit and Insert change the state so fields can write into the buffer, and Post turns it
 * into an UPDATE or INSERT. Each state or position change goes through DataChanged to the linked
 * TDataSource objects, and from each of them to its TDataLink objects. Nothing works before Open.
 */
#include "data/DB.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <atomic>

namespace {

constexpr const char* kDateTimeStored = "yyyy-MM-ddTHH:mm:ss.zzz";
constexpr const char* kDateTimeShown = "yyyy-MM-dd HH:mm:ss";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A name inside SQL: in double quotes, an inner quote doubled.
QString QuoteName(const std::string& Name) { return "\"" + Q(Name).replace("\"", "\"\"") + "\""; }

// The field type and size a declared column type stands for.
TFieldDef DefOfColumn(const QString& Name, const QString& Declared) {
  TFieldDef def{Name.toStdString(), ftString, 0};
  const QString type = Declared.trimmed().toUpper();
  if (type.contains("BLOB"))
    def.DataType = ftBlob;
  else if (type.contains("DATE") || type.contains("TIME"))
    def.DataType = ftDateTime;
  else if (type.contains("INT"))
    def.DataType = ftInteger;
  else if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB"))
    def.DataType = ftFloat;
  static const QRegularExpression size("\\(\\s*(\\d{1,6})\\s*\\)");
  const QRegularExpressionMatch m = size.match(type);
  if (def.DataType == ftString && m.hasMatch()) def.Size = m.captured(1).toInt();
  return def;
}

// Chosen so DefOfColumn reads each declared type back as the same field type and size; for example
// VARCHAR(40) reads back as ftString of size 40, and a string without a size is stored as TEXT.
QString DeclaredTypeOf(const TFieldDef& Def) {
  switch (Def.DataType) {
    case ftString:
      return Def.Size > 0 ? QString("VARCHAR(%1)").arg(Def.Size) : QString("TEXT");
    case ftInteger:
      return "INTEGER";
    case ftFloat:
      return "REAL";
    case ftDateTime:
      return "DATETIME";
    case ftBlob:
      return "BLOB";
    default:
      return "";
  }
}

// A null that still carries the field's type, so a bound null keeps a sensible type; strings and
// date-times both get a string null.
QVariant NullOf(TFieldType Type) {
  switch (Type) {
    case ftBlob:
      return QVariant(QMetaType::fromType<QByteArray>());
    case ftInteger:
      return QVariant(QMetaType::fromType<qlonglong>());
    case ftFloat:
      return QVariant(QMetaType::fromType<double>());
    default:
      return QVariant(QMetaType::fromType<QString>());
  }
}

}  // namespace

// ---------------------------------------------------------------- fields

TField::TField(TTable* DataSet, int Index, TFieldDef Def) : FDataSet(DataSet), FIndex(Index), FDef(std::move(Def)) {}

const QVariant& TField::Value() const {
  FDataSet->CheckActive();
  // The buffer holds one slot per field once a record has been read; without one, the read fails
  // rather than indexing past the end.
  if (FIndex >= static_cast<int>(FDataSet->FBuffer.size())) FDataSet->Fail("No current record");
  return FDataSet->FBuffer[FIndex];
}

// Only the buffer changes; nothing reaches the file until Post. FModified tells CheckBrowseMode to
// post rather than cancel, and no DataChanged is sent.
void TField::SetValue(const QVariant& Value) {
  FDataSet->CheckActive();
  if (FDataSet->FState != dsEdit && FDataSet->FState != dsInsert) FDataSet->Fail("Dataset not in edit or insert mode");
  FDataSet->FBuffer[FIndex] = Value;
  FDataSet->FModified = true;
}

bool TField::IsNull() const { return Value().isNull(); }

void TField::Clear() { SetValue(NullOf(FDef.DataType)); }

std::string TField::AsString() const {
  const QVariant& v = Value();
  if (v.isNull()) return "";
  // Blobs come back as their raw bytes, and date-times in the shown format; a date-time text that
  // parses in neither format is returned as stored.
  if (FDef.DataType == ftBlob) return v.toByteArray().toStdString();
  if (FDef.DataType == ftDateTime) {
    const QDateTime t = AsDateTime();
    if (t.isValid()) return t.toString(kDateTimeShown).toStdString();
  }
  return v.toString().toStdString();
}

void TField::SetAsString(const std::string& Value) {
  const QString text = Q(Value);
  // Length counts code points, not UTF-16 units, so a character outside the basic plane counts
  // once; with Size 3, "abcd" throws before the buffer changes. This throw skips Fail, so it
  // carries no table-name prefix.
  if (FDef.DataType == ftString && FDef.Size > 0 && text.toUcs4().size() > FDef.Size)
    throw EDatabaseError("Value too long for field '" + FDef.Name + "' (at most " + std::to_string(FDef.Size) +
                         " characters)");
  if (FDef.DataType == ftBlob)
    SetValue(QByteArray::fromStdString(Value));
  else
    SetValue(text);
}

QDateTime TField::AsDateTime() const {
  const QVariant& v = Value();
  if (v.isNull()) return {};
  // Values written by SetAsDateTime use the stored format; plain ISO text written by other
  // programs is accepted as a fallback, else the result is invalid.
  QDateTime t = QDateTime::fromString(v.toString(), kDateTimeStored);
  if (!t.isValid()) t = QDateTime::fromString(v.toString(), Qt::ISODate);
  return t;
}

void TField::SetAsDateTime(const QDateTime& Value) {
  // An invalid date-time is stored as a typed null, not as empty text.
  SetValue(Value.isValid() ? QVariant(Value.toString(kDateTimeStored)) : NullOf(ftDateTime));
}

int64_t TBlobField::BlobSize() const { return Value().isNull() ? 0 : Value().toByteArray().size(); }

// Always reads the whole stream from its start, whatever its position; an empty stream stores an
// empty byte array, which is not null.
void TBlobField::LoadFromStream(TStream& Stream) {
  Stream.SetPosition(0);
  const int64_t size = Stream.Size();
  QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
  if (size > 0) Stream.ReadBuffer(bytes.data(), size);
  SetValue(bytes);
}

// Writes at the stream's current position and writes nothing for a null or empty value.
void TBlobField::SaveToStream(TStream& Stream) const {
  const QByteArray bytes = Value().toByteArray();
  if (!bytes.isEmpty()) Stream.WriteBuffer(bytes.constData(), bytes.size());
}

// ---------------------------------------------------------------- table

struct TTable::TConnection {
  QString Name;
};

TTable::TTable(TComponent* AOwner) : TComponent(AOwner) {}

TTable::~TTable() {
  Close();
  // Sources still linked would otherwise keep a pointer to a destroyed table.
  for (TDataSource* source : FSources) source->FDataSet = nullptr;
}

// Always throws, prefixing the table name when there is one.
void TTable::Fail(const std::string& Message) const {
  throw EDatabaseError(TableName.empty() ? Message : TableName + ": " + Message);
}

void TTable::Connect(bool MustExist) {
  if (!QSqlDatabase::isDriverAvailable("QSQLITE")) Fail("The SQLite database driver is not installed");
  const QFileInfo file(Q(DatabaseName));
  if (MustExist && !file.exists()) Fail("The database file " + DatabaseName + " does not exist");
  if (file.exists() && !ReadOnly && !file.isWritable()) Fail("The database file " + DatabaseName + " is read-only");
  // Each connection gets a unique name from a process-wide counter, so several tables can hold
  // connections at the same time.
  static std::atomic<unsigned> counter{0};
  FConnection = std::make_unique<TConnection>();
  FConnection->Name = QString("TTable-%1").arg(counter++);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", FConnection->Name);
    db.setDatabaseName(Q(DatabaseName));
    if (ReadOnly) db.setConnectOptions("QSQLITE_OPEN_READONLY");
    if (!db.open()) {
      const std::string why = db.lastError().text().toStdString();
      db = QSqlDatabase();
      Disconnect();
      Fail("Cannot open the database file " + DatabaseName + ": " + why);
    }
    // A file that is not a database opens without complaint; the first read tells.
    QSqlQuery probe(db);
    if (!probe.exec("SELECT count(*) FROM sqlite_master")) {
      const std::string why = probe.lastError().text().toStdString();
      probe = QSqlQuery();
      db = QSqlDatabase();
      Disconnect();
      Fail("The file " + DatabaseName + " is not a database: " + why);
    }
  }
}

void TTable::Disconnect() {
  // Safe to call without a connection, as Connect's error paths and Close do.
  if (!FConnection) return;
  {
    QSqlDatabase db = QSqlDatabase::database(FConnection->Name, false);
    if (db.isOpen()) db.close();
  }
  QSqlDatabase::removeDatabase(FConnection->Name);
  FConnection.reset();
}

// Uses a separate read-only probe table, so this table's connection and state are left alone; any
// failure to open counts as "does not exist".
bool TTable::Exists() const {
  if (!QFileInfo::exists(Q(DatabaseName))) return false;
  TTable probe;
  probe.DatabaseName = DatabaseName;
  probe.TableName = TableName;
  probe.ReadOnly = true;
  try {
    probe.Connect(true);
  } catch (const EDatabaseError&) {
    return false;
  }
  bool found = false;
  {
    QSqlQuery q(QSqlDatabase::database(probe.FConnection->Name, false));
    q.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
    q.addBindValue(Q(TableName));
    found = q.exec() && q.next() && q.value(0).toInt() > 0;
  }
  // The probe was never opened, so its destructor's Close would not disconnect it.
  probe.Disconnect();
  return found;
}

// All checks come before Connect(false), which may create the database file; each failure after
// connecting disconnects first.
void TTable::CreateTable() {
  if (Active()) Fail("Cannot create an open table");
  if (FieldDefs.empty()) Fail("No fields to create the table with");
  if (Exists()) Fail("The table exists already");
  Connect(false);
  QString columns;
  for (const TFieldDef& def : FieldDefs) {
    if (def.Name.empty() || def.DataType == ftUnknown) {
      Disconnect();
      Fail("Invalid field definition");
    }
    if (!columns.isEmpty()) columns += ", ";
    columns += QuoteName(def.Name) + " " + DeclaredTypeOf(def);
  }
  std::string why;
  {
    QSqlQuery q(QSqlDatabase::database(FConnection->Name, false));
    if (!q.exec("CREATE TABLE " + QuoteName(TableName) + " (" + columns + ")"))
      why = q.lastError().text().toStdString();
  }
  Disconnect();
  if (!why.empty()) Fail("Cannot create the table: " + why);
}

void TTable::Open() {
  // Opening an open table does nothing.
  if (Active()) return;
  Connect(true);
  try {
    ReadFields();
    ReadRowIds();
  } catch (...) {
    FFields.clear();
    FRowIds.clear();
    Disconnect();
    throw;
  }
  FState = dsBrowse;
  // On an empty table FIndex is -1 and the buffer holds nulls; Bof and Eof are then both true.
  MoveTo(FRowIds.empty() ? -1 : 0);
  FBof = true;
  FEof = FRowIds.empty();
  DataChanged();
  if (AfterOpen) AfterOpen(this);
}

void TTable::Close() {
  if (!Active()) return;
  // Unposted edits are dropped, not posted.
  FState = dsInactive;
  FFields.clear();
  FRowIds.clear();
  FBuffer.clear();
  FIndex = -1;
  FBof = FEof = true;
  FModified = false;
  Disconnect();
  DataChanged();
}

void TTable::CheckActive() const {
  if (!Active()) Fail("Cannot perform this operation on a closed dataset");
}

void TTable::CheckCanModify() const {
  CheckActive();
  if (ReadOnly) Fail("Cannot modify a read-only dataset");
}

void TTable::ReadFields() {
  QSqlQuery q(QSqlDatabase::database(FConnection->Name, false));
  // Bound as a parameter, so the name needs no quoting. A missing table yields no rows, which the
  // check below reports. Ordering by cid keeps field indexes equal to buffer positions and to the
  // order Post binds values.
  q.prepare("SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
  q.addBindValue(Q(TableName));
  if (!q.exec()) Fail("Cannot read the table's columns: " + q.lastError().text().toStdString());
  FFields.clear();
  while (q.next()) {
    TFieldDef def = DefOfColumn(q.value(0).toString(), q.value(1).toString());
    const int index = static_cast<int>(FFields.size());
    if (def.DataType == ftBlob)
      FFields.push_back(std::make_unique<TBlobField>(this, index, std::move(def)));
    else
      FFields.push_back(std::make_unique<TField>(this, index, std::move(def)));
  }
  if (FFields.empty()) Fail("Table does not exist in " + DatabaseName);
}

// Positions are indexes into this ascending rowid list, which is read once here and kept in step
// by Post, Delete and Refresh.
void TTable::ReadRowIds() {
  QSqlQuery q(QSqlDatabase::database(FConnection->Name, false));
  if (!q.exec("SELECT rowid FROM " + QuoteName(TableName) + " ORDER BY rowid"))
    Fail("Cannot read the table: " + q.lastError().text().toStdString());
  FRowIds.clear();
  while (q.next()) FRowIds.push_back(q.value(0).toLongLong());
  // A step that fails (a damaged page) also ends the loop: never a short table.
  if (q.lastError().isValid()) {
    FRowIds.clear();
    Fail("Cannot read the table: " + q.lastError().text().toStdString());
  }
}

void TTable::ReadRecord() {
  // The buffer is reset to typed nulls first, so it has every slot even with no current row
  // (FIndex -1) or a row since deleted.
  FBuffer.clear();
  for (const auto& f : FFields) FBuffer.push_back(NullOf(f->DataType()));
  FModified = false;
  if (FIndex < 0) return;
  QString columns;
  for (const auto& f : FFields) columns += (columns.isEmpty() ? "" : ", ") + QuoteName(f->FieldName());
  QSqlQuery q(QSqlDatabase::database(FConnection->Name, false));
  q.prepare("SELECT " + columns + " FROM " + QuoteName(TableName) + " WHERE rowid = ?");
  q.addBindValue(static_cast<qlonglong>(FRowIds[FIndex]));
  if (!q.exec()) Fail("Cannot read the record: " + q.lastError().text().toStdString());
  if (!q.next()) {
    if (q.lastError().isValid()) Fail("Cannot read the record: " + q.lastError().text().toStdString());
    return;  // gone since the rows were read: shown as empty
  }
  for (size_t i = 0; i < FFields.size(); ++i) {
    const QVariant v = q.value(static_cast<int>(i));
    if (v.isNull()) continue;
    // What a column holds is up to the file; the field's type decides how it reads.
    FBuffer[i] = FFields[i]->DataType() == ftBlob ? QVariant(v.toByteArray()) : v;
  }
}

void TTable::MoveTo(int Index) {
  // Clamped: with five rows, MoveTo(7) lands on 4 and MoveTo(-1) on 0; with none, FIndex is -1.
  // Each move re-reads the row and drops buffer edits.
  FIndex = FRowIds.empty() ? -1 : std::clamp(Index, 0, static_cast<int>(FRowIds.size()) - 1);
  ReadRecord();
}

void TTable::SetState(TDataSetState Value) {
  FState = Value;
  DataChanged();
}

void TTable::DataChanged() {
  // A handler may unlink a source while it is told.
  const std::vector<TDataSource*> sources = FSources;
  for (TDataSource* source : sources)
    if (std::find(FSources.begin(), FSources.end(), source) != FSources.end()) source->Notify();
}

// Navigation posts modified edits and cancels unmodified ones; a failing Post throws before the
// move.
void TTable::CheckBrowseMode() {
  CheckActive();
  if (FState == dsEdit || FState == dsInsert) {
    if (FModified)
      Post();
    else
      Cancel();
  }
}

void TTable::First() {
  CheckBrowseMode();
  MoveTo(0);
  FBof = true;
  FEof = FRowIds.empty();
  DataChanged();
}

void TTable::Last() {
  CheckBrowseMode();
  MoveTo(static_cast<int>(FRowIds.size()) - 1);
  FEof = true;
  FBof = FRowIds.empty();
  DataChanged();
}

void TTable::Next() {
  CheckBrowseMode();
  // At the last row, only Eof is set and the position stays; Bof is left as it was.
  if (FIndex + 1 >= static_cast<int>(FRowIds.size())) {
    FEof = true;
  } else {
    MoveTo(FIndex + 1);
    FBof = FEof = false;
  }
  DataChanged();
}

void TTable::Prior() {
  CheckBrowseMode();
  if (FIndex <= 0) {
    FBof = true;
  } else {
    MoveTo(FIndex - 1);
    FBof = FEof = false;
  }
  DataChanged();
}

void TTable::Insert() {
  CheckBrowseMode();
  CheckCanModify();
  FBuffer.clear();
  // FIndex stays on the current row, so Cancel re-reads it.
  for (const auto& f : FFields) FBuffer.push_back(NullOf(f->DataType()));
  FModified = false;
  SetState(dsInsert);
}

void TTable::Edit() {
  CheckActive();
  if (FState == dsEdit || FState == dsInsert) return;
  CheckCanModify();
  // On an empty table, editing becomes an insert.
  if (FRowIds.empty()) {
    Insert();
    return;
  }
  SetState(dsEdit);
}

void TTable::Post() {
  CheckActive();
  if (FState != dsEdit && FState != dsInsert) Fail("Dataset not in edit or insert mode");
  QSqlQuery q(QSqlDatabase::database(FConnection->Name, false));
  QString names, marks;
  // Names and markers follow FFields, the same order as FBuffer, so the values bound below line up
  // with their columns; an UPDATE binds the rowid last for its WHERE.
  for (const auto& f : FFields) {
    const bool first = names.isEmpty();
    if (FState == dsInsert) {
      names += (first ? "" : ", ") + QuoteName(f->FieldName());
      marks += first ? "?" : ", ?";
    } else {
      names += (first ? "" : ", ") + QuoteName(f->FieldName()) + " = ?";
    }
  }
  if (FState == dsInsert)
    q.prepare("INSERT INTO " + QuoteName(TableName) + " (" + names + ") VALUES (" + marks + ")");
  else
    q.prepare("UPDATE " + QuoteName(TableName) + " SET " + names + " WHERE rowid = ?");
  for (const QVariant& v : FBuffer) q.addBindValue(v);
  if (FState == dsEdit) q.addBindValue(static_cast<qlonglong>(FRowIds[FIndex]));
  // On failure the state stays edit or insert with the buffer intact, so the values can be
  // corrected and posted again.
  if (!q.exec()) Fail("Cannot post the record: " + q.lastError().text().toStdString());
  // An update that found no row (deleted meanwhile by another program) stored nothing.
  if (FState == dsEdit && q.numRowsAffected() == 0) Fail("Cannot post the record: it no longer exists in the table");
  int64_t current = FIndex >= 0 ? FRowIds[FIndex] : -1;
  // Example: rowids 1, 2, 5 and an insert given rowid 6; after re-reading, 6 is found at index 3
  // and becomes current. If the rowid is not found, the old index is kept, clamped.
  if (FState == dsInsert) current = q.lastInsertId().toLongLong();
  // Releases the statement before the rowids are read again on the same connection.
  q = QSqlQuery();
  ReadRowIds();
  const auto at = std::find(FRowIds.begin(), FRowIds.end(), current);
  FState = dsBrowse;
  MoveTo(at == FRowIds.end() ? FIndex : static_cast<int>(at - FRowIds.begin()));
  FBof = FEof = false;
  DataChanged();
}

void TTable::Cancel() {
  CheckActive();
  if (FState != dsEdit && FState != dsInsert) return;
  FState = dsBrowse;
  ReadRecord();
  DataChanged();
}

void TTable::Delete() {
  CheckActive();
  // A record still being inserted was never stored, so deleting it only cancels.
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  CheckCanModify();
  if (FRowIds.empty()) Fail("Cannot perform this operation on an empty dataset");
  {
    QSqlQuery q(QSqlDatabase::database(FConnection->Name, false));
    q.prepare("DELETE FROM " + QuoteName(TableName) + " WHERE rowid = ?");
    q.addBindValue(static_cast<qlonglong>(FRowIds[FIndex]));
    if (!q.exec()) Fail("Cannot delete the record: " + q.lastError().text().toStdString());
  }
  FRowIds.erase(FRowIds.begin() + FIndex);
  FState = dsBrowse;
  // The following row moves into the erased index; when the last row was deleted, the index
  // clamps: with three rows at index 2, the new position is 1. An edit in progress is dropped.
  MoveTo(FIndex);
  FBof = FEof = FRowIds.empty();
  DataChanged();
}

void TTable::Refresh() {
  CheckBrowseMode();
  // The current row is found again by rowid; if another program deleted it, the same index is
  // kept, clamped.
  const int64_t current = FIndex >= 0 ? FRowIds[FIndex] : -1;
  ReadRowIds();
  const auto at = std::find(FRowIds.begin(), FRowIds.end(), current);
  MoveTo(at == FRowIds.end() ? FIndex : static_cast<int>(at - FRowIds.begin()));
  if (FRowIds.empty()) FBof = FEof = true;
  DataChanged();
}

TField* TTable::Fields(int Index) const {
  // Throws EListError rather than going through Fail, so the message has no table prefix.
  if (Index < 0 || Index >= FieldCount()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FFields[Index].get();
}

TField* TTable::FindField(const std::string& Name) const {
  for (const auto& f : FFields)
    if (QString::compare(Q(f->FieldName()), Q(Name), Qt::CaseInsensitive) == 0) return f.get();
  return nullptr;
}

TField* TTable::FieldByName(const std::string& Name) const {
  TField* f = FindField(Name);
  if (!f) Fail("Field '" + Name + "' not found");
  return f;
}

// ---------------------------------------------------------------- data source and links

TDataLink::~TDataLink() { SetDataSource(nullptr); }

void TDataLink::SetDataSource(TDataSource* Value) {
  if (Value == FDataSource) return;
  if (FDataSource) std::erase(FDataSource->FLinks, this);
  FDataSource = Value;
  if (FDataSource) FDataSource->FLinks.push_back(this);
  // Called even when unlinking, so the link also learns that it lost its source.
  DataSetChanged();
}

TTable* TDataLink::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

bool TDataLink::Active() const { return DataSet() && DataSet()->Active(); }

bool TDataLink::Editing() const { return Active() && (DataSet()->State() == dsEdit || DataSet()->State() == dsInsert); }

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
  // Unhooks from the table first so it no longer notifies this source.
  SetDataSet(nullptr);
  // The links stay with their controls; they only forget this source.
  const std::vector<TDataLink*> links = FLinks;
  for (TDataLink* link : links) link->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TTable* Value) {
  if (Value == FDataSet) return;
  if (FDataSet) std::erase(FDataSet->FSources, this);
  FDataSet = Value;
  if (FDataSet) FDataSet->FSources.push_back(this);
  // Called even when the dataset becomes null, so links see the change.
  Notify();
}

void TDataSource::Notify() {
  // Walks a copy and checks each link again, since DataSetChanged may unlink links; OnDataChange
  // runs after all the links.
  const std::vector<TDataLink*> links = FLinks;
  for (TDataLink* link : links)
    if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end()) link->DataSetChanged();
  if (OnDataChange) OnDataChange(this);
}
