/*
 * Tests the property list and its rows against sample classes, a drawing host and a self-holding
 * object. Most tests build a form that owns a sample, a part and an other part. The list gets the
 * form as root and the sample as instance, and each row is looked up by a dotted path such as
 * "Font.Style.fsBold". The tests then check what each kind reports, how text converts in both
 * directions, the "Invalid property value." error that leaves a refused value untouched, value
 * lists, event names resolved through the root, the custom-property registry and the guard against
 * objects that hold themselves.
 */
#include "PropList.h"

#include <gtest/gtest.h>

#include <cmath>

#include "CadHost.h"
#include "PropListFixtures.h"
#include "shapes/Rectangle.h"

namespace {

// Reads rows by index from 0 to Count()-1, so the result keeps the list's own order, which for the
// top level is sorted.
std::vector<std::string> Names(const TPropertyList& list) {
  std::vector<std::string> r;
  for (int i = 0; i < list.Count(); ++i) r.push_back(list.Items(i)->Name());
  return r;
}

// GetValues fills a string list, and the items are copied out in order so the tests can compare
// them as a vector.
std::vector<std::string> Values(TProperty& p) {
  TStringList list;
  p.GetValues(&list);
  std::vector<std::string> r;
  for (int i = 0; i < list.Count(); ++i) r.push_back(list[i]);
  return r;
}

// The form is declared first, so it exists before the three components are created with it as
// owner. The list is declared last, so it is destroyed first, before the objects its rows refer
// to.
struct SampleTree {
  TSampleForm form;
  TSample* sample = new TSample(&form);
  TSamplePart* part = new TSamplePart(&form);
  TOtherPart* other = new TOtherPart(&form);
  TPropertyList list;
  // The names are set before the list is built. Link text such as "Part1" is matched against them,
  // and the root must be set before the instance, which makes the form's handlers and components
  // available to the rows.
  SampleTree() {
    sample->SetName("Sample1");
    part->SetName("Part1");
    other->SetName("Other1");
    list.SetRoot(&form);
    list.SetInstance(sample);
  }
  TProperty& Prop(const std::string& path) {
    TProperty* p = list.FindProperty(path);
    // Throwing turns a wrong path into a failed test instead of a null dereference.
    if (!p) throw std::runtime_error("no property " + path);
    return *p;
  }
};

}  // namespace

// "Name" and "Tag" come from TComponent. Lower-case names would sort after all of these, because
// the sort compares case-sensitively.
TEST(PropList, TopLevelRowsAreSortedByNameCaseSensitively) {
  SampleTree t;
  EXPECT_EQ(Names(t.list),
            (std::vector<std::string>{"Big", "Charset", "Color", "Count", "Cursor", "Fixed", "Font", "FontName",
                                      "Letter", "Link", "Mode", "Name", "OnChange", "Ratio", "Scale", "ShortCut",
                                      "Small", "Styles", "Tag", "Text"}));
  for (int i = 0; i < t.list.Count(); ++i) EXPECT_EQ(t.list.Items(i)->Level(), 0);
  // Indexes outside 0..Count()-1 return null at both ends instead of failing.
  EXPECT_EQ(t.list.Items(-1), nullptr);
  EXPECT_EQ(t.list.Items(t.list.Count()), nullptr);
}

