/*
 * Reads date and time texts into day numbers by cutting the text into views and checking each
 * piece; text that does not fit gives false. The two date-time readers share one path:
 * SplitDateTime separates the halves, CombineDateTime hands the date half to the parser it is
 * given and the time half to ParseTime, and the results are added. LocaleDate takes its separator
 * and field order from FormatSettings at each call, while UsDate has fixed rules. Calendar and
 * clock ranges are checked last, by TryEncodeDate and TryEncodeTime.
 */
#include "platform/base/date_parse.h"

#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "platform/base/date_values.h"
#include "platform/base/datetime.h"
#include "platform/base/sysutils.h"

namespace {

// The result is a view into the caller's text and is valid only as long as that text. isspace gets
// an unsigned char because a negative char value would be undefined behaviour.
std::string_view TrimBlanks(std::string_view T) {
  while (!T.empty() && std::isspace(static_cast<unsigned char>(T.front()))) T.remove_prefix(1);
  while (!T.empty() && std::isspace(static_cast<unsigned char>(T.back()))) T.remove_suffix(1);
  return T;
}

bool ReadNumber(std::string_view T, int& Value, int& Digits) {
  // At most nine digits keep Value below 1,000,000,000, so the sum in the loop cannot overflow a
  // 32-bit int.
  if (T.empty() || T.size() > 9) return false;
  Value = 0;
  for (char c : T) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    Value = Value * 10 + (c - '0');
  }
  Digits = static_cast<int>(T.size());
  return true;
}

// Completes years of one or two digits only: with Pivot 30, "29" becomes 2029 and "30" becomes
// 1930, while "0029" has four digits and stays year 29.
int FullYear(int Year, int Digits, int Pivot) {
  if (Digits > 2) return Year;
  return Year < Pivot ? 2000 + Year : 1900 + Year;
}

bool EqualNoCase(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (LoCase(A[i]) != LoCase(B[i])) return false;
  return true;
}

// Splits off a trailing AM or PM (with or without a blank before it): 0 none, 1 AM, 2 PM.
int SplitMeridiem(std::string_view& T) {
  T = TrimBlanks(T);
  if (T.size() < 2) return 0;
  const std::string_view tail = T.substr(T.size() - 2);
  const int kind = EqualNoCase(tail, "am") ? 1 : EqualNoCase(tail, "pm") ? 2 : 0;
  if (kind) T = TrimBlanks(T.substr(0, T.size() - 2));
  return kind;
}

bool ParseTime(std::string_view T, char Separator, double& Value) {
  const int meridiem = SplitMeridiem(T);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // The extra round at i == T.size() closes the last part, so a text without a separator still
  // gives one part.
  for (std::size_t i = 0; i <= T.size(); ++i)
    if (i == T.size() || T[i] == Separator) {
      parts.push_back(T.substr(start, i - start));
      start = i + 1;
    }
  if (parts.empty() || parts.size() > 3 || (parts.size() == 1 && !meridiem)) return false;
  int values[4] = {0, 0, 0, 0}, digits = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    if (i == 2) {
      const std::size_t dot = part.find('.');
      if (dot != std::string_view::npos) {
        // The digits after the dot are a decimal fraction of a second: ".5" reads as 5 with one
        // digit, and the loop below scales it to 500 milliseconds.
        if (!ReadNumber(part.substr(dot + 1), values[3], digits) || digits > 3) return false;
        while (digits++ < 3) values[3] *= 10;
        part = part.substr(0, dot);
      }
    }
    if (!ReadNumber(part, values[i], digits) || digits > 2) return false;
  }
  int hour = values[0];
  if (meridiem) {
    if (hour < 1 || hour > 12) return false;
    // 12 % 12 is 0, so 12 AM becomes hour 0 and 12 PM hour 12; 5 PM becomes 17.
    hour = hour % 12 + (meridiem == 2 ? 12 : 0);
  }
  return TryEncodeTime(hour, values[1], values[2], values[3], Value);
}

// The order of day, month and year in a date pattern ("dd.mm.yyyy" gives d, m, y).
std::array<char, 3> DateOrder(const std::string& Pattern) {
  std::array<char, 3> order{'d', 'm', 'y'};
  int n = 0;
  for (char c : Pattern) {
    const char l = LoCase(c);
    if ((l == 'd' || l == 'm' || l == 'y') && (n == 0 || order[n - 1] != l)) {
      bool seen = false;
      for (int i = 0; i < n; ++i) seen = seen || order[i] == l;
      if (!seen && n < 3) order[n++] = l;
    }
  }
  // A pattern that lacks one of the three letters gives no usable order, so day, month, year is
  // taken instead.
  return n == 3 ? order : std::array<char, 3>{'d', 'm', 'y'};
}

