// Tab and Shift+Tab: the walk to the next cell that may be entered, row-wise or column-wise,
// wrapping at the grid's ends, appending a row or handing the focus on; and the navigation
// queries (enterable, visible and editable cells) the keys and the Enter advance use too.
#include "platform/gui/forms.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/string_grid.h"

// A shown floating footer is the grid's last row and no data row.
int TGridEditCycle::LastDataRow() {
  // The fixed footers are not counted while the floating footer shows. With 10 rows the result is
  // 8 with a floating footer, and 7 without one when there are 2 fixed footers.
  return grid_.FloatingFooter()->Visible() ? grid_.RowCount() - 2 : grid_.RowCount() - grid_.FixedFooters() - 1;
}

// While the grid can edit, or editing is suspended, the cell must be editable; otherwise not being
// fixed is enough. A column of width 0 is refused either way. OnSelectCell comes last and can
// overturn the answer. It fires for each cell a search probes, not just for the one finally
// entered.
bool TGridEditCycle::CanEnterCell(int ACol, int ARow) {
  bool can = false;
  if ((grid_.Options() & goEditing) || editingSuspended_)
    can = IsCellEditable(grid_.DisplToRealCol(ACol), ARow);
  else
    can = !IsFixedCellAt(ACol, ARow);
  if (ACol >= 0 && ACol < grid_.ColCount() && grid_.ColWidths(ACol) == 0) can = false;
  if (grid_.OnSelectCell) grid_.OnSelectCell(&grid_, ACol, ARow, can);
  return can;
}

int TGridEditCycle::FirstEnterableCol(int ARow) {
  for (int c = 0; c < grid_.ColCount(); ++c)
    if (CanEnterCell(c, ARow)) return c;
  return -1;
}

int TGridEditCycle::LastEnterableCol(int ARow) {
  for (int c = grid_.ColCount() - 1; c >= 0; --c)
    if (CanEnterCell(c, ARow)) return c;
  return -1;
}

int TGridEditCycle::GetFirstColumn() {
  return grid_.FixedCols() == 0 && grid_.HasNodes() ? 1 : grid_.FixedCols();
}

int TGridEditCycle::GetVisibleRightFixedCols() {
  if (grid_.HiddenColCount() == 0) return grid_.FixedRightCols();
  int shown = 0;
  const int all = grid_.GetAllColCount();
  // Runs over real columns, hidden ones included: with 10 in all and 2 fixed at the right it
  // checks 8 and 9, and if 9 is hidden the result is 1.
  for (int c = all - grid_.FixedRightCols(); c < all; ++c)
    if (c >= 0 && !grid_.IsHiddenColumn(c)) ++shown;
  return shown;
}

// The first and last normal row (column) with a height (width); the range's edge when every one
// is hidden. Nothing moves.
int TGridEditCycle::FirstVisibleRow() {
  const int first = grid_.FixedRows(), last = LastDataRow();
  for (int r = first; r <= last; ++r)
    if (grid_.RowHeights(r) > 0) return r;
  return first;
}

int TGridEditCycle::FirstVisibleCol() {
  const int first = grid_.FixedCols(), last = grid_.ColCount() - grid_.FixedRightCols() - 1;
  for (int c = first; c <= last; ++c)
    if (grid_.ColWidths(c) > 0) return c;
  return first;
}

int TGridEditCycle::LastVisibleRow() {
  const int last = LastDataRow();
  for (int r = last; r >= grid_.FixedRows(); --r)
    if (grid_.RowHeights(r) > 0) return r;
  return last;
}

int TGridEditCycle::LastVisibleCol() {
  const int last = grid_.ColCount() - grid_.FixedRightCols() - 1;
  for (int c = last; c >= grid_.FixedCols(); --c)
    if (grid_.ColWidths(c) > 0) return c;
  return last;
}

int TGridEditCycle::ClampVisibleCol(int ACol) {
  ACol = std::max(grid_.FixedCols(), std::min(ACol, grid_.ColCount() - 1));
  return NextVisibleCol(ACol, ACol > grid_.Col());
}

