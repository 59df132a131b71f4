// The grid's focus (gaining and losing it, leaving), its 500 ms tick (hovering, blinking), its
// cursor, double click and right click, and the component notices it answers (hint, enabled,
// colour, cursor).
#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/base/sysutils.h"
#include "platform/gui/cursor_pos.h"
#include "platform/gui/forms.h"
#include "platform/gui/set_cursor.h"
#include "ui/core/cell_text.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/edit/grid_cursors.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/edit/inplace_edit.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/no_active_form.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"

// Wraps the inherited message and event handling of a grid with the extra steps that open, close
// or repaint cells around it. Focus, a double click and a right click on a link can all end in
// StartCellEdit, while committing_ keeps a running commit from being disturbed by the focus loss
// and exit handling. Mouse positions become display cells through MouseToCell, and DisplToRealCol
// turns the column into the real one that most cell queries expect. Several steps depend on
// whether the inherited call comes before or after them, since it can move the current cell, the
// selection or the scroll position.
void TGridEditCycle::WMSetFocus(TMessage& Message) {
  // The mark works once: it is cleared here, and this one message skips the inherited handling and
  // the opening of an editor.
  if (grid_.EditLinkFocusMark) {
    // The focus coming back from an edit link's pop-up.
    grid_.EditLinkFocusMark = false;
    return;
  }
  InheritedWndProc(Message);
  const int col = grid_.Col(), row = grid_.Row();
  const int real = grid_.DisplToRealCol(col);
  bool checked = false;
  // A check box cell needs no editor, so the handling ends here, before the always-edit part and
  // the merged cell repaint.
  if (grid_.GetCheckBoxState(real, row, checked)) return;
  if (editorActive_ && editorType_ == edRichEdit && activeEditor_ && activeEditor_->Visible()) CloseCellEditor();
  TNavigation& nav = *grid_.Navigation();
  if (nav.AlwaysEdit()) {
    // Both ends are inclusive: with LeftCol 3 and VisibleColCount 5, columns 3 to 7 count as
    // visible.
    const bool visible = col >= grid_.LeftCol() && col <= grid_.LeftCol() + grid_.VisibleColCount() - 1 &&
                         row >= grid_.TopRow() && row <= grid_.TopRow() + grid_.VisibleRowCount() - 1;
    // Starts as true, and CanEditCell may turn it off through the reference; a cell out of view is
    // never asked about.
    bool canEdit = true;
    if (visible) grid_.CanEditCell(real, row, canEdit);
    if (visible && canEdit) {
      TEditorType type = grid_.DefaultEditor;
      grid_.GetEditorType(real, row, type);
      TQvInplaceEdit* editor = TextEditor();
      const bool textType = type == edNormal || type == edCapital || type == edMixedCase ||
                            type == edLowerCase || type == edUpperCase || type == edValidChars;
      // An editor that already has the focus, or a grid busy with sizing or another state, must
      // not start a second edit.
      if (editor && !editor->Focused() && grid_.GridState() == gsNormal && textType) {
        StartCellEdit();
        Message.Result = 0;
        return;
      }
      // Without a text editor, a combo box cell is still opened, unless direct editing or
      // permanently shown drop-downs are switched on.
      if (!editor && !grid_.MouseActions()->DirectEdit() && !grid_.ControlLook()->DropDownAlwaysVisible() &&
          grid_.HasComboBox(real, row, edNone))
        StartCellEdit();
    }
  }
  // A span above zero in either direction marks a merged cell, whose whole rectangle has to be
  // repainted rather than the current cell alone.
  const TPoint span = grid_.GetCellSpan(real, row);
  if (span.X > 0 || span.Y > 0) grid_.InvalidateRect(grid_.GetMergedCellRect(col, row));
}

