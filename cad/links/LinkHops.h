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
  TLinkHopIndex() = default;
  // Enters every link line listed in the control's paint list.
  explicit TLinkHopIndex(const TMyCAD& CAD) { Fill(CAD); }
  // Forgets what was entered and enters the lines listed now. The storage stays
  // for the next paint: a paint of a drawing like the last allocates nothing here.
  void Fill(const TMyCAD& CAD);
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
  // The buckets a line uses, and the fill it was last entered in: entries of lines
  // not listed in this fill stay for their storage and count as absent.
  struct TLineEntry {
    std::vector<int64_t> Buckets;
    uint64_t Fill = 0;
  };
  static int64_t BucketOf(long double X);
  void Enter(const TMyLinkLine& Line, TLineEntry& Entry);
  void Remove(TLineEntry& Entry, const TMyLinkLine& Line);

  std::unordered_map<int64_t, std::vector<TSegment>> FBuckets;
  std::unordered_map<const TMyLinkLine*, TLineEntry> FLines;
  uint64_t FFill = 0;
  size_t FFilled = 0;  // buckets that hold segments in this fill
};
