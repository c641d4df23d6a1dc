// The inspector control's keyboard and mouse: moving between rows and out of them,
// the splitter's drag, the wheel and the size.
#include "InspCtrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>

#include "InspEditors.h"
#include "components/Services.h"

using namespace insp_detail;

// ---------------------------------------------------------------- keyboard

bool TCustomInspector::ChildKey(int Key, Qt::KeyboardModifiers Modifiers) {
  if (Designing()) return false;
  if (FPopup->isVisible()) {
    FPopup->HandleKey(Key);
    return true;
  }
  const bool alt = Modifiers & Qt::AltModifier;
  const bool ctrl = Modifiers & Qt::ControlModifier;
  const int row = FCurrentRow;
  const bool valid = row >= 0 && row < int(FItems.size());
  switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (alt) {
        if (valid && GetButtonType(row) == btDropDown) DropDown();
        return true;
      }
      if (ctrl) {
        if (valid && GetButtonType(row) == btDialog) DoubleClickAction();
        return true;
      }
      FEdit->setModified(true);
      ApplyEdit();
      Update();
      FEdit->setModified(false);
      return true;
    case Qt::Key_Down:
      if (alt) {
        if (valid && GetButtonType(row) == btDropDown) DropDown();
        return true;
      }
      if (FItemIndex < int(FItems.size()) - 1) SetItemIndex(FItemIndex + 1);
      return true;
    case Qt::Key_Up:
      if (FItemIndex > 0) SetItemIndex(FItemIndex - 1);
      return true;
    case Qt::Key_Escape:
      RevertEdit();
      Update();
      return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (alt || ctrl || !valid) return false;
      if (!LeaveRowByTab()) return true;
      return Key == Qt::Key_Backtab && FocusBeforeControl();
    default:
      return false;
  }
}

bool TCustomInspector::LeaveRowByTab() {
  // Tab leaves the row as a click elsewhere does, so the typed text is checked on
  // the way out; a refused one is reported, the row shows its stored value again
  // and the keyboard stays on it, since a row that looks changed but is not misleads.
  if (!FEdit->isModified()) return true;
  try {
    ApplyEdit();
  } catch (const std::exception& ex) {
    if (Application) Application->HandleException(ex);
    RevertEdit();
    FocusEditor();
    return false;
  }
  Update();
  return true;
}

bool TCustomInspector::FocusBeforeControl() {
  // Shift+Tab from an editor would reach the control itself, which hands the
  // keyboard straight back to the editor: it goes to what comes before the control.
  for (QWidget* w = previousInFocusChain(); w && w != this; w = w->previousInFocusChain()) {
    if (isAncestorOf(w) || w->window() != window() || !w->isVisible() || !w->isEnabled() ||
        !(w->focusPolicy() & Qt::TabFocus))
      continue;
    w->setFocus(Qt::BacktabFocusReason);
    return true;
  }
  return false;
}

void TCustomInspector::keyPressEvent(QKeyEvent* e) {
  if (ChildKey(e->key(), e->modifiers())) return;
  const int rows = int(FItems.size());
  if (rows == 0) return;
  const int page = std::max(1, VisibleRows());
  switch (e->key()) {
    case Qt::Key_Home:
      SetItemIndex(0);
      break;
    case Qt::Key_End:
      SetItemIndex(rows - 1);
      break;
    case Qt::Key_PageUp:
      SetItemIndex(std::max(0, FItemIndex - page + 1));
      break;
    case Qt::Key_PageDown:
      SetItemIndex(std::min(rows - 1, std::max(0, FItemIndex) + page - 1));
      break;
    default:
      // No incremental search: letters and digits do not move the selection.
      break;
  }
}

bool TCustomInspector::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress &&
      (watched == FEdit || watched == FCheckBox || watched == FButton)) {
    auto* k = static_cast<QKeyEvent*>(e);
    try {
      return ChildKey(k->key(), k->modifiers());
    } catch (const std::exception& ex) {
      if (Application) Application->HandleException(ex);
      return true;
    }
  }
  // Focus moving to anything but the list closes it; so does a press elsewhere.
  if (FPopup->isVisible()) {
    if (e->type() == QEvent::FocusIn && watched != FPopup && watched->isWidgetType()) {
      FPopup->CloseUp(false);
    } else if (e->type() == QEvent::ApplicationDeactivate) {
      FPopup->CloseUp(false);
    } else if (e->type() == QEvent::MouseButtonPress && watched->isWidgetType() && watched != FPopup &&
               !FPopup->isAncestorOf(static_cast<QWidget*>(watched)) && watched != FButton) {
      FPopup->CloseUp(false);
    }
  }
  return TControl::eventFilter(watched, e);
}

void TCustomInspector::focusInEvent(QFocusEvent* e) {
  TControl::focusInEvent(e);
  if (FEdit->isVisible() && FEdit->isEnabled()) FEdit->setFocus();
  else if (FCheckBox->isVisible() && FCheckBox->isEnabled()) FCheckBox->setFocus();
  FocusEditor();
}

void TCustomInspector::changeEvent(QEvent* e) {
  TControl::changeEvent(e);
}

void TCustomInspector::showEvent(QShowEvent* e) {
  TControl::showEvent(e);
  if (FPopup->isVisible()) FPopup->hide();
  FullRepaint = true;
}

