/*
 * Implements the one-pair form: two line edits with OK and Cancel, where OK runs checks before the
 * form closes. Key and Value read the edits back: they return the bytes given to SetPair while an
 * edit still shows them, the converted text otherwise, and then trim spaces. TryAccept rejects a
 * key or value that is too long, then a key that IsKeyTaken reports, keeping the form open with
 * the edit to fix focused.
 */
#include "USRKeyAdd.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "components/Services.h"
#include "document/StreamHelpers.h"
#include "io/TextUtils.h"

namespace {

// The exact bytes when the edit still shows what was put in, else the typed text.
std::string TextOf(const QLineEdit* edit, const std::string& original) {
  // The comparison is made on the displayed text, so an untouched edit returns the original bytes
  // even where converting them to text and back would change them.
  const QString shown = edit->text();
  return shown == ToQString(original) ? original : FromQString(shown);
}

}  // namespace

// Only the space character is trimmed: for "  ab c " first is 2 and last is 5, so substr(2, 4)
// gives "ab c". An empty string, or one of only spaces, gives npos and returns empty.
std::string TrimBlanks(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

TUserKeyAddFrm::TUserKeyAddFrm(QWidget* parent) : QDialog(parent) {
  setObjectName("UserKeyAddFrm");
  setWindowTitle("Add key and value");
  setFixedSize(300, 105);

  lblKey = new QLabel("Key", this);
  lblKey->setObjectName("lblKey");
  lblKey->setGeometry(8, 11, 40, 16);
  lblValue = new QLabel("Value", this);
  lblValue->setObjectName("lblValue");
  lblValue->setGeometry(8, 41, 40, 16);
  KeyEdit = new QLineEdit(this);
  KeyEdit->setObjectName("KeyEdit");
  KeyEdit->setGeometry(56, 8, 236, 22);
  ValueEdit = new QLineEdit(this);
  ValueEdit->setObjectName("ValueEdit");
  ValueEdit->setGeometry(56, 38, 236, 22);
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setGeometry(136, 72, 75, 25);
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setGeometry(217, 72, 75, 25);
  // Cancel never becomes the default through focus, so Enter keeps triggering OK.
  btnCancel->setAutoDefault(false);

  connect(btnOK, &QPushButton::clicked, this, [this] { TryAccept(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TUserKeyAddFrm::SetPair(const std::string& Key, const std::string& Value) {
  FKey = Key;
  FValue = Value;
  KeyEdit->setText(ToQString(Key));
  ValueEdit->setText(ToQString(Value));
}

std::string TUserKeyAddFrm::Key() const { return TrimBlanks(TextOf(KeyEdit, FKey)); }

std::string TUserKeyAddFrm::Value() const { return TrimBlanks(TextOf(ValueEdit, FValue)); }

void TUserKeyAddFrm::TryAccept() {
  // Keys and values are counted strings in drawing files: longer ones would be cut.
  for (QLineEdit* edit : {KeyEdit, ValueEdit}) {
    const std::string text = edit == KeyEdit ? Key() : Value();
    if (text.size() <= kCountedStringMaxBytes) continue;
    ShowMessage(TextTooLongMessage(edit == KeyEdit ? "Key" : "Value", text.size(), kCountedStringMaxBytes));
    edit->setFocus();
    return;
  }
  // The trimmed key is checked, the same text Key() hands to the caller.
  if (IsKeyTaken && IsKeyTaken(Key())) {
    ShowMessage(cDuplicateKeyMessage);
    KeyEdit->setFocus();
    return;
  }
  accept();
}
