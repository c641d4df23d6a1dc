#include "SetupUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "control/CAD.h"

TSetupFrm* SetupFrm = nullptr;

TSetupFrm::TSetupFrm(TMyCAD* CAD, QWidget* Parent) : QWidget(Parent, Qt::Tool), FCAD(CAD) {
  setObjectName("SetupFrm");
  setWindowTitle(QString::fromUtf8("页面设置"));
  resize(345, 510);
  SpinEdit5 = new QSpinBox(this);
  SpinEdit6 = new QSpinBox(this);
  CheckBox3 = new QCheckBox(this);
  CheckBox2 = new QCheckBox(this);
  SpinEdit7 = new QSpinBox(this);
  ComboBox1 = new QComboBox(this);
  SpinEdit3 = new QSpinBox(this);
  SpinEdit4 = new QSpinBox(this);
  ColorBox1 = new QComboBox(this);
  ComboBox2 = new QComboBox(this);
  BitBtn1 = new QPushButton(this);
  Image1 = new QLabel(this);
  BitBtn2 = new QPushButton(this);
  ratioEdit = new QSpinBox(this);
  SetRatioBtn = new QPushButton(this);
  unitCmb = new QComboBox(this);
  BitBtn3 = new QPushButton(this);
}
TSetupFrm::~TSetupFrm() = default;
void TSetupFrm::ReadFromControl() {}
void TSetupFrm::LoadBackground(const std::string&) {}
void TSetupFrm::BitBtn1Click() {}
void TSetupFrm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  ReadFromControl();
}
