#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "media/local/vs_local_sources.h"
#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "tests/support/pump.h"

namespace {

// A screen of two 64 x 32 monitors side by side; pixel (x, y) has blue = x, green = y, red 77.
class FakeScreen : public TVsScreenAccess {
public:
  bool haveWindow = false;
  TRect window{10, 5, 30, 25};
  std::atomic<int> grabs{0};
  TRect lastArea{};
  int lastW = 0, lastH = 0;
  TRect DesktopRect() override { return {0, 0, 128, 32}; }
  std::vector<TScreenMonitor> Monitors() override { return {{0, {0, 0, 64, 32}}, {1, {64, 0, 128, 32}}}; }
  bool MainWindowRect(TRect& R) override {
    if (haveWindow) R = window;
    return haveWindow;
  }
  bool Grab(const TRect& Area, int W, int H, std::uint32_t* Into) override {
    lastArea = Area;
    lastW = W;
    lastH = H;
    ++grabs;
    const std::size_t stride = static_cast<std::size_t>(W) * 4;
    auto* bits = reinterpret_cast<std::uint8_t*>(Into);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        std::uint8_t* p = bits + stride * y + x * 4;
        p[0] = static_cast<std::uint8_t>(Area.Left + x);
        p[1] = static_cast<std::uint8_t>(Area.Top + y);
        p[2] = 77;
        p[3] = 255;
      }
    return true;
  }
};

// A camera whose pushed frames are counted (its views are not needed here).
struct CountingCamera {
  std::unique_ptr<TVsCamera> camera = std::make_unique<TVsCamera>(nullptr);
  std::atomic<int> frames{0};
  std::mutex lock;
  TVsMBitmap last;
  CountingCamera() {
    camera->SetFrameInfoHandler(nullptr);
  }
};

TEST(LocalSources, IntervalFromTheFrameRate) {
  TVsUserVideoPlayer source(true, nullptr);
  struct Case {
    double fps;
    int interval;
  };
  for (const Case& c : std::vector<Case>{{25, 40}, {16, 62}, {3000, 1}, {1, 1000}, {0.5, 2000}, {24, 42}}) {
    source.SetFramePerSec(c.fps);
    EXPECT_EQ(source.Interval(), c.interval) << c.fps;
  }
  source.SetZoomPercent(0);
  source.SetZoomPercent(10001);
  EXPECT_EQ(source.ZoomPercent(), 100);
  source.SetZoomPercent(10000);
  EXPECT_EQ(source.ZoomPercent(), 10000);
}

TEST(LocalSources, ZoomedSizes) {
  struct Case {
    int w, h, zoom, outW, outH;
  };
  for (const Case& c : std::vector<Case>{{1366, 768, 50, 683, 384},
                                         {1366, 768, 200, 2732, 1536},
                                         {1366, 768, 100, 1366, 768},
                                         {5, 3, 50, 2, 2},  // 2.5 and 1.5: ties to even
                                         {7, 7, 1, 0, 0}}) {
    int w = 0, h = 0;
    TVsDesktop::ZoomedSize(c.w, c.h, c.zoom, w, h);
    EXPECT_EQ(w, c.outW) << c.w << "x" << c.h << " at " << c.zoom;
    EXPECT_EQ(h, c.outH) << c.w << "x" << c.h << " at " << c.zoom;
  }
}

TEST(LocalSources, DesktopSourcesAndAreas) {
  FakeScreen screen;
  TVsDesktop desktop(true, nullptr, &screen);
  desktop.BuildSourceList();
  EXPECT_EQ(desktop.SourceNames(), (std::vector<std::string>{"Desktop 128x32", "Monitor 0 64x32", "Monitor 1 64x32"}));
  EXPECT_EQ(desktop.CaptureArea(), (TRect{0, 0, 128, 32}));
  desktop.SelectSource(3);  // no such monitor
  EXPECT_EQ(desktop.SourceIndex(), 0);
  desktop.SelectSource(2);
  EXPECT_EQ(desktop.CaptureArea(), (TRect{64, 0, 128, 32}));
  desktop.SetDesktopMode(vsdmWindow);  // no main window: the whole desktop
  EXPECT_EQ(desktop.CaptureArea(), (TRect{0, 0, 128, 32}));
  screen.haveWindow = true;
  desktop.SetDesktopMode(vsdmWindow);
  EXPECT_EQ(desktop.CaptureArea(), screen.window);
  desktop.SetDesktopMode(vsdmRect);
  EXPECT_EQ(desktop.CaptureArea(), desktop.FixedRect());
  EXPECT_EQ(desktop.Brightness(), 128);
  EXPECT_EQ(desktop.Contrast(), 128);
  std::string name = "x";
  desktop.GetSourceName(-1, name);
  EXPECT_EQ(name, "");
}

class LocalSourceCameraTest : public ::testing::Test {
protected:
  FakeScreen screen;
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TVsCamera* camera = nullptr;
  std::atomic<int> frames{0};
  std::mutex lock;
  std::vector<std::pair<int, int>> sizes;
  std::vector<std::uint32_t> firstPixels;

