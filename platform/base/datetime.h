// Date and time texts: the process-wide formats (as the framework's short date and time formats)
// and formatting of a point in time by a pattern. The same settings are the program's regional
// settings (separators of numbers, dates and times): every number and date parser reads them,
// never the C library's locale; tests replace them to run under another locale.
// Patterns: d, dd, m, mm, yy, yyyy, h, hh, n, nn, s, ss, z, zzz; anything else is copied; text
// between double quotes is copied as it is.
#pragma once

#include <chrono>
#include <string>

struct TFormatSettings {
  char DecimalSeparator = ',';
  char ThousandSeparator = '.';
  char DateSeparator = '.';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "dd.mm.yyyy";
  std::string LongDateFormat = "dd.mm.yyyy";
  std::string ShortTimeFormat = "hh:nn";
  std::string LongTimeFormat = "hh:nn:ss";
  // The currency symbol of money amounts (Windows-1252: the euro sign).
  std::string CurrencyString = "\x80";
};

extern TFormatSettings FormatSettings;

using TDateTime = std::chrono::system_clock::time_point;

TDateTime Now();
// In local time.
std::string FormatDateTime(const std::string& Format, TDateTime Value);
// ShortDateFormat, LongTimeFormat, and both joined by a blank.
std::string DateToStr(TDateTime Value);
std::string TimeToStr(TDateTime Value);
std::string DateTimeToStr(TDateTime Value);