// Small is a uint8_t, so its range is 0..255. Styles spans the four font-style ordinals, 0..3.
// Float, string, class, method and int64 rows all report 0..0. Fixed has no setter, so it is not
// writable, and a set element reports as not writable too.
TEST(PropList, QueriesPerKind) {
  SampleTree t;
  struct Case {
    const char* path;
    TTypeKind kind;
    int64_t min, max;
    bool writable;
  } cases[] = {
      {"Count", tkInteger, INT32_MIN, INT32_MAX, true},  {"Small", tkInteger, 0, 255, true},
      {"Letter", tkChar, 0, 255, true},                 {"Mode", tkEnumeration, 0, 2, true},
      {"Styles", tkSet, 0, 3, true},                    {"Styles.fsBold", tkEnumeration, 0, 1, false},
      {"Ratio", tkFloat, 0, 0, true},                   {"Text", tkLString, 0, 0, true},
      {"Font", tkClass, 0, 0, true},                    {"OnChange", tkMethod, 0, 0, true},
      {"Fixed", tkInteger, INT32_MIN, INT32_MAX, false}, {"Big", tkInt64, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TProperty& p = t.Prop(c.path);
    EXPECT_EQ(p.Kind(), c.kind);
    EXPECT_EQ(p.MinValue(), c.min);
    EXPECT_EQ(p.MaxValue(), c.max);
    EXPECT_EQ(p.Writable(), c.writable);
  }
  TProperty& bold = t.Prop("Styles.fsBold");
  // A set element is typed as a Boolean, so its value names are "False" and "True" and they match
  // without regard to case.
  EXPECT_EQ(bold.PropType(), &TypeInfoBoolean());
  EXPECT_EQ(bold.EnumName(1), "True");
  EXPECT_EQ(bold.EnumValue("false"), 0);
  EXPECT_EQ(bold.Parent(), &t.Prop("Styles"));
  EXPECT_EQ(t.Prop("Styles").CompType(), &TypeInfoOf<TFontStyle>());
  // Enum names match without regard to case; an unknown name gives -1, and a row that is not an
  // enumeration gives 0.
  EXPECT_EQ(t.Prop("Mode").EnumValue("SMTHIRD"), 2);
  EXPECT_EQ(t.Prop("Mode").EnumValue("smFourth"), -1);
  EXPECT_EQ(t.Prop("Count").EnumValue("smThird"), 0);
  // Font.Color and the sample's Color share the colour type info; a null argument compares as
  // different.
  EXPECT_TRUE(t.Prop("Font.Color").HasSameType(&t.Prop("Color")));
  EXPECT_FALSE(t.Prop("Count").HasSameType(&t.Prop("Color")));
  EXPECT_FALSE(t.Prop("Count").HasSameType(nullptr));
}

TEST(PropList, ElementsAreNamedByTheirPlaceInTheSubList) {
  SampleTree t;
  TPropertyList* elements = t.Prop("Styles").PropertyList();
  // Elements take their enum names in ordinal order, and FullName joins the parent's path with a
  // dot.
  EXPECT_EQ(Names(*elements), (std::vector<std::string>{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}));
  EXPECT_EQ(elements->Items(1)->Name(), "fsItalic");
  EXPECT_EQ(elements->Items(1)->FullName(), "Styles.fsItalic");
  EXPECT_EQ(elements->Level(), 1);
  EXPECT_EQ(elements->ParentList(), &t.list);
}

TEST(PropList, ValueTextRoundTripsPerKind) {
  SampleTree t;
  struct Case {
    const char* path;
    const char* input;
    std::string shown;
  } cases[] = {
      {"Count", "-42", "-42"},
      {"Count", "$10", "16"},
      {"Count", "$FFFFFFFF", "-1"},
      {"Small", "255", "255"},
      {"Letter", "xyz", "x"},
      {"Letter", "", std::string(1, '\0')},
      {"Mode", "smthird", "smThird"},
      {"Styles", "[fsBold,fsItalic]", "[fsBold,fsItalic]"},
      {"Styles", "fsUnderline", "[fsUnderline]"},
      {"Ratio", "0.25", "0.25"},
      {"Ratio", "1E20", "1E20"},
      {"Scale", "-3.5", "-3.5"},
      {"Text", "  spaced  ", "  spaced  "},
      {"Color", "clBlue", "clBlue"},
      {"Color", "$00123456", "$00123456"},
      {"Color", "clBtnFace", "clBtnFace"},
      {"Cursor", "crCross", "crCross"},
      {"Cursor", "5", "5"},
      {"ShortCut", "Ctrl+O", "Ctrl+O"},
      {"ShortCut", "Shift+Ctrl+F5", "Shift+Ctrl+F5"},
      {"ShortCut", "(None)", "(None)"},
      {"Charset", "GB2312_CHARSET", "GB2312_CHARSET"},
      {"Charset", "3", "3"},
      {"FontName", "Courier", "Courier"},
      {"Link", "Part1", "Part1"},
      {"Link", "", ""},
      {"Font.Size", "12", "12"},
      {"Font.Style.fsItalic", "true", "True"},
      {"Styles.fsStrikeOut", "yes", "True"},
      {"Styles.fsStrikeOut", "False", "False"},
      {"OnChange", "SampleChange", "SampleChange"},
      {"OnChange", "", ""},
  };
  // Every case runs on the same tree in table order, so later rows see the values that earlier
  // rows left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " <- " + c.input);
    TProperty& p = t.Prop(c.path);
    p.SetValue(c.input);
    EXPECT_EQ(p.GetValue(), c.shown);
  }
}

