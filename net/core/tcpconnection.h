// One TCP connection as protocols use it, the socket I/O handlers that move its bytes, and the
// connecting client.
//
// TNetTCPConnection owns (or borrows) an I/O handler, reads numbered replies into its
// last-command result, sends commands and checks their reply codes, and disconnects with status
// reports. TNetIOHandlerSocket / TNetIOHandlerStack move bytes over a TNetSocketHandle through
// the socket stack: binding before connecting, name resolution, connecting with an optional
// time-out, receiving, sending and the disconnect rule. TNetTCPClient is the connecting
// component.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "net/core/iohandler.h"
#include "net/core/reply.h"
#include "net/core/sockethandle.h"
#include "platform/base/object.h"

class TNetCustomTransparentProxy;

class TNetIOHandlerSocket : public TNetIOHandler {
public:
  explicit TNetIOHandlerSocket(TComponent* owner = nullptr);
  ~TNetIOHandlerSocket() override;

  const std::string& BoundIP() const { return boundIP_; }
  void SetBoundIP(const std::string& v) { boundIP_ = v; }
  uint16_t BoundPort() const { return boundPort_; }
  void SetBoundPort(uint16_t v) { boundPort_ = v; }
  uint16_t BoundPortMin() const { return boundPortMin_; }
  void SetBoundPortMin(uint16_t v) { boundPortMin_ = v; }
  uint16_t BoundPortMax() const { return boundPortMax_; }
  void SetBoundPortMax(uint16_t v) { boundPortMax_ = v; }
  uint16_t DefaultPort() const { return defaultPort_; }
  void SetDefaultPort(uint16_t v) { defaultPort_ = v; }
  TNetIPVersion IPVersion() const { return ipVersion_; }
  void SetIPVersion(TNetIPVersion v) { ipVersion_ = v; }
  TNetReuseSocket ReuseSocket() const;
  void SetReuseSocket(TNetReuseSocket v);
  bool UseNagle() const;
  void SetUseNagle(bool v);

  // The socket handle, made on the first Open.
  TNetSocketHandle* Binding() const { return binding_.get(); }
  // A proxy that connections go through while it is enabled (not owned); none: direct.
  TNetCustomTransparentProxy* TransparentProxy() const { return transparentProxy_; }
  void SetTransparentProxy(TNetCustomTransparentProxy* v) { transparentProxy_ = v; }

  TNotifyEvent OnBeforeBind;
  TNotifyEvent OnAfterBind;
  TNotifyEvent OnSocketAllocated;

  void Open() override;
  void Close() override;
  void AfterAccept() override;
  bool Connected() override;
  std::string Destination() const override;
  void SetDestination(const std::string& v) override;
  int64_t WriteFile(const std::string& fileName, bool enableTransferFile = false) override;

protected:
  bool SourceIsAvailable() override;
  int CheckForError(int result) override;
  [[noreturn]] void RaiseForErrorCode(int code) override;

  virtual void ConnectClient();
  virtual void DoBeforeBind();
  virtual void DoAfterBind();
  virtual void DoSocketAllocated();

private:
  std::string boundIP_;
  uint16_t boundPort_ = 0;
  uint16_t boundPortMin_ = 0;
  uint16_t boundPortMax_ = 0;
  uint16_t defaultPort_ = 0;
  TNetIPVersion ipVersion_ = Net_IPv4;
  TNetReuseSocket reuseSocket_ = rsOSDependent;
  bool useNagle_ = true;
  std::unique_ptr<TNetSocketHandle> binding_;
  TNetCustomTransparentProxy* transparentProxy_ = nullptr;
};

class TNetIOHandlerStack : public TNetIOHandlerSocket {
public:
  explicit TNetIOHandlerStack(TComponent* owner = nullptr) : TNetIOHandlerSocket(owner) {}

  bool Connected() override;
  bool CheckForDisconnect(bool raiseIfDisconnected = true, bool ignoreBuffer = false) override;
  bool WaitReadable(int timeoutMs) override;

  // Registers this class as the default I/O handler class.
  static void RegisterAsDefault();

protected:
  int ReadDataFromSource(TNetBytes& buffer) override;
  int WriteDataToTarget(const TNetBytes& buffer, int offset, int length) override;
  void ConnectClient() override;

private:
  void ConnectSocket(const std::string& host, int port);
};

class TNetTCPConnection : public TNetComponent {
public:
  explicit TNetTCPConnection(TComponent* owner = nullptr);
  ~TNetTCPConnection() override;

  TNetIOHandler* IOHandler() const { return ioHandler_; }
  virtual void SetIOHandler(TNetIOHandler* handler);
  // The I/O handler seen as a socket handler, or null.
  TNetIOHandlerSocket* Socket() const { return socket_; }
  bool ManagedIOHandler() const { return managedIOHandler_; }
  void SetManagedIOHandler(bool v) { managedIOHandler_ = v; }
  TNetConnectionIntercept* Intercept() const;
  void SetIntercept(TNetConnectionIntercept* intercept);

