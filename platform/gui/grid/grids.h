// The drawn grid: a custom-painted control showing a table of cells with fixed leading rows and
// columns, scrolling, a current cell with a range selection, row and column sizing and moving by
// the mouse, keyboard navigation and an in-place editor. TCustomGrid holds the geometry and the
// interaction, TCustomDrawGrid hands the painting of each cell to an event, TStringGrid keeps a
// text and an object per cell. docs/grid-engine.md gives the rules with their cases.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/exception.h"
#include "platform/base/strings.h"
#include "platform/gui/controls.h"
#include "platform/gui/grid/grid_axis.h"
#include "platform/gui/grid/grid_store.h"
#include "platform/gui/maskedit/maskedit.h"
#include "platform/gui/scroll_messages.h"
#include "platform/gui/stdctrls.h"

class QObject;
class QScrollBar;

enum TGridOption : std::uint32_t {
  goFixedVertLine = 1u << 0,
  goFixedHorzLine = 1u << 1,
  goVertLine = 1u << 2,
  goHorzLine = 1u << 3,
  goRangeSelect = 1u << 4,
  goDrawFocusSelected = 1u << 5,
  goRowSizing = 1u << 6,
  goColSizing = 1u << 7,
  goRowMoving = 1u << 8,
  goColMoving = 1u << 9,
  goEditing = 1u << 10,
  goTabs = 1u << 11,
  goRowSelect = 1u << 12,
  goAlwaysShowEditor = 1u << 13,
  goThumbTracking = 1u << 14,
};
using TGridOptions = std::uint32_t;
constexpr TGridOptions kDefaultGridOptions =
    goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;

enum TGridDrawStateFlag : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = unsigned;

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

enum TGridScrollDirectionFlag : unsigned { sdLeft = 1, sdRight = 2, sdUp = 4, sdDown = 8 };
using TGridScrollDirection = unsigned;

struct TGridCoord {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

struct TGridRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
// One notch of the mouse wheel.
constexpr int WHEEL_DELTA = 120;

// A mouse message as the grid's button and move handlers take it.
struct TWMMouse {
  UINT Msg = 0;
  TShiftState Keys = 0;
  int XPos = 0;
  int YPos = 0;
  LRESULT Result = 0;
};

struct TGridScrollInfo {
  int Min = 0;
  int Max = 0;
  int Pos = 0;
  bool Visible = false;
};

class EInvalidGridOperation : public Exception {
public:
  using Exception::Exception;
};

enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
using TDragOverEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y,
                                          TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;

class TCustomGrid;

// The editor shown over the current cell: a multi-line edit (its lines do not wrap unless
// WordWrap is set) that takes its text, length limit and mask from the grid (UpdateContents) and
// hands the keys that move between cells back to the grid: Up, Down, PgUp, PgDn, Tab with
// goTabs, and Enter. Ctrl+Enter, and Enter with WantReturns, type a line break instead (not
// under an edit mask); a password editor shows one line.
class TInplaceEdit : public TCustomMaskEdit {
public:
  explicit TInplaceEdit(TComponent* AOwner);
  TCustomGrid* Grid() const { return grid_; }
  // Loads the current cell's text, limit and mask (the edit mask the grid gives for the cell).
  virtual void UpdateContents();
  // Places the editor over the rectangle and shows it; Hide keeps the text.
  void Move(const TRect& R);
  virtual void Deselect();

protected:
  friend class TCustomGrid;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void WndProc(TMessage& Message) override;
  TCustomGrid* grid_ = nullptr;
  // The cell the editor was loaded for and the text it was loaded with.
  int col_ = -1;
  int row_ = -1;
  std::string loaded_;
};

class TCustomGrid : public TCustomControl {
public:
  explicit TCustomGrid(TComponent* AOwner);
  ~TCustomGrid() override;

