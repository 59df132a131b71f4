// closesocket while another thread is inside a call on the same socket.
#include "platform/base/winsock_errors.h"
#include "platform/os/sockets/bsd_sockets.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <pthread.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Calls {
  Calls() {
    const TWsModule* m = WsLoadLibrary("WS2_32.DLL");
    socket = reinterpret_cast<WsFn::socket>(WsGetProcAddress(m, "socket"));
    bind = reinterpret_cast<WsFn::bind>(WsGetProcAddress(m, "bind"));
    closesocket = reinterpret_cast<WsFn::closesocket>(WsGetProcAddress(m, "closesocket"));
    recv = reinterpret_cast<WsFn::recv>(WsGetProcAddress(m, "recv"));
    sendto = reinterpret_cast<WsFn::sendto>(WsGetProcAddress(m, "sendto"));
    select = reinterpret_cast<WsFn::select>(WsGetProcAddress(m, "select"));
    getsockname = reinterpret_cast<WsFn::getsockname>(WsGetProcAddress(m, "getsockname"));
    lastError = reinterpret_cast<WsFn::WSAGetLastError>(WsGetProcAddress(m, "WSAGetLastError"));
  }
  WsFn::socket socket;
  WsFn::bind bind;
  WsFn::closesocket closesocket;
  WsFn::recv recv;
  WsFn::sendto sendto;
  WsFn::select select;
  WsFn::getsockname getsockname;
  WsFn::WSAGetLastError lastError;
};

const Calls& Ws() {
  static const Calls calls;
  return calls;
}

// A datagram socket bound to an ephemeral loopback port; its address in to.
TWsSocket LoopbackDatagramSocket(sockaddr_in& to) {
  TWsSocket s = Ws().socket(WS_AF_INET, WS_SOCK_DGRAM, WS_IPPROTO_UDP);
  if (s == WS_INVALID_SOCKET) return s;
  sockaddr_in a{};
  a.sin_family = WS_AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof a;
  if (Ws().bind(s, &a, sizeof a) != 0 || Ws().getsockname(s, &to, &len) != 0) return WS_INVALID_SOCKET;
  return s;
}

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

// The system call a thread is blocked in (first field of /proc/self/task/<tid>/syscall).
long BlockedSyscall(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long nr = -1;
  in >> nr;
  return nr;
}

// A signal whose handler holds its thread (inside whatever call it interrupted) until released.
std::atomic<bool> gHeld{false};
std::atomic<bool> gRelease{false};
void HoldingHandler(int) {
  gHeld.store(true);
  while (!gRelease.load()) {
    timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace

// A reader blocked in recv is woken by closesocket from another thread. While it is still
// inside the call (here held by a signal handler, after which the receive is tried again), the
// socket's number must not go to a new socket: the retried receive would read the new socket's
// datagrams. The number is freed once the reader has left.
TEST(SocketClose, NumberStaysReservedUntilTheBlockedReaderLeaves) {
  struct sigaction action {}, old {};
  action.sa_handler = HoldingHandler;  // no SA_RESTART: the receive returns EINTR and is retried
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &old), 0);
  gHeld = false;
  gRelease = false;

  sockaddr_in oldAddr{};
  TWsSocket s = LoopbackDatagramSocket(oldAddr);
  ASSERT_NE(s, WS_INVALID_SOCKET);
  std::atomic<pid_t> readerTid{0};
  std::atomic<int> received{-2};
  char got[64] = {};
  std::thread reader([&] {
    readerTid = static_cast<pid_t>(syscall(SYS_gettid));
    received = Ws().recv(s, got, sizeof got, 0);
  });
  ASSERT_TRUE(WaitUntil([&] { return readerTid != 0 && BlockedSyscall(readerTid) == SYS_recvmsg; }));
  pthread_kill(reader.native_handle(), SIGUSR1);
  ASSERT_TRUE(WaitUntil([] { return gHeld.load(); }));

  EXPECT_EQ(Ws().closesocket(s), 0);
  // Closed for the program: a second close and new calls fail as on a closed socket.
  EXPECT_EQ(Ws().closesocket(s), WS_SOCKET_ERROR);
  EXPECT_EQ(Ws().lastError(), WSAENOTSOCK);
  char byte;
  EXPECT_EQ(Ws().recv(s, &byte, 1, 0), WS_SOCKET_ERROR);
  EXPECT_EQ(Ws().lastError(), WSAENOTSOCK);

  sockaddr_in newAddr{};
  TWsSocket fresh = LoopbackDatagramSocket(newAddr);
  ASSERT_NE(fresh, WS_INVALID_SOCKET);
  EXPECT_NE(fresh, s) << "the number of a socket still in a call went to a new socket";
  const char foreign[] = "for the new socket";
  ASSERT_EQ(Ws().sendto(fresh, foreign, sizeof foreign, 0, &newAddr, sizeof newAddr), static_cast<int>(sizeof foreign));

  gRelease = true;
  reader.join();
  EXPECT_LE(received.load(), 0) << "the reader of the closed socket got: " << got;
  EXPECT_TRUE(IsOpen(fresh));
  if (fresh != s) {
    EXPECT_FALSE(IsOpen(s)) << "the close was not done when the reader left";
  }
  Ws().closesocket(fresh);
  sigaction(SIGUSR1, &old, nullptr);
}

