// Stands in for the Windows Sockets 2 libraries (WS2_32.DLL and MSWSOCK.DLL) on the BSD sockets
// of Linux. The internet library binds its socket functions at run time, by name, from a module
// handle (WsLoadLibrary / WsGetProcAddress) exactly as it did with the DLLs; what it finds here
// behaves as Winsock does:
//
// - constants, address families (IPv6 is 23), option levels and numbers are the Winsock ones
//   (WS_ prefix) and are translated to Linux values underneath;
// - socket addresses are the Winsock layout (16-bit family first, IPv4 16 bytes, IPv6 28 bytes);
// - failures return -1 (WS_SOCKET_ERROR) and leave a per-thread Winsock error number
//   (WSAGetLastError; errno values are mapped by platform/base/winsock_errors.h);
// - select takes sets of at most 64 handles and waits with poll, so handle numbers have no
//   upper limit; closesocket also wakes threads that wait in accept, recv or select on the
//   socket, and gives its number back only once they have left; send never raises SIGPIPE; a datagram larger than the buffer is reported with
//   WSAEMSGSIZE instead of being cut silently;
// - binding follows Windows: IPv6 sockets are IPv6-only (IPV6_V6ONLY), a TCP listener may bind
//   a port whose old connections linger in TIME_WAIT, and the address-reuse option
//   (WS_SO_REUSEADDR) lets a second socket bind an address in use (SO_REUSEPORT).
//
// Only the functions the internet library uses are provided.
#pragma once

#include <cstddef>
#include <cstdint>

using TWsSocket = int;
inline constexpr TWsSocket WS_INVALID_SOCKET = -1;
inline constexpr int WS_SOCKET_ERROR = -1;

// Address families, socket types and protocols.
inline constexpr int WS_AF_UNSPEC = 0;
inline constexpr int WS_AF_INET = 2;
inline constexpr int WS_AF_INET6 = 23;
inline constexpr int WS_SOCK_STREAM = 1;
inline constexpr int WS_SOCK_DGRAM = 2;
inline constexpr int WS_SOCK_RAW = 3;
inline constexpr int WS_IPPROTO_IP = 0;
inline constexpr int WS_IPPROTO_ICMP = 1;
inline constexpr int WS_IPPROTO_TCP = 6;
inline constexpr int WS_IPPROTO_UDP = 17;
inline constexpr int WS_IPPROTO_IPV6 = 41;
inline constexpr int WS_IPPROTO_ICMPV6 = 58;

// Option levels and options.
inline constexpr int WS_SOL_SOCKET = 0xFFFF;
inline constexpr int WS_SO_DEBUG = 0x0001;
inline constexpr int WS_SO_ACCEPTCONN = 0x0002;
inline constexpr int WS_SO_REUSEADDR = 0x0004;
inline constexpr int WS_SO_KEEPALIVE = 0x0008;
inline constexpr int WS_SO_DONTROUTE = 0x0010;
inline constexpr int WS_SO_BROADCAST = 0x0020;
inline constexpr int WS_SO_LINGER = 0x0080;
inline constexpr int WS_SO_OOBINLINE = 0x0100;
inline constexpr int WS_SO_SNDBUF = 0x1001;
inline constexpr int WS_SO_RCVBUF = 0x1002;
inline constexpr int WS_SO_SNDLOWAT = 0x1003;
inline constexpr int WS_SO_RCVLOWAT = 0x1004;
inline constexpr int WS_SO_SNDTIMEO = 0x1005;
inline constexpr int WS_SO_RCVTIMEO = 0x1006;
inline constexpr int WS_SO_ERROR = 0x1007;
inline constexpr int WS_SO_TYPE = 0x1008;
inline constexpr int WS_TCP_NODELAY = 1;
inline constexpr int WS_IP_OPTIONS = 1;
inline constexpr int WS_IP_HDRINCL = 2;
inline constexpr int WS_IP_TOS = 3;
inline constexpr int WS_IP_TTL = 4;
inline constexpr int WS_IP_MULTICAST_IF = 9;
inline constexpr int WS_IP_MULTICAST_TTL = 10;
inline constexpr int WS_IP_MULTICAST_LOOP = 11;
inline constexpr int WS_IP_ADD_MEMBERSHIP = 12;
inline constexpr int WS_IP_DROP_MEMBERSHIP = 13;
inline constexpr int WS_IP_PKTINFO = 19;
inline constexpr int WS_IP_HOPLIMIT = 21;
inline constexpr int WS_IPV6_UNICAST_HOPS = 4;
inline constexpr int WS_IPV6_MULTICAST_IF = 9;
inline constexpr int WS_IPV6_MULTICAST_HOPS = 10;
inline constexpr int WS_IPV6_MULTICAST_LOOP = 11;
inline constexpr int WS_IPV6_ADD_MEMBERSHIP = 12;
inline constexpr int WS_IPV6_DROP_MEMBERSHIP = 13;
inline constexpr int WS_IPV6_PKTINFO = 19;
inline constexpr int WS_IPV6_HOPLIMIT = 21;
inline constexpr int WS_IPV6_V6ONLY = 27;

