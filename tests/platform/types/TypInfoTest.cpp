// The property registry: registration, deduced types, erased access, text forms.
#include <gtest/gtest.h>

#include <QCursor>

#include "components/Components.h"
#include "components/Cursors.h"
#include "graphics/Graphics.h"
#include "types/TypInfo.h"
#include "types/Types.h"

namespace {
// Small enumerations stored in one byte. DECLARE_ENUM_TYPEINFO below gives their names in value
// order, so ordinal 0 reads as pkNone and pfRed.
enum TProbeKind : uint8_t { pkNone, pkSmall, pkLarge };
enum TProbeFlag : uint8_t { pfRed, pfGreen, pfBlue };
// A set kept in a type of its own, as opposed to a plain integer mask.
struct TProbeFlags {
  // Member mask of the set; the SetBits specialization below turns it into the registry's 64-bit
  // mask and back.
  uint8_t Bits = 0;
};
}  // namespace

DECLARE_ENUM_TYPEINFO(TProbeKind, "pkNone", "pkSmall", "pkLarge")
DECLARE_ENUM_TYPEINFO(TProbeFlag, "pfRed", "pfGreen", "pfBlue")
DECLARE_SET_TYPEINFO(TProbeFlags, TProbeFlag)
template <>
struct typinfo_detail::SetBits<TProbeFlags> {
  // ToBits widens the byte to int64. FromBits keeps only the low 8 bits through the uint8_t
  // conversion, which covers the three TProbeFlag elements.
  static int64_t ToBits(const TProbeFlags& f) { return f.Bits; }
  static TProbeFlags FromBits(int64_t v) { return TProbeFlags{uint8_t(v)}; }
};

namespace {

const TTypeInfo& ProbeStylesType() {
  // Built once as a function-local static, so every call returns the same record; the Styles
  // property and the set-text checks share it. Its element type is TProbeKind, while the property
  // itself is a bare uint8_t.
  static const TTypeInfo& t = TTypeInfo::Set("TProbeStyles", TypeInfoOf<TProbeKind>());
  return t;
}

class TProbeSub : public TPersistent {
 public:
  static const TClassInfo& StaticClassInfo() {
    // The registered default 1 equals FWidth's starting value.
    static const TClassInfo info = TClassInfo::Derive<TProbeSub>("TProbeSub", TPersistent::StaticClassInfo())
                                       .Property("Width", &TProbeSub::Width, &TProbeSub::SetWidth, 1);
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  int Width() const { return FWidth; }
  void SetWidth(int v) { FWidth = v; }

 private:
  int FWidth = 1;
};

class TProbe : public TComponent {
 public:
  explicit TProbe(TComponent* owner = nullptr) : TComponent(owner) {}
  static const TClassInfo& StaticClassInfo() {
    // List order follows the order of these calls. A trailing value is the default, and an
    // explicit type record replaces the deduced one: Charset is a uint8_t yet typed TFontCharset.
    // Stored applies to the property just before it, so Secret is never stored and Maybe only
    // while Visible returns true. FontName, Secret and Maybe reuse the accessors of other
    // properties. Sub has no setter and so is read-only, and OnCount gets its method type by name
    // and parameter text.
    static const TClassInfo info =
        TClassInfo::Derive<TProbe>("TProbe", TComponent::StaticClassInfo())
            .Property("Angle", &TProbe::Angle, &TProbe::SetAngle)
            .Property("Visible", &TProbe::Visible, &TProbe::SetVisible, true)
            .Property("Color", &TProbe::Color, &TProbe::SetColor, TypeInfoColor(), clWhite)
            .Property("Cursor", &TProbe::Cursor, &TProbe::SetCursor, TypeInfoCursor(), crCross)
            .Property("Charset", &TProbe::Charset, &TProbe::SetCharset, TypeInfoFontCharset())
            .Property("ShortCut", &TProbe::ShortCut, &TProbe::SetShortCut, TypeInfoShortCut())
            .Property("Kind", &TProbe::Kind, &TProbe::SetKind, pkSmall)
            .Property("Styles", &TProbe::Styles, &TProbe::SetStyles, ProbeStylesType())
            .Property("Flags", &TProbe::Flags, &TProbe::SetFlags)
            .Property("Size", &TProbe::Size, &TProbe::SetSize)
            .Property("Big", &TProbe::Big, &TProbe::SetBig)
            .Property("Scale", &TProbe::Scale, &TProbe::SetScale)
            .Property("Ratio", &TProbe::Ratio, &TProbe::SetRatio)
            .Property("Caption", &TProbe::Caption, &TProbe::SetCaption)
            .Property("FontName", &TProbe::Caption, &TProbe::SetCaption, TypeInfoFontName())
            .Property("Sub", &TProbe::Sub)
            .Property("Link", &TProbe::Link, &TProbe::SetLink)
            .Property("Next", &TProbe::Next, &TProbe::SetNext)
            .Property("Secret", &TProbe::Angle, &TProbe::SetAngle)
            .Stored(false)
            .Property("Maybe", &TProbe::Angle, &TProbe::SetAngle)
            .Stored(&TProbe::Visible)
            .Event("OnClick", &TProbe::OnClick)
            .Event("OnCount", &TProbe::OnCount, TTypeInfo::Method("TCountEvent", "(Sender: TObject; N: Integer)"));
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  int Angle() const { return FAngle; }
  void SetAngle(int v) { FAngle = v; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { FColor = v; }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor v) { FCursor = v; }
  uint8_t Charset() const { return FCharset; }
  void SetCharset(uint8_t v) { FCharset = v; }
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut v) { FShortCut = v; }
  TProbeKind Kind() const { return FKind; }
  void SetKind(TProbeKind v) { FKind = v; }
  uint8_t Styles() const { return FStyles; }
  void SetStyles(uint8_t v) { FStyles = v; }
  TProbeFlags Flags() const { return FFlags; }
  void SetFlags(TProbeFlags v) { FFlags = v; }
  uint8_t Size() const { return FSize; }
  void SetSize(uint8_t v) { FSize = v; }
  int64_t Big() const { return FBig; }
  void SetBig(int64_t v) { FBig = v; }
  float Scale() const { return FScale; }
  void SetScale(float v) { FScale = v; }
  double Ratio() const { return FRatio; }
  void SetRatio(double v) { FRatio = v; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v) { FCaption = v; }
  // Returns the address of the embedded FSub, so GetObjectProp hands back that member and edits
  // through it reach this object.
  TProbeSub* Sub() { return &FSub; }
  TComponent* Link() const { return FLink; }
  void SetLink(TComponent* v) { FLink = v; }
  TProbe* Next() const { return FNext; }
  void SetNext(TProbe* v) { FNext = v; }

