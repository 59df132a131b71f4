#include "tests/support/pump.h"

#include <thread>

#include "platform/kernel/application.h"

long long MsSince(SteadyClock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - t).count();
}

bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs) {
  const auto start = SteadyClock::now();
  while (!Done()) {
    if (MsSince(start) > TimeoutMs) return false;
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void PumpFor(int Ms) {
  const auto start = SteadyClock::now();
  while (MsSince(start) < Ms) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs) {
  const auto start = SteadyClock::now();
  while (!Done()) {
    if (MsSince(start) > TimeoutMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

ExceptionCatcher::ExceptionCatcher() {
  Application->OnException = [this](const std::exception& e) {
    messages.push_back(TApplication::ExceptionMessage(e));
  };
}

ExceptionCatcher::~ExceptionCatcher() { Application->OnException = nullptr; }
