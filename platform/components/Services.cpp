// Qt implementations of the desktop services and the test stubs that replace them.
#include "components/Services.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Converts a UTF-8 std::string to a QString; passing the byte count keeps any embedded null bytes
// instead of stopping at the first one.
QString ToQ(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
// Encodes back to UTF-8 and copies by byte count, so a round trip through ToQ and FromQ gives back
// the same bytes.
std::string FromQ(const QString& s) {
  const QByteArray b = s.toUtf8();
  return std::string(b.constData(), size_t(b.size()));
}

// Where one replaceable service is found: the one installed (a test stub), else the
// Qt implementation, made on first use so that nothing touches Qt before it is asked.
template <class TService, class TQtService>
class TServiceSlot {
 public:
  // The Qt service is a function-local static, built on the first call to Get for these template
  // arguments (even if a service is already installed); an installed service wins whenever one is
  // set.
  TService& Get() {
    static TQtService qt;
    return FInstalled ? *FInstalled : qt;
  }
  // Returns the service that was installed before, so a caller can put it back later (the recorder
  // and script classes do this in their destructors); installing nullptr returns to the Qt
  // implementation.
  TService* Install(TService* service) { return std::exchange(FInstalled, service); }

 private:
  TService* FInstalled = nullptr;
};

// Writes one line to stderr naming the kind of call, its caption and its text; used wherever a box
// or dialog cannot be shown.
void Note(const char* what, const std::string& caption, const std::string& text) {
  std::fprintf(stderr, "[non-interactive %s] %s: %s\n", what, caption.c_str(), text.c_str());
}

// ------------------------------------------------------------ focus around a box

// A box takes the activation; when it closes, the window system hands it to a
// window of its own choosing (often the main window, not the tool window the user
// was typing in), so the keyboard would go to another control than before. The
// window and the control that had the focus get it back once the box is gone.
class TFocusKeeper {
 public:
  // Without a QApplication there are no widgets to restore, so nothing is recorded and the
  // destructor does nothing.
  TFocusKeeper() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    FWindow = QApplication::activeWindow();
    FWidget = QApplication::focusWidget();
  }
  // QPointer turns a deleted widget into null, so a window or control freed while the box was open
  // is skipped rather than touched.
  ~TFocusKeeper() {
    if (!FWindow && !FWidget) return;
    // Uses the window that now holds the remembered control, falling back to the remembered active
    // window; a hidden or vanished window is left alone.
    QWidget* window = FWidget ? FWidget->window() : FWindow.data();
    if (!window || !window->isVisible()) return;
    if (QApplication::activeWindow() != window) window->activateWindow();
    // The control gets the focus back only if it can still take it and does not already have it.
    if (FWidget && FWidget->isVisible() && FWidget->isEnabled() && QApplication::focusWidget() != FWidget)
      FWidget->setFocus(Qt::ActiveWindowFocusReason);
  }
  TFocusKeeper(const TFocusKeeper&) = delete;
  TFocusKeeper& operator=(const TFocusKeeper&) = delete;

 private:
  QPointer<QWidget> FWindow;
  QPointer<QWidget> FWidget;
};

// ------------------------------------------------------------ Qt message service

QMessageBox::Icon IconOfFlags(int flags) {
  // Only the icon bits of flags are examined; any value other than the four listed gives a box
  // without an icon.
  switch (flags & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// Pairs the value handed back to the caller with the Qt standard button that stands for it.
struct ButtonMap {
  int Result;
  QMessageBox::StandardButton Button;
};

// The order of the returned list is the order the buttons are added, and the order that RunBox's
// defaultIndex counts; an unknown button type gives a single OK.
std::vector<ButtonMap> ButtonsOfFlags(int flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, QMessageBox::Ok}, {IDCANCEL, QMessageBox::Cancel}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, QMessageBox::Abort}, {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}};
    case MB_YESNOCANCEL: return {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}, {IDCANCEL, QMessageBox::Cancel}};
    case MB_YESNO: return {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}};
    case MB_RETRYCANCEL: return {{IDRETRY, QMessageBox::Retry}, {IDCANCEL, QMessageBox::Cancel}};
    default: return {{IDOK, QMessageBox::Ok}};
  }
}

