// Mouse moves: the hover state the press and release read (zones, armed sizing borders, the
// resizer grip, hot buttons, links), touch scrolling, whole-row and whole-column drags with
// auto-scroll, the sizing lines and hint, the start of a drag of cells, and the column and row
// moving feedback; the mouse entering and leaving the grid.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/gui/cursor_pos.h"
#include "platform/gui/forms.h"
#include "platform/gui/hint_windows.h"
#include "ui/core/cell_text.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/html_hint_window.h"
#include "ui/grid/interact/grid_interaction.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/no_active_form.h"
#include "ui/grid/string_grid.h"

namespace {

// The left and top edges count as inside, the right and bottom edges as outside, so a point on the
// border shared by two touching rectangles hits one of them, and an empty rectangle contains no
// point.
bool Inside(const TRect& R, int X, int Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

}  // namespace

// Runs the helpers in a fixed order because they feed each other. The header drag comes before
// MoveZones and so works with the zone found by the previous move; it can also set
// scrolledUpInMove_, which MoveZones reads right after. MoveGrip follows MoveSizingBorders because
// it fills MouseSizingState just when the borders left it at 0. The inherited handler runs late,
// and the sizing feedback after it, so the feedback sees the grid state that handler leaves.
void TGridInteraction::WMMouseMove(TMessage& Message) {
  // Each half of LParam is a signed 16-bit number. While the mouse is captured the pointer can be
  // left of or above the grid, and the cast turns 0xFFFF into -1 where a plain mask would give
  // 65535.
  const int x = static_cast<std::int16_t>(Message.LParam & 0xFFFF);
  const int y = static_cast<std::int16_t>((Message.LParam >> 16) & 0xFFFF);
  const bool designing = grid_.ComponentState() & csDesigning;
  // With RangeSelectAndEdit, a move after a press drops goEditing as long as no editor is open, so
  // that dragging selects a range. This handler does not put the option back.
  if (rangeEditPress_ && grid_.MouseActions()->RangeSelectAndEdit() && (grid_.Options() & goEditing) &&
      !EditorActive())
    grid_.SetOptions(grid_.Options() & ~goEditing);
  if (touch_.Active) MoveTouch(x, y);
  // Taken before the header drags and the inherited handler, both of which can change the
  // selection, so the comparison at the end reports the total change of this move once.
  const TGridRect before = grid_.Selection();
  int col = -1, row = -1;
  grid_.MouseToCell(x, y, col, row);
  if (!designing) {
    MoveHover(col, row);
    MoveHoverButtons(col, row, x, y);
  }
  MoveHotButton(col, row, x, y);
  MoveHeaderDrags(col, row, y);
  MoveSizingBorders(col, row, x, y);
  const bool overGrip = MoveGrip(col, row, x, y);
  // When a drag of cells has started, the inherited handler must not see this move, or it would go
  // on treating it as a selection; the zones, links and hints are skipped with it.
  if (MoveDragStart(col, row, x, y, overGrip)) return;
  if (!designing) {
    MoveZones(col, row, x, y, overGrip);
    MoveLinks(col, row, x, y);
  }
  MoveHints(col, row);
  MoveRangeRectangle();
  // The inherited handler may scroll sideways during a selection drag. With KeepHorizScroll the
  // old left column is put back inside an update block, except while a column is being moved,
  // where scrolling is needed to reach the target.
  const int left = grid_.LeftCol();
  InheritedWndProc(Message);
  if (grid_.Navigation()->KeepHorizScroll() && keepLeftCol_ && IsLeftButtonDown() &&
      grid_.GridState() != gsColMoving && grid_.LeftCol() != left) {
    grid_.BeginUpdate();
    grid_.SetLeftCol(left);
    grid_.EndUpdate();
  }
  MoveSizingFeedback(x, y);
  const TGridRect after = grid_.Selection();
  if (after != before) grid_.DoSelectionChanged(after.Left, after.Top, after.Right, after.Bottom);
}

// Scrolls by the distance from the press point, not from the last move, so rounding errors do not
// add up. With a row height of 20 and row 10 on top at the press, a finger moved up 65 pixels
// gives dy = 65, 65 / 20 = 3 and top row 13; moved down 65 pixels it gives row 7. Less than one
// row height scrolls nothing.
void TGridInteraction::MoveTouch(int X, int Y) {
  const int dy = touch_.Point.Y - Y, dx = touch_.Point.X - X;
  // The larger distance picks the axis and a tie goes to rows. The choice is made afresh on each
  // move, so one gesture can change direction.
  if (std::abs(dy) >= std::abs(dx)) {
    if (grid_.VisibleRowCount() + grid_.FixedRows() >= grid_.RowCount()) return;
    const int top = dy / std::max(1, grid_.DefaultRowHeight()) + touch_.TopRow;
    // A target row in the fixed rows or past the last row is ignored and the view stays where it
    // is.
    if (top >= grid_.FixedRows() && top <= grid_.RowCount() - 1) grid_.SetTopRow(top);
  } else {
    if (grid_.VisibleColCount() + grid_.FixedCols() >= grid_.ColCount()) return;
    // max(1, ...) guards the division against a zero default width. Dragging past the start stops
    // at the first column that scrolls.
    grid_.SetLeftCol(std::max(grid_.FixedCols(), dx / std::max(1, grid_.DefaultColWidth()) + touch_.LeftCol));
  }
}

// Keeps three separate highlights: the hovered row, the hovered fixed cell and the list view
// header cell. Each one acts just when its position changed, so moving within one cell repaints
// nothing.
void TGridInteraction::MoveHover(int ACol, int ARow) {
  if (grid_.HoverRow() && ARow != grid_.HoverRowIndex()) {
    const int old = grid_.HoverRowIndex();
    // The new index is stored before either repaint: the old row then draws without the highlight
    // and the new one with it. A negative index means no row and is not repainted.
    grid_.SetHoverRowIndex(ARow);
    if (ARow >= 0) grid_.RepaintRow(ARow);
    if (old >= 0) grid_.RepaintRow(old);
  }
  // While a drop-down of a fixed cell is pressed, or keepFixedHighlight_ is set, the highlight
  // stays on its cell even though the pointer moves on.
  if (grid_.HoverFixedCells != hfNone && !grid_.FixedDropDownPressed && !keepFixedHighlight_) {
    const TPoint old = grid_.FixedHoverPos;
    if (old.X != ACol || old.Y != ARow) {
      grid_.FixedHoverPos = TPoint{ACol, ARow};
      auto inFixed = [&](TPoint c) {
        return c.X >= 0 && c.Y >= 0 && (c.Y < grid_.FixedRows() || c.X < grid_.FixedCols());
      };
      // Body cells have no fixed highlight, so they are left out: going from a header to a body
      // cell repaints the header alone.
      if (inFixed(old)) grid_.RepaintCell(old.X, old.Y);
      if (inFixed(grid_.FixedHoverPos)) grid_.RepaintCell(ACol, ARow);
    }
  }
  if (grid_.Look == glListView && (listViewHover_.X != ACol || listViewHover_.Y != ARow)) {
    const TPoint old = listViewHover_;
    listViewHover_ = TPoint{ACol, ARow};
    if (old.X >= 0 && old.Y >= 0 && (old.Y < grid_.FixedRows() || old.X < grid_.FixedCols()))
      grid_.RepaintCell(old.X, old.Y);
    if (ACol >= 0 && ARow >= 0 && (ARow < grid_.FixedRows() || ACol < grid_.FixedCols())) grid_.RepaintCell(ACol, ARow);
  }
}

// Finds the button under the pointer, with {-1, -1} for none. The pointer has to be inside the
// button's own rectangle; being elsewhere in its cell does not make it hot.
void TGridInteraction::MoveHotButton(int ACol, int ARow, int X, int Y) {
  TPoint hot{-1, -1};
  if (ACol >= 0 && ARow >= 0) {
    // ACol is a displayed column while the cell kind goes by the real one. The two rectangle calls
    // differ as well: GetCellButtonRect takes the displayed column, GetExpandButtonRect the real
    // one.
    const int real = grid_.DisplToRealCol(ACol);
    if ((IsButtonKind(real, ARow) && Inside(grid_.DataServices().GetCellButtonRect(ACol, ARow), X, Y)) ||
        (CellKind(real, ARow) == ctExpand && Inside(grid_.DataServices().GetExpandButtonRect(real, ARow), X, Y)))
      hot = TPoint{ACol, ARow};
  }
  if (hot.X == hotButtonCell_.X && hot.Y == hotButtonCell_.Y) return;
  const TPoint old = hotButtonCell_;
  hotButtonCell_ = hot;
  // The grid's copy is set before the repaints, so that drawing the old and the new cell already
  // finds the new hot button.
  grid_.HoverButtonCell = hot;
  if (old.X >= 0) grid_.RepaintCell(old.X, old.Y);
  if (hot.X >= 0) grid_.RepaintCell(hot.X, hot.Y);
}

// Extends a whole-row or whole-column selection from headerAnchor_, the index where the drag
// began; a negative anchor means no such drag is running. MoveZones has not run yet for this move,
// so the zone tested here is the one from the move before.
void TGridInteraction::MoveHeaderDrags(int ACol, int ARow, int Y) {
  if (headerAnchor_ < 0) return;
  TMouseActions& ma = *grid_.MouseActions();
  const int lastCol = grid_.ColCount() - 1;
  if (ma.RowSelect() && hoverZone_ == THoverZone::RowHeader && ARow >= 0 &&
      ARow <= grid_.RowCount() - grid_.FixedFooters()) {
    const int to = std::max(grid_.FixedRows(), std::min(ARow, grid_.RowCount() - 1));
    // The anchor stays one end whichever way the mouse goes: with anchor 5, a pointer on row 2
    // selects rows 2 to 5, and a pointer on row 8 selects rows 5 to 8.
    const TGridRect sel{grid_.FixedCols(), std::min(headerAnchor_, to), lastCol, std::max(headerAnchor_, to)};
    if (sel != grid_.Selection()) {
      grid_.SetSelection(sel);
      if (grid_.SelectionRectangle) grid_.Invalidate();
      lastDrawnDrag_ = sel;
    }
    // Auto-scroll goes one row per mouse message: down in the last pixels of the grid, up over the
    // first fixed row. It has no timer, so a mouse held still does not scroll.
    if (Y > grid_.Height() - 4 && grid_.TopRow() + grid_.VisibleRowCount() < grid_.RowCount()) {
      grid_.SetTopRow(grid_.TopRow() + 1);
    } else if (grid_.FixedRows() > 0 && Y < grid_.CellRect(0, 0).Bottom && grid_.TopRow() > grid_.FixedRows()) {
      grid_.SetTopRow(grid_.TopRow() - 1);
      // Scrolling up happens with the pointer over the fixed rows, where MoveZones would not
      // accept a row header. The flag lets it keep that zone, without which the next move would
      // stop the drag.
      scrolledUpInMove_ = true;
    }
  }
  if (ma.ColSelect() && hoverZone_ == THoverZone::ColumnHeader && ACol >= 0) {
    // Over the fixed columns the target becomes the first body column, so fixed columns do not
    // enter the selection.
    const int to = std::max(grid_.FixedCols(), ACol);
    const TGridRect sel{std::min(headerAnchor_, to), grid_.FixedRows(), std::max(headerAnchor_, to), grid_.RowCount() - 1};
    if (sel != grid_.Selection()) {
      grid_.SetSelection(sel);
      if (grid_.SelectionRectangle) grid_.Invalidate();
      lastDrawnDrag_ = sel;
    }
  }
}

// Arms the border of a fixed column or row near the pointer, for the press to pick up, and moves
// the sizing line while such a border is being dragged. Arming starts from false on each move.
void TGridInteraction::MoveSizingBorders(int ACol, int ARow, int X, int Y) {
  const bool designing = grid_.ComponentState() & csDesigning;
  const bool onCell = ACol >= 0 && ARow >= 0;
  colSizingArmed_ = false;
  if (grid_.FixedCols() > 0 && onCell && !designing && (grid_.Options() & goColSizing)) {
    int sum = 0;
    for (int c = 0; c < grid_.FixedCols(); ++c) {
      // A border lies at the sum of the widths so far plus one pixel of line per column. With
      // widths 50 and 30 the borders are at 50 and 51 + 30 = 81, and they react from 48 to 52 and
      // from 79 to 83. The first match ends the search.
      if (std::abs(sum + grid_.ColWidths(c) - X) < 3) {
        bool allow = true;
        // The handler can refuse the sizing by clearing allow. It is asked on each move near a
        // border, not once per drag.
        if (grid_.OnColumnSize) grid_.OnColumnSize(&grid_, c + 1, allow);
        colSizingArmed_ = grid_.MouseActions()->SizeFixedCol() && allow;
        break;
      }
      sum += grid_.ColWidths(c) + 1;
    }
  }
  if (colSizingActive_) {
    // Draws at the stored position before drawing at the new one, so colSizingLine_ must hold the
    // place where the line was last drawn; the press sets it for the first move.
    grid_.DrawColSizingLine(colSizingLine_);
    colSizingLine_ = X;
    grid_.DrawColSizingLine(X);
  }
  rowSizingArmed_ = false;
  if (grid_.FixedRows() > 0 && onCell && !designing) {
    int sum = 0;
    for (int r = 0; r < grid_.FixedRows(); ++r) {
      if (std::abs(sum + grid_.RowHeights(r) - Y) < 3) {
        rowSizingArmed_ = grid_.MouseActions()->SizeFixedRow();
        break;
      }
      sum += grid_.RowHeights(r) + 1;
    }
  }
  if (rowSizingActive_) {
    grid_.DrawRowSizingLine(rowSizingLine_);
    rowSizingLine_ = Y;
    grid_.DrawRowSizingLine(Y);
  }
  // A column border wins where both are armed. Zero leaves the state free for MoveGrip.
  grid_.MouseSizingState = colSizingArmed_ ? 1 : rowSizingArmed_ ? 2 : 0;
}

// Tells whether the pointer is on the selection's grip. The result is true even where a sizing
// border has already taken MouseSizingState; then just the state 5 is withheld.
bool TGridInteraction::MoveGrip(int ACol, int ARow, int X, int Y) {
  if (!grid_.SelectionResizer || !grid_.SelectionRectangle) return false;
  TRect grip = GripRect();
  if (ACol >= grid_.FixedCols() && ARow >= grid_.FixedRows() && grid_.ControlLook()->DropDownAlwaysVisible() &&
      grid_.HasComboBox(grid_.DisplToRealCol(ACol), ARow, edNone)) {
    // A drop-down button that is shown all the time would cover the grip, so the grip moves left
    // by the button's scaled width: 18 pixels at a scale of 1.5 give 27.
    const int shift = static_cast<int>(std::nearbyint(grid_.ControlLook()->DropDownButtonWidth() * grid_.GetScaleFactor()));
    grip.Left -= shift;
    grip.Right -= shift;
  }
  const bool over = Inside(grip, X, Y);
  if (over && grid_.MouseSizingState == 0) grid_.MouseSizingState = 5;
  return over;
}

// Works out the zone anew on each move. The order of the tests is the priority: grip, all-select
// corner, column header, row header.
void TGridInteraction::MoveZones(int ACol, int ARow, int X, int Y, bool OverGrip) {
  // These two flags are set here and not cleared, so they still tell of the sizing after the grid
  // state has changed.
  if (grid_.GridState() == gsColSizing) sizingInGestureCol_ = true;
  if (grid_.GridState() == gsRowSizing) sizingInGestureRow_ = true;
  // Comes before the early returns, so the moving feedback also runs when the pointer is on the
  // grip or outside the cells.
  MoveColumnRowFeedback(ACol, ARow, X, Y);
  TMouseActions& ma = *grid_.MouseActions();
  hoverZone_ = THoverZone::None;
  if (OverGrip) {
    hoverZone_ = THoverZone::ResizerGrip;
    return;
  }
  if (ACol < 0 || ARow < 0) return;
  const int fixedRows = grid_.FixedRows(), fixedCols = grid_.FixedCols();
  const bool cornerCol = ACol == 0 || (ACol < fixedCols && ma.AllSelectAllFixedColumns());
  // The automatic filter row's cell is the corner only away from its filter button (the list is
  // asked for last: it reads the column).
  const auto onFilterButton = [&] {
    return grid_.FilterDropDownAuto() && ARow == grid_.FilterDropDownRow &&
           X >= grid_.CellRect(ACol, ARow).Right - 18 &&
           grid_.GetColumnFilterList(grid_.DisplToRealCol(ACol), true, false);
  };
  if (ARow < fixedRows && cornerCol && ma.AllSelect() && !onFilterButton()) {
    hoverZone_ = THoverZone::AllSelectCorner;
  } else if (ARow < fixedRows && ACol >= fixedCols && ma.ColSelect() && !grid_.IsOnSizingBorder(X, Y)) {
    hoverZone_ = THoverZone::ColumnHeader;
  } else if (ACol < fixedCols && ma.RowSelect() && !grid_.IsOnSizingBorder(X, Y) &&
             (ARow >= fixedRows || scrolledUpInMove_) &&
             ARow <= grid_.RowCount() - ((grid_.FloatingFooter()->Visible()) ? 2 : 1) &&
             !(grid_.IsNodeRow(ARow) && grid_.DataServices().IsNodeGlyphHit(ARow, X))) {
    hoverZone_ = THoverZone::RowHeader;
  }
  scrolledUpInMove_ = false;
}

// Handles two sorts of link: a whole cell whose text is an address, and anchors inside HTML text,
// which need a hit test at the pointer. Both lead to the hand cursor.
void TGridInteraction::MoveLinks(int ACol, int ARow, int X, int Y) {
  bool linkCursor = false;
  if (ACol >= 0 && ARow >= 0) {
    const int real = grid_.DisplToRealCol(ACol);
    const std::string text = grid_.Cells(real, ARow);
    const bool html = grid_.EnableHTML && GetCellTextKind(text, true) == 1;
    if (grid_.URLShow && !html && IsUrl(text)) linkCursor = true;
    if (html) {
      const TAnchorHit hit = AnchorAt(ACol, ARow, X, Y);
      // HoverAnchor is kept by base cell in real columns, so all parts of a merged cell count as
      // one place. Repainting has to turn the column back into a displayed one.
      const TPoint base = grid_.GetBaseCell(real, ARow);
      if (grid_.URLUnderlineOnHover &&
          (grid_.HoverAnchor.Col != base.X || grid_.HoverAnchor.Row != base.Y || grid_.HoverAnchor.Index != hit.Index)) {
        const TQvStringGrid::THoverAnchor old = grid_.HoverAnchor;
        grid_.HoverAnchor = {base.X, base.Y, hit.Anchor.empty() ? -1 : hit.Index};
        if (old.Col >= 0) grid_.RepaintCell(grid_.RealToDisplCol(old.Col), old.Row);
        grid_.RepaintCell(ACol, ARow);
      }
      if (!hit.Anchor.empty() || !hit.Title.empty()) {
        // The title is offered to the handler when there is one, otherwise the anchor itself.
        std::string shown = hit.Title.empty() ? hit.Anchor : hit.Title;
        if (grid_.OnAnchorHint) grid_.OnAnchorHint(&grid_, ARow, ACol, shown);
        // Another anchor with another title takes the hint of the last one away.
        if (hit.Title != grid_.AnchorHintText && hit.Anchor != lastAnchor_) {
          grid_.AnchorHintText = hit.Title;
          CancelHint();
        }
        linkCursor = true;
        // lastAnchor_ makes the enter event fire once per anchor and not on each move across it.
        if (hit.Anchor != lastAnchor_) {
          if (grid_.OnAnchorEnter) grid_.OnAnchorEnter(&grid_, ARow, ACol, hit.Anchor);
          lastAnchor_ = hit.Anchor;
        }
      } else if (!lastAnchor_.empty()) {
        // The name is copied and the field cleared before the event, so the handler runs with the
        // anchor already left.
        const std::string left = lastAnchor_;
        lastAnchor_.clear();
        if (grid_.OnAnchorExit) grid_.OnAnchorExit(&grid_, ARow, ACol, left);
      }
    } else {
      ClearHoverAnchor();
    }
  } else {
    ClearHoverAnchor();
  }
  const bool zoneCursor = hoverZone_ == THoverZone::ColumnHeader || hoverZone_ == THoverZone::RowHeader ||
                          hoverZone_ == THoverZone::AllSelectCorner;
  // Read outside this method as a sign that the pointer shows something other than the plain grid
  // cursor: a selecting zone or a link.
  selectCursor_ = zoneCursor || linkCursor;
  if (linkCursor) {
    linkCursorShown_ = true;
    // OwnCursorChange is true just around the call, which marks the change as the grid's own and
    // not one asked for by the program.
    grid_.OwnCursorChange = true;
    grid_.TControl::SetCursor(crHandPoint);
    grid_.OwnCursorChange = false;
  } else if (linkCursorShown_) {
    linkCursorShown_ = false;
    grid_.OwnCursorChange = true;
    grid_.TControl::SetCursor(grid_.RememberedCursor());
    grid_.OwnCursorChange = false;
  }
}

// Empties HoverAnchor before the repaint, so that the cell draws without the hover underline.
// Without an anchor under the mouse it does nothing.
void TGridInteraction::ClearHoverAnchor() {
  if (grid_.URLUnderlineOnHover && grid_.HoverAnchor.Col >= 0) {
    const TQvStringGrid::THoverAnchor old = grid_.HoverAnchor;
    grid_.HoverAnchor = {};
    grid_.RepaintCell(grid_.RealToDisplCol(old.Col), old.Row);
  }
}

// A hint shown for one cell goes when the mouse reaches another (its base cell, for merges); the
// next rest of the mouse asks for a new one.
void TGridInteraction::MoveHints(int ACol, int ARow) {
  // A column of -2 means that no hint is being tracked. It has to differ from -1, which stands
  // below for a pointer outside the cells.
  if (grid_.HintCell.X == -2) return;
  const TPoint base = ACol >= 0 && ARow >= 0 ? grid_.GetBaseCell(grid_.DisplToRealCol(ACol), ARow) : Point(-1, -1);
  if (base == grid_.HintCell) return;
  CancelHint();
  grid_.HintCell = Point(-2, -2);
}

// Repaints the whole grid when a drag has changed the selection, because the old rectangle has to
// go as well as the new one to appear. lastDrawnSelection_ saves that cost on moves inside the
// same cell.
void TGridInteraction::MoveRangeRectangle() {
  if (grid_.GridState() != gsSelecting || !grid_.SelectionRectangle) return;
  const TGridRect sel = grid_.Selection();
  if (sel == lastDrawnSelection_) return;
  grid_.Invalidate();
  lastDrawnSelection_ = sel;
}

// Reports a sizing in progress, from either of two sources: the fixed borders dragged by this
// class, or the grid state of the inherited sizing. The events fire in both cases; the hint is
// optional.
void TGridInteraction::MoveSizingFeedback(int X, int Y) {
  const bool designing = grid_.ComponentState() & csDesigning;
  int colSize = -1, rowSize = -1, sizedCol = -1, sizedRow = -1;
  // The hint sits at the sized column's or row's cell: the fixed one whose border is dragged, the
  // probe's, or the last one when the probe found none.
  if (colSizingActive_) {
    colSize = X;
    sizedCol = std::max(0, colSizingIndex_);
    if (grid_.OnColumnSizing) grid_.OnColumnSizing(&grid_, 0, X);
  } else if (grid_.GridState() == gsColSizing) {
    sizedCol = probe_.Col >= 0 ? probe_.Col : grid_.ColCount() - 1;
    // pressOffset_ takes out the distance between the press and the border. For a column from 100
    // to 160 pressed at 158 the offset is -2; at X = 178 the size is 178 - 100 + 2 = 80, the old
    // 60 plus the 20 moved.
    colSize = X - grid_.CellRect(sizedCol, std::max(probe_.Row, 0)).Left - pressOffset_.X;
    if (grid_.OnColumnSizing) grid_.OnColumnSizing(&grid_, sizedCol, colSize);
  }
  if (rowSizingActive_) {
    rowSize = Y;
    sizedRow = std::max(0, rowSizingIndex_);
    if (grid_.OnRowSizing) grid_.OnRowSizing(&grid_, 0, Y);
  } else if (grid_.GridState() == gsRowSizing) {
    sizedRow = probe_.Row >= 0 ? probe_.Row : grid_.RowCount() - 1;
    rowSize = Y - grid_.CellRect(std::max(probe_.Col, 0), sizedRow).Top - pressOffset_.Y;
    if (grid_.OnRowSizing) grid_.OnRowSizing(&grid_, sizedRow, rowSize);
  }
  // At design time the hint is shown whatever HintShowSizing says. Without a sized column or row
  // there is nothing to show.
  if (!(designing || grid_.HintShowSizing) || (sizedCol < 0 && sizedRow < 0)) return;
  sizingHintText_ = sizedCol >= 0 ? "cw=<b>" + std::to_string(colSize) + "</b>"
                                  : "rh=<b>" + std::to_string(rowSize) + "</b>";
  ShowSizingHint(sizedCol >= 0 ? sizedCol : 0, sizedRow >= 0 ? sizedRow : 0);
}

// Creates the hint window on first use with the grid as its owner, then reuses it for later moves.
void TGridInteraction::ShowSizingHint(int ACol, int ARow) {
  if (!sizingHint_) {
    sizingHint_ = new THTMLHintWindow(&grid_);
    sizingHint_->SetColor(grid_.HintColor);
  }
  const TRect cell = grid_.CellRect(ACol, ARow);
  const TPoint at = grid_.ClientToScreen(TPoint{cell.Left, cell.Top});
  TRect r = sizingHint_->CalcHintRect(200, sizingHintText_);
  // CalcHintRect is used for its size; the position is the cell's top left corner in screen
  // coordinates, because a hint window is not a child of the grid.
  r = TRect{at.X, at.Y, at.X + r.Width(), at.Y + r.Height()};
  sizingHint_->ActivateHint(r, sizingHintText_);
}

// Gives up the window handle, which takes the hint off the screen, but keeps the object for the
// next sizing. It may be called when no hint was ever made.
void TGridInteraction::HideSizingHint() {
  if (sizingHint_ && sizingHint_->Showing()) sizingHint_->ReleaseHandle();
  sizingHintText_.clear();
}

void TGridInteraction::CMMouseEnter(TMessage& Message) {
  InheritedWndProc(Message);
  if (grid_.MouseActions()->AutoFocus() && !grid_.Focused() && grid_.CanFocus()) grid_.SetFocus();
}

// Undoes what the moves set up, since no further move will arrive to do it: a zone or an armed
// border left behind would be taken up by the next press.
void TGridInteraction::CMMouseLeave(TMessage& Message) {
  InheritedWndProc(Message);
  hoverZone_ = THoverZone::None;
  colSizingArmed_ = rowSizingArmed_ = false;
  grid_.MouseSizingState = 0;
  if (!grid_.FixedDropDownPressed && !keepFixedHighlight_ && grid_.FixedHoverPos.X >= 0) {
    const TPoint old = grid_.FixedHoverPos;
    // Stored before the repaint, so that the cell is drawn without the highlight. A pressed
    // drop-down keeps its cell highlighted after the mouse has left.
    grid_.FixedHoverPos = TPoint{-1, -1};
    grid_.RepaintCell(old.X, old.Y);
  }
  if (grid_.Look == glListView && listViewHover_.X >= 0 &&
      (listViewHover_.Y < grid_.FixedRows() || listViewHover_.X < grid_.FixedCols()))
    grid_.RepaintCell(listViewHover_.X, listViewHover_.Y);
  listViewHover_ = TPoint{-1, -1};
  if (grid_.HoverRow() && grid_.HoverRowIndex() >= 0) {
    const int old = grid_.HoverRowIndex();
    grid_.SetHoverRowIndex(-1);
    grid_.RepaintRow(old);
  }
  // The mouse went onto the hover buttons themselves: they stay for the click.
  TNoActiveForm* buttons = grid_.HoverButtonsForm();
  const TPoint at = GetCursorPos();
  if (!(buttons && buttons->Visible() && at.X >= buttons->Left() && at.X < buttons->Left() + buttons->Width() &&
        at.Y >= buttons->Top() && at.Y < buttons->Top() + buttons->Height()))
    grid_.HideHoverButtons();
}
