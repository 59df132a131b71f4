// The drawn grid's construction, window procedure, painting, current cell and selection,
// row and column moves, keys and editor hosting.
#include <QObject>

#include <algorithm>

#include "platform/gui/cursor_pos.h"
#include "platform/gui/grid/grids.h"
#include "platform/gui/qt/paint_area.h"
#include "platform/gui/set_cursor.h"

// The axes are filled directly, not through SetColCount and SetRowCount, so a derived grid with
// its own cell store has to size that store in its own constructor.
TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
  cols_.SetDefaultSize(64);
  rows_.SetDefaultSize(24);
  cols_.SetCount(5);
  rows_.SetCount(5);
  SetTabStop(true);
  SetColor(clWindow);
  SetParentColor(false);
  SetBounds(0, 0, 320, 120);
  InstallWheelFilter();
  CreateScrollBars();
  UpdateScrollRange();
}

// The window is destroyed while the old parent is still set and created after the new one is. A
// change from one parent straight to another skips both steps when the handle exists.
void TCustomGrid::SetParent(TWinControl* AParent) {
  if (!AParent && Parent() && handleCreated_) DestroyWnd();
  TCustomControl::SetParent(AParent);
  if (AParent && !handleCreated_) CreateHandle();
}

void TCustomGrid::CreateHandle() {
  // Set before CreateWnd, so that code running inside it already finds the handle marked as
  // created.
  handleCreated_ = true;
  CreateWnd();
}

void TCustomGrid::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      // Arrows and characters are claimed for the grid in every case, but Tab only with goTabs;
      // otherwise Tab stays free for moving between controls.
      Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | ((options_ & goTabs) ? DLGC_WANTTAB : 0);
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: {
      TWMMouse m;
      m.Msg = Message.Msg;
      m.Keys = static_cast<TShiftState>(Message.WParam);
      // Both coordinates are signed 16-bit halves of LParam. The cast keeps positions left of or
      // above the window negative: 0xFFFF becomes -1, not 65535.
      m.XPos = static_cast<std::int16_t>(Message.LParam & 0xFFFF);
      m.YPos = static_cast<std::int16_t>((Message.LParam >> 16) & 0xFFFF);
      if (Message.Msg == WM_LBUTTONUP)
        WMLButtonUp(m);
      else if (Message.Msg == WM_MOUSEMOVE)
        WMMouseMove(m);
      else if (Message.Msg == WM_RBUTTONUP)
        WMRButtonUp(m);
      else if (Message.Msg == WM_RBUTTONDOWN || Message.Msg == WM_MBUTTONDOWN || Message.Msg == WM_MBUTTONUP)
        WMOtherButton(m);
      else
        WMLButtonDown(m);
      // The handlers write their answer into the unpacked copy, so it has to be carried back to
      // the message.
      Message.Result = m.Result;
      return;
    }
    case WM_CANCELMODE: WMCancelMode(Message); return;
    case WM_SETCURSOR: WMSetCursor(Message); return;
    case WM_TIMER: WMTimer(Message); return;
    case WM_HSCROLL: WMHScroll(Message); return;
    case WM_VSCROLL: WMVScroll(Message); return;
    case WM_MOUSEWHEEL: WMMouseWheel(Message); return;
    default: TCustomControl::WndProc(Message);
  }
}

// Over a border that a press would size (CalcSizingState at the pointer), and while a border is
// dragged, the split cursor shows.
void TCustomGrid::WMSetCursor(TMessage& Message) {
  // The test works on a local copy, so hovering over a border leaves gridState_ alone; the index
  // and offsets it finds are not used.
  TGridState state = gridState_;
  if (state != gsColSizing && state != gsRowSizing) {
    const TPoint p = ScreenToClient(GetCursorPos());
    int index = -1, pos = 0, ofs = 0;
    state = gsNormal;
    CalcSizingState(p.X, p.Y, state, index, pos, ofs);
  }
  if (state == gsColSizing || state == gsRowSizing) {
    SetControlCursorShape(*this, state == gsColSizing ? crHSplit : crVSplit);
    // A result of 1 tells the system that the cursor is set and needs no further handling.
    Message.Result = 1;
    return;
  }
  TCustomControl::WndProc(Message);
}

// --- painting

