// Entry points of the property editors for the drawing library's types. Each runs
// its dialog modally through the platform's dialog service, changes the object it
// is given in place only when the user confirms, and returns whether it did.
#pragma once

#include <functional>
#include <string>

#include "document/StreamHelpers.h"
#include "io/Classes.h"
#include "PropEdit.h"

class TBitmap;
class TMyImage;
class TPicture;
class TUserData;

// The string-list editor dialog: on OK Lines takes a copy of the memo's lines.
// OK is refused while a line is longer than MaxLineBytes (0: any length), with a
// message naming Field; the defaults are those of the dialog.
bool EditStringsProperty(TStrings& Lines, const std::string& Field = "Lines",
                         size_t MaxLineBytes = kCountedStringMaxBytes);

// Refuses a text longer than a drawing file keeps of the property Path (its full
// name, "Font.Name") of Instance: EPropertyException with a message naming the
// field and its limit. Texts that fit, and properties a drawing does not keep as
// counted strings, pass.
void CheckStoredTextLength(const TObject* Instance, const std::string& Path, const std::string& Text);

// The key and value editor: on OK the pairs are replaced by the rows, top to
// bottom. Cancel leaves them untouched.
bool EditUserDataProperty(TUserData& Data);

// The picture editor on a picture: on OK Picture takes a copy of the edited one.
bool EditPictureProperty(TPicture& Picture);

// The picture editor on a bitmap (bitmap files only). On OK the edited bitmap
// (empty after Clear) goes to Assign when given, else Bitmap takes a copy; a
// property with a setter passes the setter here so that it runs.
bool EditBitmapProperty(TBitmap& Bitmap, const std::function<void(TBitmap&)>& Assign = {});

// The picture editor on an image shape's bitmap; the result is handed to the
// shape's SetBitmap, which converts it and fits the box.
bool EditImageBitmap(TMyImage& Image);

// The string-list editor on the string list the property holds, changed in place.
class TStringsPropertyEditor : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
  bool Execute() override;
};

// The key and value editor on the user data the property holds, changed in place.
class TUserDataPropertyEditor : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
  bool Execute() override;
};

// The picture editor on a picture or a bitmap the property holds. A bitmap goes
// back through the property's setter when it has one (an image shape's setter
// converts it and fits the box), else it is changed in place.
class TPicturePropertyEditor : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
  bool Execute() override;
};
