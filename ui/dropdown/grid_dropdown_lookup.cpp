// The grid drop-down's selection: items and rows, the choice in the open grid, the keys of the
// edit and of the pop-up, the lookup and narrow-down of typed text and its completion.
#include <algorithm>
#include <vector>

#include "platform/base/sysutils.h"
#include "platform/gui/key_state.h"
#include "ui/dropdown/dropdown_form.h"
#include "ui/dropdown/grid_dropdown.h"
#include "ui/grid/grid_services.h"

namespace {

bool KeyIn(std::uint16_t Key, std::initializer_list<std::uint16_t> Keys) {
  return std::find(Keys.begin(), Keys.end(), Key) != Keys.end();
}

// Whether the text starts with the key; without CaseSensitive the key is upper-cased and the
// text is compared upper-cased character by character.
bool StartsWithKey(const std::string& Text, const std::string& Key, bool CaseSensitive) {
  // A shorter text cannot match, and this test also keeps Text[i] in range below. An empty key
  // matches any text, so FindLookupMatch turns empty text away before it gets here.
  if (Text.size() < Key.size()) return false;
  // Only the text is folded here. The caller passes a key already upper-cased when CaseSensitive
  // is off: text "abc" matches key "AB", but not key "ab".
  for (std::size_t i = 0; i < Key.size(); ++i)
    if ((CaseSensitive ? Text[i] : AnsiUpperChar(Text[i])) != Key[i]) return false;
  return true;
}

}  // namespace

// ---- lookup list and matches

void TCustomQvGridDropDown::BuildLookupList() {
  if (LookupColumn < 0 || items_->Count() == 0) return;
  lookupList_.Clear();
  // Entry i of the list is item i, so an index found through the list serves directly as an item
  // index.
  for (int i = 0; i < items_->Count(); ++i) lookupList_.Add(items_->Items(i)->TextOf(LookupColumn));
  // The index is only marked stale here. CompletionIndex rebuilds it at its next use, so refilling
  // the list several times in a row costs one build.
  completionIndexStale_ = true;
}

// Hands out the completion index, rebuilding it first when the lookup list has been refilled. The
// reference is to a member whose contents change with the next rebuild.
const TLookupIndex& TCustomQvGridDropDown::CompletionIndex() {
  if (!completionIndexStale_) return completionIndex_;
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(lookupList_.Count()));
  for (int i = 0; i < lookupList_.Count(); ++i) texts.push_back(lookupList_.Strings(i));
  completionIndex_.Build(std::move(texts), TLookupIndex::TFold::Upper);
  completionIndexStale_ = false;
  return completionIndex_;
}

// While the items are inside an update their changes may not be counted yet: the index is then
// built anew for every look-up.
const TLookupIndex& TCustomQvGridDropDown::ItemLookupIndex() {
  // LookupColumn and CaseSensitive are compared with the values used at the last build, because
  // either one changes the texts or the way they are folded. A new condition the index depends on
  // needs both a test here and a recorded value below.
  const bool current = itemLookupBuilt_ && items_->UpdateCount() == 0 &&
                       itemLookupGeneration_ == items_->Generation() && itemLookupColumn_ == LookupColumn &&
                       itemLookupCaseSensitive_ == CaseSensitive;
  if (current) return itemLookup_;
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(items_->Count()));
  // Texts go in by item order with no gaps, so a position in the index is an item index.
  for (int i = 0; i < items_->Count(); ++i) texts.push_back(items_->Items(i)->TextOf(LookupColumn));
  itemLookup_.Build(std::move(texts), CaseSensitive ? TLookupIndex::TFold::Exact : TLookupIndex::TFold::Upper);
  itemLookupGeneration_ = items_->Generation();
  itemLookupColumn_ = LookupColumn;
  itemLookupCaseSensitive_ = CaseSensitive;
  itemLookupBuilt_ = true;
  return itemLookup_;
}

