/*
 * Lists a collection's items in a multi-select list and shows the selected ones in an item
 * inspector pane. Each list entry stores a pointer to its item. Add, delete and the moves change
 * the list first and then end in Renumber, which sets every listed item's index to its row and
 * rebuilds the texts. SyncInspector then makes the pane's instances match the selection. Drag and
 * drop only accepts this list's own entries and sends the move through DragBlockTo and MoveBlock
 * instead of Qt's own row move. Typing still pending in the pane is written when focus leaves the
 * pane, and once more at close through ApplyOnClose.
 */
#include "CollEdit.h"

#include <QApplication>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "PropEdit.h"
#include "PropList.h"
#include "components/Services.h"
#include "io/TextUtils.h"

namespace {

// Role under which each entry stores its TCollectionItem pointer as a quintptr; ItemOfRow reads it
// back from there.
constexpr int kItemRole = Qt::UserRole;

bool Contains(const std::vector<TPersistent*>& list, const TPersistent* p) {
  return std::find(list.begin(), list.end(), p) != list.end();
}

}  // namespace

// For example, an item at index 2 whose display name is X reads "2 - X".
std::string CollectionEntryText(const TCollectionItem& Item) {
  return IntToStr(Item.Index()) + " - " + Item.DisplayName();
}

// ------------------------------------------------------------ list

TCollectionListBox::TCollectionListBox(TfrmCollectionEditor& form) : QListWidget(&form), FForm(form) {
  setObjectName("lsbItems");
  // Extended selection lets shift and ctrl build blocks of rows. Drops are enabled on the viewport
  // as well as the list, because the item view receives drag events through its viewport.
  setSelectionMode(ExtendedSelection);
  setDragEnabled(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDragDropMode(DragDrop);
  setDefaultDropAction(Qt::MoveAction);
}

// Records the row under the press (-1 over empty space) before the base class changes the
// selection; DragBlockTo compares the drop row with it to decide between moving up and moving
// down. The pane is synced after the press, so it shows the selection the press produced.
void TCollectionListBox::mousePressEvent(QMouseEvent* event) {
  PressRow = indexAt(event->position().toPoint()).row();
  QListWidget::mousePressEvent(event);
  FForm.SyncInspector();
}

// The base startDrag runs the whole drag before it returns, so DragSource is true exactly while
// this list's own drag is under way; the enter, move and drop handlers refuse every other drag.
void TCollectionListBox::startDrag(Qt::DropActions actions) {
  DragSource = true;
  QListWidget::startDrag(actions);
  DragSource = false;
}

void TCollectionListBox::dragEnterEvent(QDragEnterEvent* event) {
  if (DragSource) event->acceptProposedAction();
  else event->ignore();
}

// Only unselected rows are drop targets, since dropping the block onto one of its own rows would
// give it no new place.
void TCollectionListBox::dragMoveEvent(QDragMoveEvent* event) {
  const QListWidgetItem* over = itemAt(event->position().toPoint());
  if (DragSource && over && !over->isSelected()) event->acceptProposedAction();
  else event->ignore();
}

void TCollectionListBox::dropEvent(QDropEvent* event) {
  const QListWidgetItem* over = itemAt(event->position().toPoint());
  if (!DragSource || !over || over->isSelected()) {
    event->ignore();
    return;
  }
  // The form reorders the rows and the collection itself; PressRow tells it whether the block
  // started below or above the target.
  FForm.DragBlockTo(row(over), PressRow);
  // The rows were rearranged here; Qt must not move them again.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
}

// ------------------------------------------------------------ form

TfrmCollectionEditor::TfrmCollectionEditor(TCollection& Collection, const TItemInspectorFactory& Inspector,
                                           QWidget* parent)
    : QDialog(parent), FCollection(Collection) {
  setObjectName("frmCollectionEditor");
  setWindowTitle("Collection Editor");
  setMinimumSize(415, 200);
  resize(460, 320);

  lsbItems = new TCollectionListBox(*this);
  auto* right = new QWidget(this);
  FInspector = MakeItemInspector(Inspector, right);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addWidget(FInspector->Widget());
  splMain = new QSplitter(Qt::Horizontal, this);
  splMain->setObjectName("splMain");
  splMain->addWidget(lsbItems);
  splMain->addWidget(right);
  // Stretch factor 1 on the right pane gives any extra width to the inspector instead of the list.
  splMain->setStretchFactor(1, 1);

  auto makeButton = [this](const char* name, const char* caption) { return NewFormButton(this, name, caption); };
  btnAdd = makeButton("btnAdd", "Add");
  btnDelete = makeButton("btnDelete", "Delete");
  btnUp = makeButton("btnUp", "Up");
  btnDown = makeButton("btnDown", "Down");
  btnClose = makeButton("btnClose", "Close");
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {btnAdd, btnDelete, btnUp, btnDown}) buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splMain, 1);
  layout->addLayout(buttons);

  connect(btnAdd, &QPushButton::clicked, this, [this] { Add(); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteSelected(); });
  connect(btnUp, &QPushButton::clicked, this, [this] { MoveUp(); });
  connect(btnDown, &QPushButton::clicked, this, [this] { MoveDown(); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  // Delete is enabled only while something is selected; Up and Down stay enabled and simply do
  // nothing on an empty selection.
  connect(lsbItems, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  // Leaving the pane writes what is still being typed there.
  FFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // Fires on every focus change in the application. The edit is applied only when focus leaves
    // the pane for a widget outside it, or for no widget, so moving between the pane's own editors
    // writes nothing.
    QWidget* pane = FInspector->Widget();
    if (old && pane->isAncestorOf(old) && !(now && pane->isAncestorOf(now))) FInspector->ApplyEdit();
  });
  // A change made in the pane can alter an item's display name, so every index and entry text is
  // rebuilt.
  FInspector->OnModified = [this] { Renumber(); };

  for (int i = 0; i < Collection.Count(); ++i) {
    TCollectionItem* item = Collection.Items(i);
    if (&item->ClassInfo() != &Collection.ItemClass()) continue;
    auto* entry = new QListWidgetItem(ToQString(CollectionEntryText(*item)), lsbItems);
    // The entry holds a raw pointer to an item the collection owns; DeleteSelected removes the
    // entry and deletes the item together.
    entry->setData(kItemRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(item)));
  }
  // The first row is selected and shown in the pane at once; an empty collection leaves the pane
  // empty.
  if (lsbItems->count() > 0) {
    lsbItems->setCurrentRow(0);
    SyncInspector();
  }
  UpdateButtons();
  CentreOnScreen(*this);
}

