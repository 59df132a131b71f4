#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/jpeg.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/kernel/application.h"
#include "slideshow/effects/effects.h"
#include "slideshow/slideshow.h"
#include "tests/support/pump.h"
#include "tests/support/fake_timers.h"

namespace {

TBitmap Filled(int w, int h, TColor c) {
  TBitmap b;
  b.Canvas().Brush().SetColor(c);
  b.SetSize(w, h);
  return b;
}

// A shown form with one picture show on it, the old picture black, the new one white.
class SlideShowTest : public ::testing::Test {
protected:
  void SetUp() override {
    form.SetBounds(0, 0, 120, 90);
    show = new TSlideShow(&form);
    show->SetParent(&form);
    show->SetBounds(0, 0, 120, 90);
    show->SetColor(clBlack);
    show->SetBgMode(bmNone);
    show->SetStyle(119);
    show->SetTimers(&timers);
    show->OnStart = [this](TObject*, TBitmap&, TBitmap&) { events.push_back("start"); };
    show->OnBeforeNewFrame = [this](TObject*, TBitmap&, TBitmap&) { events.push_back("before"); };
    show->OnAfterNewFrame = [this](TObject*, TBitmap&, TBitmap&) { events.push_back("after"); };
    show->OnProgress = [this](TObject*) {
      events.push_back("progress");
      progress.push_back(show->Progress());
    };
    show->OnComplete = [this](TObject*) { events.push_back("complete"); };
    show->OnStop = [this](TObject*) { events.push_back("stop"); };
    form.Show();
  }

  // Shows a picture completely (the old picture of the next transition).
  void ShowFirst(TColor c, int w = 120, int h = 90) {
    TBitmap b = Filled(w, h, c);
    show->Picture().SetGraphic(&b);
    show->Execute();
    while (timers.Running()) timers.Tick();
    events.clear();
    progress.clear();
  }

  void SetNew(TColor c, int w = 120, int h = 90) {
    TBitmap b = Filled(w, h, c);
    show->Picture().SetGraphic(&b);
  }

  TColor ScreenPixel(int x, int y) { return const_cast<TBitmap&>(show->ScreenBitmap()).Canvas().Pixel(x, y); }

  TForm form{nullptr};
  TSlideShow* show = nullptr;
  FakeTimers timers;
  std::vector<std::string> events;
  std::vector<int> progress;
};

}  // namespace

TEST_F(SlideShowTest, OneRunTicksByStepAndRaisesItsEventsInOrder) {
  struct Case {
    int step;
    std::vector<int> last;  // the last three progress values
    std::size_t ticks;
  };
  for (const Case& c : {Case{4, {92, 96, 100}, 25}, Case{7, {91, 98, 100}, 15}}) {
    SCOPED_TRACE(c.step);
    ShowFirst(clBlack);
    show->SetStep(c.step);
    SetNew(clWhite);
    show->Execute();
    EXPECT_TRUE(show->Busy());
    EXPECT_EQ(timers.period, 40u);
    EXPECT_EQ(ScreenPixel(60, 45), clBlack);
    for (int i = 0; i < 200 && timers.Running(); ++i) timers.Tick();
    EXPECT_FALSE(show->Busy());
    ASSERT_EQ(progress.size(), c.ticks);
    EXPECT_EQ(progress.front(), c.step);
    EXPECT_EQ(std::vector<int>(progress.end() - 3, progress.end()), c.last);
    ASSERT_EQ(events.size(), 1 + 3 * c.ticks + 2);
    EXPECT_EQ(events.front(), "start");
    for (std::size_t t = 0; t < c.ticks; ++t) {
      EXPECT_EQ(events[1 + 3 * t], "before");
      EXPECT_EQ(events[2 + 3 * t], "after");
      EXPECT_EQ(events[3 + 3 * t], "progress");
    }
    EXPECT_EQ(events[events.size() - 2], "complete");
    EXPECT_EQ(events.back(), "stop");
    EXPECT_EQ(ScreenPixel(60, 45), clWhite);
  }
}

