// The in-place editors of the inspector control: the edit field and the check
// box over the value cell, the button at the right end of the current row, and the
// drop-down list of values. None holds row data; each asks its inspector.
#pragma once

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QWidget>
#include <string>

#include "io/Classes.h"
#include "InspCtrl.h"

class QScrollBar;

class TInspectorEdit : public QLineEdit {
 public:
  explicit TInspectorEdit(TCustomInspector* Inspector);
  // Set when the next text change comes from the user; cleared after each change.
  bool Editing = false;

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  // The row's character check (ValidateChar) with its beep on refusal.
  bool Validate(char& Key);
  // Inserts the characters of Text that the row's check lets in.
  void PasteText(const QString& Text);
  // The characters of Text that the row's check lets in (or changes them into).
  std::string FilteredText(const QString& Text);

  TCustomInspector* FInspector;
};

class TInspectorCheckBox : public QCheckBox {
 public:
  explicit TInspectorCheckBox(TCustomInspector* Inspector);

 protected:
  bool event(QEvent* e) override;
  // The whole value cell is the box, as a click anywhere in it toggles.
  bool hitButton(const QPoint& pos) const override;
  void nextCheckState() override;

 private:
  TCustomInspector* FInspector;
};

class TInspectorButton : public QWidget {
 public:
  explicit TInspectorButton(TCustomInspector* Inspector);
  bool Pressed = false;
  TButtonType ButtonType() const { return FButtonType; }
  void SetButtonType(TButtonType Value);
  // The 8 x 8 glyph of a button type (black on white); null for btNone.
  static const QImage& Glyph(TButtonType Type);

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  TCustomInspector* FInspector;
  TButtonType FButtonType = btNone;
  bool FCaptured = false;
};

// The drop-down list: a frameless top-level window over the inspector's row.
class TInspectorPopup : public QWidget {
 public:
  explicit TInspectorPopup(TCustomInspector* Inspector);
  TStringList& Items() { return FItems; }
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value) { FItemHeight = Value > 0 ? Value : 1; }
  int TopIndex() const { return FTopIndex; }
  bool Sorted() const { return FItems.Sorted(); }
  void SetSorted(bool Value) { FItems.SetSorted(Value); }
  // The rows shown at once.
  int VisibleRows() const;
  bool HasScrollBar() const;
  int TextWidth(const std::string& Text) const;
  TFont& Font() { return FFont; }
  // Hides the list; with accept the pick counts as the user's edit.
  void CloseUp(bool Accept);
  // A key while the list is open: Enter accepts, Tab and Esc close, others move.
  void HandleKey(int Key);
  // Renders the visible items (the paint handler's work, open for tests).
  QImage Render();

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void SetTopIndex(int Value);
  int ItemAt(int Y) const;
  TCustomInspector* FInspector;
  TStringList FItems;
  TFont FFont;
  int FItemIndex = -1;
  int FItemHeight = 16;
  int FTopIndex = 0;
  QScrollBar* FScrollBar;
};

// Shared drawing helpers of the inspector units.
namespace insp_detail {
// Text in one line, vertically centred in R from x, cut with an ellipsis at the
// end, ampersands shown as they are.
void DrawRowText(TCanvas& Canvas, const TRect& R, int X, const std::string& Text);
// The extent of a text in a font, as DrawRowText measures it.
int RowTextWidth(const TFont& Font, const std::string& Text);
// The system's menu-check box size.
constexpr int kCheckSize = 13;
void DrawCheckFrame(TCanvas& Canvas, int X, int Y, bool Checked);
// Paints the glyph's black pixels onto the canvas (AND with the face).
void DrawMonoGlyph(QPainter& Painter, int X, int Y, const QImage& Glyph);
// The id under which the up-down drag cursor is registered.
constexpr TCursor crUpDown = 1;
void RegisterUpDownCursor();
QImage MakeExpandGlyph(bool Expanded);
}  // namespace insp_detail
