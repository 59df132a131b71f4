#include <gtest/gtest.h>

#include "net/ftp/ftp_exceptions.h"
#include "net/ftp/simple_server.h"
#include "tests/support/pump.h"

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

TEST(SimpleServer, AcceptsOneConnectionAndTalksOverIt) {
  TNetSimpleServer server;
  server.SetBoundIP("127.0.0.1");
  server.BeginListen();
  ASSERT_NE(server.Binding(), nullptr);
  const std::uint16_t port = server.Binding()->Port();
  ASSERT_NE(port, 0);

  TNetTCPClient client;
  client.SetHost("127.0.0.1");
  client.SetPort(port);
  client.Connect();
  server.Listen(5000);
  EXPECT_TRUE(server.Connected());
  EXPECT_EQ(server.Binding()->PeerIP(), "127.0.0.1");

  client.IOHandler()->WriteTextLine("hello");
  EXPECT_EQ(server.IOHandler()->ReadTextLine(), "hello");
  server.IOHandler()->WriteTextLine("back");
  EXPECT_EQ(client.IOHandler()->ReadTextLine(), "back");

  // The listening socket is gone: a second client is refused by the system.
  TNetTCPClient second;
  second.SetHost("127.0.0.1");
  second.SetPort(port);
  EXPECT_THROW(second.Connect(), ENetSocketError);
  client.Disconnect();
  server.Disconnect();
}

TEST(SimpleServer, PortRanges) {
  TNetSimpleServer server;
  server.SetBoundIP("127.0.0.1");
  server.SetBoundPortMin(47310);
  server.SetBoundPortMax(47320);
  server.BeginListen();
  const std::uint16_t port = server.Binding()->Port();
  EXPECT_GE(port, 47310);
  EXPECT_LE(port, 47320);
  server.Abort();
  EXPECT_THROW(server.Listen(10), ENetAcceptTimeout);

  TNetSimpleServer wrong;
  wrong.SetBoundPortMin(47320);
  wrong.SetBoundPortMax(47310);
  EXPECT_THROW(wrong.BeginListen(), ENetInvalidPortRange);
}

TEST(SimpleServer, WaitsEndWithATimeoutOrAnAbort) {
  TNetSimpleServer server;
  server.SetBoundIP("127.0.0.1");
  server.SetAcceptWait(100);
  auto start = Clock::now();
  EXPECT_THROW(server.Listen(350), ENetAcceptTimeout);
  EXPECT_GE(MsSince(start), 300);
  EXPECT_FALSE(server.Listening());

  TNetSimpleServer unlimited;
  unlimited.SetBoundIP("127.0.0.1");
  unlimited.BeginListen();
  std::thread aborter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    unlimited.Abort();
  });
  start = Clock::now();
  EXPECT_THROW(unlimited.Listen(-1), ENetAcceptTimeout);
  aborter.join();
  EXPECT_LT(MsSince(start), 1500);
}

TEST(SimpleServer, RefusesANonSocketIOHandler) {
  class Plain : public TNetIOHandler {
  public:
    bool CheckForDisconnect(bool, bool) override { return true; }

  protected:
    int ReadDataFromSource(TNetBytes&) override { return 0; }
    int WriteDataToTarget(const TNetBytes&, int, int) override { return 0; }
    bool SourceIsAvailable() override { return false; }
    int CheckForError(int) override { return 0; }
    void RaiseForErrorCode(int) override { throw ENetException("x"); }
  };
  Plain plain;
  TNetSimpleServer server;
  EXPECT_THROW(server.SetIOHandler(&plain), ENetCannotUseNonSocketIOHandler);
}

}  // namespace
