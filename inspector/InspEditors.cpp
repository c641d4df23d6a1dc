// The in-place editors and how the inspector places them, focuses them and opens
// the drop-down list.
#include "InspEditors.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <memory>

#include "components/Services.h"
#include "io/TextUtils.h"

using namespace insp_detail;

namespace {

// Runs a Qt event handler with exceptions turned over to the application's
// default handler, never unwound through Qt.
template <class F>
bool Guarded(F&& f) {
  // A std::exception thrown by f goes to Application's HandleException when an Application exists,
  // and the event then counts as handled (true). Other exception types are not caught here.
  try {
    return f();
  } catch (const std::exception& ex) {
    if (Application) Application->HandleException(ex);
    return true;
  }
}

}  // namespace

// ---------------------------------------------------------------- placing

void TCustomInspector::PlaceEditors() {
  // With no current row, or at design time, all three editors are hidden. No editor is left
  // standing over a row that is no longer current.
  if (Designing() || FItems.empty() || FCurrentRow < 0 || FCurrentRow >= int(FItems.size())) {
    FEdit->hide();
    FButton->hide();
    FCheckBox->hide();
    return;
  }
  // Focus is sampled before any editor is shown or hidden, because hiding a focused editor moves
  // focus away. The last step uses this value to bring focus back.
  const bool hadFocus = AnyFocused();
  const int row = FCurrentRow;
  const TRect r = ItemRect(row);
  const int h = r.Bottom - r.Top;
  // The editors are children of the control: client places move by the border.
  const int b = BorderWidth();
  // The button is a square of side h - 1, flush with the row's right end. For example, Right 200,
  // Top 40, h 17 and border 2 put it at x 186, y 42, 16 x 16.
  FButton->setGeometry(b + r.Right - h + 1, b + r.Top, h - 1, h - 1);
  FButton->SetButtonType(GetButtonType(row));
  FButton->setVisible(FButton->ButtonType() != btNone);

  // The value cell runs from two pixels right of the splitter to the button's left edge, or to the
  // row's end when no button shows. It sits one pixel inside the row top. Widths clamp at 0. For
  // example, splitter 100, Right 200 and a 16-pixel button give right 183 and a cell width of 81.
  const int right = r.Right - 1 - (FButton->isVisible() ? FButton->width() : 0);
  const QRect cell(b + FSplitter + 2, b + r.Top + 1, std::max(0, right - (FSplitter + 2)), std::max(0, h - 3));
  TFont font;
  font.Assign(FFont);
  // While loading, the row's value font is not asked for and the inspector's own font stands.
  if (!Loading()) GetValueFont(row, font);
  const TInplaceEditorType editor = GetInplaceEditorType(row);
  const bool readOnly = GetReadOnly(row);
  FEdit->setGeometry(cell);
  FEdit->setFont(font.ToQFont());
  QPalette pal = FEdit->palette();
  // The lowest byte of ColorToRGB is taken as red, the next as green and the third as blue.
  pal.setColor(QPalette::Text, QColor::fromRgb(ColorToRGB(font.Color()) & 0xFF, (ColorToRGB(font.Color()) >> 8) & 0xFF,
                                              (ColorToRGB(font.Color()) >> 16) & 0xFF));
  FEdit->setPalette(pal);
  // setText fires textChanged when the text differs, so ChangeValue is reached for this
  // programmatic load too. The Editing flag is what tells it apart from typing.
  FEdit->setText(ToQString(GetValue(row)));
  FEdit->setModified(false);
  FEdit->setReadOnly(readOnly);
  const int maxLength = GetMaxLength(row);
  // A row maximum of 0 or below means no row limit. 32767 is QLineEdit's own default.
  FEdit->setMaxLength(maxLength > 0 ? maxLength : 32767);
  FEdit->setVisible(editor == ieEdit);
  // Everything is selected so that the first key typed replaces the whole value.
  FEdit->selectAll();
  // Focus only moves into the edit when the inspector or one of its editors already had it.
  // Placing does not pull focus from another control.
  if (hadFocus && FEdit->isVisible() && FEdit->isEnabled()) FEdit->setFocus();
  FEdit->update();

  FCheckBox->setGeometry(cell);
  // Signals are blocked while the state is loaded, so toggled and stateChanged do not fire for
  // this programmatic setting.
  if (editor == ieCheckBox) {
    FCheckBox->blockSignals(true);
    FCheckBox->setChecked(ReadsTrue(GetValue(row)));
    FCheckBox->blockSignals(false);
  }
  FCheckBox->setEnabled(!readOnly);
  // The box shows only when the row asks for a check box and FCheckBoxes is set.
  FCheckBox->setVisible(editor == ieCheckBox && FCheckBoxes);
  if (hadFocus && FCheckBox->isVisible() && FCheckBox->isEnabled()) FCheckBox->setFocus();
  FCheckBox->update();

  // If focus was inside and no visible editor took it (for example, the row has no editor), the
  // inspector itself takes it back.
  if (hadFocus && !AnyFocused()) setFocus();
}

