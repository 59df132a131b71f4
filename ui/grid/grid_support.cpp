/*
 * Keeps a grid's hidden rows and column filter conditions, and joins the grid to editors written
 * by the application. A hidden row enters an item as a whole cell record, which becomes a string
 * list once a caller asks for one. Item and collection share the counts by level, with counted_
 * telling whether an item is in them. A changed condition leads to a repaint of the header row.
 * Keys for an in-place editor pass HookedWndProc and EditorKeyHandback before they reach the grid
 * or the editor; pop-up edits end in ClosePopup.
 */
#include "ui/grid/grid_support.h"

#include <algorithm>
#include <typeinfo>

#include "platform/gui/forms.h"
#include "ui/grid/grid_editing.h"
#include "ui/grid/string_grid.h"

// --- hidden-row items

void SortAscendingRuns(std::vector<int>& Values) {
  // Holds the index where each run begins; equal neighbours stay in one run. For 1 4 7 2 5 3 the
  // starts are 0, 3 and 5. An empty list keeps the single start 0 and returns below.
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 1; i < Values.size(); ++i)
    if (Values[i] < Values[i - 1]) starts.push_back(i);
  if (starts.size() == 1) return;
  if (starts.size() > 16) {
    std::sort(Values.begin(), Values.end());
    return;
  }
  // The end of the list closes the last run, so that neighbouring entries bound one run: 0, 3, 5,
  // 6 in the example. Merging goes on until only 0 and the end are left.
  starts.push_back(Values.size());
  while (starts.size() > 2) {
    std::vector<std::size_t> merged{0};
    for (std::size_t k = 0; k + 2 < starts.size(); k += 2) {
      const auto first = Values.begin();
      std::inplace_merge(first + static_cast<std::ptrdiff_t>(starts[k]), first + static_cast<std::ptrdiff_t>(starts[k + 1]),
                         first + static_cast<std::ptrdiff_t>(starts[k + 2]));
      merged.push_back(starts[k + 2]);
    }
    // An even number of bounds means an odd number of runs, so the last run had no partner. Its
    // end must be carried over: 0, 3, 5, 6 becomes 0, 5, 6, and the next pass merges the rest.
    if (starts.size() % 2 == 0) merged.push_back(starts.back());
    starts = std::move(merged);
  }
}

TGridItem::TGridItem(TCollection* Collection) : TCollectionItem(Collection) {
  // The store learnt of the item before it was a grid item. (Both classes are final: a look at
  // the exact class, which a million items made at once can afford.)
  if (Collection && typeid(*Collection) == typeid(TGridItems)) {
    counted_ = true;
    static_cast<TGridItems*>(Collection)->CountLevel(level_, 1);
  }
}

// counted_ is already false when the item was extracted or its store is being destroyed, so an
// item is never counted out twice.
TGridItem::~TGridItem() {
  // The store hears of the leaving item only once it is no grid item any more.
  if (counted_) static_cast<TGridItems*>(Collection())->CountLevel(level_, -1);
}

// Makes the extras on first use, even for a const item. Callers that only want to look use
// ListIfAny or HasControls, which allocate nothing.
TGridItem::TExtras& TGridItem::Extras() const {
  if (!extras_) extras_ = std::make_unique<TExtras>();
  return *extras_;
}

std::vector<TGridItem::TCellControl>& TGridItem::Controls() { return Extras().controls; }

TStringList& TGridItem::List() const {
  std::unique_ptr<TStringList>& list = Extras().list;
  if (!list) list = std::make_unique<TStringList>();
  if (holdsRow_) {
    // The held record becomes the list: its texts are copied, its objects come along.
    auto* self = const_cast<TGridItem*>(this);
    self->holdsRow_ = false;
    // The record moves into a local and is released when this block ends. From here on HoldsRow
    // and CellView answer false, although the caller may have asked through a const item.
    const TRowRecord row = std::move(row_);
    list->Clear();
    for (int c = 0; c < rowCols_; ++c) list->AddObject(std::string(row.Text(c)), row.Object(c));
  }
  return *list;
}

TStrings& TGridItem::Items() { return List(); }
const TStrings& TGridItem::Items() const { return List(); }

void TGridItem::SetItems(const TStrings* Value) {
  TStringList& list = List();
  // Giving an item its own list changes nothing. A held record has already become that list in the
  // line above.
  if (Value == &list) return;
  if (Value)
    list.Assign(Value);
  else
    list.Clear();
}

