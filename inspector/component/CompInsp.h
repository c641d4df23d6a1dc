// The component inspector: the inspector control bound to the property model. It
// shows the published properties (or events) of the drawing control or of one or
// several shapes, opens set and object properties into sub-rows, writes values
// through the published setters and opens the editor dialogs. The component combo
// box next to it offers the control and its shapes as the object to inspect.
#pragma once

#include <QComboBox>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "io/Classes.h"
#include "components/Components.h"
#include "components/ControlProps.h"
#include "InspCtrl.h"
#include "ItemInspector.h"
#include "PropEdit.h"
#include "PropList.h"

enum TCompInspMode : uint8_t { imProperties, imEvents };
DECLARE_ENUM_TYPEINFO(TCompInspMode, "imProperties", "imEvents")


class TCustomComponentInspector;
class TComponentInspector;
class TCustomComponentComboBox;
class TCompInspList;

using TSetStringEnableEvent = std::function<void(TObject* Sender, int TheIndex, std::string& Value, bool& EnableDefault)>;
using TCallEditorEnableEvent = std::function<bool(TObject* Sender, int TheIndex, bool& EnableDefault)>;
using TEditorClassEvent = std::function<void(TObject* Sender, int TheIndex, TPropertyEditorClass& Value)>;
using TPropFilterEvent = std::function<void(TObject* Sender, TProperty* Prop, bool& Result)>;
using TPropCompareEvent = std::function<void(TObject* Sender, TProperty* Prop1, TProperty* Prop2, int& Result)>;
using TFillEventListEvent = std::function<void(TObject* Sender, const TTypeInfo* EventType, TStrings* Strings)>;
using TCustomizeInspectorEvent = std::function<void(TObject* Sender, TComponentInspector* Inspector)>;

// A property whose whole tree belongs to one component inspector.
class TCompInspProperty : public TProperty {
 public:
  TCompInspProperty(TPropertyList* ownerList, TComponent* root, TObject* instance, const TPropInfo* propInfo,
                    const TCustomPropertyRecord* custom);
  TCompInspList* InspList;
  std::unique_ptr<TPropertyList> CreatePropertyList() override;
};

// The property list of one inspected instance (or a sub-list of it).
class TCompInspPropertyList : public TPropertyList {
 public:
  TCompInspPropertyList(TProperty* parentProperty, TCompInspList* inspList);
  TCompInspList* InspList;
  TCompInspMode Mode() const { return FMode; }
  void SetMode(TCompInspMode Value);
  std::unique_ptr<TProperty> CreateProperty(const TPropInfo* propInfo, const TCustomPropertyRecord* custom) override;
  int Compare(TProperty* a, TProperty* b) override;
  bool Filter(TProperty* candidate) override;
  TItemInspectorFactory ItemInspectorFactory(bool Customize) const override;

 private:
  TCompInspMode FMode = imProperties;
};

// The instances an inspector shows and its visible rows.
class TCompInspList : public TObject {
 public:
  explicit TCompInspList(TCustomComponentInspector* inspector);
  ~TCompInspList() override;

  TCustomComponentInspector* Inspector;
  TStringList ExpandedPaths;
  std::vector<TProperty*> Rows;

  virtual void Update();
  virtual void AddInstance(TObject* instance);
  virtual void DeleteInstance(TObject* instance);

  TComponent* Root() const { return FRoot; }
  void SetRoot(TComponent* value);
  TObject* Instance() const;
  void SetInstance(TObject* value);
  TCompInspMode Mode() const { return FMode; }
  void SetMode(TCompInspMode value);
  int InstanceCount() const { return int(FInstanceLists.size()); }
  TObject* Instances(int index) const;
  TCompInspPropertyList* InstanceList(int index) const;
  int IndexOfInstance(const TObject* instance) const;
  int VisibleRowCount() const { return int(Rows.size()); }
  TProperty* RowProperty(int index) const;
  void ClearInstances();
  // The root went away: forget it without reading it.
  void ForgetRoot() { FRoot = nullptr; }

