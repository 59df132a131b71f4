// The web camera as the source of a vsdtWebCamera camera: RegisterWebCamSource gives TVsCamera
// the maker of its web cameras. A camera's web camera takes the camera's frame rate, resolution
// and stream events, lists the system's devices and opens the chosen one; Play starts capture
// and the captured frames reach the camera's views through TVsCamera::PushFrame.
#pragma once

#include <memory>

#include "media/camera/vs_webcam_link.h"
#include "media/local/vs_webcam.h"

class TVsWebCamCameraLink : public TVsWebCamLink {
public:
  TVsWebCamCameraLink(TVsCamera* Camera, int DeviceIndex);
  ~TVsWebCamCameraLink() override;

  void StartCapture() override { cam_->StartCapture(); }
  void StopCapture() override { cam_->StopCapture(); }
  bool IsRunning() override { return cam_->IsRunning(); }
  bool Busy() const override { return cam_->Busy(); }
  void SetFramePerSec(double Value) override { cam_->SetFramePerSec(Value); }
  TVsVideoResolution SetVideoResolution(TVsVideoResolution Value) override;
  int GetCapabilities() override { return cam_->GetCapabilities(); }
  bool MoveCamera(std::uint8_t Code) override { return cam_->MoveCamera(Code); }
  bool CanMoveCamera(std::uint8_t Code) override { return cam_->CanMoveCamera(Code); }
  TVsWebCam& WebCam() { return *cam_; }

private:
  TVsWebCam* cam_;
};

// Registers the maker with TVsCamera (once is enough).
void RegisterWebCamSource();
