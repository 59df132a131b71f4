// A camera whose source is the web camera: built with the device type, started by Play, its
// frames reaching the camera's views, stopped by Stop and released when the type changes.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "media/camera/vs_camera.h"
#include "media/local/vs_webcam_camera.h"
#include "tests/support/fake_cameras.h"
#include "tests/support/pump.h"

namespace {

class ColourLog : public TVsSourceView {
public:
  void ReceiveFrame(const TVsMCustomBitmap& Frame) override {
    std::lock_guard<std::mutex> guard(lock);
    last = Frame.Pixel(Frame.Width() / 2, Frame.Height() / 2) & 0xFFFFFF;
    ++count;
  }
  void SourceStarting() override { ++starts; }
  void SourceStopped() override {}
  void ClearPicture() override { ++clears; }
  void SourceFreed(TVsVideoSource*) override {}
  std::size_t Count() {
    std::lock_guard<std::mutex> guard(lock);
    return count;
  }
  std::uint32_t Last() {
    std::lock_guard<std::mutex> guard(lock);
    return last;
  }
  std::mutex lock;
  std::size_t count = 0;
  std::uint32_t last = 0;
  int starts = 0, clears = 0;
};

struct WebCamCameraFixture {
  FakeCameraScope fake;
  TVsCamera camera{nullptr};
  ColourLog log;
  explicit WebCamCameraFixture(std::vector<TFakeVideoControl> Controls = {}) {
    TFakeVideoDeviceSpec spec;
    spec.Controls = std::move(Controls);
    spec.Modes = {{video_format::RGB24, 640, 480, {{1, 30}}}, {video_format::RGB24, 320, 240, {{1, 30}}}};
    spec.R = 0, spec.G = 255, spec.B = 0;
    spec.FramePeriodMs = 20;
    fake.backend->AddDevice(0, spec);
    RegisterWebCamSource();
    camera.AddView(&log);
  }
  ~WebCamCameraFixture() {
    camera.Stop();
    camera.SetDeviceType(vsdtIPCamera);
    camera.RemoveView(&log);
    TVsCamera::SetWebCamMaker(nullptr);
  }
};

}  // namespace

TEST(WebCamCamera, PlayShowsTheDevicesFramesAndStopEndsThem) {
  WebCamCameraFixture f;
  int streams = 0, ends = 0;
  f.camera.OnStartVideoStream = [&](TObject*) { ++streams; };
  f.camera.OnEndVideoStream = [&](TObject*, int) { ++ends; };
  f.camera.SetDeviceType(vsdtWebCamera);
  ASSERT_NE(f.camera.WebCam(), nullptr);
  EXPECT_EQ(f.fake.backend->Stats(0).openNow, 1);  // no device chosen: the first one
  EXPECT_FALSE(f.camera.IsPlaying());

  f.camera.Play();
  EXPECT_TRUE(f.camera.IsPlaying());
  ASSERT_TRUE(PumpUntil([&] { return f.log.Count() >= 3; }, 5000));
  EXPECT_EQ(f.log.Last(), 0x00FF00u);
  EXPECT_GE(f.log.starts, 1);
  EXPECT_TRUE(PumpUntil([&] { return streams >= 1; }, 2000));

  f.camera.Stop();
  EXPECT_FALSE(f.camera.IsPlaying());
  EXPECT_TRUE(PumpUntil([&] { return ends >= 1; }, 2000));
  PumpFor(100);  // a frame taken as the stop came may still land; then a window in which none may
  const std::size_t after = f.log.Count();
  PumpFor(150);
  EXPECT_EQ(f.log.Count(), after);  // nothing after the stop

  f.camera.Play();  // and again
  ASSERT_TRUE(PumpUntil([&] { return f.log.Count() > after; }, 5000));
}

TEST(WebCamCamera, ResolutionAndRateGoToTheDeviceAndAnotherTypeReleasesIt) {
  WebCamCameraFixture f;
  f.camera.SetDeviceType(vsdtWebCamera);
  f.camera.Play();
  ASSERT_TRUE(PumpUntil([&] { return f.log.Count() >= 1; }, 5000));
  // The web camera takes the resolution: the device switches to the mode that fits.
  f.camera.SetVideoResolution(vs320_240);
  EXPECT_EQ(f.camera.VideoResolution(), vs320_240);
  EXPECT_TRUE(PumpUntil([&] { return f.fake.backend->Stats(0).width == 320; }, 2000));
  f.camera.SetVideoResolution(vs640_480);
  EXPECT_EQ(f.camera.VideoResolution(), vs640_480);
  EXPECT_TRUE(PumpUntil([&] { return f.fake.backend->Stats(0).width == 640; }, 2000));
  f.camera.SetFramePerSec(15);
  EXPECT_DOUBLE_EQ(f.camera.FramePerSec(), 15);

  f.camera.SetDeviceType(vsdtHTTP);
  EXPECT_EQ(f.camera.WebCam(), nullptr);
  EXPECT_EQ(f.fake.backend->Stats(0).openNow, 0);
  EXPECT_FALSE(f.camera.IsPlaying());
}

