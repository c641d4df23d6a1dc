// The property registry and the text conversions the inspector and the component
// streaming rely on.
#include "TypInfo.h"

#include <charconv>
#include <map>
#include <mutex>

#include "Components.h"
#include "Cursors.h"
#include "Types.h"

namespace {

// Maps only 'A'..'Z' to lower case and leaves every other byte as it is, so the result does not
// depend on the C locale or on any non-ASCII bytes.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Identifiers compare without regard to ASCII case, as the class names, property
// names and enumeration names of the streamed forms always did.
bool SameText(const std::string& a, const std::string& b) {
  // Strings of different lengths can never match, because the comparison is byte for byte and
  // folding changes no lengths.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// Produces the key form used by the class registry, so "TButton" and "tbutton" land on the same
// map entry.
std::string LowerText(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = LowerAscii(c);
  return r;
}

// Strips only spaces and tabs; newlines and other whitespace stay in the text.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Type records are created once and kept until the process ends; a heap list that
// is never destroyed keeps them valid for static destructors of other units too.
std::mutex& TypeMutex() {
  // A function-local static is built on first use, so type records may be created from static
  // initialisers of any unit.
  static std::mutex m;
  return m;
}
std::vector<std::unique_ptr<TTypeInfo>>& TypeStore() {
  static auto* store = new std::vector<std::unique_ptr<TTypeInfo>>();
  return *store;
}

// Decimal with optional sign, or "$" followed by hex digits (also "0x"). The value
// must fit in 64 bits; false otherwise.
bool ParseInteger(const std::string& text, int64_t& value) {
  // Surrounding spaces and tabs are allowed; one sign may come before the "$" or "0x" prefix, as
  // in "-$10", which reads as -16.
  std::string s = Trim(text);
  if (s.empty()) return false;
  bool negative = false;
  size_t i = 0;
  // The sign index is advanced only when a sign is present; negative records whether it was '-'.
  if (s[i] == '-' || s[i] == '+') negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A lone sign or a bare prefix such as "$" or "0x" leaves no digits and is rejected here.
  if (i >= s.size()) return false;
  uint64_t magnitude = 0;
  // The digits are read as unsigned, so a second sign fails; the whole rest of the string must be
  // consumed.
  auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), magnitude, base);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  if (base == 16 && !negative) {
    // Hex spells bit patterns: $FFFFFFFF is a valid 32-bit colour, and 16 digits a
    // valid 64-bit pattern.
    value = int64_t(magnitude);
    return true;
  }
  if (negative) {
    // The negative limit is one larger than the positive one: "-9223372036854775808" is accepted,
    // and 0 - magnitude wraps to exactly INT64_MIN.
    if (magnitude > uint64_t(std::numeric_limits<int64_t>::max()) + 1) return false;
    value = int64_t(0 - magnitude);
  } else {
    // Positive decimal values above INT64_MAX fail, unlike unsigned hex, which may use all 64
    // bits.
    if (magnitude > uint64_t(std::numeric_limits<int64_t>::max())) return false;
    value = int64_t(magnitude);
  }
  return true;
}

// Narrows to double and prints at most 15 significant digits in general format, so 0.1 prints as
// "0.1", not as its full binary expansion.
std::string FormatFloat(long double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, double(v), std::chars_format::general, 15);
  // The 64-byte buffer always fits a 15-digit general double, so this fallback only guards the
  // error path.
  if (ec != std::errc()) return "0";
  std::string r(buf, end);
  // Exponents read "1E20" and "1.5E-7": capital E, no plus sign, no leading zeros.
  const size_t e = r.find('e');
  if (e != std::string::npos) {
    // Example: to_chars gives "1e+20"; the mantissa is "1" and the exponent is "+20", which loses
    // its sign and gives "1E20". "1.5e-07" keeps its minus and drops the zero, giving "1.5E-7".
    std::string mantissa = r.substr(0, e), exponent = r.substr(e + 1);
    bool negative = false;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
      negative = exponent[0] == '-';
      exponent.erase(0, 1);
    }
    while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
    r = mantissa + "E" + (negative ? "-" : "") + exponent;
  }
  return r;
}

// Accepts whatever std::from_chars reads as a double, including exponent forms such as "1E20" as
// FormatFloat writes them, after trimming.
bool ParseFloat(const std::string& text, long double& value) {
  std::string s = Trim(text);
  if (s.empty()) return false;
  // std::from_chars does not accept a leading '+', so it is skipped here by hand; '-' is left for
  // from_chars.
  size_t i = (s[0] == '+') ? 1 : 0;
  double d = 0;
  auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), d);
  // Trailing text such as "1.5x" makes the parse fail rather than being ignored.
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  value = d;
  return true;
}

