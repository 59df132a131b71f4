#include "platform/gui/maskedit/maskedit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

#include <algorithm>

#include "platform/gui/message_beep.h"
#include "platform/kernel/qtext.h"

namespace {

QLineEdit* LineEdit(const TControl* Control) { return static_cast<QLineEdit*>(Control->Widget()); }

}  // namespace

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TEdit(AOwner) {}

void TCustomMaskEdit::SetEditMask(const std::string& Value) {
  const std::string value = Text();
  mask_ = TEditMask(Value);
  ApplyMaskToWidget();
  laying_ = true;
  SetCaption(IsMasked() ? mask_.FormatText(value) : value);
  laying_ = false;
}

void TCustomMaskEdit::ApplyMaskToWidget() {
  QLineEdit* e = LineEdit(this);
  e->setMaxLength(IsMasked() ? mask_.Length() : (MaxLength() > 0 ? MaxLength() : 32767));
  // A drop would bypass the mask.
  e->setAcceptDrops(!IsMasked());
}

void TCustomMaskEdit::SetEditText(const std::string& Value) {
  laying_ = true;
  SetCaption(IsMasked() ? mask_.LayText(Value) : Value);
  laying_ = false;
  modified_ = false;
}

std::string TCustomMaskEdit::Text() const {
  return IsMasked() ? mask_.StripText(Caption()) : Caption();
}

void TCustomMaskEdit::SetText(const std::string& Value) {
  laying_ = true;
  SetCaption(IsMasked() ? mask_.FormatText(Value) : Value);
  laying_ = false;
  modified_ = false;
}

int TCustomMaskEdit::SelStart() const {
  const QLineEdit* e = LineEdit(this);
  return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

int TCustomMaskEdit::SelLength() const {
  const QLineEdit* e = LineEdit(this);
  return e->hasSelectedText() ? e->selectionLength() : 0;
}

void TCustomMaskEdit::SetSel(int Start, int Length) {
  const int n = static_cast<int>(Caption().size());
  Start = std::clamp(Start, 0, n);
  ShowSelection(Start, std::clamp(Length, 0, n - Start));
}

void TCustomMaskEdit::ShowSelection(int Start, int Length) {
  QLineEdit* e = LineEdit(this);
  if (Length == 0)
    e->setCursorPosition(Start);
  else if (Length == 1)
    e->setSelection(Start + 1, -1);  // the caret stands before the selected character
  else
    e->setSelection(Start, Length);
}

bool TCustomMaskEdit::Validate(const std::string& Value, int& Pos) const {
  Pos = mask_.FirstMissing(Value);
  return Pos < 0;
}

void TCustomMaskEdit::ValidateEdit() {
  if (!IsMasked() || !modified_) return;
  int pos = 0;
  if (Validate(EditText(), pos)) return;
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
  if (Buffer.Text() != Caption()) {
    laying_ = true;
    SetCaption(Buffer.Text());
    laying_ = false;
    modified_ = true;
  }
  ShowSelection(Buffer.SelStart(), Buffer.SelLength());
}

void TCustomMaskEdit::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TEdit::KeyDown(Key, Shift);
  if (Key == 0 || !IsMasked() || (Shift & ssAlt)) return;
  const bool ctrl = (Shift & ssCtrl) != 0;
  const bool shift = (Shift & ssShift) != 0;
  const bool editable = !ReadOnly();
  TMaskEditBuffer b = Pull();
  auto cut = [&] {
    if (b.SelLength() == 0) return;
    QGuiApplication::clipboard()->setText(
        ToQString(Caption().substr(static_cast<std::size_t>(b.SelStart()), static_cast<std::size_t>(b.SelLength()))));
    if (editable) b.ClearSelection();
  };
  auto paste = [&] {
    if (editable) b.Paste(FromQString(QGuiApplication::clipboard()->text()));
  };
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
      if (editable) b.Backspace();
      break;
    case VK_DELETE:
      if (shift) cut();
      else if (editable) b.Delete();
      break;
    case VK_INSERT:
      if (ctrl) return;  // copy
      if (shift) paste();
      break;
    case 'V':
      if (!ctrl) return;
      paste();
      break;
    case 'X':
      if (!ctrl) return;
      cut();
      break;
    // The edit's own undo and word or line deletions would bypass the mask.
    case 'Z': case 'Y': case 'K': case 'U': case 'W': case 'H':
      if (!ctrl) return;
      break;
    default:
      return;
  }
  Push(b);
  Key = 0;
}

void TCustomMaskEdit::KeyPress(char& Key) {
  TEdit::KeyPress(Key);
  if (Key == '\0' || !IsMasked()) return;
  const auto c = static_cast<unsigned char>(Key);
  if (c == '\b') {  // Backspace did its work as a key
    Key = '\0';
    return;
  }
  if (c < 0x20) return;  // Enter, Escape and Tab go on
  if (!ReadOnly()) {
    TMaskEditBuffer b = Pull();
    if (!b.TypeChar(Key)) MessageBeep(0);
    Push(b);
  }
  Key = '\0';
}

void TCustomMaskEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TEdit::MouseUp(Button, Shift, X, Y);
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
  TEdit::DoEnter();
}

void TCustomMaskEdit::DoExit() {
  ValidateEdit();
  TEdit::DoExit();
}

void TCustomMaskEdit::TextChanged() {
  // Text that did not come through the mask (a paste by the edit's own menu, an assignment to
  // the caption) is laid over it first.
  if (IsMasked() && !laying_) {
    const std::string laid = mask_.LayText(Caption());
    if (laid != Caption()) {
      laying_ = true;
      SetCaption(laid);
      laying_ = false;
      QLineEdit* e = LineEdit(this);
      if (FromQString(e->text()) != laid) e->setText(ToQString(laid));
      modified_ = true;
      return;
    }
  }
  TEdit::TextChanged();
}
