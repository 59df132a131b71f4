#include "platform/kernel/messages.h"

#include "platform/kernel/threads.h"
#include "platform/kernel/application.h"
#include "tests/support/pump.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A hidden window on the calling thread that records what it receives.
struct Recorder {
  std::vector<TMessage> got;
  std::vector<bool> onMain;
  HWND wnd = 0;
  Recorder() {
    wnd = AllocateHWnd([this](TMessage& m) {
      got.push_back(m);
      onMain.push_back(IsMainThread());
      m.Result = static_cast<LRESULT>(m.WParam) * 2;
    });
  }
  ~Recorder() { DeallocateHWnd(wnd); }
};

}  // namespace

TEST(Messages, PostedMessagesArriveInOrderFromAnyThread) {
  Recorder r;
  for (WPARAM i = 0; i < 100; ++i) ASSERT_TRUE(PostMessage(r.wnd, WM_USER, i, 0));
  std::thread worker([&] {
    for (WPARAM i = 100; i < 1100; ++i) PostMessage(r.wnd, WM_USER + 1, i, 0);
  });
  worker.join();
  EXPECT_TRUE(r.got.empty());  // nothing runs before the thread pumps
  EXPECT_TRUE(PumpUntil([&] { return r.got.size() == 1100; }));
  for (size_t i = 0; i < r.got.size(); ++i) {
    EXPECT_EQ(r.got[i].WParam, i);
    EXPECT_TRUE(r.onMain[i]);
  }
}

TEST(Messages, PostedMessagesRunInsideTheQtEventLoop) {
  Recorder r;
  std::thread([&] { PostMessage(r.wnd, WM_USER, 5, 6); }).join();
  QEventLoop loop;
  QTimer::singleShot(2000, &loop, &QEventLoop::quit);
  HWND quitter = AllocateHWnd([&](TMessage&) { loop.quit(); });
  PostMessage(quitter, WM_USER);
  loop.exec();
  DeallocateHWnd(quitter);
  ASSERT_EQ(r.got.size(), 1u);
  EXPECT_EQ(r.got[0].LParam, 6);
}

TEST(Messages, DeadHandles) {
  HWND wnd;
  int calls = 0;
  {
    wnd = AllocateHWnd([&](TMessage&) { ++calls; });
    EXPECT_TRUE(IsWindow(wnd));
    EXPECT_EQ(GetWindowThreadID(wnd), CurrentThreadID());
    PostMessage(wnd, WM_USER);
    DeallocateHWnd(wnd);  // the pending message goes with the window
  }
  PumpFor(20);  // a window in which the pending message may not arrive
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(IsWindow(wnd));
  EXPECT_FALSE(IsWindow(0));
  EXPECT_FALSE(PostMessage(wnd, WM_USER));
  EXPECT_EQ(SendMessage(wnd, WM_USER), 0);
  LRESULT result = 99;
  EXPECT_FALSE(SendMessageTimeout(wnd, WM_USER, 0, 0, 100, &result));
  EXPECT_EQ(SetTimer(wnd, 1, 10), 0u);
  EXPECT_FALSE(KillTimer(wnd, 1));
  DeallocateHWnd(wnd);  // twice is harmless
  DeallocateHWnd(0);
  // A new handle never reuses an old value.
  HWND other = AllocateHWnd([](TMessage&) {});
  EXPECT_NE(other, wnd);
  DeallocateHWnd(other);
}

TEST(Messages, SendMessageOnTheOwningThreadRunsDirectly) {
  Recorder r;
  EXPECT_EQ(SendMessage(r.wnd, WM_USER, 21), 42);
  ASSERT_EQ(r.got.size(), 1u);
  TMessage m{WM_USER, 4, 0, 0};
  EXPECT_EQ(Perform(r.wnd, m), 8);
  // Replacing the procedure (subclassing) takes effect for the next message.
  EXPECT_TRUE(SetWindowMethod(r.wnd, [](TMessage& msg) { msg.Result = 5; }));
  EXPECT_EQ(SendMessage(r.wnd, WM_USER, 1), 5);
}

