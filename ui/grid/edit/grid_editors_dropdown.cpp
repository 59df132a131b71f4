// The drop-down editors and the date-time picker editor of a string grid, made on first use.
#include "ui/grid/edit/dropdown_wrappers.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/edit/placement_dropdown.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"

// Makes each drop-down editor when its getter is first called and keeps it in the dropDowns_ slot
// of its kind, so later calls return the same object. DropDown does the common work: it builds the
// editor hidden inside the grid and gives it the grid's present style and, if metro is in use, its
// colours. Getters with more to set up do so only on the call that filled the slot. Later style
// and colour changes reach the finished editors through the two loops at the end, which pass over
// empty slots. The date-time picker has its own field and takes no part in the slots.
template <class Wrapper>
Wrapper* TGridEditors::DropDown(int Index) {
  // The cast is unchecked: a slot must always be asked for with the same Wrapper type that filled
  // it.
  if (dropDowns_[Index]) return static_cast<Wrapper*>(dropDowns_[Index]);
  auto* d = new Wrapper(&grid_);
  d->SetVisible(false);
  d->SetParent(&grid_);
  d->SetComponentStyle(grid_.UIStyle);
  if (grid_.MetroInUse()) d->SetComponentColors(grid_.MetroColors());
  dropDowns_[Index] = d;
  return d;
}

TGridTrackbarDropDown* TGridEditors::GetTrackbarDropDownEditor() {
  // Must be read before DropDown runs; afterwards the slot is filled and the setup below would
  // never happen.
  const bool made = dropDowns_[DropDownKindIndex(edTrackbarDropDown)] != nullptr;
  auto* d = DropDown<TGridTrackbarDropDown>(DropDownKindIndex(edTrackbarDropDown));
  if (!made) d->SetEditorEnabled(true);
  return d;
}

TGridMemoDropDown* TGridEditors::GetMemoDropDownEditor() {
  const bool made = dropDowns_[DropDownKindIndex(edMemoDropDown)] != nullptr;
  auto* d = DropDown<TGridMemoDropDown>(DropDownKindIndex(edMemoDropDown));
  if (!made) {
    TQvStringGrid& g = grid_;
    // Each change in the memo goes straight into the grid's current edit text, without waiting for
    // the editor to close.
    d->OnChange = [&g, d](TObject*) { g.SetCurrentEditText(d->EditorText()); };
  }
  return d;
}

TGridCalculatorDropDown* TGridEditors::GetCalculatorDropDownEditor() {
  const bool made = dropDowns_[DropDownKindIndex(edCalculatorDropDown)] != nullptr;
  auto* d = DropDown<TGridCalculatorDropDown>(DropDownKindIndex(edCalculatorDropDown));
  if (!made) d->SetEditorEnabled(true);
  return d;
}

TGridTimepickerDropDown* TGridEditors::GetTimePickerDropDownEditor() {
  return DropDown<TGridTimepickerDropDown>(DropDownKindIndex(edTimePickerDropDown));
}

TGridDetailPickerDropDown* TGridEditors::GetDetailDropDownEditor() {
  return DropDown<TGridDetailPickerDropDown>(DropDownKindIndex(edDetailDropDown));
}

TGridGridDropDown* TGridEditors::GetGridDropDownEditor() {
  return DropDown<TGridGridDropDown>(DropDownKindIndex(edGridDropDown));
}

TGridColorDropDown* TGridEditors::GetColorDropDownEditor() {
  const bool made = dropDowns_[DropDownKindIndex(edColorPickerDropDown)] != nullptr;
  auto* d = DropDown<TGridColorDropDown>(DropDownKindIndex(edColorPickerDropDown));
  if (!made) {
    // Filled once, when the picker is made, so colours changed on it later are not touched by
    // another call of the getter.
    d->AddDefaultColors();
    TQvStringGrid& g = grid_;
    // Only a choice in the shown editor is reported: placing it on a cell's colour is none.
    d->OnSelect = [&g, d](TObject*) {
      if (d->Visible()) g.DoColorSelect(d->SelectedColor(), d->GetColorValueText());
    };
  }
  return d;
}

TGridImageDropDown* TGridEditors::GetImageDropDownEditor() {
  const bool made = dropDowns_[DropDownKindIndex(edImagePickerDropDown)] != nullptr;
  auto* d = DropDown<TGridImageDropDown>(DropDownKindIndex(edImagePickerDropDown));
  if (!made) {
    TQvStringGrid& g = grid_;
    d->OnSelect = [&g, d](TObject*) {
      // As with colours, a selection that changes while the picker is hidden is not reported. The
      // grid gets the item's index, not the image.
      if (d->Visible()) g.DoImageSelect(d->ItemIndex());
    };
  }
  return d;
}

TGridQvGridDropDown* TGridEditors::GetQvGridDropDownEditor() {
  return DropDown<TGridQvGridDropDown>(DropDownKindIndex(edQvGridDropDown));
}

TGridControlDropDown* TGridEditors::GetControlDropDownEditor() {
  return DropDown<TGridControlDropDown>(DropDownKindIndex(edControlDropDown));
}

// Unlike the slot editors this one is also disabled until an edit shows it, and it takes neither
// style nor colours here.
TGridDateTimePicker* TGridEditors::GetDateTimePickerEditor() {
  if (dateTimePicker_) return dateTimePicker_;
  dateTimePicker_ = new TGridDateTimePicker(&grid_);
  dateTimePicker_->SetVisible(false);
  dateTimePicker_->SetEnabled(false);
  dateTimePicker_->SetParent(&grid_);
  dateTimePicker_->SetAutoTab(true);
  TQvStringGrid& g = grid_;
  TGridDateTimePicker* picker = dateTimePicker_;
  picker->OnCloseUp = [&g](TObject*) {
    // Shares its event with the date picker but only reports: the edit stays open and no Enter is
    // handed back.
    if (g.OnDatePickerCloseUp) g.OnDatePickerCloseUp(&g, g.Row(), g.Col());
  };
  picker->OnChange = [&g, picker](TObject*) {
    // Passes the date-time value itself, where the date picker passes formatted text.
    if (g.OnDateTimeChange) g.OnDateTimeChange(&g, g.Col(), g.Row(), picker->GetDateTime());
  };
  return dateTimePicker_;
}

void TGridEditors::SetDropDownsUIStyle(DERIRerur Style) {
  // Seven of the ten kinds follow a style change. The track bar, the edQvGridDropDown grid and the
  // control drop-down keep the style they were made with.
  for (TEditorType kind : {edColorPickerDropDown, edImagePickerDropDown, edGridDropDown, edDetailDropDown,
                           edTimePickerDropDown, edCalculatorDropDown, edMemoDropDown})
    if (TQvCustomDropDown* d = dropDowns_[DropDownKindIndex(kind)]) d->SetComponentStyle(Style);
}

void TGridEditors::ApplyDropDownsMetroColors(const TMetroColors& Colors) {
  // Every kind but the control drop-down, which takes colours only when made. If just the memo
  // exists, one editor is coloured and eight empty slots are skipped.
  for (TEditorType kind : {edMemoDropDown, edTrackbarDropDown, edTimePickerDropDown, edCalculatorDropDown,
                           edQvGridDropDown, edDetailDropDown, edGridDropDown, edColorPickerDropDown,
                           edImagePickerDropDown})
    if (TQvCustomDropDown* d = dropDowns_[DropDownKindIndex(kind)]) d->SetComponentColors(Colors);
}
