/*
 * Copies option sets between objects of the same class and holds the setters that do more than
 * store a value. An Assign given null or an object of another class leaves its target as it was.
 * The setters keep dependent fields in step: the disjunct selection modes at design time, the link
 * to a partner grid, and the band cycle that RowColor divides by. Notices leave through events
 * that are skipped while unset.
 */
#include "ui/grid/grid_options.h"

#include "platform/gui/grid/grids.h"

// --- search bar

TSearchFooter::TSearchFooter(bool PlacedInDesigner) : font_(std::make_unique<TFont>()) {
  // The lambda holds this, which works because font_ belongs to this object and is destroyed with
  // it. A change the font reports goes on to OnChange through Changed().
  font_->OnChange = [this](TFont&) { Changed(); };
  // Only a grid newly placed in a designer gets these texts; otherwise the declared defaults stay.
  // The fields are written directly, so no notice goes out from here.
  if (PlacedInDesigner) {
    fFindPrevCaption = "Find &previous";
    fFindNextCaption = "Find &next";
    fMatchCaseCaption = "Match case";
    fHighLightCaption = "Highlight";
    fHintClose = "Close";
    fHintFindNext = "Find next occurrence";
    fHintFindPrev = "Find previous occurrence";
    fHintHighlight = "Highlight occurrences";
  }
}

void TSearchFooter::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TSearchFooter*>(Source);
  if (!src) return;
  QV_COPY(AlwaysHighLight);
  QV_COPY(Color);
  QV_COPY(ColorTo);
  QV_COPY(FindNextCaption);
  QV_COPY(FindPrevCaption);
  QV_COPY(HighLight);
  QV_COPY(HighLightCaption);
  QV_COPY(HintClose);
  QV_COPY(HintFindNext);
  QV_COPY(HintFindPrev);
  QV_COPY(HintHighlight);
  QV_COPY(IgnoreHTML);
  QV_COPY(IgnoreAccents);
  QV_COPY(MatchCaseCaption);
  QV_COPY(ResultFormat);
  QV_COPY(SearchActiveColumnOnly);
  QV_COPY(SearchColumn);
  QV_COPY(SearchMatchStart);
  QV_COPY(SearchHiddenRows);
  QV_COPY(SearchColor);
  QV_COPY(SearchTextColor);
  QV_COPY(SearchErrorColor);
  QV_COPY(SearchErrorTextColor);
  QV_COPY(SearchDirection);
  QV_COPY(SearchFromFocusCell);
  QV_COPY(SearchType);
  QV_COPY(ShowClose);
  QV_COPY(ShowFindNext);
  QV_COPY(ShowFindPrev);
  QV_COPY(ShowHighLight);
  QV_COPY(ShowMatchCase);
  QV_COPY(ShowResults);
  QV_COPY(Visible);
  // The font's own notice is held back: copying sends none.
  auto notice = std::move(font_->OnChange);
  // The state of a moved-from callback is not guaranteed, so it is emptied explicitly; otherwise
  // the copy below could still reach Changed().
  font_->OnChange = nullptr;
  font_->Assign(*src->font_);
  font_->OnChange = std::move(notice);
}

// --- navigation

