// Transparent proxies: a socket I/O handler with an enabled proxy connects to the proxy and lets
// it negotiate, over that connection, the connection to the real target, a port bound on the
// proxy that waits for one incoming connection (the single-connection listener uses it), or a
// UDP relay. TNetSocksInfo speaks SOCKS 4, 4A and 5 (RFC 1928, with user name and password
// after RFC 1929); its default version svNoSocks is not enabled, so a handler with it connects
// directly.
//
// Multi-byte numbers on the wire are big-endian; host names go out as 8-bit text.
#pragma once

#include "net/core/exceptions.h"
#include "net/system/netbase.h"
#include "net/system/routines.h"
#include "net/system/stack.h"
#include "platform/base/component.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TNetIOHandler;
class TNetIOHandlerSocket;
class TNetIOHandlerStack;
class TNetSocketHandle;

#define QV_SOCKS_EXCEPTION(Name, Parent) \
  class Name : public Parent {           \
  public:                                \
    using Parent::Parent;                \
  }

QV_SOCKS_EXCEPTION(ENetSocksError, ENetException);
QV_SOCKS_EXCEPTION(ENetSocksRequestFailed, ENetSocksError);           // "Request rejected or failed."
QV_SOCKS_EXCEPTION(ENetSocksRequestServerFailed, ENetSocksError);     // "... cannot connect."
QV_SOCKS_EXCEPTION(ENetSocksRequestIdentFailed, ENetSocksError);      // "... different user-ids."
QV_SOCKS_EXCEPTION(ENetSocksUnknownError, ENetSocksError);            // "Unknown socks error."
QV_SOCKS_EXCEPTION(ENetSocksServerRespondError, ENetSocksError);      // "Socks server did not respond."
QV_SOCKS_EXCEPTION(ENetSocksAuthMethodError, ENetSocksError);         // "Invalid socks authentication method."
QV_SOCKS_EXCEPTION(ENetSocksAuthError, ENetSocksError);               // "Authentication error to socks server."
QV_SOCKS_EXCEPTION(ENetSocksServerGeneralError, ENetSocksError);      // "General SOCKS server failure."
QV_SOCKS_EXCEPTION(ENetSocksServerPermissionError, ENetSocksError);   // "Connection not allowed by ruleset."
QV_SOCKS_EXCEPTION(ENetSocksServerNetUnreachableError, ENetSocksError);   // "Network unreachable."
QV_SOCKS_EXCEPTION(ENetSocksServerHostUnreachableError, ENetSocksError);  // "Host unreachable."
QV_SOCKS_EXCEPTION(ENetSocksServerConnectionRefusedError, ENetSocksError);  // "Connection refused."
QV_SOCKS_EXCEPTION(ENetSocksServerTTLExpiredError, ENetSocksError);   // "TTL expired."
QV_SOCKS_EXCEPTION(ENetSocksServerCommandError, ENetSocksError);      // "Command not supported."
QV_SOCKS_EXCEPTION(ENetSocksServerAddressError, ENetSocksError);      // "Address type not supported."
QV_SOCKS_EXCEPTION(ENetSocksUDPNotSupportedBySOCKSVersion, ENetException);
QV_SOCKS_EXCEPTION(ENetTransparentProxyCantBind, ENetException);      // "Transparent proxy cannot bind."
QV_SOCKS_EXCEPTION(ENetTransparentProxyUDPNotSupported, ENetException);  // "UDP Not supported by this proxy."
QV_SOCKS_EXCEPTION(ENetTransparentProxyCircularLink, ENetException);  // "%s: Circular links are not allowed"

#undef QV_SOCKS_EXCEPTION

// An IPv4 or IPv6 address value for SOCKS 5 messages.
class TNetIPAddress {
public:
  std::uint32_t IPv4Value = 0;
  TNetIPv6Address IPv6Words{};
  TNetIPVersion AddrType = Net_IPv4;

  // An address for an IPv6 or else an IPv4 literal; null for any other text.
  static std::unique_ptr<TNetIPAddress> MakeAddressObject(const std::string& text);
  // 16 bytes (IPv6, each word big-endian) or 4 bytes (IPv4), in network order.
  TNetBytes GetHToNBytes() const;
};

