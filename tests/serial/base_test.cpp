#include <gtest/gtest.h>

#include <chrono>

#include "platform/kernel/messages.h"
#include "serial/base.h"

namespace {

// Milliseconds after the set until the timer first reports expiry.
uint32_t FirstExpiry(uint32_t startMs, int32_t ticks) {
  TickTimer timer;
  SetTickTimerAt(timer, ticks, startMs);
  for (uint32_t passed = 0; passed < 100000; ++passed)
    if (TickTimerExpiredAt(timer, startMs + passed)) return passed;
  return UINT32_MAX;
}

}  // namespace

TEST(TickTimer, ExpiresAfterItsTicksWhereverTheClockStands) {
  // A tick is 55 ms of the clock; the timer expires once the tick count exceeds the expiry,
  // so 36 ticks take between 1981 and 2035 ms, depending on where in its tick the clock was.
  for (uint32_t start : {0u, 54u, 55u, 1000000u}) {
    const uint32_t first = FirstExpiry(start, 36);
    EXPECT_GE(first, 1981u) << "start " << start;
    EXPECT_LE(first, 2035u) << "start " << start;
  }
}

TEST(TickTimer, SetShortlyBeforeTheClockWrapsStillExpiresAfterItsTicks) {
  // The 32-bit millisecond clock wraps after about 49.7 days; a timer set just before must
  // not wait half the tick range.
  for (uint32_t before : {10u, 100u, 1000u, 2000u}) {
    const uint32_t first = FirstExpiry(UINT32_MAX - before, 36);
    EXPECT_GE(first, 1981u - 55u) << "set " << before << " ms before the wrap";
    EXPECT_LE(first, 2035u + 55u) << "set " << before << " ms before the wrap";
  }
}

TEST(TickTimer, TicksAreLimitedToHalfTheRange) {
  TickTimer a, b;
  SetTickTimerAt(a, 50000000, 5000);
  SetTickTimerAt(b, kMaxTimerTicks, 5000);
  EXPECT_EQ(a.ExpireTicks, b.ExpireTicks);
  EXPECT_EQ(a.ExpireTicks - a.StartTicks, 39045157);
  EXPECT_FALSE(TickTimerExpiredAt(a, 5000 + 1000u * 3600 * 24 * 24));
}

TEST(PumpPendingMessage, ReturnsAtOnceWithNothingPendingAndRunsWhatIsPending) {
  const auto start = std::chrono::steady_clock::now();
  PumpPendingMessage();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

  int seen = 0;
  HWND window = AllocateHWnd([&](TMessage& m) {
    if (m.Msg == WM_USER + 1) ++seen;
  });
  PostMessage(window, WM_USER + 1);
  PumpPendingMessage();
  EXPECT_EQ(seen, 1);
  DeallocateHWnd(window);
}
