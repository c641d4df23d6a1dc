// The boxes within which each shape of a drawing can be hit, in screen pixels,
// kept in an R-tree so that a click asks only the shapes whose box holds it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A box in screen pixels, borders included.
struct TPickBox {
  double Left, Top, Right, Bottom;
};

// What an index holds for one list position: the shape there, and where it can
// be found (nowhere, within Box, or anywhere).
struct TKeptBox {
  enum TKind : uint8_t { kNone, kBox, kEverywhere };
  const void* Shape = nullptr;
  TPickBox Box{0, 0, 0, 0};
  TKind Kind = kNone;
  bool operator==(const TKeptBox& o) const {
    return Shape == o.Shape && Kind == o.Kind &&
           (Kind != kBox || (Box.Left == o.Box.Left && Box.Top == o.Box.Top && Box.Right == o.Box.Right &&
                             Box.Bottom == o.Box.Bottom));
  }
};

class TPickIndex {
 public:
  TPickIndex();
  ~TPickIndex();
  TPickIndex(const TPickIndex&) = delete;
  TPickIndex& operator=(const TPickIndex&) = delete;

  // Starts over empty.
  void Clear();
  // The shape at list position Index can only be hit within Box.
  void Add(int Index, const TPickBox& Box);
  // The shape at list position Index may be hit anywhere.
  void AddEverywhere(int Index);
  // Builds the tree from what was added since Clear.
  void Finish();
  // Builds the tree from one entry per list position, and keeps the entries so
  // that Update can tell what changed.
  void Assign(std::vector<TKeptBox> Entries);
  // Brings an index made by Assign to these entries, moving only the positions
  // whose entry differs; their old and new entries go to Changed. When so much
  // changed that a rebuild is cheaper, rebuilds and returns false (Changed then
  // holds nothing useful).
  bool Update(std::vector<TKeptBox> Entries, std::vector<TKeptBox>* Changed);
  // The same for the entries of some list positions only, when the others are known
  // to be as kept. Positions from KeptCount on are shapes appended to the list: they
  // extend the kept entries, and every one of them up to the highest must be given
  // (false, and nothing changed, otherwise).
  bool UpdateAt(const std::vector<std::pair<int, TKeptBox>>& Entries, std::vector<TKeptBox>* Changed);
  size_t KeptCount() const { return FKept.size(); }
  // The entries kept by list position.
  const std::vector<TKeptBox>& KeptEntries() const { return FKept; }
  // The entry kept for a list position (kNone beyond the kept ones).
  TKeptBox Kept(int Index) const;
  // The list positions of every shape that may be hit at (X, Y), from the top of
  // the z-order down (descending positions).
  void Candidates(double X, double Y, std::vector<int>& Out) const;
  // The list positions of every shape whose box meets Box (borders included) or
  // that lies everywhere, in list order (ascending positions).
  void CandidatesIn(const TPickBox& Box, std::vector<int>& Out) const;
  // Whether any shape was added as lying everywhere.
  bool AnyEverywhere() const { return !FEverywhere.empty(); }
  // Whether the shape at list position Index was added as lying everywhere.
  bool LiesEverywhere(int Index) const {
    return !FEverywhere.empty() && std::binary_search(FEverywhere.begin(), FEverywhere.end(), Index, std::greater<int>());
  }

 private:
  struct TTree;
  std::unique_ptr<TTree> FTree;
  // Moves the entry of Index in the tree from Before to After.
  void Move(int Index, const TKeptBox& Before, const TKeptBox& After, bool& EverywhereChanged,
            std::vector<TKeptBox>* Changed);
  std::vector<int> FEverywhere;  // descending
  std::vector<TKeptBox> FKept;
};

// The blocks of a drawing, kept by the control for the routing's block search.
struct TBlockSet {
  std::vector<int> Positions;  // list positions, ascending
  uint64_t Generation = ~uint64_t(0);  // the drawing's generation when they were taken
  size_t ListSize = 0;
  // With many blocks, an index of their screen boxes at IndexZoom. Blocks added or
  // moved since it was built are Pending, asked at every search with the index's
  // candidates (whose boxes are checked anew), until there are enough of them to
  // build it again; anything else (BoxesChanged) has it built again at once.
  TPickIndex Index;
  bool Indexed = false;
  bool BoxesChanged = true;
  double IndexZoom = 0;
  std::vector<int> Pending;
  std::vector<int> Unboxed;  // blocks without a finite box, asked at every search
};

// Whether an index made for the drawing as Built describes it serves the drawing as
// Key describes it. Building costs about as much as one scan of the list, so the
// first use after a change scans (Asked remembers it) and a second use of the
// unchanged drawing builds the index.
enum class TIndexUse { Use, Scan, Build };
template <class TKey>
TIndexUse IndexUse(bool Exists, const TKey& Key, const TKey& Built, TKey& Asked) {
  if (Exists && Key == Built) return TIndexUse::Use;
  if (Key != Asked) {
    Asked = Key;
    return TIndexUse::Scan;
  }
  return TIndexUse::Build;
}