  // Public std::function fields, registered through Event with no accessors; their signatures
  // decide which handlers SetMethodProp accepts.
  std::function<void(TObject*)> OnClick;
  std::function<void(TObject*, int)> OnCount;

 private:
  // Starting values equal the registered defaults of Visible, Color, Cursor and Kind, so a fresh
  // object reports those as default. Charset starts at 1 but has no default, so IsDefaultPropValue
  // is false for it.
  int FAngle = 0;
  bool FVisible = true;
  TColor FColor = clWhite;
  TCursor FCursor = crCross;
  uint8_t FCharset = 1;
  TShortCut FShortCut = 0;
  TProbeKind FKind = pkSmall;
  uint8_t FStyles = 0;
  TProbeFlags FFlags;
  uint8_t FSize = 0;
  int64_t FBig = 0;
  float FScale = 1;
  double FRatio = 1;
  std::string FCaption;
  TProbeSub FSub;
  TComponent* FLink = nullptr;
  TProbe* FNext = nullptr;
};

// Redeclares Angle with a default, and adds a property of its own.
class TProbeChild : public TProbe {
 public:
  using TProbe::TProbe;
  static const TClassInfo& StaticClassInfo() {
    // Re-registering Angle with default 90, and OnClick through the ancestor's member, replaces
    // those entries in place and keeps their indices; only Extra and OnChange are appended. Extra
    // has just a lambda getter, so it is read-only and typed as Integer from the lambda's int
    // result. OnChange goes through the getter and setter pair instead of a field.
    static const TClassInfo info = TClassInfo::Derive<TProbeChild>("TProbeChild", TProbe::StaticClassInfo())
                                       .Property("Angle", &TProbeChild::Angle, &TProbeChild::SetAngle, 90)
                                       .Property("Extra", [](TProbeChild& c) { return c.Angle() * 2; })
                                       .Event("OnClick", &TProbeChild::OnClick)  // an ancestor's member
                                       .Event("OnChange", &TProbeChild::OnChange, &TProbeChild::SetOnChange);
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  const std::function<void(TObject*)>& OnChange() const { return FOnChange; }
  void SetOnChange(std::function<void(TObject*)> v) {
    FOnChange = std::move(v);
    // Counts setter calls, so a check can see that SetMethodProp went through SetOnChange.
    ++ChangeSets;
  }
  int ChangeSets = 0;

 private:
  std::function<void(TObject*)> FOnChange;
};

// Pure virtual, so its record reports CanCreate false and CreateInstance throws EInvalidOperation.
class TAbstractProbe : public TPersistent {
 public:
  virtual void Pure() = 0;
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Derive<TAbstractProbe>("TAbstractProbe", TPersistent::StaticClassInfo());
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// Collects the names of a property list in order, for comparison with expected vectors.
std::vector<std::string> Names(const std::vector<const TPropInfo*>& list) {
  std::vector<std::string> r;
  for (const TPropInfo* p : list) r.push_back(p->Name());
  return r;
}

}  // namespace

// TObject is the root with no parent. InheritsFrom is true for the class itself and each ancestor,
// and false for an unrelated class or a descendant. ClassName follows the dynamic type, so a
// TProbeChild seen as TObject still reports its own name.
TEST(TypInfoRegistry, RootsAndInheritance) {
  const TClassInfo& obj = TObject::StaticClassInfo();
  EXPECT_EQ(obj.Name(), "TObject");
  EXPECT_EQ(obj.Parent(), nullptr);
  EXPECT_EQ(TPersistent::StaticClassInfo().Parent(), &obj);
  EXPECT_EQ(TComponent::StaticClassInfo().Parent(), &TPersistent::StaticClassInfo());

  TProbeChild child;
  const TObject& asObject = child;
  EXPECT_EQ(asObject.ClassName(), "TProbeChild");
  EXPECT_TRUE(child.InheritsFrom(TProbe::StaticClassInfo()));
  EXPECT_TRUE(child.InheritsFrom(TComponent::StaticClassInfo()));
  EXPECT_TRUE(child.InheritsFrom(TProbeChild::StaticClassInfo()));
  EXPECT_FALSE(child.InheritsFrom(TProbeSub::StaticClassInfo()));
  EXPECT_FALSE(TProbe::StaticClassInfo().InheritsFrom(TProbeChild::StaticClassInfo()));
  EXPECT_EQ(TObject().ClassName(), "TObject");
}

TEST(TypInfoRegistry, PropertiesAreListedAncestorsFirstInDeclarationOrder) {
  const TClassInfo& probe = TProbe::StaticClassInfo();
  // TComponent's Name and Tag come first, then TProbe's properties in registration order, with its
  // two events last because they were registered last.
  const std::vector<std::string> expected = {"Name",  "Tag",  "Angle",   "Visible", "Color", "Cursor", "Charset",
                                             "ShortCut", "Kind", "Styles", "Flags", "Size", "Big", "Scale",
                                             "Ratio", "Caption", "FontName", "Sub", "Link", "Next", "Secret", "Maybe",
                                             "OnClick", "OnCount"};
  EXPECT_EQ(Names(probe.GetPropList()), expected);
  // Each entry's NameIndex equals its position in the combined list.
  for (int i = 0; i < probe.PropCount(); ++i) EXPECT_EQ(probe.GetPropList()[size_t(i)]->NameIndex(), i);
  EXPECT_EQ(Names(probe.Events()), (std::vector<std::string>{"OnClick", "OnCount"}));
  // The combined list is exactly the properties followed by the events.
  EXPECT_EQ(probe.Properties().size() + probe.Events().size(), size_t(probe.PropCount()));
  // Lookup ignores case, and the inherited Tag keeps TComponent as its declaring class. An unknown
  // or empty name yields null.
  EXPECT_EQ(&probe.GetPropInfo("tag")->DeclaringClass(), &TComponent::StaticClassInfo());
  EXPECT_EQ(&probe.GetPropInfo("ANGLE")->DeclaringClass(), &probe);
  EXPECT_EQ(probe.GetPropInfo("Nope"), nullptr);
  EXPECT_EQ(probe.GetPropInfo(""), nullptr);

  // The ancestor's lists are not touched by the descendant.
  EXPECT_EQ(Names(TComponent::StaticClassInfo().GetPropList()), (std::vector<std::string>{"Name", "Tag"}));
}

TEST(TypInfoRegistry, RedeclaredPropertyKeepsItsPlaceAndTakesTheNewDefault) {
  const TClassInfo& child = TProbeChild::StaticClassInfo();
  // The count is two more than the parent's, for Extra and OnChange; the redeclared Angle and
  // OnClick replace entries rather than add them.
  ASSERT_EQ(child.PropCount(), TProbe::StaticClassInfo().PropCount() + 2);
  const TPropInfo* angle = child.GetPropInfo("Angle");
  // The index is 2, right after the inherited Name and Tag, the same as in TProbe.
  EXPECT_EQ(angle->NameIndex(), 2);
  EXPECT_EQ(child.GetPropList()[2], angle);
  EXPECT_EQ(&angle->DeclaringClass(), &child);
  EXPECT_TRUE(angle->HasDefault());
  EXPECT_EQ(angle->Default(), 90);
  // The redeclaration changes only the descendant's record; TProbe's Angle still has no default.
  EXPECT_FALSE(TProbe::StaticClassInfo().GetPropInfo("Angle")->HasDefault());
  // New entries are appended in registration order, so Extra is second to last and OnChange last.
  EXPECT_EQ(child.GetPropList()[size_t(child.PropCount() - 2)]->Name(), "Extra");
  EXPECT_EQ(child.GetPropList().back()->Name(), "OnChange");
  EXPECT_EQ(child.GetPropInfo("Extra")->Kind(), tkInteger);
  EXPECT_TRUE(child.GetPropInfo("Extra")->ReadOnly());
  EXPECT_EQ(&child.GetPropInfo("OnClick")->DeclaringClass(), &child);
  EXPECT_EQ(child.GetPropInfo("OnClick")->NameIndex(), TProbe::StaticClassInfo().GetPropInfo("OnClick")->NameIndex());
}

TEST(TypInfoAccess, EventsOfAncestorsAndBehindAccessors) {
  TProbeChild c;
  c.SetAngle(21);
  // Extra doubles Angle, so 21 gives 42.
  EXPECT_EQ(GetOrdProp(&c, "Extra"), 42);
  int calls = 0;
  const TMethod handler = TMethod::Make(std::function<void(TObject*)>([&](TObject*) { ++calls; }));
  SetMethodProp(&c, "OnClick", handler);
  SetMethodProp(&c, "OnChange", handler);
  // The same handler goes into a field and into a setter; the counter proves SetOnChange ran
  // exactly once.
  EXPECT_EQ(c.ChangeSets, 1);  // the setter ran
  c.OnClick(&c);
  c.OnChange()(&c);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(GetMethodProp(&c, "OnChange").Assigned());
  // An empty TMethod clears the handler, leaving an empty std::function.
  SetMethodProp(&c, "OnChange", TMethod());
  EXPECT_FALSE(c.OnChange());
  // OnChange was registered without a type, so its record is the one deduced from the getter's
  // std::function<void(TObject*)>, TNotifyEvent.
  EXPECT_EQ(&TProbeChild::StaticClassInfo().GetPropInfo("OnChange")->PropType(), &TypeInfoNotifyEvent());
  // A handler taking an int does not match the event's signature and is refused.
  EXPECT_THROW(SetMethodProp(&c, "OnChange", TMethod::Make(std::function<void(int)>([](int) {}))), EPropertyError);
}

TEST(TypInfoRegistry, DeducedAndDeclaredTypes) {
  struct Row {
    const char* Prop;
    TTypeKind Kind;
    const char* TypeName;
  };
  // Bool becomes an enumeration named Boolean and uint8_t an Integer-kind Byte. Int64_t becomes
  // Int64, float Single, double Double and std::string string. An object pointer becomes a class
  // type named after the pointee's class. Explicit records override this, so Color, Cursor,
  // Charset, ShortCut and FontName keep the names given at registration.
  const Row rows[] = {
      {"Name", tkLString, "string"},      {"Tag", tkInteger, "Integer"},
      {"Angle", tkInteger, "Integer"},    {"Visible", tkEnumeration, "Boolean"},
      {"Color", tkInteger, "TColor"},     {"Cursor", tkInteger, "TCursor"},
      {"Charset", tkInteger, "TFontCharset"}, {"ShortCut", tkInteger, "TShortCut"},
      {"Kind", tkEnumeration, "TProbeKind"}, {"Styles", tkSet, "TProbeStyles"},
      {"Flags", tkSet, "TProbeFlags"},    {"Size", tkInteger, "Byte"},
      {"Big", tkInt64, "Int64"},          {"Scale", tkFloat, "Single"},
      {"Ratio", tkFloat, "Double"},       {"Caption", tkLString, "string"},
      {"FontName", tkLString, "TFontName"},
      {"Sub", tkClass, "TProbeSub"},      {"Link", tkClass, "TComponent"},
      {"Next", tkClass, "TProbe"},        {"OnClick", tkMethod, "TNotifyEvent"},
      {"OnCount", tkMethod, "TCountEvent"},
  };
  const TClassInfo& probe = TProbe::StaticClassInfo();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Prop);
    const TPropInfo* p = probe.GetPropInfo(r.Prop);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Kind(), r.Kind);
    EXPECT_EQ(p->PropType().Name(), r.TypeName);
  }
  // Bounds, names and element types the inspector reads.
  const TTypeInfo& size = probe.GetPropInfo("Size")->PropType();
  // Byte spans 0..255 as an unsigned byte ordinal.
  EXPECT_EQ(size.MinValue(), 0);
  EXPECT_EQ(size.MaxValue(), 255);
  EXPECT_EQ(size.OrdType(), otUByte);
  const TTypeInfo& kind = probe.GetPropInfo("Kind")->PropType();
  EXPECT_EQ(kind.EnumNames(), (std::vector<std::string>{"pkNone", "pkSmall", "pkLarge"}));
  EXPECT_EQ(kind.MaxValue(), 2);
  // The Styles set's element type is the same record as the Kind property's type, not a copy.
  EXPECT_EQ(probe.GetPropInfo("Styles")->PropType().CompType(), &kind);
  EXPECT_EQ(probe.GetPropInfo("Flags")->PropType().CompType(), &TypeInfoOf<TProbeFlag>());
  EXPECT_EQ(TypeInfoBoolean().EnumNames(), (std::vector<std::string>{"False", "True"}));
  EXPECT_EQ(probe.GetPropInfo("Scale")->PropType().FloatType(), ftSingle);
  EXPECT_EQ(probe.GetPropInfo("Ratio")->PropType().FloatType(), ftDouble);
  EXPECT_EQ(probe.GetPropInfo("Sub")->PropType().ClassType(), &TProbeSub::StaticClassInfo());
  // A class referring to its own type resolves lazily to the same record.
  EXPECT_EQ(probe.GetPropInfo("Next")->PropType().ClassType(), &probe);
  // The Next property's type is the shared record for TProbe*, not one built per property.
  EXPECT_EQ(&probe.GetPropInfo("Next")->PropType(), &TypeInfoOf<TProbe*>());
  EXPECT_EQ(TypeInfoNotifyEvent().ParamText(), "(Sender: TObject)");
  // One record per enumeration, however many places ask for it: the property's record
  // is the trait's, also for an enumeration declared in a header and registered in
  // the library's own translation unit.
  EXPECT_EQ(&kind, &TypeInfoOf<TProbeKind>());
  EXPECT_EQ(&TPen::StaticClassInfo().GetPropInfo("Style")->PropType(), &TypeInfoOf<TPenStyle>());
  // An enumeration declared a second time, elsewhere and with other names, keeps the
  // record of its first declaration.
  const TTypeInfo& first = TTypeInfo::Enumeration<TProbeKind>("TProbeKind", {"pkNone", "pkSmall", "pkLarge"});
  const TTypeInfo& again = TTypeInfo::Enumeration<TProbeKind>("TProbeKindAgain", {"a", "b"});
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(again.Name(), "TProbeKind");
  EXPECT_EQ(again.EnumNames(), kind.EnumNames());
  // A different C++ enumeration type gets a record of its own.
  EXPECT_NE(&TTypeInfo::Enumeration<TProbeFlag>("TProbeFlag", {"pfRed", "pfGreen", "pfBlue"}), &first);
}

