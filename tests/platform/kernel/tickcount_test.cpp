#include "platform/kernel/tickcount.h"

#include <gtest/gtest.h>

#include <thread>

TEST(TickCount, AdvancesInMillisecondsAndDifferencesSurviveTheWrap) {
  const std::uint32_t a = GetTickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const std::uint32_t d = TickDiff(GetTickCount(), a);
  EXPECT_GE(d, 29u);
  EXPECT_LT(d, 2000u);
  EXPECT_EQ(TickDiff(5u, 0xFFFFFFFBu), 10u);
}
