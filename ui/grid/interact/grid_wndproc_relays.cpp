// The editors' notices the grid's window procedure relays: a text editor's change written
// through to the cell (LiveEditUpdate), the combo editor's selection and text changes, close-up
// and drop-down as the grid's combo events, and a synchronised grid following the current row.
#include <string>
#include <utility>

#include "platform/gui/combobox.h"
#include "ui/grid/edit/combo_spin_wrappers.h"
#include "ui/grid/edit/editor_wrappers.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/edit/inplace_edit.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/interact/grid_interaction.h"
#include "ui/grid/string_grid.h"

namespace {

bool IsEditButtonKind(TEditorType T) {
  return T == edEditBtn || T == edNumericEditBtn || T == edFloatEditBtn || T == edMaskEditBtn;
}

}  // namespace

void TGridInteraction::EditChangeNotice(TMessage&) {
  if (!liveEditUpdate_ || !EditorActive()) return;
  const TEditorType kind = CurrentEditorType();
  std::string text;
  if (IsTextEditorType(kind)) {
    TQvInplaceEdit* editor = TextEditor();
    if (!editor) return;
    text = editor->Text();
  } else if (IsSpinEditorType(kind)) {
    if (!Editors().SpinMade()) return;
    text = Editors().GetSpinEditor()->Text();
  } else if (IsEditButtonKind(kind)) {
    if (!Editors().EditBtn()) return;
    text = Editors().EditBtn()->Text();
  } else {
    return;
  }
  // The editor does not draw while its cell takes the text.
  TControl* editor = ActiveEditorControl();
  if (editor) editor->Perform(WM_SETREDRAW, 0, 0);
  GridSetEditText(grid_.Col(), grid_.Row(), text);
  if (editor) editor->Perform(WM_SETREDRAW, 1, 0);
}

// A selection change in the combo box of the application's own editor (edCustom) is told as the
// grid's combo change: the chosen item and its text.
bool TGridInteraction::CustomComboReported(TMessage& Message) {
  if (HiWord(Message.WParam) != CBN_SELCHANGE || !EditorActive() || CurrentEditorType() != edCustom || !EditLink())
    return false;
  auto* combo = dynamic_cast<TComboBox*>(EditLink()->GetEditorControl());
  if (!combo || Message.LParam != static_cast<LPARAM>(combo->Handle())) return false;
  const int i = combo->ItemIndex();
  const std::string text = i >= 0 && i < combo->Items().Count() ? combo->Items().Strings(i) : std::string();
  if (grid_.OnComboChange) grid_.OnComboChange(&grid_, grid_.DisplToRealCol(grid_.Col()), grid_.Row(), i, text);
  return true;
}

bool TGridInteraction::ComboReported(TMessage& Message) {
  TGridCombo* combo = Editors().Combo();
  if (!combo || Message.LParam != static_cast<LPARAM>(combo->Handle()) || !EditorActive()) return false;
  TQvStringGrid& g = grid_;
  const unsigned code = HiWord(Message.WParam);
  const int realCol = g.DisplToRealCol(g.Col()), row = g.Row();
  if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
    const int i = combo->ItemIndex();
    const bool item = i >= 0 && i < combo->Items().Count();
    const std::string text = item ? combo->Items().Strings(i) : combo->Text();
    if (g.OnComboChange) {
      g.OnComboChange(&g, realCol, row, i, text);
      comboChangeReported_ = true;
    }
    if (g.OnComboObjectChange)
      g.OnComboObjectChange(&g, realCol, row, i, text, item ? combo->Items().Objects(i) : nullptr);
  }
  if (code == CBN_CLOSEUP) ComboClosedUp();
  if (code == CBN_DROPDOWN) {
    comboDropDownText_ = combo->Text();
    g.DoComboDropDown(row, realCol);
  }
  if (code == CBN_EDITCHANGE && !comboChangeReported_ && g.OnComboChange)
    g.OnComboChange(&g, realCol, row, -1, combo->Text());
  comboChangeReported_ = false;
  return true;
}

// The list closed: with DirectComboClose the chosen item is the value at once and the edit ends.
void TGridInteraction::ComboClosedUp() {
  TQvStringGrid& g = grid_;
  TGridCombo& combo = *Editors().Combo();
  const int realCol = g.DisplToRealCol(g.Col()), row = g.Row();
  TMouseActions& ma = *g.MouseActions();
  if (ma.DirectComboClose()) {
    const int i = combo.ItemIndex();
    const bool item = i >= 0 && i < combo.Items().Count();
    if (item) combo.SetText(combo.Items().Strings(i));
    if (g.OnComboChange && combo.Text() != comboDropDownText_) g.OnComboChange(&g, realCol, row, i, combo.Text());
    if (g.OnComboObjectChange)
      g.OnComboObjectChange(&g, realCol, row, i, combo.Text(), item ? combo.Items().Objects(i) : nullptr);
    SetCurrentEditorType(edComboList);
    if (EditorActive()) {
      const bool direct = ma.DirectEdit();
      ma.SetDirectEdit(false);
      CloseCellEditor();
      FocusGrid();
      ma.SetDirectEdit(direct);
    }
  }
  g.DoComboCloseUp(row, realCol);
}

void TGridInteraction::ComboNotice(TMessage& Message) {
  if (HiWord(Message.WParam) == EN_CHANGE) {
    EditChangeNotice(Message);
    return;
  }
  if (!CustomComboReported(Message) && !ComboReported(Message)) InheritedWndProc(Message);
}

void TGridInteraction::FollowSyncedRow(int RowBefore) {
  TSyncGrid& sync = *grid_.SyncGrid();
  TStringGrid* partner = sync.Grid();
  const int row = grid_.Row();
  if (row == RowBefore || !sync.SelectionRow() || !partner) return;
  // The cell selection usually told the partner already.
  if (partner->Row() == row || row >= partner->RowCount()) return;
  auto* qv = dynamic_cast<TQvStringGrid*>(partner);
  TNotifyEvent click;
  if (qv) click = std::exchange(qv->OnClick, nullptr);
  partner->SetRow(row);
  if (qv) qv->OnClick = std::move(click);
}
