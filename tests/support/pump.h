// Waiting in tests: running the test thread's messages until a condition holds, for a time, or
// waiting without running them (for conditions another thread makes true).
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <vector>

using SteadyClock = std::chrono::steady_clock;

long long MsSince(SteadyClock::time_point t);

// Runs the thread's messages (and, on the GUI thread, Qt's events) until Done() holds or
// TimeoutMs passed; answers Done().
bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs = 10000);
// Runs the thread's messages for Ms milliseconds.
void PumpFor(int Ms);
// Waits without running messages until Done() holds or TimeoutMs passed; answers Done().
bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs = 5000);

// Collects the messages of Application->HandleException for the lifetime of the object.
class ExceptionCatcher {
public:
  ExceptionCatcher();
  ~ExceptionCatcher();
  ExceptionCatcher(const ExceptionCatcher&) = delete;
  ExceptionCatcher& operator=(const ExceptionCatcher&) = delete;
  std::vector<std::string> messages;
};
