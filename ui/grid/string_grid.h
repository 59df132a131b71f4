// The string grid: the grid base with typed cell values, counts that remember their fixed rows and
// columns and kept sizes, column and row headers, the current cell kept in step with a
// synchronised grid, display-to-real column maps, the exchange block and column stretching.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/datetime.h"
#include "platform/gui/scrollbar.h"
#include "ui/grid/base_grid.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/cell_list.h"
#include "ui/grid/col_states.h"
#include "ui/grid/editor_events.h"
#include "ui/grid/grid_paint_types.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/grid_scroll.h"
#include "ui/grid/grid_select.h"
#include "ui/grid/grid_settings_host.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/row_states.h"
#include "ui/grid/string_grid_types.h"
#include "ui/style/style_if.h"


class TAutoColor;
struct TButtonColors;
class TGridFocusWindow;
class TRichEdit;
class TBackGround;
class TBalloonSettings;
class TBands;
class TCellNode;
class TColumnSize;
class TControlLook;
class TDragDropSettings;
class TDragScrollOptions;
class TFilterDropDown;
class TFilterEdit;
class TFocusHelper;
class TGridProgressAppearance;
class TGrouping;
class THTMLPictureCache;
class THTMLSettings;
class THoverButtons;
class TIntList;
class TMouseActions;
class TNavigation;
class TPrintSettings;
class TQvHintInfo;
class TSearchFooter;
class TShowModified;
class TSizeWhileTyping;
class TSortIndexList;
class TSortSettings;
class TStringList;
class TSyncGrid;
class TTimer;
class THTMLHintWindow;
class TArrowWindow;
class TPictureContainer;
class TQvControlList;
class TCanvas;
class TCheckListBox;
class TListBox;
class TStream;
class TGridDropTarget;
class TScrollControl;
class TScrollBar;
class TSearchPanel;
class TDropList;
class TDropCheckList;
class TControlEdit;
class TControlCombo;
class TNoActiveForm;
class THeaderDragButton;
class TPopupMenu;
class TFilter;
class TGridItems;
class TCustomImageList;
class TEditLink;
class THoverButtonsCollectionItem;
class TGridEditing;
class TGridDataServices;
class TQvStringGridCheck;
class TThemeNotifier;
class TGridBalloonWindow;
class TQvStringGrid;

// An object the grid tells of a changed block of cells (columns and rows in R).
class IGridCellsListener {
public:
  virtual ~IGridCellsListener() = default;
  virtual void CellsChanged(TQvStringGrid& Grid, const TRect& R) = 0;
};

using TRowCountChangeEvent = std::function<void(TObject* Sender, int FromCount, int ToCount)>;
using TRowChangedEvent = std::function<void(TObject* Sender, int OldRow, int NewRow)>;
using TColumnSizeEvent = std::function<void(TObject* Sender, int ACol, bool& Allow)>;
using TCalcFooterValueEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value)>;