// Compares exactly, whatever CaseSensitive says. Of items with the same text the first one wins,
// and -1 means that none has it.
int TCustomQvGridDropDown::IndexOfLookupText(const std::string& Text) {
  for (int i = 0; i < items_->Count(); ++i)
    if (items_->Items(i)->TextOf(LookupColumn) == Text) return i;
  return -1;
}

// Finds the first entry starting with Text. The meaning of Index depends on UseItems: with it,
// Index is an item index; without it, a grid row counted with the fixed rows, so with one fixed
// row a match in the first data row gives 1. On failure Index is -1 and Match is empty.
bool TCustomQvGridDropDown::FindLookupMatch(const std::string& Text, std::string& Match, int& Index) {
  Index = -1;
  Match.clear();
  if (Text.empty()) return false;
  if (UseItems) {
    Index = ItemLookupIndex().FirstWithPrefix(Text);
    if (Index >= 0) Match = items_->Items(Index)->TextOf(LookupColumn);
    return Index >= 0;
  }
  if (grid_ == nullptr || LookupColumn < 0) return false;
  // The event comes before the rows are read, so rows a handler fills in take part in this search.
  // The flag keeps it from firing again with each further character.
  if (OnBeforeDropDown && !beforeDropDownFired_) {
    OnBeforeDropDown(this);
    beforeDropDownFired_ = true;
  }
  // The key is folded once, ahead of the loop, as StartsWithKey expects.
  const std::string key = CaseSensitive ? Text : AnsiUpperCase(Text);
  for (int row = grid_->FixedRows(); row < grid_->RowCount(); ++row) {
    const std::string cell = grid_->Cells(LookupColumn, row);
    if (!StartsWithKey(cell, key, CaseSensitive)) continue;
    Match = cell;
    Index = row;
    return true;
  }
  return false;
}

// The same search for callers that do not need the matched text. Index is an item or a grid row,
// as in the other overload.
void TCustomQvGridDropDown::FindLookupMatch(const std::string& Text, bool& Found, int& Index) {
  std::string match;
  Found = FindLookupMatch(Text, match, Index);
}

// ---- items and rows

int TCustomQvGridDropDown::ItemOfRow(int Row) const {
  // The object of a row's first column carries the number of the item it shows. A row outside the
  // grid, or a missing grid, gives the row number back unchanged.
  if (grid_ != nullptr && Row >= 0 && Row < grid_->RowCount()) return static_cast<int>(grid_->GetCellObject(0, Row));
  return Row;
}

int TCustomQvGridDropDown::RowOfItem(int Index) const {
  if (grid_ == nullptr || Index < 0) return itemIndex_;
  // The reverse of ItemOfRow, searching from the first row below the fixed ones. The first row
  // that names the item wins.
  for (int row = grid_->FixedRows(); row < grid_->RowCount(); ++row)
    if (grid_->GetCellObject(0, row) == Index) return row;
  return itemIndex_;
}

// Right after FillFromItems item j stands in row j + 1 and no other row names it: its row is
// RowOfItem's answer without the walk over every row.
int TCustomQvGridDropDown::RowOfFilledItem(int Index) const {
  const int placed = Index + 1;
  // The guessed row is checked before it is used, so a grid that has been sorted or filtered since
  // the fill still gets its answer from the full walk.
  if (grid_ != nullptr && Index >= 0 && placed < grid_->RowCount() && ItemOfRow(placed) == Index) return placed;
  return RowOfItem(Index);
}

