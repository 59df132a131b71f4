// Result codes and exceptions of the serial library. Every operation answers an integer
// result, 0 (or a count) for success and a negative code for a failure; CheckSerResult turns
// a failure into an exception of the ESerException tree, with the message text that the
// message table holds for the code.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/exception.h"
#include "serial/exception_list.h"

class TComponent;

// Result codes the library itself produces.
enum : int {
  ecOK = 0,
  ecFileNotFound = -2,
  ecPathNotFound = -3,
  ecAccessDenied = -5,
  ecOutOfMemory = -8,
  ecDeviceWrite = -160,
  ecDeviceRead = -161,
  ecBadArgument = -1002,
  ecBadId = -2001,
  ecCommNotOpen = -2007,
  ecAlreadyOpen = -2008,
  ecNoPortSelected = -2011,
  ecNotOpenedByTapi = -2012,
  ecNullApi = -3001,
  ecPutBlockFail = -3004,
  ecOutputBufferTooSmall = -3006,
  ecBufferIsEmpty = -3007,
  ecBaseAddressNotSet = -3010,
  ecTapiNoMem = -13868,
};

// The root of the library's exceptions: a message and the result code it was made from.
class ESerException : public Exception {
public:
  // The code and the table's text for its absolute value.
  explicit ESerException(int code);
  // The text and the code 0.
  explicit ESerException(const std::string& text);
  static ESerException CreateFromCode(int code) { return ESerException(code); }
  static ESerException CreateFromText(const std::string& text) { return ESerException(text); }

  int32_t ErrorCode() const noexcept { return errorCode_; }

private:
  int32_t errorCode_ = 0;
};

#define SER_DECLARE_EXCEPTION(Name, Base) \
  class Name : public Base {              \
  public:                                 \
    using Base::Base;                     \
  };
SER_EXCEPTION_GROUPS(SER_DECLARE_EXCEPTION)
SER_EXCEPTION_CLASSES(SER_DECLARE_EXCEPTION)
#undef SER_DECLARE_EXCEPTION

// Answers code when it is not negative, or while the component is being loaded from its
// form (component may be null: not loading). Otherwise raises the exception for the code:
// a mapped code its class; an operating-system code -2..-162 EInOutError (-8 EOutOfMemory);
// any other ESerException "Apro exception".
int CheckSerResult(const TComponent* component, int code);
// The same without a component.
int CheckSerResult(int code);
// Raises the exception that CheckSerResult raises for a negative code.
[[noreturn]] void RaiseSerResult(int code);

// The table's text for |code|, else the system's text for error |code| (cleaned, at most 255
// characters); empty when neither has one.
std::string ErrorMessageForCode(int code);
// The table's text for |code|; empty when the table has no row for it.
std::string LookupErrorMessage(int code);
// Control characters become blanks; runs of blanks shrink to one.
std::string CleanupMessageText(const std::string& text);
