// The string grid's update counter and the column widths that follow the grid's width.
#include <algorithm>

#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"
#include "ui/core/int_list.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/search_panel.h"
#include "ui/grid/string_grid.h"

// Counts nested updates, so that redrawing is switched off by the first BeginUpdate and on again
// by the last EndUpdate, and fits the columns to a new grid width. A BeginUpdate left without its
// EndUpdate keeps the window from redrawing. SynchColumnWidths scales the widths kept in
// ColumnProportions. The data-entry methods take positions that leave out the fixed rows and
// columns and shift them to grid positions.
void TQvStringGrid::BeginUpdate() {
  if (!Visible()) return;
  if (UpdateCount == 0 && !HasState(csDestroying)) KeepShownPicture();
  ++UpdateCount;
  if (UpdateCount == 1 && Handle()) Perform(WM_SETREDRAW, 0);
}

void TQvStringGrid::EndUpdate() {
  if (!Visible()) return;
  if (UpdateCount > 0) --UpdateCount;
  // Inner calls end here: after two BeginUpdate calls the first EndUpdate takes the count from 2
  // to 1 and leaves redrawing off.
  if (UpdateCount > 0 || destroying_) return;
  SelectionChangePending = false;
  if (!Handle()) return;
  Perform(WM_SETREDRAW, 1);
  Invalidate();
  PaintBorder();
  // A shown search footer whose edit is not being typed in shows and takes its place again.
  if (searchPanel_ && searchPanel_->Visible() &&
      !(searchPanel_->EditControl() && searchPanel_->EditControl()->Focused())) {
    searchPanel_->Show();
    searchPanel_->SetTop(searchPanel_->Top() + 1);
    PlaceSearchFooter();
  }
  UpdateCellControls(false);
}

void TQvStringGrid::SynchColumnWidths(int NewWidth) {
  TIntList& kept = *ColumnProportions();
  const bool normalOnly = columnSize_->SynchNormalCellsOnly();
  const int first = normalOnly ? TBaseGrid::FixedCols() : 0;
  const int last = normalOnly ? ColCount() - fixedRightCols_ - 1 : ColCount() - 1;
  if (kept.Count() == 0 || last < first) return;
  long long sum = 0;
  for (int c = first; c <= last && c < kept.Count(); ++c) sum += kept.Items(c);
  // Widths that add up to nothing give no proportion to keep.
  if (sum <= 0) return;
  int room = NewWidth + (BorderStyle == bsSingle ? 2 : 0) - 4;
  if (normalOnly) room -= GetFixedColsWidth();
  if (Options() & goVertLine) room -= ColCount() - TBaseGrid::FixedCols() - 1;
  const double factor = static_cast<double>(room) / static_cast<double>(sum);
  double remainder = 0;
  for (int c = first; c <= last && c < kept.Count(); ++c) {
    const double exact = kept.Items(c) * factor;
    const int w = static_cast<int>(exact);
    remainder += exact - w;
    SetColWidths(c, w);
  }
  // Each width was cut to whole pixels, and the lost fractions go to the last kept column: kept
  // widths 64 and 64 in a room of 101 give 50.5 each, so 50 and then 50 + 1 = 51.
  const int lastKept = std::min(last, kept.Count() - 1);
  SetColWidths(lastKept, ColWidths(lastKept) + static_cast<int>(remainder));
}

// --- the data-entry interface

void TQvStringGrid::SetDataColCount(int Count) { SetColCount(Count + TBaseGrid::FixedCols() + fixedRightCols_); }

// Ten data rows with one fixed row and one footer make a RowCount of 12; GetDataRowCount takes the
// same two away again.
void TQvStringGrid::SetDataRowCount(int Count) { SetRowCount(Count + TBaseGrid::FixedRows() + fixedFooters_); }

void TQvStringGrid::ClearAll() {
  if (destroying_ || (ComponentState() & csDestroying)) return;
  data_->ClearGrid();
}

int TQvStringGrid::GetDataRowCount() { return RowCount() - TBaseGrid::FixedRows() - fixedFooters_; }

void TQvStringGrid::SetDataCell(int ACol, int ARow, const std::string& Text) {
  SetCells(ACol + TBaseGrid::FixedCols(), ARow + TBaseGrid::FixedRows(), Text);
}

void TQvStringGrid::SetDataColumnHeader(int ACol, const std::string& Text) {
  SetCells(ACol + TBaseGrid::FixedCols(), 0, Text);
}
