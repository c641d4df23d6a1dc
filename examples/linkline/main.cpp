/*
 * Starts the link-line wizard and deletes its window after the event loop returns.
 */
#include "components/GuardedApplication.h"

#include "linkline/Unit1.h"

int main(int argc, char** argv) {
  TGuardedApplication app(argc, argv);
  app.InstallQtTranslation();
  Brivane::Form1 = new Brivane::TForm1();
  Brivane::Form1->show();
  const int result = app.exec();
  delete Brivane::Form1;
  return result;
}