// Any negative index is "none" (-1).
void TCustomQvGridDropDown::SetItemIndex(int Value) {
  if (Value < 0) Value = -1;
  if (UseItems) {
    // An index past the last item is ignored and leaves both selection and text alone. An
    // unchanged index is not skipped in this branch, so the text is written again.
    if (Value >= items_->Count()) return;
    itemIndex_ = Value;
    SetText(Value >= 0 ? items_->Items(Value)->TextOf(LookupColumn) : std::string());
    return;
  }
  // With neither items nor grid there is no text to take and no range to check, so the index is
  // just remembered.
  if (grid_ == nullptr) {
    itemIndex_ = Value;
    return;
  }
  // An unchanged index leaves the text as it is. GridSelectCell therefore writes the text itself
  // before it calls here.
  if (Value == itemIndex_ || Value >= grid_->RowCount()) return;
  itemIndex_ = Value;
  // Without UseItems the index counts from the first row below the fixed ones: index 2 with one
  // fixed row reads row 3. No selection, no lookup column or a row past the end gives an empty
  // text.
  const int row = Value + grid_->FixedRows();
  SetText(Value >= 0 && LookupColumn >= 0 && row < grid_->RowCount() ? grid_->Cells(LookupColumn, row) : std::string());
}

void TCustomQvGridDropDown::DoSelect() {
  if (OnSelect) OnSelect(this);
}

// The row that shows the item (its own place first, as the rows stand unsorted); -1 when no row
// does.
int TCustomQvGridDropDown::ShownRowOfItem(int Index) const {
  // Needs a grid and an index of at least 0, which ControlKeyPress checks before the call. Item 3
  // with one fixed row is tried at row 4 first.
  const int placed = Index + grid_->FixedRows();
  if (placed < grid_->RowCount() && ItemOfRow(placed) == Index) return placed;
  for (int row = grid_->FixedRows(); row < grid_->RowCount(); ++row)
    if (ItemOfRow(row) == Index) return row;
  return -1;
}

// ---- moving the selection from the edit

void TCustomQvGridDropDown::SelectFirst() {
  if (ItemCount() <= 0) return;
  SetItemIndex(0);
  if (grid_ != nullptr) grid_->SetRow(grid_->FixedRows());
  // Noting the row keeps a later GridSelectCell on the same row from firing OnGridSelectCell,
  // which is meant for a change of row.
  if (grid_ != nullptr) lastGridRow_ = grid_->Row();
}

void TCustomQvGridDropDown::SelectLast() {
  if (ItemCount() <= 0) return;
  SetItemIndex(ItemCount() - 1);
  if (grid_ != nullptr) grid_->SetRow(grid_->RowCount() - 1);
  if (grid_ != nullptr) lastGridRow_ = grid_->Row();
}

void TCustomQvGridDropDown::SelectNext() {
  if (ItemCount() <= 0) return;
  // With nothing selected yet, the first step down lands on the first item.
  if (itemIndex_ < 0) {
    SelectFirst();
    return;
  }
  // On the last item the selection stays where it is; it does not wrap round to the first.
  if (itemIndex_ + 1 < ItemCount()) {
    SetItemIndex(itemIndex_ + 1);
    if (!UseItems && grid_ != nullptr) grid_->SetRow(grid_->Row() + 1);
  }
  if (grid_ != nullptr) lastGridRow_ = grid_->Row();
}

void TCustomQvGridDropDown::SelectPrevious() {
  if (ItemCount() <= 0) return;
  if (itemIndex_ < 0) {
    SelectFirst();
    return;
  }
  if (itemIndex_ - 1 >= 0) {
    SetItemIndex(itemIndex_ - 1);
    if (grid_ != nullptr && grid_->Row() > grid_->FixedRows()) grid_->SetRow(grid_->Row() - 1);
  }
  if (grid_ != nullptr) lastGridRow_ = grid_->Row();
}

void TCustomQvGridDropDown::SelectPageDown() {
  if (ItemCount() <= 0) return;
  if (itemIndex_ < 0) {
    SelectFirst();
    return;
  }
  // A page is ten items here, whatever the height of the pop-up. With 25 items, index 12 goes to
  // 22; from 22 the target 32 is past the end, so SelectLast takes 24.
  if (itemIndex_ + 10 < ItemCount()) {
    SetItemIndex(itemIndex_ + 10);
    if (!UseItems && grid_ != nullptr) grid_->SetRow(grid_->Row() + 10);
    if (grid_ != nullptr) lastGridRow_ = grid_->Row();
  } else {
    SelectLast();
  }
}