// What a SOCKS server answered: the reply code and the bound address and port.
struct TNetSocksReply {
  int Code = 0;
  int AddressType = 1;  // SOCKS 5: 1 IPv4, 3 host name, 4 IPv6
  std::string Address;
  std::uint16_t Port = 0;
  TNetIPVersion IPVersion = Net_IPv4;
};

// Reads exactly count bytes (replacing the buffer's contents) or raises.
using TNetSocksReader = std::function<void(TNetBytes& buffer, int count)>;

// Reads a SOCKS 4 reply (8 bytes) and raises for any code but 90 (granted).
TNetSocksReply ReadSocks4Reply(const TNetSocksReader& read);
// The same in two reads, the code (2 bytes) and then port and address (6 bytes), as a bind
// reads it; a missing second part raises ENetSocksServerRespondError.
TNetSocksReply ReadSocks4BindReply(const TNetSocksReader& read);
// Reads a whole SOCKS 5 reply (its bound address of any type included) and raises for any code
// but 0; a short reply or an unknown address type raises ENetSocksServerRespondError.
TNetSocksReply ReadSocks5Reply(const TNetSocksReader& read);

// The address part of SOCKS 5 messages: type 1 and 4 bytes for an IPv4 literal, 4 and 16 bytes
// for an IPv6 literal, else 3, the length and the bytes of the name (cut to 255).
void AddSocks5Address(TNetBytes& out, const std::string& host);

// A UDP datagram through a SOCKS 5 relay: the header (reserved 0 0, fragment 0, address, port)
// and the payload.
struct TNetSocksDatagram {
  std::string Address;
  std::uint16_t Port = 0;
  bool HasIPVersion = false;  // false for a host name
  TNetIPVersion IPVersion = Net_IPv4;
  TNetBytes Data;
};
TNetBytes BuildSocksDatagram(const std::string& host, std::uint16_t port, const TNetBytes& data);
// Decodes a received datagram. Four bytes or fewer are an empty datagram (true, nothing set); a
// header cut short, a fragment or an unknown address type give false.
bool ParseSocksDatagram(const std::uint8_t* data, std::size_t size, TNetSocksDatagram& out);

class TNetCustomTransparentProxy : public TComponent {
public:
  explicit TNetCustomTransparentProxy(TComponent* owner = nullptr) : TComponent(owner) {}
  ~TNetCustomTransparentProxy() override;

  const std::string& Host() const { return host_; }
  void SetHost(const std::string& v) { host_ = v; }
  const std::string& Password() const { return password_; }
  void SetPassword(const std::string& v) { password_ = v; }
  std::uint16_t Port() const { return port_; }
  void SetPort(std::uint16_t v) { port_ = v; }
  TNetIPVersion IPVersion() const { return ipVersion_; }
  void SetIPVersion(TNetIPVersion v) { ipVersion_ = v; }
  const std::string& Username() const { return username_; }
  void SetUsername(const std::string& v) { username_ = v; }
  TNetCustomTransparentProxy* ChainedProxy() const { return chainedProxy_; }
  // Raises ENetTransparentProxyCircularLink when the chain would lead back here.
  void SetChainedProxy(TNetCustomTransparentProxy* v);

  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool) {}

  // Over the handler's connection to this proxy: a connection to the target (through the
  // chained proxy first when there is an enabled one).
  void Connect(TNetIOHandler* handler, const std::string& host, std::uint16_t port, TNetIPVersion ipVersion);
  virtual void OpenProxiedConnection(TNetIOHandler* handler, const std::string& host, std::uint16_t port,
                                     TNetIPVersion ipVersion) = 0;
  // Over a new connection of the handler to this proxy: a port bound on the proxy for one
  // incoming connection; its address becomes the handler binding's local address.
  virtual void BindToAddress(TNetIOHandler* handler, const std::string& host, std::uint16_t port,
                             TNetIPVersion ipVersion);
  void BindToAddress(TNetIOHandler* handler, std::uint16_t port) {
    BindToAddress(handler, "0.0.0.0", port, Net_IPv4);
  }
  // Waits (milliseconds, -1 no limit) for the proxy to report the incoming connection; its
  // address becomes the binding's peer. False when nothing came within the time.
  virtual bool Listen(TNetIOHandler* handler, int timeoutMs);

  // UDP through the proxy: the datagram socket handle is connected to the relay the proxy opens;
  // every datagram carries the SOCKS header.
  virtual void OpenUDPRelay(TNetSocketHandle* handle, const std::string& host, std::uint16_t port,
                            TNetIPVersion ipVersion);
  virtual void ReleaseUDPRelay(TNetSocketHandle* handle);
  // One datagram within the time (-1 no limit): its payload copied into the buffer (never past
  // the buffer's length) and its sender; 0 with an empty peer when nothing came.
  virtual int RecvFromUDP(TNetSocketHandle* handle, TNetBytes& buffer, int timeoutMs, std::string& peerIP,
                          std::uint16_t& peerPort, TNetIPVersion& ipVersion);
  virtual void SendToUDP(TNetSocketHandle* handle, const std::string& host, std::uint16_t port,
                         TNetIPVersion ipVersion, const TNetBytes& data);

  // Copies host, password, port, IP version and user name.
  virtual void Assign(const TNetCustomTransparentProxy& source);

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  std::string host_;
  std::string password_;
  std::uint16_t port_ = 0;
  TNetIPVersion ipVersion_ = Net_IPv4;
  std::string username_;
  TNetCustomTransparentProxy* chainedProxy_ = nullptr;
};

