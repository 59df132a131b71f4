/*
 * Reads time from the steady clock or from a stored nanosecond count that starts at the present
 * steady time when manual mode begins.
 */
#include "platform/kernel/tick_clock.h"

#include <atomic>

namespace {

std::atomic<bool> manual{false};
// The manual clock as nanoseconds of the steady clock's epoch.
std::atomic<long long> manualNow{0};

long long SinceEpoch(TickClockTimePoint t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

}  // namespace

TickClockTimePoint TickNow() {
  if (!manual.load()) return std::chrono::steady_clock::now();
  return TickClockTimePoint(std::chrono::nanoseconds(manualNow.load()));
}

void UseManualTickClock(bool Manual) {
  if (Manual == manual.load()) return;
  // Stored before the flag changes, so TickNow cannot pair manual mode with an old count.
  if (Manual) manualNow.store(SinceEpoch(std::chrono::steady_clock::now()));
  manual.store(Manual);
}

bool ManualTickClock() { return manual.load(); }

void AdvanceTickClock(std::uint32_t Milliseconds) {
  // Widened first: 5000 ms is 5,000,000,000 ns, too large for 32 bits.
  manualNow.fetch_add(static_cast<long long>(Milliseconds) * 1000000LL);
}
