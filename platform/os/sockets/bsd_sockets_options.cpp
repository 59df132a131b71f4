// Socket options: the table of Winsock levels and options to Linux ones, get and set.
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

// ---- options ----

struct OptionMap {
  // The wsLevel and wsOption pair is the search key, and level and option are what goes to the
  // kernel. A row translates numbers only. Where the value itself has another layout, as with
  // linger and the timeouts, ws_getsockopt and ws_setsockopt convert it.
  int wsLevel, wsOption, level, option;
};

// For setting, some receive options have a different name on Linux than when read back.
const OptionMap kOptions[] = {
    {WS_SOL_SOCKET, WS_SO_DEBUG, SOL_SOCKET, SO_DEBUG},
    {WS_SOL_SOCKET, WS_SO_ACCEPTCONN, SOL_SOCKET, SO_ACCEPTCONN},
    // Winsock's address reuse lets another socket bind an address in use: SO_REUSEPORT here.
    {WS_SOL_SOCKET, WS_SO_REUSEADDR, SOL_SOCKET, SO_REUSEPORT},
    {WS_SOL_SOCKET, WS_SO_KEEPALIVE, SOL_SOCKET, SO_KEEPALIVE},
    {WS_SOL_SOCKET, WS_SO_DONTROUTE, SOL_SOCKET, SO_DONTROUTE},
    {WS_SOL_SOCKET, WS_SO_BROADCAST, SOL_SOCKET, SO_BROADCAST},
    {WS_SOL_SOCKET, WS_SO_LINGER, SOL_SOCKET, SO_LINGER},
    {WS_SOL_SOCKET, WS_SO_OOBINLINE, SOL_SOCKET, SO_OOBINLINE},
    {WS_SOL_SOCKET, WS_SO_SNDBUF, SOL_SOCKET, SO_SNDBUF},
    {WS_SOL_SOCKET, WS_SO_RCVBUF, SOL_SOCKET, SO_RCVBUF},
    {WS_SOL_SOCKET, WS_SO_SNDLOWAT, SOL_SOCKET, SO_SNDLOWAT},
    {WS_SOL_SOCKET, WS_SO_RCVLOWAT, SOL_SOCKET, SO_RCVLOWAT},
    {WS_SOL_SOCKET, WS_SO_SNDTIMEO, SOL_SOCKET, SO_SNDTIMEO},
    {WS_SOL_SOCKET, WS_SO_RCVTIMEO, SOL_SOCKET, SO_RCVTIMEO},
    {WS_SOL_SOCKET, WS_SO_ERROR, SOL_SOCKET, SO_ERROR},
    {WS_SOL_SOCKET, WS_SO_TYPE, SOL_SOCKET, SO_TYPE},
    {WS_IPPROTO_TCP, WS_TCP_NODELAY, IPPROTO_TCP, TCP_NODELAY},
    {WS_IPPROTO_IP, WS_IP_OPTIONS, IPPROTO_IP, IP_OPTIONS},
    {WS_IPPROTO_IP, WS_IP_HDRINCL, IPPROTO_IP, IP_HDRINCL},
    {WS_IPPROTO_IP, WS_IP_TOS, IPPROTO_IP, IP_TOS},
    {WS_IPPROTO_IP, WS_IP_TTL, IPPROTO_IP, IP_TTL},
    {WS_IPPROTO_IP, WS_IP_MULTICAST_IF, IPPROTO_IP, IP_MULTICAST_IF},
    {WS_IPPROTO_IP, WS_IP_MULTICAST_TTL, IPPROTO_IP, IP_MULTICAST_TTL},
    {WS_IPPROTO_IP, WS_IP_MULTICAST_LOOP, IPPROTO_IP, IP_MULTICAST_LOOP},
    {WS_IPPROTO_IP, WS_IP_ADD_MEMBERSHIP, IPPROTO_IP, IP_ADD_MEMBERSHIP},
    {WS_IPPROTO_IP, WS_IP_DROP_MEMBERSHIP, IPPROTO_IP, IP_DROP_MEMBERSHIP},
    {WS_IPPROTO_IP, WS_IP_PKTINFO, IPPROTO_IP, IP_PKTINFO},
    {WS_IPPROTO_IP, WS_IP_HOPLIMIT, IPPROTO_IP, IP_RECVTTL},
    {WS_IPPROTO_IPV6, WS_IPV6_UNICAST_HOPS, IPPROTO_IPV6, IPV6_UNICAST_HOPS},
    {WS_IPPROTO_IPV6, WS_IPV6_MULTICAST_IF, IPPROTO_IPV6, IPV6_MULTICAST_IF},
    {WS_IPPROTO_IPV6, WS_IPV6_MULTICAST_HOPS, IPPROTO_IPV6, IPV6_MULTICAST_HOPS},
    {WS_IPPROTO_IPV6, WS_IPV6_MULTICAST_LOOP, IPPROTO_IPV6, IPV6_MULTICAST_LOOP},
    {WS_IPPROTO_IPV6, WS_IPV6_ADD_MEMBERSHIP, IPPROTO_IPV6, IPV6_ADD_MEMBERSHIP},
    {WS_IPPROTO_IPV6, WS_IPV6_DROP_MEMBERSHIP, IPPROTO_IPV6, IPV6_DROP_MEMBERSHIP},
    {WS_IPPROTO_IPV6, WS_IPV6_PKTINFO, IPPROTO_IPV6, IPV6_RECVPKTINFO},
    {WS_IPPROTO_IPV6, WS_IPV6_HOPLIMIT, IPPROTO_IPV6, IPV6_RECVHOPLIMIT},
    {WS_IPPROTO_IPV6, WS_IPV6_V6ONLY, IPPROTO_IPV6, IPV6_V6ONLY},
};