void TCustomQvGridDropDown::SelectPageUp() {
  if (ItemCount() <= 0) return;
  // Index 12 goes to 2, and from 2 the target would be -8, so the first item is taken. An empty
  // selection (-1) ends there too and needs no test of its own.
  if (itemIndex_ - 10 >= 0) {
    SetItemIndex(itemIndex_ - 10);
    if (!UseItems && grid_ != nullptr) grid_->SetRow(grid_->Row() - 10);
    if (grid_ != nullptr) lastGridRow_ = grid_->Row();
  } else {
    SelectFirst();
  }
}

// ---- choosing in the open grid

void TCustomQvGridDropDown::GridSelectCell(int ACol, int ARow, bool& CanSelect) {
  // Cell changes made while the grid is being set up are not choices of the user and must not
  // reach the selection.
  if (settingUp_ || grid_ == nullptr) return;
  // Cleared at every cell selection, so that one click on a node does not block the ordinary
  // choices after it.
  nodeClicked_ = false;
  if (ACol == 0 && grid_->IsNodeRow(ARow)) {
    // A click on a node leaves the selection alone. GridRowChosen reads the flag afterwards and
    // then neither closes the pop-up nor fires OnSelect.
    nodeClicked_ = true;
    return;
  }
  // Moving between columns of one row does not fire the event; only a change of row does.
  if (ARow != lastGridRow_ && OnGridSelectCell) OnGridSelectCell(this, ACol, ARow, CanSelect);
  lastGridRow_ = ARow;
  if (UseItems) {
    // The item number is read from the row itself, since the position of a row says nothing about
    // its item once the grid is sorted.
    SetItemIndex(ItemOfRow(ARow));
    return;
  }
  if (LookupColumn >= 0) SetText(grid_->Cells(LookupColumn, ARow));
  SetItemIndex(ARow - grid_->FixedRows());
}

void TCustomQvGridDropDown::GridRowChosen() {
  if (grid_ == nullptr || nodeClicked_) return;
  if (grid_->UserNavigated) SetItemIndex(UseItems ? ItemOfRow(grid_->Row()) : grid_->Row() - 1);
  // An editable grid stays open so that more cells can be changed. Otherwise the pop-up closes,
  // accepting, before OnSelect fires, so the handler sees the final selection.
  if (!GridEditable) DoDropUp(false);
  DoSelect();
}

// Takes over the grid's current row, but only when the user moved in the grid or pressed Enter;
// opening and closing the pop-up alone keeps the selection. The accepted index also becomes the
// one a later cancel returns to. The caller makes sure that there is a grid.
void TCustomQvGridDropDown::AcceptGridRow() {
  lastGridRow_ = grid_->Row();
  if (grid_->UserNavigated)
    SetItemIndex(UseItems ? ItemOfRow(grid_->Row()) : grid_->Row() - grid_->FixedRows());
  savedIndex_ = itemIndex_;
  grid_->UserNavigated = false;
}

void TCustomQvGridDropDown::DoDropUp(bool Cancel) {
  // The selection is settled while the pop-up is still visible, so this comes before the base
  // class call. A call with the pop-up already closed changes no selection.
  if (grid_ != nullptr && DropDownForm() != nullptr && DropDownForm()->Visible()) {
    if (Cancel) SetItemIndex(savedIndex_);
    else AcceptGridRow();
  }
  TQvCustomDropDown::DoDropUp(Cancel);
}

void TCustomQvGridDropDown::GridSortStart(int, bool&) { indexBeforeSort_ = itemIndex_; }

