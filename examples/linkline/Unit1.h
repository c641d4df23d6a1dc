// The link-line example: a four-step wizard that inserts two library blocks,
// links them by code, moves one and turns the other under a timer while the
// link line follows, and removes the link line again.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "control/CAD.h"
#include "document/LibManager.h"

namespace Brivane {

// Pages that change only by code: clicks and keys on the tabs are refused.
class TStepPageControl : public QTabWidget {
 public:
  explicit TStepPageControl(QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

class TForm1 : public QWidget {
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  TStepPageControl* PageControl1;
  QWidget* TabSheet1;
  QWidget* TabSheet2;
  QWidget* TabSheet3;
  QWidget* TabSheet4;
  QPushButton* Step1LoadShapes;
  QPushButton* Step1Next;
  QPushButton* Createlinkline;
  QPushButton* Step2Next;
  QPushButton* rotatemoveBtn;
  QPushButton* Step3Next;
  QPushButton* RemovetheLinkLine;
  QPushButton* BitBtn1;  // closes the window
  QWidget* Panel1;       // bottom: the banner
  QLabel* Image1;
  QTabWidget* PageControl2;
  QWidget* TabSheet5;
  QWidget* TabSheet6;
  TMyCAD* MyCAD1;
  QPlainTextEdit* Memo1;
  QTimer* Timer1;

  std::unique_ptr<TLibManager> LibManager;
  TMyShape* LogoShape = nullptr;
  TMyShape* LinkedShape = nullptr;
  // The library read by the first step: the program's folder and the file name.
  std::string LibraryFileName;

  void FormShow();
  void Step1LoadShapesClick();
  void Step1NextClick();
  void CreatelinklineClick();
  void Step2NextClick();
  void rotatemoveBtnClick();
  void Step3NextClick();
  void RemovetheLinkLineClick();
  void Timer1Timer();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // Forgets a library that could not give both blocks, and whatever of it was
  // inserted, so that the wizard stays on its first step.
  void DropLibrary();
};

extern TForm1* Form1;
// 1 while the logo moves right, -1 while it moves left.
extern int Direction;

}  // namespace Brivane
