// Threads of the internet library and the thread scheduler.
//
// TNetThread is a named worker that runs its work in cycles (before-run step, work step,
// after-run step, clean-up), can be stopped (parked) and started again, and ends when it is
// terminated, keeping the message and class of an exception that ended it.
// TNetThreadWithTask runs one task (a connection context) until the task reports that it is
// finished. TNetSchedulerOfThread serves every yarn with a thread of its own;
// TNetSchedulerOfThreadDefault makes one new thread per connection.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "net/core/threadsafe.h"
#include "platform/kernel/threads.h"

class TNetThread;
class TNetThreadWithTask;
class TNetSchedulerOfThread;

using TNetNotifyThreadEvent = std::function<void(TNetThread* thread)>;
using TNetThreadExceptionEvent = std::function<void(TNetThread* thread, const Exception& e)>;

// What RequestStop does: end the thread for good, or only park it.
enum TNetThreadStopMode { smTerminate = 0, smSuspend = 1 };

class TNetThread : public TThread {
public:
  TNetThread(bool createSuspended = true, bool loop = true, const std::string& name = std::string());
  ~TNetThread() override;

  // Starts a thread made suspended, or revives a stopped one. A terminated thread stays stopped.
  virtual void Start();
  // Asks a running thread to stop: with smTerminate it is terminated, else it parks at the top
  // of its next cycle.
  virtual void RequestStop();
  void Terminate() override;
  // Terminate, Start, then wait until the thread has ended.
  virtual void TerminateAndWaitFor();
  // Terminated, stopped, or not yet running.
  bool Stopped() const;

  bool Loop() const { return loop_; }
  void SetLoop(bool v) { loop_ = v; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& v) { name_ = v; }
  TNetThreadStopMode StopMode() const { return stopMode_; }
  void SetStopMode(TNetThreadStopMode v) { stopMode_ = v; }
  bool DataOwner() const { return dataOwner_; }
  void SetDataOwner(bool v) { dataOwner_ = v; }
  TNetTaskData* Data() const { return data_.get(); }
  void SetData(std::unique_ptr<TNetTaskData> data) { data_ = std::move(data); }

  TNetYarn* Yarn() const { return yarn_; }
  void SetYarn(TNetYarn* yarn) { yarn_ = yarn; }

  // Message and class of the exception that ended the body; empty otherwise.
  const std::string& TerminatingException() const { return terminatingException_; }
  const std::string& TerminatingExceptionClass() const { return terminatingExceptionClass_; }

  // Counts this thread among the live workers of a scheduler until it is destroyed.
  void SetTracker(std::shared_ptr<TNetWorkerTracker> tracker);

  TNetThreadExceptionEvent OnException;
  TNetNotifyThreadEvent OnStopped;

protected:
  void Execute() override;

  virtual void FinishRunPass() {}
  virtual void FinishExecution() {}
  virtual void PrepareExecution() {}
  virtual void PrepareRunPass() {}
  virtual void Cleanup();
  virtual void RaiseExceptionEvent(const Exception& e);
  virtual void ReportStopped();
  // True drops an exception of the work step and goes on working.
  virtual bool RunExceptionHook(const Exception&) { return false; }
  virtual void Run() = 0;

  // Ends a running body (terminate, wake, wait) unless called by that body; used by
  // destructors before they free what the body uses.
  void EnsureEnded();

private:
  void Park();
  void RunCycle();

  mutable std::mutex lock_;
  std::condition_variable parkCv_;
  bool stoppedFlag_;
  bool cleanupRequired_ = false;
  bool dataOwner_ = true;
  bool lockFreed_ = false;
  bool loop_;
  std::string name_;
  TNetThreadStopMode stopMode_ = smTerminate;
  std::unique_ptr<TNetTaskData> data_;
  TNetYarn* yarn_ = nullptr;
  std::string terminatingException_;
  std::string terminatingExceptionClass_;
  std::shared_ptr<TNetWorkerTracker> tracker_;
};

class TNetThreadWithTask : public TNetThread {
public:
  explicit TNetThreadWithTask(TNetTask* task = nullptr, const std::string& name = std::string());
  ~TNetThreadWithTask() override;

  TNetTask* Task() const { return task_; }
  // A different task frees the current one first.
  void SetTask(TNetTask* task);

protected:
  void PrepareRunPass() override;
  void Run() override;
  void FinishRunPass() override;
  void RaiseExceptionEvent(const Exception& e) override;

private:
  TNetTask* task_;
};

// Ties one thread to the scheduler that made it. Freeing it releases it at its scheduler.
class TNetYarnOfThread : public TNetYarn {
public:
  TNetYarnOfThread(TNetSchedulerOfThread* scheduler, TNetThreadWithTask* thread);
  ~TNetYarnOfThread() override;

  TNetSchedulerOfThread* Scheduler() const { return scheduler_; }
  TNetThreadWithTask* Thread() const { return thread_; }
  void SetThread(TNetThreadWithTask* thread) { thread_ = thread; }

private:
  TNetSchedulerOfThread* scheduler_;
  TNetThreadWithTask* thread_;
};

// Makes a (suspended) thread of some TNetThreadWithTask class for a task and a name.
using TNetThreadWithTaskClass = std::function<TNetThreadWithTask*(TNetTask* task, const std::string& name)>;

class TNetSchedulerOfThread : public TNetScheduler {
public:
  explicit TNetSchedulerOfThread(TComponent* owner = nullptr);
  ~TNetSchedulerOfThread() override;

  int MaxThreads() const { return maxThreads_; }
  void SetMaxThreads(int v) { maxThreads_ = v; }
  TThreadPriority ThreadPriority() const { return threadPriority_; }
  void SetThreadPriority(TThreadPriority v) { threadPriority_ = v; }
  const TNetThreadWithTaskClass& ThreadClass() const { return threadClass_; }
  void SetThreadClass(TNetThreadWithTaskClass v) { threadClass_ = std::move(v); }

  // A new suspended thread, named after the scheduler with " User".
  virtual TNetThreadWithTask* NewThread();
  TNetYarnOfThread* NewYarn(TNetThreadWithTask* thread);

  void StartYarn(TNetYarn* yarn, TNetTask* task) override;
  void TerminateYarn(TNetYarn* yarn) override;

private:
  int maxThreads_ = 0;
  TThreadPriority threadPriority_ = TThreadPriority::tpNormal;
  TNetThreadWithTaskClass threadClass_;
};

class TNetSchedulerOfThreadDefault : public TNetSchedulerOfThread {
public:
  using TNetSchedulerOfThread::TNetSchedulerOfThread;

  TNetYarn* AcquireYarn() override;
  void ReleaseYarn(TNetYarn* yarn) override;
  TNetThreadWithTask* NewThread() override { return TNetSchedulerOfThread::NewThread(); }
};
