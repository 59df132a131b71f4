// A periodic-timer service for tests: the test calls Tick() where the timer's thread would, and
// the GUI thread's messages are delivered after each tick.
#pragma once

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
  bool Running() const { return static_cast<bool>(callback); }
  void Tick() {
    if (callback) callback();
    Application->ProcessMessages();
  }
  bool capsReadable = true;
  std::uint32_t period = 0;
  int starts = 0;
  std::function<void()> callback;
};
