// The grab thread of rtsp:// cameras. It plays the stream through FFmpeg first (as the HTTP
// thread does); its own loop, used without FFmpeg or after FFmpeg failed on an MJPEG camera, runs
// the RTSP control exchange of the library's client: OPTIONS, DESCRIBE, SETUP of every track that
// has a client port, PLAY of the wanted video track (with a media thread of its own), and TEARDOWN
// when the camera stops it. RTP is not received here: the own loop shows no pictures. A pass that
// sets nothing up waits longer each time before it asks again.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "media/camera/vs_grab_http.h"
#include "media/http/vs_rtsp.h"

// The media thread of a playing track: it receives nothing and ends at once.
class TVsCamRTSPChannelThread : public TVsBaseThread {
public:
  TVsCamRTSPChannelThread(TVsCamera* Camera, const TVsMChannelRTSP& Channel)
      : TVsBaseThread(true), camera_(Camera), channel_(Channel) {}
  const TVsMChannelRTSP& Channel() const { return channel_; }
  TVsCamera* Camera() const { return camera_; }

protected:
  void Run() override {}

private:
  TVsCamera* camera_;
  TVsMChannelRTSP channel_;
};

class TVsCamRTSPGetThread : public TVsCamThreadWithFFMPEG {
public:
  explicit TVsCamRTSPGetThread(TVsGrabThreadParams Params);
  ~TVsCamRTSPGetThread() override;
  void Stop() override;

  // Client ports the own loop offers for video and audio tracks (0: a track of that kind is not
  // set up), and the numbers of the video and audio tracks to play.
  std::atomic<int> VideoClientPort{0};
  std::atomic<int> AudioClientPort{0};
  std::atomic<int> WantedVideoTrack{0};
  std::atomic<int> WantedAudioTrack{0};
  // The RTSP address of the own loop's conversation ("" before it connected).
  const std::string& RtspUrl() const { return rtspUrl_; }
  int Passes() const { return passes_; }

protected:
  void GrabLoop() override;

private:
  bool PlayTrack(TInet* Handle, int Index, bool Video);
  void TeardownTrack(TInet* Handle, int Index, bool KeepThread);

  TVsCamRTSPChannelThread* mediaThread_ = nullptr;
  std::string rtspUrl_;
  std::atomic<int> passes_{0};
};