enum TSocksVersion { svNoSocks, svSocks4, svSocks4A, svSocks5 };
enum TSocksAuthentication { saNoAuthentication, saUsernamePassword };

class TNetSocksInfo : public TNetCustomTransparentProxy {
public:
  explicit TNetSocksInfo(TComponent* owner = nullptr);
  ~TNetSocksInfo() override;

  TSocksAuthentication Authentication() const { return authentication_; }
  void SetAuthentication(TSocksAuthentication v) { authentication_ = v; }
  TSocksVersion Version() const { return version_; }
  void SetVersion(TSocksVersion v) { version_ = v; }

  bool Enabled() const override { return version_ != svNoSocks; }
  void OpenProxiedConnection(TNetIOHandler* handler, const std::string& host, std::uint16_t port,
                             TNetIPVersion ipVersion) override;
  void BindToAddress(TNetIOHandler* handler, const std::string& host, std::uint16_t port,
                     TNetIPVersion ipVersion) override;
  using TNetCustomTransparentProxy::BindToAddress;
  bool Listen(TNetIOHandler* handler, int timeoutMs) override;
  void OpenUDPRelay(TNetSocketHandle* handle, const std::string& host, std::uint16_t port,
                    TNetIPVersion ipVersion) override;
  void ReleaseUDPRelay(TNetSocketHandle* handle) override;
  int RecvFromUDP(TNetSocketHandle* handle, TNetBytes& buffer, int timeoutMs, std::string& peerIP,
                  std::uint16_t& peerPort, TNetIPVersion& ipVersion) override;
  void SendToUDP(TNetSocketHandle* handle, const std::string& host, std::uint16_t port, TNetIPVersion ipVersion,
                 const TNetBytes& data) override;
  void Assign(const TNetCustomTransparentProxy& source) override;

private:
  TNetBytes Socks4Request(int command, const std::string& host, std::uint16_t port) const;
  void Socks4Connect(TNetIOHandler* handler, const std::string& host, std::uint16_t port);
  void Socks5Authenticate(TNetIOHandler* handler);
  void Socks5Connect(TNetIOHandler* handler, const std::string& host, std::uint16_t port);
  // Connects the handler directly to this proxy for a bind.
  void ConnectForBind(TNetIOHandlerSocket* handler);
  // A reply's address as a literal: a host name is resolved with the handler's IP version.
  std::string ReplyAddress(TNetIOHandlerSocket* handler, const TNetSocksReply& reply, TNetIPVersion& version) const;
  void CheckUDPVersion() const;

  TSocksAuthentication authentication_ = saNoAuthentication;
  TSocksVersion version_ = svNoSocks;
  std::unique_ptr<TNetIOHandlerStack> udpHandler_;  // the UDP association's TCP connection
};
