// Stands in for the framework's thread class on POSIX threads: created suspended or running,
// terminate flag, free-on-terminate, OnTerminate on the GUI thread, WaitFor, Synchronize and
// Queue onto the GUI thread, and the GUI thread's CheckSynchronize.
//
// Starting: C++ cannot run the body before the most derived constructor has finished, so the
// body never starts inside a constructor. A thread made with CreateSuspended = false starts in
// AfterConstruction(); create such threads with TThread::New<T>(args...), which calls it, or call
// AfterConstruction() (or Start()) yourself once the object is complete. A thread made suspended
// starts with Start() or Resume().
//
// Suspending is cooperative: Suspend() called by the body itself parks the thread until Resume();
// Suspend() called from another thread parks the body the next time it asks Terminated().
//
// Destruction of a started thread that is still running terminates it, resumes it and waits for
// it. A derived class whose Execute uses members of the derived class must do that itself
// (Terminate(); WaitFor();) at the start of its destructor. A FreeOnTerminate thread deletes
// itself after its body and OnTerminate have run; nobody may WaitFor or delete it.
#pragma once

#include "platform/base/exception.h"
#include "platform/base/object.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread_id.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

class EThread : public Exception {
public:
  using Exception::Exception;
};

enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// Runs the calls that other threads handed to the GUI thread with Synchronize or Queue. Only the
// GUI thread runs them; elsewhere it returns false at once. Waits up to TimeoutMs for a first
// call when none is pending. Returns true when at least one call ran.
bool CheckSynchronize(std::uint32_t TimeoutMs = 0);

class TThread : public TObject {
public:
  explicit TThread(bool CreateSuspended = false);
  ~TThread() override;

  // Creates a thread object and starts it when it was made with CreateSuspended = false.
  template <class T, class... Args>
  static T* New(Args&&... args) {
    T* t = new T(std::forward<Args>(args)...);
    t->AfterConstruction();
    return t;
  }
  // Starts the body of a thread made with CreateSuspended = false (once).
  void AfterConstruction();

  // Starts a thread that has not run yet; raises EThread when it was started already.
  void Start();
  // Undoes one Suspend (a thread created suspended counts as suspended once); the thread runs
  // again (or for the first time) when no suspension is left.
  void Resume();
  void Suspend();
  bool Suspended() const;

  // Asks the body to end; TerminatedSet() follows.
  virtual void Terminate();
  bool Terminated() const;

  bool FreeOnTerminate() const { return freeOnTerminate_; }
  void SetFreeOnTerminate(bool Value) { freeOnTerminate_ = Value; }

  int ReturnValue() const { return returnValue_; }
  void SetReturnValue(int Value) { returnValue_ = Value; }

  // Stored; the threads run at the operating system's normal priority.
  TThreadPriority Priority() const { return priority_; }
  void SetPriority(TThreadPriority Value) { priority_ = Value; }

  // Waits until the body and OnTerminate have run; returns ReturnValue. On the GUI thread the
  // wait keeps running Synchronize calls. Raises EThread for a FreeOnTerminate thread, for a
  // thread that never started, and when a thread waits for itself.
  int WaitFor();
  // Waits at most TimeoutMs for the body and OnTerminate to have run (thread_end_wait.cpp):
  // wrSignaled when they have, wrTimeout when not yet, wrError for a thread that never started or
  // that waits for itself. Not for a FreeOnTerminate thread, which may be gone by then.
  TWaitResult WaitForEnd(std::uint32_t TimeoutMs);
  // True once the body has returned.
  bool Finished() const { return finished_; }
  bool Started() const { return started_; }
  // The kernel thread id; 0 before the thread runs.
  TThreadID ThreadID() const { return threadId_; }

  // The exception that left Execute (captured, never propagated), or null.
  std::exception_ptr FatalException() const { return fatalException_; }
  // Its message ("" without one).
  std::string FatalExceptionMessage() const;

  // Run on the GUI thread after the body has ended, while the thread waits; Sender is the thread.
  TNotifyEvent OnTerminate;

  // Runs Method on the GUI thread and waits for it; directly when called on the GUI thread. An
  // exception thrown by Method is raised again in the calling thread.
  void Synchronize(const std::function<void()>& Method);
  static void Synchronize(TThread* AThread, const std::function<void()>& Method);
  // Hands Method to the GUI thread and returns at once; directly when called on the GUI thread.
  // An exception thrown by Method goes to Application->HandleException.
  void Queue(const std::function<void()>& Method);
  static void Queue(TThread* AThread, const std::function<void()>& Method);

  // The TThread whose body runs on the calling thread, or nullptr.
  static TThread* CurrentThread();

protected:
  virtual void Execute() = 0;
  // Runs OnTerminate on the GUI thread (through Synchronize).
  virtual void DoTerminate();
  // Called by Terminate after the flag is set.
  virtual void TerminatedSet() {}

private:
  static void ThreadProc(TThread* self);
  void Launch();
  void ParkIfSuspended() const;

  std::thread thread_;
  mutable std::mutex parkMutex_;
  mutable std::condition_variable parkCv_;
  int suspendCount_ = 0;
  bool createSuspended_ = false;
  std::atomic<bool> started_{false};
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> freeOnTerminate_{false};
  std::atomic<int> returnValue_{0};
  std::atomic<TThreadID> threadId_{0};
  TThreadPriority priority_ = TThreadPriority::tpNormal;
  std::exception_ptr fatalException_;
  TEvent ended_{true, false};
};
