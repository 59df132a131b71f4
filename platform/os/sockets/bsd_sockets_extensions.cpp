// Extension functions (WSARecvMsg, TransmitFile, WSAIoctl, WSARecvEx) and the protocol list.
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

// ---- extension functions ----

int ws_WSARecvMsg(TWsSocket s, TWsMsg* wmsg, std::uint32_t* bytesReceived, void*, void*) {
  // Receives into Linux structures first and copies address, control data and flags into the
  // caller's message afterwards. The hold lasts until return, so the number stays this socket's
  // through retries.
  SocketInUse use(s);
  if (!use) return WS_SOCKET_ERROR;
  if (wmsg == nullptr) {
    SetError(WSAEFAULT);
    return WS_SOCKET_ERROR;
  }
  std::vector<iovec> iov(wmsg->dwBufferCount);
  // Pointer and length are copied field by field into iovec, in the same order, so the data is
  // scattered straight into the caller's buffers.
  for (std::uint32_t i = 0; i < wmsg->dwBufferCount; ++i) iov[i] = iovec{wmsg->lpBuffers[i].buf, wmsg->lpBuffers[i].len};
  sockaddr_storage sa;
  // Aligned because the CMSG macros read cmsghdr structures directly from it. If the kernel has
  // more control data than fits, it sets MSG_CTRUNC, which is passed on below.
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
  // Without a control buffer the capacity is 0, so the first message that could be translated
  // marks the result as cut.
  std::uint32_t capacity = wmsg->Control.buf ? wmsg->Control.len : 0;
  bool ctrunc = (msg.msg_flags & MSG_CTRUNC) != 0;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
    std::uint32_t level = 0, type = 0;
    std::uint8_t data[20];
    std::uint32_t dataLen = 0;
    if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
      in_pktinfo info;
      // Copied out instead of read through a cast, because the payload need not be aligned for the
      // structure.
      std::memcpy(&info, CMSG_DATA(c), sizeof info);
      level = WS_IPPROTO_IP;
      type = WS_IP_PKTINFO;
      // The Winsock form is the address followed by the interface index, 4 + 4 = 8 bytes. Linux
      // puts the index first, so the fields are placed one at a time.
      std::memcpy(data, &info.ipi_addr, 4);
      std::uint32_t index = static_cast<std::uint32_t>(info.ipi_ifindex);
      std::memcpy(data + 4, &index, 4);
      dataLen = 8;
    } else if (c->cmsg_level == IPPROTO_IPV6 && c->cmsg_type == IPV6_PKTINFO) {
      in6_pktinfo info;
      std::memcpy(&info, CMSG_DATA(c), sizeof info);
      level = WS_IPPROTO_IPV6;
      type = WS_IPV6_PKTINFO;
      // 16 address bytes and a 4-byte index make 20, the largest payload here and exactly the size
      // of data. A longer kind of message would need a bigger array.
      std::memcpy(data, &info.ipi6_addr, 16);
      std::uint32_t index = info.ipi6_ifindex;
      std::memcpy(data + 16, &index, 4);
      dataLen = 20;
    } else if ((c->cmsg_level == IPPROTO_IPV6 && c->cmsg_type == IPV6_HOPLIMIT) ||
               (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL)) {
      int hops;
      std::memcpy(&hops, CMSG_DATA(c), sizeof hops);
      // Both kinds use the same type number, and the level tells the reader whether it is an IPv4
      // TTL or an IPv6 hop limit.
      level = c->cmsg_level == IPPROTO_IPV6 ? WS_IPPROTO_IPV6 : WS_IPPROTO_IP;
      type = WS_IPV6_HOPLIMIT;
      std::memcpy(data, &hops, 4);
      dataLen = 4;
    } else {
      // Kinds without a translation are skipped and do not count as cut.
      continue;
    }
    // A 12-byte header plus payload, rounded up to a multiple of 4: payloads of 4, 8 and 20 bytes
    // take 16, 20 and 32.
    std::uint32_t space = ((12 + dataLen) + 3) & ~3u;
    // Stops at the first message that does not fit, so the caller gets an unbroken run from the
    // start and the truncation flag.
    if (used + space > capacity) {
      ctrunc = true;
      break;
    }
    char* out = wmsg->Control.buf + used;
    // The length field covers header and payload but not the padding.
    std::uint32_t header[3] = {12 + dataLen, level, type};
    std::memcpy(out, header, 12);
    std::memcpy(out + 12, data, dataLen);
    std::memset(out + 12 + dataLen, 0, space - 12 - dataLen);
    used += space;
  }
  // Held the buffer's size on entry and now tells how much was filled, 0 if nothing was.
  wmsg->Control.len = used;
  wmsg->dwFlags = (msg.msg_flags & MSG_TRUNC ? WS_MSG_TRUNC : 0) | (ctrunc ? WS_MSG_CTRUNC : 0);
  if (bytesReceived) *bytesReceived = static_cast<std::uint32_t>(r);
  // Comes last so that a cut datagram still delivers its address, control data, flags and byte
  // count along with the error.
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
    // A SIGPIPE already waiting before the guard was not caused by the guarded code, so it is
    // noted here and the destructor leaves it pending.
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigPipeGuard() {
    if (!wasPending_) {
      timespec zero{0, 0};
      // The zero time-out makes this a poll: it takes a pending SIGPIPE and returns at once when
      // there is none.
      while (sigtimedwait(&pipe_, nullptr, &zero) > 0) {
      }
    }
    // Must follow the loop above, since unblocking with a SIGPIPE still pending would deliver it.
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

private:
  // pipe_ holds just SIGPIPE; old_ is the thread's mask from before, so a caller that had SIGPIPE
  // blocked keeps it blocked.
  sigset_t pipe_, old_;
  bool wasPending_ = false;
};

