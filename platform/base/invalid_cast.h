// The runtime's invalid type-cast error: raised when a value is taken as a kind it is not
// (a JSON number read as a string, a parsed message that is not an object, ...).
// Its text is the system's own German message, in Windows-1252.
#pragma once

#include "platform/base/exception.h"

class EInvalidCast : public Exception {
public:
  EInvalidCast() : Exception("Ung\xFCltige Typumwandlung") {}
  explicit EInvalidCast(std::string message) : Exception(std::move(message)) {}
};
