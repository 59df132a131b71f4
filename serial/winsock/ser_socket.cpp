/*
 * Wraps a Winsock library loaded at run time and runs the connections of socket-based ports on top
 * of it. The base class resolves the functions, performs the startup and passes most call failures
 * through Checked to OnWsError or an exception. The device socket owns the connections:
 * PollConnection tests their sockets without waiting and calls the Notify methods, which update
 * the connection and its dispatcher and then run the base class handlers. The lock is recursive
 * because polling reaches methods that take it again. One shared device socket is created on first
 * use and lasts until StopDeviceSocket.
 */
#include "serial/winsock/ser_socket.h"

#include <algorithm>

#include "platform/base/winsock_errors.h"
#include "serial/errors.h"
#include "serial/winsock/winsock_dispatcher.h"

namespace {

// The library's own message table is asked first, the system's text only when the table has none.
std::string CodeText(int32_t code) {
  std::string text = LookupErrorMessage(code);
  if (text.empty()) text = SystemErrorMessage(code);
  return text;
}

}  // namespace

ESerSocketException ESerSocketException::CreateNotReady(int32_t code) {
  std::string text = LookupErrorMessage(ecWinsockNotReady);
  const size_t at = text.find("%s");
  // The reason replaces the placeholder in the general "not ready" message. The exception carries
  // the code of the reason, not ecWinsockNotReady.
  if (at != std::string::npos) text.replace(at, 2, CodeText(code));
  return ESerSocketException(text, code);
}

ESerSocketException ESerSocketException::CreateFromCode(int32_t code) { return ESerSocketException(CodeText(code), code); }

// ---------------------------------------------------------------------------------------------
// Socket component

struct TSerSocket::Functions {
  WsFn::WSAStartup startup = nullptr;
  WsFn::WSACleanup cleanup = nullptr;
  WsFn::WSAGetLastError lastError = nullptr;
  WsFn::socket socket = nullptr;
  WsFn::closesocket close = nullptr;
  WsFn::bind bind = nullptr;
  WsFn::listen listen = nullptr;
  WsFn::accept accept = nullptr;
  WsFn::connect connect = nullptr;
  WsFn::recv recv = nullptr;
  WsFn::send send = nullptr;
  WsFn::ioctlsocket ioctl = nullptr;
  WsFn::setsockopt setOption = nullptr;
  WsFn::getsockopt getOption = nullptr;
  WsFn::getsockname localName = nullptr;
  WsFn::select select = nullptr;
  WsFn::htons htons = nullptr;
  WsFn::inet_addr inetAddr = nullptr;
};

TSerSocket::TSerSocket(TComponent* AOwner, const char* libraryName)
    : TSerBaseComponent(AOwner), fn_(std::make_unique<Functions>()) {
  module_ = WsLoadLibrary(libraryName);
  bool all = module_ != nullptr;
  // Fills one slot and clears all when the function is missing, so a library lacking a single
  // entry point counts as not loaded.
  const auto bind = [&](auto& slot, const char* name) {
    slot = module_ ? reinterpret_cast<std::remove_reference_t<decltype(slot)>>(WsGetProcAddress(module_, name)) : nullptr;
    all = all && slot != nullptr;
  };
  bind(fn_->startup, "WSAStartup");
  bind(fn_->cleanup, "WSACleanup");
  bind(fn_->lastError, "WSAGetLastError");
  bind(fn_->socket, "socket");
  bind(fn_->close, "closesocket");
  bind(fn_->bind, "bind");
  bind(fn_->listen, "listen");
  bind(fn_->accept, "accept");
  bind(fn_->connect, "connect");
  bind(fn_->recv, "recv");
  bind(fn_->send, "send");
  bind(fn_->ioctl, "ioctlsocket");
  bind(fn_->setOption, "setsockopt");
  bind(fn_->getOption, "getsockopt");
  bind(fn_->localName, "getsockname");
  bind(fn_->select, "select");
  bind(fn_->htons, "htons");
  bind(fn_->inetAddr, "inet_addr");
  loaded_ = all;
  if (!loaded_) {
    // The failure is remembered, and RequireStartup later turns it into an exception in each
    // wrapper before a null function pointer could be called.
    startupError_ = ecWinsockLoad;
    StartupErrorHook();
    return;
  }
  TWsData data{};
  // Requests Winsock 1.1, with the major version in the low byte and the minor version in the high
  // byte.
  startupError_ = fn_->startup(0x0101, &data);
  // Stays true even if the version check below fails, because a successful startup must still be
  // matched by a cleanup.
  started_ = startupError_ == 0;
  if (startupError_ != 0) {
    StartupErrorHook();
  } else if (data.wVersion != 0x0101) {
    startupError_ = ecWinsockVersion;
    StartupErrorHook();
  }
}

