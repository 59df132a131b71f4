// The workbook reader of .xls files (see workbook_reader.h).
#pragma once

#include <string>

#include "platform/os/workbook/workbook_reader.h"

class TXlsReader : public TWorkbookReader {
public:
  // Raises EWorkbookError when the file is no readable workbook.
  explicit TXlsReader(const std::string& Path);
  ~TXlsReader() override;
  int SheetCount() override;
  std::string SheetName(int Sheet) override;
  int ActiveSheet() override { return 1; }
  std::string UsedRangeAddress(int Sheet) override;
  int UsedRangeRows(int Sheet) override;
  int UsedRangeColumns(int Sheet) override;
  std::vector<std::vector<std::optional<std::string>>> RangeValues(int Sheet, int Row1, int Col1, int Row2,
                                                                    int Col2) override;
  std::optional<std::string> CellText(int Sheet, int Row, int Col) override;
  void Close() override;

private:
  void Select(int Sheet);
  void Dimensions(int Sheet, int& Rows, int& Cols);
  std::optional<std::string> ValueAt(int Row, int Col);
  const void* handle_ = nullptr;
  int sheetCount_ = 0;
};