TEST_F(SlideShowTest, MidwayTheFadeShowsGreyAndReverseRunsBackToTheOldPicture) {
  ShowFirst(clBlack);
  SetNew(clWhite);
  show->SetManual(true);
  show->Execute();
  show->SetProgress(50);
  EXPECT_EQ(ScreenPixel(10, 10), RGB(127, 127, 127));  // 0 + (255 x 128 >> 8)
  show->SetProgress(100);  // a manual transition does not end by itself
  EXPECT_TRUE(show->Busy());
  EXPECT_EQ(ScreenPixel(10, 10), clWhite);
  show->Stop();
  show->SetManual(false);

  ShowFirst(clBlack);
  SetNew(clWhite);
  show->SetReverse(true);
  show->Execute();
  EXPECT_EQ(show->Progress(), 100);
  EXPECT_EQ(ScreenPixel(10, 10), clBlack);  // starts from the old picture
  timers.Tick();
  EXPECT_EQ(progress, std::vector<int>{96});
  while (timers.Running()) timers.Tick();
  EXPECT_EQ(progress.back(), 0);
  EXPECT_EQ(ScreenPixel(10, 10), clBlack);
  EXPECT_EQ(events.back(), "stop");
}

TEST_F(SlideShowTest, StopEndsWhereItIsWithOnStopAlone) {
  ShowFirst(clBlack);
  SetNew(clWhite);
  show->Execute();
  show->Execute();  // busy: ignored
  for (int i = 0; i < 12; ++i) timers.Tick();
  const TColor midway = ScreenPixel(10, 10);
  auto late = timers.callback;  // a tick that comes after Stop
  show->Stop();
  EXPECT_FALSE(show->Busy());
  EXPECT_FALSE(timers.Running());
  EXPECT_EQ(events.back(), "stop");
  EXPECT_EQ(std::count(events.begin(), events.end(), "complete"), 0);
  late();
  Application->ProcessMessages();
  EXPECT_EQ(ScreenPixel(10, 10), midway);
  const std::size_t count = events.size();
  show->Stop();  // nothing runs: nothing happens
  EXPECT_EQ(events.size(), count);
}

TEST_F(SlideShowTest, ClearShowsTheBackgroundAgainButNotDuringATransition) {
  show->SetColor(clBlue);
  ShowFirst(clRed, 60, 45);
  SetNew(clWhite, 60, 45);
  show->Execute();
  show->Clear();  // a transition runs: nothing happens
  EXPECT_FALSE(show->ScreenBitmap().Empty());
  show->Stop();
  show->Clear();
  EXPECT_TRUE(show->ScreenBitmap().Empty());
  EXPECT_EQ(show->PictureRect(), TRect{});
  Application->ProcessMessages();
  TBitmap shot;
  GrabControl(show, shot);
  EXPECT_EQ(shot.Canvas().Pixel(10, 10), clBlue);
  // The next picture starts from the background, not from what was cleared.
  show->SetManual(true);
  show->Execute();
  EXPECT_EQ(ScreenPixel(10, 10), clBlue);
  show->Stop();
}

TEST_F(SlideShowTest, PropertiesKeepTheirLimitsAndNamesFindStyles) {
  show->SetStep(0);
  EXPECT_EQ(show->Step(), 1);
  show->SetStep(150);
  EXPECT_EQ(show->Step(), 99);
  show->SetStyle(177);
  EXPECT_EQ(show->Style(), 119);
  EXPECT_EQ(show->StyleName(), "Fade");
  struct Case {
    const char* name;
    int style;
  };
  for (const Case& c : {Case{"fade", 119}, Case{"Expand from bottom", 18}, Case{"EXPAND IN FROM TOP", 25},
                        Case{"Custom", 0}, Case{"no such style", 0}, Case{"Slide out from top", 176}}) {
    show->SetStyleName(c.name);
    EXPECT_EQ(show->Style(), c.style) << c.name;
  }
  EXPECT_EQ(show->StyleName(), "Slide out from top");
}

