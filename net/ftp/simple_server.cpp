/*
 * Opens a listening socket, waits in short slices for one incoming connection and accepts it on
 * the connection's own binding. Listen drives the sequence: BeginListen if nothing is listening
 * yet, then WaitForConnection, then the accept and AfterAccept. listenHandle_ remembers the
 * listening socket apart from the binding, so it can still be closed once the binding holds
 * another socket. An enabled transparent proxy takes over the bind and the wait, and listenHandle_
 * stays unused on that path.
 */
#include "net/ftp/simple_server.h"

#include "net/core/socks.h"
#include "net/ftp/ftp_exceptions.h"
#include "net/system/socket_list.h"
#include "platform/base/swallow.h"

#include <memory>

TNetSimpleServer::TNetSimpleServer(TComponent* owner) : TNetTCPConnection(owner) {}

TNetSimpleServer::~TNetSimpleServer() {
  // Matters after a BeginListen that no Listen followed; a finished Listen leaves the handle
  // invalid, and this does nothing.
  Swallow("simple server: closing the listening socket", [&] { CloseListenHandle(); });
}

void TNetSimpleServer::SetIPVersion(TNetIPVersion value) {
  ipVersion_ = value;
  if (Socket() != nullptr) Socket()->SetIPVersion(value);
}

TNetSocketHandle* TNetSimpleServer::Binding() const { return Socket() != nullptr ? Socket()->Binding() : nullptr; }

void TNetSimpleServer::SetIOHandler(TNetIOHandler* handler) {
  if (handler != nullptr && dynamic_cast<TNetIOHandlerSocket*>(handler) == nullptr)
    throw ENetCannotUseNonSocketIOHandler();
  TNetTCPConnection::SetIOHandler(handler);
}

void TNetSimpleServer::DoBeforeBind() {
  if (OnBeforeBind) OnBeforeBind(this);
}

void TNetSimpleServer::DoAfterBind() {
  if (OnAfterBind) OnAfterBind(this);
}

void TNetSimpleServer::Abort() { abortRequested_ = true; }

void TNetSimpleServer::ResetState() {
  abortRequested_ = false;
  listening_ = false;
}

void TNetSimpleServer::BeginListen() {
  // Forgets an earlier Abort. One called between BeginListen and Listen still counts, because
  // Listen skips BeginListen when already listening.
  ResetState();
  if (IOHandler() == nullptr) CreateIOHandler();
  TNetIOHandlerSocket* socket = Socket();
  socket->SetIPVersion(ipVersion_);
  socket->Open();
  TNetSocketHandle* binding = socket->Binding();
  if (TNetCustomTransparentProxy* proxy = EnabledProxy()) {
    // The proxy binds a port of its own and reports it as the binding's local address.
    binding->SetIP(boundIP_);
    proxy->BindToAddress(socket, boundPort_);
    listening_ = true;
    return;
  }
  try {
    DoBeforeBind();
    binding->SetIPVersion(ipVersion_);
    binding->AllocateSocket(1, 0);
    {
      std::lock_guard<std::mutex> g(listenLock_);
      listenHandle_ = binding->Handle();
    }
    binding->SetIP(boundIP_);
    binding->SetPort(boundPort_);
    binding->SetClientPortMin(boundPortMin_);
    binding->SetClientPortMax(boundPortMax_);
    if (reuseSocket_) binding->SetReuseSocket(rsTrue);
    binding->BindToAddress();
    DoAfterBind();
  } catch (...) {
    {
      // Withdraws the handle before the socket closes, so a later CloseListenHandle cannot close a
      // reused handle value.
      std::lock_guard<std::mutex> g(listenLock_);
      listenHandle_ = NetInvalidSocket;
    }
    binding->CloseSocket();
    throw;
  }
  binding->Listen(1);
  listening_ = true;
}

TNetCustomTransparentProxy* TNetSimpleServer::EnabledProxy() const {
  TNetIOHandlerSocket* socket = Socket();
  if (socket == nullptr) return nullptr;
  TNetCustomTransparentProxy* proxy = socket->TransparentProxy();
  return proxy != nullptr && proxy->Enabled() ? proxy : nullptr;
}

bool TNetSimpleServer::WaitForConnection(int timeout) {
  TNetCustomTransparentProxy* proxy = EnabledProxy();
  std::unique_ptr<TNetSocketList> list;
  if (proxy == nullptr) {
    list.reset(TNetSocketList::NewSocketList());
    list->AddHandle(listenHandle_);
  }
  const auto waitSlice = [&](int ms) {
    if (abortRequested_) return false;
    return proxy != nullptr ? proxy->Listen(Socket(), ms) : list->SelectRead(ms);
  };
  // Both values mean no limit; the loop below ends only on a connection, an abort or an exception.
  if (timeout == -1) timeout = -2;
  if (timeout < 0) {
    for (;;) {
      if (waitSlice(acceptWait_)) return true;
      if (abortRequested_) return false;
    }
  }
  // Waiting in slices lets an abort be noticed. With acceptWait_ 1000, a timeout of 2500 becomes
  // waits of 1000, 1000 and 500.
  while (timeout > acceptWait_) {
    if (waitSlice(acceptWait_)) return true;
    if (abortRequested_) return false;
    timeout -= acceptWait_;
  }
  return waitSlice(timeout);
}

void TNetSimpleServer::CloseListenHandle() {
  TNetStackSocketHandle handle;
  {
    std::lock_guard<std::mutex> g(listenLock_);
    // Taking the handle and invalidating it under one lock means that only one caller gets to
    // close it.
    handle = listenHandle_;
    listenHandle_ = NetInvalidSocket;
  }
  if (handle == NetInvalidSocket) return;
  TNetSocketHandle* binding = Binding();
  // If the binding still owns this handle, it must do the closing itself. Otherwise it holds
  // another socket, such as the accepted one, which has to stay open.
  if (binding != nullptr && binding->HasSocketHandle() && binding->Handle() == handle) {
    binding->CloseSocket();
    return;
  }
  Swallow("simple server: disconnecting the listening socket", [&] {
    GStackInstance->DisconnectSocket(handle);
  });
}

void TNetSimpleServer::Listen(int timeout) {
  if (!listening_) BeginListen();
  if (EnabledProxy() != nullptr) {
    // The connection to the proxy becomes the accepted connection once the proxy reports it.
    bool ready = false;
    try {
      // An abort that arrives together with the connection wins, and the call ends as a timeout.
      ready = WaitForConnection(timeout) && !abortRequested_;
    } catch (...) {
      listening_ = false;
      IOHandler()->Close();
      throw;
    }
    listening_ = false;
    if (!ready) {
      IOHandler()->Close();
      throw ENetAcceptTimeout();
    }
    IOHandler()->AfterAccept();
    return;
  }
  bool ready = false;
  bool accepted = false;
  try {
    ready = WaitForConnection(timeout) && !abortRequested_;
    if (ready) {
      accepted = Binding()->Accept(listenHandle_);
      if (accepted) IOHandler()->AfterAccept();
    }
  } catch (...) {
    listening_ = false;
    CloseListenHandle();
    throw;
  }
  // One connection only: the listening socket goes in every case.
  listening_ = false;
  CloseListenHandle();
  if (!ready) throw ENetAcceptTimeout();
}
