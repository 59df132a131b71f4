// Dates and times as the program's floating-point values (days since 30 December 1899, the time
// of day as the fraction) written and read under the regional settings: the short date format
// decides the order of day, month and year, the separators come from the settings.
#pragma once

#include <string>
#include <string_view>

// Patterns (letters without case): d, dd, m, mm (minutes right after an hour), yy, yyyy, h, hh,
// n, nn, s, ss, "ampm" (AM or PM, the hour then counting 1..12); "/" is the date separator, ":"
// the time separator; text in double or single quotes and other characters are copied.
std::string FormatDateValue(std::string_view Format, double Value);
// A date in the order of the short date format: day, month and year parted by the date
// separator (or any blank or non-digit); two parts take the current year; two-digit years
// fall within 50 years of now.
bool TryTextToDate(std::string_view Text, double& Value);
// A time: hours, then optional minutes and seconds parted by the time separator, then an
// optional AM or PM.
bool TryTextToTime(std::string_view Text, double& Value);
// The current date and time.
double NowValue();
// The date moved by Months calendar months, the day limited to the target month's length.
double IncMonthValue(double Date, int Months);