void TCustomGrid::Paint() {
  const TRect client = GridClientRect();
  auto collect = [](const TGridAxis& Axis, int Fixed, int First, int Room,
                    std::vector<std::pair<int, int>>& Out) {
    // (index, layout start) of every shown entry that reaches into the room.
    int pos = 0;
    // Fixed entries are laid out first and the scrolled ones follow directly from First. With one
    // fixed column of 64, a line of 1 and First 3, column 0 starts at 0 and column 3 at 65. The
    // walk ends once the room is full, so its cost depends on the view and not on the count.
    for (int i = 0; i < Fixed && pos < Room; ++i) {
      if (Axis.Size(i) > 0) Out.emplace_back(i, pos);
      pos += Axis.Extent(i);
    }
    for (int i = First; i < Axis.Count() && pos < Room; ++i) {
      if (Axis.Size(i) > 0) Out.emplace_back(i, pos);
      pos += Axis.Extent(i);
    }
  };
  std::vector<std::pair<int, int>> cols, rows;
  collect(cols_, fixedCols_, topLeft_.X, client.Width(), cols);
  collect(rows_, fixedRows_, topLeft_.Y, client.Height(), rows);
  const TGridRect sel = Selection();
  // The grid counts as focused while its editor has the focus, so the current cell keeps its mark
  // during editing.
  const bool focused = Focused() || (editor_ && editor_->Focused());
  TCanvas& canvas = Canvas();
  const int lw = GridLineWidth();
  // Cells wholly outside the part being painted are skipped (their drawing would be clipped):
  // outside its bounds, or outside each of its rectangles when it is made of several.
  const TRect area = CurrentPaintArea();
  const std::vector<TRect>& parts = CurrentPaintParts();
  // A cell's grid lines belong to it and must be repainted with it. They lie below the cell and on
  // its right, or on its left in a mirrored grid, so the margin is added on both sides and at the
  // bottom but not at the top.
  auto clear = [lw](const TRect& Cell, const TRect& Part) {
    return Cell.Right + lw <= Part.Left || Cell.Left - lw >= Part.Right || Cell.Bottom + lw <= Part.Top ||
           Cell.Top >= Part.Bottom;
  };
  auto outside = [&](const TRect& Cell) {
    // An empty paint area gives nothing to compare with, so every cell is drawn.
    if (area.IsEmpty()) return false;
    if (clear(Cell, area)) return true;
    return !parts.empty() && std::all_of(parts.begin(), parts.end(), [&](const TRect& P) { return clear(Cell, P); });
  };
  for (const auto& [r, y] : rows) {
    for (const auto& [c, x] : cols) {
      TRect cell = Bounds(client.Left + x, client.Top + y, cols_.Size(c), rows_.Size(r));
      // Mirrors the cell within the client area: in a client from 0 to 320, a cell from 0 to 64
      // moves to 256 to 320. The new left edge waits in l because the right edge is still computed
      // from the old one.
      if (rightToLeft_) {
        const int l = client.Left + client.Right - cell.Right;
        cell.Right = client.Left + client.Right - cell.Left;
        cell.Left = l;
      }
      if (outside(cell)) continue;
      TGridDrawState state = 0;
      const bool fixed = IsFixed(c, r);
      if (fixed) {
        state |= gdFixed;
      } else {
        const bool current = c == current_.X && r == current_.Y;
        const bool inSel = c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom;
        if (current && focused) state |= gdFocused;
        // The current cell is left out of the selected look, so that it stands apart within a
        // range, unless goDrawFocusSelected or goRowSelect asks for it.
        if (inSel && (!current || (options_ & (goDrawFocusSelected | goRowSelect)))) state |= gdSelected;
      }
      if (lw > 0) {
        const bool vert = (options_ & (fixed ? goFixedVertLine : goVertLine)) != 0;
        const bool horz = (options_ & (fixed ? goFixedHorzLine : goHorzLine)) != 0;
        canvas.Brush().SetColor(fixed ? clGray : clSilver);
        // The vertical line runs on below the cell by the line width and the horizontal one runs
        // on to the right by as much, so that the corner between cells is filled.
        if (vert) {
          const int lx = rightToLeft_ ? cell.Left - lw : cell.Right;
          canvas.FillRect(Rect(lx, cell.Top, lx + lw, cell.Bottom + lw));
        }
        if (horz) canvas.FillRect(Rect(cell.Left, cell.Bottom, cell.Right + lw, cell.Bottom + lw));
      }
      DrawCell(c, r, cell, state);
    }
  }
  // Drawn after the cells so that the line being dragged lies on top of them.
  if (sizingLine_ >= 0 && (gridState_ == gsColSizing || gridState_ == gsRowSizing)) {
    canvas.Brush().SetColor(clBlack);
    if (gridState_ == gsColSizing) {
      // The line is one pixel wide, hence the extra 1 when mirroring: position 100 in a client
      // from 0 to 320 is drawn at 219.
      const int x = rightToLeft_ ? client.Left + client.Right - 1 - sizingLine_ : sizingLine_;
      canvas.FillRect(Rect(x, client.Top, x + 1, client.Bottom));
    } else {
      canvas.FillRect(Rect(client.Left, sizingLine_, client.Right, sizingLine_ + 1));
    }
  }
}

