/*
 * An application object that wraps every event delivery in a try block and hands any exception to
 * the application's handler, so event processing goes on afterwards. It also owns up to two
 * translators: Qt's own for a chosen locale, and for Chinese outside the traditional script a
 * small one for the message box titles. Both are held by unique_ptr and always removed from the
 * application before they are replaced or destroyed, since Qt keeps only a raw pointer to an
 * installed translator.
 */
#include "components/GuardedApplication.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "components/Services.h"

namespace {

// Texts of the message service's own boxes (the titles of MessageDlg) that Qt's
// translation does not carry; the languages Qt ships a translation for here.
struct TOwnText {
  const char* Source;
  const char* Chinese;
};
constexpr TOwnText kOwnTexts[] = {
    {"Warning", "警告"}, {"Error", "错误"}, {"Information", "信息"}, {"Confirm", "确认"},
};

// Answers only within kMessageServiceContext and only for the titles in kOwnTexts; any other
// lookup returns an empty string, which makes Qt go on to its other installed translators.
class TOwnTranslator : public QTranslator {
 public:
  QString translate(const char* context, const char* sourceText, const char* = nullptr, int = -1) const override {
    if (!context || !sourceText || qstrcmp(context, kMessageServiceContext) != 0) return {};
    for (const TOwnText& t : kOwnTexts)
      if (qstrcmp(t.Source, sourceText) == 0) return QString::fromUtf8(t.Chinese);
    return {};
  }
  // It loads no file, so it reports itself non-empty; otherwise Qt might treat it as having
  // nothing to translate and skip it.
  bool isEmpty() const override { return false; }
};

// Hands an exception to the application's default handler; an exception thrown
// by the handler itself (a failing message box) is reported on stderr only.
void Report(const std::exception& e) {
  try {
    // With no Application object the exception is dropped silently.
    if (Application) Application->HandleException(e);
  } catch (const std::exception& again) {
    std::fprintf(stderr, "exception while reporting \"%s\": %s\n", e.what(), again.what());
  } catch (...) {
    std::fprintf(stderr, "exception while reporting \"%s\"\n", e.what());
  }
}

}  // namespace

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// Removal comes before the members destroy the translators, so the application never holds a
// dangling pointer.
TGuardedApplication::~TGuardedApplication() {
  if (FQtTranslator) removeTranslator(FQtTranslator.get());
  if (FOwnTranslator) removeTranslator(FOwnTranslator.get());
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    Report(e);
  } catch (...) {
    Report(std::runtime_error("Unknown exception"));
  }
  // After an exception the event counts as handled (true), so Qt does not hand it on elsewhere.
  return true;
}

bool TGuardedApplication::InstallQtTranslation(const QString& localeName) {
  const QLocale locale = localeName.isEmpty() ? QLocale::system() : QLocale(localeName);
  auto translator = std::make_unique<QTranslator>();
  const bool found =
      translator->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  // The old translators are removed even when the load failed, so a failed call leaves the English
  // texts rather than an earlier language.
  if (FQtTranslator) removeTranslator(FQtTranslator.get());
  if (FOwnTranslator) removeTranslator(FOwnTranslator.get());
  FQtTranslator.reset();
  FOwnTranslator.reset();
  if (!found) return false;
  FQtTranslator = std::move(translator);
  installTranslator(FQtTranslator.get());
  // Simplified Chinese gets the extra titles; a Chinese locale written in the traditional script
  // gets Qt's translation only.
  if (locale.language() == QLocale::Chinese && locale.script() != QLocale::TraditionalChineseScript) {
    FOwnTranslator = std::make_unique<TOwnTranslator>();
    installTranslator(FOwnTranslator.get());
  }
  return true;
}
