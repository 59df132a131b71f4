// The grid's keys before the engine sees them: scroll-only navigation, Home and End, skipping
// fixed and read-only cells, control cells with Space, Tab advance, clipboard short cuts, row
// insertion and deletion, select-all; whether a typed character starts editing; opening the
// editor on Enter and F2 release in range-select-and-edit mode.
#include <algorithm>
#include <utility>

#include "platform/gui/forms.h"
#include "platform/gui/key_state.h"
#include "ui/controls/grid_button.h"
#include "ui/core/cell_text.h"
#include "ui/core/int_list.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/search_panel.h"
#include "ui/grid/string_grid.h"
#include "platform/base/sysutils.h"

namespace {

TShiftState CurrentShift() {
  TShiftState shift = 0;
  if (GetKeyState(VK_SHIFT) & 0x8000) shift |= ssShift;
  if (GetKeyState(VK_CONTROL) & 0x8000) shift |= ssCtrl;
  if (GetKeyState(VK_MENU) & 0x8000) shift |= ssAlt;
  return shift;
}

bool HasControlTagText(TQvStringGrid& Grid, int ARealCol, int ARow) {
  const std::string text = Grid.GetCells(ARealCol, ARow);
  if (GetCellTextKind(text, Grid.EnableHTML) != ctkHtml) return false;
  return UpperCase(text).find("<CONTROL") != std::string::npos;
}

// Checks the radio button of the cell and clears the other radio buttons of its row (Mode 2) or of
// its column (any other mode); fixed cells are left alone.
void CheckRadioButtonInLine(TQvStringGrid& Grid, int ARealCol, int ARow, bool InRow) {
  auto set = [&](int ACol, int AR, bool State) {
    TCellGraphic* other = Grid.GetCellGraphicObject(ACol, AR);
    if (!other || other->CellType() != ctRadioButton || other->CellBoolean() == State) return;
    other->SetCellBoolean(State);
    Grid.RepaintCell(Grid.RealToDisplCol(ACol), AR);
  };
  if (InRow) {
    for (int c = Grid.FixedCols(); c < Grid.GetAllColCount(); ++c) set(c, ARow, c == ARealCol);
  } else {
    for (int r = Grid.FixedRows(); r < Grid.RowCount(); ++r) set(ARealCol, r, r == ARow);
  }
}

TGridRect NormalizedSelection(const TQvStringGrid& Grid) {
  const TGridRect s = Grid.Selection();
  return TGridRect{std::min(s.Left, s.Right), std::min(s.Top, s.Bottom), std::max(s.Left, s.Right),
                   std::max(s.Top, s.Bottom)};
}

// The selection counts shown columns, ClearRect real ones: each run of shown columns that stand
// side by side in the store is cleared at its real columns, so a hidden column keeps its cells.
void ClearShownBlock(TQvStringGrid& G, const TGridRect& Sel) {
  for (int c = Sel.Left; c <= Sel.Right; ++c) {
    const int first = G.DisplToRealCol(c);
    int last = first;
    while (c < Sel.Right && G.DisplToRealCol(c + 1) == last + 1) {
      ++c;
      ++last;
    }
    G.DataServices().ClearRect(first, Sel.Top, last, Sel.Bottom);
  }
}

}  // namespace

bool TGridEditCycle::IsLastDataRow() { return grid_.Row() == LastDataRow(); }

void TGridEditCycle::AppendRowAtEnd() {
  TQvStringGrid& g = grid_;
  bool canAdd = true;
  g.DoCanAddRow(canAdd);
  if (!canAdd) return;
  const bool footer = g.FloatingFooter()->Visible();
  if (footer) {
    std::vector<std::string> kept;
    const int last = g.RowCount() - 1;
    for (int c = 0; c < g.GetAllColCount(); ++c) kept.push_back(g.GetPlainCell(c, last));
    g.SetRowCount(g.RowCount() + 1);
    for (int c = 0; c < g.GetAllColCount(); ++c) {
      g.SetPlainCell(c, g.RowCount() - 2, "");
      g.SetPlainCell(c, g.RowCount() - 1, kept[static_cast<std::size_t>(c)]);
    }
  } else {
    g.SetRowCount(g.RowCount() + 1);
    for (int c = 0; c < g.GetAllColCount(); ++c) g.SetPlainCell(c, g.RowCount() - 1, "");
  }
  if (footer || g.FixedFooters() > 0) g.SetRow(std::min(g.Row() + 1, g.RowCount() - 1));
  if (footer) g.CalcFooterColumn(-1);
  if (g.OnAutoAddRow) g.OnAutoAddRow(&g, g.RowCount() - g.FixedFooters() - 1);
}

void TGridEditCycle::NotifySelectionChange() {
  const TGridRect sel = grid_.Selection();
  if (sel == lastNotified_) return;
  if (!grid_.MouseActions()->DisjunctRowSelect()) grid_.DoSelectionChanged(sel.Left, sel.Top, sel.Right, sel.Bottom);
  lastNotified_ = sel;
}

bool TGridEditCycle::ConsumeKey(TMessage& Message, std::uint16_t Key, TShiftState Shift) {
  if (grid_.OnKeyDown) grid_.OnKeyDown(&grid_, Key, Shift);
  Message.WParam = 0;
  Message.Result = 1;
  return true;
}

// Where a plain navigation key sends the current cell: the first or last visible column or row for
// Home and End (by Navigation.HomeEndKey), the next visible column or row for the arrows; -1: none.
struct TGridEditCycle::TKeyTargets {
  int col = -1;
  int row = -1;
};

// The next column from the current cell, past its merge and past columns of width 0, within the
// normal columns; the current column when there is none.
int TGridEditCycle::KeyTargetCol(bool Forward) {
  TQvStringGrid& g = grid_;
  const int col = g.Col(), row = g.Row();
  const int first = g.FixedCols(), last = g.ColCount() - g.FixedRightCols() - 1;
  const TPoint base = g.GetBaseCell(g.DisplToRealCol(col), row);
  const int baseCol = g.RealToDisplCol(base.X);
  int c = Forward ? baseCol + g.ShownSpanX(base.X, base.Y) + 1 : baseCol - 1;
  const int step = Forward ? 1 : -1;
  while (c >= first && c <= last && g.ColWidths(c) == 0) c += step;
  return c >= first && c <= last ? c : col;
}

