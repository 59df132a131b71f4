// The string grid's data features: structural edits of rows and columns that keep every per-row
// and per-column state in step, hidden rows with their display and real numbering, sorting and
// the restoring of the initial row order, the cell-graphic queries and the block selection.
// RegisterGridDataWithGrid hands them to every string grid made afterwards; the program calls it
// once at start-up.
#pragma once

#include <string>
#include <vector>

#include "ui/grid/data_settings.h"
#include "ui/grid/grid_services.h"

class TBaseCellGraphic;
class TClipboardTransaction;
class TCellGraphic;
class TGridItem;
class TPropertyReader;
class TWorkbookReader;
class TPropertyWriter;
struct TCellStreamHeader;
class TIntList;
class TQvStringGrid;
class TStrings;

void RegisterGridDataWithGrid();

class TGridDataFeatures : public TGridDataServices {
public:
  explicit TGridDataFeatures(TQvStringGrid& Grid);
  ~TGridDataFeatures() override;
  TQvStringGrid& Grid() const { return g_; }

  // ==== rows and columns (grid_rows.cpp, grid_cols.cpp)
  // Display rows; columns are real columns unless the name says otherwise.
  void AddRow() override;
  void InsertRows(int ARow, int Count, bool MoveControls) override;
  void RemoveRows(int ARow, int Count) override;
  void RemoveRowsWithControls(int ARow, int Count) override;
  void DeleteRowRange(int ARow, int Count) override;
  // The rows of the ascending list go; the others move up with everything that belongs to them.
  void RemoveRowList(const TIntList& List);
  void RemoveSelectedRows();
  void InsertCols(int ACol, int Count) override;
  void RemoveCols(int ACol, int Count) override;
  void ClearRect(int Col1, int Row1, int Col2, int Row2) override;
  void ClearRows(int ARow, int Count) override;
  void ClearCols(int ACol, int Count);
  void ClearSelectedCells();
  void ClearGrid() override;
  // Every text of the block loses its leading and trailing blanks and control characters.
  void TrimCells(int Col1, int Row1, int Col2, int Row2) override;
  // The row order list becomes 0..RowCount - 1.
  void ResetRowOrder();
  bool IsWideTextCell(int ACol, int ARow) override;
  void SplitColumnCells(int ACol) override;
  void MergeColumnCells(int ACol, bool IgnoreRowMerges) override;
  void SplitRowCells(int ARow);
  // Clearing modes: keep-properties leaves property objects alone, detach empties their slots
  // without freeing (their objects belong to other cells now), quiet reports no change.
  bool KeepProperties = false;
  bool Detach = false;
  bool Quiet = false;

  // ==== hidden rows (grid_hidden_rows.cpp); real rows
  void HideRows(int FirstRow, int LastRow);
  void UnHideRows(int FirstRow, int LastRow);
  // One filter level: the listed display rows leave the grid.
  void HideFilteredRows(const std::vector<int>& Rows);
  // The last filter level comes back.
  void UnHideFilteredRows();
  void UnHideAllRows();
  void UnhideHiddenRowRuns() override;
  bool IsHiddenRow(int ARealRow) const;
  bool IsHiddenRowCached(int ARealRow) override;
  void BuildHiddenRowCache() override;
  void FreeHiddenRowCache();
  int GetHiddenRowCount() override;
  int FilterLevelCount() const { return filterLevels_; }

  // ==== sorting (grid_sort.cpp, grid_compare.cpp); real columns, display rows
  // ACol becomes SortSettings.Column; nothing for a column below 0.
  void SortByColumn(int ACol) override;
  // By the sort index list; EQvGridError when it is empty.
  void SortByIndexColumns() override;
  void SortWithinNodes() override;
  void SortWithinNodesByIndex() override;
  // Back to the order before the first sort (nothing in a grid with nodes, or when the kept
  // order is not as long as the grid); SortSettings.Column becomes -1.
  void RestoreRowOrder() override;
  // Exchanges two rows with everything that moves with a row in a sort.
  void SwapRows(int Row1, int Row2);
  // -1, 0 or 1.
  int CompareCells(int ACol, int Row1, int Row2, bool Descending);
  int CompareRows(int ACol, int Row1, int Row2);
  int CompareRowsByIndex(int Position, int Row1, int Row2);

