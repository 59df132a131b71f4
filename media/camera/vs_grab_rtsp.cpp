/*
 * Runs an RTSP control conversation with a camera on its own thread: it connects, asks for the
 * tracks, sets them up, plays the wanted ones and then sleeps until it is stopped. The channel
 * list of the connection carries the state between the steps: the setup loop gives each track a
 * port and a number, the play loop picks tracks by these, and the Playing flag tells which ones
 * need a TEARDOWN at the end. ChannelIndex must name the track before each request about it. Both
 * handles are opened and closed inside GrabLoop.
 */
#include "media/camera/vs_grab_rtsp.h"

#include <algorithm>

#include "media/http/vs_url.h"

namespace {

constexpr std::uint32_t kFirstPause = 250;
// Milliseconds. Passes without playing video wait 250, 500, 1000, 2000, 4000 and then 8000 each
// time.
constexpr std::uint32_t kLongestPause = 8000;

}  // namespace

TVsCamRTSPGetThread::TVsCamRTSPGetThread(TVsGrabThreadParams Params) : TVsCamThreadWithFFMPEG(std::move(Params)) {
  // GrabLoop waits on this event, so it must exist before the thread runs.
  CreateWakeEvent();
  if (camera_->FFMpegProperty().UseFFMpeg() && camera_->FFmpegAvailable()) CreateFFmpegObject();
}

TVsCamRTSPGetThread::~TVsCamRTSPGetThread() {
  if (mediaThread_ != nullptr) StopAndFreeThread(mediaThread_);
}

void TVsCamRTSPGetThread::Stop() {
  TVsCamThreadWithFFMPEG::Stop();
  // While video plays the loop waits on this event without a time limit, so a stop that did not
  // set it could leave the thread asleep.
  if (WakeEvent()) WakeEvent()->SetEvent();
}

void TVsCamRTSPGetThread::GrabLoop() {
  const std::string& url = Params().URL;
  std::string host, path;
  int port = 554;
  SplitUrlPort(url, 554, host, path, port);
  if (url.empty() || host.empty()) return;
  const TVsProxyProperty proxy = camera_->ProxyProperty();
  std::string proxyText;
  if (proxy.ProxyMode != vsmNoProxy && !proxy.Host.empty()) proxyText = HostWithPort(proxy.Host, proxy.Port);
  TInet* base = InetOpen(Params().Agent, proxyText);
  TInet* connection = nullptr;
  if (base != nullptr && !stopping_) {
    SetActiveHandle(base);
    SetTimeOutProfile(base, camera_->SearchRTSPTimeOut());
    connection = RtspConnect(base, host, static_cast<std::uint16_t>(port), password_, user_, path);
    rtspUrl_ = base->RtspUrl;
  }
  std::uint32_t pause = kFirstPause;
  while (connection != nullptr && !stopping_ && !Terminated()) {
    ++passes_;
    // A failed OPTIONS or DESCRIBE ends the loop for good; only a pass that gets beyond them is
    // repeated after a pause.
    if (!RtspRequest(connection, "OPTIONS") || stopping_ || !RtspRequest(connection, "DESCRIBE")) break;
    int videoNumber = 0, audioNumber = 0;
    for (std::size_t i = 0; i < connection->Channels.size() && !stopping_; ++i) {
      TVsMChannelRTSP& c = connection->Channels[i];
      connection->ChannelIndex = static_cast<int>(i);
      if (c.MediaType == "video") {
        c.ClientPort = VideoClientPort;
        // Each kind is numbered separately: video, audio, video become 0, 0, 1. A track is counted
        // even if its port is 0.
        c.ChannelNumber = videoNumber++;
      } else if (c.MediaType == "audio") {
        c.ClientPort = AudioClientPort;
        c.ChannelNumber = audioNumber++;
      } else {
        // Port 0 keeps other media out of both SETUP and PLAY.
        c.ClientPort = 0;
        c.ChannelNumber = -1;
      }
      if (c.ClientPort != 0) {
        RtspRequest(connection, "SETUP");
      }
    }
    bool videoPlays = false;
    for (std::size_t i = 0; i < connection->Channels.size() && !stopping_; ++i) {
      const TVsMChannelRTSP& c = connection->Channels[i];
      if (c.ClientPort == 0) continue;
      if (c.MediaType == "video" && c.ChannelNumber == WantedVideoTrack)
        videoPlays = PlayTrack(connection, static_cast<int>(i), true) || videoPlays;
      else if (c.MediaType == "audio" && c.ChannelNumber == WantedAudioTrack)
        PlayTrack(connection, static_cast<int>(i), false);
    }
    if (videoPlays) {
      while (!stopping_ && !Terminated()) WakeEvent()->WaitFor(INFINITE);
      // The stop cut the handle's waits; the goodbye still goes out, with short waits.
      SetActiveHandle(nullptr);
      if (connection->Abort) connection->Abort->store(0);
      SetTimeOutProfile(connection, vstShort);
      for (std::size_t i = 0; i < connection->Channels.size(); ++i)
        if (connection->Channels[i].Playing) TeardownTrack(connection, static_cast<int>(i), false);
      pause = kFirstPause;
    } else {
      // Nothing plays (no track was set up, or PLAY failed): ask again later, not at once.
      WakeEvent()->WaitFor(pause);
      pause = std::min(pause * 2, kLongestPause);
    }
  }
  SetActiveHandle(nullptr);
  if (connection != nullptr) InetCloseHandle(connection);
  if (base != nullptr) InetCloseHandle(base);
  if (camera_->Pipeline() != nullptr && !camera_->Pipeline()->Decode().StreamStarted) DetachFFmpegFrames();
}

bool TVsCamRTSPGetThread::PlayTrack(TInet* Handle, int Index, bool Video) {
  Handle->ChannelIndex = Index;
  bool ok = RtspRequest(Handle, "PLAY");
  TVsMChannelRTSP& c = Handle->Channels[static_cast<std::size_t>(Index)];
  if (ok && Video) {
    if (mediaThread_ != nullptr) StopAndFreeThread(mediaThread_);
    // The thread keeps its own copy of the channel, taken before Playing is updated below.
    mediaThread_ = new TVsCamRTSPChannelThread(camera_, c);
    mediaThread_->Resume();
  } else {
    ok = false;
  }
  // Only a video track whose PLAY succeeded is marked; the rest are torn down here, so the final
  // loop skips them.
  c.Playing = ok;
  if (!ok) RtspRequest(Handle, "TEARDOWN");
  return ok;
}

void TVsCamRTSPGetThread::TeardownTrack(TInet* Handle, int Index, bool KeepThread) {
  Handle->ChannelIndex = Index;
  RtspRequest(Handle, "TEARDOWN");
  Handle->Channels[static_cast<std::size_t>(Index)].Playing = false;
  if (!KeepThread && mediaThread_ != nullptr) StopAndFreeThread(mediaThread_);
}
