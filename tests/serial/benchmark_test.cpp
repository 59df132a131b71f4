// Figures of the receive path: latency from a byte written on the far end to the avail event
// on the port's thread, and sustained throughput. The bounds are loose (machines under load
// run the suite); the figures are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/kernel/application.h"
#include "serial/com_port.h"
#include "tests/support/config_home.h"
#include "tests/support/pty_pair.h"
#include "tests/support/pump.h"

namespace {

// Runs the messages of the test thread without sleeping until done() holds.
bool Spin(const std::function<bool()>& done, int timeoutMs) {
  // There is no sleep between two rounds on purpose: a pause here would be added to the latency
  // the caller measures.
  const auto start = SteadyClock::now();
  while (!done()) {
    if (MsSince(start) > timeoutMs) return false;
    Application->ProcessMessages();
  }
  return true;
}

}  // namespace

// Each round sends one byte and waits until the handler has read it, so there is never more than
// one byte under way and each sample belongs to one write.
TEST(SerialBenchmark, LatencyFromTheLineToTheAvailEvent) {
  ScopedConfigHome settings;
  PtyPair pty;
  settings.MapPort(5, pty.SlavePath());
  SteadyClock::time_point arrived;
  size_t received = 0;
  TSerComPort port;
  port.SetComNumber(5);
  port.SetAutoOpen(false);
  port.OnTriggerAvail = [&](TObject*, uint16_t) {
    // Everything waiting is read before the clock is taken, so a sample covers the way to the
    // event and the reading of the byte, but not the return to Spin().
    while (port.CharReady()) {
      port.GetChar();
      ++received;
    }
    arrived = SteadyClock::now();
  };
  port.SetOpen(true);
  std::vector<double> micros;
  for (int i = 0; i < 400; ++i) {
    const size_t before = received;
    const auto sent = SteadyClock::now();
    pty.Write("x");
    ASSERT_TRUE(Spin([&] { return received > before; }, 2000));
    micros.push_back(std::chrono::duration<double, std::micro>(arrived - sent).count());
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  std::sort(micros.begin(), micros.end());
  const double median = micros[micros.size() / 2];
  // With 400 sorted samples the index is 400 * 99 / 100 = 396, the 397th smallest, so three
  // samples may lie above it; the median is at index 200.
  const double p99 = micros[micros.size() * 99 / 100];
  std::printf("latency line -> OnTriggerAvail: median %.0f us, p99 %.0f us, max %.0f us\n", median, p99,
              micros.back());
  RecordProperty("latency_median_us", static_cast<int>(median));
  RecordProperty("latency_p99_us", static_cast<int>(p99));
  EXPECT_LT(p99, 50000.0);
}

TEST(SerialBenchmark, SustainedThroughput) {
  ScopedConfigHome settings;
  PtyPair pty;
  settings.MapPort(5, pty.SlavePath());
  std::string received;
  TSerComPort port;
  port.SetComNumber(5);
  port.SetAutoOpen(false);
  port.SetBaud(115200);
  port.OnTriggerAvail = [&](TObject*, uint16_t) {
    while (port.CharReady()) received.push_back(port.GetChar());
  };
  port.SetOpen(true);

  // 115200 baud with 10 bits a character: 11520 characters a second, for three seconds.
  std::string sent;
  // Without i / 251 the bytes would repeat every 256 characters and a lost block of that length
  // could go unseen. The term adds one more every 251 characters: from i = 250 to i = 251 the byte
  // grows by 8, not by 7.
  for (size_t i = 0; i < 3 * 11520; ++i) sent.push_back(static_cast<char>(i * 7 + i / 251));
  std::atomic<bool> done{false};
  const auto start = SteadyClock::now();
  std::thread writer([&] {
    for (size_t at = 0; at < sent.size(); at += 58) {  // 58 characters every 5 ms
      pty.Write(sent.substr(at, 58));
      // Each wake-up is reckoned from start, so a late one does not delay those after it. 58
      // characters every 5 ms are 11600 a second, just above the line's 11520; the 34560
      // characters go out in 596 pieces, in about 2.98 s.
      std::this_thread::sleep_until(start + std::chrono::milliseconds(5 * (at / 58 + 1)));
    }
    done = true;
  });
  const bool all = PumpUntil([&] { return received.size() >= sent.size(); }, 15000);
  writer.join();
  const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
  EXPECT_TRUE(all);
  EXPECT_TRUE(received == sent);
  std::printf("paced 115200 baud: %zu characters in %.2f s\n", received.size(), seconds);
  EXPECT_LT(seconds, 6.0);

  // As fast as the pseudo-terminal goes.
  received.clear();
  std::string burst(2 * 1024 * 1024, '\0');
  // The pattern repeats every 253 bytes, which does not divide a power of two, so a block of 256
  // bytes lost or repeated shifts all that follows and fails the comparison.
  for (size_t i = 0; i < burst.size(); ++i) burst[i] = static_cast<char>(i % 253);
  const auto burstStart = SteadyClock::now();
  // The burst is written on a thread of its own because a pseudo-terminal holds only a little
  // unread data: a write of 2 MB on this thread could block while the handler that empties the
  // port waits for this thread's messages.
  std::thread burstWriter([&] { pty.Write(burst); });
  const bool burstAll = PumpUntil([&] { return received.size() >= burst.size(); }, 60000);
  burstWriter.join();
  const double burstSeconds = std::chrono::duration<double>(SteadyClock::now() - burstStart).count();
  EXPECT_TRUE(burstAll);
  EXPECT_TRUE(received == burst);
  std::printf("burst: %.1f MB/s (%.0f times 115200 baud)\n", burst.size() / burstSeconds / 1e6,
              burst.size() / burstSeconds / 11520.0);
}
