// The string grid's disjunct row and column selection, the modified and disabled row states,
// the repaint helpers they use and the small moves of the current cell.
#include <algorithm>

#include "platform/base/sysutils.h"
#include "ui/core/int_list.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/string_grid.h"

// --- rows

int TQvStringGrid::SelectionFlagIndex(int ARow) const {
  // Row flags are indexed by real row. With persistence the caller's number is already a real row
  // and passes through. Without it the caller counts displayed rows, so the number is converted. A
  // negative row is returned unconverted, and callers must reject it before using it as an index.
  if (mouseActions_->RowSelectPersistent() || ARow < 0) return ARow;
  return DisplToRealRow(ARow);
}

// Inverse of SelectionFlagIndex: turns a flag index back into the row number that callers and
// events use in the current mode.
int TQvStringGrid::SelectionApiRow(int AFlagIndex) const {
  return mouseActions_->RowSelectPersistent() ? AFlagIndex : RealToDisplRow(AFlagIndex);
}

// For loops that walk displayed rows: gives the number SetRowSelected expects, which is the real
// row with persistence and the displayed row without it.
int TQvStringGrid::DisplToSelectionRow(int ADisplRow) const {
  return mouseActions_->RowSelectPersistent() && ADisplRow >= 0 ? DisplToRealRow(ADisplRow) : ADisplRow;
}

bool TQvStringGrid::GetRowSelected(int ARow) {
  const bool persistent = mouseActions_->RowSelectPersistent();
  // With persistence no range error is raised: a negative row simply reads as unselected in
  // disjunct mode, and a large one extends the flags below.
  if ((ARow < 0 || ARow >= RowCount() + HiddenRowCount()) && !persistent)
    throw EQvGridError("Invalid row " + IntToStr(ARow) + " accessed");
  if (mouseActions_->DisjunctRowSelect()) {
    if (ARow < 0) return false;
    const int at = SelectionFlagIndex(ARow);
    const std::size_t need = static_cast<std::size_t>(std::max(RowCount(), at + 1));
    // Even a read may lengthen the flags, so every row asked for has an entry. New entries start
    // unselected.
    if (rowStates_.Selected().size() < need) rowStates_.Selected().resize(need, false);
    return rowStates_.Selected()[static_cast<std::size_t>(at)];
  }
  // Outside disjunct mode the flags are ignored and the answer comes from the selection rectangle,
  // whose top and bottom may be in either order.
  const TGridRect s = Selection();
  return ARow >= std::min(s.Top, s.Bottom) && ARow <= std::max(s.Top, s.Bottom);
}

void TQvStringGrid::SetRowSelected(int ARow, bool State) {
  // Cleared before any exit, so that after an unchanged or vetoed call SyncRowSelection does not
  // read the result of an earlier one.
  lastRowSelectionChanged_ = false;
  if (ARow < 0 || (ARow >= RowCount() + HiddenRowCount() && RowCount() > FixedRows()))
    throw EQvGridError("Invalid row accessed");
  // The flag is kept by the real row, the row painted is the displayed one.
  const int at = SelectionFlagIndex(ARow);
  int displ = ARow;
  if (mouseActions_->RowSelectPersistent()) {
    // A hidden row is painted nowhere and is never the current one.
    const std::vector<int>& hidden = HiddenRowCache();
    displ = std::binary_search(hidden.begin(), hidden.end(), ARow) ? -1 : RealToDisplRow(ARow);
  }
  const bool beyond = at >= static_cast<int>(rowStates_.Selected().size());
  // An unchanged flag ends the call without events. A row with no entry yet goes on even when
  // State is false, so its handlers still run.
  if (!beyond && rowStates_.Selected()[static_cast<std::size_t>(at)] == State) return;
  bool allow = true;
  if (OnRowDisjunctSelect) OnRowDisjunctSelect(this, ARow, State, allow);
  if (!allow) return;
  if (beyond) rowStates_.Selected().resize(static_cast<std::size_t>(at) + 1, false);
  // Tested again because a new entry starts as false: deselecting a row that had no entry repaints
  // nothing and reports no change.
  if (rowStates_.Selected()[static_cast<std::size_t>(at)] != State) {
    if (displ >= 0) RepaintRow(displ);
    lastRowSelectionChanged_ = true;
  }
  rowStates_.Selected()[static_cast<std::size_t>(at)] = State;
  if (State) {
    // The list holds real rows, each once. A fixed row gets its flag but is not listed.
    if (!selectedRows_->HasValue(at) && ARow >= TBaseGrid::FixedRows()) selectedRows_->Add(at);
  } else {
    selectedRows_->DeleteValue(at);
  }
  if (mouseActions_->DisjunctRowSelect() && displ == Row() && !SuppressSelectionNotify &&
      OnSelectionChanged)
    OnSelectionChanged(this, 0, displ, ColCount() - 1, displ);
  if (ShowFocusedSelectionColor) Invalidate();
  if (OnRowDisjunctSelected) OnRowDisjunctSelected(this, ARow);
}

