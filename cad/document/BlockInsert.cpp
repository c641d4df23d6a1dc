// Library blocks: one entry of a shape library inserted into the drawing, centred
// on a point of the control. A single shape arrives as a copy of itself; several
// shapes, or connection points, arrive inside a TMyCombine that carries the
// connection points as its link points so that link lines can attach to the block.
#include <memory>

#include "control/CAD.h"
#include "shapes/Group.h"
#include "document/LibManager.h"
#include "control/Undo.h"
#include "document/ShapeCopy.h"

namespace {

// An entry is a drawing of its own: the list positions stored in its records name
// shapes of the entry, not of this drawing. A copy keeps none of them, so that it
// is never tied to an unrelated shape that happens to lie at such a position.
void DropEntryReferences(TMyShape& Shape) {
  Shape.ParentIndex = -1;
  Shape.Children.clear();
  Shape.LinkLines.clear();
  if (Shape.IsLinkLine()) {
    Shape.FreeLinkEnd(true);
    Shape.FreeLinkEnd(false);
  }
}

// Clears the control's ActiveShape however the insertion ends.
class TActiveShapeScope {
 public:
  explicit TActiveShapeScope(TMyShape*& Field) : FField(Field) {}
  ~TActiveShapeScope() { FField = nullptr; }
  TActiveShapeScope(const TActiveShapeScope&) = delete;
  TActiveShapeScope& operator=(const TActiveShapeScope&) = delete;

 private:
  TMyShape*& FField;
};

}  // namespace

int TMyCAD::AddUserDefineShape(TLibManager* Manager, const std::string& ShapeName, int X, int Y, TMyCAD* AOwner) {
  if (!Manager) return -1;
  TUserData userData;
  TArrMyPoint linkPoints;
  std::vector<std::unique_ptr<TMyShape>> entry;
  int w = 0, h = 0;
  if (!Manager->ReadEntry(ShapeName, linkPoints, userData, entry, w, h, true)) return -1;

  TActiveShapeScope activeScope(ActiveShape);
  struct TRepaintAtEnd {
    TMyCAD& CAD;
    ~TRepaintAtEnd() { CAD.RequestRepaint(); }
  } repaint{*this};
  if (entry.empty() && linkPoints.empty()) return -1;

  TArrMyShape shapes;
  for (const auto& s : entry) shapes.push_back(s.get());
  const long double zoom = (FZoom > 0) ? FZoom : 1.0L;
  const TMyRect screen = GetShapesScreenBounds(shapes);
  const long double left = X - ((long double)screen.Right - screen.Left) / 2;
  const long double top = Y - ((long double)screen.Bottom - screen.Top) / 2;
  // The shapes' own box, not the entry's origin, goes to the centred place: the
  // block is then centred on the point and its container encloses its members.
  const TMyRect own = GetShapesBounds(shapes);
  const float dx = entry.empty() ? static_cast<float>(left / zoom) : static_cast<float>(left / zoom - own.Left);
  const float dy = entry.empty() ? static_cast<float>(top / zoom) : static_cast<float>(top / zoom - own.Top);
  // Link points of the entry's shapes travel with them.
  for (const auto& s : entry) s->ShiftPoints(dx, dy);
  for (TMyPoint& p : linkPoints) p = TMyPoint{p.X + dx, p.Y + dy};

  std::unique_ptr<TMyShape> block;
  const bool single = entry.size() == 1 && linkPoints.empty();
  if (single) {
    block = CopyShapeFor(*this, *entry.front());
    DropEntryReferences(*block);
  } else {
    block = CreateShapeByClassName("TMyCombine", this);
    if (!block) return -1;
    TMyRect box = GetShapesBounds(shapes);
    if (entry.empty()) box = TMyRect{dx, dy, dx, dy};
    block->Points = {TMyPoint{box.Left, box.Top}, TMyPoint{box.Right, box.Top}, TMyPoint{box.Right, box.Bottom},
                     TMyPoint{box.Left, box.Bottom}};
    block->LinkPoints = linkPoints;
  }
  TMyShape* raw = block.get();
  ActiveShape = raw;
  raw->ListIndex = GetShapeCount();
  raw->Number = NextShapeNumber;
  raw->LayerId = CurrentLayerId;
  raw->SetName("Shape" + std::to_string(raw->Number));
  raw->GetBoundsPoint(4, raw->Centre);
  TMyPoint bottom;
  raw->GetBoundsPoint(2, bottom);
  raw->InfoPos = TMyPoint{raw->Centre.X, static_cast<float>((long double)bottom.Y + 10)};
  raw->UserData()->Assign(userData);
  if (!AddShape(block, false, false)) return -1;

  if (!single) {
    TMyCAD& host = AOwner ? *AOwner : *this;
    for (const auto& s : entry) {
      if (dynamic_cast<const TMyGroup*>(s.get())) continue;
      std::unique_ptr<TMyShape> member = CopyShapeFor(host, *s);
      DropEntryReferences(*member);
      member->SetName("Shape" + std::to_string(NextShapeNumber));
      member->ListIndex = GetShapeCount();
      member->Number = NextShapeNumber;
      member->ParentIndex = raw->ListIndex;
      member->SetInfo(s->Info());
      member->GetBoundsPoint(4, member->Centre);
      const uint32_t position = static_cast<uint32_t>(member->ListIndex);
      if (!AddShape(member, false, false)) break;
      raw->Children.push_back(position);
    }
  }

  if (OnShapeAdded) {
    TMyShape* handed = ActiveShape;
    OnShapeAdded(handed, GetShapeCount());
    // The handler may hand back another shape; a nil one leaves the block.
    if (handed) ActiveShape = handed;
  }
  SaveUndoStep(TArrMyShape{ActiveShape}, "ACT_ADD");
  ClearSelection();
  SelectShape(ActiveShape);
  return ActiveShape->Number;
}
