// The desktop services the drawing classes, the designer and the examples call:
// message boxes, input boxes, modal dialogs, file dialogs, the clipboard, the
// application object and the screen. Each sits behind a small interface with a
// Qt implementation; tests install a stub (the T...Recorder / TMemoryClipboard /
// TFileDialogScript / TModalScript classes below install themselves for their
// lifetime), so no test ever waits on a modal window.
//
// As a safety net, the Qt implementations never block on the offscreen or minimal
// platforms: they print what they would have shown to stderr and answer as if the
// user had pressed Escape.
#pragma once

#include <QCursor>
#include <QImage>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "components/Cursors.h"

class QDialog;
class QPushButton;
class QWidget;

// ---------------------------------------------------------------- message boxes

// MessageBox flags: buttons in the low nibble, icon in the next, default button above.
constexpr int MB_OK = 0x00;
constexpr int MB_OKCANCEL = 0x01;
constexpr int MB_ABORTRETRYIGNORE = 0x02;
constexpr int MB_YESNOCANCEL = 0x03;
constexpr int MB_YESNO = 0x04;
constexpr int MB_RETRYCANCEL = 0x05;
constexpr int MB_ICONERROR = 0x10;
constexpr int MB_ICONHAND = MB_ICONERROR;
constexpr int MB_ICONSTOP = MB_ICONERROR;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONWARNING = 0x30;
constexpr int MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr int MB_ICONINFORMATION = 0x40;
constexpr int MB_ICONASTERISK = MB_ICONINFORMATION;
constexpr int MB_DEFBUTTON1 = 0x000;
constexpr int MB_DEFBUTTON2 = 0x100;
constexpr int MB_DEFBUTTON3 = 0x200;
constexpr int MB_TYPEMASK = 0x0F;
constexpr int MB_ICONMASK = 0xF0;
constexpr int MB_DEFMASK = 0xF00;

// MessageBox results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Modal results of dialogs and MessageDlg; the values match the IDxxx ones.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

enum TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : uint8_t { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };

// A set of buttons: MessageDlg(text, mtConfirmation, {mbYes, mbNo}, 0).
class TMsgDlgButtons {
 public:
  constexpr TMsgDlgButtons() = default;
  constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    for (TMsgDlgBtn b : buttons) FBits = uint16_t(FBits | (1u << b));
  }
  constexpr bool Contains(TMsgDlgBtn b) const { return (FBits >> b) & 1u; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr uint16_t Bits() const { return FBits; }
  friend constexpr bool operator==(TMsgDlgButtons, TMsgDlgButtons) = default;

 private:
  uint16_t FBits = 0;
};
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// The modal result a button stands for (mbOK gives mrOk, mbHelp mrNone).
TModalResult ModalResultOf(TMsgDlgBtn button);

// The translation context of the message service's own texts (MessageDlg titles).
inline constexpr char kMessageServiceContext[] = "TMessageService";

class TMessageService {
 public:
  virtual ~TMessageService() = default;
  // flags: MB_xxx; returns IDxxx.
  virtual int MessageBox(const std::string& text, const std::string& caption, int flags) = 0;
  // A box titled after the message type; returns the mrXxx of the pressed button.
  virtual TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                  int helpCtx) = 0;
  // A plain box with an OK button, titled with the application title.
  virtual void ShowMessage(const std::string& text) = 0;
  // A one-line text prompt; value is changed only when the user confirms.
  virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) = 0;
  // A short system sound.
  virtual void Beep() {}
};

// The service in force: the installed one, else the Qt one.
TMessageService& MessageService();
// Installs service (null restores the Qt one) and returns the one installed before
// (null when that was the Qt one).
TMessageService* SetMessageService(TMessageService* service);

int MessageBox(const std::string& text, const std::string& caption, int flags);
TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);
void ShowMessage(const std::string& text);
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
// The entered text, or defaultValue when the user cancels.
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue);
void MessageBeep(int type = 0);

// The answer a box gives when dismissed with Escape: Cancel where there is one,
// else No, else Abort, else OK.
int EscapeResultOf(int flags);
TModalResult EscapeResultOf(TMsgDlgButtons buttons);