TSerSocket::~TSerSocket() {
  // Cleanup lives inside the loaded module, so it has to run before the module is released.
  if (loaded_ && started_) fn_->cleanup();
  if (module_) WsFreeLibrary(module_);
}

void TSerSocket::RequireStartup() const {
  if (startupError_ != 0) throw ESerSocketException::CreateNotReady(startupError_);
}

// Passes the result through and reports a failure on the way. With wouldBlockIsFine, a call that
// merely cannot finish yet goes unreported, but the caller still receives WS_SOCKET_ERROR. When
// OnWsError is set, its return value is not used here.
int TSerSocket::Checked(TWsSocket s, int result, bool wouldBlockIsFine) {
  if (result != WS_SOCKET_ERROR) return result;
  const int code = fn_->lastError();
  if (wouldBlockIsFine && (code == kWsWouldBlock || code == kWsInProgress)) return result;
  NotifyError(s, code);
  return result;
}

int TSerSocket::WsLastError() {
  RequireStartup();
  return fn_->lastError();
}

TWsSocket TSerSocket::WsAccept(TWsSocket s, TWsSockAddrIn* address) {
  RequireStartup();
  TWsSockAddrIn ignored;
  int length = sizeof(TWsSockAddrIn);
  const TWsSocket r = fn_->accept(s, address ? address : &ignored, &length);
  // accept signals failure with an invalid socket, so WS_SOCKET_ERROR is passed to get the usual
  // error handling. Having no peer waiting is not reported.
  if (r == WS_INVALID_SOCKET) Checked(s, WS_SOCKET_ERROR, true);
  return r;
}

int TSerSocket::WsBind(TWsSocket s, const TWsSockAddrIn& address) {
  RequireStartup();
  return Checked(s, fn_->bind(s, &address, sizeof address), false);
}

int TSerSocket::WsClose(TWsSocket s) {
  RequireStartup();
  return Checked(s, fn_->close(s), false);
}

int TSerSocket::WsConnect(TWsSocket s, const TWsSockAddrIn& address) {
  RequireStartup();
  // On a non-blocking socket connect usually returns before it is done; PollConnection later
  // notices the outcome.
  return Checked(s, fn_->connect(s, &address, sizeof address), true);
}

TWsSocket TSerSocket::WsNewStreamSocket() {
  RequireStartup();
  const TWsSocket s = fn_->socket(WS_AF_INET, WS_SOCK_STREAM, WS_IPPROTO_TCP);
  // There is no socket to hand to OnWsError yet, so this failure is thrown directly.
  if (s == WS_INVALID_SOCKET) throw ESerSocketException::CreateFromCode(fn_->lastError());
  // Non-blocking mode keeps a later connect, receive or send on this socket from holding up the
  // polling caller.
  uint32_t nonBlocking = 1;
  fn_->ioctl(s, WS_FIONBIO, &nonBlocking);
  return s;
}

int TSerSocket::WsListen(TWsSocket s, int backlog) {
  RequireStartup();
  return Checked(s, fn_->listen(s, backlog), true);
}

int TSerSocket::WsReceive(TWsSocket s, uint8_t* buffer, int length, int flags) {
  RequireStartup();
  // A result of 0 means the peer closed its side; it passes through unchanged, and NotifyRead
  // relies on it.
  return Checked(s, fn_->recv(s, reinterpret_cast<char*>(buffer), length, flags), true);
}

