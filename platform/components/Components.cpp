// Component ownership, naming and free notification.
#include "components/Components.h"

#include <algorithm>

#include "io/SysUtils.h"
#include "types/TypInfo.h"

namespace {
// Compares names ignoring ASCII case only, so "Button1" and "BUTTON1" match; names of different
// length fail at once, and bytes outside A–Z must be equal.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}
}  // namespace

// Accepts "_a1" and "Edit2" but rejects "", "2Edit" and "a-b"; only ASCII letters, digits and
// underscores count.
bool IsValidIdent(const std::string& ident) {
  if (ident.empty()) return false;
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(ident[0])) return false;
  for (char c : ident) {
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

const TClassInfo& TComponent::StaticClassInfo() {
  // Built once on first call; Name is registered with SetName as its setter, so setting it by
  // property goes through the same checks.
  static const TClassInfo info = TClassInfo::Derive<TComponent>("TComponent", TPersistent::StaticClassInfo())
      .Property("Name", &TComponent::Name, &TComponent::SetName)
      .Stored(false)  // streamed as the object's header, not as a property
      .Property("Tag", &TComponent::Tag, &TComponent::SetTag, 0);
  return info;
}

const TClassInfo& TComponent::ClassInfo() const { return StaticClassInfo(); }

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Runs first so this component and everything it owns carry csDestroying before any notification
  // or freeing starts.
  Destroying();
  // Derived parts are gone by now, so receivers may compare the pointer but not
  // use it as their derived type.
  while (!FFreeNotifies.empty()) {
    // Popped before the calls, so the loop shrinks even when the receiver's Notification reaches
    // RemoveFreeNotification, which then finds nothing to remove here.
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    // Clear the back reference ourselves, so an override that does not call the
    // base Notification cannot keep a dangling pointer.
    other->RemoveNotifyEntry(this);
    other->Notification(this, opRemove);
  }
  // Owned components go only after outside listeners were told; leaving the owner comes last, and
  // the owner's opRemove notification still finds this component in its list.
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::SetName(const std::string& value) {
  // The current name returns before any check, so reassigning it never throws.
  if (value == FName) return;
  if (!value.empty() && !IsValidIdent(value)) throw EComponentError("'" + value + "' is not a valid component name");
  // The owner checks uniqueness before FName changes, so a throw keeps the old name.
  if (FOwner) FOwner->ValidateRename(this, FName, value);
  FName = value;
}

void TComponent::ValidateRename(TComponent* component, const std::string& curName, const std::string& newName) const {
  // Clearing a name or changing only its case ("edit1" to "Edit1") needs no check, and neither
  // does a component that this one does not own.
  if (!component || newName.empty() || SameName(curName, newName) || component->FOwner != this) return;
  if (TComponent* found = FindComponent(newName); found && found != component)
    throw EComponentError("A component named " + newName + " already exists");
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= int(FComponents.size()))
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FComponents[size_t(index)];
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  const auto& list = FOwner->FComponents;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : int(it - list.begin());
}

void TComponent::SetComponentIndex(int value) {
  if (!FOwner) return;
  auto& list = FOwner->FComponents;
  const int current = ComponentIndex();
  if (current < 0) return;
  // Clamps into the list: value 10 with three components becomes 2, and after the erase, inserting
  // at 2 puts the component last.
  value = std::clamp(value, 0, int(list.size()) - 1);
  if (value == current) return;
  list.erase(list.begin() + current);
  list.insert(list.begin() + value, this);
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : FComponents) {
    // The first match in list order wins.
    if (SameName(c->FName, name)) return c;
  }
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  // Null, or a component already owned here, is a no-op, so inserting twice adds no duplicate.
  if (!component || component->FOwner == this) return;
  if (component == this) throw EComponentError("A component cannot own itself");
  // Validate before leaving the old owner, so a refused move changes nothing.
  if (!component->FName.empty() && FindComponent(component->FName))
    throw EComponentError("A component named " + component->FName + " already exists");
  if (component->FOwner) component->FOwner->RemoveComponent(component);
  FComponents.push_back(component);
  component->FOwner = this;
  // The owner is set before opInsert is sent so handlers see it; a designing owner passes design
  // mode to the component and everything it owns.
  if (Designing()) component->SetDesigning(true);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  // Ignored for a component owned elsewhere; the notification goes out before the erase, so
  // handlers still find the component in the list.
  if (!component || component->FOwner != this) return;
  Notification(component, opRemove);
  auto it = std::find(FComponents.begin(), FComponents.end(), component);
  if (it != FComponents.end()) FComponents.erase(it);
  component->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* instance = FComponents.back();
    // Siblings hear about the removal only when the component asked for free
    // notification; broadcasting every removal would make freeing a big owner
    // quadratic.
    if (instance->FComponentState & csFreeNotification) {
      // RemoveComponent notifies this owner, which forwards opRemove to every owned component, the
      // one being freed included.
      RemoveComponent(instance);
    } else {
      FComponents.pop_back();
      // With FOwner cleared first, the destructor's own RemoveComponent step is skipped.
      instance->FOwner = nullptr;
    }
    delete instance;
  }
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  // Traced for different owners: A.FreeNotification(B) lists B, then B.FreeNotification(A) lists A
  // and calls back, where A finds B already listed and stops. For the same owner only the flag is
  // set.
  if (!FOwner || component->FOwner != FOwner) {
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
      FFreeNotifies.push_back(component);
      component->FreeNotification(this);
    }
  }
  // Set in both cases, so DestroyComponents sends this component's removal through the owner's
  // notification.
  FComponentState |= csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  RemoveNotifyEntry(component);
  component->RemoveNotifyEntry(this);
}

void TComponent::RemoveNotifyEntry(TComponent* component) {
  auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component);
  if (it != FFreeNotifies.end()) FFreeNotifies.erase(it);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  // A going component's mutual free notification is dropped first, so neither side lists the other
  // afterwards.
  if (operation == opRemove && component) RemoveFreeNotification(component);
  // Forward to what we own, last first; re-checking the bound each step keeps
  // this safe when a handler frees some of the owned components.
  for (size_t i = FComponents.size(); i > 0; --i) {
    if (i > FComponents.size()) i = FComponents.size();
    if (i == 0) break;
    FComponents[i - 1]->Notification(component, operation);
  }
}

void TComponent::SetDesigning(bool value, bool setChildren) {
  if (value) FComponentState |= csDesigning;
  else FComponentState &= TComponentState(~csDesigning);
  if (setChildren) {
    for (TComponent* c : FComponents) c->SetDesigning(value, true);
  }
}

void TComponent::BeginLoading() {
  FComponentState |= csLoading | csReading;
  // Each owned component gets both flags, recursively.
  for (TComponent* c : FComponents) c->BeginLoading();
}

void TComponent::EndLoading() {
  FComponentState &= TComponentState(~csReading);
  // Owned components finish first, so this component's Loaded runs after each of theirs.
  for (TComponent* c : FComponents) c->EndLoading();
  Loaded();
}

void TComponent::Loaded() { FComponentState &= TComponentState(~csLoading); }

void TComponent::Destroying() {
  // A second call returns at once, so the destructor's call after an earlier explicit one does
  // nothing, and the children are not walked again.
  if (FComponentState & csDestroying) return;
  FComponentState |= csDestroying;
  for (TComponent* c : FComponents) c->Destroying();
}
