// The replaceable desktop services: stubs record and answer, the Qt versions never
// block on the offscreen platform, and the application and screen objects.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <algorithm>
#include <functional>
#include <stdexcept>

#include "components/Services.h"
#include "io/SysUtils.h"

// The Qt services below answer at once instead of waiting for a user only because this is true.
TEST(Services, TheTestPlatformIsNonInteractive) { EXPECT_TRUE(NonInteractive()); }

// Escape picks Cancel wherever the box has one; otherwise No, Abort or OK. MB_DEFBUTTON2 does not
// change the answer, so which button is the default does not matter.
TEST(Services, EscapeAnswers) {
  const std::pair<int, int> boxes[] = {{MB_OK, IDOK},
                                       {MB_OKCANCEL | MB_ICONQUESTION, IDCANCEL},
                                       {MB_ABORTRETRYIGNORE, IDABORT},
                                       {MB_YESNOCANCEL | MB_DEFBUTTON2, IDCANCEL},
                                       {MB_YESNO | MB_ICONWARNING, IDNO},
                                       {MB_RETRYCANCEL, IDCANCEL}};
  for (const auto& [flags, result] : boxes) {
    SCOPED_TRACE(flags);
    EXPECT_EQ(EscapeResultOf(flags), result);
  }
  struct Row {
    TMsgDlgButtons Buttons;
    TModalResult Result;
  };
  // An empty set answers mrOk as if it were an OK box, and a lone Yes answers mrCancel because it
  // has no No or Cancel to fall back on.
  const Row dialogs[] = {{{mbOK}, mrOk},           {mbOKCancel, mrCancel},        {{mbYes, mbNo}, mrNo},
                         {mbYesNoCancel, mrCancel}, {mbAbortRetryIgnore, mrAbort}, {{}, mrOk},
                         {{mbYes}, mrCancel}};
  for (const Row& r : dialogs) {
    SCOPED_TRACE(r.Buttons.Bits());
    EXPECT_EQ(EscapeResultOf(r.Buttons), r.Result);
  }
  const std::pair<TMsgDlgBtn, TModalResult> results[] = {
      {mbYes, mrYes},     {mbNo, mrNo},       {mbOK, mrOk},         {mbCancel, mrCancel},
      {mbAbort, mrAbort}, {mbRetry, mrRetry}, {mbIgnore, mrIgnore}, {mbAll, mrAll},
      {mbNoToAll, mrNoToAll}, {mbYesToAll, mrYesToAll}, {mbHelp, mrNone}};
  // mbHelp maps to mrNone.
  for (const auto& [button, result] : results) EXPECT_EQ(ModalResultOf(button), result);
  EXPECT_TRUE(mbYesNoCancel.Contains(mbNo));
  EXPECT_FALSE(mbYesNoCancel.Contains(mbOK));
}

// Each Qt service returns the Escape answer from the table above, and cancelled prompts leave the
// value and the file name as they were.
TEST(Services, TheQtServicesAnswerLikeEscapeWithoutBlocking) {
  EXPECT_EQ(MessageBox("Replace?", "Question", MB_YESNO), IDNO);
  EXPECT_EQ(MessageDlg("Save changes?", mtConfirmation, mbYesNoCancel), mrCancel);
  ShowMessage("hello");
  std::string value = "kept";
  EXPECT_FALSE(InputQuery("Layer", "Name:", value));
  EXPECT_EQ(value, "kept");
  QDialog dialog;
  EXPECT_EQ(ExecuteModal(dialog), mrCancel);
  TFileDialogOptions options;
  options.FileName = "proposal.cad";
  EXPECT_FALSE(PromptForOpenFile(options));
  EXPECT_FALSE(PromptForSaveFile(options));
  EXPECT_EQ(options.FileName, "proposal.cad");
}

