// The spin edit under German and English regional settings: the key filter, reading and
// writing each kind, stepping by the caret's part, the range check on exit, the button pair's
// layout and its repeat timing on the manual clock.
#include "ui/controls/spin_edit.h"

#include "platform/base/date_values.h"
#include "ui/controls/date_texts.h"
#include "platform/gui/forms.h"
#include "platform/gui/message_beep.h"
#include "tests/support/pump.h"
#include "tests/support/ui_rig.h"

#include <QApplication>
#include <QClipboard>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The form is not shown in SetUp: tests that only read and write text work without it, and those
// that need keys or focus call Focus first. The beep log is shared between tests, so it is emptied
// for each one.
struct SpinFixture : ::testing::Test {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TQsgSpinEdit* spin = nullptr;
  void SetUp() override {
    form->SetBounds(10, 10, 300, 200);
    spin = new TQsgSpinEdit(form.get());
    spin->SetParent(form.get());
    spin->SetBounds(10, 10, 120, 24);
    ClearMessageBeepLog();
  }
  // The form has to be shown before the edit can take the focus, and the focus may arrive later,
  // so messages are pumped until it does or 2000 ms have passed.
  void Focus() {
    form->Show();
    spin->SetFocus();
    PumpUntil([&] { return spin->Focused(); }, 2000);
  }
  // Text and caret, then the character offered to the filter.
  bool Accepts(const std::string& text, int selStart, int selLength, char key) {
    spin->SetText(text);
    // SetSel takes a start and an end, while the cases give a start and a length.
    spin->SetSel(selStart, selStart + selLength);
    return spin->IsValidChar(key);
  }
};

// A text, a selection and a key offered to the filter under one regional setting. A precision of 0
// puts no limit on the decimals.
struct FilterCase {
  bool german;
  TQsgSpinType type;
  int precision;
  const char* text;
  int selStart, selLength;
  char key;
  bool accepted;
};

}  // namespace

TEST_F(SpinFixture, KeyFilterFollowsTheKindAndTheRegionalSeparators) {
  // The filter judges the text as it would be after the key. In "1,25" with two decimals a '3' at
  // the end would be a third decimal and is refused; at position 1 it gives "13,25" and is
  // accepted. In "1.25" with the 5 selected it takes the place of a decimal. In the same way a
  // comma may replace the selected ",5" but not join it.
  const FilterCase cases[] = {
      // integers: digits and one leading minus only
      {true, sptNormal, 0, "12", 2, 0, '7', true},
      {true, sptNormal, 0, "12", 2, 0, ',', false},
      {true, sptNormal, 0, "12", 2, 0, 'a', false},
      {true, sptNormal, 0, "12", 0, 0, '-', true},
      {true, sptNormal, 0, "12", 1, 0, '-', false},
      {true, sptNormal, 0, "-12", 0, 0, '-', false},
      {true, sptNormal, 0, "-12", 0, 1, '-', true},  // the selected minus is replaced
      {true, sptNormal, 0, "12", 2, 0, '\b', true},
      // floats: one decimal separator, no thousand separator, at most Precision decimals
      {true, sptFloat, 0, "1", 1, 0, ',', true},
      {true, sptFloat, 0, "1,5", 3, 0, ',', false},
      {true, sptFloat, 0, "1,5", 1, 2, ',', true},
      {true, sptFloat, 0, "1", 1, 0, '.', false},
      {false, sptFloat, 0, "1", 1, 0, '.', true},
      {false, sptFloat, 0, "1", 1, 0, ',', false},
      {true, sptFloat, 2, "1,25", 4, 0, '3', false},
      {true, sptFloat, 2, "1,25", 1, 0, '3', true},
      {false, sptFloat, 2, "1.25", 4, 0, '3', false},
      {false, sptFloat, 2, "1.25", 0, 0, '3', true},
      {false, sptFloat, 2, "1.25", 3, 1, '3', true},
      {false, sptFloat, 2, "1.2", 3, 0, '3', true},
      // dates and times: their own separators; a time holds at most two
      {true, sptDate, 0, "1", 1, 0, '.', true},
      {true, sptDate, 0, "1", 1, 0, ':', false},
      {false, sptDate, 0, "1", 1, 0, '/', true},
      {true, sptTime, 0, "12", 2, 0, ':', true},
      {true, sptTime, 0, "12:30", 5, 0, ':', true},
      {true, sptTime, 0, "12:30:00", 8, 0, ':', false},
      {true, sptTime, 0, "12", 2, 0, '.', false},
      {false, sptTime, 0, "12", 2, 0, '/', false},
      {false, sptNormal, 0, "12", 2, 0, '/', false},
  };
  for (const FilterCase& c : cases) {
    // Declared inside the loop, so one setting is gone before the next case puts its own in place.
    ScopedLocale locale(c.german ? GermanLocale() : EnglishLocale());
    spin->SetSpinType(c.type);
    spin->SetPrecision(c.precision);
    EXPECT_EQ(Accepts(c.text, c.selStart, c.selLength, c.key), c.accepted)
        << (c.german ? "de " : "en ") << c.type << " '" << c.text << "' at " << c.selStart << "+" << c.selLength
        << " key '" << c.key << "'";
  }
}

