// Stands in for the framework's timer component: a hidden window with a window timer whose
// WM_TIMER runs OnTimer on the thread that created the component (the GUI thread).
// Switching Enabled off and on again, or setting Interval while enabled, restarts the period.
// An Interval of 0 stops the ticks. OnTimer runs through SafeCall; the handler may free the timer.
#pragma once

#include "platform/base/component.h"
#include "platform/kernel/messages.h"

#include <cstdint>

class TTimer : public TComponent {
public:
  explicit TTimer(TComponent* AOwner = nullptr);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  std::uint32_t Interval() const { return interval_; }
  void SetInterval(std::uint32_t Value);

  TNotifyEvent OnTimer;

  HWND Handle() const { return handle_; }

protected:
  virtual void Timer();

private:
  void UpdateTimer();
  void WndProc(TMessage& Message);

  bool enabled_ = true;
  std::uint32_t interval_ = 1000;
  HWND handle_ = 0;
};

// A named timer owned by Owner, as a form makes its design-time timers: the interval is set
// while it is off, then it is switched on when Enabled says so.
TTimer* NewTimer(TComponent* Owner, const char* Name, std::uint32_t Interval, bool Enabled);
