/*
 * Runs a TCP server: listener threads accept sockets, and a scheduler runs a context for each
 * connection that is let in. SetActive leads to Startup, which binds the sockets and starts the
 * listeners. A listener's AcceptCycle wraps the accepted socket in a handler, a connection and a
 * context, and hands the context to a yarn. The context calls back into the server through hooks.
 * Threads share the context lists, the slot count under slotLock_ and a context's links under
 * linkLock_. Shutdown ends the listeners first, then the contexts, then the scheduler.
 */
#include "net/core/tcpserver.h"

#include <chrono>
#include <thread>

#include "net/core/exceptions.h"
#include "platform/base/swallow.h"

// ---------------------------------------------------------------------------------------------
// Contexts

TNetContext::TNetContext(TNetTCPConnection* connection, TNetContextList* list, TNetYarn* yarn)
    : TNetTask(yarn), connection_(connection), contextList_(list) {}

// Takes both list links under linkLock_ and leaves the lists afterwards. A link already cleared by
// Detach or FinishRunPass is skipped, so a context that outlives its server does not touch the
// server's lists.
TNetContext::~TNetContext() {
  TNetContextList* list;
  TNetContextList* live;
  {
    std::lock_guard<std::mutex> g(linkLock_);
    list = contextList_;
    live = liveList_;
    contextList_ = nullptr;
    liveList_ = nullptr;
  }
  if (list != nullptr) list->Remove(this);
  if (live != nullptr) live->Remove(this);
  // AcceptCycle turns ownsConnection_ off on its failure path, where it deletes the connection
  // itself.
  if (ownsConnection_) delete connection_;
  connection_ = nullptr;
}

// Null once the run pass has finished or the context has been detached, so callers must check the
// result.
TNetContextList* TNetContext::ContextList() const {
  std::lock_guard<std::mutex> g(linkLock_);
  return contextList_;
}

// Null without a connection, and also when its I/O handler is missing or is not a socket handler,
// since the cast then gives null.
TNetSocketHandle* TNetContext::Binding() const {
  if (connection_ == nullptr) return nullptr;
  auto* socket = dynamic_cast<TNetIOHandlerSocket*>(connection_->IOHandler());
  return socket != nullptr ? socket->Binding() : nullptr;
}

// The hooks are written under linkLock_ because the context's thread copies them under that lock
// while Detach may be clearing them from the stopping thread.
void TNetContext::SetHooks(std::function<void(TNetContext*)> beforeRun, std::function<bool(TNetContext*)> run,
                           std::function<void(TNetContext*)> afterRun,
                           std::function<void(TNetContext*, const Exception&)> exception) {
  std::lock_guard<std::mutex> g(linkLock_);
  onBeforeRun_ = std::move(beforeRun);
  onRun_ = std::move(run);
  onAfterRun_ = std::move(afterRun);
  onException_ = std::move(exception);
}

// Cuts the context off from its server during a stop that timed out. Later passes find no hook to
// call, but a hook that was copied before this point still runs to its end.
void TNetContext::Detach() {
  std::lock_guard<std::mutex> g(linkLock_);
  onBeforeRun_ = nullptr;
  onRun_ = nullptr;
  onAfterRun_ = nullptr;
  onException_ = nullptr;
  contextList_ = nullptr;
  liveList_ = nullptr;
}

void TNetContext::PrepareRunPass() {
  std::function<void(TNetContext*)> hook;
  {
    std::lock_guard<std::mutex> g(linkLock_);
    if (contextList_ != nullptr) contextList_->Add(this);
    // The hook is copied under the lock and called after it is released: a hook that calls
    // ContextList or Server takes linkLock_ again, and a std::mutex locked twice by one thread
    // deadlocks.
    hook = onBeforeRun_;
  }
  if (hook) hook(this);
}

bool TNetContext::Run() {
  std::function<bool(TNetContext*)> hook;
  {
    std::lock_guard<std::mutex> g(linkLock_);
    hook = onRun_;
  }
  return hook ? hook(this) : true;
}

