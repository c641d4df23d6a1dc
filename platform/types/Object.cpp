// Bodies of the object roots: class information and the default Assign.
#include "types/Object.h"

#include "io/SysUtils.h"
#include "types/TypInfo.h"

const TClassInfo& TObject::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Root<TObject>("TObject");
  return info;
}

const TClassInfo& TObject::ClassInfo() const { return StaticClassInfo(); }

std::string TObject::ClassName() const { return ClassInfo().Name(); }

bool TObject::InheritsFrom(const TClassInfo& cls) const { return ClassInfo().InheritsFrom(cls); }

const TClassInfo& TPersistent::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Derive<TPersistent>("TPersistent", TObject::StaticClassInfo());
  return info;
}

const TClassInfo& TPersistent::ClassInfo() const { return StaticClassInfo(); }

void TPersistent::Assign(const TPersistent& source) {
  // Classes that can copy override Assign and handle their sources before calling
  // this; anything reaching here is a pairing nobody supports.
  throw EConvertError("Cannot assign a " + source.ClassName() + " to a " + ClassName());
}
