/*
 * Turns cell numbers and serial days into display text using the program's format settings, and
 * parses ISO texts back into serials. The two readers share it, so the same value reads alike from
 * both formats.
 */
#include "platform/os/workbook/workbook_values.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/base/date_values.h"
#include "platform/base/datetime.h"
#include "platform/base/sysutils.h"

std::string WorkbookNumberText(double Value) {
  // Whole numbers, most of a sheet's numbers, are their digits: FloatToStr gives the same text
  // for them up to 15 digits, without its general formatting.
  if (Value == std::trunc(Value) && std::fabs(Value) < 1e15) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(Value));
    return std::string(buf, r.ptr);
  }
  return FloatToStr(Value);
}

std::string WorkbookDateText(double Serial) {
  // Infinities, NaN and serials outside these bounds come back as plain numbers, which also keeps
  // the rounding below within range.
  if (!std::isfinite(Serial) || Serial < -657434 || Serial > 2958465) return FloatToStr(Serial);
  // Whole seconds, rounded, so that 0.5 days is 12:00:00 and not 11:59:59.
  const long long totalSeconds = std::llround(Serial * 86400.0);
  long long days = totalSeconds / 86400, secs = totalSeconds % 86400;
  // Division rounds toward zero, so a negative serial needs its time moved into the day before:
  // -0.25 gives -21600 seconds, which becomes day -1 and 64800 seconds, 18:00:00.
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  int y = 0, m = 0, d = 0;
  DecodeDate(double(days), y, m, d);
  const int h = int(secs / 3600), n = int(secs / 60 % 60), s = int(secs % 60);
  const std::string date = FillDatePattern(FormatSettings.ShortDateFormat, y, m, d, h, n, s);
  const std::string time = FillDatePattern(FormatSettings.LongTimeFormat, y, m, d, h, n, s);
  // Day 0 with a time is a pure time; serial 0 itself falls through to the date. 45413.5 gives day
  // 45413 and 43200 seconds, so both parts are joined.
  if (days == 0 && secs != 0) return time;
  if (secs == 0) return date;
  return date + " " + time;
}

bool IsoDateToSerial(const std::string& Text, double& Serial) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  double date = 0, time = 0;
  std::size_t at = 0;
  if (std::sscanf(Text.c_str(), "%4d-%2d-%2d", &y, &mo, &d) == 3) {
    if (!TryEncodeDate(y, mo, d, date)) return false;
    at = Text.find_first_of("T ");
    if (at == std::string::npos) {
      Serial = date;
      return true;
    }
    ++at;
  }
  // Seconds may be missing and count as 0. After a date, at is above 0, so a rest that is no time
  // still yields the date alone; without a date it is a failure.
  if (std::sscanf(Text.c_str() + at, "%2d:%2d:%2d", &h, &mi, &s) >= 2) {
    if (!TryEncodeTime(h, mi, s, 0, time)) return false;
  } else if (at == 0) {
    return false;
  }
  Serial = date + time;
  return true;
}