// ioctlsocket and WSAIoctl codes.
inline constexpr std::uint32_t WS_FIONBIO = 0x8004667E;
inline constexpr std::uint32_t WS_FIONREAD = 0x4004667F;
inline constexpr std::uint32_t WS_SIOCATMARK = 0x40047307;
inline constexpr std::uint32_t WS_SIO_GET_EXTENSION_FUNCTION_POINTER = 0xC8000006;
inline constexpr std::uint32_t WS_SIO_KEEPALIVE_VALS = 0x98000004;
inline constexpr std::uint32_t WS_SIO_ROUTING_INTERFACE_QUERY = 0xC8000014;

// Send and receive flags, shutdown directions.
inline constexpr int WS_MSG_OOB = 0x1;
inline constexpr int WS_MSG_PEEK = 0x2;
inline constexpr int WS_MSG_DONTROUTE = 0x4;
inline constexpr int WS_MSG_WAITALL = 0x8;
inline constexpr int WS_MSG_TRUNC = 0x0100;
inline constexpr int WS_MSG_CTRUNC = 0x0200;
inline constexpr int WS_SD_RECEIVE = 0;
inline constexpr int WS_SD_SEND = 1;
inline constexpr int WS_SD_BOTH = 2;

// Name resolution flags.
inline constexpr int WS_AI_PASSIVE = 0x01;
inline constexpr int WS_AI_CANONNAME = 0x02;
inline constexpr int WS_AI_NUMERICHOST = 0x04;
inline constexpr int WS_AI_ADDRCONFIG = 0x0400;
inline constexpr int WS_NI_NOFQDN = 0x01;
inline constexpr int WS_NI_NUMERICHOST = 0x02;
inline constexpr int WS_NI_NAMEREQD = 0x04;
inline constexpr int WS_NI_NUMERICSERV = 0x08;
inline constexpr int WS_NI_DGRAM = 0x10;
inline constexpr int WS_NI_MAXHOST = 1025;
inline constexpr std::uint32_t WS_INADDR_NONE = 0xFFFFFFFFu;

inline constexpr int WS_FD_SETSIZE = 64;

struct TWsData {
  std::uint16_t wVersion;
  std::uint16_t wHighVersion;
  char szDescription[257];
  char szSystemStatus[129];
};

struct TWsFdSet {
  std::uint32_t fd_count;
  TWsSocket fd_array[WS_FD_SETSIZE];
};

struct TWsTimeVal {
  std::int32_t tv_sec;
  std::int32_t tv_usec;
};

struct TWsServEnt {
  char* s_name;
  char** s_aliases;
  std::int16_t s_port;  // network byte order
  char* s_proto;
};

struct TWsHostEnt {
  char* h_name;
  char** h_aliases;
  std::int16_t h_addrtype;
  std::int16_t h_length;
  char** h_addr_list;
};

struct TWsAddrInfo {
  int ai_flags;
  int ai_family;
  int ai_socktype;
  int ai_protocol;
  std::size_t ai_addrlen;
  char* ai_canonname;
  void* ai_addr;  // a Winsock socket address
  TWsAddrInfo* ai_next;
};

struct TWsProtocolInfo {
  std::uint32_t dwServiceFlags1;
  std::int32_t iAddressFamily;
  std::int32_t iSocketType;
  std::int32_t iProtocol;
  char szProtocol[256];
};

