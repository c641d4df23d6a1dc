// The boxes within which each shape of a drawing can be hit, in screen pixels,
// kept in an R-tree so that a click asks only the shapes whose box holds it.
#pragma once

#include <memory>
#include <vector>

// A box in screen pixels, borders included.
struct TPickBox {
  double Left, Top, Right, Bottom;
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
  // The list positions of every shape that may be hit at (X, Y), from the top of
  // the z-order down (descending positions).
  void Candidates(double X, double Y, std::vector<int>& Out) const;
  // The list positions of every shape whose box meets Box (borders included) or
  // that lies everywhere, in list order (ascending positions).
  void CandidatesIn(const TPickBox& Box, std::vector<int>& Out) const;

 private:
  struct TTree;
  std::unique_ptr<TTree> FTree;
  std::vector<int> FEverywhere;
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
