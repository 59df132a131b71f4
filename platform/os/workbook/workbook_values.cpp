#include "platform/os/workbook/workbook_values.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/base/date_values.h"
#include "platform/base/datetime.h"
#include "platform/base/sysutils.h"

namespace {

std::string Pad(int Value, std::size_t Width) {
  std::string s = std::to_string(Value);
  while (s.size() < Width) s.insert(s.begin(), '0');
  return s;
}

// The pattern's letters (d, m, y, h, n, s) filled in; "/" and ":" become the locale's separators.
std::string FillPattern(const std::string& Pattern, int Y, int M, int D, int H, int N, int S) {
  std::string out;
  for (std::size_t i = 0; i < Pattern.size();) {
    const char c = LoCase(Pattern[i]);
    std::size_t run = 1;
    while (i + run < Pattern.size() && LoCase(Pattern[i + run]) == c) ++run;
    switch (c) {
      case 'd': out += Pad(D, run >= 2 ? 2 : 1); break;
      case 'm': out += Pad(M, run >= 2 ? 2 : 1); break;
      case 'y': out += run >= 4 ? Pad(Y, 4) : Pad(Y % 100, 2); break;
      case 'h': out += Pad(H, run >= 2 ? 2 : 1); break;
      case 'n': out += Pad(N, run >= 2 ? 2 : 1); break;
      case 's': out += Pad(S, run >= 2 ? 2 : 1); break;
      case '/': out += FormatSettings.DateSeparator; break;
      case ':': out += FormatSettings.TimeSeparator; break;
      default: out.append(run, Pattern[i]); break;
    }
    i += run;
  }
  return out;
}

}  // namespace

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
  if (!std::isfinite(Serial) || Serial < -657434 || Serial > 2958465) return FloatToStr(Serial);
  // Whole seconds, rounded, so that 0.5 days is 12:00:00 and not 11:59:59.
  const long long totalSeconds = std::llround(Serial * 86400.0);
  long long days = totalSeconds / 86400, secs = totalSeconds % 86400;
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  int y = 0, m = 0, d = 0;
  DecodeDate(double(days), y, m, d);
  const int h = int(secs / 3600), n = int(secs / 60 % 60), s = int(secs % 60);
  const std::string date = FillPattern(FormatSettings.ShortDateFormat, y, m, d, h, n, s);
  const std::string time = FillPattern(FormatSettings.LongTimeFormat, y, m, d, h, n, s);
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
  if (std::sscanf(Text.c_str() + at, "%2d:%2d:%2d", &h, &mi, &s) >= 2) {
    if (!TryEncodeTime(h, mi, s, 0, time)) return false;
  } else if (at == 0) {
    return false;
  }
  Serial = date + time;
  return true;
}