// The next row from the current cell, past its merge and past rows of height 0, within the data
// rows; the current row when there is none.
int TGridEditCycle::KeyTargetRow(bool Down) {
  TQvStringGrid& g = grid_;
  const int row = g.Row();
  const int first = g.FixedRows(), last = g.RowCount() - g.FixedFooters() - 1;
  const TPoint base = g.GetBaseCell(g.DisplToRealCol(g.Col()), row);
  int r = Down ? base.Y + std::max(0, g.GetCellSpan(base.X, base.Y).Y) + 1 : base.Y - 1;
  const int step = Down ? 1 : -1;
  while (r >= first && r <= last && g.RowHeights(r) == 0) r += step;
  return r >= first && r <= last ? r : row;
}

TGridEditCycle::TKeyTargets TGridEditCycle::KeyTargets(std::uint16_t Key, TShiftState Shift) {
  TKeyTargets t;
  if (Shift != 0) return t;
  const THomeEndAction action = grid_.Navigation()->HomeEndKey();
  bool left = Key == VK_LEFT, right = Key == VK_RIGHT;
  if (grid_.UseRightToLeftAlignment()) std::swap(left, right);
  if (Key == VK_END || Key == VK_HOME) {
    const bool end = Key == VK_END;
    if (action == heFirstLastColumn) t.col = end ? LastVisibleCol() : FirstVisibleCol();
    if (action == heFirstLastRow) t.row = end ? LastVisibleRow() : FirstVisibleRow();
  } else if (left || right) {
    t.col = KeyTargetCol(right);
  } else if (Key == VK_UP || Key == VK_DOWN) {
    t.row = KeyTargetRow(Key == VK_DOWN);
  }
  return t;
}

// Shift, Ctrl or Alt alone on the last row while the search footer shows.
bool TGridEditCycle::ModifierAloneAtFooter(std::uint16_t Key) {
  return (Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU) && grid_.SearchFooter()->Visible() &&
         grid_.Row() == grid_.RowCount() - 1;
}

// A target that differs from where the engine left the current cell wins. The last row
// (RowCount - 1) is a valid target: End over rows reaches it in a grid without footers.
void TGridEditCycle::ApplyKeyTargets(const TKeyTargets& Targets) {
  if (Targets.col >= 0 && Targets.col != grid_.Col()) grid_.SetCurrentCol(Targets.col);
  if (Targets.row > 0 && Targets.row <= grid_.RowCount() - 1 && Targets.row != grid_.Row())
    grid_.SetCurrentRow(Targets.row);
}

// Ctrl+Up and Ctrl+Down with Navigation.CursorMoveRows move the selected rows one place; the
// selection moves with them. At the grid's edge nothing moves.
bool TGridEditCycle::IsRowMoveKey(std::uint16_t Key, TShiftState Shift) {
  return grid_.Navigation()->CursorMoveRows() && (Shift & ssCtrl) && (Key == VK_UP || Key == VK_DOWN);
}

void TGridEditCycle::MoveRowsByKey(std::uint16_t Key) {
  TQvStringGrid& g = grid_;
  const TGridRect sel = NormalizedSelection(g);
  const int top = sel.Top, bottom = sel.Bottom;
  const int step = Key == VK_DOWN ? 1 : -1;
  // Fixed footer rows stay last: no data row moves below them.
  if (step > 0 ? bottom >= g.RowCount() - g.FixedFooters() - 1 : top <= g.FixedRows()) return;
  const int count = bottom - top + 1;
  const int col = g.Col(), row = g.Row();
  // The current row follows its row, which passes a whole contracted block under ftSuppress.
  if (count == 1) {
    g.MoveRow(top, top + step);
    g.MoveColRow(col, g.Row(), true, true);
    return;
  }
  g.MoveRowBlock(top, top + step, count);
  const int moved = g.Row() - row;
  g.MoveColRow(col, row + moved, true, true);
  g.SetSelection(TGridRect{g.FixedCols(), top + moved, g.ColCount() - 1, bottom + moved});
}

// Navigation.CursorAdvance: caLoop wraps an arrow at the grid's edge to the other edge of the
// same row or column; caSnake also moves on to the next or previous row or column.
void TGridEditCycle::AdvanceAtGridEdge(std::uint16_t Key) {
  TQvStringGrid& g = grid_;
  const TCursorAdvance mode = g.Navigation()->CursorAdvance();
  if (mode != caSnake && mode != caLoop) return;
  const bool snake = mode == caSnake;
  const int col = keyDownCell_.X, row = keyDownCell_.Y;
  const int lastRow = g.RowCount() - g.FixedFooters() - 1, lastCol = g.ColCount() - g.FixedRightCols() - 1;
  if (Key == VK_LEFT && col == g.FixedCols()) {
    g.SetCurrentCol(lastCol);
    if (snake && row > g.FixedRows()) g.SetCurrentRow(row - 1);
  } else if (Key == VK_UP && row == g.FixedRows()) {
    g.SetCurrentRow(lastRow);
    if (snake && col > g.FixedCols()) g.SetCurrentCol(col - 1);
  } else if (Key == VK_RIGHT && col == g.ColCount() - 1) {
    g.SetCurrentCol(g.FixedCols());
    if (snake && row < lastRow) g.SetCurrentRow(row + 1);
  } else if (Key == VK_DOWN && row == g.RowCount() - 1) {
    g.SetCurrentRow(g.FixedRows());
    if (snake && col < lastCol) g.SetCurrentCol(col + 1);
  }
}

// Navigation.SkipDisabledRows: an arrow the disabled rows stopped goes on to the next enabled row.
void TGridEditCycle::SkipDisabledRowsByKey(std::uint16_t Key, int RowBefore) {
  TQvStringGrid& g = grid_;
  if (g.DisabledRows()->Count() == 0 || !g.Navigation()->SkipDisabledRows() || g.Row() != RowBefore) return;
  if (Key == VK_UP) {
    int r = RowBefore - 1;
    while (r > g.FixedRows() && !g.GetRowEnabled(g.DisplToRealRow(r))) --r;
    if (r >= g.FixedRows() && g.GetRowEnabled(g.DisplToRealRow(r))) g.SetCurrentRow(r);
  } else if (Key == VK_DOWN) {
    int r = RowBefore + 1;
    while (r < g.RowCount() - 1 && !g.GetRowEnabled(g.DisplToRealRow(r))) ++r;
    if (r <= g.RowCount() - 1 && g.GetRowEnabled(g.DisplToRealRow(r))) g.SetCurrentRow(r);
  }
}

// A synchronised grid takes the current column and row.
void TGridEditCycle::SyncGridByKey() {
  TSyncGrid& sync = *grid_.SyncGrid();
  TStringGrid* partner = sync.Grid();
  if (!partner) return;
  auto* qv = dynamic_cast<TQvStringGrid*>(partner);
  TNotifyEvent click;
  if (qv) click = std::exchange(qv->OnClick, nullptr);
  if (sync.SelectionColumn() && grid_.Col() < partner->ColCount()) {
    if (qv) qv->SetCurrentCol(grid_.Col());
    else partner->SetCol(grid_.Col());
  }
  if (sync.SelectionRow() && grid_.Row() < partner->RowCount()) {
    if (qv) qv->SetCurrentRow(grid_.Row());
    else partner->SetRow(grid_.Row());
  }
  if (qv) qv->OnClick = std::move(click);
}

