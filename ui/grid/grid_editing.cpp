// The neutral editing of the string grid and the maker registration.
#include "ui/grid/grid_editing.h"

#include <utility>

#include "ui/grid/string_grid.h"

namespace {
// The static is made on the first call, so a registration that runs during start-up finds it ready
// whatever the order of initialisation. It begins empty, which means no maker.
TGridEditingMaker& RegisteredMaker() {
  static TGridEditingMaker maker;
  return maker;
}
}  // namespace

// Replaces any earlier maker; grids that already exist keep the editing object they have.
void RegisterGridEditing(TGridEditingMaker Maker) { RegisteredMaker() = std::move(Maker); }

// The result is never null: the neutral editing is used both when no maker is registered and when
// the maker returns nothing.
std::unique_ptr<TGridEditing> MakeGridEditing(TQvStringGrid& Grid) {
  if (const TGridEditingMaker& maker = RegisteredMaker())
    if (std::unique_ptr<TGridEditing> editing = maker(Grid)) return editing;
  return std::make_unique<TGridEditing>(Grid);
}

// Naming TBaseGrid skips the grid's own override. Since the grid hands these hooks to this object,
// a plain call would come straight back here and never end.
bool TGridEditing::InheritedSelectCell(int ACol, int ARow) { return grid_.TBaseGrid::SelectCell(ACol, ARow); }
bool TGridEditing::InheritedCanEditShow() { return grid_.TBaseGrid::CanEditShow(); }
TInplaceEdit* TGridEditing::InheritedCreateEditor() { return grid_.TBaseGrid::CreateEditor(); }
int TGridEditing::InheritedGetEditLimit() { return grid_.TBaseGrid::GetEditLimit(); }
void TGridEditing::InheritedKeyDown(std::uint16_t& Key, TShiftState Shift) { grid_.TBaseGrid::KeyDown(Key, Shift); }
void TGridEditing::InheritedKeyUp(std::uint16_t& Key, TShiftState Shift) { grid_.TBaseGrid::KeyUp(Key, Shift); }
void TGridEditing::InheritedKeyPress(char& Key) { grid_.TBaseGrid::KeyPress(Key); }
void TGridEditing::InheritedClick() { grid_.TBaseGrid::Click(); }
void TGridEditing::InheritedDblClick() { grid_.TBaseGrid::DblClick(); }
// Focus and window messages go through the grid's own Own... methods instead of a direct base
// call.
void TGridEditing::InheritedDoEnter() { grid_.OwnDoEnter(); }
void TGridEditing::InheritedDoExit() { grid_.OwnDoExit(); }
void TGridEditing::InheritedWndProc(TMessage& Message) { grid_.OwnWndProc(Message); }
void TGridEditing::InheritedShowEditor() { grid_.ShowEditor(); }
void TGridEditing::InheritedMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  grid_.TBaseGrid::MouseDown(Button, Shift, X, Y);
}
void TGridEditing::InheritedMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  grid_.TBaseGrid::MouseUp(Button, Shift, X, Y);
}
bool TGridEditing::InheritedMouseWheel(bool Down, TShiftState Shift, TPoint MousePos) {
  return Down ? grid_.TBaseGrid::DoMouseWheelDown(Shift, MousePos) : grid_.TBaseGrid::DoMouseWheelUp(Shift, MousePos);
}
std::string TGridEditing::GridGetEditText(int ACol, int ARow) { return grid_.GetEditText(ACol, ARow); }
void TGridEditing::GridSetEditText(int ACol, int ARow, const std::string& Value) {
  grid_.SetEditText(ACol, ARow, Value);
}
