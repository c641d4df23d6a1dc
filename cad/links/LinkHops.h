// The vertical segments of the link lines being painted, bucketed by their screen X,
// so that a horizontal segment finds the lines it hops over without visiting every
// link line of the drawing. Kept only for the length of one paint; a line whose
// route changes while it is painted (its tidy pass) is entered again.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "shapes/Shape.h"

class TMyLinkLine;

class TLinkHopIndex {
 public:
  // Enters every link line listed in the control's paint list.
  explicit TLinkHopIndex(const TMyCAD& CAD);
  // Enters the line's vertical segments again when it is one of the listed lines.
  void Update(const TMyLinkLine& Line);
  // The screen X of every listed vertical segment that the horizontal segment at
  // height Y from XLo to XHi crosses (both strictly inside), in no set order.
  void Crossings(long double Y, long double XLo, long double XHi, std::vector<long double>& Out) const;

 private:
  struct TSegment {
    float X, Y1, Y2;
    const TMyLinkLine* Line;
  };
  static int64_t BucketOf(long double X);
  void Enter(const TMyLinkLine& Line);
  void Remove(const TMyLinkLine& Line);

  std::unordered_map<int64_t, std::vector<TSegment>> FBuckets;
  std::unordered_map<const TMyLinkLine*, std::vector<int64_t>> FLines;  // the buckets each line uses
};
