// The wall's IP-camera page with a loopback camera: the camera button shows the live stream on
// the wall and, while it is visible, on the control monitor.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/formcfg.h"
#include "app/formdisplay.h"
#include "app/formmain.h"
#include "media/camera/vs_camera.h"
#include "media/ffmpeg/vs_ffmpeg_binding.h"
#include "media/gstreamer/vs_gst_binding.h"
#include "media/view/vs_camview.h"
#include "platform/gui/input.h"
#include "platform/gui/stdctrls.h"
#include "platform/kernel/timer.h"
#include "tests/support/program_fixture.h"
#include "tests/support/camera/camera_rig.h"
#include "tests/support/camera/mjpeg_camera_server.h"
#include "tests/support/media/ffmpeg_unusable.h"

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
  // A camera asking for that login, on the wall with the right credentials; true once its
  // orange picture shows.
  bool PlayLoginCamera(MjpegCameraOptions::Login Login, const std::string& Password) {
    MjpegCameraOptions o;
    o.login = Login;
    o.user = "operator";
    o.password = Password;
    server_ = std::make_unique<MjpegCameraServer>(o);
    server_->SetColour(0xFF8000);
    StartWithCamera(server_->Url(), "operator", Password);
    SendClick(FormMain->SBMJPEG);
    // A login takes a refused first request and a second one; under a sanitizer on a busy
    // machine that has taken longer than the usual ten seconds.
    return PumpUntil([&] { return CameraRig::Near(ShownRgb(FormDisplay->VsCamView1), 0xFF8000); }, 30000);
  }
  std::unique_ptr<MjpegCameraServer> server_;

  static std::uint32_t ShownRgb(TVsCamView* View) {
    Application->ProcessMessages();
    TBitmap shot;
    GrabControl(View, shot);
    const TColor c = shot.Canvas().Pixel(shot.Width() / 2, shot.Height() / 2);
    return (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
  }
};

constexpr std::uint32_t kOrange = 0xFF8000;

// The wall's camera plays through FFmpeg first: its requests carry FFmpeg's user agent.
bool ThroughFFmpeg(const MjpegCameraServer& server) {
  for (const std::string& r : server.Requests())
    if (r.find("User-Agent: Lavf") != std::string::npos) return true;
  return false;
}
// The camera's own loop asks with the wall camera's agent.
bool ThroughOwnLoop(const MjpegCameraServer& server) {
  for (const std::string& r : server.Requests())
    if (r.find("User-Agent: IP Camera") != std::string::npos) return true;
  return false;
}

// GStreamer counts as missing for the scope (the camera library is told so); the program's
// registration is made again afterwards.
struct GStreamerUnusable {
  GStreamerUnusable() { TVsCamera::SetGStreamerHooks({}); }
  ~GStreamerUnusable() { RegisterMediaBackends(); }
};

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
  // The wall's camera keeps the decoder's default: FFmpeg reads the stream.
  EXPECT_TRUE(FormDisplay->VsCamera1->FFMpegProperty().UseFFMpeg());
  EXPECT_TRUE(ThroughFFmpeg(server));
}

