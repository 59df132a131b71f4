/*
 * Lets the user pick an item from a multi-column grid in a pop-up while the edit shows that item's
 * lookup column. The shared state is itemIndex_: SetItemIndex changes it together with the edit
 * text, and item i sits in grid row i + 1, below the header. BeforeDropDown loads the grid,
 * DoDropDown finishes the opening, and DoDropUp accepts the chosen row or returns to the saved
 * index. Typing in the edit is gathered over KeyDown and KeyPress and completed in KeyUp, while
 * typing in the open list goes through PopupSearch. A table at the end maps component styles to
 * list colours.
 */
#include "ui/dropdown/multicolumn_dropdown.h"

#include <algorithm>

#include "platform/base/sysutils.h"
#include "platform/gui/grid/grid_scrollbars.h"
#include "platform/gui/key_state.h"
#include "ui/dropdown/dropdown_form.h"
#include "ui/dropdown/style_rows.h"

using multicolumn_dropdown::TQvColGrid;

namespace {

bool KeyIn(std::uint16_t Key, std::initializer_list<std::uint16_t> Keys) {
  return std::find(Keys.begin(), Keys.end(), Key) != Keys.end();
}

bool StartsWith(const std::string& Text, const std::string& Prefix) {
  return Text.size() >= Prefix.size() && Text.compare(0, Prefix.size(), Prefix) == 0;
}

}  // namespace

// ---- creation

TQvMultiColumnDropDown::TQvMultiColumnDropDown(TComponent* AOwner)
    : TQvCustomDropDown(AOwner), items_(this), columns_(this) {
  SetDropDownColor(clWhite);
  SetDropDownHeight(200);
  SetAutoSelect(true);
  SetSelectionColorStyle(1);
}

TQvMultiColumnDropDown::~TQvMultiColumnDropDown() {
  if (grid_ != nullptr) {
    // The handlers set in BeforeDropDown capture this and must not run once destruction has begun.
    grid_->OnSelect = nullptr;
    grid_->OnSelectCell = nullptr;
  }
}

void TQvMultiColumnDropDown::SetDropDownRowHeight(int Value) {
  // Zero and negative heights are ignored, which keeps a zero out of the division in
  // AdjustDropDownHeight.
  if (Value > 0) dropDownRowHeight_ = Value;
}

void TQvMultiColumnDropDown::Loaded() {
  TQvCustomDropDown::Loaded();
  // The list is built once loading is over, when both the items and the lookup column are in
  // place.
  BuildLookupList();
}

void TQvMultiColumnDropDown::Assign(const TObject* Source) {
  TQvCustomDropDown::Assign(Source);
  const auto* s = dynamic_cast<const TQvMultiColumnDropDown*>(Source);
  if (s == nullptr) return;
  CaseSensitive = s->CaseSensitive;
  DropDownAutoWidth = s->DropDownAutoWidth;
  dropDownRowHeight_ = s->dropDownRowHeight_;
  LineColor = s->LineColor;
  FixedLineColor = s->FixedLineColor;
  ColumnSizing = s->ColumnSizing;
  ColumnSizeWithDropDown = s->ColumnSizeWithDropDown;
  columns_.Assign(&s->columns_);
  HeaderColor = s->HeaderColor;
  HeaderColorTo = s->HeaderColorTo;
  HeaderHeight = s->HeaderHeight;
  headerFont_.Assign(s->headerFont_);
  lookupColumn_ = s->lookupColumn_;
  SelectionTextColor = s->SelectionTextColor;
  items_.Assign(&s->items_);
  // Copied as a plain field, after the items it points into; SetItemIndex would also write the
  // edit text.
  itemIndex_ = s->itemIndex_;
}

// ---- lookup

std::string TQvMultiColumnDropDown::LookupTextOf(int Index) const {
  // An index outside the items, such as -1 for no selection, gives an empty text, so callers need
  // no check of their own.
  if (Index < 0 || Index >= items_.Count()) return {};
  return items_.Items(Index)->TextOf(lookupColumn_);
}

