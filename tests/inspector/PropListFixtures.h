// Sample classes for the property model tests: one published property of every
// kind the model converts, a component reference, an event and a root whose class
// publishes handlers.
#pragma once

#include <memory>
#include <string>

#include "components/Components.h"
#include "components/Controls.h"
#include "components/Cursors.h"
#include "graphics/Graphics.h"
#include "types/TypInfo.h"

// Three enumerators that the macro registers by name, in ordinal order, so smFirst is 0, smSecond
// is 1 and smThird is 2; the tests expect this range and these names for the Mode row.
enum TSampleMode : uint8_t { smFirst, smSecond, smThird };
DECLARE_ENUM_TYPEINFO(TSampleMode, "smFirst", "smSecond", "smThird")

// A component without properties of its own, used as a referenced component.
class TSamplePart : public TComponent {
 public:
  using TComponent::TComponent;
  // Returning the static info from the virtual override lets code that holds only a TComponent
  // pointer reach this class's info and see its real class name.
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    // Built once, on the first call, and derived from TComponent's info with nothing added, so a
    // list for this class shows only the rows TComponent publishes (the tests see Name and Tag).
    static const TClassInfo info = TClassInfo::Derive<TSamplePart>("TSamplePart", TComponent::StaticClassInfo());
    return info;
  }
};

// Another component class, which a TSamplePart reference does not accept.
class TOtherPart : public TComponent {
 public:
  using TComponent::TComponent;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    // A separate class derived straight from TComponent; the tests expect it to be refused as a
    // Link value and left out of Link's value list.
    static const TClassInfo info = TClassInfo::Derive<TOtherPart>("TOtherPart", TComponent::StaticClassInfo());
    return info;
  }
};

// Publishes one property for each kind the list converts, plus a nested object (Font), a component
// reference (Link), a read-only value (Fixed) and an event.
class TSample : public TComponent {
 public:
  // Font starts bold, so the nested row Font.Style reads "[fsBold]" before any test changes it.
  explicit TSample(TComponent* owner = nullptr) : TComponent(owner) { FFont.SetStyle({fsBold}); }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    // Rows are registered here in no particular order; the list sorts them by name. The extra
    // type-info arguments make a plain integer or string row convert through colour, cursor,
    // shortcut, charset or font-name names, and "ShortCut" is published under a different name
    // from its Key getter, so paths must use "ShortCut".
    static const TClassInfo info =
        TClassInfo::Derive<TSample>("TSample", TComponent::StaticClassInfo())
            .Property("Count", &TSample::Count, &TSample::SetCount)
            .Property("Small", &TSample::Small, &TSample::SetSmall)
            .Property("Letter", &TSample::Letter, &TSample::SetLetter)
            .Property("Mode", &TSample::Mode, &TSample::SetMode, smFirst)
            .Property("Styles", &TSample::Styles, &TSample::SetStyles)
            .Property("Ratio", &TSample::Ratio, &TSample::SetRatio)
            .Property("Scale", &TSample::Scale, &TSample::SetScale)
            .Property("Text", &TSample::Text, &TSample::SetText)
            .Property("Color", &TSample::Color, &TSample::SetColor, TypeInfoColor())
            .Property("Cursor", &TSample::Cursor, &TSample::SetCursor, TypeInfoCursor())
            .Property("ShortCut", &TSample::Key, &TSample::SetKey, TypeInfoShortCut())
            .Property("Charset", &TSample::Charset, &TSample::SetCharset, TypeInfoFontCharset())
            .Property("FontName", &TSample::FontName, &TSample::SetFontName, TypeInfoFontName())
            .Property("Font", &TSample::Font, &TSample::SetFont)
            .Property("Link", &TSample::Link, &TSample::SetLink)
            .Property("Big", &TSample::Big, &TSample::SetBig)
            .Property("Fixed", &TSample::Fixed)
            .Event("OnChange", &TSample::OnChange);
    return info;
  }

  int32_t Count() const { return FCount; }
  void SetCount(int32_t v) { FCount = v; }
  uint8_t Small() const { return FSmall; }
  void SetSmall(uint8_t v) { FSmall = v; }
  char Letter() const { return FLetter; }
  void SetLetter(char v) { FLetter = v; }
  TSampleMode Mode() const { return FMode; }
  void SetMode(TSampleMode v) { FMode = v; }
  TFontStyles Styles() const { return FStyles; }
  void SetStyles(TFontStyles v) { FStyles = v; }
  double Ratio() const { return FRatio; }
  void SetRatio(double v) { FRatio = v; }
  float Scale() const { return FScale; }
  void SetScale(float v) { FScale = v; }
  std::string Text() const { return FText; }
  void SetText(const std::string& v) { FText = v; }
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { FColor = v; }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor v) { FCursor = v; }
  uint16_t Key() const { return FKey; }
  void SetKey(uint16_t v) { FKey = v; }
  uint8_t Charset() const { return FCharset; }
  void SetCharset(uint8_t v) { FCharset = v; }
  std::string FontName() const { return FFontName; }
  void SetFontName(const std::string& v) { FFontName = v; }
  TFont& Font() { return FFont; }
  // Copies into the held font with Assign instead of replacing it, so FFont stays the same object
  // that Font() hands out.
  void SetFont(const TFont& v) { FFont.Assign(v); }
  TSamplePart* Link() const { return FLink; }
  void SetLink(TSamplePart* v) { FLink = v; }
  int64_t Big() const { return FBig; }
  void SetBig(int64_t v) { FBig = v; }
  // Has no setter and was registered with a getter only, so its row is read-only and always reads
  // 7.
  int32_t Fixed() const { return 7; }
  // A public field rather than a getter pair; the tests assign a lambda to it directly and call
  // it.
  TNotifyEvent OnChange;

 private:
  int32_t FCount = 0;
  uint8_t FSmall = 0;
  char FLetter = 'a';
  TSampleMode FMode = smFirst;
  TFontStyles FStyles;
  double FRatio = 1.5;
  float FScale = 2;
  std::string FText = "abc";
  TColor FColor = clRed;
  TCursor FCursor = crDefault;
  uint16_t FKey = 0;
  uint8_t FCharset = 1;
  std::string FFontName = "Arial";
  TFont FFont;
  // A reference that the sample does not own; null shows as an empty value.
  TSamplePart* FLink = nullptr;
  int64_t FBig = 0;
};

// A root whose class publishes handlers that events can be pointed at by name.
class TSampleForm : public TComponent {
 public:
  using TComponent::TComponent;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    // Publishes three handlers by name for event rows to resolve against. Measure takes an extra
    // int, so its signature does not fit a TNotifyEvent.
    static const TClassInfo info = TClassInfo::Derive<TSampleForm>("TSampleForm", TComponent::StaticClassInfo())
                                       .Method("SampleChange", &TSampleForm::SampleChange)
                                       .Method("OtherChange", &TSampleForm::OtherChange)
                                       .Method("Measure", &TSampleForm::Measure);
    return info;
  }
  void SampleChange(TObject*) { ++Calls; }
  // Adding 100 here and 1 in SampleChange lets a test tell from Calls which handler ran.
  void OtherChange(TObject*) { Calls += 100; }
  void Measure(TObject*, int) {}
  int Calls = 0;
};
