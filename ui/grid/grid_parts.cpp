#include "ui/grid/grid_parts.h"

#include "ui/grid/base_grid.h"

TFloatingFooter::TFloatingFooter(TBaseGrid* AGrid) : TComponent(AGrid), grid_(AGrid) {}
