// The drawn grid's counts, sizes and geometry: top-left cell, visible counts, cell rectangles,
// hit tests, scroll bar state and scroll messages.
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "platform/gui/grid/grids.h"
#include "platform/gui/grid/grid_scrollbars.h"

// Turns cell indices into pixels and back from two axes, cols_ and rows_, whose offsets are read
// relative to topLeft_, the first scrollable cell in view. Setters that change a count alter the
// axis and the cell store first, then call ClampCurrent to bring current_, anchor_ and topLeft_
// into range, then refresh the scroll state and the picture. A view move ends in MoveTopLeft,
// which stores the new corner and has ScrollCells shift or repaint the picture. Scroll messages
// become a target index that SetTopRow or SetLeftCol clamps. Offsets run left to right;
// right-to-left grids are mirrored only at the screen edge of the calculation.
TCustomGrid::~TCustomGrid() = default;

// --- counts and sizes

void TCustomGrid::SetColCount(int Value) {
  Value = std::max(1, Value);
  const int oldCols = ColCount(), oldRows = RowCount();
  if (Value == oldCols) return;
  // At least one column stays scrollable, which ClampCurrent relies on for its bounds. Unlike the
  // fixed rows, a lowered fixed column count is not raised again when columns come back.
  if (fixedCols_ >= Value) fixedCols_ = Value - 1;
  // The store drops cells outside its new size without freeing their objects, so the objects are
  // released while the old cells can still be reached.
  if (Value < oldCols) ReleaseCellObjects(Value, 0, oldCols - 1, oldRows - 1);
  cols_.SetCount(Value);
  ResizeCellStore(Value, oldRows);
  ClampCurrent();
  SizeChanged(oldCols, oldRows);
}

// Shrinking to or below the fixed rows lowers their number for the time being; growing past the
// remembered number brings it back. With 2 fixed rows, a count of 1 leaves 0 fixed and remembers
// 2; a count of 2 changes nothing more, as one row must stay scrollable; a count of 3 restores the
// 2.
void TCustomGrid::SetRowCount(int Value) {
  Value = std::max(1, Value);
  const int oldCols = ColCount(), oldRows = RowCount();
  if (Value == oldRows) return;
  if (fixedRows_ >= Value) {
    // The maximum keeps the first, highest number over several shrinks: 3 fixed rows cut to 2 and
    // then to 1 still come back as 3.
    fixedRowsLowered_ = std::max(fixedRowsLowered_, fixedRows_);
    fixedRows_ = Value - 1;
  } else if (fixedRowsLowered_ > fixedRows_ && Value > fixedRowsLowered_) {
    fixedRows_ = fixedRowsLowered_;
    fixedRowsLowered_ = 0;
  }
  if (Value < oldRows) ReleaseCellObjects(0, Value, oldCols - 1, oldRows - 1);
  rows_.SetCount(Value);
  ResizeCellStore(oldCols, Value);
  ClampCurrent();
  SizeChanged(oldCols, oldRows);
}

void TCustomGrid::SetFixedCols(int Value) {
  if (Value < 0) throw EInvalidGridOperation("Fixed column count may not be negative");
  if (Value >= ColCount())
    throw EInvalidGridOperation("Fixed column count must be less than column count");
  if (Value == fixedCols_) return;
  fixedCols_ = Value;
  ClampCurrent();
  Invalidate();
}

void TCustomGrid::SetFixedRows(int Value) {
  if (Value < 0) throw EInvalidGridOperation("Fixed row count may not be negative");
  if (Value >= RowCount())
    throw EInvalidGridOperation("Fixed row count must be less than row count");
  // An explicit number replaces one remembered by SetRowCount, even when it equals the present
  // one, so this stands before the early return.
  fixedRowsLowered_ = 0;
  if (Value == fixedRows_) return;
  fixedRows_ = Value;
  ClampCurrent();
  Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int Value) {
  cols_.SetDefaultSize(Value);
  ClampCurrent();
  ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int Value) {
  rows_.SetDefaultSize(Value);
  ClampCurrent();
  RowHeightsChanged();
}

