// The group classes and the control's operations that make and dissolve groups.
#include "shapes/Group.h"

#include <algorithm>
#include <unordered_set>

#include "control/CAD.h"
#include "components/Services.h"
#include "document/StreamHelpers.h"

const TClassInfo& TMyGroup::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TMyGroup::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TMyGroup>("TMyGroup", TMyRectangle::StaticClassInfo());
  return info;
}

void TMyGroup::Draw(TCanvas& Canvas) { DrawInfoText(Canvas); }

const TClassInfo& TMyCombine::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TMyCombine::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TMyCombine>("TMyCombine", TMyGroup::StaticClassInfo());
  return info;
}

int TMyCAD::GroupShapes(const TArrMyShape& AShapes, bool RecordUndo) {
  if (AShapes.empty()) return -1;
  // A member list must name distinct top-level shapes of this drawing, or the
  // tree would hold a shape twice, a dangling entry, or a member with two parents.
  std::unordered_set<const TMyShape*> seen;
  const int32_t layer = AShapes.front() ? AShapes.front()->LayerId : 0;
  for (const TMyShape* s : AShapes) {
    if (!s || !seen.insert(s).second || GetShapeByIndex(s->ListIndex) != s || s->HasParent()) return -1;
    if (s->LayerId != layer || !s->Visible()) return -1;
  }
  // A group nested deeper than drawing files keep could be saved but never loaded again.
  for (const TMyShape* s : AShapes)
    if (TreeHeight(s) + 1 > kMaxGroupDepth) {
      RefuseDeepGroups();
      return -1;
    }
  const TArrMyShape members = AShapes;  // the argument may be the selection, cleared below

  const TMyRect r = GetShapesScreenBounds(members);
  auto group = std::make_unique<TMyGroup>(this);
  for (TMyPoint corner : {TMyPoint{r.Left, r.Top}, TMyPoint{r.Right, r.Top}, TMyPoint{r.Right, r.Bottom},
                          TMyPoint{r.Left, r.Bottom}})
    group->AddMyPoint(corner);
  const int32_t index = GetShapeCount();
  group->ListIndex = index;
  group->Number = NextShapeNumber;
  group->SetName("Shape" + std::to_string(group->Number));
  for (const TMyShape* s : members) group->Children.push_back(static_cast<uint32_t>(s->ListIndex));
  std::sort(group->Children.begin(), group->Children.end());
  group->GetBoundsPoint(4, group->Centre);
  TMyPoint bottom;
  group->GetBoundsPoint(2, bottom);
  group->InfoPos = TMyPoint{group->Centre.X, static_cast<float>((long double)bottom.Y + 10)};
  group->ParentIndex = -1;

  TMyShape* raw = group.get();
  std::unique_ptr<TMyShape> owned = std::move(group);
  // Without a layer nothing is added, and the members must stay as they were.
  if (!AddShape(owned, false, false)) return -1;
  for (TMyShape* s : members) s->ParentIndex = index;

  if (RecordUndo) SaveUndoStep(TArrMyShape{raw}, "ACT_GROUP");
  ClearSelection();
  ActiveShape = raw;
  SelectShape(raw);
  RequestRepaint();
  return raw->Number;
}

void TMyCAD::RefuseDeepGroups() {
  MessageBox("Error!Groups cannot be nested more than " + std::to_string(kMaxGroupDepth) + " levels deep!", "",
             MB_OK | MB_ICONERROR);
}

int TMyCAD::GroupSelectedShapes() { return GroupShapes(TArrMyShape(Selection), true); }

void TMyCAD::UngroupShape(TMyShape* Group, bool RecordUndo) {
  if (!Group || !Group->HasChildren() || Group->HasParent()) return;
  if (GetShapeByIndex(Group->ListIndex) != Group) return;
  // A locked group stays whole: dissolving it would leave an empty box behind.
  if (Group->Locked()) return;
  // No paint may see the tree half undone.
  const bool wasBusy = Busy;
  Busy = true;
  try {
    ClearSelection();
    if (RecordUndo) SaveUndoStep(TArrMyShape{Group}, "ACT_UNGROUP");
    for (uint32_t index : Group->Children) {
      TMyShape* member = GetShapeByIndex(static_cast<int>(index));
      if (member && member != Group && member->ParentIndex == Group->ListIndex) member->ParentIndex = -1;
    }
    Group->Children.clear();
    DeleteShapeByNumber(Group->Number, false);
  } catch (...) {
    Busy = wasBusy;
    throw;
  }
  Busy = wasBusy;
  RequestRepaint();
}
