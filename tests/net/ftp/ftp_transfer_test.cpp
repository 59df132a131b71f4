// Data channels and uploads of the FTP server over plain sockets.
#include "ftp_test_support.h"
#include "tests/support/pump.h"

#include <filesystem>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/loopback_peer.h"

namespace ftptest {
namespace {

using FtpTransfer = FtpServerTest;

// Compared as whole one-element replies, so an additional line fails a test just as a changed text
// does.
const char* const k150 = "150 File status okay; about to open data connection.";
const char* const k226 = "226 Closing data connection.";
const char* const k426 = "426 Data connection closed abnormally.";

// Walks through one complete passive upload: open the channel, connect to it, STOR, 150, data,
// close, 226. The size is 3145745 bytes, so the data arrives in many pieces and does not end on a
// round block size.
TEST_F(FtpTransfer, PassiveUploadIsStoredByteExact) {
  ControlClient c;
  Connect(c);
  c.Login();
  EXPECT_EQ(c.Command("TYPE i"), Lines{"200 Type set to I."});
  const Lines pasv = c.Command("PASV");
  ASSERT_EQ(pasv.size(), 1u);
  // The expected text is rebuilt from the parsed port, for example 50010 as "195,90" since 195 *
  // 256 + 90 = 50010. That also pins the address and the punctuation of the reply.
  const int port = PortOf227(pasv[0]);
  EXPECT_EQ(pasv[0], "227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + "," +
                         std::to_string(port % 256) + ").");
  RawConnection data;
  ASSERT_TRUE(data.Connect("127.0.0.1", port));
  EXPECT_EQ(c.Command("STOR clip.mp4"), Lines{k150});
  const std::string bytes = TestBytes(3 * 1024 * 1024 + 17);
  data.Send(bytes);
  // Closing the data connection is what marks the end of the file, so the 226 cannot be awaited
  // before it.
  data.Close();
  EXPECT_EQ(c.Reply(), Lines{k226});
  EXPECT_EQ(ReadFile(dir_ + "upload_clip.mp4"), bytes);
  const auto stored = StoredNames();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].fileName, "/clip.mp4");
  EXPECT_FALSE(stored[0].append);
  // Each transfer needs a new data channel.
  EXPECT_EQ(c.Command("STOR again.mp4"), Lines{"425 Can't open data connection."});
}

TEST_F(FtpTransfer, ExtendedPassiveUploadAndAnEmptyFile) {
  ControlClient c;
  Connect(c);
  c.Login();
  // Both rounds upload under the same name. The second sends nothing and must leave an empty file,
  // which shows that the 70000 bytes of the first round were replaced.
  for (const std::string& bytes : {TestBytes(70000, 3), std::string()}) {
    const Lines epsv = c.Command("EPSV");
    ASSERT_EQ(epsv.size(), 1u);
    const int port = PortOf229(epsv[0]);
    EXPECT_EQ(epsv[0], "229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)");
    RawConnection data;
    ASSERT_TRUE(data.Connect("127.0.0.1", port));
    EXPECT_EQ(c.Command("STOR dir/pic.jpg"), Lines{k150});
    data.Send(bytes);
    data.Close();
    EXPECT_EQ(c.Reply(), Lines{k226});
    EXPECT_EQ(ReadFile(dir_ + "upload_dirpic.jpg"), bytes);
  }
  // The handler receives the full server path, while the file on disk has its slashes removed.
  EXPECT_EQ(StoredNames().back().fileName, "/dir/pic.jpg");
}

