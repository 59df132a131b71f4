// The camera library's lock, worker-thread base and stop routines.
//
// The GUI thread never blocks on a worker: workers hand results to it with Synchronize while
// they may hold a lock, so every lock or wait the GUI thread can reach polls and runs the pending
// Synchronize calls in between (TVsCriticalSection::Lock, SleepWithSync and the stop routines).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/kernel/sync.h"
#include "platform/kernel/threads.h"
#include "platform/kernel/tickcount.h"

// Milliseconds, 32 bits, wrapping after about 49.7 days; take differences as unsigned values.
inline std::uint32_t TickCount() { return GetTickCount(); }

// On the GUI thread: runs pending Synchronize calls, then sleeps. Elsewhere: only sleeps.
void SleepWithSync(std::uint32_t Milliseconds);

class TVsCriticalSection : public TCriticalSection {
public:
  // On the GUI thread: tries every 50 ms and runs pending Synchronize calls between tries, so a
  // worker that holds the section and waits in Synchronize can finish. Other threads block.
  // Leave with Release.
  void Lock();
  // One attempt that never blocks.
  bool TryLock() { return TryEnter(); }
};

// Holds a TVsCriticalSection (taken with Lock) for the lifetime of the guard.
class TVsLockGuard {
public:
  explicit TVsLockGuard(TVsCriticalSection& Section) : section_(Section) { section_.Lock(); }
  ~TVsLockGuard() { section_.Release(); }
  TVsLockGuard(const TVsLockGuard&) = delete;
  TVsLockGuard& operator=(const TVsLockGuard&) = delete;

private:
  TVsCriticalSection& section_;
};

// Base of every worker of the camera library. Run state: 0 not started, 2 running, 3 finished
// (set when the body returns, also by an exception). Descendants put their body in Run(); one
// that waits for work creates a wake event (CreateWakeEvent), which the stop routines signal.
class TVsBaseThread : public TThread {
public:
  explicit TVsBaseThread(bool CreateSuspended) : TThread(CreateSuspended) {}

  // Asks the thread to end; descendants call the inherited one, then set their own flags.
  virtual void Stop() { Terminate(); }
  // Drops pending work; the stop routines call it before Stop.
  virtual void Abort() {}

  std::uint8_t RunState() const { return runState_; }
  bool IsFinished() const { return runState_ == 3; }
  TEvent* WakeEvent() const { return wakeEvent_.get(); }
  const std::string& ThreadName() const { return threadName_; }

protected:
  void Execute() final;
  virtual void Run() = 0;
  // ThreadName := the class name, given to the system thread as well (debuggers, top).
  void NameThreadForDebugging();
  // Automatic reset, not signalled.
  void CreateWakeEvent() { wakeEvent_ = std::make_unique<TEvent>(false, false); }

private:
  std::atomic<std::uint8_t> runState_{0};
  std::unique_ptr<TEvent> wakeEvent_;
  std::string threadName_;
};

namespace vs_detail {
// The loop of StopAndWait over a reference that other code may change while it waits.
void StopAndWaitOn(TVsBaseThread* Thread, const std::function<TVsBaseThread*()>& Reference, std::uint32_t SleepMs,
                   bool RequestStop);
void StopAndWaitClearedOn(TVsBaseThread* Thread, const std::function<bool()>& Cleared, std::uint32_t SleepMs);
}  // namespace vs_detail

// Resumes a thread that is suspended (one created suspended and never started included).
void ResumeIfSuspended(TThread* Thread);

// Resumes a thread that never started, signals its wake event and waits up to 1000 ms for its
// end (then sleeps SleepMs with Synchronize calls running when it has not ended). True when the
// thread has finished; false at once for a thread that cannot be started.
bool WakeAndWait(TVsBaseThread* Thread, std::uint32_t SleepMs);

// Turns FreeOnTerminate off, starts a thread that never ran, asks it to stop when RequestStop
// (Abort, then Stop), then waits until it has ended or Reference no longer names it, signalling
// its wake event and running Synchronize calls between waits. No time limit; never frees.
template <class T>
void StopAndWait(TVsBaseThread* Thread, T* const& Reference, std::uint32_t SleepMs, bool RequestStop) {
  vs_detail::StopAndWaitOn(
      Thread, [&Reference] { return static_cast<TVsBaseThread*>(std::atomic_ref<T* const>(Reference).load()); },
      SleepMs, RequestStop);
}

// StopAndWait(Reference, Reference, 1000, true), then frees the thread; Reference ends null.
template <class T>
void StopAndFreeThread(T*& Reference) {
  if (Reference == nullptr) return;
  T* thread = Reference;
  StopAndWait(thread, Reference, 1000, true);
  Reference = nullptr;
  delete thread;
}

// For threads that clear their owner's reference when they end (in Synchronize or OnTerminate):
// starts a thread that never ran, Abort, Stop, then sleeps SleepMs at a time, with Synchronize
// calls running, until Reference is null. No time limit.
template <class T>
void StopAndWaitCleared(T*& Reference, std::uint32_t SleepMs) {
  T* thread = Reference;
  if (thread == nullptr) return;
  vs_detail::StopAndWaitClearedOn(
      thread, [&Reference] { return std::atomic_ref<T*>(Reference).load() == nullptr; }, SleepMs);
}
