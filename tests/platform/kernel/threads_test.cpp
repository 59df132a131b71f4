#include "platform/kernel/threads.h"

#include "tests/support/pump.h"
#include "tests/support/thread_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A thread whose body is a lambda given to the constructor.
class LambdaThread : public WakesOnTerminate<TThread> {
public:
  explicit LambdaThread(std::function<void(LambdaThread&)> body, bool suspended = true)
      : WakesOnTerminate<TThread>(suspended), body_(std::move(body)) {}
  ~LambdaThread() override {
    // The body uses body_, so it must end before this part of the object goes.
    if (CurrentThread() != this && Started() && !Finished()) {
      Terminate();
      while (Suspended()) Resume();
      WaitFor();
    }
    if (destroyed) *destroyed = true;
  }
  using TThread::Terminated;
  std::atomic<bool>* destroyed = nullptr;

protected:
  void Execute() override { body_(*this); }

private:
  std::function<void(LambdaThread&)> body_;
};

}  // namespace

TEST(Threads, MainThreadIdentity) {
  EXPECT_TRUE(IsMainThread());
  EXPECT_EQ(MainThreadID(), CurrentThreadID());
  std::atomic<bool> workerIsMain{true};
  std::thread([&] { workerIsMain = IsMainThread(); }).join();
  EXPECT_FALSE(workerIsMain);
}

TEST(Threads, EachThreadAndAForkedChildHaveTheirOwnId) {
  // Asked twice on each thread: the answer a thread keeps is its own, on every thread.
  const TThreadID mine = CurrentThreadID();
  EXPECT_EQ(CurrentThreadID(), mine);
  std::vector<TThreadID> ids(4);
  std::vector<std::thread> workers;
  for (TThreadID& id : ids)
    workers.emplace_back([&id] {
      id = CurrentThreadID();
      if (CurrentThreadID() != static_cast<TThreadID>(::gettid())) id = 0;
    });
  for (std::thread& w : workers) w.join();
  for (TThreadID id : ids) {
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, mine);
  }
  // A child process's thread is not its parent's: exit code 0 when it knows its own id.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(CurrentThreadID() == static_cast<TThreadID>(::gettid()) && !IsMainThread() ? 0 : 1);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The GUI thread waiting for a worker keeps running the worker's Synchronize calls, so neither
// WaitFor nor a TEvent wait can deadlock against them.
TEST(Threads, WaitsOnTheGuiThreadServiceSynchronize) {
  int counter = 0;
  std::atomic<int> wrongThread{0};
  LambdaThread t([&](LambdaThread& self) {
    for (int i = 0; i < 200; ++i)
      self.Synchronize([&] {
        if (!IsMainThread()) ++wrongThread;
        ++counter;
      });
    self.SetReturnValue(42);
  });
  t.Start();
  EXPECT_EQ(t.WaitFor(), 42);
  EXPECT_EQ(counter, 200);
  EXPECT_EQ(wrongThread, 0);

  TEvent done;
  int value = 0;
  LambdaThread t2([&](LambdaThread& self) {
    self.Synchronize([&] { value = 7; });
    done.SetEvent();
  });
  t2.Start();
  EXPECT_EQ(done.WaitFor(5000), TWaitResult::wrSignaled);
  EXPECT_EQ(value, 7);
  t2.WaitFor();
}

TEST(Threads, QueueDoesNotBlockAndRunsInOrderOnTheGuiThread) {
  std::vector<int> order;
  std::atomic<bool> bodyDone{false};
  LambdaThread t([&](LambdaThread& self) {
    for (int i = 0; i < 50; ++i) self.Queue([&order, i] { order.push_back(i); });
    bodyDone = true;
  });
  t.Start();
  // The body ends before the GUI thread runs anything.
  EXPECT_TRUE(WaitUntil([&] { return bodyDone.load(); }));
  EXPECT_TRUE(order.empty());
  EXPECT_TRUE(PumpUntil([&] { return order.size() == 50; }));
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
  t.WaitFor();
}

TEST(Threads, SynchronizeRaisesTheMethodsExceptionInTheWorker) {
  std::string caught;
  LambdaThread t([&](LambdaThread& self) {
    try {
      self.Synchronize([] { throw Exception("in the GUI thread"); });
    } catch (const Exception& e) {
      caught = e.Message();
    }
  });
  t.Start();
  t.WaitFor();
  EXPECT_EQ(caught, "in the GUI thread");
}

