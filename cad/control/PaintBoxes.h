// What the paint pipeline and the paint boxes share: the cache hints and the test
// of one shape's paint box against a rectangle.
#pragma once

#include <algorithm>

#include "control/CAD.h"
#include "control/PickIndex.h"

// Asks for the cache line at p. The empty statement keeps a loop that does nothing
// else: the compiler counts a prefetch as no effect and drops such a loop whole.
inline void AskFor(const void* p) {
  __builtin_prefetch(p);
  asm volatile("" : : "r"(p));
}

// The rectangle with its corners in order, in double precision.
inline TPickBox OrderedBox(const TRect& r) {
  return TPickBox{double(std::min(r.Left, r.Right)), double(std::min(r.Top, r.Bottom)),
                  double(std::max(r.Left, r.Right)), double(std::max(r.Top, r.Bottom))};
}

// Whether what the shape and its members paint may meet r (screen pixels).
bool PaintBoxMeetsRect(const TMyCAD& cad, const TMyShape& s, const TRect& r);
