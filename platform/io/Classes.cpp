/*
 * Implements the string-list behaviour that every TStrings shares on top of a few virtual
 * primitives: GetCount, Get, Put, InsertObject, Delete and the tag accessors. TStringList supplies
 * those primitives over a vector of lines with their tags. The generic editing, search,
 * name=value, text and delimited-text routines all reduce to the primitives, so a subclass only
 * has to provide storage. Batches of edits are wrapped in BeginUpdate/EndUpdate through
 * TUpdateGuard, and TStringList turns the outermost start and end of a batch into one OnChanging
 * call and one OnChange call. A sorted TStringList keeps its order for Find's binary search and
 * throws on Put, InsertObject and Move.
 */
#include "io/Classes.h"

#include <algorithm>
#include <numeric>

#include "io/TextUtils.h"
#include "types/TypInfo.h"

namespace {

// Every byte up to and including the space counts as blank, so all ASCII control characters do
// too. The cast stops UTF-8 bytes of 0x80 and above from counting as blank where plain char is
// signed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Keeps BeginUpdate/EndUpdate balanced when an Add in the middle throws (dupError).
class TUpdateGuard {
 public:
  explicit TUpdateGuard(TStrings& strings) : FStrings(strings) { FStrings.BeginUpdate(); }
  ~TUpdateGuard() { FStrings.EndUpdate(); }
  TUpdateGuard(const TUpdateGuard&) = delete;
  TUpdateGuard& operator=(const TUpdateGuard&) = delete;

 private:
  TStrings& FStrings;
};

}  // namespace

// ---------------------------------------------------------------------------
// TStrings

const TClassInfo& TStrings::StaticClassInfo() {
  // Built once, on the first call, as a function-local static derived from TPersistent's info.
  static const TClassInfo info = TClassInfo::Derive<TStrings>("TStrings", TPersistent::StaticClassInfo());
  return info;
}

const TClassInfo& TStrings::ClassInfo() const { return StaticClassInfo(); }

void TStrings::ListIndexError(int index) {
  // The message carries the index that was rejected, e.g. "List index out of bounds (5)".
  throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

int TStrings::Add(const std::string& s) { return AddObject(s, nullptr); }

// Appends by inserting at the current count, so a subclass that only implements InsertObject also
// gets Add. The returned index is the count before the insert.
int TStrings::AddObject(const std::string& s, void* object) {
  const int index = GetCount();
  InsertObject(index, s, object);
  return index;
}

void TStrings::Put(int index, const std::string& s) {
  // The tag is read before the delete so that it survives the replacement. The guard makes the
  // delete and the insert one update batch, so SetUpdateState sees a single batch instead of two
  // separate edits.
  void* object = GetObject(index);
  TUpdateGuard guard(*this);
  Delete(index);
  InsertObject(index, s, object);
}

void TStrings::Exchange(int index1, int index2) {
  // All four values are read before any write, because each Put rewrites a line that a later Get
  // would otherwise read back already changed.
  TUpdateGuard guard(*this);
  const std::string s1 = Get(index1);
  const std::string s2 = Get(index2);
  void* o1 = GetObject(index1);
  void* o2 = GetObject(index2);
  Put(index1, s2);
  PutObject(index1, o2);
  Put(index2, s1);
  PutObject(index2, o1);
}

void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  TUpdateGuard guard(*this);
  // Delete runs before the insert, so newIndex counts positions in the shortened list. Moving
  // index 0 to 2 in a,b,c,d gives b,c,a,d, with a ending at index 2.
  const std::string s = Get(curIndex);
  void* object = GetObject(curIndex);
  Delete(curIndex);
  InsertObject(newIndex, s, object);
}

void TStrings::AddStrings(const TStrings& strings) {
  TUpdateGuard guard(*this);
  const int n = strings.Count();  // fixed first: adding a list to itself doubles it once
  for (int i = 0; i < n; ++i) AddObject(strings.Get(i), strings.GetObject(i));
}

int TStrings::CompareStrings(const std::string& s1, const std::string& s2) const { return CompareText(s1, s2); }