// A nil instance and an unknown name raise the same message, so callers cannot tell the two apart
// from the text.
const TPropInfo& RequireProp(const TObject* instance, const std::string& name) {
  if (!instance) throw EPropertyError("Unknown property: '" + name + "'");
  const TPropInfo* p = instance->ClassInfo().GetPropInfo(name);
  if (!p) throw EPropertyError("Unknown property: '" + name + "'");
  return *p;
}

// Property accessors take a non-const TObject&, so even getters go through this cast; a nil
// instance throws before any accessor runs.
TObject& Mutable(const TObject* instance) {
  if (!instance) throw EPropertyError("Property access on a nil object");
  return const_cast<TObject&>(*instance);
}

// A property's kind is judged by which getter it has, so this also fires when prop is null.
[[noreturn]] void WrongKind(const TPropInfo* prop) {
  throw EPropertyError("Property " + (prop ? prop->Name() : std::string("?")) + " has another type");
}
[[noreturn]] void ReadOnlyProp(const TPropInfo* prop) {
  throw EPropertyError("Property " + prop->Name() + " is read-only");
}

}  // namespace

// ---------------------------------------------------------------- TTypeInfo

std::string TTypeInfo::Name() const {
  // Class records carry no name of their own; the name comes from the class info each time it is
  // asked for.
  if (FKind == tkClass) {
    if (const TClassInfo* c = ClassType()) return c->Name();
  }
  return FName;
}

// The getter is called on every request, so a class record can exist before the class info it
// names is reachable.
const TClassInfo* TTypeInfo::ClassType() const { return FClassGetter ? &FClassGetter() : nullptr; }

// The returned reference stays valid after later pushes: the vector may reallocate its
// unique_ptrs, but the records they own do not move.
static TTypeInfo& StoreType(std::unique_ptr<TTypeInfo> t) {
  std::lock_guard<std::mutex> lock(TypeMutex());
  TypeStore().push_back(std::move(t));
  return *TypeStore().back();
}