// The index of each entry is its TMsgDlgBtn value: MessageDlg and ModalResultOf read
// kDlgButtons[b] for b from mbYes to mbHelp, so the entries must stay in the enumeration's order.
const ButtonMap kDlgButtons[] = {
    {mrYes, QMessageBox::Yes},       {mrNo, QMessageBox::No},           {mrOk, QMessageBox::Ok},
    {mrCancel, QMessageBox::Cancel}, {mrAbort, QMessageBox::Abort},     {mrRetry, QMessageBox::Retry},
    {mrIgnore, QMessageBox::Ignore}, {mrAll, QMessageBox::YesToAll},    {mrNoToAll, QMessageBox::NoToAll},
    {mrYesToAll, QMessageBox::YesToAll}, {mrNone, QMessageBox::Help},
};

// Runs a box and maps the pressed standard button back; Escape or closing gives
// escapeResult.
int RunBox(QMessageBox& box, const std::vector<ButtonMap>& buttons, int defaultIndex, int escapeResult) {
  // Keeps every button pointer Qt creates so the clicked one can be matched to its result. A
  // defaultIndex that names no button leaves the default to Qt.
  std::vector<std::pair<QAbstractButton*, int>> made;
  for (size_t i = 0; i < buttons.size(); ++i) {
    QPushButton* b = box.addButton(buttons[i].Button);
    made.emplace_back(b, buttons[i].Result);
    if (int(i) == defaultIndex) box.setDefaultButton(b);
  }
  // Called before exec so the text breaks and width limits are in place when the box is first laid
  // out.
  FitBoxToScreen(box);
  box.exec();
  // clickedButton is null after Escape or closing the window, which matches no entry, so the
  // escape result is returned.
  QAbstractButton* clicked = box.clickedButton();
  for (const auto& [button, result] : made) {
    if (button == clicked) return result;
  }
  return escapeResult;
}

// The title of a MessageDlg box, in the language of the installed translation;
// empty for mtCustom (the application title is used).
QString DlgTitle(TMsgDlgType type) {
  // The English words are the translation keys in kMessageServiceContext; with no installed
  // translation, translate returns them unchanged.
  const char* source = type == mtWarning       ? "Warning"
                       : type == mtError        ? "Error"
                       : type == mtInformation  ? "Information"
                       : type == mtConfirmation ? "Confirm"
                                                : nullptr;
  return source ? QCoreApplication::translate(kMessageServiceContext, source) : QString();
}

class TQtMessageService : public TMessageService {
 public:
  int MessageBox(const std::string& text, const std::string& caption, int flags) override {
    // Nothing is shown in a non-interactive run; the caller gets the answer Escape would have
    // given.
    if (NonInteractive()) {
      Note("MessageBox", caption, text);
      return EscapeResultOf(flags);
    }
    QMessageBox box(IconOfFlags(flags), ToQ(caption), ToQ(text), QMessageBox::NoButton, QApplication::activeWindow());
    // The default-button number sits in the MB_DEFMASK bits, shifted down by 8; a value of 1 with
    // MB_YESNO makes No the default.
    const int defaultIndex = (flags & MB_DEFMASK) >> 8;
    return RunBox(box, ButtonsOfFlags(flags), defaultIndex, EscapeResultOf(flags));
  }

  TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int) override {
    const QString title = DlgTitle(type);
    // mtCustom gives an empty title, so the box is captioned with the application title.
    const std::string caption = title.isEmpty() ? Application->Title() : FromQ(title);
    if (NonInteractive()) {
      Note("MessageDlg", caption, text);
      return EscapeResultOf(buttons);
    }
    QMessageBox::Icon icon = type == mtWarning ? QMessageBox::Warning
                             : type == mtError ? QMessageBox::Critical
                             : type == mtInformation ? QMessageBox::Information
                             : type == mtConfirmation ? QMessageBox::Question
                                                      : QMessageBox::NoIcon;
    QMessageBox box(icon, ToQ(caption), ToQ(text), QMessageBox::NoButton, QApplication::activeWindow());
    std::vector<ButtonMap> list;
    // Buttons are added in enumeration order from mbYes to mbHelp, whatever order the caller has
    // in mind; the first one added becomes the default (index 0 below).
    for (int b = mbYes; b <= mbHelp; ++b) {
      if (buttons.Contains(TMsgDlgBtn(b))) list.push_back(kDlgButtons[b]);
    }
    // An empty button set still gets an OK button so the box can be closed, matching
    // EscapeResultOf, which answers mrOk for an empty set.
    if (list.empty()) list.push_back({mrOk, QMessageBox::Ok});
    return RunBox(box, list, 0, EscapeResultOf(buttons));
  }

  void ShowMessage(const std::string& text) override {
    if (NonInteractive()) {
      Note("ShowMessage", Application->Title(), text);
      return;
    }
    QMessageBox box(QMessageBox::NoIcon, ToQ(Application->Title()), ToQ(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    FitBoxToScreen(box);
    box.exec();
  }

  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override {
    if (NonInteractive()) {
      Note("InputQuery", caption, prompt);
      return false;
    }
    // getText clears ok when the user cancels; value is then left as the caller passed it.
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), ToQ(caption), ToQ(prompt), QLineEdit::Normal, ToQ(value), &ok);
    if (ok) value = FromQ(text);
    return ok;
  }

  void Beep() override {
    if (!NonInteractive()) QApplication::beep();
  }
};

