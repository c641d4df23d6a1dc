#include "control/PickIndex.h"

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <functional>
#include <iterator>
#include <utility>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {
using TBgPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using TBgBox = bg::model::box<TBgPoint>;
using TEntry = std::pair<TBgBox, int>;
}  // namespace

struct TPickIndex::TTree {
  std::vector<TEntry> Pending;
  bgi::rtree<TEntry, bgi::rstar<16>> Tree;
};

TPickIndex::TPickIndex() : FTree(std::make_unique<TTree>()) {}
TPickIndex::~TPickIndex() = default;

void TPickIndex::Clear() {
  FTree->Pending.clear();
  FTree->Tree.clear();
  FEverywhere.clear();
}

void TPickIndex::Add(int Index, const TPickBox& Box) {
  FTree->Pending.emplace_back(TBgBox(TBgPoint(Box.Left, Box.Top), TBgPoint(Box.Right, Box.Bottom)), Index);
}

void TPickIndex::AddEverywhere(int Index) { FEverywhere.push_back(Index); }

void TPickIndex::Finish() {
  // The packing constructor builds a balanced tree in one pass over the boxes.
  FTree->Tree = bgi::rtree<TEntry, bgi::rstar<16>>(FTree->Pending.begin(), FTree->Pending.end());
  FTree->Pending.clear();
  FTree->Pending.shrink_to_fit();
  std::sort(FEverywhere.begin(), FEverywhere.end(), std::greater<int>());
}

void TPickIndex::Candidates(double X, double Y, std::vector<int>& Out) const {
  Out.clear();
  const TBgBox at(TBgPoint(X, Y), TBgPoint(X, Y));
  for (auto it = FTree->Tree.qbegin(bgi::intersects(at)); it != FTree->Tree.qend(); ++it) Out.push_back(it->second);
  std::sort(Out.begin(), Out.end(), std::greater<int>());
  if (FEverywhere.empty()) return;
  const size_t boxed = Out.size();
  Out.insert(Out.end(), FEverywhere.begin(), FEverywhere.end());
  std::inplace_merge(Out.begin(), Out.begin() + static_cast<std::ptrdiff_t>(boxed), Out.end(), std::greater<int>());
}

void TPickIndex::CandidatesIn(const TPickBox& Box, std::vector<int>& Out) const {
  Out.clear();
  const TBgBox area(TBgPoint(Box.Left, Box.Top), TBgPoint(Box.Right, Box.Bottom));
  for (auto it = FTree->Tree.qbegin(bgi::intersects(area)); it != FTree->Tree.qend(); ++it) Out.push_back(it->second);
  Out.insert(Out.end(), FEverywhere.begin(), FEverywhere.end());
  std::sort(Out.begin(), Out.end());
}
