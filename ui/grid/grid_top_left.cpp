// What follows a move of the grid's visible area: the fixed background picture, the selection
// frame, an open editor that does not scroll along, the flat scroll bars, the footer, the in-cell
// controls, a synchronised grid, the focus frame and the current row with MoveRowOnScroll.
#include <algorithm>
#include <optional>

#include "ui/grid/grid_editing.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/scroll_control.h"
#include "ui/grid/string_grid.h"

std::optional<TGridRect> TQvStringGrid::FixedBackgroundCells(int DCol, int DRow) {
  TBackGround& bg = *BackGround();
  if (bg.Display() != bdFixed || bg.Bitmap().Empty()) return std::nullopt;
  TGridRect range{};
  MouseToCell(bg.Left(), bg.Top(), range.Left, range.Top);
  MouseToCell(bg.Left() + bg.Bitmap().Width(), bg.Top() + bg.Bitmap().Height(), range.Right, range.Bottom);
  if (range.Right < 0) range.Right = ColCount() - 1;
  if (range.Bottom < 0) range.Bottom = RowCount() - 1;
  range.Left += DCol;
  range.Right += DCol;
  range.Top += DRow;
  range.Bottom += DRow;
  return range;
}

void TQvStringGrid::TopLeftChanged() {
  const std::optional<TGridRect> coveredBefore =
      FixedBackgroundCells(prevLeftCol_ - LeftCol(), prevTopRow_ - TopRow());
  TBaseGrid::TopLeftChanged();
  const TGridRect sel = Selection();
  if (SelectionRectangle && sel.Top != sel.Bottom) Invalidate();
  RepaintBackgroundAfterScroll(coveredBefore);
  if (EditorActive() && !editing_->EditorScrollsAlong()) CloseCellEditor();
  SyncFlatHScroll();
  SyncFlatVScroll();
  RepaintFooterPanel();
  UpdateCellControls(false);
  prevLeftCol_ = LeftCol();
  prevTopRow_ = TopRow();
  if (HasState(csDesigning)) Invalidate();
  ScrollSyncGrid();
  if (FocusHelper()->Enabled() && EditorMode()) MoveFocusHelper();
  for (int bar : {SB_HORZ, SB_VERT})
    if (TScrollControl* control = MetroScrollControl(bar)) control->Invalidate();
  FollowScrollWithCurrentRow();
}

void TQvStringGrid::RepaintBackgroundAfterScroll(const std::optional<TGridRect>& CoveredBefore) {
  TBackGround& bg = *BackGround();
  const bool tiled = bg.Display() == bdTile && !bg.Bitmap().Empty();
  const bool gradient = (bg.Display() == bdGradientHorz || bg.Display() == bdGradientVert) && bg.ColorTo() != clNone;
  if (tiled || gradient) {
    Invalidate();
    return;
  }
  if (!CoveredBefore) return;
  RepaintCellRange(*CoveredBefore);
  if (const std::optional<TGridRect> now = FixedBackgroundCells(0, 0)) RepaintCellRange(*now);
}

void TQvStringGrid::ScrollSyncGrid() {
  TStringGrid* partner = SyncGrid()->Grid();
  if (!partner) return;
  if (SyncGrid()->ScrollVertical() && partner->TopRow() != TopRow()) partner->SetTopRow(TopRow());
  if (SyncGrid()->ScrollHorizontal() && partner->LeftCol() != LeftCol()) partner->SetLeftCol(LeftCol());
}

// Navigation.MoveRowOnScroll: a view moved down (or scrolled to its end) takes the current row to
// its last whole row, else to its top row.
void TQvStringGrid::FollowScrollWithCurrentRow() {
  if (!Navigation()->MoveRowOnScroll() || followingScroll_) return;
  followingScroll_ = true;
  const bool atEnd = TopRow() + VisibleRowCount() >= RowCount();
  if ((Row() >= TopRow() || atEnd) && TopRow() != TBaseGrid::FixedRows())
    SetCurrentRow(std::min(TopRow() + VisibleRowCount() - 1, RowCount() - 1));
  else
    SetCurrentRow(TopRow());
  followingScroll_ = false;
}
