#include "platform/kernel/application.h"

#include "platform/kernel/messages.h"
#include "platform/kernel/threads.h"
#include "platform/kernel/timer.h"
#include "tests/support/pump.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

TEST(Application, ExeNameIsTheFullPathOfTheExecutable) {
  const std::string exe = TApplication::ExeName();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe.front(), '/');
  EXPECT_NE(exe.find("test_platform"), std::string::npos);
}

TEST(Application, SafeCallReportsEveryKindOfException) {
  ExceptionCatcher catcher;
  SafeCall([] { throw Exception("ours"); });
  SafeCall([] { throw std::runtime_error("standard"); });
  SafeCall([] { throw 42; });
  SafeCall([] {});
  ASSERT_EQ(catcher.messages.size(), 3u);
  EXPECT_EQ(catcher.messages[0], "ours");
  EXPECT_EQ(catcher.messages[1], "standard");
  EXPECT_EQ(catcher.messages[2], "Unknown exception");
}

TEST(Application, DefaultReportUsesTheHookAndSurvivesAFailingHandler) {
  std::vector<std::string> shown;
  Application->ShowExceptionHook = [&](const std::string& m) { shown.push_back(m); };
  SafeCall([] { throw Exception("Fehler \xE4"); });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Fehler \xE4");
  // A report that fails itself does not escape either.
  Application->ShowExceptionHook = [](const std::string&) { throw std::runtime_error("box failed"); };
  EXPECT_NO_THROW(SafeCall([] { throw Exception("x"); }));
  Application->ShowExceptionHook = nullptr;
}

TEST(Application, ExceptionReportFromAWorkerThreadReachesTheGuiThread) {
  std::vector<std::string> messages;
  std::vector<bool> onMain;
  Application->OnException = [&](const std::exception& e) {
    messages.push_back(TApplication::ExceptionMessage(e));
    onMain.push_back(IsMainThread());
  };
  std::thread([] { Application->HandleException(Exception("from a worker")); }).join();
  EXPECT_TRUE(PumpUntil([&] { return !messages.empty(); }));
  Application->OnException = nullptr;
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "from a worker");
  EXPECT_TRUE(onMain[0]);
}

// The idle handler runs once per turn of the loop, when the loop is about to wait; it does not
// spin while nothing happens, and leaving done false asks for more turns.
TEST(Application, IdleHandlerRunsOncePerLoopTurn) {
  Application->Initialize();
  int idle = 0;
  int ticks = 0;
  Application->OnIdle = [&](bool& done) {
    ++idle;
    done = true;
  };
  TTimer timer;
  timer.SetInterval(20);
  timer.OnTimer = [&](TObject*) { ++ticks; };
  QEventLoop loop;
  QTimer::singleShot(300, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_GE(ticks, 3);
  EXPECT_GE(idle, ticks);       // at least one turn per tick
  EXPECT_LE(idle, 6 * ticks + 10);  // and no busy loop in between

  timer.SetEnabled(false);
  int busy = 0;
  Application->OnIdle = [&](bool& done) {
    ++busy;
    done = busy >= 50;  // keep the loop turning without messages until 50 calls
  };
  QEventLoop loop2;
  QTimer::singleShot(300, &loop2, &QEventLoop::quit);
  loop2.exec();
  EXPECT_GE(busy, 50);
  EXPECT_LE(busy, 60);
  Application->OnIdle = nullptr;
}

TEST(Application, ExceptionsInEventHandlersDoNotStopTheLoop) {
  ExceptionCatcher catcher;
  Application->Initialize();
  int ticks = 0;
  TTimer timer;
  timer.SetInterval(10);
  timer.OnTimer = [&](TObject*) {
    ++ticks;
    throw Exception("tick " + std::to_string(ticks));
  };
  int idleThrows = 0;
  Application->OnIdle = [&](bool&) {
    ++idleThrows;
    throw std::runtime_error("idle");
  };
  QEventLoop loop;
  QTimer::singleShot(150, &loop, &QEventLoop::quit);
  loop.exec();
  Application->OnIdle = nullptr;
  EXPECT_GE(ticks, 5);
  EXPECT_GE(idleThrows, 1);
  const auto count = [&](const std::string& prefix) {
    return std::count_if(catcher.messages.begin(), catcher.messages.end(),
                         [&](const std::string& m) { return m.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(count("tick"), ticks);
  EXPECT_EQ(count("idle"), idleThrows);
}

TEST(Application, ProcessMessagesRunsPendingWorkWithoutBlocking) {
  int posted = 0;
  HWND wnd = AllocateHWnd([&](TMessage&) { ++posted; });
  PostMessage(wnd, WM_USER);
  bool queued = false;
  std::thread([&] { TThread::Queue(nullptr, [&] { queued = true; }); }).join();
  const auto start = SteadyClock::now();
  Application->ProcessMessages();
  EXPECT_LT(MsSince(start), 200);
  EXPECT_EQ(posted, 1);
  EXPECT_TRUE(queued);
  DeallocateHWnd(wnd);
}

// Run shows the main form through the forms layer's hook and returns after Terminate. A
// terminated application stays terminated, so the test runs in a process of its own: the other
// tests of this executable run in one process with it.
TEST(ApplicationDeathTest, RunUntilTerminate) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool shown = false;
        Application->MainFormShowHook = [&] { shown = true; };
        int handled = 0;
        HWND wnd = AllocateHWnd([&](TMessage& m) {
          ++handled;
          if (m.WParam == 3) Application->Terminate();
        });
        // Terminate from another thread works as well: a worker posts the messages.
        std::thread([&] {
          for (WPARAM i = 1; i <= 3; ++i) PostMessage(wnd, WM_USER, i);
        }).join();
        QTimer::singleShot(5000, [] { Application->Terminate(); });  // a safety net only
        const auto start = SteadyClock::now();
        Application->Run();
        std::string failures;
        if (MsSince(start) >= 4000) failures += "Run did not end at Terminate; ";
        if (!shown) failures += "the main form was not shown; ";
        if (handled != 3) failures += "handled " + std::to_string(handled) + " messages; ";
        if (!Application->Terminated()) failures += "not terminated; ";
        // Once terminated, HandleMessage and Run return at once.
        Application->HandleMessage();
        Application->Run();
        Application->MainFormShowHook = nullptr;
        DeallocateHWnd(wnd);
        std::fprintf(stderr, "%s", failures.c_str());
        std::exit(failures.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Application, TitleAndOwnership) {
  Application->SetTitle("Quorvel Server");
  EXPECT_EQ(Application->Title(), "Quorvel Server");
  auto* owned = new TComponent(Application);
  owned->SetName("Owned");
  EXPECT_EQ(Application->FindComponent("owned"), owned);
  delete owned;
  EXPECT_EQ(Application->FindComponent("Owned"), nullptr);
}
