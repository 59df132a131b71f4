// The one connection slot of the FTP server under hostile and hasty clients: line and login
// deadlines, failed logins counted per address, the slot freed by QUIT, and an idle session
// that must not keep the processor busy.
#include "ftp_test_support.h"
#include "tests/support/pump.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace ftptest {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Steady milliseconds, as the server counts them.
std::int64_t NowMs() { return std::chrono::duration_cast<milliseconds>(Clock::now().time_since_epoch()).count(); }

const Lines k421{"421 Service not available, closing control connection."};
const Lines k530{"530 Not logged in."};
const Lines k230{"230 User logged in, proceed."};

class FtpDeadlines : public FtpServerTest {
protected:
  void Configure() override {
    server_.SetLineTimeout(800);
    server_.SetLoginTimeout(2000);
  }
};

TEST_F(FtpDeadlines, DrippingOrSilentClientsLoseTheSlotAndARealUploadGetsThrough) {
  for (const bool drip : {true, false}) {
    SCOPED_TRACE(drip ? "dripping client" : "silent client");
    ControlClient hog;
    Connect(hog);
    std::atomic<bool> stop{false};
    std::thread dripper([&] {
      // One byte every 100 ms and never a line end: each byte used to restart the clock.
      while (drip && !stop && hog.IsOpen()) {
        hog.Send("N");
        PeerPause(100);
      }
    });
    ControlClient user;
    const long long waited = ConnectWhenFree(user, 10000);
    stop = true;
    dripper.join();
    ASSERT_GE(waited, 0) << "the slot was never freed";
    // The dripping client is cut at the line deadline, the silent one at the login deadline.
    EXPECT_LT(waited, drip ? 5000 : 6000);
    EXPECT_EQ(hog.Reply(1000), k421);
    user.Login();
    EXPECT_EQ(UploadPasv(user, "real.bin", "payload"), Lines{"226 Closing data connection."});
    EXPECT_EQ(ReadFile(dir_ + "upload_real.bin"), "payload");
    user.Command("QUIT");
  }
}

TEST_F(FtpDeadlines, CompleteLinesDoNotExtendTheLoginDeadlineButTheIdleTimeOutAfterLogin) {
  ControlClient stranger, user;
  Connect(stranger);
  const auto start = Clock::now();
  // Commands that need no login keep arriving; the connection still ends at the login deadline.
  Lines last;
  while (MsSince(start) < 5000) {
    last = stranger.Command("NOOP", 2000);
    if (last != Lines{"200 NOOP Command successful."}) break;
    PeerPause(200);  // the stranger's pace
  }
  EXPECT_EQ(last, k421);
  EXPECT_GE(MsSince(start), 1900);
  EXPECT_LT(MsSince(start), 6000);

  // A logged-in client that sends a command now and then stays past the login deadline.
  Connect(user);
  user.Login();
  const auto loggedIn = Clock::now();
  while (MsSince(loggedIn) < 2600) {
    ASSERT_EQ(user.Command("NOOP"), Lines{"200 NOOP Command successful."});
    PeerPause(300);  // the user's pace
  }
}

TEST_F(FtpDeadlines, SlotIsFreeWhenTheClientReads221) {
  ControlClient clients[2];
  Connect(clients[0]);
  for (int i = 0; i < 30; ++i) {
    ControlClient& c = clients[i % 2];
    ControlClient& next = clients[(i + 1) % 2];
    c.Login();
    ASSERT_EQ(c.Command("QUIT"), Lines{"221 Goodbye."});
    // Reconnecting at once must not meet "300 Too many connections".
    ASSERT_TRUE(next.Connect("127.0.0.1", port_));
    ASSERT_EQ(next.Reply(), Lines{"220 Quorvel FTP-Server bereit."}) << "round " << i;
  }
}

