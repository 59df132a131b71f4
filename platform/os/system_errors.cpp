/*
 * Keeps a last-error number for each thread and translates errno values into the program's own
 * system error codes and their texts. A wrapper whose system call fails passes errno to
 * SetLastSystemErrorFromErrno, which maps and stores it. The caller then reads the number with
 * GetLastSystemError and can turn it into words with SystemErrorText.
 */
#include "platform/os/system_errors.h"

#include <cerrno>

namespace {
// One number per thread, so a failure on one thread cannot overwrite another's. It keeps its value
// until the same thread sets it again.
thread_local int lastSystemError = 0;

// text points at a string literal, so rows own nothing and need no cleanup.
struct ErrorText {
  int code;
  const char* text;
};

// The texts of the numbers our wrappers produce.
constexpr ErrorText kTexts[] = {
    {sys_error::Success, "The operation completed successfully."},
    {sys_error::InvalidFunction, "Incorrect function."},
    {sys_error::FileNotFound, "The system cannot find the file specified."},
    {sys_error::PathNotFound, "The system cannot find the path specified."},
    {sys_error::TooManyOpenFiles, "The system cannot open the file."},
    {sys_error::AccessDenied, "Access is denied."},
    {sys_error::InvalidHandle, "The handle is invalid."},
    {sys_error::NotEnoughMemory, "Not enough storage is available to process this command."},
    {sys_error::PermissionDenied, "Permission denied: the user may not open this device."},
    {sys_error::WriteProtect, "The media is write protected."},
    {sys_error::BadUnit, "The system cannot find the device specified."},
    {sys_error::NotReady, "The device is not ready."},
    {sys_error::GenFailure, "A device attached to the system is not functioning."},
    {sys_error::NotSupported, "The request is not supported."},
    {sys_error::InvalidParameter, "The parameter is incorrect."},
    {sys_error::DiskFull, "There is not enough space on the disk."},
    {sys_error::SemTimeout, "The semaphore timeout period has expired."},
    {sys_error::OperationAborted, "The I/O operation has been aborted because of either a thread exit or an application request."},
    {sys_error::IoPending, "Overlapped I/O operation is in progress."},
};
}  // namespace

int GetLastSystemError() { return lastSystemError; }

void SetLastSystemError(int code) { lastSystemError = code; }

// Several errno values share one code, so the original cannot be recovered from the result. A
// caller that needs the exact cause must keep errno itself.
int SystemErrorFromErrno(int errnoValue) {
  switch (errnoValue) {
    case 0:
      return sys_error::Success;
    case ENOENT:
    case ENXIO:
    case ENODEV:
      return sys_error::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return sys_error::PathNotFound;
    case EMFILE:
    case ENFILE:
      return sys_error::TooManyOpenFiles;
    // A device in use counts as access denied, while missing rights below have a code of their
    // own, so the two give different messages.
    case EBUSY:
    // On Linux EAGAIN is the same number, so it is covered here, and a case of its own would not
    // compile.
    case EWOULDBLOCK:
      return sys_error::AccessDenied;
    case EACCES:
    case EPERM:
      return sys_error::PermissionDenied;
    case EBADF:
      return sys_error::InvalidHandle;
    case ENOMEM:
      return sys_error::NotEnoughMemory;
    case EROFS:
      return sys_error::WriteProtect;
    case ENOTTY:
      return sys_error::BadUnit;
    case EINVAL:
    case ERANGE:
      return sys_error::InvalidParameter;
    case ENOSPC:
      return sys_error::DiskFull;
    case ETIMEDOUT:
      return sys_error::SemTimeout;
    case ENOSYS:
    case EOPNOTSUPP:
      return sys_error::NotSupported;
    case ECANCELED:
      return sys_error::OperationAborted;
    // Errors without a case, such as EIO, are reported as a general device failure, so a failed
    // call does not come out as Success.
    default:
      return sys_error::GenFailure;
  }
}

// Returns the code it stored, so a caller can set and return it in one step. Passing 0 stores
// Success and so clears an older error.
int SetLastSystemErrorFromErrno(int errnoValue) {
  lastSystemError = SystemErrorFromErrno(errnoValue);
  return lastSystemError;
}

// Searches the table by code. A code without a row gives an empty string, so callers need their
// own words for that case.
std::string SystemErrorText(int code) {
  for (const ErrorText& row : kTexts)
    if (row.code == code) return row.text;
  return {};
}
