// Playing cameras that can be steered, for view and pad tests: each is a web camera on its own
// fake capture device with pan (step 10) and tilt (step 5) controls, so a move shows as a
// changed control value at once. The fake device layer is installed while the scope lives.
#pragma once

#include <memory>
#include <vector>

#include "media/camera/vs_camera.h"
#include "media/local/vs_webcam_camera.h"
#include "tests/support/fake_cameras.h"

struct PanTiltWebCams {
  FakeCameraScope fake;
  std::vector<TVsCamera*> cameras;

  // Count cameras owned by Owner; Colour is the frames' colour (R, G, B).
  PanTiltWebCams(TComponent* Owner, int Count, std::uint8_t R = 0, std::uint8_t G = 255, std::uint8_t B = 0) {
    RegisterWebCamSource();
    for (int i = 0; i < Count; ++i) {
      TFakeVideoDeviceSpec device;
      device.Controls = {{TVideoControl::Pan, -180, 180, 10, 0, 0, false, false},
                       {TVideoControl::Tilt, -90, 90, 5, 0, 0, false, false}};
      device.Modes = {{video_format::RGB24, 320, 240, {{1, 30}}}};
      device.R = R, device.G = G, device.B = B;
      device.FramePeriodMs = 20;
      fake.backend->AddDevice(i, device);
      auto* camera = new TVsCamera(Owner);
      camera->SetWebCamDeviceIndex(i);
      camera->SetDeviceType(vsdtWebCamera);
      cameras.push_back(camera);
    }
  }
  ~PanTiltWebCams() {
    // The cameras go with their owner; here only their devices are released.
    for (TVsCamera* camera : cameras) {
      camera->Stop();
      camera->SetDeviceType(vsdtIPCamera);
    }
    TVsCamera::SetWebCamMaker(nullptr);
  }
  void PlayAll() {
    for (TVsCamera* camera : cameras) camera->Play();
  }
  int Pan(int Index = 0) { return fake.backend->ControlValue(Index, TVideoControl::Pan); }
  int Tilt(int Index = 0) { return fake.backend->ControlValue(Index, TVideoControl::Tilt); }
};
