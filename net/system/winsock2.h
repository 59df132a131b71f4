// The Winsock 2 binding of the internet library. The socket functions are not linked at build
// time: StartWinsock loads the socket library (platform/os/sockets/bsd_sockets.h stands in for WS2_32.DLL)
// and starts it with version 2.2, and every function below is an entry point that binds itself
// to the library's function on its first call. A missing library or function becomes an
// ENetWinsockStubError at the moment it is needed, naming the library or the function; a
// failed binding is tried again on the next call. Once bound, an entry point stays bound for
// the life of the process.
#pragma once

#include "net/system/exceptions.h"
#include "platform/os/sockets/bsd_sockets.h"

#include <array>
#include <atomic>
#include <cstdint>

enum class TWinsockLibrary { WS2_32, MSWSOCK };

// The bound address of a function, looked up by export name; raises ENetWinsockStubError
// (10093 while the library is not loaded, 10022 when it lacks the function).
TWsProc BindWinsockFunction(const char* name, TWinsockLibrary library);
// The bound address of an extension function of the socket's provider (WSAIoctl with
// SIO_GET_EXTENSION_FUNCTION_POINTER); raises ENetWinsockStubError with WSAGetLastError.
TWsProc BindWinsockExtension(TWsSocket socket, const TWsGuid& guid, const char* name);

template <typename Fn>
class TWinsockEntry;

// An entry point of an exported function.
template <typename R, typename... A>
class TWinsockEntry<R (*)(A...)> {
public:
  using Fn = R (*)(A...);
  constexpr TWinsockEntry(const char* exportName, TWinsockLibrary library = TWinsockLibrary::WS2_32)
      : name_(exportName), library_(library) {}
  TWinsockEntry(const TWinsockEntry&) = delete;
  TWinsockEntry& operator=(const TWinsockEntry&) = delete;

  R operator()(A... args) const {
    Fn f = fn_.load(std::memory_order_acquire);
    if (f == nullptr) {
      f = reinterpret_cast<Fn>(BindWinsockFunction(name_, library_));
      fn_.store(f, std::memory_order_release);
    }
    return f(args...);
  }
  bool IsBound() const { return fn_.load() != nullptr; }
  const char* Name() const { return name_; }

private:
  const char* name_;
  TWinsockLibrary library_;
  mutable std::atomic<Fn> fn_{nullptr};
};

template <typename Fn>
class TWinsockExtensionEntry;

// An entry point of an extension function, bound through the socket the call passes.
template <typename R, typename... A>
class TWinsockExtensionEntry<R (*)(TWsSocket, A...)> {
public:
  using Fn = R (*)(TWsSocket, A...);
  constexpr TWinsockExtensionEntry(const char* name, const TWsGuid& guid) : name_(name), guid_(guid) {}
  TWinsockExtensionEntry(const TWinsockExtensionEntry&) = delete;
  TWinsockExtensionEntry& operator=(const TWinsockExtensionEntry&) = delete;

  R operator()(TWsSocket s, A... args) const {
    Fn f = fn_.load(std::memory_order_acquire);
    if (f == nullptr) {
      f = reinterpret_cast<Fn>(BindWinsockExtension(s, guid_, name_));
      fn_.store(f, std::memory_order_release);
    }
    return f(s, args...);
  }
  bool IsBound() const { return fn_.load() != nullptr; }

private:
  const char* name_;
  TWsGuid guid_;
  mutable std::atomic<Fn> fn_{nullptr};
};

// The entry points, named as the functions they bind.
namespace Winsock {
extern TWinsockEntry<WsFn::WSAStartup> WSAStartup;
extern TWinsockEntry<WsFn::WSACleanup> WSACleanup;
extern TWinsockEntry<WsFn::WSAGetLastError> WSAGetLastError;
extern TWinsockEntry<WsFn::WSASetLastError> WSASetLastError;
extern TWinsockEntry<WsFn::socket> socket;
extern TWinsockEntry<WsFn::WSASocketA> WSASocketA;
extern TWinsockEntry<WsFn::WSASocketA> WSASocket;  // bound to the ANSI function
extern TWinsockEntry<WsFn::closesocket> closesocket;
extern TWinsockEntry<WsFn::shutdown> shutdown;
extern TWinsockEntry<WsFn::bind> bind;
extern TWinsockEntry<WsFn::listen> listen;
extern TWinsockEntry<WsFn::accept> accept;
extern TWinsockEntry<WsFn::connect> connect;
extern TWinsockEntry<WsFn::recv> recv;
extern TWinsockEntry<WsFn::send> send;
extern TWinsockEntry<WsFn::recvfrom> recvfrom;
extern TWinsockEntry<WsFn::sendto> sendto;
extern TWinsockEntry<WsFn::ioctlsocket> ioctlsocket;
extern TWinsockEntry<WsFn::getsockopt> getsockopt;
extern TWinsockEntry<WsFn::setsockopt> setsockopt;
extern TWinsockEntry<WsFn::getpeername> getpeername;
extern TWinsockEntry<WsFn::getsockname> getsockname;
extern TWinsockEntry<WsFn::gethostname> gethostname;
extern TWinsockEntry<WsFn::getservbyname> getservbyname;
extern TWinsockEntry<WsFn::getservbyport> getservbyport;
extern TWinsockEntry<WsFn::gethostbyname> gethostbyname;
extern TWinsockEntry<WsFn::gethostbyaddr> gethostbyaddr;
extern TWinsockEntry<WsFn::inet_addr> inet_addr;
extern TWinsockEntry<WsFn::htons> htons;
extern TWinsockEntry<WsFn::ntohs> ntohs;
extern TWinsockEntry<WsFn::htonl> htonl;
extern TWinsockEntry<WsFn::ntohl> ntohl;
extern TWinsockEntry<WsFn::select> select;
extern TWinsockEntry<WsFn::WSAFDIsSet> WSAFDIsSet;  // "__WSAFDIsSet"
extern TWinsockEntry<WsFn::WSAIoctl> WSAIoctl;
extern TWinsockEntry<WsFn::WSAEnumProtocolsA> WSAEnumProtocolsA;
extern TWinsockEntry<WsFn::WSAEnumProtocolsA> WSAEnumProtocols;  // bound to the ANSI function
extern TWinsockEntry<WsFn::WSARecvEx> WSARecvEx;                  // from MSWSOCK
extern TWinsockExtensionEntry<WsFn::WSARecvMsg> WSARecvMsg;
extern TWinsockExtensionEntry<WsFn::TransmitFile> TransmitFile;
}  // namespace Winsock

