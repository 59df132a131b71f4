/*
 * Exercises the socket stack on real sockets, mostly over loopback: its lifetime, TCP and UDP
 * traffic, waiting on socket lists, error codes, options, file sending, addresses and checksums.
 * The fixture holds a stack usage and records the handles that its helpers open, and the teardown
 * closes them. A test that closes a recorded handle itself must overwrite the entry with
 * NetInvalidSocket, or the teardown would close that number a second time, when it may already
 * belong to another socket. Failures are compared as Winsock codes.
 */
#include "net/system/socket_list.h"
#include "net/system/stack.h"
#include "net/system/winsock2.h"
#include "platform/base/errors.h"
#include "platform/base/winsock_errors.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

TNetBytes B(const std::string& s) { return TNetBytes(s.begin(), s.end()); }

// The Winsock code of the socket error the call raises, or 0.
int SocketErrorOf(const std::function<void()>& call, std::string* message = nullptr) {
  // Only socket errors are caught; another exception leaves the helper and fails the test.
  try {
    call();
  } catch (const ENetSocketError& e) {
    if (message) *message = e.Message();
    return e.SocketErrorCode();
  }
  return 0;
}

class StackTest : public ::testing::Test {
protected:
  // The cast to a reference throws if the current stack is of another class, so a test cannot run
  // on with the wrong one.
  TNetStackWindows& S() { return dynamic_cast<TNetStackWindows&>(*stack_); }

  struct Listener {
    TNetStackSocketHandle handle;
    std::uint16_t port;
  };

  Listener Listen(TNetIPVersion version, const std::string& ip, std::uint16_t port = 0) {
    TNetStackSocketHandle h = S().CreateSocketHandle(WS_SOCK_STREAM, 0, version);
    // The handle is recorded before binding, so it is closed even when the bind raises, as in the
    // "address in use" case.
    handles_.push_back(h);
    S().BindSocket(h, ip, port, version);
    S().ListenSocket(h, 5);
    // With port 0 the system picks a free port, which has to be read back from the socket.
    std::string boundIP;
    std::uint16_t boundPort = 0;
    S().GetSocketAddress(h, boundIP, boundPort);
    return {h, boundPort};
  }

  TNetStackSocketHandle Connect(TNetIPVersion version, const std::string& ip, std::uint16_t port) {
    TNetStackSocketHandle h = S().CreateSocketHandle(WS_SOCK_STREAM, 0, version);
    // Recorded before connecting, so that a refused connection does not leak the handle.
    handles_.push_back(h);
    S().ConnectSocket(h, ip, port, version);
    return h;
  }

  // Records a handle and passes it on, so a call that creates one can be wrapped in place.
  TNetStackSocketHandle Track(TNetStackSocketHandle h) {
    handles_.push_back(h);
    return h;
  }

  // A connected pair on IPv4 loopback: {client, server side}.
  std::pair<TNetStackSocketHandle, TNetStackSocketHandle> Pair() {
    // Adds three entries to handles_: listener, client, server. Tests rely on this order when they
    // replace the client at size() - 2 or the server at back().
    Listener l = Listen(Net_IPv4, "127.0.0.1");
    TNetStackSocketHandle c = Connect(Net_IPv4, "127.0.0.1", l.port);
    std::string ip;
    std::uint16_t port;
    // The connection can be accepted after the connect has returned because the listener's backlog
    // completes it.
    TNetStackSocketHandle a = Track(S().AcceptConnection(l.handle, ip, port));
    return {c, a};
  }

  void TearDown() override {
    for (auto h : handles_)
      if (h != NetInvalidSocket) Winsock::closesocket(h);
  }

  TNetStackUsage stack_;
  std::vector<TNetStackSocketHandle> handles_;
};

}  // namespace