// Each service has its own slot; the slots are reached only through the accessor and setter
// functions further down.
TServiceSlot<TMessageService, TQtMessageService> gMessageService;

// ------------------------------------------------------------ modal dialogs

TModalHandler& ModalHandler() {
  // Empty until SetModalHandler installs one; while empty, ExecuteModal shows the dialog itself.
  static TModalHandler handler;
  return handler;
}

// ------------------------------------------------------------ file dialogs

class TQtFileDialogService : public TFileDialogService {
 public:
  bool OpenFileName(TFileDialogOptions& options) override { return Run(false, options); }
  bool SaveFileName(TFileDialogOptions& options) override { return Run(true, options); }

 private:
  // Shared by open and save: save sets the accept mode and the file mode, and picks the name
  // printed by Note.
  static bool Run(bool save, TFileDialogOptions& options) {
    if (NonInteractive()) {
      Note(save ? "SaveDialog" : "OpenDialog", options.Title, options.Filter);
      return false;
    }
    QFileDialog dialog(QApplication::activeWindow(), ToQ(options.Title), ToQ(options.InitialDir));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Save dialogs, and open dialogs that do not require an existing file, accept any name;
    // otherwise only an existing file can be chosen.
    dialog.setFileMode(save || !options.FileMustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!options.OverwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!options.DefaultExt.empty()) dialog.setDefaultSuffix(ToQ(options.DefaultExt));
    // The "description|patterns" filter is rewritten as Qt's ";;"-separated list, and empty pieces
    // are dropped.
    const QStringList filters = ToQ(FilterToQt(options.Filter)).split(";;", Qt::SkipEmptyParts);
    if (!filters.isEmpty()) {
      dialog.setNameFilters(filters);
      // FilterIndex counts from 1 and is clamped into range: with 3 filters, 0 selects the first
      // and 5 selects the third.
      const int index = std::clamp(options.FilterIndex, 1, int(filters.size())) - 1;
      dialog.selectNameFilter(filters[index]);
    }
    if (!options.FileName.empty()) dialog.selectFile(ToQ(options.FileName));
    // On cancel, or when no file was chosen, options is left untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    options.FileName = FromQ(dialog.selectedFiles().front());
    // Written back counting from 1; a selected filter not found in the list gives -1 + 1 = 0.
    if (!filters.isEmpty()) options.FilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
  }
};

TServiceSlot<TFileDialogService, TQtFileDialogService> gFileDialogService;

// ------------------------------------------------------------ clipboard

class TQtClipboardService : public TClipboardService {
 public:
  void SetImage(const QImage& image) override {
    if (QClipboard* c = Clipboard()) c->setImage(image);
  }
  void SetText(const std::string& text) override {
    if (QClipboard* c = Clipboard()) c->setText(ToQ(text));
  }
  QImage Image() const override {
    QClipboard* c = Clipboard();
    return c ? c->image() : QImage();
  }
  std::string Text() const override {
    QClipboard* c = Clipboard();
    return c ? FromQ(c->text()) : std::string();
  }
  void Clear() override {
    if (QClipboard* c = Clipboard()) c->clear();
  }

 private:
  // The clipboard needs a QGuiApplication; without one, every method above does nothing or returns
  // an empty value.
  static QClipboard* Clipboard() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }
};

TServiceSlot<TClipboardService, TQtClipboardService> gClipboardService;

// The default objects behind the public Application and Screen pointers below.
TApplication gApplication;
TScreen gScreen;

}  // namespace

