// The component inspector's lists: the property tree per instance, the visible
// rows with their expanded paths, the rows common to several instances, and the
// instance and root handling with destruction notification.
#include "CompInsp.h"

#include <algorithm>
#include <exception>

#include "io/TextUtils.h"
#include "control/CAD.h"
#include "shapes/Shape.h"

namespace {

bool IsDrawingControl(const TObject* o) { return dynamic_cast<const TMyCAD*>(o) != nullptr; }
// Only drawing controls and shapes can be inspected; SetInstance rejects anything else.
bool IsInspectable(const TObject* o) { return IsDrawingControl(o) || dynamic_cast<const TMyShape*>(o) != nullptr; }

}  // namespace

// ---------------------------------------------------------------- property tree

TCompInspProperty::TCompInspProperty(TPropertyList* ownerList, TComponent* root, TObject* instance,
                                     const TPropInfo* propInfo, const TCustomPropertyRecord* custom)
    : TProperty(ownerList, root, instance, propInfo, custom),
      InspList(static_cast<TCompInspPropertyList*>(ownerList)->InspList) {}

// Nested lists get this property's InspList, so filtering, sorting and mode reach the same
// inspector at every depth.
std::unique_ptr<TPropertyList> TCompInspProperty::CreatePropertyList() {
  return std::make_unique<TCompInspPropertyList>(this, InspList);
}

TCompInspPropertyList::TCompInspPropertyList(TProperty* parentProperty, TCompInspList* inspList)
    : TPropertyList(parentProperty), InspList(inspList) {
  // Copied from the inspector's list, so a nested list starts with the same mode and root as the
  // top one.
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
  // A nested list asks its parent list first, which asks the inspector in turn:
  // the handler is consulted once per level, the outermost first.
  int result = TPropertyList::Compare(a, b);
  // The inspector's Compare hook receives the base result and may overwrite it.
  InspList->Inspector->Compare(a, b, result);
  return result;
}

TItemInspectorFactory TCompInspPropertyList::ItemInspectorFactory(bool Customize) const {
  return InspList->Inspector->ItemInspectorFactory(Customize);
}

bool TCompInspPropertyList::Filter(TProperty* candidate) {
  const bool method = candidate->Kind() == tkMethod;
  // In imProperties mode everything but methods passes; in any other mode only methods pass.
  bool result = FMode == imProperties ? !method : method;
  if (result) {
    // Of those, a class-typed or custom property always stays; any other must be both readable and
    // writable, so a read-only integer property is hidden.
    result = candidate->Kind() == tkClass || candidate->IsCustom() ||
             (candidate->Readable() && candidate->Writable());
  }
  // The inspector's Filter hook has the last word and may flip the result.
  InspList->Inspector->Filter(candidate, result);
  return result;
}

// ---------------------------------------------------------------- instances and rows

TCompInspList::TCompInspList(TCustomComponentInspector* inspector) : Inspector(inspector) {}

TCompInspList::~TCompInspList() = default;

void TCompInspList::SetRoot(TComponent* value) {
  // Non-drawing controls, null and the current root are ignored; otherwise each instance list
  // takes the root and updates before the rows are rebuilt.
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
  // Replaces all instances with this one, leaving exactly one instance list.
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
  // -1 when the object isn't inspected.
  for (int i = InstanceCount() - 1; i >= 0; --i) {
    if (FInstanceLists[size_t(i)]->Instance() == instance) return i;
  }
  return -1;
}

TProperty* TCompInspList::RowProperty(int index) const {
  return index >= 0 && index < VisibleRowCount() ? Rows[size_t(index)] : nullptr;
}

void TCompInspList::ClearInstances() {
  // Rows points into the instance lists' properties, so it is emptied together with them.
  Rows.clear();
  FInstanceLists.clear();
}

void TCompInspList::AddInstance(TObject* instance) {
  // Null and already inspected objects are ignored, so an added object never gets a second list.
  if (!instance || IndexOfInstance(instance) >= 0) return;
  auto list = std::make_unique<TCompInspPropertyList>(nullptr, this);
  list->SetInstance(instance);
  FInstanceLists.push_back(std::move(list));
  Update();
}