class TQvStringGrid : public TBaseGrid,
                      public IGridSettingsHost,
                      public IComponentStyle,
                      public IComponentStyleAppColor,
                      public IMetroStyle,
                      public TGridEditorEvents,
                      public ITQvStringGridSelect {
public:
  explicit TQvStringGrid(TComponent* AOwner);
  ~TQvStringGrid() override;

  // ==== construction: owned settings objects (created by the constructor, copied by Assign)
  TAutoColor* AutoColor() const { return autoColor_.get(); }
  TFocusHelper* FocusHelper() const { return focusHelper_.get(); }
  TSearchFooter* SearchFooter() const { return searchFooter_.get(); }
  TFloatingFooter* FloatingFooter() const { return floatingFooter_.get(); }
  TPrintSettings* PrintSettings() const { return printSettings_.get(); }
  THTMLSettings* HTMLSettings() const { return htmlSettings_.get(); }
  TSortSettings* SortSettings() const { return sortSettings_.get(); }
  TDragDropSettings* DragDropSettings() const { return dragDropSettings_.get(); }
  TDragScrollOptions* DragScrollOptions() const { return dragScrollOptions_.get(); }
  TControlLook* ControlLook() const { return controlLook_.get(); }
  TNavigation* Navigation() const { return navigation_.get(); }
  TColumnSize* ColumnSize() const { return columnSize_.get(); }
  TCellNode* CellNode() const { return cellNode_.get(); }
  TBands* Bands() const { return bands_.get(); }
  TSizeWhileTyping* SizeWhileTyping() const { return sizeWhileTyping_.get(); }
  TMouseActions* MouseActions() const { return mouseActions_.get(); }
  TGrouping* Grouping() const { return grouping_.get(); }
  TBackGround* BackGround() const { return backGround_.get(); }
  TGridProgressAppearance* ProgressAppearance() const { return progressAppearance_.get(); }
  TSyncGrid* SyncGrid() const { return syncGrid_.get(); }
  TBalloonSettings* Balloon() const { return balloon_.get(); }
  TShowModified* ShowModified() const { return showModified_.get(); }
  TQvHintInfo* OfficeHint() const { return officeHint_.get(); }
  TFilterDropDown* FilterDropDown() const { return filterDropDown_.get(); }
  TFilterEdit* FilterEdit() const { return filterEdit_.get(); }
  // The settings writers copy the given settings into the grid's own.
  void SetAutoColor(const TAutoColor& Value);
  void SetSortSettings(const TSortSettings& Value);
  void SetDragScrollOptions(const TDragScrollOptions& Value);
  void SetOfficeHint(const TQvHintInfo& Value);
  void SetFilterEdit(const TFilterEdit& Value);
  THoverButtons* HoverButtons() const { return hoverButtons_.get(); }
  // The picture shown in the first column of the current row (nothing while empty).
  TBitmap* RowIndicator() const { return rowIndicator_.get(); }
  void SetRowIndicator(const TBitmap& Value);
  TFont* FixedFont() const { return fixedFont_.get(); }
  void SetFixedFont(const TFont& Value);
  TFont* ActiveCellFont() const { return activeCellFont_.get(); }
  TStringList* LookupItems() const { return lookupItems_.get(); }
  // Copies the list; null is ignored.
  void SetLookupItems(const TStrings* Value);

  // ==== construction: owned lists
  // Disjunct cell selection: one entry per selected cell, SelectedCellKey (display column,
  // row).
  TCellList* SelectedCells() const { return selectedCells_.get(); }
  static TPoint SelectedCellKey(int ACol, int ARow) { return TPoint{ACol, ARow}; }
  bool IsInSelectedCells(int ACol, int ARow) const;
  // Selected: the cell joins the list (and repaints) unless it is in it; not selected: it leaves
  // the list (and repaints) when it is in it.
  void SetCellSelected(int ACol, int ARow, bool Selected);
  // The selection becomes the single cell (FixedCols, FixedRows); the list empties.
  void ClearCellSelection();
  // Invalidates the merged rectangles of the block's top-left and bottom-right cells and what
  // lies between them.
  void InvalidateSelectionArea(const TGridRect& R);
  TIntList* SelectedRowList() const { return selectedRows_.get(); }
  // The selected flag of every row of the disjunct row selection, by real row.
  std::vector<bool>& RowSelectedFlags() { return rowStates_.Selected(); }
  // The flags' index of a row as GetRowSelected and SetRowSelected take it (real with
  // RowSelectPersistent, else displayed), and back.
  int SelectionFlagIndex(int ARow) const;
  int SelectionApiRow(int AFlagIndex) const;
  // The row GetRowSelected and SetRowSelected take for a displayed row: its real row with
  // RowSelectPersistent, else the displayed row itself. Callers holding a displayed row (a key,
  // a click, a find) convert through it once.
  int DisplToSelectionRow(int ADisplRow) const;
  TIntList* ModifiedRows() const { return &rowStates_.Modified(); }
  TIntList* DisabledRows() const { return &rowStates_.Disabled(); }
  TIntList* MergedColumns() const { return mergedColumns_.get(); }
  TIntList* ColumnOrder() const { return columnOrder_.get(); }
  TIntList* ColumnProportions() const { return columnProportions_.get(); }
  TIntList* IgnoredColumns() const { return ignoredColumns_.get(); }
  TIntList* InitialRowOrder() const { return initialRowOrder_.get(); }
  TSortIndexList* SortIndexes() const { return sortIndexes_.get(); }

  // ==== construction: published state with defaults of its own
  TGridLook Look = glXP;
  DERIRerur UIStyle = tsCustom;
  TInvalidEntryIcon InvalidEntryIcon = ieWarning;
  std::string InvalidEntryTitle;
  std::string InvalidEntryText;
  TScrollType ScrollType = ssNormal;
  TColor ScrollColor = clNone;
  int ScrollWidth = 17;
  bool ScrollProportional = false;
  bool ScrollSynch = false;
  TScrollHintType ScrollHints = shNone;
  TScrollBarAlways ScrollBarAlways = saNone;
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value);
  TColor HintColor = clInfoBk;
  TColor HighlightColor = clHighlight;
  TColor HighlightTextColor = clHighlightText;
  TColor SelectionColorTo = clNone;
  TColor SelectionMirrorColor = clNone;
  TColor SelectionMirrorColorTo = clNone;
  bool SelectionColorMixer = false;
  // How much of the selection colour a mixed cell takes, 0..100 (set through the setter only).
  int SelectionColorMixerFactor() const { return selectionColorMixerFactor_; }
  bool SelectionRTFKeep = false;
  bool SelectionResizer = false;
  bool SelectionRectangle = false;
  bool ShowDesignHelper = true;
  // The design panel's switch of column numbers in row 0.
  bool DesignColumnNumbers = false;
  bool ShowFocusedSelectionColor = true;
  bool UseFixedFont = true;
  bool UseInternalHintClass = true;
  bool UseSelectionTextColor = true;
  bool ActiveCellShow = false;
  bool AnchorHint = false;
  bool AutoFilterUpdate = true;
  bool AutoHideSelection = false;
  bool AutoNumAlign = false;
  bool AutoThemeAdapt = false;
  TEditorType DefaultEditor = edNormal;
  bool EditWithTags = false;
  bool EnableBlink = false;
  bool EnableHTML = true;
  bool EnableWheel = true;
  bool EnhRowColMove = true;
  bool EnhTextSize = false;
  bool ExcelStyleDecimalSeparator = false;
  bool FilterDropDownAuto() const { return filterDropDownAuto_; }
  // On: a fixed row stays even when no data row is left; off: the value list is emptied.
  void SetFilterDropDownAuto(bool Value);
  bool FilterDropDownCheck = false;
  std::string FilterDropDownCheckUnCheckAll;
  std::string FilterDropDownClear = "(All)";
  TFilterDropDownColumns FilterDropDownColumns = fdNormal;
  bool FilterDropDownMultiCol = true;
  int FilterDropDownRow = 0;
  bool FilterNormalCellsOnly = true;
  bool FilterActive = false;
  TGridFilterType FilterType = ftHide;
  bool FixedAsButtons = false;
  bool Flat() const { return flat_; }
  // Repaints unless the grid is being loaded.
  void SetFlat(bool Value);
  bool HideFocusRect = false;
  THoverFixedCells HoverFixedCells = hfNone;
  bool HintShowCells = false;
  bool HintShowLargeText = false;
  THintShowLargeTextPos HintShowLargeTextPos = hpCell;
  bool HintShowSizing = false;
  bool Hovering = false;
  bool HTMLHint = false;
  bool HTMLKeepLineBreak = true;
  TIntelliPan IntelliPan = ipVertical;
  bool IntelliZoom = true;
  bool IntegralHeight = false;
  bool Lookup = false;
  bool LookupCaseSensitive = false;
  bool LookupHistory = false;
  int MaxComboLength = 0;
  int MaxEditLength() const { return maxEditLength_; }
  // An open text editor takes the new limit at once.
  void SetMaxEditLength(int Value);
  bool Multilinecells = false;
  // Limits of sizing columns to their content (0: none); 10 and 0 after loading.
  int MinColWidth = 0;
  int MaxColWidth = 0;
  bool OemConvert = false;
  bool AutoSize() const { return autoSize_; }
  // Switched on outside loading, the non-fixed columns are sized to their content plus 10 pixels.
  void SetAutoSize(bool Value);
  bool URLEdit = false;
  bool URLFull = false;
  bool URLShow = false;
  bool URLShowInText = false;
  bool URLUnderline = true;
  bool URLUnderlineOnHover = false;
  TVAlignment VAlignment() const { return vAlignment_; }
  // Repaints unless an update is running.
  void SetVAlignment(TVAlignment Value);
  std::string ValidChars;
  std::string EditMask;
  // The DPI scale of the grid's canvas (LOGPIXELSY / 96), taken when the window is made and on
  // every scale change; GetScaleFactor hands it to the painting and sizing code.
  double ScaleFactor = 1.0;
  double GetScaleFactor() override { return ScaleFactor; }
  double ZoomFactor = 1.0;
  bool DroppedAtDesignTime = false;
  bool StylePending = false;
  int UpdateCount = 0;
  // The Windows XP flag: cleared after the window exists unless themes are active.
  bool IsWinXP = true;

  // ==== lifecycle: copying, loading, the window
  // Copies another string grid (any other source changes nothing).
  void Assign(const TObject* Source);
  // Copies the dimensions and the texts of every cell of another string grid.
  virtual void CopyCellsFrom(TStringGrid* Grid);
  void Loaded() override;
  // At design time a grid named before it has a window takes its form's style with the window.
  void SetName(const std::string& NewName) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // Hides or shows the scroll bars by ScrollBarAlways; with Force a bar that has nothing to
  // scroll is hidden.
  void UpdateScrollBarVisibility(bool Force);
  // Lines per wheel step (the system's setting; a page when that asks for pages).
  virtual void UpdateWheelScrollLines(bool Query);
  int WheelScrollLines() const { return wheelScrollLines_; }
  std::string GetEditMask(int ACol, int ARow) override;
  static TCustomForm* FindParentForm(TControl* Control);
  void FireButtonClick();
  // The window timer that drives blinking, hover and delayed work.
  static constexpr std::uintptr_t kTickTimer = 111;
  static constexpr std::uint32_t kTickTimerPeriod = 500;

  // --- typed values (real columns)
  void SetCellInt(int ACol, int ARow, int Value);
  int GetCellInt(int ACol, int ARow);
  void SetCellFloat(int ACol, int ARow, double Value);
  double GetCellFloat(int ACol, int ARow);
  void SetCellDate(int ACol, int ARow, TDateTime Value);
  // The float of a cell by its real row (hidden rows included).
  double GetAllCellFloat(int ACol, int ARealRow);
  // The text of a cell by its real row; a hidden row's text comes from its item, through the
  // display-text hook.
  std::string GetAllCellText(int ACol, int ARealRow);
  // The properties of a cell by its real row (a hidden row's from its item); null when the cell
  // has none. Creates nothing.
  TCellProperties* GetAllCellProperties(int ACol, int ARealRow);
  // The cell texts (with their properties as objects) of a hidden row; null for a shown row.
  TStrings* GetHiddenRowItems(int ARealRow) const;

  // --- dimensions
  int RowCount() const { return TBaseGrid::RowCount(); }
  void SetRowCount(int Value);
  int ColCount() const { return TBaseGrid::ColCount(); }
  void SetColCount(int Value);
  int FixedRows() const;
  void SetFixedRows(int Value);
  int FixedCols() const;
  void SetFixedCols(int Value);
  bool FixedRowAlways = false;
  bool FixedColAlways = false;
  int FixedFooters() const { return fixedFooters_; }
  void SetFixedFooters(int Value);
  int FixedRightCols() const { return fixedRightCols_; }
  void SetFixedRightCols(int Value);
  int FixedRowHeight() const { return fixedRowHeight_; }
  void SetFixedRowHeight(int Value);
  int FixedColWidth() const { return TBaseGrid::ColWidths(0); }
  void SetFixedColWidth(int Value);
  virtual void SetDefaultRowHeight(int Value);
  // The floating footer's height: the default row height.
  int FooterHeight() const { return footerHeight_; }
  TAlignment DefaultAlignment() const { return defaultAlignment_; }
  void SetDefaultAlignment(TAlignment Value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value);
  // The fixed columns at the left and, one more than FixedRightCols, the columns at the right.
  int GetFixedColsWidth() const;
  // The highest RowCount ever set (the structural edits lower it by the rows they remove).
  int MaxRowCount() const { return maxRowCount_; }
  void SetMaxRowCount(int Value) { maxRowCount_ = Value; }
  int MaxColCount() const { return maxColCount_; }
  // The heights suppressed rows come back with, by real row (SuppressRows and its kin take
  // displayed rows).
  const std::vector<int>& RowHeightsKept() const { return rowStates_.KeptHeights(); }
  int KeptRowHeight(int ARealRow) const;
  // For the structural edits that move rows: the kept heights move with their rows.
  std::vector<int>& RowHeightsKept() { return rowStates_.KeptHeights(); }
  // The table of every row's own state (modified, disabled, selected, kept height), by real row:
  // the structural edits move a row's state through its members, one call per step.
  TRowStates& RowStates() { return rowStates_; }
  // One kept width per real column, hidden ones included (0: none kept).
  const std::vector<int>& ColWidthsKept() const { return colStates_.KeptWidths(); }
  // The width kept for a displayed column (0 when none is kept).
  int KeptColWidth(int ADisplCol) const;
  // Columns inserted or removed at a real column, called before the column count changes: what
  // the grid keeps per real column beside the cells (the column table: hidden flags and widths,
  // kept widths; the sort column, the sort index list and, while the grid has nodes, the node
  // column) follows its column. The new columns are shown and keep KeptWidths; a removed column's
  // state goes with it.
  void ColumnsInserted(int ARealCol, const std::vector<int>& KeptWidths);
  void ColumnsRemoved(int ARealCol, int Count);
  // The node rows' texts of two real columns change places, those of node rows in the hidden-row
  // store too.
  void ExchangeNodeRowTexts(int RealA, int RealB);

  // --- headers and version
  TStringList* ColumnHeaders() const { return columnHeaders_.get(); }
  void SetColumnHeaders(const TStrings& Value);
  void ApplyColumnHeaders();
  void ClearHeaderRow();
  void ClearHeaderColumn();
  TStringList* RowHeaders() const { return rowHeaders_.get(); }
  void SetRowHeaders(const TStrings& Value);
  void ApplyRowHeaders();
  std::string GetVersion() const;
  void SetVersion(const std::string&) {}
  static unsigned GetVersionNumber();
  // The same number as an Integer: 0x08060E01.
  static int VersionNumber() { return static_cast<int>(GetVersionNumber()); }
  // The version and its date: "8.6.14.1 May, 2022".
  static std::string VersionText();

  // --- current cell
  int GetCurrentCol() const { return Col(); }
  void SetCurrentCol(int ACol);
  virtual void SetCurrentRow(int ARow);
  // OnRowUpdate fires once per row change: when ARow differs from the row last reported, with
  // (that row, ARow), and ARow becomes the row last reported. Without a handler nothing is noted.
  void ReportRowUpdate(int ARow);
  // The row last reported is forgotten: the next row change reports again, from -1.
  void ForgetReportedRow() { lastReportedRow_ = -1; }

  // Columns that sorting, header clicks, filtering over the whole row, a search by rows and a
  // row's auto-size skip; ACol and the list are real columns.
  bool IsIgnoredColumn(int ACol) const;
  // The cell under a point given in screen coordinates (-1 outside the cells).
  void ScreenToCell(TPoint P, int& ACol, int& ARow) const;
  TGridRect GetSelectionRect() const { return Selection(); }
  void SetSelectionRect(const TGridRect& R);
  // FixedFont for fixed cells (with UseFixedFont), else the grid's font, unscaled on request.
  virtual void GetCellFont(TFont& AFont, bool Fixed, bool Unscaled);
  // Ignores null.
  void SetActiveCellFont(const TFont* Value);

  // --- hidden columns: display and real indexes
  int HiddenColCount() const { return colStates_.HiddenCount(); }
  bool ColVisible(int ARealCol) const;
  void SetColVisible(int ARealCol, bool Visible);
  // The width a hidden column had when it was hidden (0 for any other real column).
  int HiddenColWidths(int ARealCol) const;
  // The width of a real column: the one it is shown with, or the one kept while it is hidden.
  int RealColWidth(int ARealCol) const;
  int RealToDisplCol(int ARealCol) const;
  int DisplToRealCol(int ADisplCol) const;
  int ToRealCol(int ACol) const override { return DisplToRealCol(ACol); }
  int ToDisplCol(int ACol) const override { return RealToDisplCol(ACol); }
  int GetAllColCount() const override { return ColCount() + colStates_.HiddenCount(); }
  int StoredColCount() const override { return GetAllColCount(); }

  // --- the block copy, paste and the text streams exchange
  bool ExchangeFixedCells = true;
  bool ExchangeFixedCols = false;
  bool ExchangeFixedRows = false;
  int GetExchangeStartCol() const;
  int GetExchangeStartRow() const;
  int GetExchangeEndCol() const;
  int GetExchangeEndRow() const;
  int GetExchangeColCount() const;
  int GetExchangeRowCount() const;

  // --- rows and content
  // Appends one row through the data features.
  virtual void AddRow();
  // The smallest block holding every non-empty cell; (0, 0, 0, 0) when all are empty.
  virtual void GetCellsBoundingRect(TRect& R);
  // Whether a client point lies within 4 pixels of a border the user may drag.
  bool IsOnSizingBorder(int X, int Y) const;
  bool GetNoSelectionFill() override { return false; }

  // --- floating footer
  virtual void CalcFooter(int ACol);
  virtual void CalcFooterColumn(int ACol) { CalcFooter(ACol); }
  std::string FloatFormat = "%.2f";

  // --- column stretching
  // Widens column ACol (-1: the last) so that the columns fill AWidth (-1: the client width).
  void StretchColumn(int ACol, int AWidth);
  void StretchColumns() override;
  virtual bool ColumnSizeAllowed(int ACol);

  // ==== event hooks, cell save and load texts, filter row (string_grid_cell_io.cpp)
  virtual void DoIntelliZoom();
  // OnScrollCell for the cell scroll bar in use (its position, minimum and maximum).
  virtual void DoScrollCell(int ACol, int ARow, int Pos, int Min, int Max);
  virtual TCustomImageList* GetGridImages() { return gridImages_; }
  // Clears the cells of the rectangle through the data features.
  virtual void ClearGridRect(const TGridRect& R);
  // What the image sort compares: the bitmap of a ctBitmap cell, the icon of a ctIcon cell, the
  // CellIndex of a ctImageList cell, -1 otherwise (real column).
  std::intptr_t GetGraphicSortValue(int ACol, int ARow);
  virtual void DoFilterShow(int ACol, bool& Allow);
  virtual void DoFilterClose(int ACol);
  virtual void DoBeforeFilter();
  virtual void DoFilterDone();
  virtual void DoFixedEdit(int ACol, int ARow, TGridFixedCellEditor& AEditor, TStrings* Values);
  virtual void DoHoverButtonsShow(int X, int Y, bool& Allow);
  // Runs OnLoadCell, then stores the text as the cell's plain text (no merge mapping, no events).
  virtual void DoLoadCell(int ACol, int ARow, std::string Value);
  // The text a save routine writes for the cell (real column, displayed row).
  virtual std::string GetSaveCellText(int ACol, int ARow);
  // Progress of long operations and of pasting; nothing here.
  virtual void OperationProgress(int Kind, int Value);
  virtual void PasteProgress(int Kind, int Value);
  virtual bool FooterScrollSuppressed();
  // Turns the filter row's text of the column into its filter condition and applies the filter.
  // An OnFilterEditUpdate handler that clears FilterNow puts the filtering off: the column, text
  // and kind are kept (PendingFilterEdit...) and "FilterEditUpdate" is posted to the grid, which
  // then reports them through OnFilterEditDone.
  void ApplyFilterEdit(int ACol, TFilterType Kind);
  bool FilterNow = false;
  int PendingFilterEditCol() const { return pendingFilterEditCol_; }
  const std::string& PendingFilterEditText() const { return pendingFilterEditText_; }
  TFilterType PendingFilterEditType() const { return pendingFilterEditType_; }
  // Shows the filter list of the column (display column) below its header: the check list with
  // FilterDropDownCheck (the values its column's filter holds checked), else the plain list,
  // sized by FilterDropDown, kept inside the grid on the right; OnFilterShow may refuse.
  virtual void ShowFilterDropDown(int ACol, int ARow);
  // Whether the column's filter (real column) holds the value among its "|" alternatives.
  bool FilterHoldsValue(int ARealCol, std::string Text);
  void PlaceFilterDropDown(TListBox& List, int ACol, int ARow, int Need);
  // The filter-kind menu: one item per FilterEdit.TypeNames entry (at most nine), each with its
  // index as Tag; the menu's Tag is the column. A click applies the item's kind to that column.
  TPopupMenu* FilterKindMenu(int ACol);
  void FilterKindMenuClick(TObject* Sender);
  TNotifyEvent OnIntelliZoom;
  // A wheel notch toward the user (Down) or away; Handled ends the grid's own handling.
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TMouseWheelUpDownEvent OnMouseWheelUp;
  std::function<void(TObject* Sender, int ACol, bool& Allow)> OnFilterShow;
  std::function<void(TObject* Sender, int ACol)> OnFilterClose;
  TNotifyEvent OnBeforeFilter;
  TNotifyEvent OnFilterDone;
  std::function<void(TObject* Sender, int ACol, int ARow, TGridFixedCellEditor& AEditor, TStrings* Values)>
      OnFixedEdit;
  std::function<void(TObject* Sender, int X, int Y, bool& Allow)> OnHoverButtonsShow;
  std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value)> OnLoadCell;
  std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value)> OnSaveCell;

  // The values column ACol (real) offers for filtering, in FilterValues: with FilterDropDownAuto
  // the check texts of a check-box column or the distinct trimmed texts of the data rows (and of
  // the hidden rows when WithHiddenRows or the filter state needs them), an empty text as a TAB
  // and two double quotes, a text with a blank (expressions) as itself, a TAB and itself quoted;
  // sorted (numbers by value) after FilterDropDownClear or FilterDropDownCheckUnCheckAll; then
  // OnGetColumnFilter may change it. StopAtFirst: one value is enough. True when there is any.
  // Nothing is built (true) while filtered rows are being put back.
  virtual bool GetColumnFilterList(int ACol, bool StopAtFirst, bool WithHiddenRows);
  // Set by the data features while filtered rows come back into the grid.
  bool RestoringFilteredRows() const { return restoringFilteredRows_; }
  void SetRestoringFilteredRows(bool Value) { restoringFilteredRows_ = Value; }
  TStringList* FilterValues() const { return filterValues_.get(); }
  std::function<void(TObject* Sender, int Column, TStrings* Filter)> OnGetColumnFilter;

  // ==== small owned controls (grid_small_controls.cpp): made by the constructor
  TSearchPanel* SearchPanel() const { return searchPanel_; }
  // The search panel and the filter lists run their search and filter actions through the
  // grid's data features (DataServices()).
  // Closing a filter list gives the focus back to the grid.
  virtual void FocusGrid(TObject*);
  // With the window: the search panel on the grid, along its bottom edge and shown while
  // SearchFooter.Visible (34 pixels high at scale 1), its edit in the search colours.
  // Then the panel is laid out, takes the SearchFooter settings (UpdateSearchFooter) and
  // OnCreatedSearchFooter fires.
  void ShowSearchPanelForWindow();
  virtual void UpdateSearchFooter();
  // The search panel's height at the grid's scale: 34 pixels, never less.
  int GetSearchFooterHeight() const;
  // The platform's client rectangle, ending above a shown search footer.
  TRect GridClientRect() const override;
  TNotifyEvent OnCreatedSearchFooter;
  TDropList* FilterList() const { return filterList_; }
  TDropCheckList* FilterCheckList() const { return filterCheckList_; }
  // Outside design time only; null otherwise.
  TControlEdit* ControlEditor() const { return controlEdit_; }
  // Tab left an in-cell control's editor: with Navigation.AdvanceAuto the grid advances as after
  // Enter, else the next in-cell control of the current cell takes the input (both through the
  // grid's editing).
  virtual void AdvanceFromCellControl();
  virtual void EditNextCellControl();
  TControlCombo* ControlComboEditor() const { return controlCombo_; }
  TNoActiveForm* HoverButtonsForm() const { return hoverForm_; }
  // Hides the hover buttons' form when HoverButtons.Enabled.
  virtual void HideHoverButtons();
  THeaderDragButton* HeaderDragButton() const { return headerDragButton_; }
  // Rich text is offered and taken by drag and drop (DragDropSettings.OleDropRTF).
  void SetRichTextDrop(bool Value) override;
  // The four drop arrows (directions 0 to 3: up, down, right, left); outside design time only.
  TArrowWindow* ArrowWindow(int Direction) const {
    return Direction >= 0 && Direction < 4 ? arrowWindows_[Direction] : nullptr;
  }

  // ==== the grid as a drop target (grid_drop_target.cpp)
  // Made and registered for the grid's window by DragDropSettings.OleDropTarget.
  TGridDropTarget* DropTarget() const { return dropTarget_.get(); }
  bool RegisterDropTarget() override;
  void RevokeDropTarget() override;
  std::function<void(TObject* Sender, int ARow, int ACol, const std::string& Data, bool& Allow)> OnOleDrop;
  std::function<void(TObject* Sender, const TGridRect& ARect)> OnOleDropped;
  std::function<void(TObject* Sender, int ARow, int ACol, int DropCol)> OnOleDropCol;
  std::function<void(TObject* Sender, int ARow, int ACol, const std::string& FileName, bool& Allow)> OnOleDropFile;
  std::function<void(TObject* Sender, int ARow, int ACol, TStrings* Files)> OnOleDropFiles;
  std::function<void(TObject* Sender, int ARow, int ACol, const std::string& URL, bool& Allow)> OnOleDropURL;
  std::function<void(TObject* Sender, int ARow, int ACol, bool& Allow)> OnOleDragOver;
  // A drop places texts, cell streams and files through the grid's data features
  // (DataServices()). Count empty rows before ARow.
  virtual void InsertRows(int ARow, int Count, bool);

  // ==== scrolling (grid_scroll.cpp)
  // The framework's scroll bar setting.
  TScrollStyle GetScrollBars() const { return ScrollBars(); }
  // Writers of the scroll fields above that apply the value at once.
  // Stores the setting and shows a bar that has nothing to scroll (disabled) or leaves it to the
  // engine again.
  void SetScrollBarAlways(TScrollBarAlways Value);
  // The dimensions changed: the stretch column takes the room again (with a window) before the
  // engine's update; the flat bars then follow what there is to scroll.
  void SizeChanged(int OldColCount, int OldRowCount) override;
  void SetScrollType(TScrollType Value);
  void SetScrollColor(TColor Value);
  void SetScrollWidth(int Value);
  void SetScrollHints(TScrollHintType Value);
  void SetScrollProportional(bool Value);
  // The flat scroll bars of the common-controls library, each function looked up when called:
  // where the library has none, the normal bars stay and every call does nothing.
  bool FlatScrollBarsInitialised() const;
  void InitFlatScrollBars();
  void DoneFlatScrollBars();
  void FlatSetScrollProp(int Index, int Value);
  int FlatSetScrollInfo(int Bar, const TWindowScrollInfo& Info, bool Redraw);
  void FlatShowScrollBar(int Bar, bool Show);
  void ApplyFlatScrollStyle();
  void ApplyFlatScrollColor();
  void ApplyFlatScrollWidth();
  void SyncFlatVScroll();
  void SyncFlatHScroll();
  void UpdateFlatScrollBars();
  // The thin bars of the metro scroll type (SB_HORZ, SB_VERT); null unless it is on.
  TScrollControl* MetroScrollControl(int Bar) const;
  // Makes the metro bars missing for the bars the grid shows, aligned to the right and bottom
  // edges, and takes the window's bars away (the ScrollType writer, and the window made for a grid
  // set to ssMetro before it).
  void MakeMetroScrollControls();
  // Proportional thumbs: the information given to the window's bar (see WindowScrollInfo).
  void UpdateProportionalHScroll();
  void UpdateProportionalVScroll();
  TWindowScrollInfo WindowScrollInfo(int Bar) const;
  // The hint shown while the thumb of the bar (SB_HORZ, SB_VERT) is dragged to Pos.
  std::string ScrollHintText(int Bar, int Pos);
  THTMLHintWindow* ScrollHintWindow() const;
  // Creates the scroll hint window unless there is one.
  void CreateScrollHintWindow();
  bool ScrollHintShowing() const;
  // The scroll bar over a ctScrollbar cell; its scroll messages carry it in LParam.
  void ShowCellScrollBar(int ACol, int ARow, int Min, int Max, int Position);
  void HideCellScrollBar();
  TCellScrollBar* CellScrollBar() const;
  LPARAM CellScrollBarSource() const;
  // The mouse over a scroll-bar cell lays the cell scroll bar over that cell (with the cell's
  // position and range); over any other cell the bar goes away.
  void MouseMove(TShiftState Shift, int X, int Y) override;
  // The pop-up tool bar follows the mouse by PopupToolBarMode (a TGridPopupToolBar only): over
  // the current cell (tbActiveCell) or over a cell other than the one it serves (tbHoverCell,
  // tbHoverNormalCell not on fixed cells) a hidden bar shows 44 pixels above the cell's top, and
  // one that shows goes away; never at design time.
  void PopupToolBarMouseMove(int ACol, int ARow);
  // The mouse left the grid: a showing pop-up tool bar goes away unless an editor shows or the
  // mouse went onto the bar.
  void PopupToolBarMouseLeave();
  // The cell the pop-up tool bar was last shown for (-1, -1 before).
  TPoint PopupToolBarCell() const { return toolBarCell_; }
  // A move of the laid bar by the user: handed to the grid as the bar's scroll message; the bar
  // then shows the position the grid gave the cell.
  void CellHoverBarScroll(TScrollCode Code, int& Pos);
  int LastScrollCode() const;
  void WMHScroll(TMessage& Message) override;
  void WMVScroll(TMessage& Message) override;
  // A scroll that ends the editing: an open edit is ended with its value committed (the engine's
  // editor hidden when no editing features are registered).
  void EndScrollEditing();
  // Drag scrolling near the edges: the timer waits InitialDelay, then steps every RepeatDelay.
  TTimer* DragScrollTimerObject() const;
  TDragScrollDirection PendingDragScroll() const;
  void DragScrollTimer();
  // The glide after a quick swipe: ten steps of Step (+1 or -1) rows or columns at 10 ms.
  void StartSwipeScroll(int Step, bool Columns);
  void SwipeScrollTimer();
  bool SwipeScrolling() const;
  // Repaints the cells a fixed background picture covered before a scroll and covers after it
  // (not while the thumb is tracked).
  void RepaintFixedBackground(const std::optional<TGridRect>& Before, int Code);
  // Some cell is merged with others.
  bool HasMergedCells() const;
  TScrollHintEvent OnScrollHint;
  TScrollCellEvent OnScrollCell;
  TDragScrollEvent OnDragScroll;

  // --- plain state with defaults of its own
  std::string CheckTrueText = "Y";
  std::string CheckFalseText = "N";
  char PasswordChar = '*';
  TColor SelectionColor = static_cast<TColor>(0xEACAB6);  // RGB (182, 202, 234)
  TColor SelectionTextColor = clBlack;
  TColor ActiveCellColor = clGray;
  TColor ActiveCellColorTo = clNone;
  TColor DisabledFontColor = clSilver;
  TColor URLColor = clBlue;
  bool ShowSelection() const { return showSelection_; }
  void SetShowSelection(bool Value);
  // Writers of the selection looks (grid_selection_looks.cpp): a new value repaints the grid;
  // the mixer factor is kept within 0 .. 100.
  void SetSelectionColor(TColor Value);
  void SetSelectionColorTo(TColor Value);
  void SetSelectionMirrorColor(TColor Value);
  void SetSelectionMirrorColorTo(TColor Value);
  void SetSelectionTextColor(TColor Value);
  void SetSelectionColorMixer(bool Value);
  void SetSelectionColorMixerFactor(int Value);
  void SetSelectionRectangle(bool Value);
  void SetSelectionResizer(bool Value);
  // The fixed-cell editors' changes: OnEditChange with the edit's text, OnComboChange with the
  // combo's item index and that item's text (empty without one).
  void FixedEditChange(TGridTransEdit& Edit);
  void FixedComboChange(TGridTransCombo& Combo);

  // ==== event dispatch: one virtual operation per event or question
  virtual void DoCanEditCell(int ACol, int ARow, bool& CanEdit);
  virtual void DoCanSort(int ACol, bool& DoSort);
  virtual void DoSearchFooterAction(const std::string& Value, int ACol, int ARow,
                                    TSearchAction Action);
  virtual void DoSearchFooterSearch(const std::string& Value, std::string& Result);
  // ContinueFromStart comes in true; a handler that clears it ends the search at the far end.
  virtual void DoSearchFooterSearchEnd(bool& ContinueFromStart);
  virtual void DoButtonClick(int ACol, int ARow);
  virtual void DoExpandClick(int ACol, int ARow, bool Expanded);
  virtual void DoComboCloseUp(int ARow, int ACol);
  virtual void DoComboDropDown(int ARow, int ACol);
  virtual void DoGetCellCursor(int ACol, int ARow, int X, int Y);
  virtual void DoGridHint(int ACol, int ARow, std::string& Hint, std::u16string& WideHint);
  virtual void DoGetCellColor(int ACol, int ARow, TGridDrawState AState, TBrush& ABrush,
                              TFont& AFont);
  virtual void DoGetCellPrintColor(int ACol, int ARow, TGridDrawState AState, TBrush& ABrush,
                                   TFont& AFont);
  virtual void DoGetCellBorder(int ACol, int ARow, TPen& APen, TCellBorders& Borders);
  virtual void DoGetCellPrintBorder(int ACol, int ARow, TPen& APen, TCellBorders& Borders);
  virtual void DoGetAlignment(int ACol, int ARow, TAlignment& HAlign, TVAlignment& VAlign);
  virtual void DoGetFormat(int ACol, TSortStyle& AStyle, std::string& Prefix,
                           std::string& Suffix);
  virtual void GetEditorTypeForSpin(int ACol, int ARow, TEditorType& AEditor);
  virtual void GetEditorType(int ACol, int ARow, TEditorType& AEditor);
  virtual bool IsEditorTypeNone(int ACol, int ARow, TEditorType& AEditor);
  virtual void IsFixedCell(int ACol, int ARow, bool& IsFixed);
  virtual void CanEditCell(int ACol, int ARow, bool& CanEdit);
  virtual void DoIsPasswordCell(int ACol, int ARow, bool& IsPassword);
  virtual void DoGetWordWrap(int ACol, int ARow, bool& WordWrap);
  virtual bool HasComboBox(int ACol, int ARow, TEditorType AEditor);
  virtual bool HasEditBtn(int ACol, int ARow, TEditorType AEditor);
  virtual bool HasSpinEdit(int ACol, int ARow, TEditorType AEditor);
  virtual bool HasFilterEdit(int ACol, int ARow);
  virtual void DoFilterEditUpdate(int ACol, const std::string& Condition, TFilterType Type);
  virtual void GetCheckTrue(int ACol, int ARow, std::string& Value);
  virtual void GetCheckFalse(int ACol, int ARow, std::string& Value);
  virtual void DoCanAddRow(bool& CanAdd);
  virtual void DoCanAddCol(bool& CanAdd);
  virtual void DoCanInsertRow(int ARow, bool& CanInsert);
  virtual void DoCheckBoxChange(int ACol, int ARow, bool State);
  virtual bool DoRatingChange(int ACol, int ARow, double NewRate);
  virtual void DoImageSelect(int Index);
  virtual void DoColorSelect(TColor Color, const std::string& Value);
  virtual void DoRichEditSelectionChange();
  virtual void GetFloatFormat(int ACol, int ARow, std::string& Format);
  TAlignment GetDefaultAlignment() override { return DefaultAlignment(); }
  // The editor kind of a cell: its own (property object) or DefaultEditor, then the handler's.
  TEditorType CellEditorKind(int ACol, int ARow, TEditorType AEditor, bool ForSpin);
  // What a cell shows beside its text: its graphic's kind, ctEmpty without one.
  virtual TCellType GetCellType(int ACol, int ARow);
  bool GetCellReadOnly(int ACol, int ARow) const;
  bool ApplyDisabledFont = true;
  // Forces editing where the options do not allow it (set by the editing features).
  bool ForceEditing = false;
  // Answers the DropDown flag of a custom editor link (no link: no drop-down).
  std::function<bool()> EditLinkDropDown;

  TCanEditCellEvent OnCanEditCell;
  TCanSortEvent OnCanSort;
  TSearchFooterActionEvent OnSearchFooterAction;
  TSearchFooterSearchEvent OnSearchFooterSearch;
  TSearchFooterSearchEndEvent OnSearchFooterSearchEnd;
  TButtonClickEvent OnButtonClick;
  TExpandClickEvent OnExpandClick;
  TRowColEvent OnComboCloseUp;
  TRowColEvent OnComboDropDown;
  TGetCellCursorEvent OnGetCellCursor;
  TGridHintEvent OnGridHint;
  TGridWideHintEvent OnGridWideHint;
  TOfficeHintEvent OnOfficeHint;
  TGridColorEvent OnGetCellColor;
  TGridColorEvent OnGetCellPrintColor;
  TGridBorderEvent OnGetCellBorder;
  TGridBorderEvent OnGetCellPrintBorder;
  TGridAlignEvent OnGetAlignment;
  TGetFormatEvent OnGetFormat;
  TGetEditorTypeEvent OnGetEditorType;
  TFilterEditUpdateEvent OnFilterEditUpdate;
  TIsPasswordCellEvent OnIsPasswordCell;
  TGetWordWrapEvent OnGetWordWrap;
  THasEditorEvent OnHasComboBox;
  THasEditorEvent OnHasEditBtn;
  THasEditorEvent OnHasSpinEdit;
  THasFilterEvent OnHasFilterEdit;
  TIsFixedCellEvent OnIsFixedCell;
  TGetCheckEvent OnGetCheckTrue;
  TGetCheckEvent OnGetCheckFalse;
  TCanAddEvent OnCanAddRow;
  TCanAddEvent OnCanAddCol;
  TCanInsertRowEvent OnCanInsertRow;
  TCheckBoxChangeEvent OnCheckBoxChange;
  TRatingChangeEvent OnRatingChange;
  TImageSelectEvent OnImageSelect;
  TColorSelectEvent OnColorSelect;
  TImageSelectedEvent OnImageSelected;
  TColorSelectedEvent OnColorSelected;
  TNotifyEvent OnRichEditSelectionChange;
  TFloatFormatEvent OnGetFloatFormat;
  // The image and colour drop-down editors' current choice (set by those editors).
  int ImageEditorIndex = -1;
  TColor ColorEditorColor = clNone;

  // ==== cell kinds: check boxes, radio and image cells; hidden columns and rows
  TFilter* Filter() const { return filter_.get(); }
  // The hidden rows, one item per row taken out of the grid.
  TGridItems* HiddenRowItems() const { return hiddenRows_.get(); }
  bool IsDestroying() const { return destroying_; }
  TCustomImageList* GridImages() const { return gridImages_; }
  void SetGridImages(TCustomImageList* Value) { gridImages_ = Value; }
  // The named pictures of data-picture cells; forgotten when the container goes.
  TPictureContainer* PictureContainer() const { return pictureContainer_; }
  void SetPictureContainer(TPictureContainer* Value);
  // Pictures of mini-HTML cells loaded by their source ("://"), kept for the grid's life.
  THTMLPictureCache* HTMLPictureCache() const { return htmlPictureCache_.get(); }
  // The link of a mini-HTML cell under the mouse (real column, row and 1-based anchor number),
  // painted hovered; Index -1 for none.
  struct THoverAnchor {
    int Col = -1, Row = -1, Index = -1;
  };
  THoverAnchor HoverAnchor;
  // The in-cell HTML control that the mouse holds pressed (its cell and id).
  bool CellControlDown = false;
  TPoint CellControlDownCell{-1, -1};
  std::string CellControlDownId;
  // The phase of blinking text (toggled by the grid's tick while EnableBlink is on).
  bool BlinkOn() const;
  virtual bool IsPlainCell(int ACol, int ARow);
  // Check box, radio and button cells, judged by their base cell: not edited as text.
  bool IsControlCell(int ACol, int ARow);
  TIntList* GetCellImages(int ACol, int ARow);
  bool GetRotatedAngle(int ACol, int ARow, int& Angle);
  bool GetImageIdx(int ACol, int ARow, int& Index);
  void SetImageIdx(int ACol, int ARow, int Index);
  void AddImageIdx(int ACol, int ARow, int Index, TCellHAlign HAlign, TCellVAlign VAlign);
  // The cell's graphic record (or, in column 0 with HotmailRowSelect, the shared row check box).
  TBaseCellGraphic* CellGraphicRecord(int ACol, int ARow);
  // Makes the cell a new, empty graphic record (the old one is freed); null outside the grid.
  TCellGraphic* NewCellGraphic(int ACol, int ARow);
  // The cell's graphic; in column 0 with HotmailRowSelect the shared row check box, prepared
  // for the row (row 0: all, some or none of the data rows selected).
  virtual TCellGraphic* GetCellGraphicObject(int ACol, int ARow);
  // Takes the graphic off the cell; frees it unless it is a virtual or row check box.
  bool RemoveCellGraphic(int ACol, int ARow);
  bool RemoveCellGraphicOfType(int ACol, int ARow, TCellType CellType);
  virtual void GetCellGraphicSize(int ACol, int ARow, TPoint& Size);
  virtual void GetCellGraphicSizeEx(int ACol, int ARow, TPoint& Size, int Margin);
  // The width and height the cell's graphic takes (0 for kinds without a size of their own).
  virtual void MeasureCellGraphic(TCanvas& ACanvas, int ACol, TPoint& Size, double Scale,
                                  int Margin, int ARow);
  // The size of the cell's graphic for an area of Width x Height: pictures fitted into it,
  // bitmaps, icons and image lists whatever the text, progress bars the cell's size.
  virtual void GetCellGraphicExtent(int ACol, int ARow, TPoint& Size, int Width, int Height);

  // The marked error span of a cell's text (its graphic's CellErrFrom and CellErrLen; 0, 0
  // without a graphic).
  virtual void GetCellErrorRange(int ACol, int ARow, int& ErrFrom, int& ErrLen);
  // Cell scroll bars (ctScrollbar; the merge's base cell decides): the position (CellIndex, -1
  // for none), the page (CellAngle) and the limit (CellErrFrom), (-1, -1) for none.
  virtual bool IsScrollBarCell(int ACol, int ARow);
  virtual int GetCellScrollBarPosition(int ACol, int ARow);
  virtual void GetCellScrollBarRange(int ACol, int ARow, int& Page, int& Limit);
  // Writers for a display cell whose graphic (its merge's base) is a cell scroll bar: the position
  // (the cell repaints), the page and limit; other cells are left alone.
  void SetCellScrollBarPosition(int ACol, int ARow, int Position);
  void SetCellScrollBarRange(int ACol, int ARow, int Page, int Limit);
  // A cell scroll bar sized from the cell's text (CellBoolean).
  bool IsTextScrollBarCell(int ACol, int ARow);
  // The check-box state readers and writers take the real column and the displayed row.
  bool GetCheckBoxState(int ACol, int ARow, bool& State);
  bool GetCheckBoxDrawState(int ACol, int ARow, int& State);
  bool SetCheckBoxState(int ACol, int ARow, bool State);
  // A check box of any kind (the data features judge it); the text decides the state: checked
  // exactly for CheckTrueText.
  bool HasCheckBox(int ACol, int ARow) override;
  void SetCheckBoxByText(int ACol, int ARow, const std::string& Text) override;
  bool SetTriStateCheckBoxState(int ACol, int ARow, TCheckBoxState State);
  bool ChangeCheckBoxState(int ACol, int ARow, bool State);
  virtual bool ToggleCheckBox(int ACol, int ARow, bool Ask);
  bool ForceToggleCheckBox(int ACol, int ARow) { return ToggleCheckBox(ACol, ARow, false); }
  virtual bool SelectRadioButton(int ACol, int ARow, bool Ask);
  void SelectNextRadio(int ACol, int ARow, bool Ask);
  void HideColumn(int ACol) { HideColumns(ACol, ACol); }
  void HideColumns(int FromCol, int ToCol);
  void UnHideColumn(int ACol) { UnHideColumns(ACol, ACol); }
  void UnHideColumns(int FromCol, int ToCol);
  void UnHideAllColumns() { UnHideColumns(0, GetAllColCount() - 1); }
  bool IsHiddenColumn(int ARealCol) const;
  int GetHiddenColCount() const { return colStates_.HiddenCount(); }
  int HiddenRowCount() const;
  // The real indexes of the hidden rows, ascending: built when first asked for after a change
  // of the hidden rows (DropHiddenRowCache) or of their number.
  const std::vector<int>& HiddenRowCache() const;
  void DropHiddenRowCache() { hiddenRowCache_.clear(); }
  int DisplToRealRow(int ADisplRow) const;
  int RealToDisplRow(int ARealRow) const;
  // The real rows of Count displayed rows from AFirstDispl, found in one pass.
  std::vector<int> DisplToRealRows(int AFirstDispl, int Count) const;
  int ToRealRow(int ADisplRow) const { return DisplToRealRow(ADisplRow); }
  int ToDisplRow(int ARealRow) const { return RealToDisplRow(ARealRow); }
  // Suppressed rows: height 0, their heights kept by real row (RowHeightsKept); the rows
  // given are displayed ones.
  void SuppressRow(int ARow) { SuppressRows(ARow, ARow); }
  void SuppressRows(int FromRow, int ToRow);
  bool IsRowSuppressed(int ARow) const { return RowHeights(ARow) == 0; }
  void UnSuppressRows(int FromRow, int ToRow);
  void UnSuppressOpenRows();
  void UnSuppressAllRows();
  // Node queries, answered by the grid's data features.
  virtual bool IsNodeContracted(int ARow);
  virtual int GetParentNodeRow(int ARow);
  virtual bool IsGrouped();
  bool IsNodeGlyphHit(int ARow, int X);
  bool IsNodeRow(int ARow) override;
  bool IsSummaryRow(int ARow) override;
  // A narrow-down text filter is under way (check boxes then keep their Boolean).
  bool NarrowDownActive = false;
  TCheckBoxEvent OnCheckBoxCanToggle;

  // ==== column stretching and sizing reactions
  virtual void DoUpdateColumnSize(int ACol, int& AWidth);
  virtual void DoUpdateAutoColumnSize(int ACol, int& AWidth);
  TColumnEvent OnEndColumnSize;
  TColumnWidthEvent OnUpdateColumnSize;
  TRowEvent OnEndRowSize;

  // ==== moves, scrolling a cell into view, hidden selection, automatic merges
  // Position 0: the cell in the middle; 1: at the bottom (right) edge; 2: at the top (left)
  // edge; other values only bring it into view.
  void ScrollCellInView(int ACol, int ARow, int Position);
  // Moves a display column; the column filters, the group merges, the node texts (they stay in
  // the first scrollable column) and the controls placed in cells follow.
  void MoveColumn(int FromIndex, int ToIndex) override;
  // Moves a row; its modified mark and the controls placed in its cells go with it.
  void MoveRow(int FromIndex, int ToIndex) override;
  // The controls placed in cells, each at its real column (a hidden column's controls hide) and
  // its displayed row.
  TQvControlList* CellControls() const { return cellControls_.get(); }
  // Places the listed controls over their cells (a control whose cell is out of view hides);
  // Rebuild first lists every cell whose property object holds a control. Nothing before the
  // grid has a window.
  virtual void UpdateCellControls(bool Rebuild);
  // The shown cell scroll bar follows its cell after the view moved.
  void PlaceCellScrollBar();
  void PlaceCellControl(TControl& Control, int ACol, int ARow);
  // The control of a cell whose property object went (its row or column removed, the cell
  // cleared) hides and leaves the list.
  void CellControlFreed(TControl& Control) override;
  // Moves Count rows from FromIndex so that they stand before row ToIndex as it stood before
  // the move; texts and the rows' property objects travel together.
  void MoveRowBlock(int FromIndex, int ToIndex, int Count);
  // After a move (by code or by dragging) a synchronised string grid moves the same column or row
  // when SyncGrid's MoveColumn or MoveRow asks for it (never back to the grid that moved first).
  void ColumnMoved(int FromIndex, int ToIndex) override;
  void RowMoved(int FromIndex, int ToIndex) override;
  // Set when a column or row moved with EnhRowColMove (the mouse release reads and clears it).
  bool MovedInGesture = false;
  void HideSelection();
  void RestoreSelection();
  bool IsSelectionHidden() const;
  bool SelectionHidden() const { return selectionHidden_; }
  void SplitAllCells();
  void AutoMergeColumns();
  // Merges the runs of equal, non-empty texts of a column below the fixed rows.
  virtual void MergeColumnCells(int ACol, bool MainMerge);
  virtual void SplitColumnCells(int ACol);
  // Navigation skips fixed cells (SkipFixedCells) or cells it may not edit (SkipReadOnly).
  static bool IsCellSkipped(TQvStringGrid& Grid, int ACol, int ARow);
  int GetNodeIndent(int ARow) override;
  // Modified rows: one mark per real row (ShowModified); hiding a row moves no mark.
  bool GetRowModified(int ARow) const;
  void SetRowModified(int ARow, bool Value);

  // ==== selection lists and row states
  // Disjunct row selection (with MouseActions.DisjunctRowSelect), else rows of the selection
  // rectangle; rows out of range raise EQvGridError. ARow is the real row with
  // MouseActions.RowSelectPersistent, else the displayed row; either way the flag is kept by the
  // real row (RowSelectedFlags), so it stays with its row through hiding, filtering and nodes.
  bool GetRowSelected(int ARow);
  void SetRowSelected(int ARow, bool State);
  void ClearRowSelection();
  bool SyncRowSelection(bool Force);
  // The selection counts as brought into the disjunct rows without selecting any: the next
  // SyncRowSelection selects rows only once the selection left it.
  void MarkRowSelectionSynced() { selectionAnchor_ = Selection(); }
  void SelectRows(int FirstRow, int Count);
  void SelectAllRows() { SelectRows(TBaseGrid::FixedRows(), RowCount() - TBaseGrid::FixedRows()); }
  void ResetSelection();
  int GetSelectedRowCount();
  // The selected rows in the order they were selected, as real rows.
  TIntList* SelectionOrder() const { return selectedRows_.get(); }
  bool LastRowSelectionChanged() const { return lastRowSelectionChanged_; }
  bool GetColSelected(int ACol);
  void SetColSelected(int ACol, bool State);
  void ClearColSelection();
  void SyncColSelection(bool Force);
  // The disabled flags: one per real row, like the modified marks.
  bool GetRowEnabled(int ARow) const;
  void SetRowEnabled(int ARow, bool State);
  bool RowsEnabledChanged = false;
  void RepaintCol(int ACol);
  void RepaintCellRange(const TGridRect& R);
  void GotoCell(int ACol, int ARow) { MoveColRow(ACol, ARow, true, true); }
  void MoveToCell(int ACol, int ARow) {
    SetCurrentRow(ARow);
    SetCurrentCol(ACol);
  }
  void SelectSingleCell(int ACol, int ARow);
  // Shows every hidden column, then moves the columns back to their initial order (the column
  // order list; an empty list is reset to the present order).
  void RestoreColumnOrder();
  TGridRect SelectionAnchor() const { return selectionAnchor_; }
  void SearchFooterShown() {}
  virtual std::string GetColumnCheckTrueText(int) { return CheckTrueText; }
  virtual std::string GetColumnCheckFalseText(int) { return CheckFalseText; }
  // While set, row selection changes fire no OnSelectionChanged.
  bool SuppressSelectionNotify = false;
  TDisjunctSelectEvent OnRowDisjunctSelect;
  TDisjunctSelectedEvent OnRowDisjunctSelected;
  TDisjunctSelectEvent OnColDisjunctSelect;
  TDisjunctSelectedEvent OnColDisjunctSelected;

  // ==== data features (grid_services.h): the object the grid was made with (never null), the
  // footer panel it made (null while none was made) and the node question, answered by it
  TGridDataServices& DataServices() const { return *data_; }
  TWinControl* FooterPanel() const { return footerPanel_; }
  void RepaintFooterPanel();
  // Set by a step that repaints on its own: the next Invalidate only clears it.
  bool SkipNextInvalidate = false;
  // With a visible floating footer (not while loading) the footer panel repaints too.
  void Invalidate() override;
  bool HasNodes() override;

  // ==== in-place editing (grid_editing.h): the editing the grid was made with (never null after
  // construction) and the editing operations its parts call
  TGridEditing* Editing() const { return editing_.get(); }
  bool EditorActive() const;
  void CloseCellEditor();
  void StartCellEdit();
  void EditorDone(int ACol, int ARow);
  void EditorKeyHandback(std::uint16_t Key, TShiftState Shift);
  void SimulateCellClick(int ACol, int ARow, bool Release);
  // Corrects and marks committed texts (not owned).
  TQvStringGridCheck* CellChecker = nullptr;
  TEditCellDoneEvent OnEditCellDone;
  TNotifyEvent OnEditingDone;
  TBeforeEditEvent OnBeforeEdit;
  TCellChangingEvent OnCellChanging;
  TChangingEvent OnColChanging;
  TChangingEvent OnRowChanging;
  TAutoAdvanceEvent OnAutoAdvance;
  TCellsChangedEvent OnCellsChanged;
  // A block of cells changed: the listeners are told, OnCellsChanged fires and the floating
  // footer is calculated again.
  virtual void CellsChanged(const TRect& R);
  // The objects told of every changed block of cells before OnCellsChanged fires (not owned; a
  // listener removes itself before it goes).
  std::vector<IGridCellsListener*>& CellsListeners() { return cellsListeners_; }
  TEditChangeEvent OnEditChange;
  TClipboardEvent OnClipboardCut;
  TClipboardEvent OnClipboardCopy;
  TClipboardEvent OnClipboardPaste;
  TClipboardDoneEvent OnClipboardCutDone;
  TClipboardDoneEvent OnClipboardCopyDone;
  TClipboardBeforePasteEvent OnClipboardBeforePasteCell;
  TClipboardAfterPasteEvent OnClipboardAfterPasteCell;
  TSetEditWideTextEvent OnSetEditWideText;
  // The wide text a wide editor is about to show; the handler may change it.
  TGetEditWideTextEvent OnGetEditWideText;
  TRowEvent OnAutoAddRow;
  TRowEvent OnAutoInsertRow;
  TColumnEvent OnAutoInsertCol;
  TCanInsertRowEvent OnCanDeleteRow;
  TRadioClickEvent OnRadioClick;
  TButtonClickEvent OnRadioButtonClick;
  TRowColEvent OnDblClickCell;
  // The filter edit put off by OnFilterEditUpdate (FilterNow cleared): its column, text and kind.
  TFilterEditUpdateEvent OnFilterEditDone;

  // ==== operations of the grid's interaction features that its window handling calls; those
  // features fill them in (here they change nothing)
  // CM_HINTSHOW: fills the hint record (text, position, maximum width, colour, window kind) for
  // the cell under HintInfo.CursorPos.
  virtual void PrepareCellHint(std::string& HintStr, THintInfo& HintInfo);
  // The base cell whose hint shows, (-2, -2) when none (the mouse cancels the hint when it
  // reaches another cell); the anchor title last used as a hint.
  TPoint HintCell{-2, -2};
  std::string AnchorHintText;
  // The hint text of display cell ACol, ARow under the cursor (client coordinates): the hint
  // cell, the cell's rectangle as the hint's cursor rectangle and the window kind are recorded;
  // returns where the hint goes (client coordinates).
  TPoint CellHintText(int ACol, int ARow, const TPoint& Cursor, std::string& HintStr, THintInfo& HintInfo);
  // Whether the cell's text (real column) is wider or taller than R, measured without the
  // enhanced text size.
  bool CellTextOverflows(int ACol, int ARow, const TRect& R);
  // The title (else the address) of the anchor at P (client coordinates) in an HTML cell (real
  // column); false when no anchor is there.
  bool CellAnchorTitleAt(int ACol, int ARow, const TPoint& P, std::string& Title);
  // Sizes display column ACol to its widest content (only growing with AutoSizeOnlyGrow; column 0
  // of a grid with nodes first gets the room of its deepest node), then Extra pixels more, within
  // MinColWidth .. MaxColWidth.
  virtual void AutoSizeColumn(int ACol, int Extra);
  // The filter row's edit and combo (made with the grid, not at design time) and the end of an
  // open filter-row input: the edit commits when shown, then the combo when shown, unless the
  // edit refused its input.
  TGridTransEdit* FilterRowEdit() const { return filterRowEdit_; }
  TGridTransCombo* FilterRowCombo() const { return filterRowCombo_; }
  void EndFilterEdit();

  // ==== the update counter and the size (string_grid_update.cpp)
  // BeginUpdate counts up and, for a shown grid, stops drawing; EndUpdate counts down (never below
  // 0) and at 0 draws the whole grid again. LockUpdate only counts up; ResetUpdateCount sets 0
  // and paints what was asked to be painted meanwhile. While the count is above 0 the window shows
  // the picture the grid took of itself when the count left 0.
  void BeginUpdate() override;
  void EndUpdate() override;
  // The data-entry interface (data coordinates leave out the fixed cells).
  void SetDataColCount(int Count) override;
  void SetDataRowCount(int Count) override;
  void ClearAll() override;
  int GetDataRowCount() override;
  void SetDataCell(int ACol, int ARow, const std::string& Text) override;
  void SetDataColumnHeader(int ACol, const std::string& Text) override;
  void LockUpdate() {
    if (UpdateCount == 0) KeepShownPicture();
    ++UpdateCount;
  }
  void ResetUpdateCount() {
    UpdateCount = 0;
    PaintOwed();
  }
  // Gives every column a width proportional to NewWidth from the remembered widths
  // (ColumnProportions); nothing when there are none or they add up to 0.
  void SynchColumnWidths(int NewWidth);

  // ==== event hooks of editing and keys, display text
  // The text an edit-with-button editor shows after its button: OnEllipsClick's answer for the
  // current cell (real column), else the text unchanged.
  virtual std::string DoEllipsClick(const std::string& Text);
  // The unit edit's unit changed: OnUnitChanged for the current cell.
  virtual void DoUnitChanged(const std::string& NewUnit);
  virtual void DoClickCell(int ACol, int ARow);
  virtual void DoClickSort(int ACol);
  virtual void DoCheckBoxClick(int ACol, int ARow, bool State);
  virtual void DoClipboardPasteDone(TGridRect CellRect);
  virtual void DoGetEditorProp(int ACol, int ARow, TEditLink* AEditLink);
  virtual void DoPrintGetPageNum(int PageNum, int PageColNum, std::string& PageNumString);
  virtual bool DoColumnSize(int ACol) { return ColumnSizeAllowed(ACol); }
  virtual bool DoCanShowFixedDropDown(int ACol);
  virtual void DoProgressColor(int ACol, int ARow, TColor& ColorFG, TColor& ColorBK,
                               TColor& TextColorFG, TColor& TextColorBK);
  // Button: the hover button whose Tag is its item's index.
  virtual void DoHoverButtonClick(TControl* Button);
  virtual void DoSelectionChanged(int ALeft, int ATop, int ARight, int ABottom);
  virtual void DoDragBegin();
  virtual void DoDragEnd();
  virtual void ColumnChanged(int ACol) { CalcFooterColumn(ACol); }
  virtual void AllColumnsChanged() { CalcFooterColumn(-1); }
  virtual bool SelectionVisible();
  virtual void GoToFirstRow() { SetCurrentRow(TBaseGrid::FixedRows()); }
  virtual void RefreshGrid() { Invalidate(); }
  virtual void DisableEditing() { SetOptions(Options() & ~goEditing); }
  virtual bool GetDesigning(bool& Designing);
  virtual void SuspendRowHeightsChanged() { rowHeightsSuspended_ = true; }
  virtual void ResumeRowHeightsChanged() { rowHeightsSuspended_ = false; }
  virtual bool TabAdvanceAllowed() { return true; }
  virtual bool WantsTabFromEditor();
  // Inserts an empty row at displayed row ARow (through the data features; node-aware in a grid
  // with nodes, whose operations take the row's real number).
  virtual void InsertRowAt(int ARow);
  // Removes displayed row ARow with its in-cell controls; the only data row of a grid without
  // FixedRowAlways is emptied instead (node-aware in a grid with nodes); then OnAutoDeleteRow.
  virtual void DeleteRowAt(int ARow);
  bool HasCellBorderEvent() override { return static_cast<bool>(OnGetCellBorder); }
  // Hooks without a body here, there for descendants.
  virtual void SelectAllHook(const TGridRect&) {}
  virtual void EditorKeyDownHook(std::uint16_t&, TShiftState) {}
  virtual void EditorWMKeyDownHook(TMessage&) {}
  // The editor's text, its caret's client position and index after a key; (-1, -1) and -1 when
  // the editor lost the focus.
  virtual void EditorCaretHook(const std::string&, TPoint, int) {}
  // Told whether the editor's text is a formula (begins with "="); false when it lost the focus.
  virtual void EditorFormulaHook(bool) {}
  virtual void FloatingFooterVisibilityHook() {}
  virtual void WheelActionChanged() {}
  virtual void NavigationChanged() {}
  virtual void ColumnHeadersChanging() {}
  virtual void F2Hook() {}
  // Links wrapped as anchors (URLShowInText) and group counts after node rows' texts.
  void GetDisplText(int ACol, int ARow, std::string& Value) override;
  // Node rows: the rows a node spans and those added to it later (none without nodes; answered by
  // the grid's data features).
  virtual int GetNodeSpan(int ARow);
  virtual int GetNodeAddedRowCount(int ARow, int ACol);
  // The editor of a fixed cell (display column), or with AsFilterEdit the filter-row editor of
  // the column: after OnCanEditCell and OnFixedEdit the header edit (FilterRowEdit) or the header
  // combo (FilterRowCombo, with FixedComboValues) shows over the cell and takes the focus. An
  // open filter-row edit is committed first.
  virtual void ShowFixedCellEditor(int ACol, int ARow, bool AsFilterEdit);
  // The fixed cell the header editor edits last (display column); (-1,-1) before any.
  TPoint FixedEditCell() const { return fixedEditCell_; }
  // Opens the editor of an in-cell control over its rectangle (cell text, control type, ID,
  // value, rectangle, display column, real column, row): the control edit for EDIT, PASSWORD
  // (shown as "*") and MASK (its PROP as the mask), the control combo (filled by
  // OnControlComboList) for COMBO; other types open nothing.
  virtual void ShowCellControlEditor(const std::string& CellText, const std::string& CtrlType,
                                     const std::string& CtrlID, const std::string& CtrlValue, const TRect& CtrlRect,
                                     int ACol, int ARealCol, int ARow);
  // Closes an open control editor: its text becomes the control's VALUE in the cell, then
  // OnControlEditDone. Nothing while none is open.
  void DoneCellControlEditor();
  // The control combo's change: OnControlComboSelect with the selected item.
  void CellControlComboSelect();
  bool CellControlEditorOpen() const { return controlEditorOpen_; }

  TRowColClickEvent OnClickCell;
  TColClickEvent OnClickSort;
  TCheckBoxChangeEvent OnCheckBoxClick;
  TClipboardDoneEvent OnClipboardPasteDone;
  TGetEditorPropEvent OnGetEditorProp;
  // The internal handlers the grid drop-down sets.
  std::function<void(int ACol, int ARow)> EditorPropHook;
  std::function<void()> DragBeginHook;
  std::function<void()> DragEndHook;
  TPrintPageNumEvent OnPrintGetPageNum;
  TCanShowFixedDropDownEvent OnCanShowFixedDropDown;
  TProgressColorEvent OnProgressColor;
  THoverButtonClickEvent OnHoverButtonClick;
  TSelectionChangedEvent OnSelectionChanged;
  TCellValidateEvent OnCellValidate;
  TCellValidateWideEvent OnCellValidateWide;
  TAutoDeleteRowEvent OnAutoDeleteRow;
  // The row the hover buttons belong to.
  int HoverButtonRow = -1;
  bool SelectionChangePending = false;
  bool RowHeightsSuspended() const { return rowHeightsSuspended_; }

  // ==== painting: colours and layers (grid_paint*.cpp), alignment and number formats
  // (grid_format.cpp), edit texts and cell accessors (grid_cell_access.cpp)
  TFormatType FormatType() const { return formatType_; }
  void SetFormatType(TFormatType Value);
  const TGridLookColors& LookColors() const { return lookColors_; }
  void SetFixedGradientColors(const TFixedCellColors& C) override;
  void SetFixedHoverColors(const TFixedCellColors& C) override;
  void SetFixedDownColors(const TFixedCellColors& C) override;
  // Looks and colour styles (grid_looks.cpp).
  void SetLook(TGridLook Value);
  static void GetLookName(TGridLook ALook, std::string& Name);
  virtual void ApplyStyleColors(DERIRerur Style, TColor AppColor);
  virtual void ApplyStyleColorsDefault(DERIRerur Style);
  void ApplyUIStyle(DERIRerur Style, TColor AppColor);
  void SetUIStyle(DERIRerur Style);
  // The metro colours a form styler passes (positions 1..15 at 0..14), and the detected system
  // style followed when it changes.
  // Each drop-down editor made so far takes the style.
  void SetEditorsUIStyle(DERIRerur Style);
  void ApplyMetroStyle(const TMetroColors& Colors);
  // The in-place date picker (made on first use by the registered editing; none without it), as
  // the style code restyles it.
  TWinControl* GetDatePickerControl();
  void FollowSystemStyle();
  bool MetroInUse() const { return metroInUse_; }
  const TMetroColors& MetroColors() const { return metroColors_; }
  // The button colours the custom (metro) button look paints with: the metro record as it
  // stands (fill, border and text of the normal, hot, pressed and disabled states).
  TButtonColors MetroButtonColors() const;
  // The button cell under the mouse (display column), painted hot; (-1, -1) for none.
  TPoint HoverButtonCell{-1, -1};
  void ApplyStyle(DERIRerur Style) override;
  void ApplyStyleWithAppColor(DERIRerur Style, TColor AppColor) override;
  void SetAppColor(TColor AppColor) override;
  void ApplyMetroColors(const TMetroColors& Colors) override;
  // Points added to every cell font (zooming); 0 by default, -20 .. 20 through Zoom.
  int ZoomStep = 0;
  // Zooms by Step more: every column and row wider than 0 that stays so grows by Step (scaled)
  // pixels and the fonts by Step points; a step leaving -20 .. 20 does nothing.
  void Zoom(int Step);
  // Back to no zoom.
  void ResetZoom() { Zoom(-ZoomStep); }
  // The form's scale changed by M / D: the base scaling, then ScaleFactor anew from the canvas's
  // resolution, told to OnChangeScale.
  void ChangeScale(int M, int D) override;
  // ==== sizing to content and text layout (grid_autosize.cpp)
  // Counted once, the text margin stands on one side of a cell only.
  bool MarginsCountedOnce = false;
  // Limits of rows sized to their content (0: none); DefaultRowHeight and 0 after loading.
  int MinRowHeight = 0;
  int MaxRowHeight = 0;
  // AutoSizeColumn and AutoSizeRow never make a column or row smaller.
  bool AutoSizeOnlyGrow = false;
  int GetTextMarginWidth() const;
  int GetTextMarginHeight() const;
  // The width column ACol needs for what its measured rows (ColumnSize.Rows) show, through
  // OnUpdateColumnSize and within the limits; OnlyGrow never narrows it.
  void AutoSizeColToContent(int ACol, bool OnlyGrow);
  // The height row ARow needs for its cells' texts and graphics, within the limits; with
  // SizeWhileTyping.Height a growth that pushes rows out of view restarts the editor at the end.
  void AutoSizeRowToContent(int ARow, bool OnlyGrow, int Extra);
  // To its content (only growing with AutoSizeOnlyGrow), then Extra pixels more.
  void AutoSizeRow(int ARow, int Extra);
  // The height of Lines text lines in the row's font, plus Extra.
  void SizeRowToLines(int ARow, int Lines, int Extra);
  // 1, or with Multilinecells the most lines a shown cell of the row holds.
  int MaxCellLines(int ARow);
  // Where rotated text starts in R (shrunk by 2 on every side) for its alignment; Size is the
  // text's extent in the canvas font.
  void GetRotatedTextRect(TRect& R, TSize& Size, int Angle, const std::string& Text, TAlignment HAlign,
                          TVAlignment VAlign);
  // Keeps the column widths and the width they share for proportional sizing (after loading).
  void SaveColumnProportions();
  int ColumnProportionsWidth() const { return columnProportionsWidth_; }
  // Set while a zoom re-sizes the columns and rows, and while it sizes the rows.
  bool Zooming() const { return zooming_; }
  bool RowsResizing() const { return rowsResizing_; }
  // Grows a cell font by the zoom step; a size that would become 0 becomes 1.
  void ApplyZoomStep(TFont& AFont) const;

  void GetCellAlignment(int ACol, int ARow, TAlignment& HAlign, TVAlignment& VAlign);
  virtual void GetFormattedCellText(int ACol, int ARow, std::string& Text);
  virtual void GetRawCellText(int ACol, int ARow, std::string& Text);
  virtual void GetFormulaDisplayText(int ACol, int ARow, std::string& Text);
  void GetCellColors(int ACol, int ARow, TCellGradientDirection& Direction, bool& WordWrap,
                     TVAlignment& VAlign, TAlignment& HAlign, TFont& AFont, TColor& ColorMirrorTo,
                     TColor& ColorMirror, TColor& ColorTo, TBrush& ABrush, bool ColIsDisplay,
                     bool ApplyDisjunct, bool Printing, TGridDrawState& AState) override;
  void GetCellDrawStyle(int ACol, int ARow, TCellGradientDirection& Direction, bool& WordWrap,
                        TVAlignment& VAlign, TAlignment& HAlign, TColor& ColorMirrorTo, TColor& ColorMirror,
                        TColor& ColorTo, TBrush& ABrush, TFont& AFont) override;
  void ApplyCellFont(int ACol, int ARow, TBrush& ABrush, TFont& AFont, TGridDrawState AState);
  void DrawCellContent(TCanvas& ACanvas, int ACol, int ARow, const TRect& ARect,
                       TGridDrawState AState) override;
  TCellGraphic* GetCellGraphicLayout(int ACol, int ARow, TCellVAlign& VAlign, TCellHAlign& HAlign,
                                     bool& TextFlag, int& Height, int& Width);
  void DrawCheck(TCanvas& ACanvas, const TRect& R, bool Checked, TCheckBoxState TriState, bool IsTriState,
                 TControlStyle Style, bool Grayed, bool Enabled);
  void DrawRadio(TCanvas& ACanvas, const TRect& R, bool Reverse, double Scale, TControlStyle Style, int ARow,
                 int ACol, bool Selected, const TStrings* Items, bool Disabled, bool Horizontal, int Index,
                 int Count);
  // Value limited to 0..100 (rounded).
  static int ClampPercent(double Value);
  // The sort mark of a column centred at (X, Y): a triangle or glyph by the sort direction, or
  // with IndexShow the column's place in the sort index list.
  void DrawSortIndicator(TCanvas& ACanvas, int ACol, int Y, int X);
  // The filled percentage of an XP progress bar: the value held within the range; an empty
  // range fills nothing.
  static int XPProgressPercent(int Value, int Minimum, int Maximum);
  static TColor MixColors(TColor Color1, TColor Color2, int Percent);
  static TColor GetSelectionMixColor(TColor Selection, TColor Cell, bool Mixer, int Factor);

  std::string GetCurrentCellText();
  void SetCurrentCellText(const std::string& Value);
  std::string GetCurrentCellDisplayText();
  std::string GetStoredCellText(int ACol, int ARow) { return GetPlainCell(ACol, ARow); }
  void SetCurrentEditText(const std::string& Value);
  std::string GetPlainCellText(int ACol, int ARow);
  bool HasCellControls(int ACol, int ARow);
  TColor GetCellColor(int ACol, int ARow);
  void SetCellColor(int ACol, int ARow, TColor Value);
  void SetCellColorTo(int ACol, int ARow, TColor Value);
  void SetCellFontColor(int ACol, int ARow, TColor Value);
  TControl* GetCellControl(int ACol, int ARow);
  void SetRowColor(int ARow, TColor Value);
  void SetRowColorTo(int ARow, TColor Value);
  void SetRowFontColor(int ARow, TColor Value);
  int GetColCountWithHidden() const { return ColCount() + colStates_.HiddenCount(); }
  int GetRowCountWithHidden() const { return RowCount() + HiddenRowCount(); }
  int GetLastRowIndex() const { return RowCount() - 1; }
  // A cell without graphic and comment.
  bool IsPlainCell(int ACol, int ARow) const;
  void RepaintRow(int ARow);

  TGridGradientEvent OnGetCellGradient;
  TGridBorderPropEvent OnGetCellBorderProp;
  TCustomCellDrawEvent OnCustomCellBkgDraw;
  TCustomCellDrawEvent OnCustomCellDraw;
  TNotifyEvent OnPainted;
  // Fixed cells under the mouse: whether a cell shows hovering, and the state the mouse
  // handling keeps for painting (the hovered display cell, a pressed header and its drop-down
  // part, the column being moved; -1 when none).
  virtual bool IsFixedHoverCell(int ACol, int ARow);
  TIsFixedCellEvent OnIsFixedHoverCell;
  TPoint FixedHoverPos{-1, -1};
  // A range selection by the mouse is under way (set by the mouse handling).
  bool MouseRangeSelecting = false;
  // The border under the mouse as the mouse handling found it, for the grid's cursor: 1 a column
  // border, 2 a row border, 3 and 5 the selection resizer, 0 none. A column or row border being
  // dragged, and a cursor change the mouse handling makes itself (it keeps the sizing state).
  int MouseSizingState = 0;
  bool ColumnSizingDrag = false;
  bool RowSizingDrag = false;
  // The grid's own cursor: shown and remembered, so that the mouse handling comes back to it
  // after it showed a sizing, link or hover cursor (those go through TControl::SetCursor).
  void SetCursor(TCursor Value);
  TCursor RememberedCursor() const { return loadedCursor_; }
  bool OwnCursorChange = false;
  // A selection fill and a wheel turn under way (the mouse handling); both are cleared when the
  // window is made and after loading (ResetStateFlags).
  bool SelectionFilling = false;
  bool WheelTurning = false;
  void ResetStateFlags();
  // Set when an edit link's pop-up closed: the next WM_SETFOCUS passes untouched.
  bool EditLinkFocusMark = false;
  // The vertical drawing flag (DT_TOP, DT_VCENTER, DT_BOTTOM) of the last plain text painted,
  // for the in-place editor to place its text alike.
  unsigned LastTextVAlignFlags = 0;
  bool FixedCellPressed = false;
  // The fixed cell held down with FixedAsButtons (display column, row); (-1,-1) when none.
  TPoint FixedButtonCell{-1, -1};
  bool FixedDropDownPressed = false;
  int MovingColumn = -1;
  TBorderStyle BorderStyle = bsSingle;
  // The dotted line of a dragged column (X) or row (Y) border, inverted over the picture: the
  // same call again takes it away.
  void DrawColSizingLine(int X);
  void DrawRowSizingLine(int Y);
  // The focus helper's frame around a cell rectangle (client coordinates), following the
  // current cell, and hidden.
  void ShowFocusHelper(const TRect& R);
  void MoveFocusHelper();
  void HideFocusHelper();
  // Made by the constructor outside design time; null at design time.
  TGridFocusWindow* FocusWindow() const { return focusWindow_; }
  // The two bars of scroll-bar cells (one painted into the cells, one laid over the cell under
  // the mouse); made by the constructor outside design time, null at design time.
  TScrollBar* CellPaintBar() const { return cellPaintBar_; }
  TScrollBar* CellHoverBar() const { return cellHoverBar_; }
  // The nine filter-type glyphs (by TFilterType) of the filter row and its menu.
  TCustomImageList* SortIndicatorGlyphs() const { return sortIndicatorGlyphs_; }
  // The quick configuration panel at design time (grid_design_panel.cpp): painted after the
  // cells; the entry at a point (1 editing, 2 column numbers, 3 look, 4 close, -1 none); a click
  // on an entry; the designer's hit test (hover; 1 when the click is the panel's).
  virtual void PaintDesignHelper();
  int DesignHelperHitTest(int X, int Y);
  virtual void DesignHelperClick(int X, int Y);
  int DesignHitTest(int X, int Y);
  int DesignHelperHover() const { return designHover_; }
  // The look menu of the panel: the looks with their command ids, the current one checked.
  TPopupMenu* DesignLookMenu();
  // Runs after the panel toggled editing; nothing here.
  virtual void DesignEditingToggled() {}
  // Balloon tool tips: the title, text and icon of a cell's balloon as the balloon shows them.
  // Sender: who fires OnCellBalloon (the grid when nullptr; the footer panel for its cells).
  void BalloonContent(int ACol, int ARow, std::string& Title, std::string& Text, int& Icon,
                      TObject* Sender = nullptr);
  // Answers a balloon window's text request for a cell (real column; -1 for none) with its
  // balloon, kept in Title and Text until the next request, and sends the window the balloon's
  // width, colours, title and icon.
  void AnswerBalloonRequest(TNMHdr& Request, int ACol, int ARow, TObject* Sender, std::string& Title,
                            std::string& Text);
  TGridBalloonEvent OnCellBalloon;
  // The balloon tool tip: made once (not at design time) while Balloon.Enable is on, freed when
  // it goes off, with the grid's window and with the grid.
  void InitBalloon();
  void DoneBalloon();
  // Balloon.Enable changed (not while loading): the window is made or freed.
  void BalloonEnableChanged(TObject* Sender);
  void CreateBalloonWindow();
  void DestroyBalloonWindow();
  // The tool covering the client area, its text asked for when it shows; Icon 0..3, else none.
  void AddBalloonTool(int Icon, const std::string& Title);
  // The Balloon delays (those not -1) and transparency given to a balloon window.
  void ApplyBalloonSettings(HWND Window);
  TGridBalloonWindow* BalloonWindow() const { return balloonWindow_.get(); }
  // A grid that comes back to a parent after its window went makes its balloon again.
  void SetParent(TWinControl* AParent) override;
  // The mouse at client X, Y over display cell ACol, ARow (-1 outside the cells) with a balloon
  // window: the balloon of another cell goes, and the window hears of the move.
  void BalloonMouseMove(int X, int Y, int ACol, int ARow);
  // The base cell of the last balloon text request, (-2, -2) when none.
  TPoint BalloonCell() const { return balloonCell_; }
  // Rich-text cells: a cell loaded into a rich edit, a rich edit's content as RTF (without NUL
  // characters), and a rich cell painted into a rectangle.
  void CellToRichEdit(int ACol, int ARow, TRichEdit* RichEdit);
  std::string RichEditToString(TRichEdit* RichEdit);
  // The hidden rich edit through which rich-text cells are read, measured and painted.
  TRichEdit* RichCellEdit();
  void DrawRichTextCell(int ACol, int ARow, const TRect& R, TCanvas& ACanvas, TGridDrawState AState);
  // The size the cell's text needs as painting would draw it (ButtonRoom: 17 pixels less room;
  // WordWrapped: wrapped in the room there is; Unbounded: no width limit).
  void MeasureCellText(int ADisplCol, int ARealCol, TSize& Size, bool ButtonRoom, bool WordWrapped,
                       bool Unbounded, int ARow);
  void GetCellTextExtent(int ACol, int ARow, TSize& Size, bool ButtonRoom, bool WordWrapped);
  // A scroll-bar cell sized from its text (display column) scrolls over the text's height, a
  // row's height at a time.
  void SizeRowToCell(int ACol, int ARow) override;

  // ==== dimensions and values: events
  TRowCountChangeEvent OnRowCountChange;
  TRowChangedEvent OnRowUpdate;
  TColumnSizeEvent OnColumnSize;
  std::function<void(TObject* Sender, int ARow, bool& Allow)> OnRowSize;
  TCalcFooterValueEvent OnFooterCalc;
  TNotifyEvent OnClick;

  // ==== events that the mouse handling and the data features fire
  // Links and anchors of HTML cells.
  std::function<void(TObject* Sender, int ARow, int ACol, const std::string& Anchor, bool& AutoHandle)>
      OnAnchorClick;
  std::function<void(TObject* Sender, int ARow, int ACol, const std::string& Anchor)> OnAnchorEnter;
  std::function<void(TObject* Sender, int ARow, int ACol, const std::string& Anchor)> OnAnchorExit;
  std::function<void(TObject* Sender, int ARow, int ACol, std::string& Anchor)> OnAnchorHint;
  // Nodes (ARowReal: the row counting hidden rows).
  std::function<void(TObject* Sender, int ARow, int ARowReal, bool& Allow)> OnBeforeExpandNode;
  std::function<void(TObject* Sender, int ARow, int ARowReal, bool& Allow)> OnBeforeContractNode;
  std::function<void(TObject* Sender, int ARow, int ARowReal)> OnExpandNode;
  std::function<void(TObject* Sender, int ARow, int ARowReal)> OnContractNode;
  // Clicks, drags, moves and sizing by the mouse.
  std::function<void(TObject* Sender, int ARow, int ACol, bool& Allow)> OnCanClickCell;
  std::function<void(TObject* Sender, int FromRow, bool& Allow)> OnCanDisjunctRowSelectDrag;
  std::function<void(TObject* Sender, int ACol, int ARow, bool State)> OnCheckBoxMouseUp;
  std::function<void(TObject* Sender, int ACol, int ARow, int AIdx)> OnRadioMouseUp;
  std::function<void(TObject* Sender, int ACol, bool& Allow)> OnColumnMove;
  std::function<void(TObject* Sender, int ACol, bool& Allow)> OnColumnMoving;
  std::function<void(TObject* Sender, int ARow, bool& Allow)> OnRowMove;
  std::function<void(TObject* Sender, int ARow, bool& Allow)> OnRowMoving;
  std::function<void(TObject* Sender, int ACol, int ColumnSize)> OnColumnSizing;
  std::function<void(TObject* Sender, int ARow, int RowSize)> OnRowSizing;
  std::function<void(TObject* Sender, const TGridRect& OrigSelection, const TGridRect& NewSelection)>
      OnSelectionResize;
  std::function<void(TObject* Sender, const TGridRect& OrigSelection, const TGridRect& NewSelection)>
      OnSelectionResized;
  std::function<void(TObject* Sender, int ACol, int ARow, TPopupMenu*& AMenu, bool& KeepFixedCellHighlighted)>
      OnFixedDropDownClick;
  // The scale factor was computed again.
  std::function<void(TObject* Sender, float NewScale)> OnChangeScale;
  // In-cell HTML controls (CtrlID, CtrlType and CtrlVal as the CONTROL tag has them).
  std::function<void(TObject* Sender, int ARow, int ACol, const std::string& CtrlID, const std::string& CtrlType,
                     const std::string& CtrlVal)>
      OnControlClick;
  std::function<void(TObject* Sender, int ARow, int ACol, const std::string& CtrlID, const std::string& CtrlType,
                     const std::string& CtrlVal, TStringList* Values, bool& Edit, int& DropCount)>
      OnControlComboList;
  std::function<void(TObject* Sender, int ARow, int ACol, int ItemIndex, const std::string& CtrlID,
                     const std::string& CtrlValue)>
      OnControlComboSelect;
  std::function<void(TObject* Sender, int ARow, int ACol, const std::string& CtrlID, const std::string& CtrlType,
                     const std::string& CtrlVal)>
      OnControlEditDone;
  // OLE drags started from the grid.
  std::function<void(TObject* Sender, int ARow, int ACol, const std::string& Data, bool& Allow)> OnOleDrag;
  std::function<void(TObject* Sender, int ARow, int ACol)> OnOleDragStart;
  std::function<void(TObject* Sender, int OLEEffect)> OnOleDragStop;
  // Clipboard pastes of wide values.
  std::function<void(TObject* Sender, int ACol, int ARow, std::u16string& Value, bool& Allow)>
      OnClipboardBeforePasteWideCell;
  std::function<void(TObject* Sender, int ACol, int ARow, const std::u16string& Value)>
      OnClipboardAfterPasteWideCell;
  // Sorting and filtering.
  std::function<void(TObject* Sender, const std::string& str1, const std::string& str2, int& Res)> OnCustomCompare;
  std::function<void(TObject* Sender, int ACol, int Row1, int Row2, int& Res)> OnRawCompare;
  std::function<void(TObject* Sender, int ARow, bool& AcceptRow)> OnCustomFilter;
  std::function<void(TObject* Sender, int Column, int ItemIndex, const std::string& FriendlyName,
                     std::string& FilterCondition)>
      OnFilterSelect;
  std::function<void(TObject* Sender, int Column, int ItemIndex, const std::string& FriendlyName,
                     std::string& FilterCondition, TCheckListBox* CheckList)>
      OnFilterCheck;
  std::function<void(TObject* Sender, int Column, int ItemIndex, bool State, TCheckListBox* CheckList)>
      OnFilterCheckClick;
  std::function<void(TObject* Sender, int Column, int ItemIndex, bool State, TCheckListBox* CheckList)>
      OnFilterCheckMouseDown;
  std::function<void(TObject* Sender, int ACol, int AIndex, bool& DoShow)> OnShowFilterEdit;
  std::function<void(TObject* Sender, std::int16_t Progress)> OnFilterProgress;
  std::function<void(TObject* Sender, std::int16_t Progress)> OnFileProgress;
  // Search footer.
  std::function<void(TObject* Sender, const std::string& Value, bool& DefaultSearch)> OnSearchEditChange;
  TNotifyEvent OnSearchFooterClose;
  // Floating footer (Sender of OnFooterPaint: the footer panel).
  TNotifyEvent OnCreatedFloatingFooter;
  std::function<void(TObject* Sender, int AColumn, TCanvas* Canvas, const TRect& ARect)> OnFooterPaint;

  // ==== component references and switches of the mouse handling
  // The menu a fixed cell's drop-down button opens, the tool bar shown over cells and when.
  TPopupMenu* FixedDropDownMenu() const { return fixedDropDownMenu_; }
  void SetFixedDropDownMenu(TPopupMenu* Value);
  TComponent* PopupToolBar() const { return popupToolBar_; }
  void SetPopupToolBar(TComponent* Value);
  TPopupToolBarMode PopupToolBarMode = tbNone;
  // The grid follows its form's size: anchored on all four sides from the first change on.
  bool SizeWithForm() const { return sizeWithForm_; }
  void SetSizeWithForm(bool Value);

