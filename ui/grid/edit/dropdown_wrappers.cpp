// The drop-down editors and the date-time picker editor of the string grid.
#include "ui/grid/edit/dropdown_wrappers.h"

#include "platform/base/datetime.h"
#include "platform/gui/cursor_pos.h"
#include "ui/controls/date_texts.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/string_grid.h"

// Decides, key by key, whether an open drop-down or date-time editor or its grid acts. The shared
// template asks its kind's hooks, then passes a handed-back key through fixed stages: Esc,
// validation, Tab, open pop-up, and last the grid's HandBack; an earlier stage can end the key.
// The date-time picker has its own KeyDown, which writes the cell itself only when it moves on
// with TabAdvance.
template <class Base>
void TGridDropDownWrapper<Base>::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (!HandsBack(Key, Shift)) {
    Base::KeyDown(Key, Shift);
    return;
  }
  TQvStringGrid& g = grid_.Grid();
  if (Key == VK_ESCAPE) {
    BeforeEscape();
    this->SetPlainText(g.GetCurrentCellText());
    grid_.CloseCellEditor();
    grid_.FocusGrid();
    return;
  }
  if (Validates(Key)) {
    BeforeCommit(Key);
    // On a refusal the editor stays open with the validated text selected for retyping. The key is
    // cleared and the later stages are skipped, so the grid does not move.
    if (!grid_.WriteAndValidate(CommitText())) {
      this->SetPlainText(grid_.ValidatedValue());
      this->SelectAll();
      this->Repaint();
      Key = 0;
      grid_.SetValidationFailed(true);
      return;
    }
    // Validation may have rewritten the text, so the editor takes it from the cell again.
    ShowText(g.GetCurrentCellText());
  }
  if (Key == VK_TAB && grid_.WantsTab() && grid_.TabFromEditor(Key, Shift, CommitText(), [this](const std::string& V) {
        this->SetPlainText(V);
        const int n = static_cast<int>(this->Text().size());
        this->SetSel(n, n);
        this->Repaint();
      }))
    return;
  if (this->DroppedDown()) {
    // The open pop-up takes the commit; the cell stays where it is.
    grid_.CloseCellEditor();
    // The moving keys are cleared before HandBack sees them; Enter and Tab keep their code.
    if (KeyIn(Key, {VK_PRIOR, VK_NEXT, VK_UP, VK_DOWN})) Key = 0;
  } else if (Key == VK_END || (Key == VK_DOWN && (Shift & ssAlt))) {
    // With the pop-up closed, End works inside the editor although HandsBack lists it.
    Base::KeyDown(Key, Shift);
    return;
  }
  grid_.HandBack(Key, Shift, PostsEditShow());
  // The base still gets its call, but a zero key keeps it from acting on what the grid took.
  Key = 0;
  Base::KeyDown(Key, Shift);
}

template <class Base>
void TGridDropDownWrapper<Base>::KeyPress(char& Key) {
  grid_.FireKeyPress(this, Key);
  if (Key == '\x1B' || Key == '\r' || Key == '\t') Key = 0;
  Base::KeyPress(Key);
}

template <class Base>
void TGridDropDownWrapper<Base>::TextChanged() {
  Base::TextChanged();
  if (grid_.GridOrNull()) grid_.FireEditChange(EditorText());
}

template <class Base>
void TGridDropDownWrapper<Base>::CMWantSpecialKey(TMessage& Message) {
  // The base answers first. A result of 1 then claims the key for the editor, so it arrives in
  // KeyDown instead of serving dialog navigation.
  const auto key = static_cast<std::uint16_t>(Message.WParam);
  Base::CMWantSpecialKey(Message);
  if (key == VK_TAB && grid_.WantsTab()) Message.Result = 1;
  if (ClaimsEnterAndEsc() && (key == VK_RETURN || key == VK_ESCAPE)) Message.Result = 1;
}

