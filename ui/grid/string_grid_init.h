// The string grids' process-wide state: the clipboard format of cell streams, the six
// registered window messages, the grid whose focus frame shows (kept on its cell whenever any
// window moves) and the small flags and names all grids share.
#pragma once

#include <string>

#include "platform/kernel/messages.h"

class TQvStringGrid;

struct TGridMessages {
  UINT CellsClipboardFormat = 0;  // "TQvStringGrid Cells"
  UINT EditDone = 0;              // "GridEditDone"
  UINT EditShow = 0;              // "GridEditShow"
  UINT EditInvalid = 0;           // "GridEditInvalid"
  UINT EditProp = 0;              // "GridEditProp"
  UINT DatePickerShiftFocus = 0;  // "DTPShiftFocus"
  UINT FilterEditUpdate = 0;      // "FilterEditUpdate"
};

// Sets the shared state up; nested calls pair with FinalizeGrids and only the outermost works.
void InitializeGrids();
void FinalizeGrids();
// The registered ids (set up on first use).
const TGridMessages& GridMessages();
// The date picker editor is always available here.
constexpr bool kDatePickerAvailable = true;
// The grid whose focus frame is showing; null when none.
TQvStringGrid* FocusHelperGrid();
void SetFocusHelperGrid(TQvStringGrid* Grid);
// The font name drawn hints of wide text use.
std::string& GridHintFontName();
// Texts compared the way people sort names with numbers: "item2" before "item10" (negative, 0
// or positive).
int NaturalCompareStr(const std::string& A, const std::string& B);
// Filter list order: by value when both convert entirely to numbers, else natural order.
int CompareFilterListItems(const std::string& A, const std::string& B);
// The link prefixes the grid recognises in cell texts.
extern const char* const kGridUrlPrefixes[7];
