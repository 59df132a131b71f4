// The grid cell stream's pieces that the clipboard, the drop target and the tests share: the
// header record, colour identifiers and the number form of cell texts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/streams.h"
#include "platform/graphics/graphics.h"

struct TCellStreamHeader {
  int ColCount = 0;
  int RowCount = 0;
  std::string ColWidths;
  std::string RowHeights;
  bool FullGrid = false;
  std::int32_t ID = 0;
};

// Reads the header record at the stream's position; the position is set back when Rewind.
TCellStreamHeader ReadCellStreamHeader(TStream& Stream, bool Rewind);

// The colour's name (clRed, clBtnFace, ...) or empty when it has none; the value of a name
// (false for an unknown one).
std::string ColorToIdent(TColor Color);
bool IdentToColor(const std::string& Ident, TColor& Color);

// A number written with the locale's separators becomes one with "." decimals and no thousand
// separators; other texts stay. And back: "." decimals become the locale's separator.
std::string CellTextToStream(const std::string& Text);
std::string CellTextFromStream(const std::string& Text);
