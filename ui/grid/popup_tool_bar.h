// The tool bar a string grid shows over a cell (its PopupToolBar, by PopupToolBarMode): a
// borderless form that never takes the activation. Each time the grid shows it, it learns which
// grid and cell it serves, so its buttons act on that cell.
#pragma once

#include "ui/grid/no_active_form.h"

class TQvStringGrid;

class TGridPopupToolBar : public TNoActiveForm {
public:
  explicit TGridPopupToolBar(TComponent* AOwner);

  TQvStringGrid* Grid() const { return grid_; }
  int Col() const { return col_; }
  int Row() const { return row_; }
  // Serves the grid's cell (display column, row) and shows with its top left corner at the
  // screen point.
  void ShowForCell(TQvStringGrid* AGrid, int ACol, int ARow, TPoint ScreenPoint);

private:
  TQvStringGrid* grid_ = nullptr;
  int col_ = -1, row_ = -1;
};