TEST_F(SlideShowTest, WithoutTimerLimitsTheDefaultPeriodStillRunsTheTransition) {
  timers.capsReadable = false;
  show->SetDelay(0);
  ShowFirst(clBlack);
  EXPECT_EQ(timers.period, 40u);
  EXPECT_EQ(ScreenPixel(10, 10), clBlack);
  EXPECT_FALSE(show->Busy());
}

TEST_F(SlideShowTest, ExecuteWithoutAPictureDoesNothing) {
  show->Execute();
  EXPECT_FALSE(show->Busy());
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(timers.starts, 0);
}

TEST_F(SlideShowTest, APictureOfAnotherSizeStartsFromTheBackground) {
  show->SetColor(clBlue);
  TBitmap bg = Filled(20, 20, clRed);
  show->BgPicture().SetGraphic(&bg);
  show->SetBgMode(bmCentered);
  ShowFirst(clLime);
  SetNew(clWhite, 60, 45);  // placed at (0, 0), its own size
  show->SetManual(true);
  show->Execute();
  EXPECT_EQ(show->PictureRect(), Rect(0, 0, 60, 45));
  // The background graphic lies at (50, 35)-(70, 55): its corner shows under the picture.
  EXPECT_EQ(ScreenPixel(55, 40), clRed);
  EXPECT_EQ(ScreenPixel(10, 10), clBlue);
  show->Stop();
}

TEST_F(SlideShowTest, PictureRectangleFollowsCenterProportionalAndStretch) {
  struct Case {
    bool center, proportional, stretch;
    int w, h;
    TRect expected;
  };
  // Client area 120 x 90.
  for (const Case& c : {Case{true, true, true, 60, 30, Rect(0, 15, 120, 75)},
                        Case{false, true, false, 60, 30, Rect(0, 0, 60, 30)},
                        Case{true, true, false, 60, 30, Rect(30, 30, 90, 60)},
                        Case{false, true, false, 240, 90, Rect(0, 0, 120, 45)},
                        Case{false, false, true, 10, 10, Rect(0, 0, 120, 90)}}) {
    show->SetCenter(c.center);
    show->SetProportional(c.proportional);
    show->SetStretch(c.stretch);
    ShowFirst(clWhite, c.w, c.h);
    EXPECT_EQ(show->PictureRect(), c.expected);
  }
  show->SetFrameWidth(5);
  EXPECT_EQ(show->PictureRect(), Rect(5, 5, 115, 85));
}

TEST_F(SlideShowTest, TheWindowShowsTheFrameInsideThePictureRectangle) {
  show->SetCenter(true);
  show->SetProportional(true);
  show->SetStretch(true);
  ShowFirst(clRed, 60, 30);
  show->Invalidate();
  Application->ProcessMessages();
  TBitmap shot;
  GrabControl(show, shot);
  EXPECT_EQ(shot.Canvas().Pixel(60, 45), clRed);
  EXPECT_EQ(shot.Canvas().Pixel(60, 5), clBlack);
}

TEST_F(SlideShowTest, ALoopOnTheCallingThreadRunsToTheEnd) {
  show->SetThreaded(false);
  show->SetDelay(1);
  show->SetStep(25);
  ShowFirst(clBlack);
  SetNew(clWhite);
  show->Execute();
  EXPECT_FALSE(show->Busy());
  EXPECT_EQ(progress, (std::vector<int>{25, 50, 75, 100}));
  EXPECT_EQ(events.back(), "stop");
  EXPECT_EQ(timers.starts, 0);
  EXPECT_EQ(ScreenPixel(1, 1), clWhite);
}