// The constructor is private; this helper is a member so that make_unique is not needed.
const TTypeInfo& TTypeInfo::Ordinal(TTypeKind kind, const std::string& name, TOrdType ordType, int64_t minValue,
                                    int64_t maxValue) {
  // Plain new is used because make_unique cannot reach the private constructor.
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

// Values run from 0 to count - 1; with no names, MaxValue is -1 and no value is in range.
const TTypeInfo& TTypeInfo::Enumeration(const std::string& name, const std::vector<std::string>& names) {
  std::unique_ptr<TTypeInfo> t(new TTypeInfo());
  t->FKind = tkEnumeration;
  t->FName = name;
  // Storage width follows the name count: 256 names still fit a byte (0..255), 257 need a word.
  t->FOrdType = names.size() <= 256 ? otUByte : names.size() <= 65536 ? otUWord : otULong;
  t->FMinValue = 0;
  t->FMaxValue = int64_t(names.size()) - 1;
  t->FEnumNames = names;
  return StoreType(std::move(t));
}

const TTypeInfo& TTypeInfo::Set(const std::string& name, const TTypeInfo& element) {
  // Example: an element spanning 0..63 has 64 values and is allowed; 0..64 has 65 values and
  // throws. Sets of sets are refused outright.
  if (!element.IsOrdinal() || element.Kind() == tkSet || element.MaxValue() - element.MinValue() >= 64)
    throw EPropertyError("Set " + name + " needs an ordinal element type of at most 64 values");
  std::unique_ptr<TTypeInfo> t(new TTypeInfo());
  t->FKind = tkSet;
  t->FName = name;
  const int64_t count = element.MaxValue() - element.MinValue() + 1;
  // Example: Boolean as element gives count 2, so a byte holds the set; 33 to 64 elements need the
  // 64-bit storage.
  t->FOrdType = count <= 8 ? otUByte : count <= 16 ? otUWord : count <= 32 ? otULong : otSQWord;
  t->FMinValue = element.MinValue();
  t->FMaxValue = element.MaxValue();
  // The set records the element type's bounds and keeps a pointer to the element record, which
  // stays valid because type records are never freed.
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
  t->FName = name;
  return StoreType(std::move(t));
}

const TTypeInfo& TTypeInfo::Method(const std::string& name, const std::string& paramText) {
  std::unique_ptr<TTypeInfo> t(new TTypeInfo());
  t->FKind = tkMethod;
  t->FName = name;
  t->FParamText = paramText;
  return StoreType(std::move(t));
}

// Looking up first under the lock and then building outside it keeps the class getter from being
// called with the type mutex held.
const TTypeInfo& TTypeInfo::Class(const TClassInfo& (*classInfo)()) {
  // One record per class, however many properties refer to it, so that type
  // records can be compared by address.
  static auto* byGetter = new std::map<const TClassInfo& (*)(), const TTypeInfo*>();
  {
    std::lock_guard<std::mutex> lock(TypeMutex());
    auto it = byGetter->find(classInfo);
    if (it != byGetter->end()) return *it->second;
  }
  std::unique_ptr<TTypeInfo> t(new TTypeInfo());
  t->FKind = tkClass;
  t->FClassGetter = classInfo;
  // StoreType takes the same mutex, so the lock is released around it and taken again for the
  // insert.
  const TTypeInfo& stored = StoreType(std::move(t));
  std::lock_guard<std::mutex> lock(TypeMutex());
  // If another thread inserted the same getter in the meantime, emplace keeps the earlier record
  // and that one is returned, so every caller sees one address.
  auto [it, inserted] = byGetter->emplace(classInfo, &stored);
  return *it->second;
}

// Each accessor builds its record once on first call and returns that same address afterwards;
// GetPropValue and SetPropValue pick special conversions by comparing these addresses.
const TTypeInfo& TypeInfoInteger() {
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
  static const TTypeInfo& t = TTypeInfo::Float("TDateTime", ftDouble);
  return t;
}
const TTypeInfo& TypeInfoString() {
  static const TTypeInfo& t = TTypeInfo::String("string", tkLString);
  return t;
}
const TTypeInfo& TypeInfoFontName() {
  static const TTypeInfo& t = TTypeInfo::String("TFontName", tkLString);
  return t;
}
const TTypeInfo& TypeInfoColor() {
  // TColor has the same range as Integer but its own record, which is what routes it to the colour
  // names and hex text.
  static const TTypeInfo& t = TTypeInfo::Ordinal(tkInteger, "TColor", otSLong, INT32_MIN, INT32_MAX);
  return t;
}
const TTypeInfo& TypeInfoCursor() {
  static const TTypeInfo& t = TTypeInfo::Ordinal(tkInteger, "TCursor", otSWord, INT16_MIN, INT16_MAX);
  return t;
}
const TTypeInfo& TypeInfoFontCharset() {
  static const TTypeInfo& t = TTypeInfo::Ordinal(tkInteger, "TFontCharset", otUByte, 0, 255);
  return t;
}
const TTypeInfo& TypeInfoShortCut() {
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
  // A property marked not stored never is; the stored callback is asked only when there is an
  // instance to ask, and without one the answer is true.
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
  // Like the type store, the registry is heap-allocated and never destroyed, so class infos with
  // static lifetime can still unregister from their destructors.
  static auto* reg = new std::map<std::string, const TClassInfo*>();
  return *reg;
}
}  // namespace

// The parent's flattened property list is copied now, so properties added to the parent after this
// point do not appear in the child.
TClassInfo::TClassInfo(std::string name, const TClassInfo* parent) : FName(std::move(name)), FParent(parent) {
  if (parent) FProps = parent->FProps;
}

TClassInfo::TClassInfo(TClassInfo&& other) noexcept
    : FName(std::move(other.FName)),
      FParent(other.FParent),
      FOwnProps(std::move(other.FOwnProps)),
      FProps(std::move(other.FProps)),
      FFactory(std::move(other.FFactory)) {
  // Own properties must point back at the new address, because AddProp's duplicate check compares
  // FDeclaringClass with this.
  for (auto& p : FOwnProps) p->FDeclaringClass = this;
}

TClassInfo::~TClassInfo() {
  // A class info that goes away must not stay findable by name.
  std::lock_guard<std::mutex> lock(ClassMutex());
  // Entries are found by address, not by name, so a moved-from object whose name was taken still
  // removes anything that points at it.
  auto& reg = ClassRegistry();
  for (auto it = reg.begin(); it != reg.end();) {
    if (it->second == this) it = reg.erase(it);
    else ++it;
  }
}