void TCustomGrid::SetColWidths(int Index, int Value) {
  // A negative width is compared as 0, so setting -5 on a column already 0 wide does nothing. An
  // index outside the grid is ignored rather than reported.
  if (Index < 0 || Index >= ColCount() || cols_.Size(Index) == std::max(0, Value)) return;
  cols_.SetSize(Index, Value);
  ColWidthsChanged();
}

void TCustomGrid::SetRowHeights(int Index, int Value) {
  if (Index < 0 || Index >= RowCount() || rows_.Size(Index) == std::max(0, Value)) return;
  rows_.SetSize(Index, Value);
  RowHeightsChanged();
}

void TCustomGrid::SetGridLineWidth(int Value) {
  Value = std::max(0, Value);
  if (Value == GridLineWidth()) return;
  // Both axes carry the same line width; GridLineWidth answers with one value for the two, so they
  // must change together.
  cols_.SetLineWidth(Value);
  rows_.SetLineWidth(Value);
  ClampCurrent();
  Invalidate();
}

void TCustomGrid::SetFixedColor(TColor Value) {
  if (fixedColor_ == Value) return;
  fixedColor_ = Value;
  Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions Value) {
  if (options_ == Value) return;
  options_ = Value;
  // Without range selection the selection is a single cell, so the anchor falls back onto the
  // current cell.
  if (!(options_ & goRangeSelect)) anchor_ = current_;
  if (!(options_ & goEditing) && editorMode_) HideEditor();
  Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle Value) {
  if (scrollBars_ == Value) return;
  scrollBars_ = Value;
  UpdateScrollRange();
}

// A repaint is enough: widths and offsets are kept left to right, and CellRect, GridRectToScreen
// and MouseToCell mirror their results when asked.
void TCustomGrid::SetRightToLeft(bool Value) {
  if (rightToLeft_ == Value) return;
  rightToLeft_ = Value;
  Invalidate();
}

// The offset of the first scrollable column is also the extent of all fixed columns before it.
int TCustomGrid::FixedColsWidth() const { return static_cast<int>(cols_.Start(fixedCols_)); }
int TCustomGrid::FixedRowsHeight() const { return static_cast<int>(rows_.Start(fixedRows_)); }

void TCustomGrid::SizeChanged(int, int) {
  UpdateScrollRange();
  Invalidate();
}

void TCustomGrid::ColWidthsChanged() {
  // Narrower columns may let the last one show whole from an earlier left column, so the view is
  // pulled back to the new limit. MoveTopLeft returns at once when the corner stays, hence the
  // refreshing calls that follow it here.
  MoveTopLeft(std::min(topLeft_.X, MaxLeftCol()), topLeft_.Y);
  UpdateScrollRange();
  UpdateEditor();
  Invalidate();
}

void TCustomGrid::RowHeightsChanged() {
  MoveTopLeft(topLeft_.X, std::min(topLeft_.Y, MaxTopRow()));
  UpdateScrollRange();
  UpdateEditor();
  Invalidate();
}

// Works directly on current_ and anchor_, so the counts and fixed counts must already be final.
// std::clamp needs its low bound not above the high one: the setters keep each fixed count below
// its total, and FirstToShow never answers below the fixed count.
void TCustomGrid::ClampCurrent() {
  auto clampCoord = [this](TGridCoord& c) {
    c.X = std::clamp(c.X, fixedCols_, ColCount() - 1);
    c.Y = std::clamp(c.Y, fixedRows_, RowCount() - 1);
  };
  clampCoord(current_);
  clampCoord(anchor_);
  TGridCoord tl = topLeft_;
  tl.X = std::clamp(tl.X, fixedCols_, MaxLeftCol());
  tl.Y = std::clamp(tl.Y, fixedRows_, MaxTopRow());
  if (!(tl == topLeft_)) MoveTopLeft(tl.X, tl.Y);
}

// --- view

