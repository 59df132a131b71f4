// The analogue watch: clicks, keys, the animation on the tick clock, what it paints, and its looks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/base/date_values.h"
#include "platform/gui/forms.h"
#include "tests/support/ui_rig.h"
#include "ui/dropdown/watch.h"

namespace {
// The keypad's digits reach the key handler as they are (the keyboard road folds them into digits).
class TestWatch : public TQvWatch {
public:
  using TQvWatch::TQvWatch;
  // K is a copy, so whatever the handler does to the key stays in here. The shift state is always
  // empty.
  void Key(std::uint16_t K) { KeyDown(K, 0); }
};

// Animation is off, so a click or key gives its final time at once; tests of the animation switch
// it back on. The form owns the watch, and the raw pointer is good only while form lives.
struct WatchStage {
  WatchStage() {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 300);
    watch = new TestWatch(form.get());
    watch->SetParent(form.get());
    watch->SetAnimation(false);
    form->Show();
  }
  // Gives 0 to 23, so a test sees the half of the day as well as the position on the dial.
  int Hour() const {
    int h, m, s, ms;
    DecodeTime(watch->Time(), h, m, s, ms);
    return h;
  }
  int Minute() const {
    int h, m, s, ms;
    DecodeTime(watch->Time(), h, m, s, ms);
    return m;
  }
  // A point at a clock angle (degrees clockwise from 12) and a distance from the centre.
  TPoint At(double Degrees, double Distance) const {
    const TPoint c = watch->FaceCenter();
    // The angle starts at 12 and runs clockwise while Y grows downwards, hence sine for X and
    // minus cosine for Y. At(90, 10) lies 10 to the right of the centre, At(0, 10) lies 10 above
    // it.
    const double a = Degrees * 3.14159265358979 / 180;
    return {c.X + int(std::lround(Distance * std::sin(a))), c.Y - int(std::lround(Distance * std::cos(a)))};
  }
  void Click(TPoint P) { SendClick(watch, P.X, P.Y); }
  std::unique_ptr<TForm> form;
  TestWatch* watch = nullptr;
};
}  // namespace

// An hour spans 30 degrees and the nearest one wins: 90 / 30 = 3, 240 / 30 = 8, and 3 degrees
// either side of the top still count as 12. The half of the day comes from the time shown before,
// so the same click at 90 gives 3 or 15.
TEST(Watch, ClickInsideTheDialSetsTheHourInTheShownHalfOfTheDay) {
  WatchStage s;
  const int R = s.watch->FaceRadius();
  struct Case {
    double time;  // hours
    double angle;
    int hour;
  };
  const Case cases[] = {
      {1, 0, 0},     {1, -3, 0},    {1, 3, 0},  // 12 o'clock in the morning half
      {13, 0, 12},   {13, -3, 12},  {13, 3, 12},  // and in the afternoon half
      {1, 90, 3},    {13, 90, 15},  {1, 240, 8},
  };
  for (const Case& c : cases) {
    // The table holds hours and the watch a fraction of a day: 13 becomes 13 / 24.
    s.watch->SetTime(c.time / 24);
    s.Click(s.At(c.angle, R * 0.5));
    EXPECT_EQ(s.Hour(), c.hour) << c.time << "h, click at " << c.angle;
  }
}

// A minute spans 6 degrees, so 36 gives 6. At resolution 15 the nearest quarter is taken: 80
// degrees is 13.3 minutes and becomes 15, while 350 degrees is 58.3, rounds to 60 and shows as 0.
// The hour stays at 4 even then.
TEST(Watch, ClickInTheRingSetsTheMinuteInStepsOfTheResolution) {
  WatchStage s;
  const int R = s.watch->FaceRadius();
  struct Case {
    int resolution;
    double angle;
    int minute;
  };
  const Case cases[] = {{1, 90, 15}, {1, 180, 30}, {1, 270, 45}, {1, 36, 6}, {15, 36, 0}, {15, 5, 0},
                        {15, 80, 15}, {15, 200, 30}, {15, 350, 0}, {15, 260, 45}};
  for (const Case& c : cases) {
    s.watch->SetResolution(c.resolution);
    // No case expects minute 20, so a click that missed the ring would be noticed.
    s.watch->SetTime(EncodeTime(4, 20, 0, 0));
    // Six pixels beyond the dial's radius is in the minute ring; a click inside the radius would
    // set the hour.
    s.Click(s.At(c.angle, R + 6));
    EXPECT_EQ(s.Minute(), c.minute) << "resolution " << c.resolution << ", click at " << c.angle;
    EXPECT_EQ(s.Hour(), 4);
  }
  // An out-of-range value is ignored, so the 15 of the last case remains.
  s.watch->SetResolution(31);
  EXPECT_EQ(s.watch->Resolution(), 15);
}