protected:
  // Scrolls while something is dragged near the edges (grid_scroll.cpp).
  void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
  void Paint() override;
  // The grid paints through a picture of its own that it keeps (double buffered whether or not
  // DoubleBuffered is set); while the update counter is above 0 drawing is suspended and a paint
  // shows that picture, what the grid showed last.
  bool KeepsPicture() const override { return true; }
  // After the visible area moved: the fixed background picture's cells repaint, an open editor
  // that does not scroll along is committed, the flat scroll bars, footer and in-cell controls
  // follow, a synchronised grid scrolls along, the focus frame moves and with
  // Navigation.MoveRowOnScroll the current row follows the view.
  void TopLeftChanged() override;
  bool PaintHeld() const override { return UpdateCount > 0; }
  // The cells move on the screen as they are when the view scrolls (inside the grid's own border)
  // unless the grid paints more than its cells over them: footers, a background picture or
  // gradient, sizing lines, the selection rectangle, right-to-left mirroring, the design helper
  // or what OnPainted draws.
  bool ScrollsByCopy(TRect& Area) const override;
  void PaintBorder();
  bool PaintsBorder() const;
  // The background picture or gradient right of the last column and below the last row.
  void PaintEmptyArea();
  void WndProc(TMessage& Message) override;
  // WM_NOTIFY: the balloon window's text requests.
  void WMNotify(TMessage& Message);
  // WM_GETDLGCODE: the framework's keys, the characters too when Navigation.AutoGotoWhenSorted is
  // on or goEditing off, and Tab not while Ctrl is held (with goTabs).
  void WMGetDlgCode(TMessage& Message);
  // The last row changed while it shows the floating footer: the footer panel is repainted.
  void LastRowChanged() override;
  void DrawSizingLine(TGridState State, int Pos, bool Visible) override;
  void DoEnter() override;
  void DoExit() override;
  // The editing hooks, handed to Editing().
  bool SelectCell(int ACol, int ARow) override;
  bool CanEditShow() override;
  TInplaceEdit* CreateEditor() override;
  int GetEditLimit() override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyUp(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void Click() override;
  void DblClick() override;
  // The right button's press goes to the editing (RightButtonDown).
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // The mouse-up step goes to the editing (MouseUp).
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // The control-level wheel steps go to the editing (MouseWheelStep).
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  std::string GetEditText(int ACol, int ARow) override;
  void SetEditText(int ACol, int ARow, const std::string& Value) override;
  void ColWidthsChanged() override;

  void CreateWnd() override;
  // The window goes: outside design time the balloon goes with it.
  void DestroyWnd() override;
  void Resize() override;
  // A shown floating footer's panel repaints in the new colour.
  void ColorChanged() override;
  // Puts a shown search panel along the grid's bottom, above a horizontal scroll bar.
  void PlaceSearchFooter();
  // The steps of UpdateSearchFooter: the footer's colours, captions, hints and font onto the
  // panel; the buttons' look by the control style; which parts show; their places and heights.
  void TransferSearchFooterSettings();
  void SetSearchFooterButtonLook();
  void ShowSearchFooterParts();
  void LayOutSearchFooterParts();
  // Whether an owner fits the columns to the grid's width itself (a grid drop-down sizing its
  // grid's columns to the pop-up), so that wider columns leave no room for a horizontal bar.
  virtual bool ColumnsFittedByOwner() const { return false; }
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void RowHeightsChanged() override;
  void WMCancelMode(TMessage& Message) override;
  // Notes which column or row the user starts to size, and its size then.
  void CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos,
                       int& SizingOfs) override;
  void VetoSizingState(int X, int Y, TGridState& State);
  void ReleaseCellObjects(int ALeft, int ATop, int ARight, int ABottom) override;
  void ResizeCellStore(int Cols, int Rows) override;
  // Columns move in the store by their real indices; hidden columns keep their neighbours.
  void MoveCellContents(bool Columns, int FromIndex, int ToIndex) override;

