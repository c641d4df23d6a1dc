// The bounded undo history of the drawing control: recording steps as clones (an
// add by the added shape's number), evicting the oldest, and replaying the newest
// step backwards.
#include "control/Undo.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "control/CAD.h"
#include "control/ShapeTree.h"
#include "document/StreamHelpers.h"
#include "io/Streams.h"

namespace {

// The store keeps shape names in a short string.
constexpr size_t kMaxShapeNameLength = 255;

// Restores a field of the control when the scope ends, also on an exception.
template <class T>
class TRestoreValue {
 public:
  TRestoreValue(T& field, T value) : FField(field), FSaved(field) { FField = std::move(value); }
  ~TRestoreValue() { FField = std::move(FSaved); }
  TRestoreValue(const TRestoreValue&) = delete;
  TRestoreValue& operator=(const TRestoreValue&) = delete;

 private:
  T& FField;
  T FSaved;
};

// Passes the shape's own record through a memory stream, so that the settings
// only the record keeps (and each class's record tail) reach the copy. False when
// the record could not be read back; the target is then unusable.
bool CopyThroughRecord(TMyCAD& CAD, const TMyShape& Source, TMyShape& Target) {
  try {
    TMemoryStream stream;
    // Writing only reads the shape; the interface is not const-qualified.
    const_cast<TMyShape&>(Source).WriteToStream(stream);
    if (stream.Size() == 0) return true;
    stream.Seek(0, soBeginning);
    // Read as the newest layout, which the writer produced.
    TRestoreValue<std::string> tag(CAD.FormatTag, "QV.j");
    Target.ReadFromStream(stream);
    return true;
  } catch (...) {
    return false;
  }
}

std::unique_ptr<TMyShape> NewShapeOfClass(TMyCAD& CAD, const TMyShape& Source) {
  std::unique_ptr<TMyShape> shape = CAD.CreateShapeByClassName(Source.ClassName(), &CAD);
  if (!shape) shape = std::make_unique<TMyShape>(&CAD);
  return shape;
}

}  // namespace

std::unique_ptr<TMyShape> CloneShapeForStore(TMyCAD& CAD, const TMyShape& Source) {
  // A copy of a group names live shapes as its members; while it takes its pen,
  // brush and font, Loading keeps it from handing them down to those shapes.
  TRestoreValue<bool> loading(CAD.Loading, true);
  std::unique_ptr<TMyShape> clone = NewShapeOfClass(CAD, Source);
  if (!CopyThroughRecord(CAD, Source, *clone)) clone = NewShapeOfClass(CAD, Source);
  clone->CopyFrom(Source);
  // The base settings that the record keeps and CopyFrom leaves at the
  // constructor's values: without them a restored shape would come back changed.
  clone->SetVisible(Source.Visible());
  clone->SetLogHeight(Source.LogHeight());
  clone->SetLogUse(Source.LogUse());
  clone->SetLogWidth(Source.LogWidth());
  clone->SetPenStyleEndCapType(Source.PenStyleEndCapType());
  clone->SetPenStyleJoinType(Source.PenStyleJoinType());
  clone->SetHotShow(Source.HotShow());
  clone->SetResizeEnable(Source.ResizeEnable());
  clone->SetRotateEnable(Source.RotateEnable());
  // Attachments are live relations; a kept copy must not claim any.
  clone->LinkLines.clear();
  return clone;
}

void TMyCAD::ClearUndo() { UndoStore.clear(); }

void TMyCAD::EvictUndoSteps(int Room) {
  // Steps are numbered 0..newest without gaps, so newest + 1 steps are held.
  while (!UndoStore.empty() && UndoStore.back().Step + 1 >= Room) {
    const int32_t oldest = UndoStore.front().Step;
    auto end = std::find_if(UndoStore.begin(), UndoStore.end(),
                            [oldest](const TSavedShape& r) { return r.Step != oldest; });
    UndoStore.erase(UndoStore.begin(), end);
    for (TSavedShape& r : UndoStore) --r.Step;
  }
}

