// Stands in for the framework's floating-point date values and their encoders: a date is a count
// of days since 30 December 1899 (day 0), the time of day its fraction. An impossible date or
// time raises EConvertError with the encoder's message.
#pragma once

#include <string>

inline constexpr const char* kDateEncodeError = "Invalid argument to date encode";
inline constexpr const char* kTimeEncodeError = "Invalid argument to time encode";

bool IsLeapYear(int Year);
// 0 for a month outside 1..12.
int DaysInMonth(int Year, int Month);

// Years 1..9999.
bool TryEncodeDate(int Year, int Month, int Day, double& Date);
double EncodeDate(int Year, int Month, int Day);
// Hours below 24, minutes and seconds below 60, milliseconds below 1000.
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, double& Time);
double EncodeTime(int Hour, int Min, int Sec, int MSec);

void DecodeDate(double Date, int& Year, int& Month, int& Day);
void DecodeTime(double Time, int& Hour, int& Min, int& Sec, int& MSec);

// A date and time written by a pattern of the regional settings (ShortDateFormat,
// LongTimeFormat): runs of d, m, h, n, s give the number, padded to two digits when the run is
// two or more long; yyyy (four or more) the four-digit year, a shorter run of y its last two
// digits; "/" and ":" become the settings' date and time separators; a morning/afternoon marker
// ("AMPM" gives AM or PM, "am/pm" and "a/p" their own letters) puts the hours on a 12-hour
// clock; everything else is copied.
std::string FillDatePattern(const std::string& Pattern, int Year, int Month, int Day, int Hour,
                            int Min, int Sec);
