// Code-page decoding through the C library's iconv, which knows every Windows
// and DOS page a DXF file names; ASCII texts never reach it.
#include "DxfText.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "io/TextUtils.h"

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

bool IsAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Writes a code point below 0x10000 as one to three UTF-8 bytes, enough for four-digit escapes:
// 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Either case of hex digit; -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The iconv names to try for a $DWGCODEPAGE value, best first.
std::vector<std::string> IconvNames(const std::string& page) {
  // Matched in upper case without surrounding blanks. The digits after ANSI_ or DOS pick the page,
  // so "ansi_1252" gives {"CP1252"} and "DOS850" gives {"CP850"}. Four pages list a second name
  // for Open to try, and any other name gives no names.
  const std::string p = UpperCase(Trim(page));
  std::string number;
  if (p.rfind("ANSI_", 0) == 0) number = p.substr(5);
  else if (p.rfind("DOS", 0) == 0) number = p.substr(3);
  if (!number.empty()) {
    if (number == "936") return {"GBK", "CP936"};
    if (number == "950") return {"CP950", "BIG5"};
    if (number == "949") return {"CP949", "EUC-KR"};
    if (number == "932") return {"CP932", "SHIFT_JIS"};
    return {"CP" + number};
  }
  if (p == "MACINTOSH") return {"MACINTOSH"};
  if (p == "UTF8" || p == "UTF-8") return {"UTF-8"};
  return {};
}

}  // namespace

struct TDxfTextDecoder::TConverter {
  iconv_t Handle = reinterpret_cast<iconv_t>(-1);
  bool Utf8 = false;  // the page is UTF-8 itself: nothing to convert
  ~TConverter() {
    if (Handle != reinterpret_cast<iconv_t>(-1)) iconv_close(Handle);
  }
  // Answers the first name iconv_open accepts, and "UTF-8" without a handle; a failed attempt is
  // dropped with no handle to close. Null when no name works.
  static std::unique_ptr<TConverter> Open(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      auto c = std::make_unique<TConverter>();
      if (name == "UTF-8") {
        c->Utf8 = true;
        return c;
      }
      c->Handle = iconv_open("UTF-8", name.c_str());
      if (c->Handle != reinterpret_cast<iconv_t>(-1)) return c;
    }
    return nullptr;
  }
  // Needs an opened Handle, so it is never given a UTF-8 converter. After each iconv call the
  // bytes written to the 256-byte buffer are appended; E2BIG only means the buffer filled, so the
  // loop goes on.
  std::string Convert(const std::string& raw) const {
    std::string out;
    out.reserve(raw.size() * 2);
    // Resets the converter's shift state, so no state carries over from the previous text.
    iconv(Handle, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(raw.data());
    size_t inLeft = raw.size();
    char buffer[256];
    while (inLeft > 0) {
      char* o = buffer;
      size_t oLeft = sizeof buffer;
      const size_t r = iconv(Handle, &in, &inLeft, &o, &oLeft);
      out.append(buffer, static_cast<size_t>(o - buffer));
      if (r != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // An undecodable byte or a sequence cut short at the end: one replacement
      // character, then on with the next byte.
      out += kReplacement;
      ++in;
      --inLeft;
      iconv(Handle, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }
};

TDxfTextDecoder::TDxfTextDecoder() = default;
TDxfTextDecoder::~TDxfTextDecoder() = default;

void TDxfTextDecoder::SetCodePage(const std::string& Name) {
  // When no name opens a converter the earlier one stays, so an unknown page keeps the previous
  // setting.
  if (std::unique_ptr<TConverter> c = TConverter::Open(IconvNames(Name))) FConverter = std::move(c);
}

void TDxfTextDecoder::SetVersion(const std::string& Version) {
  // "AC1021" and later; the release number after "AC" grows with each version.
  const std::string v = UpperCase(Trim(Version));
  int number = 0;
  // Six characters, AC, then a number of at least 1021: "ac1021" gives true and "AC1018" false.
  // Each call sets FUtf8 afresh.
  FUtf8 = v.size() == 6 && v.rfind("AC", 0) == 0 && TryStrToInt(v.substr(2), number) && number >= 1021;
}

std::string TDxfTextDecoder::Decode(const std::string& Raw) const {
  if (IsAscii(Raw)) return DecodeUnicodeEscapes(Raw);
  std::string text;
  // The choice goes in order: UTF-8 by version or page, then a page converter, then bytes valid as
  // UTF-8 as they stand, and last Windows-1252. Invalid bytes under UTF-8 go through
  // QString::fromUtf8, which replaces them.
  if (FUtf8 || (FConverter && FConverter->Utf8)) {
    text = IsValidUtf8(Raw) ? Raw : FromQString(QString::fromUtf8(Raw.data(), static_cast<qsizetype>(Raw.size())));
  } else if (FConverter) {
    text = FConverter->Convert(Raw);
  } else if (IsValidUtf8(Raw)) {
    text = Raw;
  } else {
    // Opened once and shared by all decoders; without CP1252 in the library, the bytes are read as
    // Latin-1.
    static const std::unique_ptr<TConverter> fallback = TConverter::Open({"CP1252"});
    if (fallback) {
      text = fallback->Convert(Raw);
    } else {
      text = FromQString(QString::fromLatin1(Raw.data(), static_cast<qsizetype>(Raw.size())));
    }
  }
  return DecodeUnicodeEscapes(text);
}

bool IsValidUtf8(const std::string& S) {
  const auto* p = reinterpret_cast<const unsigned char*>(S.data());
  const size_t n = S.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len = 0;
    uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
    else return false;
    if (i + static_cast<size_t>(len) > n) return false;
    for (int k = 1; k < len; ++k) {
      if ((p[i + static_cast<size_t>(k)] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + static_cast<size_t>(k)] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by length: "\xC0\x80" decodes to 0, which is below kMin[2], so the text
    // fails.
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<size_t>(len);
  }
  return true;
}

std::string DecodeUnicodeEscapes(const std::string& S) {
  if (S.find("\\U+") == std::string::npos) return S;
  std::string out;
  out.reserve(S.size());
  for (size_t i = 0; i < S.size();) {
    // An escape needs all seven characters; a short tail or a non-hex digit leaves the backslash
    // to be copied as is. "\U+00E9" gives 0xE9.
    if (S[i] == '\\' && i + 7 <= S.size() && S[i + 1] == 'U' && S[i + 2] == '+') {
      uint32_t cp = 0;
      bool ok = true;
      for (size_t k = 3; k < 7 && ok; ++k) {
        const int d = HexDigit(S[i + k]);
        ok = d >= 0;
        cp = cp * 16 + static_cast<uint32_t>(d < 0 ? 0 : d);
      }
      // U+0000 would cut the text short where strings end at a NUL; surrogate
      // halves are no characters.
      if (ok && cp != 0 && !(cp >= 0xD800 && cp <= 0xDFFF)) {
        AppendUtf8(out, cp);
        i += 7;
        continue;
      }
    }
    out += S[i++];
  }
  return out;
}
