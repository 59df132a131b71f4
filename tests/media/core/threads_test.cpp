/*
 * Runs small worker threads through the locking, stopping and freeing helpers, and checks the rate
 * meter and a few runtime text and path helpers. The workers take their body as a function and
 * record stop and abort requests in atomic flags, which the tests read from the GUI thread. Much
 * depends on who pumps: WaitUntil leaves Synchronize calls and end events pending, whereas the
 * helpers under test have to run them while they wait. Several tests therefore first bring a
 * worker to a known state without pumping and only then call the helper.
 */
#include "media/core/vs_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "media/core/vs_runtime.h"
#include "tests/support/pump.h"
#include "tests/support/thread_gate.h"

namespace {

// A worker whose body is given as a function; it ends when asked to stop (or on its own).
class TestThread : public WakesOnTerminate<TVsBaseThread> {
public:
  explicit TestThread(std::function<void(TestThread&)> Body, bool Suspended = true, bool WithWake = false)
      : WakesOnTerminate<TVsBaseThread>(Suspended), body_(std::move(Body)) {
    if (WithWake) CreateWakeEvent();
  }
  // A running worker is stopped and joined here because body_ and the flags are destroyed before
  // the base destructor runs; the thread would otherwise go on using dead members. A thread that
  // was never started is not waited for.
  ~TestThread() override {
    if (Started() && !Finished()) {
      Stop();
      WaitFor();
    }
  }
  void Stop() override {
    TVsBaseThread::Stop();
    stopRequested = true;
  }
  // Only records the call and ends nothing, so a worker still needs Stop to leave its loop.
  void Abort() override { aborted = true; }
  using TThread::Terminated;
  std::atomic<bool> stopRequested{false};
  std::atomic<bool> aborted{false};
  std::atomic<int> loops{0};

protected:
  void Run() override {
    NameThreadForDebugging();
    body_(*this);
  }

private:
  std::function<void(TestThread&)> body_;
};

// With a wake event the loop comes round at least every 20 ms and loops keeps growing; without one
// the body blocks in WaitTerminated.
void UntilStopped(TestThread& t) {
  while (!t.Terminated()) {
    if (TEvent* wake = t.WakeEvent()) wake->WaitFor(20);
    else t.WaitTerminated();
    ++t.loops;
  }
}

}  // namespace

TEST(VsCriticalSection, GuiThreadLockRunsTheSynchronizeOfTheWorkerHoldingIt) {
  TVsCriticalSection section;
  std::atomic<bool> holding{false};
  bool synchronizedRan = false;
  TestThread worker([&](TestThread& self) {
    section.Lock();
    holding = true;
    self.Synchronize([&] { synchronizedRan = true; });  // needs the GUI thread
    section.Release();
  });
  worker.Start();
  // Waiting without pumping keeps the worker's Synchronize call pending, so it can only run inside
  // the Lock below. The worker releases the section after that call returns, hence the flag must
  // be set once Lock succeeds.
  ASSERT_TRUE(WaitUntil([&] { return holding.load(); }));
  section.Lock();  // would deadlock if the GUI thread blocked here
  EXPECT_TRUE(synchronizedRan);
  section.Release();
  worker.WaitFor();
}

TEST(VsBaseThread, RunStateGoesFromNotStartedToRunningToFinishedAlsoOnAnException) {
  // The gate holds the body open so that state 2 can be observed; an ungated body might reach
  // state 3 before the first look.
  Gate go;
  TestThread t([&](TestThread&) {
    go.Wait();
    throw std::runtime_error("body failed");
  });
  EXPECT_EQ(t.RunState(), 0);
  t.Start();
  ASSERT_TRUE(WaitUntil([&] { return t.RunState() == 2; }));
  go.Open();
  t.WaitFor();
  EXPECT_EQ(t.RunState(), 3);
  EXPECT_TRUE(t.IsFinished());
  EXPECT_EQ(t.ThreadName(), "(anonymous namespace)::TestThread");
}

