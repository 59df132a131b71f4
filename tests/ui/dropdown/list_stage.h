// A list drop-down (multi-column or grid) on a shown form with two columns (Name, Code) and one
// item per name (its code the item's number from 1), the edit focused; keys as a keyboard sends
// them and the OnSelect count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/kernel/application.h"

inline void PumpList() {
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
}

template <class Kind>
struct ListStageOf {
  TForm form{nullptr};
  Kind* d;
  int selects = 0;
  explicit ListStageOf(const std::vector<std::string>& Names) : d(new Kind(&form)) {
    form.SetBounds(100, 100, 400, 300);
    d->SetParent(&form);
    d->SetBounds(10, 10, 160, 22);
    for (const char* h : {"Name", "Code"}) d->Columns().Add()->Header = h;
    int n = 0;
    for (const std::string& name : Names) d->Items().AddRow({name, std::to_string(++n)});
    d->RefreshLookupList();
    d->OnSelect = [this](TObject*) { ++selects; };
    form.Show();
    SendKey(&form, VK_SHIFT);  // no modifier left held by an earlier test
    d->SetFocus();
    PumpList();
  }
  // Down, the character (when given), up.
  void Key(std::uint16_t Vk, char Ch = 0) {
    d->Perform(WM_KEYDOWN, Vk, 0);
    if (Ch != 0) d->Perform(WM_CHAR, static_cast<unsigned char>(Ch), 0);
    d->Perform(WM_KEYUP, Vk, 0);
  }
  std::string Selected() const { return d->Text().substr(static_cast<std::size_t>(d->SelStart()), d->SelLength()); }
};