private:
  int selectionColorMixerFactor_ = 50;
  friend class TGridEditing;
  // The cells a background picture shown fixed at its place covers, the view shifted by (DCol,
  // DRow) cells; none without such a picture.
  std::optional<TGridRect> FixedBackgroundCells(int DCol, int DRow);
  void RepaintBackgroundAfterScroll(const std::optional<TGridRect>& CoveredBefore);
  void ScrollSyncGrid();
  void FollowScrollWithCurrentRow();
  void ShowHeaderCombo(const TRect& R, int ACol, int ARow, TGridFixedCellEditor Kind);
  void ShowHeaderEdit(const TRect& R, int ACol, int ARow, bool AsFilterEdit);
  int prevLeftCol_ = 0;
  int prevTopRow_ = 0;
  bool followingScroll_ = false;
  TPoint fixedEditCell_{-1, -1};
  // The grid's own handling under the editing hooks.
  void OwnWndProc(TMessage& Message);
  void OwnDoEnter();
  void OwnDoExit();
  std::unique_ptr<TGridEditing> editing_;
  std::unique_ptr<TGridDataServices> data_;
  TWinControl* footerPanel_ = nullptr;  // owned as a component
  // The steps of destruction that hand the cells back to the data features (grid_life).
  void ReleaseForDestruction();
  // Keeps the panel the data features make for the floating footer: bottom-aligned, no height.
  void MakeFooterPanel();
  // With AutoThemeAdapt the window hears of theme changes through the process's notifier.
  void RegisterWithThemeNotifier();
  void UnregisterFromThemeNotifier();
  HWND themeHandle_ = 0;
  bool movingForPartner_ = false;
  // What follows a moved column (the column filters, real columns) or row (its modified mark, the
  // property objects' rows).
  void ColumnContentsMoved(int RealFrom, int RealTo);
  void MoveHiddenRowTexts(int RealFrom, int RealTo);
  void MoveSortIndexColumn(int RealFrom, int RealTo);
  void ShiftColumnState(int At, int Count);
  // The real indexes of the column move in progress (-1: none, or no column hidden).
  int movedRealFrom_ = -1;
  int movedRealTo_ = -1;
  // The steps of MoveColumn and MoveRow around the engine's move.
  void KeepNodeTextsInFirstColumn(int FromIndex, int ToIndex);
  void KeepSummaryMarksInColumnZero(int FromIndex, int ToIndex);
  void ShiftCellControls(bool Columns, int FromIndex, int ToIndex);
