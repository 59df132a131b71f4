// A TCP connection that, instead of connecting out, listens on one socket, accepts exactly one
// incoming connection and then behaves as an ordinary connection over the accepted socket.
// The FTP server uses it for passive data connections. With an enabled transparent proxy on its
// socket I/O handler, the proxy binds and listens in its place.
#pragma once

#include "net/core/tcpconnection.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class TNetSimpleServer : public TNetTCPConnection {
public:
  explicit TNetSimpleServer(TComponent* owner = nullptr);
  ~TNetSimpleServer() override;

  const std::string& BoundIP() const { return boundIP_; }
  void SetBoundIP(const std::string& value) { boundIP_ = value; }
  std::uint16_t BoundPort() const { return boundPort_; }
  void SetBoundPort(std::uint16_t value) { boundPort_ = value; }
  std::uint16_t BoundPortMin() const { return boundPortMin_; }
  void SetBoundPortMin(std::uint16_t value) { boundPortMin_ = value; }
  std::uint16_t BoundPortMax() const { return boundPortMax_; }
  void SetBoundPortMax(std::uint16_t value) { boundPortMax_ = value; }
  TNetIPVersion IPVersion() const { return ipVersion_; }
  void SetIPVersion(TNetIPVersion value);
  // Lets the listening socket take a port whose earlier connections are still closing.
  bool ReuseSocket() const { return reuseSocket_; }
  void SetReuseSocket(bool value) { reuseSocket_ = value; }
  int AcceptWait() const { return acceptWait_; }
  void SetAcceptWait(int value) { acceptWait_ = value; }
  bool Listening() const { return listening_; }

  // The socket handle of the socket I/O handler, null when there is none.
  TNetSocketHandle* Binding() const;

  TNotifyEvent OnBeforeBind;
  TNotifyEvent OnAfterBind;

  // Refuses an I/O handler that is not a socket I/O handler.
  void SetIOHandler(TNetIOHandler* handler) override;

  // Binds and starts listening; returns at once. Binding() then tells the port bound.
  virtual void BeginListen();
  // Listens when not yet listening, waits for one connection (milliseconds; -1 and -2: no
  // limit) and accepts it. The listening socket is closed afterwards in every case; without a
  // connection ENetAcceptTimeout is raised.
  virtual void Listen(int timeout = -1);
  // Ends a running wait within one AcceptWait slice; may be called from another thread.
  virtual void Abort();
  virtual void ResetState();

protected:
  virtual void DoBeforeBind();
  virtual void DoAfterBind();

private:
  TNetCustomTransparentProxy* EnabledProxy() const;
  bool WaitForConnection(int timeout);
  void CloseListenHandle();

  std::atomic<bool> abortRequested_{false};
  int acceptWait_ = 1000;
  std::string boundIP_;
  std::uint16_t boundPort_ = 0;
  std::uint16_t boundPortMin_ = 0;
  std::uint16_t boundPortMax_ = 0;
  TNetIPVersion ipVersion_ = Net_IPv4;
  bool reuseSocket_ = false;
  std::mutex listenLock_;  // orders closing the listening socket against Abort
  TNetStackSocketHandle listenHandle_ = NetInvalidSocket;
  std::atomic<bool> listening_{false};  // read by the server's thread while the connection's thread listens
};
