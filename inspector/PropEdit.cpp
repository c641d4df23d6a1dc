#include "PropEdit.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include "components/Services.h"
#include "PropList.h"
#include "io/TextUtils.h"

QFont FontToDialogFont(const TFont& Font) {
  // The dialog lists installed families only; Windows faces map to their stand-ins.
  QFont font(ResolveFontFamily(Font.Name(), Font.Pitch()));
  font.setPointSize(std::max(1, Font.Size()));
  const TFontStyles style = Font.Style();
  font.setBold(style.contains(fsBold));
  font.setItalic(style.contains(fsItalic));
  font.setUnderline(style.contains(fsUnderline));
  font.setStrikeOut(style.contains(fsStrikeOut));
  return font;
}

void DialogFontToFont(const QFont& Source, TFont& Font) {
  Font.SetName(FromQString(Source.family()));
  if (Source.pointSize() > 0) Font.SetSize(Source.pointSize());
  else if (Source.pixelSize() > 0) Font.SetHeight(-Source.pixelSize());
  TFontStyles style;
  if (Source.bold()) style.include(fsBold);
  if (Source.italic()) style.include(fsItalic);
  if (Source.underline()) style.include(fsUnderline);
  if (Source.strikeOut()) style.include(fsStrikeOut);
  Font.SetStyle(style);
}

QColor ColorToQColor(TColor Color) {
  const TColor rgb = ColorToRGB(Color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor QColorToColor(const QColor& Color) { return RGB(Color.red(), Color.green(), Color.blue()); }

bool EditFontProperty(TFont& Font) {
  QFontDialog dialog;
  dialog.setObjectName("FontDialog");
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  const QFont shown = FontToDialogFont(Font);
  dialog.setCurrentFont(shown);
  if (ExecuteModal(dialog) != mrOk) return false;
  // The dialog shows the installed stand-in of a face this system lacks; unless
  // the user picked another family, the stored face stays, so drawings keep theirs.
  const std::string face = Font.Name();
  const QFont chosen = dialog.currentFont();
  const QString family = chosen.family();
  DialogFontToFont(chosen, Font);
  if (family.compare(shown.family(), Qt::CaseInsensitive) == 0 ||
      family.compare(QFontInfo(shown).family(), Qt::CaseInsensitive) == 0)
    Font.SetName(face);
  return true;
}

bool EditColorProperty(TColor& Color) {
  QColorDialog dialog;
  dialog.setObjectName("ColorDialog");
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  dialog.setCurrentColor(ColorToQColor(Color));
  if (ExecuteModal(dialog) != mrOk) return false;
  Color = QColorToColor(dialog.currentColor());
  return true;
}

void CentreOnScreen(QWidget& Window) {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    Window.move(area.center() - QPoint(Window.width() / 2, Window.height() / 2));
  }
}

// ------------------------------------------------------------ editor classes

std::unique_ptr<TPropertyEditor> TPropertyEditorClassInfo::Create(TProperty* Property) const {
  if (!FCreate) throw EInvalidOperation("Cannot create an editor of the abstract class " + ClassName());
  return FCreate(Property);
}

const TClassInfo& TPropertyEditor::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TPropertyEditor>("TPropertyEditor", TObject::StaticClassInfo());
  return info;
}

const TClassInfo& TFontPropertyEditor::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TFontPropertyEditor>("TFontPropertyEditor", TPropertyEditor::StaticClassInfo());
  return info;
}

bool TFontPropertyEditor::Execute() {
  auto* font = Property ? dynamic_cast<TFont*>(Property->GetAsObject()) : nullptr;
  return font && EditFontProperty(*font);
}

const TClassInfo& TColorPropertyEditor::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TColorPropertyEditor>("TColorPropertyEditor", TPropertyEditor::StaticClassInfo());
  return info;
}

bool TColorPropertyEditor::Execute() {
  if (!Property) return false;
  TColor color = TColor(Property->GetAsOrdinal());
  if (!EditColorProperty(color)) return false;
  Property->SetAsOrdinal(color);
  return true;
}