TEST(SlideShowThreads, TheSystemTimerRunsTheTransitionAndStopWaitsForTheFrameBeingDrawn) {
  TForm form(nullptr);
  auto* show = new TSlideShow(&form);
  show->SetParent(&form);
  show->SetStyle(119);
  show->SetDelay(5);
  form.Show();
  TBitmap white = Filled(64, 48, clWhite);
  show->Picture().SetGraphic(&white);
  bool done = false;
  show->OnComplete = [&](TObject*) { done = true; };
  show->Execute();
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  EXPECT_EQ(const_cast<TBitmap&>(show->ScreenBitmap()).Canvas().Pixel(5, 5), clWhite);

  // A frame still being drawn on the timer's thread when Stop comes: Stop returns after it.
  std::atomic<bool> inFrame{false}, entered{false}, stopping{false};
  const int gui = ThreadKernelId();
  show->OnAfterNewFrame = [&](TObject*, TBitmap&, TBitmap& screen) {
    inFrame = true;
    entered = true;
    // The frame goes on until the GUI thread waits in Stop.
    if (WaitUntil([&] { return stopping.load(); })) WaitBlocked(gui);
    screen.ScanLine(0)[0] = 0;  // the work bitmaps are still there
    inFrame = false;
  };
  TBitmap black = Filled(64, 48, clBlack);
  show->Picture().SetGraphic(&black);
  show->Execute();
  ASSERT_TRUE(WaitUntil([&] { return entered.load(); }));
  stopping = true;
  show->Stop();
  EXPECT_FALSE(inFrame);
  EXPECT_FALSE(show->Busy());
}

// A show that counts its paints.
class CountingShow : public TSlideShow {
public:
  using TSlideShow::TSlideShow;
  int paints = 0;

protected:
  void Paint() override {
    ++paints;
    TSlideShow::Paint();
  }
};

TEST(SlideShowFrames, EachFrameIsPaintedBeforeItsProgressAndOfFramesWaitingOnlyTheNewest) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 120, 90);
  auto* show = new CountingShow(&form);
  show->SetParent(&form);
  show->SetBounds(0, 0, 120, 90);
  show->SetBgMode(bmNone);
  show->SetStyle(119);
  FakeTimers timers;
  show->SetTimers(&timers);
  std::vector<int> paintsAtProgress;
  show->OnProgress = [&](TObject*) { paintsAtProgress.push_back(show->paints); };
  form.Show();
  TBitmap white = Filled(120, 90, clWhite);
  show->Picture().SetGraphic(&white);
  show->Execute();
  // The old picture's first paint, and whatever else waits.
  ASSERT_TRUE(PumpUntil([&] { return show->paints > 0; }));
  Application->ProcessMessages();
  show->paints = 0;

  // Three frames drawn while the GUI thread is busy: the newest one is painted, once, before its
  // progress notification.
  for (int i = 0; i < 3; ++i) timers.callback();
  ASSERT_TRUE(PumpUntil([&] { return paintsAtProgress.size() == 3; }));
  EXPECT_EQ(paintsAtProgress, (std::vector<int>{0, 0, 1}));
  // Frames one at a time: each on the screen when its progress is told.
  timers.Tick();
  timers.Tick();
  EXPECT_EQ(paintsAtProgress, (std::vector<int>{0, 0, 1, 2, 3}));
  show->Stop();
}

TEST_F(SlideShowTest, ExactTimingScalesTheStepByTheTimeThatPassed) {
  ShowFirst(clBlack);
  show->SetExactTiming(true);
  SetNew(clWhite);
  show->Execute();
  timers.Advance(100);
  timers.Tick();  // 100 ms or more at 40 ms per step of 4
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_GE(progress.front(), 10);
  show->Stop();
}

