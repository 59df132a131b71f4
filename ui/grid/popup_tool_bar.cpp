/*
 * Builds a small borderless form that does not take activation, and points it at a grid cell each
 * time it is shown.
 */
#include "ui/grid/popup_tool_bar.h"

#include "platform/gui/no_activate_window.h"
#include "ui/grid/string_grid.h"

TGridPopupToolBar::TGridPopupToolBar(TComponent* AOwner) : TNoActiveForm(AOwner) {
  SetBorderStyle(bsNone);
  MakeNoActivatePopup(this);  // the border style set the window's flags anew
  SetBounds(0, 0, 200, 30);
}

void TGridPopupToolBar::ShowForCell(TQvStringGrid* AGrid, int ACol, int ARow, TPoint ScreenPoint) {
  // The cell is stored before Show, so code that runs during showing already reads the new one.
  grid_ = AGrid;
  col_ = ACol;
  row_ = ARow;
  // Only the position changes; the size is kept.
  SetBounds(ScreenPoint.X, ScreenPoint.Y, Width(), Height());
  Show();
}