TEST(Watch, TheAmPmBoxSwitchesTheHalfOfTheDayAndIsGoneWithoutShowAMPM) {
  WatchStage s;
  s.watch->SetTime(EncodeTime(9, 30, 0, 0));
  EXPECT_TRUE(s.watch->IsAM());
  const TRect box = s.watch->AMPMRect();
  // A box without width would have no centre to click, and the checks after it would be
  // meaningless.
  ASSERT_GT(box.Width(), 0);
  s.Click({box.Left + box.Width() / 2, box.Top + box.Height() / 2});
  EXPECT_EQ(s.Hour(), 21);
  EXPECT_EQ(s.Minute(), 30);
  EXPECT_FALSE(s.watch->IsAM());
  s.watch->SetShowAMPM(false);
  const TRect none = s.watch->AMPMRect();
  // All four sides are -1 when there is no box, not an empty rectangle at its old place.
  EXPECT_EQ(none.Left, -1);
  EXPECT_EQ(none.Top, -1);
  EXPECT_EQ(none.Right, -1);
  EXPECT_EQ(none.Bottom, -1);
  // The same point as before now belongs to the dial. Its exact hour depends on the layout, so
  // only the half of the day is checked.
  s.Click({box.Left + box.Width() / 2, box.Top + box.Height() / 2});
  EXPECT_GE(s.Hour(), 12);  // a click there now sets an hour of the afternoon half
}

TEST(Watch, AnimatedMinuteStepsCrossTheHourOnceOnTheTickClock) {
  // The clock is declared before the stage, so it is there when the watch is built and is
  // destroyed after it.
  ManualClock clock;
  WatchStage s;
  s.watch->SetAnimation(true);
  s.watch->SetTime(EncodeTime(10, 50, 0, 0));
  int changes = 0;
  s.watch->OnChange = [&](TObject*) { ++changes; };
  // From 10:50 the hand runs on to the full hour, so the result is 11:00 and not 10:00.
  s.watch->PopupKey(VK_END);  // minute 0
  EXPECT_TRUE(s.watch->Animating());
  // The limit turns an animation that never ends into a failed check instead of a hanging test.
  for (int i = 0; i < 100 && s.watch->Animating(); ++i) clock.Advance(1);
  EXPECT_FALSE(s.watch->Animating());
  EXPECT_EQ(s.Hour(), 11);
  EXPECT_EQ(s.Minute(), 0);
  // The whole run counts as one change, however many steps the hand took on the way.
  EXPECT_EQ(changes, 1);
  // Without the animation, minute 0 from minute 20 keeps the hour.
  s.watch->SetAnimation(false);
  s.watch->SetTime(EncodeTime(10, 20, 0, 0));
  s.watch->PopupKey(VK_END);
  EXPECT_EQ(s.Hour(), 10);
  EXPECT_EQ(s.Minute(), 0);
}

TEST(Watch, AnAnimationFactorOfZeroStepsLikeOne) {
  ManualClock clock;
  WatchStage s;
  s.watch->SetAnimation(true);
  // Taken literally, a factor of 0 would give steps of no length, and the hand would never arrive.
  // One hour must be done within 10 ticks.
  s.watch->SetAnimationFactor(0);
  s.watch->SetTime(EncodeTime(3, 0, 0, 0));
  s.watch->PopupKey(VK_PRIOR);
  for (int i = 0; i < 10 && s.watch->Animating(); ++i) clock.Advance(1);
  EXPECT_FALSE(s.watch->Animating());
  EXPECT_EQ(s.Hour(), 4);
}

