// Accept rate and line throughput of the command server on loopback. Not part of the normal
// run; start it with --gtest_also_run_disabled_tests --gtest_filter='*Benchmark*'.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "tests/support/loopback_client.h"
#include "net/core/cmdserver.h"

namespace {

TEST(CommandServerBenchmark, DISABLED_AcceptRateAndLineThroughput) {
  TNetCmdTCPServer server;
  server.Bindings().Add()->SetIP("127.0.0.1");
  TNetCommandHandler* noop = server.CommandHandlers().Add();
  noop->SetCommand("NOOP");
  server.SetActive(true);
  const uint16_t port = server.Bindings().Items(0)->Port();

  const int connections = 500;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < connections; ++i) {
    LoopbackClient c(port);
    ASSERT_EQ(c.ReadLine(), "200 Welcome");
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("accepted %d connections (greeting read each) in %.3f s: %.0f per second\n", connections, secs,
              connections / secs);

  LoopbackClient c(port);
  ASSERT_EQ(c.ReadLine(), "200 Welcome");
  const int roundTrips = 20000;
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < roundTrips; ++i) {
    ASSERT_TRUE(c.Send("NOOP\r\n"));
    ASSERT_EQ(c.ReadLine(), "200 Ok");
  }
  secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d command round trips in %.3f s: %.0f per second\n", roundTrips, secs, roundTrips / secs);

  // Pipelined: 100 commands per send. Every reply is a small write of its own, so the
  // connection's Nagle setting (on by default) shapes this figure.
  const int lines = 20000;
  std::string batch;
  for (int i = 0; i < 100; ++i) batch += "NOOP\r\n";
  start = std::chrono::steady_clock::now();
  for (int sent = 0; sent < lines; sent += 100) {
    ASSERT_TRUE(c.Send(batch));
    for (int i = 0; i < 100; ++i) ASSERT_EQ(c.ReadLine(), "200 Ok");
  }
  secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d command lines answered in %.3f s: %.0f per second\n", lines, secs, lines / secs);
  server.SetActive(false);
}

}  // namespace
