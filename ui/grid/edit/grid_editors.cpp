// The special editors of a string grid: those made with the grid, the spin edit, the date
// pickers and the rich-text editor (the drop-down editors: grid_editors_dropdown.cpp).
#include "ui/grid/edit/grid_editors.h"

#include "platform/base/datetime.h"
#include "ui/controls/date_texts.h"
#include "ui/grid/edit/combo_spin_wrappers.h"
#include "ui/grid/edit/date_wrappers.h"
#include "ui/grid/edit/editor_wrappers.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_rich_edit.h"
#include "ui/grid/string_grid.h"

namespace {

// Parented to the grid, hidden and disabled until an edit shows it.
template <class Editor>
Editor* MakeHidden(TQvStringGrid& Grid) {
  // The grid is passed as the owner, which is why TGridEditors keeps plain pointers and never
  // deletes them.
  auto* e = new Editor(&Grid);
  e->SetVisible(false);
  e->SetEnabled(false);
  e->SetParent(&Grid);
  return e;
}

// Button colour #1, hot #10, down #7, border #2 of the record.
template <class Buttoned>
void TakeMetroButtonColors(Buttoned& B, const TMetroColors& M) {
  // The numbers above count from one and the record from zero: hot #10 is M[9], down #7 is M[6].
  B.ButtonColor = M[0];
  B.ButtonColorHot = M[9];
  B.ButtonColorDown = M[6];
  B.ButtonBorderColor = M[1];
}

// The date picker: the button colours, border #1 and its metro look.
void TakeMetroPickerColors(TGridDatePicker& P, const TMetroColors& M) {
  TakeMetroButtonColors(P, M);
  P.SetBorderColor(M[0]);
  P.SetMetroLook(true);
}

}  // namespace

// Makes the nine editors that exist for the grid's whole life; the other pointers stay null until
// their getters run. No metro record is read here, so the edit button and the combo get those
// colours only through ApplyMetroColors.
TGridEditors::TGridEditors(TQvStringGrid& Grid) : grid_(Grid) {
  combo_ = MakeHidden<TGridCombo>(Grid);
  editBtn_ = MakeHidden<TGridEditBtn>(Grid);
  editBtn_->SetButtonCaption("...");
  editBtn_->SetBorderStyle(bsNone);
  editBtn_->SetIsWinXP(Grid.IsWinXP);
  unitEditBtn_ = MakeHidden<TGridUnitEditBtn>(Grid);
  unitEditBtn_->SetButtonCaption("...");
  unitEditBtn_->SetBorderStyle(bsNone);
  unitEditBtn_->OnUnitChanged = [&Grid](TObject*, const std::string& NewUnit) { Grid.DoUnitChanged(NewUnit); };
  uniEdit_ = MakeHidden<TGridUniEdit>(Grid);
  uniEdit_->SetBorderStyle(bsNone);
  uniMemo_ = MakeHidden<TGridUniMemo>(Grid);
  uniEditBtn_ = MakeHidden<TGridUniEditBtn>(Grid);
  uniEditBtn_->SetButtonCaption("...");
  uniEditBtn_->SetBorderStyle(bsNone);
  // The text is copied out, passed to the handler and written back, so a handler that takes it by
  // reference can replace what the editor holds. Without a handler the same text is set again. The
  // column passed is the real one, not the displayed one.
  uniEditBtn_->OnClickBtn = [this](TObject*) {
    std::u16string text = uniEditBtn_->Text();
    if (grid_.OnWideEllipsClick) grid_.OnWideEllipsClick(&grid_, grid_.DisplToRealCol(grid_.Col()), grid_.Row(), text);
    uniEditBtn_->SetText(text);
  };
  uniCombo_ = MakeHidden<TGridUniCombo>(Grid);
  checkBox_ = MakeHidden<TGridCheckBox>(Grid);
  button_ = MakeHidden<TGridButton>(Grid);
}

