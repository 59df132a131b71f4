// The editors of fixed cells and of the filter row: the header edit and combo the grid places over
// a fixed cell (ShowFixedCellEditor), and how they commit, validate and leave.
#include <algorithm>

#include "platform/base/strings.h"
#include "platform/gui/forms.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/string_grid.h"

namespace {

// Validates a fixed-cell editor's text through OnCellValidate; a refusal shows the invalid-entry
// balloon through Balloon (when a title or text is set and Balloon is given), makes the cell
// current where it may be, and answers false.
template <typename TEditor>
bool ValidateFixedCellText(TEditor& Editor, TQvStringGrid& Grid, int ACol, int ARow, std::string& Value,
                           bool BalloonWithTitleAlone) {
  bool valid = true;
  if (Grid.OnCellValidate) Grid.OnCellValidate(&Grid, ACol, ARow, Value, valid);
  if (valid) return true;
  const bool text = !Grid.InvalidEntryText.empty(), title = !Grid.InvalidEntryTitle.empty();
  if (text || (title && BalloonWithTitleAlone))
    Editor.ShowBalloonTip(Grid.InvalidEntryTitle, Grid.InvalidEntryText, static_cast<int>(Grid.InvalidEntryIcon));
  Grid.MoveColRow(ACol, ARow, true, true);
  if (Editor.CanFocus()) Editor.SetFocus();
  return false;
}

// Esc ends the edit without storing: the editor hides before the grid takes the focus back, so
// that leaving it commits nothing.
template <typename TEditor>
void CancelFixedCellEdit(TEditor& Editor, TQvStringGrid* Grid) {
  Editor.Hide();
  if (Grid && Grid->CanFocus()) Grid->SetFocus();
}

}  // namespace

// --- the header and filter-row edit

TGridTransEdit::TGridTransEdit(TComponent* AOwner) : TEdit(AOwner), grid_(dynamic_cast<TQvStringGrid*>(AOwner)) {}

bool TGridTransEdit::CommitEdit() {
  if (!grid_ || !Visible()) return true;
  std::string value = Text();
  if (!ValidateFixedCellText(*this, *grid_, col_, row_, value, true)) return false;
  if (grid_->OnEditingDone) grid_->OnEditingDone(grid_);
  const int real = grid_->DisplToRealCol(col_);
  grid_->SetCells(real, row_, value);
  if (filterRow_) {
    Hide();
    grid_->ApplyFilterEdit(real, ftNone);
  } else if (grid_->OnEditCellDone) {
    grid_->OnEditCellDone(this, col_, row_);
  }
  Hide();
  return true;
}

void TGridTransEdit::DoExit() {
  TEdit::DoExit();
  CommitEdit();
}

void TGridTransEdit::KeyPress(char& Key) {
  if (Key == 27) {
    Key = 0;
    CancelFixedCellEdit(*this, grid_);
    return;
  }
  if (Key != '\r') {
    TEdit::KeyPress(Key);
    return;
  }
  Key = 0;
  if (CommitEdit() && grid_ && grid_->CanFocus()) grid_->SetFocus();
}

// --- the header combo

TGridTransCombo::TGridTransCombo(TComponent* AOwner)
    : TComboBox(AOwner), grid_(dynamic_cast<TQvStringGrid*>(AOwner)) {}

// Commits only while it shows: a hidden combo holds nothing to store.
bool TGridTransCombo::CommitEdit() {
  if (!grid_ || !Visible()) return true;
  std::string value = Text();
  if (!ValidateFixedCellText(*this, *grid_, col_, row_, value, Style() != csDropDownList)) return false;
  if (grid_->OnEditingDone) grid_->OnEditingDone(grid_);
  grid_->SetCells(grid_->DisplToRealCol(col_), row_, value);
  Hide();
  return true;
}

void TGridTransCombo::DoExit() {
  TComboBox::DoExit();
  CommitEdit();
}