TEST(TypInfoRegistry, FlagsDefaultsAndStorage) {
  const TClassInfo& probe = TProbe::StaticClassInfo();
  TProbe p;
  // Sub has no setter and is read-only; Link has a setter and is not.
  EXPECT_TRUE(probe.GetPropInfo("Sub")->ReadOnly());
  EXPECT_FALSE(probe.GetPropInfo("Link")->ReadOnly());
  EXPECT_TRUE(probe.GetPropInfo("Visible")->HasDefault());
  // Boolean defaults are held as ordinals, so true is 1.
  EXPECT_EQ(probe.GetPropInfo("Visible")->Default(), 1);
  EXPECT_EQ(probe.GetPropInfo("Color")->Default(), clWhite);
  EXPECT_EQ(probe.GetPropInfo("Cursor")->Default(), crCross);
  EXPECT_EQ(probe.GetPropInfo("Kind")->Default(), pkSmall);
  EXPECT_FALSE(probe.GetPropInfo("Charset")->HasDefault());

  // A fresh object holds clWhite, its default; after clRed it no longer matches.
  EXPECT_TRUE(IsDefaultPropValue(&p, probe.GetPropInfo("Color")));
  p.SetColor(clRed);
  EXPECT_FALSE(IsDefaultPropValue(&p, probe.GetPropInfo("Color")));
  EXPECT_FALSE(IsDefaultPropValue(&p, probe.GetPropInfo("Charset")));  // no default: always written

  // TComponent's Name reports not stored.
  EXPECT_FALSE(probe.GetPropInfo("Name")->IsStored(&p));
  EXPECT_FALSE(probe.GetPropInfo("Secret")->IsStored(&p));
  // Maybe follows Visible: stored while it is true, not once it is false. Angle has no Stored
  // clause and is stored.
  EXPECT_TRUE(probe.GetPropInfo("Maybe")->IsStored(&p));
  p.SetVisible(false);
  EXPECT_FALSE(probe.GetPropInfo("Maybe")->IsStored(&p));
  EXPECT_TRUE(probe.GetPropInfo("Angle")->IsStored(&p));
}

