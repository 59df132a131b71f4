/*
 * Runs thread bodies on std::thread and carries calls from them to the GUI thread through one
 * queue guarded by gSyncMutex. Synchronize and Queue append an entry and wake the GUI thread,
 * which takes entries off in CheckSynchronize; a synchronized caller waits until its own entry is
 * marked done. Launch starts ThreadProc, which runs Execute, then DoTerminate, and finally deletes
 * the object or sets the event that WaitFor and the destructor wait on. Suspension is a count
 * under parkMutex_ that the body checks whenever it asks Terminated.
 */
#include "platform/kernel/threads.h"

#include "platform/kernel/messages.h"
#include "platform/kernel/safe_call.h"
#include "platform/kernel/wait_internal.h"
#include "platform/base/swallow.h"

#include <deque>
#include <memory>

namespace {

struct SyncEntry {
  std::function<void()> method;
  bool waiting = false;  // Synchronize (a thread waits) or Queue (nobody waits)
  // Written together with error under gSyncMutex, so a caller that sees done also sees the error.
  bool done = false;
  std::exception_ptr error;
  std::shared_ptr<platform_detail::WakeSignal> waiter;
};

std::mutex gSyncMutex;
std::deque<std::shared_ptr<SyncEntry>> gSyncQueue;

thread_local TThread* tCurrentThread = nullptr;

// The GUI thread runs the handed-over calls whenever it drains its messages or waits.
bool RunHandedOverCalls() { return CheckSynchronize(0); }
[[maybe_unused]] const bool gHookInstalled = (SetMainThreadHook(&RunHandedOverCalls), true);

bool SyncPending() {
  std::lock_guard<std::mutex> lock(gSyncMutex);
  return !gSyncQueue.empty();
}

void RunEntry(const std::shared_ptr<SyncEntry>& entry) {
  if (entry->waiting) {
    std::exception_ptr error;
    try {
      // Runs without gSyncMutex held, so other threads can go on queuing calls meanwhile.
      entry->method();
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(gSyncMutex);
      entry->error = error;
      entry->done = true;
    }
    entry->waiter->Wake();
  } else {
    SafeCall(entry->method);
  }
}

}  // namespace

bool CheckSynchronize(std::uint32_t TimeoutMs) {
  if (!IsMainThread()) return false;
  if (TimeoutMs > 0 && !SyncPending()) {
    auto signal = platform_detail::CurrentWakeSignal();
    const bool limited = TimeoutMs != INFINITE;
    const auto deadline = platform_detail::Clock::now() + std::chrono::milliseconds(limited ? TimeoutMs : 0);
    for (;;) {
      // The generation is read before the queue is tested: a call queued in between changes it, so
      // WaitChanged returns at once instead of sleeping through the wake-up.
      const auto seen = signal->Generation();
      if (SyncPending()) break;
      if (limited && platform_detail::Clock::now() >= deadline) return false;
      signal->WaitChanged(seen, limited ? &deadline : nullptr);
    }
  }
  size_t count;
  {
    std::lock_guard<std::mutex> lock(gSyncMutex);
    count = gSyncQueue.size();
  }
  bool ran = false;
  // Only the calls present now: one that queues another must not keep the GUI thread here.
  for (size_t i = 0; i < count; ++i) {
    std::shared_ptr<SyncEntry> entry;
    {
      std::lock_guard<std::mutex> lock(gSyncMutex);
      // A method may itself wait and so run a nested CheckSynchronize. With three entries counted,
      // the first can drain the other two that way, and the queue is empty at i = 1.
      if (gSyncQueue.empty()) break;
      entry = gSyncQueue.front();
      gSyncQueue.pop_front();
    }
    RunEntry(entry);
    ran = true;
  }
  return ran;
}

// ---------------------------------------------------------------------------------------------

TThread::TThread(bool CreateSuspended) : suspendCount_(CreateSuspended ? 1 : 0), createSuspended_(CreateSuspended) {}

TThread::~TThread() {
  if (tCurrentThread == this) {
    // A FreeOnTerminate thread deleting itself at the end of its body.
    if (thread_.joinable()) thread_.detach();
    return;
  }
  if (started_) {
    if (!ended_.IsSet()) {
      Terminate();
      {
        std::lock_guard<std::mutex> lock(parkMutex_);
        // Clearing every suspension lets a parked body go on and see the terminate flag.
        suspendCount_ = 0;
      }
      parkCv_.notify_all();
      // This wait must come before join: on the GUI thread it keeps running Synchronize calls,
      // which the ending thread needs for OnTerminate. A bare join would deadlock there.
      ended_.WaitFor(INFINITE);
    }
    if (thread_.joinable()) thread_.join();
  }
}

void TThread::AfterConstruction() {
  std::lock_guard<std::mutex> lock(parkMutex_);
  if (!createSuspended_ && !started_ && suspendCount_ == 0) Launch();
}

