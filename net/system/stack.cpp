/*
 * Keeps one shared socket stack object alive by counting its users, and carries out its work in
 * three layers. The general layer converts addresses, checks text and turns error codes into
 * exceptions; the BSD layer builds byte, option and multicast calls on raw primitives; the Windows
 * layer supplies those primitives through Winsock and the resolver. Addresses travel as text and
 * port, and are packed into or read from one socket address buffer around the system calls.
 * IncUsage must come before any use of GStackInstance and be paired with DecUsage. Winsock itself
 * is started once and outlives the stack objects until the process ends.
 */
#include "net/system/stack.h"

#include "net/system/ip_address_text.h"
#include "net/system/resolver.h"
#include "net/system/socket_list.h"
#include "net/system/winsock2.h"
#include "platform/base/errors.h"
#include "platform/base/winsock_errors.h"

#include <cstring>
#include <memory>

// ---- process-wide state ----

namespace {

TNetStack* MakeWindowsStack() { return new TNetStackWindows(); }

TNetCriticalSection gStackLock;
// Set only after the whole start-up has succeeded, and left set when the last stack object is
// deleted, so a stack created later skips the start-up.
bool gStackStarted = false;

// What the library does when the process ends.
struct StackUnitEnd {
  // Winsock was started first and is stopped last, after the resolver and IDN libraries have been
  // released. Being a static object's destructor, this also runs in a process that never created a
  // stack.
  ~StackUnitEnd() {
    ReleaseNameResolution();
    ReleaseIDNLibraries();
    StopWinsock();
    gStackStarted = false;
  }
} gStackUnitEnd;

}  // namespace

TNetStack* GStackInstance = nullptr;
int GStackUsageCount = 0;
// Read only when the usage count is zero, so another factory takes effect at the next creation and
// not for a stack already in use.
TNetStackFactory GStackClassToCreate = &MakeWindowsStack;
TNetCriticalSection* GStackCriticalSection = &gStackLock;
TNetWholeFileSender GWholeFileSender = &SendWholeFile;

int AddressFamilyOf(TNetIPVersion version) {
  switch (version) {
    case Net_IPv4: return WS_AF_INET;
    case Net_IPv6: return WS_AF_INET6;
    // This call throws and does not return, which is why no value follows the switch.
    default: RaiseIPVersionUnsupported();
  }
}

void RaiseIPVersionUnsupported() { throw ENetIPVersionUnsupported(); }

// The first user creates the stack and later ones only raise the count: two calls leave one object
// and a count of 2. The lock covers both the test and the creation, so two threads cannot each
// build one.
void TNetStack::IncUsage() {
  if (GStackCriticalSection == nullptr) throw ENetStackError(RSStackLockMissingInc);
  std::lock_guard<TNetCriticalSection> lock(*GStackCriticalSection);
  if (GStackUsageCount == 0) {
    // An instance with a count of zero was put there outside this counting; overwriting the
    // pointer would lose it.
    if (GStackInstance != nullptr) throw ENetStackError(RSStackAlreadyCreated);
    if (GStackClassToCreate == nullptr) throw ENetStackError(RSStackClassUndefined);
    GStackInstance = GStackClassToCreate();
  }
  // Counted only after the factory has returned: if the constructor throws, the count stays 0 and
  // the next call tries again.
  ++GStackUsageCount;
}

// The last user deletes the object under the same lock, so no IncUsage can pick up a pointer that
// is being destroyed. Calls at a count of zero do nothing. The pointer is cleared because IncUsage
// refuses to create over a non-null one.
void TNetStack::DecUsage() {
  if (GStackCriticalSection == nullptr) throw ENetStackError(RSStackLockMissingDec);
  std::lock_guard<TNetCriticalSection> lock(*GStackCriticalSection);
  if (GStackUsageCount > 0) {
    --GStackUsageCount;
    if (GStackUsageCount == 0) {
      delete GStackInstance;
      GStackInstance = nullptr;
    }
  }
}

TNetSocketList* TNetStack::NewSocketList() { return TNetSocketList::NewSocketList(); }

// ---- socket address buffers ----

