/*
 * Drives the shared periodic timers in real time: callbacks record their ticks in atomics, while
 * the test thread polls these with WaitUntil or checks with HoldsFor that they stay unchanged. One
 * timer is killed from outside while a tick is running, the other from inside its own callback.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/kernel/periodic_timer.h"
#include "tests/support/pump.h"

using namespace std::chrono_literals;

TEST(PeriodicTimer, TicksOnItsOwnThreadUntilKilledAndKillWaitsForARunningTick) {
  TPeriodicTimers& timers = TPeriodicTimers::System();
  TTimerCaps caps;
  ASSERT_TRUE(timers.GetCaps(caps));
  EXPECT_GE(caps.PeriodMax, caps.PeriodMin);
  EXPECT_EQ(timers.Start(0, 0, [] {}), 0u);

  std::atomic<int> ticks{0};
  std::atomic<bool> inTick{false};
  const auto caller = std::this_thread::get_id();
  std::atomic<bool> otherThread{true};
  const std::uint32_t id = timers.Start(2, 1, [&] {
    inTick = true;
    if (std::this_thread::get_id() == caller) otherThread = false;
    BusyFor(5);  // a long tick, for Kill to meet
    ++ticks;
    inTick = false;
  });
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(WaitUntil([&] { return ticks >= 3; }));
  // Catches a tick in progress, so that Kill has something to wait for and the check of inTick
  // after it means something.
  ASSERT_TRUE(WaitUntil([&] { return inTick.load(); }));
  timers.Kill(id);
  EXPECT_FALSE(inTick);
  EXPECT_TRUE(otherThread);
  const int after = ticks;
  EXPECT_TRUE(HoldsFor([&] { return ticks == after; }, 20));
  timers.Kill(id);  // gone: nothing
}

TEST(PeriodicTimer, ACallbackMayKillItsOwnTimer) {
  TPeriodicTimers& timers = TPeriodicTimers::System();
  std::atomic<int> ticks{0};
  std::atomic<std::uint32_t> id{0};
  std::atomic<bool> done{false};
  // The first tick may come before Start's result is stored in id, so the callback yields until id
  // is nonzero; otherwise it could pass 0 to Kill.
  id = timers.Start(1, 1, [&] {
    ++ticks;
    while (id == 0) std::this_thread::yield();
    timers.Kill(id);
    done = true;  // the last touch of this test's variables by the detached timer thread
  });
  EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
  EXPECT_TRUE(HoldsFor([&] { return ticks == 1; }, 20));
}