TEST(VsStopRoutines, StopAndWaitEndsSuspendedAndRunningThreads) {
  struct Case {
    const char* name;
    bool startFirst;
    bool withWake;
  };
  for (const Case& c : {Case{"created suspended, never resumed", false, false}, Case{"running", true, false},
                        Case{"running, waiting on its wake event", true, true}}) {
    SCOPED_TRACE(c.name);
    auto* t = new TestThread(UntilStopped, true, c.withWake);
    t->SetFreeOnTerminate(true);  // StopAndWait must switch this off, or the thread is gone
    if (c.startFirst) t->Start();
    TestThread* reference = t;
    StopAndWait(t, reference, 10, true);
    EXPECT_FALSE(t->FreeOnTerminate());
    EXPECT_TRUE(t->aborted);
    EXPECT_TRUE(t->stopRequested);
    // A timeout of 0 shows that the thread had already ended when StopAndWait returned.
    EXPECT_EQ(t->WaitForEnd(0), TWaitResult::wrSignaled);
    StopAndFreeThread(reference);
    EXPECT_EQ(reference, nullptr);
  }
  TestThread* none = nullptr;
  StopAndFreeThread(none);  // nothing to do
  EXPECT_EQ(none, nullptr);
}

TEST(VsStopRoutines, AThreadWhoseBodyHasEndedIsFreedOnlyAfterItsOnTerminateRan) {
  // The body has ended (state 3) but the end event, which needs the GUI thread, has not run yet:
  // freeing the thread then would tear the object down under its own end.
  std::vector<std::string> order;
  struct Recording : TestThread {
    using TestThread::TestThread;
    std::vector<std::string>* order = nullptr;
    ~Recording() override { order->push_back("destroyed"); }
  };
  auto* t = new Recording([](TestThread&) {}, true);
  // Set before the start because the destructor writes through this pointer.
  t->order = &order;
  t->OnTerminate = [&](TObject*) { order.push_back("terminated"); };
  t->Start();
  // State 3 is awaited without pumping, so OnTerminate is still outstanding when StopAndFreeThread
  // is called and has to be run from there.
  ASSERT_TRUE(WaitUntil([&] { return t->RunState() == 3; }));
  Recording* reference = t;
  StopAndFreeThread(reference);
  EXPECT_EQ(order, (std::vector<std::string>{"terminated", "destroyed"}));
}

TEST(VsStopRoutines, StopAndWaitWithoutStopRequestWaitsUntilTheReferenceChanges) {
  auto* t = new TestThread(UntilStopped, false);
  t->Start();
  TestThread* reference = t;
  std::atomic<bool> returned{false};
  std::thread other([&] {
    // While the reference still names the running thread, the wait goes on.
    EXPECT_TRUE(HoldsFor([&] { return !returned; }, 150));
    // StopAndWait reads the same variable on the GUI thread, so the store from this thread has to
    // be atomic.
    std::atomic_ref<TestThread*>(reference).store(nullptr);
  });
  const auto start = std::chrono::steady_clock::now();
  StopAndWait(t, reference, 10, false);
  returned = true;
  // The clock starts after the other thread was created, so part of its 150 ms may already be
  // gone; 140 allows for that.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));
  EXPECT_FALSE(t->stopRequested);  // only waited
  other.join();
  // The reference is null by now and the worker still runs, so t is the pointer left to stop and
  // free it with.
  StopAndFreeThread(t);
}

TEST(VsStopRoutines, StopAndWaitClearedRunsOnTerminateOnTheGuiThreadBeforeTheThreadFreesItself) {
  std::atomic<bool> destroyedFlag{false};
  struct SelfFreeing : TestThread {
    using TestThread::TestThread;
    std::atomic<bool>* destroyed = nullptr;
    ~SelfFreeing() override { *destroyed = true; }
  };
  auto* t = new SelfFreeing(UntilStopped, true);
  t->destroyed = &destroyedFlag;
  t->SetFreeOnTerminate(true);
  SelfFreeing* reference = t;
  bool onGuiThread = false;
  t->OnTerminate = [&](TObject*) {
    onGuiThread = IsMainThread();
    reference = nullptr;  // the owner forgets the thread
  };
  // OnTerminate clears the reference, and that ends the wait. The thread then deletes itself at a
  // time of its own, so t must not be touched afterwards and the destructor's flag is polled
  // instead.
  StopAndWaitCleared(reference, 5);  // never resumed before: it is started to be able to end
  EXPECT_TRUE(onGuiThread);
  EXPECT_EQ(reference, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return destroyedFlag.load(); }));
}

