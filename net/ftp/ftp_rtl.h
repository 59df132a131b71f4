// Runtime pieces that the FTP code needs and that the lower layers do not offer: encoding and
// decoding of date-time values (days since 30 December 1899, the fraction being the time of
// day), the current local date and time, and the runtime's range and abstract-call errors.
#pragma once

#include "net/system/routines.h"
#include "platform/base/errors.h"

#include <cstdint>

// A value outside the range of its type (a byte pair above 255, a compression level of 12).
class ERangeError : public Exception {
public:
  using Exception::Exception;
  ERangeError() : Exception("Range check error") {}
};

// An operation that a base class leaves to its descendants was called on the base.
class EAbstractError : public Exception {
public:
  using Exception::Exception;
  EAbstractError() : Exception("Abstract Error") {}
};

struct TNetDateTimeParts {
  int Year = 0, Month = 0, Day = 0;
  int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

// The FTP code's own encoders (they take 24:00:00.000 as the end of the day, as listings and
// time stamps of other servers may say), apart from the platform's stricter ones.
inline namespace ftp_dates {
// Raise EConvertError "Invalid argument to date encode" / "Invalid argument to time encode"
// for impossible fields. An hour of 24 is taken when minutes, seconds and milliseconds are 0.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int milliSecond);
// Date plus time, the time counting backwards for days before 30 December 1899.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int milliSecond);
TNetDateTimeParts DecodeDateTime(TDateTime value);
}  // namespace ftp_dates

// The current local date and time, and today's date alone.
TDateTime NowLocal();
TDateTime TodayLocal();
