// The string grid's data features: structural edits of rows and columns that keep every per-row
// and per-column state in step, hidden rows with their display and real numbering, sorting and
// the restoring of the initial row order, the cell-graphic queries and the block selection.
// RegisterGridDataWithGrid hands them to every string grid made afterwards; the program calls it
// once at start-up.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "ui/grid/data_settings.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/grid_services.h"

class TBaseCellGraphic;
class TClipboardTransaction;
class TCellGraphic;
class TCellProperties;
class TGridItem;
class TPropertyReader;
class TWorkbookReader;
class TPropertyWriter;
struct TCellStreamHeader;
class TIntList;
class TQvStringGrid;
class TStrings;

void RegisterGridDataWithGrid();
// A value as one quoted literal of a filter condition (double quotes inside doubled).
std::string QuoteFilterLiteral(const std::string& Value);

class TGridDataFeatures : public TGridDataServices {
public:
  explicit TGridDataFeatures(TQvStringGrid& Grid);
  ~TGridDataFeatures() override;
  TQvStringGrid& Grid() const { return g_; }
  // The floating footer's panel, owned by the grid.
  TWinControl* CreateFooterPanel() override;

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
  // One filter level: the listed display rows leave the grid (with ftSuppress they get height
  // 0). Every item of the store keeps its real row; a level's items carry the level's number
  // (from 1), the rows hidden by HideRows level 0.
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
  // Exchanges two displayed rows with everything that moves with a row in a sort (the per-row
  // flags kept by real row at the rows' real places). Overridable: the exchange-by-exchange sorts
  // and the restoring of the row order call it for every exchange.
  void SwapRows(int Row1, int Row2) override;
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
  bool IsCheckBoxColumn(int ACol) override;
  bool GetCellBalloon(int ACol, int ARow, int& Icon, std::string& Text, std::string& Title) override;
  bool GetRadioIndex(int ACol, int ARow, int& Index) override;
  bool SetRadioIndex(int ACol, int ARow, int Index);
  TStrings* GetRadioGroupItems(int ACol, int ARow) override;
  // The expand cell's value negated; the new value.
  bool ToggleExpandCell(int ACol, int ARow);
  int GetExpandCellHeight(int ACol, int ARow, bool Expanded) override;
  TRect GetExpandButtonRect(int ACol, int ARow) override;
  bool GetCellComment(int ACol, int ARow, std::string& Text) override;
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