void TCustomInspector::FocusEditor() {
  // Nothing is focused while the drop-down is open, so the list keeps the keyboard.
  if (!isVisible() || !isEnabled() || FPopup->isVisible()) return;
  if (FCurrentRow < 0 || FCurrentRow >= int(FItems.size())) return;
  switch (GetInplaceEditorType(FCurrentRow)) {
    case ieEdit:
      if (FEdit->isVisible() && FEdit->isEnabled()) {
        // Selecting all again restores the state PlaceEditors leaves, where typing replaces the
        // value.
        FEdit->selectAll();
        FEdit->setFocus();
      }
      FEdit->update();
      break;
    case ieCheckBox:
      if (FCheckBox->isVisible() && FCheckBox->isEnabled()) FCheckBox->setFocus();
      FCheckBox->update();
      break;
    default:
      break;
  }
  // The button never takes focus (NoFocus); it is only repainted.
  if (FButton->isVisible()) FButton->update();
}

bool TCustomInspector::AnyFocused() const {
  // The popup is a separate top-level window and is not counted here.
  return hasFocus() || FCheckBox->hasFocus() || FEdit->hasFocus() || FButton->hasFocus();
}

void TCustomInspector::ClosePopup() {
  // A hidden popup leaves focus alone. Closing an open one returns focus to the row's editor.
  if (!FPopup->isVisible()) return;
  FPopup->hide();
  FocusEditor();
}

void TCustomInspector::DropDown() {
  const int row = FCurrentRow;
  if (row < 0 || row >= int(FItems.size()) || !window()) return;
  // The list is hidden and cleared first, so each drop-down rebuilds its items from the current
  // row.
  FPopup->hide();
  FPopup->Font().Assign(FFont);
  FPopup->Items().Clear();
  // Sorting is set before filling, so items that GetValuesList adds are placed by the list's sort
  // order.
  FPopup->SetSorted(GetSortValuesList(row));
  GetValuesList(row, &FPopup->Items());
  const int count = FPopup->Items().Count();
  const int ih = FPopup->ItemHeight();
  // The list shows between 1 and 8 rows (1 for an empty list), plus a 1-pixel frame on each side.
  // For example, 12 items of height 16 give 8 * 16 + 2 = 130.
  const int height = std::max(1, std::min(count, 8)) * ih + 2;
  // The width is the widest item plus 6, plus a scroll bar when there are more than 8 items. It is
  // never less than the value column: client width 300 and splitter 120 give at least 180.
  int width = GetPopupWidth(FPopup, row) + 6;
  if (count > 8) width += qApp->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  width = std::max(width, ClientWidth() - FSplitter);
  const TRect r = ItemRect(row);
  int left = BorderWidth() + FSplitter;
  // A list wider than the room right of the splitter is moved left so its right edge meets the
  // control's edge. It may then start left of the control.
  if (left + width > Width()) left = Width() - width;
  // The list opens two pixels above the row's bottom, overlapping the row's lower edge.
  const QPoint origin = mapToGlobal(QPoint(left, BorderWidth() + r.Bottom - 2));
  int top = origin.y();
  // Without room below on the screen, the list flips above. For example, origin 700, height 130,
  // item 16 and screen 768 give top 702 - 16 - 130 = 556, so the list ends one item height above
  // the row's bottom.
  if (top + height > Screen->Height()) top = top + 2 - ih - height;
  FPopup->setGeometry(origin.x(), top, width, height);
  // IndexOf gives -1 when the selected value is not in the list. SetItemIndex then picks nothing
  // and scrolls to the top.
  FPopup->SetItemIndex(FPopup->Items().IndexOf(GetSelectedValue(row)));
  FPopup->show();
  // Offscreen platforms have no stacking to change.
  if (!NonInteractive()) FPopup->raise();
  // The popup is a window of its own, so it is activated and focused to receive keys.
  FPopup->activateWindow();
  FPopup->setFocus();
}