void TMyCAD::SaveUndoStep(const TArrMyShape& AShapes, const std::string& ActionName) {
  if (FUndoRedoSize == 0) return;
  // Room for the new step; a size lowered since the last step is enforced here too.
  EvictUndoSteps(FUndoRedoSize);
  const int32_t step = UndoStore.empty() ? 0 : UndoStore.back().Step + 1;
  // Undoing an add deletes the shape by its number: its record needs no clone, so
  // that adding by code does not pay for a copy of every shape it adds.
  const bool adding = ActionName == "ACT_ADD";
  // One record per shape and step: a shape passed twice, or reached both as a
  // member and on its own, would otherwise be re-created twice.
  std::unordered_set<const TMyShape*> saved;
  auto save = [&](TMyShape* s) {
    if (!s) return;
    // A lone added shape cannot repeat: the set stays empty (no allocation) then.
    if ((AShapes.size() > 1 || !adding) && !saved.insert(s).second) return;
    TSavedShape r;
    r.Step = step;
    r.ShapeName = s->Name().substr(0, kMaxShapeNameLength);
    r.Number = s->Number;
    if (!adding) r.Clone = CloneShapeForStore(*this, *s);
    r.ActionName = ActionName;
    UndoStore.push_back(std::move(r));
  };
  auto saveTree = [&](TMyShape* s) { WalkShapeTree(*this, s, TTreeOrder::GroupFirst, save); };
  TMyShape* first = AShapes.empty() ? nullptr : AShapes.front();
  if (ActionName == "ACT_DELETE" || ActionName == "ACT_CHANGE") {
    for (auto it = AShapes.rbegin(); it != AShapes.rend(); ++it) saveTree(*it);
  } else if (adding) {
    for (auto it = AShapes.rbegin(); it != AShapes.rend(); ++it) save(*it);
  } else if (ActionName == "ACT_GROUP" || ActionName == "ACT_BRINGTOFRONT" ||
             ActionName == "ACT_BRINGTOFRONTBYSTEP" || ActionName == "ACT_SENDTOBACK" ||
             ActionName == "ACT_SENDTOBACKBYSTEP") {
    save(first);
  } else if (ActionName == "ACT_UNGROUP") {
    save(first);
    if (first && first->HasChildren() && !first->HasParent())
      for (uint32_t index : first->Children) save(GetShapeByIndex(static_cast<int>(index)));
  }
}

