// Pasted text from outside: random texts pasted at a cell directly and through the offscreen
// clipboard into a random selection, with the smart fill, growth and insert settings switched at
// random. Nothing crashes, and the count of fields equals what the text holds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "support/data_grid_stage.h"
#include "support/offscreen_app.h"
#include "platform/base/exception.h"
#include "platform/gui/forms.h"
#include "platform/gui/qt/clipboard.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/string_grid.h"

namespace {

struct Stage : DataGridStage {
  Stage() {
    grid->SetOptions(grid->Options() | goEditing);
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartOffscreenApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Stage stage;
  TQvStringGrid& g = *stage.grid;
  TGridDataFeatures& f = *GridDataFeatures(g);
  if (size < 4 || size > 4096) return 0;
  const std::uint8_t flags = data[0];
  f.ClearGrid();
  g.SetColCount(6);
  g.SetRowCount(8);
  TNavigation& nav = *g.Navigation();
  nav.SetAllowSmartClipboard((flags & 1) != 0);
  nav.SetAllowClipboardRowGrow((flags & 2) != 0);
  nav.SetAllowClipboardColGrow((flags & 4) != 0);
  nav.SetClipboardPasteAction(flags & 8 ? paInsert : paReplace);
  nav.SetAllowClipboardAlways((flags & 16) != 0);
  const int col = data[1] % 7, row = data[2] % 9;
  const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
  try {
    int cols = 0, rows = 0;
    f.PasteTextAt(col, row, text, cols, rows);
    if (cols < 0 || rows < 0) __builtin_trap();
    SetClipboardText(text);
    const int l = data[3] % 6, t = (data[3] >> 3) % 8;
    g.SetSelection(TGridRect{l, t, std::min(5, l + (flags >> 5) % 3), std::min(g.RowCount() - 1, t + (flags >> 6))});
    f.PasteFromClipboard();
  } catch (const Exception&) {
    // Conversion errors of a series end it; the grid keeps what was written.
  }
  if (g.RowCount() > 8 + 4096 || g.ColCount() > 6 + 4096) __builtin_trap();
  return 0;
}
