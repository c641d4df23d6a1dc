// The property registry: type records, class descriptions and property access.
#include "types/TypInfo.h"

#include <map>
#include <mutex>

#include "components/Components.h"

namespace {

// ASCII only: bytes outside A..Z, including non-ASCII ones, are returned unchanged.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
// Identifiers compare without regard to ASCII case, as the class names, property
// names and enumeration names of the streamed forms always did.
bool SameText(const std::string& a, const std::string& b) {
  // Unequal lengths differ at once. Otherwise bytes compare after ASCII lowering, so "Caption"
  // matches "CAPTION", but non-ASCII letters must match byte for byte.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// Builds the class registry keys, so RegisterClass, UnRegisterClass and GetClass agree regardless
// of case.
std::string LowerText(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = LowerAscii(c);
  return r;
}

// Type records are created once and kept until the process ends; a heap list that
// is never destroyed keeps them valid for static destructors of other units too.
std::mutex& TypeMutex() {
  // One mutex guards TypeStore and the class-record map in TTypeInfo::Class. It is not recursive,
  // so StoreType must not be called while it is held.
  static std::mutex m;
  return m;
}
std::vector<std::unique_ptr<TTypeInfo>>& TypeStore() {
  // The vector holds unique_ptrs, so growing it moves only the pointers and every TTypeInfo keeps
  // its address; callers hold references into it.
  static auto* store = new std::vector<std::unique_ptr<TTypeInfo>>();
  return *store;
}

const TPropInfo& RequireProp(const TObject* instance, const std::string& name) {
  // Unlike the helper of the same name in PropText.cpp, this one checks for a null instance itself
  // and reports it as an unknown property.
  if (!instance) throw EPropertyError("Unknown property: '" + name + "'");
  const TPropInfo* p = instance->ClassInfo().GetPropInfo(name);
  if (!p) throw EPropertyError("Unknown property: '" + name + "'");
  return *p;
}

TObject& Mutable(const TObject* instance) {
  // Property accessors take a non-const TObject&, so getters on a const instance go through this
  // cast; a null instance throws here before any accessor runs.
  if (!instance) throw EPropertyError("Property access on a nil object");
  return const_cast<TObject&>(*instance);
}

[[noreturn]] void WrongKind(const TPropInfo* prop) {
  // A null prop is named "?" in the message.
  throw EPropertyError("Property " + (prop ? prop->Name() : std::string("?")) + " has another type");
}
[[noreturn]] void ReadOnlyProp(const TPropInfo* prop) {
  // Unlike WrongKind, this needs a non-null prop; each caller has already passed the null check
  // that ends in WrongKind.
  throw EPropertyError("Property " + prop->Name() + " is read-only");
}

}  // namespace


// ---------------------------------------------------------------- TTypeInfo

std::string TTypeInfo::Name() const {
  // Class records have no FName of their own; their name comes from the class info each time it is
  // asked for.
  if (FKind == tkClass) {
    if (const TClassInfo* c = ClassType()) return c->Name();
  }
  return FName;
}

// The getter is called on every use, so the class info does not have to exist yet when the type
// record is made.
const TClassInfo* TTypeInfo::ClassType() const { return FClassGetter ? &FClassGetter() : nullptr; }

// Takes the mutex itself, then returns a reference to the stored record, which stays valid for the
// life of the process.
static TTypeInfo& StoreType(std::unique_ptr<TTypeInfo> t) {
  std::lock_guard<std::mutex> lock(TypeMutex());
  TypeStore().push_back(std::move(t));
  return *TypeStore().back();
}

// The constructor is private; this helper is a member so that make_unique is not needed.
const TTypeInfo& TTypeInfo::Ordinal(TTypeKind kind, const std::string& name, TOrdType ordType, int64_t minValue,
                                    int64_t maxValue) {
  // Every call makes a new record, even for a name already used. The TypeInfo functions below keep
  // one record per type in a function-local static, and that is what lets GetPropValue and
  // SetPropValue compare records by address.
  std::unique_ptr<TTypeInfo> t(new TTypeInfo());
  t->FKind = kind;
  t->FName = name;
  t->FOrdType = ordType;
  t->FMinValue = minValue;
  t->FMaxValue = maxValue;
  return StoreType(std::move(t));
}

const TTypeInfo& TTypeInfo::Enumeration(const std::string& name, std::initializer_list<const char*> names) {
  std::vector<std::string> v;
  for (const char* n : names) v.emplace_back(n);
  return Enumeration(name, v);
}

const TTypeInfo& TTypeInfo::Enumeration(const std::string& name, const std::vector<std::string>& names) {
  std::unique_ptr<TTypeInfo> t(new TTypeInfo());
  t->FKind = tkEnumeration;
  t->FName = name;
  // The storage width follows the name count: 2 names give otUByte, 300 give otUWord, and more
  // than 65536 give otULong.
  t->FOrdType = names.size() <= 256 ? otUByte : names.size() <= 65536 ? otUWord : otULong;
  t->FMinValue = 0;
  // Values run from 0 to count-1; an empty list leaves MaxValue at -1.
  t->FMaxValue = int64_t(names.size()) - 1;
  t->FEnumNames = names;
  return StoreType(std::move(t));
}

const TTypeInfo& TTypeInfo::Set(const std::string& name, const TTypeInfo& element) {
  // A set is one 64-bit mask, so element types spanning 65 or more values (MaxValue - MinValue >=
  // 64) are rejected, as are non-ordinals and sets of sets.
  if (!element.IsOrdinal() || element.Kind() == tkSet || element.MaxValue() - element.MinValue() >= 64)
    throw EPropertyError("Set " + name + " needs an ordinal element type of at most 64 values");
  std::unique_ptr<TTypeInfo> t(new TTypeInfo());
  t->FKind = tkSet;
  t->FName = name;
  const int64_t count = element.MaxValue() - element.MinValue() + 1;
  // Width from element count: 3 elements give otUByte, 12 give otUWord, 20 give otULong and 40
  // give otSQWord.
  t->FOrdType = count <= 8 ? otUByte : count <= 16 ? otUWord : count <= 32 ? otULong : otSQWord;
  // The set takes its element's bounds; the element record itself is kept by address in FCompType,
  // which ElementTypeOf in PropText.cpp follows.
  t->FMinValue = element.MinValue();
  t->FMaxValue = element.MaxValue();
  t->FCompType = &element;
  return StoreType(std::move(t));
}

const TTypeInfo& TTypeInfo::Float(const std::string& name, TFloatType floatType) {
  std::unique_ptr<TTypeInfo> t(new TTypeInfo());
  t->FKind = tkFloat;
  t->FName = name;
  t->FFloatType = floatType;
  return StoreType(std::move(t));
}

const TTypeInfo& TTypeInfo::String(const std::string& name, TTypeKind kind) {
  std::unique_ptr<TTypeInfo> t(new TTypeInfo());
  t->FKind = kind;
  // kind is stored as given and is not checked to be a string kind.
  t->FName = name;
  return StoreType(std::move(t));
}

const TTypeInfo& TTypeInfo::Method(const std::string& name, const std::string& paramText) {
  std::unique_ptr<TTypeInfo> t(new TTypeInfo());
  t->FKind = tkMethod;
  t->FName = name;
  // paramText is kept as plain text and not parsed here.
  t->FParamText = paramText;
  return StoreType(std::move(t));
}

const TTypeInfo& TTypeInfo::Class(const TClassInfo& (*classInfo)()) {
  // One record per class, however many properties refer to it, so that type
  // records can be compared by address.
  static auto* byGetter = new std::map<const TClassInfo& (*)(), const TTypeInfo*>();
  {
    std::lock_guard<std::mutex> lock(TypeMutex());
    // The first lookup is made under the mutex. The record is then built and stored with the mutex
    // released, because StoreType locks the same non-recursive mutex.
    auto it = byGetter->find(classInfo);
    if (it != byGetter->end()) return *it->second;
  }
  std::unique_ptr<TTypeInfo> t(new TTypeInfo());
  t->FKind = tkClass;
  t->FClassGetter = classInfo;
  const TTypeInfo& stored = StoreType(std::move(t));
  std::lock_guard<std::mutex> lock(TypeMutex());
  // If another thread added the same getter in between, emplace keeps that entry and its record is
  // returned, while the record just stored stays in TypeStore unreferenced. Either way every
  // caller gets one record per getter.
  auto [it, inserted] = byGetter->emplace(classInfo, &stored);
  return *it->second;
}

const TTypeInfo& TypeInfoInteger() {
  // Function-local statics are initialised once, even with concurrent callers, so each call
  // returns the same record.
  static const TTypeInfo& t = TTypeInfo::Ordinal(tkInteger, "Integer", otSLong, INT32_MIN, INT32_MAX);
  return t;
}
const TTypeInfo& TypeInfoCardinal() {
  static const TTypeInfo& t = TTypeInfo::Ordinal(tkInteger, "Cardinal", otULong, 0, UINT32_MAX);
  return t;
}
const TTypeInfo& TypeInfoShortInt() {
  static const TTypeInfo& t = TTypeInfo::Ordinal(tkInteger, "ShortInt", otSByte, INT8_MIN, INT8_MAX);
  return t;
}
const TTypeInfo& TypeInfoSmallInt() {
  static const TTypeInfo& t = TTypeInfo::Ordinal(tkInteger, "SmallInt", otSWord, INT16_MIN, INT16_MAX);
  return t;
}
const TTypeInfo& TypeInfoByte() {
  static const TTypeInfo& t = TTypeInfo::Ordinal(tkInteger, "Byte", otUByte, 0, UINT8_MAX);
  return t;
}
const TTypeInfo& TypeInfoWord() {
  static const TTypeInfo& t = TTypeInfo::Ordinal(tkInteger, "Word", otUWord, 0, UINT16_MAX);
  return t;
}
const TTypeInfo& TypeInfoInt64() {
  static const TTypeInfo& t = TTypeInfo::Ordinal(tkInt64, "Int64", otSQWord, INT64_MIN, INT64_MAX);
  return t;
}
const TTypeInfo& TypeInfoChar() {
  static const TTypeInfo& t = TTypeInfo::Ordinal(tkChar, "Char", otUByte, 0, 255);
  return t;
}
const TTypeInfo& TypeInfoBoolean() {
  static const TTypeInfo& t = TTypeInfo::Enumeration("Boolean", {"False", "True"});
  return t;
}
const TTypeInfo& TypeInfoSingle() {
  static const TTypeInfo& t = TTypeInfo::Float("Single", ftSingle);
  return t;
}
const TTypeInfo& TypeInfoDouble() {
  static const TTypeInfo& t = TTypeInfo::Float("Double", ftDouble);
  return t;
}
const TTypeInfo& TypeInfoExtended() {
  static const TTypeInfo& t = TTypeInfo::Float("Extended", ftExtended);
  return t;
}
const TTypeInfo& TypeInfoDateTime() {
  // Same float type as Double but a separate record, so code comparing records by address can tell
  // dates from plain doubles.
  static const TTypeInfo& t = TTypeInfo::Float("TDateTime", ftDouble);
  return t;
}
const TTypeInfo& TypeInfoString() {
  static const TTypeInfo& t = TTypeInfo::String("string", tkLString);
  return t;
}
const TTypeInfo& TypeInfoFontName() {
  // Kept apart from the "string" record in the same way, so the two can be told apart by address.
  static const TTypeInfo& t = TTypeInfo::String("TFontName", tkLString);
  return t;
}
const TTypeInfo& TypeInfoColor() {
  // Same kind and range as Integer but its own record; GetPropValue and SetPropValue look for this
  // address to use colour identifiers.
  static const TTypeInfo& t = TTypeInfo::Ordinal(tkInteger, "TColor", otSLong, INT32_MIN, INT32_MAX);
  return t;
}
const TTypeInfo& TypeInfoCursor() {
  static const TTypeInfo& t = TTypeInfo::Ordinal(tkInteger, "TCursor", otSWord, INT16_MIN, INT16_MAX);
  return t;
}
const TTypeInfo& TypeInfoFontCharset() {
  // The range 0..255 matches what StringToCharset accepts.
  static const TTypeInfo& t = TTypeInfo::Ordinal(tkInteger, "TFontCharset", otUByte, 0, 255);
  return t;
}
const TTypeInfo& TypeInfoShortCut() {
  // Shortcut values fill all 16 bits: the key byte plus the modifier bits 0x2000, 0x4000 and
  // 0x8000.
  static const TTypeInfo& t = TTypeInfo::Ordinal(tkInteger, "TShortCut", otUWord, 0, 65535);
  return t;
}
const TTypeInfo& TypeInfoNotifyEvent() {
  static const TTypeInfo& t = TTypeInfo::Method("TNotifyEvent", "(Sender: TObject)");
  return t;
}
const TTypeInfo& TypeInfoMethod() {
  static const TTypeInfo& t = TTypeInfo::Method("TMethod", "");
  return t;
}

// ---------------------------------------------------------------- TPropInfo

bool TPropInfo::IsStored(const TObject* instance) const {
  // A property marked not stored is never stored. Otherwise the stored function decides when there
  // is one and an instance is given; with no instance the answer is true.
  if (!FStored) return false;
  if (FStoredFunc && instance) return FStoredFunc(Mutable(instance));
  return true;
}

// ---------------------------------------------------------------- TClassInfo

namespace {
std::mutex& ClassMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, const TClassInfo*>& ClassRegistry() {
  // Heap-allocated and never freed, like TypeStore, so the TClassInfo destructor can still reach
  // it during static destruction.
  static auto* reg = new std::map<std::string, const TClassInfo*>();
  return *reg;
}
}  // namespace

// A derived class starts with copies of its parent's property and method lists, in the parent's
// order. The copy is made once, so the parent needs all its properties and methods before a
// derived class info is built.
TClassInfo::TClassInfo(std::string name, const TClassInfo* parent) : FName(std::move(name)), FParent(parent) {
  if (parent) {
    FProps = parent->FProps;
    FMethods = parent->FMethods;
  }
}

TClassInfo::TClassInfo(TClassInfo&& other) noexcept
    : FName(std::move(other.FName)),
      FParent(other.FParent),
      FOwnProps(std::move(other.FOwnProps)),
      FProps(std::move(other.FProps)),
      FFactory(std::move(other.FFactory)),
      FOwnMethods(std::move(other.FOwnMethods)),
      FMethods(std::move(other.FMethods)) {
  // Owned properties and methods are pointed at the new object, since AddProp's duplicate check
  // compares FDeclaringClass with this. The TPropInfo objects themselves do not move, so FProps
  // stays valid.
  for (auto& p : FOwnProps) p->FDeclaringClass = this;
  for (auto& m : FOwnMethods) m->FDeclaringClass = this;
}

TClassInfo::~TClassInfo() {
  // A class info that goes away must not stay findable by name.
  std::lock_guard<std::mutex> lock(ClassMutex());
  auto& reg = ClassRegistry();
  // Every entry pointing here is erased, under whatever name it was registered.
  for (auto it = reg.begin(); it != reg.end();) {
    if (it->second == this) it = reg.erase(it);
    else ++it;
  }
}

TPropInfo& TClassInfo::AddProp(std::unique_ptr<TPropInfo> prop) {
  prop->FDeclaringClass = this;
  TPropInfo* raw = prop.get();
  FOwnProps.push_back(std::move(prop));
  // A redeclared property (new default, new accessors) keeps its ancestor's place.
  for (size_t i = 0; i < FProps.size(); ++i) {
    // Example: with inherited [Name, Left, Top], a redeclared Left replaces entry 1 and gets
    // FNameIndex 1, while a new Width is appended as index 3.
    if (SameText(FProps[i]->Name(), raw->Name())) {
      // Only a second declaration of the same name within this class is an error; an ancestor's
      // entry is simply replaced.
      if (FProps[i]->FDeclaringClass == this) throw EPropertyError("Duplicate property " + raw->Name() + " in " + FName);
      raw->FNameIndex = int(i);
      FProps[i] = raw;
      return *raw;
    }
  }
  raw->FNameIndex = int(FProps.size());
  FProps.push_back(raw);
  return *raw;
}

void TClassInfo::AddMethod(std::unique_ptr<TMethodInfo> method) {
  method->FDeclaringClass = this;
  const TMethodInfo* raw = method.get();
  // Duplicates are checked among this class's own methods only; inherited ones are hidden below
  // instead.
  for (const auto& own : FOwnMethods) {
    if (SameText(own->Name(), raw->Name())) throw EPropertyError("Duplicate method " + raw->Name() + " in " + FName);
  }
  FOwnMethods.push_back(std::move(method));
  // A method of the same name in an ancestor is hidden by the new one.
  for (auto& m : FMethods) {
    if (SameText(m->Name(), raw->Name())) {
      // The hidden method is replaced in place and keeps its position in the list.
      m = raw;
      return;
    }
  }
  FMethods.push_back(raw);
}

const TMethodInfo* TClassInfo::MethodAddress(const std::string& name) const {
  // Matches case-insensitively; hidden methods were replaced in FMethods, so the nearest
  // declaration is found.
  for (const TMethodInfo* m : FMethods) {
    if (SameText(m->Name(), name)) return m;
  }
  return nullptr;
}

std::string TClassInfo::MethodName(const TMethodInfo* code) const {
  if (!code) return "";
  for (const TMethodInfo* m : FMethods) {
    // Matches by identity, so a method hidden in this class, or one from an unrelated class, gives
    // "".
    if (m == code) return m->Name();
  }
  return "";
}

bool TClassInfo::InheritsFrom(const TClassInfo& ancestor) const {
  // Walks the parent chain starting with this class, so a class inherits from itself.
  for (const TClassInfo* c = this; c; c = c->FParent) {
    if (c == &ancestor) return true;
  }
  return false;
}

std::vector<const TPropInfo*> TClassInfo::GetPropList(TTypeKinds kinds) const {
  std::vector<const TPropInfo*> r;
  for (const TPropInfo* p : FProps) {
    // kinds is a bitmask tested against TypeKindBit of each property's kind; the result keeps
    // FProps order, inherited properties first.
    if (kinds & TypeKindBit(p->Kind())) r.push_back(p);
  }
  return r;
}

const TPropInfo* TClassInfo::GetPropInfo(const std::string& name) const {
  for (const TPropInfo* p : FProps) {
    // Matches case-insensitively; a redeclared property is found as its newest declaration, in its
    // ancestor's place.
    if (SameText(p->Name(), name)) return p;
  }
  return nullptr;
}

std::unique_ptr<TObject> TClassInfo::CreateInstance(TComponent* owner) const {
  // A class info without a factory cannot create objects.
  if (!FFactory) throw EInvalidOperation("Cannot create an instance of " + FName);
  return FFactory(owner);
}

void RegisterClass(const TClassInfo& cls) {
  std::lock_guard<std::mutex> lock(ClassMutex());
  // Keyed by the lower-cased name; registering a second class of the same name replaces the first.
  ClassRegistry()[LowerText(cls.Name())] = &cls;
}

void UnRegisterClass(const TClassInfo& cls) {
  std::lock_guard<std::mutex> lock(ClassMutex());
  auto& reg = ClassRegistry();
  auto it = reg.find(LowerText(cls.Name()));
  // Erases only when the entry still points to this class, so a class replaced under its name
  // leaves the newer one registered.
  if (it != reg.end() && it->second == &cls) reg.erase(it);
}

const TClassInfo* GetClass(const std::string& name) {
  std::lock_guard<std::mutex> lock(ClassMutex());
  auto& reg = ClassRegistry();
  auto it = reg.find(LowerText(name));
  return it == reg.end() ? nullptr : it->second;
}

const TClassInfo& FindClass(const std::string& name) {
  // GetClass returns null for unknown names; this variant throws EClassNotFound instead.
  if (const TClassInfo* c = GetClass(name)) return *c;
  throw EClassNotFound("Class " + name + " not found");
}

// ---------------------------------------------------------------- property access

const TPropInfo* GetPropInfo(const TObject* instance, const std::string& name) {
  // A null instance gives null rather than throwing.
  return instance ? instance->ClassInfo().GetPropInfo(name) : nullptr;
}

bool IsPublishedProp(const TObject* instance, const std::string& name) {
  return GetPropInfo(instance, name) != nullptr;
}

TTypeKind PropType(const TObject* instance, const std::string& name) { return RequireProp(instance, name).Kind(); }

int64_t GetOrdProp(const TObject* instance, const TPropInfo* prop) {
  // A property counts as ordinal exactly when it has an ordinal getter; a null prop or any other
  // kind throws "has another type".
  if (!prop || !prop->FGetOrd) WrongKind(prop);
  return prop->FGetOrd(Mutable(instance));
}

void SetOrdProp(TObject* instance, const TPropInfo* prop, int64_t value) {
  if (!prop || !prop->FGetOrd) WrongKind(prop);
  // Once the kind is confirmed, a missing setter marks the property read-only. The float, string,
  // object and method accessors below follow the same two checks with their own getter and setter.
  if (!prop->FSetOrd) ReadOnlyProp(prop);
  prop->FSetOrd(Mutable(instance), value);
}

long double GetFloatProp(const TObject* instance, const TPropInfo* prop) {
  if (!prop || !prop->FGetFloat) WrongKind(prop);
  return prop->FGetFloat(Mutable(instance));
}

void SetFloatProp(TObject* instance, const TPropInfo* prop, long double value) {
  if (!prop || !prop->FGetFloat) WrongKind(prop);
  if (!prop->FSetFloat) ReadOnlyProp(prop);
  prop->FSetFloat(Mutable(instance), value);
}

std::string GetStrProp(const TObject* instance, const TPropInfo* prop) {
  if (!prop || !prop->FGetStr) WrongKind(prop);
  return prop->FGetStr(Mutable(instance));
}

void SetStrProp(TObject* instance, const TPropInfo* prop, const std::string& value) {
  if (!prop || !prop->FGetStr) WrongKind(prop);
  if (!prop->FSetStr) ReadOnlyProp(prop);
  prop->FSetStr(Mutable(instance), value);
}

TObject* GetObjectProp(const TObject* instance, const TPropInfo* prop) {
  if (!prop || !prop->FGetObj) WrongKind(prop);
  return prop->FGetObj(Mutable(instance));
}

void SetObjectProp(TObject* instance, const TPropInfo* prop, TObject* value) {
  if (!prop || !prop->FGetObj) WrongKind(prop);
  if (!prop->FSetObj) ReadOnlyProp(prop);
  prop->FSetObj(Mutable(instance), value);
}

TMethod GetMethodProp(const TObject* instance, const TPropInfo* prop) {
  if (!prop || !prop->FGetMethod) WrongKind(prop);
  return prop->FGetMethod(Mutable(instance));
}

void SetMethodProp(TObject* instance, const TPropInfo* prop, const TMethod& value) {
  if (!prop || !prop->FGetMethod) WrongKind(prop);
  if (!prop->FSetMethod) ReadOnlyProp(prop);
  prop->FSetMethod(Mutable(instance), value);
}

int64_t GetOrdProp(const TObject* instance, const std::string& name) {
  // These name-based variants resolve the property with RequireProp, which throws for a null
  // instance or an unknown name before any kind check.
  return GetOrdProp(instance, &RequireProp(instance, name));
}
void SetOrdProp(TObject* instance, const std::string& name, int64_t value) {
  SetOrdProp(instance, &RequireProp(instance, name), value);
}
long double GetFloatProp(const TObject* instance, const std::string& name) {
  return GetFloatProp(instance, &RequireProp(instance, name));
}
void SetFloatProp(TObject* instance, const std::string& name, long double value) {
  SetFloatProp(instance, &RequireProp(instance, name), value);
}
std::string GetStrProp(const TObject* instance, const std::string& name) {
  return GetStrProp(instance, &RequireProp(instance, name));
}
void SetStrProp(TObject* instance, const std::string& name, const std::string& value) {
  SetStrProp(instance, &RequireProp(instance, name), value);
}
TObject* GetObjectProp(const TObject* instance, const std::string& name) {
  return GetObjectProp(instance, &RequireProp(instance, name));
}
void SetObjectProp(TObject* instance, const std::string& name, TObject* value) {
  SetObjectProp(instance, &RequireProp(instance, name), value);
}
TMethod GetMethodProp(const TObject* instance, const std::string& name) {
  return GetMethodProp(instance, &RequireProp(instance, name));
}
void SetMethodProp(TObject* instance, const std::string& name, const TMethod& value) {
  SetMethodProp(instance, &RequireProp(instance, name), value);
}

bool IsDefaultPropValue(const TObject* instance, const TPropInfo* prop) {
  // Only ordinal properties with a declared default can be at their default; all others give
  // false.
  if (!prop || !prop->HasDefault() || !prop->PropType().IsOrdinal()) return false;
  return GetOrdProp(instance, prop) == prop->Default();
}

