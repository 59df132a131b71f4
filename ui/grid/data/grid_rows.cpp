// Inserting, appending and removing rows: texts, property objects and heights move together, and
// the per-row lists (modified, disabled, disjunct selection), the hidden rows' real indexes, the
// floating footer, the current and the top row stay in step.
#include <algorithm>
#include <numeric>
#include <vector>

#include "ui/core/control_list.h"
#include "ui/core/int_list.h"
#include "ui/grid/data/footer_parked.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/search_panel.h"
#include "platform/gui/controls.h"
#include "ui/grid/string_grid.h"

namespace {

// BeginUpdate now, EndUpdate at the end of the scope whatever happens.
class UpdateLock {
public:
  explicit UpdateLock(TQvStringGrid& Grid) : g_(Grid) { g_.BeginUpdate(); }
  ~UpdateLock() { g_.EndUpdate(); }
  UpdateLock(const UpdateLock&) = delete;
  UpdateLock& operator=(const UpdateLock&) = delete;

private:
  TQvStringGrid& g_;
};

// CellNode.ExpandOne off while it lives, restored also when a step fails.
class ExpandOneOff {
public:
  explicit ExpandOneOff(TCellNode& Node) : node_(Node), was_(Node.ExpandOne()) { node_.SetExpandOne(false); }
  ~ExpandOneOff() { node_.SetExpandOne(was_); }
  ExpandOneOff(const ExpandOneOff&) = delete;
  ExpandOneOff& operator=(const ExpandOneOff&) = delete;

private:
  TCellNode& node_;
  bool was_;
};

}  // namespace

// --- row store steps

void TGridDataFeatures::ExchangeRows(int Row1, int Row2) {
  g_.ExchangeRows(Row1, Row2);
  if (!g_.HasPropertyObjects()) return;
  // The property objects know their cell.
  for (int c = 0; c < g_.GetAllColCount(); ++c) {
    if (TCellProperties* p = g_.GetExistingCellProperties(c, Row1)) p->OwnerRow = Row1;
    if (TCellProperties* p = g_.GetExistingCellProperties(c, Row2)) p->OwnerRow = Row2;
  }
}

void TGridDataFeatures::RotateRows(int First, int Middle, int Last) {
  if (First >= Middle || Middle >= Last) return;
  auto reverse = [this](int a, int b) {
    for (--b; a < b; ++a, --b) ExchangeRows(a, b);
  };
  reverse(First, Middle);
  reverse(Middle, Last);
  reverse(First, Last);
}

void TGridDataFeatures::ShiftRowStateForInsert(int, int RealRow, int Count) {
  // The rows' own state is kept by real row: the new rows are not modified, enabled, not selected
  // and keep the default height.
  g_.RowStates().InsertRows(RealRow, Count, g_.DefaultRowHeight());
  TIntList& order = *g_.SelectedRowList();
  for (int i = 0; i < order.Count(); ++i)
    if (order.Items(i) >= RealRow) order.SetItem(i, order.Items(i) + Count);
  TGridItems& hidden = *g_.HiddenRowItems();
  for (int i = 0; i < hidden.Count(); ++i)
    if (hidden.Items(i)->Idx() >= RealRow) hidden.Items(i)->SetIdx(hidden.Items(i)->Idx() + Count);
  g_.DropHiddenRowCache();
}

void TGridDataFeatures::ShiftRowStateForRemoval(int ARow, int Count) {
  // The real rows that go, ascending: hidden rows between them stay hidden.
  const std::vector<int> gone = g_.DisplToRealRows(ARow, Count);
  auto goneBelow = [&gone](int Real) {
    return static_cast<int>(std::lower_bound(gone.begin(), gone.end(), Real) - gone.begin());
  };
  g_.RowStates().RemoveRows(gone);
  TIntList& order = *g_.SelectedRowList();
  for (int i = order.Count() - 1; i >= 0; --i) {
    const int r = order.Items(i);
    if (std::binary_search(gone.begin(), gone.end(), r))
      order.DeleteAt(i);
    else if (goneBelow(r) > 0)
      order.SetItem(i, r - goneBelow(r));
  }
  TGridItems& hidden = *g_.HiddenRowItems();
  for (int i = 0; i < hidden.Count(); ++i) {
    TGridItem* item = hidden.Items(i);
    item->SetIdx(item->Idx() - goneBelow(item->Idx()));
  }
  g_.DropHiddenRowCache();
}

