// The string grid's operations that belong to its data features and that the grid's other parts
// call. Each string grid makes one data-features object at
// construction (MakeGridDataServices: the registered maker's, else this neutral one) and calls
// the features through it; the library that builds them registers its maker. Here each operation
// gives a neutral answer, except the few that are complete as they stand (top row in range,
// current and top row).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/grid/grids.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/grid_types.h"

class TBaseGrid;
class TStream;
class TStrings;

// The search footer's height at a scale factor: max(factor, 1) x 34 pixels, rounded.
int SearchFooterHeightAt(double ScaleFactor);

// Where a real column C goes when Count columns are inserted (Count > 0) or removed (Count < 0)
// at At; -1 for a removed one.
inline int FollowColumnShift(int C, int At, int Count) {
  if (C < At) return C;
  if (Count < 0 && C < At - Count) return -1;
  return C + Count;
}

// Data features: rows and columns, nodes, hidden rows, filters, search, clipboard, streams,
// column persistence, cell-graphic queries.
class TGridDataServices {
public:
  explicit TGridDataServices(TBaseGrid* Grid) : grid_(*Grid) {}
  TGridDataServices(const TGridDataServices&) = delete;
  TGridDataServices& operator=(const TGridDataServices&) = delete;
  virtual ~TGridDataServices() = default;