std::string TQvMultiColumnDropDown::FoldCase(const std::string& Text) const {
  return CaseSensitive ? Text : AnsiUpperCase(Text);
}

void TQvMultiColumnDropDown::BuildLookupList() {
  if (lookupColumn_ < 0 || items_.Count() == 0) return;
  // Holds one entry per item in the same order, so an index found in lookupList_ is also an item
  // index; KeyDown and CompleteTypedText rely on this.
  lookupList_.Clear();
  for (int i = 0; i < items_.Count(); ++i) lookupList_.Add(LookupTextOf(i));
}

void TQvMultiColumnDropDown::SetLookupColumn(int Value) {
  lookupColumn_ = Value;
  // Cleared here because BuildLookupList leaves the list as it is for a negative column or no
  // items, and texts of the old column must not remain.
  lookupList_.Clear();
  BuildLookupList();
}

// Compares exactly, whatever CaseSensitive says; the first of equal texts wins.
int TQvMultiColumnDropDown::IndexOfLookupText(const std::string& Text) {
  for (int i = 0; i < items_.Count(); ++i)
    if (LookupTextOf(i) == Text) return i;
  return -1;
}

void TQvMultiColumnDropDown::FindLookupMatch(const std::string& Text, bool& Found, int& Index) {
  Index = Text.empty() ? -1 : PopupSearchMatch(Text);
  Found = Index >= 0;
}

// Folds both sides, so with CaseSensitive off "be" is compared as "BE" and finds "Berlin". The
// first match in list order wins, and an empty text matches nothing instead of everything.
int TQvMultiColumnDropDown::PopupSearchMatch(const std::string& Text) const {
  const std::string key = FoldCase(Text);
  if (key.empty()) return -1;
  for (int i = 0; i < items_.Count(); ++i)
    if (StartsWith(FoldCase(LookupTextOf(i)), key)) return i;
  return -1;
}

// ---- selection

// Any negative index is "none" (-1).
void TQvMultiColumnDropDown::SetItemIndex(int Value) {
  // An index past the end changes nothing, while a negative one clears both the selection and the
  // text.
  if (Value >= items_.Count()) return;
  if (Value < 0) Value = -1;
  itemIndex_ = Value;
  SetText(Value >= 0 ? LookupTextOf(Value) : std::string());
}

void TQvMultiColumnDropDown::DoSelect() {
  if (OnSelect) OnSelect(this);
}

void TQvMultiColumnDropDown::SelectStep(int Target) {
  // OnSelect fires only for a real move, so paging down on the last item stays silent.
  if (Target == itemIndex_) return;
  SetItemIndex(Target);
  DoSelect();
}

void TQvMultiColumnDropDown::SelectFirst() {
  if (items_.Count() > 0) SelectStep(0);
}

void TQvMultiColumnDropDown::SelectLast() {
  if (items_.Count() > 0) SelectStep(items_.Count() - 1);
}

void TQvMultiColumnDropDown::SelectNext() {
  if (items_.Count() == 0) return;
  // With nothing selected the first step lands on item 0; SelectPrevious and the page steps do the
  // same.
  if (itemIndex_ < 0) SelectStep(0);
  else if (itemIndex_ + 1 < items_.Count()) SelectStep(itemIndex_ + 1);
}

void TQvMultiColumnDropDown::SelectPrevious() {
  if (items_.Count() == 0) return;
  if (itemIndex_ < 0) SelectStep(0);
  else if (itemIndex_ - 1 >= 0) SelectStep(itemIndex_ - 1);
}

void TQvMultiColumnDropDown::SelectPageDown() {
  if (items_.Count() == 0) return;
  // A page is ten items, held at the last one: with 25 items, 18 goes to 24 instead of 28.
  if (itemIndex_ < 0) SelectStep(0);
  else SelectStep(itemIndex_ + 10 < items_.Count() ? itemIndex_ + 10 : items_.Count() - 1);
}

