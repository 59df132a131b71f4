// The workbook reader of .xlsx files (see workbook_reader.h).
#pragma once

#include <string>
#include <vector>

#include "platform/os/workbook/workbook_reader.h"

struct TXmlHandlers;

class TXlsxReader : public TWorkbookReader {
public:
  // Raises EWorkbookError when the bytes are no readable workbook.
  explicit TXlsxReader(std::string Bytes);
  ~TXlsxReader() override;
  int SheetCount() override;
  std::string SheetName(int Sheet) override;
  int ActiveSheet() override;
  std::string UsedRangeAddress(int Sheet) override;
  int UsedRangeRows(int Sheet) override;
  int UsedRangeColumns(int Sheet) override;
  std::vector<std::vector<std::optional<std::string>>> RangeValues(int Sheet, int Row1, int Col1, int Row2,
                                                                    int Col2) override;
  std::optional<std::string> CellText(int Sheet, int Row, int Col) override;
  void Close() override;

private:
  struct TRange {
    int Row1, Col1, Row2, Col2;
  };
  struct TSheet {
    std::string Name;
    std::string Part;
    TRange Range{0, 0, 0, 0};
  };
  bool ParsePart(const std::string& Name, TXmlHandlers& H);
  void ReadWorkbookParts();
  void ReadSharedStrings();
  void ReadStyles();
  const TSheet& SheetAt(int Sheet) const;
  TRange UsedRange(int Sheet);
  std::optional<std::string> CellValueText(const std::string& Type, int Style, const std::string& Value,
                                           const std::string& Inline) const;
  std::string bytes_;
  void* zip_ = nullptr;
  std::vector<TSheet> sheets_;
  std::vector<std::string> strings_;
  std::vector<bool> dateStyles_;
  int activeTab_ = 0;
};
