// The owner grid of an in-cell editor, and the steps and filters the editors share.
#include "ui/grid/edit/wrapper_grid.h"

#include "platform/base/invalid_cast.h"
#include "platform/base/strings.h"
#include "platform/base/sysutils.h"
#include "ui/core/cell_text.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/string_grid.h"
#include "ui/grid/string_grid_init.h"

namespace {

// Answers null when there is no grid or when its Editing() object is not a TGridEditCycle. The
// callers below rely on that null: readers fall back to a neutral value and writers do nothing, so
// they need no check of their own.
TGridEditCycle* CycleOf(TQvStringGrid* Grid) {
  return Grid ? dynamic_cast<TGridEditCycle*>(Grid->Editing()) : nullptr;
}

}  // namespace

TWrapperGrid::TWrapperGrid(TComponent* Owner) : grid_(dynamic_cast<TQvStringGrid*>(Owner)) {
  if (grid_ == nullptr) throw EInvalidCast();
}

// Skips the check of the public constructor, so grid_ may stay null. The methods that go through
// CycleOf alone take a null grid; those that dereference grid_ directly, such as Col or FocusGrid,
// need GridOrNull tested first, as TGridEditorOf::DoExit does.
TWrapperGrid TWrapperGrid::Unchecked(TComponent* Owner) {
  TWrapperGrid g;
  g.grid_ = dynamic_cast<TQvStringGrid*>(Owner);
  return g;
}

int TWrapperGrid::Col() const { return grid_->Col(); }
// Cell text and merges are addressed by real column, while the current column is a display column,
// so calls that reach stored cells use this one.
int TWrapperGrid::RealCol() const { return grid_->DisplToRealCol(grid_->Col()); }
int TWrapperGrid::Row() const { return grid_->Row(); }

std::string TWrapperGrid::SavedText() const {
  const TGridEditCycle* c = CycleOf(grid_);
  return c ? c->RestoreText() : std::string();
}

std::string TWrapperGrid::ValidatedValue() const {
  const TGridEditCycle* c = CycleOf(grid_);
  return c ? c->ValidatedValue() : std::string();
}

void TWrapperGrid::SetValidatedValue(const std::string& Value) {
  if (TGridEditCycle* c = CycleOf(grid_)) c->SetValidatedValue(Value);
}

void TWrapperGrid::SetValidationFailed(bool Value) {
  if (TGridEditCycle* c = CycleOf(grid_)) c->Editors().ValidationFailed = Value;
}

bool TWrapperGrid::OpenedByClick() const {
  const TGridEditCycle* c = CycleOf(grid_);
  return c && c->Editors().OpenedByClick;
}

void TWrapperGrid::ClearOpenedByClick() {
  if (TGridEditCycle* c = CycleOf(grid_)) c->Editors().OpenedByClick = false;
}

TEditorType TWrapperGrid::EditorType() const {
  const TGridEditCycle* c = CycleOf(grid_);
  // Without an edit cycle the type reads as edNormal.
  return c ? c->CurrentEditorType() : edNormal;
}

void TWrapperGrid::SetEditorType(TEditorType Value) {
  if (TGridEditCycle* c = CycleOf(grid_)) c->SetCurrentEditorType(Value);
}

void TWrapperGrid::SetWideEditValue(const std::u16string& Value) {
  if (TGridEditCycle* c = CycleOf(grid_)) c->Editors().WideEditValue = Value;
}

void TWrapperGrid::SetEditorActive(bool Value) {
  if (TGridEditCycle* c = CycleOf(grid_)) c->SetEditorActive(Value);
}

double TWrapperGrid::DateTimeEditValue() const {
  const TGridEditCycle* c = CycleOf(grid_);
  return c ? c->Editors().DateTimeEditValue : 0.0;
}

// The text goes into the cell before it is judged, and nothing here takes a refused text back out.
// A caller that gets false has to deal with the cell and the editor, as TabFromEditor does by
// showing the validated value.
bool TWrapperGrid::WriteAndValidate(const std::string& Text) {
  grid_->SetCurrentCellText(Text);
  return Validate(Text);
}

bool TWrapperGrid::Validate(const std::string& Text) {
  TGridEditCycle* c = CycleOf(grid_);
  // With no edit cycle there is nobody to refuse the text, so it counts as accepted.
  return c == nullptr || c->ValidateEditText(Text);
}

bool TWrapperGrid::ValidateWide(const std::u16string& Text) {
  TGridEditCycle* c = CycleOf(grid_);
  return c == nullptr || c->ValidateEditWideText(Text);
}

