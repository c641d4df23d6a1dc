// The component inspector's answers to the inspector control's questions, its
// expand and collapse in place, the editor dialogs per row and the colour swatches.
#include <algorithm>

#include "CadPropEdit.h"
#include "CollEdit.h"
#include "components/Collections.h"
#include "CompInsp.h"
#include "InspEditors.h"
#include "ItemInspector.h"
#include "graphics/Jpeg.h"
#include "MenuEdit.h"
#include "components/Menus.h"
#include "PicsEdit.h"
#include "PropEdit.h"
#include "io/TextUtils.h"
#include "document/UserData.h"

using namespace insp_detail;

namespace {

// Gives the class a class-typed property holds, and nullptr for a null property or any other kind,
// so the result can go straight into Descends.
const TClassInfo* ClassOf(const TProperty* p) {
  const TTypeInfo* t = p ? p->PropType() : nullptr;
  return t && t->Kind() == tkClass ? t->ClassType() : nullptr;
}

// A null class descends from nothing, so rows that do not hold objects fail every class test
// below.
bool Descends(const TClassInfo* c, const TClassInfo& ancestor) { return c && c->InheritsFrom(ancestor); }

// Pictures and the graphics a picture may hold.
bool IsGraphicClass(const TClassInfo* c) {
  return Descends(c, TBitmap::StaticClassInfo()) || Descends(c, TJPEGImage::StaticClassInfo());
}

// Compares type-info pointers: only properties declared with the colour type match, not plain
// integers.
bool IsColor(const TProperty* p) { return p && p->PropType() == &TypeInfoColor(); }

// The colour a text names, clWindow when it names none.
TColor ColorOfText(const std::string& text) {
  // Tries a colour identifier first, then a text starting with '$' that ParseIntegerText accepts,
  // cut to 32 bits; any other text, including an empty one or a decimal without '$' that
  // IdentToColor rejects, gives clWindow.
  int32_t c = 0;
  if (IdentToColor(text, c)) return c;
  int64_t v = 0;
  if (!text.empty() && text[0] == '$' && ParseIntegerText(text, v)) return TColor(uint32_t(v));
  return clWindow;
}

void DrawSwatch(TCanvas& canvas, int x, int y, int size, TColor color) {
  // Brush colour and style are saved and restored so the caller's later text painting keeps its
  // background; the pen is set to solid window-text colour and left that way.
  const TColor oldBrush = canvas.Brush().Color();
  const TBrushStyle oldStyle = canvas.Brush().Style();
  canvas.Pen().SetColor(clWindowText);
  canvas.Pen().SetStyle(psSolid);
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(color);
  canvas.Rectangle(x, y, x + size, y + size);
  canvas.Brush().SetColor(oldBrush);
  canvas.Brush().SetStyle(oldStyle);
}

// The property pane of the menu and collection editors: a component inspector
// named "cinItemProperties" that takes root and look from the inspector that
// opened the editor, and asks it for the handlers an event row offers.
class TComponentItemInspector : public TItemInspector {
 public:
  // Root and paint style are copied from the caller once here; later changes to the caller's root
  // are not followed by this pane.
  TComponentItemInspector(QWidget* parent, TCustomComponentInspector& caller) : FCaller(caller) {
    FInspector = new TComponentInspector();
    FInspector->setObjectName("cinItemProperties");
    FInspector->SetParent(parent);
    FInspector->SetRoot(caller.Root());
    FInspector->SetPaintStyle(caller.PaintStyle());
    // Every value change in the pane reaches the editor that hosts it through OnModified.
    FInspector->OnChange = [this](TObject*, int) {
      if (OnModified) OnModified();
    };
    // The base GetValuesList has already filled the property's own values when this runs, so in
    // events mode the caller's handler names are added to them; in properties mode the list is
    // left alone.
    FInspector->OnGetValuesList = [this](TObject*, int row, TStrings* strings) {
      TProperty* p = FInspector->GetProperty(row);
      if (p && FInspector->Mode() == imEvents) FCaller.FillEventList(p->PropType(), strings);
    };
  }
  QWidget* Widget() override { return FInspector; }
  std::vector<TPersistent*> Instances() const override {
    // Instances that are not TPersistent are skipped, so the result can be shorter than
    // InstanceCount.
    std::vector<TPersistent*> r;
    for (int i = 0; i < FInspector->InstanceCount(); ++i) {
      if (auto* p = dynamic_cast<TPersistent*>(FInspector->Instances(i))) r.push_back(p);
    }
    return r;
  }
  // Menu and collection items are shown here although the inspector's own
  // Instance takes only the drawing classes: the pane goes through the instance
  // list, which takes any object.
  void SetInstance(TPersistent* instance) override {
    // Deleting index 0 each time works because the remaining instances move down; a null instance
    // just leaves the pane empty. Rebuild runs after EndUpdate so the rows are built once, for the
    // final instance set.
    FInspector->BeginUpdate();
    while (FInspector->InstanceCount() > 0) FInspector->DeleteInstance(FInspector->Instances(0));
    if (instance) FInspector->AddInstance(instance);
    FInspector->EndUpdate();
    FInspector->Rebuild();
  }
  void AddInstance(TPersistent* instance) override { FInspector->AddInstance(instance); }
  void DeleteInstance(TPersistent* instance) override { FInspector->DeleteInstance(instance); }
  // Mode 1 means events; any other number shows properties.
  void SetMode(int mode) override { FInspector->SetMode(mode == 1 ? imEvents : imProperties); }
  void ApplyEdit() override { FInspector->ApplyEdit(); }
  TComponentInspector* Inspector() const { return FInspector; }

