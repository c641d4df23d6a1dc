// Groups: a box drawn around its members, which point back at it through their
// ParentIndex while it lists them in Children. The control paints, moves, turns,
// flips, locks and scales the members through the group. TMyCombine is the same
// kind of group, made for an inserted library block.
#pragma once

#include <atomic>
#include <cstddef>

#include "shapes/Rectangle.h"

class TMyGroup : public TMyRectangle {
 public:
  explicit TMyGroup(TMyCAD* ACAD) : TMyRectangle(ACAD) {}

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // Only the Info text: the members draw themselves, and the box shows only as
  // the selection's handles.
  void Draw(TCanvas& Canvas) override;
};

// Differs from a plain group only by its class: routing detours around it and
// files name it so.
class TMyCombine : public TMyGroup {
 public:
  explicit TMyCombine(TMyCAD* ACAD) : TMyGroup(ACAD) { FLive.fetch_add(1, std::memory_order_relaxed); }
  ~TMyCombine() override { FLive.fetch_sub(1, std::memory_order_relaxed); }

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // How many blocks exist in the program, in any drawing or none: while there are
  // none, a route has nothing to step around and need not look.
  static size_t LiveCount() { return FLive.load(std::memory_order_relaxed); }

 private:
  static inline std::atomic<size_t> FLive{0};
};