TEST_F(FtpTransfer, StoreRefusals) {
  ControlClient c;
  Connect(c);
  c.Login();
  EXPECT_EQ(c.Command("STOR x.jpg"), Lines{"425 Can't open data connection."});
  // No stream from the application: refused without a 150, and the channel is gone.
  ASSERT_EQ(c.Command("PASV").size(), 1u);
  // The handler sees "/x", which is one character without the slash and so below minimumName_ of
  // 2; it leaves the stream empty.
  EXPECT_EQ(c.Command("STOR x"), Lines{"550 Requested action aborted: local error in processing."});
  EXPECT_EQ(c.Command("STOR xy.jpg"), Lines{"425 Can't open data connection."});
  // Downloads have no event: not implemented, and the channel is gone too.
  ASSERT_EQ(c.Command("PASV").size(), 1u);
  EXPECT_EQ(c.Command("RETR xy.jpg"), Lines{"550 \"RETR\" Command not implemented."});
  EXPECT_EQ(c.Command("STOR xy.jpg"), Lines{"425 Can't open data connection."});
  // A listing is refused but leaves the channel for the next transfer.
  const Lines pasv = c.Command("PASV");
  RawConnection data;
  // Connected before the listings, so the STOR further down proves that this very connection
  // outlived both refusals.
  ASSERT_TRUE(data.Connect("127.0.0.1", PortOf227(pasv.at(0))));
  EXPECT_EQ(c.Command("LIST"), Lines{"450 No OnListDirectory event found!"});
  EXPECT_EQ(c.Command("NLST"), Lines{"450 No OnListDirectory event found!"});
  EXPECT_EQ(c.Command("STOR after.jpg"), Lines{k150});
  data.Send("abc");
  data.Close();
  EXPECT_EQ(c.Reply(), Lines{k226});
}

TEST_F(FtpTransfer, RestartPositionAndAppend) {
  ControlClient c;
  Connect(c);
  c.Login();
  const Lines k350{"350 Requested file action pending further information."};
  const Lines k554{"554 Requested action not taken: invalid REST parameter."};
  // A position is refused when it is no number, and at the upload when it lies beyond the end
  // of the file (every upload here starts a new file): nothing is written at offset 0 while
  // 226 is reported, and no huge sparse file is made.
  const std::pair<std::string, Lines> positions[] = {
      {"REST 100", k554},
      {"REST 1000000000000", k554},
      {"REST 4611686018427387904", k554},
      {"REST 99999999999999999999", {"501 Syntax error in parameters or arguments."}},
      {"REST -5", {"501 Syntax error in parameters or arguments."}},
      {"REST abc", {"501 Syntax error in parameters or arguments."}},
  };
  // Gives the file three bytes of old content, so that the size check in the loop has a known
  // start and the final "data" must come from a new upload.
  WriteFile(dir_ + "upload_r.bin", "old");
  // The second member is the reply expected at the point of refusal. Positions that parse get 350
  // and fail only at STOR; 4611686018427387904 still fits a signed 64-bit integer, while
  // 99999999999999999999 does not and is refused by REST itself.
  for (const auto& [command, upload] : positions) {
    const Lines rest = c.Command(command);
    if (rest != k350) {
      EXPECT_EQ(rest, upload) << command;
      continue;
    }
    const Lines pasv = c.Command("PASV");
    RawConnection data;
    ASSERT_TRUE(data.Connect("127.0.0.1", PortOf227(pasv.at(0))));
    EXPECT_EQ(c.Command("STOR r.bin"), upload) << command;
    // The limit of 4 admits the old content or an empty file, but not one extended to the
    // requested position.
    EXPECT_LE(std::filesystem::file_size(dir_ + "upload_r.bin"), 4u) << command;
  }
  // A refused position is gone: the next upload starts at 0.
  EXPECT_EQ(UploadPasv(c, "r.bin", "data"), Lines{k226});
  EXPECT_EQ(ReadFile(dir_ + "upload_r.bin"), "data");
  // The position is used once.
  EXPECT_EQ(c.Command("REST 0"), k350);
  EXPECT_EQ(UploadPasv(c, "r.bin", "data"), Lines{k226});
  EXPECT_EQ(ReadFile(dir_ + "upload_r.bin"), "data");

  const Lines pasv = c.Command("PASV");
  RawConnection data;
  ASSERT_TRUE(data.Connect("127.0.0.1", PortOf227(pasv.at(0))));
  EXPECT_EQ(c.Command("APPE a.bin"), Lines{k150});
  data.Send("tail");
  data.Close();
  EXPECT_EQ(c.Reply(), Lines{k226});
  // Only the flag passed to the handler is checked here, because the fixture's handler creates a
  // new file for APPE as well.
  EXPECT_TRUE(StoredNames().back().append);
}

