/*
 * Runs the menu editor dialog. The constructor copies the edited item's sub-items into TMenuNode
 * rows that own their copies, and the buttons and drag and drop rearrange those rows while the
 * item pane follows the current row's copy. TMenuTreeView runs the drag itself: startDrag records
 * DragNode, dragMoveEvent scrolls and places a marker, and dropEvent hands the move to
 * TfrmMenuEditor::DropNode. The edited item is not touched until WriteBack, which EditMenuItems
 * calls only after OK. WriteBack builds fresh items from the tree, checks their names, then swaps
 * them in and registers them with the owner.
 */
#include "MenuEdit.h"
#include "PropList.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <set>
#include <vector>

#include "components/Services.h"
#include "io/SysUtils.h"
#include "io/TextUtils.h"

namespace {

// A tree node that owns the menu item it shows.
class TMenuNode : public QTreeWidgetItem {
 public:
  // The caption is copied into the row once; after that, the row text changes only through the
  // pane's OnModified handler.
  explicit TMenuNode(std::unique_ptr<TMenuItem> item) : QTreeWidgetItem(UserType), Item(std::move(item)) {
    setText(0, ToQString(Item->Caption()));
  }
  std::unique_ptr<TMenuItem> Item;
};

// Pixel distance from a viewport edge within which a drag scrolls; the left edge uses the slightly
// wider kScrollLeftMargin.
constexpr int kScrollMargin = 5;
constexpr int kScrollLeftMargin = 6;

// Visits node first, then its descendants depth-first in child order.
void ForEachNode(QTreeWidgetItem* node, const std::function<void(QTreeWidgetItem*)>& f) {
  f(node);
  for (int i = 0; i < node->childCount(); ++i) ForEachNode(node->child(i), f);
}

void ForEachNode(QTreeWidget& tree, const std::function<void(QTreeWidgetItem*)>& f) {
  for (int i = 0; i < tree.topLevelItemCount(); ++i) ForEachNode(tree.topLevelItem(i), f);
}

// True when ancestor is node itself or any of its parents; DropNode uses it to refuse a drop onto
// the dragged node or its own descendants.
bool IsInside(QTreeWidgetItem* node, QTreeWidgetItem* ancestor) {
  for (QTreeWidgetItem* p = node; p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

// The list a node sits in: its parent's children or the top level.
int IndexInParent(QTreeWidgetItem* node) {
  QTreeWidgetItem* parent = node->parent();
  // A top-level node has no parent item, so its index comes from the tree widget instead.
  return parent ? parent->indexOfChild(node) : node->treeWidget()->indexOfTopLevelItem(node);
}

void InsertAt(QTreeWidget& tree, QTreeWidgetItem* parent, int index, QTreeWidgetItem* node) {
  if (parent) parent->insertChild(index, node);
  else tree.insertTopLevelItem(index, node);
}

// A null parent stands for the top level, matching InsertAt.
int ChildCount(QTreeWidget& tree, QTreeWidgetItem* parent) {
  return parent ? parent->childCount() : tree.topLevelItemCount();
}

// New items for the sub-items of a node list, built without an owner.
void BuildItems(QTreeWidgetItem* node, TMenuItem& parent) {
  // Every row must be a TMenuNode, since ItemOf's result is dereferenced. The row copies are only
  // read here, so the dialog keeps its rows.
  auto made = std::make_unique<TMenuItem>();
  made->AssignSettings(*TfrmMenuEditor::ItemOf(node));
  for (int i = 0; i < node->childCount(); ++i) BuildItems(node->child(i), *made);
  parent.Add(made.release());
}

// Flattens parent's sub-items in pre-order, without parent itself. For example, A with child A1
// and sibling B gives A, A1, B.
void CollectItems(const TMenuItem& parent, std::vector<TMenuItem*>& out) {
  for (int i = 0; i < parent.Count(); ++i) {
    out.push_back(parent.Items(i));
    CollectItems(*parent.Items(i), out);
  }
}

}  // namespace

// ------------------------------------------------------------ icons

QPixmap DropMarkerIcon(TMenuDropPosition Position) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  // dpNone yields a blank transparent icon, so callers need no special case.
  if (Position == dpNone) return pixmap;
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  painter.setBrush(Qt::black);
  // An arrow pointing right at a bar: above the row, into it, or below it.
  const int bar = Position == dpBefore ? 1 : Position == dpInto ? 7 : 13;
  painter.drawRect(9, bar, 6, 1);
  // For dpInto the bar lies at y 7, and the arrow spans y 3 to 11 with its tip at (7, 7), two
  // pixels left of the bar.
  const QPoint arrow[] = {QPoint(1, bar - 4), QPoint(7, bar), QPoint(1, bar + 4)};
  painter.drawPolygon(arrow, 3);
  return pixmap;
}

// ------------------------------------------------------------ tree

TMenuTreeView::TMenuTreeView(TfrmMenuEditor& form) : QTreeWidget(&form), FForm(form), FScrollTimer(new QTimer(this)) {
  setObjectName("trvItems");
  setHeaderHidden(true);
  setIndentation(19);
  // Rows are never edited in place; captions change only through the pane.
  setEditTriggers(NoEditTriggers);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDragDropMode(DragDrop);
  // Qt's own indicator is off because paintEvent draws the marker icon instead.
  setDropIndicatorShown(false);
  viewport()->setAcceptDrops(true);
  // The tree scrolls itself during a drag, with its own margins and pace.
  setAutoScroll(false);
  // Between drag move events, the timer repeats the scroll step every 50 ms from the last pointer
  // position, and it stops once a step moves nothing.
  FScrollTimer->setInterval(50);
  connect(FScrollTimer, &QTimer::timeout, this, [this] {
    if (!AutoScrollStep(FLastPos)) FScrollTimer->stop();
  });
}

// For example, an 18 px row gives thirds of 6, so offsets 0 to 5 are dpBefore, 6 to 11 dpInto and
// 12 to 17 dpAfter.
TMenuDropPosition TMenuTreeView::DropPositionAt(QTreeWidgetItem* target, int y) const {
  if (!target) return dpNone;
  const QRect row = visualItemRect(target);
  // A row with no visible height gives no position.
  if (row.height() <= 0) return dpNone;
  const int offset = y - row.top();
  if (offset < row.height() / 3) return dpBefore;
  if (offset >= row.height() - row.height() / 3) return dpAfter;
  return dpInto;
}

bool TMenuTreeView::AutoScrollStep(QPoint pos) {
  const QRect area = viewport()->rect();
  QScrollBar* v = verticalScrollBar();
  QScrollBar* h = horizontalScrollBar();
  const int oldV = v->value();
  const int oldH = h->value();
  // The two axes are checked independently, so a corner scrolls both ways in one step.
  // triggerAction stops at the range ends, which is why the result compares values before and
  // after.
  if (pos.y() <= area.top() + kScrollMargin) v->triggerAction(QAbstractSlider::SliderSingleStepSub);
  else if (pos.y() >= area.bottom() - kScrollMargin) v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  if (pos.x() < area.left() + kScrollLeftMargin) h->triggerAction(QAbstractSlider::SliderSingleStepSub);
  else if (pos.x() >= area.right() - kScrollMargin) h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  return v->value() != oldV || h->value() != oldH;
}

void TMenuTreeView::startDrag(Qt::DropActions actions) {
  DragNode = currentItem();
  if (!DragNode) return;
  auto* drag = new QDrag(this);
  auto* data = new QMimeData;
  // The payload is only a type tag; the dragged node travels in DragNode, not in the data.
  data->setData("application/x-menu-node", QByteArray());
  drag->setMimeData(data);
  // exec returns only after a drop or a cancel, so clearing DragNode and the marker afterwards
  // covers both outcomes.
  drag->exec(Qt::MoveAction);
  DragNode = nullptr;
  SetMarker(nullptr, dpNone);
}

void TMenuTreeView::dragEnterEvent(QDragEnterEvent* event) {
  // Only nodes of this tree are dragged here: DragNode is set by startDrag alone.
  if (DragNode) event->acceptProposedAction();
  else event->ignore();
}

void TMenuTreeView::dragMoveEvent(QDragMoveEvent* event) {
  if (!DragNode) {
    event->ignore();
    return;
  }
  const QPoint pos = event->position().toPoint();
  FLastPos = pos;
  // The timer starts only when this move already scrolled, and its handler stops it again.
  if (AutoScrollStep(pos) && !FScrollTimer->isActive()) FScrollTimer->start();
  QTreeWidgetItem* target = itemAt(pos);
  // Pointing left of a collapsed node's text opens it, so deep drops need no clicks.
  if (target && target->childCount() > 0 && !target->isExpanded() && pos.x() < visualItemRect(target).left() - 2)
    target->setExpanded(true);
  SetMarker(target, DropPositionAt(target, pos.y()));
  event->acceptProposedAction();
}

void TMenuTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
  // Leaving the tree ends scrolling and removes the marker before the base class handles the
  // event.
  FScrollTimer->stop();
  SetMarker(nullptr, dpNone);
  QTreeWidget::dragLeaveEvent(event);
}