  void SetUp() override {
    RegisterLocalSources(&screen);
    camera = new TVsCamera(form.get());
    camera->SetFrameInfoHandler([this](TObject*, const std::string&, std::int64_t) { ++frames; });
  }
  void TearDown() override {
    TVsCamera::SetLocalSourceMaker(nullptr);
    form.reset();
  }
  // The last frame the camera's draw stage holds.
  TVsMBitmap LastFrame() {
    TVsMBitmap last;
    camera->Pipeline()->Draw().CopyLastFrame(last);
    return last;
  }
};

TEST_F(LocalSourceCameraTest, DesktopFramesAtTheZoomAndStopStartOnTheSameSource) {
  camera->SetDesktopZoomPercent(50);
  camera->SetFramePerSec(50);
  camera->SetDeviceType(vsdtDesktop);
  TVsLocalSourceLink* link = camera->LocalSource();
  ASSERT_NE(link, nullptr);
  EXPECT_FALSE(camera->IsPlaying());
  PumpFor(100);  // a window in which the source, idle until started, may grab nothing
  EXPECT_EQ(screen.grabs.load(), 0);
  camera->Play();
  EXPECT_TRUE(camera->IsPlaying());
  ASSERT_TRUE(PumpUntil([&] { return frames >= 3; }, 5000));
  EXPECT_EQ(screen.lastW, 64);
  EXPECT_EQ(screen.lastH, 16);
  ASSERT_TRUE(PumpUntil([&] { return LastFrame().Width() == 64; }, 3000));
  const TVsMBitmap shot = LastFrame();
  EXPECT_EQ(shot.Height(), 16);
  EXPECT_EQ(shot.Pixel(5, 3), 0xFF4D0305u);  // blue 5, green 3, red 77

  camera->Stop();
  EXPECT_FALSE(camera->IsPlaying());
  PumpFor(100);  // a frame grabbed as the stop came may still land; then a window in which none may
  const int stopped = frames;
  PumpFor(150);
  EXPECT_EQ(frames.load(), stopped);
  camera->SetFramePerSec(25);  // a rate change keeps the loop
  camera->Play();
  EXPECT_EQ(camera->LocalSource(), link);
  EXPECT_TRUE(PumpUntil([&] { return frames >= stopped + 3; }, 5000));
  EXPECT_TRUE(camera->IsPlaying());
}

TEST_F(LocalSourceCameraTest, TheFrameDataHandlerIsSwappedAndTheCameraFreedWhileFramesRun) {
  // The source's thread calls the handler after every frame while this thread sets it again and
  // again and at last frees the camera mid-stream.
  auto other = std::make_shared<std::atomic<int>>(0);
  const auto countOther = [other](TObject*, const std::string&, std::int64_t) { ++*other; };
  camera->SetFramePerSec(1000);
  camera->SetDeviceType(vsdtDesktop);
  camera->Play();
  ASSERT_TRUE(PumpUntil([&] { return frames >= 3; }, 5000));
  for (int i = 0; i < 200; ++i) {
    camera->SetFrameInfoHandler(countOther);
    camera->SetFrameInfoHandler([this](TObject*, const std::string&, std::int64_t) { ++frames; });
  }
  camera->SetFrameInfoHandler(countOther);
  const int before = *other;
  EXPECT_TRUE(PumpUntil([&] { return *other >= before + 3; }, 5000));
  delete camera;  // ends the source's thread
  camera = nullptr;
  const int after = *other;
  PumpFor(50);  // a window in which a frame of a freed camera would still be reported
  EXPECT_EQ(other->load(), after);
}

TEST_F(LocalSourceCameraTest, UserFramesOfTheResolutionSizeEachInterval) {
  // What the source thread's handlers write lives as long as the handlers do (the thread may
  // run on until the camera is freed after the test body).
  struct Seen {
    std::atomic<int> asked{0};
    std::mutex lock;
    std::pair<int, int> askedSize{0, 0};
    std::vector<std::uint32_t> waits;
  };
  auto seen = std::make_shared<Seen>();
  camera->OnNewImage = [seen](TObject*, TVsMBitmap& Img) {
    {
      std::lock_guard<std::mutex> g(seen->lock);
      seen->askedSize = {Img.Width(), Img.Height()};
    }
    Img.Fill(0x40);
    ++seen->asked;
  };
  camera->SetVideoResolution(vs320_240);
  camera->SetFramePerSec(25);
  camera->SetDeviceType(vsdtUserData);
  auto* adapter = dynamic_cast<TVsLocalSourceAdapter*>(camera->LocalSource());
  ASSERT_NE(adapter, nullptr);
  adapter->Source().SetOnWait([seen](std::uint32_t W) {
    std::lock_guard<std::mutex> g(seen->lock);
    seen->waits.push_back(W);
  });
  camera->Play();
  // The frame is cheap: most of an interval is waited. A loaded machine may hold the thread back
  // for many turns in a row, so the test waits for one turn that came in time.
  const auto longestWait = [&] {
    std::lock_guard<std::mutex> g(seen->lock);
    return seen->waits.size() < 2 ? 0u : *std::max_element(seen->waits.begin() + 1, seen->waits.end());
  };
  ASSERT_TRUE(PumpUntil([&] { return seen->asked >= 5; }, 5000));
  EXPECT_TRUE(PumpUntil([&] { return longestWait() >= 20u; }, 10000)) << longestWait();
  EXPECT_GE(frames.load(), 4);
  std::vector<std::uint32_t> waits;
  {
    std::lock_guard<std::mutex> g(seen->lock);
    EXPECT_EQ(seen->askedSize, (std::pair<int, int>{320, 240}));
    waits = seen->waits;
  }
  ASSERT_GE(waits.size(), 3u);
  for (std::size_t i = 1; i < waits.size(); ++i) EXPECT_LE(waits[i], 40u) << i;
}

