// The second half of the left button's press: links and in-cell controls, the all-select corner
// and the headers, check boxes and radio buttons, always-visible edit buttons, and the cell
// selection that starts editing.
#include <string>

#include "platform/gui/key_state.h"
#include "platform/os/shell.h"
#include "platform/base/sysutils.h"
#include "ui/core/cell_text.h"
#include "ui/core/text_utils.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/cell_list.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/edit/editor_wrappers.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/edit/inplace_edit.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/interact/grid_interaction.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"
#include "ui/html/html_draw.h"

namespace {

// GetKeyState sets the high bit of its signed 16-bit result while the key is down, so a held key
// reads as a negative number. The toggle state sits in the low bit and does not matter here.
bool Held(int VirtualKey) { return GetKeyState(VirtualKey) < 0; }

// Only web and mail links leave the program; other anchors are the application's own.
bool OpensOutside(const std::string& Anchor) {
  const std::string upper = AnsiUpperCase(Anchor);
  return upper.rfind("HTTP://", 0) == 0 || upper.rfind("HTTPS://", 0) == 0 || upper.rfind("MAILTO:", 0) == 0;
}

}  // namespace

// Returns true when the press is used up here, or was already stopped, and false when the later
// steps may still have it.
bool TGridInteraction::PressLinks(TPressContext& P) {
  if (P.Stop) return true;
  const std::string text = grid_.Cells(P.RealCol, P.Row);
  const bool html = grid_.EnableHTML && GetCellTextKind(text, true) == 1;
  // With URLShow off and no HTML in the cell there is nothing to look for, so the anchor lookup is
  // skipped.
  if (!grid_.URLShow && !html) return false;
  TAnchorHit hit = AnchorAt(P.Col, P.Row, P.X, P.Y);
  if (!hit.Anchor.empty()) {
    bool autoHandle = true;
    const bool editable = ((grid_.Options() & goEditing) || EditingSuspended()) && !grid_.GetCellReadOnly(P.RealCol, P.Row);
    // Set for any anchor that was hit, before a handler runs, so it holds whichever branch below
    // takes the press.
    swallowRelease_ = true;
    bool canEdit = editable;
    // The application is asked about editing only for an in-cell control; a plain link works in a
    // read-only cell too. A control that may not be edited falls through to OnAnchorClick like a
    // link.
    if (!hit.ControlId.empty()) grid_.CanEditCell(P.RealCol, P.Row, canEdit);
    if (!hit.ControlId.empty() && canEdit) {
      PressCellControl(P, hit);
      autoHandle = false;
    } else if (grid_.OnAnchorClick) {
      // autoHandle starts true, so without a handler the link is followed; a handler can clear it
      // to keep the link to itself. The row comes before the column here, unlike in
      // OnCheckBoxClick.
      grid_.OnAnchorClick(&grid_, P.Row, P.Col, hit.Anchor, autoHandle);
    }
    if (autoHandle) FollowAnchor(hit.Anchor);
    return true;
  }
  // The press missed the anchors of a cell that holds controls. The cell is still clicked and
  // selected, but the press ends here unless a row selection mode needs the later steps.
  if (html && AnsiUpperCase(text).find("<CONTROL") != std::string::npos) {
    grid_.DoClickCell(P.PressedCol, P.PressedRow);
    CloseCellEditor();
    grid_.SetSelection(TGridRect{P.Col, P.Row, P.Col, P.Row});
    if (!(grid_.Options() & goRowSelect) && !grid_.MouseActions()->RowSelect()) return true;
  }
  return false;
}

void TGridInteraction::FollowAnchor(const std::string& Anchor) {
  const std::string upper = AnsiUpperCase(Anchor);
  if (upper.find("CELL://") != std::string::npos) {
    TPoint cell{};
    // The prefix is seven characters long, so an anchor needs at least one more to carry a
    // reference. One that does not parse is dropped by the return below and never reaches the
    // shell.
    if (Anchor.size() > 7 && ParseRowColRef(std::string_view(Anchor).substr(7), cell)) {
      grid_.SetCurrentRow(cell.Y);
      grid_.SetCurrentCol(cell.X);
      grid_.ScrollCellInView(cell.X, cell.Y, 0);
    }
    return;
  }
  if (OpensOutside(Anchor)) ShellOpen(Anchor);
}

