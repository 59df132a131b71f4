// The editor cycle: which cell may become current and be edited, which editor it gets, how an
// edit ends, and the grid's deferred edit messages.
#include <utility>

#include "platform/kernel/messages.h"
#include "ui/core/cell_text.h"
#include "ui/core/int_list.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/edit/inplace_edit.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/scroll_control.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"
#include "ui/grid/string_grid_init.h"

// Decides whether a cell may become current, opens and ends its editor, and answers the messages
// that finish an edit later. SelectCell switches goEditing for the cell to come, closes an edit
// still open and then has ConfirmCellChange ask the handlers and the validation. CanEditShow picks
// the editor type: text types go on to the in-place editor, the others to ShowCellEditor. An edit
// ends through CloseCellEditor, which commits the value and selects the same cell again to have it
// validated. The steps share flags such as editorActive_, editStarted_, validating_ and
// invalidPending_, so the order in which these are set and cleared matters.
bool IsTextEditorType(TEditorType Type) {
  switch (Type) {
    case edNormal:
    case edNumeric:
    case edPositiveNumeric:
    case edFloat:
    case edCapital:
    case edMixedCase:
    case edPassword:
    case edLowerCase:
    case edUpperCase:
    case edValidChars:
    case edPositiveFloat:
      return true;
    default:
      return false;
  }
}

bool IsSpinEditorType(TEditorType Type) {
  return Type == edSpinEdit || Type == edFloatSpinEdit || Type == edTimeSpinEdit || Type == edDateSpinEdit;
}

// Null when the grid has no in-place editor yet or has one of another class, so callers test the
// result.
TQvInplaceEdit* TGridEditCycle::TextEditor() const {
  return dynamic_cast<TQvInplaceEdit*>(grid_.InplaceEditor());
}

TInplaceEdit* TGridEditCycle::CreateEditor() { return new TQvInplaceEdit(&grid_); }

int TGridEditCycle::GetEditLimit() { return grid_.MaxEditLength(); }

// --- queries

bool TGridEditCycle::IsFixedCellAt(int ACol, int ARow) {
  // ACol is a display column, while merges are looked up by real column, hence the conversion
  // there and back. A merged cell is judged by its base cell.
  if (ACol < 0 || ARow < 0) return false;
  const TPoint base = grid_.GetBaseCell(grid_.DisplToRealCol(ACol), ARow);
  const int col = grid_.RealToDisplCol(base.X);
  // With 10 rows and 1 fixed footer, rows from 9 on are fixed; with no footer the limit is 10,
  // which no row of the grid reaches.
  if (base.Y >= grid_.RowCount() - grid_.FixedFooters()) return true;
  // With 6 columns and 1 fixed right column, display column 5 alone passes this test.
  if (grid_.FixedRightCols() > 0 && col >= grid_.ColCount() - grid_.FixedRightCols() &&
      col <= grid_.ColCount() - 1)
    return true;
  bool fixed = false;
  grid_.IsFixedCell(col, base.Y, fixed);
  return fixed;
}

// Without a handler the edit is allowed. The handler takes the row before the column.
bool TGridEditCycle::DoBeforeEdit(int ACol, int ARow) {
  bool allow = true;
  if (grid_.OnBeforeEdit) grid_.OnBeforeEdit(&grid_, ARow, ACol, allow);
  return allow;
}

bool TGridEditCycle::IsPasswordCell(int ACol, int ARow) {
  bool password = false;
  grid_.DoIsPasswordCell(ACol, ARow, password);
  return password;
}

void TGridEditCycle::RestoreEditText() {
  const int real = grid_.DisplToRealCol(grid_.Col());
  grid_.SetCells(real, grid_.Row(), restoreText_);
  // Through the getter and back: a merged cell's base cell gets the restored text too.
  grid_.SetCells(real, grid_.Row(), grid_.GetCells(real, grid_.Row()));
}

// ACol is a real column, as MoveBackToEditCell relies on when it turns editCol_ back into a
// display column. The text is kept both as stored and decoded, so either kind of validation has
// its start value.
void TGridEditCycle::RememberEditStart(int ACol, int ARow) {
  editCol_ = ACol;
  editRow_ = ARow;
  startText_ = grid_.GetPlainCell(ACol, ARow);
  wideStartText_ = WideCellText(ACol, ARow);
}