TEST_F(SlideShowTest, StyleZeroDrawsThroughTheHandlerAndAStyleChangeRedrawsAManualFrame) {
  ShowFirst(clBlack);
  std::vector<int> drawnAt;
  show->OnCustomDraw = [&](TObject*, TBitmap& picture, TBitmap& screen) {
    drawnAt.push_back(show->Progress());
    screen.ScanLine(0)[0] = picture.ScanLine(0)[0];
  };
  show->SetStyle(0);
  EXPECT_EQ(show->StyleName(), "Custom");
  show->SetManual(true);
  SetNew(clWhite);
  show->Execute();
  show->SetProgress(30);
  EXPECT_EQ(drawnAt, std::vector<int>{30});
  EXPECT_EQ(ScreenPixel(0, 0), clWhite);
  EXPECT_EQ(ScreenPixel(5, 5), clBlack);
  show->SetStyle(119);  // the running manual frame is drawn again in the new style
  EXPECT_EQ(ScreenPixel(5, 5), RGB(76, 76, 76));  // 255 x MulDiv(256, 30, 100) >> 8
  show->Stop();
}

namespace {

// A photo-like picture: smooth colour ramps with a gentle wave, as pixels and as a JPEG.
struct Photo {
  int w, h;
  std::vector<std::uint32_t> pixels;
  TJPEGImage jpeg;
  Photo(int W, int H) : w(W), h(H), pixels(static_cast<std::size_t>(W) * H) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned r = static_cast<unsigned>(x * 255 / w);
        const unsigned g = static_cast<unsigned>(y * 255 / h);
        // Fine texture too: a scaling that picks pixels instead of averaging them misses it.
        const unsigned b = static_cast<unsigned>(70 + 40 * std::sin(x / 97.0) * std::cos(y / 131.0)) +
                           static_cast<unsigned>((x * 7 + y * 3) % 128);
        pixels[static_cast<std::size_t>(y) * w + x] = (r << 16) | (g << 8) | b;
      }
    jpeg.LoadFromBytes(EncodeJpeg(pixels.data(), w, h, 92));
  }
};

// The full-size decoded picture averaged down by whole blocks: the reference scaling.
std::vector<std::uint32_t> BlockAverage(const Photo& p, int w, int h) {
  int dw = 0, dh = 0;
  std::vector<std::uint32_t> full;
  const std::vector<std::uint8_t> bytes = const_cast<TJPEGImage&>(p.jpeg).SaveToBytes();
  DecodeJpeg(bytes.data(), bytes.size(), dw, dh, full);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
  const int bx = dw / w, by = dh / h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned sum[3] = {0, 0, 0};
      for (int j = 0; j < by; ++j)
        for (int i = 0; i < bx; ++i) {
          const std::uint32_t v = full[static_cast<std::size_t>(y * by + j) * dw + x * bx + i];
          for (int c = 0; c < 3; ++c) sum[c] += (v >> (8 * c)) & 0xFF;
        }
      std::uint32_t v = 0;
      for (int c = 0; c < 3; ++c) v |= (sum[c] / (bx * by)) << (8 * c);
      out[static_cast<std::size_t>(y) * w + x] = v;
    }
  return out;
}

double MeanAbsoluteError(TBitmap& shown, const std::vector<std::uint32_t>& reference) {
  double total = 0;
  for (int y = 0; y < shown.Height(); ++y) {
    const std::uint32_t* row = shown.ScanLine(y);
    for (int x = 0; x < shown.Width(); ++x) {
      const std::uint32_t a = row[x], b = reference[static_cast<std::size_t>(y) * shown.Width() + x];
      for (int c = 0; c < 3; ++c) total += std::abs(static_cast<int>((a >> (8 * c)) & 0xFF) - static_cast<int>((b >> (8 * c)) & 0xFF));
    }
  }
  return total / (3.0 * shown.Width() * shown.Height());
}

// A picture show whose tile drawing can be called directly.
class TileShow : public TSlideShow {
public:
  using TSlideShow::TSlideShow;
  using TSlideShow::TileDraw;
};

// A 16 x 8 tile: red on its left half, blue on its right half, a lime top-left pixel.
TBitmap Tile() {
  TBitmap b = Filled(16, 8, clRed);
  b.Canvas().Brush().SetColor(clBlue);
  b.Canvas().FillRect(Rect(8, 0, 16, 8));
  b.Canvas().SetPixel(0, 0, clLime);
  return b;
}