// ---------------------------------------------------------------- edit

TInspectorEdit::TInspectorEdit(TCustomInspector* Inspector) : QLineEdit(Inspector), FInspector(Inspector) {
  // Without a frame, the edit sits flush in the value cell.
  setFrame(false);
  hide();
  // Dropped text is taken by dropEvent, through the row's character check.
  setAcceptDrops(true);
  // The edit fills its own background: its caret blink repaints the edit only,
  // not the inspector's rows underneath.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Every text change, whether typed or set by PlaceEditors, goes to ChangeValue with the current
  // row and the Editing flag. The flag is reset afterwards even when ChangeValue throws, because
  // Guarded has already handled the exception.
  QObject::connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
    Guarded([&] {
      FInspector->ChangeValue(FInspector->CurrentRow(), Editing, FromQString(text));
      return true;
    });
    Editing = false;
  });
}

bool TInspectorEdit::event(QEvent* e) {
  return Guarded([&] {
    // The middle button pastes the selection on X11: through the row's check too.
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton) {
      if (QClipboard* c = QGuiApplication::clipboard(); c && c->supportsSelection())
        PasteText(c->text(QClipboard::Selection));
      // The release is consumed even when no selection clipboard exists, so QLineEdit's own
      // middle-button paste never runs.
      return true;
    }
    return QLineEdit::event(e);
  });
}

namespace {

// The character a key stands for as the edit's character handler sees it: the
// printable text, or the control character of Backspace and of Ctrl with a
// letter (Ctrl+V is 0x16); 0 for a key that brings no character.
char KeyChar(const QKeyEvent& e) {
  const QString text = e.text();
  if (e.key() == Qt::Key_Backspace) return '\b';
  if ((e.modifiers() & Qt::ControlModifier) && e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z)
    return char(e.key() - Qt::Key_A + 1);
  // Only a single printable code unit counts; DEL and other control text give 0. A non-ASCII
  // character yields the first byte of its FromQString encoding.
  if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F) {
    const std::string bytes = FromQString(text);
    return bytes.empty() ? '\0' : bytes[0];
  }
  return '\0';
}

}  // namespace

bool TInspectorEdit::Validate(char& Key) {
  // Editing is set even when the key is refused; it stays set until the next textChanged clears
  // it. ValidateChar may rewrite Key in place, and callers compare it with the key typed.
  Editing = true;
  if (FInspector->ValidateChar(FInspector->CurrentRow(), Key)) return true;
  MessageBeep(0);
  return false;
}

void TInspectorEdit::PasteText(const QString& Text) {
  const std::string accepted = FilteredText(Text);
  // Nothing is inserted when no character passes or the edit is read-only. insert() replaces the
  // current selection.
  if (accepted.empty() || isReadOnly()) return;
  Editing = true;
  insert(ToQString(accepted));
}

