// The inspector control: rows, selection, splitter and the question operations.
// Keyboard and mouse are in InspCtrlInput.cpp, painting in InspPaint.cpp, the
// editors in InspEditors.cpp.
#include "InspCtrl.h"

#include <QApplication>
#include <QScrollBar>
#include <algorithm>

#include "InspEditors.h"
#include "components/Services.h"
#include "io/TextUtils.h"

using namespace insp_detail;

// Creates the scroll bar and the in-place editors (check box, edit, button and popup) as children,
// then derives the row height from the font. The editors and the whole application send their
// events through this object's eventFilter.
TCustomInspector::TCustomInspector(TComponent* AOwner) : TControl(AOwner) {
  SetColor(clBtnFace);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  RegisterUpDownCursor();
  FExpandGlyph = MakeExpandGlyph(false);
  FCollapseGlyph = MakeExpandGlyph(true);
  FScrollBar = new QScrollBar(Qt::Vertical, this);
  FScrollBar->hide();
  FScrollBar->setFocusPolicy(Qt::NoFocus);
  QObject::connect(FScrollBar, &QScrollBar::valueChanged, this, [this](int v) { ScrollChanged(v); });
  FCheckBox = new TInspectorCheckBox(this);
  FEdit = new TInspectorEdit(this);
  FButton = new TInspectorButton(this);
  FPopup = new TInspectorPopup(this);
  FFont.OnChange = [this](TObject*) { FontChanged(); };
  // FontChanged uses the scroll bar, so it must run after the scroll bar exists. It also sets
  // FItemHeight, which the popup takes on the next line.
  FontChanged();
  FPopup->SetItemHeight(FItemHeight);
  for (QWidget* w : {static_cast<QWidget*>(FEdit), static_cast<QWidget*>(FCheckBox), static_cast<QWidget*>(FButton)})
    w->installEventFilter(this);
  // An application-wide filter sees the events of every widget; the destructor removes it again.
  qApp->installEventFilter(this);
}

TCustomInspector::~TCustomInspector() {
  qApp->removeEventFilter(this);
  delete FPopup;
}

const TClassInfo& TCustomInspector::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TCustomInspector::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TCustomInspector>("TCustomInspector", TControl::StaticClassInfo())
          .Property("CheckBoxes", &TCustomInspector::CheckBoxes, &TCustomInspector::SetCheckBoxes, false)
          .Property("PaintStyle", &TCustomInspector::PaintStyle, &TCustomInspector::SetPaintStyle, psClassic)
          .Property("Splitter", &TCustomInspector::Splitter, &TCustomInspector::SetSplitter, int32_t(100));
  return info;
}

// ---------------------------------------------------------------- rows

void TCustomInspector::FontChanged() {
  // A row is one and a half times the font's absolute height and at least 1 pixel, so the
  // divisions by FItemHeight elsewhere never divide by zero. For example, a height of -13 gives 39
  // / 2 = 19.
  FItemHeight = std::max(1, (std::abs(FFont.Height()) * 3) / 2);
  UpdateScrollBar();
  // Force makes the selected row place its editors again for the new height, even though the row
  // itself has not changed.
  if (FItemIndex >= 0) SelectRow(FItemIndex, true);
  update();
}

// Discards every row and asks for each one again through GetName and GetRowObject. It then scrolls
// to the top and selects GetRestoreRow's row. If the rebuild moved focus away, focus goes back to
// the widget that had it, as long as that widget is still visible.
void TCustomInspector::RebuildItems() {
  QWidget* focused = QApplication::focusWidget();
  // Text still being typed belongs to a row that is gone now; it never goes to
  // the row that takes its index.
  FEdit->setModified(false);
  FItems.clear();
  FItems.reserve(size_t(std::max(0, FItemCount)));
  for (int i = 0; i < FItemCount; ++i) FItems.push_back({GetName(i), GetRowObject(i)});
  // FItemIndex is reset to -1 first, so SetItemIndex treats the restored row as a change even when
  // it equals the old index.
  FItemIndex = -1;
  FTopIndex = 0;
  UpdateScrollBar();
  if (FItemCount > 0) SetItemIndex(GetRestoreRow());
  if (focused && focused != QApplication::focusWidget() && focused->isVisible()) focused->setFocus();
  update();
}

