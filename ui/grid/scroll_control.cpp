/*
 * Draws a plain rectangular thumb for the parent grid and turns presses and drags on the control
 * into a new top row or left column. One helper computes the thumb from the grid's current counts
 * and sizes, and painting, hit testing and the start and length getters go through it, so no thumb
 * position is stored that could go stale. A press on the thumb records where the drag began, the
 * moves are measured against that record, and the release ends the drag. Without a string grid as
 * parent these steps do nothing beyond the inherited mouse handling.
 */
#include "ui/grid/scroll_control.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/canvas.h"
#include "ui/grid/string_grid.h"

TScrollControl::TScrollControl(TComponent* AOwner) : TCustomControl(AOwner) { TCustomControl::SetColor(clSilver); }

TQvStringGrid* TScrollControl::Grid() const { return dynamic_cast<TQvStringGrid*>(Parent()); }

void TScrollControl::Thumb(int& Start, int& Length) const {
  Start = 0;
  Length = 0;
  TQvStringGrid* g = Grid();
  if (g == nullptr) return;
  const bool vert = direction_ == sdVertical;
  const int length = vert ? Height() : Width();
  int fixed = 0, tail = 0;
  if (vert) {
    for (int r = 0; r < g->FixedRows() && r < g->RowCount(); ++r) fixed += g->RowHeights(r);
    for (int r = std::max(0, g->RowCount() - g->FixedFooters()); r < g->RowCount(); ++r) tail += g->RowHeights(r);
  } else {
    for (int c = 0; c < g->FixedCols() && c < g->ColCount(); ++c) fixed += g->ColWidths(c);
    for (int c = std::max(0, g->ColCount() - g->FixedRightCols()); c < g->ColCount(); ++c) tail += g->ColWidths(c);
  }
  // The track is what remains between the fixed rows and the footers. With a height of 300, a
  // fixed row of 20, no footers, 101 rows, 10 of them visible and top row 51, the track is 280,
  // the start 20 + 280 * 50 / 100 = 160 and the length 280 * 10 / 101, rounded to 28.
  const double track = length - fixed - tail;
  const int count = vert ? g->RowCount() : g->ColCount();
  const int visible = vert ? g->VisibleRowCount() : g->VisibleColCount();
  const int first = vert ? g->TopRow() : g->LeftCol();
  const int fixedCount = vert ? g->FixedRows() : g->FixedCols();
  const double c = static_cast<double>(visible) / std::max(1, count);
  // The lower bound of 1 keeps the division defined when the grid is empty or has nothing but
  // fixed rows.
  const double b = static_cast<double>(first - fixedCount) / std::max(1, count - fixedCount);
  Start = fixed + static_cast<int>(std::lround(track * b));
  Length = std::max(20, static_cast<int>(std::lround(track * c)));
  // The minimum length of 20 can push the thumb past the end: a start of 290 in a control 300 long
  // is drawn back to 280.
  if (Start + Length > length) Start = length - Length;
}

int TScrollControl::ThumbStart() const {
  int start, length;
  Thumb(start, length);
  return start;
}

int TScrollControl::ThumbLength() const {
  int start, length;
  Thumb(start, length);
  return length;
}

bool TScrollControl::ThumbShown() const {
  TQvStringGrid* g = Grid();
  if (g == nullptr) return false;
  // With 101 rows, one fixed and 10 visible, 11 < 101 shows the thumb; with 11 rows the same sum
  // reaches the count and nothing is drawn.
  return direction_ == sdVertical ? g->VisibleRowCount() + g->FixedRows() < g->RowCount()
                                  : g->VisibleColCount() + g->FixedCols() < g->ColCount();
}

void TScrollControl::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Pen().SetColor(Color());
  canvas.Brush().SetColor(Color());
  if (!ThumbShown()) return;
  int start, length;
  Thumb(start, length);
  if (direction_ == sdVertical)
    canvas.Rectangle(0, start, scrollWidth_, start + length);
  else
    canvas.Rectangle(start, 0, start + length, scrollWidth_);
}

void TScrollControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  TQvStringGrid* g = Grid();
  if (g == nullptr) return;
  int start, length;
  Thumb(start, length);
  const bool vert = direction_ == sdVertical;
  const int at = vert ? Y : X;
  if (at < start) {
    if (vert)
      g->SetTopRow(std::max(g->FixedRows(), g->TopRow() - g->VisibleRowCount()));
    else
      g->SetLeftCol(std::max(g->FixedCols(), g->LeftCol() - g->VisibleColCount()));
  } else if (at > start + length) {
    // The last page starts at count minus visible: from top row 85 of 101 with 10 visible, a page
    // down stops at 91 instead of 95. The outer maximum is applied last, so the fixed rows win
    // when the grid is shorter than a page.
    if (vert)
      g->SetTopRow(std::max(g->FixedRows(), std::min(g->TopRow() + g->VisibleRowCount(), g->RowCount() - g->VisibleRowCount())));
    else
      g->SetLeftCol(std::max(g->FixedCols(), std::min(g->LeftCol() + g->VisibleColCount(), g->ColCount() - g->VisibleColCount())));
  } else {
    // MouseMove needs both values: the pointer's place at the press and the first row or column of
    // that moment.
    dragging_ = true;
    dragFrom_ = at;
    dragFirst_ = vert ? g->TopRow() : g->LeftCol();
  }
  Invalidate();
}

void TScrollControl::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  TQvStringGrid* g = Grid();
  if (!dragging_ || g == nullptr) return;
  if (direction_ == sdVertical) {
    const int span = std::max(1, Height() - (g->RowCount() > 0 ? g->RowHeights(0) : 0));
    // The distance is taken from the press, not from the previous move, so rounding errors don't
    // add up. With a span of 280 and 101 rows, 28 pixels give 10.1, hence 10 rows from the first
    // row at the press.
    int row = static_cast<int>(std::lround(static_cast<double>(Y - dragFrom_) / span * g->RowCount())) + dragFirst_;
    row = std::max(g->FixedRows(), std::min(row, g->RowCount() - g->VisibleRowCount()));
    g->SetTopRow(row);
  } else {
    const int span = std::max(1, Width() - (g->ColCount() > 0 ? g->ColWidths(0) : 0));
    int col = static_cast<int>(std::lround(static_cast<double>(X - dragFrom_) / span * g->ColCount())) + dragFirst_;
    col = std::max(g->FixedCols(), std::min(col, g->ColCount() - g->VisibleColCount()));
    g->SetLeftCol(col);
  }
  Invalidate();
}

void TScrollControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  dragging_ = false;
}
