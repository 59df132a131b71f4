/*
 * Writes a date value as text by walking a pattern one run of equal letters at a time, and reads
 * text back by first collecting its numbers and then giving each a meaning. Both directions take
 * the separators from FormatSettings, so text reads back only while those settings stay as they
 * were. The two readers return false on bad text and leave the result alone until their final
 * encode call. The remaining functions read the clock or shift a date by whole months.
 */
#include "ui/controls/date_texts.h"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "platform/base/date_values.h"
#include "platform/base/datetime.h"
#include "platform/base/sysutils.h"

namespace {

// Pad(7, 2) gives 07; a number already wider than Width is kept whole.
std::string Pad(int Value, int Width) {
  std::string s = std::to_string(Value);
  while (static_cast<int>(s.size()) < Width) s.insert(s.begin(), '0');
  return s;
}

int CurrentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

}  // namespace

std::string FormatDateValue(std::string_view Format, double Value) {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, ms = 0;
  DecodeDate(Value, year, month, day);
  DecodeTime(Value, hour, minute, second, ms);
  bool ampm = false;
  // The whole pattern is searched first because the marker usually follows the hour, which must
  // already know whether to count to 12. Writing the bound as k + 4 keeps patterns shorter than
  // four characters from wrapping the unsigned size.
  for (std::size_t k = 0; k + 4 <= Format.size(); ++k)
    if (LoCase(Format[k]) == 'a' && LoCase(Format[k + 1]) == 'm' && LoCase(Format[k + 2]) == 'p' &&
        LoCase(Format[k + 3]) == 'm')
      ampm = true;
  std::string out;
  bool lastWasHour = false;
  std::size_t i = 0;
  while (i < Format.size()) {
    const char c = Format[i];
    const char l = LoCase(c);
    std::size_t run = 1;
    while (i + run < Format.size() && LoCase(Format[i + run]) == l) ++run;
    if (c == '"' || c == '\'') {
      // Quoted text runs to the next quote of the same kind, or to the end of the pattern if none
      // follows. It leaves lastWasHour alone, so in hh'h'mm the mm still means minutes.
      const std::size_t end = Format.find(c, i + 1);
      const std::size_t stop = end == std::string_view::npos ? Format.size() : end;
      out.append(Format.substr(i + 1, stop - i - 1));
      i = stop + 1;
      continue;
    }
    if (l == 'a' && Format.size() - i >= 4 && LoCase(Format[i + 1]) == 'm' && LoCase(Format[i + 2]) == 'p' &&
        LoCase(Format[i + 3]) == 'm') {
      out += hour < 12 ? "AM" : "PM";
      i += 4;
      continue;
    }
    switch (l) {
      case 'd': out += run >= 2 ? Pad(day, 2) : std::to_string(day); break;
      // One or two letters give two digits, so 2005 becomes 05; three or more give 2005.
      case 'y': out += run >= 3 ? Pad(year, 4) : Pad(year % 100, 2); break;
      case 'h': {
        int h = hour;
        // Hour 0 shows as 12, 12 stays 12 and 13 becomes 1.
        if (ampm) h = hour % 12 == 0 ? 12 : hour % 12;
        out += run >= 2 ? Pad(h, 2) : std::to_string(h);
        break;
      }
      case 'n': out += run >= 2 ? Pad(minute, 2) : std::to_string(minute); break;
      case 's': out += run >= 2 ? Pad(second, 2) : std::to_string(second); break;
      case 'm':
        if (lastWasHour) out += run >= 2 ? Pad(minute, 2) : std::to_string(minute);
        else out += run >= 2 ? Pad(month, 2) : std::to_string(month);
        break;
      case '/': out.append(run, FormatSettings.DateSeparator); break;
      case ':': out.append(run, FormatSettings.TimeSeparator); break;
      default: out.append(run, c); break;
    }
    // Separators leave the flag set, so mm in hh:mm is minutes. Any letter other than h clears it,
    // so in hh:mm dd/mm the second mm is the month.
    if (l == 'h') lastWasHour = true;
    else if (std::isalpha(static_cast<unsigned char>(l))) lastWasHour = false;
    i += run;
  }
  return out;
}

