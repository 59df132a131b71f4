/*
 * Keeps a set of resolver entry points that the rest of the program fetches through the Resolver
 * getters. LoadNameResolution fills them from the socket library or points them at the fallback
 * routines, and ReleaseNameResolution empties them again. The fallback builds linked lists of IPv4
 * entries from literals, gethostbyname and getservbyname, with ports and addresses in network
 * order throughout. Such lists are allocated here with new and have to go back through
 * FallbackFreeAddrInfo. Conversion of international names is separate: it needs only the flag set
 * by LoadIDNLibraries.
 */
#include "net/system/resolver.h"

#include "net/system/exceptions.h"
#include "net/system/routines.h"
#include "net/system/winsock2.h"
#include "platform/base/errors.h"
#include "platform/base/winsock_errors.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <idn2.h>
#include <string>

namespace {

// Each slot is atomic by itself, but the group is not switched in one step, so loading and
// releasing belong outside the time in which other threads resolve names.
std::atomic<WsFn::getaddrinfo> gGetAddrInfo{nullptr};
std::atomic<WsFn::getnameinfo> gGetNameInfo{nullptr};
std::atomic<WsFn::freeaddrinfo> gFreeAddrInfo{nullptr};
std::atomic<WsFn::inet_pton> gInetPton{nullptr};
std::atomic<WsFn::inet_ntop> gInetNtop{nullptr};
std::atomic<bool> gFallbackInUse{false};
std::atomic<bool> gIdnLoaded{false};

constexpr int kMaxHost = WS_NI_MAXHOST;

// The copy is made with new char[], which is what the delete[] in FallbackFreeAddrInfo expects.
char* CopyText(const char* text) {
  size_t n = std::strlen(text);
  char* out = new char[n + 1];
  std::memcpy(out, text, n + 1);
  return out;
}

// A 16-byte IPv4 socket address.
void* NewIPv4Address(std::uint16_t portNetworkOrder, std::uint32_t addrNetworkOrder) {
  // The trailing () zeroes the block: bytes 0-1 take the family, 2-3 the port, 4-7 the address,
  // and 8-15 stay 0. Copying by memcpy avoids any alignment demand on the char array.
  auto* sa = new char[16]();
  std::uint16_t family = WS_AF_INET;
  std::memcpy(sa, &family, 2);
  std::memcpy(sa + 2, &portNetworkOrder, 2);
  std::memcpy(sa + 4, &addrNetworkOrder, 4);
  return sa;
}

// Each entry owns its address block. The port and address must already be in network order, since
// they are stored as they come.
TWsAddrInfo* NewEntry(int flags, int socktype, int protocol, std::uint16_t port, std::uint32_t addr) {
  auto* e = new TWsAddrInfo{};
  e->ai_flags = flags;
  e->ai_family = WS_AF_INET;
  e->ai_socktype = socktype;
  e->ai_protocol = protocol;
  e->ai_addrlen = 16;
  e->ai_addr = NewIPv4Address(port, addr);
  return e;
}

std::string DottedText(std::uint32_t addrNetworkOrder) {
  // In network order the first byte in memory is the leftmost number, so reading the bytes in turn
  // gives the text on a machine of either byte order.
  const auto* b = reinterpret_cast<const std::uint8_t*>(&addrNetworkOrder);
  return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
}

bool IsDottedIPv4Literal(const char* node, std::uint32_t& addr) {
  int dots = 0;
  for (const char* p = node; *p; ++p)
    if (*p == '.') ++dots;
  // inet_addr also takes shortened forms such as "127.1"; asking for exactly three dots leaves
  // those to the name lookup.
  if (dots != 3) return false;
  addr = Winsock::inet_addr(node);
  return addr != WS_INADDR_NONE;
}

// Looks the name up with gethostbyname and appends one entry per IPv4 address.
int LookupName(const char* node, bool wantCanonical, int socktype, int protocol, std::uint16_t port,
               TWsAddrInfo**& tail, TWsAddrInfo*& first) {
  std::string nameInHand(node, std::min<size_t>(std::strlen(node), kMaxHost - 1));
  std::string official;
  bool found = false;
  for (int attempt = 1; attempt <= 16; ++attempt) {
    TWsHostEnt* h = Winsock::gethostbyname(node);
    if (h == nullptr) {
      int code = Winsock::WSAGetLastError();
      // Only the codes for a temporary and for a permanent server failure pass through; any other
      // reason is reported as an unknown host.
      return (code == WSATRY_AGAIN || code == WSANO_RECOVERY) ? code : WSAHOST_NOT_FOUND;
    }
    // The host entry lives in storage of the socket library that a later call may overwrite, so
    // the official name is copied at once.
    official = h->h_name ? std::string(h->h_name).substr(0, kMaxHost) : std::string();
    if (h->h_addrtype == WS_AF_INET && h->h_length == 4 && h->h_addr_list) {
      for (char** a = h->h_addr_list; *a; ++a) {
        std::uint32_t addr;
        std::memcpy(&addr, *a, 4);
        TWsAddrInfo* e = NewEntry(0, socktype, protocol, port, addr);
        *tail = e;
        // tail always points at the link to fill next. The first entry therefore lands in the
        // caller's first, and later ones follow in the order the library gave them.
        tail = &e->ai_next;
        found = true;
      }
    }
    if (found) break;
    if (!official.empty() && official != nameInHand && attempt < 16) {
      nameInHand = official;
      continue;
    }
    return WSANO_RECOVERY;
  }
  // By the getaddrinfo convention the canonical name hangs on the first entry alone; the others
  // keep a null name.
  if (wantCanonical && first) first->ai_canonname = CopyText(official.c_str());
  return 0;
}

}  // namespace