std::u16string TWrapperGrid::CellWideText() const {
  TGridEditCycle* c = CycleOf(grid_);
  return c ? c->WideCellText(RealCol(), Row()) : DecodeWideCellText(grid_->GetPlainCell(RealCol(), Row()));
}

void TWrapperGrid::SetCellWideText(const std::u16string& Value) {
  if (TGridEditCycle* c = CycleOf(grid_)) c->SetWideCellText(RealCol(), Row(), Value);
}

void TWrapperGrid::FocusGrid() {
  if (grid_->CanFocus()) grid_->SetFocus();
}

bool TWrapperGrid::TabsOn() const { return (grid_->Options() & goTabs) != 0; }
bool TWrapperGrid::WantsTab() const { return grid_->WantsTabFromEditor(); }

// The edit is closed while its cell is still the current one; only then does TabAdvance move on.
// With Shift the step goes backward.
void TWrapperGrid::LeaveByTab(TShiftState Shift) {
  grid_->CloseCellEditor();
  FocusGrid();
  TabAdvance((Shift & ssShift) != 0);
}

// Posting only queues the key, so the grid handles it after the editor's running key handler has
// returned.
void TWrapperGrid::PostTabKey() { PostMessage(grid_->Handle(), WM_KEYDOWN, VK_TAB, 0); }

void TWrapperGrid::HandBack(std::uint16_t Key, TShiftState Shift, bool PostShow) {
  grid_->EditorKeyHandback(Key, Shift);
  // The navigation settings are read after the hand-back, so a change made while the grid handled
  // the key already counts. Both settings must be on for an editor to open.
  const TNavigation& nav = *grid_->Navigation();
  if (!nav.AdvanceOnEnter() || !nav.AdvanceAutoEdit()) return;
  if (PostShow) PostEditShow();
  else StartCellEdit();
}

void TWrapperGrid::AdvanceAfterEnter(bool Forward, bool Force, bool Edit) {
  // The cycle takes Force before Forward, the reverse of this method's own order, so the two are
  // easily swapped when this call is edited.
  if (TGridEditCycle* c = CycleOf(grid_)) c->AdvanceAfterEnter(grid_->Col(), grid_->Row(), Force, true, Forward, false, Edit);
}

void TWrapperGrid::TabAdvance(bool Backward) {
  if (TGridEditCycle* c = CycleOf(grid_)) c->TabAdvance(Backward);
}

void TWrapperGrid::CloseCellEditor() { grid_->CloseCellEditor(); }
void TWrapperGrid::StartCellEdit() { grid_->StartCellEdit(); }

void TWrapperGrid::RestoreEditText() {
  if (TGridEditCycle* c = CycleOf(grid_)) c->RestoreEditText();
}

void TWrapperGrid::StoreValidatedValue() {
  // What is stored is the text the validation left, which may differ from what the editor shows.
  if (TGridEditCycle* c = CycleOf(grid_)) c->StoreEditValue(RealCol(), Row(), c->ValidatedValue());
}

void TWrapperGrid::PostEditShow() { PostMessage(grid_->Handle(), GridMessages().EditShow, 0, 0); }

// Takes one of two ways out. A neighbouring control cell is entered directly by making its column
// current; for any other neighbour the move is left to the Enter advance, with the direction
// switched to left-right for that one step.
void TWrapperGrid::WalkOut(bool Right, const std::string& Text, bool Validated, bool ForceLeftRight) {
  TQvStringGrid& g = *grid_;
  const int col = g.Col();
  // Merges are kept by real column; the step passes the shown columns of the edited cell's merge.
  const int step = Right ? g.ShownSpanX(g.DisplToRealCol(col), g.Row()) + 1 : 1;
  // With the caret in column 3 and a ShownSpanX of 2, step is 3 and a right walk aims at column 6;
  // a left walk aims at column 2 and does not use step.
  const int next = Right ? col + step : col - 1;
  // With 10 columns, one of them fixed on the right, a right walk from column 7 may look at its
  // neighbour, while one from column 8 may not, as column 9 is fixed. The test comes first so that
  // such a column is not asked about.
  const bool inside = Right ? col < g.ColCount() - g.FixedRightCols() - 1 : col > g.FixedCols();
  if (inside && g.IsControlCell(g.DisplToRealCol(next), g.Row())) {
    // This way validates whatever Validated says. A refusal returns before anything has changed,
    // so the editor stays open on its cell.
    if (!Validate(Text)) return;
    g.CloseCellEditor();
    g.SetCurrentCol(next);
    return;
  }
  if (Validated && !Validate(Text)) return;
  FocusGrid();
  TNavigation& nav = *g.Navigation();
  const TAdvanceDirection dir = nav.AdvanceDirection();
  // Either left-right direction is kept as set unless ForceLeftRight is given, which turns
  // adLeftRightInRow into adLeftRight too.
  if (ForceLeftRight || (dir != adLeftRight && dir != adLeftRightInRow)) nav.SetAdvanceDirection(adLeftRight);
  AdvanceAfterEnter(Right, true, true);
  // The switch was for this step only; without putting the direction back, later Enter keys would
  // move left-right as well.
  nav.SetAdvanceDirection(dir);
  if (nav.CursorWalkAlwaysEdit()) g.ShowEditor();
}