  // Appends one row (here: RowCount one up).
  virtual void AddRow();
  virtual void AutoSizeColumns(bool, int) {}
  virtual void ClearRect(int, int, int, int) {}
  // Every cell of every row and column, hidden ones too.
  virtual void ClearGrid() {}
  // Empties Count rows from ARow, every column (here: texts and property objects).
  virtual void ClearRows(int ARow, int Count);
  virtual double ColumnSum(int, int, int) { return 0; }
  virtual double ColumnAvg(int, int, int) { return 0; }
  virtual double ColumnMin(int, int, int) { return 0; }
  virtual double ColumnMax(int, int, int) { return 0; }
  virtual double ColumnStdDev(int, int, int) { return 0; }
  virtual int ColumnDistinctCount(int, int, int) { return 0; }
  virtual void CopySelectionToClipboard() {}
  virtual void CutSelectionToClipboard() {}
  virtual void PasteFromClipboard() {}
  virtual TWinControl* CreateFooterPanel() { return nullptr; }
  // The thin bars of the Metro scroll type (here: the string grid's own).
  virtual void CreateMetroScrollBars();
  virtual void DeleteRowRange(int, int) {}
  // Count empty rows before ARow (here: one engine row move per row, above a floating footer).
  virtual void InsertRows(int ARow, int Count, bool MoveControls);
  virtual bool HasNodes() { return false; }
  virtual void ExpandAllNodes() {}
  virtual void ContractAllNodes() {}
  virtual void ExpandNode(int) {}
  virtual void ContractNode(int) {}
  virtual void ToggleNode(int) {}
  virtual int GetNodeAddedRowCount(int, int) { return 0; }
  virtual int FindPrefixInSortColumn(const std::string&) { return -1; }
  virtual bool GetCellBalloon(int, int, int&, std::string&, std::string&) { return false; }
  // The comment of a comment cell (real column): false when it has none.
  virtual bool GetCellComment(int, int, std::string&) { return false; }
  virtual void GetCellErrorRange(int, int, int& ErrFrom, int& ErrLen) { ErrFrom = ErrLen = 0; }
  virtual int GetCellScrollBarPosition(int, int) { return -1; }
  virtual void GetCellScrollBarRange(int, int, int& Page, int& Limit) { Page = Limit = -1; }
  virtual void SetCellScrollBarPosition(int, int, int) {}
  virtual void SetCellScrollBarRange(int, int, int, int) {}
  virtual bool IsTextScrollBarCell(int, int) { return false; }
  // The engine's current row, its first shown scrollable row, and the current column.
  virtual int GetCurrentRow();
  virtual int GetTopRow();
  virtual int GetCurrentRealCol();
  // The row height of an expand cell: the default row height while the cell has no graphic.
  virtual int GetExpandCellHeight(int, int, bool);
  virtual std::u16string GetGridCellWideText(int, int) { return {}; }
  virtual void SetGridCellWideText(int, int, const std::u16string&) {}
  virtual bool IsWideTextCell(int, int) { return false; }
  virtual int GetHiddenRowCount() { return 0; }
  virtual void BuildHiddenRowCache() {}
  virtual bool IsHiddenRowCached(int) { return false; }
  virtual int GetNodeLevel(int) { return -1; }
  virtual int GetNodeSpan(int) { return -1; }
  virtual int GetParentNodeRow(int) { return -1; }
  // The node and summary row tests the grid forwards (no row is either here), the tree line of a
  // row (0: none, 1: last child, 2: a child with more below) and whether the grid is grouped.
  virtual bool IsNodeRow(int) { return false; }
  virtual bool IsSummaryRow(int) { return false; }
  virtual int GetTreeLineKind(int) { return 0; }
  virtual bool IsGrouped() { return false; }
  // Cell search: from the cell after Start (-1, -1: the range's first) with the find flags;
  // false and (-1, -1) when nothing matches. FindFirstAndCount also counts the matches.
  virtual bool FindCell(int, int, const std::string&, int& FoundCol, int& FoundRow, unsigned) {
    FoundCol = FoundRow = -1;
    return false;
  }
  virtual bool FindFirstAndCount(const std::string&, unsigned, int& FoundCol, int& FoundRow, int& Count) {
    FoundCol = FoundRow = -1;
    Count = 0;
    return false;
  }
  virtual TStrings* GetRadioGroupItems(int, int) { return nullptr; }
  virtual void Group(int) {}
  virtual void UnGroup() {}
  virtual void MergeGroupRows() {}
  virtual void UnmergeGroupRows() {}
  // The column the grid is grouped on; -1 while it is not grouped.
  virtual int GetGroupColumn() { return -1; }
  virtual void InitOle() {}
  // A non-fixed cell inside the selection rectangle (the disjunct lists come with the string
  // grid).
  virtual bool IsCellSelected(int ACol, int ARow);
  virtual bool IsCheckBoxCell(int, int) { return false; }
  // Data check boxes in the first data row and, when there is one, the second.
  virtual bool IsCheckBoxColumn(int) { return false; }
  virtual bool IsRadioCell(int, int) { return false; }
  virtual bool GetRadioIndex(int, int, int& Index) {
    Index = -1;
    return false;
  }
  virtual bool IsNodeContracted(int) { return false; }
  // The last real row of the block of the contracted node at display row ARow (its rows out of the
  // grid, or of height 0 under ftSuppress); -1 when the row is no contracted node.
  virtual int FoldedBlockEnd(int) { return -1; }
  // Whether client X (display row ARow) lies on the row's node glyph; true for every X while
  // MouseActions.PreciseNodeClick is off (here: no node, so no glyph either).
  virtual bool IsNodeGlyphHit(int, int) { return false; }
  virtual bool IsScrollBarCell(int, int) { return false; }
  virtual void LoadColumnSizes() {}
  virtual void SaveColumnSizes() {}
  virtual void LoadColumnPositions() {}
  virtual void SaveColumnPositions() {}
  virtual void NarrowDownFilter(const std::string&, unsigned, int) {}
  virtual void RemoveAllFilters() {}
  // A column's contents moved from real column RealFrom to RealTo: the conditions kept for the
  // filter levels below the top one follow it, as the conditions in force do.
  virtual void FilterColumnMoved(int, int) {}
  // Count real columns were inserted (Count > 0) or removed (Count < 0) at At: the conditions in
  // force and those kept for the levels follow their columns; a removed column's go with it.
  virtual void FilterColumnsShifted(int, int) {}
  // Count rows from ARow go with their property objects (here: one engine row removal each).
  virtual void RemoveRowsWithControls(int ARow, int Count);
  // The block's cells as a cell stream (columns are real ones with AllColumns, else display
  // columns).
  virtual void SaveCellsToStream(const TRect&, TStream&, bool) {}
  virtual void SaveToTextStream(TStream&) {}
  virtual void LoadFromTextStream(TStream&) {}
  virtual void SearchFooterFindNext(TObject*) {}
  virtual void SearchFooterFindPrevious(TObject*) {}
  virtual void SearchFooterHighlight(TObject*) {}
  virtual void SearchFooterEditChange(TObject*) {}
  virtual void SearchFooterClose(TObject*) {}
  virtual void SearchFooterMatchCaseClick(TObject*) {}
  // A value picked in the filter list, an item ticked in the filter check list.
  virtual void FilterListSelect(TObject*, int) {}
  virtual void FilterCheckListClick(TObject*, int) {}
  // Drops: a text pasted at a cell, a cell stream loaded at a cell, a file imported.
  virtual void PasteTextAt(int, int, const std::string&) {}
  virtual void LoadCellsFromStream(TStream&, int, int) {}
  virtual void ImportCSV(const std::string&) {}
  virtual void ImportWorkbook(const std::string&) {}
  virtual void SelectCellRange(int, int, int, int) {}
  virtual void SetFilterActive(bool) {}
  // Sets the top row only when FixedRows <= ARow <= RowCount - 1.
  virtual void SetTopRowInRange(int ARow);
  virtual void SplitColumnCells(int) {}
  virtual void MergeColumnCells(int, bool) {}
  virtual void UnhideHiddenRowRuns() {}
  virtual void WriteCellWithUndo(int, int, const std::string&) {}
  // The rows of a written block (Origin: where the pasted block was copied from, or -1, -1).
  virtual void MarkRowsModified(const TPoint&, const TGridRect&, bool) {}
  // The clipboard text of a block (TAB between cells, CR LF after rows) and the drag text of the
  // selection.
  virtual std::string GetRectText(const TRect&, bool) { return {}; }
  virtual std::string GetSelectionText() { return {}; }
  virtual bool GetAllowFmtClipboard() { return false; }
  // Hides the hover buttons' window (here: the string grid's).
  virtual void HideHoverButtonsForm();
  virtual bool MatchFilter(int) { return true; }
  virtual void ExtendSelectionToMerges() {}
  virtual void EditorFormulaHook() {}
  virtual void RemoveRows(int, int) {}
  virtual void RemoveCols(int, int) {}
  virtual void InsertCols(int, int) {}
  virtual void TrimCells(int, int, int, int) {}
  virtual void SubGroupByColumn(int) {}
  virtual void RemoveGroupLevel(int) {}
  // Exchanges two displayed rows with everything that moves with a row in a sort.
  virtual void SwapRows(int, int) {}
  virtual void SortByColumn(int) {}
  virtual void SortByIndexColumns() {}
  virtual void SortWithinNodes() {}
  virtual void SortWithinNodesByIndex() {}
  virtual void RestoreRowOrder() {}
  virtual void BeforePaste() {}
  virtual void AfterPaste() {}
  virtual void InsertRowOutsideNodes(int) {}
  virtual void RemoveRowOutsideNodes(int) {}
  virtual void InsertRowInNode(int, int) {}
  virtual void RemoveRowInNode(int) {}
  virtual void SetFilterDropDownRow(int) {}
  virtual void SetSelectionColor(TColor) {}
  virtual void SetSelectionColorTo(TColor) {}
  virtual void SetSelectionMirrorColor(TColor) {}
  virtual void SetSelectionMirrorColorTo(TColor) {}
  virtual void SetSelectionTextColor(TColor) {}