TEST(PropList, ColourNameAndItsHexFormStoreTheSameValue) {
  SampleTree t;
  TProperty& color = t.Prop("Color");
  color.SetValue("clRed");
  const int64_t byName = color.GetAsOrdinal();
  // "$000000FF" is the value that clRed stores, and reading it back gives the name rather than the
  // hex text.
  color.SetValue("$000000FF");
  EXPECT_EQ(color.GetAsOrdinal(), byName);
  EXPECT_EQ(color.GetValue(), "clRed");
}

// A set element reads and writes one bit of its parent: {fsUnderline} with fsItalic switched on
// becomes {fsItalic, fsUnderline}.
TEST(PropList, SetElementsWriteTheirParentsBits) {
  SampleTree t;
  t.sample->SetStyles({fsUnderline});
  TProperty& italic = t.Prop("Styles.fsItalic");
  EXPECT_FALSE(italic.GetAsBoolean());
  italic.SetAsBoolean(true);
  EXPECT_EQ(t.sample->Styles(), (TFontStyles{fsItalic, fsUnderline}));
  t.Prop("Styles.fsUnderline").SetValue("False");
  EXPECT_EQ(t.sample->Styles(), (TFontStyles{fsItalic}));
  EXPECT_EQ(t.Prop("Styles").GetValue(), "[fsItalic]");
}

TEST(PropList, RefusedTextRaisesAndLeavesTheValue) {
  SampleTree t;
  t.sample->SetStyles({fsBold});
  t.sample->SetLink(t.part);
  struct Case {
    const char* path;
    const char* input;
  } cases[] = {
      {"Count", "12abc"},
      {"Count", "2147483648"},
      {"Count", "-2147483649"},
      {"Count", "99999999999999999999999"},
      {"Count", ""},
      {"Small", "256"},
      {"Small", "-1"},
      {"Mode", "smFourth"},
      {"Mode", "3"},
      {"Styles", "[fsBold, fsItalic]"},
      {"Styles", "[fsBold,"},
      {"Styles", "[fsBold,,fsItalic]"},
      {"Styles", "[fsHeavy]"},
      {"Ratio", "NaN"},
      {"Ratio", "INF"},
      {"Ratio", "-inf"},
      {"Ratio", "1e400"},
      {"Ratio", "1.5x"},
      {"Scale", "1e39"},
      {"Color", "clNoSuchColour"},
      {"Color", "$1FFFFFFFF"},
      {"Cursor", "crNoSuchCursor"},
      {"Cursor", "40000"},
      {"ShortCut", "Ctrl+Nothing"},
      {"Charset", "NO_CHARSET"},
      {"Charset", "256"},
      {"Link", "NoSuchPart"},
      {"Link", "Other1"},
      {"Font", "12345"},
      {"Font", "(TFont)"},
      {"OnChange", "NoSuchHandler"},
      {"OnChange", "Measure"},
      {"Fixed", "3"},
      {"Font.Size", "huge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " <- " + c.input);
    TProperty& p = t.Prop(c.path);
    // The value is captured before each attempt so the check below proves a refusal changes
    // nothing.
    const std::string before = p.GetValue();
    try {
      p.SetValue(c.input);
      ADD_FAILURE() << "accepted";
    } catch (const EPropertyException& e) {
      EXPECT_STREQ(e.what(), "Invalid property value.");
    }
    EXPECT_EQ(p.GetValue(), before);
  }
}

// These texts raise nothing and leave the bits as they were; even "[]" does not clear the set.
TEST(PropList, ShortSetTextLeavesTheSetAlone) {
  SampleTree t;
  t.sample->SetStyles({fsBold, fsUnderline});
  for (const char* text : {"", "[]", "x"}) {
    t.Prop("Styles").SetValue(text);
    EXPECT_EQ(t.sample->Styles(), (TFontStyles{fsBold, fsUnderline})) << text;
  }
}

// A held object shows its class name in parentheses, an empty reference shows nothing, and a set
// reference shows the component's name.
TEST(PropList, DisplayValuesOfClassProperties) {
  SampleTree t;
  EXPECT_EQ(t.Prop("Font").GetDisplayValue(), "(TFont)");
  EXPECT_EQ(t.Prop("Link").GetDisplayValue(), "");
  t.Prop("Link").SetValue("Part1");
  EXPECT_EQ(t.Prop("Link").GetDisplayValue(), "Part1");
  EXPECT_EQ(t.Prop("Count").GetDisplayValue(), "0");
  // A held object opens its own properties; a component reference never does.
  EXPECT_GT(t.Prop("Font").PropertyList()->Count(), 0);
  EXPECT_EQ(t.Prop("Link").PropertyList()->Count(), 0);
  EXPECT_EQ(t.Prop("Font.Style").GetValue(), "[fsBold]");
}

// The drawing control's empty BkBitmap shows "(None)" instead of its class name.
TEST(PropList, EmptyPictureShowsNone) {
  TCadHost host;
  TPropertyList list;
  list.SetInstance(&host.CAD());
  TProperty* bitmap = list.FindProperty("BkBitmap");
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetDisplayValue(), "(None)");
}

