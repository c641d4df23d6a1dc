// Property values as text, enumeration and set names.
#include "types/PropText.h"

#include <charconv>
#include <limits>

#include "components/Components.h"
#include "components/Cursors.h"
#include "io/TextUtils.h"
#include "types/TypInfo.h"

namespace {

// Narrows the value to double and prints at most 15 significant digits in the shortest general
// form, so 0.1 prints "0.1" and 1e20 first comes out as "1e+20".
std::string FormatFloat(long double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, double(v), std::chars_format::general, 15);
  // A conversion error yields "0" rather than throwing.
  if (ec != std::errc()) return "0";
  std::string r(buf, end);
  // Exponents read "1E20" and "1.5E-7": capital E, no plus sign, no leading zeros.
  const size_t e = r.find('e');
  // Rewrites the exponent: "1e+20" becomes "1E20" and "1.5e-07" becomes "1.5E-7". The sign is kept
  // only when negative, and zeros are dropped while more than one digit remains.
  if (e != std::string::npos) {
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

bool ParseFloat(const std::string& text, long double& value) {
  std::string s = Trim(text);
  if (s.empty()) return false;
  // std::from_chars does not accept a leading "+", so one is skipped here; a "-" is left for
  // from_chars to read.
  size_t i = (s[0] == '+') ? 1 : 0;
  double d = 0;
  auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), d);
  // The whole trimmed text must be consumed, so "1.5x" fails.
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  value = d;
  return true;
}

// A null instance also ends here, since GetPropInfo gives null for it.
const TPropInfo& RequireProp(const TObject* instance, const std::string& name) {
  const TPropInfo* p = GetPropInfo(instance, name);
  if (!p) throw EPropertyError("Unknown property: '" + name + "'");
  return *p;
}

}  // namespace

// Decimal with optional sign, or "$" followed by hex digits (also "0x"). The value
// must fit in 64 bits; false otherwise.
bool ParseIntegerText(const std::string& text, int64_t& value) {
  std::string s = Trim(text);
  if (s.empty()) return false;
  bool negative = false;
  size_t i = 0;
  // At most one sign is taken, and it must come before any "$" or "0x": "-$10" is -16.
  if (s[i] == '-' || s[i] == '+') negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A sign or prefix with no digits after it, such as "$" or "-0x", is not an integer.
  if (i >= s.size()) return false;
  uint64_t magnitude = 0;
  // from_chars into an unsigned type rejects a second sign and reports out-of-range for values
  // wider than 64 bits; either way the parse fails here.
  auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), magnitude, base);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  if (base == 16 && !negative) {
    // Hex spells bit patterns: $FFFFFFFF is a valid 32-bit colour, and 16 digits a
    // valid 64-bit pattern.
    value = int64_t(magnitude);
    return true;
  }
  if (negative) {
    // Negative decimals may reach one past INT64_MAX in magnitude, so "-9223372036854775808" gives
    // INT64_MIN; the negation is done in unsigned arithmetic before the cast.
    if (magnitude > uint64_t(std::numeric_limits<int64_t>::max()) + 1) return false;
    value = int64_t(0 - magnitude);
  } else {
    if (magnitude > uint64_t(std::numeric_limits<int64_t>::max())) return false;
    value = int64_t(magnitude);
  }
  return true;
}

std::string GetPropValue(const TObject* instance, const TPropInfo* prop) {
  if (!prop) return "";
  const TTypeInfo& type = prop->PropType();
  switch (type.Kind()) {
    case tkInteger: {
      const int64_t v = GetOrdProp(instance, prop);
      // Colours, cursors, charsets and shortcuts share tkInteger with plain integers and are told
      // apart by the address of their single type record. A property prints by identifier only if
      // it uses exactly that record.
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
      // Only the low byte of the ordinal is shown, as one character.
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
      // A component prints as its Name and any other object as its class name in parentheses, e.g.
      // "(TBrush)"; a null object prints as "".
      if (auto* comp = dynamic_cast<TComponent*>(obj)) return comp->Name();
      return "(" + obj->ClassName() + ")";
    }
    case tkMethod:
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
      // These special types are parsed by their own converters, and their branches skip the
      // MinValue/MaxValue check below.
      if (&type == &TypeInfoColor()) {
        v = StringToColor(text);
      } else if (&type == &TypeInfoCursor()) {
        v = StringToCursor(text);
      } else if (&type == &TypeInfoFontCharset()) {
        v = StringToCharset(text);
      } else if (&type == &TypeInfoShortCut()) {
        const std::string t = Trim(text);
        v = TextToShortCut(t);
        // An empty text or "(None)" clears the shortcut to 0; any other text that yields 0 is an
        // error.
        if (v == 0 && !t.empty() && t != "(None)") throw EPropertyConvertError("Invalid property value");
      } else {
        if (!ParseIntegerText(text, v)) throw EConvertError("'" + text + "' is not a valid integer value");
        // "$FFFFFFFF" on a signed 32-bit type is the bit pattern -1.
        if (type.OrdType() == otSLong && v > INT32_MAX && v <= int64_t(UINT32_MAX) && Trim(text).find('$') != std::string::npos)
          v = int32_t(uint32_t(v));
        // Example: a Byte property given "256" throws "Value must be between 0 and 255".
        if (v < type.MinValue() || v > type.MaxValue())
          throw EConvertError("Value must be between " + std::to_string(type.MinValue()) + " and " +
                              std::to_string(type.MaxValue()));
      }
      SetOrdProp(instance, prop, v);
      return;
    }
    case tkChar:
    case tkWChar:
      // Takes the first byte of text, or 0 for empty text; the remaining bytes are ignored.
      SetOrdProp(instance, prop, text.empty() ? 0 : uint8_t(text[0]));
      return;
    case tkEnumeration: {
      const int64_t v = GetEnumValue(type, text);
      // Unknown names come back as -1, which lies below the minimum of 0 that Enumeration records
      // get, so they fail this check.
      if (v < type.MinValue() || v > type.MaxValue()) throw EPropertyConvertError("Invalid property value");
      SetOrdProp(instance, prop, v);
      return;
    }
    case tkSet:
      // Elements are checked inside StringToSet, which throws on a bad name.
      SetOrdProp(instance, prop, StringToSet(type, text));
      return;
    case tkFloat: {
      long double v = 0;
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
      // tkClass and tkMethod land here, as do kinds without a case.
      throw EPropertyError("Property " + prop->Name() + " cannot be set from text");
  }
}

