#include <QApplication>

#include "Unit1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Form1 = new TForm1();
  Form1->show();
  const int result = app.exec();
  delete Form1;
  return result;
}
