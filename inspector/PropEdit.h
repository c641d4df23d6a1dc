// External editors of single property values, opened by the component inspector
// for a row's dialog button. Each runs a modal dialog through the platform's
// dialog service (ExecuteModal), edits only the value it is given and returns
// true when the user confirmed and the value was written.
#pragma once

#include <QColor>
#include <QFont>

#include "graphics/Graphics.h"
#include "types/Types.h"

class QWidget;


// The standard font dialog starting at a copy of Font; on OK Font takes the
// chosen face, size and styles (its colour and character set stay). The font
// object is changed in place, as an object-typed property is edited.
bool EditFontProperty(TFont& Font);

// The standard colour dialog starting at Color (system colours resolved); on OK
// Color takes the chosen colour as plain RGB. The caller writes it through the
// property's setter.
bool EditColorProperty(TColor& Color);

// The conversions the two editors use, for hosts that show the dialogs themselves.
QFont FontToDialogFont(const TFont& Font);
void DialogFontToFont(const QFont& Source, TFont& Font);
QColor ColorToQColor(TColor Color);
TColor QColorToColor(const QColor& Color);

// Moves an editor dialog to the middle of the primary screen.
void CentreOnScreen(QWidget& Window);