  TNetReply& Greeting() { return *greeting_; }
  TNetReply& LastCmdResult() { return *lastCmdResult_; }

  TNotifyEvent OnDisconnected;

  // Makes an I/O handler of the default class, owned and freed by the connection.
  void CreateIOHandler();
  void CheckConnected() const;
  virtual bool Connected();
  virtual void Disconnect(bool notifyPeer = true);
  virtual void CheckGracefulClose(bool raiseIfDisconnected = true);

  virtual void ReadReplyLines(const INetTextEncoding& encoding = nullptr);
  virtual int ReadReplyCode(const std::vector<int>& allowedCodes, const INetTextEncoding& encoding = nullptr);
  virtual std::string ReadReplyCode(const std::string& allowedCode, const INetTextEncoding& encoding = nullptr);
  virtual int CheckReplyCode(int code, const std::vector<int>& allowedCodes);
  virtual std::string CheckReplyCode(const std::string& code, const std::string& allowedCode);
  virtual void RaiseLastReplyError();
  virtual int SendCommand(const std::string& line, const std::vector<int>& allowedCodes,
                          const INetTextEncoding& encoding = nullptr);
  void WriteRFCStrings(const std::vector<std::string>& lines);

protected:
  virtual TNetReplyClass GetReplyClass() const { return &ReplyClassOf<TNetReplyRFC>; }
  // Makes Greeting and LastCmdResult again, of the class GetReplyClass gives.
  void RecreateReplies();
  virtual void PrepareCmd(std::string&) {}
  virtual void DisconnectNotifyPeer() {}
  virtual void DoOnDisconnected();
  void Notification(TComponent* component, TOperation operation) override;

private:
  TNetIOHandler* ioHandler_ = nullptr;
  TNetIOHandlerSocket* socket_ = nullptr;
  bool managedIOHandler_ = false;
  TNetConnectionIntercept* intercept_ = nullptr;
  std::unique_ptr<TNetReply> greeting_;
  std::unique_ptr<TNetReply> lastCmdResult_;
};

class TNetTCPClientCustom : public TNetTCPConnection {
public:
  explicit TNetTCPClientCustom(TComponent* owner = nullptr) : TNetTCPConnection(owner) {}

  const std::string& Host() const { return host_; }
  virtual void SetHost(const std::string& v);
  uint16_t Port() const { return port_; }
  virtual void SetPort(uint16_t v);
  TNetIPVersion IPVersion() const { return ipVersion_; }
  virtual void SetIPVersion(TNetIPVersion v);
  const std::string& BoundIP() const { return boundIP_; }
  void SetBoundIP(const std::string& v);
  uint16_t BoundPort() const { return boundPort_; }
  void SetBoundPort(uint16_t v);
  uint16_t BoundPortMin() const { return boundPortMin_; }
  void SetBoundPortMin(uint16_t v);
  uint16_t BoundPortMax() const { return boundPortMax_; }
  void SetBoundPortMax(uint16_t v);
  int ConnectTimeout() const { return connectTimeout_; }
  void SetConnectTimeout(int v);
  int ReadTimeout() const;
  void SetReadTimeout(int v);
  TNetReuseSocket ReuseSocket() const;
  void SetReuseSocket(TNetReuseSocket v);
  bool UseNagle() const;
  void SetUseNagle(bool v);
  const std::string& Destination() const { return destination_; }
  void SetDestination(const std::string& v) { destination_ = v; }

  TNotifyEvent OnConnected;
  TNotifyEvent OnBeforeBind;
  TNotifyEvent OnAfterBind;
  TNotifyEvent OnSocketAllocated;

  void SetIOHandler(TNetIOHandler* handler) override;
  virtual void Connect();
  // Connects, reads everything until the peer closes, disconnects.
  virtual std::string ConnectAndGetAll();

protected:
  virtual void DoOnConnected();
  virtual void MakeImplicitClientHandler();

private:
  void PassSettings();

  std::string host_;
  uint16_t port_ = 0;
  TNetIPVersion ipVersion_ = Net_IPv4;
  std::string boundIP_;
  uint16_t boundPort_ = 0;
  uint16_t boundPortMin_ = 0;
  uint16_t boundPortMax_ = 0;
  int connectTimeout_ = 0;
  int readTimeout_ = -1;
  TNetReuseSocket reuseSocket_ = rsOSDependent;
  bool useNagle_ = true;
  std::string destination_;
};

class TNetTCPClient : public TNetTCPClientCustom {
public:
  using TNetTCPClientCustom::TNetTCPClientCustom;
};
