// Spreadsheet import: the active or a named worksheet of a workbook file, read by the platform's
// workbook reader, lands in the grid from its first cell.
#include <algorithm>
#include <cctype>

#include "platform/base/streams.h"
#include "platform/gui/forms.h"
#include "platform/gui/qt/input_codes.h"
#include "platform/os/workbook/workbook_reader.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/data/grid_workbook.h"
#include "ui/grid/string_grid.h"
#include "platform/base/sysutils.h"

namespace {

// The column letters (one to three) and the row digits of one corner, "$" marks ignored; -1
// where a part is missing or malformed.
void ParseCorner(const std::string& Text, int& Col, int& Row) {
  std::string letters, digits;
  std::size_t i = 0;
  while (i < Text.size() && Text[i] == '$') ++i;
  while (i < Text.size() && std::isalpha(static_cast<unsigned char>(Text[i])))
    letters += UpCase(Text[i++]);
  while (i < Text.size() && Text[i] == '$') ++i;
  while (i < Text.size() && std::isdigit(static_cast<unsigned char>(Text[i]))) digits += Text[i++];
  Col = letters.empty() ? -1 : ColumnOfLetters(letters);
  if (Col == 0) Col = -1;
  Row = -1;
  if (i == Text.size() && !digits.empty() && digits.size() <= 7) Row = std::stoi(digits);
  if (i != Text.size()) Col = -1;
}

}  // namespace

TWorkbookRange ParseWorkbookAddress(const std::string& Address) {
  TWorkbookRange r;
  const std::size_t colon = Address.find(':');
  if (colon == std::string::npos) {
    if (Address.find('$') == std::string::npos) {
      r.Col1 = r.Row1 = 1;
    } else {
      ParseCorner(Address, r.Col1, r.Row1);
    }
    r.Col2 = r.Col1;
    r.Row2 = r.Row1;
    return r;
  }
  const std::string first = Address.substr(0, colon), second = Address.substr(colon + 1);
  ParseCorner(first, r.Col1, r.Row1);
  ParseCorner(second, r.Col2, r.Row2);
  if (first.find('$') == std::string::npos && r.Col1 < 0 && r.Col2 < 0) {
    // Whole rows ("2:5"): the columns of the old sheet width.
    r.Col1 = 1;
    r.Col2 = 256;
  }
  return r;
}

void TGridDataFeatures::ImportWorkbook(const std::string& FileName) { ImportWorksheet(FileName, std::string()); }

void TGridDataFeatures::ImportWorksheet(const std::string& FileName, const std::string& SheetName) {
  const TCursor cursor = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  std::unique_ptr<TWorkbookReader> book;
  try {
    // A file that cannot be read fails as a file; only one no reader takes lacks its "server".
    { TFileStream file(FileName, fmOpenRead | fmShareDenyNone); }
    book = TWorkbookReader::Open(FileName);
  } catch (...) {
    Screen->SetCursor(cursor);
    throw;
  }
  if (!book) {
    Screen->SetCursor(cursor);
    throw Exception("Excel OLE server not found");
  }
  // The clean-up runs in every case; an error of its own (a handler told of the changed cells)
  // reaches the caller, in place of the import's error when there was one.
  try {
    LoadWorksheet(*book, FindWorksheet(*book, SheetName));
  } catch (...) {
    FinishWorkbookImport(*book, cursor);
    throw;
  }
  FinishWorkbookImport(*book, cursor);
}

int TGridDataFeatures::FindWorksheet(TWorkbookReader& Book, const std::string& SheetName) {
  if (SheetName.empty()) return Book.ActiveSheet();
  for (int i = 1; i <= Book.SheetCount(); ++i)
    if (Book.SheetName(i) == SheetName) return i;
  throw Exception("Excel worksheet " + SheetName + " not found");
}

void TGridDataFeatures::FinishWorkbookImport(TWorkbookReader& Book, TCursor Cursor) {
  Book.Close();
  Screen->SetCursor(Cursor);
  ReportChanged(0, 0, g_.ColCount(), g_.RowCount());
  g_.CalcFooter(-1);
}

void TGridDataFeatures::LoadWorksheet(TWorkbookReader& Book, int Sheet) {
  TQvStringGrid& g = g_;
  TWorkbookRange r = ParseWorkbookAddress(Book.UsedRangeAddress(Sheet));
  if (r.Col1 < 0 || r.Row1 < 0 || r.Col2 < 0 || r.Row2 < 0) {
    r = TWorkbookRange{1, 1, Book.UsedRangeRows(Sheet), Book.UsedRangeColumns(Sheet)};
  }
  if (r.Col2 < r.Col1) std::swap(r.Col1, r.Col2);
  if (r.Row2 < r.Row1) std::swap(r.Row1, r.Row2);
  const int cols = r.Col2 - r.Col1 + 1, rows = r.Row2 - r.Row1 + 1;
  CheckLoadSize(cols, rows);
  const int fixedCols = g.FixedCols(), fixedRows = g.FixedRows();
  g.SetColCount(cols);
  g.SetRowCount(rows);
  if (fixedCols < cols) g.SetFixedCols(fixedCols);
  if (fixedRows < rows) g.SetFixedRows(fixedRows);
  if (cols == 1 && rows == 1) {
    if (std::optional<std::string> v = Book.CellText(Sheet, r.Row1, r.Col1)) g.DoLoadCell(0, 0, *v);
    return;
  }
  auto values = Book.RangeValues(Sheet, r.Row1, r.Col1, r.Row2, r.Col2);
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col) {
      std::optional<std::string>& v = values[std::size_t(row)][std::size_t(col)];
      if (v) g.DoLoadCell(col, row, std::move(*v));
    }
}
