// The string grid's text editor: loading a cell, its looks and place, focus and the end of an
// edit, autocomplete. Keys, characters and the clipboard are in inplace_edit_keys.cpp.
#include "ui/grid/edit/inplace_edit.h"

#include "platform/base/strings.h"
#include "platform/base/sysutils.h"
#include "platform/gui/cursor_pos.h"
#include "platform/gui/forms.h"
#include "ui/core/text_utils.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/string_grid.h"
#include "ui/grid/string_grid_init.h"

TQvInplaceEdit::TQvInplaceEdit(TQvStringGrid* AGrid) : TInplaceEdit(AGrid), qvGrid_(AGrid) {
  SetAutoSelect(false);
  // Enter reaches the editor as a character; whether it makes a line break is decided there.
  SetWantReturns(true);
}

TGridEditCycle& TQvInplaceEdit::Cycle() const { return static_cast<TGridEditCycle&>(*qvGrid_->Editing()); }

TEditorType TQvInplaceEdit::EditorType() const { return Cycle().CurrentEditorType(); }

int TQvInplaceEdit::LengthLimit() const { return Grid().MaxEditLength(); }

void TQvInplaceEdit::SetLengthLimit(int Value) { SetMaxLength(Value > 0 ? Value : 0); }

void TQvInplaceEdit::SetVAlign(bool Value) {
  if (vAlign_ == Value) return;
  vAlign_ = Value;
  SetAlignment(Value ? taRightJustify : taLeftJustify);
}

void TQvInplaceEdit::UpdateContents() {
  loading_ = true;
  TInplaceEdit::UpdateContents();
  loading_ = false;
  SetWordWrap(Grid().WordWrap());
  SetPasswordChar(EditorType() == edPassword ? Grid().PasswordChar : '\0');
  SetLengthLimit(Grid().MaxEditLength());
  ApplyLooks();
  // The looks are applied once more when the editor's window has settled (as the cell's own
  // editor-property event may change them).
  PostMessage(Handle(), GridMessages().EditProp, 0, 0);
}

void TQvInplaceEdit::ApplyLooks() {
  TQvStringGrid& g = Grid();
  editCol_ = g.Col();
  editRealCol_ = g.DisplToRealCol(editCol_);
  editRow_ = g.Row();
  TColor color = clWindow;
  TFont font;
  GetEditorLooks(g, editCol_, editRow_, color, font);
  SetColor(color);
  Font().Assign(font);
}

void TQvInplaceEdit::Resize() {
  TInplaceEdit::Resize();
  PlaceEditor();
}

void TQvInplaceEdit::PlaceEditor() {
  if (placing_) return;
  focusedSinceShown_ = false;
  TQvStringGrid& g = Grid();
  const int col = g.Col(), row = g.Row();
  if (col < g.LeftCol() || col > g.LeftCol() + g.VisibleColCount() || row < g.TopRow() ||
      row > g.TopRow() + g.VisibleRowCount())
    return;
  const TPoint base = g.GetBaseCell(g.DisplToRealCol(col), row);
  TRect r = g.GetMergedCellRect(g.RealToDisplCol(base.X), base.Y);
  if (g.UseRightToLeftAlignment()) ++r.Left;
  const int line = g.GridLineWidth();
  const int f = line >= 2 ? line / 2 + 1 : 1;
  placing_ = true;
  SetBounds(r.Left, r.Top, r.Width() - f, r.Height() - f);
  placing_ = false;
  const int w = r.Width() - f, h = r.Height() - f;
  int top = 1;
  if (!wordWrap_) {
    const int textHeight = g.Canvas().TextHeight("gh");
    switch (g.VAlignment()) {
      case vtaCenter: top = (h - textHeight - 2) / 2; break;
      case vtaBottom: top = h - textHeight - 4; break;
      default: top = 1; break;
    }
  }
  SetFormatRect(TRect{3, top + 2, w - 4, h});
  if (line > 1) g.Invalidate();
}

void TQvInplaceEdit::TextChanged() {
  TInplaceEdit::TextChanged();
  if (loading_ || !qvGrid_->Editing()) return;
  TQvStringGrid& g = Grid();
  if (g.OnEditChange && Visible()) g.OnEditChange(&g, g.Col(), g.Row(), Text());
}