  // ==== filtering (grid_filter.cpp); display rows
  // Whether a row passes the enabled conditions (combined by their operations), then
  // OnCustomFilter.
  bool MatchFilter(int ARow) override;
  // The failing data rows leave the grid as one level (ftHide) or get height 0 (ftSuppress).
  void ApplyFilterLevel();
  void SetFilterActive(bool Value) override;
  // Takes the top level off; the conditions of the level below come back. True when more than
  // one level remains.
  bool RemoveLastFilter();
  // Every level off, or without levels the conditions cleared.
  void RemoveAllFilters() override;
  void FilterColumnMoved(int RealFrom, int RealTo) override;
  void FilterColumnsShifted(int At, int Count) override;
  // Incremental narrow-down: one level per character typed at the end, one off per character
  // taken from the end, a fresh start otherwise. Options bit 0: case-sensitive, bit 1: accents
  // removed. Column -1: anywhere in the row.
  void NarrowDownFilter(const std::string& Text, unsigned Options, int Column) override;
  void NarrowDown(const std::string& Text, int Column) { NarrowDownFilter(Text, 0, Column); }
  void NarrowDown(const std::string& Text, bool RemoveAccents, int Column) {
    NarrowDownFilter(Text, RemoveAccents ? 2 : 0, Column);
  }
  void FilterListSelect(TObject* Sender, int ItemIndex) override;
  void FilterCheckListClick(TObject* Sender, int ItemIndex) override;
  // Only a fixed row; repaints.
  void SetFilterDropDownRow(int Value) override;
  int FilterLevels() const { return static_cast<int>(levelConditions_.size()); }
  // While the grid is grouped, a filter condition on the grouped column (the conditions in force
  // and those each level keeps) names this column: none of the grid's, so it reads an empty cell.
  // Ungrouping gives it the column back.
  static constexpr int kGroupedOutColumn = -2;

private:
  struct TPreparedCondition;
  struct TConditionCopy {
    int Column;
    std::string Condition;
    bool CaseSensitive;
    std::string Suffix, Prefix;
    TFilterOperation Operation;
    TFilterCells Data;
    TFilterMethod Method;
    bool Enabled, RemoveAccented;
    TFilterType FilterType;
    std::string DisplayText;
  };
  std::vector<TPreparedCondition> PrepareConditions();
  std::string FilterCellText(const TFilterData& Item, int ARow, std::string& Prefix, std::string& Suffix);
  bool MatchPrepared(const TPreparedCondition& P, int ARow);
  bool MatchStoredText(const TPreparedCondition& P, int ARow, bool& Result);
  bool MatchRow(const std::vector<TPreparedCondition>& Conditions, int ARow);
  // The top level's rows back, its conditions dropped from the level list, FixedRows and a
  // hidden selection restored.
  void PutTopLevelBack();
  static TConditionCopy CopyCondition(const TFilterData& Item);
  std::vector<TConditionCopy> SnapshotConditions();
  void RestoreConditions(const std::vector<TConditionCopy>& Copies);
  void SetNarrowDownCondition(const std::string& Text, unsigned Options, int Column, bool FirstLevel);
  void ApplyNarrowLevel();
  // A fresh narrow-down text judged over the shown and the hidden rows of the one narrowed level
  // at once, moving only the rows whose answer changes; false (nothing changed) where that could
  // differ from taking the level off and filtering again.
  bool ReplaceNarrowLevel(const std::string& Text, unsigned Options, int Column);
  // Passing: the places in the store of the items that come back, ascending; Failing and
  // FailingReals: the shown rows that leave, as display and as real rows; Hidden: the real rows
  // of every hidden row (the level's items, standing in the store in this order).
  void MoveChangedLevelRows(const std::vector<int>& Passing, const std::vector<int>& Failing,
                            const std::vector<int>& FailingReals, const std::vector<int>& Hidden);
  // The store's order once the failing rows' items (the first ones at the places of the passing
  // items, the others added after the Stored items) join the items that stay, by real row; the
  // passing items no failing row took come last.
  static std::vector<int> LevelOrder(const std::vector<int>& Passing, const std::vector<int>& FailingReals,
                                     const std::vector<int>& Hidden, int Stored);
  void MapCheckTexts(bool CheckColumn, const std::string& Entry);
  void RefilterAfterChoice(bool MoveToFirstRow);
  void AddCheckedCondition(int Col, bool CheckColumn);
  std::vector<std::vector<TConditionCopy>> levelConditions_;
  int savedFixedRows_ = -1;
  std::string lastNarrowText_;

public:

