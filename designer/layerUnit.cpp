/*
 * A tool window that lists the drawing's layers as flat tree nodes, one per layer in the drawing's
 * layer order, and acts on them through FCAD. RefreshLayers rebuilds every node from the drawing.
 * The buttons add, delete or show/hide a layer and then refresh, an in-place edit renames, and
 * choosing a node makes its layer current. A node's row is turned back into a layer through
 * GetLayerIdByIndex, so rows must stand in the drawing's order. FFilling is set while the code
 * itself changes nodes, so the tree's signals then do nothing.
 */
#include "layerUnit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "components/Services.h"
#include "io/TextUtils.h"
#include "control/CAD.h"

TLayerFrm* LayerFrm = nullptr;

namespace {

// The old name of a node's layer, kept with the node so that an in-place edit
// knows which layers to rename.
constexpr int kOldNameRole = Qt::UserRole + 1;

enum TGlyph { gVisible, gHidden, gNew, gDelete, gShowHide, gClose, gRefresh };

// The glyphs of the tree images and the buttons, drawn once.
QIcon Glyph(TGlyph g) {
  // Each glyph is drawn antialiased on a transparent 16 by 16 pixmap.
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // An eye: two quadratic curves from (1,8) to (15,8), bent up and down by control points at (8,1)
  // and (8,15), filled white, with a pupil of radius 2.5 at the centre.
  const auto eye = [&p](const QColor& c) {
    QPainterPath lid;
    lid.moveTo(1, 8);
    lid.quadTo(8, 1, 15, 8);
    lid.quadTo(8, 15, 1, 8);
    p.setPen(QPen(c, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(lid);
    p.setBrush(c);
    p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
  };
  switch (g) {
    case gVisible: eye(QColor(0, 90, 200)); break;
    case gHidden:
      eye(QColor(150, 150, 150));
      p.setPen(QPen(QColor(200, 0, 0), 1.6));
      p.drawLine(2, 14, 14, 2);
      break;
    case gNew:
      p.setPen(QPen(QColor(0, 130, 0), 2.4));
      p.drawLine(8, 2, 8, 14);
      p.drawLine(2, 8, 14, 8);
      break;
    case gDelete:
      p.setPen(QPen(QColor(200, 0, 0), 2.4));
      p.drawLine(3, 3, 13, 13);
      p.drawLine(13, 3, 3, 13);
      break;
    case gShowHide:
      eye(QColor(0, 90, 200));
      p.setPen(QPen(QColor(120, 120, 120), 1.2, Qt::DashLine));
      p.drawLine(2, 14, 14, 2);
      break;
    case gClose:
      p.setPen(QPen(Qt::black, 1.4));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(2.5, 1.5, 8, 13));
      p.drawLine(8, 8, 15, 8);
      p.drawLine(12, 5, 15, 8);
      p.drawLine(12, 11, 15, 8);
      break;
    case gRefresh:
      p.setPen(QPen(QColor(0, 110, 0), 1.8));
      // Qt angles count sixteenths of a degree: the arc starts at 30 degrees and spans 300,
      // leaving a 60-degree gap where the arrowhead triangle sits.
      p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 300 * 16);
      p.setBrush(QColor(0, 110, 0));
      p.drawPolygon(QPolygonF({QPointF(13, 1), QPointF(14.5, 6.5), QPointF(9, 5.5)}));
      break;
  }
  return QIcon(pm);
}

// An empty hint sets no tooltip, as for the refresh button; the name becomes the object name.
QToolButton* FlatButton(QWidget* parent, TGlyph glyph, const char* hint, const char* name) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoRaise(true);
  b->setIcon(Glyph(glyph));
  b->setFixedSize(24, 24);
  if (*hint) b->setToolTip(QString::fromUtf8(hint));
  return b;
}

}  // namespace

TLayerFrm::TLayerFrm(TMyCAD* CAD, QWidget* Parent) : QWidget(Parent, Qt::Tool), FCAD(CAD) {
  setObjectName("LayerFrm");
  setWindowTitle(QString::fromUtf8("图层管理"));
  // Wide enough for the title bar to show the caption whole next to its buttons.
  resize(std::max(148, TitleFitWidth("图层管理")), 143);
  // Left of the inspector window, which stands at the main window's right edge.
  if (Parent) move(Parent->geometry().right() - 192 - 20 - width(), Parent->geometry().top() + 60);

  auto* top = new QWidget(this);
  top->setObjectName("Panel1");
  DeleteLayerBtn = FlatButton(top, gDelete, "删除", "DeleteLayerBtn");
  NewLayerBtn = FlatButton(top, gNew, "新建", "NewLayerBtn");
  SpeedButton3 = FlatButton(top, gShowHide, "显示/隐藏图层", "SpeedButton3");
  SpeedButton1 = FlatButton(top, gClose, "关闭", "SpeedButton1");
  SpeedButton2 = FlatButton(top, gRefresh, "", "SpeedButton2");
  auto* buttons = new QHBoxLayout(top);
  buttons->setContentsMargins(1, 1, 1, 1);
  buttons->setSpacing(1);
  for (QToolButton* b : {DeleteLayerBtn, NewLayerBtn, SpeedButton3, SpeedButton1, SpeedButton2}) buttons->addWidget(b);
  buttons->addStretch();

  LayerTreeView = new QTreeWidget(this);
  LayerTreeView->setObjectName("LayerTreeView");
  LayerTreeView->setHeaderHidden(true);
  LayerTreeView->setColumnCount(1);
  LayerTreeView->setRootIsDecorated(false);
  LayerTreeView->setIndentation(19);
  LayerTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
  // Renaming starts on a double click, on the platform's edit key, or on a click on the node
  // already selected.
  LayerTreeView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::SelectedClicked);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(top);
  layout->addWidget(LayerTreeView, 1);

  connect(NewLayerBtn, &QToolButton::clicked, this, [this] { NewLayerBtnClick(); });
  connect(DeleteLayerBtn, &QToolButton::clicked, this, [this] { DeleteLayerBtnClick(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { ShowHideBtnClick(); });
  connect(SpeedButton1, &QToolButton::clicked, this, &QWidget::close);
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { RefreshLayers(); });
  // itemChanged also fires for the texts and icons that RefreshLayers and RenameNode set; FFilling
  // keeps those from being taken as user renames.
  connect(LayerTreeView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
    if (FFilling) return;
    RenameNode(LayerTreeView->indexOfTopLevelItem(item), FromQString(item->text(0)));
  });
  // The current layer follows the user's choice of node; RefreshLayers marks the
  // current layer's node itself and must not make it current again, since that
  // empties the drawing's selection.
  connect(LayerTreeView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
    if (FFilling || !item) return;
    // The node's row is the layer's index; a row without a layer does nothing.
    const int id = FCAD->GetLayerIdByIndex(LayerTreeView->indexOfTopLevelItem(item));
    if (id < 0) return;
    FCAD->SetCurrentLayer(id);
    FCAD->InvalidateView();  // the handles of the emptied selection go
  });
}

