// The multi-threaded TCP server: one listener thread per binding accepts connections, wraps
// each accepted socket in a TNetTCPConnection and a context, and runs the context in a thread
// of its own that the scheduler supplies.
//
// Stopping closes the listening sockets, then every connection's socket, and waits for every
// connection thread. The wait keeps serving the hand-offs of connection threads to the GUI
// thread (Synchronize, Queue, sent messages), so a connection handler that hands work to the
// GUI cannot deadlock the stop. The wait is bounded by TerminateWaitTime; threads that did not
// end by then are cut loose from the server and reported with ENetTerminateThreadTimeout.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "net/core/tcpconnection.h"
#include "net/core/thread.h"

class TNetCustomTCPServer;
class TNetListenerThread;
class TNetContext;

using TNetServerThreadEvent = std::function<void(TNetContext* context)>;
using TNetServerThreadExceptionEvent = std::function<void(TNetContext* context, const Exception& e)>;
using TNetListenExceptionEvent = std::function<void(TNetListenerThread* thread, const Exception& e)>;
using TNetSocketHandleEvent = std::function<void(TNetSocketHandle* binding)>;

using TNetContextList = TNetThreadSafeList<TNetContext>;

class TNetContext : public TNetTask {
public:
  TNetContext(TNetTCPConnection* connection, TNetContextList* list, TNetYarn* yarn);
  ~TNetContext() override;

  TNetTCPConnection* Connection() const { return connection_; }
  bool OwnsConnection() const { return ownsConnection_; }
  void SetOwnsConnection(bool v) { ownsConnection_ = v; }
  TNetContextList* ContextList() const;
  // The socket handle of the connection's socket I/O handler, or null.
  TNetSocketHandle* Binding() const;

  // Hooks set by the listener.
  void SetHooks(std::function<void(TNetContext*)> beforeRun, std::function<bool(TNetContext*)> run,
                std::function<void(TNetContext*)> afterRun,
                std::function<void(TNetContext*, const Exception&)> exception);
  // Cuts the context loose from the server that made it: hooks, lists and the server link are
  // cleared, so a thread that outlives the server no longer reaches it.
  virtual void Detach();

protected:
  void FinishRunPass() override;
  void PrepareRunPass() override;
  bool Run() override;
  void TaskExceptionHook(const Exception& e) override;

  mutable std::mutex linkLock_;

private:
  friend class TNetCustomTCPServer;
  TNetTCPConnection* connection_;
  bool ownsConnection_ = true;
  TNetContextList* contextList_;
  TNetContextList* liveList_ = nullptr;  // every context the server made that still exists
  bool holdsSlot_ = false;                // counted against MaxConnections (under the server's slotLock_)
  std::function<void(TNetContext*)> onBeforeRun_;
  std::function<bool(TNetContext*)> onRun_;
  std::function<void(TNetContext*)> onAfterRun_;
  std::function<void(TNetContext*, const Exception&)> onException_;
};

class TNetServerContext : public TNetContext {
public:
  using TNetContext::TNetContext;
  TNetCustomTCPServer* Server() const;
  void SetServer(TNetCustomTCPServer* server);
  void Detach() override;

private:
  TNetCustomTCPServer* server_ = nullptr;
};

// Makes a context of some class for a connection.
using TNetContextClass = std::function<TNetContext*(TNetTCPConnection*, TNetContextList*, TNetYarn*)>;

class TNetListenerThread : public TNetThread {
public:
  TNetListenerThread(TNetCustomTCPServer* server, TNetSocketHandle* binding);
  ~TNetListenerThread() override;

  TNetSocketHandle* Binding() const { return binding_; }
  TNetCustomTCPServer* Server() const { return server_; }
  TNetNotifyThreadEvent OnBeforeRun;

protected:
  void PrepareRunPass() override;
  void FinishRunPass() override;
  void Run() override;

private:
  TNetCustomTCPServer* server_;
  TNetSocketHandle* binding_;
};

class TNetServerIOHandler : public TNetComponent {
public:
  using TNetComponent::TNetComponent;
  ~TNetServerIOHandler() override;

  TNetScheduler* Scheduler() const { return scheduler_; }
  // The connected I/O handler of one accepted connection, or null when the listener was
  // stopped first.
  virtual TNetIOHandler* Accept(TNetSocketHandle* listeningSocket, TNetThread* listenerThread, TNetYarn* yarn);
  virtual TNetIOHandler* MakeClientIOHandler() { return nullptr; }
  virtual void Init() {}
  virtual void Shutdown() {}
  virtual void ApplyScheduler(TNetScheduler* scheduler);

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  TNetScheduler* scheduler_ = nullptr;
};

class TNetServerIOHandlerSocket : public TNetServerIOHandler {
public:
  using TNetServerIOHandler::TNetServerIOHandler;

  std::function<TNetIOHandlerSocket*()> SocketClassForAccept;

  TNetIOHandler* Accept(TNetSocketHandle* listeningSocket, TNetThread* listenerThread, TNetYarn* yarn) override;
};

class TNetServerIOHandlerStack : public TNetServerIOHandlerSocket {
public:
  explicit TNetServerIOHandlerStack(TComponent* owner = nullptr);
  TNetIOHandler* MakeClientIOHandler() override { return new TNetIOHandlerStack(nullptr); }
};

