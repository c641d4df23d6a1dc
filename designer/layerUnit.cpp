#include "layerUnit.h"

#include <QToolButton>
#include <QTreeWidget>

#include "control/CAD.h"

TLayerFrm* LayerFrm = nullptr;

TLayerFrm::TLayerFrm(TMyCAD* CAD, QWidget* Parent) : QWidget(Parent, Qt::Tool), FCAD(CAD) {
  setObjectName("LayerFrm");
  setWindowTitle(QString::fromUtf8("图层管理"));
  resize(148, 143);
  LayerTreeView = new QTreeWidget(this);
  DeleteLayerBtn = new QToolButton(this);
  NewLayerBtn = new QToolButton(this);
  SpeedButton3 = new QToolButton(this);
  SpeedButton1 = new QToolButton(this);
  SpeedButton2 = new QToolButton(this);
}

TLayerFrm::~TLayerFrm() = default;

void TLayerFrm::RefreshLayers() {}
void TLayerFrm::NewLayerBtnClick() {}
void TLayerFrm::DeleteLayerBtnClick() {}
void TLayerFrm::ShowHideBtnClick() {}
void TLayerFrm::RenameNode(int, const std::string&) {}
void TLayerFrm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  RefreshLayers();
}
