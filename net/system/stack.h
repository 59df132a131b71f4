// The socket stack: the one place of the internet library that talks to the system's sockets.
// One process-wide object (GStackInstance, made by TNetStack::IncUsage) wraps the bound Winsock
// functions: it creates, binds, listens, accepts, connects, sends, receives and closes
// sockets, turns socket addresses into text and back, resolves host names, reads and sets
// options, and raises failures as ENetSocketError with the text "Socket Error # %d\r\n%s"
// (the Winsock code and its text).
//
// Socket handles are integers; NetInvalidSocket (-1) is no socket.
#pragma once

#include "net/system/encodings.h"
#include "net/system/exceptions.h"
#include "net/system/netbase.h"
#include "net/system/routines.h"
#include "platform/os/sockets/bsd_sockets.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

enum TNetIPVersion { Net_IPv4 = 0, Net_IPv6 = 1 };

using TNetStackSocketHandle = TWsSocket;
inline constexpr TNetStackSocketHandle NetInvalidSocket = WS_INVALID_SOCKET;

// The address family of an IP version (2 or 23); raises ENetIPVersionUnsupported for others.
int AddressFamilyOf(TNetIPVersion version);
[[noreturn]] void RaiseIPVersionUnsupported();

// What ReceiveMessage learned about a datagram.
struct TNetPacketInfo {
  std::string SourceIP;
  std::uint16_t SourcePort = 0;
  TNetIPVersion SourceIPVersion = Net_IPv4;
  std::string DestIP;
  std::uint32_t DestIF = 0;
  TNetIPVersion DestIPVersion = Net_IPv4;
  std::uint8_t TTL = 0;
  void Reset() { *this = TNetPacketInfo(); }
};

class TNetSocketList;
class TNetStackLocalAddressList;

class TNetStack {
public:
  TNetStack() = default;
  TNetStack(const TNetStack&) = delete;
  TNetStack& operator=(const TNetStack&) = delete;
  virtual ~TNetStack() = default;

  // Life of the process-wide object: every holder (component, byte buffer) takes one usage
  // and gives it back; the object is made with the first and freed with the last.
  static void IncUsage();
  static void DecUsage();

  // ---- sockets ----
  virtual TNetStackSocketHandle CreateSocketHandle(int socketType, int protocol = 0,
                                                   TNetIPVersion version = Net_IPv4, bool overlapped = false) = 0;
  // Binds to the address (empty: any) and port.
  virtual void BindSocket(TNetStackSocketHandle handle, const std::string& ip, std::uint16_t port,
                          TNetIPVersion version = Net_IPv4) = 0;
  virtual void ListenSocket(TNetStackSocketHandle handle, int backlog) = 0;
  // The accepted socket with the peer's address, or NetInvalidSocket when accept failed
  // (nothing is raised then; the listener decides).
  virtual TNetStackSocketHandle AcceptConnection(TNetStackSocketHandle handle, std::string& peerIP,
                                                 std::uint16_t& peerPort, TNetIPVersion& peerVersion) = 0;
  TNetStackSocketHandle AcceptConnection(TNetStackSocketHandle handle, std::string& peerIP, std::uint16_t& peerPort);
  virtual void ConnectSocket(TNetStackSocketHandle handle, const std::string& ip, std::uint16_t port,
                             TNetIPVersion version = Net_IPv4) = 0;
  // Shuts down sending, then closes; the close result, nothing raised.
  virtual int DisconnectSocket(TNetStackSocketHandle handle) = 0;
  virtual int SocketIOControl(TNetStackSocketHandle handle, std::uint32_t command, std::uint32_t& argument) = 0;

  // ---- addresses and names ----
  virtual void GetPeerAddress(TNetStackSocketHandle handle, std::string& ip, std::uint16_t& port,
                              TNetIPVersion& version) = 0;
  void GetPeerAddress(TNetStackSocketHandle handle, std::string& ip, std::uint16_t& port);
  virtual void GetSocketAddress(TNetStackSocketHandle handle, std::string& ip, std::uint16_t& port,
                                TNetIPVersion& version) = 0;
  void GetSocketAddress(TNetStackSocketHandle handle, std::string& ip, std::uint16_t& port);
  virtual std::string LookupHostAddress(const std::string& hostName, TNetIPVersion version) = 0;
  virtual std::string LookupHostName(const std::string& address, TNetIPVersion version) = 0;
  virtual std::string ReadHostName() = 0;
  // "localhost", an address text, or a name resolved for the version.
  std::string ResolveHostAddress(const std::string& host, TNetIPVersion version = Net_IPv4);
  // Address bytes (network order: 4 for IPv4, 16 for IPv6) as text: "192.168.0.10",
  // "FE80:0:0:0:0:0:0:1" (no shortening).
  std::string AddressToText(const std::uint8_t* address, TNetIPVersion version);
  // The address bytes of an address text; raises on a malformed one.
  TNetBytes TextToAddress(const std::string& text, TNetIPVersion version);
  // Four dot-separated numbers 0..255 and nothing else (blanks around them allowed).
  static bool IsIPv4Text(const std::string& text);

