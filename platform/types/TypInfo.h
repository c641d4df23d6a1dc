// Run-time type information of our own: every class describes its published
// properties and events once, in declaration order, and the object inspector, the
// component streaming and the designer read only this registry.
//
// A class registers itself in its StaticClassInfo():
//
//   const TClassInfo& TMyShape::StaticClassInfo() {
//     static const TClassInfo info = TClassInfo::Derive<TMyShape>("TMyShape", TComponent::StaticClassInfo())
//         .Property("Angle", &TMyShape::Angle, &TMyShape::SetAngle)
//         .Property("Brush", &TMyShape::Brush)                       // class-typed, edited in place
//         .Property("Color", &TMyShape::Color, &TMyShape::SetColor, TypeInfoColor(), clWhite)
//         .Property("CaptionShow", &TMyShape::CaptionShow, &TMyShape::SetCaptionShow, true)
//         .Event("OnClick", &TMyShape::OnClick);
//     return info;
//   }
//   const TClassInfo& TMyShape::ClassInfo() const { return StaticClassInfo(); }
//
// Getters and setters are anything std::invoke can call with a T& (member
// functions, const or not, or lambdas); the property's type information is deduced
// from the getter's result unless it is given explicitly (TColor, TCursor,
// TFontCharset, TShortCut and integer-held sets look like plain integers).
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "types/Object.h"
#include "io/SysUtils.h"

class TComponent;
class TClassInfo;
class TTypeInfo;
class TPropInfo;

// A property that does not exist, cannot be written or has the wrong kind.
class EPropertyError : public Exception {
 public:
  explicit EPropertyError(const std::string& message) : Exception(message) {}
};
// A text that does not fit the property (unknown enumeration or set element).
class EPropertyConvertError : public EConvertError {
 public:
  explicit EPropertyConvertError(const std::string& message) : EConvertError(message) {}
};

// The kinds in the class library's order, so that ordinals stored or compared
// elsewhere mean the same thing.
enum TTypeKind : uint8_t {
  tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod,
  tkWChar, tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkInt64, tkDynArray
};
// Bit set of kinds, for filtering property lists.
using TTypeKinds = uint32_t;
constexpr TTypeKinds TypeKindBit(TTypeKind k) { return TTypeKinds(1) << k; }
constexpr TTypeKinds tkAny = 0x3FFFF;
constexpr TTypeKinds tkProperties = tkAny & ~TypeKindBit(tkMethod);
constexpr TTypeKinds tkMethods = TypeKindBit(tkMethod);
constexpr TTypeKinds tkOrdinals = TypeKindBit(tkInteger) | TypeKindBit(tkChar) | TypeKindBit(tkEnumeration) |
                                  TypeKindBit(tkSet) | TypeKindBit(tkWChar) | TypeKindBit(tkInt64);
constexpr TTypeKinds tkStrings = TypeKindBit(tkString) | TypeKindBit(tkLString) | TypeKindBit(tkWString);

enum TOrdType : uint8_t { otSByte, otUByte, otSWord, otUWord, otSLong, otULong, otSQWord };
enum TFloatType : uint8_t { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

// Describes one type: its kind and name, and for ordinals the bounds, for
// enumerations the value names, for sets the element type, for classes the class,
// for methods the parameter text. Instances live for the whole program and are
// compared by address.
class TTypeInfo {
 public:
  TTypeKind Kind() const { return FKind; }
  // The class name for class types, else the declared type name.
  std::string Name() const;
  TOrdType OrdType() const { return FOrdType; }
  int64_t MinValue() const { return FMinValue; }
  int64_t MaxValue() const { return FMaxValue; }
  TFloatType FloatType() const { return FFloatType; }
  // Enumerations: the names of the values in ordinal order.
  const std::vector<std::string>& EnumNames() const { return FEnumNames; }
  // Sets: the element type (an enumeration or a small integer range); else null.
  const TTypeInfo* CompType() const { return FCompType; }
  // Classes: the class, resolved on first use so that a class may have a property
  // of its own type; else null.
  const TClassInfo* ClassType() const;
  // Methods: the parameter list as text, "(Sender: TObject)".
  const std::string& ParamText() const { return FParamText; }
  bool IsOrdinal() const { return (tkOrdinals & TypeKindBit(FKind)) != 0; }
  bool IsString() const { return (tkStrings & TypeKindBit(FKind)) != 0; }

