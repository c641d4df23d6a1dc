// The platform's exception classes. Loaders catch them and report failure; the
// rest reach the application's default handler, which shows the message.
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

#define PLATFORM_EXCEPTION(Name, Base)                               \
  class Name : public Base {                                        \
   public:                                                          \
    explicit Name(const std::string& message) : Base(message) {}    \
  };

PLATFORM_EXCEPTION(EStreamError, Exception)
PLATFORM_EXCEPTION(EReadError, EStreamError)       // "Stream read error" and short reads
PLATFORM_EXCEPTION(EWriteError, EStreamError)      // "Stream write error"
PLATFORM_EXCEPTION(EFOpenError, EStreamError)      // a file that cannot be opened
PLATFORM_EXCEPTION(EFCreateError, EStreamError)    // a file that cannot be created
PLATFORM_EXCEPTION(EConvertError, Exception)       // text that is no number, bad conversions
PLATFORM_EXCEPTION(EAssertionFailed, Exception)    // "Assertion failure"
PLATFORM_EXCEPTION(EInvalidGraphic, Exception)     // picture data that cannot be decoded
PLATFORM_EXCEPTION(EInvalidOperation, Exception)   // an operation the object cannot do now
PLATFORM_EXCEPTION(EOutOfResources, Exception)     // a size no memory can hold
PLATFORM_EXCEPTION(EListError, Exception)          // "List index out of bounds (%d)"
PLATFORM_EXCEPTION(EStringListError, Exception)    // duplicates in a list that refuses them
PLATFORM_EXCEPTION(EComponentError, Exception)     // duplicate or invalid component names

#undef PLATFORM_EXCEPTION