void TGridDataFeatures::FreeRowProperties(int ARow, int Count) {
  if (Count <= 0) return;
  g_.FreeCellPropertiesRange(0, ARow, g_.GetAllColCount() - 1, ARow + Count - 1);
}

void TGridDataFeatures::CutRows(int ARow, int Count) {
  ShiftRowStateForRemoval(ARow, Count);
  CutStoreRows(ARow, Count);
}

// Both count the grid's rows with the footer parked: a previewing footer's row is none of them.
void TGridDataFeatures::OpenStoreRows(int ARow, int Count) {
  TFooterParked footer(g_);
  const int old = g_.RowCount();
  g_.SetRowCount(old + Count);
  RotateRows(std::min(ARow, old), old, old + Count);
}

void TGridDataFeatures::CutStoreRows(int ARow, int Count) {
  const int high = g_.MaxRowCount();
  {
    TFooterParked footer(g_);
    const int rows = g_.RowCount();
    Count = std::min(Count, rows - ARow);
    if (Count <= 0) return;
    RotateRows(ARow, ARow + Count, rows);
    for (int r = rows - Count; r < rows; ++r)
      for (int c = 0; c < g_.GetAllColCount(); ++c) {
        g_.SetObjects(c, r, nullptr);
        g_.SetPlainCell(c, r, "");
      }
    g_.SetRowCount(rows - Count);
  }
  g_.SetMaxRowCount(std::max(g_.RowCount(), high - Count));
}

void TGridDataFeatures::PlaceCurrentAfterRemoval(int KeptRow, int KeptTop, bool RestoreTop, int Fixed) {
  // The engine keeps fewer fixed rows than rows: data rows are counted from the fixed rows the
  // grid had before the removal.
  const int fixed = Fixed;
  const int lastData = g_.RowCount() - g_.FixedFooters() - 1;
  if (lastData < fixed) {
    g_.HideSelection();
    return;
  }
  if (KeptRow >= fixed && KeptRow <= lastData) {
    // The selection may still cover rows that are gone or moved up into it: it becomes the
    // current row alone.
    const TGridRect sel = g_.Selection();
    if (g_.Row() != KeptRow || sel.Top != sel.Bottom) g_.SetCurrentRow(KeptRow);
    if (RestoreTop) SetTopRowInRange(KeptTop);
  } else {
    g_.SetCurrentRow(lastData);
  }
}

void TGridDataFeatures::ShiftCellControls(int FromRow, int Delta) {
  TQvControlList& controls = *g_.CellControls();
  for (int i = 0; i < controls.Count(); ++i) {
    TControlItem* item = controls.GetItem(i);
    if (item->RowIndex >= FromRow) item->RowIndex += Delta;
  }
}

void TGridDataFeatures::ShiftCellControlColumns(int FromCol, int Delta) {
  // Columns removed before FromCol take their controls along.
  g_.MapCellControlColumns([FromCol, Delta](int Col) {
    return Col >= FromCol ? Col + Delta : Delta < 0 && Col >= FromCol + Delta ? -1 : Col;
  });
}

void TGridDataFeatures::DropCellControls(int ARow, int Count) {
  TQvControlList& controls = *g_.CellControls();
  for (int i = controls.Count() - 1; i >= 0; --i) {
    TControlItem* item = controls.GetItem(i);
    if (item->RowIndex < ARow || item->RowIndex >= ARow + Count) continue;
    if (item->Control) item->Control->SetVisible(false);
    controls.DeleteItem(i);
  }
}

// --- inserting

void TGridDataFeatures::AddRow() {
  if (g_.FloatingFooter()->Visible() && g_.RowCount() > 0) {
    InsertRows(g_.RowCount() - 1, 1, true);
    if (g_.FloatingFooter()->FooterStyle() == fsFixedLastRow) ClearRows(g_.RowCount() - 2, 1);
  } else {
    InsertRows(g_.RowCount(), 1, true);
    ClearRows(g_.RowCount() - 1, 1);
  }
}