TfrmCollectionEditor::~TfrmCollectionEditor() {
  // Focus moves while the child widgets go; the pane must not hear of it then.
  disconnect(FFocusWatch);
  // Clears the pane so that it holds no item pointer while the form is torn down.
  FInspector->SetInstance(nullptr);
}

// Null for a row outside the list; otherwise the pointer stored under kItemRole.
TCollectionItem* TfrmCollectionEditor::ItemOfRow(int row) const {
  const QListWidgetItem* entry = lsbItems->item(row);
  return entry ? reinterpret_cast<TCollectionItem*>(entry->data(kItemRole).value<quintptr>()) : nullptr;
}

std::vector<TCollectionItem*> TfrmCollectionEditor::ListedItems() const {
  std::vector<TCollectionItem*> items;
  for (int i = 0; i < lsbItems->count(); ++i) items.push_back(ItemOfRow(i));
  return items;
}

std::vector<int> TfrmCollectionEditor::SelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < lsbItems->count(); ++i)
    if (lsbItems->item(i)->isSelected()) rows.push_back(i);
  return rows;
}

// Rows outside the list are skipped. The current row moves to the first given row with NoUpdate,
// so the selection that was just set is not replaced.
void TfrmCollectionEditor::SelectRows(const std::vector<int>& rows) {
  lsbItems->clearSelection();
  for (int row : rows)
    if (QListWidgetItem* entry = lsbItems->item(row)) entry->setSelected(true);
  if (!rows.empty()) lsbItems->setCurrentRow(rows.front(), QItemSelectionModel::NoUpdate);
}

void TfrmCollectionEditor::UpdateButtons() { btnDelete->setEnabled(!SelectedRows().empty()); }

// With one selected row that the pane does not already show alone, that item replaces the pane's
// contents. Otherwise the pane is edited in place: shown items that are no longer selected are
// removed, and selected items not yet shown are added. For example, if the pane shows A and B and
// B and C are selected, A is removed and C is added. A single row the pane already shows falls
// through and changes nothing.
void TfrmCollectionEditor::SyncInspector() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) {
    FInspector->SetInstance(nullptr);
    return;
  }
  const std::vector<TPersistent*> shown = FInspector->Instances();
  TCollectionItem* first = ItemOfRow(rows.front());
  if (rows.size() == 1 && !(shown.size() == 1 && shown.front() == first)) {
    FInspector->SetInstance(first);
    return;
  }
  std::vector<TPersistent*> selected;
  for (int row : rows) selected.push_back(ItemOfRow(row));
  for (int i = 0; i < lsbItems->count(); ++i) {
    TCollectionItem* item = ItemOfRow(i);
    if (Contains(shown, item) && !Contains(selected, item)) FInspector->DeleteInstance(item);
  }
  for (TPersistent* item : selected)
    if (!Contains(shown, item)) FInspector->AddInstance(item);
}

// The collection creates and appends the new item; its entry goes at the end of the list and
// becomes the only selection, shown alone in the pane.
void TfrmCollectionEditor::Add() {
  TCollectionItem* item = FCollection.Add();
  lsbItems->clearSelection();
  auto* entry = new QListWidgetItem(ToQString(CollectionEntryText(*item)), lsbItems);
  entry->setData(kItemRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(item)));
  SelectRows({lsbItems->count() - 1});
  FInspector->SetInstance(item);
  UpdateButtons();
}

