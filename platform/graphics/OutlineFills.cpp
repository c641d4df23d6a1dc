/*
 * Works out the pixels a polygon fills without a pen, with no outline and no rasterizer. Each side
 * becomes an edge in 16.16 fixed point with the rows it covers and a winding sign. The edges,
 * sorted by top row, are swept row by row through an active list. Each row's crossings are sorted
 * and summed into runs, which land in the thread's scratch block.
 */
#include "graphics/OutlineFills.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace canvasdetail::outlines {

const TRunBlock* PolygonFillRuns(std::span<const QPointF> points, Qt::FillRule rule, const TPlacement& under) {
  struct TEdge {
    int64_t X, Slope;  // where it crosses its first row, and the step to the next, in 16.16
    int32_t Top, Bottom;
    int32_t Winding;
  };
  // Kept per thread so a fill allocates nothing once they have grown.
  thread_local std::vector<TEdge> edges;
  thread_local std::vector<std::pair<int64_t, int32_t>> crossings;
  edges.clear();
  if (points.empty()) return nullptr;
  constexpr int64_t kMaxSide = 16384;
  int64_t minX = int64_t(points[0].x()), maxX = minX, minY = int64_t(points[0].y()), maxY = minY;
  for (const QPointF& p : points) {
    minX = std::min(minX, int64_t(p.x())), maxX = std::max(maxX, int64_t(p.x()));
    minY = std::min(minY, int64_t(p.y())), maxY = std::max(maxY, int64_t(p.y()));
  }
  // A side of 16384 or more gives null, which keeps every run's Y, X and Len within uint16_t.
  if (maxX - minX >= kMaxSide || maxY - minY >= kMaxSide) return nullptr;
  for (size_t i = 0; i < points.size(); ++i) {
    const QPointF& from = points[i];
    // Wraps to the first point, so the polygon is always closed.
    const QPointF& to = points[(i + 1) % points.size()];
    // In 26.6 fixed point from the box's corner.
    int64_t ax = (int64_t(from.x()) - minX) * 64, ay = (int64_t(from.y()) - minY) * 64;
    int64_t bx = (int64_t(to.x()) - minX) * 64, by = (int64_t(to.y()) - minY) * 64;
    int32_t winding = 1;
    // Upward sides are turned downward with winding -1, so top never exceeds bottom.
    if (ay > by) {
      std::swap(ax, bx), std::swap(ay, by);
      winding = -1;
    }
    // Example: ay = 0 and by = 128 give rows 0 to 1. A horizontal side gives top > bottom and is
    // skipped.
    const int32_t top = int32_t((ay + 32) >> 6), bottom = int32_t((by - 32) >> 6);
    if (top > bottom) continue;
    // The half pixel added lets the truncating shift round each crossing to its nearest pixel
    // boundary.
    const int64_t x = 32768 + (ax << 10);
    if (bx == ax) {
      edges.push_back({x, 0, top, bottom, winding});
      continue;
    }
    const int64_t slope = int64_t(double(bx - ax) / double(by - ay) * 65536.0);
    // Moves x from ay down to the centre of row top.
    edges.push_back({x + ((slope * ((int64_t(top) << 16) + 32768 - (ay << 10))) >> 16), slope, top, bottom, winding});
  }
  std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.Top < b.Top; });
  thread_local std::vector<TRunBlock::TRun> runs;
  thread_local std::vector<size_t> active;
  runs.clear();
  active.clear();
  const int32_t rows = int32_t(maxY - minY + 1);
  const bool oddEven = rule == Qt::OddEvenFill;
  size_t next = 0;
  for (int32_t y = 0; y < rows; ++y) {
    while (next < edges.size() && edges[next].Top <= y) active.push_back(next++);
    std::erase_if(active, [y](size_t e) { return edges[e].Bottom < y; });
    if (active.empty()) continue;
    crossings.clear();
    for (const size_t e : active)
      crossings.emplace_back(edges[e].X + (y - edges[e].Top) * edges[e].Slope, edges[e].Winding);
    std::sort(crossings.begin(), crossings.end());
    int32_t winding = 0;
    int64_t from = 0;
    for (const auto& [x, w] : crossings) {
      const int64_t at = x >> 16;
      // The winding before this crossing decides whether [from, at) is filled.
      if ((oddEven ? winding & 1 : winding) != 0 && at > from) {
        // A run touching the previous one on its row extends it.
        if (!runs.empty() && runs.back().Y == y && runs.back().X + runs.back().Len == from)
          runs.back().Len = uint16_t(at - runs.back().X);
        else
          runs.push_back({uint16_t(y), uint16_t(from), uint16_t(at - from)});
      }
      winding += w;
      from = at;
    }
  }
  return ScratchBlock(runs, under, minX, minY, maxX - minX + 1, rows);
}

}  // namespace canvasdetail::outlines