 private:
  TCustomComponentInspector& FCaller;
  TComponentInspector* FInspector;
};

}  // namespace

// ---------------------------------------------------------------- questions

std::string TCustomComponentInspector::GetName(int Row) {
  // A row with no property gets an empty name; OnGetName may still rewrite it.
  TProperty* p = GetProperty(Row);
  std::string v = p ? p->Name() : "";
  if (OnGetName) OnGetName(this, Row, v);
  return v;
}

std::string TCustomComponentInspector::GetValue(int Row) {
  TProperty* p = GetProperty(Row);
  std::string v;
  if (p) {
    // Other instances are looked up by the full path of the first instance's property, and
    // instances without that property are ignored. Example: two shapes with widths 10 and 20 show
    // an empty Width, with 10 and 10 they show "10".
    v = p->GetDisplayValue();
    // Several instances show a value only where they agree; the row being edited
    // shows the first instance's.
    if (Row != ItemIndex()) {
      const std::string path = p->FullName();
      for (int i = 1; i < InstanceCount(); ++i) {
        TProperty* other = FInspList->InstanceList(i)->FindProperty(path);
        if (other && other->GetDisplayValue() != v) {
          v.clear();
          break;
        }
      }
    }
  }
  if (OnGetValue) OnGetValue(this, Row, v);
  return v;
}

bool TCustomComponentInspector::ValueUnchanged(int Row, const std::string& Text) {
  // Each other instance's text passes through OnGetValue as GetValue would show it. Example:
  // shapes with widths 10 and 20, the user confirms "10": the second disagrees, so it counts as a
  // change and is written to both.
  if (!TCustomInspector::ValueUnchanged(Row, Text)) return false;
  TProperty* p = GetProperty(Row);
  if (!p) return true;
  // The row shows the first instance's value; every other one must agree too,
  // each as the host would show it.
  const std::string path = p->FullName();
  for (int i = 1; i < InstanceCount(); ++i) {
    TProperty* other = FInspList->InstanceList(i)->FindProperty(path);
    if (!other) continue;
    std::string v = other->GetDisplayValue();
    if (OnGetValue) OnGetValue(this, Row, v);
    if (v != Text) return false;
  }
  return true;
}

