// Cell streams and text streams from outside (dropped or pasted by other programs, or damaged):
// random bytes loaded as a cell stream at a cell, as a whole-grid load, and as a text stream.
// The load raises the stream's errors or loads; it never crashes, reads past its data or grows
// the grid past the size caps.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "support/data_grid_stage.h"
#include "support/offscreen_app.h"
#include "platform/base/exception.h"
#include "platform/base/streams.h"
#include "platform/gui/forms.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/string_grid.h"

namespace {

struct Stage : DataGridStage {
  Stage() {
    grid->SetOptions(grid->Options() | goEditing);
    Data().MaxLoadCols = 64;
    Data().MaxLoadRows = 4000;
    Data().MaxLoadCells = 40000;
  }
};

void Reset(TQvStringGrid& G) {
  GridDataFeatures(G)->ClearGrid();
  G.SetColCount(5);
  G.SetRowCount(5);
  G.Multilinecells = false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartOffscreenApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Stage stage;
  TQvStringGrid& g = *stage.grid;
  TGridDataFeatures& f = *GridDataFeatures(g);
  if (size < 1) return 0;
  const int mode = data[0] % 3;
  TMemoryStream s;
  if (size > 1) s.WriteBuffer(data + 1, std::int64_t(size - 1));
  s.SetPosition(0);
  Reset(g);
  try {
    switch (mode) {
      case 0: f.LoadCellsFromStream(s, 1, 1); break;
      case 1: f.LoadCellsFromStream(TPoint{0, 0}, s); break;
      default:
        g.Multilinecells = (data[0] & 4) != 0;
        f.LoadFromTextStream(s);
        break;
    }
  } catch (const Exception&) {
    // The load's own errors: the grid keeps what was loaded before.
  }
  if (g.ColCount() > 64 + 1 || g.RowCount() > 4000 + 1) __builtin_trap();
  return 0;
}