void TCompInspList::DeleteInstance(TObject* instance) {
  const int i = IndexOfInstance(instance);
  if (i < 0) return;
  // Rows is emptied before the list goes, since it may point into it; Update then rebuilds it from
  // the lists that remain.
  Rows.clear();
  FInstanceLists.erase(FInstanceLists.begin() + i);
  Update();
}

// Depth first: a property whose full name is in ExpandedPaths is followed at once by its own rows,
// and theirs in turn, before its next sibling. With A expanded and its child B not, the rows run
// A, A's children with B among them, then A's next sibling.
void TCompInspList::AddRows(TPropertyList& list) {
  for (int i = 0; i < list.Count(); ++i) {
    TProperty* p = list.Items(i);
    Rows.push_back(p);
    if (ExpandedPaths.IndexOf(p->FullName()) >= 0) AddRows(*p->PropertyList());
  }
}

bool TCompInspList::CommonRow(TProperty* row) const {
  const std::string path = row->FullName();
  // Name is never shown for several instances; the test ignores case and uses the full path.
  if (UpperCase(path) == "NAME") return false;
  if (row->IsCustom()) {
    // A custom row is common only when every inspected class has a custom property of that name
    // registered.
    for (const auto& list : FInstanceLists) {
      if (!IsCustomPropertyRegistered(&list->Instance()->ClassInfo(), row->Name())) return false;
    }
    return true;
  }
  std::vector<const TClassInfo*> tested;
  for (const auto& list : FInstanceLists) {
    const TClassInfo* cls = &list->Instance()->ClassInfo();
    // Each class is checked once, so three shapes of two classes cost two lookups. The row stays
    // only when every class has a property at that path with the same type.
    if (std::find(tested.begin(), tested.end(), cls) != tested.end()) continue;
    tested.push_back(cls);
    TProperty* other = list->FindProperty(path);
    if (!other || !other->HasSameType(row)) return false;
  }
  return true;
}

void TCompInspList::Update() {
  // Rows come from the first instance, expanded children included; with several instances only the
  // rows every class shares are kept, in the first instance's order.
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
  // The inspector's item count follows the visible rows.
  Inspector->SetItemCount(VisibleRowCount());
}

// ---------------------------------------------------------------- the inspector

TCustomComponentInspector::TCustomComponentInspector(TComponent* AOwner)
    : TCustomInspector(AOwner),
      FInspList(std::make_unique<TCompInspList>(this)),
      FControlProps(std::make_unique<TControlProps>(this, this)) {
  FControlProps->SetControlFont(&Font());
}

int TCustomComponentInspector::BorderWidth() const {
  // Two pixels for a single border, none for any other style or before FControlProps exists.
  return FControlProps && FControlProps->BorderStyle == bsSingle ? 2 : 0;
}

void TCustomComponentInspector::SetBorderStyle(TBorderStyle Value) {
  if (Value == FControlProps->BorderStyle) return;
  FControlProps->BorderStyle = Value;
  // The client area changes with the frame: rows, scroll bar and editors are laid out again.
  BoundsChanged();
  update();
}

TCustomComponentInspector::~TCustomComponentInspector() {
  // Destroying comes first so Notification skips its cleanup; the combos stop notifying this
  // inspector before they are unlinked.
  Destroying();
  for (TCustomComponentComboBox* combo : FLinkedCombos) combo->RemoveFreeNotification(this);
  // A copy is walked because SetComponentInspector(nullptr) calls RemoveLinkedCombo, which erases
  // from FLinkedCombos.
  for (TCustomComponentComboBox* combo : std::vector<TCustomComponentComboBox*>(FLinkedCombos))
    combo->SetComponentInspector(nullptr);
}

void TCustomComponentInspector::WatchInstances() {
  // Every inspected component and the root tell this inspector when they go, so
  // that it drops them before anything reads a freed object.
  for (int i = 0; i < InstanceCount(); ++i) {
    // Instances that aren't components can't notify and are skipped.
    if (auto* c = dynamic_cast<TComponent*>(Instances(i))) c->FreeNotification(this);
  }
  if (Root()) Root()->FreeNotification(this);
}

