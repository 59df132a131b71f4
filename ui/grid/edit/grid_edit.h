// The string grid's in-place editing: the editor cycle (selecting a cell, showing the editor,
// committing and validating its value), the default text editor, the special editors and their
// placement, the keys, Enter and Tab navigation, focus. RegisterGridEditingWithGrid hands it to
// every string grid made afterwards; the program calls it once at start-up.
#pragma once

#include <memory>

#include "ui/grid/grid_editing.h"

class TGridEditors;

void RegisterGridEditingWithGrid();

class TGridEditCycle : public TGridEditing {
public:
  explicit TGridEditCycle(TQvStringGrid& Grid);
  ~TGridEditCycle() override;

  // The special editors the grid owns (grid_editors.h).
  TGridEditors& Editors() const { return *editors_; }

private:
  std::unique_ptr<TGridEditors> editors_;
};