  // Each call makes a new record that lives as long as the program; keep the
  // result in a static so that one type has one record (Class is the exception:
  // it returns the same record for the same class).
  static const TTypeInfo& Ordinal(TTypeKind kind, const std::string& name, TOrdType ordType, int64_t minValue,
                                  int64_t maxValue);
  static const TTypeInfo& Enumeration(const std::string& name, std::initializer_list<const char*> names);
  static const TTypeInfo& Enumeration(const std::string& name, const std::vector<std::string>& names);
  template <class E>
  static const TTypeInfo& Enumeration(const std::string& name, std::initializer_list<const char*> names) {
    static_assert(std::is_enum_v<E>, "Enumeration<E> needs an enumeration type");
    static const TTypeInfo& info = Enumeration(name, names);
    return info;
  }
  static const TTypeInfo& Set(const std::string& name, const TTypeInfo& element);
  static const TTypeInfo& Float(const std::string& name, TFloatType floatType);
  static const TTypeInfo& String(const std::string& name, TTypeKind kind = tkLString);
  static const TTypeInfo& Method(const std::string& name, const std::string& paramText);
  static const TTypeInfo& Class(const TClassInfo& (*classInfo)());

  TTypeInfo(const TTypeInfo&) = delete;
  TTypeInfo& operator=(const TTypeInfo&) = delete;