void TGridEditCycle::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  // Enter opens and ends the editor as a character (KeyPress), after the advance had its say.
  if (Key == VK_RETURN) return;
  const int rowBefore = grid_.Row();
  const TKeyTargets targets = KeyTargets(Key, Shift);
  keyDownCell_ = {grid_.Col(), grid_.Row()};
  if (Key == 'A' && (Shift & ssCtrl)) {
    Key = 0;
    // With range or row selection the grid's own Ctrl+A step selects the data area after this.
    if (!(grid_.Options() & (goRowSelect | goRangeSelect))) grid_.SelectAllRows();
    return;
  }
  if (ModifierAloneAtFooter(Key)) {
    Key = 0;
    return;
  }
  if (IsRowMoveKey(Key, Shift)) {
    // The rows move instead of the cell: the engine's navigation does not run, OnKeyDown does.
    if (grid_.OnKeyDown) grid_.OnKeyDown(&grid_, Key, Shift);
    if (Key != 0) MoveRowsByKey(Key);
    Key = 0;
    SyncGridByKey();
    return;
  }
  const std::uint16_t pressed = Key;
  InheritedKeyDown(Key, Shift);
  ApplyKeyTargets(targets);
  AdvanceAtGridEdge(pressed);
  SkipDisabledRowsByKey(pressed, rowBefore);
  SyncGridByKey();
}

// Navigation.AlwaysEdit: after an arrow (or Tab with goTabs) the cell reached starts editing.
void TGridEditCycle::EditOnArrival(std::uint16_t Key) {
  TQvStringGrid& g = grid_;
  if (!g.Navigation()->AlwaysEdit()) return;
  const bool arrow = Key >= VK_LEFT && Key <= VK_DOWN;
  if (!arrow && !(Key == VK_TAB && (g.Options() & goTabs))) return;
  const int real = g.DisplToRealCol(g.Col()), row = g.Row();
  bool editable = true;
  g.CanEditCell(real, row, editable);
  if (editable && !g.IsControlCell(real, row)) StartCellEdit();
}

// Shift+arrows with MouseActions.DisjunctCellSelect (goEditing off): the cells of the selection
// before the key leave the disjunct cell list, those of the new selection but the current cell
// join it.
void TGridEditCycle::DisjunctCellsByKey(std::uint16_t, TShiftState Shift, const TGridRect& Before) {
  TQvStringGrid& g = grid_;
  if (!g.MouseActions()->DisjunctCellSelect() || !(Shift & ssShift) || (g.Options() & goEditing)) return;
  for (int r = Before.Top; r <= Before.Bottom; ++r)
    for (int c = Before.Left; c <= Before.Right; ++c) g.SetCellSelected(c, r, false);
  const TGridRect now = NormalizedSelection(g);
  for (int r = now.Top; r <= now.Bottom; ++r)
    for (int c = now.Left; c <= now.Right; ++c)
      if (c != g.Col() || r != g.Row()) g.SetCellSelected(c, r, true);
}

// Space with MouseActions.DisjunctCellSelect (goEditing off): Ctrl toggles the current cell in the
// disjunct cell list; without Ctrl the list starts again from it (and the rest of the selection).
void TGridEditCycle::DisjunctCellBySpace(TShiftState Shift) {
  TQvStringGrid& g = grid_;
  if (!g.MouseActions()->DisjunctCellSelect() || (g.Options() & goEditing)) return;
  const TPoint real = g.GetBaseCell(g.DisplToRealCol(g.Col()), g.Row());
  const int col = g.RealToDisplCol(real.X), row = real.Y;
  if (IsFixedCellAt(col, row)) return;
  bool canSelect = true;
  if (g.OnSelectCell) g.OnSelectCell(&g, col, row, canSelect);
  if (!canSelect) return;
  TCellList& list = *g.SelectedCells();
  const TPoint key = TQvStringGrid::SelectedCellKey(col, row);
  if (Shift & ssCtrl) {
    if (list.HasValue(key)) list.DeleteValue(key);
    else list.Add(key);
  } else {
    for (int i = 0; i < list.Count(); ++i) g.RepaintCell(list.Items(i).X, list.Items(i).Y);
    list.Clear();
    list.Add(key);
  }
  const TGridRect sel = NormalizedSelection(g);
  if (sel.Left != sel.Right || sel.Top != sel.Bottom) {
    for (int r = sel.Top; r <= sel.Bottom; ++r)
      for (int c = sel.Left; c <= sel.Right; ++c)
        if ((c != col || r != row) && !list.HasValue(TQvStringGrid::SelectedCellKey(c, r)))
          list.Add(TQvStringGrid::SelectedCellKey(c, r));
    for (int i = 0; i < list.Count(); ++i) g.RepaintCell(list.Items(i).X, list.Items(i).Y);
  }
  g.RepaintCell(g.Col(), g.Row());
}

void TGridEditCycle::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  const bool navigation = (Key >= VK_PRIOR && Key <= VK_END) || (Key >= VK_LEFT && Key <= VK_DOWN) ||
                          Key == VK_INSERT || Key == VK_DELETE;
  if (navigation) gotoPrefix_.clear();
  const TGridRect before = NormalizedSelection(grid_);
  const std::uint16_t released = Key;
  InheritedKeyUp(Key, Shift);
  EditOnArrival(released);
  const bool moveKey = released == VK_TAB || (released >= VK_LEFT && released <= VK_DOWN);
  const TGridRect sel = grid_.Selection();
  if (moveKey && sel != lastNotified_) {
    grid_.DoSelectionChanged(sel.Left, sel.Top, sel.Right, sel.Bottom);
    lastNotified_ = sel;
  }
  DisjunctCellsByKey(released, Shift, before);
  if (released == VK_SPACE) DisjunctCellBySpace(Shift);
}

