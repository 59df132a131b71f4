/*
 * Carries out the row operations and position queries a grid can answer without a data library,
 * and picks the services object a new grid gets. The operations work through the base grid, and
 * those that need string grid members test for that type first, doing nothing or falling back when
 * it is absent. The registered maker is shared by the whole program and is consulted when a
 * services object is made, so a later registration leaves existing objects as they are.
 */
#include "ui/grid/grid_services.h"

#include <algorithm>
#include <cmath>

#include "ui/core/int_list.h"
#include "ui/grid/base_grid.h"
#include "ui/grid/no_active_form.h"
#include "ui/grid/output_settings.h"
#include "ui/grid/string_grid.h"

// Factors below 1 count as 1, so 0.5 gives 34 and 1.5 gives 51.
int SearchFooterHeightAt(double ScaleFactor) {
  return static_cast<int>(std::nearbyint(std::max(ScaleFactor, 1.0) * 34));
}

int TGridDataServices::GetCurrentRow() { return grid_.Row(); }
int TGridDataServices::GetTopRow() { return grid_.TopRow(); }
int TGridDataServices::GetCurrentRealCol() { return grid_.ToRealCol(grid_.Col()); }

int TGridDataServices::GetExpandCellHeight(int, int, bool) { return grid_.DefaultRowHeight(); }

bool TGridDataServices::IsCellSelected(int ACol, int ARow) {
  if (ACol < grid_.FixedCols() || ARow < grid_.FixedRows()) return false;
  const TGridRect s = grid_.Selection();
  return ACol >= s.Left && ACol <= s.Right && ARow >= s.Top && ARow <= s.Bottom;
}

void TGridDataServices::SetTopRowInRange(int ARow) {
  if (ARow >= grid_.FixedRows() && ARow <= grid_.RowCount() - 1) grid_.SetTopRow(ARow);
}

void TGridDataServices::CreateMetroScrollBars() {
  if (auto* grid = dynamic_cast<TQvStringGrid*>(&grid_)) grid->MakeMetroScrollControls();
}

void TGridDataServices::HideHoverButtonsForm() {
  if (auto* grid = dynamic_cast<TQvStringGrid*>(&grid_))
    if (TNoActiveForm* form = grid->HoverButtonsForm()) form->Hide();
}

void TGridDataServices::AddRow() {
  if (auto* g = dynamic_cast<TQvStringGrid*>(&grid_))
    g->SetRowCount(g->RowCount() + 1);
  else
    grid_.SetRowCount(grid_.RowCount() + 1);
}

void TGridDataServices::InsertRows(int ARow, int Count, bool) {
  auto* g = dynamic_cast<TQvStringGrid*>(&grid_);
  for (int i = 0; g && i < Count; ++i) {
    // Checked again on every pass because the row count grows; ARow equal to the count is allowed
    // and appends.
    if (ARow < 0 || ARow > g->RowCount()) return;
    const int last = g->RowCount();
    g->SetRowCount(last + 1);
    // A shown floating footer moved on to the new last row; the emptied row is the one before it.
    const int empty = g->FloatingFooter()->Visible() && last > 0 ? last - 1 : last;
    // With 10 rows, a shown footer and ARow 3, the count becomes 11 and empty row 9 moves to 3.
    if (ARow < empty) g->MoveRow(empty, ARow);
  }
}

void TGridDataServices::RemoveRowsWithControls(int ARow, int Count) {
  for (int i = 0; i < Count; ++i) {
    if (ARow < 0 || ARow >= grid_.RowCount()) return;
    // Must precede the removal, while ARow still addresses this row's objects. ARow stays fixed
    // because the next row moves up into it.
    grid_.FreeCellPropertiesRange(0, ARow, grid_.GetAllColCount() - 1, ARow);
    grid_.DeleteRow(ARow);
  }
}

void TGridDataServices::ClearRows(int ARow, int Count) {
  // The end counts from the unclamped ARow: -2 with Count 5 clears rows 0 to 2.
  for (int r = std::max(0, ARow); r < ARow + Count && r < grid_.RowCount(); ++r) {
    grid_.FreeCellPropertiesRange(0, r, grid_.GetAllColCount() - 1, r);
    for (int c = 0; c < grid_.GetAllColCount(); ++c) grid_.SetPlainCell(c, r, "");
  }
}

namespace {
TGridDataServicesMaker& DataServicesMaker() {
  // Built on first use, so registering during another file's static initialization works.
  static TGridDataServicesMaker maker;
  return maker;
}
}  // namespace

void RegisterGridDataServices(TGridDataServicesMaker Maker) { DataServicesMaker() = std::move(Maker); }

std::unique_ptr<TGridDataServices> MakeGridDataServices(TBaseGrid& Grid) {
  if (const auto& maker = DataServicesMaker()) {
    // A maker may return null to decline a grid, which then gets the neutral object.
    if (auto made = maker(Grid)) return made;
  }
  return std::make_unique<TGridDataServices>(&Grid);
}
