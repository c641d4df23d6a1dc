// The outline cache's table: what is kept of each figure, by its key, in one array
// of slots probed in a row.
#pragma once

#include <QPainterPath>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "graphics/CanvasDetail.h"
#include "graphics/OutlineRuns.h"
#include "types/KeyHash.h"

namespace canvasdetail::outlines {

// Figures are kept by a key of the figure relative to its origin with its pen
// (THashKey): a figure is found without keeping or comparing its points.

// What is kept of a figure besides its runs.
struct TEntry {
  QPainterPath Outline;
  bool HasOutline = false;
  bool Seen = false;  // filled once under Under, without runs yet
  bool Made = false;  // runs made under Under: the slot holds them unless too large to keep
  bool NotDirect = false;  // its pixels are not worked out directly: the stroker or the rasterizer decides
  TPlacement Under;   // the last placement it was filled under
  size_t OutlineCost = 0;
};

// Entries by key in one array of slots probed in a row. A slot holds the key, when
// it was last asked for and the runs of its last placement, so that a figure
// repainted from its runs reads the slot and the runs and nothing else.
class TEntryTable {
 public:
  static constexpr size_t kNone = ~size_t(0);
  struct TSlot {
    uint64_t KeyA = 0;
    uint32_t KeyB = 0;
    uint32_t LastUse = 0;  // the lookup count when last asked for, modulo 2^32
    std::unique_ptr<TEntry> Entry;  // null: free
    TRunsPtr Runs;
  };

  size_t IndexOf(const THashKey& key) const {
    if (FSlots.empty()) return kNone;
    for (size_t i = size_t(key.A) & FMask;; i = (i + 1) & FMask) {
      if (!FSlots[i].Entry) return kNone;
      if (FSlots[i].KeyA == key.A && FSlots[i].KeyB == key.B) return i;
    }
  }
  // Adds entry under key, which the table does not hold.
  TSlot& Add(const THashKey& key, TEntry&& entry) {
    if ((FCount + 1) * 4 > FSlots.size() * 3) Grow();
    size_t i = size_t(key.A) & FMask;
    while (FSlots[i].Entry) i = (i + 1) & FMask;
    TSlot& slot = FSlots[i];
    slot.KeyA = key.A;
    slot.KeyB = key.B;
    slot.Entry = std::make_unique<TEntry>(std::move(entry));
    ++FCount;
    return slot;
  }
  // The slots, each free (no entry) or holding one; erasing at i may move a later
  // entry into slot i.
  size_t SlotCount() const { return FSlots.size(); }
  TSlot& At(size_t i) { return FSlots[i]; }
  void EraseAt(size_t i) {
    FSlots[i] = TSlot{};
    --FCount;
    // The slots after it that would no longer be reached from their home slot move up.
    for (size_t j = (i + 1) & FMask; FSlots[j].Entry; j = (j + 1) & FMask) {
      const size_t home = size_t(FSlots[j].KeyA) & FMask;
      const bool reached = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (reached) continue;
      FSlots[i] = std::move(FSlots[j]);
      i = j;
    }
  }
  size_t Size() const { return FCount; }
  // What the allocator gives to the slots; a grown table takes twice as much.
  size_t SlotBytes() const { return FSlots.empty() ? 0 : AllocatedBytesOf(FSlots.size() * sizeof(TSlot)); }
  void Clear() {
    std::vector<TSlot>().swap(FSlots);
    FMask = 0;
    FCount = 0;
  }

 private:
  void Grow() {
    const size_t n = FSlots.empty() ? 64 : FSlots.size() * 2;
    std::vector<TSlot> old = std::exchange(FSlots, std::vector<TSlot>(n));
    FMask = n - 1;
    for (TSlot& slot : old) {
      if (!slot.Entry) continue;
      size_t i = size_t(slot.KeyA) & FMask;
      while (FSlots[i].Entry) i = (i + 1) & FMask;
      FSlots[i] = std::move(slot);
    }
  }
  std::vector<TSlot> FSlots;
  size_t FMask = 0, FCount = 0;
};

}  // namespace canvasdetail::outlines
