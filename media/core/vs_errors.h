// The camera library's exception class, raised by its capture, decoder and device layers.
#pragma once

#include "platform/base/exception.h"

class EVsMediaError : public Exception {
public:
  using Exception::Exception;
};
