#include "serial/base.h"

#include <chrono>

#include "platform/kernel/messages.h"
#include "platform/os/files.h"

uint32_t MillisecondClock() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int32_t TicksFromMs(uint32_t ms) { return static_cast<int32_t>(ms / kMsPerTick); }

void SetTickTimerAt(TickTimer& timer, int32_t ticks, uint32_t nowMs) {
  if (ticks > kMaxTimerTicks) ticks = kMaxTimerTicks;
  if (ticks < 0) ticks = 0;
  timer.StartTicks = TicksFromMs(nowMs);
  timer.ExpireTicks = timer.StartTicks + ticks;
}

bool TickTimerExpiredAt(const TickTimer& timer, uint32_t nowMs) {
  // Ticks passed since the start, counted modulo the tick range, so that a timer set shortly
  // before the clock wraps expires after its ticks and not half the range later.
  const int32_t now = TicksFromMs(nowMs);
  const int32_t passed = (now - timer.StartTicks + kTickRange) % kTickRange;
  return passed > timer.ExpireTicks - timer.StartTicks;
}

void SetTickTimer(TickTimer& timer, int32_t ticks) { SetTickTimerAt(timer, ticks, MillisecondClock()); }

bool TickTimerExpired(const TickTimer& timer) { return TickTimerExpiredAt(timer, MillisecondClock()); }

bool FileExistsZ(const char* name) { return name != nullptr && FileExists(name); }

bool ComponentIsLoading(const TComponent* component) {
  return component != nullptr && component->HasState(csLoading);
}

void PumpPendingMessage() { ProcessThreadMessages(); }