// Runs the disconnect hook first and leaves the context list afterwards, whether or not the hook
// throws, so a failing handler cannot leave a finished context listed.
void TNetContext::FinishRunPass() {
  std::function<void(TNetContext*)> hook;
  {
    std::lock_guard<std::mutex> g(linkLock_);
    hook = onAfterRun_;
  }
  try {
    if (hook) hook(this);
  } catch (...) {
    std::lock_guard<std::mutex> g(linkLock_);
    if (contextList_ != nullptr) contextList_->Remove(this);
    contextList_ = nullptr;
    throw;
  }
  std::lock_guard<std::mutex> g(linkLock_);
  if (contextList_ != nullptr) contextList_->Remove(this);
  contextList_ = nullptr;  // the list may be gone by the time this context is freed
}

void TNetContext::TaskExceptionHook(const Exception& e) {
  std::function<void(TNetContext*, const Exception&)> hook;
  {
    std::lock_guard<std::mutex> g(linkLock_);
    hook = onException_;
  }
  if (hook) hook(this, e);
}

// Locked because Detach can set the server to null from another thread; a null result means the
// context no longer has a server.
TNetCustomTCPServer* TNetServerContext::Server() const {
  std::lock_guard<std::mutex> g(linkLock_);
  return server_;
}

void TNetServerContext::SetServer(TNetCustomTCPServer* server) {
  std::lock_guard<std::mutex> g(linkLock_);
  server_ = server;
}

void TNetServerContext::Detach() {
  // The base call takes and releases linkLock_ itself, so it has to come before the lock below.
  TNetContext::Detach();
  std::lock_guard<std::mutex> g(linkLock_);
  server_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Listener thread

TNetListenerThread::TNetListenerThread(TNetCustomTCPServer* server, TNetSocketHandle* binding)
    : TNetThread(true, true, std::string()), server_(server), binding_(binding) {}

// Ended here and not left to the base class, because server_ and binding_, which Run uses, are
// gone by the time the base destructor runs.
TNetListenerThread::~TNetListenerThread() { EnsureEnded(); }

void TNetListenerThread::PrepareRunPass() {
  TNetThread::PrepareRunPass();
  if (OnBeforeRun) OnBeforeRun(this);
}

void TNetListenerThread::FinishRunPass() {
  TNetThread::FinishRunPass();
  // StopListeners may have closed this socket already, so CloseSocket has to tolerate a second
  // call.
  if (binding_ != nullptr) binding_->CloseSocket();
}

// One call handles at most one connection.
void TNetListenerThread::Run() { server_->AcceptCycle(this); }

// ---------------------------------------------------------------------------------------------
// Server I/O handlers

TNetServerIOHandler::~TNetServerIOHandler() { ApplyScheduler(nullptr); }

// AcceptCycle takes a null handler as the signal to stop the listener, so a handler class that
// does not override this accepts nothing.
TNetIOHandler* TNetServerIOHandler::Accept(TNetSocketHandle*, TNetThread*, TNetYarn*) { return nullptr; }

// Keeps a borrowed pointer. The free notification lets Notification clear it if the scheduler is
// destroyed first.
void TNetServerIOHandler::ApplyScheduler(TNetScheduler* scheduler) {
  if (scheduler == scheduler_) return;
  if (scheduler_ != nullptr) RemoveFreeNotification(scheduler_);
  scheduler_ = scheduler;
  if (scheduler_ != nullptr) FreeNotification(scheduler_);
}

void TNetServerIOHandler::Notification(TComponent* component, TOperation operation) {
  TNetComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == scheduler_) scheduler_ = nullptr;
}

// Waits for a client and returns a new handler that the caller then owns, or null when the
// listener was told to stop. The handler is deleted on the stop path and on an exception.
TNetIOHandler* TNetServerIOHandlerSocket::Accept(TNetSocketHandle* listeningSocket, TNetThread* listenerThread,
                                                 TNetYarn*) {
  TNetIOHandlerSocket* handler = SocketClassForAccept();
  try {
    // Open makes the handler's Binding, which the accept below dereferences.
    handler->Open();
    for (;;) {
      if (listenerThread->Stopped()) {
        delete handler;
        return nullptr;
      }
      // The wait is cut into short slices so that a stop request is noticed without a client
      // arriving. Stopped is tested again after the wait because the stop may have come during it;
      // a failed accept just goes round again.
      if (listeningSocket->Select(250) && !listenerThread->Stopped() &&
          handler->Binding()->Accept(listeningSocket->Handle())) {
        handler->AfterAccept();
        return handler;
      }
    }
  } catch (...) {
    delete handler;
    throw;
  }
}

