// CSV files from outside: random bytes imported into the grid, fresh or appended, with random
// line limits and skips and the OEM conversion, now and then behind a byte-order mark (UTF-8,
// UTF-16 LE or BE). The import loads or reports "File is empty"; it never crashes or grows the
// grid past the size caps, and the rows end at the lines imported. Every character of a cell is
// one of the file's characters as its encoding reads them: no cell holds a byte-order mark or
// half of a multi-byte sequence.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include <string>
#include <vector>

#include "support/data_grid_stage.h"
#include "support/offscreen_app.h"
#include "platform/base/exception.h"
#include "platform/base/streams.h"
#include "platform/base/textconv.h"
#include "ui/core/cell_text.h"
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

// The characters of the file as the import reads them: a mark decides, else valid UTF-8 with a
// multi-byte sequence, else Windows-1252.
std::vector<bool> CharactersOf(const std::string& Bytes, bool& Unicode) {
  std::size_t mark = 0;
  const TTextEncoding e = TextEncodingOfMark(Bytes, mark);
  const std::string_view rest = std::string_view(Bytes).substr(mark);
  std::u16string text;
  Unicode = true;
  if (e == TTextEncoding::Utf16LE || e == TTextEncoding::Utf16BE) {
    text = Utf8ToUtf16(Utf16BytesToUtf8(rest, e == TTextEncoding::Utf16BE));
  } else {
    TUtf8Check check;
    check.Feed(rest);
    Unicode = e == TTextEncoding::Utf8 || check.IsUtf8();
    text = Unicode ? Utf8ToUtf16(rest) : Cp1252ToUtf16(rest);
  }
  std::vector<bool> seen(0x10000, false);
  for (char16_t u : text) seen[u] = true;
  return seen;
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
  if (size < 3) return 0;
  const std::uint8_t flags = data[0];
  const int maxRows = flags & 1 ? data[1] % 8 : -1;
  const int skip = flags & 2 ? data[2] % 4 : -1;
  std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
  // Now and then the file starts with a byte-order mark.
  static const char* const kMarks[] = {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
  if ((flags & 128) && data[1] % 4 < 3) text = kMarks[data[1] % 4] + text;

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
  if (g.OemConvert) return 0;
  bool unicode = false;
  const std::vector<bool> seen = CharactersOf(text, unicode);
  // A field that itself starts with the wide cell mark ("|" and a backslash) is wide text to the grid.
  const bool literalWide = text.find("|\\") != std::string::npos;
  for (int r = 0; r < g.RowCount(); ++r)
    for (int c = 0; c < g.GetAllColCount(); ++c) {
      const std::string cell = g.GetPlainCell(c, r);
      if (literalWide && cell.rfind("|\\", 0) == 0) continue;
      for (char16_t u : DecodeWideCellText(cell))
        if ((unicode && u == 0xFEFF) || (u >= 0x80 && !seen[u])) __builtin_trap();
    }
  return 0;
}
