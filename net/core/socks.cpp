/*
 * Speaks the client side of SOCKS 4, 4A and 5 over an I/O handler that is connected to the proxy.
 * Requests are built as byte arrays and written whole; replies are parsed through a
 * TNetSocksReader, which delivers exactly the bytes asked for or throws. Connect makes a tunnel
 * and may pass on to a chained proxy. BindToAddress must come before Listen, since each reads one
 * of the two replies to a bind request on the same connection. OpenUDPRelay must likewise precede
 * SendToUDP and RecvFromUDP, which wrap and unwrap datagrams.
 */
#include "net/core/socks.h"

#include "net/core/iohandler.h"
#include "net/core/sockethandle.h"
#include "net/core/tcpconnection.h"
#include "net/system/format.h"
#include "net/system/ip_address_text.h"
#include "net/system/stack.h"

#include <algorithm>

namespace {

void AddBytes(TNetBytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// High byte first, as network order demands: port 1080 becomes 4, 56.
void AddPort(TNetBytes& out, std::uint16_t port) {
  out.push_back(static_cast<std::uint8_t>(port >> 8));
  out.push_back(static_cast<std::uint8_t>(port & 0xFF));
}

// Reads through the handler; any failure (a closed connection, a time-out) becomes the
// "did not respond" error, so a short reply never passes as a complete one.
TNetSocksReader HandlerReader(TNetIOHandler* handler) {
  // The lambda keeps the bare handler pointer, so the reader must not outlive the handler. Each
  // call replaces the buffer's contents, which is why the parsers below index from 0 again after
  // every read.
  return [handler](TNetBytes& buffer, int count) {
    buffer.clear();
    try {
      handler->ReadByteArray(buffer, count, false);
    } catch (const Exception&) {
      throw ENetSocksServerRespondError("Socks server did not respond.");
    }
    if (static_cast<int>(buffer.size()) != count) throw ENetSocksServerRespondError("Socks server did not respond.");
  };
}

// Returns only for 90, so a caller that gets past it may go on to use the port and address.
void CheckSocks4Code(int code) {
  switch (code) {
    case 90: return;
    case 91: throw ENetSocksRequestFailed("Request rejected or failed.");
    case 92: throw ENetSocksRequestServerFailed("Request rejected because SOCKS server cannot connect.");
    case 93:
      throw ENetSocksRequestIdentFailed(
          "Request rejected because the client program and identd report different user-ids.");
    default: throw ENetSocksUnknownError("Unknown socks error.");
  }
}

// Returns only for 0; codes without a case of their own end as the unknown error.
void CheckSocks5Code(int code) {
  switch (code) {
    case 0: return;
    case 1: throw ENetSocksServerGeneralError("General SOCKS server failure.");
    case 2: throw ENetSocksServerPermissionError("Connection not allowed by ruleset.");
    case 3: throw ENetSocksServerNetUnreachableError("Network unreachable.");
    case 4: throw ENetSocksServerHostUnreachableError("Host unreachable.");
    case 5: throw ENetSocksServerConnectionRefusedError("Connection refused.");
    case 6: throw ENetSocksServerTTLExpiredError("TTL expired.");
    case 7: throw ENetSocksServerCommandError("Command not supported.");
    case 8: throw ENetSocksServerAddressError("Address type not supported.");
    default: throw ENetSocksUnknownError("Unknown socks error.");
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Addresses

std::unique_ptr<TNetIPAddress> TNetIPAddress::MakeAddressObject(const std::string& text) {
  auto address = std::make_unique<TNetIPAddress>();
  bool error = false;
  // A colon marks a possible IPv6 text. If neither form fits, the null result tells
  // AddSocks5Address that the text is a host name.
  if (text.find(':') != std::string::npos) {
    IPv6TextToWords(text, address->IPv6Words, error);
    if (!error) {
      address->AddrType = Net_IPv6;
      return address;
    }
  }
  if (TNetStack::IsIPv4Text(text)) {
    address->IPv4Value = IPv4TextToUInt32(text, error);
    if (!error) return address;
  }
  return nullptr;
}

// Gives the address in network order, 16 bytes for IPv6 and 4 otherwise. The IPv4 value 0x7F000001
// becomes 127, 0, 0, 1.
TNetBytes TNetIPAddress::GetHToNBytes() const {
  TNetBytes out;
  if (AddrType == Net_IPv6) {
    for (std::uint16_t w : IPv6Words) AddPort(out, w);
  } else {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(IPv4Value >> shift));
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Replies

TNetSocksReply ReadSocks4Reply(const TNetSocksReader& read) {
  TNetBytes b;
  // The reply has a fixed size of eight bytes: the code in byte 1, the port in bytes 2 and 3, the
  // address in bytes 4 to 7.
  read(b, 8);
  TNetSocksReply reply;
  reply.Code = b[1];
  CheckSocks4Code(reply.Code);
  reply.Port = static_cast<std::uint16_t>((b[2] << 8) | b[3]);
  reply.Address = std::to_string(b[4]) + "." + std::to_string(b[5]) + "." + std::to_string(b[6]) + "." +
                  std::to_string(b[7]);
  return reply;
}

TNetSocksReply ReadSocks4BindReply(const TNetSocksReader& read) {
  TNetBytes b;
  // Same layout as the connect reply, but read in two parts, so a refusal is reported from the
  // first two bytes without waiting for the other six. The later indexes are therefore lower by
  // two.
  read(b, 2);
  TNetSocksReply reply;
  reply.Code = b[1];
  CheckSocks4Code(reply.Code);
  read(b, 6);
  reply.Port = static_cast<std::uint16_t>((b[0] << 8) | b[1]);
  reply.Address = std::to_string(b[2]) + "." + std::to_string(b[3]) + "." + std::to_string(b[4]) + "." +
                  std::to_string(b[5]);
  return reply;
}

TNetSocksReply ReadSocks5Reply(const TNetSocksReader& read) {
  TNetBytes b;
  // The four leading bytes hold the code in byte 1 and the address type in byte 3. The code is
  // checked before the address is read, so a refusal is reported as such even if nothing follows.
  read(b, 4);
  TNetSocksReply reply;
  reply.Code = b[1];
  CheckSocks5Code(reply.Code);
  const int addressType = b[3];
  reply.AddressType = addressType;
  switch (addressType) {
    case 1:
      read(b, 4);
      reply.Address = std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
                      std::to_string(b[3]);
      break;
    case 3:
      read(b, 1);
      // A zero length leaves the address empty and skips the read; the port still follows.
      if (b[0] > 0) {
        // The length must be copied out first, because the next read overwrites b.
        const int length = b[0];
        read(b, length);
        reply.Address.assign(b.begin(), b.end());
      }
      break;
    case 4: {
      read(b, 16);
      TNetIPv6Address words{};
      // Two bytes make one word, high byte first: 0x20, 0x01 gives 0x2001.
      for (int i = 0; i < 8; ++i) words[i] = static_cast<std::uint16_t>((b[2 * i] << 8) | b[2 * i + 1]);
      reply.Address = IPv6WordsToText(words);
      reply.IPVersion = Net_IPv6;
      break;
    }
    default:
      // The length of an unknown address is unknown: nothing after it can be trusted.
      throw ENetSocksServerRespondError("Socks server did not respond.");
  }
  // The port comes after an address of variable length, so it can be read only once the address
  // has been consumed in full.
  read(b, 2);
  reply.Port = static_cast<std::uint16_t>((b[0] << 8) | b[1]);
  return reply;
}

// Writes the type byte and the address: 1 with four bytes, 4 with sixteen, or 3 with a length byte
// and the name. "localhost" gives 3, 9 and nine characters. A name is not resolved here but left
// to the proxy. It is cut at 255 because its length has to fit one byte.
void AddSocks5Address(TNetBytes& out, const std::string& host) {
  if (const auto address = TNetIPAddress::MakeAddressObject(host)) {
    out.push_back(address->AddrType == Net_IPv6 ? 4 : 1);
    const TNetBytes bytes = address->GetHToNBytes();
    out.insert(out.end(), bytes.begin(), bytes.end());
  } else {
    const std::string name = host.substr(0, 255);
    out.push_back(3);
    out.push_back(static_cast<std::uint8_t>(name.size()));
    AddBytes(out, name);
  }
}

TNetBytes BuildSocksDatagram(const std::string& host, std::uint16_t port, const TNetBytes& data) {
  TNetBytes out = {0, 0, 0};
  AddSocks5Address(out, host);
  AddPort(out, port);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

bool ParseSocksDatagram(const std::uint8_t* data, std::size_t size, TNetSocksDatagram& out) {
  // Four bytes or fewer carry no address or data; the result is true and out keeps the values it
  // came with.
  if (size <= 4) return true;
  if (data[2] != 0) return false;  // fragments are not reassembled
  std::size_t p = 4;
  // p moves forward only after a successful check, so it never passes size and the unsigned
  // subtraction cannot wrap.
  const auto have = [&](std::size_t n) { return size - p >= n; };
  switch (data[3]) {
    case 1:
      if (!have(4)) return false;
      out.Address = std::to_string(data[p]) + "." + std::to_string(data[p + 1]) + "." +
                    std::to_string(data[p + 2]) + "." + std::to_string(data[p + 3]);
      out.HasIPVersion = true;
      out.IPVersion = Net_IPv4;
      p += 4;
      break;
    case 3: {
      if (!have(1)) return false;
      // The length byte comes from the network, so the name is checked against the remaining bytes
      // before it is copied. A length of 0 is accepted and gives an empty address.
      const std::size_t length = data[p++];
      if (!have(length)) return false;
      out.Address.assign(reinterpret_cast<const char*>(data + p), length);
      // A name has no IP version; this flag tells RecvFromUDP to leave the caller's version alone.
      out.HasIPVersion = false;
      p += length;
      break;
    }
    case 4: {
      if (!have(16)) return false;
      TNetIPv6Address words{};
      for (std::size_t i = 0; i < 8; ++i)
        words[i] = static_cast<std::uint16_t>((data[p + 2 * i] << 8) | data[p + 2 * i + 1]);
      out.Address = IPv6WordsToText(words);
      out.HasIPVersion = true;
      out.IPVersion = Net_IPv6;
      p += 16;
      break;
    }
    default: return false;
  }
  if (!have(2)) return false;
  out.Port = static_cast<std::uint16_t>((data[p] << 8) | data[p + 1]);
  p += 2;
  // What remains after the port is the payload. It may be empty, when the header ends exactly at
  // size.
  out.Data.assign(data + p, data + size);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Transparent proxy base

TNetCustomTransparentProxy::~TNetCustomTransparentProxy() {
  // Withdraws the registration made in SetChainedProxy, so the chained proxy does not notify an
  // object that is gone.
  if (chainedProxy_ != nullptr) RemoveFreeNotification(chainedProxy_);
}

void TNetCustomTransparentProxy::SetChainedProxy(TNetCustomTransparentProxy* v) {
  if (v == chainedProxy_) return;
  // Walks the new chain before anything is changed, so a refused link leaves the old one in place.
  // If A already chains to B, giving A to B walks A, then B, and throws. Since every link is
  // checked this way, the walk comes to an end. Null simply unlinks.
  for (TNetCustomTransparentProxy* p = v; p != nullptr; p = p->ChainedProxy())
    if (p == this)
      throw ENetTransparentProxyCircularLink(
          FormatEnglish("%s: Circular links are not allowed", {std::string("TNetSocksInfo")}));
  if (chainedProxy_ != nullptr) RemoveFreeNotification(chainedProxy_);
  chainedProxy_ = v;
  if (chainedProxy_ != nullptr) FreeNotification(chainedProxy_);
}

void TNetCustomTransparentProxy::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // The chained proxy is being destroyed; dropping the pointer makes Connect go directly to the
  // target from then on.
  if (operation == TOperation::opRemove && component == chainedProxy_) chainedProxy_ = nullptr;
}

// With an enabled chained proxy, this proxy is asked for a tunnel to that one, which then performs
// its own handshake through the tunnel on the same handler. The chained proxy may have a further
// one, so the call repeats down the chain and the last enabled link reaches for the real target.
void TNetCustomTransparentProxy::Connect(TNetIOHandler* handler, const std::string& host, std::uint16_t port,
                                         TNetIPVersion ipVersion) {
  if (chainedProxy_ != nullptr && chainedProxy_->Enabled()) {
    OpenProxiedConnection(handler, chainedProxy_->Host(), chainedProxy_->Port(), Net_IPv4);
    chainedProxy_->Connect(handler, host, port, ipVersion);
  } else {
    OpenProxiedConnection(handler, host, port, ipVersion);
  }
}

// The base class can only connect. This and the following bind and UDP methods throw, so a proxy
// kind that supports them has to override them.
void TNetCustomTransparentProxy::BindToAddress(TNetIOHandler*, const std::string&, std::uint16_t, TNetIPVersion) {
  throw ENetTransparentProxyCantBind("Transparent proxy cannot bind.");
}

bool TNetCustomTransparentProxy::Listen(TNetIOHandler*, int) {
  throw ENetTransparentProxyCantBind("Transparent proxy cannot bind.");
}

void TNetCustomTransparentProxy::OpenUDPRelay(TNetSocketHandle*, const std::string&, std::uint16_t, TNetIPVersion) {
  throw ENetTransparentProxyUDPNotSupported("UDP Not supported by this proxy.");
}

void TNetCustomTransparentProxy::ReleaseUDPRelay(TNetSocketHandle*) {
  throw ENetTransparentProxyUDPNotSupported("UDP Not supported by this proxy.");
}

int TNetCustomTransparentProxy::RecvFromUDP(TNetSocketHandle*, TNetBytes&, int, std::string&, std::uint16_t&,
                                            TNetIPVersion&) {
  throw ENetTransparentProxyUDPNotSupported("UDP Not supported by this proxy.");
}

void TNetCustomTransparentProxy::SendToUDP(TNetSocketHandle*, const std::string&, std::uint16_t, TNetIPVersion,
                                           const TNetBytes&) {
  throw ENetTransparentProxyUDPNotSupported("UDP Not supported by this proxy.");
}

// Copies the connection settings but not the chained proxy, so the target keeps its own chain.
void TNetCustomTransparentProxy::Assign(const TNetCustomTransparentProxy& source) {
  host_ = source.host_;
  password_ = source.password_;
  port_ = source.port_;
  ipVersion_ = source.ipVersion_;
  username_ = source.username_;
}

// ---------------------------------------------------------------------------------------------
// SOCKS

TNetSocksInfo::TNetSocksInfo(TComponent* owner)
    : TNetCustomTransparentProxy(owner), udpHandler_(std::make_unique<TNetIOHandlerStack>(nullptr)) {
  // 1080 is the customary SOCKS port.
  SetPort(1080);
}

TNetSocksInfo::~TNetSocksInfo() = default;

void TNetSocksInfo::Assign(const TNetCustomTransparentProxy& source) {
  TNetCustomTransparentProxy::Assign(source);
  // A source of another proxy kind has no SOCKS version or authentication, so in that case this
  // object keeps its own.
  if (const auto* s = dynamic_cast<const TNetSocksInfo*>(&source)) {
    authentication_ = s->authentication_;
    version_ = s->version_;
  }
}

// The IP version is not needed, because the request builders judge the address form from the host
// text. With svNoSocks nothing is sent and the handler's stream stays as it is.
void TNetSocksInfo::OpenProxiedConnection(TNetIOHandler* handler, const std::string& host, std::uint16_t port,
                                          TNetIPVersion) {
  switch (version_) {
    case svSocks4:
    case svSocks4A: Socks4Connect(handler, host, port); break;
    case svSocks5: Socks5Connect(handler, host, port); break;
    case svNoSocks: break;
  }
}

TNetBytes TNetSocksInfo::Socks4Request(int command, const std::string& host, std::uint16_t port) const {
  TNetBytes request = {4, static_cast<std::uint8_t>(command)};
  AddPort(request, port);
  if (version_ == svSocks4) {
    // Plain SOCKS 4 can carry only an IPv4 address, so a name is resolved on this side before the
    // request is built.
    const std::string ip = TNetStack::IsIPv4Text(host) ? host : GStackInstance->ResolveHostAddress(host, Net_IPv4);
    bool error = false;
    const std::uint32_t value = IPv4TextToUInt32(ip, error);
    for (int shift = 24; shift >= 0; shift -= 8) request.push_back(static_cast<std::uint8_t>(value >> shift));
  } else {
    for (std::uint8_t b : {0, 0, 0, 1}) request.push_back(b);
  }
  AddBytes(request, Username());
  // The zero is the only mark of the user name's end, so it is sent even when the name is empty.
  request.push_back(0);
  if (version_ == svSocks4A) {
    AddBytes(request, host);
    request.push_back(0);
  }
  return request;
}

void TNetSocksInfo::Socks4Connect(TNetIOHandler* handler, const std::string& host, std::uint16_t port) {
  handler->Write(Socks4Request(1, host, port));  // one send
  // Called for its code check; the address in the reply is not used. It takes exactly eight bytes,
  // leaving the stream at the target's first byte.
  ReadSocks4Reply(HandlerReader(handler));
}

// Must run first on every SOCKS 5 connection, before a connect, bind or UDP request. It offers a
// single method, 2 for user name and password or 0 for none, and accepts only that method in the
// answer.
void TNetSocksInfo::Socks5Authenticate(TNetIOHandler* handler) {
  const std::uint8_t method = authentication_ == saUsernamePassword ? 2 : 0;
  handler->Write(TNetBytes{5, 1, method});
  TNetBytes answer;
  const TNetSocksReader read = HandlerReader(handler);
  read(answer, 2);
  if (answer[1] != method || answer[1] == 0xFF)
    throw ENetSocksAuthMethodError("Invalid socks authentication method.");
  if (authentication_ != saUsernamePassword) return;
  // Both lengths travel in a single byte, hence the cut at 255.
  const std::string user = Username().substr(0, 255), password = Password().substr(0, 255);
  // The login has its own version number, 1, not 5. User "bob" with password "xy" is sent as 1, 3,
  // b, o, b, 2, x, y.
  TNetBytes login = {1, static_cast<std::uint8_t>(user.size())};
  AddBytes(login, user);
  login.push_back(static_cast<std::uint8_t>(password.size()));
  AddBytes(login, password);
  handler->Write(login);
  read(answer, 2);
  // Here 0 means accepted; any other status ends the attempt.
  if (answer[1] != 0) throw ENetSocksAuthError("Authentication error to socks server.");
}

void TNetSocksInfo::Socks5Connect(TNetIOHandler* handler, const std::string& host, std::uint16_t port) {
  Socks5Authenticate(handler);
  TNetBytes request = {5, 1, 0};
  AddSocks5Address(request, host);
  AddPort(request, port);
  handler->Write(request);
  // The whole reply is read, so the next byte belongs to the target connection.
  ReadSocks5Reply(HandlerReader(handler));
}

// ---------------------------------------------------------------------------------------------
// Bind and listen

namespace {

TNetIOHandlerSocket* SocketHandler(TNetIOHandler* handler) {
  // Bind and listen record addresses in the handler's Binding(), so they need a socket handler. A
  // null handler is refused as well, because the cast then yields null.
  auto* socket = dynamic_cast<TNetIOHandlerSocket*>(handler);
  if (socket == nullptr) throw ENetTransparentProxyCantBind("Transparent proxy cannot bind.");
  return socket;
}

}  // namespace

void TNetSocksInfo::ConnectForBind(TNetIOHandlerSocket* handler) {
  // Directly to this proxy: the handler's own proxy is set aside for the connect.
  TNetCustomTransparentProxy* proxy = handler->TransparentProxy();
  // Were the proxy left in place, opening the handler would involve it again instead of giving the
  // plain connection on which the bind request is sent.
  handler->SetTransparentProxy(nullptr);
  handler->SetHost(Host());
  handler->SetPort(Port());
  handler->SetIPVersion(IPVersion());
  try {
    handler->Open();
  } catch (...) {
    // Restored before Close, so the handler has its proxy back even if closing throws.
    handler->SetTransparentProxy(proxy);
    handler->Close();
    throw;
  }
  handler->SetTransparentProxy(proxy);
}

// A binding stores an IP address, so a reply that names a host (type 3) is resolved with the
// handler's IP version. Types 1 and 4 are already address text and carry their version in the
// reply.
std::string TNetSocksInfo::ReplyAddress(TNetIOHandlerSocket* handler, const TNetSocksReply& reply,
                                        TNetIPVersion& version) const {
  version = reply.IPVersion;
  if (reply.AddressType != 3) return reply.Address;
  version = handler->IPVersion();
  return GStackInstance->ResolveHostAddress(reply.Address, version);
}

// Asks the proxy to listen on our behalf (command 2), over a connection opened here. The first
// reply says where it listens and is stored as the local address. The connection must stay open,
// because the reply announcing the peer arrives on it and is read by Listen.
void TNetSocksInfo::BindToAddress(TNetIOHandler* handler, const std::string& host, std::uint16_t port,
                                  TNetIPVersion) {
  if (version_ == svNoSocks) return;
  TNetIOHandlerSocket* socket = SocketHandler(handler);
  ConnectForBind(socket);
  const TNetSocksReader read = HandlerReader(socket);
  if (version_ == svSocks5) {
    Socks5Authenticate(socket);
    TNetBytes request = {5, 2, 0};
    AddSocks5Address(request, host);
    AddPort(request, port);
    socket->Write(request);
    const TNetSocksReply reply = ReadSocks5Reply(read);
    // Where the proxy listens: the address a peer has to connect to.
    TNetIPVersion version;
    const std::string address = ReplyAddress(socket, reply, version);
    socket->Binding()->AttachBinding(address, reply.Port, version);
    return;
  }
  // SOCKS 4 has no method negotiation, so the request goes out at once with the user name inside
  // it.
  socket->Write(Socks4Request(2, host, port));
  const TNetSocksReply reply = ReadSocks4BindReply(read);
  socket->Binding()->AttachBinding(reply.Address, reply.Port, Net_IPv4);
}

// Waits on the connection to the proxy, not on a listening socket of our own. A time-out gives
// false and consumes nothing, so the call can be repeated. Once the second reply is in, the peer
// address is set and the same connection carries the peer's data.
bool TNetSocksInfo::Listen(TNetIOHandler* handler, int timeoutMs) {
  if (version_ == svNoSocks) return false;
  TNetIOHandlerSocket* socket = SocketHandler(handler);
  // The second reply may have come in with the first one and wait in the input buffer.
  if (socket->InputBuffer()->Size() == 0 && !socket->Binding()->Select(timeoutMs)) return false;
  const TNetSocksReader read = HandlerReader(socket);
  if (version_ == svSocks5) {
    const TNetSocksReply reply = ReadSocks5Reply(read);
    TNetIPVersion version;
    const std::string address = ReplyAddress(socket, reply, version);
    socket->Binding()->SetPeerAddress(address, reply.Port, version);
  } else {
    const TNetSocksReply reply = ReadSocks4BindReply(read);
    socket->Binding()->SetPeerAddress(reply.Address, reply.Port, Net_IPv4);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// UDP

void TNetSocksInfo::CheckUDPVersion() const {
  // svNoSocks passes this check, so OpenUDPRelay and ReleaseUDPRelay test for svSocks5 themselves.
  if (version_ == svSocks4 || version_ == svSocks4A)
    throw ENetSocksUDPNotSupportedBySOCKSVersion("UDP is not support in this SOCKS version.");
}

// The relay is requested over a separate TCP connection held by udpHandler_, which stays open
// after success because the relay lasts only as long as that connection. The target host and port
// are not needed yet; each datagram carries its own.
void TNetSocksInfo::OpenUDPRelay(TNetSocketHandle* handle, const std::string&, std::uint16_t,
                                 TNetIPVersion ipVersion) {
  CheckUDPVersion();
  if (version_ != svSocks5) return;
  TNetIOHandlerStack& tcp = *udpHandler_;
  try {
    tcp.SetHost(Host());
    tcp.SetPort(Port());
    tcp.SetIPVersion(IPVersion());
    tcp.Open();
    Socks5Authenticate(&tcp);
    TNetBytes request = {5, 3, 0};
    // An all-zero address and port tell the proxy that the sending address is not known in
    // advance.
    AddSocks5Address(request, ipVersion == Net_IPv6 ? "::0" : "0.0.0.0");
    AddPort(request, 0);
    tcp.Write(request);
    const TNetSocksReply reply = ReadSocks5Reply(HandlerReader(&tcp));
    // The relay listens on the proxy's address (the reply's address is often 0.0.0.0).
    const TNetIPVersion relayVersion = reply.AddressType == 3 ? IPVersion() : reply.IPVersion;
    handle->SetPeerAddress(tcp.Binding()->PeerIP(), reply.Port, relayVersion);
    // Connecting the datagram socket fixes the relay as its destination, which lets SendToUDP send
    // without giving an address.
    handle->Connect();
  } catch (...) {
    // Leaves no half-open control connection behind, whichever step failed.
    tcp.Close();
    throw;
  }
}

void TNetSocksInfo::ReleaseUDPRelay(TNetSocketHandle*) {
  CheckUDPVersion();
  // Closing the control connection is what ends the relay; the datagram handle itself is left to
  // the caller.
  if (version_ == svSocks5) udpHandler_->Close();
}

// The size of buffer on entry is the most that can be delivered, and it is not changed; the result
// tells how many bytes are valid. Zero can mean a time-out, a datagram that could not be parsed or
// an empty payload.
int TNetSocksInfo::RecvFromUDP(TNetSocketHandle* handle, TNetBytes& buffer, int timeoutMs, std::string& peerIP,
                               std::uint16_t& peerPort, TNetIPVersion& ipVersion) {
  CheckUDPVersion();
  peerIP.clear();
  peerPort = 0;
  if (!handle->Select(timeoutMs)) {
    ipVersion = Net_IPv4;
    return 0;
  }
  // The extra room is for the SOCKS header in front of the payload: 10 bytes with an IPv4 address,
  // 22 with IPv6.
  TNetBytes datagram(buffer.size() + 200);
  std::string senderIP;
  std::uint16_t senderPort = 0;
  TNetIPVersion senderVersion = Net_IPv4;
  const int received = handle->ReceiveDatagramFrom(datagram, senderIP, senderPort, senderVersion);
  TNetSocksDatagram parsed;
  if (received <= 0 || !ParseSocksDatagram(datagram.data(), static_cast<std::size_t>(received), parsed)) return 0;
  // Reports the original sender named in the header; the address the datagram came from is that of
  // the relay.
  peerIP = parsed.Address;
  peerPort = parsed.Port;
  if (parsed.HasIPVersion) ipVersion = parsed.IPVersion;
  // A payload larger than the caller's buffer is cut, and the rest is dropped.
  const std::size_t count = std::min(parsed.Data.size(), buffer.size());
  std::copy_n(parsed.Data.begin(), count, buffer.begin());
  return static_cast<int>(count);
}

void TNetSocksInfo::SendToUDP(TNetSocketHandle* handle, const std::string& host, std::uint16_t port, TNetIPVersion,
                              const TNetBytes& data) {
  CheckUDPVersion();
  // The real target travels in the header, while the datagram itself goes to the relay that
  // OpenUDPRelay connected the handle to.
  handle->Send(BuildSocksDatagram(host, port, data));
}