 private:
  TTypeInfo() = default;
  TTypeKind FKind = tkUnknown;
  std::string FName;
  TOrdType FOrdType = otSLong;
  int64_t FMinValue = 0;
  int64_t FMaxValue = 0;
  TFloatType FFloatType = ftDouble;
  std::vector<std::string> FEnumNames;
  const TTypeInfo* FCompType = nullptr;
  const TClassInfo& (*FClassGetter)() = nullptr;
  std::string FParamText;
};

// The predefined types.
const TTypeInfo& TypeInfoInteger();    // "Integer", 32-bit signed
const TTypeInfo& TypeInfoCardinal();   // "Cardinal", 32-bit unsigned
const TTypeInfo& TypeInfoShortInt();   // "ShortInt"
const TTypeInfo& TypeInfoSmallInt();   // "SmallInt"
const TTypeInfo& TypeInfoByte();       // "Byte"
const TTypeInfo& TypeInfoWord();       // "Word"
const TTypeInfo& TypeInfoInt64();      // "Int64"
const TTypeInfo& TypeInfoChar();       // "Char"
const TTypeInfo& TypeInfoBoolean();    // enumeration "Boolean" {False, True}
const TTypeInfo& TypeInfoSingle();     // "Single"
const TTypeInfo& TypeInfoDouble();     // "Double"
const TTypeInfo& TypeInfoExtended();   // "Extended"
const TTypeInfo& TypeInfoDateTime();   // "TDateTime", a double
const TTypeInfo& TypeInfoString();     // "string"
const TTypeInfo& TypeInfoFontName();   // "TFontName", a string the inspector offers font names for
const TTypeInfo& TypeInfoColor();      // "TColor", shown as clXxx or $00BBGGRR
const TTypeInfo& TypeInfoCursor();     // "TCursor", shown as crXxx
const TTypeInfo& TypeInfoFontCharset();// "TFontCharset", shown as XXX_CHARSET
const TTypeInfo& TypeInfoShortCut();   // "TShortCut", shown as Ctrl+S
const TTypeInfo& TypeInfoNotifyEvent();// "TNotifyEvent", (Sender: TObject)
const TTypeInfo& TypeInfoMethod();     // "TMethod", an event of undeclared type

// Maps a C++ type to its type information. Enumerations specialise it through
// DECLARE_ENUM_TYPEINFO next to their declaration; TObject-derived pointers and
// references resolve to class types.
template <class T, class = void>
struct TTypeInfoOf;

template <class T>
const TTypeInfo& TypeInfoOf() {
  return TTypeInfoOf<T>::Get();
}

// Declares the type information of an enumeration where the enumeration is
// declared (at global scope): DECLARE_ENUM_TYPEINFO(TGradientStyle, "gsRadialC", ...).
#define DECLARE_ENUM_TYPEINFO(EnumType, ...)                                           \
  template <>                                                                          \
  struct TTypeInfoOf<EnumType, void> {                                                 \
    static const TTypeInfo& Get() {                                                    \
      static const TTypeInfo& info = TTypeInfo::Enumeration(#EnumType, {__VA_ARGS__}); \
      return info;                                                                     \
    }                                                                                  \
  };
// Declares a set type held in a C++ type of its own (not a plain integer, which
// would clash with the integer types): DECLARE_SET_TYPEINFO(TFontStyles, TFontStyle).
#define DECLARE_SET_TYPEINFO(SetType, ElementType)                                                \
  template <>                                                                                     \
  struct TTypeInfoOf<SetType, void> {                                                             \
    static const TTypeInfo& Get() {                                                               \
      static const TTypeInfo& info = TTypeInfo::Set(#SetType, TypeInfoOf<ElementType>());         \
      return info;                                                                                \
    }                                                                                             \
  };

#define TYPEINFO_PRIMITIVE(CppType, Getter) \
  template <>                               \
  struct TTypeInfoOf<CppType, void> {       \
    static const TTypeInfo& Get() { return Getter(); } \
  };
TYPEINFO_PRIMITIVE(bool, TypeInfoBoolean)
TYPEINFO_PRIMITIVE(int32_t, TypeInfoInteger)
TYPEINFO_PRIMITIVE(uint32_t, TypeInfoCardinal)
TYPEINFO_PRIMITIVE(int8_t, TypeInfoShortInt)
TYPEINFO_PRIMITIVE(int16_t, TypeInfoSmallInt)
TYPEINFO_PRIMITIVE(uint8_t, TypeInfoByte)
TYPEINFO_PRIMITIVE(uint16_t, TypeInfoWord)
TYPEINFO_PRIMITIVE(int64_t, TypeInfoInt64)
TYPEINFO_PRIMITIVE(char, TypeInfoChar)
TYPEINFO_PRIMITIVE(float, TypeInfoSingle)
TYPEINFO_PRIMITIVE(double, TypeInfoDouble)
TYPEINFO_PRIMITIVE(long double, TypeInfoExtended)
TYPEINFO_PRIMITIVE(std::string, TypeInfoString)
#undef TYPEINFO_PRIMITIVE

template <class C>
struct TTypeInfoOf<C*, std::enable_if_t<std::is_base_of_v<TObject, C>>> {
  static const TTypeInfo& Get() {
    static const TTypeInfo& info = TTypeInfo::Class(&C::StaticClassInfo);
    return info;
  }
};

class TMethodInfo;

// A handler made from a published method: the method's record (its "code
// address") and the object it runs on travel with the call, so that an event's
// value can be named again later.
template <class F>
struct TBoundMethod;
template <class R, class... A>
struct TBoundMethod<R(A...)> {
  const TMethodInfo* Code = nullptr;
  TObject* Data = nullptr;
  std::function<R(A...)> Call;
  R operator()(A... args) const { return Call(std::forward<A>(args)...); }
};

// The value of an event property, type-erased: it holds a copy of the event's
// std::function (or nothing). A host builds one with TMethod::Make(handler), or
// from a published method with TMethodInfo::Bind, and assigns it with
// SetMethodProp; assigning a value whose handler type differs from the event's
// throws EPropertyError.
class TMethod {
 public:
  TMethod() = default;
  template <class F>
  static TMethod Make(std::function<F> handler) {
    TMethod m;
    if (!handler) return m;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
    // GCC 12 wrongly thinks target() may read an unset pointer when the handler was made from a lambda.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    if (const auto* bound = handler.template target<TBoundMethod<F>>()) {
      m.FCode = bound->Code;
      m.FData = bound->Data;
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    m.FHandler = std::move(handler);
    return m;
  }
  bool Assigned() const { return FHandler.has_value(); }
  // The handler as the event's own std::function type, or null when empty or of
  // another type.
  template <class F>
  const std::function<F>* Handler() const {
    return std::any_cast<std::function<F>>(&FHandler);
  }
  const std::type_info& HandlerType() const { return FHandler.type(); }
  const std::any& Value() const { return FHandler; }
  // The published method behind the handler and the object it runs on; null for
  // handlers made from anything else.
  const TMethodInfo* Code() const { return FCode; }
  TObject* Data() const { return FData; }

 private:
  std::any FHandler;
  const TMethodInfo* FCode = nullptr;
  TObject* FData = nullptr;
};

// A method a class publishes by name, so that an event can be pointed at it by
// that name (a form's handlers).
class TMethodInfo {
 public:
  const std::string& Name() const { return FName; }
  const TClassInfo& DeclaringClass() const { return *FDeclaringClass; }
  // The std::function type of a handler made from this method.
  const std::type_info& HandlerType() const { return *FHandlerType; }
  // A handler that calls this method on data; throws EPropertyError when data is
  // not of the declaring class.
  TMethod Bind(TObject* data) const { return FBind(data); }