std::string TInspectorEdit::FilteredText(const QString& Text) {
  // Text that arrives whole goes in as if typed: each character passes the row's
  // check, and the ones refused (or changed to 0) stay out.
  std::string accepted;
  const std::string bytes = FromQString(Text);
  for (size_t i = 0; i < bytes.size();) {
    // A multi-byte character goes whole: the check sees its first byte.
    size_t len = 1;
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    // The length comes from the lead byte as in UTF-8. For example, 0xE2 starts a 3-byte
    // character, and a byte below 0xC0 goes alone.
    if (lead >= 0xF0) len = 4;
    else if (lead >= 0xE0) len = 3;
    else if (lead >= 0xC0) len = 2;
    // A character cut short at the end of the text is clipped to the bytes that remain.
    len = std::min(len, bytes.size() - i);
    char key = bytes[i];
    // Line breaks of a copied block are no characters of a one-line value.
    if (key == '\r' || key == '\n') {
      i += len;
      continue;
    }
    const char typed = key;
    // When the check rewrites the key, that single byte replaces the whole character. Otherwise
    // all of the character's bytes are kept.
    if (Validate(key) && key != '\0') {
      if (key != typed) accepted += key;
      else accepted.append(bytes, i, len);
    }
    i += len;
  }
  return accepted;
}