namespace {

// The 128-byte area every address passes through.
struct AddressBuffer {
  alignas(8) std::uint8_t bytes[128] = {};
  // The full capacity until FillAddress replaces it with the exact size of the address structure,
  // which bind, connect and sendto are given.
  int length = 128;
};

// Lays out a socket address by hand: family in host order at offset 0, port in network order at 2,
// then the address at 4 for IPv4 (16 bytes in all) or at 8 for IPv6 (28 bytes). Port 80 is stored
// as the bytes 00 50.
void FillAddress(TNetStack& stack, AddressBuffer& buf, const std::string& ip, std::uint16_t port,
                 TNetIPVersion version, bool withAddress) {
  // The zeros matter: they are the IPv6 flow information and scope, and with withAddress false
  // they form the "any" address.
  std::memset(buf.bytes, 0, sizeof buf.bytes);
  // Raises for a version that is neither IPv4 nor IPv6, so the else branch below deals with IPv6
  // alone.
  std::uint16_t family = static_cast<std::uint16_t>(AddressFamilyOf(version));
  std::uint16_t netPort = stack.HostToNetworkWord(port);
  std::memcpy(buf.bytes, &family, 2);
  std::memcpy(buf.bytes + 2, &netPort, 2);
  if (version == Net_IPv4) {
    if (withAddress) {
      TNetBytes a = stack.TextToAddress(ip, Net_IPv4);
      std::memcpy(buf.bytes + 4, a.data(), 4);
    }
    buf.length = 16;
  } else {
    if (withAddress) {
      TNetBytes a = stack.TextToAddress(ip, Net_IPv6);
      std::memcpy(buf.bytes + 8, a.data(), 16);
    }
    buf.length = 28;
  }
}

// Reads a received address; any family but 2 and 23 raises ENetIPVersionUnsupported.
void ReadAddress(TNetStack& stack, const std::uint8_t* bytes, std::string& ip, std::uint16_t& port,
                 TNetIPVersion& version) {
  std::uint16_t family, netPort;
  std::memcpy(&family, bytes, 2);
  std::memcpy(&netPort, bytes + 2, 2);
  if (family == WS_AF_INET) {
    version = Net_IPv4;
    ip = stack.AddressToText(bytes + 4, Net_IPv4);
  } else if (family == WS_AF_INET6) {
    version = Net_IPv6;
    ip = stack.AddressToText(bytes + 8, Net_IPv6);
  } else {
    // Raised before ip, port or version has been written, so the caller's variables keep their
    // values.
    RaiseIPVersionUnsupported();
  }
  port = stack.NetworkToHostWord(netPort);
}

// Searched by SocketErrorText. A code that is not listed yields a message with the number and an
// empty text.
const struct {
  int code;
  const char* text;
} kSocketErrorTexts[] = {
    {10004, "Interrupted system call."},
    {10009, "Bad file number."},
    {10013, "Access denied."},
    {10014, "Buffer fault."},
    {10022, "Invalid argument."},
    {10024, "Too many open files."},
    {10035, "Operation would block."},
    {10036, "Operation now in progress."},
    {10037, "Operation already in progress."},
    {10038, "Socket operation on non-socket."},
    {10039, "Destination address required."},
    {10040, "Message too long."},
    {10041, "Protocol wrong type for socket."},
    {10042, "Bad protocol option."},
    {10043, "Protocol not supported."},
    {10044, "Socket type not supported."},
    {10045, "Operation not supported on socket."},
    {10046, "Protocol family not supported."},
    {10047, "Address family not supported by protocol family."},
    {10048, "Address already in use."},
    {10049, "Cannot assign requested address."},
    {10050, "Network is down."},
    {10051, "Network is unreachable."},
    {10052, "Net dropped connection or reset."},
    {10053, "Software caused connection abort."},
    {10054, "Connection reset by peer."},
    {10055, "No buffer space available."},
    {10056, "Socket is already connected."},
    {10057, "Socket is not connected."},
    {10058, "Cannot send or receive after socket is closed."},
    {10059, "Too many references, cannot splice."},
    {10060, "Connection timed out."},
    {10061, "Connection refused."},
    {10062, "Too many levels of symbolic links."},
    {10063, "File name too long."},
    {10064, "Host is down."},
    {10065, "No route to host."},
    {10066, "Directory not empty"},
};

}  // namespace

// ---- TNetStack ----

TNetStackSocketHandle TNetStack::AcceptConnection(TNetStackSocketHandle handle, std::string& peerIP,
                                                  std::uint16_t& peerPort) {
  TNetIPVersion version;
  return AcceptConnection(handle, peerIP, peerPort, version);
}

void TNetStack::GetPeerAddress(TNetStackSocketHandle handle, std::string& ip, std::uint16_t& port) {
  TNetIPVersion version;
  GetPeerAddress(handle, ip, port, version);
}

void TNetStack::GetSocketAddress(TNetStackSocketHandle handle, std::string& ip, std::uint16_t& port) {
  TNetIPVersion version;
  GetSocketAddress(handle, ip, port, version);
}

// Expects 4 or 16 bytes in network order. IPv6 is written as eight hex groups without "::"
// shortening, so the loopback address becomes 0:0:0:0:0:0:0:1. Compare addresses as bytes or in
// one common form, because ResolveHostAddress returns the same address as "::1".
std::string TNetStack::AddressToText(const std::uint8_t* address, TNetIPVersion version) {
  if (version == Net_IPv4)
    return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." + std::to_string(address[2]) + "." +
           std::to_string(address[3]);
  if (version != Net_IPv6) RaiseIPVersionUnsupported();
  std::string out;
  for (int i = 0; i < 8; ++i) {
    std::uint16_t word;
    // Copied rather than read through a cast pointer, as the address may lie at any alignment.
    std::memcpy(&word, address + 2 * i, 2);
    if (i) out += ':';
    out += FormatEnglish("%x", {static_cast<int>(NetworkToHostWord(word))});
  }
  return out;
}

TNetBytes TNetStack::TextToAddress(const std::string& text, TNetIPVersion version) {
  if (version == Net_IPv4) {
    // A part outside 0..255, or more than four parts, would silently address another host.
    if (!IsIPv4Text(text)) throw EConvertError("'" + text + "' is not a valid IPv4 address");
    TNetBytes out(4);
    std::string rest = text;
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(StrToIntTrimmed(FetchToken(rest, ".", true, true)));
    return out;
  }
  if (version != Net_IPv6) RaiseIPVersionUnsupported();
  TNetIPv6Address words;
  IPv6TextToWords(text, words);
  TNetBytes out(16);
  for (int i = 0; i < 8; ++i) {
    // The parsed words are in host order, while the result must hold them in network order.
    std::uint16_t w = HostToNetworkWord(words[i]);
    std::memcpy(out.data() + 2 * i, &w, 2);
  }
  return out;
}

bool TNetStack::IsIPv4Text(const std::string& text) {
  std::string rest = text;
  for (int i = 0; i < 4; ++i) {
    int n = StrToIntTrimmedDef(FetchToken(rest, ".", true, true), -1);
    if (n < 0 || n > 255) return false;
  }
  return rest.empty();
}

