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

}  // namespace

// The cell an Enter advance goes to, the last data row when it started, the span of the cell it
// leaves, and whether the column correction is skipped (a row was just added).
struct TGridEditCycle::TAdvanceStep {
  int x, y;
  int lastRow;
  int span;
  TAdvanceDirection direction;
  bool skipCorrection = false;
};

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
  TAdvanceStep step{ACol, ARow, LastDataRow(), g.ShownSpanX(g.DisplToRealCol(ACol), ARow), nav->AdvanceDirection()};
  const bool across = step.direction == adLeftRight || step.direction == adLeftRightInRow;
  const bool stepped = Forward ? (across ? StepAdvanceAcross(step) : StepAdvanceDown(step)) : StepAdvanceBack(step);
  if (!stepped) return;
  if (Forward && !step.skipCorrection && !CorrectAdvanceColumn(step)) return;
  if (!LandAdvance(ACol, ARow, step, Force, AutoEdit, Forward, Edit)) return;
  if (Edit) EditAfterAdvance(ACol, ARow, step, AutoEdit);
}

// A row appended for the advance (when OnCanAddRow allows it); the advance goes to it.
bool TGridEditCycle::AddRowForAdvance(TAdvanceStep& S) {
  TQvStringGrid& g = grid_;
  bool canAdd = true;
  g.DoCanAddRow(canAdd);
  if (!canAdd) return false;
  g.AddRow();
  S.y = LastDataRow();
  if (g.OnAutoAddRow) g.OnAutoAddRow(&g, LastDataRow());
  return true;
}

bool TGridEditCycle::RowHasEditableCell(int ARow) {
  for (int c = 0; c < grid_.ColCount(); ++c)
    if (IsCellEditable(grid_.DisplToRealCol(c), ARow)) return true;
  return false;
}

// Forward, left to right: the next column, else the next row's first column (wrapping or
// appending a row at the end), or the same row's first column when the advance stays in its row.
bool TGridEditCycle::StepAdvanceAcross(TAdvanceStep& S) {
  TNavigation* nav = grid_.Navigation();
  if (S.x + S.span < LastEnterableCol(S.y)) {
    S.x += S.span + 1;
  } else if (S.direction == adLeftRightInRow) {
    if (!nav->AdvanceOnEnterLoop()) return false;
    S.x = GetFirstColumn();
  } else if (S.y == S.lastRow) {
    if (nav->AdvanceInsert()) {
      S.x = GetFirstColumn();
      if (!AddRowForAdvance(S)) return false;
      if (!RowHasEditableCell(S.y)) return false;
      S.skipCorrection = true;
    } else {
      if (!nav->AdvanceOnEnterLoop()) return false;
      S.y = grid_.FixedRows();
      S.x = GetFirstColumn();
    }
  } else {
    ++S.y;
    S.x = GetFirstColumn();
  }
  return true;
}

// Forward, top to bottom: the next row, else the top of the next column (appending a row, or a
// column at the last one, when the settings ask for it).
bool TGridEditCycle::StepAdvanceDown(TAdvanceStep& S) {
  TQvStringGrid& g = grid_;
  TNavigation* nav = g.Navigation();
  const int lastCol = g.ColCount() - g.FixedRightCols() - 1;
  if (S.y != S.lastRow) {
    ++S.y;
  } else if (S.direction == adTopBottomInCol) {
    if (nav->AdvanceInsert()) {
      if (!AddRowForAdvance(S)) return false;
    } else {
      if (!nav->AdvanceOnEnterLoop()) return false;
      S.y = g.FixedRows();
    }
  } else if (S.x == lastCol) {
    if (nav->AdvanceInsert()) {
      bool canAdd = true;
      g.DoCanAddCol(canAdd);
      if (!canAdd) return false;
      g.SetColCount(g.ColCount() + 1);
      S.x += S.span + 1;
      S.y = g.FixedRows();
      if (g.OnAutoInsertCol) g.OnAutoInsertCol(&g, g.ColCount() - g.FixedRightCols() - 1);
    } else {
      if (!nav->AdvanceOnEnterLoop()) return false;
      S.y = g.FixedRows();
      S.x = GetFirstColumn();
    }
    g.Invalidate();
  } else {
    S.y = g.FixedRows();
    S.x = S.x + 1 > g.ColCount() - 1 ? GetFirstColumn() : S.x + 1;
    g.Invalidate();
  }
  return true;
}

