// The component inspector's lists: the property tree per instance, the visible
// rows with their expanded paths, the rows common to several instances, and the
// instance and root handling with destruction notification.
#include "CompInsp.h"

#include <algorithm>

#include "io/TextUtils.h"
#include "control/CAD.h"
#include "shapes/Shape.h"

namespace {

bool IsDrawingControl(const TObject* o) { return dynamic_cast<const TMyCAD*>(o) != nullptr; }
bool IsInspectable(const TObject* o) { return IsDrawingControl(o) || dynamic_cast<const TMyShape*>(o) != nullptr; }

}  // namespace

// ---------------------------------------------------------------- property tree

TCompInspProperty::TCompInspProperty(TPropertyList* ownerList, TComponent* root, TObject* instance,
                                     const TPropInfo* propInfo, const TCustomPropertyRecord* custom)
    : TProperty(ownerList, root, instance, propInfo, custom),
      InspList(static_cast<TCompInspPropertyList*>(ownerList)->InspList) {}

std::unique_ptr<TPropertyList> TCompInspProperty::CreatePropertyList() {
  return std::make_unique<TCompInspPropertyList>(this, InspList);
}

TCompInspPropertyList::TCompInspPropertyList(TProperty* parentProperty, TCompInspList* inspList)
    : TPropertyList(parentProperty), InspList(inspList) {
  FMode = inspList->Mode();
  SetRoot(inspList->Root());
}

void TCompInspPropertyList::SetMode(TCompInspMode Value) {
  if (Value == FMode) return;
  FMode = Value;
  Update();
}

std::unique_ptr<TProperty> TCompInspPropertyList::CreateProperty(const TPropInfo* propInfo,
                                                                 const TCustomPropertyRecord* custom) {
  return TProperty::Create<TCompInspProperty>(this, Root(), Instance(), propInfo, custom);
}

int TCompInspPropertyList::Compare(TProperty* a, TProperty* b) {
  int result = TPropertyList::Compare(a, b);
  // Nested lists already asked their parent list, which asked the inspector.
  if (Level() == 0) InspList->Inspector->Compare(a, b, result);
  return result;
}

bool TCompInspPropertyList::Filter(TProperty* candidate) {
  const bool method = candidate->Kind() == tkMethod;
  bool result = FMode == imProperties ? !method : method;
  if (result) {
    result = candidate->Kind() == tkClass || candidate->IsCustom() ||
             (candidate->Readable() && candidate->Writable());
  }
  InspList->Inspector->Filter(candidate, result);
  return result;
}

// ---------------------------------------------------------------- instances and rows

TCompInspList::TCompInspList(TCustomComponentInspector* inspector) : Inspector(inspector) {}

TCompInspList::~TCompInspList() = default;

void TCompInspList::SetRoot(TComponent* value) {
  if (!IsDrawingControl(value) || value == FRoot) return;
  FRoot = value;
  for (auto& list : FInstanceLists) {
    list->SetRoot(value);
    list->Update();
  }
  Update();
}

TObject* TCompInspList::Instance() const { return FInstanceLists.empty() ? nullptr : FInstanceLists[0]->Instance(); }

void TCompInspList::SetInstance(TObject* value) {
  ClearInstances();
  auto list = std::make_unique<TCompInspPropertyList>(nullptr, this);
  list->SetInstance(value);
  FInstanceLists.push_back(std::move(list));
  Update();
}

void TCompInspList::SetMode(TCompInspMode value) {
  if (value == FMode) return;
  FMode = value;
  for (auto& list : FInstanceLists) list->SetMode(value);
  Update();
}

TObject* TCompInspList::Instances(int index) const {
  return index >= 0 && index < InstanceCount() ? FInstanceLists[size_t(index)]->Instance() : nullptr;
}

TCompInspPropertyList* TCompInspList::InstanceList(int index) const {
  return index >= 0 && index < InstanceCount() ? FInstanceLists[size_t(index)].get() : nullptr;
}

int TCompInspList::IndexOfInstance(const TObject* instance) const {
  for (int i = InstanceCount() - 1; i >= 0; --i) {
    if (FInstanceLists[size_t(i)]->Instance() == instance) return i;
  }
  return -1;
}

TProperty* TCompInspList::RowProperty(int index) const {
  return index >= 0 && index < VisibleRowCount() ? Rows[size_t(index)] : nullptr;
}

void TCompInspList::ClearInstances() {
  Rows.clear();
  FInstanceLists.clear();
}

void TCompInspList::AddInstance(TObject* instance) {
  if (!instance || IndexOfInstance(instance) >= 0) return;
  auto list = std::make_unique<TCompInspPropertyList>(nullptr, this);
  list->SetInstance(instance);
  FInstanceLists.push_back(std::move(list));
  Update();
}

void TCompInspList::DeleteInstance(TObject* instance) {
  const int i = IndexOfInstance(instance);
  if (i < 0) return;
  Rows.clear();
  FInstanceLists.erase(FInstanceLists.begin() + i);
  Update();
}

void TCompInspList::AddRows(TPropertyList& list) {
  for (int i = 0; i < list.Count(); ++i) {
    TProperty* p = list.Items(i);
    Rows.push_back(p);
    if (ExpandedPaths.IndexOf(p->FullName()) >= 0) AddRows(*p->PropertyList());
  }
}

