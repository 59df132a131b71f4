// Filter conditions on arbitrary bytes: the first line is the condition, the rest the value. The
// matcher must answer without crashing and quickly (the run's per-input time-out catches a
// pattern that stalls it), and the compiled form of the condition must give the same answers,
// under the German and the English regional settings.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/datetime.h"
#include "ui/core/filter_match.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t nl = input.find('\n');
  const std::string condition = input.substr(0, nl);
  const std::string value = nl == std::string::npos ? std::string() : input.substr(nl + 1);
  // Under the default (German) regional settings and the English ones: the separators decide
  // what reads as a number or a date.
  static const TFormatSettings german = FormatSettings;
  static const TFormatSettings english = [] {
    TFormatSettings s;
    s.DecimalSeparator = '.';
    s.ThousandSeparator = ',';
    s.DateSeparator = '/';
    s.ShortDateFormat = "M/d/yyyy";
    return s;
  }();
  for (const TFormatSettings* settings : {&german, &english}) {
    FormatSettings = *settings;
    for (const bool caseSensitive : {false, true})
      if (MatchFilterExpression(condition, value, caseSensitive) != CompiledFilter(condition, caseSensitive).Matches(value))
        __builtin_trap();
    double dt = 0;
    ParseDateTimeLocal(value, dt);
  }
  FormatSettings = german;
  return 0;
}
