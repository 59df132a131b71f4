/*
 * Goes from code page 850 through UTF-16 to Windows-1252; when the first step reports failure, the
 * input comes back unchanged.
 */
#include "platform/base/oem_text.h"

#include "platform/base/codepages.h"
#include "platform/base/textconv.h"

#include <cstdint>

std::string OemToAnsi(std::string_view Text) {
  std::u16string wide;
  if (!MultiByteToWide(850, 0, reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size(), wide))
    return std::string(Text);
  return Utf16ToCp1252(wide);
}