TEST(TypInfoAccess, OrdinalsRoundTripThroughTheErasedAccessors) {
  struct Row {
    const char* Prop;
    int64_t Value;
  };
  // Each row goes through int64 and back. Color's value is a negative int32, and Cursor, Charset
  // and ShortCut travel as plain integers. Styles and Flags travel as bit masks, Big uses a value
  // beyond 32 bits, and Tag is inherited from TComponent.
  const Row rows[] = {{"Angle", -123456}, {"Visible", 0}, {"Color", int32_t(0x80000005u)}, {"Cursor", crSizeNWSE},
                      {"Charset", 204},    {"ShortCut", scCtrl | 'S'}, {"Kind", pkLarge}, {"Styles", 0b101},
                      {"Flags", 0b110},    {"Size", 200}, {"Big", INT64_C(1) << 40}, {"Tag", -7}};
  TProbe p;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Prop);
    SetOrdProp(&p, r.Prop, r.Value);
    EXPECT_EQ(GetOrdProp(&p, r.Prop), r.Value);
  }
  // And the values arrived in the object itself.
  EXPECT_EQ(p.Angle(), -123456);
  EXPECT_FALSE(p.Visible());
  EXPECT_EQ(p.Color(), clWindow);
  EXPECT_EQ(p.Kind(), pkLarge);
  EXPECT_EQ(p.Flags().Bits, 0b110);
  EXPECT_EQ(p.Tag(), -7);
  // Booleans are stored as 0 or 1 whatever the ordinal written.
  SetOrdProp(&p, "Visible", 5);
  EXPECT_EQ(GetOrdProp(&p, "Visible"), 1);
}