TEST(Watch, TheAmPmRollRunsOnTheTimerWithoutBlocking) {
  ManualClock clock;
  WatchStage s;
  s.watch->SetAnimation(true);
  s.watch->SetTime(EncodeTime(9, 0, 0, 0));
  const TRect box = s.watch->AMPMRect();
  s.Click({box.Left + box.Width() / 2, box.Top + box.Height() / 2});
  EXPECT_EQ(s.Hour(), 21);  // the hour is set at once, the box rolls afterwards
  // A thousand ticks in all, in steps of 10. The test moves the clock itself and never waits.
  for (int i = 0; i < 100; ++i) clock.Advance(10);
  ControlPicture after(s.watch);
  EXPECT_FALSE(s.watch->IsAM());
}

TEST(Watch, KeysStepTheTimeWithoutWrappingIntoTheDay) {
  WatchStage s;
  s.watch->SetTime(0);
  // SendKey takes the keyboard's way in, so the watch gets the focus before the first key.
  s.watch->SetFocus();
  SendKey(s.watch, VK_LEFT);
  EXPECT_LT(s.watch->Time(), 0);
  // One minute before midnight is -1/1440, not 23:59; the value may leave the range of a day.
  EXPECT_NEAR(s.watch->Time(), -1.0 / 1440, 1e-9);
  SendKey(s.watch, VK_HOME);
  EXPECT_EQ(s.watch->Time(), 0);
  SendKey(s.watch, VK_RIGHT, ssCtrl);
  EXPECT_NEAR(s.watch->Time(), 1.0 / 24, 1e-9);
  // Up goes on and Down goes back, like Right and Left.
  SendKey(s.watch, VK_UP, ssCtrl);
  EXPECT_NEAR(s.watch->Time(), 2.0 / 24, 1e-9);
  SendKey(s.watch, VK_UP);
  // 121 minutes is the two hours reached with Ctrl plus one single minute, so the plain key steps
  // by minutes.
  EXPECT_NEAR(s.watch->Time(), 121.0 / 1440, 1e-9);
  SendKey(s.watch, VK_DOWN);
  EXPECT_NEAR(s.watch->Time(), 2.0 / 24, 1e-9);
  SendKey(s.watch, VK_DOWN, ssCtrl);
  EXPECT_NEAR(s.watch->Time(), 1.0 / 24, 1e-9);
  s.watch->Key(VK_NUMPAD0 + 7);
  EXPECT_EQ(s.Hour(), 7);
  SendKey(s.watch, VK_END);
  // The digit set 07:00, and End goes to 06:00, which is 0.25 of a day.
  EXPECT_NEAR(s.watch->Time(), 0.25, 1e-9);
  s.watch->SetReadOnly(true);
  SendKey(s.watch, VK_HOME);
  // Home would have given 0, so the unchanged 0.25 shows that a read-only watch ignores the key.
  EXPECT_NEAR(s.watch->Time(), 0.25, 1e-9);
}