// Negative counts read as 0. Rows are rebuilt only when the count differs from the rows held, so
// setting the same count again keeps the selection and any typing.
void TCustomInspector::SetItemCount(int Value) {
  if (Value < 0) Value = 0;
  const bool differs = Value != int(FItems.size());
  FItemCount = Value;
  if (differs) RebuildItems();
}

// Inserts rows with the given texts and no object, without asking the callbacks. Index is clamped
// to 0..size, so an index that is too large appends. For example, with the selection at 3,
// inserting two rows at 1 moves the selection to 5 and moves the editors down two rows.
void TCustomInspector::InsertItems(int Index, const std::vector<std::string>& Texts) {
  Index = std::clamp(Index, 0, int(FItems.size()));
  std::vector<TItem> added;
  for (const std::string& t : Texts) added.push_back({t, nullptr});
  FItems.insert(FItems.begin() + Index, added.begin(), added.end());
  FItemCount = int(FItems.size());
  // The row being edited moves with the selection, so typed text stays with it.
  if (FItemIndex >= Index) FItemIndex += int(Texts.size());
  if (FCurrentRow >= Index) ShiftEditors(int(Texts.size()));
  UpdateScrollBar();
  update();
}

// Out-of-range or empty requests do nothing, and Count is trimmed to the rows that exist. Rows
// after the range move up by Count. A row inside the range falls to the row just before it, or to
// row 0 (-1 if no rows are left) when the range starts at 0. For example, deleting rows 3..5 of 10
// turns row 7 into 4 and row 4 into 2.
void TCustomInspector::DeleteItems(int Index, int Count) {
  if (Index < 0 || Count <= 0 || Index >= int(FItems.size())) return;
  Count = std::min(Count, int(FItems.size()) - Index);
  FItems.erase(FItems.begin() + Index, FItems.begin() + Index + Count);
  FItemCount = int(FItems.size());
  const auto shift = [&](int& row) {
    if (row >= Index + Count) row -= Count;
    else if (row >= Index) row = Index > 0 ? Index - 1 : (FItems.empty() ? -1 : 0);
  };
  // A deleted edited row takes its text with it: it never lands in the row that
  // takes the selection.
  if (FCurrentRow >= Index && FCurrentRow < Index + Count) FEdit->setModified(false);
  shift(FItemIndex);
  int current = FCurrentRow;
  shift(current);
  // ShiftEditors also updates FCurrentRow itself, so it is given the difference and not the new
  // row.
  ShiftEditors(current - FCurrentRow);
  UpdateScrollBar();
  update();
}

// Moves each editor by whole rows of FItemHeight pixels.
void TCustomInspector::ShiftEditors(int Rows) {
  if (Rows == 0) return;
  FCurrentRow += Rows;
  // The editors follow their row without being refilled, which would drop what
  // the user is typing.
  for (QWidget* w : {static_cast<QWidget*>(FEdit), static_cast<QWidget*>(FCheckBox), static_cast<QWidget*>(FButton)})
    w->move(w->x(), w->y() + Rows * FItemHeight);
}

// An index out of range gives an empty text; ItemObject gives null in the same case.
std::string TCustomInspector::ItemText(int Index) const {
  return Index >= 0 && Index < int(FItems.size()) ? FItems[size_t(Index)].Text : "";
}

void* TCustomInspector::ItemObject(int Index) const {
  return Index >= 0 && Index < int(FItems.size()) ? FItems[size_t(Index)].Object : nullptr;
}

// The width inside the border, minus the scroll bar when it is set to show. isVisibleTo counts the
// scroll bar even before the inspector itself is shown. Never negative.
int TCustomInspector::ClientWidth() const {
  return std::max(0, Width() - 2 * BorderWidth() -
                         (FScrollBar->isVisibleTo(const_cast<TCustomInspector*>(this)) ? FScrollBar->width() : 0));
}

// ItemRect works in client coordinates; this adds the border to get widget coordinates for
// update() and for the editors.
QRect TCustomInspector::ToWidget(const TRect& R) const {
  const int b = BorderWidth();
  return QRect(R.Left + b, R.Top + b, R.Right - R.Left, R.Bottom - R.Top);
}

int TCustomInspector::VisibleRows() const { return std::max(0, ClientHeight() / FItemHeight); }