TRect TCustomGrid::GridClientRect() const {
  const int extent = ScrollBarExtent();
  // The vertical bar takes its extent from the width and the horizontal one from the height; a
  // client area smaller than a bar gives 0, not a negative size.
  return Rect(0, 0, std::max(0, ClientWidth() - (vbarShown_ ? extent : 0)),
              std::max(0, ClientHeight() - (hbarShown_ ? extent : 0)));
}

namespace {
// FirstToShow by the laid-out offsets: the whole axis is laid out if its sizes changed.
int FirstToShowByOffsets(const TGridAxis& Axis, int Fixed, int Last, std::int64_t Avail) {
  // With entries of 20 pixels, Last 9 and 90 pixels of room, the end is 200 and the earliest
  // usable offset 110. That lies in entry 5, which starts at 100 and would be cut, so the answer
  // is 6.
  const std::int64_t end = Axis.Start(Last + 1);
  int t = Axis.IndexAt(std::max<std::int64_t>(0, end - Avail));
  if (t < 0) t = 0;
  if (t < Axis.Count() && Axis.Start(t) < end - Avail) ++t;
  return std::clamp(t, Fixed, std::max(Fixed, Last));
}

// The smallest first scrollable entry from which entry Last is shown whole in Avail pixels. The
// walk goes back from Last over the entries that fit, so an axis whose sizes just changed (rows
// moved, added or taken away) is not laid out whole to answer it; a walk over many entries of no
// size (rows of height 0) gives way to the laid-out offsets, which answer it in a search.
int FirstToShow(const TGridAxis& Axis, int Fixed, int Last, std::int64_t Avail) {
  // With no room beside the fixed entries nothing can be shown whole, so the view may go as far as
  // Last itself.
  if (Avail <= 0) return std::max(Fixed, Last);
  constexpr int longestWalk = 4096;
  // Extents from entry t up to Last; the lowest entry passed that takes room.
  int t = std::clamp(Last + 1, 0, Axis.Count());
  std::int64_t behind = 0;
  int firstTaking = t;
  // With entries of 20 pixels, Last 9 and 90 pixels of room, the walk passes 9 to 5 and reaches
  // 100; entry 5 is cut, so the answer is 6. With exactly 100 pixels of room, entry 5 fits and is
  // the answer.
  for (int walked = 0; t > 0 && behind < Avail; ++walked) {
    if (walked == longestWalk) return FirstToShowByOffsets(Axis, Fixed, Last, Avail);
    const int e = Axis.Extent(--t);
    if (e > 0) firstTaking = t;
    behind += e;
  }
  if (behind < Avail) {
    // Everything up to Last fits: the first entry is the first that takes room.
    t = firstTaking;
  } else if (behind > Avail) {
    // Entry t is cut at the top: the next one is the first shown whole.
    ++t;
  }
  // When Last alone is larger than the room, the walk ends one past it; the clamp brings that back
  // to Last, which is then shown from its start and cut at its end.
  return std::clamp(t, Fixed, std::max(Fixed, Last));
}

// The number of entries from First that fit whole in Avail pixels.
int FittingCount(const TGridAxis& Axis, int First, std::int64_t Avail) {
  if (First >= Axis.Count() || Avail <= 0) return 0;
  // The entry the far edge falls in is not counted, as it is cut there. With entries of 20 pixels,
  // First 3 and 90 pixels of room, the edge lies at 150 in entry 7, so 4 entries fit.
  const int j = Axis.IndexAt(Axis.Start(First) + Avail);
  return std::max(0, std::min(j, Axis.Count()) - First);
}
}  // namespace

int TCustomGrid::MaxTopRow() const {
  const TRect r = GridClientRect();
  return FirstToShow(rows_, fixedRows_, RowCount() - 1, r.Height() - FixedRowsHeight());
}

int TCustomGrid::MaxLeftCol() const {
  const TRect r = GridClientRect();
  return FirstToShow(cols_, fixedCols_, ColCount() - 1, r.Width() - FixedColsWidth());
}

