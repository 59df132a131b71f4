/*
 * Runs a worker's body in repeated cycles and ties the worker to a yarn that its scheduler lists.
 * The scheduler makes a suspended thread with its yarn, StartYarn hands it a task and launches it,
 * and Execute drives RunCycle until termination. A cycle ends in Cleanup, which deletes a yarn
 * that is still listed; its destructor calls ReleaseYarn, and the default scheduler then unlinks
 * and terminates the thread. Stop requests change the stop flag under lock_, and parkCv_ wakes a
 * parked body.
 */
#include "net/core/thread.h"

#include <pthread.h>

#include <typeinfo>

#include "net/core/exceptions.h"
#include "platform/base/swallow.h"

namespace {

void NameCurrentThread(const std::string& name) {
  // The system keeps at most 15 characters of a thread name.
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

}  // namespace

TNetThread::TNetThread(bool createSuspended, bool loop, const std::string& name)
    : TThread(createSuspended), stoppedFlag_(createSuspended), loop_(loop), name_(name) {}

TNetThread::~TNetThread() {
  EnsureEnded();
  if (cleanupRequired_) {
    Swallow("thread: clean-up", [&] { Cleanup(); });
  }
  if (yarn_ != nullptr) {
    TNetYarn* yarn = yarn_;
    yarn_ = nullptr;
    // This thread is going already: the release must not end or free it a second time.
    if (auto* yt = dynamic_cast<TNetYarnOfThread*>(yarn)) yt->SetThread(nullptr);
    Swallow("thread: freeing its yarn", [&] { delete yarn; });
  }
  {
    std::lock_guard<std::mutex> g(lock_);  // a Start still inside the lock has finished
    lockFreed_ = true;
  }
  // Reported last: TerminateAllYarns waits until no worker is live, so the scheduler should not be
  // let go while the yarn release above may still call it.
  if (tracker_) tracker_->Removed();
}

void TNetThread::SetTracker(std::shared_ptr<TNetWorkerTracker> tracker) {
  if (tracker_) tracker_->Removed();
  tracker_ = std::move(tracker);
  if (tracker_) tracker_->Added();
}

// A body that destroys its own thread returns at once, since it cannot wait for itself. A
// free-on-terminate thread is told to end but not waited for, because it may free itself
// meanwhile.
void TNetThread::EnsureEnded() {
  if (!Started() || Finished() || TThread::CurrentThread() == this) return;
  Terminate();
  parkCv_.notify_all();
  if (!FreeOnTerminate()) {
    Swallow("thread: waiting for its end", [&] { WaitFor(); });
  }
}

bool TNetThread::Stopped() const {
  std::lock_guard<std::mutex> g(lock_);
  if (lockFreed_) return true;
  return Terminated() || stoppedFlag_ || !Started();
}

// Acts only on a thread that is stopped or was never launched. A terminated thread keeps its stop
// flag, yet is still launched if it never ran, so that its body can pass through Execute and end.
void TNetThread::Start() {
  bool launch = false;
  {
    std::lock_guard<std::mutex> g(lock_);
    if (!(Terminated() || stoppedFlag_ || !Started())) return;
    stoppedFlag_ = Terminated();
    launch = !Started();
  }
  if (launch) {
    // Called outside lock_ and as the last step, because a free-on-terminate thread may be gone
    // before this returns.
    TThread::Start();
  } else {
    parkCv_.notify_all();
  }
}

void TNetThread::RequestStop() {
  std::lock_guard<std::mutex> g(lock_);
  if (Terminated() || stoppedFlag_ || !Started()) return;
  // The inherited Terminate is called directly: this class's own one takes lock_, which is already
  // held and not recursive.
  if (stopMode_ == smTerminate) TThread::Terminate();
  stoppedFlag_ = true;
}

void TNetThread::Terminate() {
  {
    std::lock_guard<std::mutex> g(lock_);
    stoppedFlag_ = true;
    TThread::Terminate();
  }
  // The flags were changed under the lock, so a body entering Park either sees them or receives
  // this wake-up.
  parkCv_.notify_all();
}

void TNetThread::TerminateAndWaitFor() {
  if (FreeOnTerminate())
    throw ENetThreadTerminateAndWaitFor("Cannot call TerminateAndWaitFor on FreeAndTerminate threads");
  Terminate();
  Start();
  if (Started()) WaitFor();
}

void TNetThread::Park() {
  std::unique_lock<std::mutex> g(lock_);
  parkCv_.wait(g, [this] { return !stoppedFlag_ || Terminated(); });
}

void TNetThread::ReportStopped() {
  if (OnStopped) OnStopped(this);
}

void TNetThread::RaiseExceptionEvent(const Exception& e) {
  if (OnException) OnException(this, e);
}

void TNetThread::Cleanup() {
  cleanupRequired_ = false;
  TNetYarn* yarn = yarn_;
  if (auto* yt = dynamic_cast<TNetYarnOfThread*>(yarn)) {
    if (TNetScheduler* scheduler = yt->Scheduler()) {
      auto& list = scheduler->ActiveYarns();
      list.LockList();
      try {
        // Remove succeeds only while the yarn is still listed, so one already released is not
        // freed again. The list stays locked during the delete, which keeps TerminateAllYarns off
        // a yarn being freed.
        if (list.Remove(yarn)) {
          delete yarn;  // releases it at the scheduler, which clears yarn_
          yarn_ = nullptr;
        }
      } catch (...) {
        list.UnlockList();
        throw;
      }
      list.UnlockList();
    }
  } else if (yarn != nullptr) {
    yarn_ = nullptr;
    delete yarn;
  }
  if (dataOwner_) data_.reset();
}

// The first exception is kept and rethrown at the end, so FinishRunPass and Cleanup run even when
// PrepareRunPass or Run failed. Later exceptions are dropped in its favour.
void TNetThread::RunCycle() {
  cleanupRequired_ = true;
  std::exception_ptr travelling;
  try {
    PrepareRunPass();
    bool again;
    do {
      again = false;
      try {
        if (loop_) {
          while (!Stopped()) Run();
        } else {
          Run();
        }
      } catch (const Exception& e) {
        // If the hook drops the exception, a looping thread goes back to Run without a new
        // PrepareRunPass. A non-looping one finishes this cycle, and Execute begins another unless
        // it was stopped.
        if (!RunExceptionHook(e)) throw;
        again = loop_;
      }
    } while (again && !Stopped());
  } catch (...) {
    travelling = std::current_exception();
    Terminate();
  }
  try {
    FinishRunPass();
  } catch (...) {
    if (!travelling) {
      travelling = std::current_exception();
      Terminate();
    }
  }
  if (travelling) Terminate();
  try {
    Cleanup();
  } catch (...) {
    if (!travelling) travelling = std::current_exception();
  }
  if (travelling) std::rethrow_exception(travelling);
}

void TNetThread::Execute() {
  if (name_.empty()) name_ = "NetThread (unknown)";
  NameCurrentThread(name_);
  std::exception_ptr failure;
  try {
    PrepareExecution();
    while (!Terminated()) {
      if (Stopped()) {
        ReportStopped();
        // Asked again because an OnStopped handler may have called Start, and then the thread must
        // not park.
        if (Stopped()) {
          if (Terminated()) break;
          Park();
          if (Terminated()) break;
        }
      }
      RunCycle();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    FinishExecution();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  // A thread that was ended before its first cycle still gives its yarn back, so that no
  // scheduler waits for it.
  if (yarn_ != nullptr) {
    Swallow("thread: clean-up after an early end", [&] { Cleanup(); });
  }
  if (!failure) return;
  try {
    std::rethrow_exception(failure);
  } catch (const Exception& e) {
    terminatingExceptionClass_ = typeid(e).name();
    terminatingException_ = e.Message();
    Swallow("thread: exception event", [&] { RaiseExceptionEvent(e); });
  } catch (const std::exception& e) {
    // Not of the library's tree (allocation failure and the like): reported the same way
    // instead of ending the process.
    terminatingExceptionClass_ = typeid(e).name();
    terminatingException_ = e.what();
    Swallow("thread: exception event", [&] { RaiseExceptionEvent(Exception(e.what())); });
  } catch (...) {
    terminatingExceptionClass_ = "unknown";
  }
  Terminate();
}

// ---------------------------------------------------------------------------------------------

TNetThreadWithTask::TNetThreadWithTask(TNetTask* task, const std::string& name)
    : TNetThread(true, true, name), task_(task) {}

// The body must end before the task is freed, since a running cycle calls into task_. The wait in
// the base destructor would come too late.
TNetThreadWithTask::~TNetThreadWithTask() {
  EnsureEnded();
  delete task_;
  task_ = nullptr;
}

// Takes ownership of the new task. Passing the current one changes nothing; otherwise it would be
// deleted and then kept.
void TNetThreadWithTask::SetTask(TNetTask* task) {
  if (task == task_) return;
  delete task_;
  task_ = task;
}

void TNetThreadWithTask::PrepareRunPass() {
  TNetThread::PrepareRunPass();
  if (task_ != nullptr) task_->DoBeforeRun();
}

void TNetThreadWithTask::Run() {
  // With no task, or once DoRun returns false, the thread ends for good under the default
  // smTerminate, or parks until the next Start under smSuspend.
  if (task_ == nullptr || !task_->DoRun()) RequestStop();
}

void TNetThreadWithTask::FinishRunPass() {
  if (task_ != nullptr) task_->DoAfterRun();
  TNetThread::FinishRunPass();
}

void TNetThreadWithTask::RaiseExceptionEvent(const Exception& e) {
  TNetThread::RaiseExceptionEvent(e);
  if (task_ != nullptr) task_->RaiseExceptionEvent(e);
}

// ---------------------------------------------------------------------------------------------

TNetYarnOfThread::TNetYarnOfThread(TNetSchedulerOfThread* scheduler, TNetThreadWithTask* thread)
    : scheduler_(scheduler), thread_(thread) {
  if (thread_ != nullptr) thread_->SetYarn(this);
}

TNetYarnOfThread::~TNetYarnOfThread() {
  if (scheduler_ != nullptr) scheduler_->ReleaseYarn(this);
}

// ---------------------------------------------------------------------------------------------

TNetSchedulerOfThread::TNetSchedulerOfThread(TComponent* owner) : TNetScheduler(owner) {
  threadClass_ = [](TNetTask* task, const std::string& name) { return new TNetThreadWithTask(task, name); };
}

TNetSchedulerOfThread::~TNetSchedulerOfThread() {
  Swallow("scheduler: ending its yarns", [&] { TerminateAllYarns(); });
}

TNetThreadWithTask* TNetSchedulerOfThread::NewThread() {
  if (maxThreads_ != 0 && !ActiveYarns().IsCountLessThan(static_cast<unsigned>(maxThreads_) + 1))
    throw ENetSchedulerMaxThreadsExceeded("The maximum number of threads for this scheduler is exceeded.");
  TNetThreadWithTask* thread = threadClass_(nullptr, Name() + " User");
  // Counted until destruction, so TerminateAllYarns also waits for threads whose yarn is already
  // gone.
  thread->SetTracker(Tracker());
  if (threadPriority_ != TThreadPriority::tpNormal) thread->SetPriority(threadPriority_);
  return thread;
}

TNetYarnOfThread* TNetSchedulerOfThread::NewYarn(TNetThreadWithTask* thread) {
  if (thread == nullptr) throw ENetException("Thread must be specified for the scheduler.");
  return new TNetYarnOfThread(this, thread);
}

void TNetSchedulerOfThread::StartYarn(TNetYarn* yarn, TNetTask* task) {
  TNetThreadWithTask* thread = static_cast<TNetYarnOfThread*>(yarn)->Thread();
  thread->SetTask(task);
  // A started connection thread always frees itself when its body ends, also when it was
  // ended before its first cycle.
  thread->SetFreeOnTerminate(true);
  // Comes last: the body may finish and free the thread before Start returns, so the task and the
  // flag must already be set.
  thread->Start();
}

void TNetSchedulerOfThread::TerminateYarn(TNetYarn* yarn) {
  auto* y = static_cast<TNetYarnOfThread*>(yarn);
  TNetThreadWithTask* thread = y->Thread();
  if (thread != nullptr && thread->Started()) {
    // Only a request: the yarn stays listed until the thread's own Cleanup frees it, which
    // TerminateAllYarns polls for.
    thread->RequestStop();
  } else {
    delete y;  // releasing it ends and frees a thread that never ran
  }
}

// ---------------------------------------------------------------------------------------------

TNetYarn* TNetSchedulerOfThreadDefault::AcquireYarn() {
  TNetThreadWithTask* thread = NewThread();
  TNetYarnOfThread* yarn = NewYarn(thread);
  ActiveYarns().Add(yarn);
  return yarn;
}

void TNetSchedulerOfThreadDefault::ReleaseYarn(TNetYarn* yarn) {
  auto* y = static_cast<TNetYarnOfThread*>(yarn);
  TNetThreadWithTask* thread = y->Thread();
  y->SetThread(nullptr);
  TNetSchedulerOfThread::ReleaseYarn(yarn);
  if (thread == nullptr) return;
  // With both links cut, the thread's destructor finds no yarn to delete a second time.
  thread->SetYarn(nullptr);
  thread->Terminate();
  // A thread that releases its own yarn, as Cleanup does, cannot wait for itself, so it frees
  // itself when its body ends.
  if (TThread::CurrentThread() == thread) {
    thread->SetFreeOnTerminate(true);
  } else if (thread->FreeOnTerminate()) {
    thread->Start();  // it ends and frees itself
  } else {
    // A thread that never ran is launched already terminated: Execute skips its loop, WaitFor has
    // an end to wait for, and the object can then be deleted here.
    thread->Start();
    Swallow("scheduler: waiting for a thread", [&] { thread->WaitFor(); });
    delete thread;
  }
}