// The control monitor mirrors the wall: while its camera has the wall camera's settings, it shows
// the pictures of the wall's camera, so one connection and one decode serve both views. Shown,
// hidden and shown again, the wall leaving the camera page and coming back, the monitor freed and
// made anew: each view shows the live picture, and the camera is asked once.
TEST_F(CameraPage, TheMonitorShowsTheWallCamerasPicturesOverOneConnection) {
  MjpegCameraServer server;
  server.SetColour(kOrange);
  StartWithCamera(server.Url(), "", "");
  ASSERT_FALSE(FormControlMonitor->Visible());
  SendClick(FormMain->SBMJPEG);
  TVsCamera* wallCamera = FormDisplay->VsCamera1;
  const auto shows = [&](TFormDisplay* Display, std::uint32_t Rgb) {
    return PumpUntil([&] { return CameraRig::Near(ShownRgb(Display->VsCamView1), Rgb); });
  };
  const auto bothShow = [&](std::uint32_t Rgb) {
    server.SetColour(Rgb);
    return shows(FormDisplay, Rgb) && shows(FormControlMonitor, Rgb);
  };
  ASSERT_TRUE(shows(FormDisplay, kOrange));
  EXPECT_FALSE(FormControlMonitor->VsCamera1->IsPlaying());
  EXPECT_EQ(FormControlMonitor->VsCamView1->VideoSource(), wallCamera);

  FormMain->KontrollmonitorAnzeigenClick(FormMain);
  ASSERT_TRUE(FormControlMonitor->Visible());
  EXPECT_EQ(FormControlMonitor->PCDisplay->ActivePageIndex(), dpIPCamera);
  EXPECT_TRUE(bothShow(0x0000FF));
  // The monitor is smaller than the wall: it scales the wall's pictures down to its view.
  EXPECT_LT(FormControlMonitor->VsCamView1->Width(), FormDisplay->VsCamView1->Width());

  FormMain->KontrollmonitorAnzeigenClick(FormMain);
  ASSERT_FALSE(FormControlMonitor->Visible());
  server.SetColour(0x00FF00);
  EXPECT_TRUE(shows(FormDisplay, 0x00FF00));
  FormMain->KontrollmonitorAnzeigenClick(FormMain);
  EXPECT_TRUE(shows(FormControlMonitor, 0x00FF00));

  SendClick(FormMain->SBShowDigitalClock);
  EXPECT_EQ(FormControlMonitor->PCDisplay->ActivePageIndex(), dpRunningTime);
  SendClick(FormMain->SBMJPEG);
  EXPECT_EQ(FormControlMonitor->PCDisplay->ActivePageIndex(), dpIPCamera);
  EXPECT_TRUE(bothShow(0xFF00FF));

  // Freed, the monitor leaves the wall's camera; the wall shows on.
  delete FormControlMonitor;
  ASSERT_EQ(FormControlMonitor, nullptr);
  EXPECT_EQ(wallCamera->Views().size(), 1u);
  server.SetColour(kOrange);
  EXPECT_TRUE(shows(FormDisplay, kOrange));
  // A new monitor, given the camera settings as at start-up, joins the wall's camera again.
  FormMain->KontrollmonitorAnzeigenClick(FormMain);
  ASSERT_NE(FormControlMonitor, nullptr);
  FormControlMonitor->VsCamera1->SetURL(FormCfg->EdIPCamURL->Text());
  FormControlMonitor->VsCamera1->SetUserName(FormCfg->EdIPCamUser->Text());
  FormControlMonitor->VsCamera1->SetUserPassword(FormCfg->EdIPCamPasswd->Text());
  SendClick(FormMain->SBMJPEG);
  EXPECT_TRUE(bothShow(0x00FFFF));

  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(FormControlMonitor->VsCamera1->CameraState(), TVsCameraState::Stopped);
  EXPECT_TRUE(wallCamera->IsPlaying());
}

// A monitor whose camera names another camera still shows that one, over its own connection.
TEST_F(CameraPage, AMonitorCameraWithOtherSettingsPlaysItsOwnStream) {
  MjpegCameraServer wallServer, monitorServer;
  wallServer.SetColour(kOrange);
  monitorServer.SetColour(0x0000FF);
  StartWithCamera(wallServer.Url(), "", "");
  FormControlMonitor->VsCamera1->SetURL(monitorServer.Url());
  FormMain->KontrollmonitorAnzeigenClick(FormMain);
  SendClick(FormMain->SBMJPEG);
  EXPECT_TRUE(PumpUntil([&] { return CameraRig::Near(ShownRgb(FormDisplay->VsCamView1), kOrange); }));
  EXPECT_TRUE(PumpUntil([&] { return CameraRig::Near(ShownRgb(FormControlMonitor->VsCamView1), 0x0000FF); }));
  EXPECT_EQ(FormControlMonitor->VsCamView1->VideoSource(), FormControlMonitor->VsCamera1);
  EXPECT_EQ(wallServer.Requests().size(), 1u);
  EXPECT_EQ(monitorServer.Requests().size(), 1u);
}

