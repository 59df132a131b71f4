// The TLS hooks of the FTP server. TLS is spoken only through plugged-in components: a
// TLS-capable connection I/O handler (TNetSSLIOHandlerSocketBase) and, on the server side, a
// TLS-capable server I/O handler (TNetServerIOHandlerSSLBase). Neither exists as a concrete
// class in this system, so the server's UseTLS stays utNoTLSSupport and the TLS commands are
// refused.
#pragma once

#include "net/core/cmdserver.h"
#include "net/core/tcpserver.h"

#include <cstdint>
#include <string>

enum TNetUseTLS { utNoTLSSupport, utUseImplicitTLS, utUseRequireTLS, utUseExplicitTLS };

// A connection I/O handler that can switch between plain bytes (PassThrough) and TLS.
class TNetSSLIOHandlerSocketBase : public TNetIOHandlerStack {
public:
  using TNetIOHandlerStack::TNetIOHandlerStack;

  bool PassThrough() const { return passThrough_; }
  virtual void SetPassThrough(bool value) { passThrough_ = value; }
  const std::string& URIToCheck() const { return uriToCheck_; }
  virtual void SetURIToCheck(const std::string& value) { uriToCheck_ = value; }
  // Starts TLS as a client (True) or as a server when PassThrough is next cleared.
  bool IsPeer() const { return isPeer_; }
  void SetIsPeer(bool value) { isPeer_ = value; }

protected:
  int ReadDataFromSource(TNetBytes& buffer) override;
  int WriteDataToTarget(const TNetBytes& buffer, int offset, int length) override;
  // The encrypted steps of a concrete handler; the base raises EAbstractError.
  virtual int ReceiveEncrypted(TNetBytes& buffer);
  virtual int SendEncrypted(const TNetBytes& buffer, int offset, int length);

private:
  bool passThrough_ = true;
  bool isPeer_ = false;
  std::string uriToCheck_;
};

// A server I/O handler whose accepted connections are TNetSSLIOHandlerSocketBase handlers.
class TNetServerIOHandlerSSLBase : public TNetServerIOHandlerStack {
public:
  using TNetServerIOHandlerStack::TNetServerIOHandlerStack;
};

// A command server that can require, offer or imply TLS on its connections.
class TNetExplicitTLSServer : public TNetCmdTCPServer {
public:
  TNetExplicitTLSServer(TComponent* owner, TNetReplyClass replyClass, TNetRepliesClass repliesClass);

  TNetUseTLS UseTLS() const { return useTLS_; }
  void SetUseTLS(TNetUseTLS value) { ApplyUseTLS(value); }
  std::uint16_t RegularPort() const { return regularPort_; }
  std::uint16_t ImplicitTLSPort() const { return implicitTLSPort_; }
  std::uint16_t ExplicitTLSPort() const { return explicitTLSPort_; }
  void SetTLSPorts(std::uint16_t regular, std::uint16_t implicit, std::uint16_t explicitPort);

  // Whether the server's I/O handler can speak TLS.
  bool ServerIOHandlerIsTLS() const { return dynamic_cast<TNetServerIOHandlerSSLBase*>(IOHandler()) != nullptr; }

  void SetIOHandler(TNetServerIOHandler* value) override;
  void Loaded() override;

protected:
  // Refuses while active and without a TLS-capable I/O handler; moves the default port along.
  virtual void ApplyUseTLS(TNetUseTLS value);

private:
  TNetUseTLS useTLS_ = utNoTLSSupport;
  std::uint16_t regularPort_ = 0;
  std::uint16_t implicitTLSPort_ = 0;
  std::uint16_t explicitTLSPort_ = 0;
};