// Row tops are measured from FTopIndex, so a row scrolled off the top gets a negative top.
TRect TCustomInspector::ItemRect(int Index) const {
  const int top = (Index - FTopIndex) * FItemHeight;
  return Rect(0, top, ClientWidth(), top + FItemHeight);
}

// Y is a client coordinate; a negative Y or a point past the last row answers -1.
int TCustomInspector::ItemAtY(int Y) const {
  if (Y < 0) return -1;
  const int row = FTopIndex + Y / FItemHeight;
  return row < int(FItems.size()) ? row : -1;
}

// The scroll bar shows only when there are more rows than fit in one page. Its signals are blocked
// while the range and value are set, so clamping FTopIndex here does not reach ScrollChanged. For
// example, 30 rows with 10 visible give a range of 0..20 and a page step of 10.
void TCustomInspector::UpdateScrollBar() {
  const int rows = int(FItems.size());
  const int page = std::max(1, VisibleRows());
  const bool need = rows > page;
  FScrollBar->setVisible(need);
  const int b = BorderWidth();
  FScrollBar->setGeometry(Width() - b - FScrollBar->sizeHint().width(), b, FScrollBar->sizeHint().width(),
                          std::max(0, Height() - 2 * b));
  FScrollBar->blockSignals(true);
  FScrollBar->setRange(0, std::max(0, rows - page));
  FScrollBar->setPageStep(page);
  FTopIndex = std::clamp(FTopIndex, 0, std::max(0, rows - page));
  FScrollBar->setValue(FTopIndex);
  FScrollBar->blockSignals(false);
}

// setValue normally reaches ScrollChanged through the valueChanged signal. When the scroll bar
// ends on a different value, ScrollChanged is called directly, so FTopIndex still moves.
void TCustomInspector::SetTopIndex(int Value) {
  const int rows = int(FItems.size());
  Value = std::clamp(Value, 0, std::max(0, rows - std::max(1, VisibleRows())));
  if (Value == FTopIndex) return;
  FScrollBar->setValue(Value);
  if (FScrollBar->value() != Value) ScrollChanged(Value);
}

// A scroll closes any open popup first. A real change of the top row forces a full repaint and
// moves the editors to their row's new place.
void TCustomInspector::ScrollChanged(int Value) {
  if (FPopup->isVisible()) FPopup->CloseUp(false);
  if (Value != FTopIndex) {
    FTopIndex = Value;
    FullRepaint = true;
    PlaceEditors();
  }
  FLastScrollPos = Value;
  update();
}

// The area is widened two pixels above the row and one pixel below it, so the update reaches just
// past the row's edges.
void TCustomInspector::InvalidateRow(int Row) {
  if (Row < 0) return;
  TRect r = ItemRect(Row);
  r.Top -= 2;
  r.Bottom += 1;
  update(ToWidget(r));
}

// Out-of-range values mean no selection. The old row is told first that it is deselected.
// SelectRow then applies the pending edit of the current row; if that throws, the selection stays
// on the edited row and the exception leaves this method. Next the view scrolls to show the new
// row, and SelectItem is called last. For example, with 8 visible rows and the top at 0, selecting
// row 10 sets the top to 3.
void TCustomInspector::SetItemIndex(int Value) {
  if (Value < -1 || Value >= int(FItems.size())) Value = -1;
  if (Value == FItemIndex) return;
  const int old = FItemIndex;
  DeselectItem(old);
  SelectRow(Value, false);
  FItemIndex = Value;
  if (Value >= 0) {
    if (Value < FTopIndex) SetTopIndex(Value);
    else if (Value >= FTopIndex + std::max(1, VisibleRows())) SetTopIndex(Value - std::max(1, VisibleRows()) + 1);
  }
  InvalidateRow(old);
  InvalidateRow(FCurrentRow);
  PlaceEditors();
  SelectItem(Value);
}

// ---------------------------------------------------------------- settings

void TCustomInspector::SetSplitter(int Value) {
  int clamped = std::max(Value, kMinSplitter);
  clamped = std::min(clamped, ClientWidth() - kSplitterRightGap);
  if (clamped == FSplitter) return;
  FSplitter = Value;
  PlaceEditors();
  update();
}