int TCustomGrid::VisibleRowCount() const {
  const TRect r = GridClientRect();
  const int n = FittingCount(rows_, topLeft_.Y, r.Height() - FixedRowsHeight());
  // A row taller than the room still counts as one visible row as long as the grid has scrollable
  // rows.
  return (n == 0 && RowCount() > fixedRows_) ? 1 : n;
}

int TCustomGrid::VisibleColCount() const {
  const TRect r = GridClientRect();
  const int n = FittingCount(cols_, topLeft_.X, r.Width() - FixedColsWidth());
  return (n == 0 && ColCount() > fixedCols_) ? 1 : n;
}

void TCustomGrid::SetTopRow(int Value) {
  // Callers may pass values out of range: the scroll messages hand over targets such as one row
  // above the first, and this clamp is what stops them.
  Value = std::clamp(Value, fixedRows_, std::max(fixedRows_, MaxTopRow()));
  if (Value != topLeft_.Y) MoveTopLeft(topLeft_.X, Value);
}

void TCustomGrid::SetLeftCol(int Value) {
  Value = std::clamp(Value, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
  if (Value != topLeft_.X) MoveTopLeft(Value, topLeft_.Y);
}

// Takes the corner as given, so callers bring it into range first. topLeft_ is set before the
// other calls because the scroll range and ScrollCells read the new corner from it; ScrollCells
// gets the old one as its argument.
void TCustomGrid::MoveTopLeft(int ALeft, int ATop) {
  if (ALeft == topLeft_.X && ATop == topLeft_.Y) return;
  const TGridCoord old = topLeft_;
  topLeft_ = {ALeft, ATop};
  UpdateScrollRange();
  UpdateEditor();
  ScrollCells(old);
  TopLeftChanged();
}

// The scrollable cells move on the screen as they are and only the rows (columns) that come into
// view are painted; a move in both directions, one of a view or more, or a grid whose picture
// is more than its cells repaints whole.
void TCustomGrid::ScrollCells(TGridCoord OldTopLeft) {
  if (!Showing()) return;
  const bool vertical = OldTopLeft.X == topLeft_.X;
  const bool horizontal = OldTopLeft.Y == topLeft_.Y;
  const TRect client = GridClientRect();
  TRect area = client;
  std::int64_t shift = 0;
  if (vertical) {
    // Only the fixed rows stay out of the moving area: fixed columns belong to their rows and move
    // along with them. In a horizontal move it is the other way round.
    area.Top += FixedRowsHeight();
    // The shift is the way the picture travels: going from top row 3 to 5 with rows of 20 pixels
    // gives 60 - 100 = -40, so the cells move up.
    shift = rows_.Start(OldTopLeft.Y) - rows_.Start(topLeft_.Y);
  } else if (horizontal) {
    if (rightToLeft_)
      area.Right -= FixedColsWidth();
    else
      area.Left += FixedColsWidth();
    shift = cols_.Start(OldTopLeft.X) - cols_.Start(topLeft_.X);
    // Mirrored columns grow towards the left, so the same change of left column moves the picture
    // the other way.
    if (rightToLeft_) shift = -shift;
  }
  // ScrollsByCopy gets the area by reference and runs before the size tests, so whatever it
  // changes in the area counts in them.
  const bool copies = (vertical || horizontal) && ScrollsByCopy(area) && area.Width() > 0 && area.Height() > 0 &&
                      std::abs(shift) < (vertical ? area.Height() : area.Width());
  if (!copies) {
    Invalidate();
    return;
  }
  const int d = static_cast<int>(shift);
  if (!ScrollWidgetArea(vertical ? 0 : d, vertical ? d : 0, area)) Invalidate();
}

bool TCustomGrid::ScrollsByCopy(TRect&) const { return true; }

// Returns false without touching the widget when the picture cannot be moved; ScrollCells then
// repaints everything.
bool TCustomGrid::ScrollWidgetArea(int DX, int DY, const TRect& Area) {
  // Without a background colour the grid cannot claim to paint every pixel, which the opaque
  // setting below depends on.
  if (PaintHeld() || BackgroundColor() == clNone) return false;
  QWidget* w = Widget();
  const QRect area(Area.Left, Area.Top, Area.Width(), Area.Height());
  // A child window (an editor, say) would have its picture moved with the cells.
  for (QObject* o : w->children()) {
    auto* child = qobject_cast<QWidget*>(o);
    if (child && child->isVisible() && !child->isWindow() && child->geometry().intersects(area)) return false;
  }
  // The grid paints every pixel it is asked to (its colour first), so the window system may move
  // its picture rather than repaint it over the parent's background.
  const bool opaque = w->testAttribute(Qt::WA_OpaquePaintEvent);
  w->setAttribute(Qt::WA_OpaquePaintEvent);
  w->scroll(DX, DY, area);
  // The widget gets its former setting back, so the opaque claim covers this scroll call only.
  w->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
  return true;
}

void TCustomGrid::TopLeftChanged() {
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

// Moves the view no further than needed on each axis. Fixed cells are in view anyway and leave
// their axis alone; a cell before the corner becomes the corner; one beyond the far edge is
// brought in whole by FirstToShow. With rows of 20 pixels, 90 pixels of room and top row 0, row 4
// ends at 100, so the top becomes 1.
void TCustomGrid::ScrollIntoView(int ACol, int ARow) {
  const TRect r = GridClientRect();
  int left = topLeft_.X, top = topLeft_.Y;
  if (ACol >= fixedCols_) {
    if (ACol < left)
      left = ACol;
    else if (cols_.Start(ACol + 1) - cols_.Start(left) > r.Width() - FixedColsWidth())
      left = FirstToShow(cols_, fixedCols_, ACol, r.Width() - FixedColsWidth());
  }
  if (ARow >= fixedRows_) {
    if (ARow < top)
      top = ARow;
    else if (rows_.Start(ARow + 1) - rows_.Start(top) > r.Height() - FixedRowsHeight())
      top = FirstToShow(rows_, fixedRows_, ARow, r.Height() - FixedRowsHeight());
  }
  MoveTopLeft(left, top);
}

// Gives the left-to-right position, before any mirroring. A scrollable column before the left one
// gets a position under the fixed columns, so callers must rule it out, as CellRect does.
int TCustomGrid::ColumnLeft(int ACol) const {
  const TRect r = GridClientRect();
  if (ACol < fixedCols_) return r.Left + static_cast<int>(cols_.Start(ACol));
  return r.Left + FixedColsWidth() + static_cast<int>(cols_.Start(ACol) - cols_.Start(topLeft_.X));
}

int TCustomGrid::RowTop(int ARow) const {
  const TRect r = GridClientRect();
  if (ARow < fixedRows_) return r.Top + static_cast<int>(rows_.Start(ARow));
  return r.Top + FixedRowsHeight() + static_cast<int>(rows_.Start(ARow) - rows_.Start(topLeft_.Y));
}

// Empty for a cell outside the grid, scrolled away, without size or starting past the far edge. A
// cell that is only partly in view comes back in full size, not cut to the client area.
TRect TCustomGrid::CellRect(int ACol, int ARow) const {
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) return {};
  if ((ACol >= fixedCols_ && ACol < topLeft_.X) || (ARow >= fixedRows_ && ARow < topLeft_.Y))
    return {};
  const int w = cols_.Size(ACol), h = rows_.Size(ARow);
  if (w == 0 || h == 0) return {};
  const TRect client = GridClientRect();
  const int x = ColumnLeft(ACol), y = RowTop(ARow);
  if (x >= client.Right || y >= client.Bottom) return {};
  TRect cell = Rect(x, y, x + w, y + h);
  if (rightToLeft_) {
    // Mirroring swaps the edges: in a client 300 wide, a cell from 40 to 100 comes to lie from 200
    // to 260. The old left edge is still needed for the new right one, so the new left waits in a
    // local.
    const int l = client.Left + client.Right - cell.Right;
    cell.Right = client.Left + client.Right - cell.Left;
    cell.Left = l;
  }
  return cell;
}

// Expects a position already mirrored back by MouseToCell. Beyond the fixed columns the offset
// skips what is scrolled away: with 50 pixels of fixed columns and a left column starting at 200,
// position 70 is offset 220. Empty space after the last column gives -1.
int TCustomGrid::ColumnAt(int X) const {
  const TRect r = GridClientRect();
  if (X < r.Left || X >= r.Right) return -1;
  const int x = X - r.Left;
  const int fixedW = FixedColsWidth();
  int c;
  if (x < fixedW)
    c = cols_.IndexAt(x);
  else
    c = cols_.IndexAt(x - fixedW + cols_.Start(topLeft_.X));
  return (c < 0 || c >= ColCount()) ? -1 : c;
}

int TCustomGrid::RowAt(int Y) const {
  const TRect r = GridClientRect();
  if (Y < r.Top || Y >= r.Bottom) return -1;
  const int y = Y - r.Top;
  const int fixedH = FixedRowsHeight();
  int row;
  if (y < fixedH)
    row = rows_.IndexAt(y);
  else
    row = rows_.IndexAt(y - fixedH + rows_.Start(topLeft_.Y));
  return (row < 0 || row >= RowCount()) ? -1 : row;
}

void TCustomGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
  if (rightToLeft_) {
    const TRect r = GridClientRect();
    // Here a pixel is mirrored, not an edge, hence the -1: in a client 300 wide, pixel 0 becomes
    // 299, while 300 would fall outside.
    X = r.Left + r.Right - 1 - X;
  }
  ACol = ColumnAt(X);
  ARow = RowAt(Y);
}

