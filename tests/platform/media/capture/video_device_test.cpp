/*
 * Runs the video capture device and the device enumeration against simulated cameras. A test first
 * sets up a scope object that supplies the fake backend or an empty device folder, registers
 * camera specs under chosen device numbers, and then works through the public calls. Outcomes are
 * read from those calls and, where the driver side matters, from the backend's own counters and
 * control values. The streaming test also covers the order of calls: a format can be set before a
 * stream or after it has stopped, but not during it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/fake_cameras.h"
#include "platform/media/capture/video_device.h"
#include "tests/support/pump.h"

namespace {

// NV12 is refused outright, while I420 is neither listed nor refused, which gives the format test
// two different ways for SetFormat to fail.
TFakeVideoDeviceSpec TwoFormatCamera() {
  TFakeVideoDeviceSpec spec;
  spec.Card = "Desk Cam";
  // The order counts, because tests address the modes by position, and streaming without a prior
  // SetFormat is expected to deliver the first one, 640 x 480.
  spec.Modes = {{video_format::YUYV, 640, 480, {{1, 30}, {1, 15}}},
                {video_format::YUYV, 320, 240, {{1, 30}}},
                {video_format::MJPEG, 1280, 720, {{1, 25}}}};
  spec.RefusedFormats = {video_format::NV12};
  return spec;
}
}  // namespace

TEST(VideoDevice, EnumeratesCaptureDevicesWithNamesAndVersions) {
  FakeCameraScope fake;
  fake.backend->AddDevice(0, TwoFormatCamera());
  TFakeVideoDeviceSpec output;
  output.Card = "Encoder";
  output.Capture = false;
  fake.backend->AddDevice(1, output);
  TFakeVideoDeviceSpec second;
  second.Card = "Second";
  // One byte per version part: 0x06, 0x01, 0x03 reads as "6.1.3".
  second.Version = 0x060103;
  // Number 2 stays unused, so the scan has to carry on past a gap, and Index must be the device
  // number 3, not the position 1 in the list.
  fake.backend->AddDevice(3, second);

  const std::vector<TVideoDeviceInfo> devices = EnumerateVideoDevices(9);
  ASSERT_EQ(devices.size(), 2u);  // the output device is not a capture device
  EXPECT_EQ(devices[0].Index, 0);
  EXPECT_EQ(devices[0].Card, "Desk Cam");
  EXPECT_EQ(devices[0].Path, "/fake-dev/video0");
  EXPECT_EQ(devices[1].Index, 3);
  EXPECT_EQ(devices[1].VersionText(), "6.1.3");
  EXPECT_EQ(fake.backend->Stats(0).openNow, 0);  // probing closes again
}

TEST(VideoDevice, NothingInAnEmptyFolder) {
  EmptyDeviceFolderScope empty;
  EXPECT_TRUE(EnumerateVideoDevices(9).empty());
  TVideoCaptureDevice device;
  std::string error;
  EXPECT_FALSE(device.Open(0, error));
  EXPECT_NE(error.find("video0"), std::string::npos);
}

TEST(VideoDevice, ModesFormatsAndRates) {
  FakeCameraScope fake;
  fake.backend->AddDevice(0, TwoFormatCamera());
  TVideoCaptureDevice device;
  std::string error;
  ASSERT_TRUE(device.Open(0, error)) << error;
  const auto modes = device.Modes();
  ASSERT_EQ(modes.size(), 3u);
  EXPECT_EQ(modes[0].FourCC, video_format::YUYV);
  EXPECT_EQ(modes[0].Intervals, (std::vector<TVideoFrameInterval>{{1, 30}, {1, 15}}));
  EXPECT_EQ(modes[1].Width, 320);
  EXPECT_EQ(modes[2].FourCC, video_format::MJPEG);
  EXPECT_TRUE(modes[2].Compressed);

  TVideoCaptureFormat actual;
  EXPECT_EQ(device.SetFormat(video_format::YUYV, 320, 240, actual), 0);
  EXPECT_EQ(actual.Width, 320);
  // YUYV takes two bytes per pixel: 320 * 2 = 640 per line, and 640 * 240 = 153600 for the
  // picture.
  EXPECT_EQ(actual.BytesPerLine, 640);
  EXPECT_EQ(actual.SizeImage, 320u * 240 * 2);
  EXPECT_NE(device.SetFormat(video_format::NV12, 640, 480, actual), 0);        // refused
  EXPECT_NE(device.SetFormat(video_format::I420, 640, 480, actual), 0);        // answered with another format
  EXPECT_EQ(device.SetFrameRate(15), 0);
  EXPECT_DOUBLE_EQ(device.FrameRate(), 15.0);
}

TEST(VideoDevice, StreamsFramesOnItsOwnThreadUntilStopped) {
  FakeCameraScope fake;
  TFakeVideoDeviceSpec spec = TwoFormatCamera();
  spec.Y = 100;
  spec.U = 110;
  spec.V = 120;
  fake.backend->AddDevice(0, spec);
  TVideoCaptureDevice device;
  std::string error;
  ASSERT_TRUE(device.Open(0, error));
  // The callback writes these from the streaming thread while the test reads them, hence atomics.
  std::atomic<int> frames{0};
  std::atomic<bool> rightBytes{true};
  const auto caller = std::this_thread::get_id();
  std::atomic<bool> otherThread{true};
  ASSERT_EQ(device.StartStreaming([&](const TVideoCaptureFrame& f) {
    // YUYV stores two pixels as Y, U, Y, V, so bytes 0, 1 and 3 hold the three values set in the
    // spec.
    if (f.Length != 640u * 480 * 2 || f.Data[0] != 100 || f.Data[1] != 110 || f.Data[3] != 120) rightBytes = false;
    if (std::this_thread::get_id() == caller) otherThread = false;
    ++frames;
  }), 0);
  EXPECT_TRUE(device.Streaming());
  EXPECT_TRUE(WaitUntil([&] { return frames >= 5; }));
  TVideoCaptureFormat actual;
  EXPECT_NE(device.SetFormat(video_format::YUYV, 320, 240, actual), 0);  // not while streaming
  device.StopStreaming();
  // Read only after StopStreaming has returned; a count that then stays put shows that no late
  // callback follows.
  const int seen = frames;
  EXPECT_TRUE(HoldsFor([&] { return frames == seen; }, 30));
  EXPECT_TRUE(rightBytes);
  EXPECT_TRUE(otherThread);
  EXPECT_EQ(fake.backend->Stats(0).streamOffs, 1);
  // Streaming again after a format change.
  EXPECT_EQ(device.SetFormat(video_format::YUYV, 320, 240, actual), 0);
  // Declared after the device and therefore destroyed before it, yet captured by reference: the
  // stream has to end before the test body does, which Close() below ensures.
  std::atomic<std::size_t> length{0};
  ASSERT_EQ(device.StartStreaming([&](const TVideoCaptureFrame& f) { length = f.Length; }), 0);
  EXPECT_TRUE(WaitUntil([&] { return length == 320u * 240 * 2; }));
  device.Close();  // closing stops the stream
  EXPECT_FALSE(device.Streaming());
}

TEST(VideoDevice, ControlsRangeValueAndAutomaticMode) {
  FakeCameraScope fake;
  TFakeVideoDeviceSpec spec;
  // The sixth entry is the current value; the two flags after it say whether an automatic mode
  // exists and whether it is on.
  spec.Controls = {{TVideoControl::Brightness, -64, 64, 2, 0, 10, false, false},
                   {TVideoControl::WhiteBalance, 2800, 6500, 10, 4600, 5000, true, true},
                   {TVideoControl::Exposure, 1, 5000, 1, 156, 156, true, false}};
  fake.backend->AddDevice(0, spec);
  TVideoCaptureDevice device;
  std::string error;
  ASSERT_TRUE(device.Open(0, error));
  TVideoControlRange range;
  ASSERT_TRUE(device.QueryControl(TVideoControl::Brightness, range));
  EXPECT_EQ(range.Min, -64);
  EXPECT_EQ(range.Step, 2);
  EXPECT_FALSE(range.HasAuto);
  ASSERT_TRUE(device.QueryControl(TVideoControl::WhiteBalance, range));
  EXPECT_TRUE(range.HasAuto);
  EXPECT_FALSE(device.QueryControl(TVideoControl::Zoom, range));
  EXPECT_FALSE(device.QueryControl(TVideoControl::Roll, range));  // no kernel control at all

  int value = 0;
  bool automatic = false;
  ASSERT_TRUE(device.GetControl(TVideoControl::WhiteBalance, value, automatic));
  EXPECT_EQ(value, 5000);
  EXPECT_TRUE(automatic);
  EXPECT_TRUE(device.SetControl(TVideoControl::WhiteBalance, 3000, false));  // manual: automatic off, value written
  // Asked of the backend, not the device, to prove that the change reached the driver.
  EXPECT_FALSE(fake.backend->ControlAuto(0, TVideoControl::WhiteBalance));
  EXPECT_EQ(fake.backend->ControlValue(0, TVideoControl::WhiteBalance), 3000);
  // The value 0 lies below the minimum of 1 but does not matter here, since automatic mode is
  // being requested.
  EXPECT_TRUE(device.SetControl(TVideoControl::Exposure, 0, true));  // the exposure menu
  ASSERT_TRUE(device.GetControl(TVideoControl::Exposure, value, automatic));
  EXPECT_TRUE(automatic);
  EXPECT_FALSE(device.SetControl(TVideoControl::Brightness, 0, true));  // no automatic mode
  EXPECT_FALSE(device.SetControl(TVideoControl::Brightness, 65, false));  // out of range
}