TEST(StackLife, OneObjectWhileUsed) {
  // Static, because a lambda that is turned into a plain function pointer cannot capture a local
  // variable.
  static int made = 0;
  TNetStackFactory saved = GStackClassToCreate;
  GStackClassToCreate = []() -> TNetStack* {
    ++made;
    return new TNetStackWindows();
  };
  int before = GStackUsageCount;
  // The counts below hold only if nobody else uses the stack at this point.
  ASSERT_EQ(before, 0);
  TNetStack::IncUsage();
  TNetStack::IncUsage();
  // The second use shares the object made by the first.
  EXPECT_EQ(made, 1);
  EXPECT_NE(GStackInstance, nullptr);
  TNetStack::DecUsage();
  EXPECT_NE(GStackInstance, nullptr);
  TNetStack::DecUsage();
  EXPECT_EQ(GStackInstance, nullptr);
  TNetStack::DecUsage();  // at 0 nothing happens
  EXPECT_EQ(GStackUsageCount, 0);
  TNetStack::IncUsage();  // a new object after the last was freed
  EXPECT_EQ(made, 2);
  TNetStack::DecUsage();

  // Without a class to create, the first use has nothing to build and raises.
  GStackClassToCreate = nullptr;
  try {
    TNetStack::IncUsage();
    FAIL();
  } catch (const ENetStackError& e) {
    EXPECT_EQ(e.Message(), "Stack Class is undefined.");
  }
  // The factory is global, so the saved one is put back for the tests that follow.
  GStackClassToCreate = saved;
}

TEST_F(StackTest, TcpOnIPv4Loopback) {
  Listener l = Listen(Net_IPv4, "127.0.0.1");
  ASSERT_NE(l.port, 0);
  TNetStackSocketHandle client = Connect(Net_IPv4, "127.0.0.1", l.port);

  std::string peerIP;
  std::uint16_t peerPort = 0;
  // Starts as the wrong version, so the check below proves that the accept filled it in.
  TNetIPVersion peerVersion = Net_IPv6;
  TNetStackSocketHandle server = Track(S().AcceptConnection(l.handle, peerIP, peerPort, peerVersion));
  ASSERT_NE(server, NetInvalidSocket);
  EXPECT_EQ(peerIP, "127.0.0.1");
  EXPECT_EQ(peerVersion, Net_IPv4);
  std::string localIP;
  std::uint16_t localPort = 0;
  S().GetSocketAddress(client, localIP, localPort);
  // The port the server sees for its peer is the client's own local port.
  EXPECT_EQ(peerPort, localPort);
  std::string otherIP;
  std::uint16_t otherPort = 0;
  S().GetPeerAddress(client, otherIP, otherPort);
  EXPECT_EQ(otherPort, l.port);

  // Length 5 from offset 2 skips "xx" and sends "hello".
  EXPECT_EQ(S().SendBytes(client, B("xxhello"), 5, 2), 5);
  TNetBytes buf(64);
  int n = S().ReceiveBytes(server, buf);
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + n), "hello");
  EXPECT_EQ(S().SendBytes(server, B("back")), 4);
  n = S().ReceiveBytes(client, buf);
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + n), "back");

  EXPECT_EQ(S().DisconnectSocket(client), 0);
  // Entry 0 is the listener and entry 1 the client that was just closed.
  handles_[1] = NetInvalidSocket;
  EXPECT_EQ(S().ReceiveBytes(server, buf), 0);  // the peer closed
}

TEST_F(StackTest, TcpOnIPv6LoopbackBesideIPv4) {
  if (!S().HasIPv6Support()) GTEST_SKIP() << "no IPv6 on this machine";
  Listener v6 = Listen(Net_IPv6, "::1");
  // An IPv4 listener on the same port coexists: IPv6 sockets are IPv6-only.
  Listener v4 = Listen(Net_IPv4, "", v6.port);
  EXPECT_EQ(v4.port, v6.port);

  TNetStackSocketHandle client = Connect(Net_IPv6, "::1", v6.port);
  std::string peerIP;
  std::uint16_t peerPort;
  TNetIPVersion version;
  TNetStackSocketHandle server = Track(S().AcceptConnection(v6.handle, peerIP, peerPort, version));
  // IPv6 addresses are written with all eight groups, without the "::" short form.
  EXPECT_EQ(peerIP, "0:0:0:0:0:0:0:1");
  EXPECT_EQ(version, Net_IPv6);
  EXPECT_EQ(S().SendBytes(client, B("v6")), 2);
  TNetBytes buf(8);
  EXPECT_EQ(S().ReceiveBytes(server, buf), 2);

  TNetStackSocketHandle c4 = Connect(Net_IPv4, "127.0.0.1", v4.port);
  TNetStackSocketHandle s4 = Track(S().AcceptConnection(v4.handle, peerIP, peerPort, version));
  EXPECT_NE(s4, NetInvalidSocket);
  EXPECT_EQ(version, Net_IPv4);
  (void)c4;
}