int TSerSocket::WsSend(TWsSocket s, const uint8_t* buffer, int length, int flags) {
  RequireStartup();
  return Checked(s, fn_->send(s, reinterpret_cast<const char*>(buffer), length, flags), true);
}

int TSerSocket::WsSetOption(TWsSocket s, int level, int option, const void* value, int length) {
  RequireStartup();
  return Checked(s, fn_->setOption(s, level, option, static_cast<const char*>(value), length), false);
}

int TSerSocket::WsGetOption(TWsSocket s, int level, int option, void* value, int* length) {
  RequireStartup();
  // Returned without Checked, so a failure raises no event or exception and the caller has to look
  // at the result.
  return fn_->getOption(s, level, option, static_cast<char*>(value), length);
}

int TSerSocket::WsLocalAddress(TWsSocket s, TWsSockAddrIn& address) {
  RequireStartup();
  int length = sizeof address;
  return fn_->localName(s, &address, &length);
}

bool TSerSocket::WsReady(TWsSocket s, bool writable) {
  RequireStartup();
  TWsFdSet set{};
  set.fd_count = 1;
  set.fd_array[0] = s;
  const TWsTimeVal now{0, 0};
  // The zero timeout makes select answer at once, and an error counts as not ready. A listening
  // socket is readable when a peer waits, a connecting one writable when the connect has finished.
  return fn_->select(0, writable ? nullptr : &set, writable ? &set : nullptr, nullptr, &now) > 0;
}

uint16_t TSerSocket::WsHtons(uint16_t v) {
  RequireStartup();
  return fn_->htons(v);
}

uint32_t TSerSocket::WsInetAddr(const std::string& text) {
  RequireStartup();
  return fn_->inetAddr(text.c_str());
}

int TSerSocket::NotifyError(TWsSocket s, int code) {
  // A handler takes the place of the exception, so with one installed the calling code carries on
  // after an error.
  if (OnWsError) return OnWsError(s, code);
  throw ESerSocketException::CreateFromCode(code);
}

void TSerSocket::NotifyAccept(TWsSocket s) {
  if (OnWsAccept) OnWsAccept(s);
}
void TSerSocket::NotifyConnect(TWsSocket s) {
  if (OnWsConnect) OnWsConnect(s);
}
void TSerSocket::NotifyDisconnect(TWsSocket s) {
  if (OnWsDisconnect) OnWsDisconnect(s);
}
void TSerSocket::NotifyRead(TWsSocket s) {
  if (OnWsRead) OnWsRead(s);
}
void TSerSocket::NotifyWrite(TWsSocket s) {
  if (OnWsWrite) OnWsWrite(s);
}

// ---------------------------------------------------------------------------------------------
// Device socket

TSerDeviceSocket::TSerDeviceSocket(const char* libraryName) : TSerSocket(nullptr, libraryName) {}

TSerDeviceSocket::~TSerDeviceSocket() {
  // Connections are removed here, while the library is still loaded; the base destructor unloads
  // it afterwards.
  std::lock_guard<std::recursive_mutex> lock(lock_);
  while (!connections_.empty()) RemoveConnection(connections_.back()->Socket);
}

TWsConnection* TSerDeviceSocket::AddConnection(TWsSocket s, uint32_t inputSize, uint32_t outputSize) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  auto c = std::make_unique<TWsConnection>(inputSize, outputSize);
  c->Socket = s;
  c->TerminalType = terminalType_;
  connections_.push_back(std::move(c));
  // The list keeps ownership; the pointer is valid until RemoveConnection erases the entry.
  return connections_.back().get();
}

TWsConnection* TSerDeviceSocket::FindConnection(TWsSocket s) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  // Repeats the last lookup without a search. WS_INVALID_SOCKET marks an empty cache and is
  // therefore never matched against it.
  if (s != WS_INVALID_SOCKET && s == cachedSocket_) return cachedConnection_;
  for (const auto& c : connections_)
    if (c->Socket == s || c->AcceptedSocket == s) {
      cachedSocket_ = s;
      cachedConnection_ = c.get();
      return c.get();
    }
  return nullptr;
}