void TCustomInspector::SetCheckBoxes(bool Value) {
  if (Value == FCheckBoxes) return;
  FCheckBoxes = Value;
  // Update repaints, places the editors again and fires OnUpdate for the changed check-box
  // setting.
  Update();
  update();
}

void TCustomInspector::SetPaintStyle(TPaintStyle Value) {
  if (Value == FPaintStyle) return;
  FPaintStyle = Value;
  update();
}

// ---------------------------------------------------------------- operations

void TCustomInspector::Update() {
  // Does nothing while BeginUpdate calls outnumber EndUpdate calls; EndUpdate does not call Update
  // on its own.
  if (FLockCount > 0) return;
  if (FPopup->isVisible()) FPopup->hide();
  QRegion region(rect());
  // Unless a full repaint is due, the selected row's value area right of the splitter is left out
  // of the region. FullRepaint is used up by one call.
  if (!FullRepaint && FItemIndex >= 0) {
    const TRect r = ItemRect(FItemIndex);
    region -= ToWidget(Rect(FSplitter, r.Top, r.Right, r.Bottom));
  }
  FullRepaint = false;
  update(region);
  PlaceEditors();
  if (OnUpdate) OnUpdate(this);
}

// Does nothing in design mode. Unless Force is set, choosing the current row or -1 does nothing.
// Before a writable row whose GetAutoApply is true is left, its edit is applied. If that throws,
// FItemIndex returns to the edited row and the exception propagates, so the move does not happen.
void TCustomInspector::SelectRow(int Row, bool Force) {
  if (Designing()) return;
  if ((Row == FCurrentRow || Row == -1) && !Force) return;
  if (Row != -1 && FCurrentRow >= 0 && FCurrentRow < int(FItems.size()) && !GetReadOnly(FCurrentRow) &&
      GetAutoApply(FCurrentRow)) {
    try {
      ApplyEdit();
    } catch (...) {
      FItemIndex = FCurrentRow;
      update();
      throw;
    }
  }
  FCurrentRow = Row;
  FullRepaint = true;
  PlaceEditors();
  if (OnSelect) OnSelect(this, Row);
}

// Writes the text through SetValue only when the row uses the edit box and its text is marked
// modified. Afterwards, if the inspector had focus, focus goes back to the edit box, or to the
// check box when the edit box is not usable.
void TCustomInspector::ApplyEdit() {
  if (FCurrentRow < 0 || FCurrentRow >= int(FItems.size())) return;
  const bool hadFocus = AnyFocused();
  if (GetInplaceEditorType(FCurrentRow) == ieEdit && FEdit->isModified()) {
    const std::string text = FromQString(FEdit->text());
    // A value equal to the one shown is not written again: some setters act as
    // increments or toggles and would apply twice.
    // A refused text counts as handled: it stays for the user to correct, but only
    // the user's next edit offers it again, not leaving the row or a rebuild.
    FEdit->setModified(false);
    if (!ValueUnchanged(FCurrentRow, text)) SetValue(FCurrentRow, text);
  }
  if (hadFocus) {
    if (FEdit->isVisible() && FEdit->isEnabled()) FEdit->setFocus();
    else if (FCheckBox->isVisible() && FCheckBox->isEnabled()) FCheckBox->setFocus();
  }
}

// A text reads true when GetEnumValue gives it a Boolean ordinal above 0.
bool TCustomInspector::ReadsTrue(const std::string& Text) const {
  return GetEnumValue(TypeInfoBoolean(), Text) > 0;
}

// Only edit-box and check-box rows are reverted. The edit box is marked unmodified, so ApplyEdit
// does not write the old value back.
void TCustomInspector::RevertEdit() {
  if (FCurrentRow < 0 || FCurrentRow >= int(FItems.size())) return;
  switch (GetInplaceEditorType(FCurrentRow)) {
    case ieEdit:
      FEdit->setText(ToQString(GetValue(FCurrentRow)));
      FEdit->setModified(false);
      break;
    case ieCheckBox:
      FCheckBox->setChecked(ReadsTrue(GetValue(FCurrentRow)));
      break;
    default:
      break;
  }
}

