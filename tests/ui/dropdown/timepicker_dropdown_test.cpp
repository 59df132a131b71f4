// The time picker drop-down: its text, stepping under the caret, typed times and the watch in the
// pop-up.
#include <gtest/gtest.h>

#include <memory>

#include "platform/base/date_values.h"
#include "platform/gui/forms.h"
#include "tests/support/ui_rig.h"
#include "ui/dropdown/timepicker_dropdown.h"

namespace {
// Each test builds its own stage, so no picker state carries over between tests. The picker and
// the edit get the form as owner and are not deleted here, so both raw pointers are good only
// while form lives.
struct TimeStage {
  TimeStage() {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 200);
    picker = new TQvTimePickerDropDown(form.get());
    picker->SetParent(form.get());
    // A second control that can take the focus; a test moves the focus here to make the picker
    // handle being left.
    other = new TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(10, 60, 80, 24);
    form->Show();
    // The picker has the focus and the queue has been run before a test body starts, so focus
    // handling does not mix with the steps under test.
    picker->SetFocus();
    Application->ProcessMessages();
  }
  // The caret goes in first as an empty selection, because its position decides which part of the
  // time the key changes.
  void Step(int Caret, std::uint16_t Key) {
    picker->SetSel(Caret, Caret);
    SendKey(picker, Key);
  }
  std::unique_ptr<TForm> form;
  TQvTimePickerDropDown* picker = nullptr;
  TEdit* other = nullptr;
};
// Times are fractions of a day, so T(12, 0, 0) is 0.5 and one second is about 1.16e-5. The
// tolerance of 1e-9 used below is therefore far finer than a second.
double T(int H, int M, int S) { return EncodeTime(H, M, S, 0); }
}  // namespace

TEST(TimePickerDropDown, StartsAtMidnightWithSecondsAndTheLocaleMask) {
  TimeStage s;
  EXPECT_EQ(s.picker->Text(), "00:00:00");
  EXPECT_EQ(s.picker->EditMask(), "!90:00:00;1; ");
  EXPECT_TRUE(s.picker->IsMasked());
  EXPECT_FALSE(s.picker->EditorEnabled());
  // A refused value leaves the old one in place and is not clamped: 31 keeps the 0, while 15 is
  // taken.
  s.picker->SetResolution(31);
  EXPECT_EQ(s.picker->Resolution(), 0);
  s.picker->SetResolution(15);
  EXPECT_EQ(s.picker->Resolution(), 15);
}

TEST(TimePickerDropDown, UpAndDownStepThePartUnderTheCaret) {
  TimeStage s;
  struct Case {
    double start;
    int caret;
    std::uint16_t key;
    double result;
  };
  // In "HH:MM:SS" carets 0 and 1 lie in the hour, 3 and 4 in the minutes, 6 and 7 in the seconds.
  // Each part wraps by itself and carries nothing into its neighbour.
  const Case cases[] = {
      {T(0, 10, 10), 1, VK_DOWN, T(23, 10, 10)},  // Down on hour 00 gives 23
      {T(23, 10, 10), 0, VK_UP, T(0, 10, 10)},    // and Up back round
      {T(7, 10, 10), 1, VK_UP, T(8, 10, 10)},     // Up raises the hour
      {T(5, 59, 0), 4, VK_UP, T(5, 0, 0)},        // minute 59 to 00, the hour unchanged
      {T(5, 0, 0), 3, VK_DOWN, T(5, 59, 0)},
      {T(5, 30, 0), 7, VK_UP, T(5, 30, 1)},       // after the second separator: the seconds
      {T(5, 30, 0), 6, VK_DOWN, T(5, 30, 59)},
  };
  int changes = 0;
  s.picker->OnTimeChange = [&](TObject*) { ++changes; };
  for (const Case& c : cases) {
    s.picker->SetTime(c.start);
    s.Step(c.caret, c.key);
    EXPECT_NEAR(s.picker->Time(), c.result, 1e-9) << "caret " << c.caret;
    // The step rewrites the text, yet the caret must stay, or a second key press would change
    // another part.
    EXPECT_EQ(s.picker->SelStart(), c.caret);
  }
  // Seven steps give seven reports, so the SetTime call before each step must not count as a
  // change.
  EXPECT_EQ(changes, 7);
  // Without seconds the caret after the minutes still steps the minutes.
  s.picker->SetShowSeconds(false);
  // The last case left 05:30:59; the 59 seconds are now hidden but still part of the value.
  EXPECT_EQ(s.picker->Text(), "05:30");
  s.Step(5, VK_UP);
  EXPECT_NEAR(s.picker->Time(), T(5, 31, 59), 1e-9);  // the seconds are kept
}