namespace Resolver {
WsFn::getaddrinfo GetAddrInfo() { return gGetAddrInfo.load(); }
WsFn::getnameinfo GetNameInfo() { return gGetNameInfo.load(); }
WsFn::freeaddrinfo FreeAddrInfo() { return gFreeAddrInfo.load(); }
WsFn::inet_pton InetPton() { return gInetPton.load(); }
WsFn::inet_ntop InetNtop() { return gInetNtop.load(); }
}  // namespace Resolver

void LoadNameResolution() {
  if (!IsWinsockLoaded()) StartWinsock();
  const TWsModule* module = WinsockLibraryHandle();
  auto gai = reinterpret_cast<WsFn::getaddrinfo>(WsGetProcAddress(module, "getaddrinfo"));
  auto gni = reinterpret_cast<WsFn::getnameinfo>(WsGetProcAddress(module, "getnameinfo"));
  auto fai = reinterpret_cast<WsFn::freeaddrinfo>(WsGetProcAddress(module, "freeaddrinfo"));
  // There is no separate IPv6 helper library here: a library without the routines gets the
  // fallback at once.
  if (gai && gni && fai) {
    gGetAddrInfo = gai;
    gGetNameInfo = gni;
    gFreeAddrInfo = fai;
    // These two are not part of the test above: either may be null although the library's own
    // resolver is in use.
    gInetPton = reinterpret_cast<WsFn::inet_pton>(WsGetProcAddress(module, "inet_pton"));
    gInetNtop = reinterpret_cast<WsFn::inet_ntop>(WsGetProcAddress(module, "inet_ntop"));
    gFallbackInUse = false;
    return;
  }
  // Clearing first makes sure that inet_pton and inet_ntop from an earlier load do not stay
  // behind; the fallback has no replacement for them.
  ReleaseNameResolution();
  gGetAddrInfo = &FallbackGetAddrInfo;
  gGetNameInfo = &FallbackGetNameInfo;
  gFreeAddrInfo = &FallbackFreeAddrInfo;
  gFallbackInUse = true;
}

void ReleaseNameResolution() {
  gFallbackInUse = false;
  gGetAddrInfo = nullptr;
  gGetNameInfo = nullptr;
  gFreeAddrInfo = nullptr;
  gInetPton = nullptr;
  gInetNtop = nullptr;
}

bool FallbackResolverInUse() { return gFallbackInUse.load(); }

int MapResolverError(int resolverResult) {
  switch (resolverResult) {
    case 1: return 0;
    case 2: return WSATRY_AGAIN;
    case 3: return WSAEINVAL;
    case 4: return WSANO_RECOVERY;
    case 5: return WSAEAFNOSUPPORT;
    case 6: return WSA_NOT_ENOUGH_MEMORY;
    case 7: return WSANO_DATA;
    case 8: return WSAHOST_NOT_FOUND;
    case 9: return WSATYPE_NOT_FOUND;
    case 10: return WSAESOCKTNOSUPPORT;
    // This throws, so control does not run on into the default case. It reads errno, which must
    // still hold the failure when this routine is called.
    case 11: RaiseLastSystemError();
    default: return resolverResult;
  }
}

// ---- fallback resolver ----

void FallbackFreeAddrInfo(TWsAddrInfo* info) {
  while (info) {
    // The link is read before its entry is deleted. A null list is accepted and does nothing,
    // which the error path of FallbackGetAddrInfo relies on.
    TWsAddrInfo* next = info->ai_next;
    delete[] info->ai_canonname;
    delete[] static_cast<char*>(info->ai_addr);
    delete info;
    info = next;
  }
}

