/*
 * Compares the millisecond tick counter with the steady clock, and takes a tick difference across
 * the 32-bit wrap.
 */
#include "platform/kernel/tickcount.h"

#include <gtest/gtest.h>

#include "tests/support/pump.h"

TEST(TickCount, AdvancesInMillisecondsAndDifferencesSurviveTheWrap) {
  const auto start = SteadyClock::now();
  const std::uint32_t a = GetTickCount();
  ASSERT_TRUE(WaitUntil([&] { return TickDiff(GetTickCount(), a) >= 30; }));
  const long long ms = MsSince(start);
  EXPECT_GE(ms, 29);    // thirty ticks took thirty milliseconds of the steady clock
  EXPECT_LT(ms, 2000);
  // 0xFFFFFFFB lies 5 ticks before the wrap and 5 lies 5 after it, hence 10.
  EXPECT_EQ(TickDiff(5u, 0xFFFFFFFBu), 10u);
}