bool TGridEditCycle::IsCellEditable(int ACol, int ARow) {
  // A suspended state counts as editable: ChooseEditingForCell takes goEditing away while the
  // current cell is read-only, and other cells must not look read-only because of that.
  const bool possible = (grid_.Options() & goEditing) || grid_.MouseActions()->RangeSelectAndEdit() ||
                        editingSuspended_;
  return possible && CellAllowsEdit(ACol, ARow);
}

bool TGridEditCycle::CellAllowsEdit(int ACol, int ARow) {
  TPoint cell{ACol, ARow};
  // A cell covered by a merge answers for its base cell, which holds the value.
  if (grid_.IsMergedCell(ACol, ARow) && !grid_.IsBaseCell(ACol, ARow)) cell = grid_.GetBaseCell(ACol, ARow);
  bool canEdit = true, fixed = false;
  grid_.CanEditCell(cell.X, cell.Y, canEdit);
  grid_.IsFixedCell(cell.X, cell.Y, fixed);
  return canEdit && !fixed;
}

// The handlers share one Allow, so a later one sees the earlier answer and can overturn it.
// Selecting the current cell again, as CloseCellEditor does, differs in neither column nor row and
// raises none of the three events.
void TGridEditCycle::DoCellChanging(int ACol, int ARow, bool& Allow) {
  if (ACol != grid_.Col() && grid_.OnColChanging) grid_.OnColChanging(&grid_, grid_.Col(), ACol, Allow);
  if (ARow != grid_.Row() && grid_.OnRowChanging) grid_.OnRowChanging(&grid_, grid_.Row(), ARow, Allow);
  // advanceMoving_ silences this event alone; the column and row events above still fire. The
  // arguments are old row, old column, new row, new column.
  if ((ACol != grid_.Col() || ARow != grid_.Row()) && grid_.OnCellChanging && !advanceMoving_)
    grid_.OnCellChanging(&grid_, grid_.Row(), grid_.Col(), ARow, ACol, Allow);
}

std::u16string TGridEditCycle::WideCellText(int ACol, int ARow) {
  return DecodeWideCellText(grid_.GetPlainCell(ACol, ARow));
}

void TGridEditCycle::SetWideCellText(int ACol, int ARow, const std::u16string& Value) {
  grid_.SetCells(ACol, ARow, EncodeWideCellText(Value));
}

bool TGridEditCycle::IsWideCell(int ACol, int ARow) {
  return GetCellTextKind(grid_.GetPlainCell(ACol, ARow), false) == ctkWide;
}

// --- selecting a cell

void TGridEditCycle::RepaintHeaderCells(int Col1, int Row1, int Col2, int Row2) {
  // Both cells get the header cells above them and the fixed cells of their row repainted: with 1
  // fixed row and 1 fixed column that makes four repaints.
  for (const auto& [col, row] : {std::pair{Col1, Row1}, std::pair{Col2, Row2}}) {
    for (int r = 0; r < grid_.FixedRows(); ++r) grid_.RepaintCell(col, r);
    for (int c = 0; c < grid_.FixedCols(); ++c) grid_.RepaintCell(c, row);
  }
}

void TGridEditCycle::RepaintRowIndicators(int OldRow, int NewRow) {
  const TBitmap* indicator = grid_.RowIndicator();
  // The indicator is drawn in column 0, so without a bitmap or a fixed column there is nothing to
  // redraw.
  if (!indicator || indicator->Empty() || grid_.FixedCols() <= 0) return;
  grid_.RepaintCell(0, OldRow);
  grid_.RepaintCell(0, NewRow);
}

namespace {
// Set while a grid tells its partner of a move, so that a partner naming this grid in turn does
// not tell it back.
bool tellingPartner = false;
}  // namespace

