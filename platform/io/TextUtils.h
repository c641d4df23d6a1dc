// Text and number utilities with the desktop platform's conventions. None of them
// looks at the locale: numbers use DecimalSeparator (a '.' unless changed), case
// folding touches ASCII letters only, and text is UTF-8 bytes in std::string.
#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <string>

// The one pair of conversions at the Qt boundary.
QString ToQString(const std::string& s);
std::string FromQString(const QString& s);

// Used by FloatToStr, FormatFixed and the float parsers.
extern char DecimalSeparator;

// Integers ----------------------------------------------------------------

std::string IntToStr(int64_t value);
// Upper-case hexadecimal, zero-padded to at least digits; negative values show their
// two's complement in the width of the argument type.
std::string IntToHex(int32_t value, int digits);
std::string IntToHex(int64_t value, int digits);
std::string IntToHex(uint32_t value, int digits);
std::string IntToHex(uint64_t value, int digits);
// Accepts leading spaces (not trailing ones), an optional sign, decimal digits or
// hexadecimal after "$", "0x" or "x". Hexadecimal covers the whole 32-bit pattern
// ("$FFFFFFFF" is -1); decimal is range-checked. Otherwise
// EConvertError("'s' is not a valid integer value").
int StrToInt(const std::string& s);
int StrToIntDef(const std::string& s, int defaultValue);
bool TryStrToInt(const std::string& s, int& value);
int64_t StrToInt64(const std::string& s);
bool TryStrToInt64(const std::string& s, int64_t& value);

// "%*d"-style: the decimal value with at least minDigits digits (zero-padded after the
// sign), right-aligned with spaces to width, or left-aligned when width is negative.
std::string FormatInt(int64_t value, int width, int minDigits = 0);

// Floating point ------------------------------------------------------------

// Shortest general form with at most 15 significant digits; scientific ("1E20",
// "1.5E-6") when more than 15 integer digits or below 0.00001. "NAN", "INF", "-INF".
std::string FloatToStr(long double value);
// "%width.decimalsf": fixed notation, right-aligned with spaces to width (left-aligned
// when width is negative). Ties of the exact binary value round away from zero.
std::string FormatFixed(long double value, int width, int decimals);
// Leading and trailing spaces allowed, optional sign, digits with DecimalSeparator, an
// optional exponent "E[+-]digits". EConvertError("'s' is not a valid floating point value").
long double StrToFloat(const std::string& s);
long double StrToFloatDef(const std::string& s, long double defaultValue);
bool TryStrToFloat(const std::string& s, long double& value);
bool TryStrToFloat(const std::string& s, double& value);  // false when out of double range

// Text ----------------------------------------------------------------------

std::string UpperCase(const std::string& s);
std::string LowerCase(const std::string& s);
// Remove characters up to ' ' (control characters included) from the ends.
std::string Trim(const std::string& s);
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);
// Byte-wise comparisons; CompareText and SameText ignore ASCII case.
int CompareStr(const std::string& s1, const std::string& s2);
int CompareText(const std::string& s1, const std::string& s2);
bool SameText(const std::string& s1, const std::string& s2);

enum TReplaceFlag : uint8_t { rfReplaceAll, rfIgnoreCase };
class TReplaceFlags {
 public:
  TReplaceFlags() = default;
  TReplaceFlags(std::initializer_list<TReplaceFlag> flags) {
    for (TReplaceFlag f : flags) FBits = uint8_t(FBits | (1u << f));
  }
  bool Contains(TReplaceFlag f) const { return (FBits & (1u << f)) != 0; }

 private:
  uint8_t FBits = 0;
};
// Replaces the first occurrence of oldPattern (every one with rfReplaceAll); an empty
// pattern changes nothing.
std::string StringReplace(const std::string& s, const std::string& oldPattern,
                          const std::string& newPattern, TReplaceFlags flags = {});

// File names ------------------------------------------------------------------
// '/' separates directories. The extension starts at the last '.' of the last part.

std::string ExtractFileExt(const std::string& fileName);   // ".txt", or ""
std::string ExtractFileName(const std::string& fileName);  // after the last '/'
std::string ExtractFilePath(const std::string& fileName);  // up to and including the last '/'
std::string ChangeFileExt(const std::string& fileName, const std::string& extension);
bool FileExists(const std::string& fileName);  // an existing file that is not a directory
bool DeleteFile(const std::string& fileName);
// Replaces an existing target, so that a finished temporary file can take the place
// of the file it saves.
bool RenameFile(const std::string& oldName, const std::string& newName);
