// Greeting, command-line reading, unknown commands and login of the FTP server, driven over a
// plain socket so that every reply line is checked as the client reads it.
#include "ftp_test_support.h"
#include "tests/support/pump.h"

#include <chrono>
#include <thread>

namespace ftptest {
namespace {

using Clock = std::chrono::steady_clock;

using FtpLogin = FtpServerTest;

TEST_F(FtpLogin, GreetingLoginAndQuit) {
  ControlClient c;
  Connect(c);
  c.Login();
  EXPECT_EQ(c.Command("QUIT"), Lines{"221 Goodbye."});
  EXPECT_TRUE(c.WaitClosed());
  EXPECT_TRUE(WaitForDisconnects(1));
  EXPECT_TRUE(HoldsFor([&] { return DisconnectCount() == 1; }, 100));
}

TEST_F(FtpLogin, AccountNamesAndPasswordsIgnoreCase) {
  ControlClient c;
  Connect(c);
  EXPECT_EQ(c.Command("user kelmor"), Lines{"331 User name okay, need password."});
  EXPECT_EQ(c.Command("pass wALL-uPLOAD-7"), Lines{"230 User logged in, proceed."});
}

TEST_F(FtpLogin, LoginRefusals) {
  ControlClient c;
  Connect(c);
  struct Step {
    std::string line;
    Lines reply;
  };
  const Step steps[] = {
      {"PASS x", {"503 Login with USER first."}},
      {"USER", {"332 Need account for login."}},
      // Anonymous logins are off: the name is an ordinary one that has no account.
      {"USER anonymous", {"331 User name okay, need password."}},
      {"PASS guest@example.org", {"530 Not logged in."}},
      {"REIN", {"530 Not logged in."}},
      {"STOR x.jpg", {"530 Not logged in."}},
      {"PWD", {"530 Not logged in."}},
      {"DELE x", {"550 Requested file action not taken."}},
      {"AVBL", {"550 Requested file action not taken."}},
      {"MFMT 20090301040506 x", {"530 Not logged in."}},
  };
  for (const Step& s : steps) EXPECT_EQ(c.Command(s.line), s.reply) << s.line;
}

TEST_F(FtpLogin, ThirdFailureClosesTheConnectionAndUserDoesNotResetTheCount) {
  ControlClient c;
  Connect(c);
  EXPECT_EQ(c.Command(std::string("USER ") + kUser), Lines{"331 User name okay, need password."});
  EXPECT_EQ(c.Command("PASS wrong1"), Lines{"530 Not logged in."});
  EXPECT_EQ(c.Command(std::string("USER ") + kUser), Lines{"331 User name okay, need password."});
  EXPECT_EQ(c.Command("PASS wrong2"), Lines{"530 Not logged in."});
  EXPECT_EQ(c.Command("PASS wrong3"), Lines{"421 Service not available, closing control connection."});
  EXPECT_TRUE(c.WaitClosed());
  EXPECT_TRUE(WaitForDisconnects(1));
}

TEST_F(FtpLogin, UserAfterLoginLogsOut) {
  ControlClient c;
  Connect(c);
  c.Login();
  EXPECT_EQ(c.Command("NOOP"), Lines{"200 NOOP Command successful."});
  EXPECT_EQ(c.Command("USER someone"), Lines{"331 User name okay, need password."});
  EXPECT_EQ(c.Command("STOR x.jpg"), Lines{"530 Not logged in."});
  EXPECT_EQ(c.Command("NOOP"), Lines{"200 NOOP Command successful."});
}

TEST_F(FtpLogin, ReinitializeReturnsToNoUser) {
  ControlClient c;
  Connect(c);
  c.Login();
  EXPECT_EQ(c.Command("REIN"), Lines{"220 Service ready for new user."});
  EXPECT_EQ(c.Command("PWD"), Lines{"530 Not logged in."});
  EXPECT_EQ(c.Command("PASS x"), Lines{"503 Login with USER first."});
}

class FtpLoginDelay : public FtpServerTest {
  void Configure() override { server_.FTPSecurityOptions().InvalidPassDelay = 3000; }
};

TEST_F(FtpLoginDelay, WrongPasswordIsAnsweredAfterThreeSeconds) {
  ControlClient c;
  Connect(c);
  EXPECT_EQ(c.Command(std::string("USER ") + kUser), Lines{"331 User name okay, need password."});
  const auto start = Clock::now();
  EXPECT_EQ(c.Command("PASS wrong", 10000), Lines{"530 Not logged in."});
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 2900);
  // FEAT names the delay's RFC only while the delay is on.
  const Lines feat = c.Command("FEAT");
  ASSERT_GE(feat.size(), 2u);
  EXPECT_EQ(feat[feat.size() - 2], " RFC 959 2389 2577 3659");
}

TEST_F(FtpLogin, UnknownCommandsEchoTheLine) {
  ControlClient c;
  Connect(c);
  struct Case {
    std::string line;
    std::string reply;
  };
  const Case cases[] = {
      {"frob file.txt", "500 'FROB file.txt': command not understood."},
      {"frob", "500 'FROB': command not understood."},
      {" frob x", "500 ' FROB X': command not understood."},
      {"frob\tx y", "500 'FROB\tx y': command not understood."},
  };
  for (const Case& k : cases) EXPECT_EQ(c.Command(k.line), Lines{k.reply}) << k.line;
  // An empty line gets nothing; the next command is answered normally.
  c.Send("\r\n");
  EXPECT_EQ(c.Command("NOOP"), Lines{"200 NOOP Command successful."});
}

TEST_F(FtpLogin, TelnetSequencesInCommandLines) {
  ControlClient c;
  Connect(c);
  // A doubled IAC is one byte 255.
  EXPECT_EQ(c.Command("FROB a\xFF\xFF"), Lines{"500 'FROB a\xFF': command not understood."});
  // Option offers are refused and do not reach the line.
  c.Send(std::string("\xFF\xFB\x18", 3));
  EXPECT_EQ(c.ReadSome(3, 5000), std::string("\xFF\xFE\x18", 3));
  c.Send(std::string("\xFF\xFD\x01", 3));
  EXPECT_EQ(c.ReadSome(3, 5000), std::string("\xFF\xFC\x01", 3));
  // Erase character removes the byte before it; a bare CR followed by NUL stays in the line.
  EXPECT_EQ(c.Command("NOOPX\xFF\xF7"), Lines{"200 NOOP Command successful."});
  EXPECT_EQ(c.Command(std::string("FROB a\r\0b", 9)), Lines{"500 'FROB a\rb': command not understood."});
  // Interrupt process drops the line and skips up to the data mark.
  c.Send("garbage\xFF\xF4skipped\xFF\xF2");
  EXPECT_EQ(c.Command("NOOP"), Lines{"200 NOOP Command successful."});
}

TEST_F(FtpLogin, OverlongLinesAreRefusedAndTheConnectionGoesOn) {
  ControlClient c;
  Connect(c);
  EXPECT_EQ(c.Command("FROB " + std::string(100000, 'x')), Lines{"500 Command line too long."});
  EXPECT_EQ(c.Command("NOOP"), Lines{"200 NOOP Command successful."});
}

TEST_F(FtpLogin, SecondClientIsRefusedWhileTheFirstStays) {
  ControlClient first;
  Connect(first);
  ControlClient second;
  ASSERT_TRUE(second.Connect("127.0.0.1", port_));
  EXPECT_EQ(second.Reply(), Lines{"300 Too many connections. Try again later."});
  EXPECT_TRUE(second.WaitClosed());
  first.Login();
  EXPECT_EQ(first.Command("NOOP"), Lines{"200 NOOP Command successful."});
  first.Command("QUIT");
  ASSERT_TRUE(WaitForDisconnects(1));
  // Once the first has gone, the next is served.
  ControlClient third;
  Connect(third);
}

class FtpIdle : public FtpServerTest {
  void Configure() override { server_.SetIdleTimeout(400); }
};

TEST_F(FtpIdle, SilentClientIsClosedAndFreesTheSlot) {
  ControlClient c;
  Connect(c);
  EXPECT_EQ(c.Reply(5000), Lines{"421 Service not available, closing control connection."});
  EXPECT_TRUE(c.WaitClosed());
  EXPECT_TRUE(WaitForDisconnects(1));
  // A half-sent line does not hold the connection either.
  ControlClient d;
  Connect(d);
  d.Send("NOO");
  EXPECT_EQ(d.Reply(5000), Lines{"421 Service not available, closing control connection."});
  EXPECT_TRUE(d.WaitClosed());
}

TEST_F(FtpLogin, DroppedClientEndsItsConnection) {
  ControlClient c;
  Connect(c);
  c.Login();
  c.Abort();
  EXPECT_TRUE(WaitForDisconnects(1));
}

}  // namespace
}  // namespace ftptest