// The colour the tile pattern counted from (ox, oy) has at (x, y).
TColor TileColour(int x, int y, int ox, int oy) {
  const int tx = (x - ox) % 16, ty = (y - oy) % 8;
  if (tx == 0 && ty == 0) return clLime;
  return tx < 8 ? clRed : clBlue;
}

}  // namespace

TEST_F(SlideShowTest, ALargePictureInAStretchedShowIsKeptAtTheSizeItIsDrawnAt) {
  show->SetCenter(true);
  show->SetProportional(true);
  show->SetStretch(true);
  ShowFirst(clBlack, 120, 80);
  const Photo photo(2400, 1600);
  // Decoded at 1/8 (300 x 200 still covers 120 x 80), then scaled once.
  EXPECT_EQ(photo.jpeg.DecodeCovering(120, 80).Width(), 300);
  show->Picture().SetGraphic(&photo.jpeg);
  int frames = 0;
  show->OnAfterNewFrame = [&](TObject*, TBitmap& picture, TBitmap& screen) {
    ++frames;
    EXPECT_EQ(picture.Width(), 120);
    EXPECT_EQ(screen.Height(), 80);
  };
  show->Execute();
  while (timers.Running()) timers.Tick();
  // The fade's own number of frames: Step 4 from 0 to 100, and it went on from the last picture.
  EXPECT_EQ(frames, 25);
  EXPECT_EQ(progress.size(), 25u);
  EXPECT_EQ(show->PictureRect(), Rect(0, 5, 120, 85));
  TBitmap& screen = const_cast<TBitmap&>(show->ScreenBitmap());
  ASSERT_EQ(screen.Width(), 120);
  ASSERT_EQ(screen.Height(), 80);
  EXPECT_LT(MeanAbsoluteError(screen, BlockAverage(photo, 120, 80)), 3.0);
}

TEST_F(SlideShowTest, WithoutStretchOrForASmallPictureTheBitmapsKeepThePicturesSize) {
  struct Case {
    bool stretch;
    int w, h;
  };
  show->SetProportional(true);
  show->SetCenter(true);
  for (const Case& c : {Case{false, 480, 320}, Case{true, 60, 40}}) {
    show->SetStretch(c.stretch);
    const Photo photo(c.w, c.h);
    show->Picture().SetGraphic(&photo.jpeg);
    show->Execute();
    while (timers.Running()) timers.Tick();
    EXPECT_EQ(show->ScreenBitmap().Width(), c.w) << c.stretch;
    EXPECT_EQ(show->ScreenBitmap().Height(), c.h) << c.stretch;
  }
}

TEST(SlideShowTiles, TilesAreCountedFromTheRectangleAndStayInsideIt) {
  TForm form(nullptr);
  auto* show = new TileShow(&form);
  TBitmap tile = Tile();
  TBitmap target = Filled(80, 60, clWhite);
  const TRect r = Rect(10, 5, 51, 42);  // not a whole number of tiles
  show->TileDraw(target.Canvas(), r, tile);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) {
      const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
      ASSERT_EQ(target.Canvas().Pixel(x, y), inside ? TileColour(x, y, r.Left, r.Top) : clWhite) << x << "," << y;
    }

  // With clipping already on the canvas only its part is drawn, and the tiles still line up
  // with the rectangle's corner, not with the clip box.
  TBitmap clipped = Filled(80, 60, clWhite);
  clipped.Canvas().SetClipRect(Rect(23, 13, 70, 30));
  show->TileDraw(clipped.Canvas(), r, tile);
  clipped.Canvas().SetClipRect(TRect{});
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) {
      const bool inside = x >= 23 && x < r.Right && y >= 13 && y < 30;
      ASSERT_EQ(clipped.Canvas().Pixel(x, y), inside ? TileColour(x, y, r.Left, r.Top) : clWhite) << x << "," << y;
    }
}

