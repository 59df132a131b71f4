// System error numbers and their texts. Stands in for the Windows last-error value
// (GetLastError/SetLastError), its error numbers and the system's message texts
// (FormatMessage), and for the run-time library's I/O and out-of-memory exceptions.
//
// Code above the platform layer speaks in these numbers (2 file not found, 5 access denied,
// 87 invalid parameter, ...); the platform's own wrappers translate errno into them.
#pragma once

#include <string>

#include "platform/base/exception.h"

namespace sys_error {
constexpr int Success = 0;
constexpr int InvalidFunction = 1;
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int TooManyOpenFiles = 4;
constexpr int AccessDenied = 5;  // also: the device is in use by someone else
constexpr int InvalidHandle = 6;
constexpr int NotEnoughMemory = 8;
constexpr int PermissionDenied = 12;  // the user may not open the device
constexpr int WriteProtect = 19;
constexpr int BadUnit = 20;  // the path is not a serial device
constexpr int NotReady = 21;
constexpr int GenFailure = 31;
constexpr int NotSupported = 50;
constexpr int InvalidParameter = 87;
constexpr int DiskFull = 112;
constexpr int SemTimeout = 121;
constexpr int OperationAborted = 995;
constexpr int IoPending = 997;
}  // namespace sys_error

// The calling thread's last system error number.
int GetLastSystemError();
void SetLastSystemError(int code);

// Translates an errno value into a system error number (never 0 for a non-zero errno).
int SystemErrorFromErrno(int errnoValue);
// Sets the calling thread's last system error from errno and answers it.
int SetLastSystemErrorFromErrno(int errnoValue);

// The system's English text for a system error number; empty when it has none.
std::string SystemErrorText(int code);

// A failed file or device operation, with its system error number.
class EInOutError : public Exception {
public:
  EInOutError(std::string message, int errorCode) : Exception(std::move(message)), errorCode_(errorCode) {}
  int ErrorCode() const noexcept { return errorCode_; }

private:
  int errorCode_;
};

// Memory could not be allocated.
class EOutOfMemory : public Exception {
public:
  EOutOfMemory() : Exception("Out of memory") {}
};
