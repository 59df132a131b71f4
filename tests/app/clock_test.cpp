// The analog clock drawn on the display, the athlete panels cleared by their countdowns, and the
// running-time texts with their pulsing colour.
#include <ctime>

#include "app/clock_face.h"
#include "app/formprt.h"
#include "platform/graphics/bitmap.h"
#include "platform/gui/input.h"
#include "tests/support/program_fixture.h"

namespace {

TDateTime LocalTime(int h, int m, int s) {
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 4;
  tm.tm_mday = 12;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

class ClockTest : public ProgramTest {
protected:
  TDateTime now = LocalTime(15, 45, 30);
  std::function<TDateTime()> previous;

  void SetUp() override {
    ProgramTest::SetUp();
    previous = SetClockSource([this] { return now; });
  }
  void TearDown() override {
    SetClockSource(previous);
    ProgramTest::TearDown();
  }

  // The wall on the analog-clock page with a 640 × 480 paint box.
  TFormDisplay* ClockWall() {
    Start();
    TFormDisplay* wall = FormDisplay;
    wall->SetBounds(0, 0, 640, 480);
    wall->PCDisplay->SetActivePageIndex(dpEmpty);
    wall->ResizeContents();
    wall->PCDisplay->SetActivePageIndex(dpAnalogClock);
    EXPECT_EQ(wall->PaintBox1->Width(), 640);
    EXPECT_EQ(wall->PaintBox1->Height(), 480);
    wall->Timer1->SetEnabled(false);
    wall->SetCaption("Display");
    return wall;
  }
};

constexpr TColor Grey = 0x808080;
constexpr TColor SecondRed = 0x1E5CE8;

TEST_F(ClockTest, HandsAndTicksAtQuarterToFour) {
  TFormDisplay* wall = ClockWall();
  wall->Timer1Timer(nullptr);
  EXPECT_EQ(wall->Caption(), "15:45:30");
  TCanvas& c = wall->ClockBitmap->Canvas();
  ASSERT_EQ(wall->ClockBitmap->Width(), 640);
  // Centre (320, 240), R 204. Second hand at 180° straight down, to 170 below the centre, its
  // tail 33 above it.
  EXPECT_EQ(c.Pixel(320, 300), SecondRed);
  EXPECT_EQ(c.Pixel(320, 400), SecondRed);
  EXPECT_EQ(c.Pixel(320, 212), SecondRed);
  EXPECT_EQ(c.Pixel(320, 195), clBlack);
  // Minute hand at 270°, to the left.
  EXPECT_EQ(c.Pixel(250, 240), clWhite);
  EXPECT_EQ(c.Pixel(170, 240), clWhite);
  // Hour hand at 472° = 112°: right and a little down, 84 long.
  EXPECT_EQ(c.Pixel(320 + 55, 240 + 22), clWhite);
  EXPECT_EQ(c.Pixel(320 + 90, 240 + 36), clBlack);
  // Ticks from 204 to 167 at 12 and 3 o'clock.
  EXPECT_EQ(c.Pixel(320, 240 - 190), Grey);
  EXPECT_EQ(c.Pixel(320 + 190, 240), Grey);
  EXPECT_EQ(c.Pixel(320, 240 - 160), clBlack);  // inside the ticks, no hand there
  EXPECT_EQ(c.Pixel(5, 5), clBlack);
  EXPECT_EQ(wall->LastHourAngle, 472);
  EXPECT_EQ(wall->LastMinuteAngle, 270);
  EXPECT_EQ(wall->LastSecondAngle, 180);

  // What the paint box shows is the bitmap.
  TBitmap shot;
  GrabControl(wall->PaintBox1, shot);
  EXPECT_EQ(shot.Canvas().Pixel(320, 300), SecondRed);
  EXPECT_EQ(shot.Canvas().Pixel(250, 240), clWhite);
}

TEST_F(ClockTest, RedrawnOncePerSecondWithTheOldHandsErased) {
  TFormDisplay* wall = ClockWall();
  wall->Timer1Timer(nullptr);
  TCanvas& c = wall->ClockBitmap->Canvas();
  c.SetPixel(320, 300, clRed);
  // The same second again: nothing is drawn.
  wall->Timer1Timer(nullptr);
  EXPECT_EQ(c.Pixel(320, 300), clRed);
  // The next second: the second hand moves to 186°, its old place is erased.
  now = LocalTime(15, 45, 31);
  wall->Timer1Timer(nullptr);
  EXPECT_EQ(wall->Caption(), "15:45:31");
  EXPECT_EQ(c.Pixel(320, 300), clBlack);
  EXPECT_EQ(c.Pixel(320 - 10, 240 + 99), SecondRed);  // sin 186° × 100 = -10.4, -cos × 100 = 99.5
  EXPECT_EQ(wall->LastSecondAngle, 186);

  // A resize empties the bitmap; the next second draws it on a clean background at the new size.
  wall->SetBounds(0, 0, 400, 300);
  wall->FormResize(nullptr);
  wall->PCDisplay->SetActivePageIndex(dpEmpty);
  wall->ResizeContents();
  now = LocalTime(15, 45, 32);
  wall->Timer1Timer(nullptr);
  const int w = wall->PaintBox1->Width();
  const int h = wall->PaintBox1->Height();
  ASSERT_GT(h, 240);
  EXPECT_EQ(wall->ClockBitmap->Width(), w);
  EXPECT_EQ(wall->ClockBitmap->Height(), h);
  // The old hour hand at (375, 262) is gone; the new minute hand points left from the new centre.
  EXPECT_EQ(wall->ClockBitmap->Canvas().Pixel(375, 262), clBlack);
  EXPECT_EQ(wall->ClockBitmap->Canvas().Pixel(w / 2 - 40, h / 2), clWhite);
}

TEST_F(ClockTest, CountdownsClearTheirAthletePanelOnBothDisplays) {
  Start();
  ASSERT_NE(FormControlMonitor, nullptr);
  for (TFormDisplay* d : {FormDisplay, FormControlMonitor})
    for (int p = 1; p <= 5; ++p)
      for (int f = 1; f <= 7; ++f) d->P_LbQuadContents[p][f]->SetCaption("Athlet");
  TFormDisplay* wall = FormDisplay;
  wall->TimerClearQ3->SetTag(2);
  wall->TimerChange1sTag(wall->TimerClearQ3);
  EXPECT_EQ(wall->TimerClearQ3->Tag(), 1);
  EXPECT_EQ(FormControlMonitor->P_LbQuadContents[3][7]->Caption(), "Athlet");
  wall->TimerChange1sTag(wall->TimerClearQ3);
  EXPECT_EQ(wall->TimerClearQ3->Tag(), 0);
  for (TFormDisplay* d : {FormDisplay, FormControlMonitor})
    for (int f = 1; f <= 7; ++f) {
      EXPECT_EQ(d->P_LbQuadContents[3][f]->Caption(), " ") << f;
      EXPECT_EQ(d->P_LbQuadContents[2][f]->Caption(), "Athlet") << f;
      EXPECT_EQ(d->P_LbQuadContents[4][f]->Caption(), "Athlet") << f;
    }
  // A countdown at 0 (or below) stays there; the page-change block only counts down.
  wall->TimerChange1sTag(wall->TimerClearQ3);
  EXPECT_EQ(wall->TimerClearQ3->Tag(), 0);
  wall->TimerClearQ5->SetTag(-3);
  wall->TimerChange1sTag(wall->TimerClearQ5);
  EXPECT_EQ(wall->TimerClearQ5->Tag(), -3);
  wall->TimerBlockChange->SetTag(1);
  wall->TimerChange1sTag(wall->TimerBlockChange);
  EXPECT_EQ(wall->TimerBlockChange->Tag(), 0);
  EXPECT_EQ(wall->P_LbQuadContents[1][1]->Caption(), "Athlet");

  // The running timers do it by themselves, about a second a step.
  FormControlMonitor->P_LbQuadContents[5][2]->SetCaption("Athlet");
  FormControlMonitor->TimerClearQ5->SetTag(1);
  EXPECT_TRUE(PumpUntil([] { return FormControlMonitor->P_LbQuadContents[5][2]->Caption() == " "; }, 5000));
  EXPECT_EQ(FormDisplay->P_LbQuadContents[5][2]->Caption(), " ");
}

TEST_F(ClockTest, RunningTimeTextsAndPulseInClockMode) {
  Start();
  TFormDisplay* wall = FormDisplay;
  now = LocalTime(8, 9, 10);
  FormMain->ServerSmallText = "klein";
  FormMain->ServerLargeText = "00:00:00";
  DM->PulseValue = 16;
  DM->PulseRising = true;
  FormMain->SBShowDigitalClock->SetDown(true);
  DM->TimerSecTimer(nullptr);
  // "00:00:00" stands for the current time; any other text is shown as it is.
  EXPECT_EQ(wall->LbRunningTime->Caption(), "08:09:10");
  EXPECT_EQ(wall->LbButtonLabel->Caption(), "klein");
  const TColor first = (19 + 68) * 65536 + 19 * 256;
  EXPECT_EQ(wall->LbButtonLabel->Font().Color(), first);
  EXPECT_EQ(FormControlMonitor->LbRunningTime->Caption(), "08:09:10");
  EXPECT_EQ(FormControlMonitor->LbButtonLabel->Caption(), "klein");
  EXPECT_EQ(FormControlMonitor->LbButtonLabel->Font().Color(), first);

  FormMain->ServerLargeText = "Lauf 3 l\xE4uft";
  DM->TimerSecTimer(nullptr);
  EXPECT_EQ(wall->LbRunningTime->Caption(), "Lauf 3 l\xE4uft");
  EXPECT_EQ(wall->LbButtonLabel->Font().Color(), (22 + 68) * 65536 + 22 * 256);

  // Out of clock mode nothing is written, nor while the wall is hidden.
  FormMain->SBClearScreen->SetDown(true);
  ASSERT_FALSE(FormMain->SBShowDigitalClock->Down());
  FormMain->ServerLargeText = "neu";
  DM->TimerSecTimer(nullptr);
  EXPECT_EQ(wall->LbRunningTime->Caption(), "Lauf 3 l\xE4uft");
  FormMain->SBShowAnalogClock->SetDown(true);
  wall->Hide();
  DM->TimerSecTimer(nullptr);
  EXPECT_EQ(wall->LbRunningTime->Caption(), "Lauf 3 l\xE4uft");
  EXPECT_EQ(DM->PulseValue, 22);
}

}  // namespace
