// The threaded TCP server on loopback with ephemeral ports, driven by plain socket clients.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "tests/support/loopback_client.h"
#include "net/core/exceptions.h"
#include "net/core/tcpserver.h"
#include "tests/support/pump.h"

namespace {

using namespace std::chrono_literals;

// Gives the server one loopback binding with port 0, so the system picks a free port and tests do
// not fight over a fixed one. Call it before SetActive, which otherwise makes default bindings.
void BindLoopback(TNetCustomTCPServer& server) {
  TNetSocketHandle* b = server.Bindings().Add();
  b->SetIP("127.0.0.1");
  b->SetPort(0);
}

// Meaningful once the server is active: until then a binding made by BindLoopback still has port
// 0.
uint16_t PortOf(TNetCustomTCPServer& server, int binding = 0) { return server.Bindings().Items(binding)->Port(); }

// An echo server: every line comes back with "echo: " in front.
struct EchoServer {
  TNetTCPServer server;
  // Guards threads and events, which the connection threads write while the test reads them.
  std::mutex m;
  std::set<std::thread::id> threads;
  std::vector<std::string> events;

  // The handlers capture this and use the mutex and both containers. Members declared after server
  // are destroyed before it, so stop the server before an EchoServer goes out of scope.
  EchoServer() {
    BindLoopback(server);
    // Handles one line per call and is called again as long as the connection lasts. When the
    // client leaves or the server stops, ReadTextLine raises, and that ends the loop.
    server.OnExecute = [this](TNetContext* c) {
      {
        // Held for the insert alone. If the lock also covered the blocking read below, one silent
        // client would hold up all the others.
        std::lock_guard<std::mutex> g(m);
        threads.insert(std::this_thread::get_id());
      }
      const std::string line = c->Connection()->IOHandler()->ReadTextLine();
      c->Connection()->IOHandler()->WriteTextLine("echo: " + line);
    };
    server.OnConnect = [this](TNetContext*) { Note("connect"); };
    server.OnDisconnect = [this](TNetContext*) { Note("disconnect"); };
    server.OnException = [this](TNetContext*, const Exception& e) {
      // Separates the ordinary end of a connection, noted as "closed", from real errors, which
      // keep their message.
      Note(dynamic_cast<const ENetConnClosedGracefully*>(&e) != nullptr ? "closed" : "exception: " + e.Message());
    };
  }
  void Note(const std::string& s) {
    std::lock_guard<std::mutex> g(m);
    events.push_back(s);
  }
  int Count(const std::string& s) {
    std::lock_guard<std::mutex> g(m);
    return static_cast<int>(std::count(events.begin(), events.end(), s));
  }
};

TEST(TCPServer, EachConnectionGetsItsOwnThread) {
  EchoServer echo;
  echo.server.SetActive(true);
  ASSERT_TRUE(echo.server.Active());
  const uint16_t port = PortOf(echo.server);
  ASSERT_NE(port, 0);

  // All three stay connected together, so none of their thread ids can be reused and the set must
  // hold three.
  LoopbackClient a(port), b(port), c(port);
  for (auto* client : {&a, &b, &c}) {
    ASSERT_TRUE(client->Send("hello\r\n"));
    EXPECT_EQ(client->ReadLine(), "echo: hello");
  }
  ASSERT_TRUE(WaitUntil([&] { return echo.server.Contexts().Count() == 3; }));
  {
    std::lock_guard<std::mutex> g(echo.m);
    EXPECT_EQ(echo.threads.size(), 3u);
  }
  // Lines with LF only, and two in one packet.
  ASSERT_TRUE(a.Send("one\ntwo\r\n"));
  // Both lines arrived together: the first call takes "one" and leaves "two" buffered for the next
  // call.
  EXPECT_EQ(a.ReadLine(), "echo: one");
  EXPECT_EQ(a.ReadLine(), "echo: two");

  // A client that drops the connection: OnDisconnect, then OnException with the graceful close.
  b.Close();
  // The server notices the closed socket on its own thread, so the test has to wait. "disconnect"
  // is noted before "closed" and can then be checked at once.
  ASSERT_TRUE(WaitUntil([&] { return echo.Count("closed") == 1; }));
  EXPECT_EQ(echo.Count("disconnect"), 1);
  ASSERT_TRUE(WaitUntil([&] { return echo.server.Contexts().Count() == 2; }));

  echo.server.SetActive(false);
  EXPECT_TRUE(a.WaitClosed());
  EXPECT_TRUE(c.WaitClosed());
  // Counts all three clients, including b, which left before the stop.
  EXPECT_EQ(echo.Count("connect"), 3);
  EXPECT_EQ(echo.Count("disconnect"), 3);
  EXPECT_EQ(echo.server.Contexts().Count(), 0);
}

// No binding is added here, so activation makes the defaults itself: one for IPv4 and, where the
// system supports it, one for IPv6.
TEST(TCPServer, DefaultBindingsListenOnIPv4AndIPv6AndSurviveARestart) {
  TNetTCPServer server;
  server.OnExecute = [](TNetContext* c) {
    c->Connection()->IOHandler()->WriteTextLine(c->Binding()->IPVersion() == Net_IPv6 ? "v6" : "v4");
    // Keeps the connection open until the client leaves; without this read the handler would go on
    // writing greetings.
    c->Connection()->IOHandler()->ReadTextLine();
  };
  std::mutex m;
  std::vector<std::string> listenerNames;
  // Called on the listener threads, possibly on two at once, hence the mutex around the list.
  server.OnBeforeListenerRun = [&](TNetThread* t) {
    std::lock_guard<std::mutex> g(m);
    listenerNames.push_back(t->Name());
  };
  server.SetActive(true);
  const bool v6 = GStackInstance->HasIPv6Support();
  ASSERT_EQ(server.Bindings().Count(), v6 ? 2 : 1);
  EXPECT_EQ(server.Bindings().Items(0)->IPVersion(), Net_IPv4);
  ASSERT_NE(server.Scheduler(), nullptr);
  EXPECT_EQ(server.Scheduler()->Name(), "Scheduler");
  {
    LoopbackClient c4(PortOf(server, 0));
    EXPECT_EQ(c4.ReadLine(), "v4");
  }
  if (v6) {
    EXPECT_EQ(server.Bindings().Items(1)->IPVersion(), Net_IPv6);
    LoopbackClient c6(PortOf(server, 1), true);
    EXPECT_EQ(c6.ReadLine(), "v6");
  }
  // SetActive may return before each listener has reported its name, so wait for one name per
  // binding.
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> g(m);
    return listenerNames.size() == static_cast<size_t>(server.Bindings().Count());
  }));
  {
    std::lock_guard<std::mutex> g(m);
    // The listeners may start in either order; sorting brings #1 to the front.
    std::sort(listenerNames.begin(), listenerNames.end());
    EXPECT_EQ(listenerNames.front(), "NetCustomTCPServer Listener #1");
  }
  server.SetActive(false);
  EXPECT_EQ(server.Scheduler(), nullptr);  // the implicit scheduler is gone

  server.SetActive(true);  // a restart reuses the bindings
  EXPECT_EQ(server.Bindings().Count(), v6 ? 2 : 1);
  server.SetActive(true);  // no change
  server.SetActive(false);
  server.SetActive(false);
}