// A new camera address from the configuration dialog reaches both cameras before the camera page
// starts again: both views show the new camera, and the old one is not asked again.
TEST_F(CameraPage, ANewCameraAddressShowsOnBothViewsOverOneConnection) {
  MjpegCameraServer before, after;
  before.SetColour(kOrange);
  after.SetColour(0x00FF00);
  StartWithCamera(before.Url(), "", "");
  FormMain->KontrollmonitorAnzeigenClick(FormMain);
  SendClick(FormMain->SBMJPEG);
  for (TFormDisplay* d : {FormDisplay, FormControlMonitor})
    ASSERT_TRUE(PumpUntil([&] { return CameraRig::Near(ShownRgb(d->VsCamView1), kOrange); })) << d->Name();
  TTimer operatorActs(nullptr);
  operatorActs.SetInterval(1);
  operatorActs.OnTimer = [&](TObject*) {
    operatorActs.SetEnabled(false);
    FormCfg->EdIPCamURL->SetText(after.Url());
    FormCfg->BBOk->Click();
  };
  operatorActs.SetEnabled(true);
  FormMain->Konfiguration1Click(FormMain);
  for (TFormDisplay* d : {FormDisplay, FormControlMonitor})
    EXPECT_TRUE(PumpUntil([&] { return CameraRig::Near(ShownRgb(d->VsCamView1), 0x00FF00); })) << d->Name();
  EXPECT_EQ(before.Requests().size(), 1u);
  EXPECT_EQ(after.Requests().size(), 1u);
  EXPECT_EQ(FormControlMonitor->VsCamView1->VideoSource(), FormDisplay->VsCamera1);
}

// A refused login asks nobody (the wall's camera has no login prompt and no failure handler, so
// no dialog or message box opens); FFmpeg and then the camera's own loop are refused, the stream
// ends and the view paints its "Kein Video" text in its font's colour (the window-text colour,
// black on the black wall; a white font shows it here).
TEST_F(CameraPage, WrongPasswordLeavesKeinVideoAndTheProgramRunsOn) {
  MjpegCameraOptions o;
  o.login = MjpegCameraOptions::Basic;
  MjpegCameraServer server(o);
  server.SetColour(kOrange);
  StartWithCamera(server.Url(), "cam", "not the password");
  TVsCamView* view = FormDisplay->VsCamView1;
  view->Font().SetColor(clWhite);
  int ends = 0, endStatus = -1;
  FormDisplay->VsCamera1->OnEndVideoStream = [&](TObject*, int Status) {
    ++ends;
    endStatus = Status;
  };
  SendClick(FormMain->SBMJPEG);
  EXPECT_EQ(FormDisplay->PCDisplay->ActivePageIndex(), dpIPCamera);
  ASSERT_TRUE(PumpUntil([&] { return ends == 1 && !FormDisplay->VsCamera1->IsPlaying(); }));
  EXPECT_EQ(endStatus, 1);
  EXPECT_GE(server.LoginsRefused(), 2);
  EXPECT_TRUE(ThroughFFmpeg(server));
  EXPECT_TRUE(ThroughOwnLoop(server));
  EXPECT_FALSE(FormDisplay->VsCamera1->LoginPrompt());
  EXPECT_FALSE(view->HasPicture());
  EXPECT_EQ(view->NoVideoText(), "Kein Video");
  // The text stands in the middle of the view: light (smoothed white) pixels on the black around
  // the centre, and nothing elsewhere.
  Application->ProcessMessages();
  TBitmap shot;
  GrabControl(view, shot);
  int light = 0, lightElsewhere = 0;
  const int cx = shot.Width() / 2, cy = shot.Height() / 2;
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0; x < shot.Width(); ++x) {
      const TColor c = shot.Canvas().Pixel(x, y);
      if ((c & 0xFF) < 0x80 || (c >> 8 & 0xFF) < 0x80 || (c >> 16 & 0xFF) < 0x80) continue;
      ++(std::abs(x - cx) <= 40 && std::abs(y - cy) <= 10 ? light : lightElsewhere);
    }
  EXPECT_GT(light, 30);
  EXPECT_EQ(lightElsewhere, 0);
  EXPECT_EQ(shot.Canvas().Pixel(2, 2), clBlack);
  FormDisplay->VsCamera1->OnEndVideoStream = nullptr;
  // The program runs on: another page comes up.
  SendClick(FormMain->SBShowDigitalClock);
  EXPECT_EQ(FormDisplay->PCDisplay->ActivePageIndex(), dpRunningTime);
}

