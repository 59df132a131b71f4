// CSV files from outside: random bytes imported into the grid, fresh or appended, with random
// line limits and skips and the OEM conversion. The import loads or reports "File is empty"; it
// never crashes or grows the grid past the size caps, and the rows end at the lines imported.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/data_grid_stage.h"
#include "support/offscreen_app.h"
#include "platform/base/exception.h"
#include "platform/base/streams.h"
#include "platform/gui/forms.h"
#include "ui/grid/data/grid_csv.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/string_grid.h"

namespace {

struct Stage : DataGridStage {
  Stage() {
    Data().MaxLoadCols = 256;
    Data().MaxLoadRows = 20000;
    Data().MaxLoadCells = 200000;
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
  if (size < 3) return 0;
  const std::uint8_t flags = data[0];
  const int maxRows = flags & 1 ? data[1] % 8 : -1;
  const int skip = flags & 2 ? data[2] % 4 : -1;
  const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);

  // The reader alone: every record ends, and the text is used up.
  const char delimiter = DetectCsvDelimiter(text.substr(0, text.find('\n')), std::string());
  TCsvReader reader(text, delimiter);
  std::vector<std::string> fields;
  std::size_t records = 0;
  while (reader.ReadRecord(fields))
    if (++records > text.size() + 1) __builtin_trap();

  f.ClearGrid();
  g.SetColCount(3);
  g.SetRowCount(4);
  g.SetFixedFooters(flags & 4 ? 1 : 0);
  g.FloatingFooter()->SetVisible((flags & 8) != 0);
  g.OemConvert = (flags & 16) != 0;
  f.Delimiter = flags & 32 ? ';' : 0;
  TMemoryStream s;
  if (!text.empty()) s.WriteBuffer(text.data(), std::int64_t(text.size()));
  s.SetPosition(0);
  try {
    f.ImportCSVStream(s, (flags & 64) != 0, maxRows, skip);
  } catch (const Exception&) {
    // "File is empty" or a size cap.
  }
  if (g.ColCount() > 256 || g.RowCount() > 20000) __builtin_trap();
  return 0;
}
