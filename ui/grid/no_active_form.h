// The borderless form of the grid's hover buttons: it never becomes the active window, so the
// grid's form keeps the activation while the buttons are clicked.
#pragma once

#include "platform/gui/forms.h"

class TNoActiveForm : public TForm {
public:
  explicit TNoActiveForm(TComponent* AOwner);

protected:
  void WndProc(TMessage& Message) override;
};