std::string TCustomComponentInspector::GetNextValue(int Row) {
  // The list is sorted the same way the drop-down is, so stepping follows the order the user sees.
  TStringList values;
  values.SetSorted(GetSortValuesList(Row));
  GetValuesList(Row, &values);
  const std::string current = GetValue(Row);
  std::string v = current;
  // A current text not in the list (an empty list, or a blank mixed value) leaves the value as it
  // is; otherwise the modulo wraps the last entry to the first, e.g. index 2 of 3 goes to 0.
  const int i = values.IndexOf(current);
  if (i >= 0) v = values[(i + 1) % values.Count()];
  if (OnGetNextValue) OnGetNextValue(this, Row, v);
  return v;
}

void TCustomComponentInspector::SetValue(int Row, const std::string& Text) {
  TProperty* p = GetProperty(Row);
  std::string value = Text;
  // OnSetValue may rewrite the text or turn off the write; Change still runs when the write is
  // turned off or the row has no property.
  bool enable = true;
  if (OnSetValue) OnSetValue(this, Row, value, enable);
  if (enable && p) {
    const std::string path = p->FullName();
    // A text longer than a drawing file keeps is refused before any instance takes it.
    for (int i = 0; i < InstanceCount(); ++i) CheckStoredTextLength(Instances(i), path, value);
    // Each instance gets the value through its own property found by path; instances lacking it
    // are skipped.
    for (int i = 0; i < InstanceCount(); ++i) {
      if (TProperty* target = FInspList->InstanceList(i)->FindProperty(path)) target->SetAsString(value);
    }
  }
  Change(Row);
}

void TCustomComponentInspector::UpDownStep(int Row, int Step) {
  TProperty* p = GetProperty(Row);
  if (!p) return;
  // The step never leaves the type's range.
  const int64_t value = std::clamp(p->GetAsOrdinal() + Step, p->MinValue(), p->MaxValue());
  SetEditText(IntToStr(value));
}

TButtonType TCustomComponentInspector::GetButtonType(int Row) {
  TProperty* p = GetProperty(Row);
  // The dialog button from the external-editor test is the default; the kind rules below replace
  // it, so a colour row shows a drop-down instead.
  TButtonType v = GetEnableExternalEditor(Row) ? btDialog : btNone;
  if (p) {
    const TTypeInfo* type = p->PropType();
    const TClassInfo* cls = ClassOf(p);
    switch (p->Kind()) {
      case tkInteger:
        v = (type == &TypeInfoColor() || type == &TypeInfoCursor() || type == &TypeInfoFontCharset() ||
             type == &TypeInfoShortCut())
                ? btDropDown
                : btUpDown;
        break;
      case tkMethod:
        v = btDropDown;
        break;
      case tkEnumeration:
        // Enumerations shown as check boxes keep the default button.
        if (GetInplaceEditorType(Row) != ieCheckBox) v = btDropDown;
        break;
      case tkString:
      case tkLString:
      case tkWString:
        if (type == &TypeInfoFontName()) v = btDropDown;
        break;
      // Collections and menus open a dialog; other component references pick from a drop-down;
      // remaining classes such as fonts keep the default.
      case tkClass:
        if (Descends(cls, TCollection::StaticClassInfo()) || Descends(cls, TMenuItem::StaticClassInfo()))
          v = btDialog;
        else if (Descends(cls, TComponent::StaticClassInfo()))
          v = btDropDown;
        break;
      default:
        break;
    }
    // Read-only rows lose every button except the dialog, so a read-only font or strings row can
    // still open its editor.
    if (GetReadOnly(Row) && v != btDialog) v = btNone;
  }
  if (OnGetButtonType) OnGetButtonType(this, Row, v);
  return v;
}

TInplaceEditorType TCustomComponentInspector::GetInplaceEditorType(int Row) {
  TProperty* p = GetProperty(Row);
  // A check box needs both a Boolean row and the CheckBoxes option; every other row with a
  // property gets a plain edit.
  TInplaceEditorType v = !p ? ieNone : (p->PropType() == &TypeInfoBoolean() && CheckBoxes()) ? ieCheckBox : ieEdit;
  if (OnGetInplaceEditorType) OnGetInplaceEditorType(this, Row, v);
  return v;
}