void TCustomInspector::hideEvent(QHideEvent* e) {
  TControl::hideEvent(e);
  if (FPopup->isVisible()) FPopup->hide();
  FullRepaint = true;
}

// ---------------------------------------------------------------- mouse

void TCustomInspector::DrawXorLine() {
  // The line lives on the control's surface until drawn again; the paint handler
  // lays it over the rows while it is shown.
  FXorShown = !FXorShown;
  update(ToWidget(Rect(FSplitterDragX - 1, 0, FSplitterDragX + 2, ClientHeight())));
}

void TCustomInspector::TrackRow(int Y) {
  const int rows = int(FItems.size());
  if (rows == 0) return;
  int row;
  if (Y >= 0 && Y < ClientHeight()) {
    row = ItemAtY(Y);
    if (row < 0) row = rows - 1;
  } else {
    const int lastVisibleBottom = std::max(1, VisibleRows()) * FItemHeight;
    row = Y >= lastVisibleBottom ? FItemIndex + 1 : FItemIndex - 1;
  }
  SetItemIndex(std::clamp(row, 0, rows - 1));
}

void TCustomInspector::MouseDown(TMouseButton Button, TShiftState Shift, int WX, int WY) {
  // A forwarded press that the editor passed back up is not a new press here.
  if (FForwardingClick) return;
  if (Designing()) {
    TControl::MouseDown(Button, Shift, WX, WY);
    return;
  }
  // The rows and the splitter work in client coordinates; the events keep the control's.
  const int X = WX - BorderWidth(), Y = WY - BorderWidth();
  if (Button == mbRight) {
    const int row = ItemAtY(Y);
    if (row >= 0) SetItemIndex(row);
    TControl::MouseDown(Button, Shift, WX, WY);
    return;
  }
  if (Button != mbLeft) return TControl::MouseDown(Button, Shift, WX, WY);
  if (Shift.Contains(ssDouble)) {
    if (X < FSplitter) ToggleExpand();
    TControl::MouseDown(Button, Shift, WX, WY);
    return;
  }
  if (FPopup->isVisible()) FPopup->CloseUp(false);
  if (FEdit->isVisible() && FEdit->isEnabled()) FEdit->setFocus();
  else if (FCheckBox->isVisible() && FCheckBox->isEnabled()) FCheckBox->setFocus();
  FocusEditor();
  if (std::abs(X - FSplitter) <= 2) {
    FMouseMode = 2;
    FSplitterDragX = X;
    DrawXorLine();
  } else {
    TrackRow(Y);
    const int row = FItemIndex;
    const int level = row >= 0 ? GetLevel(row) : 0;
    const int indent = GetIndent();
    if (row >= 0 && GetExpandState(row) != esNone && level * indent <= X && X <= (level + 1) * indent + 2)
      ToggleExpand();
    else
      FMouseMode = 1;
  }
  TControl::MouseDown(Button, Shift, WX, WY);
}

void TCustomInspector::MouseMove(TShiftState Shift, int WX, int WY) {
  const int X = WX - BorderWidth(), Y = WY - BorderWidth();
  if (!Designing()) {
    if (FMouseMode == 0) setCursor(std::abs(X - FSplitter) <= 2 ? Qt::SplitHCursor : Qt::ArrowCursor);
    if (FMouseMode == 1) {
      TrackRow(Y);
    } else if (FMouseMode == 2) {
      DrawXorLine();
      FSplitterDragX = std::clamp(X, kMinSplitter, ClientWidth() - kSplitterRightGap);
      DrawXorLine();
    }
  }
  TControl::MouseMove(Shift, WX, WY);
}

void TCustomInspector::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TControl::MouseUp(Button, Shift, X, Y);
  if (Designing() || Button != mbLeft) return;
  if (FMouseMode == 2) {
    DrawXorLine();
    SetSplitter(FSplitterDragX);
  }
  FMouseMode = 0;
  // A release over the editor that appeared under the pointer reaches the editor,
  // so that the click places the caret or toggles the box.
  const QPoint p(X, Y);
  QWidget* target = nullptr;
  if (FEdit->isVisible() && FEdit->geometry().contains(p)) target = FEdit;
  else if (FCheckBox->isVisible() && FCheckBox->geometry().contains(p)) target = FCheckBox;
  // An editor that leaves the click unhandled passes it back up here: forward once.
  if (target && !FForwardingClick) {
    FForwardingClick = true;
    struct TReset {
      bool& Flag;
      ~TReset() { Flag = false; }
    } reset{FForwardingClick};
    ClickForwarded = true;
    const QPointF local = target->mapFrom(this, QPointF(p));
    const QPointF global = mapToGlobal(QPointF(p));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    ClickForwarded = false;
  }
}

void TCustomInspector::wheelEvent(QWheelEvent* e) {
  const int steps = e->angleDelta().y() / 120;
  if (steps != 0) SetTopIndex(FTopIndex - steps * 3);
  if (FPopup->isVisible()) FPopup->hide();
  PlaceEditors();
  update();
  e->accept();
}

void TCustomInspector::BoundsChanged() {
  TControl::BoundsChanged();
  UpdateScrollBar();
  // Re-applies the splitter to the new width.
  const int s = FSplitter;
  FSplitter = -1;
  SetSplitter(s);
  FSplitter = s;
  FEdit->resize(ClientWidth(), FEdit->height());
  FullRepaint = true;
  Update();
}
