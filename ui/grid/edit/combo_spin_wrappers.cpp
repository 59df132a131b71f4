// The combo and spin editors of the string grid.
#include "ui/grid/edit/combo_spin_wrappers.h"

#include <cctype>
#include <string>

#include "platform/base/strings.h"
#include "platform/base/textconv.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/string_grid.h"

namespace {

bool ShiftDown(TShiftState Shift) { return (Shift & ssShift) != 0; }

// The keys a combo hands back: with its list open or as a list combo Tab, Enter, Esc, Left and
// Right, otherwise Tab, Enter, Esc, the page keys, End, Up and Down; never Alt+Down (it opens the
// list).
bool ComboHandsBack(std::uint16_t Key, TShiftState Shift, bool Listed) {
  if (Key == VK_DOWN && (Shift & ssAlt)) return false;
  return Listed ? KeyIn(Key, {VK_TAB, VK_RETURN, VK_ESCAPE, VK_LEFT, VK_RIGHT})
                : KeyIn(Key, {VK_TAB, VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_END, VK_UP, VK_DOWN});
}

// The width a combo's list needs for its items (Widths): wider by 25 pixels beside a scroll bar
// (more items than the list shows), else by 8 for an item within 5 pixels of the edge.
template <class Measure>
int DropDownWidthFor(int Width, int Count, int DropDownCount, Measure ItemWidth) {
  // Each widening raises the bar for the items after it. From width 100 without a scroll bar, an
  // item of 96 exceeds 95 and gives 104; a following item of 98 then fits. With a scroll bar an
  // item of 80 exceeds 75 and gives 105.
  int w = Width;
  const bool scrolls = Count > DropDownCount;
  for (int i = 0; i < Count; ++i) {
    const int iw = ItemWidth(i);
    if (scrolls && iw > w - 25) w = iw + 25;
    else if (!scrolls && iw > w - 5) w = iw + 8;
  }
  return w;
}

// The wheel over a combo: towards the user the next item (never past the last), away from the
// user the previous one.
int WheelIndex(WPARAM WParam, int Index, int Count) {
  // The high word is signed: a notch towards the user arrives as 0xFF88 and must become -120, not
  // 65416. With nothing selected (-1), scrolling down picks item 0, while an empty list stays at
  // -1.
  const auto delta = static_cast<std::int16_t>(HiWord(WParam));
  if (delta < 0) return Index < Count - 1 ? Index + 1 : Index;
  return Index > 0 ? Index - 1 : Index;
}

}  // namespace

// ---- TGridCombo

TGridCombo::TGridCombo(TComponent* AOwner) : TGridEditorOf(AOwner) {
  SetButtonWidth(16);
  OnChange = [this](TObject*) { grid_.FireEditChange(Text()); };
}

int TGridCombo::CaretPos() const { return Style() == csDropDownList ? 0 : SelStart(); }

// Reports the current item to the grid's two combo events, the plain one first. The index is read
// once, but its bounds are checked after the first handler has run, so a handler that empties the
// list leads to a null object instead of a read past the end. Typed text without an item (-1) also
// gives null.
void TGridCombo::FireComboChange() {
  TQvStringGrid& g = grid_.Grid();
  const int i = ItemIndex();
  if (g.OnComboChange) g.OnComboChange(&g, grid_.RealCol(), grid_.Row(), i, Text());
  if (g.OnComboObjectChange)
    g.OnComboObjectChange(&g, grid_.RealCol(), grid_.Row(), i, Text(),
                          i >= 0 && i < Items().Count() ? Items().Objects(i) : nullptr);
}

