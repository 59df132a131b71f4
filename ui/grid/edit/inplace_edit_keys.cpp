// The string grid's text editor: keys, the character filter of each text editor type, the
// clipboard and the caret walk into the neighbouring cells.
#include <algorithm>

#include "platform/base/datetime.h"
#include "platform/base/sysutils.h"
#include "platform/gui/qt/clipboard.h"
#include "platform/gui/key_state.h"
#include "platform/gui/message_beep.h"
#include "ui/core/cell_text.h"
#include "ui/core/text_utils.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/edit/inplace_edit.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"
#include "ui/grid/string_grid_init.h"

namespace {

// Returns true on every path, so callers read only Shift; the modifiers come from the message's
// key data.
bool KeyDownShift(const TMessage& Message, TShiftState& Shift) {
  Shift = KeyDataToShiftState(Message.LParam);
  return true;
}

// A whole text that a numeric type takes: an integer (Signed: with a leading "-").
bool IsIntegerText(const std::string& Text, bool Signed) {
  // An empty text passes, so clearing the cell is valid. Without Signed a "-" anywhere refuses the
  // text before its number kind is looked at: "-5" fails for edPositiveNumeric but goes on to
  // GetNumberKind for edNumeric.
  if (Text.empty()) return true;
  if (!Signed && Text.find('-') != std::string::npos) return false;
  return GetNumberKind(Text) == nkInteger;
}

// Same rules as IsIntegerText, but a decimal number passes as well as an integer.
bool IsFloatText(const std::string& Text, bool Signed) {
  if (Text.empty()) return true;
  if (!Signed && Text.find('-') != std::string::npos) return false;
  const int kind = GetNumberKind(Text);
  return kind == nkInteger || kind == nkDecimal;
}

}  // namespace

// A case that breaks goes on to the base class at the end; one that returns has either consumed
// the message or already called the base itself. The focus and key-up cases call the base first,
// so their own steps see the state it leaves behind.
void TQvInplaceEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN:
      if (WMKeyDown(Message)) return;
      break;
    case WM_KEYUP:
      TInplaceEdit::WndProc(Message);
      WMKeyUp();
      return;
    case WM_SYSKEYDOWN:
      // Alt+Backspace arrives as a system key. While this flag is up, WMKillFocus returns before
      // it ends the edit.
      if (Message.WParam == VK_BACK) killFocusSuspended_ = true;
      break;
    case WM_SYSKEYUP:
      if (Message.WParam == VK_BACK) killFocusSuspended_ = false;
      break;
    case WM_CHAR:
      WMChar(Message);
      return;
    case WM_PASTE:
      WMPaste();
      return;
    case WM_COPY:
    case WM_CUT: {
      // The handlers can only veto here; an allowed copy or cut is still done by the base class.
      bool allow = true;
      TQvStringGrid& g = Grid();
      if (Message.Msg == WM_COPY && g.OnClipboardCopy) g.OnClipboardCopy(this, allow);
      if (Message.Msg == WM_CUT && g.OnClipboardCut) g.OnClipboardCut(this, allow);
      if (!allow) return;
      break;
    }
    case WM_KILLFOCUS:
      TInplaceEdit::WndProc(Message);
      WMKillFocus(Message);
      return;
    case WM_SETFOCUS:
      TInplaceEdit::WndProc(Message);
      WMSetFocus(Message);
      return;
    case CM_WANTSPECIALKEY:
      // Claims Tab for the editor, so that it is not spent on moving between controls. The
      // condition must match the Tab branch in WMKeyDown, which does the actual work.
      if (Message.WParam == VK_TAB && Grid().WantsTabFromEditor()) {
        Message.Result = 1;
        return;
      }
      break;
    default:
      // The message number is obtained at run time and cannot be a case label. UpdateContents
      // posts it; ApplyLooks must run first because it sets editRealCol_ and editRow_ for the call
      // after it.
      if (Message.Msg == GridMessages().EditProp) {
        ApplyLooks();
        Grid().DoGetEditorProp(editRealCol_, editRow_, nullptr);
        return;
      }
      break;
  }
  TInplaceEdit::WndProc(Message);
}

// TextChanged returns early while loading_ is set, so a text put in this way does not fire
// OnEditChange.
void TQvInplaceEdit::LoadText(const std::string& Value) {
  loading_ = true;
  SetText(Value);
  loading_ = false;
}

