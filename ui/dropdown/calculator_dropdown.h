// The calculator drop-down.
#pragma once

#include "ui/dropdown/dropdown.h"

class TQvCalculatorDropdown : public TQvCustomDropDown {
public:
  using TQvCustomDropDown::TQvCustomDropDown;
  // Completes a pending calculation and shows its result.
  virtual void CalcResult() {}
};