TNetServerIOHandlerStack::TNetServerIOHandlerStack(TComponent* owner) : TNetServerIOHandlerSocket(owner) {
  // Handlers are made without an owner, since the accepting code passes them on to a connection.
  SocketClassForAccept = [] { return new TNetIOHandlerStack(nullptr); };
}

// ---------------------------------------------------------------------------------------------
// Server

TNetCustomTCPServer::TNetCustomTCPServer(TComponent* owner) : TNetComponent(owner) {
  contextClass_ = [](TNetTCPConnection* c, TNetContextList* l, TNetYarn* y) { return new TNetServerContext(c, l, y); };
}

// Stops before releasing the handler, which running listeners use. Errors are swallowed because
// Shutdown can throw and an exception must not leave a destructor.
TNetCustomTCPServer::~TNetCustomTCPServer() {
  Swallow("TCP server: stop", [&] { SetActive(false); });
  Swallow("TCP server: releasing the I/O handler", [&] { SetIOHandler(nullptr); });
  SetIntercept(nullptr);
}

void TNetCustomTCPServer::Loaded() {
  TNetComponent::Loaded();
  if (active_) {
    // While loading, SetActive only stores the wish. The flag is cleared first, or SetActive(true)
    // would see no change and return without starting.
    active_ = false;
    SetActive(true);
  }
}

void TNetCustomTCPServer::SetActive(bool value) {
  if (IsDesigning() || IsLoadingState()) {
    active_ = value;
    return;
  }
  if (value == active_) return;
  if (value) {
    CheckOkToBeActive();
    try {
      Startup();
    } catch (...) {
      // Set so that SetActive(false) does not return early as unchanged; it then runs Shutdown
      // over whatever part of the start succeeded.
      active_ = true;
      Swallow("TCP server: stop after a failed start", [&] { SetActive(false); });
      throw;
    }
    // Set only after Startup, because Startup may call SetScheduler, which refuses to work while
    // the server is active.
    active_ = true;
  } else {
    // Cleared before Shutdown for the same reason: releasing the implicit scheduler goes through
    // SetScheduler.
    active_ = false;
    Shutdown();
  }
}

void TNetCustomTCPServer::SetIntercept(TNetServerIntercept* v) {
  if (v == intercept_) return;
  if (intercept_ != nullptr) RemoveFreeNotification(intercept_);
  intercept_ = v;
  if (intercept_ != nullptr) FreeNotification(intercept_);
}

// Deletes the old handler only if the server made it itself; one supplied from outside is merely
// let go. The implicit flag is reset here, so Startup has to set it after this call.
void TNetCustomTCPServer::SetIOHandler(TNetServerIOHandler* v) {
  if (v == ioHandler_) return;
  TNetServerIOHandler* old = ioHandler_;
  ioHandler_ = nullptr;
  if (old != nullptr) {
    RemoveFreeNotification(old);
    if (implicitIOHandler_) delete old;
  }
  implicitIOHandler_ = false;
  ioHandler_ = v;
  if (ioHandler_ != nullptr) {
    FreeNotification(ioHandler_);
    ioHandler_->ApplyScheduler(scheduler_);
  }
}

void TNetCustomTCPServer::SetScheduler(TNetScheduler* v) {
  if (v == scheduler_) return;
  if (active_) throw ENetException("Cannot change the scheduler while the server is Active.");
  TNetScheduler* old = scheduler_;
  scheduler_ = nullptr;
  if (old != nullptr) {
    RemoveFreeNotification(old);
    if (implicitScheduler_) delete old;
  }
  implicitScheduler_ = false;
  scheduler_ = v;
  if (scheduler_ != nullptr) FreeNotification(scheduler_);
  // Passed on so that the I/O handler and the server refer to the same scheduler.
  if (ioHandler_ != nullptr) ioHandler_->ApplyScheduler(scheduler_);
}