TEST(Threads, OnTerminateRunsOnTheGuiThreadBeforeWaitForReturns) {
  std::atomic<bool> bodyRan{false};
  bool onTerminateOnMain = false;
  bool bodyBeforeTerminate = false;
  TObject* sender = nullptr;
  LambdaThread t([&](LambdaThread&) { bodyRan = true; });
  t.OnTerminate = [&](TObject* s) {
    onTerminateOnMain = IsMainThread();
    bodyBeforeTerminate = bodyRan;
    sender = s;
  };
  t.Start();
  t.WaitFor();
  EXPECT_TRUE(onTerminateOnMain);
  EXPECT_TRUE(bodyBeforeTerminate);
  EXPECT_EQ(sender, &t);
  EXPECT_TRUE(t.Finished());
}

TEST(Threads, FreeOnTerminateThreadDeletesItselfAfterOnTerminate) {
  std::atomic<bool> destroyed{false};
  bool terminated = false;
  auto* t = new LambdaThread([](LambdaThread&) {});
  t->destroyed = &destroyed;
  t->SetFreeOnTerminate(true);
  t->OnTerminate = [&](TObject*) { terminated = true; };
  EXPECT_THROW(t->WaitFor(), EThread);  // not allowed for a self-freeing thread
  t->Start();
  EXPECT_TRUE(PumpUntil([&] { return destroyed.load(); }));
  EXPECT_TRUE(terminated);
}

TEST(Threads, ExceptionLeavingTheBodyIsCaptured) {
  LambdaThread t([](LambdaThread&) { throw Exception("body failed"); });
  t.Start();
  t.WaitFor();
  ASSERT_TRUE(t.FatalException());
  EXPECT_EQ(t.FatalExceptionMessage(), "body failed");

  LambdaThread ok([](LambdaThread&) {});
  ok.Start();
  ok.WaitFor();
  EXPECT_FALSE(ok.FatalException());
  EXPECT_EQ(ok.FatalExceptionMessage(), "");
}

TEST(Threads, StartResumeAndSuspend) {
  std::atomic<int> phase{0};
  LambdaThread t([&](LambdaThread& self) {
    phase = 1;
    self.Suspend();  // parks until resumed
    phase = 2;
  });
  EXPECT_TRUE(t.Suspended());
  EXPECT_TRUE(HoldsFor([&] { return phase == 0; }, 20));  // created suspended: nothing runs yet
  EXPECT_EQ(t.ThreadID(), 0u);
  t.Start();
  EXPECT_THROW(t.Start(), EThread);
  WaitUntil([&] { return phase == 1 && t.Suspended(); });
  EXPECT_EQ(phase, 1);
  EXPECT_TRUE(t.Suspended());
  EXPECT_TRUE(HoldsFor([&] { return phase == 1; }, 20));
  t.Resume();
  t.WaitFor();
  EXPECT_EQ(phase, 2);
  EXPECT_NE(t.ThreadID(), 0u);
  EXPECT_NE(t.ThreadID(), MainThreadID());

  // Resume starts a thread created suspended.
  std::atomic<bool> ran{false};
  LambdaThread r([&](LambdaThread&) { ran = true; });
  r.Resume();
  r.WaitFor();
  EXPECT_TRUE(ran);
}

TEST(Threads, SuspendFromOutsideParksAtTheNextTerminatedCheck) {
  std::atomic<int> loops{0};
  LambdaThread t([&](LambdaThread& self) {
    while (!self.Terminated()) {
      ++loops;
      std::this_thread::yield();
    }
  });
  t.Start();
  ASSERT_TRUE(WaitUntil([&] { return loops >= 3; }));
  t.Suspend();
  // A pass already past its check counts once more, then the body parks at the next check.
  const int parked = loops + 1;
  EXPECT_TRUE(HoldsFor([&] { return loops <= parked; }, 30));
  t.Resume();
  EXPECT_TRUE(WaitUntil([&] { return loops >= parked + 3; }));
  t.Terminate();
  t.WaitFor();
}

TEST(Threads, NewStartsAThreadCreatedRunning) {
  std::atomic<bool> ran{false};
  std::unique_ptr<LambdaThread> t(TThread::New<LambdaThread>([&](LambdaThread&) { ran = true; }, false));
  t->WaitFor();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(t->Suspended());
}