TEST_F(SpinFixture, EditorDisabledRefusesTypingButStillSteps) {
  Focus();
  spin->SetValue(5);
  spin->SetEditorEnabled(false);
  TypeText(spin, "7");
  TypeText(spin, "\b");
  EXPECT_EQ(spin->Text(), "5");
  // Two keys were typed, the digit and the backspace, so two beeps are expected.
  EXPECT_EQ(MessageBeepLog().size(), 2u) << "each refused key beeps";
  // The caret goes to the front so that Delete has a character to its right that it could remove.
  spin->SetSelStart(0);
  SendKey(spin, VK_DELETE);
  EXPECT_EQ(spin->Text(), "5");
  QApplication::clipboard()->setText("42");
  // Everything is selected, so an accepted paste would leave "42" and an accepted cut an empty
  // text.
  spin->SelectAll();
  SendKey(spin, 'V', ssCtrl);
  SendKey(spin, 'X', ssCtrl);
  EXPECT_EQ(spin->Text(), "5");
  SendKey(spin, VK_UP);
  EXPECT_EQ(spin->Text(), "6");
  // For whole numbers the page keys move by 1 here, the same as the arrows, so two steps up and
  // two down return to 5.
  SendKey(spin, VK_PRIOR);
  EXPECT_EQ(spin->Text(), "7");
  SendKey(spin, VK_DOWN);
  SendKey(spin, VK_NEXT);
  EXPECT_EQ(spin->Text(), "5");
  spin->SetValue(9);
  EXPECT_EQ(spin->SelLength(), 1) << "writing the value selects it";

  spin->SetEditorEnabled(true);
  // Read-only is stricter than a disabled editor: it blocks stepping as well, and the refused step
  // beeps.
  spin->SetReadOnly(true);
  ClearMessageBeepLog();
  spin->StepUp(false);
  EXPECT_EQ(spin->Text(), "9");
  EXPECT_EQ(MessageBeepLog().size(), 1u);
}

// Reading and writing treat the bounds differently. An empty text reads as 0 even below the
// minimum of 3, and a text that cannot be read gives the minimum of the kind asked for. Writing
// brings the value into the range, so 50 becomes 10 and -4 becomes 3.
TEST_F(SpinFixture, ReadingFallsBackAndWritingLimits) {
  spin->SetMinValue(3);
  spin->SetMaxValue(10);
  spin->SetMinFloatValue(1.5);
  spin->SetMaxFloatValue(2.5);
  spin->SetText("");
  EXPECT_EQ(spin->Value(), 0);
  EXPECT_EQ(spin->TimeValue(), 0.0);
  spin->SetText("abc");
  EXPECT_EQ(spin->Value(), 3);
  // Text that is no number reads as the float minimum, not the integer one.
  EXPECT_EQ(spin->FloatValue(), 1.5);
  spin->SetMinDateValue(EncodeDate(2020, 1, 1));
  spin->SetMaxDateValue(EncodeDate(2030, 1, 1));
  EXPECT_EQ(spin->DateValue(), EncodeDate(2020, 1, 1));
  spin->SetValue(50);
  EXPECT_EQ(spin->Text(), "10");
  spin->SetValue(-4);
  EXPECT_EQ(spin->Text(), "3");
  // Both bounds at 5 switch the limit off instead of forcing the value to 5.
  spin->SetMinValue(5);
  spin->SetMaxValue(5);
  spin->SetValue(-4711);
  EXPECT_EQ(spin->Text(), "-4711") << "equal bounds do not limit";

  ScopedLocale locale(GermanLocale());
  // The kind is set under the German setting, so the texts below carry a comma. 9.0 is cut to the
  // maximum of 2.5 and written with two decimals.
  spin->SetSpinType(sptFloat);
  spin->SetPrecision(2);
  spin->SetFloatValue(9.0);
  EXPECT_EQ(spin->Text(), "2,50");
  spin->SetFloatValue(1.75);
  EXPECT_EQ(spin->Text(), "1,75");
  // Without a precision the value is written with as many decimals as it needs.
  spin->SetPrecision(0);
  EXPECT_EQ(spin->Text(), "1,75");
  // Equal float bounds do not limit either, so a third goes through and is written with 15 digits.
  spin->SetMinFloatValue(0);
  spin->SetMaxFloatValue(0);
  spin->SetFloatValue(1.0 / 3.0);
  EXPECT_EQ(spin->Text(), "0,333333333333333");
}

