/*
 * Sets up, resets and tears down the state of one FTP connection and the data channel prepared for
 * its next transfer. A context owns at most one channel: creating one ends its predecessor, and
 * the context's destructor ends the last. The channel picks a listener or a client connection and
 * copies address, ports and protection from server and context at that moment. The lock in the
 * context covers the channel pointer, so that another thread can stop a transfer while the
 * connection's own thread remains the one that frees it.
 */
#include "net/ftp/ftp_context.h"

#include "net/ftp/ftp_server.h"
#include "net/ftp/simple_server.h"
#include "platform/base/swallow.h"

TNetFTPServerContextBase::TNetFTPServerContextBase(TNetTCPConnection* connection, TNetContextList* list,
                                                   TNetYarn* yarn)
    : TNetServerContext(connection, list, yarn) {
  // Named with its class because virtual dispatch doesn't reach a derived override during
  // construction; the derived constructor runs its own reset afterwards.
  TNetFTPServerContextBase::ResetSession();
}

void TNetFTPServerContextBase::ResetSession() {
  userType_ = TNetFTPUserType::NoUser;
  authenticated_ = false;
  alloSize_ = 0;
  currentDir_.assign(1, u'/');
  homeDir_.clear();
  host_.clear();
  userName_.clear();
  password_.clear();
  account_.clear();
  renameFrom_.clear();
  sessionNumber_ = 0;
  utf8Names_ = false;
  accountRequired_ = false;
}

// ---------------------------------------------------------------------------------------------

TNetDataChannel::TNetDataChannel(bool passive, TNetFTPServer* server, bool requirePASVFromSameIP,
                                 TNetFTPServerContext* context)
    : passive_(passive),
      context_(context),
      server_(server),
      errorReply_(std::make_unique<TNetReplyRFC>()),
      okReply_(std::make_unique<TNetReplyRFC>()),
      finalReply_(std::make_unique<TNetReplyRFC>()),
      requirePASVFromSameIP_(requirePASVFromSameIP) {
  // The data connection uses the local address and IP version of the control connection. Without a
  // binding the address stays empty and the version IPv4.
  std::string localIP;
  TNetIPVersion version = Net_IPv4;
  if (TNetSocketHandle* control = context->Binding()) {
    localIP = control->IP();
    version = control->IPVersion();
  }
  if (passive) {
    auto listener = std::make_unique<TNetSimpleServer>();
    listener->SetBoundIP(localIP);
    // The range applies only when both ends are set; a single 0 selects the fixed default port.
    if (server->PASVBoundPortMin() != 0 && server->PASVBoundPortMax() != 0) {
      listener->SetBoundPortMin(server->PASVBoundPortMin());
      listener->SetBoundPortMax(server->PASVBoundPortMax());
    } else {
      listener->SetBoundPort(server->DefaultDataPort());
    }
    listener->SetIPVersion(version);
    // The data port is bound again right after each transfer.
    listener->SetReuseSocket(true);
    // The handlers hold plain pointers to server and context, so both must outlive the data
    // connection.
    listener->OnBeforeBind = [server, context](TObject*) { server->DoDataPortBeforeBind(context); };
    listener->OnAfterBind = [server, context](TObject*) { server->DoDataPortAfterBind(context); };
    dataConnection_ = std::move(listener);
  } else {
    auto client = std::make_unique<TNetTCPClient>();
    client->SetBoundIP(localIP);
    client->SetBoundPort(server->DefaultDataPort());
    client->SetIPVersion(version);
    client->SetReuseSocket(rsTrue);
    dataConnection_ = std::move(client);
  }
  // The server's own handler supplies a matching one for the data connection; a plain socket stack
  // takes over when there is none or it returns null.
  TNetIOHandler* handler = server->IOHandler() != nullptr ? server->IOHandler()->MakeClientIOHandler() : nullptr;
  if (handler == nullptr) handler = new TNetIOHandlerStack(nullptr);
  if (auto* socket = dynamic_cast<TNetIOHandlerSocket*>(handler)) {
    socket->SetIPVersion(version);
    // A passive channel already has these handlers on its listener.
    if (!passive) {
      socket->OnBeforeBind = [server, context](TObject*) { server->DoDataPortBeforeBind(context); };
      socket->OnAfterBind = [server, context](TObject*) { server->DoDataPortAfterBind(context); };
    }
  }
  // Protection is read once, at creation, so a later change affects only the next channel.
  // Unprotected data passes through the TLS handler unencrypted; otherwise the flag leaves the
  // handshake to the transfer.
  if (auto* tls = dynamic_cast<TNetSSLIOHandlerSocketBase*>(handler)) {
    if (!context->ProtectData())
      tls->SetPassThrough(true);
    else
      NegotiateTLS = true;
  }
  dataConnection_->SetIOHandler(handler);
  dataConnection_->SetManagedIOHandler(true);
}