int TMyCAD::Undo() {
  if (FUndoRedoSize == 0 || UndoStore.empty()) return -1;
  ClearSelection();
  const int32_t step = UndoStore.back().Step;
  // The step leaves the store before it is replayed: the events fired while
  // replaying may record steps of their own, and the clones stay valid here.
  auto begin = UndoStore.end();
  while (begin != UndoStore.begin() && std::prev(begin)->Step == step) --begin;
  std::vector<TSavedShape> records(std::make_move_iterator(begin), std::make_move_iterator(UndoStore.end()));
  UndoStore.erase(begin, UndoStore.end());

  // Replaying only changes leaves the list as it is: each record's shape is then
  // found through one table of positions by number (the last shape of a number, as
  // IndexOfShapeNumber answers) instead of a scan of the list per record.
  const bool listStays = std::all_of(records.begin(), records.end(),
                                     [](const TSavedShape& r) { return r.ActionName == "ACT_CHANGE"; });
  std::vector<int> positions;  // by number; numbers lie below NextShapeNumber
  if (listStays) {
    positions.assign(static_cast<size_t>(std::max(NextShapeNumber, 0)), -1);
    for (const auto& s : Shapes)
      if (s && s->Number >= 0 && s->Number < NextShapeNumber) positions[static_cast<size_t>(s->Number)] = s->ListIndex;
  }
  auto indexOf = [&](int32_t number) {
    if (listStays && number >= 0 && number < static_cast<int32_t>(positions.size()))
      return positions[static_cast<size_t>(number)];
    return IndexOfShapeNumber(number);
  };

  std::vector<const TSavedShape*> recreate;
  TArrMyShape restored;
  TArrMyShape regroup;
  const TMyShape* groupClone = nullptr;
  // Added shapes go together, in one pass over the list rather than one per shape.
  std::vector<int32_t> added;
  const auto deleteAdded = [&] {
    if (!added.empty()) DeleteShapesByNumbers(std::exchange(added, {}));
  };
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    const TSavedShape& r = *it;
    const TMyShape* clone = r.Clone.get();
    const std::string& action = r.ActionName;
    if (action == "ACT_ADD") {
      added.push_back(clone ? clone->Number : r.Number);
      continue;
    }
    if (!clone) continue;
    deleteAdded();
    // A record whose shape has gone since (a cleared drawing, a deleted layer)
    // has nothing to act on.
    TMyShape* live = GetShapeByIndex(indexOf(clone->Number));
    if (action == "ACT_DELETE") {
      recreate.push_back(&r);
    } else if (action == "ACT_UNGROUP") {
      if (!clone->HasParent() && clone->HasChildren())
        groupClone = clone;
      else if (live && std::find(regroup.begin(), regroup.end(), live) == regroup.end())
        regroup.push_back(live);
    } else if (!live) {
      continue;
    } else if (action == "ACT_CHANGE") {
      {
        // Each member has its own record: a group restored after its members must
        // not hand its pen, brush, font and gradient down to them.
        TRestoreValue<bool> loading(Loading, true);
        live->RestoreFrom(*clone);
      }
      restored.push_back(live);
    } else if (action == "ACT_GROUP") {
      UngroupShape(live, false);
    } else if (!live->HasParent()) {
      // Z-order moves go back to the position the shape held before the move,
      // passing the same top-level shapes in reverse.
      const int32_t old = clone->ListIndex;
      if (action == "ACT_BRINGTOFRONT" || action == "ACT_BRINGTOFRONTBYSTEP") {
        for (TMyShape* p; (p = PrevTopLevelShape(live->ListIndex)) && p->ListIndex >= old;) SwapShapes(live, p);
      } else if (action == "ACT_SENDTOBACK" || action == "ACT_SENDTOBACKBYSTEP") {
        for (TMyShape* n; (n = NextTopLevelShape(live->ListIndex)) && n->ListIndex <= old;) SwapShapes(live, n);
      }
    }
  }

  deleteAdded();

  // Link lines follow once the whole step is back, each tree's from its outermost
  // restored shape, whose walk reaches every member: a walk per member would go
  // over the members below it again, level after level.
  if (!restored.empty()) {
    const std::unordered_set<const TMyShape*> back(restored.begin(), restored.end());
    for (TMyShape* s : restored) {
      const TMyShape* group = s->HasParent() ? GetShapeByIndex(s->ParentIndex) : nullptr;
      if (!group || !back.count(group)) UpdateLinkLines(s);
    }
  }

  if (!regroup.empty()) {
    const int number = GroupShapes(regroup, false);
    TMyShape* group = GetShapeByIndex(IndexOfShapeNumber(number));
    if (group && groupClone) {
      group->UserData()->Assign(*groupClone->UserData());
      group->SetName(groupClone->Name());
      // Older steps name the dissolved group by its number; they now mean this one.
      for (TSavedShape& older : UndoStore) {
        if (older.Clone && older.Clone->Number == groupClone->Number) older.Clone->Number = group->Number;
        if (older.Number == groupClone->Number) older.Number = group->Number;
      }
    }
  }

  // A shape of that number came back already (or never left): numbers stay unique.
  std::erase_if(recreate, [this](const TSavedShape* r) { return IndexOfShapeNumber(r->Clone->Number) >= 0; });
  if (!recreate.empty()) {
    // The clones' list positions are those of saving time; each comes back on top.
    const int base = GetShapeCount();
    // Old position to new, the first clone of a position winning.
    std::unordered_map<int32_t, int32_t> moved;
    moved.reserve(recreate.size());
    for (size_t i = 0; i < recreate.size(); ++i)
      moved.try_emplace(recreate[i]->Clone->ListIndex, base + static_cast<int32_t>(i));
    auto translate = [&](int32_t old) -> int32_t {
      const auto at = moved.find(old);
      return at == moved.end() ? -1 : at->second;
    };
    // The groups above each shape are noted once for all of them.
    TAddBatch batch(*this);
    for (const TSavedShape* r : recreate) {
      const TMyShape& clone = *r->Clone;
      std::unique_ptr<TMyShape> shape = CloneShapeForStore(*this, clone);
      shape->SetName(r->ShapeName);
      // A parent or member outside this step is no longer where the clone says.
      shape->ParentIndex = clone.ParentIndex >= 0 ? translate(clone.ParentIndex) : -1;
      TMyShapeNo members;
      for (uint32_t index : clone.Children) {
        const int32_t now = translate(static_cast<int32_t>(index));
        if (now >= 0) members.push_back(static_cast<uint32_t>(now));
      }
      shape->Children = std::move(members);
      shape->LinkLines.clear();
      if (shape->IsLinkLine()) {
        shape->FreeLinkEnd(true);
        shape->FreeLinkEnd(false);
      }
      shape->ListIndex = GetShapeCount();
      const int32_t number = shape->Number;
      // Back on its own layer while that layer exists, else on the current one.
      const bool keepLayer = IndexOfLayerId(shape->LayerId) >= 0;
      if (!AddShape(shape, keepLayer, true)) break;
      // After a cleared drawing the counter may lie below a restored number.
      NextShapeNumber = std::max(NextShapeNumber, number + 1);
    }
  }
  RequestRepaint();
  return step - 1;
}
