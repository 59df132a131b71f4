// What the .xls reader's child process sends back: every sheet with its name, its size and the
// texts of its non-empty cells. The parent trusts none of it: the decoder checks every count,
// length and cell position against the bytes and the sheet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TXlsCell {
  std::uint32_t Row = 0;  // 1-based
  std::uint32_t Col = 0;  // 1-based
  std::string Text;
};

struct TXlsSheet {
  std::string Name;
  std::uint32_t Rows = 0;
  std::uint32_t Cols = 0;
  // False when the sheet held more cells than the reader reads: its values are refused.
  bool CellsRead = true;
  // Ordered by row, then column; each cell once.
  std::vector<TXlsCell> Cells;
};

struct TXlsSnapshot {
  std::vector<TXlsSheet> Sheets;
};

// The largest sizes a snapshot may give (those of the binary format).
constexpr std::uint32_t kXlsMaxRows = 1048576;
constexpr std::uint32_t kXlsMaxCols = 65536;

std::string EncodeXlsSnapshot(const TXlsSnapshot& Snapshot);
// Raises EWorkbookError for bytes that are no sound snapshot.
TXlsSnapshot DecodeXlsSnapshot(std::string_view Bytes);
