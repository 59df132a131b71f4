// Binary workbook files are read in a child process, which sends the sheets back as a snapshot;
// the parent trusts none of it. Random bytes as that answer: the decoder refuses them with
// EWorkbookError or the reader answers every question the import asks from them, never a crash,
// a read past the bytes or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/os/workbook/xls_reader.h"
#include "platform/os/workbook/xls_snapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    TXlsReader book(DecodeXlsSnapshot(std::string_view(reinterpret_cast<const char*>(data), size)));
    for (int s = 1; s <= book.SheetCount() && s <= 4; ++s) {
      book.SheetName(s);
      book.UsedRangeAddress(s);
      const int rows = book.UsedRangeRows(s), cols = book.UsedRangeColumns(s);
      if (std::uint64_t(rows) * std::uint64_t(cols) <= 4096) book.RangeValues(s, 1, 1, rows, cols);
      book.RangeValues(s, 2, 2, 3, 3);
      book.CellText(s, 1, 1);
      book.CellText(s, rows, cols);
    }
    book.Close();
  } catch (const EWorkbookError&) {
    // A damaged answer, or a sheet whose values were not read.
  }
  return 0;
}
