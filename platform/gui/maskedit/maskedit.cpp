/*
 * Keeps the text of an edit in step with an edit mask. User actions follow one path: Pull copies
 * the caption and selection into a TMaskEditBuffer, the buffer applies the key, paste or deletion,
 * and Push shows the result. Text assigned by the program is shaped by the mask and stored by
 * LayCaption, whose laying_ flag tells TextChanged that the mask has already been applied. Without
 * a mask the handlers leave the work to TCustomEdit. Required positions are checked when the edit
 * loses the focus.
 */
#include "platform/gui/maskedit/maskedit.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

#include "platform/gui/message_beep.h"
#include "platform/kernel/qtext.h"

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

// Adds the mask to what the base class copies; a source that is not a masked edit leaves this mask
// alone.
void TCustomMaskEdit::AssignProperties(const TControl& Source) {
  TCustomEdit::AssignProperties(Source);
  if (auto* e = dynamic_cast<const TCustomMaskEdit*>(&Source)) SetEditMask(e->EditMask());
}

void TCustomMaskEdit::SetEditMask(const std::string& Value) {
  // Read through the old mask before mask_ is replaced: afterwards the old literals in the caption
  // could not be told from the value.
  const std::string value = Text();
  mask_ = TEditMask(Value);
  ApplyMaskToWidget();
  LayCaption(IsMasked() ? mask_.FormatText(value) : value);
}

void TCustomMaskEdit::LayCaption(const std::string& Value) {
  // A length limit set after the mask must not cut the edit text.
  if (IsMasked()) ApplyMaskToWidget();
  // A TextChanged that runs inside SetCaption sees the flag and passes the change on instead of
  // laying the text again.
  laying_ = true;
  SetCaption(Value);
  laying_ = false;
}

void TCustomMaskEdit::ApplyMaskToWidget() {
  // A drop would bypass the mask.
  SetWidgetLimits(IsMasked() ? mask_.Length() : MaxLength(), !IsMasked());
}

void TCustomMaskEdit::SetEditText(const std::string& Value) {
  LayCaption(IsMasked() ? mask_.LayText(Value) : Value);
}

std::string TCustomMaskEdit::Text() const {
  return IsMasked() ? mask_.StripText(Caption()) : Caption();
}

void TCustomMaskEdit::SetText(const std::string& Value) {
  LayCaption(IsMasked() ? mask_.FormatText(Value) : Value);
}

void TCustomMaskEdit::ShowSelection(int Start, int Length) {
  // With Start 3 and Length 1 the anchor goes to 4 and the caret to 3; with Length 2 the selection
  // runs forward from 3 to 5.
  if (Length == 1)
    SetSel(Start + 1, Start);  // the caret stands before the selected character
  else
    SetSel(Start, Start + Length);
}

bool TCustomMaskEdit::Validate(const std::string& Value, int& Pos) const {
  // A negative Pos means that nothing is missing, so callers use Pos as a position only after a
  // false result.
  Pos = mask_.FirstMissing(Value);
  return Pos < 0;
}

void TCustomMaskEdit::ValidateEdit() {
  // Text the user has not changed passes unchecked, so an incomplete value set by the program does
  // not hold the focus.
  if (!IsMasked() || !Modified()) return;
  int pos = 0;
  if (Validate(EditText(), pos)) return;
  // The focus is taken back before the missing position is selected, so that caret placement on
  // entering cannot replace that selection.
  if (!Focused() && CanFocus()) SetFocus();
  ShowSelection(pos, 1);
  throw EDBEditError("Invalid input value. Use the Escape key to abandon the changes.");
}

TMaskEditBuffer TCustomMaskEdit::Pull() const {
  TMaskEditBuffer b(mask_);
  b.SetText(Caption());
  b.SetSel(SelStart(), SelLength());
  return b;
}

void TCustomMaskEdit::Push(const TMaskEditBuffer& Buffer) {
  // A caret move leaves the text equal and so does not count as a change; the selection is shown
  // either way.
  if (Buffer.Text() != Caption()) {
    LayCaption(Buffer.Text());
    SetModified(true);
  }
  ShowSelection(Buffer.SelStart(), Buffer.SelLength());
}