int TGridEditCycle::NextVisibleCol(int ACol, bool Forward) {
  const int fixed = grid_.FixedCols();
  int col = ACol;
  if (Forward) {
    int hiddenAtEnd = 0;
    // Zero-width columns at the right end are cut off first, so a forward search starts no later
    // than the last column with a width: with 8 columns and the last 2 at width 0, column 7
    // becomes 5.
    for (int c = grid_.ColCount() - 1; c >= fixed && grid_.ColWidths(c) == 0; --c) ++hiddenAtEnd;
    col = std::max(fixed, std::min(col, grid_.ColCount() - 1 - hiddenAtEnd));
  }
  const int real = grid_.DisplToRealCol(grid_.Col());
  if (grid_.IsMergedCell(real, grid_.Row())) {
    const int span = grid_.ShownSpanX(real, grid_.Row());
    if (col == grid_.Col()) col += Forward ? span : -span;
  }
  const int step = Forward ? 1 : -1;
  int c = col;
  while (c >= fixed && c < grid_.ColCount() && grid_.ColWidths(c) == 0) c += step;
  // A search that ends among the right fixed columns, or left of the normal ones, returns the
  // column asked for, which may itself have no width.
  if (Forward && c >= grid_.ColCount() - grid_.FixedRightCols()) return ACol;
  if (!Forward && c < fixed) return ACol;
  return c;
}

int TGridEditCycle::NextVisibleRow(int ARow) {
  ARow = std::max(grid_.FixedRows(), std::min(ARow, grid_.RowCount() - 1));
  const bool down = ARow > grid_.Row();
  int r = ARow;
  const int real = grid_.DisplToRealCol(grid_.Col());
  if (grid_.IsMergedCell(real, grid_.Row()) && r == grid_.Row()) {
    const int span = grid_.GetCellSpan(real, grid_.Row()).Y;
    r += down ? span : -span;
  }
  const int step = down ? 1 : -1;
  while (r >= grid_.FixedRows() && r < grid_.RowCount() && grid_.RowHeights(r) == 0) r += step;
  if (down && r >= grid_.RowCount() - grid_.FixedFooters()) return ARow;
  // Upwards the result is -1 when neither the clamped row nor a normal row above it has a height;
  // callers have to expect that.
  if (!down && r < grid_.FixedRows()) return grid_.RowHeights(ARow) == 0 ? -1 : ARow;
  return r;
}

void TGridEditCycle::NextEditableCell(int ACol, int ARow, TPoint& Cell) {
  Cell = {-1, -1};
  const TAdvanceDirection direction = grid_.Navigation()->AdvanceDirection();
  const int lastRow = LastDataRow();
  const int lastCol = grid_.ColCount() - 1;
  int c = ACol, r = ARow;
  // At most one walk over all cells.
  const long long cells = static_cast<long long>(grid_.ColCount()) * grid_.RowCount();
  for (long long n = 0; n <= cells; ++n) {
    if (direction == adTopBottom || direction == adTopBottomInCol) {
      if (r < lastRow) {
        ++r;
      } else if (direction == adTopBottom) {
        r = grid_.FixedRows();
        c = c < lastCol ? c + 1 : grid_.FixedCols();
      } else {
        return;
      }
    } else {
      if (c < lastCol) {
        ++c;
      } else if (direction == adLeftRight) {
        c = grid_.FixedCols();
        r = r < lastRow ? r + 1 : grid_.FixedRows();
      } else {
        return;
      }
    }
    if (CanEnterCell(c, r)) {
      Cell = {c, r};
      return;
    }
    // The bottom right cell ends the search unless it was the start. Under adLeftRight with
    // columns 0 to 4 and data rows 1 to 9, (4,9) goes on to (0,1), but from (3,9) a refused (4,9)
    // leaves Cell at {-1, -1}.
    if (c == lastCol && r == lastRow) return;
  }
}

void TGridEditCycle::MoveToCell(int ACol, int ARow) {
  grid_.SetCurrentRow(ARow);
  grid_.SetCurrentCol(ACol);
}

