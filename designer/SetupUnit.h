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

  // Fills the page size and grid fields from the control, each field's change
  // handler then storing its (possibly clamped) value back (the show handler).
  void ReadFromControl();
  // Loads FileName as the background bitmap and shows it in the picture. Errors
  // reach the caller; the background is then unchanged.
  void LoadBackground(const std::string& FileName);
  // Asks for a bitmap file and loads it (the load button and a click on the
  // picture); a loading error goes to the application's error handler.
  void BitBtn1Click();

  // The fields' change handlers, as the fields run them.
  void GridWidthChange();   // SpinEdit5
  void GridHeightChange();  // SpinEdit6
  void SnapPixelsChange();  // SpinEdit7
  void PaperSizeChange();   // ComboBox1
  void PageWidthChange();   // SpinEdit3
  void PageHeightChange();  // SpinEdit4

  TMyCAD* CAD() const { return FCAD; }

  QSpinBox* SpinEdit5;   // grid width
  QSpinBox* SpinEdit6;   // grid height
  QCheckBox* CheckBox3;  // grid shown
  QCheckBox* CheckBox2;  // snap on
  QSpinBox* SpinEdit7;   // snap pixels
  QComboBox* ComboBox1;  // paper size (editable)
  QSpinBox* SpinEdit3;   // page width, pixels
  QSpinBox* SpinEdit4;   // page height, pixels
  QComboBox* ColorBox1;  // paper colour; item data is the TColor
  QComboBox* ComboBox2;  // background mode
  QPushButton* BitBtn1;  // load background "加载"
  QLabel* Image1;        // the background picture
  QPushButton* BitBtn2;  // clear background
  QSpinBox* ratioEdit;
  QPushButton* SetRatioBtn;
  QComboBox* unitCmb;
  QPushButton* BitBtn3;  // close "关闭"

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // Sets a field and runs its handler once, whether or not the value changed.
  void SetField(QSpinBox* Field, int Value, void (TSetupFrm::*Handler)());

  TMyCAD* FCAD;
};

// The program's one page setup window; the program start creates it.
extern TSetupFrm* SetupFrm;