void TGridEditCycle::WMKillFocus(TMessage& Message) {
  // While a commit runs, the message is answered here and the inherited focus loss does not run;
  // DoExit has the same guard.
  if (committing_) {
    Message.Result = 1;
    return;
  }
  InheritedWndProc(Message);
  const int real = grid_.DisplToRealCol(grid_.Col()), row = grid_.Row();
  const TPoint span = grid_.GetCellSpan(real, row);
  if (span.X > 0 || span.Y > 0) grid_.InvalidateRect(grid_.GetMergedCellRect(grid_.Col(), row));
  if (grid_.CellControlDown) {
    // An in-cell button held down comes up.
    grid_.CellControlDown = false;
    const TPoint cell = grid_.CellControlDownCell;
    if (cell.X >= 0 && cell.Y >= 0) grid_.RepaintCell(grid_.RealToDisplCol(cell.X), cell.Y);
  }
  grid_.HideHoverButtons();
}

void TGridEditCycle::DoEnter() {
  // Focus returning from an active custom editor, or while a key from the editor is being handled,
  // does not count as entering the grid.
  if ((editorActive_ && editorType_ == edCustom) || keyFromEditor_) return;
  InheritedDoEnter();
  const int col = grid_.Col(), row = grid_.Row();
  const bool inside = col >= 0 && row >= 0 && col < grid_.ColCount() && row < grid_.RowCount();
  if (inside) {
    const int real = grid_.DisplToRealCol(col);
    if ((grid_.Options() & goEditing) || grid_.MouseActions()->RangeSelectAndEdit()) {
      try {
        SelectCell(col, row);
      } catch (...) {
        // The edit start is recorded even when SelectCell throws; the exception then goes on to
        // the caller.
        RememberEditStart(real, row);
        throw;
      }
    }
    RememberEditStart(real, row);
  }
  // A current column equal to ColCount lies one past the end: with 5 columns the indexes are 0 to
  // 4 and Col is 5. The selection is then put on the first scrolling cell.
  if (grid_.MouseActions()->HotmailRowSelect() && grid_.Col() == grid_.ColCount())
    grid_.SetSelection(TGridRect{grid_.FixedCols(), grid_.FixedRows(), grid_.FixedCols(), grid_.FixedRows()});
}

void TGridEditCycle::DoExit() {
  if (committing_) return;
  // A row selection change still waiting is passed on before the inherited exit runs. The flag is
  // cleared afterwards in either case, so nothing stays pending past the exit.
  if (grid_.MouseActions()->DisjunctRowSelect() && grid_.SelectionChangePending) grid_.SyncRowSelection(true);
  grid_.SelectionChangePending = false;
  InheritedDoExit();
}

void TGridEditCycle::TickTimer() {
  ++tickCount_;
  if (grid_.Hovering && !(grid_.ComponentState() & csDesigning)) {
    // The position is read from the system at each tick, so it must be checked against the client
    // area before it is turned into a cell.
    const TPoint p = grid_.ScreenToClient(GetCursorPos());
    if (p.X >= 0 && p.Y >= 0 && p.X < grid_.ClientWidth() && p.Y < grid_.ClientHeight()) {
      int col = -1, row = -1;
      grid_.MouseToCell(p.X, p.Y, col, row);
      // Fixed cells, and the -1 left when no cell is hit, do not move the current cell.
      if (col >= grid_.FixedCols() && row >= grid_.FixedRows()) {
        if (grid_.CanFocus()) grid_.SetFocus();
        grid_.SetCurrentRow(row);
        grid_.SetCurrentCol(col);
      }
    }
  }
  if (!grid_.EnableBlink) return;
  // The phase flips before the cells are repainted, so one tick shows one phase throughout.
  blinkPhase_ = !blinkPhase_;
  // The scrolling area, the fixed rows over the visible columns and the fixed columns over the
  // visible rows.
  const int lastCol = std::min(grid_.ColCount() - 1, grid_.LeftCol() + grid_.VisibleColCount());
  // There is no minus one after the visible count, so a partly shown row is included: TopRow 20
  // with 10 visible rows gives 30, unless RowCount ends sooner.
  const int lastRow = std::min(grid_.RowCount() - 1, grid_.TopRow() + grid_.VisibleRowCount());
  auto blinks = [&](int c, int r) {
    // Upper-casing makes the search ignore case, and only the start of the tag is matched, so a
    // text with "<blink>" is found.
    return AnsiUpperCase(grid_.Cells(c, r)).find("<BLI") != std::string::npos;
  };
  for (int r = 0; r <= lastRow; ++r) {
    // Rows scrolled out between the fixed rows and the top row are skipped: with 1 fixed row and
    // TopRow 20, rows 1 to 19. The columns are treated the same way below.
    if (r >= grid_.FixedRows() && r < grid_.TopRow()) continue;
    for (int c = 0; c <= lastCol; ++c) {
      if (c >= grid_.FixedCols() && c < grid_.LeftCol()) continue;
      if (blinks(c, r)) grid_.RepaintCell(c, r);
    }
  }
}

