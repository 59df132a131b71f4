// The few platform pieces the fuzzed links touch, without Qt: a timer that never ticks (the
// fuzzers call the time-out action themselves) and the exception text of the application.
#include <exception>
#include <string>

#include "platform/kernel/application.h"
#include "platform/kernel/timer.h"

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}
TTimer::~TTimer() = default;
void TTimer::SetEnabled(bool Value) { enabled_ = Value; }
void TTimer::SetInterval(std::uint32_t Value) { interval_ = Value; }
void TTimer::UpdateTimer() {}
void TTimer::WndProc(TMessage&) {}
void TTimer::Timer() {
  if (enabled_ && OnTimer) OnTimer(this);
}

std::string TApplication::ExceptionMessage(const std::exception& E) {
  if (auto* ours = dynamic_cast<const Exception*>(&E)) return ours->Message();
  return E.what();
}
