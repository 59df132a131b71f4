// The control-level mouse-down step (both buttons): range select and edit, the fixed drop-down
// button with its menu, the cell-changing check of a press beyond the counts, the header and
// filter-row editors a click opens, and the synchronised grid. The filter part of the mouse-up
// step: the filter-type menu and the filter drop-down buttons.
#include <cmath>

#include "platform/gui/menus.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/drop_lists.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interact/grid_interaction.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"

namespace {

// All four edges are excluded: a point on the border itself counts as outside, so an empty
// rectangle contains nothing.
bool Inside(const TRect& R, int X, int Y) { return X > R.Left && X < R.Right && Y > R.Top && Y < R.Bottom; }

TRect Shrunk(const TRect& R, int By) { return TRect{R.Left + By, R.Top + By, R.Right - By, R.Bottom - By}; }

}  // namespace

// The base cell of a merged area is looked up by real column, while the rectangle is asked for by
// display column, hence the conversion there and back. Any cell of a merged area yields the
// rectangle of the whole area.
TRect TGridInteraction::MouseDownCellRect(int ACol, int ARow) const {
  const TPoint base = grid_.GetBaseCell(grid_.DisplToRealCol(ACol), ARow);
  return grid_.GetMergedCellRect(grid_.RealToDisplCol(base.X), base.Y);
}

void TGridInteraction::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (grid_.ComponentState() & csDesigning) {
    BaseMouseDown(Button, Shift, X, Y);
    return;
  }
  TFixedPress f{Button, Shift, X, Y};
  // Forgotten at each press, so that MouseUpFilters opens the filter-type menu only if this very
  // press hit the icon.
  filterTypeColumn_ = -1;
  grid_.MouseToCell(X, Y, f.Col, f.Row);
  mouseDownCell_ = TPoint{f.Col, f.Row};
  // Outside the cells Rect stays empty; the steps that read it run only under this same test.
  if (f.Col >= 0 && f.Row >= 0) f.Rect = MouseDownCellRect(f.Col, f.Row);
  if (MouseDownRangeEdit(f)) return;
  if (f.Col >= 0 && f.Row >= 0 && MouseDownFixedDropDown(f)) return;
  MouseDownCellChanging(f);
  BaseMouseDown(Button, Shift, X, Y);
  if ((Shift & ssShift) && grid_.SelectionRectangle) grid_.InvalidateSelectionArea(grid_.Selection());
  if (f.Col >= 0 && f.Row >= 0 && MouseDownFixedEditors(f)) return;
  MouseDownSyncGrid();
}

// The destructor of Clear lowers inBaseMouseDown_ however the base step is left, by an exception
// too.
void TGridInteraction::BaseMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  inBaseMouseDown_ = true;
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{inBaseMouseDown_};
  if (Button == mbRight)
    TGridEditCycle::RightButtonDown(Shift, X, Y);
  else
    InheritedMouseDown(Button, Shift, X, Y);
}

// Switches goEditing by the kind of press: a press on the current cell turns it on and opens the
// editor, a Shift press on another cell turns it off before the base step sees the press. True
// means the base step has already run, so MouseDown must not run it again.
bool TGridInteraction::MouseDownRangeEdit(const TFixedPress& F) {
  TMouseActions& ma = *grid_.MouseActions();
  if (F.Button != mbLeft || !ma.RangeSelectAndEdit() || ma.EditOnDblClickOnly()) return false;
  const bool editing = (grid_.Options() & goEditing) != 0;
  if (F.Col == grid_.Col() && F.Row == grid_.Row() && !editing &&
      IsCellEditable(grid_.DisplToRealCol(F.Col), F.Row)) {
    grid_.SetOptions(grid_.Options() | goEditing);
    BaseMouseDown(F.Button, F.Shift, F.X, F.Y);
    grid_.StartCellEdit();
    return true;
  }
  if ((F.Col != grid_.Col() || F.Row != grid_.Row()) && editing && (F.Shift & ssShift)) {
    grid_.SetOptions(grid_.Options() & ~goEditing);
    BaseMouseDown(F.Button, F.Shift, F.X, F.Y);
    return true;
  }
  return false;
}

bool TGridInteraction::MouseDownFixedDropDown(const TFixedPress& F) {
  const TRect& r = F.Rect;
  // With column sizing on, the last two pixels belong to the sizing border. For a cell whose Right
  // is 100 the button takes X from 85 to 97, without sizing up to 99.
  const int right = (grid_.Options() & goColSizing) ? r.Right - 2 : r.Right;
  if (F.X > r.Right - 16 && F.X < right && grid_.IsFixedHoverCell(F.Col, F.Row) &&
      grid_.ControlLook()->FixedDropDownButton()) {
    grid_.FixedDropDownPressed = true;
    bool canShow = true;
    // A handler that refuses only keeps the menu from opening; the press still counts as taken by
    // the button.
    if (grid_.OnCanShowFixedDropDown) grid_.OnCanShowFixedDropDown(&grid_, F.Col, canShow);
    if (canShow && (grid_.FixedDropDownMenu() || grid_.OnFixedDropDownClick)) PopFixedDropDown(F);
    return true;
  }
  if (grid_.ControlLook()->FixedGradientDownFrom() != clNone && grid_.FixedHoverPos.X >= 0 &&
      grid_.FixedHoverPos.Y == grid_.FixedRows() - 1)
    grid_.RepaintCell(grid_.FixedHoverPos.X, grid_.FixedHoverPos.Y);
  return false;
}