TEST(TypInfoAccess, FloatsStringsObjectsAndEvents) {
  TProbe p, other;
  // Floats travel as long double and are narrowed to the property's type; 2.5 and 0.125 are exact
  // in both float and double.
  SetFloatProp(&p, "Scale", 2.5L);
  SetFloatProp(&p, "Ratio", 0.125L);
  EXPECT_FLOAT_EQ(p.Scale(), 2.5f);
  EXPECT_DOUBLE_EQ(double(GetFloatProp(&p, "Ratio")), 0.125);

  // UTF-8 text comes back byte for byte.
  SetStrProp(&p, "Caption", "Grüße");
  EXPECT_EQ(GetStrProp(&p, "Caption"), "Grüße");
  // Name is TComponent's property, and the write reaches p.Name().
  SetStrProp(&p, "Name", "Probe1");
  EXPECT_EQ(p.Name(), "Probe1");

  EXPECT_EQ(GetObjectProp(&p, "Sub"), p.Sub());
  // The write goes through the returned embedded object, so it reaches p.Sub().
  SetOrdProp(GetObjectProp(&p, "Sub"), "Width", 3);
  EXPECT_EQ(p.Sub()->Width(), 3);
  SetObjectProp(&p, "Link", &other);
  EXPECT_EQ(p.Link(), &other);
  // Link accepts null, and Next accepts another TProbe.
  SetObjectProp(&p, "Link", nullptr);
  EXPECT_EQ(p.Link(), nullptr);
  SetObjectProp(&p, "Next", &other);
  EXPECT_EQ(p.Next(), &other);

  EXPECT_FALSE(GetMethodProp(&p, "OnClick").Assigned());
  int clicks = 0;
  TObject* sender = nullptr;
  SetMethodProp(&p, "OnClick", TMethod::Make(std::function<void(TObject*)>([&](TObject* s) {
                  ++clicks;
                  sender = s;
                })));
  ASSERT_TRUE(p.OnClick);
  p.OnClick(&p);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(sender, &p);
  TMethod read = GetMethodProp(&p, "OnClick");
  EXPECT_TRUE(read.Assigned());
  // Handler with a matching signature returns a pointer to the stored std::function; calling it
  // runs the same lambda.
  ASSERT_NE(read.Handler<void(TObject*)>(), nullptr);
  (*read.Handler<void(TObject*)>())(nullptr);
  EXPECT_EQ(clicks, 2);
  // Copying an event from one object to another through the registry.
  SetMethodProp(&other, "OnClick", read);
  other.OnClick(&other);
  EXPECT_EQ(clicks, 3);
  // An empty TMethod clears the field.
  SetMethodProp(&p, "OnClick", TMethod());
  EXPECT_FALSE(p.OnClick);
  EXPECT_FALSE(GetMethodProp(&p, "OnClick").Assigned());
  // An empty std::function is no handler either.
  EXPECT_FALSE(TMethod::Make(std::function<void(TObject*)>()).Assigned());
}

TEST(TypInfoAccess, MisuseIsRejectedWithoutChangingTheObject) {
  TProbe p;
  TProbeSub sub;
  TComponent plain;
  const TPropInfo* angle = TProbe::StaticClassInfo().GetPropInfo("Angle");
  p.SetAngle(5);
  // Each failing call throws EPropertyError, and the final checks confirm that p kept its Angle,
  // Next and OnClick.
  EXPECT_THROW(GetOrdProp(&p, "Nope"), EPropertyError);
  EXPECT_THROW(GetFloatProp(&p, "Angle"), EPropertyError);           // wrong kind
  EXPECT_THROW(GetStrProp(&p, "Angle"), EPropertyError);
  EXPECT_THROW(SetOrdProp(&p, "Caption", 1), EPropertyError);
  EXPECT_THROW(SetObjectProp(&p, "Sub", &sub), EPropertyError);      // read-only
  EXPECT_THROW(SetObjectProp(&p, "Next", &plain), EPropertyError);   // not a TProbe
  EXPECT_THROW(SetOrdProp(&plain, angle, 1), EPropertyError);        // object lacks the property
  EXPECT_THROW(SetMethodProp(&p, "OnClick", TMethod::Make(std::function<void()>([] {}))), EPropertyError);
  // A null object is refused with the same exception.
  EXPECT_THROW(SetOrdProp(static_cast<TObject*>(nullptr), angle, 1), EPropertyError);
  EXPECT_EQ(p.Angle(), 5);
  EXPECT_EQ(p.Next(), nullptr);
  EXPECT_FALSE(p.OnClick);
  // GetPropInfo with a null object returns null rather than throwing.
  EXPECT_EQ(GetPropInfo(nullptr, "Angle"), nullptr);
  // IsPublishedProp ignores case; Width belongs to TProbeSub, not TProbe.
  EXPECT_TRUE(IsPublishedProp(&p, "angle"));
  EXPECT_FALSE(IsPublishedProp(&p, "Width"));
  EXPECT_EQ(PropType(&p, "Sub"), tkClass);
}

TEST(TypInfoText, PropValuesAsTheInspectorShowsThem) {
  struct Row {
    const char* Prop;
    const char* In;
    const char* Out;
  };
  // Rows run in order on one object, each written as text and read back in its shown form.
  // Integers accept $ hex and surrounding blanks, and Boolean names ignore case. A colour with an
  // identifier is written by that identifier whether read as name, hex or decimal; others print as
  // $ and eight hex digits. Modifiers are rewritten as Shift+Ctrl+Alt, and a bare set element
  // gains brackets. Ratio prints 1e-3 as 0.001 and 1e20 as 1E20, and Caption keeps its blanks.
  const Row rows[] = {
      {"Angle", "-42", "-42"},
      {"Angle", "$10", "16"},
      {"Angle", " 7 ", "7"},
      {"Visible", "false", "False"},
      {"Visible", "TRUE", "True"},
      {"Color", "clRed", "clRed"},
      {"Color", "$000000FF", "clRed"},
      {"Color", "255", "clRed"},
      {"Color", "$00123456", "$00123456"},
      {"Color", "clbtnface", "clBtnFace"},
      {"Cursor", "crHandPoint", "crHandPoint"},
      {"Cursor", "-3", "crCross"},
      {"Cursor", "5", "5"},
      {"Charset", "GB2312_CHARSET", "GB2312_CHARSET"},
      {"Charset", "3", "3"},
      {"ShortCut", "ctrl+shift+z", "Shift+Ctrl+Z"},
      {"ShortCut", "", ""},
      {"Kind", "PKLARGE", "pkLarge"},
      {"Styles", "[pkNone,pkLarge]", "[pkNone,pkLarge]"},
      {"Styles", "[]", "[]"},
      {"Flags", "pfBlue", "[pfBlue]"},
      {"Size", "255", "255"},
      {"Big", "-9223372036854775808", "-9223372036854775808"},
      {"Scale", "0.5", "0.5"},
      {"Ratio", "1e-3", "0.001"},
      {"Ratio", "2", "2"},
      {"Ratio", "1e20", "1E20"},
      {"Ratio", "-1.5E-7", "-1.5E-7"},
      {"Ratio", "123456.789", "123456.789"},
      {"Ratio", "0.1", "0.1"},
      {"Caption", " spaced ", " spaced "},
  };
  TProbe p;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.Prop) + " <- '" + r.In + "'");
    SetPropValue(&p, r.Prop, r.In);
    EXPECT_EQ(GetPropValue(&p, r.Prop), r.Out);
  }
}

