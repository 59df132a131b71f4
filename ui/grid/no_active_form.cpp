/*
 * Answers mouse activation itself with MA_NOACTIVATE, which refuses the activation but still lets
 * the click through to the form.
 */
#include "ui/grid/no_active_form.h"

#include "platform/gui/no_activate_window.h"

TNoActiveForm::TNoActiveForm(TComponent* AOwner) : TForm(AOwner) { MakeNoActivatePopup(this); }

void TNoActiveForm::WndProc(TMessage& Message) {
  if (Message.Msg == WM_MOUSEACTIVATE) {
    Message.Result = MA_NOACTIVATE;
    return;
  }
  TForm::WndProc(Message);
  // Set after the base call, which could otherwise overwrite the result.
  if (Message.Msg == WM_ACTIVATE) Message.Result = 1;
}
