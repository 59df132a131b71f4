// The edit-with-button, unit, wide, check-box and push-button editors of the string grid.
#include "ui/grid/edit/editor_wrappers.h"

#include <string>

#include "platform/gui/qt/clipboard.h"
#include "platform/gui/key_state.h"
#include "platform/gui/message_beep.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/string_grid.h"

namespace {

// Claims Enter and Esc always, and Tab when asked to.
void ClaimEditorKeys(TMessage& Message, bool ClaimTab) {
  // The result is only ever raised to 1, so an answer the base control already gave for another
  // key stands. Callers therefore run the inherited WndProc first and this afterwards.
  const auto key = static_cast<std::uint16_t>(Message.WParam);
  if (key == VK_RETURN || key == VK_ESCAPE || (key == VK_TAB && ClaimTab)) Message.Result = 1;
}

// Drops the character of a WM_CHAR.
void DropChar(TMessage& Message) {
  // Callers return right after this without the inherited WndProc, so the control does not see the
  // character.
  Message.WParam = 0;
  Message.Result = 1;
}

bool ShiftDown(TShiftState Shift) { return (Shift & ssShift) != 0; }

// The caret at the end of an edit's text, nothing selected.
template <class Edit>
void CaretToEnd(Edit& E) {
  const int n = static_cast<int>(E.Text().size());
  E.SetSel(n, n);
}

// The character filter of the numeric and float editors with a button.
bool FilterEditorChar(TMessage& Message, TEditorType Type, const TCustomEdit& Edit) {
  const bool numeric = Type == edNumericEditBtn || Type == edNumericUnitEditBtn;
  const bool fl = Type == edFloatEditBtn || Type == edFloatUnitEditBtn;
  // Editors of the remaining types take the character unfiltered.
  if (!numeric && !fl) return true;
  const char key = static_cast<char>(Message.WParam & 0xFF);
  bool beep = false;
  // The high bit of GetKeyState is set while the key is held down.
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  if (NumericEditorCharAllowed(key, fl, Edit.Text(), Edit.SelStart(), Edit.SelText(), ctrl, beep)) return true;
  // A refused character is dropped either way; the sound depends on what the check put into beep.
  if (beep) MessageBeep(0);
  DropChar(Message);
  return false;
}

// Inserts a pasted text: it replaces the selection (and stays selected) or goes in at the caret,
// which then stands behind it.
std::string InsertPasted(TCustomEdit& Edit, const std::string& Pasted) {
  // Text and selection are read before SetText replaces them. With "abcdef", ss 2, sl 3 and "XY"
  // pasted, the result is "abXYf" and 2 to 4 is selected; with sl 0 it is "abXYcdef" with the
  // caret at 4.
  const std::string cur = Edit.Text();
  const int ss = Edit.SelStart();
  const int sl = Edit.SelLength();
  const std::string text = cur.substr(0, static_cast<std::size_t>(ss)) + Pasted +
                           cur.substr(static_cast<std::size_t>(ss + sl));
  Edit.SetText(text);
  const int end = ss + static_cast<int>(Pasted.size());
  if (sl > 0) Edit.SetSel(ss, end);
  else Edit.SetSel(end, end);
  return text;
}

}  // namespace

// ---- TGridEditBtn

TGridEditBtn::TGridEditBtn(TComponent* AOwner) : TGridEditorOf(AOwner) {
  OnClickBtn = [this](TObject* Sender) { ButtonClick(Sender); };
}