void TGridEditCycle::RangeSelectTimer(TMessage& Message) {
  TMouseActions& ma = *grid_.MouseActions();
  if (ma.NoAutoRangeScroll()) {
    const TPoint p = grid_.LastMousePos();
    int col = -1, row = -1;
    grid_.MouseToCell(p.X, p.Y, col, row);
    const int clientHeight = grid_.ClientHeight();
    const int lastVisible = grid_.TopRow() + grid_.VisibleRowCount() - 1;
    const bool partialLast =
        row >= 0 && row >= lastVisible && grid_.CellRect(std::max(col, 0), row).Bottom > clientHeight;
    // True when the mouse is on a last row cut off by the client edge, or below the client area
    // with no row under it.
    if (partialLast || (row < 0 && p.Y >= clientHeight)) {
      // The selection ends where it is; the grid does not scroll on.
      grid_.Perform(WM_CANCELMODE, 0, 0);
      return;
    }
  }
  // Taken before the inherited handling, which may scroll the grid and move the current row; the
  // steps after it compare against these values.
  const int top = grid_.TopRow(), row = grid_.Row(), left = grid_.LeftCol();
  // Rows selected by the mouse keep the columns in view where they were (KeepHorizScroll); the
  // sideways step is taken back out of sight.
  const bool keepLeft = (grid_.Options() & goRowSelect) && grid_.Navigation()->KeepHorizScroll() &&
                        grid_.MouseRangeSelecting;
  // Must be paired with the EndUpdate below, which runs under the same condition.
  if (keepLeft) grid_.BeginUpdate();
  InheritedWndProc(Message);
  if (ma.NoScrollOnPartialRow()) {
    grid_.DataServices().SetTopRowInRange(top);
    if (grid_.Row() != row) grid_.SetCurrentRow(row);
  }
  if (keepLeft) {
    if (grid_.LeftCol() != left) grid_.SetLeftCol(left);
    grid_.EndUpdate();
  }
}

