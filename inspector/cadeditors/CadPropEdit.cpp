/*
 * Runs the property editors for string lists, user data and pictures. Each reads the object its
 * property holds, edits a copy in a modal dialog, and writes back only when the dialog confirms
 * and TEditedInstanceWatch reports that the edited instance still exists. CheckStoredTextLength
 * turns a length refusal into the property exception.
 */
#include "CadPropEdit.h"

#include "PicsEdit.h"
#include "PropList.h"
#include "dialogs/StrsEdit.h"
#include "document/StreamHelpers.h"
#include "document/UserData.h"
#include "shapes/Image.h"

bool EditStringsProperty(TStrings& Lines, const std::string& Field, size_t MaxLineBytes) {
  return EditStringsDialog(Lines, Field, MaxLineBytes);
}

void CheckStoredTextLength(const TObject* Instance, const std::string& Path, const std::string& Text) {
  // StoredTextRefusal gives an empty message when the text fits the limit found for Instance and
  // Path. Only a non-empty message throws.
  const std::string message = StoredTextRefusal(Path, Text, StoredTextLimit(Instance, Path));
  if (!message.empty()) throw EPropertyException(message);
}

namespace {

template <class T>
T* HeldObject(TProperty* Property) {
  // A null property and a held object of another class both give null, so Execute returns false
  // without opening a dialog.
  return Property ? dynamic_cast<T*>(Property->GetAsObject()) : nullptr;
}

// The object a row stands for: the instance of its top-level property (a
// font's name belongs to the shape that holds the font).
TObject* RowInstance(const TProperty* Property) {
  while (Property->Parent()) Property = Property->Parent();
  // For "Font.Name" the loop climbs from Name to Font, whose instance is the shape. A top-level
  // property returns its own instance.
  return Property->Instance();
}

}  // namespace

const TClassInfo& TStringsPropertyEditor::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TStringsPropertyEditor>("TStringsPropertyEditor", TPropertyEditor::StaticClassInfo());
  return info;
}

bool TStringsPropertyEditor::Execute() {
  auto* lines = HeldObject<TStrings>(Property);
  if (!lines) return false;
  // The dialog edits a copy: the list may go with its owner while it is open.
  const TEditedInstanceWatch watch(Property);
  TStringList edited;
  edited.Assign(*lines);
  const std::string field = Property->FullName();
  // The line limit is looked up from the row's owner and the full name, so the dialog refuses
  // lines the drawing could not keep. If the watch reports the instance gone, a confirmed edit is
  // discarded.
  if (!EditStringsProperty(edited, field, StoredTextLimit(RowInstance(Property), field).MaxBytes) || watch.Gone())
    return false;
  lines->Assign(edited);
  return true;
}

const TClassInfo& TUserDataPropertyEditor::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TUserDataPropertyEditor>("TUserDataPropertyEditor", TPropertyEditor::StaticClassInfo());
  return info;
}

bool TUserDataPropertyEditor::Execute() {
  auto* data = HeldObject<TUserData>(Property);
  if (!data) return false;
  const TEditedInstanceWatch watch(Property);
  TUserData edited;
  edited.Assign(*data);
  if (!EditUserDataProperty(edited) || watch.Gone()) return false;
  data->Assign(edited);
  return true;
}

const TClassInfo& TPicturePropertyEditor::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TPicturePropertyEditor>("TPicturePropertyEditor", TPropertyEditor::StaticClassInfo());
  return info;
}

bool TPicturePropertyEditor::Execute() {
  if (!Property) return false;
  const TEditedInstanceWatch watch(Property);
  // An image shape takes its new picture through its setter, which converts it
  // and fits the box; it may hold no bitmap yet.
  if (auto* image = dynamic_cast<TMyImage*>(Property->Instance()); image && Property->Name() == "Bitmap") {
    TBitmap empty;
    // An image with no bitmap yet is edited from a local empty bitmap. The result reaches
    // SetBitmap only while the instance still exists.
    return EditBitmapProperty(image->Bitmap() ? *image->Bitmap() : empty,
                              [&](TBitmap& result) {
                                if (!watch.Gone()) image->SetBitmap(&result);
                              }) &&
           !watch.Gone();
  }
  if (auto* picture = HeldObject<TPicture>(Property)) {
    TPicture edited;
    edited.Assign(*picture);
    if (!EditPictureProperty(edited) || watch.Gone()) return false;
    picture->Assign(edited);
    return true;
  }
  if (auto* bitmap = HeldObject<TBitmap>(Property)) {
    TProperty* p = Property;
    // A property with a setter receives the edited bitmap through SetAsObject, so the setter runs.
    // Otherwise the held bitmap copies it in place.
    const bool writable = p->Writable();
    return EditBitmapProperty(*bitmap,
                              [&](TBitmap& b) {
                                if (watch.Gone()) return;
                                if (writable) p->SetAsObject(&b);
                                else bitmap->Assign(b);
                              }) &&
           !watch.Gone();
  }
  return false;
}