void TGridEditCycle::TellSyncGrid(int ARow) {
  TSyncGrid& sync = *grid_.SyncGrid();
  TStringGrid* partner = sync.Grid();
  // The flag is shared by all grids, not kept per grid. When A tells B, whatever B's own move
  // triggers stops here, so two grids naming each other do not loop, and a third grid that B names
  // is not told either.
  if (!partner || tellingPartner || (!sync.SelectionColumn() && !sync.SelectionRow())) return;
  // The destructor clears the flag even if moving the partner throws; a flag left set would stop
  // all synchronising from then on.
  struct Telling {
    Telling() { tellingPartner = true; }
    ~Telling() { tellingPartner = false; }
  } telling;
  // A string grid partner moves without its click handler, and without telling this grid back.
  auto* qv = dynamic_cast<TQvStringGrid*>(partner);
  TNotifyEvent click;
  if (qv) click = std::exchange(qv->OnClick, nullptr);
  // A partner with fewer columns or rows stays where it is: row 12 is not passed on to a partner
  // with 10 rows.
  if (sync.SelectionColumn() && grid_.Col() < partner->ColCount()) partner->SetCol(grid_.Col());
  if (sync.SelectionRow() && ARow < partner->RowCount()) partner->SetRow(ARow);
  if (qv) qv->OnClick = std::move(click);
}

// The early exits come first and leave an open edit untouched. After them the order matters: the
// editor is dealt with, then the move is confirmed, then the old and new places are repainted.
bool TGridEditCycle::SelectCell(int ACol, int ARow) {
  const TGridRect oldSelection = grid_.Selection();
  if (ACol < 0 || ARow < 0) return false;
  // Set during SimulateCellClick: the cell is accepted without handlers, validation or a change of
  // the editing options.
  if (selectionBypass_) {
    RepaintRowIndicators(grid_.Row(), ARow);
    return true;
  }
  // From a refused entry until EditInvalidMessage has reopened it, no other cell is taken, so the
  // refused text keeps its place.
  if (invalidPending_) return false;
  // A grid without a parent accepts the cell at once, with no events, repaints or change of
  // editing.
  if (!grid_.Parent()) return true;

  const int real = grid_.DisplToRealCol(ACol);
  lastSelectedText_ = grid_.GetCells(real, ARow);
  if (!KeepCellAboveFooter(ACol, ARow)) return false;
  if (MoveFromMergedCell(real, ARow)) return false;
  // The nodes' glyphs in column 0 take no current cell while another column can.
  if (ACol == 0 && grid_.HasNodes() && grid_.ColCount() > 1 && !(grid_.Options() & goRowSelect)) return false;
  if (grid_.DisabledRows()->Count() > 0 && grid_.Navigation()->SkipDisabledRows() &&
      !grid_.GetRowEnabled(grid_.DisplToRealRow(ARow)))
    return false;

  const int oldCol = grid_.Col(), oldRow = grid_.Row();
  // Read before ChooseEditingForCell, which gets it by reference and reads it again if closing the
  // open edit may have changed the cell.
  std::string text = grid_.GetPlainCell(real, ARow);
  TQvInplaceEdit* editor = TextEditor();
  // Noted now because ChooseEditingForCell may hide the editor, and ConfirmCellChange has to know
  // where the focus was when the move began.
  const bool editorFocused = editor && editor->Focused();
  ChooseEditingForCell(real, ARow, text);
  const bool result = ConfirmCellChange(ACol, ARow, editorFocused);
  RepaintAfterCellChange(ACol, ARow, oldCol, oldRow, oldSelection);
  restoreText_ = text;
  return result;
}

// A floating footer covers the bottom of the client: a cell that would lie under it brings the
// next row into view. False for the footer's own row when the footer is the fixed last row.
bool TGridEditCycle::KeepCellAboveFooter(int ACol, int ARow) {
  TFloatingFooter* footer = grid_.FloatingFooter();
  if (!footer->Visible()) return true;
  const auto underFooter = [&] {
    // An overlap of up to 2 pixels is let pass: with a client height of 300 and a footer of 20, a
    // cell counts as covered once its bottom lies beyond 282.
    return grid_.CellRect(ACol, ARow).Bottom > grid_.ClientHeight() - grid_.FooterHeight() + 2;
  };
  if (footer->FooterStyle() != fsFixedLastRow) {
    // The panel previews the cell being selected.
    if (TWinControl* panel = grid_.FooterPanel()) panel->Invalidate();
    if (ARow >= grid_.FixedRows() && ARow < grid_.RowCount() - grid_.FixedFooters() && underFooter())
      grid_.DataServices().SetTopRowInRange(grid_.TopRow() + 1);
    return true;
  }
  // Brings a row below the visible ones to the bottom of the view: for row 14, 1 fixed row and 10
  // visible rows the top row becomes 14 + 1 - 10 = 5, so rows 5 to 14 show.
  if (ARow >= grid_.TopRow() + grid_.VisibleRowCount())
    grid_.DataServices().SetTopRowInRange(ARow + grid_.FixedRows() - grid_.VisibleRowCount());
  // The row may still lie partly under the footer after that step, and one more row of scrolling
  // frees it. The last row is left out because it is the footer itself.
  if (ARow >= grid_.FixedRows() && ARow < grid_.RowCount() - 1 && underFooter())
    grid_.DataServices().SetTopRowInRange(grid_.TopRow() + 1);
  return ARow != grid_.RowCount() - 1;
}

