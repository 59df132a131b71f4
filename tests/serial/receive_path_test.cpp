// The receive path from the line to the avail event: every character written on the far end is
// announced and read once, in order, whether it comes alone, paced as a real line sends it, or
// as fast as the pseudo-terminal goes. How fast is bench/serial_bench's question, not this one's.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "serial/com_port.h"
#include "tests/support/config_home.h"
#include "tests/support/pty_pair.h"
#include "tests/support/pump.h"

namespace {

class SerialReceivePath : public ::testing::Test {
protected:
  void SetUp() override {
    settings.MapPort(5, pty.SlavePath());
    port.SetComNumber(5);
    port.SetAutoOpen(false);
    port.SetBaud(115200);
    port.OnTriggerAvail = [this](TObject*, uint16_t) {
      ++announcements;
      while (port.CharReady()) received.push_back(port.GetChar());
    };
    port.SetOpen(true);
  }

  ScopedConfigHome settings;
  PtyPair pty;
  TSerComPort port;
  std::string received;
  int announcements = 0;
};

std::string Pattern(std::size_t Size) {
  std::string s(Size, '\0');
  for (std::size_t i = 0; i < Size; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
  return s;
}

}  // namespace

TEST_F(SerialReceivePath, EachLoneCharacterIsAnnouncedBeforeTheNextIsWritten) {
  for (int i = 0; i < 50; ++i) {
    const int before = announcements;
    pty.Write(std::string(1, static_cast<char>('a' + i % 26)));
    ASSERT_TRUE(PumpUntil([&] { return received.size() == static_cast<std::size_t>(i + 1); }, 30000)) << i;
    EXPECT_GT(announcements, before);
  }
  EXPECT_EQ(received, "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwx");
}

TEST_F(SerialReceivePath, PacedAndBurstCharactersArriveCompleteAndInOrder) {
  // A line at 115200 baud: 58 characters every 5 ms for one second (the writer plays the line).
  const std::string paced = Pattern(11520);
  const auto start = SteadyClock::now();
  std::thread writer([&] {
    for (std::size_t at = 0; at < paced.size(); at += 58) {
      pty.Write(paced.substr(at, 58));
      std::this_thread::sleep_until(start + std::chrono::milliseconds(5 * (at / 58 + 1)));
    }
  });
  const bool pacedAll = PumpUntil([&] { return received.size() >= paced.size(); }, 120000);
  writer.join();
  ASSERT_TRUE(pacedAll) << received.size();
  EXPECT_TRUE(received == paced);

  // As fast as the pseudo-terminal goes: far more than the port's queue holds at once.
  received.clear();
  const std::string burst = Pattern(128 * 1024);
  std::thread burstWriter([&] { pty.Write(burst); });
  const bool burstAll = PumpUntil([&] { return received.size() >= burst.size(); }, 120000);
  burstWriter.join();
  ASSERT_TRUE(burstAll) << received.size();
  EXPECT_TRUE(received == burst);
}
