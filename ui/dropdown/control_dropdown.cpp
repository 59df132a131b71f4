/*
 * Hosts a control in the pop-up, which is built once loading is done, and drops the control when
 * it is removed.
 */
#include "ui/dropdown/control_dropdown.h"

void TQvControlDropDown::Loaded() {
  TQvCustomDropDown::Loaded();
  if (Control() == nullptr) return;
  CreateDropDownForm();
  PlaceDropDownControl();
}

void TQvControlDropDown::Notification(TComponent* AComponent, TOperation Operation) {
  // Compared before the base class handles the removal, which could change Control().
  const bool hosted = AComponent != nullptr && AComponent == Control();
  TQvCustomDropDown::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && hosted && !(ComponentState() & csDestroying)) SetControl(nullptr);
}