int TSerDeviceSocket::RemoveConnection(TWsSocket s) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  // Matches the connection's own socket only; passing an accepted peer's socket answers -1.
  auto it = std::find_if(connections_.begin(), connections_.end(), [s](const auto& c) { return c->Socket == s; });
  if (it == connections_.end()) return -1;
  TWsConnection& c = **it;
  // Shut down: the accepted peer (a listener's) and the connection's own socket.
  if (c.AcceptedSocket != WS_INVALID_SOCKET && c.AcceptedSocket != c.Socket) WsClose(c.AcceptedSocket);
  // A connected client has AcceptedSocket equal to Socket, and the comparison above keeps it from
  // being closed twice.
  if (c.Socket != WS_INVALID_SOCKET) WsClose(c.Socket);
  connections_.erase(it);
  // The cache may point at the connection just destroyed, so it is emptied.
  cachedSocket_ = WS_INVALID_SOCKET;
  cachedConnection_ = nullptr;
  return 0;
}

TSerWinsockDispatcher* TSerDeviceSocket::DispatcherOf(TWsConnection& c) const {
  return static_cast<TSerWinsockDispatcher*>(c.Dispatcher);
}

TWsSocket TSerDeviceSocket::DataSocket(const TWsConnection& c) const {
  // A client exchanges data on its own socket. A listener does so on the accepted peer's, as its
  // own socket only takes new peers.
  return c.ClientMode ? c.Socket : c.AcceptedSocket;
}

void TSerDeviceSocket::MarkConnected(TWsConnection& c, bool connected) {
  c.State = connected ? 1 : 0;
  if (TSerWinsockDispatcher* d = DispatcherOf(c)) d->connected_ = connected;
}

void TSerDeviceSocket::PollConnection(TWsConnection& c) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  if (c.State == 0) {
    if (c.ClientMode) {
      // NotifyConnect sets AcceptedSocket and a client's own disconnect leaves it set, so a client
      // that has lost its connection is not reported as connected again.
      if (c.AcceptedSocket == WS_INVALID_SOCKET && WsReady(c.Socket, true)) {
        int error = 0;
        int length = sizeof error;
        // Writable only says that the attempt has ended. An error of 0 means connected; other
        // values are translated to Winsock codes before being reported.
        WsGetOption(c.Socket, WS_SOL_SOCKET, WS_SO_ERROR, &error, &length);
        if (error == 0)
          NotifyConnect(c.Socket);
        else
          NotifyError(c.Socket, WinsockErrorOfErrno(error));
      }
    } else if (WsReady(c.Socket, false)) {
      NotifyAccept(c.Socket);
    }
  } else if (!c.ClientMode && WsReady(c.Socket, false)) {
    NotifyAccept(c.Socket);  // a second peer: accepted and closed at once
  }
  // Tested afresh because the steps above may just have set State to 1; data already waiting is
  // then read in the same poll.
  if (c.State == 1) {
    const TWsSocket data = DataSocket(c);
    if (WsReady(data, false)) NotifyRead(data);
    // NotifyRead may have ended the connection, so State is checked again before pending output is
    // sent.
    if (c.State == 1 && c.OutputPending() > 0) c.Flush();
  }
}

void TSerDeviceSocket::NotifyAccept(TWsSocket s) {
  TWsConnection* c = FindConnection(s);
  if (c == nullptr || c->Socket != s) return TSerSocket::NotifyAccept(s);
  TSerWinsockDispatcher* d = DispatcherOf(*c);
  if (c->AcceptedSocket != WS_INVALID_SOCKET) {
    // One peer per listener.
    const TWsSocket extra = WsAccept(s, nullptr);
    // Accepting and closing the extra peer takes it off the waiting queue; otherwise the listener
    // would stay readable at every poll.
    if (extra != WS_INVALID_SOCKET) WsClose(extra);
    return TSerSocket::NotifyAccept(s);
  }
  TWsSockAddrIn peer;
  const TWsSocket accepted = WsAccept(s, &peer);
  if (accepted == WS_INVALID_SOCKET) {
    if (d) d->remote_ = TWsSockAddrIn();
    return TSerSocket::NotifyAccept(s);
  }
  c->AcceptedSocket = accepted;
  // The connection now answers to a different accepted socket, so an earlier cached lookup is
  // discarded.
  cachedSocket_ = WS_INVALID_SOCKET;
  // The dispatcher may refuse the peer; without a dispatcher it is refused too. A refused peer is
  // closed and the listener goes on waiting.
  if (d != nullptr && d->AskAccept()) {
    d->remote_ = peer;
    MarkConnected(*c, true);
  } else {
    WsClose(accepted);
    c->AcceptedSocket = WS_INVALID_SOCKET;
    if (d) d->remote_ = TWsSockAddrIn();
  }
  TSerSocket::NotifyAccept(s);
}