void TGridEditCycle::FilterRowTab(int ACol, int ARow, bool Forward) {
  TQvStringGrid& g = grid_;
  TFilterEdit* filter = g.FilterEdit();
  const int lastCol = g.ColCount() - 1;
  if (ARow != filter->Row() || ACol == lastCol || !filter->Enabled()) {
    AdvanceAfterEnter(ACol, ARow, true, false, Forward, false, false);
    return;
  }
  if (g.CanFocus()) g.SetFocus();
  int col = 0;
  if (Forward)
    col = ACol >= lastCol ? g.FixedCols() : ACol + 1;
  else
    col = ACol <= 0 ? lastCol : ACol - 1;
  g.ShowFixedCellEditor(col, ARow, true);
}

// --- Tab

bool TGridEditCycle::AllowTabMove(int OldCol, int OldRow, int NewCol, int NewRow) {
  // One flag passes through all three events, and each runs even if an earlier one refused, so the
  // last handler that writes it decides.
  bool allow = true;
  if (grid_.OnRowChanging) grid_.OnRowChanging(&grid_, OldRow, NewRow, allow);
  if (grid_.OnCellChanging) grid_.OnCellChanging(&grid_, OldRow, OldCol, NewRow, NewCol, allow);
  if (grid_.OnColChanging) grid_.OnColChanging(&grid_, OldCol, NewCol, allow);
  return allow;
}

void TGridEditCycle::MoveWithBypass(int ACol, int ARow) {
  // The old value is put back rather than false, so a move made inside another one does not end
  // the outer bypass.
  const bool bypass = selectionBypass_;
  selectionBypass_ = true;
  grid_.MoveColRow(ACol, ARow, true, true);
  selectionBypass_ = bypass;
}

bool TGridEditCycle::PassTabToParent() {
  if (!grid_.Parent() || !grid_.Navigation()->TabToNextAtEnd()) return false;
  TCustomForm* form = TQvStringGrid::FindParentForm(&grid_);
  if (form && form->ControlCount() <= 1) return false;
  // The parent gets the key through its message queue. The forward steps turn this true into a
  // false result, which ends the walk in TabAdvance.
  PostMessage(grid_.Parent()->Handle(), WM_KEYDOWN, VK_TAB, 0);
  return true;
}

bool TGridEditCycle::TabAdvance(bool Backward) {
  TQvStringGrid& g = grid_;
  if (g.Navigation()->AlwaysEdit()) CloseCellEditor();
  if (g.OnKeyDown) {
    std::uint16_t key = VK_TAB;
    g.OnKeyDown(&g, key, Backward ? TShiftState(ssShift) : TShiftState(0));
    if (key != VK_TAB) return true;
  }
  const TPoint start{g.Col(), g.Row()};
  // tabGuard_ holds the start cell of a walk in progress and {-1, -1} otherwise. The steps below
  // raise events; a Tab coming from one of them while the grid still stands on the start cell is
  // ignored.
  if (start.X == tabGuard_.X && start.Y == tabGuard_.Y) return true;
  if (start.X < 0 || start.Y < 0 || start.X >= g.ColCount() || start.Y >= g.RowCount()) return true;
  tabGuard_ = start;
  bool result = true;
  bool repeated = false;
  // Cells that may not be edited are passed over, one step after the other; the walk ends at
  // the latest when it has been once round the grid (no cell may be entered) or is back where
  // it began.
  const long long limit = static_cast<long long>(g.ColCount()) * g.RowCount() + 2;
  try {
    const bool columnWise = g.Navigation()->TabAdvanceDirection() != adLeftRight;
    for (long long step = 0; step < limit; ++step) {
      tabAgain_ = false;
      if (Backward) {
        if (columnWise)
          TabBackwardColumnWise();
        else
          TabBackwardRowWise();
      } else {
        result = columnWise ? TabForwardColumnWise() : TabForwardRowWise();
      }
      const bool back = g.Col() == tabGuard_.X && g.Row() == tabGuard_.Y;
      const bool blocked = (g.Options() & goEditing) && !IsCellEditable(g.DisplToRealCol(g.Col()), g.Row());
      // The walk ends when the Tab went to the parent, when it is back at the start cell, or when
      // no further step is asked for. In a grid without goEditing, blocked stays false and
      // tabAgain_ alone asks for one.
      if (!result || back || !(tabAgain_ || blocked)) break;
      repeated = true;
    }
  } catch (...) {
    // Without this reset the next Tab on the same cell would be taken for a nested one and
    // ignored.
    tabGuard_ = {-1, -1};
    throw;
  }
  tabAgain_ = false;
  // Editing starts by itself only if a single step was enough, and not in a control cell.
  if (!repeated && g.Navigation()->AdvanceAutoEdit() && !g.IsControlCell(g.DisplToRealCol(g.Col()), g.Row()) &&
      (g.Options() & goEditing) && IsCellEditable(g.DisplToRealCol(g.Col()), g.Row()))
    SimulateCellClick(g.Col(), g.Row(), true);
  if (g.IsMergedCell(g.DisplToRealCol(start.X), start.Y)) g.RepaintCell(start.X, start.Y);
  if (g.ActiveRowShow() && g.Row() != start.Y) g.Invalidate();
  tabGuard_ = {-1, -1};
  if (g.MouseActions()->DisjunctRowSelect()) {
    g.ClearRowSelection();
    g.SetRowSelected(g.DisplToSelectionRow(g.Row()), true);
  }
  return result;
}

