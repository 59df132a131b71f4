#include "platform/os/sockets/bsd_sockets.h"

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

namespace {

thread_local int tLastError = 0;
std::atomic<int> gStartupCount{0};
int gLastLoadError = 0;

void SetError(int winsockCode) { tLastError = winsockCode; }
void SetErrno(int err) { tLastError = WinsockErrorOfErrno(err); }

// ---- socket addresses ----

// Winsock address (family 2 or 23 in its first 16 bits) to a Linux one.
bool ToLinuxAddr(const void* addr, int len, sockaddr_storage& out, socklen_t& outLen) {
  if (addr == nullptr || len < 2) {
    SetError(WSAEFAULT);
    return false;
  }
  std::uint16_t family;
  std::memcpy(&family, addr, 2);
  std::memset(&out, 0, sizeof out);
  if (family == WS_AF_INET) {
    if (len < static_cast<int>(sizeof(sockaddr_in))) {
      SetError(WSAEFAULT);
      return false;
    }
    std::memcpy(&out, addr, sizeof(sockaddr_in));
    out.ss_family = AF_INET;
    outLen = sizeof(sockaddr_in);
    return true;
  }
  if (family == WS_AF_INET6) {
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
  int need = in.ss_family == AF_INET ? static_cast<int>(sizeof(sockaddr_in))
             : in.ss_family == AF_INET6 ? static_cast<int>(sizeof(sockaddr_in6))
                                        : static_cast<int>(inLen);
  if (*len < need) {
    SetError(WSAEFAULT);
    return false;
  }
  std::memcpy(addr, &in, static_cast<size_t>(need));
  std::memcpy(addr, &family, 2);
  *len = need;
  return true;
}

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

bool IsSocket(int s) {
  struct stat st;
  if (s < 0 || fstat(s, &st) != 0) return false;
  return S_ISSOCK(st.st_mode);
}

// EAGAIN of a blocking socket means its receive or send time-out passed.
int TimeoutAwareErrno(int s, int err) {
  if (err == EAGAIN || err == EWOULDBLOCK) {
    int fl = fcntl(s, F_GETFL);
    if (fl >= 0 && !(fl & O_NONBLOCK)) return ETIMEDOUT;
  }
  return err;
}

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
  std::uint8_t major = version & 0xFF, minor = version >> 8;
  if (data) {
    std::memset(data, 0, sizeof *data);
    data->wVersion = 0x0202;
    data->wHighVersion = 0x0202;
    std::snprintf(data->szDescription, sizeof data->szDescription, "BSD sockets");
    std::snprintf(data->szSystemStatus, sizeof data->szSystemStatus, "Running");
  }
  if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
  ++gStartupCount;
  return 0;
}

int ws_WSACleanup() {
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
  int family = LinuxFamily(af);
  if (family < 0 || family == AF_UNSPEC) {
    SetError(WSAEAFNOSUPPORT);
    return WS_INVALID_SOCKET;
  }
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

TWsSocket ws_WSASocketA(int af, int type, int protocol, void*, std::uint32_t, std::uint32_t) {
  return ws_socket(af, type, protocol);
}

int ws_closesocket(TWsSocket s) {
  if (!IsSocket(s)) {
    SetError(WSAENOTSOCK);
    return WS_SOCKET_ERROR;
  }
  // Wakes every thread blocked on the socket (accept, recv, poll), as closing does on Windows.
  ::shutdown(s, SHUT_RDWR);
  if (::close(s) != 0 && errno != EINTR) {
    SetErrno(errno);
    return WS_SOCKET_ERROR;
  }
  return 0;
}

int ws_shutdown(TWsSocket s, int how) {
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
  if (!FromLinuxAddr(sa, len, addr, addrLen)) {
    ::close(r);
    return WS_INVALID_SOCKET;
  }
  return r;
}

int ws_connect(TWsSocket s, const void* addr, int addrLen) {
  sockaddr_storage sa;
  socklen_t len;
  if (!ToLinuxAddr(addr, addrLen, sa, len)) return WS_SOCKET_ERROR;
  if (::connect(s, reinterpret_cast<sockaddr*>(&sa), len) != 0) {
    int err = errno;
    if (err == EINPROGRESS) err = EWOULDBLOCK;
    if (err == EINTR) err = EWOULDBLOCK;  // the connection goes on in the background
    SetErrno(err);
    return WS_SOCKET_ERROR;
  }
  return 0;
}

// recv and recvfrom through recvmsg, so that a cut datagram is reported as Winsock does.
int ReceiveMessage(TWsSocket s, char* buf, int len, int flags, void* from, int* fromLen) {
  if (len < 0) {
    SetError(WSAEINVAL);
    return WS_SOCKET_ERROR;
  }
  sockaddr_storage sa;
  iovec iov{buf, static_cast<size_t>(len)};
  msghdr msg{};
  msg.msg_name = &sa;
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
  if (len < 0) {
    SetError(WSAEINVAL);
    return WS_SOCKET_ERROR;
  }
  ssize_t r;
  do {
    r = ::send(s, buf, static_cast<size_t>(len), LinuxMsgFlags(flags) | MSG_NOSIGNAL);
  } while (r < 0 && errno == EINTR);
  if (r < 0) {
    SetErrno(TimeoutAwareErrno(s, errno));
    return WS_SOCKET_ERROR;
  }
  return static_cast<int>(r);
}

int ws_sendto(TWsSocket s, const char* buf, int len, int flags, const void* to, int toLen) {
  if (len < 0) {
    SetError(WSAEINVAL);
    return WS_SOCKET_ERROR;
  }
  sockaddr_storage sa;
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

// ---- options ----

struct OptionMap {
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

const OptionMap* FindOption(int level, int option) {
  for (const auto& m : kOptions)
    if (m.wsLevel == level && m.wsOption == option) return &m;
  return nullptr;
}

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
    std::uint16_t w[2] = {static_cast<std::uint16_t>(l.l_onoff), static_cast<std::uint16_t>(l.l_linger)};
    std::memcpy(optVal, w, 4);
    *optLen = 4;
    return 0;
  }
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
    std::uint32_t ms = static_cast<std::uint32_t>(tv.tv_sec * 1000 + tv.tv_usec / 1000);
    std::memcpy(optVal, &ms, 4);
    *optLen = 4;
    return 0;
  }
  int value = 0;
  char raw[64];
  socklen_t len = sizeof raw;
  if (::getsockopt(s, m->level, m->option, raw, &len) != 0) {
    SetErrno(errno);
    return WS_SOCKET_ERROR;
  }
  if (len == sizeof(int) || len == 1) {
    if (len == 1) value = static_cast<unsigned char>(raw[0]);
    else std::memcpy(&value, raw, sizeof value);
    if (m->level == SOL_SOCKET && m->option == SO_ERROR) value = WinsockErrorOfErrno(value);
    if (m->level == SOL_SOCKET && m->option == SO_ACCEPTCONN) value = value ? 1 : 0;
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
  if (*optLen < static_cast<int>(len)) {
    SetError(WSAEFAULT);
    return WS_SOCKET_ERROR;
  }
  std::memcpy(optVal, raw, len);
  *optLen = static_cast<int>(len);
  return 0;
}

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
    linger l{w[0], w[1]};
    r = ::setsockopt(s, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  } else if (m->level == SOL_SOCKET && (m->option == SO_RCVTIMEO || m->option == SO_SNDTIMEO)) {
    if (optLen < 4) {
      SetError(WSAEFAULT);
      return WS_SOCKET_ERROR;
    }
    std::uint32_t ms;
    std::memcpy(&ms, optVal, 4);
    timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
    r = ::setsockopt(s, SOL_SOCKET, m->option, &tv, sizeof tv);
  } else if (optLen == 1 && m->level != SOL_SOCKET) {
    int value = static_cast<unsigned char>(optVal[0]);
    r = ::setsockopt(s, m->level, m->option, &value, sizeof value);
  } else {
    r = ::setsockopt(s, m->level, m->option, optVal, static_cast<socklen_t>(optLen));
  }
  if (r != 0) {
    SetErrno(errno);
    return WS_SOCKET_ERROR;
  }
  return 0;
}

int ws_getpeername(TWsSocket s, void* name, int* nameLen) {
  sockaddr_storage sa;
  socklen_t len = sizeof sa;
  if (::getpeername(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    SetErrno(errno);
    return WS_SOCKET_ERROR;
  }
  return FromLinuxAddr(sa, len, name, nameLen) ? 0 : WS_SOCKET_ERROR;
}

int ws_getsockname(TWsSocket s, void* name, int* nameLen) {
  sockaddr_storage sa;
  socklen_t len = sizeof sa;
  if (::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    SetErrno(errno);
    return WS_SOCKET_ERROR;
  }
  return FromLinuxAddr(sa, len, name, nameLen) ? 0 : WS_SOCKET_ERROR;
}

// ---- names and services (results kept per thread, as Winsock does) ----

int ws_gethostname(char* name, int nameLen) {
  if (name == nullptr || nameLen <= 0) {
    SetError(WSAEFAULT);
    return WS_SOCKET_ERROR;
  }
  char buf[256];
  if (::gethostname(buf, sizeof buf) != 0) {
    SetErrno(errno);
    return WS_SOCKET_ERROR;
  }
  buf[sizeof buf - 1] = 0;
  if (static_cast<int>(std::strlen(buf)) >= nameLen) {
    SetError(WSAEFAULT);
    return WS_SOCKET_ERROR;
  }
  std::strcpy(name, buf);
  return 0;
}

struct ServEntStore {
  servent ent;
  std::vector<char> buf = std::vector<char>(4096);
  TWsServEnt out;
};
thread_local ServEntStore tServ;

TWsServEnt* StoreServEnt(servent* found) {
  tServ.out.s_name = found->s_name;
  tServ.out.s_aliases = found->s_aliases;
  tServ.out.s_port = static_cast<std::int16_t>(found->s_port);
  tServ.out.s_proto = found->s_proto;
  return &tServ.out;
}

TWsServEnt* ws_getservbyname(const char* name, const char* proto) {
  if (name == nullptr) {
    SetError(WSAEFAULT);
    return nullptr;
  }
  servent* found = nullptr;
  int r = getservbyname_r(name, proto, &tServ.ent, tServ.buf.data(), tServ.buf.size(), &found);
  if (r != 0 || found == nullptr) {
    SetError(WSANO_DATA);
    return nullptr;
  }
  return StoreServEnt(found);
}

TWsServEnt* ws_getservbyport(int port, const char* proto) {
  servent* found = nullptr;
  int r = getservbyport_r(port, proto, &tServ.ent, tServ.buf.data(), tServ.buf.size(), &found);
  if (r != 0 || found == nullptr) {
    SetError(WSANO_DATA);
    return nullptr;
  }
  return StoreServEnt(found);
}

struct HostEntStore {
  hostent ent;
  std::vector<char> buf = std::vector<char>(8192);
  TWsHostEnt out;
};
thread_local HostEntStore tHost;

int HostError(int herr) {
  switch (herr) {
    case HOST_NOT_FOUND: return WSAHOST_NOT_FOUND;
    case TRY_AGAIN: return WSATRY_AGAIN;
    case NO_RECOVERY: return WSANO_RECOVERY;
    case NO_DATA: return WSANO_DATA;
    default: return WSANO_RECOVERY;
  }
}

TWsHostEnt* StoreHostEnt(hostent* found) {
  tHost.out.h_name = found->h_name;
  tHost.out.h_aliases = found->h_aliases;
  tHost.out.h_addrtype = static_cast<std::int16_t>(WinsockFamily(found->h_addrtype));
  tHost.out.h_length = static_cast<std::int16_t>(found->h_length);
  tHost.out.h_addr_list = found->h_addr_list;
  return &tHost.out;
}

TWsHostEnt* ws_gethostbyname(const char* name) {
  if (name == nullptr) {
    SetError(WSAEFAULT);
    return nullptr;
  }
  hostent* found = nullptr;
  int herr = 0;
  for (;;) {
    int r = gethostbyname2_r(name, AF_INET, &tHost.ent, tHost.buf.data(), tHost.buf.size(), &found, &herr);
    if (r == ERANGE && tHost.buf.size() < (1u << 20)) {
      tHost.buf.resize(tHost.buf.size() * 2);
      continue;
    }
    break;
  }
  if (found == nullptr) {
    SetError(HostError(herr));
    return nullptr;
  }
  return StoreHostEnt(found);
}

TWsHostEnt* ws_gethostbyaddr(const char* addr, int len, int type) {
  int family = LinuxFamily(type);
  if (addr == nullptr || family <= 0) {
    SetError(addr == nullptr ? WSAEFAULT : WSAEAFNOSUPPORT);
    return nullptr;
  }
  hostent* found = nullptr;
  int herr = 0;
  for (;;) {
    int r = gethostbyaddr_r(addr, static_cast<socklen_t>(len), family, &tHost.ent, tHost.buf.data(), tHost.buf.size(),
                            &found, &herr);
    if (r == ERANGE && tHost.buf.size() < (1u << 20)) {
      tHost.buf.resize(tHost.buf.size() * 2);
      continue;
    }
    break;
  }
  if (found == nullptr) {
    SetError(HostError(herr));
    return nullptr;
  }
  return StoreHostEnt(found);
}

std::uint32_t ws_inet_addr(const char* cp) {
  if (cp == nullptr) return WS_INADDR_NONE;
  in_addr a;
  if (::inet_aton(cp, &a) == 0) return WS_INADDR_NONE;
  return a.s_addr;
}

std::uint16_t ws_htons(std::uint16_t v) { return htons(v); }
std::uint16_t ws_ntohs(std::uint16_t v) { return ntohs(v); }
std::uint32_t ws_htonl(std::uint32_t v) { return htonl(v); }
std::uint32_t ws_ntohl(std::uint32_t v) { return ntohl(v); }

// ---- select over poll ----

int ws_select(int, TWsFdSet* readFds, TWsFdSet* writeFds, TWsFdSet* exceptFds, const TWsTimeVal* timeout) {
  std::vector<pollfd> fds;
  auto addSet = [&](TWsFdSet* set, short events) {
    if (!set) return true;
    if (set->fd_count > WS_FD_SETSIZE) return false;
    for (std::uint32_t i = 0; i < set->fd_count; ++i) {
      int fd = set->fd_array[i];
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
  using Clock = std::chrono::steady_clock;
  long long totalMs = -1;
  if (timeout) {
    if (timeout->tv_sec < 0 || timeout->tv_usec < 0) {
      SetError(WSAEINVAL);
      return WS_SOCKET_ERROR;
    }
    totalMs = static_cast<long long>(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
  }
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(totalMs < 0 ? 0 : totalMs);
  int r;
  for (;;) {
    int wait = -1;
    if (totalMs >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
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
  for (const auto& p : fds)
    if (p.revents & POLLNVAL) {
      SetError(WSAENOTSOCK);
      return WS_SOCKET_ERROR;
    }
  int total = 0;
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
  return total;
}

int ws_WSAFDIsSet(TWsSocket s, TWsFdSet* set) {
  if (!set) return 0;
  for (std::uint32_t i = 0; i < set->fd_count && i < WS_FD_SETSIZE; ++i)
    if (set->fd_array[i] == s) return 1;
  return 0;
}

// ---- extension functions ----

int ws_WSARecvMsg(TWsSocket s, TWsMsg* wmsg, std::uint32_t* bytesReceived, void*, void*) {
  if (wmsg == nullptr) {
    SetError(WSAEFAULT);
    return WS_SOCKET_ERROR;
  }
  std::vector<iovec> iov(wmsg->dwBufferCount);
  for (std::uint32_t i = 0; i < wmsg->dwBufferCount; ++i) iov[i] = iovec{wmsg->lpBuffers[i].buf, wmsg->lpBuffers[i].len};
  sockaddr_storage sa;
  alignas(cmsghdr) char control[512];
  msghdr msg{};
  msg.msg_name = &sa;
  msg.msg_namelen = sizeof sa;
  msg.msg_iov = iov.data();
  msg.msg_iovlen = iov.size();
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  ssize_t r;
  do {
    r = ::recvmsg(s, &msg, MSG_CMSG_CLOEXEC);
  } while (r < 0 && errno == EINTR);
  if (r < 0) {
    SetErrno(TimeoutAwareErrno(s, errno));
    return WS_SOCKET_ERROR;
  }
  if (wmsg->name && !FromLinuxAddr(sa, msg.msg_namelen, wmsg->name, &wmsg->namelen)) return WS_SOCKET_ERROR;
  // Control messages into the Winsock layout.
  std::uint32_t used = 0;
  std::uint32_t capacity = wmsg->Control.buf ? wmsg->Control.len : 0;
  bool ctrunc = (msg.msg_flags & MSG_CTRUNC) != 0;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
    std::uint32_t level = 0, type = 0;
    std::uint8_t data[20];
    std::uint32_t dataLen = 0;
    if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
      in_pktinfo info;
      std::memcpy(&info, CMSG_DATA(c), sizeof info);
      level = WS_IPPROTO_IP;
      type = WS_IP_PKTINFO;
      std::memcpy(data, &info.ipi_addr, 4);
      std::uint32_t index = static_cast<std::uint32_t>(info.ipi_ifindex);
      std::memcpy(data + 4, &index, 4);
      dataLen = 8;
    } else if (c->cmsg_level == IPPROTO_IPV6 && c->cmsg_type == IPV6_PKTINFO) {
      in6_pktinfo info;
      std::memcpy(&info, CMSG_DATA(c), sizeof info);
      level = WS_IPPROTO_IPV6;
      type = WS_IPV6_PKTINFO;
      std::memcpy(data, &info.ipi6_addr, 16);
      std::uint32_t index = info.ipi6_ifindex;
      std::memcpy(data + 16, &index, 4);
      dataLen = 20;
    } else if ((c->cmsg_level == IPPROTO_IPV6 && c->cmsg_type == IPV6_HOPLIMIT) ||
               (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL)) {
      int hops;
      std::memcpy(&hops, CMSG_DATA(c), sizeof hops);
      level = c->cmsg_level == IPPROTO_IPV6 ? WS_IPPROTO_IPV6 : WS_IPPROTO_IP;
      type = WS_IPV6_HOPLIMIT;
      std::memcpy(data, &hops, 4);
      dataLen = 4;
    } else {
      continue;
    }
    std::uint32_t space = ((12 + dataLen) + 3) & ~3u;
    if (used + space > capacity) {
      ctrunc = true;
      break;
    }
    char* out = wmsg->Control.buf + used;
    std::uint32_t header[3] = {12 + dataLen, level, type};
    std::memcpy(out, header, 12);
    std::memcpy(out + 12, data, dataLen);
    std::memset(out + 12 + dataLen, 0, space - 12 - dataLen);
    used += space;
  }
  wmsg->Control.len = used;
  wmsg->dwFlags = (msg.msg_flags & MSG_TRUNC ? WS_MSG_TRUNC : 0) | (ctrunc ? WS_MSG_CTRUNC : 0);
  if (bytesReceived) *bytesReceived = static_cast<std::uint32_t>(r);
  if (msg.msg_flags & MSG_TRUNC) {
    SetError(WSAEMSGSIZE);
    return WS_SOCKET_ERROR;
  }
  return 0;
}

// sendfile has no MSG_NOSIGNAL: SIGPIPE is held back for the calling thread while it runs, and a
// SIGPIPE it caused is taken off again, so a peer that went away never ends the process.
class SigPipeGuard {
public:
  SigPipeGuard() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigPipeGuard() {
    if (!wasPending_) {
      timespec zero{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &zero) > 0) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

private:
  sigset_t pipe_, old_;
  bool wasPending_ = false;
};

int ws_TransmitFile(TWsSocket s, int fileHandle, std::uint32_t, std::uint32_t, void*, void*, std::uint32_t) {
  struct stat st;
  if (fstat(fileHandle, &st) != 0) {
    SetErrno(errno);
    return 0;
  }
  off_t offset = lseek(fileHandle, 0, SEEK_CUR);
  if (offset < 0) offset = 0;
  SigPipeGuard guard;
  while (offset < st.st_size) {
    ssize_t r = ::sendfile(s, fileHandle, &offset, static_cast<size_t>(st.st_size - offset));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      SetErrno(TimeoutAwareErrno(s, errno));
      lseek(fileHandle, offset, SEEK_SET);
      return 0;
    }
    if (r == 0) break;
  }
  lseek(fileHandle, offset, SEEK_SET);
  return 1;
}

bool SameGuid(const void* p, const TWsGuid& g) { return std::memcmp(p, &g, sizeof g) == 0; }

int ws_WSAIoctl(TWsSocket s, std::uint32_t code, void* in, std::uint32_t inLen, void* out, std::uint32_t outLen,
                std::uint32_t* bytesReturned, void*, void*) {
  if (!IsSocket(s)) {
    SetError(WSAENOTSOCK);
    return WS_SOCKET_ERROR;
  }
  switch (code) {
    case WS_SIO_GET_EXTENSION_FUNCTION_POINTER: {
      if (in == nullptr || inLen < sizeof(TWsGuid) || out == nullptr || outLen < sizeof(TWsProc)) {
        SetError(WSAEFAULT);
        return WS_SOCKET_ERROR;
      }
      TWsProc fn = nullptr;
      if (SameGuid(in, WSAID_WSARECVMSG)) fn = reinterpret_cast<TWsProc>(&ws_WSARecvMsg);
      else if (SameGuid(in, WSAID_TRANSMITFILE)) fn = reinterpret_cast<TWsProc>(&ws_TransmitFile);
      if (!fn) {
        SetError(WSAEINVAL);
        return WS_SOCKET_ERROR;
      }
      std::memcpy(out, &fn, sizeof fn);
      if (bytesReturned) *bytesReturned = sizeof fn;
      return 0;
    }
    case WS_SIO_KEEPALIVE_VALS: {
      if (in == nullptr || inLen < sizeof(TWsTcpKeepAlive)) {
        SetError(WSAEFAULT);
        return WS_SOCKET_ERROR;
      }
      TWsTcpKeepAlive k;
      std::memcpy(&k, in, sizeof k);
      int on = k.onoff ? 1 : 0;
      if (::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0) {
        SetErrno(errno);
        return WS_SOCKET_ERROR;
      }
      if (on) {
        int idle = std::max<int>(1, static_cast<int>(k.keepalivetime / 1000));
        int interval = std::max<int>(1, static_cast<int>(k.keepaliveinterval / 1000));
        ::setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
        ::setsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
      }
      if (bytesReturned) *bytesReturned = 0;
      return 0;
    }
    case WS_SIO_ROUTING_INTERFACE_QUERY: {
      sockaddr_storage dest;
      socklen_t destLen;
      if (!ToLinuxAddr(in, static_cast<int>(inLen), dest, destLen)) return WS_SOCKET_ERROR;
      int probe = ::socket(dest.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      if (probe < 0) {
        SetErrno(errno);
        return WS_SOCKET_ERROR;
      }
      sockaddr_storage local;
      socklen_t localLen = sizeof local;
      int ok = ::connect(probe, reinterpret_cast<sockaddr*>(&dest), destLen) == 0 &&
               ::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &localLen) == 0;
      int err = errno;
      ::close(probe);
      if (!ok) {
        SetErrno(err);
        return WS_SOCKET_ERROR;
      }
      int len = static_cast<int>(outLen);
      if (!FromLinuxAddr(local, localLen, out, &len)) return WS_SOCKET_ERROR;
      if (bytesReturned) *bytesReturned = static_cast<std::uint32_t>(len);
      return 0;
    }
    default:
      SetError(WSAEINVAL);
      return WS_SOCKET_ERROR;
  }
}

// ---- protocols ----

bool FamilyUsable(int family) {
  int s = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  bool ok = true;
  if (family == AF_INET6) {
    // IPv6 counts as installed only when its loopback address exists.
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ::close(s);
  return ok;
}

int ws_WSAEnumProtocolsA(int*, TWsProtocolInfo* buffer, std::uint32_t* bufferLength) {
  if (bufferLength == nullptr) {
    SetError(WSAEFAULT);
    return WS_SOCKET_ERROR;
  }
  std::vector<TWsProtocolInfo> list;
  auto add = [&](int family, int type, int protocol, const char* name) {
    TWsProtocolInfo p{};
    p.iAddressFamily = family;
    p.iSocketType = type;
    p.iProtocol = protocol;
    std::snprintf(p.szProtocol, sizeof p.szProtocol, "%s", name);
    list.push_back(p);
  };
  if (FamilyUsable(AF_INET)) {
    add(WS_AF_INET, WS_SOCK_STREAM, WS_IPPROTO_TCP, "TCP/IP");
    add(WS_AF_INET, WS_SOCK_DGRAM, WS_IPPROTO_UDP, "UDP/IP");
  }
  if (FamilyUsable(AF_INET6)) {
    add(WS_AF_INET6, WS_SOCK_STREAM, WS_IPPROTO_TCP, "TCP/IPv6");
    add(WS_AF_INET6, WS_SOCK_DGRAM, WS_IPPROTO_UDP, "UDP/IPv6");
  }
  std::uint32_t need = static_cast<std::uint32_t>(list.size() * sizeof(TWsProtocolInfo));
  if (buffer == nullptr || *bufferLength < need) {
    *bufferLength = need;
    SetError(WSAENOBUFS);
    return WS_SOCKET_ERROR;
  }
  std::memcpy(buffer, list.data(), need);
  *bufferLength = need;
  return static_cast<int>(list.size());
}

// ---- protocol-independent name resolution ----

int ResolverError(int eai) {
  switch (eai) {
    case EAI_AGAIN: return WSATRY_AGAIN;
    case EAI_BADFLAGS: return WSAEINVAL;
    case EAI_FAIL: return WSANO_RECOVERY;
    case EAI_FAMILY: return WSAEAFNOSUPPORT;
    case EAI_MEMORY: return WSA_NOT_ENOUGH_MEMORY;
#ifdef EAI_NODATA
    case EAI_NODATA: return WSAHOST_NOT_FOUND;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: return WSAHOST_NOT_FOUND;
#endif
    case EAI_NONAME: return WSAHOST_NOT_FOUND;
    case EAI_SERVICE: return WSATYPE_NOT_FOUND;
    case EAI_SOCKTYPE: return WSAESOCKTNOSUPPORT;
    case EAI_SYSTEM: return WinsockErrorOfErrno(errno);
    default: return WSANO_RECOVERY;
  }
}

void ws_freeaddrinfo(TWsAddrInfo* info) {
  while (info) {
    TWsAddrInfo* next = info->ai_next;
    delete[] info->ai_canonname;
    delete[] static_cast<char*>(info->ai_addr);
    delete info;
    info = next;
  }
}

int ws_getaddrinfo(const char* node, const char* service, const TWsAddrInfo* hints, TWsAddrInfo** result) {
  if (result == nullptr) {
    SetError(WSAEFAULT);
    return WSAEFAULT;
  }
  *result = nullptr;
  addrinfo h{};
  if (hints) {
    int family = LinuxFamily(hints->ai_family);
    if (family < 0) {
      SetError(WSAEAFNOSUPPORT);
      return WSAEAFNOSUPPORT;
    }
    h.ai_family = family;
    h.ai_socktype = hints->ai_socktype;
    h.ai_protocol = hints->ai_protocol;
    h.ai_flags = hints->ai_flags & (WS_AI_PASSIVE | WS_AI_CANONNAME | WS_AI_NUMERICHOST);
    if (hints->ai_flags & WS_AI_ADDRCONFIG) h.ai_flags |= AI_ADDRCONFIG;
  }
  addrinfo* found = nullptr;
  int r = ::getaddrinfo(node, service, hints ? &h : nullptr, &found);
  if (r != 0) {
    int code = ResolverError(r);
    SetError(code);
    return code;
  }
  TWsAddrInfo** tail = result;
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
    auto* e = new TWsAddrInfo{};
    e->ai_flags = a->ai_flags & (WS_AI_PASSIVE | WS_AI_CANONNAME | WS_AI_NUMERICHOST);
    e->ai_family = WinsockFamily(a->ai_family);
    e->ai_socktype = a->ai_socktype;
    e->ai_protocol = a->ai_protocol;
    e->ai_addrlen = a->ai_addrlen;
    char* addr = new char[a->ai_addrlen];
    std::memcpy(addr, a->ai_addr, a->ai_addrlen);
    std::uint16_t fam = static_cast<std::uint16_t>(e->ai_family);
    std::memcpy(addr, &fam, 2);
    e->ai_addr = addr;
    if (a->ai_canonname) {
      size_t n = std::strlen(a->ai_canonname);
      e->ai_canonname = new char[n + 1];
      std::memcpy(e->ai_canonname, a->ai_canonname, n + 1);
    }
    *tail = e;
    tail = &e->ai_next;
  }
  ::freeaddrinfo(found);
  if (*result == nullptr) {
    SetError(WSAHOST_NOT_FOUND);
    return WSAHOST_NOT_FOUND;
  }
  return 0;
}

int ws_getnameinfo(const void* addr, int addrLen, char* host, std::uint32_t hostLen, char* serv,
                   std::uint32_t servLen, int flags) {
  sockaddr_storage sa;
  socklen_t len;
  if (!ToLinuxAddr(addr, addrLen, sa, len)) return tLastError;
  int f = 0;
  if (flags & WS_NI_NOFQDN) f |= NI_NOFQDN;
  if (flags & WS_NI_NUMERICHOST) f |= NI_NUMERICHOST;
  if (flags & WS_NI_NAMEREQD) f |= NI_NAMEREQD;
  if (flags & WS_NI_NUMERICSERV) f |= NI_NUMERICSERV;
  if (flags & WS_NI_DGRAM) f |= NI_DGRAM;
  int r = ::getnameinfo(reinterpret_cast<sockaddr*>(&sa), len, host, host ? hostLen : 0, serv, serv ? servLen : 0, f);
  if (r != 0) {
    int code = r == EAI_OVERFLOW ? WSAEFAULT : ResolverError(r);
    SetError(code);
    return code;
  }
  return 0;
}

int ws_inet_pton(int family, const char* src, void* dst) {
  int f = LinuxFamily(family);
  if (f != AF_INET && f != AF_INET6) {
    SetError(WSAEAFNOSUPPORT);
    return -1;
  }
  return ::inet_pton(f, src, dst);
}

const char* ws_inet_ntop(int family, const void* src, char* dst, std::size_t size) {
  int f = LinuxFamily(family);
  if (f != AF_INET && f != AF_INET6) {
    SetError(WSAEAFNOSUPPORT);
    return nullptr;
  }
  const char* r = ::inet_ntop(f, src, dst, static_cast<socklen_t>(size));
  if (!r) SetErrno(errno);
  return r;
}

int ws_WSARecvEx(TWsSocket s, char* buf, int len, int* flags) {
  int r = ReceiveMessage(s, buf, len, 0, nullptr, nullptr);
  if (flags) *flags = 0;
  return r;
}

// ---- modules ----

struct Export {
  const char* name;
  TWsProc proc;
};

template <typename F>
TWsProc P(F f) {
  return reinterpret_cast<TWsProc>(f);
}

const Export kWs2Exports[] = {
    {"WSAStartup", P<WsFn::WSAStartup>(&ws_WSAStartup)},
    {"WSACleanup", P<WsFn::WSACleanup>(&ws_WSACleanup)},
    {"WSAGetLastError", P<WsFn::WSAGetLastError>(&ws_WSAGetLastError)},
    {"WSASetLastError", P<WsFn::WSASetLastError>(&ws_WSASetLastError)},
    {"socket", P<WsFn::socket>(&ws_socket)},
    {"WSASocketA", P<WsFn::WSASocketA>(&ws_WSASocketA)},
    {"closesocket", P<WsFn::closesocket>(&ws_closesocket)},
    {"shutdown", P<WsFn::shutdown>(&ws_shutdown)},
    {"bind", P<WsFn::bind>(&ws_bind)},
    {"listen", P<WsFn::listen>(&ws_listen)},
    {"accept", P<WsFn::accept>(&ws_accept)},
    {"connect", P<WsFn::connect>(&ws_connect)},
    {"recv", P<WsFn::recv>(&ws_recv)},
    {"send", P<WsFn::send>(&ws_send)},
    {"recvfrom", P<WsFn::recvfrom>(&ws_recvfrom)},
    {"sendto", P<WsFn::sendto>(&ws_sendto)},
    {"ioctlsocket", P<WsFn::ioctlsocket>(&ws_ioctlsocket)},
    {"getsockopt", P<WsFn::getsockopt>(&ws_getsockopt)},
    {"setsockopt", P<WsFn::setsockopt>(&ws_setsockopt)},
    {"getpeername", P<WsFn::getpeername>(&ws_getpeername)},
    {"getsockname", P<WsFn::getsockname>(&ws_getsockname)},
    {"gethostname", P<WsFn::gethostname>(&ws_gethostname)},
    {"getservbyname", P<WsFn::getservbyname>(&ws_getservbyname)},
    {"getservbyport", P<WsFn::getservbyport>(&ws_getservbyport)},
    {"gethostbyname", P<WsFn::gethostbyname>(&ws_gethostbyname)},
    {"gethostbyaddr", P<WsFn::gethostbyaddr>(&ws_gethostbyaddr)},
    {"inet_addr", P<WsFn::inet_addr>(&ws_inet_addr)},
    {"htons", P<WsFn::htons>(&ws_htons)},
    {"ntohs", P<WsFn::ntohs>(&ws_ntohs)},
    {"htonl", P<WsFn::htonl>(&ws_htonl)},
    {"ntohl", P<WsFn::ntohl>(&ws_ntohl)},
    {"select", P<WsFn::select>(&ws_select)},
    {"__WSAFDIsSet", P<WsFn::WSAFDIsSet>(&ws_WSAFDIsSet)},
    {"WSAIoctl", P<WsFn::WSAIoctl>(&ws_WSAIoctl)},
    {"WSAEnumProtocolsA", P<WsFn::WSAEnumProtocolsA>(&ws_WSAEnumProtocolsA)},
    {"getaddrinfo", P<WsFn::getaddrinfo>(&ws_getaddrinfo)},
    {"getnameinfo", P<WsFn::getnameinfo>(&ws_getnameinfo)},
    {"freeaddrinfo", P<WsFn::freeaddrinfo>(&ws_freeaddrinfo)},
    {"inet_pton", P<WsFn::inet_pton>(&ws_inet_pton)},
    {"inet_ntop", P<WsFn::inet_ntop>(&ws_inet_ntop)},
};

const Export kMsWsockExports[] = {
    {"WSARecvEx", P<WsFn::WSARecvEx>(&ws_WSARecvEx)},
};

bool SameName(const char* a, const char* b) { return ::strcasecmp(a, b) == 0; }

}  // namespace

struct TWsModule {
  const char* name;
  const Export* exports;
  std::size_t count;
};

namespace {
const TWsModule kModules[] = {
    {"WS2_32.DLL", kWs2Exports, sizeof kWs2Exports / sizeof kWs2Exports[0]},
    {"MSWSOCK.DLL", kMsWsockExports, sizeof kMsWsockExports / sizeof kMsWsockExports[0]},
};
}  // namespace

const TWsModule* WsLoadLibrary(const char* name) {
  if (name)
    for (const auto& m : kModules)
      if (SameName(m.name, name)) return &m;
  gLastLoadError = 126;  // the module was not found
  return nullptr;
}

void WsFreeLibrary(const TWsModule*) {}

TWsProc WsGetProcAddress(const TWsModule* module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  for (std::size_t i = 0; i < module->count; ++i)
    if (std::strcmp(module->exports[i].name, name) == 0) return module->exports[i].proc;
  return nullptr;
}

int WsLastLoadError() { return gLastLoadError; }

int WsStartupCount() { return gStartupCount.load(); }

// ---- interface addresses ----

namespace {

// IPv6 address flags from /proc/net/if_inet6: tentative, duplicate or deprecated addresses are
// not (yet) usable.
bool IPv6AddressPreferred(const in6_addr& addr) {
  FILE* f = std::fopen("/proc/net/if_inet6", "r");
  if (!f) return true;
  char hex[33];
  unsigned index, prefix, scope, flags;
  char name[64];
  bool preferred = true;
  char want[33];
  for (int i = 0; i < 16; ++i) std::snprintf(want + 2 * i, 3, "%02x", addr.s6_addr[i]);
  while (std::fscanf(f, "%32s %x %x %x %x %63s", hex, &index, &prefix, &scope, &flags, name) == 6) {
    if (std::strcmp(hex, want) == 0) {
      preferred = (flags & (0x40 | 0x08 | 0x20)) == 0;  // tentative, dad failed, deprecated
      break;
    }
  }
  std::fclose(f);
  return preferred;
}

int PrefixOfMask(const sockaddr* mask) {
  if (!mask) return -1;
  const std::uint8_t* p;
  int n;
  if (mask->sa_family == AF_INET) {
    p = reinterpret_cast<const std::uint8_t*>(&reinterpret_cast<const sockaddr_in*>(mask)->sin_addr);
    n = 4;
  } else if (mask->sa_family == AF_INET6) {
    p = reinterpret_cast<const std::uint8_t*>(&reinterpret_cast<const sockaddr_in6*>(mask)->sin6_addr);
    n = 16;
  } else {
    return -1;
  }
  int bits = 0;
  for (int i = 0; i < n; ++i)
    for (int b = 7; b >= 0; --b)
      if (p[i] & (1 << b)) ++bits;
  return bits;
}

}  // namespace

int WsListInterfaceAddresses(TWsInterfaceAddress* entries, int capacity) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    SetErrno(errno);
    return -1;
  }
  int count = 0;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || (a->ifa_addr->sa_family != AF_INET && a->ifa_addr->sa_family != AF_INET6)) continue;
    if (entries && count < capacity) {
      TWsInterfaceAddress& e = entries[count];
      std::memset(&e, 0, sizeof e);
      if (a->ifa_addr->sa_family == AF_INET) {
        e.Family = WS_AF_INET;
        std::memcpy(e.Address, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, 4);
        e.Preferred = true;
      } else {
        e.Family = WS_AF_INET6;
        const in6_addr& addr = reinterpret_cast<sockaddr_in6*>(a->ifa_addr)->sin6_addr;
        std::memcpy(e.Address, &addr, 16);
        e.Preferred = IPv6AddressPreferred(addr);
      }
      e.PrefixLength = PrefixOfMask(a->ifa_netmask);
      e.InterfaceIndex = a->ifa_name ? if_nametoindex(a->ifa_name) : 0;
      std::snprintf(e.InterfaceName, sizeof e.InterfaceName, "%s", a->ifa_name ? a->ifa_name : "");
      e.Loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
      e.Up = (a->ifa_flags & IFF_UP) != 0;
    }
    ++count;
  }
  ::freeifaddrs(list);
  return count;
}