 private:
  friend class TClassInfo;
  template <class T>
  friend class TClassBuilder;
  std::string FName;
  const TClassInfo* FDeclaringClass = nullptr;
  const std::type_info* FHandlerType = nullptr;
  std::function<TMethod(TObject*)> FBind;
};

// One published property or event of a class.
class TPropInfo {
 public:
  const std::string& Name() const { return FName; }
  const TTypeInfo& PropType() const { return *FPropType; }
  TTypeKind Kind() const { return FPropType->Kind(); }
  // Position in the class's property list (ancestors' properties first).
  int NameIndex() const { return FNameIndex; }
  // The class that declared (or last redeclared) the property.
  const TClassInfo& DeclaringClass() const { return *FDeclaringClass; }
  bool HasGetter() const { return bool(FGetOrd || FGetFloat || FGetStr || FGetObj || FGetMethod); }
  bool HasSetter() const { return bool(FSetOrd || FSetFloat || FSetStr || FSetObj || FSetMethod); }
  // No setter: class-typed sub-objects such as Brush are edited in place.
  bool ReadOnly() const { return !HasSetter(); }
  bool HasDefault() const { return FHasDefault; }
  int64_t Default() const { return FDefault; }
  // Whether the value is written when the component is streamed out.
  bool IsStored(const TObject* instance) const;

 private:
  friend class TClassInfo;
  template <class T>
  friend class TClassBuilder;
  friend int64_t GetOrdProp(const TObject*, const TPropInfo*);
  friend void SetOrdProp(TObject*, const TPropInfo*, int64_t);
  friend long double GetFloatProp(const TObject*, const TPropInfo*);
  friend void SetFloatProp(TObject*, const TPropInfo*, long double);
  friend std::string GetStrProp(const TObject*, const TPropInfo*);
  friend void SetStrProp(TObject*, const TPropInfo*, const std::string&);
  friend TObject* GetObjectProp(const TObject*, const TPropInfo*);
  friend void SetObjectProp(TObject*, const TPropInfo*, TObject*);
  friend TMethod GetMethodProp(const TObject*, const TPropInfo*);
  friend void SetMethodProp(TObject*, const TPropInfo*, const TMethod&);

  std::string FName;
  const TTypeInfo* FPropType = nullptr;
  int FNameIndex = 0;
  const TClassInfo* FDeclaringClass = nullptr;
  bool FHasDefault = false;
  int64_t FDefault = 0;
  bool FStored = true;
  std::function<bool(TObject&)> FStoredFunc;
  std::function<int64_t(TObject&)> FGetOrd;
  std::function<void(TObject&, int64_t)> FSetOrd;
  std::function<long double(TObject&)> FGetFloat;
  std::function<void(TObject&, long double)> FSetFloat;
  std::function<std::string(TObject&)> FGetStr;
  std::function<void(TObject&, const std::string&)> FSetStr;
  std::function<TObject*(TObject&)> FGetObj;
  std::function<void(TObject&, TObject*)> FSetObj;
  std::function<TMethod(TObject&)> FGetMethod;
  std::function<void(TObject&, const TMethod&)> FSetMethod;
};

template <class T>
class TClassBuilder;

// Describes one class: name, parent, published properties and events in
// declaration order, and how to create an instance when it can.
class TClassInfo {
 public:
  template <class T>
  static TClassBuilder<T> Derive(const std::string& name, const TClassInfo& parent);
  // The root: no parent, no properties.
  template <class T>
  static TClassBuilder<T> Root(const std::string& name);

  TClassInfo(TClassInfo&& other) noexcept;
  TClassInfo(const TClassInfo&) = delete;
  TClassInfo& operator=(const TClassInfo&) = delete;
  TClassInfo& operator=(TClassInfo&&) = delete;
  ~TClassInfo();

  const std::string& Name() const { return FName; }
  const TClassInfo* Parent() const { return FParent; }
  bool InheritsFrom(const TClassInfo& ancestor) const;  // true for the class itself
  // Properties and events, ancestors' first, in declaration order.
  const std::vector<const TPropInfo*>& GetPropList() const { return FProps; }
  std::vector<const TPropInfo*> GetPropList(TTypeKinds kinds) const;
  std::vector<const TPropInfo*> Properties() const { return GetPropList(tkProperties); }
  std::vector<const TPropInfo*> Events() const { return GetPropList(tkMethods); }
  int PropCount() const { return int(FProps.size()); }
  // Case-insensitive; null when the class has no such property.
  const TPropInfo* GetPropInfo(const std::string& name) const;
  // Published methods, ancestors' first; lookup by name ignores case (null when
  // none), by record gives the published name ("" when not a method of this class).
  const std::vector<const TMethodInfo*>& Methods() const { return FMethods; }
  const TMethodInfo* MethodAddress(const std::string& name) const;
  std::string MethodName(const TMethodInfo* code) const;

