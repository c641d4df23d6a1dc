/*
 * Implements the locale-free helpers declared in io/TextUtils.h. Integer parsing runs through
 * ParseInteger with per-width limits and a hexadecimal bit mask. Float formatting converts a value
 * once into an 18-digit decimal (ToDecimal), rounds it with RoundDigits, and then lays the digits
 * out in general or fixed notation. Float parsing rewrites accepted text into a '.'-based form for
 * std::from_chars, so the global DecimalSeparator is the only separator read and is shared by all
 * float functions. File-name helpers split on '/' only, and the file functions wrap POSIX calls.
 */
#include "io/TextUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "io/SysUtils.h"

char DecimalSeparator = '.';

QString ToQString(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::string FromQString(const QString& s) {
  const QByteArray bytes = s.toUtf8();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Every byte up to ' ' counts as blank, control characters included; the unsigned cast keeps UTF-8
// bytes (0x80 and up) from counting.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
char UpCase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char LoCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses the integer syntax of StrToInt. Decimal text must fit [minValue, maxValue];
// hexadecimal text may use every bit of hexMask and is then taken as two's complement.
bool ParseInteger(const std::string& s, int64_t minValue, int64_t maxValue, uint64_t hexMask, bool hex64,
                  int64_t& out) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && s[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool hex = false;
  // "$10", "x10" and "0x10" all select hexadecimal, also after a sign, as in "-$1".
  if (i < n && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // An empty string, a lone sign or a lone prefix such as "$" or "0x" has no digits and fails
  // here.
  if (i >= n) return false;
  uint64_t magnitude = 0;
  if (hex) {
    for (; i < n; ++i) {
      const int d = HexValue(s[i]);
      if (d < 0) return false;
      // The magnitude must fit in hexMask >> 4 before the shift, so the result stays inside the
      // mask. With 0xFFFFFFFF, eight digits "FFFFFFFF" pass and a ninth significant digit fails;
      // leading zeros keep the magnitude at 0 and cost nothing.
      if (magnitude > (hexMask >> 4)) return false;
      magnitude = (magnitude << 4) | uint64_t(d);
    }
    // Reinterpret the bit pattern in the target width, then apply the sign with wrap-around.
    uint64_t bits = negative ? (0 - magnitude) & hexMask : magnitude;
    if (hex64)
      out = static_cast<int64_t>(bits);
    else
      out = static_cast<int32_t>(static_cast<uint32_t>(bits));
    return true;
  }
  // A negative value may reach |minValue| (2147483648 for 32 bits). The limit is built in unsigned
  // arithmetic, so negating INT64_MIN cannot overflow.
  const uint64_t limit = negative ? uint64_t(0) - static_cast<uint64_t>(minValue) : static_cast<uint64_t>(maxValue);
  for (; i < n; ++i) {
    if (!IsDigit(s[i])) return false;
    const uint64_t d = uint64_t(s[i] - '0');
    // This is magnitude * 10 + d <= limit, rearranged so it cannot overflow. With limit 2147483647
    // and magnitude 214748364, d = 7 passes ((2147483640) / 10 = 214748364) and d = 8 fails
    // ((2147483639) / 10 = 214748363).
    if (magnitude > (limit - d) / 10) return false;
    magnitude = magnitude * 10 + d;
  }
  // Negating in unsigned form lets "-9223372036854775808" come out as INT64_MIN.
  out = negative ? static_cast<int64_t>(uint64_t(0) - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

std::string HexDigits(uint64_t value, int digits) {
  char buf[32];
  // std::to_chars writes lower-case digits, so they are upper-cased below. Padding only adds zeros
  // and never truncates; digits <= 0 adds none.
  auto res = std::to_chars(buf, buf + sizeof buf, value, 16);
  std::string hex(buf, res.ptr);
  for (char& c : hex) c = UpCase(c);
  if (static_cast<int>(hex.size()) < digits) hex.insert(0, static_cast<size_t>(digits) - hex.size(), '0');
  return hex;
}

std::string PadTo(std::string s, int width) {
  // The absolute value is taken in 64 bits so that INT_MIN does not overflow. Text already at
  // least as wide comes back unchanged.
  const size_t w = static_cast<size_t>(width < 0 ? -static_cast<int64_t>(width) : width);
  if (s.size() >= w) return s;
  if (width < 0) return s + std::string(w - s.size(), ' ');
  return std::string(w - s.size(), ' ') + s;
}

// A finite value as decimal digits: |value| = 0.Digits * 10^Exponent, without
// trailing zeros; no digits for zero.
struct TDecimal {
  bool Negative = false;
  std::string Digits;
  int Exponent = 0;
};

// 18 significant digits, as the platform's float-to-text conversion starts from,
// before any rounding to the precision asked for.
TDecimal ToDecimal(long double value) {
  TDecimal d;
  d.Negative = std::signbit(value);
  char buf[64];
  // One leading digit plus 17 after the point gives 18 significant digits. fabs keeps any '-' out
  // of the text; callers must pass a finite value.
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 17);
  const std::string text(buf, res.ptr);  // "d.ddddddddddddddddde+XX"
  const size_t e = text.find('e');
  // For 1.5 the text is "1.50000000000000000e+00", giving Digits "150000000000000000" and, below,
  // Exponent 1 (0.15 x 10^1). Trailing zeros stay until RoundDigits calls Normalize.
  d.Digits = text.substr(0, 1) + text.substr(2, e - 2);
  int exp10 = 0;
  // The '+' is skipped because std::from_chars does not accept a leading '+' for integers.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exp10);
  d.Exponent = exp10 + 1;
  return d;
}

// A value whose digits are all zero becomes empty with Negative cleared, so a formatted -0.0 or
// -0.001 never shows a minus sign.
void Normalize(TDecimal& d) {
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  if (d.Digits.empty()) {
    d.Negative = false;
    d.Exponent = 0;
  }
}

// Keeps the first keep digits, rounding half away from zero on the digits held.
void RoundDigits(TDecimal& d, int keep) {
  // A negative keep means the value lies below the first kept place, as 0.0004 with two decimals
  // gives (Exponent -3, keep -1): it becomes zero.
  if (keep < 0) {
    d.Digits.clear();
  } else if (keep < static_cast<int>(d.Digits.size())) {
    // Only the first dropped digit decides. -0.006 with two decimals has keep 0 and first dropped
    // digit '6', so it rounds up to Digits "1" with Exponent -1, which prints as "-0.01".
    const bool up = d.Digits[static_cast<size_t>(keep)] >= '5';
    d.Digits.resize(static_cast<size_t>(keep));
    if (up) {
      int i = keep - 1;
      while (i >= 0 && d.Digits[static_cast<size_t>(i)] == '9') d.Digits[static_cast<size_t>(i--)] = '0';
      if (i >= 0) {
        ++d.Digits[static_cast<size_t>(i)];
      } else {
        d.Digits.insert(d.Digits.begin(), '1');
        ++d.Exponent;
      }
    }
  }
  Normalize(d);
}

std::string SpecialFloat(long double value) {
  if (std::isnan(value)) return "NAN";
  // Only non-finite values get here, so anything that is not NaN is an infinity, and its sign
  // decides.
  return value > 0 ? "INF" : "-INF";
}

template <typename T>
bool ParseFloat(const std::string& s, T& value) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && s[i] == ' ') ++i;
  // norm always uses '.', because std::from_chars knows no other separator. A leading '+' is
  // dropped, since from_chars rejects it.
  std::string norm;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') norm += '-';
    ++i;
  }
  int digits = 0;
  for (; i < n && IsDigit(s[i]); ++i, ++digits) norm += s[i];
  if (i < n && s[i] == DecimalSeparator) {
    norm += '.';
    for (++i; i < n && IsDigit(s[i]); ++i, ++digits) norm += s[i];
  }
  // digits counts both sides of the separator, so ".5" and "5." pass but "." and "" fail. An
  // exponent must have at least one digit.
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    norm += 'e';
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) norm += s[i++];
    int expDigits = 0;
    for (; i < n && IsDigit(s[i]); ++i, ++expDigits) norm += s[i];
    if (expDigits == 0) return false;
  }
  while (i < n && s[i] == ' ') ++i;
  if (i != n) return false;
  T parsed{};
  const char* end = norm.data() + norm.size();
  auto res = std::from_chars(norm.data(), end, parsed, std::chars_format::general);
  // An out-of-range result reports an error and fails here, and value is left untouched on every
  // failure.
  if (res.ec != std::errc() || res.ptr != end) return false;
  value = parsed;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Integers