TEST_F(StackTest, ErrorsCarryTheWinsockCode) {
  Listener l = Listen(Net_IPv4, "127.0.0.1");
  std::uint16_t closedPort;
  {
    // Listening and closing again yields a port that was free a moment ago and has no listener
    // now, which the "refused" case needs.
    Listener gone = Listen(Net_IPv4, "127.0.0.1");
    closedPort = gone.port;
    Winsock::closesocket(gone.handle);
    handles_.back() = NetInvalidSocket;
  }
  struct Case {
    const char* name;
    std::function<void()> call;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"refused", [&] { Connect(Net_IPv4, "127.0.0.1", closedPort); }, 10061, "Socket Error # 10061\r\nConnection refused."},
      {"address in use", [&] { Listen(Net_IPv4, "127.0.0.1", l.port); }, 10048, "Socket Error # 10048\r\nAddress already in use."},
      {"address not local", [&] { Listen(Net_IPv4, "192.0.2.254"); }, 10049,
       "Socket Error # 10049\r\nCannot assign requested address."},
      {"not a socket", [&] {
         TNetBytes b(4);
         S().ReceiveBytes(0, b);  // standard input is no socket
       }, 10038, "Socket Error # 10038\r\nSocket operation on non-socket."},
      {"listen on a datagram socket", [&] {
         TNetStackSocketHandle h = Track(S().CreateSocketHandle(WS_SOCK_DGRAM));
         S().ListenSocket(h, 1);
       }, 10045, "Socket Error # 10045\r\nOperation not supported on socket."},
      {"send after shutting down sending", [&] {
         auto [client, server] = Pair();
         S().ShutdownSocket(client, WS_SD_SEND);
         S().SendBytes(client, B("x"));
       }, 10058, "Socket Error # 10058\r\nCannot send or receive after socket is closed."},
      {"receive on an unconnected socket", [&] {
         TNetStackSocketHandle h = Track(S().CreateSocketHandle(WS_SOCK_STREAM));
         TNetBytes b(4);
         S().ReceiveBytes(h, b);
       }, 10057, "Socket Error # 10057\r\nSocket is not connected."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message;
    EXPECT_EQ(SocketErrorOf(c.call, &message), c.code);
    EXPECT_EQ(message, c.message);
  }
  // The code 10038 must also arrive as its own exception class; any other class leaves this block
  // and fails the test.
  try {
    TNetBytes b(4);
    S().ReceiveBytes(0, b);
  } catch (const ENetNotASocket&) {
    SUCCEED();
  }
}

TEST_F(StackTest, AcceptWokenByCloseReturnsNoSocket) {
  Listener l = Listen(Net_IPv4, "127.0.0.1");
  TNetStackSocketHandle result = 0;
  // Atomic because the main thread polls it while the acceptor writes it. The plain result needs
  // no such care, as it is read only after the join.
  std::atomic<int> acceptor{0};
  std::thread t([&] {
    std::string ip;
    std::uint16_t port;
    // Published before the accept begins, so a nonzero value shows only that the thread is
    // running. The main thread therefore waits separately until it is blocked.
    acceptor = ThreadKernelId();
    result = S().AcceptConnection(l.handle, ip, port);
  });
  ASSERT_TRUE(WaitUntil([&] { return acceptor != 0; }));
  EXPECT_TRUE(WaitBlocked(acceptor));  // the accept waits
  Clock::time_point closed = Clock::now();
  // Closing the listener from this thread has to wake the accept, which then returns no socket
  // instead of raising.
  S().CloseSocketHandle(l.handle);
  handles_[0] = NetInvalidSocket;
  t.join();
  EXPECT_EQ(result, NetInvalidSocket);
  // A wide limit: it tells a prompt wake-up from a hang without depending on the machine's load.
  EXPECT_LT(MsSince(closed), 2000);
}