void TQvStringGrid::ClearRowSelection() {
  for (int r = 0; r < static_cast<int>(rowStates_.Selected().size()); ++r) {
    if (!rowStates_.Selected()[static_cast<std::size_t>(r)]) continue;
    const int row = SelectionApiRow(r);
    RepaintRow(RealToDisplRow(r));
    // The flag drops before the event, so a handler that asks for this row already sees it
    // unselected. OnRowDisjunctSelect is not consulted, so clearing cannot be vetoed.
    rowStates_.Selected()[static_cast<std::size_t>(r)] = false;
    if (OnRowDisjunctSelected) OnRowDisjunctSelected(this, row);
  }
  selectedRows_->Clear();
}

bool TQvStringGrid::SyncRowSelection(bool Force) {
  TGridRect s = Selection();
  // The anchor is the selection of the last sync. While the top row is the same, nothing is
  // applied and the result is false.
  if (s.Top == selectionAnchor_.Top) return false;
  // Keeps footer rows out: with 10 rows and one fixed footer, the bottom is at most row 8.
  s.Bottom = std::min(s.Bottom, RowCount() - fixedFooters_ - 1);
  const int top = std::min(s.Top, s.Bottom), bottom = std::max(s.Top, s.Bottom);
  bool changed = false;
  for (int r = TBaseGrid::FixedRows(); r < RowCount(); ++r) {
    const bool inside = r >= top && r <= bottom;
    // Without Force, rows outside the rectangle keep their flags, so the selection only grows.
    // With Force they are deselected.
    if (!inside && !Force) continue;
    SetRowSelected(DisplToSelectionRow(r), inside);
    changed = changed || lastRowSelectionChanged_;
  }
  if (HiddenRowCount() > 0) Invalidate();
  selectionAnchor_ = Selection();
  return changed;
}

void TQvStringGrid::SelectRows(int FirstRow, int Count) {
  // Trims the range to the grid: with 10 rows, FirstRow 8 and Count 5 leave 2, rows 8 and 9.
  Count = std::min(Count, RowCount() - FirstRow);
  if (Count <= 0 || FirstRow < 0) return;
  if (!mouseActions_->DisjunctRowSelect()) {
    SetSelection(TGridRect{TBaseGrid::FixedCols(), FirstRow, ColCount() - 1, FirstRow + Count - 1});
    return;
  }
  // Adds to the rows already selected. RowCount is read on each pass because the handlers called
  // by SetRowSelected may change it.
  for (int r = FirstRow; r < FirstRow + Count && r < RowCount(); ++r)
    SetRowSelected(DisplToSelectionRow(r), true);
}

void TQvStringGrid::ResetSelection() {
  ClearRowSelection();
  if (!mouseActions_->DisjunctRowSelect()) HideSelection();
  Invalidate();
}

int TQvStringGrid::GetSelectedRowCount() {
  if (mouseActions_->DisjunctRowSelect()) {
    // The flags can be longer or shorter than the grid, so only entries that exist and belong to a
    // current row are counted.
    const int n = std::min(RowCount() + HiddenRowCount(), static_cast<int>(rowStates_.Selected().size()));
    int count = static_cast<int>(std::count(rowStates_.Selected().begin(), rowStates_.Selected().begin() + n, true));
    // Without persistence only the shown rows can be asked for, so only they count.
    if (!mouseActions_->RowSelectPersistent() && HiddenRowCount() > 0)
      for (int hidden : HiddenRowCache())
        if (hidden < n && rowStates_.Selected()[static_cast<std::size_t>(hidden)]) --count;
    return count;
  }
  if (Options() & goRowSelect) {
    const TGridRect s = Selection();
    // Rows 3 to 5 give 5 - 3 + 1 = 3. If the top lies past the last row, the extra one is left
    // out, so a single such row counts as 0.
    return s.Bottom - s.Top + (s.Top < RowCount() ? 1 : 0);
  }
  return 0;
}

// --- columns

bool TQvStringGrid::GetColSelected(int ACol) {
  if (ACol < 0 || ACol >= GetAllColCount()) throw EQvGridError("Invalid column accessed");
  if (colSelected_.size() <= static_cast<std::size_t>(ACol)) colSelected_.resize(ACol + 1, false);
  return colSelected_[ACol];
}

// Follows the same order as SetRowSelected: range check, early exit, veto, growth, repaint, flag,
// event. Column numbers index the flags directly, without conversion.
void TQvStringGrid::SetColSelected(int ACol, bool State) {
  if (ACol < 0 || ACol >= ColCount()) throw EQvGridError("Invalid column accessed");
  const bool beyond = ACol >= static_cast<int>(colSelected_.size());
  if (!beyond && colSelected_[ACol] == State) return;
  bool allow = true;
  if (OnColDisjunctSelect) OnColDisjunctSelect(this, ACol, State, allow);
  if (!allow) return;
  if (beyond) colSelected_.resize(static_cast<std::size_t>(ACol) + 1, false);
  if (colSelected_[ACol] != State) RepaintCol(ACol);
  colSelected_[ACol] = State;
  if (OnColDisjunctSelected) OnColDisjunctSelected(this, ACol);
}

