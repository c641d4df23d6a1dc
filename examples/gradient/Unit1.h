// The gradient-fill example: a rectangle made by code whose gradient fill runs
// through every style under a timer, in the two colours the user picks.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include "control/CAD.h"
#include "gradient/ColorBox.h"

namespace Tessaly {

class TForm1 : public QWidget {
 public:
  explicit TForm1(QWidget* parent = nullptr);

  QWidget* Panel1;  // top: the colours and the start button
  QLabel* Label1;
  QLabel* Label2;
  TColorBox* ColorBox1;
  TColorBox* ColorBox2;
  QPushButton* BitBtn1;
  QWidget* Panel2;  // bottom: the banner
  QLabel* Image1;
  QTabWidget* PageControl1;
  QWidget* TabSheet1;
  QWidget* TabSheet2;
  TMyCAD* MyCAD1;
  QPlainTextEdit* Memo1;
  QTimer* Timer1;

  void FormShow();
  void BitBtn1Click();
  void Timer1Timer();

 protected:
  void showEvent(QShowEvent* e) override;
};

extern TForm1* Form1;
// The style the next tick shows, and the rectangle that shows it.
extern int StyleCounter;
extern TMyShape* DemoShape;

}  // namespace Tessaly
