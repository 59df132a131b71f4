// The memo drop-down.
#pragma once

#include "ui/dropdown/dropdown.h"

class TQvMemoDropDown : public TQvCustomDropDown {
public:
  using TQvCustomDropDown::TQvCustomDropDown;
  // The memo's lines while the pop-up memo exists, else the kept lines.
  virtual std::string GetMemoText() const;
  TStringList& Lines() { return lines_; }

private:
  TStringList lines_;
};
