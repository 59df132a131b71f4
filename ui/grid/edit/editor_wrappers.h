// The in-cell editors that wrap the foundation's controls for the string grid: the edits with a
// button, the unit edit, the wide edits and memo, the check box and the push button. Each keeps
// its owner grid, hands the navigation keys back to it, validates the text through it before the
// cell is left, brings the saved text back on Esc, reports text changes through the grid's
// events and ends editing when it loses the focus.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/stdctrls.h"
#include "ui/controls/edit_button.h"
#include "ui/controls/wide_edit.h"
#include "ui/grid/edit/wrapper_grid.h"

class TGridEditBtn : public TGridEditorOf<TQsgEditBtn> {
public:
  // The owner must be a string grid.
  explicit TGridEditBtn(TComponent* AOwner);
  // Ends editing after the button's text went through the grid.
  bool StopEditAfterClick = false;
  bool AutoComplete() const { return autoComplete_; }
  // The button: the text goes through the grid's ellipsis-click handling.
  void ButtonClick(TObject* Sender);
  // Completes the text from the grid's lookup items.
  void DoLookup();

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyUp(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void TextChanged() override;
  void WndProc(TMessage& Message) override;
  void DblClick() override;

private:
  void Paste();
  bool autoComplete_ = true;
  int caretAtKeyDown_ = 0;
};

class TGridUnitEditBtn : public TGridEditorOf<TQsgUnitEditBtn> {
public:
  explicit TGridUnitEditBtn(TComponent* AOwner);
  void ButtonClick(TObject* Sender);

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void WndProc(TMessage& Message) override;
};

// What the wide editors share: on exit their text goes to the grid as the wide edit value (the
// hidden editor keeps one blank); they claim Enter, Esc and (with goTabs) Tab, drop Tab and,
// single-line (not Memo), Enter as characters, and put the caret at the end on focus unless the
// grid selects all.
template <class Base, bool Memo>
class TGridWideEditorOf : public TGridEditorOf<Base> {
public:
  using TGridEditorOf<Base>::TGridEditorOf;

protected:
  void KeyPress(char& Key) override;
  void DoExit() override;
  void WndProc(TMessage& Message) override;
};

class TGridUniEdit : public TGridWideEditorOf<TQsgUniEdit, false> {
public:
  using TGridWideEditorOf::TGridWideEditorOf;

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
};

class TGridUniEditBtn : public TGridWideEditorOf<TQsgUniEditBtn, false> {
public:
  using TGridWideEditorOf::TGridWideEditorOf;

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
};

class TGridUniMemo : public TGridWideEditorOf<TQsgUniMemo, true> {
public:
  using TGridWideEditorOf::TGridWideEditorOf;

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
};

extern template class TGridWideEditorOf<TQsgUniEdit, false>;
extern template class TGridWideEditorOf<TQsgUniEditBtn, false>;
extern template class TGridWideEditorOf<TQsgUniMemo, true>;

class TGridCheckBox : public TGridEditorOf<TCheckBox> {
public:
  using TGridEditorOf::TGridEditorOf;

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
};

class TGridButton : public TGridEditorOf<TButton> {
public:
  using TGridEditorOf::TGridEditorOf;

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyUp(std::uint16_t& Key, TShiftState Shift) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;

private:
  // Hides and disables the button, clears the editor-active flag and focuses the grid.
  void HideButton();
};
