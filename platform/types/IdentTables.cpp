// The identifier tables of colours, font charsets and shortcut keys, and their
// conversions to and from text.
#include <charconv>

#include "types/PropText.h"
#include "io/SysUtils.h"
#include "io/TextUtils.h"
#include "types/Types.h"

namespace {
// Changes only the ASCII letters a..z; every other byte, including those above 127, is returned as
// it is.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
}  // namespace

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

// Searches kColors in order and takes the first row with the value; kColorAliases is never
// consulted here, and ident is left unchanged when false is returned.
bool ColorToIdent(int32_t color, std::string& ident) {
  for (const auto& e : kColors) {
    if (e.Value == color) {
      ident = e.Ident;
      return true;
    }
  }
  return false;
}

// Matches case-insensitively through SameText. The main table is tried before the aliases, so
// "clltgray" resolves only through kColorAliases. No trimming is done here; StringToColor trims
// before calling.
bool IdentToColor(const std::string& ident, int32_t& color) {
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
  static const char kHex[] = "0123456789ABCDEF";
  std::string r = "$";
  // Unnamed values print as "$" plus all eight hex digits, high nibble first, of the value read as
  // unsigned: -1 gives "$FFFFFFFF" and 0x123456 gives "$00123456".
  const uint32_t bits = uint32_t(color);
  for (int shift = 28; shift >= 0; shift -= 4) r += kHex[(bits >> shift) & 0xF];
  return r;
}

int32_t StringToColor(const std::string& text) {
  int32_t color = 0;
  // Identifiers are tried first on the trimmed text; only when none matches is the text parsed as
  // an integer.
  if (IdentToColor(Trim(text), color)) return color;
  int64_t v = 0;
  if (!ParseIntegerText(text, v)) throw EConvertError("'" + text + "' is not a valid integer value");
  // Hex texts spell the 32-bit pattern; decimal texts must fit either reading of it.
  if (v < INT32_MIN || v > int64_t(UINT32_MAX)) throw EConvertError("'" + text + "' is not a valid colour value");
  // Both readings of a 32-bit pattern give the same colour: "$FFFFFFFF" parses to 4294967295 and
  // "-1" to -1, and both come back as -1 here, while "4294967296" was rejected above.
  return int32_t(uint32_t(v));
}

void GetColorValues(const std::function<void(const std::string&)>& proc) {
  // Walks only kColors, so the alias identifiers never appear in a colour list.
  for (const auto& e : kColors) proc(e.Ident);
}

// ---------------------------------------------------------------- charsets

namespace {
struct CharsetEntry {
  int Value;
  const char* Ident;
};
// Sorted by value with each value once, so CharsetToIdent and IdentToCharset are exact inverses
// over these rows.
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

// ident is left unchanged when no row has the value.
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
  // Values without a row print in decimal, e.g. 5 gives "5", which StringToCharset reads back.
  return std::to_string(charset);
}

int StringToCharset(const std::string& text) {
  int charset = 0;
  if (IdentToCharset(Trim(text), charset)) return charset;
  int64_t v = 0;
  // Numbers outside 0..255 are rejected, so "300" and "-1" throw, while "$FF" is accepted as 255.
  if (!ParseIntegerText(text, v) || v < 0 || v > 255) throw EConvertError("'" + text + "' is not a valid charset");
  return int(v);
}

void GetCharsetValues(const std::function<void(const std::string&)>& proc) {
  // Walks the rows in ascending order of value.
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

// Digits and capital letters are their own key codes. Codes 0x70..0x87 are the 24 function keys,
// so 0x7B gives "F12". Anything else needs a row in kKeyNames; otherwise the empty result marks a
// key with no name.
std::string KeyToText(uint16_t key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, char(key));
  if (key >= 0x70 && key <= 0x87) return "F" + std::to_string(key - 0x70 + 1);  // F1..F24
  for (const auto& k : kKeyNames) {
    if (k.Key == key) return k.Name;
  }
  return "";
}

uint16_t TextToKey(const std::string& text) {
  // A single letter is upper-cased first, so "a" gives 0x41, the same code as "A".
  if (text.size() == 1) {
    const char c = UpperAscii(text[0]);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return uint16_t(c);
  }
  if (text.size() >= 2 && (text[0] == 'F' || text[0] == 'f')) {
    int n = 0;
    auto [end, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), n);
    // The digits after the F must fill the rest of the text and name 1..24 without a leading zero.
    // "F12" gives 0x70 + 11 = 0x7B, while "F0", "F01", "F25" and "F1x" fall through to the name
    // tables.
    if (ec == std::errc() && end == text.data() + text.size() && n >= 1 && n <= 24 && text[1] != '0')
      return uint16_t(0x70 + n - 1);
  }
  for (const auto& k : kKeyNames) {
    if (SameText(text, k.Name)) return k.Key;
  }
  // The long spellings are tried only after the printed names, and both lists compare
  // case-insensitively.
  for (const auto& k : kKeyAliases) {
    if (SameText(text, k.Name)) return k.Key;
  }
  // 0 means no key; no row in either table maps to code 0.
  return 0;
}
}  // namespace

TShortCut ShortCut(uint16_t key, bool shift, bool ctrl, bool alt) {
  // Keys wider than a byte have no shortcut form.
  if (key & 0xFF00) return 0;
  // Modifiers occupy bits 13..15 above the key byte: ShortCut('A', true, true, false) gives 0x41 |
  // 0x2000 | 0x4000 = 0x6041.
  TShortCut r = key;
  if (shift) r |= scShift;
  if (ctrl) r |= scCtrl;
  if (alt) r |= scAlt;
  return r;
}

std::string ShortCutToText(TShortCut shortCut) {
  // Only the low byte is the key; bits 8..12 are ignored here.
  const std::string key = KeyToText(shortCut & 0xFF);
  if (key.empty()) return "";
  std::string r;
  // Modifiers are always written Shift, Ctrl, Alt in that order, whatever order the text was
  // parsed from, so 0x6041 prints "Shift+Ctrl+A".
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
    // The loop stops at the last "+" that has something after it. "Ctrl + Shift + F5" peels off
    // "Ctrl" and then "Shift", which leaves "F5" and gives 0x74 | 0x6000 = 0x6074.
    if (plus == std::string::npos || plus + 1 == s.size()) break;
    const std::string mod = Trim(s.substr(0, plus));
    // Any prefix that is not a modifier name ends the parse with 0, so "+A" (empty prefix) and
    // "Win+A" are not shortcuts; a repeated modifier just sets its bit again.
    if (SameText(mod, "Shift")) mods |= scShift;
    else if (SameText(mod, "Ctrl")) mods |= scCtrl;
    else if (SameText(mod, "Alt")) mods |= scAlt;
    else return 0;
    s = Trim(s.substr(plus + 1));
  }
  const uint16_t key = TextToKey(s);
  // TextToKey also gives 0 for the lone "+" that "Ctrl++" leaves, so that text is rejected here.
  if (key == 0) return 0;
  return TShortCut(key | mods);
}