// Tries the cheap answers first: the name localhost, then a numeric address, and only then the
// resolver, which may block on the network. An IPv4 literal comes back unchanged, an IPv6 literal
// in canonical form.
std::string TNetStack::ResolveHostAddress(const std::string& host, TNetIPVersion version) {
  if (version == Net_IPv4) {
    if (SameTextIgnoringCase(host, "LOCALHOST")) return "127.0.0.1";
    if (IsIPv4Text(host)) return host;
    return LookupHostAddress(host, Net_IPv4);
  }
  if (version == Net_IPv6) {
    if (SameTextIgnoringCase(host, "LOCALHOST")) return "::1";
    std::string canonical = CanonicalIPv6Text(host);
    if (!canonical.empty()) return canonical;
    return LookupHostAddress(host, Net_IPv6);
  }
  RaiseIPVersionUnsupported();
}

void TNetStack::HostToNetworkIPv6(TNetIPv6Address& address) {
  for (auto& w : address) w = HostToNetworkWord(w);
}

void TNetStack::NetworkToHostIPv6(TNetIPv6Address& address) {
  for (auto& w : address) w = NetworkToHostWord(w);
}

std::string TNetStack::SocketErrorText(int code) {
  std::string text;
  for (const auto& e : kSocketErrorTexts)
    if (e.code == code) text = e.text;
  return FormatEnglish(RSSocketError, {code, text});
}

void TNetStack::RaiseSocketErrorCode(int code) {
  // A handle that is no socket gets an exception type of its own, so callers can catch it apart
  // from other socket errors.
  if (code == WSAENOTSOCK) throw ENetNotASocket(code, SocketErrorText(code));
  throw ENetSocketError(code, SocketErrorText(code));
}

// Call this straight after the failed operation, since another socket call in between may replace
// the thread's last error.
void TNetStack::RaiseLastError() { RaiseSocketErrorCode(LastSocketError()); }

int TNetStack::CheckSocketResult(int result) {
  if (result == WS_SOCKET_ERROR) RaiseLastError();
  return result;
}

// Like CheckSocketResult, but a failure with one of the given codes is returned instead of raised.
// With WSAEWOULDBLOCK listed, such a failure returns 10035, so the caller must compare the result
// with the codes it listed before using it as a count.
int TNetStack::CheckSocketResultExcept(int result, std::initializer_list<int> codes) {
  if (result != WS_SOCKET_ERROR) return result;
  int code = LastSocketError();
  for (int c : codes)
    if (c == code) return code;
  RaiseSocketErrorCode(code);
}

// The two timings are ignored here; TNetStackWindows applies them.
void TNetStack::SetKeepAlive(TNetStackSocketHandle handle, bool enabled, int, int) {
  SetSocketOptionValue(handle, WS_SOL_SOCKET, WS_SO_KEEPALIVE, enabled ? 1 : 0);
}

// The Internet checksum: the one's complement of the one's complement sum of 16-bit words, each
// read low byte first, with an odd last byte taken as a low byte. FF FF 02 00 gives 0xFFFF +
// 0x0002 = 0x10001, folded to 0x0002, inverted to 0xFFFD. Empty input gives 0xFFFF.
std::uint16_t TNetStack::ComputeChecksum(const TNetBytes& bytes) {
  std::uint32_t sum = 0;
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) sum += static_cast<std::uint32_t>(bytes[i] | (bytes[i + 1] << 8));
  if (i < bytes.size()) sum += bytes[i];
  sum = (sum >> 16) + (sum & 0xFFFF);
  // The first fold can itself carry: 0x1FFFF becomes 0x10000, and this step brings that carry back
  // in. The mask in the return drops what remains above 16 bits.
  sum += sum >> 16;
  return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

// ---- TNetStackBSDBase ----

TNetStackSocketHandle TNetStackBSDBase::CreateSocketHandle(int socketType, int protocol, TNetIPVersion version,
                                                           bool overlapped) {
  // OpenSocket reports failure by its return value, which ProbeIPVersion relies on; the exception
  // is raised only at this level.
  TNetStackSocketHandle h = OpenSocket(AddressFamilyOf(version), socketType, overlapped, protocol);
  if (h == NetInvalidSocket) RaiseLastError();
  return h;
}

int TNetStackBSDBase::GetSocketOptionValue(TNetStackSocketHandle handle, int level, int option) {
  // Starts at zero so that an option for which the system writes fewer than four bytes still reads
  // as a proper value.
  int value = 0;
  int length = sizeof value;
  GetSocketOptionRaw(handle, level, option, &value, length);
  return value;
}

void TNetStackBSDBase::SetSocketOptionValue(TNetStackSocketHandle handle, int level, int option, int value) {
  SetSocketOptionRaw(handle, level, option, &value, sizeof value);
}

// The buffer's current size is the most that can be received, so it must be sized beforehand. It
// is not shrunk afterwards; only the returned count tells how much is valid. On a stream socket, 0
// means the peer has closed its side.
int TNetStackBSDBase::ReceiveBytes(TNetStackSocketHandle handle, TNetBytes& buffer) {
  return CheckSocketResult(RecvRaw(handle, buffer.data(), static_cast<int>(buffer.size()), 0));
}

int TNetStackBSDBase::SendBytes(TNetStackSocketHandle handle, const TNetBytes& buffer, int count, int offset) {
  int n = ByteRangeLength(buffer, count, offset);
  // An empty range still reaches the socket as a send of length 0, without adding the offset to
  // the pointer, so an error on the handle is still raised.
  if (n < 1) return SendRaw(handle, buffer.data(), 0, 0);
  return SendRaw(handle, buffer.data() + offset, n, 0);
}

int TNetStackBSDBase::ReceiveBytesFrom(TNetStackSocketHandle handle, TNetBytes& buffer, std::string& ip,
                                       std::uint16_t& port, TNetIPVersion& version) {
  return CheckSocketResult(RecvFromRaw(handle, buffer.data(), static_cast<int>(buffer.size()), 0, ip, port, version));
}

