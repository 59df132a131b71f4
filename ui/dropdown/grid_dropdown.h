// The grid drop-down: a multi-column drop-down whose pop-up holds a string grid.
#pragma once

#include "ui/dropdown/multicolumn_dropdown.h"

class TQvStringGrid;
namespace grid_dropdown {
class TQvColGrid;
}

class TCustomQvGridDropDown : public TQvMultiColumnDropDown {
public:
  using TQvMultiColumnDropDown::TQvMultiColumnDropDown;
  // The grid shown in the pop-up; none until the grid drop-down's work makes it.
  virtual grid_dropdown::TQvColGrid* GetGrid() const { return nullptr; }
  // The same grid as the string grid it derives from (null while there is none).
  virtual TQvStringGrid* GetStringGrid() const { return nullptr; }
  bool FixedRowAlways = false;
};