  // --- counts and sizes
  int ColCount() const { return cols_.Count(); }
  void SetColCount(int Value);
  int RowCount() const { return rows_.Count(); }
  void SetRowCount(int Value);
  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int Value);
  int FixedRows() const { return fixedRows_; }
  // The rows that head the grid: the fixed rows, and those a shrink of the row count took back
  // while no other row was left.
  int HeaderRows() const { return std::max(fixedRows_, fixedRowsLowered_); }
  void SetFixedRows(int Value);
  int DefaultColWidth() const { return cols_.DefaultSize(); }
  void SetDefaultColWidth(int Value);
  int DefaultRowHeight() const { return rows_.DefaultSize(); }
  void SetDefaultRowHeight(int Value);
  int ColWidths(int Index) const { return cols_.Size(Index); }
  void SetColWidths(int Index, int Value);
  int RowHeights(int Index) const { return rows_.Size(Index); }
  void SetRowHeights(int Index, int Value);
  int GridLineWidth() const { return cols_.LineWidth(); }
  void SetGridLineWidth(int Value);
  TColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor Value);
  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions Value);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle Value);
  bool UseRightToLeftAlignment() const { return rightToLeft_; }
  void SetRightToLeft(bool Value);
  // Sum of the widths (heights) of the fixed columns (rows) with their lines.
  int FixedColsWidth() const;
  int FixedRowsHeight() const;
  // Pixels from the left (top) edge of column (row) 0 to that of the given one, lines included,
  // as if nothing were scrolled.
  int ColumnStart(int ACol) const { return static_cast<int>(cols_.Start(ACol)); }
  int RowStart(int ARow) const { return static_cast<int>(rows_.Start(ARow)); }
  // The widths (heights) of all columns (rows) with their lines.
  std::int64_t GridWidthTotal() const { return cols_.Total(); }
  std::int64_t GridHeightTotal() const { return rows_.Total(); }

  // --- view
  int TopRow() const { return topLeft_.Y; }
  void SetTopRow(int Value);
  int LeftCol() const { return topLeft_.X; }
  void SetLeftCol(int Value);
  int VisibleRowCount() const;
  int VisibleColCount() const;
  // The area the cells are laid out in; descendants may take room off it.
  virtual TRect GridClientRect() const;
  // The cell's rectangle in client coordinates; empty when it is out of view.
  TRect CellRect(int ACol, int ARow) const;
  // The cell under a client point; -1 for a coordinate outside the cells.
  void MouseToCell(int X, int Y, int& ACol, int& ARow) const;
  TGridCoord MouseCoord(int X, int Y) const;
  // Where the mouse was last pressed or moved over the grid (client coordinates).
  TPoint LastMousePos() const { return lastMouse_; }
  void InvalidateCell(int ACol, int ARow);
  void InvalidateRow(int ARow);
  void InvalidateCol(int ACol);
  void InvalidateGrid() { Invalidate(); }
  // Marks the part in view of a range of cells for painting.
  void InvalidateGridRect(const TGridRect& R);
  // The client rectangle the part in view of a range of cells covers; empty when none of it is.
  TRect GridRectToScreen(const TGridRect& R) const;
  // The state of a scroll bar (SB_HORZ, SB_VERT) as the grid keeps it.
  TGridScrollInfo ScrollInfo(int Bar) const;
  // Whether the bar is shown at the edge of the grid (it takes its room off GridClientRect).
  bool ScrollBarShown(int Bar) const { return Bar == SB_VERT ? vbarShown_ : hbarShown_; }
  // Keeps a bar (SB_VERT, SB_HORZ) shown while its direction has nothing to scroll; it is then
  // disabled. Off: the bar shows only while there is something to scroll.
  void SetKeepScrollBar(int Bar, bool Value);
  bool KeepScrollBar(int Bar) const { return Bar == SB_VERT ? vbarAlways_ : hbarAlways_; }
  bool ScrollBarEnabled(int Bar) const;
  // The page a bar's thumb stands for, in the bar's positions: the thumb covers Page of the
  // range's length plus Page. 0, the default, takes the rows (columns) in view as the page.
  // Range and position stay the grid's (ScrollInfo).
  int ScrollPage(int Bar) const { return Bar == SB_VERT ? vbarPage_ : hbarPage_; }
  void SetScrollPage(int Bar, int Page);
  // The row (column) the thumb position stands for.
  int ThumbToIndex(int Bar, int Pos) const;

  // --- current cell and selection
  int Col() const { return current_.X; }
  void SetCol(int Value) { MoveColRow(Value, current_.Y, true, true); }
  int Row() const { return current_.Y; }
  void SetRow(int Value) { MoveColRow(current_.X, Value, true, true); }
  TGridRect Selection() const;
  void SetSelection(const TGridRect& Value);
  TGridCoord Anchor() const { return anchor_; }
  // Moves the current cell (asking SelectCell first); MoveAnchor also moves the range's anchor,
  // Show scrolls the cell into view.
  void MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show);
  TGridState GridState() const { return gridState_; }
  // A descendant's mouse handling starts or ends a state of its own (a range selection, say).
  void SetGridState(TGridState Value) { gridState_ = Value; }

  // --- rows and columns
  // A column or row dragged with the mouse moves through these too.
  virtual void MoveColumn(int FromIndex, int ToIndex);
  virtual void MoveRow(int FromIndex, int ToIndex);
  void DeleteColumn(int ACol);
  void DeleteRow(int ARow);
  // Swaps two rows (contents and heights) without moving the ones between.
  virtual void ExchangeRows(int ARow1, int ARow2);
  // All rows take new places at once: row i becomes the one that was at Order[i] (contents and
  // heights travel; the current cell keeps its place, as with ExchangeRows). Anything but an
  // order of every row is ignored.
  void PermuteRows(const std::vector<int>& Order);
  // The last Places.size() rows go to the ascending Places, the other rows keep their order in
  // the rows left: as PermuteRows with that order, in one pass from the bottom. Places that are
  // not ascending rows of the grid, one for each of the last rows at most, are ignored.
  void SpreadRows(const std::vector<int>& Places);
  // Whether Rows is a non-empty list of rows within 0..Count-1, ascending without repeats: the
  // places SpreadRows and GatherRows take.
  static bool AscendingRowsWithin(const std::vector<int>& Rows, int Count);
  // The ascending Rows go to the end in their order, the other rows keep their order before
  // them: as PermuteRows with that order, in one pass. Rows that are not ascending rows of the
  // grid are ignored.
  void GatherRows(const std::vector<int>& Rows);

  // --- editing
  bool EditorMode() const { return editorMode_; }
  void SetEditorMode(bool Value);
  TInplaceEdit* InplaceEditor() const { return editor_; }
  void ShowEditor();
  void ShowEditorChar(char Ch);
  void HideEditor();
  void InvalidateEditor();

  // --- framework drag of the grid itself
  // Starts a drag at once or after the mouse moved more than Threshold pixels (8 when below 0).
  void BeginDrag(bool Immediate, int Threshold = -1);
  void EndDrag(bool Drop);
  bool Dragging() const { return dragActive_; }

  TNotifyEvent OnTopLeftChanged;
  TNotifyEvent OnStartDrag;
  TEndDragEvent OnEndDrag;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;

  // The grid's window comes into being when it first gets a parent: CreateHandle runs once and
  // calls CreateWnd, where descendants start what needs the window (timers, registrations).
  void SetParent(TWinControl* AParent) override;
  bool HandleCreated() const { return handleCreated_; }

  // --- message handlers (the base handling a descendant's own handler runs where it chooses)
  virtual void WMLButtonDown(TWMMouse& Message);
  virtual void WMLButtonUp(TWMMouse& Message);
  virtual void WMMouseMove(TWMMouse& Message);
  virtual void WMRButtonUp(TWMMouse& Message);
  // The right button's press and the middle button's press and release.
  virtual void WMOtherButton(TWMMouse& Message);
  virtual void WMCancelMode(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  virtual void WMTimer(TMessage& Message);
  virtual void WMHScroll(TMessage& Message);
  virtual void WMVScroll(TMessage& Message);
  virtual void WMMouseWheel(TMessage& Message);

protected:
  // SpreadRows in steps, for a descendant that fills the places while its contents spread: the
  // heights spread first (false, and nothing moves, for places SpreadRows ignores), then the
  // contents, then SpreadRowsDone.
  bool SpreadRowHeights(const std::vector<int>& Places);
  void SpreadRowsDone();
  virtual void CreateHandle();
  virtual void CreateWnd() {}
  // The grid leaves its parent after its window was made: descendants end what needs a window.
  virtual void DestroyWnd() {}
  void WndProc(TMessage& Message) override;
  void Paint() override;
  void Resize() override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyUp(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void DoEnter() override;
  void DoExit() override;

  // Hooks of the grid's descendants, in the order the engine calls them.
  virtual void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState);
  virtual bool SelectCell(int ACol, int ARow);
  virtual bool CanEditShow();
  virtual bool CanEditModify();
  virtual bool CanEditAcceptKey(char Key);
  virtual TInplaceEdit* CreateEditor();
  virtual std::string GetEditText(int ACol, int ARow);
  virtual void SetEditText(int ACol, int ARow, const std::string& Value);
  virtual std::string GetEditMask(int ACol, int ARow);
  virtual int GetEditLimit();
  virtual void CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos,
                               int& SizingOfs);
  virtual void ColumnMoved(int FromIndex, int ToIndex);
  virtual void RowMoved(int FromIndex, int ToIndex);
  virtual void TopLeftChanged();
  virtual void SizeChanged(int OldColCount, int OldRowCount);
  virtual void ColWidthsChanged();
  virtual void RowHeightsChanged();
  virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
  virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
  virtual void ChangeScale(int M, int D);
  virtual void TimedScroll(TGridScrollDirection Direction);
  // Shows or hides the line that follows the mouse while a row or column is sized.
  virtual void DrawSizingLine(TGridState State, int Pos, bool Visible);
  // Shows or hides the mark of the place a moved row or column goes to.
  virtual void DrawMoveLine(TGridState State, int Index, bool Visible);
  virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
  virtual void DragDrop(TObject* Source, int X, int Y);
  // Cells in the rectangle are about to be dropped (a count lowered); their objects are the
  // descendant's to free.
  virtual void ReleaseCellObjects(int Left, int Top, int Right, int Bottom);
  // The store's share of moves and exchanges; the string grid moves its cells.
  virtual void MoveCellContents(bool Columns, int FromIndex, int ToIndex);
  virtual void ExchangeRowContents(int ARow1, int ARow2);
  virtual void PermuteRowContents(const std::vector<int>& Order);
  // SpreadRows' share; by default the matching PermuteRowContents.
  virtual void SpreadRowContents(const std::vector<int>& Places);
  // GatherRows' share; by default the matching PermuteRowContents.
  virtual void GatherRowContents(const std::vector<int>& Rows);
  virtual void ResizeCellStore(int Cols, int Rows);

  // Moves the current cell by one of the navigation keys; false when the key is not one.
  bool NavigateKey(std::uint16_t Key, TShiftState Shift);
  void UpdateScrollRange();
  void UpdateEditor();
  bool IsFixed(int ACol, int ARow) const { return ACol < fixedCols_ || ARow < fixedRows_; }
  int MaxTopRow() const;
  int MaxLeftCol() const;
  void ScrollIntoView(int ACol, int ARow);
  void MoveTopLeft(int ALeft, int ATop);
  // Whether the cells in Area may move on the screen as they are when the view scrolls (a
  // descendant painting more than its cells, fixed in place, says no: the grid then repaints
  // whole; one painting a frame of its own takes the frame off the area).
  virtual bool ScrollsByCopy(TRect& Area) const;
  // Marks what moving the current cell changed: the old and the new selection and current cell.
  virtual void InvalidateSelectionChange(const TGridRect& OldSelection, TGridCoord OldCurrent);

  TGridState gridState_ = gsNormal;
  int sizingIndex_ = -1;
  int sizingPos_ = 0;
  int sizingOfs_ = 0;
  int moveIndex_ = -1;
  int movePos_ = -1;

