// The hover buttons: a row of buttons in a borderless form of the grid's that follows the row under
// the mouse and acts on it.
#include <cmath>

#include "platform/gui/forms.h"
#include "ui/controls/edit_button.h"
#include "ui/grid/interact/grid_interaction.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/no_active_form.h"
#include "ui/grid/string_grid.h"

void TGridInteraction::MoveHoverButtons(int ACol, int ARow, int X, int Y) {
  THoverButtons& hb = *grid_.HoverButtons();
  TNoActiveForm* form = grid_.HoverButtonsForm();
  if (!hb.Enabled() || hb.Buttons().Count() == 0 || !form) return;
  if (ACol < 0 || ARow < 0) {
    form->Hide();
    return;
  }
  // With hrAll the buttons show on fixed rows and without focus too; otherwise they need a normal
  // row and a focused grid. This is only the proposal handed to DoHoverButtonsShow.
  bool show = hb.Rows() == hrAll || (ARow >= grid_.FixedRows() && grid_.Focused());
  grid_.DoHoverButtonsShow(X, Y, show);
  if (!show) {
    form->Hide();
    return;
  }
  grid_.HoverButtonRow = ARow;
  // Fixed rows and columns never become current here, and with row selection the column stays
  // where it is.
  if (grid_.HoverButtons()->MoveActiveRow()) {
    if (ARow != grid_.Row() && ARow >= grid_.FixedRows()) grid_.SetCurrentRow(ARow);
    if (!(grid_.Options() & goRowSelect) && ACol != grid_.Col() && ACol >= grid_.FixedCols()) grid_.SetCurrentCol(ACol);
  }
  // Must precede reading the form's width, which follows from the buttons built.
  BuildHoverButtons(*form);
  const double s = grid_.GetScaleFactor();
  const int height = static_cast<int>(std::nearbyint(22 * s));
  // Clamped to the existing columns: with five columns, 9 becomes 4 and -1 becomes 0.
  const int column = std::min(std::max(hb.Column(), 0), grid_.ColCount() - 1);
  const TRect cell = grid_.CellRect(column, ARow);
  const THoverButtonPosition pos = hb.Position();
  const int anchorX = pos == hbLeftFromColumnLeft || pos == hbRightFromColumnLeft ? cell.Left : cell.Right;
  const TPoint anchor = grid_.ClientToScreen(TPoint{anchorX, cell.Top});
  const int width = form->Width();
  // With the anchor at 200 and a width of 66 the form spans 134 to 200 if it ends there, otherwise
  // 200 to 266.
  const bool endsAtAnchor = pos == hbLeftFromColumnLeft || pos == hbLeftFromColumnRight;
  form->SetBounds(endsAtAnchor ? anchor.X - width : anchor.X, anchor.Y, width, height);
  form->Show();
}

void TGridInteraction::BuildHoverButtons(TNoActiveForm& Form) {
  THoverButtonsCollection& items = grid_.HoverButtons()->Buttons();
  // Buttons are rebuilt only after a change to the collection. Deleting a control takes it off the
  // form, so the loop always deletes the first until none is left.
  if (items.Updated || Form.ControlCount() != items.Count()) {
    while (Form.ControlCount() > 0) delete Form.Controls(0);
    items.Updated = false;
  }
  if (Form.ControlCount() > 0) return;
  const double s = grid_.GetScaleFactor();
  const int height = static_cast<int>(std::nearbyint(22 * s));
  int x = 0;
  for (int i = 0; i < items.Count(); ++i) {
    THoverButtonsCollectionItem* item = items.Items(i);
    auto* button = new TQsgSpeedButton(&Form);
    button->SetParent(&Form);
    button->SetImages(grid_.GridImages());
    button->SetImageIndex(item->ImageIndex());
    button->SetPicture(item->Picture());
    button->SetHint(item->Hint());
    button->SetShowHint(!item->Hint().empty());
    button->SetFlat(item->Flat());
    button->SetEnabled(item->Enabled());
    button->SetCaption(item->Caption());
    button->SetTag(i);
    // An item without a width gets a square button. At scale 1.5 that is 33 by 33, while a width
    // of 30 becomes 45.
    const int width = item->Width() > 0 ? static_cast<int>(std::nearbyint(item->Width() * s)) : height;
    button->SetBounds(x, 0, width, height);
    button->OnClick = [this, button](TObject*) { grid_.DoHoverButtonClick(button); };
    x += width;
  }
  // Only the size changes here; MoveHoverButtons places the form afterwards.
  Form.SetBounds(Form.Left(), Form.Top(), x, height);
}
