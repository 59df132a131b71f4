// Placing the special editor of the current editor type over its cell: the frame every type
// shares (flags, the cell's merged rectangle, the typed character), then the type's own steps.
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/edit/placement_dropdown.h"
#include "ui/grid/string_grid.h"

void TGridEditCycle::ShowCellEditor(int ACol, int ARow) {
  editStarted_ = true;
  specialShown_ = true;
  editingDonePending_ = true;
  activeEditor_ = nullptr;
  enterHandling_ = editorType_ != edCustom;
  if (IsDropDownEditorType(editorType_)) {
    editorActive_ = true;
    const int real = grid_.DisplToRealCol(ACol);
    const TRect r = grid_.GetMergedCellRect(real, ARow);
    TDropDownCell cell;
    cell.Col = ACol;
    cell.RealCol = real;
    cell.Row = ARow;
    cell.Left = r.Left;
    cell.Top = r.Top;
    cell.Width = r.Right - r.Left - 1;
    cell.Height = r.Bottom - r.Top - 1;
    cell.Color = grid_.GetCellColor(real, ARow) != clNone ? grid_.GetCellColor(real, ARow) : grid_.Color();
    cell.EditText = grid_.GetCurrentCellText();
    cell.TypedChar = typedChar_;
    activeEditor_ = ShowDropDownCellEditor(*editors_, editorType_, cell);
  }
  typedChar_ = 0;
}
