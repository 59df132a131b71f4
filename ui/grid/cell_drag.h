// What the drop target and a drag's start and end ask of the grid's data features about a cell
// drag: the size a cell stream gives, and a drag inside the grid that ends in a move as one
// operation with its drop (ui/grid/data/grid_drag_move.h). Without the data features there is none.
#pragma once

#include <string>

#include "platform/gui/grid/grids.h"

class TStream;
class TQvStringGrid;

class TCellDragServices {
public:
  virtual ~TCellDragServices() = default;
  // The block size and the row heights a cell stream's header gives; the stream is left where
  // it was.
  virtual void CellStreamSize(TStream& Stream, int& Cols, int& Rows, std::string& RowHeights) = 0;
  // The start remembers the selection as the drag's origin (drop offset 0, source row its top).
  virtual void BeginCellDrag() = 0;
  // A drop into the grid while its drag runs wrote this block.
  virtual void NoteDroppedBlock(const TGridRect& Block) = 0;
  // The end with the drop effect: a move removes the origin's cells or rows that the drop did
  // not write, where rows the drop inserted moved them.
  virtual void EndCellDrag(int Effect) = 0;
};

// The grid's data features' cell-drag side; null without them.
TCellDragServices* CellDragServices(TQvStringGrid& Grid);
