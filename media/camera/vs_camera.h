// The camera component: the video source that the display pages show on their IP-camera page.
// It holds the stream's address, credentials, device type and decoder settings, and starts and
// stops the stream. Frames reach the attached views through the source base (DeliverFrame).
//
// The grab threads that read an HTTP MJPEG or RTSP stream are not part of this build yet: Play
// records the request (CameraState Starting, views told that a stream starts) but no source runs,
// so IsPlaying stays false until a grab thread exists.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "media/core/vs_errors.h"
#include "media/core/vs_localize.h"
#include "media/core/vs_media_source.h"

enum TVsDeviceType { vsdtIPCamera, vsdtWebCamera, vsdtDesktop, vsdtFile, vsdtRTSP, vsdtHTTP, vsdtUserData };
enum TVsVideoFormat { vsvfMJPEG, vsvfH264, vsvfAVI_H264, vsvfMP4_H264, vsvfAVI_MPEG, vsvfMP4_MPEG };
enum TVsTimeOut { vstShort, vstMedium, vstLong, vstHuge };

// Decoder settings of the FFmpeg path.
struct TVsFFMpegProperty {
  bool UseFFMpeg = false;
  std::int64_t ProbeSize = 0;
};

enum class TVsCameraState { Stopped, Starting, Playing };

class TVsCamera : public TVsVideoSource {
public:
  explicit TVsCamera(TComponent* AOwner);
  ~TVsCamera() override;

  const std::string& Agent() const { return agent_; }
  void SetAgent(const std::string& Value) { agent_ = Value; }
  const std::string& URL() const { return url_; }
  void SetURL(const std::string& Value) { url_ = Value; }
  const std::string& UserName() const { return userName_; }
  void SetUserName(const std::string& Value) { userName_ = Value; }
  const std::string& UserPassword() const { return userPassword_; }
  void SetUserPassword(const std::string& Value) { userPassword_ = Value; }
  TVsDeviceType DeviceType() const { return deviceType_; }
  void SetDeviceType(TVsDeviceType Value);
  TVsVideoFormat VideoFormat() const { return videoFormat_; }
  void SetVideoFormat(TVsVideoFormat Value) { videoFormat_ = Value; }
  const std::vector<std::string>& VideoImagesURLs() const { return videoImagesURLs_; }
  void SetVideoImagesURLs(const std::vector<std::string>& Value) { videoImagesURLs_ = Value; }
  bool CycleVideoImages() const { return cycleVideoImages_; }
  void SetCycleVideoImages(bool Value) { cycleVideoImages_ = Value; }
  TVsFFMpegProperty& FFMpegProperty() { return ffmpeg_; }
  TVsMLanguage Language() const { return language_; }
  void SetLanguage(TVsMLanguage Value) { language_ = Value; }
  bool LoginPrompt() const { return loginPrompt_; }
  void SetLoginPrompt(bool Value) { loginPrompt_ = Value; }
  TVsTimeOut MJPEGTimeOut() const { return mjpegTimeOut_; }
  void SetMJPEGTimeOut(TVsTimeOut Value) { mjpegTimeOut_ = Value; }

  // Starts the video of the device type with the current URL and credentials; an HTTP device
  // whose address holds "rtsp://" plays as RTSP. Failures are not reported to the caller.
  void Play();
  // Asks the running source to stop and clears the pictures; returns at once when a stop is under
  // way already.
  void Stop();
  // True while the camera's source runs.
  bool IsPlaying() const;
  TVsCameraState CameraState() const { return state_.load(); }
  // Hands a finished picture to the views (a local source or a decoder calls it).
  void PushFrame(const TVsMCustomBitmap& Frame);

  TNotifyEvent OnVideoStart;
  TNotifyEvent OnStartVideoStream;

private:
  std::string agent_ = "IP Camera";
  std::string url_;
  std::string userName_;
  std::string userPassword_;
  TVsDeviceType deviceType_ = vsdtIPCamera;
  TVsVideoFormat videoFormat_ = vsvfMJPEG;
  std::vector<std::string> videoImagesURLs_;
  bool cycleVideoImages_ = false;
  TVsFFMpegProperty ffmpeg_;
  TVsMLanguage language_ = vsmlEnglish;
  bool loginPrompt_ = false;
  TVsTimeOut mjpegTimeOut_ = vstMedium;
  std::atomic<TVsCameraState> state_{TVsCameraState::Stopped};
  std::atomic<bool> firstFrame_{true};
};
