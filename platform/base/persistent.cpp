/*
 * Copying is dispatched to the source: Assign calls its AssignTo, and the base version of that
 * throws, naming the dynamic types of both objects.
 */
#include "platform/base/persistent.h"

#include "platform/base/errors.h"

#include <typeinfo>

void TPersistent::Assign(const TPersistent* Source) {
  if (Source) {
    Source->AssignTo(this);
    return;
  }
  throw EConvertError(std::string("Cannot assign a nil to a ") + typeid(*this).name());
}

void TPersistent::AssignTo(TPersistent* Dest) const {
  throw EConvertError(std::string("Cannot assign a ") + typeid(*this).name() + " to a " +
                      (Dest ? typeid(*Dest).name() : "nil"));
}