void TGridEditCycle::SelectAllByKey() {
  TQvStringGrid& g = grid_;
  const TGridRect all{GetFirstColumn(), g.FixedRows(), g.ColCount() - g.FixedRightCols() - 1,
                      g.RowCount() - g.FixedFooters() - 1};
  if (g.MouseActions()->DisjunctRowSelect()) {
    selectingAll_ = true;
    g.SelectRows(all.Top, all.Bottom - all.Top + 1);
    selectingAll_ = false;
    return;
  }
  if (g.MouseActions()->DisjunctCellSelect()) {
    g.DataServices().SelectCellRange(g.FixedCols(), all.Top, all.Right, all.Bottom);
    return;
  }
  // The range selection of a mouse press on the last cell extends from the anchor the
  // rectangle set; the rectangle is set again after it.
  selectingAll_ = true;
  g.SetSelection(all);
  g.SelectSingleCell(all.Right, all.Bottom);
  const TRect r = g.CellRect(all.Right, all.Bottom);
  InheritedMouseDown(mbLeft, 0, r.Left + 2, r.Top + 2);
  InheritedMouseUp(mbLeft, 0, r.Left + 2, r.Top + 2);
  g.SelectSingleCell(all.Right, all.Bottom);
  g.SetSelection(all);
  g.DoSelectionChanged(all.Left, all.Top, all.Right, all.Bottom);
  // Told once: the key's closing notice compares against this.
  lastNotified_ = all;
  selectingAll_ = false;
}

void TGridEditCycle::ShowCurrentAboveSearchFooter() {
  TQvStringGrid& g = grid_;
  TSearchPanel* panel = g.SearchPanel();
  if (panel == nullptr) return;
  while (g.CellRect(g.Col(), g.Row()).Bottom > panel->Top()) {
    const int before = g.TopRow();
    g.DataServices().SetTopRowInRange(before + 1);
    if (g.TopRow() == before) break;
  }
}

// What the steps of a key going down share: the key, its modifiers and the cell it found.
struct TGridEditCycle::TKeyPress {
  std::uint16_t key = 0;
  TShiftState shift = 0;
  bool ctrl = false, shiftDown = false, alt = false;
  bool enterOrF2 = false;
  int col = 0, row = 0, real = 0;
  int visibleRows = 0, leftCol = 0;
  // With KeepHorizScroll a vertical move in row-select mode keeps the view's left column.
  bool keepLeft = false;
};

void TGridEditCycle::WMKeyDown(TMessage& Message) {
  TQvStringGrid& g = grid_;
  TKeyPress k;
  k.key = static_cast<std::uint16_t>(Message.WParam);
  k.shift = KeyDataToShiftState(Message.LParam) | CurrentShift();
  k.ctrl = (k.shift & ssCtrl) != 0;
  k.shiftDown = (k.shift & ssShift) != 0;
  k.alt = (k.shift & ssAlt) != 0;
  k.enterOrF2 = k.key == VK_RETURN || k.key == VK_F2;
  k.col = g.Col();
  k.row = g.Row();
  k.real = g.DisplToRealCol(k.col);
  k.visibleRows = g.VisibleRowCount();
  k.leftCol = g.LeftCol();
  const bool vertical = k.key == VK_PRIOR || k.key == VK_NEXT || k.key == VK_UP || k.key == VK_DOWN;
  k.keepLeft = g.Navigation()->KeepHorizScroll() && vertical && (g.Options() & goRowSelect) &&
               k.leftCol != g.FixedCols();
  lastNotified_ = g.Selection();

  if (ScrollOnlyKey(Message, k) || EditKeyTaken(Message, k)) return;
  ControlCellKey(k);
  if (HomeEndByNavigation(Message, k) || NodeRowKey(Message, k)) return;
  bool sideScrolled = false;
  if (RowSelectSideScroll(Message, k, sideScrolled) || TabKey(Message, k)) return;
  const std::uint16_t engineKey = SkipCellsByKey(k, sideScrolled ? 0 : k.key);
  if (engineKey == VK_DOWN && IsLastDataRow() && g.Navigation()->AppendOnArrowDown()) AppendRowAtEnd();
  if (g.SelectionRectangle && g.Selection() != lastNotified_) {
    g.Invalidate();
    lastNotified_ = g.Selection();
  }
  if (RunEngineKey(Message, k, engineKey)) return;
  if (ClipboardKey(k) || !InsertRowByKey(k)) return;
  if (k.ctrl && k.key == 'A' && (g.Options() & (goRowSelect | goRangeSelect))) SelectAllByKey();
  DisjunctSelectionByKey(k);
  if (!DeleteByKey(k)) return;
  KeysAfterEngine(k);
  NotifySelectionChange();
}

// Scroll-only navigation: the view moves, the current cell stays.
bool TGridEditCycle::ScrollOnlyKey(TMessage& Message, const TKeyPress& K) {
  TQvStringGrid& g = grid_;
  if (!g.Navigation()->MoveScrollOnly()) return false;
  TGridDataServices& data = g.DataServices();
  switch (K.key) {
    case VK_PRIOR: data.SetTopRowInRange(std::max(g.FixedRows(), g.TopRow() - K.visibleRows)); break;
    case VK_NEXT:
      if (g.TopRow() + K.visibleRows < g.RowCount()) data.SetTopRowInRange(g.TopRow() + K.visibleRows);
      break;
    case VK_END: data.SetTopRowInRange(g.RowCount() - K.visibleRows); break;
    case VK_HOME: data.SetTopRowInRange(g.FixedRows()); break;
    case VK_UP:
      if (g.TopRow() > g.FixedRows()) data.SetTopRowInRange(g.TopRow() - 1);
      break;
    case VK_DOWN:
      if (g.TopRow() + K.visibleRows < g.RowCount()) data.SetTopRowInRange(g.TopRow() + 1);
      break;
    default: return false;
  }
  Message.Result = 1;
  return true;
}

// Enter and F2 where no edit may open, Ctrl+F into the search footer, Enter on a cell that may
// not be edited; true when the key is taken.
bool TGridEditCycle::EditKeyTaken(TMessage& Message, const TKeyPress& K) {
  TQvStringGrid& g = grid_;
  TMouseActions* mouse = g.MouseActions();
  if (K.enterOrF2 && mouse->EditOnDblClickOnly() && !(g.Options() & goEditing)) {
    const bool range = mouse->RangeSelectAndEdit();
    mouse->SetRangeSelectAndEdit(true);
    if (IsCellEditable(K.real, K.row)) g.SetOptions(g.Options() | goEditing);
    mouse->SetRangeSelectAndEdit(range);
  }
  if (K.enterOrF2 && mouse->RangeSelectAndEdit() && !(g.Options() & goEditing) && !IsCellEditable(K.real, K.row))
    return ConsumeKey(Message, K.key, K.shift);
  // Ctrl+F puts the input into the shown search footer's edit.
  if (K.ctrl && K.key == 'F' && g.SearchFooter()->Visible()) {
    TSearchPanel* panel = g.SearchPanel();
    if (panel != nullptr && panel->EditControl() != nullptr && panel->EditControl()->CanFocus())
      panel->EditControl()->SetFocus();
  }
  if (K.enterOrF2 && (g.Options() & goEditing) && !IsCellEditable(K.real, K.row))
    return ConsumeKey(Message, K.key, K.shift);
  if (K.enterOrF2 && HasControlTagText(g, K.real, K.row)) {
    Message.Result = 1;
    return true;
  }
  if (K.key != VK_RETURN || IsCellEditable(K.real, K.row)) return false;
  // Enter on a cell that may not be edited: the form's key preview leaves it to the engine;
  // otherwise the engine does not see it. The character that follows still runs the advance.
  TCustomForm* form = g.GetParentForm();
  if (form != nullptr && form->KeyPreview()) {
    InheritedWndProc(Message);
    return true;
  }
  if (g.OnKeyDown) {
    std::uint16_t fired = K.key;
    g.OnKeyDown(&g, fired, K.shift);
  }
  Message.Result = 1;
  return true;
}