void TInspectorEdit::keyPressEvent(QKeyEvent* e) {
  const char typed = KeyChar(*e);
  // Keys that bring no character (arrows, Delete, Home) skip the check and go straight to
  // QLineEdit, counted as editing.
  if (typed == '\0') {
    // Shift+Insert pastes without bringing a character: the pasted ones are checked.
    if (e->matches(QKeySequence::Paste)) {
      PasteText(ToQString(ClipboardText()));
      return;
    }
    Editing = true;
    QLineEdit::keyPressEvent(e);
    return;
  }
  char key = typed;
  // Ctrl+V yields 0x16, so it passes through Validate like a typed character before any paste.
  if (!Validate(key)) return;
  // The paste runs only when the check left the key unchanged. A rewritten Ctrl+V goes on as the
  // new key.
  if (e->matches(QKeySequence::Paste) && key == typed) {
    PasteText(ToQString(ClipboardText()));
    return;
  }
  // The handler may change the key: its key goes into the edit (none for 0).
  if (key != typed) {
    if (key == '\0') return;
    // The synthetic event carries only the new character, with no key code or modifiers, so
    // QLineEdit inserts it as plain text.
    QKeyEvent changed(e->type(), 0, Qt::NoModifier, ToQString(std::string(1, key)), e->isAutoRepeat(),
                      ushort(e->count()));
    QLineEdit::keyPressEvent(&changed);
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void TInspectorEdit::inputMethodEvent(QInputMethodEvent* e) {
  // The text being composed shows as it is; what the input method commits goes in
  // character by character through the row's check, as typed keys do.
  if (e->commitString().isEmpty()) {
    QLineEdit::inputMethodEvent(e);
    return;
  }
  const std::string committed = FilteredText(e->commitString());
  // The rebuilt event keeps the preedit text, its attributes and the replacement range. Only the
  // commit string is filtered.
  QInputMethodEvent filtered(e->preeditString(), e->attributes());
  filtered.setCommitString(ToQString(committed), e->replacementStart(), e->replacementLength());
  Editing = true;
  QLineEdit::inputMethodEvent(&filtered);
}

void TInspectorEdit::dragEnterEvent(QDragEnterEvent* e) {
  // A drag is offered only with text and a writable edit. The drop itself still filters each
  // character.
  if (!isReadOnly() && e->mimeData()->hasText()) e->acceptProposedAction();
  else e->ignore();
}

void TInspectorEdit::dragMoveEvent(QDragMoveEvent* e) {
  if (!isReadOnly() && e->mimeData()->hasText()) e->acceptProposedAction();
  else e->ignore();
}

void TInspectorEdit::dropEvent(QDropEvent* e) {
  if (isReadOnly() || !e->mimeData()->hasText()) {
    e->ignore();
    return;
  }
  // Text moved inside the edit is made of characters already checked.
  if (e->source() == this) {
    QLineEdit::dropEvent(e);
    return;
  }
  // Dropped text goes in where it is dropped, through the row's check like a paste.
  deselect();
  // The caret moves to the drop point so that PasteText's insert lands there.
  setCursorPosition(cursorPositionAt(e->position().toPoint()));
  PasteText(e->mimeData()->text());
  // The drop is reported as a copy, so a move-drag source is not told to remove its text.
  e->setDropAction(Qt::CopyAction);
  e->accept();
  setFocus();
}

void TInspectorEdit::contextMenuEvent(QContextMenuEvent* e) {
  // The menu's Paste goes through the same check as Ctrl+V.
  std::unique_ptr<QMenu> menu(createStandardContextMenu());
  for (QAction* action : menu->actions()) {
    // Qt names its standard Paste action "edit-paste". Its connections are cut so that only the
    // filtered paste runs.
    if (action->objectName() != QLatin1String("edit-paste")) continue;
    action->disconnect();
    QObject::connect(action, &QAction::triggered, this, [this] { PasteText(ToQString(ClipboardText())); });
  }
  // exec blocks until the menu closes; the unique_ptr then deletes the menu.
  menu->exec(e->globalPos());
}

void TInspectorEdit::mousePressEvent(QMouseEvent* e) {
  // A press arriving while ClickForwarded is set is dropped and the flag cleared, so only one
  // press is dropped per setting.
  if (FInspector->ClickForwarded) {
    FInspector->ClickForwarded = false;
    return;
  }
  const bool hadFocus = FInspector->AnyFocused();
  QLineEdit::mousePressEvent(e);
  FInspector->ClosePopup();
  // A click from outside the inspector first focuses the inspector, then moves focus into the
  // edit.
  if (!hadFocus) {
    FInspector->setFocus();
    setFocus();
  }
}

void TInspectorEdit::mouseDoubleClickEvent(QMouseEvent* e) {
  // The edit's own double-click handling runs first, then the inspector's double-click action for
  // the row.
  QLineEdit::mouseDoubleClickEvent(e);
  FInspector->DoubleClickAction();
}

// ---------------------------------------------------------------- check box

TInspectorCheckBox::TInspectorCheckBox(TCustomInspector* Inspector) : QCheckBox(Inspector), FInspector(Inspector) {
  hide();
  // The box paints its own white background over the value cell.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
}

bool TInspectorCheckBox::event(QEvent* e) {
  return Guarded([&] { return QCheckBox::event(e); });
}

bool TInspectorCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void TInspectorCheckBox::nextCheckState() {
  // The base class toggles first, so isChecked already gives the new state.
  QCheckBox::nextCheckState();
  const int row = FInspector->CurrentRow();
  const std::string value = isChecked() ? "True" : "False";
  // The value may have changed behind the inspector: nothing to write when it
  // already matches the box.
  if (FInspector->ValueUnchanged(row, value)) return;
  // The edit's Editing flag is raised before SetValue, as in the popup's CloseUp.
  FInspector->Edit()->Editing = true;
  FInspector->SetValue(row, value);
  FInspector->Update();
}

// ---------------------------------------------------------------- button

TInspectorButton::TInspectorButton(TCustomInspector* Inspector) : QWidget(Inspector), FInspector(Inspector) {
  hide();
  // With NoFocus, a click on the button leaves keyboard focus on the editor.
  setFocusPolicy(Qt::NoFocus);
}

void TInspectorButton::SetButtonType(TButtonType Value) {
  if (Value == FButtonType) return;
  FButtonType = Value;
  update();
}

bool TInspectorButton::event(QEvent* e) {
  return Guarded([&] { return QWidget::event(e); });
}

void TInspectorButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const auto qc = [](TColor c) {
    const uint32_t rgb = uint32_t(ColorToRGB(c));
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
  };
  const int w = width(), h = height();
  p.fillRect(rect(), qc(clBtnFace));
  // When pressed, the button draws a flat shadow frame. Raised, it draws a bevel: light and
  // highlight on the top-left, black and shadow on the bottom-right.
  if (Pressed) {
    p.setPen(qc(clBtnShadow));
    p.drawRect(0, 0, w - 1, h - 1);
  } else {
    p.setPen(qc(cl3DLight));
    p.drawLine(0, 0, w - 2, 0);
    p.drawLine(0, 0, 0, h - 2);
    p.setPen(Qt::black);
    p.drawLine(w - 1, 0, w - 1, h - 1);
    p.drawLine(0, h - 1, w - 1, h - 1);
    p.setPen(qc(clBtnHighlight));
    p.drawLine(1, 1, w - 3, 1);
    p.drawLine(1, 1, 1, h - 3);
    p.setPen(qc(clBtnShadow));
    p.drawLine(w - 2, 1, w - 2, h - 2);
    p.drawLine(1, h - 2, w - 2, h - 2);
  }
  const QImage& glyph = Glyph(FButtonType);
  if (glyph.isNull()) return;
  // The glyph is centred and moves one pixel down and right when pressed. For example, an 8-pixel
  // glyph in a 16-pixel button sits at 4,4, or 5,5 when pressed.
  const int shift = Pressed ? 1 : 0;
  DrawMonoGlyph(p, (w - glyph.width()) / 2 + shift, (h - glyph.height()) / 2 + shift, glyph);
}

void TInspectorButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || FInspector->Designing()) return;
  // With the list open, a press closes it without accepting and does not capture. The release that
  // follows then does nothing.
  if (FInspector->Popup()->isVisible()) {
    FInspector->ClosePopup();
    if (FInspector->AnyFocused()) {
      FInspector->setFocus();
      FInspector->FocusEditor();
    }
  } else {
    Pressed = true;
    // FCaptured records that the press began on the button. Move and release act only while it is
    // set.
    FCaptured = true;
    update();
  }
  if (!FInspector->AnyFocused() && FInspector->isEnabled()) {
    FInspector->setFocus();
    FInspector->FocusEditor();
  }
  // The up-down button shows the drag cursor both on the widget and application-wide until
  // release.
  if (FButtonType == btUpDown) {
    setCursor(Screen->Cursors(crUpDown));
    Screen->SetCursor(crUpDown);
  }
}

