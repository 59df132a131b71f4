// A reference from one component to another that clears itself when the other goes away (the
// other tells Self through free notification; Self's Notification calls Unlinked).
#pragma once

#include "platform/base/component.h"

// Points Field at Value, moving Self's free notification from the old to the new component.
void LinkComponent(TComponent* Self, TComponent*& Field, TComponent* Value);
// To be called from Self's Notification: clears Field when it names the removed component.
inline void Unlinked(TComponent*& Field, TComponent* Removed, TOperation Operation) {
  if (Operation == TOperation::opRemove && Removed == Field) Field = nullptr;
}
