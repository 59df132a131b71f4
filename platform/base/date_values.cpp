/*
 * Converts between calendar dates, clock times and floating-point day values, and writes such
 * parts out by a pattern. Dates pass through a count of days from 1 January 1970: encoding
 * subtracts kEpochOffset and decoding adds it back, so both directions depend on the same
 * constant. The Try encoders check the ranges before they compute and leave the output alone on
 * failure, which EncodeDate and EncodeTime turn into EConvertError. FillDatePattern works on parts
 * that are already decoded and takes only the separators from FormatSettings.
 */
#include "platform/base/date_values.h"

#include <string>

#include "platform/base/datetime.h"
#include "platform/base/errors.h"
#include "platform/base/sysutils.h"

#include <cmath>
#include <cstdint>

namespace {

// Days from 1 January 1970 of a civil date (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // The year is counted from 1 March, which puts the leap day at its very end. January and
  // February therefore belong to the year before.
  y -= m <= 2;
  // Integer division truncates towards zero; taking off 399 first makes it round down for negative
  // years.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // March is month 0 and February month 11 here. (153 * month + 2) / 5 is the number of days
  // before that month: 31 for April, 61 for May.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 30 December 1899 this is 4 * 146097 + 109511 - 719468 = -25569, the value of kEpochOffset.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The correction terms take out the leap days, so that the last day of a leap year is not
  // counted into the next year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February move on to the next calendar year, undoing the shift made in
  // DaysFromCivil.
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

std::string Pad(int Value, std::size_t Width) {
  std::string s = std::to_string(Value);
  while (s.size() < Width) s.insert(s.begin(), '0');
  return s;
}

// Day 0 of the date values, counted from 1 January 1970.
const std::int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);

}  // namespace

bool IsLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

int DaysInMonth(int Year, int Month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (Month < 1 || Month > 12) return 0;
  return Month == 2 && IsLeapYear(Year) ? 29 : days[Month - 1];
}

bool TryEncodeDate(int Year, int Month, int Day, double& Date) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month))
    return false;
  // Both counts start in 1970, so their difference is the day value: 1 January 1900 gives 2.
  Date = static_cast<double>(DaysFromCivil(Year, static_cast<unsigned>(Month), static_cast<unsigned>(Day)) -
                             kEpochOffset);
  return true;
}

double EncodeDate(int Year, int Month, int Day) {
  double d = 0;
  if (!TryEncodeDate(Year, Month, Day, d)) throw EConvertError(kDateEncodeError);
  return d;
}

bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, double& Time) {
  if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999)
    return false;
  // 18:00 is 64,800,000 of the day's 86,400,000 milliseconds, which gives 0.75.
  Time = (((Hour * 60.0 + Min) * 60.0 + Sec) * 1000.0 + MSec) / 86400000.0;
  return true;
}

double EncodeTime(int Hour, int Min, int Sec, int MSec) {
  double t = 0;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, t)) throw EConvertError(kTimeEncodeError);
  return t;
}

void DecodeDate(double Date, int& Year, int& Month, int& Day) {
  // Truncation goes towards zero, so -1.25 is day -1, 29 December 1899, and DecodeTime reads its
  // fraction as 06:00.
  const auto days = static_cast<std::int64_t>(std::trunc(Date));
  CivilFromDays(days + kEpochOffset, Year, Month, Day);
}

void DecodeTime(double Time, int& Hour, int& Min, int& Sec, int& MSec) {
  double frac = std::fabs(Time - std::trunc(Time));
  auto ms = static_cast<std::int64_t>(std::llround(frac * 86400000.0));
  // Rounding can reach a full day. The cap gives 23:59:59.999, because hour 24 would need a carry
  // into the date.
  if (ms >= 86400000) ms = 86399999;
  MSec = static_cast<int>(ms % 1000);
  ms /= 1000;
  Sec = static_cast<int>(ms % 60);
  ms /= 60;
  Min = static_cast<int>(ms % 60);
  Hour = static_cast<int>(ms / 60);
}

namespace {

// The morning/afternoon marker at Pos ("ampm", "am/pm" or "a/p", any case): its length, or 0.
std::size_t MarkerAt(const std::string& Pattern, std::size_t Pos) {
  for (const char* marker : {"ampm", "am/pm", "a/p"}) {
    const std::size_t n = std::char_traits<char>::length(marker);
    if (Pos + n > Pattern.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < n && same; ++k) same = LoCase(Pattern[Pos + k]) == marker[k];
    if (same) return n;
  }
  return 0;
}

// The marker written for the hour: "AM"/"PM" for "ampm", the pattern's own letters otherwise.
std::string MarkerText(const std::string& Pattern, std::size_t Pos, std::size_t Length, int Hour) {
  // The markers are 4, 5 and 3 characters long, so Length alone tells which one was found.
  if (Length == 4) return Hour < 12 ? "AM" : "PM";
  const bool pm = Hour >= 12;
  if (Length == 3) return std::string(1, Pattern[Pos + (pm ? 2 : 0)]);
  return Pattern.substr(Pos + (pm ? 3 : 0), 2);
}

bool HasMarker(const std::string& Pattern) {
  for (std::size_t i = 0; i < Pattern.size(); ++i)
    if (MarkerAt(Pattern, i) != 0) return true;
  return false;
}

}  // namespace

std::string FillDatePattern(const std::string& Pattern, int Year, int Month, int Day, int Hour,
                            int Min, int Sec) {
  std::string out;
  // With a morning/afternoon marker the hours count on a 12-hour clock.
  const bool twelve = HasMarker(Pattern);
  // Hours 0 and 12 both show as 12, and 13 shows as 1.
  const int shownHour = twelve ? (Hour % 12 == 0 ? 12 : Hour % 12) : Hour;
  for (std::size_t i = 0; i < Pattern.size();) {
    // Markers are tested before letter runs; otherwise the "m" of "am/pm" would be written as the
    // month and its "/" as the date separator.
    if (const std::size_t marker = MarkerAt(Pattern, i)) {
      out += MarkerText(Pattern, i, marker, Hour);
      i += marker;
      continue;
    }
    const char c = LoCase(Pattern[i]);
    std::size_t run = 1;
    while (i + run < Pattern.size() && LoCase(Pattern[i + run]) == c) ++run;
    switch (c) {
      case 'd': out += Pad(Day, run >= 2 ? 2 : 1); break;
      case 'm': out += Pad(Month, run >= 2 ? 2 : 1); break;
      case 'y': out += run >= 4 ? Pad(Year, 4) : Pad(Year % 100, 2); break;
      case 'h': out += Pad(shownHour, run >= 2 ? 2 : 1); break;
      case 'n': out += Pad(Min, run >= 2 ? 2 : 1); break;
      case 's': out += Pad(Sec, run >= 2 ? 2 : 1); break;
      case '/': out += FormatSettings.DateSeparator; break;
      case ':': out += FormatSettings.TimeSeparator; break;
      default: out.append(run, Pattern[i]); break;
    }
    i += run;
  }
  return out;
}