  // ==== nodes (grid_nodes.cpp); display rows unless the argument is named real
  void AddNode(int ARealRow, int Span);
  void MakeSummaryRow(int ARealRow);
  void RemoveNode(int ARealRow);
  void RemoveAllNodes();
  bool IsNodeRow(int ARow) override;
  bool IsSummaryRow(int ARow) override;
  bool HasNodes() override;
  bool IsNodeContracted(int ARow) override;
  int FoldedBlockEnd(int ARow) override;
  // -1 for rows that are no node rows (the added count: 0).
  int GetNodeLevel(int ARow) override;
  int GetNodeSpan(int ARow) override;
  // Whether client X lies on the node glyph of the row (always, with PreciseNodeClick off).
  bool IsNodeGlyphHit(int ARow, int X) override;
  int GetNodeAddedRowCount(int ARow, int ACol) override;
  void ChangeNodeAddedRowCount(int ARow, int Delta);
  void ChangeNodeSpan(int ARow, int Delta);
  // With CellNode.ExpandOne the other expanded nodes contract first.
  void ExpandNode(int ARealRow) override;
  void ExpandNodeRows(int ARealRow);
  void ContractNode(int ARealRow) override;
  void ToggleNode(int ARealRow) override;
  void ExpandAllNodes() override;
  void ContractAllNodes() override;
  // The nearest node whose shown block holds the row; a nested node row's parent; -1 outside.
  int GetParentNodeRow(int ARow) override;
  // 0 for a node row, 1 for a last child, 2 for a child with more below.
  int GetTreeLineKind(int ARow) override;
  void InsertRowInNode(int ARealRow, int AtRow) override;
  void RemoveRowInNode(int ARealRow) override;
  void InsertRowOutsideNodes(int ARealRow) override;
  void RemoveRowOutsideNodes(int ARow) override;

private:
  TCellGraphic* NodeGraphic(int ARow) const;
  // NodeLevel of the row's node-column cell (0 without properties).
  int RowNodeLevel(int ARow) const;
  void SetRowMergesCollapsed(int ARow, bool Collapsed);
  // The display row after the node's block (span 0: the next node row, or RowCount).
  int NodeBlockEnd(int ARow);
  // The real row after the block of the node at the real row, hidden rows counted (span 0: the
  // next node row, shown or hidden); never past the data rows.
  int NodeBlockRealEnd(int ARealRow, int Span);
  // A new node's levels: one more over the real rows of its block (node at real ARealRow, display
  // row R), shown or stored.
  void RaiseBlockLevels(int ARealRow, int R, int Span, int Col);
  // A stored row's node-column cell's property object, made when the cell is empty.
  TCellProperties* StoredCellProperties(TGridItem& Item, int Col);
  // The real rows (first, end) folded under contracted nodes: the shown ones and those among
  // the items; ascending.
  std::vector<std::pair<int, int>> ContractedBlocks(const std::vector<TGridItem*>& Items);
  TCellGraphic* ItemNodeGraphic(const TGridItem& Item) const;
  // Contracted nodes between the node and the block's end become expanded.
  void MarkInnerNodesExpanded(int ARealRow, int EndReal);
  // Under ftSuppress: the hidden rows of an opening block that left folded (height 0) take the
  // height the grid kept for them.
  void UnfoldHiddenItems(int FirstReal, int LastReal);
  void NudgeSearchFooter();
  int nodeCount_ = 0;

public:

