/*
 * Carries TCP connections from the socket up to the client component. A client's Connect passes
 * its stored settings to an I/O handler and opens it; the handler allocates and binds a socket,
 * then connects it directly or through a transparent proxy. The connection layer above holds one
 * handler at a time, deletes it only when it is marked as managed, and reads command replies
 * through it into a single last result. Settings live both in the client and in the handler, so
 * they can be set before a handler or a socket exists. A connect with a time limit runs on a
 * helper thread, which is joined before the binding is used again.
 */
#include "net/core/tcpconnection.h"

#include <algorithm>
#include <exception>

#include "net/core/exceptions.h"
#include "net/core/textutil.h"
#include "platform/base/sysutils.h"
#include "net/core/socks.h"
#include "net/system/ip_address_text.h"
#include "platform/kernel/threads.h"
#include "platform/os/files.h"
#include "platform/base/swallow.h"

namespace {

TNetStack& Stack() { return *GStackInstance; }

// Winsock error numbers. CheckForError hands these four back as results instead of raising; the
// stack handler's Connected takes all but the time-out as a lost connection.
constexpr int kShutDown = 10058;
constexpr int kAborted = 10053;
constexpr int kReset = 10054;
constexpr int kTimedOut = 10060;

// Runs one blocking connect so that the caller can give up after a time-out.
class TNetConnectThread : public TThread {
public:
  // The binding is borrowed and must outlive the thread. Nothing runs until Start is called.
  explicit TNetConnectThread(TNetSocketHandle* binding) : TThread(true), binding_(binding) {}
  // A thread still running uses the binding and the fields below, so it has to end before they are
  // destroyed. This also covers an exception raised while ConnectSocket is waiting; the wait then
  // lasts until the pending connect returns.
  ~TNetConnectThread() override {
    if (Started() && !Finished()) {
      Terminate();
      WaitFor();
    }
  }