bool TGridInteraction::PressHeaders(TPressContext& P) {
  if (P.Stop) return true;
  TMouseActions& ma = *grid_.MouseActions();
  const int fixedCols = grid_.FixedCols(), fixedRows = grid_.FixedRows();
  const bool rangeSelect = grid_.Options() & goRangeSelect;
  // The corner is column 0 alone, or the whole block of fixed columns with
  // AllSelectAllFixedColumns: with three fixed columns, a press in column 2 counts only in the
  // second case.
  const bool cornerCol = P.Col == 0 || (P.Col < fixedCols && ma.AllSelectAllFixedColumns());
  if (cornerCol && P.Row < fixedRows && ma.AllSelect() && (rangeSelect || ma.DisjunctRowSelect()) &&
      hoverZone_ == THoverZone::AllSelectCorner) {
    FocusGrid();
    grid_.HideSelection();
    // The rectangle runs to the last row, footers included, while the loop below marks rows up to
    // the footers. With 10 rows, one fixed row and one footer, the rectangle covers rows 1 to 9
    // and the loop marks 1 to 8.
    grid_.SetSelection(TGridRect{fixedCols, fixedRows, grid_.ColCount() - 1, grid_.RowCount() - 1});
    if (ma.DisjunctRowSelect())
      for (int r = fixedRows; r <= grid_.RowCount() - grid_.FixedFooters() - 1; ++r)
        grid_.SetRowSelected(grid_.DisplToSelectionRow(r), true);
    selectionHidden_ = false;
    DoExit();
    if (grid_.ActiveCellShow) grid_.Invalidate();
    return true;
  }
  if (P.Col < fixedCols && P.Row >= fixedRows && ma.RowSelect() && hoverZone_ == THoverZone::RowHeader) {
    PressRowHeader(P);
    return true;
  }
  if (P.Col >= fixedCols && P.Row < fixedRows && ma.ColSelect() && rangeSelect &&
      hoverZone_ == THoverZone::ColumnHeader) {
    FocusGrid();
    grid_.HideSelection();
    if (ma.DisjunctCellSelect()) grid_.SelectedCells()->Clear();
    // HideSelection has already run, so a Shift extension has to start from the selection saved at
    // the press; a negative Left there means there was none.
    const TGridRect before = selectionAtPress_;
    TGridRect sel{P.Col, fixedRows, P.Col, grid_.RowCount() - 1};
    if (Held(VK_SHIFT) && before.Left >= 0) {
      // With columns 3 to 5 selected at the press, Shift on column 2 gives 2 to 5, on column 7
      // gives 3 to 7, and on column 4 shrinks the range to 3 to 4.
      sel.Left = P.Col < before.Left ? P.Col : before.Left;
      sel.Right = P.Col < before.Left ? before.Right : P.Col;
    }
    grid_.SetSelection(sel);
    selectionHidden_ = false;
    DoExit();
    headerAnchor_ = P.Col;
    if (grid_.ActiveCellShow) grid_.Invalidate();
    clickedHeader_ = P.Col;
    return true;
  }
  // clickedHeader_ holds a column index for a header row press and a row index for a fixed column
  // press. In the corner both tests are true and the row, written last, stays.
  if (P.Col >= fixedCols && P.Row < fixedRows) clickedHeader_ = P.Col;
  if (P.Col < fixedCols) clickedHeader_ = P.Row;
  return false;
}

