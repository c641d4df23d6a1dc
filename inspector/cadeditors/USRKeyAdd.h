// TUserKeyAddFrm: the small form in which one key and its value are typed for the
// key and value editor.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class TUserKeyAddFrm : public QDialog {
 public:
  explicit TUserKeyAddFrm(QWidget* parent = nullptr);

  QLabel* lblKey = nullptr;
  QLabel* lblValue = nullptr;
  QLineEdit* KeyEdit = nullptr;
  QLineEdit* ValueEdit = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  // Fills the edits. A text the user leaves as shown comes back with its exact
  // bytes, so keys that are not valid UTF-8 survive an edit of the value.
  void SetPair(const std::string& Key, const std::string& Value);
  // The typed texts without leading and trailing blanks. OK is refused with a
  // message while one of them is longer than a drawing file keeps (255 bytes).
  std::string Key() const;
  std::string Value() const;

  // When set, OK is refused with a message (and the form stays open) while it
  // answers true for the typed key.
  std::function<bool(const std::string& Key)> IsKeyTaken;

 private:
  void TryAccept();
  std::string FKey;
  std::string FValue;
};

// The message shown when a key is already in the list.
inline constexpr const char* cDuplicateKeyMessage = "This key is already in the list.";

// Removes leading and trailing blanks (spaces) and nothing else, so control
// characters typed into a key stay part of it.
std::string TrimBlanks(const std::string& s);
