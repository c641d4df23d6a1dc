/*
 * Starts the gradient example, shows its one window and deletes that window once the event loop
 * ends.
 */
#include "components/GuardedApplication.h"

#include "gradient/Unit1.h"

int main(int argc, char** argv) {
  TGuardedApplication app(argc, argv);
  app.InstallQtTranslation();
  Tessaly::Form1 = new Tessaly::TForm1();
  Tessaly::Form1->show();
  const int result = app.exec();
  delete Tessaly::Form1;
  return result;
}