void TGridItem::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TGridItem*>(Source);
  if (!src || src == this) return;
  idx_ = src->idx_;
  height_ = src->height_;
  // Goes through SetLevel instead of the field, so that the store's counts move with the level.
  SetLevel(src->level_);
  // Reading the source's Items() turns a record held there into a list as well. Controls waiting
  // in either item are not copied.
  List().Assign(&src->Items());
}

void TGridItem::SetRow(TRowRecord&& Row, int Cols) {
  // The old list would otherwise hold the texts of an earlier row. Controls in the extras stay.
  if (extras_) extras_->list.reset();
  row_ = std::move(Row);
  rowCols_ = Cols;
  holdsRow_ = true;
}

std::string TGridItem::CellText(int Index) const {
  if (Index < 0 || Index >= CellCount()) return {};
  // The range check also covers an item without a list: its cell count is 0, so ListIfAny cannot
  // be null here.
  if (!holdsRow_) return ListIfAny()->Get(Index);
  return std::string(row_.Text(Index));
}

TObject* TGridItem::CellObject(int Index) const {
  if (Index < 0 || Index >= CellCount()) return nullptr;
  if (!holdsRow_) return ListIfAny()->GetObject(Index);
  return row_.Object(Index);
}

TGridItems::TGridItems()
    : TCollection([](TCollection* C) {
        // The item's own constructor counts it: what the store is told of it on the way (still a
        // plain collection item then) needs no look at its class, which would compare class names.
        auto* store = static_cast<TGridItems*>(C);
        store->making_ = true;
        // Clears the flag on every way out, also when making the item throws. Left set, it would
        // make Notify ignore items added later.
        struct TMade {
          TGridItems* store;
          ~TMade() { store->making_ = false; }
        } made{store};
        return new TGridItem(C);
      }) {}

// With counted_ cleared, an item's destructor no longer reaches for a store whose counts are gone.
TGridItems::~TGridItems() {
  // The items outlive the counts (the collection frees them after this).
  for (int i = 0; i < Count(); ++i) Items(i)->counted_ = false;
}

void TGridItems::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  // Only grid items are counted; an item that leaves is counted out once (a deleted one is
  // reported as deleting, then as extracted). An item being made or freed is counted by itself.
  if (making_ || typeid(*Item) != typeid(TGridItem)) return;
  auto* item = static_cast<TGridItem*>(Item);
  // An item that comes from elsewhere at level 3 adds 1 to that level's count; when extracted it
  // takes 1 off again. The flag keeps a repeated notice from counting twice.
  if (Action == cnAdded && !item->counted_) {
    item->counted_ = true;
    CountLevel(item->level_, 1);
  } else if (Action == cnExtracting && item->counted_) {
    item->counted_ = false;
    CountLevel(item->level_, -1);
  }
}

// --- filter conditions

void TFilterData::SetColumn(int Value) {
  column_ = static_cast<std::int16_t>(Value);
  Changed(false);
}

void TFilterData::SetCondition(const std::string& Value) {
  condition_ = Value;
  Changed(false);
}

void TFilterData::SetConditionFromType(const std::string& Value) {
  // Only the value is quoted; the operators stay outside. New York with ftStartsWith gives "New
  // York"*, and Rome with ftNotContains gives !*Rome*.
  const std::string v = Value.find(' ') != std::string::npos ? "\"" + Value + "\"" : Value;
  switch (FilterType) {
    case ftStartsWith: SetCondition(v + "*"); break;
    case ftEndsWith: SetCondition("*" + v); break;
    case ftContains: SetCondition("*" + v + "*"); break;
    case ftNotContains: SetCondition("!*" + v + "*"); break;
    case ftEqual: SetCondition(v); break;
    case ftNotEqual: SetCondition("!" + v); break;
    case ftLargerThan: SetCondition(">" + v); break;
    case ftSmallerThan: SetCondition("<" + v); break;
    default: break;
  }
}

void TFilterData::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TFilterData*>(Source);
  if (!src || src == this) return;
  // The fields are written directly, so that one change is reported at the end instead of one for
  // each setter.
  column_ = src->column_;
  condition_ = src->condition_;
  CaseSensitive = src->CaseSensitive;
  Data = src->Data;
  Prefix = src->Prefix;
  Suffix = src->Suffix;
  Operation = src->Operation;
  RemoveAccented = src->RemoveAccented;
  Changed(false);
}

