// The property model: building the property tree and reading values as text.
// Storing values from text is in PropListValues.cpp.
#include "PropList.h"

#include <algorithm>

#include "graphics/Bitmap.h"
#include "components/Cursors.h"
#include "graphics/Jpeg.h"
#include "PropNames.h"
#include "components/Services.h"
#include "io/TextUtils.h"

const char* const SInvalidPropertyValue = "Invalid property value.";

// ---------------------------------------------------------------- registry

TCustomPropertyRecord* TCustomPropertiesList::Items(int index) const {
  // An out-of-range index returns null instead of throwing.
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[size_t(index)].get();
}

// The registry takes ownership. The returned pointer stays valid as the vector grows, because only
// the unique_ptr moves, not the record.
TCustomPropertyRecord* TCustomPropertiesList::Add(std::unique_ptr<TCustomPropertyRecord> record) {
  FItems.push_back(std::move(record));
  return FItems.back().get();
}

TCustomPropertiesList& CustomProperties() {
  // Created on first use, so registrations made during other units' static initialisation do not
  // depend on initialisation order.
  static TCustomPropertiesList registry;
  return registry;
}

TCustomPropertyRecord* RegisterCustomProperty(const TClassInfo& classType, const std::string& name,
                                              const TTypeInfo& typeInfo, bool inherit, TCustomGetValueProc getValue,
                                              TCustomSetValueProc setValue) {
  // Registering the same class and name twice adds a second record; FindCustomProperty returns the
  // earlier one, since it scans the list in order at each class.
  auto record = std::make_unique<TCustomPropertyRecord>();
  record->ClassType = &classType;
  record->Name = name;
  record->TypeInfo = &typeInfo;
  record->Inherit = inherit;
  record->GetValue = std::move(getValue);
  record->SetValue = std::move(setValue);
  return CustomProperties().Add(std::move(record));
}

TCustomPropertyRecord* FindCustomProperty(const TCustomPropertiesList& list, const TClassInfo* classType,
                                          const std::string& name) {
  // The match is case-insensitive, because both names are upper-cased before comparing.
  const std::string wanted = UpperCase(name);
  // Searches the class itself first, then each ancestor. A record found on an ancestor counts only
  // if it was registered with Inherit. For example, a non-inheriting record on a base class is
  // skipped when a derived class is looked up.
  for (const TClassInfo* c = classType; c; c = c->Parent()) {
    for (int i = 0; i < list.Count(); ++i) {
      TCustomPropertyRecord* r = list.Items(i);
      if (r->ClassType != c || UpperCase(r->Name) != wanted) continue;
      if (c == classType || r->Inherit) return r;
    }
  }
  return nullptr;
}

bool IsCustomPropertyRegistered(const TClassInfo* classType, const std::string& name) {
  return FindCustomProperty(CustomProperties(), classType, name) != nullptr;
}

// Frees every record, so pointers returned by RegisterCustomProperty no longer point at live
// records afterwards.
void ClearCustomProperties() { CustomProperties().Clear(); }

namespace {

std::vector<TEmptyGraphicTest>& EmptyGraphicTests() {
  static std::vector<TEmptyGraphicTest> tests;
  return tests;
}

}  // namespace

void RegisterEmptyGraphicTest(TEmptyGraphicTest Test) {
  // Null tests are dropped, so IsEmptyGraphic can call each stored test without checking it.
  if (Test) EmptyGraphicTests().push_back(std::move(Test));
}

// ---------------------------------------------------------------- helpers

namespace {

bool IsComponentClass(const TClassInfo* c) { return c && c->InheritsFrom(TComponent::StaticClassInfo()); }

// Menu items live in the dialogs' units; the model knows them by class name only.
bool IsMenuItemClass(const TClassInfo* c) {
  // Compares names up the ancestor chain, so any class derived from a class named TMenuItem also
  // counts.
  for (; c; c = c->Parent()) {
    if (c->Name() == "TMenuItem") return true;
  }
  return false;
}

bool IsEmptyGraphic(const TObject* obj) {
  // Bitmaps and JPEG images are checked directly. The registered tests then run in registration
  // order, and the first one that answers true decides.
  if (const auto* b = dynamic_cast<const TBitmap*>(obj)) return b->Empty();
  if (const auto* j = dynamic_cast<const TJPEGImage*>(obj)) return j->Empty();
  for (const TEmptyGraphicTest& test : EmptyGraphicTests()) {
    if (test(obj)) return true;
  }
  return false;
}

// Any non-class kind, or a null type, gives null.
const TClassInfo* ClassOf(const TTypeInfo* t) { return t && t->Kind() == tkClass ? t->ClassType() : nullptr; }

}  // namespace