void TGridDataFeatures::InsertRows(int ARow, int Count, bool MoveControls) {
  // A row equal to RowCount appends.
  if (Count <= 0 || ARow < 0 || ARow > g_.RowCount()) return;
  const int lastWidth = g_.ColCount() > 0 ? g_.ColWidths(g_.ColCount() - 1) : 0;
  const int left = g_.LeftCol();
  if (g_.IsSelectionHidden() || g_.Row() >= g_.RowCount() || g_.Col() >= g_.ColCount()) g_.RestoreSelection();
  const int realRow = g_.DisplToRealRow(ARow);
  const int old = g_.RowCount();
  {
    TFooterParked footer(g_, true);
    g_.SetRowCount(old + Count);
    if (g_.Navigation()->KeepHorizScroll()) g_.SetLeftCol(left);
    int end = old;  // the new, empty rows are [old, old + Count)
    if (footer.Visible() && old > 0) {
      // The footer row stays last (a shown previewing footer's row is kept there already).
      if (footer.Parked()) RotateRows(old - 1, old, old + Count);
      end = old - 1;
      ARow = std::min(ARow, end);
    }
    RotateRows(ARow, end, end + Count);
    for (int r = ARow; r < ARow + Count; ++r) g_.SetRowHeights(r, g_.DefaultRowHeight());
  }
  ShiftRowStateForInsert(ARow, realRow, Count);
  if (g_.ColCount() > 0) g_.SetColWidths(g_.ColCount() - 1, lastWidth);
  if (MoveControls) {
    ShiftCellControls(ARow, Count);
    g_.UpdateCellControls(false);
  }
  if (!g_.IsDestroying()) ReportChanged(0, ARow, g_.ColCount() - 1, ARow + Count);
}

// --- removing

void TGridDataFeatures::RemoveRows(int ARow, int Count) {
  // A start beyond the last row changes nothing; the count ends at the last row.
  if (Count <= 0 || ARow < 0 || ARow >= g_.RowCount()) return;
  Count = std::min(Count, g_.RowCount() - ARow);
  if (g_.FilterActive && !removingFiltered_) {
    RemoveFilteredRows(ARow, Count);
    return;
  }
  if (nodeCount_ > 0 && RemoveRowsOverNodes(ARow, Count, false)) return;
  if (g_.EditorActive()) g_.CloseCellEditor();
  if (g_.EditorMode()) g_.HideEditor();
  ShiftCellControls(ARow + Count, -Count);
  FreeRowProperties(ARow, Count);
  {
    UpdateLock lock(g_);
    const int lastWidth = g_.ColCount() > 0 ? g_.ColWidths(g_.ColCount() - 1) : 0;
    const int top = g_.TopRow(), current = g_.Row(), fixed = g_.TBaseGrid::FixedRows();
    TFooterParked footer(g_);
    // The disjunct row selection is off meanwhile, so that putting the current row back selects
    // nothing.
    const bool disjunct = g_.MouseActions()->DisjunctRowSelect();
    g_.MouseActions()->SetDisjunctRowSelect(false);
    CutRows(ARow, Count);
    if (g_.Row() >= g_.RowCount()) g_.SetCurrentRow(g_.RowCount() - 1);
    PlaceCurrentAfterRemoval(current, top, true, fixed);
    g_.MouseActions()->SetDisjunctRowSelect(disjunct);
    if (g_.ColCount() > 0) g_.SetColWidths(g_.ColCount() - 1, lastWidth);
  }
  ReportChanged(0, ARow, g_.ColCount() - 1, ARow + Count);
  // The view stays filled.
  const int visible = g_.VisibleRowCount();
  const int lastTop = g_.RowCount() + g_.TBaseGrid::FixedRows() - visible - 2;
  if (g_.TopRow() >= lastTop && g_.RowCount() - visible - 1 > 0) SetTopRowInRange(lastTop);
  g_.UpdateCellControls(false);
  if (g_.SearchFooter()->Visible() && g_.SearchPanel() && g_.SearchPanel()->Visible()) g_.SearchPanel()->Invalidate();
}

void TGridDataFeatures::RemoveFilteredRows(int ARow, int Count) {
  // Each shown row's own real row goes, never a hidden row between two of them.
  std::vector<int> shown(static_cast<std::size_t>(Count));
  std::iota(shown.begin(), shown.end(), ARow);
  const std::vector<int> reals = RealRowsOf(shown);
  if (g_.EditorActive()) g_.CloseCellEditor();
  UpdateLock lock(g_);
  // Switching the filter scrolls to the first row: the view comes back once the filter is on.
  const int top = g_.TopRow();
  SetFilterActive(false);
  // A failure leaves the filter off: every row shows as it is.
  removingFiltered_ = true;
  try {
    // From the bottom up, each run of consecutive real rows at once.
    for (std::size_t end = reals.size(); end > 0;) {
      std::size_t start = end - 1;
      while (start > 0 && reals[start - 1] == reals[start] - 1) --start;
      RemoveRows(g_.RealToDisplRow(reals[start]), static_cast<int>(end - start));
      end = start;
    }
  } catch (...) {
    removingFiltered_ = false;
    throw;
  }
  removingFiltered_ = false;
  SetFilterActive(true);
  SetTopRowInRange(top);
}