// Closing a socket nobody is using frees its number at once; closing what is no socket fails.
TEST(SocketClose, IdleSocketClosesAtOnceAndNonSocketsAreRefused) {
  sockaddr_in a{};
  TWsSocket s = LoopbackDatagramSocket(a);
  ASSERT_NE(s, WS_INVALID_SOCKET);
  EXPECT_EQ(Ws().closesocket(s), 0);
  EXPECT_FALSE(IsOpen(s));
  sockaddr_in b{};
  TWsSocket again = LoopbackDatagramSocket(b);
  EXPECT_EQ(again, s);  // the lowest free number again: nothing was left marked
  char byte;
  int flags = fcntl(again, F_GETFL);
  fcntl(again, F_SETFL, flags | O_NONBLOCK);
  EXPECT_EQ(Ws().recv(again, &byte, 1, 0), WS_SOCKET_ERROR);
  EXPECT_EQ(Ws().lastError(), WSAEWOULDBLOCK);
  EXPECT_EQ(Ws().closesocket(again), 0);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(Ws().closesocket(fds[0]), WS_SOCKET_ERROR);
  EXPECT_EQ(Ws().lastError(), WSAENOTSOCK);
  EXPECT_TRUE(IsOpen(fds[0]));
  close(fds[0]);
  close(fds[1]);
}

// Many threads waiting in select and recv on one socket all wake on closesocket, and the
// socket is closed exactly once after the last of them left.
TEST(SocketClose, AllWaitersWakeAndTheLastOneCloses) {
  sockaddr_in a{};
  TWsSocket s = LoopbackDatagramSocket(a);
  ASSERT_NE(s, WS_INVALID_SOCKET);
  constexpr int kWaiters = 6;
  std::atomic<int> done{0};
  std::vector<std::thread> waiters;
  std::vector<std::atomic<int>> tids(kWaiters);
  for (int i = 0; i < kWaiters; ++i)
    waiters.emplace_back([&, i] {
      tids[i] = ThreadKernelId();
      if (i % 2 == 0) {
        TWsFdSet set{};
        set.fd_count = 1;
        set.fd_array[0] = s;
        TWsTimeVal tenSeconds{10, 0};
        Ws().select(0, &set, nullptr, nullptr, &tenSeconds);
      } else {
        char buf[16];
        Ws().recv(s, buf, sizeof buf, 0);
      }
      ++done;
    });
  for (std::atomic<int>& tid : tids) {
    EXPECT_TRUE(WaitUntil([&] { return tid.load() != 0; }));
    EXPECT_TRUE(WaitBlocked(tid));  // in its select or recv
  }
  EXPECT_EQ(done.load(), 0);
  EXPECT_EQ(Ws().closesocket(s), 0);
  EXPECT_TRUE(WaitUntil([&] { return done.load() == kWaiters; }, 5000));
  for (auto& t : waiters) t.join();
  EXPECT_FALSE(IsOpen(s));
}
