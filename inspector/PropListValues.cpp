// Storing a property's value from text. Every conversion and store runs under one
// guard, so that whatever goes wrong the caller sees the one property exception.
#include <cfloat>
#include <cmath>

#include "components/Cursors.h"
#include "PropList.h"
#include "io/TextUtils.h"

namespace {

bool IsMenuItemClass(const TClassInfo* c) {
  for (; c; c = c->Parent()) {
    if (c->Name() == "TMenuItem") return true;
  }
  return false;
}

[[noreturn]] void Refuse() { throw EPropertyException(SInvalidPropertyValue); }

// The text as an integer of the type: decimal, or a bit pattern after "$" (so
// "$FFFFFFFF" is -1 for a signed 32-bit type); anything outside the type's bounds
// is refused rather than wrapped.
int64_t IntegerOf(const TTypeInfo& type, const std::string& text) {
  int64_t v = 0;
  if (!ParseIntegerText(text, v)) Refuse();
  const bool hex = Trim(text).find('$') != std::string::npos || Trim(text).find("0x") != std::string::npos;
  if (hex && type.OrdType() == otSLong && v > INT32_MAX && v <= int64_t(UINT32_MAX)) v = int32_t(uint32_t(v));
  if (v < type.MinValue() || v > type.MaxValue()) Refuse();
  return v;
}

}  // namespace

void TProperty::SetValue(const std::string& value) {
  try {
    StoreText(value);
  } catch (...) {
    throw EPropertyException(SInvalidPropertyValue);
  }
}

void TProperty::StoreText(const std::string& value) {
  if (FCustom) {
    if (FCustom->SetValue) FCustom->SetValue(FInstance, this, value);
    return;
  }
  if (IsSetElement()) {
    TProperty* parent = Parent();
    if (!parent || parent->Kind() != tkSet) return;
    SetAsBoolean(!SameText(value, "False"));
    return;
  }
  const TTypeInfo* type = PropType();
  switch (Kind()) {
    case tkInteger:
      StoreInteger(value);
      return;
    case tkChar:
    case tkWChar:
      SetAsOrdinal(value.empty() ? 0 : uint8_t(value[0]));
      return;
    case tkEnumeration: {
      const int64_t v = GetEnumValue(*type, value);
      if (v < 0 || v < MinValue() || v > MaxValue()) Refuse();
      SetAsOrdinal(v);
      return;
    }
    case tkFloat: {
      long double v = 0;
      if (!TryStrToFloat(value, v) || !std::isfinite(v)) Refuse();
      if (type->FloatType() == ftSingle && std::fabs(v) > FLT_MAX) Refuse();
      if (type->FloatType() != ftExtended && std::fabs(v) > DBL_MAX) Refuse();
      SetAsFloat(v);
      return;
    }
    case tkString:
    case tkLString:
    case tkWString:
      SetStrProp(FInstance, FPropInfo, value);
      return;
    case tkSet: {
      if (value.size() < 3) return;
      std::string body = value;
      if (body.front() == '[') body.erase(0, 1);
      if (!body.empty() && body.back() == ']') body.pop_back();
      const TTypeInfo* element = CompType();
      if (!element) Refuse();
      const int64_t lo = MinValue(), hi = MaxValue();
      uint64_t bits = 0;
      size_t start = 0;
      for (;;) {
        const size_t comma = body.find(',', start);
        const std::string piece = body.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Element names are taken as they stand: " fsItalic" is no name.
        int64_t v = -1;
        if (element->Kind() == tkEnumeration) {
          v = GetEnumValue(*element, piece);
        } else {
          const int64_t n = GetEnumValue(*element, piece);
          if (piece == Trim(piece) && !piece.empty()) v = n;
        }
        if (v < lo || v > hi || v - lo >= 64 || (v == -1 && element->Kind() == tkEnumeration)) Refuse();
        bits |= uint64_t(1) << (v - lo);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      SetAsOrdinal(int64_t(bits));
      return;
    }
    case tkClass:
      StoreClass(value);
      return;
    case tkMethod:
      StoreMethod(value);
      return;
    default:
      return;
  }
}

void TProperty::StoreInteger(const std::string& value) {
  const TTypeInfo& type = *PropType();
  int64_t v = 0;
  if (&type == &TypeInfoCursor()) {
    v = StringToCursor(value);
  } else if (&type == &TypeInfoColor()) {
    v = StringToColor(value);
  } else if (&type == &TypeInfoShortCut()) {
    // An empty text and "(None)" clear the shortcut; any other text must name one.
    const std::string t = Trim(value);
    if (!t.empty() && t != "(None)") {
      v = TextToShortCut(t);
      if (v == 0) Refuse();
    }
  } else if (&type == &TypeInfoFontCharset()) {
    int charset = 0;
    v = IdentToCharset(Trim(value), charset) ? charset : IntegerOf(type, value);
  } else {
    v = IntegerOf(type, value);
  }
  if (&type != &TypeInfoColor() && (v < type.MinValue() || v > type.MaxValue())) Refuse();
  SetAsOrdinal(v);
}

void TProperty::StoreClass(const std::string& value) {
  const TClassInfo* cls = PropType()->ClassType();
  if (IsMenuItemClass(cls)) return;
  if (!cls || !cls->InheritsFrom(TComponent::StaticClassInfo())) {
    // Text never becomes an object reference.
    Refuse();
  }
  if (!FRoot) return;
  TComponent* found = nullptr;
  if (!value.empty()) {
    for (int i = 0; i < FRoot->ComponentCount() && !found; ++i) {
      TComponent* c = FRoot->Components(i);
      if (SameText(c->Name(), value)) found = c;
    }
    // A name that names nothing is refused instead of clearing the reference.
    if (!found) Refuse();
  }
  SetAsObject(found);
}

void TProperty::StoreMethod(const std::string& value) {
  if (!FRoot) return;
  if (value.empty()) {
    SetAsMethod(TMethod());
    return;
  }
  const TMethodInfo* code = FRoot->ClassInfo().MethodAddress(value);
  // An unknown handler name is refused instead of clearing the event.
  if (!code) Refuse();
  SetAsMethod(code->Bind(FRoot));
}
