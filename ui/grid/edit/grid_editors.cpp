// The special editors of a string grid.
#include "ui/grid/edit/grid_editors.h"

#include "ui/grid/string_grid.h"

TGridEditors::TGridEditors(TQvStringGrid& Grid) : grid_(Grid) {}

TGridEditors::~TGridEditors() = default;