TLayerFrm::~TLayerFrm() = default;

void TLayerFrm::RefreshLayers() {
  // FFilling stays set for the whole rebuild, so neither clearing nor filling the tree reaches the
  // rename or current-layer handlers.
  FFilling = true;
  LayerTreeView->clear();
  // Both icons are drawn on the first refresh and reused after that.
  static const QIcon visible = Glyph(gVisible);
  static const QIcon hidden = Glyph(gHidden);
  QTreeWidgetItem* current = nullptr;
  for (int i = 0; i < FCAD->GetLayerCount(); ++i) {
    const int id = FCAD->GetLayerIdByIndex(i);
    if (id < 0) continue;
    std::string name;
    FCAD->GetLayerNameById(id, name);
    auto* item = new QTreeWidgetItem(LayerTreeView, QStringList(ToQString(name)));
    // The name at fill time, which RenameNode restores on an empty edit and passes as the layer to
    // rename.
    item->setData(0, kOldNameRole, ToQString(name));
    item->setIcon(0, FCAD->IsLayerVisible(id) ? visible : hidden);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (id == FCAD->CurrentLayerId) current = item;
  }
  if (current) LayerTreeView->setCurrentItem(current);
  // The drawing library needs one layer at least.
  DeleteLayerBtn->setEnabled(FCAD->GetLayerCount() > 1);
  FFilling = false;
}

void TLayerFrm::NewLayerBtnClick() {
  // The new layer's name follows the last id: with last id 4 it is "Layer5".
  FCAD->AddLayer("Layer" + std::to_string(FCAD->GetLastLayerId() + 1), true);
  RefreshLayers();
}

void TLayerFrm::DeleteLayerBtnClick() {
  // The hourglass shows while the layer is deleted and the tree rebuilt.
  Screen->SetCursor(crHourGlass);
  QTreeWidgetItem* item = LayerTreeView->currentItem();
  // Only a current node that is also selected is deleted, and never the last layer, the same rule
  // that enables the button.
  if (item && item->isSelected() && FCAD->GetLayerCount() > 1) {
    FCAD->DeleteLayer(FCAD->GetLayerIdByIndex(LayerTreeView->indexOfTopLevelItem(item)));
    RefreshLayers();
  }
  Screen->SetCursor(crDefault);
}

void TLayerFrm::ShowHideBtnClick() {
  QTreeWidgetItem* item = LayerTreeView->currentItem();
  // With no current node, or no layer at its row, nothing changes.
  const int id = item ? FCAD->GetLayerIdByIndex(LayerTreeView->indexOfTopLevelItem(item)) : -1;
  if (id < 0) return;
  if (FCAD->IsLayerVisible(id))
    FCAD->HideLayer(id);
  else
    FCAD->ShowLayer(id);
  RefreshLayers();
}

void TLayerFrm::RenameNode(int Index, const std::string& NewText) {
  QTreeWidgetItem* item = LayerTreeView->topLevelItem(Index);
  if (!item) return;
  const QString old = item->data(0, kOldNameRole).toString();
  // RenameNode itself rewrites node texts, so it sets FFilling to keep its own changes from
  // calling it again.
  FFilling = true;
  // An empty name is refused: the node gets its old name back and the drawing is left as it was.
  if (NewText.empty()) {
    item->setText(0, old);
  } else {
    FCAD->RenameLayer(NewText, FromQString(old));
    // Every layer of the old name was renamed: the other nodes show it too.
    for (int i = 0; i < LayerTreeView->topLevelItemCount(); ++i) {
      QTreeWidgetItem* node = LayerTreeView->topLevelItem(i);
      std::string name;
      FCAD->GetLayerNameById(FCAD->GetLayerIdByIndex(i), name);
      node->setText(0, ToQString(name));
      node->setData(0, kOldNameRole, ToQString(name));
    }
  }
  FFilling = false;
}

void TLayerFrm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Every show rebuilds the list, so changes made to the drawing while the window was hidden
  // appear.
  RefreshLayers();
}