TPropInfo& TClassInfo::AddProp(std::unique_ptr<TPropInfo> prop) {
  // The declaring class is set before the name search, so the duplicate test below sees earlier
  // declarations of this class only.
  prop->FDeclaringClass = this;
  TPropInfo* raw = prop.get();
  FOwnProps.push_back(std::move(prop));
  // A redeclared property (new default, new accessors) keeps its ancestor's place.
  for (size_t i = 0; i < FProps.size(); ++i) {
    // Example: the parent lists Left at 0 and Top at 1, and the child adds "top". Slot 1 now holds
    // the child's record with FNameIndex 1, and the parent's record stays in the parent.
    if (SameText(FProps[i]->Name(), raw->Name())) {
      // The same name twice in one class throws; once in an ancestor and once here is a
      // redeclaration.
      if (FProps[i]->FDeclaringClass == this) throw EPropertyError("Duplicate property " + raw->Name() + " in " + FName);
      raw->FNameIndex = int(i);
      FProps[i] = raw;
      return *raw;
    }
  }
  // A new name goes to the end, so list order is ancestors' properties first, then the order of
  // AddProp calls.
  raw->FNameIndex = int(FProps.size());
  FProps.push_back(raw);
  return *raw;
}

bool TClassInfo::InheritsFrom(const TClassInfo& ancestor) const {
  // The walk starts with this class, so a class inherits from itself.
  for (const TClassInfo* c = this; c; c = c->FParent) {
    if (c == &ancestor) return true;
  }
  return false;
}

std::vector<const TPropInfo*> TClassInfo::GetPropList(TTypeKinds kinds) const {
  std::vector<const TPropInfo*> r;
  for (const TPropInfo* p : FProps) {
    // kinds is a bit mask with one bit per type kind, via TypeKindBit; the result keeps the
    // class's property order.
    if (kinds & TypeKindBit(p->Kind())) r.push_back(p);
  }
  return r;
}

const TPropInfo* TClassInfo::GetPropInfo(const std::string& name) const {
  // A linear case-insensitive scan; the first match is the only one, since AddProp keeps names
  // unique.
  for (const TPropInfo* p : FProps) {
    if (SameText(p->Name(), name)) return p;
  }
  return nullptr;
}

std::unique_ptr<TObject> TClassInfo::CreateInstance(TComponent* owner) const {
  // Classes without a factory are registered only for lookup and type tests; creating one throws.
  if (!FFactory) throw EInvalidOperation("Cannot create an instance of " + FName);
  return FFactory(owner);
}

void RegisterClass(const TClassInfo& cls) {
  std::lock_guard<std::mutex> lock(ClassMutex());
  // Registering another class under the same name, in any case, replaces the earlier entry.
  ClassRegistry()[LowerText(cls.Name())] = &cls;
}

void UnRegisterClass(const TClassInfo& cls) {
  std::lock_guard<std::mutex> lock(ClassMutex());
  auto& reg = ClassRegistry();
  auto it = reg.find(LowerText(cls.Name()));
  // The entry is removed only if it still points at this class, so unregistering does not drop a
  // different class that took the name.
  if (it != reg.end() && it->second == &cls) reg.erase(it);
}

// Returns null when the name is unknown; FindClass is the throwing form.
const TClassInfo* GetClass(const std::string& name) {
  std::lock_guard<std::mutex> lock(ClassMutex());
  auto& reg = ClassRegistry();
  auto it = reg.find(LowerText(name));
  return it == reg.end() ? nullptr : it->second;
}

const TClassInfo& FindClass(const std::string& name) {
  if (const TClassInfo* c = GetClass(name)) return *c;
  throw EClassNotFound("Class " + name + " not found");
}

// ---------------------------------------------------------------- property access

const TPropInfo* GetPropInfo(const TObject* instance, const std::string& name) {
  // A nil instance yields null here, unlike RequireProp, which throws.
  return instance ? instance->ClassInfo().GetPropInfo(name) : nullptr;
}

bool IsPublishedProp(const TObject* instance, const std::string& name) {
  return GetPropInfo(instance, name) != nullptr;
}

TTypeKind PropType(const TObject* instance, const std::string& name) { return RequireProp(instance, name).Kind(); }

int64_t GetOrdProp(const TObject* instance, const TPropInfo* prop) {
  // A property without an ordinal getter counts as another type, even if it has an ordinal setter.
  if (!prop || !prop->FGetOrd) WrongKind(prop);
  return prop->FGetOrd(Mutable(instance));
}

void SetOrdProp(TObject* instance, const TPropInfo* prop, int64_t value) {
  if (!prop || !prop->FGetOrd) WrongKind(prop);
  // The kind check comes first, so a string property passed here reports "has another type" rather
  // than "read-only".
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
  // Only ordinal types with a declared default can match; floats, strings, objects and methods
  // always report false.
  if (!prop || !prop->HasDefault() || !prop->PropType().IsOrdinal()) return false;
  return GetOrdProp(instance, prop) == prop->Default();
}