// Answers are used in call order whatever the call type: IDYES goes to the first MessageBox and
// mrNo to MessageDlg. Inputs are used only by input queries.
TEST(Services, RecorderRecordsAndAnswersFromItsScript) {
  TMessageRecorder messages;
  messages.Answers = {IDYES, mrNo};
  messages.Inputs = {"Layer7"};
  EXPECT_EQ(MessageBox("Delete?", "Confirm", MB_YESNO | MB_ICONQUESTION), IDYES);
  EXPECT_EQ(MessageDlg("Overwrite?", mtWarning, mbYesNoCancel), mrNo);
  // Script used up: Escape answers.
  EXPECT_EQ(MessageBox("Again?", "Confirm", MB_OKCANCEL), IDCANCEL);
  ShowMessage("Done");
  EXPECT_EQ(InputBox("New layer", "Name:", "Layer1"), "Layer7");
  // No input left, so the query is cancelled and InputBox falls back to its default.
  EXPECT_EQ(InputBox("New layer", "Name:", "Layer1"), "Layer1");  // cancelled
  MessageBeep();

  // The beep is counted in BeepCount, not recorded in Calls, which is why six calls are expected.
  ASSERT_EQ(messages.Calls.size(), 6u);
  // For an input query the prompt is recorded as Text and the caption separately.
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Delete?", "Overwrite?", "Again?", "Done", "Name:", "Name:"}));
  const auto& box = messages.Calls[0];
  EXPECT_EQ(box.Kind, TMessageRecorder::kMessageBox);
  EXPECT_EQ(box.Caption, "Confirm");
  EXPECT_EQ(box.Flags, MB_YESNO | MB_ICONQUESTION);
  const auto& dlg = messages.Calls[1];
  EXPECT_EQ(dlg.Kind, TMessageRecorder::kMessageDlg);
  EXPECT_EQ(dlg.DlgType, mtWarning);
  EXPECT_EQ(dlg.Buttons, mbYesNoCancel);
  EXPECT_EQ(dlg.Result, mrNo);
  EXPECT_EQ(messages.Calls[3].Kind, TMessageRecorder::kShowMessage);
  EXPECT_EQ(messages.Calls[4].Kind, TMessageRecorder::kInputQuery);
  EXPECT_EQ(messages.Calls[4].Caption, "New layer");
  // 1 for an answered query, 0 for a cancelled one.
  EXPECT_EQ(messages.Calls[4].Result, 1);
  EXPECT_EQ(messages.Calls[5].Result, 0);
  EXPECT_EQ(messages.BeepCount, 1);
}

// A recorder installs itself when built and puts back the previous service when destroyed, so the
// inner one's call never reaches the outer one.
TEST(Services, StubsNestAndRestoreWhatWasInstalledBefore) {
  TMessageRecorder outer;
  {
    TMessageRecorder inner;
    ShowMessage("inner");
    EXPECT_EQ(inner.Calls.size(), 1u);
  }
  ShowMessage("outer");
  ASSERT_EQ(outer.Calls.size(), 1u);
  EXPECT_EQ(outer.Calls[0].Text, "outer");
  EXPECT_EQ(&MessageService(), &outer);
  // SetMessageService returns what it replaced, and null does not leave the recorder in place.
  EXPECT_EQ(SetMessageService(nullptr), &outer);
  EXPECT_NE(&MessageService(), &outer);
  SetMessageService(&outer);  // the recorder's destructor restores the Qt service
}