// ---------------------------------------------------------------- TProperty

TProperty::TProperty(TPropertyList* ownerList, TComponent* root, TObject* instance, const TPropInfo* propInfo,
                     const TCustomPropertyRecord* custom)
    : FOwnerList(ownerList), FRoot(root), FInstance(instance), FPropInfo(propInfo), FCustom(custom) {}

TProperty::~TProperty() = default;

void TProperty::Initialize() {
  // Every initialised property gets a child list, even a leaf. FindProperty descends through
  // PropertyList() without a null check.
  FPropertyList = CreatePropertyList();
  // The child list shares the root, so a nested property can list and name the same components.
  FPropertyList->FRoot = FRoot;
  if (!IsSetElement()) FTypeData = PropType();
  // A set opens into one Boolean child per element. A component-typed property does not expand,
  // while any other object expands into its own properties.
  if (Kind() == tkSet && !IsSetElement()) {
    FPropertyList->AddSetElements(this);
  } else if (Kind() == tkClass && !IsComponentClass(ClassOf(FTypeData))) {
    // A value that already shows further up (an object holding its holder) would
    // open without end; it stays closed.
    TObject* held = GetAsObject();
    if (held && !ShownAbove(held)) FPropertyList->SetInstance(held);
  }
}

bool TProperty::ShownAbove(const TObject* obj) const {
  // Checks the instance of the owning list and of every list above it.
  for (const TPropertyList* l = FOwnerList; l; l = l->ParentList()) {
    if (l->Instance() == obj) return true;
  }
  return false;
}

std::unique_ptr<TPropertyList> TProperty::CreatePropertyList() { return std::make_unique<TPropertyList>(this); }

TProperty* TProperty::Parent() const { return FOwnerList ? FOwnerList->ParentProperty() : nullptr; }

int TProperty::Level() const {
  int n = 0;
  for (TProperty* p = Parent(); p; p = p->Parent()) ++n;
  return n;
}

// A set element has neither a TPropInfo nor a custom record, so its type is Boolean whenever its
// parent is a set.
const TTypeInfo* TProperty::PropType() const {
  if (FPropInfo) return &FPropInfo->PropType();
  if (FCustom) return FCustom->TypeInfo;
  TProperty* parent = Parent();
  if (parent && parent->Kind() == tkSet) return &TypeInfoBoolean();
  return nullptr;
}

// For a set element this is its offset from the set's lowest value.
int TProperty::ElementIndex() const { return FOwnerList ? FOwnerList->IndexOf(this) : -1; }

std::string TProperty::Name() const {
  if (FPropInfo) return FPropInfo->Name();
  if (FCustom) return FCustom->Name;
  TProperty* parent = Parent();
  if (!parent || parent->Kind() != tkSet || !parent->CompType()) return "";
  // For example, for a set whose element type starts at ordinal 2, the child at index 1 is named
  // after ordinal 3.
  return GetEnumName(*parent->CompType(), parent->CompType()->MinValue() + ElementIndex());
}

std::string TProperty::FullName() const {
  std::string r = Name();
  // Joins names from the top down, e.g. "Font.Style" followed by an element name.
  for (TProperty* p = Parent(); p; p = p->Parent()) r = p->Name() + "." + r;
  return r;
}

TTypeKind TProperty::Kind() const {
  const TTypeInfo* t = PropType();
  return t ? t->Kind() : tkUnknown;
}

// Custom properties and set elements fail both tests, even though the typed accessors can still
// read and write them.
bool TProperty::Readable() const { return FPropInfo && FPropInfo->HasGetter(); }
bool TProperty::Writable() const { return FPropInfo && FPropInfo->HasSetter(); }

// The type whose bounds a property reports: its own for integers, chars and
// enumerations, the element type for sets; none for the other kinds.
const TTypeInfo* TProperty::BoundsType() const {
  switch (Kind()) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkWChar:
      return PropType();
    case tkSet:
      return CompType();
    default:
      return nullptr;
  }
}

int64_t TProperty::MinValue() const {
  const TTypeInfo* t = BoundsType();
  // Kinds without bounds report 0 for both limits.
  return t ? t->MinValue() : 0;
}

