#include "links/LinkHops.h"

#include <algorithm>
#include <cmath>

#include "control/CAD.h"
#include "links/LinkLine.h"

namespace {

constexpr long double kBucketWidth = 32;  // screen pixels
constexpr long double kBucketLimit = 1e15;

}  // namespace

TLinkHopIndex::TLinkHopIndex(const TMyCAD& CAD) {
  for (uint32_t index : CAD.PaintList)
    if (const TMyLinkLine* line = TMyLinkLine::Of(CAD.GetShapeByIndex(static_cast<int>(index))))
      if (!FLines.count(line)) Enter(*line);
}

int64_t TLinkHopIndex::BucketOf(long double X) {
  return static_cast<int64_t>(std::floor(std::clamp(X / kBucketWidth, -kBucketLimit, kBucketLimit)));
}

void TLinkHopIndex::Enter(const TMyLinkLine& Line) {
  std::vector<int64_t>& used = FLines[&Line];
  for (int j = 0; j + 1 < Line.GetPointCount(); ++j) {
    TMyPoint q, r;
    Line.GetScreenPoint(j, q);
    Line.GetScreenPoint(j + 1, r);
    // A crossing needs X strictly between two finite ends; other X never qualify.
    if (TMyLinkLine::SegmentOrientation(q, r) != 2 || !std::isfinite(q.X)) continue;
    const int64_t bucket = BucketOf(q.X);
    FBuckets[bucket].push_back(TSegment{q.X, q.Y, r.Y, &Line});
    used.push_back(bucket);
  }
}

void TLinkHopIndex::Remove(const TMyLinkLine& Line) {
  auto it = FLines.find(&Line);
  if (it == FLines.end()) return;
  for (int64_t bucket : it->second) {
    auto b = FBuckets.find(bucket);
    if (b == FBuckets.end()) continue;
    std::erase_if(b->second, [&](const TSegment& s) { return s.Line == &Line; });
  }
  it->second.clear();
}

void TLinkHopIndex::Update(const TMyLinkLine& Line) {
  if (!FLines.count(&Line)) return;
  Remove(Line);
  Enter(Line);
}

void TLinkHopIndex::Crossings(long double Y, long double XLo, long double XHi, std::vector<long double>& Out) const {
  auto take = [&](const std::vector<TSegment>& segments) {
    for (const TSegment& s : segments) {
      const long double qy = s.Y1, ry = s.Y2;
      if (!(Y > std::min(qy, ry) && Y < std::max(qy, ry))) continue;
      if (!(s.X > XLo && s.X < XHi)) continue;
      Out.push_back(s.X);
    }
  };
  if (!(XLo < XHi)) return;  // also NaN: no X lies strictly between
  const int64_t first = BucketOf(XLo), last = BucketOf(XHi);
  // A segment wider than the filled buckets is served by visiting them all.
  if (last - first >= static_cast<int64_t>(FBuckets.size())) {
    for (const auto& [bucket, segments] : FBuckets) take(segments);
    return;
  }
  for (int64_t b = first; b <= last; ++b) {
    auto it = FBuckets.find(b);
    if (it != FBuckets.end()) take(it->second);
  }
}