void TGridEditCycle::TabBackwardColumnWise() {
  TQvStringGrid& g = grid_;
  if (g.Row() > g.FixedRows()) {
    g.SetRow(g.Row() - 1);
    return;
  }
  // From the top row it goes to the bottom of the column on the left, and from the first column
  // round to the last normal one: 6 columns with 1 shown right fixed column give 4. Whether the
  // cell may be entered is not asked here; TabAdvance steps again if it is blocked.
  const int col = g.Col() > GetFirstColumn() ? g.Col() - 1 : g.ColCount() - GetVisibleRightFixedCols() - 1;
  MoveWithBypass(col, LastDataRow());
}

void TGridEditCycle::TabBackwardRowWise() {
  TQvStringGrid& g = grid_;
  const int row = g.Row();
  if (g.Col() > GetFirstColumn()) {
    for (int c = g.Col() - 1; c >= 0; --c) {
      const int real = g.DisplToRealCol(c);
      // Cells covered by a merge are skipped unless they are its base cell, so Shift+Tab does not
      // stop several times in one merge.
      if (CanEnterCell(c, row) && (!g.IsMergedCell(real, row) || g.IsBaseCell(real, row))) {
        MoveWithBypass(c, row);
        return;
      }
    }
    int target = -1, col = -1;
    if (row > g.FixedRows()) {
      target = row - 1;
    } else {
      target = LastDataRow();
    }
    col = LastEnterableCol(target);
    if (col < 0) return;
    MoveWithBypass(col, target);
    if (row == g.FixedRows()) g.ScrollCellInView(col, target, 0);
    // The last enterable cell can lie inside a merge, so a second move goes to the base cell.
    // GetBaseCell works in real columns, hence the conversion both ways.
    const TPoint base = g.GetBaseCell(g.DisplToRealCol(g.Col()), g.Row());
    if (base.X != g.DisplToRealCol(g.Col()) || base.Y != g.Row()) MoveWithBypass(g.RealToDisplCol(base.X), base.Y);
    return;
  }
  // From the first column whole rows are searched upwards, each from right to left. The first
  // normal row starts at the last data row instead.
  int r = row > g.FixedRows() ? row - 1 : LastDataRow();
  const int right = g.ColCount() - GetVisibleRightFixedCols() - 1;
  for (; r >= g.FixedRows(); --r) {
    for (int c = right; c >= 0; --c)
      if (CanEnterCell(c, r)) {
        MoveWithBypass(c, r);
        return;
      }
    if (r == g.FixedRows()) break;
  }
}