void TCustomGrid::DrawCell(int, int, const TRect&, TGridDrawState) {}

// --- current cell and selection

TGridRect TCustomGrid::Selection() const {
  // The anchor and the current cell are opposite corners in either order: anchor (3, 5) and
  // current (1, 2) give columns 1 to 3 and rows 2 to 5.
  TGridRect r;
  r.Left = std::min(anchor_.X, current_.X);
  r.Right = std::max(anchor_.X, current_.X);
  r.Top = std::min(anchor_.Y, current_.Y);
  r.Bottom = std::max(anchor_.Y, current_.Y);
  // Row selection widens the rectangle to all the columns that are not fixed, whatever the two
  // corners say.
  if (options_ & goRowSelect) {
    r.Left = fixedCols_;
    r.Right = ColCount() - 1;
  }
  return r;
}

void TCustomGrid::SetSelection(const TGridRect& Value) {
  // The bottom right corner becomes the current cell. Without goRangeSelect the anchor joins it,
  // so a larger rectangle shrinks to that one cell. SelectCell is not asked on this way.
  anchor_ = {Value.Left, Value.Top};
  current_ = {Value.Right, Value.Bottom};
  if (!(options_ & goRangeSelect)) anchor_ = current_;
  ClampCurrent();
  Invalidate();
}

bool TCustomGrid::SelectCell(int, int) { return true; }

// Both checks that can stop the move, ValidateEdit by raising and SelectCell by refusing, come
// before any member changes, so a stopped move leaves the cell, anchor and scroll position as they
// were. SelectCell is asked even when the target is already the current cell.
void TCustomGrid::MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show) {
  if (ACol < fixedCols_ || ARow < fixedRows_ || ACol >= ColCount() || ARow >= RowCount()) return;
  const bool moved = !(current_ == TGridCoord{ACol, ARow});
  // A masked editor's incomplete text keeps the editor on its cell (ValidateEdit raises).
  if (moved && editorMode_ && editor_ && editor_->Visible()) editor_->ValidateEdit();
  if (!SelectCell(ACol, ARow)) return;
  // Taken before current_ and anchor_ change, since Selection computes from them and the old area
  // must be repainted.
  const TGridRect oldSelection = Selection();
  const TGridCoord oldCurrent = current_;
  current_ = {ACol, ARow};
  if (MoveAnchor || !(options_ & goRangeSelect)) anchor_ = current_;
  if (Show) ScrollIntoView(ACol, ARow);
  // Runs after the scroll, so that the editor is placed by the cell's rectangle in the new view.
  if (moved && editorMode_) UpdateEditor();
  InvalidateSelectionChange(oldSelection, oldCurrent);
}

// What a move of the current cell changes on the screen: the old and the new selection and the
// old and the new current cell (marked after a scroll, at their places in the new view).
void TCustomGrid::InvalidateSelectionChange(const TGridRect& OldSelection, TGridCoord OldCurrent) {
  const TGridRect selection = Selection();
  if (!(selection == OldSelection)) {
    InvalidateGridRect(OldSelection);
    InvalidateGridRect(selection);
  }
  // The old current cell is marked on its own because the rectangle can stay equal while the
  // current cell changes, as when it moves to another column under goRowSelect.
  if (!(OldCurrent == current_)) InvalidateCell(OldCurrent.X, OldCurrent.Y);
  InvalidateCell(current_.X, current_.Y);
}

// --- rows and columns

void TCustomGrid::MoveColumn(int FromIndex, int ToIndex) {
  if (FromIndex == ToIndex || FromIndex < 0 || ToIndex < 0 || FromIndex >= ColCount() ||
      ToIndex >= ColCount())
    return;
  // Closing the editor first stores its text under the old column number; after the move that
  // number would belong to other contents.
  if (editorMode_) HideEditor();
  cols_.Move(FromIndex, ToIndex);
  MoveCellContents(true, FromIndex, ToIndex);
  // Called after the sizes and contents have moved, so the selection is adjusted, and handlers are
  // told, when the grid is already in its new order.
  ColumnMoved(FromIndex, ToIndex);
  Invalidate();
}