void TWrapperGrid::FireEditChange(const std::string& Value) {
  if (grid_->OnEditChange) grid_->OnEditChange(grid_, Col(), Row(), Value);
}

void TWrapperGrid::FireKeyDown(std::uint16_t& Key, TShiftState Shift) {
  // The key is passed by reference, so a handler can change it or set it to 0 and the calling
  // editor sees the result.
  if (grid_->OnKeyDown) grid_->OnKeyDown(grid_, Key, Shift);
}

void TWrapperGrid::FireKeyUp(std::uint16_t& Key, TShiftState Shift) {
  if (grid_->OnKeyUp) grid_->OnKeyUp(grid_, Key, Shift);
}

void TWrapperGrid::FireKeyPress(TObject* Sender, char& Key) {
  // The sender is the one the caller gives, whereas the other events here send the grid.
  if (grid_->OnKeyPress) grid_->OnKeyPress(Sender, Key);
}

void TWrapperGrid::FireDblClickCell() {
  // Row comes before column here, the opposite of FireEditChange.
  if (grid_->OnDblClickCell) grid_->OnDblClickCell(grid_, Row(), Col());
}

std::string TWrapperGrid::EllipsClick(const std::string& Text) { return grid_->DoEllipsClick(Text); }

// ---- filters and lookup

bool NumericEditorCharAllowed(char Key, bool Float, const std::string& Text, int SelStart,
                              const std::string& SelText, bool CtrlDown, bool& Beep) {
  Beep = false;
  const bool hasMinus = Text.find('-') != std::string::npos;
  if (!Float) {
    // Besides digits, Backspace, Tab, Enter and Esc pass, as they arrive as characters too.
    if (Key == '\b' || Key == '\t' || Key == '\r' || Key == '\x1B' || (Key >= '0' && Key <= '9')) return true;
    if (Key == '-' && !hasMinus && SelStart == 0) return true;
    Beep = true;
    return false;
  }
  // A character that is not numeric passes only with Ctrl down, and is otherwise refused without a
  // beep.
  if (!IsNumericKeyChar(Key)) return CtrlDown;
  // A second separator is accepted only when typing replaces the first: with "." as separator,
  // "1.5" takes another "." while ".5" is selected, but not with nothing selected.
  if (Key == FormatSettings.DecimalSeparator)
    return Text.find(Key) == std::string::npos || SelText.find(Key) != std::string::npos;
  if (Key == FormatSettings.ThousandSeparator) return false;
  // A selected minus is about to be replaced, so "-5" selected as a whole accepts a new "-".
  // Without that, the minus needs the caret at 0 and a text that has none yet.
  if (Key == '-' && (SelStart != 0 || hasMinus) && SelText.find('-') == std::string::npos) {
    Beep = true;
    return false;
  }
  return true;
}

int FindLookupItem(const TStrings& Items, const std::string& Prefix, bool CaseSensitive) {
  const std::string p = CaseSensitive ? Prefix : AnsiUpperCase(Prefix);
  for (int i = 0; i < Items.Count(); ++i) {
    const std::string item = CaseSensitive ? Items.Strings(i) : AnsiUpperCase(Items.Strings(i));
    // An item shorter than the prefix does not match. An empty prefix matches the first item, so
    // the result is 0 for any list that is not empty.
    if (item.compare(0, p.size(), p) == 0 && item.size() >= p.size()) return i;
  }
  return -1;
}

std::string CompleteLookup(const std::string& Prefix, const std::string& Item) {
  // The typed letters keep their case: "ab" with the item "ABCdef" gives "abCdef". The min keeps
  // substr within the item, since a start past its end would throw; a longer prefix comes back
  // unchanged.
  return Prefix + Item.substr(std::min(Prefix.size(), Item.size()), 255);
}
