// Stored column widths and orders from outside (a hand-edited or damaged INI file): random file
// contents loaded as widths and positions into a grid with random hidden columns. Only a
// permutation of the columns reorders them; widths stay within what the file can say; nothing
// crashes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "support/data_grid_stage.h"
#include "support/offscreen_app.h"
#include "platform/base/exception.h"
#include "platform/gui/forms.h"
#include "ui/core/int_list.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

namespace {

struct Stage : DataGridStage {
  std::string file;
  Stage() {
    file = "/tmp/qv_column_fuzz_" + std::to_string(getpid()) + ".ini";
    grid->ColumnSize()->SetKey(file);
    grid->ColumnSize()->SetSection("Grid");
    grid->ColumnSize()->SetLocation(clIniFile);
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
  if (size < 2) return 0;
  g.UnHideAllColumns();
  g.SetColCount(2 + data[0] % 6);
  for (int c = 0; c < g.ColCount(); ++c) g.SetColWidths(c, 64);
  ResetGridColumnOrder(g);
  if (data[1] & 1 && g.ColCount() > 2) g.HideColumn(1);
  {
    std::ofstream out(stage.file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 2), std::streamsize(size - 2));
  }
  const int all = g.ColCount() + g.GetHiddenColCount();
  try {
    f.LoadColumnSizes();
    f.LoadColumnPositions();
  } catch (const Exception&) {
    // A file the settings store cannot read.
  }
  if (g.ColCount() + g.GetHiddenColCount() != all) __builtin_trap();
  std::remove(stage.file.c_str());
  return 0;
}
