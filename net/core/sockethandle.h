// One socket together with its local and remote address: allocate, bind (also anywhere in a
// local port range), listen, accept, connect, send, receive, wait for readability and close,
// all through the process-wide socket stack.
//
// A handle is a collection item so that a server's Bindings can list the addresses and ports to
// listen on; every socket I/O handler also owns one standalone handle. Closing a socket from
// another thread is the designed way to end a blocked wait: the waiting thread then sees the
// socket gone.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "net/core/collection.h"
#include "net/system/encodings.h"
#include "net/system/socket_list.h"
#include "net/system/stack.h"

enum TNetReuseSocket { rsOSDependent, rsTrue, rsFalse };

class TNetSocketHandles;

class TNetSocketHandle : public TNetCollectionItem {
public:
  explicit TNetSocketHandle(TNetCollection* collection = nullptr);
  ~TNetSocketHandle() override;

  // --- properties
  const std::string& IP() const { return ip_; }
  void SetIP(const std::string& v) { ip_ = v; }
  uint16_t Port() const { return port_; }
  void SetPort(uint16_t v) { port_ = v; }
  TNetIPVersion IPVersion() const { return ipVersion_; }
  // Refused while a socket exists.
  void SetIPVersion(TNetIPVersion v);
  uint16_t ClientPortMin() const { return clientPortMin_; }
  void SetClientPortMin(uint16_t v) { clientPortMin_ = v; }
  uint16_t ClientPortMax() const { return clientPortMax_; }
  void SetClientPortMax(uint16_t v) { clientPortMax_ = v; }
  TNetReuseSocket ReuseSocket() const { return reuseSocket_; }
  void SetReuseSocket(TNetReuseSocket v) { reuseSocket_ = v; }
  bool UseNagle() const { return useNagle_; }
  void SetUseNagle(bool v);
  bool BroadcastEnabled() const { return broadcastEnabled_; }
  void SetBroadcastEnabled(bool v);

  TNetStackSocketHandle Handle() const { return handle_; }
  bool HasSocketHandle() const { return hasSocketHandle_; }
  const std::string& PeerIP() const { return peerIP_; }
  uint16_t PeerPort() const { return peerPort_; }
  int SocketType() const { return socketType_; }

  // --- operations
  void AllocateSocket(int socketType = 1 /* stream */, int protocol = 0);
  void BindToAddress();
  void Listen(int backlog = 5);
  // Accepts one connection of the listening socket into this handle; False when none came.
  bool Accept(TNetStackSocketHandle listeningSocket);
  virtual void Connect();
  virtual void CloseSocket();
  virtual void Disconnect();
  // Waits until readable (ms; -1 no limit); raises ENetConnClosedGracefully when the socket went
  // away.
  bool Select(int timeoutMs);
  bool WaitReadable(int timeoutMs);
  int Receive(TNetBytes& buffer);
  int Send(const TNetBytes& buffer, int offset = 0, int size = -1);
  int ReceiveDatagramFrom(TNetBytes& buffer, std::string& ip, uint16_t& port, TNetIPVersion& ipVersion);
  void ApplySocketOption(int level, int option, int value);
  void QuerySocketOption(int level, int option, int& value);
  void SetPeerAddress(const std::string& ip, uint16_t port, TNetIPVersion ipVersion);
  void AttachBinding(const std::string& ip, uint16_t port, TNetIPVersion ipVersion);
  void Reset(bool resetLocal = true);
  void UpdateBindingLocal();
  void UpdateBindingPeer();
  // Copies IP, Port, PeerIP, PeerPort and IPVersion.
  void CopySettingsFrom(const TNetSocketHandle& source);

private:
  void StoreHandle(TNetStackSocketHandle handle);
  bool TryBind(uint16_t port);

  std::string ip_;
  uint16_t port_ = 0;
  TNetIPVersion ipVersion_ = Net_IPv4;
  uint16_t clientPortMin_ = 0;
  uint16_t clientPortMax_ = 0;
  TNetReuseSocket reuseSocket_ = rsOSDependent;
  bool useNagle_ = true;
  bool broadcastEnabled_ = false;

  // Read without the lock by the threads that receive and accept while another may close it.
  std::atomic<TNetStackSocketHandle> handle_{NetInvalidSocket};
  std::atomic<bool> hasSocketHandle_{false};
  std::string peerIP_;
  uint16_t peerPort_ = 0;
  int socketType_ = 0;
  std::recursive_mutex lock_;  // orders closing against the end of a connect
  std::unique_ptr<TNetSocketList> readList_;  // just this socket, for readability waits
};

class TNetSocketHandles : public TNetCollectionOf<TNetSocketHandle> {
public:
  explicit TNetSocketHandles(void* owner = nullptr) : TNetCollectionOf<TNetSocketHandle>(owner) {}

  uint16_t DefaultPort() const { return defaultPort_; }
  void SetDefaultPort(uint16_t v) { defaultPort_ = v; }

protected:
  std::unique_ptr<TNetCollectionItem> NewItem() override;

private:
  uint16_t defaultPort_ = 0;
};