TEST(TCPServer, MaxConnectionsRefusesTheSurplusClient) {
  EchoServer echo;
  echo.server.SetMaxConnections(1);
  echo.server.SetActive(true);
  const uint16_t port = PortOf(echo.server);

  LoopbackClient first(port);
  // The echo proves that the first client already holds the only place before the second one
  // arrives.
  ASSERT_TRUE(first.Send("a\r\n"));
  EXPECT_EQ(first.ReadLine(), "echo: a");

  LoopbackClient second(port);
  // The surplus client sees its connection closed instead of waiting without an answer.
  EXPECT_TRUE(second.WaitClosed());

  // The first is unaffected, and once it is gone the listener takes the next client.
  ASSERT_TRUE(first.Send("b\r\n"));
  EXPECT_EQ(first.ReadLine(), "echo: b");
  first.Close();
  // The place is free once the context is gone, not when the client closes. Without this wait the
  // third client could still be refused.
  ASSERT_TRUE(WaitUntil([&] { return echo.server.Contexts().Count() == 0; }));
  LoopbackClient third(port);
  ASSERT_TRUE(third.Send("c\r\n"));
  EXPECT_EQ(third.ReadLine(), "echo: c");
  echo.server.SetActive(false);
}

TEST(TCPServer, MaxConnectionsHoldsForClientsArrivingAtOnce) {
  EchoServer echo;
  echo.server.SetMaxConnections(2);
  echo.server.SetActive(true);
  const uint16_t port = PortOf(echo.server);
  std::vector<std::unique_ptr<LoopbackClient>> clients;
  // All six connect before any is served, so the listener meets them in quick succession and the
  // limit must hold although earlier connections are still being set up.
  for (int i = 0; i < 6; ++i) clients.push_back(std::make_unique<LoopbackClient>(port));
  int served = 0;
  for (auto& c : clients) {
    // The result is ignored, as sending may fail for a client that was refused.
    c->Send("x\r\n");
    // A refused client gets no echo. Which two are served is left open, so just their number is
    // checked.
    if (c->ReadLine(2000) == "echo: x") ++served;
  }
  EXPECT_EQ(served, 2);
  echo.server.SetActive(false);
}

