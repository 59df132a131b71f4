// The used-range address of a worksheet as the spreadsheet import reads it.
#pragma once

#include <string>

// 1-based corners; -1 for a part that did not parse.
struct TWorkbookRange {
  int Col1 = -1, Row1 = -1, Row2 = -1, Col2 = -1;
};

// "$B$2:$D$10" (two corners, "$" marks ignored, column letters one to three), "$A$1" (one
// cell), "A1" without any "$" (the first cell), "2:5" (whole rows: columns 1 to 256).
TWorkbookRange ParseWorkbookAddress(const std::string& Address);