// A worker sending to a GUI-thread window waits until the GUI thread has run the message; the
// GUI thread waiting for that worker answers it meanwhile.
TEST(Messages, CrossThreadSendWaitsForTheOwningThread) {
  Recorder r;
  std::vector<LRESULT> results;
  class Sender : public TThread {
  public:
    Sender(HWND w, std::vector<LRESULT>& out) : TThread(true), w_(w), out_(out) {}
    void Execute() override {
      for (WPARAM i = 1; i <= 20; ++i) out_.push_back(SendMessage(w_, WM_USER, i));
    }
    HWND w_;
    std::vector<LRESULT>& out_;
  } sender(r.wnd, results);
  sender.Start();
  sender.WaitFor();
  ASSERT_EQ(results.size(), 20u);
  for (size_t i = 0; i < 20; ++i) EXPECT_EQ(results[i], static_cast<LRESULT>((i + 1) * 2));
  for (bool main : r.onMain) EXPECT_TRUE(main);
}

// The serial library's dispatch thread gives up after its time-out while the GUI thread is busy;
// the withdrawn message must never run afterwards.
TEST(Messages, SendMessageTimeoutWithdrawsAMessageNotYetBegun) {
  auto ran = std::make_shared<std::atomic<int>>(0);
  HWND wnd = AllocateHWnd([ran](TMessage& m) {
    ++*ran;
    m.Result = 1;
  });
  std::atomic<bool> sendOk{true};
  std::atomic<long long> elapsed{0};
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    const auto start = SteadyClock::now();
    LRESULT result = 0;
    sendOk = SendMessageTimeout(wnd, WM_USER, 0, 0, 100, &result);
    elapsed = MsSince(start);
    returned = true;
  });
  // The GUI thread does not pump until the sender has given up.
  EXPECT_TRUE(WaitUntil([&] { return returned.load(); }));
  worker.join();
  EXPECT_FALSE(sendOk);
  EXPECT_GE(elapsed, 95);  // and it returned while the GUI thread was still busy (join above)
  PumpFor(50);  // a window in which the withdrawn message may not run
  EXPECT_EQ(*ran, 0);
  DeallocateHWnd(wnd);
}

TEST(Messages, SendMessageTimeoutLeavesARunningHandlerToFinish) {
  std::atomic<bool> handlerDone{false};
  std::atomic<bool> handlerStarted{false};
  Gate senderReturned;
  HWND wnd = AllocateHWnd([&](TMessage& m) {
    handlerStarted = true;
    senderReturned.WaitFor(5000);  // runs on past the sender's time-out
    m.Result = 7;
    handlerDone = true;
  });
  std::atomic<bool> sendOk{true};
  std::atomic<bool> doneWhenSenderReturned{true};
  std::thread worker([&] {
    LRESULT result = 0;
    sendOk = SendMessageTimeout(wnd, WM_USER, 0, 0, 50, &result);
    doneWhenSenderReturned = handlerDone.load();
    senderReturned.Open();
  });
  EXPECT_TRUE(PumpUntil([&] { return handlerDone.load(); }));
  worker.join();
  EXPECT_TRUE(handlerStarted);
  EXPECT_FALSE(sendOk);
  EXPECT_FALSE(doneWhenSenderReturned);  // the sender went on while the handler ran
  DeallocateHWnd(wnd);
}

TEST(Messages, SenderWaitingOnADestroyedWindowIsReleased) {
  Recorder r;
  std::atomic<bool> finished{false};
  std::atomic<LRESULT> result{-1};
  std::atomic<int> sender{0};
  std::thread worker([&] {
    sender = ThreadKernelId();
    result = SendMessage(r.wnd, WM_USER, 3);
    finished = true;
  });
  ASSERT_TRUE(WaitUntil([&] { return sender != 0; }));
  EXPECT_TRUE(WaitBlocked(sender));  // nobody pumps: the sender waits
  EXPECT_FALSE(finished);
  DeallocateHWnd(r.wnd);
  worker.join();
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(r.got.empty());
}