// Control cells: Space toggles a check box and steps a radio group; a button cell is clicked.
void TGridEditCycle::ControlCellKey(const TKeyPress& K) {
  TQvStringGrid& g = grid_;
  if ((K.key != VK_SPACE && K.key != VK_RETURN) || !g.IsControlCell(K.real, K.row)) return;
  const int real = K.real, row = K.row;
  bool canEdit = (g.Options() & goEditing) || g.MouseActions()->RangeSelectAndEdit();
  g.CanEditCell(real, row, canEdit);
  TControlLook* look = g.ControlLook();
  const TCellType type = g.GetCellType(real, row);
  const bool space = K.key == VK_SPACE;
  if ((canEdit || look->CheckAlwaysActive()) && space && type == ctCheckBox) {
    g.ToggleCheckBox(real, row, true);
    if (g.ShowModified()->Enabled()) {
      g.SetRowModified(g.DisplToRealRow(row), true);
      g.RepaintCell(0, row);
    }
    bool state = false;
    g.GetCheckBoxState(real, row, state);
    g.DoCheckBoxClick(K.col, row, state);
  }
  if ((canEdit || look->RadioAlwaysActive()) && space && type == ctRadio) {
    g.SelectNextRadio(real, row, true);
    int index = -1;
    if (TCellGraphic* graphic = g.GetCellGraphicObject(real, row)) index = graphic->CellIndex();
    if (g.OnRadioClick) g.OnRadioClick(&g, real, row, index);
  }
  if ((canEdit || look->RadioAlwaysActive()) && space && type == ctRadioButton) {
    TCellGraphic* graphic = g.GetCellGraphicObject(real, row);
    CheckRadioButtonInLine(g, real, row, graphic && graphic->CellAngle() == 2);
    if (g.OnRadioButtonClick) g.OnRadioButtonClick(&g, real, row);
  }
  if (canEdit && type == ctButton) g.DoButtonClick(K.col, row);
  g.RepaintCell(K.col, row);
}

// Home and End by Navigation.HomeEndKey; true when the grid moved the cell itself.
bool TGridEditCycle::HomeEndByNavigation(TMessage& Message, const TKeyPress& K) {
  TQvStringGrid& g = grid_;
  if (K.key != VK_HOME && K.key != VK_END) return false;
  const THomeEndAction action = g.Navigation()->HomeEndKey();
  const bool rowSelect = (g.Options() & goRowSelect) != 0;
  const bool oneFixedRow = g.FixedRowAlways && g.RowCount() == 1;
  const int firstCol = GetFirstColumn();
  // The first column of a row that may be entered, never left of the fixed columns.
  auto firstEnterable = [&](int ARow) { return std::max(FirstEnterableCol(ARow), g.FixedCols()); };
  auto finish = [&] {
    g.SnapToBaseCell();
    if (g.OnKeyDown) {
      std::uint16_t fired = K.key;
      g.OnKeyDown(&g, fired, K.shift);
    }
    NotifySelectionChange();
    Message.Result = 0;
    return true;
  };
  if (action == heFirstLastCell && !K.ctrl && !(K.key == VK_END && K.shiftDown)) {
    if (K.key == VK_HOME)
      g.MoveColRow(g.FixedCols(), g.FixedRows(), true, true);
    else
      g.MoveColRow(g.ColCount() - 1, g.RowCount() - 1, true, true);
    return finish();
  }
  if (action == heFirstLastColumn && K.ctrl && K.key == VK_HOME) {
    g.MoveColRow(firstEnterable(g.FixedRows()), g.FixedRows(), true, true);
    g.SetLeftCol(firstCol);
    return finish();
  }
  const bool overRows = (action == heFirstLastRow && !K.ctrl) ||
                        (K.key == VK_END && (rowSelect || g.MouseActions()->DisjunctRowSelect()) && !K.ctrl);
  if (overRows && !oneFixedRow) return HomeEndOverRows(Message, K);
  if (action != heFirstLastColumn || rowSelect || K.ctrl || oneFixedRow) return false;
  if (K.shiftDown) {
    const int edge = K.key == VK_HOME ? g.FixedCols() : g.ColCount() - g.FixedRightCols() - 1;
    g.SetSelection(TGridRect{std::min(K.col, edge), K.row, std::max(K.col, edge), K.row});
    g.RepaintRow(K.row);
  } else if (K.key == VK_HOME) {
    g.MoveColRow(firstEnterable(K.row), K.row, true, true);
    g.SetLeftCol(firstCol);
  } else {
    g.MoveColRow(LastVisibleCol(), K.row, true, true);
    g.SetLeftCol(g.ColCount() - g.VisibleColCount());
  }
  return finish();
}

// Home and End to the first or last data row (Shift selects the rows between).
bool TGridEditCycle::HomeEndOverRows(TMessage& Message, const TKeyPress& K) {
  TQvStringGrid& g = grid_;
  TMouseActions* mouse = g.MouseActions();
  const bool end = K.key == VK_END;
  const bool floating = g.FloatingFooter()->Visible();
  const int target = end ? LastVisibleRow() : g.FixedRows();
  if (!K.shiftDown) g.MoveColRow(K.col, target, true, true);
  if (end && g.FixedFooters() > 0 && !floating) g.DataServices().SetTopRowInRange(g.RowCount() - K.visibleRows);
  g.SnapToBaseCell();
  if (!K.shiftDown && mouse->DisjunctRowSelect()) {
    g.ClearRowSelection();
    g.SyncRowSelection(true);
  }
  if (K.shiftDown) {
    g.SetSelection(TGridRect{0, std::min(K.row, target), g.ColCount() - 1, std::max(K.row, target)});
    if (mouse->DisjunctRowSelect()) g.SyncRowSelection(true);
  }
  if (end && floating) g.DataServices().SetTopRowInRange(g.RowCount() - K.visibleRows);
  if (g.OnKeyDown) {
    std::uint16_t fired = K.key;
    g.OnKeyDown(&g, fired, K.shift);
  }
  Message.Result = 0;
  if ((g.Options() & goRowSelect) && g.Navigation()->KeepHorizScroll()) g.SetLeftCol(K.leftCol);
  NotifySelectionChange();
  return true;
}