TEST(TypInfoText, BadTextIsRefusedAndLeavesTheValue) {
  struct Row {
    const char* Prop;
    const char* In;
  };
  // Each text must throw EConvertError and leave the shown value as it was read before. The cases
  // are trailing garbage, empty input, 2147483648 past the Integer range, 256 and -1 outside Byte,
  // and unknown names. Others are an empty set element, more than 32 bits of colour, a cursor past
  // 32767, a charset past 255, a modifier without a key, an unknown modifier, and a comma as the
  // decimal separator.
  const Row rows[] = {
      {"Angle", "12a"},     {"Angle", ""},         {"Angle", "2147483648"}, {"Size", "256"},
      {"Size", "-1"},       {"Visible", "yes"},    {"Kind", "pkHuge"},      {"Styles", "[pkNone,pkHuge]"},
      {"Styles", "[,]"},    {"Color", "clNothing"}, {"Color", "$1FFFFFFFF"}, {"Cursor", "crFoo"},
      {"Cursor", "40000"},  {"Charset", "256"},    {"ShortCut", "Ctrl+"},   {"ShortCut", "Hyper+A"},
      {"Scale", "1,5"},     {"Ratio", "abc"},
  };
  TProbe p;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.Prop) + " <- '" + r.In + "'");
    const std::string before = GetPropValue(&p, r.Prop);
    EXPECT_THROW(SetPropValue(&p, r.Prop, r.In), EConvertError);
    EXPECT_EQ(GetPropValue(&p, r.Prop), before);
  }
}

TEST(TypInfoText, ClassAndEventValues) {
  TComponent owner;
  TProbe p(&owner), target(&owner);
  target.SetName("Target");
  // A contained object shows as its class name in parentheses. A reference shows the referenced
  // component's Name, or empty text when it is null.
  EXPECT_EQ(GetPropValue(&p, "Sub"), "(TProbeSub)");
  EXPECT_EQ(GetPropValue(&p, "Link"), "");
  p.SetLink(&target);
  EXPECT_EQ(GetPropValue(&p, "Link"), "Target");
  EXPECT_EQ(GetPropValue(&p, "OnClick"), "");
  p.OnClick = [](TObject*) {};
  // An assigned event shows only a marker, not a name.
  EXPECT_EQ(GetPropValue(&p, "OnClick"), "(assigned)");
  // A reference cannot be set from text, and the failure is EPropertyError rather than
  // EConvertError.
  EXPECT_THROW(SetPropValue(&p, "Link", "Target"), EPropertyError);
}

TEST(TypInfoText, EnumerationNamesAndValues) {
  const TTypeInfo& kind = TypeInfoOf<TProbeKind>();
  // Ordinals outside 0..2 give an empty name; for a non-enumeration type the number itself is
  // printed.
  EXPECT_EQ(GetEnumName(kind, 0), "pkNone");
  EXPECT_EQ(GetEnumName(kind, 2), "pkLarge");
  EXPECT_EQ(GetEnumName(kind, 3), "");
  EXPECT_EQ(GetEnumName(kind, -1), "");
  EXPECT_EQ(GetEnumName(TypeInfoInteger(), -5), "-5");
  // Name lookup ignores case and returns -1 when nothing matches, including the empty string.
  EXPECT_EQ(GetEnumValue(kind, "pksmall"), 1);
  EXPECT_EQ(GetEnumValue(kind, "pkSmal"), -1);
  EXPECT_EQ(GetEnumValue(kind, ""), -1);
  EXPECT_EQ(GetEnumValue(TypeInfoBoolean(), "tRuE"), 1);
}

TEST(TypInfoText, SetsOverEnumerationsAndSubranges) {
  const TTypeInfo& styles = ProbeStylesType();
  // Bit k stands for the k-th element, so 0b011 is pkNone and pkSmall; the third argument adds
  // brackets.
  EXPECT_EQ(SetToString(styles, 0b011), "pkNone,pkSmall");
  EXPECT_EQ(SetToString(styles, 0b011, true), "[pkNone,pkSmall]");
  EXPECT_EQ(SetToString(styles, 0, true), "[]");
  // Bits beyond the element range are not names and are not printed.
  EXPECT_EQ(SetToString(styles, 0b1100), "pkLarge");
  // Blanks around names and brackets are ignored, a repeated name sets its bit once, and empty
  // text is the empty set.
  EXPECT_EQ(StringToSet(styles, "[ pkLarge , pkNone ]"), 0b101);
  EXPECT_EQ(StringToSet(styles, "pkSmall,pksmall"), 0b010);
  EXPECT_EQ(StringToSet(styles, ""), 0);
  EXPECT_EQ(StringToSet(TypeInfoOf<TProbeKind>(), "pkLarge"), 0b100);  // element type given directly
  EXPECT_THROW(StringToSet(styles, "[pkNone,pkWhat]"), EPropertyConvertError);

  // A set over the integers 5..9: bit k is the element 5 + k.
  static const TTypeInfo& range = TTypeInfo::Ordinal(tkInteger, "TDigit", otUByte, 5, 9);
  static const TTypeInfo& digits = TTypeInfo::Set("TDigits", range);
  // The set's MinValue is its element type's minimum, 5.
  EXPECT_EQ(digits.MinValue(), 5);
  // 0b10001 has bits 0 and 4, so 5 and 9. [6,8] gives bits 1 and 3, so 0b01010. 4 and 10 lie
  // outside the range.
  EXPECT_EQ(SetToString(digits, 0b10001, true), "[5,9]");
  EXPECT_EQ(StringToSet(digits, "[6,8]"), 0b01010);
  EXPECT_THROW(StringToSet(digits, "[4]"), EPropertyConvertError);
  EXPECT_THROW(StringToSet(digits, "[10]"), EPropertyConvertError);
  // Sets are limited to what a 64-bit mask holds.
  EXPECT_THROW(TTypeInfo::Set("TTooBig", TypeInfoByte()), EPropertyError);
  // A Double element is not ordinal, so no set can be built over it.
  EXPECT_THROW(TTypeInfo::Set("TNotOrdinal", TypeInfoDouble()), EPropertyError);
}