// Offset comes before count here, the opposite of SendBytes; both are integers, so the compiler
// will not notice a swap. An empty range is sent as an empty datagram.
int TNetStackBSDBase::SendBytesTo(TNetStackSocketHandle handle, const TNetBytes& buffer, int offset, int count,
                                  const std::string& ip, std::uint16_t port, TNetIPVersion version) {
  int n = ByteRangeLength(buffer, count, offset);
  SendToRaw(handle, n > 0 ? buffer.data() + offset : buffer.data(), n > 0 ? n : 0, 0, ip, port, version);
  return n;
}

void TNetStackBSDBase::SetMulticastHops(TNetStackSocketHandle handle, int value, TNetIPVersion version) {
  if (version == Net_IPv6) SetSocketOptionValue(handle, WS_IPPROTO_IPV6, WS_IPV6_MULTICAST_HOPS, value);
  else SetSocketOptionValue(handle, WS_IPPROTO_IP, WS_IP_MULTICAST_TTL, value);
}

void TNetStackBSDBase::SetMulticastLoopback(TNetStackSocketHandle handle, bool value, TNetIPVersion version) {
  if (version == Net_IPv6) SetSocketOptionValue(handle, WS_IPPROTO_IPV6, WS_IPV6_MULTICAST_LOOP, value ? 1 : 0);
  else SetSocketOptionValue(handle, WS_IPPROTO_IP, WS_IP_MULTICAST_LOOP, value ? 1 : 0);
}

void TNetStackBSDBase::JoinMulticastGroup(TNetStackSocketHandle handle, const std::string& group,
                                          TNetIPVersion version, const std::string& localIP) {
  SetMembershipOption(handle, group, localIP, version == Net_IPv6 ? WS_IPV6_ADD_MEMBERSHIP : WS_IP_ADD_MEMBERSHIP,
                      version);
}

void TNetStackBSDBase::LeaveMulticastGroup(TNetStackSocketHandle handle, const std::string& group,
                                           TNetIPVersion version, const std::string& localIP) {
  SetMembershipOption(handle, group, localIP, version == Net_IPv6 ? WS_IPV6_DROP_MEMBERSHIP : WS_IP_DROP_MEMBERSHIP,
                      version);
}

// Joins or leaves, depending on the option. A group that is not a multicast address is skipped
// silently, without touching the socket, so returning normally does not prove membership.
void TNetStackBSDBase::SetMembershipOption(TNetStackSocketHandle handle, const std::string& group,
                                           const std::string& localIP, int option, TNetIPVersion version) {
  if (version == Net_IPv6) {
    std::string canonical = CanonicalIPv6Text(group);
    if (canonical.empty() || !StartsWithText(canonical, "FF")) return;  // no multicast group
    // 16 bytes of group address followed by a 4-byte interface index. The index stays 0, which
    // lets the system choose the interface; localIP is not used for IPv6.
    std::uint8_t request[20] = {};
    TNetBytes a = TextToAddress(group, Net_IPv6);
    std::memcpy(request, a.data(), 16);
    SetSocketOptionRaw(handle, WS_IPPROTO_IPV6, option, request, sizeof request);
    return;
  }
  if (!IsIPv4Text(group)) return;
  std::string rest = group;
  int first = StrToIntTrimmedDef(FetchToken(rest, "."), -1);
  if (first < 224 || first > 239) return;
  // The group address followed by the local interface's address. Without a localIP the second half
  // stays zero and the system picks the interface.
  std::uint8_t request[8] = {};
  TNetBytes g = TextToAddress(group, Net_IPv4);
  std::memcpy(request, g.data(), 4);
  if (!localIP.empty()) {
    TNetBytes l = TextToAddress(localIP, Net_IPv4);
    std::memcpy(request + 4, l.data(), 4);
  }
  SetSocketOptionRaw(handle, WS_IPPROTO_IP, option, request, sizeof request);
}

std::vector<std::string> TNetStackBSDBase::PortServiceNames(std::uint16_t port) {
  std::vector<std::string> names;
  AddPortServiceNames(port, names);
  return names;
}

// ---- TNetStackWindows ----

TNetStackWindows::TNetStackWindows() {
  // Reached through IncUsage with the stack lock held, which also protects this flag.
  if (gStackStarted) return;
  try {
    StartWinsock();
    LoadNameResolution();
    LoadIDNLibraries();
  } catch (const Exception& e) {
    // Whichever step failed, callers see one exception type with the original message. The flag is
    // still false, so the next attempt runs all three steps again.
    throw ENetStackInitializationFailed(e.Message());
  }
  gStackStarted = true;
}

TNetStackSocketHandle TNetStackWindows::OpenSocket(int family, int socketType, bool overlapped, int protocol) {
  // The final 1 is Winsock's overlapped flag. Both calls return NetInvalidSocket on failure and
  // raise nothing.
  if (overlapped) return Winsock::WSASocketA(family, socketType, protocol, nullptr, 0, 1);
  return Winsock::socket(family, socketType, protocol);
}

int TNetStackWindows::CloseSocketHandle(TNetStackSocketHandle handle) { return Winsock::closesocket(handle); }

int TNetStackWindows::ShutdownSocket(TNetStackSocketHandle handle, int how) { return Winsock::shutdown(handle, how); }

void TNetStackWindows::BindSocket(TNetStackSocketHandle handle, const std::string& ip, std::uint16_t port,
                                  TNetIPVersion version) {
  AddressBuffer buf;
  // An empty ip leaves the address zero, which binds to all local addresses of that family; port 0
  // lets the system choose a port.
  FillAddress(*this, buf, ip, port, version, !ip.empty());
  CheckSocketResult(Winsock::bind(handle, buf.bytes, buf.length));
}

void TNetStackWindows::ListenSocket(TNetStackSocketHandle handle, int backlog) {
  CheckSocketResult(Winsock::listen(handle, backlog));
}

