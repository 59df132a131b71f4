// The camera library's exception class, raised by its capture, decoder and device layers.
#pragma once

#include "platform/base/exception.h"

class EVsMediaError : public Exception {
public:
  using Exception::Exception;
};

// A programming error caught at run time (an operation used against its contract).
class EAssertionFailed : public Exception {
public:
  using Exception::Exception;
};