// Ctrl with DisjunctRowSelect inverts the one row and leaves the others and the selection
// rectangle as they are. Any other press first drops the earlier selection, then selects a range
// with Shift or the single row without it.
void TGridInteraction::PressRowHeader(TPressContext& P) {
  TMouseActions& ma = *grid_.MouseActions();
  const bool ctrl = Held(VK_CONTROL);
  if (ma.DisjunctRowSelect() && ctrl) {
    // The row flags are indexed by selection row, not by displayed row, so the index is translated
    // before it is read or written.
    const int listed = grid_.DisplToSelectionRow(P.Row);
    grid_.SetRowSelected(listed, !grid_.GetRowSelected(listed));
  } else {
    if (ma.DisjunctRowSelect()) grid_.ClearRowSelection();
    grid_.HideSelection();
    if (ma.DisjunctCellSelect()) grid_.SelectedCells()->Clear();
    const int lastCol = grid_.ColCount() - 1;
    if (Held(VK_SHIFT)) {
      // The range starts at the saved top row, or at the current row when nothing was selected.
      // From a top of 4, Shift on row 7 gives 4 to 7 and on row 2 gives 2 to 4; the old bottom row
      // plays no part.
      const int from = selectionAtPress_.Top >= 0 ? selectionAtPress_.Top : grid_.Row();
      grid_.SetSelection(TGridRect{grid_.FixedCols(), std::min(from, P.Row), lastCol, std::max(from, P.Row)});
    } else {
      bool allow = true;
      // The handler is asked only when the row really changes. A refusal skips the move, the new
      // selection and the sync of the row flags.
      if (P.Row != grid_.Row() && grid_.OnRowChanging) grid_.OnRowChanging(&grid_, grid_.Row(), P.Row, allow);
      if (allow) {
        grid_.SetCurrentRow(P.Row);
        grid_.SetSelection(TGridRect{grid_.FixedCols(), P.Row, lastCol, P.Row});
        grid_.SyncRowSelection(true);
      }
    }
  }
  selectionHidden_ = false;
  DoExit();
  headerAnchor_ = P.Row;
  clickedHeader_ = P.Row;
  if (grid_.ActiveCellShow) grid_.Invalidate();
  // The row indicator is drawn in column 0, which needs its own repaint when the current row has
  // moved.
  if (grid_.RowIndicator() && !grid_.RowIndicator()->Empty()) grid_.RepaintCol(0);
}

bool TGridInteraction::PressCheckBoxes(TPressContext& P) {
  pressInCell_ = TPoint{P.X - P.Cell.Left, P.Y - P.Cell.Top};
  bool editable = (grid_.Options() & goEditing) || grid_.MouseActions()->RangeSelectAndEdit() || EditingSuspended();
  // CanEditCell is asked only where editing is possible at all, and it can only withdraw the
  // permission. The answer is kept in P.Editable, which PressEditing and PressDirectEdit read, so
  // this step has to come before them.
  if (editable) grid_.CanEditCell(P.RealCol, P.Row, editable);
  P.Editable = editable;
  const TCellType kind = CellKind(P.RealCol, P.Row);
  const bool lookActive = kind == ctRadioButton ? grid_.ControlLook()->RadioAlwaysActive()
                                                : grid_.ControlLook()->CheckAlwaysActive();
  const bool hotmail = P.Col == 0 && grid_.MouseActions()->HotmailRowSelect();
  // A cell that is not editable still takes the press when its control is set as always active, or
  // when it is the row-selecting box in column 0.
  if (!(editable || lookActive || hotmail)) return false;
  if (!IsCheckKind(P.RealCol, P.Row) && kind != ctRadioButton) return false;
  const bool keep = (grid_.Options() & goRowSelect) && grid_.Navigation()->KeepHorizScroll();
  const int left = grid_.LeftCol();
  // Closing the editor, moving the focus or moving the cell can scroll the grid sideways. The
  // update lock hides that until the old left column is put back below.
  if (keep) grid_.BeginUpdate();
  if (EditingSuspended()) grid_.SetOptions(grid_.Options() | goEditing);
  CloseCellEditor();
  FocusGrid();
  // The hit test takes Y before X.
  const bool hit = grid_.DataServices().IsCheckBoxHit(P.RealCol, P.Row, P.Y, P.X);
  bool changed = false, toggled = false;
  if (hit && kind == ctRadioButton) {
    grid_.SelectRadioButton(P.RealCol, P.Row, true);
    if (grid_.OnRadioButtonClick) grid_.OnRadioButtonClick(&grid_, P.RealCol, P.Row);
    changed = true;
  } else if (hit) {
    toggled = grid_.ToggleCheckBox(P.RealCol, P.Row, true);
    // A header box with CheckAllCheck counts as changed even if the toggle reported nothing, so
    // that CheckBoxChanged still carries its state to the rows.
    changed = toggled || (P.Row < grid_.FixedRows() && grid_.MouseActions()->CheckAllCheck());
  }
  // Toggling the row check box inverted the row's selection already.
  if (changed) CheckBoxChanged(P, hit, hotmail, hotmail && toggled && kind == ctRowCheckBox);
  // This press never gets to the base press, so the mouse-down event and the click are raised
  // here. That happens even when the press missed the box, since the cell uses up the press either
  // way.
  if (grid_.OnMouseDown) grid_.OnMouseDown(&grid_, mbLeft, KeyboardShiftState(), P.X, P.Y);
  Click();
  if (keep) {
    grid_.SetLeftCol(left);
    grid_.EndUpdate();
  }
  return true;
}

