// Swallow: the one way to let a failure pass without raising it further (a destructor that
// closes a socket, a picture that does not load, a clean-up step after another failure). The
// call runs; whatever it throws is caught, one line "<where>: <message> (ignored)" goes to the
// installed sink (the program sends it to its protocol window) or, while none is installed, to
// the error output, and the caller goes on.
#pragma once

#include <exception>
#include <string>
#include <utility>

// Receives one Windows-1252 line per swallowed failure, on the thread that swallowed it.
using TSwallowSink = void (*)(const std::string& Line);
void SetSwallowSink(TSwallowSink Sink);

// Writes the line for the failure to the sink or the error output; never throws.
void LogSwallowed(const char* Where, std::exception_ptr Error) noexcept;

// The text of a failure: Exception's message, what() of any other standard exception, or
// "unknown exception".
std::string SwallowedText(std::exception_ptr Error);

// Runs Fn; true when it returned normally, false when it threw (the failure is logged).
template <class F>
bool Swallow(const char* Where, F&& Fn) noexcept {
  try {
    std::forward<F>(Fn)();
    return true;
  } catch (...) {
    LogSwallowed(Where, std::current_exception());
    return false;
  }
}