// Sorts the keys in stages: Up and Down that leave a closed combo, keys the combo keeps, then Esc,
// the keys that write the cell, Tab, and the closing of a list. Keys that get through all stages
// are handed to the grid at the end. Key is set to 0 wherever a key is used up, since later
// handlers see the same variable.
void TGridCombo::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TQvStringGrid& g = grid_.Grid();
  TNavigation& nav = *g.Navigation();
  if (!KeyIn(Key, {VK_TAB, VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}))
    grid_.FireKeyDown(Key, Shift);
  // KeyUp runs DoLookup after this key. Completing after Backspace or Delete would put the removed
  // letters straight back: "Ber" would become "Berlin" again.
  autoComplete_ = Key != VK_BACK && Key != VK_DELETE;
  const bool list = Style() == csDropDownList;
  const bool dropped = DroppedDown();
  if ((Key == VK_UP || Key == VK_DOWN) && !nav.ComboGetUpDown() && !dropped) {
    // Up and Down move between cells; the key ends here (running the steps below as well would
    // move once more and write this editor's text into the cell moved to).
    grid_.CloseCellEditor();
    // AlwaysEdit is off only while the grid takes the focus; the user's setting is back before the
    // grid handles the key.
    const bool always = nav.AlwaysEdit();
    nav.SetAlwaysEdit(false);
    grid_.FocusGrid();
    nav.SetAlwaysEdit(always);
    g.EditorKeyHandback(Key, Shift);
    Key = 0;
    return;
  }
  if (!ComboHandsBack(Key, Shift, dropped || list)) {
    TQsgComboBox::KeyDown(Key, Shift);
    return;
  }
  // Recorded before the write, so that the refusal branches below have a value to put back through
  // ValidatedValue.
  grid_.SetValidatedValue(Text());
  if (Key == VK_ESCAPE) {
    const std::string saved = grid_.SavedText();
    SetText(saved);
    // The text is restored first; the item is selected only when the saved text is in the list, so
    // other text stays as it is.
    const int i = Items().IndexOf(saved);
    if (i >= 0) SetItemIndex(i);
    grid_.CloseCellEditor();
    grid_.FocusGrid();
    return;
  }
  if (KeyIn(Key, {VK_RETURN, VK_UP, VK_DOWN})) {
    // A refused value keeps the editor open: the validated value returns to the combo and Key
    // becomes 0, so the grid never moves off the cell. The failure flag stays up until KeyUp
    // clears it.
    if (!grid_.WriteAndValidate(Text())) {
      SetText(grid_.ValidatedValue());
      if (!list) SelectAll();
      Repaint();
      Key = 0;
      grid_.SetValidationFailed(true);
      return;
    }
    // The cell is read back after the write, so the combo shows what the cell now holds. A list
    // combo has no free text and selects the matching item instead, keeping its selection when
    // there is none.
    if (list) {
      const int i = Items().IndexOf(g.GetCurrentCellText());
      if (i >= 0) SetItemIndex(i);
    } else {
      SetText(g.GetCurrentCellText());
    }
  }
  if (Key == VK_TAB && grid_.WantsTab()) {
    if (dropped) SetDroppedDown(false);
    if (!grid_.WriteAndValidate(Text())) {
      SetText(grid_.ValidatedValue());
      SetSelStart(static_cast<int>(Text().size()));
      SetSelLength(0);
      Repaint();
      Key = 0;
      return;
    }
    if (grid_.TabsOn()) {
      // A list combo with no item chosen skips the close and the store, but Tab still advances.
      if (!(list && ItemIndex() < 0)) {
        grid_.CloseCellEditor();
        if (dropped || list) grid_.StoreValidatedValue();
        grid_.FocusGrid();
      }
      grid_.TabAdvance(ShiftDown(Shift));
      return;
    }
    // With the grid's own tabbing off, the key is posted and the code runs on to the closing steps
    // below instead of returning.
    grid_.PostTabKey();
  }
  if (dropped || list) {
    TMouseActions& ma = *g.MouseActions();
    // DirectComboClose is held off during the close and the store, then gets its former value
    // back.
    const bool direct = ma.DirectComboClose();
    ma.SetDirectComboClose(false);
    grid_.CloseCellEditor();
    grid_.StoreValidatedValue();
    ma.SetDirectComboClose(direct);
    if (Key == VK_LEFT || Key == VK_RIGHT) {
      // Left and Right leave the cell here, either by the advance that heeds SkipReadOnly or by
      // the plain handback.
      if (nav.SkipReadOnly()) grid_.AdvanceAfterEnter(!ShiftDown(Shift), true, true);
      else g.EditorKeyHandback(Key, Shift);
    }
    // Left and Right have already moved the cell. Zeroing them makes the handback at the end
    // receive 0; otherwise they would be handed over a second time.
    if (KeyIn(Key, {VK_PRIOR, VK_NEXT, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN})) Key = 0;
  } else if (Key == VK_END || (Key == VK_DOWN && (Shift & ssAlt))) {
    TQsgComboBox::KeyDown(Key, Shift);
    return;
  }
  advance_ = true;
  g.EditorKeyHandback(Key, Shift);
  Key = 0;
  // Key is already 0 here, so the base call below does not act on the key again.
  if (nav.AdvanceOnEnter() && nav.AdvanceAutoEdit()) grid_.PostEditShow();
  TQsgComboBox::KeyDown(Key, Shift);
}