void TCustomComponentInspector::ApplyPendingEdit() {
  // Text typed for the current row goes there, by the rule of leaving a row,
  // before the rows are replaced; whatever is left is dropped with the old rows.
  const int row = CurrentRow();
  // Applies only for a valid current row that is editable and applies its text automatically.
  if (row >= 0 && row < ItemCount() && !GetReadOnly(row) && GetAutoApply(row)) ApplyEdit();
}

template <class F>
void TCustomComponentInspector::ChangeRows(bool ApplyFirst, F&& Change) {
  // A refused text is reported once the rows have changed: stopping the change would
  // leave the rows of one instance under a combo box that already names the next.
  std::exception_ptr refused;
  if (ApplyFirst) {
    try {
      ApplyPendingEdit();
    } catch (...) {
      refused = std::current_exception();
    }
  }
  // The change runs whether or not the pending text was accepted; the captured exception is
  // rethrown afterwards, so callers still see the refusal.
  Change();
  if (refused) std::rethrow_exception(refused);
}

void TCustomComponentInspector::SetRoot(TComponent* Value) {
  // The pending edit is applied only for a real root change; otherwise FInspList->SetRoot ignores
  // the value and the rows are just rebuilt when unlocked.
  ChangeRows(IsDrawingControl(Value) && Value != Root(), [&] {
    FInspList->SetRoot(Value);
    WatchInstances();
    if (LockCount() == 0) Rebuild();
  });
}

void TCustomComponentInspector::SetInstance(TObject* Value) {
  // Objects that can't be inspected are rejected before any pending edit is applied; this rebuild
  // runs even while LockCount is above zero.
  if (!IsInspectable(Value)) return;
  ChangeRows(true, [&] {
    FInspList->SetInstance(Value);
    WatchInstances();
    Rebuild();
  });
}

void TCustomComponentInspector::AddInstance(TObject* Instance) {
  // An edit is applied only for a new instance; a null or repeated one still reaches FInspList,
  // which ignores it.
  ChangeRows(Instance && IndexOfInstance(Instance) < 0, [&] {
    FInspList->AddInstance(Instance);
    WatchInstances();
    if (LockCount() == 0) Rebuild();
  });
}

void TCustomComponentInspector::DeleteInstance(TObject* Instance) {
  // Deleting an object that isn't inspected applies nothing and changes no instance.
  ChangeRows(IndexOfInstance(Instance) >= 0, [&] {
    FInspList->DeleteInstance(Instance);
    if (LockCount() == 0) Rebuild();
  });
}

void TCustomComponentInspector::SetMode(TCompInspMode Value) {
  if (Value == Mode()) return;
  ChangeRows(true, [&] {
    FInspList->SetMode(Value);
    Rebuild();
    // The current row is selected again once the rows of the other mode are in place.
    if (ItemIndex() >= 0) SelectRow(ItemIndex(), true);
  });
}

void TCustomComponentInspector::Rebuild() {
  SetItemCount(FInspList->VisibleRowCount());
  FullRepaint = true;
  Update();
  SetItemIndex(GetRestoreRow());
}

void TCustomComponentInspector::Update() {
  TCustomInspector::Update();
  // The combos refresh between BeginUpdate and EndUpdate; the copy keeps the loop valid if the
  // linked set changes meanwhile.
  BeginUpdate();
  for (TCustomComponentComboBox* combo : std::vector<TCustomComponentComboBox*>(FLinkedCombos))
    combo->InspectorUpdated();
  EndUpdate();
}

