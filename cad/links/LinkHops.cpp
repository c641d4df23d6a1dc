#include "links/LinkHops.h"

#include <algorithm>
#include <cmath>

#include "control/CAD.h"
#include "links/LinkLine.h"

namespace {

constexpr long double kBucketWidth = 32;  // screen pixels
constexpr long double kBucketLimit = 1e15;

}  // namespace

void TLinkHopIndex::Fill(const TMyCAD& CAD) {
  ++FFill;
  // Kept storage is dropped once it far outgrows what a fill uses (lines deleted,
  // the view moved far away), so that it stays in proportion to the drawing.
  size_t listed = 0;
  for (uint32_t index : CAD.PaintList)
    if (TMyLinkLine::Of(CAD.GetShapeByIndex(static_cast<int>(index)))) ++listed;
  if (FLines.size() > 2 * listed + 1024) FLines.clear();
  if (FBuckets.size() > 2 * FFilled + 1024) FBuckets.clear();
  for (auto& [bucket, segments] : FBuckets) segments.clear();
  FFilled = 0;
  for (uint32_t index : CAD.PaintList)
    if (const TMyLinkLine* line = TMyLinkLine::Of(CAD.GetShapeByIndex(static_cast<int>(index)))) {
      TLineEntry& entry = FLines[line];
      if (entry.Fill != FFill) Enter(*line, entry);
    }
}

int64_t TLinkHopIndex::BucketOf(long double X) {
  return static_cast<int64_t>(std::floor(std::clamp(X / kBucketWidth, -kBucketLimit, kBucketLimit)));
}

void TLinkHopIndex::Enter(const TMyLinkLine& Line, TLineEntry& Entry) {
  Entry.Fill = FFill;
  Entry.Buckets.clear();
  for (int j = 0; j + 1 < Line.GetPointCount(); ++j) {
    TMyPoint q, r;
    Line.GetScreenPoint(j, q);
    Line.GetScreenPoint(j + 1, r);
    // A crossing needs X strictly between two finite ends; other X never qualify.
    if (TMyLinkLine::SegmentOrientation(q, r) != 2 || !std::isfinite(q.X)) continue;
    const int64_t bucket = BucketOf(q.X);
    std::vector<TSegment>& segments = FBuckets[bucket];
    if (segments.empty()) ++FFilled;
    segments.push_back(TSegment{q.X, q.Y, r.Y, &Line});
    Entry.Buckets.push_back(bucket);
  }
}

void TLinkHopIndex::Remove(TLineEntry& Entry, const TMyLinkLine& Line) {
  for (int64_t bucket : Entry.Buckets) {
    auto b = FBuckets.find(bucket);
    if (b == FBuckets.end()) continue;
    std::erase_if(b->second, [&](const TSegment& s) { return s.Line == &Line; });
  }
  Entry.Buckets.clear();
}

void TLinkHopIndex::Update(const TMyLinkLine& Line) {
  auto it = FLines.find(&Line);
  if (it == FLines.end() || it->second.Fill != FFill) return;
  Remove(it->second, Line);
  Enter(Line, it->second);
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