  // Whether CreateInstance can make an object of this very class.
  bool CanCreate() const { return bool(FFactory); }
  // A new object of this class; components get owner as their owner. Throws
  // EInvalidOperation for abstract classes.
  std::unique_ptr<TObject> CreateInstance(TComponent* owner = nullptr) const;

 private:
  template <class T>
  friend class TClassBuilder;
  TClassInfo(std::string name, const TClassInfo* parent);
  TPropInfo& AddProp(std::unique_ptr<TPropInfo> prop);
  void AddMethod(std::unique_ptr<TMethodInfo> method);

  std::string FName;
  const TClassInfo* FParent = nullptr;
  std::vector<std::unique_ptr<TPropInfo>> FOwnProps;
  std::vector<const TPropInfo*> FProps;
  std::function<std::unique_ptr<TObject>(TComponent*)> FFactory;
  std::vector<std::unique_ptr<TMethodInfo>> FOwnMethods;
  std::vector<const TMethodInfo*> FMethods;
};

// A global list of classes by name, for loaders that create objects from the class
// names they read. StaticClassInfo does not register by itself.
void RegisterClass(const TClassInfo& cls);
void UnRegisterClass(const TClassInfo& cls);
const TClassInfo* GetClass(const std::string& name);  // case-insensitive, null when unknown
const TClassInfo& FindClass(const std::string& name); // throws EClassNotFound
class EClassNotFound : public Exception {
 public:
  explicit EClassNotFound(const std::string& message) : Exception(message) {}
};

namespace typinfo_detail {

template <class T>
T& Self(TObject& obj) {
  if (T* p = dynamic_cast<T*>(&obj)) return *p;
  throw EPropertyError("Object of class " + obj.ClassName() + " does not have this property");
}

template <class V>
struct IsStdFunction : std::false_type {};
template <class F>
struct IsStdFunction<std::function<F>> : std::true_type {
  using Signature = F;
};

template <class F>
const TTypeInfo& DefaultEventType() {
  if constexpr (std::is_same_v<F, void(TObject*)>) return TypeInfoNotifyEvent();
  else return TypeInfoMethod();
}

// How a C++ value maps onto the erased accessors.
enum class Channel { Ord, Float, Str, Obj, Method, Set };

template <class V>
struct SetBits;  // sets held in C++ types of their own specialise this: ToBits/FromBits

template <class V, class = void>
struct HasSetBits : std::false_type {};
template <class V>
struct HasSetBits<V, std::void_t<decltype(SetBits<V>::ToBits(std::declval<const V&>()))>> : std::true_type {};

template <class R>
constexpr Channel ChannelOf() {
  using V = std::remove_cvref_t<R>;
  if constexpr (std::is_reference_v<R> && std::is_base_of_v<TObject, V>) return Channel::Obj;
  else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<V>>>)
    return Channel::Obj;
  else if constexpr (IsStdFunction<V>::value) return Channel::Method;
  else if constexpr (std::is_floating_point_v<V>) return Channel::Float;
  else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) return Channel::Ord;
  else if constexpr (std::is_convertible_v<V, std::string>) return Channel::Str;
  else if constexpr (HasSetBits<V>::value) return Channel::Set;
  else static_assert(sizeof(V) == 0, "unsupported property type");
}

template <class R>
const TTypeInfo& DeducedType() {
  using V = std::remove_cvref_t<R>;
  if constexpr (ChannelOf<R>() == Channel::Obj) {
    using C = std::remove_cv_t<std::remove_pointer_t<V>>;
    return TypeInfoOf<C*>();
  } else if constexpr (ChannelOf<R>() == Channel::Method) {
    return DefaultEventType<typename IsStdFunction<V>::Signature>();
  } else if constexpr (ChannelOf<R>() == Channel::Str) {
    return TypeInfoString();
  } else {
    return TypeInfoOf<V>();
  }
}

template <class V>
constexpr bool IsDefaultArg = std::is_arithmetic_v<V> || std::is_enum_v<V>;

}  // namespace typinfo_detail

// Fluent registration; converts to the finished TClassInfo.
template <class T>
class TClassBuilder {
 public:
  TClassBuilder(std::string name, const TClassInfo* parent) : FInfo(std::move(name), parent) {
    if constexpr (!std::is_abstract_v<T>) {
      if constexpr (std::is_constructible_v<T, TComponent*>) {
        FInfo.FFactory = [](TComponent* owner) -> std::unique_ptr<TObject> { return std::make_unique<T>(owner); };
      } else if constexpr (std::is_default_constructible_v<T>) {
        FInfo.FFactory = [](TComponent*) -> std::unique_ptr<TObject> { return std::make_unique<T>(); };
      }
    }
  }