// Previous has to be read from EditStartText() before this call, since ShowRefused writes it back
// after a failed validation. On success the editor shows ValidatedValue(), which may differ from
// what was typed.
bool TQvInplaceEdit::AcceptTyped(const std::string& Previous) {
  if (!Cycle().ValidateEditText(Text())) {
    ShowRefused(Previous);
    return false;
  }
  LoadText(Cycle().ValidatedValue());
  return true;
}

void TQvInplaceEdit::LoadValidatedValue() { LoadText(Cycle().ValidatedValue()); }

// The text is loaded before the selection is set, because the caret position is computed from the
// length of the new text.
void TQvInplaceEdit::ShowRefused(const std::string& Previous) {
  TGridEditCycle& cycle = Cycle();
  LoadText(cycle.ValidatedValue());
  if (Grid().Navigation()->EditSelectAll())
    SelectAll();
  else
    SetSel(static_cast<int>(Text().size()), static_cast<int>(Text().size()));
  cycle.SetEditStartText(Previous);
}

// The steps before the editor's own key handling; true when the key was consumed.
bool TQvInplaceEdit::WMKeyDown(TMessage& Message) {
  TQvStringGrid& g = Grid();
  TGridEditCycle& cycle = Cycle();
  TNavigation* nav = g.Navigation();
  g.EditorWMKeyDownHook(Message);
  TShiftState shift = 0;
  KeyDownShift(Message, shift);
  const auto key = static_cast<std::uint16_t>(Message.WParam);
  // Taken before the key moves the caret; KeyUp compares these values with the text length to
  // decide whether Right leaves the cell.
  keyDownSelStart_ = SelStart();
  keyDownSelLength_ = SelLength();
  appendPending_ = false;
  const bool ctrl = (shift & ssCtrl) != 0;
  // Clears the key and marks the message handled; the true result makes WndProc stop before the
  // base class.
  auto consume = [&Message] {
    Message.WParam = 0;
    Message.Result = 1;
    return true;
  };
  // Key is a copy, so a handler that changes it has no effect on the handling here.
  auto fireGridKey = [&g](std::uint16_t Key, TShiftState Shift) {
    if (g.OnKeyDown) g.OnKeyDown(&g, Key, Shift);
  };
  // Escape is not consumed: the text is restored here and the key still goes on to the base class.
  // KeyPress later drops its character.
  if (key == VK_ESCAPE) LoadText(cycle.RestoreText());
  // Alt is excluded because AltGr is reported as Ctrl+Alt, and AltGr+A may type a character.
  if (key == 'A' && ctrl && !(shift & ssAlt)) {
    SelectAll();
    return consume();
  }
  // Ctrl+Enter goes on only where a line break is allowed, which takes AllowCtrlEnter and either
  // WordWrap or Multilinecells. WMChar applies the same test to character 10, so change both
  // together.
  if (key == VK_RETURN && ctrl && !(nav->AllowCtrlEnter() && (g.WordWrap() || g.Multilinecells))) {
    fireGridKey(VK_RETURN, ssCtrl);
    return consume();
  }
  // Only noted here; KeyUp appends the row once the key is released. The flag is cleared at each
  // key-down, so a later key cannot trigger an old request.
  if (key == VK_DOWN && nav->AppendOnArrowDown() && cycle.IsLastDataRow()) appendPending_ = true;
  const std::string previous = cycle.EditStartText();
  if (key == VK_TAB && g.WantsTabFromEditor()) {
    // A refused text keeps the editor open, and only then is the grid's OnKeyDown told of the Tab.
    if (!AcceptTyped(previous)) {
      fireGridKey(VK_TAB, shift & ssShift);
      return consume();
    }
    cycle.CloseCellEditor();
    // The editor is already closed here. With goTabs the cycle moves on itself; otherwise Tab is
    // posted to the grid's window, to be handled there after this message.
    if (g.Options() & goTabs)
      cycle.TabAdvance((shift & ssShift) != 0);
    else
      PostMessage(g.Handle(), WM_KEYDOWN, VK_TAB, 0);
    return consume();
  }
  const int length = static_cast<int>(Text().size());
  // Shift+Left at the start or Shift+Right at the end closes the editor and hands the focus to the
  // grid. With a text of 3 characters, a selection starting at 1 with length 2 reaches the end (1
  // + 2 >= 3) and qualifies.
  if (nav->CursorWalkEditor() && (shift & ssShift) &&
      ((key == VK_LEFT && keyDownSelStart_ == 0) || (key == VK_RIGHT && keyDownSelStart_ + keyDownSelLength_ >= length))) {
    g.SetCurrentEditText(Text());
    if (!AcceptTyped(previous)) {
      Invalidate();
      return consume();
    }
    cycle.CloseCellEditor();
    if (g.CanFocus()) g.SetFocus();
    return consume();
  }
  if ((key == VK_UP && LineFromChar() == 0) || (key == VK_DOWN && LineFromChar() >= LineCount() - 1)) {
    // The caret leaves the cell from its first or last line.
    g.SetCurrentEditText(Text());
    if (!AcceptTyped(previous)) return consume();
  }
  // Stops Enter before any character arrives if the text is refused. Ctrl+Enter is left out
  // because at this point it stands for a line break.
  if (key == VK_RETURN && !nav->LineFeedOnEnter() && !ctrl) {
    if (!AcceptTyped(previous)) return consume();
  }
  if (key == VK_HOME && !(shift & (ssCtrl | ssShift))) SetSel(0, 0);
  if (key == VK_END && !(shift & (ssCtrl | ssShift))) SetSel(length, length);
  return false;
}

