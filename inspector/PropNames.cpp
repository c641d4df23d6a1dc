/*
 * Hands proc, one name at a time, the colour names and shortcut texts the inspector offers as
 * value choices, in a fixed order. Colour values with no identifier are skipped. Shortcut texts
 * come from ShortCutToText, so their wording follows that routine.
 */
#include "PropNames.h"

#include "types/TypInfo.h"
#include "types/Types.h"

void GetStandardColorValues(const std::function<void(const std::string&)>& proc) {
  static const TColor kStandard[] = {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal,    clGray,
                                     clSilver, clRed,   clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
  std::string ident;
  for (TColor c : kStandard) {
    if (ColorToIdent(int32_t(c), ident)) proc(ident);
  }
  // Indexes 0 to 32 step upward from clScrollBar. An offset that ColorToIdent has no name for is
  // left out rather than offered as a number.
  for (int index = 0; index <= 32; ++index) {
    if (ColorToIdent(int32_t(clScrollBar) + index, ident)) proc(ident);
  }
}

void GetShortCutValues(const std::function<void(const std::string&)>& proc) {
  constexpr uint16_t kF1 = 0x70, kIns = 0x2D, kDel = 0x2E, kBack = 0x08;
  proc("(None)");
  for (uint16_t key = 'A'; key <= 'Z'; ++key) proc(ShortCutToText(ShortCut(key, false, true, false)));
  for (uint16_t f = 0; f < 12; ++f) proc(ShortCutToText(ShortCut(kF1 + f, false, false, false)));
  for (uint16_t f = 0; f < 12; ++f) proc(ShortCutToText(ShortCut(kF1 + f, false, true, false)));
  for (uint16_t f = 0; f < 12; ++f) proc(ShortCutToText(ShortCut(kF1 + f, true, false, false)));
  for (uint16_t f = 0; f < 12; ++f) proc(ShortCutToText(ShortCut(kF1 + f, true, true, false)));
  // Insert and Delete each give three entries: alone, and with each of two single modifier flags.
  for (uint16_t key : {kIns, kDel}) {
    proc(ShortCutToText(ShortCut(key, false, false, false)));
    proc(ShortCutToText(ShortCut(key, true, false, false)));
    proc(ShortCutToText(ShortCut(key, false, true, false)));
  }
  proc(ShortCutToText(ShortCut(kBack, false, false, true)));
  proc(ShortCutToText(ShortCut(kBack, true, false, true)));
}