void TGridEditCycle::WMLButtonDblClk(TMessage& Message) {
  // The cast to 16 bits keeps the sign, so a low word of 0xFFFB becomes -5 and not 65531.
  const int x = static_cast<std::int16_t>(Message.LParam & 0xFFFF);
  const int y = static_cast<std::int16_t>((Message.LParam >> 16) & 0xFFFF);
  int col = -1, row = -1;
  grid_.MouseToCell(x, y, col, row);
  TMouseActions& ma = *grid_.MouseActions();
  // Set before the press is handled. Every way out of the steps below clears it again, either
  // directly or through pressAndClear, and a new early return has to do the same.
  if (col >= 0 && row >= 0 && ma.RangeSelectAndEdit() && !grid_.IsControlCell(grid_.DisplToRealCol(col), row))
    selectionBypass_ = true;
  // The press of the double click (and the grid's OnDblClick) runs inside the window's own
  // handling; the steps after it see where that press left the current cell.
  const auto pressAndClear = [&] {
    InheritedWndProc(Message);
    selectionBypass_ = false;
  };
  if (col < 0 || row < 0) {
    if (grid_.FixedRowAlways) {
      pressAndClear();
      return;
    }
    // A click outside the cells is treated as one on row 0 of the last column, and that is the
    // cell the later steps and OnDblClickCell get.
    col = grid_.ColCount() - 1;
    row = 0;
  }
  const int real = grid_.DisplToRealCol(col);
  // Toggling the node replaces the press: neither the inherited handling nor OnDblClickCell runs.
  if (ma.ToggleNodeOnDblClick() && col >= grid_.FixedCols() && grid_.IsNodeRow(row)) {
    selectionBypass_ = false;
    grid_.DataServices().ToggleNode(row);
    return;
  }
  // AutoSizeAtBorder must stay last in this condition, because calling it already sizes the
  // column.
  if (row < grid_.FixedRows() && (grid_.Options() & goColSizing) && ma.AutoSizeColOnDblClick() &&
      AutoSizeAtBorder(col, row, x)) {
    pressAndClear();
    return;
  }
  if (OnCellButton(col, row, x, y)) {
    selectionBypass_ = false;
    return;
  }
  pressAndClear();
  if (grid_.OnDblClickCell) grid_.OnDblClickCell(&grid_, row, col);
  const auto* graphic = dynamic_cast<const TBaseCellGraphic*>(grid_.GetCellGraphic(real, row));
  const bool buttonCell = graphic && (graphic->CellType() == ctButton || graphic->CellType() == ctBitButton);
  // Cells with a control stop here and do not go into editing, except for the two button types.
  if (grid_.IsControlCell(real, row) && !buttonCell) return;
  if (ma.EditOnDblClickOnly()) {
    // Editing is possible for this one cell as with RangeSelectAndEdit.
    const bool range = ma.RangeSelectAndEdit();
    // Switched on just for the IsCellEditable check and the start of the edit, then put back to
    // the value kept in range.
    ma.SetRangeSelectAndEdit(true);
    if (IsCellEditable(real, row)) {
      grid_.SetOptions(grid_.Options() | goEditing);
      RememberEditStart(real, row);
      StartCellEdit();
    }
    ma.SetRangeSelectAndEdit(range);
  } else if (ma.RangeSelectAndEdit() && IsCellEditable(real, row)) {
    grid_.SetOptions(grid_.Options() | goEditing);
    // In a merged cell the simulated press goes to the base cell, 4 pixels inside its corner: a
    // rectangle starting at 100, 40 is pressed at 104, 44.
    const TPoint base = grid_.GetBaseCell(real, row);
    const TRect r = grid_.GetMergedCellRect(grid_.RealToDisplCol(base.X), base.Y);
    InheritedMouseDown(mbLeft, 0, r.Left + 4, r.Top + 4);
  }
  selectionBypass_ = false;
  if ((row < grid_.FixedRows() && ma.FixedRowsEdit() == fceDblClick) ||
      (col < grid_.FixedCols() && ma.FixedColsEdit() == fceDblClick))
    grid_.ShowFixedCellEditor(col, row, false);
}

// Returns true when X is on a column border, even if no column was sized, so the caller stops
// there. With a cell from 100 to 180, X 102 means the column before it, 178 the column itself, and
// 140 returns false.
bool TGridEditCycle::AutoSizeAtBorder(int ACol, int ARow, int X) {
  const TRect r = grid_.CellRect(ACol, ARow);
  int target = -1;
  if (X < r.Left || X > r.Right) return false;
  if (X - r.Left <= 3) {
    // The border belongs to the column on its left; a column sized down to nothing counts only
    // when it has a width to come back to, else the one before it.
    target = ACol - 1;
    while (target >= 0 && grid_.ColWidths(target) == 0 && grid_.KeptColWidth(target) <= 0) --target;
  } else if (r.Right - X <= 3) {
    target = ACol;
  } else {
    return false;
  }
  // Fixed columns, and a target of -1 when no column qualifies, are not sized, but the click still
  // counts as used.
  if (target < grid_.FixedCols()) return true;
  bool allow = true;
  // The handler can refuse through allow; OnEndColumnSize is raised only after a sizing that took
  // place.
  if (grid_.OnColumnSize) grid_.OnColumnSize(&grid_, target, allow);
  if (!allow) return true;
  grid_.AutoSizeColumn(target, 0);
  if (grid_.OnEndColumnSize) grid_.OnEndColumnSize(&grid_, target);
  return true;
}