void TQvInplaceEdit::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  // The caret before the key acts; KeyUp needs it to tell a Left that moved the caret to 0 from
  // one that started there.
  keyDownCaret_ = SelStart();
  lastKey_ = Key;
  TQvStringGrid& g = Grid();
  // Without this, DoLookup on key-up would put back what was just deleted: removing "ris" from
  // "Paris" leaves "Pa", which matches the item again. The next other key turns completion on.
  if (Key == VK_BACK || Key == VK_DELETE)
    autoComplete_ = false;
  else
    autoComplete_ = true;
  if (Key == VK_RETURN && !g.Navigation()->AllowCtrlEnter() && (g.WordWrap() || g.Multilinecells))
    Cycle().DropPendingValidation();
  if (Key == VK_RETURN && (Shift & (ssCtrl | ssShift)) && g.SizeWhileTyping()->Height() && g.Multilinecells)
    // The line break about to be typed: the row takes one line more.
    SizeRowToLines(CountLines(Text(), true) + 1);
  // Up and Down move the caret between the editor's lines until it stands on the first or last.
  if ((Key == VK_UP && LineFromChar() > 0) || (Key == VK_DOWN && LineFromChar() < LineCount() - 1)) return;
  // Reached for Up and Down only from the first or last line; moves between lines have returned
  // above.
  g.EditorKeyDownHook(Key, Shift);
  if (Key == VK_RETURN) {
    // Enter ends the edit as a character (KeyPress), the way the grid advances after it.
    TCustomMaskEdit::KeyDown(Key, Shift);
    return;
  }
  TInplaceEdit::KeyDown(Key, Shift);
}

// Validates, closes the editor, then moves one cell. Returns false on a refused text, with the
// editor still open and its text selected; KeyUp chooses what follows a successful walk.
bool TQvInplaceEdit::WalkToCell(bool Left) {
  TQvStringGrid& g = Grid();
  TGridEditCycle& cycle = Cycle();
  TNavigation* nav = g.Navigation();
  g.SetCurrentEditText(Text());
  if (!cycle.ValidateEditText(Text())) {
    SelectAll();
    return false;
  }
  cycle.CloseCellEditor();
  const TAdvanceDirection direction = nav->AdvanceDirection();
  // The advance direction is a setting of the grid, borrowed for this walk and put back at the
  // end. A return added in between would leave it changed.
  if (direction != adLeftRight && direction != adLeftRightInRow) nav->SetAdvanceDirection(adLeftRight);
  const int col = g.Col(), row = g.Row();
  // The shown column right of the cell's merge.
  const int right = col + g.ShownSpanX(g.DisplToRealCol(col), row) + 1;
  // A neighbouring control cell is entered directly; other moves go through AdvanceAfterEnter.
  // With a span of 1 at column 2 the right neighbour is 2 + 1 + 1 = 4, which skips the merged
  // column.
  if (Left && col > g.FixedCols() && g.IsControlCell(g.DisplToRealCol(col - 1), row)) {
    g.SetCurrentCol(col - 1);
  } else if (!Left && col < g.ColCount() - g.FixedRightCols() - 1 && g.IsControlCell(g.DisplToRealCol(right), row)) {
    g.SetCurrentCol(right);
  } else {
    cycle.AdvanceAfterEnter(col, row, true, true, !Left, false, true);
  }
  nav->SetAdvanceDirection(direction);
  return true;
}

