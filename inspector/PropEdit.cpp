/*
 * Converts between the framework's font and colour types and Qt's QFont and QColor, and runs Qt's
 * non-native font and colour dialogs modally through ExecuteModal. The two property editors sit on
 * top of these conversions. Each editor reads the property's current value and sets up a
 * TEditedInstanceWatch over the components behind the property. It then runs the dialog on a copy
 * and writes back only when the user confirmed and no watched component was freed meanwhile. The
 * font path merges back only what the user changed from what the dialog first offered, so the
 * face, size and styles left alone keep their stored values.
 */
#include "PropEdit.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "components/Services.h"
#include "PropList.h"
#include "io/TextUtils.h"

QFont FontToDialogFont(const TFont& Font) {
  // The dialog lists installed families only; Windows faces map to their stand-ins.
  QFont font(ResolveFontFamily(Font.Name(), Font.Pitch()));
  // QFont only accepts positive point sizes, so a stored Size of 0 or below opens the dialog at 1
  // point.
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
  // A QFont sized in pixels reports pointSize -1; its pixel size is then stored as a negative
  // Height, e.g. pixelSize 13 becomes Height -13. If the font has neither size, the size is left
  // untouched.
  if (Source.pointSize() > 0) Font.SetSize(Source.pointSize());
  else if (Source.pixelSize() > 0) Font.SetHeight(-Source.pixelSize());
  // The style set is built from nothing, so a style that Source lacks is cleared rather than kept
  // from Font.
  TFontStyles style;
  if (Source.bold()) style.include(fsBold);
  if (Source.italic()) style.include(fsItalic);
  if (Source.underline()) style.include(fsUnderline);
  if (Source.strikeOut()) style.include(fsStrikeOut);
  Font.SetStyle(style);
}

QColor ColorToQColor(TColor Color) {
  // ColorToRGB turns a system colour into its current RGB value before the channels are split; no
  // alpha is carried.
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
  // What the dialog offers at first: it shows the installed stand-in of a face
  // this system lacks and picks one of that family's styles, which may differ
  // (an "Oblique" reads as italic). Only what the user changed from this goes back.
  const QFont offered = dialog.currentFont();
  // Cancel, or any result other than mrOk, leaves Font untouched and returns false.
  if (ExecuteModal(dialog) != mrOk) return false;
  const QFont chosen = dialog.currentFont();
  TFont result;
  // The copy keeps every attribute the dialog does not cover; DialogFontToFont then overwrites
  // only the face, size and styles.
  result.Assign(Font);
  DialogFontToFont(chosen, result);
  // The family counts as unchanged if it matches what the dialog offered, the requested family, or
  // the family Qt actually resolved for it. In that case the original name is restored, so a face
  // missing on this system is not replaced by the installed one.
  const bool sameFamily = chosen.family().compare(offered.family(), Qt::CaseInsensitive) == 0 ||
                          chosen.family().compare(shown.family(), Qt::CaseInsensitive) == 0 ||
                          chosen.family().compare(QFontInfo(shown).family(), Qt::CaseInsensitive) == 0;
  if (sameFamily) result.SetName(Font.Name());
  if (chosen.pointSize() == offered.pointSize() && chosen.pixelSize() == offered.pixelSize()) {
    // Unchanged size: the stored height stays exact (a size read back in points
    // may round a pixel height).
    result.SetHeight(Font.Height());
  }
  TFontStyles style = result.Style();
  // Reverts a style to Font's own value unless the user toggled it. For example, Font is not
  // italic but the family only offers an Oblique style, so offered.italic() is true; if the user
  // leaves it, chosen matches offered and italic is excluded again.
  const auto keep = [&](TFontStyle s, bool offeredHas, bool chosenHas) {
    if (offeredHas != chosenHas) return;
    if (Font.Style().contains(s)) style.include(s);
    else style.exclude(s);
  };
  keep(fsBold, offered.bold(), chosen.bold());
  keep(fsItalic, offered.italic(), chosen.italic());
  keep(fsUnderline, offered.underline(), chosen.underline());
  keep(fsStrikeOut, offered.strikeOut(), chosen.strikeOut());
  result.SetStyle(style);
  // Nothing changed: the font stays as it is, down to a logical font it holds.
  if (result.Name() == Font.Name() && result.Height() == Font.Height() && result.Style() == Font.Style()) return true;
  Font.Assign(result);
  return true;
}