// A node row whose merged cell spans the grid: Right expands the node, Left contracts it.
bool TGridEditCycle::NodeRowKey(TMessage& Message, const TKeyPress& K) {
  TQvStringGrid& g = grid_;
  if ((K.key != VK_RIGHT && K.key != VK_LEFT) || !g.IsNodeRow(K.row) ||
      g.GetCellSpan(g.DisplToRealCol(g.FixedCols()), K.row).X < g.ColCount() - 1 - g.FixedCols())
    return false;
  if (K.key == VK_RIGHT) {
    if (g.OnKeyDown) {
      std::uint16_t fired = K.key;
      g.OnKeyDown(&g, fired, K.shift);
    }
    g.DataServices().ExpandNode(g.DisplToRealRow(K.row));
  } else {
    g.DataServices().ContractNode(g.DisplToRealRow(K.row));
  }
  Message.Result = 0;
  return true;
}

// Row-select scrolling: the view moves sideways by one column while the row stays selected.
// SideScrolled: the view moved and the engine must not scroll once more.
bool TGridEditCycle::RowSelectSideScroll(TMessage& Message, const TKeyPress& K, bool& SideScrolled) {
  TQvStringGrid& g = grid_;
  TNavigation* nav = g.Navigation();
  if ((K.key != VK_LEFT && K.key != VK_RIGHT) || !(g.Options() & goRowSelect) || g.IsNodeRow(K.row) ||
      (nav->LeftRightRowSelect() && !K.ctrl))
    return false;
  const bool hiddenRight = g.LeftCol() + g.VisibleColCount() < g.ColCount();
  if (g.LeftCol() == g.FixedCols() && !hiddenRight) return false;
  if (K.key == VK_LEFT && g.LeftCol() > g.FixedCols()) g.SetLeftCol(g.LeftCol() - 1);
  if (K.key == VK_RIGHT && hiddenRight) g.SetLeftCol(g.LeftCol() + 1);
  if (g.OnKeyDown) {
    std::uint16_t fired = K.key;
    g.OnKeyDown(&g, fired, K.shift);
  }
  if (!nav->LeftRightRowSelect()) {
    Message.Result = 0;
    return true;
  }
  SideScrolled = true;
  return false;
}

// Tab walks the grid; the engine never sees it.
bool TGridEditCycle::TabKey(TMessage& Message, const TKeyPress& K) {
  TQvStringGrid& g = grid_;
  if (K.key != VK_TAB || K.ctrl || !(g.Options() & goTabs)) return false;
  TabAdvance(K.shiftDown);
  if (g.Selection() != lastNotified_) {
    const TGridRect sel = g.Selection();
    g.DoSelectionChanged(sel.Left, sel.Top, sel.Right, sel.Bottom);
  }
  Message.Result = 1;
  return true;
}

// Skipping fixed and read-only cells (SkipFixedCells, SkipReadOnly): an arrow next to such a cell
// moves past it here and the engine gets no key (0); else Key goes on.
std::uint16_t TGridEditCycle::SkipCellsByKey(const TKeyPress& K, std::uint16_t Key) {
  TQvStringGrid& g = grid_;
  TNavigation* nav = g.Navigation();
  if (!nav->SkipFixedCells() && !nav->SkipReadOnly()) return Key;
  auto skipped = [&](int ACol, int ARow) { return TQvStringGrid::IsCellSkipped(g, ACol, ARow); };
  bool left = K.key == VK_LEFT, right = K.key == VK_RIGHT;
  if (g.UseRightToLeftAlignment()) std::swap(left, right);
  auto fire = [&]() -> bool {
    std::uint16_t fired = K.key;
    if (g.OnKeyDown) g.OnKeyDown(&g, fired, K.shift);
    return fired == K.key;
  };
  const int col = K.col, row = K.row;
  const int lastCol = g.ColCount() - g.FixedRightCols() - 1, lastRow = g.RowCount() - g.FixedFooters() - 1;
  const bool rowSelect = (g.Options() & goRowSelect) != 0;
  if (left && col > g.FixedCols() && skipped(col - 1, row)) {
    if (fire())
      for (int c = col - 1; c >= g.FixedCols(); --c)
        if (!skipped(c, row)) {
          g.SetCol(c);
          break;
        }
    return 0;
  }
  if (right && col < lastCol && skipped(col + 1, row)) {
    if (fire())
      for (int c = col + 1; c <= lastCol; ++c)
        if (!skipped(c, row)) {
          g.SetCol(c);
          break;
        }
    return 0;
  }
  if (K.key == VK_UP && row > g.FixedRows() && skipped(col, row - 1)) {
    if (fire())
      for (int r = row - 1; r >= g.FixedRows(); --r)
        if (!skipped(col, r) || rowSelect) {
          g.SetRow(r);
          break;
        }
    return 0;
  }
  if (K.key == VK_DOWN && row < lastRow && skipped(col, row + 1)) {
    if (fire())
      for (int r = row + 1; r <= lastRow; ++r)
        if (!skipped(col, r) || rowSelect) {
          g.SetRow(r);
          break;
        }
    return 0;
  }
  return Key;
}

// The engine's key handling (it moves the current cell and calls KeyDown). A shown search footer
// covers the bottom of the grid: scrolled to the end, moves past the last row or cell are taken
// here (true) and keys that do not navigate leave the view where it is.
bool TGridEditCycle::RunEngineKey(TMessage& Message, const TKeyPress& K, std::uint16_t Key) {
  TQvStringGrid& g = grid_;
  const std::uint16_t key = K.key;
  const bool footerShown = g.SearchFooter()->Visible();
  const bool followsFooter = key == VK_NEXT || key == VK_END || key == VK_LEFT || key == VK_RIGHT || key == VK_DOWN;
  const int topRow = g.TopRow();
  bool footerBracket = false, keepTop = false;
  if (footerShown && g.TopRow() >= g.RowCount() - K.visibleRows) {
    const bool onLastRow = g.Row() == g.RowCount() - 1;
    if (onLastRow && (key == VK_DOWN || (key == VK_RIGHT && g.Col() == g.ColCount() - 1) ||
                      (key == VK_LEFT && g.Col() == g.FixedCols()))) {
      Message.Result = 1;
      if (g.OnKeyDown) {
        std::uint16_t fired = key;
        g.OnKeyDown(&g, fired, K.shift);
      }
      return true;
    }
    keepTop = key != VK_SHIFT && key != VK_MENU && !(key >= VK_PRIOR && key <= VK_DOWN);
    footerBracket = (onLastRow && followsFooter) || keepTop;
  }
  if (footerBracket) g.BeginUpdate();
  if (K.keepLeft) g.BeginUpdate();
  if (Key != 0) {
    Message.WParam = Key;
    InheritedWndProc(Message);
  }
  if (footerShown && followsFooter && g.Row() == g.RowCount() - 1) ShowCurrentAboveSearchFooter();
  if (keepTop) g.DataServices().SetTopRowInRange(topRow);
  if (footerBracket) g.EndUpdate();
  if (K.keepLeft) {
    g.SetLeftCol(K.leftCol);
    g.EndUpdate();
  }
  return false;
}