void TMenuTreeView::dropEvent(QDropEvent* event) {
  FScrollTimer->stop();
  const QPoint pos = event->position().toPoint();
  QTreeWidgetItem* target = itemAt(pos);
  // The position is recomputed from the release point rather than read from the marker. The marker
  // is cleared before the DragNode check, so a refused drop leaves none behind.
  const TMenuDropPosition position = DropPositionAt(target, pos.y());
  SetMarker(nullptr, dpNone);
  if (!DragNode) {
    event->ignore();
    return;
  }
  FForm.DropNode(DragNode, target, position);
  // The move is done here; Qt must not remove the dragged row as well.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
}

void TMenuTreeView::SetMarker(QTreeWidgetItem* target, TMenuDropPosition position) {
  // This repaints only on a change, since dragMoveEvent calls it on every move. A dpNone position
  // clears the target and a null target forces dpNone, so the two fields are always set or cleared
  // together.
  if (target == FDropTarget && position == FDropPosition) return;
  FDropTarget = position == dpNone ? nullptr : target;
  FDropPosition = FDropTarget ? position : dpNone;
  viewport()->update();
}

void TMenuTreeView::paintEvent(QPaintEvent* event) {
  QTreeWidget::paintEvent(event);
  if (!FDropTarget || FDropPosition == dpNone) return;
  const QRect row = visualItemRect(FDropTarget);
  const int textRight = row.left() + fontMetrics().horizontalAdvance(FDropTarget->text(0)) + 4;
  // The icon starts 10 pixels past the measured caption (4 plus 6). For dpInto it is centred
  // vertically: a 20 px row puts its top at row.top() + 2.
  const int x = textRight + 6;
  const int y = FDropPosition == dpBefore ? row.top()
                : FDropPosition == dpInto ? row.top() + (row.height() - 16) / 2
                                          : row.bottom() + 1 - 7;
  QPainter painter(viewport());
  painter.drawPixmap(x, y, DropMarkerIcon(FDropPosition));
}

