/*
 * Tests the string list classes: TStringList and the abstract TStrings base, checked through line
 * text, comma and delimited text, name=value pairs, bad indices, sorting and duplicates, change
 * events, assignment, streams and files. TPlainStrings supplies only storage, so tests on it run
 * the base-class algorithms that are built on InsertObject, Delete, Clear, GetCount and Get.
 * LinesOf and Fill convert between a list and a std::vector, so one assertion can compare a whole
 * sequence of lines. Most tests are table-driven, running each case either on one reused list or
 * on a fresh list per case.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

#include "io/Classes.h"
#include "io/TextUtils.h"
#include "types/TypInfo.h"

namespace {

using Lines = std::vector<std::string>;

// Reads through operator[], so it works for any TStrings, TPlainStrings included.
Lines LinesOf(const TStrings& s) {
  Lines lines;
  for (int i = 0; i < s.Count(); ++i) lines.push_back(s[i]);
  return lines;
}

// Clears first so the list holds only the given lines; on a sorted list, Add places them in sorted
// order.
void Fill(TStrings& s, const Lines& lines) {
  s.Clear();
  for (const std::string& line : lines) s.Add(line);
}

// A list that implements only what TStrings requires, as an editor's lines would;
// everything else must come from the base class.
class TPlainStrings : public TStrings {
 public:
  // The object pointer is dropped, so Objects on this list gives null; an index equal to Count
  // appends.
  void InsertObject(int index, const std::string& s, void*) override {
    if (index < 0 || index > Count()) ListIndexError(index);
    FLines.insert(FLines.begin() + index, s);
  }
  // Bounds are checked before the erase; the tests expect an out-of-range index to raise
  // EListError.
  void Delete(int index) override {
    if (index < 0 || index >= Count()) ListIndexError(index);
    FLines.erase(FLines.begin() + index);
  }
  void Clear() override { FLines.clear(); }

 protected:
  // Count() and operator[] reach the storage through GetCount and Get, which form the read half of
  // the abstract interface.
  int GetCount() const override { return int(FLines.size()); }
  std::string Get(int index) const override {
    if (index < 0 || index >= Count()) ListIndexError(index);
    return FLines[size_t(index)];
  }

 private:
  Lines FLines;
};

}  // namespace

// ---------------------------------------------------------------------------
// Text

TEST(StringList, SettingTextSplitsAtCrLfOrCrLf) {
  // CR, LF and CR LF each end one line, LF followed by CR ends two, and a final line end adds no
  // empty line.
  struct Case {
    const char* name;
    std::string text;
    Lines lines;
  } cases[] = {
      {"empty", "", {}},
      {"one line without end", "a", {"a"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF", "a\nb", {"a", "b"}},
      {"CR", "a\rb\r", {"a", "b"}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
      {"a lone line end", "\r\n", {""}},
      {"empty last line", "a\r\n\r\n", {"a", ""}},
      {"blank lines in between", "a\n\n\nb", {"a", "", "", "b"}},
      {"UTF-8 and blanks kept", " \xC3\xBC \t\r\nx ", {" \xC3\xBC \t", "x "}},
      {"NUL bytes kept", std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
  };
  // One list is reused for every case, so each SetText must replace what is there, starting with
  // "old", rather than append to it.
  TStringList list;
  list.Add("old");
  for (const Case& c : cases) {
    list.SetText(c.text);
    EXPECT_EQ(LinesOf(list), c.lines) << c.name;
  }
}

TEST(StringList, TextEndsEveryLineWithCrLf) {
  // An empty list gives empty text; otherwise every line, the last one included, is followed by CR
  // LF.
  TStringList list;
  EXPECT_EQ(list.Text(), "");
  Fill(list, {"a", "", "b"});
  EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
  // Reading the text back gives the same lines, empty ones included.
  TStringList back;
  back.SetText(list.Text());
  EXPECT_TRUE(back.Equals(list));
}

// ---------------------------------------------------------------------------
// Comma and delimited text

TEST(StringList, CommaTextQuotesWhatWouldNotReadBack) {
  // A line is quoted when it is empty or holds a blank, comma, quote or tab, and inner quotes are
  // doubled; bytes above 127 and '=' stay unquoted.
  struct Case {
    Lines lines;
    std::string text;
  } cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"a", "b"}, "a,b"},
      {{"a b"}, "\"a b\""},
      {{"a,b"}, "\"a,b\""},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"a", "", "b"}, "a,,b"},
      {{"", ""}, ","},
      {{"tab\there"}, "\"tab\there\""},
      {{"\xC3\xA4\xE6\xBC\xA2"}, "\xC3\xA4\xE6\xBC\xA2"},
      {{"x=1", "y"}, "x=1,y"},
  };
  TStringList list;
  for (const Case& c : cases) {
    Fill(list, c.lines);
    EXPECT_EQ(list.CommaText(), c.text);
    // And every one of them reads back as the same lines.
    TStringList back;
    // A fresh list parses each CommaText back, checking the quoting rules against the splitting
    // rules.
    back.SetCommaText(list.CommaText());
    EXPECT_EQ(LinesOf(back), c.lines) << c.text;
  }
}

TEST(StringList, SettingCommaTextSplitsAtCommasAndBlanks) {
  // Blanks around items are skipped and also separate items; a quoted item ends at its closing
  // quote even mid-word, so "\"ab\"cd" gives two lines, and an unterminated quote takes the rest
  // of the text.
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"a,b", {"a", "b"}},
      {"a b", {"a", "b"}},
      {"  a , b  ", {"a", "b"}},
      {"\"a b\",c", {"a b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
      {",a", {"", "a"}},
      {"\"\"", {""}},
      {"\"x\"\"y\"", {"x\"y"}},
      {"\"unterminated", {"unterminated"}},
      {"\"ab\"cd", {"ab", "cd"}},
      {"a\r\nb", {"a", "b"}},
  };
  TStringList list;
  for (const Case& c : cases) {
    list.SetCommaText(c.text);
    EXPECT_EQ(LinesOf(list), c.lines) << "[" << c.text << "]";
  }
}

TEST(StringList, DelimitedTextUsesItsOwnDelimiterAndQuote) {
  TStringList list;
  // The delimiter and quote character change DelimitedText only, as the CommaText check below
  // shows.
  list.SetDelimiter(';');
  list.SetQuoteChar('\'');
  Fill(list, {"a,b", "it's", "c d"});
  EXPECT_EQ(list.DelimitedText(), "a,b;'it''s';'c d'");
  EXPECT_EQ(list.CommaText(), "\"a,b\",it's,\"c d\"") << "CommaText always uses comma and double quote";
  TStringList back;
  back.SetDelimiter(';');
  back.SetQuoteChar('\'');
  back.SetDelimitedText(list.DelimitedText());
  EXPECT_TRUE(back.Equals(list));
}

// ---------------------------------------------------------------------------
// Names and values

TEST(StringList, NamesAndValuesSplitAtTheFirstEqualsSign) {
  TStringList list;
  // "noeq" has no separator, so its name and value are both empty, while "=empty name" has an
  // empty name but a value.
  Fill(list, {"a=1", "Key=x=y", "noeq", "=empty name", "b="});
  struct Case {
    int index;
    std::string name;
    std::string value;
  } cases[] = {{0, "a", "1"}, {1, "Key", "x=y"}, {2, "", ""}, {3, "", "empty name"}, {4, "b", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(list.Names(c.index), c.name) << c.index;
    EXPECT_EQ(list.ValueFromIndex(c.index), c.value) << c.index;
  }
  // Names match with ASCII case folded; IndexOfName("") finds "=empty name" at index 3 and skips
  // "noeq".
  EXPECT_EQ(list.Values("key"), "x=y") << "names ignore ASCII case";
  EXPECT_EQ(list.IndexOfName("KEY"), 1);
  EXPECT_EQ(list.IndexOfName(""), 3) << "a line without '=' has no name to find";
  EXPECT_EQ(list.IndexOfName("noeq"), -1);
  EXPECT_EQ(list.Values("missing"), "");
  // Index 5 equals Count and is out of range.
  EXPECT_THROW(list.ValueFromIndex(5), EListError);
}

TEST(StringList, SetValuesReplacesAppendsAndRemoves) {
  TStringList list;
  Fill(list, {"a=1", "b=2"});
  // "A" matches "a=1" regardless of case, and the line is rewritten with the name as given; an
  // unknown name with a value appends, an empty value deletes the line, and an empty value for a
  // missing name does nothing.
  list.SetValues("A", "10");
  list.SetValues("c", "x=3");
  list.SetValues("b", "");
  list.SetValues("missing", "");
  EXPECT_EQ(LinesOf(list), (Lines{"A=10", "c=x=3"}));
  // With case sensitivity on, "a" no longer matches "A=10".
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOfName("a"), -1);
  EXPECT_EQ(list.Values("A"), "10");
}

TEST(StringList, NameValueSeparatorCanBeChanged) {
  TStringList list;
  // Only the first separator splits, so "x:1=2" gives name "x" and value "1=2".
  list.SetNameValueSeparator(':');
  list.Add("x:1=2");
  EXPECT_EQ(list.Names(0), "x");
  EXPECT_EQ(list.Values("x"), "1=2");
}

// ---------------------------------------------------------------------------
// Editing and bounds

TEST(StringList, BadIndicesRaiseListErrorWithTheIndex) {
  // Each case records the index that the message must report; for Exchange and Move, that is the
  // bad one of the two.
  struct Case {
    const char* name;
    int index;
    std::function<void(TStringList&)> op;
  } cases[] = {
      {"Strings past the end", 2, [](TStringList& l) { l.Strings(2); }},
      {"Strings negative", -1, [](TStringList& l) { l[-1]; }},
      {"SetStrings", 2, [](TStringList& l) { l.SetStrings(2, "x"); }},
      {"Delete", 2, [](TStringList& l) { l.Delete(2); }},
      {"Insert beyond Count", 3, [](TStringList& l) { l.Insert(3, "x"); }},
      {"Objects", 5, [](TStringList& l) { l.Objects(5); }},
      {"SetObjects", -2, [](TStringList& l) { l.SetObjects(-2, nullptr); }},
      {"Exchange", 2, [](TStringList& l) { l.Exchange(0, 2); }},
      {"Move target", 2, [](TStringList& l) { l.Move(0, 2); }},
      {"Move source", 7, [](TStringList& l) { l.Move(7, 0); }},
  };
  for (const Case& c : cases) {
    TStringList list;
    Fill(list, {"a", "b"});
    // ADD_FAILURE lets the loop go on after a missing exception, and the check below requires the
    // list to be unchanged either way.
    try {
      c.op(list);
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + IntToStr(c.index) + ")") << c.name;
    }
    EXPECT_EQ(LinesOf(list), (Lines{"a", "b"})) << c.name << " changed the list";
  }
}

TEST(StringList, EditingKeepsObjectsWithTheirLines) {
  // The three addresses serve only as distinct tags and are compared for identity.
  int tags[3];
  TStringList list;
  list.AddObject("a", &tags[0]);
  list.AddObject("b", &tags[1]);
  list.Append("c");
  list.SetObjects(2, &tags[2]);
  list.Insert(0, "first");
  EXPECT_EQ(list.Objects(0), nullptr);
  // Move(1, 3) takes "a" out of [first, a, b, c] and inserts it at 3 in the shorter list, giving
  // [first, b, c, a] with its object.
  list.Move(1, 3);  // a to the end
  EXPECT_EQ(LinesOf(list), (Lines{"first", "b", "c", "a"}));
  EXPECT_EQ(list.Objects(3), &tags[0]);
  list.Exchange(1, 2);
  EXPECT_EQ(LinesOf(list), (Lines{"first", "c", "b", "a"}));
  EXPECT_EQ(list.Objects(1), &tags[2]);
  // SetStrings replaces only the text, leaving the object at that index.
  list.SetStrings(2, "B");
  EXPECT_EQ(list.Objects(2), &tags[1]) << "replacing the text keeps the tag";
  EXPECT_EQ(list.IndexOfObject(&tags[1]), 2);
  list.Delete(0);
  EXPECT_EQ(LinesOf(list), (Lines{"c", "B", "a"}));
}

TEST(StringList, IndexOfIgnoresAsciiCaseUnlessCaseSensitive) {
  TStringList list;
  // Non-ASCII bytes are compared exactly, so the two spellings below differ only outside ASCII and
  // do not match.
  Fill(list, {"Alpha", "beta", "\xC3\x84rger", "alpha"});
  EXPECT_EQ(list.IndexOf("ALPHA"), 0);
  EXPECT_EQ(list.IndexOf("BETA"), 1);
  EXPECT_EQ(list.IndexOf("\xC3\x84RGER"), 2);
  EXPECT_EQ(list.IndexOf("\xC3\xA4rger"), -1) << "only ASCII letters fold";
  EXPECT_EQ(list.IndexOf("gamma"), -1);
  list.SetCaseSensitive(true);
  // With case sensitivity on, only the exact "alpha" at index 3 matches.
  EXPECT_EQ(list.IndexOf("alpha"), 3);
  EXPECT_EQ(list.IndexOf("ALPHA"), -1);
}

// ---------------------------------------------------------------------------
// Sorting and duplicates

TEST(StringList, SortedListsKeepOrderAndHandleDuplicatesAsAsked) {
  // dupIgnore keeps the existing "Banana" and Add returns its index; dupAccept inserts "BANANA"
  // before it; dupError throws EStringListError and leaves the list as it was.
  struct Case {
    TDuplicates duplicates;
    Lines expected;
    bool throws;
  } cases[] = {
      {dupIgnore, {"apple", "Banana", "cherry"}, false},
      {dupAccept, {"apple", "BANANA", "Banana", "cherry"}, false},
      {dupError, {"apple", "Banana", "cherry"}, true},
  };
  for (const Case& c : cases) {
    TStringList list;
    list.SetDuplicates(c.duplicates);
    list.SetSorted(true);
    list.Add("cherry");
    list.Add("Banana");
    list.Add("apple");
    if (c.throws) {
      EXPECT_THROW(list.Add("BANANA"), EStringListError);
    } else {
      const int at = list.Add("BANANA");
      EXPECT_EQ(list[at], c.duplicates == dupIgnore ? "Banana" : "BANANA");
    }
    EXPECT_EQ(LinesOf(list), c.expected) << int(c.duplicates);
    // Case-insensitive lookup finds "cherry" in the last place in each mode.
    EXPECT_EQ(list.IndexOf("CHERRY"), int(c.expected.size()) - 1);
    EXPECT_EQ(list.IndexOf("date"), -1);
  }
}

TEST(StringList, SortedListsRefusePositionalEdits) {
  TStringList list;
  Fill(list, {"b", "a"});
  list.SetSorted(true);
  // Turning Sorted on sorts the lines already present.
  EXPECT_EQ(LinesOf(list), (Lines{"a", "b"})) << "switching Sorted on sorts";
  EXPECT_THROW(list.Insert(0, "z"), EStringListError);
  EXPECT_THROW(list.SetStrings(0, "z"), EStringListError);
  EXPECT_THROW(list.Move(0, 1), EStringListError);
  EXPECT_EQ(LinesOf(list), (Lines{"a", "b"}));
  int index = -1;
  // "ab" is missing and would go between "a" and "b", so index becomes 1; "B" is then found at 1
  // with case folded.
  EXPECT_FALSE(list.Find("ab", index));
  EXPECT_EQ(index, 1) << "Find gives the insertion place when missing";
  EXPECT_TRUE(list.Find("B", index));
  EXPECT_EQ(index, 1);
}

TEST(StringList, CaseSensitivityDecidesTheSortOrder) {
  TStringList list;
  Fill(list, {"b", "A", "a", "B", "_"});
  list.SetSorted(true);
  // Folding to upper case puts '_' after the letters; equal lines keep their order.
  EXPECT_EQ(LinesOf(list), (Lines{"A", "a", "b", "B", "_"}));
  // Switching case sensitivity re-sorts a sorted list into byte order: upper case, then '_', then
  // lower case.
  list.SetCaseSensitive(true);
  EXPECT_EQ(LinesOf(list), (Lines{"A", "B", "_", "a", "b"}));
  EXPECT_EQ(list.IndexOf("a"), 3);
}

TEST(StringList, CustomSortIsStableAndSeesTheOriginalIndices) {
  TStringList list;
  Fill(list, {"bb", "a", "cc", "d", "ee"});
  // The comparator gets the list and two indices and returns negative, zero or positive; "bb",
  // "cc" and "ee" tie on length and keep their order, which shows the sort is stable.
  list.CustomSort([](const TStringList& l, int i, int j) {
    return int(l[i].size()) - int(l[j].size());
  });
  EXPECT_EQ(LinesOf(list), (Lines{"a", "d", "bb", "cc", "ee"}));
  // Sort goes back to the default comparison of the text.
  list.Sort();
  EXPECT_EQ(LinesOf(list), (Lines{"a", "bb", "cc", "d", "ee"}));
}

// ---------------------------------------------------------------------------
// Notifications

TEST(StringList, ChangeEventsFireOncePerEditOrPerUpdate) {
  TStringList list;
  int changing = 0, changed = 0;
  TObject* sender = nullptr;
  list.OnChanging = [&](TObject*) { ++changing; };
  list.OnChange = [&](TObject* s) {
    ++changed;
    sender = s;
  };
  // Each operation must fire exactly one OnChanging and one OnChange: multi-line SetText, Assign
  // and nested updates notify only at the outermost EndUpdate, and an empty update still notifies.
  struct Case {
    const char* name;
    std::function<void()> op;
  } cases[] = {
      {"Add", [&] { list.Add("x"); }},
      {"Delete", [&] { list.Delete(0); }},
      {"SetText of many lines", [&] { list.SetText("a\nb\nc"); }},
      {"SetCommaText", [&] { list.SetCommaText("a,b,c,d"); }},
      {"Assign", [&] {
         TStringList other;
         Fill(other, {"1", "2"});
         list.Assign(other);
       }},
      {"nested update", [&] {
         list.BeginUpdate();
         list.Add("p");
         list.BeginUpdate();
         list.Add("q");
         list.EndUpdate();
         list.Clear();
         list.EndUpdate();
       }},
      {"empty update still notifies", [&] {
         list.BeginUpdate();
         list.EndUpdate();
       }},
  };
  list.Add("seed");
  for (const Case& c : cases) {
    changing = changed = 0;
    c.op();
    EXPECT_EQ(changing, 1) << c.name;
    EXPECT_EQ(changed, 1) << c.name;
  }
  EXPECT_EQ(sender, &list);
  changing = changed = 0;
  // Clearing a list that is already empty fires no OnChange.
  list.Clear();  // already empty
  EXPECT_EQ(changed, 0);
}

TEST(StringList, AFailedAddInsideAnUpdateLeavesTheCounterBalanced) {
  TStringList list;
  list.SetSorted(true);
  list.SetDuplicates(dupError);
  int changed = 0;
  list.OnChange = [&](TObject*) { ++changed; };
  // SetText stops at the second "a" under dupError, yet one OnChange still fires and the update
  // count returns to zero, so the next Add notifies again.
  EXPECT_THROW(list.SetText("a\na"), EStringListError);
  EXPECT_EQ(changed, 1);
  list.Add("b");
  EXPECT_EQ(changed, 2) << "updates are not stuck after the exception";
}

// ---------------------------------------------------------------------------
// Copies and comparison

TEST(StringList, AssignCopiesFromAnyStringsAndRefusesOtherClasses) {
  int tag = 0;
  TStringList source;
  source.AddObject("x", &tag);
  source.Add("y");
  TStringList target;
  target.Add("old");
  // Assign replaces the target's lines and copies their objects.
  target.Assign(source);
  EXPECT_TRUE(target.Equals(source));
  EXPECT_EQ(target.Objects(0), &tag);
  target.Assign(target);
  EXPECT_EQ(LinesOf(target), (Lines{"x", "y"})) << "assigning to itself changes nothing";

  TPlainStrings plain;
  // TPlainStrings has no Assign of its own, so the base class copies through the abstract
  // interface.
  plain.Assign(source);
  EXPECT_EQ(LinesOf(plain), (Lines{"x", "y"}));

  TPersistent other;
  try {
    // Assigning from a TPersistent that is not a TStrings throws EConvertError naming both classes
    // and leaves the target unchanged.
    target.Assign(other);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TPersistent to a TStringList");
  }
  EXPECT_EQ(LinesOf(target), (Lines{"x", "y"}));
}

TEST(StringList, EqualsComparesLinesExactly) {
  TStringList a, b;
  Fill(a, {"x", "y"});
  Fill(b, {"x", "y"});
  EXPECT_TRUE(a.Equals(b));
  // Equals compares the count and the exact text of each line, case included.
  b.SetStrings(1, "Y");
  EXPECT_FALSE(a.Equals(b));
  b.Delete(1);
  EXPECT_FALSE(a.Equals(b));
}

TEST(StringList, AddStringsAppendsAndCanDoubleItself) {
  TStringList list;
  Fill(list, {"a", "b"});
  // Adding a list to itself appends only the two lines it had, giving four lines.
  list.AddStrings(list);
  EXPECT_EQ(LinesOf(list), (Lines{"a", "b", "a", "b"}));
}

TEST(StringList, IsRegisteredAsAStringsClass) {
  TStringList list;
  EXPECT_EQ(list.ClassName(), "TStringList");
  EXPECT_TRUE(list.InheritsFrom(TStrings::StaticClassInfo()));
  EXPECT_TRUE(list.InheritsFrom(TPersistent::StaticClassInfo()));
}

// ---------------------------------------------------------------------------
// The base class on its own

TEST(Strings, BaseAlgorithmsWorkOverTheAbstractInterface) {
  TPlainStrings s;
  // After SetValues the lines are [b=20, a=1, c]; Exchange(0, 2) gives [c, a=1, b=20], and Move(0,
  // 1) gives [a=1, c, b=20].
  s.SetText("b=2\r\na=1\r\nc");
  EXPECT_EQ(s.Values("A"), "1");
  s.SetValues("b", "20");
  s.Exchange(0, 2);
  s.Move(0, 1);
  EXPECT_EQ(LinesOf(s), (Lines{"a=1", "c", "b=20"}));
  EXPECT_EQ(s.IndexOf("C"), 1);
  EXPECT_EQ(s.CommaText(), "a=1,c,b=20");
  EXPECT_EQ(s.Objects(0), nullptr);
  EXPECT_THROW(s.Strings(3), EListError);
}

// ---------------------------------------------------------------------------
// Streams and files

TEST(StringList, StreamsCarryTheTextBytesAsTheyAre) {
  TMemoryStream m;
  m.WriteBytes("skip");
  m.WriteBytes("one\r\ntwo\n\xC3\xA4");
  // Position 4 skips "skip"; LoadFromStream reads from the current position to the end.
  m.SetPosition(4);
  TStringList list;
  list.LoadFromStream(m);
  EXPECT_EQ(LinesOf(list), (Lines{"one", "two", "\xC3\xA4"}));
  EXPECT_EQ(m.Remaining(), 0);

  TMemoryStream out;
  // SaveToStream ends every line with CR LF, so the LF-only line gets CR LF too, and the other
  // bytes are written unchanged.
  list.SaveToStream(out);
  EXPECT_EQ(std::string(out.Bytes().begin(), out.Bytes().end()), "one\r\ntwo\r\n\xC3\xA4\r\n");
}

TEST(StringList, FilesRoundTripWithCrLf) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string name = FromQString(dir.path()) + "/lines.dxf";
  TStringList list;
  // Empty lines and lines with leading blanks survive the round trip through a file.
  Fill(list, {"0", "SECTION", "", "  2"});
  list.SaveToFile(name);
  TMemoryStream raw;
  raw.LoadFromFile(name);
  EXPECT_EQ(std::string(raw.Bytes().begin(), raw.Bytes().end()), "0\r\nSECTION\r\n\r\n  2\r\n");
  TStringList back;
  back.LoadFromFile(name);
  EXPECT_TRUE(back.Equals(list));
  // A missing file raises EFOpenError, and a file in a directory that does not exist raises
  // EFCreateError.
  EXPECT_THROW(back.LoadFromFile(name + ".missing"), EFOpenError);
  EXPECT_THROW(list.SaveToFile(FromQString(dir.path()) + "/no/dir.txt"), EFCreateError);
}
