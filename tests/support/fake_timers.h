// A periodic-timer service for tests: the test calls Tick() where the timer's thread would, and
// the GUI thread's messages are delivered after each tick. Its clock runs with the system's and
// moves ahead by what the test gives Advance, so a test lets time pass without waiting.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/kernel/application.h"
#include "platform/kernel/periodic_timer.h"

class FakeTimers : public TPeriodicTimers {
public:
  bool GetCaps(TTimerCaps& Caps) override {
    Caps = {1, 1000000};
    return capsReadable;
  }
  std::uint32_t Start(std::uint32_t Period, std::uint32_t, std::function<void()> Callback) override {
    period = Period;
    callback = std::move(Callback);
    ++starts;
    return 7;
  }
  void Kill(std::uint32_t Id) override {
    if (Id == 7) callback = nullptr;
  }
  std::int64_t NowMs() override { return TPeriodicTimers::NowMs() + advanced; }
  void Advance(std::int64_t Ms) { advanced += Ms; }
  bool Running() const { return static_cast<bool>(callback); }
  void Tick() {
    if (callback) callback();
    Application->ProcessMessages();
  }
  bool capsReadable = true;
  std::uint32_t period = 0;
  int starts = 0;
  std::int64_t advanced = 0;
  std::function<void()> callback;
};