TEST_F(LocalSourceCameraTest, UserSourceWithoutHandlerMakesNoFrames) {
  camera->SetFramePerSec(100);
  camera->SetDeviceType(vsdtUserData);
  camera->Play();
  PumpFor(200);  // a window in which a source without a handler may make nothing
  EXPECT_EQ(frames.load(), 0);
  EXPECT_TRUE(camera->IsPlaying());
  camera->SetDeviceType(vsdtHTTP);
  EXPECT_EQ(camera->LocalSource(), nullptr);
}

// The platform's own screen: the offscreen screen composes its windows, so a shown form of a
// known colour is what the grab finds at its place.
TEST(LocalSources, PlatformGrabSeesAShownWindow) {
  TForm form(nullptr);
  form.SetBounds(40, 30, 120, 90);
  form.SetColor(static_cast<TColor>(0x2080E0));  // red E0, green 80, blue 20
  form.Show();
  const TRect area{60, 60, 100, 90};
  std::vector<std::uint32_t> pixels(40 * 30);
  ASSERT_TRUE(PumpUntil(
      [&] { return GrabScreenRect(area, 40, 30, pixels.data()) && pixels[15 * 40 + 20] == 0xFFE08020u; }, 3000));
  // Halved with smoothing: the same colour inside.
  ASSERT_TRUE(GrabScreenRect(area, 20, 15, pixels.data()));
  EXPECT_EQ(pixels[7 * 20 + 10], 0xFFE08020u);
  EXPECT_FALSE(GrabScreenRect({0, 0, 0, 10}, 10, 10, pixels.data()));
  // A camera frame takes the grabbed picture over as it is.
  TVsMBitmap frame(5, 5);
  ASSERT_TRUE(PlatformScreenAccess().GrabFrame(area, 40, 30, frame));
  EXPECT_EQ(frame.Width(), 40);
  EXPECT_EQ(frame.Height(), 30);
  EXPECT_EQ(frame.Pixel(20, 15), 0xFFE08020u);
  EXPECT_EQ(GrabScreenPixels({0, 0, 0, 10}, 10, 10), nullptr);
  EXPECT_FALSE(PlatformScreenAccess().GrabFrame({0, 0, 0, 10}, 10, 10, frame));
  EXPECT_FALSE(ScreenMonitors().empty());
  EXPECT_GT(VirtualDesktopRect().Right, 0);
}

}  // namespace

namespace {

// The time a frame took comes off the next wait; a frame longer than the interval waits 1 ms.
TEST_F(LocalSourceCameraTest, SlowFramesShortenTheNextWait) {
  for (int frameMs : {15, 60}) {
    std::mutex m;
    std::vector<long long> took;      // each frame's time in the handler
    std::vector<std::uint32_t> waits;  // the wait after each frame
    camera->OnNewImage = [&](TObject*, TVsMBitmap&) {
      const auto start = std::chrono::steady_clock::now();
      BusyFor(frameMs);  // a slow frame
      std::lock_guard<std::mutex> g(m);
      took.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                         .count());
    };
    camera->SetFramePerSec(25);
    camera->SetDeviceType(vsdtUserData);
    auto* adapter = dynamic_cast<TVsLocalSourceAdapter*>(camera->LocalSource());
    ASSERT_NE(adapter, nullptr);
    adapter->Source().SetOnWait([&](std::uint32_t W) {
      std::lock_guard<std::mutex> g(m);
      if (waits.size() < took.size()) waits.push_back(W);
    });
    camera->Play();
    ASSERT_TRUE(PumpUntil(
        [&] {
          std::lock_guard<std::mutex> g(m);
          return waits.size() >= 4;
        },
        5000));
    camera->SetDeviceType(vsdtHTTP);  // ends the source
    std::lock_guard<std::mutex> g(m);
    for (std::size_t i = 0; i < waits.size(); ++i) {
      const long long expected = std::max(1LL, 40 - took[i]);
      EXPECT_LE(waits[i], expected + 1) << frameMs << " ms frames, wait " << i;
      EXPECT_GE(waits[i], std::max(1LL, expected - 8)) << frameMs << " ms frames, wait " << i;
    }
  }
}

}  // namespace