// Navigation keys without Ctrl are settled here: the text is validated where the key leaves the
// cell, then the grid gets the key. Other keys, and navigation keys held with Ctrl, go to the base
// control.
void TGridEditBtn::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  const bool nav = KeyIn(Key, {VK_TAB, VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_UP, VK_DOWN});
  if (!nav) grid_.FireKeyDown(Key, Shift);
  // After Backspace or Delete the completion stays off; otherwise DoLookup, run on the key's
  // release, could put the removed characters straight back.
  autoComplete_ = Key != VK_BACK && Key != VK_DELETE;
  // The caret is noted before the key moves it. KeyUp needs this to tell a Left pressed at
  // position 0 from one that has just moved the caret from 1 to 0.
  caretAtKeyDown_ = SelStart();
  if ((Shift & ssCtrl) || !nav) {
    TQsgEditBtn::KeyDown(Key, Shift);
    return;
  }
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
  const TEditorType type = grid_.EditorType();
  // Esc, Page Up and Page Down are not in this list, so they reach the grid without validation.
  if (KeyIn(Key, {VK_RETURN, VK_UP, VK_DOWN, VK_TAB})) {
    const bool ok = grid_.WriteAndValidate(Text());
    // The validated value replaces the text whether it was accepted or refused; the refusal branch
    // then selects it for retyping.
    SetText(grid_.ValidatedValue());
    if (!ok) {
      SelectAll();
      Repaint();
      if (Key != VK_TAB) grid_.SetValidationFailed(true);
      // Clearing the key and returning before HandBack keeps the user in the cell. The editor type
      // read before the validation is then set again.
      Key = 0;
      grid_.SetEditorType(type);
      return;
    }
  }
  // A true result from TabFromEditor ends the handling here; on false the Tab goes on to HandBack
  // like the other navigation keys. The callback lets the grid replace the text while the editor
  // stays open.
  if (Key == VK_TAB && grid_.WantsTab() && grid_.TabFromEditor(Key, Shift, Text(), [this](const std::string& V) {
        SetText(V);
        CaretToEnd(*this);
        Repaint();
      }))
    return;
  if (Key == VK_ESCAPE) SetText(grid_.SavedText());
  grid_.HandBack(Key, Shift);
  // The grid took the key: it goes no further (not on to the grid's window a second time).
  Key = 0;
}

void TGridEditBtn::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  grid_.FireKeyUp(Key, Shift);
  const TNavigation& nav = *grid_.Grid().Navigation();
  // The arrows leave the cell only with no selection, no Shift and the setting on, so selecting
  // text with Shift and an arrow stays inside the editor.
  const bool plain = SelLength() == 0 && !ShiftDown(Shift) && nav.CursorWalkEditor();
  if (plain && Key == VK_RIGHT && SelStart() == static_cast<int>(Text().size())) {
    Key = 0;
    grid_.WalkOut(true, Text(), true, false);
  } else if (plain && Key == VK_LEFT && caretAtKeyDown_ == 0) {
    Key = 0;
    grid_.WalkOut(false, Text(), false, false);
  }
  if (Key != VK_RETURN) TQsgEditBtn::KeyUp(Key, Shift);
  // The lookup runs on release because the typed character is in the text by then.
  DoLookup();
}

void TGridEditBtn::DoLookup() {
  // A selection blocks a new completion, which also leaves the selected tail of an earlier one
  // alone.
  if (!autoComplete_ || SelLength() != 0) return;
  TQvStringGrid& g = grid_.Grid();
  if (!g.Lookup || g.LookupItems()->Count() == 0) return;
  // Only the text before the caret is looked up; whatever stands behind it is replaced by the
  // completion.
  const std::string prefix = Text().substr(0, static_cast<std::size_t>(SelStart()));
  if (prefix.empty()) return;
  const int i = FindLookupItem(*g.LookupItems(), prefix, g.LookupCaseSensitive);
  if (i < 0) return;
  const std::string text = CompleteLookup(prefix, g.LookupItems()->Strings(i));
  SetText(text);
  // The added part is selected so that the next typed character overwrites it: a prefix of 2
  // characters completed to 6 selects 2 to 6.
  SetSel(static_cast<int>(prefix.size()), static_cast<int>(text.size()));
}

void TGridEditBtn::DblClick() {
  TQsgEditBtn::DblClick();
  grid_.FireDblClickCell();
}

void TGridEditBtn::KeyPress(char& Key) {
  grid_.FireKeyPress(this, Key);
  TQsgEditBtn::KeyPress(Key);
}

void TGridEditBtn::TextChanged() {
  TQsgEditBtn::TextChanged();
  // The text can change while no grid is attached, hence the check before the event is fired.
  if (grid_.GridOrNull()) grid_.FireEditChange(Text());
}

void TGridEditBtn::ButtonClick(TObject*) {
  SetText(grid_.EllipsClick(Text()));
  SelectAll();
  Repaint();
  if (StopEditAfterClick) {
    grid_.CloseCellEditor();
    grid_.FocusGrid();
  }
}