  // Read-only (class-typed sub-objects, computed values).
  template <class G>
  TClassBuilder&& Property(const std::string& name, G get) && {
    using R = std::invoke_result_t<G, T&>;
    return std::move(*this).Add(name, get, nullptr, typinfo_detail::DeducedType<R>(), false, 0);
  }
  TClassBuilder&& Property(const std::string& name, auto get, const TTypeInfo& type) && {
    return std::move(*this).Add(name, get, nullptr, type, false, 0);
  }
  // Read-write with the type deduced from the getter.
  template <class G, class S>
    requires(!std::is_same_v<std::remove_cvref_t<S>, TTypeInfo>)
  TClassBuilder&& Property(const std::string& name, G get, S set) && {
    using R = std::invoke_result_t<G, T&>;
    return std::move(*this).Add(name, get, set, typinfo_detail::DeducedType<R>(), false, 0);
  }
  // ... with a declared default (ordinal properties; the writer skips equal values).
  template <class G, class S, class D>
    requires(!std::is_same_v<std::remove_cvref_t<S>, TTypeInfo> && typinfo_detail::IsDefaultArg<D>)
  TClassBuilder&& Property(const std::string& name, G get, S set, D def) && {
    using R = std::invoke_result_t<G, T&>;
    return std::move(*this).Add(name, get, set, typinfo_detail::DeducedType<R>(), true, int64_t(def));
  }
  // ... with explicit type information (TColor, TCursor, TFontCharset, TShortCut, integer-held sets).
  template <class G, class S>
  TClassBuilder&& Property(const std::string& name, G get, S set, const TTypeInfo& type) && {
    return std::move(*this).Add(name, get, set, type, false, 0);
  }
  template <class G, class S, class D>
    requires typinfo_detail::IsDefaultArg<D>
  TClassBuilder&& Property(const std::string& name, G get, S set, const TTypeInfo& type, D def) && {
    return std::move(*this).Add(name, get, set, type, true, int64_t(def));
  }

  // Modifiers of the property registered last.
  TClassBuilder&& Stored(bool stored) && {
    Last().FStored = stored;
    return std::move(*this);
  }
  template <class P>
  TClassBuilder&& Stored(P predicate) && {
    Last().FStoredFunc = [predicate](TObject& obj) -> bool {
      return std::invoke(predicate, typinfo_detail::Self<T>(obj));
    };
    return std::move(*this);
  }
  TClassBuilder&& NoDefault() && {
    Last().FHasDefault = false;
    return std::move(*this);
  }

  // An event held in a public std::function member. Without a type, a
  // void(TObject*) handler is a TNotifyEvent and anything else an anonymous method type.
  // (The member may belong to an ancestor of T.)
  template <class F, class C>
    requires std::is_base_of_v<C, T>
  TClassBuilder&& Event(const std::string& name, std::function<F> C::*member) && {
    return std::move(*this).Event(name, member, typinfo_detail::DefaultEventType<F>());
  }
  template <class F, class C>
    requires std::is_base_of_v<C, T>
  TClassBuilder&& Event(const std::string& name, std::function<F> C::*member, const TTypeInfo& type) && {
    auto prop = NewProp(name, type);
    prop->FGetMethod = [member](TObject& obj) {
      return TMethod::Make<F>(static_cast<C&>(typinfo_detail::Self<T>(obj)).*member);
    };
    prop->FSetMethod = [member, name](TObject& obj, const TMethod& m) {
      static_cast<C&>(typinfo_detail::Self<T>(obj)).*member = Unwrap<std::function<F>>(m, name);
    };
    FInfo.AddProp(std::move(prop));
    return std::move(*this);
  }

