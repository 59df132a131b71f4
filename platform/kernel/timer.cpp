/*
 * Drives OnTimer from a window timer: the setters go through UpdateTimer, which kills the old
 * timer and sets a new one only when enabled with a non-zero interval, and WM_TIMER comes back
 * through WndProc to Timer.
 */
#include "platform/kernel/timer.h"

#include "platform/kernel/application.h"

namespace {
constexpr std::uintptr_t kTimerId = 1;
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
  handle_ = AllocateHWnd([this](TMessage& m) { WndProc(m); });
  UpdateTimer();
}

TTimer::~TTimer() {
  enabled_ = false;
  KillTimer(handle_, kTimerId);
  DeallocateHWnd(handle_);
}

void TTimer::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  enabled_ = Value;
  UpdateTimer();
}

void TTimer::SetInterval(std::uint32_t Value) {
  if (Value == interval_) return;
  interval_ = Value;
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  KillTimer(handle_, kTimerId);
  if (enabled_ && interval_ != 0) SetTimer(handle_, kTimerId, interval_);
}

void TTimer::WndProc(TMessage& Message) {
  if (Message.Msg == WM_TIMER) {
    SafeCall([this] { Timer(); });
    return;
  }
  DefWindowProc(Message);
}

void TTimer::Timer() {
  // Drops a tick that arrives after the timer was switched off.
  if (!enabled_) return;
  // A copy: the handler may free this timer (and with it the member) while it runs.
  TNotifyEvent handler = OnTimer;
  if (handler) handler(this);
}

TTimer* NewTimer(TComponent* Owner, const char* Name, std::uint32_t Interval, bool Enabled) {
  TTimer* t = new TTimer(Owner);
  t->SetName(Name);
  // A new timer is already running at 1000 ms, so it is stopped before its real interval goes in.
  t->SetEnabled(false);
  t->SetInterval(Interval);
  t->SetEnabled(Enabled);
  return t;
}