// A cell covered by a merge: the current cell moves to the merge's base cell (opening its editor
// when the settings ask for it). True when it did.
bool TGridEditCycle::MoveFromMergedCell(int ARealCol, int ARow) {
  // A true result makes SelectCell answer false: the covered cell is refused because the move to
  // the base cell has already been made here.
  if (!grid_.IsMergedCell(ARealCol, ARow) || grid_.IsBaseCell(ARealCol, ARow)) return false;
  const TPoint base = grid_.GetBaseCell(ARealCol, ARow);
  grid_.MoveColRow(grid_.RealToDisplCol(base.X), base.Y, true, true);
  grid_.RepaintCell(grid_.RealToDisplCol(base.X), base.Y);
  TEditorType type = grid_.DefaultEditor;
  grid_.GetEditorType(base.X, base.Y, type);
  if (grid_.MouseActions()->DirectEdit() ||
      (grid_.ControlLook()->DropDownAlwaysVisible() && grid_.HasComboBox(base.X, base.Y, type)))
    grid_.ShowEditor();
  return true;
}

// Editing switched on or off for the cell to come (an open edit ends first; Text is then the
// cell's text again).
void TGridEditCycle::ChooseEditingForCell(int ARealCol, int ARow, std::string& Text) {
  TGridOptions options = grid_.Options();
  const bool rangeEdit = grid_.MouseActions()->RangeSelectAndEdit();
  if (grid_.IsControlCell(ARealCol, ARow)) {
    bool canEdit = true;
    grid_.CanEditCell(ARealCol, ARow, canEdit);
    // A control cell leaves an open edit alone and does not take goEditing away. It just notes
    // that editing is suspended, and a suspension already noted stays.
    if (!editingSuspended_) editingSuspended_ = !canEdit && ((options & goEditing) || rangeEdit);
    if (!(options & goEditing) && !(options & goRowSelect) && canEdit) grid_.SetOptions(options | goEditing);
    return;
  }
  // Starts true when editing is on or merely suspended, then CanEditCell has its say. Without the
  // suspended case, one read-only cell would leave editing off for the cells after it.
  bool canEdit = (options & goEditing) || editingSuspended_;
  grid_.CanEditCell(ARealCol, ARow, canEdit);
  // With direct edit, a cell whose editor type is none counts as not editable, so editing is
  // switched off for it below.
  if (canEdit && grid_.MouseActions()->DirectEdit()) {
    editorType_ = grid_.DefaultEditor;
    TEditorType type = editorType_;
    if (grid_.IsEditorTypeNone(ARealCol, ARow, type)) canEdit = false;
  }
  // Selecting a cell then leaves editing off, whatever CanEditCell said.
  if (grid_.MouseActions()->EditOnDblClickOnly()) canEdit = false;
  if (canEdit) {
    editingSuspended_ = false;
    if (!(grid_.Options() & goEditing)) {
      if (!editStarted_) RememberEditStart(ARealCol, ARow);
      // Read again, since the calls made above may have left the copy from the top out of date.
      options = grid_.Options();
      // Row selection gives way to the edit when ranges can be both selected and edited.
      if ((options & goRowSelect) && rangeEdit) options &= ~goRowSelect;
      grid_.SetOptions(options | goEditing);
    }
    if (editStarted_) {
      // This selects the old cell again and so runs SelectCell inside the present one. It goes no
      // deeper: CommitOpenEditor has cleared editorActive_ by then, and the inner CloseCellEditor
      // returns at once.
      CloseCellEditor();
      Text = grid_.GetPlainCell(ARealCol, ARow);
    }
    return;
  }
  if (editStarted_) {
    CloseCellEditor();
    Text = grid_.GetPlainCell(ARealCol, ARow);
  }
  // Moving from an editable cell to a read-only one takes goEditing off and sets
  // editingSuspended_. At the next editable cell canEdit starts true through that flag, and
  // goEditing comes back.
  if (grid_.Options() & goEditing) {
    editorActive_ = false;
    editingSuspended_ = true;
    grid_.SetOptions(grid_.Options() & ~goEditing);
    grid_.SetEditorMode(false);
  }
}