TFilter::TFilter(TQvStringGrid* AGrid)
    : TCollection([](TCollection* C) { return new TFilterData(C); }), grid_(AGrid) {}

TFilterData* TFilter::Add() {
  auto* item = static_cast<TFilterData*>(TCollection::Add());
  // The new item is already in the count, so 1 means there is no earlier condition to join it to.
  item->Operation = Count() == 1 ? foNONE : foAND;
  return item;
}

// Adds a condition when the column has none. To ask without changing the filter, use
// HasColumnFilter.
TFilterData* TFilter::GetColumnFilter(int Column) {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Column() == Column) return Items(i);
  TFilterData* item = Add();
  item->SetColumn(Column);
  return item;
}

void TFilter::RemoveColumnFilter(int Column) {
  // Runs backwards because a deletion shifts the later items down, and those have been looked at
  // already.
  for (int i = Count() - 1; i >= 0; --i)
    if (Items(i)->Column() == Column) Delete(i);
  if (grid_) grid_->RepaintCell(grid_->RealToDisplCol(Column), 0);
}

TFilterType TFilter::GetColumnFilterType(int Column) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Column() == Column) return Items(i)->FilterType;
  return ftContains;
}

bool TFilter::HasColumnFilter(int Column) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Column() == Column) return true;
  return false;
}

// Repaints the whole header row, which also covers a column that a condition has just left. A grid
// that is being destroyed or has no rows is not touched.
void TFilter::Update(TCollectionItem* Item) {
  TCollection::Update(Item);
  if (grid_ && !grid_->IsDestroying() && grid_->RowCount() > 0)
    for (int c = 0; c < grid_->ColCount(); ++c) grid_->RepaintCell(c, 0);
}

// --- editor links

TEditLink::TEditLink(TComponent* AOwner) : TComponent(AOwner) {}

TEditLink::~TEditLink() {
  // The hook refers to this link, so it has to come off before the link is gone; the control may
  // live longer.
  Unhook();
  if (grid_ && grid_->Editing()) grid_->Editing()->ForgetEditLink(this);
}

// The free notification lets Notification clear grid_ when the grid is destroyed before the link.
void TEditLink::SetGrid(TQvStringGrid* Value) {
  if (grid_ == Value) return;
  if (grid_) RemoveFreeNotification(grid_);
  grid_ = Value;
  if (grid_) FreeNotification(grid_);
}

void TEditLink::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  if (AComponent == grid_) grid_ = nullptr;
  // A control that is going away needs no procedure put back; the link only forgets it, and
  // FocusEditor can hook a new one.
  if (AComponent == hookedControl_) {
    hookedControl_ = nullptr;
    hooked_ = false;
  }
}

void TEditLink::Unhook() {
  if (hooked_ && hookedControl_) {
    hookedControl_->WindowProc = savedProc_;
    RemoveFreeNotification(hookedControl_);
  }
  hooked_ = false;
  hookedControl_ = nullptr;
}

bool TEditLink::KeyGoesToGrid(std::uint16_t Key) const {
  switch (Key) {
    case VK_TAB: return !WantTab;
    case VK_RETURN: return !WantKeyReturn;
    case VK_ESCAPE: return !WantKeyEscape;
    case VK_PRIOR:
    case VK_NEXT: return !WantKeyPriorNext;
    case VK_END: return !WantKeyHomeEnd;
    case VK_LEFT:
    case VK_RIGHT: return !WantKeyLeftRight;
    case VK_UP:
    case VK_DOWN: return !WantKeyUpDown;
    default: return false;
  }
}

void TEditLink::EditorKeyHandback(std::uint16_t& Key, TShiftState Shift) {
  if (!KeyGoesToGrid(Key) || !grid_) return;
  // The grid's editing validates, stores and moves on; without it the text is stored and the
  // key handed over as it is.
  if (grid_->Editing() && grid_->Editing()->EditLinkKey(*this, Key, Shift)) return;
  // Esc stores nothing: the editor gets its start text back and the cell keeps what it had.
  if (Key == VK_ESCAPE) WriteEditorText(StartText);
  std::string text;
  ReadEditorText(text);
  if (Key != VK_ESCAPE) StoreValue(text);
  SetEditorVisible(false);
  HideEditor();
  FocusGrid();
  // Esc and Enter end here. Other keys, such as Tab or an arrow, go on to the grid after the text
  // is stored, since moving first would change the cell that StoreValue writes to.
  if (Key == VK_ESCAPE || Key == VK_RETURN) {
    Key = 0;
    return;
  }
  grid_->EditorKeyHandback(Key, Shift);
  Key = 0;
}