TEST(Messages, WindowsOfAWorkerThread) {
  // A worker owns a window and pumps it; the GUI thread posts and sends to it.
  std::atomic<HWND> wnd{0};
  std::atomic<bool> stop{false};
  std::atomic<int> posted{0};
  std::atomic<bool> onWorker{true};
  std::thread worker([&] {
    const auto me = CurrentThreadID();
    wnd = AllocateHWnd([&, me](TMessage& m) {
      if (CurrentThreadID() != me) onWorker = false;
      if (m.Msg == WM_USER) ++posted;
      if (m.Msg == WM_USER + 1) m.Result = 77;
    });
    PumpUntil([&] { return stop.load(); }, 60000);
  });
  ASSERT_TRUE(WaitUntil([&] { return wnd.load() != HWND{}; }));
  PostMessage(wnd, WM_USER);
  EXPECT_EQ(SendMessage(wnd, WM_USER + 1), 77);
  EXPECT_TRUE(PumpUntil([&] { return posted == 1; }));
  EXPECT_TRUE(onWorker);
  stop = true;
  worker.join();
  // The windows of a thread go with it; sending to them fails instead of hanging.
  EXPECT_FALSE(IsWindow(wnd));
  EXPECT_EQ(SendMessage(wnd, WM_USER + 1), 0);
}

TEST(Messages, RegisterWindowMessage) {
  const UINT a = RegisterWindowMessage("awTriggerMessage");
  const UINT b = RegisterWindowMessage("AWTRIGGERMESSAGE");
  const UINT c = RegisterWindowMessage("another message");
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_GE(c, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
  UINT fromThread = 0;
  std::thread([&] { fromThread = RegisterWindowMessage("another message"); }).join();
  EXPECT_EQ(fromThread, c);
}

TEST(Messages, WindowTimers) {
  std::vector<WPARAM> ticks;
  HWND wnd = AllocateHWnd([&](TMessage& m) {
    if (m.Msg == WM_TIMER) ticks.push_back(m.WParam);
  });
  EXPECT_EQ(SetTimer(wnd, 0, 10), 0u);  // id 0 is refused
  EXPECT_EQ(SetTimer(wnd, 5, 20), 5u);
  // Ticks arrive inside a plain Qt event loop.
  QEventLoop loop;
  QTimer::singleShot(230, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_GE(ticks.size(), 3u);   // a loaded machine may lose some
  EXPECT_LE(ticks.size(), 12u);  // but never more than one per period
  for (WPARAM id : ticks) EXPECT_EQ(id, 5u);

  EXPECT_TRUE(KillTimer(wnd, 5));
  EXPECT_FALSE(KillTimer(wnd, 5));
  ticks.clear();
  PumpFor(60);  // a window in which a killed timer may not tick
  EXPECT_TRUE(ticks.empty());

  // Setting a running timer again restarts its period.
  SetTimer(wnd, 6, 80);
  PumpFor(50);  // time on purpose: the period is under way when it is set again
  SetTimer(wnd, 6, 80);
  const auto restarted = SteadyClock::now();
  ticks.clear();
  EXPECT_TRUE(PumpUntil([&] { return !ticks.empty(); }));
  EXPECT_GE(MsSince(restarted), 75);
  DeallocateHWnd(wnd);  // stops its timers
  ticks.clear();
  PumpFor(100);  // a window in which the freed window's timers may not tick
  EXPECT_TRUE(ticks.empty());
}

TEST(Messages, AProcedureMayDestroyItsOwnWindow) {
  int calls = 0;
  HWND wnd = 0;
  wnd = AllocateHWnd([&](TMessage&) {
    ++calls;
    DeallocateHWnd(wnd);
  });
  PostMessage(wnd, WM_USER);
  PostMessage(wnd, WM_USER);
  SetTimer(wnd, 1, 1);
  PumpFor(30);  // a window in which nothing more may reach the freed window
  EXPECT_EQ(calls, 1);
}

TEST(Messages, ExceptionsOfAProcedureGoToTheReportAndDeliveryGoesOn) {
  ExceptionCatcher catcher;
  int delivered = 0;
  HWND wnd = AllocateHWnd([&](TMessage& m) {
    ++delivered;
    if (m.WParam == 1) throw Exception("handler failed");
  });
  PostMessage(wnd, WM_USER, 1);
  PostMessage(wnd, WM_USER, 2);
  EXPECT_TRUE(PumpUntil([&] { return delivered == 2; }));
  ASSERT_EQ(catcher.messages.size(), 1u);
  EXPECT_EQ(catcher.messages[0], "handler failed");
  DeallocateHWnd(wnd);
}
