// The two-column inspector control: a vertical list of rows, each with a name cell
// left and a value cell right of a movable splitter, tree indentation with expand
// and collapse glyphs, an in-place editor and a button on the current row, and a
// drop-down list of values. It stores no row data: everything about a row is asked
// through virtual question operations whose base versions fire events, so a
// descendant or a host answers them.
#pragma once

#include <QImage>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "io/Classes.h"
#include "components/Controls.h"
#include "graphics/Graphics.h"
#include "types/TypInfo.h"

enum TButtonType : uint8_t { btNone, btDropDown, btUpDown, btDialog };
DECLARE_ENUM_TYPEINFO(TButtonType, "btNone", "btDropDown", "btUpDown", "btDialog")
enum TInplaceEditorType : uint8_t { ieNone, ieEdit, ieCheckBox };
DECLARE_ENUM_TYPEINFO(TInplaceEditorType, "ieNone", "ieEdit", "ieCheckBox")
enum TExpandState : uint8_t { esNone, esExpand, esCollapse };
DECLARE_ENUM_TYPEINFO(TExpandState, "esNone", "esExpand", "esCollapse")
enum TPaintStyle : uint8_t { psClassic, psTree, psMagic };
DECLARE_ENUM_TYPEINFO(TPaintStyle, "psClassic", "psTree", "psMagic")

class TCustomInspector;
class TInspectorEdit;
class TInspectorCheckBox;
class TInspectorButton;
class TInspectorPopup;

using TIndexNotifyEvent = std::function<void(TObject* Sender, int TheIndex)>;
using TValidateCharEvent = std::function<bool(TObject* Sender, int TheIndex, char& Key)>;
using TChangeValueEvent = std::function<void(TObject* Sender, int TheIndex, bool Editing, const std::string& Value)>;
using TIndexDrawEvent = std::function<void(TObject* Sender, int TheIndex, TCanvas& TheCanvas, TRect TheRect)>;
using TGetStringEvent = std::function<void(TObject* Sender, int TheIndex, std::string& Value)>;
using TSetTextEvent = std::function<void(TObject* Sender, int TheIndex, const std::string& Value)>;
using TButtonTypeEvent = std::function<void(TObject* Sender, int TheIndex, TButtonType& Value)>;
using TInplaceEditorTypeEvent = std::function<void(TObject* Sender, int TheIndex, TInplaceEditorType& Value)>;
using TIntegerEvent = std::function<void(TObject* Sender, int TheIndex, int& Value)>;
using TBooleanEvent = std::function<void(TObject* Sender, int TheIndex, bool& Value)>;
using TExpandStateEvent = std::function<void(TObject* Sender, int TheIndex, TExpandState& Value)>;
using TRowObjectEvent = std::function<void(TObject* Sender, int TheIndex, void*& Value)>;
using TStringsEvent = std::function<void(TObject* Sender, int TheIndex, TStrings* Strings)>;
using TFontEvent = std::function<void(TObject* Sender, int TheIndex, TFont& TheFont)>;
using TColorEvent = std::function<void(TObject* Sender, int TheIndex, TColor& Value)>;
using TEditorCallEvent = std::function<bool(TObject* Sender, int TheIndex)>;
using TIndexEnableEvent = std::function<void(TObject* Sender, int TheIndex, bool& EnableDefault)>;

class TCustomInspector : public TControl {
 public:
  explicit TCustomInspector(TComponent* AOwner = nullptr);
  ~TCustomInspector() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // The child controls (owned through the widget tree).
  TInspectorCheckBox* CheckBox() const { return FCheckBox; }
  TInspectorEdit* Edit() const { return FEdit; }
  TInspectorButton* Button() const { return FButton; }
  TInspectorPopup* Popup() const { return FPopup; }

  int CurrentRow() const { return FCurrentRow; }
  bool FullRepaint = false;
  bool ClickForwarded = false;
  int LockCount() const { return FLockCount; }
  int MouseMode() const { return FMouseMode; }
  int SplitterDragX() const { return FSplitterDragX; }
  const QImage& ExpandGlyph() const { return FExpandGlyph; }
  const QImage& CollapseGlyph() const { return FCollapseGlyph; }

