// Enter: the move to the next cell by the navigation settings (wrapping, appending rows or
// columns, skipping cells that may not be entered, opening the editor there), the grid's
// character handling and the incremental goto in the sorted column.
#include <algorithm>
#include <cmath>

#include "platform/base/sysutils.h"
#include "platform/gui/key_state.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/edit/inplace_edit.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_paint_state.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"
#include "ui/html/control_tags.h"
#include "ui/html/html_draw.h"

namespace {

// A cell the advance may land on: not fixed, and allowed by CanEditCell.
bool Enterable(TGridEditCycle& Cycle, TQvStringGrid& Grid, int ACol, int ARow) {
  if (Cycle.IsFixedCellAt(ACol, ARow)) return false;
  bool canEdit = true;
  Grid.CanEditCell(Grid.DisplToRealCol(ACol), ARow, canEdit);
  return canEdit;
}

// The first data row whose text in the sort column starts with the prefix (compared in upper
// case); -1 when none does. The sort column is a real column.
int FindPrefixInSortColumn(TQvStringGrid& Grid, const std::string& Prefix) {
  const int col = Grid.SortSettings()->Column();
  if (col < 0 || col >= Grid.GetAllColCount() || Prefix.empty()) return -1;
  for (int r = Grid.FixedRows(); r < Grid.RowCount() - Grid.FixedFooters(); ++r)
    if (AnsiUpperCase(Grid.GetCells(col, r)).compare(0, Prefix.size(), Prefix) == 0) return r;
  return -1;
}

}  // namespace

