/*
 * Keeps the boxes of list positions in an R-tree so that point and area queries return candidate
 * positions without testing every box. Positions marked everywhere sit in a separate list and join
 * the result of every query. Assign builds the tree in one packed pass and keeps a copy of the
 * entries per position. Update and UpdateAt later compare new entries with that copy and move only
 * the positions that differ, falling back to a full rebuild when too many differ.
 */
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

// Pending collects boxes from Add until Finish packs them into Tree; queries see only Tree.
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
  FKept.clear();
}

// The box is only queued here; it cannot be found until Finish runs.
void TPickIndex::Add(int Index, const TPickBox& Box) {
  FTree->Pending.emplace_back(TBgBox(TBgPoint(Box.Left, Box.Top), TBgPoint(Box.Right, Box.Bottom)), Index);
}

void TPickIndex::AddEverywhere(int Index) { FEverywhere.push_back(Index); }

void TPickIndex::Finish() {
  // The packing constructor builds a balanced tree in one pass over the boxes.
  FTree->Tree = bgi::rtree<TEntry, bgi::rstar<16>>(FTree->Pending.begin(), FTree->Pending.end());
  FTree->Pending.clear();
  FTree->Pending.shrink_to_fit();
  // Descending order lets Candidates merge this list with the tree's results instead of sorting
  // both together.
  std::sort(FEverywhere.begin(), FEverywhere.end(), std::greater<int>());
}

// The result runs from the highest position down, with boxed and everywhere positions merged in
// that order.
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
  // The everywhere positions are added unsorted here, since the whole result is sorted ascending
  // (list order) next.
  Out.insert(Out.end(), FEverywhere.begin(), FEverywhere.end());
  std::sort(Out.begin(), Out.end());
}

namespace {
TBgBox BgBoxOf(const TPickBox& b) { return TBgBox(TBgPoint(b.Left, b.Top), TBgPoint(b.Right, b.Bottom)); }
}  // namespace

// Entry i gets position i. A kind other than box or everywhere is kept for comparison but never
// found by a query.
void TPickIndex::Assign(std::vector<TKeptBox> Entries) {
  Clear();
  for (size_t i = 0; i < Entries.size(); ++i) {
    const TKeptBox& e = Entries[i];
    if (e.Kind == TKeptBox::kBox) Add(static_cast<int>(i), e.Box);
    if (e.Kind == TKeptBox::kEverywhere) AddEverywhere(static_cast<int>(i));
  }
  Finish();
  FKept = std::move(Entries);
}

// Positions present on only one side compare against a default entry. The result is false when the
// index was rebuilt instead, for example more than 164 differing entries out of 800, where 800 / 8
// + 64 = 164.
bool TPickIndex::Update(std::vector<TKeptBox> Entries, std::vector<TKeptBox>* Changed) {
  const size_t n = std::max(Entries.size(), FKept.size());
  std::vector<size_t> differ;
  for (size_t i = 0; i < n; ++i) {
    const TKeptBox before = i < FKept.size() ? FKept[i] : TKeptBox{};
    const TKeptBox after = i < Entries.size() ? Entries[i] : TKeptBox{};
    if (!(before == after)) differ.push_back(i);
  }
  // Moving an entry costs several times what the packing build spends on it.
  if (differ.size() > Entries.size() / 8 + 64) {
    Assign(std::move(Entries));
    return false;
  }
  bool everywhereChanged = false;
  for (size_t i : differ)
    Move(static_cast<int>(i), i < FKept.size() ? FKept[i] : TKeptBox{},
         i < Entries.size() ? Entries[i] : TKeptBox{}, everywhereChanged, Changed);
  if (everywhereChanged) std::sort(FEverywhere.begin(), FEverywhere.end(), std::greater<int>());
  FKept = std::move(Entries);
  return true;
}

void TPickIndex::Move(int Index, const TKeptBox& Before, const TKeptBox& After, bool& EverywhereChanged,
                      std::vector<TKeptBox>* Changed) {
  // The R-tree removes only an entry equal in both box and position, so Before must match what was
  // inserted.
  if (Before.Kind == TKeptBox::kBox) FTree->Tree.remove(TEntry(BgBoxOf(Before.Box), Index));
  if (Before.Kind == TKeptBox::kEverywhere) {
    std::erase(FEverywhere, Index);
    EverywhereChanged = true;
  }
  if (After.Kind == TKeptBox::kBox) FTree->Tree.insert(TEntry(BgBoxOf(After.Box), Index));
  if (After.Kind == TKeptBox::kEverywhere) {
    FEverywhere.push_back(Index);
    EverywhereChanged = true;
  }
  // Changed receives two entries per moved position, the old one first and then the new one.
  if (Changed) {
    Changed->push_back(Before);
    Changed->push_back(After);
  }
}

// Returns false when a position is negative or the appended ones leave a gap, before anything is
// changed. With 10 kept, positions 10, 11 and 12 are accepted; 10 and 12 alone give end 13 with
// only two appended, so they are refused.
bool TPickIndex::UpdateAt(const std::vector<std::pair<int, TKeptBox>>& Entries, std::vector<TKeptBox>* Changed) {
  // Appended positions must close up: count them once each, and compare with the
  // number of positions between the kept end and the highest one given.
  const size_t keptCount = FKept.size();
  size_t end = keptCount;
  std::vector<int> appended;
  for (const auto& entry : Entries) {
    if (entry.first < 0) return false;
    const auto at = static_cast<size_t>(entry.first);
    if (at < keptCount) continue;
    appended.push_back(entry.first);
    end = std::max(end, at + 1);
  }
  if (end > keptCount) {
    std::sort(appended.begin(), appended.end());
    appended.erase(std::unique(appended.begin(), appended.end()), appended.end());
    if (appended.size() != end - keptCount) return false;
    // New slots start as default entries, so each appended position is compared against one and
    // then moved in.
    FKept.resize(end);
  }
  bool everywhereChanged = false;
  for (const auto& [index, after] : Entries) {
    TKeptBox& kept = FKept[static_cast<size_t>(index)];
    if (kept == after) continue;
    Move(index, kept, after, everywhereChanged, Changed);
    kept = after;
  }
  if (everywhereChanged) std::sort(FEverywhere.begin(), FEverywhere.end(), std::greater<int>());
  return true;
}

TKeptBox TPickIndex::Kept(int Index) const {
  // Out-of-range positions read as a default entry, the same value Update compares against for
  // missing positions.
  if (Index < 0 || static_cast<size_t>(Index) >= FKept.size()) return TKeptBox{};
  return FKept[static_cast<size_t>(Index)];
}
