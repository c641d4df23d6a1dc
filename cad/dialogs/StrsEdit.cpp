// The string-list editor dialog and the live line list over its memo.
#include "dialogs/StrsEdit.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

#include "components/Services.h"
#include "io/TextUtils.h"

namespace {

// The memo's text seen as lines the way an edit control counts them: an empty
// memo has none, and the empty line after a final line break does not count.
class TMemoStrings : public TStrings {
 public:
  explicit TMemoStrings(QPlainTextEdit* Memo) : FMemo(Memo) {}

  void InsertObject(int index, const std::string& s, void*) override {
    std::vector<std::string> lines = Read();
    if (index < 0 || index > static_cast<int>(lines.size())) ListIndexError(index);
    lines.insert(lines.begin() + index, s);
    Write(lines);
  }
  void Delete(int index) override {
    std::vector<std::string> lines = Read();
    if (index < 0 || index >= static_cast<int>(lines.size())) ListIndexError(index);
    lines.erase(lines.begin() + index);
    Write(lines);
  }
  void Clear() override { FMemo->setPlainText(QString()); }

 protected:
  int GetCount() const override { return static_cast<int>(Read().size()); }
  std::string Get(int index) const override {
    const std::vector<std::string> lines = Read();
    if (index < 0 || index >= static_cast<int>(lines.size())) ListIndexError(index);
    return lines[index];
  }
  void Put(int index, const std::string& s) override {
    std::vector<std::string> lines = Read();
    if (index < 0 || index >= static_cast<int>(lines.size())) ListIndexError(index);
    lines[index] = s;
    Write(lines);
  }

 private:
  std::vector<std::string> Read() const {
    const std::string text = FromQString(FMemo->toPlainText());
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    size_t start = 0;
    for (;;) {
      const size_t nl = text.find('\n', start);
      if (nl == std::string::npos) {
        lines.push_back(text.substr(start));
        break;
      }
      lines.push_back(text.substr(start, nl - start));
      start = nl + 1;
    }
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }
  void Write(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) text += '\n';
      // Line breaks inside a line would split it; the memo holds one line per line.
      for (char c : lines[i]) text += (c == '\r' || c == '\n') ? ' ' : c;
    }
    // A last empty line needs its own break to survive the reading rule above.
    if (!lines.empty() && lines.back().empty()) text += '\n';
    FMemo->setPlainText(ToQString(text));
  }

  QPlainTextEdit* FMemo;
};

}  // namespace

std::string LineCountText(int Count) { return std::to_string(Count) + (Count == 1 ? " line" : " lines"); }

TfrmStrings::TfrmStrings(QWidget* parent)
    : QDialog(parent), FLimitField("Lines"), FMaxLineBytes(kCountedStringMaxBytes) {
  setObjectName("frmStrings");
  setWindowTitle("String List Editor");
  // A fixed dialog frame: the client area does not resize.
  setFixedSize(413, 261);
  setSizeGripEnabled(false);
  QFont font("Sans Serif");
  font.setPixelSize(11);
  setFont(font);

  lblCount = new QLabel(QString::fromStdString(LineCountText(0)), this);
  lblCount->setObjectName("lblCount");
  lblCount->move(8, 4);
  lblCount->resize(200, 16);

  btnClear = new QPushButton("&Clear", this);
  btnClear->setObjectName("btnClear");
  btnClear->setGeometry(8, 228, 75, 25);
  btnClear->setAutoDefault(false);

  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setGeometry(246, 228, 75, 25);
  btnOK->setDefault(true);

  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setGeometry(326, 228, 75, 25);
  btnCancel->setAutoDefault(false);

  redStrings = new QPlainTextEdit(this);
  redStrings->setObjectName("redStrings");
  redStrings->setGeometry(8, 24, 393, 193);

  FStrings = std::make_unique<TMemoStrings>(redStrings);

  // Clear takes the focus first; the memo follows the buttons.
  setTabOrder(btnClear, btnOK);
  setTabOrder(btnOK, btnCancel);
  setTabOrder(btnCancel, redStrings);
  // Still, typing goes straight into the memo when the dialog opens.
  redStrings->setFocus();

  QObject::connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  QObject::connect(btnClear, &QPushButton::clicked, this, [this] { FStrings->Clear(); });
  QObject::connect(redStrings, &QPlainTextEdit::textChanged, this, [this] { UpdateCount(); });

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
}

TfrmStrings::~TfrmStrings() = default;

TStrings& TfrmStrings::GetStrings() { return *FStrings; }

void TfrmStrings::SetLineLimit(const std::string& Field, size_t MaxBytes) {
  FLimitField = Field;
  FMaxLineBytes = MaxBytes;
}

void TfrmStrings::done(int r) {
  if (r == mrOk && FMaxLineBytes > 0) {
    const std::string message =
        StoredTextRefusal(FLimitField, FromQString(redStrings->toPlainText()), {FMaxLineBytes, true});
    if (!message.empty()) {
      ShowMessage(message);
      // The caret goes to the line that is too long, for the user to shorten it.
      for (QTextBlock b = redStrings->document()->begin(); b.isValid(); b = b.next()) {
        if (FromQString(b.text()).size() <= FMaxLineBytes) continue;
        redStrings->setTextCursor(QTextCursor(b));
        break;
      }
      redStrings->setFocus();
      return;
    }
  }
  QDialog::done(r);
}

void TfrmStrings::UpdateCount() { lblCount->setText(QString::fromStdString(LineCountText(FStrings->Count()))); }

bool EditStringsDialog(TStrings& Lines, const std::string& Field, size_t MaxLineBytes) {
  TfrmStrings form;
  form.SetLineLimit(Field, MaxLineBytes);
  form.GetStrings().Assign(Lines);
  if (ExecuteModal(form) != mrOk) return false;
  Lines.Assign(form.GetStrings());
  return true;
}