  TEvent done{true, false};
  // Carries the exception over to the waiting thread, because one that left Execute could not
  // reach the caller of ConnectSocket.
  std::exception_ptr failure;
  bool failed = false;

protected:
  void Execute() override {
    try {
      binding_->Connect();
    } catch (...) {
      failure = std::current_exception();
      failed = true;
    }
    // Signalled last and on both paths, so whoever sees the event finds the outcome already
    // written.
    done.SetEvent();
  }

private:
  TNetSocketHandle* binding_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Socket I/O handler

TNetIOHandlerSocket::TNetIOHandlerSocket(TComponent* owner) : TNetIOHandler(owner) {}

TNetIOHandlerSocket::~TNetIOHandlerSocket() {
  // Wrapped because an exception that leaves a destructor ends the program.
  Swallow("socket I/O handler: closing the socket", [&] { if (binding_) binding_->CloseSocket(); });
}

// The live socket's value wins; the stored one answers only while there is no binding.
TNetReuseSocket TNetIOHandlerSocket::ReuseSocket() const { return binding_ ? binding_->ReuseSocket() : reuseSocket_; }

void TNetIOHandlerSocket::SetReuseSocket(TNetReuseSocket v) {
  // Kept even when a binding takes the value at once, since ConnectClient applies the stored value
  // again to each newly allocated socket.
  reuseSocket_ = v;
  if (binding_) binding_->SetReuseSocket(v);
}

bool TNetIOHandlerSocket::UseNagle() const { return binding_ ? binding_->UseNagle() : useNagle_; }

void TNetIOHandlerSocket::SetUseNagle(bool v) {
  useNagle_ = v;
  if (binding_) binding_->SetUseNagle(v);
}

// A binding left from an earlier use is reset rather than replaced, so pointers to it stay valid
// across Close and Open. Without a host or with port 0 the handler is open but has no connection,
// and no socket is allocated here.
void TNetIOHandlerSocket::Open() {
  TNetIOHandler::Open();
  if (binding_)
    binding_->Reset(true);
  else
    binding_ = std::make_unique<TNetSocketHandle>(nullptr);
  binding_->SetClientPortMin(boundPortMin_);
  binding_->SetClientPortMax(boundPortMax_);
  // A virtual call: in the stack handler it also connects, while this class's own version stops
  // after binding.
  if (!Host().empty() && Port() > 0) ConnectClient();
}

void TNetIOHandlerSocket::Close() {
  // Only the socket is closed; the binding object stays for the next Open.
  if (binding_) binding_->CloseSocket();
  TNetIOHandler::Close();
}

void TNetIOHandlerSocket::AfterAccept() {
  if (binding_) ipVersion_ = binding_->IPVersion();
}

bool TNetIOHandlerSocket::Connected() {
  // Unread input counts as connected, so a reader can still drain what arrived before the socket
  // was closed.
  return (binding_ && binding_->HasSocketHandle() && TNetIOHandler::Connected()) || InputBuffer()->Size() > 0;
}

bool TNetIOHandlerSocket::SourceIsAvailable() { return binding_ && binding_->HasSocketHandle(); }

// Any result but -1 passes through unchanged. For -1 the last socket error decides: 10054 is
// returned as the number 10054, while a code outside the four constants raises.
int TNetIOHandlerSocket::CheckForError(int result) {
  if (result != -1) return result;
  const int code = Stack().LastSocketError();
  if (code == kShutDown || code == kAborted || code == kReset || code == kTimedOut) return code;
  Stack().RaiseSocketErrorCode(code);
  return code;
}

void TNetIOHandlerSocket::RaiseForErrorCode(int code) {
  Stack().RaiseSocketErrorCode(code);
  throw ENetException("Socket error");  // not reached
}

std::string TNetIOHandlerSocket::Destination() const {
  std::string d = Host();
  // The default port is left out: with default port 80, host "example.org" gives "example.org" on
  // port 80 and "example.org:8080" on port 8080.
  if (Port() > 0 && Port() != defaultPort_) d += ":" + std::to_string(Port());
  return d;
}

void TNetIOHandlerSocket::SetDestination(const std::string& v) {
  const auto colon = v.rfind(':');
  // Text without a colon changes nothing, neither host nor port.
  if (colon == std::string::npos) return;
  SetHost(v.substr(0, colon));
  std::string port = Trim(v.substr(colon + 1));
  if (port.size() > 255) port.resize(255);
  const int p = StrToIntDef(port, -1);
  // Text that is no number gives -1 and so the default port, as does a number out of range such as
  // 70000. "example.org:" therefore selects the default port too.
  SetPort(p < 0 || p > 65535 ? defaultPort_ : p);
}

int64_t TNetIOHandlerSocket::WriteFile(const std::string& fileName, bool enableTransferFile) {
  // A missing file counts as nothing written and raises no error.
  if (!FileExists(fileName)) return 0;
  return TNetIOHandler::WriteFile(fileName, enableTransferFile);
}

// Prepares the local end only: allocates the socket, applies the options and binds. The three
// events mark the stages: before allocation, after allocation but before binding, and after
// binding.
void TNetIOHandlerSocket::ConnectClient() {
  DoBeforeBind();
  // Has to precede the allocation, because a socket's address family is fixed when it is created.
  binding_->SetIPVersion(ipVersion_);
  binding_->AllocateSocket(1, 0);
  DoSocketAllocated();
  if (!boundIP_.empty()) binding_->SetIP(boundIP_);
  binding_->SetPort(boundPort_);
  binding_->SetClientPortMin(boundPortMin_);
  binding_->SetClientPortMax(boundPortMax_);
  // Address reuse affects the bind itself, so it must be set before BindToAddress.
  binding_->SetReuseSocket(reuseSocket_);
  binding_->BindToAddress();
  binding_->SetUseNagle(useNagle_);
  DoAfterBind();
}

void TNetIOHandlerSocket::DoBeforeBind() {
  if (OnBeforeBind) OnBeforeBind(this);
}
void TNetIOHandlerSocket::DoAfterBind() {
  if (OnAfterBind) OnAfterBind(this);
}
void TNetIOHandlerSocket::DoSocketAllocated() {
  if (OnSocketAllocated) OnSocketAllocated(this);
}

// ---------------------------------------------------------------------------------------------
// Stack I/O handler

void TNetIOHandlerStack::RegisterAsDefault() {
  SetDefaultHandlerClass({"TNetIOHandlerStack", [](TComponent* owner) { return new TNetIOHandlerStack(owner); }});
}

namespace {
// The constructor of this global object registers the class during static initialisation, so no
// explicit call is needed before default handlers are created.
struct RegisterStackHandler {
  RegisterStackHandler() { TNetIOHandlerStack::RegisterAsDefault(); }
} gRegisterStackHandler;
}  // namespace

int TNetIOHandlerStack::ReadDataFromSource(TNetBytes& buffer) { return Binding()->Receive(buffer); }

int TNetIOHandlerStack::WriteDataToTarget(const TNetBytes& buffer, int offset, int length) {
  return Binding()->Send(buffer, offset, length);
}

bool TNetIOHandlerStack::WaitReadable(int timeoutMs) {
  if (Binding() == nullptr) return false;
  return Binding()->Select(timeoutMs);
}

// Returns whether the connection is gone, and closes a socket that is still open after a graceful
// close by the peer. Raising is held back while input is buffered, unless ignoreBuffer is set; the
// return value is true in that case all the same.
bool TNetIOHandlerStack::CheckForDisconnect(bool raiseIfDisconnected, bool ignoreBuffer) {
  bool gone;
  if (ClosedGracefully()) {
    if (Binding() != nullptr && Binding()->HasSocketHandle()) {
      Close();
      StatusChanged(hsDisconnected);
    }
    gone = true;
  } else {
    gone = Binding() == nullptr || !Binding()->HasSocketHandle();
  }
  if (gone && raiseIfDisconnected && (InputBuffer()->Size() == 0 || ignoreBuffer)) throw ENetConnClosedGracefully();
  return gone;
}

bool TNetIOHandlerStack::Connected() {
  try {
    // A receive with a zero time-out lets a close by the peer show up before the base class looks
    // at the socket and the buffer.
    ReceiveSome(false, 0, false);
  } catch (const ENetSocketError& e) {
    const int code = e.SocketErrorCode();
    // These codes mean the connection has ended, which is an answer here and not an error. Other
    // socket errors go on to the caller.
    if (code == kAborted || code == kReset || code == kShutDown) return false;
    throw;
  }
  return TNetIOHandlerSocket::Connected();
}

void TNetIOHandlerStack::ConnectClient() {
  TNetCustomTransparentProxy* proxy = TransparentProxy();
  if (proxy == nullptr || !proxy->Enabled()) {
    ConnectSocket(Host(), Port());
    return;
  }
  // Through the proxy: the socket connects to it, and it negotiates the way to the target.
  ConnectSocket(proxy->Host(), proxy->Port());
  // Needs the finished connection to the proxy, since the negotiation runs over this same handler.
  // The target's name goes to the proxy unresolved.
  proxy->Connect(this, Host(), static_cast<std::uint16_t>(Port()), IPVersion());
}

void TNetIOHandlerStack::ConnectSocket(const std::string& host, int port) {
  // The qualified call is essential: a virtual one would enter this class's ConnectClient, which
  // calls ConnectSocket again without end.
  TNetIOHandlerSocket::ConnectClient();
  const TNetIPVersion version = IPVersion();
  std::string address;
  // A literal is used as it stands only when it matches the chosen IP version. An IPv4 literal
  // under Net_IPv6 goes to the resolver like a name.
  if (version == Net_IPv6 && !CanonicalIPv6Text(host).empty()) {
    address = host;
  } else if (version == Net_IPv4 && TNetStack::IsIPv4Text(host)) {
    address = host;
  } else {
    if (OnStatus) StatusChanged(hsResolving, {host});
    address = Stack().ResolveHostAddress(host, version);
  }
  Binding()->SetPeerAddress(address, static_cast<uint16_t>(port), version);
  if (OnStatus) StatusChanged(hsConnecting, {address});

  int timeout = ConnectTimeout();
  // Both 0 and -1 mean no limit, and the connect then blocks the calling thread. With an active
  // anti-freeze that would stop its processing, so the helper thread is used with a limit of
  // 120000 ms, two minutes.
  if (timeout == 0 || timeout == -1) {
    if (!TNetAntiFreezeBase::ShouldUse()) {
      Binding()->Connect();
      return;
    }
    timeout = 120000;
  }
  std::unique_ptr<TNetConnectThread> thread(new TNetConnectThread(Binding()));
  thread->Start();
  bool finished;
  if (TNetAntiFreezeBase::ShouldUse()) {
    // Waits in slices so that the anti-freeze runs in between. With a time-out of 300 and an idle
    // time of 250 the step is 125 and the slices are 125, 125 and 50. Only the waits are counted,
    // so time spent in DoProcess lengthens the real limit.
    const int step = std::min(125, TNetAntiFreezeBase::Instance()->IdleTimeOut());
    int left = timeout;
    finished = false;
    while (left > 0) {
      const int piece = std::min(step, left);
      if (thread->done.WaitFor(static_cast<std::uint32_t>(piece)) == TWaitResult::wrSignaled) {
        finished = true;
        break;
      }
      TNetAntiFreezeBase::DoProcess(true);
      left -= piece;
    }
  } else {
    finished = thread->done.WaitFor(static_cast<std::uint32_t>(timeout)) == TWaitResult::wrSignaled;
  }
  if (!finished) {
    // Execute does not check for termination, so the socket must be closed before WaitFor;
    // otherwise the wait would last as long as the connect does. The join also keeps the thread
    // from touching the binding after the exception has left here.
    thread->Terminate();
    Close();  // makes the pending connect fail
    thread->WaitFor();
    throw ENetConnectTimeout("Connect timed out.");
  }
  thread->WaitFor();
  // Raised again on the calling thread with its original type, so callers see the same exceptions
  // as from a direct connect.
  if (thread->failure) std::rethrow_exception(thread->failure);
  if (thread->failed) throw ENetConnectException("");
}

// ---------------------------------------------------------------------------------------------
// TCP connection

TNetTCPConnection::TNetTCPConnection(TComponent* owner) : TNetComponent(owner) { RecreateReplies(); }

TNetTCPConnection::~TNetTCPConnection() {
  // The handler is closed before it is released, because release deletes only a managed one; a
  // handler owned elsewhere would otherwise stay open.
  Swallow("TCP connection: closing the I/O handler", [&] { if (ioHandler_ != nullptr) ioHandler_->Close(); });
  Swallow("TCP connection: releasing the I/O handler", [&] { SetIOHandler(nullptr); });
  SetIntercept(nullptr);
}

void TNetTCPConnection::RecreateReplies() {
  // Both replies start empty from the current reply class, so an earlier result is lost.
  greeting_ = GetReplyClass()(nullptr, nullptr);
  lastCmdResult_ = GetReplyClass()(nullptr, nullptr);
}

// Replaces the handler. A managed old one is deleted, another is only detached and stays with its
// owner. The intercept conflict is checked first, so a refused handler leaves the present one in
// place.
void TNetTCPConnection::SetIOHandler(TNetIOHandler* handler) {
  if (handler == ioHandler_) return;
  if (handler != nullptr && intercept_ != nullptr && handler->Intercept() != nullptr &&
      handler->Intercept() != intercept_)
    throw ENetException("The IOHandler already has a different Intercept assigned");
  TNetIOHandler* old = ioHandler_;
  // Cleared before the delete, so nothing called during it can reach the dying handler through
  // this object.
  ioHandler_ = nullptr;
  socket_ = nullptr;
  if (old != nullptr) {
    if (managedIOHandler_) {
      managedIOHandler_ = false;
      RemoveFreeNotification(old);
      delete old;
    } else {
      if (old->WorkTarget() == this) old->SetWorkTarget(nullptr);
      RemoveFreeNotification(old);
    }
  }
  if (handler != nullptr) {
    FreeNotification(handler);
    handler->SetWorkTarget(this);
    if (intercept_ != nullptr) handler->SetIntercept(intercept_);
    // Null for a handler that is not socket based; the client then skips the socket-only settings.
    socket_ = dynamic_cast<TNetIOHandlerSocket*>(handler);
  }
  ioHandler_ = handler;
  // Every assignment starts as not managed. Code that creates a handler must set the flag after
  // this call, as CreateIOHandler and the client's Connect do.
  managedIOHandler_ = false;
}

// Drops the pointers to a handler or intercept that is being destroyed elsewhere, so neither is
// used or deleted again.
void TNetTCPConnection::Notification(TComponent* component, TOperation operation) {
  TNetComponent::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  if (component == ioHandler_) {
    ioHandler_ = nullptr;
    socket_ = nullptr;
    managedIOHandler_ = false;
  }
  if (component == intercept_) intercept_ = nullptr;
}

TNetConnectionIntercept* TNetTCPConnection::Intercept() const {
  // A present handler's intercept is the one in effect, even when it was set on the handler
  // directly.
  return ioHandler_ != nullptr ? ioHandler_->Intercept() : intercept_;
}

void TNetTCPConnection::SetIntercept(TNetConnectionIntercept* intercept) {
  if (intercept == intercept_) return;
  if (intercept != nullptr && ioHandler_ != nullptr && ioHandler_->Intercept() != nullptr &&
      ioHandler_->Intercept() != intercept)
    throw ENetException("The IOHandler already has a different Intercept assigned");
  if (intercept_ != nullptr) RemoveFreeNotification(intercept_);
  intercept_ = intercept;
  if (intercept_ != nullptr) FreeNotification(intercept_);
  // Null is passed on as well, which takes the intercept off the handler.
  if (ioHandler_ != nullptr) ioHandler_->SetIntercept(intercept);
}

void TNetTCPConnection::CreateIOHandler() {
  if (Connected()) throw ENetException("Cannot change a connected IOHandler.");
  SetIOHandler(TNetIOHandler::CreateDefaultIOHandler(this));
  managedIOHandler_ = true;
}

void TNetTCPConnection::CheckConnected() const {
  // Tests only that a handler exists. A connection that has dropped shows up in the read or write
  // that follows.
  if (ioHandler_ == nullptr) throw ENetNotConnected("Not Connected");
}

bool TNetTCPConnection::Connected() { return ioHandler_ != nullptr && ioHandler_->Connected(); }

void TNetTCPConnection::Disconnect(bool notifyPeer) {
  if (notifyPeer) {
    // The farewell is a courtesy: if it fails, the handler still has to be closed below.
    Swallow("TCP connection: telling the peer", [&] { if (Connected()) DisconnectNotifyPeer(); });
  }
  // Asks for Opened and not Connected, so a connection the peer has already ended is still closed
  // here and its events still fire.
  if (ioHandler_ != nullptr && ioHandler_->Opened()) {
    StatusChanged(hsDisconnecting);
    ioHandler_->Close();
    DoOnDisconnected();
    StatusChanged(hsDisconnected);
  }
}

void TNetTCPConnection::DoOnDisconnected() {
  if (OnDisconnected) OnDisconnected(this);
}

void TNetTCPConnection::CheckGracefulClose(bool raiseIfDisconnected) {
  if (ioHandler_ != nullptr)
    ioHandler_->CheckForDisconnect(raiseIfDisconnected, false);
  else if (raiseIfDisconnected)
    throw ENetException("Not Connected");
}

// Collects lines until the reply class recognises the last one, then parses them together. The
// result replaces lastCmdResult_, which RaiseLastReplyError uses, so a code has to be checked
// before the next reply is read.
void TNetTCPConnection::ReadReplyLines(const INetTextEncoding& encoding) {
  CheckConnected();
  std::vector<std::string> lines;
  for (;;) {
    const std::string line = ioHandler_->ReadTextLineWaiting(0x7FFFFFFF, encoding);
    lines.push_back(line);
    if (lastCmdResult_->LineEndsReply(line)) break;
  }
  lastCmdResult_->ReplyFromLines(lines);
}

int TNetTCPConnection::ReadReplyCode(const std::vector<int>& allowedCodes, const INetTextEncoding& encoding) {
  ReadReplyLines(encoding);
  return CheckReplyCode(lastCmdResult_->NumericCode(), allowedCodes);
}

std::string TNetTCPConnection::ReadReplyCode(const std::string& allowedCode, const INetTextEncoding& encoding) {
  ReadReplyLines(encoding);
  return CheckReplyCode(lastCmdResult_->Code(), allowedCode);
}

// An empty list accepts any code. With {250, 251} a 250 is returned and a 550 raises the last
// reply as an error; with {} the 550 is returned.
int TNetTCPConnection::CheckReplyCode(int code, const std::vector<int>& allowedCodes) {
  if (!allowedCodes.empty() && std::find(allowedCodes.begin(), allowedCodes.end(), code) == allowedCodes.end())
    RaiseLastReplyError();
  return code;
}

std::string TNetTCPConnection::CheckReplyCode(const std::string& code, const std::string& allowedCode) {
  // Text codes compare without regard to case, and an empty allowed code accepts any reply.
  if (!allowedCode.empty() && !netcore::SameTextIgnoringCase(code, allowedCode)) RaiseLastReplyError();
  return code;
}

void TNetTCPConnection::RaiseLastReplyError() { lastCmdResult_->RaiseReplyAsError(); }

int TNetTCPConnection::SendCommand(const std::string& line, const std::vector<int>& allowedCodes,
                                   const INetTextEncoding& encoding) {
  CheckConnected();
  // PrepareCmd works on a copy, so the caller's line stays as it was.
  std::string cmd = line;
  PrepareCmd(cmd);
  ioHandler_->WriteTextLine(cmd, encoding);
  // The reply is read at once, so each command is paired with its own answer.
  return ReadReplyCode(allowedCodes, encoding);
}

void TNetTCPConnection::WriteRFCStrings(const std::vector<std::string>& lines) {
  CheckConnected();
  ioHandler_->WriteRFCStrings(lines, true);
}

// ---------------------------------------------------------------------------------------------
// TCP client

void TNetTCPClientCustom::SetHost(const std::string& v) {
  // Stored for handlers assigned later and passed to a present one at once. The setters below
  // follow the same pattern; those that go through Socket() take effect only on a socket-based
  // handler.
  host_ = v;
  if (IOHandler() != nullptr) IOHandler()->SetHost(v);
}

void TNetTCPClientCustom::SetPort(uint16_t v) {
  port_ = v;
  if (IOHandler() != nullptr) IOHandler()->SetPort(v);
}

void TNetTCPClientCustom::SetIPVersion(TNetIPVersion v) {
  ipVersion_ = v;
  if (Socket() != nullptr) Socket()->SetIPVersion(v);
}

void TNetTCPClientCustom::SetBoundIP(const std::string& v) {
  boundIP_ = v;
  if (Socket() != nullptr) Socket()->SetBoundIP(v);
}

void TNetTCPClientCustom::SetBoundPort(uint16_t v) {
  boundPort_ = v;
  if (Socket() != nullptr) Socket()->SetBoundPort(v);
}

void TNetTCPClientCustom::SetBoundPortMin(uint16_t v) {
  boundPortMin_ = v;
  if (Socket() != nullptr) Socket()->SetBoundPortMin(v);
}

void TNetTCPClientCustom::SetBoundPortMax(uint16_t v) {
  boundPortMax_ = v;
  if (Socket() != nullptr) Socket()->SetBoundPortMax(v);
}

void TNetTCPClientCustom::SetConnectTimeout(int v) {
  connectTimeout_ = v;
  if (IOHandler() != nullptr) IOHandler()->SetConnectTimeout(v);
}

// A present handler answers with its own value, which may have been set on it directly.
int TNetTCPClientCustom::ReadTimeout() const { return IOHandler() != nullptr ? IOHandler()->ReadTimeout() : readTimeout_; }

void TNetTCPClientCustom::SetReadTimeout(int v) {
  readTimeout_ = v;
  if (IOHandler() != nullptr) IOHandler()->SetReadTimeout(v);
}

TNetReuseSocket TNetTCPClientCustom::ReuseSocket() const {
  return Socket() != nullptr ? Socket()->ReuseSocket() : reuseSocket_;
}

void TNetTCPClientCustom::SetReuseSocket(TNetReuseSocket v) {
  reuseSocket_ = v;
  if (Socket() != nullptr) Socket()->SetReuseSocket(v);
}

bool TNetTCPClientCustom::UseNagle() const { return Socket() != nullptr ? Socket()->UseNagle() : useNagle_; }

void TNetTCPClientCustom::SetUseNagle(bool v) {
  useNagle_ = v;
  if (Socket() != nullptr) Socket()->SetUseNagle(v);
}

// Runs when a handler is assigned and again on each Connect, so settings and events changed in
// between reach it too.
void TNetTCPClientCustom::PassSettings() {
  TNetIOHandler* h = IOHandler();
  if (h == nullptr) return;
  if (!destination_.empty()) h->SetDestination(destination_);
  h->SetPort(port_);
  h->SetHost(host_);
  h->SetConnectTimeout(connectTimeout_);
  h->SetReadTimeout(readTimeout_);
  if (TNetIOHandlerSocket* s = Socket()) {
    s->SetBoundIP(boundIP_);
    s->SetBoundPort(boundPort_);
    s->SetBoundPortMin(boundPortMin_);
    s->SetBoundPortMax(boundPortMax_);
    s->SetIPVersion(ipVersion_);
    s->SetReuseSocket(reuseSocket_);
    s->SetUseNagle(useNagle_);
    // The client's events replace those of the handler, even when the client has none set.
    s->OnBeforeBind = OnBeforeBind;
    s->OnAfterBind = OnAfterBind;
    s->OnSocketAllocated = OnSocketAllocated;
  }
}

void TNetTCPClientCustom::SetIOHandler(TNetIOHandler* handler) {
  // Comes first because PassSettings reads the handler just installed; with null it returns at
  // once.
  TNetTCPConnection::SetIOHandler(handler);
  PassSettings();
}

void TNetTCPClientCustom::MakeImplicitClientHandler() {
  // Calls the base setter to skip PassSettings, which Connect runs itself before opening. The
  // handler is not yet managed afterwards.
  TNetTCPConnection::SetIOHandler(TNetIOHandler::CreateDefaultIOHandler(this));
}

void TNetTCPClientCustom::DoOnConnected() {
  if (OnConnected) OnConnected(this);
}

// Checks the state and settings before anything is created, so those errors leave the client
// unchanged. A handler is made only when none is assigned.
void TNetTCPClientCustom::Connect() {
  if (Connected()) throw ENetAlreadyConnected("Already connected.");
  if (host_.empty()) throw ENetHostRequired("A Host is required");
  if (port_ == 0) throw ENetPortRequired("A Port is required");
  if (IOHandler() == nullptr) {
    MakeImplicitClientHandler();
    SetManagedIOHandler(true);
    // Only a handler made here gets the client's status event; an assigned one keeps its own.
    IOHandler()->OnStatus = OnStatus;
  }
  try {
    PassSettings();
    IOHandler()->Open();
    // The intercept is told only once the handler is open, and before the connected status and
    // event, so it is ready when OnConnected starts to use the connection.
    if (IOHandler()->Intercept() != nullptr) IOHandler()->Intercept()->Connect(this);
    StatusChanged(hsConnected, {host_});
    DoOnConnected();
  } catch (...) {
    // An exception from the intercept or from OnConnected ends up here as well and closes the
    // connection. A managed handler is then deleted, so the next Connect builds a new one; an
    // assigned handler stays in place, closed.
    if (IOHandler() != nullptr) {
      Swallow("TCP connection: closing after a failed connect", [&] { IOHandler()->Close(); });
      if (ManagedIOHandler()) TNetTCPConnection::SetIOHandler(nullptr);
    }
    throw;
  }
}

std::string TNetTCPClientCustom::ConnectAndGetAll() {
  Connect();
  std::string text;
  try {
    // The end of the text is the peer closing the connection, so this suits only servers that
    // close after their answer.
    text = IOHandler()->ReadUntilClosed();
  } catch (...) {
    Disconnect();
    throw;
  }
  Disconnect();
  return text;
}