TGridCoord TCustomGrid::MouseCoord(int X, int Y) const {
  TGridCoord c;
  MouseToCell(X, Y, c.X, c.Y);
  return c;
}

void TCustomGrid::InvalidateCell(int ACol, int ARow) {
  InvalidateGridRect(TGridRect{ACol, ARow, ACol, ARow});
}

void TCustomGrid::InvalidateRow(int ARow) { InvalidateGridRect(TGridRect{0, ARow, ColCount() - 1, ARow}); }
void TCustomGrid::InvalidateCol(int ACol) { InvalidateGridRect(TGridRect{ACol, 0, ACol, RowCount() - 1}); }

// Marks the part of the cells' rectangle that is in view, with the lines around it (a cell's
// look may reach onto its lines).
void TCustomGrid::InvalidateGridRect(const TGridRect& R) {
  // A grid not on the screen paints whole when it is shown: nothing to mark before.
  if (!Showing()) return;
  const TRect area = GridRectToScreen(R);
  if (area.IsEmpty()) return;
  const int lw = GridLineWidth() + 1;
  InvalidateRect(Rect(area.Left - lw, area.Top - lw, area.Right + lw, area.Bottom + lw));
}

namespace {
// The entries of [First, Last] in view on one axis: the fixed ones and those from the first
// scrollable one on, as far as Room reaches. Their layout span (start, end) comes back; empty
// (start >= end) when none is in view.
std::pair<std::int64_t, std::int64_t> SpanInView(const TGridAxis& Axis, int Fixed, int TopLeft, int First, int Last,
                                                 std::int64_t Room) {
  First = std::max(First, 0);
  Last = std::min(Last, Axis.Count() - 1);
  std::int64_t start = 0, end = 0;
  const std::int64_t fixedExtent = Axis.Start(Fixed);
  // Cuts a piece to the room and joins it to what was found before. The join leaves no gap: when
  // the range covers both fixed and scrollable entries in view, the fixed piece ends where the
  // first scrollable one begins.
  auto add = [&](std::int64_t S, std::int64_t E) {
    S = std::max<std::int64_t>(S, 0);
    E = std::min(E, Room);
    if (S >= E) return;
    if (start >= end) {
      start = S;
      end = E;
    } else {
      start = std::min(start, S);
      end = std::max(end, E);
    }
  };
  if (First < Fixed) add(Axis.Start(First), Axis.Start(std::min(Last, Fixed - 1) + 1));
  // Entries between the fixed ones and the corner are scrolled away and skipped. With 1 fixed
  // entry, corner 5 and entries of 20 pixels, the shift is 20 - 100 = -80, so entry 5 starts at
  // pixel 20, right after the fixed one.
  const int from = std::max(First, std::max(Fixed, TopLeft));
  if (from <= Last) {
    const std::int64_t shift = fixedExtent - Axis.Start(TopLeft);
    add(Axis.Start(from) + shift, Axis.Start(Last + 1) + shift);
  }
  return {start, end};
}
}  // namespace