int64_t TProperty::MaxValue() const {
  const TTypeInfo* t = BoundsType();
  return t ? t->MaxValue() : 0;
}

const TTypeInfo* TProperty::CompType() const {
  const TTypeInfo* t = PropType();
  return t && t->Kind() == tkSet ? t->CompType() : nullptr;
}

std::string TProperty::EnumName(int64_t ordinal) const {
  if (Kind() != tkEnumeration) return "";
  return GetEnumName(*PropType(), ordinal);
}

int64_t TProperty::EnumValue(const std::string& text) const {
  if (Kind() != tkEnumeration) return 0;
  return GetEnumValue(*PropType(), text);
}

bool TProperty::AcceptsType(const TClassInfo* classType) const {
  const TClassInfo* own = ClassOf(PropType());
  // Accepts a class that derives from the property's class, i.e. a value it could hold;
  // TypeInheritsFrom checks the opposite direction.
  return own && classType && classType->InheritsFrom(*own);
}

bool TProperty::AcceptsComponent(const TComponent* component) const {
  return component && AcceptsType(&component->ClassInfo());
}

bool TProperty::TypeInheritsFrom(const TClassInfo* classType) const {
  const TClassInfo* own = ClassOf(PropType());
  return own && classType && own->InheritsFrom(*classType);
}

// Compares type-info pointers, not names.
bool TProperty::HasSameType(const TProperty* other) const { return other && other->TypeData() == TypeData(); }

// ---------------------------------------------------------------- typed access

int64_t TProperty::GetAsOrdinal() const {
  const TTypeKind k = Kind();
  // A set element's kind is that of the Boolean type, so it reads 1 when its bit in the parent set
  // is set, and 0 otherwise.
  if (IsSetElement()) return k == tkEnumeration && GetAsBoolean() ? 1 : 0;
  if (FCustom) {
    // A custom property has no accessor of its own: its ordinal is its text.
    std::string text;
    if (FCustom->GetValue) FCustom->GetValue(FInstance, const_cast<TProperty*>(this), text);
    // Text that is not a number reads as 0; enumerations are looked up by name.
    if (k == tkEnumeration) return GetEnumValue(*PropType(), text);
    int64_t v = 0;
    return ParseIntegerText(text, v) ? v : 0;
  }
  switch (k) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkSet:
    case tkWChar:
      return GetOrdProp(FInstance, FPropInfo);
    case tkClass:
      // An object reads as its address.
      return int64_t(reinterpret_cast<intptr_t>(GetObjectProp(FInstance, FPropInfo)));
    default:
      return 0;
  }
}

void TProperty::SetAsOrdinal(int64_t value) {
  const TTypeKind k = Kind();
  if (IsSetElement()) {
    // A set element writes through its parent set, not through an accessor of its own.
    if (k == tkEnumeration) SetAsBoolean(value != 0);
    return;
  }
  if (FCustom) {
    if (FCustom->SetValue)
      FCustom->SetValue(FInstance, this, k == tkEnumeration ? GetEnumName(*PropType(), value) : IntToStr(value));
    return;
  }
  switch (k) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkSet:
    case tkWChar:
      SetOrdProp(FInstance, FPropInfo, value);
      return;
    default:
      // A number never becomes an object reference.
      return;
  }
}

char TProperty::GetAsChar() const {
  const TTypeKind k = Kind();
  // Only the low byte is kept; e.g. a wide char 0x263A reads as 0x3A.
  return (k == tkChar || k == tkWChar) ? char(GetAsOrdinal() & 0xFF) : '\0';
}

void TProperty::SetAsChar(char value) {
  const TTypeKind k = Kind();
  // The cast through uint8_t keeps chars above 127 from sign-extending into a negative ordinal.
  if (k == tkChar || k == tkWChar) SetAsOrdinal(uint8_t(value));
}

long double TProperty::GetAsFloat() const {
  if (Kind() != tkFloat || !FPropInfo) return 0;
  return GetFloatProp(FInstance, FPropInfo);
}

void TProperty::SetAsFloat(long double value) {
  if (Kind() == tkFloat && FPropInfo) SetFloatProp(FInstance, FPropInfo, value);
}

TMethod TProperty::GetAsMethod() const {
  if (Kind() != tkMethod || !FPropInfo) return TMethod();
  return GetMethodProp(FInstance, FPropInfo);
}