TEST(TypInfoText, Colours) {
  struct Row {
    int32_t Color;
    const char* Text;
  };
  // Named colours round-trip through their identifiers, and others through $ followed by eight hex
  // digits. Negative values take that hex form too, so -1 is $FFFFFFFF.
  const Row rows[] = {
      {clBlack, "clBlack"},       {clWhite, "clWhite"},         {clSilver, "clSilver"},
      {clGray, "clGray"},         {clMoneyGreen, "clMoneyGreen"}, {clScrollBar, "clScrollBar"},
      {clBtnFace, "clBtnFace"},   {clMenuBar, "clMenuBar"},     {clNone, "clNone"},
      {clDefault, "clDefault"},   {0x00804020, "$00804020"},    {int32_t(0x80000019u), "$80000019"},
      {-1, "$FFFFFFFF"},          {0x02000001, "$02000001"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Text);
    EXPECT_EQ(ColorToString(r.Color), r.Text);
    EXPECT_EQ(StringToColor(r.Text), r.Color);
  }
  // Other spellings that read but are never written.
  EXPECT_EQ(StringToColor("clLtGray"), clSilver);
  EXPECT_EQ(StringToColor("cldkgray"), clGray);
  EXPECT_EQ(StringToColor("16711680"), clBlue);
  EXPECT_EQ(StringToColor("-2147483643"), clWindow);
  // Decimal text may use the unsigned 32-bit form, so 4294967295 reads as -1. One more overflows
  // and throws, as do a bare $ and an unknown word.
  EXPECT_EQ(StringToColor("4294967295"), -1);
  EXPECT_THROW(StringToColor("4294967296"), EConvertError);
  EXPECT_THROW(StringToColor("$"), EConvertError);
  EXPECT_THROW(StringToColor("red"), EConvertError);
  std::string ident = "unchanged";
  // On failure the ident and colour out-parameters keep their previous values.
  EXPECT_FALSE(ColorToIdent(0x123456, ident));
  EXPECT_EQ(ident, "unchanged");
  int32_t color = 77;
  EXPECT_FALSE(IdentToColor("clPink", color));
  EXPECT_EQ(color, 77);

  // Every listed identifier reads back to itself, the 16 standard colours first.
  std::vector<std::string> all;
  // GetColorValues calls the callback once per identifier, and each one must read back to itself.
  GetColorValues([&](const std::string& s) { all.push_back(s); });
  ASSERT_GE(all.size(), 16u);
  EXPECT_EQ(all[0], "clBlack");
  EXPECT_EQ(all[15], "clWhite");
  for (const std::string& s : all) EXPECT_EQ(ColorToString(StringToColor(s)), s);
}

TEST(TypInfoText, Charsets) {
  const std::pair<int, const char*> rows[] = {
      {0, "ANSI_CHARSET"},         {1, "DEFAULT_CHARSET"},     {2, "SYMBOL_CHARSET"},      {77, "MAC_CHARSET"},
      {128, "SHIFTJIS_CHARSET"},   {129, "HANGEUL_CHARSET"},   {130, "JOHAB_CHARSET"},     {134, "GB2312_CHARSET"},
      {136, "CHINESEBIG5_CHARSET"}, {161, "GREEK_CHARSET"},    {162, "TURKISH_CHARSET"},   {163, "VIETNAMESE_CHARSET"},
      {177, "HEBREW_CHARSET"},     {178, "ARABIC_CHARSET"},    {186, "BALTIC_CHARSET"},    {204, "RUSSIAN_CHARSET"},
      {222, "THAI_CHARSET"},       {238, "EASTEUROPE_CHARSET"}, {255, "OEM_CHARSET"},
  };
  // Each named charset converts to its identifier and back.
  for (const auto& [value, ident] : rows) {
    SCOPED_TRACE(ident);
    std::string s;
    ASSERT_TRUE(CharsetToIdent(value, s));
    EXPECT_EQ(s, ident);
    int back = -1;
    ASSERT_TRUE(IdentToCharset(ident, back));
    EXPECT_EQ(back, value);
  }
  std::string s;
  // 3 has no identifier, so CharsetToIdent fails and CharsetToString falls back to decimal.
  EXPECT_FALSE(CharsetToIdent(3, s));
  EXPECT_EQ(CharsetToString(3), "3");
  // Reading ignores case and accepts decimal; -1 and unknown identifiers throw EConvertError.
  EXPECT_EQ(StringToCharset("oem_charset"), 255);
  EXPECT_EQ(StringToCharset("42"), 42);
  EXPECT_THROW(StringToCharset("-1"), EConvertError);
  EXPECT_THROW(StringToCharset("LATIN_CHARSET"), EConvertError);
}