// Each queued handler serves exactly one ExecuteModal call, and its return value becomes both the
// call's result and the dialog's result().
TEST(Services, ModalScriptFillsTheDialogAndPressesItsButtons) {
  QDialog dialog;
  dialog.setWindowTitle("String List Editor");
  dialog.setObjectName("frmStrings");
  auto* edit = new QLineEdit(&dialog);
  {
    TModalScript script{[&](QDialog& d) {
                          d.findChild<QLineEdit*>()->setText("typed");
                          d.accept();
                          return mrOk;
                        },
                        [](QDialog&) { return mrYes; }};
    EXPECT_EQ(ExecuteModal(dialog), mrOk);
    EXPECT_EQ(edit->text(), "typed");
    EXPECT_EQ(dialog.result(), mrOk);
    EXPECT_EQ(ExecuteModal(dialog), mrYes);
    EXPECT_EQ(dialog.result(), mrYes);
    EXPECT_EQ(ExecuteModal(dialog), mrCancel);  // queue empty
    // Titles are recorded for every call, including the one made after the queue ran out.
    EXPECT_EQ(script.Titles, (std::vector<std::string>(3, "String List Editor")));
    EXPECT_EQ(script.ObjectNames[0], "frmStrings");
  }
  // The script is gone: back to the non-blocking default.
  EXPECT_EQ(ExecuteModal(dialog), mrCancel);
}

// The handler is re-entered from inside itself. Depth 1 opens an inner dialog that the same
// handler answers at depth 2 with mrAbort, and the outer call still gets mrOk.
TEST(Services, ModalHandlerMayOpenANestedDialog) {
  int depth = 0;
  TModalHandler previous = SetModalHandler([&](QDialog&) {
    if (++depth == 1) {
      QDialog inner;
      EXPECT_EQ(ExecuteModal(inner), mrAbort);
      return mrOk;
    }
    return mrAbort;
  });
  QDialog outer;
  EXPECT_EQ(ExecuteModal(outer), mrOk);
  EXPECT_EQ(depth, 2);
  // Restoring the previous handler keeps later tests on the non-blocking default.
  SetModalHandler(previous);
}

// Answers are used in order: a path fills FileName and returns true, an empty string cancels, and
// an empty queue cancels too.
TEST(Services, FileDialogScript) {
  TFileDialogScript files;
  files.Answers = {"/tmp/a.cad", ""};
  TFileDialogOptions open;
  open.Title = "Open";
  open.Filter = "Drawings (*.cad)|*.cad|All files (*.*)|*.*";
  open.FilterIndex = 2;
  open.InitialDir = "/tmp";
  EXPECT_TRUE(PromptForOpenFile(open));
  EXPECT_EQ(open.FileName, "/tmp/a.cad");
  TFileDialogOptions save;
  save.FileName = "old.cad";
  EXPECT_FALSE(PromptForSaveFile(save));  // "" cancels
  EXPECT_EQ(save.FileName, "old.cad");
  EXPECT_FALSE(PromptForSaveFile(save));  // nothing left: cancels too
  // All three calls are recorded, including the one with no answer left, each with its Save flag
  // and the options as they were passed.
  ASSERT_EQ(files.Requests.size(), 3u);
  EXPECT_FALSE(files.Requests[0].Save);
  EXPECT_EQ(files.Requests[0].Options.Filter, open.Filter);
  EXPECT_EQ(files.Requests[0].Options.FilterIndex, 2);
  EXPECT_EQ(files.Requests[0].Options.InitialDir, "/tmp");
  EXPECT_TRUE(files.Requests[1].Save);
  EXPECT_EQ(files.Requests[1].Options.FileName, "old.cad");
}

// Each description and pattern pair becomes "description (patterns)", with semicolons turned into
// spaces and pairs joined by ";;". An empty description uses the patterns, a missing pattern
// becomes "*", and a trailing empty pair is dropped.
TEST(Services, FiltersInQtForm) {
  const std::pair<const char*, const char*> rows[] = {
      {"", ""},
      {"Drawings|*.cad", "Drawings (*.cad)"},
      // A description that shows its patterns already keeps them, once.
      {"Drawings (*.cad)|*.cad", "Drawings (*.cad)"},
      {"Jpeg file(*.jpg)|*.jpg", "Jpeg file(*.jpg)"},
      {"All (*.bmp;*.jpg)|*.bmp;*.jpg", "All (*.bmp *.jpg)"},
      {"Other (*.txt)|*.cad", "Other (*.txt) (*.cad)"},
      {"Pictures|*.bmp;*.jpg|All|*.*", "Pictures (*.bmp *.jpg);;All (*.*)"},
      {"|*.dxf", "*.dxf (*.dxf)"},
      {"Odd", "Odd (*)"},
      {"A|*.a|", "A (*.a)"},
  };
  for (const auto& [in, out] : rows) {
    SCOPED_TRACE(in);
    EXPECT_EQ(FilterToQt(in), out);
  }
}

