// Stands in for the framework's TPersistent: an object whose published state can be copied from
// another object with Assign. A class copies from the sources it knows; the base refuses with
// EConvertError ("Cannot assign a <source> to a <target>").
#pragma once

#include "platform/base/object.h"

class TPersistent : public TObject {
public:
  // Asks the source to copy itself into this object (AssignTo); a null source is refused too.
  virtual void Assign(const TPersistent* Source);

protected:
  virtual void AssignTo(TPersistent* Dest) const;
};
