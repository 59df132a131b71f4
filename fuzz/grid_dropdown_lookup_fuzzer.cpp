// Item texts and typed keys are outside input: random items and keys (Backspace, punctuation,
// Enter, Esc, navigation) into the grid drop-down in both styles and lookup methods and into the
// multi-column drop-down, with their pop-ups open and closed. Nothing may crash or hang, and
// ItemIndex stays in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "support/offscreen_app.h"
#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "ui/dropdown/grid_dropdown.h"
#include "ui/dropdown/multicolumn_dropdown.h"
#include "ui/grid/data/grid_data.h"

namespace {

struct Stage {
  std::unique_ptr<TForm> form;
  TCustomQvGridDropDown* grid = nullptr;
  TQvMultiColumnDropDown* list = nullptr;
  Stage() {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    grid = new TCustomQvGridDropDown(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(10, 10, 150, 22);
    list = new TQvMultiColumnDropDown(form.get());
    list->SetParent(form.get());
    list->SetBounds(10, 50, 150, 22);
    for (int i = 0; i < 2; ++i) {
      grid->Columns().Add()->Header = "C" + std::to_string(i);
      list->Columns().Add()->Header = "C" + std::to_string(i);
    }
    form->Show();
  }
};

void Check(bool Holds) {
  if (!Holds) std::abort();
}

// A key as the keyboard sends it: down, its character, up.
void Key(TWinControl& Target, std::uint8_t Vk, std::uint8_t Ch) {
  Target.Perform(WM_KEYDOWN, Vk, 0);
  if (Ch != 0) Target.Perform(WM_CHAR, Ch, 0);
  Target.Perform(WM_KEYUP, Vk, 0);
}

// Keys worth trying: Backspace, Tab, Enter, Esc, the navigation keys, Delete, letters.
constexpr std::uint8_t kKeys[] = {8, 9, 13, 27, 33, 34, 35, 36, 37, 38, 39, 40, 46, 'A', 'B', 'Z'};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartOffscreenApplication(argc, argv);
  RegisterGridDataWithGrid();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Kept for the whole run (the pop-up windows must not outlive the window registry at exit).
  static Stage* stage = new Stage;
  if (size < 2) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t end = std::min(text.find('\xFF'), std::size_t{400});
  const std::string items = text.substr(0, end);
  const std::string actions = end < text.size() ? text.substr(end + 1, 200) : std::string();
  TCustomQvGridDropDown& g = *stage->grid;
  TQvMultiColumnDropDown& m = *stage->list;
  g.CloseDropDown(true);
  m.CloseDropDown(true);
  g.Items().Clear();
  m.Items().Clear();
  g.SetItemIndex(-1);
  m.SetItemIndex(-1);
  g.SetStyle((data[0] & 1) ? dsDropDownList : dsDropDown);
  g.LookupMethod = (data[0] & 2) ? lmNarrowDown : lmLookup;
  g.CaseSensitive = (data[0] & 4) != 0;
  g.LookupColumn = (data[0] >> 3) % 3;  // 2: past the columns
  m.LookupIncr = (data[0] & 32) != 0;
  m.SetLookupColumn((data[0] >> 6) % 3);
  std::size_t from = 0;
  while (from <= items.size()) {
    std::size_t to = items.find('\xFE', from);
    if (to == std::string::npos) to = items.size();
    const std::string item = items.substr(from, to - from);
    const std::size_t tab = item.find('\t');
    const std::string first = item.substr(0, tab);
    const std::string second = tab == std::string::npos ? std::string() : item.substr(tab + 1);
    g.Items().AddRow({first, second});
    m.Items().AddRow({first, second});
    from = to + 1;
  }
  g.RefreshLookupList();
  m.RefreshLookupList();
  g.SetPlainText("");
  m.SetPlainText("");
  for (std::size_t i = 0; i + 1 < actions.size(); i += 2) {
    const auto op = static_cast<std::uint8_t>(actions[i]);
    const auto arg = static_cast<std::uint8_t>(actions[i + 1]);
    const std::uint8_t vk = kKeys[arg % sizeof kKeys];
    switch (op % 8) {
      case 0: Key(g, 0, arg); break;  // a typed character, punctuation included
      case 1: Key(g, vk, vk == 8 || vk == 13 || vk == 27 ? vk : 0); break;
      case 2: Key(m, 0, arg); break;
      case 3: Key(m, vk, vk == 8 || vk == 13 || vk == 27 ? vk : 0); break;
      case 4:
        if (arg & 1) g.CloseDropDown(arg & 2);
        else g.OpenDropDown();
        break;
      case 5:
        if (arg & 1) m.CloseDropDown(arg & 2);
        else m.OpenDropDown();
        break;
      case 6:
        // Into the open grids, as typed there.
        if (g.GetGrid() != nullptr && g.GetGrid()->OnKeyPress) {
          char ch = static_cast<char>(arg);
          g.GetGrid()->OnKeyPress(g.GetGrid(), ch);
        }
        if (m.ListGrid() != nullptr && m.DroppedDown()) m.PopupSearch(static_cast<char>(arg));
        break;
      case 7:
        g.SetItemIndex(static_cast<int>(arg % 16) - 2);  // also beyond the items
        m.SetItemIndex(static_cast<int>(arg % 16) - 2);
        break;
    }
    Check(g.ItemIndex() >= -1 && g.ItemIndex() < g.ItemCount());
    Check(m.ItemIndex() >= -1 && m.ItemIndex() < m.Items().Count());
  }
  g.CloseDropDown(true);
  m.CloseDropDown(true);
  Application->ProcessMessages();
  Check(g.ItemIndex() >= -1 && g.ItemIndex() < g.ItemCount());
  return 0;
}