// The clipboard holds one item, so setting text drops the image and setting an image drops the
// text.
TEST(Services, MemoryClipboardHoldsOneItem) {
  TMemoryClipboard clipboard;
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::red);
  SetClipboardImage(image);
  EXPECT_TRUE(clipboard.HasImage());
  EXPECT_EQ(clipboard.Image().size(), QSize(4, 3));
  EXPECT_EQ(clipboard.Image().pixel(1, 1), QColor(Qt::red).rgb());
  SetClipboardText("shapes");
  EXPECT_FALSE(clipboard.HasImage());
  EXPECT_EQ(ClipboardText(), "shapes");
  SetClipboardImage(image);
  EXPECT_EQ(clipboard.Text(), "");
  // SetCount counts each of the three sets, whatever kind of item each one stored.
  EXPECT_EQ(clipboard.SetCount(), 3);
  clipboard.Clear();
  EXPECT_FALSE(clipboard.HasImage());
}

TEST(Services, QtClipboardRoundTripsText) {
  SetClipboardText("über");
  EXPECT_EQ(ClipboardText(), "über");
  // Cleared so later tests start with an empty clipboard.
  ClipboardService().Clear();
}

// Terminate runs the hook and sets Terminated. ResetTerminated and restoring the returned hook
// leave the shared Application as it was.
TEST(Services, ApplicationTerminateGoesThroughTheHook) {
  int calls = 0;
  auto previous = Application->SetTerminateHook([&] { ++calls; });
  EXPECT_FALSE(Application->Terminated());
  Application->Terminate();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(calls, 1);
  Application->ResetTerminated();
  EXPECT_FALSE(Application->Terminated());
  Application->SetTerminateHook(previous);
}

// With no OnException, each exception goes to the message service as an OK box with a stop icon
// and the title as caption. A missing full stop is added, as the first message shows, and one
// already present is not doubled.
TEST(Services, ApplicationShowsUnhandledExceptionsAndContinues) {
  TMessageRecorder messages;
  Application->SetTitle("Designer");
  Application->HandleException(EConvertError("'x' is not a valid integer value"));
  Application->HandleException(std::runtime_error("Stream read error."));
  Application->HandleException(std::runtime_error("Failed!"));
  ASSERT_EQ(messages.Calls.size(), 3u);
  EXPECT_EQ(messages.Calls[0].Text, "'x' is not a valid integer value.");
  EXPECT_EQ(messages.Calls[0].Caption, "Designer");
  EXPECT_EQ(messages.Calls[0].Flags, MB_OK | MB_ICONSTOP);
  EXPECT_EQ(messages.Calls[1].Text, "Stream read error.");
  EXPECT_EQ(messages.Calls[2].Text, "Failed!");

  std::string seen;
  // Once OnException is set it receives the exception instead, and no box is recorded.
  Application->OnException = [&](const std::exception& e) { seen = e.what(); };
  Application->HandleException(std::runtime_error("custom"));
  EXPECT_EQ(seen, "custom");
  EXPECT_EQ(messages.Calls.size(), 3u);
  // Both resets keep the shared Application unchanged for later tests.
  Application->OnException = nullptr;
  Application->SetTitle("");
}