void TQvMultiColumnDropDown::SelectPageUp() {
  if (items_.Count() == 0) return;
  // Held at the first item: 4 goes to 0 instead of -6.
  if (itemIndex_ < 0) SelectStep(0);
  else SelectStep(itemIndex_ - 10 >= 0 ? itemIndex_ - 10 : 0);
}

// ---- the pop-up

void TQvMultiColumnDropDown::CreateDropDownForm() {
  TQvCustomDropDown::CreateDropDownForm();
  if (grid_ == nullptr) {
    grid_ = new TQvColGrid(this);
    grid_->SetParent(DropDownForm());
  }
  grid_->SetBounds(0, 0, grid_->Width(), 180);
  grid_->SetColor(DropDownColor);
  grid_->SetDoubleBuffered(true);
  SetControl(grid_);
}

void TQvMultiColumnDropDown::BeforeDropDown() {
  TQvCustomDropDown::BeforeDropDown();
  DropDownForm()->CancelOnDeactivate = false;
  // From here to the end of DoDropDown, GridSelectCell ignores the grid, because loading it and
  // placing its row would otherwise change the selection.
  preparing_ = true;
  grid_->LoadFromDropDown(this);
  grid_->SetOptions(grid_->Options() | goThumbTracking);
  grid_->SetColor(DropDownColor);
  grid_->OnSelectCell = [this](TObject*, int ACol, int ARow, bool&) { GridSelectCell(ACol, ARow); };
  grid_->OnSelect = [this](TObject*) { GridSelect(); };
  // Cleared so that DoDropUp takes the grid's row only if one is chosen during this opening.
  grid_->SetRowChosen(false);
  // Item 0 sits in row 1. No selection gives row 0, which belongs to the header, and an index
  // beyond the loaded rows has no row at all; both start on row 1.
  const int row = itemIndex_ + 1;
  grid_->SetRow(row < grid_->FixedRows() || row >= grid_->RowCount() ? 1 : row);
  savedItemIndex_ = itemIndex_;
}

void TQvMultiColumnDropDown::DoDropDown() {
  if (!Enabled() || ReadOnly()) return;
  // Taken before the open list can change the index; Esc in KeyDown goes back to it.
  escapeItemIndex_ = itemIndex_;
  escapeValid_ = true;
  TQvCustomDropDown::DoDropDown();
  if (grid_ != nullptr) {
    grid_->HoverSelect = HoverSelect;
    SizeColumnsToDropDown();
    if (grid_->RowCount() > 1) {
      int row = itemIndex_ + 1;
      if (itemIndex_ < 0 || row >= grid_->RowCount()) row = 1;
      grid_->SetRow(row);
      const TRect r = grid_->CellRectOf(0, row);
      // A cell rectangle at the origin is taken as a row out of view. The grid then scrolls until
      // that row is the last visible one: row 30 with 8 visible rows gives top row 23.
      if (r.Left < 1 && r.Top < 1) grid_->SetTopRow(std::max(grid_->FixedRows(), row - grid_->VisibleRowCount() + 1));
    }
  }
  preparing_ = false;
}

void TQvMultiColumnDropDown::PlaceDropDownControl() {
  if (grid_ != nullptr) SetControl(grid_);
  TQvCustomDropDown::PlaceDropDownControl();
}

// Trims the height so that the grid shows whole rows only. With no bars, a height of 200, a header
// of 25 and rows of 20, (200 - 25 - 2) / 20 = 8 rows fit, giving 25 + 160 + 2 = 187. A sizeable
// pop-up keeps its height.
void TQvMultiColumnDropDown::AdjustDropDownHeight(int& Height) {
  if (DropDownSizeable) return;
  int bars = 0;
  if (DropDownHeader().Visible) bars += DropDownHeader().Height;
  if (DropDownFooter().Visible) bars += DropDownFooter().Height;
  const int a = Height - bars;
  Height = bars + HeaderHeight + dropDownRowHeight_ * ((a - HeaderHeight - 2) / dropDownRowHeight_) + 2;
}

