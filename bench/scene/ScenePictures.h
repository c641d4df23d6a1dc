// Whether two pictures of one part of a drawing, one from each side, show the same
// drawing: each side's share of inked (not white) pixels, and the share of pixels
// where the two differ by more than a few levels. The two rasterizers place the
// edges of round outlines and the glyphs of scaled fonts a little apart, so neither
// figure is zero for the same drawing; a side that leaves out a kind of shape (the
// captions, say) moves both past their bounds. Header only, so that a unit test
// can hold it to that.
#pragma once

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace scene {

struct TPictureBounds {
  double InkShare = 0.02;     // the inked shares may differ by this part of the larger
  double DifferShare = 0.02;   // at most this share of the pixels may differ
  int Levels = 16;             // by more than this in a colour channel
  // A pixel whose grey differs by more than this from the next one right or below
  // lies on an edge (of an outline or a glyph); the shares of such pixels may differ
  // by this part of the larger. A side that leaves out a kind of shape that lies
  // within others (captions in rectangles) inks no fewer pixels, but has fewer edges.
  int Edge = 64;
  double EdgeShare = 0.05;
};

struct TPictureMatch {
  double OursInk = 0, TheirInk = 0, Differ = 0;  // shares of all pixels, 0-1
  double OursEdges = 0, TheirEdges = 0;          // of edge pixels: outlines and glyphs
  bool Alike = false;
  std::string Why;  // empty when alike
};

namespace detail {

inline bool Near(QRgb p, QRgb q, int l) {
  return std::abs(qRed(p) - qRed(q)) <= l && std::abs(qGreen(p) - qGreen(q)) <= l && std::abs(qBlue(p) - qBlue(q)) <= l;
}

// Whether pixel (x, y) of a matches no pixel of b at most one pixel away.
inline bool Unmatched(const QImage& a, const QImage& b, int x, int y, int l) {
  const QRgb p = reinterpret_cast<const QRgb*>(a.constScanLine(y))[x];
  for (int v = std::max(0, y - 1); v <= std::min(b.height() - 1, y + 1); ++v) {
    const auto* row = reinterpret_cast<const QRgb*>(b.constScanLine(v));
    for (int u = std::max(0, x - 1); u <= std::min(b.width() - 1, x + 1); ++u)
      if (Near(p, row[u], l)) return false;
  }
  return true;
}

inline bool OnEdge(const QImage& a, int x, int y, int edge) {
  const int g = qGray(reinterpret_cast<const QRgb*>(a.constScanLine(y))[x]);
  if (x + 1 < a.width() && std::abs(g - qGray(reinterpret_cast<const QRgb*>(a.constScanLine(y))[x + 1])) > edge)
    return true;
  return y + 1 < a.height() && std::abs(g - qGray(reinterpret_cast<const QRgb*>(a.constScanLine(y + 1))[x])) > edge;
}

}  // namespace detail

// A pixel differs when it is more than bounds.Levels from every pixel of the other
// picture at most one pixel away, either way round: the two sides round a zoomed
// edge to neighbouring pixels, which is no difference in what they draw.
inline TPictureMatch MatchPictures(const QImage& ours, const QImage& theirs, const TPictureBounds& bounds = {}) {
  TPictureMatch m;
  if (ours.isNull() || ours.size() != theirs.size()) {
    m.Why = "the pictures differ in size";
    return m;
  }
  const QImage a = ours.convertToFormat(QImage::Format_RGB32), b = theirs.convertToFormat(QImage::Format_RGB32);
  int64_t inkA = 0, inkB = 0, edgesA = 0, edgesB = 0, differ = 0;
  const int l = bounds.Levels;
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      inkA += (p[x] & 0xFFFFFF) != 0xFFFFFF;
      inkB += (q[x] & 0xFFFFFF) != 0xFFFFFF;
      edgesA += detail::OnEdge(a, x, y, bounds.Edge);
      edgesB += detail::OnEdge(b, x, y, bounds.Edge);
      if (detail::Near(p[x], q[x], l)) continue;
      differ += detail::Unmatched(a, b, x, y, l) || detail::Unmatched(b, a, x, y, l);
    }
  }
  const double all = double(a.width()) * a.height();
  m.OursInk = double(inkA) / all;
  m.TheirInk = double(inkB) / all;
  m.Differ = double(differ) / all;
  m.OursEdges = double(edgesA) / all;
  m.TheirEdges = double(edgesB) / all;
  char why[160];
  if (std::abs(m.OursInk - m.TheirInk) > bounds.InkShare * std::max(m.OursInk, m.TheirInk)) {
    std::snprintf(why, sizeof why, "ours inks %.2f%% of the pixels, QGV %.2f%%", 100 * m.OursInk, 100 * m.TheirInk);
    m.Why = why;
  } else if (std::abs(m.OursEdges - m.TheirEdges) > bounds.EdgeShare * std::max(m.OursEdges, m.TheirEdges)) {
    std::snprintf(why, sizeof why, "%.2f%% of our pixels lie on edges, %.2f%% of QGV's", 100 * m.OursEdges,
                  100 * m.TheirEdges);
    m.Why = why;
  } else if (m.Differ > bounds.DifferShare) {
    std::snprintf(why, sizeof why, "%.2f%% of the pixels differ by more than %d levels from all around them",
                  100 * m.Differ, l);
    m.Why = why;
  }
  m.Alike = m.Why.empty();
  return m;
}

}  // namespace scene
