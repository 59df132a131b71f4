// The grid's keys before the engine sees them: scroll-only navigation, Home and End, skipping
// fixed and read-only cells, control cells with Space, Tab advance, clipboard short cuts, row
// insertion and deletion, select-all; whether a typed character starts editing; opening the
// editor on Enter and F2 release in range-select-and-edit mode.
#include <algorithm>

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
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.find("<CONTROL") != std::string::npos;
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

void TGridEditCycle::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  // Enter opens and ends the editor as a character (KeyPress), after the advance had its say.
  if (Key == VK_RETURN) return;
  InheritedKeyDown(Key, Shift);
}

void TGridEditCycle::KeyUp(std::uint16_t& Key, TShiftState Shift) { InheritedKeyUp(Key, Shift); }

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

void TGridEditCycle::WMKeyDown(TMessage& Message) {
  TQvStringGrid& g = grid_;
  TNavigation* nav = g.Navigation();
  TMouseActions* mouse = g.MouseActions();
  const auto key = static_cast<std::uint16_t>(Message.WParam);
  const TShiftState shift = KeyDataToShiftState(Message.LParam) | CurrentShift();
  const bool ctrl = (shift & ssCtrl) != 0, shiftDown = (shift & ssShift) != 0, alt = (shift & ssAlt) != 0;
  lastNotified_ = g.Selection();
  const int col = g.Col(), row = g.Row();
  const int real = g.DisplToRealCol(col);
  const int visibleRows = g.VisibleRowCount();
  const int leftCol = g.LeftCol();

  // With KeepHorizScroll a vertical move in row-select mode keeps the view's left column.
  const bool vertical = key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN;
  const bool keepLeft =
      nav->KeepHorizScroll() && vertical && (g.Options() & goRowSelect) && leftCol != g.FixedCols();

  // Scroll-only navigation: the view moves, the current cell stays.
  if (nav->MoveScrollOnly()) {
    bool taken = true;
    switch (key) {
      case VK_PRIOR: g.DataServices().SetTopRowInRange(std::max(g.FixedRows(), g.TopRow() - visibleRows)); break;
      case VK_NEXT:
        if (g.TopRow() + visibleRows < g.RowCount()) g.DataServices().SetTopRowInRange(g.TopRow() + visibleRows);
        break;
      case VK_END: g.DataServices().SetTopRowInRange(g.RowCount() - visibleRows); break;
      case VK_HOME: g.DataServices().SetTopRowInRange(g.FixedRows()); break;
      case VK_UP:
        if (g.TopRow() > g.FixedRows()) g.DataServices().SetTopRowInRange(g.TopRow() - 1);
        break;
      case VK_DOWN:
        if (g.TopRow() + visibleRows < g.RowCount()) g.DataServices().SetTopRowInRange(g.TopRow() + 1);
        break;
      default: taken = false; break;
    }
    if (taken) {
      Message.Result = 1;
      return;
    }
  }

  const bool enterOrF2 = key == VK_RETURN || key == VK_F2;
  if (enterOrF2 && mouse->EditOnDblClickOnly() && !(g.Options() & goEditing)) {
    const bool range = mouse->RangeSelectAndEdit();
    mouse->SetRangeSelectAndEdit(true);
    if (IsCellEditable(real, row)) g.SetOptions(g.Options() | goEditing);
    mouse->SetRangeSelectAndEdit(range);
  }
  if (enterOrF2 && mouse->RangeSelectAndEdit() && !(g.Options() & goEditing) && !IsCellEditable(real, row)) {
    ConsumeKey(Message, key, shift);
    return;
  }
  // Ctrl+F puts the input into the shown search footer's edit.
  if (ctrl && key == 'F' && g.SearchFooter()->Visible()) {
    TSearchPanel* panel = g.SearchPanel();
    if (panel != nullptr && panel->EditControl() != nullptr && panel->EditControl()->CanFocus())
      panel->EditControl()->SetFocus();
  }
  if (enterOrF2 && (g.Options() & goEditing) && !IsCellEditable(real, row)) {
    ConsumeKey(Message, key, shift);
    return;
  }
  if (enterOrF2 && HasControlTagText(g, real, row)) {
    Message.Result = 1;
    return;
  }

  // Enter on a cell that may not be edited: the form's key preview leaves it to the engine;
  // otherwise the engine does not see it. The character that follows still runs the advance.
  if (key == VK_RETURN && !IsCellEditable(real, row)) {
    TCustomForm* form = g.GetParentForm();
    if (form != nullptr && form->KeyPreview()) {
      InheritedWndProc(Message);
      return;
    }
    if (g.OnKeyDown) {
      std::uint16_t fired = key;
      g.OnKeyDown(&g, fired, shift);
    }
    Message.Result = 1;
    return;
  }

  // Control cells: Space toggles a check box and steps a radio group.
  if ((key == VK_SPACE || key == VK_RETURN) && g.IsControlCell(real, row)) {
    bool canEdit = (g.Options() & goEditing) || mouse->RangeSelectAndEdit();
    g.CanEditCell(real, row, canEdit);
    TControlLook* look = g.ControlLook();
    const TCellType type = g.GetCellType(real, row);
    if ((canEdit || look->CheckAlwaysActive()) && key == VK_SPACE && type == ctCheckBox) {
      g.ToggleCheckBox(real, row, true);
      if (g.ShowModified()->Enabled()) {
        g.SetRowModified(row, true);
        g.RepaintCell(0, row);
      }
      bool state = false;
      g.GetCheckBoxState(real, row, state);
      g.DoCheckBoxClick(col, row, state);
    }
    if ((canEdit || look->RadioAlwaysActive()) && key == VK_SPACE && type == ctRadio) {
      g.SelectNextRadio(real, row, true);
      int index = -1;
      if (TCellGraphic* graphic = g.GetCellGraphicObject(real, row)) index = graphic->CellIndex();
      if (g.OnRadioClick) g.OnRadioClick(&g, real, row, index);
    }
    if ((canEdit || look->RadioAlwaysActive()) && key == VK_SPACE && type == ctRadioButton) {
      TCellGraphic* graphic = g.GetCellGraphicObject(real, row);
      CheckRadioButtonInLine(g, real, row, graphic && graphic->CellAngle() == 2);
      if (g.OnRadioButtonClick) g.OnRadioButtonClick(&g, real, row);
    }
    if (canEdit && type == ctButton) g.DoButtonClick(col, row);
    g.RepaintCell(col, row);
  }

  // Home and End by the navigation setting.
  if (key == VK_HOME || key == VK_END) {
    const THomeEndAction action = nav->HomeEndKey();
    const bool rowSelect = (g.Options() & goRowSelect) != 0;
    const bool oneFixedRow = g.FixedRowAlways && g.RowCount() == 1;
    const int firstCol = GetFirstColumn();
    // The first column of a row that may be entered, never left of the fixed columns.
    auto firstEnterable = [&](int ARow) { return std::max(FirstEnterableCol(ARow), g.FixedCols()); };
    auto finish = [&] {
      g.SnapToBaseCell();
      if (g.OnKeyDown) {
        std::uint16_t fired = key;
        g.OnKeyDown(&g, fired, shift);
      }
      NotifySelectionChange();
      Message.Result = 0;
    };
    if (action == heFirstLastCell && !ctrl && !(key == VK_END && shiftDown)) {
      if (key == VK_HOME)
        g.MoveColRow(g.FixedCols(), g.FixedRows(), true, true);
      else
        g.MoveColRow(g.ColCount() - 1, g.RowCount() - 1, true, true);
      finish();
      return;
    }
    if (action == heFirstLastColumn && ctrl && key == VK_HOME) {
      g.MoveColRow(firstEnterable(g.FixedRows()), g.FixedRows(), true, true);
      g.SetLeftCol(firstCol);
      finish();
      return;
    }
    if (((action == heFirstLastRow && !ctrl) || (key == VK_END && (rowSelect || mouse->DisjunctRowSelect()) && !ctrl)) &&
        !oneFixedRow) {
      const bool end = key == VK_END;
      const bool floating = g.FloatingFooter()->Visible();
      const int target = end ? LastVisibleRow() : g.FixedRows();
      if (!shiftDown) g.MoveColRow(col, target, true, true);
      if (end && g.FixedFooters() > 0 && !floating) g.DataServices().SetTopRowInRange(g.RowCount() - visibleRows);
      g.SnapToBaseCell();
      if (!shiftDown && mouse->DisjunctRowSelect()) {
        g.ClearRowSelection();
        g.SyncRowSelection(true);
      }
      if (shiftDown) {
        g.SetSelection(TGridRect{0, std::min(row, target), g.ColCount() - 1, std::max(row, target)});
        if (mouse->DisjunctRowSelect()) g.SyncRowSelection(true);
      }
      if (end && floating) g.DataServices().SetTopRowInRange(g.RowCount() - visibleRows);
      if (g.OnKeyDown) {
        std::uint16_t fired = key;
        g.OnKeyDown(&g, fired, shift);
      }
      Message.Result = 0;
      if (rowSelect && nav->KeepHorizScroll()) g.SetLeftCol(leftCol);
      NotifySelectionChange();
      return;
    }
    if (action == heFirstLastColumn && !rowSelect && !ctrl && !oneFixedRow) {
      if (shiftDown) {
        const int edge = key == VK_HOME ? g.FixedCols() : g.ColCount() - g.FixedRightCols() - 1;
        g.SetSelection(TGridRect{std::min(col, edge), row, std::max(col, edge), row});
        g.RepaintRow(row);
      } else if (key == VK_HOME) {
        g.MoveColRow(firstEnterable(row), row, true, true);
        g.SetLeftCol(firstCol);
      } else {
        g.MoveColRow(LastVisibleCol(), row, true, true);
        g.SetLeftCol(g.ColCount() - g.VisibleColCount());
      }
      finish();
      return;
    }
  }

  // A node row whose merged cell spans the grid: Right expands the node, Left contracts it.
  if ((key == VK_RIGHT || key == VK_LEFT) && g.IsNodeRow(row) &&
      g.GetCellSpan(g.DisplToRealCol(g.FixedCols()), row).X >= g.ColCount() - 1 - g.FixedCols()) {
    if (key == VK_RIGHT) {
      if (g.OnKeyDown) {
        std::uint16_t fired = key;
        g.OnKeyDown(&g, fired, shift);
      }
      g.DataServices().ExpandNode(g.DisplToRealRow(row));
    } else {
      g.DataServices().ContractNode(g.DisplToRealRow(row));
    }
    Message.Result = 0;
    return;
  }

  bool sideScrolled = false;
  // Row-select scrolling: the view moves sideways by one column while the row stays selected.
  if ((key == VK_LEFT || key == VK_RIGHT) && (g.Options() & goRowSelect) && !g.IsNodeRow(row) &&
      (nav->LeftRightRowSelect() ? ctrl : true)) {
    const bool hiddenRight = g.LeftCol() + g.VisibleColCount() < g.ColCount();
    const bool allVisible = g.LeftCol() == g.FixedCols() && !hiddenRight;
    if (!allVisible) {
      if (key == VK_LEFT && g.LeftCol() > g.FixedCols()) g.SetLeftCol(g.LeftCol() - 1);
      if (key == VK_RIGHT && hiddenRight) g.SetLeftCol(g.LeftCol() + 1);
      if (g.OnKeyDown) {
        std::uint16_t fired = key;
        g.OnKeyDown(&g, fired, shift);
      }
      if (!nav->LeftRightRowSelect()) {
        Message.Result = 0;
        return;
      }
      // The engine would scroll once more in row-select mode.
      sideScrolled = true;
    }
  }

  // Tab walks the grid; the engine never sees it.
  if (key == VK_TAB && !ctrl && (g.Options() & goTabs)) {
    TabAdvance(shiftDown);
    if (g.Selection() != lastNotified_) {
      const TGridRect sel = g.Selection();
      g.DoSelectionChanged(sel.Left, sel.Top, sel.Right, sel.Bottom);
    }
    Message.Result = 1;
    return;
  }

  // Skipping fixed and read-only cells.
  std::uint16_t k = sideScrolled ? 0 : key;
  if (nav->SkipFixedCells() || nav->SkipReadOnly()) {
    auto skipped = [&](int ACol, int ARow) { return TQvStringGrid::IsCellSkipped(g, ACol, ARow); };
    bool left = key == VK_LEFT, right = key == VK_RIGHT;
    if (g.UseRightToLeftAlignment()) std::swap(left, right);
    auto fire = [&]() -> bool {
      std::uint16_t fired = key;
      if (g.OnKeyDown) g.OnKeyDown(&g, fired, shift);
      return fired == key;
    };
    if (left && col > g.FixedCols() && skipped(col - 1, row)) {
      if (fire()) {
        for (int c = col - 1; c >= g.FixedCols(); --c)
          if (!skipped(c, row)) {
            g.SetCol(c);
            break;
          }
      }
      k = 0;
    } else if (right && col < g.ColCount() - g.FixedRightCols() - 1 && skipped(col + 1, row)) {
      if (fire()) {
        for (int c = col + 1; c <= g.ColCount() - g.FixedRightCols() - 1; ++c)
          if (!skipped(c, row)) {
            g.SetCol(c);
            break;
          }
      }
      k = 0;
    } else if (key == VK_UP && row > g.FixedRows() && skipped(col, row - 1)) {
      if (fire()) {
        for (int r = row - 1; r >= g.FixedRows(); --r)
          if (!skipped(col, r) || (g.Options() & goRowSelect)) {
            g.SetRow(r);
            break;
          }
      }
      k = 0;
    } else if (key == VK_DOWN && row < g.RowCount() - g.FixedFooters() - 1 && skipped(col, row + 1)) {
      if (fire()) {
        for (int r = row + 1; r <= g.RowCount() - g.FixedFooters() - 1; ++r)
          if (!skipped(col, r) || (g.Options() & goRowSelect)) {
            g.SetRow(r);
            break;
          }
      }
      k = 0;
    }
  }
  if (k == VK_DOWN && IsLastDataRow() && nav->AppendOnArrowDown()) AppendRowAtEnd();
  if (g.SelectionRectangle && g.Selection() != lastNotified_) {
    g.Invalidate();
    lastNotified_ = g.Selection();
  }

  // A shown search footer covers the bottom of the grid. Scrolled to the end, moves past the last
  // row or cell are taken here; keys that do not navigate leave the view where it is.
  const bool footerShown = g.SearchFooter()->Visible();
  const bool followsFooter = key == VK_NEXT || key == VK_END || key == VK_LEFT || key == VK_RIGHT || key == VK_DOWN;
  const int topRow = g.TopRow();
  bool footerBracket = false, keepTop = false;
  if (footerShown && g.TopRow() >= g.RowCount() - visibleRows) {
    const bool onLastRow = g.Row() == g.RowCount() - 1;
    if (onLastRow && (key == VK_DOWN || (key == VK_RIGHT && g.Col() == g.ColCount() - 1) ||
                      (key == VK_LEFT && g.Col() == g.FixedCols()))) {
      Message.Result = 1;
      if (g.OnKeyDown) {
        std::uint16_t fired = key;
        g.OnKeyDown(&g, fired, shift);
      }
      return;
    }
    keepTop = key != VK_SHIFT && key != VK_MENU && !(key >= VK_PRIOR && key <= VK_DOWN);
    footerBracket = (onLastRow && followsFooter) || keepTop;
  }
  if (footerBracket) g.BeginUpdate();

  // The engine's key handling (it moves the current cell and calls KeyDown).
  if (keepLeft) g.BeginUpdate();
  if (k != 0) {
    Message.WParam = k;
    InheritedWndProc(Message);
    k = static_cast<std::uint16_t>(Message.WParam);
  }
  if (footerShown && followsFooter && g.Row() == g.RowCount() - 1) ShowCurrentAboveSearchFooter();
  if (keepTop) g.DataServices().SetTopRowInRange(topRow);
  if (footerBracket) g.EndUpdate();
  if (keepLeft) {
    g.SetLeftCol(leftCol);
    g.EndUpdate();
  }

  // The row the disjunct row selection uses.
  const int selRow =
      mouse->DisjunctRowSelect() && mouse->RowSelectPersistent() ? g.DisplToRealRow(g.Row()) : g.Row();

  // Clipboard short cuts.
  if (nav->AllowClipboardShortCuts()) {
    bool allow = true;
    if ((ctrl && key == 'X') || (shiftDown && key == VK_DELETE)) {
      if (g.OnClipboardCut) g.OnClipboardCut(&g, allow);
      if (allow) {
        g.DataServices().CutSelectionToClipboard();
        if (g.OnClipboardCutDone) g.OnClipboardCutDone(&g, g.Selection());
      }
      return;
    }
    if ((ctrl && key == 'V') || (shiftDown && key == VK_INSERT)) {
      if (g.OnClipboardPaste) g.OnClipboardPaste(&g, allow);
      if (allow) g.DataServices().PasteFromClipboard();
      return;
    }
    if ((ctrl && key == 'C') || (ctrl && key == VK_INSERT)) {
      if (g.OnClipboardCopy) g.OnClipboardCopy(&g, allow);
      if (allow) {
        g.DataServices().CopySelectionToClipboard();
        if (g.OnClipboardCopyDone) g.OnClipboardCopyDone(&g, g.Selection());
      }
      return;
    }
  }

  // Inserting and deleting rows.
  if (key == VK_INSERT && !ctrl && !shiftDown && !alt && nav->AllowInsertRow()) {
    bool canInsert = true;
    g.DoCanInsertRow(g.Row(), canInsert);
    if (!canInsert) return;
    const int realRow = g.DisplToRealRow(g.Row());
    // The rows a filter hides come back for the insertion.
    const bool filtered = g.FilterActive;
    if (filtered) g.DataServices().SetFilterActive(false);
    if (realRow < g.RowCount()) g.SetRow(realRow);
    int at = realRow;
    int newRow = at;
    if (nav->InsertPosition() == pInsertAfter) {
      if (g.FixedRowAlways && g.RowCount() == g.FixedRows()) {
        newRow = 1;
      } else {
        at = realRow + 1;
        newRow = at;
      }
    }
    g.InsertRowAt(at);
    if (filtered) g.DataServices().SetFilterActive(true);
    if (g.OnAutoInsertRow) g.OnAutoInsertRow(&g, at);
    modified_ = true;
    if (newRow < g.RowCount()) g.SetRow(newRow);
    g.CalcFooterColumn(-1);
  }
  if (ctrl && key == 'A' && (g.Options() & (goRowSelect | goRangeSelect))) SelectAllByKey();
  // Page Up to Down keep a disjunct row or column selection in step with the move.
  if (key >= VK_PRIOR && key <= VK_DOWN) {
    const TGridRect sel = g.Selection();
    if (mouse->DisjunctRowSelect()) {
      if (!shiftDown && !ctrl) g.ClearRowSelection();
      if (shiftDown) {
        g.ClearRowSelection();
        for (int r = sel.Top; r <= sel.Bottom; ++r) g.SetRowSelected(r, true);
      } else {
        g.SetRowSelected(selRow, true);
      }
      if (g.OnSelectionChanged) g.OnSelectionChanged(&g, sel.Left, sel.Top, sel.Right, sel.Bottom);
    }
    if (mouse->DisjunctColSelect()) {
      if (!shiftDown && !ctrl) g.ClearColSelection();
      if (shiftDown) {
        for (int c = sel.Left; c <= sel.Right; ++c) g.SetColSelected(c, true);
      } else {
        g.SetColSelected(g.Col(), true);
      }
    }
  }
  if (key == VK_DELETE && !alt && nav->AllowDeleteCells()) {
    const TGridRect sel = g.Selection();
    g.DataServices().ClearRect(sel.Left, sel.Top, sel.Right, sel.Bottom);
  }
  if (key == VK_DELETE && !alt && nav->AllowDeleteRow() && g.RowCount() > g.FixedRows() + g.FixedFooters()) {
    const int realRow = g.DisplToRealRow(g.Row());
    const bool filtered = g.FilterActive;
    if (filtered) g.DataServices().SetFilterActive(false);
    bool canDelete = true;
    if (g.OnCanDeleteRow) g.OnCanDeleteRow(&g, realRow, canDelete);
    if (!canDelete) {
      if (filtered) g.DataServices().SetFilterActive(true);
      return;
    }
    g.DataServices().ClearRows(realRow, 1);
    g.DeleteRowAt(realRow);
    if (filtered) g.DataServices().SetFilterActive(true);
    if (g.FloatingFooter()->Visible() && g.Row() == g.RowCount() - 1) g.SetRow(g.RowCount() - 2);
    RememberEditStart(g.DisplToRealCol(g.Col()), g.Row());
    modified_ = true;
    g.CalcFooterColumn(-1);
  }
  // Space toggles the disjunct selection of the current row or column.
  if (key == VK_SPACE && mouse->DisjunctRowSelect()) g.SetRowSelected(selRow, !g.GetRowSelected(selRow));
  if (key == VK_SPACE && mouse->DisjunctColSelect()) g.SetColSelected(g.Col(), !g.GetColSelected(g.Col()));
  // Ctrl+Tab at the last column before the right fixed columns wraps to the next row's first column.
  if (key == VK_TAB && (g.Options() & goTabs) && g.FixedRightCols() > 0 &&
      col == g.ColCount() - g.FixedRightCols() - 1) {
    const int lastData = g.RowCount() - g.FixedFooters() - 1;
    if (row == lastData)
      g.SetRow(g.FixedRows());
    else if (row + 1 < g.RowCount())
      g.SetRow(row + 1);
    g.SetCol(GetFirstColumn());
  }
  if (enterOrF2) {
    RememberEditStart(g.DisplToRealCol(g.Col()), g.Row());
    if (g.HasCellControls(g.DisplToRealCol(g.Col()), g.Row())) EditNextCellControl(g.Col(), g.Row(), "");
    if (key == VK_F2) g.F2Hook();
  }
  NotifySelectionChange();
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
    if (ch != '\r') ClickCell(g.Col(), g.Row(), true);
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
