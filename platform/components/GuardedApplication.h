// The QApplication every program here runs in (and the test main too). Every
// event Qt hands to this program passes through one guard: an exception thrown
// by any handler (a widget, a form, a timer, a dialog) goes to
// TApplication::HandleException, which shows it, and the program goes on;
// nothing unwinds through Qt's dispatch, which is not built for it.
#pragma once

#include <QApplication>
#include <QString>
#include <memory>

class QTranslator;

class TGuardedApplication : public QApplication {
 public:
  TGuardedApplication(int& argc, char** argv);
  ~TGuardedApplication() override;

  bool notify(QObject* receiver, QEvent* event) override;

  // Loads and installs Qt's own translation of its dialogs and standard buttons
  // for localeName ("zh_CN"; empty: the system locale), from Qt's translation
  // folder. Any earlier one installed here is replaced. False when no
  // translation for that locale is found (the texts stay English).
  bool InstallQtTranslation(const QString& localeName = QString());

 private:
  std::unique_ptr<QTranslator> FQtTranslator;
  std::unique_ptr<QTranslator> FOwnTranslator;
};