TEST(Watch, HandsPointAtTheTimeAndTheBoxShowsItsColour) {
  WatchStage s;
  TWatchAppearance& a = s.watch->Appearance();
  // Without shadows and with the centre point at size 0, nothing else is painted over or beside
  // the hands, so single pixels can be compared with exact colours.
  a.SetHourPointerShadow(clNone);
  a.SetMinutePointerShadow(clNone);
  a.SetHourPointer(0x0000FF);
  a.SetMinutePointer(0x00FF00);
  a.SetHourPointerSize(5);
  a.SetMinutePointerSize(5);
  a.SetAMPMColor(0xFF0000);
  a.SetCenterPointSize(0);
  s.watch->SetTime(EncodeTime(3, 0, 0, 0));
  const int R = s.watch->FaceRadius();
  {
    ControlPicture p(s.watch);
    // At 03:00 the hour hand points to 90 degrees and the minute hand to 0. The sample points lie
    // part of the way out, where each hand still reaches.
    const TPoint hourTip = s.At(90, R * 0.4), minuteTip = s.At(0, R * 0.6);
    EXPECT_EQ(p.Pixel(hourTip.X, hourTip.Y), TColor(0x0000FF));
    EXPECT_EQ(p.Pixel(minuteTip.X, minuteTip.Y), TColor(0x00FF00));
    const TPoint nowhere = s.At(180, R * 0.4);
    EXPECT_NE(p.Pixel(nowhere.X, nowhere.Y), TColor(0x0000FF));
    const TRect box = s.watch->AMPMRect();
    // Two pixels in from the corner is past the border and clear of the text, so the box's own
    // colour is read.
    EXPECT_EQ(p.Pixel(box.Left + 2, box.Top + 2), TColor(0xFF0000));
  }
  s.watch->SetTime(EncodeTime(6, 45, 0, 0));
  ControlPicture p(s.watch);
  // The hour hand moves on with the minutes: 6 * 30 + 45 / 12.0 * 6 = 180 + 22.5 = 202.5 degrees.
  // The 12.0 matters, because whole-number division would give 3 and so 198 degrees.
  const TPoint hourTip = s.At(6 * 30 + 45 / 12.0 * 6, R * 0.4), minuteTip = s.At(270, R * 0.6);
  EXPECT_EQ(p.Pixel(hourTip.X, hourTip.Y), TColor(0x0000FF));
  EXPECT_EQ(p.Pixel(minuteTip.X, minuteTip.Y), TColor(0x00FF00));
}

TEST(Watch, TheAmPmTextTurnsGreyWhenTheWatchIsDisabled) {
  WatchStage s;
  TWatchAppearance& a = s.watch->Appearance();
  a.AMPMFont().SetColor(0x0000FF);
  a.AMPMFont().SetSize(16);
  a.AMPMFont().SetStyle(fsBold);
  a.SetMinuteColor(0x00FF00);
  a.SetHourPointerShadow(clNone);
  a.SetMinutePointerShadow(clNone);
  const TRect box = s.watch->AMPMRect();
  int grey = 0;
  {
    ControlPicture p(s.watch);
    EXPECT_GT(p.Count(TColor(0x0000FF), box), 0);
    // Some pixels in the box may have this grey even when enabled, so the disabled picture is
    // compared with this count and not with 0.
    grey = p.Count(TColor(0x808080), box);
  }
  s.watch->SetEnabled(false);
  ControlPicture p(s.watch);
  EXPECT_EQ(p.Count(TColor(0x0000FF), box), 0);
  EXPECT_GT(p.Count(TColor(0x808080), box), grey);
}

TEST(Watch, QuarterHourMarksDrawOnlyTheQuarterNumbersAndNoMarksDrawAllNumbers) {
  WatchStage s;
  TWatchAppearance& a = s.watch->Appearance();
  TFont f;
  f.SetColor(0x0000FF);
  f.SetSize(12);
  a.SetHourFont(f);
  a.SetHourColor(0x00FF00);
  a.SetMinuteColor(0x00FF00);
  a.SetBorderColor(0xFFFFFF);
  s.watch->SetShowAMPM(false);
  s.watch->SetTime(EncodeTime(6, 30, 0, 0));  // hands away from 1 and 3
  const int R = s.watch->FaceRadius();
  // Counts pixels of one colour in a 19 by 19 square round the place of a number, 30 degrees per
  // hour and 0.72 of the radius out. The right and bottom sides of Rect are exclusive, hence + 10
  // against - 9.
  auto inkNear = [&](const ControlPicture& p, int number, TColor ink) {
    const TPoint c = s.At(number * 30, R * 0.72);
    return p.Count(ink, Rect(c.X - 9, c.Y - 9, c.X + 10, c.Y + 10));
  };
  a.SetTickMarks(tmQuartHours);
  {
    ControlPicture p(s.watch);
    EXPECT_EQ(inkNear(p, 1, 0x0000FF), 0);
    EXPECT_GT(inkNear(p, 3, 0x0000FF), 0);
  }
  a.SetTickMarks(tmNone);
  ControlPicture p(s.watch);
  EXPECT_GT(inkNear(p, 1, 0x0000FF), 0);
  // Hour and minute marks were both given this green, which nothing else uses, so a count of 0
  // over the whole picture means that no mark was drawn.
  EXPECT_EQ(p.Count(0x00FF00, Rect(0, 0, p.Width(), p.Height())), 0);
}

