// The data features a registered string grid makes: TGridDataFeatures with its cell-drag side.
// A cell drag that ends in a move removes its origin as one operation with
// the drop: rows the drop inserted at or above the origin moved it down (the drop offset), and the
// origin's cells or rows that the drop wrote over stay.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "ui/grid/data/grid_data.h"

class TGridCellDragFeatures : public TGridDataFeatures {
public:
  explicit TGridCellDragFeatures(TQvStringGrid& Grid) : TGridDataFeatures(Grid), grid_(Grid) {}
  void CellStreamSize(TStream& Stream, int& Cols, int& Rows, std::string& RowHeights) override;
  void BeginCellDrag() override;
  void NoteDroppedBlock(const TGridRect& Block) override { dropped_ = Block; }
  void OpenNodesUnderDrop(int ARow, int Count) override;
  void EndCellDrag(int Effect) override;

private:
  // The origin's displayed rows now: moved down by the drop offset, and below each node the drop
  // opened by the rows it brought back (which are not the origin's).
  std::vector<int> OriginRows(const TGridRect& Origin) const;
  // A moved drag's origin goes: its rows or cells (or the selected rows with disjunct row
  // selection) except those the drop wrote.
  void RemoveDragOrigin(const TGridRect& Origin);
  void RemoveOriginRows(const std::vector<int>& Rows);
  void ClearOriginCells(const TGridRect& Origin, const std::vector<int>& Rows);
  void UnselectDroppedRows();
  TQvStringGrid& grid_;
  TGridRect origin_{-1, -1, -1, -1};
  TGridRect dropped_{-1, -1, -1, -1};
  // The nodes a drop opened while the drag ran, in order: the displayed node row and the number
  // of rows it brought into view.
  std::vector<std::pair<int, int>> opened_;
};
