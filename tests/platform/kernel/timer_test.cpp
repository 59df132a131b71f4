#include "platform/kernel/timer.h"

#include "platform/kernel/threads.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Timer, TicksOnTheGuiThreadWithItsSender) {
  TTimer timer;
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000u);
  timer.SetInterval(15);
  int ticks = 0;
  bool allOnMain = true;
  TObject* sender = nullptr;
  timer.OnTimer = [&](TObject* s) {
    ++ticks;
    allOnMain = allOnMain && IsMainThread();
    sender = s;
  };
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 5; }));
  EXPECT_TRUE(allOnMain);
  EXPECT_EQ(sender, &timer);
  timer.SetEnabled(false);
  ticks = 0;
  PumpFor(60);  // a window in which a disabled timer may not tick
  EXPECT_EQ(ticks, 0);
  timer.SetEnabled(true);
  timer.SetInterval(0);  // no ticks at interval 0
  PumpFor(40);  // a window in which a timer of interval 0 may not tick
  EXPECT_EQ(ticks, 0);
}

// Switching off and on again, and a new interval while running, start a whole new period.
TEST(Timer, RestartSemantics) {
  struct Case {
    const char* what;
    std::function<void(TTimer&)> restart;
  };
  const std::vector<Case> cases = {
      {"disable and enable", [](TTimer& t) { t.SetEnabled(false); t.SetEnabled(true); }},
      {"new interval", [](TTimer& t) { t.SetInterval(121); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTimer timer;
    timer.SetInterval(120);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) { ++ticks; };
    PumpFor(80);  // time on purpose: most of the first period has passed
    c.restart(timer);
    const auto restarted = SteadyClock::now();
    ticks = 0;  // a slow machine may have seen the first period end already
    EXPECT_TRUE(PumpUntil([&] { return ticks > 0; }));
    EXPECT_GE(MsSince(restarted), 110);
  }
}

TEST(Timer, LongIntervalsAndOneShotUse) {
  // The start timer pattern: 1 ms, frees itself on its first tick.
  int starts = 0;
  auto* start = new TTimer();
  start->SetInterval(1);
  start->OnTimer = [&](TObject* s) {
    ++starts;
    delete static_cast<TTimer*>(s);
  };
  ASSERT_TRUE(PumpUntil([&] { return starts > 0; }));
  PumpFor(20);  // a window in which a freed timer may not tick
  EXPECT_EQ(starts, 1);

  TTimer slow;
  slow.SetInterval(10000);
  int slowTicks = 0;
  slow.OnTimer = [&](TObject*) { ++slowTicks; };
  PumpFor(50);  // a window in which a 10 s timer may not tick
  EXPECT_EQ(slowTicks, 0);
}

TEST(Timer, OwnerFreesTheTimer) {
  auto* owner = new TComponent();
  auto* timer = new TTimer(owner);
  timer->SetInterval(5);
  int ticks = 0;
  timer->OnTimer = [&](TObject*) { ++ticks; };
  const HWND handle = timer->Handle();
  EXPECT_TRUE(IsWindow(handle));
  delete owner;
  EXPECT_FALSE(IsWindow(handle));
  PumpFor(30);  // a window in which the owner's freed timer may not tick
  EXPECT_EQ(ticks, 0);
}
