#include "CadPropEdit.h"

#include "PicsEdit.h"
#include "PropList.h"
#include "dialogs/StrsEdit.h"
#include "document/UserData.h"
#include "shapes/Image.h"

bool EditStringsProperty(TStrings& Lines) { return EditStringsDialog(Lines); }

namespace {

template <class T>
T* HeldObject(TProperty* Property) {
  return Property ? dynamic_cast<T*>(Property->GetAsObject()) : nullptr;
}

}  // namespace

const TClassInfo& TStringsPropertyEditor::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TStringsPropertyEditor>("TStringsPropertyEditor", TPropertyEditor::StaticClassInfo());
  return info;
}

bool TStringsPropertyEditor::Execute() {
  auto* lines = HeldObject<TStrings>(Property);
  return lines && EditStringsProperty(*lines);
}

const TClassInfo& TUserDataPropertyEditor::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TUserDataPropertyEditor>("TUserDataPropertyEditor", TPropertyEditor::StaticClassInfo());
  return info;
}

bool TUserDataPropertyEditor::Execute() {
  auto* data = HeldObject<TUserData>(Property);
  return data && EditUserDataProperty(*data);
}

const TClassInfo& TPicturePropertyEditor::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TPicturePropertyEditor>("TPicturePropertyEditor", TPropertyEditor::StaticClassInfo());
  return info;
}

bool TPicturePropertyEditor::Execute() {
  if (!Property) return false;
  // An image shape takes its new picture through its setter, which converts it
  // and fits the box; it may hold no bitmap yet.
  if (auto* image = dynamic_cast<TMyImage*>(Property->Instance()); image && Property->Name() == "Bitmap")
    return EditImageBitmap(*image);
  if (auto* picture = HeldObject<TPicture>(Property)) return EditPictureProperty(*picture);
  if (auto* bitmap = HeldObject<TBitmap>(Property)) {
    TProperty* p = Property;
    if (p->Writable()) return EditBitmapProperty(*bitmap, [p](TBitmap& b) { p->SetAsObject(&b); });
    return EditBitmapProperty(*bitmap);
  }
  return false;
}
