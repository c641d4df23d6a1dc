#include "CadPropEdit.h"

#include "dialogs/StrsEdit.h"

bool EditStringsProperty(TStrings& Lines) { return EditStringsDialog(Lines); }
