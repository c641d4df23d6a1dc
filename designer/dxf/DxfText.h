// Texts of a DXF file into the UTF-8 of the drawing: 8-bit texts are decoded by
// the file's code page ($DWGCODEPAGE), texts of files from AC1021 on are UTF-8
// already, and "\U+XXXX" escapes become their characters.
#pragma once

#include <memory>
#include <string>

class TDxfTextDecoder {
 public:
  TDxfTextDecoder();
  ~TDxfTextDecoder();
  TDxfTextDecoder(const TDxfTextDecoder&) = delete;
  TDxfTextDecoder& operator=(const TDxfTextDecoder&) = delete;

  // The value of $DWGCODEPAGE ("ANSI_936", "ANSI_1252", "DOS850", ...). A page
  // without a converter leaves the default: UTF-8 where the bytes are valid
  // UTF-8, else Windows-1252.
  void SetCodePage(const std::string& Name);
  // The value of $ACADVER: from AC1021 on, texts are stored as UTF-8.
  void SetVersion(const std::string& Version);
  // The text in UTF-8. Bytes the code page cannot decode become U+FFFD.
  std::string Decode(const std::string& Raw) const;

 private:
  struct TConverter;
  std::unique_ptr<TConverter> FConverter;
  bool FUtf8 = false;
};

// True when S is well-formed UTF-8.
bool IsValidUtf8(const std::string& S);
// Replaces each "\U+XXXX" (four hexadecimal digits, not 0000 and no surrogate)
// by the character in UTF-8.
std::string DecodeUnicodeEscapes(const std::string& S);