void TQvInplaceEdit::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  TQvStringGrid& g = Grid();
  // The walk happens on release, and only if the same key was the last one pressed in this editor.
  const bool walk = g.Navigation()->CursorWalkEditor() && Shift == 0 && Key == lastKey_;
  // With the caret at 1, Left moves it to 0 but keyDownCaret_ is 1, so nothing walks; the next
  // Left starts at 0 and does.
  const bool walkLeft = walk && Key == VK_LEFT && SelLength() == 0 && keyDownCaret_ == 0 && SelStart() == 0;
  // In a text of 3 characters, Right from 2 only reaches the end; pressed again from 3 it walks. A
  // fully selected text walks at once.
  const bool walkRight = walk && Key == VK_RIGHT &&
                         (keyDownSelStart_ >= static_cast<int>(Text().size()) ||
                          (keyDownSelLength_ > 0 && keyDownSelLength_ == static_cast<int>(Text().size())));
  if (walkLeft || walkRight) {
    // A valid text walks into the neighbour cell: with the editor open there (as after Enter)
    // or with the grid focused.
    Key = 0;
    if (WalkToCell(walkLeft)) {
      // The changed key is passed to the base KeyUp below as the release of Enter.
      if (g.Navigation()->CursorWalkAlwaysEdit())
        Key = VK_RETURN;
      else if (g.CanFocus())
        g.SetFocus();
    }
  }
  // Moving the caret must not reach DoLookup, which would replace everything after the caret with
  // a matching item's ending.
  if (Key == VK_LEFT || Key == VK_RIGHT) return;
  lastKey_ = 0;
  TInplaceEdit::KeyUp(Key, Shift);
  // Completion comes before the sizing, so that the column and row are measured with the completed
  // text.
  DoLookup();
  if (g.SizeWhileTyping()->Width()) SizeColumnToText();
  if (g.SizeWhileTyping()->Height() && g.WordWrap()) SizeRowToLines(LineCount());
  // The editor is closed before the row is added. The new current row is the last one above the
  // footers: 10 rows with 1 footer give row 8.
  if (appendPending_ && !g.Navigation()->AlwaysEdit()) {
    appendPending_ = false;
    Cycle().CloseCellEditor();
    Cycle().AppendRowAtEnd();
    g.SetRow(g.RowCount() - 1 - g.FixedFooters());
  }
}

void TQvInplaceEdit::KeyPress(char& Key) {
  TQvStringGrid& g = Grid();
  TNavigation* nav = g.Navigation();
  // WMChar also calls this with an Enter of its own when the text is full, so the text is
  // validated here even though WMKeyDown did so for a real key. A refused text is replaced by the
  // cell's text.
  if (Key == '\r' && !nav->LineFeedOnEnter()) {
    if (!Cycle().ValidateEditText(Text())) {
      LoadText(g.GetCurrentCellText());
      Key = 0;
      return;
    }
    // The grid's character handling ends the edit and moves on.
    Cycle().KeyPress(Key);
    Key = 0;
    return;
  }
  if (Key == 27) {
    // Esc went through the key-down; nothing is typed.
    Key = 0;
    return;
  }
  TInplaceEdit::KeyPress(Key);
  // A masked text counts as complete when it holds no space and the caret is at its end; the edit
  // then finishes as if Enter had been pressed.
  if (Key != 0 && nav->AdvanceAuto() && Text().find(' ') == std::string::npos &&
      SelStart() >= static_cast<int>(Text().size()) && IsMasked()) {
    char enter = '\r';
    Cycle().KeyPress(enter);
  }
}