void TQvMultiColumnDropDown::UpdateDropDownSize() {
  TQvCustomDropDown::UpdateDropDownSize();
  if (!DropDownAutoWidth || DropDownForm() == nullptr || grid_ == nullptr) return;
  // Client alignment ties the grid's width to the form's, so it is lifted while the form takes its
  // width from the grid.
  grid_->SetAlign(alNone);
  grid_->SetWidth(grid_->TotalWidth());
  DropDownForm()->SetWidth(grid_->Width() + 2 * DropDownBorderWidth);
  grid_->SetAlign(alClient);
}

// Starts from the widths in columns_, not from the grid's current ones, so repeated resizing does
// not pile up rounding errors.
void TQvMultiColumnDropDown::SizeColumnsToDropDown() {
  if (!ColumnSizeWithDropDown || grid_ == nullptr || DropDownForm() == nullptr) return;
  grid_->SetScrollBars(ssVertical);
  if (columns_.Count() == 0) return;
  std::vector<int> widths;
  for (int i = 0; i < columns_.Count() && i < grid_->ColCount(); ++i) widths.push_back(columns_.Items(i)->Width);
  int avail = DropDownForm()->Width();
  // When more rows exist than fit, the vertical scroll bar takes part of the width and the columns
  // share what is left.
  if (grid_->VisibleRowCount() < grid_->RowCount() - grid_->FixedRows()) avail -= ScrollBarExtent();
  // The total counts every column definition, also those without a grid column.
  std::vector<int> all;
  for (int i = 0; i < columns_.Count(); ++i) all.push_back(columns_.Items(i)->Width);
  const std::vector<int> scaled = ScaleColumnWidths(all, avail);
  for (std::size_t i = 0; i < widths.size(); ++i) grid_->SetColWidths(static_cast<int>(i), scaled[i]);
}

void TQvMultiColumnDropDown::DropDownResized() { SizeColumnsToDropDown(); }

void TQvMultiColumnDropDown::DoDropUp(bool Cancel) {
  // The index is settled before the base closes the pop-up, since the test needs the form still
  // visible. Cancel undoes the moves that GridSelectCell has already written to the edit.
  // Accepting takes the grid's row only when one was chosen, and makes the result the new saved
  // index.
  if (DropDownForm() != nullptr && DropDownForm()->Visible() && grid_ != nullptr) {
    if (Cancel) {
      if (savedItemIndex_ != itemIndex_) SetItemIndex(savedItemIndex_);
    } else {
      if (grid_->RowChosen()) SetItemIndex(grid_->Row() - 1);
      savedItemIndex_ = itemIndex_;
    }
  }
  TQvCustomDropDown::DoDropUp(Cancel);
}

void TQvMultiColumnDropDown::GridSelectCell(int ACol, int ARow) {
  // Row moves made by the wheel or during opening leave the selection alone; other moves update
  // the edit at once, while the list is still open.
  if (grid_ == nullptr || grid_->WheelMoving() || preparing_) return;
  SetItemIndex(ARow - 1);
  if (!OnDropDownCellClick) return;
  std::string value;
  if (ARow - 1 >= 0 && ARow - 1 < items_.Count()) value = items_.Items(ARow - 1)->TextOf(ACol);
  OnDropDownCellClick(this, ACol, ARow, value);
}

// OnSelect comes last, after the index is set and the pop-up is told to close, so its handler sees
// the final selection.
void TQvMultiColumnDropDown::GridSelect() {
  if (grid_ == nullptr) return;
  if (grid_->RowChosen()) SetItemIndex(grid_->Row() - 1);
  DoDropUp(false);
  DoSelect();
}

// ---- keys of the open list

