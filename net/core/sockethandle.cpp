/*
 * Runs one socket from creation to close through GStackInstance. A new or dropped handle passes
 * through StoreHandle, which keeps handle_, hasSocketHandle_, readList_ and socketType_ in step. A
 * client allocates, may bind, then connects; a server allocates, binds and listens, and Accept
 * fills another object from the listening handle. CloseSocket lowers hasSocketHandle_ before it
 * disconnects, so a thread in Select finds the socket gone at its next check.
 */
#include "net/core/sockethandle.h"

#include "net/core/exceptions.h"
#include "net/core/netcomponent.h"
#include "platform/base/swallow.h"

namespace {

constexpr int kSolSocket = 0xFFFF;
constexpr int kSoReuseAddr = 4;
constexpr int kSoBroadcast = 0x20;
constexpr int kSoType = 0x1008;
constexpr int kIPProtoTCP = 6;
constexpr int kTcpNoDelay = 1;
constexpr int kSockStream = 1;

TNetStack& Stack() { return *GStackInstance; }

}  // namespace

TNetSocketHandle::TNetSocketHandle(TNetCollection* collection) : TNetCollectionItem(collection) {
  // The default port is taken once, at creation; a later SetDefaultPort does not reach existing
  // items.
  if (auto* handles = dynamic_cast<TNetSocketHandles*>(collection)) port_ = handles->DefaultPort();
  TNetStack::IncUsage();
  readList_.reset(TNetStack::NewSocketList());
}

TNetSocketHandle::~TNetSocketHandle() {
  // A destructor must not let an exception out, so both risky steps are wrapped. The stack's usage
  // count drops last because closing still needs the stack.
  Swallow("socket handle: close", [&] { CloseSocket(); });
  readList_.reset();
  Swallow("socket handle: stack release", [&] { TNetStack::DecUsage(); });
}

void TNetSocketHandle::SetIPVersion(TNetIPVersion v) {
  if (v == ipVersion_) return;
  if (hasSocketHandle_) throw ENetCannotSetIPVersionWhenConnected();
  ipVersion_ = v;
}

void TNetSocketHandle::SetUseNagle(bool v) {
  if (v == useNagle_) return;
  useNagle_ = v;
  // The option switches Nagle off, so the value is inverted: useNagle_ true sends 0.
  if (hasSocketHandle_ && socketType_ == kSockStream)
    Stack().SetSocketOptionValue(handle_, kIPProtoTCP, kTcpNoDelay, useNagle_ ? 0 : 1);
}

void TNetSocketHandle::SetBroadcastEnabled(bool v) {
  if (v == broadcastEnabled_) return;
  broadcastEnabled_ = v;
  if (hasSocketHandle_) Stack().SetSocketOptionValue(handle_, kSolSocket, kSoBroadcast, v ? 1 : 0);
}

// Swaps the records only; disconnecting the old socket is CloseSocket's work. The old handle
// leaves readList_ before the new one enters, so the list never holds more than one socket.
void TNetSocketHandle::StoreHandle(TNetStackSocketHandle handle) {
  if (handle_ != NetInvalidSocket) readList_->RemoveHandle(handle_);
  handle_ = handle;
  hasSocketHandle_ = handle != NetInvalidSocket;
  if (hasSocketHandle_) {
    readList_->AddHandle(handle_);
    socketType_ = Stack().GetSocketOptionValue(handle_, kSolSocket, kSoType);
    if (socketType_ == kSockStream) useNagle_ = Stack().GetSocketOptionValue(handle_, kIPProtoTCP, kTcpNoDelay) == 0;
  } else {
    socketType_ = 0;
  }
}

void TNetSocketHandle::AllocateSocket(int socketType, int protocol) {
  CloseSocket();
  StoreHandle(Stack().CreateSocketHandle(socketType, protocol, ipVersion_, false));
}

// Turns a failed bind into false so that the range loop can go on to the next port.
bool TNetSocketHandle::TryBind(uint16_t port) {
  try {
    Stack().BindSocket(handle_, ip_, port, ipVersion_);
    UpdateBindingLocal();
    return true;
  } catch (const Exception&) {
    return false;
  }
}

void TNetSocketHandle::BindToAddress() {
  // Set before the bind, since address reuse is judged at bind time. rsOSDependent sends 0, just
  // as rsFalse does.
  Stack().SetSocketOptionValue(handle_, kSolSocket, kSoReuseAddr, reuseSocket_ == rsTrue ? 1 : 0);
  // The range counts only when no fixed port is set and both limits are non-zero. It is tried from
  // the top: 5000 to 5002 gives 5002, 5001, 5000.
  if (port_ == 0 && clientPortMin_ != 0 && clientPortMax_ != 0) {
    if (clientPortMin_ > clientPortMax_) throw ENetInvalidPortRange(clientPortMin_, clientPortMax_);
    for (int p = clientPortMax_; p >= clientPortMin_; --p)
      if (TryBind(static_cast<uint16_t>(p))) return;
    throw ENetCanNotBindPortInRange(clientPortMin_, clientPortMax_);
  }
  try {
    Stack().BindSocket(handle_, ip_, port_, ipVersion_);
    // Reads the address back, because binding port 0 lets the system choose the real port.
    UpdateBindingLocal();
  } catch (const Exception&) {
    throw ENetCouldNotBindSocket();
  }
}