TEST_F(FtpTransfer, TransferParameters) {
  ControlClient c;
  Connect(c);
  c.Login();
  const std::pair<std::string, std::string> cases[] = {
      {"TYPE A", "200 Type set to A."},
      {"TYPE i", "200 Type set to I."},
      {"TYPE E", "504 Command not implemented for that parameter."},
      {"TYPE", "504 Command not implemented for that parameter."},
      {"STRU f", "200 Structure set to F."},
      {"STRU X", "504 Command not implemented for that parameter."},
      {"MODE S", "200 Mode set to S."},
      {"MODE Z", "504 Unimplemented mode."},
      {"MODE B", "504 Unimplemented mode."},
      {"ALLO 1000", "200 ALLO Command successful."},
      {"ALLO R 1000", "200 ALLO Command successful."},
      {"ALLO", "504 Command not implemented for that parameter."},
      {"ABOR", "226 ABOR Command successful."},
  };
  // The commands run in order on one connection, so a refused parameter must not disturb the ones
  // after it. The ABOR at the end comes with no transfer running and gets a single 226.
  for (const auto& [line, reply] : cases) EXPECT_EQ(c.Command(line), Lines{reply}) << line;
}

TEST_F(FtpTransfer, ActivePortAndItsRefusals) {
  ControlClient c;
  Connect(c);
  c.Login();
  // Each entry isolates one check. "0,21" is port 21 on the right address, while "200,10" is port
  // 200 * 256 + 10 = 51210, outside the reserved range, so there only the foreign address can be
  // the cause.
  const std::pair<std::string, std::string> refusals[] = {
      {"PORT 127,0,0,1,0,21", "504 PORT/EPRT Command disabled for reserved port range (1-1024)."},
      {"PORT 10,0,0,1,200,10",
       "504 Data port can only be used by the same IP address used by the control connection."},
      {"EPRT |1|127.0.0.1|21|", "504 PORT/EPRT Command disabled for reserved port range (1-1024)."},
      {"EPRT |1|10.0.0.1|5000|",
       "504 Data port can only be used by the same IP address used by the control connection."},
      {"EPRT |1||5000|", "500 Invalid IP Address"},
      {"EPRT |1|127.0.0.1|0|", "500 Invalid port number"},
      {"EPRT", "501 Invalid number of arguments EPRT"},
  };
  for (const auto& [line, reply] : refusals) {
    EXPECT_EQ(c.Command(line), Lines{reply}) << line;
    // A refused PORT or EPRT must not leave a data channel behind that STOR could use.
    EXPECT_EQ(c.Command("STOR x.bin"), Lines{"425 Can't open data connection."}) << line;
  }
  const Lines bad = c.Command("PORT 127,0,0,1,x,1");
  ASSERT_EQ(bad.size(), 1u);
  // Only the reply code is fixed for a field that is not a number; the text after it is left open.
  EXPECT_EQ(bad[0].substr(0, 4), "500 ");

  // An upload over a connection the server makes to the client.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ::listen(listener, 1);
  // The listener was bound to port 0, so its real port has to be read back before PORT can
  // announce it.
  socklen_t length = sizeof a;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
  const int port = ntohs(a.sin_port);
  EXPECT_EQ(c.Command("PORT 127,0,0,1," + std::to_string(port / 256) + "," + std::to_string(port % 256)),
            Lines{"200 PORT Command successful."});
  // Sent without waiting for the reply, since the connection from the server is accepted first and
  // the 150 is read afterwards.
  c.Send("STOR active.bin\r\n");
  pollfd p{listener, POLLIN, 0};
  // Limits the wait to ten seconds; accept alone would block forever if the server did not
  // connect.
  ASSERT_EQ(::poll(&p, 1, 10000), 1);
  const int data = ::accept(listener, nullptr, nullptr);
  EXPECT_EQ(c.Reply(), Lines{k150});
  const std::string bytes = TestBytes(200000, 9);
  ::send(data, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  ::close(data);
  ::close(listener);
  EXPECT_EQ(c.Reply(), Lines{k226});
  EXPECT_EQ(ReadFile(dir_ + "upload_active.bin"), bytes);
  // The listener is already closed, so the 200 shows that EPRT merely notes the address and does
  // not connect by itself.
  EXPECT_EQ(c.Command("EPRT |1|127.0.0.1|" + std::to_string(port) + "|"), Lines{"200 EPRT Command successful."});
}

// After EPSV ALL, PASV, PORT and SPSV must each be refused, while EPSV itself keeps working. The
// first reply has two spaces after its code, and the comparison is exact.
TEST_F(FtpTransfer, ExtendedPassiveAllLocksOutTheOtherSetUps) {
  ControlClient c;
  Connect(c);
  c.Login();
  EXPECT_EQ(c.Command("EPSV ALL"), Lines{"200  EPSV ALL sent, now only accepting EPSV connections"});
  EXPECT_EQ(c.Command("PASV"), Lines{"501 PASV not allowed after EPSV ALL"});
  EXPECT_EQ(c.Command("PORT 127,0,0,1,200,10"), Lines{"501 PORT not allowed after EPSV ALL"});
  // The protocols offered depend on the host: 2 is listed only where the IPv6 loopback address can
  // be bound.
  EXPECT_EQ(c.Command("EPSV 3"), Lines{"522 Network protocol not supported, use (" +
                                       std::string(HasIPv6Loopback() ? "1,2" : "1") + ")"});
  const Lines epsv = c.Command("EPSV 1");
  ASSERT_EQ(epsv.size(), 1u);
  EXPECT_GT(PortOf229(epsv[0]), 0);
  const Lines spsv = c.Command("SPSV");
  ASSERT_EQ(spsv.size(), 1u);
  EXPECT_EQ(spsv[0], "501 SPSV not allowed after EPSV ALL");
}

TEST_F(FtpTransfer, SmallPassiveVariant) {
  ControlClient c;
  Connect(c);
  c.Login();
  const Lines spsv = c.Command("SPSV");
  ASSERT_EQ(spsv.size(), 1u);
  ASSERT_EQ(spsv[0].substr(0, 4), "227 ");
  RawConnection data;
  // An SPSV reply carries just the port after the code, so "227 50010" is read from its fifth
  // character on and gives 50010.
  ASSERT_TRUE(data.Connect("127.0.0.1", std::atoi(spsv[0].c_str() + 4)));
  EXPECT_EQ(c.Command("STOR s.bin"), Lines{k150});
  data.Send("spsv");
  data.Close();
  EXPECT_EQ(c.Reply(), Lines{k226});
  EXPECT_EQ(ReadFile(dir_ + "upload_s.bin"), "spsv");
}

TEST_F(FtpTransfer, AbortDuringUpload) {
  ControlClient c;
  Connect(c);
  c.Login();
  const Lines pasv = c.Command("PASV");
  RawConnection data;
  ASSERT_TRUE(data.Connect("127.0.0.1", PortOf227(pasv.at(0))));
  EXPECT_EQ(c.Command("STOR big.bin"), Lines{k150});
  data.Send(TestBytes(100000));
  // Bytes on disk prove that the transfer is running. Without this wait ABOR could arrive before
  // any data was stored.
  ASSERT_TRUE(WaitStored("big.bin"));
  // Two replies follow in a fixed order: first the 226 for ABOR, then the 426 for the upload it
  // cut off.
  EXPECT_EQ(c.Command("ABOR"), Lines{k226});
  EXPECT_EQ(c.Reply(), Lines{k426});
  EXPECT_TRUE(data.WaitClosed());
  EXPECT_EQ(c.Command("NOOP"), Lines{"200 NOOP Command successful."});
  // The control connection has to stay usable, including a new data channel and a complete upload.
  EXPECT_EQ(UploadPasv(c, "next.bin", "next"), Lines{k226});
}

TEST_F(FtpTransfer, OtherCommandsWaitForTheEndOfTheUpload) {
  ControlClient c;
  Connect(c);
  c.Login();
  const Lines pasv = c.Command("PASV");
  RawConnection data;
  ASSERT_TRUE(data.Connect("127.0.0.1", PortOf227(pasv.at(0))));
  EXPECT_EQ(c.Command("STOR w.bin"), Lines{k150});
  data.Send("part one ");
  // Both commands go out in one write with NOOP first, so a STAT reply that comes before NOOP's
  // shows that the server looked past the waiting command.
  c.Send("NOOP\r\nSTAT\r\n");
  // STAT is served at once, during the transfer.
  EXPECT_EQ(c.Reply(), (Lines{"211-System status", "211 End of Status"}));
  // An empty result after 150 ms means silence. ReadLine sets timedOut here, and the next read
  // clears it again.
  EXPECT_EQ(c.ReadLine(150), "");  // NOOP waits for the upload
  data.Send("part two");
  data.Close();
  EXPECT_EQ(c.Reply(), Lines{k226});
  // The held command is answered only after the 226, so the two replies must come in this order.
  EXPECT_EQ(c.Reply(), Lines{"200 NOOP Command successful."});
  EXPECT_EQ(ReadFile(dir_ + "upload_w.bin"), "part one part two");
}

TEST_F(FtpTransfer, ResetDataConnectionIsReportedAsAFailure) {
  ControlClient c;
  Connect(c);
  c.Login();
  const Lines pasv = c.Command("PASV");
  RawConnection data;
  ASSERT_TRUE(data.Connect("127.0.0.1", PortOf227(pasv.at(0))));
  EXPECT_EQ(c.Command("STOR cut.bin"), Lines{k150});
  data.Send(TestBytes(5000));
  // The upload must be under way before the reset, so that the failure hits a running transfer.
  ASSERT_TRUE(WaitStored("cut.bin"));
  // An orderly close would count as the end of the file and give 226. The reset is what lets the
  // server tell a broken upload from a finished one.
  data.Abort();
  EXPECT_EQ(c.Reply(), Lines{k426});
  EXPECT_EQ(c.Command("NOOP"), Lines{"200 NOOP Command successful."});
}

TEST_F(FtpTransfer, PassiveConnectionFromAnotherAddressIsRefused) {
  ControlClient c;
  Connect(c);
  c.Login();
  const Lines pasv = c.Command("PASV");
  RawConnection data;
  if (!data.Connect("127.0.0.1", PortOf227(pasv.at(0)), "127.0.0.2")) GTEST_SKIP() << "no 127.0.0.2";
  // The foreign connection is accepted by the system at first, so the refusal comes as a second
  // reply after the 150.
  EXPECT_EQ(c.Command("STOR x.bin"), Lines{k150});
  EXPECT_EQ(c.Reply(),
            Lines{"504 Data port can only be used by the same IP address used by the control connection."});
  EXPECT_TRUE(data.WaitClosed());
  EXPECT_EQ(c.Command("NOOP"), Lines{"200 NOOP Command successful."});
  EXPECT_EQ(c.Command("STOR x.bin"), Lines{"425 Can't open data connection."});
}

class FtpTransferTimeouts : public FtpServerTest {
  // Short enough for the 425 to arrive well within the five seconds the test waits for it.
  void Configure() override { server_.SetDataConnectTimeout(300); }
};

TEST_F(FtpTransferTimeouts, ClientThatNeverConnectsGets425) {
  ControlClient c;
  Connect(c);
  c.Login();
  // The announced size does not stay on a file that received nothing.
  EXPECT_EQ(c.Command("ALLO 1000000"), Lines{"200 ALLO Command successful."});
  // The announced port is deliberately not used: the channel exists, so STOR gets its 150 and then
  // waits in vain for a connection.
  ASSERT_EQ(c.Command("PASV").size(), 1u);
  EXPECT_EQ(c.Command("STOR x.bin"), Lines{k150});
  EXPECT_EQ(c.Reply(5000), Lines{"425 Can't open data connection."});
  EXPECT_EQ(ReadFile(dir_ + "upload_x.bin"), "");
  EXPECT_EQ(c.Command("NOOP"), Lines{"200 NOOP Command successful."});
  // The expired wait must not block the next transfer, which needs a channel of its own.
  EXPECT_EQ(UploadPasv(c, "y.bin", "y"), Lines{k226});
  EXPECT_EQ(ReadFile(dir_ + "upload_y.bin"), "y");
}

class FtpSilentData : public FtpServerTest {
  // Half a second without data ends the transfer, far below the five seconds the test allows for
  // the reply.
  void Configure() override { server_.SetIdleTimeout(500); }
};

TEST_F(FtpSilentData, SilentDataConnectionEndsTheTransfer) {
  ControlClient c;
  Connect(c);
  c.Login();
  const Lines pasv = c.Command("PASV");
  RawConnection data;
  ASSERT_TRUE(data.Connect("127.0.0.1", PortOf227(pasv.at(0))));
  EXPECT_EQ(c.Command("STOR x.bin"), Lines{k150});
  // The data connection stays open after these four bytes, so the 426 can come only from the
  // server's time-out and not from a close by the client.
  data.Send("some");
  EXPECT_EQ(c.Reply(5000), Lines{k426});
}

class FtpPortRange : public FtpServerTest {
  void Configure() override {
    // Rounds down to a multiple of 16, for example 50010 to 50000. The highest possible start is
    // 65520, so adding 10 still fits a 16-bit port.
    rangeStart_ = FreeTcpPort() & ~15;
    if (rangeStart_ < 20000) rangeStart_ = 40000;
    server_.SetPASVBoundPortMax(static_cast<std::uint16_t>(rangeStart_ + 10));
    server_.SetPASVBoundPortMin(static_cast<std::uint16_t>(rangeStart_));
  }

protected:
  int rangeStart_ = 0;
};

TEST_F(FtpPortRange, PassiveListenerTakesAPortOfTheRange) {
  ControlClient c;
  Connect(c);
  c.Login();
  const Lines pasv = c.Command("PASV");
  ASSERT_EQ(pasv.size(), 1u);
  const int port = PortOf227(pasv[0]);
  // Both ends belong to the range, which makes eleven permitted ports.
  EXPECT_GE(port, rangeStart_);
  EXPECT_LE(port, rangeStart_ + 10);
}

class FtpFixedDataPort : public FtpServerTest {
  void Configure() override {
    dataPort_ = FreeTcpPort();
    // Replaces the 0 that SetUp stored just before, which would let the system choose a port for
    // each channel.
    server_.SetDefaultDataPort(static_cast<std::uint16_t>(dataPort_));
  }

protected:
  int dataPort_ = 0;
};

TEST_F(FtpFixedDataPort, TheFixedPassivePortIsBoundAgainAfterEachTransfer) {
  ControlClient c;
  Connect(c);
  c.Login();
  // A listener still held from the previous round would make the next PASV fail or name another
  // port, so repeating the transfer is the actual check.
  for (int i = 0; i < 3; ++i) {
    const Lines pasv = c.Command("PASV");
    ASSERT_EQ(pasv.size(), 1u);
    EXPECT_EQ(PortOf227(pasv[0]), dataPort_);
    RawConnection data;
    ASSERT_TRUE(data.Connect("127.0.0.1", dataPort_));
    EXPECT_EQ(c.Command("STOR f" + std::to_string(i) + ".bin"), Lines{k150});
    data.Send("x");
    data.Close();
    EXPECT_EQ(c.Reply(), Lines{k226});
  }
}

TEST_F(FtpTransfer, StoppingTheServerDuringAnUploadEndsItCleanly) {
  ControlClient c;
  Connect(c);
  c.Login();
  const Lines pasv = c.Command("PASV");
  RawConnection data;
  ASSERT_TRUE(data.Connect("127.0.0.1", PortOf227(pasv.at(0))));
  EXPECT_EQ(c.Command("STOR long.bin"), Lines{k150});
  data.Send(TestBytes(10000));
  // Makes sure that the stop meets an upload in progress and not one still being set up.
  ASSERT_TRUE(WaitStored("long.bin"));
  // Both client sockets are still open here, so it is the server that has to end them. TearDown
  // calls Stop a second time on the stopped server.
  Stop();
  EXPECT_TRUE(data.WaitClosed(5000));
  EXPECT_TRUE(c.WaitClosed(5000));
  // Read without waiting: the event must have run by now, and exactly once although the stop
  // interrupted a transfer.
  EXPECT_EQ(DisconnectCount(), 1);
}

class FtpIPv6 : public FtpServerTest {
  void Configure() override {
    if (!HasIPv6Loopback()) return;
    TNetSocketHandle* binding = server_.Bindings().Add();
    binding->SetIPVersion(Net_IPv6);
    binding->SetIP("::1");
    binding->SetPort(0);
  }
};

TEST_F(FtpIPv6, ExtendedPassiveWorksAndPlainPassiveIsRefused) {
  if (!HasIPv6Loopback()) GTEST_SKIP() << "no IPv6 loopback";
  ControlClient c;
  ASSERT_TRUE(c.Connect("::1", port_));
  ASSERT_EQ(c.Reply(), Lines{"220 Quorvel FTP-Server bereit."});
  c.Login();
  // A 227 reply has room for four address numbers only, so it cannot express an IPv6 address.
  EXPECT_EQ(c.Command("PASV"), Lines{"425 Can't open data connection."});
  const Lines epsv = c.Command("EPSV");
  ASSERT_EQ(epsv.size(), 1u);
  RawConnection data;
  // EPSV names a port and no address; the client uses the address of its control connection again.
  ASSERT_TRUE(data.Connect("::1", PortOf229(epsv[0])));
  EXPECT_EQ(c.Command("STOR v6.bin"), Lines{k150});
  data.Send("over six");
  data.Close();
  EXPECT_EQ(c.Reply(), Lines{k226});
  EXPECT_EQ(ReadFile(dir_ + "upload_v6.bin"), "over six");
}

}  // namespace
}  // namespace ftptest