// OnValueDoubleClick can turn off the default action. The default opens the external editor when
// the row has one, or else sets a writable row to GetNextValue. After a change the inspector
// updates, and processEvents with repaint draws the result at once.
bool TCustomInspector::DoubleClickAction() {
  const int row = FItemIndex;
  if (row < 0 || row >= int(FItems.size()) || !window()) return false;
  bool enableDefault = true;
  if (OnValueDoubleClick) OnValueDoubleClick(this, row, enableDefault);
  bool result = false;
  if (enableDefault) {
    if (GetEnableExternalEditor(row)) {
      result = CallEditor(row);
    } else if (!GetReadOnly(row)) {
      SetValue(row, GetNextValue(row));
      result = true;
    }
    FocusEditor();
  }
  if (result) Update();
  QApplication::processEvents();
  repaint();
  return result;
}

// Expanding scrolls down just far enough to show the last added row. For example, row 5 gaining 4
// rows with 6 rows visible gives wanted = 5 + 4 - 6 + 1 = 4. Collapsing forces the selected row to
// place its editors again.
void TCustomInspector::ToggleExpand() {
  const int row = FItemIndex;
  if (row < 0 || row >= int(FItems.size())) return;
  switch (GetExpandState(row)) {
    case esExpand: {
      const int before = int(FItems.size());
      Expand(row);
      const int added = int(FItems.size()) - before;
      const int wanted = row + added - ClientHeight() / FItemHeight + 1;
      if (FTopIndex < wanted) SetTopIndex(wanted);
      break;
    }
    case esCollapse:
      Collapse(row);
      SelectRow(FItemIndex, true);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- questions

int TCustomInspector::GetRestoreRow() { return 0; }

// The width of the widest item text; the row argument is not used here.
int TCustomInspector::GetPopupWidth(TInspectorPopup* PopupList, int) {
  int w = 0;
  for (int i = 0; i < PopupList->Items().Count(); ++i) w = std::max(w, PopupList->TextWidth(PopupList->Items()[i]));
  return w;
}

void TCustomInspector::DrawPopupItem(TInspectorPopup* PopupList, int Item, int, TCanvas& Canvas, const TRect& R) {
  DrawRowText(Canvas, R, R.Left + 2, PopupList->Items()[Item]);
}

// The text is marked modified, so ApplyEdit writes it even though nothing was typed, and it is all
// selected so that typing replaces it.
void TCustomInspector::SetEditText(const std::string& Text) {
  FEdit->Editing = true;
  FEdit->setText(ToQString(Text));
  FEdit->setModified(true);
  FEdit->selectAll();
}

// With no handler every character is accepted.
bool TCustomInspector::ValidateChar(int Row, char& Key) { return OnValidateChar ? OnValidateChar(this, Row, Key) : true; }

void TCustomInspector::ChangeValue(int Row, bool Editing, const std::string& Text) {
  if (OnChangeValue) OnChangeValue(this, Row, Editing, Text);
}

// Each question below starts from a default and lets its handler, if one is set, overwrite it;
// with no handler the default is the answer, here an empty name.
std::string TCustomInspector::GetName(int Row) {
  std::string v;
  if (OnGetName) OnGetName(this, Row, v);
  return v;
}

std::string TCustomInspector::GetValue(int Row) {
  std::string v;
  if (OnGetValue) OnGetValue(this, Row, v);
  return v;
}

std::string TCustomInspector::GetNextValue(int Row) {
  std::string v;
  if (OnGetNextValue) OnGetNextValue(this, Row, v);
  return v;
}

void TCustomInspector::SetValue(int Row, const std::string& Text) {
  if (OnSetText) OnSetText(this, Row, Text);
}

void TCustomInspector::UpDownStep(int, int) {}

TButtonType TCustomInspector::GetButtonType(int Row) {
  TButtonType v = btNone;
  if (OnGetButtonType) OnGetButtonType(this, Row, v);
  return v;
}

// Rows use the edit box unless the handler says otherwise.
TInplaceEditorType TCustomInspector::GetInplaceEditorType(int Row) {
  TInplaceEditorType v = ieEdit;
  if (OnGetInplaceEditorType) OnGetInplaceEditorType(this, Row, v);
  return v;
}

int TCustomInspector::GetMaxLength(int Row) {
  int v = 0;
  if (OnGetMaxLength) OnGetMaxLength(this, Row, v);
  return v;
}

bool TCustomInspector::GetEnableExternalEditor(int Row) {
  bool v = false;
  if (OnGetEnableExternalEditor) OnGetEnableExternalEditor(this, Row, v);
  return v;
}

bool TCustomInspector::GetReadOnly(int Row) {
  bool v = false;
  if (OnGetReadOnly) OnGetReadOnly(this, Row, v);
  return v;
}

TExpandState TCustomInspector::GetExpandState(int Row) {
  TExpandState v = esNone;
  if (OnGetExpandState) OnGetExpandState(this, Row, v);
  return v;
}

int TCustomInspector::GetLevel(int Row) {
  int v = 0;
  if (OnGetLevel) OnGetLevel(this, Row, v);
  return v;
}

void* TCustomInspector::GetRowObject(int Row) {
  void* v = nullptr;
  if (OnGetRowObject) OnGetRowObject(this, Row, v);
  return v;
}

// The list is cleared only when a handler will fill it; with no handler Strings is left as it was.
void TCustomInspector::GetValuesList(int Row, TStrings* Strings) {
  if (Strings && OnGetValuesList) {
    Strings->Clear();
    OnGetValuesList(this, Row, Strings);
  }
}

bool TCustomInspector::GetSortValuesList(int Row) {
  bool v = false;
  if (OnGetSortValuesList) OnGetSortValuesList(this, Row, v);
  return v;
}

std::string TCustomInspector::GetSelectedValue(int Row) {
  std::string v;
  if (OnGetSelectedValue) OnGetSelectedValue(this, Row, v);
  return v;
}

bool TCustomInspector::GetAutoApply(int Row) {
  bool v = false;
  if (OnGetAutoApply) OnGetAutoApply(this, Row, v);
  return v;
}

// In the tree and magic styles the selected row's name uses the highlight colours, as GetNameColor
// does; the handler can still change them.
void TCustomInspector::GetNameFont(int Row, TFont& Font) {
  if ((FPaintStyle == psTree || FPaintStyle == psMagic) && Row == FItemIndex) Font.SetColor(clHighlightText);
  if (OnGetNameFont) OnGetNameFont(this, Row, Font);
}

TColor TCustomInspector::GetNameColor(int Row) {
  TColor v = (FPaintStyle == psTree || FPaintStyle == psMagic) && Row == FItemIndex ? clHighlight : Color();
  if (OnGetNameColor) OnGetNameColor(this, Row, v);
  return v;
}

void TCustomInspector::GetValueFont(int Row, TFont& Font) {
  if (OnGetValueFont) OnGetValueFont(this, Row, Font);
}

TColor TCustomInspector::GetValueColor(int Row) {
  TColor v = Color();
  if (OnGetValueColor) OnGetValueColor(this, Row, v);
  return v;
}

// The indent is the expand glyph's width plus a style gap: 4 pixels for tree, 3 for magic and none
// for any other style.
int TCustomInspector::GetIndent() {
  int indent = FExpandGlyph.width();
  if (FPaintStyle == psTree) indent += 4;
  else if (FPaintStyle == psMagic) indent += 3;
  return indent;
}

// With no handler no editor runs and the answer is false, so DoubleClickAction reports no change.
bool TCustomInspector::CallEditor(int Row) { return OnEditorCall ? OnEditorCall(this, Row) : false; }

void TCustomInspector::Expand(int Row) {
  if (OnExpand) OnExpand(this, Row);
}

void TCustomInspector::Collapse(int Row) {
  if (OnCollapse) OnCollapse(this, Row);
}

void TCustomInspector::SelectItem(int Row) {
  if (OnSelectItem) OnSelectItem(this, Row);
}

void TCustomInspector::DeselectItem(int Row) {
  if (OnDeselectItem) OnDeselectItem(this, Row);
}

// Calls nest: Update stays idle until every BeginUpdate has its EndUpdate.
void TCustomInspector::BeginUpdate() { ++FLockCount; }

// An exact text comparison with what GetValue answers now; ApplyEdit skips the write when the two
// match.
bool TCustomInspector::ValueUnchanged(int Row, const std::string& Text) { return Text == GetValue(Row); }

// An unmatched call answers false and leaves the count at 0 instead of letting it go below zero.
bool TCustomInspector::EndUpdate() {
  if (FLockCount <= 0) return false;
  --FLockCount;
  return true;
}
