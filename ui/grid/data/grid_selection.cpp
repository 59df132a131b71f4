// Selecting a block of cells and asking whether a cell is selected, in every selection mode; a
// cell's text as a wide string.
#include "ui/core/cell_text.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/string_grid.h"

// Routes cell selection through whichever mode the mouse actions have switched on. SelectCellRange
// flags cells one by one under disjunct cell selection and otherwise moves the current cell or
// sets one rectangle. IsCellSelected tries the disjunct modes in the order cell, row, column and
// falls back to TGridDataServices. The wide text pair encodes on writing and decodes on reading
// over the plain cell text.
void TGridDataFeatures::SelectCellRange(int Col1, int Row1, int Col2, int Row2) {
  if (g_.MouseActions()->DisjunctCellSelect()) {
    g_.ClearCellSelection();
    for (int c = Col1; c <= Col2; ++c)
      for (int r = Row1; r <= Row2; ++r) g_.SetCellSelected(c, r, true);
    return;
  }
  const bool single = Col1 == Col2 && Row1 == Row2;
  if (single && g_.Col() >= 0 && g_.Row() >= 0 && g_.Col() < g_.ColCount() - 1 && g_.Row() < g_.RowCount() - 1) {
    g_.SetCurrentCol(Col1);
    g_.SetCurrentRow(Row1);
    return;
  }
  g_.SetSelectionRect(TGridRect{Col1, Row1, Col2, Row2});
}

bool TGridDataFeatures::IsCellSelected(int ACol, int ARow) {
  if (ACol < g_.TBaseGrid::FixedCols() || ARow < g_.TBaseGrid::FixedRows()) return false;
  TMouseActions& ma = *g_.MouseActions();
  if (ma.DisjunctCellSelect()) return g_.IsInSelectedCells(ACol, ARow);
  // Persistent row selection is looked up by real row, so the displayed row is converted first.
  if (ma.DisjunctRowSelect()) return g_.GetRowSelected(ma.RowSelectPersistent() ? g_.DisplToRealRow(ARow) : ARow);
  if (ma.DisjunctColSelect()) return ACol < g_.GetAllColCount() && g_.GetColSelected(ACol);
  return TGridDataServices::IsCellSelected(ACol, ARow);
}

std::u16string TGridDataFeatures::GetGridCellWideText(int ACol, int ARow) {
  return DecodeWideCellText(g_.GetPlainCell(ACol, ARow));
}

void TGridDataFeatures::SetGridCellWideText(int ACol, int ARow, const std::u16string& Value) {
  g_.SetPlainCell(ACol, ARow, EncodeWideCellText(Value));
}