  // ==== cell-graphic queries (grid_graphic_queries.cpp); real columns unless named display
  bool HasCellGraphicOfType(int ACol, int ARow, TCellTypes Types) override;
  bool IsCheckBoxCell(int ACol, int ARow) override;
  bool IsDataCheckBoxCell(int ACol, int ARow);
  bool IsRadioCell(int ACol, int ARow) override;
  bool IsExpandCell(int ACol, int ARow) override;
  bool IsRatingCell(int ACol, int ARow);
  bool IsButtonCell(int ACol, int ARow) override;
  // Rows FixedRows and (when there is one) FixedRows + 1 of the column hold data check boxes.
  bool IsCheckBoxColumn(int ACol);
  bool GetCellBalloon(int ACol, int ARow, int& Icon, std::string& Text, std::string& Title) override;
  bool GetRadioIndex(int ACol, int ARow, int& Index) override;
  bool SetRadioIndex(int ACol, int ARow, int Index);
  TStrings* GetRadioGroupItems(int ACol, int ARow) override;
  // The expand cell's value negated; the new value.
  bool ToggleExpandCell(int ACol, int ARow);
  int GetExpandCellHeight(int ACol, int ARow, bool Expanded) override;
  TRect GetExpandButtonRect(int ACol, int ARow) override;
  bool GetCellComment(int ACol, int ARow, std::string& Text);
  TColor GetCellShapeColor(int ACol, int ARow) override;
  void SetCellShapeColor(int ACol, int ARow, TColor Color) override;
  void SetCellButtonDown(int ADisplCol, int ARow, bool Down);
  TRect GetCellButtonRect(int ADisplCol, int ARow) override;
  bool IsCheckBoxHit(int ACol, int ARow, int Y, int X) override;
  bool IsRadioButtonCell(int ACol, int ARow) override;
  bool HasRadioButtonMode(int ACol, int ARow, int Value) override;
  bool SetRadioButtonState(int ACol, int ARow, bool Checked) override;
  // Only the radio button of column ACol stays checked in the row (fixed columns untouched).
  void CheckRadioButtonInRow(int ARow, int ACol) override;
  void CheckRadioButtonInColumn(int ACol, int ARow) override;

  // ==== selection and wide texts (grid_selection.cpp)
  // With disjunct cell selection exactly the block's cells; a single cell becomes the current
  // cell (unless the current cell is in the last column or row); else the selection rectangle.
  void SelectCellRange(int Col1, int Row1, int Col2, int Row2) override;
  // Never a fixed cell; else by the disjunct cell, row or column selection, or the rectangle.
  bool IsCellSelected(int ACol, int ARow) override;
  std::u16string GetGridCellWideText(int ACol, int ARow) override;
  void SetGridCellWideText(int ACol, int ARow, const std::u16string& Value) override;