TEST_F(SlideShowTest, ATiledBackgroundFillsTheControlFromItsCorner) {
  TBitmap tile = Tile();
  show->BgPicture().SetGraphic(&tile);
  show->SetBgMode(bmTiled);
  Application->ProcessMessages();
  TBitmap shot;
  GrabControl(show, shot);
  for (const TPoint p : {TPoint{0, 0}, TPoint{5, 3}, TPoint{12, 7}, TPoint{16, 8}, TPoint{119, 89}, TPoint{113, 81}})
    EXPECT_EQ(shot.Canvas().Pixel(p.X, p.Y), TileColour(p.X, p.Y, 0, 0)) << p.X << "," << p.Y;
}

TEST_F(SlideShowTest, AutoSizeTakesThePictureAndTheFrameWhereTheAlignmentAllows) {
  show->SetFrameWidth(3);
  SetNew(clRed, 60, 45);
  EXPECT_EQ(show->Width(), 120);  // off: the size stays
  show->SetAutoSize(true);
  EXPECT_EQ(show->Width(), 66);
  EXPECT_EQ(show->Height(), 51);
  // A new picture and a new frame width resize it again.
  SetNew(clRed, 40, 20);
  EXPECT_EQ(show->Width(), 46);
  EXPECT_EQ(show->Height(), 26);
  show->SetFrameWidth(1);
  EXPECT_EQ(show->Width(), 42);
  EXPECT_EQ(show->Height(), 22);
  // The transition fills the control: the picture in the middle, the frame around it.
  show->SetStyle(119);
  show->Execute();
  while (timers.Running()) timers.Tick();
  show->Invalidate();
  Application->ProcessMessages();
  TBitmap shot;
  GrabControl(show, shot);
  EXPECT_EQ(shot.Width(), 42);
  EXPECT_EQ(shot.Canvas().Pixel(1, 1), clRed);
  EXPECT_EQ(shot.Canvas().Pixel(40, 20), clRed);
  // The frame has the active border's colour unless set otherwise.
  EXPECT_EQ(show->FrameColor(), clActiveBorder);
  EXPECT_EQ(static_cast<std::uint32_t>(shot.Canvas().Pixel(0, 0)), ColorToRGB(clActiveBorder));
  EXPECT_EQ(static_cast<std::uint32_t>(shot.Canvas().Pixel(41, 21)), ColorToRGB(clActiveBorder));

  // Aligned to the top, only the height follows; filling the parent, nothing does.
  show->SetAlign(alTop);
  SetNew(clRed, 30, 30);
  EXPECT_EQ(show->Height(), 32);
  EXPECT_EQ(show->Width(), form.ClientWidth());
  show->SetAlign(alClient);
  SetNew(clRed, 10, 10);
  EXPECT_EQ(show->Width(), form.ClientWidth());
  EXPECT_EQ(show->Height(), form.ClientHeight());
}

TEST_F(SlideShowTest, MouseEnterAndLeaveReachTheirEvents) {
  std::vector<std::string> seen;
  show->OnMouseEnter = [&](TObject* s) { seen.push_back(s == show ? "enter" : "?"); };
  show->OnMouseLeave = [&](TObject* s) { seen.push_back(s == show ? "leave" : "?"); };
  show->Perform(CM_MOUSEENTER, 0, 0);
  show->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"enter", "leave"}));
}

namespace {

// Where the pixels of a frame of the midway progress come from, by style.
enum class Midway {
  Both,     // some from the old picture, some from the new one, nothing else
  NewOnly,  // the new picture magnified over the whole frame (the "expand in", "build up" and
            // "appear and contract" styles: a strip of the new picture stretched over the screen)
  Blended,  // mixed colours (fade, pixelate, channel mix; the unroll styles shade their strip)
};

Midway MidwayOf(int style) {
  switch (style) {
    case 7: case 8: case 9: case 16: case 17: case 24: case 25: case 26: case 33: case 34:
    case 47: case 48: case 49: case 50: case 51:
      return Midway::NewOnly;
    case 14: case 15: case 31: case 32: case 119: case 168: case 172:
      return Midway::Blended;
    default:
      return Midway::Both;
  }
}

// Pixels naming their place and picture: bit 23 for the new picture, x in bits 11..22, y in 0..10.
std::uint32_t Code(bool isNew, int x, int y) {
  return (isNew ? 0x800000u : 0u) | (static_cast<std::uint32_t>(x) << 11) | static_cast<std::uint32_t>(y);
}

TBitmap Coded(int w, int h, bool isNew) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.ScanLine(y)[x] = 0xFF000000u | Code(isNew, x, y);
  return b;
}