void TGridInteraction::PopFixedDropDown(const TFixedPress& F) {
  // Stays set while the handler and the menu run; afterwards the handler's answer in keep replaces
  // it, which is false when there is no handler.
  keepFixedHighlight_ = true;
  TPopupMenu* menu = grid_.FixedDropDownMenu();
  if (menu) menu->SetTag(F.Col);
  bool keep = false;
  if (grid_.OnFixedDropDownClick) grid_.OnFixedDropDownClick(&grid_, F.Col, F.Row, menu, keep);
  if (menu) {
    // Otherwise mouse moves could go on treating the press as the start of a range selection and
    // drop goEditing.
    rangeEditPress_ = false;
    // The pressed cell is made the hover cell and repainted around the Popup call, then released
    // and repainted again.
    grid_.FixedHoverPos = TPoint{F.Col, F.Row};
    grid_.RepaintCell(F.Col, F.Row);
    const TPoint at = grid_.ClientToScreen(TPoint{F.Rect.Right - 16, F.Rect.Bottom});
    menu->Popup(at.X, at.Y);
    grid_.FixedHoverPos = TPoint{-1, -1};
    grid_.RepaintCell(F.Col, F.Row);
  }
  keepFixedHighlight_ = keep;
}

void TGridInteraction::MouseDownCellChanging(const TFixedPress& F) {
  // Applies only when the current cell lies beyond the counts, for example Row 8 with RowCount 8,
  // whose last row is 7.
  const bool outside = grid_.Col() >= grid_.ColCount() || (grid_.Row() >= grid_.RowCount() && F.Col >= 0 && F.Row >= 0);
  if (!outside || !grid_.OnCellChanging) return;
  if (F.Button != mbLeft && !grid_.MouseActions()->SelectOnRightClick()) return;
  bool allow = true;
  DoCellChanging(F.Col, F.Row, allow);
  if (allow) grid_.SelectSingleCell(F.Col, F.Row);
}

bool TGridInteraction::MouseDownFixedEditors(const TFixedPress& F) {
  if (!(F.Col < grid_.FixedCols() || F.Row < grid_.FixedRows())) return false;
  TMouseActions& ma = *grid_.MouseActions();
  const TRect& r = F.Rect;
  const double s = grid_.GetScaleFactor();
  const int icon = static_cast<int>(std::nearbyint(16 * s));
  // A filter cell takes the press wherever it lands, so the fixed-cell edit settings below don't
  // apply to it.
  if (grid_.HasFilterEdit(F.Col, F.Row)) {
    // Only remembers the column; the menu itself opens on the release.
    if (F.X > r.Left && F.X < r.Left + icon && F.Y < r.Top + icon) filterTypeColumn_ = F.Col;
    TRect inner = Shrunk(r, 4);
    // Leaves room for the icon. At scale 1 a cell from 0 to 100 has its icon in X 1 to 15 and
    // opens the editor for X 23 to 95.
    inner.Left += static_cast<int>(std::nearbyint(18 * s));
    if (Inside(inner, F.X, F.Y)) grid_.ShowFixedCellEditor(F.Col, F.Row, true);
    return true;
  }
  const bool left = F.Button == mbLeft, right = F.Button == mbRight;
  const TGridFixedCellEdit rows = ma.FixedRowsEdit(), cols = ma.FixedColsEdit();
  if ((rows == fceLeftClick && left) || (rows == fceRightClick && right && F.Row < grid_.FixedRows())) {
    // With sizing on, a press within four pixels of the border opens no editor, as it may be meant
    // for the border; it ends the step all the same.
    if (!(grid_.Options() & goColSizing) || Inside(Shrunk(r, 4), F.X, F.Y))
      grid_.ShowFixedCellEditor(F.Col, F.Row, false);
    return true;
  }
  if ((cols == fceLeftClick && left) || (cols == fceRightClick && right && F.Col < grid_.FixedCols())) {
    if (!(grid_.Options() & goRowSizing) || Inside(Shrunk(r, 4), F.X, F.Y))
      grid_.ShowFixedCellEditor(F.Col, F.Row, false);
    return true;
  }
  return false;
}