bool TryTextToDate(std::string_view Text, double& Value) {
  std::vector<int> parts;
  std::size_t i = 0;
  while (i < Text.size()) {
    const char c = Text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      long long n = 0;
      std::size_t digits = 0;
      while (i < Text.size() && std::isdigit(static_cast<unsigned char>(Text[i]))) {
        n = n * 10 + (Text[i] - '0');
        // A fifth digit fails the text, which also keeps n small; a date typed without separators,
        // such as 20240115, is refused.
        if (++digits > 4) return false;
        ++i;
      }
      parts.push_back(static_cast<int>(n));
      continue;
    }
    // Only the date separator and blanks may stand between numbers. Several in a row count as one,
    // and leading or trailing ones are skipped.
    if (c != FormatSettings.DateSeparator && c != ' ') return false;
    ++i;
  }
  if (parts.size() < 2 || parts.size() > 3) return false;
  // The order of day, month and year in the short date format.
  std::string order;
  for (char c : FormatSettings.ShortDateFormat) {
    const char l = LoCase(c);
    if ((l == 'd' || l == 'm' || l == 'y') && order.find(l) == std::string::npos) order += l;
  }
  // A format lacking one of the three letters falls back to day, month, year. This also guarantees
  // that the erase below finds its y and that order[k] exists for three parts.
  if (order.size() != 3) order = "dmy";
  if (parts.size() == 2) order.erase(order.find('y'), 1);
  int day = 0, month = 0, year = CurrentYear();
  bool shortYear = false;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    switch (order[k]) {
      case 'd': day = parts[k]; break;
      case 'm': month = parts[k]; break;
      default:
        year = parts[k];
        shortYear = year < 100;
        break;
    }
  }
  if (shortYear) {
    // The pivot opens a window of 100 years. If the current year is 2024 the pivot is 1974: 80
    // becomes 1980, while 30 becomes 1930, lies below the pivot and moves to 2030.
    const int pivot = CurrentYear() - 50;
    year += pivot / 100 * 100;
    if (year < pivot) year += 100;
  }
  return TryEncodeDate(year, month, day, Value);
}

bool TryTextToTime(std::string_view Text, double& Value) {
  std::string text(Text);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  // -1 means no suffix, 0 AM and 1 PM.
  int pm = -1;
  auto endsWith = [&](const char* suffix) {
    const std::size_t n = std::char_traits<char>::length(suffix);
    if (text.size() < n) return false;
    for (std::size_t k = 0; k < n; ++k)
      if (LoCase(text[text.size() - n + k]) != suffix[k]) return false;
    return true;
  };
  if (endsWith("am") || endsWith("pm")) {
    pm = LoCase(text[text.size() - 2]) == 'p' ? 1 : 0;
    text.resize(text.size() - 2);
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  std::vector<int> parts;
  std::size_t i = 0;
  // Numbers and separators must alternate strictly, with no blanks between them. If a number is
  // still expected at the end, the text was empty or ended in a separator, and it fails.
  bool expectNumber = true;
  while (i < text.size()) {
    if (expectNumber) {
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
      int n = 0;
      std::size_t digits = 0;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        n = n * 10 + (text[i] - '0');
        if (++digits > 2) return false;
        ++i;
      }
      parts.push_back(n);
      expectNumber = false;
    } else {
      if (text[i] != FormatSettings.TimeSeparator) return false;
      ++i;
      expectNumber = true;
    }
  }
  if (parts.empty() || parts.size() > 3 || expectNumber) return false;
  int hour = parts[0];
  const int minute = parts.size() > 1 ? parts[1] : 0;
  const int second = parts.size() > 2 ? parts[2] : 0;
  if (pm >= 0) {
    if (hour < 1 || hour > 12) return false;
    // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
    hour = hour % 12 + (pm == 1 ? 12 : 0);
  }
  return TryEncodeTime(hour, minute, second, 0, Value);
}

double NowValue() {
  // The clock is read once, so the date and the time cannot fall on different sides of midnight.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, 0);
}

double IncMonthValue(double Date, int Months) {
  int year = 0, month = 0, day = 0;
  DecodeDate(Date, year, month, day);
  const double time = Date - std::floor(Date);
  // Months are counted from year 0 so that the carry into the year comes from plain division:
  // November 2023 plus 3 is 24289, which gives year 2024 and month 2.
  int total = year * 12 + (month - 1) + Months;
  int newYear = total / 12;
  int newMonth = total % 12 + 1;
  // A result outside the years 1 to 9999 returns the date unchanged. Negative totals end here too,
  // as their division gives a year of 0 or less.
  if (newYear < 1 || newYear > 9999) return Date;
  day = std::min(day, DaysInMonth(newYear, newMonth));
  return EncodeDate(newYear, newMonth, day) + time;
}
