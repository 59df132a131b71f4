// The grid's side of a drag that starts in it: the last drop effect, and the header image that
// follows the cursor while a column is dragged.
#include "platform/gui/cursor_pos.h"
#include "platform/gui/qt/ole_drag_drop.h"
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
  // The grid makes no drag image of its cells: the header button follows the cursor, its
  // bottom left corner at the cursor.
  THeaderDragButton* button = grid->HeaderDragButton();
  if (!button || !button->Visible()) return;
  const TPoint at = GetCursorPos();
  button->SetBounds(at.X, at.Y - button->Height(), button->Width(), button->Height());
}

void TGridDropSource::DragDropStop() { TQSGDropSource::DragDropStop(); }
