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

class TGridEditBtn : public TQsgEditBtn {
public:
  // The owner must be a string grid.
  explicit TGridEditBtn(TComponent* AOwner);
  // Qt widgets keep their settings; nothing needs re-creating before the grid places the editor.
  void RecreateWindow() {}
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
  void DoExit() override;
  void TextChanged() override;
  void WndProc(TMessage& Message) override;
  void DblClick() override;

private:
  void Paste();
  TWrapperGrid grid_;
  bool autoComplete_ = true;
  int caretAtKeyDown_ = 0;
};

class TGridUnitEditBtn : public TQsgUnitEditBtn {
public:
  explicit TGridUnitEditBtn(TComponent* AOwner);
  void RecreateWindow() {}
  void ButtonClick(TObject* Sender);

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void DoExit() override;
  void WndProc(TMessage& Message) override;

private:
  TWrapperGrid grid_;
};

class TGridUniEdit : public TQsgUniEdit {
public:
  explicit TGridUniEdit(TComponent* AOwner);
  void RecreateWindow() {}

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void DoExit() override;
  void WndProc(TMessage& Message) override;

private:
  TWrapperGrid grid_;
};

class TGridUniEditBtn : public TQsgUniEditBtn {
public:
  explicit TGridUniEditBtn(TComponent* AOwner);
  void RecreateWindow() {}

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void DoExit() override;
  void WndProc(TMessage& Message) override;

private:
  TWrapperGrid grid_;
};

class TGridUniMemo : public TQsgUniMemo {
public:
  explicit TGridUniMemo(TComponent* AOwner);
  void RecreateWindow() {}

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void DoExit() override;
  void WndProc(TMessage& Message) override;

private:
  TWrapperGrid grid_;
};

class TGridCheckBox : public TCheckBox {
public:
  explicit TGridCheckBox(TComponent* AOwner);
  void RecreateWindow() {}

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void DoExit() override;

private:
  TWrapperGrid grid_;
};

class TGridButton : public TButton {
public:
  explicit TGridButton(TComponent* AOwner);
  void RecreateWindow() {}

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyUp(std::uint16_t& Key, TShiftState Shift) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DoExit() override;
  void WndProc(TMessage& Message) override;

private:
  // Hides and disables the button, clears the editor-active flag and focuses the grid.
  void HideButton();
  TWrapperGrid grid_;
};
