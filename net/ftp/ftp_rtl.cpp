/*
 * Converts between calendar fields and day-count values, and reads the system clock into such a
 * value. Encoding joins a checked date and a checked time, and decoding splits them again by the
 * same sign rule, so the two must change together.
 */
#include "net/ftp/ftp_rtl.h"

#include "platform/base/date_values.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

constexpr std::int64_t MSecsPerDay = 24LL * 60 * 60 * 1000;
// Days from 1 January 0001 to 30 December 1899 in the proleptic Gregorian calendar.
constexpr std::int64_t DateDelta = 693594;

}  // namespace

inline namespace ftp_dates {

// The platform's encoders, except that 24:00:00.000 is the end of the day.
TDateTime EncodeDate(int year, int month, int day) {
  double date = 0;
  if (!TryEncodeDate(year, month, day, date)) throw EConvertError(kDateEncodeError);
  return date;
}

TDateTime EncodeTime(int hour, int minute, int second, int milliSecond) {
  if (hour == 24 && minute == 0 && second == 0 && milliSecond == 0) return 1.0;
  double time = 0;
  if (!TryEncodeTime(hour, minute, second, milliSecond, time)) throw EConvertError(kTimeEncodeError);
  return time;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int milliSecond) {
  const TDateTime date = EncodeDate(year, month, day);
  const TDateTime time = EncodeTime(hour, minute, second, milliSecond);
  // For 29 December 1899 at 06:00 the date is -1 and the time 0.25, giving -1.25. Adding instead
  // would give -0.75, which decodes as 18:00 on day 0.
  return date < 0 ? date - time : date + time;
}

TNetDateTimeParts DecodeDateTime(TDateTime value) {
  TNetDateTimeParts p;
  // Whole milliseconds, rounded; the time of a negative value counts from its day backwards.
  double whole = std::trunc(value);
  std::int64_t ms = static_cast<std::int64_t>(std::llround(std::fabs(value - whole) * MSecsPerDay));
  std::int64_t days = static_cast<std::int64_t>(whole);
  // Rounding can fill up the day: 1.9999999999 gives 86400000 ms, which becomes 00:00 of day 2
  // instead of an hour of 24.
  if (ms >= MSecsPerDay) {
    ms -= MSecsPerDay;
    days += value < 0 ? -1 : 1;
  }
  p.MilliSecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  p.Second = static_cast<int>(ms % 60);
  ms /= 60;
  p.Minute = static_cast<int>(ms % 60);
  p.Hour = static_cast<int>(ms / 60);

  std::int64_t d = days + DateDelta;  // days since 1 January 0001, day 1 being that date
  if (d <= 0) return p;               // before the calendar: date parts stay 0
  --d;
  std::int64_t y = 1;
  const std::int64_t d400 = 146097, d100 = 36524, d4 = 1461;
  y += (d / d400) * 400;
  d %= d400;
  std::int64_t i = d / d100;
  // The last day of a 400-year cycle has d = 146096, and 146096 / 36524 is 4. Capping it at 3
  // keeps 31 December 2000 in 2000. The cap on years below does the same for the last day of a
  // leap year.
  if (i == 4) i = 3;
  y += i * 100;
  d -= i * d100;
  y += (d / d4) * 4;
  d %= d4;
  i = d / 365;
  if (i == 4) i = 3;
  y += i;
  d -= i * 365;
  p.Year = static_cast<int>(y);
  int month = 1;
  while (d >= DaysInMonth(p.Year, month)) {
    d -= DaysInMonth(p.Year, month);
    ++month;
  }
  p.Month = month;
  p.Day = static_cast<int>(d) + 1;
  return p;
}

}  // namespace ftp_dates

TDateTime NowLocal() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const int ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  // A leap second reported as 60 is folded into second 59.
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec > 59 ? 59 : local.tm_sec, ms);
}

TDateTime TodayLocal() { return std::trunc(NowLocal()); }