  int ItemCount() const { return FItemCount; }
  void SetItemCount(int Value);
  int Splitter() const { return FSplitter; }
  void SetSplitter(int Value);
  bool CheckBoxes() const { return FCheckBoxes; }
  void SetCheckBoxes(bool Value);
  TPaintStyle PaintStyle() const { return FPaintStyle; }
  void SetPaintStyle(TPaintStyle Value);
  // The font of the rows; the item height follows its height.
  TFont& Font() { return FFont; }

  // The list underneath: its items mirror the rows, its selection is the row the
  // user is on.
  int ItemIndex() const { return FItemIndex; }
  // Moves the selection the way the control's own keys and mouse do (deselect,
  // select the row, repaint, place the editors, select); exceptions from applying a
  // pending edit keep the old row and reach the caller.
  void SetItemIndex(int Value);
  int ItemHeight() const { return FItemHeight; }
  int TopIndex() const { return FTopIndex; }
  void SetTopIndex(int Value);
  std::string ItemText(int Index) const;
  void* ItemObject(int Index) const;
  TRect ItemRect(int Index) const;
  // The row under a client y, -1 below the last row.
  int ItemAtY(int Y) const;
  // The client area lies inside the border (BorderWidth on each side); rows,
  // splitter and ItemRect are in client coordinates, whose origin is the
  // widget's point (BorderWidth, BorderWidth).
  int ClientWidth() const;
  int ClientHeight() const { return std::max(0, Height() - 2 * BorderWidth()); }
  // The frame around the rows: none here; a control with a border style answers 2
  // for a single (sunken) border.
  virtual int BorderWidth() const { return 0; }
  // Rows fully visible in the client area.
  int VisibleRows() const;

  // Operations of the control.
  void Update() override;
  void SelectRow(int Row, bool Force);
  void ApplyEdit();
  void RevertEdit();
  bool DoubleClickAction();
  void ToggleExpand();
  // Applies the edit of a row the keyboard leaves by Tab; false when the text was
  // refused and the keyboard stays on the row.
  bool LeaveRowByTab();
  // Gives the keyboard to the widget before the control in its window's Tab
  // order; false when there is none.
  bool FocusBeforeControl();
  void PlaceEditors();
  void FocusEditor();
  bool AnyFocused() const;
  void ClosePopup();
  void DropDown();

  // Draws every row into canvas (the paint handler's work, open for tests).
  void PaintRows(TCanvas& Canvas);
  // The client area as the paint handler draws it, without child controls.
  QImage RenderRows();
  // A key that reached the control or one of its children; true when handled.
  bool ChildKey(int Key, Qt::KeyboardModifiers Modifiers);

  // The virtual operations, in slot order.
  virtual int GetRestoreRow();
  virtual int GetPopupWidth(TInspectorPopup* PopupList, int Row);
  virtual void DrawPopupItem(TInspectorPopup* PopupList, int Item, int Row, TCanvas& Canvas, const TRect& R);
  virtual void SetEditText(const std::string& Text);
  virtual bool ValidateChar(int Row, char& Key);
  virtual void ChangeValue(int Row, bool Editing, const std::string& Text);
  virtual void DrawName(TCanvas& Canvas, int Row, const TRect& R);
  virtual void DrawValue(TCanvas& Canvas, int Row, const TRect& R);
  virtual void DrawSplitter(TCanvas& Canvas, int Row, const TRect& R);
  virtual void DrawSeparator(TCanvas& Canvas, int Row, const TRect& R);
  virtual void DrawFocusFrame(TCanvas& Canvas, int Row, const TRect& R);
  virtual std::string GetName(int Row);
  virtual std::string GetValue(int Row);
  virtual std::string GetNextValue(int Row);
  virtual void SetValue(int Row, const std::string& Text);
  virtual void UpDownStep(int Row, int Step);
  virtual TButtonType GetButtonType(int Row);
  virtual TInplaceEditorType GetInplaceEditorType(int Row);
  virtual int GetMaxLength(int Row);
  virtual bool GetEnableExternalEditor(int Row);
  virtual bool GetReadOnly(int Row);
  virtual TExpandState GetExpandState(int Row);
  virtual int GetLevel(int Row);
  virtual void* GetRowObject(int Row);
  virtual void GetValuesList(int Row, TStrings* Strings);
  virtual bool GetSortValuesList(int Row);
  virtual std::string GetSelectedValue(int Row);
  virtual bool GetAutoApply(int Row);
  virtual void GetNameFont(int Row, TFont& Font);
  virtual TColor GetNameColor(int Row);
  virtual void GetValueFont(int Row, TFont& Font);
  virtual TColor GetValueColor(int Row);
  virtual int GetIndent();
  virtual bool CallEditor(int Row);
  virtual void Expand(int Row);
  virtual void Collapse(int Row);
  virtual void SelectItem(int Row);
  virtual void DeselectItem(int Row);
  virtual void BeginUpdate();
  virtual bool EndUpdate();
  // Whether writing Text to the row would change nothing: the base compares with
  // GetValue; a row standing for several objects must agree with each of them.
  virtual bool ValueUnchanged(int Row, const std::string& Text);