TEST(Threads, DestroyingARunningThreadTerminatesAndWaits) {
  std::atomic<bool> sawTerminate{false};
  std::atomic<bool> running{false};
  {
    LambdaThread t([&](LambdaThread& self) {
      running = true;
      self.WaitTerminated();
      sawTerminate = self.Terminated();
    });
    t.Start();
    // On a loaded machine the body may take a while to begin; destroy it while it runs.
    ASSERT_TRUE(WaitUntil([&] { return running.load(); }));
  }
  EXPECT_TRUE(sawTerminate);

  // A thread that never started is simply dropped, and WaitFor on it refuses.
  LambdaThread never([](LambdaThread&) {});
  EXPECT_THROW(never.WaitFor(), EThread);
}

TEST(Threads, CheckSynchronize) {
  EXPECT_FALSE(CheckSynchronize(0));  // nothing pending
  bool ran = false;
  const int gui = ThreadKernelId();
  std::thread worker([&] {
    EXPECT_FALSE(CheckSynchronize(0));  // only the GUI thread runs them
    EXPECT_TRUE(WaitBlocked(gui));      // the call comes while the GUI thread waits for it
    TThread::Synchronize(nullptr, [&] { ran = true; });
  });
  const auto start = SteadyClock::now();
  EXPECT_TRUE(CheckSynchronize(5000));  // waits for the call to arrive
  EXPECT_LT(MsSince(start), 4000);
  EXPECT_TRUE(ran);
  worker.join();
}

TEST(Sync, EventResetModesAndTimeouts) {
  TEvent manual(true, false);
  EXPECT_EQ(manual.WaitFor(0), TWaitResult::wrTimeout);
  manual.SetEvent();
  EXPECT_EQ(manual.WaitFor(0), TWaitResult::wrSignaled);
  EXPECT_EQ(manual.WaitFor(0), TWaitResult::wrSignaled);  // stays set
  manual.ResetEvent();
  EXPECT_FALSE(manual.IsSet());

  TEvent automatic(false, true);
  EXPECT_EQ(automatic.WaitFor(0), TWaitResult::wrSignaled);
  EXPECT_EQ(automatic.WaitFor(0), TWaitResult::wrTimeout);  // consumed

  const auto start = SteadyClock::now();
  EXPECT_EQ(automatic.WaitFor(60), TWaitResult::wrTimeout);
  EXPECT_GE(MsSince(start), 55);

  // Set from another thread; exactly one of two waiters of an auto-reset event gets through.
  std::atomic<int> passed{0};
  std::atomic<int> tids[2] = {0, 0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 2; ++i)
    waiters.emplace_back([&, i] {
      tids[i] = ThreadKernelId();
      if (automatic.WaitFor(5000) == TWaitResult::wrSignaled) ++passed;
    });
  for (auto& tid : tids) {
    ASSERT_TRUE(WaitUntil([&] { return tid != 0; }));
    EXPECT_TRUE(WaitBlocked(tid));  // both wait when it is set
  }
  automatic.SetEvent();
  ASSERT_TRUE(WaitUntil([&] { return passed >= 1; }));
  EXPECT_TRUE(HoldsFor([&] { return passed == 1; }, 50));  // one set, one waiter through
  automatic.SetEvent();                                    // and the other one
  for (auto& w : waiters) w.join();
  EXPECT_EQ(passed, 2);
}

TEST(Sync, CriticalSectionIsRecursiveAndExclusive) {
  TCriticalSection cs;
  cs.Enter();
  EXPECT_TRUE(cs.TryEnter());  // same thread again
  cs.Leave();
  std::atomic<bool> otherGot{true};
  std::thread([&] { otherGot = cs.TryEnter(); }).join();
  EXPECT_FALSE(otherGot);
  cs.Leave();
  std::thread([&] {
    otherGot = cs.TryEnter();
    if (otherGot) cs.Leave();
  }).join();
  EXPECT_TRUE(otherGot);

  int counter = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < 10000; ++k) {
        TCriticalSectionGuard guard(cs);
        ++counter;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 40000);
}

TEST(Threads, WaitForEndTimesOutWhileTheBodyRunsAndSignalsOnceItEnded) {
  Gate release;
  LambdaThread t([&](LambdaThread&) { release.Wait(); });
  EXPECT_EQ(t.WaitForEnd(10), TWaitResult::wrError);  // never started
  t.Start();
  EXPECT_EQ(t.WaitForEnd(100), TWaitResult::wrTimeout);
  release.Open();
  EXPECT_EQ(t.WaitForEnd(5000), TWaitResult::wrSignaled);
}
