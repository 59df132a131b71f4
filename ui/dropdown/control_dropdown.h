// The control drop-down: hosts any control in its pop-up.
#pragma once

#include "ui/dropdown/dropdown.h"

class TQvControlDropDown : public TQvCustomDropDown {
public:
  using TQvCustomDropDown::TQvCustomDropDown;
  TControl* Control = nullptr;
};
