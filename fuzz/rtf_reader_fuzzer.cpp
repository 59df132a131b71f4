// The RTF reader on arbitrary bytes: it never fails, and what it read, written and read again,
// gives the same runs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/gui/richedit/rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string rtf(reinterpret_cast<const char*>(data), size);
  TRichFormat def;
  def.FontName = "Arial";
  def.HalfPoints = 20;
  const TRichText first = ReadRtf(rtf, def);
  const std::string written = WriteRtf(first);
  if (written.find('\0') != std::string::npos) std::abort();
  if (!(ReadRtf(written, def) == first)) std::abort();
  PlainToRich(rtf, def);
  return 0;
}
