/*
 * Implements the key and value editor: a two-column table that can't be typed into, changed only
 * through the Add, Insert, Edit and Delete buttons, each of which opens TUserKeyAddFrm for one
 * pair. Each cell stores the exact bytes of its text in a data role, so Pairs returns what
 * SetPairs was given even where the shown text can't hold those bytes. AskPair gives the small
 * form a duplicate-key check against the other rows. EditUserDataProperty loads a TUserData's
 * items, runs the form modally, and writes the rows back only on OK.
 */
#include "USREdit.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include "CadPropEdit.h"
#include "components/Services.h"
#include "io/TextUtils.h"
#include "USRKeyAdd.h"

namespace {

// Each cell keeps its exact bytes next to the text it shows.
constexpr int kBytesRole = Qt::UserRole;

// Shows the bytes as text but keeps them unchanged under kBytesRole; that copy is what Pairs,
// KeyTaken and AskPair read back, so converting for display never alters the data.
QTableWidgetItem* Cell(const std::string& bytes) {
  auto* cell = new QTableWidgetItem(ToQString(bytes));
  cell->setData(kBytesRole, QByteArray(bytes.data(), qsizetype(bytes.size())));
  return cell;
}

// A missing cell reads as an empty string.
std::string BytesOf(const QTableWidgetItem* cell) {
  if (!cell) return std::string();
  const QByteArray bytes = cell->data(kBytesRole).toByteArray();
  return std::string(bytes.constData(), size_t(bytes.size()));
}

}  // namespace

TUserKeyFrm::TUserKeyFrm(QWidget* parent) : QDialog(parent) {
  setObjectName("UserKeyFrm");
  setWindowTitle("Key and Value Editor");
  // No border icons: the form is left through OK or Cancel only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(329, 240);

  lvKeyValue = new QTableWidget(0, 2, this);
  lvKeyValue->setObjectName("lvKeyValue");
  lvKeyValue->setGeometry(0, 0, 232, 240);
  lvKeyValue->setHorizontalHeaderLabels({"Key", "Value"});
  lvKeyValue->setColumnWidth(0, 104);
  lvKeyValue->setColumnWidth(1, 104);
  lvKeyValue->horizontalHeader()->setStretchLastSection(false);
  lvKeyValue->verticalHeader()->setVisible(false);
  lvKeyValue->setShowGrid(true);
  // Cells can't be edited in place, so every change passes through the small form and its length
  // and duplicate checks.
  lvKeyValue->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvKeyValue->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvKeyValue->setSelectionMode(QAbstractItemView::SingleSelection);

  auto makeButton = [this](const char* name, const char* caption, int y) {
    QPushButton* button = NewFormButton(this, name, caption);
    button->setGeometry(244, y, 75, 25);
    return button;
  };
  btnAdd = makeButton("btnAdd", "Add", 8);
  btnInsert = makeButton("btnInsert", "Insert", 40);
  btnEdit = makeButton("btnEdit", "Edit", 72);
  btnDelete = makeButton("btnDelete", "Delete", 104);
  btnOK = makeButton("btnOK", "OK", 176);
  btnOK->setDefault(true);
  btnCancel = makeButton("btnCancel", "Cancel", 208);

  connect(btnAdd, &QPushButton::clicked, this, [this] { Add(); });
  connect(btnInsert, &QPushButton::clicked, this, [this] { Insert(); });
  connect(btnEdit, &QPushButton::clicked, this, [this] { Edit(); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { Delete(); });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TUserKeyFrm::SetPairs(const TArrUserDataRecord& Pairs) {
  // Dropping to zero rows first discards every old cell before the new count is set, so no stale
  // cell is left in a reused row.
  lvKeyValue->setRowCount(0);
  lvKeyValue->setRowCount(int(Pairs.size()));
  for (int i = 0; i < int(Pairs.size()); ++i) SetRow(i, Pairs[size_t(i)]);
}

TArrUserDataRecord TUserKeyFrm::Pairs() const {
  TArrUserDataRecord pairs;
  for (int i = 0; i < lvKeyValue->rowCount(); ++i)
    pairs.push_back({BytesOf(lvKeyValue->item(i, 0)), BytesOf(lvKeyValue->item(i, 1))});
  return pairs;
}

int TUserKeyFrm::SelectedRow() const {
  const QList<QTableWidgetItem*> selected = lvKeyValue->selectedItems();
  return selected.isEmpty() ? -1 : selected.front()->row();
}

void TUserKeyFrm::SetRow(int Row, const TUserDataRecord& Pair) {
  lvKeyValue->setItem(Row, 0, Cell(Pair.Key));
  lvKeyValue->setItem(Row, 1, Cell(Pair.Value));
}

// Compares exact bytes and skips ExceptRow, so an edited row doesn't collide with its own key; -1
// checks every row.
bool TUserKeyFrm::KeyTaken(const std::string& Key, int ExceptRow) const {
  for (int i = 0; i < lvKeyValue->rowCount(); ++i)
    if (i != ExceptRow && BytesOf(lvKeyValue->item(i, 0)) == Key) return true;
  return false;
}

bool TUserKeyFrm::AskPair(int Row, TUserDataRecord& Pair) {
  TUserKeyAddFrm form(this);
  if (Row >= 0) form.SetPair(BytesOf(lvKeyValue->item(Row, 0)), BytesOf(lvKeyValue->item(Row, 1)));
  // A second row of one key would be dropped silently on OK; refuse it here.
  form.IsKeyTaken = [this, Row](const std::string& key) { return KeyTaken(key, Row); };
  if (ExecuteModal(form) != mrOk) return false;
  Pair = {form.Key(), form.Value()};
  return true;
}

bool TUserKeyFrm::CheckSelected() {
  if (SelectedRow() >= 0) return true;
  ShowMessage(cSelectKeyValueMessage);
  return false;
}

void TUserKeyFrm::Add() {
  TUserDataRecord pair;
  // Appends at the bottom; Cancel changes nothing.
  if (!AskPair(-1, pair)) return;
  const int row = lvKeyValue->rowCount();
  lvKeyValue->insertRow(row);
  SetRow(row, pair);
}

void TUserKeyFrm::Insert() {
  if (!CheckSelected()) return;
  const int row = SelectedRow();
  TUserDataRecord pair;
  if (!AskPair(-1, pair)) return;
  // The new row goes above the selected one: with row 2 selected, the pair becomes row 2 and the
  // old row 2 moves to row 3.
  lvKeyValue->insertRow(row);
  SetRow(row, pair);
}

void TUserKeyFrm::Edit() {
  if (!CheckSelected()) return;
  const int row = SelectedRow();
  TUserDataRecord pair;
  // Passing the row lets the key check ignore that row's own key.
  if (AskPair(row, pair)) SetRow(row, pair);
}

void TUserKeyFrm::Delete() {
  if (CheckSelected()) lvKeyValue->removeRow(SelectedRow());
}

bool EditUserDataProperty(TUserData& Data) {
  TUserKeyFrm form;
  form.SetPairs(Data.Items);
  if (ExecuteModal(form) != mrOk) return false;
  // Items are replaced only after OK, in the table's top-to-bottom order; on Cancel Data is
  // untouched and false is returned.
  Data.Clear();
  for (const TUserDataRecord& pair : form.Pairs()) Data.Add(pair.Key, pair.Value);
  return true;
}