void TCustomGrid::MoveRow(int FromIndex, int ToIndex) {
  if (FromIndex == ToIndex || FromIndex < 0 || ToIndex < 0 || FromIndex >= RowCount() ||
      ToIndex >= RowCount())
    return;
  // As for columns, the edited text must be stored before the row numbers change.
  if (editorMode_) HideEditor();
  rows_.Move(FromIndex, ToIndex);
  MoveCellContents(false, FromIndex, ToIndex);
  RowMoved(FromIndex, ToIndex);
  Invalidate();
}

namespace {
// Where an index ends up when entry From moves to To.
int FollowMove(int Index, int From, int To) {
  // With From 2 and To 5, index 2 becomes 5, 3 becomes 2 and 5 becomes 4, while 1 and 6 stay. In
  // the other direction, From 5 and To 2, index 2 becomes 3 and 4 becomes 5.
  if (Index == From) return To;
  if (From < To && Index > From && Index <= To) return Index - 1;
  if (From > To && Index >= To && Index < From) return Index + 1;
  return Index;
}
}  // namespace

void TCustomGrid::ColumnMoved(int FromIndex, int ToIndex) {
  // The current cell and the anchor follow their contents, so the same data stays selected when
  // its column moves or is shifted.
  current_.X = FollowMove(current_.X, FromIndex, ToIndex);
  anchor_.X = FollowMove(anchor_.X, FromIndex, ToIndex);
  ClampCurrent();
}

void TCustomGrid::RowMoved(int FromIndex, int ToIndex) {
  current_.Y = FollowMove(current_.Y, FromIndex, ToIndex);
  anchor_.Y = FollowMove(anchor_.Y, FromIndex, ToIndex);
  ClampCurrent();
}

void TCustomGrid::DeleteColumn(int ACol) {
  if (ACol < 0 || ACol >= ColCount()) return;
  // Moving the column to the end closes the gap, and cutting the count then drops it. For the last
  // column the move returns at once and only the count changes. The qualified call goes to the
  // move of this class even if a derived class has its own.
  TCustomGrid::MoveColumn(ACol, ColCount() - 1);
  SetColCount(ColCount() - 1);
}

void TCustomGrid::DeleteRow(int ARow) {
  if (ARow < 0 || ARow >= RowCount()) return;
  // Works as DeleteColumn does: the row goes last, with its height and contents, and is then cut
  // off.
  TCustomGrid::MoveRow(ARow, RowCount() - 1);
  SetRowCount(RowCount() - 1);
}

// The current cell and anchor keep their row numbers here, unlike in RowMoved, so after an
// exchange they stand on the other row's contents.
void TCustomGrid::ExchangeRows(int ARow1, int ARow2) {
  if (ARow1 == ARow2 || ARow1 < 0 || ARow2 < 0 || ARow1 >= RowCount() || ARow2 >= RowCount())
    return;
  // Rows of one height leave the layout as it was; other heights may move the last top row.
  const bool sameHeight = rows_.Size(ARow1) == rows_.Size(ARow2);
  rows_.Exchange(ARow1, ARow2);
  ExchangeRowContents(ARow1, ARow2);
  if (!sameHeight) ClampCurrent();
  Invalidate();
}

void TCustomGrid::PermuteRows(const std::vector<int>& Order) {
  const int n = RowCount();
  if (static_cast<int>(Order.size()) != n) return;
  // The whole order is checked before anything moves. With n entries, all in range and none
  // repeated, every row appears exactly once; a wrong list leaves the grid unchanged and reports
  // nothing.
  std::vector<bool> seen(static_cast<std::size_t>(n), false);
  for (int from : Order) {
    if (from < 0 || from >= n || seen[static_cast<std::size_t>(from)]) return;
    seen[static_cast<std::size_t>(from)] = true;
  }
  rows_.Permute(Order);
  PermuteRowContents(Order);
  ClampCurrent();  // the heights moved: the last top row may have changed
  Invalidate();
}

// An empty list is refused as well, so callers move nothing for it. With Count 10, the rows 2, 5,
// 9 pass, while 1, 4, 4 fail because each row must be greater than the one before.
bool TCustomGrid::AscendingRowsWithin(const std::vector<int>& Rows, int Count) {
  if (Rows.empty() || Rows.size() > static_cast<std::size_t>(std::max(Count, 0))) return false;
  // Ascending rows lie within the grid when the first and the last do. The steps are checked
  // all, without leaving early, so the compiler checks many at once (the lists run to millions).
  if (Rows.front() < 0 || Rows.back() >= Count) return false;
  unsigned down = 0;
  for (std::size_t k = 1; k < Rows.size(); ++k) down |= static_cast<unsigned>(Rows[k] <= Rows[k - 1]);
  return down == 0;
}