void TQvMultiColumnDropDown::ControlKeyDown(std::uint16_t& Key, TShiftState Shift) {
  // Arrow and page keys stay with the grid, which moves its own row; passed on, they would also
  // reach WndProc and move the selection a second time. With Alt held WndProc ignores them, so
  // they may go through.
  if (!KeyIn(Key, {VK_PRIOR, VK_NEXT, VK_UP, VK_DOWN}) || (Shift & ssAlt)) Perform(WM_KEYDOWN, Key, 0);
  if (Key == VK_TAB) {
    Key = 0;
    CloseDropDown(false);
    SelectValue();
  }
}

void TQvMultiColumnDropDown::ControlKeyUp(std::uint16_t& Key, TShiftState Shift) {
  if (!KeyIn(Key, {VK_PRIOR, VK_NEXT, VK_UP, VK_DOWN}) || (Shift & ssAlt)) Perform(WM_KEYUP, Key, 0);
}

void TQvMultiColumnDropDown::ControlKeyPress(char& Key) { PopupSearch(Key); }

// Selects only the part not yet typed, so that the next key replaces it: "be" finding "Berlin"
// selects 2 to 6, "rlin". The typed count is held to the text's length.
void TQvMultiColumnDropDown::ShowSearchMatch(int Index, int Typed) {
  itemIndex_ = Index;
  const std::string text = LookupTextOf(Index);
  SetText(text);
  const int typed = std::min<int>(Typed, static_cast<int>(text.size()));
  SetSel(typed, static_cast<int>(text.size()));
  if (grid_ == nullptr) return;
  const int row = Index + grid_->FixedRows();
  if (row < grid_->TopRow() || row >= grid_->TopRow() + grid_->VisibleRowCount()) grid_->SetTopRow(row);
  grid_->SetRow(row);
  grid_->SetCol(0);
}

// Only Enter and Esc end the search: punctuation typed into the list is searched like any other
// character.
void TQvMultiColumnDropDown::PopupSearch(char Key) {
  const bool alt = GetKeyState(VK_MENU) < 0;
  const bool editing = grid_ != nullptr && grid_->EditorMode();
  if ((!alt && (Key == '\r' || Key == 27)) || editing) {
    popupSearchText_.clear();
    return;
  }
  if (Key == '\b') {
    if (SelLength() == 0) {
      if (!popupSearchText_.empty()) popupSearchText_.pop_back();
      SetText(popupSearchText_);
    } else {
      // The selection goes, together with the character before it.
      const int start = std::max(0, SelStart() - 1);
      std::string text = Text();
      text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(SelLength() + (SelStart() - start)));
      SetPlainText(text);
    }
    const int n = static_cast<int>(Text().size());
    SetSel(n, n);
    popupSearchText_.clear();
    return;
  }
  if (Key != '\t') popupSearchText_ += Key;
  int match = PopupSearchMatch(popupSearchText_);
  if (match >= 0) {
    ShowSearchMatch(match, static_cast<int>(popupSearchText_.size()));
    return;
  }
  // When the longer text finds nothing, the last character starts a new search: after "be", an "x"
  // without any "bex" looks for entries starting with "x".
  match = PopupSearchMatch(std::string(1, Key));
  if (match < 0) {
    popupSearchText_.clear();
    return;
  }
  popupSearchText_ = std::string(1, Key);
  ShowSearchMatch(match, 1);
}

// ---- keys of the edit

void TQvMultiColumnDropDown::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (lookupColumn_ < 0 || items_.Count() == 0) {
    TQvCustomDropDown::KeyDown(Key, Shift);
    return;
  }
  if (KeyIn(Key, {VK_BACK, VK_ESCAPE, VK_DELETE})) incrementalText_.clear();
  // Holds the characters of one key press: emptied here, filled by KeyPress and read by
  // CompleteTypedText on release.
  typedChars_.clear();
  if (Key == VK_RETURN) {
    if (!ReadOnly()) {
      const int i = lookupList_.IndexOf(Text());
      if (i >= 0) {
        SetText(lookupList_.Strings(i));
        SetItemIndex(i);
      }
    }
    // Enter is turned into a posted Tab, which is handled after this message is done. Zeroing Key
    // hides Enter from the base here, and KeyPress and KeyUp hold back the rest of the same key
    // press.
    if (ReturnIsTab) {
      PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
      Key = 0;
    }
  }
  // The base may change Key, so Esc is tested on a copy. The index goes back only after the base
  // has handled the key.
  const std::uint16_t key = Key;
  TQvCustomDropDown::KeyDown(Key, Shift);
  if (key == VK_ESCAPE && escapeValid_) SetItemIndex(escapeItemIndex_);
}