void TCustomMaskEdit::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  // The base class goes first; a Key it has set to zero is taken as handled.
  TCustomEdit::KeyDown(Key, Shift);
  if (Key == 0 || !IsMasked() || (Shift & ssAlt)) return;
  const bool ctrl = (Shift & ssCtrl) != 0;
  const bool shift = (Shift & ssShift) != 0;
  TMaskEditBuffer b = Pull();
  switch (Key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
      if (shift || ctrl) return;  // selecting and word moves stay the edit's own
      if (Key == VK_LEFT) b.MoveLeft();
      else if (Key == VK_RIGHT) b.MoveRight();
      else if (Key == VK_HOME) b.MoveHome();
      else b.MoveEnd();
      break;
    case VK_BACK:
      // A read-only edit still uses up the key: the buffer goes back unchanged.
      if (!ReadOnly()) b.Backspace();
      break;
    case VK_DELETE:
      if (shift && !ctrl) return;  // cut
      if (!ReadOnly() && !ctrl) b.Delete();
      break;
    case VK_INSERT:
      if (shift || ctrl) return;  // paste, copy
      break;
    // The edit's own redo and word or line deletions would bypass the mask (Ctrl+Z is undo).
    case 'Y': case 'K': case 'U': case 'W': case 'H':
      if (!ctrl) return;
      break;
    default:
      return;
  }
  Push(b);
  // Zero tells the caller that the key is used up; the early returns above leave it for the edit
  // itself.
  Key = 0;
}

void TCustomMaskEdit::InsertTypedChar(char16_t Char) {
  if (!IsMasked()) {
    TCustomEdit::InsertTypedChar(Char);
    return;
  }
  if (ReadOnly()) return;
  TMaskEditBuffer b = Pull();
  // TypeChar takes one byte, so a code above 255 is refused with a beep, like a character the mask
  // rejects.
  if (Char == 8)
    b.Backspace();
  else if (Char > 255 || !b.TypeChar(static_cast<char>(Char)))
    MessageBeep(0);
  Push(b);
}

void TCustomMaskEdit::WndProc(TMessage& Message) {
  if (!IsMasked()) {
    TCustomEdit::WndProc(Message);
    return;
  }
  switch (Message.Msg) {
    case WM_PASTE:
      if (!ReadOnly()) {
        TMaskEditBuffer b = Pull();
        b.Paste(FromQString(QGuiApplication::clipboard()->text()));
        Push(b);
      }
      return;
    case WM_CUT:
    case WM_CLEAR: {
      TMaskEditBuffer b = Pull();
      if (b.SelLength() == 0) return;
      if (Message.Msg == WM_CUT) {
        // A password edit must not give its text to the clipboard, so a cut does nothing at all;
        // WM_CLEAR still deletes.
        if (PasswordChar() != '\0') return;
        QGuiApplication::clipboard()->setText(ToQString(
            Caption().substr(static_cast<std::size_t>(b.SelStart()), static_cast<std::size_t>(b.SelLength()))));
      }
      // Cutting from a read-only edit copies the selection but removes nothing.
      if (!ReadOnly()) {
        b.ClearSelection();
        Push(b);
      }
      return;
    }
    case WM_UNDO:
      return;  // the edit's own undo knows nothing of the mask
    default:
      TCustomEdit::WndProc(Message);
  }
}

void TCustomMaskEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomEdit::MouseUp(Button, Shift, X, Y);
  // A selection made with the mouse is kept; only a bare caret is handed to the buffer to be
  // placed on the mask.
  if (!IsMasked() || SelLength() > 0) return;
  TMaskEditBuffer b = Pull();
  b.SetCaret(b.SelStart());
  ShowSelection(b.SelStart(), b.SelLength());
}

void TCustomMaskEdit::DoEnter() {
  if (IsMasked() && SelLength() == 0) {
    TMaskEditBuffer b = Pull();
    b.SetCaret(b.SelStart());
    ShowSelection(b.SelStart(), b.SelLength());
  }
  TCustomEdit::DoEnter();
}

void TCustomMaskEdit::DoExit() {
  // When this throws, the exit handling of the base class does not run.
  ValidateEdit();
  TCustomEdit::DoExit();
}

void TCustomMaskEdit::TextChanged() {
  // Text that did not come through the mask (a paste by the edit's own menu, an assignment to
  // the caption) is laid over it first.
  if (IsMasked() && !laying_) {
    const std::string laid = mask_.LayText(Caption());
    if (laid != Caption()) {
      // This sets the caption again with laying_ up, and the nested TextChanged reports the
      // change; the return below keeps it from being reported twice.
      LayCaption(laid);
      if (ShownText() != laid) ReplaceShownText(laid);
      return;
    }
  }
  TCustomEdit::TextChanged();
}