bool TCustomComponentInspector::GetEnableExternalEditor(int Row) {
  TProperty* p = GetProperty(Row);
  const TClassInfo* cls = ClassOf(p);
  // These are the types whose editors GetEditorClass also selects.
  bool v = IsColor(p) || Descends(cls, TCollection::StaticClassInfo()) ||
           Descends(cls, TMenuItem::StaticClassInfo()) || Descends(cls, TFont::StaticClassInfo()) ||
           Descends(cls, TStrings::StaticClassInfo()) || IsGraphicClass(cls) ||
           Descends(cls, TPicture::StaticClassInfo());
  if (OnGetEnableExternalEditor) OnGetEnableExternalEditor(this, Row, v);
  return v;
}

bool TCustomComponentInspector::GetReadOnly(int Row) {
  const TClassInfo* cls = ClassOf(GetProperty(Row));
  // A row holding an object that is not a component is read-only as text; its content is changed
  // through sub-rows or a dialog. Non-object rows and component references stay writable.
  bool v = cls && !Descends(cls, TComponent::StaticClassInfo());
  if (OnGetReadOnly) OnGetReadOnly(this, Row, v);
  return v;
}

TExpandState TCustomComponentInspector::GetExpandState(int Row) {
  TProperty* p = GetProperty(Row);
  TExpandState v = esNone;
  if (p) {
    // Sets always open; object rows open only for a held non-component object with at least one
    // sub-property, so component references never open.
    bool opens = p->Kind() == tkSet;
    if (p->Kind() == tkClass) {
      TObject* held = p->GetAsObject();
      opens = held && !dynamic_cast<TComponent*>(held) && p->PropertyList()->Count() > 0;
    }
    if (opens) {
      TProperty* next = GetProperty(Row + 1);
      // Whether the row is open is read from the next row: a deeper level there means its sub-rows
      // are shown.
      v = next && next->Level() > p->Level() ? esCollapse : esExpand;
    }
  }
  if (OnGetExpandState) OnGetExpandState(this, Row, v);
  return v;
}

int TCustomComponentInspector::GetLevel(int Row) {
  TProperty* p = GetProperty(Row);
  int v = p ? p->Level() : 0;
  if (OnGetLevel) OnGetLevel(this, Row, v);
  return v;
}

void TCustomComponentInspector::GetValuesList(int Row, TStrings* Strings) {
  if (!Strings) return;
  // The property's own values come first; the handler may add to or change them.
  if (TProperty* p = GetProperty(Row)) p->GetValues(Strings);
  if (OnGetValuesList) OnGetValuesList(this, Row, Strings);
}

bool TCustomComponentInspector::GetSortValuesList(int Row) {
  TProperty* p = GetProperty(Row);
  // Cursor lists and event handler lists are sorted; all other lists keep the property's order.
  bool v = p && (p->PropType() == &TypeInfoCursor() || p->Kind() == tkMethod);
  if (OnGetSortValuesList) OnGetSortValuesList(this, Row, v);
  return v;
}

std::string TCustomComponentInspector::GetSelectedValue(int Row) {
  std::string v = GetValue(Row);
  if (OnGetSelectedValue) OnGetSelectedValue(this, Row, v);
  return v;
}

bool TCustomComponentInspector::GetAutoApply(int Row) {
  TProperty* p = GetProperty(Row);
  // Auto-apply needs a non-object row, a single instance and an editor that is not a check box.
  bool v = p && p->Kind() != tkClass && InstanceCount() == 1 && GetInplaceEditorType(Row) != ieCheckBox;
  if (OnGetAutoApply) OnGetAutoApply(this, Row, v);
  return v;
}

int TCustomComponentInspector::GetRestoreRow() {
  // The saved path is matched against the visible rows; when it is empty or no row has that path,
  // the first row is chosen.
  if (SelectedPath.empty()) return 0;
  for (int i = 0; i < FInspList->VisibleRowCount(); ++i) {
    if (FInspList->Rows[size_t(i)]->FullName() == SelectedPath) return i;
  }
  return 0;
}