// Colours list the 16 standard names first, then at least 25 more starting with clScrollBar at
// index 16.
TEST(PropList, ValuesListsPerType) {
  SampleTree t;
  const auto colours = Values(t.Prop("Color"));
  ASSERT_GE(colours.size(), 16u + 25u);
  EXPECT_EQ(std::vector<std::string>(colours.begin(), colours.begin() + 3),
            (std::vector<std::string>{"clBlack", "clMaroon", "clGreen"}));
  EXPECT_EQ(colours[15], "clWhite");
  EXPECT_EQ(colours[16], "clScrollBar");
  const auto shortcuts = Values(t.Prop("ShortCut"));
  // Worked count: "(None)" at 0, Ctrl+A..Z at 1..26, F1..F12 under four modifier sets at 27..74,
  // six entries from "Ins" at 75, then two more, which makes 83.
  ASSERT_EQ(shortcuts.size(), 1u + 26u + 48u + 6u + 2u);
  EXPECT_EQ(shortcuts[0], "(None)");
  EXPECT_EQ(shortcuts[1], "Ctrl+A");
  EXPECT_EQ(shortcuts[27], "F1");
  EXPECT_EQ(shortcuts[39], "Ctrl+F1");
  EXPECT_EQ(shortcuts[51], "Shift+F1");
  EXPECT_EQ(shortcuts[63], "Shift+Ctrl+F1");
  EXPECT_EQ(shortcuts[75], "Ins");
  EXPECT_EQ(shortcuts[80], "Ctrl+Del");
  EXPECT_EQ(shortcuts.back(), "Shift+Alt+BkSp");
  const auto cursors = Values(t.Prop("Cursor"));
  ASSERT_FALSE(cursors.empty());
  EXPECT_EQ(cursors.front(), "crDefault");
  const auto charsets = Values(t.Prop("Charset"));
  EXPECT_EQ(charsets.front(), "ANSI_CHARSET");
  EXPECT_EQ(charsets.back(), "OEM_CHARSET");
  EXPECT_EQ(Values(t.Prop("Mode")), (std::vector<std::string>{"smFirst", "smSecond", "smThird"}));
  EXPECT_EQ(Values(t.Prop("Styles.fsBold")), (std::vector<std::string>{"False", "True"}));
  // Only the components the reference accepts, in ownership order.
  EXPECT_EQ(Values(t.Prop("Link")), (std::vector<std::string>{"Part1"}));
  EXPECT_TRUE(Values(t.Prop("Count")).empty());
  EXPECT_TRUE(Values(t.Prop("Text")).empty());
  // A null target must be accepted without a crash.
  t.Prop("Count").GetValues(nullptr);
}