// Forgets a component that is being destroyed elsewhere. The implicit flags go with the pointers,
// so they cannot later be applied to a replacement.
void TNetCustomTCPServer::Notification(TComponent* component, TOperation operation) {
  TNetComponent::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  if (component == scheduler_) {
    scheduler_ = nullptr;
    implicitScheduler_ = false;
  }
  if (component == ioHandler_) {
    ioHandler_ = nullptr;
    implicitIOHandler_ = false;
  }
  if (component == intercept_) intercept_ = nullptr;
}

void TNetCustomTCPServer::ContextCreated(TNetContext* context) {
  if (OnContextCreated) OnContextCreated(context);
}

// Attaches the connection's own intercept before OnConnect, so that data the event handler
// exchanges already passes through it. The server intercept may return null, which leaves the
// connection without one.
void TNetCustomTCPServer::ContextConnected(TNetContext* context) {
  if (intercept_ != nullptr && context->Connection() != nullptr && context->Connection()->IOHandler() != nullptr) {
    TNetConnectionIntercept* i = intercept_->Accept(context->Connection());
    context->Connection()->IOHandler()->SetIntercept(i);
    if (i != nullptr) i->Connect(context->Connection());
  }
  DoConnect(context);
}

// The holdsSlot_ flag makes a repeated release harmless: the count drops once per held slot.
void TNetCustomTCPServer::ReleaseSlot(TNetContext* context) {
  std::lock_guard<std::mutex> g(slotLock_);
  if (!context->holdsSlot_) return;
  context->holdsSlot_ = false;
  --slotsInUse_;
}

// Takes a slot again for a context that gave it up. With a limit of 10 and 10 in use it returns
// false and changes nothing; a limit of 0 or less means no limit. A context that still holds its
// slot gets true without being counted twice.
bool TNetCustomTCPServer::ReclaimSlot(TNetContext* context) {
  std::lock_guard<std::mutex> g(slotLock_);
  if (context->holdsSlot_) return true;
  if (maxConnections_ > 0 && slotsInUse_ >= maxConnections_) return false;
  context->holdsSlot_ = true;
  ++slotsInUse_;
  return true;
}

int TNetCustomTCPServer::SlotsInUse() {
  std::lock_guard<std::mutex> g(slotLock_);
  return slotsInUse_;
}

void TNetCustomTCPServer::ContextDisconnected(TNetContext* context) {
  // The slot is free as soon as the connection ends, before the disconnect handlers run.
  ReleaseSlot(context);
  // The event runs while the intercept is still attached, so a handler can still use the
  // connection through it.
  DoDisconnect(context);
  TNetTCPConnection* c = context->Connection();
  if (c != nullptr && c->IOHandler() != nullptr && c->IOHandler()->Intercept() != nullptr) {
    TNetConnectionIntercept* i = c->IOHandler()->Intercept();
    i->Disconnect();
    // Unhooked before the delete so that the I/O handler never points at a freed intercept.
    c->IOHandler()->SetIntercept(nullptr);
    delete i;
  }
}

void TNetCustomTCPServer::DoBeforeBind(TNetSocketHandle* binding) {
  if (OnBeforeBind) OnBeforeBind(binding);
}

void TNetCustomTCPServer::DoAfterBind() {
  if (OnAfterBind) OnAfterBind(this);
}

void TNetCustomTCPServer::DoBeforeListenerRun(TNetThread* thread) {
  if (OnBeforeListenerRun) OnBeforeListenerRun(thread);
}

void TNetCustomTCPServer::DoConnect(TNetContext* context) {
  if (OnConnect) OnConnect(context);
}

void TNetCustomTCPServer::DoDisconnect(TNetContext* context) {
  if (OnDisconnect) OnDisconnect(context);
}

void TNetCustomTCPServer::RaiseExceptionEvent(TNetContext* context, const Exception& e) {
  if (OnException) OnException(context, e);
}