// Changing the kind reads the old text as the new kind and writes it back in that kind's format.
// That turns an empty text into today's date and "12:5" into "12:05:00".
TEST_F(SpinFixture, EmptyDateReadsAsTodayAndSwitchingKindsRewrites) {
  ScopedLocale locale(GermanLocale());
  spin->SetText("");
  spin->SetSpinType(sptDate);
  int y = 0, m = 0, d = 0;
  DecodeDate(NowValue(), y, m, d);
  char today[16];
  std::snprintf(today, sizeof today, "%02d.%02d.%04d", d, m, y);
  EXPECT_EQ(spin->Text(), today);
  // Single-digit months and two-digit years are read as well: 24 becomes 2024.
  spin->SetText("15.3.24");
  EXPECT_EQ(spin->DateValue(), EncodeDate(2024, 3, 15));
  spin->SetText("12:5");
  spin->SetSpinType(sptTime);
  EXPECT_EQ(spin->Text(), "12:05:00");
  spin->SetShowSeconds(false);
  // The added 2.0 are two whole days, which the time display drops. Without seconds the hour also
  // loses its leading zero.
  spin->SetTimeValue(EncodeTime(7, 3, 0, 0) + 2.0);
  EXPECT_EQ(spin->Text(), "7:03") << "only the time of day shows";
}

// A step from a given text and caret position. The caret selects the hour, minute, second, day,
// month or year to move.
struct StepCase {
  bool german;
  TQsgSpinType type;
  const char* text;
  int caret;
  bool up;
  const char* expected;
};

TEST_F(SpinFixture, StepsMoveThePartTheCaretStandsIn) {
  // Times run round midnight, so hour 00 steps down to 23, and a full minute carries into the
  // hour: 10:59 becomes 11:00. Days carry into the next month, but a month or year step keeps the
  // day and shortens it where needed: 31.01.2024 goes to 29.02.2024, and 29.02.2024 a year on to
  // 28.02.2025. In the English order caret 0 is on the month and 2 on the day.
  const StepCase cases[] = {
      {true, sptTime, "00:00:00", 0, false, "23:00:00"},
      {true, sptTime, "23:30:00", 1, true, "00:30:00"},
      {true, sptTime, "10:59:00", 4, true, "11:00:00"},
      {true, sptTime, "10:00:00", 7, false, "09:59:59"},
      {false, sptTime, "12:00:00 AM", 0, false, "11:00:00 PM"},
      {false, sptTime, "11:59:30 AM", 3, true, "12:00:30 PM"},
      {true, sptDate, "31.01.2024", 3, true, "29.02.2024"},
      {true, sptDate, "31.01.2024", 0, true, "01.02.2024"},
      {true, sptDate, "01.03.2024", 1, false, "29.02.2024"},
      {true, sptDate, "29.02.2024", 8, true, "28.02.2025"},
      {true, sptDate, "29.02.2024", 8, false, "28.02.2023"},
      {false, sptDate, "1/31/2024", 0, true, "2/29/2024"},
      {false, sptDate, "1/31/2024", 2, true, "2/1/2024"},
      {false, sptDate, "12/31/2024", 7, true, "12/31/2025"},
  };
  for (const StepCase& c : cases) {
    ScopedLocale locale(c.german ? GermanLocale() : EnglishLocale());
    // The kind comes before the text, because changing it rewrites the text, and the caret comes
    // last, since it belongs to the finished text.
    spin->SetSpinType(c.type);
    spin->SetText(c.text);
    spin->SetSelStart(c.caret);
    if (c.up) spin->StepUp(false);
    else spin->StepDown(false);
    EXPECT_EQ(spin->Text(), c.expected) << c.text << " caret " << c.caret << (c.up ? " up" : " down");
    EXPECT_EQ(spin->SelStart(), c.caret) << "the caret stays in its part";
  }
}