TNetStackSocketHandle TNetStackWindows::AcceptConnection(TNetStackSocketHandle handle, std::string& peerIP,
                                                         std::uint16_t& peerPort, TNetIPVersion& peerVersion) {
  AddressBuffer buf;
  int length = sizeof buf.bytes;
  TNetStackSocketHandle accepted = Winsock::accept(handle, buf.bytes, &length);
  // Returned without raising, so the caller can look at LastSocketError itself; the peer variables
  // are left unchanged.
  if (accepted == NetInvalidSocket) return NetInvalidSocket;
  try {
    ReadAddress(*this, buf.bytes, peerIP, peerPort, peerVersion);
  } catch (...) {
    // The caller never receives the handle when reading the address throws, so it has to be closed
    // here or it would leak.
    Winsock::closesocket(accepted);
    throw;
  }
  return accepted;
}

void TNetStackWindows::ConnectSocket(TNetStackSocketHandle handle, const std::string& ip, std::uint16_t port,
                                     TNetIPVersion version) {
  AddressBuffer buf;
  FillAddress(*this, buf, ip, port, version, true);
  // On a non-blocking socket a connection still in progress also arrives here as a failure, and is
  // raised with code WSAEWOULDBLOCK.
  CheckSocketResult(Winsock::connect(handle, buf.bytes, buf.length));
}

int TNetStackWindows::DisconnectSocket(TNetStackSocketHandle handle) {
  // Ends the sending side first, so the peer sees an orderly end of data. The result is ignored
  // because the handle must be closed even if the socket was never connected.
  ShutdownSocket(handle, WS_SD_SEND);
  return CloseSocketHandle(handle);
}

int TNetStackWindows::SocketIOControl(TNetStackSocketHandle handle, std::uint32_t command, std::uint32_t& argument) {
  return Winsock::ioctlsocket(handle, command, &argument);
}

void TNetStackWindows::SetBlockingMode(TNetStackSocketHandle handle, bool blocking) {
  // The system call takes the reverse sense: a nonzero value turns non-blocking mode on.
  std::uint32_t value = blocking ? 0 : 1;
  CheckSocketResult(Winsock::ioctlsocket(handle, WS_FIONBIO, &value));
}

bool TNetStackWindows::IsWouldBlock(int code) { return code == WSAEWOULDBLOCK; }

void TNetStackWindows::GetPeerAddress(TNetStackSocketHandle handle, std::string& ip, std::uint16_t& port,
                                      TNetIPVersion& version) {
  AddressBuffer buf;
  int length = sizeof buf.bytes;
  CheckSocketResult(Winsock::getpeername(handle, buf.bytes, &length));
  ReadAddress(*this, buf.bytes, ip, port, version);
}

void TNetStackWindows::GetSocketAddress(TNetStackSocketHandle handle, std::string& ip, std::uint16_t& port,
                                        TNetIPVersion& version) {
  AddressBuffer buf;
  int length = sizeof buf.bytes;
  CheckSocketResult(Winsock::getsockname(handle, buf.bytes, &length));
  ReadAddress(*this, buf.bytes, ip, port, version);
}

// Hands a failure back as a value, which ReceiveBytes then checks; SendRaw, by contrast, raises by
// itself.
int TNetStackWindows::RecvRaw(TNetStackSocketHandle handle, void* buffer, int length, int flags) {
  return Winsock::recv(handle, static_cast<char*>(buffer), length, flags);
}

int TNetStackWindows::SendRaw(TNetStackSocketHandle handle, const void* buffer, int length, int flags) {
  return CheckSocketResult(Winsock::send(handle, static_cast<const char*>(buffer), length, flags));
}

int TNetStackWindows::RecvFromRaw(TNetStackSocketHandle handle, void* buffer, int length, int flags, std::string& ip,
                                  std::uint16_t& port, TNetIPVersion& version) {
  AddressBuffer buf;
  int addrLength = sizeof buf.bytes;
  int r = Winsock::recvfrom(handle, static_cast<char*>(buffer), length, flags, buf.bytes, &addrLength);
  // Must come before ReadAddress: after a failure the buffer may still be zero, and its family 0
  // would raise ENetIPVersionUnsupported in place of the real socket error.
  if (r < 0) return r;
  ReadAddress(*this, buf.bytes, ip, port, version);
  return r;
}

void TNetStackWindows::SendToRaw(TNetStackSocketHandle handle, const void* buffer, int length, int flags,
                                 const std::string& ip, std::uint16_t port, TNetIPVersion version) {
  AddressBuffer buf;
  FillAddress(*this, buf, ip, port, version, true);
  int r = Winsock::sendto(handle, static_cast<const char*>(buffer), length, flags, buf.bytes, buf.length);
  if (r == WS_SOCKET_ERROR) {
    // A datagram larger than the transport can carry gets its own exception, so callers can tell
    // it from network trouble.
    if (LastSocketError() == WSAEMSGSIZE) throw ENetPackageSizeTooBig();
    RaiseLastError();
  }
  if (r != length) throw ENetNotAllBytesSent();
}

void TNetStackWindows::GetSocketOptionRaw(TNetStackSocketHandle handle, int level, int option, void* buffer,
                                          int& length) {
  CheckSocketResult(Winsock::getsockopt(handle, level, option, static_cast<char*>(buffer), &length));
}

void TNetStackWindows::SetSocketOptionRaw(TNetStackSocketHandle handle, int level, int option, const void* buffer,
                                          int length) {
  CheckSocketResult(Winsock::setsockopt(handle, level, option, static_cast<const char*>(buffer), length));
}

std::uint16_t TNetStackWindows::HostToNetworkWord(std::uint16_t value) { return Winsock::htons(value); }
std::uint32_t TNetStackWindows::HostToNetworkLong(std::uint32_t value) { return Winsock::htonl(value); }
std::uint16_t TNetStackWindows::NetworkToHostWord(std::uint16_t value) { return Winsock::ntohs(value); }
std::uint32_t TNetStackWindows::NetworkToHostLong(std::uint32_t value) { return Winsock::ntohl(value); }