std::string IntToStr(int64_t value) {
  // Twenty characters ("-9223372036854775808") fit in 24.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

// Casting to the unsigned type of the same width shows the two's complement: IntToHex(int32_t(-1),
// 4) gives "FFFFFFFF".
std::string IntToHex(int32_t value, int digits) { return HexDigits(static_cast<uint32_t>(value), digits); }
std::string IntToHex(int64_t value, int digits) { return HexDigits(static_cast<uint64_t>(value), digits); }
std::string IntToHex(uint32_t value, int digits) { return HexDigits(value, digits); }
std::string IntToHex(uint64_t value, int digits) { return HexDigits(value, digits); }

bool TryStrToInt(const std::string& s, int& value) {
  int64_t v = 0;
  if (!ParseInteger(s, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 0xFFFFFFFFull,
                    false, v))
    return false;
  // Both ParseInteger paths keep v within int32_t, so this narrowing is exact.
  value = static_cast<int>(v);
  return true;
}

int StrToInt(const std::string& s) {
  int v = 0;
  if (!TryStrToInt(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
  return v;
}

int StrToIntDef(const std::string& s, int defaultValue) {
  int v = 0;
  return TryStrToInt(s, v) ? v : defaultValue;
}

bool TryStrToInt64(const std::string& s, int64_t& value) {
  return ParseInteger(s, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                      ~uint64_t(0), true, value);
}

int64_t StrToInt64(const std::string& s) {
  int64_t v = 0;
  if (!TryStrToInt64(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
  return v;
}

std::string FormatInt(int64_t value, int width, int minDigits) {
  // The magnitude is taken in unsigned form for INT64_MIN. Zero padding goes between the sign and
  // the digits: FormatInt(-5, 6, 3) gives "  -005".
  const uint64_t magnitude = value < 0 ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude);
  std::string digits(buf, res.ptr);
  if (static_cast<int>(digits.size()) < minDigits)
    digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
  return PadTo(value < 0 ? "-" + digits : digits, width);
}

// ---------------------------------------------------------------------------
// Floating point

std::string FloatToStr(long double value) {
  if (!std::isfinite(value)) return SpecialFloat(value);
  constexpr int kPrecision = 15;
  TDecimal d = ToDecimal(value);
  // Rounding 18 digits down to 15 drops binary noise, so 0.1 prints as "0.1" once Normalize strips
  // the zeros.
  RoundDigits(d, kPrecision);
  if (d.Digits.empty()) return "0";
  std::string r = d.Negative ? "-" : "";
  const int len = static_cast<int>(d.Digits.size());
  // Exponent > 15 means more than 15 integer digits, and Exponent < -4 means below 0.00001. For
  // 1e20 (Digits "1", Exponent 21) this gives "1E20"; for 1.5e-6 ("15", -5) it gives "1.5E-6".
  // Exponent - 1 converts 0.d form to d.d form.
  if (d.Exponent > kPrecision || d.Exponent < -4) {
    r += d.Digits[0];
    if (len > 1) {
      r += DecimalSeparator;
      r += d.Digits.substr(1);
    }
    r += 'E';
    r += IntToStr(d.Exponent - 1);
  } else if (d.Exponent <= 0) {
    r += '0';
    r += DecimalSeparator;
    r += std::string(static_cast<size_t>(-d.Exponent), '0');
    r += d.Digits;
  } else if (len <= d.Exponent) {
    r += d.Digits;
    r += std::string(static_cast<size_t>(d.Exponent - len), '0');
  } else {
    r += d.Digits.substr(0, static_cast<size_t>(d.Exponent));
    r += DecimalSeparator;
    r += d.Digits.substr(static_cast<size_t>(d.Exponent));
  }
  return r;
}

std::string FormatFixed(long double value, int width, int decimals) {
  if (!std::isfinite(value)) return PadTo(SpecialFloat(value), width);
  decimals = std::max(0, std::min(decimals, 64));
  TDecimal d = ToDecimal(value);
  // keep counts every integer digit plus the decimals asked for. 0.125, exactly representable,
  // with two decimals has keep 2 and rounds up to "0.13".
  RoundDigits(d, d.Exponent + decimals);
  const int len = static_cast<int>(d.Digits.size());
  // Places before the held digits and after Normalize's trimming read as '0'. For 0.013 with three
  // decimals (Exponent -1), index -1 gives the first '0'. Zero has empty Digits and prints "0.00".
  auto digitAt = [&](int i) { return (i >= 0 && i < len) ? d.Digits[static_cast<size_t>(i)] : '0'; };
  std::string r = d.Negative ? "-" : "";
  if (d.Exponent <= 0) {
    r += '0';
  } else {
    for (int i = 0; i < d.Exponent; ++i) r += digitAt(i);
  }
  if (decimals > 0) {
    r += DecimalSeparator;
    for (int k = 0; k < decimals; ++k) r += digitAt(d.Exponent + k);
  }
  return PadTo(r, width);
}

bool TryStrToFloat(const std::string& s, long double& value) { return ParseFloat(s, value); }
bool TryStrToFloat(const std::string& s, double& value) { return ParseFloat(s, value); }

long double StrToFloat(const std::string& s) {
  long double v = 0;
  if (!ParseFloat(s, v)) throw EConvertError("'" + s + "' is not a valid floating point value");
  return v;
}

long double StrToFloatDef(const std::string& s, long double defaultValue) {
  long double v = 0;
  return ParseFloat(s, v) ? v : defaultValue;
}

// ---------------------------------------------------------------------------
// Text

std::string UpperCase(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = UpCase(c);
  return r;
}

std::string LowerCase(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = LoCase(c);
  return r;
}

// TrimRight runs first, so TrimLeft copies the shorter string.
std::string Trim(const std::string& s) { return TrimLeft(TrimRight(s)); }

std::string TrimLeft(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

std::string TrimRight(const std::string& s) {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

int CompareStr(const std::string& s1, const std::string& s2) {
  const size_t n = std::min(s1.size(), s2.size());
  for (size_t i = 0; i < n; ++i) {
    // Bytes compare as unsigned, so UTF-8 bytes sort after ASCII. The result is the byte
    // difference, not only -1 or 1.
    const int diff = int(static_cast<unsigned char>(s1[i])) - int(static_cast<unsigned char>(s2[i]));
    if (diff != 0) return diff;
  }
  return s1.size() < s2.size() ? -1 : (s1.size() > s2.size() ? 1 : 0);
}

int CompareText(const std::string& s1, const std::string& s2) {
  const size_t n = std::min(s1.size(), s2.size());
  for (size_t i = 0; i < n; ++i) {
    const int diff =
        int(static_cast<unsigned char>(UpCase(s1[i]))) - int(static_cast<unsigned char>(UpCase(s2[i])));
    if (diff != 0) return diff;
  }
  return s1.size() < s2.size() ? -1 : (s1.size() > s2.size() ? 1 : 0);
}

bool SameText(const std::string& s1, const std::string& s2) {
  return s1.size() == s2.size() && CompareText(s1, s2) == 0;
}

std::string StringReplace(const std::string& s, const std::string& oldPattern, const std::string& newPattern,
                          TReplaceFlags flags) {
  // An empty pattern would match at every position, so it is refused up front.
  if (oldPattern.empty()) return s;
  const bool ignoreCase = flags.Contains(rfIgnoreCase);
  // ASCII folding keeps every byte in place, so positions found in the folded copy
  // are positions in s.
  const std::string haystack = ignoreCase ? UpperCase(s) : s;
  const std::string needle = ignoreCase ? UpperCase(oldPattern) : oldPattern;
  std::string r;
  size_t from = 0;
  while (true) {
    const size_t at = haystack.find(needle, from);
    if (at == std::string::npos) break;
    // Unmatched text is copied from s, not from the folded copy, so it keeps its case.
    r.append(s, from, at - from);
    r += newPattern;
    // The search resumes after each match, so inserted text is never rescanned and matches do not
    // overlap: replacing every "aa" in "aaa" with "b" gives "ba".
    from = at + needle.size();
    if (!flags.Contains(rfReplaceAll)) break;
  }
  r.append(s, from, std::string::npos);
  return r;
}

// ---------------------------------------------------------------------------
// File names

std::string ExtractFileExt(const std::string& fileName) {
  // If the last '.' or '/' is a '/', the last part has no dot. "dir.d/file" has no extension,
  // while "dir/.bashrc" gives ".bashrc".
  const size_t i = fileName.find_last_of("./");
  if (i == std::string::npos || fileName[i] != '.') return "";
  return fileName.substr(i);
}

std::string ExtractFileName(const std::string& fileName) {
  const size_t i = fileName.rfind('/');
  return i == std::string::npos ? fileName : fileName.substr(i + 1);
}

std::string ExtractFilePath(const std::string& fileName) {
  const size_t i = fileName.rfind('/');
  return i == std::string::npos ? std::string() : fileName.substr(0, i + 1);
}

std::string ChangeFileExt(const std::string& fileName, const std::string& extension) {
  size_t i = fileName.find_last_of("./");
  // Without an extension the new one is appended; otherwise it replaces everything from the dot,
  // so "a/b.txt" with ".bak" gives "a/b.bak".
  if (i == std::string::npos || fileName[i] != '.') i = fileName.size();
  return fileName.substr(0, i) + extension;
}

bool FileExists(const std::string& fileName) {
  struct stat st;
  // stat follows symbolic links, so a link to a file counts and a link to a directory does not. An
  // empty name fails before any system call.
  return !fileName.empty() && stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::string& fileName) { return !fileName.empty() && unlink(fileName.c_str()) == 0; }

bool RenameFile(const std::string& oldName, const std::string& newName) {
  return std::rename(oldName.c_str(), newName.c_str()) == 0;
}