bool TNetCustomTCPServer::RunContextStep(TNetContext* context) {
  // The step runs its own copy of the handler: a thread cut loose by a stop that timed out may
  // still be inside it when the server (and its OnExecute) is destroyed.
  if (const TNetServerThreadEvent execute = OnExecute) execute(context);
  // The result tells whether the connection is still up after the step; it is asked after the
  // handler because the handler may have disconnected.
  return context != nullptr && context->Connection() != nullptr && context->Connection()->Connected();
}

void TNetCustomTCPServer::DoListenException(TNetListenerThread* thread, const Exception& e) {
  if (OnListenException) OnListenException(thread, e);
}

// Does nothing here. AcceptCycle calls it before disconnecting a refused client, while its handler
// can still be written to.
void TNetCustomTCPServer::DoMaxConnectionsExceeded(TNetIOHandler*) {}

// Closes the socket only. The context and its connection stay allocated, as the context's thread
// may still be using them.
void TNetCustomTCPServer::TerminateContext(TNetContext* context) {
  if (TNetSocketHandle* binding = context->Binding()) binding->CloseSocket();
}

void TNetCustomTCPServer::SendGreeting(TNetContext* context, TNetReply& greeting) {
  context->Connection()->IOHandler()->WriteStrings(greeting.ReplyAsText(), false);
}

// --- start and stop

void TNetCustomTCPServer::Startup() {
  // Without configured bindings the server makes one for IPv4 and, if the stack supports it, one
  // for IPv6. They stay in bindings_, so a later start finds them and adds no more.
  if (bindings_.Count() == 0) {
    TNetSocketHandle* b = bindings_.Add();
    b->SetIPVersion(Net_IPv4);
    if (GStackInstance->HasIPv6Support()) {
      TNetSocketHandle* b6 = bindings_.Add();
      b6->SetIPVersion(Net_IPv6);
    }
  }
  if (ioHandler_ == nullptr) {
    SetIOHandler(new TNetServerIOHandlerStack(this));
    // Set after SetIOHandler, which resets the flag; the same order holds for the scheduler below.
    implicitIOHandler_ = true;
  }
  ioHandler_->Init();
  if (scheduler_ == nullptr) {
    auto* s = new TNetSchedulerOfThreadDefault(this);
    SetScheduler(s);
    implicitScheduler_ = true;
    s->SetName(Name() + "Scheduler");
  }
  scheduler_->Init();
  // Comes last because a listener uses the scheduler and the I/O handler as soon as it runs.
  StartListeners();
}

// Works in two passes, binding all new sockets before any of them listens, so a failed bind starts
// no new listener. Bindings that already have a thread are skipped by index: with 1 thread and 3
// bindings it handles indexes 1 and 2, whose threads are named #2 and #3.
void TNetCustomTCPServer::StartListeners() {
  auto& threads = listenerThreads_.LockList();
  try {
    const int first = static_cast<int>(threads.size());
    int i = first;
    try {
      for (; i < bindings_.Count(); ++i) {
        TNetSocketHandle* b = bindings_.Items(i);
        b->AllocateSocket(1, 0);
        // Address reuse must be set before the bind, since that is when the system checks it.
        if (reuseSocket_ != rsOSDependent) b->SetReuseSocket(reuseSocket_);
        DoBeforeBind(b);
        b->BindToAddress();
        b->SetUseNagle(useNagle_);
      }
    } catch (...) {
      // Here i is the binding that failed: if it is 2, bindings 2, 1 and 0 are closed. The minimum
      // keeps the index valid if the collection has shrunk meanwhile.
      for (int k = std::min(i, bindings_.Count() - 1); k >= 0; --k) bindings_.Items(k)->CloseSocket();
      throw;
    }
    if (bindings_.Count() > first) DoAfterBind();
    const std::string prefix = Name().empty() ? std::string("NetCustomTCPServer") : Name();
    for (int k = first; k < bindings_.Count(); ++k) {
      TNetSocketHandle* b = bindings_.Items(k);
      b->Listen(listenQueue_);
      auto* thread = new TNetListenerThread(this, b);
      try {
        thread->SetName(prefix + " Listener #" + std::to_string(k + 1));
        thread->OnBeforeRun = [this](TNetThread* t) { DoBeforeListenerRun(t); };
        thread->SetPriority(TThreadPriority::tpHighest);
        threads.push_back(thread);
      } catch (...) {
        // The thread is not in the list yet, so StopListeners would not find it; its socket and
        // object are released here.
        b->CloseSocket();
        delete thread;
        throw;
      }
      // Started only once it is listed. If Start throws, the stop that SetActive makes after a
      // failed start finds the thread there.
      thread->Start();
    }
  } catch (...) {
    listenerThreads_.UnlockList();
    throw;
  }
  listenerThreads_.UnlockList();
}