  // ==== cell streams, text forms, clipboard, imports, column persistence
  // (grid_cell_stream.cpp, grid_text_stream.cpp, grid_clipboard.cpp, grid_smart_paste.cpp,
  // grid_csv_import.cpp, grid_workbook_import.cpp, grid_column_store.cpp)
  void SaveCellsToStream(const TRect& Rect, TStream& Stream, bool AllColumns) override;
  // An explicit load: a whole-grid stream clears and resizes the grid first.
  void LoadCellsFromStream(const TPoint& Point, TStream& Stream);
  // A pasted or dropped stream: its block lands at the cell whatever its header says.
  void LoadCellsFromStream(TStream& Stream, int ACol, int ARow) override;
  void SaveToTextStream(TStream& Stream) override;
  void LoadFromTextStream(TStream& Stream) override;
  std::string GetRectText(const TRect& Rect, bool SelectedOnly) override;
  std::string GetSelectionText() override;
  void CopySelectionToClipboard() override;
  void CopyRectToClipboard(const TRect& Rect, bool SelectedOnly);
  // The block's cell stream, the cell's rich text (when it holds one) joined to a transaction.
  void CopyCellsToClipboardFormat(const TRect& Rect, TClipboardTransaction& Clip);
  void CopyCellRTFToClipboard(int ACol, int ARow, TClipboardTransaction& Clip);
  void CutSelectionToClipboard() override;
  void PasteFromClipboard() override;
  int PasteAt(int ACol, int ARow, int& Cols, int& Rows);
  int PasteTextAt(int ACol, int ARow, const std::string& Text, int& Cols, int& Rows);
  void PasteTextAt(int ACol, int ARow, const std::string& Text) override;
  void WriteCellWithUndo(int ACol, int ARow, const std::string& Value) override;
  void MarkRowsModified(const TPoint& Origin, const TGridRect& Block, bool Copied) override;
  void ExtendSelectionToMerges() override;
  bool GetAllowFmtClipboard() override;
  void ImportCSV(const std::string& FileName) override;
  void ImportCSV(const std::string& FileName, int MaxRows, int SkipLines);
  void ImportCSVFile(const std::string& FileName, bool Append, int MaxRows, int SkipLines);
  void ImportCSVStream(TStream& Stream, bool Append, int MaxRows, int SkipLines);
  void ImportWorkbook(const std::string& FileName) override;
  void ImportWorksheet(const std::string& FileName, const std::string& SheetName);
  void LoadColumnSizes() override;
  void SaveColumnSizes() override;
  void LoadColumnPositions() override;
  void SaveColumnPositions() override;
  // The copy origin (top-left cell of the last copied block) and whether the last clipboard
  // action was a copy.
  TPoint CopyOrigin() const { return copyOrigin_; }
  // The CSV delimiter; 0: found in the file for each import.
  char Delimiter = 0;
  // Size caps of loads and imports: larger grids end in EQvGridError.
  int MaxLoadCols = 16384;
  int MaxLoadRows = 10'000'000;
  long long MaxLoadCells = 200'000'000;

  // ==== services answered by the grid itself
  void GetCellErrorRange(int ACol, int ARow, int& ErrFrom, int& ErrLen) override;
  int GetCellScrollBarPosition(int ACol, int ARow) override;
  void GetCellScrollBarRange(int ACol, int ARow, int& Page, int& Limit) override;
  void SetCellScrollBarPosition(int ACol, int ARow, int Position) override;
  void SetCellScrollBarRange(int ACol, int ARow, int Page, int Limit) override;
  bool IsTextScrollBarCell(int ACol, int ARow) override;
  bool IsScrollBarCell(int ACol, int ARow) override;

private:
  // --- row store steps (grid_rows.cpp)
  // Rows [Middle, Last) come before rows [First, Middle): texts, objects and heights.
  void RotateRows(int First, int Middle, int Last);
  void ExchangeRows(int Row1, int Row2);
  // The per-row lists (modified, disabled, disjunct selection) and the hidden rows' indexes
  // after Count rows were inserted at display row ARow (real row RealRow).
  void ShiftRowStateForInsert(int ARow, int RealRow, int Count);
  // ... after the display rows ARow..ARow + Count - 1 were taken out.
  void ShiftRowStateForRemoval(int ARow, int Count);
  // Takes display rows ARow..ARow + Count - 1 out of the grid; their property objects must be
  // freed or handed on already.
  void CutRows(int ARow, int Count);
  // The store alone: display rows go (their slots must be empty or handed on), or empty rows
  // come in at ARow; nothing else follows.
  void CutStoreRows(int ARow, int Count);
  void OpenStoreRows(int ARow, int Count);
  void FreeRowProperties(int ARow, int Count);
  // In-cell controls: the ones at or below FromRow move by Delta rows; the ones of the rows
  // ARow..ARow + Count - 1 are hidden and leave the list.
  void ShiftCellControls(int FromRow, int Delta);
  void DropCellControls(int ARow, int Count);
  // After a removal: the kept current row again when it still is a data row, else the last
  // data row, else the selection hides.
  void PlaceCurrentAfterRemoval(int KeptRow, int KeptTop, bool RestoreTop, int Fixed);
  void FreeCellPropertiesAt(int ACol, int ARow);
  void ReportChanged(int Left, int Top, int Right, int Bottom);