std::string GetPropValue(const TObject* instance, const TPropInfo* prop) {
  if (!prop) return "";
  const TTypeInfo& type = prop->PropType();
  switch (type.Kind()) {
    case tkInteger: {
      const int64_t v = GetOrdProp(instance, prop);
      // The type is matched by record address, so only properties declared with these exact
      // records get names instead of numbers.
      if (&type == &TypeInfoColor()) return ColorToString(int32_t(v));
      if (&type == &TypeInfoCursor()) return CursorToString(TCursor(v));
      if (&type == &TypeInfoFontCharset()) return CharsetToString(int(v));
      if (&type == &TypeInfoShortCut()) return ShortCutToText(TShortCut(v));
      return std::to_string(v);
    }
    case tkInt64:
      return std::to_string(GetOrdProp(instance, prop));
    case tkChar:
    case tkWChar:
      // Only the low byte is shown, as a one-character string, for wide characters too.
      return std::string(1, char(GetOrdProp(instance, prop) & 0xFF));
    case tkEnumeration:
      return GetEnumName(type, GetOrdProp(instance, prop));
    case tkSet:
      return SetToString(type, GetOrdProp(instance, prop), true);
    case tkFloat:
      return FormatFloat(GetFloatProp(instance, prop));
    case tkString:
    case tkLString:
    case tkWString:
      return GetStrProp(instance, prop);
    case tkClass: {
      TObject* obj = GetObjectProp(instance, prop);
      if (!obj) return "";
      // Components show their Name, other objects their class name in parentheses, and nil shows
      // as empty text.
      if (auto* comp = dynamic_cast<TComponent*>(obj)) return comp->Name();
      return "(" + obj->ClassName() + ")";
    }
    case tkMethod:
      // Method values show only whether they are assigned; SetPropValue has no branch to read this
      // text back.
      return GetMethodProp(instance, prop).Assigned() ? "(assigned)" : "";
    default:
      return "";
  }
}

std::string GetPropValue(const TObject* instance, const std::string& name) {
  return GetPropValue(instance, &RequireProp(instance, name));
}

void SetPropValue(TObject* instance, const TPropInfo* prop, const std::string& text) {
  if (!prop) throw EPropertyError("Unknown property");
  const TTypeInfo& type = prop->PropType();
  switch (type.Kind()) {
    case tkInteger:
    case tkInt64: {
      int64_t v = 0;
      if (&type == &TypeInfoColor()) {
        v = StringToColor(text);
      } else if (&type == &TypeInfoCursor()) {
        v = StringToCursor(text);
      } else if (&type == &TypeInfoFontCharset()) {
        v = StringToCharset(text);
      } else if (&type == &TypeInfoShortCut()) {
        // TextToShortCut returns 0 for unreadable text, so 0 is accepted only when the text is
        // empty or "(None)".
        const std::string t = Trim(text);
        v = TextToShortCut(t);
        if (v == 0 && !t.empty() && t != "(None)") throw EPropertyConvertError("Invalid property value");
      } else {
        // Ranges are checked here only for plain integers; the named types rely on their own
        // converters for limits.
        if (!ParseInteger(text, v)) throw EConvertError("'" + text + "' is not a valid integer value");
        // "$FFFFFFFF" on a signed 32-bit type is the bit pattern -1.
        if (type.OrdType() == otSLong && v > INT32_MAX && v <= int64_t(UINT32_MAX) && Trim(text).find('$') != std::string::npos)
          v = int32_t(uint32_t(v));
        if (v < type.MinValue() || v > type.MaxValue())
          throw EConvertError("Value must be between " + std::to_string(type.MinValue()) + " and " +
                              std::to_string(type.MaxValue()));
      }
      SetOrdProp(instance, prop, v);
      return;
    }
    case tkChar:
    case tkWChar:
      // The first byte of the text is taken and the rest is ignored; empty text stores 0.
      SetOrdProp(instance, prop, text.empty() ? 0 : uint8_t(text[0]));
      return;
    case tkEnumeration: {
      // GetEnumValue returns -1 for an unknown name, which is below MinValue and so caught by the
      // next check.
      const int64_t v = GetEnumValue(type, text);
      if (v < type.MinValue() || v > type.MaxValue()) throw EPropertyConvertError("Invalid property value");
      SetOrdProp(instance, prop, v);
      return;
    }
    case tkSet:
      // StringToSet throws on any unknown element, so a bad set text never reaches the setter.
      SetOrdProp(instance, prop, StringToSet(type, text));
      return;
    case tkFloat: {
      long double v = 0;
      // The parsed double is handed to the setter as is; no per-type range check is made for
      // Single.
      if (!ParseFloat(text, v)) throw EConvertError("'" + text + "' is not a valid floating point value");
      SetFloatProp(instance, prop, v);
      return;
    }
    case tkString:
    case tkLString:
    case tkWString:
      SetStrProp(instance, prop, text);
      return;
    default:
      // Class, method and any other kinds have no text form to read back.
      throw EPropertyError("Property " + prop->Name() + " cannot be set from text");
  }
}