void TCustomGrid::SpreadRows(const std::vector<int>& Places) {
  // False means that the list was refused and no height has moved; the contents must then stay
  // too, or heights and cells would no longer match.
  if (!SpreadRowHeights(Places)) return;
  SpreadRowContents(Places);
  SpreadRowsDone();
}

bool TCustomGrid::SpreadRowHeights(const std::vector<int>& Places) {
  if (!AscendingRowsWithin(Places, RowCount())) return false;
  rows_.Spread(Places);
  return true;
}

void TCustomGrid::SpreadRowsDone() {
  ClampCurrent();  // the heights moved: the last top row may have changed
  Invalidate();
}

void TCustomGrid::GatherRows(const std::vector<int>& Rows) {
  if (!AscendingRowsWithin(Rows, RowCount())) return;
  rows_.Gather(Rows);
  // Heights and contents are moved by the same list, which keeps each row's height with its cells.
  GatherRowContents(Rows);
  ClampCurrent();  // the heights moved: the last top row may have changed
  Invalidate();
}

void TCustomGrid::GatherRowContents(const std::vector<int>& Rows) {
  // Turns the short list into an order of all rows, so a grid that offers only PermuteRowContents
  // can gather as well. TStringGrid passes the list to its store instead.
  PermuteRowContents(GatherOrder(static_cast<std::size_t>(RowCount()), Rows));
}

void TCustomGrid::SpreadRowContents(const std::vector<int>& Places) {
  PermuteRowContents(SpreadOrder(static_cast<std::size_t>(RowCount()), Places));
}

// The base grid holds no cell contents, so these do nothing; a grid with a store replaces those it
// needs.
void TCustomGrid::ReleaseCellObjects(int, int, int, int) {}
void TCustomGrid::MoveCellContents(bool, int, int) {}
void TCustomGrid::ExchangeRowContents(int, int) {}
void TCustomGrid::PermuteRowContents(const std::vector<int>&) {}
void TCustomGrid::ResizeCellStore(int, int) {}

// --- keys

int TCustomGrid::NextShown(bool Columns, int From, int Step) const {
  const TGridAxis& axis = Columns ? cols_ : rows_;
  const int first = Columns ? fixedCols_ : fixedRows_;
  for (int i = From + Step; i >= first && i < axis.Count(); i += Step)
    if (axis.Size(i) > 0) return i;
  return From;
}

// True means that the key was used up, even if the current cell could not move any further.
bool TCustomGrid::NavigateKey(std::uint16_t Key, TShiftState Shift) {
  const bool ctrl = (Shift & ssCtrl) != 0;
  // Shift with Tab means going backwards, so it must not extend the selection.
  const bool extend = (Shift & ssShift) && (options_ & goRangeSelect) && Key != VK_TAB;
  const bool rowSelect = (options_ & goRowSelect) != 0;
  int c = current_.X, r = current_.Y;
  const int lastCol = NextShown(true, ColCount(), -1), firstCol = NextShown(true, fixedCols_ - 1, 1);
  const int lastRow = NextShown(false, RowCount(), -1), firstRow = NextShown(false, fixedRows_ - 1, 1);
  switch (Key) {
    case VK_UP: r = NextShown(false, r, -1); break;
    case VK_DOWN: r = NextShown(false, r, 1); break;
    case VK_LEFT:
      // With whole rows selected there is no column to move to, so left and right scroll the view
      // instead.
      if (rowSelect) { SetLeftCol(LeftCol() - 1); return true; }
      c = NextShown(true, c, -1);
      break;
    case VK_RIGHT:
      if (rowSelect) { SetLeftCol(LeftCol() + 1); return true; }
      c = NextShown(true, c, 1);
      break;
    case VK_NEXT: {
      // The page is read before scrolling, because rows of other heights may change how many fit
      // afterwards.
      const int page = VisibleRowCount();
      SetTopRow(TopRow() + page);
      // On row 10 of 15 with a page of 8, 18 is cut to 14, the last row. If that row is hidden,
      // the search goes back up to a shown one.
      r = std::min(r + page, RowCount() - 1);
      if (rows_.Size(r) == 0) r = NextShown(false, r, -1);
      break;
    }
    case VK_PRIOR: {
      const int page = VisibleRowCount();
      SetTopRow(TopRow() - page);
      // Stops at the first row that is not fixed, and from a hidden row searches downwards.
      r = std::max(r - page, fixedRows_);
      if (rows_.Size(r) == 0) r = NextShown(false, r, 1);
      break;
    }
    case VK_HOME:
      // Without Ctrl or row selection, Home and End stay in the row and change the column alone.
      if (ctrl || rowSelect) r = firstRow;
      c = firstCol;
      break;
    case VK_END:
      if (ctrl || rowSelect) r = lastRow;
      c = lastCol;
      break;
    case VK_TAB:
      if (!(options_ & goTabs) || (Shift & (ssCtrl | ssAlt))) return false;
      if (Shift & ssShift) {
        const int prev = NextShown(true, c, -1);
        // From the first shown column, Shift+Tab goes on to the last column of the row above. On
        // the very first shown cell nothing changes, yet the key still counts as used.
        if (prev != c) c = prev;
        else if (NextShown(false, r, -1) != r) { r = NextShown(false, r, -1); c = lastCol; }
      } else {
        const int next = NextShown(true, c, 1);
        // Tab wraps the other way, from the last shown column to the first column of the next
        // shown row.
        if (next != c) c = next;
        else if (NextShown(false, r, 1) != r) { r = NextShown(false, r, 1); c = firstCol; }
      }
      break;
    default: return false;
  }
  // Leaving the anchor in place is what extends the selection. If all columns or rows are hidden,
  // Home and End give an index outside the movable range, which MoveColRow ignores.
  MoveColRow(c, r, !extend, true);
  return true;
}