// A zero key reads "(None)", and empty text stores 0 again.
TEST(PropList, ShortCutWithoutKeyShowsNone) {
  SampleTree t;
  EXPECT_EQ(t.Prop("ShortCut").GetValue(), "(None)");
  t.Prop("ShortCut").SetValue("Ctrl+S");
  t.Prop("ShortCut").SetValue("");
  EXPECT_EQ(t.sample->Key(), 0);
}

TEST(PropList, EventsNameThePublishedHandlerOfTheRoot) {
  SampleTree t;
  TProperty& event = t.Prop("OnChange");
  // The handler name is matched without regard to case and read back in its published spelling.
  // Calling the stored event runs the form's SampleChange, which raises Calls to 1.
  event.SetValue("samplechange");
  ASSERT_TRUE(t.sample->OnChange);
  t.sample->OnChange(t.sample);
  EXPECT_EQ(t.form.Calls, 1);
  EXPECT_EQ(event.GetValue(), "SampleChange");
  // A handler that is no published method of the root has no name.
  t.sample->OnChange = [](TObject*) {};
  EXPECT_EQ(event.GetValue(), "");
  // Without a root nothing is named and nothing is stored.
  TPropertyList bare;
  bare.SetInstance(t.sample);
  bare.FindProperty("OnChange")->SetValue("SampleChange");
  EXPECT_EQ(bare.FindProperty("OnChange")->GetValue(), "");
}

TEST(PropList, FindPropertyByPath) {
  SampleTree t;
  EXPECT_EQ(t.list.FindProperty("Font.Size")->FullName(), "Font.Size");
  EXPECT_EQ(t.list.FindProperty("Font.Style.fsBold")->Level(), 2);
  EXPECT_EQ(t.list.FindProperty("Font."), nullptr);
  EXPECT_EQ(t.list.FindProperty("Nothing.Size"), nullptr);
  EXPECT_EQ(t.list.FindProperty(""), nullptr);
  EXPECT_EQ(t.list.FindProperty("font"), nullptr);  // names match exactly
}

// Setting the same instance again keeps the very same row objects; a null instance empties the
// list.
TEST(PropList, RootAndInstanceSettersRebuildOnlyOnChange) {
  SampleTree t;
  TProperty* before = t.list.Items(0);
  t.list.SetInstance(t.sample);
  EXPECT_EQ(t.list.Items(0), before);
  t.list.SetInstance(nullptr);
  EXPECT_EQ(t.list.Count(), 0);
  t.list.SetInstance(t.part);
  EXPECT_EQ(Names(t.list), (std::vector<std::string>{"Name", "Tag"}));
}

TEST(PropList, CustomPropertiesComeFromTheRegistry) {
  // The destructor clears the registry when the test ends, even when an ASSERT returns early, so
  // later tests see no custom rows.
  struct Cleanup {
    ~Cleanup() { ClearCustomProperties(); }
  } cleanup;
  std::string stored = "smSecond";
  // Registered on TComponent, so the row also applies to TSample as a descendant. The getter and
  // setter close over the local variable stored, which the test reads back directly.
  RegisterCustomProperty(
      TComponent::StaticClassInfo(), "Extra", TypeInfoOf<TSampleMode>(), true,
      [&](TObject*, TProperty*, std::string& v) { v = stored; },
      [&](TObject*, TProperty*, const std::string& v) {
        // An exception from the setter reaches the caller as EPropertyException.
        if (v == "bad") throw std::runtime_error("no");
        stored = v;
      });
  // "count" differs from "Count" only in case, and it still replaces the published row.
  RegisterCustomProperty(TSample::StaticClassInfo(), "count", TypeInfoInteger(), false,
                         [](TObject*, TProperty*, std::string& v) { v = "77"; }, nullptr);
  RegisterCustomProperty(TSamplePart::StaticClassInfo(), "PartOnly", TypeInfoInteger(), false, nullptr, nullptr);
  // Lookup by class is case-insensitive and walks up to base classes, so "EXTRA" is found for
  // TSample, while PartOnly, registered on a sibling class, is not.
  EXPECT_TRUE(IsCustomPropertyRegistered(&TSample::StaticClassInfo(), "EXTRA"));
  EXPECT_FALSE(IsCustomPropertyRegistered(&TSample::StaticClassInfo(), "PartOnly"));
  // The tree is built only after registering, because the rows are made when the instance is set.
  SampleTree t;
  TProperty& extra = t.Prop("Extra");
  EXPECT_TRUE(extra.IsCustom());
  EXPECT_EQ(extra.GetValue(), "smSecond");
  // The text "smSecond" converts through the enum type info to ordinal 1.
  EXPECT_EQ(extra.GetAsOrdinal(), 1);
  extra.SetValue("smThird");
  EXPECT_EQ(stored, "smThird");
  EXPECT_THROW(extra.SetValue("bad"), EPropertyException);
  // A registered name replaces the published property of that name.
  EXPECT_EQ(t.list.FindProperty("Count"), nullptr);
  EXPECT_TRUE(t.Prop("count").IsCustom());
  EXPECT_EQ(t.Prop("count").GetValue(), "77");
  EXPECT_EQ(t.list.FindProperty("PartOnly"), nullptr);
  // Nested lists never take custom entries.
  EXPECT_EQ(t.list.FindProperty("Font.Extra"), nullptr);
}

