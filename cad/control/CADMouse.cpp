// The mouse tools' shared pieces: the coordinate and measurement read-outs,
// hover tracking, cursor confinement, the XOR outline helpers, the text dialog of
// a new text shape, and the resize of a shape or group by one of its handles.
#include <cmath>
#include <functional>
#include <limits>

#include "control/CADMouse.h"
#include "control/ShapeTree.h"
#include "document/StreamHelpers.h"
#include "shapes/Rectangle.h"
#include "components/Services.h"
#include "dialogs/StrsEdit.h"
#include "shapes/TextShape.h"

using cadmouse::IsKindOf;

void TMyCAD::ShowXYText(int X, int Y) {
  if (!FLabelXY) return;
  const TPoint q = ToXYMode(Point(X, Y));
  FLabelXY->SetCaption("(" + std::to_string(q.X) + "," + std::to_string(q.Y) + ")");
}

void TMyCAD::ShowValueText(const std::string& Text) {
  if (FLabelValue) FLabelValue->SetCaption(Text);
}

void TMyCAD::UpdateHover(TMyShape* Shape, bool Found, TPoint P) {
  // The new shape is announced before the old one is left.
  if (Found && Shape != HoverShape && OnMouseEnterShape) OnMouseEnterShape(Shape);
  if (HoverShape && HoverShape != Shape && OnMouseLeaveShape) OnMouseLeaveShape(HoverShape);
  HoverShape = Shape;
  if (Shape && ShowHint() && Hint() != Shape->Caption()) {
    SetHint(Shape->Caption());
    ActivateHint(ClientToScreen(P));
  }
}

void TMyCAD::ClipCursorToRect(const TRect& Rect, int InsetRight, bool HideCursor, int InsetBottom) {
  if (HideCursor) SetCursor(crNone);
  // Rect carries the width and height in its right and bottom fields.
  const TRect r = ::Rect(Rect.Left, Rect.Top, Rect.Left + Rect.Right - InsetRight, Rect.Top + Rect.Bottom - InsetBottom);
  ClipCursor(&r);
}

void TMyCAD::ReleaseCursorClip() {
  ClipCursor(nullptr);
  if (FMouseEffect) SetCursor(crCross);
}

void TMyCAD::SetRubberBandCanvas() {
  TCanvas& c = Canvas();
  c.Pen().SetWidth(1);
  c.Pen().SetStyle(psDot);
  const int64_t colour = (static_cast<int64_t>(FPen->Color()) + 0xFFFFFF) / 2;
  c.Pen().SetColor(static_cast<TColor>(colour));
  c.Pen().SetMode(pmXor);
  c.Brush().SetStyle(bsClear);
}

void TMyCAD::DrawDragOutline(TCanvas& ACanvas, TMyShape* Shape, TPoint P1, TPoint P2) {
  if (Shape && !Shape->Locked()) Shape->DrawDragOutline(ACanvas, P1, P2);
}

void TMyCAD::DrawRotateOutlineTree(TCanvas& ACanvas, TMyShape* Shape, double Angle, TMyPoint ACentre) {
  // A group has no outline of its own: its members show the turn.
  WalkShapeTree(*this, Shape, TTreeOrder::GroupFirst, [&](TMyShape* s) {
    if (s->Children.empty() && !s->Locked()) s->DrawRotateOutline(ACanvas, ACentre, Angle);
  });
}

void TMyCAD::AskTextLines(TMyShape*& Shape) {
  auto* text = dynamic_cast<TMyText*>(Shape);
  if (!text) return;
  // Made without an owner and freed when this returns, whatever the answer.
  TfrmStrings form;
  if (ExecuteModal(form) == mrOk) text->Lines()->Assign(form.GetStrings());
}

