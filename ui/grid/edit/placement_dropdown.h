// Shows the drop-down editor of a drop-down editor type over the cell being edited: the
// drop-down takes the grid's header and footer looks and style, the cell's place, colour and
// value, the focus and the key that started the edit.
#pragma once

#include <string>

#include "platform/gui/controls.h"
#include "ui/grid/grid_types.h"

class TGridEditors;

// What the editor placement worked out for the cell.
struct TDropDownCell {
  int Col = 0;      // display column
  int RealCol = 0;  // its real column
  int Row = 0;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  TColor Color = clWindow;
  std::string EditText;
  char TypedChar = 0;
};

bool IsDropDownEditorType(TEditorType Type);
// The place of a drop-down type among the grid's drop-down editors (TGridEditors::DropDownMade),
// -1 for any other type.
int DropDownKindIndex(TEditorType Type);
// The drop-down editor shown (the active editor control), or null when Type is no drop-down
// type. The caller sets the editor-active flag first.
TWinControl* ShowDropDownCellEditor(TGridEditors& Editors, TEditorType Type, const TDropDownCell& Cell);

// The commit of a drop-down editor (real column): its value goes into the cell (a colour cell
// takes the colour, an image cell the image index) and the drop-down closes; false when Type is
// no drop-down type. RestoreText: the cell's text before the edit.
bool CommitDropDownEditor(TGridEditors& Editors, TEditorType Type, int ARealCol, int ARow,
                          const std::string& RestoreText);
