// The manual tick clock drives window timers and TTimer; the redraw lock stops painting;
// warning sounds are recorded; modifier keys are reported while held.
#include "platform/gui/controls.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/gui/key_state.h"
#include "platform/gui/message_beep.h"
#include "platform/kernel/application.h"
#include "platform/kernel/tick_clock.h"
#include "platform/kernel/tickcount.h"
#include "platform/kernel/timer.h"
#include "tests/support/paint_counter.h"

#include <gtest/gtest.h>

namespace {

// Timer tests run on a fixture that switches to the manual clock before each test and back after
// it, so due times depend on Advance and not on real time. Advance moves the clock first and then
// pumps messages a few times, so that timers now due can deliver. The other tests stand alone:
// they compare paint counts around WM_SETREDRAW, read back the beep log and sample key state
// inside OnKeyDown.
class ManualClockTest : public ::testing::Test {
protected:
  void SetUp() override { UseManualTickClock(true); }
  void TearDown() override { UseManualTickClock(false); }
  void Advance(std::uint32_t ms) {
    AdvanceTickClock(ms);
    for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  }
};

}  // namespace

TEST_F(ManualClockTest, TimersFireOnlyWhenTheClockIsAdvanced) {
  const std::uint32_t t0 = GetTickCount();
  TTimer timer;
  int ticks = 0;
  timer.SetInterval(100);
  timer.OnTimer = [&](TObject*) { ++ticks; };
  for (int i = 0; i < 5; ++i) Application->ProcessMessages();
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(GetTickCount(), t0);
  // Both sides of the due time: 99 ms gives no tick, 99 + 1 = 100 gives the first, 200 the second.
  Advance(99);
  EXPECT_EQ(ticks, 0);
  Advance(1);
  EXPECT_EQ(ticks, 1);
  Advance(100);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(GetTickCount() - t0, 200u);
  timer.SetEnabled(false);
  Advance(1000);
  EXPECT_EQ(ticks, 2);

  int raw = 0;
  const HWND wnd = AllocateHWnd([&](TMessage& m) {
    // The id given to SetTimer comes back in WParam; other messages must not count.
    if (m.Msg == WM_TIMER && m.WParam == 7) ++raw;
  });
  SetTimer(wnd, 7, 50);
  Advance(49);
  EXPECT_EQ(raw, 0);
  Advance(1);
  EXPECT_EQ(raw, 1);
  KillTimer(wnd, 7);
  Advance(50);
  EXPECT_EQ(raw, 1);
  DeallocateHWnd(wnd);
}

TEST(RedrawLock, NoPaintWhileRedrawIsOff) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 100, 80);
  PaintCounter c(&form);
  c.SetParent(&form);
  c.SetBounds(0, 0, 40, 30);
  form.Show();
  for (int i = 0; i < 5; ++i) Application->ProcessMessages();
  c.Repaint();
  // Taken after the pump, so paints from showing the form are not counted later; zero would make
  // the locked comparison meaningless.
  const int before = c.paints;
  EXPECT_GT(before, 0);
  c.Perform(WM_SETREDRAW, 0);
  c.Invalidate();
  c.Repaint();
  for (int i = 0; i < 5; ++i) Application->ProcessMessages();
  EXPECT_EQ(c.paints, before);
  c.Perform(WM_SETREDRAW, 1);
  c.Repaint();
  EXPECT_GT(c.paints, before);
}

TEST(WarningSound, CallsAreRecorded) {
  // The log outlives a single test, so it starts empty here.
  ClearMessageBeepLog();
  MessageBeep(0);
  MessageBeep(0x30);
  EXPECT_EQ(MessageBeepLog(), (std::vector<std::uint32_t>{0, 0x30}));
  ClearMessageBeepLog();
  EXPECT_TRUE(MessageBeepLog().empty());
}

TEST(KeyState, ModifiersReportedWhileHeld) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 100, 80);
  form.Show();
  std::vector<std::pair<bool, bool>> seen;  // shift, ctrl down during each key
  form.OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) {
    // A negative value means the high bit is set: the key is down.
    seen.emplace_back(GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0);
  };
  SendKey(&form, 'A', ssShift);
  SendKey(&form, 'B', ssCtrl);
  SendKey(&form, 'C');
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(true, false));
  EXPECT_EQ(seen[1], std::make_pair(false, true));
  EXPECT_EQ(seen[2], std::make_pair(false, false));
  EXPECT_EQ(GetKeyState('A'), 0);
}
