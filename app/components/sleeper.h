// A wait that keeps the message loop running: timers, socket notifications, serial events and
// paints go on while the caller waits. Each wait keeps its own deadline, also when another wait
// starts inside it (from a timer or socket handler); the inner one ends at its own time and the
// outer one then waits out the rest of its own.
#pragma once

#include <cstdint>

#include "platform/base/component.h"

class TTimer;

class TSleeper : public TComponent {
public:
  explicit TSleeper(TComponent* AOwner);
  ~TSleeper() override;

  // The owned timer's interval in milliseconds (0 without a timer).
  std::uint32_t Interval() const;
  void SetInterval(std::uint32_t Value);

  // Waits Ms milliseconds while processing messages; returns the milliseconds that passed. Returns
  // early when the application is terminating.
  std::int64_t Sleep(std::uint32_t Ms);
  // Starts the timer with its interval and processes messages until it has fired.
  void WaitForTimer();
  // The timer's event: timer off, finished.
  void TimerElapsed(TObject* Sender);

private:
  TTimer* timer_ = nullptr;
  bool finished_ = false;
};