TEST_F(FtpDeadlines, IdleLoggedInSessionCostsNoProcessorTime) {
  ControlClient c;
  Connect(c);
  c.Login();
  // The idle time is what is measured: the login's own work settles first, then a second passes.
  std::this_thread::sleep_for(milliseconds(100));
  timespec before{}, after{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
  std::this_thread::sleep_for(milliseconds(1000));
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
  const double cpuMs = (after.tv_sec - before.tv_sec) * 1000.0 + (after.tv_nsec - before.tv_nsec) / 1e6;
  // A waiting thread that never blocks burns the whole second.
  EXPECT_LT(cpuMs, 100.0);
  EXPECT_EQ(c.Command("NOOP"), Lines{"200 NOOP Command successful."});
}

class FtpLoginGuard : public FtpServerTest {
protected:
  static constexpr int kBase = 500;
  void Configure() override { server_.FTPSecurityOptions().InvalidPassDelay = kBase; }
  // One wrong password on a fresh connection; the time its 530 took.
  long long FailOnce(ControlClient& c) {
    Connect(c);
    c.Command(std::string("USER ") + kUser);
    const auto start = Clock::now();
    EXPECT_EQ(c.Command("PASS wrong", 20000), k530);
    return MsSince(start);
  }
};

TEST_F(FtpLoginGuard, DelayGrowsWithTheAddressFailuresAcrossConnections) {
  EXPECT_EQ(TNetFTPLoginGuard::DelayAfter(1, 3000), 3000);
  EXPECT_EQ(TNetFTPLoginGuard::DelayAfter(2, 3000), 6000);
  EXPECT_EQ(TNetFTPLoginGuard::DelayAfter(40, 3000), TNetFTPLoginGuard::MaxDelayMs);
  EXPECT_EQ(TNetFTPLoginGuard::DelayAfter(3, 0), 0);

  // Each failure on a new connection is answered later than the one before: a new connection
  // no longer starts the count afresh.
  long long previous = 0;
  for (int n = 1; n <= 3; ++n) {
    ControlClient c;
    const long long took = FailOnce(c);
    EXPECT_GE(took, TNetFTPLoginGuard::DelayAfter(n, kBase) - 50) << "failure " << n;
    EXPECT_GT(took, previous) << "failure " << n;
    previous = took;
    c.Command("QUIT");
  }
  EXPECT_EQ(server_.LoginGuard().Failures("127.0.0.1"), 3u);
  // The right password still works, and forgets the address.
  ControlClient ok;
  Connect(ok);
  ok.Login();
  EXPECT_EQ(server_.LoginGuard().Failures("127.0.0.1"), 0u);
  ok.Command("QUIT");
  ControlClient again;
  EXPECT_LT(FailOnce(again), 2 * kBase - 100);
}

TEST_F(FtpLoginGuard, ThirdFailureOfAConnectionStillClosesIt) {
  ControlClient c;
  Connect(c);
  c.Command(std::string("USER ") + kUser);
  EXPECT_EQ(c.Command("PASS a", 20000), k530);
  EXPECT_EQ(c.Command("PASS b", 20000), k530);
  EXPECT_EQ(c.Command("PASS c", 20000), k421);
  EXPECT_TRUE(c.WaitClosed());
}

TEST_F(FtpLoginGuard, ClientWaitingOutItsDelayDoesNotHoldTheSlot) {
  // The guesser's address has failed before, so its next failure waits a good while.
  for (int n = 0; n < 3; ++n) server_.LoginGuard().Failed("127.0.0.1", kBase, NowMs());
  ControlClient guesser;
  Connect(guesser);
  guesser.Command(std::string("USER ") + kUser);
  guesser.Send("PASS wrong\r\n");
  // The real user, from another address, gets the slot and logs in while the guesser waits.
  ControlClient user;
  ASSERT_GE(ConnectWhenFree(user, 1000, "127.0.0.2"), 0);
  user.Command(std::string("USER ") + kUser);
  EXPECT_EQ(user.Command(std::string("PASS ") + kPassword), k230);
  // The guesser's slot is gone: it is told so and closed, not let back in past the limit.
  EXPECT_EQ(guesser.Reply(30000), k421);
  EXPECT_TRUE(guesser.WaitClosed());
  EXPECT_EQ(user.Command("NOOP"), Lines{"200 NOOP Command successful."});
}

TEST_F(FtpLoginGuard, AfterFailuresEvenTheRightPasswordWaitsItsTurn) {
  // Two failures just now: the address may be checked again only after the second delay, so
  // parallel connections cannot go on guessing at full speed. The delays count from the
  // failures, so the time taken to connect is part of them.
  const auto start = Clock::now();
  server_.LoginGuard().Failed("127.0.0.1", kBase, NowMs());
  server_.LoginGuard().Failed("127.0.0.1", kBase, NowMs());
  ControlClient c;
  Connect(c);
  c.Command(std::string("USER ") + kUser);
  EXPECT_EQ(c.Command(std::string("PASS ") + kPassword, 20000), k230);
  EXPECT_GE(MsSince(start), 2 * kBase - 100);
  // Another address is not held up.
  ControlClient other;
  c.Command("QUIT");
  server_.LoginGuard().Failed("127.0.0.1", kBase, NowMs());
  ASSERT_TRUE(other.Connect("127.0.0.1", port_, "127.0.0.2"));
  other.Reply();
  const auto otherStart = Clock::now();
  other.Login();
  EXPECT_LT(MsSince(otherStart), kBase);
}

}  // namespace
}  // namespace ftptest