TEST(Services, ApplicationNames) {
  EXPECT_NE(Application->ExeName().find("platform_tests"), std::string::npos);
  // With no title set, Title falls back to the name of the test program, and setting it empty
  // falls back again.
  EXPECT_EQ(Application->Title(), "platform_tests");
  Application->SetTitle("Columbe");
  EXPECT_EQ(Application->Title(), "Columbe");
  Application->SetTitle("");
  EXPECT_EQ(Application->Title(), "platform_tests");
  Application->ProcessMessages();
}

TEST(Services, ScreenMetrics) {
  // 96 is the standard value before any change.
  EXPECT_EQ(Screen->PixelsPerInch(), 96);
  Screen->SetPixelsPerInch(120);
  EXPECT_EQ(Screen->PixelsPerInch(), 120);
  Screen->SetPixelsPerInch(0);  // nonsense falls back to the standard value
  EXPECT_EQ(Screen->PixelsPerInch(), 96);
  EXPECT_GT(Screen->Width(), 0);
  EXPECT_GT(Screen->Height(), 0);
  Screen->SetSize(1280, 1024);
  EXPECT_EQ(Screen->Width(), 1280);
  EXPECT_EQ(Screen->Height(), 1024);
  Screen->SetSize(0, 0);
}

// Built-in ids map to Qt shapes, and an unregistered id falls back to the arrow. A registered
// bitmap cursor keeps its hot spot until RemoveCursor drops it.
TEST(Services, ScreenCursors) {
  EXPECT_EQ(Screen->Cursors(crCross).shape(), Qt::CrossCursor);
  EXPECT_EQ(Screen->Cursors(crHourGlass).shape(), Qt::WaitCursor);
  constexpr TCursor kMine = 31000;  // an id no program registers
  EXPECT_FALSE(Screen->HasCursor(kMine));
  EXPECT_EQ(Screen->Cursors(kMine).shape(), Qt::ArrowCursor);
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  Screen->SetCursors(kMine, QCursor(pixmap, 3, 4));
  EXPECT_TRUE(Screen->HasCursor(kMine));
  EXPECT_EQ(Screen->Cursors(kMine).shape(), Qt::BitmapCursor);
  EXPECT_EQ(Screen->Cursors(kMine).hotSpot(), QPoint(3, 4));
  Screen->RemoveCursor(kMine);
  EXPECT_FALSE(Screen->HasCursor(kMine));
  // A registered built-in id replaces the built-in shape.
  Screen->SetCursors(crCross, QCursor(Qt::PointingHandCursor));
  EXPECT_EQ(Screen->Cursors(crCross).shape(), Qt::PointingHandCursor);
  Screen->RemoveCursor(crCross);
  EXPECT_EQ(Screen->Cursors(crCross).shape(), Qt::CrossCursor);

  // The screen cursor is an application-wide override that crDefault removes.
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // SetCursor keeps a single application-wide override: the second call changes its shape without
  // stacking, since one crDefault is enough to leave none.
  Screen->SetCursor(crHourGlass);
  EXPECT_EQ(Screen->Cursor(), crHourGlass);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  Screen->SetCursor(crSizeAll);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SizeAllCursor);
  Screen->SetCursor(crDefault);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Services, ScreenFontsAreSortedNames) {
  // Fonts must be exactly the font database's families, only reordered.
  const std::vector<std::string> fonts = Screen->Fonts();
  std::vector<std::string> families;
  for (const QString& f : QFontDatabase::families()) families.push_back(f.toStdString());
  ASSERT_FALSE(families.empty());
  // The font database's families, in byte order (the database's own order is not).
  EXPECT_TRUE(std::is_sorted(fonts.begin(), fonts.end()));
  EXPECT_TRUE(std::is_permutation(fonts.begin(), fonts.end(), families.begin(), families.end()));
}

