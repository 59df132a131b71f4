// The editor cycle's life with its grid and its registration; the editors' looks.
#include "ui/grid/edit/grid_edit.h"

#include "ui/grid/edit/date_wrappers.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/string_grid.h"

// Registers a factory that makes a separate TGridEditCycle for the grid it is handed; the cycle
// builds its special editors on that same grid and forwards style and colour calls to them.
void RegisterGridEditingWithGrid() {
  RegisterGridEditing([](TQvStringGrid& Grid) -> std::unique_ptr<TGridEditing> {
    return std::make_unique<TGridEditCycle>(Grid);
  });
}

TGridEditCycle::TGridEditCycle(TQvStringGrid& Grid)
    : TGridEditing(Grid), editors_(std::make_unique<TGridEditors>(Grid)) {}

// Defaulted here rather than in the header, which only forward-declares TGridEditors: deleting
// editors_ through its unique_ptr needs the complete type.
TGridEditCycle::~TGridEditCycle() = default;

void TGridEditCycle::SetEditorsUIStyle(DERIRerur Style) { editors_->SetDropDownsUIStyle(Style); }
void TGridEditCycle::ApplyEditorsMetroColors(const TMetroColors& Colors) { editors_->ApplyMetroColors(Colors); }
TWinControl* TGridEditCycle::DatePickerControl() { return editors_->GetDatePickerEditor(); }
void TGridEditCycle::ApplyDropDownsMetroColors(const TMetroColors& Colors) {
  editors_->ApplyDropDownsMetroColors(Colors);
}
