// Timing and base routines of the serial library: time-outs counted in ticks of 55 ms of
// the millisecond clock, the library's component base, bit-flag helpers and the wait that
// keeps the calling thread's messages moving.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/component.h"

// A time-out in ticks of 55 ms. Tick values run from 0 to kTickRange - 1 and wrap with the
// 32-bit millisecond clock (about every 49.7 days).
struct TickTimer {
  int32_t StartTicks = 0;
  int32_t ExpireTicks = 0;
};

constexpr uint32_t kMsPerTick = 55;
constexpr int32_t kTickRange = 78090315;     // 2^32 ms / 55, rounded up
constexpr int32_t kMaxTimerTicks = 39045157;  // half the range: about 24.8 days

// The millisecond clock (wraps at 2^32) and the tick count derived from it.
uint32_t MillisecondClock();
int32_t TicksFromMs(uint32_t ms);

// Starts the timer now for the given ticks (at most kMaxTimerTicks).
void SetTickTimer(TickTimer& timer, int32_t ticks);
// Whether more than the timer's ticks have passed since it was set.
bool TickTimerExpired(const TickTimer& timer);
// The same against a given millisecond clock value.
void SetTickTimerAt(TickTimer& timer, int32_t ticks, uint32_t nowMs);
bool TickTimerExpiredAt(const TickTimer& timer, uint32_t nowMs);

// Takes one pending message of the calling thread, if there is one, and dispatches it; a quit
// request stays pending so that the message loop still ends as usual.
void PumpPendingMessage();

bool FileExistsZ(const char* name);

template <typename T, typename M>
constexpr bool FlagIsSet(T value, M mask) {
  return (value & mask) != 0;
}
template <typename T, typename M>
constexpr void SetFlag(T& value, M mask) {
  value = static_cast<T>(value | mask);
}
template <typename T, typename M>
constexpr void ClearFlag(T& value, M mask) {
  value = static_cast<T>(value & ~mask);
}

// Whether the component is being loaded from its form (null: not loading).
bool ComponentIsLoading(const TComponent* component);

// The base of the serial library's components.
class TSerBaseComponent : public TComponent {
public:
  using TComponent::TComponent;
  // The library's version text; setting it changes nothing, and it is not stored.
  std::string Version() const { return "v4.07"; }
  void SetVersion(const std::string&) {}
};