void TQvMultiColumnDropDown::KeyPress(char& Key) {
  if (Key == '\r' && ReturnIsTab) {
    Key = 0;
    return;
  }
  if (Key != 0) typedChars_ += Key;
  TQvCustomDropDown::KeyPress(Key);
}

void TQvMultiColumnDropDown::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  if (!(Key == VK_RETURN && ReturnIsTab)) TQvCustomDropDown::KeyUp(Key, Shift);
  // Completing after Backspace would put back the text just deleted.
  if (Key == VK_BACK) return;
  CompleteTypedText(Key);
}

// Completion on key release: the first lookup text starting with what was typed fills the rest
// of the edit, selected.
void TQvMultiColumnDropDown::CompleteTypedText(std::uint16_t Key) {
  SetModifiedFlag(!Text().empty());
  std::string typed;
  std::string beforeCaret;
  // With LookupIncr, characters add up over several key presses, and a key that yields none starts
  // over. Otherwise, and for key codes up to 31, the text before the caret counts as typed.
  if (LookupIncr && Key > 31) {
    if (typedChars_.empty()) incrementalText_.clear();
    else incrementalText_ += typedChars_;
    typed = FoldCase(incrementalText_);
  } else {
    incrementalText_.clear();
    beforeCaret = Text().substr(0, static_cast<std::size_t>(std::max(0, SelStart())));
    typed = FoldCase(beforeCaret);
  }
  if (lookupList_.Count() == 0) return;
  int match = -1;
  if (!typed.empty())
    for (int i = 0; i < lookupList_.Count() && match < 0; ++i)
      if (StartsWith(FoldCase(lookupList_.Strings(i)), typed)) match = i;
  if (match < 0) {
    // Without a match the edit is cut to the text before the caret. In the incremental case
    // beforeCaret is empty and the edit stays as it is.
    if (!beforeCaret.empty()) {
      SetPlainText(beforeCaret);
      const int n = static_cast<int>(beforeCaret.size());
      SetSel(n, n);
    }
    return;
  }
  // Set directly, since SetItemIndex would replace the typed letters with the entry's own.
  itemIndex_ = match;
  completedIndex_ = match;
  typedLength_ = static_cast<int>(typed.size());
  const std::string entry = lookupList_.Strings(match);
  // Keeps the letters as typed and adds the entry's rest: "be" with "Berlin" gives "berlin", with
  // 2 to 6 selected.
  std::string text = Text().substr(0, std::min<std::size_t>(typed.size(), Text().size()));
  if (entry.size() > typed.size()) text += entry.substr(typed.size());
  if (text.size() > 255) text.resize(255);
  SetPlainText(text);
  // Must follow SetPlainText, because TextChanged clears the flag.
  completed_ = true;
  popupSearchText_ = text;
  SetSel(typedLength_, static_cast<int>(text.size()));
  // The grid may hold fewer rows than the lookup list has entries, so the row is checked first.
  if (grid_ != nullptr && match + grid_->FixedRows() < grid_->RowCount()) grid_->SetRow(match + grid_->FixedRows());
}

void TQvMultiColumnDropDown::TextChanged() {
  completed_ = false;
  TQvCustomDropDown::TextChanged();
}

