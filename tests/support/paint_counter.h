// A control that counts its paints and draws nothing: for tests of what is repainted when.
#pragma once

#include "platform/gui/controls.h"

class PaintCounter : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  int paints = 0;

protected:
  void Paint() override { ++paints; }
};