void TInspectorButton::mouseMoveEvent(QMouseEvent* e) {
  if (!FCaptured) return;
  // Up-down stays pressed wherever the mouse goes. Other types look pressed only while the pointer
  // is over them, so a release outside does nothing.
  const bool pressed = FButtonType == btUpDown || rect().contains(e->position().toPoint());
  if (pressed != Pressed) {
    Pressed = pressed;
    update();
  }
  if (FButtonType == btUpDown) {
    // The step is the pointer's distance above the button's middle in pixels, positive upward; a
    // middle at 400 and a pointer at 390 give 10. It is sent on every move as an absolute
    // distance, not a change since the last move.
    const int middle = mapToGlobal(QPoint(0, height() / 2)).y();
    const int step = middle - int(e->globalPosition().y());
    FInspector->UpDownStep(FInspector->CurrentRow(), step);
  }
}

void TInspectorButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !FCaptured) return;
  FCaptured = false;
  unsetCursor();
  // The cursor is restored before the Pressed check, so a cancelled press restores it too.
  Screen->SetCursor(crDefault);
  if (!Pressed) return;
  Pressed = false;
  update();
  // Drop-down opens the list. Dialog runs the double-click action and refreshes only if it returns
  // true. Any other type applies the edit and refreshes.
  switch (FButtonType) {
    case btDropDown:
      FInspector->DropDown();
      break;
    case btDialog:
      if (FInspector->DoubleClickAction()) FInspector->Update();
      break;
    default:
      FInspector->ApplyEdit();
      FInspector->Update();
      break;
  }
}

void TInspectorButton::mouseDoubleClickEvent(QMouseEvent*) {
  // Clearing the press and capture makes the release after a double-click do nothing, because
  // overridden double-clicks do not pass through mousePressEvent.
  Pressed = false;
  FCaptured = false;
  update();
  // The list that the first click's release opened is closed again.
  if (FButtonType == btDropDown) FInspector->ClosePopup();
  if (FButtonType != btUpDown && FInspector->AnyFocused() && FInspector->isEnabled()) {
    FInspector->setFocus();
    FInspector->FocusEditor();
  }
}

// ---------------------------------------------------------------- popup