void TCustomComponentInspector::SelectItem(int Row) {
  TCustomInspector::SelectItem(Row);
  // Reads ItemIndex after the base call, so the saved path is that of the row the base class left
  // selected.
  if (TProperty* p = GetProperty(ItemIndex())) SelectedPath = p->FullName();
}

// ---------------------------------------------------------------- expand and collapse

void TCustomComponentInspector::Expand(int Row) {
  if (GetExpandState(Row) != esExpand) return;
  bool enable = true;
  if (OnBeforeExpand) OnBeforeExpand(this, Row, enable);
  if (!enable) return;
  TProperty* p = GetProperty(Row);
  // The path is recorded once so the next rebuild reopens this row.
  if (FInspList->ExpandedPaths.IndexOf(p->FullName()) < 0) FInspList->ExpandedPaths.Add(p->FullName());
  // Sub-rows come in collapsed, whatever their own paths say, until the next rebuild.
  std::vector<TProperty*> added;
  std::vector<std::string> names;
  TPropertyList* sub = p->PropertyList();
  for (int i = 0; i < sub->Count(); ++i) {
    added.push_back(sub->Items(i));
    names.push_back(sub->Items(i)->Name());
  }
  auto& rows = FInspList->Rows;
  // Rows and the control's items are changed at the same index; GetProperty reads Rows, so the two
  // must stay aligned.
  rows.insert(rows.begin() + Row + 1, added.begin(), added.end());
  InsertItems(Row + 1, names);
  if (OnAfterExpand) OnAfterExpand(this, Row);
}

void TCustomComponentInspector::Collapse(int Row) {
  if (GetExpandState(Row) != esCollapse) return;
  bool enable = true;
  if (OnBeforeCollapse) OnBeforeCollapse(this, Row, enable);
  if (!enable) return;
  TProperty* p = GetProperty(Row);
  const int i = FInspList->ExpandedPaths.IndexOf(p->FullName());
  if (i >= 0) FInspList->ExpandedPaths.Delete(i);
  auto& rows = FInspList->Rows;
  int end = Row + 1;
  while (end < int(rows.size()) && rows[size_t(end)]->Level() > p->Level()) ++end;
  rows.erase(rows.begin() + Row + 1, rows.begin() + end);
  DeleteItems(Row + 1, end - Row - 1);
  if (OnAfterCollapse) OnAfterCollapse(this, Row);
}

// ---------------------------------------------------------------- editors

TPropertyEditorClass TCustomComponentInspector::GetEditorClass(int Row) {
  TProperty* p = GetProperty(Row);
  const TClassInfo* cls = ClassOf(p);
  TPropertyEditorClass v = nullptr;
  // The first match wins, colour before the class tests; pictures and the graphics they hold share
  // one editor. With no match the class is null unless the handler sets one.
  if (IsColor(p)) v = EditorClassOf<TColorPropertyEditor>();
  else if (Descends(cls, TCollection::StaticClassInfo())) v = EditorClassOf<TCollectionPropertyEditor>();
  else if (Descends(cls, TMenuItem::StaticClassInfo())) v = EditorClassOf<TMenuPropertyEditor>();
  else if (Descends(cls, TFont::StaticClassInfo())) v = EditorClassOf<TFontPropertyEditor>();
  else if (Descends(cls, TStrings::StaticClassInfo())) v = EditorClassOf<TStringsPropertyEditor>();
  else if (Descends(cls, TPicture::StaticClassInfo()) || IsGraphicClass(cls)) v = EditorClassOf<TPicturePropertyEditor>();
  else if (Descends(cls, TUserData::StaticClassInfo())) v = EditorClassOf<TUserDataPropertyEditor>();
  if (OnGetEditorClass) OnGetEditorClass(this, Row, v);
  return v;
}

TItemInspectorFactory TCustomComponentInspector::ItemInspectorFactory(bool Customize) {
  // The factory captures this inspector, which must outlive every pane the factory makes.
  return [this, Customize](QWidget* parent) -> std::unique_ptr<TItemInspector> {
    auto pane = std::make_unique<TComponentItemInspector>(parent, *this);
    if (Customize) CustomizeInspector(pane->Inspector());
    return pane;
  };
}