TEST(TypInfoText, ShortCuts) {
  struct Row {
    TShortCut Value;
    const char* Text;
  };
  // A shortcut is a key code ORed with the scShift, scCtrl and scAlt flags. Text lists modifiers
  // in the order Shift, Ctrl, Alt, followed by the key's name.
  const Row rows[] = {
      {TShortCut(scCtrl | 'C'), "Ctrl+C"},
      {TShortCut(scShift | scCtrl | 'Z'), "Shift+Ctrl+Z"},
      {TShortCut(scShift | scCtrl | scAlt | '0'), "Shift+Ctrl+Alt+0"},
      {0x70, "F1"},
      {0x7B, "F12"},
      {TShortCut(scCtrl | 0x74), "Ctrl+F5"},
      {0x2E, "Del"},
      {TShortCut(scShift | 0x2D), "Shift+Ins"},
      {TShortCut(scAlt | 0x08), "Alt+BkSp"},
      {0x1B, "Esc"},
      {0x0D, "Enter"},
      {0x20, "Space"},
      {0x21, "PgUp"},
      {0x28, "Down"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Text);
    EXPECT_EQ(ShortCutToText(r.Value), r.Text);
    EXPECT_EQ(TextToShortCut(r.Text), r.Value);
  }
  // Of the three flags, only the third is true, and the result carries scCtrl.
  EXPECT_EQ(ShortCut('S', false, true, false), scCtrl | 'S');
  // A key code wider than one byte yields 0.
  EXPECT_EQ(ShortCut(0x1FF, false, true, false), 0);
  // Alternative spellings and letter case when reading.
  EXPECT_EQ(TextToShortCut("alt+backspace"), scAlt | 0x08);
  EXPECT_EQ(TextToShortCut("Ctrl + Delete"), scCtrl | 0x2E);
  EXPECT_EQ(TextToShortCut("ctrl+a"), scCtrl | 'A');
  EXPECT_EQ(TextToShortCut("Alt+Shift+x"), scShift | scAlt | 'X');
  // Not shortcuts.
  for (const char* bad : {"", "Ctrl+", "Ctrl++", "Foo+A", "F0", "F25", "F01", "AB", "Ctrl"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(TextToShortCut(bad), 0);
  }
  // 0 prints as empty text.
  EXPECT_EQ(ShortCutToText(0), "");
  EXPECT_EQ(ShortCutToText(scCtrl | 0xFF), "");  // a key without a name
}

TEST(TypInfoText, Cursors) {
  const std::pair<TCursor, const char*> rows[] = {
      {crDefault, "crDefault"}, {crNone, "crNone"},     {crArrow, "crArrow"},         {crCross, "crCross"},
      {crIBeam, "crIBeam"},     {crSizeNESW, "crSizeNESW"}, {crSizeNS, "crSizeNS"},   {crSizeNWSE, "crSizeNWSE"},
      {crSizeWE, "crSizeWE"},   {crUpArrow, "crUpArrow"}, {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
      {crNoDrop, "crNoDrop"},   {crHSplit, "crHSplit"},   {crVSplit, "crVSplit"},     {crMultiDrag, "crMultiDrag"},
      {crSQLWait, "crSQLWait"}, {crNo, "crNo"},           {crAppStart, "crAppStart"}, {crHelp, "crHelp"},
      {crHandPoint, "crHandPoint"}, {crSizeAll, "crSizeAll"},
  };
  // Each named cursor converts both ways.
  for (const auto& [id, ident] : rows) {
    SCOPED_TRACE(ident);
    EXPECT_EQ(CursorToString(id), ident);
    EXPECT_EQ(StringToCursor(ident), id);
  }
  EXPECT_EQ(crSize, crSizeAll);
  // crSize is an alias of crSizeAll, so reading crsize gives that value, which prints as
  // crSizeAll.
  EXPECT_EQ(StringToCursor("crsize"), crSizeAll);
  // Unnamed values print in decimal. Reading accepts -32768 but not 32768, a lone minus or an
  // unknown name.
  EXPECT_EQ(CursorToString(-5), "-5");
  EXPECT_EQ(CursorToString(1), "1");
  EXPECT_EQ(StringToCursor("-32768"), -32768);
  EXPECT_THROW(StringToCursor("32768"), EConvertError);
  EXPECT_THROW(StringToCursor("-"), EConvertError);
  EXPECT_THROW(StringToCursor("crBanana"), EConvertError);

  std::vector<std::string> listed;
  GetCursorValues([&](const std::string& s) { listed.push_back(s); });
  // The listing has exactly the names of the table, starting with crDefault.
  EXPECT_EQ(listed.size(), std::size(rows));
  EXPECT_EQ(listed.front(), "crDefault");

  // QtCursorFor maps each cursor to a Qt shape, and the unnamed value 1 gets Qt::ArrowCursor.
  EXPECT_EQ(QtCursorFor(crCross), Qt::CrossCursor);
  EXPECT_EQ(QtCursorFor(crNone), Qt::BlankCursor);
  EXPECT_EQ(QtCursorFor(crSizeNWSE), Qt::SizeFDiagCursor);
  EXPECT_EQ(QtCursorFor(crSizeNESW), Qt::SizeBDiagCursor);
  EXPECT_EQ(QtCursorFor(crHSplit), Qt::SplitHCursor);
  EXPECT_EQ(QtCursorFor(1), Qt::ArrowCursor);
}

TEST(TypInfoClasses, RegistryByNameAndFactories) {
  // TProbe starts unregistered. After RegisterClass, GetClass and FindClass find it regardless of
  // case, and FindClass throws EClassNotFound for an unknown name.
  EXPECT_EQ(GetClass("TProbe"), nullptr);
  RegisterClass(TProbe::StaticClassInfo());
  RegisterClass(TAbstractProbe::StaticClassInfo());
  EXPECT_EQ(GetClass("tprobe"), &TProbe::StaticClassInfo());
  EXPECT_EQ(&FindClass("TPROBE"), &TProbe::StaticClassInfo());
  EXPECT_THROW(FindClass("TMissing"), EClassNotFound);

  TComponent owner;
  // Creating with an owner adds the instance to the owner's component list.
  std::unique_ptr<TObject> made = FindClass("TProbe").CreateInstance(&owner);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ClassName(), "TProbe");
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), made.get());
  made.reset();  // deleting it directly takes it out of the owner's list
  EXPECT_EQ(owner.ComponentCount(), 0);

  // TProbeSub is concrete, so its record creates an instance without an owner.
  EXPECT_TRUE(TProbeSub::StaticClassInfo().CanCreate());
  EXPECT_EQ(TProbeSub::StaticClassInfo().CreateInstance()->ClassName(), "TProbeSub");
  EXPECT_FALSE(TAbstractProbe::StaticClassInfo().CanCreate());
  EXPECT_THROW(TAbstractProbe::StaticClassInfo().CreateInstance(), EInvalidOperation);

  // Unregistering restores the absent state that the first check expects, so a repeated run starts
  // the same way.
  UnRegisterClass(TProbe::StaticClassInfo());
  UnRegisterClass(TAbstractProbe::StaticClassInfo());
  EXPECT_EQ(GetClass("TProbe"), nullptr);
}

TEST(TypInfoClasses, DuplicatePropertyInOneClassIsAnError) {
  // Names clash regardless of case, so Width and WIDTH in one class throw once the record is built
  // from the builder.
  EXPECT_THROW((void)TClassInfo(TClassInfo::Derive<TProbeSub>("TDup", TPersistent::StaticClassInfo())
                                    .Property("Width", &TProbeSub::Width, &TProbeSub::SetWidth)
                                    .Property("WIDTH", &TProbeSub::Width, &TProbeSub::SetWidth)),
               EPropertyError);
  // Stored with no property before it has nothing to apply to and throws.
  EXPECT_THROW((void)TClassInfo(TClassInfo::Derive<TProbeSub>("TDup2", TPersistent::StaticClassInfo()).Stored(false)),
               EPropertyError);
}

TEST(TypInfoClasses, DefaultAssignNamesBothClasses) {
  TProbeSub a;
  TComponent c;
  try {
    // Assign from an unrelated class throws EConvertError naming the source class first and the
    // target second.
    a.Assign(c);
    FAIL() << "Assign of an unrelated class must throw";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TComponent to a TProbeSub");
  }
}