void TGridInteraction::CheckBoxChanged(TPressContext& P, bool Hit, bool Hotmail, bool RowInverted) {
  if (grid_.ShowModified()->Enabled()) grid_.SetRowModified(grid_.DisplToRealRow(P.Row), true);
  if (Hotmail) {
    grid_.SetSelection(TGridRect{grid_.FixedCols(), P.Row, grid_.ColCount() - 1, P.Row});
    const int listed = grid_.DisplToSelectionRow(P.Row);
    // The selection is inverted once per press: if the toggle has done it already, a second
    // inversion would restore the old state.
    if (!RowInverted) grid_.SetRowSelected(listed, !grid_.GetRowSelected(listed));
    grid_.RepaintCell(0, P.Row);
    if (P.Row == grid_.Row() && !grid_.GetRowSelected(listed) && !Held(VK_CONTROL)) grid_.HideSelection();
    selectionHidden_ = false;
  }
  bool state = false;
  // Read after the toggle, so the handlers and the check-all loops below get the new state.
  grid_.GetCheckBoxState(P.RealCol, P.Row, state);
  // With AlwaysEdit the current cell is not moved from here, and header or fixed cells can never
  // become the current cell.
  if (!grid_.Navigation()->AlwaysEdit() && P.Col >= grid_.FixedCols() && P.Row >= grid_.FixedRows() &&
      !grid_.IsFixedCellAt(P.Col, P.Row))
    MoveToCell(P.Col, P.Row);
  if (Hit && grid_.OnCheckBoxClick) grid_.OnCheckBoxClick(&grid_, P.Col, P.Row, state);
  if (pressedCell_.X >= 0) grid_.RepaintCell(P.Col, P.Row);
  // A header box passes its state down: to the row selection with HotmailRowSelect, otherwise to
  // the check boxes of the column. In the second case OnCheckBoxChange is raised once after the
  // loop, with the header's own row.
  if (P.Row < grid_.FixedRows() && grid_.MouseActions()->CheckAllCheck() && Hit) {
    if (grid_.MouseActions()->HotmailRowSelect()) {
      for (int r = grid_.FixedRows(); r < grid_.RowCount(); ++r) grid_.SetRowSelected(grid_.DisplToSelectionRow(r), state);
    } else {
      // Rows a filter suppressed (height 0) keep their check boxes.
      for (int r = grid_.FixedRows(); r < grid_.RowCount(); ++r)
        if (!grid_.IsRowSuppressed(r)) grid_.SetCheckBoxState(P.RealCol, r, state);
      if (grid_.OnCheckBoxChange) grid_.OnCheckBoxChange(&grid_, P.RealCol, P.Row, state);
    }
    grid_.Invalidate();
  }
}

bool TGridInteraction::PressEllipsis(TPressContext& P) {
  if (P.Col < grid_.FixedCols() || P.Row < grid_.FixedRows()) return false;
  if (!grid_.ControlLook()->DropDownAlwaysVisible() || !grid_.HasEditBtn(P.RealCol, P.Row, edNone)) return false;
  const int w = grid_.ControlLook()->DropDownButtonWidth();
  // The button sits two pixels inside the cell's right edge. With Right at 100 and a width of 18
  // it spans 80 to 98, and since the right bound is excluded, X from 80 to 97 hits.
  const TRect button{P.Cell.Right - w - 2, P.Cell.Top, P.Cell.Right - 2, P.Cell.Bottom};
  if (!(P.X >= button.Left && P.X < button.Right && P.Y >= button.Top && P.Y < button.Bottom)) return false;
  CloseCellEditor();
  SelectCell(P.Col, P.Row);
  grid_.SetCurrentCol(P.Col);
  grid_.SetCurrentRow(P.Row);
  grid_.SelectSingleCell(P.Col, P.Row);
  StartCellEdit();
  if (grid_.OnEllipsClick) {
    // The handler works on a copy, which is written back afterwards to the editor or the cell.
    std::string s = grid_.Cells(P.RealCol, P.Row);
    grid_.OnEllipsClick(&grid_, P.Col, P.Row, s);
    // The editor the press opened commits its own text when it closes: the answer goes there.
    TGridEditBtn* editor = Editors().EditBtn();
    if (editor && editor->Visible() && s != editor->Text())
      editor->SetText(s);
    else
      grid_.SetCells(P.RealCol, P.Row, s);
  }
  FocusGrid();
  StartCellEdit();
  return true;
}

