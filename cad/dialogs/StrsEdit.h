// TfrmStrings: the small modal dialog in which a list of text lines is typed, for
// new text boxes and for string-list properties. It edits only its own memo: the
// caller copies lines in before showing it and out after OK.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "document/StreamHelpers.h"
#include "io/Classes.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmStrings : public QDialog {
 public:
  // Made without an owner; the caller runs it (ExecuteModal) and frees it.
  explicit TfrmStrings(QWidget* parent = nullptr);
  ~TfrmStrings() override;
  TfrmStrings(const TfrmStrings&) = delete;
  TfrmStrings& operator=(const TfrmStrings&) = delete;

  // The memo's lines, live: reading and writing go straight to the memo, and every
  // change updates the line counter.
  TStrings& GetStrings();

  // OK is refused, with a message naming Field and the limit, while a line is
  // longer than MaxBytes (0: any length). The lists this dialog edits in a
  // drawing (a text box's lines, a shape's MultiInfo) keep each line as a counted
  // string, so a new dialog starts with "Lines" and that limit.
  void SetLineLimit(const std::string& Field, size_t MaxBytes);
  // Closing with OK goes through the line limit.
  void done(int r) override;

  // The controls, in tab and declaration order of the form.
  QLabel* lblCount = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnClear = nullptr;
  QPlainTextEdit* redStrings = nullptr;

 private:
  void UpdateCount();
  std::unique_ptr<TStrings> FStrings;
  std::string FLimitField;
  size_t FMaxLineBytes;
};

// "0 lines", "1 line", "2 lines": the counter text for Count lines.
std::string LineCountText(int Count);

// Copies Lines into a new dialog, runs it modally through the dialog service and,
// on OK only, copies the edited lines back. True when the user pressed OK. Field
// and MaxLineBytes set the dialog's line limit.
bool EditStringsDialog(TStrings& Lines, const std::string& Field = "Lines",
                       size_t MaxLineBytes = kCountedStringMaxBytes);