TInspectorPopup::TInspectorPopup(TCustomInspector* Inspector)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FInspector(Inspector) {
  setFocusPolicy(Qt::StrongFocus);
  // A parentless tool window, activated on show with strong focus, so it can take keys while open.
  setAttribute(Qt::WA_ShowWithoutActivating, false);
  FScrollBar = new QScrollBar(Qt::Vertical, this);
  FScrollBar->hide();
  FScrollBar->setFocusPolicy(Qt::NoFocus);
  // Moves of the scroll bar set the top row directly; the bar's own range keeps the value in
  // bounds.
  QObject::connect(FScrollBar, &QScrollBar::valueChanged, this, [this](int v) {
    FTopIndex = v;
    update();
  });
  hide();
}

// This counts the rows fitting inside the 1-pixel frame, at least 1. For example, height 130 and
// item height 16 give 8.
int TInspectorPopup::VisibleRows() const { return std::max(1, (height() - 2) / FItemHeight); }

bool TInspectorPopup::HasScrollBar() const { return FItems.Count() > VisibleRows(); }

int TInspectorPopup::TextWidth(const std::string& Text) const { return RowTextWidth(FFont, Text); }

void TInspectorPopup::resizeEvent(QResizeEvent*) {
  // resizeEvent is also called by SetItemIndex with no event, so the bar follows a new item count.
  // The range ends at count minus visible rows; 12 items and 8 rows give 0 to 4.
  const int sbw = qApp->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  FScrollBar->setGeometry(width() - 1 - sbw, 1, sbw, height() - 2);
  FScrollBar->setVisible(HasScrollBar());
  FScrollBar->setRange(0, std::max(0, FItems.Count() - VisibleRows()));
  FScrollBar->setPageStep(VisibleRows());
}

void TInspectorPopup::SetTopIndex(int Value) {
  // The value is clamped so scrolling never passes the last full page. For example, 12 items and 8
  // rows turn 7 into 4.
  Value = std::clamp(Value, 0, std::max(0, FItems.Count() - VisibleRows()));
  FTopIndex = Value;
  FScrollBar->setValue(Value);
  update();
}

void TInspectorPopup::SetItemIndex(int Value) {
  // Out-of-range indices, such as on an emptied list, become -1, meaning no pick.
  if (Value < -1 || Value >= FItems.Count()) Value = -1;
  FItemIndex = Value;
  resizeEvent(nullptr);
  // A pick above the view scrolls it to the top. A pick below the view makes it the last visible
  // row; for example, top 0, 8 rows and pick 10 give top 3.
  if (Value >= 0) {
    if (Value < FTopIndex) SetTopIndex(Value);
    else if (Value >= FTopIndex + VisibleRows()) SetTopIndex(Value - VisibleRows() + 1);
  } else {
    SetTopIndex(0);
  }
  update();
}

int TInspectorPopup::ItemAt(int Y) const {
  // With item height 16, y 1 to 16 is the top visible item. A y above the frame or past the last
  // item gives -1.
  const int i = FTopIndex + (Y - 1) / FItemHeight;
  return Y >= 1 && i < FItems.Count() ? i : -1;
}

void TInspectorPopup::CloseUp(bool Accept) {
  if (!isVisible()) return;
  // Hiding first makes a second CloseUp during the write return at once.
  hide();
  const bool picked = FItemIndex >= 0 && FItemIndex < FItems.Count();
  // Only an accepted pick is written, and only when it differs from the value
  // shown, so that setters acting as toggles are not applied by a mere close.
  if (Accept && picked) {
    const int row = FInspector->CurrentRow();
    const std::string text = FItems[FItemIndex];
    if (!FInspector->ValueUnchanged(row, text)) {
      FInspector->Edit()->Editing = true;
      FInspector->SetValue(row, text);
    }
  }
  if (FInspector->isVisible() && FInspector->isEnabled()) {
    FInspector->setFocus();
    FInspector->FocusEditor();
  }
  // The editors are placed again after the write, so they show the row's current value.
  FInspector->PlaceEditors();
}

