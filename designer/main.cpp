// The designer: one drawing control on a main window with its side windows.
#include <QApplication>

#include "MainUnit.h"
#include "Services.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Application->SetTitle("Ordelyn1.0");
  CreateDesignerForms(true);
  const int result = app.exec();
  DestroyDesignerForms();
  return result;
}