// Whether the current cell may move: OnCellChanging, and with an open focused edit the
// validation of the edited text first (a refused entry posts the invalid-entry notice).
bool TGridEditCycle::ConfirmCellChange(int ACol, int ARow, bool EditorFocused) {
  bool allow = true;
  bool result = false;
  // Without a started edit, or with the focus still in the text editor as SelectCell began, the
  // handlers alone decide. The validation further down runs for a started edit whose text editor
  // no longer has the focus, which is the case when CloseCellEditor selects the cell again.
  if (!editStarted_ || EditorFocused) {
    DoCellChanging(ACol, ARow, allow);
    // Posted rather than called, so that EditDoneMessage runs after this selection has finished.
    if (editorActive_ && (grid_.Navigation()->AlwaysEdit() || grid_.OnCellChanging) && !validating_ && allow)
      PostMessage(grid_.Handle(), GridMessages().EditDone, static_cast<WPARAM>(ACol), static_cast<LPARAM>(ARow));
    // After a refusal the editor is asked back. StartCellEdit works on the grid's current cell,
    // not on the coordinates sent along.
    if (editorActive_ && !allow)
      PostMessage(grid_.Handle(), GridMessages().EditShow, static_cast<WPARAM>(ACol), static_cast<LPARAM>(ARow));
    // A fixed or footer cell is normally refused. It is accepted with row selection if the
    // handlers allowed it, and in a grid made up of fixed rows alone when FixedRowAlways is set.
    if (IsFixedCellAt(ACol, ARow) || !allow)
      return (allow && (grid_.Options() & goRowSelect)) ||
             (grid_.FixedRowAlways && grid_.RowCount() == grid_.FixedRows());
    return InheritedSelectCell(ACol, ARow);
  }
  // Kept aside because the validation works with restoreText_ and may change it; a refused move
  // puts it back.
  const std::string keptRestore = restoreText_;
  const std::string current = grid_.GetCurrentCellText();
  const TPoint cur = grid_.GetBaseCell(grid_.DisplToRealCol(grid_.Col()), grid_.Row());
  if (IsWideCell(cur.X, cur.Y))
    allow = ValidateEditWideText(WideCellText(cur.X, cur.Y));
  else
    allow = ValidateEditText(current);
  // The handlers receive the verdict of the validation in allow and may still change it.
  DoCellChanging(ACol, ARow, allow);
  result = allow;
  if (result) result = InheritedSelectCell(ACol, ARow);
  // Without a title there is no notice: the move is refused and nothing is posted. With one,
  // invalidPending_ is set before posting, so SelectCell refuses further moves until the message
  // has been handled.
  if (!result && !grid_.InvalidEntryTitle.empty()) {
    invalidText_ = current;
    invalidPending_ = true;
    PostMessage(grid_.Handle(), GridMessages().EditInvalid, static_cast<WPARAM>(ACol), static_cast<LPARAM>(ARow));
  }
  if (!result) restoreText_ = keptRestore;
  return result;
}

// What shows the current cell repaints (row indicators, header cells, the active row, merged
// rows, cell borders, the metro scroll bars); the synchronised grid follows and OnRowUpdate
// reports a new row.
void TGridEditCycle::RepaintAfterCellChange(int ACol, int ARow, int OldCol, int OldRow, const TGridRect& OldSelection) {
  RepaintRowIndicators(OldRow, ARow);
  TellSyncGrid(ARow);
  if (grid_.ActiveCellShow) {
    RepaintHeaderCells(OldCol, OldRow, ACol, ARow);
    // The old selection may begin in a corner other than the old current cell; its header cells
    // are repainted too when both its column and its row differ.
    if (OldSelection.Left != OldCol && OldSelection.Top != OldRow)
      RepaintHeaderCells(OldSelection.Left, OldSelection.Top, OldSelection.Left, OldSelection.Top);
  }
  if (grid_.ActiveRowShow()) {
    grid_.RepaintRow(OldRow);
    grid_.RepaintRow(ARow);
  }
  if (grid_.SelectionRectangle) grid_.Invalidate();
  // One cell spanning rows in the old or the new row is enough to repaint the whole grid, since
  // its area reaches beyond the single rows repainted above.
  for (int c = 0; c < grid_.ColCount(); ++c)
    if (grid_.GetCellSpan(c, OldSelection.Top).Y > 0 || grid_.GetCellSpan(c, ARow).Y > 0) {
      grid_.Invalidate();
      break;
    }
  if (!(grid_.ComponentState() & csLoading)) grid_.ReportRowUpdate(ARow);
  if (grid_.OnGetCellBorder)
    for (int r = OldSelection.Top; r <= OldSelection.Bottom; ++r) grid_.RepaintRow(r);
  if (grid_.ScrollType == ssMetro)
    for (int bar : {SB_HORZ, SB_VERT})
      if (TScrollControl* control = grid_.MetroScrollControl(bar)) control->Invalidate();
}

