// SafeCall: the guard around every call into program code from an event, a message or a thread
// hand-over. What the call throws does not propagate: it goes to the installed handler (the
// application object installs its HandleException), or to stderr while none is installed.
#pragma once

#include <exception>
#include <functional>

void SafeCall(const std::function<void()>& Fn);

using TSafeCallHandler = void (*)(const std::exception& E);
void SetSafeCallHandler(TSafeCallHandler Handler);