  // ==== column statistics and auto-size (grid_statistics.cpp); rows FromRow..ToRow (-1: the
  // data rows); a range past the shown rows counts the hidden rows as well
  double ColumnSum(int ACol, int FromRow, int ToRow) override;
  // The sum over the number of rows in the range.
  double ColumnAvg(int ACol, int FromRow, int ToRow) override;
  double ColumnMin(int ACol, int FromRow, int ToRow) override;
  double ColumnMax(int ACol, int FromRow, int ToRow) override;
  // Population standard deviation.
  double ColumnStdDev(int ACol, int FromRow, int ToRow) override;
  // Distinct texts, case ignored; empty counts as one text.
  int ColumnDistinctCount(int ACol, int FromRow, int ToRow) override;
  // Every column (AllColumns) or the non-fixed ones to their content, plus Extra within the
  // grid's column width limits.
  void AutoSizeColumns(bool AllColumns, int Extra) override;

private:
  struct TStatRange;
  TStatRange StatRange(int FromRow, int ToRow);
  std::optional<double> StatValue(int ACol, int ARow, bool Hidden);
  bool StatCounted(int ACol, int ARow, bool Hidden);
  double ColumnExtreme(int ACol, int FromRow, int ToRow, bool Maximum);

public:
  // ==== grouping (grid_grouping.cpp); real columns
  // Sorts by the column, a header node before each run of equal values, summary rows with
  // Grouping.Summary; the column leaves the grid. A grouped grid is ungrouped first.
  void Group(int ACol) override;
  // The column back with its width and texts, its values in every data row; header and summary
  // rows gone.
  void UnGroup() override;
  void SubGroupByColumn(int ACol) override;
  void RemoveGroupLevel(int ACol) override;
  void MergeGroupRows() override;
  void UnmergeGroupRows() override;
  int GetGroupColumn() override { return groupColumn_; }
  bool IsGrouped() override { return groupColumn_ >= 0; }
  bool GroupingBusy() const { return groupingBusy_; }

private:
  class TGroupingRun;
  // Grouping and ungrouping: every hidden row back, giving each real row the filter level that
  // hid it (0: none; no entries when no level held a row), the count of levels kept; then each
  // level's rows out again at that level.
  std::vector<int> BringBackRowsForUngroup();
  void HideLevelsAgain(const std::vector<int>& Levels);
  // Grouping's sort by the grouped column (with AutoSortForGrouping); with Track, the row each
  // row stood at before it (the rows unmoved without the sort), for LevelsOfGroupedRows.
  std::vector<int> SortForGrouping(int ACol, bool Track);
  // The levels by the grouped rows: each data row takes the level of the row it was.
  std::vector<int> LevelsOfGroupedRows(const std::vector<int>& Levels, const std::vector<int>& From);
  // The group header or summary colours on the row, or with merged rows on the merged cell (at
  // MergedCol when given, else at the first non-fixed column, at least 1).
  void ColourGroupRow(int ARow, bool Header, bool Convert, int MergedCol = -1);
  void ResetGroupRowColours(int ARow, bool Header, int MergedCol = -1);
  void InsertSummaryRow(int ARow, bool Convert);
  void BuildGroups(int ACol, int HeaderCol);
  void BuildSubGroups(int ACol, int HeaderCol);
  // A sub-header row inserted into the enclosing node at ARow, Value in HeaderCol, coloured.
  void StartSubGroup(int ARow, int HeaderCol, const std::string& Value);
  // A node of the sub-group level (its graphic marked with the sub-grouped column).
  void MakeSubGroupNode(int ARow, int Span);
  void MergeGroupHeaders(int FooterOffset);
  // The node and summary marks out of the grouped column ACol before it leaves, and back into it
  // once it has returned.
  void MoveMarksOutOfGroupColumn(int ACol);
  void MoveMarksBackToGroupColumn(int ACol);
  // The filter conditions keep naming their data columns while the grouped column ACol leaves the
  // grid (Back false) or comes back (Back true): those right of it step over it.
  void ConditionsFollowGroupedColumn(int ACol, bool Back);
  void SearchColumnFollowsGroupedColumn(int ACol, bool Back);
  // The search footer's column was the grouped one.
  bool searchColumnGroupedOut_ = false;
  // Whether a sub-group node made for the column exists.
  bool HasGroupLevel(int ACol) const;
  // A column inserted (Count > 0) or removed (Count < 0) at At by the API while grouped: the
  // grouped column keeps its place among the columns, and the group headers' texts stay in the
  // column the ungrouping reads them from. A removal calls it before its cells go, an insertion
  // once its cells moved.
  void GroupFollowsColumnShift(int At, int Count);
  // The column of the grouped grid that holds the group headers' texts.
  int GroupHeaderColumn() const;
  // The grouped column while it was the node column (the grouping lends its nodes to a
  // neighbour); -1 otherwise.
  int groupedNodeColumn_ = -1;
  int groupColumn_ = -1;
  // The fixed columns before grouping and those the grid kept once the grouped column was out
  // (fewer when no other column was left to scroll).
  int keptFixedCols_ = 0, groupedFixedCols_ = 0;
  int keptWidth_ = 0;
  std::string keptHeader_, keptFooter_;
  bool groupingBusy_ = false;
  // The grouping takes its column out and puts it back with the state it keeps itself (sort and
  // node column, conditions, width): meanwhile the columns' state stays by number.
  bool groupedColumnOutOrBack_ = false;

public:
  // ==== find and the search footer (grid_find.cpp); display columns, display rows (real rows
  // with the hidden-rows flag 0x8000)
  bool FindCell(int StartCol, int StartRow, const std::string& Text, int& FoundCol, int& FoundRow,
                unsigned Flags) override;
  // The stored text and flags against one cell.
  bool MatchCell(int ACol, int ARow);
  // The match after the last one, with the stored text and flags.
  bool FindNextCell(int& FoundCol, int& FoundRow);
  bool FindFirstAndCount(const std::string& Text, unsigned Flags, int& FoundCol, int& FoundRow, int& Count) override;
  // The first row whose plain text in the sort column starts with Prefix (given upper-cased).
  int FindPrefixInSortColumn(const std::string& Prefix) override;
  void SearchFooterFindNext(TObject* Sender) override;
  void SearchFooterFindPrevious(TObject* Sender) override;
  void SearchFooterEditChange(TObject* Sender) override;
  void SearchFooterClose(TObject* Sender) override;
  void SearchFooterHighlight(TObject* Sender) override;
  void SearchFooterMatchCaseClick(TObject* Sender) override;
  // FindCell drawn once; with 0x100 the match joins the disjunct cell selection and a match in the
  // last shown rows (or under the floating footer) scrolls the top row down.
  bool FindCellFrom(int StartCol, int StartRow, const std::string& Text, int& FoundCol, int& FoundRow,
                    unsigned Flags);
  // The footer's next and previous steps from the last match; a step past the last match asks
  // OnSearchFooterSearchEnd and, when continued, starts again from the far end (Restarted).
  void SearchForward(bool Restarted);
  void SearchBackward(bool Restarted);
  int LastMatchCol() const { return lastMatchCol_; }
  int LastMatchRow() const { return lastMatchRow_; }

private:
  static std::string PrepareFindText(const std::string& Text, unsigned Flags);
  // The cells a search runs over (display columns; real rows with 0x8000) and its order.
  struct TFindScan {
    int C0 = 0, C1 = -1, R0 = 0, R1 = -1, Step = 1;
    bool ByRows = false;
  };
  bool FindScanRange(unsigned Flags, TFindScan& S);
  // The cell after Start in scan order; it may lie outside the range, which the scan walks into
  // or ends at. Only a Start beyond the range's far end starts again at its near end.
  void FindStartAfter(const TFindScan& S, int StartCol, int StartRow, int& Col, int& Row);
  // Tests the cells from (Col, Row) to the end of the range in scan order, each at most once;
  // Visit returns true to stop there. Returns whether it stopped.
  bool ScanCells(const TFindScan& S, int Col, int Row, const std::function<bool(int, int)>& Visit);
  // With hidden rows searched: the contracted nodes that hold a found real row open, and ARow
  // becomes its display row; a row that stays hidden (filtered) gets no focus.
  void FocusMatch(int ACol, int& ARow);
  void OpenNodesAround(int ARealRow);
  unsigned FooterFindFlags(bool Backward, bool ForEdit);
  std::string FooterSearchText();
  void ShowFooterResult(bool Found);
  void ShowResultText();
  void SearchStep(bool Backward, bool Restarted);
  void ScrollAfterStep(bool Backward);
  void SelectCurrentCell();
  void ScrollPastFocusedMatch();
  unsigned findFlags_ = 0;
  std::string findText_, findRawText_;
  int lastMatchCol_ = -1, lastMatchRow_ = -1;
  int presetColumn_ = -1;

public:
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
  // The controls of the real columns at or right of FromCol move by Delta columns (those of hidden
  // rows too); for Delta < 0 the ones of the -Delta columns before FromCol go.
  void ShiftCellControlColumns(int FromCol, int Delta);
  void ExchangeCellControls(int Row1, int Row2);
  // RemoveRows on a filtered grid: with the filter off, the shown rows' real rows go; the filter
  // then runs again.
  void RemoveFilteredRows(int ARow, int Count);
  bool removingFiltered_ = false;
  // RemoveRows (RemoveRowsWithControls with WithControls) over node rows: each node row's node
  // goes first, then the rows; false (nothing done) when no shown row of the range is a node row.
  bool RemoveRowsOverNodes(int ARow, int Count, bool WithControls);
  // Whether the cell holds a node (the node column's cell of a node row), and what a graphic read
  // from a cell stream makes of one: a node that arrives is counted and open, one replaced is gone.
  bool IsNodeCell(int ACol, int ARow) const;
  void NoteLoadedNode(bool WasNode, int ACol, int ARow);
  // After a removal: the kept current row again when it still is a data row, else the last
  // data row, else the selection hides.
  void PlaceCurrentAfterRemoval(int KeptRow, int KeptTop, bool RestoreTop, int Fixed);
  void FreeCellPropertiesAt(int ACol, int ARow);
  // Whether a row of the hidden-row store keeps a cell object.
  bool HiddenRowsHoldObjects() const;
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
  // The row states a sort's exchanges carry: all but the disjunct selection, which goes along
  // only when the current row follows its row (MoveRowOnSort).
  unsigned RowStateSortCarries() const;
  // Whether the per-row state of the rows L..L+Count-1 can follow the cells in one pass after
  // they moved, rather than with each exchange.
  bool RowStateMovesInOnePass(int L, int Count);
  // The row order list, the row states (TRowStates), the tracked row and the
  // property objects' rows put in the order the rows took.
  void MoveRowStateToOrder(const std::vector<int>& Order, int L);
  void QuickSortRowsByIndex(int Position, int L, int R);
  void QuickSortRowOrder(int L, int R);
  void SortRangeByIndex(int L, int R);
  void SortNodeChildren(bool ByIndex);
  // Every data row by the column, nodes or not (grouping sorts before it makes its nodes).
  void SortAllRowsByColumn(int ACol);
  // The sort column SingleColumn moves.
  int SingleSortColumn() const;
  // The current row moved to ARow around a sort; Mute keeps OnColChanging, OnRowChanging and
  // OnCellChanging quiet for the move.
  void MoveSortFocus(int ARow, bool Mute);
  // MoveSortFocus with the disjunct row selection off, so that the move selects no row: parks the
  // focus on a spare row and brings it to the tracked row.
  void MoveSortFocusSelectingNoRow(int ARow, bool Mute);
  // With MoveRowOnSort, after the rows moved: the tracked row becomes current (changing events
  // muted, no row selected by the move) and OnRowChanging tells of the move from OldCurrent.
  void FocusTrackedRow(int OldCurrent);
  // The entry of the disjunct selected-row list a display row moves with: its real row while
  // rows are hidden.
  int SelectedFlagRow(int ARow) const;
  int dirSign_ = 1;
  int trackedRow_ = -1;
  int spareRow_ = -1;
  std::vector<int> savedOrder_;