void SetPropValue(TObject* instance, const std::string& name, const std::string& text) {
  SetPropValue(instance, &RequireProp(instance, name), text);
}

// ---------------------------------------------------------------- enumerations and sets

std::string GetEnumName(const TTypeInfo& type, int64_t value) {
  // The name is looked up by offset from MinValue; a value outside the list gives empty text.
  if (type.Kind() == tkEnumeration) {
    const auto& names = type.EnumNames();
    const int64_t i = value - type.MinValue();
    if (i < 0 || i >= int64_t(names.size())) return "";
    return names[size_t(i)];
  }
  // Integer, char and other ordinal types fall back to decimal text, so set elements of such types
  // print as numbers.
  if (type.IsOrdinal() && type.Kind() != tkSet) return std::to_string(value);
  return "";
}

int64_t GetEnumValue(const TTypeInfo& type, const std::string& name) {
  if (type.Kind() == tkEnumeration) {
    const auto& names = type.EnumNames();
    for (size_t i = 0; i < names.size(); ++i) {
      // The match ignores ASCII case and returns the first name that matches.
      if (SameText(names[i], name)) return type.MinValue() + int64_t(i);
    }
    return -1;
  }
  if (type.IsOrdinal() && type.Kind() != tkSet) {
    int64_t v = 0;
    // Decimal or hex text is parsed with no range check; callers compare the result with the
    // bounds.
    if (ParseInteger(name, v)) return v;
  }
  return -1;
}

namespace {
// Lets the set routines be given either the set type or its element type directly.
const TTypeInfo& ElementTypeOf(const TTypeInfo& type) {
  if (type.Kind() == tkSet && type.CompType()) return *type.CompType();
  return type;
}
}  // namespace

std::string SetToString(const TTypeInfo& type, int64_t value, bool brackets) {
  const TTypeInfo& element = ElementTypeOf(type);
  std::string r;
  const int64_t count = element.MaxValue() - element.MinValue() + 1;
  // Bit k stands for the element MinValue + k. Example: Boolean elements with value 3 give
  // "False,True", or "[False,True]" with brackets.
  for (int64_t k = 0; k < count && k < 64; ++k) {
    if (!((uint64_t(value) >> k) & 1)) continue;
    if (!r.empty()) r += ',';
    r += GetEnumName(element, element.MinValue() + k);
  }
  return brackets ? "[" + r + "]" : r;
}

int64_t StringToSet(const TTypeInfo& type, const std::string& text) {
  const TTypeInfo& element = ElementTypeOf(type);
  std::string s = Trim(text);
  // Each bracket is stripped on its own, so "a]" and "[a" are read like "[a]".
  if (!s.empty() && s.front() == '[') s.erase(0, 1);
  if (!s.empty() && s.back() == ']') s.pop_back();
  uint64_t bits = 0;
  size_t start = 0;
  // The loop runs once more after the last comma. Example: "" and "a," end with an empty last
  // piece and pass, while ",a" fails on its empty first piece.
  while (start <= s.size()) {
    size_t comma = s.find(',', start);
    if (comma == std::string::npos) comma = s.size();
    const std::string piece = Trim(s.substr(start, comma - start));
    if (!piece.empty()) {
      const int64_t v = GetEnumValue(element, piece);
      const int64_t k = v - element.MinValue();
      // -1 means "no such name" only for enumerations; for other element types the next line's
      // range test does the rejecting.
      if (v == -1 && element.Kind() == tkEnumeration) throw EPropertyConvertError("Invalid property element: " + piece);
      if (k < 0 || k >= 64 || v > element.MaxValue()) throw EPropertyConvertError("Invalid property element: " + piece);
      // Example: with element bounds 0..7, the piece "3" sets bit 3 and the result grows to 8.
      bits |= uint64_t(1) << k;
    } else if (comma < s.size()) {
      throw EPropertyConvertError("Invalid property element: ");
    }
    start = comma + 1;
  }
  return int64_t(bits);
}

// ---------------------------------------------------------------- colours