// A refusal either beeps or sets Ch to 0 silently; WMChar drops the character in both cases. The
// selection matters because the typed character will replace it.
bool TQvInplaceEdit::FilterChar(char& Ch) {
  TQvStringGrid& g = Grid();
  const unsigned char c = static_cast<unsigned char>(Ch);
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  const std::string text = Text();
  const std::string sel = SelText();
  const bool control = c == 8 || c == 9 || c == 13 || c == 27;
  switch (EditorType()) {
    case edNormal:
    case edPassword:
      return true;
    case edNumeric:
      if (ctrl || control || IsDigitChar(Ch)) return true;
      // With "-5" and the caret at 0 a second "-" is refused, but with the whole text selected it
      // is accepted, since the old sign goes away.
      if (Ch == '-' && (text.find('-') == std::string::npos || sel.find('-') != std::string::npos) &&
          SelStart() == 0)
        return true;
      MessageBeep(0);
      return false;
    case edPositiveNumeric:
      if (ctrl || control || IsDigitChar(Ch)) return true;
      MessageBeep(0);
      return false;
    case edFloat:
    case edPositiveFloat: {
      const char decimal = FormatSettings.DecimalSeparator;
      const char thousand = FormatSettings.ThousandSeparator;
      if (control || IsDigitChar(Ch)) return true;
      // A second separator is swallowed without a beep unless the selection contains the first
      // one.
      if (Ch == decimal) {
        if (text.find(decimal) != std::string::npos && sel.find(decimal) == std::string::npos) {
          Ch = 0;
          return false;
        }
        return true;
      }
      if (Ch == thousand) {
        Ch = 0;
        return false;
      }
      // For edPositiveFloat the minus skips this branch and ends at the beep below.
      if (Ch == '-' && EditorType() == edFloat) {
        if (sel.find('-') != std::string::npos) return true;
        if (SelStart() != 0 || text.find('-') != std::string::npos) {
          MessageBeep(0);
          return false;
        }
        return true;
      }
      if (ctrl) return true;
      MessageBeep(0);
      return false;
    }
    case edCapital:
    case edUpperCase:
      Ch = AnsiUpperCase(std::string(1, Ch))[0];
      return true;
    case edLowerCase:
      Ch = AnsiLowerCase(std::string(1, Ch))[0];
      return true;
    // The right case depends on the neighbouring characters, so WMChar converts the whole text
    // after the insertion.
    case edMixedCase:
      return true;
    case edValidChars:
      // These are the control characters of Ctrl+C, Ctrl+V and Ctrl+X; they pass whatever
      // ValidChars holds.
      if (ctrl && (c == 3 || c == 22 || c == 24)) return true;
      if (c == 8 || c == 10 || c == 13) return true;
      if (g.ValidChars.empty() || g.ValidChars.find(Ch) != std::string::npos) return true;
      MessageBeep(0);
      return false;
    default:
      return false;
  }
}

void TQvInplaceEdit::WMChar(TMessage& Message) {
  TQvStringGrid& g = Grid();
  TNavigation* nav = g.Navigation();
  char ch = static_cast<char>(static_cast<unsigned char>(Message.WParam & 0xFF));
  auto drop = [&Message] {
    Message.WParam = 0;
    Message.Result = 1;
  };
  // Replaced before the filter runs, so that edFloat sees the keypad key as the decimal separator.
  if (ch == '.' && (Message.LParam & KF_KEYPAD_DECIMAL) && g.ExcelStyleDecimalSeparator)
    ch = FormatSettings.DecimalSeparator;
  // Character 1 comes from Ctrl+A, whose key-down has already selected the text.
  if (ch == 1 || (ch == 10 && !(nav->AllowCtrlEnter() && (g.WordWrap() || g.Multilinecells)))) {
    drop();
    return;
  }
  const unsigned char c = static_cast<unsigned char>(ch);
  // A full text still takes a character that replaces a selection, and Backspace, Esc and Enter
  // pass. With a limit of 5, "abcde" drops an "f" unless something is selected.
  if (LengthLimit() > 0 && static_cast<int>(Text().size()) >= LengthLimit() && SelLength() == 0 && c != 8 &&
      c != 27 && c != 13) {
    drop();
    return;
  }
  const TEditorType type = EditorType();
  if (ch == '\r' && nav->LineFeedOnEnter() &&
      (type == edNormal || type == edCapital || type == edMixedCase || type == edLowerCase ||
       type == edUpperCase || type == edValidChars)) {
    TInplaceEdit::WndProc(Message);
    return;
  }
  if (!FilterChar(ch)) {
    drop();
    return;
  }
  // Written back because the keypad rule or the filter may have changed the character.
  Message.WParam = static_cast<unsigned char>(ch);
  const int caret = SelStart();
  const std::string before = Text();
  TInplaceEdit::WndProc(Message);
  if (type == edMixedCase && Text() != before && c >= 32) {
    loading_ = true;
    const std::string mixed = ToMixedCase(Text());
    loading_ = false;
    SetText(mixed);
    // SetText replaced the whole text, so the caret is set again behind the typed character: typed
    // at 2, it stands at 3.
    SetSel(caret + 1, caret + 1);
  }
  // With MaxEditLength 4, the fourth character typed at the end triggers Enter, and KeyPress
  // validates as usual.
  if (nav->AdvanceAuto() && nav->AdvanceOnEnter() && g.MaxEditLength() > 0 &&
      static_cast<int>(Text().size()) == g.MaxEditLength() && SelLength() == 0 &&
      SelStart() >= static_cast<int>(Text().size())) {
    char enter = '\r';
    KeyPress(enter);
  }
}