// Backward: the previous column or row, wrapping to the last one; the other directions do not go
// back.
bool TGridEditCycle::StepAdvanceBack(TAdvanceStep& S) {
  TQvStringGrid& g = grid_;
  const int lastCol = g.ColCount() - g.FixedRightCols() - 1;
  if (S.direction == adLeftRight) {
    if (S.x > GetFirstColumn()) {
      --S.x;
    } else {
      S.y = S.y > g.FixedRows() ? S.y - 1 : S.lastRow;
      S.x = lastCol;
    }
  } else if (S.direction == adTopBottom) {
    if (S.y > g.FixedRows()) {
      --S.y;
    } else {
      S.x = S.x > GetFirstColumn() ? S.x - 1 : lastCol;
      S.y = S.lastRow;
    }
  } else {
    return false;
  }
  return true;
}

// Forward, the column moves on past hidden columns; from the last enterable column the advance
// appends a row (from the last row) or loops to the first enterable column.
bool TGridEditCycle::CorrectAdvanceColumn(TAdvanceStep& S) {
  TNavigation* nav = grid_.Navigation();
  const int corrected = NextVisibleCol(S.x, S.direction == adLeftRight);
  if (corrected == S.x && LastEnterableCol(S.y) == advanceStart_.X) {
    if (nav->AdvanceInsert() && advanceStart_.Y == S.lastRow) {
      S.x = GetFirstColumn();
      if (!AddRowForAdvance(S)) return false;
      if (!RowHasEditableCell(S.y)) return false;
    } else if (nav->AdvanceOnEnterLoop()) {
      S.x = FirstEnterableCol(S.y);
    }
  } else {
    S.x = corrected;
  }
  return true;
}

// Moves to the cell found: an enterable cell through OnAutoAdvance and OnCellChanging (which may
// redirect or refuse), another one to the next editable cell or, skipping read-only cells, on by
// another advance. False when the advance ends here.
bool TGridEditCycle::LandAdvance(int ACol, int ARow, TAdvanceStep& S, bool Force, bool AutoEdit, bool Forward,
                                 bool Edit) {
  TQvStringGrid& g = grid_;
  TNavigation* nav = g.Navigation();
  if (Enterable(*this, g, S.x, S.y)) {
    bool allow = true;
    int newRow = S.y, newCol = S.x;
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
    S.x = newCol;
    S.y = newRow;
    return true;
  }
  if (!nav->AdvanceOnEnterLoop()) {
    TPoint cell{-1, -1};
    NextEditableCell(S.x, S.y, cell);
    if (cell.X < 0) return false;
    if (Enterable(*this, g, cell.X, cell.Y)) {
      S.x = cell.X;
      S.y = cell.Y;
    }
  }
  if (nav->AdvanceSkipReadOnlyCells() && !Enterable(*this, g, S.x, S.y)) {
    AdvanceAfterEnter(S.x, S.y, Force, AutoEdit, Forward, true, Edit);
    return false;
  }
  MoveToCell(S.x, S.y);
  g.SelectSingleCell(S.x, S.y);
  return true;
}

// At the new cell: a windowed in-cell control takes the focus; else the editor opens (with the
// auto-edit setting, or for a control cell, which is clicked); the disjunct row selection becomes
// the current row.
void TGridEditCycle::EditAfterAdvance(int ACol, int ARow, const TAdvanceStep& S, bool AutoEdit) {
  TQvStringGrid& g = grid_;
  TNavigation* nav = g.Navigation();
  const int x = S.x, y = S.y;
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
        SimulateCellClick(x, y, true);
        if (S.direction != adLeftRight) g.HideEditor();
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
    g.SetRowSelected(g.DisplToSelectionRow(g.Row()), true);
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
      CloseCellEditor();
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
    const int row = g.DataServices().FindPrefixInSortColumn(AnsiUpperCase(gotoPrefix_));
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
  TRect r = g.GetMergedCellRect(g.RealToDisplCol(base.X), base.Y);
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