bool TGridEditCycle::TabForwardColumnWise() {
  TQvStringGrid& g = grid_;
  const int real = g.DisplToRealCol(g.Col());
  // The span counts the rows beyond the first: a cell at row 3 merged with row 4 has 1 and goes on
  // at row 5.
  const int below = g.Row() + g.GetCellSpan(real, g.Row()).Y + 1;
  if (below <= LastDataRow()) {
    g.SetRow(below);
    return true;
  }
  const int lastCol = g.ColCount() - GetVisibleRightFixedCols() - 1;
  if (g.Col() < lastCol) {
    MoveWithBypass(g.Col() + 1, g.FixedRows());
    return true;
  }
  // The grid moves to its first cell before the Tab is offered to the parent, so it stands there
  // when the focus leaves.
  MoveWithBypass(GetFirstColumn(), g.FixedRows());
  return !PassTabToParent();
}

bool TGridEditCycle::TabForwardRowWise() {
  TQvStringGrid& g = grid_;
  const int row = g.Row(), col = g.Col();
  const int real = g.DisplToRealCol(col);
  const int mergeEnd = col + g.ShownSpanX(real, row);
  const int lastRow = LastDataRow();
  const int right = g.ColCount() - GetVisibleRightFixedCols() - 1;
  auto firstEnterable = [&](int ARow) { return std::max(FirstEnterableCol(ARow), g.FixedCols()); };
  // True when nothing right of the cell, or of its merge, can be entered. A row without an
  // enterable cell gives -1 and takes this branch too.
  if (LastEnterableCol(row) <= mergeEnd) {
    if (row < lastRow) {
      for (int c = 0; c < g.ColCount(); ++c) {
        const int rc = g.DisplToRealCol(c);
        if ((!g.IsMergedCell(rc, row + 1) || g.IsBaseCell(rc, row + 1)) && CanEnterCell(c, row + 1)) {
          if (AllowTabMove(col, row, g.FixedCols(), row + 1)) MoveWithBypass(c, row + 1);
          return true;
        }
      }
      for (int r = row + 2; r <= lastRow; ++r)
        if (FirstEnterableCol(r) >= 0) {
          MoveWithBypass(firstEnterable(r), r);
          return true;
        }
      // No cell further down may be entered: the walk goes on from the grid's last cell, which
      // wraps to the top.
      MoveWithBypass(g.ColCount() - 1, g.RowCount() - 1);
      tabAgain_ = true;
      return true;
    }
    TNavigation* nav = g.Navigation();
    int target = g.FixedRows();
    // A row is appended only if Tab is not meant to leave the grid at its end, and DoCanAddRow can
    // still refuse. PassTabToParent below tests the same setting, so after an append it returns
    // false and the Tab stays in the grid.
    if (!nav->TabToNextAtEnd() && nav->AdvanceInsert()) {
      bool canAdd = true;
      g.DoCanAddRow(canAdd);
      if (canAdd) {
        // A floating footer stays the last row: the new row comes before it.
        if (g.FloatingFooter()->Visible())
          g.InsertRows(g.RowCount() - 1, 1, true);
        else
          g.SetRowCount(g.RowCount() + 1);
        target = LastDataRow();
        if (g.OnAutoAddRow) g.OnAutoAddRow(&g, LastDataRow());
      }
    }
    const int c = firstEnterable(target);
    MoveWithBypass(c >= 0 ? c : g.FixedCols(), target);
    return !PassTabToParent();
  }
  // The next enterable column right of the merge, on in the following rows.
  int c = mergeEnd + 1, r = row;
  const long long cells = static_cast<long long>(g.ColCount()) * g.RowCount();
  for (long long n = 0; n <= cells; ++n) {
    // Past the last normal column the search goes on in the next row, and after the last data row
    // at the top.
    if (c > right) {
      c = g.FixedCols();
      r = r < lastRow ? r + 1 : g.FixedRows();
    }
    if (CanEnterCell(c, r)) break;
    ++c;
  }
  const int rc = g.DisplToRealCol(c);
  MoveWithBypass(c, r);
  // A covered cell of a merge is no proper stop, so TabAdvance is asked for another step from
  // there.
  if (g.IsMergedCell(rc, r) && !g.IsBaseCell(rc, r)) tabAgain_ = true;
  return true;
}
