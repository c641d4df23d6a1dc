// Cursor identifiers and their Qt shapes.
#include "components/Cursors.h"

#include <cstdlib>
#include <limits>

#include "io/SysUtils.h"

namespace {

// One row of the lookup table. Every lookup below scans the rows in order and takes the first
// match.
struct CursorEntry {
  TCursor Id;
  const char* Ident;
  Qt::CursorShape Shape;
};

// Ordered from 0 downwards, the order a cursor list shows them.
constexpr CursorEntry kCursors[] = {
    {crDefault, "crDefault", Qt::ArrowCursor},
    {crNone, "crNone", Qt::BlankCursor},
    {crArrow, "crArrow", Qt::ArrowCursor},
    {crCross, "crCross", Qt::CrossCursor},
    {crIBeam, "crIBeam", Qt::IBeamCursor},
    {crSizeNESW, "crSizeNESW", Qt::SizeBDiagCursor},
    {crSizeNS, "crSizeNS", Qt::SizeVerCursor},
    {crSizeNWSE, "crSizeNWSE", Qt::SizeFDiagCursor},
    {crSizeWE, "crSizeWE", Qt::SizeHorCursor},
    {crUpArrow, "crUpArrow", Qt::UpArrowCursor},
    {crHourGlass, "crHourGlass", Qt::WaitCursor},
    {crDrag, "crDrag", Qt::DragCopyCursor},
    {crNoDrop, "crNoDrop", Qt::ForbiddenCursor},
    {crHSplit, "crHSplit", Qt::SplitHCursor},
    {crVSplit, "crVSplit", Qt::SplitVCursor},
    {crMultiDrag, "crMultiDrag", Qt::DragCopyCursor},
    {crSQLWait, "crSQLWait", Qt::BusyCursor},
    {crNo, "crNo", Qt::ForbiddenCursor},
    {crAppStart, "crAppStart", Qt::BusyCursor},
    {crHelp, "crHelp", Qt::WhatsThisCursor},
    {crHandPoint, "crHandPoint", Qt::PointingHandCursor},
    {crSizeAll, "crSizeAll", Qt::SizeAllCursor},
};

// Case-insensitive equality for ASCII letters only; other bytes must match exactly. "CRARROW"
// matches "crArrow", but "crArrow2" does not: the loop stops at n = 7 and 7 != 8.
bool SameText(const std::string& a, const char* b) {
  size_t n = 0;
  for (; b[n]; ++n) {
    if (n >= a.size()) return false;
    char x = a[n], y = b[n];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return n == a.size();
}

}  // namespace

// crSize has the same value as crSizeAll, so -22 always gives "crSizeAll". On a miss, ident keeps
// whatever it held.
bool CursorToIdent(int cursor, std::string& ident) {
  for (const auto& e : kCursors) {
    if (e.Id == cursor) {
      ident = e.Ident;
      return true;
    }
  }
  return false;
}

// On failure, cursor is left unchanged.
bool IdentToCursor(const std::string& ident, int& cursor) {
  for (const auto& e : kCursors) {
    if (SameText(ident, e.Ident)) {
      cursor = e.Id;
      return true;
    }
  }
  // The alias is not a table row, so it is accepted here but never produced by CursorToIdent or
  // listed by GetCursorValues.
  if (SameText(ident, "crSize")) {
    cursor = crSize;
    return true;
  }
  return false;
}

std::string CursorToString(TCursor cursor) {
  std::string ident;
  if (CursorToIdent(cursor, ident)) return ident;
  // Registered ids and gaps in the table come out as numbers, e.g. 1 gives "1" and -5 gives "-5".
  return std::to_string(int(cursor));
}

TCursor StringToCursor(const std::string& text) {
  int id = 0;
  if (IdentToCursor(text, id)) return TCursor(id);
  // Decimal with an optional sign, nothing else.
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // An empty string or a lone sign is rejected.
  if (i == text.size()) throw EConvertError("'" + text + "' is not a valid cursor");
  long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') throw EConvertError("'" + text + "' is not a valid cursor");
    value = value * 10 + (text[i] - '0');
    // The cap keeps long digit strings from overflowing value, and it still lets "-32768" through:
    // 32768 is not > 32768, and after negation it equals TCursor's minimum. "+32768" passes here
    // but fails the range check below.
    if (value > 32768) throw EConvertError("'" + text + "' is not a valid cursor");
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<TCursor>::min() || value > std::numeric_limits<TCursor>::max())
    throw EConvertError("'" + text + "' is not a valid cursor");
  return TCursor(value);
}

void GetCursorValues(const std::function<void(const std::string&)>& proc) {
  for (const auto& e : kCursors) proc(e.Ident);
}

// Only table ids have a shape of their own; every other id falls back to the arrow.
Qt::CursorShape QtCursorFor(TCursor cursor) {
  for (const auto& e : kCursors) {
    if (e.Id == cursor) return e.Shape;
  }
  return Qt::ArrowCursor;
}