  // ---- byte order ----
  virtual std::uint16_t HostToNetworkWord(std::uint16_t value) = 0;
  virtual std::uint32_t HostToNetworkLong(std::uint32_t value) = 0;
  virtual std::uint64_t HostToNetworkInt64(std::uint64_t value) = 0;
  virtual void HostToNetworkIPv6(TNetIPv6Address& address);
  virtual std::uint16_t NetworkToHostWord(std::uint16_t value) = 0;
  virtual std::uint32_t NetworkToHostLong(std::uint32_t value) = 0;
  virtual std::uint64_t NetworkToHostInt64(std::uint64_t value) = 0;
  virtual void NetworkToHostIPv6(TNetIPv6Address& address);

  // ---- errors ----
  virtual int LastSocketError() = 0;
  virtual void SetLastSocketError(int code) = 0;
  // "Socket Error # <code>\r\n<text>"; empty text for codes without one.
  virtual std::string SocketErrorText(int code);
  // ENetNotASocket for 10038, ENetSocketError for every other code.
  [[noreturn]] void RaiseSocketErrorCode(int code);
  [[noreturn]] void RaiseLastError();
  // Raises the last error when the result is -1, else returns it.
  int CheckSocketResult(int result);
  // As CheckSocketResult, but returns the last error code instead of raising when it is one
  // of the given codes.
  int CheckSocketResultExcept(int result, std::initializer_list<int> codes);

  // ---- options and data ----
  virtual int GetSocketOptionValue(TNetStackSocketHandle handle, int level, int option) = 0;
  virtual void SetSocketOptionValue(TNetStackSocketHandle handle, int level, int option, int value) = 0;
  // Receives into the whole array (its length is the maximum); 0 when the peer closed.
  virtual int ReceiveBytes(TNetStackSocketHandle handle, TNetBytes& buffer) = 0;
  // Sends count bytes (below 0: all) from the offset; the number sent.
  virtual int SendBytes(TNetStackSocketHandle handle, const TNetBytes& buffer, int count = -1, int offset = 0) = 0;
  virtual int ReceiveBytesFrom(TNetStackSocketHandle handle, TNetBytes& buffer, std::string& ip, std::uint16_t& port,
                               TNetIPVersion& version) = 0;
  virtual int SendBytesTo(TNetStackSocketHandle handle, const TNetBytes& buffer, int offset, int count,
                          const std::string& ip, std::uint16_t port, TNetIPVersion version = Net_IPv4) = 0;
  virtual int ReceiveMessage(TNetStackSocketHandle handle, TNetBytes& buffer, TNetPacketInfo& info) = 0;

  // ---- capabilities and extras ----
  virtual bool HasIPv4Support() = 0;
  virtual bool HasIPv6Support() = 0;
  virtual void SetKeepAlive(TNetStackSocketHandle handle, bool enabled, int timeMs, int intervalMs);
  virtual void SetMulticastHops(TNetStackSocketHandle handle, int value, TNetIPVersion version) = 0;
  virtual void SetMulticastLoopback(TNetStackSocketHandle handle, bool value, TNetIPVersion version) = 0;
  virtual void JoinMulticastGroup(TNetStackSocketHandle handle, const std::string& group, TNetIPVersion version,
                                  const std::string& localIP = "") = 0;
  virtual void LeaveMulticastGroup(TNetStackSocketHandle handle, const std::string& group, TNetIPVersion version,
                                   const std::string& localIP = "") = 0;
  // The Internet checksum of the bytes.
  virtual std::uint16_t ComputeChecksum(const TNetBytes& bytes);
  virtual void StoreChecksum(TNetStackSocketHandle handle, TNetBytes& bytes, TNetIPVersion version,
                             std::uint16_t port, const std::string& destIP, int offset) = 0;
  // Fills the list with the machine's IPv4 and IPv6 addresses (loopback excluded).
  virtual void ListLocalAddresses(TNetStackLocalAddressList& list) = 0;

  // A new socket list of the configured class.
  static TNetSocketList* NewSocketList();
};