void TCustomGrid::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // A key set to 0 by the inherited handling is already dealt with, and the grid sets it to 0 in
  // the same way for what it uses itself.
  if (Key == 0) return;
  if (NavigateKey(Key, Shift)) {
    Key = 0;
    return;
  }
  if ((options_ & goEditing) && (Key == VK_F2 || Key == VK_RETURN)) {
    // Return closes an open editor and F2 does not. ValidateEdit comes first, so text that it
    // rejects by raising leaves the editor open.
    if (editorMode_ && Key == VK_RETURN) {
      if (editor_ && editor_->Visible()) editor_->ValidateEdit();
      HideEditor();
    }
    else
      ShowEditor();
    Key = 0;
  }
}

void TCustomGrid::KeyUp(std::uint16_t& Key, TShiftState Shift) { TCustomControl::KeyUp(Key, Shift); }

void TCustomGrid::KeyPress(char& Key) {
  TCustomControl::KeyPress(Key);
  if (Key == 0) return;
  // Codes below 32 are control characters and start no editing. Without the cast, a byte such as
  // 0xE9 would be negative where char is signed and would fail the test.
  if ((options_ & goEditing) && static_cast<unsigned char>(Key) >= 32 && CanEditAcceptKey(Key)) {
    ShowEditorChar(Key);
    Key = 0;
  }
}

// --- editing

bool TCustomGrid::CanEditShow() {
  if (!(options_ & goEditing) || (options_ & goRowSelect)) return false;
  const bool focused = Focused() || (editor_ && editor_->Focused());
  if (!focused && !(options_ & goAlwaysShowEditor)) return false;
  return !IsFixed(current_.X, current_.Y);
}

bool TCustomGrid::CanEditModify() { return true; }
bool TCustomGrid::CanEditAcceptKey(char) { return true; }
TInplaceEdit* TCustomGrid::CreateEditor() { return new TInplaceEdit(this); }
std::string TCustomGrid::GetEditText(int, int) { return {}; }
void TCustomGrid::SetEditText(int, int, const std::string&) {}
std::string TCustomGrid::GetEditMask(int, int) { return {}; }
int TCustomGrid::GetEditLimit() { return 0; }

void TCustomGrid::SetEditorMode(bool Value) {
  if (Value)
    ShowEditor();
  else
    HideEditor();
}

void TCustomGrid::ShowEditor() {
  if (!CanEditShow()) return;
  // The editor is created at the first need and then kept, moving from cell to cell.
  if (!editor_) {
    editor_ = CreateEditor();
    editor_->grid_ = this;
    editor_->SetParent(this);
  }
  editorMode_ = true;
  editor_->UpdateContents();
  editor_->Move(CellRect(current_.X, current_.Y));
  if (Focused() || editor_->Visible()) editor_->SetFocus();
}

void TCustomGrid::ShowEditorChar(char Ch) {
  ShowEditor();
  // ShowEditor may have declined, and then there is no editor to take the character.
  if (!editorMode_ || !editor_) return;
  if (editor_->IsMasked()) {
    // The character goes through the mask from the first position, as if typed there.
    editor_->SetText("");
    editor_->SetSel(0, 0);
    editor_->InsertTypedChar(static_cast<unsigned char>(Ch));
    return;
  }
  // The typed character replaces the cell's old text as the start of a new entry. The selection is
  // then dropped so that the next character does not overwrite this one.
  editor_->SetText(std::string(1, Ch));
  editor_->Deselect();
}