// Converts each half and swaps the halves. 0x0102030405060708 has the low half 0x05060708, which
// becomes 0x08070605, and the high half 0x01020304, which becomes 0x04030201; joined they are
// 0x0807060504030201. In little-endian memory that is 01 to 08 in order.
std::uint64_t TNetStackWindows::HostToNetworkInt64(std::uint64_t value) {
  std::uint32_t low = HostToNetworkLong(static_cast<std::uint32_t>(value));
  std::uint32_t high = HostToNetworkLong(static_cast<std::uint32_t>(value >> 32));
  return (static_cast<std::uint64_t>(low) << 32) | high;
}

// The same steps as HostToNetworkInt64, since reversing the bytes twice restores the value.
std::uint64_t TNetStackWindows::NetworkToHostInt64(std::uint64_t value) {
  std::uint32_t low = NetworkToHostLong(static_cast<std::uint32_t>(value));
  std::uint32_t high = NetworkToHostLong(static_cast<std::uint32_t>(value >> 32));
  return (static_cast<std::uint64_t>(low) << 32) | high;
}

int TNetStackWindows::LastSocketError() {
  int code = Winsock::WSAGetLastError();
  // Maps a code from outside the Winsock range to the usual one, so that comparisons and the text
  // table ("No route to host.") work. The cast is needed because the value is negative as an int.
  if (static_cast<std::uint32_t>(code) == 0xC000023Du) code = WSAEHOSTUNREACH;
  return code;
}

void TNetStackWindows::SetLastSocketError(int code) { Winsock::WSASetLastError(code); }

std::string TNetStackWindows::SocketErrorText(int code) {
  if (code == WSAHOST_NOT_FOUND) return FormatEnglish(RSSocketError, {code, "Host not found."});
  return TNetStack::SocketErrorText(code);
}

namespace {

// Frees a resolver result in every case.
struct AddrInfoHolder {
  TWsAddrInfo* info = nullptr;
  ~AddrInfoHolder() {
    if (info) Resolver::FreeAddrInfo()(info);
  }
};

}  // namespace

// Returns the first address of the requested family in the order the resolver gives them. The text
// comes from AddressToText, so IPv6 results are not shortened.
std::string TNetStackWindows::LookupHostAddress(const std::string& hostName, TNetIPVersion version) {
  int family = AddressFamilyOf(version);
  TWsAddrInfo hints{};
  hints.ai_family = family;
  // Naming one socket type keeps the resolver from listing each address once per type.
  hints.ai_socktype = WS_SOCK_STREAM;
  std::string name = hostName;
  bool ascii = true;
  // Unsigned, because with a signed char bytes from 0x80 up would be negative and pass as ASCII.
  for (unsigned char c : hostName)
    if (c >= 0x80) ascii = false;
  // Only names with non-ASCII bytes need the conversion to their ASCII form; with IDN off, the
  // bytes go to the resolver as they are.
  if (UseIDN() && !ascii) {
    std::u16string wide = EncodingOfKind(EncodingOSDefault)->DecodeToText(TNetBytes(hostName.begin(), hostName.end()));
    name = HostNameToASCII(wide);
  }
  AddrInfoHolder result;
  int r = Resolver::GetAddrInfo()(name.c_str(), nullptr, &hints, &result.info);
  if (r != 0) RaiseSocketErrorCode(MapResolverError(r));
  for (TWsAddrInfo* e = result.info; e; e = e->ai_next) {
    // The address lies at offset 4 or 8 of the socket address, as in FillAddress.
    const auto* addr = static_cast<const std::uint8_t*>(e->ai_addr);
    if (e->ai_family == WS_AF_INET && version == Net_IPv4) return AddressToText(addr + 4, Net_IPv4);
    if (e->ai_family == WS_AF_INET6 && version == Net_IPv6) return AddressToText(addr + 8, Net_IPv6);
  }
  // The lookup succeeded but held no address of the wanted family; callers see this as an unknown
  // host.
  RaiseSocketErrorCode(WSAHOST_NOT_FOUND);
}

// Works in two steps: the resolver turns the numeric text into a socket address, then a reverse
// lookup turns that into a name.
std::string TNetStackWindows::LookupHostName(const std::string& address, TNetIPVersion version) {
  int family = AddressFamilyOf(version);
  TWsAddrInfo hints{};
  // Allows only numeric input, so a host name passed by mistake fails instead of causing a forward
  // lookup.
  hints.ai_flags = WS_AI_NUMERICHOST;
  hints.ai_family = family;
  hints.ai_socktype = WS_SOCK_STREAM;
  AddrInfoHolder result;
  int r = Resolver::GetAddrInfo()(address.c_str(), nullptr, &hints, &result.info);
  if (r != 0) RaiseSocketErrorCode(MapResolverError(r));
  char host[WS_NI_MAXHOST] = {};
  // The name-required flag turns a missing name into an error; without it the numeric address
  // would come back as if it were a name.
  r = Resolver::GetNameInfo()(result.info->ai_addr, static_cast<int>(result.info->ai_addrlen), host, sizeof host,
                              nullptr, 0, WS_NI_NAMEREQD);
  if (r != 0) RaiseSocketErrorCode(MapResolverError(r));
  return host;
}

std::string TNetStackWindows::ReadHostName() {
  char name[250] = {};
  // Failure gives an empty string, not an exception.
  if (Winsock::gethostname(name, sizeof name) == WS_SOCKET_ERROR) return {};
  return std::string(name, strnlen(name, sizeof name));
}