  // Cell-graphic queries of the mouse handling (here: no cell holds such a graphic).
  virtual bool HasCellGraphicOfType(int, int, TCellTypes) { return false; }
  virtual bool IsButtonCell(int, int) { return false; }
  virtual bool IsExpandCell(int, int) { return false; }
  virtual bool IsRadioButtonCell(int, int) { return false; }
  virtual bool HasRadioButtonMode(int, int, int) { return false; }
  virtual bool SetRadioButtonState(int, int, bool) { return false; }
  virtual void CheckRadioButtonInRow(int, int) {}
  virtual void CheckRadioButtonInColumn(int, int) {}
  // The button of a button cell (display column), the 11 x 11 button of an expand cell; empty
  // rectangles here.
  virtual TRect GetCellButtonRect(int, int) { return TRect{}; }
  virtual TRect GetExpandButtonRect(int, int) { return TRect{}; }
  // Whether the client point (X, Y) hits the check box or radio button of the cell.
  virtual bool IsCheckBoxHit(int, int, int, int) { return false; }
  virtual TColor GetCellShapeColor(int, int) { return clNone; }
  virtual void SetCellShapeColor(int, int, TColor) {}

  // A cell drag (here: none is tracked, a cell stream has no size and a move leaves its origin).
  // The block size and the row heights a cell stream's header gives; the stream is left where
  // it was.
  virtual void CellStreamSize(TStream&, int& Cols, int& Rows, std::string& RowHeights) {
    Cols = 0;
    Rows = 0;
    RowHeights.clear();
  }
  // The start remembers the selection as the drag's origin (drop offset 0, source row its top).
  virtual void BeginCellDrag() {}
  // A drop into the grid while its drag runs wrote this block.
  virtual void NoteDroppedBlock(const TGridRect&) {}
  // A drop about to write over Count displayed rows from ARow opens the contracted nodes among
  // them first, so that it writes over rows the user sees and strands none under a mark it
  // replaces (here: no nodes).
  virtual void OpenNodesUnderDrop(int, int) {}
  // The end with the drop effect (none for a cancelled drag): a move removes the origin's cells
  // or rows that the drop did not write, where rows the drop inserted moved them.
  virtual void EndCellDrag(int) {}

protected:
  TBaseGrid& grid_;
};

// The data features a string grid made from now on takes (empty: the neutral answers above). The
// grid makes its object at construction, before anything else it owns, and keeps it until its
// destruction ends, so the steps of both reach the maker's object.
using TGridDataServicesMaker = std::function<std::unique_ptr<TGridDataServices>(TBaseGrid& Grid)>;
void RegisterGridDataServices(TGridDataServicesMaker Maker);
std::unique_ptr<TGridDataServices> MakeGridDataServices(TBaseGrid& Grid);

// Sets the grid's column order to 0..ColCount - 1 and records every column's width (the string
// grid keeps the order; nothing to do for a grid without one).
void ResetGridColumnOrder(TBaseGrid& Grid);