bool TGridDataFeatures::RemoveRowsOverNodes(int ARow, int Count, bool WithControls) {
  bool nodeRows = false;
  for (int r = ARow; r < ARow + Count && !nodeRows; ++r) nodeRows = IsNodeRow(r);
  if (!nodeRows) return false;
  std::vector<int> shown(static_cast<std::size_t>(Count));
  std::iota(shown.begin(), shown.end(), ARow);
  const std::vector<int> reals = RealRowsOf(shown);
  UpdateLock lock(g_);
  {
    // A node row's node goes first, as with the Delete key: the rows folded into it come back
    // and stay, their levels drop and the node count stays true. Opening it folds no other node
    // (ExpandOne), so every row asked for stays shown.
    ExpandOneOff single(*g_.CellNode());
    for (auto it = reals.rbegin(); it != reals.rend(); ++it)
      if (IsNodeRow(g_.RealToDisplRow(*it))) RemoveNode(*it);
  }
  // The rows now stand apart where folded rows came back between them: each run of consecutive
  // shown rows goes at once, from the bottom up, as ordinary rows.
  for (std::size_t end = reals.size(); end > 0;) {
    std::size_t start = end - 1;
    while (start > 0 && g_.RealToDisplRow(reals[start - 1]) == g_.RealToDisplRow(reals[start]) - 1) --start;
    const int first = g_.RealToDisplRow(reals[start]), count = static_cast<int>(end - start);
    if (WithControls) RemoveRowsWithControls(first, count);
    else RemoveRows(first, count);
    end = start;
  }
  return true;
}

void TGridDataFeatures::RemoveRowsWithControls(int ARow, int Count) {
  if (Count <= 0 || ARow < 0 || ARow >= g_.RowCount()) return;
  Count = std::min(Count, g_.RowCount() - ARow);
  // A node row's node goes first, as with RemoveRows: the rows folded into it are not among the
  // rows asked for and stay, shown.
  if (nodeCount_ > 0 && RemoveRowsOverNodes(ARow, Count, true)) return;
  const int lastData = g_.RowCount() - g_.FixedFooters() - 1;
  const int current = g_.Row(), top = g_.TopRow(), fixed = g_.TBaseGrid::FixedRows();
  // A veto changes nothing: it is asked before anything goes.
  if (current == lastData && g_.OnRowChanging) {
    bool allow = true;
    g_.OnRowChanging(&g_, current, current - Count, allow);
    if (!allow) return;
  }
  if (g_.EditorActive()) g_.CloseCellEditor();
  DropCellControls(ARow, Count);
  ShiftCellControls(ARow + Count, -Count);
  FreeRowProperties(ARow, Count);
  const int lastWidth = g_.ColCount() > 0 ? g_.ColWidths(g_.ColCount() - 1) : 0;
  const TGridOptions options = g_.Options();
  const bool disjunct = g_.MouseActions()->DisjunctRowSelect();
  {
    UpdateLock lock(g_);
    TFooterParked footer(g_);
    g_.SetFixedFooters(0);
    g_.MouseActions()->SetDisjunctRowSelect(false);
    if (g_.RowCount() - g_.TBaseGrid::FixedRows() > 1) g_.SetOptions(options & ~goRowSelect);
    // The first column that takes the current cell: column 0 does not while there are nodes.
    if (g_.HasNodes())
      g_.SetCurrentCol(g_.TBaseGrid::FixedCols() == 0 && g_.ColCount() > 1 ? 1 : g_.TBaseGrid::FixedCols());
    CutRows(ARow, Count);
  }
  if (g_.ColCount() > 0) g_.SetColWidths(g_.ColCount() - 1, lastWidth);
  // The disjunct row selection comes back only once the current row is put back, so that moving
  // it onto another row selects nothing.
  PlaceCurrentAfterRemoval(current, top, true, fixed);
  g_.MouseActions()->SetDisjunctRowSelect(disjunct);
  ReportChanged(0, ARow, g_.ColCount() - 1, ARow + Count);
  g_.SetOptions(options);
  if (g_.TopRow() >= g_.RowCount()) SetTopRowInRange(g_.RowCount() - 1);
  g_.UpdateCellControls(false);
}