private:
  friend class TInplaceEdit;
  struct AxisView;
  void ClampCurrent();
  void ScrollCells(TGridCoord OldTopLeft);
  // Moves the picture of the client area Area by (DX, DY) and marks what comes into view; false
  // when the window cannot (a child window over the area, a picture held while drawing is
  // suspended, a window that is not opaque).
  bool ScrollWidgetArea(int DX, int DY, const TRect& Area);
  int ColumnLeft(int ACol) const;  // left edge in layout coordinates (before mirroring)
  int RowTop(int ARow) const;
  int ColumnAt(int X) const;       // layout X (mirrored back) -> column or -1
  int RowAt(int Y) const;
  int NextShown(bool Columns, int From, int Step) const;
  void UpdateSelectDrag(int X, int Y);
  void StopTimer();
  void FinishDrag(int X, int Y, bool Drop);
  void InstallWheelFilter();

  TGridAxis cols_;
  TGridAxis rows_;
  int fixedCols_ = 1;
  int fixedRows_ = 1;
  // The fixed rows a shrink of the row count took back (a grid keeps one row that is not fixed):
  // they are fixed again once the rows come back, so a header row never turns into data.
  int fixedRowsLowered_ = 0;
  TColor fixedColor_ = clBtnFace;
  TGridOptions options_ = kDefaultGridOptions;
  TScrollStyle scrollBars_ = ssBoth;
  bool rightToLeft_ = false;
  TGridCoord topLeft_{1, 1};
  TGridCoord current_{1, 1};
  TGridCoord anchor_{1, 1};
  bool editorMode_ = false;
  TInplaceEdit* editor_ = nullptr;
  bool timerActive_ = false;
  TPoint lastMouse_{};
  int wheelAccumulator_ = 0;
  bool dragPending_ = false;
  bool dragActive_ = false;
  int dragThreshold_ = 8;
  TPoint dragStart_{};
  std::unique_ptr<QObject> wheelFilter_;
  void CreateScrollBars();
  void ScrollBarAction(int Bar, int Action);
  void ScrollBarReleased(int Bar);
  QScrollBar* vbar_ = nullptr;
  QScrollBar* hbar_ = nullptr;
  bool vbarShown_ = false;
  bool vbarAlways_ = false;
  bool hbarAlways_ = false;
  bool hbarShown_ = false;
  int vbarPage_ = 0;
  int hbarPage_ = 0;
  bool updatingBars_ = false;
  int sizingLine_ = -1;
  bool handleCreated_ = false;  // layout position of the sizing line, -1 while none is shown
};

