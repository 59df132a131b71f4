// The string grid as a drop target: what is dragged over the grid is accepted on the cells that
// can take it, marked with the drop arrows, and dropped at the cell under the point (texts and
// cell streams through the grid's data services, rich texts and URLs as the cell's text, a grid
// column moved to its new place, files handed to the grid's events).
#pragma once

#include <cstdint>
#include <string>

#include "ui/core/drag_drop.h"

class TQvStringGrid;

// Columns: the most TAB-separated fields of a line. Rows: one less than the number of lines
// (lines end at CR, an LF after a CR is skipped); an empty line counts only when it is the first
// or no earlier line counted, and the empty part after a final line break does not count.
void GetTextDimensions(const std::string& Text, int& Columns, int& Rows);

// Whether a pasted or dropped text may be written into the cell (real column): editing (or range
// selection with editing) is on, and the cell (its merge's base cell) allows editing and is not
// fixed. AllowClipboardAlways, where it applies, is the caller's to ask.
bool CellTakesPastedText(TQvStringGrid& Grid, int ARealCol, int ARow);

class TGridDropTarget : public TQSGDropTarget {
public:
  explicit TGridDropTarget(TQvStringGrid* AGrid) : grid_(AGrid) {}
  TQvStringGrid* Grid() const { return grid_; }

  bool DropText(TPoint Pt, const std::string& Text) override;
  // False, writing nothing, when the grid takes no pasted cells (no editing, no clipboard always).
  bool DropCells(TPoint Pt, TMemoryStream& Stream) override;
  void DropCol(TPoint Pt, int Index) override;
  void DropRTF(TPoint Pt, const std::string& Text) override;
  void DropFiles(TPoint Pt, TStrings& Files) override;
  void DropReserved() override {}
  void DropURL(TPoint Pt, const std::string& URL) override;
  void DragMouseMove(TPoint Pt, bool& Allow, std::uint8_t Formats) override;
  void DragMouseEnter() override {}
  void DragMouseLeave() override;

private:
  // The cell under a screen point (-1 outside the cells) and the point in grid coordinates.
  void CellAt(TPoint Screen, int& ACol, int& ARow, TPoint& Client) const;
  // Below the last row with whole-row appending: the first data column of the last row.
  bool AppendAt(const TPoint& Client, bool Column, int& ACol, int& ARow) const;
  // Makes room for Count rows at ARow (OleInsertRows), keeping the top row.
  void InsertRowsFor(bool Append, int& ARow, int Count);
  void HideRowArrows();

  TQvStringGrid* grid_;
  std::uint32_t lastSideScroll_ = 0;
};