TEST(VsStopRoutines, WakeAndWaitAnswersWhetherTheThreadHasFinished) {
  TestThread ending([](TestThread& self) {
    self.WakeEvent()->WaitFor(5000);  // one piece of work, then done
  }, true, true);
  // The thread was created suspended and is not started by the test, so the call has to start it
  // as well as wake it.
  EXPECT_TRUE(WakeAndWait(&ending, 10));
  TestThread staying(UntilStopped, true, true);
  staying.Start();
  // This body goes back to waiting after each wake, so the answer is false; the loop count shows
  // that it did wake. The destructor stops it.
  EXPECT_FALSE(WakeAndWait(&staying, 10));
  EXPECT_GT(staying.loops.load(), 0);
}

TEST(VsRateMeter, RateIsTheCountOfTheLastFinishedWindow) {
  TVsRateMeter m;
  RateMeterReset(m);
  // The start lies 256 ticks before the wrap: the add at i = 7 is 280 ticks on and has the tick
  // value 24. Elapsed time must come from unsigned subtraction to stay right here.
  const std::uint32_t t0 = 0xFFFFFF00u;  // the window spans the tick's wrap
  m.WindowStart = t0;
  for (int i = 0; i < 25; ++i) EXPECT_EQ(RateMeterAddAt(1, m, t0 + i * 40), 0.0);
  // The 25 adds at 0 to 960 ms form the finished window. Its plain count is returned, not 25 /
  // 1.2, and the current add opens the next window with a count of 1.
  EXPECT_EQ(RateMeterAddAt(1, m, t0 + 1200), 25.0);
  EXPECT_EQ(m.Count, 1);
  EXPECT_EQ(m.WindowStart, t0 + 1200);
  EXPECT_EQ(RateMeterAddAt(-30, m, t0 + 1300), 0.0);  // never below zero
  EXPECT_EQ(m.Count, 0);
}

TEST(VsRuntime, AddFolderToPathPutsAFolderInFrontOnlyOnce) {
  const char* saved = std::getenv("PATH");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string old = saved ? saved : "";
  struct Case {
    const char* path;
    const char* folder;
    const char* expected;
  };
  // A trailing slash is ignored when comparing and dropped when the folder is inserted:
  // "/opt/libs/" matches "/opt/libs" and is added without its slash. An empty folder changes
  // nothing.
  for (const Case& c : {Case{"/opt/libs:/usr/bin", "/opt/libs/", "/opt/libs:/usr/bin"},
                        Case{"/usr/bin:/opt/libs/", "/opt/libs", "/usr/bin:/opt/libs/"},
                        Case{"/usr/bin", "/opt/libs/", "/opt/libs:/usr/bin"},
                        Case{"/opt/my libs:/usr/bin", "/opt/my libs", "/opt/my libs:/usr/bin"},
                        Case{"/usr/bin", "", "/usr/bin"}}) {
    SCOPED_TRACE(c.path);
    ::setenv("PATH", c.path, 1);
    AddFolderToPath(c.folder);
    EXPECT_STREQ(std::getenv("PATH"), c.expected);
  }
  ::setenv("PATH", old.c_str(), 1);
  EXPECT_EQ(GetFileSizeByName("/nonexistent/quorvel.bin"), -1);
  // Positions count from 1, so "ca" at offset 2 gives 3, and 0 means not found.
  EXPECT_EQ(VsTextPos("abcabc", "ca"), 3u);
  EXPECT_EQ(VsTextPos("abc", "x"), 0u);
  EXPECT_EQ(ToUtf8("\xE4"), "\xC3\xA4");
  EXPECT_EQ(FromUtf8("\xC3\xA4"), "\xE4");
}
