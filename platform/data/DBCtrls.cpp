/*
 * Builds TDBNavigator's ten tool buttons, each with a drawn glyph and a hint, and spreads them
 * across the widget's width. A click goes through BtnClick to the linked table's move or edit,
 * then to OnClick. The data link's DataSetChanged calls UpdateButtons, so which buttons are
 * enabled follows the table's position, state and ReadOnly flag. Exceptions from a click are
 * caught before they reach Qt and passed to the application's handler.
 */
#include "data/DBCtrls.h"

#include <QPainter>
#include <QPainterPath>

#include "components/Services.h"

namespace {

// Indexed by TNavigateBtn, so the order here must match the enum.
const char* const kHints[kNavigateButtonCount] = {"First record",  "Prior record",  "Next record", "Last record",
                                                  "Insert record", "Delete record", "Edit record", "Post edit",
                                                  "Cancel edit",   "Refresh data"};

// The glyph of each button, drawn on a 16 x 16 grid.
QIcon GlyphOf(TNavigateBtn Button, QColor Ink) {
  QPixmap glyph(16, 16);
  glyph.fill(Qt::transparent);
  QPainter p(&glyph);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Ink, 1.6));
  p.setBrush(Ink);
  // Draws a filled triangle with its tip at (tipX, 8) and a vertical base at baseX from y 3 to 13;
  // a tip left of its base points left, as nbPrior does with tip 4.5 and base 11.
  auto triangle = [&](double tipX, double baseX) {
    QPainterPath path;
    path.moveTo(tipX, 8);
    path.lineTo(baseX, 3);
    path.lineTo(baseX, 13);
    path.closeSubpath();
    p.drawPath(path);
  };
  switch (Button) {
    case nbFirst:
      p.drawLine(QPointF(4, 3), QPointF(4, 13));
      triangle(5.5, 12);
      break;
    case nbPrior:
      triangle(4.5, 11);
      break;
    case nbNext:
      triangle(11.5, 5);
      break;
    case nbLast:
      p.drawLine(QPointF(12, 3), QPointF(12, 13));
      triangle(10.5, 4);
      break;
    case nbInsert:
      p.setPen(QPen(Ink, 2.4));
      p.drawLine(8, 3, 8, 13);
      p.drawLine(3, 8, 13, 8);
      break;
    case nbDelete:
      p.setPen(QPen(Ink, 2.4));
      p.drawLine(3, 8, 13, 8);
      break;
    case nbEdit: {
      QPainterPath path;
      path.moveTo(8, 3);
      path.lineTo(3, 12);
      path.lineTo(13, 12);
      path.closeSubpath();
      p.setBrush(Qt::NoBrush);
      p.drawPath(path);
      break;
    }
    case nbPost:
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(Ink, 2.2));
      p.drawPolyline(QPolygonF({{3, 8}, {7, 12}, {13, 4}}));
      break;
    case nbCancel:
      p.setPen(QPen(Ink, 2.2));
      p.drawLine(4, 4, 12, 12);
      p.drawLine(12, 4, 4, 12);
      break;
    case nbRefresh: {
      p.setBrush(Qt::NoBrush);
      // Qt takes arc angles in sixteenths of a degree: the arc starts at 60 degrees and sweeps
      // 300, which leaves a gap at the top right where the arrowhead polygon sits.
      p.drawArc(QRectF(3, 3, 10, 10), 60 * 16, 300 * 16);
      p.setBrush(Ink);
      p.drawPolygon(QPolygonF({{10, 1}, {14, 4}, {10, 6}}));
      break;
    }
  }
  return QIcon(glyph);
}

}  // namespace

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent) {
  for (int i = 0; i < kNavigateButtonCount; ++i) {
    const auto button = static_cast<TNavigateBtn>(i);
    auto* b = new QToolButton(this);
    // Each glyph is drawn once, in one dark ink; QIcon derives the greyed look of a disabled
    // button from it.
    b->setIcon(GlyphOf(button, QColor(30, 30, 30)));
    b->setToolTip(kHints[i]);
    // With no focus, a click leaves keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    // The button is captured by value, so each lambda keeps its own TNavigateBtn.
    QObject::connect(b, &QToolButton::clicked, [this, button] {
      // An exception must not unwind through Qt: the default handler shows it.
      try {
        BtnClick(button);
      } catch (const std::exception& e) {
        // Without an Application object, the exception is dropped here.
        if (Application) Application->HandleException(e);
      }
    });
    FButtons[i] = b;
  }
  // At the default 240 pixels, LayoutButtons gives each of the ten buttons 24.
  resize(240, 25);
  LayoutButtons();
  UpdateButtons();
}

