// The component combo box: the drawing control and its shapes as a drop-down
// list, linked to a component inspector.
#include "CompInsp.h"

#include <QKeyEvent>
#include <utility>

#include "components/Services.h"
#include "io/TextUtils.h"
#include "control/CAD.h"
#include "shapes/Shape.h"

TCustomComponentComboBox::TCustomComponentComboBox(QWidget* parent)
    : QComboBox(parent), TComponent(nullptr), FControlProps(std::make_unique<TControlProps>(this, this)) {
  // The list is pick-only; eight visible rows match the DropDownCount default published below.
  setEditable(false);
  setMaxVisibleItems(8);
  // activated fires only for a user's pick, not for setCurrentIndex, so the programmatic
  // selections in this file never reach Picked.
  QObject::connect(this, QOverload<int>::of(&QComboBox::activated), this,
                   [this](int index) { RunGuarded([&] { Picked(index); }); });
}

TCustomComponentComboBox::~TCustomComponentComboBox() {
  // Destroying comes first so Notification ignores the removals that teardown sends; then the
  // inspector forgets this box.
  Destroying();
  if (FComponentInspector) FComponentInspector->RemoveLinkedCombo(this);
}

const TClassInfo& TCustomComponentComboBox::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TCustomComponentComboBox::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TCustomComponentComboBox>("TCustomComponentComboBox", TComponent::StaticClassInfo());
  return info;
}

const TClassInfo& TComponentComboBox::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TComponentComboBox::StaticClassInfo() {
  using T = TComponentComboBox;
  // The usual combo-box settings sit among the box's own in name order; Hint
  // comes along, as every control has it, so that ShowHint has something to show.
  static const TClassInfo info = [] {
    auto b = TClassInfo::Derive<T>("TComponentComboBox", TCustomComponentComboBox::StaticClassInfo());
    std::move(b)
        .Property("Root", &T::Root, &T::SetRoot)
        .Property("Instance", &T::Instance, &T::SetInstance)
        .Property("ComponentInspector", &T::ComponentInspector, &T::SetComponentInspector)
        .Event("OnFilter", &T::OnFilter)
        .Event("OnGetComponentText", &T::OnGetComponentText);
    // Worked example of the name order: DropDownCount comes after DragMode and before Enabled, and
    // Sorted falls between ShowHint and TabOrder.
    PublishControlProperties(std::move(b), {"Anchors", "Color", "Constraints", "Ctl3D", "DragCursor", "DragMode"})
        .Property("DropDownCount", &T::DropDownCount, &T::SetDropDownCount, int32_t(8));
    PublishControlProperties(std::move(b), {"Enabled", "Font", "Hint", "ImeMode", "ImeName", "ParentColor",
                                            "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint"})
        .Property("Sorted", &T::Sorted, &T::SetSorted, false);
    PublishControlProperties(std::move(b), {"TabOrder", "TabStop", "Visible"})
        .Event("OnChange", &T::OnChange);
    PublishControlProperties(std::move(b), {"OnDragDrop", "OnDragOver"})
        .Event("OnDrawItem", &T::OnDrawItem, TypeInfoDrawItemEvent())
        .Event("OnDropDown", &T::OnDropDown);
    PublishControlProperties(std::move(b), {"OnEndDrag", "OnEnter", "OnExit"})
        .Event("OnKeyDown", &T::OnKeyDown, TypeInfoKeyEvent())
        .Event("OnKeyPress", &T::OnKeyPress, TypeInfoKeyPressEvent())
        .Event("OnKeyUp", &T::OnKeyUp, TypeInfoKeyEvent())
        .Event("OnMeasureItem", &T::OnMeasureItem, TypeInfoMeasureItemEvent());
    PublishControlProperties(std::move(b), {"OnStartDrag"});
    return std::move(b).Build();
  }();
  return info;
}