// ------------------------------------------------------------ form

TfrmMenuEditor::TfrmMenuEditor(TMenuItem& Edited, const TItemInspectorFactory& Inspector, QWidget* parent)
    : QDialog(parent), FEdited(Edited) {
  setObjectName("frmMenuEditor");
  setWindowTitle("Menu Editor");
  setMinimumSize(413, 200);
  resize(460, 320);
  FComponents.SetName("frmMenuEditor");

  trvItems = new TMenuTreeView(*this);
  auto* right = new QWidget(this);
  tbcInspector = new QTabBar(right);
  tbcInspector->setObjectName("tbcInspector");
  tbcInspector->addTab("Properties");
  tbcInspector->addTab("Events");
  // An empty factory gives the blank pane, which is parented to the right-hand widget like any
  // other.
  FInspector = MakeItemInspector(Inspector, right);
  // Mode 0 matches the first tab, Properties. The tab index is passed straight on as the mode, so
  // the tabs must stay in the order Properties, Events.
  FInspector->SetMode(0);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->setSpacing(0);
  rightLayout->addWidget(tbcInspector);
  rightLayout->addWidget(FInspector->Widget(), 1);

  splMain = new QSplitter(Qt::Horizontal, this);
  splMain->setObjectName("splMain");
  splMain->addWidget(trvItems);
  splMain->addWidget(right);
  splMain->setStretchFactor(1, 1);

  auto makeButton = [this](const char* name, const char* caption) { return NewFormButton(this, name, caption); };
  btnNewItem = makeButton("btnNewItem", "New Item");
  btnNewItem->setProperty("tag", 1);
  btnNewSubitem = makeButton("btnNewSubitem", "New Subitem");
  btnNewSubitem->setProperty("tag", 2);
  btnDeleteItem = makeButton("btnDeleteItem", "Delete Item");
  btnOK = makeButton("btnOK", "OK");
  btnOK->setDefault(true);
  btnCancel = makeButton("btnCancel", "Cancel");

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {btnNewItem, btnNewSubitem, btnDeleteItem}) buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splMain, 1);
  layout->addLayout(buttons);

  connect(btnNewItem, &QPushButton::clicked, this, [this] { NewItem(false); });
  connect(btnNewSubitem, &QPushButton::clicked, this, [this] { NewItem(true); });
  connect(btnDeleteItem, &QPushButton::clicked, this, [this] { DeleteItem(); });
  connect(btnOK, &QPushButton::clicked, this, [this] {
    // A value still being typed is written into the current copy before the dialog closes. The
    // copies reach Edited only when WriteBack runs afterwards.
    FInspector->ApplyEdit();
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(trvItems, &QTreeWidget::currentItemChanged, this, [this] { SelectionChanged(); });
  connect(tbcInspector, &QTabBar::currentChanged, this, [this](int index) { FInspector->SetMode(index); });
  // The pane edits the current row's copy, so after each write the row caption is refreshed from
  // that copy.
  FInspector->OnModified = [this] {
    if (QTreeWidgetItem* node = trvItems->currentItem()) node->setText(0, ToQString(ItemOf(node)->Caption()));
  };

  // Edited is only read here; the tree holds copies.
  FillTree(Edited, nullptr);
  trvItems->expandAll();
  // The pane shows the first top-level copy, or nothing when Edited has no sub-items.
  FInspector->SetInstance(Edited.Count() > 0 ? ItemOf(trvItems->topLevelItem(0)) : nullptr);
  CentreOnScreen(*this);
}

TfrmMenuEditor::~TfrmMenuEditor() {
  // The nodes free their items before the component that owns the new ones goes.
  FInspector->SetInstance(nullptr);
  trvItems->clear();
}

TMenuItem* TfrmMenuEditor::ItemOf(QTreeWidgetItem* node) {
  // Any row not built as a TMenuNode gives null.
  auto* menuNode = dynamic_cast<TMenuNode*>(node);
  return menuNode ? menuNode->Item.get() : nullptr;
}

void TfrmMenuEditor::FillTree(const TMenuItem& parent, QTreeWidgetItem* parentNode) {
  for (int i = 0; i < parent.Count(); ++i) {
    const TMenuItem* source = parent.Items(i);
    auto copy = std::make_unique<TMenuItem>();
    // Each copy is made without an owner argument. The recursion follows source's own sub-items,
    // so the tree mirrors Edited's shape.
    copy->AssignSettings(*source);
    auto* node = new TMenuNode(std::move(copy));
    if (parentNode) parentNode->addChild(node);
    else trvItems->addTopLevelItem(node);
    FillTree(*source, node);
  }
}

std::string TfrmMenuEditor::UniqueNewName() const {
  // Names in the tree count too: two items of one name could not both be written back.
  std::set<std::string> taken;
  // Names are compared uppercased, so names that differ only in case count as taken. For example,
  // with rows NewItem1 and newitem2 and no such components, the loop returns NewItem3.
  ForEachNode(*trvItems, [&](QTreeWidgetItem* node) { taken.insert(UpperCase(ItemOf(node)->Name())); });
  for (int n = 1;; ++n) {
    const std::string name = "NewItem" + IntToStr(n);
    if (!FComponents.FindComponent(name) && !taken.count(UpperCase(name))) return name;
  }
}

QTreeWidgetItem* TfrmMenuEditor::NewItem(bool Sub) {
  // Created with FComponents as its owner, so FindComponent in UniqueNewName sees it; the caption
  // starts as the name.
  auto item = std::make_unique<TMenuItem>(&FComponents);
  item->SetName(UniqueNewName());
  item->SetCaption(item->Name());
  auto* node = new TMenuNode(std::move(item));
  QTreeWidgetItem* selected = trvItems->currentItem();
  // New Subitem with no selection falls through to the top level. New Item appends at the end of
  // the selected row's list, not right after that row.
  if (Sub && selected) {
    selected->addChild(node);
    selected->setExpanded(true);
  } else if (selected) {
    InsertAt(*trvItems, selected->parent(), ChildCount(*trvItems, selected->parent()), node);
  } else {
    trvItems->addTopLevelItem(node);
  }
  // Making the node current also points the pane at it, through currentItemChanged.
  trvItems->setCurrentItem(node);
  return node;
}

void TfrmMenuEditor::DeleteItem() {
  QTreeWidgetItem* selected = trvItems->currentItem();
  if (!selected) return;
  // The pane must not keep pointing at an item about to be freed.
  bool shown = false;
  // The whole subtree is checked, since deleting a row also deletes its descendants and the copies
  // they own.
  ForEachNode(selected, [&](QTreeWidgetItem* node) {
    for (TPersistent* p : FInspector->Instances())
      if (p == ItemOf(node)) shown = true;
  });
  if (shown) FInspector->SetInstance(nullptr);
  delete selected;
  // Re-reads the current row, so the pane shows whichever row is now current, or nothing.
  SelectionChanged();
}

void TfrmMenuEditor::DropNode(QTreeWidgetItem* Dragged, QTreeWidgetItem* Target, TMenuDropPosition Position) {
  if (!Dragged || !Target || Position == dpNone || IsInside(Target, Dragged)) return;
  // Dragged is detached before Target's list and index are read, so the index already allows for
  // the removal. For example, dragging A after C among A, B, C puts C at index 1 and A at index 2,
  // giving B, C, A.
  QTreeWidgetItem* oldParent = Dragged->parent();
  if (oldParent) oldParent->takeChild(oldParent->indexOfChild(Dragged));
  else trvItems->takeTopLevelItem(trvItems->indexOfTopLevelItem(Dragged));
  QTreeWidgetItem* parent = Target->parent();
  const int index = IndexInParent(Target);
  switch (Position) {
    case dpBefore: InsertAt(*trvItems, parent, index, Dragged); break;
    case dpInto:
      Target->addChild(Dragged);
      Target->setExpanded(true);
      break;
    case dpAfter: InsertAt(*trvItems, parent, index + 1, Dragged); break;
    case dpNone: break;
  }
  // takeChild keeps the node's own children, so the whole branch moves, and the pane follows the
  // new current row.
  trvItems->setCurrentItem(Dragged);
}

void TfrmMenuEditor::SelectionChanged() {
  QTreeWidgetItem* node = trvItems->currentItem();
  FInspector->SetInstance(node ? ItemOf(node) : nullptr);
}

void TfrmMenuEditor::WriteBack() {
  TMenuItem staging;
  // A local parent collects the rebuilt items so Edited stays unchanged while names are checked;
  // made lists every new item at any depth.
  for (int i = 0; i < trvItems->topLevelItemCount(); ++i) BuildItems(trvItems->topLevelItem(i), staging);
  std::vector<TMenuItem*> made;
  CollectItems(staging, made);

  TComponent* owner = FEdited.Owner();
  std::vector<TMenuItem*> old;
  CollectItems(FEdited, old);
  // The old sub-items do not count as clashes, so a new item may reuse the name of one it
  // replaces.
  const std::set<const TComponent*> leaving(old.begin(), old.end());
  std::set<std::string> names;
  for (TMenuItem* item : made) {
    // Unnamed items are skipped. The uppercased set makes Item1 and ITEM1 clash with each other,
    // and a name found in the owner clashes unless it belongs to an old sub-item.
    if (item->Name().empty()) continue;
    const std::string key = UpperCase(item->Name());
    const TComponent* clash = owner ? owner->FindComponent(item->Name()) : nullptr;
    if (!names.insert(key).second || (clash && !leaving.count(clash)))
      throw EComponentError("A component named " + item->Name() + " already exists");
  }

  // Nothing below can fail: the names were checked against what stays.
  FEdited.Clear();
  while (staging.Count() > 0) FEdited.Add(staging.Items(0));
  // New items are registered with the owner only after Clear, once every name has passed the check
  // above.
  if (owner)
    for (TMenuItem* item : made) owner->InsertComponent(item);
}

// The dialog runs modally. WriteBack runs only after OK and may still throw, in which case the
// exception leaves this function before Edited is changed.
bool EditMenuItems(TMenuItem& Item, const TItemInspectorFactory& Inspector) {
  TfrmMenuEditor form(Item, Inspector);
  if (ExecuteModal(form) != mrOk) return false;
  form.WriteBack();
  return true;
}

const TClassInfo& TMenuPropertyEditor::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TMenuPropertyEditor>("TMenuPropertyEditor", TPropertyEditor::StaticClassInfo());
  return info;
}

bool TMenuPropertyEditor::Execute() {
  // Returns false without opening anything when there is no property or the property does not hold
  // a TMenuItem.
  auto* item = Property ? dynamic_cast<TMenuItem*>(Property->GetAsObject()) : nullptr;
  if (!item) return false;
  TPropertyList* list = Property->OwnerList();
  // Without an owning property list, the editor gets an empty factory and so the blank pane.
  return EditMenuItems(*item, list ? list->ItemInspectorFactory(false) : TItemInspectorFactory());
}