namespace {
struct ColorEntry {
  int32_t Value;
  const char* Ident;
};
// The order a colour list shows them: the sixteen standard colours, the four
// extra named ones, the system colours, then clNone and clDefault.
const ColorEntry kColors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clHotLight, "clHotLight"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuBar, "clMenuBar"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};
// Accepted when reading but never produced: their values print as clSilver and clGray.
const ColorEntry kColorAliases[] = {{clLtGray, "clLtGray"}, {clDkGray, "clDkGray"}};
}  // namespace

bool ColorToIdent(int32_t color, std::string& ident) {
  // The first entry with this value wins, so a value shared by two names always prints as the one
  // listed first.
  for (const auto& e : kColors) {
    if (e.Value == color) {
      ident = e.Ident;
      return true;
    }
  }
  return false;
}

bool IdentToColor(const std::string& ident, int32_t& color) {
  // The main table is searched before the aliases, and names match regardless of ASCII case.
  for (const auto& e : kColors) {
    if (SameText(ident, e.Ident)) {
      color = e.Value;
      return true;
    }
  }
  for (const auto& e : kColorAliases) {
    if (SameText(ident, e.Ident)) {
      color = e.Value;
      return true;
    }
  }
  return false;
}

std::string ColorToString(int32_t color) {
  std::string ident;
  if (ColorToIdent(color, ident)) return ident;
  // Example: an unnamed value with bits 0x00123456 prints as "$00123456": eight upper-case digits,
  // high nibble first, leading zeros kept.
  static const char kHex[] = "0123456789ABCDEF";
  std::string r = "$";
  const uint32_t bits = uint32_t(color);
  for (int shift = 28; shift >= 0; shift -= 4) r += kHex[(bits >> shift) & 0xF];
  return r;
}

int32_t StringToColor(const std::string& text) {
  int32_t color = 0;
  // Names are tried before numbers, so "clRed" and "$000000FF" are both accepted.
  if (IdentToColor(Trim(text), color)) return color;
  int64_t v = 0;
  if (!ParseInteger(text, v)) throw EConvertError("'" + text + "' is not a valid integer value");
  // Hex texts spell the 32-bit pattern; decimal texts must fit either reading of it.
  if (v < INT32_MIN || v > int64_t(UINT32_MAX)) throw EConvertError("'" + text + "' is not a valid colour value");
  return int32_t(uint32_t(v));
}

void GetColorValues(const std::function<void(const std::string&)>& proc) {
  // Visits only the main table, in listed order; aliases are not offered.
  for (const auto& e : kColors) proc(e.Ident);
}

// ---------------------------------------------------------------- charsets

namespace {
struct CharsetEntry {
  int Value;
  const char* Ident;
};
// Each value appears once, so a charset reads back to the same number it prints as.
const CharsetEntry kCharsets[] = {
    {0, "ANSI_CHARSET"},        {1, "DEFAULT_CHARSET"},      {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},        {128, "SHIFTJIS_CHARSET"},   {129, "HANGEUL_CHARSET"},
    {130, "JOHAB_CHARSET"},     {134, "GB2312_CHARSET"},     {136, "CHINESEBIG5_CHARSET"},
    {161, "GREEK_CHARSET"},     {162, "TURKISH_CHARSET"},    {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},    {178, "ARABIC_CHARSET"},     {186, "BALTIC_CHARSET"},
    {204, "RUSSIAN_CHARSET"},   {222, "THAI_CHARSET"},       {238, "EASTEUROPE_CHARSET"},
    {255, "OEM_CHARSET"},
};
}  // namespace

bool CharsetToIdent(int charset, std::string& ident) {
  for (const auto& e : kCharsets) {
    if (e.Value == charset) {
      ident = e.Ident;
      return true;
    }
  }
  return false;
}

bool IdentToCharset(const std::string& ident, int& charset) {
  for (const auto& e : kCharsets) {
    if (SameText(ident, e.Ident)) {
      charset = e.Value;
      return true;
    }
  }
  return false;
}

std::string CharsetToString(int charset) {
  std::string ident;
  if (CharsetToIdent(charset, ident)) return ident;
  // Values with no name print as plain decimal, which StringToCharset reads back.
  return std::to_string(charset);
}

int StringToCharset(const std::string& text) {
  int charset = 0;
  if (IdentToCharset(Trim(text), charset)) return charset;
  int64_t v = 0;
  // Numbers outside a byte are rejected, whether written in decimal or hex.
  if (!ParseInteger(text, v) || v < 0 || v > 255) throw EConvertError("'" + text + "' is not a valid charset");
  return int(v);
}

