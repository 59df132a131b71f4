/*
 * Tests the thread helpers from the bottom up: counter and list, the start and stop cycle of a
 * single thread, then a scheduler that runs tasks on threads. StepThread and CountingTask record
 * what happens to them in atomics, which the test polls with WaitUntil. In the scheduler tests a
 * yarn is acquired first, a task is built on it, and StartYarn sets it going; from then on the
 * worker frees the task. A Gate holds a worker inside a step where a stop has to meet a busy
 * thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "net/core/exceptions.h"
#include "net/core/thread.h"
#include "tests/support/pump.h"

namespace {

using namespace std::chrono_literals;

TEST(ThreadSafe, IntegerAndListCounts) {
  TNetThreadSafeInteger i;
  i.SetValue(5);
  // Both calls return the value from before the change: Increment gives 5 and leaves 6, Decrement
  // gives 6 and leaves 5.
  EXPECT_EQ(i.Increment(), 5);
  EXPECT_EQ(i.Value(), 6);
  EXPECT_EQ(i.Decrement(), 6);
  EXPECT_EQ(i.Value(), 5);

  TNetThreadSafeList<int> list;
  EXPECT_TRUE(list.IsCountLessThan(1));
  int a = 1;
  list.Add(&a);
  list.Add(&a);  // listed once
  EXPECT_EQ(list.Count(), 1);
  EXPECT_FALSE(list.IsCountLessThan(1));
  // A null list counts as empty.
  EXPECT_TRUE(IsCountLessThan<int>(nullptr, 1));
}

// Records the steps of its cycles.
class StepThread : public TNetThread {
public:
  explicit StepThread(bool failInPrepare = false) : TNetThread(true, true), failInPrepare_(failInPrepare) {}
  // The thread calls the overrides and counters of this class, so it has to end here; by the time
  // the base destructor runs they are gone.
  ~StepThread() override { EnsureEnded(); }

  std::atomic<int> runs{0}, prepares{0}, finishes{0}, cleanups{0}, finishExecution{0};

protected:
  void PrepareRunPass() override {
    ++prepares;
    // Run is then skipped, but FinishRunPass, Cleanup and FinishExecution must still be called.
    if (failInPrepare_) throw ENetException("prepare failed");
  }
  void Run() override {
    ++runs;
    std::this_thread::yield();
  }
  void FinishRunPass() override { ++finishes; }
  void Cleanup() override {
    ++cleanups;
    TNetThread::Cleanup();
  }
  void FinishExecution() override { ++finishExecution; }

private:
  bool failInPrepare_;
};

TEST(NetThread, StartStopAndName) {
  StepThread t;
  EXPECT_TRUE(t.Stopped());
  t.Start();
  ASSERT_TRUE(WaitUntil([&] { return t.runs > 2; }));
  EXPECT_FALSE(t.Stopped());
  t.Start();  // running: nothing happens
  t.RequestStop();
  t.WaitFor();
  // One cycle: Run was called several times, the steps around it once each.
  EXPECT_EQ(t.prepares, 1);
  EXPECT_EQ(t.finishes, 1);
  EXPECT_EQ(t.cleanups, 1);
  EXPECT_EQ(t.finishExecution, 1);
  EXPECT_TRUE(t.Stopped());
  EXPECT_EQ(t.Name(), "NetThread (unknown)");
  EXPECT_TRUE(t.TerminatingException().empty());
}

TEST(NetThread, StopModeParksAndStartRevives) {
  StepThread t;
  // In this mode a requested stop parks the thread instead of ending it, and the next Start begins
  // a new cycle with its own PrepareRunPass.
  t.SetStopMode(smSuspend);
  std::atomic<int> stoppedReports{0};
  t.OnStopped = [&](TNetThread*) { ++stoppedReports; };
  t.Start();
  ASSERT_TRUE(WaitUntil([&] { return t.runs > 0; }));
  t.RequestStop();
  ASSERT_TRUE(WaitUntil([&] { return stoppedReports > 0; }));
  EXPECT_FALSE(t.Terminated());
  const int before = t.prepares;
  t.Start();
  ASSERT_TRUE(WaitUntil([&] { return t.prepares > before; }));
  // RequestStop would merely park the thread again, so it has to be terminated.
  t.TerminateAndWaitFor();
  EXPECT_TRUE(t.Finished());
}

TEST(NetThread, ExceptionInPrepareStillFinishesAndIsRecorded) {
  StepThread t(true);
  std::string reported;
  // Written on the worker and read after WaitFor, so the string needs no lock.
  t.OnException = [&](TNetThread*, const Exception& e) { reported = e.Message(); };
  t.Start();
  t.WaitFor();
  EXPECT_EQ(t.runs, 0);
  EXPECT_EQ(t.finishes, 1);
  EXPECT_EQ(t.cleanups, 1);
  EXPECT_EQ(t.finishExecution, 1);
  EXPECT_EQ(t.TerminatingException(), "prepare failed");
  EXPECT_NE(t.TerminatingExceptionClass().find("ENetException"), std::string::npos);
  EXPECT_EQ(reported, "prepare failed");
}

TEST(NetThread, TerminatedStartDoesNotRunACycle) {
  StepThread t;
  // Terminated before its first start, the thread must still end so that WaitFor returns, but
  // without preparing or running anything.
  t.Terminate();
  t.Start();
  t.WaitFor();
  EXPECT_EQ(t.prepares, 0);
  EXPECT_TRUE(t.Stopped());
}

// A task that runs a number of steps, optionally blocking or handing work to the GUI thread.
class CountingTask : public TNetTask {
public:
  CountingTask(TNetYarn* yarn, int steps) : TNetTask(yarn), steps_(steps) {}
  ~CountingTask() override { ++destroyed; }

  // Shared by all tasks of the program, so a test compares it with the value it had at the start.
  static inline std::atomic<int> destroyed{0};
  Gate* block = nullptr;  // when set, each step waits until it opens
  std::atomic<bool>* synchronized = nullptr;
  std::atomic<bool> running{false};

protected:
  bool Run() override {
    running = true;
    if (block != nullptr) block->Wait();
    // True asks for another step: with 3 steps the results are true, true, false, so Run is called
    // three times.
    return --steps_ > 0;
  }
  void FinishRunPass() override {
    // Blocks the worker until the main thread has run the lambda.
    if (synchronized != nullptr) TThread::Synchronize(nullptr, [this] { *synchronized = true; });
  }

private:
  int steps_;
};

TEST(Scheduler, ConnectionThreadRunsTaskAndFreesItself) {
  TNetSchedulerOfThreadDefault scheduler;
  scheduler.SetName("Test");
  const int destroyedBefore = CountingTask::destroyed;
  TNetYarn* yarn = scheduler.AcquireYarn();
  auto* thread = static_cast<TNetYarnOfThread*>(yarn)->Thread();
  EXPECT_EQ(thread->Name(), "Test User");
  EXPECT_EQ(scheduler.ActiveYarns().Count(), 1);
  scheduler.StartYarn(yarn, new CountingTask(yarn, 3));
  // The worker is counted until its very end, so the yarn and the task are already gone when this
  // reaches 0.
  ASSERT_TRUE(WaitUntil([&] { return scheduler.LiveWorkers() == 0; }));
  EXPECT_EQ(scheduler.ActiveYarns().Count(), 0);
  EXPECT_EQ(CountingTask::destroyed, destroyedBefore + 1);
  EXPECT_TRUE(scheduler.TerminateAllYarns(0));
}

TEST(Scheduler, MaxThreadsCountsTheWaitingYarn) {
  TNetSchedulerOfThreadDefault scheduler;
  scheduler.SetMaxThreads(2);
  scheduler.AcquireYarn();
  scheduler.AcquireYarn();
  scheduler.AcquireYarn();  // two busy plus the one the listener holds
  try {
    scheduler.AcquireYarn();
    FAIL();
  } catch (const ENetSchedulerMaxThreadsExceeded& e) {
    EXPECT_EQ(e.Message(), "The maximum number of threads for this scheduler is exceeded.");
  }
  // never-started threads are ended and freed by terminating their yarns
  EXPECT_TRUE(scheduler.TerminateAllYarns(2000));
  EXPECT_EQ(scheduler.LiveWorkers(), 0);
  EXPECT_EQ(scheduler.ActiveYarns().Count(), 0);
}

TEST(Scheduler, TerminateAllYarnsIsBoundedAndReportsStuckWorkers) {
  TNetSchedulerOfThreadDefault scheduler;
  Gate block;
  TNetYarn* yarn = scheduler.AcquireYarn();
  // So many steps that the task does not run out by itself; the stop has to end it.
  auto* task = new CountingTask(yarn, 1000000);
  // Set before StartYarn, as the worker reads this plain pointer without a lock.
  task->block = &block;
  scheduler.StartYarn(yarn, task);
  ASSERT_TRUE(WaitUntil([&] { return task->running.load(); }));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(scheduler.TerminateAllYarns(300));
  const auto waited = std::chrono::steady_clock::now() - start;
  // The call must use up its full 300 ms before it gives up, and the stuck worker stays counted.
  EXPECT_GE(waited, 300ms);
  EXPECT_LT(waited, 2000ms);
  EXPECT_EQ(scheduler.LiveWorkers(), 1);

  block.Open();  // the step returns; the stop request ends the thread
  EXPECT_TRUE(scheduler.TerminateAllYarns(5000));
  EXPECT_EQ(scheduler.LiveWorkers(), 0);
}

TEST(Scheduler, StopKeepsServingHandOffsToTheMainThread) {
  TNetSchedulerOfThreadDefault scheduler;
  Gate block;
  std::atomic<bool> synchronized{false};
  TNetYarn* yarn = scheduler.AcquireYarn();
  auto* task = new CountingTask(yarn, 1000000);
  task->block = &block;
  task->synchronized = &synchronized;
  scheduler.StartYarn(yarn, task);
  ASSERT_TRUE(WaitUntil([&] { return task->running.load(); }));
  // Released from another thread while this (the main) thread waits in the stop; the worker
  // then hands work to the main thread on its way out.
  auto* worker = dynamic_cast<TNetYarnOfThread*>(yarn)->Thread();
  std::thread releaser([&] {
    // The worker hangs at the gate until the next line, so its thread object is still there to be
    // asked.
    EXPECT_TRUE(WaitUntil([&] { return worker->Terminated(); }));  // the stop has begun
    block.Open();
  });
  EXPECT_TRUE(scheduler.TerminateAllYarns(5000));
  releaser.join();
  // Can be true only if the main thread ran handed-over work while it waited in TerminateAllYarns.
  EXPECT_TRUE(synchronized);
  EXPECT_EQ(scheduler.LiveWorkers(), 0);
}

TEST(Scheduler, NewYarnNeedsAThread) {
  TNetSchedulerOfThreadDefault scheduler;
  EXPECT_THROW(scheduler.NewYarn(nullptr), ENetException);
}

}  // namespace