  // --- hidden rows
  // A display row's texts, objects (handed to the item) and height into an item, and back; the
  // controls placed in the row's cells go with it (while the list counts real rows, below).
  void StoreRowInItem(TGridItem& Item, int ADisplRow);
  void RestoreRowFromItem(TGridItem& Item, int ADisplRow);
  // While rows go to the hidden-row store and come back, the list of controls placed in cells
  // counts real rows; afterwards display rows again, and the controls are placed anew.
  class TControlsByRealRow;
  bool controlsByRealRow_ = false;
  void TakeRowControls(TGridItem& Item);
  void GiveRowControlsBack(TGridItem& Item);
  // The two ways back: the record the item holds, or the list someone asked of the item.
  void PutRecordBack(TGridItem& Item, int ADisplRow);
  // The item's record, ready for a row of a grid of Cols columns: objects of columns past them
  // freed, the property objects told their cell at ADisplRow.
  TGridCellStore::TIncoming TakeRecordFor(TGridItem& Item, int ADisplRow, int Cols);
  void RestoreRowFromList(TGridItem& Item, int ADisplRow);
  // The items of the store whose real rows lie in First..Last (only those hidden by HideRows:
  // contracted nodes, not filter levels).
  std::vector<TGridItem*> HiddenItemsIn(int FirstRow, int LastRow, bool HiddenByRowsOnly) const;
  // The real rows of ascending display rows.
  std::vector<int> RealRowsOf(const std::vector<int>& DisplRows) const;
  // The same for the given ascending real rows of the hidden rows.
  static std::vector<int> RealRowsAmong(const std::vector<int>& DisplRows, const std::vector<int>& Hidden);
  // Hides the displayed rows (ascending, distinct, fewer than all) at the given real rows as the
  // next filter level; the first rows go into the Spare items (emptied ones of the store), the
  // others into new items.
  void HideRowsAsLevel(const std::vector<int>& Rows, const std::vector<int>& Reals,
                       const std::vector<TGridItem*>& Spare = {});
  // The items come back at their real rows, whatever else stays hidden; they are freed. Reals,
  // when given, are the items' real rows (one for each, read by the caller on its own walk).
  void RestoreItems(std::vector<TGridItem*> Items, std::vector<int> Reals = {});
  // The same for items ascending by Idx, each to its display row among the rows shown once they
  // are back (Targets, see TargetsAmong); the items stay in the store, emptied, for the caller
  // to fill again or free.
  void PutItemsBack(const std::vector<TGridItem*>& Items, std::vector<int> Targets);
  // Each item's display row once back: its real row less the staying rows above it.
  static std::vector<int> TargetsAmong(std::vector<int> Reals, const std::vector<int>& Staying);
  // The items (ascending by Idx) fill the display rows Targets, the shown rows moving down
  // around them, from the bottom up; FreeItems takes them out of the store and frees them.
  // TargetsInItems: the items are the whole store, ascending, and each one's target is its real
  // row (nothing else stays hidden); Targets is not used then.
  void MergeBackFromBottom(const std::vector<TGridItem*>& Items, std::vector<int> Targets, bool FreeItems,
                           bool TargetsInItems = false);
  // MergeBackFromBottom with the targets given: the places are found from the bottom (the grid
  // grew from Old rows; the last-row footer's row stays last), then the rows go to them.
  void PlaceItemsAtTargets(const std::vector<TGridItem*>& Items, std::vector<int>& Targets, bool FreeItems, int Old,
                           bool FooterRow);
  // MergeBackFromBottom's last step: the items' rows go to their places. The whole store spreads
  // the shown rows around its places as it fills them, and its items are freed; some of it goes
  // into the rows spread for it (SpreadRowsTo).
  // Without KeepLast, Places are given; with it, the pass finds them from the items' real rows
  // (into Places) and KeepLast tells whether the last shown row stays last.
  void PutWholeStoreBack(const std::vector<TGridItem*>& Items, std::vector<int>& Places,
                         std::optional<bool> KeepLast);
  // UnHideFilteredRows when the whole store is the top level's.
  void PutWholeLevelBack();
  void PutSomeItemsBack(const std::vector<TGridItem*>& Items, const std::vector<int>& Places, bool FreeItems);
  // PutWholeStoreBack's last step: the items listed in More (from the last; taken from the store,
  // their places still empty) go back whole, record or list, height and controls, and are freed.
  void GiveTheRestBack(const std::vector<TGridItem*>& Items, const std::vector<int>& Places,
                       const std::vector<std::size_t>& More);
  // The ascending Rows go to the grid's end, the others move up in order
  // (TCustomGrid::GatherRows); the property objects learn their rows.
  void GatherRowsAway(const std::vector<int>& Rows);
  // The rows added last go to the ascending Places, the others move down around them in order
  // (TCustomGrid::SpreadRows); the property objects learn their rows.
  void SpreadRowsTo(const std::vector<int>& Places);
  // The property objects of the rows that moved down around the Places learn their rows.
  void TellMovedRows(const std::vector<int>& Places);
  // While rows go back and forth in one step (MoveChangedLevelRows), the property objects learn
  // their rows once, at its end: SpreadRowsTo and GatherRowsAway only note the first row that
  // moved (INT_MAX: none yet), and the rows from there on are told when the step ends.
  class TOwnerRowsOnce;
  bool ownerRowsHeld_ = false;
  int ownerRowsFrom_ = 0;
  void NoteMovedFrom(int Row);
  // The property objects of the rows from First to the last learn their rows, and those of the
  // ascending Returned rows their columns too.
  void TellRowsFrom(int First, const std::vector<int>& Returned);
  // Where the ascending Rows stand once the ascending Gathered rows went to the end.
  static std::vector<int> RowsAfterGather(const std::vector<int>& Rows, const std::vector<int>& Gathered);

