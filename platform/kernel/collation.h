// Locale collation of texts, as the user's regional settings order words: the collation of the
// default locale (SetCollationLocale changes it, for the process), with or without regard to
// case. Texts are Windows-1252 or UTF-16.
#pragma once

#include <string>
#include <string_view>

// -1, 0 or 1.
int CompareLocaleText(std::string_view A, std::string_view B, bool IgnoreCase);
int CompareLocaleText(std::u16string_view A, std::u16string_view B, bool IgnoreCase);

// A locale name such as "de_DE" or "en_US"; empty: the system's locale again.
void SetCollationLocale(const std::string& Name);
std::string CollationLocale();