// Runs after PressCheckBoxes, whose P.Editable it uses. It may first select the cell for editing,
// then either hands the press to the base press and direct editing, or, for the current cell when
// it cannot be edited, raises the events itself.
void TGridInteraction::PressEditing(TPressContext& P) {
  TMouseActions& ma = *grid_.MouseActions();
  const bool normal = P.Col >= grid_.FixedCols() && P.Row >= grid_.FixedRows() && !grid_.IsFixedCellAt(P.Col, P.Row);
  const bool editable = P.Editable;
  const bool directAllowed = P.DirectEditAllowed;
  if (normal && (editable || (ma.EditOnDblClickOnly() && P.HasDropDown)) &&
      ((ma.DirectEdit() && directAllowed) || (grid_.ControlLook()->DropDownAlwaysVisible() && P.HasDropDown))) {
    // False means the open editor refused its value; going on would move the selection away from
    // the cell that still has to be corrected.
    if (!PressSelectForEdit(P)) return;
  }
  // Read after PressSelectForEdit, so a cell selected just now already counts as the same cell
  // below.
  const TGridRect sel = grid_.Selection();
  const bool sameCell = P.X >= P.Cell.Left && P.X < P.Cell.Right && P.Y >= P.Cell.Top && P.Y < P.Cell.Bottom &&
                        sel.Left == P.Col && sel.Top == P.Row && sel.Right == P.Col && sel.Bottom == P.Row;
  bool restoreSelecting = false;
  // Taking goEditing off keeps the base press from opening an editor in a cell that cannot be
  // edited, and gsSelecting is set after it so that the drag can select a range.
  if (!sameCell && ma.RangeSelectAndEdit() && normal && !editable) {
    grid_.SetOptions(grid_.Options() & ~goEditing);
    restoreSelecting = true;
  }
  if (P.SpecialFixed) {
    const bool floatingFooterRow = grid_.FloatingFooter()->Visible() &&
                                   grid_.FloatingFooter()->FooterStyle() == fsFixedLastRow &&
                                   P.Row == grid_.RowCount() - 1;
    if (!floatingFooterRow) grid_.DoClickCell(P.Col, P.Row);
    return;
  }
  if (editable || P.Col != grid_.Col() || P.Row != grid_.Row() || !normal) {
    PressBase(P);
    // Near a column border a header press may be a resize, so it raises no cell click. In a header
    // cell from 100 to 180, X from 104 to 176 clicks; without goColSizing, or below the header
    // rows, every position does.
    const bool fireClick = (P.X - P.Cell.Left >= 4 && P.Cell.Right - P.X >= 4) || !(grid_.Options() & goColSizing) ||
                           P.Row >= grid_.FixedRows();
    if (fireClick) grid_.DoClickCell(P.Col, P.Row);
    if (grid_.OnCellValidate) RememberEditStart(P.RealCol, P.Row);
    const bool merged = grid_.IsMergedCell(P.RealCol, P.Row) && normal;
    if (merged && (sameCell || ma.DirectEdit()) && editable) StartCellEdit();
    PressDirectEdit(P);
    if (restoreSelecting) grid_.SetGridState(gsSelecting);
    return;
  }
  FireMouseDown(pressShift_);
  SelectCell(P.Col, P.Row);
  grid_.DoClickCell(P.Col, P.Row);
  Click();
}

