/*
 * Carries a cell drag from its start to the removal of its origin. BeginCellDrag records the
 * selection as the origin and clears the drop's records; while the drag runs, the dropped block
 * and the nodes opened under it are noted. EndCellDrag then turns the origin into its present rows
 * and removes or clears what the drop did not write. All row numbers kept here are displayed rows,
 * so each insertion or node expansion has to be accounted for before anything is deleted.
 */
#include "ui/grid/data/grid_drag_move.h"

#include <algorithm>

#include "platform/gui/qt/ole_drag_drop.h"
#include "ui/core/int_list.h"
#include "ui/grid/data/grid_cell_stream.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

namespace {

constexpr TGridRect kNoBlock{-1, -1, -1, -1};

// A single cell (Left == Right, Top == Bottom) is a block; the all -1 rectangle is none.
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
  opened_.clear();
  s.DragOffset = 0;
  s.DragStartRow = origin_.Top;
}

void TGridCellDragFeatures::EndCellDrag(int Effect) {
  TDragDropSettings& s = *grid_.DragDropSettings();
  // Only a completed move takes the origin away; any other effect just resets the drag state
  // below.
  if (s.DragStartRow >= 0 && HasBlock(origin_) && Effect == int(DROPEFFECT_MOVE) && !s.OleCopyAlways()) {
    TGridRect origin = origin_;
    // With two rows inserted above an origin at rows 5 to 6, the offset of 2 makes it 7 to 8.
    origin.Top += s.DragOffset;
    origin.Bottom += s.DragOffset;
    RemoveDragOrigin(origin);
  }
  s.DragStartRow = -1;
  s.DragOffset = 0;
  origin_ = kNoBlock;
  dropped_ = kNoBlock;
  opened_.clear();
}

void TGridCellDragFeatures::OpenNodesUnderDrop(int ARow, int Count) {
  if (!HasNodes()) return;
  // Each node opened brings its rows in right below it, where the block goes on.
  for (int r = std::max(ARow, 0); r < ARow + Count && r < grid_.RowCount(); ++r) {
    if (!IsNodeContracted(r)) continue;
    const int before = grid_.RowCount();
    ExpandNodeRows(grid_.DisplToRealRow(r));
    // DragStartRow is -1 when no drag from this grid runs, and then no origin needs correcting.
    if (grid_.DragDropSettings()->DragStartRow >= 0 && grid_.RowCount() > before)
      opened_.emplace_back(r, grid_.RowCount() - before);
  }
}

std::vector<int> TGridCellDragFeatures::OriginRows(const TGridRect& Origin) const {
  std::vector<int> rows;
  for (int r = Origin.Top; r <= Origin.Bottom; ++r) {
    int now = r;
    // Entries apply in the order of opening, since each node row was counted after the earlier
    // expansions. With (4, 3) logged, origin rows 4 and 5 become 4 and 8: the node itself stays.
    for (const auto& [at, count] : opened_)
      if (now > at) now += count;
    rows.push_back(now);
  }
  return rows;
}

void TGridCellDragFeatures::RemoveDragOrigin(const TGridRect& Origin) {
  const bool rows = grid_.DragDropSettings()->OleRemoveRows() && (grid_.Options() & goRowSelect);
  if (grid_.MouseActions()->DisjunctRowSelect()) {
    // Must come first, or the selection-wide removal would take the dropped rows too.
    UnselectDroppedRows();
    if (rows) RemoveSelectedRows();
    else ClearSelectedCells();
  } else if (rows) {
    RemoveOriginRows(OriginRows(Origin));
  } else {
    ClearOriginCells(Origin, OriginRows(Origin));
  }
}

void TGridCellDragFeatures::UnselectDroppedRows() {
  if (!HasBlock(dropped_)) return;
  // The flags and the selection order count real rows; both let the row go.
  std::vector<bool>& flags = grid_.RowSelectedFlags();
  TIntList& order = *grid_.SelectedRowList();
  for (int r = dropped_.Top; r <= dropped_.Bottom && r < grid_.RowCount(); ++r) {
    const int listed = grid_.DisplToRealRow(r);
    if (listed >= 0 && listed < static_cast<int>(flags.size())) flags[std::size_t(listed)] = false;
    if (listed >= 0) order.DeleteValue(listed);
  }
}

void TGridCellDragFeatures::RemoveOriginRows(const std::vector<int>& Rows) {
  // From the bottom up, so the rows above keep their index; runs of rows the drop did not write.
  const int fixed = grid_.FixedRows();
  for (std::size_t end = Rows.size(); end > 0;) {
    const int last = std::min(Rows[end - 1], grid_.RowCount() - 1);
    // Passes over fixed rows, rows the drop wrote and rows past the grid's end. For rows 3, 4, 5
    // with row 4 dropped on, 5 and 3 go as separate runs.
    if (last < fixed || InRows(dropped_, last) || last != Rows[end - 1]) {
      --end;
      continue;
    }
    std::size_t start = end - 1;
    while (start > 0 && Rows[start - 1] == Rows[start] - 1 && Rows[start - 1] >= fixed && !InRows(dropped_, Rows[start - 1]))
      --start;
    RemoveRowsWithControls(Rows[start], last - Rows[start] + 1);
    end = start;
  }
}

void TGridCellDragFeatures::ClearOriginCells(const TGridRect& Origin, const std::vector<int>& Rows) {
  for (int c = std::max(Origin.Left, 0); c <= Origin.Right && c < grid_.ColCount(); ++c) {
    const int real = grid_.DisplToRealCol(c);
    // Outside the dropped columns every origin row is cleared, even one the drop touched
    // elsewhere.
    const bool droppedColumn = HasBlock(dropped_) && c >= dropped_.Left && c <= dropped_.Right;
    // Runs of consecutive rows that the drop did not write in this column.
    for (std::size_t i = 0; i < Rows.size();) {
      if (Rows[i] >= grid_.RowCount() || (droppedColumn && InRows(dropped_, Rows[i]))) {
        ++i;
        continue;
      }
      std::size_t j = i + 1;
      while (j < Rows.size() && Rows[j] == Rows[j - 1] + 1 && Rows[j] < grid_.RowCount() &&
             !(droppedColumn && InRows(dropped_, Rows[j])))
        ++j;
      // The column is a real one, the rows are displayed ones.
      ClearRect(real, Rows[i], real, Rows[j - 1]);
      i = j;
    }
  }
}