void TGridCombo::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  if (!KeyIn(Key, {VK_TAB, VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_UP, VK_DOWN})) grid_.FireKeyUp(Key, Shift);
  const TNavigation& nav = *grid_.Grid().Navigation();
  // The arrows leave the cell only from an editable combo, with no selection and no modifier held.
  // In "abc" that means Left with the caret at 0 and Right with it at 3; elsewhere they just move
  // the caret.
  if (Style() == csDropDown && nav.CursorWalkEditor() && SelLength() == 0 && (Shift & (ssShift | ssAlt | ssCtrl)) == 0) {
    if (Key == VK_LEFT && CaretPos() == 0) {
      Key = 0;
      grid_.WalkOut(false, Text(), false, true);
    } else if (Key == VK_RIGHT && CaretPos() == static_cast<int>(Text().size())) {
      Key = 0;
      grid_.WalkOut(true, Text(), false, false);
    }
  }
  // Any key release ends the failed state that KeyDown set.
  grid_.SetValidationFailed(false);
  if (Key != VK_RETURN) TQsgComboBox::KeyUp(Key, Shift);
  // On release the typed character is already in the text, so the lookup sees the full prefix.
  DoLookup();
}

void TGridCombo::KeyPress(char& Key) {
  // The grid's event comes before the filtering below, so it is also raised for Esc, Enter and
  // Tab, which reach the base as 0.
  grid_.FireKeyPress(this, Key);
  if (Key == '\x1B') Key = 0;
  if (Key == '\r' && OnReturnKey) OnReturnKey(this);
  if (Key == '\r' || Key == '\t') Key = 0;
  // Typing can make the combo select another item. Comparing the index around the base call fires
  // the change event only when that happened.
  const int before = ItemIndex();
  TQsgComboBox::KeyPress(Key);
  if (ItemIndex() != before) FireComboChange();
}

void TGridCombo::DoLookup() {
  TQvStringGrid& g = grid_.Grid();
  if (!autoComplete_ || !g.Lookup || Style() == csDropDownList) return;
  // Only the text before the caret counts as typed; what follows may be the selected rest of an
  // earlier completion.
  const std::string prefix = Text().substr(0, static_cast<std::size_t>(CaretPos()));
  if (prefix.empty()) return;
  TStringList items;
  for (int i = 0; i < Items().Count(); ++i) items.Add(Items().Strings(i));
  const int i = FindLookupItem(items, prefix, g.LookupCaseSensitive);
  std::string text;
  if (i >= 0) {
    text = CompleteLookup(prefix, items.Strings(i));
    // Selecting an item also changes the combo's text, so this comes before SetText puts the
    // completed text in place.
    SetItemIndex(i);
    lookupIndex_ = i;
    lookupChanged_ = true;
  } else {
    // A hit in the grid's own lookup items changes the text only; the combo's selection and
    // lookupIndex_ stay as they were.
    const int j = FindLookupItem(*g.LookupItems(), prefix, g.LookupCaseSensitive);
    if (j < 0) return;
    text = CompleteLookup(prefix, g.LookupItems()->Strings(j));
  }
  SetText(text);
  // The completed part is left selected, so the next typed letter replaces it. A prefix of 2 in a
  // text of 6 selects 4 characters from position 2.
  SetSelStart(static_cast<int>(prefix.size()));
  SetSelLength(static_cast<int>(text.size() - prefix.size()));
}