int TStrings::IndexOf(const std::string& s) const {
  const int n = GetCount();
  for (int i = 0; i < n; ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(const std::string& name) const {
  const int n = GetCount();
  for (int i = 0; i < n; ++i) {
    const std::string s = Get(i);
    // Only lines that hold the separator have a name, namely the text before the first separator.
    // Names are compared with CompareStrings, so in a case-insensitive list "Color" finds
    // "color=red".
    const size_t p = s.find(FNameValueSeparator);
    if (p != std::string::npos && CompareStrings(s.substr(0, p), name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const void* object) const {
  const int n = GetCount();
  for (int i = 0; i < n; ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

std::string TStrings::Names(int index) const {
  const std::string s = Get(index);
  const size_t p = s.find(FNameValueSeparator);
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStrings::Values(const std::string& name) const {
  const int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStrings::SetValues(const std::string& name, const std::string& value) {
  int i = IndexOfName(name);
  // A non-empty value overwrites the first line with that name, or a freshly appended empty line
  // when there is none, with name, separator and value. An empty value deletes the first matching
  // line and does nothing when the name is absent.
  if (!value.empty()) {
    if (i < 0) i = Add(std::string());
    Put(i, name + FNameValueSeparator + value);
  } else if (i >= 0) {
    Delete(i);
  }
}

std::string TStrings::ValueFromIndex(int index) const {
  const std::string s = Get(index);
  // Everything after the first separator is the value, so "a=b=c" has the name "a" and the value
  // "b=c". A line without the separator yields an empty value.
  const size_t p = s.find(FNameValueSeparator);
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

std::string TStrings::Text() const {
  std::string text;
  const int n = GetCount();
  // Every line, the last included, gets CR LF after it. An empty list gives an empty string, and a
  // list holding one empty line gives just CR LF.
  for (int i = 0; i < n; ++i) {
    text += Get(i);
    text += "\r\n";
  }
  return text;
}

void TStrings::SetText(const std::string& text) {
  TUpdateGuard guard(*this);
  Clear();
  const size_t n = text.size();
  size_t p = 0;
  // "a", CR LF, LF, "b" gives a, an empty line and b. A line end at the very end adds no empty
  // line, so SetText(Text()) gives back the same lines.
  while (p < n) {
    const size_t start = p;
    while (p < n && text[p] != '\r' && text[p] != '\n') ++p;
    Add(text.substr(start, p - start));
    // One CR, one LF or one CR LF ends a line; LF CR is two line ends.
    if (p < n && text[p] == '\r') ++p;
    if (p < n && text[p] == '\n') ++p;
  }
}

std::string TStrings::GetDelimitedText(char delimiter, char quote) const {
  // An empty result would read back as no lines at all, so a lone empty line is written as two
  // quote characters instead.
  const int n = GetCount();
  // A single empty line must still read back as one line.
  if (n == 1 && Get(0).empty()) return std::string(2, quote);
  std::string result;
  for (int i = 0; i < n; ++i) {
    const std::string s = Get(i);
    // Empty lines among others are written as nothing between two delimiters; this still reads
    // back as an empty item, because the parser splits at each delimiter.
    const bool needsQuotes =
        std::any_of(s.begin(), s.end(), [&](char c) { return IsBlank(c) || c == quote || c == delimiter; });
    if (i > 0) result += delimiter;
    if (!needsQuotes) {
      result += s;
      continue;
    }
    // Inside quotes each quote character is doubled, so with the quote ' the line it's is written
    // as 'it''s'.
    result += quote;
    for (char c : s) {
      if (c == quote) result += quote;
      result += c;
    }
    result += quote;
  }
  return result;
}

void TStrings::SetDelimitedTextWith(const std::string& text, char delimiter, char quote) {
  TUpdateGuard guard(*this);
  Clear();
  const size_t n = text.size();
  // Blanks before, between and after items are skipped, and an unquoted item also ends at a blank,
  // so blanks separate items just as the delimiter does: "a b,c" gives a, b and c.
  size_t p = 0;
  while (p < n && IsBlank(text[p])) ++p;
  while (p < n) {
    std::string item;
    if (text[p] == quote) {
      // Doubled quotes stand for one; a missing closing quote takes the rest.
      for (++p; p < n; ++p) {
        if (text[p] == quote) {
          if (p + 1 < n && text[p + 1] == quote) {
            item += quote;
            ++p;
          } else {
            ++p;
            break;
          }
        } else {
          item += text[p];
        }
      }
    } else {
      const size_t start = p;
      while (p < n && !IsBlank(text[p]) && text[p] != delimiter) ++p;
      item = text.substr(start, p - start);
    }
    Add(item);
    while (p < n && IsBlank(text[p])) ++p;
    // Only one delimiter is consumed after an item, together with the blanks around it. Two
    // delimiters in a row therefore leave the next pass at a delimiter, which the unquoted branch
    // reads as an empty item.
    if (p < n && text[p] == delimiter) {
      if (p + 1 == n) Add(std::string());  // a trailing delimiter ends with an empty line
      do ++p;
      while (p < n && IsBlank(text[p]));
    }
  }
}

std::string TStrings::CommaText() const { return GetDelimitedText(',', '"'); }
void TStrings::SetCommaText(const std::string& text) { SetDelimitedTextWith(text, ',', '"'); }
std::string TStrings::DelimitedText() const { return GetDelimitedText(FDelimiter, FQuoteChar); }
void TStrings::SetDelimitedText(const std::string& text) { SetDelimitedTextWith(text, FDelimiter, FQuoteChar); }

void TStrings::BeginUpdate() {
  // SetUpdateState(true) runs before the count rises, so TStringList's Changing still sees 0 and
  // fires OnChanging once for the batch.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  // An unmatched EndUpdate is ignored instead of driving the count negative. The count drops
  // before SetUpdateState(false), so TStringList's Changed sees 0 and fires OnChange once.
  if (FUpdateCount <= 0) return;
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::Assign(const TPersistent& source) {
  if (const auto* strings = dynamic_cast<const TStrings*>(&source)) {
    // Assigning a list to itself returns early; otherwise Clear would empty the source before
    // AddStrings could copy it. Sources that are not TStrings go to TPersistent::Assign.
    if (strings == this) return;
    TUpdateGuard guard(*this);
    Clear();
    AddStrings(*strings);
    return;
  }
  TPersistent::Assign(source);
}

bool TStrings::Equals(const TStrings& strings) const {
  const int n = GetCount();
  if (n != strings.GetCount()) return false;
  // Lines are compared byte for byte, whatever the list's case sensitivity, and tags are not
  // compared.
  for (int i = 0; i < n; ++i)
    if (Get(i) != strings.Get(i)) return false;
  return true;
}

// Replaces the current lines with the bytes from the stream's position to its end, split by
// SetText.
void TStrings::LoadFromStream(TStream& stream) { SetText(stream.ReadBytes(stream.Remaining())); }

void TStrings::SaveToStream(TStream& stream) const { stream.WriteBytes(Text()); }

void TStrings::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead);
  LoadFromStream(file);
}

void TStrings::SaveToFile(const std::string& fileName) const {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
  // Close is called explicitly because it throws EWriteError when the flush or close fails, while
  // the destructor closes without reporting.
  file.Close();
}

// ---------------------------------------------------------------------------
// TStringList

namespace {
[[noreturn]] void SortedListError() { throw EStringListError("Operation not allowed on sorted list"); }
}  // namespace

const TClassInfo& TStringList::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TStringList>("TStringList", TStrings::StaticClassInfo());
  return info;
}

const TClassInfo& TStringList::ClassInfo() const { return StaticClassInfo(); }

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= GetCount()) ListIndexError(index);
}

std::string TStringList::Get(int index) const {
  CheckIndex(index);
  return FList[static_cast<size_t>(index)].FString;
}

void TStringList::Put(int index, const std::string& s) {
  // Replacing the text at a fixed index could break the order that Find's binary search relies on,
  // so a sorted list refuses it.
  if (FSorted) SortedListError();
  CheckIndex(index);
  Changing();
  FList[static_cast<size_t>(index)].FString = s;
  Changed();
}

void* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return FList[static_cast<size_t>(index)].FObject;
}

void TStringList::PutObject(int index, void* object) {
  CheckIndex(index);
  Changing();
  FList[static_cast<size_t>(index)].FObject = object;
  Changed();
}

int TStringList::AddObject(const std::string& s, void* object) {
  int index = GetCount();
  // For a sorted list, Find reports a duplicate and also moves index to the insertion point that
  // keeps the order; an unsorted list keeps index at the count and appends. On a duplicate,
  // dupIgnore returns the existing line's index without inserting, dupError throws, and dupAccept
  // inserts at that point.
  if (FSorted && Find(s, index)) {
    switch (FDuplicates) {
      case dupIgnore: return index;
      case dupError: throw EStringListError("String list does not allow duplicates");
      case dupAccept: break;
    }
  }
  // InsertItem skips the sorted check that InsertObject makes, so AddObject can place lines in a
  // sorted list.
  InsertItem(index, s, object);
  return index;
}

void TStringList::InsertObject(int index, const std::string& s, void* object) {
  if (FSorted) SortedListError();
  // An index equal to the count appends; anything beyond it throws EListError.
  if (index < 0 || index > GetCount()) ListIndexError(index);
  InsertItem(index, s, object);
}

void TStringList::InsertItem(int index, const std::string& s, void* object) {
  Changing();
  FList.insert(FList.begin() + index, TStringItem{s, object});
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  FList.erase(FList.begin() + index);
  Changed();
}

void TStringList::Clear() {
  // An empty list returns before Changing and Changed, so clearing it sends no notifications.
  if (FList.empty()) return;
  Changing();
  FList.clear();
  Changed();
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  // String and tag swap together as one item, inside a single Changing/Changed pair.
  std::swap(FList[static_cast<size_t>(index1)], FList[static_cast<size_t>(index2)]);
  Changed();
}

void TStringList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  // newIndex must already be a valid index, so Move cannot append. After the erase, the item is
  // inserted so that it ends at newIndex.
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  if (FSorted) SortedListError();
  Changing();
  TStringItem item = std::move(FList[static_cast<size_t>(curIndex)]);
  FList.erase(FList.begin() + curIndex);
  FList.insert(FList.begin() + newIndex, std::move(item));
  Changed();
}

int TStringList::CompareStrings(const std::string& s1, const std::string& s2) const {
  return FCaseSensitive ? CompareStr(s1, s2) : CompareText(s1, s2);
}

bool TStringList::Find(const std::string& s, int& index) const {
  // Lower bound: with duplicates accepted a new equal line goes before the old ones.
  auto it = std::lower_bound(FList.begin(), FList.end(), s,
                             [this](const TStringItem& item, const std::string& v) {
                               return CompareStrings(item.FString, v) < 0;
                             });
  // With a,b,b,c and s = b the bound is the first b, so index is 1 and the result is true. With s
  // = bb, index is 3 and the result is false.
  index = static_cast<int>(it - FList.begin());
  return it != FList.end() && CompareStrings(it->FString, s) == 0;
}

int TStringList::IndexOf(const std::string& s) const {
  if (!FSorted) return TStrings::IndexOf(s);
  int index = 0;
  // The binary search returns the first of several equal lines, as the linear search does.
  return Find(s, index) ? index : -1;
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
  // Returns without sorting on a Sorted list, which is why SetSorted and SetCaseSensitive sort
  // while FSorted is false. A permutation of indices is sorted instead of the items, so FList
  // stays untouched while compare runs. The items are then copied in the new order and swapped in.
  if (FSorted || FList.size() < 2) return;
  std::vector<int> order(FList.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
  std::vector<TStringItem> sorted;
  sorted.reserve(FList.size());
  for (int i : order) sorted.push_back(FList[static_cast<size_t>(i)]);
  Changing();
  FList = std::move(sorted);
  Changed();
}

void TStringList::Sort() {
  // The sort is stable: ignoring case, B,a,b becomes a,B,b, with the equal B and b keeping their
  // order.
  CustomSort([](const TStringList& list, int a, int b) {
    return list.CompareStrings(list.FList[static_cast<size_t>(a)].FString, list.FList[static_cast<size_t>(b)].FString);
  });
}

void TStringList::SetSorted(bool value) {
  if (value == FSorted) return;
  // Sort runs before FSorted is set, because CustomSort does nothing on a list that is already
  // Sorted. Turning Sorted off keeps the current order.
  if (value) Sort();
  FSorted = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (value == FCaseSensitive) return;
  FCaseSensitive = value;
  // The order of a sorted list depends on the comparison, so it is rebuilt.
  if (FSorted) {
    // FSorted is cleared for the sort because CustomSort returns at once on a Sorted list.
    FSorted = false;
    Sort();
    FSorted = true;
  }
}

void TStringList::SetUpdateState(bool updating) {
  // The outermost update start maps to Changing and its end to Changed, so one batch of edits
  // yields one OnChanging and one OnChange.
  if (updating)
    Changing();
  else
    Changed();
}

void TStringList::Changed() {
  // Inside an update the count is above 0 and nothing fires; SetUpdateState reports the whole
  // batch instead.
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}
