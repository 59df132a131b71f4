// The one place where the user-interface library lets an error pass without raising it further
// (a picture that cannot be read or drawn is simply not shown): it is logged with where it
// happened through the one swallow log (platform/base/swallow.h).
#pragma once

#include <exception>

void SwallowUiError(const char* Where, const std::exception& Error);