void GetCharsetValues(const std::function<void(const std::string&)>& proc) {
  for (const auto& e : kCharsets) proc(e.Ident);
}

// ---------------------------------------------------------------- shortcuts

namespace {
struct KeyName {
  uint16_t Key;
  const char* Name;
};
// Names of the non-character keys, as menus print them.
const KeyName kKeyNames[] = {
    {0x08, "BkSp"},  {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"},
    {0x21, "PgUp"},  {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"}, {0x25, "Left"},
    {0x26, "Up"},    {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},  {0x2E, "Del"},
};
// Longer spellings people type; accepted when parsing only.
const KeyName kKeyAliases[] = {
    {0x08, "Backspace"}, {0x0D, "Return"},    {0x1B, "Escape"}, {0x21, "PageUp"},
    {0x22, "PageDown"},  {0x2D, "Insert"},    {0x2E, "Delete"},
};

// Digits and capital letters stand for themselves, and F1..F24 come from 0x70..0x87, so 0x74 gives
// "F5". Other keys not in the table give empty text.
std::string KeyToText(uint16_t key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, char(key));
  if (key >= 0x70 && key <= 0x87) return "F" + std::to_string(key - 0x70 + 1);  // F1..F24
  for (const auto& k : kKeyNames) {
    if (k.Key == key) return k.Name;
  }
  return "";
}

uint16_t TextToKey(const std::string& text) {
  // A single letter is upper-cased first, so "s" and "S" give the same key.
  if (text.size() == 1) {
    const char c = UpperAscii(text[0]);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return uint16_t(c);
  }
  // The number after "F" must be 1..24 with no leading zero: "f5" gives 0x74, while "F0", "F01"
  // and "F25" fall through to the name tables.
  if (text.size() >= 2 && (text[0] == 'F' || text[0] == 'f')) {
    int n = 0;
    auto [end, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), n);
    if (ec == std::errc() && end == text.data() + text.size() && n >= 1 && n <= 24 && text[1] != '0')
      return uint16_t(0x70 + n - 1);
  }
  for (const auto& k : kKeyNames) {
    if (SameText(text, k.Name)) return k.Key;
  }
  for (const auto& k : kKeyAliases) {
    if (SameText(text, k.Name)) return k.Key;
  }
  // 0 means no key; every caller treats it as failure.
  return 0;
}
}  // namespace

TShortCut ShortCut(uint16_t key, bool shift, bool ctrl, bool alt) {
  // Keys wider than a byte have no shortcut form.
  if (key & 0xFF00) return 0;
  // The key fills the low byte and each modifier ORs in its flag. Example: ShortCut('S', false,
  // true, false) prints back as "Ctrl+S".
  TShortCut r = key;
  if (shift) r |= scShift;
  if (ctrl) r |= scCtrl;
  if (alt) r |= scAlt;
  return r;
}

std::string ShortCutToText(TShortCut shortCut) {
  // Only the low byte names the key; a shortcut whose key has no text prints as empty, whatever
  // modifiers it carries.
  const std::string key = KeyToText(shortCut & 0xFF);
  if (key.empty()) return "";
  std::string r;
  // Modifiers always print in the order Shift, Ctrl, Alt, whatever order they were typed in.
  if (shortCut & scShift) r += "Shift+";
  if (shortCut & scCtrl) r += "Ctrl+";
  if (shortCut & scAlt) r += "Alt+";
  return r + key;
}

TShortCut TextToShortCut(const std::string& text) {
  std::string s = Trim(text);
  TShortCut mods = 0;
  // Modifiers in any order; the key is what follows the last "+", so "Ctrl++" is
  // not a shortcut (there is no named plus key).
  for (;;) {
    const size_t plus = s.find('+');
    // A "+" at the very end ends the loop with the text untouched. Example: "Ctrl+" goes whole to
    // TextToKey and fails.
    if (plus == std::string::npos || plus + 1 == s.size()) break;
    const std::string mod = Trim(s.substr(0, plus));
    if (SameText(mod, "Shift")) mods |= scShift;
    else if (SameText(mod, "Ctrl")) mods |= scCtrl;
    else if (SameText(mod, "Alt")) mods |= scAlt;
    else return 0;
    // Spaces around each "+" are allowed. Example: "alt + shift+f4" yields Alt and Shift, then key
    // 0x73.
    s = Trim(s.substr(plus + 1));
  }
  const uint16_t key = TextToKey(s);
  if (key == 0) return 0;
  // A repeated modifier sets the same flag again, so "Ctrl+Ctrl+S" reads as "Ctrl+S".
  return TShortCut(key | mods);
}