void TNetSocketHandle::Listen(int backlog) { Stack().ListenSocket(handle_, backlog); }

bool TNetSocketHandle::Accept(TNetStackSocketHandle listeningSocket) {
  // Clears the old state first, so a false result leaves no socket and no stale addresses.
  Reset(true);
  std::string ip;
  uint16_t port = 0;
  TNetIPVersion version = Net_IPv4;
  const TNetStackSocketHandle accepted = Stack().AcceptConnection(listeningSocket, ip, port, version);
  if (accepted == NetInvalidSocket) return false;
  StoreHandle(accepted);
  UpdateBindingLocal();
  UpdateBindingPeer();
  return true;
}

void TNetSocketHandle::Connect() {
  // Connecting may block, so it runs outside the lock and CloseSocket can still get in. The flag
  // is then checked under the lock, as the socket may have been closed meanwhile.
  Stack().ConnectSocket(handle_, peerIP_, peerPort_, ipVersion_);
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (hasSocketHandle_) {
    UpdateBindingLocal();
    UpdateBindingPeer();
  }
}

void TNetSocketHandle::CloseSocket() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!hasSocketHandle_) return;
  hasSocketHandle_ = false;
  Disconnect();
  StoreHandle(NetInvalidSocket);
}

void TNetSocketHandle::Disconnect() { Stack().DisconnectSocket(handle_); }

bool TNetSocketHandle::Select(int timeoutMs) {
  auto gone = [this] {
    if (!hasSocketHandle_) throw ENetConnClosedGracefully();
  };
  // With anti-freeze in use the wait is cut into pieces, with a check for a closed socket before
  // each. For 250 ms and a piece of 100 the waits are 100, 100 and 50.
  if (timeoutMs == -1) timeoutMs = -2;
  if (TNetAntiFreezeBase::ShouldUse()) {
    const int piece = TNetAntiFreezeBase::Instance()->IdleTimeOut();
    if (timeoutMs == -2) {
      for (;;) {
        gone();
        if (WaitReadable(piece)) return true;
      }
    }
    while (timeoutMs > piece) {
      gone();
      if (WaitReadable(piece)) return true;
      timeoutMs -= piece;
    }
  }
  gone();
  return WaitReadable(timeoutMs);
}

bool TNetSocketHandle::WaitReadable(int timeoutMs) {
  const bool readable = readList_->SelectRead(timeoutMs);
  TNetAntiFreezeBase::DoProcess(!readable);
  return readable;
}

int TNetSocketHandle::Receive(TNetBytes& buffer) { return Stack().ReceiveBytes(handle_, buffer); }

int TNetSocketHandle::Send(const TNetBytes& buffer, int offset, int size) {
  return Stack().SendBytes(handle_, buffer, size, offset);
}

int TNetSocketHandle::ReceiveDatagramFrom(TNetBytes& buffer, std::string& ip, uint16_t& port,
                                          TNetIPVersion& ipVersion) {
  return Stack().ReceiveBytesFrom(handle_, buffer, ip, port, ipVersion);
}

void TNetSocketHandle::ApplySocketOption(int level, int option, int value) {
  Stack().SetSocketOptionValue(handle_, level, option, value);
}

void TNetSocketHandle::QuerySocketOption(int level, int option, int& value) {
  value = Stack().GetSocketOptionValue(handle_, level, option);
}

// Local and peer address share ipVersion_, so this call and AttachBinding both overwrite it,
// without SetIPVersion's refusal while a socket exists.
void TNetSocketHandle::SetPeerAddress(const std::string& ip, uint16_t port, TNetIPVersion ipVersion) {
  peerIP_ = ip;
  peerPort_ = port;
  ipVersion_ = ipVersion;
}

void TNetSocketHandle::AttachBinding(const std::string& ip, uint16_t port, TNetIPVersion ipVersion) {
  ip_ = ip;
  port_ = port;
  ipVersion_ = ipVersion;
}

void TNetSocketHandle::Reset(bool resetLocal) {
  StoreHandle(NetInvalidSocket);
  peerIP_.clear();
  peerPort_ = 0;
  if (resetLocal) {
    ip_.clear();
    port_ = 0;
  }
  ipVersion_ = Net_IPv4;
}

void TNetSocketHandle::UpdateBindingLocal() {
  Stack().GetSocketAddress(handle_, ip_, port_, ipVersion_);
}

void TNetSocketHandle::UpdateBindingPeer() { Stack().GetPeerAddress(handle_, peerIP_, peerPort_, ipVersion_); }

void TNetSocketHandle::CopySettingsFrom(const TNetSocketHandle& source) {
  ip_ = source.ip_;
  port_ = source.port_;
  peerIP_ = source.peerIP_;
  peerPort_ = source.peerPort_;
  ipVersion_ = source.ipVersion_;
}

// Passing this lets the constructor find the default port.
std::unique_ptr<TNetCollectionItem> TNetSocketHandles::NewItem() { return std::make_unique<TNetSocketHandle>(this); }