  // An event behind a getter and a setter.
  template <class G, class S>
    requires(!std::is_same_v<std::remove_cvref_t<S>, TTypeInfo>)
  TClassBuilder&& Event(const std::string& name, G get, S set) && {
    using V = std::remove_cvref_t<std::invoke_result_t<G, T&>>;
    static_assert(typinfo_detail::IsStdFunction<V>::value, "events are std::function values");
    return std::move(*this).Add(name, get, set, typinfo_detail::DefaultEventType<typename typinfo_detail::IsStdFunction<V>::Signature>(), false, 0);
  }
  template <class G, class S>
  TClassBuilder&& Event(const std::string& name, G get, S set, const TTypeInfo& type) && {
    using V = std::remove_cvref_t<std::invoke_result_t<G, T&>>;
    static_assert(typinfo_detail::IsStdFunction<V>::value, "events are std::function values");
    return std::move(*this).Add(name, get, set, type, false, 0);
  }

  // A published method that events may be pointed at by name.
  template <class C, class R, class... A>
    requires std::is_base_of_v<C, T>
  TClassBuilder&& Method(const std::string& name, R (C::*fn)(A...)) && {
    using F = R(A...);
    auto method = std::make_unique<TMethodInfo>();
    method->FName = name;
    method->FHandlerType = &typeid(std::function<F>);
    const TMethodInfo* code = method.get();
    method->FBind = [fn, code, name](TObject* data) -> TMethod {
      C* self = dynamic_cast<C*>(data);
      if (!self) throw EPropertyError("Method " + name + " needs an object of its class");
      std::function<F> call = [self, fn](A... args) -> R { return (self->*fn)(std::forward<A>(args)...); };
      return TMethod::Make<F>(std::function<F>(TBoundMethod<F>{code, data, std::move(call)}));
    };
    FInfo.AddMethod(std::move(method));
    return std::move(*this);
  }

  operator TClassInfo() && { return std::move(FInfo); }
  TClassInfo Build() && { return std::move(FInfo); }

 private:
  TClassInfo FInfo;

  TPropInfo& Last() {
    if (FInfo.FOwnProps.empty()) throw EPropertyError("No property to modify in " + FInfo.Name());
    return *FInfo.FOwnProps.back();
  }

  std::unique_ptr<TPropInfo> NewProp(const std::string& name, const TTypeInfo& type) {
    auto prop = std::make_unique<TPropInfo>();
    prop->FName = name;
    prop->FPropType = &type;
    return prop;
  }

  template <class V>
  static V Unwrap(const TMethod& m, const std::string& name) {
    if (!m.Assigned()) return V();
    if (const V* h = std::any_cast<V>(&m.Value())) return *h;
    throw EPropertyError("Incompatible handler for event " + name);
  }

