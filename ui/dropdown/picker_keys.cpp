/*
 * Classifies keys by their virtual-key codes and fits a pop-up form to a control; the functions
 * keep no state, and the fitting does nothing until the form exists.
 */
#include "ui/dropdown/picker_keys.h"

#include <cmath>

#include "platform/gui/key_state.h"
#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/dropdown_form.h"

bool IsNavigationKey(std::uint16_t Key) {
  return Key == VK_PRIOR || Key == VK_NEXT || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN;
}

bool AltHeld(std::intptr_t KeyData) { return (KeyDataToShiftState(KeyData) & ssAlt) || GetKeyState(VK_MENU) < 0; }

bool LookupCharOfKey(std::uint16_t Key) {
  return Key == VK_SPACE || (Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z');
}

void SizePopupToControl(TQvCustomDropDown& DropDown, const TControl& Control, bool Width, bool Height) {
  TDropDownForm* form = DropDown.DropDownForm();
  if (form == nullptr) return;
  const double s = DropDown.ScaleFactor();
  int w = form->Width(), h = form->Height();
  if (Width) w = Control.Width();
  if (Height) {
    h = 2 * DropDown.DropDownBorderWidth + Control.Height();
    // Bars are scaled here, while the border and the control's height are taken as they are: a
    // header of 25 at scale 1.5 adds 38, from 37.5 rounded up.
    if (DropDown.DropDownHeader().Visible) h += static_cast<int>(std::lround(DropDown.DropDownHeader().Height * s));
    if (DropDown.DropDownFooter().Visible) h += static_cast<int>(std::lround(DropDown.DropDownFooter().Height * s));
  }
  form->SetBounds(form->Left(), form->Top(), w, h);
}
