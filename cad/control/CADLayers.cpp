// The layers of a drawing: the ordered LayerRec list, the current layer, adding,
// deleting, hiding, renaming and the lookups by id, name and position.
#include <limits>

#include "control/CAD.h"

int TMyCAD::AddLayer(const std::string& Name, bool Visible) {
  if (Layers.size() >= MaxLayers) return -1;
  // Ids are never reused; an exhausted id range refuses rather than wraps.
  if (NextLayerId < 0 || NextLayerId == std::numeric_limits<int32_t>::max()) return -1;
  for (const LayerRec& l : Layers)
    if (l.Name == Name) return -1;
  const int id = NextLayerId;
  Layers.push_back(LayerRec{Name, id, Visible});
  CurrentLayerId = id;
  if (OnNewLayer && !FDestroying) OnNewLayer(id, Name, Visible);
  ++NextLayerId;
  return id;
}

bool TMyCAD::DeleteLayer(int Id) {
  ClearSelection();
  ActiveShape = nullptr;
  if (IndexOfLayerId(Id) < 0) return false;

  // Shape numbers stay valid while deletions renumber the list positions.
  std::vector<int32_t> numbers;
  for (const auto& s : Shapes)
    if (s && s->LayerId == Id && !s->HasParent()) numbers.push_back(s->Number);
  // The whole tree is unlocked: a locked member would survive its group's
  // deletion and be left behind without group.
  for (int32_t number : numbers)
    if (TMyShape* s = GetShapeByNumber(number)) LockShape(s, false);

  bool result = true;
  for (int32_t number : numbers) {
    // A shape that an event handler removed meanwhile is gone all the same.
    if (!GetShapeByNumber(number)) continue;
    if (!DeleteShapeByNumber(number, true)) result = false;
  }
  // The layer goes only when none of its shapes is left, so that no shape is
  // stranded on a layer that no longer exists.
  if (result) {
    for (const auto& s : Shapes)
      if (s && s->LayerId == Id && !s->HasParent()) result = false;
  }

  if (result) {
    const int index = IndexOfLayerId(Id);  // handlers may have changed the list
    if (index >= 0) {
      const LayerRec removed = Layers[index];
      Layers.erase(Layers.begin() + index);
      if (OnDeleteLayer && !FDestroying) OnDeleteLayer(removed.Id, removed.Name, removed.Visible);
      CurrentLayerId = Layers.empty() ? -1 : Layers.front().Id;
    }
  }
  RequestRepaint();
  return result;
}

bool TMyCAD::DeleteAllLayers() {
  std::vector<int32_t> ids;
  for (const LayerRec& l : Layers) ids.push_back(l.Id);
  bool result = true;
  for (int32_t id : ids)
    if (!DeleteLayer(id)) result = false;
  if (result) {
    CurrentLayerId = -1;
    NextLayerId = 0;
  }
  return result;
}

int TMyCAD::GetLayerIdByName(const std::string& Name) const {
  for (auto it = Layers.rbegin(); it != Layers.rend(); ++it)
    if (it->Name == Name) return it->Id;
  return -1;
}

int TMyCAD::GetLayerIdByIndex(int Index) const {
  if (Index < 0 || Index >= static_cast<int>(Layers.size())) return -1;
  return Layers[Index].Id;
}

void TMyCAD::GetLayerNameById(int Id, std::string& Name) const {
  const int index = IndexOfLayerId(Id);
  Name = index >= 0 ? Layers[index].Name : std::string();
}

int TMyCAD::IndexOfLayerId(int Id) const {
  for (int i = static_cast<int>(Layers.size()) - 1; i >= 0; --i)
    if (Layers[i].Id == Id) return i;
  return -1;
}

int TMyCAD::GetLastLayerId() const { return Layers.empty() ? -1 : Layers.back().Id; }

void TMyCAD::HideLayer(int Id) {
  for (LayerRec& l : Layers)
    if (l.Id == Id) l.Visible = false;
  RepaintView();
}

void TMyCAD::ShowLayer(int Id) {
  for (LayerRec& l : Layers)
    if (l.Id == Id) l.Visible = true;
  RepaintView();
}

bool TMyCAD::IsLayerVisible(int Id) const {
  for (const LayerRec& l : Layers)
    if (l.Id == Id) return l.Visible;
  return false;
}

void TMyCAD::SetCurrentLayer(int Id) {
  if (IndexOfLayerId(Id) < 0) return;
  CurrentLayerId = Id;
  ClearSelection();
}

void TMyCAD::RenameLayer(const std::string& NewName, const std::string& OldName) {
  for (LayerRec& l : Layers)
    if (l.Name == OldName) l.Name = NewName;
}

void TMyCAD::GetLayerTopShapes(int Id, TArrMyShape& AShapes) const {
  AShapes.clear();
  if (CurrentLayerId == -1) return;
  for (const auto& s : Shapes)
    if (s && !s->HasParent() && s->LayerId == Id) AShapes.push_back(s.get());
}