TEST_F(StackTest, SelectWaitsAndTimesOut) {
  Listener l = Listen(Net_IPv4, "127.0.0.1");
  std::unique_ptr<TNetSocketList> list(TNetStack::NewSocketList());
  list->AddHandle(l.handle);

  Clock::time_point t0 = Clock::now();
  EXPECT_FALSE(list->SelectRead(150));
  // Ten milliseconds below the requested wait, to allow for timer rounding.
  EXPECT_GE(MsSince(t0), 140);
  EXPECT_FALSE(list->SelectRead(0));  // a poll

  // -2 waits without limit until a connection arrives.
  std::atomic<bool> selected{false};
  // Timed from before the peer's thread starts: this thread may be held back after starting it.
  t0 = Clock::now();
  std::thread connector([&] {
    PeerPause(80);  // a peer that comes late
    // This handle stays out of handles_, which is not protected against use from two threads; the
    // thread closes it itself.
    TNetStackSocketHandle c = S().CreateSocketHandle(WS_SOCK_STREAM);
    S().ConnectSocket(c, "127.0.0.1", l.port);
    WaitUntil([&] { return selected.load(); });
    S().CloseSocketHandle(c);
  });
  EXPECT_TRUE(list->SelectRead(-2));
  selected = true;
  // The peer pauses for 80 ms, so a wait that ended at once would fall below this limit.
  EXPECT_GE(MsSince(t0), 60);
  connector.join();

  // A closed peer counts as readable (the read then returns 0).
  auto [client, server] = Pair();
  std::unique_ptr<TNetSocketList> one(TNetStack::NewSocketList());
  one->AddHandle(server);
  // Nothing has been sent and both ends are open, so the server side is not readable yet.
  EXPECT_FALSE(one->SelectRead(0));
  S().DisconnectSocket(client);
  handles_[handles_.size() - 2] = NetInvalidSocket;
  EXPECT_TRUE(one->SelectRead(1000));
}

TEST_F(StackTest, SocketListsKeepTheirLimits) {
  std::unique_ptr<TNetSocketList> list(TNetStack::NewSocketList());
  // Plain numbers serve as handles here: the list only stores them and never asks whether a socket
  // is behind them.
  for (int i = 0; i < 64; ++i) list->AddHandle(1000 + i);
  // Adding a handle twice changes nothing and does not raise, even though the list is full at 64.
  list->AddHandle(1000);  // already there
  EXPECT_EQ(list->HandleCount(), 64);
  EXPECT_THROW(list->AddHandle(2000), ENetStackSetSizeExceeded);
  try {
    // Valid indexes run from 0 to 63, so 64 is the first one beyond the end.
    list->HandleAt(64);
    FAIL();
  } catch (const ENetStackSetSizeExceeded& e) {
    EXPECT_EQ(e.Message(), "Set Size Exceeded.");
  }
  EXPECT_THROW(list->HandleAt(-1), ENetStackSetSizeExceeded);
  EXPECT_TRUE(list->ContainsHandle(1063));
  list->ClearHandles();
  EXPECT_EQ(list->HandleCount(), 0);

  list->AddHandle(7);
  list->AddHandle(8);
  list->AddHandle(9);
  // The last handle moves into the gap: 7, 8, 9 becomes 9, 8. Removing a handle therefore changes
  // the order, and a loop that removes by index must allow for that.
  list->RemoveHandle(7);
  list->RemoveHandle(42);  // not in the set
  EXPECT_EQ(list->HandleCount(), 2);
  EXPECT_EQ(list->HandleAt(0), 9);
  EXPECT_EQ(list->HandleAt(1), 8);
  // The copy is a new list that belongs to the caller.
  std::unique_ptr<TNetSocketList> copy(list->CopyList());
  EXPECT_EQ(copy->HandleCount(), 2);
  EXPECT_FALSE(copy->ContainsHandle(7));
}

