// The string grid's editing hooks and operations, handed to the editing it was made with (the
// grid's own steps while that does not exist yet, during construction and destruction).
#include "ui/grid/grid_editing.h"
#include "ui/grid/string_grid.h"

// Each hook passes its call on to editing_ when that is set. Without it, queries give false or
// null, commands do nothing, and the overridden control methods fall back to the base grid or to
// the grid's own steps. The null test in each method is what lets window messages and focus
// changes arrive at any time in the grid's life.
bool TQvStringGrid::EditorActive() const { return editing_ && editing_->EditorActive(); }

void TQvStringGrid::CloseCellEditor() {
  if (editing_) editing_->CloseCellEditor();
}

void TQvStringGrid::StartCellEdit() {
  if (editing_) editing_->StartCellEdit();
}

// Callers must expect null, which is the answer while editing_ is unset.
TWinControl* TQvStringGrid::GetDatePickerControl() { return editing_ ? editing_->DatePickerControl() : nullptr; }

void TQvStringGrid::EditorDone(int ACol, int ARow) {
  if (editing_) editing_->EditorDone(ACol, ARow);
}

void TQvStringGrid::AdvanceFromCellControl() {
  if (editing_) editing_->AdvanceFromCellControl();
}

void TQvStringGrid::EditNextCellControl() {
  if (editing_) editing_->EditNextCellControl();
}

void TQvStringGrid::EditorKeyHandback(std::uint16_t Key, TShiftState Shift) {
  if (editing_) editing_->EditorKeyHandback(Key, Shift);
}

void TQvStringGrid::SimulateCellClick(int ACol, int ARow, bool Release) {
  if (editing_) editing_->SimulateCellClick(ACol, ARow, Release);
}

void TQvStringGrid::WndProc(TMessage& Message) {
  // The editing sees every message first. A true result means it has dealt with the message, and
  // the grid's own handling is then skipped.
  if (editing_ && editing_->WndProc(Message)) return;
  OwnWndProc(Message);
}

void TQvStringGrid::DoEnter() {
  // The fallback is OwnDoEnter and not the base method, so the grid's own focus step still runs.
  // DoExit mirrors this.
  if (editing_)
    editing_->DoEnter();
  else
    OwnDoEnter();
}

void TQvStringGrid::DoExit() {
  if (editing_)
    editing_->DoExit();
  else
    OwnDoExit();
}

bool TQvStringGrid::SelectCell(int ACol, int ARow) {
  return editing_ ? editing_->SelectCell(ACol, ARow) : TBaseGrid::SelectCell(ACol, ARow);
}

bool TQvStringGrid::CanEditShow() { return editing_ ? editing_->CanEditShow() : TBaseGrid::CanEditShow(); }

TInplaceEdit* TQvStringGrid::CreateEditor() {
  return editing_ ? editing_->CreateEditor() : TBaseGrid::CreateEditor();
}

int TQvStringGrid::GetEditLimit() { return editing_ ? editing_->GetEditLimit() : TBaseGrid::GetEditLimit(); }

// Key is passed by reference all the way, so a change made by the handler reaches the caller.
// KeyUp and KeyPress work alike.
void TQvStringGrid::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (editing_)
    editing_->KeyDown(Key, Shift);
  else
    TBaseGrid::KeyDown(Key, Shift);
}

void TQvStringGrid::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  if (editing_)
    editing_->KeyUp(Key, Shift);
  else
    TBaseGrid::KeyUp(Key, Shift);
}

void TQvStringGrid::KeyPress(char& Key) {
  if (editing_)
    editing_->KeyPress(Key);
  else
    TBaseGrid::KeyPress(Key);
}

void TQvStringGrid::Click() {
  if (editing_)
    editing_->Click();
  else
    TBaseGrid::Click();
}

void TQvStringGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // A right press starts no sizing, so it is passed on before the flag is set.
  if (Button == mbRight && editing_) {
    editing_->MouseDown(Button, Shift, X, Y);
    return;
  }
  // The sizing a press starts is noted (CalcSizingState); the cursor's probes note nothing.
  struct Pressing {
    // The flag is true only during this call. The destructor clears it on return and on an
    // exception, so a later cursor probe cannot be taken for a press.
    bool& flag;
    explicit Pressing(bool& f) : flag(f) { flag = true; }
    ~Pressing() { flag = false; }
  } pressing{sizingPress_};
  if (editing_)
    editing_->MouseDown(Button, Shift, X, Y);
  else
    TBaseGrid::MouseDown(Button, Shift, X, Y);
}

void TQvStringGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (editing_)
    editing_->MouseUp(Button, Shift, X, Y);
  else
    TBaseGrid::MouseUp(Button, Shift, X, Y);
}

bool TQvStringGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // Both wheel directions share one step method; the first argument is true for down and false for
  // up.
  if (editing_) return editing_->MouseWheelStep(true, Shift, MousePos);
  return TBaseGrid::DoMouseWheelDown(Shift, MousePos);
}

bool TQvStringGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (editing_) return editing_->MouseWheelStep(false, Shift, MousePos);
  return TBaseGrid::DoMouseWheelUp(Shift, MousePos);
}

void TQvStringGrid::DblClick() {
  if (editing_)
    editing_->DblClick();
  else
    TBaseGrid::DblClick();
}