TApplication* Application = &gApplication;
TScreen* Screen = &gScreen;

// Non-interactive when CAD_NONINTERACTIVE holds any value except "" or "0", when the application
// is not a QApplication, or when the platform plugin is offscreen or minimal, where no one could
// see a box.
bool NonInteractive() {
  if (const char* env = std::getenv("CAD_NONINTERACTIVE"); env && *env && std::string(env) != "0") return true;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

// ---------------------------------------------------------------- message boxes

TModalResult ModalResultOf(TMsgDlgBtn button) {
  // A button past mbHelp gives mrNone instead of reading beyond the table.
  return button <= mbHelp ? kDlgButtons[button].Result : mrNone;
}

// The result a box gives when closed without a button: Cancel where the box has one, No for
// Yes/No, Abort for Abort/Retry/Ignore, otherwise OK.
int EscapeResultOf(int flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
  }
}

// The same choice for button sets, checked in this order; an empty set gives mrOk (the lone OK
// button of MessageDlg), and a set with none of these buttons, such as Yes alone, gives mrCancel.
TModalResult EscapeResultOf(TMsgDlgButtons buttons) {
  if (buttons.Contains(mbCancel)) return mrCancel;
  if (buttons.Contains(mbNo)) return mrNo;
  if (buttons.Contains(mbAbort)) return mrAbort;
  if (buttons.Contains(mbOK) || buttons.Empty()) return mrOk;
  return mrCancel;
}

TMessageService& MessageService() { return gMessageService.Get(); }
TMessageService* SetMessageService(TMessageService* service) { return gMessageService.Install(service); }

// Each public entry point wraps the service call in a TFocusKeeper, so focus is put back after the
// box whichever service answers.
int MessageBox(const std::string& text, const std::string& caption, int flags) {
  TFocusKeeper keep;
  return MessageService().MessageBox(text, caption, flags);
}
TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx) {
  TFocusKeeper keep;
  return MessageService().MessageDlg(text, type, buttons, helpCtx);
}
void ShowMessage(const std::string& text) {
  TFocusKeeper keep;
  MessageService().ShowMessage(text);
}
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  TFocusKeeper keep;
  return MessageService().InputQuery(caption, prompt, value);
}
// On cancel the default is returned even though InputQuery was handed a copy of it.
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue) {
  std::string value = defaultValue;
  return InputQuery(caption, prompt, value) ? value : defaultValue;
}
// The argument is ignored; every beep goes to the service's Beep.
void MessageBeep(int) { MessageService().Beep(); }

// Installs itself while it lives and restores the previous service when destroyed, so nested
// recorders must be destroyed in the reverse order of construction.
TMessageRecorder::TMessageRecorder() : FPrevious(SetMessageService(this)) {}
TMessageRecorder::~TMessageRecorder() { SetMessageService(FPrevious); }

std::vector<std::string> TMessageRecorder::Texts() const {
  std::vector<std::string> r;
  for (const auto& c : Calls) r.push_back(c.Text);
  return r;
}

// Answers are taken first in, first out, shared between MessageBox and MessageDlg; once they run
// out each call gets its escape result. Every call is logged with the result it returned.
int TMessageRecorder::MessageBox(const std::string& text, const std::string& caption, int flags) {
  int result = EscapeResultOf(flags);
  if (!Answers.empty()) {
    result = Answers.front();
    Answers.pop_front();
  }
  Calls.push_back({kMessageBox, text, caption, flags, mtCustom, {}, result});
  return result;
}

TModalResult TMessageRecorder::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int) {
  int result = EscapeResultOf(buttons);
  if (!Answers.empty()) {
    result = Answers.front();
    Answers.pop_front();
  }
  Calls.push_back({kMessageDlg, text, "", 0, type, buttons, result});
  return result;
}

void TMessageRecorder::ShowMessage(const std::string& text) {
  // Records the OK result of a one-button box without using any queued answer.
  Calls.push_back({kShowMessage, text, "", 0, mtCustom, {mbOK}, mrOk});
}

// Inputs are taken in order; with none left the query counts as cancelled and value is unchanged.
// The log keeps the prompt as its text and 1 or 0 as its result.
bool TMessageRecorder::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  bool ok = false;
  if (!Inputs.empty()) {
    value = Inputs.front();
    Inputs.pop_front();
    ok = true;
  }
  Calls.push_back({kInputQuery, prompt, caption, 0, mtCustom, {}, ok ? 1 : 0});
  return ok;
}