// Sends from the file's current position to the end as measured by fstat. Unlike most calls here
// it returns 1 for success and 0 for failure.
int ws_TransmitFile(TWsSocket s, int fileHandle, std::uint32_t, std::uint32_t, void*, void*, std::uint32_t) {
  SocketInUse use(s);
  if (!use) return 0;
  struct stat st;
  if (fstat(fileHandle, &st) != 0) {
    SetErrno(errno);
    return 0;
  }
  off_t offset = lseek(fileHandle, 0, SEEK_CUR);
  // A handle that cannot seek has no position to start from, so 0 is used.
  if (offset < 0) offset = 0;
  SigPipeGuard guard;
  while (offset < st.st_size) {
    // With an offset pointer sendfile advances offset and leaves the file's own position alone.
    // One call may send less than asked, hence the loop: from position 100 of a 1000-byte file, a
    // first result of 600 leaves offset at 700 and 300 bytes to go.
    ssize_t r = ::sendfile(s, fileHandle, &offset, static_cast<size_t>(st.st_size - offset));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      SetErrno(TimeoutAwareErrno(s, errno));
      // Moves the file to the first unsent byte. It runs after SetErrno, so its own errno cannot
      // hide the reason for the failure.
      lseek(fileHandle, offset, SEEK_SET);
      return 0;
    }
    // The file has become shorter since fstat. Without this the loop would spin, as offset could
    // no longer reach st_size.
    if (r == 0) break;
  }
  lseek(fileHandle, offset, SEEK_SET);
  return 1;
}

// Compares bytes, so p needs no alignment, but the caller must have checked that a whole GUID is
// there.
bool SameGuid(const void* p, const TWsGuid& g) { return std::memcmp(p, &g, sizeof g) == 0; }

int ws_WSAIoctl(TWsSocket s, std::uint32_t code, void* in, std::uint32_t inLen, void* out, std::uint32_t outLen,
                std::uint32_t* bytesReturned, void*, void*) {
  if (!IsSocket(s)) {
    SetError(WSAENOTSOCK);
    return WS_SOCKET_ERROR;
  }
  switch (code) {
    case WS_SIO_GET_EXTENSION_FUNCTION_POINTER: {
      // Both sizes are checked before SameGuid reads the input and the pointer is written to the
      // output.
      if (in == nullptr || inLen < sizeof(TWsGuid) || out == nullptr || outLen < sizeof(TWsProc)) {
        SetError(WSAEFAULT);
        return WS_SOCKET_ERROR;
      }
      TWsProc fn = nullptr;
      if (SameGuid(in, WSAID_WSARECVMSG)) fn = reinterpret_cast<TWsProc>(&ws_WSARecvMsg);
      else if (SameGuid(in, WSAID_TRANSMITFILE)) fn = reinterpret_cast<TWsProc>(&ws_TransmitFile);
      // An identifier other than the two above is refused, and the output buffer is not touched.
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
        // Winsock gives milliseconds and Linux takes whole seconds: 7500 becomes 7, and 500 would
        // become 0, which Linux refuses, so 1 is the least.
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
      // Connecting a datagram socket sends nothing; it makes the kernel choose a route and a local
      // address, which getsockname then reads. A separate probe leaves the caller's socket
      // unchanged.
      int probe = ::socket(dest.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      if (probe < 0) {
        SetErrno(errno);
        return WS_SOCKET_ERROR;
      }
      sockaddr_storage local;
      socklen_t localLen = sizeof local;
      int ok = ::connect(probe, reinterpret_cast<sockaddr*>(&dest), destLen) == 0 &&
               ::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &localLen) == 0;
      // Saved before close, which may change errno.
      int err = errno;
      ::close(probe);
      if (!ok) {
        SetErrno(err);
        return WS_SOCKET_ERROR;
      }
      // FromLinuxAddr needs a length it can both read and change: the room on entry, the size used
      // on return, for example 16 for IPv4.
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
    // The port is left 0, so the kernel picks a free one and the test cannot fail because a port
    // is taken.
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
  // Families are tested on each call, so the list follows the machine's present state.
  if (FamilyUsable(AF_INET)) {
    add(WS_AF_INET, WS_SOCK_STREAM, WS_IPPROTO_TCP, "TCP/IP");
    add(WS_AF_INET, WS_SOCK_DGRAM, WS_IPPROTO_UDP, "UDP/IP");
  }
  if (FamilyUsable(AF_INET6)) {
    add(WS_AF_INET6, WS_SOCK_STREAM, WS_IPPROTO_TCP, "TCP/IPv6");
    add(WS_AF_INET6, WS_SOCK_DGRAM, WS_IPPROTO_UDP, "UDP/IPv6");
  }
  std::uint32_t need = static_cast<std::uint32_t>(list.size() * sizeof(TWsProtocolInfo));
  // Callers can ask with a null buffer first: they get WSAENOBUFS and the size needed, for
  // instance four entries' worth when both families are usable, and then call again.
  if (buffer == nullptr || *bufferLength < need) {
    *bufferLength = need;
    SetError(WSAENOBUFS);
    return WS_SOCKET_ERROR;
  }
  std::memcpy(buffer, list.data(), need);
  *bufferLength = need;
  return static_cast<int>(list.size());
}

// The receive runs without flags, and 0 is stored in flags on success and failure alike. A cut
// datagram fails with WSAEMSGSIZE, as in ReceiveMessage.
int ws_WSARecvEx(TWsSocket s, char* buf, int len, int* flags) {
  int r = ReceiveMessage(s, buf, len, 0, nullptr, nullptr);
  if (flags) *flags = 0;
  return r;
}

}  // namespace bsd_sockets_internal