TEST_F(CameraPage, BasicLoginThroughFFmpegShowsTheStream) {
  EXPECT_TRUE(PlayLoginCamera(MjpegCameraOptions::Basic, "pin@va:ke"));
  EXPECT_TRUE(ThroughFFmpeg(*server_));
  EXPECT_FALSE(ThroughOwnLoop(*server_));
}

// Without FFmpeg the camera's decoder defaults hand the stream to the GStreamer player where
// GStreamer is installed; without either, the camera's own loop reads it.
TEST_F(CameraPage, WithFFmpegUnusableTheGStreamerPlayerShowsTheStream) {
  if (!GStreamerAvailable()) GTEST_SKIP() << "GStreamer not installed";
  FFmpegUnusable noFFmpeg;
  ASSERT_FALSE(FFmpegAvailable());
  EXPECT_TRUE(FormDisplay->VsCamera1->GStreamerProperty().UseGStreamer());
  EXPECT_TRUE(PlayLoginCamera(MjpegCameraOptions::Digest, "pinvakedro"));
  EXPECT_NE(FormDisplay->VsCamera1->GStreamerPlayer(), nullptr);
  EXPECT_FALSE(ThroughOwnLoop(*server_));
  EXPECT_FALSE(ThroughFFmpeg(*server_));
}

TEST_F(CameraPage, WithFFmpegAndGStreamerUnusableTheOwnLoopShowsTheStream) {
  FFmpegUnusable noFFmpeg;
  GStreamerUnusable noGStreamer;
  ASSERT_FALSE(FFmpegAvailable());
  EXPECT_TRUE(PlayLoginCamera(MjpegCameraOptions::Digest, "pinvakedro"));
  EXPECT_TRUE(ThroughOwnLoop(*server_));
  EXPECT_FALSE(ThroughFFmpeg(*server_));
}

TEST_F(CameraPage, ACameraThatClosesItsStreamIsReadAgainAndCorruptPicturesPass) {
  MjpegCameraOptions o;
  o.closeAfter = 15;  // the camera goes away after every 15 pictures and answers again
  MjpegCameraServer server(o);
  server.SetColour(kOrange);
  StartWithCamera(server.Url(), "", "");
  SendClick(FormMain->SBMJPEG);
  TVsCamView* view = FormDisplay->VsCamView1;
  ASSERT_TRUE(PumpUntil([&] { return CameraRig::Near(ShownRgb(view), kOrange); }));
  // Corrupt pictures for a while: the last good one stays, and the next good ones show.
  server.SetCorrupt(true);
  const int streams = server.StreamsStarted();
  ASSERT_TRUE(PumpUntil([&] { return server.StreamsStarted() > streams; }, 20000));
  EXPECT_TRUE(CameraRig::Near(ShownRgb(view), kOrange));
  server.SetCorrupt(false);
  server.SetColour(0x0000FF);
  EXPECT_TRUE(PumpUntil([&] { return CameraRig::Near(ShownRgb(view), 0x0000FF); }, 20000));
  EXPECT_GE(server.StreamsStarted(), 2);
  EXPECT_TRUE(FormDisplay->VsCamera1->IsPlaying());
}

// The loopback camera's Digest check agrees with an independent client: curl's answer to its
// challenge is taken with the right password and refused with a wrong one.
TEST(CameraServerDigest, AgreesWithCurl) {
  if (std::system("command -v curl > /dev/null 2>&1") != 0) GTEST_SKIP() << "no curl";
  MjpegCameraOptions o;
  o.login = MjpegCameraOptions::Digest;
  o.user = "operator";
  o.password = "pinvakedro";
  o.closeAfter = 1;
  MjpegCameraServer server(o);
  const auto status = [&](const std::string& password) {
    const std::string command = "curl -s --digest -u operator:" + password + " -o /dev/null -w '%{http_code}' --max-time 5 '" +
                                server.Url() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    char code[8] = {};
    if (pipe && std::fgets(code, sizeof code, pipe.get()) == nullptr) code[0] = 0;
    return std::string(code);
  };
  EXPECT_EQ(status("pinvakedro"), "200");
  EXPECT_EQ(status("wrong"), "401");
}