std::uint16_t TNetStackWindows::ServicePort(const std::string& service) {
  // The services database is asked first, a number second: "http" gives 80 if registered, "8080"
  // falls through to the conversion, and "70000" raises ENetInvalidServiceName. The port in the
  // entry is in network order.
  if (TWsServEnt* se = Winsock::getservbyname(service.c_str(), nullptr))
    return NetworkToHostWord(static_cast<std::uint16_t>(se->s_port));
  int port;
  try {
    port = StrToIntTrimmed(service);
  } catch (const EConvertError&) {
    port = -1;
  }
  if (port < 0 || port > 65535) throw ENetInvalidServiceName(FormatEnglish(RSInvalidServiceName, {service}));
  return static_cast<std::uint16_t>(port);
}

void TNetStackWindows::AddPortServiceNames(std::uint16_t port, std::vector<std::string>& names) {
  TWsServEnt* se = Winsock::getservbyport(HostToNetworkWord(port), nullptr);
  // A port without a registered service raises, so PortServiceNames does not return an empty list
  // for it.
  if (se == nullptr) RaiseLastError();
  // The entry belongs to Winsock and may be overwritten by its next lookup, so the names are
  // copied out and nothing is freed.
  names.push_back(se->s_name ? se->s_name : "");
  if (se->s_aliases)
    for (char** a = se->s_aliases; *a; ++a) names.push_back(*a);
}

// Tests by opening a real socket and closing it at once; any failure to open counts as no support.
bool TNetStackWindows::ProbeIPVersion(TNetIPVersion version) {
  TNetStackSocketHandle h = OpenSocket(AddressFamilyOf(version), WS_SOCK_STREAM, false, 0);
  if (h == NetInvalidSocket) return false;
  CloseSocketHandle(h);
  return true;
}

bool TNetStackWindows::HasFamilySupport(int family) {
  std::vector<std::uint8_t> buffer;
  std::uint32_t length = 0;
  int count;
  for (;;) {
    // The first round passes no buffer and fails with WSAENOBUFS, which sets length to the bytes
    // needed; the next round has that much room. If the catalogue grows in between, the loop goes
    // round again.
    count = Winsock::WSAEnumProtocolsA(nullptr, buffer.empty() ? nullptr : reinterpret_cast<TWsProtocolInfo*>(buffer.data()),
                                       &length);
    if (count != WS_SOCKET_ERROR) break;
    // Stops when the requested length is no larger than the buffer already offered, as repeating
    // the call could then go on for ever.
    if (LastSocketError() != WSAENOBUFS || length <= buffer.size()) return false;
    buffer.assign(length, 0);
  }
  for (int i = 0; i < count; ++i) {
    TWsProtocolInfo info;
    std::memcpy(&info, buffer.data() + static_cast<size_t>(i) * sizeof info, sizeof info);
    if (info.iAddressFamily == family) return true;
  }
  return false;
}

bool TNetStackWindows::HasIPv4Support() { return HasFamilySupport(WS_AF_INET); }
bool TNetStackWindows::HasIPv6Support() { return HasFamilySupport(WS_AF_INET6); }

void TNetStackWindows::SetKeepAlive(TNetStackSocketHandle handle, bool enabled, int timeMs, int intervalMs) {
  if (!enabled) {
    // Switching off needs no timings, so the plain socket option is enough.
    TNetStack::SetKeepAlive(handle, false, timeMs, intervalMs);
    return;
  }
  // On, then the idle time before the first probe and the interval between probes, both in
  // milliseconds.
  TWsTcpKeepAlive values{1, static_cast<std::uint32_t>(timeMs), static_cast<std::uint32_t>(intervalMs)};
  std::uint32_t bytes = 0;
  Winsock::WSAIoctl(handle, WS_SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &bytes, nullptr, nullptr);
}

int TNetStackWindows::ReceiveMessage(TNetStackSocketHandle handle, TNetBytes& buffer, TNetPacketInfo& info) {
  AddressBuffer from;
  // Room for a packet-info record of up to 20 bytes (16 of IPv6 address, 4 of interface index) and
  // a small hop-limit record. The system supplies them only if the matching options were enabled
  // on the socket.
  alignas(4) char control[WsaCmsgSpace(1) + WsaCmsgSpace(20)] = {};
  TWsBuf data{static_cast<std::uint32_t>(buffer.size()), reinterpret_cast<char*>(buffer.data())};
  TWsMsg msg{};
  msg.name = from.bytes;
  msg.namelen = sizeof from.bytes;
  msg.lpBuffers = &data;
  msg.dwBufferCount = 1;
  msg.Control = TWsBuf{sizeof control, control};
  std::uint32_t received = 0;
  CheckSocketResult(Winsock::WSARecvMsg(handle, &msg, &received, nullptr, nullptr));
  // Done only after a successful receive, so a failed one leaves the caller's info unchanged.
  info.Reset();
  ReadAddress(*this, from.bytes, info.SourceIP, info.SourcePort, info.SourceIPVersion);
  // A default for when no packet-info record arrives; the loop below replaces it when one does.
  info.DestIPVersion = info.SourceIPVersion;
  for (const TWsCmsgHeader* c = WsaCmsgFirst(msg); c; c = WsaCmsgNext(msg, c)) {
    const std::uint8_t* d = WsaCmsgData(c);
    if (c->cmsg_type == WS_IP_PKTINFO) {
      // Both protocols use the same record type number, so the level decides the layout: the
      // interface index follows 16 bytes of IPv6 address or 4 bytes of IPv4 address.
      if (c->cmsg_level == WS_IPPROTO_IPV6) {
        info.DestIP = AddressToText(d, Net_IPv6);
        std::memcpy(&info.DestIF, d + 16, 4);
        info.DestIPVersion = Net_IPv6;
      } else {
        info.DestIP = AddressToText(d, Net_IPv4);
        std::memcpy(&info.DestIF, d + 4, 4);
        info.DestIPVersion = Net_IPv4;
      }
    } else if (c->cmsg_type == WS_IPV6_HOPLIMIT) {
      // Hop limits do not exceed 255, so the first byte of the little-endian value holds all of
      // it.
      info.TTL = d[0];
    }
  }
  return static_cast<int>(received);
}

