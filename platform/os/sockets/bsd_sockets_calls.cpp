// The socket calls: error state, address conversion, start-up, sockets and select.
#include "platform/os/sockets/bsd_sockets_internal.h"

#include "platform/base/winsock_errors.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <mutex>
#include <optional>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <csignal>
#include <string>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
namespace bsd_sockets_internal {

// Carries the Winsock calls out on Linux sockets. A typical call takes hold of the socket with
// SocketInUse, turns Winsock addresses and flags into Linux ones, runs the system call, and turns
// the result back. Failures return the Winsock error value and leave the reason in tLastError,
// which is kept per thread, so a caller must ask for it on the thread that made the call.
// Successful calls do not clear it. The select call is built on poll and rewrites the caller's
// sets in place.
thread_local int tLastError = 0;
std::atomic<int> gStartupCount{0};

// Takes a code that is already a Winsock one. Values from errno go through SetErrno, which
// translates them first; mixing the two would hand the caller a number from the wrong set.
void SetError(int winsockCode) { tLastError = winsockCode; }
void SetErrno(int err) { tLastError = WinsockErrorOfErrno(err); }

// ---- socket addresses ----

// Winsock address (family 2 or 23 in its first 16 bits) to a Linux one.
bool ToLinuxAddr(const void* addr, int len, sockaddr_storage& out, socklen_t& outLen) {
  // Two bytes are the least needed to read the family. On failure outLen is not set, so callers
  // must not use it unless the result is true.
  if (addr == nullptr || len < 2) {
    SetError(WSAEFAULT);
    return false;
  }
  std::uint16_t family;
  std::memcpy(&family, addr, 2);
  // Cleared before copying, so the parts a shorter address does not fill are zero.
  std::memset(&out, 0, sizeof out);
  if (family == WS_AF_INET) {
    if (len < static_cast<int>(sizeof(sockaddr_in))) {
      SetError(WSAEFAULT);
      return false;
    }
    std::memcpy(&out, addr, sizeof(sockaddr_in));
    // The copy brought the Winsock family number along. For IPv6 the two systems differ (23
    // against 10 on Linux), so the field is written again in the Linux numbering.
    out.ss_family = AF_INET;
    outLen = sizeof(sockaddr_in);
    return true;
  }
  if (family == WS_AF_INET6) {
    // 24 bytes are family, port, flow info and the 16 address bytes, without the 4-byte scope id
    // that ends the 28-byte Linux structure. With len 24 the scope id stays 0 from the memset;
    // with len 28 or more exactly 28 bytes are copied.
    if (len < 24) {
      SetError(WSAEFAULT);
      return false;
    }
    std::memcpy(&out, addr, static_cast<size_t>(std::min<int>(len, sizeof(sockaddr_in6))));
    out.ss_family = AF_INET6;
    outLen = sizeof(sockaddr_in6);
    return true;
  }
  SetError(WSAEAFNOSUPPORT);
  return false;
}

// A Linux address into the caller's Winsock buffer; false (WSAEFAULT) when it does not fit.
bool FromLinuxAddr(const sockaddr_storage& in, socklen_t inLen, void* addr, int* len) {
  if (addr == nullptr || len == nullptr) return true;  // the caller does not want it
  std::uint16_t family = in.ss_family == AF_INET ? WS_AF_INET : in.ss_family == AF_INET6 ? WS_AF_INET6 : in.ss_family;
  // IPv4 needs 16 bytes and IPv6 needs 28. Other families take the length the kernel reported.
  int need = in.ss_family == AF_INET ? static_cast<int>(sizeof(sockaddr_in))
             : in.ss_family == AF_INET6 ? static_cast<int>(sizeof(sockaddr_in6))
                                        : static_cast<int>(inLen);
  // Checked before anything is written, so a buffer that is too small stays untouched. On success
  // the length is replaced by the size really used.
  if (*len < need) {
    SetError(WSAEFAULT);
    return false;
  }
  std::memcpy(addr, &in, static_cast<size_t>(need));
  // Puts the Winsock family number over the Linux one that was just copied into the first two
  // bytes.
  std::memcpy(addr, &family, 2);
  *len = need;
  return true;
}

// Returns -1 for a family without a counterpart, which callers have to test for because AF_UNSPEC
// is 0 and counts as a valid answer here.
int LinuxFamily(int af) {
  switch (af) {
    case WS_AF_UNSPEC: return AF_UNSPEC;
    case WS_AF_INET: return AF_INET;
    case WS_AF_INET6: return AF_INET6;
    default: return -1;
  }
}

int WinsockFamily(int af) {
  switch (af) {
    case AF_INET: return WS_AF_INET;
    case AF_INET6: return WS_AF_INET6;
    case AF_UNSPEC: return WS_AF_UNSPEC;
    default: return af;
  }
}

// Tells sockets from files, pipes and closed numbers by asking the kernel. It sets no Winsock
// error, so callers report WSAENOTSOCK themselves.
bool IsSocket(int s) {
  struct stat st;
  if (s < 0 || fstat(s, &st) != 0) return false;
  return S_ISSOCK(st.st_mode);
}

// EAGAIN of a blocking socket means its receive or send time-out passed.
int TimeoutAwareErrno(int s, int err) {
  // A non-blocking socket keeps EAGAIN, the plain "try again later". The flag is read from the
  // descriptor at the time of the failure, and if it cannot be read the error is passed on
  // unchanged.
  if (err == EAGAIN || err == EWOULDBLOCK) {
    int fl = fcntl(s, F_GETFL);
    if (fl >= 0 && !(fl & O_NONBLOCK)) return ETIMEDOUT;
  }
  return err;
}

// Translated bit by bit because the flag numbers of the two systems are not all the same. Bits not
// listed here are dropped without an error.
int LinuxMsgFlags(int flags) {
  int f = 0;
  if (flags & WS_MSG_OOB) f |= MSG_OOB;
  if (flags & WS_MSG_PEEK) f |= MSG_PEEK;
  if (flags & WS_MSG_DONTROUTE) f |= MSG_DONTROUTE;
  if (flags & WS_MSG_WAITALL) f |= MSG_WAITALL;
  return f;
}

// ---- start-up ----

int ws_WSAStartup(std::uint16_t version, TWsData* data) {
  // The major version is in the low byte: 0x0102 means 2.1, not 1.2.
  std::uint8_t major = version & 0xFF, minor = version >> 8;
  if (data) {
    std::memset(data, 0, sizeof *data);
    // The version the caller will use: the one it asked for, at most 2.2.
    data->wVersion = (major > 2 || (major == 2 && minor >= 2)) ? 0x0202 : version;
    data->wHighVersion = 0x0202;
    std::snprintf(data->szDescription, sizeof data->szDescription, "BSD sockets");
    std::snprintf(data->szSystemStatus, sizeof data->szSystemStatus, "Running");
  }
  // Versions below 1.1 are refused after the data block has been filled, and the code is returned
  // directly instead of through SetError. A refused start-up is not counted, so it needs no
  // matching cleanup.
  if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
  ++gStartupCount;
  return 0;
}

int ws_WSACleanup() {
  // Each successful start-up allows one cleanup. A cleanup lowers the count and does nothing to
  // sockets that are still open.
  if (gStartupCount.load() <= 0) {
    SetError(WSANOTINITIALISED);
    return WS_SOCKET_ERROR;
  }
  --gStartupCount;
  return 0;
}

int ws_WSAGetLastError() { return tLastError; }
void ws_WSASetLastError(int error) { tLastError = error; }

// ---- sockets ----

TWsSocket ws_socket(int af, int type, int protocol) {
  // AF_UNSPEC converts without trouble but names no family to create a socket in, so it is refused
  // together with the unknown ones.
  int family = LinuxFamily(af);
  if (family < 0 || family == AF_UNSPEC) {
    SetError(WSAEAFNOSUPPORT);
    return WS_INVALID_SOCKET;
  }
  // SOCK_CLOEXEC keeps the descriptor out of programs the process starts with exec, where it would
  // hold the connection or port open.
  int s = ::socket(family, type | SOCK_CLOEXEC, protocol);
  if (s < 0) {
    SetErrno(errno);
    return WS_INVALID_SOCKET;
  }
  int one = 1;
  // Windows keeps IPv6 sockets apart from IPv4 ones, so listeners of both kinds can share a port.
  if (family == AF_INET6) ::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
  // Windows lets a listener bind a port whose old connections still linger (TIME_WAIT).
  if (type == SOCK_STREAM) ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  return s;
}

// The three unnamed arguments have no effect; the socket gets the same options as one from
// ws_socket.
TWsSocket ws_WSASocketA(int af, int type, int protocol, void*, std::uint32_t, std::uint32_t) {
  return ws_socket(af, type, protocol);
}

// Success can come back before the descriptor is really closed: if another thread is inside a call
// on the socket, the last such call does the closing.
int ws_closesocket(TWsSocket s) { return CloseSocketHandle(s); }

int ws_shutdown(TWsSocket s, int how) {
  SocketInUse use(s);
  if (!use) return WS_SOCKET_ERROR;
  // Any value other than the two tested here shuts both directions.
  int h = how == WS_SD_RECEIVE ? SHUT_RD : how == WS_SD_SEND ? SHUT_WR : SHUT_RDWR;
  if (::shutdown(s, h) != 0) {
    SetErrno(errno);
    return WS_SOCKET_ERROR;
  }
  return 0;
}

int ws_bind(TWsSocket s, const void* addr, int addrLen) {
  sockaddr_storage sa;
  socklen_t len;
  // Conversion comes first, so an address that is too short or of an unknown family is refused
  // without reaching the kernel.
  if (!ToLinuxAddr(addr, addrLen, sa, len)) return WS_SOCKET_ERROR;
  if (::bind(s, reinterpret_cast<sockaddr*>(&sa), len) != 0) {
    SetErrno(errno);
    return WS_SOCKET_ERROR;
  }
  return 0;
}

int ws_listen(TWsSocket s, int backlog) {
  if (::listen(s, backlog) != 0) {
    SetErrno(errno);
    return WS_SOCKET_ERROR;
  }
  return 0;
}

TWsSocket ws_accept(TWsSocket s, void* addr, int* addrLen) {
  // Held across the whole wait. A closesocket from another thread then wakes accept4 but cannot
  // free the number, so a retry after EINTR still acts on this listener.
  SocketInUse use(s);
  if (!use) return WS_INVALID_SOCKET;
  sockaddr_storage sa;
  socklen_t len = sizeof sa;
  int r;
  do {
    r = ::accept4(s, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC);
  } while (r < 0 && errno == EINTR);
  if (r < 0) {
    SetErrno(errno);
    return WS_INVALID_SOCKET;
  }
  // The connection is already accepted here. Since the caller will not receive its handle, it must
  // be closed or the descriptor would leak.
  if (!FromLinuxAddr(sa, len, addr, addrLen)) {
    ::close(r);
    return WS_INVALID_SOCKET;
  }
  return r;
}

int ws_connect(TWsSocket s, const void* addr, int addrLen) {
  SocketInUse use(s);
  if (!use) return WS_SOCKET_ERROR;
  sockaddr_storage sa;
  socklen_t len;
  if (!ToLinuxAddr(addr, addrLen, sa, len)) return WS_SOCKET_ERROR;
  if (::connect(s, reinterpret_cast<sockaddr*>(&sa), len) != 0) {
    int err = errno;
    // Winsock reports a non-blocking connect that is under way as WSAEWOULDBLOCK, and callers then
    // wait for the socket to become writable.
    if (err == EINPROGRESS) err = EWOULDBLOCK;
    // No retry loop as in the other calls: a second connect on the same socket would fail with
    // EALREADY.
    if (err == EINTR) err = EWOULDBLOCK;  // the connection goes on in the background
    SetErrno(err);
    return WS_SOCKET_ERROR;
  }
  return 0;
}

// recv and recvfrom through recvmsg, so that a cut datagram is reported as Winsock does.
int ReceiveMessage(TWsSocket s, char* buf, int len, int flags, void* from, int* fromLen) {
  SocketInUse use(s);
  if (!use) return WS_SOCKET_ERROR;
  // Must come before the cast below, which would turn -1 into an enormous size.
  if (len < 0) {
    SetError(WSAEINVAL);
    return WS_SOCKET_ERROR;
  }
  sockaddr_storage sa;
  iovec iov{buf, static_cast<size_t>(len)};
  msghdr msg{};
  msg.msg_name = &sa;
  // Goes in as the room available and comes back as the length of the sender's address, which is 0
  // on a connected stream; the address step below is then skipped.
  msg.msg_namelen = sizeof sa;
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  ssize_t r;
  do {
    r = ::recvmsg(s, &msg, LinuxMsgFlags(flags) | MSG_CMSG_CLOEXEC);
  } while (r < 0 && errno == EINTR);
  if (r < 0) {
    SetErrno(TimeoutAwareErrno(s, errno));
    return WS_SOCKET_ERROR;
  }
  if (from && fromLen && msg.msg_namelen > 0 && !FromLinuxAddr(sa, msg.msg_namelen, from, fromLen))
    return WS_SOCKET_ERROR;
  // With a 1500-byte datagram and a 512-byte buffer, the first 512 bytes are in buf and the
  // sender's address is already stored, yet the call fails with WSAEMSGSIZE.
  if (msg.msg_flags & MSG_TRUNC) {
    SetError(WSAEMSGSIZE);
    return WS_SOCKET_ERROR;
  }
  return static_cast<int>(r);
}

int ws_recv(TWsSocket s, char* buf, int len, int flags) { return ReceiveMessage(s, buf, len, flags, nullptr, nullptr); }

int ws_recvfrom(TWsSocket s, char* buf, int len, int flags, void* from, int* fromLen) {
  return ReceiveMessage(s, buf, len, flags, from, fromLen);
}

int ws_send(TWsSocket s, const char* buf, int len, int flags) {
  SocketInUse use(s);
  if (!use) return WS_SOCKET_ERROR;
  if (len < 0) {
    SetError(WSAEINVAL);
    return WS_SOCKET_ERROR;
  }
  ssize_t r;
  do {
    // Without MSG_NOSIGNAL, sending to a peer that has gone would raise SIGPIPE, which by default
    // ends the process. With it the failure arrives as EPIPE.
    r = ::send(s, buf, static_cast<size_t>(len), LinuxMsgFlags(flags) | MSG_NOSIGNAL);
  } while (r < 0 && errno == EINTR);
  if (r < 0) {
    SetErrno(TimeoutAwareErrno(s, errno));
    return WS_SOCKET_ERROR;
  }
  return static_cast<int>(r);
}

int ws_sendto(TWsSocket s, const char* buf, int len, int flags, const void* to, int toLen) {
  SocketInUse use(s);
  if (!use) return WS_SOCKET_ERROR;
  if (len < 0) {
    SetError(WSAEINVAL);
    return WS_SOCKET_ERROR;
  }
  sockaddr_storage sa;
  // Stays 0 when no destination is given, so the call then acts as a plain send on a connected
  // socket.
  socklen_t saLen = 0;
  if (to != nullptr && !ToLinuxAddr(to, toLen, sa, saLen)) return WS_SOCKET_ERROR;
  ssize_t r;
  do {
    r = ::sendto(s, buf, static_cast<size_t>(len), LinuxMsgFlags(flags) | MSG_NOSIGNAL,
                 to ? reinterpret_cast<sockaddr*>(&sa) : nullptr, saLen);
  } while (r < 0 && errno == EINTR);
  if (r < 0) {
    SetErrno(TimeoutAwareErrno(s, errno));
    return WS_SOCKET_ERROR;
  }
  return static_cast<int>(r);
}

int ws_ioctlsocket(TWsSocket s, std::uint32_t cmd, std::uint32_t* arg) {
  if (arg == nullptr) {
    SetError(WSAEFAULT);
    return WS_SOCKET_ERROR;
  }
  if (!IsSocket(s)) {
    SetError(WSAENOTSOCK);
    return WS_SOCKET_ERROR;
  }
  switch (cmd) {
    case WS_FIONBIO: {
      int fl = fcntl(s, F_GETFL);
      // Changes one bit and keeps the other status flags. TimeoutAwareErrno reads this same bit to
      // tell a time-out from "would block".
      if (fl < 0 || fcntl(s, F_SETFL, *arg ? (fl | O_NONBLOCK) : (fl & ~O_NONBLOCK)) != 0) {
        SetErrno(errno);
        return WS_SOCKET_ERROR;
      }
      return 0;
    }
    case WS_FIONREAD: {
      int n = 0;
      if (::ioctl(s, FIONREAD, &n) != 0) {
        SetErrno(errno);
        return WS_SOCKET_ERROR;
      }
      *arg = static_cast<std::uint32_t>(n);
      return 0;
    }
    case WS_SIOCATMARK: {
      int at = sockatmark(s);
      if (at < 0) {
        SetErrno(errno);
        return WS_SOCKET_ERROR;
      }
      *arg = at ? 1 : 0;
      return 0;
    }
    default:
      SetError(WSAEINVAL);
      return WS_SOCKET_ERROR;
  }
}


// ---- select over poll ----

int ws_select(int, TWsFdSet* readFds, TWsFdSet* writeFds, TWsFdSet* exceptFds, const TWsTimeVal* timeout) {
  std::vector<pollfd> fds;
  auto addSet = [&](TWsFdSet* set, short events) {
    if (!set) return true;
    // Checked before the array is read, so a wrong count cannot lead past its end.
    if (set->fd_count > WS_FD_SETSIZE) return false;
    for (std::uint32_t i = 0; i < set->fd_count; ++i) {
      int fd = set->fd_array[i];
      // A socket named in several sets gets one entry with the events joined, for example POLLIN
      // and POLLOUT, so one revents value answers for all its sets.
      bool merged = false;
      for (auto& p : fds)
        if (p.fd == fd) {
          p.events |= events;
          merged = true;
        }
      if (!merged) fds.push_back(pollfd{fd, events, 0});
    }
    return true;
  };
  if (!addSet(readFds, POLLIN) || !addSet(writeFds, POLLOUT) || !addSet(exceptFds, POLLPRI)) {
    SetError(WSAEINVAL);
    return WS_SOCKET_ERROR;
  }
  if (fds.empty()) {
    SetError(WSAEINVAL);  // Winsock refuses a wait on no socket at all
    return WS_SOCKET_ERROR;
  }
  // Each set holds at most WS_FD_SETSIZE sockets, so three sets cannot overrun this array. On an
  // early return the destructors release the sockets already entered.
  std::optional<SocketInUse> uses[3 * WS_FD_SETSIZE];
  for (std::size_t i = 0; i < fds.size(); ++i)
    if (!uses[i].emplace(fds[i].fd)) return WS_SOCKET_ERROR;
  using Clock = std::chrono::steady_clock;
  long long totalMs = -1;
  if (timeout) {
    if (timeout->tv_sec < 0 || timeout->tv_usec < 0) {
      SetError(WSAEINVAL);
      return WS_SOCKET_ERROR;
    }
    // Microseconds are rounded up: 1 s and 1500 us give 1000 + 2 = 1002 ms. A missing timeout
    // leaves -1, which waits without limit.
    totalMs = static_cast<long long>(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
  }
  // A fixed end time, so that a wait restarted after a signal gets the time remaining and not the
  // full period again.
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(totalMs < 0 ? 0 : totalMs);
  int r;
  for (;;) {
    int wait = -1;
    if (totalMs >= 0) {
      // Rounded up: a wait that was asked for never becomes a zero wait (which would make a
      // 1 ms wait in a loop spin the processor).
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left < 0 ? 0 : static_cast<int>(std::min<long long>(left, 0x7FFFFFFF));
    }
    r = ::poll(fds.data(), fds.size(), wait);
    if (r < 0 && errno == EINTR) continue;
    break;
  }
  if (r < 0) {
    SetErrno(errno);
    return WS_SOCKET_ERROR;
  }
  // Tested before the sets are rewritten, so they are still intact when this error is returned.
  for (const auto& p : fds)
    if (p.revents & POLLNVAL) {
      SetError(WSAENOTSOCK);
      return WS_SOCKET_ERROR;
    }
  int total = 0;
  // Packs the ready sockets to the front of the caller's array. Writing in place works because
  // kept is never ahead of i. After a time-out no revents are set and every given set ends up
  // empty.
  auto filter = [&](TWsFdSet* set, short mask) {
    if (!set) return;
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < set->fd_count; ++i) {
      int fd = set->fd_array[i];
      for (const auto& p : fds)
        if (p.fd == fd && (p.revents & mask)) {
          set->fd_array[kept++] = fd;
          break;
        }
    }
    set->fd_count = kept;
    total += static_cast<int>(kept);
  };
  // Readable also means: a connection is waiting, or the peer closed or reset it.
  filter(readFds, POLLIN | POLLHUP | POLLERR);
  filter(writeFds, POLLOUT);
  filter(exceptFds, POLLPRI | POLLERR);
  // Counts set entries, not sockets: one that is both readable and writable adds 2.
  return total;
}

int ws_WSAFDIsSet(TWsSocket s, TWsFdSet* set) {
  if (!set) return 0;
  // Stops at the array's size as well as at the count.
  for (std::uint32_t i = 0; i < set->fd_count && i < WS_FD_SETSIZE; ++i)
    if (set->fd_array[i] == s) return 1;
  return 0;
}

}  // namespace bsd_sockets_internal
