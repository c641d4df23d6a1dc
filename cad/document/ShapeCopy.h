// Shapes made from other shapes: pastes, block imports and library blocks.
#pragma once

#include <memory>

class TMyCAD;
class TMyShape;

// A new shape of Source's class, constructed for Host, that takes what CopyFrom
// copies (geometry, styles, texts, stored list positions); everything else keeps
// the constructor's values, which follow the host control's settings.
std::unique_ptr<TMyShape> CopyShapeFor(TMyCAD& Host, const TMyShape& Source);
