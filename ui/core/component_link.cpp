/*
 * Moves a component reference together with the free notification that guards it.
 */
#include "ui/core/component_link.h"

void LinkComponent(TComponent* Self, TComponent*& Field, TComponent* Value) {
  if (Value == Field) return;
  if (Field) Field->RemoveFreeNotification(Self);
  Field = Value;
  if (Field) Field->FreeNotification(Self);
}
