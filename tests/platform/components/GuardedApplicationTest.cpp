// The program's application object: an exception from any handler Qt dispatches
// to reaches the default handler and the program goes on; Qt's own translation.
#include "components/GuardedApplication.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "components/Services.h"
#include "io/SysUtils.h"
#include "io/TextUtils.h"

namespace {

// A plain widget, not one of the platform's controls, whose handlers throw: a
// form's activation, and an event of the program's own.
class TThrowingWidget : public QWidget {
 public:
  static inline const QEvent::Type kOwnEvent = QEvent::Type(QEvent::registerEventType());
  int Activations = 0;

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::WindowActivate) {
      ++Activations;
      throw std::runtime_error("activation refused");
    }
    if (e->type() == kOwnEvent) throw 42;
    return QWidget::event(e);
  }
};

// Collects what reaches the default handler, for the test's lifetime.
struct THandled {
  std::vector<std::string> Messages;
  std::function<void(const std::exception&)> Previous = Application->OnException;
  THandled() {
    Application->OnException = [this](const std::exception& e) { Messages.push_back(e.what()); };
  }
  ~THandled() { Application->OnException = Previous; }
};

TGuardedApplication& App() { return *dynamic_cast<TGuardedApplication*>(QCoreApplication::instance()); }

}  // namespace

TEST(GuardedApplication, TheTestProgramRunsInIt) {
  EXPECT_NE(dynamic_cast<TGuardedApplication*>(QCoreApplication::instance()), nullptr);
}

TEST(GuardedApplication, AnExceptionFromAnyHandlerGoesToTheDefaultHandler) {
  THandled handled;
  TThrowingWidget widget;
  QEvent activate(QEvent::WindowActivate);
  EXPECT_NO_THROW(QApplication::sendEvent(&widget, &activate));
  EXPECT_NO_THROW(QApplication::sendEvent(&widget, &activate));
  // Posted events and a timer's handler, run from the event loop.
  QApplication::postEvent(&widget, new QEvent(TThrowingWidget::kOwnEvent));
  QTimer::singleShot(0, [] { throw EConvertError("'x' is not a valid integer value"); });
  EXPECT_NO_THROW(QApplication::processEvents());
  EXPECT_EQ(widget.Activations, 2);
  EXPECT_EQ(handled.Messages, (std::vector<std::string>{"activation refused", "activation refused",
                                                        "Unknown exception", "'x' is not a valid integer value"}));
}

TEST(GuardedApplication, WithoutAHandlerTheMessageServiceShowsIt) {
  TMessageRecorder messages;
  TThrowingWidget widget;
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&widget, &activate);
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, "activation refused.");
  EXPECT_EQ(messages.Calls[0].Flags, MB_OK | MB_ICONSTOP);
}

TEST(GuardedApplication, QtsOwnTranslationGivesChineseButtonsAndTitles) {
  ASSERT_TRUE(App().InstallQtTranslation("zh_CN"));
  QMessageBox box;
  const std::string yes = FromQString(box.addButton(QMessageBox::Yes)->text());
  const std::string no = FromQString(box.addButton(QMessageBox::No)->text());
  const std::string cancel = FromQString(box.addButton(QMessageBox::Cancel)->text());
  const std::string confirm = FromQString(QCoreApplication::translate(kMessageServiceContext, "Confirm"));
  // A locale without a translation takes the installed one away again.
  EXPECT_FALSE(App().InstallQtTranslation("C"));
  EXPECT_EQ(yes.rfind("是", 0), 0u) << yes;
  EXPECT_EQ(no.rfind("否", 0), 0u) << no;
  EXPECT_EQ(cancel.rfind("取消", 0), 0u) << cancel;
  EXPECT_EQ(confirm, "确认");
  EXPECT_EQ(FromQString(QCoreApplication::translate(kMessageServiceContext, "Confirm")), "Confirm");
  QMessageBox english;
  EXPECT_EQ(FromQString(english.addButton(QMessageBox::Yes)->text()), "&Yes");
}

TEST(GuardedApplication, AMessageBoxIsNeverWiderThanTheScreen) {
  const std::string digits(400, '7');
  const std::string texts[] = {"'" + digits + "' is not a valid integer value.", digits, "Invalid property value."};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 30));
    QMessageBox box(QMessageBox::Critical, "ordelyn", ToQString(text), QMessageBox::Ok);
    FitBoxToScreen(box);
    box.show();
    QApplication::processEvents();
    EXPECT_LE(box.frameGeometry().width(), Screen->Width());
    // The text is all there, to be read in lines.
    QString shown = box.text();
    shown.remove(QChar(0x200B));
    EXPECT_EQ(FromQString(shown), text);
    box.hide();
  }
}

TEST(GuardedApplication, AMessageBoxIsWideEnoughForItsTitle) {
  for (const char* title : {"qirndb", "ordelyn", "图层管理"}) {
    SCOPED_TRACE(title);
    QMessageBox box(QMessageBox::NoIcon, ToQString(title), "Save success!", QMessageBox::Ok);
    FitBoxToTitle(box);
    box.show();
    QApplication::processEvents();
    EXPECT_GE(box.width(), TitleFitWidth(title));
    box.hide();
  }
}