  TIndexNotifyEvent OnSelect;
  TNotifyEvent OnUpdate;
  TValidateCharEvent OnValidateChar;
  TChangeValueEvent OnChangeValue;
  TIndexDrawEvent OnDrawName;
  TIndexDrawEvent OnDrawValue;
  TGetStringEvent OnGetName;
  TGetStringEvent OnGetValue;
  TGetStringEvent OnGetNextValue;
  TSetTextEvent OnSetText;
  TButtonTypeEvent OnGetButtonType;
  TInplaceEditorTypeEvent OnGetInplaceEditorType;
  TIntegerEvent OnGetMaxLength;
  TBooleanEvent OnGetEnableExternalEditor;
  TBooleanEvent OnGetReadOnly;
  TExpandStateEvent OnGetExpandState;
  TIntegerEvent OnGetLevel;
  TRowObjectEvent OnGetRowObject;
  TStringsEvent OnGetValuesList;
  TBooleanEvent OnGetSortValuesList;
  TGetStringEvent OnGetSelectedValue;
  TBooleanEvent OnGetAutoApply;
  TFontEvent OnGetNameFont;
  TColorEvent OnGetNameColor;
  TFontEvent OnGetValueFont;
  TColorEvent OnGetValueColor;
  TEditorCallEvent OnEditorCall;
  TIndexNotifyEvent OnExpand;
  TIndexNotifyEvent OnCollapse;
  TIndexNotifyEvent OnSelectItem;
  TIndexNotifyEvent OnDeselectItem;
  TIndexEnableEvent OnValueDoubleClick;

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 protected:
  // Rows inserted or deleted by a descendant, mirrored in the items without
  // rebuilding them (expanding and collapsing in place).
  void InsertItems(int Index, const std::vector<std::string>& Texts);
  void DeleteItems(int Index, int Count);
  void PaintBuiltInValue(TCanvas& Canvas, int Row, const TRect& R);
  bool ReadsTrue(const std::string& Text) const;

  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void BoundsChanged() override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  friend class TInspectorPopup;
  void FontChanged();
  void RebuildItems();
  void UpdateScrollBar();
  void ScrollChanged(int Value);
  void TrackRow(int Y);
  void DrawXorLine();
  void InvalidateRow(int Row);
  // Moves the current row, and the editors on it, by Rows.
  void ShiftEditors(int Rows);
  void PaintBuiltInName(TCanvas& Canvas, int Row, const TRect& R);
  // A client rectangle in widget coordinates.
  QRect ToWidget(const TRect& R) const;

  TInspectorCheckBox* FCheckBox;
  TInspectorEdit* FEdit;
  TInspectorButton* FButton;
  TInspectorPopup* FPopup;
  class QScrollBar* FScrollBar;
  int FCurrentRow = 0;
  int FLastScrollPos = 0;
  int FLockCount = 0;
  // The splitter keeps this far from the left edge and from the right one.
  static constexpr int kMinSplitter = 32;
  static constexpr int kSplitterRightGap = 48;
  int FSplitter = 100;
  bool FCheckBoxes = false;
  TPaintStyle FPaintStyle = psClassic;
  int FSplitterDragX = 0;
  int FMouseMode = 0;
  bool FXorShown = false;
  bool FForwardingClick = false;
  QImage FExpandGlyph;
  QImage FCollapseGlyph;
  int FItemCount = 0;
  TFont FFont;
  int FItemHeight = 16;
  int FItemIndex = -1;
  int FTopIndex = 0;
  struct TItem {
    std::string Text;
    void* Object = nullptr;
  };
  std::vector<TItem> FItems;
  bool FItemsBuilt = false;
  QImage FBack;
};
