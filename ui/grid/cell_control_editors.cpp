// The editors of in-cell HTML controls: an edit (EDIT, PASSWORD, MASK) or a combo (COMBO) over the
// control's rectangle whose text, when the editor is left, becomes the control's VALUE.
#include <algorithm>

#include "platform/base/strings.h"
#include "ui/grid/drop_lists.h"
#include "ui/grid/string_grid.h"
#include "ui/html/control_tags.h"

namespace {

bool IsEditControl(const std::string& Type) { return Type == "EDIT" || Type == "PASSWORD" || Type == "MASK"; }

}  // namespace

// Prepares one of two reusable controls, the edit or the combo, for the given control and opens it
// over the rectangle. It stores nothing in the cell; DoneCellControlEditor does that when the
// editor loses the focus.
void TQvStringGrid::ShowCellControlEditor(const std::string& CellText, const std::string& CtrlType,
                                          const std::string& CtrlID, const std::string& CtrlValue,
                                          const TRect& CtrlRect, int ACol, int ARealCol, int ARow) {
  (void)ACol;
  if (!controlEdit_ || !controlCombo_) return;
  // Other control types leave here before any member changes, so the record of an editor already
  // open stays intact.
  if (!IsEditControl(CtrlType) && CtrlType != "COMBO") return;
  // The cell, ID and type are kept in members because OnExit later calls DoneCellControlEditor
  // without arguments.
  controlCell_ = TPoint{ARealCol, ARow};
  controlId_ = CtrlID;
  controlType_ = CtrlType;
  controlEditorOpen_ = true;
  const int maxLength = std::max(0, GetControlMaxLen(CellText, CtrlID));
  if (IsEditControl(CtrlType)) {
    TControlEdit& e = *controlEdit_;
    e.SetWidth(0);
    // One edit serves all three types, so password character and mask are set on each opening;
    // otherwise those of the previous control would carry over.
    e.SetPasswordChar(CtrlType == "PASSWORD" ? '*' : '\0');
    e.SetEditMask(CtrlType == "MASK" ? GetControlProp(CellText, CtrlID) : std::string());
    e.OnExit = [this](TObject*) { DoneCellControlEditor(); };
    e.SetText(CtrlValue);
    e.SetBorderStyle(bsNone);
    // A control 100 pixels wide gets an edit 96 wide, starting 1 pixel in from its left edge.
    e.SetBounds(CtrlRect.Left + 1, CtrlRect.Top + 8, CtrlRect.Right - CtrlRect.Left - 4, 14);
    e.SetMaxLength(maxLength);
    e.SetParent(this);
    e.SetEnabled(true);
    e.Show();
    e.BringToFront();
    if (e.CanFocus()) e.SetFocus();
    return;
  }
  TControlCombo& c = *controlCombo_;
  c.IsWinXP = IsWinXP;
  c.SetWidth(0);
  // These defaults, an editable combo with eight rows, hold when no OnControlComboList handler is
  // set.
  bool edit = true;
  int dropCount = 8;
  c.SetFlat(false);
  c.SetBounds(CtrlRect.Left - 1, CtrlRect.Top + 4, CtrlRect.Right - CtrlRect.Left, c.Height());
  c.OnChange = [this](TObject*) { CellControlComboSelect(); };
  c.SetParent(this);
  TStringList values;
  if (OnControlComboList) OnControlComboList(this, ARow, ARealCol, CtrlID, CtrlType, CtrlValue, &values, edit, dropCount);
  c.Items().Clear();
  for (int i = 0; i < values.Count(); ++i) c.Items().Add(values.Strings(i));
  c.SetStyle(edit ? csDropDown : csDropDownList);
  // A value missing from the list gives -1 and selects nothing; an editable combo still shows it
  // through SetText below.
  const int index = c.Items().IndexOf(CtrlValue);
  if (index >= 0) c.SetItemIndex(index);
  if (edit) c.SetText(CtrlValue);
  c.SetDropDownCount(dropCount);
  c.OnExit = [this](TObject*) { DoneCellControlEditor(); };
  // With items 16 pixels high and a drop count of 8 this gives 160.
  c.SetHeight(c.ItemHeight() * (dropCount + 2));
  c.SetMaxLength(maxLength);
  c.SetEnabled(true);
  c.Show();
  c.SetDroppedDown(true);
  if (c.CanFocus()) c.SetFocus();
}

void TQvStringGrid::DoneCellControlEditor() {
  if (!controlEditorOpen_) return;
  // Cleared before the editor is hidden, so an OnExit raised by hiding it returns at the check
  // above instead of storing the value twice.
  controlEditorOpen_ = false;
  const bool combo = controlType_ == "COMBO";
  const std::string value = combo ? controlCombo_->Text() : controlEdit_->Text();
  const TPoint cell = controlCell_;
  // The cell is kept by its real column, which lies beyond the shown columns when some are hidden.
  if (cell.X >= 0 && cell.X < GetAllColCount() && cell.Y >= 0 && cell.Y < RowCount()) {
    std::string text = GetCells(cell.X, cell.Y);
    // SetControlValue works on the local copy of the cell text, which goes back to the grid only
    // when it returns true.
    if (SetControlValue(text, controlId_, value)) SetCells(cell.X, cell.Y, text);
  }
  if (combo) {
    controlCombo_->SetDroppedDown(false);
    controlCombo_->Hide();
  } else {
    controlEdit_->Hide();
  }
  // Fires even when the cell is out of range or the value was not stored; the row is passed before
  // the column.
  if (OnControlEditDone) OnControlEditDone(this, cell.Y, cell.X, controlId_, controlType_, value);
  controlType_.clear();
}

// Only reports the choice to the handler; the cell is written later, in DoneCellControlEditor.
// Without a valid selection the handler gets the index as it is and an empty string.
void TQvStringGrid::CellControlComboSelect() {
  if (!OnControlComboSelect || !controlCombo_) return;
  const int index = controlCombo_->ItemIndex();
  const std::string item =
      index >= 0 && index < controlCombo_->Items().Count() ? controlCombo_->Items().Strings(index) : std::string();
  OnControlComboSelect(this, controlCell_.Y, controlCell_.X, index, controlId_, item);
}