// WMPaste passes the whole text as it would stand after the paste, so a case conversion also
// affects characters that were there before.
bool TQvInplaceEdit::AcceptPastedText(std::string& Text) const {
  switch (EditorType()) {
    case edNumeric: return IsIntegerText(Text, true);
    case edPositiveNumeric: return IsIntegerText(Text, false);
    case edFloat: return IsFloatText(Text, true);
    case edPositiveFloat: return IsFloatText(Text, false);
    case edMixedCase:
      Text = ToMixedCase(Text);
      return true;
    case edLowerCase:
      Text = AnsiLowerCase(Text);
      return true;
    case edCapital:
    case edUpperCase:
      Text = AnsiUpperCase(Text);
      return true;
    case edValidChars: {
      const std::string& valid = Grid().ValidChars;
      if (valid.empty()) return true;
      // Line breaks go afterwards; a backspace typed deletes, but pasted it would stay as a
      // character, so it is no valid character here.
      return std::all_of(Text.begin(), Text.end(),
                         [&valid](char C) { return C == 10 || C == 13 || valid.find(C) != std::string::npos; });
    }
    default: return true;
  }
}

void TQvInplaceEdit::WMPaste() {
  TQvStringGrid& g = Grid();
  if (!ClipboardHasText()) return;
  std::string pasted = GetClipboardText();
  bool allow = true;
  if (g.OnClipboardPaste) g.OnClipboardPaste(this, allow);
  if (allow && g.OnClipboardBeforePasteCell) g.OnClipboardBeforePasteCell(this, g.Col(), g.Row(), pasted, allow);
  if (!allow) return;
  const std::string before = Text();
  std::string result = before;
  int selStart = SelStart(), selLength = SelLength();
  // A clipboard text longer than the limit is not shortened; it is skipped and the old text stays.
  if (LengthLimit() <= 0 || LengthLimit() >= static_cast<int>(pasted.size())) {
    const std::size_t brk = pasted.find("\r\n");
    // Cut before the check and the position arithmetic, so "12\r\n" is judged as "12" and counts
    // as 2 characters, not 4.
    if (brk != std::string::npos && brk + 2 == pasted.size()) pasted.erase(brk);
    // With "abcdef", start 2, length 3 and "XY" pasted, the result is "abXYf".
    result = before.substr(0, static_cast<std::size_t>(selStart)) + pasted +
             before.substr(static_cast<std::size_t>(selStart + selLength));
    // Text pasted over a selection ends up selected; otherwise the caret moves behind it.
    if (selLength > 0) {
      selLength = static_cast<int>(pasted.size());
    } else {
      selStart += static_cast<int>(pasted.size());
    }
    // The editor itself is still untouched here, so its selection can be read again to undo the
    // computed one. Limit 5 with "abc" plus "def" gives 6 and is refused.
    if ((LengthLimit() > 0 && static_cast<int>(result.size()) > LengthLimit()) || !AcceptPastedText(result)) {
      result = before;
      selStart = SelStart();
      selLength = SelLength();
    }
  }
  // Pasted characters are typed characters of a single-line editor: line breaks do not stay.
  result.erase(std::remove_if(result.begin(), result.end(), [](char C) { return C == '\r' || C == '\n'; }),
               result.end());
  // Removing line breaks may leave the positions too large: "ab\r\ncd" pasted into an empty editor
  // gives start 6, cut back to 4.
  selStart = std::min(selStart, static_cast<int>(result.size()));
  selLength = std::min(selLength, static_cast<int>(result.size()) - selStart);
  SetText(result);
  g.SetCurrentEditText(Text());
  SetSel(selStart, selStart + selLength);
  if (g.OnClipboardAfterPasteCell) g.OnClipboardAfterPasteCell(this, g.Col(), g.Row(), Text());
}
