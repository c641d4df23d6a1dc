// Groups: a box drawn around its members, which point back at it through their
// ParentIndex while it lists them in Children. The control paints, moves, turns,
// flips, locks and scales the members through the group. TMyCombine is the same
// kind of group, made for an inserted library block.
#pragma once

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
  explicit TMyCombine(TMyCAD* ACAD) : TMyGroup(ACAD) {}

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();
};