void TGridInteraction::MouseDownSyncGrid() {
  TSyncGrid& sync = *grid_.SyncGrid();
  TStringGrid* other = sync.Grid();
  // syncing_ stops a second entry while the other grid reacts to its new current cell.
  if (!other || syncing_) return;
  syncing_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{syncing_};
  auto* qv = dynamic_cast<TQvStringGrid*>(other);
  if (sync.SelectionColumn()) {
    if (qv) {
      // The click handler is taken off during the move, so that following this grid does not look
      // like a click in the other one.
      TNotifyEvent click = qv->OnClick;
      qv->OnClick = nullptr;
      qv->SetCurrentCol(grid_.Col());
      qv->OnClick = click;
    } else {
      other->SetCol(grid_.Col());
    }
  }
  if (sync.SelectionRow()) {
    if (qv) {
      TNotifyEvent click = qv->OnClick;
      qv->OnClick = nullptr;
      qv->SetCurrentRow(grid_.Row());
      qv->OnClick = click;
    } else {
      other->SetRow(grid_.Row());
    }
  }
}

// ---- the filter part of the mouse-up step

bool TGridInteraction::MouseUpFilters(int ACol, int ARow, int X, int Y) {
  if (ACol < 0 || ARow < 0) return false;
  const TRect r = MouseDownCellRect(ACol, ARow);
  const bool sizing = grid_.GridState() == gsColSizing;
  const int icon = static_cast<int>(std::nearbyint(16 * grid_.GetScaleFactor()));
  // Press and release must both hit the icon of the same display column; filterTypeColumn_ comes
  // from MouseDownFixedEditors.
  if (grid_.HasFilterEdit(ACol, ARow) && !sizing && X > r.Left && X < r.Left + icon && Y < r.Top + icon &&
      filterTypeColumn_ == ACol) {
    PopFilterTypeMenu(ACol, r);
    return true;
  }
  const int real = grid_.DisplToRealCol(ACol);
  // The button sits in the top right corner, mirrored for right-to-left grids. In a cell from 0 to
  // 100 it takes X 82 to 96, mirrored 4 to 18.
  const bool zone = !grid_.UseRightToLeftAlignment() ? X > r.Right - 19 && X < r.Right - 3 && Y < r.Top + 19
                                                     : X > r.Left + 3 && X < r.Left + 19 && Y < r.Top + 19;
  // A click on the button of the column whose list is open falls to the else branch and closes it,
  // so the button works as a toggle.
  if (ARow == grid_.FilterDropDownRow && real != OpenFilterColumn() && !sizing && zone &&
      grid_.GetColumnFilterList(real, false, false)) {
    // Must come before Column is set, since closing resets it to -1.
    CloseFilterDropDown();
    (grid_.FilterDropDownCheck ? grid_.FilterCheckList()->Column : grid_.FilterList()->Column) = real;
    grid_.ShowFilterDropDown(ACol, ARow);
  } else {
    CloseFilterDropDown();
  }
  return false;
}

int TGridInteraction::OpenFilterColumn() const {
  if (grid_.FilterList() && grid_.FilterList()->Column >= 0) return grid_.FilterList()->Column;
  if (grid_.FilterCheckList() && grid_.FilterCheckList()->Column >= 0) return grid_.FilterCheckList()->Column;
  return -1;
}

void TGridInteraction::CloseFilterDropDown() {
  // Kept in a local because both Column fields are cleared below, after DoFilterClose has been
  // told which column closed.
  const int open = OpenFilterColumn();
  if (open < 0) return;
  grid_.FilterList()->Hide();
  grid_.FilterCheckList()->Hide();
  grid_.DoFilterClose(open);
  grid_.FilterList()->Column = -1;
  grid_.FilterCheckList()->Column = -1;
}

void TGridInteraction::PopFilterTypeMenu(int ACol, const TRect& R) {
  TStringList& names = grid_.FilterEdit()->TypeNames();
  // The menu is fetched once and reused; the tag, captions and visibility are renewed at each
  // opening to suit the column.
  if (!filterTypeMenu_) {
    filterTypeMenu_ = grid_.FilterKindMenu(grid_.DisplToRealCol(ACol));
  }
  filterTypeMenu_->SetTag(grid_.DisplToRealCol(ACol));
  // Stops at the shorter of the two lists, so surplus menu items keep their captions. The handler
  // gets the display column, the tag holds the real one.
  for (int i = 0; i < filterTypeMenu_->Items()->Count() && i < names.Count(); ++i) {
    TMenuItem* item = filterTypeMenu_->Items()->Items(i);
    item->SetCaption(names.Strings(i));
    item->SetImageIndex(i);
    bool show = true;
    if (grid_.OnShowFilterEdit) grid_.OnShowFilterEdit(&grid_, ACol, i, show);
    item->SetVisible(show);
  }
  const TPoint at = grid_.ClientToScreen(TPoint{R.Left, R.Bottom});
  filterTypeMenu_->Popup(at.X, at.Y);
  grid_.SetGridState(gsNormal);
}