 private:
  void AddRows(TPropertyList& list);
  bool CommonRow(TProperty* row) const;
  TComponent* FRoot = nullptr;
  TCompInspMode FMode = imProperties;
  std::vector<std::unique_ptr<TCompInspPropertyList>> FInstanceLists;
};

class TCustomComponentInspector : public TCustomInspector {
 public:
  explicit TCustomComponentInspector(TComponent* AOwner = nullptr);
  ~TCustomComponentInspector() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  TCompInspList& InspList() { return *FInspList; }
  const std::vector<TCustomComponentComboBox*>& LinkedCombos() const { return FLinkedCombos; }
  std::string SelectedPath;

  // Only the drawing control is taken as root; only the control or a shape as
  // instance. Anything else is ignored.
  TComponent* Root() const { return FInspList->Root(); }
  void SetRoot(TComponent* Value);
  TObject* Instance() const { return FInspList->Instance(); }
  void SetInstance(TObject* Value);
  TCompInspMode Mode() const { return FInspList->Mode(); }
  void SetMode(TCompInspMode Value);
  TProperty* GetProperty(int Row) const { return FInspList->RowProperty(Row); }
  int InstanceCount() const { return FInspList->InstanceCount(); }
  TObject* Instances(int Index) const { return FInspList->Instances(Index); }
  int IndexOfInstance(const TObject* Instance) const { return FInspList->IndexOfInstance(Instance); }
  void Rebuild();
  // Writes text still being typed to the row it was typed for, when that row
  // applies on leaving it; run before the rows are replaced.
  void ApplyPendingEdit();
  void Update() override;
  void AddLinkedCombo(TCustomComponentComboBox* Combo);
  void RemoveLinkedCombo(TCustomComponentComboBox* Combo);
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Answers of the inspector control's questions from the rows' properties.
  std::string GetName(int Row) override;
  std::string GetValue(int Row) override;
  std::string GetNextValue(int Row) override;
  bool ValueUnchanged(int Row, const std::string& Text) override;
  void SetValue(int Row, const std::string& Text) override;
  void UpDownStep(int Row, int Step) override;
  TButtonType GetButtonType(int Row) override;
  TInplaceEditorType GetInplaceEditorType(int Row) override;
  bool GetEnableExternalEditor(int Row) override;
  bool GetReadOnly(int Row) override;
  TExpandState GetExpandState(int Row) override;
  int GetLevel(int Row) override;
  void GetValuesList(int Row, TStrings* Strings) override;
  bool GetSortValuesList(int Row) override;
  std::string GetSelectedValue(int Row) override;
  bool GetAutoApply(int Row) override;
  int GetRestoreRow() override;
  bool CallEditor(int Row) override;
  void Expand(int Row) override;
  void Collapse(int Row) override;
  void SelectItem(int Row) override;
  void DrawValue(TCanvas& Canvas, int Row, const TRect& R) override;
  int GetPopupWidth(TInspectorPopup* PopupList, int Row) override;
  void DrawPopupItem(TInspectorPopup* PopupList, int Item, int Row, TCanvas& Canvas, const TRect& R) override;