// Nothing is deleted here because the grid owns the editors; freeing them here as well would
// destroy them twice.
TGridEditors::~TGridEditors() = default;


void TGridEditors::ApplyMetroColors(const TMetroColors& M) {
  // Editors made later take the record when they are made.
  TakeMetroButtonColors(*editBtn_->Button(), M);
  TakeMetroButtonColors(*combo_, M);
  // The outer border takes the grid's own background colour, not one from the record, so it blends
  // into the cell.
  combo_->SetBorderColor(grid_.Color());
  combo_->SetFlat(true);
  if (spin_) TakeMetroButtonColors(*spin_->Button(), M);
  if (datePicker_) TakeMetroPickerColors(*datePicker_, M);
}

TGridSpin* TGridEditors::GetSpinEditor() {
  if (spin_) return spin_;
  spin_ = MakeHidden<TGridSpin>(grid_);
  spin_->SetBorderStyle(bsNone);
  spin_->SetIsWinXP(grid_.IsWinXP);
  // Covers a record that was already in use before the spin editor existed; ApplyMetroColors
  // covers later changes.
  if (grid_.MetroInUse()) TakeMetroButtonColors(*spin_->Button(), grid_.MetroColors());
  return spin_;
}

TGridDatePicker* TGridEditors::GetDatePickerEditor() {
  if (datePicker_) return datePicker_;
  datePicker_ = MakeHidden<TGridDatePicker>(grid_);
  if (grid_.MetroInUse()) TakeMetroPickerColors(*datePicker_, grid_.MetroColors());
  TQvStringGrid& g = grid_;
  TGridDatePicker* picker = datePicker_;
  // The kind is read at each change, not when the handler is set, so the one picker can serve time
  // and date cells: dtkTime gives text in the long time format, any other kind in the short date
  // format.
  picker->OnChange = [&g, picker](TObject*) {
    if (!g.OnEditChange) return;
    const double v = picker->DateTime();
    const std::string& format =
        picker->Kind() == dtkTime ? FormatSettings.LongTimeFormat : FormatSettings.ShortDateFormat;
    g.OnEditChange(&g, g.Col(), g.Row(), FormatDateValue(format, v));
  };
  picker->OnDropDown = [&g](TObject*) {
    // This event takes the row before the column, the reverse of OnEditChange above.
    if (g.OnDatePickerDropDown) g.OnDatePickerDropDown(&g, g.Row(), g.Col());
  };
  picker->OnCloseUp = [&g](TObject*) {
    if (g.OnDatePickerCloseUp) g.OnDatePickerCloseUp(&g, g.Row(), g.Col());
    // The handler has run by now. Without DirectDateClose the editor stays open after the calendar
    // closes.
    if (!g.MouseActions()->DirectDateClose()) return;
    g.CloseCellEditor();
    if (g.CanFocus()) g.SetFocus();
    // The edit is closed and the focus is back on the grid before Enter is handed over, so the
    // advance starts from a finished edit.
    if (g.Navigation()->AdvanceOnEnter()) {
      std::uint16_t key = VK_RETURN;
      g.EditorKeyHandback(key, 0);
    }
  };
  return datePicker_;
}

TQvRichEdit* TGridEditors::GetHiddenRichEdit() {
  // Makes nothing and is separate from richEdit_. The cast is unchecked, so the grid's converter
  // must really be a TQvRichEdit; null stays null.
  return static_cast<TQvRichEdit*>(grid_.RichCellEdit());
}

TQvRichEdit* TGridEditors::GetRichEditEditor() {
  if (richEdit_) return richEdit_;
  // MakeHidden is not used here: this editor is hidden but not disabled.
  richEdit_ = new TQvRichEdit(&grid_);
  richEdit_->SetVisible(false);
  richEdit_->SetParent(&grid_);
  richEdit_->CellEditor = true;
  TQvStringGrid& g = grid_;
  richEdit_->OnSelectionChange = [&g](TObject*) { g.DoRichEditSelectionChange(); };
  return richEdit_;
}
