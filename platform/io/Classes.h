// String lists: the abstract TStrings that editors and shapes pass around, and
// TStringList, the in-memory list behind it. Text is UTF-8 bytes; comparisons that
// ignore case fold ASCII letters only, so results never depend on the locale.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "types/Object.h"
#include "io/Streams.h"

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TStrings : public TPersistent {
 public:
  ~TStrings() override = default;
  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  int Count() const { return GetCount(); }
  std::string Strings(int index) const { return Get(index); }
  void SetStrings(int index, const std::string& s) { Put(index, s); }
  std::string operator[](int index) const { return Get(index); }
  // An opaque tag per line; the list never owns or dereferences it.
  void* Objects(int index) const { return GetObject(index); }
  void SetObjects(int index, void* object) { PutObject(index, object); }

  virtual int Add(const std::string& s);
  virtual int AddObject(const std::string& s, void* object);
  void Append(const std::string& s) { Add(s); }
  void Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }
  virtual void InsertObject(int index, const std::string& s, void* object) = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(int index1, int index2);
  virtual void Move(int curIndex, int newIndex);
  void AddStrings(const TStrings& strings);

  // Unsorted lists search line by line, ignoring ASCII case unless the list says otherwise.
  virtual int IndexOf(const std::string& s) const;
  int IndexOfName(const std::string& name) const;
  int IndexOfObject(const void* object) const;

  // "name=value" lines. A line without the separator has the name "".
  std::string Names(int index) const;
  std::string Values(const std::string& name) const;
  // An empty value removes the line; a new name is appended.
  void SetValues(const std::string& name, const std::string& value);
  std::string ValueFromIndex(int index) const;
  char NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(char c) { FNameValueSeparator = c; }

  // Every line followed by CR LF; setting splits at CR, LF or CR LF.
  std::string Text() const;
  virtual void SetText(const std::string& text);
  // Lines joined by Delimiter, quoted with QuoteChar where a line holds a blank,
  // a control character, the delimiter or the quote.
  std::string CommaText() const;
  void SetCommaText(const std::string& text);
  std::string DelimitedText() const;
  void SetDelimitedText(const std::string& text);
  char Delimiter() const { return FDelimiter; }
  void SetDelimiter(char c) { FDelimiter = c; }
  char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char c) { FQuoteChar = c; }

  // Nested; change notifications are held back until the outermost EndUpdate.
  void BeginUpdate();
  void EndUpdate();

  // Copies lines and tags from another TStrings; any other class raises EConvertError.
  void Assign(const TPersistent& source) override;
  // Same count and the same lines, compared exactly.
  bool Equals(const TStrings& strings) const;

  // Reads from the current position to the end; the bytes are kept as they are.
  virtual void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;

 protected:
  virtual int GetCount() const = 0;
  virtual std::string Get(int index) const = 0;
  virtual void Put(int index, const std::string& s);
  virtual void* GetObject(int index) const { return nullptr; }
  virtual void PutObject(int index, void* object) {}
  // Called with true when the first BeginUpdate starts and false when the last ends.
  virtual void SetUpdateState(bool updating) {}
  // Compares two lines the way IndexOf and IndexOfName do.
  virtual int CompareStrings(const std::string& s1, const std::string& s2) const;
  int UpdateCount() const { return FUpdateCount; }
  [[noreturn]] static void ListIndexError(int index);

 private:
  std::string GetDelimitedText(char delimiter, char quote) const;
  void SetDelimitedTextWith(const std::string& text, char delimiter, char quote);

  int FUpdateCount = 0;
  char FDelimiter = ',';
  char FQuoteChar = '"';
  char FNameValueSeparator = '=';
};

enum TDuplicates : uint8_t { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings {
 public:
  TStringList() = default;
  ~TStringList() override = default;
  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  int AddObject(const std::string& s, void* object) override;
  void InsertObject(int index, const std::string& s, void* object) override;
  void Delete(int index) override;
  void Clear() override;
  void Exchange(int index1, int index2) override;
  void Move(int curIndex, int newIndex) override;
  int IndexOf(const std::string& s) const override;
  // Binary search of a sorted list: true when found; index is the match or the
  // place where s would be inserted.
  bool Find(const std::string& s, int& index) const;
  virtual void Sort();
  // Sorts with the given comparison, stable; the indices passed refer to the list
  // as it was before sorting. A Sorted list keeps its order.
  void CustomSort(const std::function<int(const TStringList& list, int index1, int index2)>& compare);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates value) { FDuplicates = value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool value);

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  int GetCount() const override { return static_cast<int>(FList.size()); }
  std::string Get(int index) const override;
  void Put(int index, const std::string& s) override;
  void* GetObject(int index) const override;
  void PutObject(int index, void* object) override;
  void SetUpdateState(bool updating) override;
  int CompareStrings(const std::string& s1, const std::string& s2) const override;
  virtual void Changed();
  virtual void Changing();

 private:
  struct TStringItem {
    std::string FString;
    void* FObject = nullptr;
  };
  void CheckIndex(int index) const;
  void InsertItem(int index, const std::string& s, void* object);

  std::vector<TStringItem> FList;
  bool FSorted = false;
  TDuplicates FDuplicates = dupIgnore;
  bool FCaseSensitive = false;
};