void TSerDeviceSocket::NotifyConnect(TWsSocket s) {
  if (TWsConnection* c = FindConnection(s)) {
    // The connected state is set before NotifyPort, so whoever receives the event already sees it.
    MarkConnected(*c, true);
    if (c->ClientMode) c->AcceptedSocket = c->Socket;
    if (TSerWinsockDispatcher* d = DispatcherOf(*c)) d->NotifyPort(snConnect);
  }
  TSerSocket::NotifyConnect(s);
}

void TSerDeviceSocket::NotifyRead(TWsSocket s) {
  TWsConnection* c = FindConnection(s);
  if (c == nullptr) return TSerSocket::NotifyRead(s);
  uint8_t buffer[4096];
  bool closed = false;
  while (c->InputFree() > 0) {
    // Never asks for more than the input buffer can take. With 10000 bytes free it asks for 4096;
    // data that does not fit stays in the socket for a later poll.
    const int want = static_cast<int>(std::min<uint32_t>(c->InputFree(), sizeof buffer));
    const int r = WsReceive(s, buffer, want, 0);
    if (r > 0) {
      c->FilterReceived(buffer, static_cast<size_t>(r));
      // Fewer bytes than requested suggests that nothing more is waiting, which saves another
      // receive call.
      if (r < want) break;
    } else {
      closed = r == 0;  // an error other than would-block went to NotifyError already
      break;
    }
  }
  TSerSocket::NotifyRead(s);
  // Follows the read event, so the last data is announced before the connection is marked as
  // closed.
  if (closed) NotifyDisconnect(s);
}

void TSerDeviceSocket::NotifyDisconnect(TWsSocket s) {
  TWsConnection* c = FindConnection(s);
  if (c != nullptr) {
    TSerWinsockDispatcher* d = DispatcherOf(*c);
    // Decided before the sockets change, as it selects the event below: snClosed for the
    // connection's own socket, snPeerClosed for an accepted peer.
    const bool own = s == c->Socket;
    if (d) d->remote_ = TWsSockAddrIn();
    MarkConnected(*c, false);
    // A listener closes its peer and returns to waiting for another. A client's socket stays open
    // here until RemoveConnection closes it.
    if (!own || !c->ClientMode) {
      if (c->AcceptedSocket != WS_INVALID_SOCKET && c->AcceptedSocket != c->Socket) WsClose(c->AcceptedSocket);
      c->AcceptedSocket = WS_INVALID_SOCKET;
    }
    cachedSocket_ = WS_INVALID_SOCKET;
    if (d) d->NotifyPort(own ? snClosed : snPeerClosed);
  }
  TSerSocket::NotifyDisconnect(s);
}

namespace {
std::unique_ptr<TSerDeviceSocket> gDeviceSocket;
}

TSerDeviceSocket& DeviceSocket() {
  // Creation takes no lock; StartDeviceSocket can be called to have the object made early.
  if (!gDeviceSocket) gDeviceSocket = std::make_unique<TSerDeviceSocket>();
  return *gDeviceSocket;
}

void StartDeviceSocket() { DeviceSocket(); }

// Destroys the object together with its remaining connections, so references obtained earlier
// become invalid. A later DeviceSocket call creates a new one.
void StopDeviceSocket() { gDeviceSocket.reset(); }
