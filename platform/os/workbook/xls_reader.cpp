// The .xls reader over FreeXL: the binary workbook's sheets, their sizes and cell values. The
// format keeps no active tab that FreeXL reports: the first sheet is the active one.
#include <freexl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/base/textconv.h"
#include "platform/os/workbook/workbook_values.h"
#include "platform/os/workbook/xls_reader.h"

TXlsReader::TXlsReader(const std::string& Path) {
  const void* handle = nullptr;
  if (freexl_open(Path.c_str(), &handle) != FREEXL_OK) {
    if (handle) freexl_close(handle);
    throw EWorkbookError("Damaged workbook");
  }
  handle_ = handle;
  unsigned int count = 0;
  if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0) {
    Close();
    throw EWorkbookError("Workbook without sheets");
  }
  sheetCount_ = int(std::min(count, 65535u));
}

TXlsReader::~TXlsReader() { Close(); }

void TXlsReader::Close() {
  if (handle_) freexl_close(handle_);
  handle_ = nullptr;
}

void TXlsReader::Select(int Sheet) {
  if (!handle_) throw EWorkbookError("Workbook closed");
  if (Sheet < 1 || Sheet > sheetCount_) throw EWorkbookError("No sheet " + std::to_string(Sheet));
  if (freexl_select_active_worksheet(handle_, static_cast<unsigned short>(Sheet - 1)) != FREEXL_OK)
    throw EWorkbookError("Damaged workbook");
}

int TXlsReader::SheetCount() { return sheetCount_; }

std::string TXlsReader::SheetName(int Sheet) {
  if (!handle_ || Sheet < 1 || Sheet > sheetCount_) throw EWorkbookError("No sheet " + std::to_string(Sheet));
  const char* name = nullptr;
  if (freexl_get_worksheet_name(handle_, static_cast<unsigned short>(Sheet - 1), &name) != FREEXL_OK || !name)
    return std::string();
  return Utf8ToCp1252(name);
}

void TXlsReader::Dimensions(int Sheet, int& Rows, int& Cols) {
  Select(Sheet);
  unsigned int rows = 0;
  unsigned short cols = 0;
  if (freexl_worksheet_dimensions(handle_, &rows, &cols) != FREEXL_OK) throw EWorkbookError("Damaged workbook");
  Rows = int(std::min(rows, 1048576u));
  Cols = cols;
}

std::string TXlsReader::UsedRangeAddress(int Sheet) {
  int rows = 0, cols = 0;
  Dimensions(Sheet, rows, cols);
  if (rows <= 1 && cols <= 1) return "$A$1";
  return "$A$1:$" + ColumnLetters(std::max(cols, 1)) + "$" + std::to_string(std::max(rows, 1));
}

int TXlsReader::UsedRangeRows(int Sheet) {
  int rows = 0, cols = 0;
  Dimensions(Sheet, rows, cols);
  return std::max(rows, 1);
}

int TXlsReader::UsedRangeColumns(int Sheet) {
  int rows = 0, cols = 0;
  Dimensions(Sheet, rows, cols);
  return std::max(cols, 1);
}

std::optional<std::string> TXlsReader::ValueAt(int Row, int Col) {
  FreeXL_CellValue v{};
  if (freexl_get_cell_value(handle_, static_cast<unsigned int>(Row - 1), static_cast<unsigned short>(Col - 1), &v) !=
      FREEXL_OK)
    return std::string();
  switch (v.type) {
    case FREEXL_CELL_INT: return std::to_string(v.value.int_value);
    case FREEXL_CELL_DOUBLE: return WorkbookNumberText(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return Utf8ToCp1252(v.value.text_value ? v.value.text_value : "");
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
      double serial = 0;
      const std::string text = v.value.text_value ? v.value.text_value : "";
      return IsoDateToSerial(text, serial) ? WorkbookDateText(serial) : text;
    }
    default: return std::string();
  }
}

std::vector<std::vector<std::optional<std::string>>> TXlsReader::RangeValues(int Sheet, int Row1, int Col1, int Row2,
                                                                              int Col2) {
  if (Row1 < 1 || Col1 < 1 || Row2 < Row1 || Col2 < Col1) throw EWorkbookError("Invalid range");
  if (std::uint64_t(Row2 - Row1 + 1) * std::uint64_t(Col2 - Col1 + 1) > kMaxRangeCells)
    throw EWorkbookError("Range too large");
  Select(Sheet);
  std::vector<std::vector<std::optional<std::string>>> out(std::size_t(Row2 - Row1 + 1));
  for (int r = Row1; r <= Row2; ++r)
    for (int c = Col1; c <= Col2; ++c) out[std::size_t(r - Row1)].push_back(ValueAt(r, c));
  return out;
}

std::optional<std::string> TXlsReader::CellText(int Sheet, int Row, int Col) {
  Select(Sheet);
  return ValueAt(Row, Col);
}