// Both numbers must match, because option numbers are unique only within their level. The result
// points into the constant table, so it stays valid and needs no release. Null means the pair has
// no row, which both callers report as WSAENOPROTOOPT.
const OptionMap* FindOption(int level, int option) {
  for (const auto& m : kOptions)
    if (m.wsLevel == level && m.wsOption == option) return &m;
  return nullptr;
}

// optLen works both ways: on entry it holds the room in optVal, on success the bytes written.
// Linger and the two timeouts are converted first, and any other option goes through the raw
// buffer below. On failure neither optVal nor optLen is changed.
int ws_getsockopt(TWsSocket s, int level, int optName, char* optVal, int* optLen) {
  if (optVal == nullptr || optLen == nullptr) {
    SetError(WSAEFAULT);
    return WS_SOCKET_ERROR;
  }
  const OptionMap* m = FindOption(level, optName);
  if (!m) {
    SetError(WSAENOPROTOOPT);
    return WS_SOCKET_ERROR;
  }
  // Linux keeps linger as two ints, Winsock as two 16-bit numbers, so the caller needs 4 bytes and
  // not 8. The level is tested too, since the same option number may mean something else at
  // another level.
  if (m->option == SO_LINGER && m->level == SOL_SOCKET) {
    linger l{};
    socklen_t len = sizeof l;
    if (::getsockopt(s, SOL_SOCKET, SO_LINGER, &l, &len) != 0) {
      SetErrno(errno);
      return WS_SOCKET_ERROR;
    }
    if (*optLen < 4) {
      SetError(WSAEFAULT);
      return WS_SOCKET_ERROR;
    }
    // On with 30 seconds becomes {1, 30}. Each half keeps just its low 16 bits.
    std::uint16_t w[2] = {static_cast<std::uint16_t>(l.l_onoff), static_cast<std::uint16_t>(l.l_linger)};
    std::memcpy(optVal, w, 4);
    *optLen = 4;
    return 0;
  }
  // Linux gives a timeout as seconds and microseconds, while Winsock callers expect one 32-bit
  // number of milliseconds.
  if (m->level == SOL_SOCKET && (m->option == SO_RCVTIMEO || m->option == SO_SNDTIMEO)) {
    timeval tv{};
    socklen_t len = sizeof tv;
    if (::getsockopt(s, SOL_SOCKET, m->option, &tv, &len) != 0) {
      SetErrno(errno);
      return WS_SOCKET_ERROR;
    }
    if (*optLen < 4) {
      SetError(WSAEFAULT);
      return WS_SOCKET_ERROR;
    }
    // 2 s and 500000 us give 2000 + 500 = 2500 ms. A rest below one millisecond is dropped, and
    // zero stays zero, which means no timeout on both systems.
    std::uint32_t ms = static_cast<std::uint32_t>(tv.tv_sec * 1000 + tv.tv_usec / 1000);
    std::memcpy(optVal, &ms, 4);
    *optLen = 4;
    return 0;
  }
  int value = 0;
  // The kernel writes here first, so the real size of the value is known before the caller's
  // buffer is touched.
  char raw[64];
  socklen_t len = sizeof raw;
  if (::getsockopt(s, m->level, m->option, raw, &len) != 0) {
    SetErrno(errno);
    return WS_SOCKET_ERROR;
  }
  // Values of one byte or of int size leave as an int. The byte is widened unsigned, so 0xFF
  // becomes 255 and not -1. A 4-byte IPv4 address also takes this way, with its bytes unchanged
  // when the buffer holds them all.
  if (len == sizeof(int) || len == 1) {
    if (len == 1) value = static_cast<unsigned char>(raw[0]);
    else std::memcpy(&value, raw, sizeof value);
    // The pending error is an errno number, which means nothing to a Winsock caller, so it is
    // translated here. Reading it also clears it in the kernel.
    if (m->level == SOL_SOCKET && m->option == SO_ERROR) value = WinsockErrorOfErrno(value);
    if (m->level == SOL_SOCKET && m->option == SO_ACCEPTCONN) value = value ? 1 : 0;
    // Room for 1 to 3 bytes gets one byte and a length of 1. A length of zero or less fails.
    if (*optLen < static_cast<int>(sizeof value)) {
      if (*optLen >= 1) {  // a one-byte buffer takes the low byte
        optVal[0] = static_cast<char>(value);
        *optLen = 1;
        return 0;
      }
      SetError(WSAEFAULT);
      return WS_SOCKET_ERROR;
    }
    std::memcpy(optVal, &value, sizeof value);
    *optLen = sizeof value;
    return 0;
  }
  // Values of other sizes, such as structures, are copied whole in their Linux layout or not at
  // all.
  if (*optLen < static_cast<int>(len)) {
    SetError(WSAEFAULT);
    return WS_SOCKET_ERROR;
  }
  std::memcpy(optVal, raw, len);
  *optLen = static_cast<int>(len);
  return 0;
}

