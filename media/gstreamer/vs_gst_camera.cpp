/*
 * Connects a camera to a GStreamer player: it translates the camera's properties into player
 * settings and routes the player's events back to the camera. Configure does both in one pass,
 * then announces the changed settings and optionally requests a start. The registration function
 * at the end lets the camera class create such players through hooks.
 */
#include "media/gstreamer/vs_gst_camera.h"

#include "media/core/vs_runtime.h"

// The device type is tested first, so for RTSP the video format has no influence on the result.
std::uint8_t GstSourceKindOf(TVsDeviceType Type, TVsVideoFormat Format) {
  if (Type == vsdtRTSP) return 1;
  return Format == vsvfMJPEG ? 2 : 4;
}

std::uint8_t GstCapsKindOf(TVsVideoFormat Format) {
  switch (Format) {
    case vsvfMJPEG: return 3;
    case vsvfH264: return 4;
    case vsvfAVI_H264: return 5;
    case vsvfMP4_H264: return 8;
    case vsvfAVI_MPEG: return 6;
    case vsvfMP4_MPEG: return 7;
  }
  // Reached only for a value outside the cases above, which is then treated like MJPEG.
  return 3;
}

TVsGstCameraPlayer::TVsGstCameraPlayer(TVsCamera* Camera, TVsGstBinding* Binding)
    : camera_(Camera), player_(std::make_unique<TVsMGstreamer>(true, Camera, Binding)) {
  player_->Resume();
}

TVsGstCameraPlayer::~TVsGstCameraPlayer() {
  // These handlers capture this object and lead into the camera, so they are cleared before the
  // stop is requested.
  player_->OnStatus = nullptr;
  player_->OnFrame = nullptr;
  player_->OnRawFrame = nullptr;
  player_->OnBufferInfo = nullptr;
  player_->OnNeedData = nullptr;
  player_->RequestStop(true);
  player_.reset();
}

void TVsGstCameraPlayer::Configure(bool Start) {
  TVsCamera* c = camera_;
  // A camera that already has an HTTP or RTSP thread is left alone: no setting changes, and no
  // start is requested even when Start is true.
  if (c->HttpThread() || c->RtspThread()) return;
  TVsMGstreamer& p = *player_;
  // A reference into the player, so the assignments below change its settings directly;
  // SettingsChanged is called once they are complete.
  TVsGstSettings& s = p.Settings();
  s.InputCaps.Kind = GstCapsKindOf(c->VideoFormat());
  p.SetSourceType(GstSourceKindOf(c->DeviceType(), c->VideoFormat()));
  s.UserName = c->UserName();
  s.Password = c->UserPassword();
  p.SetLocation(c->URL());
  p.SetPort(c->DeviceType() == vsdtRTSP ? c->RTSPPort() : c->CameraPort());
  TakeSettings(c->GStreamerProperty());
  const TVsProxyProperty& proxy = c->ProxyProperty();
  s.ProxyUsed = proxy.ProxyMode != vsmNoProxy;
  s.ProxyHost = proxy.Host;
  s.ProxyPort = proxy.Port;
  s.ProxyUser = proxy.Username;
  s.ProxyPassword = proxy.Password;

  p.OnFrame = [this](TObject* Sender, const TVsMCustomBitmap& Frame) {
    // Frames arriving while the player is inactive are dropped here; the raw frame handler below
    // has no such test.
    if (player_->IsActive()) camera_->GStreamerFrame(Sender, Frame);
  };
  p.OnRawFrame = [this](TObject* Sender, const void* Bits, std::size_t Count, int Bpp, int Width, int Height) {
    camera_->GStreamerRawFrame(Sender, Bits, Count, Bpp, Width, Height);
  };
  p.OnBufferInfo = [this](TObject* Sender, const void* Bits, std::size_t Count, int Width, int Height) {
    camera_->ReportDataReceived(Sender, Bits, Count, Width, Height);
  };
  p.OnNeedData = [this](TObject* Sender, void* Buffer) { return camera_->DoNeedData(Sender, Buffer); };
  p.OnStatus = [this](TObject* Sender, int Status) { camera_->GStreamerStateChanged(Sender, Status); };
  p.OnError = [this](TObject* Sender, int Code, const std::string& Text) {
    camera_->GStreamerResetError(Sender, Code, Text);
  };
  p.OnLog = [this](TObject* Sender, const std::string& Text) { camera_->GStreamerLog(Sender, Text); };
  p.OnEndVideoStream = [this](TObject*, int Status) {
    // The camera's own handler is optional, but its views are notified either way.
    if (camera_->OnEndVideoStream) camera_->OnEndVideoStream(camera_, Status);
    camera_->NotifyViewsStopped(Status);
  };
  p.OnLoginFailed = [this](TObject*, const std::string& Url) {
    if (camera_->OnLoginFailed) camera_->OnLoginFailed(camera_, Url);
  };
  // Reset explicitly when no prompt is wanted, because an earlier Configure may have installed a
  // handler.
  if (c->LoginPrompt())
    p.OnLogin = [this](TObject* Sender, const std::string& Realm, std::string& User, std::string& Password,
                       bool& Proceed) { camera_->DoLogin(Sender, Realm, User, Password, Proceed); };
  else
    p.OnLogin = nullptr;
  // Must follow the assignments above and precede the start request, so the player starts with the
  // new values.
  p.SettingsChanged();
  if (Start) p.RequestStart();
}

void TVsGstCameraPlayer::TakeSettings(const TVsGStreamerProperty& G) {
  TVsGstSettings& s = player_->Settings();
  s.BufferSize = G.BufferSize();
  s.Latency = G.Latency();
  s.KBitrate = G.KBitrate();
  s.Threads = G.Threads();
  s.SlicedThreads = G.SlicedThreads();
  s.UseVideoScale = G.UseVideoScale();
  s.UseVsCameraBuffer = G.UseVsCameraBuffer();
  s.UseQueue = G.UseQueue();
  s.DropFrameDelayThreshold = G.DropFrameDelayThreshold();
  s.AddBorders = G.AddBorders();
  s.Dither = G.Dither();
  // These properties are percentages and the player takes fractions: 25 becomes 0.25.
  s.Envelope = G.Envelope() / 100.0;
  s.Sharpen = G.Sharpen() / 100.0;
  s.Sharpness = G.Sharpness() / 100.0;
  s.Method = G.Method();
  s.LaunchString = G.LaunchString();
  s.LaunchStringMiddle = G.LaunchStringMiddle();
  // An explicit size needs scaling switched on and both dimensions set: 640 by 0 falls back to the
  // camera's resolution. Input and output caps receive the same size.
  if (s.UseVideoScale && G.VideoWidth() != 0 && G.VideoHeight() != 0) {
    s.OutputCaps.Width = s.InputCaps.Width = G.VideoWidth();
    s.OutputCaps.Height = s.InputCaps.Height = G.VideoHeight();
  } else {
    player_->SetVideoResolution(camera_->VideoResolution());
  }
}

void RegisterGStreamerPlayer() {
  // The second hook returns a raw pointer from new, so whoever calls it takes over ownership.
  TVsCamera::SetGStreamerHooks(
      {[] { return GStreamerAvailable(); }, [](TVsCamera* Camera) { return new TVsGstCameraPlayer(Camera); }});
}
