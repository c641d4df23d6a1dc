// The designer: one drawing control on a main window with its side windows.
#include <QApplication>

#include "MainUnit.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  CreateDesignerForms(true);
  const int result = app.exec();
  DestroyDesignerForms();
  return result;
}