class TNetCustomTCPServer : public TNetComponent {
public:
  explicit TNetCustomTCPServer(TComponent* owner = nullptr);
  ~TNetCustomTCPServer() override;

  // --- properties
  bool Active() const { return active_; }
  virtual void SetActive(bool value);
  TNetSocketHandles& Bindings() { return bindings_; }
  uint16_t DefaultPort() const { return bindings_.DefaultPort(); }
  virtual void SetDefaultPort(uint16_t v) { bindings_.SetDefaultPort(v); }
  TNetServerIntercept* Intercept() const { return intercept_; }
  virtual void SetIntercept(TNetServerIntercept* v);
  TNetServerIOHandler* IOHandler() const { return ioHandler_; }
  virtual void SetIOHandler(TNetServerIOHandler* v);
  int ListenQueue() const { return listenQueue_; }
  void SetListenQueue(int v) { listenQueue_ = v; }
  int MaxConnections() const { return maxConnections_; }
  void SetMaxConnections(int v) { maxConnections_ = v; }
  TNetReuseSocket ReuseSocket() const { return reuseSocket_; }
  void SetReuseSocket(TNetReuseSocket v) { reuseSocket_ = v; }
  bool UseNagle() const { return useNagle_; }
  void SetUseNagle(bool v) { useNagle_ = v; }
  // How long stopping waits for connection threads, in ms (negative: no limit).
  int TerminateWaitTime() const { return terminateWaitTime_; }
  void SetTerminateWaitTime(int v) { terminateWaitTime_ = v; }
  TNetScheduler* Scheduler() const { return scheduler_; }
  virtual void SetScheduler(TNetScheduler* v);

  TNetContextList& Contexts() { return contexts_; }
  // MaxConnections counts the connections that hold a slot: every connection from its accept
  // until it ends or gives its slot back (a session that said goodbye, a client waiting out a
  // login delay). A context that gave its slot back may take one again while one is free.
  void ReleaseSlot(TNetContext* context);
  bool ReclaimSlot(TNetContext* context);
  int SlotsInUse();
  TNetThreadSafeList<TNetListenerThread>& ListenerThreads() { return listenerThreads_; }
  const TNetContextClass& ContextClass() const { return contextClass_; }
  void SetContextClass(TNetContextClass v) { contextClass_ = std::move(v); }

  // --- events
  TNetSocketHandleEvent OnBeforeBind;
  TNotifyEvent OnAfterBind;
  TNetNotifyThreadEvent OnBeforeListenerRun;
  TNetServerThreadEvent OnContextCreated;
  TNetServerThreadEvent OnConnect;
  TNetServerThreadEvent OnDisconnect;
  TNetServerThreadExceptionEvent OnException;
  TNetListenExceptionEvent OnListenException;
  TNetServerThreadEvent OnExecute;

  void Loaded() override;

  virtual void CheckOkToBeActive() {}
  virtual void ContextCreated(TNetContext* context);
  virtual void ContextConnected(TNetContext* context);
  virtual void ContextDisconnected(TNetContext* context);
  virtual TNetTCPConnection* CreateConnection() { return new TNetTCPConnection(nullptr); }
  virtual void DoBeforeBind(TNetSocketHandle* binding);
  virtual void DoAfterBind();
  virtual void DoBeforeListenerRun(TNetThread* thread);
  virtual void DoConnect(TNetContext* context);
  virtual void DoDisconnect(TNetContext* context);
  virtual void RaiseExceptionEvent(TNetContext* context, const Exception& e);
  virtual bool RunContextStep(TNetContext* context);
  virtual void DoListenException(TNetListenerThread* thread, const Exception& e);
  virtual void DoMaxConnectionsExceeded(TNetIOHandler* ioHandler);
  virtual void TerminateContext(TNetContext* context);
  virtual void SendGreeting(TNetContext* context, TNetReply& greeting);

protected:
  virtual void Startup();
  virtual void Shutdown();
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TNetListenerThread;
  void StartListeners();
  void StopListeners();
  void TerminateAllContexts();
  // One accept cycle of a listener thread.
  void AcceptCycle(TNetListenerThread* thread);

  bool active_ = false;
  TNetSocketHandles bindings_{this};
  TNetServerIntercept* intercept_ = nullptr;
  TNetServerIOHandler* ioHandler_ = nullptr;
  bool implicitIOHandler_ = false;
  int listenQueue_ = 15;
  int maxConnections_ = 0;
  TNetReuseSocket reuseSocket_ = rsOSDependent;
  bool useNagle_ = true;
  int terminateWaitTime_ = 5000;
  TNetScheduler* scheduler_ = nullptr;
  bool implicitScheduler_ = false;
  TNetContextList contexts_;
  TNetContextList liveContexts_;
  std::mutex slotLock_;
  int slotsInUse_ = 0;
  TNetContextClass contextClass_;
  TNetThreadSafeList<TNetListenerThread> listenerThreads_;
};

class TNetTCPServer : public TNetCustomTCPServer {
public:
  using TNetCustomTCPServer::TNetCustomTCPServer;
  // Raises ENetTCPNoOnExecute without OnExecute.
  void CheckOkToBeActive() override;
};
