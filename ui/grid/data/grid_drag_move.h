// The data features a registered string grid makes: TGridDataFeatures with its cell-drag side.
// A cell drag that ends in a move removes its origin as one operation with
// the drop: rows the drop inserted at or above the origin moved it down (the drop offset), and the
// origin's cells or rows that the drop wrote over stay.
#pragma once

#include <memory>

#include "ui/grid/data/grid_data.h"

class TGridCellDragFeatures : public TGridDataFeatures {
public:
  explicit TGridCellDragFeatures(TQvStringGrid& Grid) : TGridDataFeatures(Grid), grid_(Grid) {}
  void CellStreamSize(TStream& Stream, int& Cols, int& Rows, std::string& RowHeights) override;
  void BeginCellDrag() override;
  void NoteDroppedBlock(const TGridRect& Block) override { dropped_ = Block; }
  void EndCellDrag(int Effect) override;

private:
  // A moved drag's origin goes: its rows or cells (or the selected rows with disjunct row
  // selection) except those the drop wrote.
  void RemoveDragOrigin(const TGridRect& Origin);
  void RemoveOriginRows(const TGridRect& Origin);
  void ClearOriginCells(const TGridRect& Origin);
  void UnselectDroppedRows();
  TQvStringGrid& grid_;
  TGridRect origin_{-1, -1, -1, -1};
  TGridRect dropped_{-1, -1, -1, -1};
};