int FallbackGetAddrInfo(const char* node, const char* service, const TWsAddrInfo* hints, TWsAddrInfo** result) {
  if (result == nullptr) return WSAEFAULT;
  *result = nullptr;
  if (node == nullptr && service == nullptr) return WSAHOST_NOT_FOUND;
  int flags = 0, socktype = 0, protocol = 0;
  if (hints) {
    // Hints may carry only flags, family, socket type and protocol; any other member that is set
    // refuses the request.
    if (hints->ai_addrlen != 0 || hints->ai_canonname || hints->ai_addr || hints->ai_next) return WSANO_RECOVERY;
    flags = hints->ai_flags;
    if ((flags & WS_AI_CANONNAME) && node == nullptr) return WSAEINVAL;
    if (hints->ai_family != WS_AF_UNSPEC && hints->ai_family != WS_AF_INET) return WSAEAFNOSUPPORT;
    if (hints->ai_socktype < 0 || hints->ai_socktype > 3) return WSAESOCKTNOSUPPORT;
    socktype = hints->ai_socktype;
    protocol = hints->ai_protocol;
  }
  std::uint16_t port = 0, udpPort = 0;
  bool datagramCopies = false;
  if (service) {
    char* end = nullptr;
    errno = 0;
    unsigned long n = std::strtoul(service, &end, 10);
    // strtoul would accept a sign, so signs are ruled out by hand. The whole text must be
    // consumed: "80" is a port, while "80a" is looked up as a service name.
    bool numeric = *service != '\0' && *service != '-' && *service != '+' && end && *end == '\0' && errno == 0;
    if (numeric) {
      port = Winsock::htons(static_cast<std::uint16_t>(n));
      udpPort = port;
      // With a number and no socket type, both kinds are offered: stream entries are built first,
      // and the flag has a datagram twin added to each later.
      if (socktype == 0) {
        socktype = WS_SOCK_STREAM;
        datagramCopies = true;
      }
    } else {
      // With no socket type both protocols are asked. s_port already comes in network order, so
      // htons is not applied here.
      bool tcpFound = false, udpFound = false;
      std::uint16_t tcpPort = 0;
      if (socktype == 0 || socktype == WS_SOCK_DGRAM) {
        if (TWsServEnt* se = Winsock::getservbyname(service, "udp")) {
          udpPort = static_cast<std::uint16_t>(se->s_port);
          udpFound = true;
        }
      }
      if (socktype == 0 || socktype == WS_SOCK_STREAM) {
        if (TWsServEnt* se = Winsock::getservbyname(service, "tcp")) {
          tcpPort = static_cast<std::uint16_t>(se->s_port);
          tcpFound = true;
        }
      }
      if (!tcpFound && !udpFound) return socktype != 0 ? WSATYPE_NOT_FOUND : WSAHOST_NOT_FOUND;
      port = tcpFound ? tcpPort : udpPort;
      if (socktype == 0) {
        // Stream wins when the service exists for tcp, with datagram twins only if udp knows it
        // too. A service known to udp alone gives plain datagram entries.
        socktype = tcpFound ? WS_SOCK_STREAM : WS_SOCK_DGRAM;
        datagramCopies = tcpFound && udpFound;
      }
    }
  }
  TWsAddrInfo* first = nullptr;
  TWsAddrInfo** tail = &first;
  int error = 0;
  std::uint32_t literal = 0;
  if (node == nullptr || IsDottedIPv4Literal(node, literal)) {
    // Without a node the address depends on the purpose: 0 (all local interfaces) for a passive
    // socket meant for bind, otherwise 127.0.0.1.
    std::uint32_t addr = node ? literal : ((flags & WS_AI_PASSIVE) ? 0u : Winsock::htonl(0x7F000001u));
    TWsAddrInfo* e = NewEntry(node ? WS_AI_NUMERICHOST : 0, socktype, protocol, port, addr);
    if (node && (flags & WS_AI_CANONNAME)) e->ai_canonname = CopyText(DottedText(addr).c_str());
    first = e;
  } else if (flags & WS_AI_NUMERICHOST) {
    // The caller demanded a numeric host, so a text that is no dotted literal fails here without
    // any lookup.
    error = WSAHOST_NOT_FOUND;
  } else {
    error = LookupName(node, (flags & WS_AI_CANONNAME) != 0, socktype, protocol, port, tail, first);
  }
  if (error == 0 && datagramCopies) {
    for (TWsAddrInfo* e = first; e; e = e->ai_next) {
      std::uint32_t addr;
      std::memcpy(&addr, static_cast<char*>(e->ai_addr) + 4, 4);
      // The twin goes in right behind its original and e moves onto it, so the loop step skips it
      // and twins are not copied again: A, B becomes A, A', B, B'. It takes udpPort, which for a
      // named service can differ from the tcp port.
      TWsAddrInfo* copy = NewEntry(e->ai_flags, WS_SOCK_DGRAM, e->ai_protocol, udpPort, addr);
      copy->ai_next = e->ai_next;
      e->ai_next = copy;
      e = copy;
    }
  }
  if (error != 0) {
    FallbackFreeAddrInfo(first);
    return error;
  }
  *result = first;
  return 0;
}

