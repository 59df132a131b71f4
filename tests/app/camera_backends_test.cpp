// The program's cameras reach every road of the camera library: the program registers the
// backends at start-up, so each device type a camera can be set to finds its source (vendor
// interface, FFmpeg decoder, GStreamer player, local sources, web camera), and a pan/tilt pad linked to
// the wall's camera moves a vendor camera on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/formdisplay.h"
#include "media/camera/vs_cam_vendor.h"
#include "media/camera/vs_camera.h"
#include "media/gstreamer/vs_gst_binding.h"
#include "media/view/vs_camcontrol.h"
#include "platform/gui/input.h"
#include "tests/support/camera/fake_vendor_camera.h"
#include "tests/support/program_fixture.h"
#include "tests/support/pump.h"

namespace {

class CameraBackends : public ProgramTest {};

bool Requested(FakeVendorCamera& Server, const std::string& Part) {
  const std::vector<std::string> paths = Server.Paths();
  return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return p.find(Part) != std::string::npos; });
}

}  // namespace

TEST_F(CameraBackends, EveryDeviceTypeOfTheWallsCameraHasItsRoad) {
  Start();
  TVsCamera* camera = FormDisplay->VsCamera1;
  ASSERT_NE(camera, nullptr);
  EXPECT_NE(CameraVendor(), nullptr);
  for (TVsDeviceType type : {vsdtDesktop, vsdtUserData, vsdtFile}) {
    camera->SetDeviceType(type);
    EXPECT_NE(camera->LocalSource(), nullptr) << "device type " << type;
  }
  // A network camera's grab thread plays the address through the FFmpeg decoder first.
  EXPECT_NE(camera->NewStreamPlayer(), nullptr);
  camera->SetDeviceType(vsdtWebCamera);
  EXPECT_NE(camera->WebCam(), nullptr);
  // The settings' camera address is an HTTP or an RTSP stream: the GStreamer player where
  // GStreamer is installed and the camera asks for it (the wall's own camera does not).
  camera->GStreamerProperty().SetUseGStreamer(true);
  for (TVsDeviceType type : {vsdtRTSP, vsdtHTTP}) {
    camera->SetDeviceType(type);
    if (GStreamerAvailable()) {
      EXPECT_NE(camera->GStreamerPlayer(), nullptr) << "device type " << type;
    }
  }
}

TEST_F(CameraBackends, APanTiltPadMovesTheWallsVendorCamera) {
  Start();
  FakeVendorCamera server([](const std::string&) { return std::string("ok"); });
  TVsCamera* camera = FormDisplay->VsCamera1;
  camera->SetDeviceType(vsdtIPCamera);
  server.Aim(*camera, VS_MODEL_FOSCAM);
  // Requests go out without the GUI thread waiting for them (a held key repeats each move).
  camera->SetCommandMode(vssmNoWait);
  auto* pad = new TVsCamControl(FormDisplay);
  pad->SetParent(FormDisplay);
  camera->SetCameraControl(pad);
  std::uint16_t key = VK_LEFT;
  pad->DispatchKeyDown(key, 0);
  ASSERT_TRUE(PumpUntil([&] { return Requested(server, "decoder_control.cgi?command=4"); }));
  key = VK_LEFT;
  pad->DispatchKeyUp(key, 0);
  EXPECT_TRUE(PumpUntil([&] { return Requested(server, "decoder_control.cgi?command=5"); }));
}