void TNavigation::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TNavigation*>(Source);
  if (!src) return;
  QV_COPY(AdvanceOnEnter);
  QV_COPY(AdvanceOnEnterLoop);
  QV_COPY(AdvanceInsert);
  QV_COPY(AdvanceAutoEdit);
  QV_COPY(AdvanceSkipReadOnlyCells);
  QV_COPY(AdvanceDirection);
  QV_COPY(CursorAdvance);
  QV_COPY(CursorMoveRows);
  QV_COPY(AutoGotoWhenSorted);
  QV_COPY(AutoGotoIncremental);
  QV_COPY(AllowInsertRow);
  QV_COPY(AllowDeleteRow);
  QV_COPY(AllowDeleteCells);
  QV_COPY(InsertPosition);
  QV_COPY(AllowClipboardShortCuts);
  QV_COPY(AppendOnArrowDown);
  QV_COPY(HomeEndKey);
  QV_COPY(KeepHorizScroll);
  QV_COPY(LeftRightRowSelect);
  QV_COPY(MoveScrollOnly);
  QV_COPY(SkipFixedCells);
  QV_COPY(SkipReadOnly);
  QV_COPY(TabAdvanceDirection);
  QV_COPY(TabToNextAtEnd);
  QV_COPY(AlwaysEdit);
  QV_COPY(EditSelectAll);
  QV_COPY(CursorWalkEditor);
  QV_COPY(CursorWalkAlwaysEdit);
  QV_COPY(AllowCtrlEnter);
  QV_COPY(LineFeedOnEnter);
  QV_COPY(ImproveMaskSel);
  QV_COPY(ComboGetUpDown);
  QV_COPY(AutoComboDropSize);
  QV_COPY(AutoComboSelect);
  QV_COPY(SkipDisabledRows);
  QV_COPY(AllowEditButtonCells);
  QV_COPY(ToggleTriStateCheck);
  QV_COPY(AllowSmartClipboard);
  QV_COPY(AllowRTFClipboard);
  QV_COPY(AllowFmtClipboard);
  QV_COPY(AllowClipboardAlways);
  QV_COPY(AllowClipboardRowGrow);
  QV_COPY(AllowClipboardColGrow);
  QV_COPY(CopyHTMLTagsToClipboard);
  QV_COPY(ClipboardPasteAction);
  QV_COPY(ClipboardCutAction);
  QV_COPY(MoveRowOnSort);
  QV_COPY(MoveRowOnScroll);
  QV_COPY(AdvanceAuto);
}

// --- mouse actions

TMouseActions::TMouseActions() : fixedComboValues_(std::make_unique<TStringList>()) {}

// At design time, switching this mode on switches the column and cell modes off. At run time the
// three flags are independent and may be on together.
void TMouseActions::SetDisjunctRowSelect(bool Value) {
  fDisjunctRowSelect = Value;
  if (Value && Designing()) {
    fDisjunctColSelect = false;
    fDisjunctCellSelect = false;
  }
}

void TMouseActions::SetDisjunctColSelect(bool Value) {
  fDisjunctColSelect = Value;
  if (Value && Designing()) {
    fDisjunctRowSelect = false;
    fDisjunctCellSelect = false;
  }
}

void TMouseActions::SetDisjunctCellSelect(bool Value) {
  fDisjunctCellSelect = Value;
  if (Value && Designing()) {
    fDisjunctRowSelect = false;
    fDisjunctColSelect = false;
  }
}

// Switching this on also switches on DisjunctRowSelect and CheckAllCheck; switching it off leaves
// both as they are. The fields are written directly, so the design-time clearing in
// SetDisjunctRowSelect does not run. The notice goes out even for an unchanged value.
void TMouseActions::SetHotmailRowSelect(bool Value) {
  fHotmailRowSelect = Value;
  if (Value) {
    fDisjunctRowSelect = true;
    fCheckAllCheck = true;
  }
  if (OnSelectionStyleChange) OnSelectionStyleChange(this);
}

void TMouseActions::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TMouseActions*>(Source);
  if (!src) return;
  QV_COPY(AllSelect);
  QV_COPY(AllSelectAllFixedColumns);
  QV_COPY(ColSelect);
  QV_COPY(RowSelect);
  QV_COPY(RowSelectPersistent);
  QV_COPY(DisjunctRowSelectDrag);
  QV_COPY(DisjunctRowSelectNoCtrl);
  QV_COPY(DisjunctColSelectNoCtrl);
  QV_COPY(CheckAllCheck);
  QV_COPY(SelectOnRightClick);
  QV_COPY(SelectOnRightClickNewSelectionOnly);
  QV_COPY(RangeSelectAndEdit);
  QV_COPY(DirectEdit);
  QV_COPY(CaretPositioning);
  QV_COPY(DirectComboDrop);
  QV_COPY(DirectComboClose);
  QV_COPY(DirectDateDrop);
  QV_COPY(DirectDateClose);
  QV_COPY(AutoFocus);
  QV_COPY(FixedRowsEdit);
  QV_COPY(FixedColsEdit);
  QV_COPY(FixedRowsEditor);
  QV_COPY(FixedColsEditor);
  QV_COPY(AllColumnSize);
  QV_COPY(AllRowSize);
  QV_COPY(AutoSizeColOnDblClick);
  QV_COPY(SizeFixedCol);
  QV_COPY(PreciseNodeClick);
  QV_COPY(PreciseCheckBoxCheck);
  QV_COPY(MoveRowOnNodeClick);
  QV_COPY(NodeAllExpandContract);
  QV_COPY(ToggleNodeOnDblClick);
  QV_COPY(NoAutoRangeScroll);
  QV_COPY(NoScrollOnPartialRow);
  QV_COPY(NoScrollOnPartialCol);
  QV_COPY(PartialScrollDelta);
  QV_COPY(TouchScroll);
  QV_COPY(WheelIncrement);
  QV_COPY(WheelActive);
  QV_COPY(DisjunctRowSelect);
  QV_COPY(DisjunctColSelect);
  QV_COPY(DisjunctCellSelect);
  QV_COPY(WheelAction);
}