public:
  // The real columns of the controls in cells, listed and kept by hidden rows, become Map's
  // answers; a control whose column Map answers -1 for went with its column (hidden, unlisted).
  void MapCellControlColumns(const std::function<int(int)>& Map);
private:
  // The change notices of the header lists, the merge-columns list and the sort index list.
  void ColumnHeadersChanged();
  void RowHeadersChanged();
  void MergeColumnsChanged();
  void SortIndexChanged();
  friend void ResetGridColumnOrder(TBaseGrid& Grid);
  // A row move over displayed rows whose run holds a contracted node: each displayed row of the
  // run with the rows folded into it is one unit (real rows Starts[k]..Ends[k]); Starts is empty
  // when no row of the run folds any, and the displayed rows alone rotate over their real rows.
  struct TRowMoveUnits {
    std::vector<int> Starts, Ends;
  };
  TRowMoveUnits RowMoveUnits(int FromIndex, int ToIndex);
  void RowContentsMoved(int FromIndex, int ToIndex, const TRowMoveUnits& Units);
  // One displayed row through the engine's move, its cell controls along.
  void MoveOneRow(int FromIndex, int ToIndex);
  // Under ftSuppress: the displayed rows of the outermost contracted block that holds ARow (the
  // node's row and its rows of height 0), or ARow alone.
  std::pair<int, int> SuppressedUnit(int ARow);
  void MoveSuppressedUnit(int FromIndex, int ToIndex);
  void MoveFoldedUnits(const TRowMoveUnits& Units, bool Down);
  void RenumberHiddenRows(int FirstReal, const std::vector<int>& NewReal);
  std::unique_ptr<TGridBalloonWindow> balloonWindow_;
  void MovePartner(bool Columns, int FromIndex, int ToIndex);
  TThemeNotifier* themeNotifier_ = nullptr;
  bool themePending_ = false;
  std::vector<IGridCellsListener*> cellsListeners_;
  // Hands the current row or column on to the synchronised grid, its click handler detached.
  void SyncPartner(bool Rows);

  void WireSettings();

  // The painting steps of DrawCellContent (grid_paint.cpp, grid_paint_text.cpp,
  // grid_paint_graphic.cpp) and their shared state.
  struct TCellPaint;
  void DrawCellText(TCellPaint& P);
  struct TTextPaint;  // the text layer's steps
  void DrawCellBorders(TCanvas& ACanvas, int ACol, int ARow, TRect R);
  void DrawCellGraphic(TCellPaint& P);
  struct TGraphicPaint;  // the graphic's placement and its painter per cell kind
  bool IsSortIndicatorCell(int ARealCol, int ARow);
  void PaintCellBackground(TCellPaint& P, bool SelectionShown);
  // DrawCellContent's steps, in their order.
  void PaintCellScrollBar(TCellPaint& P);
  void ReadCellLook(TCellPaint& P, TGridDrawState AState);
  void PaintFixedGradientLook(TCellPaint& P);
  void PaintFixedHover(TCellPaint& P);
  int PaintRowIndicator(TCellPaint& P);
  void PaintListViewHeader(TCellPaint& P);
  void PaintModifiedBar(TCellPaint& P);
  void PaintEditorButtons(TCellPaint& P);
  bool PaintBackgroundObject(TCellPaint& P);
  void PaintFixedBevel(TCellPaint& P);
  void PaintSoftBevel(TCanvas& C, const TRect& R);
  void PaintFixedButtonEdge(TCellPaint& P, const TRect& ACellRect);
  void PaintRightFixedLines(TCellPaint& P);
  void PaintTreeLines(TCellPaint& P);
  void PaintClippedGraphic(TCellPaint& P);
  void FireCellDrawEvents(TCellPaint& P);
  void PaintFocusRect(TCellPaint& P);
  // Marks the search bar's text in a searched cell's text (the whole text with full-cell
  // highlighting) while the search bar has the focus or always highlights.
  void HighlightSearchText(const TCellPaint& P, std::string& Text);
  // Right to left: where something of that width starting at X stands mirrored in the cell.
  int MirroredX(const TRect& Cell, int X, int Width) const;
  bool SortIndicatorShown(int ARealCol);
  // The cell's number, Default when the text holds none.
  double GetCellFloatOr(int ACol, int ARow, double Default);
  TFormatType formatType_ = ftVCL;
  struct TSizingLine {
    bool Column;
    int Pos;
  };
  std::vector<TSizingLine> sizingLines_;
  bool DesignHelperShown() const;
  int DesignHelperLineHeight();
  void DrawDesignColumnNumber(TCanvas& ACanvas, int ARealCol, int ARow, const TRect& R);
  int designHover_ = -1;
  void ToggleSizingLine(bool Column, int Pos);
  TGridFocusWindow* focusWindow_ = nullptr;  // owned as a component
  TCustomImageList* sortIndicatorGlyphs_ = nullptr;  // owned as a component
  // The vertical bar painted into scroll-bar cells: made with the grid outside design time, at
  // design time when first needed.
  TScrollBar& CellPaintScrollBar();
  TScrollBar* cellPaintBar_ = nullptr;  // owned as a component
  // The bar laid over the scroll-bar cell under the mouse; none at design time.
  TScrollBar* cellHoverBar_ = nullptr;  // owned as a component
  // CreateWnd readies both bars: hidden, parented, vertical, 17 wide, no tab stop.
  void SetUpCellScrollBars();
  TRichEdit* richCellEdit_ = nullptr;  // owned as a component
  std::unique_ptr<TBitmap> measureBitmap_;
  TRect focusCell_{};
  std::string balloonText_;
  std::string balloonTitle_;
  TPoint balloonCell_{-2, -2};
  TGridLookColors lookColors_;
  struct TStyleColors;  // one colour style's setters and a step per family of styles
  TMetroColors metroColors_{};
  bool metroInUse_ = false;
  int lastSystemStyle_ = -1;

  std::unique_ptr<TAutoColor> autoColor_;
  std::unique_ptr<TFocusHelper> focusHelper_;
  std::unique_ptr<TSearchFooter> searchFooter_;
  std::unique_ptr<TFloatingFooter> floatingFooter_;
  std::unique_ptr<TPrintSettings> printSettings_;
  std::unique_ptr<THTMLSettings> htmlSettings_;
  std::unique_ptr<TSortSettings> sortSettings_;
  std::unique_ptr<TDragDropSettings> dragDropSettings_;
  std::unique_ptr<TDragScrollOptions> dragScrollOptions_;
  std::unique_ptr<TControlLook> controlLook_;
  std::unique_ptr<TNavigation> navigation_;
  std::unique_ptr<TColumnSize> columnSize_;
  std::unique_ptr<TCellNode> cellNode_;
  std::unique_ptr<TBands> bands_;
  std::unique_ptr<TSizeWhileTyping> sizeWhileTyping_;
  std::unique_ptr<TMouseActions> mouseActions_;
  std::unique_ptr<TGrouping> grouping_;
  std::unique_ptr<TBackGround> backGround_;
  std::unique_ptr<TGridProgressAppearance> progressAppearance_;
  std::unique_ptr<TSyncGrid> syncGrid_;
  std::unique_ptr<TBalloonSettings> balloon_;
  std::unique_ptr<TShowModified> showModified_;
  std::unique_ptr<TQvHintInfo> officeHint_;
  std::unique_ptr<TFilterDropDown> filterDropDown_;
  std::unique_ptr<TFilterEdit> filterEdit_;
  std::unique_ptr<THoverButtons> hoverButtons_;
  std::unique_ptr<TFont> fixedFont_;
  std::unique_ptr<TBitmap> rowIndicator_;
  std::unique_ptr<TFont> activeCellFont_;
  std::unique_ptr<TStringList> columnHeaders_;
  std::unique_ptr<TStringList> rowHeaders_;
  std::unique_ptr<TStringList> lookupItems_;
  std::unique_ptr<TStringList> filterValues_;
  std::unique_ptr<TCellList> selectedCells_;
  std::unique_ptr<TIntList> selectedRows_;
  std::unique_ptr<TIntList> mergedColumns_;
  std::unique_ptr<TIntList> columnOrder_;
  std::unique_ptr<TIntList> columnProportions_;
  std::unique_ptr<TIntList> ignoredColumns_;
  std::unique_ptr<TIntList> initialRowOrder_;
  std::unique_ptr<TSortIndexList> sortIndexes_;
  std::unique_ptr<TFilter> filter_;
  std::unique_ptr<TGridItems> hiddenRows_;
  std::unique_ptr<TQvControlList> cellControls_;
  mutable std::vector<int> hiddenRowCache_;
  std::unique_ptr<TCellGraphic> rowCheckGraphic_;
  std::vector<bool> colSelected_;
  bool lastRowSelectionChanged_ = false;
  TGridRect selectionAnchor_{-1, -1, -1, -1};
  TCustomImageList* gridImages_ = nullptr;
  TPictureContainer* pictureContainer_ = nullptr;
  std::unique_ptr<THTMLPictureCache> htmlPictureCache_;
  bool hidingColumns_ = false;
  bool selectionHidden_ = false;
  struct {
    int Col = -1, Row = -1, StartWidth = 0, StartHeight = 0;
    bool ColSizing = false, RowSizing = false;
  } sizing_;
  bool sizingPress_ = false;  // a left press is deciding its sizing state
  TPopupMenu* fixedDropDownMenu_ = nullptr;
  TComponent* popupToolBar_ = nullptr;
  TPoint toolBarCell_{-1, -1};
  bool sizeWithForm_ = false;
  TGridRect hiddenSelection_{};
  bool filterDropDownAuto_ = false;
  bool flat_ = false;
  int maxEditLength_ = 0;
  TVAlignment vAlignment_ = vtaTop;
  bool showSelection_ = true;
  TColor borderColor_ = clGray;
  bool autoSize_ = false;
  int footerHeight_ = 22;
  bool rowHeightsSuspended_ = false;
  bool zooming_ = false;
  int columnProportionsWidth_ = 0;
  void MeasuredRows(int& First, int& Last);
  int CellContentWidth(int ADisplCol, int ARealCol, int ARow);
  int CellContentHeight(int ACol, int ARow, int Extra);
  int NodeColumnWidth();
  void RestartEditAtEnd();
  bool rowsResizing_ = false;
  int wheelScrollLines_ = 0;
  TCursor loadedCursor_ = crDefault;

  // Every row's own state beside its cells, by real row.
  TRowStates rowStates_;
  // Every column's own state (hidden flag and width, kept width), by real column.
  TColStates colStates_;
  int fixedRowsAsked_ = 0;
  int fixedColsAsked_ = 0;
  int fixedFooters_ = 0;
  int fixedRightCols_ = 0;
  int fixedRowHeight_ = 22;
  int maxRowCount_ = 0;
  bool restoringFilteredRows_ = false;
  int maxColCount_ = 0;
  TAlignment defaultAlignment_ = taLeftJustify;
  bool wordWrap_ = true;
  int lastReportedRow_ = -1;
  TGridRect lastSelection_{};
  bool stretching_ = false;
  // The first paint has run (a grid without TabStop takes its proportional vertical thumb then).
  bool firstPaintDone_ = false;
  int sizeDepth_ = 0;
  bool stretchReady_ = true;
  bool destroying_ = false;
  // The small controls, owned as components.
  void CreateSmallControls();
  TSearchPanel* searchPanel_ = nullptr;
  TDropList* filterList_ = nullptr;
  TDropCheckList* filterCheckList_ = nullptr;
  TControlEdit* controlEdit_ = nullptr;
  TControlCombo* controlCombo_ = nullptr;
  // The in-cell control whose editor shows: its cell (real column), ID and type.
  TPoint controlCell_{-1, -1};
  std::string controlId_, controlType_;
  bool controlEditorOpen_ = false;
  TGridTransEdit* filterRowEdit_ = nullptr;
  TGridTransCombo* filterRowCombo_ = nullptr;
  TNoActiveForm* hoverForm_ = nullptr;
  THeaderDragButton* headerDragButton_ = nullptr;
  int pendingFilterEditCol_ = -1;
  // The sizes of ctInterface and ctDataPicture graphics.
  void InterfaceGraphicSize(TBaseCellGraphic& Graphic, int ADisplCol, int ARow, int& W, int& H);
  void DataPictureSize(TBaseCellGraphic& Graphic, const std::string& Name, int AvailWidth, int AvailHeight,
                       int& W, int& H);
  std::string pendingFilterEditText_;
  TFilterType pendingFilterEditType_ = ftContains;
  TArrowWindow* arrowWindows_[4] = {nullptr, nullptr, nullptr, nullptr};  // owned as components
  std::shared_ptr<TGridDropTarget> dropTarget_;
  // Scrolling state (grid_scroll.cpp), made when first needed.
  struct TScrollState;
  mutable std::shared_ptr<TScrollState> scroll_;
  TScrollState& Scroll() const;
};