TEST(TimePickerDropDown, TypedTimesSetTheValueAndBadOnesShowTheClock) {
  TimeStage s;
  s.picker->SetText(" 7:00:00");  // a blank counts as 0
  EXPECT_NEAR(s.picker->Time(), T(7, 0, 0), 1e-9);
  EXPECT_EQ(s.picker->Text(), "07:00:00");
  s.picker->SetText("12:34:56");
  EXPECT_NEAR(s.picker->Time(), T(12, 34, 56), 1e-9);
  s.picker->SetText("25:00:00");  // out of range: the value stays, the text shows the clock
  EXPECT_NEAR(s.picker->Time(), T(12, 34, 56), 1e-9);
  // The clock's reading cannot be known here, so the test only requires that the refused text is
  // gone; no clock shows hour 25.
  EXPECT_NE(s.picker->Text(), "25:00:00");
}

TEST(TimePickerDropDown, LeavingWithClearedFieldsGivesMidnightWithoutFailing) {
  TimeStage s;
  s.picker->SetTime(T(9, 15, 0));
  EXPECT_EQ(s.picker->EditText(), "09:15:00");
  s.picker->SetPlainText("  :  :  ");  // every field cleared
  s.other->SetFocus();
  Application->ProcessMessages();
  // This is an ASSERT because the point is that the focus could move at all; had the picker held
  // on to it, the value below would say nothing about leaving.
  ASSERT_TRUE(s.other->Focused());
  EXPECT_EQ(s.picker->Time(), 0);
}

TEST(TimePickerDropDown, SwitchingSecondsKeepsTheTime) {
  TimeStage s;
  s.picker->SetTime(T(14, 5, 9));
  s.picker->SetShowSeconds(false);
  EXPECT_EQ(s.picker->Text(), "14:05");
  EXPECT_EQ(s.picker->EditMask(), "!90:00;1; ");
  // The text has lost the 9 seconds but the value has not, which is why they can come back when
  // the seconds are shown again.
  EXPECT_NEAR(s.picker->Time(), T(14, 5, 9), 1e-9);
  s.picker->SetShowSeconds(true);
  EXPECT_EQ(s.picker->Text(), "14:05:09");
}

TEST(TimePickerDropDown, TheWatchFollowsAndEscBringsTheOpeningTimeBack) {
  TimeStage s;
  // Without animation a key changes the watch at once, so the time can be read straight after it.
  // The setting is also expected to reach the pop-up's watch.
  s.picker->SetAnimation(false);
  s.picker->SetTime(T(8, 20, 0));
  s.picker->DoDropDown();
  ASSERT_NE(s.picker->Watch(), nullptr);
  EXPECT_NEAR(s.picker->Watch()->Time(), T(8, 20, 0), 1e-9);
  EXPECT_FALSE(s.picker->Watch()->Animation());
  std::uint16_t key = VK_PRIOR;  // the watch's hour on
  // The key goes to the picker, which moves the watch by an hour and takes the new time over into
  // its value and text while still open.
  s.picker->PopupKeyDown(key, 0);
  EXPECT_NEAR(s.picker->Time(), T(9, 20, 0), 1e-9);
  EXPECT_EQ(s.picker->Text(), "09:20:00");
  // Passing true cancels: picker and watch both return to 08:20, the time held when the pop-up
  // opened, not the 09:20 reached since.
  s.picker->CloseDropDown(true);
  EXPECT_NEAR(s.picker->Time(), T(8, 20, 0), 1e-9);
  EXPECT_NEAR(s.picker->Watch()->Time(), T(8, 20, 0), 1e-9);
  // An empty text opens the watch at midnight; closing keeps the watch's time.
  s.picker->SetPlainText("");
  s.picker->DoDropDown();
  EXPECT_EQ(s.picker->Watch()->Time(), 0);
  key = VK_END;
  s.picker->Watch()->SetTime(T(10, 45, 0));
  s.picker->CloseDropDown(false);
  EXPECT_NEAR(s.picker->Time(), T(10, 45, 0), 1e-9);
}

TEST(TimePickerDropDown, ComponentStylesColourTheWatch) {
  TimeStage s;
  s.picker->SetComponentStyle(tsOffice2019Black);
  EXPECT_EQ(s.picker->WatchAppearance().BackgroundColor(), TColor(0x303132));
  EXPECT_EQ(s.picker->WatchAppearance().MinutePointer(), TColor(0x686868));
  EXPECT_EQ(s.picker->WatchAppearance().HourFont().Color(), TColor(0xFFFFFF));
  EXPECT_EQ(s.picker->Color(), TColor(0x444444));
  // The second style is set over the first, so this also shows that the dark colours are replaced
  // and the edit returns to the window colour.
  s.picker->SetComponentStyle(tsOffice2003Blue);
  EXPECT_EQ(s.picker->WatchAppearance().BackgroundColor(), TColor(0xFFD2AF));
  EXPECT_EQ(s.picker->Color(), clWindow);
}
