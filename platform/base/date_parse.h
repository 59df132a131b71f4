// Date and time texts read into day numbers (date_values.h: days since 30 December 1899, the
// time of day as the fraction). Each parser reports failure instead of raising it.
#pragma once

#include <string_view>

// The regional settings' conversion (FormatSettings): a date in the order of ShortDateFormat
// with DateSeparator, optionally followed by a blank and a time; or a time alone.
bool TryStrToDateTime(std::string_view Text, double& Value);
// The regional settings' time: hours, minutes, seconds and milliseconds with TimeSeparator
// (hours alone need AM or PM), optionally followed by AM or PM.
bool TryStrToTime(std::string_view Text, double& Value);
// The variant conversion under the United States rules (locale 1033, no flags): month-day-year
// with "/", "-" or "."; year-month-day when the first number has four digits; English month names
// in full or in three letters ("Jan 5 2020", "5 January 2020", "January 5, 2020"); any of them
// optionally followed by a time; or a time alone. Two-digit years below 30 are 20xx, others 19xx.
bool VarDateFromStr(std::string_view Text, double& Value);
