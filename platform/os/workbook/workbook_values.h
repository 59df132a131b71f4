// The texts workbook values become: numbers in the locale's form, dates and times in the short
// date and long time formats. Shared by the two readers.
#pragma once

#include <string>

std::string WorkbookNumberText(double Value);
// Serial day numbers (days since 30 December 1899, the time as the fraction): a date, a time
// (no whole days) or both joined by a blank.
std::string WorkbookDateText(double Serial);
// An ISO date or date-time text ("2024-05-01", "2024-05-01 10:30:00", "10:30:00") as a serial;
// false when it is none.
bool IsoDateToSerial(const std::string& Text, double& Serial);