TEST(TCPServer, StopClosesConnectionsAndWaitsForTheirThreads) {
  EchoServer echo;
  echo.server.SetActive(true);
  const uint16_t port = PortOf(echo.server);
  std::vector<std::unique_ptr<LoopbackClient>> clients;
  for (int i = 0; i < 5; ++i) {
    clients.push_back(std::make_unique<LoopbackClient>(port));
    clients.back()->Send("hi\r\n");
    // After the echo each connection thread goes back to a blocking read, the state the stop has
    // to break.
    EXPECT_EQ(clients.back()->ReadLine(), "echo: hi");
  }
  const auto start = std::chrono::steady_clock::now();
  // The clients send nothing more, so the threads can end quickly only if the stop wakes them from
  // their reads.
  echo.server.SetActive(false);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3000ms);
  EXPECT_EQ(echo.Count("disconnect"), 5);  // every thread ran its end before the setter returned
  EXPECT_EQ(echo.server.Contexts().Count(), 0);
  for (auto& c : clients) EXPECT_TRUE(c->WaitClosed());
  // The port is free again.
  LoopbackClient late;
  // Nobody listens on the port any more, so the connection must be refused.
  EXPECT_FALSE(late.Connect(port));
}

TEST(TCPServer, StopServesHandOffsToTheMainThread) {
  TNetTCPServer server;
  BindLoopback(server);
  std::atomic<int> handedOff{0};
  std::atomic<int> connected{0};
  server.OnConnect = [&](TNetContext*) { ++connected; };
  server.OnExecute = [](TNetContext* c) { c->Connection()->IOHandler()->ReadTextLine(); };
  // A disconnect handler that waits for the GUI (main) thread while that thread stops the server.
  server.OnDisconnect = [&](TNetContext*) { TThread::Synchronize(nullptr, [&] { ++handedOff; }); };
  server.SetActive(true);
  LoopbackClient a(PortOf(server)), b(PortOf(server));
  ASSERT_TRUE(WaitUntil([&] { return connected == 2; }));
  // This thread has to run the handed-over calls while it waits. If it merely waited, each worker
  // would be stuck in Synchronize and neither side could go on.
  server.SetActive(false);
  EXPECT_EQ(handedOff, 2);
}

TEST(TCPServer, StopIsBoundedAndReportsThreadsThatDoNotEnd) {
  // Declared outside the block, as is ended, because the stuck thread still uses the gate after
  // the server is destroyed.
  Gate unstuck;
  std::atomic<bool> ended{false};
  {
    TNetTCPServer server;
    BindLoopback(server);
    server.SetTerminateWaitTime(300);
    std::atomic<bool> running{false};
    server.OnExecute = [&](TNetContext*) {
      // Set before the wait, so the stop begins with the worker surely inside the handler.
      // Afterwards that thread touches nothing local to the block.
      running = true;
      unstuck.Wait();  // ignores the closed socket
    };
    server.OnDisconnect = [&](TNetContext*) { ended = true; };
    server.SetActive(true);
    LoopbackClient c(PortOf(server));
    ASSERT_TRUE(WaitUntil([&] { return running.load(); }));
    const auto start = std::chrono::steady_clock::now();
    try {
      // Waits the 300 ms set above, then gives the thread up and reports it by exception. The
      // server counts as inactive all the same.
      server.SetActive(false);
      FAIL() << "no report";
    } catch (const ENetTerminateThreadTimeout& e) {
      EXPECT_EQ(e.Message(), "1 connection thread(s) did not end within 300 ms.");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms);
    EXPECT_FALSE(server.Active());
  }
  // The server is gone; the abandoned thread ends later without reaching it.
  unstuck.Open();
  // Gives the released thread 100 ms to finish. OnDisconnect must not run any more, as it belonged
  // to the destroyed server.
  EXPECT_TRUE(HoldsFor([&] { return !ended; }, 100));
}

