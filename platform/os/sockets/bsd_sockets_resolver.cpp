// Names and services, protocol-independent name resolution and interface addresses.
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

// ---- names and services (results kept per thread, as Winsock does) ----

int ws_gethostname(char* name, int nameLen) {
  // A missing or empty buffer is refused before the system is asked.
  if (name == nullptr || nameLen <= 0) {
    SetError(WSAEFAULT);
    return WS_SOCKET_ERROR;
  }
  char buf[256];
  if (::gethostname(buf, sizeof buf) != 0) {
    SetErrno(errno);
    return WS_SOCKET_ERROR;
  }
  // A host name cut to fit may come back without a terminator, and strlen below needs one.
  buf[sizeof buf - 1] = 0;
  // The terminator needs a place too: a name of 9 characters takes a nameLen of at least 10. A
  // name that does not fit is refused and not shortened.
  if (static_cast<int>(std::strlen(buf)) >= nameLen) {
    SetError(WSAEFAULT);
    return WS_SOCKET_ERROR;
  }
  std::strcpy(name, buf);
  return 0;
}

// The pointers in ent and out lead into buf, so the three must live together. Both service lookups
// share one store per thread, and the next lookup on that thread overwrites the result of the
// last. Callers must copy what they want to keep and must not free it.
struct ServEntStore {
  servent ent;
  std::vector<char> buf = std::vector<char>(4096);
  TWsServEnt out;
};
thread_local ServEntStore tServ;

// Copies pointers and not texts. The port stays in network byte order, and the cast keeps its 16
// bits even where the signed number looks negative: port 443 is 0x01BB, which a little-endian
// machine holds as 0xBB01.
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
  // A null proto matches any protocol. A name that is not found can come back as r == 0 with found
  // null, so both are tested.
  int r = getservbyname_r(name, proto, &tServ.ent, tServ.buf.data(), tServ.buf.size(), &found);
  if (r != 0 || found == nullptr) {
    SetError(WSANO_DATA);
    return nullptr;
  }
  return StoreServEnt(found);
}

// The port is expected in network byte order and is handed on without a swap.
TWsServEnt* ws_getservbyport(int port, const char* proto) {
  servent* found = nullptr;
  int r = getservbyport_r(port, proto, &tServ.ent, tServ.buf.data(), tServ.buf.size(), &found);
  if (r != 0 || found == nullptr) {
    SetError(WSANO_DATA);
    return nullptr;
  }
  return StoreServEnt(found);
}

// Same sharing as ServEntStore, for the two host lookups. This buffer may grow, because a host can
// have many aliases and addresses.
struct HostEntStore {
  hostent ent;
  std::vector<char> buf = std::vector<char>(8192);
  TWsHostEnt out;
};
thread_local HostEntStore tHost;

// The resolver's h_errno numbers are a series apart from errno, so they need their own
// translation. Values without a case, such as an internal resolver failure, count as not
// recoverable.
int HostError(int herr) {
  switch (herr) {
    case HOST_NOT_FOUND: return WSAHOST_NOT_FOUND;
    case TRY_AGAIN: return WSATRY_AGAIN;
    case NO_RECOVERY: return WSANO_RECOVERY;
    case NO_DATA: return WSANO_DATA;
    default: return WSANO_RECOVERY;
  }
}

// The family number is translated because the two systems number families differently. The name
// and both lists still point into tHost.buf.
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
  // ERANGE means the buffer was too small, so it doubles from 8192 bytes up to 1 MiB, seven steps
  // at most, and the lookup runs again. The resize may move the buffer, which is why its address
  // is taken afresh each round. The larger size stays for later lookups on the thread.
  for (;;) {
    // Asks for IPv4 addresses alone, so a host with just IPv6 addresses is not found here.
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
  // Family zero is refused as well, since a raw address cannot be read without knowing its family.
  // A null address takes precedence in the choice of error.
  if (addr == nullptr || family <= 0) {
    SetError(addr == nullptr ? WSAEFAULT : WSAEAFNOSUPPORT);
    return nullptr;
  }
  hostent* found = nullptr;
  int herr = 0;
  // Grows the shared buffer in the same way as ws_gethostbyname.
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
  // inet_aton also takes short forms: 127.1 is read as 127.0.0.1. The result is already in network
  // byte order.
  if (::inet_aton(cp, &a) == 0) return WS_INADDR_NONE;
  return a.s_addr;
}