void TGridEditBtn::Paste() {
  if (!ClipboardHasText()) return;
  std::string text = GetClipboardText();
  bool allow = true;
  TQvStringGrid& g = grid_.Grid();
  if (g.OnClipboardPaste) g.OnClipboardPaste(this, allow);
  // This handler is asked only if the first one allowed the paste; a refusal by either leaves the
  // text unchanged.
  if (allow && g.OnClipboardBeforePasteCell) g.OnClipboardBeforePasteCell(this, grid_.Col(), grid_.Row(), text, allow);
  if (!allow) return;
  // Only a line break that is both the first and at the very end is removed: "12\r\n" becomes
  // "12", while "a\r\nb\r\n" stays whole because its first break is at 1.
  const std::size_t br = text.find("\r\n");
  if (br != std::string::npos && br + 2 == text.size()) text.erase(br);
  // The grid receives the whole resulting text, not just the pasted piece.
  g.SetCurrentEditText(InsertPasted(*this, text));
}

void TGridEditBtn::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_WANTSPECIALKEY:
      TQsgEditBtn::WndProc(Message);
      ClaimEditorKeys(Message, grid_.WantsTab());
      return;
    case WM_CHAR: {
      const auto ch = static_cast<unsigned>(Message.WParam & 0xFFFF);
      // Tab and Enter were already dealt with as key-downs, so their characters must not reach the
      // edit.
      if (ch == '\t' || ch == '\r') return DropChar(Message);
      if (!FilterEditorChar(Message, grid_.EditorType(), *this)) return;
      break;
    }
    case WM_PASTE:
      // A disabled or read-only editor leaves the message to the base control instead of running
      // Paste.
      if (!EditorEnabled() || ReadOnly()) break;
      Paste();
      return;
    case WM_SETFOCUS:
      TQsgEditBtn::WndProc(Message);
      // The caret is placed after the inherited focus handling, so that handling cannot override
      // it.
      if (!grid_.Grid().Navigation()->EditSelectAll()) CaretToEnd(*this);
      if (grid_.Grid().FocusHelper()->Enabled())
        grid_.Grid().ShowFocusHelper(grid_.Grid().GetMergedCellRect(grid_.Grid().RealToDisplCol(grid_.RealCol()), grid_.Row()));
      return;
    case WM_KILLFOCUS:
      TQsgEditBtn::WndProc(Message);
      if (grid_.Grid().FocusHelper()->Enabled()) grid_.Grid().HideFocusHelper();
      return;
    default: break;
  }
  TQsgEditBtn::WndProc(Message);
}

// ---- TGridUnitEditBtn

TGridUnitEditBtn::TGridUnitEditBtn(TComponent* AOwner) : TGridEditorOf(AOwner) {
  OnClickBtn = [this](TObject* Sender) { ButtonClick(Sender); };
}

void TGridUnitEditBtn::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (!KeyIn(Key, {VK_TAB, VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_UP, VK_DOWN})) {
    TQsgUnitEditBtn::KeyDown(Key, Shift);
    return;
  }
  TQvStringGrid& g = grid_.Grid();
  if (KeyIn(Key, {VK_TAB, VK_RETURN, VK_UP, VK_DOWN})) {
    // Number and unit are validated together as one text. On refusal the cell's current text comes
    // back and the cleared key keeps the editor open.
    if (!grid_.WriteAndValidate(GetTextWithUnit())) {
      SetText(g.GetCurrentCellText());
      if (Key != VK_TAB) grid_.SetValidationFailed(true);
      Key = 0;
      return;
    }
    // The accepted text is read back from the cell, so the editor shows what the grid holds.
    SetTextWithUnit(g.GetCurrentCellText());
  }
  // The editor is closed and the grid focused before the advance; Shift reverses its direction.
  if (Key == VK_RETURN && g.Navigation()->AdvanceOnEnter()) {
    grid_.CloseCellEditor();
    grid_.FocusGrid();
    Key = 0;
    grid_.AdvanceAfterEnter(!ShiftDown(Shift), false, true);
    return;
  }
  if (Key == VK_TAB && grid_.TabsOn()) {
    grid_.LeaveByTab(Shift);
    return;
  }
  if (Key == VK_ESCAPE) {
    SetUnitID("");
    SetText(g.GetCurrentCellText());
  }
  g.EditorKeyHandback(Key, Shift);
}

