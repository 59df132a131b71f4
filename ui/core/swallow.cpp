#include "ui/core/swallow.h"

#include <stdexcept>
#include <string>

#include "platform/base/swallow.h"

void SwallowUiError(const char* Where, const std::exception& Error) {
  const std::string where = std::string("ui: ") + Where;
  // Called from the handler that caught Error, so it is the exception in flight.
  std::exception_ptr current = std::current_exception();
  LogSwallowed(where.c_str(), current ? current : std::make_exception_ptr(std::runtime_error(Error.what())));
}