class TNetStackBSDBase : public TNetStack {
public:
  TNetStackSocketHandle CreateSocketHandle(int socketType, int protocol = 0, TNetIPVersion version = Net_IPv4,
                                           bool overlapped = false) override;
  int GetSocketOptionValue(TNetStackSocketHandle handle, int level, int option) override;
  void SetSocketOptionValue(TNetStackSocketHandle handle, int level, int option, int value) override;
  int ReceiveBytes(TNetStackSocketHandle handle, TNetBytes& buffer) override;
  int SendBytes(TNetStackSocketHandle handle, const TNetBytes& buffer, int count = -1, int offset = 0) override;
  int ReceiveBytesFrom(TNetStackSocketHandle handle, TNetBytes& buffer, std::string& ip, std::uint16_t& port,
                       TNetIPVersion& version) override;
  int SendBytesTo(TNetStackSocketHandle handle, const TNetBytes& buffer, int offset, int count, const std::string& ip,
                  std::uint16_t port, TNetIPVersion version = Net_IPv4) override;
  void SetMulticastHops(TNetStackSocketHandle handle, int value, TNetIPVersion version) override;
  void SetMulticastLoopback(TNetStackSocketHandle handle, bool value, TNetIPVersion version) override;
  void JoinMulticastGroup(TNetStackSocketHandle handle, const std::string& group, TNetIPVersion version,
                          const std::string& localIP = "") override;
  void LeaveMulticastGroup(TNetStackSocketHandle handle, const std::string& group, TNetIPVersion version,
                           const std::string& localIP = "") override;

  // The port of a service name ("ftp") or number text; raises ENetInvalidServiceName
  // "%s is not a valid service." otherwise.
  virtual std::uint16_t ServicePort(const std::string& service) = 0;
  // The service name of a port and its aliases.
  virtual std::vector<std::string> PortServiceNames(std::uint16_t port);
  virtual void AddPortServiceNames(std::uint16_t port, std::vector<std::string>& names) = 0;

  virtual int CloseSocketHandle(TNetStackSocketHandle handle) = 0;
  virtual int RecvRaw(TNetStackSocketHandle handle, void* buffer, int length, int flags) = 0;
  virtual int SendRaw(TNetStackSocketHandle handle, const void* buffer, int length, int flags) = 0;
  virtual int ShutdownSocket(TNetStackSocketHandle handle, int how) = 0;
  virtual void GetSocketOptionRaw(TNetStackSocketHandle handle, int level, int option, void* buffer, int& length) = 0;
  virtual void SetSocketOptionRaw(TNetStackSocketHandle handle, int level, int option, const void* buffer,
                                  int length) = 0;
  // Whether a stream socket of the version can be made.
  virtual bool ProbeIPVersion(TNetIPVersion version) = 0;
  virtual int RecvFromRaw(TNetStackSocketHandle handle, void* buffer, int length, int flags, std::string& ip,
                          std::uint16_t& port, TNetIPVersion& version) = 0;
  virtual void SendToRaw(TNetStackSocketHandle handle, const void* buffer, int length, int flags,
                         const std::string& ip, std::uint16_t port, TNetIPVersion version) = 0;
  virtual TNetStackSocketHandle OpenSocket(int family, int socketType, bool overlapped, int protocol) = 0;
  virtual void SetBlockingMode(TNetStackSocketHandle handle, bool blocking) = 0;
  virtual bool IsWouldBlock(int code) = 0;

protected:
  void SetMembershipOption(TNetStackSocketHandle handle, const std::string& group, const std::string& localIP,
                           int option, TNetIPVersion version);
};

// The stack over the bound Winsock functions.
class TNetStackWindows : public TNetStackBSDBase {
public:
  // Starts the socket library, name resolution and IDN support on the first stack of the
  // process; a failure raises ENetStackInitializationFailed with the message of the cause.
  TNetStackWindows();