void TGridUnitEditBtn::ButtonClick(TObject*) {
  SetText(grid_.EllipsClick(Text()));
  SelectAll();
  Repaint();
}

void TGridUnitEditBtn::WndProc(TMessage& Message) {
  if (Message.Msg == CM_WANTSPECIALKEY) {
    TQsgUnitEditBtn::WndProc(Message);
    ClaimEditorKeys(Message, grid_.TabsOn());
    return;
  }
  if (Message.Msg == WM_CHAR) {
    if ((Message.WParam & 0xFFFF) == '\r') return DropChar(Message);
    if (!FilterEditorChar(Message, grid_.EditorType(), *this)) return;
  }
  TQsgUnitEditBtn::WndProc(Message);
}

// ---- the wide editors

namespace {

// The key hand-back of a single-line wide editor (Tab, Enter, Esc, Up, Down); false when the key
// is not one of them. WriteFirst writes the text into the cell before it is validated and reloads
// the cell's text after it was accepted.
template <class Edit>
bool WideEditorKey(Edit& E, TWrapperGrid& G, std::uint16_t& Key, TShiftState Shift, bool WriteFirst) {
  // True means the key was dealt with, even when the text was refused, and tells the calling
  // KeyDown to skip the base control.
  if (!KeyIn(Key, {VK_TAB, VK_RETURN, VK_ESCAPE, VK_UP, VK_DOWN})) return false;
  if (KeyIn(Key, {VK_TAB, VK_RETURN, VK_UP, VK_DOWN})) {
    if (WriteFirst) G.SetCellWideText(E.Text());
    if (!G.ValidateWide(E.Text())) {
      E.SetText(G.CellWideText());
      CaretToEnd(E);
      E.Repaint();
      return true;
    }
    if (WriteFirst) E.SetText(G.CellWideText());
  }
  if (Key == VK_TAB && G.TabsOn()) {
    G.LeaveByTab(Shift);
    return true;
  }
  if (Key == VK_ESCAPE) E.SetText(G.CellWideText());
  G.Grid().EditorKeyHandback(Key, Shift);
  return true;
}

}  // namespace

template <class Base, bool Memo>
void TGridWideEditorOf<Base, Memo>::KeyPress(char& Key) {
  if (!Memo && Key == '\r') Key = 0;
  Base::KeyPress(Key);
}

template <class Base, bool Memo>
void TGridWideEditorOf<Base, Memo>::DoExit() {
  // The value must reach the grid before the editor closes and the text is blanked. The "this->"
  // is required because the base class depends on a template parameter.
  this->grid_.SetWideEditValue(this->Text());
  this->grid_.CloseCellEditor();
  // A refused text opened the editor again on it: that text stays.
  if (!this->Visible()) this->SetText(u" ");
  Base::DoExit();
}

template <class Base, bool Memo>
void TGridWideEditorOf<Base, Memo>::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_WANTSPECIALKEY:
      Base::WndProc(Message);
      ClaimEditorKeys(Message, this->grid_.TabsOn());
      return;
    case WM_CHAR: {
      const auto ch = static_cast<unsigned>(Message.WParam & 0xFFFF);
      // A memo keeps Enter, which starts a new line there.
      if (ch == '\t' || (ch == '\r' && !Memo)) return DropChar(Message);
      break;
    }
    case WM_SETFOCUS:
      Base::WndProc(Message);
      if (!this->grid_.Grid().Navigation()->EditSelectAll()) CaretToEnd(*this);
      return;
    default: break;
  }
  Base::WndProc(Message);
}

// The member templates are defined in this file and declared extern in the header, so another
// combination of base and Memo needs an entry in both places.
template class TGridWideEditorOf<TQsgUniEdit, false>;
template class TGridWideEditorOf<TQsgUniEditBtn, false>;
template class TGridWideEditorOf<TQsgUniMemo, true>;

