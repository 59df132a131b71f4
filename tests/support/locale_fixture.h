// Regional settings for tests: the German and the English (United States) settings, and a guard
// that puts one in place for a test and restores the previous settings afterwards.
#pragma once

#include "platform/base/datetime.h"

inline TFormatSettings GermanLocale() {
  TFormatSettings s;
  s.DecimalSeparator = ',';
  s.ThousandSeparator = '.';
  s.DateSeparator = '.';
  s.TimeSeparator = ':';
  s.ShortDateFormat = "dd.mm.yyyy";
  s.LongDateFormat = "dd.mm.yyyy";
  s.ShortTimeFormat = "hh:nn";
  s.LongTimeFormat = "hh:nn:ss";
  return s;
}

inline TFormatSettings EnglishLocale() {
  TFormatSettings s;
  s.DecimalSeparator = '.';
  s.ThousandSeparator = ',';
  s.DateSeparator = '/';
  s.TimeSeparator = ':';
  s.ShortDateFormat = "M/d/yyyy";
  s.LongDateFormat = "dddd, MMMM d, yyyy";
  s.ShortTimeFormat = "h:nn AMPM";
  s.LongTimeFormat = "h:nn:ss AMPM";
  s.CurrencyString = "$";
  return s;
}

class ScopedLocale {
public:
  explicit ScopedLocale(const TFormatSettings& Settings) : saved_(FormatSettings) {
    FormatSettings = Settings;
  }
  ~ScopedLocale() { FormatSettings = saved_; }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
  TFormatSettings saved_;
};
