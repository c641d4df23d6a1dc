/*
 * Fills a combo box with the sixteen standard colours and maps its items to and from TColor
 * values.
 */
#include "ColorBox.h"

#include <QPixmap>

#include "ExampleForms.h"

namespace {

struct TNamedColor {
  TColor Color;
  const char* Name;
};

// The order of this list is the order of the items in the box.
constexpr TNamedColor kColors[] = {
    {clBlack, "Black"},   {clMaroon, "Maroon"},   {clGreen, "Green"}, {clOlive, "Olive"},
    {clNavy, "Navy"},     {clPurple, "Purple"},   {clTeal, "Teal"},   {clGray, "Gray"},
    {clSilver, "Silver"}, {clRed, "Red"},         {clLime, "Lime"},   {clYellow, "Yellow"},
    {clBlue, "Blue"},     {clFuchsia, "Fuchsia"}, {clAqua, "Aqua"},   {clWhite, "White"},
};

}  // namespace

TColorBox::TColorBox(QWidget* parent) : QComboBox(parent) {
  for (const TNamedColor& c : kColors) {
    QPixmap swatch(14, 14);
    swatch.fill(ToQColor(c.Color));
    // The colour is kept as the item's data, so both Selected and SetSelected look it up there
    // rather than by name.
    addItem(QIcon(swatch), c.Name, QVariant::fromValue<uint>(static_cast<uint>(c.Color)));
  }
}

TColor TColorBox::Selected() const { return static_cast<TColor>(currentData().toUInt()); }

void TColorBox::SetSelected(TColor Value) {
  const int index = findData(QVariant::fromValue<uint>(static_cast<uint>(Value)));
  // findData returns -1 for an unlisted colour, which leaves the box unchanged.
  if (index >= 0) setCurrentIndex(index);
}
