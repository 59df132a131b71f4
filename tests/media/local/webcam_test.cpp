/*
 * Drives a web camera object over fake video devices, from listing and opening a device to
 * capture, mode and rate changes, property access and pan and tilt steps. The fixture ties three
 * objects together: the fake backend, the camera that frames are pushed to, and the web camera
 * under test. Devices have to be added to the backend before Make, because Make lists them, and
 * OpenDevice then takes an index into that list. Results are read from both ends, the web camera's
 * own state and the backend's counters of opens, formats set and streams started.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "media/camera/vs_camera.h"
#include "media/codec/vs_yuv_to_rgb.h"
#include "media/core/vs_errors.h"
#include "media/local/vs_webcam.h"
#include "platform/graphics/jpeg.h"
#include "tests/support/fake_cameras.h"
#include "tests/support/pump.h"

namespace {

// The two 640x480 modes have different formats and the 320x240 one comes last in the spec, so a
// mode's index in the device's list differs from its place here: index 1 is 320x240 YUY2 and index
// 2 is MJPEG.
TFakeVideoDeviceSpec ThreeModes() {
  TFakeVideoDeviceSpec spec;
  spec.Card = "Desk Cam";
  // Listed format by format: 640x480 YUY2, 320x240 YUY2, 640x480 MJPEG.
  spec.Modes = {{video_format::YUYV, 640, 480, {{1, 30}}},
                {video_format::MJPEG, 640, 480, {{1, 30}}},
                {video_format::YUYV, 320, 240, {{1, 30}}}};
  return spec;
}

// A web camera over the fake devices, with a camera to push its frames to.
struct WebCamFixture {
  // Members are destroyed in reverse order, so the fake devices outlive both the camera and the
  // web camera that use them.
  FakeCameraScope fake;
  std::unique_ptr<TVsCamera> camera = std::make_unique<TVsCamera>(nullptr);
  std::unique_ptr<TVsWebCam> cam;
  // The resolution is set while no device is open, so it takes effect as the mode choice of the
  // later OpenDevice.
  void Make(TVsVideoResolution Resolution = vsDefault) {
    cam = std::make_unique<TVsWebCam>(true);
    // A plain pointer: the fixture keeps ownership of the camera, which has to live as long as the
    // web camera may push frames.
    cam->Camera = camera.get();
    cam->SetVideoResolution(Resolution);
    cam->EnumerateDevices();
  }
  ~WebCamFixture() {
    if (cam) {
      // Capture ends and the device closes while the camera that receives the frames still exists.
      // A test may not have called Make, or may have failed early, hence the check for null.
      cam->StopCapture();
      cam->CloseDevice();
    }
    cam.reset();
  }
  // N is compared with the running total, not with new frames: a test that wants two more passes
  // the current count plus 2. False means five seconds went by without reaching it.
  bool WaitFrames(std::uint32_t N) {
    return PumpUntil([&] { return cam->FramesDelivered() >= N; }, 5000);
  }
  std::uint32_t FramePixel(int X, int Y) {
    // Frames arrive while the test runs, so the pixel is read under the frame lock. The mask drops
    // the top byte and leaves 0xRRGGBB.
    TVsLockGuard guard(cam->FrameLock());
    return cam->Frame().Pixel(X, Y) & 0xFFFFFF;
  }
};

}  // namespace

TEST(WebCam, EnumeratesIntoTheDeviceListWithOneMonikerEach) {
  WebCamFixture f;
  f.fake.backend->AddDevice(0, ThreeModes());
  TFakeVideoDeviceSpec second;
  second.Card = "Desk Cam";  // the same name, another device
  // The device numbers are 0 and 2 on purpose: list index 1 then has to lead to device 2, which
  // shows that the path is used and not the index. With equal names, only the path tells the two
  // apart.
  f.fake.backend->AddDevice(2, second);
  f.Make();
  EXPECT_EQ(f.cam->DeviceIndex(), -1);
  ASSERT_EQ(f.cam->GetDeviceCount(), 2);
  ASSERT_EQ(f.cam->Monikers().size(), 2u);
  std::string name, path;
  f.cam->GetDeviceName(1, name);
  f.cam->GetDevicePath(1, path);
  EXPECT_EQ(name, "Desk Cam");
  EXPECT_EQ(path, f.cam->Monikers()[1]);
  EXPECT_EQ(path, "/fake-dev/video2");
  f.cam->OpenDevice(1);
  EXPECT_EQ(f.cam->DeviceIndex(), 1);
  EXPECT_EQ(f.fake.backend->Stats(2).openNow, 1);  // the device the list names
  EXPECT_EQ(f.fake.backend->Stats(0).openNow, 0);
}

TEST(WebCam, ModeChoiceTakesTheLargestModeThatFits) {
  struct Case {
    TVsVideoResolution resolution;
    int expectedIndex;
    int width;
    // How many times the device was told to change its format while opening; 0 means that the mode
    // it already had was kept.
    int formatsSet;
  } cases[] = {
      {vs640_480, 0, 640, 0},    // the first of the two 640x480 modes (YUY2), already set
      {vs1024_768, 0, 640, 0},   // largest that fits
      {vs320_240, 1, 320, 1},    // exact size
      {vs160_120, 0, 640, 0},    // nothing fits: the device keeps its format
  };
  for (const Case& c : cases) {
    // A new fixture for each case starts the backend's counters and the device's current format
    // afresh.
    WebCamFixture f;
    f.fake.backend->AddDevice(0, ThreeModes());
    f.Make(c.resolution);
    f.cam->OpenDevice(0);
    ASSERT_EQ(f.cam->DeviceIndex(), 0);
    EXPECT_EQ(f.cam->GetModeCount(), 3);
    EXPECT_EQ(f.cam->GetCurrentModeIndex(), c.expectedIndex) << c.resolution;
    EXPECT_EQ(f.fake.backend->Stats(0).width, c.width) << c.resolution;
    EXPECT_EQ(f.fake.backend->Stats(0).setFormats, c.formatsSet) << c.resolution;
    TVsCamVideoMode mode;
    ASSERT_TRUE(f.cam->GetMode(2, mode));
    EXPECT_EQ(mode.SubtypeName, "MJPEG");
    EXPECT_EQ(mode.SubtypeClass, 3);
    ASSERT_TRUE(f.cam->GetMode(0, mode));
    EXPECT_EQ(mode.SubtypeName, "YUY2");
    EXPECT_EQ(mode.BitCount, 16);
  }
}

// Changing the resolution during capture stops the stream, sets the format and starts again, so
// the backend counts two stream starts and the caller still finds the device running.
TEST(WebCam, ResolutionChangeOnARunningDeviceRestartsIt) {
  WebCamFixture f;
  f.fake.backend->AddDevice(0, ThreeModes());
  f.Make(vs640_480);
  f.cam->OpenDevice(0);
  int started = 0;
  f.cam->OnStartVideoStream = [&](TObject*) { ++started; };
  f.cam->StartCapture();
  ASSERT_TRUE(f.cam->IsRunning());
  EXPECT_EQ(started, 1);
  ASSERT_TRUE(f.WaitFrames(1));
  f.cam->SetVideoResolution(vs320_240);
  EXPECT_EQ(f.cam->VideoResolution(), vs320_240);
  EXPECT_TRUE(f.cam->IsRunning());
  EXPECT_EQ(f.fake.backend->Stats(0).width, 320);
  EXPECT_EQ(f.fake.backend->Stats(0).streamOns, 2);
  // Read after the restart, so the two further frames waited for come from the new mode.
  const std::uint32_t before = f.cam->FramesDelivered();
  ASSERT_TRUE(f.WaitFrames(before + 2));
  // Declared after the fixture, the guard is released before the fixture's destructor stops the
  // capture.
  TVsLockGuard guard(f.cam->FrameLock());
  EXPECT_EQ(f.cam->Frame().Width(), 320);
}

TEST(WebCam, ARefusedModeKeepsThePreviousOne) {
  WebCamFixture f;
  TFakeVideoDeviceSpec spec = ThreeModes();
  // Both formats in the list are refused, so any attempt to change mode fails, whichever entry it
  // aims at.
  spec.RefusedFormats = {video_format::YUYV, video_format::MJPEG};
  f.fake.backend->AddDevice(0, spec);
  f.Make();
  f.cam->OpenDevice(0);
  ASSERT_EQ(f.cam->GetCurrentModeIndex(), 0);
  // A refusal is reported by the return value here, while SetVideoResolution below shows it just
  // by leaving the old resolution in place.
  EXPECT_FALSE(f.cam->SetModeIndex(1));
  EXPECT_EQ(f.cam->GetCurrentModeIndex(), 0);
  f.cam->SetVideoResolution(vs320_240);
  EXPECT_EQ(f.cam->VideoResolution(), vsDefault);  // the camera keeps reporting the old value
  EXPECT_EQ(f.fake.backend->Stats(0).width, 640);
}

TEST(WebCam, FrameRateChangeRebuildsARunningDevice) {
  WebCamFixture f;
  f.fake.backend->AddDevice(0, ThreeModes());
  f.Make();
  f.cam->OpenDevice(0);
  EXPECT_DOUBLE_EQ(f.cam->FramePerSec(), 25.0);
  // Taken after opening, which may itself set a rate; the checks below compare with these counts
  // and not with zero.
  const int rates = f.fake.backend->Stats(0).setRates;
  const int opens = f.fake.backend->Stats(0).opens;
  // A difference this small counts as the same rate, so the device is neither told of it nor
  // reopened.
  f.cam->SetFramePerSec(25.000001);
  EXPECT_EQ(f.fake.backend->Stats(0).setRates, rates);
  EXPECT_EQ(f.fake.backend->Stats(0).opens, opens);
  f.cam->StartCapture();
  ASSERT_TRUE(f.cam->IsRunning());
  f.cam->SetFramePerSec(30);
  EXPECT_TRUE(f.cam->IsRunning());
  EXPECT_EQ(f.fake.backend->Stats(0).opens, opens + 1);  // a new graph for the same device
  // The interval is a fraction of a second: 1000/30000 is 1/30.
  EXPECT_EQ(f.fake.backend->Stats(0).interval, (TVideoFrameInterval{1000, 30000}));
  EXPECT_DOUBLE_EQ(f.cam->FramePerSec(), 30.0);
  // The grabber's frame interval and sample size follow the mode: 30 fps, 640x480 at 16 bits.
  const VIDEOINFOHEADER* vi = f.cam->Grabber().MediaType().VideoInfo();
  ASSERT_NE(vi, nullptr);
  // In units of 100 ns, 10,000,000 / 30 is 333333 with the remainder dropped.
  EXPECT_EQ(vi->AvgTimePerFrame, 333333);
  EXPECT_EQ(vi->bmiHeader.biSizeImage, 640u * 480 * 2);
}

TEST(WebCam, EverySampleFormatConvertsToItsColour) {
  // The expected value comes from the project's own conversion, so these cases check how each
  // layout's Y, U and V are found and ordered, not the colour formula itself.
  const std::uint32_t yuvColour = YuvToRgbPixel(81, 90, 240) & 0xFFFFFF;
  std::vector<std::uint32_t> red(32 * 24, 0xFFFF0000u);
  // The MJPEG case needs a real compressed picture, so a solid red one of the mode's size, 32x24,
  // is encoded here once.
  const std::vector<std::uint8_t> jpeg = EncodeJpeg(red.data(), 32, 24, 95);
  struct Case {
    std::uint32_t fourCC;
    std::uint32_t expected;
  } cases[] = {
      {video_format::YUYV, yuvColour}, {video_format::YVYU, yuvColour}, {video_format::UYVY, yuvColour},
      {video_format::NV12, yuvColour}, {video_format::I420, yuvColour}, {video_format::YV12, yuvColour},
      {video_format::BGR24, 0xFF0000}, {video_format::RGB24, 0xFF0000}, {video_format::BGR32, 0xFF0000},
      {video_format::MJPEG, 0xFF0000},
  };
  for (const Case& c : cases) {
    WebCamFixture f;
    TFakeVideoDeviceSpec spec;
    spec.Modes = {{c.fourCC, 32, 24, {{1, 30}}}};
    spec.Jpeg = jpeg;
    f.fake.backend->AddDevice(0, spec);
    f.Make();
    f.cam->OpenDevice(0);
    f.cam->StartCapture();
    ASSERT_TRUE(f.WaitFrames(2)) << FourCCText(c.fourCC);
    // The last pixel of the last row: it is right only if the planes and rows are addressed
    // correctly to the end of the sample.
    const std::uint32_t p = f.FramePixel(31, 23);
    if (c.fourCC == video_format::MJPEG) {  // lossy: near red
      EXPECT_GT((p >> 16) & 0xFF, 240u);
      EXPECT_LT((p >> 8) & 0xFF, 16u);
    } else {
      EXPECT_EQ(p, c.expected) << FourCCText(c.fourCC);
    }
    EXPECT_EQ(f.cam->SamplesDropped(), 0u) << FourCCText(c.fourCC);
  }
}

TEST(WebCam, ShortSamplesAreDroppedAndFailuresCarryTheirCodes) {
  {
    WebCamFixture f;
    TFakeVideoDeviceSpec spec;
    spec.Modes = {{video_format::NV12, 64, 48, {{1, 30}}}};
    // A full NV12 sample of 64x48 takes 64 * 48 * 3 / 2 = 4608 bytes; these have 3072, so the
    // colour plane is absent and the sample must not be converted.
    spec.ShortFrameBytes = 64 * 48;  // the luma plane only
    f.fake.backend->AddDevice(0, spec);
    f.Make();
    f.cam->OpenDevice(0);
    f.cam->StartCapture();
    ASSERT_TRUE(PumpUntil([&] { return f.cam->SamplesDropped() >= 3; }, 5000));
    EXPECT_EQ(f.cam->FramesDelivered(), 0u);
  }
  {
    WebCamFixture f;
    TFakeVideoDeviceSpec spec;
    spec.RefuseStreaming = true;
    f.fake.backend->AddDevice(0, spec);
    f.Make();
    f.cam->OpenDevice(0);
    // The device opens normally and the failure shows only at the start of streaming, so the error
    // code is checked after this call.
    f.cam->StartCapture();
    EXPECT_FALSE(f.cam->IsRunning());
    EXPECT_EQ(f.cam->LastError(), vsweRunFailed);
  }
  {
    WebCamFixture f;
    f.Make();  // no devices at all
    f.cam->OpenDevice(0);
    EXPECT_EQ(f.cam->DeviceIndex(), -1);
    int events = 0;
    f.cam->OnEndVideoStream = [&](TObject*, int) { ++events; };
    f.cam->OnStartVideoStream = [&](TObject*) { ++events; };
    f.cam->StartCapture();  // clears the views, no event
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(f.cam->IsRunning());
  }
}

TEST(WebCam, PropertiesAndPanTiltSteps) {
  WebCamFixture f;
  TFakeVideoDeviceSpec spec;
  // The numbers are minimum, maximum, step, default and current value. The first flag lets a
  // control run automatically, which is true for Hue alone.
  spec.Controls = {{TVideoControl::Pan, -180, 180, 1, 0, 179, false, false},
                   {TVideoControl::Brightness, 0, 255, 1, 128, 100, false, false},
                   {TVideoControl::Hue, -20, 20, 1, 0, 5, true, false}};
  f.fake.backend->AddDevice(0, spec);
  TFakeVideoDeviceSpec tiltOnly;
  tiltOnly.Controls = {{TVideoControl::Tilt, -90, 90, 10, 0, 40, false, false}};
  f.fake.backend->AddDevice(1, tiltOnly);
  f.Make();
  f.cam->OpenDevice(0);
  const int caps = f.cam->GetCapabilities();
  // Bit n stands for property n: 0 is pan, 7 brightness and 9 hue, which gives 1 + 128 + 512 =
  // 641.
  EXPECT_EQ(caps, (1 << 0) | (1 << 7) | (1 << 9));
  int min, max, step, flags;
  f.cam->GetPropertyRange(9, min, max, step, flags);
  // Bit 0 means automatic and bit 1 manual: hue can do both, giving 3, and brightness is manual
  // only, giving 2.
  EXPECT_EQ(flags, 3);
  f.cam->GetPropertyRange(7, min, max, step, flags);
  EXPECT_EQ(flags, 2);

  // Pan at 179 of -180..180: one step right reaches the end, the next changes nothing.
  EXPECT_TRUE(f.cam->CanMoveCamera(5));
  EXPECT_TRUE(f.cam->MoveCamera(5));
  EXPECT_EQ(f.fake.backend->ControlValue(0, TVideoControl::Pan), 180);
  // At the end of the range the move still reports success; CanMoveCamera is what tells that there
  // is nowhere left to go.
  EXPECT_TRUE(f.cam->MoveCamera(5));
  EXPECT_EQ(f.fake.backend->ControlValue(0, TVideoControl::Pan), 180);
  EXPECT_FALSE(f.cam->CanMoveCamera(5));
  EXPECT_TRUE(f.cam->CanMoveCamera(3));
  EXPECT_FALSE(f.cam->MoveCamera(7));  // up-left needs tilt, which this camera lacks
  EXPECT_FALSE(f.cam->CanMoveCamera(7));
  EXPECT_FALSE(f.cam->MoveCamera(1));  // not a move

  // Neither number has its bit in the capabilities above. Reading such a property throws, unlike
  // GetImageSetting and GetFocus below, which answer 0.
  for (int p : {17, 3}) {
    try {
      f.cam->GetProperty(p);
      FAIL() << p;
    } catch (const EVsMediaError& e) {
      EXPECT_EQ(e.Message(), "The selected web camera does not support the specified property");
    }
  }
  EXPECT_EQ(f.cam->GetImageSetting(1), 0);  // no contrast
  f.cam->SetImageSetting(9, 50);            // no such kind: nothing
  // Image settings have their own numbering: setting 0 is brightness, which is property 7 in the
  // calls above.
  EXPECT_EQ(f.cam->GetImageSetting(0), 100);
  f.cam->SetImageSetting(0, 120);
  EXPECT_EQ(f.fake.backend->ControlValue(0, TVideoControl::Brightness), 120);
  EXPECT_EQ(f.cam->GetFocus(), 0);

  f.cam->ResetImageSettings();
  EXPECT_EQ(f.fake.backend->ControlValue(0, TVideoControl::Brightness), 128);
  EXPECT_FALSE(f.fake.backend->ControlAuto(0, TVideoControl::Brightness));
  EXPECT_EQ(f.fake.backend->ControlValue(0, TVideoControl::Hue), 0);
  EXPECT_TRUE(f.fake.backend->ControlAuto(0, TVideoControl::Hue));  // automatic and manual both possible
  EXPECT_TRUE(f.cam->GetPropertyAuto(9));

  // Home is satisfied with one of the two controls, whereas the diagonal above needs both. Pan
  // goes from 180 back to its default, 0.
  EXPECT_TRUE(f.cam->MoveCamera(0));  // home
  EXPECT_EQ(f.fake.backend->ControlValue(0, TVideoControl::Pan), 0);

  // Another device: its own ranges are read anew. Tilt only: home moves tilt, steps of 10.
  f.cam->OpenDevice(1);
  EXPECT_EQ(f.cam->GetCapabilities(), 1 << 1);
  // One step up from the current tilt: 40 + 10 = 50.
  EXPECT_TRUE(f.cam->MoveCamera(4));
  EXPECT_EQ(f.fake.backend->ControlValue(1, TVideoControl::Tilt), 50);
  EXPECT_TRUE(f.cam->MoveCamera(0));
  EXPECT_EQ(f.fake.backend->ControlValue(1, TVideoControl::Tilt), 0);
}