void TCustomComponentInspector::AddLinkedCombo(TCustomComponentComboBox* Combo) {
  // Null and repeats are ignored; the inspector asks to be told when the combo is freed.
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
  // A combo being freed is unlinked.
  if (auto* combo = dynamic_cast<TCustomComponentComboBox*>(AComponent)) RemoveLinkedCombo(combo);
  bool changed = false;
  // The going object is only compared, never read.
  while (FInspList->IndexOfInstance(AComponent) >= 0) {
    // Repeats until no list holds the object.
    FInspList->DeleteInstance(AComponent);
    changed = true;
  }
  // Losing the root drops every instance as well; in both cases the rows are rebuilt once.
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

// Instance is published as a component: a non-component instance reads as null, and the setter
// goes through SetInstance, which ignores anything that can't be inspected.
const TClassInfo& TComponentInspector::StaticClassInfo() {
  using T = TComponentInspector;
  // The inspector starts in the button face colour, so that is its declared default.
  static const TClassInfo info = PublishControlProperties(
      TClassInfo::Derive<T>("TComponentInspector", TCustomComponentInspector::StaticClassInfo())
          .Property("Root", &T::Root, &T::SetRoot)
          .Property(
              "Instance", [](T& i) { return dynamic_cast<TComponent*>(i.Instance()); },
              [](T& i, TComponent* v) { i.SetInstance(v); })
          .Property("Mode", &T::Mode, &T::SetMode, imProperties)
          .Event("OnSelect", &T::OnSelect)
          .Event("OnUpdate", &T::OnUpdate)
          .Event("OnValidateChar", &T::OnValidateChar)
          .Event("OnChangeValue", &T::OnChangeValue)
          .Event("OnDrawName", &T::OnDrawName)
          .Event("OnDrawValue", &T::OnDrawValue)
          .Event("OnGetName", &T::OnGetName)
          .Event("OnGetValue", &T::OnGetValue)
          .Event("OnGetNextValue", &T::OnGetNextValue)
          .Event("OnSetValue", &T::OnSetValue)
          .Event("OnGetButtonType", &T::OnGetButtonType)
          .Event("OnGetInplaceEditorType", &T::OnGetInplaceEditorType)
          .Event("OnGetMaxLength", &T::OnGetMaxLength)
          .Event("OnGetEnableExternalEditor", &T::OnGetEnableExternalEditor)
          .Event("OnGetReadOnly", &T::OnGetReadOnly)
          .Event("OnGetExpandState", &T::OnGetExpandState)
          .Event("OnGetLevel", &T::OnGetLevel)
          .Event("OnGetValuesList", &T::OnGetValuesList)
          .Event("OnGetSortValuesList", &T::OnGetSortValuesList)
          .Event("OnGetSelectedValue", &T::OnGetSelectedValue)
          .Event("OnGetAutoApply", &T::OnGetAutoApply)
          .Event("OnGetNameFont", &T::OnGetNameFont)
          .Event("OnGetNameColor", &T::OnGetNameColor)
          .Event("OnGetValueFont", &T::OnGetValueFont)
          .Event("OnGetValueColor", &T::OnGetValueColor)
          .Event("OnCallEditor", &T::OnCallEditor)
          .Event("OnBeforeExpand", &T::OnBeforeExpand)
          .Event("OnAfterExpand", &T::OnAfterExpand)
          .Event("OnBeforeCollapse", &T::OnBeforeCollapse)
          .Event("OnAfterCollapse", &T::OnAfterCollapse)
          .Event("OnGetEditorClass", &T::OnGetEditorClass)
          .Event("OnFilter", &T::OnFilter)
          .Event("OnCompare", &T::OnCompare)
          .Event("OnSelectItem", &T::OnSelectItem)
          .Event("OnDeselectItem", &T::OnDeselectItem)
          .Event("OnValueDoubleClick", &T::OnValueDoubleClick)
          .Event("OnFillEventList", &T::OnFillEventList)
          .Event("OnChange", &T::OnChange)
          .Event("OnCustomizeInspector", &T::OnCustomizeInspector),
      {"Align", "Anchors", "BorderStyle", "Color", "Constraints", "Ctl3D", "DragCursor", "DragMode", "Enabled",
       "Font", "ImeMode", "ImeName", "IntegralHeight", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint",
       "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter",
       "OnExit", "OnStartDrag"},
      {.Color = clBtnFace});
  return info;
}