void TCustomQvGridDropDown::GridSortDone(int ACol) {
  // The item is looked up again in the moved rows, so the grid's cursor follows the item and not
  // its old row number.
  const int row = RowOfItem(indexBeforeSort_);
  if (row >= 0 && grid_ != nullptr) grid_->SetRow(row);
  if (OnGridClickSort) OnGridClickSort(this, ACol);
}

// ---- keys of the edit

bool TCustomQvGridDropDown::GridEditing() const {
  return grid_ != nullptr && (grid_->Options() & goEditing) && grid_->EditorActive();
}

void TCustomQvGridDropDown::WndProc(TMessage& Message) {
  if (Message.Msg == WM_KEYDOWN) {
    // Read before the base class handles the message, so the steps below work with the key as it
    // arrived.
    const auto key = static_cast<std::uint16_t>(Message.WParam);
    // Enter counts as a choice in the grid. The flag is set ahead of the base class call so that a
    // close during that call already finds it in AcceptGridRow.
    if (key == VK_RETURN && grid_ != nullptr) grid_->UserNavigated = true;
    TQvCustomDropDown::WndProc(Message);
    // GetKeyState is negative while a key is down. Key presses with Alt do not move the selection.
    if (!Enabled() || GetKeyState(VK_MENU) < 0) return;
    EditKeyDownSteps(key, GetKeyState(VK_SHIFT) < 0 ? TShiftState(ssShift) : TShiftState(0));
    return;
  }
  if (Message.Msg == WM_CHAR) {
    const char ch = static_cast<char>(Message.WParam);
    TQvCustomDropDown::WndProc(Message);
    // The lookup runs after the base class has dealt with the character, so the text it writes is
    // the one that stays. Its result is a row or item for the open grid and is not needed here.
    IncrementalLookup(ch);
    if (AutoShowDropDown && ch != 0) OpenDropDown();
    return;
  }
  TQvCustomDropDown::WndProc(Message);
}

void TCustomQvGridDropDown::EditKeyDownSteps(std::uint16_t Key, TShiftState Shift) {
  if (!KeyIn(Key, {VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_UP, VK_DOWN})) return;
  // Moving the selection ends the current search; the next character typed starts a new one.
  typedText_.clear();
  // Home and End move the selection only in the pure list style and without Shift. In other cases
  // they are left to the edit and its caret.
  const bool list = !(Shift & ssShift) && style_ == dsDropDownList;
  switch (Key) {
    case VK_PRIOR: SelectPageUp(); break;
    case VK_NEXT: SelectPageDown(); break;
    case VK_END:
      if (list) SelectLast();
      break;
    case VK_HOME:
      if (list) SelectFirst();
      break;
    case VK_UP: SelectPrevious(); break;
    case VK_DOWN: SelectNext(); break;
    default: break;
  }
}

void TCustomQvGridDropDown::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  // Enter in a cell being edited commits the cell; only a cell of the lookup column also closes
  // the pop-up (accepting), so the other columns can be edited one after the other.
  if (GridEditing() && Key == VK_RETURN && !(Shift & ssShift)) {
    const bool lookupCell = grid_->DisplToRealCol(grid_->Col()) == LookupColumn;
    // The editor is closed first, because only then does the cell hold the new text that is read
    // on the next line.
    grid_->CloseCellEditor();
    if (LookupColumn >= 0) SetText(grid_->Cells(LookupColumn, grid_->Row()));
    SetItemIndex(grid_->Row() - grid_->FixedRows());
    // A zero key tells the callers that Enter has been used up.
    Key = 0;
    if (lookupCell) CloseDropDown(false);
    return;
  }
  if (LookupColumn < 0 || items_->Count() == 0) {
    TQvCustomDropDown::KeyDown(Key, Shift);
    return;
  }
  // Key may be set to 0 below, while the later tests still need to know which key was pressed.
  const std::uint16_t key = Key;
  // Completing after Backspace or Delete would put back what the user has just removed. Change
  // reads this flag and leaves the text alone until another key is pressed.
  completionEnabled_ = !KeyIn(Key, {VK_BACK, VK_ESCAPE, VK_DELETE});
  if (Key == VK_RETURN) {
    const int i = CompletionIndex().FirstEqual(Text());
    if (i >= 0) {
      // Taking the text from the list puts in the entry's own spelling in place of the typed one.
      SetText(lookupList_.Strings(i));
      SetItemIndex(i);
      // SetText holds Change back through completing_, so the change is reported by hand.
      Change();
    }
    if (ReturnIsTab) {
      // The Tab is posted, not sent, so it arrives after the handling of Enter is finished.
      // Clearing Key hides Enter from the base class call below.
      PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
      Key = 0;
    }
  }
  // The codes from VK_PRIOR to VK_DOWN are consecutive: both page keys, End, Home and the four
  // arrows.
  if (key == VK_ESCAPE || (key >= VK_PRIOR && key <= VK_DOWN)) typedText_.clear();
  TQvCustomDropDown::KeyDown(Key, Shift);
  // Once the base class has handled Escape, the selection is derived again from the text now in
  // the edit. Text that equals no entry gives -1, no selection.
  if (key == VK_ESCAPE) SetItemIndex(CompletionIndex().FirstEqual(Text()));
}

