// The data features' life with their grid, their registration, and the services the grid
// answers itself.
#include "ui/grid/data/grid_data.h"
#include "ui/grid/data/footer_panel.h"
#include "ui/grid/data/grid_drag_move.h"

#include "ui/grid/string_grid.h"

// The factory captures nothing and makes a new feature object for the grid it is handed. Its
// static_cast is unchecked, so it relies on that grid being a TQvStringGrid.
void RegisterGridDataWithGrid() {
  RegisterGridDataServices([](TBaseGrid& Grid) -> std::unique_ptr<TGridDataServices> {
    // The string grid makes its data features first thing in its construction.
    return std::make_unique<TGridCellDragFeatures>(static_cast<TQvStringGrid&>(Grid));
  });
}

// The cast works on a pointer, so services of another class give null instead of an exception;
// callers must test the result.
TGridDataFeatures* GridDataFeatures(TQvStringGrid& Grid) {
  return dynamic_cast<TGridDataFeatures*>(&Grid.DataServices());
}

// This runs while the grid is still being constructed, so it only binds the grid's address and
// reference and calls none of its methods.
TGridDataFeatures::TGridDataFeatures(TQvStringGrid& Grid) : TGridDataServices(&Grid), g_(Grid) {}

TWinControl* TGridDataFeatures::CreateFooterPanel() { return new TFooterPanel(&g_); }

TGridDataFeatures::~TGridDataFeatures() = default;

void TGridDataFeatures::ReportChanged(int Left, int Top, int Right, int Bottom) {
  // Quiet drops the report alone: FinishCsvImport, which passes 0, 0, ColCount, RowCount for the
  // whole grid, still recalculates the footer afterwards.
  if (g_.IsDestroying() || Quiet) return;
  g_.CellsChanged(TRect{Left, Top, Right, Bottom});
}

// This and the forwarders below rely on the grid's own methods to answer; one that asked its data
// services in turn would recurse without end.
void TGridDataFeatures::GetCellErrorRange(int ACol, int ARow, int& ErrFrom, int& ErrLen) {
  g_.GetCellErrorRange(ACol, ARow, ErrFrom, ErrLen);
}
int TGridDataFeatures::GetCellScrollBarPosition(int ACol, int ARow) {
  return g_.GetCellScrollBarPosition(ACol, ARow);
}
void TGridDataFeatures::GetCellScrollBarRange(int ACol, int ARow, int& Page, int& Limit) {
  g_.GetCellScrollBarRange(ACol, ARow, Page, Limit);
}
void TGridDataFeatures::SetCellScrollBarPosition(int ACol, int ARow, int Position) {
  g_.SetCellScrollBarPosition(ACol, ARow, Position);
}
void TGridDataFeatures::SetCellScrollBarRange(int ACol, int ARow, int Page, int Limit) {
  g_.SetCellScrollBarRange(ACol, ARow, Page, Limit);
}
bool TGridDataFeatures::IsTextScrollBarCell(int ACol, int ARow) { return g_.IsTextScrollBarCell(ACol, ARow); }
bool TGridDataFeatures::IsScrollBarCell(int ACol, int ARow) { return g_.IsScrollBarCell(ACol, ARow); }
void TGridDataFeatures::SplitColumnCells(int ACol) { g_.SplitColumnCells(ACol); }
void TGridDataFeatures::MergeColumnCells(int ACol, bool IgnoreRowMerges) {
  g_.MergeColumnCells(ACol, IgnoreRowMerges);
}