// Rows are deleted from the last one upwards, so the row numbers still to be deleted stay valid.
// Each item leaves the pane before it is deleted, so the pane never holds a freed item. The row
// that was first selected is then selected again, or the last row if the list is now shorter. For
// example, with rows 1 and 3 selected out of 5, row min(1, 2) = 1 is selected.
void TfrmCollectionEditor::DeleteSelected() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  // Each entry goes with the item it carries, whatever its place in the collection.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    TCollectionItem* item = ItemOfRow(*it);
    FInspector->DeleteInstance(item);
    delete lsbItems->takeItem(*it);
    delete item;
  }
  Renumber();
  if (lsbItems->count() > 0) SelectRows({std::min(rows.front(), lsbItems->count() - 1)});
  UpdateButtons();
  SyncInspector();
}

// Takes the selected entries out from the bottom up while keeping their order in the block. Start
// is clamped to the remaining rows, and the block is reinserted as one run from Start. For
// example, with rows A B C D E, B and D selected and Start 2, the remaining rows are A C E and the
// result is A C B D E with rows 2 and 3 selected. Renumber then writes this order into the
// collection.
void TfrmCollectionEditor::MoveBlock(int Start) {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  std::vector<QListWidgetItem*> block;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) block.insert(block.begin(), lsbItems->takeItem(*it));
  Start = std::clamp(Start, 0, lsbItems->count());
  std::vector<int> moved;
  for (size_t i = 0; i < block.size(); ++i) {
    lsbItems->insertItem(Start + int(i), block[i]);
    moved.push_back(Start + int(i));
  }
  Renumber();
  SelectRows(moved);
  SyncInspector();
}

// The block starts one row above its first selected row, or stays at row 0; a selection with gaps
// is gathered into one block. For example, rows 2 and 4 selected give a block at rows 1 and 2.
void TfrmCollectionEditor::MoveUp() {
  const std::vector<int> rows = SelectedRows();
  if (!rows.empty()) MoveBlock(std::max(rows.front() - 1, 0));
}

// The block ends one row below its last selected row, capped at the last row, and starts that many
// rows earlier. For example, with 6 rows and rows 1 and 2 selected, end = 3 and Start = 2, so the
// block lands on rows 2 and 3.
void TfrmCollectionEditor::MoveDown() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  const int end = std::min(rows.back() + 1, lsbItems->count() - 1);
  MoveBlock(end - int(rows.size()) + 1);
}

// Does nothing for a selected target or a row outside the list. Moving up puts the block's first
// row at Target; moving down puts its last row there. For example, with rows 0 and 1 selected,
// pressed at 0 and dropped on row 4, Start = 4 - 2 + 1 = 3.
void TfrmCollectionEditor::DragBlockTo(int Target, int FromRow) {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty() || Target < 0 || Target >= lsbItems->count() || lsbItems->item(Target)->isSelected()) return;
  if (Target < FromRow) MoveBlock(Target);
  else MoveBlock(Target - int(rows.size()) + 1);
}

// All indices are set in one pass and the texts are built in a second, so no text shows an index
// taken before a later SetIndex call.
void TfrmCollectionEditor::Renumber() {
  for (int i = 0; i < lsbItems->count(); ++i) {
    TCollectionItem* item = ItemOfRow(i);
    item->SetIndex(i);
  }
  for (int i = 0; i < lsbItems->count(); ++i) lsbItems->item(i)->setText(ToQString(CollectionEntryText(*ItemOfRow(i))));
}

// FClosed makes this run only once, whichever of done() and EditCollection reaches it first.
void TfrmCollectionEditor::ApplyOnClose() {
  if (FClosed) return;
  FClosed = true;
  FInspector->ApplyEdit();
}

// Every close, whether by accept, reject or the Close button, passes here, so the pane's pending
// edit is written before the dialog returns.
void TfrmCollectionEditor::done(int result) {
  ApplyOnClose();
  QDialog::done(result);
}

bool EditCollection(TCollection& Collection, const TItemInspectorFactory& Inspector) {
  TfrmCollectionEditor form(Collection, Inspector);
  // ExecuteModal's result is not used, because the changes are already in the collection.
  ExecuteModal(form);
  // A modal handler in place of the event loop may close without done().
  form.ApplyOnClose();
  return false;
}

const TClassInfo& TCollectionPropertyEditor::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TCollectionPropertyEditor>("TCollectionPropertyEditor", TPropertyEditor::StaticClassInfo());
  return info;
}

// Answers false when there is no property or it does not hold a TCollection. The pane factory
// comes from the property's owning list, or a default factory is used when the property has no
// list.
bool TCollectionPropertyEditor::Execute() {
  auto* collection = Property ? dynamic_cast<TCollection*>(Property->GetAsObject()) : nullptr;
  if (!collection) return false;
  TPropertyList* list = Property->OwnerList();
  return EditCollection(*collection, list ? list->ItemInspectorFactory(true) : TItemInspectorFactory());
}
