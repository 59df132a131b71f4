// The left and right buttons' release and the control-level mouse-up step: touch taps and
// flicks, cell and expand buttons, fixed buttons, sizing of fixed columns and rows, the end of a
// column or row move, disjunct selections, the selection resizer with its smart paste, and
// sorting by a click on a header.
#include <algorithm>
#include <cstdlib>

#include "platform/gui/forms.h"
#include "platform/gui/key_state.h"
#include "platform/kernel/tickcount.h"
#include "ui/core/control_list.h"
#include "ui/core/int_list.h"
#include "ui/grid/cell_list.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/header_drag_button.h"
#include "ui/grid/interact/grid_interaction.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"

namespace {

// GetKeyState sets the high bit of its 16-bit result while a key is down, so a negative value
// means held; the toggle bit at the low end has no influence.
bool Held(int VirtualKey) { return GetKeyState(VirtualKey) < 0; }

// The right and bottom edges are exclusive: a rectangle from 10 to 20 holds 10 but not 20, and an
// empty rectangle holds no point.
bool Inside(const TRect& R, int X, int Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

}  // namespace

// The steps share one TReleaseContext and depend on their order: ReleaseStates fills MoveDrop for
// ReleaseButtons, ReleaseClicks may set Stop, ReleaseDisjunct may set RowDeselected. A swallowed
// release, a hit on a button and Stop end the method before the inherited handler runs; sorting
// comes last and only if nothing was moved or sized.
void TGridInteraction::WMLButtonUp(TMessage& Message) {
  // The coordinates are signed 16-bit halves. With the mouse captured the pointer can be left of
  // or above the grid, and 0xFFFF must then read as -1, not 65535.
  const int x = static_cast<std::int16_t>(Message.LParam & 0xFFFF);
  const int y = static_cast<std::int16_t>((Message.LParam >> 16) & 0xFFFF);
  TReleaseContext r{Message, x, y};
  grid_.MouseToCell(x, y, r.Col, r.Row);
  // The gesture flags are cleared before any step, so the test ahead of the sort sees only what
  // happened during this release.
  grid_.MovedInGesture = false;
  widthsChangedInGesture_ = false;
  plainDisjunctClick_ = false;
  keepLeftCol_ = false;
  hoverZone_ = THoverZone::None;
  // An in-cell button is down until the release, also when its press swallows the release.
  if (grid_.CellControlDown) {
    grid_.CellControlDown = false;
    const TPoint cell = grid_.CellControlDownCell;
    // The cell is remembered by its real column, while repainting takes the displayed one.
    if (cell.X >= 0 && cell.Y >= 0) grid_.RepaintCell(grid_.RealToDisplCol(cell.X), cell.Y);
  }
  // A gesture that an earlier press left going (its release was lost: a selection, a sizing or a
  // move) ends with a release that goes no further: its line, scroll timer and capture go.
  auto endStaleGesture = [this] {
    if (grid_.GridState() != gsNormal) grid_.Perform(WM_CANCELMODE, 0, 0);
  };
  // The flag serves one release, which is dropped whole: no step, no sort and no inherited
  // handling.
  if (swallowRelease_) {
    swallowRelease_ = false;
    endStaleGesture();
    Message.Result = 1;
    return;
  }
  // A touch does not end here: after its tap or flick the release still goes through the mouse
  // steps below.
  if (touch_.Active) ReleaseTouch(r);
  ReleaseStates(r);
  if (ReleaseButtons(r)) {
    endStaleGesture();
    return;
  }
  ReleaseClicks(r);
  // A Ctrl click that could have dragged the cells toggled its row and reported its release.
  if (r.Stop) {
    endStaleGesture();
    return;
  }
  ReleaseDisjunct(r);
  ReleaseGroup(r);
  if (r.MoveDrop) ReleaseMoveDrop(r);
  // The flag of a drop is consumed here, before the inherited handler. MovedInGesture is tested
  // again after that call, so a move finished on either side of it keeps the release from sorting.
  const bool moved = grid_.MovedInGesture || movedByDrop_;
  movedByDrop_ = false;
  InheritedWndProc(Message);
  // ReleaseDisjunct has taken the clicked row out of the selection, so the change still pending is
  // dropped once the inherited handler is through.
  if (r.RowDeselected) grid_.SelectionChangePending = false;
  if (grid_.GridState() == gsSelecting) grid_.SetGridState(gsNormal);
  ReleaseSelectionResize();
  if (moved || grid_.MovedInGesture || widthsChangedInGesture_ || r.Col < 0 || r.Row < 0) return;
  ReleaseControlEvents(r);
  // The corner where fixed columns and fixed rows meet sorts only if the sort settings include
  // fixed columns.
  if (r.Col < grid_.FixedCols() && r.Row < grid_.FixedRows() && !grid_.SortSettings()->FixedCols()) return;
  // The latch costs one release its sort. It is tested after ReleaseControlEvents, so the check
  // box and radio events still come.
  if (dblClickLatch_) {
    dblClickLatch_ = false;
    return;
  }
  ReleaseSort(r);
}

void TGridInteraction::WMRButtonUp(TMessage& Message) {
  // A right release during an enhanced move is swallowed, so the move goes on until the left
  // button ends it.
  if ((grid_.GridState() == gsRowMoving || grid_.GridState() == gsColMoving) && grid_.EnhRowColMove) {
    Message.Result = 0;
    return;
  }
  InheritedWndProc(Message);
}

// ---- the release's steps

void TGridInteraction::ReleaseTouch(TReleaseContext& R) {
  touch_.Active = false;
  const int dx = R.X - touch_.Point.X, dy = R.Y - touch_.Point.Y;
  const bool quick = GetTickCount() - touch_.Tick <= 499;
  if (std::abs(dy) >= std::abs(dx)) {
    // The scroll direction is opposite to the finger's: a finger that went down 30 pixels gives
    // -1.
    const int direction = dy > 0 ? -1 : 1;
    if (!quick || grid_.TopRow() == touch_.TopRow) {
      if (grid_.TopRow() == touch_.TopRow) {
        TouchTap(R);
        // Selecting the tapped cell or running its handlers may scroll the grid; the top row from
        // the start of the touch is put back.
        grid_.SetTopRow(touch_.TopRow);
      }
    } else {
      grid_.StartSwipeScroll(direction, false);
    }
  } else {
    const int direction = dx > 0 ? -1 : 1;
    if (quick && grid_.LeftCol() != touch_.LeftCol) {
      grid_.StartSwipeScroll(direction, true);
    } else if (grid_.LeftCol() == touch_.LeftCol) {
      TouchTap(R);
      // The first scrollable column is the lower limit, so a smaller remembered value cannot put a
      // fixed column at the left of the scrolling area.
      grid_.SetLeftCol(std::max(grid_.FixedCols(), touch_.LeftCol));
    }
  }
  touch_.TopRow = touch_.LeftCol = -1;
  touch_.Point = TPoint{-1, -1};
  grid_.SetMouseCapture(false);
  FocusGrid();
  if (grid_.ActiveRowShow()) grid_.Invalidate();
}

// Selects the tapped cell, unless whole rows are selected, and then works its check box or button
// if CanEditCell leaves editing allowed. The kind and state queries take the real column, the
// events get the displayed one.
void TGridInteraction::TouchTap(TReleaseContext& R) {
  if (R.Col < 0 || R.Row < 0) return;
  if (!(grid_.Options() & goRowSelect)) {
    grid_.SelectSingleCell(R.Col, R.Row);
    SelectCell(R.Col, R.Row);
  }
  const int real = grid_.DisplToRealCol(R.Col);
  bool canEdit = true;
  grid_.CanEditCell(real, R.Row, canEdit);
  if (!canEdit) return;
  if (IsCheckKind(real, R.Row)) {
    grid_.ToggleCheckBox(real, R.Row, false);
    // Read after the toggle, so the event reports the new state.
    bool state = false;
    grid_.GetCheckBoxState(real, R.Row, state);
    if (grid_.OnCheckBoxClick) grid_.OnCheckBoxClick(&grid_, R.Col, R.Row, state);
  } else if (IsButtonKind(real, R.Row)) {
    if (grid_.OnButtonClick) grid_.OnButtonClick(&grid_, R.Col, R.Row);
  }
}

// Ends whatever the press began: the grid's own sizing of a fixed column or row, a pressed fixed
// button and a pressed cell. Its last act is to decide whether the release drops a moved column or
// row.
void TGridInteraction::ReleaseStates(TReleaseContext& R) {
  rangeEditPress_ = false;
  if (grid_.Look == glListView) {
    grid_.RepaintRow(0);
    if (grid_.FixedCols() > 0) grid_.RepaintCol(0);
  }
  headerAnchor_ = -1;
  if (!(grid_.ComponentState() & csDesigning)) HideMoveArrows();
  if (colSizingActive_) {
    colSizingActive_ = false;
    grid_.DrawColSizingLine(colSizingLine_);
    if (colSizingIndex_ >= 0) {
      // The new width is the pointer's distance from the column's left edge, found by adding up
      // the columns before it. With widths 40 and 60 ahead of column 2, a release at 150 gives 50.
      // The sum starts at column 0, which fits fixed columns because they do not scroll.
      int before = 0;
      for (int c = 0; c < colSizingIndex_; ++c) before += grid_.ColWidths(c);
      // A fixed column never gets a negative width, however far left the border went.
      int width = std::max(0, R.X - before);
      grid_.SetColWidths(colSizingIndex_, width);
      if (grid_.OnEndColumnSize) grid_.OnEndColumnSize(&grid_, colSizingIndex_);
      if (grid_.OnUpdateColumnSize) {
        grid_.OnUpdateColumnSize(&grid_, colSizingIndex_, width);
        // The handler may have changed the width, so it is applied a second time and again kept
        // from going negative.
        grid_.SetColWidths(colSizingIndex_, std::max(0, width));
      }
      // The release often lies on the header whose border was dragged; this flag stops it from
      // also sorting.
      widthsChangedInGesture_ = true;
    }
    colSizingIndex_ = -1;
  }
  if (rowSizingActive_) {
    rowSizingActive_ = false;
    grid_.DrawRowSizingLine(rowSizingLine_);
    if (rowSizingIndex_ >= 0) {
      int before = 0;
      for (int r = 0; r < rowSizingIndex_; ++r) before += grid_.RowHeights(r);
      // As with columns, the height is the pointer's distance from the row's top, never below
      // zero.
      grid_.SetRowHeights(rowSizingIndex_, std::max(0, R.Y - before));
      if (grid_.OnEndRowSize) grid_.OnEndRowSize(&grid_, rowSizingIndex_);
    }
    rowSizingIndex_ = -1;
  }
  if (fixedButtonPressed_) {
    fixedButtonPressed_ = false;
    grid_.FixedCellPressed = false;
    grid_.FixedButtonCell = TPoint{-1, -1};
    grid_.InvalidateRect(fixedButtonRect_);
  }
  ReleasePressedCell(R);
  HideSizingHint();
  // The cursor must be read now, since ReleaseMoveDrop sets it back to the default. The no-drop
  // cursor counts too: such a release still has to end the move, only without moving anything.
  const TCursor cursor = Screen->Cursor();
  R.MoveDrop = grid_.EnhRowColMove && (grid_.GridState() == gsRowMoving || grid_.GridState() == gsColMoving) &&
               (cursor == crDrag || cursor == crNoDrop);
}

// Two cells are in play: the one pressed, kept by displayed column, and the one under the release.
// The button is lifted on the pressed cell and the click is reported for it, while the hit tests
// use the cell under the pointer.
void TGridInteraction::ReleasePressedCell(TReleaseContext& R) {
  if (pressedCell_.X < 0 && pressedCell_.Y < 0) return;
  const TPoint pressed = pressedCell_;
  const bool onCell = R.Col >= 0 && R.Row >= 0;
  const int real = onCell ? grid_.DisplToRealCol(R.Col) : -1;
  const bool pressedFixed = pressed.X < grid_.FixedCols() || pressed.Y < grid_.FixedRows();
  // The grid-wide editing option is only the starting value; over a cell with the disabled look in
  // use, that cell's own permission replaces it.
  bool allowed = grid_.Options() & goEditing;
  if (onCell && !grid_.ControlLook()->NoDisabledButtonLook()) allowed = CellAllowsEdit(real, R.Row);
  const bool expandCell = onCell && CellKind(real, R.Row) == ctExpand;
  if (allowed || grid_.FixedAsButtons || grid_.ControlLook()->NoDisabledButtonLook() || expandCell || pressedFixed) {
    TGridDataFeatures* data = Data();
    // Node rows are left out, so only an ordinary row has its button state reset.
    if (data && !grid_.IsNodeRow(pressed.Y)) data->SetCellButtonDown(pressed.X, pressed.Y, false);
    if (onCell) {
      // The pointer has to be inside the button's rectangle, except where FixedAsButtons is on or
      // the press was in a fixed cell: there the whole cell acts as the button.
      const bool inButton = Inside(grid_.DataServices().GetCellButtonRect(R.Col, R.Row), R.X, R.Y);
      if ((inButton || grid_.FixedAsButtons || pressedFixed) && IsButtonKind(grid_.DisplToRealCol(pressed.X), pressed.Y) &&
          grid_.OnButtonClick)
        grid_.OnButtonClick(&grid_, pressed.X, pressed.Y);
      const bool inExpand = expandCell && Inside(grid_.DataServices().GetExpandButtonRect(real, R.Row), R.X, R.Y);
      if (data && (inExpand || (grid_.FixedAsButtons && pressed.X < grid_.FixedCols()) || pressed.Y < grid_.FixedRows()) &&
          expandCell) {
        // The toggle's result goes to the event and then picks the row's height, so the height is
        // set after the handler has run.
        const bool expanded = data->ToggleExpandCell(real, R.Row);
        if (grid_.OnExpandClick) grid_.OnExpandClick(&grid_, R.Col, R.Row, expanded);
        grid_.SetRowHeights(R.Row, data->GetExpandCellHeight(real, R.Row, expanded));
      }
    }
  }
  // The press is forgotten and the capture given up even when no click was allowed or the pointer
  // had left the cells.
  pressedCell_ = TPoint{-1, -1};
  grid_.SetMouseCapture(false);
}

// Tells whether the release landed on a cell button or expand button. Their clicks have already
// been sent by ReleasePressedCell; true only makes WMLButtonUp stop, so the same release does not
// also select, sort or reach the inherited handler.
bool TGridInteraction::ReleaseButtons(TReleaseContext& R) {
  if (R.MoveDrop || R.Col < 0 || R.Row < 0) return false;
  // A sizing or a move ends where the mouse is released, on a button or not.
  const TGridState state = grid_.GridState();
  if (state == gsColSizing || state == gsRowSizing || state == gsColMoving || state == gsRowMoving) return false;
  const int real = grid_.DisplToRealCol(R.Col);
  if (IsButtonKind(real, R.Row) && Inside(grid_.DataServices().GetCellButtonRect(R.Col, R.Row), R.X, R.Y)) return true;
  return CellKind(real, R.Row) == ctExpand && Inside(grid_.DataServices().GetExpandButtonRect(real, R.Row), R.X, R.Y);
}

void TGridInteraction::ReleaseClicks(TReleaseContext& R) {
  // The split cursor shows while the engine sizes a column (its release comes later) and over an
  // armed fixed column border.
  const bool onSizingCursor = R.Row >= 0 && R.Row < grid_.FixedRows() && R.Col >= 0 &&
                              (grid_.Options() & goColSizing) &&
                              (grid_.GridState() == gsColSizing || grid_.MouseSizingState == 1);
  const bool fixedArea = R.Col >= 0 && R.Row >= 0 && (R.Col < grid_.FixedCols() || R.Row < grid_.FixedRows());
  // A fixed cell's click is reported here if its press left one pending, but not when the release
  // belongs to a column border.
  if (grid_.OnClick && clickFixedPending_ && !onSizingCursor && fixedArea) grid_.OnClick(&grid_);
  clickFixedPending_ = false;
  if (grid_.GridState() == gsSelecting) {
    // The state goes back to normal before Click, so code that runs from it no longer finds a
    // selection in progress.
    grid_.SetGridState(gsNormal);
    Click();
  }
  // The press could have begun a drag but none followed, so the selection is made now, at the
  // release.
  if (!dragCandidate_) return;
  dragCandidate_ = false;
  // This also turns away a release outside the cells, whose column or row is -1.
  if (R.Col < grid_.FixedCols() || R.Row < grid_.FixedRows()) return;
  TMouseActions& ma = *grid_.MouseActions();
  if (ma.DisjunctRowSelect() && grid_.DragDropSettings()->OleDropSource()) {
    const bool ctrl = Held(VK_CONTROL);
    // Without Ctrl the old rows go first, so the toggle below finds the clicked row unselected and
    // selects it; with Ctrl the others stay and only this row flips.
    if (!ctrl) grid_.ClearRowSelection();
    if (ctrl || ma.DisjunctRowSelectNoCtrl()) {
      const int listed = grid_.DisplToSelectionRow(R.Row);
      grid_.SetRowSelected(listed, !grid_.GetRowSelected(listed));
      // Stop keeps the release from the inherited handler, so the event is raised directly here.
      if (grid_.OnMouseUp) grid_.OnMouseUp(&grid_, mbLeft, ssCtrl, R.X, R.Y);
      R.Stop = true;
      return;
    }
  }
  // The row left and the row entered both need their indicators redrawn, so the old one is noted
  // before the selection moves.
  const int before = grid_.Row();
  if (grid_.Options() & goRowSelect)
    grid_.SetSelection(TGridRect{grid_.FixedCols(), R.Row, grid_.ColCount() - 1, R.Row});
  else
    grid_.SelectSingleCell(R.Col, R.Row);
  RepaintRowIndicators(before, grid_.Row());
}

// Brings the lists of selected rows and columns in line with the grid's selection, then takes out
// the clicked row or column if the press marked it for that.
void TGridInteraction::ReleaseDisjunct(TReleaseContext& R) {
  TMouseActions& ma = *grid_.MouseActions();
  if (ma.DisjunctRowSelect() && !(R.Col == 0 && grid_.IsNodeRow(R.Row)) && R.Col >= 0 && R.Row >= 0) {
    bool canSelect = true;
    if (grid_.OnSelectCell) grid_.OnSelectCell(&grid_, R.Col, R.Row, canSelect);
    // No real selection equals a rectangle of -1 values, so the next comparison with the last
    // notified selection finds a difference.
    if (Held(VK_CONTROL) || Held(VK_SHIFT)) lastNotifiedSelection_ = TGridRect{-1, -1, -1, -1};
    // The rows follow the selection unless both the released cell and the cell the press went
    // down on are fixed.
    const auto fixedAt = [&](int ACol, int ARow) {
      return grid_.IsFixedCellAt(ACol, ARow) || ACol < grid_.FixedCols() || ARow < grid_.FixedRows();
    };
    const bool fixed = fixedAt(R.Col, R.Row) && (mouseDownCell_.X < 0 || fixedAt(mouseDownCell_.X, mouseDownCell_.Y));
    if (canSelect && (R.Col != 0 || pressColumn_ != 0 || !ma.HotmailRowSelect()) && !fixed) {
      lastNotifiedSelection_ = TGridRect{-1, -1, -1, -1};
      // The bypass is put back to its earlier value rather than to false, so a bypass already in
      // force outlasts this step.
      const bool suppress = SelectionBypass();
      SetSelectionBypass(true);
      grid_.SyncRowSelection(true);
      SetSelectionBypass(suppress);
      if (grid_.OnCheckBoxChange) grid_.OnCheckBoxChange(&grid_, R.Col, R.Row, true);
    }
    if (ma.RowSelect()) lastNotifiedSelection_ = TGridRect{-1, -1, -1, -1};
    // Only normal rows qualify: with 20 rows, one fixed row and one footer these are rows 1 to 18.
    if (R.Row >= grid_.FixedRows() && R.Row <= grid_.RowCount() - grid_.FixedFooters() - 1) {
      if (clickedRowSelected_) {
        // This must follow the sync above, so that the deselection has the last word on the row.
        grid_.SetRowSelected(grid_.DisplToSelectionRow(R.Row), false);
        R.RowDeselected = true;
      }
      if (ma.HotmailRowSelect()) grid_.RepaintCell(0, 0);
    }
    clickedRowSelected_ = false;
  }
  if (ma.DisjunctColSelect()) {
    grid_.SyncColSelection(true);
    // The same limits as for rows, with the fixed right columns in the footers' place. The flag is
    // cleared below even if the release missed them.
    if (R.Col >= grid_.FixedCols() && R.Col <= grid_.ColCount() - grid_.FixedRightCols() - 1 && clickedColSelected_)
      grid_.SetColSelected(R.Col, false);
    clickedColSelected_ = false;
  }
}

// A release on an open node row, outside column 0, selects its whole group.
void TGridInteraction::ReleaseGroup(TReleaseContext& R) {
  if (R.Col <= 0 || R.Row < 0 || !grid_.Grouping()->AutoSelectGroup()) return;
  if (!grid_.IsNodeRow(R.Row) || grid_.IsNodeContracted(R.Row)) return;
  const int span = grid_.GetNodeSpan(R.Row);
  if (span <= 0) return;
  // The span counts the node row itself: node row 4 with span 3 ends at row 6. The row count caps
  // it, so a longer span cannot reach past the grid.
  const int last = std::min(grid_.RowCount() - 1, R.Row + span - 1);
  if (grid_.MouseActions()->DisjunctRowSelect()) {
    // The node row is skipped, as it has been through ReleaseDisjunct already. Displayed rows are
    // translated, because the row selection has its own numbering.
    for (int r = R.Row + 1; r <= last; ++r) grid_.SetRowSelected(grid_.DisplToSelectionRow(r), true);
  } else {
    grid_.SetSelection(TGridRect{grid_.FixedCols(), R.Row, grid_.ColCount() - 1, last});
  }
}

void TGridInteraction::ReleaseMoveDrop(TReleaseContext& R) {
  // The picture of the moved column or row goes: the cells' image, or the header button that
  // stands in for it without ShowCells.
  FreeDragImage();
  if (THeaderDragButton* button = grid_.HeaderDragButton()) button->Hide();
  grid_.DoDragEnd();
  // Read before the cursor is reset on the next line, which would make a refused drop look
  // accepted.
  const bool dropped = Screen->Cursor() != crNoDrop;
  Screen->SetCursor(crDefault);
  const bool columns = grid_.GridState() == gsColMoving;
  if (dropped) {
    // A drop on a fixed column or on the column's own place moves nothing; the same holds for rows
    // below.
    if (columns && clickedHeader_ >= 0 && R.Col >= grid_.FixedCols() && R.Col != clickedHeader_)
      grid_.MoveColumn(clickedHeader_, R.Col);
    else if (!columns && clickedHeader_ >= 0 && R.Row >= grid_.FixedRows() && R.Row != clickedHeader_)
      grid_.MoveRow(clickedHeader_, R.Row);
  } else if (columns) {
    grid_.RepaintRow(0);
  } else {
    grid_.RepaintCol(0);
  }
  // The cancel goes to the inherited handler while the grid is still in its moving state.
  // WMLButtonUp passes the real release on afterwards, and by then the move is over and is not
  // carried out twice.
  TMessage cancel{WM_CANCELMODE, 0, 0, 0};
  InheritedWndProc(cancel);
  grid_.SetGridState(gsNormal);
  // Set for a refused drop as well, so that no end of a move sorts the header under the pointer.
  movedByDrop_ = true;
}

// Reports the resized selection twice, before and after the smart paste. The second event reads
// the selection afresh, since the paste may have altered it.
void TGridInteraction::ReleaseSelectionResize() {
  if (!selectionResizeActive_) return;
  const TGridRect now = grid_.Selection();
  if (grid_.OnSelectionResize) grid_.OnSelectionResize(&grid_, resizeOrigin_, now);
  if (grid_.Navigation()->AllowSmartClipboard()) {
    // The option is off only for the duration of the paste and then returns to the value it had.
    const bool range = grid_.MouseActions()->RangeSelectAndEdit();
    grid_.MouseActions()->SetRangeSelectAndEdit(false);
    grid_.DataServices().PasteFromClipboard();
    grid_.MouseActions()->SetRangeSelectAndEdit(range);
  }
  selectionResizeActive_ = false;
  if (grid_.OnSelectionResized) grid_.OnSelectionResized(&grid_, resizeOrigin_, grid_.Selection());
}

// Unlike the button click events, these two report the real column, not the displayed one.
void TGridInteraction::ReleaseControlEvents(TReleaseContext& R) {
  const int real = grid_.DisplToRealCol(R.Col);
  if (IsCheckKind(real, R.Row) && grid_.OnCheckBoxMouseUp) {
    bool state = false;
    grid_.GetCheckBoxState(real, R.Row, state);
    grid_.OnCheckBoxMouseUp(&grid_, real, R.Row, state);
  }
  if (CellKind(real, R.Row) == ctRadio && grid_.OnRadioMouseUp) {
    int index = -1;
    grid_.DataServices().GetRadioIndex(real, R.Row, index);
    grid_.OnRadioMouseUp(&grid_, real, R.Row, index);
  }
}

// ---- header-click sorting

void TGridInteraction::ReleaseSort(TReleaseContext& R) {
  TSortSettings& ss = *grid_.SortSettings();
  const TRect cell = grid_.CellRect(R.Col, R.Row);
  // Four pixels at either side belong to sizing: in a header from 100 to 180 the right-hand strip
  // starts at 177.
  if (R.Row < grid_.FixedRows() && (grid_.Options() & goColSizing) &&
      (R.X - cell.Left < 4 || cell.Right - R.X < 4))
    return;
  const int real = grid_.DisplToRealCol(R.Col);
  if (grid_.ControlLook()->FixedDropDownButton() && R.X > cell.Right - 16) {
    // Only a refusal by the handler leaves this part of the header for sorting; without a handler
    // the click belongs to the drop-down.
    bool canShow = true;
    if (grid_.OnCanShowFixedDropDown) grid_.OnCanShowFixedDropDown(&grid_, R.Col, canShow);
    if (canShow) return;
  }
  // The filter button sits at the end of the header, which is the left side when the grid is laid
  // out right to left.
  const bool filterZone = !grid_.UseRightToLeftAlignment() ? R.X > cell.Right - 16 : R.X < cell.Left + 16;
  if (filterZone && grid_.GetColumnFilterList(real, false, false)) return;
  // Press and release must both be on the sort row. Failing that, they must share a row whose
  // merged cell covers it: span.Y counts the rows beyond the base, so base row 0 with span 1
  // covers rows 0 and 1.
  bool sortRowHit = R.Row == ss.Row() && pressRow_ == ss.Row();
  if (!sortRowHit && R.Row == pressRow_) {
    const TPoint base = grid_.GetBaseCell(real, R.Row);
    const TPoint span = grid_.GetCellSpan(base.X, base.Y);
    sortRowHit = span.Y > 0 && base.Y <= ss.Row() && ss.Row() <= base.Y + span.Y;
  }
  if (!sortRowHit || grid_.FixedRows() <= 0 || !ss.Show() || grid_.RowCount() <= 2) return;
  if (grid_.DataServices().IsCheckBoxHit(real, R.Row, R.Y, R.X) && IsCheckKind(real, R.Row)) return;
  // The handler behind DoCanSort is asked only for columns that are not ignored, and it can still
  // refuse.
  bool doSort = !grid_.IsIgnoredColumn(real);
  if (doSort) grid_.DoCanSort(R.Col, doSort);
  if (!doSort) {
    grid_.RepaintCell(R.Col, ss.Row());
    return;
  }
  SortByHeader(R.Col);
}

void TGridInteraction::SortByHeader(int ACol) {
  TSortSettings& ss = *grid_.SortSettings();
  TGridDataServices& data = grid_.DataServices();
  // The editor closes before the rows change places, so it is not left standing over another row's
  // cell.
  CloseCellEditor();
  // Merged cells describe the old row order, so they are split before the sort and merged anew
  // after it.
  if (TGridDataFeatures* features = Data(); features && ss.AutoColumnMerge()) grid_.SplitAllCells();
  const bool keep = (grid_.Options() & goRowSelect) && grid_.Navigation()->KeepHorizScroll();
  const int left = grid_.LeftCol();
  if (keep) grid_.BeginUpdate();
  // The destructor runs after DoClickSort, and also if an exception leaves the method. It sets the
  // left column before EndUpdate, so the horizontal position is back when updating resumes.
  struct Restore {
    TQvStringGrid& g;
    bool keep;
    int left;
    ~Restore() {
      if (!keep) return;
      g.SetLeftCol(left);
      g.EndUpdate();
    }
  } restore{grid_, keep, left};
  // Only the sort itself is timed, not the merging after it. The unsigned difference stays right
  // if the tick counter wraps in between.
  const std::uint32_t started = GetTickCount();
  // The header clicked is a displayed column; the sort settings keep real ones.
  const int real = grid_.DisplToRealCol(ACol);
  if (ss.IndexShow())
    SortByIndexHeader(real);
  else
    SortByOneHeader(real);
  sortDuration_ = GetTickCount() - started;
  (void)data;
  if (ss.AutoColumnMerge()) grid_.AutoMergeColumns();
  if (grid_.CellControls() && grid_.CellControls()->Count() > 0) grid_.UpdateCellControls(true);
  grid_.DoClickSort(ss.Column());
}

// With the key held, a column is added to the sort or, if listed, reversed. From a list of 2, key
// and column 5 give 2, 5, while a plain click on 5 leaves only 5. A plain click reverses a column
// only if it stands alone; otherwise the list starts over in the initial direction.
void TGridInteraction::SortByIndexHeader(int ARealCol) {
  TSortSettings& ss = *grid_.SortSettings();
  TSortIndexList& list = *grid_.SortIndexes();
  const bool ascending = ss.InitSortDirection() == sdAscending;
  const bool key = ss.IndexSortKey() == ikShift ? Held(VK_SHIFT) : Held(VK_CONTROL);
  if (key) {
    if (list.FindIndex(ARealCol) < 0)
      list.AddIndex(ARealCol, ascending);
    else
      list.ToggleIndex(ARealCol);
  } else if (list.Count() == 1 && list.GetIndex(0) == ARealCol) {
    list.ToggleIndex(ARealCol);
  } else {
    list.Clear();
    list.AddIndex(ARealCol, ascending);
  }
  if (grid_.HasNodes())
    grid_.DataServices().SortWithinNodesByIndex();
  else
    grid_.DataServices().SortByIndexColumns();
  // The first listed column stands as the sort column, which SortByHeader then reports; -1 means
  // none.
  ss.SetColumn(list.Count() > 0 ? list.GetIndex(0) : -1);
}

// With UndoSort and an ascending start, clicks on one header go ascending, descending, then back
// to the original order with no sort column, so the fourth begins again. In a grid with nodes the
// undo is not used and the direction just alternates.
void TGridInteraction::SortByOneHeader(int ARealCol) {
  TSortSettings& ss = *grid_.SortSettings();
  bool undo = false;
  if (ss.Column() == ARealCol) {
    undo = ss.Direction() != ss.InitSortDirection() && ss.UndoSort();
    ss.SetDirection(ss.Direction() == sdAscending ? sdDescending : sdAscending);
  } else {
    ss.SetDirection(ss.InitSortDirection());
    ss.SetColumn(ARealCol);
  }
  if (grid_.HasNodes()) {
    grid_.DataServices().SortWithinNodes();
  } else if (undo) {
    grid_.DataServices().RestoreRowOrder();
    ss.SetColumn(-1);
  } else {
    grid_.DataServices().SortByColumn(ARealCol);
  }
}

// ---- the control-level mouse-up step

void TGridInteraction::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (grid_.ComponentState() & csDesigning) {
    InheritedMouseUp(Button, Shift, X, Y);
    return;
  }
  int col = -1, row = -1;
  grid_.MouseToCell(X, Y, col, row);
  const TGridRect before = grid_.Selection();
  // A left release compares with the selection noted at the press; a right release that selects
  // counts as a change without comparing.
  bool changed = (Button == mbLeft && before != selectionAtPress_) ||
                 (Button == mbRight && grid_.MouseActions()->SelectOnRightClick() && col >= grid_.FixedCols() &&
                  row >= grid_.FixedRows());
  if (MouseUpFilters(col, row, X, Y)) return;
  grid_.FixedDropDownPressed = false;
  const TGridState state = grid_.GridState();
  // A sizing let go beyond the grid's right or bottom edge is cancelled, and the inherited step
  // never sees the release.
  if ((state == gsColSizing && X > grid_.Width()) || (state == gsRowSizing && Y > grid_.Height())) {
    TMessage cancel{WM_CANCELMODE, 0, 0, 0};
    InheritedWndProc(cancel);
    return;
  }
  // False means that the handler refused the cell, and then neither a notice nor the inherited
  // step follows.
  if (grid_.MouseActions()->DisjunctCellSelect() && Button == mbLeft && col >= 0 && row >= 0 &&
      !MouseUpDisjunctCells(col, row, Shift, changed))
    return;
  if (changed && !grid_.SuppressSelectionNotify)
    grid_.DoSelectionChanged(before.Left, before.Top, before.Right, before.Bottom);
  if (grid_.GridState() == gsColMoving && Button == mbRight) return;
  InheritedMouseUp(Button, Shift, X, Y);
  const TPoint hover = grid_.FixedHoverPos;
  if (grid_.ControlLook()->FixedGradientDownFrom() != clNone && hover.X >= 0 && hover.Y == grid_.FixedRows() - 1)
    grid_.RepaintCell(hover.X, hover.Y);
  const TGridRect after = grid_.Selection();
  if (after != before) grid_.DoSelectionChanged(after.Left, after.Top, after.Right, after.Bottom);
}