TEST(TCPServer, FailedBindLeavesTheServerInactive) {
  TNetTCPServer holder;
  BindLoopback(holder);
  holder.OnExecute = [](TNetContext*) {};
  holder.SetActive(true);
  // This port is held by a listening server, so the second binding below is bound to fail.
  const uint16_t taken = PortOf(holder);

  TNetTCPServer server;
  server.OnExecute = [](TNetContext*) {};
  BindLoopback(server);  // free
  TNetSocketHandle* second = server.Bindings().Add();
  second->SetIP("127.0.0.1");
  second->SetPort(taken);
  try {
    // The first binding succeeds before the second one fails, so its socket has to be closed again
    // and no listener may remain.
    server.SetActive(true);
    FAIL();
  } catch (const ENetCouldNotBindSocket& e) {
    EXPECT_EQ(e.Message(), "Could not bind socket.");
  }
  EXPECT_FALSE(server.Active());
  EXPECT_FALSE(server.Bindings().Items(0)->HasSocketHandle());
  EXPECT_EQ(server.ListenerThreads().Count(), 0);

  TNetTCPServer noExecute;
  try {
    // Without OnExecute there is nothing to run for a client, so activation is refused.
    noExecute.SetActive(true);
    FAIL();
  } catch (const ENetTCPNoOnExecute& e) {
    EXPECT_EQ(e.Message(), "You must have an OnExecute event.");
  }
  EXPECT_FALSE(noExecute.Active());
}

TEST(SocketHandle, PortRangesAndIPVersion) {
  TNetSocketHandles handles;
  handles.SetDefaultPort(21);
  TNetSocketHandle* h = handles.Add();
  // A new binding takes over the default port the collection has when Add is called.
  EXPECT_EQ(h->Port(), 21);
  EXPECT_EQ(h->IPVersion(), Net_IPv4);

  TNetSocketHandle range;
  range.SetIP("127.0.0.1");
  range.SetClientPortMin(510);
  range.SetClientPortMax(500);
  range.AllocateSocket();
  try {
    // The setters accept a minimum above the maximum; the range is checked here, when it is used.
    range.BindToAddress();
    FAIL();
  } catch (const ENetInvalidPortRange& e) {
    EXPECT_EQ(e.Message(), "Invalid Port Range (510 - 500)");
  }
  // An allocated socket is enough to block the change, connected or not, because its address
  // family is fixed at creation. Closing it makes the version free to change.
  EXPECT_THROW(range.SetIPVersion(Net_IPv6), ENetCannotSetIPVersionWhenConnected);
  range.CloseSocket();
  range.CloseSocket();  // nothing more
  range.SetIPVersion(Net_IPv6);
  EXPECT_EQ(range.IPVersion(), Net_IPv6);
}

TEST(SocketHandle, RangeBindTakesTheHighestFreePort) {
  // Find three consecutive free ports, occupy the top two, and bind in the range.
  for (int attempt = 0; attempt < 20; ++attempt) {
    TNetSocketHandle probe;
    probe.SetIP("127.0.0.1");
    probe.AllocateSocket();
    // No port is set, so the system chooses one; the two ports above it are then tried as well.
    probe.BindToAddress();
    const uint16_t base = probe.Port();
    probe.CloseSocket();
    // Stays clear of the privileged ports and leaves room for base + 2 below 65535.
    if (base < 1024 || base > 65000) continue;
    TNetSocketHandle top, next;
    bool ok = true;
    for (auto [h, p] : {std::pair{&top, base + 2}, std::pair{&next, base + 1}}) {
      h->SetIP("127.0.0.1");
      h->SetPort(static_cast<uint16_t>(p));
      h->AllocateSocket();
      try {
        h->BindToAddress();
        h->Listen(1);
      } catch (const Exception&) {
        ok = false;
      }
    }
    if (!ok) continue;
    TNetSocketHandle ranged;
    ranged.SetIP("127.0.0.1");
    ranged.SetClientPortMin(base);
    // With base at 40000, ports 40001 and 40002 are occupied, so a bind in 40000 to 40002 can only
    // end up at 40000.
    ranged.SetClientPortMax(static_cast<uint16_t>(base + 2));
    ranged.AllocateSocket();
    try {
      ranged.BindToAddress();
    } catch (const Exception&) {
      continue;  // someone else took the port meanwhile
    }
    EXPECT_EQ(ranged.Port(), base);
    ranged.Listen(1);

    // This range covers just the two occupied ports, so no port is left and the bind must raise.
    TNetSocketHandle full;
    full.SetIP("127.0.0.1");
    full.SetClientPortMin(static_cast<uint16_t>(base + 1));
    full.SetClientPortMax(static_cast<uint16_t>(base + 2));
    full.AllocateSocket();
    EXPECT_THROW(full.BindToAddress(), ENetCanNotBindPortInRange);
    // One complete run is enough.
    return;
  }
  // Without a free run in 20 attempts nothing was tested, which is a skip and not a failure.
  GTEST_SKIP() << "no free port run found";
}

}  // namespace
