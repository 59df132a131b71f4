// The mouse wheel over the grid: the parent is offered the turn first, Ctrl zooms, then the view
// scrolls (waScroll) or the current row moves (waMoveSelection) by WheelIncrement rows, or by the
// desktop's wheel lines when that is below 1. The control-level steps run when the window
// procedure lets a turn through to the engine.
#include <algorithm>
#include <cstdlib>

#include "platform/gui/controls.h"
#include "ui/grid/drop_lists.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interact/grid_interaction.h"
#include "ui/grid/search_panel.h"
#include "ui/grid/string_grid.h"

namespace {

// Offered to the parent before a turn scrolls an unfocused grid; a non-zero answer takes it.
constexpr UINT CM_WHEELOFFER = CM_BASE + 67;

}  // namespace

struct TGridInteraction::TWheelTurn {
  bool Down = false;  // toward the user
  int Increment = 1;
  int RowBefore = -1;
  TGridRect SelectionBefore{};
};

// Whether the turn is taken before the grid's own handling: outside the client area with
// WheelActive waMouseOver, or by the parent.
bool TGridInteraction::WheelOffered(TMessage& Message, bool) {
  TQvStringGrid& g = grid_;
  if (g.MouseActions()->WheelActive() == waMouseOver) {
    const TPoint p{static_cast<std::int16_t>(Message.LParam & 0xFFFF),
                   static_cast<std::int16_t>((Message.LParam >> 16) & 0xFFFF)};
    int bottom = g.ClientHeight();
    // A shown search footer ends the client area above it.
    if (TSearchPanel* footer = g.SearchPanel(); footer && footer->Visible()) bottom = footer->Top();
    if (p.X < 0 || p.Y < 0 || p.X >= g.ClientWidth() || p.Y >= bottom) return true;
  }
  if (TWinControl* parent = g.Parent(); parent && !g.Focused())
    return parent->Perform(CM_WHEELOFFER, Message.WParam, Message.LParam) != 0;
  return false;
}

void TGridInteraction::WMMouseWheel(TMessage& Message) {
  TQvStringGrid& g = grid_;
  const int rowBefore = g.Row();
  if (panning_ || g.HasState(csDesigning)) {
    InheritedWndProc(Message);
    FollowSyncedRow(rowBefore);
    return;
  }
  Message.Result = 1;
  g.HideCellScrollBar();
  const int delta = static_cast<std::int16_t>(HiWord(Message.WParam));
  // Fine-grained wheels send parts of a notch; the grid moves per whole notch.
  wheelRest_ += delta;
  const int notches = wheelRest_ / WHEEL_DELTA;
  wheelRest_ -= notches * WHEEL_DELTA;
  if (notches == 0 || WheelOffered(Message, notches < 0)) return;
  const bool down = notches < 0;
  if ((KeyboardShiftState() & ssCtrl) && g.IntelliZoom) {
    WheelZoom(down, std::abs(notches));
    return;
  }
  if (!g.EnableWheel) {
    InheritedWndProc(Message);
    FollowSyncedRow(rowBefore);
    return;
  }
  if (g.FixedRowAlways && g.RowCount() == 1) return;
  for (int i = 0; i < std::abs(notches); ++i) {
    TWheelTurn turn;
    turn.Down = down;
    turn.RowBefore = g.Row();
    turn.SelectionBefore = g.Selection();
    bool handled = false;
    const TMouseWheelUpDownEvent& event = down ? g.OnMouseWheelDown : g.OnMouseWheelUp;
    const TPoint pos{static_cast<std::int16_t>(Message.LParam & 0xFFFF),
                     static_cast<std::int16_t>((Message.LParam >> 16) & 0xFFFF)};
    if (event) event(&g, KeyboardShiftState(), pos, handled);
    if (handled) return;
    WheelMoveOrScroll(turn);
    WheelAfter(Message, turn);
  }
  FollowSyncedRow(rowBefore);
}

void TGridInteraction::WheelMoveOrScroll(TWheelTurn& T) {
  TQvStringGrid& g = grid_;
  TNavigation& nav = *g.Navigation();
  const bool moveRowOnScroll = nav.MoveRowOnScroll();
  nav.SetMoveRowOnScroll(false);
  const int increment = g.MouseActions()->WheelIncrement();
  T.Increment = increment >= 1 ? increment : std::max(1, g.WheelScrollLines());
  // A spin editor (or the application's editor) lets the grid take the turn.
  if (EditorActive() && (IsSpinEditorType(CurrentEditorType()) || CurrentEditorType() == edCustom)) FocusGrid();
  if (g.MouseActions()->WheelAction() == waScroll) {
    const int top = g.TopRow(), maxTop = g.RowCount() - g.VisibleRowCount();
    if (T.Down && top < maxTop) g.SetTopRow(std::min(top + T.Increment, maxTop));
    if (!T.Down && top > g.FixedRows()) g.SetTopRow(top - std::min(T.Increment, top - g.FixedRows()));
  } else {
    WheelMoveSelection(T);
  }
  nav.SetMoveRowOnScroll(moveRowOnScroll);
}