struct TWsGuid {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};

struct TWsBuf {
  std::uint32_t len;
  char* buf;
};

// Control messages in the Winsock layout: 32-bit length, level and type (12 bytes), data,
// each message aligned to 4 bytes.
struct TWsMsg {
  void* name;
  int namelen;
  TWsBuf* lpBuffers;
  std::uint32_t dwBufferCount;
  TWsBuf Control;
  std::uint32_t dwFlags;
};

struct TWsTcpKeepAlive {
  std::uint32_t onoff;
  std::uint32_t keepalivetime;      // ms
  std::uint32_t keepaliveinterval;  // ms
};

// Extension function identifiers (WSAIoctl SIO_GET_EXTENSION_FUNCTION_POINTER).
inline constexpr TWsGuid WSAID_TRANSMITFILE = {0xB5367DF0, 0xCBAC, 0x11CF, {0x95, 0xCA, 0x00, 0x80, 0x5F, 0x48, 0xA1, 0x92}};
inline constexpr TWsGuid WSAID_ACCEPTEX = {0xB5367DF1, 0xCBAC, 0x11CF, {0x95, 0xCA, 0x00, 0x80, 0x5F, 0x48, 0xA1, 0x92}};
inline constexpr TWsGuid WSAID_GETACCEPTEXSOCKADDRS = {0xB5367DF2, 0xCBAC, 0x11CF, {0x95, 0xCA, 0x00, 0x80, 0x5F, 0x48, 0xA1, 0x92}};
inline constexpr TWsGuid WSAID_CONNECTEX = {0x25A207B9, 0xDDF3, 0x4660, {0x8E, 0xE9, 0x76, 0xE5, 0x8C, 0x74, 0x06, 0x3E}};
inline constexpr TWsGuid WSAID_DISCONNECTEX = {0x7FDA2E11, 0x8630, 0x436F, {0xA0, 0x31, 0xF5, 0x36, 0xA6, 0xEE, 0xC1, 0x57}};
inline constexpr TWsGuid WSAID_TRANSMITPACKETS = {0xD9689DA0, 0x1F90, 0x11D3, {0x99, 0x71, 0x00, 0xC0, 0x4F, 0x68, 0xC8, 0x76}};
inline constexpr TWsGuid WSAID_WSAPOLL = {0x18C76F85, 0xDC66, 0x4964, {0x97, 0x2E, 0x23, 0xC2, 0x72, 0x38, 0x31, 0x2B}};
inline constexpr TWsGuid WSAID_WSARECVMSG = {0xF689D7C8, 0x6F1F, 0x436B, {0x8A, 0x53, 0xE5, 0x4F, 0xE3, 0x51, 0xC3, 0x22}};
inline constexpr TWsGuid WSAID_WSASENDMSG = {0xA441E712, 0x754F, 0x43CA, {0x84, 0xA7, 0x0D, 0xEE, 0x44, 0xCF, 0x60, 0x6D}};