bool TGridEditCycle::OnCellButton(int ACol, int ARow, int X, int Y) {
  TGridDataServices& data = grid_.DataServices();
  const int real = grid_.DisplToRealCol(ACol);
  TRect button{};
  if (data.IsButtonCell(real, ARow))
    button = data.GetCellButtonRect(ACol, ARow);
  else if (data.IsExpandCell(real, ARow))
    button = data.GetExpandButtonRect(real, ARow);
  else
    return false;
  // The right and bottom edges are outside: a button from 10 to 26 is hit at X 25 but not at 26.
  return X >= button.Left && X < button.Right && Y >= button.Top && Y < button.Bottom;
}

void TGridEditCycle::RightButtonDown(TShiftState Shift, int X, int Y) {
  InheritedMouseDown(mbRight, Shift, X, Y);
  int col = -1, row = -1;
  grid_.MouseToCell(X, Y, col, row);
  TMouseActions& ma = *grid_.MouseActions();
  // With row selection, a click in a fixed column is reported as a left press and selects the row.
  // It returns before OnRightClickCell is raised.
  if (ma.SelectOnRightClick() && col >= 0 && col < grid_.FixedCols() && ma.RowSelect() && row >= 0) {
    if (grid_.OnMouseDown) grid_.OnMouseDown(&grid_, mbLeft, Shift, X, Y);
    grid_.SetCurrentRow(row);
    grid_.DoClickCell(grid_.FixedCols(), row);
    return;
  }
  if (ma.SelectOnRightClick() && col >= grid_.FixedCols() && row >= grid_.FixedRows()) {
    // Read before the steps below change the selection, so selected tells how the cell stood when
    // they began.
    const TGridRect sel = grid_.Selection();
    const bool selected = col >= sel.Left && col <= sel.Right && row >= sel.Top && row <= sel.Bottom;
    // Leaves an existing selection untouched; this also skips OnRightClickCell and the opening of
    // a link.
    if (ma.SelectOnRightClickNewSelectionOnly() && selected) return;
    if (ma.HotmailRowSelect() && (Shift & ssShift)) {
      // The rows from the current one to the clicked one, in either direction.
      const int first = std::min(grid_.Row(), row), last = std::max(grid_.Row(), row);
      // SelectRows takes a start and a count: from current row 7 to clicked row 4, that is row 4
      // and a count of 4.
      grid_.SelectRows(first, last - first + 1);
      grid_.DoClickCell(grid_.FixedCols(), row);
      if (grid_.OnCheckBoxChange) grid_.OnCheckBoxChange(&grid_, grid_.FixedCols(), row, true);
      return;
    }
    const int real = grid_.DisplToRealCol(col);
    // A cell of a disjunct cell selection keeps that selection for the right click.
    const bool inDisjunct = ma.DisjunctCellSelect() && grid_.IsInSelectedCells(col, row);
    if (!inDisjunct && !grid_.IsControlCell(real, row)) {
      if (grid_.OnRightClickCell) grid_.SelectSingleCell(col, row);
      else SimulateCellClick(col, row, true);
    }
    if (selected && !(grid_.Options() & goRowSelect)) {
      // A cell of the selection is told as selected; the selection stays.
      bool canSelect = true;
      if (grid_.OnSelectCell) grid_.OnSelectCell(&grid_, col, row, canSelect);
    } else if (col != grid_.Col() || row != grid_.Row()) {
      // A merged cell is entered through its base cell, whose real column is converted back for
      // MoveColRow.
      const TPoint base = grid_.GetBaseCell(real, row);
      grid_.MoveColRow(grid_.RealToDisplCol(base.X), base.Y, true, true);
    }
    if (ma.DisjunctRowSelect()) {
      // Ctrl, or the setting that makes it unnecessary, toggles the clicked row and leaves the
      // other selected rows alone.
      if ((Shift & ssCtrl) || ma.DisjunctRowSelectNoCtrl()) {
        const int listed = grid_.DisplToSelectionRow(row);
        grid_.SetRowSelected(listed, !grid_.GetRowSelected(listed));
      } else if (grid_.GetSelectedRowCount() < 2 && grid_.PopupMenu()) {
        // The row the menu is about becomes the one selected row.
        grid_.ClearRowSelection();
        grid_.SetRowSelected(grid_.DisplToSelectionRow(row), true);
      }
    }
  }
  // Also reached for a click outside the cells, so the handler can get -1 for the row and column.
  if (grid_.OnRightClickCell) grid_.OnRightClickCell(&grid_, row, col);
  // A link cell opens its editor, so that the link can be changed instead of followed.
  if (grid_.URLShow && grid_.URLEdit && col >= 0 && row >= 0 &&
      IsUrl(grid_.Cells(grid_.DisplToRealCol(col), row))) {
    if (col != grid_.Col() || row != grid_.Row()) grid_.MoveColRow(col, row, true, true);
    StartCellEdit();
  }
}