void TQvStringGrid::ClearColSelection() {
  for (int c = 0; c < static_cast<int>(colSelected_.size()); ++c) {
    if (!colSelected_[c]) continue;
    RepaintCol(c);
    colSelected_[c] = false;
    if (OnColDisjunctSelected) OnColDisjunctSelected(this, c);
  }
}

void TQvStringGrid::SyncColSelection(bool Force) {
  const TGridRect s = Selection();
  const int left = std::min(s.Left, s.Right), right = std::max(s.Left, s.Right);
  for (int c = TBaseGrid::FixedCols(); c < ColCount(); ++c) {
    const bool inside = c >= left && c <= right;
    // As with rows, columns outside the range are deselected only with Force. No anchor is
    // compared, so each call walks all the non-fixed columns.
    if (inside || Force) SetColSelected(c, inside);
  }
}

// --- row states

bool TQvStringGrid::GetRowEnabled(int ARow) const {
  // Takes a real row. A row outside the list has never been disabled and counts as enabled.
  return ARow < 0 || ARow >= rowStates_.Disabled().Count() || rowStates_.Disabled().Items(ARow) == 0;
}

void TQvStringGrid::SetRowEnabled(int ARow, bool State) {
  if (ARow < 0) return;
  // A disabled row does not stay current: the first enabled other row takes over.
  if (ARow == DisplToRealRow(Row()) && !State) {
    for (int r = TBaseGrid::FixedRows(); r < RowCount(); ++r)
      if (r != Row() && GetRowEnabled(DisplToRealRow(r))) {
        // If no other row is enabled, the loop finds nothing and the current row stays where it
        // is.
        SetCurrentRow(r);
        break;
      }
  }
  while (rowStates_.Disabled().Count() <= ARow) rowStates_.Disabled().Insert(rowStates_.Disabled().Count(), 0);
  // The list was padded with zeros up to this row: with 2 entries and ARow 5, four are inserted
  // first. 1 marks a disabled row.
  rowStates_.Disabled().SetItem(ARow, State ? 0 : 1);
  RowsEnabledChanged = true;
  RepaintRow(RealToDisplRow(ARow));
}

// --- repainting and the current cell

void TQvStringGrid::SelectSingleCell(int ACol, int ARow) {
  SetSelection(TGridRect{ACol, ARow, ACol, ARow});
  // Moving the anchor along makes a following SyncRowSelection return at once, until the top row
  // changes.
  selectionAnchor_ = Selection();
}

bool TQvStringGrid::IsInSelectedCells(int ACol, int ARow) const {
  return selectedCells_->Count() > 0 && selectedCells_->HasValue(SelectedCellKey(ACol, ARow));
}

void TQvStringGrid::SetCellSelected(int ACol, int ARow, bool Selected) {
  const TPoint cell = SelectedCellKey(ACol, ARow);
  // Leaving here when the state already matches keeps each cell in the list at most once and
  // avoids a needless repaint.
  if (Selected == selectedCells_->HasValue(cell)) return;
  if (Selected)
    selectedCells_->Add(cell);
  else
    selectedCells_->DeleteValue(cell);
  RepaintCell(ACol, ARow);
}

void TQvStringGrid::ClearCellSelection() {
  SelectSingleCell(TBaseGrid::FixedCols(), TBaseGrid::FixedRows());
  selectedCells_->Clear();
  Invalidate();
}

void TQvStringGrid::InvalidateSelectionArea(const TGridRect& R) {
  // Starts from the full merged areas of the two corner cells, so a corner inside a merged cell
  // repaints that whole cell. The minimum and maximum also cope with corners given in reverse
  // order.
  const TRect ma = GetMergedCellRect(R.Left, R.Top), mb = GetMergedCellRect(R.Right, R.Bottom);
  const TRect u{std::min(ma.Left, mb.Left), std::min(ma.Top, mb.Top), std::max(ma.Right, mb.Right),
                std::max(ma.Bottom, mb.Bottom)};
  InvalidateRect(u);
}

// --- column order

void TQvStringGrid::RestoreColumnOrder() {
  // Done first so that hidden columns take part in the reordering too.
  UnHideAllColumns();
  if (columnOrder_->Count() == 0) {
    ResetGridColumnOrder(*this);
    return;
  }
  // Each pass moves columns whose initial index lies left of their position; a list that is no
  // permutation ends after as many passes as there are columns.
  for (int pass = 0; pass <= ColCount(); ++pass) {
    bool moved = false;
    for (int pos = 0; pos < ColCount() && pos < columnOrder_->Count(); ++pos) {
      const int initial = columnOrder_->Items(pos);
      if (initial < pos && initial >= 0) {
        // With the list following each move, order 2, 0, 1 becomes 0, 2, 1 at position 1 and 0, 1,
        // 2 at position 2. The next pass moves nothing and ends the loop.
        MoveColumn(pos, initial);
        moved = true;
      }
    }
    if (!moved) break;
  }
}
