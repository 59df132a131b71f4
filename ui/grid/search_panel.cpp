#include "ui/grid/search_panel.h"

void TRetEdit::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (Key == VK_RETURN) {
    Key = 0;
    if (Shift & ssCtrl) {
      if (OnCtrlReturn) OnCtrlReturn(this);
    } else if (OnReturn) {
      OnReturn(this);
    }
    return;
  }
  TEdit::KeyDown(Key, Shift);
}

void TRetEdit::KeyPress(char& Key) {
  if (Key == '\n' || Key == '\r') {
    char typed = Key;
    if (OnKeyPress) OnKeyPress(this, typed);
    Key = 0;
    return;
  }
  TEdit::KeyPress(Key);
}
