#include "ui/core/swallow.h"

#include <cstdio>

void SwallowUiError(const char* Where, const std::exception& Error) {
  std::fprintf(stderr, "ui: %s: %s (ignored)\n", Where, Error.what());
}