bool TCompInspList::CommonRow(TProperty* row) const {
  const std::string path = row->FullName();
  if (UpperCase(path) == "NAME") return false;
  if (row->IsCustom()) {
    for (const auto& list : FInstanceLists) {
      if (!IsCustomPropertyRegistered(&list->Instance()->ClassInfo(), row->Name())) return false;
    }
    return true;
  }
  std::vector<const TClassInfo*> tested;
  for (const auto& list : FInstanceLists) {
    const TClassInfo* cls = &list->Instance()->ClassInfo();
    if (std::find(tested.begin(), tested.end(), cls) != tested.end()) continue;
    tested.push_back(cls);
    TProperty* other = list->FindProperty(path);
    if (!other || !other->HasSameType(row)) return false;
  }
  return true;
}

void TCompInspList::Update() {
  for (auto& list : FInstanceLists) list->Update();
  Rows.clear();
  if (!FInstanceLists.empty()) AddRows(*FInstanceLists[0]);
  if (FInstanceLists.size() > 1) {
    std::vector<TProperty*> kept;
    for (TProperty* row : Rows) {
      if (CommonRow(row)) kept.push_back(row);
    }
    Rows = std::move(kept);
  }
  Inspector->SetItemCount(VisibleRowCount());
}

// ---------------------------------------------------------------- the inspector

TCustomComponentInspector::TCustomComponentInspector(TComponent* AOwner)
    : TCustomInspector(AOwner), FInspList(std::make_unique<TCompInspList>(this)) {}

TCustomComponentInspector::~TCustomComponentInspector() {
  Destroying();
  for (TCustomComponentComboBox* combo : FLinkedCombos) combo->RemoveFreeNotification(this);
  for (TCustomComponentComboBox* combo : std::vector<TCustomComponentComboBox*>(FLinkedCombos))
    combo->SetComponentInspector(nullptr);
}

void TCustomComponentInspector::WatchInstances() {
  // Every inspected component and the root tell this inspector when they go, so
  // that it drops them before anything reads a freed object.
  for (int i = 0; i < InstanceCount(); ++i) {
    if (auto* c = dynamic_cast<TComponent*>(Instances(i))) c->FreeNotification(this);
  }
  if (Root()) Root()->FreeNotification(this);
}

void TCustomComponentInspector::SetRoot(TComponent* Value) {
  FInspList->SetRoot(Value);
  WatchInstances();
  if (LockCount() == 0) Rebuild();
}

void TCustomComponentInspector::SetInstance(TObject* Value) {
  if (!IsInspectable(Value)) return;
  FInspList->SetInstance(Value);
  WatchInstances();
  Rebuild();
}

void TCustomComponentInspector::AddInstance(TObject* Instance) {
  FInspList->AddInstance(Instance);
  WatchInstances();
  if (LockCount() == 0) Rebuild();
}

void TCustomComponentInspector::DeleteInstance(TObject* Instance) {
  FInspList->DeleteInstance(Instance);
  if (LockCount() == 0) Rebuild();
}

void TCustomComponentInspector::SetMode(TCompInspMode Value) {
  if (Value == Mode()) return;
  FInspList->SetMode(Value);
  Rebuild();
  if (ItemIndex() >= 0) SelectRow(ItemIndex(), true);
}

void TCustomComponentInspector::Rebuild() {
  SetItemCount(FInspList->VisibleRowCount());
  FullRepaint = true;
  Update();
  SetItemIndex(GetRestoreRow());
}

void TCustomComponentInspector::Update() {
  TCustomInspector::Update();
  BeginUpdate();
  for (TCustomComponentComboBox* combo : std::vector<TCustomComponentComboBox*>(FLinkedCombos))
    combo->InspectorUpdated();
  EndUpdate();
}

void TCustomComponentInspector::AddLinkedCombo(TCustomComponentComboBox* Combo) {
  if (!Combo || std::find(FLinkedCombos.begin(), FLinkedCombos.end(), Combo) != FLinkedCombos.end()) return;
  FLinkedCombos.push_back(Combo);
  Combo->FreeNotification(this);
}

void TCustomComponentInspector::RemoveLinkedCombo(TCustomComponentComboBox* Combo) {
  auto it = std::find(FLinkedCombos.begin(), FLinkedCombos.end(), Combo);
  if (it != FLinkedCombos.end()) FLinkedCombos.erase(it);
}

void TCustomComponentInspector::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomInspector::Notification(AComponent, Operation);
  if (Operation != opRemove || IsDestroying()) return;
  if (auto* combo = dynamic_cast<TCustomComponentComboBox*>(AComponent)) RemoveLinkedCombo(combo);
  bool changed = false;
  // The going object is only compared, never read.
  while (FInspList->IndexOfInstance(AComponent) >= 0) {
    FInspList->DeleteInstance(AComponent);
    changed = true;
  }
  if (AComponent == Root()) {
    FInspList->ClearInstances();
    FInspList->ForgetRoot();
    FInspList->Update();
    changed = true;
  }
  if (changed) Rebuild();
}

const TClassInfo& TCustomComponentInspector::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TCustomComponentInspector::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TCustomComponentInspector>(
      "TCustomComponentInspector", TCustomInspector::StaticClassInfo());
  return info;
}

const TClassInfo& TComponentInspector::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TComponentInspector::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TComponentInspector>("TComponentInspector", TCustomComponentInspector::StaticClassInfo())
          .Property("Mode", &TComponentInspector::Mode, &TComponentInspector::SetMode, imProperties);
  return info;
}
