/*
 * Ties a rich-text editor to its string grid and routes the text's size requests into one handler.
 * For a converter the handler just records the size; for a cell editor it enlarges editor and row.
 */
#include "ui/grid/grid_rich_edit.h"

#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

namespace {
TQvStringGrid* GridOwner(TComponent* AOwner) {
  auto* grid = dynamic_cast<TQvStringGrid*>(AOwner);
  if (!grid) throw EQvGridError("The rich text editor belongs to a string grid");
  return grid;
}
}  // namespace

TQvRichEdit::TQvRichEdit(TComponent* AOwner) : TRichEdit(GridOwner(AOwner)), grid_(GridOwner(AOwner)) {
  OnResizeRequest = [this](TObject*, TRect& R) { SizeRequested(R); };
}

void TQvRichEdit::SizeRequested(const TRect& R) {
  const int w = R.Right - R.Left, h = R.Bottom - R.Top;
  if (!CellEditor) {
    reqWidth_ = w;
    reqHeight_ = h;
    return;
  }
  if (!grid_->SizeWhileTyping()->Height() || locked_) return;
  const int row = grid_->Row();
  const TRect cell = grid_->CellRect(grid_->Col(), row);
  // Rows grow and are not shrunk: text 30 high in a 20-pixel row gives an editor of 39 and a row
  // of 40.
  if (grid_->RowHeights(row) < h + 5 && cell.Top + h + 5 < grid_->Height()) {
    SetBounds(Left(), Top(), Width(), h + 9);
    grid_->SetRowHeights(row, h + 10);
    if (grid_->OnEndRowSize) grid_->OnEndRowSize(grid_, row);
  }
}
