// TUserKeyFrm: the key and value editor for the user data of shapes and drawings.
// It edits its own rows; the caller copies pairs in before and out after OK.
#pragma once

#include <QDialog>
#include <string>

#include "document/UserData.h"

class QPushButton;
class QTableWidget;

class TUserKeyFrm : public QDialog {
 public:
  explicit TUserKeyFrm(QWidget* parent = nullptr);

  QTableWidget* lvKeyValue = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnInsert = nullptr;
  QPushButton* btnEdit = nullptr;
  QPushButton* btnDelete = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  void SetPairs(const TArrUserDataRecord& Pairs);
  // The rows top to bottom, with the exact bytes they were given or typed with.
  TArrUserDataRecord Pairs() const;
  // The selected row, -1 without one.
  int SelectedRow() const;

  void Add();
  void Insert();
  void Edit();
  void Delete();

 private:
  // Runs the add form (filled with the row's pair when Row >= 0); false on Cancel.
  bool AskPair(int Row, TUserDataRecord& Pair);
  bool KeyTaken(const std::string& Key, int ExceptRow) const;
  void SetRow(int Row, const TUserDataRecord& Pair);
  bool CheckSelected();
};

// The message for Insert, Edit and Delete without a selected row.
inline constexpr const char* cSelectKeyValueMessage = "Please select the Key/Value first.";
