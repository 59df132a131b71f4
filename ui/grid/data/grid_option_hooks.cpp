// Small hooks of the grid that its data features answer: the thin scroll bars of the Metro
// scroll type and the hiding of the hover-buttons form.
#include "platform/gui/forms.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/no_active_form.h"
#include "ui/grid/string_grid.h"

void TGridDataFeatures::CreateMetroScrollBars() { g_.MakeMetroScrollControls(); }

void TGridDataFeatures::HideHoverButtonsForm() {
  if (TNoActiveForm* form = g_.HoverButtonsForm()) form->Hide();
}