template <class Base>
void TGridDropDownWrapper<Base>::WMSetFocus(TMessage& Message) {
  Base::WMSetFocus(Message);
  if (!CaretFromClick() || !grid_.OpenedByClick()) return;
  const TPoint p = this->ScreenToClient(GetCursorPos());
  if (p.X < 0 || p.Y < 0 || p.X >= this->Width() || p.Y >= this->Height()) return;
  const int i = this->CharFromPos(p);
  if (i < 0) return;
  this->SetSel(i, i);
  // The flag goes only once the caret is placed, so a later focus change leaves the caret alone.
  grid_.ClearOpenedByClick();
}

// The template bodies stand in this file, so a new kind needs a line here and its extern line in
// the header, or it does not link.
template class TGridDropDownWrapper<TQvTrackBarDropDown>;
template class TGridDropDownWrapper<TQvMemoDropDown>;
template class TGridDropDownWrapper<TQvCalculatorDropdown>;
template class TGridDropDownWrapper<TQvTimePickerDropDown>;
template class TGridDropDownWrapper<TQvDetailDropDown>;
template class TGridDropDownWrapper<TQvMultiColumnDropDown>;
template class TGridDropDownWrapper<TCustomQvGridDropDown>;
template class TGridDropDownWrapper<TQvColorPickerDropDown>;
template class TGridDropDownWrapper<TQvImagePickerDropDown>;
template class TGridDropDownWrapper<TQvControlDropDown>;

void TGridGridDropDown::BeforeCommit(std::uint16_t) {
  if (ReadOnly()) return;
  // With "Berlin" in the list and "berlin" typed, the text becomes "Berlin" before it is
  // committed. An unknown text or an exact match stays as it is.
  const int i = LookupList().IndexOf(Text());
  if (i < 0 || LookupList().Strings(i) == Text()) return;
  SetText(LookupList().Strings(i));
  SetItemIndex(i);
}

void TGridColorDropDown::DropDownHidden() {
  TGridDropDownWrapper::DropDownHidden();
  if (grid_.Grid().MouseActions()->DirectComboClose()) grid_.FocusGrid();
}

// ---- TGridDateTimePicker

TGridDateTimePicker::TGridDateTimePicker(TComponent* AOwner)
    : TGridEditorOf(AOwner, TWrapperGrid::Unchecked(AOwner)) {
  MinimumWidth = -1;
  CaptureEndTabs = true;
}

void TGridDateTimePicker::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (!KeyIn(Key, {VK_TAB, VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_END}) || grid_.GridOrNull() == nullptr) {
    TQvDateTimePicker::KeyDown(Key, Shift);
    return;
  }
  if (Key == VK_ESCAPE) {
    SetDate(grid_.DateTimeEditValue());
    grid_.CloseCellEditor();
    grid_.FocusGrid();
    return;
  }
  const bool backward = (Shift & ssShift) != 0;
  if (Key == VK_RETURN) {
    grid_.CloseCellEditor();
    grid_.FocusGrid();
    if (grid_.Grid().Navigation()->AdvanceOnEnter()) grid_.AdvanceAfterEnter(!backward, false, true);
    return;
  }
  const TShiftState keys = Shift & (ssShift | ssAlt | ssCtrl);
  const bool timeFocused = TimePart() != nullptr && TimePart()->Focused();
  // Plain Tab leaves the cell only from the time part; from the date part it falls through to the
  // picker. Without a time part, timeFocused is false.
  if ((Key == VK_TAB && grid_.WantsTab() && timeFocused && keys == 0) || (!timeFocused && keys == ssShift)) {
    grid_.CloseCellEditor();
    grid_.FocusGrid();
    const double v = GetDateTime();
    grid_.Grid().SetCurrentCellText(FormatDateValue(FormatSettings.ShortDateFormat, v) + " " +
                                    FormatDateValue(FormatSettings.LongTimeFormat, v));
    grid_.TabAdvance(backward);
    return;
  }
  TQvDateTimePicker::KeyDown(Key, Shift);
}
