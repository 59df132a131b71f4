// Cell texts on arbitrary bytes: the wide codec round-trips, and kinds, number and date texts and
// the small text routines never crash (a bad date may raise the date encoder's error only).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/base/errors.h"
#include "ui/core/cell_text.h"
#include "ui/core/text_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::u16string wide;
  for (std::size_t i = 0; i + 1 < size; i += 2) wide += static_cast<char16_t>(data[i] << 8 | data[i + 1]);
  if (DecodeWideCellText(EncodeWideCellText(wide)) != wide) std::abort();
  DecodeWideCellText(text);
  GetCellTextKind(text, true);
  GetCellTextKind(text, false);
  std::string anchored;
  WrapUrlInAnchor(text, "HTTP://", anchored);
  WrapUrlInAnchor(text, "WWW.", anchored);
  GetNumberKind(text);
  NormalizeNumberText(text);
  NumberToDotDecimal(text);
  DotDecimalToLocal(text);
  LooksLikeDate(text);
  try {
    ParseDateDMY(text);
  } catch (const EConvertError&) {
  }
  try {
    ParseDateMDY(text);
  } catch (const EConvertError&) {
  }
  if (size >= 4) {
    try {
      StepDate(static_cast<std::int8_t>(data[0]), static_cast<std::int8_t>(data[1]), static_cast<std::int8_t>(data[2]),
               36526 + data[3], 0.5);
    } catch (const EConvertError&) {
    }
  }
  UnmaskLineBreaks(MaskLineBreaks(text), false);
  std::string copy = text;
  CutFirstLine(copy, true);
  CountLines(text, true);
  ToMixedCase(text);
  RemoveAccents(text);
  TPoint p;
  ParseRowColRef(text, p);
  int pos = 0;
  PosSingleChar('&', text, pos);
  CountCharOutsideQuotes(',', text);
  return 0;
}