// The range includes its last column and row. In contrast to CellRect, the result is cut to the
// client area, and cells scrolled away inside the range do not make it empty.
TRect TCustomGrid::GridRectToScreen(const TGridRect& R) const {
  if (R.Left > R.Right || R.Top > R.Bottom) return {};
  const TRect client = GridClientRect();
  const auto [x0, x1] = SpanInView(cols_, fixedCols_, topLeft_.X, R.Left, R.Right, client.Width());
  const auto [y0, y1] = SpanInView(rows_, fixedRows_, topLeft_.Y, R.Top, R.Bottom, client.Height());
  if (x0 >= x1 || y0 >= y1) return {};
  TRect r = Rect(client.Left + static_cast<int>(x0), client.Top + static_cast<int>(y0),
                 client.Left + static_cast<int>(x1), client.Top + static_cast<int>(y1));
  if (rightToLeft_) {
    const int l = client.Left + client.Right - r.Right;
    r.Right = client.Left + client.Right - r.Left;
    r.Left = l;
  }
  return r;
}

// --- scroll bars

void TCustomGrid::SetKeepScrollBar(int Bar, bool Value) {
  bool& flag = Bar == SB_VERT ? vbarAlways_ : hbarAlways_;
  if (flag == Value) return;
  flag = Value;
  UpdateScrollRange();
}

