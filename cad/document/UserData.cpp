/*
 * Holds string key/value pairs whose keys are unique. Add refuses a duplicate key after a linear
 * scan. The persistent Assign copies only from another TUserData and passes any other source to
 * the base class.
 */
#include "document/UserData.h"

#include "types/TypInfo.h"

const TClassInfo& TUserData::ClassInfo() const { return StaticClassInfo(); }

// The pairs are edited through their own dialog, so nothing is published.
const TClassInfo& TUserData::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TUserData>("TUserData", TPersistent::StaticClassInfo());
  return info;
}

bool TUserData::Add(const std::string& Key, const std::string& Value) {
  for (const TUserDataRecord& r : Items)
    if (r.Key == Key) return false;
  Items.push_back(TUserDataRecord{Key, Value});
  return true;
}

void TUserData::Assign(const TUserData& Source) {
  // Self-assignment returns early, so the list is never copied onto itself.
  if (&Source == this) return;
  Items = Source.Items;
}

void TUserData::Assign(const TPersistent& Source) {
  if (const auto* ud = dynamic_cast<const TUserData*>(&Source)) {
    Assign(*ud);
    return;
  }
  TPersistent::Assign(Source);  // refuses other classes
}

void TUserData::Clear() { Items.clear(); }

int TUserData::GetCount() const { return static_cast<int>(Items.size()); }
