// Error classes of the original's runtime library that the component libraries raise beside
// their own trees: an operating-system error with its code, a failed text-to-number
// conversion and a failed assertion (a programming error of the caller, raised as an exception
// so that a server thread reports it instead of taking the process down).
#pragma once

#include "platform/base/exception.h"

#include <string>

// An operating-system call failed; ErrorCode is the system's code (errno on Linux, or the
// Windows-style number a stand-in layer reports).
class EOSError : public Exception {
public:
  using Exception::Exception;
  EOSError(int code, std::string message) : Exception(std::move(message)), errorCode_(code) {}

  int ErrorCode() const noexcept { return errorCode_; }
  void SetErrorCode(int code) { errorCode_ = code; }

private:
  int errorCode_ = 0;
};

// A text was no number of the asked kind ("'%s' is not a valid integer value").
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// A precondition that correct callers never break did not hold.
class EAssertionFailed : public Exception {
public:
  using Exception::Exception;
};

// Raises EAssertionFailed with the text and the place when the condition is false.
#define QV_ASSERT(cond, text)                                                                \
  do {                                                                                       \
    if (!(cond))                                                                             \
      throw EAssertionFailed(std::string(text) + " (" + __FILE__ + ", line " +              \
                             std::to_string(__LINE__) + ")");                                \
  } while (0)