// Up to 127 scroll steps, the thumb position is the number of entries scrolled past. Beyond that
// it is scaled to 0..127: with 1011 rows, 1 fixed and 10 visible, the span is 1000, and 250 rows
// scrolled past give about 32.
TGridScrollInfo TCustomGrid::ScrollInfo(int Bar) const {
  TGridScrollInfo info;
  const bool vert = Bar == SB_VERT;
  const int fixed = vert ? fixedRows_ : fixedCols_;
  const int last = vert ? MaxTopRow() : MaxLeftCol();
  const int pos = (vert ? topLeft_.Y : topLeft_.X) - fixed;
  const int range = last - fixed;
  const bool wanted = scrollBars_ == ssBoth || scrollBars_ == (vert ? ssVertical : ssHorizontal);
  info.Visible = wanted && (range > 0 || (vert ? vbarAlways_ : hbarAlways_));
  if (range <= 0) return info;
  if (range <= 127) {
    info.Max = range;
    info.Pos = pos;
    return info;
  }
  const int span = vert ? RowCount() - VisibleRowCount() - fixedRows_
                        : ColCount() - VisibleColCount() - fixedCols_;
  info.Max = 127;
  // The visible count depends on the corner when sizes differ, so the position may exceed the
  // span; the clamp holds it at 127. A span of 0 or less must not reach the division.
  info.Pos = span > 0 ? std::clamp(MulDiv(pos, 127, span), 0, 127) : 0;
  return info;
}

// The reverse of ScrollInfo, using the same limit of 127 to choose between direct and scaled
// positions; change both together. Scaled positions are coarse: with a span of 1000, position 32
// leads to about 252 rows past the fixed ones, though 250 gave that position.
int TCustomGrid::ThumbToIndex(int Bar, int Pos) const {
  const bool vert = Bar == SB_VERT;
  const int fixed = vert ? fixedRows_ : fixedCols_;
  const int range = (vert ? MaxTopRow() : MaxLeftCol()) - fixed;
  if (range <= 127) return fixed + std::clamp(Pos, 0, std::max(0, range));
  const int span = vert ? RowCount() - VisibleRowCount() - fixedRows_
                        : ColCount() - VisibleColCount() - fixedCols_;
  return MulDiv(std::clamp(Pos, 0, 127), span, 127) + fixed;
}


