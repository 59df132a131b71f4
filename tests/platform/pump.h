// Helpers shared by the platform tests.
#pragma once

#include "platform/kernel/application.h"

#include <chrono>
#include <functional>
#include <thread>

using SteadyClock = std::chrono::steady_clock;

inline long long MsSince(SteadyClock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - t).count();
}

// Runs the GUI thread's messages until Done() holds or TimeoutMs passed; returns Done().
inline bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs = 5000) {
  const auto start = SteadyClock::now();
  while (!Done()) {
    if (MsSince(start) > TimeoutMs) return false;
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Runs the GUI thread's messages for Ms milliseconds.
inline void PumpFor(int Ms) {
  const auto start = SteadyClock::now();
  while (MsSince(start) < Ms) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Collects the messages of Application->HandleException for the lifetime of the object.
class ExceptionCatcher {
public:
  ExceptionCatcher() {
    Application->OnException = [this](const std::exception& e) {
      messages.push_back(TApplication::ExceptionMessage(e));
    };
  }
  ~ExceptionCatcher() { Application->OnException = nullptr; }
  std::vector<std::string> messages;
};
