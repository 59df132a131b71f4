// The control drop-down: its pop-up shows any control the user of the component supplies
// (Control / SetControl of the base), placed in the pop-up once loaded and forgotten when freed.
#pragma once

#include "ui/dropdown/dropdown.h"

class TQvControlDropDown : public TQvCustomDropDown {
public:
  using TQvCustomDropDown::TQvCustomDropDown;
  // After loading, the control is put into the pop-up at once.
  void Loaded() override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
};