TDBNavigator::~TDBNavigator() = default;

void TDBNavigator::SetVisibleButtons(TNavButtonSet Value) {
  FVisibleButtons = Value;
  LayoutButtons();
}

void TDBNavigator::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  LayoutButtons();
}

void TDBNavigator::LayoutButtons() {
  int shown = 0;
  for (int i = 0; i < kNavigateButtonCount; ++i) shown += FVisibleButtons.Contains(TNavigateBtn(i)) ? 1 : 0;
  // With no button visible, the geometry is left as it was and no division by zero occurs.
  if (shown == 0) return;
  // The buttons share the width; the leftover pixels go to the first ones.
  const int each = width() / shown, extra = width() % shown;
  int x = 0, k = 0;
  for (int i = 0; i < kNavigateButtonCount; ++i) {
    QToolButton* b = FButtons[i];
    b->setVisible(FVisibleButtons.Contains(TNavigateBtn(i)));
    // isVisibleTo(this) is used rather than isVisible, so the layout also works while the
    // navigator itself is hidden.
    if (!b->isVisibleTo(this)) continue;
    const int w = each + (k++ < extra ? 1 : 0);
    b->setGeometry(x, 0, w, height());
    x += w;
  }
}

void TDBNavigator::UpdateButtons() {
  // Every use of table sits behind active, so the table is read only while the link reports an
  // active data set.
  TTable* table = FLink.DataSet();
  const bool active = FLink.Active();
  const bool canModify = active && table->CanModify();
  const bool editing = FLink.Editing();
  // First and Prior stay enabled until a move backwards finds no record (Bof); Next and Last
  // follow Eof the same way.
  const bool up = active && !table->Bof();
  const bool down = active && !table->Eof();
  FButtons[nbFirst]->setEnabled(up);
  FButtons[nbPrior]->setEnabled(up);
  FButtons[nbNext]->setEnabled(down);
  FButtons[nbLast]->setEnabled(down);
  FButtons[nbInsert]->setEnabled(canModify);
  // Delete needs a record; Edit is offered only outside editing; Post and Cancel only during it.
  FButtons[nbDelete]->setEnabled(canModify && !table->IsEmpty());
  FButtons[nbEdit]->setEnabled(canModify && !editing);
  FButtons[nbPost]->setEnabled(canModify && editing);
  FButtons[nbCancel]->setEnabled(canModify && editing);
  FButtons[nbRefresh]->setEnabled(canModify);
}

void TDBNavigator::BtnClick(TNavigateBtn Button) {
  TTable* table = FLink.DataSet();
  // With no data set linked, nothing happens and OnClick is not called.
  if (!table) return;
  switch (Button) {
    case nbFirst:
      table->First();
      break;
    case nbPrior:
      table->Prior();
      break;
    case nbNext:
      table->Next();
      break;
    case nbLast:
      table->Last();
      break;
    case nbInsert:
      table->Insert();
      break;
    case nbDelete:
      // Any answer other than Cancel deletes; with ConfirmDelete off, no dialog is shown.
      if (!ConfirmDelete || MessageDlg("Delete record?", mtConfirmation, mbOKCancel, 0) != mrCancel) table->Delete();
      break;
    case nbEdit:
      table->Edit();
      break;
    case nbPost:
      table->Post();
      break;
    case nbCancel:
      table->Cancel();
      break;
    case nbRefresh:
      table->Refresh();
      break;
  }
  // Reached only when the action did not throw: an exception skips OnClick and goes to the
  // button's handler, or to whoever called BtnClick.
  if (OnClick) OnClick(this, Button);
}