// --- showing the editor

bool TGridEditCycle::CanEditShow() {
  // No editor opens while an entry is being validated; MoveBackToEditCell clears the flag for a
  // moment to get past this.
  if (validating_) return false;
  bool answer = InheritedCanEditShow();
  if (grid_.ComponentState() & csDesigning) return answer;
  const TPoint base = grid_.GetBaseCell(grid_.DisplToRealCol(grid_.Col()), grid_.Row());
  // The type is chosen once per edit: while editorActive_ is set, further calls skip this block
  // and do not ask OnBeforeEdit again.
  if (answer && !editorActive_) {
    if (grid_.IsControlCell(base.X, base.Y) || grid_.HasCellControls(base.X, base.Y)) return false;
    restoreText_ = grid_.GetCurrentCellText();
    editorType_ = grid_.DefaultEditor;
    grid_.GetEditorType(base.X, base.Y, editorType_);
    // Left before editorActive_ is set, so the next attempt asks again.
    if (editorType_ == edNone || !DoBeforeEdit(grid_.Col(), grid_.Row())) return false;
    editorActive_ = true;
    if (IsTextEditorType(editorType_)) {
      textEditorChosen_ = true;
    } else {
      // The special editor is opened right here, and the answer turns false below so that the
      // in-place editor does not open over the same cell.
      ShowCellEditor(grid_.Col(), grid_.Row());
      editorShown_ = true;
      if (grid_.FocusHelper()->Enabled()) grid_.ShowFocusHelper(grid_.GetMergedCellRect(grid_.RealToDisplCol(base.X), base.Y));
      answer = false;
    }
  }
  if (answer) {
    // Reopening the same cell in a started edit keeps the first start value, so a refused entry is
    // still compared with what the cell held before the edit.
    editorShown_ = true;
    // The edit's start value is the cell's as the editor opens on it.
    if (!editStarted_ || editCol_ != base.X || editRow_ != base.Y) RememberEditStart(base.X, base.Y);
    editStarted_ = true;
    if (grid_.FocusHelper()->Enabled()) grid_.ShowFocusHelper(grid_.GetMergedCellRect(grid_.RealToDisplCol(base.X), base.Y));
  }
  return answer;
}

void TGridEditCycle::Click() {
  InheritedClick();
  editorShown_ = false;
  RememberEditStart(grid_.DisplToRealCol(grid_.Col()), grid_.Row());
}

// --- ending an edit

void TGridEditCycle::CloseCellEditor() {
  // A special editor that loses the focus as its value is committed (it hides) ends nothing more.
  if (!editorActive_ || committing_) return;
  // Marks the whole ending, the repeated selection included, and is cleared last.
  endingEdit_ = true;
  // Once the editor is hidden and editorActive_ cleared, the selection below finds no editor to
  // close and reaches the validating branch of ConfirmCellChange if an edit had started. While
  // editingDoneRunning_ is set, that selection is left out.
  CommitOpenEditor();
  // Selecting the cell again validates the committed value.
  if (!editingDoneRunning_) SelectCell(grid_.Col(), grid_.Row());
  endingEdit_ = false;
}

void TGridEditCycle::CommitOpenEditor() {
  if (!editorActive_ || committing_) return;
  // The text editor gives its text to the cell as it hides.
  grid_.HideEditor();
  CommitCellEditor(grid_.Col(), grid_.Row());
  // Cleared after the value has been handed over, so the editor still counts as open during the
  // commit.
  editorActive_ = false;
}