void TQvMultiColumnDropDown::WndProc(TMessage& Message) {
  // Read before the base handles the message, so the steps below use the key as it came in.
  const auto key = static_cast<std::uint16_t>(Message.WParam);
  TQvCustomDropDown::WndProc(Message);
  if (Message.Msg != WM_KEYDOWN || !Enabled() || GetKeyState(VK_MENU) < 0 || ReadOnly()) return;
  switch (key) {
    case VK_PRIOR: SelectPageUp(); break;
    case VK_NEXT: SelectPageDown(); break;
    case VK_UP: SelectPrevious(); break;
    case VK_DOWN: SelectNext(); break;
    case VK_END:
      // In an editable edit End and Home belong to the caret, so they move the selection only when
      // the editor is off.
      if (!EditorEnabled()) SelectLast();
      break;
    case VK_HOME:
      if (!EditorEnabled()) SelectFirst();
      break;
    default: break;
  }
}

// ---- looks

namespace {

// The list colours of one component style. The headerFont value counts only with headerFontColour
// set. With selectionColours set, selection is used and selectionStyle is not; without it, the
// reverse holds.
struct ListLook {
  DERIRerur style;
  TColor header, headerTo;
  bool headerFontColour;
  TColor headerFont, line, fixedLine;
  int selectionStyle;
  bool selectionColours;
  TColor selection, selectionText;
};

constexpr TColor C(unsigned V) { return static_cast<TColor>(V); }

const ListLook kListLooks[] = {
    {tsOffice2003Blue, C(0xD68759), C(0x933803), true, C(0xFFFFFF), C(0x962D00), C(0x962D00), 1, false, 0, 0},
    {tsOffice2003Silver, C(0xBDA4A5), C(0x957475), false, 0, C(0x947C7C), C(0x947C7C), 1, false, 0, 0},
    {tsOffice2003Olive, C(0x82C0AF), C(0x447A63), false, 0, C(0x588060), C(0x588060), 1, false, 0, 0},
    {tsOffice2003Classic, C(0x808080), C(0x808080), false, 0, C(0x808080), C(0x808080), 1, false, 0, 0},
    {tsOffice2007Luna, C(0xFFEFE3), C(0xFFD2AF), true, C(0x723708), C(0xFFD2AF), C(0xFFD2AF), 1, false, 0, 0},
    {tsOffice2007Obsidian, C(0xF2F1F0), C(0xC9C2BD), true, C(0x433C37), C(0x5C534C), C(0x5C534C), 1, false, 0, 0},
    {tsWindowsXP, clBtnFace, clBtnFace, true, 0, C(0xC0C0C0), 0, 0, true, clHighlight, clHighlightText},
    {tsWhidbey, C(0xEBEEEF), C(0x7E9898), true, C(0xFFFFFF), C(0x962D00), C(0x962D00), 1, false, 0, 0},
    {tsOffice2007Silver, C(0xF8F7F6), C(0xE8E0DB), true, C(0x8B4215), C(0x74706F), C(0x74706F), 1, false, 0, 0},
    {tsWindowsVista, C(0xFFFDF9), C(0xFFFAF0), true, 0, C(0xFCF2DA), C(0xFCF2DA), 2, false, 0, 0},
    {tsWindows7, C(0xFDFBFA), C(0xFDF3EB), true, 0, C(0xFBD6B8), C(0xFBD6B8), 3, false, 0, 0},
    {tsTerminal, clBtnFace, clBtnFace, true, 0, C(0x808080), C(0x808080), 0, true, clHighlight, clHighlightText},
    {tsOffice2010Blue, C(0xEDDBCD), clNone, true, C(0x5B391E), C(0xEEDDCF), C(0xEEDDCF), 0, true, C(0x6CD0FF), 0},
    {tsOffice2010Silver, C(0xEDE9E5), clNone, true, C(0x5B391E), C(0xEEDDCF), C(0xEEDDCF), 0, true, C(0x6CD0FF), 0},
    {tsOffice2010Black, C(0x828282), clNone, true, C(0xD7D7D6), C(0xEEDDCF), C(0xEEDDCF), 0, true, C(0x6CD0FF), 0},
    {tsWindows8, C(0xF7F6F5), clNone, true, 0, C(0xE4E3E2), C(0xE4E3E2), 0, true, C(0xF7E0C9), 0},
    {tsWindows10, C(0xF7F6F5), clNone, true, 0, C(0xE4E3E2), C(0xE4E3E2), 0, true, C(0xF7E0C9), 0},
    {tsOffice2013White, C(0xFFFFFF), clNone, true, 0, C(0xD4D4D4), C(0xD4D4D4), 0, true, C(0xFCE2C8), 0},
    {tsOffice2013LightGray, C(0xF6F6F6), clNone, true, 0, C(0xC6C6C6), C(0xC6C6C6), 0, true, C(0xFCE2C8), 0},
    {tsOffice2013Gray, C(0xE5E5E5), clNone, true, 0, C(0xABABAB), C(0xABABAB), 0, true, C(0xFCE2C8), 0},
    {tsOffice2016White, C(0xFFFFFF), clNone, true, 0, C(0xD4D4D4), C(0xD4D4D4), 0, true, C(0xE3BDA3), 0},
    {tsOffice2016Gray, C(0x444444), clNone, true, C(0xF0F0F0), C(0x444444), C(0x444444), 0, true, C(0xB2B2B2), 0},
    {tsOffice2016Black, C(0x444444), clNone, true, C(0xFFFFFF), C(0x6A6A6A), C(0x6A6A6A), 0, true, C(0x444444),
     C(0xFFFFFF)},
    {tsOffice2019White, C(0xFFFFFF), clNone, true, C(0x444648), C(0xD4D4D4), C(0xABABAB), 0, true, C(0xF2E1D5),
     C(0x3B3B3B)},
    {tsOffice2019Gray, C(0x232425), clNone, true, C(0xF0F0F0), C(0xD4D4D4), C(0x999999), 0, true, C(0x969696),
     C(0x232425)},
    {tsOffice2019Black, C(0x303132), clNone, true, C(0xFFFFFF), C(0xD4D4D4), C(0x999999), 0, true, C(0x505050),
     C(0xFFFFFF)},
};

}  // namespace