void TGridCombo::SizeDropDownWidth() {
  TCanvas& c = grid_.Grid().Canvas();
  // The canvas must carry the grid's font before any item is measured, or the widths would belong
  // to whatever font it used last.
  c.Font().Assign(grid_.Grid().Font());
  SetDroppedWidth(DropDownWidthFor(Width(), Items().Count(), DropDownCount(),
                                   [&](int i) { return c.TextWidth(Items().Strings(i)); }));
}

void TGridCombo::DoExit() {
  TQvStringGrid& g = grid_.Grid();
  // Text that is not yet an item joins the list on leaving; empty text and exact repeats found by
  // IndexOf are not added.
  if (g.LookupHistory && !Text().empty() && Items().IndexOf(Text()) < 0) Items().Add(Text());
  TGridEditorOf::DoExit();
}

void TGridCombo::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_WANTSPECIALKEY: {
      TQsgComboBox::WndProc(Message);
      const auto key = static_cast<std::uint16_t>(Message.WParam);
      // The base answers first and is then overruled, so these keys come to KeyDown instead of
      // serving as dialog keys.
      if (key == VK_RETURN || key == VK_ESCAPE || (key == VK_TAB && grid_.WantsTab())) Message.Result = 1;
      return;
    }
    case WM_MOUSEWHEEL: {
      // Setting the index from code sends no selection notice, so both events are fired by hand.
      // The message does not go on to the base, whose own wheel handling would step again.
      SetItemIndex(WheelIndex(Message.WParam, ItemIndex(), Items().Count()));
      TQvStringGrid& g = grid_.Grid();
      if (g.OnEditChange) g.OnEditChange(&g, grid_.RealCol(), grid_.Row(), ItemIndex() >= 0 ? Items().Strings(ItemIndex()) : "");
      FireComboChange();
      Message.Result = 0;
      return;
    }
    case WM_SETFOCUS:
      TQsgComboBox::WndProc(Message);
      // The base selects the whole text when it takes the focus, so the caret can be put at the
      // end only afterwards.
      if (Style() == csDropDown && !grid_.Grid().Navigation()->EditSelectAll()) {
        SetSelStart(static_cast<int>(Text().size()));
        SetSelLength(0);
      }
      return;
    default: TQsgComboBox::WndProc(Message);
  }
}

// ---- TGridUniCombo

TGridUniCombo::TGridUniCombo(TComponent* AOwner) : TGridEditorOf(AOwner) {
  SetButtonWidth(16);
}

// Sender reaches OnComboChange only: the combo itself for typing and list picks, the grid for the
// wheel. OnComboObjectChange gets the grid in each case. The text is the 8-bit one of TComboBox,
// not the wide text.
void TGridUniCombo::FireComboChange(TObject* Sender) {
  TQvStringGrid& g = grid_.Grid();
  const int i = ItemIndex();
  const std::string text = TComboBox::Text();
  if (g.OnComboChange) g.OnComboChange(Sender, grid_.RealCol(), grid_.Row(), i, text);
  if (g.OnComboObjectChange)
    g.OnComboObjectChange(&g, grid_.RealCol(), grid_.Row(), i, text,
                          i >= 0 && i < Items().Count() ? Items().GetObject(i) : nullptr);
}