// Loads and starts the socket library (version 2.2); nothing when it is loaded. Raises
// ENetWinsockStubError "Error on loading Winsock2 library (WS2_32.DLL)" with the code.
void StartWinsock();
// Loads MSWSOCK.DLL when it is not loaded; raises as StartWinsock does.
void LoadMSWSockLibrary();
// Frees MSWSOCK.DLL, then cleans up and frees the socket library; the entry points stay bound.
void StopWinsock();
bool IsWinsockLoaded();
const TWsModule* WinsockLibraryHandle();

// Membership of a socket in a set, through the bound "__WSAFDIsSet".
bool NetFDIsSet(TWsSocket socket, TWsFdSet& set);

// Control messages of WSARecvMsg: a 12-byte header (length, level, type), then the data, each
// message aligned to 4 bytes.
struct TWsCmsgHeader {
  std::uint32_t cmsg_len;
  std::int32_t cmsg_level;
  std::int32_t cmsg_type;
};
inline constexpr std::uint32_t WsaCmsgAlign(std::uint32_t length) { return (length + 3) & ~3u; }
inline constexpr std::uint32_t WsaCmsgDataOffset() { return WsaCmsgAlign(sizeof(TWsCmsgHeader)); }
inline constexpr std::uint32_t WsaCmsgSpace(std::uint32_t dataLength) {
  return WsaCmsgAlign(WsaCmsgAlign(dataLength) + WsaCmsgAlign(sizeof(TWsCmsgHeader)));
}
// The first control message, or nullptr when the buffer cannot hold a header.
const TWsCmsgHeader* WsaCmsgFirst(const TWsMsg& msg);
// The message after the given one, or nullptr when its header would pass the buffer's end.
const TWsCmsgHeader* WsaCmsgNext(const TWsMsg& msg, const TWsCmsgHeader* current);
inline const std::uint8_t* WsaCmsgData(const TWsCmsgHeader* c) {
  return reinterpret_cast<const std::uint8_t*>(c) + WsaCmsgDataOffset();
}

// Well-known addresses, in network byte order.
using TNetIn4Bytes = std::array<std::uint8_t, 4>;
using TNetIn6Bytes = std::array<std::uint8_t, 16>;
inline constexpr TNetIn4Bytes NetIn4AddrAny{0, 0, 0, 0};
inline constexpr TNetIn4Bytes NetIn4AddrUnspecified{0, 0, 0, 0};
inline constexpr TNetIn4Bytes NetIn4AddrLoopback{127, 0, 0, 1};
inline constexpr TNetIn4Bytes NetIn4AddrBroadcast{255, 255, 255, 255};
inline constexpr TNetIn4Bytes NetIn4AddrAllNodesOnLink{224, 0, 0, 1};
inline constexpr TNetIn4Bytes NetIn4AddrAllRoutersOnLink{224, 0, 0, 2};
inline constexpr TNetIn4Bytes NetIn4AddrAllIgmpv3RoutersOnLink{224, 0, 0, 22};
inline constexpr TNetIn4Bytes NetIn4AddrAllTeredoNodesOnLink{224, 0, 0, 253};
inline constexpr TNetIn4Bytes NetIn4AddrLinkLocalPrefix{169, 254, 0, 0};
inline constexpr TNetIn4Bytes NetIn4AddrMulticastPrefix{224, 0, 0, 0};
inline constexpr TNetIn6Bytes NetIn6AddrAny{};
inline constexpr TNetIn6Bytes NetIn6AddrLoopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
inline constexpr TNetIn6Bytes NetIn6AddrAllNodesOnNode{0xFF, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
inline constexpr TNetIn6Bytes NetIn6AddrAllNodesOnLink{0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
inline constexpr TNetIn6Bytes NetIn6AddrAllRoutersOnLink{0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
inline constexpr TNetIn6Bytes NetIn6AddrSolicitedNodeMulticastPrefix{0xFF, 0x02, 0, 0, 0, 0, 0, 0,
                                                                     0,    0,    0, 1, 0xFF, 0, 0, 0};
inline constexpr TNetIn6Bytes NetIn6AddrV4MappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0};
inline constexpr TNetIn6Bytes NetIn6Addr6To4Prefix{0x20, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr TNetIn6Bytes NetIn6AddrTeredoPrefix{0x20, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
