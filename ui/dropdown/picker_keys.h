// What the picker drop-downs (detail, image, colour) share: which keys move a list, which keys
// type ahead, and sizing the pop-up around its hosted control.
#pragma once

#include <cstdint>

class TControl;
class TQvCustomDropDown;

// PgUp, PgDn and the four arrows: consumed while the pop-up is open.
bool IsNavigationKey(std::uint16_t Key);
// The keys whose code is a character a caption can start with: letters (their upper-case code),
// digits and the space. Other keys (Enter, Esc, Backspace, Shift, ...) take no part in type-ahead.
bool LookupCharOfKey(std::uint16_t Key);
// The pop-up's width becomes the control's (Width) and its height the control's with the border
// and the visible bars (Height), as the drop-down's automatic size does.
void SizePopupToControl(TQvCustomDropDown& DropDown, const TControl& Control, bool Width, bool Height);