struct Origins {
  int old = 0, neu = 0, other = 0;
};

Origins OriginsOf(const TBitmap& screen, std::uint32_t oldColour, std::uint32_t newColour, bool coded) {
  TBitmap& s = const_cast<TBitmap&>(screen);
  Origins o;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      const std::uint32_t p = s.ScanLine(y)[x] & 0xFFFFFFu;
      if (coded) {
        const int sx = static_cast<int>((p >> 11) & 0xFFF), sy = static_cast<int>(p & 0x7FF);
        if (sx >= s.Width() || sy >= s.Height()) ++o.other;
        else if (p & 0x800000u) ++o.neu;
        else ++o.old;
      } else {
        if (p == oldColour) ++o.old;
        else if (p == newColour) ++o.neu;
        else ++o.other;
      }
    }
  return o;
}

bool SameAs(const TBitmap& screen, TBitmap& picture) {
  TBitmap& s = const_cast<TBitmap&>(screen);
  if (s.Width() != picture.Width() || s.Height() != picture.Height()) return false;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if ((s.ScanLine(y)[x] ^ picture.ScanLine(y)[x]) & 0xFFFFFFu) return false;
  return true;
}

}  // namespace

// Every style through the control: at progress 0 the old picture, at 100 the new one, midway
// pixels of both (or what the style's kind draws instead). A style that drew nothing midway
// would leave the old picture and fail.
TEST_F(SlideShowTest, EveryStyleGoesFromTheOldPictureToTheNewOne) {
  constexpr int w = 64, h = 48;
  show->SetManual(true);
  for (int style = 1; style <= 176; ++style) {
    SCOPED_TRACE(::testing::Message() << "style " << style << " " << EffectName(style));
    const Midway kind = MidwayOf(style);
    // The blended kinds are seen on plain black and white; the others on pictures whose pixels
    // name their origin.
    const bool coded = kind != Midway::Blended;
    TBitmap oldPicture = coded ? Coded(w, h, false) : Filled(w, h, clBlack);
    TBitmap newPicture = coded ? Coded(w, h, true) : Filled(w, h, clWhite);
    const std::uint32_t oldColour = oldPicture.ScanLine(0)[0] & 0xFFFFFFu;
    const std::uint32_t newColour = newPicture.ScanLine(0)[0] & 0xFFFFFFu;
    // The old picture on screen: one transition run to its end.
    show->Picture().SetGraphic(&oldPicture);
    show->Execute();
    show->SetProgress(100);
    show->Stop();
    show->SetStyle(style);
    show->Picture().SetGraphic(&newPicture);
    show->Execute();
    ASSERT_TRUE(show->Busy());
    EXPECT_TRUE(SameAs(show->ScreenBitmap(), oldPicture)) << "at 0";
    show->SetProgress(50);
    const Origins o = OriginsOf(show->ScreenBitmap(), oldColour, newColour, coded);
    switch (kind) {
      case Midway::Both:
        EXPECT_GT(o.old, 0);
        EXPECT_GT(o.neu, 0);
        EXPECT_EQ(o.other, 0);
        break;
      case Midway::NewOnly: EXPECT_EQ(o.neu, w * h); break;
      case Midway::Blended: EXPECT_GT(o.other, 0); break;
    }
    show->SetProgress(100);
    EXPECT_TRUE(SameAs(show->ScreenBitmap(), newPicture)) << "at 100";
    show->Stop();
  }
}