bool TCustomComponentInspector::CallEditor(int Row) {
  bool enable = true;
  // Without a handler the result starts false; when the handler turns off the default, its return
  // value is the result.
  bool result = OnCallEditor ? OnCallEditor(this, Row, enable) : false;
  if (!enable) return result;
  const TPropertyEditorClass editorClass = GetEditorClass(Row);
  TProperty* p = GetProperty(Row);
  if (!editorClass || !p) return result;
  // The editor goes and the rows are rebuilt after the dialog whatever happened in it.
  try {
    result = editorClass->Create(p)->Execute();
  } catch (...) {
    FInspList->Update();
    throw;
  }
  // A full repaint is asked for only when the editor reports a change; the rows are rebuilt either
  // way.
  if (result) FullRepaint = true;
  FInspList->Update();
  return result;
}

// ---------------------------------------------------------------- events only

void TCustomComponentInspector::Compare(TProperty* Prop1, TProperty* Prop2, int& Result) {
  // Result keeps the value it came in with when no handler is set.
  if (OnCompare) OnCompare(this, Prop1, Prop2, Result);
}

void TCustomComponentInspector::Filter(TProperty* Prop, bool& Result) {
  if (OnFilter) OnFilter(this, Prop, Result);
}

void TCustomComponentInspector::Change(int Row) {
  if (OnChange) OnChange(this, Row);
}

void TCustomComponentInspector::FillEventList(const TTypeInfo* EventType, TStrings* Strings) {
  if (OnFillEventList) OnFillEventList(this, EventType, Strings);
}

void TCustomComponentInspector::CustomizeInspector(TComponentInspector* Inspector) {
  if (OnCustomizeInspector) OnCustomizeInspector(this, Inspector);
}

// ---------------------------------------------------------------- colour swatches

bool TCustomComponentInspector::IsColorRow(int Row) const { return IsColor(GetProperty(Row)); }

void TCustomComponentInspector::DrawValue(TCanvas& Canvas, int Row, const TRect& R) {
  // An OnDrawValue handler takes the row over, as does any non-colour row.
  if (!IsColorRow(Row) || OnDrawValue) {
    TCustomInspector::DrawValue(Canvas, Row, R);
    return;
  }
  Canvas.Brush().SetColor(GetValueColor(Row));
  GetValueFont(Row, Canvas.Font());
  Canvas.FillRect(R);
  // Example: a 20-pixel row gets a 15-pixel square swatch at two pixels from its left and top, and
  // the text starts ItemHeight minus 3 pixels from the left.
  const int size = (R.Bottom - R.Top) - 5;
  DrawSwatch(Canvas, R.Left + 2, R.Top + 2, size, TColor(GetProperty(Row)->GetAsOrdinal()));
  PaintBuiltInValue(Canvas, Row, Rect(R.Left + ItemHeight() - 3, R.Top, R.Right, R.Bottom));
}

int TCustomComponentInspector::GetPopupWidth(TInspectorPopup* PopupList, int Row) {
  int w = TCustomInspector::GetPopupWidth(PopupList, Row);
  // The popup grows by ItemHeight minus 2 to make room for the swatch beside each name.
  if (IsColorRow(Row)) w += ItemHeight() - 2;
  return w;
}

void TCustomComponentInspector::DrawPopupItem(TInspectorPopup* PopupList, int Item, int Row, TCanvas& Canvas,
                                              const TRect& R) {
  if (!IsColorRow(Row)) {
    TCustomInspector::DrawPopupItem(PopupList, Item, Row, Canvas, R);
    return;
  }
  const std::string text = PopupList->Items()[Item];
  // The swatch colour is read back from the item's text, so names and '$' values show their colour
  // and anything else shows clWindow.
  DrawSwatch(Canvas, R.Left + 2, R.Top + 2, (R.Bottom - R.Top) - 5, ColorOfText(text));
  DrawRowText(Canvas, R, R.Left + ItemHeight() - 1, text);
}