void TNetCustomTCPServer::StopListeners() {
  auto& threads = listenerThreads_.LockList();
  try {
    while (!threads.empty()) {
      TNetListenerThread* t = threads.front();
      // The stop flag is set before the socket is closed, so a listener woken by the closing sees
      // that it should end. The wait follows, since the thread uses its binding and the server
      // until then.
      t->Terminate();
      if (t->Binding() != nullptr) t->Binding()->CloseSocket();
      if (t->Started()) t->WaitFor();
      delete t;
      threads.erase(threads.begin());
    }
  } catch (...) {
    listenerThreads_.UnlockList();
    throw;
  }
  listenerThreads_.UnlockList();
}

void TNetCustomTCPServer::TerminateAllContexts() {
  auto& list = contexts_.LockList();
  try {
    // Walks a copy, so a TerminateContext that changes the list does not invalidate the loop.
    const std::vector<TNetContext*> copy = list;
    for (TNetContext* c : copy)
      if (c != nullptr && c->Connection() != nullptr) TerminateContext(c);
  } catch (...) {
    contexts_.UnlockList();
    throw;
  }
  contexts_.UnlockList();
}

// Ends the listeners first so that no new connection appears while the existing ones are closed.
// An error while ending contexts is kept and rethrown at the end, after the scheduler and handler
// have been dealt with.
void TNetCustomTCPServer::Shutdown() {
  StopListeners();
  bool allEnded = true;
  int stuck = 0;
  std::exception_ptr failure;
  try {
    TerminateAllContexts();
    if (scheduler_ != nullptr) {
      // Any negative wait time becomes -1, so -5 is passed as -1, while 0 or 3000 goes through
      // unchanged.
      allEnded = scheduler_->TerminateAllYarns(terminateWaitTime_ < 0 ? -1 : terminateWaitTime_);
      stuck = scheduler_->LiveWorkers();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!allEnded) {
    // Threads that did not end in time are cut loose: they no longer reach this server, its
    // lists or its scheduler, which stays alive for them.
    auto& live = liveContexts_.LockList();
    const std::vector<TNetContext*> remaining = live;
    live.clear();
    liveContexts_.UnlockList();
    // Detached after the live list is unlocked and from a copy; each context loses its link to
    // that list, so its destructor will not look for it there.
    for (TNetContext* c : remaining) c->Detach();
    contexts_.Clear();
    {
      std::lock_guard<std::mutex> g(slotLock_);
      // Detached contexts have lost the hook that would return their slots, so the count is reset
      // here for the next start.
      slotsInUse_ = 0;
    }
    if (scheduler_ != nullptr && implicitScheduler_) {
      TNetScheduler* s = scheduler_;
      // Taken away from its owner, which would otherwise free it while the remaining threads still
      // use it. Clearing the implicit flag below also keeps the normal release from deleting it.
      if (s->Owner() != nullptr) s->Owner()->RemoveComponent(s);
      RemoveFreeNotification(s);
      scheduler_ = nullptr;
      implicitScheduler_ = false;
      if (ioHandler_ != nullptr) ioHandler_->ApplyScheduler(nullptr);
    }
  }
  if (implicitScheduler_) {
    try {
      SetScheduler(nullptr);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (ioHandler_ != nullptr) ioHandler_->Shutdown();
  // An earlier error takes precedence over the time-out report.
  if (failure) std::rethrow_exception(failure);
  if (!allEnded)
    throw ENetTerminateThreadTimeout(FormatEnglish("%d connection thread(s) did not end within %d ms.",
                                                   {stuck, terminateWaitTime_}));
}

// --- one accept cycle

void TNetCustomTCPServer::AcceptCycle(TNetListenerThread* thread) {
  // These four pointers record how far the cycle got, and the catch block frees what they still
  // hold.
  TNetYarn* yarn = nullptr;
  TNetTCPConnection* connection = nullptr;
  TNetContext* context = nullptr;
  TNetIOHandler* accepted = nullptr;
  try {
    yarn = scheduler_->AcquireYarn();
    accepted = ioHandler_->Accept(thread->Binding(), thread, yarn);
    if (accepted == nullptr) {
      thread->RequestStop();
      scheduler_->TerminateYarn(yarn);
      return;
    }
    connection = new TNetTCPConnection(nullptr);
    connection->SetIOHandler(accepted);
    connection->SetManagedIOHandler(true);
    // The connection owns the handler from here; clearing the pointer keeps the catch block from
    // deleting it twice.
    accepted = nullptr;
    if (!useNagle_)
      if (auto* socket = dynamic_cast<TNetIOHandlerSocket*>(connection->IOHandler())) socket->SetUseNagle(false);
    // Connections are counted from the moment they are accepted, so that clients arriving
    // faster than their threads start cannot pass the limit.
    bool refused = false;
    {
      std::lock_guard<std::mutex> g(slotLock_);
      // Test and increment share one lock, so two listeners cannot both take the last slot. With a
      // limit of 2 and 2 in use, the third client is refused and the count stays at 2.
      if (maxConnections_ > 0 && slotsInUse_ >= maxConnections_)
        refused = true;
      else
        ++slotsInUse_;
    }
    if (refused) {
      DoMaxConnectionsExceeded(connection->IOHandler());
      connection->Disconnect(true);
      delete connection;
      scheduler_->TerminateYarn(yarn);
      return;
    }
    try {
      context = contextClass_(connection, &contexts_, yarn);
    } catch (...) {
      std::lock_guard<std::mutex> g(slotLock_);
      // No context exists yet to carry the slot, so ReleaseSlot cannot be used and the count is
      // lowered directly.
      --slotsInUse_;
      throw;
    }
    {
      std::lock_guard<std::mutex> g(slotLock_);
      context->holdsSlot_ = true;
    }
    if (auto* sc = dynamic_cast<TNetServerContext*>(context)) sc->SetServer(this);
    {
      std::lock_guard<std::mutex> g(context->linkLock_);
      // A context leaves contexts_ when its run pass finishes but stays in the live list until it
      // is destroyed. Shutdown can therefore also detach contexts that are past their run pass.
      context->liveList_ = &liveContexts_;
    }
    liveContexts_.Add(context);
    contexts_.Add(context);
    // The hooks capture the server, which is why a context left over after a stop must be
    // detached. They are set before StartYarn, as the context's thread needs them from its first
    // pass.
    context->SetHooks([this](TNetContext* c) { ContextConnected(c); },
                      [this](TNetContext* c) { return RunContextStep(c); },
                      [this](TNetContext* c) { ContextDisconnected(c); },
                      [this](TNetContext* c, const Exception& e) { RaiseExceptionEvent(c, e); });
    ContextCreated(context);
    scheduler_->StartYarn(yarn, context);
  } catch (const Exception& e) {
    if (context != nullptr) {
      ReleaseSlot(context);
      // The connection is deleted separately below, which also covers a failure before the context
      // existed; without this line it would be freed twice.
      context->SetOwnsConnection(false);
      delete context;
    }
    delete connection;
    delete accepted;
    if (yarn != nullptr) {
      // Swallowed so that a second error during cleanup does not escape and hide the first one.
      Swallow("TCP server: ending a listener's yarn", [&] { scheduler_->TerminateYarn(yarn); });
    }
    // An error during a stop is not reported, since closing the listening socket can itself cause
    // it.
    if (!thread->Stopped()) {
      DoListenException(thread, e);
      // A failure that repeats at once (no threads, no descriptors) must not spin the listener.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
}

// ---------------------------------------------------------------------------------------------

void TNetTCPServer::CheckOkToBeActive() {
  // SetActive calls this before Startup, so a missing handler is reported before anything is bound
  // or started.
  if (!OnExecute) throw ENetTCPNoOnExecute("You must have an OnExecute event.");
}