  // The graphic of the cell's merge base cell.
  TCellGraphic* BaseGraphic(int ACol, int ARow);

  // --- sorting
  class TSortRun;
  friend class TSortRun;
  TSortStyle ResolveStyle(int ACol, int Row1, const std::string& T1, const std::string& T2, TSortStyle Style);
  int CompareByStyle(int ACol, int Row1, int Row2, std::string& T1, std::string& T2, TSortStyle Style,
                     const std::string& Prefix, const std::string& Suffix);
  int CompareNumbers(int ACol, int Row1, int Row2, std::string& T1, std::string& T2, TSortStyle Style,
                     const std::string& Prefix, const std::string& Suffix);
  // The middle row copied into the second spare row (or the row itself); returns the pivot row.
  int PivotRow(int Middle, bool AlwaysCopy);
  void QuickSortRows(int ACol, int L, int R);
  // The same sorts when every comparison depends on the cells' texts alone: the texts are read
  // once, the partition sort runs over row numbers with the same comparisons and exchanges, and
  // the rows then move to the places it found; false (nothing done) when a comparison needs more.
  bool SortRowsByKeys(int ACol, int L, int R);
  bool SortRowsByIndexKeys(int L, int R);
  // Order lists, for the positions L.., the row that belongs there; SwapRows takes them there.
  void MoveRowsToOrder(const std::vector<int>& Order, int L);
  void QuickSortRowsByIndex(int Position, int L, int R);
  void QuickSortRowOrder(int L, int R);
  void SortRangeByIndex(int L, int R);
  void SortNodeChildren(bool ByIndex);
  // The sort column SingleColumn moves.
  int SingleSortColumn() const;
  int dirSign_ = 1;
  int trackedRow_ = -1;
  int spareRow_ = -1;
  std::vector<int> savedOrder_;

  // --- hidden rows
  // A display row's texts, objects (handed to the item) and height into an item, and back.
  void StoreRowInItem(TGridItem& Item, int ADisplRow);
  void RestoreRowFromItem(TGridItem& Item, int ADisplRow);
  // The items (ascending by Idx) come back into the grid, filling the rows at their Idx and
  // moving the shown rows down around them, from the bottom up; the items are freed.
  void MergeBackFromBottom(std::vector<TGridItem*> Items);

  // --- cell streams and clipboard
  void WriteStreamCell(TPropertyWriter& W, int ACol, int ARow, int ARealCol, int Ppi);
  void WriteStreamGraphic(TPropertyWriter& W, const TBaseCellGraphic& Graphic);
  void LoadCellBlock(TStream& Stream, int ACol, int ARow, bool WholeGrid);
  void ApplyFullGridHeader(const TCellStreamHeader& H);
  void ReadStreamCellExtras(TPropertyReader& Reader, int ACol, int ARow, int Ppi);
  void ReadGraphicObject(TPropertyReader& Reader, TCellGraphic& Graphic, int ACol, int ARow);
  void CheckLoadSize(long long Cols, long long Rows) const;
  std::string ClipboardCellText(int ARealCol, int ARow);
  bool IsCellEditableForPaste(int ARealCol, int ARow);
  bool OfferPastedCell(int ACol, int ARow, std::string& Value);
  void ClearSelectionForCut(const TGridRect& Sel);
  void RemoveCutRows(const TGridRect& Sel);
  int PasteCellStream(int ACol, int ARow, int& Cols, int& Rows);
  void SmartPaste(const TGridRect& Sel, int Count, int Cols, int Rows);
  void SmartFillOneValue(const TGridRect& Sel);
  bool SmartFillSeries(const TGridRect& Sel, int Count);
  void SmartFillDownAndRight(const TGridRect& Sel, int Cols, int Rows);
  void LoadWorksheet(TWorkbookReader& Book, int Sheet);
  void FinishCsvImport(int Row, int Footers, const std::vector<std::vector<std::string>>& Kept);
  TPoint copyOrigin_{-1, -1};
  bool lastActionCopy_ = false;

  TQvStringGrid& g_;
  int filterLevels_ = 0;
};

// The data features of a grid made while they were registered; null for other grids.
TGridDataFeatures* GridDataFeatures(TQvStringGrid& Grid);
