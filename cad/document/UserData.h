// Key/value user data of a shape or of a drawing: pairs in insertion order with
// unique, case-sensitive keys.
#pragma once

#include <string>
#include <vector>

#include "types/Object.h"

struct TUserDataRecord {
  std::string Key;
  std::string Value;
  friend bool operator==(const TUserDataRecord&, const TUserDataRecord&) = default;
};

using TArrUserDataRecord = std::vector<TUserDataRecord>;

class TUserData : public TPersistent {
 public:
  // Public because the editors and the file writers walk the pairs directly.
  TArrUserDataRecord Items;

  TUserData() = default;
  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();
  // False and no change when the key is already present.
  bool Add(const std::string& Key, const std::string& Value);
  // Takes a copy of Source's pairs; keys are not re-checked (a copy of a valid list is valid).
  void Assign(const TUserData& Source);
  // The persistent form, so the property editors can copy user data like any other object.
  void Assign(const TPersistent& Source) override;
  void Clear();
  int GetCount() const;
};
