// Reads spreadsheet workbooks without a spreadsheet program: .xlsx files (a ZIP of XML parts,
// streamed sheet by sheet without a document tree) and .xls files (the binary format). It offers
// what a spreadsheet's automation offers an import: the sheets and their names, the active sheet,
// the used range's address and size, a range's values as texts and a single cell's text. Texts
// are Windows-1252 and read as the automation gives them: numbers with the locale's decimal
// separator, dates in the short date format, times in the long time format.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/exception.h"

class EWorkbookError : public Exception {
public:
  using Exception::Exception;
};

class TWorkbookReader {
public:
  // Size caps: a workbook whose parts unpack to more bytes, or a range of more cells, is refused
  // with EWorkbookError (against packed bombs and huge sheets).
  static constexpr std::uint64_t kMaxPartBytes = 1ull << 30;
  static constexpr std::uint64_t kMaxRangeCells = 50'000'000;

  // The reader that takes the file (by its content: a ZIP or a compound document); null when no
  // reader takes it. A file it takes but cannot read raises EWorkbookError.
  static std::unique_ptr<TWorkbookReader> Open(const std::string& FileName);
  // The same over bytes in memory (kept by the reader).
  static std::unique_ptr<TWorkbookReader> OpenBytes(std::string Bytes);
  virtual ~TWorkbookReader() = default;

  // Sheets count from 1.
  virtual int SheetCount() = 0;
  virtual std::string SheetName(int Sheet) = 0;
  virtual int ActiveSheet() = 0;
  // "$B$2:$D$10", "$A$1" for a single cell (and for an empty sheet).
  virtual std::string UsedRangeAddress(int Sheet) = 0;
  virtual int UsedRangeRows(int Sheet) = 0;
  virtual int UsedRangeColumns(int Sheet) = 0;
  // Rows Row1..Row2 of columns Col1..Col2 (1-based): an empty text for an empty cell, nothing
  // for an error cell.
  virtual std::vector<std::vector<std::optional<std::string>>> RangeValues(int Sheet, int Row1, int Col1, int Row2,
                                                                            int Col2) = 0;
  virtual std::optional<std::string> CellText(int Sheet, int Row, int Col) = 0;
  virtual void Close() = 0;
};

// "A".."Z", "AA".. for column 1.. and back (0 for anything else).
std::string ColumnLetters(int Column);
int ColumnOfLetters(const std::string& Letters);
