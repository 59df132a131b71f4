#include "net/ftp/ftp_rtl.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

constexpr std::int64_t MSecsPerDay = 24LL * 60 * 60 * 1000;
// Days from 1 January 0001 to 30 December 1899 in the proleptic Gregorian calendar.
constexpr std::int64_t DateDelta = 693594;

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

}  // namespace

inline namespace ftp_dates {

TDateTime EncodeDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    throw EConvertError("Invalid argument to date encode");
  std::int64_t days = day;
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  const std::int64_t y = year - 1;
  days += y * 365 + y / 4 - y / 100 + y / 400;
  return static_cast<double>(days - DateDelta);
}

TDateTime EncodeTime(int hour, int minute, int second, int milliSecond) {
  const bool endOfDay = hour == 24 && minute == 0 && second == 0 && milliSecond == 0;
  if (!endOfDay && (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
                    milliSecond < 0 || milliSecond > 999))
    throw EConvertError("Invalid argument to time encode");
  const std::int64_t ms = ((static_cast<std::int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + milliSecond;
  return static_cast<double>(ms) / static_cast<double>(MSecsPerDay);
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int milliSecond) {
  const TDateTime date = EncodeDate(year, month, day);
  const TDateTime time = EncodeTime(hour, minute, second, milliSecond);
  return date < 0 ? date - time : date + time;
}

TNetDateTimeParts DecodeDateTime(TDateTime value) {
  TNetDateTimeParts p;
  // Whole milliseconds, rounded; the time of a negative value counts from its day backwards.
  double whole = std::trunc(value);
  std::int64_t ms = static_cast<std::int64_t>(std::llround(std::fabs(value - whole) * MSecsPerDay));
  std::int64_t days = static_cast<std::int64_t>(whole);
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
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec > 59 ? 59 : local.tm_sec, ms);
}

TDateTime TodayLocal() { return std::trunc(NowLocal()); }