bool EditColorProperty(TColor& Color) {
  QColorDialog dialog;
  dialog.setObjectName("ColorDialog");
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  dialog.setCurrentColor(ColorToQColor(Color));
  if (ExecuteModal(dialog) != mrOk) return false;
  // Even an unchanged pick stores the resolved RGB, so a system colour is replaced by its current
  // plain value.
  Color = QColorToColor(dialog.currentColor());
  return true;
}

void CentreOnScreen(QWidget& Window) {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Centres by the window's current size within the primary screen's available area; without a
    // primary screen the window stays where it is.
    Window.move(area.center() - QPoint(Window.width() / 2, Window.height() / 2));
  }
}

// ------------------------------------------------------------ editor classes

TEditedInstanceWatch::TEditedInstanceWatch(const TProperty* Property) {
  // Non-components are skipped, and so is any component already listed. Each component is
  // therefore registered once, and a removal erases exactly one entry.
  const auto watch = [this](TObject* object) {
    auto* component = dynamic_cast<TComponent*>(object);
    if (!component || std::find(FWatched.begin(), FWatched.end(), component) != FWatched.end()) return;
    FWatched.push_back(component);
    component->FreeNotification(this);
  };
  // Walks from the edited property up through its parents, watching each level's instance, its
  // root and the instance of the list that owns it.
  for (const TProperty* p = Property; p; p = p->Parent()) {
    watch(p->Instance());
    watch(p->Root());
    if (p->OwnerList()) watch(p->OwnerList()->Instance());
  }
}

TEditedInstanceWatch::~TEditedInstanceWatch() {
  // Unregisters from every component still alive, so none of them notifies this object after it is
  // destroyed.
  for (TComponent* c : FWatched) c->RemoveFreeNotification(this);
}

void TEditedInstanceWatch::Notification(TComponent* AComponent, TOperation Operation) {
  // Only the removal of a watched component sets FGone. Erasing the entry keeps the destructor
  // from unregistering from a freed object.
  if (Operation == opRemove) {
    const auto it = std::find(FWatched.begin(), FWatched.end(), AComponent);
    if (it != FWatched.end()) {
      FWatched.erase(it);
      FGone = true;
    }
  }
  TComponent::Notification(AComponent, Operation);
}

std::unique_ptr<TPropertyEditor> TPropertyEditorClassInfo::Create(TProperty* Property) const {
  // A null FCreate marks the abstract base class, which EditorClassOf is not used for.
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
  // A property that is not object-typed, or that holds no object, returns false without opening a
  // dialog.
  auto* font = Property ? dynamic_cast<TFont*>(Property->GetAsObject()) : nullptr;
  if (!font) return false;
  // The watch is made before the dialog opens, so any free that happens while the dialog runs is
  // seen.
  const TEditedInstanceWatch watch(Property);
  TFont edited;
  edited.Assign(*font);
  // If a watched component was freed, the font pointer may refer to a freed object, so nothing is
  // written.
  if (!EditFontProperty(edited) || watch.Gone()) return false;
  // Assigns only on a real change in name, height or style; otherwise the property's font object
  // is left as it is.
  if (edited.Name() != font->Name() || edited.Height() != font->Height() || !(edited.Style() == font->Style()))
    font->Assign(edited);
  return true;
}

const TClassInfo& TColorPropertyEditor::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfo::Derive<TColorPropertyEditor>("TColorPropertyEditor", TPropertyEditor::StaticClassInfo());
  return info;
}

bool TColorPropertyEditor::Execute() {
  if (!Property) return false;
  const TEditedInstanceWatch watch(Property);
  TColor color = TColor(Property->GetAsOrdinal());
  if (!EditColorProperty(color) || watch.Gone()) return false;
  // Writes through SetAsOrdinal, so the property's setter, or a custom property's text setter,
  // receives the new colour.
  Property->SetAsOrdinal(color);
  return true;
}
