// The designer: one drawing control on a main window with its side windows.
#include "components/GuardedApplication.h"

#include "MainUnit.h"

int main(int argc, char** argv) {
  TGuardedApplication app(argc, argv);
  // The whole interface is Chinese: Qt's own buttons and dialogs speak it too.
  app.InstallQtTranslation("zh_CN");
  CreateDesignerForms(true);
  const int result = app.exec();
  DestroyDesignerForms();
  return result;
}
