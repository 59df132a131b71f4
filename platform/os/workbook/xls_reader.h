// The workbook reader of .xls files (see workbook_reader.h). The binary format's library is not
// safe on damaged files, so the file is read in a child process (child_process.h): the child
// reads every sheet and sends a snapshot back (xls_snapshot.h); the reader answers from it.
#pragma once

#include <optional>
#include <string>

#include "platform/os/workbook/workbook_reader.h"
#include "platform/os/workbook/xls_snapshot.h"

class TXlsReader : public TWorkbookReader {
public:
  // How long the child may read a file.
  static constexpr int kReadTimeoutMs = 120'000;

  // Raises EWorkbookError when the file is no readable workbook or its reader failed.
  explicit TXlsReader(const std::string& Path);
  explicit TXlsReader(TXlsSnapshot Snapshot) : book_(std::move(Snapshot)) {}
  int SheetCount() override;
  std::string SheetName(int Sheet) override;
  int ActiveSheet() override { return 1; }
  std::string UsedRangeAddress(int Sheet) override;
  int UsedRangeRows(int Sheet) override;
  int UsedRangeColumns(int Sheet) override;
  std::vector<std::vector<std::optional<std::string>>> RangeValues(int Sheet, int Row1, int Col1, int Row2,
                                                                    int Col2) override;
  std::optional<std::string> CellText(int Sheet, int Row, int Col) override;
  void Close() override { closed_ = true; }

private:
  const TXlsSheet& Sheet(int Sheet) const;
  TXlsSnapshot book_;
  bool closed_ = false;
};

// Reads the file with the binary format's library in this process (the child's work).
TXlsSnapshot ReadXlsWithLibrary(const std::string& Path);
