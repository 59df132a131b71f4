// The string grid's text editor: the current column and row grow with the typed text (size
// while typing).
#include <algorithm>

#include "ui/core/text_utils.h"
#include "ui/grid/edit/inplace_edit.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

void TQvInplaceEdit::SizeColumnToText() {
  // The grid measures the column with this editor's text for its cell; the column only grows.
  TQvStringGrid& g = Grid();
  g.AutoSizeColToContent(g.Col(), true);
}

void TQvInplaceEdit::SizeRowToLines(int Lines) {
  TQvStringGrid& g = Grid();
  const int row = g.Row();
  // The row keeps room for its tallest other shown cell, each read at its real column.
  Lines = std::max(1, Lines);
  for (int c = 0; c < g.ColCount(); ++c)
    if (c != g.Col()) Lines = std::max(Lines, CountLines(g.Cells(g.DisplToRealCol(c), row), true));
  TColumnSize* sizes = g.ColumnSize();
  const bool synch = sizes->SynchWithGrid();
  sizes->SetSynchWithGrid(false);
  // The cell's text margins come on top of the lines.
  g.SizeRowToLines(row, Lines, g.GetTextMarginHeight());
  if (g.RowHeights(row) < g.DefaultRowHeight()) g.SetRowHeights(row, g.DefaultRowHeight());
  sizes->SetSynchWithGrid(synch);
  if (g.OnEndRowSize) g.OnEndRowSize(&g, row);
}

void TQvInplaceEdit::WMKeyUp() {
  TQvStringGrid& g = Grid();
  const int caret = SelStart();
  if (caret > 0) g.EditorCaretHook(Text(), PosFromChar(caret - 1), caret);
  g.EditorFormulaHook(!Text().empty() && Text()[0] == '=');
}
