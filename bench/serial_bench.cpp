// The serial port's receive path on a pseudo-terminal: latency from a byte written on the far end
// to the avail event on the program's thread (median, 99th percentile and maximum of 400), and
// throughput of a 2 MiB burst through the port next to a plain read loop on the same kind of
// pseudo-terminal (medians of 5 and their ratio).
#include <QCoreApplication>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_stats.h"
#include "platform/kernel/application.h"
#include "serial/com_port.h"
#include "tests/support/config_home.h"
#include "tests/support/pty_pair.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs the thread's messages without sleeping until Done() holds.
bool Spin(const std::function<bool()>& Done, int TimeoutMs) {
  const auto start = Clock::now();
  while (!Done()) {
    if (Clock::now() - start > std::chrono::milliseconds(TimeoutMs)) return false;
    Application->ProcessMessages();
  }
  return true;
}

std::string Burst() {
  std::string s(2 * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i % 253);
  return s;
}

void Latency() {
  ScopedConfigHome settings;
  PtyPair pty;
  settings.MapPort(5, pty.SlavePath());
  Clock::time_point arrived;
  std::size_t received = 0;
  TSerComPort port;
  port.SetComNumber(5);
  port.SetAutoOpen(false);
  port.OnTriggerAvail = [&](TObject*, uint16_t) {
    while (port.CharReady()) {
      port.GetChar();
      ++received;
    }
    arrived = Clock::now();
  };
  port.SetOpen(true);
  std::vector<double> micros;
  for (int i = 0; i < 400; ++i) {
    const std::size_t before = received;
    const auto sent = Clock::now();
    pty.Write("x");
    if (!Spin([&] { return received > before; }, 5000)) {
      std::printf("latency: a byte was not announced\n");
      return;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(arrived - sent).count());
    std::this_thread::sleep_for(std::chrono::microseconds(500));  // a quiet line between bytes
  }
  std::sort(micros.begin(), micros.end());
  std::printf("latency line -> OnTriggerAvail: median %.0f us, p99 %.0f us, max %.0f us\n", Median(micros),
              micros[micros.size() * 99 / 100], micros.back());
}

// Seconds the port takes to announce and read the whole burst.
double PortBurst(const std::string& Data) {
  ScopedConfigHome settings;
  PtyPair pty;
  settings.MapPort(5, pty.SlavePath());
  std::size_t received = 0;
  TSerComPort port;
  port.SetComNumber(5);
  port.SetAutoOpen(false);
  port.SetBaud(115200);
  port.OnTriggerAvail = [&](TObject*, uint16_t) {
    while (port.CharReady()) {
      port.GetChar();
      ++received;
    }
  };
  port.SetOpen(true);
  const auto start = Clock::now();
  std::thread writer([&] { pty.Write(Data); });
  const bool all = Spin([&] { return received >= Data.size(); }, 120000);
  writer.join();
  if (!all) std::printf("port burst: only %zu of %zu bytes\n", received, Data.size());
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds a plain poll and read loop on the pseudo-terminal's other end takes for the burst.
double PlainBurst(const std::string& Data) {
  PtyPair pty;
  const int fd = ::open(pty.SlavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return 0;
  // Raw, as the port sets its line: a terminal in line mode echoes every byte back to the far
  // end, which nobody reads here, and stops taking input once the echo fills up.
  termios raw{};
  tcgetattr(fd, &raw);
  cfmakeraw(&raw);
  tcsetattr(fd, TCSANOW, &raw);
  const auto start = Clock::now();
  std::thread writer([&] { pty.Write(Data); });
  std::vector<char> buf(65536);
  std::size_t received = 0;
  while (received < Data.size()) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) break;
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n > 0) received += static_cast<std::size_t>(n);
  }
  writer.join();
  ::close(fd);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Latency();
  const std::string data = Burst();
  std::vector<double> port, plain;
  for (int i = 0; i < 5; ++i) {
    port.push_back(PortBurst(data));
    plain.push_back(PlainBurst(data));
  }
  const double mb = data.size() / 1e6;
  std::printf("2 MiB burst: port %.1f MB/s, plain read loop %.1f MB/s (medians of 5), time ratio %.2f\n",
              mb / Median(port), mb / Median(plain), Median(port) / Median(plain));
  Application->DestroyComponents();
  return 0;
}
