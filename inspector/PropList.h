// The property model: the published properties of one object as an ordered tree
// of TProperty objects that an inspector shows and edits as text. Set properties
// open one Boolean entry per element, properties holding a non-component object
// open that object's properties, and a global registry adds custom properties
// whose values come from callbacks. Everything is read from the run-time type
// registry (TypInfo.h); the model knows no class of the drawing library.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "io/Classes.h"
#include "components/Components.h"
#include "io/SysUtils.h"
#include "types/TypInfo.h"

// The one failure of the model: text that cannot become the property's value.
class EPropertyException : public Exception {
 public:
  explicit EPropertyException(const std::string& message) : Exception(message) {}
};
// The message every refused value raises.
extern const char* const SInvalidPropertyValue;

class TProperty;
class TPropertyList;
class TItemInspector;
class QWidget;

// Makes the property pane of the menu and collection editors (ItemInspector.h).
using TItemInspectorFactory = std::function<std::unique_ptr<TItemInspector>(QWidget* parent)>;

using TCustomGetValueProc = std::function<void(TObject* Instance, TProperty* Property, std::string& Value)>;
using TCustomSetValueProc = std::function<void(TObject* Instance, TProperty* Property, const std::string& Value)>;

// One entry of the custom-property registry.
struct TCustomPropertyRecord {
  const TClassInfo* ClassType = nullptr;
  std::string Name;  // matched without regard to case
  const TTypeInfo* TypeInfo = nullptr;
  bool Inherit = false;  // also applies to descendants of ClassType
  TCustomGetValueProc GetValue;
  TCustomSetValueProc SetValue;
};

// The registry: owns its entries, kept in registration order.
class TCustomPropertiesList {
 public:
  int Count() const { return int(FItems.size()); }
  TCustomPropertyRecord* Items(int index) const;
  TCustomPropertyRecord* Add(std::unique_ptr<TCustomPropertyRecord> record);
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TCustomPropertyRecord>> FItems;
};

// The global registry.
TCustomPropertiesList& CustomProperties();
// Adds an entry to the global registry and returns it.
TCustomPropertyRecord* RegisterCustomProperty(const TClassInfo& classType, const std::string& name,
                                              const TTypeInfo& typeInfo, bool inherit, TCustomGetValueProc getValue,
                                              TCustomSetValueProc setValue);
// Nearest class first (an ancestor's entry only with Inherit set), then registry
// order; null when none.
TCustomPropertyRecord* FindCustomProperty(const TCustomPropertiesList& list, const TClassInfo* classType,
                                          const std::string& name);
bool IsCustomPropertyRegistered(const TClassInfo* classType, const std::string& name);
void ClearCustomProperties();

// Graphic and picture classes the model does not know (they live with their
// editors) tell it when an object of theirs holds nothing to show: such a value
// reads "(None)".
using TEmptyGraphicTest = std::function<bool(const TObject* Object)>;
void RegisterEmptyGraphicTest(TEmptyGraphicTest Test);

// One published property, one custom property, or one element of a set property.
class TProperty : public TObject {
 public:
  // Makes a property of class P and builds its sub-list (set elements, the
  // properties of a held object). Lists create their properties through this.
  template <class P = TProperty>
  static std::unique_ptr<P> Create(TPropertyList* ownerList, TComponent* root, TObject* instance,
                                   const TPropInfo* propInfo, const TCustomPropertyRecord* custom) {
    std::unique_ptr<P> p(new P(ownerList, root, instance, propInfo, custom));
    p->Initialize();
    return p;
  }
  TProperty(TPropertyList* ownerList, TComponent* root, TObject* instance, const TPropInfo* propInfo,
            const TCustomPropertyRecord* custom);
  ~TProperty() override;
  TProperty(const TProperty&) = delete;
  TProperty& operator=(const TProperty&) = delete;

  // The virtual operations.
  virtual std::unique_ptr<TPropertyList> CreatePropertyList();
  virtual std::string GetDisplayValue();
  virtual std::string GetValue();
  // Stores text converted by the property's kind; any failure (conversion, setter,
  // callback) raises EPropertyException "Invalid property value.".
  virtual void SetValue(const std::string& value);
  // The values a user may pick; the list is cleared first.
  virtual void GetValues(TStrings* values);

  TPropertyList* OwnerList() const { return FOwnerList; }
  TComponent* Root() const { return FRoot; }
  TObject* Instance() const { return FInstance; }
  const TPropInfo* PropInfo() const { return FPropInfo; }
  const TTypeInfo* TypeData() const { return FTypeData; }
  TPropertyList* PropertyList() const { return FPropertyList.get(); }
  const TCustomPropertyRecord* Custom() const { return FCustom; }