// Records every message and answers from a script; installs itself for its lifetime.
class TMessageRecorder : public TMessageService {
 public:
  enum TKind : uint8_t { kMessageBox, kMessageDlg, kShowMessage, kInputQuery };
  struct TCall {
    TKind Kind;
    std::string Text;     // message text, or the prompt of an input query
    std::string Caption;  // MessageBox caption or input query caption
    int Flags = 0;        // MessageBox flags
    TMsgDlgType DlgType = mtCustom;
    TMsgDlgButtons Buttons;
    int Result = 0;       // what was answered (1/0 for input queries)
  };
  std::vector<TCall> Calls;
  // Answers for MessageBox and MessageDlg, used front first; when empty the
  // Escape answer is given.
  std::deque<int> Answers;
  // Texts for input queries, used front first; when empty the query is cancelled.
  std::deque<std::string> Inputs;
  int BeepCount = 0;

  TMessageRecorder();
  ~TMessageRecorder() override;
  TMessageRecorder(const TMessageRecorder&) = delete;
  TMessageRecorder& operator=(const TMessageRecorder&) = delete;

  // The texts of all calls in order, for compact assertions.
  std::vector<std::string> Texts() const;

  int MessageBox(const std::string& text, const std::string& caption, int flags) override;
  TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx) override;
  void ShowMessage(const std::string& text) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  void Beep() override { ++BeepCount; }

 private:
  TMessageService* FPrevious;
};

// ---------------------------------------------------------------- modal dialogs

// Runs dialog modally and returns its modal result: accept() gives mrOk, reject()
// or closing the window mrCancel, done(r) gives r. With a handler installed, the
// handler runs instead of the event loop (it may fill fields, call accept(), ...)
// and its return value is the result, which is also stored as dialog.result().
int ExecuteModal(QDialog& dialog);
using TModalHandler = std::function<int(QDialog&)>;
// Installs handler (empty restores the event loop) and returns the previous one.
TModalHandler SetModalHandler(TModalHandler handler);

// A push button of a form, named (tests and stored settings find it by name) and
// not taking Enter for itself: only the button made the default does.
QPushButton* NewFormButton(QWidget* parent, const char* name, const char* caption);

// Answers modal dialogs from a queue of handlers, front first; when the queue is
// empty the dialog is cancelled. Records the window title and object name of
// every dialog run. Installs itself for its lifetime.
class TModalScript {
 public:
  std::deque<TModalHandler> Handlers;
  std::vector<std::string> Titles;
  std::vector<std::string> ObjectNames;

  TModalScript();
  explicit TModalScript(std::initializer_list<TModalHandler> handlers);
  ~TModalScript();
  TModalScript(const TModalScript&) = delete;
  TModalScript& operator=(const TModalScript&) = delete;

 private:
  TModalHandler FPrevious;
};

// ---------------------------------------------------------------- file dialogs

struct TFileDialogOptions {
  std::string Title;
  // "Drawings (*.cad)|*.cad|All files (*.*)|*.*": description and patterns in pairs.
  std::string Filter;
  int FilterIndex = 1;  // 1-based; after a successful dialog, the filter chosen
  std::string InitialDir;
  std::string FileName;    // proposed name; the chosen one after success
  std::string DefaultExt;  // appended (without dot) to a typed name that has no extension
  bool OverwritePrompt = true;  // save dialogs ask before replacing a file
  bool FileMustExist = true;    // open dialogs accept existing files only
};

class TFileDialogService {
 public:
  virtual ~TFileDialogService() = default;
  // True with options.FileName (and FilterIndex) set when the user chose a file.
  virtual bool OpenFileName(TFileDialogOptions& options) = 0;
  virtual bool SaveFileName(TFileDialogOptions& options) = 0;
};

TFileDialogService& FileDialogService();
TFileDialogService* SetFileDialogService(TFileDialogService* service);
bool PromptForOpenFile(TFileDialogOptions& options);
bool PromptForSaveFile(TFileDialogOptions& options);

// "A (*.a)|*.a|B|*.b;*.c" in Qt's form "A (*.a) (*.a);;B (*.b *.c)".
std::string FilterToQt(const std::string& filter);

// Answers file dialogs from a queue of names (an empty string cancels; an empty
// queue cancels too) and records the options of every request. Installs itself.
class TFileDialogScript : public TFileDialogService {
 public:
  struct TRequest {
    bool Save = false;
    TFileDialogOptions Options;
  };
  std::deque<std::string> Answers;
  std::vector<TRequest> Requests;

  TFileDialogScript();
  ~TFileDialogScript() override;
  TFileDialogScript(const TFileDialogScript&) = delete;
  TFileDialogScript& operator=(const TFileDialogScript&) = delete;