// Returns true when the message has been dealt with here, and false to leave it to the caller.
bool TGridEditCycle::WindowMessage(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETCURSOR:
      WMSetCursor(Message);
      return true;
    case CM_HINTSHOW:
      // The hint of the cell under the mouse, where the hint window goes.
      if (auto* info = reinterpret_cast<THintInfo*>(Message.LParam)) grid_.PrepareCellHint(info->HintStr, *info);
      Message.Result = 0;
      return true;
    case CM_ENABLEDCHANGED:
      InheritedWndProc(Message);
      grid_.Invalidate();
      return true;
    case CM_COLORCHANGED:
      InheritedWndProc(Message);
      if (grid_.FloatingFooter()->Visible()) grid_.FloatingFooter()->RepaintPanel();
      return true;
    case CM_CURSORCHANGED:
      InheritedWndProc(Message);
      // A cursor change made from elsewhere drops the sizing state; one made under OwnCursorChange
      // keeps it.
      if (!grid_.OwnCursorChange) grid_.MouseSizingState = 0;
      return true;
    default:
      return false;
  }
}

void TGridEditCycle::WMSetCursor(TMessage& Message) {
  const TPoint p = grid_.ScreenToClient(GetCursorPos());
  int& state = grid_.MouseSizingState;
  // No sizing cursor over a scroll bar.
  if (state == 2 && grid_.ScrollBarShown(SB_HORZ) && p.Y > grid_.Height() - grid_.ScrollWidth) state = 0;
  // With a width of 300 and a scroll bar of 17, positions beyond 283 are over the bar.
  if (state == 1 && grid_.ScrollBarShown(SB_VERT) && p.X > grid_.Width() - grid_.ScrollWidth) state = 0;
  const TGridState gridState = grid_.GridState();
  if (state != 0 && gridState != gsRowSizing && gridState != gsColSizing) {
    LoadGridCursors();
    const TCursor cursor = state == 1 ? crGridColBorder : state == 2 ? crGridRowBorder : crGridSelectionResize;
    SetControlCursorShape(grid_, cursor);
    // A nonzero result tells Windows that the cursor is set, so it does not replace it with
    // another.
    Message.Result = 1;
  } else {
    InheritedWndProc(Message);
    int col = -1, row = -1;
    grid_.MouseToCell(p.X, p.Y, col, row);
    if (col >= 0 && row >= 0) grid_.DoGetCellCursor(col, row, p.X, p.Y);
  }
  // Checked last, so that a running drag overrides whichever cursor was chosen above.
  if (grid_.ColumnSizingDrag) {
    SetControlCursorShape(grid_, crHSplit);
    Message.Result = 1;
  } else if (grid_.RowSizingDrag) {
    SetControlCursorShape(grid_, crVSplit);
    Message.Result = 1;
  }
}