TEST(WebCamCamera, WithoutADeviceOrWithoutTheMakerPlayClearsTheViews) {
  {
    WebCamCameraFixture f;
    f.camera.SetWebCamDeviceIndex(5);  // no such device
    f.camera.SetDeviceType(vsdtWebCamera);
    const int clears = f.log.clears;
    f.camera.Play();
    EXPECT_TRUE(PumpUntil([&] { return f.log.clears > clears; }));
    PumpFor(100);  // a window in which no picture may come
    EXPECT_EQ(f.log.Count(), 0u);
    EXPECT_FALSE(f.camera.IsPlaying());
  }
  {
    FakeCameraScope fake;
    TVsCamera camera{nullptr};
    camera.SetDeviceType(vsdtWebCamera);
    EXPECT_EQ(camera.WebCam(), nullptr);
    camera.Play();
    EXPECT_FALSE(camera.IsPlaying());
  }
}

TEST(WebCamCamera, MovesStepThePanAndTiltControls) {
  WebCamCameraFixture f({{TVideoControl::Pan, -180, 180, 10, 0, 0, false, false},
                         {TVideoControl::Tilt, -90, 90, 5, 0, 0, false, false}});
  f.camera.SetDeviceType(vsdtWebCamera);
  ASSERT_NE(f.camera.WebCam(), nullptr);
  auto pan = [&] { return f.fake.backend->ControlValue(0, TVideoControl::Pan); };
  auto tilt = [&] { return f.fake.backend->ControlValue(0, TVideoControl::Tilt); };
  EXPECT_FALSE(f.camera.CanMove(3));  // not playing
  f.camera.Play();
  EXPECT_TRUE(f.camera.CanMove(0));
  EXPECT_TRUE(f.camera.CanMove(3));

  // A held direction repeats its step until the stop.
  ASSERT_TRUE(f.camera.MoveLeft());
  EXPECT_EQ(pan(), -10);
  EXPECT_TRUE(f.camera.RepeatActive());
  ASSERT_TRUE(PumpUntil([&] { return pan() <= -30; }, 5000));
  EXPECT_FALSE(f.camera.StopLeft());  // a web camera's stop reports nothing
  EXPECT_FALSE(f.camera.RepeatActive());
  const int held = pan();
  PumpFor(300);  // a window in which the released move may step no more
  EXPECT_EQ(pan(), held);

  // Up and right held together step as the diagonal.
  ASSERT_TRUE(f.camera.MoveUp());
  ASSERT_TRUE(f.camera.MoveRight());
  EXPECT_EQ(tilt(), 5);
  EXPECT_EQ(pan(), held + 10);
  f.camera.RepeatMove();
  EXPECT_EQ(tilt(), 10);
  EXPECT_EQ(pan(), held + 20);
  f.camera.StopUp();
  EXPECT_FALSE(f.camera.RepeatActive());

  // Home returns both controls to their defaults and starts no repeat.
  ASSERT_TRUE(f.camera.MoveHome());
  EXPECT_EQ(pan(), 0);
  EXPECT_EQ(tilt(), 0);
  EXPECT_FALSE(f.camera.RepeatActive());
}

TEST(WebCamCamera, AWebCameraWithoutPanOrTiltDoesNotMove) {
  WebCamCameraFixture f;
  f.camera.SetDeviceType(vsdtWebCamera);
  f.camera.Play();
  EXPECT_EQ(f.camera.GetCapabilities() & 0x0800, 0);
  EXPECT_FALSE(f.camera.CanMove(0));
  EXPECT_FALSE(f.camera.MoveLeft());
  EXPECT_FALSE(f.camera.MoveHome());
  EXPECT_FALSE(f.camera.RepeatActive());
  // The refused step left nothing held: no stop has anything to end.
  EXPECT_FALSE(f.camera.StopLeft());
}
