// The track-bar drop-down.
#pragma once

#include "ui/dropdown/dropdown.h"

class TQvTrackBarDropDown : public TQvCustomDropDown {
public:
  using TQvCustomDropDown::TQvCustomDropDown;
  int Position() const { return position_; }
  virtual void SetPosition(int Value) { position_ = Value; }

private:
  int position_ = 0;
};
