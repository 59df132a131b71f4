// Captions and typed keys are outside input: random mini-HTML captions, typed keys and wheel turns
// through the item selector's type-ahead, the detail drop-down's completion and the colour
// picker's list. Nothing may crash or hang, and every index stays in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "support/offscreen_app.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/kernel/application.h"
#include "platform/kernel/tick_clock.h"
#include "ui/dropdown/colorpicker_dropdown.h"
#include "ui/dropdown/detail_dropdown.h"
#include "ui/dropdown/item_selector.h"

namespace {

struct Stage {
  std::unique_ptr<TForm> form;
  TQvCustomItemSelector* selector = nullptr;
  TQvDetailDropDown* detail = nullptr;
  TQvColorPickerDropDown* colour = nullptr;
  Stage() {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    selector = new TQvCustomItemSelector(form.get());
    selector->SetParent(form.get());
    selector->SetBounds(0, 0, 200, 150);
    detail = new TQvDetailDropDown(form.get());
    detail->SetParent(form.get());
    detail->SetBounds(210, 10, 150, 22);
    colour = new TQvColorPickerDropDown(form.get());
    colour->SetParent(form.get());
    colour->SetBounds(210, 50, 150, 22);
    form->Show();
  }
};

void Check(bool Holds) {
  if (!Holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartOffscreenApplication(argc, argv);
  // The type-ahead timers run on the manual clock, moved on after every input.
  UseManualTickClock(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Kept for the whole run (the pop-up windows must not outlive the window registry at exit).
  static Stage* stage = new Stage;
  if (size < 2) return 0;
  // The captions: the input up to the first 0xFF, split at 0xFE.
  std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t end = std::min(text.find('\xFF'), std::size_t{600});
  const std::string captions = text.substr(0, end);
  const std::string actions = end < text.size() ? text.substr(end + 1, 300) : std::string();
  TQvCustomItemSelector& s = *stage->selector;
  TQvDetailDropDown& d = *stage->detail;
  TQvColorPickerDropDown& c = *stage->colour;
  s.Items().Clear();
  d.Items().Clear();
  d.SetItemIndex(-1);
  d.SetPlainText("");
  c.Colors().Clear();
  c.SetItemIndex(-1);
  std::size_t from = 0;
  while (from <= captions.size()) {
    std::size_t to = captions.find('\xFE', from);
    if (to == std::string::npos) to = captions.size();
    const std::string caption = captions.substr(from, to - from);
    s.Items().Add()->SetCaption(caption);
    d.Items().Add()->Caption = caption;
    TColorItem* item = c.Colors().Add();
    item->Caption = caption;
    item->Color = static_cast<TColor>(caption.size() * 0x10101);
    from = to + 1;
  }
  s.SetColumns(1 + data[0] % 4);
  s.SetSelectorType((data[0] & 4) ? stColor : stImage);
  s.UpdateLayout();
  const int n = s.Items().Count();
  for (std::size_t i = 0; i + 1 < actions.size(); i += 2) {
    const auto op = static_cast<std::uint8_t>(actions[i]);
    const auto arg = static_cast<std::uint8_t>(actions[i + 1]);
    std::string prefix(1, static_cast<char>(arg));
    if (i + 2 < actions.size()) prefix.push_back(actions[i + 2]);
    switch (op % 10) {
      case 0: s.LookupItem(prefix); break;
      case 1: s.SelectNext(); break;
      case 2: s.HotPrevious(); break;
      case 3: s.SetItemIndex(static_cast<int>(arg) - 5); break;  // also beyond the items
      case 4:
        d.Perform(WM_KEYDOWN, arg, 0);
        d.Perform(WM_CHAR, arg, 0);
        d.Perform(WM_KEYUP, arg, 0);
        break;
      case 5: (arg & 1) ? d.PopupWheelDown() : d.PopupWheelUp(); break;
      case 6: c.Perform(WM_KEYDOWN, arg, 0); break;
      case 7: (arg & 1) ? c.PopupWheelDown() : c.PopupWheelUp(); break;
      case 8:
        if (arg & 1) d.CloseDropDown(arg & 2);
        else d.OpenDropDown();
        break;
      case 9:
        if (arg & 1) c.CloseDropDown(arg & 2);
        else c.OpenDropDown();
        break;
    }
    Check(d.ItemIndex() >= -1 && d.ItemIndex() < d.Items().Count());
    Check(c.ItemIndex() >= -1 && c.ItemIndex() < c.Colors().Count());
    Check(s.GetHotItem() >= -1 && s.GetHotItem() < n);
  }
  d.CloseDropDown(true);
  c.CloseDropDown(true);
  AdvanceTickClock(600);
  Application->ProcessMessages();
  Check(d.LookupText().empty() && c.LookupText().empty());
  return 0;
}