  TNetStackSocketHandle AcceptConnection(TNetStackSocketHandle handle, std::string& peerIP, std::uint16_t& peerPort,
                                         TNetIPVersion& peerVersion) override;
  using TNetStack::AcceptConnection;
  void BindSocket(TNetStackSocketHandle handle, const std::string& ip, std::uint16_t port,
                  TNetIPVersion version = Net_IPv4) override;
  void ListenSocket(TNetStackSocketHandle handle, int backlog) override;
  void ConnectSocket(TNetStackSocketHandle handle, const std::string& ip, std::uint16_t port,
                     TNetIPVersion version = Net_IPv4) override;
  int DisconnectSocket(TNetStackSocketHandle handle) override;
  int SocketIOControl(TNetStackSocketHandle handle, std::uint32_t command, std::uint32_t& argument) override;
  void GetPeerAddress(TNetStackSocketHandle handle, std::string& ip, std::uint16_t& port,
                      TNetIPVersion& version) override;
  using TNetStack::GetPeerAddress;
  void GetSocketAddress(TNetStackSocketHandle handle, std::string& ip, std::uint16_t& port,
                        TNetIPVersion& version) override;
  using TNetStack::GetSocketAddress;
  std::string LookupHostAddress(const std::string& hostName, TNetIPVersion version) override;
  std::string LookupHostName(const std::string& address, TNetIPVersion version) override;
  std::string ReadHostName() override;
  std::uint16_t HostToNetworkWord(std::uint16_t value) override;
  std::uint32_t HostToNetworkLong(std::uint32_t value) override;
  std::uint64_t HostToNetworkInt64(std::uint64_t value) override;
  std::uint16_t NetworkToHostWord(std::uint16_t value) override;
  std::uint32_t NetworkToHostLong(std::uint32_t value) override;
  std::uint64_t NetworkToHostInt64(std::uint64_t value) override;
  int LastSocketError() override;
  void SetLastSocketError(int code) override;
  std::string SocketErrorText(int code) override;
  int ReceiveMessage(TNetStackSocketHandle handle, TNetBytes& buffer, TNetPacketInfo& info) override;
  bool HasIPv4Support() override;
  bool HasIPv6Support() override;
  void SetKeepAlive(TNetStackSocketHandle handle, bool enabled, int timeMs, int intervalMs) override;
  void StoreChecksum(TNetStackSocketHandle handle, TNetBytes& bytes, TNetIPVersion version, std::uint16_t port,
                     const std::string& destIP, int offset) override;
  void ListLocalAddresses(TNetStackLocalAddressList& list) override;

  std::uint16_t ServicePort(const std::string& service) override;
  void AddPortServiceNames(std::uint16_t port, std::vector<std::string>& names) override;
  int CloseSocketHandle(TNetStackSocketHandle handle) override;
  int RecvRaw(TNetStackSocketHandle handle, void* buffer, int length, int flags) override;
  int SendRaw(TNetStackSocketHandle handle, const void* buffer, int length, int flags) override;
  int ShutdownSocket(TNetStackSocketHandle handle, int how) override;
  void GetSocketOptionRaw(TNetStackSocketHandle handle, int level, int option, void* buffer, int& length) override;
  void SetSocketOptionRaw(TNetStackSocketHandle handle, int level, int option, const void* buffer,
                          int length) override;
  bool ProbeIPVersion(TNetIPVersion version) override;
  int RecvFromRaw(TNetStackSocketHandle handle, void* buffer, int length, int flags, std::string& ip,
                  std::uint16_t& port, TNetIPVersion& version) override;
  void SendToRaw(TNetStackSocketHandle handle, const void* buffer, int length, int flags, const std::string& ip,
                 std::uint16_t port, TNetIPVersion version) override;
  TNetStackSocketHandle OpenSocket(int family, int socketType, bool overlapped, int protocol) override;
  void SetBlockingMode(TNetStackSocketHandle handle, bool blocking) override;
  bool IsWouldBlock(int code) override;

private:
  bool HasFamilySupport(int family);
};

// ---- process-wide state ----

using TNetStackFactory = TNetStack* (*)();

// The one stack object; nullptr until the first TNetStack::IncUsage.
extern TNetStack* GStackInstance;
extern int GStackUsageCount;
// Makes the stack object; TNetStackWindows when the library starts.
extern TNetStackFactory GStackClassToCreate;
// Guards the three above.
extern TNetCriticalSection* GStackCriticalSection;

// Sends a whole file over a socket; the number of bytes sent (0 when the file cannot be opened
// or the send fails).
using TNetWholeFileSender = std::int64_t (*)(TNetStackSocketHandle handle, const std::string& fileName);
extern TNetWholeFileSender GWholeFileSender;
std::int64_t SendWholeFile(TNetStackSocketHandle handle, const std::string& fileName);

// Holds one usage of the stack for its lifetime.
class TNetStackUsage {
public:
  TNetStackUsage() { TNetStack::IncUsage(); }
  ~TNetStackUsage() { TNetStack::DecUsage(); }
  TNetStackUsage(const TNetStackUsage&) = delete;
  TNetStackUsage& operator=(const TNetStackUsage&) = delete;
  TNetStack* operator->() const { return GStackInstance; }
  TNetStack& operator*() const { return *GStackInstance; }
};