// On a little-endian machine these four swap bytes, so 80 (0x0050) becomes 0x5000, and a second
// swap restores it. On a big-endian one they change nothing.
std::uint16_t ws_htons(std::uint16_t v) { return htons(v); }
std::uint16_t ws_ntohs(std::uint16_t v) { return ntohs(v); }
std::uint32_t ws_htonl(std::uint32_t v) { return htonl(v); }
std::uint32_t ws_ntohl(std::uint32_t v) { return ntohl(v); }

// ---- protocol-independent name resolution ----

int ResolverError(int eai) {
  // Translates what getaddrinfo and getnameinfo return, which is neither errno nor h_errno.
  // Several causes end in WSAHOST_NOT_FOUND, so callers cannot tell them apart.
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
    // The real cause is in errno here, so this function must run before another call can change
    // it.
    case EAI_SYSTEM: return WinsockErrorOfErrno(errno);
    default: return WSANO_RECOVERY;
  }
}

// Frees lists built by ws_getaddrinfo, whose nodes, addresses and names are separate new
// allocations. It must not be given a list from the system's getaddrinfo. A null list or a null
// canonical name does no harm.
void ws_freeaddrinfo(TWsAddrInfo* info) {
  while (info) {
    // The link is read before its node is deleted.
    TWsAddrInfo* next = info->ai_next;
    delete[] info->ai_canonname;
    delete[] static_cast<char*>(info->ai_addr);
    delete info;
    info = next;
  }
}

// A failure is both returned and set as the last error. Once result itself has been checked, it is
// cleared, so after a failure the caller holds null and has nothing to free.
int ws_getaddrinfo(const char* node, const char* service, const TWsAddrInfo* hints, TWsAddrInfo** result) {
  if (result == nullptr) {
    SetError(WSAEFAULT);
    return WSAEFAULT;
  }
  *result = nullptr;
  addrinfo h{};
  if (hints) {
    int family = LinuxFamily(hints->ai_family);
    // Unlike ws_gethostbyaddr, zero is allowed here and means any family.
    if (family < 0) {
      SetError(WSAEAFNOSUPPORT);
      return WSAEAFNOSUPPORT;
    }
    h.ai_family = family;
    h.ai_socktype = hints->ai_socktype;
    h.ai_protocol = hints->ai_protocol;
    // These three flags go on with their Winsock values, so this relies on both systems using the
    // same bits. The address configuration flag is mapped by name, and other flags are dropped.
    h.ai_flags = hints->ai_flags & (WS_AI_PASSIVE | WS_AI_CANONNAME | WS_AI_NUMERICHOST);
    if (hints->ai_flags & WS_AI_ADDRCONFIG) h.ai_flags |= AI_ADDRCONFIG;
  }
  addrinfo* found = nullptr;
  // Without hints the resolver gets null and not the zeroed structure, because it applies
  // different default flags in that case.
  int r = ::getaddrinfo(node, service, hints ? &h : nullptr, &found);
  if (r != 0) {
    int code = ResolverError(r);
    SetError(code);
    return code;
  }
  // tail points at the place where the next node's address belongs, first *result and then each
  // ai_next. This keeps the resolver's order and needs no special case for the first node.
  TWsAddrInfo** tail = result;
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
    auto* e = new TWsAddrInfo{};
    e->ai_flags = a->ai_flags & (WS_AI_PASSIVE | WS_AI_CANONNAME | WS_AI_NUMERICHOST);
    e->ai_family = WinsockFamily(a->ai_family);
    e->ai_socktype = a->ai_socktype;
    e->ai_protocol = a->ai_protocol;
    e->ai_addrlen = a->ai_addrlen;
    // The address is copied whole, then its first two bytes are overwritten with the Winsock
    // family. IPv6, for example, is 10 on Linux and 23 in Winsock. Port and address bytes have the
    // same places on both systems.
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
  // The family filter may have left nothing. Reporting that as a failure means success comes with
  // at least one node.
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
  // ToLinuxAddr tells just success or failure, so the number returned is read from tLastError.
  if (!ToLinuxAddr(addr, addrLen, sa, len)) return tLastError;
  // The flags are mapped one by one because the bits differ: 1 asks for a numeric host on Linux
  // but for a short name in Winsock.
  int f = 0;
  if (flags & WS_NI_NOFQDN) f |= NI_NOFQDN;
  if (flags & WS_NI_NUMERICHOST) f |= NI_NUMERICHOST;
  if (flags & WS_NI_NAMEREQD) f |= NI_NAMEREQD;
  if (flags & WS_NI_NUMERICSERV) f |= NI_NUMERICSERV;
  if (flags & WS_NI_DGRAM) f |= NI_DGRAM;
  // A null buffer gets length zero, which tells the resolver that this part is not wanted.
  int r = ::getnameinfo(reinterpret_cast<sockaddr*>(&sa), len, host, host ? hostLen : 0, serv, serv ? servLen : 0, f);
  if (r != 0) {
    // Overflow means the caller's buffer is too small, which ResolverError would turn into a
    // general failure.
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
  // 1 means converted. 0 means the text is no address of this family, and no error is set for
  // that.
  return ::inet_pton(f, src, dst);
}

const char* ws_inet_ntop(int family, const void* src, char* dst, std::size_t size) {
  int f = LinuxFamily(family);
  if (f != AF_INET && f != AF_INET6) {
    SetError(WSAEAFNOSUPPORT);
    return nullptr;
  }
  // Fails when dst is too small for the text and its terminator.
  const char* r = ::inet_ntop(f, src, dst, static_cast<socklen_t>(size));
  if (!r) SetErrno(errno);
  return r;
}

}  // namespace bsd_sockets_internal

