// The smallest host of the drawing control: one window, a coordinate label and
// four buttons that switch the orientation of the coordinate axes.
#pragma once

#include <QButtonGroup>
#include <QToolButton>
#include <QWidget>

#include "control/CAD.h"

class TForm1 : public QWidget {
 public:
  explicit TForm1(QWidget* parent = nullptr);

  TMyCAD* MyCAD1;
  TLabel* Label1;
  QToolButton* SpeedButton1;
  QToolButton* SpeedButton2;
  QToolButton* SpeedButton3;
  QToolButton* SpeedButton4;

  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void SpeedButton4Click();

 private:
  QToolButton* MakeModeButton(const char* caption, int x, int y);
  QButtonGroup FModeGroup;
};

extern TForm1* Form1;