void TGridUniEdit::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (!WideEditorKey(*this, grid_, Key, Shift, false)) TQsgUniEdit::KeyDown(Key, Shift);
}

void TGridUniEditBtn::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (!WideEditorKey(*this, grid_, Key, Shift, true)) TQsgUniEditBtn::KeyDown(Key, Shift);
}

void TGridUniMemo::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  // Enter and the arrows stay with the memo for editing; only Tab and Esc can leave it.
  if (Key != VK_TAB && Key != VK_ESCAPE) {
    TQsgUniMemo::KeyDown(Key, Shift);
    return;
  }
  if (Key == VK_TAB) {
    grid_.SetCellWideText(Text());
    if (!grid_.ValidateWide(Text())) {
      SetText(grid_.CellWideText());
      CaretToEnd(*this);
      Repaint();
      return;
    }
    if (grid_.TabsOn()) {
      grid_.SetEditorActive(true);
      grid_.LeaveByTab(Shift);
      return;
    }
  }
  if (Key == VK_ESCAPE) SetText(grid_.CellWideText());
  grid_.Grid().EditorKeyHandback(Key, Shift);
}

// ---- TGridCheckBox

void TGridCheckBox::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (Key == VK_SPACE) {
    // Toggled here once; the key is taken so the box does not toggle again on its release.
    SetChecked(!Checked());
    Key = 0;
    return;
  }
  if (!KeyIn(Key, {VK_RETURN, VK_PRIOR, VK_NEXT, VK_END, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN})) {
    TCheckBox::KeyDown(Key, Shift);
    return;
  }
  // Editing ends before any move. Of these keys, Enter advances and Up and Down are handed to the
  // grid; the others just close the editor here.
  grid_.CloseCellEditor();
  grid_.FocusGrid();
  if (Key == VK_RETURN) grid_.AdvanceAfterEnter(!ShiftDown(Shift), false, true);
  else if (Key == VK_UP || Key == VK_DOWN) grid_.Grid().EditorKeyHandback(Key, Shift);
}

// ---- TGridButton

void TGridButton::HideButton() {
  SetVisible(false);
  SetEnabled(false);
  grid_.SetEditorActive(false);
  grid_.FocusGrid();
}

void TGridButton::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TQvStringGrid& g = grid_.Grid();
  if (KeyIn(Key, {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN})) {
    // The copy ensures that the grid gets the same key code for down and up, with the button
    // hidden in between.
    const std::uint16_t key = Key;
    g.Perform(WM_KEYDOWN, key, 0);
    HideButton();
    g.Perform(WM_KEYUP, key, 0);
    return;
  }
  if (Key == VK_ESCAPE) {
    HideButton();
    grid_.RestoreEditText();
    g.Perform(WM_KEYDOWN, VK_ESCAPE, 0);
    return;
  }
  TButton::KeyDown(Key, Shift);
}

void TGridButton::KeyUp(std::uint16_t& Key, TShiftState) {
  // Space acts on release; releases of other keys end here without reaching the base button.
  if (Key != VK_SPACE) return;
  SetCaption(grid_.EllipsClick(Caption()));
  grid_.Grid().SetCurrentCellText(Caption());
  if (CanFocus()) SetFocus();
  Repaint();
  Key = 0;
}

void TGridButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  auto* g = dynamic_cast<TQvStringGrid*>(Parent());
  // Without a string grid as parent, or with another mouse button, this is a plain button.
  if (Button != mbLeft || g == nullptr) {
    TButton::MouseUp(Button, Shift, X, Y);
    return;
  }
  SetCaption(grid_.EllipsClick(Caption()));
  g->SetCurrentCellText(Caption());
  TButton::MouseUp(Button, Shift, X, Y);
  // The click event comes last, so its handlers find the cell's new text already set.
  g->FireButtonClick();
}

void TGridButton::WndProc(TMessage& Message) {
  // Esc and the arrows are claimed without asking the base, so they arrive in KeyDown; other keys
  // keep the button's usual answer.
  if (Message.Msg == CM_WANTSPECIALKEY &&
      KeyIn(static_cast<std::uint16_t>(Message.WParam), {VK_ESCAPE, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN})) {
    Message.Result = 1;
    return;
  }
  TButton::WndProc(Message);
}
