// What the picker drop-downs (detail, image, colour) share: which keys move a list, which keys
// type ahead, and sizing the pop-up around its hosted control.
#pragma once

#include <cstdint>

#include "ui/dropdown/item_selector.h"

class TControl;
class TQvCustomDropDown;

// PgUp, PgDn and the four arrows: consumed while the pop-up is open.
bool IsNavigationKey(std::uint16_t Key);
// Alt is held for a key message: as the message carries it, or held now (a key relayed from the
// pop-up's control carries none). Such keys are the drop-down's own (Alt+Up and Alt+Down open and
// close it), not the picker's.
bool AltHeld(std::intptr_t KeyData);
// The keys whose code is a character a caption can start with: letters (their upper-case code),
// digits and the space. Other keys (Enter, Esc, Backspace, Shift, ...) take no part in type-ahead.
bool LookupCharOfKey(std::uint16_t Key);
// The pop-up's width becomes the control's (Width) and its height the control's with the border
// and the visible bars (Height), as the drop-down's automatic size does.
void SizePopupToControl(TQvCustomDropDown& DropDown, const TControl& Control, bool Width, bool Height);

// Moves a picker's item index by a step over its Count items.
template <class Picker>
void StepItemIndex(Picker& P, TIndexStep Step, int Current, int Count) {
  if (const int i = SteppedIndex(Step, Current, Count); i >= 0) P.SetItemIndex(i);
}

// A choice made in the picker's open list: taken when it names one of the Count items (the list
// may hold an index beyond them), the pop-up closing unless the choice came from a key.
template <class Picker>
void TakeListChoice(Picker& P, int Index, int Count, bool Keyboard) {
  if (Index >= Count) return;
  P.SetItemIndex(Index);
  if (!Keyboard) P.DoDropUp(false);
}
