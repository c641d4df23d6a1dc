#include "LibShowUnit.h"

#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>

#include "document/LibManager.h"

TLibShowFrm* LibShowFrm = nullptr;

TLibListView::TLibListView(TLibManager* Manager, TComponent* AOwner) : TControl(AOwner), FManager(Manager) {}
TLibListView::~TLibListView() = default;
void TLibListView::SetItemIndex(int Value) { FItemIndex = Value; }
std::string TLibListView::SelectedCaption() const {
  return FItemIndex >= 0 && FItemIndex < int(Items.size()) ? Items[FItemIndex].Caption : std::string();
}
int TLibListView::ItemAt(int, int) const { return -1; }
QRect TLibListView::ItemRect(int) const { return {}; }
void TLibListView::Arrange() {}
void TLibListView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TControl::MouseDown(Button, Shift, X, Y);
}
void TLibListView::paintEvent(QPaintEvent*) {}
void TLibListView::BoundsChanged() {}

TLibShowFrm::TLibShowFrm(QWidget* Parent) : QWidget(Parent, Qt::Tool) {
  setObjectName("LibShowFrm");
  setWindowTitle(QString::fromUtf8("库"));
  PageControl = new QTabWidget(this);
  PopupMenu1 = new QMenu(this);
  CloseBtn = new QPushButton(QString::fromUtf8("关闭"), this);
}
TLibShowFrm::~TLibShowFrm() = default;
void TLibShowFrm::OpenLibrary(const std::string&) {}
void TLibShowFrm::CloseLib() {}
void TLibShowFrm::SetCurrentListView(TLibListView* View) { FCurrentListView = View; }
int TLibShowFrm::TabCount() const { return 0; }
std::string TLibShowFrm::TabCaption(int) const { return {}; }
TLibListView* TLibShowFrm::ListViewOfTab(int) const { return nullptr; }
int TLibShowFrm::ActiveTab() const { return -1; }
void TLibShowFrm::SetActiveTab(int) {}
void TLibShowFrm::LibTabShow(int) {}