void TMyCAD::NormalizeTextBox(TMyShape*& Shape) {
  if (!IsKindOf(Shape, "TMyText") || Shape->GetPointCount() < 4) return;
  const TMyRect b = GetShapesBounds(TArrMyShape{Shape});
  Shape->Points[0] = TMyPoint{b.Left, b.Top};
  Shape->Points[1] = TMyPoint{b.Right, b.Top};
  Shape->Points[2] = TMyPoint{b.Right, b.Bottom};
  Shape->Points[3] = TMyPoint{b.Left, b.Bottom};
}

void TMyCAD::ResizeShapeByHandle(TMyShape* Shape, TMyPoint From, TMyPoint To) {
  if (!Shape || Shape->Locked() || !Shape->ResizeEnable()) return;
  try {
    if (IsKindOf(Shape, "TMyGroup") || IsKindOf(Shape, "TMyCombine")) {
      // The corner that stays where it is while the opposite handle is dragged.
      static constexpr int kFixed[8] = {2, 3, 0, 1, 2, 3, 0, 1};
      const int h = Shape->HandleIndex;
      const int c = (h >= 0 && h < 8) ? kFixed[h] : 0;
      const float a = Shape->Angle();
      TMyPoint f;
      Shape->SetAngle(-a);
      Shape->GetPoint(c, f);
      Shape->SetAngle(a);
      TMyPoint c1, c2;
      Shape->GetCentre(c1);
      const double w1 = Shape->GetUnrotatedWidth(), h1 = Shape->GetUnrotatedHeight();
      // The group's own resize only measures the new size; the members follow by scaling.
      Shape->ResizeByHandle(From, To);
      Shape->GetCentre(c2);
      const double w2 = Shape->GetUnrotatedWidth(), h2 = Shape->GetUnrotatedHeight();
      Shape->ResizeByHandle(To, From);
      // A flat group has no extent to scale along that axis: it keeps it.
      const double sx = (w1 != 0 && std::isfinite(w2 / w1)) ? w2 / w1 : 1.0;
      const double sy = (h1 != 0 && std::isfinite(h2 / h1)) ? h2 / h1 : 1.0;
      WalkShapeTree(*this, Shape, TTreeOrder::MembersFirst, [&](TMyShape* s) {
        if (!s->Locked() && s->ResizeEnable()) s->ScaleBy(f, c1, sx, sy, c2);
      });
      return;
    }

    // Any other shape resizes itself; only its Info position is carried along.
    const float a = Shape->Angle();
    Shape->SetAngle(-a);
    TMyPoint c1, c2;
    Shape->GetCentre(c1);
    const double w1 = Shape->GetUnrotatedWidth(), h1 = Shape->GetUnrotatedHeight();
    const TMyRect b1 = GetShapesBounds(TArrMyShape{Shape});
    Shape->SetAngle(a);
    Shape->ResizeByHandle(From, To);
    Shape->GetCentre(c2);
    Shape->SetAngle(-a);
    TMyRect b2 = GetShapesBounds(TArrMyShape{Shape});
    if (a != 0) OffsetMyRect(b2, static_cast<long double>(c2.X) - c1.X, static_cast<long double>(c2.Y) - c1.Y);
    // The sides that did not move anchor the Info text; later matches win.
    double x0 = b1.Left, y0 = b1.Top;
    if (b1.Left == b2.Left) x0 = b1.Left;
    if (b1.Top == b2.Top) y0 = b1.Top;
    if (b1.Right == b2.Right) x0 = b1.Right;
    if (b1.Bottom == b2.Bottom) y0 = b1.Bottom;
    Shape->SetAngle(a);
    const double w2 = Shape->GetUnrotatedWidth(), h2 = Shape->GetUnrotatedHeight();
    TMyPoint info;
    RotateMyPoint(Shape->InfoPos, c1, info, -a);
    if (w1 != 0) info.X = static_cast<float>(x0 + (info.X - x0) * w2 / w1);
    if (h1 != 0) info.Y = static_cast<float>(y0 + (info.Y - y0) * h2 / h1);
    RotateMyPoint(info, c1, Shape->InfoPos, a);
  } catch (...) {
    // The shape keeps whatever state it reached; a failed resize never ends the drag.
  }
}