void TQvInplaceEdit::DblClick() {
  TInplaceEdit::DblClick();
  TQvStringGrid& g = Grid();
  if (g.OnDblClickCell) g.OnDblClickCell(&g, g.Row(), g.Col());
}

void TQvInplaceEdit::WMSetFocus(TMessage&) {
  focusedSinceShown_ = true;
  loading_ = false;
  SetLengthLimit(Grid().MaxEditLength());
  if (IsMasked() && Grid().Navigation()->ImproveMaskSel()) {
    SetSel(0, 1);
    return;
  }
  if (EditorType() == edPassword) SetPasswordChar(Grid().PasswordChar);
  if (PlaceCaretAtClick()) return;
  if (!Grid().Navigation()->EditSelectAll()) SetSel(static_cast<int>(Text().size()), static_cast<int>(Text().size()));
}

bool TQvInplaceEdit::PlaceCaretAtClick() {
  // A click that opened the editor (MouseActions.CaretPositioning) puts the caret under the
  // pointer, when the pointer is over the editor; the text shows from its start as in the cell.
  TGridEditors& editors = Cycle().Editors();
  if (!editors.OpenedByClick) return false;
  const TPoint p = ScreenToClient(GetCursorPos());
  if (p.X < 0 || p.Y < 0 || p.X >= Width() || p.Y >= Height()) return false;
  SetSel(0, 0);
  const int i = CharFromPos(p);
  if (i < 0) return false;
  SetSel(i, i);
  editors.OpenedByClick = false;
  return true;
}

void TQvInplaceEdit::WMKillFocus(TMessage&) {
  TQvStringGrid& g = Grid();
  TGridEditCycle& cycle = Cycle();
  cycle.SetTypedChar(0);
  if (g.LookupHistory && g.LookupItems()->IndexOf(Text()) < 0 && !Text().empty()) g.LookupItems()->Add(Text());
  g.EditorFormulaHook(false);
  if (killFocusSuspended_ || endingOnFocusLoss_) return;
  // The editing-done step runs once per loss of the focus (it ends the edit, validating and
  // committing the text): OnEditingDone and "GridEditDone" come once per edit. The focus the
  // hiding editor hands to the grid meanwhile is no second loss.
  focusedSinceShown_ = false;
  const std::string previous = cycle.EditStartText();
  const int refusals = cycle.Refusals();
  {
    endingOnFocusLoss_ = true;
    struct Clear {
      bool& flag;
      ~Clear() { flag = false; }
    } clear{endingOnFocusLoss_};
    cycle.EditorDone(editRealCol_ < 0 ? g.Col() : g.RealToDisplCol(editRealCol_), editRow_ < 0 ? g.Row() : editRow_);
  }
  if (cycle.Refusals() != refusals && Visible()) {
    // A refused text stays in the editor, back on its cell, as a refused Enter or Tab leaves it;
    // the cell keeps its start text.
    ShowRefused(previous);
  } else if (!g.MouseActions()->DirectEdit() && Visible()) {
    LoadText(g.GetCurrentCellText());
  }
  g.EditorCaretHook(Text(), TPoint{-1, -1}, -1);
}

void TQvInplaceEdit::DoLookup() {
  TQvStringGrid& g = Grid();
  if (!autoComplete_ || SelLength() > 0 || !g.Lookup || g.LookupItems()->Count() == 0) return;
  const int caret = SelStart();
  const std::string text = Text();
  std::string prefix = text.substr(0, static_cast<std::size_t>(caret));
  if (prefix.empty()) return;
  if (!g.LookupCaseSensitive) prefix = AnsiUpperCase(prefix);
  for (int i = 0; i < g.LookupItems()->Count(); ++i) {
    const std::string& item = g.LookupItems()->Strings(i);
    const std::string cmp = g.LookupCaseSensitive ? item : AnsiUpperCase(item);
    if (cmp.compare(0, prefix.size(), prefix) != 0) continue;
    std::string completed = text.substr(0, static_cast<std::size_t>(caret)) + item.substr(prefix.size());
    if (completed.size() > 255) completed.resize(255);
    SetText(completed);
    SetSel(static_cast<int>(completed.size()), caret);
    return;
  }
}