// Callers hold parkMutex_, so two of them cannot both start the thread. The new thread's first
// Terminated call takes the same mutex, so Execute cannot begin before thread_ is assigned.
void TThread::Launch() {
  started_ = true;
  try {
    thread_ = std::thread(&TThread::ThreadProc, this);
  } catch (const std::exception& e) {
    // Taken back so that a later Start can try again.
    started_ = false;
    throw EThread(std::string("Thread creation error: ") + e.what());
  }
}

void TThread::Start() {
  std::lock_guard<std::mutex> lock(parkMutex_);
  if (started_) throw EThread("Cannot call Start on a running or suspended thread");
  suspendCount_ = 0;
  Launch();
}

// Example: a thread created suspended and then suspended once more has a count of 2; the first
// Resume leaves 1 and returns, the second reaches 0 and launches or wakes it. At 0 the call does
// nothing.
void TThread::Resume() {
  std::unique_lock<std::mutex> lock(parkMutex_);
  if (suspendCount_ == 0) return;
  if (--suspendCount_ > 0) return;
  if (!started_) {
    Launch();
    return;
  }
  lock.unlock();
  parkCv_.notify_all();
}

void TThread::Suspend() {
  std::unique_lock<std::mutex> lock(parkMutex_);
  ++suspendCount_;
  if (tCurrentThread == this) parkCv_.wait(lock, [this] { return suspendCount_ == 0; });
}

bool TThread::Suspended() const {
  std::lock_guard<std::mutex> lock(parkMutex_);
  return suspendCount_ > 0;
}

void TThread::ParkIfSuspended() const {
  std::unique_lock<std::mutex> lock(parkMutex_);
  parkCv_.wait(lock, [this] { return suspendCount_ == 0; });
}

void TThread::Terminate() {
  terminated_ = true;
  TerminatedSet();
}

// Only the body's own call parks; other threads read the flag at once. Terminate leaves the
// suspension count alone, so a parked body sees the flag only after it is released.
bool TThread::Terminated() const {
  if (tCurrentThread == this) ParkIfSuspended();
  return terminated_;
}

int TThread::WaitFor() {
  if (tCurrentThread == this) throw EThread("A thread cannot wait for itself");
  if (freeOnTerminate_) throw EThread("Cannot call WaitFor on a FreeOnTerminate thread");
  if (!started_) throw EThread("Cannot wait for a thread that was never started");
  ended_.WaitFor(INFINITE);
  return returnValue_;
}

std::string TThread::FatalExceptionMessage() const {
  if (!fatalException_) return {};
  try {
    // Rethrowing is how the captured exception's type is reached.
    std::rethrow_exception(fatalException_);
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown exception";
  }
}

void TThread::DoTerminate() {
  if (!OnTerminate) return;
  Synchronize([this] { SafeCall([this] { OnTerminate(this); }); });
}

void TThread::ThreadProc(TThread* self) {
  tCurrentThread = self;
  self->threadId_ = CurrentThreadID();
  try {
    // A thread terminated before its first run skips Execute but still goes through DoTerminate.
    if (!self->Terminated()) self->Execute();
  } catch (...) {
    self->fatalException_ = std::current_exception();
  }
  // Read before DoTerminate, so a change made by the OnTerminate handler comes too late to matter.
  const bool freeIt = self->freeOnTerminate_;
  self->finished_ = true;
  Swallow("thread: terminate event", [&] { self->DoTerminate(); });
  if (freeIt) {
    delete self;
  } else {
    self->ended_.SetEvent();
  }
  // Cleared only after the delete: the destructor compares it with this to detach rather than join
  // its own thread.
  tCurrentThread = nullptr;
}

TThread* TThread::CurrentThread() { return tCurrentThread; }

void TThread::Synchronize(const std::function<void()>& Method) { Synchronize(this, Method); }

void TThread::Synchronize(TThread* /*AThread*/, const std::function<void()>& Method) {
  if (IsMainThread()) {
    Method();
    return;
  }
  auto entry = std::make_shared<SyncEntry>();
  entry->method = Method;
  entry->waiting = true;
  // The caller's own signal, so RunEntry wakes just the thread that waits for this entry.
  entry->waiter = platform_detail::CurrentWakeSignal();
  {
    std::lock_guard<std::mutex> lock(gSyncMutex);
    gSyncQueue.push_back(entry);
  }
  platform_detail::WakeMainThread();
  platform_detail::WaitWithService(
      [&] {
        std::lock_guard<std::mutex> lock(gSyncMutex);
        return entry->done;
      },
      INFINITE);
  if (entry->error) std::rethrow_exception(entry->error);
}

void TThread::Queue(const std::function<void()>& Method) { Queue(this, Method); }

void TThread::Queue(TThread* /*AThread*/, const std::function<void()>& Method) {
  if (IsMainThread()) {
    Method();
    return;
  }
  // waiting stays false, so RunEntry uses SafeCall and touches no waiter.
  auto entry = std::make_shared<SyncEntry>();
  entry->method = Method;
  {
    std::lock_guard<std::mutex> lock(gSyncMutex);
    gSyncQueue.push_back(entry);
  }
  platform_detail::WakeMainThread();
}
