// The JSON parser on arbitrary bytes: parsing never crashes, and whatever parses is written
// back as text that parses again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/json/qjson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  // Malformed text must give nullptr, never an exception (one escaping here is a finding).
  std::unique_ptr<TQJSONbase> value = TQJSON::FromText(text, &error);
  if (!value) return 0;
  const std::string written = TQJSON::ToText(value.get());
  std::string again_error;
  std::unique_ptr<TQJSONbase> again = TQJSON::FromText(written, &again_error);
  if (!again) std::abort();  // our own output must parse
  if (TQJSON::ToText(again.get()) != written) std::abort();
  return 0;
}
