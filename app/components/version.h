// The program's version text. Three keyword texts ("$Version: 00.02.21 $" and its date and time
// companions) carry the values; the routines read them back, so the texts stay greppable in the
// executable. The version number follows the project version of the build.
#pragma once

#include <string>

// The value of a keyword text "$Key: value $": the characters after the first colon up to, not
// including, the text's last two characters, with every character of code 32 or below dropped.
// Default when the text has no colon or the value comes out empty.
std::string ExtractKeywordValue(const std::string& Default, const std::string& Keyword);

// "00.02.21" (default "00.00.00").
std::string GetVersionNumber();
// "2023-AUG-19" (default "0000-Jan-00").
std::string GetVersionDate();
// "18:35" (default "00:00").
std::string GetVersionTime();
// Number, date and time as "00.02.21 (2023-AUG-19; 18:35)": shown in the About box and sent in
// the replies to status queries.
std::string GetVersionText();
