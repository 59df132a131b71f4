// The string grid's text editor: the current column and row grow with the typed text (size
// while typing).
#include <algorithm>
#include <string>
#include <vector>

#include "ui/core/text_utils.h"
#include "ui/grid/edit/inplace_edit.h"
#include "ui/grid/grid_paint_state.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

namespace {

// The lines of a cell text ("\r\n" or "\n" separated).
std::vector<std::string> TextLines(const std::string& Text) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\r' || Text[i] == '\n') {
      if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += Text[i];
    }
  }
  return lines;
}

}  // namespace

void TQvInplaceEdit::SizeColumnToText() {
  TQvStringGrid& g = Grid();
  const int col = g.Col();
  TCanvas& canvas = g.Canvas();
  int widest = 0;
  for (const std::string& line : TextLines(Text())) widest = std::max(widest, canvas.TextWidth(line));
  // The cell's text margins on both sides and the editor's own left and right margins.
  const int width = widest + 2 * kTextOffset.X + 8;
  if (width > g.ColWidths(col)) g.SetColWidths(col, width);
}

void TQvInplaceEdit::SizeRowToLines(int Lines) {
  TQvStringGrid& g = Grid();
  const int row = g.Row();
  // The row keeps room for its tallest other cell.
  Lines = std::max(1, Lines);
  for (int c = 0; c < g.ColCount(); ++c)
    if (c != g.Col()) Lines = std::max(Lines, CountLines(g.Cells(c, row), true));
  TColumnSize* sizes = g.ColumnSize();
  const bool synch = sizes->SynchWithGrid();
  sizes->SetSynchWithGrid(false);
  TCanvas& canvas = g.Canvas();
  const int height = Lines * (canvas.TextHeight("gh") + 2) + 2 * kTextOffset.Y + kTextOffset.Y;
  g.SetRowHeights(row, std::max(height, g.DefaultRowHeight()));
  sizes->SetSynchWithGrid(synch);
  if (g.OnEndRowSize) g.OnEndRowSize(&g, row);
}

void TQvInplaceEdit::WMKeyUp() {
  TQvStringGrid& g = Grid();
  const int caret = SelStart();
  if (caret > 0) g.EditorCaretHook(Text(), PosFromChar(caret - 1), caret);
  g.EditorFormulaHook(!Text().empty() && Text()[0] == '=');
}
