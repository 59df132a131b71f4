// The wall's IP-camera page with a loopback camera: the camera button shows the live stream on
// the wall and, while it is visible, on the control monitor.
#include <gtest/gtest.h>

#include "app/formcfg.h"
#include "app/formdisplay.h"
#include "app/formmain.h"
#include "media/camera/vs_camera.h"
#include "media/view/vs_camview.h"
#include "platform/gui/input.h"
#include "platform/gui/stdctrls.h"
#include "tests/support/program_fixture.h"
#include "tests/support/camera/camera_rig.h"
#include "tests/support/camera/mjpeg_camera_server.h"

namespace {

class CameraPage : public ProgramTest {
protected:
  // The settings name the server and the credentials; the program starts with them.
  void StartWithCamera(const std::string& Url, const std::string& User, const std::string& Password) {
    FormCfg->EdIPCamURL->SetText(Url);
    FormCfg->EdIPCamUser->SetText(User);
    FormCfg->EdIPCamPasswd->SetText(Password);
    FormMain->WriteToIni();
    FormCfg->EdIPCamURL->SetText("");
    Start();
  }
  static std::uint32_t ShownRgb(TVsCamView* View) {
    Application->ProcessMessages();
    TBitmap shot;
    GrabControl(View, shot);
    const TColor c = shot.Canvas().Pixel(shot.Width() / 2, shot.Height() / 2);
    return (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
  }
};

constexpr std::uint32_t kOrange = 0xFF8000;

}  // namespace

TEST_F(CameraPage, CameraButtonShowsTheLiveStreamOnTheWallAndTheVisibleMonitor) {
  MjpegCameraOptions o;
  o.login = MjpegCameraOptions::Digest;
  o.user = "operator";
  o.password = "pinvakedro";
  MjpegCameraServer server(o);
  server.SetColour(kOrange);
  StartWithCamera(server.Url(), "operator", "pinvakedro");
  FormControlMonitor->Show();
  SendClick(FormMain->SBMJPEG);
  EXPECT_EQ(FormDisplay->PCDisplay->ActivePageIndex(), dpIPCamera);
  EXPECT_EQ(FormControlMonitor->PCDisplay->ActivePageIndex(), dpIPCamera);
  for (TFormDisplay* d : {FormDisplay, FormControlMonitor}) {
    EXPECT_TRUE(PumpUntil([&] { return CameraRig::Near(ShownRgb(d->VsCamView1), kOrange); })) << d->Name();
  }
  // The picture follows the camera.
  server.SetColour(0x0000FF);
  EXPECT_TRUE(PumpUntil([&] { return CameraRig::Near(ShownRgb(FormDisplay->VsCamView1), 0x0000FF); }));
}

TEST_F(CameraPage, WrongPasswordLeavesKeinVideoAndTheProgramRunsOn) {
  MjpegCameraOptions o;
  o.login = MjpegCameraOptions::Basic;
  MjpegCameraServer server(o);
  server.SetColour(kOrange);
  StartWithCamera(server.Url(), "cam", "not the password");
  SendClick(FormMain->SBMJPEG);
  EXPECT_EQ(FormDisplay->PCDisplay->ActivePageIndex(), dpIPCamera);
  ASSERT_TRUE(PumpUntil([] { return !FormDisplay->VsCamera1->IsPlaying(); }));
  EXPECT_GE(server.LoginsRefused(), 1);
  TVsCamView* view = FormDisplay->VsCamView1;
  EXPECT_FALSE(view->HasPicture());
  EXPECT_EQ(view->NoVideoText(), "Kein Video");
  EXPECT_FALSE(CameraRig::Near(ShownRgb(view), kOrange));
  // The program runs on: another page comes up.
  SendClick(FormMain->SBShowDigitalClock);
  EXPECT_EQ(FormDisplay->PCDisplay->ActivePageIndex(), dpRunningTime);
}

TEST_F(CameraPage, WithFFmpegSwitchedOnThePageShowsTheSameStreamThroughIt) {
  MjpegCameraOptions o;
  o.login = MjpegCameraOptions::Digest;
  o.user = "operator";
  o.password = "pin@va:ke";
  MjpegCameraServer server(o);
  server.SetColour(kOrange);
  StartWithCamera(server.Url(), "operator", "pin@va:ke");
  // The wall keeps FFmpeg off; this test switches it on before the page plays.
  EXPECT_FALSE(FormDisplay->VsCamera1->FFMpegProperty().UseFFMpeg());
  FormDisplay->VsCamera1->FFMpegProperty().SetUseFFMpeg(true);
  SendClick(FormMain->SBMJPEG);
  EXPECT_EQ(FormDisplay->PCDisplay->ActivePageIndex(), dpIPCamera);
  EXPECT_TRUE(PumpUntil([&] { return CameraRig::Near(ShownRgb(FormDisplay->VsCamView1), kOrange); }));
  server.SetColour(0x0000FF);
  EXPECT_TRUE(PumpUntil([&] { return CameraRig::Near(ShownRgb(FormDisplay->VsCamView1), 0x0000FF); }));
  bool throughFFmpeg = false;
  for (const std::string& r : server.Requests()) throughFFmpeg |= r.find("User-Agent: Lavf") != std::string::npos;
  EXPECT_TRUE(throughFFmpeg);
}