void TEditLink::FocusGrid() {
  if (!grid_ || !grid_->CanFocus()) return;
  // Taking the focus may deactivate a pop-up form in the middle of this call. The flag tells
  // PopupDeactivate to store the text and not to close the pop-up.
  focusingGrid_ = true;
  grid_->SetFocus();
  focusingGrid_ = false;
}

void TEditLink::FinishEdit() {
  std::string text;
  ReadEditorText(text);
  StoreValue(text);
  SetEditorVisible(false);
  if (EditStyle == esPopup && grid_ && grid_->CanFocus()) grid_->SetFocus();
}

void TEditLink::FocusEditor(bool Show) {
  TWinControl* c = GetEditorControl();
  if (Show && c) {
    c->SetVisible(true);
    c->SetEnabled(true);
  }
  // Hooks only once: a second pass would save the hook itself as the editor's procedure, and it
  // would then call itself without end.
  if (c && EditStyle == esInplace && !hooked_) {
    hookedControl_ = c;
    FreeNotification(c);
    savedProc_ = c->WindowProc;
    c->WindowProc = [this](TMessage& m) { HookedWndProc(m); };
    hooked_ = true;
  }
  if (Show && c) {
    if (c->CanFocus()) c->SetFocus();
  } else if (!Show && grid_ && grid_->CanFocus()) {
    grid_->SetFocus();
  }
}

void TEditLink::HookedWndProc(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    // With goTabs the editor keeps arrows, Tab and every other key from the form's navigation, so
    // that they reach the hand-over below.
    if (savedProc_) savedProc_(Message);
    if (grid_ && (grid_->Options() & goTabs)) Message.Result |= DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
    return;
  }
  if (Message.Msg == WM_KEYDOWN) {
    auto key = static_cast<std::uint16_t>(Message.WParam);
    EditorKeyHandback(key, KeyDataToShiftState(Message.LParam));
    // A key set to 0 has been used up and the message stops here; otherwise the editor's own
    // procedure receives it.
    Message.WParam = key;
    if (key == 0) return;
  }
  if (savedProc_) savedProc_(Message);
}

void TEditLink::PlaceEditor(const TRect& R) {
  TWinControl* c = GetEditorControl();
  if (!c) return;
  const int line = grid_ ? grid_->GridLineWidth() : 0;
  // Leaves the grid line at the right and bottom uncovered. A cell from 10, 20 to 110, 40 with a
  // line of 1 gives an editor 99 wide and 19 high.
  c->SetBounds(R.Left, R.Top, R.Right - R.Left - line, R.Bottom - R.Top - line);
}

void TEditLink::SetEditorVisible(bool Visible) {
  if (TWinControl* c = GetEditorControl()) c->SetVisible(Visible);
}

void TEditLink::HideEditor() {
  TWinControl* c = GetEditorControl();
  if (!c || EditStyle != esInplace || !grid_) return;
  Unhook();
  c->SetVisible(false);
}

void TEditLink::StoreValue(const std::string& Text) {
  if (!grid_) return;
  // Writes to the grid's current cell, not to EditCol and EditRow, so it must run before the grid
  // moves on. Col() counts displayed columns, hence the conversion to the real one.
  grid_->SetCells(grid_->ToRealCol(grid_->Col()), grid_->Row(), Text);
}

void TEditLink::ClosePopup() {
  if (EditStyle != esPopup || !PopupForm) {
    FinishEdit();
    return;
  }
  if (grid_) grid_->CloseCellEditor();
  FinishEdit();
  if (grid_ && grid_->CanFocus()) {
    // The focus that comes back from the pop-up passes the grid's focus handling untouched (it
    // would open the editor again).
    if (!grid_->Focused()) grid_->EditLinkFocusMark = true;
    grid_->SetFocus();
  }
  // The link is told while the form still exists on screen; hiding it is the last step.
  PopupClosed();
  PopupForm->Hide();
}

void TEditLink::PopupDeactivate() {
  std::string text;
  ReadEditorText(text);
  if (grid_ && grid_->InplaceEditor()) grid_->InplaceEditor()->SetText(text);
  if (focusingGrid_) {
    StoreValue(text);
    return;
  }
  ClosePopup();
  // Set after ClosePopup, so a PopupClosed override still sees the earlier value.
  ClosedByDeactivate = true;
}
