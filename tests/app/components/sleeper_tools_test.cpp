/*
 * Checks that a waiting TSleeper keeps timers running and that nested waits end independently,
 * then checks the temporary folder and local address helpers. The timing checks mostly use lower
 * bounds, since a busy machine can only lengthen a wait.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdlib>

#include "app/components/sleeper.h"
#include "app/components/zolt_tools.h"
#include "platform/kernel/timer.h"

TEST(Sleeper, WaitsWhileTimersRun) {
  TSleeper sleeper(nullptr);
  EXPECT_EQ(sleeper.Interval(), 1000u);
  TTimer timer(nullptr);
  timer.SetInterval(2);
  int ticks = 0;
  timer.OnTimer = [&](TObject*) { ++ticks; };
  timer.SetEnabled(true);
  const auto elapsed = sleeper.Sleep(40);
  EXPECT_GE(elapsed, 40);
  EXPECT_GT(ticks, 0);

  sleeper.SetInterval(5);
  // With the other timer off, only the sleeper's own 5 ms timer can end this wait.
  timer.SetEnabled(false);
  sleeper.WaitForTimer();  // returns once its own timer fired
  EXPECT_EQ(sleeper.Interval(), 5u);
}

TEST(Sleeper, NestedWaitsKeepTheirOwnDeadlines) {
  TSleeper sleeper(nullptr);
  TTimer timer(nullptr);
  timer.SetInterval(10);
  long long inner = -1;
  timer.OnTimer = [&](TObject*) {
    // Without this the 10 ms timer would fire again during the 30 ms inner wait and start further
    // nested ones.
    timer.SetEnabled(false);
    inner = sleeper.Sleep(30);  // a wait started inside another one
  };
  timer.SetEnabled(true);
  const auto outer = sleeper.Sleep(150);
  EXPECT_GE(inner, 30);
  EXPECT_LT(inner, 150);  // the inner wait does not run on to the outer deadline
  EXPECT_GE(outer, 150);  // nor does it cut the outer one short
}

TEST(ZOLTTools, TempDirAndLocalAddress) {
  const std::string temp = TZOLTTools::GetTempDir();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '/');
  if (const char* env = std::getenv("TMPDIR"); env != nullptr && *env != '\0') {
    std::string expected = env;
    if (expected.back() != '/') expected += '/';
    // Exactly one slash is added when missing: /x becomes /x/, and /x/ stays.
    EXPECT_EQ(temp, expected);
  }
  const std::string ip = TZOLTTools::GetLocalIP();
  in_addr parsed{};
  ASSERT_EQ(inet_pton(AF_INET, ip.c_str(), &parsed), 1) << ip;
  EXPECT_NE(ip.rfind("127.", 0), 0u) << "a loopback address is no use to a peer: " << ip;
}
