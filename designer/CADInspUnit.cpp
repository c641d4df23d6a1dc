#include "CADInspUnit.h"

#include <QEvent>
#include <QPushButton>

#include "control/CAD.h"

TCADInspFrm* CADInspFrm = nullptr;

TCADInspFrm::TCADInspFrm(TMyCAD* CAD, QWidget* Parent) : QWidget(Parent, Qt::Tool), FCAD(CAD) {
  setObjectName("CADInspFrm");
  setWindowTitle(QString::fromUtf8("QIRN属性窗口"));
  resize(192, 511);
  CloseBtn = new QPushButton(QString::fromUtf8("关闭"), this);
  connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
}
TCADInspFrm::~TCADInspFrm() = default;
void TCADInspFrm::SetRoot(TComponent* Value) { FRoot = Value; }
void TCADInspFrm::SetInstance(TComponent* Value) { FInstance = Value; }
TComponent* TCADInspFrm::Instance() const { return FInstance; }
void TCADInspFrm::SetComboInstance(TComponent* Value) { FComboInstance = Value; }
TComponent* TCADInspFrm::ComboInstance() const { return FComboInstance; }
std::string TCADInspFrm::LabelOf(const std::string&) { return {}; }
const std::array<DictRecord, 151>& TCADInspFrm::Dictionary() {
  static const std::array<DictRecord, 151> table{};
  return table;
}
void TCADInspFrm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (OnSyncInspector) OnSyncInspector();
}
bool TCADInspFrm::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && OnSyncInspector) OnSyncInspector();
  return QWidget::event(e);
}
