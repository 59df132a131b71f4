#include "net/core/socks.h"

#include "net/core/iohandler.h"
#include "net/system/format.h"
#include "net/system/ip_address_text.h"
#include "net/system/stack.h"

#include <algorithm>

namespace {

void AddBytes(TNetBytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

void AddPort(TNetBytes& out, std::uint16_t port) {
  out.push_back(static_cast<std::uint8_t>(port >> 8));
  out.push_back(static_cast<std::uint8_t>(port & 0xFF));
}

// Reads through the handler; any failure (a closed connection, a time-out) becomes the
// "did not respond" error, so a short reply never passes as a complete one.
TNetSocksReader HandlerReader(TNetIOHandler* handler) {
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
  read(b, 8);
  TNetSocksReply reply;
  reply.Code = b[1];
  CheckSocks4Code(reply.Code);
  reply.Port = static_cast<std::uint16_t>((b[2] << 8) | b[3]);
  reply.Address = std::to_string(b[4]) + "." + std::to_string(b[5]) + "." + std::to_string(b[6]) + "." +
                  std::to_string(b[7]);
  return reply;
}

TNetSocksReply ReadSocks5Reply(const TNetSocksReader& read) {
  TNetBytes b;
  read(b, 4);
  TNetSocksReply reply;
  reply.Code = b[1];
  CheckSocks5Code(reply.Code);
  const int addressType = b[3];
  switch (addressType) {
    case 1:
      read(b, 4);
      reply.Address = std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
                      std::to_string(b[3]);
      break;
    case 3:
      read(b, 1);
      if (b[0] > 0) {
        const int length = b[0];
        read(b, length);
        reply.Address.assign(b.begin(), b.end());
      }
      break;
    case 4: {
      read(b, 16);
      TNetIPv6Address words{};
      for (int i = 0; i < 8; ++i) words[i] = static_cast<std::uint16_t>((b[2 * i] << 8) | b[2 * i + 1]);
      reply.Address = IPv6WordsToText(words);
      reply.IPVersion = Net_IPv6;
      break;
    }
    default:
      // The length of an unknown address is unknown: nothing after it can be trusted.
      throw ENetSocksServerRespondError("Socks server did not respond.");
  }
  read(b, 2);
  reply.Port = static_cast<std::uint16_t>((b[0] << 8) | b[1]);
  return reply;
}

// ---------------------------------------------------------------------------------------------
// Transparent proxy base

TNetCustomTransparentProxy::~TNetCustomTransparentProxy() {
  if (chainedProxy_ != nullptr) RemoveFreeNotification(chainedProxy_);
}

void TNetCustomTransparentProxy::SetChainedProxy(TNetCustomTransparentProxy* v) {
  if (v == chainedProxy_) return;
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
  if (operation == TOperation::opRemove && component == chainedProxy_) chainedProxy_ = nullptr;
}

void TNetCustomTransparentProxy::Connect(TNetIOHandler* handler, const std::string& host, std::uint16_t port,
                                         TNetIPVersion ipVersion) {
  if (chainedProxy_ != nullptr && chainedProxy_->Enabled()) {
    OpenProxiedConnection(handler, chainedProxy_->Host(), chainedProxy_->Port(), Net_IPv4);
    chainedProxy_->Connect(handler, host, port, ipVersion);
  } else {
    OpenProxiedConnection(handler, host, port, ipVersion);
  }
}

void TNetCustomTransparentProxy::BindToAddress(TNetIOHandler*, const std::string&, std::uint16_t, TNetIPVersion) {
  throw ENetTransparentProxyCantBind("Transparent proxy cannot bind.");
}

bool TNetCustomTransparentProxy::Listen(TNetIOHandler*, int) {
  throw ENetTransparentProxyCantBind("Transparent proxy cannot bind.");
}

void TNetCustomTransparentProxy::Assign(const TNetCustomTransparentProxy& source) {
  host_ = source.host_;
  password_ = source.password_;
  port_ = source.port_;
  ipVersion_ = source.ipVersion_;
  username_ = source.username_;
}

// ---------------------------------------------------------------------------------------------
// SOCKS

TNetSocksInfo::TNetSocksInfo(TComponent* owner) : TNetCustomTransparentProxy(owner) { SetPort(1080); }

void TNetSocksInfo::Assign(const TNetCustomTransparentProxy& source) {
  TNetCustomTransparentProxy::Assign(source);
  if (const auto* s = dynamic_cast<const TNetSocksInfo*>(&source)) {
    authentication_ = s->authentication_;
    version_ = s->version_;
  }
}

void TNetSocksInfo::OpenProxiedConnection(TNetIOHandler* handler, const std::string& host, std::uint16_t port,
                                          TNetIPVersion) {
  switch (version_) {
    case svSocks4:
    case svSocks4A: Socks4Connect(handler, host, port); break;
    case svSocks5: Socks5Connect(handler, host, port); break;
    case svNoSocks: break;
  }
}

void TNetSocksInfo::Socks4Connect(TNetIOHandler* handler, const std::string& host, std::uint16_t port) {
  TNetBytes request = {4, 1};
  AddPort(request, port);
  if (version_ == svSocks4) {
    const std::string ip = TNetStack::IsIPv4Text(host) ? host : GStackInstance->ResolveHostAddress(host, Net_IPv4);
    bool error = false;
    const std::uint32_t value = IPv4TextToUInt32(ip, error);
    for (int shift = 24; shift >= 0; shift -= 8) request.push_back(static_cast<std::uint8_t>(value >> shift));
  } else {
    for (std::uint8_t b : {0, 0, 0, 1}) request.push_back(b);
  }
  AddBytes(request, Username());
  request.push_back(0);
  if (version_ == svSocks4A) {
    AddBytes(request, host);
    request.push_back(0);
  }
  handler->Write(request);  // one send
  ReadSocks4Reply(HandlerReader(handler));
}

void TNetSocksInfo::Socks5Authenticate(TNetIOHandler* handler) {
  const std::uint8_t method = authentication_ == saUsernamePassword ? 2 : 0;
  handler->Write(TNetBytes{5, 1, method});
  TNetBytes answer;
  const TNetSocksReader read = HandlerReader(handler);
  read(answer, 2);
  if (answer[1] != method || answer[1] == 0xFF)
    throw ENetSocksAuthMethodError("Invalid socks authentication method.");
  if (authentication_ != saUsernamePassword) return;
  const std::string user = Username().substr(0, 255), password = Password().substr(0, 255);
  TNetBytes login = {1, static_cast<std::uint8_t>(user.size())};
  AddBytes(login, user);
  login.push_back(static_cast<std::uint8_t>(password.size()));
  AddBytes(login, password);
  handler->Write(login);
  read(answer, 2);
  if (answer[1] != 0) throw ENetSocksAuthError("Authentication error to socks server.");
}

void TNetSocksInfo::Socks5Connect(TNetIOHandler* handler, const std::string& host, std::uint16_t port) {
  Socks5Authenticate(handler);
  TNetBytes request = {5, 1, 0};
  if (const auto address = TNetIPAddress::MakeAddressObject(host)) {
    request.push_back(address->AddrType == Net_IPv6 ? 4 : 1);
    const TNetBytes bytes = address->GetHToNBytes();
    request.insert(request.end(), bytes.begin(), bytes.end());
  } else {
    const std::string name = host.substr(0, 255);
    request.push_back(3);
    request.push_back(static_cast<std::uint8_t>(name.size()));
    AddBytes(request, name);
  }
  AddPort(request, port);
  handler->Write(request);
  // The whole reply is read, so the next byte belongs to the target connection.
  ReadSocks5Reply(HandlerReader(handler));
}