TNetDataChannel::~TNetDataChannel() {
  // An exception leaving a destructor would end the program, so the disconnect runs inside
  // Swallow.
  Swallow("FTP data channel: disconnect", [&] { if (dataConnection_) dataConnection_->Disconnect(false); });
}

void TNetDataChannel::Stop() {
  // Set before closing, so that a transfer woken by the closed socket can already see that it was
  // stopped.
  stopped_ = true;
  if (auto* listener = dynamic_cast<TNetSimpleServer*>(dataConnection_.get())) {
    // While still waiting for the client there is only the listening side to abort. Once that is
    // over, or on an active channel, the data socket is closed, if there is one.
    if (listener->Listening()) {
      listener->Abort();
      return;
    }
  }
  if (auto* socket = dataConnection_->Socket())
    if (TNetSocketHandle* binding = socket->Binding()) binding->CloseSocket();
}

// ---------------------------------------------------------------------------------------------

TNetFTPServerContext::TNetFTPServerContext(TNetTCPConnection* connection, TNetContextList* list, TNetYarn* yarn)
    : TNetFTPServerContextBase(connection, list, yarn) {
  TNetFTPServerContext::ResetSession();
}

TNetFTPServerContext::~TNetFTPServerContext() {
  // Ended here while the context is still whole, since the channel points back to it.
  Swallow("FTP context: ending the data channel", [&] { KillDataChannel(); });
}

// The data channel, failed-login count, transfer mode, restart position and security options are
// not touched; ending a channel takes a separate KillDataChannel.
void TNetFTPServerContext::ResetSession() {
  TNetFTPServerContextBase::ResetSession();
  dataType_ = TNetFTPTransferType::ASCII;
  dataPort_ = 0;
  fileStructure_ = TNetFTPDataStructure::File;
  passiveMode_ = false;
  epsvAll_ = false;
  protectData_ = false;
  pbszDone_ = false;
}

bool TNetFTPServerContext::CheckLoggedIn(TNetCommand* command) {
  if (Authenticated()) return true;
  command->Reply().StoreReply(530, "Not logged in.");
  return false;
}

void TNetFTPServerContext::CreateDataChannel(bool passive) {
  // The old channel goes first because both may bind the same default data port.
  KillDataChannel();
  auto channel = std::make_unique<TNetDataChannel>(passive, ftpServer_, securityOptions_.RequirePASVFromSameIP, this);
  // The channel is built before locking, so StopDataChannel waits only for the pointer assignment.
  std::lock_guard<std::mutex> g(channelLock_);
  dataChannel_ = std::move(channel);
}

void TNetFTPServerContext::KillDataChannel() {
  // The pointer is taken out under the lock, but stopping and freeing happen after its release,
  // when other threads already find no channel.
  std::unique_ptr<TNetDataChannel> channel;
  {
    std::lock_guard<std::mutex> g(channelLock_);
    channel = std::move(dataChannel_);
  }
  if (!channel) return;
  if (!channel->Stopped()) channel->Stop();
}

void TNetFTPServerContext::StopDataChannel() {
  // Held during the whole Stop, so that KillDataChannel can't take and free the channel meanwhile.
  std::lock_guard<std::mutex> g(channelLock_);
  if (dataChannel_) dataChannel_->Stop();
}
