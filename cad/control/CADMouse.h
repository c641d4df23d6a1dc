// Helpers shared by the mouse-tool sources of the drawing control (press, move,
// release, snapping). Internal to the library.
#pragma once

#include <string>

#include "control/CAD.h"

namespace cadmouse {

// True when the shape's class is ClassName or derives from it. Asked through the
// run-time class registry, so that the mouse tools can branch on shape families
// whose classes live in other parts of the library.
bool IsKindOf(const TMyShape* Shape, const char* ClassName);
// True when the shape's class is exactly ClassName.
bool IsClass(const TMyShape* Shape, const char* ClassName);

// The screen position of a point of the shape, rounded to whole pixels.
TPoint RoundedScreenPoint(const TMyShape* Shape, int Index);

}  // namespace cadmouse