// A grid whose cells an event paints.
using TDrawCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, const TRect& Rect,
                                          TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TGetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value)>;
using TSetEditEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, const std::string& Value)>;
using TMovedEvent = std::function<void(TObject* Sender, int FromIndex, int ToIndex)>;

class TCustomDrawGrid : public TCustomGrid {
public:
  using TCustomGrid::TCustomGrid;
  TDrawCellEvent OnDrawCell;
  TSelectCellEvent OnSelectCell;
  TGetEditEvent OnGetEditText;
  TGetEditEvent OnGetEditMask;
  TSetEditEvent OnSetEditText;
  TMovedEvent OnColumnMoved;
  TMovedEvent OnRowMoved;

protected:
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  bool SelectCell(int ACol, int ARow) override;
  std::string GetEditText(int ACol, int ARow) override;
  std::string GetEditMask(int ACol, int ARow) override;
  void SetEditText(int ACol, int ARow, const std::string& Value) override;
  void ColumnMoved(int FromIndex, int ToIndex) override;
  void RowMoved(int FromIndex, int ToIndex) override;
};

class TDrawGrid : public TCustomDrawGrid {
public:
  using TCustomDrawGrid::TCustomDrawGrid;
};

// A drawn grid that keeps a text and an object per cell. Objects are never freed by the grid.
class TStringGrid : public TDrawGrid {
public:
  explicit TStringGrid(TComponent* AOwner);