void TCustomQvGridDropDown::KeyPress(char& Key) {
  // KeyDown has already turned this Enter into a Tab, so its character is swallowed as well.
  if (Key == '\r' && ReturnIsTab) {
    Key = 0;
    return;
  }
  TQvCustomDropDown::KeyPress(Key);
}

void TCustomQvGridDropDown::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  if (!(Key == VK_RETURN && ReturnIsTab)) TQvCustomDropDown::KeyUp(Key, Shift);
  if (GridEditing() && Key == VK_RETURN && !(Shift & ssShift)) {
    if (grid_->DisplToRealCol(grid_->Col()) == LookupColumn) CloseDropDown(false);
    else grid_->CloseCellEditor();
  }
  if (!completionPending_) return;
  // Selecting the item writes its full text, so the completed part has to be marked after this
  // call and not before.
  SetItemIndex(pendingIndex_);
  const int length = static_cast<int>(Text().size());
  // The limit guards against a text that is shorter than the typed part.
  SetSel(std::min(typedLength_, length), length);
  completionPending_ = false;
}

void TCustomQvGridDropDown::DoEnter() {
  TQvCustomDropDown::DoEnter();
  // Rows hidden by an earlier narrow-down come back when the edit is entered, unless the grid has
  // a filter of its own active.
  if (grid_ != nullptr && !grid_->FilterActive && LookupMethod == lmNarrowDown) grid_->DataServices().RemoveAllFilters();
  typedText_.clear();
}

// ---- keys in the open pop-up

void TCustomQvGridDropDown::ControlKeyDown(std::uint16_t& Key, TShiftState Shift) {
  const bool gridKey = KeyIn(Key, {VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_UP, VK_DOWN}) && !(Shift & ssAlt);
  // Movement keys without Alt are kept from the base class and left to the grid. OnGridKeyDown
  // fires for them all the same.
  if (!gridKey) TQvCustomDropDown::ControlKeyDown(Key, Shift);
  if (OnGridKeyDown) OnGridKeyDown(this, Key, Shift);
}

void TCustomQvGridDropDown::ControlKeyUp(std::uint16_t& Key, TShiftState Shift) {
  if (KeyIn(Key, {VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_UP, VK_DOWN}) && !(Shift & ssAlt)) typedText_.clear();
  else TQvCustomDropDown::ControlKeyUp(Key, Shift);
  if (OnGridKeyUp) OnGridKeyUp(this, Key, Shift);
}

