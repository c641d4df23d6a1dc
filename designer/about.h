// The about box: the program's name and credit line with a close button. The main
// window shows it modally from its About action and its about tool button.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
 public:
  explicit TAboutBox(QWidget* Parent = nullptr);

  // Runs the box modally through the platform's modal service (tests answer it
  // without blocking); returns the modal result.
  int ShowModal();

  QLabel* ProductName;  // "Orde Lyn"
  QLabel* Comments;     // "This demo created by QIRN"
  QPushButton* OKButton;
};

// The program's one about box; the program start creates it.
extern TAboutBox* AboutBox;
