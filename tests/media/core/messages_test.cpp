/*
 * Posts messages to the shared messaging system and checks how its delivery thread hands them
 * over, then does the same for the timer and handlers of a window handle. A post names a target
 * key and a message id. The delivery thread takes what is queued and runs the handlers on the GUI
 * thread through Synchronize. The test body is that GUI thread, so no handler runs until it pumps.
 * Target keys are addresses of locals and the handlers capture locals by reference, so the
 * messaging tests unregister their targets at the end.
 */
#include "media/core/vs_messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/application.h"
#include "tests/support/pump.h"

namespace {

// Waits (without running Synchronize calls) until the delivery thread has begun another one.
bool WaitForDeliveryStart(std::uint64_t Before) {
  // Before has to be read ahead of the post; a count taken later may already include the delivery,
  // and the wait would then run out.
  return WaitUntil([Before] { return MessagingSystem().Deliveries() != Before; });
}

}  // namespace

TEST(VsMessaging, ABurstOfPostsIsDeliveredInOrderInOneSynchronizeOnTheGuiThread) {
  TMessagingSystem& ms = MessagingSystem();
  int target = 0;
  const auto key = reinterpret_cast<TVsTargetKey>(&target);
  std::vector<std::string> seen;
  bool allOnGui = true;
  ms.RegisterHandler(key, VSM_REPAINT, [&](TMessage& m) {
    allOnGui = allOnGui && IsMainThread();
    seen.push_back("repaint " + std::to_string(m.WParam));
  });
  // The text travels as a pointer in LParam and the number in WParam. Copying it into a string
  // here means the test does not depend on how long that pointer stays valid.
  ms.RegisterHandler(key, VSM_TEXT, [&](TMessage& m) {
    seen.push_back(std::string(reinterpret_cast<const char*>(m.LParam)) + " " + std::to_string(m.WParam));
  });
  ms.RegisterHandler(key, VSM_TEXT, [&](TMessage&) { seen.push_back("second handler"); });  // never used

  const std::uint64_t before = ms.Deliveries();
  std::thread([&] { ms.PostMessage(key, VSM_REPAINT, std::nullopt, 0); }).join();
  ASSERT_TRUE(WaitForDeliveryStart(before));  // the thread now waits for the GUI thread
  // Joining before the pump starts guarantees that all three posts are queued while the delivery
  // thread is still held up by the first one.
  std::thread([&] {
    ms.PostMessage(key, VSM_REPAINT, std::nullopt, 1);
    PostTextMessage(key, "abc", 7);
    ms.PostMessage(key, VSM_REPAINT, std::nullopt, 2);
  }).join();
  ASSERT_TRUE(PumpUntil([&] { return seen.size() == 4; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"repaint 0", "repaint 1", "abc 7", "repaint 2"}));
  EXPECT_EQ(ms.Deliveries(), before + 2);  // the three later posts came in one batch
  EXPECT_TRUE(allOnGui);
  ms.UnregisterTarget(key);
}

TEST(VsMessaging, MessagesWithoutAHandlerAreDropped) {
  TMessagingSystem& ms = MessagingSystem();
  int a = 0, b = 0;
  const auto keyA = reinterpret_cast<TVsTargetKey>(&a), keyB = reinterpret_cast<TVsTargetKey>(&b);
  int delivered = 0;
  ms.RegisterHandler(keyA, VSM_REPAINT, [&](TMessage&) { ++delivered; });
  ms.RegisterHandler(keyB, VSM_REPAINT, [&](TMessage&) { ++delivered; });
  ms.UnregisterTarget(keyA);  // a view that went away
  ms.PostMessage(keyA, VSM_REPAINT, std::nullopt, 0);
  ms.PostMessage(keyB, VSM_VALUE, std::nullopt, 0);  // no handler for that id
  PostValueMessage(0, 5);                            // no target: nothing posted
  // This post doubles as an end marker: delivery keeps the order, so once it arrives the
  // undeliverable posts before it have been dealt with.
  ms.PostMessage(keyB, VSM_REPAINT, std::nullopt, 0);
  ASSERT_TRUE(PumpUntil([&] { return delivered == 1; }));
  // The condition is never true, so this pumps for its full time and gives a wrongly delivered
  // extra message the chance to be counted.
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(delivered, 1);
  ms.UnregisterTarget(keyB);
}

TEST(VsMessaging, AThrowingHandlerIsReportedAndDeliveryGoesOn) {
  TMessagingSystem& ms = MessagingSystem();
  int target = 0;
  const auto key = reinterpret_cast<TVsTargetKey>(&target);
  std::vector<std::string> reported;
  auto savedHook = Application->OnException;
  Application->OnException = [&](const std::exception& e) { reported.push_back(TApplication::ExceptionMessage(e)); };
  std::vector<std::uint32_t> values;
  // Value 1 throws before the push, so values reaching size 1 proves that the message behind the
  // failing one still got through.
  ms.RegisterHandler(key, VSM_VALUE, [&](TMessage& m) {
    if (m.WParam == 1) throw Exception("handler failed");
    values.push_back(static_cast<std::uint32_t>(m.WParam));
  });
  PostValueMessage(key, 1);
  PostValueMessage(key, 65535);
  ASSERT_TRUE(PumpUntil([&] { return values.size() == 1; }));
  EXPECT_EQ(values[0], 65535u);
  EXPECT_EQ(reported, std::vector<std::string>{"handler failed"});
  PostValueMessage(key, 3);  // the delivery thread still runs
  ASSERT_TRUE(PumpUntil([&] { return values.size() == 2; }));
  Application->OnException = savedHook;
  ms.UnregisterTarget(key);
}

TEST(VsHandle, TimerTicksReachTheWindowProcedureAndRestartOnNewSettings) {
  TVsHandle handle;
  EXPECT_EQ(handle.GetHandle(), 0u);  // no window procedure yet
  std::vector<WPARAM> ticks;
  // GetHandle answers 0 until a window procedure is assigned, so this has to precede the timer
  // calls.
  handle.WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_TIMER) ticks.push_back(m.WParam);
  };
  ASSERT_NE(handle.GetHandle(), 0u);
  handle.SetTimerId(100);
  handle.SetInterval(100);
  EXPECT_FALSE(handle.TimerActive());
  handle.SetTimerActive(true);
  ASSERT_TRUE(PumpUntil([&] { return ticks.size() >= 2; }));
  EXPECT_EQ(ticks[0], 100u);
  handle.SetInterval(20);  // restarts the running timer
  EXPECT_TRUE(handle.TimerActive());
  const std::size_t seen = ticks.size();
  const auto start = std::chrono::steady_clock::now();
  // Three ticks at 20 ms need about 60 ms; the limit of 2000 ms leaves room for a busy machine.
  ASSERT_TRUE(PumpUntil([&] { return ticks.size() >= seen + 3; }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
  handle.SetTimerActive(false);

  bool text = false;
  handle.RegisterHandler(VSM_TEXT, [&](TMessage&) { text = true; });
  // The handle's own value serves as the target key, which is how the post finds the handler
  // registered through the handle.
  PostTextMessage(static_cast<TVsTargetKey>(handle.Handle()), "x", 1);
  ASSERT_TRUE(PumpUntil([&] { return text; }));
}