  // --- cell streams and clipboard
  void WriteStreamCell(TPropertyWriter& W, int ACol, int ARow, int ARealCol, int Ppi);
  void WriteStreamGraphic(TPropertyWriter& W, const TBaseCellGraphic& Graphic);
  void LoadCellBlock(TStream& Stream, int ACol, int ARow, bool WholeGrid);
  void ApplyFullGridHeader(const TCellStreamHeader& H);
  // Every row out of the grid comes back (filter levels taken off, keeping the first level's
  // conditions; rows hidden by HideRows shown): a whole grid loaded replaces them too.
  void BringEveryRowBack();
  void ReadStreamCellExtras(TPropertyReader& Reader, int ACol, int ARow, int Ppi);
  void ReadGraphicObject(TPropertyReader& Reader, TCellGraphic& Graphic, int ACol, int ARow);
  void CheckLoadSize(long long Cols, long long Rows) const;
  // The clipboard text of a block and of one cell, in Windows-1252 or, for other programs, in
  // UTF-8 with wide cells whole.
  std::string RectText(const TRect& Rect, bool SelectedOnly, bool Utf8);
  std::string ClipboardCellText(int ARealCol, int ARow, bool Utf8);
  // Pastes lines of fields already in the grid's text.
  int PasteLinesAt(int ACol, int ARow, const std::vector<std::vector<std::string>>& Lines, int& Cols, int& Rows);
  bool IsCellEditableForPaste(int ARealCol, int ARow);
  bool OfferPastedCell(int ACol, int ARow, std::string& Value);
  void ReportPastedCell(int ACol, int ARow, const std::string& Value);
  // goEditing, AllowClipboardAlways or RangeSelectAndEdit: a paste may write at all.
  bool PasteAllowed();
  int PasteLine(int ACol, int ARow, const std::vector<std::string>& Fields, bool LastLine, TGridRect& Written);
  bool PasteField(int ACol, int ARow, const std::string& Field);
  void GrowDataRowsForPaste(int Rows);
  int NextPasteRow(int ARow);
  void ClearSelectionForCut(const TGridRect& Sel);
  void RemoveCutRows(const TGridRect& Sel);
  int PasteCellStream(int ACol, int ARow, int& Cols, int& Rows);
  void SmartPaste(const TGridRect& Sel, int Count, int Cols, int Rows);
  void SmartFillOneValue(const TGridRect& Sel);
  // Period: the pasted values along the single column or row, which texts repeat with.
  bool SmartFillSeries(const TGridRect& Sel, int Period);
  void SmartFillDownAndRight(const TGridRect& Sel, int Cols, int Rows);
  // The spreadsheet import's steps: the sheet by name (the active one without a name), the used
  // range into the grid, and the clean-up that runs in every case (the reader closed, the cursor
  // back, the whole grid reported as changed, the footer recalculated).
  int FindWorksheet(TWorkbookReader& Book, const std::string& SheetName);
  void LoadWorksheet(TWorkbookReader& Book, int Sheet);
  void FinishWorkbookImport(TWorkbookReader& Book, TCursor Cursor);
  void ImportCsvText(TStream& Stream, bool Utf8, bool Append, int MaxRows, int SkipLines);
  void FinishCsvImport(int Row, int Footers, const std::vector<std::vector<std::string>>& Kept);
  TPoint copyOrigin_{-1, -1};
  bool lastActionCopy_ = false;

  TQvStringGrid& g_;
  int filterLevels_ = 0;
};

// The data features of a grid made while they were registered; null for other grids.
TGridDataFeatures* GridDataFeatures(TQvStringGrid& Grid);