void TCustomQvGridDropDown::ControlKeyPress(char& Key) {
  const bool alt = GetKeyState(VK_MENU) < 0;
  // Enter and Escape (27) end the search, and in an editable grid the characters belong to the
  // cells, so none of them is looked up.
  if (((Key == '\r' || Key == 27) && !alt) || (grid_ != nullptr && (grid_->Options() & goEditing))) {
    typedText_.clear();
  } else if (grid_ != nullptr) {
    int row = IncrementalLookup(Key);
    // A lookup over the items answers with an item index, a narrow-down with a grid row.
    if (row >= 0 && UseItems && LookupMethod == lmLookup) row = ShownRowOfItem(row);
    // A narrow-down returns the first row below the fixed ones even when no row is left: with one
    // fixed row and nothing found, row 1 equals a row count of 1 and is turned away here.
    if (row < grid_->FixedRows() || row >= grid_->RowCount()) {
      typedText_.clear();
    } else {
      ShowLookupRow(row);
    }
  }
  if (OnGridKeyPress) OnGridKeyPress(this, Key);
}

// The found row at the top of the view (when the rows do not all fit) and current. A key that
// finds the row already current at the top (the next character of the same text) leaves the
// grid as it stands: nothing on it changes, so nothing is painted again.
void TCustomQvGridDropDown::ShowLookupRow(int Row) {
  const int top = grid_->TopRow();
  // Scrolling makes sense only when rows are out of view: 8 visible and 1 fixed row against 50
  // rows scrolls, against 9 it does not.
  if (grid_->VisibleRowCount() + grid_->FixedRows() < grid_->RowCount()) grid_->SetTopRow(Row);
  if (grid_->Row() == Row && grid_->Col() == 0 && grid_->TopRow() == top) return;
  grid_->SetRow(Row);
  grid_->SetCol(0);
  grid_->RepaintRow(Row);
}

// ---- lookup of typed characters

int TCustomQvGridDropDown::IncrementalLookup(char Char) {
  // Reset first, so that a failed search does not leave the hit of the previous one behind.
  lookupHitIndex_ = -1;
  if (LookupMethod == lmNone) return -1;
  if (Char != '\b' && Char != '\t') typedText_ += Char;
  if (Char == '\b') {
    TypedBackspace();
    return -1;
  }
  // Only the search key is trimmed. typedText_ keeps its spaces, so "New", a space and "Y" still
  // add up to "New Y".
  const std::string key = Trim(typedText_, " ");
  if (LookupMethod == lmNarrowDown) return NarrowDownStep(key);
  return LookupStep(key, Char);
}

// Backspace takes the selection (what a completion added) or the last typed character; the edit
// then ends at the caret.
bool TCustomQvGridDropDown::TypedBackspace() {
  // With "Berlin" shown and "rlin" selected, the text becomes "Be" with the caret at 2, and
  // typedText_ stays as it is.
  if (SelLength() > 0 && !typedText_.empty()) {
    std::string text = Text();
    const int start = SelStart();
    text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(SelLength()));
    SetProgramText(text);
    SetSel(start, start);
    return true;
  }
  if (!typedText_.empty()) typedText_.pop_back();
  // SetProgramText keeps this shortening from starting a new completion.
  SetProgramText(typedText_);
  const int n = static_cast<int>(typedText_.size());
  SetSel(n, n);
  return false;
}

void TCustomQvGridDropDown::SelectRestAfterTyped() {
  const int typed = std::min(static_cast<int>(typedText_.size()), static_cast<int>(Text().size()));
  SetSel(typed, static_cast<int>(Text().size()));
}

int TCustomQvGridDropDown::NarrowDownStep(const std::string& Key) {
  if (grid_ == nullptr) return -1;
  // An empty key means no restriction: every filter goes, and the first data row is the answer.
  if (Key.empty()) {
    grid_->DataServices().RemoveAllFilters();
    return grid_->FixedRows();
  }
  grid_->FixedRowAlways = true;
  grid_->DataServices().NarrowDownFilter(Key, 0, LookupColumn);
  if (style_ == dsDropDown && grid_->RowCount() > grid_->FixedRows()) {
    SetProgramText(grid_->Cells(LookupColumn, grid_->FixedRows()));
    // This reads the length of typedText_, so it has to run before the text is cleared.
    SelectRestAfterTyped();
    typedText_.clear();
  }
  return grid_->FixedRows();
}