// The target row lies Increment shown rows away (rows of height 0 do not count), inside the data
// rows; a refused row is stepped past by the same distance in the turn's direction.
void TGridInteraction::WheelMoveSelection(TWheelTurn& T) {
  TQvStringGrid& g = grid_;
  const int first = g.FixedRows(), last = g.RowCount() - g.FixedFooters() - 1;
  if (last < first) return;
  const int step = T.Down ? 1 : -1;
  int target = g.Row();
  for (int n = 0; n < T.Increment; ++n) {
    int next = target + step;
    while (next >= first && next <= last && g.RowHeights(next) == 0) next += step;
    if (next < first || next > last) break;
    target = next;
  }
  target = std::clamp(target, first, last);
  int col = g.Col();
  if (col < g.FixedCols() || col >= g.ColCount()) col = std::clamp(col, g.FixedCols(), g.ColCount() - 1);
  const int left = g.LeftCol();
  const bool keepLeft = (g.Options() & goRowSelect) && g.Navigation()->KeepHorizScroll();
  if (keepLeft) g.BeginUpdate();
  if (g.MouseActions()->DisjunctRowSelect() && target != g.Row()) g.ClearRowSelection();
  g.MoveColRow(col, target, true, true);
  const int distance = std::max(1, std::abs(target - T.RowBefore));
  for (int r = target + step * distance; g.Row() != r && g.Row() == T.RowBefore && r >= first && r <= last;
       r += step * distance)
    g.MoveColRow(col, r, true, true);
  if (g.Row() == T.RowBefore && target != T.RowBefore) {
    // Still refused: the row halfway, and the view moves on by one row.
    const int half = T.RowBefore + (target - T.RowBefore) / 2;
    if (half != T.RowBefore) g.MoveColRow(col, half, true, true);
    const int top = g.TopRow();
    if (T.Down && top < g.RowCount() - g.VisibleRowCount()) g.SetTopRow(top + 1);
    else if (!T.Down && top > g.FixedRows()) g.SetTopRow(top - 1);
  }
  if (keepLeft) {
    if (g.LeftCol() != left) g.SetLeftCol(left);
    g.EndUpdate();
  }
}

void TGridInteraction::WheelAfter(TMessage&, const TWheelTurn& T) {
  const TGridRect now = grid_.Selection();
  const TGridRect& was = T.SelectionBefore;
  if (now.Left != was.Left || now.Top != was.Top || now.Right != was.Right || now.Bottom != was.Bottom)
    NotifySelectionChange();
}

void TGridInteraction::WheelZoom(bool Down, int Notches) {
  const int lines = std::max(1, grid_.WheelScrollLines());
  for (int i = 0; i < Notches; ++i) grid_.Zoom(Down ? -lines : lines);
  grid_.DoIntelliZoom();
}

bool TGridInteraction::MouseWheelStep(bool Down, TShiftState Shift, TPoint MousePos) {
  TQvStringGrid& g = grid_;
  // An open filter list, plain or with check boxes, keeps the turn from the grid.
  if ((g.FilterList() && g.FilterList()->Visible()) || (g.FilterCheckList() && g.FilterCheckList()->Visible()))
    return false;
  if (g.MouseActions()->WheelAction() == waScroll || !g.EnableWheel) {
    bool handled = false;
    const TMouseWheelUpDownEvent& event = Down ? g.OnMouseWheelDown : g.OnMouseWheelUp;
    if (event) event(&g, Shift, MousePos, handled);
    return handled;
  }
  TMouseActions& ma = *g.MouseActions();
  const bool direct = ma.DirectEdit();
  ma.SetDirectEdit(false);
  bool handled = true;
  if ((g.Options() & goRowSelect) && g.Navigation()->KeepHorizScroll()) {
    const int left = g.LeftCol();
    g.BeginUpdate();
    handled = InheritedMouseWheel(Down, Shift, MousePos);
    if (g.LeftCol() != left) g.SetLeftCol(left);
    g.EndUpdate();
  } else {
    const bool editing = EditorActive();
    if (editing && IsSpinEditorType(CurrentEditorType())) CloseCellEditor();
    const bool inside = g.Col() >= 0 && g.Row() >= 0 && g.Col() < g.ColCount() && g.Row() < g.RowCount();
    if (Down || inside) handled = InheritedMouseWheel(Down, Shift, MousePos);
    if (editing) FocusGrid();
  }
  ma.SetDirectEdit(direct);
  return handled;
}