bool ParseNumericDate(std::string_view T, const std::string& Separators, const std::array<char, 3>& Order,
                      int Pivot, double& Value) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= T.size(); ++i)
    if (i == T.size() || Separators.find(T[i]) != std::string::npos) {
      parts.push_back(T.substr(start, i - start));
      start = i + 1;
    }
  if (parts.size() != 3) return false;
  int v[3], d[3];
  for (int i = 0; i < 3; ++i)
    if (!ReadNumber(parts[i], v[i], d[i])) return false;
  int day = 0, month = 0, year = 0;
  std::array<char, 3> order = Order;
  // A four-digit first number overrides the caller's order, so "2020-01-05" is 5 January 2020 even
  // under month-day-year.
  if (d[0] == 4) order = {'y', 'm', 'd'};
  for (int i = 0; i < 3; ++i) {
    if (order[i] == 'd') day = v[i];
    if (order[i] == 'm') month = v[i];
    if (order[i] == 'y') year = FullYear(v[i], d[i], Pivot);
  }
  return TryEncodeDate(year, month, day, Value);
}

// Splits "date time" at the first blank that is followed by a digit and a time separator later.
void SplitDateTime(std::string_view T, char TimeSeparator, std::string_view& Date, std::string_view& Time) {
  Date = T;
  Time = {};
  const std::size_t colon = T.find(TimeSeparator);
  if (colon == std::string_view::npos) return;
  // The cut is the last blank before the first time separator: "5 Jan 2020 10:30 PM" gives "5 Jan
  // 2020" and "10:30 PM". With no such blank the whole text is a time.
  const std::size_t blank = T.substr(0, colon).find_last_of(' ');
  if (blank == std::string_view::npos) {
    Date = {};
    Time = T;
    return;
  }
  Date = TrimBlanks(T.substr(0, blank));
  Time = TrimBlanks(T.substr(blank + 1));
}

bool CombineDateTime(std::string_view DateText, std::string_view TimeText, char TimeSeparator,
                     bool (*ParseDate)(std::string_view, double&), double& Value) {
  double date = 0, time = 0;
  if (DateText.empty() && TimeText.empty()) return false;
  // An empty half counts as 0, so a time alone gives a fraction below 1. Value is written only
  // after both halves have parsed.
  if (!DateText.empty() && !ParseDate(DateText, date)) return false;
  if (!TimeText.empty() && !ParseTime(TimeText, TimeSeparator, time)) return false;
  Value = date + time;
  return true;
}

bool LocaleDate(std::string_view T, double& Value) {
  return ParseNumericDate(T, std::string(1, FormatSettings.DateSeparator), DateOrder(FormatSettings.ShortDateFormat),
                          50, Value);
}

int MonthByName(std::string_view Word) {
  static const char* const kMonths[] = {"january", "february", "march",     "april",   "may",      "june",
                                        "july",    "august",   "september", "october", "november", "december"};
  for (int m = 0; m < 12; ++m) {
    const std::string_view full = kMonths[m];
    // The short form must be exactly three letters, so "Sep" matches and "Sept" does not.
    if (EqualNoCase(Word, full) || (Word.size() == 3 && EqualNoCase(Word, full.substr(0, 3)))) return m + 1;
  }
  return 0;
}

// "Jan 5 2020", "5 January 2020", "January 5, 2020", "5-Jan-2020".
bool NamedMonthDate(std::string_view T, double& Value) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= T.size(); ++i)
    if (i == T.size() || T[i] == ' ' || T[i] == ',' || T[i] == '-' || T[i] == '/' || T[i] == '.') {
      // Empty pieces are dropped, so the comma and blank in "January 5, 2020" act as one break.
      if (i > start) words.push_back(T.substr(start, i - start));
      start = i + 1;
    }
  if (words.size() != 3) return false;
  int month = 0, at = -1;
  for (int i = 0; i < 3; ++i)
    if (int m = MonthByName(words[i]); m && month == 0) month = m, at = i;
  if (!month || at == 2) return false;
  int a = 0, b = 0, da = 0, db = 0;
  // The year is the last word, and the day is whichever of the first two is not the month. For
  // "5-Jan-20" at is 1, a is 5 and b is 20, which FullYear makes 2020.
  const std::string_view first = at == 0 ? words[1] : words[0];
  if (!ReadNumber(first, a, da) || !ReadNumber(words[2], b, db)) return false;
  return TryEncodeDate(FullYear(b, db, 30), month, a, Value);
}

bool UsDate(std::string_view T, double& Value) {
  // A text without a month name fails here with Value untouched and goes on to the numeric form.
  if (NamedMonthDate(T, Value)) return true;
  return ParseNumericDate(T, "/-.", {'m', 'd', 'y'}, 30, Value);
}

}  // namespace

bool TryStrToTime(std::string_view Text, double& Value) {
  return ParseTime(TrimBlanks(Text), FormatSettings.TimeSeparator, Value);
}

bool TryStrToDateTime(std::string_view Text, double& Value) {
  std::string_view date, time;
  SplitDateTime(TrimBlanks(Text), FormatSettings.TimeSeparator, date, time);
  return CombineDateTime(date, time, FormatSettings.TimeSeparator, LocaleDate, Value);
}

bool VarDateFromStr(std::string_view Text, double& Value) {
  const std::string_view t = TrimBlanks(Text);
  std::string_view date, time;
  SplitDateTime(t, ':', date, time);
  if (CombineDateTime(date, time, ':', UsDate, Value)) return true;
  // A time with AM or PM but no colon: "5 PM".
  double onlyTime = 0;
  // SplitDateTime took a text without a colon for a date, so the whole of it is tried once more as
  // a time.
  if (ParseTime(t, ':', onlyTime)) {
    Value = onlyTime;
    return true;
  }
  return false;
}