  // The operations added here, in slot order.
  virtual TPropertyEditorClass GetEditorClass(int Row);
  virtual void Compare(TProperty* Prop1, TProperty* Prop2, int& Result);
  virtual void Filter(TProperty* Prop, bool& Result);
  virtual void Change(int Row);
  virtual void AddInstance(TObject* Instance);
  virtual void DeleteInstance(TObject* Instance);
  virtual void FillEventList(const TTypeInfo* EventType, TStrings* Strings);
  virtual void CustomizeInspector(TComponentInspector* Inspector);
  // The property pane of the menu and collection editors opened from this
  // inspector: a component inspector with this one's root and look; Customize
  // runs CustomizeInspector on it.
  TItemInspectorFactory ItemInspectorFactory(bool Customize);
  // The usual control settings beyond TControl's (anchors, tab order, focus events...).
  TControlProps& ControlProps() { return *FControlProps; }
  // A single border style frames the rows with a sunken edge.
  int BorderWidth() const override;
  TBorderStyle BorderStyle() const { return FControlProps->BorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

  TSetStringEnableEvent OnSetValue;
  TCallEditorEnableEvent OnCallEditor;
  TIndexEnableEvent OnBeforeExpand;
  TIndexNotifyEvent OnAfterExpand;
  TIndexEnableEvent OnBeforeCollapse;
  TIndexNotifyEvent OnAfterCollapse;
  TEditorClassEvent OnGetEditorClass;
  TPropFilterEvent OnFilter;
  TPropCompareEvent OnCompare;
  TFillEventListEvent OnFillEventList;
  TIndexNotifyEvent OnChange;
  TCustomizeInspectorEvent OnCustomizeInspector;

 private:
  bool IsColorRow(int Row) const;
  void WatchInstances();
  // Applies the pending edit when ApplyFirst, then Change; a refused edit is passed
  // on only after Change has run.
  template <class F>
  void ChangeRows(bool ApplyFirst, F&& Change);
  std::unique_ptr<TCompInspList> FInspList;
  std::vector<TCustomComponentComboBox*> FLinkedCombos;
  std::unique_ptr<TControlProps> FControlProps;
};

class TComponentInspector : public TCustomComponentInspector {
 public:
  using TCustomComponentInspector::TCustomComponentInspector;
  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();
};

using TFilterComponentEvent = std::function<void(TObject* Sender, TComponent* AComponent, bool& EnableAdd)>;
using TGetComponentTextEvent = std::function<void(TObject* Sender, TComponent* AComponent, std::string& Text)>;

// A drop-down list of the drawing control and its shapes; picking one makes it
// the linked inspector's instance.
class TCustomComponentComboBox : public QComboBox, public TComponent {
 public:
  explicit TCustomComponentComboBox(QWidget* parent = nullptr);
  ~TCustomComponentComboBox() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  TComponent* Root() const { return FRoot; }
  void SetRoot(TComponent* Value);
  TComponent* Instance() const;
  void SetInstance(TComponent* Value);
  TCustomComponentInspector* ComponentInspector() const { return FComponentInspector; }
  void SetComponentInspector(TCustomComponentInspector* Value);
  // The inspector's notification after each of its updates.
  void InspectorUpdated();
  TComponent* ItemComponent(int Index) const;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  virtual TComponent* GetItemComponent(TComponent* AComponent);
  virtual bool FilterComponent(TComponent* AComponent);
  virtual void GetComponentText(TComponent* AComponent, std::string& Text);

  // The usual combo-box settings.
  TControlProps& ControlProps() { return *FControlProps; }
  TFont& Font() { return FControlProps->Font(); }
  // The rows the open list shows before it scrolls.
  int DropDownCount() const { return maxVisibleItems(); }
  void SetDropDownCount(int Value) { setMaxVisibleItems(std::max(1, Value)); }
  // Items in alphabetical order of their text (case ignored) instead of the
  // drawing's order; the selected object stays selected.
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  // A user's pick, before the linked inspector follows it.
  virtual void Change();
  virtual void DropDown();

  TFilterComponentEvent OnFilter;
  TGetComponentTextEvent OnGetComponentText;
  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;
  // Kept as set: the box lists its items as text, it draws none itself.
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

  void showPopup() override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  void FillList();
  void Picked(int Index);
  std::unique_ptr<TControlProps> FControlProps;
  bool FSorted = false;
  TComponent* FRoot = nullptr;
  TCustomComponentInspector* FComponentInspector = nullptr;
  std::vector<TComponent*> FItems;
  bool FFilling = false;
};

class TComponentComboBox : public TCustomComponentComboBox {
 public:
  using TCustomComponentComboBox::TCustomComponentComboBox;
  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();
};
