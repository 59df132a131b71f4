// The workbook reader of .xlsx files (see workbook_reader.h).
#pragma once

#include <string>
#include <vector>

#include "platform/os/workbook/workbook_reader.h"

struct TXmlSink;
struct TXmlHandlers;
class TSheetXml;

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
  friend class TSheetXml;
  struct TRange {
    int Row1, Col1, Row2, Col2;
  };
  // A cell's value as the sheet gives it: its type attribute, its style, its value and inline text.
  enum class TCellType : char { Number, Shared, Formula, Inline, Bool, Error, Date };
  struct TKeptCell {
    int Row, Col;
    std::optional<std::string> Value;
  };
  struct TSheet {
    std::string Name;
    std::string Part;
    TRange Range{0, 0, 0, 0};
    // A sheet without a dimension is read whole to find its range; the values of that read are
    // kept for the range read that follows (consumed by it).
    std::vector<TKeptCell> Kept;
    bool HasKept = false;
  };
  // What a scan of a sheet's cells does with what it finds.
  struct TCellSink {
    virtual ~TCellSink() = default;
    // The sheet's dimension; true ends the scan.
    virtual bool Dimension(const TRange&) { return false; }
    virtual void Cell(int Row, int Col, std::optional<std::string> Value) = 0;
  };
  bool ParsePart(const std::string& Name, TXmlSink& H);
  void ScanSheet(const TSheet& Sheet, TCellSink& Sink);
  void ReadWorkbookParts();
  void ReadSharedStrings();
  void ReadStyles();
  const TSheet& SheetAt(int Sheet) const;
  TSheet& SheetAt(int Sheet);
  TRange UsedRange(int Sheet);
  std::optional<std::string> CellValueText(TCellType Type, int Style, const std::string& Value,
                                           const std::string& Inline) const;
  std::string bytes_;
  void* zip_ = nullptr;
  std::vector<TSheet> sheets_;
  std::vector<std::string> strings_;
  std::vector<bool> dateStyles_;
  int activeTab_ = 0;
};