  bool IsCustom() const { return FCustom != nullptr; }
  bool IsSetElement() const { return !FPropInfo && !FCustom; }
  TProperty* Parent() const;
  int Level() const;
  const TTypeInfo* PropType() const;
  std::string Name() const;
  std::string FullName() const;
  TTypeKind Kind() const;
  bool Readable() const;
  bool Writable() const;
  int64_t MinValue() const;
  int64_t MaxValue() const;
  const TTypeInfo* CompType() const;
  std::string EnumName(int64_t ordinal) const;
  int64_t EnumValue(const std::string& text) const;
  bool AcceptsType(const TClassInfo* classType) const;
  bool AcceptsComponent(const TComponent* component) const;
  bool TypeInheritsFrom(const TClassInfo* classType) const;
  bool HasSameType(const TProperty* other) const;

  int64_t GetAsOrdinal() const;
  void SetAsOrdinal(int64_t value);
  char GetAsChar() const;
  void SetAsChar(char value);
  long double GetAsFloat() const;
  void SetAsFloat(long double value);
  TMethod GetAsMethod() const;
  void SetAsMethod(const TMethod& value);
  TObject* GetAsObject() const;
  void SetAsObject(TObject* value);
  bool GetAsBoolean() const;
  void SetAsBoolean(bool value);
  std::string GetAsString() { return GetValue(); }
  void SetAsString(const std::string& value) { SetValue(value); }

 protected:
  // Builds the sub-list once the object is complete, so that derived classes'
  // CreatePropertyList is the one that runs.
  void Initialize();

 private:
  // The conversions of SetValue, unguarded.
  void StoreText(const std::string& value);
  void StoreInteger(const std::string& value);
  void StoreClass(const std::string& value);
  void StoreMethod(const std::string& value);
  // The set value (as bits) of the parent of a set element.
  int64_t ParentSetBits() const;
  int ElementIndex() const;
  const TTypeInfo* BoundsType() const;
  // Whether obj is already shown further up this property's chain (a cycle).
  bool ShownAbove(const TObject* obj) const;

  TPropertyList* FOwnerList;
  TComponent* FRoot;
  TObject* FInstance;
  const TPropInfo* FPropInfo;
  const TTypeInfo* FTypeData = nullptr;
  std::unique_ptr<TPropertyList> FPropertyList;
  const TCustomPropertyRecord* FCustom;
};

// The properties of one object, or the sub-list of one property.
class TPropertyList : public TObject {
 public:
  explicit TPropertyList(TProperty* parentProperty = nullptr);
  ~TPropertyList() override;
  TPropertyList(const TPropertyList&) = delete;
  TPropertyList& operator=(const TPropertyList&) = delete;

  virtual std::unique_ptr<TProperty> CreateProperty(const TPropInfo* propInfo, const TCustomPropertyRecord* custom);
  virtual void AddSetElements(TProperty* setProperty);
  // Rebuilds the list from Instance; every property object of the old tree goes.
  virtual void Update();
  virtual int Compare(TProperty* a, TProperty* b);
  virtual bool Filter(TProperty* candidate);
  // The pane that a menu or collection editor opened on a property of this list
  // shows its items in (the lists of an inspector give that inspector's); empty
  // for the editors' blank pane. Customize: the caller may adjust the pane.
  virtual TItemInspectorFactory ItemInspectorFactory(bool Customize) const;

  TProperty* ParentProperty() const { return FParentProperty; }
  int Count() const { return int(FItems.size()); }
  TProperty* Items(int index) const;  // null out of range
  TPropertyList* ParentList() const;
  int Level() const;
  TComponent* Root() const { return FRoot; }
  void SetRoot(TComponent* value);
  TObject* Instance() const { return FInstance; }
  void SetInstance(TObject* value);
  void Clear();
  void Sort();
  int IndexOf(const TProperty* property) const;
  int IndexOfName(const std::string& name) const;
  // "Font.Style.fsBold": null for an empty path or any part that names nothing.
  TProperty* FindProperty(const std::string& path) const;

 protected:
  void Add(std::unique_ptr<TProperty> property);

 private:
  friend class TProperty;
  void QuickSort(int left, int right);

  TProperty* FParentProperty;
  std::vector<std::unique_ptr<TProperty>> FItems;
  TComponent* FRoot = nullptr;
  TObject* FInstance = nullptr;
};