void TGridEditCycle::AdvanceAfterEnter(int ACol, int ARow, bool Force, bool AutoEdit, bool Forward,
                                       bool Repeated, bool Edit) {
  TQvStringGrid& g = grid_;
  TNavigation* nav = g.Navigation();
  if (!nav->AdvanceOnEnter() && !Force) return;
  if (g.MouseActions()->RangeSelectAndEdit() && !(g.Options() & goEditing)) g.SetOptions(g.Options() | goEditing);
  if (!Repeated) {
    advanceStart_ = {ACol, ARow};
  } else if (advanceStart_.X == ACol && advanceStart_.Y == ARow) {
    return;
  }
  const int lastRow = LastDataRow();
  const int lastCol = g.ColCount() - g.FixedRightCols() - 1;
  const TAdvanceDirection direction = nav->AdvanceDirection();
  int x = ACol, y = ARow;
  const int span = g.GetCellSpan(g.DisplToRealCol(ACol), ARow).X;
  bool skipCorrection = false;
  auto addRow = [&]() -> bool {
    bool canAdd = true;
    g.DoCanAddRow(canAdd);
    if (!canAdd) return false;
    g.AddRow();
    y = LastDataRow();
    if (g.OnAutoAddRow) g.OnAutoAddRow(&g, LastDataRow());
    return true;
  };
  auto rowHasEditable = [&](int ARow) {
    for (int c = 0; c < g.ColCount(); ++c)
      if (IsCellEditable(g.DisplToRealCol(c), ARow)) return true;
    return false;
  };
  if (Forward && (direction == adLeftRight || direction == adLeftRightInRow)) {
    if (x + span < LastEnterableCol(y)) {
      x += span + 1;
    } else if (direction == adLeftRightInRow) {
      if (!nav->AdvanceOnEnterLoop()) return;
      x = GetFirstColumn();
    } else if (y == lastRow) {
      if (nav->AdvanceInsert()) {
        x = GetFirstColumn();
        if (!addRow()) return;
        if (!rowHasEditable(y)) return;
        skipCorrection = true;
      } else {
        if (!nav->AdvanceOnEnterLoop()) return;
        y = g.FixedRows();
        x = GetFirstColumn();
      }
    } else {
      ++y;
      x = GetFirstColumn();
    }
  } else if (Forward) {
    if (y != lastRow) {
      ++y;
    } else if (direction == adTopBottomInCol) {
      if (nav->AdvanceInsert()) {
        if (!addRow()) return;
      } else {
        if (!nav->AdvanceOnEnterLoop()) return;
        y = g.FixedRows();
      }
    } else if (x == lastCol) {
      if (nav->AdvanceInsert()) {
        bool canAdd = true;
        g.DoCanAddCol(canAdd);
        if (!canAdd) return;
        g.SetColCount(g.ColCount() + 1);
        x += span + 1;
        y = g.FixedRows();
        if (g.OnAutoInsertCol) g.OnAutoInsertCol(&g, g.ColCount() - g.FixedRightCols() - 1);
      } else {
        if (!nav->AdvanceOnEnterLoop()) return;
        y = g.FixedRows();
        x = GetFirstColumn();
      }
      g.Invalidate();
    } else {
      y = g.FixedRows();
      x = x + 1 > g.ColCount() - 1 ? GetFirstColumn() : x + 1;
      g.Invalidate();
    }
  } else if (direction == adLeftRight) {
    if (x > GetFirstColumn()) {
      --x;
    } else {
      y = y > g.FixedRows() ? y - 1 : lastRow;
      x = lastCol;
    }
  } else if (direction == adTopBottom) {
    if (y > g.FixedRows()) {
      --y;
    } else {
      x = x > GetFirstColumn() ? x - 1 : lastCol;
      y = lastRow;
    }
  } else {
    return;
  }

  if (Forward && !skipCorrection) {
    const int corrected = NextVisibleCol(x, direction == adLeftRight);
    if (corrected == x && LastEnterableCol(y) == advanceStart_.X) {
      if (nav->AdvanceInsert() && advanceStart_.Y == lastRow) {
        x = GetFirstColumn();
        if (!addRow()) return;
        if (!rowHasEditable(y)) return;
      } else if (nav->AdvanceOnEnterLoop()) {
        x = FirstEnterableCol(y);
      }
    } else {
      x = corrected;
    }
  }

  if (Enterable(*this, g, x, y)) {
    bool allow = true;
    int newRow = y, newCol = x;
    if (g.OnAutoAdvance) g.OnAutoAdvance(&g, advanceStart_.Y, advanceStart_.X, newRow, newCol, allow);
    if (allow && g.OnCellChanging) g.OnCellChanging(&g, advanceStart_.Y, advanceStart_.X, newRow, newCol, allow);
    advanceMoving_ = true;
    if (allow) {
      g.SetCurrentCol(newCol);
      g.SetCurrentRow(newRow);
    } else {
      SelectCell(ACol, ARow);
    }
    advanceMoving_ = false;
    x = newCol;
    y = newRow;
  } else {
    if (!nav->AdvanceOnEnterLoop()) {
      TPoint cell{-1, -1};
      NextEditableCell(x, y, cell);
      if (cell.X < 0) return;
      if (Enterable(*this, g, cell.X, cell.Y)) {
        x = cell.X;
        y = cell.Y;
      }
    }
    if (nav->AdvanceSkipReadOnlyCells() && !Enterable(*this, g, x, y)) {
      AdvanceAfterEnter(x, y, Force, AutoEdit, Forward, true, Edit);
      return;
    }
    MoveToCell(x, y);
    g.SelectSingleCell(x, y);
  }
  if (!Edit) return;
  const int real = g.DisplToRealCol(x);
  if (TControl* control = g.GetCellControl(real, y)) {
    bool canEdit = true;
    g.CanEditCell(real, y, canEdit);
    if (canEdit) {
      if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
        windowed->SetFocus();
        MoveToCell(ACol, ARow);
        return;
      }
    }
  }
  const bool controlCell = g.IsControlCell(real, y);
  if ((AutoEdit && nav->AdvanceAutoEdit()) || controlCell) {
    if (!IsCellEditable(real, y)) return;
    g.ShowEditor();
    if (controlCell) {
      advanceMoving_ = true;
      MoveToCell(ACol, ARow);
      MoveToCell(x, y);
      if (!g.IsControlCell(g.DisplToRealCol(ACol), ARow)) {
        ClickCell(x, y, true);
        if (direction != adLeftRight) g.HideEditor();
      }
      advanceMoving_ = false;
      bool allow = true;
      if (g.OnCellChanging) g.OnCellChanging(&g, ARow, ACol, g.Row(), g.Col(), allow);
      TEditorType type = g.DefaultEditor;
      g.GetEditorType(g.DisplToRealCol(ACol), ARow, type);
      if (!IsTextEditorType(type)) g.HideEditor();
    }
  }
  if (g.MouseActions()->DisjunctRowSelect()) {
    g.ClearRowSelection();
    g.SetRowSelected(g.Row(), true);
  }
}