void TGridUniCombo::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  autoComplete_ = Key != VK_BACK && Key != VK_DELETE;
  if (!ComboHandsBack(Key, Shift, DroppedDown() || Style() == csDropDownList)) {
    TQSGUniComboBox::KeyDown(Key, Shift);
    return;
  }
  TQvStringGrid& g = grid_.Grid();
  if (Key == VK_ESCAPE) {
    // The selection is cleared before the cell's text is set, because clearing it afterwards would
    // wipe that text.
    SetItemIndex(-1);
    SetText(grid_.CellWideText());
  }
  // These four keep their key code after the handback and skip the combo's own handling; the
  // others go on to the base as 0.
  if (KeyIn(Key, {VK_TAB, VK_RETURN, VK_UP, VK_DOWN})) {
    g.EditorKeyHandback(Key, Shift);
    return;
  }
  g.EditorKeyHandback(Key, Shift);
  Key = 0;
  TQSGUniComboBox::KeyDown(Key, Shift);
}

void TGridUniCombo::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  if (Key != VK_RETURN) TQSGUniComboBox::KeyUp(Key, Shift);
  DoLookup();
}

void TGridUniCombo::KeyPress(char& Key) {
  if (Key == '\r' && OnReturnKey) OnReturnKey(this);
  if (Key == '\r' || Key == '\t') Key = 0;
  const int before = ItemIndex();
  TQSGUniComboBox::KeyPress(Key);
  if (ItemIndex() != before) FireComboChange(this);
}

void TGridUniCombo::DoLookup() {
  TQvStringGrid& g = grid_.Grid();
  if (!autoComplete_ || !g.Lookup || Style() == csDropDownList) return;
  const std::u16string text = Text();
  const std::u16string prefix = text.substr(0, static_cast<std::size_t>(SelStart()));
  if (prefix.empty()) return;
  // Folds ASCII letters only, so other letters such as é and É must match exactly even when case
  // is ignored. The bound also keeps toupper within the values it is defined for.
  auto fold = [&](std::u16string s) {
    if (!g.LookupCaseSensitive)
      for (char16_t& c : s)
        if (c < 128) c = static_cast<char16_t>(std::toupper(c));
    return s;
  };
  const std::u16string p = fold(prefix);
  for (int i = 0; i < Items().Count(); ++i) {
    const std::u16string item = Items().Get(i);
    if (fold(item).compare(0, p.size(), p) != 0 || item.size() < p.size()) continue;
    // The typed letters keep their case and only the rest comes from the item: "be" with the item
    // "Berlin" gives "berlin", with "rlin" selected. The first match in list order wins, and at
    // most 255 characters are appended.
    const std::u16string done = prefix + item.substr(prefix.size(), 255);
    SetItemIndex(i);
    SetText(done);
    SetSelStart(static_cast<int>(prefix.size()));
    SetSelLength(static_cast<int>(done.size() - prefix.size()));
    return;
  }
}

void TGridUniCombo::SizeDropDownWidth() {
  TCanvas& c = grid_.Grid().Canvas();
  c.Font().Assign(grid_.Grid().Font());
  // Items are converted to code page 1252 for measuring, so characters outside it are measured by
  // whatever the conversion makes of them.
  SetDroppedWidth(DropDownWidthFor(Width(), Items().Count(), DropDownCount(),
                                   [&](int i) { return c.TextWidth(Utf16ToCp1252(Items().Get(i))); }));
}

void TGridUniCombo::DoExit() {
  TQvStringGrid& g = grid_.Grid();
  if (g.LookupHistory && !Text().empty() && Items().IndexOf(Text()) < 0) Items().Add(Text());
  // The wide text is passed to the grid before the editor closes and before an editable combo's
  // text is replaced by a space; a later read would give the space.
  grid_.SetWideEditValue(Text());
  grid_.CloseCellEditor();
  if (Style() == csDropDown) SetText(u" ");
  TQSGUniComboBox::DoExit();
}

