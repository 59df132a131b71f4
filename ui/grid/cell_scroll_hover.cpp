// The mouse over the cells: the cell scroll bar laid over the scroll-bar cell the mouse is on
// (the user's moves of it handed back to the grid as the bar's scroll messages), the pop-up tool
// bar shown over a cell or hidden, and the balloon told which cell the mouse rests on.
#include "platform/gui/cursor_pos.h"
#include "platform/gui/grid/grids.h"
#include "platform/gui/scrollbar.h"
#include "ui/grid/popup_tool_bar.h"
#include "ui/grid/string_grid.h"

void TQvStringGrid::MouseMove(TShiftState Shift, int X, int Y) {
  TBaseGrid::MouseMove(Shift, X, Y);
  int col = -1, row = -1;
  MouseToCell(X, Y, col, row);
  PopupToolBarMouseMove(col, row);
  if (balloonWindow_) BalloonMouseMove(X, Y, col, row);
  if (!cellHoverBar_) return;  // none at design time
  if (col < 0 || row < 0) {
    HideCellScrollBar();
    return;
  }
  const TPoint base = GetBaseCell(DisplToRealCol(col), row);
  if (!IsScrollBarCell(base.X, base.Y)) {
    if (CellScrollBar()) HideCellScrollBar();
    return;
  }
  const TCellScrollBar* shown = CellScrollBar();
  if (shown && shown->Col == base.X && shown->Row == base.Y && cellHoverBar_->Visible()) return;
  int page = 0, limit = 0;
  GetCellScrollBarRange(base.X, base.Y, page, limit);
  // A cell without a range of its own scrolls over 0..100, as it is painted.
  const bool ranged = limit > page;
  ShowCellScrollBar(base.X, base.Y, 0, ranged ? limit : 100, GetCellScrollBarPosition(base.X, base.Y));
  if (ranged) cellHoverBar_->SetPageSize(page);
}

void TQvStringGrid::CellHoverBarScroll(TScrollCode Code, int& Pos) {
  const TCellScrollBar* bar = CellScrollBar();
  if (!bar) return;
  int code = SB_ENDSCROLL;
  switch (Code) {
    case scLineUp: code = SB_LINEUP; break;
    case scLineDown: code = SB_LINEDOWN; break;
    case scPageUp: code = SB_PAGEUP; break;
    case scPageDown: code = SB_PAGEDOWN; break;
    case scTrack: code = SB_THUMBTRACK; break;
    case scPosition: code = SB_THUMBPOSITION; break;
    case scTop: code = SB_TOP; break;
    case scBottom: code = SB_BOTTOM; break;
    case scEndScroll: code = SB_ENDSCROLL; break;
  }
  Perform(WM_VSCROLL, MakeScrollWParam(code, Pos), CellScrollBarSource());
  if (const TCellScrollBar* after = CellScrollBar()) Pos = after->Position;
}

void TQvStringGrid::PopupToolBarMouseMove(int ACol, int ARow) {
  auto* bar = dynamic_cast<TGridPopupToolBar*>(popupToolBar_);
  if (!bar || PopupToolBarMode == tbNone || HasState(csDesigning)) return;
  const bool onCell = ACol >= 0 && ARow >= 0;
  bool show = false, hide = false;
  if (PopupToolBarMode == tbActiveCell) {
    const bool current = ACol == Col() && ARow == Row();
    show = current && !bar->Visible();
    hide = !current && bar->Visible();
  } else if (ACol != toolBarCell_.X || ARow != toolBarCell_.Y) {
    const bool fixed = ACol < FixedCols() || ARow < FixedRows();
    show = !bar->Visible() && onCell && !(PopupToolBarMode == tbHoverNormalCell && fixed);
    hide = bar->Visible();
  }
  if (hide) bar->Hide();
  if (!show) return;
  toolBarCell_ = {ACol, ARow};
  const TRect r = CellRect(ACol, ARow);
  bar->ShowForCell(this, ACol, ARow, ClientToScreen({r.Left, r.Top - 44}));
}

void TQvStringGrid::PopupToolBarMouseLeave() {
  auto* bar = dynamic_cast<TGridPopupToolBar*>(popupToolBar_);
  if (!bar || !bar->Visible() || EditorActive()) return;
  const TPoint p = GetCursorPos();
  const TPoint origin = bar->ClientToScreen({0, 0});
  const bool inside = p.X >= origin.X && p.X < origin.X + bar->Width() && p.Y >= origin.Y &&
                      p.Y < origin.Y + bar->Height();
  if (!inside) bar->Hide();
}