// Shape rows include nested objects such as Brush and Pen, and writing "Brush.Color" changes the
// shape's own brush. The control's HotSize refuses 300 and keeps 4.
TEST(PropList, ShapeAndControlRowsConvertBothWays) {
  TCadHost host;
  TMyShape* shape = host.AddShapeOf<TMyRectangle>({{10, 10}, {60, 10}, {60, 40}, {10, 40}});
  ASSERT_NE(shape, nullptr);
  TPropertyList list;
  list.SetRoot(&host.CAD());
  list.SetInstance(shape);
  for (const char* name : {"Angle", "Brush", "Caption", "ColorBegin", "GradientStyle", "Pen", "Visible"})
    EXPECT_GE(list.IndexOfName(name), 0) << name;
  list.FindProperty("GradientStyle")->SetValue("gsLinearH");
  EXPECT_EQ(shape->GradientStyle(), gsLinearH);
  list.FindProperty("Brush.Color")->SetValue("clYellow");
  EXPECT_EQ(shape->Brush()->Color(), clYellow);
  list.FindProperty("Pen.Style")->SetValue("psDash");
  EXPECT_EQ(list.FindProperty("Pen.Style")->GetValue(), "psDash");
  EXPECT_EQ(list.FindProperty("ColorBegin")->GetValue(), "clWhite");

  TPropertyList control;
  control.SetInstance(&host.CAD());
  control.FindProperty("TheUNIT")->SetValue("mm");
  EXPECT_EQ(control.FindProperty("TheUNIT")->GetValue(), "mm");
  EXPECT_THROW(control.FindProperty("HotSize")->SetValue("300"), EPropertyException);
  EXPECT_EQ(control.FindProperty("HotSize")->GetValue(), "4");
  EXPECT_EQ(control.FindProperty("Font")->GetDisplayValue(), "(TFont)");
}

namespace {

// An object that holds itself: its sub-list must not open without end.
class TLoop : public TPersistent {
 public:
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Derive<TLoop>("TLoop", TPersistent::StaticClassInfo())
                                       .Property("Self", &TLoop::Self)
                                       .Property("Value", &TLoop::Value, &TLoop::SetValue);
    return info;
  }
  TLoop* Self() const { return const_cast<TLoop*>(this); }
  int32_t Value() const { return FValue; }
  void SetValue(int32_t v) { FValue = v; }

 private:
  int32_t FValue = 3;
};

}  // namespace

TEST(PropList, AnObjectHoldingItselfStaysClosed) {
  TLoop loop;
  TPropertyList list;
  list.SetInstance(&loop);
  TProperty* self = list.FindProperty("Self");
  ASSERT_NE(self, nullptr);
  // The row still shows the class name, but its sub-list stays empty, so the recursion ends at
  // once while Value stays readable.
  EXPECT_EQ(self->GetDisplayValue(), "(TLoop)");
  EXPECT_EQ(self->PropertyList()->Count(), 0);
  EXPECT_EQ(list.FindProperty("Value")->GetValue(), "3");
}
