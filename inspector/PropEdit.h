// External editors of single property values, opened by the component inspector
// for a row's dialog button. Each runs a modal dialog through the platform's
// dialog service (ExecuteModal), edits only the value it is given and returns
// true when the user confirmed and the value was written.
#pragma once

#include <QColor>
#include <QFont>

#include <memory>
#include <string>
#include <vector>

#include "components/Components.h"
#include "graphics/Graphics.h"
#include "types/TypInfo.h"
#include "types/Types.h"

class QWidget;
class TProperty;
class TPropertyEditor;
class TPropertyEditorClassInfo;

// A class reference of the property editors (null: no editor). The component
// inspector hands one out per row, a host may hand back its own, and the
// inspector makes the editor through it.
using TPropertyEditorClass = const TPropertyEditorClassInfo*;

// What a class reference knows of its editor class: its registered class and
// how to make an editor of it for a property (the class's own constructor).
class TPropertyEditorClassInfo {
 public:
  using TCreate = std::unique_ptr<TPropertyEditor> (*)(TProperty* Property);
  TPropertyEditorClassInfo(const TClassInfo& Info, TCreate Create) : FInfo(Info), FCreate(Create) {}
  const TClassInfo& ClassInfo() const { return FInfo; }
  const std::string& ClassName() const { return FInfo.Name(); }
  bool InheritsFrom(const TClassInfo& Ancestor) const { return FInfo.InheritsFrom(Ancestor); }
  // A new editor of this very class for Property; EInvalidOperation for the
  // abstract base.
  std::unique_ptr<TPropertyEditor> Create(TProperty* Property) const;

 private:
  const TClassInfo& FInfo;
  TCreate FCreate;
};

// The class reference of editor class E, made once. E names its registered
// class through E::StaticClassInfo (a class without its own reads as its parent).
template <class E>
TPropertyEditorClass EditorClassOf() {
  static const TPropertyEditorClassInfo info(E::StaticClassInfo(), [](TProperty* Property) -> std::unique_ptr<TPropertyEditor> {
    return std::make_unique<E>(Property);
  });
  return &info;
}

// The base of the external editors of one property value. An editor edits its
// property (the first instance's, when a row stands for several) and answers
// from Execute whether the user confirmed and the value was written.
class TPropertyEditor : public TObject {
 public:
  explicit TPropertyEditor(TProperty* AProperty) : Property(AProperty) {}
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
  // The property to edit (not owned).
  TProperty* Property;
  virtual bool Execute() = 0;
};

// Watches, while an editor's dialog is open, the components its property belongs
// to (the inspected instance, the objects above it and the root): when one of
// them is freed meanwhile, Gone() turns true and the editor writes nothing, as
// the property and the object it holds may be gone with it.
class TEditedInstanceWatch : public TComponent {
 public:
  explicit TEditedInstanceWatch(const TProperty* Property);
  ~TEditedInstanceWatch() override;
  bool Gone() const { return FGone; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  std::vector<TComponent*> FWatched;
  bool FGone = false;
};

// The standard font dialog on the font object the property holds, changed in place.
class TFontPropertyEditor : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
  bool Execute() override;
};

// The standard colour dialog; the chosen colour goes through the property's setter.
class TColorPropertyEditor : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
  bool Execute() override;
};


// The standard font dialog starting at a copy of Font; on OK Font takes the
// face, size and styles the user changed in it (every other attribute, and
// each one left alone, stays). The font object is changed in place, as an
// object-typed property is edited.
bool EditFontProperty(TFont& Font);

// The standard colour dialog starting at Color (system colours resolved); on OK
// Color takes the chosen colour as plain RGB. The caller writes it through the
// property's setter.
bool EditColorProperty(TColor& Color);

// The conversions the two editors use, for hosts that show the dialogs themselves.
QFont FontToDialogFont(const TFont& Font);
void DialogFontToFont(const QFont& Source, TFont& Font);
QColor ColorToQColor(TColor Color);
TColor QColorToColor(const QColor& Color);

// Moves an editor dialog to the middle of the primary screen.
void CentreOnScreen(QWidget& Window);