TEST(Watch, StylesStartClassicAndKeepABoldFontTheNextStyleDoesNotSet) {
  WatchStage s;
  const TWatchAppearance fresh;
  s.watch->SetStyle(wsClassic);  // already the style: nothing changes
  EXPECT_EQ(s.watch->Appearance().HourFont().Name(), fresh.HourFont().Name());
  EXPECT_EQ(s.watch->Appearance().HourMarkLength(), 0);
  // Setting the style the watch already has does nothing, so the classic preset is applied only by
  // going to another style and back. Its mark length of 8 then replaces the untouched 0.
  s.watch->SetStyle(wsBlack);
  s.watch->SetStyle(wsClassic);
  EXPECT_EQ(s.watch->Appearance().HourFont().Name(), "Comic Sans MS");
  EXPECT_TRUE(s.watch->Appearance().HourFont().Style() & fsBold);
  EXPECT_EQ(s.watch->Appearance().HourMarkLength(), 8);
  s.watch->SetStyle(wsBlack);
  EXPECT_EQ(s.watch->Appearance().HourFont().Name(), "Century Gothic");
  // The black preset names a font but no font style, so the bold left by the classic one remains.
  EXPECT_TRUE(s.watch->Appearance().HourFont().Style() & fsBold);
  EXPECT_EQ(s.watch->Appearance().HourMarkLength(), 0);  // reset before the preset
  EXPECT_FALSE(s.watch->ShowAMPM());
  const TColor border = s.watch->Appearance().BorderColor();
  s.watch->SetStyle(wsCustom);
  // The custom style has no preset and keeps what the last one set.
  EXPECT_EQ(s.watch->Appearance().BorderColor(), border);
  s.watch->SetStyle(wsSports);
  EXPECT_EQ(s.watch->Appearance().CenterPointSize(), std::lround(180 / 3.6));
  EXPECT_EQ(s.watch->Appearance().TickMarks(), tmQuartHours);
}

TEST(Watch, ComponentStylesSetTheAppearanceColours) {
  WatchStage s;
  TWatchAppearance& a = s.watch->Appearance();
  const TColor before = a.BackgroundColor();
  s.watch->SetComponentStyle(tsCustom);
  // The custom style keeps the colours as they are, which is compared with a value read beforehand
  // and not with a constant.
  EXPECT_EQ(a.BackgroundColor(), before);
  s.watch->SetComponentStyle(tsOffice2007Obsidian);
  EXPECT_EQ(a.BackgroundColor(), TColor(0x5C534C));
  EXPECT_EQ(a.AMPMBorderColor(), TColor(0xF2F1F0));
  EXPECT_EQ(a.HourFont().Color(), TColor(0xF2F1F0));
  EXPECT_EQ(a.CenterPointOuterBorderColor(), TColor(0x000000));
  s.watch->SetComponentStyle(tsWindows10);  // only the three common colours
  EXPECT_EQ(a.HourFont().Color(), TColor(0x000000));
  EXPECT_EQ(a.BackgroundColor(), TColor(0x5C534C));
}

TEST(Watch, AssignReportsOnlyThroughTheLastThreeFields) {
  TWatchAppearance a, b;
  int changes = 0;
  // The handler is in place before the first Assign. Copying the background changes the value
  // silently, while a differing TickMarks in the second copy is reported, once.
  a.OnChange = [&](TObject*) { ++changes; };
  b.SetBackgroundColor(0x123456);
  a.Assign(&b);
  EXPECT_EQ(a.BackgroundColor(), TColor(0x123456));
  EXPECT_EQ(changes, 0);
  b.SetTickMarks(tmHours);
  a.Assign(&b);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(TQvWatch(nullptr).Version(), "1.3.2.2");
}