int FallbackGetNameInfo(const void* addr, int addrLen, char* host, std::uint32_t hostLen, char* serv,
                        std::uint32_t servLen, int flags) {
  if (addr == nullptr || addrLen < 16) return WSANO_RECOVERY;
  std::uint16_t family;
  std::memcpy(&family, addr, 2);
  if (family != WS_AF_INET) return WSAEAFNOSUPPORT;
  bool wantHost = host != nullptr && hostLen > 0;
  bool wantServ = serv != nullptr && servLen > 0;
  if (!wantHost && !wantServ) return WSAHOST_NOT_FOUND;
  if ((flags & WS_NI_NUMERICHOST) && (flags & WS_NI_NAMEREQD)) return WSAEINVAL;
  std::uint16_t port;
  std::uint32_t ip;
  std::memcpy(&port, static_cast<const char*>(addr) + 2, 2);
  std::memcpy(&ip, static_cast<const char*>(addr) + 4, 4);
  if (wantServ) {
    std::string text;
    if (!(flags & WS_NI_NUMERICSERV)) {
      // The port is passed on in network order, as getservbyport wants it. A null protocol matches
      // a service of any protocol.
      if (TWsServEnt* se = Winsock::getservbyport(port, (flags & WS_NI_DGRAM) ? "udp" : nullptr)) text = se->s_name;
    }
    if (text.empty()) text = std::to_string(Winsock::ntohs(port));
    // The terminating zero needs room too: "http" fits from servLen 5 on. A text that is too long
    // is refused, not cut.
    if (text.size() >= servLen) return WSANO_RECOVERY;
    std::memcpy(serv, text.c_str(), text.size() + 1);
  }
  if (wantHost) {
    std::string text;
    if (flags & WS_NI_NUMERICHOST) {
      text = DottedText(ip);
    } else {
      TWsHostEnt* h = Winsock::gethostbyaddr(reinterpret_cast<const char*>(&ip), 4, WS_AF_INET);
      if (h && h->h_name) {
        text = h->h_name;
        if (flags & WS_NI_NOFQDN) text = text.substr(0, text.find('.'));
      } else if (flags & WS_NI_NAMEREQD) {
        int code = Winsock::WSAGetLastError();
        return (code == WSATRY_AGAIN || code == WSANO_RECOVERY) ? code : WSAHOST_NOT_FOUND;
      } else {
        // A failed reverse lookup is no error unless the caller insisted on a name; the dotted
        // address stands in for it.
        text = DottedText(ip);
      }
    }
    if (text.size() >= hostLen) return WSANO_RECOVERY;
    std::memcpy(host, text.c_str(), text.size() + 1);
  }
  return 0;
}

// ---- international names ----

void LoadIDNLibraries() { gIdnLoaded = true; }
void ReleaseIDNLibraries() { gIdnLoaded = false; }

// The system's resolver does not convert international names itself; libidn2 does it here.
bool UseIDN() { return gIdnLoaded.load(); }

std::string HostNameToASCII(const std::u16string& hostName) {
  if (!gIdnLoaded.load()) return {};
  std::string utf8;
  for (size_t i = 0; i < hostName.size(); ++i) {
    std::uint32_t cp = hostName[i];
    // A surrogate pair is joined into one code point before encoding: D83D DE00 gives 10000 + F400
    // + 200 = 1F600 (hexadecimal), which then takes the four-byte branch.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < hostName.size() && hostName[i + 1] >= 0xDC00 && hostName[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (hostName[i + 1] - 0xDC00);
      ++i;
    }
    if (cp < 0x80) {
      utf8 += static_cast<char>(cp);
    } else if (cp < 0x800) {
      // For example U+00FC becomes C3 BC: the upper bits 3 go into the lead byte and the lower six
      // bits, 3C, into the second.
      utf8 += static_cast<char>(0xC0 | (cp >> 6));
      utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (cp >> 12));
      utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (cp >> 18));
      utf8 += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  char* out = nullptr;
  // Input is brought to NFC first, so composed and decomposed spellings give the same result.
  // Nontransitional processing keeps letters such as the German sharp s instead of turning them
  // into "ss".
  int rc = idn2_to_ascii_8z(utf8.c_str(), &out, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
  if (rc != IDN2_OK) {
    if (out) idn2_free(out);
    throw EOSError(rc, FormatEnglish("System Error.  Code: %d.\r\n%s", {rc, idn2_strerror(rc)}));
  }
  // The library allocated the text, so it is copied and then given back through idn2_free, not
  // delete or free.
  std::string result(out);
  idn2_free(out);
  return result;
}