void TInspectorPopup::HandleKey(int Key) {
  switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      CloseUp(true);
      return;
    case Qt::Key_Tab:
    case Qt::Key_Escape:
      CloseUp(false);
      return;
    case Qt::Key_Up:
      // Up from no pick selects the first item, and Down from -1 selects item 0. On an empty list,
      // Down and End give -1.
      SetItemIndex(std::max(0, FItemIndex - 1));
      return;
    case Qt::Key_Down:
      SetItemIndex(std::min(FItems.Count() - 1, FItemIndex + 1));
      return;
    case Qt::Key_Home:
      SetItemIndex(FItems.Count() > 0 ? 0 : -1);
      return;
    case Qt::Key_End:
      SetItemIndex(FItems.Count() - 1);
      return;
    case Qt::Key_PageUp:
      // Page moves go one less than a page, so the old pick stays in view. For example, 8 rows and
      // pick 10 give 3 on Page Up.
      SetItemIndex(std::max(0, FItemIndex - VisibleRows() + 1));
      return;
    case Qt::Key_PageDown:
      SetItemIndex(std::min(FItems.Count() - 1, std::max(0, FItemIndex) + VisibleRows() - 1));
      return;
    default:
      return;
  }
}

bool TInspectorPopup::event(QEvent* e) {
  return Guarded([&] { return QWidget::event(e); });
}

QImage TInspectorPopup::Render() {
  // The target is at least 1 x 1, so a popup with no size still renders.
  TQImageTarget target(std::max(1, width()), std::max(1, height()));
  {
    TCanvas canvas(&target);
    canvas.Brush().SetColor(clWindow);
    canvas.FillRect(Rect(0, 0, width(), height()));
    canvas.Pen().SetColor(clBlack);
    // With a clear brush, Rectangle draws only the black 1-pixel frame over the filled face.
    canvas.Brush().SetStyle(bsClear);
    canvas.Rectangle(0, 0, width(), height());
    const int right = width() - 1 - (HasScrollBar() ? FScrollBar->width() : 0);
    // Drawing stops at the last item or when a row would start below the frame's inner height.
    for (int i = FTopIndex; i < FItems.Count() && (i - FTopIndex) * FItemHeight < height() - 2; ++i) {
      const int top = 1 + (i - FTopIndex) * FItemHeight;
      const TRect r = Rect(1, top, right, top + FItemHeight);
      canvas.Font().Assign(FFont);
      canvas.Brush().SetStyle(bsSolid);
      canvas.Brush().SetColor(i == FItemIndex ? clHighlight : clWindow);
      canvas.Font().SetColor(i == FItemIndex ? clHighlightText : clWindowText);
      canvas.FillRect(r);
      // The inspector draws each item's content over the highlight fill, given the item index and
      // the inspector's current row.
      FInspector->DrawPopupItem(this, i, FInspector->CurrentRow(), canvas, r);
    }
  }
  return target.Image();
}

void TInspectorPopup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, Render());
}

void TInspectorPopup::keyPressEvent(QKeyEvent* e) { HandleKey(e->key()); }

void TInspectorPopup::mousePressEvent(QMouseEvent* e) {
  // A press picks an item but keeps the list open; the release decides.
  const int i = ItemAt(int(e->position().y()));
  if (i >= 0) SetItemIndex(i);
}

void TInspectorPopup::mouseMoveEvent(QMouseEvent* e) {
  // Dragging with the left button held moves the pick along with the pointer.
  if (!(e->buttons() & Qt::LeftButton)) return;
  const int i = ItemAt(int(e->position().y()));
  if (i >= 0) SetItemIndex(i);
}

void TInspectorPopup::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // A release inside the list accepts the pick. A release outside closes the list without writing.
  CloseUp(rect().contains(e->position().toPoint()));
}

void TInspectorPopup::wheelEvent(QWheelEvent* e) {
  // Each 120-unit wheel notch scrolls three rows, and a positive delta moves the top up. Integer
  // division drops partial notches, so a delta of 60 scrolls nothing.
  SetTopIndex(FTopIndex - e->angleDelta().y() / 120 * 3);
  e->accept();
}