// A null optVal with length zero passes this first check. The length tests further down keep it
// away from each branch that reads optVal here, so it can reach only the plain call at the end,
// where the kernel judges it.
int ws_setsockopt(TWsSocket s, int level, int optName, const char* optVal, int optLen) {
  if (optVal == nullptr && optLen > 0) {
    SetError(WSAEFAULT);
    return WS_SOCKET_ERROR;
  }
  const OptionMap* m = FindOption(level, optName);
  if (!m) {
    SetError(WSAENOPROTOOPT);
    return WS_SOCKET_ERROR;
  }
  int r;
  if (m->level == SOL_SOCKET && m->option == SO_LINGER) {
    if (optLen < 4) {
      SetError(WSAEFAULT);
      return WS_SOCKET_ERROR;
    }
    std::uint16_t w[2];
    std::memcpy(w, optVal, 4);
    // The 16-bit halves widen without a sign, so a linger time of 40000 seconds stays positive.
    linger l{w[0], w[1]};
    r = ::setsockopt(s, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  } else if (m->level == SOL_SOCKET && (m->option == SO_RCVTIMEO || m->option == SO_SNDTIMEO)) {
    if (optLen < 4) {
      SetError(WSAEFAULT);
      return WS_SOCKET_ERROR;
    }
    std::uint32_t ms;
    std::memcpy(&ms, optVal, 4);
    // 1500 ms become 1 s and 500 * 1000 = 500000 us. Taking the remainder first keeps the
    // microseconds below one million, as the kernel demands.
    timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
    r = ::setsockopt(s, SOL_SOCKET, m->option, &tv, sizeof tv);
  } else if (optLen == 1 && m->level != SOL_SOCKET) {
    int value = static_cast<unsigned char>(optVal[0]);
    r = ::setsockopt(s, m->level, m->option, &value, sizeof value);
  } else {
    // The bytes go to the kernel as they are, so the caller's layout has to match the Linux one
    // for these options.
    r = ::setsockopt(s, m->level, m->option, optVal, static_cast<socklen_t>(optLen));
  }
  if (r != 0) {
    SetErrno(errno);
    return WS_SOCKET_ERROR;
  }
  return 0;
}

// The address is fetched into storage large enough for any family, then FromLinuxAddr writes it to
// the caller. When that conversion fails, no error is set here, just the failure returned.
int ws_getpeername(TWsSocket s, void* name, int* nameLen) {
  sockaddr_storage sa;
  socklen_t len = sizeof sa;
  if (::getpeername(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    SetErrno(errno);
    return WS_SOCKET_ERROR;
  }
  return FromLinuxAddr(sa, len, name, nameLen) ? 0 : WS_SOCKET_ERROR;
}

// Works as ws_getpeername does, but for the socket's own end of the connection.
int ws_getsockname(TWsSocket s, void* name, int* nameLen) {
  sockaddr_storage sa;
  socklen_t len = sizeof sa;
  if (::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    SetErrno(errno);
    return WS_SOCKET_ERROR;
  }
  return FromLinuxAddr(sa, len, name, nameLen) ? 0 : WS_SOCKET_ERROR;
}

}  // namespace bsd_sockets_internal
