/*
 * Checks the text helpers: float and integer formatting, parsing that comes in Try, Def and
 * throwing forms, ASCII-only case folding, trimming and comparison, StringReplace flags, file-name
 * splitting, file operations and conversion at the Qt boundary. Float formatting and parsing both
 * read the global DecimalSeparator. Tests that change it do so through DecimalSeparatorScope, so
 * the tests after them still see the value that was in place before.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <limits>

#include "io/Streams.h"
#include "io/SysUtils.h"
#include "io/TextUtils.h"

namespace {

// Restores the global separator even when an expectation fails half way.
class DecimalSeparatorScope {
 public:
  // Saves the current separator before overwriting it; the destructor puts it back on every way
  // out of the scope.
  explicit DecimalSeparatorScope(char c) : FOld(DecimalSeparator) { DecimalSeparator = c; }
  ~DecimalSeparatorScope() { DecimalSeparator = FOld; }

 private:
  char FOld;
};

// Declared as long double so that the calls pick the long double overloads.
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
constexpr long double kInf = std::numeric_limits<long double>::infinity();

}  // namespace

// ---------------------------------------------------------------------------
// Floating point to text

TEST(FloatToStr, GeneralFormatWithFifteenSignificantDigits) {
  // The cases pin the switch points: up to 15 integer digits stay fixed, while 1e15 and anything
  // that rounds to 16 digits (999999999999999.9) get an exponent. Small values stay fixed down to
  // 0.00001, while 0.0000099 gets one. -0.0 prints without its sign, and 0.1f shows the binary
  // value of the float.
  struct Case {
    long double value;
    const char* text;
  } cases[] = {
      {0.0L, "0"},
      {-0.0L, "0"},
      {1.0L, "1"},
      {-1.5L, "-1.5"},
      {100.0L, "100"},
      {123.456, "123.456"},
      {0.5L, "0.5"},
      {999999999999999.0L, "999999999999999"},
      {1e15L, "1E15"},
      {1e16L, "1E16"},
      {1e20L, "1E20"},
      {123456789012345678.0L, "1.23456789012346E17"},
      {999999999999999.9L, "1E15"},
      {0.0001, "0.0001"},
      {0.00012, "0.00012"},
      {0.00001, "0.00001"},
      {0.000015, "0.000015"},
      {0.0000099, "9.9E-6"},
      {1.5e-6, "1.5E-6"},
      {-1e-10, "-1E-10"},
      {1.23456789012345678L, "1.23456789012346"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {0.1 + 0.2, "0.3"},
      {0.1f, "0.100000001490116"},
      {12345.678, "12345.678"},
      {4.9406564584124654e-324, "4.94065645841247E-324"},
      {kNaN, "NAN"},
      {kInf, "INF"},
      {-kInf, "-INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << static_cast<double>(c.value);
}

TEST(FloatToStr, UsesTheDecimalSeparator) {
  DecimalSeparatorScope comma(',');
  // Both the plain form and the exponent form use the comma.
  EXPECT_EQ(FloatToStr(-1.5), "-1,5");
  EXPECT_EQ(FloatToStr(2.5e-7), "2,5E-7");
  // FormatFixed follows the separator too; 3.25 is an exact binary tie, so it rounds away from
  // zero to 3,3.
  EXPECT_EQ(FormatFixed(3.25, 0, 1), "3,3");
}

TEST(FormatFixed, BehavesLikePercentWidthDotDecimalsF) {
  // The width pads on the left with spaces, and a negative width pads on the right. Rounding works
  // on the exact binary value, so only true ties round away from zero. NaN and infinity print as
  // words inside the field.
  struct Case {
    long double value;
    int width, decimals;
    const char* text;
  } cases[] = {
      {3.14159, 9, 2, "     3.14"},
      {0.0, 9, 2, "     0.00"},
      {-12.5, 9, 2, "   -12.50"},
      {1234567.891, 9, 2, "1234567.89"},  // wider than the field: nothing is cut
      {0.125, 0, 2, "0.13"},               // an exact binary tie rounds away from zero
      {-0.125, 0, 2, "-0.13"},
      {2.675, 0, 2, "2.67"},               // 2.67499999... in binary
      {1.005, 0, 2, "1.00"},               // 1.00499999... in binary
      {9.999, 0, 2, "10.00"},
      {0.5, 0, 0, "1"},
      {1.5, 0, 0, "2"},
      {2.5, 0, 0, "3"},
      {-0.001, 0, 2, "0.00"},              // rounds to zero: no minus sign
      {0.004, 6, 3, " 0.004"},
      {1e20, 0, 2, "100000000000000000000.00"},
      {5.0, -6, 1, "5.0   "},              // negative width aligns left
      {kNaN, 5, 2, "  NAN"},
      {-kInf, 0, 2, "-INF"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals), c.text)
        << static_cast<double>(c.value) << " %" << c.width << "." << c.decimals << "f";
}

// ---------------------------------------------------------------------------
// Text to floating point

TEST(StrToFloat, AcceptsThePlatformSyntaxOnly) {
  // Accepted: blanks around the number, an optional sign, no digits on one side of the point, an
  // exponent with or without a sign, and 1e400, which is beyond double but read as a long double.
  struct Good {
    const char* text;
    long double value;
  } good[] = {
      {"1.5", 1.5L}, {" 1.5 ", 1.5L}, {"-2e3", -2000.0L}, {"1E-2", 0.01L}, {"+3", 3.0L},
      {".5", 0.5L}, {"5.", 5.0L},     {"1e+2", 100.0L},   {"0", 0.0L},     {"-0.0", 0.0L},
      {"1e400", 1e400L},
  };
  for (const Good& g : good) {
    long double v = 0;
    EXPECT_TRUE(TryStrToFloat(g.text, v)) << g.text;
    EXPECT_EQ(v, g.value) << g.text;
    EXPECT_EQ(StrToFloat(g.text), g.value) << g.text;
  }
  const char* bad[] = {"", " ", "1,5", "1e", "e5", "abc", "1.5x", "--1", "inf", "nan", "1 5", "\t1", "0x10", "1..2"};
  for (const char* b : bad) {
    long double v = 7;
    EXPECT_FALSE(TryStrToFloat(b, v)) << b;
    // StrToFloatDef returns the given default, here -1, for every refused text.
    EXPECT_EQ(StrToFloatDef(b, -1), -1) << b;
  }
  try {
    StrToFloat("abc");
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    // The message quotes the input between single quotes.
    EXPECT_EQ(e.Message(), "'abc' is not a valid floating point value");
  }
}

TEST(StrToFloat, DoubleVariantRefusesValuesBeyondItsRange) {
  double d = 0;
  // The double overload reports a value beyond double's range as a failure instead of returning
  // infinity.
  EXPECT_FALSE(TryStrToFloat("1e400", d));
  EXPECT_TRUE(TryStrToFloat("0.1", d));
  EXPECT_EQ(d, 0.1) << "parsed straight to double, correctly rounded";
}

TEST(StrToFloat, FollowsTheDecimalSeparator) {
  DecimalSeparatorScope comma(',');
  EXPECT_EQ(StrToFloat("1,25"), 1.25L);
  long double v = 0;
  // With ',' set, '.' is refused, so only the current separator is accepted.
  EXPECT_FALSE(TryStrToFloat("1.25", v));
}

TEST(StrToFloat, ReadsBackWhatFloatToStrWrites) {
  // 0.30000000000000004 needs 17 digits, so with 15 it prints as 0.3, and the round trip is only
  // approximate.
  const double values[] = {0.1, -123.456, 1e-7, 6.02214076e23, 1.0 / 7.0, 0.30000000000000004};
  for (double v : values) {
    const std::string text = FloatToStr(v);
    // Fifteen significant digits hold every double to a relative 1e-15.
    EXPECT_NEAR(static_cast<double>(StrToFloat(text)), v, std::fabs(v) * 1e-14) << text;
  }
}

// ---------------------------------------------------------------------------
// Integers

TEST(StrToInt, AcceptsDecimalAndHexadecimal) {
  // '$', "0x" and 'x' all mark hexadecimal. Hex values take their 32-bit pattern, so $FFFFFFFF is
  // -1 and $80000000 is int's minimum, while decimal text must fit int's range.
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"0", 0},          {"123", 123},     {"-123", -123},   {"+7", 7},
      {"  42", 42},      {"007", 7},       {"$FF", 255},     {"$ff", 255},
      {"0x10", 16},      {"x1F", 31},      {"-$10", -16},    {"$FFFFFFFF", -1},
      {"$80000000", std::numeric_limits<int>::min()},       {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int>::min()},
  };
  for (const Case& c : cases) {
    int v = 0;
    EXPECT_TRUE(TryStrToInt(c.text, v)) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
  }
}

TEST(StrToInt, RefusesEverythingElse) {
  // Leading spaces are skipped but trailing ones are not, as on the platform.
  const char* bad[] = {"", " ", "12 ", "1.5", "abc", "2147483648", "-2147483649", "$", "$1FFFFFFFF",
                       "1e3", "\t5", "- 5", "+-5", "0x", "12a", "$G"};
  for (const char* b : bad) {
    int v = 0;
    EXPECT_FALSE(TryStrToInt(b, v)) << b;
    EXPECT_EQ(StrToIntDef(b, -99), -99) << b;
  }
  try {
    StrToInt("12 ");
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    // The text is quoted exactly as given, trailing space included.
    EXPECT_EQ(e.Message(), "'12 ' is not a valid integer value");
  }
}

TEST(StrToInt, Int64CoversTheWholeRange) {
  EXPECT_EQ(StrToInt64("9223372036854775807"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<int64_t>::min());
  // 16 hex digits wrap to -1, while $FFFFFFFF stays positive here because int64 has room for it,
  // unlike StrToInt.
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(StrToInt64("$FFFFFFFF"), 0xFFFFFFFFLL);
  // One more than int64's maximum throws.
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
}

TEST(IntToStr, DecimalHexAndPaddedForms) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-42), "-42");
  EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  struct Hex {
    std::string got, want;
  } hex[] = {
      {IntToHex(255, 2), "FF"},
      {IntToHex(255, 4), "00FF"},
      {IntToHex(0x1234ABCD, 1), "1234ABCD"},
      {IntToHex(0, 0), "0"},
      {IntToHex(-1, 2), "FFFFFFFF"},
      {IntToHex(int64_t(-1), 2), "FFFFFFFFFFFFFFFF"},
      {IntToHex(uint32_t(0xABC), 8), "00000ABC"},
  };
  for (const Hex& h : hex) EXPECT_EQ(h.got, h.want);
  struct Padded {
    int64_t value;
    int width, minDigits;
    const char* text;
  } padded[] = {
      {5, 3, 0, "  5"},     {-5, 4, 3, "-005"}, {42, -5, 0, "42   "},
      {1234, 2, 0, "1234"}, {0, 0, 3, "000"},   {std::numeric_limits<int64_t>::min(), 0, 0, "-9223372036854775808"},
  };
  for (const Padded& p : padded) EXPECT_EQ(FormatInt(p.value, p.width, p.minDigits), p.text);
}

// ---------------------------------------------------------------------------
// Text

TEST(TextUtils, CaseAndTrimmingTouchAsciiOnly) {
  // Only ASCII letters change; the multi-byte UTF-8 bytes pass through untouched.
  EXPECT_EQ(UpperCase("abc\xC3\xA4z_1"), "ABC\xC3\xA4Z_1");
  EXPECT_EQ(LowerCase("ABC\xC3\x84Z"), "abc\xC3\x84z");
  struct Case {
    // Tabs, line ends and NUL count as blank, and all-blank or empty input trims to an empty
    // string.
    std::string in, both, left, right;
  } cases[] = {
      {"\t a b \r\n", "a b", "a b \r\n", "\t a b"},
      {std::string("\0x\0", 3), "x", std::string("x\0", 2), std::string("\0x", 2)},
      {"   ", "", "", ""},
      {"", "", "", ""},
      // A UTF-8 no-break space is text, not blank.
      {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trim(c.in), c.both);
    EXPECT_EQ(TrimLeft(c.in), c.left);
    EXPECT_EQ(TrimRight(c.in), c.right);
  }
}

TEST(TextUtils, ComparisonsAreByteWiseWithOptionalAsciiFolding) {
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  EXPECT_EQ(CompareText("Hello", "hELLO"), 0);
  EXPECT_GT(CompareText("_", "a"), 0) << "letters fold to upper case before comparing";
  EXPECT_LT(CompareText("ab", "abc"), 0);
  // CompareStr does not fold case, so 'a' sorts after 'B' by byte value.
  EXPECT_GT(CompareStr("a", "B"), 0);
  EXPECT_LT(CompareStr("a", "\xC3\xA4"), 0) << "bytes compare unsigned";
  EXPECT_TRUE(SameText("Layer0", "LAYER0"));
  // SameText folds only ASCII, so these non-ASCII sequences stay different.
  EXPECT_FALSE(SameText("\xC3\xA4", "\xC3\x84"));
}

TEST(TextUtils, StringReplaceHonoursItsFlags) {
  // Without rfReplaceAll, only the first match is replaced. In "aaa", the first "aa" becomes "a"
  // and the scan resumes at the last 'a', which alone does not match. An empty pattern leaves the
  // text as it is, and rfIgnoreCase folds ASCII only.
  struct Case {
    std::string s, from, to;
    TReplaceFlags flags;
    std::string result;
  } cases[] = {
      {"a-b-c", "-", "+", {}, "a+b-c"},
      {"a-b-c", "-", "+", {rfReplaceAll}, "a+b+c"},
      {"Aa-aA", "a", "x", {rfReplaceAll}, "Ax-xA"},
      {"Aa-aA", "a", "x", {rfReplaceAll, rfIgnoreCase}, "xx-xx"},
      {"Aa-aA", "A", "", {rfIgnoreCase}, "a-aA"},
      {"aaa", "aa", "a", {rfReplaceAll}, "aa"},  // no rescanning of replaced text
      {"abc", "", "x", {rfReplaceAll}, "abc"},
      {"abc", "abcd", "x", {}, "abc"},
      {"\xC3\xA4x", "X", "y", {rfIgnoreCase}, "\xC3\xA4y"},
  };
  for (const Case& c : cases) EXPECT_EQ(StringReplace(c.s, c.from, c.to, c.flags), c.result) << c.s;
}

// ---------------------------------------------------------------------------
// File names and files

TEST(TextUtils, FileNameParts) {
  struct Case {
    const char* name;
    const char* ext;
    const char* file;
    const char* path;
    // The extension starts at the last dot after the last slash, so a dot in a directory name does
    // not count. A name that begins with its only dot (".hidden") is all extension, so
    // ChangeFileExt replaces all of it. The path keeps its trailing slash.
    const char* changed;  // ChangeFileExt(name, ".bmp")
  } cases[] = {
      {"/home/u/draw.qirn", ".qirn", "draw.qirn", "/home/u/", "/home/u/draw.bmp"},
      {"draw", "", "draw", "", "draw.bmp"},
      {"a.b/c", "", "c", "a.b/", "a.b/c.bmp"},
      {"dir/archive.tar.gz", ".gz", "archive.tar.gz", "dir/", "dir/archive.tar.bmp"},
      {".hidden", ".hidden", ".hidden", "", ".bmp"},
      {"x.", ".", "x.", "", "x.bmp"},
      {"dir/", "", "", "dir/", "dir/.bmp"},
      {"", "", "", "", ".bmp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
    EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
    EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
    EXPECT_EQ(ChangeFileExt(c.name, ".bmp"), c.changed) << c.name;
  }
}

TEST(TextUtils, FileExistsDeleteAndRename) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string base = FromQString(dir.path());
  // A non-ASCII UTF-8 name, so the checks also cover name conversion.
  const std::string a = base + "/\xE5\x9B\xBE.qirn";
  const std::string b = base + "/b.qirn";
  EXPECT_FALSE(FileExists(a));
  EXPECT_FALSE(FileExists(base)) << "a directory is not a file";
  // An empty name is never reported as an existing file.
  EXPECT_FALSE(FileExists(""));
  TMemoryStream(std::vector<uint8_t>{1}).SaveToFile(a);
  TMemoryStream(std::vector<uint8_t>{2, 2}).SaveToFile(b);
  EXPECT_TRUE(FileExists(a));
  // Renaming over an existing file replaces it, as a save through a temporary needs.
  EXPECT_TRUE(RenameFile(a, b));
  EXPECT_FALSE(FileExists(a));
  TMemoryStream m;
  m.LoadFromFile(b);
  // b now holds a's single byte, not its own two.
  EXPECT_EQ(m.Bytes(), std::vector<uint8_t>{1});
  // With a gone, the rename fails and returns false.
  EXPECT_FALSE(RenameFile(a, b));
  EXPECT_TRUE(DeleteFile(b));
  // A second delete of the same file fails.
  EXPECT_FALSE(DeleteFile(b));
  EXPECT_FALSE(DeleteFile(base)) << "directories are not deleted";
}

TEST(TextUtils, QtBoundaryKeepsUtf8Intact) {
  // The explicit lengths keep the bytes as given, including the NUL before 'z' that a C string
  // would end on.
  const std::string text = std::string("Ebene \xE5\x9B\xBE\xE5\xB1\x82 \xC3\xBC", 15) + std::string("\0z", 2);
  const QString q = ToQString(text);
  // QString counts UTF-16 units: each multi-byte sequence becomes one unit, while the NUL and 'z'
  // stay as two.
  EXPECT_EQ(q.size(), 12);
  EXPECT_EQ(q.at(6), QChar(0x56FE));
  // Converting back yields the same bytes, embedded NUL included.
  EXPECT_EQ(FromQString(q), text);
  // A null QString converts to an empty string.
  EXPECT_EQ(FromQString(QString()), "");
}