// Returns false only when the open edit was refused. A handler that forbids the selection or the
// change leaves the cell unselected, yet the result is true and PressEditing goes on.
bool TGridInteraction::PressSelectForEdit(TPressContext& P) {
  TMouseActions& ma = *grid_.MouseActions();
  if (EditorActive() && !PressValidatesEdit()) return false;
  // A drop-down cell edited on a double click only: the press ends the double click's hold.
  if (ma.EditOnDblClickOnly() && P.HasDropDown) dblClickLatch_ = false;
  bool canSelect = true;
  if (grid_.OnSelectCell) grid_.OnSelectCell(&grid_, P.Col, P.Row, canSelect);
  if (canSelect) {
    // The cell's change is asked first, then the row's and the column's where they change; one
    // answer for all three.
    bool allow = true;
    const int col = grid_.Col(), row = grid_.Row();
    if (grid_.OnCellChanging) grid_.OnCellChanging(&grid_, row, col, P.Row, P.Col, allow);
    if (P.Row != row && grid_.OnRowChanging) grid_.OnRowChanging(&grid_, row, P.Row, allow);
    if (P.Col != col && grid_.OnColChanging) grid_.OnColChanging(&grid_, col, P.Col, allow);
    if (allow) {
      CloseCellEditor();
      // OnSelectCell has been asked above; with the handler detached, SelectSingleCell cannot
      // raise it a second time. It has to be put back right after the call.
      auto keep = std::move(grid_.OnSelectCell);
      grid_.OnSelectCell = nullptr;
      grid_.SelectSingleCell(P.Col, P.Row);
      grid_.OnSelectCell = std::move(keep);
      if (grid_.ActiveRowShow()) grid_.Invalidate();
    }
  }
  FocusGrid();
  return true;
}

// The open edit is validated before the press leaves its cell. An edit link's editor gives the
// text itself. Otherwise the cell's text is validated: the text editor's text goes into the cell
// first, and with DirectEdit a special editor commits its value there (it closes). A refused value
// stays in its editor on its cell (the cell keeps its start text) and the press ends. With
// DirectEdit an accepted value ends the edit (the editor closes, the editor-active flag clears),
// so that the pressed cell's editor is chosen afresh.
bool TGridInteraction::PressValidatesEdit() {
  const bool direct = grid_.MouseActions()->DirectEdit();
  const TEditorType type = CurrentEditorType();
  const bool link = type == edCustom && EditLink();
  TQvInplaceEdit* typing = IsTextEditorType(type) ? TextEditor() : nullptr;
  // A text editor that exists but is hidden holds no open edit, so its text must not be written
  // over the cell.
  if (typing && !typing->Visible()) typing = nullptr;
  const std::string previous = EditStartText();
  std::string value;
  if (link) {
    EditLink()->ReadEditorText(value);
  } else {
    if (typing)
      grid_.SetCurrentEditText(typing->Text());
    else if (direct && !IsTextEditorType(type))
      CommitOpenEditor();
    value = grid_.GetCurrentCellText();
  }
  // The current cell may lie inside a merged block, whose text belongs to the base cell.
  const TPoint cell = grid_.GetBaseCell(grid_.DisplToRealCol(grid_.Col()), grid_.Row());
  // The force flag is on for this one validation and gets its earlier value back, on a refusal as
  // well.
  const bool force = ForceValidation();
  SetForceValidation(true);
  const bool wide = !link && IsWideCell(cell.X, cell.Y);
  const bool valid = wide ? ValidateEditWideText(WideCellText(cell.X, cell.Y)) : ValidateEditText(value);
  SetForceValidation(force);
  if (!valid) {
    if (typing && typing->Visible()) typing->ShowRefused(previous);
    return false;
  }
  if (direct && !link) {
    // The text editor hides on the value as the validation left it.
    if (typing && typing->Visible() && !wide) typing->LoadValidatedValue();
    CommitOpenEditor();
  }
  return true;
}

void TGridInteraction::PressBase(TPressContext& P) {
  const bool keep = (grid_.Options() & goRowSelect) && grid_.Navigation()->KeepHorizScroll();
  const int left = grid_.LeftCol();
  if (keep) grid_.BeginUpdate();
  // The destructor runs after PressPartialScroll too, so the left column from before the press
  // wins over any scrolling in between. It is set before EndUpdate, while painting is still held
  // back.
  struct Restore {
    TGridInteraction& self;
    bool keep;
    int left;
    ~Restore() {
      if (!keep) return;
      self.grid_.SetLeftCol(left);
      self.grid_.EndUpdate();
    }
  } restore{*this, keep, left};
  // Nothing reaches the base press while selectionHidden_ is set.
  if (!selectionHidden_) {
    TNavigation& nav = *grid_.Navigation();
    const bool always = nav.AlwaysEdit();
    // AlwaysEdit is off while the base press runs, so that moving to the cell does not open an
    // editor by itself; PressDirectEdit decides about that later.
    nav.SetAlwaysEdit(false);
    const int top = grid_.TopRow(), leftBefore = grid_.LeftCol();
    BasePress(P.Message);
    nav.SetAlwaysEdit(always);
    PressPartialScroll(P, top, leftBefore);
  }
}

