/*
 * Exercises a server that accepts a single connection, over real loopback sockets and through a
 * scripted SOCKS proxy. BeginListen opens the listener and makes its port known through Binding(),
 * Listen waits for the peer, and after that both ends talk through their IOHandler(). A wait that
 * runs out and a wait that is aborted both surface as ENetAcceptTimeout. The timing checks leave
 * slack on either side, because sleeping and scheduling are not exact.
 */
#include <gtest/gtest.h>

#include "net/ftp/ftp_exceptions.h"
#include "net/core/socks.h"
#include "net/ftp/simple_server.h"
#include "tests/support/scripted_socks_proxy.h"
#include "tests/support/pump.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

TEST(SimpleServer, AcceptsOneConnectionAndTalksOverIt) {
  TNetSimpleServer server;
  server.SetBoundIP("127.0.0.1");
  server.BeginListen();
  // Fatal on failure, because the next line dereferences the binding.
  ASSERT_NE(server.Binding(), nullptr);
  // No port was requested, so the number the system assigned has to be read back for the client.
  const std::uint16_t port = server.Binding()->Port();
  ASSERT_NE(port, 0);

  TNetTCPClient client;
  client.SetHost("127.0.0.1");
  client.SetPort(port);
  // One thread can play both sides: the system completes the connection in the listen queue, and
  // Listen picks it up afterwards.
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
  // After an abort no client can be accepted, and the caller sees the same exception as for an
  // expired wait.
  EXPECT_THROW(server.Listen(10), ENetAcceptTimeout);

  TNetSimpleServer wrong;
  // The minimum lies above the maximum, which BeginListen rejects.
  wrong.SetBoundPortMin(47320);
  wrong.SetBoundPortMax(47310);
  EXPECT_THROW(wrong.BeginListen(), ENetInvalidPortRange);
}

TEST(SimpleServer, WaitsEndWithATimeoutOrAnAbort) {
  TNetSimpleServer server;
  server.SetBoundIP("127.0.0.1");
  server.SetAcceptWait(100);
  auto start = Clock::now();
  // Listen is called without BeginListen here and opens the listener itself. The bound of 300
  // below is three whole accept waits of 100 ms.
  EXPECT_THROW(server.Listen(350), ENetAcceptTimeout);
  EXPECT_GE(MsSince(start), 300);
  EXPECT_FALSE(server.Listening());

  TNetSimpleServer unlimited;
  unlimited.SetBoundIP("127.0.0.1");
  unlimited.BeginListen();
  // Taken outside the lambda, since inside it the call would give the id of the aborting thread.
  const int listener = ThreadKernelId();
  std::thread aborter([&] {
    EXPECT_TRUE(WaitBlocked(listener));  // another thread aborts while the listener waits
    unlimited.Abort();
  });
  start = Clock::now();
  // With -1 there is no time limit, so only the abort from the other thread ends this call.
  EXPECT_THROW(unlimited.Listen(-1), ENetAcceptTimeout);
  // Joined before the thread object goes out of scope, as destroying a joinable std::thread
  // terminates the process.
  aborter.join();
  EXPECT_LT(MsSince(start), 1500);
}

// With an enabled SOCKS proxy the listener binds on the proxy: the port it reports is the
// proxy's, the accepted connection is the one to the proxy, and a wait without the proxy's
// second reply ends as any accept time-out.
TEST(SimpleServer, ListensThroughASocksProxy) {
  using B = ScriptedProxy;
  const std::vector<ScriptedProxy::Step> bind = {
      {B::Of({5, 1, 0}), B::Of({5, 0})},
      {B::Of({5, 2, 0, 1, 0, 0, 0, 0, 0, 0}), B::Of({5, 0, 0, 1, 127, 0, 0, 1, 0x9C, 0x41})}};
  for (const bool peerComes : {true, false}) {
    // A copy, because each round appends a different last step.
    auto steps = bind;
    if (peerComes)
      steps.push_back({"", B::Of({5, 0, 0, 1, 10, 9, 8, 7, 0x04, 0x00}), 200});
    else
      steps.push_back({"", "", 1000});  // silent for longer than the wait
    ScriptedProxy proxy(steps, peerComes);
    TNetSocksInfo socks;
    socks.SetVersion(svSocks5);
    socks.SetHost("127.0.0.1");
    socks.SetPort(proxy.Port());
    TNetIOHandlerStack io;
    io.SetTransparentProxy(&socks);
    io.SetReadTimeout(5000);
    // Declared after the proxy settings and the handler it points to, so it is destroyed before
    // them.
    TNetSimpleServer server;
    server.SetIOHandler(&io);
    server.SetAcceptWait(100);
    server.BeginListen();
    EXPECT_TRUE(server.Listening());
    EXPECT_EQ(server.Binding()->IP(), "127.0.0.1");
    EXPECT_EQ(server.Binding()->Port(), 40001);
    if (peerComes) {
      server.Listen(5000);
      EXPECT_TRUE(server.Connected());
      EXPECT_EQ(server.Binding()->PeerIP(), "10.9.8.7");
      EXPECT_EQ(server.Binding()->PeerPort(), 1024);
      EXPECT_EQ(server.IOHandler()->ReadTextLine(), "target");
    } else {
      const auto start = Clock::now();
      EXPECT_THROW(server.Listen(300), ENetAcceptTimeout);
      EXPECT_GE(MsSince(start), 250);
      EXPECT_FALSE(server.Connected());
    }
    EXPECT_FALSE(server.Listening());
    server.Disconnect();
    // Detaches the handler, which belongs to this test and not to the server.
    server.SetIOHandler(nullptr);
    EXPECT_EQ(proxy.mismatch, "");
  }
}

TEST(SimpleServer, RefusesANonSocketIOHandler) {
  // Derives straight from TNetIOHandler, so it is no socket handler. Its bodies carry no data,
  // since SetIOHandler is expected to throw before the handler is used.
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