void TGridUniCombo::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_WANTSPECIALKEY: {
      TQSGUniComboBox::WndProc(Message);
      const auto key = static_cast<std::uint16_t>(Message.WParam);
      if (key == VK_RETURN || key == VK_ESCAPE || (key == VK_TAB && grid_.TabsOn())) Message.Result = 1;
      return;
    }
    case WM_MOUSEWHEEL: {
      SetItemIndex(WheelIndex(Message.WParam, ItemIndex(), Items().Count()));
      TQvStringGrid& g = grid_.Grid();
      if (g.OnEditChange) g.OnEditChange(&g, grid_.RealCol(), grid_.Row(), TComboBox::Text());
      FireComboChange(&g);
      Message.Result = 0;
      return;
    }
    case CN_COMMAND:
      // A pick by the user arrives as this notification; the wheel, which sets the index from
      // code, does not raise it. The message still goes on to the base.
      if (HiWord(Message.WParam) == CBN_SELCHANGE) FireComboChange(this);
      break;
    default: break;
  }
  TQSGUniComboBox::WndProc(Message);
}

// ---- TGridSpin

TGridSpin::TGridSpin(TComponent* AOwner) : TGridEditorOf(AOwner) {
  SetMaxValue(100);
  SetMinValue(0);
  SetIncrement(1);
}

void TGridSpin::FireSpinClick(bool UpDown) {
  TQvStringGrid& g = grid_.Grid();
  const int c = grid_.Col(), r = grid_.Row();
  switch (SpinType()) {
    case sptNormal:
      if (g.OnSpinClick) g.OnSpinClick(&g, c, r, Value(), UpDown);
      break;
    case sptFloat:
      if (g.OnFloatSpinClick) g.OnFloatSpinClick(&g, c, r, FloatValue(), UpDown);
      break;
    case sptDate:
      if (g.OnDateSpinClick) g.OnDateSpinClick(&g, c, r, DateValue(), UpDown);
      break;
    case sptTime:
      if (g.OnTimeSpinClick) g.OnTimeSpinClick(&g, c, r, TimeValue(), UpDown);
      break;
  }
}

// Equal bounds mean no limit. With 0..100 a value of 120 becomes 100 and -5 becomes 0; with 0..0 a
// value of 500 stays.
void TGridSpin::ClampValue() {
  if (SpinType() == sptNormal && MinValue() != MaxValue()) {
    const int v = Value();
    if (v < MinValue()) SetValue(MinValue());
    else if (v > MaxValue()) SetValue(MaxValue());
  } else if (SpinType() == sptFloat && MinFloatValue() != MaxFloatValue()) {
    const double v = FloatValue();
    if (v < MinFloatValue()) SetFloatValue(MinFloatValue());
    else if (v > MaxFloatValue()) SetFloatValue(MaxFloatValue());
  }
}

void TGridSpin::UpClick(TObject* Sender) {
  // The base steps first, so the event reports the new value.
  TQsgSpinEdit::UpClick(Sender);
  FireSpinClick(true);
}

void TGridSpin::DownClick(TObject* Sender) {
  TQsgSpinEdit::DownClick(Sender);
  FireSpinClick(false);
}