// Computes the checksum and writes it at the offset. For IPv4 the sum covers just the packet as
// passed, including the two checksum bytes, which the caller must have set to zero; port and
// destIP play no part. For IPv6 it also covers a pseudo-header with both addresses.
void TNetStackWindows::StoreChecksum(TNetStackSocketHandle handle, TNetBytes& bytes, TNetIPVersion version,
                                     std::uint16_t port, const std::string& destIP, int offset) {
  // Both checksum bytes must lie inside the packet: with 8 bytes, the highest offset is 6.
  QV_ASSERT(offset >= 0 && static_cast<size_t>(offset) + 2 <= bytes.size(), "Checksum offset outside the packet");
  std::uint16_t sum;
  if (version == Net_IPv4) {
    sum = ComputeChecksum(bytes);
  } else {
    AddressBuffer dest, local;
    FillAddress(*this, dest, destIP, port, Net_IPv6, true);
    std::uint32_t got = 0;
    // The source address is part of the IPv6 sum, so the system is asked which local address it
    // would use to reach the destination.
    CheckSocketResult(Winsock::WSAIoctl(handle, WS_SIO_ROUTING_INTERFACE_QUERY, dest.bytes, dest.length, local.bytes,
                                        sizeof local.bytes, &got, nullptr, nullptr));
    // 40 bytes of pseudo-header come before the packet: source address at 0, destination at 16,
    // length at 32, three zero bytes, and the next-header number at 39, where 58 means ICMPv6.
    TNetBytes pseudo(40 + bytes.size(), 0);
    std::memcpy(pseudo.data(), local.bytes + 8, 16);
    std::memcpy(pseudo.data() + 16, dest.bytes + 8, 16);
    std::uint32_t length = HostToNetworkLong(static_cast<std::uint32_t>(bytes.size()));
    std::memcpy(pseudo.data() + 32, &length, 4);
    pseudo[39] = 58;
    std::memcpy(pseudo.data() + 40, bytes.data(), bytes.size());
    // The checksum field counts as zero in its own calculation. Only the copy is cleared here; the
    // packet gets its new value below.
    pseudo[40 + offset] = 0;
    pseudo[40 + offset + 1] = 0;
    sum = ComputeChecksum(pseudo);
  }
  // Low byte first, matching the way ComputeChecksum reads its words: 0xFFFD is stored as FD FF.
  bytes[offset] = static_cast<std::uint8_t>(sum & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>(sum >> 8);
}

// Appends to the list without clearing it, so a caller that wants a fresh result must call Clear
// first.
void TNetStackWindows::ListLocalAddresses(TNetStackLocalAddressList& list) {
  std::vector<TWsInterfaceAddress> entries(64);
  int n;
  for (;;) {
    n = WsListInterfaceAddresses(entries.data(), static_cast<int>(entries.size()));
    if (n < 0) {
      int code = LastSocketError();
      throw EOSError(code, FormatEnglish("System Error.  Code: %d.\r\n%s", {code, SystemErrorMessage(code)}));
    }
    // A count above the buffer's size means the buffer was too small: with 70 addresses the first
    // round returns 70, the buffer grows from 64 to 70, and the call is repeated until everything
    // fits.
    if (n <= static_cast<int>(entries.size())) break;
    entries.resize(static_cast<size_t>(n));
  }
  list.BeginUpdate();
  try {
    for (int i = 0; i < n; ++i) {
      const TWsInterfaceAddress& e = entries[static_cast<size_t>(i)];
      if (e.Loopback || !e.Up || !e.Preferred) continue;
      TNetStackLocalAddress* item;
      if (e.Family == WS_AF_INET) {
        std::string mask;
        if (e.PrefixLength >= 0 && e.PrefixLength <= 32) {
          std::uint32_t m = e.PrefixLength == 0 ? 0 : 0xFFFFFFFFu << (32 - e.PrefixLength);
          mask = UInt32ToIPv4Text(m);
        }
        // The new item is owned by the list it is given, so it must not be deleted here.
        item = new TNetStackLocalAddressIPv4(&list, mask, AddressToText(e.Address, Net_IPv4));
      } else {
        item = new TNetStackLocalAddressIPv6(&list, AddressToText(e.Address, Net_IPv6));
      }
      item->SetInterfaceIndex(e.InterfaceIndex);
      item->SetInterfaceName(e.InterfaceName);
      item->SetDescription(e.InterfaceName);
      item->SetFriendlyName(e.InterfaceName);
    }
  } catch (...) {
    // Keeps the update count balanced when an entry throws; the items added so far stay in the
    // list.
    list.EndUpdate();
    throw;
  }
  list.EndUpdate();
}

// ---- whole files ----

std::int64_t SendWholeFile(TNetStackSocketHandle handle, const std::string& fileName) {
  std::unique_ptr<TFileStream> file;
  try {
    // Denying writers keeps the file from changing while it is sent, so the size returned at the
    // end matches what was transmitted.
    file = std::make_unique<TFileStream>(fileName, fmOpenRead | fmShareDenyWrite);
  } catch (const EStreamError&) {
    // A file that cannot be opened gives 0, as do a failed transmission and an empty file, so 0
    // alone does not tell the caller which it was.
    return 0;
  }
  // The two zero lengths ask for the whole file, in blocks of the system's default size.
  if (!Winsock::TransmitFile(handle, file->Handle(), 0, 0, nullptr, nullptr, 0)) return 0;
  return file->Size();
}