TEST_F(StackTest, SelectReadListGivesOnlyReadyHandles) {
  auto [c1, s1] = Pair();
  auto [c2, s2] = Pair();
  (void)c2;
  std::unique_ptr<TNetSocketList> list(TNetStack::NewSocketList());
  list->AddHandle(s1);
  list->AddHandle(s2);
  S().SendBytes(c1, B("ping"));
  // Filled by the call with a new list, which the caller must delete; the unique_ptr below takes
  // it over.
  TNetSocketList* ready = nullptr;
  ASSERT_TRUE(list->SelectReadList(ready, 1000));
  std::unique_ptr<TNetSocketList> owned(ready);
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(ready->HandleCount(), 1);
  EXPECT_EQ(ready->HandleAt(0), s1);
  EXPECT_EQ(list->HandleCount(), 2);  // the waited list is unchanged

  // WaitOnLists cuts the given lists down to the handles that are ready. No data was sent to s2,
  // so the read list ends up empty, while c1 can be written to and stays. One ready handle is
  // enough for a true result.
  std::unique_ptr<TNetSocketList> reads(TNetStack::NewSocketList());
  std::unique_ptr<TNetSocketList> writes(TNetStack::NewSocketList());
  reads->AddHandle(s2);
  writes->AddHandle(c1);
  EXPECT_TRUE(list->WaitOnLists(reads.get(), writes.get(), nullptr, 500));
  EXPECT_EQ(reads->HandleCount(), 0);
  EXPECT_EQ(writes->HandleCount(), 1);
}

TEST_F(StackTest, SelectOnAClosedHandleRaises) {
  std::unique_ptr<TNetSocketList> list(TNetStack::NewSocketList());
  TNetStackSocketHandle h = S().CreateSocketHandle(WS_SOCK_STREAM);
  S().CloseSocketHandle(h);
  // The list still accepts the number after its socket is gone; the error appears only when select
  // uses it.
  list->AddHandle(h);
  EXPECT_EQ(SocketErrorOf([&] { list->SelectRead(0); }), 10038);
}

TEST_F(StackTest, NonBlockingReceive) {
  auto [client, server] = Pair();
  S().SetBlockingMode(server, false);
  TNetBytes buf(8);
  // The raw receive does not raise. It returns -1 and leaves the reason in the last socket error,
  // which the next check reads.
  int r = S().RecvRaw(server, buf.data(), 8, 0);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(S().CheckSocketResultExcept(r, {WSAEWOULDBLOCK}), WSAEWOULDBLOCK);
  EXPECT_TRUE(S().IsWouldBlock(S().LastSocketError()));
  // Setting the error by hand tests the check without a socket: a listed code is returned, an
  // unlisted one raises, and a result other than -1 passes through unchanged.
  S().SetLastSocketError(10035);
  EXPECT_EQ(S().CheckSocketResultExcept(-1, {10035}), 10035);
  S().SetLastSocketError(10054);
  EXPECT_EQ(SocketErrorOf([&] { S().CheckSocketResultExcept(-1, {10035}); }), 10054);
  EXPECT_EQ(S().CheckSocketResultExcept(7, {10035}), 7);
  (void)client;
}

TEST_F(StackTest, OptionsAndKeepAlive) {
  auto [client, server] = Pair();
  EXPECT_EQ(S().GetSocketOptionValue(client, WS_SOL_SOCKET, WS_SO_TYPE), WS_SOCK_STREAM);
  EXPECT_EQ(S().GetSocketOptionValue(client, WS_IPPROTO_TCP, WS_TCP_NODELAY), 0);
  S().SetSocketOptionValue(client, WS_IPPROTO_TCP, WS_TCP_NODELAY, 1);
  // Compared with 0 rather than 1, since a set flag may be reported as another nonzero value.
  EXPECT_NE(S().GetSocketOptionValue(client, WS_IPPROTO_TCP, WS_TCP_NODELAY), 0);
  EXPECT_EQ(S().GetSocketOptionValue(client, WS_SOL_SOCKET, WS_SO_REUSEADDR), 0);
  S().SetKeepAlive(server, true, 5000, 1000);
  EXPECT_NE(S().GetSocketOptionValue(server, WS_SOL_SOCKET, WS_SO_KEEPALIVE), 0);
  S().SetKeepAlive(server, false, 0, 0);
  EXPECT_EQ(S().GetSocketOptionValue(server, WS_SOL_SOCKET, WS_SO_KEEPALIVE), 0);
  // No protocol level has the number 12345, so the option is reported as unknown.
  EXPECT_EQ(SocketErrorOf([&] { S().SetSocketOptionValue(client, 12345, 1, 1); }), 10042);
}