TEST_F(SpinFixture, LargeTimeIncrementsCountByTheirTimeOfDay) {
  ScopedLocale locale(GermanLocale());
  spin->SetSpinType(sptTime);
  // Only the part of an increment within a day counts: 25 hours move by 1. The 90 minutes and 3600
  // seconds are not cut to 59 but carry over, so 11:00 becomes 12:30 and then 11:30. Carets 0, 4
  // and 7 choose hours, minutes and seconds.
  spin->SetIncrementHours(25);
  spin->SetIncrementMinutes(90);
  spin->SetIncrementSeconds(3600);
  spin->SetText("10:00:00");
  spin->SetSelStart(0);
  spin->StepUp(false);
  EXPECT_EQ(spin->Text(), "11:00:00");
  spin->SetSelStart(4);
  spin->StepUp(false);
  EXPECT_EQ(spin->Text(), "12:30:00");
  spin->SetSelStart(7);
  spin->StepDown(false);
  EXPECT_EQ(spin->Text(), "11:30:00");
}

TEST_F(SpinFixture, FloatStepsAndPages) {
  for (bool german : {true, false}) {
    ScopedLocale locale(german ? GermanLocale() : EnglishLocale());
    spin->SetSpinType(sptFloat);
    spin->SetPrecision(2);
    spin->SetFloatValue(1.25);
    // The plain step is 0.1 and the page step 1.0, so 1.25 goes to 1.35 and then 2.35.
    spin->StepUp(false);
    EXPECT_EQ(spin->Text(), german ? "1,35" : "1.35");
    spin->StepUp(true);
    EXPECT_EQ(spin->Text(), german ? "2,35" : "2.35");
    // 99.95 + 0.1 would be 100.05, but the step stops at the upper bound of 100.
    spin->SetFloatValue(99.95);
    spin->StepUp(false);
    EXPECT_EQ(spin->Text(), german ? "100,00" : "100.00");
  }
}

TEST_F(SpinFixture, TheRangeIsCheckedWhenTheFocusLeaves) {
  auto* other = new TEdit(form.get());
  other->SetParent(form.get());
  other->SetTop(60);
  Focus();
  // 150 is put in as text, which is not limited at once; only leaving the edit brings it down to
  // 100.
  spin->SetText("150");
  other->SetFocus();
  PumpUntil([&] { return other->Focused(); }, 2000);
  EXPECT_EQ(spin->Text(), "100");
  spin->SetFocus();
  PumpUntil([&] { return spin->Focused(); }, 2000);
  // The text reads as 50 and is in range, so leaving must not rewrite it as "50".
  spin->SetText("050");
  other->SetFocus();
  PumpUntil([&] { return other->Focused(); }, 2000);
  EXPECT_EQ(spin->Text(), "050") << "a text in range stays as typed";

  // Enter moves on like Tab when asked to.
  spin->SetReturnIsTab(true);
  spin->SetFocus();
  PumpUntil([&] { return spin->Focused(); }, 2000);
  SendKey(spin, VK_RETURN);
  PumpUntil([&] { return other->Focused(); }, 2000);
  EXPECT_TRUE(other->Focused());
}

TEST_F(SpinFixture, KeypadDecimalTypesTheRegionalSeparator) {
  ScopedLocale locale(GermanLocale());
  Focus();
  spin->SetSpinType(sptFloat);
  spin->SetText("1");
  spin->SetSelStart(1);
  spin->SetExcelStyleDecimalSeparator(true);
  char key = '.';
  // The second argument says whether the key came from the keypad. Only then is the point turned
  // into the German comma; with false it goes to the filter as it is and is refused.
  spin->DispatchKeyPress(key, true);
  EXPECT_EQ(spin->Text(), "1,");
  spin->SetText("1");
  spin->SetSelStart(1);
  key = '.';
  spin->DispatchKeyPress(key, false);
  EXPECT_EQ(spin->Text(), "1") << "the main keyboard's point is the thousand separator here";
}