// Clipboard short cuts (Ctrl+X/C/V, Shift+Delete, Ctrl/Shift+Insert); true when one was pressed.
bool TGridEditCycle::ClipboardKey(const TKeyPress& K) {
  TQvStringGrid& g = grid_;
  if (!g.Navigation()->AllowClipboardShortCuts()) return false;
  bool allow = true;
  if ((K.ctrl && K.key == 'X') || (K.shiftDown && K.key == VK_DELETE)) {
    if (g.OnClipboardCut) g.OnClipboardCut(&g, allow);
    if (allow) {
      g.DataServices().CutSelectionToClipboard();
      if (g.OnClipboardCutDone) g.OnClipboardCutDone(&g, g.Selection());
    }
    return true;
  }
  if ((K.ctrl && K.key == 'V') || (K.shiftDown && K.key == VK_INSERT)) {
    if (g.OnClipboardPaste) g.OnClipboardPaste(&g, allow);
    if (allow) g.DataServices().PasteFromClipboard();
    return true;
  }
  if ((K.ctrl && K.key == 'C') || (K.ctrl && K.key == VK_INSERT)) {
    if (g.OnClipboardCopy) g.OnClipboardCopy(&g, allow);
    if (allow) {
      g.DataServices().CopySelectionToClipboard();
      if (g.OnClipboardCopyDone) g.OnClipboardCopyDone(&g, g.Selection());
    }
    return true;
  }
  return false;
}

// Insert adds a row at (or after) the current one; false when OnCanInsertRow refused.
bool TGridEditCycle::InsertRowByKey(const TKeyPress& K) {
  TQvStringGrid& g = grid_;
  TNavigation* nav = g.Navigation();
  if (K.key != VK_INSERT || K.ctrl || K.shiftDown || K.alt || !nav->AllowInsertRow()) return true;
  bool canInsert = true;
  g.DoCanInsertRow(g.Row(), canInsert);
  if (!canInsert) return false;
  // The row the user pointed at is a real row; InsertRowAt takes the displayed row it has once
  // the filter is off (a contracted node still hides rows then).
  const int realRow = g.DisplToRealRow(g.Row());
  // The rows a filter hides come back for the insertion; switching the filter scrolls to the
  // first row, so the view the user inserted in comes back after.
  const bool filtered = g.FilterActive;
  const int top = g.TopRow();
  if (filtered) g.DataServices().SetFilterActive(false);
  const int displRow = g.RealToDisplRow(realRow);
  if (displRow < g.RowCount()) g.SetRow(displRow);
  int at = displRow;
  int newRow = at;
  if (nav->InsertPosition() == pInsertAfter) {
    if (g.FixedRowAlways && g.RowCount() == g.FixedRows()) {
      newRow = 1;
    } else {
      at = displRow + 1;
      newRow = at;
    }
  }
  g.InsertRowAt(at);
  const int insertedReal = g.DisplToRealRow(at);
  const int newReal = g.DisplToRealRow(newRow);
  if (filtered) {
    g.DataServices().SetFilterActive(true);
    g.DataServices().SetTopRowInRange(top);
  }
  if (g.OnAutoInsertRow) g.OnAutoInsertRow(&g, insertedReal);
  modified_ = true;
  newRow = g.RealToDisplRow(newReal);
  if (newRow < g.RowCount()) g.SetRow(newRow);
  g.CalcFooterColumn(-1);
  return true;
}

// Page Up to Down keep a disjunct row or column selection in step with the move.
void TGridEditCycle::DisjunctSelectionByKey(const TKeyPress& K) {
  TQvStringGrid& g = grid_;
  TMouseActions* mouse = g.MouseActions();
  if (K.key < VK_PRIOR || K.key > VK_DOWN) return;
  const TGridRect sel = g.Selection();
  if (mouse->DisjunctRowSelect()) {
    if (!K.shiftDown && !K.ctrl) g.ClearRowSelection();
    if (K.shiftDown) {
      g.ClearRowSelection();
      for (int r = sel.Top; r <= sel.Bottom; ++r) g.SetRowSelected(g.DisplToSelectionRow(r), true);
    } else {
      g.SetRowSelected(g.DisplToSelectionRow(g.Row()), true);
    }
    if (g.OnSelectionChanged) g.OnSelectionChanged(&g, sel.Left, sel.Top, sel.Right, sel.Bottom);
  }
  if (mouse->DisjunctColSelect()) {
    if (!K.shiftDown && !K.ctrl) g.ClearColSelection();
    if (K.shiftDown) {
      for (int c = sel.Left; c <= sel.Right; ++c) g.SetColSelected(c, true);
    } else {
      g.SetColSelected(g.Col(), true);
    }
  }
}

// Delete clears the selected cells and removes the current row as the navigation allows; false
// when OnCanDeleteRow refused.
bool TGridEditCycle::DeleteByKey(const TKeyPress& K) {
  TQvStringGrid& g = grid_;
  TNavigation* nav = g.Navigation();
  if (K.key != VK_DELETE || K.alt) return true;
  if (nav->AllowDeleteCells()) {
    ClearShownBlock(g, g.Selection());
  }
  if (!nav->AllowDeleteRow() || g.RowCount() <= g.FixedRows() + g.FixedFooters()) return true;
  const int realRow = g.DisplToRealRow(g.Row());
  const bool filtered = g.FilterActive;
  // Switching the filter scrolls to the first row: the view the user deleted in comes back after.
  const int top = g.TopRow();
  auto filterBackOn = [&] {
    if (!filtered) return;
    g.DataServices().SetFilterActive(true);
    g.DataServices().SetTopRowInRange(top);
  };
  if (filtered) g.DataServices().SetFilterActive(false);
  bool canDelete = true;
  if (g.OnCanDeleteRow) g.OnCanDeleteRow(&g, realRow, canDelete);
  if (!canDelete) {
    filterBackOn();
    return false;
  }
  // ClearRows and DeleteRowAt take the displayed row the real one has with the filter off.
  const int displRow = g.RealToDisplRow(realRow);
  g.DataServices().ClearRows(displRow, 1);
  g.DeleteRowAt(displRow);
  filterBackOn();
  if (g.FloatingFooter()->Visible() && g.Row() == g.RowCount() - 1) g.SetRow(g.RowCount() - 2);
  RememberEditStart(g.DisplToRealCol(g.Col()), g.Row());
  modified_ = true;
  g.CalcFooterColumn(-1);
  return true;
}