// ---------------------------------------------------------------- modal dialogs

QPushButton* NewFormButton(QWidget* parent, const char* name, const char* caption) {
  // With autoDefault off, focusing this button does not make it the dialog's default; the object
  // name lets findChild locate it.
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

// The order matters: an installed handler answers first, then a non-interactive run cancels, and
// only then is the dialog really run.
int ExecuteModal(QDialog& dialog) {
  TFocusKeeper keep;
  if (ModalHandler()) {
    // Copy first: the handler may install another handler.
    const TModalHandler handler = ModalHandler();
    const int result = handler(dialog);
    // Stored on the dialog so code that reads result() afterwards sees the handler's answer, as it
    // would after exec.
    dialog.setResult(result);
    return result;
  }
  if (NonInteractive()) {
    Note("dialog", FromQ(dialog.windowTitle()), FromQ(dialog.objectName()));
    dialog.setResult(mrCancel);
    return mrCancel;
  }
  const int result = dialog.exec();
  // A rejected dialog becomes mrCancel; any other code passed to done() comes back unchanged.
  return result == QDialog::Rejected ? mrCancel : result;
}

// Returns the handler it replaces so the caller can reinstall it, as TModalScript does when
// destroyed.
TModalHandler SetModalHandler(TModalHandler handler) {
  TModalHandler previous = std::move(ModalHandler());
  ModalHandler() = std::move(handler);
  return previous;
}

TModalScript::TModalScript() {
  // Every dialog has its title and object name logged, even once the queue is empty; an exhausted
  // queue or an empty handler answers mrCancel. The lambda captures this, and the destructor
  // restores the previous handler before the script goes away.
  FPrevious = SetModalHandler([this](QDialog& dialog) -> int {
    Titles.push_back(FromQ(dialog.windowTitle()));
    ObjectNames.push_back(FromQ(dialog.objectName()));
    if (Handlers.empty()) return mrCancel;
    TModalHandler next = std::move(Handlers.front());
    Handlers.pop_front();
    return next ? next(dialog) : mrCancel;
  });
}

// Delegates first, so the handler is installed before the queue is filled.
TModalScript::TModalScript(std::initializer_list<TModalHandler> handlers) : TModalScript() {
  Handlers.assign(handlers.begin(), handlers.end());
}

TModalScript::~TModalScript() { SetModalHandler(std::move(FPrevious)); }

// ---------------------------------------------------------------- file dialogs

TFileDialogService& FileDialogService() { return gFileDialogService.Get(); }
TFileDialogService* SetFileDialogService(TFileDialogService* service) { return gFileDialogService.Install(service); }

bool PromptForOpenFile(TFileDialogOptions& options) {
  TFocusKeeper keep;
  return FileDialogService().OpenFileName(options);
}
bool PromptForSaveFile(TFileDialogOptions& options) {
  TFocusKeeper keep;
  return FileDialogService().SaveFileName(options);
}

// Turns "desc|patterns|desc|patterns" into Qt's list: "Images|*.png" gives "Images (*.png)", and
// "Text (*.txt;*.log)|*.txt;*.log" gives "Text (*.txt *.log)".
std::string FilterToQt(const std::string& filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The test is <= so a trailing '|' still adds an empty last piece, and an empty filter gives one
  // empty piece, which the loop below skips, returning "".
  while (start <= filter.size()) {
    size_t bar = filter.find('|', start);
    if (bar == std::string::npos) bar = filter.size();
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::string r;
  // With an odd number of pieces the last description has no patterns and is given "*".
  for (size_t i = 0; i + 1 <= parts.size(); i += 2) {
    const std::string& desc = parts[i];
    std::string patterns = i + 1 < parts.size() ? parts[i + 1] : std::string();
    // Pairs that are empty on both sides, as from "||", add nothing.
    if (desc.empty() && patterns.empty()) continue;
    if (patterns.empty()) patterns = "*";
    const std::string given = patterns;
    std::replace(patterns.begin(), patterns.end(), ';', ' ');
    if (!r.empty()) r += ";;";
    // Qt reads the patterns from the last parentheses, so they go at the end; a
    // description that already ends with them keeps its own, written as Qt reads them.
    std::string shown = desc.empty() ? patterns : desc;
    bool ownPatterns = false;
    for (const std::string& tail : {"(" + given + ")", "(" + patterns + ")"}) {
      if (!desc.empty() && desc.size() >= tail.size() && desc.compare(desc.size() - tail.size(), tail.size(), tail) == 0) {
        shown = desc.substr(0, desc.size() - tail.size());
        ownPatterns = true;
        break;
      }
    }
    r += ownPatterns ? shown + "(" + patterns + ")" : shown + " (" + patterns + ")";
  }
  return r;
}

TFileDialogScript::TFileDialogScript() : FPrevious(SetFileDialogService(this)) {}
TFileDialogScript::~TFileDialogScript() { SetFileDialogService(FPrevious); }

bool TFileDialogScript::OpenFileName(TFileDialogOptions& options) { return Answer(false, options); }
bool TFileDialogScript::SaveFileName(TFileDialogOptions& options) { return Answer(true, options); }

// Each request is logged with a copy of its options before it is answered; answers are used in
// order, and an empty answer or an empty queue means cancel. Only FileName is set on success.
bool TFileDialogScript::Answer(bool save, TFileDialogOptions& options) {
  Requests.push_back({save, options});
  if (Answers.empty()) return false;
  std::string name = std::move(Answers.front());
  Answers.pop_front();
  if (name.empty()) return false;
  options.FileName = std::move(name);
  return true;
}

// ---------------------------------------------------------------- clipboard

TClipboardService& ClipboardService() { return gClipboardService.Get(); }
TClipboardService* SetClipboardService(TClipboardService* service) { return gClipboardService.Install(service); }

// These free functions always go through whichever clipboard service is installed at the time of
// the call.
void SetClipboardImage(const QImage& image) { ClipboardService().SetImage(image); }
void SetClipboardText(const std::string& text) { ClipboardService().SetText(text); }
std::string ClipboardText() { return ClipboardService().Text(); }

TMemoryClipboard::TMemoryClipboard() : FPrevious(SetClipboardService(this)) {}
TMemoryClipboard::~TMemoryClipboard() { SetClipboardService(FPrevious); }

void TMemoryClipboard::SetImage(const QImage& image) {
  // A clipboard holds one item: putting a picture replaces any text.
  FImage = image;
  FText.clear();
  // Counts every SetImage and SetText call; Clear does not count.
  ++FSetCount;
}

void TMemoryClipboard::SetText(const std::string& text) {
  FText = text;
  FImage = QImage();
  ++FSetCount;
}

void TMemoryClipboard::Clear() {
  FImage = QImage();
  FText.clear();
}

// ---------------------------------------------------------------- application

TApplication::TApplication() = default;

// FTerminated is set before the hook runs; with a hook installed, the Qt event loop is not asked
// to quit.
void TApplication::Terminate() {
  FTerminated = true;
  if (FTerminateHook) {
    FTerminateHook();
    return;
  }
  // Queued, like a quit message: the caller finishes first, then the loop ends.
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

// Returns the hook it replaces so a caller can put it back.
std::function<void()> TApplication::SetTerminateHook(std::function<void()> hook) {
  std::function<void()> previous = std::move(FTerminateHook);
  FTerminateHook = std::move(hook);
  return previous;
}

// Handles the events pending now and returns; without an application it does nothing.
void TApplication::ProcessMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

std::string TApplication::ExeName() const {
  return QCoreApplication::instance() ? FromQ(QCoreApplication::applicationFilePath()) : std::string();
}

// Falls back to the executable's file name without directory and last suffix:
// "/opt/cad/viewer.bin" gives "viewer"; with no application, ExeName and so the title are empty.
std::string TApplication::Title() const {
  if (FTitle && !FTitle->empty()) return *FTitle;
  return FromQ(QFileInfo(ToQ(ExeName())).completeBaseName());
}

// An OnException handler replaces the default box entirely.
void TApplication::HandleException(const std::exception& e) {
  if (OnException) OnException(e);
  else ShowException(e);
}

void TApplication::ShowException(const std::exception& e) {
  std::string message = e.what();
  // A sentence gets its full stop; messages ending in punctuation keep theirs.
  if (!message.empty() && message.back() > '.') message += '.';
  ::MessageBox(message, Title(), MB_OK | MB_ICONSTOP);
}

// ---------------------------------------------------------------- window titles

int TitleFitWidth(const std::string& title) {
  // With a 200-pixel title and a 16-pixel line height this gives 250 + 128 + 16 = 394 pixels.
  QFont font = QApplication::font();
  font.setBold(true);
  const QFontMetrics fm(font);
  // Title bars often use a larger font than the application; beside the text
  // they hold the window icon, minimise, maximise and close buttons and margins.
  return fm.horizontalAdvance(ToQ(title)) * 5 / 4 + 8 * fm.height() + 16;
}

namespace {

// A run of this many characters without a place to break is broken: a box can
// wrap its text only at such places.
constexpr int kLongestUnbrokenRun = 40;

// Text with a zero-width space after every kLongestUnbrokenRun characters of a run
// without blanks, so that the box's label may wrap a long word (a value of hundreds
// of digits) instead of widening past the screen.
QString BreakLongRuns(const QString& text) {
  // A 100-character word gets a zero-width space after its 40th and 80th characters; a space or an
  // existing zero-width space resets the count, so breaking text twice adds nothing more.
  QString out;
  out.reserve(text.size() + text.size() / kLongestUnbrokenRun);
  int run = 0;
  for (QChar c : text) {
    out += c;
    if (c.isSpace() || c == QChar(0x200B)) {
      run = 0;
    } else if (++run >= kLongestUnbrokenRun) {
      out += QChar(0x200B);
      run = 0;
    }
  }
  return out;
}

}  // namespace

void FitBoxToScreen(QDialog& dialog) {
  // Only message boxes get their text broken; other dialogs only get the width limits.
  if (auto* box = qobject_cast<QMessageBox*>(&dialog)) box->setText(BreakLongRuns(box->text()));
  FitBoxToTitle(dialog);
  const int screen = Screen->Width();
  // The maximum width is the screen width, but never below 200 pixels.
  dialog.setMaximumWidth(std::max(200, screen));
}

void FitBoxToTitle(QDialog& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  // A title longer than the screen is cut by the title bar: the box stays on the screen.
  const int wanted = std::min(TitleFitWidth(FromQ(box.windowTitle())), Screen->Width() * 9 / 10);
  // Without a grid layout the minimum width goes directly on the box.
  if (!grid) {
    box.setMinimumWidth(wanted);
    return;
  }
  // A spacer row across the box: the box's layout keeps to its content's size
  // and would undo a minimum width set on the box.
  grid->addItem(new QSpacerItem(wanted - grid->contentsMargins().left() - grid->contentsMargins().right(), 0,
                                QSizePolicy::Fixed, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

// ---------------------------------------------------------------- screen

int TScreen::Width() const {
  // A size set with SetSize wins; otherwise the primary screen, and without a GUI application or
  // screen a fixed 1024 by 768.
  if (FWidth > 0) return FWidth;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry().width();
  }
  return 1024;
}

int TScreen::Height() const {
  if (FHeight > 0) return FHeight;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry().height();
  }
  return 768;
}

// Negative sizes become 0, which makes Width and Height query the screen again.
void TScreen::SetSize(int width, int height) {
  FWidth = std::max(0, width);
  FHeight = std::max(0, height);
}

// Qt keeps a stack of override cursors: one is pushed when leaving crDefault, replaced while
// overridden, and popped on return to crDefault, so this code keeps at most one entry on that
// stack.
void TScreen::SetCursor(TCursor value) {
  if (value == FCursor) return;
  const bool hadOverride = FCursor != crDefault;
  FCursor = value;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (value == crDefault) {
    if (hadOverride) QGuiApplication::restoreOverrideCursor();
  } else if (hadOverride) {
    QGuiApplication::changeOverrideCursor(Cursors(value));
  } else {
    QGuiApplication::setOverrideCursor(Cursors(value));
  }
}

// Cursors registered with SetCursors take precedence over the built-in mapping of QtCursorFor.
QCursor TScreen::Cursors(TCursor id) const {
  auto it = FCursors.find(id);
  if (it != FCursors.end()) return it->second;
  return QCursor(QtCursorFor(id));
}

void TScreen::SetCursors(TCursor id, const QCursor& cursor) { FCursors[id] = cursor; }

// Empty without a GUI application; the families are sorted by byte comparison of their UTF-8
// names.
std::vector<std::string> TScreen::Fonts() const {
  std::vector<std::string> r;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return r;
  for (const QString& f : QFontDatabase::families()) r.push_back(FromQ(f));
  std::sort(r.begin(), r.end());
  return r;
}
