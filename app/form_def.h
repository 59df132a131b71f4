// Making a form's design-time components in its definition file: each is named, owned by the
// form and, when it is a control, placed on its parent.
#pragma once

#include <string>
#include <type_traits>

#include "platform/gui/controls.h"

namespace formdef {

// A new T owned by Form, named Name; a control goes on Parent unless that is null.
template <class T>
T* Make(TComponent* Form, TWinControl* Parent, const std::string& Name) {
  T* component = new T(Form);
  component->SetName(Name);
  if constexpr (std::is_base_of_v<TControl, T>)
    if (Parent != nullptr) component->SetParent(Parent);
  return component;
}

}  // namespace formdef
