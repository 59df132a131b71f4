/*
 * Builds the version text by cutting the values out of three keyword strings, with a default for
 * each.
 */
#include "app/components/version.h"

#ifndef QV_VERSION_NUMBER
#define QV_VERSION_NUMBER "00.00.00"
#endif

namespace {

// Joined by literal concatenation, so QV_VERSION_NUMBER must be defined as a quoted string.
const char* const VersionKeyword = "$Version: " QV_VERSION_NUMBER " $";
const char* const VersionDateKeyword = "$VersDate: 2023-AUG-19 $";
const char* const VersionTimeKeyword = "$VersTime: 18:35 $";

}  // namespace

std::string ExtractKeywordValue(const std::string& Default, const std::string& Keyword) {
  std::string value;
  const auto colon = Keyword.find(':');
  if (colon != std::string::npos && Keyword.size() >= 2) {
    // Drops the closing " $". "$Version: 00.02.21 $" has 20 characters and its colon at 8, so
    // positions 9 to 17 are read and the blank at 9 is skipped.
    const std::size_t end = Keyword.size() - 2;
    for (std::size_t i = colon + 1; i < end; ++i) {
      const auto c = static_cast<unsigned char>(Keyword[i]);
      if (c > 32) value.push_back(static_cast<char>(c));
    }
  }
  return value.empty() ? Default : value;
}

std::string GetVersionNumber() { return ExtractKeywordValue("00.00.00", VersionKeyword); }

std::string GetVersionDate() { return ExtractKeywordValue("0000-Jan-00", VersionDateKeyword); }

std::string GetVersionTime() { return ExtractKeywordValue("00:00", VersionTimeKeyword); }

std::string GetVersionText() {
  // Made once: every status query's reply carries it.
  static const std::string text = GetVersionNumber() + " (" + GetVersionDate() + "; " + GetVersionTime() + ")";
  return text;
}
