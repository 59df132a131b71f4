/*
 * Binds one web camera object to a camera for the link's whole life. The constructor copies the
 * camera's settings and events before it opens the device, and the destructor detaches those
 * events, stops, closes and then deletes.
 */
#include "media/local/vs_webcam_camera.h"

#include "media/core/vs_runtime.h"

TVsWebCamCameraLink::TVsWebCamCameraLink(TVsCamera* Camera, int DeviceIndex) : cam_(new TVsWebCam(true)) {
  cam_->SetFramePerSec(Camera->FramePerSec());
  cam_->Camera = Camera;
  cam_->SetVideoResolution(Camera->VideoResolution());
  cam_->OnStartVideoStream = Camera->OnStartVideoStream;
  cam_->OnEndVideoStream = Camera->OnEndVideoStream;
  cam_->OnStartVideoFile = Camera->OnStartVideoFile;
  cam_->OnVideoStart = Camera->OnVideoStart;
  cam_->EnumerateDevices();
  ResumeIfSuspended(cam_);
  cam_->OpenDevice(DeviceIndex);
}

TVsWebCamCameraLink::~TVsWebCamCameraLink() {
  // The handlers go first, so the shutdown below cannot call back into the camera's events.
  cam_->OnStartVideoStream = nullptr;
  cam_->OnEndVideoStream = nullptr;
  cam_->OnStartVideoFile = nullptr;
  cam_->OnVideoStart = nullptr;
  cam_->OnTerminate = nullptr;
  VsSwallow("stopping a web camera", [this] {
    cam_->StopCapture();
    while (cam_->IsRunning()) SleepWithSync(500);
    cam_->CloseDevice();
  });
  StopAndWait(cam_, cam_, 500, true);
  delete cam_;
}

TVsVideoResolution TVsWebCamCameraLink::SetVideoResolution(TVsVideoResolution Value) {
  cam_->SetVideoResolution(Value);
  // Returns the resolution the web camera holds afterwards, which need not be the requested one.
  return cam_->VideoResolution();
}

void RegisterWebCamSource() {
  TVsCamera::SetWebCamMaker([](TVsCamera* Camera, int DeviceIndex) { return new TVsWebCamCameraLink(Camera, DeviceIndex); });
}