void TGridEditCycle::KeyPress(char& Key) {
  TQvStringGrid& g = grid_;
  TNavigation* nav = g.Navigation();
  auto firePress = [&g](char& K) {
    if (g.OnKeyPress) g.OnKeyPress(&g, K);
  };
  const int real = g.DisplToRealCol(g.Col());
  // An Enter that ends the open edit does not open the editor again.
  bool closingEnter = false;
  if (Key == 27) {
    if ((g.Options() & goEditing) && editStarted_) RestoreEditText();
    firePress(Key);
    Key = 0;
    return;
  }
  if (Key == '\r') {
    if (!editorActive_ && !nav->AdvanceOnEnter() && !IsCellEditable(real, g.Row())) {
      firePress(Key);
      Key = 0;
      return;
    }
    if (nav->AdvanceOnEnter() && g.RowCount() == g.FixedRows()) {
      firePress(Key);
      if (nav->AdvanceInsert()) {
        g.SetRowCount(g.RowCount() + 1);
        g.DataServices().ClearRows(g.RowCount() - 1, 1);
      }
      Key = 0;
      return;
    }
    const bool gridFocused = g.Focused();
    if (!gridFocused || g.IsControlCell(real, g.Row())) {
      closingEnter = g.EditorMode() || editorActive_;
      const int oldCol = g.Col();
      if (g.CanFocus() && !gridFocused && !editorActive_) g.SetFocus();
      const bool wasEditing = editorActive_;
      // The text editor's value was validated by its key-down; the edit ends before the move.
      if (g.EditorMode()) g.HideEditor();
      EndEditing();
      AdvanceAfterEnter(g.Col(), g.Row(), false, false, !(GetKeyState(VK_SHIFT) & 0x8000), false, wasEditing);
      if (nav->AdvanceOnEnter() && !nav->AdvanceAutoEdit() && (nav->AdvanceOnEnterLoop() || g.Col() != oldCol)) {
        firePress(Key);
        Key = 0;
        return;
      }
      if (g.Col() > 0 && g.IsControlCell(g.DisplToRealCol(g.Col() - 1), g.Row())) {
        firePress(Key);
        if (nav->AdvanceOnEnter()) StartCellEdit();
        Key = 0;
        return;
      }
    }
  }
  if (!(g.Options() & goEditing) && nav->AutoGotoWhenSorted() && Key != '\r') {
    if (nav->AutoGotoIncremental()) {
      if (Key == 8) {
        if (!gotoPrefix_.empty()) gotoPrefix_.pop_back();
      } else {
        gotoPrefix_ += Key;
      }
      gotoAge_ = 0;
    } else {
      gotoPrefix_ = std::string(1, Key);
    }
    const int row = FindPrefixInSortColumn(g, AnsiUpperCase(gotoPrefix_));
    if (row < 0)
      gotoPrefix_.clear();
    else
      g.SetCurrentRow(row);
  }
  InheritedKeyPress(Key);
  // The engine opens its editor on Enter in its key-down; here Enter is a character, as the
  // grid's Enter handling above needs: it opens the editor, or ends the edit that is open.
  if (Key == '\r' && (g.Options() & goEditing)) {
    if (g.EditorMode())
      g.HideEditor();
    else if (!editorActive_ && !closingEnter)
      g.ShowEditor();
    Key = 0;
  }
}

void TGridEditCycle::GotoTick() {
  if (!grid_.Navigation()->AutoGotoIncremental()) return;
  if (++gotoAge_ >= 4) {
    gotoPrefix_.clear();
    gotoAge_ = 0;
  }
}

void TGridEditCycle::EditNextCellControl(int ACol, int ARow, const std::string& ControlId) {
  TQvStringGrid& g = grid_;
  const int real = g.DisplToRealCol(ACol);
  const std::string text = g.GetCells(real, ARow);
  std::string id = NextEditControlID(text, ControlId);
  cellControlId_ = id;
  if (id.empty()) {
    if (g.CanFocus()) g.SetFocus();
    return;
  }
  // The control's place, type and value as the cell's markup lays it out.
  const TPoint base = g.GetBaseCell(real, ARow);
  TRect r = g.GetMergedCellRect(base.X, base.Y);
  int dx = kTextOffset.X + 1;
  bool checked = false;
  if (g.GetCheckBoxState(real, ARow, checked))
    dx += static_cast<int>(std::lround(g.ControlLook()->CheckSize() * std::max(1.0, g.GetScaleFactor())));
  r = Bounds(r.Left + dx, r.Top + kTextOffset.Y + 1, r.Width(), r.Height());
  std::string anchor, plain, focusAnchor, title, value, type;
  int width = 0, height = 0, anchors = 0, mouseAnchor = -1;
  TRect hover{}, controlRect{};
  DrawHTMLMarkup(&g.Canvas(), text, r, g.GridImages(), r.Left, r.Top, -1, -1, 1, true, false, false, false, false,
                 false, !g.EnhTextSize, false, "", 1.0, g.URLColor, clNone, clNone, clGray, anchor, plain,
                 focusAnchor, title, width, height, anchors, mouseAnchor, hover, controlRect, id, value, type,
                 g.HTMLPictureCache(), g.PictureContainer(), g.Handle(), g.GetScaleFactor(), bdLeftToRight);
  g.ShowCellControlEditor(text, type, id, value, controlRect, ACol, real, ARow);
}

void TGridEditCycle::AdvanceFromCellControl() {
  AdvanceAfterEnter(grid_.Col(), grid_.Row(), false, false, true, false, editorActive_);
}

void TGridEditCycle::EditNextCellControl() { EditNextCellControl(grid_.Col(), grid_.Row(), cellControlId_); }
