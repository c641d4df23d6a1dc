// Stand-ins for the Windows face names that the programs ask for: each goes to a
// family installed on this system, and window fonts carry a CJK family as fallback
// so that Chinese captions never show missing-glyph boxes.
#pragma once

#include <QFont>
#include <string>

// The family that carries the Chinese glyphs of the user interfaces.
inline constexpr const char* kCjkFamily = "WenQuanYi Micro Hei";

// The installed family standing in for a known Windows face ("宋体", "MS Sans
// Serif", "Arial", "Book Antiqua", ...); empty for a face without a fixed stand-in
// or when the stand-in is not installed.
std::string FontStandIn(const std::string& faceName);

// A font for windows and controls: the face (or its stand-in) first, the CJK
// family after it for the characters the first one lacks.
QFont WindowFont(const std::string& faceName, int pointSize = 0);

// The characters of text (UTF-8) that none of the font's families can draw.
std::u32string MissingGlyphs(const QFont& font, const std::string& text);