// Clearing editorMode_ first makes a nested call return at once, for example one from a handler
// that SetEditText runs.
void TCustomGrid::HideEditor() {
  if (!editorMode_) return;
  editorMode_ = false;
  if (!editor_) return;
  // Asked before Hide, since a hidden control no longer has the focus to hand back to the grid.
  const bool hadFocus = editor_->Focused();
  // Text is stored only if it differs from what was loaded. It goes to the cell the editor was
  // loaded for, as current_ may already be another one.
  if (editor_->Visible() && editor_->Text() != editor_->loaded_ && CanEditModify())
    SetEditText(editor_->col_, editor_->row_, editor_->Text());
  editor_->Hide();
  if (hadFocus) SetFocus();
  Invalidate();
}

void TCustomGrid::InvalidateEditor() {
  if (editorMode_) UpdateEditor();
}

// Brings the editor to the current cell: reloads it there, or hides it when the cell cannot be
// edited.
void TCustomGrid::UpdateEditor() {
  if (!editorMode_ || !editor_) return;
  // When the current cell has changed, the edited text is stored in the cell being left before
  // UpdateContents replaces it.
  if (!(editor_->col_ == current_.X && editor_->row_ == current_.Y)) {
    if (editor_->Visible() && editor_->Text() != editor_->loaded_ && CanEditModify())
      SetEditText(editor_->col_, editor_->row_, editor_->Text());
    if (!CanEditShow()) {
      HideEditor();
      return;
    }
    editor_->UpdateContents();
  }
  const TRect r = CellRect(current_.X, current_.Y);
  // With no rectangle to show in, the editor is hidden but editorMode_ stays on, so a later update
  // can bring it back.
  if (r.IsEmpty())
    editor_->Hide();
  else
    editor_->Move(r);
}

void TCustomGrid::DoEnter() {
  TCustomControl::DoEnter();
  if ((options_ & goAlwaysShowEditor) && !editorMode_) ShowEditor();
  // Paint marks the current cell by focus, so gaining the focus needs a repaint, as does losing it
  // in DoExit.
  Invalidate();
}

void TCustomGrid::DoExit() {
  TCustomControl::DoExit();
  Invalidate();
}

// --- drawn grid and string grid

void TCustomDrawGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
}

bool TCustomDrawGrid::SelectCell(int ACol, int ARow) {
  // Starts as true, so a cell can be selected when there is no handler or the handler leaves the
  // value alone.
  bool can = true;
  if (OnSelectCell) OnSelectCell(this, ACol, ARow, can);
  return can;
}

std::string TCustomDrawGrid::GetEditText(int ACol, int ARow) {
  std::string s;
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, s);
  return s;
}

std::string TCustomDrawGrid::GetEditMask(int ACol, int ARow) {
  std::string s;
  if (OnGetEditMask) OnGetEditMask(this, ACol, ARow, s);
  return s;
}

void TCustomDrawGrid::SetEditText(int ACol, int ARow, const std::string& Value) {
  if (OnSetEditText) OnSetEditText(this, ACol, ARow, Value);
}

void TCustomDrawGrid::ColumnMoved(int FromIndex, int ToIndex) {
  // The inherited step runs first, so a handler that reads the current cell finds it already
  // adjusted to the move.
  TCustomGrid::ColumnMoved(FromIndex, ToIndex);
  if (OnColumnMoved) OnColumnMoved(this, FromIndex, ToIndex);
}

void TCustomDrawGrid::RowMoved(int FromIndex, int ToIndex) {
  TCustomGrid::RowMoved(FromIndex, ToIndex);
  if (OnRowMoved) OnRowMoved(this, FromIndex, ToIndex);
}

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) {
  // The base constructor set its counts without going through ResizeCellStore, so the store takes
  // them over here.
  store_.SetSize(ColCount(), RowCount());
}

void TStringGrid::SetCells(int ACol, int ARow, const std::string& Value) {
  // The column limit is StoredColCount, while the row and column lists below go by ColCount.
  if (ACol < 0 || ARow < 0 || ACol >= StoredColCount() || ARow >= RowCount()) return;
  store_.SetText(ACol, ARow, Value);
  InvalidateCell(ACol, ARow);
}

void TStringGrid::SetObjects(int ACol, int ARow, TObject* Value) {
  store_.SetObject(ACol, ARow, Value);
}

