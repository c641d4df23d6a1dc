// Mouse cursors by the numbers the drawing classes and the designer use. Negative
// ids are the built-in shapes; positive ids are cursors a program registers with
// Screen (Services.h), such as the junction cursor under id 1.
#pragma once

#include <Qt>
#include <cstdint>
#include <functional>
#include <string>

using TCursor = int16_t;

constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
constexpr TCursor crSize = crSizeAll;  // older name of the same cursor

// "crCross" for -3 and so on; false (ident untouched) for ids without a name.
bool CursorToIdent(int cursor, std::string& ident);
// Case-insensitive; also takes the older name "crSize".
bool IdentToCursor(const std::string& ident, int& cursor);
// The identifier, or the decimal number for ids without one.
std::string CursorToString(TCursor cursor);
// An identifier or a decimal number in the TCursor range; throws EConvertError otherwise.
TCursor StringToCursor(const std::string& text);
// Calls proc with every identifier, from crDefault (0) down to crSizeAll (-22).
void GetCursorValues(const std::function<void(const std::string&)>& proc);

// The Qt shape that shows a built-in cursor. crNone is Qt::BlankCursor; crDefault
// and unknown or registered ids give Qt::ArrowCursor (registered cursors are
// looked up through Screen.Cursors(id) instead).
Qt::CursorShape QtCursorFor(TCursor cursor);
