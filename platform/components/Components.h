// Components: named objects that own other components, free them when they go,
// and tell interested components when one of them is inserted or destroyed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "types/Object.h"

enum TOperation : uint8_t { opInsert, opRemove };

// Bit flags; ComponentState() & csDesigning tests one.
enum TComponentStateFlag : uint16_t {
  csLoading = 1 << 0,
  csReading = 1 << 1,
  csWriting = 1 << 2,
  csDestroying = 1 << 3,
  csDesigning = 1 << 4,
  csAncestor = 1 << 5,
  csUpdating = 1 << 6,
  csFixups = 1 << 7,
  csFreeNotification = 1 << 8,
  csInline = 1 << 9,
  csDesignInstance = 1 << 10,
};
using TComponentState = uint16_t;

// True for a non-empty ASCII identifier: a letter or "_", then letters, digits and "_".
bool IsValidIdent(const std::string& ident);

class TComponent : public TPersistent {
 public:
  // The owner, when given, takes the new component into its list and frees it
  // with itself.
  explicit TComponent(TComponent* AOwner = nullptr);
  // Tells the components that asked for free notification, frees the owned
  // components (last created first) and leaves the owner's list.
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  const std::string& Name() const { return FName; }
  // Empty or a valid identifier, unique (ignoring case) among the owner's
  // components; throws EComponentError otherwise and keeps the old name.
  virtual void SetName(const std::string& value);
  int32_t Tag() const { return FTag; }
  void SetTag(int32_t value) { FTag = value; }

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return int(FComponents.size()); }
  // Owned components in creation (insertion) order; throws EListError out of range.
  TComponent* Components(int index) const;
  // Position in the owner's list, -1 without owner.
  int ComponentIndex() const;
  void SetComponentIndex(int value);
  // Case-insensitive; null for an empty name or when none matches.
  TComponent* FindComponent(const std::string& name) const;

  // Takes component into this component's list (leaving its previous owner's);
  // throws EComponentError when its name is already used here.
  void InsertComponent(TComponent* component);
  // Drops component from this list without freeing it.
  void RemoveComponent(TComponent* component);
  // Frees every owned component, last first.
  void DestroyComponents();

  // Asks to be told (Notification(component, opRemove)) when component is
  // destroyed; the request is mutual. Components with the same owner need none:
  // the owner forwards its notifications to all it owns.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);
  // Called on this component when component was inserted into it as owner
  // (opInsert) or is going away (opRemove). The base forgets a going component's
  // free notification and forwards the call to every owned component; overrides
  // that keep references clear them here and call the base.
  virtual void Notification(TComponent* component, TOperation operation);

  TComponentState ComponentState() const { return FComponentState; }
  bool Loading() const { return (FComponentState & csLoading) != 0; }
  bool Designing() const { return (FComponentState & csDesigning) != 0; }
  bool IsDestroying() const { return (FComponentState & csDestroying) != 0; }
  // Design mode for this component and, when asked, everything it owns.
  void SetDesigning(bool value, bool setChildren = true);
  // Reading a form: BeginLoading marks this component and its owned components
  // as loading; EndLoading ends reading and calls Loaded on each.
  void BeginLoading();
  void EndLoading();
  // Called once the component's stored properties have been read; the base
  // leaves the loading state.
  virtual void Loaded();
  // Marks this component and its owned components as being destroyed.
  void Destroying();

 private:
  std::string FName;
  int32_t FTag = 0;
  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  TComponentState FComponentState = 0;

  void ValidateRename(TComponent* component, const std::string& curName, const std::string& newName) const;
  void RemoveNotifyEntry(TComponent* component);
};