using namespace bsd_sockets_internal;

// ---- interface addresses ----

namespace {

// IPv6 address flags from /proc/net/if_inet6: tentative, duplicate or deprecated addresses are
// not (yet) usable.
bool IPv6AddressPreferred(const in6_addr& addr) {
  // If the list cannot be opened or does not contain the address, the answer is true, so an
  // address is ruled out only on evidence.
  FILE* f = std::fopen("/proc/net/if_inet6", "r");
  if (!f) return true;
  char hex[33];
  unsigned index, prefix, scope, flags;
  char name[64];
  bool preferred = true;
  char want[33];
  // The list writes an address as 32 lowercase hex digits without colons, so ::1 is 31 zeros and a
  // 1. Each step writes two digits and a terminator, which the next step overwrites. The last
  // terminator lands on index 32, the end of want.
  for (int i = 0; i < 16; ++i) std::snprintf(want + 2 * i, 3, "%02x", addr.s6_addr[i]);
  // Reading stops at the end or at the first line without six fields. The widths 32 and 63 leave
  // room for the terminators in hex and name.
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

// Returns the number of addresses found, even when it exceeds capacity, or -1 on failure. A caller
// can pass null entries to learn the size and then call again, but addresses may change in
// between. Only the first capacity entries are filled.
int WsListInterfaceAddresses(TWsInterfaceAddress* entries, int capacity) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    SetErrno(errno);
    return -1;
  }
  int count = 0;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // An interface may have no address, or one of another kind such as a link-layer address. One
    // with both IPv4 and IPv6 gives an entry for each address.
    if (!a->ifa_addr || (a->ifa_addr->sa_family != AF_INET && a->ifa_addr->sa_family != AF_INET6)) continue;
    if (entries && count < capacity) {
      TWsInterfaceAddress& e = entries[count];
      // Clearing first leaves zeros behind the 4 bytes of an IPv4 address in the shared Address
      // field.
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
      // Zero stands for an unknown index, as if_nametoindex also returns it on failure.
      e.InterfaceIndex = a->ifa_name ? if_nametoindex(a->ifa_name) : 0;
      std::snprintf(e.InterfaceName, sizeof e.InterfaceName, "%s", a->ifa_name ? a->ifa_name : "");
      e.Loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
      e.Up = (a->ifa_flags & IFF_UP) != 0;
    }
    // Counts outside the capacity test, so that entries without room are still reported in the
    // total.
    ++count;
  }
  ::freeifaddrs(list);
  return count;
}
