#include "ui/grid/data/grid_drag_move.h"

#include <algorithm>

#include "platform/gui/qt/ole_drag_drop.h"
#include "ui/grid/data/grid_cell_stream.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

namespace {

constexpr TGridRect kNoBlock{-1, -1, -1, -1};

bool HasBlock(const TGridRect& R) { return R.Left >= 0 && R.Top >= 0 && R.Right >= R.Left && R.Bottom >= R.Top; }

bool InRows(const TGridRect& R, int ARow) { return HasBlock(R) && ARow >= R.Top && ARow <= R.Bottom; }

}  // namespace

void TGridCellDragFeatures::CellStreamSize(TStream& Stream, int& Cols, int& Rows, std::string& RowHeights) {
  const TCellStreamHeader h = ReadCellStreamHeader(Stream, true);
  Cols = h.ColCount;
  Rows = h.RowCount;
  RowHeights = h.RowHeights;
}

void TGridCellDragFeatures::BeginCellDrag() {
  TDragDropSettings& s = *grid_.DragDropSettings();
  origin_ = grid_.Selection();
  dropped_ = kNoBlock;
  s.DragOffset = 0;
  s.DragStartRow = origin_.Top;
}

void TGridCellDragFeatures::EndCellDrag(int Effect) {
  TDragDropSettings& s = *grid_.DragDropSettings();
  if (s.DragStartRow >= 0 && HasBlock(origin_) && Effect == int(DROPEFFECT_MOVE) && !s.OleCopyAlways()) {
    TGridRect origin = origin_;
    origin.Top += s.DragOffset;
    origin.Bottom += s.DragOffset;
    RemoveDragOrigin(origin);
  }
  s.DragStartRow = -1;
  s.DragOffset = 0;
  origin_ = kNoBlock;
  dropped_ = kNoBlock;
}

void TGridCellDragFeatures::RemoveDragOrigin(const TGridRect& Origin) {
  const bool rows = grid_.DragDropSettings()->OleRemoveRows() && (grid_.Options() & goRowSelect);
  if (grid_.MouseActions()->DisjunctRowSelect()) {
    UnselectDroppedRows();
    if (rows) RemoveSelectedRows();
    else ClearSelectedCells();
  } else if (rows) {
    RemoveOriginRows(Origin);
  } else {
    ClearOriginCells(Origin);
  }
}

void TGridCellDragFeatures::UnselectDroppedRows() {
  if (!HasBlock(dropped_)) return;
  std::vector<bool>& flags = grid_.RowSelectedFlags();
  for (int r = dropped_.Top; r <= dropped_.Bottom && r < grid_.RowCount(); ++r) {
    const int listed = grid_.DisplToRealRow(r);  // the flags count real rows
    if (listed >= 0 && listed < static_cast<int>(flags.size())) flags[std::size_t(listed)] = false;
  }
}

void TGridCellDragFeatures::RemoveOriginRows(const TGridRect& Origin) {
  const int top = std::max(Origin.Top, grid_.FixedRows());
  // From the bottom up, so the rows above keep their index; runs of rows the drop did not write.
  for (int r = std::min(Origin.Bottom, grid_.RowCount() - 1); r >= top;) {
    if (InRows(dropped_, r)) {
      --r;
      continue;
    }
    int first = r;
    while (first > top && !InRows(dropped_, first - 1)) --first;
    RemoveRowsWithControls(first, r - first + 1);
    r = first - 1;
  }
}

void TGridCellDragFeatures::ClearOriginCells(const TGridRect& Origin) {
  const int bottom = std::min(Origin.Bottom, grid_.RowCount() - 1);
  for (int c = std::max(Origin.Left, 0); c <= Origin.Right && c < grid_.ColCount(); ++c) {
    const int real = grid_.DisplToRealCol(c);
    if (!HasBlock(dropped_) || c < dropped_.Left || c > dropped_.Right) {
      if (Origin.Top <= bottom) ClearRect(real, Origin.Top, real, bottom);
      continue;
    }
    // The column's rows above and below the dropped block.
    const int aboveEnd = std::min(bottom, dropped_.Top - 1), belowStart = std::max(Origin.Top, dropped_.Bottom + 1);
    if (Origin.Top <= aboveEnd) ClearRect(real, Origin.Top, real, aboveEnd);
    if (belowStart <= bottom) ClearRect(real, belowStart, real, bottom);
  }
}