  // A copy of the cell's text (the store keeps a row's texts packed together).
  std::string Cells(int ACol, int ARow) const { return std::string(store_.Text(ACol, ARow)); }
  // The cell's text in the store, valid until its row is written, moved or dropped.
  std::string_view CellView(int ACol, int ARow) const { return store_.Text(ACol, ARow); }
  // A hint for a walk over many rows: the row's texts are read soon.
  void PrefetchRowCells(int ARow) const { store_.PrefetchRow(ARow); }
  // The row's record in the store, for a walk's hints (null outside the store).
  const TGridCellStore::Record* RowRecord(int ARow) const { return store_.RowRecord(ARow); }
  // Writes a cell of one of the first StoredColCount columns (others are ignored).
  void SetCells(int ACol, int ARow, const std::string& Value);
  // The columns the store holds: ColCount here; a descendant that keeps columns out of view
  // (with their cells) counts those too.
  virtual int StoredColCount() const { return ColCount(); }
  TObject* Objects(int ACol, int ARow) const { return store_.Object(ACol, ARow); }
  void SetObjects(int ACol, int ARow, TObject* Value);
  // Calls Visit(col, row, object) for every cell of the rectangle that holds an object.
  template <class F>
  void ForEachCellObject(int ALeft, int ATop, int ARight, int ABottom, F&& Visit) const {
    store_.ForEachObject(ALeft, ATop, ARight, ABottom, std::forward<F>(Visit));
  }
  // A copy of one row (column): texts with their objects.
  std::unique_ptr<TStringList> Rows(int ARow) const;
  void SetRows(int ARow, const TStrings& Value);
  std::unique_ptr<TStringList> Cols(int ACol) const;
  void SetCols(int ACol, const TStrings& Value);
  // A row's texts and objects leave the store whole (the row is empty afterwards) and come back
  // into a row later, moved rather than copied (see TGridCellStore).
  TGridCellStore::Record TakeRowRecord(int ARow) { return store_.ReleaseRow(ARow); }
  void PutRowRecord(int ARow, TGridCellStore::Record&& Value) { store_.PutRow(ARow, std::move(Value)); }
  // For a record taken from the store while it had ValueCols columns.
  void PutRowRecord(int ARow, TGridCellStore::Record&& Value, int ValueCols) {
    store_.PutRow(ARow, std::move(Value), ValueCols);
  }
  // SpreadRows for rows just added, each place taking its record as the pass from the bottom
  // reaches it (TGridCellStore::SpreadRowsFilling): Fill(k) gives Places[k]'s record, from the
  // last place to the first, and must not touch the grid while the pass runs.
  template <class Fill>
  void SpreadRowsFilling(const std::vector<int>& Places, Fill&& Take) {
    if (!SpreadRowHeights(Places)) return;
    store_.SpreadRowsFilling(Places, std::forward<Fill>(Take));
    SpreadRowsDone();
  }
  // The same for places not worked out ahead (TGridCellStore::SpreadRowsToTargets): Fill(k, place)
  // gives the record of the place the pass found for target k, and Places ends up with every
  // place. The heights follow once the places are known: while the pass runs, the height a place
  // takes is still that of the k-th of the rows just added.
  template <class TargetOf, class Fill>
  void SpreadRowsToTargets(std::size_t Count, std::size_t Keep, TargetOf&& Target, Fill&& Take,
                           std::vector<int>& Places) {
    Places.assign(Count, 0);
    store_.SpreadRowsToTargets(Count, Keep, std::forward<TargetOf>(Target), [&](std::size_t K, int Place) {
      Places[K] = Place;
      return Take(K, Place);
    });
    SpreadRowHeights(Places);
    SpreadRowsDone();
  }

protected:
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  std::string GetEditText(int ACol, int ARow) override;
  void SetEditText(int ACol, int ARow, const std::string& Value) override;
  void MoveCellContents(bool Columns, int FromIndex, int ToIndex) override;
  void ExchangeRowContents(int ARow1, int ARow2) override;
  void PermuteRowContents(const std::vector<int>& Order) override;
  void SpreadRowContents(const std::vector<int>& Places) override;
  void GatherRowContents(const std::vector<int>& Rows) override;
  void ResizeCellStore(int Cols, int Rows) override;
  const TGridCellStore& Store() const { return store_; }

private:
  TGridCellStore store_;
};
