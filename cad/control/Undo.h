// The undo history keeps copies of shapes outside the shape list. This is how a
// copy is made, so that the store, and anyone else who keeps shapes aside, gets
// everything back that the shape's record would keep.
#pragma once

#include <memory>

#include "shapes/Shape.h"

class TMyCAD;

// A copy of Source of the same class (a plain shape for a class the factory does
// not know), made for CAD but never part of its list: the settings of the shape
// record, the copy that CopyFrom makes, and no attached link lines.
std::unique_ptr<TMyShape> CloneShapeForStore(TMyCAD& CAD, const TMyShape& Source);
