// The .xls reader: FreeXL reads the file in a child process; the parent answers from the
// snapshot the child sent. The format keeps no active tab that FreeXL reports: the first sheet
// is the active one.
#include <freexl.h>

#include <algorithm>
#include <tuple>

#include "platform/base/textconv.h"
#include "platform/os/workbook/child_process.h"
#include "platform/os/workbook/workbook_values.h"
#include "platform/os/workbook/xls_reader.h"

namespace {

// The FreeXL handle of one read, closed on every way out.
class TFreeXLBook {
public:
  // A constructor that throws does not run the destructor, so a handle left by a failed open is
  // closed here by hand.
  explicit TFreeXLBook(const std::string& Path) {
    if (freexl_open(Path.c_str(), &handle_) != FREEXL_OK) {
      Close();
      throw EWorkbookError("Damaged workbook");
    }
  }
  ~TFreeXLBook() { Close(); }
  TFreeXLBook(const TFreeXLBook&) = delete;
  TFreeXLBook& operator=(const TFreeXLBook&) = delete;
  const void* Handle() const { return handle_; }

private:
  void Close() {
    if (handle_) freexl_close(handle_);
    handle_ = nullptr;
  }
  const void* handle_ = nullptr;
};

// Turns one FreeXL value into text. Dates arrive as ISO texts and go through a serial to get the
// locale's form; one that does not parse is kept as it came. Types not listed give an empty text,
// which ReadSheet leaves out of the snapshot.
std::string CellValueText(const FreeXL_CellValue& V) {
  switch (V.type) {
    case FREEXL_CELL_INT: return std::to_string(V.value.int_value);
    case FREEXL_CELL_DOUBLE: return WorkbookNumberText(V.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return Utf8ToCp1252(V.value.text_value ? V.value.text_value : "");
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
      double serial = 0;
      const std::string text = V.value.text_value ? V.value.text_value : "";
      return IsoDateToSerial(text, serial) ? WorkbookDateText(serial) : text;
    }
    default: return std::string();
  }
}

// One sheet: its name, size and, within the budget of cells left, its non-empty texts.
TXlsSheet ReadSheet(const void* Handle, unsigned short Index, std::uint64_t& Budget) {
  TXlsSheet sheet;
  const char* name = nullptr;
  if (freexl_get_worksheet_name(Handle, Index, &name) == FREEXL_OK && name) sheet.Name = Utf8ToCp1252(name);
  unsigned int rows = 0;
  unsigned short cols = 0;
  // FreeXL answers sizes and cell values for the selected sheet, so the selection has to come
  // before the dimensions and the cell loop.
  if (freexl_select_active_worksheet(Handle, Index) != FREEXL_OK ||
      freexl_worksheet_dimensions(Handle, &rows, &cols) != FREEXL_OK)
    throw EWorkbookError("Damaged workbook");
  // Clamped because the decoder in the parent refuses a sheet above this limit. Cols needs no
  // clamp: an unsigned short stays below kXlsMaxCols.
  sheet.Rows = std::min(rows, kXlsMaxRows);
  sheet.Cols = cols;
  const std::uint64_t cells = std::uint64_t(sheet.Rows) * sheet.Cols;
  // The budget counts grid positions, not filled cells, and is shared by the whole workbook. A
  // sheet that does not fit keeps its name and size but no cells and takes nothing from the
  // budget, so a smaller sheet after it can still be read.
  sheet.CellsRead = cells <= Budget;
  if (!sheet.CellsRead) return sheet;
  Budget -= cells;
  for (std::uint32_t r = 0; r < sheet.Rows; ++r)
    for (std::uint32_t c = 0; c < sheet.Cols; ++c) {
      FreeXL_CellValue v{};
      // A cell that cannot be read is skipped and so looks empty to the parent; it does not fail
      // the sheet.
      if (freexl_get_cell_value(Handle, r, static_cast<unsigned short>(c), &v) != FREEXL_OK) continue;
      std::string text = CellValueText(v);
      // Row-by-row order with 1-based positions gives the sorted, duplicate-free list that the
      // decoder checks and the binary searches rely on.
      if (!text.empty()) sheet.Cells.push_back(TXlsCell{r + 1, c + 1, std::move(text)});
    }
  return sheet;
}

}  // namespace

