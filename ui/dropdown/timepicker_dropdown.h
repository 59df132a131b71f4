// The time picker drop-down.
#pragma once

#include "ui/dropdown/dropdown.h"

class TQvTimePickerDropDown : public TQvCustomDropDown {
public:
  using TQvCustomDropDown::TQvCustomDropDown;
};
