// The page setup window: grid, snap, page size and colour, background picture,
// drawing ratio and unit of the drawing control, each applied as soon as its
// field changes. A modeless tool window above its parent (the main window).
#pragma once

#include <QWidget>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TMyCAD;

class TSetupFrm : public QWidget {
 public:
  // CAD: the drawing the fields change; it must outlive the window.
  explicit TSetupFrm(TMyCAD* CAD, QWidget* Parent = nullptr);
  ~TSetupFrm() override;

  // Fills the page size and grid fields from the control (the show handler).
  void ReadFromControl();
  // Loads FileName as the background bitmap and shows it in the picture (what
  // the load button does once its dialog is confirmed). Errors reach the caller;
  // the background is then unchanged.
  void LoadBackground(const std::string& FileName);
  // Asks for a bitmap file and loads it (the load button and a click on the picture).
  void BitBtn1Click();

  TMyCAD* CAD() const { return FCAD; }

  QSpinBox* SpinEdit5;   // grid width
  QSpinBox* SpinEdit6;   // grid height
  QCheckBox* CheckBox3;  // grid shown
  QCheckBox* CheckBox2;  // snap on
  QSpinBox* SpinEdit7;   // snap pixels
  QComboBox* ComboBox1;  // paper size
  QSpinBox* SpinEdit3;   // page width, pixels
  QSpinBox* SpinEdit4;   // page height, pixels
  QComboBox* ColorBox1;  // paper colour
  QComboBox* ComboBox2;  // background mode
  QPushButton* BitBtn1;  // load background
  QLabel* Image1;        // the background picture
  QPushButton* BitBtn2;  // clear background
  QSpinBox* ratioEdit;
  QPushButton* SetRatioBtn;
  QComboBox* unitCmb;
  QPushButton* BitBtn3;  // close

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TMyCAD* FCAD;
};

// The program's one page setup window; the program start creates it.
extern TSetupFrm* SetupFrm;