// Opens the book, then reads its sheets in order with one common cell budget. An exception from
// here travels to the parent as text through RunInChildProcess.
TXlsSnapshot ReadXlsWithLibrary(const std::string& Path) {
  TFreeXLBook book(Path);
  unsigned int count = 0;
  if (freexl_get_info(book.Handle(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0)
    throw EWorkbookError("Workbook without sheets");
  TXlsSnapshot snapshot;
  std::uint64_t budget = TWorkbookReader::kMaxRangeCells;
  // The cap keeps the index within FreeXL's unsigned short and the sheet count within what
  // DecodeXlsSnapshot accepts.
  for (unsigned int i = 0; i < std::min(count, 65535u); ++i)
    snapshot.Sheets.push_back(ReadSheet(book.Handle(), static_cast<unsigned short>(i), budget));
  return snapshot;
}

TXlsReader::TXlsReader(const std::string& Path) {
  // Blocks until the child has answered or failed. Capturing Path by reference works because the
  // fork gives the child its own copy of this stack.
  const std::string answer = RunInChildProcess([&] { return EncodeXlsSnapshot(ReadXlsWithLibrary(Path)); },
                                               kReadTimeoutMs, kMaxPartBytes);
  book_ = DecodeXlsSnapshot(answer);
}

// The common gate for the per-sheet questions: it refuses a closed reader and a number outside 1
// to the sheet count. SheetCount does not pass through it and still answers after Close.
const TXlsSheet& TXlsReader::Sheet(int Sheet) const {
  if (closed_) throw EWorkbookError("Workbook closed");
  if (Sheet < 1 || Sheet > int(book_.Sheets.size())) throw EWorkbookError("No sheet " + std::to_string(Sheet));
  return book_.Sheets[std::size_t(Sheet - 1)];
}

int TXlsReader::SheetCount() { return int(book_.Sheets.size()); }

std::string TXlsReader::SheetName(int Sheet) { return this->Sheet(Sheet).Name; }

// The range starts at A1 whatever the first filled cell is. 10 rows and 4 columns give
// "$A$1:$D$10"; a size of zero counts as one.
std::string TXlsReader::UsedRangeAddress(int Sheet) {
  const TXlsSheet& s = this->Sheet(Sheet);
  if (s.Rows <= 1 && s.Cols <= 1) return "$A$1";
  return "$A$1:$" + ColumnLetters(int(std::max(s.Cols, 1u))) + "$" + std::to_string(std::max(s.Rows, 1u));
}

int TXlsReader::UsedRangeRows(int Sheet) { return int(std::max(this->Sheet(Sheet).Rows, 1u)); }

int TXlsReader::UsedRangeColumns(int Sheet) { return int(std::max(this->Sheet(Sheet).Cols, 1u)); }

std::vector<std::vector<std::optional<std::string>>> TXlsReader::RangeValues(int Sheet, int Row1, int Col1, int Row2,
                                                                              int Col2) {
  if (Row1 < 1 || Col1 < 1 || Row2 < Row1 || Col2 < Col1) throw EWorkbookError("Invalid range");
  // Widened to 64 bits before multiplying, as the product of two int sizes can exceed int. The
  // check comes before the result is allocated.
  if (std::uint64_t(Row2 - Row1 + 1) * std::uint64_t(Col2 - Col1 + 1) > kMaxRangeCells)
    throw EWorkbookError("Range too large");
  const TXlsSheet& s = this->Sheet(Sheet);
  // Without this check a sheet skipped for its size would read as a block of empty cells.
  if (!s.CellsRead) throw EWorkbookError("Range too large");
  std::vector<std::vector<std::optional<std::string>>> out(
      std::size_t(Row2 - Row1 + 1), std::vector<std::optional<std::string>>(std::size_t(Col2 - Col1 + 1), std::string()));
  // Cells are sorted by row, so the search jumps to the first one at or after Row1 and the loop
  // ends after Row2. Columns are filtered cell by cell, and positions without a cell keep the
  // empty text they were filled with.
  const auto first = std::lower_bound(s.Cells.begin(), s.Cells.end(), std::uint32_t(Row1),
                                      [](const TXlsCell& C, std::uint32_t Row) { return C.Row < Row; });
  for (auto it = first; it != s.Cells.end() && it->Row <= std::uint32_t(Row2); ++it)
    if (it->Col >= std::uint32_t(Col1) && it->Col <= std::uint32_t(Col2))
      out[it->Row - std::uint32_t(Row1)][it->Col - std::uint32_t(Col1)] = it->Text;
  return out;
}

std::optional<std::string> TXlsReader::CellText(int Sheet, int Row, int Col) {
  const TXlsSheet& s = this->Sheet(Sheet);
  if (Row < 1 || Col < 1) return std::string();
  // Compares row and column together, in the order of the snapshot. The search gives the first
  // cell not before the wanted one, so an exact match has to be tested afterwards.
  const auto at = std::lower_bound(s.Cells.begin(), s.Cells.end(), std::make_tuple(std::uint32_t(Row), std::uint32_t(Col)),
                                   [](const TXlsCell& C, const std::tuple<std::uint32_t, std::uint32_t>& Key) {
                                     return std::tie(C.Row, C.Col) < Key;
                                   });
  if (at != s.Cells.end() && at->Row == std::uint32_t(Row) && at->Col == std::uint32_t(Col)) return at->Text;
  return std::string();
}
