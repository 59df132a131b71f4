/*
 * Drives the capture page through the same frames a remote sender would use and checks the
 * connection state and the pixel in the middle of the wall's panel. One fixture runs the program
 * with an empty device folder, the derived one with a fake camera that delivers a single flat
 * colour. The choice has to be made before the program starts, because the panels list their
 * drivers then.
 */
#include <gtest/gtest.h>

#include <memory>

#include "capture/qxcap32.h"
#include "tests/support/program_fixture.h"
#include "tests/support/fake_cameras.h"
#include "tests/support/ui_rig.h"

namespace {
// The limits leave room for rounding in the colour conversion: by BT.601, Y 81, U 90, V 240 comes
// to about (254, 0, 0).
bool IsRed(TColor c) { return GetRValue(c) > 230 && GetGValue(c) < 30 && GetBValue(c) < 30; }
}  // namespace

// The wall's video-capture page: page 7 connects the capture panels, page 6 lets them go.
class VideoCapturePage : public ProgramTest {
protected:
  std::unique_ptr<EmptyDeviceFolderScope> noDevices_;
  std::unique_ptr<FakeCameraScope> camera_;
  // Read once in SetUp, so a derived fixture must set it before calling the base.
  bool withCamera_ = false;

  void SetUp() override {
    // The devices are in place before the panels list the drivers.
    if (withCamera_) {
      camera_ = std::make_unique<FakeCameraScope>();
      TFakeVideoDeviceSpec spec;
      spec.Modes = {{video_format::YUYV, 160, 120, {{1, 30}}}};
      spec.Y = 81;  // red
      spec.U = 90;
      spec.V = 240;
      camera_->backend->AddDevice(0, spec);
    } else {
      noDevices_ = std::make_unique<EmptyDeviceFolderScope>();
    }
    ProgramTest::SetUp();
  }
  // The program goes down first, while the devices its panels may still hold are in place.
  // Resetting the pointer that was not filled does nothing.
  void TearDown() override {
    ProgramTest::TearDown();
    camera_.reset();
    noDevices_.reset();
  }
};

class VideoCapturePageWithCamera : public VideoCapturePage {
protected:
  void SetUp() override {
    withCamera_ = true;
    VideoCapturePage::SetUp();
  }
};

TEST_F(VideoCapturePage, WithoutADeviceTheOperatorIsToldAndThePageStaysBlack) {
  Start();
  // Drops boxes raised during the start, so those checked below come from the page change.
  boxes.clear();
  // The second byte is the page number, here 7.
  DM->HandleFrame("\xD0\x07", "127.0.0.1");
  EXPECT_EQ(FormDisplay->PCDisplay->ActivePageIndex(), dpVideoCapture);
  EXPECT_FALSE(FormDisplay->VideoCapture->Connected());
  EXPECT_EQ(FormDisplay->VideoCapture->Error(), "No Driver Found");
  ASSERT_FALSE(boxes.empty());
  for (const TMessageBoxRequest& box : boxes) EXPECT_EQ(box.Text, "Connect failed");
  PumpFor(50);  // a window in which no picture may show
  ControlPicture page(FormDisplay->VideoCapture);
  EXPECT_EQ(page.Pixel(page.Width() / 2, page.Height() / 2), clBlack);
}

TEST_F(VideoCapturePageWithCamera, TheWallShowsTheLivePictureUntilAnotherPage) {
  Start();
  DM->HandleFrame("\xD0\x07", "127.0.0.1");
  EXPECT_EQ(FormDisplay->PCDisplay->ActivePageIndex(), dpVideoCapture);
  ASSERT_TRUE(FormDisplay->VideoCapture->Connected()) << FormDisplay->VideoCapture->Error();
  // The one device serves the wall; the operator's monitor let it go.
  EXPECT_FALSE(FormControlMonitor->VideoCapture->Connected());
  // Frames arrive some time after connecting, so the picture is polled for up to five seconds. The
  // width check skips a panel without a size.
  EXPECT_TRUE(PumpUntil([] {
    ControlPicture page(FormDisplay->VideoCapture);
    return page.Width() > 0 && IsRed(page.Pixel(page.Width() / 2, page.Height() / 2));
  }, 5000));
  DM->HandleFrame("\xD0\x06", "127.0.0.1");
  EXPECT_FALSE(FormDisplay->VideoCapture->Connected());
  // The device itself must be closed, not just reported as disconnected by the panel.
  EXPECT_EQ(camera_->backend->Stats(0).openNow, 0);
}
