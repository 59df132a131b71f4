/*
 * Formats points in time as local-time text and holds the process-wide FormatSettings. DateToStr
 * and TimeToStr pass the current patterns from there to FormatDateTime, so a changed pattern takes
 * effect at the next call. FormatDateTime walks the pattern once, and each branch writes its text
 * and moves i past the characters it used.
 */
#include "platform/base/datetime.h"

#include <ctime>

TFormatSettings FormatSettings;

TDateTime Now() { return std::chrono::system_clock::now(); }

namespace {

std::string Pad(int value, int width) {
  std::string s = std::to_string(value);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

// c must be a lower-case ASCII letter, since c - 32 stands for its capital; "Yy" counts as 2.
int Count(const std::string& f, std::size_t i, char c) {
  int n = 0;
  while (i + n < f.size() && (f[i + n] == c || f[i + n] == c - 32)) ++n;
  return n;
}

}  // namespace

std::string FormatDateTime(const std::string& Format, TDateTime Value) {
  const std::time_t t = std::chrono::system_clock::to_time_t(Value);
  std::tm tm{};
  localtime_r(&t, &tm);
  const int ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Value.time_since_epoch()).count() % 1000);
  std::string out;
  for (std::size_t i = 0; i < Format.size();) {
    // Setting this bit lowers ASCII capitals but also alters other characters, so the range test
    // below lets only letters through and the default branch copies Format[i], not c.
    const char c = static_cast<char>(Format[i] | 0x20);
    if (Format[i] == '"') {
      // A quote that is never closed runs to the end of the pattern.
      const std::size_t end = Format.find('"', i + 1);
      out += Format.substr(i + 1, (end == std::string::npos ? Format.size() : end) - i - 1);
      i = end == std::string::npos ? Format.size() : end + 1;
      continue;
    }
    const int n = (c >= 'a' && c <= 'z') ? Count(Format, i, c) : 0;
    switch (n > 0 ? c : '\0') {
      case 'd': out += Pad(tm.tm_mday, n >= 2 ? 2 : 1); i += n >= 2 ? 2 : 1; continue;
      case 'm': out += Pad(tm.tm_mon + 1, n >= 2 ? 2 : 1); i += n >= 2 ? 2 : 1; continue;
      case 'y':
        if (n >= 4) {
          out += Pad(tm.tm_year + 1900, 4);
          i += 4;
        } else {
          out += Pad((tm.tm_year + 1900) % 100, 2);
          i += n >= 2 ? 2 : 1;
        }
        continue;
      case 'h': out += Pad(tm.tm_hour, n >= 2 ? 2 : 1); i += n >= 2 ? 2 : 1; continue;
      case 'n': out += Pad(tm.tm_min, n >= 2 ? 2 : 1); i += n >= 2 ? 2 : 1; continue;
      case 's': out += Pad(tm.tm_sec, n >= 2 ? 2 : 1); i += n >= 2 ? 2 : 1; continue;
      case 'z': out += Pad(ms, n >= 3 ? 3 : 1); i += n >= 3 ? 3 : 1; continue;
      default: out += Format[i]; ++i; continue;
    }
  }
  return out;
}

std::string DateToStr(TDateTime Value) { return FormatDateTime(FormatSettings.ShortDateFormat, Value); }

std::string TimeToStr(TDateTime Value) { return FormatDateTime(FormatSettings.LongTimeFormat, Value); }

std::string DateTimeToStr(TDateTime Value) { return DateToStr(Value) + " " + TimeToStr(Value); }