void TProperty::SetAsMethod(const TMethod& value) {
  if (Kind() == tkMethod && FPropInfo) SetMethodProp(FInstance, FPropInfo, value);
}

TObject* TProperty::GetAsObject() const {
  // A custom property's text is never taken as an address.
  if (Kind() != tkClass || !FPropInfo) return nullptr;
  return GetObjectProp(FInstance, FPropInfo);
}

void TProperty::SetAsObject(TObject* value) {
  if (Kind() == tkClass && FPropInfo) SetObjectProp(FInstance, FPropInfo, value);
}

int64_t TProperty::ParentSetBits() const {
  TProperty* parent = Parent();
  return parent ? parent->GetAsOrdinal() : 0;
}

bool TProperty::GetAsBoolean() const {
  if (IsSetElement()) {
    TProperty* parent = Parent();
    if (!parent || parent->Kind() != tkSet) return false;
    const int k = ElementIndex();
    // Bit k counts from the set's lowest element. An index of 64 or more reads false, because the
    // set is held in 64 bits.
    return k >= 0 && k < 64 && ((uint64_t(ParentSetBits()) >> k) & 1) != 0;
  }
  return GetAsOrdinal() != 0;
}

void TProperty::SetAsBoolean(bool value) {
  if (IsSetElement()) {
    TProperty* parent = Parent();
    const int k = ElementIndex();
    if (!parent || parent->Kind() != tkSet || k < 0 || k >= 64) return;
    // A read-modify-write of the whole parent set; e.g. with bits 0b101, clearing k = 2 writes
    // 0b001 back through the parent.
    uint64_t bits = uint64_t(ParentSetBits());
    if (value) bits |= uint64_t(1) << k;
    else bits &= ~(uint64_t(1) << k);
    parent->SetAsOrdinal(int64_t(bits));
    return;
  }
  SetAsOrdinal(value ? 1 : 0);
}

// ---------------------------------------------------------------- values as text

std::string TProperty::GetValue() {
  // A custom property answers only through its getter; with no getter its value is empty.
  if (FCustom) {
    std::string value;
    if (FCustom->GetValue) FCustom->GetValue(FInstance, this, value);
    return value;
  }
  if (IsSetElement()) {
    TProperty* parent = Parent();
    if (!parent || parent->Kind() != tkSet) return "";
    return GetAsBoolean() ? "True" : "False";
  }
  const TTypeInfo* type = PropType();
  switch (Kind()) {
    case tkInteger: {
      const int64_t v = GetAsOrdinal();
      // These special integer types are recognised by type-info identity, not by name.
      if (type == &TypeInfoCursor()) return CursorToString(TCursor(v));
      if (type == &TypeInfoColor()) return ColorToString(int32_t(v));
      if (type == &TypeInfoShortCut()) {
        const std::string text = ShortCutToText(TShortCut(v));
        // A shortcut with no text, such as 0, shows as "(None)".
        return text.empty() ? "(None)" : text;
      }
      if (type == &TypeInfoFontCharset()) return CharsetToString(int(v));
      return IntToStr(v);
    }
    case tkChar:
    case tkWChar:
      return std::string(1, char(GetAsOrdinal() & 0xFF));
    case tkEnumeration:
      return GetEnumName(*type, GetAsOrdinal());
    case tkFloat:
      return FloatToStr(GetAsFloat());
    case tkString:
    case tkLString:
    case tkWString:
      return GetStrProp(FInstance, FPropInfo);
    case tkSet: {
      const int64_t bits = GetAsOrdinal();
      const int64_t lo = MinValue(), hi = MaxValue();
      std::string r;
      // Walks the element range but stops after 64 bits. For example, elements lo..lo+3 with bits
      // 0b1010 give the names of lo+1 and lo+3 in brackets.
      for (int64_t k = 0; k <= hi - lo && k < 64; ++k) {
        if (!((uint64_t(bits) >> k) & 1)) continue;
        if (!r.empty()) r += ',';
        r += GetEnumName(*CompType(), lo + k);
      }
      return "[" + r + "]";
    }
    case tkClass: {
      TObject* obj = GetAsObject();
      // A component reference shows its name, or an empty string when nil. Any other object shows
      // its address in decimal.
      if (IsComponentClass(ClassOf(type))) {
        auto* comp = dynamic_cast<TComponent*>(obj);
        return comp ? comp->Name() : "";
      }
      return IntToStr(int64_t(reinterpret_cast<intptr_t>(obj)));
    }
    case tkMethod: {
      if (!FRoot) return "";
      const TMethod m = GetAsMethod();
      if (!m.Assigned()) return "";
      // The method's name is looked up by its code address in the root's class; with no root, or
      // no assigned method, the value is empty.
      return FRoot->ClassInfo().MethodName(m.Code());
    }
    default:
      return "";
  }
}

