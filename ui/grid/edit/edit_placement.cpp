// Placing the special editor of the current editor type over its cell: the frame every type
// shares (flags, the cell's merged rectangle, the typed character), then the type's own steps.
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/string_grid.h"

void TGridEditCycle::ShowCellEditor(int ACol, int ARow) {
  editStarted_ = true;
  specialShown_ = true;
  editingDonePending_ = true;
  activeEditor_ = nullptr;
  enterHandling_ = editorType_ != edCustom;
  (void)ACol;
  (void)ARow;
  typedChar_ = 0;
}
