/*
 * Starts the minimal example and deletes its window once the event loop has ended.
 */
#include "components/GuardedApplication.h"

#include "Unit1.h"

int main(int argc, char** argv) {
  TGuardedApplication app(argc, argv);
  app.InstallQtTranslation();
  Form1 = new TForm1();
  Form1->show();
  const int result = app.exec();
  delete Form1;
  return result;
}