TEST_F(StackTest, DatagramsOnLoopback) {
  TNetStackSocketHandle receiver = Track(S().CreateSocketHandle(WS_SOCK_DGRAM, WS_IPPROTO_UDP));
  S().BindSocket(receiver, "127.0.0.1", 0);
  std::string ip;
  std::uint16_t port;
  S().GetSocketAddress(receiver, ip, port);
  // Both options must be on before the datagram arrives, because the system attaches the
  // destination address and the TTL only on request.
  S().SetSocketOptionValue(receiver, WS_IPPROTO_IP, WS_IP_PKTINFO, 1);
  S().SetSocketOptionValue(receiver, WS_IPPROTO_IP, WS_IP_HOPLIMIT, 1);
  TNetStackSocketHandle sender = Track(S().CreateSocketHandle(WS_SOCK_DGRAM, WS_IPPROTO_UDP));

  // Length -1 sends everything from offset 2 on: 10 - 2 = 8 bytes.
  EXPECT_EQ(S().SendBytesTo(sender, B("..datagram"), 2, -1, "127.0.0.1", port), 8);
  TNetBytes buf(64);
  std::string from;
  std::uint16_t fromPort;
  TNetIPVersion version;
  int n = S().ReceiveBytesFrom(receiver, buf, from, fromPort, version);
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + n), "datagram");
  EXPECT_EQ(from, "127.0.0.1");
  EXPECT_EQ(version, Net_IPv4);

  S().SendBytesTo(sender, B("with info"), 0, -1, "127.0.0.1", port);
  TNetPacketInfo info;
  n = S().ReceiveMessage(receiver, buf, info);
  EXPECT_EQ(n, 9);
  EXPECT_EQ(info.SourceIP, "127.0.0.1");
  EXPECT_EQ(info.DestIP, "127.0.0.1");
  EXPECT_NE(info.DestIF, 0u);
  EXPECT_GT(info.TTL, 0);

  // A datagram larger than the buffer is reported, not cut silently.
  S().SendBytesTo(sender, B("a datagram of 29 bytes length"), 0, -1, "127.0.0.1", port);
  TNetBytes small(8);
  EXPECT_EQ(SocketErrorOf([&] { S().ReceiveBytesFrom(receiver, small, from, fromPort, version); }), 10040);

  // A UDP datagram over IPv4 carries at most 65507 bytes, so 70000 is refused with a class of its
  // own.
  TNetBytes huge(70000, 'x');
  EXPECT_THROW(S().SendBytesTo(sender, huge, 0, -1, "127.0.0.1", port), ENetPackageSizeTooBig);
}