// --- partner grid

void TSyncGrid::SetGrid(TStringGrid* Value) {
  // Null passes this test, even without an owner, and clears the partner. For the owner itself the
  // old partner stays set.
  if (Value && Value == owner_) return;
  fGrid = Value;
  if (fGrid && owner_) owner_->FreeNotification(fGrid);
}

void TSyncGrid::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TSyncGrid*>(Source);
  if (!src) return;
  // Uses the setter for its owner check and free notification. If the source's partner is this
  // object's owner, the present partner stays, yet the flags below are still copied.
  SetGrid(src->fGrid);
  QV_COPY(ScrollVertical);
  QV_COPY(ScrollHorizontal);
  QV_COPY(SelectionRow);
  QV_COPY(SelectionColumn);
  QV_COPY(MoveRow);
  QV_COPY(MoveColumn);
}

// --- bands

void TBands::SetActive(bool Value) {
  // Below, OnChange is called directly and not through Notify(): on switching off, fActive is
  // already false, so Notify() would stay silent and the listener would miss it.
  if (fActive == Value) return;
  fActive = Value;
  if (OnChange) OnChange(this);
}

void TBands::SetPrimaryColor(TColor Value) {
  if (fPrimaryColor == Value) return;
  fPrimaryColor = Value;
  Notify();
}

void TBands::SetPrimaryLength(int Value) {
  if (fPrimaryLength == Value) return;
  fPrimaryLength = Value;
  // Updated before the notice, because a listener may ask for RowColor at once.
  cycle_ = fPrimaryLength + fSecondaryLength;
  Notify();
}

void TBands::SetSecondaryColor(TColor Value) {
  if (fSecondaryColor == Value) return;
  fSecondaryColor = Value;
  Notify();
}

void TBands::SetSecondaryLength(int Value) {
  if (fSecondaryLength == Value) return;
  fSecondaryLength = Value;
  cycle_ = fPrimaryLength + fSecondaryLength;
  Notify();
}

// Finds the row's place in the repeating pattern. With lengths 2 and 1 and one fixed row, row 5
// gives 4 % 3 = 1, which is below 2, so the primary colour; row 6 gives 5 % 3 = 2, so the
// secondary one.
TColor TBands::RowColor(int Row, int FixedRows) const {
  // Also keeps the modulo below from dividing by zero when both lengths are 0.
  if (cycle_ <= 0) return clNone;
  int k = (Row - FixedRows) % cycle_;
  // The remainder of a negative number is not positive in C++. Row 0 with one fixed row and a
  // cycle of 3 gives -1, which becomes 2.
  if (k < 0) k += cycle_;
  return k < fPrimaryLength ? fPrimaryColor : fSecondaryColor;
}

void TBands::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TBands*>(Source);
  if (!src) return;
  QV_COPY(Active);
  QV_COPY(PrimaryColor);
  QV_COPY(PrimaryLength);
  QV_COPY(SecondaryColor);
  QV_COPY(SecondaryLength);
  QV_COPY(Print);
  // The cycle is derived, so it is rebuilt from the two lengths just taken over; RowColor would
  // otherwise keep the old period.
  cycle_ = fPrimaryLength + fSecondaryLength;
}

// --- focus frame

void TFocusHelper::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TFocusHelper*>(Source);
  if (!src) return;
  QV_COPY(Enabled);
}
