// Walks over a group and every member down its tree without recursion, so that an
// edit reaches the whole tree however deeply a host has nested its groups.
#pragma once

#include <cstdint>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "control/CAD.h"
#include "shapes/Shape.h"

enum class TTreeOrder : uint8_t { GroupFirst, MembersFirst };

// Calls Visit(shape) for Root and each member below it, each shape once, members in
// the order their group lists them. GroupFirst visits a group before its members,
// MembersFirst after them. Visit may return false to stop the walk, which then
// returns false.
template <class TShape, class TVisit>
bool WalkShapeTree(const TMyCAD& CAD, TShape* Root, TTreeOrder Order, TVisit&& Visit) {
  const auto visit = [&](TShape* s) {
    if constexpr (std::is_same_v<decltype(Visit(s)), bool>)
      return Visit(s);
    else
      return Visit(s), true;
  };
  if (!Root) return true;
  if (Root->Children.empty()) return visit(Root);  // most shapes: no set, no stack
  std::unordered_set<const TMyShape*> seen{Root};
  // Each entry: a shape and the position of the next of its members to go down to.
  std::vector<std::pair<TShape*, size_t>> stack{{Root, 0}};
  if (Order == TTreeOrder::GroupFirst && !visit(Root)) return false;
  while (!stack.empty()) {
    auto& [s, next] = stack.back();
    if (next < s->Children.size()) {
      TShape* member = CAD.GetShapeByIndex(static_cast<int>(s->Children[next++]));
      if (!member || !seen.insert(member).second) continue;
      if (Order == TTreeOrder::GroupFirst && !visit(member)) return false;
      stack.emplace_back(member, 0);
      continue;
    }
    TShape* done = s;
    stack.pop_back();
    if (Order == TTreeOrder::MembersFirst && !visit(done)) return false;
  }
  return true;
}