// Space toggles the disjunct selection of the current row or column; Ctrl+Tab before the right
// fixed columns wraps; Enter and F2 remember the edit start and open an in-cell control.
void TGridEditCycle::KeysAfterEngine(const TKeyPress& K) {
  TQvStringGrid& g = grid_;
  TMouseActions* mouse = g.MouseActions();
  const int selRow = g.DisplToSelectionRow(g.Row());
  if (K.key == VK_SPACE && mouse->DisjunctRowSelect()) g.SetRowSelected(selRow, !g.GetRowSelected(selRow));
  if (K.key == VK_SPACE && mouse->DisjunctColSelect()) g.SetColSelected(g.Col(), !g.GetColSelected(g.Col()));
  if (K.key == VK_TAB && (g.Options() & goTabs) && g.FixedRightCols() > 0 &&
      K.col == g.ColCount() - g.FixedRightCols() - 1) {
    const int lastData = g.RowCount() - g.FixedFooters() - 1;
    if (K.row == lastData)
      g.SetRow(g.FixedRows());
    else if (K.row + 1 < g.RowCount())
      g.SetRow(K.row + 1);
    g.SetCol(GetFirstColumn());
  }
  if (K.enterOrF2) {
    RememberEditStart(g.DisplToRealCol(g.Col()), g.Row());
    if (g.HasCellControls(g.DisplToRealCol(g.Col()), g.Row())) EditNextCellControl(g.Col(), g.Row(), "");
    if (K.key == VK_F2) g.F2Hook();
  }
}

void TGridEditCycle::WMChar(TMessage& Message) {
  TQvStringGrid& g = grid_;
  TNavigation* nav = g.Navigation();
  TMouseActions* mouse = g.MouseActions();
  char ch = static_cast<char>(static_cast<unsigned char>(Message.WParam & 0xFF));
  const int real = g.DisplToRealCol(g.Col()), row = g.Row();
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  if (HasControlTagText(g, real, row)) {
    Message.Result = 1;
    return;
  }
  bool canEdit = true;
  g.CanEditCell(real, row, canEdit);
  if (mouse->EditOnDblClickOnly() && canEdit) g.SetOptions(g.Options() | goEditing);
  if (!canEdit) {
    if (g.OnKeyPress) g.OnKeyPress(&g, ch);
    Message.WParam = static_cast<unsigned char>(ch);
    Message.Result = 1;
    return;
  }
  if (nav->AllowClipboardShortCuts() && ctrl && (ch == 3 || ch == 22 || ch == 24)) {
    Message.WParam = 0;
    return;
  }
  if (ch == 1 && ctrl) {
    Message.WParam = 0;
    Message.Result = 1;
    return;
  }
  if (mouse->RangeSelectAndEdit() && !g.IsControlCell(real, row) && IsCellEditable(real, row) && ch != 9 &&
      ch != 27 && !ctrl) {
    if (g.OnKeyPress) g.OnKeyPress(&g, ch);
    typedChar_ = ch;
    g.SetOptions(g.Options() | goEditing);
    g.ScrollCellInView(g.Col(), g.Row(), 0);
    // A click on the cell (press and release: a press alone would leave the grid selecting)
    // makes it the anchor of the range selection.
    if (ch != '\r') SimulateCellClick(g.Col(), g.Row(), true);
    InheritedWndProc(Message);
    return;
  }
  if (ch == '.' && (Message.LParam & KF_KEYPAD_DECIMAL) && g.ExcelStyleDecimalSeparator)
    ch = FormatSettings.DecimalSeparator;
  // Enter on a control cell moves on as a character first.
  bool handled = false;
  if (ch == '\r' && g.IsControlCell(real, row) && nav->AdvanceOnEnter()) {
    InheritedWndProc(Message);
    handled = true;
  }
  const unsigned char c = static_cast<unsigned char>(ch);
  if ((g.Options() & goEditing) && ch != 9 && (c == 8 || c >= 32)) {
    if (g.OnKeyPress) g.OnKeyPress(&g, ch);
    typedChar_ = ch;
    if (ch != 0 && !g.IsControlCell(real, row)) {
      // The first character goes through the editor's own filter, as if typed there.
      g.ShowEditor();
      if (TInplaceEdit* editor = g.InplaceEditor(); editor && g.EditorMode() && editor->Visible()) {
        editor->SetText("");
        editor->Perform(WM_CHAR, static_cast<unsigned char>(ch), Message.LParam);
      }
      Message.WParam = 0;
      Message.Result = 1;
      return;
    }
  }
  if (handled || !g.Focused()) return;
  Message.WParam = static_cast<unsigned char>(ch);
  InheritedWndProc(Message);
}

void TGridEditCycle::WMKeyUp(TMessage& Message) {
  InheritedWndProc(Message);
  TQvStringGrid& g = grid_;
  const auto key = static_cast<std::uint16_t>(Message.WParam);
  if (g.MouseActions()->RangeSelectAndEdit() && !(g.Options() & goEditing) && (key == VK_RETURN || key == VK_F2) &&
      IsCellEditable(g.DisplToRealCol(g.Col()), g.Row())) {
    g.SetOptions(g.Options() | goEditing);
    StartCellEdit();
  }
}

bool TGridEditCycle::CMDialogChar(TMessage& Message) {
  Message.Result = 0;
  TSearchPanel* panel = grid_.SearchPanel();
  if (panel == nullptr || !grid_.SearchFooter()->Visible()) return false;
  const char ch = static_cast<char>(static_cast<unsigned char>(Message.WParam & 0xFF));
  const std::pair<TQvGridButton*, TNotifyEvent*> buttons[] = {
      {panel->FindNextButton(), &panel->OnForwardClick},
      {panel->FindPrevButton(), &panel->OnBackwardClick},
      {panel->HighlightButton(), &panel->OnHighlightClick},
  };
  for (const auto& [button, event] : buttons) {
    if (button == nullptr || !IsAccel(ch, button->Caption())) continue;
    if (!button->Visible() || !button->Enabled()) continue;
    if (*event) (*event)(panel);
    Message.Result = 1;
    return true;
  }
  return false;
}