void TGridDataFeatures::DeleteRowRange(int ARow, int Count) {
  if (Count <= 0 || ARow < 0 || ARow >= g_.RowCount()) return;
  Count = std::min(Count, g_.RowCount() - ARow);
  const int current = g_.Row(), top = g_.TopRow();
  const int lastWidth = g_.ColCount() > 0 ? g_.ColWidths(g_.ColCount() - 1) : 0;
  FreeRowProperties(ARow, Count);
  {
    UpdateLock lock(g_);
    CutRows(ARow, Count);
  }
  if (g_.ColCount() > 0) g_.SetColWidths(g_.ColCount() - 1, lastWidth);
  if (current < g_.RowCount()) {
    if (g_.Row() != current) g_.SetCurrentRow(current);
    SetTopRowInRange(top);
  } else if (g_.TBaseGrid::FixedRows() < g_.RowCount()) {
    g_.SetCurrentRow(g_.TBaseGrid::FixedRows());
    SetTopRowInRange(g_.TBaseGrid::FixedRows());
  }
  ReportChanged(0, ARow, g_.ColCount() - 1, ARow + Count);
}

void TGridDataFeatures::RemoveRowList(const TIntList& List) {
  std::vector<int> rows;
  for (int i = 0; i < List.Count(); ++i)
    if (List.Items(i) >= 0 && List.Items(i) < g_.RowCount()) rows.push_back(List.Items(i));
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  UpdateLock lock(g_);
  const int current = g_.Row(), top = g_.TopRow(), fixed = g_.TBaseGrid::FixedRows();
  // From the bottom up, each run of listed rows at once.
  for (int i = static_cast<int>(rows.size()) - 1; i >= 0;) {
    int first = i;
    while (first > 0 && rows[first - 1] == rows[first] - 1) --first;
    const int count = i - first + 1;
    // The controls of the rows below go up with them; the removed rows' ones go with their
    // property objects.
    ShiftCellControls(rows[first] + count, -count);
    FreeRowProperties(rows[first], count);
    CutRows(rows[first], count);
    i = first - 1;
  }
  // The current row is put back as RemoveRows does (the shrinking grid may have moved it to the
  // first row): on its row when that stays, else on the last data row, selecting no row.
  TMouseActions& mouse = *g_.MouseActions();
  const bool disjunct = mouse.DisjunctRowSelect();
  mouse.SetDisjunctRowSelect(false);
  PlaceCurrentAfterRemoval(current, top, false, fixed);
  mouse.SetDisjunctRowSelect(disjunct);
  g_.UpdateCellControls(false);
}

void TGridDataFeatures::RemoveSelectedRows() {
  UpdateLock lock(g_);
  const int fixed = g_.TBaseGrid::FixedRows();
  const int lastData = g_.RowCount() - g_.FixedFooters() - 1;
  if (g_.MouseActions()->DisjunctRowSelect()) {
    std::vector<bool> selected(static_cast<std::size_t>(std::max(0, lastData + 1)), false);
    // The flags count real rows.
    const std::vector<int> reals = g_.DisplToRealRows(fixed, lastData - fixed + 1);
    const std::vector<bool>& flags = g_.RowSelectedFlags();
    for (int r = fixed; r <= lastData; ++r) {
      const int listed = reals[static_cast<std::size_t>(r - fixed)];
      selected[static_cast<std::size_t>(r)] = listed < static_cast<int>(flags.size()) && flags[static_cast<std::size_t>(listed)];
    }
    g_.ClearRowSelection();
    for (int r = lastData; r >= fixed;) {
      if (!selected[r]) {
        --r;
        continue;
      }
      int first = r;
      while (first > fixed && selected[first - 1]) --first;
      RemoveRowsWithControls(first, r - first + 1);
      r = first - 1;
    }
    return;
  }
  const TGridRect s = g_.Selection();
  for (int r = std::min(s.Bottom, g_.RowCount() - 1); r >= s.Top && r >= 0; --r) RemoveRowsWithControls(r, 1);
}

void TGridDataFeatures::ResetRowOrder() {
  TIntList& order = *g_.InitialRowOrder();
  order.Clear();
  for (int r = 0; r < g_.RowCount(); ++r) order.Add(r);
}
