#include "ui/grid/grid_services.h"

#include <algorithm>
#include <cmath>

#include "ui/grid/base_grid.h"

int SearchFooterHeightAt(double ScaleFactor) {
  return static_cast<int>(std::nearbyint(std::max(ScaleFactor, 1.0) * 34));
}

int TGridEditingServices::GetSearchFooterHeight() { return SearchFooterHeightAt(grid_.GetScaleFactor()); }

void TGridEditingServices::SwapRows(int Row1, int Row2) { grid_.ExchangeRows(Row1, Row2); }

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

namespace {
TGridDataServicesMaker& DataServicesMaker() {
  static TGridDataServicesMaker maker;
  return maker;
}
}  // namespace

void RegisterGridDataServices(TGridDataServicesMaker Maker) { DataServicesMaker() = std::move(Maker); }

std::unique_ptr<TGridDataServices> MakeGridDataServices(TBaseGrid& Grid) {
  if (const auto& maker = DataServicesMaker()) {
    if (auto made = maker(Grid)) return made;
  }
  return std::make_unique<TGridDataServices>(&Grid);
}
