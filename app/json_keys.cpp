#include "app/json_keys.h"

#include <charconv>

#include "app/display_frame_target.h"
#include "app/formdisplay.h"
#include "platform/errors.h"
#include "platform/invalid_cast.h"
#include "platform/textconv.h"

int JsonStrToInt(const std::string& text) {
  std::string_view digits = text;
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
    throw EConvertError("'" + text + "' ist kein g\xFCltiger Integerwert");
  return value;
}

void TJsonKeys::KeySCR(TQJSONbase& value, TJsonMessage&) {
  auto* text = dynamic_cast<TQJSONstring*>(&value);
  if (!text) throw EInvalidCast();
  int page = JsonStrToInt(Utf16ToCp1252(text->Value()));
  if (page < 0) page = 0;
  if (page >= DisplayPageCount) page = DisplayPageCount - 1;
  if (FormDisplay == nullptr) return;

  const int block = BlockTextScreenSeconds();
  const bool textPage = page == dpTextTable || page == dpLineList;
  if (block == 0 || FormDisplay->TimerBlockChange->Tag() == 0 || textPage) {
    for (int i = 0; i < 2; ++i) {
      if (TFormDisplay* display = DisplayInstance(i)) {
        display->PCDisplay->SetActivePageIndex(page);
        display->ResizeContents();
      }
    }
  }
  const int shown = FormDisplay->PCDisplay->ActivePageIndex();
  if (block > 0 && (shown == dpTextTable || shown == dpLineList)) {
    for (int i = 0; i < 2; ++i)
      if (TFormDisplay* display = DisplayInstance(i)) display->TimerBlockChange->SetTag(block);
  }
}