// Updates the list of separately selected cells: Shift adds the cell, Ctrl toggles it and a plain
// click makes it the only one. Returns false only when OnSelectCell refuses.
bool TGridInteraction::MouseUpDisjunctCells(int ACol, int ARow, TShiftState Shift, bool& Changed) {
  TCellList& cells = *grid_.SelectedCells();
  // A merged cell is entered under its base cell, so a click on any part of it finds the same
  // entry.
  const TPoint base = grid_.GetBaseCell(grid_.DisplToRealCol(ACol), ARow);
  const int baseCol = grid_.RealToDisplCol(base.X);
  if (grid_.IsFixedCellAt(baseCol, base.Y) || baseCol < grid_.FixedCols() || base.Y < grid_.FixedRows()) {
    if (!(Shift & ssCtrl) && ACol >= grid_.FixedCols() && ARow >= grid_.FixedRows()) {
      cells.Clear();
      Changed = true;
      grid_.Invalidate();
    }
    return true;
  }
  bool canSelect = true;
  if (grid_.OnSelectCell) grid_.OnSelectCell(&grid_, baseCol, base.Y, canSelect);
  if (!canSelect) return false;
  const TPoint key = TQvStringGrid::SelectedCellKey(baseCol, base.Y);
  if (Shift & ssShift) {
    cells.Add(key);
  } else if (Shift & ssCtrl) {
    // DeleteValue doubles as the test: if there was nothing to remove, the cell is added.
    if (!cells.DeleteValue(key))
      cells.Add(key);
  } else {
    grid_.Invalidate();
    cells.Clear();
    cells.Add(key);
  }
  Changed = true;
  const TGridRect sel = grid_.Selection();
  // A dragged range adds its remaining cells. The clicked one is left out, or a cell that Ctrl has
  // just removed would come straight back.
  if (sel.Left != sel.Right || sel.Top != sel.Bottom) {
    for (int r = sel.Top; r <= sel.Bottom; ++r)
      for (int c = sel.Left; c <= sel.Right; ++c) {
        const TPoint k = TQvStringGrid::SelectedCellKey(c, r);
        if (!(c == baseCol && r == base.Y) && !cells.HasValue(k)) cells.Add(k);
      }
    grid_.Invalidate();
  }
  grid_.RepaintCell(ACol, ARow);
  return true;
}
