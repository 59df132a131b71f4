// The search panel's text box: Enter searches forwards and Ctrl+Enter backwards, neither
// inserting a line nor sounding a warning.
#pragma once

#include "platform/gui/stdctrls.h"

class TRetEdit : public TEdit {
public:
  explicit TRetEdit(TComponent* AOwner) : TEdit(AOwner) {}
  TNotifyEvent OnReturn;
  TNotifyEvent OnCtrlReturn;

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
};