void TGridTransCombo::KeyPress(char& Key) {
  if (Key == 27) {
    Key = 0;
    CancelFixedCellEdit(*this, grid_);
    return;
  }
  if (Key != '\r') {
    TComboBox::KeyPress(Key);
    return;
  }
  Key = 0;
  if (CommitEdit() && grid_ && grid_->CanFocus()) grid_->SetFocus();
}

void TGridTransCombo::AdjustDropDownWidth() {
  int width = Width();
  const bool scrolls = Items().Count() > DropDownCount();
  if (!grid_) return;
  TCanvas& canvas = grid_->Canvas();
  for (int i = 0; i < Items().Count(); ++i) {
    const int item = canvas.TextWidth(Items().Strings(i));
    if (scrolls && item > width - 25) width = item + 25;
    if (!scrolls && item > width - 5) width = item + 8;
  }
  SetDroppedWidth(width);
}

// --- placing them over a fixed cell

void TQvStringGrid::ShowFixedCellEditor(int ACol, int ARow, bool AsFilterEdit) {
  EndFilterEdit();
  if (ACol == 0 && mouseActions_->HotmailRowSelect()) return;
  bool canEdit = true;
  DoCanEditCell(ACol, ARow, canEdit);
  if (!canEdit || !filterRowEdit_ || !filterRowCombo_) return;
  fixedEditCell_ = {ACol, ARow};
  TGridFixedCellEditor kind = ACol == 0 ? mouseActions_->FixedColsEditor() : mouseActions_->FixedRowsEditor();
  TStringList values;
  values.Assign(&mouseActions_->FixedComboValues());
  DoFixedEdit(ACol, ARow, kind, &values);
  TListBoxStrings& items = filterRowCombo_->Items();
  items.Clear();
  for (int i = 0; i < values.Count(); ++i) items.Add(values.Get(i));
  TRect r = GetMergedCellRect(ACol, ARow);
  r = TRect{r.Left + 1, r.Top + 1 + 2, r.Right - 1, r.Bottom - 1};
  if (AsFilterEdit) {
    r.Left += 19;
    kind = fceEdit;
    filterRowEdit_->SetColor(FilterEdit()->Color());
  }
  if (kind == fceEdit)
    ShowHeaderEdit(r, ACol, ARow, AsFilterEdit);
  else
    ShowHeaderCombo(r, ACol, ARow, kind);
}

void TQvStringGrid::ShowHeaderCombo(const TRect& R, int ACol, int ARow, TGridFixedCellEditor Kind) {
  TGridTransCombo& combo = *filterRowCombo_;
  combo.SetBounds(R.Left - 1, R.Top - 1, R.Right - R.Left + 1, R.Bottom - R.Top);
  combo.SetStyle(Kind == fceComboEdit ? csDropDown : csDropDownList);
  combo.SetDropDownCount(ControlLook()->DropDownCount());
  combo.OnChange = nullptr;
  const std::string text = GetCells(DisplToRealCol(ACol), ARow);
  if (Kind == fceComboList)
    combo.SetItemIndex(combo.Items().IndexOf(text));
  else
    combo.SetText(text);
  combo.OnChange = [this, &combo](TObject*) { FixedComboChange(combo); };
  if (Navigation()->AutoComboDropSize()) combo.AdjustDropDownWidth();
  combo.SetCell(ACol, ARow);
  combo.Show();
  if (combo.CanFocus()) combo.SetFocus();
}

void TQvStringGrid::ShowHeaderEdit(const TRect& R, int ACol, int ARow, bool AsFilterEdit) {
  TGridTransEdit& edit = *filterRowEdit_;
  edit.SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
  edit.OnChange = nullptr;
  edit.SetText(GetCells(DisplToRealCol(ACol), ARow));
  edit.OnChange = [this, &edit](TObject*) { FixedEditChange(edit); };
  edit.SetCell(ACol, ARow);
  edit.SetFilterRow(AsFilterEdit);
  edit.Show();
  if (edit.CanFocus()) edit.SetFocus();
}