// Narrower than IsTextEditorType: numeric, password and mixed-case editors, for example, are text
// editors but do not scroll along.
bool TGridEditCycle::EditorScrollsAlong() const {
  switch (editorType_) {
    case edNormal:
    case edCapital:
    case edLowerCase:
    case edUpperCase:
    case edValidChars: return true;
    default: return false;
  }
}

void TGridEditCycle::StartCellEdit() {
  const int real = grid_.DisplToRealCol(grid_.Col());
  if (grid_.IsControlCell(real, grid_.Row())) return;
  // Scrolling comes first, so that the editor is placed where the cell ends up.
  grid_.ScrollCellInView(grid_.Col(), grid_.Row(), -1);
  // goEditing may still be off when ranges can be selected and edited; it is switched on before
  // the editor is asked for.
  if (!(grid_.Options() & goEditing) && grid_.MouseActions()->RangeSelectAndEdit())
    grid_.SetOptions(grid_.Options() | goEditing);
  lastSelectedText_ = grid_.GetCells(real, grid_.Row());
  grid_.ShowEditor();
}

void TGridEditCycle::EditorDone(int ACol, int ARow) {
  const bool helper = grid_.FocusHelper()->Enabled();
  // The helper is hidden while OnEditingDone runs and then drawn again around the merged cell. The
  // handler runs before CloseCellEditor, so the value has not been committed yet.
  if (helper) grid_.HideFocusHelper();
  if (grid_.OnEditingDone) grid_.OnEditingDone(&grid_);
  if (helper) {
    const TPoint base = grid_.GetBaseCell(grid_.DisplToRealCol(grid_.Col()), grid_.Row());
    grid_.ShowFocusHelper(grid_.GetMergedCellRect(grid_.RealToDisplCol(base.X), base.Y));
  }
  CloseCellEditor();
  // OnEditCellDone fires from this message, after the current call has returned. Without a window
  // handle nothing is posted.
  if (grid_.HandleCreated())
    PostMessage(grid_.Handle(), GridMessages().EditDone, static_cast<WPARAM>(ACol), static_cast<LPARAM>(ARow));
}

void TGridEditCycle::EditorKeyHandback(std::uint16_t& Key, TShiftState Shift) {
  keyFromEditor_ = true;
  // The value is committed before a key can move the current cell away from it.
  CloseCellEditor();
  // The row is added before KeyDown below, so Down already finds a row to move to.
  if (grid_.Navigation()->AppendOnArrowDown() && Key == VK_DOWN && IsLastDataRow()) AppendRowAtEnd();
  if (Key == VK_TAB || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN) {
    // KeyDown gets a copy, so the caller's Key and the Enter test below keep the original value.
    std::uint16_t key = Key;
    KeyDown(key, Shift);
  }
  TNavigation* nav = grid_.Navigation();
  const bool alwaysEdit = nav->AlwaysEdit();
  // AlwaysEdit stays off while the grid takes the focus and Enter advances, then gets back the
  // value it had.
  nav->SetAlwaysEdit(false);
  if (grid_.CanFocus()) grid_.SetFocus();
  if (grid_.OnEnter) grid_.OnEnter(&grid_);
  if (Key == VK_RETURN)
    AdvanceAfterEnter(grid_.Col(), grid_.Row(), false, false, !(Shift & ssShift), false, false);
  nav->SetAlwaysEdit(alwaysEdit);
  keyFromEditor_ = false;
}

void TGridEditCycle::SimulateCellClick(int ACol, int ARow, bool Release) {
  // Makes SelectCell accept the cell unasked, and the two mouse handlers are set aside, so the
  // program does not see this as a click by the user.
  selectionBypass_ = true;
  TMouseEvent down = std::move(grid_.OnMouseDown), up = std::move(grid_.OnMouseUp);
  // Cleared explicitly, because a handler that has been moved from need not be empty.
  grid_.OnMouseDown = nullptr;
  grid_.OnMouseUp = nullptr;
  const TPoint base = grid_.GetBaseCell(grid_.DisplToRealCol(ACol), ARow);
  const TRect r = grid_.GetMergedCellRect(grid_.RealToDisplCol(base.X), base.Y);
  // The click lands 2 pixels inside the corner of the merged cell: a cell at 100, 40 is pressed at
  // 102, 42.
  InheritedMouseDown(mbLeft, 0, r.Left + 2, r.Top + 2);
  if (Release) InheritedMouseUp(mbLeft, 0, r.Left + 2, r.Top + 2);
  grid_.OnMouseDown = std::move(down);
  grid_.OnMouseUp = std::move(up);
  selectionBypass_ = false;
}