namespace {
// The target may lie outside First..Last, as with a line up from the first entry; SetTopRow and
// SetLeftCol clamp it. A page moves at least one entry.
int ScrollTarget(int Code, int Pos, int Current, int Page, int First, int Last,
                 const std::function<int(int)>& Thumb, bool Tracking) {
  switch (Code) {
    case SB_LINEUP: return Current - 1;
    case SB_LINEDOWN: return Current + 1;
    case SB_PAGEUP: return Current - std::max(1, Page);
    case SB_PAGEDOWN: return Current + std::max(1, Page);
    case SB_THUMBPOSITION: return Thumb(Pos);
    // Without live tracking the view stays put during the drag and moves on SB_THUMBPOSITION.
    case SB_THUMBTRACK: return Tracking ? Thumb(Pos) : Current;
    case SB_TOP: return First;
    case SB_BOTTOM: return Last;
    default: return Current;
  }
}
}  // namespace

void TCustomGrid::WMVScroll(TMessage& Message) {
  // The low 16 bits carry the scroll code and the next 16 the thumb position: 0x00280005 is code 5
  // at position 40. Positions from ScrollInfo end at 127, so they fit however many rows there are.
  const int code = static_cast<int>(Message.WParam & 0xFFFF);
  const int pos = static_cast<int>((Message.WParam >> 16) & 0xFFFF);
  SetTopRow(ScrollTarget(code, pos, TopRow(), VisibleRowCount(), fixedRows_, MaxTopRow(),
                         [this](int p) { return ThumbToIndex(SB_VERT, p); },
                         (options_ & goThumbTracking) != 0));
  Message.Result = 0;
}

void TCustomGrid::WMHScroll(TMessage& Message) {
  const int code = static_cast<int>(Message.WParam & 0xFFFF);
  const int pos = static_cast<int>((Message.WParam >> 16) & 0xFFFF);
  // Codes mean the same in a right-to-left grid: SB_LINEDOWN goes to the next higher column,
  // whichever side that is on.
  SetLeftCol(ScrollTarget(code, pos, LeftCol(), VisibleColCount(), fixedCols_, MaxLeftCol(),
                          [this](int p) { return ThumbToIndex(SB_HORZ, p); },
                          (options_ & goThumbTracking) != 0));
  Message.Result = 0;
}

void TCustomGrid::Resize() {
  TCustomControl::Resize();
  // A larger window lowers the highest useful top row and left column, so the view is pulled back
  // here instead of leaving empty space after the last cells.
  ClampCurrent();
  UpdateScrollRange();
  UpdateEditor();
}

void TCustomGrid::ChangeScale(int M, int D) {
  if (M == D || D == 0) return;
  auto scale = [M, D](TGridAxis& Axis) {
    const int oldDefault = Axis.DefaultSize();
    // All sizes are read before the default changes, since they decide afterwards which entries
    // had a size of their own. Scaling by 3/2 turns a default of 20 into 30 and a row of 50 into
    // 75; entries that were 20 follow the new default. Line widths are not scaled.
    std::vector<int> sizes(static_cast<std::size_t>(Axis.Count()));
    for (int i = 0; i < Axis.Count(); ++i) sizes[static_cast<std::size_t>(i)] = Axis.Size(i);
    Axis.SetDefaultSize(MulDiv(oldDefault, M, D));
    for (int i = 0; i < Axis.Count(); ++i)
      if (sizes[static_cast<std::size_t>(i)] != oldDefault)
        Axis.SetSize(i, MulDiv(sizes[static_cast<std::size_t>(i)], M, D));
  };
  scale(cols_);
  scale(rows_);
  // Both axes are scaled before either call, because each one refreshes the editor and scroll
  // range of the whole grid.
  ColWidthsChanged();
  RowHeightsChanged();
}