std::string TProperty::GetDisplayValue() {
  if (Kind() != tkClass) return GetValue();
  TObject* obj = GetAsObject();
  if (!obj) return "";
  // The menu-item test runs before the component test, so a menu item shows "(Menu)" rather than
  // its name.
  if (IsMenuItemClass(&obj->ClassInfo())) return "(Menu)";
  if (auto* comp = dynamic_cast<TComponent*>(obj)) return comp->Name();
  if (IsEmptyGraphic(obj)) return "(None)";
  return "(" + obj->ClassName() + ")";
}

void TProperty::GetValues(TStrings* values) {
  if (!values) return;
  // Clears first, so a kind with no list of choices leaves values empty.
  values->Clear();
  const TTypeInfo* type = PropType();
  const auto add = [values](const std::string& s) { values->Add(s); };
  switch (Kind()) {
    case tkInteger:
      if (type == &TypeInfoColor()) GetStandardColorValues(add);
      else if (type == &TypeInfoCursor()) GetCursorValues(add);
      else if (type == &TypeInfoFontCharset()) GetCharsetValues(add);
      else if (type == &TypeInfoShortCut()) GetShortCutValues(add);
      return;
    case tkEnumeration:
      // Lists every ordinal from the lowest to the highest, inclusive.
      for (int64_t v = MinValue(); v <= MaxValue(); ++v) values->Add(GetEnumName(*type, v));
      return;
    case tkString:
    case tkLString:
    case tkWString:
      if (type == &TypeInfoFontName()) {
        for (const std::string& f : Screen->Fonts()) values->Add(f);
      }
      return;
    case tkClass:
      if (!FRoot) return;
      // Offers only the root's named components whose class the property accepts.
      for (int i = 0; i < FRoot->ComponentCount(); ++i) {
        TComponent* c = FRoot->Components(i);
        if (!c->Name().empty() && AcceptsComponent(c)) values->Add(c->Name());
      }
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------- TPropertyList

TPropertyList::TPropertyList(TProperty* parentProperty) : FParentProperty(parentProperty) {}

TPropertyList::~TPropertyList() = default;

std::unique_ptr<TProperty> TPropertyList::CreateProperty(const TPropInfo* propInfo,
                                                         const TCustomPropertyRecord* custom) {
  // New properties take the list's current root and instance.
  return TProperty::Create<TProperty>(this, FRoot, FInstance, propInfo, custom);
}

void TPropertyList::AddSetElements(TProperty* setProperty) {
  const int64_t lo = setProperty->MinValue(), hi = setProperty->MaxValue();
  // One element per value of the set, capped at 64 to match the bit width GetAsBoolean reads.
  for (int64_t v = lo; v <= hi && v - lo < 64; ++v)
    Add(TProperty::Create<TProperty>(this, nullptr, nullptr, nullptr, nullptr));
}

TProperty* TPropertyList::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[size_t(index)].get();
}

TPropertyList* TPropertyList::ParentList() const { return FParentProperty ? FParentProperty->OwnerList() : nullptr; }

int TPropertyList::Level() const {
  int n = 0;
  for (TPropertyList* l = ParentList(); l; l = l->ParentList()) ++n;
  return n;
}

void TPropertyList::SetRoot(TComponent* value) {
  // An unchanged root skips the rebuild.
  if (value == FRoot) return;
  FRoot = value;
  Update();
}

void TPropertyList::SetInstance(TObject* value) {
  // An unchanged instance skips the rebuild.
  if (value == FInstance) return;
  FInstance = value;
  Update();
}

void TPropertyList::Clear() { FItems.clear(); }

void TPropertyList::Add(std::unique_ptr<TProperty> property) { FItems.push_back(std::move(property)); }

void TPropertyList::Update() {
  // Rebuilding drops every existing property, so any TProperty pointer held from before becomes
  // invalid.
  Clear();
  if (!FInstance) return;
  const TClassInfo& cls = FInstance->ClassInfo();
  std::vector<const TPropInfo*> props = cls.GetPropList(tkAny);
  std::stable_sort(props.begin(), props.end(),
                   [](const TPropInfo* a, const TPropInfo* b) { return CompareText(a->Name(), b->Name()) < 0; });
  const bool topLevel = FParentProperty == nullptr;
  for (const TPropInfo* info : props) {
    // Custom records apply only at the top level; a matching record replaces the published
    // property of the same name.
    const TCustomPropertyRecord* custom =
        topLevel ? FindCustomProperty(CustomProperties(), &cls, info->Name()) : nullptr;
    std::unique_ptr<TProperty> p = custom ? CreateProperty(nullptr, custom) : CreateProperty(info, nullptr);
    if (Filter(p.get())) Add(std::move(p));
  }
  // Records naming no published property are added afterwards. A name already in the list is
  // skipped, so a record does not appear twice.
  if (topLevel) {
    const TCustomPropertiesList& registry = CustomProperties();
    for (int i = 0; i < registry.Count(); ++i) {
      const std::string& name = registry.Items(i)->Name;
      if (FindProperty(name)) continue;
      if (const TCustomPropertyRecord* custom = FindCustomProperty(registry, &cls, name)) {
        std::unique_ptr<TProperty> p = CreateProperty(nullptr, custom);
        if (Filter(p.get())) Add(std::move(p));
      }
    }
  }
  // The final order comes from Compare, which a derived list can replace; the earlier stable_sort
  // only fixes the order in which properties are added.
  Sort();
}

int TPropertyList::Compare(TProperty* a, TProperty* b) {
  // Only the top-level list compares, with a case-sensitive CompareStr. Nested lists defer to it,
  // so the whole tree follows one comparer.
  if (Level() == 0) return CompareStr(a->Name(), b->Name());
  return ParentList()->Compare(a, b);
}

bool TPropertyList::Filter(TProperty*) { return true; }

TItemInspectorFactory TPropertyList::ItemInspectorFactory(bool Customize) const {
  // Asks up the chain of lists; the top-level list answers with an empty factory unless a derived
  // list overrides this.
  return FParentProperty && FParentProperty->OwnerList() ? FParentProperty->OwnerList()->ItemInspectorFactory(Customize)
                                                         : TItemInspectorFactory();
}

void TPropertyList::Sort() {
  // A list with fewer than two items is left as it is.
  if (Count() > 1) QuickSort(0, Count() - 1);
}

// The classic in-place quicksort with the middle element as pivot (not stable).
// The scans stop at the ends of the range: a comparer that is no order (a host's
// handler answering a constant) must not walk them out of the list.
void TPropertyList::QuickSort(int left, int right) {
  int i = left;
  do {
    i = left;
    int j = right;
    // The pivot is held as a pointer, not an index, so swaps that move it still compare against
    // the same property.
    TProperty* pivot = FItems[size_t((left + right) / 2)].get();
    do {
      while (i < right && Compare(FItems[size_t(i)].get(), pivot) < 0) ++i;
      while (j > left && Compare(FItems[size_t(j)].get(), pivot) > 0) --j;
      if (i <= j) {
        std::swap(FItems[size_t(i)], FItems[size_t(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    // Recurses into the left part and loops on the right part, so only one side adds stack depth
    // per round.
    if (left < j) QuickSort(left, j);
    left = i;
  } while (i < right);
}

int TPropertyList::IndexOf(const TProperty* property) const {
  for (int i = 0; i < Count(); ++i) {
    // Matches by pointer identity.
    if (FItems[size_t(i)].get() == property) return i;
  }
  return -1;
}

int TPropertyList::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    // The match is exact and case-sensitive, unlike FindCustomProperty.
    if (FItems[size_t(i)]->Name() == name) return i;
  }
  return -1;
}

// Resolves a dotted path one segment at a time through child lists, e.g. "Font.Size" finds Font,
// then Size in its list. An empty path or segment, or an unknown name, gives null.
TProperty* TPropertyList::FindProperty(const std::string& path) const {
  if (path.empty()) return nullptr;
  const size_t dot = path.find('.');
  const std::string first = path.substr(0, dot);
  const int index = IndexOfName(first);
  if (index < 0) return nullptr;
  TProperty* p = Items(index);
  if (dot == std::string::npos) return p;
  return p->PropertyList()->FindProperty(path.substr(dot + 1));
}