void TGridSpin::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TQvStringGrid& g = grid_.Grid();
  const bool valueKey = KeyIn(Key, {VK_PRIOR, VK_NEXT, VK_HOME, VK_END});
  if (valueKey && (SpinType() == sptNormal || SpinType() == sptFloat)) {
    if (SpinType() == sptNormal) {
      const int v = Value();
      // A step is taken only when it fits whole: at 97 with an increment of 5 and a maximum of
      // 100, Page Up leaves 97 instead of stopping at 100. Home goes to the maximum and End to the
      // minimum.
      if (Key == VK_PRIOR && v + Increment() <= MaxValue()) SetValue(v + Increment());
      else if (Key == VK_NEXT && v - Increment() >= MinValue()) SetValue(v - Increment());
      else if (Key == VK_END) SetValue(MinValue());
      else if (Key == VK_HOME) SetValue(MaxValue());
    } else {
      const double v = FloatValue();
      if (Key == VK_PRIOR && v + IncrementFloat() <= MaxFloatValue()) SetFloatValue(v + IncrementFloat());
      else if (Key == VK_NEXT && v - IncrementFloat() >= MinFloatValue()) SetFloatValue(v - IncrementFloat());
      else if (Key == VK_END) SetFloatValue(MinFloatValue());
      else if (Key == VK_HOME) SetFloatValue(MaxFloatValue());
    }
  }
  if (valueKey && g.OnSpinClick)
    g.OnSpinClick(&g, grid_.Col(), grid_.Row(), Value(), Key == VK_PRIOR || Key == VK_HOME);
  if (valueKey && (SpinType() == sptNormal || SpinType() == sptFloat)) {
    // The value keys acted above; the edit's own paging would step a second time.
    Key = 0;
    return;
  }
  if (valueKey) {
    // Dates and times step by the part the caret stands in.
    if (Key == VK_PRIOR) StepUp(true);
    else if (Key == VK_NEXT) StepDown(true);
  }
  if (!KeyIn(Key, {VK_TAB, VK_RETURN, VK_ESCAPE, VK_UP, VK_DOWN})) {
    TQsgSpinEdit::KeyDown(Key, Shift);
    return;
  }
  if (Key == VK_ESCAPE) {
    // Esc puts the saved text back without the clamping and validation that the other keys go
    // through.
    SetText(grid_.SavedText());
    if (SpinType() == sptNormal) SetValue(Value());
    else if (SpinType() == sptFloat) SetFloatValue(FloatValue());
  } else {
    // Clamping precedes the write, so the cell receives the limited value: 120 typed in a 0..100
    // spin is validated and written as 100.
    ClampValue();
    if (!grid_.WriteAndValidate(Text())) {
      // After a refusal the spin shows the cell's text with the caret at its end, and the zeroed
      // key keeps the grid on this cell.
      SetText(g.GetCurrentCellText());
      SetSel(static_cast<int>(Text().size()), static_cast<int>(Text().size()));
      Key = 0;
      grid_.SetValidationFailed(true);
      Repaint();
      return;
    }
    SetText(g.GetCurrentCellText());
  }
  if (Key == VK_TAB && grid_.TabsOn()) {
    grid_.LeaveByTab(Shift);
    return;
  }
  grid_.HandBack(Key, Shift);
  Key = 0;
  TQsgSpinEdit::KeyDown(Key, Shift);
}

void TGridSpin::KeyPress(char& Key) {
  grid_.FireKeyPress(&grid_.Grid(), Key);
  if (Key == '\x1B' || Key == '\r') Key = 0;
  TQsgSpinEdit::KeyPress(Key);
}

void TGridSpin::DoExit() {
  // Leaving by a mouse click does not pass through KeyDown, so the bounds are applied here as
  // well.
  ClampValue();
  TGridEditorOf::DoExit();
}

void TGridSpin::TextChanged() {
  TQsgSpinEdit::TextChanged();
  // The text can change while no grid is attached; the event is then skipped.
  if (grid_.GridOrNull()) grid_.FireEditChange(Text());
}

void TGridSpin::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_WANTSPECIALKEY: {
      TQsgSpinEdit::WndProc(Message);
      const auto key = static_cast<std::uint16_t>(Message.WParam);
      if (key == VK_RETURN || key == VK_ESCAPE || (key == VK_TAB && grid_.TabsOn())) Message.Result = 1;
      return;
    }
    case WM_CHAR: {
      const auto ch = static_cast<unsigned>(Message.WParam & 0xFFFF);
      // Tab and Enter characters stop here and do not reach KeyPress; KeyDown has already dealt
      // with the keys themselves.
      if (ch == '\t' || ch == '\r') {
        Message.WParam = 0;
        Message.Result = 1;
        return;
      }
      break;
    }
    case WM_KEYDOWN:
      // The keys go to KeyDown: the edit's own stepping by Up, Down and the page keys does not
      // apply in a cell (Up and Down move between cells, only the buttons spin).
      TCustomMaskEdit::WndProc(Message);
      return;
    default: break;
  }
  TQsgSpinEdit::WndProc(Message);
}
