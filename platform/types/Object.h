// Root of every class that takes part in run-time type information: the property
// registry (TypInfo.h) describes each class, and the inspector only reads that.
#pragma once

#include <string>

class TClassInfo;

class TObject {
 public:
  virtual ~TObject() = default;
  // The most derived registered class of this object.
  virtual const TClassInfo& ClassInfo() const;
  static const TClassInfo& StaticClassInfo();
  std::string ClassName() const;
  bool InheritsFrom(const TClassInfo& cls) const;
};

// Objects that can take a copy of another object's state (pens, brushes, fonts,
// string lists, user data).
class TPersistent : public TObject {
 public:
  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();
  // Copies the state of source; a class that cannot copy from source throws
  // EConvertError("Cannot assign a <source class> to a <this class>").
  virtual void Assign(const TPersistent& source);
};
