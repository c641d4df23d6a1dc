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

 private:
  struct TTree;
  std::unique_ptr<TTree> FTree;
  std::vector<int> FEverywhere;
};