// Gives the caller a list of its own: changing its strings does not change the grid, although the
// object pointers are the same ones. A row outside the grid gives an empty list, not null.
std::unique_ptr<TStringList> TStringGrid::Rows(int ARow) const {
  auto list = std::make_unique<TStringList>();
  if (ARow < 0 || ARow >= RowCount()) return list;
  for (int c = 0; c < ColCount(); ++c) list->AddObject(std::string(store_.Text(c, ARow)), store_.Object(c, ARow));
  return list;
}

void TStringGrid::SetRows(int ARow, const TStrings& Value) {
  if (ARow < 0 || ARow >= RowCount()) return;
  for (int c = 0; c < ColCount(); ++c) {
    // Cells beyond the end of Value are cleared, text and object alike: three strings for five
    // columns empty columns 3 and 4. Surplus strings are ignored.
    const bool has = c < Value.Count();
    store_.SetText(c, ARow, has ? Value.Get(c) : std::string());
    store_.SetObject(c, ARow, has ? Value.GetObject(c) : nullptr);
  }
  // The cells were written straight to the store, so one repaint of the row replaces one for each
  // cell.
  InvalidateRow(ARow);
}

// The counterpart of Rows for a column; it visits every row, so its cost grows with the row count.
std::unique_ptr<TStringList> TStringGrid::Cols(int ACol) const {
  auto list = std::make_unique<TStringList>();
  if (ACol < 0 || ACol >= ColCount()) return list;
  for (int r = 0; r < RowCount(); ++r) list->AddObject(std::string(store_.Text(ACol, r)), store_.Object(ACol, r));
  return list;
}

void TStringGrid::SetCols(int ACol, const TStrings& Value) {
  if (ACol < 0 || ACol >= ColCount()) return;
  for (int r = 0; r < RowCount(); ++r) {
    // As in SetRows, a list that is too short clears the rest of the column.
    const bool has = r < Value.Count();
    store_.SetText(ACol, r, has ? Value.Get(r) : std::string());
    store_.SetObject(ACol, r, has ? Value.GetObject(r) : nullptr);
  }
  InvalidateCol(ACol);
}

void TStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  // A handler replaces the built-in drawing completely, background included.
  if (OnDrawCell) {
    TCustomDrawGrid::DrawCell(ACol, ARow, ARect, AState);
    return;
  }
  TCanvas& canvas = Canvas();
  const bool selected = (AState & gdSelected) != 0;
  // The fixed colour comes before the highlight, and the highlight before the grid's own colour.
  canvas.Brush().SetColor((AState & gdFixed) ? FixedColor() : selected ? clHighlight : Color());
  canvas.FillRect(ARect);
  // The canvas is shared by all cells, so the font is set anew for each one; otherwise the
  // highlight colour of a selected cell would carry over to the next.
  canvas.Font() = Font();
  if (selected) canvas.Font().SetColor(clHighlightText);
  canvas.TextRect(ARect, ARect.Left + 2, ARect.Top + 2, std::string(store_.Text(ACol, ARow)));
}

std::string TStringGrid::GetEditText(int ACol, int ARow) {
  // The handler receives the stored text as its starting value and may replace it.
  std::string s(store_.Text(ACol, ARow));
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, s);
  return s;
}

void TStringGrid::SetEditText(int ACol, int ARow, const std::string& Value) {
  // Stored before the event, so a handler that reads the cell already finds the new text.
  SetCells(ACol, ARow, Value);
  TCustomDrawGrid::SetEditText(ACol, ARow, Value);
}

// Called by MoveColumn and MoveRow right after the sizes have moved, with the same indexes, which
// keeps texts and objects with their column or row.
void TStringGrid::MoveCellContents(bool Columns, int FromIndex, int ToIndex) {
  if (Columns)
    store_.MoveCol(FromIndex, ToIndex);
  else
    store_.MoveRow(FromIndex, ToIndex);
}

void TStringGrid::ExchangeRowContents(int ARow1, int ARow2) { store_.ExchangeRows(ARow1, ARow2); }
void TStringGrid::PermuteRowContents(const std::vector<int>& Order) { store_.PermuteRows(Order); }
// Hands the short list directly to the store, so the order of all rows that the base version
// builds is not needed; gathering does the same.
void TStringGrid::SpreadRowContents(const std::vector<int>& Places) { store_.SpreadRows(Places); }
void TStringGrid::GatherRowContents(const std::vector<int>& Rows) { store_.GatherRows(Rows); }

// Keeps the store at the size the grid asks for when its counts change.
void TStringGrid::ResizeCellStore(int Cols, int Rows) { store_.SetSize(Cols, Rows); }
