// The designer's own glyphs for its tool buttons and actions, drawn as SVG in the
// program's resources.
#pragma once

#include <QIcon>
#include <QStringList>

// The icon of that name (resources/icons/<name>.svg), rendered at the common
// button sizes; an empty icon for an unknown name.
QIcon DesignerIcon(const char* Name);
// The names of all glyphs in the resources.
QStringList DesignerIconNames();