void TGridInteraction::PressPartialScroll(TPressContext& P, int TopBefore, int LeftBefore) {
  TMouseActions& ma = *grid_.MouseActions();
  // The edge is the first row or column past the visible count, or the leftmost scrolled column.
  // With row 5 on top and 10 visible rows, it is row 15.
  const bool atEdge = P.Row == TopBefore + grid_.VisibleRowCount() || P.Col == LeftBefore + grid_.VisibleColCount() ||
                      (P.Col == LeftBefore && LeftBefore > grid_.FixedCols());
  // Leaving gsSelecting stops the drag selection, which would otherwise scroll on from a cell at
  // the edge.
  if (atEdge && ma.NoAutoRangeScroll() && grid_.GridState() == gsSelecting) grid_.SetGridState(gsNormal);
  if (grid_.TopRow() != TopBefore && ma.NoScrollOnPartialRow()) {
    // The scroll of the base press is replaced by one counted from the top row saved at the press,
    // moved by PartialScrollDelta.
    grid_.DataServices().SetTopRowInRange(pressTopRow_ + ma.PartialScrollDelta());
    // The posted button-up waits in the queue until this press is done, then ends the mouse
    // capture and the selecting that the base press began.
    PostMessage(grid_.Handle(), WM_LBUTTONUP, 0, P.Message.LParam);
  }
  if (grid_.LeftCol() != LeftBefore && ma.NoScrollOnPartialCol()) {
    grid_.SetLeftCol(pressLeftCol_ + ma.PartialScrollDelta());
    PostMessage(grid_.Handle(), WM_LBUTTONUP, 0, P.Message.LParam);
  }
}

void TGridInteraction::PressDirectEdit(TPressContext& P) {
  TMouseActions& ma = *grid_.MouseActions();
  const bool normal = P.Col >= grid_.FixedCols() && P.Row >= grid_.FixedRows() && !grid_.IsFixedCellAt(P.Col, P.Row);
  // A margin of more than three pixels on both sides is kept free of editing: in a cell from 100
  // to 180, X from 104 to 176 starts it.
  const bool inner = P.X - P.Cell.Left > 3 && P.Cell.Right - P.X > 3;
  const bool editable = P.Editable;
  if (!inner || !normal || grid_.IsControlCell(P.RealCol, P.Row)) return;
  if (!(editable || (ma.EditOnDblClickOnly() && P.HasDropDown))) return;
  if (!(ma.DirectEdit() || (grid_.ControlLook()->DropDownAlwaysVisible() && editable && P.HasDropDown))) return;
  // A drop-down cell set to edit on a double click can get here with goEditing off, and ShowEditor
  // needs that option.
  if (ma.EditOnDblClickOnly() && P.HasDropDown && !(grid_.Options() & goEditing)) {
    grid_.SetOptions(grid_.Options() | goEditing);
    FocusGrid();
  }
  bool allow = true;
  DoCellChanging(P.Col, P.Row, allow);
  // A cell the selection refused (the press did not get there) is not selected here either.
  if (allow && (P.Col != grid_.Col() || P.Row != grid_.Row()) && grid_.OnSelectCell)
    grid_.OnSelectCell(&grid_, P.Col, P.Row, allow);
  if (!allow) return;
  // The spin step is requested before the editor is shown, and spinUpPressed_ gives its direction:
  // false means down.
  if (spinUpPressed_ || spinDownPressed_) RequestSpinStep(spinUpPressed_);
  grid_.SelectSingleCell(P.Col, P.Row);
  // Noted before the editor opens, so the start of the edit is the cell as it was before any
  // typing.
  RememberEditStart(P.RealCol, P.Row);
  // The engine's editor, as goEditing allows it: a press does not switch editing on here.
  grid_.ShowEditor();
}
