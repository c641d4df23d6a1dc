// Text forms of property values: the conversions the inspector and the component
// streaming use for every type kind, and the identifier tables of colours,
// charsets and shortcuts (cursors are in Cursors.h). Included by TypInfo.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class TObject;
class TTypeInfo;
class TPropInfo;

// Decimal with optional sign, or "$" / "0x" followed by hex digits (hex spells a bit
// pattern); blanks around are allowed. False when the text is no integer or does
// not fit in 64 bits.
bool ParseIntegerText(const std::string& text, int64_t& value);

// Any property's value as the inspector shows it: numbers in decimal (floats with
// up to 15 significant digits), enumeration and set names, colours, cursors,
// charsets and shortcuts by identifier, class values as "(TBrush)" or the component
// name, events as "" or "(assigned)".
std::string GetPropValue(const TObject* instance, const TPropInfo* prop);
std::string GetPropValue(const TObject* instance, const std::string& name);
// Parses text the way GetPropValue prints it and assigns it; throws EConvertError
// (or EPropertyConvertError) for text that does not fit, including integers out of
// the type's range ("Value must be between 0 and 255"). Not for class or method kinds.
void SetPropValue(TObject* instance, const TPropInfo* prop, const std::string& text);
void SetPropValue(TObject* instance, const std::string& name, const std::string& text);

// Enumerations: GetEnumName gives "" outside the range (and the decimal value for
// non-enumeration ordinals); GetEnumValue is case-insensitive and gives -1 for
// unknown names.
std::string GetEnumName(const TTypeInfo& type, int64_t value);
int64_t GetEnumValue(const TTypeInfo& type, const std::string& name);

// Sets as bit masks (bit n = element of ordinal n relative to the element type's
// minimum). SetToString gives "fsBold,fsItalic", in brackets when asked;
// StringToSet accepts brackets and spaces and throws EPropertyConvertError
// ("Invalid property element: x") for unknown names. type may be the set type or
// its element type.
std::string SetToString(const TTypeInfo& type, int64_t value, bool brackets = false);
int64_t StringToSet(const TTypeInfo& type, const std::string& text);

// Colours: identifiers "clBlack", "clBtnFace", "clNone", ...; other values as "$"
// and eight hex digits. StringToColor also takes "$hex" and decimal and throws
// EConvertError for anything else.
bool ColorToIdent(int32_t color, std::string& ident);
bool IdentToColor(const std::string& ident, int32_t& color);
std::string ColorToString(int32_t color);
int32_t StringToColor(const std::string& text);
// Calls proc with every colour identifier, in the order a colour list shows them.
void GetColorValues(const std::function<void(const std::string&)>& proc);

// Font charsets: "ANSI_CHARSET" (0) ... "OEM_CHARSET" (255). CharsetToString falls
// back to the decimal value; StringToCharset accepts identifiers and numbers 0..255.
bool CharsetToIdent(int charset, std::string& ident);
bool IdentToCharset(const std::string& ident, int& charset);
std::string CharsetToString(int charset);
int StringToCharset(const std::string& text);
void GetCharsetValues(const std::function<void(const std::string&)>& proc);

// Shortcuts: the key code in the low byte, modifiers in the high bits.
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;
TShortCut ShortCut(uint16_t key, bool shift, bool ctrl, bool alt);
// "Shift+Ctrl+A", "F5", "Del"; "" for 0 or keys without a name.
std::string ShortCutToText(TShortCut shortCut);
// Case-insensitive inverse; 0 for text that is no shortcut.
TShortCut TextToShortCut(const std::string& text);

// Cursors ("crDefault", "crCross", ...) are converted in Cursors.h.
