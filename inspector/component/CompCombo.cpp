// The component combo box: the drawing control and its shapes as a drop-down
// list, linked to a component inspector.
#include "CompInsp.h"
#include "components/Services.h"
#include "io/TextUtils.h"
#include "control/CAD.h"
#include "shapes/Shape.h"

TCustomComponentComboBox::TCustomComponentComboBox(QWidget* parent) : QComboBox(parent), TComponent(nullptr) {
  setEditable(false);
  setMaxVisibleItems(8);
  QObject::connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    try {
      Picked(index);
    } catch (const std::exception& e) {
      if (Application) Application->HandleException(e);
    }
  });
}

TCustomComponentComboBox::~TCustomComponentComboBox() {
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
  static const TClassInfo info =
      TClassInfo::Derive<T>("TComponentComboBox", TCustomComponentComboBox::StaticClassInfo())
          .Property("Root", &T::Root, &T::SetRoot)
          .Property("Instance", &T::Instance, &T::SetInstance)
          .Property("ComponentInspector", &T::ComponentInspector, &T::SetComponentInspector)
          .Event("OnFilter", &T::OnFilter)
          .Event("OnGetComponentText", &T::OnGetComponentText);
  return info;
}

void TCustomComponentComboBox::SetRoot(TComponent* Value) {
  if (!dynamic_cast<TMyCAD*>(Value)) return;
  FRoot = Value;
  FRoot->FreeNotification(this);
  FillList();
  update();
}

TComponent* TCustomComponentComboBox::ItemComponent(int Index) const {
  return Index >= 0 && Index < int(FItems.size()) ? FItems[size_t(Index)] : nullptr;
}

TComponent* TCustomComponentComboBox::Instance() const {
  if (!parentWidget()) return nullptr;
  return ItemComponent(currentIndex());
}

void TCustomComponentComboBox::SetInstance(TComponent* Value) {
  if (!parentWidget() || !(dynamic_cast<TMyCAD*>(Value) || dynamic_cast<TMyShape*>(Value))) return;
  const auto it = std::find(FItems.begin(), FItems.end(), Value);
  setCurrentIndex(it == FItems.end() ? -1 : int(it - FItems.begin()));
}

void TCustomComponentComboBox::SetComponentInspector(TCustomComponentInspector* Value) {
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
  if (OnFilter) OnFilter(this, AComponent, add);
  return add;
}

void TCustomComponentComboBox::GetComponentText(TComponent* AComponent, std::string& Text) {
  if (!AComponent) {
    Text.clear();
  } else {
    const std::string name = AComponent->Name().empty() ? "(noname)" : AComponent->Name();
    Text = name + ": " + AComponent->ClassName();
  }
  if (OnGetComponentText) OnGetComponentText(this, AComponent, Text);
}

void TCustomComponentComboBox::Add(TComponent* AComponent) {
  std::string text;
  GetComponentText(AComponent, text);
  FItems.push_back(AComponent);
  // Every listed shape tells the box when it goes, so no item outlives its object.
  AComponent->FreeNotification(this);
  addItem(ToQString(text));
}

void TCustomComponentComboBox::FillList() {
  FFilling = true;
  const bool blocked = blockSignals(true);
  clear();
  FItems.clear();
  if (FRoot) Add(FRoot);
  if (auto* cad = dynamic_cast<TMyCAD*>(FRoot)) {
    for (int i = 0; i < cad->GetShapeCount(); ++i) {
      TMyShape* shape = cad->Shapes[size_t(i)].get();
      // A slot is empty while the drawing moves its list (a deletion under way).
      if (shape && FilterComponent(shape)) Add(shape);
    }
  }
  setCurrentIndex(-1);
  blockSignals(blocked);
  FFilling = false;
}

void TCustomComponentComboBox::InspectorUpdated() {
  FillList();
  if (FComponentInspector && FComponentInspector->InstanceCount() == 1) {
    const auto it = std::find(FItems.begin(), FItems.end(), FComponentInspector->Instance());
    setCurrentIndex(it == FItems.end() ? -1 : int(it - FItems.begin()));
  } else {
    setCurrentIndex(-1);
  }
  update();
}

void TCustomComponentComboBox::Picked(int Index) {
  if (FFilling) return;
  if (FComponentInspector) {
    if (TComponent* c = GetItemComponent(ItemComponent(Index))) FComponentInspector->SetInstance(c);
  }
}

void TCustomComponentComboBox::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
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