  template <class G, class S>
  TClassBuilder&& Add(const std::string& name, G get, S set, const TTypeInfo& type, bool hasDefault,
                      int64_t def) && {
    using namespace typinfo_detail;
    using R = std::invoke_result_t<G, T&>;
    using V = std::remove_cvref_t<R>;
    constexpr bool kHasSetter = !std::is_same_v<S, std::nullptr_t>;
    constexpr Channel ch = ChannelOf<R>();
    auto prop = NewProp(name, type);
    prop->FHasDefault = hasDefault;
    prop->FDefault = def;
    if constexpr (ch == Channel::Ord) {
      prop->FGetOrd = [get](TObject& obj) -> int64_t { return int64_t(std::invoke(get, Self<T>(obj))); };
      if constexpr (kHasSetter) {
        prop->FSetOrd = [set](TObject& obj, int64_t v) {
          if constexpr (std::is_same_v<V, bool>) std::invoke(set, Self<T>(obj), v != 0);
          else std::invoke(set, Self<T>(obj), static_cast<V>(v));
        };
      }
    } else if constexpr (ch == Channel::Set) {
      prop->FGetOrd = [get](TObject& obj) -> int64_t { return int64_t(SetBits<V>::ToBits(std::invoke(get, Self<T>(obj)))); };
      if constexpr (kHasSetter) {
        prop->FSetOrd = [set](TObject& obj, int64_t v) { std::invoke(set, Self<T>(obj), SetBits<V>::FromBits(v)); };
      }
    } else if constexpr (ch == Channel::Float) {
      prop->FGetFloat = [get](TObject& obj) -> long double { return (long double)std::invoke(get, Self<T>(obj)); };
      if constexpr (kHasSetter) {
        prop->FSetFloat = [set](TObject& obj, long double v) { std::invoke(set, Self<T>(obj), static_cast<V>(v)); };
      }
    } else if constexpr (ch == Channel::Str) {
      prop->FGetStr = [get](TObject& obj) -> std::string { return std::string(std::invoke(get, Self<T>(obj))); };
      if constexpr (kHasSetter) {
        prop->FSetStr = [set](TObject& obj, const std::string& v) { std::invoke(set, Self<T>(obj), v); };
      }
    } else if constexpr (ch == Channel::Obj) {
      prop->FGetObj = [get](TObject& obj) -> TObject* {
        if constexpr (std::is_pointer_v<V>) return const_cast<TObject*>(static_cast<const TObject*>(std::invoke(get, Self<T>(obj))));
        else return const_cast<TObject*>(static_cast<const TObject*>(&std::invoke(get, Self<T>(obj))));
      };
      if constexpr (kHasSetter) {
        using C = std::remove_cv_t<std::remove_pointer_t<V>>;
        prop->FSetObj = [set, name](TObject& obj, TObject* value) {
          C* typed = nullptr;
          if (value) {
            typed = dynamic_cast<C*>(value);
            if (!typed) throw EPropertyError("Invalid property value for " + name + ": " + value->ClassName());
          }
          if constexpr (std::is_invocable_v<S, T&, C*>) {
            std::invoke(set, Self<T>(obj), typed);
          } else {
            if (!typed) throw EPropertyError("Invalid property value for " + name + ": nil");
            std::invoke(set, Self<T>(obj), *typed);
          }
        };
      }
    } else if constexpr (ch == Channel::Method) {
      prop->FGetMethod = [get](TObject& obj) { return TMethod::Make(V(std::invoke(get, Self<T>(obj)))); };
      if constexpr (kHasSetter) {
        prop->FSetMethod = [set, name](TObject& obj, const TMethod& m) {
          std::invoke(set, Self<T>(obj), Unwrap<V>(m, name));
        };
      }
    }
    FInfo.AddProp(std::move(prop));
    return std::move(*this);
  }
};

template <class T>
TClassBuilder<T> TClassInfo::Derive(const std::string& name, const TClassInfo& parent) {
  return TClassBuilder<T>(name, &parent);
}
template <class T>
TClassBuilder<T> TClassInfo::Root(const std::string& name) {
  return TClassBuilder<T>(name, nullptr);
}

// Access in the class library's style. The *Prop functions taking a name throw
// EPropertyError for unknown properties; all throw EPropertyError when the property
// has another kind or, for setters, is read-only.
const TPropInfo* GetPropInfo(const TObject* instance, const std::string& name);  // null when unknown
bool IsPublishedProp(const TObject* instance, const std::string& name);
TTypeKind PropType(const TObject* instance, const std::string& name);

int64_t GetOrdProp(const TObject* instance, const TPropInfo* prop);
void SetOrdProp(TObject* instance, const TPropInfo* prop, int64_t value);
long double GetFloatProp(const TObject* instance, const TPropInfo* prop);
void SetFloatProp(TObject* instance, const TPropInfo* prop, long double value);
std::string GetStrProp(const TObject* instance, const TPropInfo* prop);
void SetStrProp(TObject* instance, const TPropInfo* prop, const std::string& value);
TObject* GetObjectProp(const TObject* instance, const TPropInfo* prop);
void SetObjectProp(TObject* instance, const TPropInfo* prop, TObject* value);
TMethod GetMethodProp(const TObject* instance, const TPropInfo* prop);
void SetMethodProp(TObject* instance, const TPropInfo* prop, const TMethod& value);

int64_t GetOrdProp(const TObject* instance, const std::string& name);
void SetOrdProp(TObject* instance, const std::string& name, int64_t value);
long double GetFloatProp(const TObject* instance, const std::string& name);
void SetFloatProp(TObject* instance, const std::string& name, long double value);
std::string GetStrProp(const TObject* instance, const std::string& name);
void SetStrProp(TObject* instance, const std::string& name, const std::string& value);
TObject* GetObjectProp(const TObject* instance, const std::string& name);
void SetObjectProp(TObject* instance, const std::string& name, TObject* value);
TMethod GetMethodProp(const TObject* instance, const std::string& name);
void SetMethodProp(TObject* instance, const std::string& name, const TMethod& value);

// True when the property has a declared default and the current value equals it;
// such values are not written when streaming.
bool IsDefaultPropValue(const TObject* instance, const TPropInfo* prop);

#include "types/PropText.h"
