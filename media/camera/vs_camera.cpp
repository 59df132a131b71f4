#include "media/camera/vs_camera.h"

#include <algorithm>
#include <cctype>

#include "platform/kernel/application.h"

TVsCamera::TVsCamera(TComponent* AOwner) : TVsVideoSource(AOwner) {}

TVsCamera::~TVsCamera() {
  if (state_ != TVsCameraState::Stopped) Stop();
}

void TVsCamera::SetDeviceType(TVsDeviceType Value) {
  if (Value == deviceType_) return;
  if (IsPlaying() || state_ == TVsCameraState::Starting) Stop();
  deviceType_ = Value;
}

void TVsCamera::Play() {
  std::string lower = url_;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (deviceType_ == vsdtHTTP && lower.find("rtsp://") != std::string::npos) deviceType_ = vsdtRTSP;
  if (state_ != TVsCameraState::Stopped) return;  // already started
  stopped_ = false;
  firstFrame_ = true;
  state_ = TVsCameraState::Starting;
  if (OnVideoStart) SafeCall([this] { OnVideoStart(this); });
  NotifyViewsStarting();
}

void TVsCamera::Stop() {
  if (stopping_ || stopped_) return;
  stopping_ = true;
  const bool wasRunning = state_ != TVsCameraState::Stopped;
  state_ = TVsCameraState::Stopped;
  ClearViews();
  stopping_ = false;
  if (wasRunning) {
    stopped_ = true;
    NotifyViewsStopped(0);
  }
}

bool TVsCamera::IsPlaying() const { return state_ == TVsCameraState::Playing; }

void TVsCamera::PushFrame(const TVsMCustomBitmap& Frame) {
  if (stopping_ || Frame.IsEmpty() || state_ == TVsCameraState::Stopped) return;
  TVsCameraState starting = TVsCameraState::Starting;
  state_.compare_exchange_strong(starting, TVsCameraState::Playing);
  if (firstFrame_.exchange(false)) {
    if (OnStartVideoStream) SafeCall([this] { OnStartVideoStream(this); });
  }
  DeliverFrame(Frame);
}