void TQvMultiColumnDropDown::SetSelectionColorStyle(int Style) {
  // Styles 2 and 3 share their colours here; other values, such as 0, change none of them and only
  // reach the base.
  if (Style == 1) {
    LineColor = C(0xF1EDEB);
    FixedLineColor = C(0xD1BBA4);
    SetSelectionColor(C(0x5EC1F1));
  } else if (Style == 2 || Style == 3) {
    SetSelectionColor(C(0xEACAB6));
    LineColor = C(0xECECF0);
    FixedLineColor = C(0xD4D2D1);
  }
  TQvCustomDropDown::SetSelectionColorStyle(Style);
}

void TQvMultiColumnDropDown::SetComponentStyle(DERIRerur Style) {
  SetSelectionColorStyle(0);
  TQvCustomDropDown::SetComponentStyle(Style);
  const ListLook* look = StyleRowOf(kListLooks, Style);
  // A style without a row leaves the header and line colours below untouched.
  if (!look) return;
  HeaderColor = look->header;
  HeaderColorTo = look->headerTo;
  if (look->headerFontColour) headerFont_.SetColor(look->headerFont);
  LineColor = look->line;
  FixedLineColor = look->fixedLine;
  if (look->selectionColours) {
    // Reset again, as the base's SetComponentStyle may have chosen a selection style since the
    // first reset.
    SetSelectionColorStyle(0);
    SetSelectionColor(look->selection);
    // Both ends get the same colour, so the selection has no gradient.
    SetSelectionColorTo(look->selection);
  } else {
    // Runs after the line colours are set, so with styles 1 to 3 those from SetSelectionColorStyle
    // are the ones that stay.
    SetSelectionColorStyle(look->selectionStyle);
  }
  SelectionTextColor = look->selectionText;
}