namespace {

// Stands for a window that takes the activation while it is open, and for the
// window manager that hands it to another window when it closes.
void ActivateElsewhere(QWidget& other) {
  // Both calls are made so the other window becomes active, and processEvents delivers the
  // activation and focus events before the caller goes on.
  other.activateWindow();
  QApplication::setActiveWindow(&other);
  QApplication::processEvents();
}

// Each box first moves the activation to the other window, as a real box would, before recording
// and answering like the plain recorder.
class TElsewhereMessages : public TMessageRecorder {
 public:
  explicit TElsewhereMessages(QWidget& other) : FOther(other) {}
  int MessageBox(const std::string& t, const std::string& c, int f) override {
    ActivateElsewhere(FOther);
    return TMessageRecorder::MessageBox(t, c, f);
  }
  TModalResult MessageDlg(const std::string& t, TMsgDlgType y, TMsgDlgButtons b, int h) override {
    ActivateElsewhere(FOther);
    return TMessageRecorder::MessageDlg(t, y, b, h);
  }
  void ShowMessage(const std::string& t) override {
    ActivateElsewhere(FOther);
    TMessageRecorder::ShowMessage(t);
  }
  bool InputQuery(const std::string& c, const std::string& p, std::string& v) override {
    ActivateElsewhere(FOther);
    return TMessageRecorder::InputQuery(c, p, v);
  }

 private:
  QWidget& FOther;
};

// The same for file dialogs: the activation moves to the other window before the scripted answer.
class TElsewhereFiles : public TFileDialogScript {
 public:
  explicit TElsewhereFiles(QWidget& other) : FOther(other) {}
  bool OpenFileName(TFileDialogOptions& o) override {
    ActivateElsewhere(FOther);
    return TFileDialogScript::OpenFileName(o);
  }
  bool SaveFileName(TFileDialogOptions& o) override {
    ActivateElsewhere(FOther);
    return TFileDialogScript::SaveFileName(o);
  }

 private:
  QWidget& FOther;
};

}  // namespace

// The keyboard sits in the second edit of the tool window while the main window is open too. Every
// box and dialog moves the activation to the main window, and afterwards both the active window
// and the focused edit must be back where they were.
TEST(Services, AfterEveryBoxAndDialogTheKeyboardIsWhereItWas) {
  QWidget tool;
  auto* first = new QLineEdit(&tool);
  auto* typedIn = new QLineEdit(&tool);
  typedIn->move(0, 30);
  QWidget main;
  auto* drawing = new QLineEdit(&main);
  tool.show();
  main.show();
  drawing->setFocus();
  ActivateElsewhere(tool);
  typedIn->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), typedIn);
  // The focus is on the second edit on purpose, so merely reactivating the tool window and
  // focusing its first child would fail.
  ASSERT_NE(QApplication::focusWidget(), first);

  TElsewhereMessages messages(main);
  TElsewhereFiles files(main);
  TModalScript modals;
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"MessageBox", [] { MessageBox("Invalid property value.", "ordelyn", MB_OK | MB_ICONSTOP); }},
      {"MessageDlg", [] { MessageDlg("Save?", mtConfirmation, mbYesNoCancel); }},
      {"ShowMessage", [] { ShowMessage("Save success!"); }},
      {"InputQuery", [] { InputBox("Shape0", "Caption", "x"); }},
      {"an exception's box", [] { Application->ShowException(std::runtime_error("Invalid property value.")); }},
      {"an open dialog", [] {
         TFileDialogOptions o;
         PromptForOpenFile(o);
       }},
      {"a save dialog", [] {
         TFileDialogOptions o;
         PromptForSaveFile(o);
       }},
      {"a modal dialog", [&] {
         // The modal dialog has no service of its own to override, so its scripted handler moves
         // the activation itself.
         modals.Handlers.push_back([&](QDialog&) {
           ActivateElsewhere(main);
           return int(mrCancel);
         });
         QDialog dialog;
         ExecuteModal(dialog);
       }},
  };
  for (const auto& [what, call] : calls) {
    SCOPED_TRACE(what);
    call();
    // Pending activation and focus events are delivered before checking, so a restore still queued
    // counts.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &tool);
    EXPECT_EQ(QApplication::focusWidget(), typedIn);
  }
}