void TCustomComponentComboBox::SetRoot(TComponent* Value) {
  // Anything but a drawing control, null included, is ignored and the current root is kept.
  if (!dynamic_cast<TMyCAD*>(Value)) return;
  FRoot = Value;
  FRoot->FreeNotification(this);
  FillList();
  update();
}

TComponent* TCustomComponentComboBox::ItemComponent(int Index) const {
  // Out-of-range indexes, -1 for no selection among them, give null.
  return Index >= 0 && Index < int(FItems.size()) ? FItems[size_t(Index)] : nullptr;
}

TComponent* TCustomComponentComboBox::Instance() const {
  if (!parentWidget()) return nullptr;
  return ItemComponent(currentIndex());
}

void TCustomComponentComboBox::SetInstance(TComponent* Value) {
  // Ignored without a parent or for an object that is neither a drawing control nor a shape; an
  // object not in the list clears the selection to -1. Being programmatic, this doesn't run
  // Picked.
  if (!parentWidget() || !(dynamic_cast<TMyCAD*>(Value) || dynamic_cast<TMyShape*>(Value))) return;
  const auto it = std::find(FItems.begin(), FItems.end(), Value);
  setCurrentIndex(it == FItems.end() ? -1 : int(it - FItems.begin()));
}

void TCustomComponentComboBox::SetComponentInspector(TCustomComponentInspector* Value) {
  // The old inspector drops this box, the new one records it, and the box asks to be told when the
  // new inspector is freed.
  if (Value == FComponentInspector) return;
  if (FComponentInspector) FComponentInspector->RemoveLinkedCombo(this);
  FComponentInspector = Value;
  if (Value) {
    Value->AddLinkedCombo(this);
    Value->FreeNotification(this);
  }
}

TComponent* TCustomComponentComboBox::GetItemComponent(TComponent* AComponent) { return AComponent; }

bool TCustomComponentComboBox::FilterComponent(TComponent* AComponent) {
  bool add = true;
  // A shape is listed unless OnFilter clears add; the root is added without asking.
  if (OnFilter) OnFilter(this, AComponent, add);
  return add;
}

void TCustomComponentComboBox::GetComponentText(TComponent* AComponent, std::string& Text) {
  if (!AComponent) {
    Text.clear();
  } else {
    // A component named Line1 gives "Line1: " followed by its class name, and an unnamed one gives
    // "(noname): " and the class name. OnGetComponentText may then replace the text, and it is
    // called for null too.
    const std::string name = AComponent->Name().empty() ? "(noname)" : AComponent->Name();
    Text = name + ": " + AComponent->ClassName();
  }
  if (OnGetComponentText) OnGetComponentText(this, AComponent, Text);
}

void TCustomComponentComboBox::FillList() {
  // FFilling and blocked signals keep the clearing and refilling away from Picked and other
  // listeners; blockSignals returns the earlier state, so an outer block stays in force
  // afterwards.
  FFilling = true;
  const bool blocked = blockSignals(true);
  clear();
  FItems.clear();
  std::vector<std::pair<std::string, TComponent*>> items;
  const auto add = [&](TComponent* c) {
    std::string text;
    GetComponentText(c, text);
    items.emplace_back(std::move(text), c);
  };
  // The root goes first and shapes follow in drawing order; the sort is stable, so equal texts
  // keep that order.
  if (FRoot) add(FRoot);
  if (auto* cad = dynamic_cast<TMyCAD*>(FRoot)) {
    for (int i = 0; i < cad->GetShapeCount(); ++i) {
      TMyShape* shape = cad->Shapes[size_t(i)].get();
      // A slot is empty while the drawing moves its list (a deletion under way).
      if (shape && FilterComponent(shape)) add(shape);
    }
  }
  if (FSorted) {
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  }
  for (auto& [text, c] : items) {
    FItems.push_back(c);
    // Every listed shape tells the box when it goes, so no item outlives its object.
    c->FreeNotification(this);
    addItem(ToQString(text));
  }
  // A refill ends with nothing selected; callers reselect.
  setCurrentIndex(-1);
  blockSignals(blocked);
  FFilling = false;
}

void TCustomComponentComboBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  // The selection is captured before the refill clears it and restored with signals blocked, so
  // switching Sorted doesn't count as a pick.
  TComponent* selected = ItemComponent(currentIndex());
  FillList();
  const auto it = std::find(FItems.begin(), FItems.end(), selected);
  if (selected && it != FItems.end()) {
    const bool blocked = blockSignals(true);
    setCurrentIndex(int(it - FItems.begin()));
    blockSignals(blocked);
  }
}

void TCustomComponentComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComponentComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComponentComboBox::showPopup() {
  // OnDropDown runs before the list opens.
  RunGuarded([this] { DropDown(); });
  QComboBox::showPopup();
}

namespace {

// Runs a key handler with the key's virtual code; true when it took the key.
bool KeyTaken(TObject* Sender, const TKeyEvent& Handler, const QKeyEvent* e) {
  // A key without a virtual code maps to 0 and is left to the combo box.
  uint16_t key = VirtualKeyOf(e->key());
  if (!key || !Handler) return false;
  RunGuarded([&] { Handler(Sender, key, ShiftStateOf(e->modifiers())); });
  // The handler gets the code by reference: a handler that sets it to 0 makes this return true,
  // and the event is accepted.
  return key == 0;
}

}  // namespace

void TCustomComponentComboBox::keyPressEvent(QKeyEvent* e) {
  bool taken = KeyTaken(this, OnKeyDown, e);
  const QString text = e->text();
  // OnKeyPress sees only single ASCII characters, and only when OnKeyDown didn't take the key;
  // setting the character to 0 swallows it.
  if (!taken && OnKeyPress && text.size() == 1 && text[0].unicode() < 0x80) {
    char c = char(text[0].unicode());
    RunGuarded([&] { OnKeyPress(this, c); });
    taken = c == 0;
  }
  // A taken key is not passed on, so QComboBox's own key handling doesn't run.
  if (taken) e->accept();
  else QComboBox::keyPressEvent(e);
}

void TCustomComponentComboBox::keyReleaseEvent(QKeyEvent* e) {
  if (KeyTaken(this, OnKeyUp, e)) e->accept();
  else QComboBox::keyReleaseEvent(e);
}

void TCustomComponentComboBox::InspectorUpdated() {
  FillList();
  // Only a single inspected instance selects an item; with none or several the box shows blank.
  if (FComponentInspector && FComponentInspector->InstanceCount() == 1) {
    const auto it = std::find(FItems.begin(), FItems.end(), FComponentInspector->Instance());
    setCurrentIndex(it == FItems.end() ? -1 : int(it - FItems.begin()));
  } else {
    setCurrentIndex(-1);
  }
  update();
}

void TCustomComponentComboBox::Picked(int Index) {
  // Ignored while FillList runs. OnChange fires before the inspector switches, and a pick with no
  // component behind it changes nothing else.
  if (FFilling) return;
  Change();
  if (FComponentInspector) {
    if (TComponent* c = GetItemComponent(ItemComponent(Index))) FComponentInspector->SetInstance(c);
  }
}

void TCustomComponentComboBox::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Nothing is cleaned up during this box's own destruction.
  if (Operation != opRemove || IsDestroying()) return;
  if (AComponent == FComponentInspector) FComponentInspector = nullptr;
  if (AComponent == FRoot) FRoot = nullptr;
  // Drop the going object's item without reading the object.
  for (int i = int(FItems.size()) - 1; i >= 0; --i) {
    if (FItems[size_t(i)] != AComponent) continue;
    FItems.erase(FItems.begin() + i);
    const bool blocked = blockSignals(true);
    removeItem(i);
    blockSignals(blocked);
  }
}