  bool OpenFileName(TFileDialogOptions& options) override;
  bool SaveFileName(TFileDialogOptions& options) override;

 private:
  TFileDialogService* FPrevious;
  bool Answer(bool save, TFileDialogOptions& options);
};

// ---------------------------------------------------------------- clipboard

class TClipboardService {
 public:
  virtual ~TClipboardService() = default;
  virtual void SetImage(const QImage& image) = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual QImage Image() const = 0;
  virtual std::string Text() const = 0;
  virtual void Clear() = 0;
};

TClipboardService& ClipboardService();
TClipboardService* SetClipboardService(TClipboardService* service);
void SetClipboardImage(const QImage& image);
void SetClipboardText(const std::string& text);
std::string ClipboardText();

// An in-memory clipboard that installs itself for its lifetime.
class TMemoryClipboard : public TClipboardService {
 public:
  TMemoryClipboard();
  ~TMemoryClipboard() override;
  TMemoryClipboard(const TMemoryClipboard&) = delete;
  TMemoryClipboard& operator=(const TMemoryClipboard&) = delete;

  void SetImage(const QImage& image) override;
  void SetText(const std::string& text) override;
  QImage Image() const override { return FImage; }
  std::string Text() const override { return FText; }
  void Clear() override;
  bool HasImage() const { return !FImage.isNull(); }
  int SetCount() const { return FSetCount; }  // how many times something was put

 private:
  TClipboardService* FPrevious;
  QImage FImage;
  std::string FText;
  int FSetCount = 0;
};

// ---------------------------------------------------------------- application

class TApplication {
 public:
  TApplication();
  // Asks the program to end once control returns to the event loop; a hook, when
  // installed, replaces the request to Qt. Terminated() reports it either way.
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // For tests and restarts: forget an earlier Terminate.
  void ResetTerminated() { FTerminated = false; }
  // Installs hook and returns the previous one (empty: quit the Qt event loop).
  std::function<void()> SetTerminateHook(std::function<void()> hook);

  // Handles pending events, then returns.
  void ProcessMessages();
  // Full path of the running program (UTF-8).
  std::string ExeName() const;
  // Shown on message boxes; empty (the start value) means the program's file
  // name without extension.
  std::string Title() const;
  void SetTitle(const std::string& value) { FTitle = value; }

  // The default handler for exceptions that reach the event loop: OnException
  // when set, else the message in an error box; the program continues.
  void HandleException(const std::exception& e);
  void ShowException(const std::exception& e);
  std::function<void(const std::exception&)> OnException;

 private:
  bool FTerminated = false;
  std::optional<std::string> FTitle;
  std::function<void()> FTerminateHook;
};

extern TApplication* Application;

// ---------------------------------------------------------------- screen

class TScreen {
 public:
  // 96 unless set; every conversion between millimetres and pixels uses it.
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int value) { FPixelsPerInch = value > 0 ? value : 96; }
  // Size of the primary screen in pixels (or the size set for tests).
  int Width() const;
  int Height() const;
  void SetSize(int width, int height);  // 0, 0 goes back to the real screen

  // The application-wide override cursor; crDefault removes the override.
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor value);
  // The cursor for id: a registered one, else the built-in shape.
  QCursor Cursors(TCursor id) const;
  void SetCursors(TCursor id, const QCursor& cursor);
  bool HasCursor(TCursor id) const { return FCursors.count(id) != 0; }
  void RemoveCursor(TCursor id) { FCursors.erase(id); }

  // Family names of the installed fonts, sorted.
  std::vector<std::string> Fonts() const;

 private:
  int FPixelsPerInch = 96;
  int FWidth = 0;
  int FHeight = 0;
  TCursor FCursor = crDefault;
  std::map<TCursor, QCursor> FCursors;
};

extern TScreen* Screen;

// The width a top-level window needs for its title bar to show title whole: the
// title in a bold application font plus room for the window icon and buttons.
int TitleFitWidth(const std::string& title);
// Widens a message box (a QMessageBox) to TitleFitWidth of its title, as its
// own layout sizes it to its text only.
void FitBoxToTitle(QDialog& box);
// Makes a message box fit the screen as well as its title: its text may wrap
// inside long words, and the box is never wider than the screen.
void FitBoxToScreen(QDialog& box);

// True where no one can answer a window (offscreen or minimal Qt platform, or no
// QApplication at all); the Qt services then never block.
bool NonInteractive();