// Signatures of the functions the modules export, by export name (Winsock semantics).
using TWsProc = void (*)();
namespace WsFn {
using WSAStartup = int (*)(std::uint16_t version, TWsData* data);
using WSACleanup = int (*)();
using WSAGetLastError = int (*)();
using WSASetLastError = void (*)(int error);
using socket = TWsSocket (*)(int af, int type, int protocol);
using WSASocketA = TWsSocket (*)(int af, int type, int protocol, void* protocolInfo, std::uint32_t group,
                                 std::uint32_t flags);
using closesocket = int (*)(TWsSocket s);
using shutdown = int (*)(TWsSocket s, int how);
using bind = int (*)(TWsSocket s, const void* addr, int addrLen);
using listen = int (*)(TWsSocket s, int backlog);
using accept = TWsSocket (*)(TWsSocket s, void* addr, int* addrLen);
using connect = int (*)(TWsSocket s, const void* addr, int addrLen);
using recv = int (*)(TWsSocket s, char* buf, int len, int flags);
using send = int (*)(TWsSocket s, const char* buf, int len, int flags);
using recvfrom = int (*)(TWsSocket s, char* buf, int len, int flags, void* from, int* fromLen);
using sendto = int (*)(TWsSocket s, const char* buf, int len, int flags, const void* to, int toLen);
using ioctlsocket = int (*)(TWsSocket s, std::uint32_t cmd, std::uint32_t* arg);
using getsockopt = int (*)(TWsSocket s, int level, int optName, char* optVal, int* optLen);
using setsockopt = int (*)(TWsSocket s, int level, int optName, const char* optVal, int optLen);
using getpeername = int (*)(TWsSocket s, void* name, int* nameLen);
using getsockname = int (*)(TWsSocket s, void* name, int* nameLen);
using gethostname = int (*)(char* name, int nameLen);
using getservbyname = TWsServEnt* (*)(const char* name, const char* proto);
using getservbyport = TWsServEnt* (*)(int port, const char* proto);
using gethostbyname = TWsHostEnt* (*)(const char* name);
using gethostbyaddr = TWsHostEnt* (*)(const char* addr, int len, int type);
using inet_addr = std::uint32_t (*)(const char* cp);
using htons = std::uint16_t (*)(std::uint16_t v);
using ntohs = std::uint16_t (*)(std::uint16_t v);
using htonl = std::uint32_t (*)(std::uint32_t v);
using ntohl = std::uint32_t (*)(std::uint32_t v);
using select = int (*)(int nfds, TWsFdSet* readFds, TWsFdSet* writeFds, TWsFdSet* exceptFds,
                       const TWsTimeVal* timeout);
using WSAFDIsSet = int (*)(TWsSocket s, TWsFdSet* set);  // exported as "__WSAFDIsSet"
using WSAIoctl = int (*)(TWsSocket s, std::uint32_t code, void* in, std::uint32_t inLen, void* out,
                         std::uint32_t outLen, std::uint32_t* bytesReturned, void* overlapped, void* completion);
using WSAEnumProtocolsA = int (*)(int* protocols, TWsProtocolInfo* buffer, std::uint32_t* bufferLength);
using getaddrinfo = int (*)(const char* node, const char* service, const TWsAddrInfo* hints, TWsAddrInfo** result);
using getnameinfo = int (*)(const void* addr, int addrLen, char* host, std::uint32_t hostLen, char* serv,
                            std::uint32_t servLen, int flags);
using freeaddrinfo = void (*)(TWsAddrInfo* info);
using inet_pton = int (*)(int family, const char* src, void* dst);
using inet_ntop = const char* (*)(int family, const void* src, char* dst, std::size_t size);
using WSARecvEx = int (*)(TWsSocket s, char* buf, int len, int* flags);
// Extension functions (per socket through WSAIoctl).
using WSARecvMsg = int (*)(TWsSocket s, TWsMsg* msg, std::uint32_t* bytesReceived, void* overlapped, void* completion);
// Sends the file from the descriptor's current offset to its end; non-zero on success.
using TransmitFile = int (*)(TWsSocket s, int fileHandle, std::uint32_t bytesToWrite, std::uint32_t bytesPerSend,
                             void* overlapped, void* buffers, std::uint32_t flags);
}  // namespace WsFn

// A loaded module ("WS2_32.DLL" or "MSWSOCK.DLL", names compared ignoring case). A module
// that does not exist gives nullptr and WsLastLoadError 126 (module not found).
struct TWsModule;
const TWsModule* WsLoadLibrary(const char* name);
void WsFreeLibrary(const TWsModule* module);
// The exported function of that name, or nullptr.
TWsProc WsGetProcAddress(const TWsModule* module, const char* name);
int WsLastLoadError();
// How many WSAStartup calls are not yet matched by WSACleanup.
int WsStartupCount();

// Local interface addresses (stands in for the IP helper's adapter list).
struct TWsInterfaceAddress {
  int Family;                 // WS_AF_INET or WS_AF_INET6
  std::uint8_t Address[16];   // 4 or 16 bytes in network order
  int PrefixLength;           // the on-link prefix length, -1 when unknown
  std::uint32_t InterfaceIndex;
  char InterfaceName[64];
  bool Loopback;
  bool Up;
  bool Preferred;             // usable: not tentative, duplicated or deprecated
};
// Fills up to capacity entries; the number the system has (may exceed capacity), or -1 with
// the Winsock error set.
int WsListInterfaceAddresses(TWsInterfaceAddress* entries, int capacity);