void TCustomQvGridDropDown::ShowLookupMatch(int Index, const std::string& Match, bool SelectRest) {
  itemIndex_ = Index;
  lookupHitIndex_ = Index;
  SetText(Match);
  // The index and the text are in place before OnSelect fires, and the rest is marked last so that
  // neither the new text nor the handler disturbs the marking.
  DoSelect();
  if (SelectRest) SelectRestAfterTyped();
}

int TCustomQvGridDropDown::LookupStep(const std::string& Key, char Char) {
  std::string match;
  int index = -1;
  if (FindLookupMatch(Key, match, index)) {
    lastGridRow_ = index;
    ShowLookupMatch(index, match, style_ == dsDropDown);
    return index;
  }
  // An edit that takes free text keeps what was typed even when nothing matches. The list style
  // goes on and tries the last character alone: after "be", an "x" that matches no "bex" searches
  // for "x".
  if (style_ == dsDropDown) return -1;
  if (FindLookupMatch(std::string(1, Char), match, index)) {
    ShowLookupMatch(index, match, false);
    return index;
  }
  typedText_.clear();
  return -1;
}

// ---- completion while typing

void TCustomQvGridDropDown::SetProgramText(const std::string& Value) {
  // The former value is put back, not plain false, so a call made during a running completion does
  // not lift its guard.
  const bool completing = completing_;
  completing_ = true;
  SetPlainText(Value);
  completing_ = completing;
}

void TCustomQvGridDropDown::TextChanged() {
  TQvCustomDropDown::TextChanged();
  Change();
}

void TCustomQvGridDropDown::SetText(const std::string& Value) {
  const bool completing = completing_;
  completing_ = true;
  TQvCustomDropDown::SetText(Value);
  completing_ = completing;
}

void TCustomQvGridDropDown::Change() {
  // Text written by the program comes through here too; without this test each completion would
  // start another one.
  if (completing_) return;
  completionPending_ = false;
  if (!completionEnabled_) return;
  SetModifiedFlag(!Text().empty());
  CompleteText();
}

void TCustomQvGridDropDown::CompleteText() {
  if (completing_) return;
  // Only the part before the caret counts as typed; what follows is normally the marked rest of an
  // earlier completion.
  const std::string typed = Text().substr(0, static_cast<std::size_t>(std::max(0, SelStart())));
  const std::string key = AnsiUpperCase(typed);
  // The lookup list always compares upper-cased, whatever CaseSensitive says.
  const int match = CompletionIndex().FirstWithPrefix(key);
  completing_ = true;
  if (match >= 0) {
    const std::string entry = lookupList_.Strings(match);
    // The typed letters keep their case and only the missing tail comes from the entry: "be" with
    // entry "Berlin" becomes "berlin".
    std::string text = Text().substr(0, std::min(key.size(), Text().size()));
    if (entry.size() > key.size()) text += entry.substr(key.size());
    if (text.size() > 255) text.resize(255);
    itemIndex_ = match;
    // KeyUp picks up this index and the typed length when the key is released, and applies the
    // selection and the marking again.
    pendingIndex_ = match;
    typedLength_ = static_cast<int>(key.size());
    SetPlainText(text);
    completionPending_ = true;
    // For "berlin" after typing "be", positions 2 to 6 are marked, so the next character replaces
    // the suggested tail.
    SetSel(typedLength_, static_cast<int>(text.size()));
  } else if (!typed.empty() && typed != Text()) {
    // No entry starts with the typed part, so the text behind the caret, such as the tail of an
    // earlier suggestion, is cut off.
    SetPlainText(typed);
    const int n = static_cast<int>(typed.size());
    SetSel(n, n);
  }
  completing_ = false;
}
