// The in-place editor of the drawn grid.
#include "platform/gui/grid/grids.h"

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  SetBorderStyle(bsNone);
  SetTabStop(false);
  SetVisible(false);
  SetMultiLine(true);
}

void TInplaceEdit::UpdateContents() {
  if (!grid_) return;
  col_ = grid_->Col();
  row_ = grid_->Row();
  SetMaxLength(grid_->GetEditLimit());
  SetEditMask(grid_->GetEditMask(col_, row_));
  SetText(grid_->GetEditText(col_, row_));
  // As the editor gives it back: a masked text unchanged by the user is no change.
  loaded_ = Text();
  SetReadOnly(!grid_->CanEditModify());
  SelectAll();
}

void TInplaceEdit::Move(const TRect& R) {
  if (R.IsEmpty()) {
    Hide();
    return;
  }
  SetBoundsRect(R);
  Show();
  BringToFront();
}

void TInplaceEdit::Deselect() {
  // Leaves the caret at the end of the text with nothing selected; under a mask on the first
  // empty position, where typing goes on.
  const std::string text = Text();
  SetText(text);
  if (!IsMasked()) return;
  const std::string& edit = EditText();
  int pos = Mask().NextInput(0);
  while (pos < Mask().Length() && edit[static_cast<std::size_t>(pos)] != Mask().Blank())
    pos = Mask().NextInput(pos + 1);
  if (pos < Mask().Length())
    SetSel(pos + 1, pos);
  else
    SetSel(pos, pos);
}

void TInplaceEdit::WndProc(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS |
                     ((grid_ && (grid_->Options() & goTabs)) ? DLGC_WANTTAB : 0);
    return;
  }
  TCustomMaskEdit::WndProc(Message);
}

void TInplaceEdit::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TCustomMaskEdit::KeyDown(Key, Shift);
  if (!grid_ || Key == 0) return;
  switch (Key) {
    case VK_ESCAPE:
      SetText(loaded_);
      grid_->HideEditor();
      Key = 0;
      return;
    case VK_RETURN:
      // A line break stays in a multi-line editor: Ctrl+Enter always, Enter with WantReturns.
      if (LinesWidget() != nullptr && !IsMasked() && ((Shift & ssCtrl) || WantReturns()) && !(Shift & ssAlt))
        return;
      grid_->KeyDown(Key, Shift);
      Key = 0;
      return;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
      grid_->KeyDown(Key, Shift);
      Key = 0;
      return;
    case VK_TAB:
      if (grid_->Options() & goTabs) {
        grid_->KeyDown(Key, Shift);
        Key = 0;
      }
      return;
    default: return;
  }
}

void TInplaceEdit::KeyPress(char& Key) {
  // Enter and the line feed of Ctrl+Enter type line breaks only where the key-down left them
  // to the editor; Tab and Esc are the grid's.
  const bool lines = LinesWidget() != nullptr && !IsMasked();
  if ((Key == '\r' && !(lines && WantReturns())) || (Key == '\n' && !lines) || Key == '\t' || Key == 27) {
    Key = 0;
    return;
  }
  TCustomMaskEdit::KeyPress(Key);
}