void SetPropValue(TObject* instance, const std::string& name, const std::string& text) {
  SetPropValue(instance, &RequireProp(instance, name), text);
}

// ---------------------------------------------------------------- enumerations and sets

std::string GetEnumName(const TTypeInfo& type, int64_t value) {
  if (type.Kind() == tkEnumeration) {
    const auto& names = type.EnumNames();
    // Names are indexed from the type's minimum. For Boolean, value 1 gives names[1] = "True" and
    // value 2 gives "".
    const int64_t i = value - type.MinValue();
    if (i < 0 || i >= int64_t(names.size())) return "";
    return names[size_t(i)];
  }
  // Other ordinals print in decimal; sets give "" because a set value is a mask, not an ordinal.
  if (type.IsOrdinal() && type.Kind() != tkSet) return std::to_string(value);
  return "";
}

int64_t GetEnumValue(const TTypeInfo& type, const std::string& name) {
  if (type.Kind() == tkEnumeration) {
    const auto& names = type.EnumNames();
    for (size_t i = 0; i < names.size(); ++i) {
      // Matches case-insensitively and takes the first match; the index is offset by the type's
      // minimum.
      if (SameText(names[i], name)) return type.MinValue() + int64_t(i);
    }
    return -1;
  }
  if (type.IsOrdinal() && type.Kind() != tkSet) {
    int64_t v = 0;
    // For non-enumeration ordinals the name is parsed as an integer, and a parsed -1 comes back
    // the same as a failure.
    if (ParseIntegerText(name, v)) return v;
  }
  return -1;
}

namespace {
const TTypeInfo& ElementTypeOf(const TTypeInfo& type) {
  // Lets callers pass either a set type or its element type; a set without a component type falls
  // back to itself.
  if (type.Kind() == tkSet && type.CompType()) return *type.CompType();
  return type;
}
}  // namespace

std::string SetToString(const TTypeInfo& type, int64_t value, bool brackets) {
  const TTypeInfo& element = ElementTypeOf(type);
  std::string r;
  // Bits are walked from 0 upward, capped at 64. With elements fsBold, fsItalic and fsUnderline,
  // value 5 (bits 0 and 2) gives "fsBold,fsUnderline", or "[fsBold,fsUnderline]" with brackets; 0
  // gives "" or "[]".
  const int64_t count = element.MaxValue() - element.MinValue() + 1;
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
  // At most one bracket is removed from each end; blanks are trimmed from each piece separately.
  if (!s.empty() && s.front() == '[') s.erase(0, 1);
  if (!s.empty() && s.back() == ']') s.pop_back();
  uint64_t bits = 0;
  size_t start = 0;
  // Uses <= so that the piece after the last comma is read too; an empty text is one empty piece
  // and gives 0.
  while (start <= s.size()) {
    size_t comma = s.find(',', start);
    if (comma == std::string::npos) comma = s.size();
    const std::string piece = Trim(s.substr(start, comma - start));
    if (!piece.empty()) {
      const int64_t v = GetEnumValue(element, piece);
      const int64_t k = v - element.MinValue();
      // For integer element types -1 is a real value and goes on to the range check below.
      if (v == -1 && element.Kind() == tkEnumeration) throw EPropertyConvertError("Invalid property element: " + piece);
      // Example: "[fsBold, fsUnderline]" sets bits 0 and 2 for 5; naming an element twice sets its
      // bit once.
      if (k < 0 || k >= 64 || v > element.MaxValue()) throw EPropertyConvertError("Invalid property element: " + piece);
      bits |= uint64_t(1) << k;
    } else if (comma < s.size()) {
      throw EPropertyConvertError("Invalid property element: ");
    }
    start = comma + 1;
  }
  return int64_t(bits);
}