TEST_F(SpinFixture, ButtonPairLayout) {
  TQsgSpinButton* pair = spin->Button();
  // The height is set first because the buttons are laid out from the pair's height, read just
  // below.
  spin->SetHeight(30);
  const int h = pair->Height();
  EXPECT_EQ(pair->Width(), 15);
  EXPECT_EQ(pair->Left() + pair->Width(), spin->Width() - 3) << "inside the edit's frame";
  EXPECT_EQ(pair->UpButton()->BoundsRect(), Rect(0, 0, 15, h / 2));
  // With a pair height of 24 the upper button would cover rows 0 to 11 and the lower one start at
  // row 11, so they share one border row and still end at the full height.
  EXPECT_EQ(pair->DownButton()->Top(), h / 2 - 1) << "the buttons overlap by one pixel";
  EXPECT_EQ(pair->DownButton()->Top() + pair->DownButton()->Height(), h);
  // For the width of 120 this is 120 - 2 - 15 - 2 = 101, so typed text ends before the buttons.
  EXPECT_EQ(spin->FormatRect().Right, spin->Width() - 2 - 15 - 2);
  // Side by side the down button stands on the left and the up button on the right, and the pair
  // widens from 15 to 20.
  spin->SetDirection(spHorizontal);
  EXPECT_EQ(pair->Width(), 20);
  EXPECT_EQ(pair->DownButton()->BoundsRect(), Rect(0, 0, 10, h));
  EXPECT_EQ(pair->UpButton()->BoundsRect(), Rect(11, 0, 21, h));
  EXPECT_EQ(pair->UpButton()->ButtonDirection(), tbRight);
  pair->SetWidth(8);
  EXPECT_EQ(pair->Width(), 20) << "never narrower than its minimum";

  // As with the width of the pair, a height below the minimum is raised rather than taken as
  // given.
  spin->SetHeight(3);
  EXPECT_EQ(spin->Height(), spin->MinHeight());
  EXPECT_GT(spin->MinHeight(), 10);
}

TEST_F(SpinFixture, HeldButtonRepeatsAfter400ThenEvery100Ms) {
  // Time passes only through Advance, so the limits can be tested to the millisecond without
  // waiting.
  ManualClock clock;
  Focus();
  TQvTimerSpeedButton* up = spin->Button()->UpButton();
  const int x = up->Width() / 2, y = up->Height() / 2;
  // A short press steps once, on release.
  up->DispatchMouseDown(mbLeft, 0, x, y, false);
  up->DispatchMouseUp(mbLeft, 0, x, y);
  EXPECT_EQ(spin->Text(), "1");

  up->DispatchMouseDown(mbLeft, 0, x, y, false);
  // One millisecond short of the first repeat: the press itself has not stepped.
  clock.Advance(399);
  EXPECT_EQ(spin->Text(), "1");
  clock.Advance(1);
  EXPECT_EQ(spin->Text(), "2");
  clock.Advance(99);
  EXPECT_EQ(spin->Text(), "2");
  clock.Advance(1);
  EXPECT_EQ(spin->Text(), "3");
  // Two more intervals make repeats at 400, 500, 600 and 700 ms, which take the value from 1 to 5.
  clock.Advance(100);
  clock.Advance(100);
  EXPECT_EQ(spin->Text(), "5");
  up->DispatchMouseUp(mbLeft, 0, x, y);
  EXPECT_EQ(spin->Text(), "6") << "the release over the button clicks once more";
  // Five more intervals without a step show that the release has stopped the repeat.
  clock.Advance(500);
  EXPECT_EQ(spin->Text(), "6");
  EXPECT_TRUE(spin->Focused());

  TQvTimerSpeedButton* down = spin->Button()->DownButton();
  down->DispatchMouseDown(mbLeft, 0, x, y, false);
  // Exactly one repeat falls due, taking 6 to 5; the release at (-5, -5) is off the button and
  // adds no click.
  clock.Advance(400);
  down->DispatchMouseUp(mbLeft, 0, -5, -5);
  EXPECT_EQ(spin->Text(), "5") << "released outside: only the repeat stepped";
}
