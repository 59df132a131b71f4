/*
 * Holds what all string grids of the process share: registered messages, the clipboard format, the
 * hint font name and the grid that owns the focus frame. InitializeGrids and FinalizeGrids are a
 * counted pair; the first call adds a window placement listener and the last one removes it. In
 * between, each placement change reaches that grid through PlacementChanged.
 */
#include "ui/grid/string_grid_init.h"

#include "platform/base/logical_compare.h"
#include "platform/gui/qt/clipboard_formats.h"
#include "ui/core/cell_text.h"
#include "platform/gui/window_watch.h"
#include "ui/grid/string_grid.h"

const char* const kGridUrlPrefixes[7] = {"file://", "http://", "https://", "ftp://",
                                         "ftps://", "nntp://", "mailto:"};

namespace {
struct GridState {
  int initCount = 0;
  int listener = 0;
  bool moving = false;
  TQvStringGrid* focusHelperGrid = nullptr;
};

GridState& State() {
  static GridState s;
  return s;
}

TGridMessages Register() {
  TGridMessages m;
  m.CellsClipboardFormat = RegisterClipboardFormat("TQvStringGrid Cells");
  m.EditDone = RegisterWindowMessage("GridEditDone");
  m.EditShow = RegisterWindowMessage("GridEditShow");
  m.EditInvalid = RegisterWindowMessage("GridEditInvalid");
  m.EditProp = RegisterWindowMessage("GridEditProp");
  m.DatePickerShiftFocus = RegisterWindowMessage("DTPShiftFocus");
  m.FilterEditUpdate = RegisterWindowMessage("FilterEditUpdate");
  return m;
}

// Keeps the focus frame on its cell when any window moves or changes size.
void PlacementChanged() {
  GridState& s = State();
  if (!s.focusHelperGrid || s.moving) return;
  // Moving the frame can itself change a window's placement, so the flag stops the listener from
  // calling itself without end.
  s.moving = true;
  s.focusHelperGrid->MoveFocusHelper();
  s.moving = false;
}
}  // namespace

void InitializeGrids() {
  GridState& s = State();
  if (s.initCount++ > 0) return;
  s.focusHelperGrid = nullptr;
  s.listener = AddWindowPlacementListener(&PlacementChanged);
  // Called for its effect: the messages are registered now, not at first use.
  GridMessages();
}

void FinalizeGrids() {
  GridState& s = State();
  // A surplus call is ignored, so the count never drops below zero.
  if (s.initCount == 0 || --s.initCount > 0) return;
  RemoveWindowPlacementListener(s.listener);
  s.listener = 0;
  s.focusHelperGrid = nullptr;
  GridHintFontName().clear();
}

const TGridMessages& GridMessages() {
  static const TGridMessages messages = Register();
  return messages;
}

TQvStringGrid* FocusHelperGrid() { return State().focusHelperGrid; }
void SetFocusHelperGrid(TQvStringGrid* Grid) { State().focusHelperGrid = Grid; }

std::string& GridHintFontName() {
  static std::string name;
  return name;
}

// Digit runs compare by value, so "file2" comes before "file10".
int NaturalCompareStr(const std::string& A, const std::string& B) {
  return StrCmpLogicalW(DecodeWideCellText(A), DecodeWideCellText(B));
}
