// The grid's side of a drag that starts in it: the last drop effect, and the header image that
// follows the cursor while a column is dragged.
#include "platform/gui/cursor_pos.h"
#include "platform/gui/qt/ole_drag_drop.h"
#include "ui/grid/grid_editing.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/header_drag_button.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

void TGridDropSource::CurrentEffect(DWORD Effect) {
  if (Effect == DROPEFFECT_COPY || Effect == DROPEFFECT_MOVE) lastEffect_ = Effect;
}

void TGridDropSource::QueryDrag() {
  auto* grid = dynamic_cast<TQvStringGrid*>(grid_);
  if (!grid) return;
  const TPoint at = GetCursorPos();
  // The picture of the dragged cells follows the cursor a little below and right of it; without
  // one, the header button's bottom left corner is at the cursor.
  TGridEditing* editing = grid->Editing();
  if (grid->DragDropSettings()->ShowCells() && editing && editing->PlaceDragImage(TPoint{at.X + 4, at.Y + 4}))
    return;
  THeaderDragButton* button = grid->HeaderDragButton();
  if (!button || !button->Visible()) return;
  button->SetBounds(at.X, at.Y - button->Height(), button->Width(), button->Height());
}

void TGridDropSource::DragDropStop() {
  TQSGDropSource::DragDropStop();
  auto* grid = dynamic_cast<TQvStringGrid*>(grid_);
  if (grid && grid->DragDropSettings()->ShowCells() && grid->Editing()) grid->Editing()->FreeDragImage();
}
