/*
 * Sends a connection's bytes either straight through the stack handler or through overridable
 * encryption steps, and keeps a command server's TLS mode in line with its I/O handler and default
 * port. ApplyUseTLS checks and stores the mode; SetIOHandler and Loaded can drop it back to
 * utNoTLSSupport.
 */
#include "net/ftp/tls_hooks.h"

#include "net/ftp/ftp_exceptions.h"
#include "net/ftp/ftp_rtl.h"

int TNetSSLIOHandlerSocketBase::ReadDataFromSource(TNetBytes& buffer) {
  return passThrough_ ? TNetIOHandlerStack::ReadDataFromSource(buffer) : ReceiveEncrypted(buffer);
}

int TNetSSLIOHandlerSocketBase::WriteDataToTarget(const TNetBytes& buffer, int offset, int length) {
  return passThrough_ ? TNetIOHandlerStack::WriteDataToTarget(buffer, offset, length)
                      : SendEncrypted(buffer, offset, length);
}

int TNetSSLIOHandlerSocketBase::ReceiveEncrypted(TNetBytes&) { throw EAbstractError(); }

int TNetSSLIOHandlerSocketBase::SendEncrypted(const TNetBytes&, int, int) { throw EAbstractError(); }

// ---------------------------------------------------------------------------------------------

TNetExplicitTLSServer::TNetExplicitTLSServer(TComponent* owner, TNetReplyClass replyClass,
                                             TNetRepliesClass repliesClass)
    : TNetCmdTCPServer(owner, replyClass, std::move(repliesClass)) {}

void TNetExplicitTLSServer::SetTLSPorts(std::uint16_t regular, std::uint16_t implicit, std::uint16_t explicitPort) {
  regularPort_ = regular;
  implicitTLSPort_ = implicit;
  explicitTLSPort_ = explicitPort;
}

void TNetExplicitTLSServer::ApplyUseTLS(TNetUseTLS value) {
  if (Active() && !IsDesigning()) throw ENetTLSClientCanNotSetWhileActive();
  // During loading the value is stored unchecked, since the I/O handler may not be assigned yet;
  // the port stays as loaded too.
  if (IsLoadingState()) {
    useTLS_ = value;
    return;
  }
  if (value == useTLS_) return;
  if (value != utNoTLSSupport && !ServerIOHandlerIsTLS()) throw ENetTLSServerSSLIOHandlerRequired();
  const std::uint16_t port = DefaultPort();
  // Only a default port that belongs to another mode is moved. With ports 21, 990 and 0, implicit
  // TLS turns 21 into 990, and explicit TLS turns 990 back into 21 because its own port is 0. A
  // custom port such as 2121 stays.
  switch (value) {
    case utUseImplicitTLS:
      if (port == regularPort_ || port == explicitTLSPort_) SetDefaultPort(implicitTLSPort_);
      break;
    case utUseExplicitTLS:
      if (port == regularPort_ || port == implicitTLSPort_)
        SetDefaultPort(explicitTLSPort_ != 0 ? explicitTLSPort_ : regularPort_);
      break;
    case utNoTLSSupport:
    case utUseRequireTLS:
      if (port == implicitTLSPort_ || port == explicitTLSPort_) SetDefaultPort(regularPort_);
      break;
  }
  useTLS_ = value;
}

void TNetExplicitTLSServer::SetIOHandler(TNetServerIOHandler* value) {
  TNetCmdTCPServer::SetIOHandler(value);
  if (!ServerIOHandlerIsTLS()) useTLS_ = utNoTLSSupport;
}

void TNetExplicitTLSServer::Loaded() {
  TNetCmdTCPServer::Loaded();
  if (IOHandler() == nullptr) useTLS_ = utNoTLSSupport;
}