TEST_F(StackTest, WholeFileSender) {
  ASSERT_NE(GWholeFileSender, nullptr);
  std::string name = (std::filesystem::temp_directory_path() / "whole_file.bin").string();
  // Larger than the 65536-byte read buffer, so the content needs several reads. The pattern lets
  // the final comparison notice lost or swapped bytes.
  std::string content(200000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  std::ofstream(name, std::ios::binary) << content;

  auto [client, server] = Pair();
  std::string received;
  // The reader has to run beside the sender, which could otherwise block once the socket buffers
  // are full. The handle is copied in under a new name because a structured binding cannot be
  // captured directly in C++17.
  std::thread reader([&, s = server] {
    TNetBytes buf(65536);
    for (;;) {
      int n = S().ReceiveBytes(s, buf);
      if (n <= 0) break;
      received.append(buf.begin(), buf.begin() + n);
    }
  });
  EXPECT_EQ(GWholeFileSender(client, name), static_cast<std::int64_t>(content.size()));
  // The close ends the reader's loop with a receive of 0, so it must come before the join.
  S().DisconnectSocket(client);
  handles_[handles_.size() - 2] = NetInvalidSocket;
  reader.join();
  EXPECT_EQ(received, content);
  // A file that does not exist gives 0 bytes, not an exception.
  EXPECT_EQ(GWholeFileSender(server, name + ".missing"), 0);
  std::filesystem::remove(name);
}

TEST_F(StackTest, WholeFileToAPeerThatLeftDoesNotEndTheProcess) {
  std::string name = (std::filesystem::temp_directory_path() / "whole_file_gone.bin").string();
  // 8 << 20 is 8388608 bytes, far more than a single small write.
  std::ofstream(name, std::ios::binary) << std::string(8 << 20, 'x');
  auto [client, server] = Pair();
  // The peer closes with unread data, which resets the connection.
  TNetBytes one(1);
  // This byte is never read by the server, and closing a socket with unread data is what sends a
  // reset instead of a normal end.
  S().SendBytes(client, B("x"));
  S().CloseSocketHandle(server);
  handles_.back() = NetInvalidSocket;
  std::unique_ptr<TNetSocketList> reset(TNetStack::NewSocketList());
  reset->AddHandle(client);
  EXPECT_TRUE(reset->SelectRead(5000));  // the reset has arrived
  // On POSIX systems, writing to a reset connection can raise SIGPIPE, which ends a process by
  // default. The sender has to report 0 instead.
  EXPECT_EQ(GWholeFileSender(client, name), 0);
  // Read straight away, before another socket call can replace the code.
  int code = S().LastSocketError();
  EXPECT_TRUE(code == WSAECONNRESET || code == WSAESHUTDOWN) << code;
  std::filesystem::remove(name);
}

TEST_F(StackTest, AddressTexts) {
  const std::uint8_t v4[4] = {192, 168, 0, 10};
  EXPECT_EQ(S().AddressToText(v4, Net_IPv4), "192.168.0.10");
  const std::uint8_t loop6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(S().AddressToText(loop6, Net_IPv6), "0:0:0:0:0:0:0:1");
  // The short form is accepted as input, while the output has all eight groups in capital letters.
  TNetBytes ll = S().TextToAddress("fe80::1", Net_IPv6);
  EXPECT_EQ(S().AddressToText(ll.data(), Net_IPv6), "FE80:0:0:0:0:0:0:1");
  EXPECT_EQ(S().TextToAddress(" 10.1.2.3", Net_IPv4), (TNetBytes{10, 1, 2, 3}));
  // 300 does not fit into one byte; the next two cases have too few parts and a second "::", which
  // would leave the number of zero groups open.
  EXPECT_THROW(S().TextToAddress("1.2.3.300", Net_IPv4), EConvertError);
  EXPECT_THROW(S().TextToAddress("1.2.3", Net_IPv4), EConvertError);
  EXPECT_THROW(S().TextToAddress("1::2::3", Net_IPv6), ENetInvalidIPv6Address);

  struct Case {
    const char* text;
    bool ipv4;
  };
  const Case cases[] = {{"1.2.3.4", true}, {" 1.2.3.4", true}, {"255.255.255.255", true}, {"1.2.3", false},
                        {"1.2.3.4.5", false}, {"1.2.3.x", false}, {"10.0.0.300", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(TNetStack::IsIPv4Text(c.text), c.ipv4) << c.text;
}

TEST_F(StackTest, ResolveHostAddress) {
  EXPECT_EQ(S().ResolveHostAddress("localhost", Net_IPv4), "127.0.0.1");
  // The name is matched without regard to case and gives the short form "::1", whereas the IPv6
  // literal below comes back with its groups written out.
  EXPECT_EQ(S().ResolveHostAddress("LocalHost", Net_IPv6), "::1");
  EXPECT_EQ(S().ResolveHostAddress("10.1.2.3", Net_IPv4), "10.1.2.3");
  EXPECT_EQ(S().ResolveHostAddress("fe80::0001", Net_IPv6), "FE80:0:0:0:0:0:0:1");
  EXPECT_EQ(S().LookupHostAddress("localhost", Net_IPv4), "127.0.0.1");
  // The cast makes a version outside the two supported ones.
  EXPECT_THROW(S().ResolveHostAddress("x", static_cast<TNetIPVersion>(5)), ENetIPVersionUnsupported);
  EXPECT_FALSE(S().ReadHostName().empty());
}

TEST_F(StackTest, ErrorTextsAndChecksums) {
  EXPECT_EQ(S().SocketErrorText(10061), "Socket Error # 10061\r\nConnection refused.");
  // An unknown code keeps the heading and leaves the text after it empty.
  EXPECT_EQ(S().SocketErrorText(99999), "Socket Error # 99999\r\n");
  EXPECT_EQ(S().SocketErrorText(11001), "Socket Error # 11001\r\nHost not found.");
  // The checksum is the complement of the sum: an empty sum of 0 gives FFFF. A single byte 1
  // counts as the low half of a word, so the sum 1 gives FFFE.
  EXPECT_EQ(S().ComputeChecksum({}), 0xFFFF);
  EXPECT_EQ(S().ComputeChecksum({0x01}), 0xFFFE);
  // The checksum written into a packet makes the packet's own sum 0.
  TNetBytes packet{8, 0, 0, 0, 0x12, 0x34, 0x00, 0x01, 'a', 'b', 'c'};
  // Writes the checksum at offset 2, which is still 0. The packet has 11 bytes, so the odd last
  // byte is covered as well.
  S().StoreChecksum(NetInvalidSocket, packet, Net_IPv4, 0, "", 2);
  EXPECT_EQ(S().ComputeChecksum(packet), 0);
}

TEST_F(StackTest, IPv6ChecksumCoversThePseudoHeader) {
  if (!S().HasIPv6Support()) GTEST_SKIP() << "no IPv6 on this machine";
  // The IPv6 checksum also covers the source address, so this case passes a real socket where the
  // IPv4 one passed none.
  TNetStackSocketHandle h = Track(S().CreateSocketHandle(WS_SOCK_DGRAM, 0, Net_IPv6));
  // The checksum field holds AA AA on purpose: the result is right only if the old content does
  // not enter the sum.
  TNetBytes packet{128, 0, 0xAA, 0xAA, 0, 1, 0, 2, 'p', 'i', 'n', 'g'};  // an echo request
  S().StoreChecksum(h, packet, Net_IPv6, 0, "::1", 2);
  // Source ::1 (the route to ::1), destination ::1, length, next header 58, then the packet.
  TNetBytes pseudo(40, 0);
  // The last bytes of the two 16-byte addresses, at 15 and 31. The length follows in bytes 32 to
  // 35; 12 fits into the lowest one.
  pseudo[15] = 1;
  pseudo[31] = 1;
  pseudo[35] = static_cast<std::uint8_t>(packet.size());
  pseudo[39] = 58;
  for (std::uint8_t b : packet) pseudo.push_back(b);
  EXPECT_EQ(S().ComputeChecksum(pseudo), 0);
}

TEST_F(StackTest, Services) {
  auto& bsd = S();
  EXPECT_EQ(bsd.ServicePort("ftp"), 21);
  // A text that is a number is taken as the port itself, but 70000 exceeds the largest port,
  // 65535.
  EXPECT_EQ(bsd.ServicePort("2121"), 2121);
  EXPECT_THROW(bsd.ServicePort("70000"), ENetInvalidServiceName);
  try {
    bsd.ServicePort("no-such-service");
    FAIL();
  } catch (const ENetInvalidServiceName& e) {
    EXPECT_EQ(e.Message(), "no-such-service is not a valid service.");
  }
  std::vector<std::string> names = bsd.PortServiceNames(21);
  // Stops the test here if the list is empty, since names[0] below would then read past its end.
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names[0], "ftp");
}

TEST_F(StackTest, LocalAddresses) {
  TNetStackLocalAddressList list;
  S().ListLocalAddresses(list);
  // A count of 0 shows that each update the call began on the list was also ended.
  EXPECT_EQ(list.UpdateCount(), 0);
  // A machine with no address besides loopback may give an empty list, and the loop then checks
  // nothing.
  for (int i = 0; i < list.Count(); ++i) {
    TNetStackLocalAddress* a = list.Items(i);
    SCOPED_TRACE(a->IPAddress());
    EXPECT_NE(a->IPAddress(), "127.0.0.1");
    EXPECT_NE(a->IPAddress(), "0:0:0:0:0:0:0:1");
    EXPECT_FALSE(a->InterfaceName().empty());
    EXPECT_NE(a->InterfaceIndex(), 0u);
    if (a->IPVersion() == Net_IPv4) {
      EXPECT_TRUE(TNetStack::IsIPv4Text(a->IPAddress()));
      // The version decides the class, so the static cast is valid only inside this branch.
      EXPECT_TRUE(TNetStack::IsIPv4Text(static_cast<TNetStackLocalAddressIPv4*>(a)->SubNetMask()));
    } else {
      EXPECT_NE(a->IPAddress().find(':'), std::string::npos);
    }
  }
}