// --- the deferred edit messages

bool TGridEditCycle::WndProc(TMessage& Message) {
  // The grid's own message numbers come from a call at run time, so they are compared one by one
  // before the switch.
  const TGridMessages& m = GridMessages();
  const int col = static_cast<int>(Message.WParam), row = static_cast<int>(Message.LParam);
  if (Message.Msg == m.EditShow) {
    StartCellEdit();
    return true;
  }
  if (Message.Msg == m.EditDone) {
    EditDoneMessage(col, row);
    return true;
  }
  if (Message.Msg == m.EditInvalid) {
    EditInvalidMessage(col, row);
    return true;
  }
  if (Message.Msg == m.FilterEditUpdate) {
    if (grid_.OnFilterEditDone)
      grid_.OnFilterEditDone(&grid_, grid_.PendingFilterEditCol(), grid_.PendingFilterEditText(),
                             grid_.PendingFilterEditType());
    return true;
  }
  switch (Message.Msg) {
    case WM_KEYDOWN:
      WMKeyDown(Message);
      return true;
    case WM_CHAR:
      WMChar(Message);
      return true;
    case WM_KEYUP:
      WMKeyUp(Message);
      return true;
    case CM_DIALOGCHAR:
      // Characters the footer's buttons do not take go on to the grid's other controls.
      return CMDialogChar(Message);
    case WM_TIMER:
      // The tick timer answers false after its two steps; other timers belong to the range
      // selection and answer true.
      if (Message.WParam == TQvStringGrid::kTickTimer) {
        GotoTick();
        TickTimer();
        return false;
      }
      RangeSelectTimer(Message);
      return true;
    case WM_SETFOCUS:
      WMSetFocus(Message);
      return true;
    case WM_KILLFOCUS:
      WMKillFocus(Message);
      return true;
    case WM_LBUTTONDBLCLK:
      WMLButtonDblClk(Message);
      return true;
    default:
      return WindowMessage(Message);
  }
}

void TGridEditCycle::EditDoneMessage(int ACol, int ARow) {
  if (grid_.OnEditCellDone) grid_.OnEditCellDone(&grid_, ACol, ARow);
  if (grid_.MouseActions()->EditOnDblClickOnly()) {
    // With editing on double click only, a finished edit also switches goEditing off again.
    // editorActive_ is cleared separately because CloseCellEditor returns early while a commit is
    // running.
    CloseCellEditor();
    editorActive_ = false;
    grid_.SetOptions(grid_.Options() & ~goEditing);
  }
  // The helper stays if an editor is open again by the time this message arrives.
  if (!editorActive_ && grid_.FocusHelper()->Enabled()) grid_.HideFocusHelper();
}

void TGridEditCycle::EditInvalidMessage(int ACol, int ARow) {
  grid_.SelectSingleCell(ACol, ARow);
  // A copy, since restarting and validating the edit may set invalidText_ anew.
  const std::string text = invalidText_;
  grid_.SetPlainCell(grid_.DisplToRealCol(ACol), ARow, text);
  // The refused text is validated again from the start value the cell had.
  StartCellEdit();
  editStarted_ = true;
  ValidateEditText(text);
  if (TQvInplaceEdit* editor = TextEditor()) {
    // Validation may have changed the text, so the refused entry is put back and selected for the
    // user to correct or overwrite.
    editor->SetText(text);
    editor->SelectAll();
  }
  // Cleared last, so SelectCell goes on refusing other cells until the editor is back with the
  // refused text.
  invalidPending_ = false;
}

void TGridEditCycle::MoveBackToEditCell() {
  // The flag is set for the move, so that CanEditShow opens nothing on the way, cleared for the
  // restart, and finally put back to what the caller had.
  const bool guard = validating_;
  validating_ = true;
  grid_.MoveColRow(grid_.RealToDisplCol(editCol_), editRow_, true, true);
  validating_ = guard;
  editStarted_ = true;
  // The guard is cleared for the restart, so that the editor may show.
  validating_ = false;
  StartCellEdit();
  validating_ = guard;
}
